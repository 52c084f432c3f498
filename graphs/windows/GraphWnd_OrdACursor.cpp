// The order-analysis window's cursors and keys: the x cursor's modes and its bar, the trend
// and polar cursors that select records, the cursor shared with the page's other windows, the
// cursor and record keys, and the order keys of the polar plot.
#include "graphs/windows/GraphWnd_OrdA.h"

#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/OrdAPolar.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QThread>

#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The width of every value field of the bar, in digits.
constexpr int kValueDigits = 9;

QString WithColon(const QString& text) {
    return text + QStringLiteral(":");
}

// A setting of the user, read anew on each call, so a change takes effect with the next cursor
// step.
bool ShouldShareCursor() {
    return g_UserGlobalSettings.LockCursor != 0;
}

} // namespace

// Replaces whatever the caller's list held with the two modes of this window, off (0) and single
// (1).
int GraphWnd_OrdA::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    return 1;
}

// Tells whether labels can be added at a cursor. The orbit and the two polar views count as having
// none here, even though the arrow keys still move the x cursor in view 9.
bool GraphWnd_OrdA::HasCursor() const {
    const int view = GetView();
    const int mode = xCursor.GetMode();
    return buffer && mode >= 1 && mode <= 10 && view != 7 && view != 8 && view != 9;
}

int GraphWnd_OrdA::UpdateCursorBar() {
    // The cursors tell their owner from the worker too; the bar is read on the GUI thread.
    if (QThread::currentThread() != thread()) {
        // Queued to this window's thread, so the worker does not wait and gets 0 at once. As the
        // window is the context object, Qt drops the call if the window is destroyed before it
        // runs.
        QMetaObject::invokeMethod(
            this, [this] { UpdateCursorBar(); }, Qt::QueuedConnection);
        return 0;
    }
    if (cursorBar && cursorBar->Exists())
        return cursorBar->UpdateItems();
    return 0;
}

void GraphWnd_OrdA::PlaceCursorInitially(IProviderOrdALine* line) {
    // A position of -1 means never placed; a cursor that has a position keeps it, so switching it
    // off and on returns to the same order.
    if (xCursor.GetPosition() != -1 || !line)
        return;
    // A tenth into the axis and then onto the line's nearest point: with an axis from 0 to 20 it
    // starts at 2. If the line finds no point, the unsnapped value stays.
    double x = xScale.GetFrom() + 0.1 * (xScale.GetMax() - xScale.GetFrom());
    double nearest = x;
    double value = 0;
    int index = 0;
    if (line->FindNearestValue(x, &nearest, &value, &index))
        x = nearest;
    xCursor.SetPosition(x, false);
}

// Switches the cursor, and choosing the current mode again turns it off: with mode 1 active, a
// call with 1 gives 0. Without a usable line the method returns before the x cursor's mode
// changes.
void GraphWnd_OrdA::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    const int next = mode == xCursor.GetMode() ? 0 : mode;
    polarCursor.SetMode(next);
    const int view = GetView();
    if (view == 5)
        return;
    if (view == 8 || view == 9) {
        if (next == 0)
            polarCursor.SetMode(0);
        if (!amplitudeLine || !polarProvider)
            return;
        // Both cursors are placed together the first time only. The polar cursor's position is a
        // time, so it starts at the record that the amplitude line shows.
        if (xCursor.GetPosition() == -1) {
            PlaceCursorInitially(amplitudeLine);
            polarCursor.SetPosition(amplitudeLine->GetRecordTime(), true);
        }
    } else {
        // The waterfall and the stacked view draw a list of lines, so the cursor is placed on the
        // active one among them.
        IProviderOrdALine* line = view == 4 || view == 6 ? GetActiveListLine() : amplitudeLine;
        if (!line)
            return;
        PlaceCursorInitially(line);
    }
    ApplyCursorMode(next);
    // Shared last, so the other windows receive the mode and the position that now apply here.
    if (ShouldShareCursor())
        AlignCursor();
}

// Sets the mode, shows or hides the bar and asks for the update that fits. Returns false without
// data, or when the bar call fails; in that second case the mode has already changed.
bool GraphWnd_OrdA::ApplyCursorMode(int mode) {
    if (!buffer || !HasData())
        return false;
    FinishPendingUpdate();
    // Must be worked out before the mode is overwritten. Going from 0 to 1 or back makes the bar
    // appear or vanish, which alters the room for the plots, so they are placed again; a change
    // between two active modes does not need that.
    const bool replace = xCursor.GetMode() == 0 || mode == 0;
    xCursor.SetMode(mode);
    if (!ShowCursorBar(mode != 0))
        return false;
    int level = 5;
    if (replace) {
        PlacePainters();
        level = 4;
    }
    const int view = GetView();
    // The trend views show the order at the cursor, so a new mode can mean other trend data. They
    // get a full update and leave here before the bar is filled directly.
    if (view == 3 || view == 10) {
        buffer->RefreshTrendProviders();
        buffer->ReleaseOlderTrendData();
        ResetTrendScales();
        TryRequestUpdate(2);
        return true;
    }
    FillCursorBar();
    TryRequestUpdate(level);
    return true;
}

// The edited value itself is not needed: the bar's x field is bound to the x cursor, so the cursor
// is handled like a moved one.
int GraphWnd_OrdA::OnCursorBarEdited(double) {
    return CursorMoved(&xCursor);
}

void GraphWnd_OrdA::OnPainterCursorReleased(ICCursor* cursor) {
    CursorMoved(cursor);
}

void GraphWnd_OrdA::OnCursorChanged(ICCursor* cursor) {
    CursorMoved(cursor);
}

// Carries a cursor's move into the rest of the window. What it means depends on the view: in trend
// and polar plots one cursor selects a record by time and the x cursor selects the order, while
// the line views only pass the position on.
int GraphWnd_OrdA::CursorMoved(ICCursor* cursor) {
    if (!buffer) {
        AlignCursor();
        return 0;
    }
    // Compared as base pointers, so the addresses match whatever the layout of the derived cursor
    // class.
    const bool isX = cursor == static_cast<ICCursor*>(&xCursor);
    switch (GetView()) {
    case 3:
    case 10:
        if (cursor && (cursor == static_cast<ICCursor*>(&trendCursor) ||
                       cursor == static_cast<ICCursor*>(&nTrendCursor))) {
            // The position of a trend cursor is a time; the record nearest to it becomes the
            // current one, and then the other windows are told.
            SetCursorValue(cursor->GetPosition());
            NotifyCursorChanged();
        } else if (isX) {
            // Another order means another trend. The running update is finished first, then the
            // providers are renewed, the older data is released and the trend axes are fitted to
            // the new values.
            FinishPendingUpdate();
            buffer->RefreshTrendProviders();
            buffer->ReleaseOlderTrendData();
            for (CScale* scale : trendScales)
                scale->SetAutoFit(1);
            trendUnitScales.SetAutoFitAll(1);
            {
                // The lock covers only the computing of the scales, which reads the providers; it
                // is released before the update is requested.
                std::lock_guard<QRecursiveMutex> guard(providerLock);
                ComputeTrendScales();
            }
            TryRequestUpdate(4);
        }
        return 1;
    case 7:
        orbitXScale.SetAutoFit(1);
        orbitYScale.SetAutoFit(1);
        return 1;
    case 8:
    case 9:
        // On the polar plot the radius is time, so its cursor selects a record, just as the trend
        // cursors do.
        if (cursor == static_cast<ICCursor*>(&polarCursor)) {
            SetCursorValue(cursor->GetPosition());
            NotifyCursorChanged();
        } else if (isX) {
            if (auto* polar = dynamic_cast<CProviderPolarByOrd*>(polarProvider)) {
                // The x cursor gives the order whose amplitude and phase over time the polar plot
                // draws, so both of its axes are fitted again.
                polar->SetOrder(xCursor.GetPosition());
                polarXScale.SetAutoFit(1);
                polarYScale.SetAutoFit(1);
                TryRequestUpdate(3);
            }
        }
        return 1;
    case 5:
        return 1;
    default:
        AlignCursor();
        return 1;
    }
}

// Passes the x cursor to the page's other windows. Mode 0 is not passed on, so switching the
// cursor off here leaves theirs alone.
void GraphWnd_OrdA::AlignCursor() {
    const int mode = xCursor.GetMode();
    IGraphTabPage* page = GetParentTab();
    if (mode < 1 || mode > 10 || !page)
        return;
    page->SyncCursorToOthers(this, &xCursor);
}

// Takes over a cursor from another window. Modes this window does not support are refused with 0
// and its own cursor is left unchanged.
int GraphWnd_OrdA::AdoptCursor(ICCursor* cursor, IGraphWnd* source) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    if (!cursor || !source || !dynamic || !SupportsCursorMode(cursor->GetMode()))
        return 0;
    // With the same mode it is enough to move the cursor and redraw. With another mode the
    // position is set first, so that ApplyCursorMode fills the bar for the adopted place.
    if (cursor->GetMode() == xCursor.GetMode()) {
        xCursor.SetSidebandSpacing(dynamic->GetSpacing(), false);
        xCursor.SetPosition(dynamic->GetPosition(), true);
        TryRequestUpdate(5);
        return 1;
    }
    xCursor.SetPosition(dynamic->GetPosition(), false);
    xCursor.SetSidebandSpacing(dynamic->GetSpacing(), false);
    return ApplyCursorMode(cursor->GetMode()) ? 1 : 0;
}

int GraphWnd_OrdA::SetDynamicCursorPosition(double x, IGraphWnd* source) {
    // The x of another kind of window need not be an order, so only order windows may move this
    // cursor; a null source is accepted.
    if (source && !dynamic_cast<GraphWnd_OrdA*>(source))
        return 0;
    return MoveDynamicCursor(xCursor, x);
}

// ======== The cursor bar ========

int GraphWnd_OrdA::FillCursorBar() {
    // Skips the work while the bar has no need of items. Otherwise the result is 1 if fields were
    // added for the current view and 0 if a line, provider or mode it needs is absent.
    if (!CursorBarNeedsItems())
        return 0;
    CCursorbar* bar = GetCursorbar();
    const int view = GetView();
    // Held to the end, since the lines and providers are read throughout while the worker may
    // replace them.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (view == 7) {
        auto* orbit = dynamic_cast<CProviderOrdFOrbit*>(orbitProvider);
        if (!orbit)
            return 0;
        std::vector<CProviderOrdFOrbit::Component> components;
        orbit->GetComponents(components);
        for (OrderEntry& entry : orderList) {
            // Cleared first, so an order that has vanished from the orbit's components also loses
            // its check box.
            entry.present = 0;
            for (const CProviderOrdFOrbit::Component& c : components)
                if (c.order == entry.order)
                    entry.present = 1;
        }
        bool any = false;
        for (OrderEntry& entry : orderList) {
            if (!entry.present)
                continue;
            const QString label = FormatValueText(entry.order, 10);
            // The call stands left of the || on purpose: the other way round, no further box would
            // be added once the first had succeeded. The box is given the address of the entry's
            // flag and not a copy.
            any = bar->AddCheckBoxItem(&entry.enabled, &label) || any;
        }
        cursorBar->FitToParentWidth();
        return any ? 1 : 0;
    }
    // The number fields exist for the single cursor only.
    if (xCursor.GetMode() != 1)
        return 0;
    const QString freqLabel = WithColon(g_strCommon.FreqShort);
    const auto addX = [&](IProviderLine* line, int readOnly) {
        const QString value = FormatValueText(xCursor.GetPosition(), g_UserGlobalSettings.FreqPrec);
        const QString unit = line->GetXUnitText();
        bar->AddValXItem(&xCursor, kValueDigits, &value, &freqLabel, &unit, readOnly);
    };
    const auto valueText = [this](IProviderLine* line) {
        return FormatValueText(line->GetMarkerValue(&xCursor), g_UserGlobalSettings.ValPrec);
    };
    // A null label or unit leaves that text out, which lets several values share one label in the
    // stacked view.
    const auto addY = [&](IProviderLine* line, const QString* label, const QString* unit, int highlight) {
        const QString value = valueText(line);
        bar->AddValYItem(&xCursor, line, kValueDigits, &value, label, unit, 1, highlight, nullptr);
    };
    // Only this window's own line class knows its record; for any other line, or one without a
    // record, the answer is no.
    const auto hasMinMax = [](IProviderOrdALine* line) {
        auto* own = dynamic_cast<CProvideOrdALine*>(line);
        return own && own->GetRecord() && own->GetRecord()->HasMinMax();
    };
    const auto addMinMax = [&](IProviderOrdALine* line) {
        auto* own = dynamic_cast<CProvideOrdALine*>(line);
        if (!own || !hasMinMax(line))
            return;
        const QString unit = line->GetYAxisText();
        double v = 0;
        const QString minLabel = WithColon(g_strCommon.Min);
        // If the line has no lower value at the cursor the text is empty, but the field is still
        // added, so the bar keeps its layout as the cursor moves. The upper value is handled
        // alike.
        const QString minText =
            own->GetLowerAt(&xCursor, v) ? FormatValueText(v, g_UserGlobalSettings.ValPrec) : QString();
        bar->AddOrdAMinItem(&xCursor, line, kValueDigits, &minText, &minLabel, &unit, 1, 0, nullptr);
        const QString maxLabel = WithColon(g_strCommon.Max);
        const QString maxText =
            own->GetUpperAt(&xCursor, v) ? FormatValueText(v, g_UserGlobalSettings.ValPrec) : QString();
        bar->AddOrdAMaxItem(&xCursor, line, kValueDigits, &maxText, &maxLabel, &unit, 1, 0, nullptr);
    };
    const auto amplitudeLabel = [&](IProviderOrdALine* line) {
        // A record with minimum and maximum shows its main value as the average, so the three
        // fields can be told apart.
        return WithColon(hasMinMax(line) ? g_strCommon.AVG : g_strCommon.Ampl);
    };
    bool built = false;
    switch (view) {
    case 1:
    case 3:
    case 2:
    case 10: {
        // The views with a phase are filled only when both lines exist; otherwise no field is
        // added and 0 is returned.
        if (!amplitudeLine || ((view == 2 || view == 10) && !phaseLine))
            break;
        addX(amplitudeLine, 1);
        const QString label = amplitudeLabel(amplitudeLine);
        const QString unit = amplitudeLine->GetYAxisText();
        addY(amplitudeLine, &label, &unit, 0);
        if (view == 2 || view == 10) {
            const QString phaseUnit = phaseLine->GetYAxisText();
            addY(phaseLine, nullptr, &phaseUnit, 0);
        }
        addMinMax(amplitudeLine);
        built = true;
        break;
    }
    case 4: {
        IProviderOrdALine* line = nullptr;
        for (IProviderOrdALine* candidate : lineList) {
            // A requested abort ends the search, and the bar is then left without fields in this
            // pass.
            if (abortRequested.load())
                break;
            if (candidate && candidate->IsActiveRecord()) {
                line = candidate;
                break;
            }
        }
        if (!line)
            break;
        addX(line, 1);
        const QString label = WithColon(g_strCommon.Ampl);
        const QString unit = line->GetYAxisText();
        addY(line, &label, &unit, 0);
        built = true;
        break;
    }
    case 6: {
        if (lineList.empty() || !lineList.front())
            break;
        IProviderOrdALine* first = lineList.front();
        // The one view where the x field can be edited; the others pass 1 for read-only.
        addX(first, 0);
        const QString label = WithColon(g_strCommon.Ampl);
        const QString unit = first->GetYAxisText();
        // The label goes to the first value and the unit to the last: with three lines the first
        // carries the label, the second neither and the third the unit. Null lines are skipped.
        for (size_t i = 0; i < lineList.size(); ++i)
            if (lineList[i])
                addY(lineList[i], i == 0 ? &label : nullptr, i + 1 == lineList.size() ? &unit : nullptr, 1);
        built = true;
        break;
    }
    case 8:
    case 9: {
        if (!amplitudeLine || !polarProvider || !phaseLine)
            break;
        addX(amplitudeLine, 1);
        const QString label = amplitudeLabel(amplitudeLine);
        const QString unit = amplitudeLine->GetYAxisText();
        addY(amplitudeLine, &label, &unit, 0);
        const QString phaseLabel = WithColon(g_strCommon.Phase);
        const QString phaseUnit = phaseLine->GetYAxisText();
        addY(phaseLine, &phaseLabel, &phaseUnit, 0);
        addMinMax(amplitudeLine);
        built = true;
        break;
    }
    default:
        break;
    }
    if (built)
        cursorBar->FitToParentWidth();
    return built ? 1 : 0;
}

// ======== Keys ========

void GraphWnd_OrdA::OnOtherPainterKey(uint32_t key) {
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        SelectPolarOrderByKey(key);
}

// Moves the current record with the up, down and page keys, tells the other windows and asks for
// the update the view needs. Other keys return before anything is announced.
void GraphWnd_OrdA::StepRecordsByKey(uint32_t key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    const int view = GetView();
    const bool waterfall = view == 4;
    const int page = GetStackedCount();
    switch (key) {
    case VK_UP:
        // The waterfall steps the opposite way, and there the page keys move by one record like
        // the arrows. Elsewhere a page is the number of stacked plots, so with 4 of them page down
        // advances 4 records.
        waterfall ? buffer->NextRecord() : buffer->PreviousRecord();
        break;
    case VK_DOWN:
        waterfall ? buffer->PreviousRecord() : buffer->NextRecord();
        break;
    case VK_PRIOR:
        waterfall ? buffer->NextRecord() : buffer->StepRecords(-page);
        break;
    case VK_NEXT:
        waterfall ? buffer->PreviousRecord() : buffer->StepRecords(page);
        break;
    default:
        return;
    }
    NotifyCursorChanged();
    PostRefresh();
    const bool fit = !IsFixedScaleType();
    switch (view) {
    case 4:
        cursorBarRebuild = 1;
        // With several sources the step may lead into another one, so the data is rebuilt and,
        // unless fixed, refitted. Within a single source a redraw is enough.
        if (buffer->GetVectorCount() >= 2) {
            if (fit) {
                amplitudeScale.SetAutoFit(1);
                phaseScale.SetAutoFit(1);
            }
            TryRequestUpdate(2);
        } else {
            TryRequestUpdate(5);
        }
        break;
    case 5:
        break;
    case 7:
        if (fit) {
            orbitXScale.SetAutoFit(1);
            orbitYScale.SetAutoFit(1);
        }
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
        break;
    default:
        if (fit) {
            amplitudeScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
        break;
    }
}

// Moves between the cells shown together, so it needs at least two of them. CellStepForKey turns
// the key into a signed step, and a key it does not know changes nothing.
void GraphWnd_OrdA::StepCellsByKey(uint32_t key) {
    if (!buffer || buffer->GetVectorCount() < 2)
        return;
    FinishPendingUpdate();
    const int view = GetView();
    const int page = GetStackedCount();
    int step = 0;
    if (!CellStepForKey(key, view == 4, page, step))
        return;
    buffer->StepCurrentSource(step);
    NotifyOwnerTab();
    PostRefresh();
    switch (view) {
    case 1:
    case 2:
    case 6:
        if (!IsFixedScaleType()) {
            amplitudeScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
        break;
    // The waterfall is only redrawn with a new bar, without refitting its scales.
    case 4:
        cursorBarRebuild = 1;
        TryRequestUpdate(5);
        break;
    case 7:
        break;
    default:
        TryRequestUpdate(2);
        break;
    }
}

// Moves the single cursor to the neighbouring point of the line under the painter: the left arrow
// goes back and any other key forward.
void GraphWnd_OrdA::StepCursorByKey(uint32_t key, IGraph* painter) {
    if (!buffer || xCursor.GetMode() != 1)
        return;
    const int view = GetView();
    const bool lineView = view == 1 || view == 2 || view == 3 || view == 4 || view == 6 || view == 10;
    if (!lineView && view != 9)
        return;
    IProviderOrdALine* line = GetPainterLine(painter);
    if (!line)
        return;
    const double position = xCursor.GetPosition();
    const double x = key == VK_LEFT ? line->GetPrevX(position) : line->GetNextX(position);
    // A point outside the visible axis is not taken, so the cursor stops at the edge of the zoomed
    // range.
    if (xScale.Contains(x))
        xCursor.SetPosition(x, true);
    // In these views the cursor selects the order for the trend or the polar plot, and CursorMoved
    // requests the matching update itself.
    if (view == 3 || view == 10 || view == 9) {
        CursorMoved(&xCursor);
        return;
    }
    TryRequestUpdate(5);
    if (ShouldShareCursor())
        AlignCursor();
}

void GraphWnd_OrdA::SelectPolarOrderByKey(uint32_t key) {
    const int view = GetView();
    auto* polar = dynamic_cast<CProviderPolarByOrd*>(polarProvider);
    if ((view != 8 && view != 9) || !polar)
        return;
    // Key 0 stands for the half order and the others for their own digit: 0 gives 0.5 and 3 gives
    // 3.0. The caller lets only the number pad's digits through, which the subtraction relies on.
    const double order = key == VK_NUMPAD0 ? 0.5 : double(key - VK_NUMPAD0);
    FinishPendingUpdate();
    // If the provider does not accept the order, scales, bar and plot stay as they are.
    if (!polar->SetOrder(order))
        return;
    polarXScale.SetAutoFit(1);
    polarYScale.SetAutoFit(1);
    cursorBarRebuild = 1;
    TryRequestUpdate(2);
}

// ======== The record cursor shared with the other windows ========

void GraphWnd_OrdA::SetCursorValue(double time) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SelectNearestRecord(time);
    PostRefresh();
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    switch (GetView()) {
    // A redraw is enough for the waterfall; the other views load the new record and are refitted
    // unless the user has fixed the scales.
    case 4:
        TryRequestUpdate(5);
        return;
    case 5:
        return;
    default:
        if (!IsFixedScaleType())
            for (CScale* scale : {&amplitudeScale, &phaseScale, &orbitXScale, &orbitYScale})
                scale->SetAutoFit(1);
        TryRequestUpdate(2);
        return;
    }
}
