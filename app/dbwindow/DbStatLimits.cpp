/*
 * Turns the statistics of the selected static cells into a warning and a danger limit, with one
 * pair for the whole selection or one pair per cell. Both commands first check the right to edit
 * and the severity levels, then put a pack on each cell as its only one and store the cell's row.
 * Only after that are the cells evaluated and their evaluation stored, without those whose limits
 * did not store. The failures are collected on the way and told at the end, once the tree and the
 * graphs have been refreshed.
 */
#include "app/dbwindow/DbStatLimits.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/DbCellsNotStored.h"
#include "app/tree/DBTree.h"
#include "controls/DbGraphWnd.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimits.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/StatisticsLimDlg.h"
#include "graphs/data/SpectrumHelpers.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

using namespace platform::ui;

std::unique_ptr<LimitsPack> MakeStatisticsLimitsPack(double warning, double danger,
                                                     const k220::PhysicalUnit& unit,
                                                     const std::vector<SeverityRec>& levels) {
    // Two limits divide the values into three ranges, hence three level ids; position 2 is passed
    // over. The size test stands first in the condition, so positions up to 3 are not read from a
    // shorter list.
    std::unique_ptr<LimitsPack> pack;
    if (levels.size() < 4 ||
        !BuildLimitsPack(pack, g_strCommon.Default, QString(), QString(), unit, 1, {warning, danger},
                         {levels[0].Id, levels[1].Id, levels[3].Id}, 0))
        return nullptr;
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->guid = CreateGuidString();
    return pack;
}

namespace {

// The pack as the cell's only one, under a GUID of its own, stored with the cell's row; false,
// with the cell's packs as they were, when the row did not store.
bool SetOnlyPackAndStore(CDataCell* cell, const LimitsPack& pack) {
    // Taken before the cell is touched: StoreLimitsOrPutBack needs the earlier packs to restore
    // them when the row does not store.
    const CellLimitsBefore before(cell);
    LimPackVect packs;
    // Each cell gets a pack object of its own, so the caller can hand the same pack in again for
    // the next cell.
    auto* copy = new LimitsPack;
    pack.CopyTo(copy);
    // Set after CopyTo, so the copy cannot overwrite it; cells given equal limits still hold packs
    // with different GUIDs.
    copy->guid = CreateGuidString();
    {
        // The lock covers just the insertion and is released at the end of this block, before the
        // packs go to the cell.
        QMutexLocker lock(&packs.limVect.GetLock());
        packs.limVect.Add(copy);
    }
    cell->SetLimitPacks(packs);
    return StoreLimitsOrPutBack(cell, before);
}

// The cells that are not in left, in their original order: {A, B, C} without {B} gives {A, C}. An
// empty left returns all of them.
std::vector<CDataCell*> Without(const std::vector<CDataCell*>& cells, const std::vector<CDataCell*>& left) {
    std::vector<CDataCell*> kept;
    for (CDataCell* cell : cells)
        if (std::find(left.begin(), left.end(), cell) == left.end())
            kept.push_back(cell);
    return kept;
}

// Checked before any statistics are computed, because the packs and the dialog colours read
// positions 0, 1 and 3. It shows the message itself, so a caller just returns on false.
bool HasFourLevels(CDBChild* wnd, const std::vector<SeverityRec>& levels) {
    if (levels.size() >= 4)
        return true;
    ShowMessageBox(wnd, QStringLiteral("Four alarms must be defined!"), g_strCommon.Error,
                   MB_OK | MB_ICONERROR);
    return false;
}

bool MayEditData(CDBChild* wnd) {
    if (g_UserAccounts.CanEditData())
        return true;
    ShowMessageBox(wnd, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

// The user's setting picks the command: 1 sets one pair for all cells, 2 a pair per cell. Any
// other value does nothing and shows no message.
void CDBChild::OnSetLimitsByStatistics() {
    if (g_UserGlobalSettings.DefLimByStatTp == 1)
        OnSetLimitsAllCellsTogether();
    else if (g_UserGlobalSettings.DefLimByStatTp == 2)
        OnSetLimitsCellsIndividually();
}

// One pair of limits for the whole selection, which must consist of static cells whose units do
// not differ from the first one's. The user sees the computed values in a dialog and can change
// the limits there; until it is confirmed no cell is changed.
void CDBChild::OnSetLimitsAllCellsTogether() {
    if (!MayEditData(this) || !GetTree() || !GetDb())
        return;
    std::vector<I_DB_TreeItem*> items;
    GetTree()->GetSelectedDbItems(items);
    // An empty selection starts as false and so ends in the same message as a mixed one.
    bool same = !items.empty();
    CDataCell* firstItem = nullptr;
    for (I_DB_TreeItem* item : items) {
        auto* cell = dynamic_cast<CDataCell*>(item);
        if (!cell || !cell->IsStatic()) {
            same = false;
            break;
        }
        if (!firstItem)
            firstItem = cell;
        else if (k220::UnitsDiffer(cell->GetUnit(), firstItem->GetUnit()))
            same = false;
    }
    if (!same) {
        ShowMessageBox(this, g_strCommon.msgSelCellNoSameUnit,
                       g_strCommon.SetLimByStats + QStringLiteral(" (") + g_strLimits.AllCllsTogthr + u')',
                       MB_OK | MB_ICONWARNING);
        return;
    }
    const std::vector<SeverityRec> levels = GetDb()->GetSeverityLevels();
    if (!HasFourLevels(this, levels))
        return;

    std::vector<CDataCell*> cells;
    std::vector<CDataCell*> notStored;
    EvaluatedNotStored stateNotStored;
    double median = 0, variance = 0, minimum = 0, maximum = 0, warning = 0, danger = 0;
    k220::PhysicalUnit unit = kUndefinedUnit;
    IDbGraphWnd* graph = nullptr;
    {
        WaitCursor wait;
        CollectSelectedCells(cells);
        ComputeLimitStatistics(cells, median, variance, minimum, maximum, warning, danger, unit);
        // A unit still undefined means there are no statistics to offer. Leaving here also comes
        // before the first use of cells.front().
        if (k220::IsUnitUndefined(unit))
            return;
        // The unit in which the first cell's graph shows it, else the cell's display unit.
        k220::PhysicalUnit shown = kUndefinedUnit;
        std::vector<IDbGraphWnd*> windows;
        GetActivePageGraphWindows(windows);
        for (IDbGraphWnd* w : windows)
            if (w && w->UsesDataCell(cells.front())) {
                graph = w;
                shown = w->GetDisplayUnit();
                break;
            }
        if (k220::IsUnitUndefined(shown))
            shown = GetCellDisplayUnit(cells.front());
        if (!k220::IsUnitUndefined(shown)) {
            // The conversion works on copies and is taken over only as a whole. If the third value
            // fails, the && skips the remaining three, and all six stay in the computed unit, so
            // the dialog does not mix units.
            double values[6] = {variance, median, minimum, maximum, warning, danger};
            bool all = true;
            for (double& v : values)
                all = all && ConvertUnitValue(v, unit, shown);
            if (all) {
                variance = values[0];
                median = values[1];
                minimum = values[2];
                maximum = values[3];
                warning = values[4];
                danger = values[5];
                unit = shown;
            }
        }
    }
    StatisticsLimDlg dialog(variance, median, minimum, maximum, warning, danger, unit,
                            COLORREF(levels[0].Color), COLORREF(levels[1].Color), COLORREF(levels[3].Color),
                            this);
    if (dialog.DoModal() != IDOK)
        return;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the stores and the evaluation.
        const SaveWaitBound lockWait(GetDb());
        {
            WaitCursor wait;
            // Replaces the computed limits with those of the dialog; they are taken to be in the
            // unit the dialog was opened with.
            dialog.GetLimits(warning, danger);
            // Written as a negation so that NaN is refused too: 5 and 5, 7 and 5, or a NaN on
            // either side all leave without a change.
            if (!(warning < danger))
                return;
            std::unique_ptr<LimitsPack> pack = MakeStatisticsLimitsPack(warning, danger, unit, levels);
            if (!pack)
                return;
            for (CDataCell* cell : cells)
                if (cell->IsStatic() && !SetOnlyPackAndStore(cell, *pack))
                    notStored.push_back(cell);
        }
        // A cell whose new limits did not store keeps its old ones and its evaluation.
        std::vector<CDataCell*> evaluated = Without(cells, notStored);
        // The box below names the cells of an evaluation the file did not keep.
        const bool kept = RecalculateCellsWithProgress(GetDb(), &evaluated, false);
        StoreEvaluatedRows(evaluated, kept, stateNotStored);
        // Asked while the bound still exists; the flag outlives the block because the closing
        // message needs it.
        busy = lockWait.RanOut();
    }
    RepaintTree();
    // Set only when a graph window of the active page shows the first cell.
    if (graph)
        ReloadChangedGraphs();
    UpdateAllGraphs(1, 1);
    UpdateTabSeverityIcons();
    RefreshDataList();
    TellCellsNotChanged(this, notStored, busy, stateNotStored);
}

// Each static cell gets limits from its own values, without a dialog for the numbers; the question
// beforehand is the only chance to decline. Cells that are not static, or whose limits are not in
// rising order, are passed over and keep their packs.
void CDBChild::OnSetLimitsCellsIndividually() {
    if (!MayEditData(this) || !GetTree() || !GetDb())
        return;
    const std::vector<SeverityRec> levels = GetDb()->GetSeverityLevels();
    if (!HasFourLevels(this, levels))
        return;
    if (ShowMessageBox(this, g_strLimits.LimByStatWarnMsg,
                       g_strCommon.SetLimByStats + QStringLiteral(" (") + g_strLimits.CellsIndiv + u')',
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<CDataCell*> cells;
    std::vector<CDataCell*> changed;
    std::vector<CDataCell*> notStored;
    EvaluatedNotStored stateNotStored;
    std::vector<LimitsDetailRecord> details;
    bool stoppedEarly = false;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the stores and the evaluation.
        const SaveWaitBound lockWait(GetDb());
        {
            WaitCursor wait;
            CollectSelectedCells(cells);
            for (CDataCell* cell : cells) {
                if (!cell->IsStatic())
                    continue;
                double median = 0, variance = 0, minimum = 0, maximum = 0, warning = 0, danger = 0;
                k220::PhysicalUnit unit = kUndefinedUnit;
                // A list of one cell, so no other cell's values enter its limits.
                ComputeLimitStatistics({cell}, median, variance, minimum, maximum, warning, danger, unit);
                // Ends the loop, not just this cell. With A, B and C selected and no unit for B, A
                // keeps its new limits, B and C stay untouched, and only A is evaluated below.
                if (k220::IsUnitUndefined(unit)) {
                    stoppedEarly = true;
                    break;
                }
                if (!(warning < danger))
                    continue;
                std::unique_ptr<LimitsPack> pack = MakeStatisticsLimitsPack(warning, danger, unit, levels);
                if (!pack)
                    continue;
                // A cell that failed to store enters neither changed nor details, so the report
                // lists only limits that are in the database.
                if (!SetOnlyPackAndStore(cell, *pack)) {
                    notStored.push_back(cell);
                    continue;
                }
                changed.push_back(cell);
                LimitsDetailRecord record;
                record.cell = cell;
                record.warning = warning;
                record.danger = danger;
                record.range = CScale(minimum, maximum);
                record.median = median;
                record.variance = variance;
                record.unit = unit;
                // Only the report's record is converted to the unit the cell is displayed in; the
                // pack stored above keeps the computed unit.
                const k220::PhysicalUnit display = GetCellDisplayUnit(cell);
                if (!k220::IsUnitUndefined(display) && k220::UnitsDiffer(display, unit))
                    record.ConvertToCellDisplayUnit();
                details.push_back(record);
            }
        }
        // A loop that stopped early still evaluates and stores the cells it gave packs, so that
        // what the tree shows is what a reopening reads; only the detail question is left out then.
        // A cell whose new limits did not store keeps its old ones and its evaluation.
        std::vector<CDataCell*> evaluated = stoppedEarly ? changed : Without(cells, notStored);
        // The box below names the cells of an evaluation the file did not keep.
        const bool kept = RecalculateCellsWithProgress(GetDb(), &evaluated, false);
        StoreEvaluatedRows(evaluated, kept, stateNotStored);
        busy = lockWait.RanOut();
    }
    RepaintTree();
    UpdateAllGraphs(1, 1);
    UpdateTabSeverityIcons();
    RefreshDataList();
    TellCellsNotChanged(this, notStored, busy, stateNotStored);
    // "Limits have been set" does not follow when none were.
    if (stoppedEarly || (details.empty() && !notStored.empty()))
        return;
    if (ShowMessageBox(this, g_strLimits.ShowLimDetailMsg, g_strCommon.Info, MB_YESNO | MB_ICONINFORMATION) ==
        IDYES)
        ShowLimitsDetailReport(this, details);
}
