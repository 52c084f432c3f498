/*
 * Turns one reading of raw samples into what a data cell stores: a band's RMS value, a spectrum or
 * a time record. Each Decode first checks that the cell's type and frequency range suit the
 * reading, then converts from UnitG to the cell's unit. The wideband and spectrum paths share
 * Transform and ToRmsSpectrum, while the time path works on the samples directly and fills the
 * current queued value under its lock. A false result means the reading did not suit the cell or a
 * step failed.
 */
#include "online/wireless/CtcCells.h"

#include "core/BlobList.h"
#include "core/NumericUtils.h"
#include "core/SignalFunctions.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "online/units/OdqUnit.h"
#include "online/wireless/WirelessRecords.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr float kInvSqrt2 = 0.70710677f;

// The transform buffers are released with std::free, so the default delete of unique_ptr would not
// match them.
struct FreeBins {
    void operator()(kiss_fft_cpx* p) const { std::free(p); }
};
using Bins = std::unique_ptr<kiss_fft_cpx, FreeBins>;

int32_t InstrumentOf(const ODQ_Unit* unit) {
    return unit ? unit->InstrumentCode() : kCtcInstrumentCode;
}

DynRecordHeader MakeHeader(const ODQ_Unit* unit, int32_t count, float min, float max, double step,
                           int32_t window) {
    return MakeWirelessRecordHeader(InstrumentOf(unit), count, min, max, step, window);
}

// The sample count of a reading as a transform size: positive, within the buffer and an int.
bool UsableCount(const CTCReadingParams& params, std::span<const float> samples) {
    // The decoders divide by both Fs and Samples and cast Samples to int, so this check has to
    // come before them.
    return params.Fs > 0 && params.Samples > 0 && params.Samples <= uint32_t(INT_MAX) &&
           samples.size() >= params.Samples;
}

// The forward transform of the first n samples, the window over them when asked; null when
// memory cannot be had.
Bins Transform(std::span<const float> samples, int n, bool window) {
    Bins x(RealToComplexArray(samples.data(), n));
    if (!x)
        return nullptr;
    if (window)
        ApplyHanningWindow(x.get(), n);
    kiss_fft_cpx* out = nullptr;
    if (!ComputeComplexFft(x.get(), n, out) || !out) {
        // A failed transform may still have left a buffer in out; freeing null does nothing.
        std::free(out);
        return nullptr;
    }
    return Bins(out);
}

// Scaled to the cell's unit, integrated as the unit asks, single-sided and as RMS values;
// n becomes the number of kept bins.
void ToRmsSpectrum(kiss_fft_cpx* bins, int& n, double factor, int32_t order, double df) {
    // Divides by the full transform length, so this must run before MakeSingleSidedSpectrum lowers
    // n.
    ScaleComplexArray(bins, n, factor / n);
    // Each pass integrates once; an order other than 1 or 2 leaves the bins as they are.
    if (order == 1 || order == 2)
        for (int32_t i = 0; i < order; ++i)
            IntegrateSpectrum(bins, n, df);
    MakeSingleSidedSpectrum(bins, n);
    ScaleComplexArray(bins, n, kInvSqrt2);
}

} // namespace

bool CCTC_DC_Wb::Decode(const CTCReadingParams& params, std::span<const float> samples) {
    CDataCell* cell = GetDataCell();
    if (!dynamic_cast<CDataCellWideband*>(cell) || cell->GetDetectType() != 1)
        return false;
    if (!UsableCount(params, samples))
        return false;
    // The highest usable frequency, kept below half the sampling rate: 2560 Hz gives 1000 Hz.
    const double nyquist = params.Fs / 2.56;
    if (cell->GetFreqMin() > nyquist || cell->GetFreqMax() > nyquist)
        return false;
    double factor = 1, offset = 0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(k220::UnitG, cell->GetUnit(), factor, offset, order))
        return false;
    int n = int(params.Samples);
    Bins bins = Transform(samples, n, true);
    if (!bins)
        return false;
    // Taken while n is still the transform length; ToRmsSpectrum changes n to the number of kept
    // bins.
    const double df = double(params.Fs) / n;
    ToRmsSpectrum(bins.get(), n, factor, order, df);
    // Rounding inwards keeps only bins inside the band: with a df of 2.5, a band of 11 to 1000 Hz
    // takes bins 5 to 400.
    const int64_t first = int64_t(std::ceil(cell->GetFreqMin() / df));
    const int64_t last = std::min<int64_t>(int64_t(std::floor(cell->GetFreqMax() / df)), n - 1);
    if (first >= n)
        return false;
    double sum = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i)
        sum += double(bins.get()[i].r) * bins.get()[i].r + double(bins.get()[i].i) * bins.get()[i].i;
    // Adding squared bins counts the Hann window's noise bandwidth of 1.5 bins, which is divided
    // out here: a sum of 6 gives 2. This holds only because the window was applied above.
    SetValue(std::sqrt(sum / 1.5), params.Time);
    return true;
}

bool CCTC_DC_Spec::Decode(const CTCReadingParams& params, std::span<const float> samples) {
    CDataCell* cell = GetDataCell();
    if (!dynamic_cast<CDataCellSpec*>(cell) || !UsableCount(params, samples))
        return false;
    const double range = cell->GetBandRange();
    const int32_t lines = cell->GetLines();
    // Allows the range to pass the usable frequency by about 5%: at 2560 Hz a range of 1050 is
    // accepted (997.5 against 1000), 1060 is not. The negated comparison also refuses NaN.
    if (!(range > 0) || lines <= 0 || range * 0.95 > params.Fs / 2.56)
        return false;
    const double df0 = range / lines;
    const bool window = cell->GetWindowType(0) == 2;
    double factor = 1, offset = 0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(k220::UnitG, cell->GetUnit(), factor, offset, order))
        return false;
    // Uses just enough samples for the cell's line spacing: 2560 Hz with 400 lines over 1000 Hz
    // needs 1024. A shorter reading is used whole and gives wider spacing, so df is computed again
    // from n. Spacing above Fs gives 0 and is refused.
    int n = int(std::min<double>(std::floor(params.Fs / df0), double(params.Samples)));
    if (n <= 0)
        return false;
    Bins bins = Transform(samples, n, window);
    if (!bins)
        return false;
    const double df = double(params.Fs) / n;
    ToRmsSpectrum(bins.get(), n, factor, order, df);
    // The extra one is for the bin at 0 Hz: 1000 / 2.5 gives 401 values. The count then stays
    // below the number of kept bins.
    int64_t count = int64_t(std::floor(range / df)) + 1;
    if (count >= n)
        count = n - 1;
    if (count <= 0)
        return false;
    std::vector<DynSample> items(size_t(count), DynSample{0, 0});
    float largest = 0;
    double sum = 0;
    const double freqMin = cell->GetFreqMin();
    for (int64_t i = 0; i < count; ++i) {
        const kiss_fft_cpx& b = bins.get()[i];
        // Bins under the minimum frequency become zero but keep their place, so index times df is
        // still the frequency.
        const double v = double(i) * df < freqMin ? 0.0 : std::hypot(double(b.r), double(b.i));
        const float value = DoubleToFloatSafe(v); // the samples are packed: no reference into them
        items[size_t(i)].value = value;
        largest = std::max(largest, value);
        sum += v * v;
    }
    const DynRecordHeader header = MakeHeader(m_pUnit, int32_t(count), 0, largest, df, window ? 2 : 1);
    // The last argument is the overall level, the root of the summed squares of the stored lines,
    // before their rounding to float.
    return SetSpectrum(header, params.Time, reinterpret_cast<const uint8_t*>(items.data()),
                       DoubleToFloatSafe(std::sqrt(sum)));
}

bool CCTC_DC_Time::Decode(const CTCReadingParams& params, std::span<const float> samples) {
    CDataCell* cell = GetDataCell();
    if (!dynamic_cast<CDataCellTime*>(cell) || !UsableCount(params, samples))
        return false;
    const float fmax = cell->GetFreqMax();
    // The cell's maximum frequency must be within 5% of the reading's usable one: at 2560 Hz, 1000
    // gives 1.0 and passes, 900 gives 1.11 and fails. A maximum of 0 gives ratio 0 and is refused
    // too.
    const double ratio = fmax != 0 ? (params.Fs / 2.56) / fmax : 0.0;
    if (ratio < 0.95 || ratio > 1.05)
        return false;
    double factor = 1, offset = 0;
    if (!k220::GetUnitConversion(k220::UnitG, cell->GetUnit(), factor, offset))
        return false;
    // One sample more than the duration times the rate, so that both ends are included: 0.4 s at
    // 2560 Hz wants 1025.
    const float wanted = std::floor(cell->GetDuration() * float(params.Fs) + 1.0f);
    if (!(wanted >= 1.0f))
        return false;
    // Compared as float before the cast, so a huge duration is cut to the samples there are
    // instead of overflowing.
    const uint32_t n = wanted >= float(params.Samples) ? params.Samples : uint32_t(wanted);
    std::vector<DynSample> items(n, DynSample{0, 0});
    float lo = FLT_MAX, hi = -FLT_MAX;
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float v = DoubleToFloatSafe(factor * samples[i] + offset);
        items[i].value = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += double(v) * v;
    }
    // Milliseconds between samples: 2560 Hz gives 0.390625.
    const float step = 1000.0f / float(params.Fs);
    DynRecordHeader header = MakeHeader(m_pUnit, int32_t(n), lo, hi, step, 0);
    FILETIME local{}, utc{};
    if (!platform::SystemTimeToFileTime(params.Time, local))
        return false;
    // The reading's time is local and is queued as UTC; if the conversion fails, the local time is
    // used unchanged.
    if (!platform::LocalFileTimeToFileTime(local, utc))
        utc = local;
    // Held to the end, because current refers to the shared value whose time, point and blob are
    // filled in together.
    std::lock_guard lock(m_ValueLock);
    QueuedValue& current = GetCurrentValue();
    current.time = platform::FileTimeToTicks(utc);
    // The single point is the RMS of the converted samples, with any offset included.
    current.points.assign(1, QueuedPoint{std::sqrt(sum / n), 0.0});
    const std::span<const uint8_t> blocks[2] = {
        {reinterpret_cast<const uint8_t*>(&header), sizeof header},
        {reinterpret_cast<const uint8_t*>(items.data()), items.size() * sizeof(DynSample)},
    };
    return WriteBlobList(blocks, current.blob);
}
