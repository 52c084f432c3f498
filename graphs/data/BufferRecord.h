#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/RecordBlobs.h"
#include "graphs/data/ProviderRec.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CRecordProvGroup;
class CScale;
class GraphParams;
class I_Db;

// The channel kinds of a recording's providers.
enum RecordChannelKind : int { kRecChannelSpeed = 1, kRecChannelAC = 2, kRecChannelDC = 3 };

// What the recording providers share: the group that holds the preview, the recording and the
// channel within its kind.
class CRecordProviderBase {
public:
    CRecordProviderBase(CRecordProvGroup* group, int32_t recordingId, int32_t channel)
        : m_pGroup(group), m_RecordingId(recordingId), m_Channel(channel) {}
    virtual ~CRecordProviderBase() = default;

    virtual int GetChannelKind() const = 0;
    // Minimum to maximum of the channel's preview; false without group or preview.
    bool GetYRange(CScale& scale) const;
    // 0 to (count - 1) x time step.
    bool GetXRange(CScale& scale) const;
    // The undefined unit without group or preview.
    void GetUnit(k220::PhysicalUnit& unit) const;
    QString GetUnitText() const;
    // "<name> (<low>; <high>) <unit>".
    QString GetLegendText() const;

    int32_t GetRecordingId() const { return m_RecordingId; }
    int32_t GetChannel() const { return m_Channel; }
    CRecordProvGroup* GetGroup() const { return m_pGroup; }

protected:
    // The channel preview of this provider (the preview read first when needed), or null.
    RecordPreviewChannel* FindPreview() const;
    // A copy of the preview with `floatsPerPoint` floats a point; `out` must be null on entry.
    bool CopyPreview(RecordPreviewChannel*& out, int floatsPerPoint) const;

    CRecordProvGroup* m_pGroup; // not owned
    int32_t m_RecordingId;
    int32_t m_Channel;
};

// An AC channel: a {minimum, maximum} pair per preview point.
class CProviderRecAC : public IProviderRecRange, public CRecordProviderBase {
public:
    using CRecordProviderBase::CRecordProviderBase;
    int GetChannelKind() const override { return kRecChannelAC; }
    // The caller owns the copy.
    bool GetRange(RecordPreviewChannel*& out) const { return CopyPreview(out, 2); }
    bool GetRanges(std::vector<std::pair<float, float>>& ranges, double& spacing) override;
    QString GetYCaption() override { return GetUnitText(); }
};

// A DC channel: one value per preview point.
class CProviderRecDC : public IProviderRecVal, public CRecordProviderBase {
public:
    using CRecordProviderBase::CRecordProviderBase;
    int GetChannelKind() const override { return kRecChannelDC; }
    bool GetValues(RecordPreviewChannel*& out) const { return CopyPreview(out, 1); }
    bool GetValues(std::vector<float>& values, double& spacing) override;
    QString GetYCaption() override { return GetUnitText(); }
};

// A speed channel: one value per preview point.
class CProviderRecSpeed : public IProviderRecVal, public CRecordProviderBase {
public:
    using CRecordProviderBase::CRecordProviderBase;
    int GetChannelKind() const override { return kRecChannelSpeed; }
    bool GetValues(RecordPreviewChannel*& out) const { return CopyPreview(out, 1); }
    bool GetValues(std::vector<float>& values, double& spacing) override;
    QString GetYCaption() override { return GetUnitText(); }
};

// One recording of a group: its id, start time, the preview once read and its providers.
struct RecordEntry {
    int32_t id = -1;
    double time = -1.0; // program time
    std::unique_ptr<RecordPreview> preview;
    std::vector<std::unique_ptr<CProviderRecSpeed>> speedProviders;
    std::vector<std::unique_ptr<CProviderRecDC>> dcProviders;
    std::vector<std::unique_ptr<CProviderRecAC>> acProviders;
};

// The recordings of one recording cell with the current one.
class CRecordProvGroup {
public:
    explicit CRecordProvGroup(CDataCell* cell) : m_pCell(cell) {}
    virtual ~CRecordProvGroup();
    CRecordProvGroup(const CRecordProvGroup&) = delete;
    CRecordProvGroup& operator=(const CRecordProvGroup&) = delete;

    // One entry per recording whose header reads, with a provider per recorded channel.
    bool Fill();
    void Clear();
    // -1 without entries; a current id of 0 or below becomes the first entry's.
    int GetCurrentRecordingIndex();
    bool GetCurrentRecordingTime(double& time);
    // Reads (again) the preview of the recording.
    bool LoadPreview(int32_t recordingId);
    RecordEntry* FindEntry(int32_t recordingId);
    // The channel preview of the kind, the preview read first when needed; null when none.
    RecordPreviewChannel* FindACPreview(int32_t recordingId, int32_t channel);
    RecordPreviewChannel* FindDCPreview(int32_t recordingId, int32_t channel);
    RecordPreviewChannel* FindSpeedPreview(int32_t recordingId, int32_t channel);

    CDataCell* GetCell() const { return m_pCell; }
    const std::vector<RecordEntry*>& GetEntries() const { return m_Entries; }
    int32_t GetCurrentRecordingId() const { return m_CurrentId; }
    void SetCurrentRecordingId(int32_t id) { m_CurrentId = id; }

private:
    RecordPreview* EnsurePreview(int32_t recordingId);

    CDataCell* m_pCell;                  // not owned
    std::vector<RecordEntry*> m_Entries; // owned
    int32_t m_CurrentId = -1;
};

// The data buffer of the recording window: one group per shown cell, the current group, and in
// each group the current recording. It has no lock; the window's thread and its drawing use it.
class CBuffer_Record {
public:
    CBuffer_Record(GraphParams* params, I_Db* db, std::atomic<int>* stop);
    virtual ~CBuffer_Record();
    CBuffer_Record(const CBuffer_Record&) = delete;
    CBuffer_Record& operator=(const CBuffer_Record&) = delete;

    bool BuildGroups();
    // The groups again; the current group index stays.
    bool Rebuild();
    bool HasViewParams() const;
    bool HasCellData() const;
    bool ShowsCell(const CDataCell* cell) const;
    bool HasSeveralGroups() const { return m_Groups.size() >= 2; }
    bool NextGroup();
    bool PrevGroup();
    CDataCell* GetActiveCell() const;
    int32_t GetActiveRecordingId() const;
    bool GetActiveRecordingTime(double& time);
    bool NextRecording() { return StepRecording(+1); }
    bool PrevRecording() { return StepRecording(-1); }
    bool SelectRecordingNearestTime(double t);
    void GetTitleTexts(QString& path, QString& time);
    bool GetActiveACProviders(std::vector<IProviderRec*>& list);
    bool GetActiveDCProviders(std::vector<IProviderRec*>& list);
    bool GetActiveSpeedProviders(std::vector<IProviderRec*>& list);

    // The group at the clamped current index, or null without groups.
    CRecordProvGroup* GetActiveGroup();
    const std::vector<CRecordProvGroup*>& GetGroups() const { return m_Groups; }
    int GetCurrentGroupIndex() const { return m_Current; }

private:
    void DeleteGroups();
    bool StepRecording(int step);
    RecordEntry* GetActiveEntry();

    std::vector<CRecordProvGroup*> m_Groups; // owned
    int m_Current = 0;
    GraphParams* m_pParams; // not owned
    I_Db* m_pDb;
    std::atomic<int>* m_pStop;
};
