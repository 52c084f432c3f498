/*
 * Fits the axes of the N-trend windows and handles their user labels, image copy, cursor mode and
 * overlay list. Scale fitting runs in layers: UniteRanges joins the series' ranges, the
 * Fit...Scale functions add margins or fallbacks, and the unit-scale and IfAuto functions store
 * the result only while an auto-fit flag is set, then clear it. Label editing and deletion look
 * the label up again after their dialog, because updates may run while it is open. Integer results
 * are 1 for done or nothing to do and 0 for failure.
 */
#include "graphs/windows/NTrendWindowOps.h"

#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/UnitScales.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

using k220::PhysicalUnit;

namespace NTrendWindowOps {

namespace {

// Below this both polar spans count as empty (the smallest normal double times 10^2).
constexpr double kEmptySpan = 2.2250738585072014e-306;

PhysicalUnit UnitOf(INTrendProvider* series) {
    PhysicalUnit unit{};
    if (series)
        series->GetUnit(unit);
    return unit;
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The empty union the range rules start from.
CScale EmptyUnion() {
    CScale scale(DBL_MAX, -DBL_MAX);
    return scale;
}

// Joins the ranges get delivers for each series. A null series fails the whole union, while a
// series without a range is skipped. The scale is overwritten at once, even when the call fails,
// so callers that must keep their range pass a temporary.
template <class Get>
int UniteRanges(const std::vector<INTrendProvider*>& list, CScale& scale, Get get, bool& any) {
    scale.SetRange(DBL_MAX, -DBL_MAX);
    scale.SetAutoFit(0);
    any = false;
    for (INTrendProvider* one : list) {
        if (!one)
            return 0;
        CScale range;
        if (!get(one, range))
            continue;
        // A range may run backwards, so both ends are compared: 5..2 joined with 3..9 gives 2..9.
        scale.from = std::min(scale.from, std::min(range.from, range.to));
        scale.to = std::max(scale.to, std::max(range.from, range.to));
        any = true;
    }
    return 1;
}

// Holds for the untouched start value DBL_MAX..-DBL_MAX. A single point, with from equal to to, is
// not empty.
bool IsEmptyUnion(const CScale& scale) {
    return scale.from > scale.to;
}

// The unit-scale rule shared by the amplitude, phase and speed sets: fit when the set still
// fits the first series' unit, store, clear the unit's flag.
template <class Fit>
int FitUnitScaleOf(const std::vector<INTrendProvider*>* list, CNUnitScales* scales, Fit fit) {
    if (!list || !scales)
        return 0;
    // An empty list is a success that touches no scale; a null first series is a failure, as there
    // is no unit to look up.
    if (list->empty())
        return 1;
    INTrendProvider* first = list->front();
    if (!first)
        return 0;
    const PhysicalUnit unit = UnitOf(first);
    // With the flag cleared the stored range stays, which preserves a zoomed scale across updates.
    // SetPhaseType raises the flags when a refit is needed.
    if (scales->GetAutoFitForUnit(unit) == 0)
        return 1;
    CScale scale(0, 1);
    // A failed fit returns before anything is stored, so the unit's flag stays set and the next
    // update tries again.
    if (!fit(scale))
        return 0;
    scale.SetAutoFit(0);
    scales->SetScaleForUnit(unit, scale, false);
    scales->SetAutoFitForUnit(unit, 0);
    return 1;
}

} // namespace

// ======== Scale rules ========

void SymmetricScale(double v, CScale& scale) {
    // The range is centred on zero: -3 and 3 both give -3..3, and zero gives -1..1 so that the
    // span is never empty. v is taken by value, so a caller may pass an end of the same scale.
    if (v < 0)
        scale.SetRange(v, std::fabs(v));
    else if (v > 0)
        scale.SetRange(-v, v);
    else
        scale.SetRange(-1, 1);
    WidenScaleToNiceSpan(&scale);
}

int FitSquarePolarScales(IProviderPolar* series, CScale& x, CScale& y) {
    if (!series)
        return 0;
    series->GetXRange(x);
    series->GetYRange(y);
    // Both axes are centred on the origin before their spans are compared, so the widening below
    // keeps the origin in the middle.
    x.ExtendToCenterOn(0);
    y.ExtendToCenterOn(0);
    if (std::fabs(x.GetSpan()) < kEmptySpan && std::fabs(y.GetSpan()) < kEmptySpan) {
        SymmetricScale(x.from, x);
        SymmetricScale(y.from, y);
    }
    const double sx = std::fabs(x.GetSpan());
    const double sy = std::fabs(y.GetSpan());
    // The narrower axis takes the wider span, so one unit is equally long on both axes. With spans
    // of 4 and 10, the first becomes 10 around its old centre.
    if (sx < sy)
        x.SetSpanKeepCenter(sy);
    else if (sy < sx)
        y.SetSpanKeepCenter(sx);
    return 1;
}

int FitSeriesXRange(const std::vector<INTrendProvider*>& list, CScale& scale) {
    bool any = false;
    if (!UniteRanges(
            list, scale, [](INTrendProvider* one, CScale& r) { return one->GetXRange(r); }, any))
        return 0;
    // Unlike FitSeriesValueRange, this also fails when no series supplied a range, so its callers
    // need no test for an empty union.
    return any ? 1 : 0;
}

int FitSeriesValueRange(const std::vector<INTrendProvider*>& list, CScale& scale) {
    bool any = false;
    // Success means only that no series was null. With no values found the scale is left at
    // DBL_MAX..-DBL_MAX, which callers must test for.
    return UniteRanges(
        list, scale, [](INTrendProvider* one, CScale& r) { return one->GetYRange(r); }, any);
}

int FitXAxisScale(const ScaleContext& context, CScale& scale) {
    if (!context.buffer)
        return 0;
    const std::vector<INTrendProvider*>* list = nullptr;
    // Views 1 and 2 run over time and views 3 and 4 over speed, each with its own series list.
    // Another view has no list and fails.
    if (context.view == 1 || context.view == 2)
        list = context.amplitude;
    else if (context.view == 3 || context.view == 4)
        list = context.amplitudeBySpeed;
    if (!list)
        return 0;
    // A failed union leaves the axis as it was rather than inside out.
    CScale fitted = scale;
    if (!FitSeriesXRange(*list, fitted))
        return 0;
    scale.SetRange(fitted.from, fitted.to);
    scale.SetAutoFit(0);
    return 1;
}

bool ApplyFixedAmplitudeScale(const ScaleContext& context, CScale& scale) {
    CBufferNTrendCells* buffer = context.buffer;
    if (!g_UserGlobalSettings.FixScaleYEnable || !buffer || !buffer->HasViewData())
        return false;
    CDataCell* cell = buffer->GetCurrentCell();
    if (!cell)
        return false;
    PhysicalUnit shown{};
    // The unit comes from the first drawn series; the buffer is asked only when there is none.
    if (context.amplitude && !context.amplitude->empty() && context.amplitude->front())
        shown = UnitOf(context.amplitude->front());
    else
        buffer->GetAmplitudeUnit(shown, false);
    const PhysicalUnit own = cell->GetUnit();
    const PhysicalUnit standard = ResolveDisplayUnit(&own, cell);
    // The fixed top applies only while the shown unit equals the one resolved for the current
    // cell. In another unit the function returns false with the scale unchanged, and the data
    // decides the range.
    if (k220::IsUnitUndefined(shown) || !k220::UnitsEqual(shown, standard))
        return false;
    double top = 0;
    if (!GetFixedValueTop(*cell, shown, top))
        return false;
    scale.SetRange(0, top);
    return true;
}

int FitAmplitudeScale(const ScaleContext& context, CScale& scale) {
    if (ApplyFixedAmplitudeScale(context, scale))
        return 1;
    if (!context.amplitude)
        return 0;
    CScale range = EmptyUnion();
    // A null series or a list without values still counts as success and gives the neutral range
    // 0..1.
    if (!FitSeriesValueRange(*context.amplitude, range) || IsEmptyUnion(range)) {
        scale.SetRange(0, 1);
        return 1;
    }
    scale.SetRange(range.from, range.to);
    // The lower argument depends on the data: a range of 2..8 passes 0.0, while -1..8, or one
    // starting exactly at zero, passes -DBL_MAX.
    scale.SetRangeWithMargin(range.from > 0 ? 0.0 : -DBL_MAX, DBL_MAX);
    return 1;
}

int FitPhaseScale(int phaseType, const std::vector<INTrendProvider*>& list, CScale& scale) {
    switch (phaseType) {
    case 1:
        scale.SetRange(0, 360);
        return 1;
    case 2:
        scale.SetRange(-180, 180);
        return 1;
    // Type 3 follows the data, with -360..360 when there is none. Types 1 and 2 are fixed and
    // never read the list.
    case 3: {
        CScale range = EmptyUnion();
        if (!FitSeriesValueRange(list, range) || IsEmptyUnion(range)) {
            scale.SetRange(-360, 360);
            return 1;
        }
        scale.SetRange(range.from, range.to);
        scale.SetRangeWithMargin(-DBL_MAX, DBL_MAX);
        return 1;
    }
    default:
        return 0;
    }
}

int FitSpeedScale(const ScaleContext& context, CScale& scale) {
    CScale range = EmptyUnion();
    if (!context.speed || !FitSeriesValueRange(*context.speed, range) || IsEmptyUnion(range)) {
        scale.SetRange(0, 1);
        return 1;
    }
    scale.SetRange(range.from, range.to);
    // For a positive start the lower argument is 0.0, otherwise it is the data's own start: 10
    // passes 0.0 and -5 passes -5, where the amplitude rule would pass -DBL_MAX.
    scale.SetRangeWithMargin(range.from > 0 ? 0.0 : range.from, DBL_MAX);
    return 1;
}

namespace {

int FitAxisIfAuto(const ScaleContext& context, CScale* axis) {
    if (!context.buffer || !axis)
        return 0;
    // An axis with auto-fit off keeps its range and counts as done. This protects a range set by
    // zooming.
    if (!axis->IsAutoFit())
        return 1;
    if (!FitXAxisScale(context, *axis))
        return 0;
    axis->SetAutoFit(0);
    return 1;
}

} // namespace

int FitTimeAxisIfAuto(const ScaleContext& context) {
    return FitAxisIfAuto(context, context.timeScale);
}

int FitSpeedAxisIfAuto(const ScaleContext& context) {
    return FitAxisIfAuto(context, context.speedAxisScale);
}

int FitAmplitudeUnitScale(const ScaleContext& context) {
    return FitUnitScaleOf(context.amplitude, context.amplitudeScales, [&](CScale& scale) {
        if (!FitAmplitudeScale(context, scale))
            return false;
        ApplyFixedAmplitudeScale(context, scale);
        return true;
    });
}

int FitPhaseUnitScale(const ScaleContext& context) {
    // Without a buffer the type is 0, which FitPhaseScale rejects, so no phase scale is stored.
    const int type = context.buffer ? context.buffer->GetPhaseType() : 0;
    return FitUnitScaleOf(context.phase, context.phaseScales, [&](CScale& scale) {
        return context.phase && FitPhaseScale(type, *context.phase, scale) != 0;
    });
}

int FitSpeedUnitScale(const ScaleContext& context) {
    return FitUnitScaleOf(context.speed, context.speedScales,
                          [&](CScale& scale) { return FitSpeedScale(context, scale) != 0; });
}

int StoreUnitScale(CBufferNTrendCells* buffer, const std::vector<INTrendProvider*>* list,
                   CNUnitScales* scales, const CScale& scale) {
    if (!buffer)
        return 0;
    // The given range passes through the same rule as a fitted one, so it is stored only while the
    // unit's auto-fit flag is set, and storing it clears the flag.
    return FitUnitScaleOf(list, scales, [&](CScale& stored) {
        stored.SetRange(scale.from, scale.to);
        return true;
    });
}

bool AnySeriesActive(const std::vector<INTrendProvider*>& list) {
    // Null entries are skipped here, whereas the range functions fail on them.
    for (INTrendProvider* one : list)
        if (one && one->IsActiveSeries())
            return true;
    return false;
}

// ======== Labels ========

QString MakeLabelProposal(INTrendProvider* series, IGraph* painter, double x, double y) {
    if (!series)
        return QString();
    const QString breakLine = QStringLiteral("; \r\n");
    QString unit;
    // A combined series is described by both coordinates with their units, any other by the
    // measurement time and one value. So x is an abscissa in the first case and a time in
    // milliseconds in the second.
    if (dynamic_cast<CNTrendProvider_Combined*>(series)) {
        QString xUnit;
        QString yUnit;
        series->GetXUnitText(xUnit);
        // On a polar painter both axes show the same quantity, so y takes the unit of x.
        if (dynamic_cast<CGraphPolar*>(painter))
            yUnit = xUnit;
        else
            series->GetUnitText(yUnit);
        return g_strCommon.XShort + QStringLiteral(": ") + ValueText(x) + xUnit + breakLine +
               g_strCommon.YShort + QStringLiteral(": ") + ValueText(y) + QStringLiteral(" ") + yUnit;
    }
    series->GetUnitText(unit);
    return FormatFileTimeMs(MsToFileTime(x)) + breakLine + ValueText(y) + QStringLiteral(" ") + unit;
}

void PlaceLabel(const CScale& xRange, const CScale& yRange, double x, double& placeX, double& placeY) {
    // The step c is 2 % of the width. On an x range of 0..100, c is 2: a point at 1 moves to 3,
    // one at 99 moves back to 89, and one at 50 stays. The height does not depend on the point: on
    // 0..10 it is 9.
    const double c = 0.02 * (xRange.to - xRange.from);
    placeX = x;
    if (placeX <= xRange.from + c)
        placeX += c;
    if (placeX >= xRange.to - c)
        placeX -= 5 * c;
    placeY = yRange.to - 0.1 * (yRange.to - yRange.from);
}

int AddUserLabel(const LabelRequest& request) {
    if (!request.buffer || !request.window)
        return 0;
    request.window->FinishPendingUpdate();
    IGraph* painter = request.painter;
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    auto* polar = dynamic_cast<CGraphPolar*>(painter);
    INTrendProvider* series = nullptr;
    if (trend)
        series = request.activeSeries ? trend->GetActiveProvider() : trend->GetProviderAt(0);
    else if (polar)
        series = dynamic_cast<INTrendProvider*>(polar->GetPolarProvider());
    if (!painter || !series)
        return 0;
    const bool combined = dynamic_cast<CNTrendProvider_Combined*>(series) != nullptr;
    // x is the painter's abscissa; time the point's measurement time (the text of series over time).
    double x = 0, y = 0, time = 0;
    NTrendPoint point{};
    // The polar case is tested first because its point comes from GetPointNearTime, while a trend
    // series is searched with FindPointAtTime.
    if (request.cursorOn && polar) {
        // The polar series answer a time with their plotted pair only.
        std::pair<double, double> zy;
        IProviderPolar* provider = polar->GetPolarProvider();
        if (!provider || !provider->GetPointNearTime(request.cursorTime, zy))
            return 0;
        x = zy.first;
        y = zy.second;
        time = request.cursorTime;
    } else if (request.cursorOn) {
        if (!series->FindPointAtTime(request.cursorTime, point))
            return 0;
        x = point.z;
        y = point.y;
        time = point.GetX();
    } else {
        double cx = 0, cy = 0;
        platform::ui::POINT click = request.click;
        if (!painter->PixelToValue(&click, &cx, &cy))
            return 0;
        if (trend) {
            double found = 0;
            // A click on a trend is snapped to a measured point in two steps: the nearest value
            // gives a time, and that time gives the full point. A click on a polar painter is used
            // as it is.
            if (!series->FindNearestByValue(nullptr, cx, cy, found) || !series->FindPointAtTime(found, point))
                return 0;
            x = point.z;
            y = point.y;
            time = point.GetX();
        } else {
            x = cx;
            y = cy;
            time = cx;
        }
    }
    const QString proposed = MakeLabelProposal(series, painter, combined ? x : time, y);
    QString text;
    int link = 0;
    // Cancel returns 1, since declining is not an error; nothing has been changed by then.
    if (!request.runDialog || !request.runDialog(proposed, text, link))
        return 1;
    if (request.focusFirstPainter)
        request.focusFirstPainter();
    if (!request.window->AreUserLabelsShown())
        request.buffer->SetDisplayMode(1);
    CScale xs, ys;
    painter->GetXScale(&xs);
    painter->GetYScale(&ys);
    double placeX = 0, placeY = 0;
    PlaceLabel(xs, ys, x, placeX, placeY);
    // The label gets two positions: the shifted place for its box and the unshifted x and y of the
    // point it belongs to.
    if (!series->AddLabel(text, placeX, placeY, link ? 1 : 0, x, y))
        return 0;
    request.window->TryRequestUpdate(5);
    return 1;
}

CMovableLabel* UserLabelOf(IMovable* hit, INTrendProvider* series) {
    // Only an overlay the series still lists is read: a reload may have replaced its labels.
    const std::vector<CMovableLabel*>* list = series && hit ? series->GetLabelList(0, 0) : nullptr;
    // The hit pointer is only compared until it is found in the list. Calling GetType before that
    // could read an overlay that has already been deleted.
    if (!list || std::find(list->begin(), list->end(), hit) == list->end())
        return nullptr;
    return hit->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(hit) : nullptr;
}

bool EditUserLabel(IGraphWnd* window, const HitLabelFn& findLabel, const LabelEditFn& runDialog,
                   const std::function<void()>& focusFirstPainter) {
    if (!window || !findLabel || !runDialog)
        return false;
    HitLabel hit = findLabel();
    QString text;
    int link = 1;
    if (!hit.label || !runDialog(hit.label, text, link))
        return false;
    if (focusFirstPainter)
        focusFirstPainter();
    // The dialog let updates run: the edited label is the one now at the clicked place.
    hit = findLabel();
    if (!hit.label)
        return false;
    hit.label->SetText(text, link ? CMovableLabel::kShowAll : CMovableLabel::kShowBox);
    hit.label->SetHitState(0);
    // A failed save only skips the redraw request; the label's new text stays and the result is
    // still true.
    if (hit.series->SaveLabels(0, 0))
        window->TryRequestUpdate(5);
    return true;
}

bool DeleteUserLabel(IGraphWnd* window, const HitLabelFn& findLabel,
                     const std::function<void()>& focusFirstPainter) {
    // MB_OKCANCEL | MB_ICONQUESTION.
    constexpr uint32_t kAskStyle = 0x21;
    // The first lookup only decides whether to ask at all; its label is not kept, because the
    // message box may let updates run. The label to delete is looked up again afterwards.
    if (!window || !findLabel || !findLabel().label ||
        window->ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskStyle) !=
            platform::ui::IDOK)
        return false;
    if (focusFirstPainter)
        focusFirstPainter();
    const HitLabel hit = findLabel();
    if (!hit.label)
        return false;
    // The name is copied out first, so the call does not depend on a string inside the label it
    // deletes.
    const QString name = hit.label->m_Identity;
    hit.series->DeleteLabel(name);
    window->TryRequestUpdate(5);
    return true;
}

int CopyImage(IGraphWnd* window, bool withLegend) {
    if (!window)
        return 0;
    const auto copy = [&] {
        if (withLegend)
            CopyGraphWithLegendToClipboard(window, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                           g_GraphStyleSet.clrBackground);
        else
            window->CopyToClipboard(0);
    };
    // When no separate drawing is needed, the picture is copied directly and screenOutput is left
    // alone.
    if (!window->NeedsRedrawForCopy()) {
        copy();
        return 1;
    }
    // The order matters: the flag is switched before the update is requested, the wait lets that
    // update finish, and repaint draws at once instead of queuing a paint event. Only then does
    // the copy show the new drawing. Afterwards the flag is restored and a second update brings
    // the screen version back.
    window->screenOutput = 0;
    window->TryRequestUpdate(4);
    window->WaitUntilIdle();
    window->repaint();
    copy();
    window->screenOutput = 1;
    window->TryRequestUpdate(4);
    return 1;
}

// ======== Cursor ========

int AlignCursorTime(IGraphWnd* window, const ICCursor& cursor) {
    IGraphTabPage* page = window ? window->GetParentTab() : nullptr;
    // With the cursor off there is no position to pass on, so the other windows of the page keep
    // theirs.
    if (cursor.GetMode() == 0 || !page)
        return 0;
    return page->SetCursorValueInOthers(window, cursor.GetPosition());
}

bool ApplyCursorMode(IGraphWnd* window, ICCursor& cursor, int mode,
                     const std::function<void()>& placePainters) {
    if (!window || !window->HasData())
        return false;
    window->FinishPendingUpdate();
    const int old = cursor.GetMode();
    // The old mode has to be read before SetMode. Only switching the cursor on or off moves the
    // painters and needs level 4; going from mode 1 to mode 1 asks for level 5.
    const bool relayout = old == 0 || mode == 0;
    cursor.SetMode(mode);
    if (!PrepareCursorBarForMode(window, window->cursorBar, mode))
        return false;
    if (relayout && placePainters)
        placePainters();
    window->BuildCursorBarItems();
    window->TryRequestUpdate(relayout ? 4 : 5);
    return true;
}

// ======== Overlays ========

int CollectOverlays(const OverlaySource& source, INTrendProvider* provider, std::vector<IMovable*>& out) {
    if (!source.buffer)
        return 0;
    const int view = source.view;
    const auto holds = [provider](const std::vector<INTrendProvider*>* list) {
        return provider && list && std::find(list->begin(), list->end(), provider) != list->end();
    };
    // The legend is added only for a provider in the list drawn in this view, and only with at
    // least two cells. It goes in before the labels.
    if (source.buffer->GetCount() >= 2 && source.legend &&
        (((view == 1 || view == 2) && holds(source.amplitude)) ||
         ((view == 3 || view == 4) && holds(source.amplitudeBySpeed))))
        if (CMovableLegend* legend = source.legend())
            out.push_back(legend);
    // View 5 contributes no user labels. View 6 contributes them and then the point labels, which
    // do not depend on the provider and are added even when it is null.
    if (view >= 1 && view <= 6 && view != 5 && provider)
        if (std::vector<CMovableLabel*>* labels = provider->GetLabelList(0, 0))
            for (CMovableLabel* label : *labels)
                out.push_back(label);
    if (view == 6 && source.pointLabels)
        for (CSimpleLabel* label : *source.pointLabels)
            out.push_back(label);
    return 1;
}

} // namespace NTrendWindowOps
