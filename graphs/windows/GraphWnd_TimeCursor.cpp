// The time window's cursors: the modes, placing and stepping the cursor, sharing it with the
// other windows of the page, the cursor bar's readouts and the periodic cursor of the machine
// labels.
#include "graphs/windows/GraphWnd_Time.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpectrumConversions.h"
#include "graphs/labels/MachLblDlg_Time.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <mutex>

namespace {

// The width of every value field of the bar, in digits.
constexpr int kValueDigits = 9;

// These modes work with a spacing as well as a position: SetCursorMode gives them a start spacing
// and FillCursorBar shows a delta item for them. The simple mode 1 has a position only.
bool IsBandOrPeriodicMode(int mode) {
    return mode == 4 || mode == 7 || mode == 8 || mode == 9;
}

QString WithColon(const QString& text) {
    return text + QStringLiteral(":");
}

// Positions and spacings are formatted with FreqPrec even where they are times; the measured
// values, the frequency and the order go through ValueText and use ValPrec.
QString PositionText(double x) {
    return FormatValueText(x, g_UserGlobalSettings.FreqPrec);
}

QString ValueText(double v) {
    return FormatValueText(v, g_UserGlobalSettings.ValPrec);
}

bool ShouldShareCursor() {
    return g_UserGlobalSettings.LockCursor != 0;
}

} // namespace

// Falls back to milliseconds for a null line and for a line whose unit is undefined, so callers
// get a unit they can convert with and need no null check first.
k220::PhysicalUnit GraphWnd_Time::GetLineTimeUnit(IProviderTimeLine* line) {
    k220::PhysicalUnit unit = k220::UnitMillisecond;
    if (line) {
        k220::PhysicalUnit own{};
        line->GetXUnit(own);
        if (!k220::IsUnitUndefined(own))
            unit = own;
    }
    return unit;
}

// The result is always above zero, because SetCursorMode divides by it. A null line, a failed
// query, a zero or negative spacing and NaN all give 1.0; the negated comparison is what catches
// NaN.
double GraphWnd_Time::GetLineStep(IProviderTimeLine* line) {
    double step = 1.0;
    if (!line || !line->GetXSpacing(step) || !(step > 0.0))
        return 1.0;
    return step;
}

// The numbers are the mode values compared throughout the class, not positions in the list, so the
// menu order may change but the numbers may not. View 5 stops after the first two modes.
int GraphWnd_Time::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    if (GetView() == 5)
        return 1;
    modes.push_back({7, g_strCursors.Periodic});
    modes.push_back({4, g_strCursors.DeltaRMS});
    modes.push_back({8, g_strCursors.Delta0P});
    modes.push_back({9, g_strCursors.DeltaPP});
    return 1;
}

// Handles a mode picked by the user. Position and spacing are put in range first, because
// ApplyCursorMode only switches the mode and redraws with whatever the cursors hold.
void GraphWnd_Time::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    IGraph* painter = activePainter ? activePainter : GetActivePainter();
    IProviderTimeLine* line = GetPainterTimeLine(painter);
    if (!line)
        line = GetActiveTimeLine();
    // Picking the active mode again switches the cursor off: with mode 7 on, 7 gives 0, while 4
    // gives 4.
    const int next = mode == timeCursor.GetMode() ? 0 : mode;
    if (next != 0) {
        // The step is whole sample intervals, in the line's own unit.
        const double step = GetLineStep(line);
        const double from = timeScale.GetFrom();
        const double span = timeScale.GetMax() - from;
        const double position = timeCursor.GetPosition();
        // A cursor on or outside the scale's ends moves to a tenth of the span, cut to whole
        // samples. From 0 to 1000 with a step of 0.3, 100 / 0.3 is cut to 333 and the cursor lands
        // at 99.9. The negated tests also catch a NaN position.
        if (!(position > from) || !(position < timeScale.GetMax()))
            timeCursor.SetPosition(std::trunc((from + 0.1 * span) / step) * step, false);
        const double tenth = std::trunc(0.1 * span / step) * step;
        // The periodic cursor starts with one period of the line's speed, unless it already has a
        // positive spacing, which is kept.
        if (next == 7 && !(timeCursor.GetSpacing() > 0.0) && line) {
            const double speedHz = line->GetSpeedInUnit(k220::UnitHz);
            if (IsValidNonNegative(speedHz) && speedHz > 0.0) {
                // 1000 / Hz gives milliseconds: 25 Hz is 40 ms. Speeds above 1000 Hz are held at 1
                // ms. The conversion comes after this limit, so the limit is in milliseconds
                // whatever the line's unit is.
                double period = std::max(1000.0 / speedHz, 1.0);
                ConvertUnitValue(period, k220::UnitMillisecond, GetLineTimeUnit(line));
                // This replaces the tenth-of-span position set above: the cursor starts one period
                // from zero.
                timeCursor.SetPosition(period, false);
                timeCursor.SetSidebandSpacing(period, false);
            } else {
                timeCursor.SetSidebandSpacing(tenth, false);
            }
        } else if (IsBandOrPeriodicMode(next) && !(timeCursor.GetSpacing() > 0.0)) {
            // Reached by the delta modes, and by the periodic mode when there is no line to ask
            // for a speed.
            timeCursor.SetSidebandSpacing(tenth, false);
        }
        // View 2 has a second cursor on the spectrum. It is brought into the frequency scale in
        // the same way, but without rounding to a step.
        if (GetView() == 2) {
            const double p = spectrumCursor.GetPosition();
            if (!(p > frequencyScale.GetFrom()) || !(p < frequencyScale.GetMax()))
                spectrumCursor.SetPosition(frequencyScale.GetFrom() +
                                               0.1 * (frequencyScale.GetMax() - frequencyScale.GetFrom()),
                                           false);
        }
    }
    ApplyCursorMode(next);
    // ApplyCursorMode releases the circular data for view 7 only, so view 5 does it here.
    if (GetView() == 5)
        buffer->ReleaseCircularData();
    // AlignCursor returns at once in mode 0, so switching the cursor off is not passed on to the
    // other windows.
    if (ShouldShareCursor())
        AlignCursor();
}

// Sets exactly the mode given, without the toggling of SetCursorMode. AdoptCursor and
// OnCursorRecordKey call it too, after setting position and spacing themselves. It answers false
// without data or when the cursor bar could not be shown or hidden.
bool GraphWnd_Time::ApplyCursorMode(int mode) {
    if (!buffer || !HasData())
        return false;
    FinishPendingUpdate();
    const int old = timeCursor.GetMode();
    // The bar appears or goes only on a change from or to mode 0. Going from 4 to 8 leaves the
    // layout alone, so the painters need no new places.
    const bool barChanges = old == 0 || mode == 0;
    timeCursor.SetMode(mode);
    // The two other cursors follow only the on and off state: time mode 8 gives 2 for the spectrum
    // and 1 for the circular cursor, mode 0 gives 0 for both.
    spectrumCursor.SetMode(mode != 0 ? 2 : 0);
    circularCursor.SetMode(mode != 0 ? 1 : 0);
    if (!ShowCursorBar(mode != 0))
        return false;
    // The level starts at 5 for a plain cursor change, becomes 4 when the painters were moved, and
    // 2 where data that follows the cursor has to be built again. The view test comes last so that
    // its 2 wins over the 4.
    int level = 5;
    if (barChanges) {
        PlacePainters();
        level = 4;
    }
    if (GetView() == 7) {
        circularScaleX.SetAutoFit(1);
        circularScaleY.SetAutoFit(1);
        buffer->ReleaseCircularData();
        level = 2;
    } else if (GetView() == 2) {
        spectrumAmplitudeScale.SetAutoFit(1);
        buffer->ResetSpectra();
        level = 2;
    }
    // Must follow the mode changes above, since the items are chosen by the mode the time cursor
    // has now.
    FillCursorBar();
    TryRequestUpdate(level);
    return true;
}

// The value passed in is ignored; the position is read from timeCursor. Views 2 and 7 drop the
// data that follows the cursor and ask for an update, the other views ask for none here.
int GraphWnd_Time::OnCursorBarEdited(double) {
    if (timeCursor.GetMode() == 0 || !buffer)
        return 0;
    if (ShouldShareCursor())
        AlignCursor();
    const int view = GetView();
    if (view != 5)
        buffer->ReleaseCircularData();
    if (view == 7) {
        circularScaleX.SetAutoFit(1);
        circularScaleY.SetAutoFit(1);
        TryRequestUpdate(2);
    } else if (view == 2) {
        buffer->ResetSpectra();
        spectrumAmplitudeScale.SetAutoFit(1);
        TryRequestUpdate(2);
    }
    return 1;
}

// Moves by one sample interval, or by a tenth of it with Ctrl. Unlike GetLineStep there is no
// fallback to 1.0: without a positive spacing the key does nothing.
void GraphWnd_Time::StepCursorByKey(uint32_t key, IGraph* painter) {
    const int mode = timeCursor.GetMode();
    if (mode < 1 || mode > 10 || !buffer)
        return;
    IProviderTimeLine* line = GetPainterTimeLine(painter ? painter : GetActivePainter());
    double interval = 0.0;
    if (!line || !line->GetXSpacing(interval) || !(interval > 0.0))
        return;
    const double step = IsCtrlKeyDown() ? interval / 10.0 : interval;
    // The position is first rounded to the step grid and then moved. With a step of 0.5, a cursor
    // at 10.2 goes to 10.0 and the right key takes it to 10.5. Any key other than VK_RIGHT counts
    // as left.
    double x = RoundHalfAway(timeCursor.GetPosition() / step) * step;
    x += key == platform::ui::VK_RIGHT ? step : -step;
    // A step beyond the visible scale is dropped and the cursor stays where it was; the update and
    // the sharing below still run.
    if (timeScale.Contains(x))
        timeCursor.SetPosition(x, true);
    if (GetView() == 2) {
        spectrumAmplitudeScale.SetAutoFit(1);
        buffer->ResetSpectra();
        TryRequestUpdate(2);
    } else {
        TryRequestUpdate(5);
    }
    if (ShouldShareCursor())
        AlignCursor();
}

// Sends a copy of the cursor to the other windows of the page. Milliseconds are the common unit
// for the position, as each window's line may have its own: 0.25 in a window with seconds travels
// as 250, and AdoptCursor converts it back to the receiver's unit.
void GraphWnd_Time::AlignCursor() {
    const int mode = timeCursor.GetMode();
    IGraphTabPage* page = GetParentTab();
    IProviderTimeLine* line = GetActiveTimeLine();
    if (mode < 1 || mode > 10 || !page || !line)
        return;
    CCursorDynamic shared = timeCursor;
    // The owner is cleared before the copy's position is changed, so that the change concerns the
    // copy alone. The copy lives only until this method returns, so receivers must not keep its
    // address.
    shared.SetOwner(nullptr);
    double x = timeCursor.GetPosition();
    ConvertUnitValue(x, GetLineTimeUnit(line), k220::UnitMillisecond);
    shared.SetPosition(x, false);
    page->SyncCursorToOthers(this, &shared);
}

// The receiving side of AlignCursor. It answers 0 for a mode this window does not support, for a
// cursor of another class and for a source that is not a time window. It does not call AlignCursor
// itself, which keeps the cursor from being passed round the page.
int GraphWnd_Time::AdoptCursor(ICCursor* cursor, IGraphWnd* source) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    if (!cursor || !SupportsCursorMode(cursor->GetMode()) || !dynamic ||
        !dynamic_cast<GraphWnd_Time*>(source))
        return 0;
    IProviderTimeLine* line = GetActiveTimeLine();
    if (!line)
        return 0;
    const k220::PhysicalUnit unit = GetLineTimeUnit(line);
    double x = dynamic->GetPosition();
    double spacing = dynamic->GetSpacing();
    ConvertUnitValue(x, k220::UnitMillisecond, unit);
    ConvertUnitValue(spacing, k220::UnitMillisecond, unit);
    // A new mode needs the whole of ApplyCursorMode, bar and layout included, so position and
    // spacing are set first. With the same mode only the position, the dependent data and the
    // drawing change.
    if (cursor->GetMode() != timeCursor.GetMode()) {
        timeCursor.SetPosition(x, false);
        timeCursor.SetSidebandSpacing(spacing, false);
        return ApplyCursorMode(cursor->GetMode()) ? 1 : 0;
    }
    timeCursor.SetSidebandSpacing(spacing, false);
    timeCursor.SetPosition(x, true);
    const int view = GetView();
    if (view == 2) {
        spectrumAmplitudeScale.SetAutoFit(1);
        buffer->ResetSpectra();
        TryRequestUpdate(2);
    } else if (view == 7) {
        circularScaleX.SetAutoFit(1);
        circularScaleY.SetAutoFit(1);
        buffer->ReleaseCircularData();
        TryRequestUpdate(2);
    } else {
        TryRequestUpdate(5);
    }
    return 1;
}

// Takes x in milliseconds. A null source is accepted; a source that is a window of another class
// is refused with 0.
int GraphWnd_Time::SetDynamicCursorPosition(double x, IGraphWnd* source) {
    if (source && !dynamic_cast<GraphWnd_Time*>(source))
        return 0;
    IProviderTimeLine* line = GetActiveTimeLine();
    if (!line)
        return 0;
    ConvertUnitValue(x, k220::UnitMillisecond, GetLineTimeUnit(line));
    return MoveDynamicCursor(timeCursor, x);
}

// Adds the read-outs in the order they are to appear, and only when CursorBarNeedsItems asks for
// them. A missing line gives 0; a mode without read-outs gives 1 and leaves the bar empty.
int GraphWnd_Time::FillCursorBar() {
    if (!CursorBarNeedsItems())
        return 0;
    const int mode = timeCursor.GetMode();
    const int view = GetView();
    CCursorbar* bar = GetCursorbar();
    const QString timeLabel = WithColon(g_strCommon.TimeShort);
    const QString freqLabel = WithColon(g_strCommon.FreqShort);
    const QString deltaLabel = WithColon(g_strCommon.DeltaShort);
    const QString valueLabel = WithColon(g_strCommon.Value);
    const QString orderLabel = WithColon(g_strCommon.Order);
    const QString hzText = k220::GetUnitDisplayText(k220::UnitHz);
    const bool band = IsBandOrPeriodicMode(mode);
    if (mode != 1 && !band)
        return 1;

    // The position item of a cursor with the unit text.
    const auto addPosition = [&](ICCursor* cursor, const QString& label, const QString& unit) {
        const QString value = PositionText(cursor->GetPosition());
        bar->AddValXItem(cursor, kValueDigits, &value, &label, &unit, 0);
    };
    // The label and unit may be null, which lets view 3 share one label and one unit among several
    // values.
    const auto addValue = [&](IProviderLine* line, const QString* label, const QString* unit) {
        const QString value = ValueText(line->GetMarkerValue(&timeCursor));
        bar->AddValYItem(&timeCursor, line, kValueDigits, &value, label, unit, 0, 0, nullptr);
    };
    // Adds nothing while there is no spectrum line, so view 2 can show the time read-outs alone.
    const auto addSpectrum = [&] {
        IProviderSpecLine* spectrum = GetSpectrumLine();
        if (!spectrum)
            return;
        const QString unit = spectrum->GetXUnitText();
        addPosition(&spectrumCursor, freqLabel, unit);
        const QString value = ValueText(spectrum->GetMarkerValue(&spectrumCursor));
        const QString yUnit = spectrum->GetYAxisText();
        bar->AddValYItem(&spectrumCursor, spectrum, kValueDigits, &value, &valueLabel, &yUnit, 0, 0, nullptr);
    };

    if (view == 3) {
        // The lock is held while items are added, because the loop works on raw pointers from the
        // provider list.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        std::vector<IProviderTimeLine*> lines;
        for (IDataProvider* provider : providers)
            if (auto* line = dynamic_cast<IProviderTimeLine*>(provider))
                lines.push_back(line);
        auto* first = providers.empty() ? nullptr : dynamic_cast<IProviderLine*>(providers.front());
        if (!first || lines.empty())
            return 0;
        const QString unit = first->GetXUnitText();
        addPosition(&timeCursor, timeLabel, unit);
        if (band) {
            const QString delta = PositionText(std::fabs(timeCursor.GetSpacing()));
            bar->AddDeltaItem(&timeCursor, first, kValueDigits, &delta, &deltaLabel, &unit, 0);
        }
        const QString valueUnit = first->GetYAxisText();
        for (size_t i = 0; i < lines.size(); ++i)
            addValue(lines[i], i == 0 ? &valueLabel : nullptr, i + 1 == lines.size() ? &valueUnit : nullptr);
        double frequency = 0.0;
        if (band &&
            CursorRangeFrequency(&timeCursor, GetLineTimeUnit(lines.front()), k220::UnitHz, frequency)) {
            const QString f = ValueText(frequency);
            bar->AddFreqItem(&timeCursor, first, kValueDigits, &f, &freqLabel, &hzText, 0, 0);
        }
        cursorBar->FitToParentWidth();
        return 1;
    }
    // View 5 shows the band position in milliseconds. Otherwise it uses the circular cursor, whose
    // angle item is added with an empty value text.
    if (view == 5) {
        IProviderPolar* circular = GetCircularProvider();
        if (band) {
            const QString ms = k220::GetUnitDisplayText(k220::UnitMillisecond);
            addPosition(&timeCursor, timeLabel, ms);
        } else if (circular) {
            addPosition(&circularCursor, timeLabel, circular->GetTimeUnitText());
            const QString empty;
            const QString angle = QStringLiteral(" ∠");
            const QString degree = QStringLiteral("°");
            bar->AddPolXYItem(&circularCursor, circular, kValueDigits, &empty, &angle, &degree, 0);
        }
        cursorBar->FitToParentWidth();
        return 1;
    }
    IProviderTimeLine* line = GetActiveTimeLine();
    if (!line)
        return 0;
    const QString timeUnit = line->GetXUnitText();
    const QString valueUnit = line->GetYAxisText();
    addPosition(&timeCursor, timeLabel, timeUnit);
    if (band) {
        // The delta item precedes the value, the frequency and order items follow it.
        const QString delta = PositionText(std::fabs(timeCursor.GetSpacing()));
        bar->AddDeltaItem(&timeCursor, line, kValueDigits, &delta, &deltaLabel, &timeUnit, 0);
        addValue(line, &valueLabel, &valueUnit);
        double frequency = 0.0;
        if (CursorRangeFrequency(&timeCursor, GetLineTimeUnit(line), k220::UnitHz, frequency)) {
            const QString f = ValueText(frequency);
            bar->AddFreqItem(&timeCursor, line, kValueDigits, &f, &freqLabel, &hzText, 0, 0);
            const double speed = line->GetSpeedInUnit(k220::UnitHz);
            // The order is the frequency divided by the speed: 50 Hz at 25 Hz is order 2. Zero,
            // negative, NaN and infinite speeds fail this test and leave the order item out.
            if (speed > 0.0 && speed < DBL_MAX) {
                const QString o = ValueText(frequency / speed);
                const QString none;
                bar->AddTmCurOrdItem(&timeCursor, line, kValueDigits, &o, &orderLabel, &none, 0, 0);
            }
        }
    } else {
        addValue(line, &valueLabel, &valueUnit);
    }
    if (view == 2)
        addSpectrum();
    cursorBar->FitToParentWidth();
    return 1;
}

// Called after a step to another record or cell while the machine label dialog is open. It sets
// the periodic cursor to the first label frequency at the new record's speed; the key itself is
// not used.
void GraphWnd_Time::OnCursorRecordKey(uint32_t) {
    if (!machineLabelDlg || !buffer || !HasData())
        return;
    CRecTime* record = buffer->GetActiveRecord();
    CDataCell* cell = GetActiveDataCell();
    if (!record || !cell || !IsValidNonNegative(record->GetSpeed()) || !cell->GetMachine())
        return;
    CBranch* machine = cell->GetMachine();
    double factor = 1.0;
    // The factor converts between the speed at the cell's branch and that of the machine. Zero is
    // refused because the record's speed is divided by it: a speed of 50 with a factor of 2 asks
    // for labels at 25.
    if (!GetSpeedFactorToAncestor(cell->GetParent(), machine, factor) || factor == 0.0)
        return;
    std::vector<double> frequencies;
    for (const CMachLblDlg_Time::Label& label :
         machineLabelDlg->GetLabels(machine, record->GetSpeed() / factor))
        frequencies.push_back(label.second);
    if (frequencies.empty() || !(frequencies.front() > 0.0))
        return;
    // A cursor that was off gets a start position of about a tenth of the record: 4000 samples of
    // 0.25 with a start of 0 give 100. A cursor already on keeps its place.
    if (timeCursor.GetMode() == 0) {
        double start = 0.0;
        if (IProviderTimeLine* line = GetActiveTimeLine())
            line->GetXStart(start);
        const double length = double(record->GetDataLength()) * record->GetDataStep();
        timeCursor.SetPosition((length - start) / 10.0, true);
    }
    // The frequency becomes its period, so 50 Hz gives 20.
    timeCursor.SetSidebandSpacing(1000.0 / frequencies.front(), false);
    // SetCursorMode would not do here: with mode 7 already on, it would switch the cursor off at
    // every second step.
    ApplyCursorMode(7);
}
