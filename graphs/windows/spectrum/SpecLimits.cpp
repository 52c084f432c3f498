// The limit values of a spectrum band edited from the picture: one limit added at the level of
// the click, or the hit one changed. The band's pack is stored with its cell and the cell's
// stored data are evaluated again against it.
#include "core/NiceNumbers.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrLimitsPack.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/base/Graph.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/KeptBandsAndLimits.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"

#include <memory>

using namespace platform::ui;

namespace {

// The index a value goes in at: after the highest limit not above it, 0 below them all.
size_t InsertionIndex(const std::vector<double>& limits, double value) {
    // The search runs from the top down, so a value equal to a limit goes in after it: with limits
    // {2, 5, 8}, 5 gives index 2, 1 gives 0 and 9 gives 3. The limits must already be in ascending
    // order.
    for (size_t i = limits.size(); i-- > 0;)
        if (!(limits[i] > value))
            return i + 1;
    return 0;
}

} // namespace

// Takes the band under the click to one of two cases: without a limit pack a new one is built,
// with exactly one well-formed pack the limit is inserted into it. Several packs, or lists that do
// not match, are refused. The edited packs then replace the band's packs in the cell.
bool GraphWnd_Spec::AddBandLimitValue(IGraph* painter, IMovable* overlay, POINT point) {
    if (!painter || !overlay || !dataBuffer || overlay->GetType() != kMovableBand)
        return false;
    auto* band = static_cast<CMovableBand*>(overlay);
    auto* provider = dynamic_cast<CProviderSpecAmplitude*>(band->m_pProvider);
    CDataCell* cell = provider ? provider->GetCell() : nullptr;
    I_Db* cellDb = cell ? cell->GetDb() : nullptr;
    if (!cellDb)
        return false;
    const QString bandGuid = band->m_Name;
    QString bandName = band->m_Title;
    {
        // Of the values read here only bandName is used later, as the name of a new pack.
        double from = 0.0, to = 0.0;
        int unit = 0, detection = 0;
        provider->GetBand(bandGuid, bandName, from, to, unit, detection);
    }

    // View 3 shows the bands with their limits. The switch and its redraw are finished before the
    // pixel is converted below, so the level is read from the scale then in force.
    const int oldView = dataBuffer->GetBandViewType();
    const bool switched = oldView != 3;
    if (switched) {
        dataBuffer->SetBandViewType(3);
        RequestUpdate(4);
        WaitUntilIdle();
    }
    // Does nothing if the limits were already shown. After a successful store it is not called, so
    // the view stays on the limits and shows the new one.
    const auto restoreView = [&] {
        if (!switched)
            return;
        dataBuffer->SetBandViewType(oldView);
        RequestUpdate(4);
        WaitUntilIdle();
    };

    double frequency = 0.0;
    double y = 0.0;
    if (!painter->PixelToValue(&point, &frequency, &y))
        return false;
    // A level of zero or below keeps its raw value. The result is only what the dialog proposes.
    if (y > 0.0)
        y = RoundToStandardNiceStep(y);

    std::vector<std::unique_ptr<LimitsPack>> packs;
    cell->CloneLimitPacksForBand(bandGuid, packs, true);
    const k220::PhysicalUnit recordUnit = dataBuffer->GetRecordValueUnit();

    if (packs.empty()) {
        const std::vector<SeverityRec> levels = cellDb->GetSeverityLevels();
        // A limit separates two severity levels, so fewer than two leave nothing to choose from.
        if (levels.size() < 2)
            return false;
        CEditLimitValDlg dialog(cellDb, y, levels[0].Id, levels[1].Id, UnitToText(recordUnit),
                                g_strLimitsPack.AddLimitVal, this);
        if (dialog.DoModal() != IDOK) {
            restoreView();
            return false;
        }
        double value = y;
        int below = 0;
        int above = 0;
        dialog.GetResult(value, below, above);
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = bandName;
        pack->bandGuid = bandGuid;
        pack->unit = recordUnit;
        pack->detectTp = dataBuffer->GetDetectionType();
        // A pack with n limits has n + 1 alarm ids: ids[i] holds below limits[i], and the last id
        // above the highest limit. The insertion branch checks this rule before it indexes the
        // ids.
        SetPackLists(*pack, {value}, {below, above});
        pack->ignore = 0;
        packs.push_back(std::move(pack));
    } else if (packs.size() == 1 && packs[0] &&
               packs[0]->alarmId.GetCount() == packs[0]->limits.GetCount() + 1) {
        LimitsPack& pack = *packs[0];
        if (k220::IsUnitUndefined(recordUnit))
            return false;
        double converted = y;
        if (!ConvertUnitValue(converted, recordUnit, pack.unit))
            return false;
        std::vector<double> limits = GetPackLimits(pack);
        std::vector<int32_t> ids = GetPackAlarmIds(pack);
        // This first index only finds the levels to propose: the one in force at the clicked
        // value, and the next higher one, or the same one again if there is none.
        size_t e = InsertionIndex(limits, converted);
        int below = ids[e];
        SeverityRec next;
        int above = GetNextSeverityLevel(cellDb, below, next) ? next.Id : below;
        CEditLimitValDlg dialog(cellDb, y, below, above, UnitToText(recordUnit), g_strLimitsPack.AddLimitVal,
                                this);
        if (dialog.DoModal() != IDOK) {
            restoreView();
            return false;
        }
        double value = y;
        dialog.GetResult(value, below, above);
        // The dialog works in the record's unit, the pack keeps its own, so the entered value is
        // converted before it is compared with the limits.
        if (!ConvertUnitValue(value, recordUnit, pack.unit))
            return false;
        // The user may have typed another value, so the place is searched again. Example: limits
        // {2, 5}, ids {10, 20, 30}, value 3 with 20 below and 25 above give e = 1, limits {2, 3,
        // 5} and ids {10, 20, 25, 30}.
        e = InsertionIndex(limits, value);
        limits.insert(limits.begin() + std::ptrdiff_t(e), value);
        ids[e] = below;
        ids.insert(ids.begin() + std::ptrdiff_t(e) + 1, above);
        SetPackLists(pack, limits, ids);
    } else {
        return false;
    }

    // These pointers are borrowed from packs, which must stay alive until the replacement is done.
    std::vector<const LimitsPack*> stored;
    for (const auto& pack : packs)
        stored.push_back(pack.get());
    CKeptBandsAndLimits kept(cell);
    cell->ReplaceBandLimitPacks(bandGuid, stored, true);
    // Limits that could not be stored are not evaluated.
    if (!kept.Save()) {
        restoreView();
        return false;
    }
    const QString notStored = EvaluateCellsAndStoreRows(cellDb, {cell});
    provider->InvalidateBandValues();
    RefreshOwnerViews();
    RequestUpdate(2);
    TellEvaluationNotStored(this, notStored);
    return true;
}

bool GraphWnd_Spec::EditBandLimitValue(IGraph* painter, IMovable* overlay, POINT) {
    if (!painter || !overlay || !dataBuffer || overlay->GetType() != kMovableBand)
        return false;
    auto* band = static_cast<CMovableBand*>(overlay);
    I_Db* cellDb = band->m_pProvider && band->m_pProvider->GetCell() ? band->m_pProvider->GetDb() : nullptr;
    if (!cellDb || band->m_HitPart != CMovableBand::kPartLevel)
        return false;
    double value = 0.0;
    int below = 0;
    int above = 0;
    int index = -1;
    // The index names the limit that was hit. It goes back to SetLevel unchanged, so the same
    // limit is altered even if its value is now a different one.
    if (!band->GetSelectedLevel(&value, &below, &above, &index))
        return false;
    CEditLimitValDlg dialog(cellDb, value, below, above, UnitToText(dataBuffer->GetRecordValueUnit()),
                            g_strLimitsPack.EditLimVal, this);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetResult(value, below, above);
    if (!band->SetLevel(value, below, above, index, this))
        return false;
    RequestUpdate(2);
    return true;
}
