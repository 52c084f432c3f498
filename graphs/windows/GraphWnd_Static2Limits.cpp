// The multi-cell trend window's editing of alarm limits and stored values from the graph,
// with the re-evaluation of the stored alarm states under a progress window.
#include "graphs/windows/GraphWnd_Static2.h"

#include "controls/CellProgressWorkers.h"
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/data/KeptBandsAndLimits.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <memory>

using k220::PhysicalUnit;
using namespace platform::ui;

namespace {

// The first level more severe than the id's; the id itself when there is none.
int32_t NextSeverityId(I_Db* db, int32_t id) {
    SeverityRec next;
    return FindNextSeverityLevel(db, id, next) ? next.Id : id;
}

double MainValueOf(const MeasValue& value) {
    double main = 0;
    return GetMeasValueComponent(value, 0, main) ? main : 0;
}

// The packs go into the cell and its row; a failed write leaves the cell with what the file holds.
bool StoreLimitPacks(CDataCell* cell, const LimPackVect& packs) {
    CKeptBandsAndLimits kept(cell);
    cell->SetLimitPacks(packs);
    return kept.Save();
}

} // namespace

// ======== Adding and editing a limit value ========

bool GraphWnd_Static2::AddLimitValue(IGraph* painter, double click) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    INTrendProvider* active = trend ? trend->GetActiveProvider() : nullptr;
    if (!buffer || !active)
        return false;
    const int limitView = buffer->GetLimitViewType();
    if (limitView != 1 && limitView != 3) {
        SetLimitViewType(1);
        WaitUntilIdle();
    }
    PhysicalUnit seriesUnit{};
    active->GetUnit(seriesUnit);
    FinishPendingUpdate();

    // The horizontal value is the click's; the height is where the mouse was over the painter.
    const POINT at = trend->GetLastMousePoint();
    double x = 0;
    double y = 0;
    if (!trend->PixelToValue(&at, &x, &y) || buffer->GetCount() != 1)
        return false;
    x = click;
    CDataCell* cell = buffer->GetCurrentCell();
    I_Db* cellDb = cell ? cell->GetDb() : nullptr;
    if (!cellDb)
        return false;

    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    if (!packs || packs->limVect.GetCount() > 1)
        return false;
    if (packs->limVect.GetCount() == 0) {
        auto* fresh = new LimitsPack;
        fresh->guid = CreateGuidString();
        fresh->name = g_strCommon.Defined;
        fresh->bandGuid.clear();
        fresh->stateGuid.clear();
        fresh->unit = cell->GetUnit();
        packs->limVect.Add(fresh);
    }
    LimitsPack& pack = *packs->limVect.GetAt(0);
    if (k220::IsUnitUndefined(seriesUnit) || k220::IsUnitUndefined(pack.unit))
        return false;
    // A height that does not convert into the pack's unit gives no limit value.
    if (!ConvertUnitValue(y, seriesUnit, pack.unit))
        return false;

    std::vector<double> limits = GetPackLimits(pack);
    std::vector<int32_t> ids = GetPackAlarmIds(pack);
    if (!limits.empty() && (pack.ignore || pack.type == LIMIT_PACK_ORDER)) {
        if (ShowMessageBox(g_strLimitsPack.Msg_LimIsDefDisp, g_strCommon.Info,
                           MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return false;
        pack.ignore = 0;
    } else {
        pack.type = LIMIT_PACK_THRESHOLD;
        QString unitText;
        active->GetUnitText(unitText);
        int below = 0;
        int above = 0;
        // The interval the value goes into: after the highest value at most y, else the first.
        size_t interval = 0;
        if (limits.empty()) {
            const std::vector<SeverityRec> levels = cellDb->GetSeverityLevels();
            if (levels.size() < 2)
                return false;
            ids.clear();
            below = levels[0].Id;
            above = levels[1].Id;
        } else {
            if (ids.size() != limits.size() + 1)
                return false;
            for (size_t i = limits.size(); i-- > 0;) {
                if (limits[i] <= y) {
                    interval = i + 1;
                    break;
                }
            }
            below = ids[interval];
            above = NextSeverityId(cellDb, below);
        }
        CEditLimitValDlg dialog(cellDb, y, below, above, unitText, g_strLimitsPack.AddLimitVal, this);
        if (dialog.DoModal() != IDOK)
            return false;
        double value = y;
        dialog.GetResult(value, below, above);
        if (limits.empty()) {
            limits.push_back(value);
            ids = {below, above};
        } else {
            limits.insert(limits.begin() + std::ptrdiff_t(interval), value);
            ids[interval] = below;
            ids.insert(ids.begin() + std::ptrdiff_t(interval) + 1, above);
        }
        SetPackLists(pack, limits, ids);
        pack.ignore = 0;
    }
    if (!StoreLimitPacks(cell, *packs))
        return false;
    const QString notStored = StoreRowsAfterEvaluation(cellDb, {cell}, [&] {
        Run(&GraphWnd_Static2::EvaluateCellWorker, static_cast<CProgress*>(this), g_strCommon.Evaluation,
            cell, false);
        return true;
    });
    packs.reset();
    IGraphHost* host = GetOwnerTab();
    if (host)
        host->RefreshTreeStates();
    TellEvaluationNotStored(this, notStored);
    setFocus();
    TryRequestUpdate(2);
    return host != nullptr;
}

bool GraphWnd_Static2::EditLimitValue(IMovable* hitItem) {
    if (!hitItem || hitItem->GetType() != kMovableTrendLimit)
        return false;
    auto* limit = static_cast<CMovableTrendLimit*>(hitItem);
    double value = 0;
    int below = 0;
    int above = 0;
    const int index = limit->GetLimitValue(&value, &below, &above);
    if (index < 0 || !limit->m_pDb)
        return false;
    WaitUntilIdle();
    // The dialog's state boxes read the levels themselves.
    QString unitText;
    if (INTrendProvider* active = GetActiveSeries())
        active->GetUnitText(unitText);
    CEditLimitValDlg dialog(limit->m_pDb, value, below, above, unitText, g_strLimitsPack.EditLimVal, this);
    if (dialog.DoModal() != IDOK) {
        setFocus();
        return false;
    }
    dialog.GetResult(value, below, above);
    if (!limit->SetLimitValue(index, value, below, above, this))
        return false;
    setFocus();
    TryRequestUpdate(2);
    return true;
}

void GraphWnd_Static2::EvaluateCellWorker(ProgressJob* job) {
    // Clears the stored states (to 10 %), then evaluates them against the limits.
    ::EvaluateCellWorker(job);
}

// ======== Deleting stored values ========

void GraphWnd_Static2::DeleteValuesAbove() {
    DeleteValuesBeyond(true);
}

void GraphWnd_Static2::DeleteValuesBelow() {
    DeleteValuesBeyond(false);
}

void GraphWnd_Static2::DeleteValuesBeyond(bool above) {
    if (!buffer || buffer->GetCount() > 1)
        return;
    CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(0);
    auto* cell = generator ? dynamic_cast<CDataCellStatic*>(generator->GetCell()) : nullptr;
    I_Db* cellDb = cell ? cell->GetDb() : nullptr;
    if (!cellDb)
        return;
    CDbTransaction scope(cellDb);
    std::vector<MeasValue> values;
    bool read = false;
    {
        WaitCursor wait;
        read = cellDb->ReadStaticValues(cell, values);
    }
    // A part of the values would be written back as the whole cell: the rest would go.
    if (!read) {
        ShowMessageBox(g_strCommon.MsgActionFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    const PhysicalUnit cellUnit = cell->GetUnit();
    if (values.empty())
        return;

    const PhysicalUnit shown = GetDisplayUnit();
    SetValueDlg dialog(above ? g_strCommon.DltLrgThn : g_strCommon.DltLssThn, QString(),
                       k220::GetUnitDisplayText(shown), this);
    if (dialog.DoModal() != IDOK)
        return;
    double threshold = dialog.m_Value;
    const QString question = FormatString(above ? g_strCommon.msgDltDatGreat : g_strCommon.msgDltDatLess,
                                          FormatValueText(threshold, 2));
    if (ShowMessageBox(question, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // A threshold that cannot be put into the cell's unit would compare the wrong numbers.
    if (!ConvertUnitValue(threshold, shown, cellUnit))
        return;
    auto matches = [above, threshold](const MeasValue& value) {
        const double main = MainValueOf(value);
        return above ? main >= threshold : main <= threshold;
    };
    int64_t count = 0;
    {
        WaitCursor wait;
        count = std::count_if(values.begin(), values.end(), matches);
    }
    if (count == 0) {
        ShowMessageBox(g_strTreeAction.NoValuesToDelete, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString confirm = FormatString(g_strCommon.msgWlBeDltNVal, FormatIntGrouped(int32_t(count)));
    if (ShowMessageBox(confirm, g_strCommon.Info, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    bool committed = true;
    {
        WaitCursor wait;
        WriteGraphParams();
        values.erase(std::remove_if(values.begin(), values.end(), matches), values.end());
        if (!cell->StoreStaticValues(values, nullptr, 0, 100.0)) {
            scope.Rollback();
            return;
        }
        cell->EvaluateAlarms(nullptr, 0, 100);
        // The deletion is committed before the window reads the values again.
        if (cellDb->IsInTransaction()) {
            committed = CommitOrRollBack(cellDb);
            cellDb->BeginTransaction();
        }
    }
    // A rolled-back evaluation gives the cell the state the file kept.
    const QString notStored = StoreEvaluatedCells({cell}, committed);
    FinishPendingUpdate();
    ReloadData(1, 0);
    WaitUntilIdle();
    RefreshRecordList();
    if (IGraphHost* host = GetOwnerTab()) {
        host->RefreshTreeStates();
        host->InvalidateTree(true);
    }
    // The window shows the values the file kept; the user learns that none went.
    if (!committed)
        ShowMessageBox(g_strCommon.MsgActionFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    TellEvaluationNotStored(this, notStored);
}
