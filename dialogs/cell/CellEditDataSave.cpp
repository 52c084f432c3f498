#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/cell/CellEditData.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

void SortById(std::vector<StoredValueRow>& lines) {
    std::sort(lines.begin(), lines.end(),
              [](const StoredValueRow& a, const StoredValueRow& b) { return a.id < b.id; });
}

// Stored values keep one value a millisecond: the stamp at that resolution finds it.
uint64_t MsKey(uint64_t ticks) {
    return ticks / kFileTimeTicksPerMs;
}

} // namespace

CellEditData::SplitRows CellEditData::SplitChangedRows(CDataCell* cell) const {
    SplitRows out;
    for (const StoredValueRow& row : deletedRows)
        if (row.cell == cell && row.id >= 0)
            out.deleted.push_back(row);
    for (const StoredValueRow& row : rows) {
        if (row.cell != cell || !row.modified)
            continue;
        (row.id >= 0 ? out.changed : out.added).push_back(row);
    }
    SortById(out.deleted);
    SortById(out.changed);
    SortById(out.added);
    return out;
}

bool CellEditData::SaveChanges(int& changed, I_InfoWnd* progress, double from, double to) {
    changed = 0;
    if (cells.empty())
        return true;
    const double step = (to - from) / double(cells.size());
    I_Db* db = cells.front() ? cells.front()->GetDb() : nullptr;
    std::optional<CDbTransaction> transaction;
    transaction.emplace(db);
    double position = from;
    const int n = int(cells.size());
    for (int k = 0; k < n; ++k) {
        CDataCell* cell = cells[size_t(k)];
        if (k % 10 == 0 && db && db->IsInTransaction()) {
            // Commit what was written so far and go on in a new one.
            transaction.reset();
            transaction.emplace(db);
        }
        if (progress) {
            progress->SetInfoText(FormatString(u"%s %s (%d/%d)", g_strCommon.DeleteData,
                                               cell ? cell->GetName() : QString(), k + 1, n));
            progress->SetInfoValue(position);
        }
        if (cell) {
            if (cell->IsStatic())
                SaveStaticCell(cell, changed);
            else if (cell->IsDynamic())
                SaveDynamicCell(cell, changed, progress, position, position + step);
            else if (cell->IsRecord())
                SaveRecordCell(cell, changed, progress, position, position + step);
        }
        position += step;
    }
    return true;
}

void CellEditData::SaveStaticCell(CDataCell* cell, int& changed) {
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty() && split.changed.empty() && split.added.empty())
        return;
    changed = 1;
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    auto* target = dynamic_cast<CDataCellStatic*>(cell);
    std::vector<MeasValue> stored;
    if (!source || !target || !source->GetStaticValues(stored, 0))
        return;

    // The lines find their values by the time stamp they were read with: positions move
    // when values were stored or removed by others since the page loaded.
    std::unordered_map<uint64_t, size_t> byTime;
    byTime.reserve(stored.size());
    for (size_t p = 0; p < stored.size(); ++p)
        byTime.emplace(MsKey(stored[p].time), p);
    std::vector<char> drop(stored.size(), 0);
    for (const StoredValueRow& line : split.deleted) {
        const auto it = byTime.find(MsKey(line.loadedTime));
        if (it != byTime.end())
            drop[it->second] = 1; // a value already gone is deleted already
    }
    std::vector<MeasValue> appended;
    for (const StoredValueRow& line : split.changed) {
        const auto it = byTime.find(MsKey(line.loadedTime));
        if (it == byTime.end() || drop[it->second]) {
            // The value is gone: the confirmed edit is kept as a new value.
            appended.push_back(line.value);
            continue;
        }
        stored[it->second] = line.value;
    }
    std::vector<MeasValue> result;
    result.reserve(stored.size() + appended.size() + split.added.size());
    for (size_t p = 0; p < stored.size(); ++p)
        if (!drop[p])
            result.push_back(stored[p]);
    result.insert(result.end(), appended.begin(), appended.end());
    for (const StoredValueRow& line : split.added)
        result.push_back(line.value);
    target->StoreStaticValues(result, nullptr, 0, 100);
}

void CellEditData::SaveDynamicCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from,
                                   double to) {
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty() && split.changed.empty() && split.added.empty())
        return;
    changed = 1;
    CDataCellDynamic* dyn = cell->AsDynamic();
    I_Db* db = cell->GetDb();
    if (!dyn || !db)
        return;
    if (!split.deleted.empty()) {
        std::vector<int> ids;
        ids.reserve(split.deleted.size());
        for (const StoredValueRow& line : split.deleted)
            ids.push_back(line.id);
        db->DeleteCellDynRecords(cell, ids.data(), int(ids.size()), progress, from, to);
    }
    const bool dcValues = cell->IsTimeType() || cell->IsOrbit();
    for (const StoredValueRow& line : split.changed) {
        dyn->SetDynRecordTime(line.id, line.value.time);
        DynRecordHeader hdr{};
        if (!dyn->ReadDynRecordHeader(line.id, hdr))
            continue;
        float dcA = hdr.DC_A;
        float dcB = hdr.DC_B;
        if (dcValues) {
            dcA = DoubleToFloatSafe(line.value.value1);
            dcB = DoubleToFloatSafe(line.value.value2);
        }
        dyn->UpdateDynRecordInfo(line.id, line.value.speed, dcA, dcB, hdr.Instrument, hdr.Flags);
    }
}

void CellEditData::SaveRecordCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from,
                                  double to) {
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty())
        return;
    changed = 1;
    I_Db* db = cell->GetDb();
    if (!db)
        return;
    std::vector<RecordingRec> records;
    records.reserve(split.deleted.size());
    for (const StoredValueRow& line : split.deleted) {
        RecordingRec rec;
        rec.Id = line.id;
        records.push_back(rec);
    }
    db->DeleteCellRecords(cell, records, progress, from, to);
}
