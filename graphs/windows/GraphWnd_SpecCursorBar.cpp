// The spectrum window's cursor-bar read-outs for each cursor mode and view, the frequency units
// they rely on, and the cursor in physical units for the other windows of the page.
#include "graphs/windows/GraphWnd_Spec.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/UnitConversion.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <mutex>

namespace {

// The value field of every item is as wide as nine "0".
constexpr int kItemWidth = 9;

QString Label(const QString& text) {
    return text + QStringLiteral(":");
}

// Ordinary values use ValPrec; the cursor frequency and its alternate bypass this helper and use
// FreqPrec.
QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The band of the provider that the band cursor names; null when there is none.
CMovableBand* CursorBandOf(IProviderSpecLine* provider, const CCursorDynamic& cursor) {
    // A null provider, or one that is not an amplitude provider, makes the cast yield null, so
    // callers may pass either and simply get no band.
    auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(provider);
    std::vector<CMovableBand*>* bands = amplitude ? amplitude->GetBandOverlays() : nullptr;
    if (!bands)
        return nullptr;
    // Bands are matched by title against the cursor's label; null entries are skipped and the
    // first match wins when two bands share a title.
    for (CMovableBand* band : *bands)
        if (band && band->m_Title == cursor.GetLabel())
            return band;
    return nullptr;
}

// Builds the items of one bar in the order they are added.
class BarItems {
public:
    // The three pointers are borrowed, and the object lives only for one FillCursorBar call.
    BarItems(CCursorbar* bar, CCursorDynamic* cursor, GraphWnd_Spec* window)
        : m_Bar(bar), m_Cursor(cursor), m_Window(window) {}

    // The label switches to quefrency on request, while the unit text comes from the provider in
    // both cases.
    void X(IProviderSpecLine* p, bool quefrency) {
        const QString value = FormatValueText(m_Cursor->GetPosition(), g_UserGlobalSettings.FreqPrec);
        const QString label = Label(quefrency ? g_strCommon.QuefrencyShort : g_strCommon.FreqShort);
        const QString unit = p->GetXUnitText();
        m_Bar->AddValXItem(m_Cursor, kItemWidth, &value, &label, &unit, 0);
    }
    // False when the branch ends here (a defined unit without alternate or conversion).
    bool Alt() {
        const k220::PhysicalUnit u = m_Window->GetXUnit();
        // An undefined axis unit adds no item but still returns true, so the caller goes on with
        // the rest of its layout.
        if (k220::IsUnitUndefined(u))
            return true;
        k220::PhysicalUnit w;
        double x = m_Cursor->GetPosition();
        // The order of the two tests matters: w is set only when an alternate exists, and the
        // conversion then rewrites x in place. With UnitsSystem other than 1, a cursor at 25 Hz
        // becomes 1500 RPM; with 1 the same figure is shown as CPM.
        if (!GraphWnd_Spec::GetAlternateFrequencyUnit(u, w) || !ConvertUnitValue(x, u, w))
            return false;
        // In the frequency's precision, as the item reads it at each update.
        const QString value = FormatValueText(x, g_UserGlobalSettings.FreqPrec);
        const QString unit = UnitToText(w);
        m_Bar->AddValXUniItem(m_Cursor, u, w, kItemWidth, &value, nullptr, &unit, 1);
        return true;
    }
    // Adds the cursor position as a multiple of the running speed. Without a usable speed or order
    // it adds nothing and does not tell the caller, so the other items still follow.
    void Ord(IProviderSpecLine* p, const QString* unit) {
        double order = 0.0;
        const double speed = p->GetSpeedInUnit(k220::UnitHz);
        // Written as negated comparisons so that a NaN speed is rejected too, along with zero,
        // negative and infinite speeds.
        if (!(speed > 0.0) || !(speed < DBL_MAX) || !p->GetOrderAtMarker(m_Cursor, order))
            return;
        const QString value = ValueText(order);
        const QString label = Label(g_strCommon.Order);
        m_Bar->AddOrdCursItem(m_Cursor, p, kItemWidth, &value, &label, unit, 1, 0);
    }
    // The multi-record views pass perRecord as 1, the others leave it 0. A null label or a false
    // showUnit leaves that part out, which lets List print them once for a whole column of values.
    void Y(IProviderSpecLine* p, const QString* label, bool showUnit = true, int perRecord = 0,
           const COLORREF* colour = nullptr) {
        const QString value = CursorLineValueText(*m_Cursor, p);
        const QString unit = GraphWnd_Spec::YUnitText(p);
        m_Bar->AddValYItem(m_Cursor, p, kItemWidth, &value, label, showUnit ? &unit : nullptr, 1, perRecord,
                           colour);
    }
    // Gives the marker in the user's frequency unit and again in the speed unit, unless both
    // settings name the same one. With Hz and RPM set, a marker at 25 Hz yields 25 and 1500.
    void Freq(IProviderSpecLine* p) {
        double hz = 0.0;
        if (!p->MarkerToFrequency(m_Cursor, hz))
            return;
        AddInUnit(p, hz, g_UserGlobalSettings.Frequency);
        if (!k220::UnitsEqual(g_UserGlobalSettings.Speed, g_UserGlobalSettings.Frequency))
            AddInUnit(p, hz, g_UserGlobalSettings.Speed);
    }
    void Delta(IProviderSpecLine* p) {
        // The spacing may be signed, so only its size is shown.
        const QString value = ValueText(std::fabs(m_Cursor->GetSpacing()));
        const QString label = Label(g_strCommon.DeltaShort);
        const QString unit = p->GetXUnitText();
        m_Bar->AddDeltaItem(m_Cursor, p, kItemWidth, &value, &label, &unit, 0);
    }
    void HDelta(IProviderSpecLine* p) {
        CScale range;
        p->GetXRange(range);
        // The distance runs from the start of the provider's X range, not from zero: with a range
        // starting at 10 and the cursor at 35 it reads 25. The absolute value keeps it positive
        // when the cursor lies left of the start.
        const QString value = ValueText(std::fabs(m_Cursor->GetPosition() - range.GetFrom()));
        const QString label = Label(g_strCommon.DeltaShort);
        const QString unit = p->GetXUnitText();
        m_Bar->AddHarmDeltaItem(m_Cursor, p, kItemWidth, &value, &label, &unit, 1);
    }
    // Complements Delta, which shows the spacing in the axis unit: here the same width appears as
    // a frequency when the axis unit is undefined, and in orders when it is defined.
    void DSpacing(IProviderSpecLine* p) {
        const QString label = Label(g_strCommon.DeltaShort);
        double hz = 0.0;
        if (!p->WidthToFrequency(m_Cursor, hz))
            return;
        if (k220::IsUnitUndefined(m_Window->GetXUnit())) {
            double value = hz;
            if (!ConvertUnitValue(value, k220::UnitHz, g_UserGlobalSettings.Frequency))
                return;
            const QString text = ValueText(value);
            m_Bar->AddXDeltaCursUnitItem(m_Cursor, p, kItemWidth, &text, &label,
                                         g_UserGlobalSettings.Frequency);
            return;
        }
        const double speed = p->GetSpeedInUnit(k220::UnitHz);
        if (!(speed > 0.0) || !(speed < DBL_MAX))
            return;
        // Width over running speed gives orders: 50 Hz at a speed of 25 Hz reads 2. The speed test
        // above keeps zero out of the division.
        const QString text = ValueText(hz / speed);
        const QString unit = g_strUnits.xOrd;
        m_Bar->AddOrdDeltaCursItem(m_Cursor, p, kItemWidth, &text, &label, &unit, 1, 0);
    }
    void List(const std::vector<IProviderSpecLine*>& list, bool colours) {
        const QString label = Label(g_strCommon.Value);
        // For an empty list this wraps around, but the loop then never runs and the value goes
        // unused; FillCursorBar also returns before calling with an empty list.
        const size_t last = list.size() - 1;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i])
                continue;
            // The colour follows the position in the list, and skipped null entries still count,
            // so each remaining record keeps its own colour index.
            const COLORREF colour = m_Window->GetColorList()->GetColor(int(i));
            Y(list[i], i == 0 ? &label : nullptr, i == last, 1, colours ? &colour : nullptr);
        }
    }
    // False when the provider has no band of the cursor's name.
    bool Band(IProviderSpecLine* p, int perRecord) {
        // The lookup comes before any item is added, so a false result leaves the bar as it was.
        CMovableBand* band = CursorBandOf(p, *m_Cursor);
        if (!band)
            return false;
        const QString fLabel = Label(g_strCommon.FreqShort);
        // The dash takes the unit slot of the lower limit, and the upper limit has no label, so a
        // band from 10 to 20 reads as one range, 10 - 20, followed by the axis unit.
        const QString dash = QStringLiteral(" -");
        const QString low = ValueText(band->m_Low);
        m_Bar->AddBandMinItem(m_Cursor, p, kItemWidth, &low, &fLabel, &dash, 1);
        const QString high = ValueText(band->m_High);
        const QString xUnit = p->GetXUnitText();
        m_Bar->AddBandMaxItem(m_Cursor, p, kItemWidth, &high, nullptr, &xUnit, 1);
        const QString value = ValueText(band->GetValue());
        const QString vLabel = Label(g_strCommon.Value);
        const QString yUnit = GraphWnd_Spec::YUnitText(p);
        m_Bar->AddBandValItem(m_Cursor, p, kItemWidth, &value, &vLabel, &yUnit, 1, perRecord);
        return true;
    }
    void Energy(IProviderSpecLine* amp, int kind) {
        // The harmonic read-outs appear only while SpecCurIsExp is set; otherwise every call is a
        // no-op, so callers need not test the setting.
        if (!g_UserGlobalSettings.SpecCurIsExp || !amp)
            return;
        const QString unit = GraphWnd_Spec::YUnitText(amp);
        // Kind 0 is the fundamental, 1 the total with it, 2 the total without it, and anything
        // else the non-harmonic rest.
        switch (kind) {
        case 0: {
            const QString value = ValueText(amp->GetHarmonicValue(m_Cursor));
            const QString label = QStringLiteral("1X :");
            m_Bar->AddPeakItem(m_Cursor, amp, kItemWidth, &value, &label, &unit, 1, 0, nullptr);
            break;
        }
        case 1: {
            const QString value = ValueText(amp->GetHarmonicsTotal(m_Cursor));
            const QString label = QStringLiteral("(1-N)X :");
            m_Bar->AddPeakHarmonicsItem(m_Cursor, amp, kItemWidth, &value, &label, &unit, 1, 0, nullptr);
            break;
        }
        case 2: {
            const QString value = ValueText(amp->GetHigherHarmonicsTotal(m_Cursor));
            const QString label = QStringLiteral("(2-N)X :");
            m_Bar->AddPeakHarmonicsNoFundItem(m_Cursor, amp, kItemWidth, &value, &label, &unit, 1, 0,
                                              nullptr);
            break;
        }
        default: {
            const QString value = ValueText(amp->GetNonHarmonicResidue(m_Cursor));
            const QString label = QStringLiteral("Other :");
            m_Bar->AddPeakNonHarmonicItem(m_Cursor, amp, kItemWidth, &value, &label, &unit, 1, 0, nullptr);
            break;
        }
        }
    }

private:
    // The frequency is taken by value because the conversion overwrites it; Freq passes the same
    // variable twice and needs it still in Hz for the second call.
    void AddInUnit(IProviderSpecLine* p, double hz, const k220::PhysicalUnit& unit) {
        if (!ConvertUnitValue(hz, k220::UnitHz, unit))
            return;
        const QString value = ValueText(hz);
        m_Bar->AddXCursUnitItem(m_Cursor, p, kItemWidth, &value, unit);
    }

    CCursorbar* m_Bar;
    CCursorDynamic* m_Cursor;
    GraphWnd_Spec* m_Window;
};

} // namespace

// Chooses the items for the current cursor mode and view, and returns 1 when it has laid out a
// bar. Past the check for existing items, each return of 0 happens before the first item is added,
// so the bar stays empty and a later call can try again. Keep that order when adding a layout: a
// half-filled bar would be taken for a finished one.
int GraphWnd_Spec::FillCursorBar() {
    auto* bar = dynamic_cast<CCursorbar*>(cursorBar.get());
    if (!bar || !bar->Exists())
        return 0;
    // Posted by one update, handled while the next may list the providers again.
    WaitUntilIdle();
    // Must come before the HasItems test, or the old items would end the call and the new layout
    // would never be built. If there is no data buffer the bar is left empty with the flag
    // cleared, and the next call with a buffer fills it.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        bar->RemoveAllItems();
    }
    if (bar->HasItems() || !dataBuffer)
        return 0;
    const int mode = cursor.GetMode();
    const int view = GetViewMode();
    BarItems items(bar, &cursor, this);
    // These three views share one layout built on a single amplitude provider; the amplitude and
    // phase view is handled beside them, with an extra phase provider.
    const bool single =
        view == kViewAmplitude || view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd;
    const bool defined = !k220::IsUnitUndefined(GetXUnit());
    const QString valueLabel = Label(g_strCommon.Value);
    const QString minLabel = Label(g_strCommon.Min);
    const QString phaseLabel = g_strGraphViewType.Phase;
    const QString ordUnit = g_strUnits.xOrd;
    IProviderSpecLine* amp = ampProvider;
    IProviderSpecLine* a = companionProviderA;
    IProviderSpecLine* b = companionProviderB;

    // The multi-record views read the record list under the provider lock.
    if (view == kViewWaterfall || view == kViewAmplitudeStacked || view == kViewOverlay) {
        // Held until the block returns, because the list below is a reference and its providers
        // are used while items are added. FindActiveRecordProvider takes the same lock again on
        // this thread, which works only because the mutex is recursive.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        const std::vector<IProviderSpecLine*>& list = recordAmpProviders;
        if (list.empty())
            return 0;
        IProviderSpecLine* first = list.front();
        if (view == kViewWaterfall) {
            // The waterfall reads out the active record alone, so it depends on this provider and
            // not on the first list entry, which is null-checked further down for the other two
            // views.
            IProviderSpecLine* current = FindActiveRecordProvider();
            if (!current)
                return 0;
            switch (mode) {
            case 1:
                items.X(current, false);
                // An early end still counts as a filled bar: it holds just the X item, and the
                // result is 1.
                if (!items.Alt())
                    return 1;
                items.Ord(current, nullptr);
                items.Y(current, &valueLabel, true, 1);
                return 1;
            case 2:
                items.X(current, false);
                items.Ord(current, nullptr);
                items.Y(current, &valueLabel, true, 1);
                items.HDelta(current);
                return 1;
            case 3:
            case 4:
            case 5:
                items.X(current, false);
                items.Ord(current, nullptr);
                items.Y(current, &valueLabel, true, 1);
                items.Delta(current);
                return 1;
            case 6:
                return items.Band(current, 0) ? 1 : 0;
            default:
                return 0;
            }
        }
        if (!first)
            return 0;
        // Only the overlay gives each value its record's colour; the stacked view passes none.
        const bool colours = view == kViewOverlay;
        switch (mode) {
        case 1:
            items.X(first, false);
            items.List(list, colours);
            return 1;
        case 2:
            items.X(first, false);
            items.HDelta(first);
            items.List(list, colours);
            return 1;
        case 3:
        case 4:
        case 5:
            items.X(first, false);
            items.Delta(first);
            items.List(list, colours);
            return 1;
        case 6: {
            if (view != kViewAmplitudeStacked)
                return 0;
            // The first record supplies the band limits shown for the whole list; the other
            // records contribute only their band values.
            CMovableBand* band = CursorBandOf(first, cursor);
            if (!band)
                return 0;
            const QString fLabel = Label(g_strCommon.FreqShort);
            const QString dash = QStringLiteral(" -");
            const QString low = ValueText(band->m_Low);
            bar->AddBandMinItem(&cursor, first, kItemWidth, &low, &fLabel, &dash, 1);
            const QString high = ValueText(band->m_High);
            const QString xUnit = first->GetXUnitText();
            bar->AddBandMaxItem(&cursor, first, kItemWidth, &high, nullptr, &xUnit, 1);
            const QString yUnit = GraphWnd_Spec::YUnitText(first);
            for (size_t i = 0; i < list.size(); ++i) {
                // Each record is searched for its own band of that title, and one without it gets
                // no value. The label is tied to index 0, whose band has already been found above.
                CMovableBand* own = CursorBandOf(list[i], cursor);
                if (!own)
                    continue;
                const QString value = ValueText(own->GetValue());
                bar->AddBandValItem(&cursor, list[i], kItemWidth, &value, i == 0 ? &valueLabel : nullptr,
                                    i + 1 == list.size() ? &yUnit : nullptr, 1, 1);
            }
            return 1;
        }
        default:
            return 0;
        }
    }

    if (!single && view != kViewAmplitudePhase)
        return 0;
    if (!amp)
        return 0;
    const bool phaseView = view == kViewAmplitudePhase;
    switch (mode) {
    case 1: {
        // With both companions present the main curve is labelled as the average, and A and B
        // follow as minimum and maximum. With one or none it is a plain value.
        const QString mainLabel = Label(a && b ? g_strCommon.AVG : g_strCommon.Value);
        if (single) {
            items.X(amp, IsCepstrum());
            if (!items.Alt())
                return 1;
            // Orders are added only on an axis with a defined unit, the same case in which Alt has
            // just added the alternate unit.
            if (defined)
                items.Ord(amp, nullptr);
        } else {
            // Checked before the first item, since the phase value closes this layout and is
            // dereferenced without another test.
            if (!phaseProvider)
                return 0;
            items.X(amp, false);
            items.Ord(amp, nullptr);
        }
        items.Y(amp, &mainLabel);
        if (a)
            items.Y(a, &minLabel);
        if (b) {
            const QString maxLabel = Label(g_strCommon.Max);
            items.Y(b, &maxLabel);
        }
        // The single views end with the total of the higher harmonics, the phase view with the
        // unlabelled phase value.
        if (single)
            items.Energy(amp, 2);
        else
            items.Y(phaseProvider, nullptr);
        return 1;
    }
    case 2:
        items.X(amp, false);
        if (!items.Alt())
            return 1;
        items.Y(amp, &valueLabel);
        if (a)
            items.Y(a, &minLabel);
        if (phaseView && phaseProvider)
            items.Y(phaseProvider, &phaseLabel);
        // The read-out complements the axis: an undefined unit gets real frequencies, a defined
        // one gets the order.
        if (!defined)
            items.Freq(amp);
        else
            items.Ord(amp, &ordUnit);
        // Adds the fundamental, the full total, the total without the fundamental and the
        // non-harmonic rest, in that order.
        for (int kind = 0; kind < 4; ++kind)
            items.Energy(amp, kind);
        return 1;
    case 3:
    case 4:
    case 5:
        if (single) {
            items.X(amp, false);
            if (!defined)
                items.Freq(amp);
            else
                items.Ord(amp, &ordUnit);
            items.Y(amp, &valueLabel);
            // Modes 3, 4 and 5 share this layout except that companion A is shown in mode 3 only.
            if (mode == 3 && a)
                items.Y(a, &minLabel);
            items.Delta(amp);
            // Follows Delta so the same spacing appears in both forms: on a Hz axis, a width of 50
            // at a speed of 25 Hz shows as 50 Hz and then 2 orders.
            items.DSpacing(amp);
            items.Energy(amp, 2);
            return 1;
        }
        if (!phaseProvider)
            return 0;
        items.X(amp, false);
        items.Ord(amp, nullptr);
        items.Y(amp, &valueLabel);
        items.Y(phaseProvider, &phaseLabel);
        items.Delta(amp);
        return 1;
    case 6:
        if (phaseView) {
            // Both parts are confirmed before anything is added, which is why the result of Band
            // can be ignored below.
            if (!phaseProvider || !CursorBandOf(amp, cursor))
                return 0;
            items.Band(amp, 0);
            items.Y(phaseProvider, &phaseLabel);
            items.HDelta(amp);
            return 1;
        }
        return items.Band(amp, 0) ? 1 : 0;
    default:
        return 0;
    }
}

// ======== Units ========

k220::PhysicalUnit GraphWnd_Spec::GetXUnit() const {
    if (!dataBuffer)
        return k220::PhysicalUnit{};
    const int kind = dataBuffer->GetXUnitCode();
    // Codes 1 to 4 map to standard units. Any other code, like a missing buffer, gives the default
    // unit, which callers detect with IsUnitUndefined and treat as an axis without a frequency
    // unit.
    return kind >= 1 && kind <= 4 ? MakeStandardUnit(kind) : k220::PhysicalUnit{};
}

// Swaps between per-second and per-minute units, with the unit system choosing the name: Hz or CPS
// becomes CPM when UnitsSystem is 1 and RPM otherwise, and RPM or CPM becomes CPS or Hz in the
// same way. For other units it returns false and leaves the output untouched.
bool GraphWnd_Spec::GetAlternateFrequencyUnit(const k220::PhysicalUnit& unit, k220::PhysicalUnit& other) {
    const bool imperial = g_UserGlobalSettings.UnitsSystem == 1;
    if (k220::UnitsEqual(unit, k220::UnitHz) || k220::UnitsEqual(unit, k220::UnitCps)) {
        other = imperial ? k220::UnitCpm : k220::UnitRpm;
        return true;
    }
    if (k220::UnitsEqual(unit, k220::UnitRpm) || k220::UnitsEqual(unit, k220::UnitCpm)) {
        other = imperial ? k220::UnitCps : k220::UnitHz;
        return true;
    }
    return false;
}

IProviderSpecLine* GraphWnd_Spec::FindActiveRecordProvider() {
    // The lock covers the search only. A caller that goes on using the returned provider needs to
    // hold the lock itself, as FillCursorBar does. The first active record wins, and null means
    // there is none.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (IProviderSpecLine* provider : recordAmpProviders)
        if (provider && provider->IsActiveRecord())
            return provider;
    return nullptr;
}

// Delivers position and spacing in the requested unit. Both outputs are written only after every
// conversion has succeeded, so on a return of 0 the caller's values are unchanged.
int GraphWnd_Spec::GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) {
    const int mode = cursor.GetMode();
    if (!dataBuffer || mode < 1 || mode > 10 || !position || !spacing)
        return 0;
    double x = cursor.GetPosition();
    double s = cursor.GetSpacing();
    k220::PhysicalUnit own = GetXUnit();
    if (k220::IsUnitUndefined(own)) {
        // Order and quefrency axes go through Hz with the speed of the shown record.
        auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
        if (!provider)
            return 0;
        const double speedHz = provider->GetSpeedInUnit(k220::UnitHz);
        const int kind = dataBuffer->GetXUnitCode();
        // Code 1 is Hz. On an order axis with a speed of 25 Hz, a cursor at 2 with spacing 1
        // becomes 50 and 25 Hz, and a request for RPM then returns 3000 and 1500.
        if (!ConvertValueBetweenUnits(&x, kind, 1, speedHz) ||
            !ConvertValueBetweenUnits(&s, kind, 1, speedHz))
            return 0;
        // From here both kinds of axis share the final conversion, so the source unit has to match
        // the values just rewritten to Hz.
        own = k220::UnitHz;
    }
    if (!ConvertUnitValue(x, own, unit) || !ConvertUnitValue(s, own, unit))
        return 0;
    *position = x;
    *spacing = s;
    return 1;
}

int GraphWnd_Spec::GetCursorFrequencyHz(double* hz) {
    // Any mode other than 0 is accepted here, whereas GetCursorInUnit also limits the mode to 1
    // through 10.
    if (!dataBuffer || cursor.GetMode() == 0 || !hz)
        return 0;
    double value = cursor.GetPosition();
    const int kind = dataBuffer->GetXUnitCode();
    // A Hz axis needs neither a provider nor a speed, so it succeeds even when no amplitude
    // provider is active.
    if (kind == 1) {
        *hz = value;
        return 1;
    }
    auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
    if (!provider)
        return 0;
    // Works on the local copy, so a failed conversion leaves the caller's output as it was.
    if (!ConvertValueBetweenUnits(&value, kind, 1, provider->GetSpeedInUnit(k220::UnitHz)))
        return 0;
    *hz = value;
    return 1;
}

double GraphWnd_Spec::CursorValueOf(IProviderSpecLine* provider) {
    return cursor.ValueOn(provider);
}
