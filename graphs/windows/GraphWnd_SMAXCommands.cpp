// The Smax window's context menu and commands, its user labels and marks at the cursor, the
// unit and zoom dialogs, the cell stepping and the keys.
#include "graphs/windows/GraphWnd_SMAX.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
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

// The series of the painter whose labels a label command changes.
INTrendProvider* LabelSeriesOf(IGraph* painter) {
    if (auto* trend = dynamic_cast<CGraphNStatic*>(painter))
        return trend->GetActiveProvider();
    if (auto* polar = dynamic_cast<CGraphPolar*>(painter))
        return dynamic_cast<INTrendProvider*>(polar->GetPolarProvider());
    return nullptr;
}

// The unit scales a painter of the list draws with: one per unit of its series, at least those
// the set already holds.
size_t UnitCount(const std::vector<INTrendProvider*>& list, const CNUnitScales& scales) {
    std::vector<PhysicalUnit> units;
    CollectSeriesUnits(&list, &units);
    return std::max(scales.m_entries.size(), units.size());
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// ======== Commands ========

bool GraphWnd_SMAX::OnCommand(int id, int code) {
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_ADD_LABEL:
    case ID_ADD_LABEL_TO_CURSOR:
        AddLabelAtPoint();
        break;
    case ID_DELETE_LABEL:
        DeleteHitLabel();
        break;
    case ID_EDIT_LABEL:
        EditHitLabel();
        break;
    case ID_AMPLITUDE_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_AXIS_ORDER:
    case ID_AXIS_DATE_TIME:
        // Reloads even when the axis stays.
        buffer->SetXAxisKind(id == int(ID_AXIS_ORDER) ? 3 : 1);
        ReloadData(1, 1);
        break;
    case ID_AUTO_SCALE:
        AutoScale();
        break;
    case ID_DISPLAY_USER_LABELS:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_DELETE_ALL_LABELS:
        DeleteAllUserLabels();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_PHASE_180:
        SetPhaseType(2);
        break;
    case ID_PHASE_360:
        SetPhaseType(1);
        break;
    case ID_PHASE_AUTO:
        SetPhaseType(3);
        break;
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
    case ID_LEGEND_OFF:
    case ID_LEGEND_LEFT_TOP:
        buffer->SetLegendPosition(LegendPositionOfCommand(uint32_t(id)));
        if (trendLegend)
            trendLegend->ResetPlacement();
        TryRequestUpdate(5);
        break;
    case ID_VIEW_AMP_PHASE_SPEED_TIME:
        SetDisplayMode(1);
        break;
    case ID_VIEW_AMP_PHASE_TIME:
        SetDisplayMode(2);
        break;
    case ID_VIEW_AMP_PHASE_SPEED:
        SetDisplayMode(3);
        break;
    case ID_VIEW_AMP_SPEED:
        SetDisplayMode(4);
        break;
    case ID_VIEW_AMPLITUDE:
        SetDisplayMode(5);
        break;
    case ID_VIEW_POLAR:
        SetDisplayMode(6);
        break;
    case ID_SPEED_UNIT:
        ChangeSpeedUnit();
        break;
    case ID_NEXT_CELL:
    case ID_PREVIOUS_CELL:
        StepCell(id == int(ID_NEXT_CELL));
        break;
    default:
        break;
    }
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_SMAX::SetPhaseType(int type) {
    if (type == buffer->GetPhaseType())
        return;
    phaseScales.SetAutoFitAll(1);
    FinishPendingUpdate();
    buffer->SetPhaseType(type);
    cursorBarRebuild = 1;
    TryRequestUpdate(2);
}

void GraphWnd_SMAX::StepCell(bool next) {
    if (buffer->GetCount() < 2)
        return;
    FinishPendingUpdate();
    if (next)
        buffer->SelectNext();
    else
        buffer->SelectPrevious();
    if (SnapCursorToActiveSeries() && cursorBar && cursorBar->Exists())
        cursorBar->UpdateItems();
    NotifyCursorChanged();
    NotifyOwnerTab();
    cursorBarRebuild = 1;
    TryRequestUpdate(4);
}

// ======== Context menu ========

void GraphWnd_SMAX::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    hitOverlay = movable;
    clickPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

void GraphWnd_SMAX::ShowContextMenu() {
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (!HasData()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    if (hitOverlay) {
        switch (hitOverlay->GetType()) {
        case kMovableLabel:
            menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
            menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
            break;
        case kMovableLegend:
            AddLegendPositionMenu(&menu);
            break;
        default:
            break;
        }
        menu.TrackAtCursor();
        return;
    }
    const int view = GetViewType();
    if (buffer->GetCount() >= 2) {
        menu.AppendItem(g_strCommon.NextDC, ID_NEXT_CELL, buffer->HasNext(), 1, 0);
        menu.AppendItem(g_strCommon.PrevDC, ID_PREVIOUS_CELL, buffer->HasPrevious(), 1, 0);
        menu.AppendSeparator();
    }
    CSubMenu views(this);
    AddViewTypeMenu(&views, view);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu axis(this);
    const int xKind = buffer->GetXAxisKind();
    axis.AppendItem(g_strCommon.DateTime, ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, ID_AXIS_ORDER, 1, 1, xKind == 3);
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    INTrendProvider* active = GetActiveSeries();
    const bool unitChangeable = active && k220::GetUnitQuantity(UnitOf(active)) != kAngleQuantity;
    menu.AppendItem(g_strCommon.AmplitudeUnit, ID_AMPLITUDE_UNIT, unitChangeable, 1, 0);

    CSubMenu phase(this);
    const int phaseType = buffer->GetPhaseType();
    phase.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, phaseType == 2);
    phase.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, phaseType == 1);
    phase.AppendItem(g_strCommon.Phase_AUTO, ID_PHASE_AUTO, 1, 1, phaseType == 3);
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    menu.AppendItem(g_strCommon.SpeedUnit, ID_SPEED_UNIT, view == 1 || view == 3 || view == 4, 1, 0);
    menu.AppendSeparator();

    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();

    CSubMenu labels(this);
    labels.AppendItem(g_strLabel.AddLabel, ID_ADD_LABEL);
    labels.AppendItem(g_strLabel.DeleteAllLbl, ID_DELETE_ALL_LABELS);
    labels.AppendSeparator();
    labels.AppendItem(g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, 1, 1, GetShowMarks());
    menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);

    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);

    CSubMenu legendPosition(this);
    if (trendLegend && buffer->GetCount() >= 2) {
        AddLegendPositionMenu(&legendPosition);
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendPosition);
    }
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Labels ========

bool GraphWnd_SMAX::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                   int& link) {
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    if (dialog->DoModal() != IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

int GraphWnd_SMAX::AddLabelAtPoint() {
    NTrendWindowOps::LabelRequest request;
    request.window = this;
    request.buffer = buffer;
    request.painter = activePainter;
    request.cursorOn = HasCursor();
    request.cursorTime = cursor.GetPosition();
    request.click = clickPoint;
    request.runDialog = [this](const QString& proposed, QString& text, int& link) {
        return RunLabelDialog(nullptr, proposed, text, link);
    };
    request.focusFirstPainter = [this] { FocusFirstPainter(); };
    return NTrendWindowOps::AddUserLabel(request);
}

void GraphWnd_SMAX::AddCursorMarks() {
    if (!buffer || !HasCursor())
        return;
    FinishPendingUpdate();
    if (!GetShowMarks())
        buffer->SetDisplayMode(1);
    const double x = cursor.GetPosition();
    const int view = GetViewType();
    if (view == 1 || view == 2) {
        for (CGraphNStatic* painter : painters) {
            INTrendProvider* series = painter ? painter->GetActiveProvider() : nullptr;
            double z = 0, y = 0;
            if (!series || !series->GetValuesAtCursor(&cursor, z, y))
                continue;
            // A series not over time ends the marks; those added stay and nothing is redrawn.
            if (series->GetXAxisKind() != 1)
                return;
            QString unit;
            series->GetUnitText(unit);
            const QString text = FormatFileTimeMs(MsToFileTime(x)) + QStringLiteral("; \r\n") + ValueText(y) +
                                 QStringLiteral(" ") + unit;
            CScale ys;
            painter->GetYScale(&ys);
            series->AddLabel(text, x, ys.GetCenter(), 1, x, y);
        }
    }
    TryRequestUpdate(5);
}

void GraphWnd_SMAX::EditHitLabel() {
    FinishPendingUpdate();
    NTrendWindowOps::EditUserLabel(
        this, hitOverlay, LabelSeriesOf(activePainter),
        [this](const CMovableLabel* label, QString& text, int& link) {
            return RunLabelDialog(label, QString(), text, link);
        },
        [this] { FocusFirstPainter(); });
}

void GraphWnd_SMAX::DeleteHitLabel() {
    if (NTrendWindowOps::DeleteUserLabel(this, hitOverlay, LabelSeriesOf(activePainter),
                                         [this] { FocusFirstPainter(); }))
        hitOverlay = nullptr;
}

void GraphWnd_SMAX::DeleteAllUserLabels() {
    CINTrendGen_StaticDC* generator = buffer->GetGenerator();
    if (!activePainter || !generator)
        return;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != IDOK)
        return;
    FocusFirstPainter();
    hitOverlay = nullptr;
    generator->DeleteAllLabels();
    TryRequestUpdate(5);
}

// ======== Mouse and keys ========

void GraphWnd_SMAX::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    clickPoint = point;
    activePainter = painter;
    hitOverlay = movable;
    if (!buffer || !CanUseRecordCommands())
        return;
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) != IDOK)
            return;
        SetShowMarks(true);
    }
    if (!painter)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(movable);
    if (label && label->m_LabelType == CMovableLabel::kUserLabel && dynamic_cast<CGraphNStatic*>(painter) &&
        LabelSeriesOf(painter)) {
        EditHitLabel();
        return;
    }
    AddLabelAtPoint();
}

void GraphWnd_SMAX::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    if (!buffer)
        return;
    activePainter = painter;
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        return;
    case VK_SPACE:
        FocusDatabaseTree();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        INTrendProvider* active = GetActiveSeries();
        if (cursor.GetMode() != 1 || !active)
            return;
        if (key == VK_LEFT)
            active->MoveCursorToPrevious(&cursor);
        else
            active->MoveCursorToNext(&cursor);
        NotifyCursorChanged();
        TryRequestUpdate(5);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (!IsShiftKeyDown() || buffer->GetCount() < 2)
            return;
        FinishPendingUpdate();
        if (key == VK_UP)
            buffer->SelectPrevious();
        else
            buffer->SelectNext();
        cursorBarRebuild = 1;
        TryRequestUpdate(4);
        return;
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        return;
    default:
        return;
    }
}

// ======== Units ========

void GraphWnd_SMAX::ChangeDisplayUnit() {
    INTrendProvider* active = GetActiveSeries();
    const PhysicalUnit seriesUnit = UnitOf(active);
    const int32_t quantity = k220::GetUnitQuantity(seriesUnit);
    if (buffer && active && quantity != kAngleQuantity) {
        const bool speed = quantity == kSpeedQuantity;
        PhysicalUnit shown{};
        if (speed)
            buffer->GetSpeedUnit(shown, true);
        else
            buffer->GetAmplitudeUnit(shown, true);
        CChangeUnitDlg dialog(seriesUnit, shown, true, true, GetActiveDataCell(), 0);
        if (dialog.DoModal() == IDOK) {
            PhysicalUnit chosen;
            dialog.GetUnit(chosen);
            FinishPendingUpdate();
            if (speed) {
                buffer->SetSpeedUnit(chosen);
                speedScales.RemoveUnit(seriesUnit);
            } else {
                buffer->SetAmplitudeUnit(chosen);
                amplitudeScales.RemoveUnit(seriesUnit);
            }
            if (cursorBar && cursorBar->Exists())
                cursorBar->RemoveAllItems();
            TryRequestUpdate(2);
            SaveGraphParams();
        }
    }
    setFocus();
}

void GraphWnd_SMAX::ChangeSpeedUnit() {
    CINTrendGen_StaticDC* generator = buffer->GetGenerator();
    if (generator && generator->HasSpeed()) {
        PhysicalUnit current{}, standard{};
        generator->GetSpeedUnit(current, false);
        generator->GetDefaultSpeedUnit(standard, true);
        CChangeUnitDlg dialog(standard, current, true, true, nullptr, 1);
        if (dialog.DoModal() == IDOK) {
            PhysicalUnit chosen;
            dialog.GetUnit(chosen);
            FinishPendingUpdate();
            speedAxisScale.SetAutoFit(1);
            if (cursorBar && cursorBar->Exists())
                cursorBar->RemoveAllItems();
            buffer->SetSpeedUnit(chosen);
            speedScales.RemoveUnit(current);
            TryRequestUpdate(2);
        }
    }
    setFocus();
}

// ======== Zoom ========

void GraphWnd_SMAX::ShowZoomDialog() {
    using namespace NTrendWindowOps;
    if (!buffer)
        return;
    const int view = GetViewType();
    const ScaleContext context = GetScaleContext();
    CZoomDlg dialog(this);
    // References and unit texts live until the dialog closes.
    CScale timeReference, amplitudeReference(0, 1), phaseReference(0, 1), speedReference(0, 1), polarX,
        polarY;
    QString amplitudeUnit, phaseUnit, speedUnit;
    CScale timeCopy = timeScale;
    CScale speedAxisCopy = speedAxisScale;
    const auto unitText = [](const CNUnitScales& scales) {
        UnitScaleEntry* entry = scales.GetAt(0);
        return entry && entry->unit ? k220::GetUnitDisplayText(*entry->unit) : QString();
    };
    const auto scaleOf = [](const CNUnitScales& scales) {
        UnitScaleEntry* entry = scales.GetAt(0);
        return entry ? entry->scale.get() : nullptr;
    };
    // A missing scale, series or range leaves the dialog unshown.
    bool ready = true;
    bool timePage = false;
    bool speedAxisPage = false;
    switch (view) {
    case 1:
    case 2:
    case 5: {
        if (UnitCount(amplitudeSeries, amplitudeScales) != 1 ||
            (view != 5 && UnitCount(phaseSeries, phaseScales) != 1) ||
            (view == 1 && UnitCount(speedSeries, speedScales) != 1))
            ready = false;
        else if (!GetTimeRange(timeReference))
            ready = false;
        if (!ready)
            break;
        FitAmplitudeScale(context, amplitudeReference);
        amplitudeUnit = unitText(amplitudeScales);
        dialog.AddScalePair(g_strGraphViewType.Amplitude, scaleOf(amplitudeScales), &amplitudeReference,
                            amplitudeUnit, nullptr, 0);
        if (view != 5) {
            FitPhaseScale(buffer->GetPhaseType(), phaseSeries, phaseReference);
            phaseUnit = unitText(phaseScales);
            dialog.AddScalePair(g_strGraphViewType.Phase, scaleOf(phaseScales), &phaseReference, phaseUnit,
                                nullptr, 0);
        }
        if (view == 1) {
            FitSpeedScale(context, speedReference);
            speedUnit = unitText(speedScales);
            dialog.AddScalePair(g_strDataType.Speed, scaleOf(speedScales), &speedReference, speedUnit,
                                nullptr, 0);
        }
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeReference, 0);
        timePage = true;
        break;
    }
    case 3:
    case 4: {
        if (amplitudeScales.m_entries.size() != 1 || (view == 3 && phaseScales.m_entries.size() != 1) ||
            amplitudeBySpeed.empty()) {
            ready = false;
            break;
        }
        CScale range(DBL_MAX, -DBL_MAX);
        if (FitSeriesValueRange(amplitudeBySpeed, range) && range.from <= range.to) {
            amplitudeReference = range;
            amplitudeReference.SetRangeWithMargin(range.from > 0 ? 0.0 : -DBL_MAX, DBL_MAX);
        }
        amplitudeUnit = unitText(amplitudeScales);
        dialog.AddScalePair(g_strGraphViewType.Amplitude, scaleOf(amplitudeScales), &amplitudeReference,
                            amplitudeUnit, nullptr, 0);
        if (view == 3) {
            FitPhaseScale(buffer->GetPhaseType(), phaseBySpeed, phaseReference);
            dialog.AddScalePair(g_strGraphViewType.Phase, scaleOf(phaseScales), &phaseReference, phaseUnit,
                                nullptr, 0);
        }
        FitXAxisScale(context, speedReference);
        if (amplitudeBySpeed.front())
            amplitudeBySpeed.front()->GetXUnitText(speedUnit);
        dialog.AddScalePair(g_strDataType.Speed, &speedAxisCopy, &speedReference, speedUnit, nullptr, 0);
        speedAxisPage = true;
        if (auto* active = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed)))
            active->GetTimeRange(timeReference);
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeReference, 0);
        timePage = true;
        break;
    }
    case 6: {
        IProviderPolar* active = LastPolarOfCurrentCell();
        if (!active) {
            ready = false;
            break;
        }
        active->GetTimeRange(timeReference);
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeReference, 0);
        timePage = true;
        const bool single = polarSeries.size() == 1 && polarPainters.size() == 1 && polarPainters.front();
        if (buffer->GetCount() <= 1 && !single) {
            ready = false;
            break;
        }
        if (buffer->GetCount() <= 1) {
            CGraphPolar* painter = polarPainters.front();
            FitPolarScales(active, polarX, polarY);
            amplitudeUnit = active->GetUnitText();
            dialog.AddXYScales(
                g_strCommon.XYShort, amplitudeUnit, &polarXScale, &polarYScale, &polarX, &polarY,
                [painter](const CScale& y, CScale* x) { painter->SetSpanFromHeight(y, x); },
                [painter](const CScale& x, CScale* y) { painter->SetSpanFromWidth(x, y); }, nullptr, 0);
        }
        break;
    }
    default:
        ready = false;
        break;
    }
    if (ready && dialog.DoModal() == IDOK) {
        if (timePage)
            timeScale = timeCopy;
        if (speedAxisPage)
            speedAxisScale = speedAxisCopy;
        TryRequestUpdate(4);
    }
    setFocus();
}
