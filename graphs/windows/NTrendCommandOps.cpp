/*
 * Carries out the label, cell, phase, legend, menu, key, unit and zoom commands shared by the
 * N-trend windows. The functions hold no state of their own: they work on the window, buffer and
 * scales passed in. StepCell, SetPhaseType and the two unit dialogs finish the pending update,
 * change the buffer and then request a new update, so the redraw starts from the changed values.
 * TrendZoom differs: its pages are added first, and Run then shows the dialog and writes the
 * edited axis copies back on OK.
 */
#include "graphs/windows/NTrendCommandOps.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/common/UnitScales.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <memory>

using k220::PhysicalUnit;
using namespace platform::ui;

namespace {

// The unit quantity of angles: their unit is not changed. Speeds are quantity 7.
constexpr int32_t kAngleQuantity = 14;
constexpr int32_t kSpeedQuantity = 7;

PhysicalUnit UnitOf(INTrendProvider* series) {
    PhysicalUnit unit{};
    if (series)
        series->GetUnit(unit);
    return unit;
}

// The scale stays owned by its entry. The zoom pages receive this pointer into the set itself,
// which is why Run has no unit scales to copy back.
CScale* FirstScale(const CNUnitScales& scales) {
    UnitScaleEntry* entry = scales.GetAt(0);
    return entry ? entry->scale.get() : nullptr;
}

} // namespace

namespace NTrendCommandOps {

// ======== Labels ========

INTrendProvider* LabelSeriesOf(IGraph* painter) {
    if (auto* trend = dynamic_cast<CGraphNStatic*>(painter))
        return trend->GetActiveProvider();
    // The polar provider is cast across to INTrendProvider, so a polar series that does not
    // implement that interface also gives null.
    if (auto* polar = dynamic_cast<CGraphPolar*>(painter))
        return dynamic_cast<INTrendProvider*>(polar->GetPolarProvider());
    return nullptr;
}

bool RunLabelDialog(QWidget* window, const CMovableLabel* label, const QString& proposed, QString& text,
                    int& link) {
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label
                                                     ? std::make_unique<CLabelAddOrEditDlg>(label, window)
                                                     : std::make_unique<CLabelAddOrEditDlg>(proposed, window);
    // On Cancel text and link keep the caller's values.
    if (dialog->DoModal() != IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

// DBL_MAX marks a missing speed. The unit text is only appended, so the caller must pass a speed
// already expressed in the program's speed unit.
QString SpeedLabelText(double speed) {
    return speed == DBL_MAX ? g_strCommon.NoSpeed
                            : FormatValueText(speed, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") +
                                  UnitToText(g_UserGlobalSettings.Speed);
}

// ======== Cells, phase, legend ========

void StepCell(IGraphWnd& w, CBufferNTrendCells* buffer, bool next, const std::function<bool()>& snapCursor) {
    if (buffer->GetCount() < 2)
        return;
    w.FinishPendingUpdate();
    if (next)
        buffer->SelectNext();
    else
        buffer->SelectPrevious();
    // snapCursor stands first in the condition because it must run even without a cursor bar; the
    // bar's items are refreshed only when it succeeds.
    if (snapCursor() && w.cursorBar && w.cursorBar->Exists())
        w.cursorBar->UpdateItems();
    w.NotifyCursorChanged();
    w.NotifyOwnerTab();
    w.cursorBarRebuild = 1;
    w.TryRequestUpdate(4);
}

void SetPhaseType(IGraphWnd& w, CBufferNTrendCells* buffer, CNUnitScales& phaseScales, int type) {
    // Leaving early for the same type also keeps the current phase ranges, since no auto-fit flag
    // is raised.
    if (type == buffer->GetPhaseType())
        return;
    // FitPhaseUnitScale refits only units whose flag is set. Without this, a change from type 1 to
    // type 2 would keep the stored 0..360 instead of -180..180.
    phaseScales.SetAutoFitAll(1);
    w.FinishPendingUpdate();
    buffer->SetPhaseType(type);
    w.cursorBarRebuild = 1;
    w.TryRequestUpdate(2);
}

void SetLegendPosition(IGraphWnd& w, CBufferNTrendCells* buffer, uint32_t id, CMovableLegend* legend) {
    buffer->SetLegendPosition(LegendPositionOfCommand(id));
    // The position is stored even when no legend is drawn, so legend may be null.
    if (legend)
        legend->ResetPlacement();
    w.TryRequestUpdate(5);
}

// ======== Context menus ========

bool ShowNoDataMenu(IGraphWnd& w, CPopupMenu& menu, CSubMenu& position) {
    // True means the menu has already been shown and closed, so the caller must return without
    // adding items.
    if (w.HasData())
        return false;
    menu.AppendItem(g_strCommon.Close, IGraphWnd::ID_CLOSE);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.TrackAtCursor();
    return true;
}

void FillOutputMenu(CSimpleMenu& output) {
    output.AppendItem(g_strCommon.CopyToClipbrd, IGraphWnd::ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, IGraphWnd::ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, IGraphWnd::ID_PRINT);
}

// Must come last when a menu is built, because it also tracks the menu. The position submenu is
// passed by address and has to exist until then.
void EndAndShowMenu(CPopupMenu& menu, CSubMenu& position) {
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, IGraphWnd::ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Keys ========

void HandleKey(IGraphWnd& w, uint32_t key, const KeyTarget& target) {
    CBufferNTrendCells* buffer = target.buffer;
    switch (key) {
    case VK_TAB:
        w.FocusNextWindow();
        return;
    case VK_SPACE:
        w.FocusDatabaseTree();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        // Mode 1 is the single cursor. The cursor is read without a null test, so a window that
        // forwards Left and Right must set it in the target.
        if (target.cursor->GetMode() != 1)
            return;
        INTrendProvider* series = target.cursorSeries ? target.cursorSeries() : nullptr;
        if (!series)
            return;
        if (key == VK_LEFT)
            series->MoveCursorToPrevious(target.cursor);
        else
            series->MoveCursorToNext(target.cursor);
        w.NotifyCursorChanged();
        w.TryRequestUpdate(5);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        // The buffer is touched only with Shift held; plain Up and Down do nothing.
        if (!IsShiftKeyDown() || buffer->GetCount() < 2)
            return;
        if (target.finishBeforeStep)
            w.FinishPendingUpdate();
        if (key == VK_UP)
            buffer->SelectPrevious();
        else
            buffer->SelectNext();
        w.cursorBarRebuild = 1;
        w.TryRequestUpdate(4);
        return;
    // The virtual key code of a letter key equals its uppercase character, so this matches with or
    // without Shift.
    case 'C':
        if (IsCtrlKeyDown())
            w.OnCopyToClipboard();
        return;
    default:
        return;
    }
}

// ======== Units ========

bool IsAngleSeries(INTrendProvider* series) {
    return k220::GetUnitQuantity(UnitOf(series)) == kAngleQuantity;
}

void ChangeValueUnit(IGraphWnd& w, CBufferNTrendCells* buffer, INTrendProvider* active,
                     CNUnitScales& amplitudeScales, CNUnitScales& speedScales) {
    // Copied before the dialog because the stored scale is looked up by the old unit when it is
    // removed below.
    const PhysicalUnit seriesUnit = UnitOf(active);
    const int32_t quantity = k220::GetUnitQuantity(seriesUnit);
    // Angles and a missing buffer or series skip the dialog but still reach setFocus at the end,
    // as does Cancel.
    if (buffer && active && quantity != kAngleQuantity) {
        const bool speed = quantity == kSpeedQuantity;
        PhysicalUnit shown{};
        if (speed)
            buffer->GetSpeedUnit(shown, true);
        else
            buffer->GetAmplitudeUnit(shown, true);
        CChangeUnitDlg dialog(seriesUnit, shown, true, true, w.GetActiveDataCell(), 0);
        if (dialog.DoModal() == IDOK) {
            PhysicalUnit chosen;
            dialog.GetUnit(chosen);
            w.FinishPendingUpdate();
            if (speed) {
                buffer->SetSpeedUnit(chosen);
                speedScales.RemoveUnit(seriesUnit);
            } else {
                buffer->SetAmplitudeUnit(chosen);
                amplitudeScales.RemoveUnit(seriesUnit);
            }
            // The items were built with values in the previous unit, so they are dropped rather
            // than updated.
            if (w.cursorBar && w.cursorBar->Exists())
                w.cursorBar->RemoveAllItems();
            w.TryRequestUpdate(2);
            w.SaveGraphParams();
        }
    }
    w.setFocus();
}

void ChangeSpeedUnit(IGraphWnd& w, CBufferNTrendCells* buffer, CScale& speedAxisScale,
                     CNUnitScales& speedScales) {
    CINTrendGen_StaticDC* generator = buffer->GetGenerator();
    // The buffer must not be null here, unlike in ChangeValueUnit; only the generator is tested.
    if (generator && generator->HasSpeed()) {
        PhysicalUnit current{}, standard{};
        generator->GetSpeedUnit(current, false);
        generator->GetDefaultSpeedUnit(standard, true);
        CChangeUnitDlg dialog(standard, current, true, true, nullptr, 1);
        if (dialog.DoModal() == IDOK) {
            PhysicalUnit chosen;
            dialog.GetUnit(chosen);
            w.FinishPendingUpdate();
            // The axis range is a pair of plain numbers in the old unit. Going from rpm to Hz, an
            // axis of 0..3000 would stay while the same speeds now end at 50, so the flag lets
            // FitSpeedAxisIfAuto fit it again.
            speedAxisScale.SetAutoFit(1);
            if (w.cursorBar && w.cursorBar->Exists())
                w.cursorBar->RemoveAllItems();
            buffer->SetSpeedUnit(chosen);
            speedScales.RemoveUnit(current);
            w.TryRequestUpdate(2);
        }
    }
    w.setFocus();
}

// ======== Zoom ========

TrendZoom::TrendZoom(IGraphWnd* window, const CScale& timeScale, const CScale& speedAxisScale)
    : dialog(window), timeCopy(timeScale), speedAxisCopy(speedAxisScale) {}

QString TrendZoom::UnitText(const CNUnitScales& scales) {
    UnitScaleEntry* entry = scales.GetAt(0);
    return entry && entry->unit ? k220::GetUnitDisplayText(*entry->unit) : QString();
}

void TrendZoom::AddAmplitudePage(const CNUnitScales& scales) {
    amplitudeUnit = UnitText(scales);
    dialog.AddScalePair(g_strGraphViewType.Amplitude, FirstScale(scales), &amplitudeReference, amplitudeUnit,
                        nullptr, 0);
}

void TrendZoom::AddPhasePage(const CNUnitScales& scales) {
    dialog.AddScalePair(g_strGraphViewType.Phase, FirstScale(scales), &phaseReference, phaseUnit, nullptr, 0);
}

void TrendZoom::AddSpeedPage(const CNUnitScales& scales) {
    speedUnit = UnitText(scales);
    dialog.AddScalePair(g_strDataType.Speed, FirstScale(scales), &speedReference, speedUnit, nullptr, 0);
}

void TrendZoom::AddTimePage() {
    // The page edits the copy, and timePage tells Run to take it back.
    dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeReference, 0);
    timePage = true;
}

bool TrendZoom::AddSpeedViewPages(int view, const NTrendWindowOps::ScaleContext& context,
                                  INTrendProvider* firstOfCell) {
    using namespace NTrendWindowOps;
    const CNUnitScales& amplitudeScales = *context.amplitudeScales;
    const std::vector<INTrendProvider*>& bySpeed = *context.amplitudeBySpeed;
    // A page shows only the first scale of a set, so exactly one unit is required. The test
    // precedes the first page, so false leaves the dialog without pages from this call.
    if (amplitudeScales.m_entries.size() != 1 || (view == 3 && context.phaseScales->m_entries.size() != 1) ||
        bySpeed.empty())
        return false;
    CScale range(DBL_MAX, -DBL_MAX);
    // FitSeriesValueRange also succeeds when no series has a range and then leaves from above to;
    // the second test keeps the 0..1 reference in that case.
    if (FitSeriesValueRange(bySpeed, range) && range.from <= range.to) {
        amplitudeReference = range;
        amplitudeReference.SetRangeWithMargin(range.from > 0 ? 0.0 : -DBL_MAX, DBL_MAX);
    }
    AddAmplitudePage(amplitudeScales);
    if (view == 3) {
        FitPhaseScale(context.buffer->GetPhaseType(), *context.phaseBySpeed, phaseReference);
        AddPhasePage(*context.phaseScales);
    }
    // The series are chosen by context.view, not by the view argument, so both must name the same
    // view.
    FitXAxisScale(context, speedReference);
    if (bySpeed.front())
        bySpeed.front()->GetXUnitText(speedUnit);
    dialog.AddScalePair(g_strDataType.Speed, &speedAxisCopy, &speedReference, speedUnit, nullptr, 0);
    speedAxisPage = true;
    if (auto* active = dynamic_cast<CNTrendProvider_Combined*>(firstOfCell))
        active->GetTimeRange(timeReference);
    AddTimePage();
    return true;
}

void TrendZoom::AddPolarPage(IProviderPolar* active, CGraphPolar* painter, CScale* xScale, CScale* yScale,
                             const std::function<int(IProviderPolar*, CScale&, CScale&)>& fit) {
    // Must run before the page is added, as it fills the two reference scales. The lambdas below
    // keep the raw painter pointer, so the painter has to outlive the dialog.
    fit(active, polarX, polarY);
    amplitudeUnit = active->GetUnitText();
    dialog.AddXYScales(
        g_strCommon.XYShort, amplitudeUnit, xScale, yScale, &polarX, &polarY,
        [painter](const CScale& y, CScale* x) { painter->SetSpanFromHeight(y, x); },
        [painter](const CScale& x, CScale* y) { painter->SetSpanFromWidth(x, y); }, nullptr, 0);
}

void TrendZoom::Run(IGraphWnd& w, CScale& timeScale, CScale& speedAxisScale) {
    if (dialog.DoModal() == IDOK) {
        // The copies date from the constructor. Writing them back without their page would undo
        // any change made to the window's axes since then.
        if (timePage)
            timeScale = timeCopy;
        if (speedAxisPage)
            speedAxisScale = speedAxisCopy;
        w.TryRequestUpdate(4);
    }
}

} // namespace NTrendCommandOps
