// The maintenance commands of the database and tree windows that rewrite stored data over
// many cells, on the worker of a progress window.
#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrDb.h"
#include "database/CellRewriteScope.h"
#include "database/DbStatistics.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <array>
#include <cfloat>
#include <cstring>
#include <memory>

namespace {

// The cell types of order analysis, whose records keep the speed they were taken at.
bool IsOrderAnalysisType(int32_t type) {
    return type == 13 || type == 29 || type == 38;
}
constexpr int32_t kApsType = 14;
constexpr int32_t kBandUnitOfSpeed = 5;

// Hertz into the speed cell's unit; DBL_MAX stays unset.
double SpeedInCellUnit(const CDataCell* cell, double hz) {
    if (hz == DBL_MAX)
        return DBL_MAX;
    k220::PhysicalUnit hertz;
    hertz.unit = 13;
    hertz.prefix = 4;
    double v = hz;
    ConvertUnitValue(v, hertz, cell->GetUnit());
    return v;
}

// Rewrites one record under its own id with the typed read and save of its kind. False only
// when a record that was read could not be stored again; one that cannot be read, or of a kind
// that has no typed save, is left alone.
bool RepackRecord(I_Db& db, CDataCell* cell, const DynRecordIndexEntry& entry) {
    int id = entry.Id;
    DynRecordHeader hdr{};
    hdr.RedVal = -1.0;
    if (cell->IsTimeType()) {
        std::vector<DynSample> samples;
        if (db.ReadTimeRecord(cell, id, hdr, samples))
            return db.SaveTimeRecord(cell, id, hdr, samples.data());
    } else if (cell->IsOrbit()) {
        std::vector<OrbitSample> points;
        if (db.ReadOrbitRecord(cell, id, hdr, points))
            return db.SaveOrbitRecord(cell, id, hdr, points.data());
    } else if (cell->IsSpecType()) {
        switch (entry.Header.DataKind) {
        case 0: {
            std::vector<uint8_t> bytes;
            if (!db.ReadSpectrumRecord(cell, id, hdr, bytes))
                break;
            std::vector<DynSample> items(bytes.size() / sizeof(DynSample));
            if (!items.empty())
                std::memcpy(items.data(), bytes.data(), items.size() * sizeof(DynSample));
            return db.SaveSpectrumRecordKind0(cell, id, hdr, items.data());
        }
        case 1: {
            std::vector<PhaseSample> items;
            if (db.ReadSpectrumRecordAsKind1(cell, id, hdr, items))
                return db.SaveSpectrumRecordKind1(cell, id, hdr, items.data());
            break;
        }
        case 2: {
            std::vector<SpecTripleSample> items;
            if (db.ReadSpectrumRecordAsKind2(cell, id, hdr, items))
                return db.SaveSpectrumRecordKind2(cell, id, hdr, items.data());
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// A static cell's values changed in place by `change` and stored again, read and written
// inside one write transaction; false when nothing was stored.
template <typename Change> bool RewriteStaticValues(I_Db& db, CDataCellStatic* cell, Change change) {
    CellRewriteScope scope(&db);
    std::vector<MeasValue> values;
    if (!scope.IsReady() || !db.ReadAllStatValues(cell, values) || values.empty())
        return false;
    for (MeasValue& v : values)
        change(v);
    return cell->StoreStaticValues(values, nullptr, 0, 100) && scope.Commit();
}

void ReevaluateIfLimited(CDataCell* cell) {
    if (cell->HasActiveLimits())
        cell->EvaluateAlarms(nullptr, 0.0, 100.0);
}

// A spectrum cell with active limits and a band in speed units is evaluated again.
void ReevaluateSpeedBands(CDataCell* cell) {
    if (!cell->IsSpecType() || !cell->HasActiveLimits())
        return;
    std::vector<std::unique_ptr<BandXml>> bands;
    CollectInheritedBands(cell, bands, 1, 0);
    for (const auto& band : bands) {
        if (band && band->unit == kBandUnitOfSpeed) {
            cell->EvaluateAlarms(nullptr, 0.0, 100.0);
            return;
        }
    }
}

// Shows step i of n for the cell and gives its record index; false for a cell that is not
// dynamic or has no readable records.
bool StepToDynamicCell(I_InfoWnd* progress, int i, int n, CDataCell* cell,
                       std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& count) {
    if (progress) {
        progress->SetInfoValue(100.0 * i / n);
        progress->SetInfoText(FormatString("%d/%d - %s", i, n, GetTreeItemPath(cell, false)));
    }
    CDataCellDynamic* dyn = cell->IsDynamic() ? cell->AsDynamic() : nullptr;
    count = 0;
    return dyn && dyn->GetRecordIndex(entries, count, nullptr, 0, 100) && count != 0 && entries;
}

} // namespace

bool I_Db::RepackDynamicRecords(I_InfoWnd* progress) {
    if (!m_pTreeRoot)
        return false;
    std::vector<CDataCell*> cells;
    CollectTreeCells(m_pTreeRoot.get(), &cells);
    const int n = int(cells.size());
    DynRecordPackingScope packing(true);
    const bool ownTransaction = !IsInTransaction() && BeginTransaction();
    for (int i = 0; i < n; ++i) {
        CDataCell* cell = cells[size_t(i)];
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!StepToDynamicCell(progress, i, n, cell, entries, count))
            continue;
        for (uint64_t k = 0; k < count; ++k)
            RepackRecord(*this, cell, entries[k]);
    }
    if (ownTransaction)
        CommitTransaction();
    return true;
}

bool I_Db::CompressDynamicRecords(I_InfoWnd* progress) {
    if (!m_pTreeRoot)
        return false;
    std::vector<CDataCell*> cells;
    CollectTreeCells(m_pTreeRoot.get(), &cells);
    const int n = int(cells.size());
    DynRecordPackingScope packing(true);
    // A read that failed as the connection went, or as another workstation held the data, ends
    // the work: what it skipped was not compressed.
    const bool ranOutBefore = LockWaitRanOut();
    auto stopped = [&] { return ConnectionWasLost() || (!ranOutBefore && LockWaitRanOut()); };
    CDbTransaction scope(this);
    // Without its transaction (no connection) nothing is done.
    if (!IsInTransaction())
        return false;
    std::vector<CDataCellDynamic*> touched;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        CDataCell* cell = cells[size_t(i)];
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!StepToDynamicCell(progress, i, n, cell, entries, count)) {
            ok = !stopped();
            continue;
        }
        for (uint64_t k = 0; k < count && ok; ++k) {
            DynRecordHeader hdr{};
            std::vector<uint8_t> data;
            int packFlags = 0;
            // Records already in the packed form stay as they are.
            if (!ReadDynRecordData(cell, entries[k].Id, hdr, data, packFlags) || (packFlags & 1)) {
                ok = !stopped();
                continue;
            }
            if (touched.empty() || touched.back() != cell->AsDynamic())
                touched.push_back(cell->AsDynamic());
            ok = RepackRecord(*this, cell, entries[k]);
        }
    }
    // A commit that finds no room rolls the file back as well.
    if (ok && scope.Commit())
        return true;
    // The file goes back to its state before; what the saves left in memory goes with it.
    scope.Rollback();
    ClearDynRecordCache();
    for (CDataCellDynamic* dyn : touched)
        dyn->ResetDataCache(0);
    return false;
}

void I_Db::UpdateSensorDirections(I_Db* db, I_DB_TreeItem* item, I_InfoWnd* progress) {
    if (!item)
        return;
    if (progress)
        progress->SetInfoText(FormatString("%s", GetTreeItemPath(item, true)));
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return;
    std::array<ChannelSensorRec, 6> block;
    ResetChannelSensors6(block.data());
    // Storing the reset block of a failed read would wipe the stored sensors.
    if (!branch->GetChannelSensors(block.data(), false))
        return;
    for (ChannelSensorRec& sensor : block) {
        const int32_t code = ParseSensorDirectionText(sensor.Pos);
        sensor.Sensor.JParams["direction"] = code == 2 ? "radial" : code == 3 ? "axial" : "undef";
    }
    if (!branch->SetChannelSensors(block.data(), false))
        return;
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        if (auto* child = dynamic_cast<CBranch*>(branch->GetChild(i)))
            UpdateSensorDirections(db, child, progress);
    }
}

namespace {

// The walk both speed commands share: `prepare` sees each cell first, `change` every value of
// a static cell (other than type 14), `changeRecords` a dynamic cell other than the
// order-analysis types.
template <typename Prepare, typename Change, typename ChangeRecords>
void ChangeCellSpeeds(I_Db& db, I_InfoWnd* progress, const std::vector<CDataCell*>& cells, Prepare prepare,
                      Change change, ChangeRecords changeRecords) {
    const double step = cells.empty() ? 0 : 100.0 / double(cells.size());
    double p = 0;
    for (CDataCell* cell : cells) {
        if (progress) {
            progress->SetInfoValue(p);
            progress->SetInfoText(FormatString("%s", GetTreeItemPath(cell, false)));
        }
        p += step;
        if (!cell)
            continue;
        prepare(cell);
        auto* statCell = dynamic_cast<CDataCellStatic*>(cell);
        if (statCell && cell->IsStatic() && cell->GetDataType() != kApsType) {
            const bool speedCell = cell->IsSpeed();
            if (RewriteStaticValues(db, statCell, [&](MeasValue& v) { change(v, speedCell, cell); }))
                ReevaluateIfLimited(cell);
        } else if (cell->IsDynamic() && !IsOrderAnalysisType(cell->GetDataType())) {
            changeRecords(cell);
            cell->ResetDataCache(-1);
            ReevaluateSpeedBands(cell);
        }
    }
    db.ClearDynRecordCache();
}

} // namespace

void I_Db::ScaleCellSpeeds(I_InfoWnd* progress, std::vector<CDataCell*> cells, double factor) {
    if (!m_pTreeRoot)
        return;
    ChangeCellSpeeds(
        *this, progress, cells, [](CDataCell*) {},
        [factor](MeasValue& v, bool speedCell, CDataCell* cell) {
            if (v.speed == DBL_MAX)
                return;
            v.speed *= factor;
            if (speedCell)
                SetMeasValueMain(v, SpeedInCellUnit(cell, v.speed));
        },
        [&](CDataCell* cell) { ScaleDynSpeeds(cell, factor, DBL_MAX); });
}

void I_Db::SetCellSpeedsFromTree(I_InfoWnd* progress, bool onlyUnset, std::vector<CDataCell*> cells) {
    if (!m_pTreeRoot)
        return;
    double speed = DBL_MAX;
    ChangeCellSpeeds(
        *this, progress, cells,
        [&speed](CDataCell* cell) {
            QString source;
            speed = GetTreeItemSpeedHz(cell->GetParent(), source);
        },
        [&](MeasValue& v, bool speedCell, CDataCell* cell) {
            if (onlyUnset && v.speed != DBL_MAX)
                return;
            v.speed = speed;
            if (speedCell)
                SetMeasValueMain(v, SpeedInCellUnit(cell, speed));
        },
        [&](CDataCell* cell) { SetDynSpeeds(cell, speed, onlyUnset); });
}

bool I_Db::CopyToDatabase(I_Db* target, bool withData) {
    CopyContext context;
    context.target = target;
    context.withData = withData;
    Run(&I_Db::CopyTablesWorker, this, g_strDb.Backup, &context, false);
    return context.done;
}

int DbStatistics::AddCellValues(CDataCell* cell) {
    if (!cell)
        return 0;
    uint64_t count = 0;
    // Static cells keep no count of their own: the database counts their values.
    if (!cell->GetDataCount(count)) {
        I_Db* db = cell->GetDb();
        if (!db || !db->CountCellData(cell, count))
            return 0;
    }
    const int32_t n = int32_t(count);
    if (cell->IsStatic())
        staticValues += n;
    else if (cell->IsDynamic())
        dynamicRecords += n;
    else if (cell->IsBinType())
        binaryItems += n;
    else
        otherItems += n;
    return 1;
}
