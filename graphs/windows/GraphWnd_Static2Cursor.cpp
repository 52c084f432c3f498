/*
 * Runs the trend window's measuring cursor: its mode, its movement and the read-outs in the cursor
 * bar, plus the keys, double clicks and labels that start from a point on the graph. The cursor
 * object holds one position in axis units, and FillCursorBar turns that position into fixed texts
 * by looking up the record there in each provider. A move therefore changes the cursor first and
 * leaves the bar to be refilled, which happens only when cursorBarRebuild is set or the bar is
 * empty. Drawing is requested through TryRequestUpdate with a level, while activePainter and
 * clickValue carry the last click over to the label commands.
 */
#include "graphs/windows/GraphWnd_Static2.h"

#include "controls/GraphHost.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphPolar.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

using k220::PhysicalUnit;
namespace ui = platform::ui;

namespace {

// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateTimeDigits = 21;
constexpr int kValueDigits = 9;
// The movable kind of a trend limit, and the Ctrl flag of a mouse message.
constexpr int kLimitKind = 7;
constexpr uint32_t kMouseCtrl = 0x08;

// Mode 0 is off. The range is wider than the modes offered below (0, 1 and 4), so code that reads
// a value still has to test for the exact mode.
bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

// For such a point xSecond and ySecond hold the far end of the span. Without the flag only the
// first x and y are shown.
bool IsRange(const NTrendPoint& point) {
    return (point.flags & NTrendPoint::kPairFlag) != 0;
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

QString Labelled(const QString& text) {
    return text + QStringLiteral(":");
}

} // namespace

// ======== Cursor modes ========

int GraphWnd_Static2::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    // The list was replaced above, so this adds to a fresh one. The delta read-out is a time span
    // in hours, minutes and seconds, and axis kind 4 goes without it; with no buffer the mode is
    // offered.
    if (!buffer || buffer->GetXAxisKind() != 4)
        modes.push_back({4, g_strCursors.Delta});
    return 1;
}

bool GraphWnd_Static2::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

const CScale& GraphWnd_Static2::CursorScale() const {
    // On the number and speed axes of the trend views the cursor stands on those axes.
    const int view = GetViewType();
    // Without a buffer kind 1 is assumed, which selects the time scale. Kinds 3 and 4 select
    // xScale only in views 1 and 3; in view 4, for example, the cursor still runs along time.
    const int kind = buffer ? buffer->GetXAxisKind() : 1;
    return (kind == 3 || kind == 4) && (view == 1 || view == 3) ? xScale : timeScale;
}

// Works as a toggle: asking for the mode that is already on turns the cursor off, so 4 while in
// mode 4 becomes 0.
void GraphWnd_Static2::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    if (mode == cursor.GetMode())
        mode = 0;
    const int view = GetViewType();
    // A cursor left outside the axis would be switched on out of sight, so it first moves to the
    // end of the data range. If the range cannot be read, the old position stays.
    if (IsCursorOn(mode) && !CursorScale().Contains(cursor.GetPosition()) &&
        (view == 1 || view == 3 || view == 4)) {
        CScale range(0, 1);
        if (buffer->GetXRange(range))
            cursor.SetPosition(range.to, false);
    }
    ApplyCursorMode(mode);
    NotifyCursorChanged();
}

// Without data the mode is left as it was. When PrepareCursorBar fails, the new mode is already
// set but no redraw has been requested.
bool GraphWnd_Static2::ApplyCursorMode(int mode) {
    if (!HasData())
        return false;
    FinishPendingUpdate();
    const int old = cursor.GetMode();
    // Only a change between two switched-on modes keeps the layout: 1 to 4 redraws at level 5,
    // while 0 to 1 or 1 to 0 places the painters again and uses level 4.
    const bool relayout = !(old != 0 && mode != 0);
    cursor.SetMode(mode);
    if (!PrepareCursorBar(mode))
        return false;
    if (relayout)
        PlacePainters();
    const int level = relayout ? 4 : 5;
    FillCursorBarInRows();
    TryRequestUpdate(level);
    return true;
}

// Moves the cursor from outside without calling NotifyCursorChanged. Views other than 1, 3, 4 and
// 5 are only redrawn.
void GraphWnd_Static2::SetCursorValue(double x) {
    if (!buffer)
        return;
    const int view = GetViewType();
    if (view != 1 && view != 3 && view != 4 && view != 5) {
        TryRequestUpdate(5);
        return;
    }
    // With the cursor off, the value switches on the simple cursor at exactly x; the limiting to
    // the data range below applies only to a cursor that is already on.
    if (!HasCursor()) {
        cursor.SetPosition(x, false);
        ApplyCursorMode(1);
        return;
    }
    CINTrendGen_StaticDC* first = buffer->GetGeneratorAt(0);
    CScale range;
    if (!first || !first->GetXRange(range))
        return;
    // The range of the first generator decides for the whole window: with data from 100 to 200, a
    // request for 250 puts the cursor at 200.
    range.Clamp(&x);
    cursor.SetPosition(x, true);
    TryRequestUpdate(5);
}

// A null out turns this into a plain test for a value. On failure a given out holds 0, so the
// caller must go by the result and not by the number.
bool GraphWnd_Static2::GetCursorValue(double* out) const {
    if (out)
        *out = 0;
    if (!buffer)
        return false;
    switch (cursor.GetMode()) {
    case 0: {
        // Until the worker has fitted the time axis its end is the 1 ms it was made with (a
        // summary keeps that over its reload as the place for the cursor): the end of the fit
        // to come instead, the latest reading.
        const CScale& along = CursorScale();
        double end = along.to;
        if (along.IsAutoFit()) {
            CScale range;
            if (!buffer->GetXRange(range))
                return false;
            end = range.to;
        }
        if (out)
            *out = end;
        return true;
    }
    case 1:
    case 4:
        if (out)
            *out = cursor.GetPosition();
        return true;
    // Other modes have no value here, even where HasCursor says the cursor is on.
    default:
        return false;
    }
}

// Only the last output is filled. The first two arguments are ignored and keep whatever the caller
// had in them.
bool GraphWnd_Static2::GetCursorRecordInfo(int*, double*, double* value) {
    return GetCursorValue(value);
}

int GraphWnd_Static2::AlignTime() {
    IGraphTabPage* page = GetParentTab();
    if (!HasCursor() || !page)
        return 0;
    return page->SetCursorValueInOthers(this, cursor.GetPosition());
}

// The bar's items hold texts made for one position, so a moved cursor needs new items and not just
// a refresh. An empty bar is not filled here.
int GraphWnd_Static2::UpdateCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    const int result = cursorBar->UpdateItems();
    if (cursorBar->HasItems() &&
        (cursor.GetPosition() != m_BarPosition || cursor.GetRangeEnd() != m_BarRangeEnd)) {
        // Without this flag FillCursorBar would see the existing items and return without changing
        // them.
        cursorBarRebuild = 1;
        FillCursorBar();
    }
    return result;
}

int GraphWnd_Static2::OnCursorBarEdited(double) {
    if (HasCursor())
        NotifyCursorChanged();
    return 1;
}

// Puts the cursor exactly on the record found for its present position. On false the cursor has
// not moved.
bool GraphWnd_Static2::SnapCursorToPoint() {
    INTrendProvider* first = GetFirstVisibleSeries(series);
    NTrendPoint point{};
    if (!HasCursor() || !first || !first->FindPointAtTime(cursor.GetPosition(), point))
        return false;
    cursor.SetPosition(point.GetX(), false);
    return true;
}

// Steps record by record in the simple mode only; a delta cursor stays put. Every key other than
// Right and Down steps back, so callers must pass arrow keys only.
void GraphWnd_Static2::StepCursor(uint32_t key) {
    if (cursor.GetMode() != 1)
        return;
    INTrendProvider* one = GetFirstVisibleSeries(GetViewType() == 4 ? relationProviders : series);
    if (!one)
        return;
    if (key == ui::VK_RIGHT || key == ui::VK_DOWN)
        one->MoveCursorToNext(&cursor);
    else
        one->MoveCursorToPrevious(&cursor);
    NotifyCursorChanged();
    TryRequestUpdate(5);
}

// ======== The cursor bar ========

int GraphWnd_Static2::FillCursorBar() {
    if (!HasData() || !buffer || buffer->GetCount() < 1 || !cursorBar || !cursorBar->Exists())
        return 0;
    // The request is used up here, before the mode is checked, so the bar is also emptied when the
    // cursor has been switched off.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    const int mode = cursor.GetMode();
    if (cursorBar->HasItems() || (mode != 1 && mode != 4))
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    // The lock is held to the end because the provider lists are walked several times below and
    // must not change between the passes.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    // UpdateCursorBar compares the cursor with these two to tell whether the texts still fit.
    m_BarPosition = cursor.GetPosition();
    m_BarRangeEnd = cursor.GetRangeEnd();
    const int view = GetViewType();
    const QString noUnit;
    const QString valueLabel = Labelled(g_strCommon.Value);
    if (view == 1 || view == 3) {
        // One series supplies the date for the whole bar: the first visible one, or the first in
        // the list when none is visible.
        INTrendProvider* reference = GetFirstVisibleSeries(series);
        if (!reference && !series.empty())
            reference = series.front();
        NTrendPoint at{};
        if (!reference || !reference->FindPointAtTime(cursor.GetPosition(), at))
            return 0;
        const QString timeLabel = Labelled(g_strCommon.DateTime);
        // A range takes two date rows, the start ending in a dash and the end below it without a
        // label.
        if (IsRange(at)) {
            const QString start = FormatMsTime(at.GetX(), true) + QStringLiteral(" -");
            const QString end = FormatMsTime(at.xSecond, true);
            const QString none;
            bar->AddNTrendDateItem(&cursor, kDateTimeDigits, &start, &timeLabel, &noUnit, 1);
            bar->AddNTrendDateItem(&cursor, kDateTimeDigits, &end, &none, &noUnit, 1);
        } else {
            const QString time = FormatMsTime(at.GetX(), true);
            bar->AddNTrendDateItem(&cursor, kDateTimeDigits, &time, &timeLabel, &noUnit, 0);
        }
        const bool coloured = series.size() >= 2 && view != 3;
        for (size_t i = 0; i < series.size(); ++i) {
            INTrendProvider* one = series[i];
            NTrendPoint point{};
            if (!one || !one->FindPointAtTime(cursor.GetPosition(), point))
                break;
            const QString text = IsRange(point)
                                     ? ValueText(point.y) + QStringLiteral(" - ") + ValueText(point.ySecond)
                                     : ValueText(point.y);
            QString unit;
            one->GetAxisUnitText(unit);
            const QString label = i == 0 ? valueLabel : QString();
            const COLORREF colour = colors.GetColor(int(i));
            bar->AddNTrendValYItem(&cursor, one, kValueDigits, &text, &label, &unit, 0,
                                   coloured ? &colour : nullptr, 0);
        }
        if (mode == 4) {
            // DBL_MAX marks a second end that is not set yet; the position then stands in for it
            // and the span is 0. From 5000 to 65000 the span is 60000 ms, shown as 60 seconds, and
            // a part of a second is cut off.
            const double end = cursor.GetRangeEnd() == DBL_MAX ? cursor.GetPosition() : cursor.GetRangeEnd();
            const double span = std::abs(end - cursor.GetPosition());
            const QString delta = FormatSecondsHMS(uint32_t(span / 1000.0));
            const QString deltaLabel = Labelled(g_strCommon.DeltaShort);
            bar->AddNTrendDateDeltaItem(&cursor, kDateTimeDigits, &delta, &deltaLabel, &noUnit, 0);
            for (size_t i = 0; i < series.size(); ++i) {
                INTrendProvider* one = series[i];
                if (!one)
                    continue;
                QString unit;
                one->GetAxisUnitText(unit);
                double z = 0, first = 0, last = 0, found = 0;
                // Both ends must have a value, otherwise the row shows dashes and not a difference
                // against 0. The result keeps its sign, end minus position: from 12 to 9 it is -3,
                // although the time span above is always positive.
                const bool both = one->GetNearestValues(cursor.GetPosition(), z, first, found) &&
                                  one->GetNearestValues(end, z, last, found);
                const QString text = both ? ValueText(last - first) : QStringLiteral("---");
                const QString label = i == 0 ? g_strCommon.DeltaShort + valueLabel : QString();
                const COLORREF colour = colors.GetColor(int(i));
                bar->AddNTrendValYDeltaItem(&cursor, one, kValueDigits, &text, &label, &unit, 0,
                                            coloured ? &colour : nullptr, 0);
            }
        }
        return 1;
    }
    if (view == 4) {
        // Here the date is the cursor's own position, not the time of a record found near it.
        const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
        const QString timeLabel = g_strCommon.DateTime;
        bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &timeLabel, &noUnit, 0);
        bool anyX = false;
        for (INTrendProvider* one : relationProviders) {
            NTrendPoint point{};
            // A provider without a record at the cursor gets no X row, whereas its Y row below
            // stays and shows dashes.
            if (!one || one->GetPointCount() <= 0 || !one->FindPointAtTime(cursor.GetPosition(), point))
                continue;
            const QString text = ValueText(point.z);
            QString unit;
            one->GetXUnitText(unit);
            bar->AddNTrendValXItem(&cursor, one, kValueDigits, &text, &valueLabel, &unit, 0, nullptr);
            anyX = true;
        }
        const bool coloured = relationProviders.size() >= 2;
        for (size_t i = 0; i < relationProviders.size(); ++i) {
            INTrendProvider* one = relationProviders[i];
            if (!one)
                continue;
            NTrendPoint point{};
            const QString text = one->FindPointAtTime(cursor.GetPosition(), point) ? ValueText(point.y)
                                                                                   : QStringLiteral("---");
            QString unit;
            one->GetAxisUnitText(unit);
            // The value label stands on the X rows if there are any; otherwise the first Y row
            // carries it.
            const QString label = i == 0 && !anyX ? valueLabel : QString();
            const COLORREF colour = colors.GetColor(int(i));
            bar->AddNTrendValYItem(&cursor, one, kValueDigits, &text, &label, &unit, 0,
                                   coloured ? &colour : nullptr, 0);
        }
        return 1;
    }
    return 0;
}

// ======== Keys and double clicks ========

void GraphWnd_Static2::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    if (!buffer)
        return;
    activePainter = painter;
    const bool shift = IsShiftKeyDown();
    const bool ctrl = IsCtrlKeyDown();
    // Set only by the keys that select another cell or page. These need the common ending below,
    // whereas StepCursor does its own notifying and redrawing.
    bool tail = false;
    switch (key) {
    case ui::VK_TAB:
        FocusNextWindow();
        return;
    case ui::VK_SPACE:
        FocusDatabaseTree();
        return;
    case ui::VK_PRIOR:
    case ui::VK_NEXT:
        if (buffer->GetCount() >= 2 && GetViewType() == 3) {
            FinishPendingUpdate();
            if (key == ui::VK_NEXT)
                buffer->PageForward();
            else
                buffer->PageBack();
            tail = true;
        }
        break;
    case ui::VK_UP:
    case ui::VK_DOWN:
        // With Shift the vertical arrows change the selected cell, without it they move the
        // cursor. Shift has no effect with a single cell.
        if (shift) {
            if (buffer->GetCount() >= 2) {
                FinishPendingUpdate();
                if (key == ui::VK_UP)
                    buffer->SelectPrevious();
                else
                    buffer->SelectNext();
                tail = true;
            }
            break;
        }
        StepCursor(key);
        break;
    case ui::VK_LEFT:
    case ui::VK_RIGHT:
        StepCursor(key);
        break;
    case 'C':
        if (ctrl)
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    if (!tail)
        return;
    // The old position may lie between the records now selected, so the cursor goes to a real
    // record before others are told its position.
    if (SnapCursorToPoint())
        UpdateCursorBar();
    NotifyCursorChanged();
    NotifyOwnerTab();
    cursorBarRebuild = 1;
    TryRequestUpdate(GetViewType() == 3 ? 2 : 4);
}

void GraphWnd_Static2::OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) {
    if (!graph_rights::CanEditData())
        return;
    double x = 0;
    // AddLabelAtPoint reads this value later when there is no cursor. A click that cannot be
    // converted leaves the previous value.
    if (painter && painter->PixelToValue(&point, &x, nullptr))
        clickValue = x;
    activePainter = painter;
    menuItem.Set(painter, movable);
    if (!buffer)
        return;
    if (flags & kMouseCtrl) {
        const bool onLimit = movable && movable->GetType() == kLimitKind;
        // The message carries no arguments and is handled after this method returns, so the click
        // lives on only in the members set above.
        PostMessage(onLimit ? WM_EDIT_LIMIT_AT_ITEM : WM_ADD_LIMIT_AT_CLICK, 0, 0);
        return;
    }
    if (!CanUseRecordCommands())
        return;
    // A new label would not be seen while the marks are hidden, so the user must first agree to
    // show them; any other answer ends the command with nothing changed.
    if (!GetShowMarks()) {
        const int answer =
            ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle);
        if (answer != ui::IDOK)
            return;
        buffer->SetDisplayMode(1);
        TryRequestUpdate(2);
    }
    if (!painter)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(movable);
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    INTrendProvider* active = trend ? trend->GetActiveProvider() : nullptr;
    // Only a label of the user's own is edited. A double click on anything else, another kind of
    // label included, adds a new one.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        if (!active)
            return;
        QString text;
        int link = 0;
        if (!RunLabelDialog(label, QString(), text, link))
            return;
        label->SetText(text, link ? CMovableLabel::kShowAll : CMovableLabel::kShowBox);
        label->SetHitState(0);
        // The view number is turned into one that starts at zero: view 1 saves under 0, view 3
        // under 2.
        if (active->SaveLabels(GetViewType() - 1, 0))
            TryRequestUpdate(5);
        return;
    }
    AddLabelAtPoint();
}

// ======== Labels ========

bool GraphWnd_Static2::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                      int& link) {
    // An existing label is edited; a null one opens the dialog with the proposed text.
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    // On cancel text and link keep the caller's values.
    if (dialog->DoModal() != ui::IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

// The provider must not be null. The painter and provider types decide whether x is written as a
// date or as a number.
QString GraphWnd_Static2::MakeLabelText(INTrendProvider* one, IGraph* painter, double x, double y) const {
    const QString breakLine = QStringLiteral("; \r\n");
    QString unit;
    // This test has to come before the next one, which looks at the painter alone and would print
    // the X value of a combined provider as a date.
    if (dynamic_cast<CGraphNStatic*>(painter) && dynamic_cast<CNTrendProvider_Combined*>(one)) {
        QString xUnit;
        one->GetXUnitText(xUnit);
        one->GetUnitText(unit);
        return g_strCommon.XShort + QStringLiteral(": ") + ValueText(x) + xUnit + breakLine +
               g_strCommon.YShort + QStringLiteral(": ") + ValueText(y) + QStringLiteral(" ") + unit;
    }
    if (dynamic_cast<CGraphNStatic*>(painter)) {
        one->GetUnitText(unit);
        return FormatFileTimeMs(MsToFileTime(x)) + breakLine + ValueText(y) + QStringLiteral(" ") + unit;
    }
    one->GetUnitText(unit);
    return g_strCommon.XShort + QStringLiteral(": ") + ValueText(x) + unit + breakLine + g_strCommon.YShort +
           QStringLiteral(": ") + ValueText(y) + QStringLiteral(" ") + unit;
}

// The record comes from the cursor if it is on, otherwise from the last click. Cancelling the
// dialog also gives true; false means that no record was found or the label was not added.
bool GraphWnd_Static2::AddLabelAtPoint() {
    if (!buffer)
        return false;
    FinishPendingUpdate();
    auto* trend = dynamic_cast<CGraphNStatic*>(activePainter);
    INTrendProvider* one = trend ? trend->GetActiveProvider() : nullptr;
    if (!one)
        return false;
    const bool combined = dynamic_cast<CNTrendProvider_Combined*>(one) != nullptr;
    const bool overTime = !combined && buffer->GetXAxisKind() == 1;
    NTrendPoint point{};
    if (HasCursor()) {
        if (!one->FindPointAtTime(cursor.GetPosition(), point))
            return false;
    } else if (overTime) {
        if (!one->FindPointAtTime(clickValue, point))
            return false;
    } else {
        // An order, speed or relation axis: the point nearest to the click in axis values.
        CScale yScale;
        trend->GetYScale(&yScale);
        double time = 0;
        // Only the horizontal click value was kept, so the middle of the Y axis stands in for the
        // height. The search yields a time, which then leads to the full record.
        if (!one->FindNearestByValue(nullptr, clickValue, yScale.GetCenter(), time) ||
            !one->FindPointAtTime(time, point))
            return false;
    }
    // The label's anchor must be in the units of the axis: the time on a time axis, z on the
    // others.
    const double x = overTime ? point.GetX() : point.z;
    const double y = point.y;
    const QString proposed = MakeLabelText(one, trend, combined ? x : point.GetX(), y);
    QString text;
    int link = 0;
    if (!RunLabelDialog(nullptr, proposed, text, link))
        return true;
    FocusFirstPainter();
    if (!GetShowMarks())
        buffer->SetDisplayMode(1);
    CScale xs, ys;
    trend->GetXScale(&xs);
    trend->GetYScale(&ys);
    const double span = xs.to - xs.from;
    double placeX = x;
    // Keeps the text box off the edges. On an axis from 0 to 100, a record at 1 gets its box at 3,
    // one at 99 at 89, and one at 50 stays at 50.
    if (placeX - xs.from < 0.02 * span)
        placeX += 0.02 * span;
    if (xs.to - placeX < 0.02 * span)
        placeX -= 0.1 * span;
    // The box sits a tenth of the axis below its top, at 45 on an axis from 0 to 50. The record's
    // own x and y are passed separately as the point it belongs to.
    const double placeY = ys.to - 0.1 * (ys.to - ys.from);
    const bool added = one->AddLabel(text, placeX, placeY, link ? 1 : 0, x, y);
    if (added)
        TryRequestUpdate(5);
    return added;
}

// Labels the record under the cursor in each painter without asking for a text. Only view 1 gets
// labels; in other views the marks are just shown and redrawn.
void GraphWnd_Static2::AddCursorMarks() {
    if (!buffer || !HasCursor())
        return;
    FinishPendingUpdate();
    if (!GetShowMarks())
        buffer->SetDisplayMode(1);
    if (GetViewType() == 1) {
        for (CGraphNStatic* painter : painters) {
            INTrendProvider* one = painter ? painter->GetActiveProvider() : nullptr;
            NTrendPoint point{};
            if (!one || !one->FindPointAtTime(cursor.GetPosition(), point))
                continue;
            if (!dynamic_cast<CNTrendProvider*>(one))
                break;
            const QString text = FormatFileTimeMs(MsToFileTime(point.GetX())) + QStringLiteral("; \r\n") +
                                 ValueText(point.y) + QStringLiteral(" ");
            CScale ys;
            painter->GetYScale(&ys);
            // The box is placed at mid-height of this painter's own axis, with the record as its
            // linked point.
            one->AddLabel(text, point.GetX(), ys.GetCenter(), 1, point.GetX(), point.y);
        }
    }
    TryRequestUpdate(5);
}

void GraphWnd_Static2::SetShowMarks(bool on) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    // Has to be read before the mode is written, or the comparison below would not notice a
    // change.
    const bool was = GetShowMarks();
    buffer->SetDisplayMode(on ? 1 : 0);
    // When nothing changed, the labels need no rebuilding and no redraw is requested.
    if (was == on)
        return;
    for (int i = 0; i < buffer->GetCount(); ++i)
        if (CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(i))
            generator->BuildLabels();
    TryRequestUpdate(2);
}
