#pragma once

#include "analyser/MeasSetup.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/tree/TreeItem.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class CInstrumentProject;

namespace k220 {
class DataBuffer;
}

// How an item came to be.
enum ZemoItemRole : int32_t {
    ZEMO_ITEM_READ = 0,
    ZEMO_ITEM_ROOT = 1,
    ZEMO_ITEM_MACHINE = 2,
    ZEMO_ITEM_POINT = 3,
    ZEMO_ITEM_GROUP = 4,
    ZEMO_ITEM_MEASUREMENT = 5,
    ZEMO_ITEM_PROCESS = 6,
    ZEMO_ITEM_BALANCING = 7,
    ZEMO_ITEM_RECORDING = 8,
};

// The limits a route item carries to the analyser: 2 ISO 10816, 3 the quelm factor, 4 the
// user's levels; other kinds are not sent.
struct ZemoRouteLimits {
    int32_t kind = 0;
    int32_t isoGroup = 0;
    int32_t isoFoundation = 0;
    double coefficient = 0.0;
    std::vector<double> values;
    std::vector<int32_t> alarmIds;
    int32_t unitId = 0;
    int32_t unitPrefix = 0;
    QString unitText;
};

// What the route writer sends beside the setup records.
struct ZemoRouteScriptData {
    // Bearing key (its id, bit 28 set for an input-side bearing) to the bearing.
    std::map<uint32_t, BearingRec> bearings;
    std::set<QString> paths;
    ZemoRouteLimits limits;
};

// The bytes of text in the code page, cut before the first character that would not fit
// whole into maxBytes. Unknown code pages give nothing.
QByteArray EncodeCutToBytes(uint32_t codePage, const QString& text, int maxBytes);

// One node of an analyser project's tree: root, machine, point, measurement, or the single
// file of a balancing or recorder project. Owns its children and its copy of the record.
class CZemo4RouteItem : public I_TreeItem {
public:
    CZemo4RouteItem(const k220::MeasSetup& record, I_TreeItem* parent, CInstrumentProject* project, int32_t role);
    // Takes the record's parts (a project's node) instead of copies.
    CZemo4RouteItem(k220::MeasSetup&& record, I_TreeItem* parent, CInstrumentProject* project, int32_t role);
    CZemo4RouteItem(const QString& name, I_TreeItem* parent, CInstrumentProject* project, int32_t role);
    ~CZemo4RouteItem() override;

    QString GetName() const override;
    int32_t GetAuxIntA() const override { return m_depth; }
    I_TreeItem* GetParent() const override { return m_parent; }
    uint64_t GetChildCount() const override { return m_children.size(); }
    I_TreeItem* GetChild(uint64_t index) const override;
    // Deletes the child; false for an item that is no child.
    bool RemoveChild(I_TreeItem* item) override;
    int32_t GetSortId() const override { return m_setup.positionKey; }
    void SetSortId(int32_t sortId) override { m_setup.positionKey = sortId; }
    bool HasChildren() const override { return !m_children.empty(); }
    int32_t GetAuxIntB() const override { return m_expanded; }
    void SetAuxIntB(int32_t value) override { m_expanded = value; }

    // "Data" below the project folder; true when it exists.
    bool GetItemDataFolder(QString& path) const;
    // The data folder of the item below its project folder, whether or not it exists.
    virtual QString DataFolderIn(const QString& projectFolder) const;
    virtual uint32_t GetDataFileNumber() const { return m_setup.number; }
    virtual bool HasMeasuredData();
    // A new buffer of the measurement's data (the caller owns it), or null. For one task: a
    // short data file is read whole at the load and its records come from that read.
    virtual k220::DataBuffer* LoadDataBuffer() const;
    // While on, the buffer that HasMeasuredData loads to look for records is kept and handed to
    // the next LoadDataBuffer instead of loading the file again; off drops a buffer still kept.
    void KeepProbedBuffer(bool on);

    // Takes the child; with sortOnly the sort positions alone decide its place.
    void AddChild(CZemo4RouteItem* child, bool sortOnly);
    // In the instrument's file code page, at most 49 bytes, never a character cut apart.
    void SetName(const QString& name);
    bool GetProjectFolder(QString& path) const;
    // The first input channel of a measurement; of every measurement below any other item.
    void SetInputChannel(uint8_t channel);
    // "records/Records_%05d" of the data file number below the project folder; true when it
    // exists (transfer/ZemoTransfers.cpp).
    bool GetRecordsFolder(QString& path) const;

    k220::MeasSetup& Setup() { return m_setup; }
    const k220::MeasSetup& Setup() const { return m_setup; }
    CInstrumentProject* GetProject() const { return m_project; }
    int32_t GetRole() const { return m_role; }
    // Adds the tree path unless the item has it.
    void AddPath(const QString& path) { m_script->paths.insert(path); }
    // Each bearing under its id, with bit 28 for an input-side one; a known key is replaced.
    void SetBearings(const std::vector<BearingRec>& bearings);
    ZemoRouteScriptData& ScriptData() { return *m_script; }
    const ZemoRouteScriptData& ScriptData() const { return *m_script; }
    CZemo4RouteItem* ChildItem(size_t index) const {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }

protected:
    virtual const k220::MeasSetup& DataSetup() const { return m_setup; }

    k220::MeasSetup m_setup;
    I_TreeItem* m_parent;
    std::vector<std::unique_ptr<CZemo4RouteItem>> m_children;
    int32_t m_expanded = 0;
    // The route window paints rows by HasMeasuredData on the GUI thread while a download or a
    // store asks the same items on its worker: the answer is published whole, and the probed
    // buffer belongs to the thread that asked for it.
    std::atomic<bool> m_hasData{false};
    std::atomic<bool> m_hasDataKnown{false};
    std::atomic<std::thread::id> m_probeThread{};
    mutable std::unique_ptr<k220::DataBuffer> m_probed;
    int32_t m_depth;
    CInstrumentProject* m_project;
    int32_t m_role;
    std::unique_ptr<ZemoRouteScriptData> m_script;
};

// A record of one run-up sub-project, with the sub-folder it was read from.
class CZemo4RunupItem : public CZemo4RouteItem {
public:
    CZemo4RunupItem(const k220::MeasSetup& record, I_TreeItem* parent, CInstrumentProject* project,
                    const QString& subFolder, const k220::MeasSetup& second);
    ~CZemo4RunupItem() override;

    QString DataFolderIn(const QString& projectFolder) const override;
    uint32_t GetDataFileNumber() const override { return m_second.number; }
    const QString& GetSubFolder() const { return m_subFolder; }

protected:
    const k220::MeasSetup& DataSetup() const override { return m_second; }

private:
    k220::MeasSetup m_second;
    QString m_subFolder;
};

// The items of a balancing file and of a recording: always measured.
class CZemo4BalItem : public CZemo4RouteItem {
public:
    using CZemo4RouteItem::CZemo4RouteItem;
    bool HasMeasuredData() override { return true; }
};

class CZemo4RecordItem : public CZemo4RouteItem {
public:
    using CZemo4RouteItem::CZemo4RouteItem;
    bool HasMeasuredData() override { return true; }
};
