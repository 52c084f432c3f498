#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellXml.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/MeasParamBlock.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class BandsXml;
class Labels;
class XmlRegulator;
struct MeasValue;

// The base of the data cells, the leaves of the machine tree: here only what the database
// object needs of every cell (its id and kind); the cell classes build on it.
class CDataCell : public I_DB_TreeItem {
public:
    explicit CDataCell(I_Db* db) : I_DB_TreeItem(db) {}

    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return nullptr; }

    // --- Kind and measurement queries: the answers of a cell without a leaf type ---
    virtual bool IsStatic() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsVornic() const { return false; }
    virtual int32_t GetDataType() const { return 0; }
    virtual k220::PhysicalUnit GetUnit() const { return {}; }
    virtual int32_t GetStatExport() const { return 0; }
    virtual double GetLimitLevel() const { return 1.0; }
    virtual double GetLimitLevelAcc() const { return 1.0; }
    // The cell holds stored data in the time range; the stored-data layer answers it.
    virtual bool HasDataInRange(const FILETIME& from, const FILETIME& to) {
        (void)from;
        (void)to;
        return false;
    }
    // Sets the severities of the values by the cell's limits; 1.
    virtual int AssignValueSeverities(std::vector<MeasValue>& values) {
        (void)values;
        return 1;
    }

    // --- Measurement times ---
    // An unset time becomes 2000-01-01 00:00 and is kept.
    SYSTEMTIME GetLastMeasured();
    // Moves the time forward only: -1 moved, 1 the cell's time was later (kept), 0 equal.
    int SetLastMeasuredIfNewer(const SYSTEMTIME& t);
    SYSTEMTIME GetModified() const { return m_Modified; }
    void SetModified(const SYSTEMTIME& t) { m_Modified = t; }
    // Bit 0 of the cell's flags. A change saves the row (InsertIntoDb) and gives its answer;
    // no change saves nothing and answers true.
    bool SetHasData(bool hasData);
    bool HasData() const { return (m_DbFlags & 1) != 0; }
    int32_t GetDbFlags() const { return m_DbFlags; }
    void SetDbFlags(int32_t flags) { m_DbFlags = flags; }

    // --- The record index: record id to index entry, read on demand ---
    // True at once when loaded; otherwise reads the cell's record headers.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to);
    bool IsDataIndexLoaded() const { return m_bIndexLoaded; }
    void ResetDataCache(int mask);
    // Inserts or replaces the entry while the index is loaded; false when it is not.
    bool AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr);
    // Loads the index when needed; true when a record lies within 10 ms of the time (ticks).
    bool HasRecordAtTime(uint64_t fileTime);
    std::recursive_mutex& GetRecordLock() { return m_RecordLock; }
    // Under the record lock only.
    const std::map<int32_t, DynRecordIndexEntry>& GetRecordIndex() const { return m_RecordIndex; }

    // --- Acquisition parameters (DataCellParams.cpp) ---
    // --- End of acquisition parameters ---

    // --- Parameter XML, display and attachment XML, limit packs (DataCellXml.cpp) ---
    // Applies the XML columns of a stored row (GraphView, Labels, Bands, Limits, XmlParams).
    // Each column is read into a new record; a text the serialiser gives up on leaves that
    // record with what it read before the fault and reports one line to the error sink.
    void ApplyXmlColumnsFromRow(const CellRec& row);
    // Writes the cell's XML texts into the row's XML columns.
    void FillXmlColumnsOfRow(CellRec& row) const;
    // The same on the five texts.
    void ApplyXmlTexts(const CellXmlTexts& texts);
    CellXmlTexts GetXmlTexts() const;

    // The cell's records; each exists from the construction on.
    XmlCellParams* GetParams() const { return m_pParams.get(); }
    GraphView* GetGraphView() const { return m_pGraphView.get(); }
    Labels* GetLabels() const { return m_pLabels.get(); }
    BandsXml* GetCellBands() const { return m_pCellBands.get(); }

    // Over the cell parameters.
    int32_t GetLoopNumber() const;
    int32_t GetRelayNumber() const;
    // False without parameters; else the threshold from the regulator's first minimum
    // (MachRunThld set) or ValMachRunThld, valid when there is one above 0.
    bool GetMachineRunThreshold(bool& valid, double& value) const;
    // A copy of the regulator the caller owns; null without one.
    XmlRegulator* CloneOwnRegulator() const;
    // 1 without a regulator.
    int32_t GetRegulatorSpecHighPass() const;
    // The default regulator of the cell's unit, then the cell is saved; answers the save.
    // False and nothing changed without a regulator.
    bool ResetRegulatorToDefault();
    // Makes another static cell the control of this cell's saving; the cell is not saved.
    bool SetSavingControlCell(CDataCell* control);
    // ViewDetectTp of the display record; 1 for 0 when a default is asked for.
    int32_t GetViewDetectType(bool askDefault) const;

    // The stored balancing files in time order, described by their BalInfoXml.
    bool ListBalancingFiles(std::vector<BalancingFileInfo>& files) const;
    // The bytes of one stored file; the caller frees them with delete[].
    bool ReadBalancingFileData(int itemId, uint8_t*& data, int& size) const;

    // --- Limit packs: every operation holds the limit lock for its whole run. Packs handed
    // out stay alive and unchanged after any replacement; changes publish a new list. ---
    void GetLimitPacks(std::vector<LimitsPackPtr>& out, bool all) const;
    void GetLimitPacksForBand(const QString& bandGuid, std::vector<LimitsPackPtr>& out, bool all) const;
    std::unique_ptr<LimPackVect> CloneLimitPacks() const;
    void CloneLimitPacksForBand(const QString& bandGuid, std::vector<std::unique_ptr<LimitsPack>>& out,
                                bool all) const;
    void SetLimitPacks(const LimPackVect& packs);
    // Copies of the non-null packs.
    void SetLimitPacksFromList(const std::vector<const LimitsPack*>& packs);
    // The cell takes the non-null packs; the vector is left empty.
    void AdoptLimitPacks(std::vector<std::unique_ptr<LimitsPack>>& packs);
    // Drops the band's packs (with all false only its enabled ones), then copies the given.
    void ReplaceBandLimitPacks(const QString& bandGuid, const std::vector<const LimitsPack*>& packs,
                               bool all);
    bool HasActiveLimits() const;
    bool HasLimitPackForBand(const QString& bandGuid) const;
    bool HasLimitPackOfType(int32_t type) const;
    // The level factor of the one pack; with none or several, the program's default factors
    // are stored and the default answered.
    double ReadPackLevelFactor(bool acc);
    // Into the one pack, or a new pack when there is none.
    void StorePackLevelFactor(double factor, bool acc);
    void SetLimitLevel(double factor) { StorePackLevelFactor(factor, false); }
    void SetLimitLevelAcc(double factor) { StorePackLevelFactor(factor, true); }
    // The zones of the one threshold pack, in r.m.s.; false when none came out.
    bool GetLimitZones(std::vector<LimitZone>& zones) const;
    // The thresholds of the enabled packs in the cell's unit; true when they fit their ids.
    bool BuildOwnLimitThresholds(LimitThresholdSet& out) const;
    // One evaluator per threshold pack that gives one; always true.
    bool BuildPackEvaluators(std::vector<PackEvaluator>& out) const;
    // Both level factors of a Delvan source cell.
    void CopyLevelFactorsFrom(CDataCell* source);
    std::recursive_mutex& GetLimitLock() const { return m_LimitLock; }

protected:
    static std::shared_ptr<XmlCellParams> NewCellParams();
    static std::shared_ptr<GraphView> NewGraphView();
    static std::shared_ptr<Labels> NewLabels();
    static std::shared_ptr<BandsXml> NewCellBands();
    static std::shared_ptr<const LimPackVect> NewLimitPacks();
    // Publishes a new pack list; under the limit lock.
    void PublishLimitPacks(std::shared_ptr<const LimPackVect> packs);

    std::shared_ptr<XmlCellParams> m_pParams = NewCellParams();
    std::shared_ptr<GraphView> m_pGraphView = NewGraphView();
    std::shared_ptr<Labels> m_pLabels = NewLabels();
    std::shared_ptr<BandsXml> m_pCellBands = NewCellBands();
    std::shared_ptr<const LimPackVect> m_pLimits = NewLimitPacks(); // replaced whole, never changed
    mutable std::recursive_mutex m_LimitLock;

public:
    // --- End of parameter XML ---

protected:
    MeasParamBlock m_MeasParams{};
    SYSTEMTIME m_LastMeasured{};
    SYSTEMTIME m_Modified{};
    int32_t m_DbFlags = 0;
    std::map<int32_t, DynRecordIndexEntry> m_RecordIndex;
    bool m_bIndexLoaded = false;
    std::recursive_mutex m_RecordLock;
};
