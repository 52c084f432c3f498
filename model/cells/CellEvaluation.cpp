// How a cell's severity follows from its stored data: the state rule, clearing the stored
// severities, new speeds for stored records and values, and the severity look-ups of values.
#include "model/cells/CellEvaluation.h"

#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RecordIndexSort.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <memory>

namespace {

void ReportProgress(I_InfoWnd* progress, double position) {
    if (progress)
        progress->SetInfoValue(position);
}

// The no-speed value stays; any other speed is scaled to the cell's position when asked.
double RequestedSpeed(const CDataCell& cell, const SpeedRequest& request) {
    if (request.speed == DBL_MAX)
        return DBL_MAX;
    const double factor = request.toCellPosition ? cell.GetSpeedFactorToMachine() : 1.0;
    return request.speed * factor;
}

bool InSpan(double timeMs, const SpeedRequest& request) {
    return timeMs >= request.spanStart && timeMs <= request.spanEnd;
}

} // namespace

// --- The state rule ---

int32_t GetAlarmEvalType() {
    return g_UserGlobalSettings.AlarmEvalType;
}

double GetEvaluationConfirmTime(CDataCell* cell) {
    double confirm = 0;
    if (!cell || !cell->GetCellPositiveValue(confirm))
        return 0;
    return confirm;
}

int32_t DeriveStoredDataSeverity(I_Db* db, const std::vector<StoredSeverity>& items, double confirmMs,
                                 int32_t evalType, bool valuesRule) {
    if (items.empty())
        return -1;
    const StoredSeverity& last = items.back();
    const int32_t lastId = valuesRule && last.severityId == 0 ? -1 : last.severityId;
    if (confirmMs > 0 && last.timeMs <= confirmMs)
        return lastId;
    if (evalType == 2)
        return lastId;
    if (evalType != 1 || !db)
        return -1;
    int32_t bestId = -1;
    int32_t bestRank = 0;
    for (const StoredSeverity& item : items) {
        if (item.timeMs <= confirmMs)
            continue;
        SeverityRec level;
        if (!db->FindSeverityLevel(item.severityId, level))
            continue;
        // The first of equal ranks stays.
        if (bestId == -1 || level.Severity > bestRank) {
            bestId = level.Id;
            bestRank = level.Severity;
        }
    }
    return bestId;
}

int32_t DeriveValuesSeverity(I_Db* db, const std::vector<MeasValue>& values, double confirmMs,
                             int32_t evalType) {
    std::vector<StoredSeverity> items;
    items.reserve(values.size());
    for (const MeasValue& v : values)
        items.push_back({FileTimeToMs(v.time), v.severity});
    return DeriveStoredDataSeverity(db, items, confirmMs, evalType, true);
}

bool CDataCellDynamic::EvaluateRecordSeverities() {
    SetSeverityId(-1);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0) || count == 0)
        return false;
    std::vector<StoredSeverity> items;
    items.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i)
        items.push_back({FileTimeToMs(entries[i].Header.Time), entries[i].Header.MaxSeverityId});
    SetSeverityId(
        DeriveStoredDataSeverity(GetDb(), items, GetEvaluationConfirmTime(this), GetAlarmEvalType(), false));
    return false;
}

bool CDataCellSpecType::EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    return EvaluateRecordSeverities();
}

bool CDataCellOrderType::EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    return EvaluateRecordSeverities();
}

bool CDataCellOctaveSpec::EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    return EvaluateRecordSeverities();
}

bool CDataCellDelvan::EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    return EvaluateRecordSeverities();
}

bool CDataCellStatic::EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    SetSeverityId(-1);
    std::vector<MeasValue> values;
    if (!GetReportValues(values) || values.empty())
        return true;
    I_Db* db = GetDb();
    const double confirm = GetEvaluationConfirmTime(this);
    const int32_t evalType = GetAlarmEvalType();
    SetSeverityId(DeriveValuesSeverity(db, values, confirm, evalType));
    const bool confirmed = confirm > 0 && FileTimeToMs(values.back().time) <= confirm;
    return confirmed || evalType != 1 || db;
}

bool CDataCell::EvaluateAndSave(I_InfoWnd* progress, double from, double to) {
    EvaluateStoredData(progress, from, to);
    RefreshParentSeverity();
    InsertIntoDb();
    ReportProgress(progress, to);
    return true;
}

bool CDataCell::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    (void)from;
    SetSeverityId(-1);
    ReportProgress(progress, to);
    InsertIntoDb();
    return false;
}

void CDataCell::RefreshParentSeverity() {
    I_TreeItem* parent = GetParent();
    I_DB_TreeItem* branch = parent ? parent->AsDbItem() : nullptr;
    if (branch && branch->GetItemKind() == TREE_ITEM_BRANCH)
        branch->RefreshSeverityUpward();
}

// --- The cell row's severities ---

bool CDataCell::ReadMaxSeverity(int32_t& id) {
    I_Db* db = GetDb();
    int value = 0;
    if (!db || !db->ReadCellMaxSeverity(this, value))
        return false;
    id = value;
    SetSeverityId(value);
    return true;
}

bool CDataCell::WriteMaxSeverity(int32_t id) {
    I_Db* db = GetDb();
    if (!db || !db->UpdateCellSeverity(this, id))
        return false;
    SetSeverityId(id);
    return true;
}

bool CDataCell::ReadLastValueSeverity(int32_t& id) {
    I_Db* db = GetDb();
    int value = 0;
    if (!db || !db->ReadCellLastValueSeverity(this, value))
        return false;
    id = value;
    return true;
}

// --- Clearing the stored severities ---

bool CDataCell::ResetStoredSeverities(I_InfoWnd* progress, double from, double to) {
    (void)from;
    SetSeverityId(-1);
    ReportProgress(progress, to);
    return false;
}

bool CDataCellDynamic::ResetRecordSeverities(I_InfoWnd* progress, double from, double to) {
    (void)from;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    if (count == 0)
        return true;
    I_Db* db = GetDb();
    if (!db)
        return false;
    const bool began = !db->IsInTransaction() && db->BeginTransaction();
    const bool cleared = db->ResetDynSeverities(this);
    if (cleared) {
        ClearCachedSeverities();
        ReportProgress(progress, to);
    }
    if (began)
        db->CommitTransaction();
    return cleared;
}

bool CDataCellSpecType::ResetStoredSeverities(I_InfoWnd* progress, double from, double to) {
    return ResetRecordSeverities(progress, from, to);
}

bool CDataCellOrderType::ResetStoredSeverities(I_InfoWnd* progress, double from, double to) {
    return ResetRecordSeverities(progress, from, to);
}

bool CDataCellUltrasound::ResetStoredSeverities(I_InfoWnd* progress, double from, double to) {
    return ResetRecordSeverities(progress, from, to);
}

bool CDataCellStatic::ResetStoredSeverities(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    I_Db* db = GetDb();
    std::vector<MeasValue> values;
    if (!db || !db->ReadAllStatValues(this, values))
        return false;
    bool changed = false;
    for (MeasValue& v : values)
        if (v.severity != 0) {
            SetMeasValueSeverity(v, 0);
            changed = true;
        }
    return !changed || db->StoreStaticValues(this, values);
}

// --- New speeds for stored data ---

bool CDataCell::SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to) {
    (void)request;
    (void)progress;
    (void)from;
    (void)to;
    return false;
}

bool CDataCellRecord::SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from,
                                      double to) {
    (void)request;
    (void)progress;
    (void)from;
    (void)to;
    return true;
}

bool CDataCellBinType::SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from,
                                       double to) {
    (void)request;
    (void)progress;
    (void)from;
    (void)to;
    return true;
}

bool CDataCellDynamic::SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from,
                                       double to) {
    if (!TestFlagRecursive()) {
        ReportProgress(progress, to);
        return true;
    }
    const double middle = (from + to) / 2;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, progress, from, middle)) {
        ReportProgress(progress, to);
        return false;
    }
    SortRecordIndexHeaders(entries.get(), count);
    ReportProgress(progress, middle);
    const double speed = RequestedSpeed(*this, request);
    const double step = count ? (to - middle) / double(count) : 0;
    for (uint64_t i = 0; i < count; ++i) {
        const DynRecordIndexEntry& e = entries[i];
        const bool chosen = (request.mode == 0 && e.Id == request.target) ||
                            (request.mode == 1 && i + 1 == count) ||
                            (request.mode == 2 && InSpan(FileTimeToMs(e.Header.Time), request));
        if (!chosen)
            continue;
        ReportProgress(progress, middle + double(i) * step);
        const DynRecordHeader& h = e.Header;
        if (!UpdateDynRecordInfo(e.Id, speed, h.DC_A, h.DC_B, h.Instrument, h.Flags)) {
            ReportProgress(progress, to);
            return false;
        }
        SeverityRec level;
        if (CanEvaluateRecord() && EvaluateRecord(e.Id, level) && level.Id != h.MaxSeverityId &&
            !SetDynRecordMaxSeverity(e.Id, level.Id)) {
            ReportProgress(progress, to);
            return false;
        }
    }
    ReportProgress(progress, to);
    return true;
}

bool CDataCellStatic::SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from,
                                      double to) {
    if (!TestFlagRecursive()) {
        ReportProgress(progress, to);
        return true;
    }
    I_Db* db = GetDb();
    std::vector<MeasValue> values;
    if (!db || !db->ReadAllStatValues(this, values)) {
        ReportProgress(progress, to);
        return false;
    }
    if (values.empty()) {
        ReportProgress(progress, to);
        return true;
    }
    ReportProgress(progress, (from + to) / 2);
    // The set is built once for the whole run; without it the values keep their severities.
    LimitThresholdSet thresholds;
    if (!GetLimitThresholds(thresholds))
        thresholds = LimitThresholdSet{};
    const double speed = RequestedSpeed(*this, request);
    // A speed cell's value is the speed itself, in the cell's unit; no speed leaves it without.
    double speedInUnit = DBL_MAX;
    if (IsSpeed() && speed >= 0 && speed != DBL_MAX) {
        speedInUnit = speed;
        ConvertUnitValue(speedInUnit, k220::UnitHz, GetUnit());
    }
    bool changed = false;
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i) {
        const bool chosen = (request.mode == 0 && request.target >= 0 && size_t(request.target) == i) ||
                            (request.mode == 1 && i + 1 == count) ||
                            (request.mode == 2 && InSpan(FileTimeToMs(values[i].time), request));
        if (chosen)
            ApplyStaticValueSpeed(values[i], speed, speedInUnit, &thresholds, db, changed);
    }
    if (!db->StoreStaticValues(this, values)) {
        ReportProgress(progress, to);
        return false;
    }
    if (changed)
        EvaluateAlarms(nullptr, 0, 100);
    ReportProgress(progress, to);
    return true;
}

// --- Severities of single values ---

int CDataCell::FindValueSeverity(const LimitThresholdSet& set, const MeasValue& value, SeverityRec& out) {
    I_Db* db = GetDb();
    double main = 0;
    int32_t alarmId = 0;
    if (!db || !IsMeasValueMainType(value) || !GetMeasValueComponent(value, 0, main) ||
        !FindThresholdAlarmId(&set, main, alarmId))
        return 0;
    return db->FindSeverityLevel(alarmId, out) ? 1 : 0;
}

int CDataCellDynamic::FindRecordValueSeverity(const LimitThresholdSet& set, int32_t recordId,
                                              SeverityRec& out) {
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    double block[2] = {};
    int32_t alarmId = 0;
    if (!db || !db->LoadUltrasoundRecord(this, recordId, hdr, block) ||
        !FindThresholdAlarmId(&set, block[0], alarmId))
        return 0;
    return db->FindSeverityLevel(alarmId, out) ? 1 : 0;
}

int CDataCell::AssignValueSeverities(std::vector<MeasValue>& values) {
    I_Db* db = GetDb();
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    if (!db || packs.empty() || values.empty())
        return 1;
    const LimitsPack& pack = *packs[0];
    if (pack.type == LIMIT_PACK_MACHINE_GROUP || pack.type == LIMIT_PACK_THRESHOLD) {
        LimitThresholdSet set;
        const bool built =
            pack.type == LIMIT_PACK_MACHINE_GROUP ? GetMachineGroupLimits(set) : GetOwnThresholds(set);
        if (!built || (set.thresholds.empty() && set.levelIds.empty()))
            return 1;
        for (MeasValue& v : values) {
            SeverityRec level;
            if (FindValueSeverity(set, v, level))
                SetMeasValueSeverity(v, level.Id);
        }
        return 1;
    }
    const int32_t quantity = k220::GetUnitQuantity(GetUnit());
    if (pack.type != LIMIT_PACK_LEVEL_FACTOR || (quantity != 3 && quantity != 4))
        return 1;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    double machineHz = DBL_MAX;
    if (auto* branch = dynamic_cast<CBranch*>(GetParent())) {
        QString source;
        machineHz = GetTreeItemSpeedHz(branch, source);
    }
    for (MeasValue& v : values) {
        const double speed = HasMeasValueSpeed(v) ? v.speed : machineHz;
        LimitThresholdSet set;
        double main = 0;
        int32_t alarmId = 0;
        if (!BuildSpeedLimitThresholds(&levels, pack.quelmlim_lvl, speed, GetUnit(), set) ||
            !GetMeasValueComponent(v, 0, main) || !FindThresholdAlarmId(&set, main, alarmId)) {
            SetMeasValueSeverity(v, -1);
            continue;
        }
        SeverityRec level;
        SetMeasValueSeverity(v, db->FindSeverityLevel(alarmId, level) ? level.Id : 0);
    }
    return 1;
}
