// The phase-shift window's context menu and commands, its user labels, the zoom dialog, the
// cell stepping and the keys.
#include "graphs/windows/GraphWnd_PShift.h"

#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/NTrendCommandOps.h"

using namespace platform::ui;

// ======== Commands ========

bool GraphWnd_PShift::OnCommand(int id, int code) {
    // Without a buffer there is nothing for the commands below to work on, so the id goes straight
    // to the base class.
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    // Both ids run the same AddLabel, which works with the stored clickPoint and activePainter, so
    // those must be set before the command arrives.
    case ID_ADD_LABEL:
    case ID_ADD_LABEL_TO_CURSOR:
        AddLabel();
        break;
    case ID_DELETE_LABEL:
        DeleteHitLabel();
        break;
    case ID_EDIT_LABEL:
        EditHitLabel(true);
        break;
    case ID_PHASE_180:
    case ID_PHASE_360:
        // The two ids map to the phase types 2 (ID_PHASE_180) and 1 (ID_PHASE_360).
        SetPhaseType(id == int(ID_PHASE_180) ? 2 : 1);
        break;
    // The window draws no legend: the position is only kept with the view.
    case ID_LEGEND_LEFT_TOP:
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
    case ID_LEGEND_OFF:
        NTrendCommandOps::SetLegendPosition(*this, buffer, uint32_t(id), nullptr);
        break;
    case ID_NEXT_CELL:
    case ID_PREVIOUS_CELL:
        StepCell(id == int(ID_NEXT_CELL));
        break;
    default:
        NTrendCommandOps::RunTrendCommand(*this, uint32_t(id));
        break;
    }
    // An id handled above still goes on to the base class, and the base's answer is returned. A
    // case added to the switch must therefore expect the base to see the same id afterwards.
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_PShift::SetPhaseType(int type) {
    NTrendCommandOps::SetPhaseType(*this, buffer, phaseScales, type);
}

void GraphWnd_PShift::StepCell(bool next) {
    NTrendCommandOps::StepCell(*this, buffer, next, [this] { return SnapCursor(); });
}

// ======== Context menu ========

void GraphWnd_PShift::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // The members passed here are the ones that AddLabel, EditHitLabel and DeleteHitLabel read
    // when a menu command comes in later.
    NTrendCommandOps::OpenContextMenu(*this, hitOverlay, clickPoint, point, painter, movable);
}

void GraphWnd_PShift::ShowContextMenu() {
    using namespace NTrendCommandOps;
    if (!buffer)
        return;
    CPopupMenu menu(this);
    // The position submenu is built first because both endings need it: the menu shown without
    // data and the full menu at the end.
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (ShowNoDataMenu(*this, menu, position))
        return;
    // A hit overlay replaces the full menu: a label raises its own items and ends here. Only a
    // click that hit no overlay reaches the cell, axis, phase and scale entries.
    if (IMovable* hit = HitOverlayOf(*this, hitOverlay)) {
        // Only a label has a menu of its own; no other overlay raises one.
        if (hit->GetType() != kMovableLabel)
            return;
        AppendLabelItems<GraphWnd_PShift>(menu);
        menu.TrackAtCursor();
        return;
    }
    AppendCellSteps<GraphWnd_PShift>(menu, buffer);
    // This submenu and the following ones are locals passed by address, so they are kept in this
    // scope until EndAndShowMenu has run. Moving one into an inner block would end it too early.
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu axis(this);
    FillXAxisMenu<GraphWnd_PShift>(axis, buffer->GetXAxisKind());
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    CSubMenu phase(this);
    FillPhaseMenu<GraphWnd_PShift>(phase, buffer->GetPhaseType());
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    menu.AppendSeparator();

    AppendScaleItems<GraphWnd_PShift>(menu);
    menu.AppendSeparator();

    CSubMenu labels(this);
    FillLabelsMenu<GraphWnd_PShift>(labels, GetShowMarks());
    menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    FillOutputMenu(output);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    EndAndShowMenu(menu, position);
}

// ======== Labels ========

bool GraphWnd_PShift::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                     int& link) {
    return NTrendCommandOps::RunLabelDialog(this, label, proposed, text, link);
}

int GraphWnd_PShift::AddLabel() {
    if (!buffer)
        return 0;
    // The pending update is finished before the series is read, so the axis kind tested below and
    // the new label both refer to the finished state.
    FinishPendingUpdate();
    INTrendProvider* series = NTrendCommandOps::LabelSeriesOf(activePainter);
    // Only series over date and time (1) or over another series (2) propose a label.
    const int xKind = series ? series->GetXAxisKind() : 0;
    // A missing series counts as kind 0 and is refused like every kind other than 1 and 2. The
    // answer is then 0 and no label is added.
    if (!series || (xKind != 1 && xKind != 2))
        return 0;
    return NTrendCommandOps::AddLabel(*this, activePainter, clickPoint, true);
}

void GraphWnd_PShift::EditHitLabel(bool moveFocus) {
    // The update is finished before the test, so the test sees activePainter and buffer as that
    // update left them.
    FinishPendingUpdate();
    if (!activePainter || !buffer)
        return;
    NTrendCommandOps::EditLabel(*this, hitOverlay, moveFocus);
}

void GraphWnd_PShift::DeleteHitLabel() {
    if (!activePainter)
        return;
    NTrendCommandOps::DeleteLabel(*this, hitOverlay, [this] { FocusFirstPainter(); });
}

void GraphWnd_PShift::DeleteAllUserLabels() {
    NTrendCommandOps::DeleteAllLabels(*this, buffer->GetGenerator(), hitOverlay,
                                      [this] { FocusFirstPainter(); });
}

// ======== Mouse and keys ========

void GraphWnd_PShift::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    clickPoint = point;
    activePainter = painter;
    // Held by its place: the question below lets updates rebuild the labels.
    WaitUntilIdle();
    hitOverlay.Set(painter, movable);
    // The conditions run from left to right: the user is asked only when there is a buffer and the
    // view type is 1. A refusal ends the double click without touching a label.
    if (!buffer || GetViewType() != 1 || !NTrendCommandOps::AskToShowUserLabels(*this) || !painter)
        return;
    // The overlay is looked up again after the question instead of using the movable argument,
    // which may be gone by now. A user label is edited with moveFocus false, while the menu
    // command passes true. Another kind of overlay, or none, leads to a new label.
    auto* label = dynamic_cast<CMovableLabel*>(NTrendCommandOps::HitOverlayOf(*this, hitOverlay));
    if (label && label->m_LabelType == CMovableLabel::kUserLabel)
        EditHitLabel(false);
    else
        AddLabel();
}

void GraphWnd_PShift::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    activePainter = painter;
    if (!buffer)
        return;
    // The handler gets the address of the window's own cursor, and a callback instead of a series,
    // so the active series is determined at the moment it is asked for.
    NTrendCommandOps::HandleKey(*this, key, {buffer, &cursor, [this] { return GetActiveSeries(); }});
}

// ======== Zoom ========

void GraphWnd_PShift::ShowZoomDialog() {
    const auto done = [this] { setFocus(); };
    // The dialog is built for exactly one scale per group. With no entry or with two in one of the
    // groups it does not open, and the focus just returns to the window.
    if (!buffer || GetViewType() != 1 || phaseScales.m_entries.size() != 1 ||
        ratioScales.m_entries.size() != 1 || coherenceScales.m_entries.size() != 1) {
        done();
        return;
    }
    UnitScaleEntry* phase = phaseScales.GetAt(0);
    UnitScaleEntry* ratio = ratioScales.GetAt(0);
    UnitScaleEntry* coherence = coherenceScales.GetAt(0);
    // References and texts live until the dialog closes.
    CScale timeRange, phaseRange, ratioRange, coherenceRange;
    // The range calls in this condition also fill the four local ranges. The first failure stops
    // the chain, so the dialog is reached only with all four filled.
    if (!phase || !ratio || !coherence || !phase->scale || !ratio->scale || !coherence->scale ||
        !GetTimeDataRange(timeRange) || !GetPhaseDataRange(phaseRange) || !GetRatioDataRange(ratioRange) ||
        !GetCoherenceDataRange(coherenceRange)) {
        done();
        return;
    }
    const QString phaseUnit = phase->unit ? k220::GetUnitDisplayText(*phase->unit) : QString();
    const QString noUnit;
    // The three value scales are handed to the dialog themselves, but the time scale only as a
    // copy. The window's timeScale therefore changes on IDOK alone.
    CScale timeCopy = timeScale;
    CZoomDlg dialog(this);
    dialog.AddScalePair(g_strCommon.PhaseDiff, phase->scale.get(), &phaseRange, phaseUnit, nullptr, 0);
    dialog.AddScalePair(g_strCommon.AmplFrac, ratio->scale.get(), &ratioRange, noUnit, nullptr, 0);
    dialog.AddScalePair(g_strCommon.Coherence, coherence->scale.get(), &coherenceRange, noUnit, nullptr, 0);
    dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeRange, 0);
    if (dialog.DoModal() == IDOK) {
        timeScale = timeCopy;
        TryRequestUpdate(4);
    }
    done();
}
