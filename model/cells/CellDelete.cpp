// Deleting and thinning the stored data of a cell, each branch in its own storage.
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace {

// The item list of a database (new[]).
struct BinaryItems {
    CellBinaryRec* items = nullptr;
    int count = 0;
    ~BinaryItems() { delete[] items; }
};

bool InRange(double t, double from, double to) {
    return from <= t && t <= to;
}

// Sets the has-data flag from the number of items the database still holds.
bool RefreshBinaryFlag(CDataCell* cell, I_Db* db) {
    uint64_t n = 0;
    return db->CountCellBinaries(cell->GetId(), n) && cell->SetHasData(n != 0);
}

// Deletes the listed binary items one by one; the first failure stops. The flag follows the
// items left either way.
int DeleteBinaryItems(CDataCell* cell, I_Db* db, const std::vector<int32_t>& ids) {
    bool ok = true;
    for (int32_t id : ids) {
        if (!db->DeleteCellBinaryItem(id)) {
            ok = false;
            break;
        }
    }
    if (!ids.empty())
        ok = RefreshBinaryFlag(cell, db) && ok;
    return ok ? 1 : 0;
}

} // namespace

int CDataCell::DeleteBinaryItem(int32_t itemId) {
    I_Db* db = GetDb();
    if (!db || m_Id <= 0)
        return 0;
    return db->DeleteCellBinaryItem(itemId) && RefreshBinaryFlag(this, db) ? 1 : 0;
}

// --- Dynamic records ---

int CDataCellDynamic::DeleteAllData() {
    I_Db* db = GetDb();
    const int all = -1;
    if (!db || !db->DeleteCellDynRecords(this, &all, 1, nullptr, 0, 0))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    m_bIndexLoaded = false;
    m_RecordIndex.clear();
    return 1;
}

int CDataCellDynamic::DeleteDataInRange(double from, double to) {
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!GetDb() || !GetRecordIndex(index, count, nullptr, 0, 0))
        return 0;
    if (count == 0) {
        if (from <= -DBL_MAX && to >= DBL_MAX && TestFlagRecursive())
            SetHasData(false);
        return 1;
    }
    std::vector<int32_t> ids;
    for (uint64_t i = 0; i < count; ++i)
        if (InRange(FileTimeToMs(index[i].Header.Time), from, to))
            ids.push_back(index[i].Id);
    return DeleteRecordsById(ids) ? 1 : 0;
}

int CDataCellDynamic::DecimateData(uint32_t n) {
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (n < 1 || !GetDb() || !GetRecordIndex(index, count, nullptr, 0, 0))
        return 0;
    std::vector<int32_t> ids;
    for (uint64_t i = 0; i < count; i += n)
        ids.push_back(index[i].Id);
    return DeleteRecordsById(ids) ? 1 : 0;
}

// --- Static values ---

int CDataCellStatic::DeleteAllData() {
    I_Db* db = GetDb();
    if (!db)
        return 0;
    db->WriteCellReference(this, nullptr, 0);
    std::vector<MeasValue> none;
    return db->WriteAllStatValues(this, none) ? 1 : 0;
}

int CDataCellStatic::DeleteDataInRange(double from, double to) {
    I_Db* db = GetDb();
    std::vector<MeasValue> values;
    if (!db || !db->ReadAllStatValues(this, values))
        return 0;
    std::vector<MeasValue> kept;
    for (const MeasValue& v : values)
        if (!InRange(GetRecordTimeMs(v), from, to))
            kept.push_back(v);
    if (kept.size() == values.size())
        return 1;
    return db->WriteAllStatValues(this, kept) ? 1 : 0;
}

int CDataCellStatic::DecimateData(uint32_t n) {
    I_Db* db = GetDb();
    std::vector<MeasValue> values;
    if (n < 1 || !db || !db->ReadAllStatValues(this, values))
        return 0;
    std::vector<MeasValue> kept;
    for (size_t i = 0; i < values.size(); ++i)
        if (i % n != 0)
            kept.push_back(values[i]);
    if (kept.size() == values.size())
        return 1;
    return db->WriteAllStatValues(this, kept) ? 1 : 0;
}

int CDataCellStatic::DeleteStaticValuesInBounds(double from, double to, double minimum, double maximum,
                                                const k220::PhysicalUnit& unit, int64_t& count,
                                                bool countOnly) {
    count = 0;
    I_Db* db = GetDb();
    std::vector<MeasValue> values;
    if (!db || !db->ReadAllStatValues(this, values))
        return 0;
    if (values.empty())
        return 1;
    const k220::PhysicalUnit own = GetUnit();
    if (!UnitsCompatible(unit, own, false))
        throw OrvexException(1, QStringLiteral("Cannot convert unit ") + UnitToText(unit) +
                                    QStringLiteral(" to data cell (id: ") + QString::number(GetId()) +
                                    QStringLiteral(") unit ") + UnitToText(own) + QStringLiteral("."));
    if (!ConvertUnitValue(minimum, unit, own) || !ConvertUnitValue(maximum, unit, own))
        throw OrvexException(2, QStringLiteral("Convert value error."));

    std::stable_sort(values.begin(), values.end(),
                     [](const MeasValue& a, const MeasValue& b) { return a.time < b.time; });
    std::vector<size_t> hits;
    for (size_t i = 0; i < values.size(); ++i) {
        const double t = GetRecordTimeMs(values[i]);
        if (t > to)
            break;
        const double v = values[i].value1;
        if (t >= from && minimum <= v && v <= maximum) {
            ++count;
            if (!countOnly)
                hits.push_back(i);
        }
    }
    if (countOnly)
        return 1;
    const size_t total = values.size();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        values.erase(values.begin() + int64_t(*it));
    if (int64_t(values.size()) != int64_t(total) - count)
        return 0;
    return db->WriteAllStatValues(this, values) ? 1 : 0;
}

// --- Recordings ---

int CDataCellRecord::DeleteAllData() {
    I_Db* db = GetDb();
    std::vector<RecordingRec> list;
    if (!db || !db->GetRecordList(this, list))
        return 0;
    return db->DeleteRecordAndRefresh(this, list, nullptr, 0, 0) ? 1 : 0;
}

int CDataCellRecord::DeleteDataInRange(double from, double to) {
    I_Db* db = GetDb();
    std::vector<RecordingRec> list;
    if (!db || !db->GetRecordList(this, list))
        return 0;
    std::vector<RecordingRec> doomed;
    for (const RecordingRec& r : list)
        if (InRange(SqlTimestampToMs(r.Time), from, to))
            doomed.push_back(r);
    if (doomed.empty())
        return 1;
    return db->DeleteRecordAndRefresh(this, doomed, nullptr, 0, 0) ? 1 : 0;
}

int CDataCellRecord::DecimateData(uint32_t n) {
    I_Db* db = GetDb();
    std::vector<RecordingRec> list;
    if (n < 1 || !db || !db->GetRecordList(this, list))
        return 0;
    std::vector<RecordingRec> doomed;
    for (size_t i = 0; i < list.size(); i += n)
        doomed.push_back(list[i]);
    if (doomed.empty())
        return 1;
    return db->DeleteRecordAndRefresh(this, doomed, nullptr, 0, 0) ? 1 : 0;
}

// --- Binary items ---

int CDataCellBinType::DeleteAllData() {
    I_Db* db = GetDb();
    if (!db || m_Id <= 0)
        return 0;
    return db->DeleteCellBinaryItems(m_Id) && RefreshBinaryFlag(this, db) ? 1 : 0;
}

int CDataCellBinType::DeleteDataInRange(double from, double to) {
    I_Db* db = GetDb();
    BinaryItems list;
    if (!db || !db->ReadCellBinaryItems(GetId(), list.items, list.count))
        return 0;
    std::vector<int32_t> ids;
    for (int i = 0; list.items && i < list.count; ++i)
        if (InRange(SqlTimestampToMs(list.items[i].DateTime), from, to))
            ids.push_back(list.items[i].Id);
    return DeleteBinaryItems(this, db, ids);
}

int CDataCellBinType::DecimateData(uint32_t n) {
    I_Db* db = GetDb();
    BinaryItems list;
    if (n < 1 || !db || !db->ReadCellBinaryItems(GetId(), list.items, list.count))
        return 0;
    std::vector<int32_t> ids;
    for (int i = 0; list.items && i < list.count; i += int(n))
        ids.push_back(list.items[i].Id);
    return DeleteBinaryItems(this, db, ids);
}
