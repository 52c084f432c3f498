// The spectrum window's sideband peak test and its two line statistics.
#include "controls/OneParamDlg.h"
#include "core/CodeTexts.h"
#include "core/I_InfoWnd.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecordEdit.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/MessageBox.h"
#include "tools/HarmAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

using platform::ui::IDOK;

// The job carries two untyped pointers: arg must point to the spectrum window and userData to the
// trace output. The casts check nothing, so whoever fills the job has to put exactly these types
// there. A job without a window is ignored, while a null userData only makes the run silent.
void SidebandPeakWorker(ProgressJob* job) {
    if (!job || !job->arg)
        return;
    static_cast<GraphWnd_Spec*>(job->arg)->FindSidebandPeaks(static_cast<IHarmOutput*>(job->userData));
}

namespace {

using Peak = std::pair<double, double>; // position, amplitude

// The texts are formatted only when a trace is written: a silent run over a long spectrum
// formats nothing.
template <typename... Args> void Trace(IHarmOutput* trace, const QString& format, const Args&... args) {
    if (trace)
        trace->Write(FormatString(format, args...));
}

// The first peak of the position-sorted list inside [from, to]; null when none. The binary
// search finds the same peak the plain scan from the front would.
const Peak* FindPeakIn(const std::vector<Peak>& peaks, double from, double to) {
    auto it = std::lower_bound(peaks.begin(), peaks.end(), from,
                               [](const Peak& p, double x) { return p.first < x; });
    // lower_bound stops at the first position not below from, so if that one already lies past to,
    // nothing lies between. The pointer refers into the caller's vector and dies with any change
    // to it.
    return it != peaks.end() && it->first <= to ? &*it : nullptr;
}

} // namespace

// Works in two passes: first it collects the local maxima above a threshold taken from the line
// itself, then it keeps those with a peak no higher than themselves at one and two sideband
// spacings on both sides. The second pass needs the complete sorted list, because a peak is tested
// against neighbours on its right as well.
void GraphWnd_Spec::FindSidebandPeaks(IHarmOutput* trace) {
    auto* provider = static_cast<IProviderSpecLine*>(const_cast<void*>(sidebandSource));
    if (!provider)
        return;
    std::vector<float> values;
    double d = 0.0, x0 = 0.0;
    if (!provider->GetValues(values) || !provider->GetXSpacing(d) || !provider->GetXStart(x0))
        return;
    const int32_t n = int32_t(values.size());
    // Without a line there is no threshold to take.
    if (n == 0)
        return;
    double threshold = 0.0;
    {
        // The values are sorted in a copy, since the peak test below needs them in frequency
        // order.
        std::vector<float> sorted(values);
        std::sort(sorted.begin(), sorted.end());
        // The threshold is the value four fifths of the way up the sorted line. With n = 10 the
        // index is floor(8.0) = 8, the second largest value, so at most one line can lie above it.
        size_t at = size_t(std::floor(0.8 * double(n)));
        if (at >= size_t(n))
            at = size_t(n) - 1;
        threshold = sorted[at];
    }
    Trace(trace, QStringLiteral("Thold : %g\n"), threshold);
    Trace(trace, QStringLiteral("============\n"));

    const double nbw = provider->GetWindowNoiseBandwidth();
    std::vector<Peak> peaks;
    for (int32_t i = 0; i < n; ++i) {
        if (I_InfoWnd* wnd = GetProgressWindow())
            wnd->SetInfoValue(100.0 * double(i) / double(n));
        const float* v = values.data();
        // The two lines on each side must fall away or stay level, and the index limits keep v[i -
        // 2] and v[i + 2] inside the array, so fewer than five lines give no candidate. Equality
        // is allowed: in 1, 2, 3, 3, 2, 1 both lines of value 3 are candidates.
        const bool candidate = i >= 2 && i <= n - 3 && double(v[i]) > threshold && v[i] >= v[i - 1] &&
                               v[i - 1] >= v[i - 2] && v[i] >= v[i + 1] && v[i + 1] >= v[i + 2];
        if (!candidate) {
            Trace(trace, QStringLiteral("%d (f:%g) is not a peak\n"), i, double(v[i]));
            continue;
        }
        double position = double(i) * d + x0, amplitude = 0.0;
        if (LocateSpectrumPeak(v, n, d, x0, nbw, position, amplitude)) {
            peaks.emplace_back(position, amplitude);
            Trace(trace, QStringLiteral("Peak Found : f:%g a:%g\n"), position, amplitude);
        } else {
            Trace(trace, QStringLiteral("Err locate peak??\n"));
        }
    }
    Trace(trace, QStringLiteral("TEST\n============\n"));
    // FindPeakIn searches by halving and needs ascending positions. The stable sort keeps peaks of
    // equal position in the order in which they were found.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak& a, const Peak& b) { return a.first < b.first; });

    const double s = sidebandSpacing;
    for (const Peak& peak : peaks) {
        const double p = peak.first, a = peak.second;
        Trace(trace, QStringLiteral("Testing peak - f:%g a:%g "), p, a);
        bool ok = true;
        // Both sides must pass for k = 1 before k = 2 is tried, and the first failure ends the
        // test through ok.
        for (int k = 1; k <= 2 && ok; ++k) {
            Trace(trace, QStringLiteral("sb %d +- f:%g - "), k, k * s);
            for (const double at : {p - k * s, p + k * s}) {
                // A side peak may lie up to one line spacing off the expected place. For p = 100,
                // s = 5 and d = 0.5 the first round searches 94.5 to 95.5 and 104.5 to 105.5, the
                // second 89.5 to 90.5 and 109.5 to 110.5.
                const Peak* side = FindPeakIn(peaks, at - d, at + d);
                if (!side) {
                    Trace(trace, QStringLiteral("peak %g not found\n"), at);
                    ok = false;
                    break;
                }
                // A side peak of equal height still passes; only a higher one rejects the tested
                // peak.
                if (side->second > a) {
                    Trace(trace, QStringLiteral("peak %g ampl (%g)> tested(%g)\n"), at, a, side->second);
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            Trace(trace, QStringLiteral(" !! Peak OK !!\n"));
            sidebandPositions.push_back(p);
        }
    }
}

// Asks for a threshold and reports how many lines of the active record reach it, as a count and as
// a percentage. Both casts yield null for a null or unsuitable pointer, so one test of cell covers
// a missing provider too, and a record id of 0 counts as no record.
void GraphWnd_Spec::ShowLinesAboveThreshold() {
    auto* provider = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider());
    auto* cell = provider ? dynamic_cast<CDataCellSpec*>(provider->GetDataCell()) : nullptr;
    const int32_t id = provider ? provider->GetRecordId() : 0;
    if (!cell || id == 0)
        return;
    const QString unit = UnitToText(cell->GetUnit());
    OneParam2Dlg dialog(QStringLiteral("Thld. [") + unit + QStringLiteral("]"), QStringLiteral("0"), this);
    if (dialog.DoModal() != IDOK)
        return;
    double threshold = 0.0;
    // Text that cannot be read as a number falls back to the 0 the dialog proposed.
    if (!dialog.GetDouble(threshold))
        threshold = 0.0;
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    if (!cell->LoadDynRecord(id, header, samples)) {
        ShowMessageBox(QStringLiteral("ERROR"), g_strCommon.Error, platform::ui::MB_ICONERROR);
        return;
    }
    const int32_t n = int32_t(samples.size());
    // The threshold is compared with the stored values without conversion, so it is meant in the
    // cell's unit, which the prompt shows. A value equal to it counts as well.
    const int32_t c = int32_t(std::count_if(
        samples.begin(), samples.end(), [&](const DynSample& s) { return double(s.value) >= threshold; }));
    // An empty record has no share rather than a division by 0.
    const double share = n > 0 ? double(c) * 100.0 / double(n) : 0.0;
    // The share and the count come from the same c: 3 of 8 lines give 37.5 percent and the count
    // 3.
    const QString text = QStringLiteral("Thld.: ") + FormatValueText(threshold, 5) + QLatin1Char(' ') + unit +
                         QLatin1Char(' ') + GetDetectionText(1) + QStringLiteral("\nLines: ") +
                         FormatIntGrouped(n) + QStringLiteral("\n\nLines above thld.: ") +
                         FormatValueText(share, 2) + QStringLiteral("%\nLines above thld.: ") +
                         FormatIntGrouped(c);
    ShowMessageBox(text, QStringLiteral("Count"), platform::ui::MB_ICONINFORMATION);
}

// Loads the record before asking for the threshold, so an unreadable or empty record ends the call
// without a dialog or a message.
void GraphWnd_Spec::ShowPeakWidthStatistics() {
    auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
    auto* cell = provider ? dynamic_cast<CDataCellSpec*>(provider->GetDataCell()) : nullptr;
    const int32_t id = provider ? provider->GetRecordId() : 0;
    if (!cell || id == 0)
        return;
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    if (!cell->LoadDynRecord(id, header, samples) || samples.empty())
        return;
    OneParam2Dlg dialog(QStringLiteral("Threashold (") + UnitToText(cell->GetUnit()) + QStringLiteral(")"),
                        FormatValueText(0.1, 3), this);
    if (dialog.DoModal() != IDOK)
        return;
    // Has to match the 0.1 proposed in the dialog, so that unreadable input acts like the accepted
    // default.
    double threshold = 0.1;
    if (!dialog.GetDouble(threshold))
        threshold = 0.1;
    std::map<int32_t, int32_t> counts;
    CountPeaksByFlankWidth(samples, header, threshold, counts);
    QString text = QStringLiteral("True peak count:\n");
    // The map is ordered by its key, so the widths are listed in ascending order, one per line
    // with its count.
    for (const auto& [width, count] : counts)
        text += FormatIntGrouped(width) + QStringLiteral(": ") + FormatIntGrouped(count) + QLatin1Char('\n');
    ShowMessageBox(text, g_strCommon.Info, platform::ui::MB_ICONINFORMATION);
}
