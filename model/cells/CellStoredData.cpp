// What a cell answers about its stored data as a whole: range tests, due dates, confirmation.
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/texts/StrConfirmVal.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RecordIndexSort.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"

#include <cfloat>

namespace {

constexpr double kDayMs = 1000.0 * 60 * 60 * 24;

// The interval's length, or 0 for an unknown unit.
double IntervalUnitMs(int32_t type) {
    switch (type) {
    case 1:
        return kDayMs;
    case 2:
        return 7 * kDayMs;
    case 3:
        return 30 * kDayMs;
    case 4:
        return 365 * kDayMs;
    default:
        return 0;
    }
}

bool InRange(double t, double from, double to) {
    return from <= t && t <= to;
}

// Steps 1 to 4 of the range test, shared by both branches: 1 true, 0 false, -1 go on.
int QuickRangeAnswer(CDataCell* cell, double from, double to, bool refresh) {
    if (!cell->IsStored())
        return 0;
    if (!cell->HasData()) {
        if (!refresh)
            return 0;
        int changed = 0;
        if (!cell->RefreshIfModifiedInDb(changed, 0) || !changed || !cell->HasData())
            return 0;
    }
    if (InRange(cell->GetLastMeasuredMs(), from, to))
        return 1;
    if (from > -DBL_MAX && to >= DBL_MAX)
        return 0;
    return -1;
}

} // namespace

double CDataCell::GetLastMeasuredMs() const {
    return m_LastMeasured.wYear == 0 ? 0.0 : SystemTimeToMs(m_LastMeasured);
}

bool CDataCell::IsMeasurementDue() {
    if (IsImage() || IsThermalImage() || GetDataType() == 32 || m_Interval == 0)
        return false;
    const double unit = IntervalUnitMs(m_IntervalType);
    if (unit == 0)
        return false;
    return GetLocalTimeMs() > SystemTimeToMs(GetLastMeasured()) + double(m_Interval) * unit;
}

bool CDataCell::IsDueForRoute() {
    if (m_Interval == 0)
        return true;
    if (m_IntervalType < 1 || m_IntervalType > 3)
        return false;
    return GetLocalTimeMs() >
           SystemTimeToMs(GetLastMeasured()) + double(m_Interval) * IntervalUnitMs(m_IntervalType);
}

bool CDataCell::ReadModifiedMs(double& ms) {
    I_Db* db = GetDb();
    SYSTEMTIME t{};
    if (!db || !db->ReadCellModified(this, t))
        return false;
    ms = SystemTimeToMs(t);
    return true;
}

bool CDataCell::SetConfirmTime(double t) {
    if (!m_pParams)
        return false;
    m_pParams->ConfirmDtTm_Bckp = m_pParams->ConfirmDtTm;
    m_pParams->ConfirmDtTm = t;
    InsertIntoDb();
    return true;
}

bool CDataCell::WriteConfirmationNote(double t) {
    I_Db* db = GetDb();
    I_TreeItem* parent = GetParent();
    I_DB_TreeItem* item = parent ? parent->AsDbItem() : nullptr;
    if (!db || !item)
        return false;
    const uint64_t now = GetLocalFileTime();
    TreeNoteRec note;
    note.id = -1;
    note.treeId = m_Id;
    note.time = now;
    note.editable = 0;
    note.failureType = 1;
    note.failureSeverity = 0;
    note.failureSolved = 0;
    note.type = 3;
    note.confirm = 0;
    if (t > 0 && t < DBL_MAX) {
        note.text = FormatString(g_strConfirmVal.DcNotesConfirmText, FormatMsTime(t, true), GetName());
        note.confirmTime = MsToFileTime(t);
    } else {
        note.text = FormatString(g_strConfirmVal.DcNotesUnconfirmText, GetName());
        note.confirmTime = now;
    }
    return db->SaveTreeNoteCached(item, note);
}

bool CDataCell::GetStatTimeRange(double& firstMs, double& lastMs) {
    I_Db* db = GetDb();
    return db && db->GetStatTimeRange(this, firstMs, lastMs);
}

bool CDataCell::GetDynTimeRange(double& firstMs, double& lastMs) {
    I_Db* db = GetDb();
    return db && db->GetDynTimeRange(this, firstMs, lastMs);
}

bool CDataCell::GetLastDynRecordId(int& id) {
    I_Db* db = GetDb();
    return db && db->GetLastDynRecordId(this, id);
}

bool CDataCell::ReadDynDataBatch(std::map<int, DynRecordInfo>& batch) {
    I_Db* db = GetDb();
    return db && db->ReadDynDataBatch(this, batch);
}

bool CDataCell::IsDataCompatible(const CDataCell* other) const {
    return other && other->GetDataType() == GetDataType() && k220::UnitsEqual(other->GetUnit(), GetUnit());
}

bool CDataCell::CanShareGraph() const {
    // Type 32 holds files; the filtered orbit is an orbit too.
    return !(IsDelvan() || IsOrbit() || IsFilteredOrbit() || IsRecord() || IsImage() || IsThermalImage() ||
             GetDataType() == 32 || IsText() || IsBalancing());
}

// --- Static branch ---

bool CDataCellStatic::HasDataInRange(const FILETIME& from, const FILETIME& to) {
    return HasDataInRangeMs(FileTimeToMs(platform::FileTimeToTicks(from)),
                            FileTimeToMs(platform::FileTimeToTicks(to)), true);
}

bool CDataCellStatic::HasDataInRangeEx(const FILETIME& from, const FILETIME& to) {
    return HasDataInRangeMs(FileTimeToMs(platform::FileTimeToTicks(from)),
                            FileTimeToMs(platform::FileTimeToTicks(to)), true);
}

bool CDataCellStatic::HasDataInRangeMs(double from, double to, bool refresh) {
    const int quick = QuickRangeAnswer(this, from, to, refresh);
    if (quick >= 0)
        return quick == 1;
    double first = 0, last = 0;
    if (!GetDb() || !GetStatTimeRange(first, last) || first >= DBL_MAX || last >= DBL_MAX)
        return false;
    if (InRange(first, from, to))
        return true;
    // The earliest value lies after a range open at its start.
    if (from <= -DBL_MAX && to < DBL_MAX)
        return false;
    std::vector<MeasValue> values;
    if (!GetReportValues(values))
        return false;
    for (const MeasValue& v : values)
        if (InRange(FileTimeToMs(v.time), from, to))
            return true;
    return false;
}

// --- Dynamic branch ---

bool CDataCellDynamic::HasDataInRange(const FILETIME& from, const FILETIME& to) {
    return HasDataInRangeMs(FileTimeToMs(platform::FileTimeToTicks(from)),
                            FileTimeToMs(platform::FileTimeToTicks(to)), true);
}

bool CDataCellDynamic::HasDataInRangeEx(const FILETIME& from, const FILETIME& to) {
    return HasDataInRangeMs(FileTimeToMs(platform::FileTimeToTicks(from)),
                            FileTimeToMs(platform::FileTimeToTicks(to)), true);
}

bool CDataCellDynamic::HasDataInRangeMs(double from, double to, bool refresh) {
    const int quick = QuickRangeAnswer(this, from, to, refresh);
    if (quick >= 0)
        return quick == 1;
    double first = 0, last = 0;
    if (!GetDb() || !GetDynTimeRange(first, last) || first >= DBL_MAX || last >= DBL_MAX)
        return false;
    if (InRange(last, from, to))
        return true;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    for (uint64_t i = 0; i < count; ++i)
        if (InRange(FileTimeToMs(entries[i].Header.Time), from, to))
            return true;
    return false;
}

// --- Frequency response ---

bool CDataCellFResp::ReadFRespRecord(int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& params,
                                     std::vector<FRespSample>& samples) {
    I_Db* db = GetDb();
    return db && db->LoadFRespRecord(this, recordId, hdr, params, samples);
}

// --- Ultrasound ---

bool CDataCellUltrasound::GetReportValues(std::vector<MeasValue>& values) {
    values.clear();
    I_Db* db = GetDb();
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!db || !GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    SortRecordIndexHeaders(entries.get(), count);
    for (uint64_t i = 0; i < count; ++i) {
        DynRecordHeader hdr{};
        double block[2] = {};
        if (!db->ReadUltrasoundRecord(this, entries[i].Id, hdr, block))
            return false;
        MeasValue v{};
        v.speed = DBL_MAX;
        v.severity = -1;
        SetMeasValueType(v, 1);
        v.time = entries[i].Header.Time;
        SetMeasValueMain(v, block[0]);
        SetMeasValueSeverity(v, entries[i].Header.MaxSeverityId);
        values.push_back(v);
    }
    return true;
}

bool CDataCellUltrasound::ReadUltrasoundRecord(int recordId, uint64_t& time, int32_t& maxSeverityId,
                                               double& value1, double& value2, int32_t& sampleCount,
                                               double& speed, int32_t& instrument) {
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    double block[2] = {};
    if (!db || !db->LoadUltrasoundRecord(this, recordId, hdr, block))
        return false;
    time = hdr.Time;
    maxSeverityId = hdr.MaxSeverityId;
    value1 = block[0];
    value2 = block[1];
    sampleCount = hdr.ItemCount;
    speed = hdr.Speed;
    instrument = hdr.Instrument;
    return true;
}
