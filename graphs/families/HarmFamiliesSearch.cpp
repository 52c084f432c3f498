/*
 * Finds the peaks of a spectrum and groups them into families of a fundamental with its harmonics
 * and sidebands. SetSpectrum copies the lines, derives the total RMS and the statistic level and
 * fills the peak list; the searches and checks work on that state, so it has to come first. A line
 * counts as a peak when TestPeak accepts its shape and height, and InterpolatePeak then places it
 * between the lines. AddFamilyAt builds one family around a given frequency, while SearchFamilies
 * uses up the peaks no family holds yet. The searches rely on lists sorted by ascending frequency.
 */
#include "graphs/data/HarmFamilies.h"
#include "graphs/families/FamilySetup.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <optional>

namespace {

// The half-width of the peak scheme; a negative scheme counts as none.
int32_t SchemeHalfWidth() {
    // The division drops the remainder: schemes of 5 and of 4 lines both give 2 lines on each
    // side.
    return std::max(0, g_FamilySetup.schemanmb / 2);
}

// The integer part of a line position, kept where index arithmetic cannot overflow; anything far
// outside the spectrum stays outside it.
int32_t LineIndex(double position) {
    // Written as a negated comparison so that NaN is caught here too; converting it, or a value
    // beyond the range of int32_t, would be undefined.
    if (!(position > -1.0e9))
        return -1000000000;
    if (position > 1.0e9)
        return 1000000000;
    return static_cast<int32_t>(position);
}

// The absolute floor of the amplitude unit's quantity in that quantity's standard unit.
bool AbsoluteFloorSetting(int32_t quantity, double* floor, k220::PhysicalUnit* unit) {
    // For a quantity without a floor the outputs stay untouched, so callers must look at the
    // result before they use them.
    switch (quantity) {
    case 2:
        *floor = g_FamilySetup.disp_um_rms;
        *unit = k220::UnitMicrometre;
        return true;
    case 3:
        *floor = g_FamilySetup.vel_daz_rms;
        *unit = k220::UnitMmPerS;
        return true;
    case 4:
        *floor = g_FamilySetup.acc_g_rms;
        *unit = k220::UnitG;
        return true;
    case 6:
        *floor = g_FamilySetup.volt_mV_rms;
        *unit = k220::UnitMillivolt;
        return true;
    default:
        return false;
    }
}

} // namespace

float GetStatisticThresholdSetting() {
    return g_FamilySetup.min_statistic_thold;
}

bool LineGroupRms(const float* amplitudes, int32_t count, int32_t centre, float windowFactor, double* value) {
    const int32_t w = SchemeHalfWidth();
    const int64_t first = std::max<int64_t>(0, int64_t(centre) - w);
    const int64_t last = std::min<int64_t>(int64_t(count) - 1, int64_t(centre) + w);
    if (!amplitudes || first > last) {
        *value = 0.0;
        return false;
    }
    float sum = 0.0f;
    for (int64_t i = first; i <= last; ++i)
        sum += amplitudes[i] * amplitudes[i];
    *value = std::sqrt(sum / windowFactor);
    return true;
}

// Both lists must be ascending. The index into used only moves forward, so one pass handles both,
// and it is captured by reference so that copies of the predicate inside the algorithm share it. A
// peak exactly one line spacing from a used frequency is removed as well.
void RemoveUsedPeaks(std::vector<FamilyPeak>& peaks, const std::vector<double>& used, double df) {
    size_t u = 0;
    const auto isUsed = [&](const FamilyPeak& peak) {
        while (u < used.size() && used[u] < peak.frequency - df)
            ++u;
        return u < used.size() && used[u] <= peak.frequency + df;
    };
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(), isUsed), peaks.end());
}

bool FindHarmonicPeak(const std::vector<FamilyPeak>& peaks, double df, double fundamental, int32_t order,
                      FamilyPeak* peak) {
    // An error in the fundamental grows with the order, so the window does too, up to five lines,
    // but it never exceeds the fundamental itself. With 1 Hz lines and a fundamental of 50 Hz,
    // order 3 accepts 147 to 153 Hz.
    const double tolerance = std::min(std::min(order, 5) * df, fundamental);
    const double target = order * fundamental;
    auto it = std::lower_bound(peaks.begin(), peaks.end(), target - tolerance,
                               [](const FamilyPeak& p, double f) { return p.frequency < f; });
    const FamilyPeak* best = nullptr;
    for (; it != peaks.end() && it->frequency <= target + tolerance; ++it) {
        // The strict comparison keeps the lower of two peaks that lie equally far from the target.
        if (!best || std::fabs(it->frequency - target) < std::fabs(best->frequency - target))
            best = &*it;
    }
    if (!best)
        return false;
    *peak = *best;
    return true;
}

// A negative order looks below the centre. With a centre of 500 Hz, a spacing of 25 Hz and 1 Hz
// lines, order -2 accepts 448 to 452 Hz. The lowest peak in that window is taken, whereas
// FindHarmonicPeak takes the nearest.
bool FindSidebandPeak(const std::vector<FamilyPeak>& peaks, double df, double centre, double spacing,
                      int32_t order, FamilyPeak* peak) {
    const double target = centre + order * spacing;
    const double tolerance = std::min(std::abs(order), 5) * df;
    auto it = std::lower_bound(peaks.begin(), peaks.end(), target - tolerance,
                               [](const FamilyPeak& p, double f) { return p.frequency < f; });
    if (it == peaks.end() || it->frequency > target + tolerance)
        return false;
    *peak = *it;
    return true;
}

// Walks down from the centre and tries the distance to each lower peak as the spacing, until a
// peak at the same distance above confirms it. When no pair fits, the result is false and the
// family is unchanged.
bool FindSidebands(const std::vector<FamilyPeak>& peaks, double df, double centre, double centreAmplitude,
                   FamilyRecord& family) {
    const auto below = [&](double ceiling) {
        return std::lower_bound(peaks.begin(), peaks.end(), ceiling,
                                [](const FamilyPeak& p, double f) { return p.frequency < f; });
    };
    double ceiling = centre;
    FamilyPeak lower, upper;
    double spacing = 0.0;
    for (;;) {
        const auto it = below(ceiling);
        if (it == peaks.begin())
            return false;
        lower = *(it - 1);
        spacing = centre - lower.frequency;
        // The distance grows with every step down, so the first one over the limit ends the whole
        // walk.
        if (spacing > g_FamilySetup.max_dx_Hz)
            return false;
        // Lowered before the tests below, so each continue moves on to the next lower peak;
        // otherwise the loop would try the same one again.
        ceiling = lower.frequency;
        if (spacing < 3.0 * df)
            continue;
        // For a centre of 500 Hz, a lower peak at 475 Hz and 1 Hz lines, the partner must lie from
        // 524 to 526 Hz.
        const auto up = below(centre + spacing - df);
        if (up == peaks.end() || up->frequency > centre + spacing + df)
            continue;
        upper = *up;
        // Neither side may be higher than the centre; such a pair is passed over and the next
        // spacing is tried.
        if (lower.amplitude <= centreAmplitude && upper.amplitude <= centreAmplitude)
            break;
    }
    family.lines.push_back({QStringLiteral("-1"), lower.frequency});
    family.lines.push_back({QStringLiteral("+1"), upper.frequency});
    int32_t misses = 0;
    for (int32_t m = 2;; ++m) {
        FamilyPeak low, high;
        const bool foundLow = FindSidebandPeak(peaks, df, centre, spacing, -m, &low);
        const bool foundHigh = FindSidebandPeak(peaks, df, centre, spacing, m, &high);
        if (foundLow && foundHigh) {
            family.lines.push_back({FormatIntGrouped(-m), low.frequency});
            family.lines.push_back({FormatIntGrouped(m), high.frequency});
            misses = 0;
            continue;
        }
        // A pair with one side missing is not recorded at all, and its miss counts until a
        // complete pair clears the count. Three orders in a row with one side missing end the
        // search, and so do two with both missing.
        misses += (foundLow ? 0 : 1) + (foundHigh ? 0 : 1);
        if (misses > 2)
            break;
    }
    family.number = 0;
    family.visible = 1;
    family.kind = FamilyKindFound;
    family.frequency = centre;
    return true;
}

// Adds the line groups as squares: groups of 3 and 4 give an amplitude of 5, which is a share of
// 50 percent when the total RMS is 10. A fundamental outside the spectrum fails the call and
// leaves amplitude and share as they were, while a harmonic or sideband outside is just left out.
bool ComputeFamilyAmplitude(const float* amplitudes, int32_t count, double lineSpacing, float windowFactor,
                            double totalRms, double startFrequency, FamilyRecord& family,
                            double xUnitsPerHz) {
    const double f0 = startFrequency * xUnitsPerHz;
    const double df = lineSpacing * xUnitsPerHz;
    const auto lineOf = [&](double frequency) { return LineIndex((frequency - f0) / df + 0.5); };
    double value = 0.0;
    if (!LineGroupRms(amplitudes, count, lineOf(family.frequency), windowFactor, &value))
        return false;
    double sum = value * value;
    for (const FamilyLine& line : family.lines) {
        if (LineGroupRms(amplitudes, count, lineOf(line.frequency), windowFactor, &value))
            sum += value * value;
    }
    family.amplitude = std::sqrt(sum);
    family.share = family.amplitude / totalRms * 100.0;
    return true;
}

namespace {

// The first steps of adding a family: the frequency snapped to a peak (or why it cannot be) and
// not exactly on a frequency some family uses already; used gets the used frequencies.
Family::eFamilyErrorVal SnapAndCheck(Family::CHarmFamilies& set, double frequency, double* snapped,
                                     double* amplitude, std::vector<double>& used) {
    *snapped = frequency;
    if (!set.SnapToPeak(*snapped, amplitude)) {
        // SnapToPeak tells only that it failed, so the line nearest to the requested frequency is
        // tested again for the reason. If that line passes, the interpolation was what failed, and
        // the error stays undefined.
        switch (set.TestPeak(set.LineOfFrequency(frequency))) {
        case 1:
            return Family::FamErr_NoPeak;
        case 2:
            return Family::FamErr_UNoisTh;
        default:
            return Family::FamErr_Undef;
        }
    }
    set.CollectUsedFrequencies(used);
    // Needs the sorted list that CollectUsedFrequencies leaves. Exact equality is enough because a
    // peak reached from the same line interpolates to the same value.
    if (std::binary_search(used.begin(), used.end(), *snapped))
        return Family::FamErr_AlrdExs;
    return Family::FamErr_OK;
}

} // namespace

namespace Family {

int32_t CHarmFamilies::LineOfFrequency(double frequency) const {
    return LineIndex((frequency - m_StartFrequency) / m_LineSpacing + 0.5);
}

void CHarmFamilies::SetSpectrum(const float* amplitudes, int32_t count, double lineSpacing,
                                double startFrequency, double windowFactor) {
    // Lines and count are emptied together and the count is set again after the copy succeeds, so
    // a failed allocation leaves an empty spectrum and not a count without data behind it.
    m_Spectrum.clear();
    m_LineCount = 0;
    const int32_t n = amplitudes ? std::max(0, count) : 0;
    try {
        m_Spectrum.assign(amplitudes, amplitudes + n);
    } catch (const std::bad_alloc&) {
        m_Spectrum.clear();
        return;
    }
    m_LineCount = n;
    m_LineSpacing = lineSpacing;
    m_StartFrequency = startFrequency;
    m_WindowFactor = windowFactor;

    float sum = 0.0f;
    for (float s : m_Spectrum)
        sum += s * s;
    m_TotalRms = std::sqrt(sum / DoubleToFloatSafe(windowFactor));

    m_StatisticNoiseLevel = 0.0f;
    const float quantile = GetStatisticThresholdSetting();
    if (quantile > 0.0f && n > 0) {
        // Sorting a copy keeps m_Spectrum in line order, on which every index depends. A setting
        // of 1.0 or more ends at the last element, the largest amplitude.
        std::vector<float> sorted = m_Spectrum;
        std::sort(sorted.begin(), sorted.end());
        // The setting is widened before the product: 0.9 on 400 lines is 359.99..., index 359.
        const double k = std::clamp(std::floor(double(quantile) * n), 0.0, double(n - 1));
        m_StatisticNoiseLevel = sorted[size_t(k)];
    }
    // Has to come last, since the peak test uses the lines, the window factor and the noise levels
    // set above.
    FindPeaks();
}

// A value given here takes the place of the computed one. Passing DBL_MAX makes the next
// GetNoiseThreshold work it out again.
void CHarmFamilies::SetNoiseThreshold(double threshold) {
    m_NoiseThreshold = threshold;
}

bool CHarmFamilies::GetNoiseThreshold(double* threshold) {
    // DBL_MAX means that no threshold is stored. The first successful computation is kept and
    // returned from then on, while a failed one is not kept and is tried again at the next call.
    if (m_NoiseThreshold != DBL_MAX) {
        *threshold = m_NoiseThreshold;
        return true;
    }
    double a = 0.0, b = 0.0;
    if (!GetAbsoluteThreshold(&a))
        return false;
    // The quantile of the spectrum, when it is switched on, replaces the percentage of the total
    // RMS; the higher of this floor and the absolute one wins.
    if (GetStatisticThresholdSetting() > 0.0f)
        b = m_StatisticNoiseLevel;
    else if (!GetRelativeThreshold(&b))
        return false;
    m_NoiseThreshold = b > a ? b : a;
    *threshold = m_NoiseThreshold;
    return true;
}

bool CHarmFamilies::GetAbsoluteThreshold(double* threshold) const {
    if (m_Spectrum.empty())
        return false;
    double value = 0.0;
    k220::PhysicalUnit standard;
    if (!AbsoluteFloorSetting(k220::GetUnitQuantity(m_AmplitudeUnit), &value, &standard))
        return false;
    if (!ConvertUnitValue(value, standard, m_AmplitudeUnit))
        return false;
    // The settings are RMS values, so they are scaled to the detection of the spectrum: 0.1 stays
    // 0.1 for 1, becomes about 0.141 for 2 and about 0.283 for 3. Another detection has no
    // threshold.
    switch (m_Detection) {
    case 1:
        break;
    case 2:
        value *= std::sqrt(2.0);
        break;
    case 3:
        value *= 2.0 * std::sqrt(2.0);
        break;
    default:
        return false;
    }
    *threshold = value;
    return true;
}

bool CHarmFamilies::GetRelativeThreshold(double* threshold) const {
    if (m_Spectrum.empty())
        return false;
    *threshold = g_FamilySetup.min_rel_pct / 100.0 * m_TotalRms;
    return true;
}

// Returns 0 for a peak, 1 when the shape or the position rules it out and 2 when it is too low;
// SnapAndCheck turns these codes into its error values. It is not const because GetNoiseThreshold
// may store the threshold on the way.
int32_t CHarmFamilies::TestPeak(int32_t line) {
    const int32_t w = SchemeHalfWidth();
    const int32_t n = m_LineCount;
    if (line < w || line > n - w - 1)
        return 1;
    const float* s = m_Spectrum.data();
    for (int32_t k = 1; k <= w; ++k) {
        // Moving away from the line, the amplitudes may stay level but not rise, so both lines of
        // a flat top of two can pass.
        if (s[line - k] > s[line - k + 1] || s[line + k] > s[line + k - 1])
            return 1;
    }
    double threshold = 0.0;
    if (!GetNoiseThreshold(&threshold) || s[line] < threshold)
        return 2;
    // The stored threshold may have been set by hand below the absolute floor, so the floor is
    // tested separately, with the amplitude brought back to RMS and to the floor's unit. Here the
    // line must be above the limit, whereas equality satisfies the threshold before.
    double a = s[line];
    if (m_Detection == 2)
        a /= std::sqrt(2.0);
    else if (m_Detection == 3)
        a /= 2.0 * std::sqrt(2.0);
    double floor = 0.0;
    k220::PhysicalUnit standard;
    if (!AbsoluteFloorSetting(k220::GetUnitQuantity(m_AmplitudeUnit), &floor, &standard))
        return 0;
    ConvertUnitValue(a, m_AmplitudeUnit, standard);
    return a > floor ? 0 : 2;
}

bool CHarmFamilies::InterpolatePeak(double df, double f0, double frequency, double* peakFrequency,
                                    double* peakAmplitude) const {
    const int32_t n = m_LineCount;
    if (n < 3)
        return false;
    const float* s = m_Spectrum.data();
    const double c = (frequency - f0) / df;
    int32_t i = LineIndex(c);
    // Between two lines the climb starts from the higher one.
    if (c != std::trunc(c) && i >= 0 && i + 1 < n && s[i + 1] > s[i])
        ++i;
    // Keeps a neighbour on each side for the loop below; this is why fewer than three lines are
    // refused at the start.
    i = std::clamp(i, 1, n - 2);
    double l = 0, h = 0, g = 0;
    // Climbs to the nearest local maximum. Every step goes to a strictly higher line, so it cannot
    // turn back and forth; from a valley it takes the higher side. A top of two equal lines is
    // accepted, one of three is not, and reaching the first or last line fails.
    for (;;) {
        l = s[i - 1];
        h = s[i];
        g = s[i + 1];
        if (l < h && g < h)
            break;
        if (l > h && g <= h)
            --i;
        else if (g > h && l <= h)
            ++i;
        else if (l > h && g > h)
            i += l < g ? 1 : -1;
        else if ((l == h && h > g) || (g == h && h > l))
            break;
        else
            return false;
        if (i <= 0 || i >= n - 1)
            return false;
    }
    const double W = m_WindowFactor;
    const double E = h * h + l * l + g * g;
    if (l == g || l == h || g == h) {
        // Equal neighbours leave the peak on its line, and two equal top lines put it midway
        // between them. With 2.5 Hz lines from 0, equal tops at 40 and 41 give 101.25 Hz.
        const double shift = l == g ? 0.0 : (l == h ? -0.5 : 0.5);
        *peakFrequency = (i + shift) * df + f0;
        *peakAmplitude = std::sqrt(E / W);
        return W != 0.0;
    }
    const double w2 = i < 2 ? 0.0 : s[i - 2];
    const double a2 = i >= n - 2 ? 0.0 : s[i + 2];
    // B is 0.5 when both sides weigh the same and grows with the weight of the upper side.
    // Amplitudes 0, 1, 4, 2, 0 around line i give 5 / 8 = 0.625, which places the peak 0.125 lines
    // above i.
    const double B = (a2 + g - l - w2 + h) / (2.0 * h);
    *peakFrequency = (i - 0.5 + B) * df + f0;
    *peakAmplitude = B <= 0.5 ? std::sqrt((E + a2 * a2) / W) : std::sqrt((E + w2 * w2) / W);
    return true;
}

void CHarmFamilies::FindPeaks() {
    m_Peaks.clear();
    const int32_t n = m_LineCount;
    const int32_t w = SchemeHalfWidth();
    // A spectrum with fewer lines than the scheme has no peaks; a scheme of 5 needs at least 5
    // lines.
    if (g_FamilySetup.schemanmb > n || w >= n - w)
        return;
    const double df = m_LineSpacing, f0 = m_StartFrequency;
    // Visiting the lines upwards gives m_Peaks the ascending order that the binary searches rely
    // on.
    for (int32_t i = w; i < n - w; ++i) {
        FamilyPeak peak;
        if (TestPeak(i) == 0 && InterpolatePeak(df, f0, i * df + f0, &peak.frequency, &peak.amplitude))
            m_Peaks.push_back(peak);
    }
}

bool CHarmFamilies::SnapToPeak(double& frequency, double* amplitude) {
    // With this option the frequency stays as given and the call succeeds even outside the
    // spectrum, where the amplitude is 0.
    if (g_FamilySetup.SkipPeakJump) {
        if (amplitude) {
            const int32_t line = LineOfFrequency(frequency);
            *amplitude = line >= 0 && line < m_LineCount ? m_Spectrum[size_t(line)] : 0.0;
        }
        return true;
    }
    const int32_t i = LineOfFrequency(frequency);
    // The first line that passes wins, not the strongest: the nearest one, then the one below,
    // then the one above. If none does, frequency and amplitude keep their values.
    for (int32_t line : {i, i - 1, i + 1}) {
        double f = 0.0, a = 0.0;
        if (TestPeak(line) == 0 && InterpolatePeak(m_LineSpacing, m_StartFrequency,
                                                   line * m_LineSpacing + m_StartFrequency, &f, &a)) {
            frequency = f;
            if (amplitude)
                *amplitude = a;
            return true;
        }
    }
    return false;
}

void CHarmFamilies::CollectUsedFrequencies(std::vector<double>& out) const {
    out.clear();
    for (const FamilyRecord& record : m_Families)
        record.CollectFrequencies(out);
    std::sort(out.begin(), out.end());
}

void CHarmFamilies::FindHarmonics(FamilyRecord& family, const std::vector<FamilyPeak>& peaks) const {
    // A fundamental of 0 or below has no multiples to walk to.
    if (!(family.frequency > 0.0))
        return;
    const double f = family.frequency;
    const double end = m_LineCount * m_LineSpacing + m_StartFrequency;
    // From order 5 on the tolerance stays the same, so the orders whose windows hold no peak can
    // be stepped over: a fundamental far below the line spacing then costs no more than one with
    // a few orders.
    const double tolerance = std::min(5.0 * m_LineSpacing, f);
    // Wide windows of neighbouring orders can reach the same peak; remembering the last one stops
    // it from being listed again under the next order.
    std::optional<double> last;
    // The order is counted in 64 bits, so neither the increment nor the jump below can overflow at
    // INT32_MAX.
    for (int64_t k = 2; k * f < end && k < INT32_MAX; ++k) {
        if (k >= 5) {
            const auto next = std::lower_bound(peaks.begin(), peaks.end(), k * f - tolerance,
                                               [](const FamilyPeak& p, double x) { return p.frequency < x; });
            if (next == peaks.end())
                break;
            // Rounded down, so no order that reaches the peak is passed over.
            const double first = std::floor((next->frequency - tolerance) / f);
            // With a fundamental of 10 Hz, a tolerance of 5 Hz and the next peak at 203 Hz, the
            // order jumps from 5 to 19. Nothing matches there, and order 20 then takes the peak.
            if (first > double(k))
                k = first < double(INT32_MAX) ? int64_t(first) : int64_t(INT32_MAX);
            // The jump can pass the end of the spectrum, so the loop condition is tested again
            // before the order is used.
            if (!(k * f < end) || k >= INT32_MAX)
                break;
        }
        FamilyPeak peak;
        if (FindHarmonicPeak(peaks, m_LineSpacing, f, int32_t(k), &peak) &&
            (!last || peak.frequency != *last)) {
            family.lines.push_back({FormatString(QStringLiteral("x%d"), int32_t(k)), peak.frequency});
            last = peak.frequency;
        }
    }
}

// On refusal the index is -1 and no family is added. On success it is the place of the new family
// at the end of m_Families.
eFamilyErrorVal CHarmFamilies::AddFamilyAt(double frequency, int32_t* index) {
    if (index)
        *index = -1;
    FamilyRecord record;
    record.number = 0;
    record.visible = 1;
    record.kind = FamilyKindUser;
    record.frequency = frequency;

    double snapped = frequency;
    double centreAmplitude = 0.0;
    std::vector<double> used;
    if (const eFamilyErrorVal check = SnapAndCheck(*this, frequency, &snapped, &centreAmplitude, used);
        check != FamErr_OK)
        return check;
    // Peaks of existing families are taken out of a copy, so the new family does not claim them
    // again while m_Peaks stays complete for later searches.
    std::vector<FamilyPeak> peaks = m_Peaks;
    RemoveUsedPeaks(peaks, used, m_LineSpacing);

    record.frequency = snapped;
    FindHarmonics(record, peaks);
    FindSidebands(peaks, m_LineSpacing, snapped, centreAmplitude, record);
    // Comes after both searches because it sums over all lines they added. A family without
    // harmonics or sidebands is still stored.
    ComputeFamilyAmplitude(m_Spectrum.data(), m_LineCount, m_LineSpacing, DoubleToFloatSafe(m_WindowFactor),
                           m_TotalRms, m_StartFrequency, record, GetXUnitsPerHz());
    m_Families.push_back(std::move(record));
    if (index)
        *index = int32_t(m_Families.size()) - 1;
    return FamErr_OK;
}

// Runs the same checks as AddFamilyAt without adding anything, so the user can be told beforehand.
// It is not const because the peak test may store the noise threshold.
eFamilyErrorVal CHarmFamilies::CheckFrequency(double frequency) {
    double snapped = frequency;
    std::vector<double> used;
    return SnapAndCheck(*this, frequency, &snapped, nullptr, used);
}

// Takes the lowest remaining peak as a fundamental, gathers its harmonics and removes everything
// the family uses, until no peak is left. Each round removes at least the fundamental, so the loop
// ends. A peak without harmonics becomes a family of its own, named from a separate counter.
bool CHarmFamilies::SearchFamilies() {
    std::vector<double> used;
    CollectUsedFrequencies(used);
    std::vector<FamilyPeak> remaining = m_Peaks;
    RemoveUsedPeaks(remaining, used, m_LineSpacing);
    int32_t harmonic = 1, single = 1;
    while (!remaining.empty()) {
        FamilyRecord record;
        record.number = 0;
        record.kind = FamilyKindFound;
        record.frequency = remaining.front().frequency;
        FindHarmonics(record, remaining);
        if (!record.lines.empty())
            record.name = FormatString(QStringLiteral("%s %d"), g_strCommon.specfamily_Harmonic, harmonic++);
        else
            record.name = FormatString(QStringLiteral("%s %d"), g_strCommon.specfamily_Peak, single++);
        // From here on the list holds just the new family's frequencies; those of the earlier
        // families have already been taken out of remaining.
        used.clear();
        record.CollectFrequencies(used);
        std::sort(used.begin(), used.end());
        RemoveUsedPeaks(remaining, used, m_LineSpacing);
        // The family's own peak always goes, whatever the spacing holds.
        if (!remaining.empty() && remaining.front().frequency == record.frequency)
            remaining.erase(remaining.begin());
        m_Families.push_back(std::move(record));
    }
    return true;
}

} // namespace Family
