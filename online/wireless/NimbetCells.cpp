/*
 * Turns the JSON readings of a Nimbet sensor into values, spectra and time records of data cells.
 * BindNimbetCell picks the queue cell class from the data cell's type and unit and fixes its axis.
 * GetSampling then tells which rate and sample count the cell needs, and Decode converts a reading
 * to the cell's unit and stores it with the reading's time. Battery and temperature come straight
 * from a number, while the vibration cells work on the trace of their axis.
 */
#include "online/wireless/NimbetCells.h"

#include "core/BlobList.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/SignalFunctions.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "online/units/OdqUnit.h"
#include "online/wireless/NimbetSignals.h"
#include "online/wireless/NimbetUnit.h"
#include "online/wireless/WirelessJson.h"
#include "online/wireless/WirelessRecords.h"
#include "platform/WinTime.h"

#include <cfloat>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr float kInvSqrt2 = 0.70710677f;
constexpr k220::PhysicalUnit kMicrometre{36, 2, 6, {}, 0};

bool FitsVibration(const k220::PhysicalUnit& u, bool displacement) {
    return CanConvertUnits(u, k220::UnitG) || CanConvertUnits(u, k220::UnitMmPerS) ||
           (displacement && CanConvertUnits(u, kMicrometre));
}

// The sensor axis 1 to 3 of the cell, 0 when the cell is not on a three-axis point's
// positions 4 to 6 with a sensor there.
int32_t FindChannel(CDataCell* cell) {
    CBranch* point = cell->GetMeasPoint();
    if (!point || point->GetType() != BRANCH_POINT_3D)
        return 0;
    const int32_t position = cell->GetSensorPosition(0);
    if (position < 4 || position > 6)
        return 0;
    ChannelSensorRec sensor;
    if (!point->GetChannelSensor(position, sensor))
        return 0;
    // Positions 4 to 6 are passed on as 0 to 2. An axis of 0 to 2 comes back as channel 1 to 3,
    // and a larger one counts as no channel.
    const uint32_t axis = GetSensorWirelessAxis(sensor.Sensor, position - 4);
    return axis <= 2 ? int32_t(axis) + 1 : 0;
}

double NumberOrZero(const Json::Value& reading, const char* key, bool& ok) {
    const Json::Value& m = WirelessMember(reading, key);
    // A null member is accepted and read as 0.0; only a value of another type, such as a string,
    // makes the caller's Decode fail.
    ok = m.isNull() || m.isNumeric();
    return m.isNumeric() ? m.asDouble() : 0.0;
}

DynRecordHeader MakeHeader(int32_t count, float min, float max, double step, int32_t window) {
    DynRecordHeader h = MakeWirelessRecordHeader(Nimbet_Unit::kInstrumentCode, count, min, max, step, window);
    h.MaxSeverityId = -1;
    return h;
}

// The rate of the cell's maximum frequency and the samples of its duration.
bool SamplingOfDuration(const CDataCell* cell, int32_t& rate, int32_t& count) {
    if (!cell || !PickSampleRate(cell->GetFreqMax(), rate))
        return false;
    // The fraction is cut off: a duration of 0.5 at a rate of 2560 gives 1280 samples.
    count = int32_t(cell->GetDuration() * float(rate));
    return true;
}

} // namespace

SYSTEMTIME GetReadingTime(const Json::Value& reading) {
    SYSTEMTIME st{};
    const Json::Value& time = WirelessMember(reading, "time");
    // A failed parse clears the result, so fields the parser may have filled already do not get
    // out.
    if (!time.isString() || !ParseGatewayTime(time.asString(), st))
        st = SYSTEMTIME{};
    return st;
}

bool CNimbet_Cell_Battery::Decode(const Json::Value& reading) {
    bool ok = false;
    const double volts = NumberOrZero(reading, "battery", ok);
    if (!ok || !GetDataCell())
        return false;
    SetValue(ConvertedUnitValue(volts, k220::UnitVolt, GetDataCell()->GetUnit()), GetReadingTime(reading));
    return true;
}

bool CNimbet_Cell_Temperature::Decode(const Json::Value& reading) {
    bool ok = false;
    const double celsius = NumberOrZero(reading, "temperature", ok);
    if (!ok || !GetDataCell())
        return false;
    SetValue(ConvertedUnitValue(celsius, k220::UnitCelsius, GetDataCell()->GetUnit()),
             GetReadingTime(reading));
    return true;
}

bool CNimbet_Cell_Wideband::GetSampling(int32_t& rate, int32_t& count) const {
    // For a cell of another type the cast gives null, which SamplingOfDuration answers with false.
    return SamplingOfDuration(dynamic_cast<CDataCellWideband*>(m_pDataCell), rate, count);
}

// Computes the overall RMS between the cell's minimum and maximum frequency: window, FFT, scaling
// and integration, then the root of the summed squares of the lines in the band. From the FFT on,
// each way out has to free bins.
bool CNimbet_Cell_Wideband::Decode(const Json::Value& reading) {
    CDataCell* cell = GetDataCell();
    if (!cell || cell->GetDetectType() != 1)
        return false;
    int32_t rate0 = 0, count0 = 0;
    if (!GetSampling(rate0, count0))
        return false;
    const int32_t rate = GetTraceRate(reading);
    const int32_t trace = GetTraceLength(reading);
    // The trace must be at least as fast and as long as the cell asks for. A negative rate turns
    // into a huge unsigned number and would pass the first comparison, hence the separate test for
    // rate <= 0.
    if (uint32_t(rate) < uint32_t(rate0) || uint32_t(trace) < uint32_t(count0) || rate <= 0)
        return false;
    std::vector<kiss_fft_cpx> samples;
    if (!ReadNimbetTrace(reading, Channel, samples))
        return false;
    int count = int(samples.size());
    ApplyHanningWindow(samples.data(), count);
    kiss_fft_cpx* bins = nullptr;
    if (!ComputeComplexFft(samples.data(), count, bins) || !bins) {
        std::free(bins);
        return false;
    }
    const double df = double(rate) / count;
    double factor = 1, offset = 0;
    int32_t order = 0;
    // order is the number of integrations between the trace's unit and the cell's. Without a
    // conversion the spectrum keeps the trace's scale and is not integrated.
    if (!k220::GetUnitConversionWithIntegration(NimbetTraceUnit(), cell->GetUnit(), factor, offset, order)) {
        factor = 1;
        order = 0;
    }
    // The transform itself is not normalised, so the division by count is done here in one pass
    // with the unit factor.
    ScaleComplexArray(bins, count, factor / count);
    if (order == 1 || order == 2)
        for (int32_t i = 0; i < order; ++i)
            IntegrateSpectrum(bins, count, df);
    MakeSingleSidedSpectrum(bins, count);
    // Takes peak amplitudes to RMS: 1 becomes 0.707.
    ScaleComplexArray(bins, count, kInvSqrt2);
    const int64_t first = int64_t(std::ceil(cell->GetFreqMin() / df));
    int64_t last = int64_t(std::floor(cell->GetFreqMax() / df));
    if (first >= count) {
        std::free(bins);
        return false;
    }
    last = std::min<int64_t>(last, count - 1);
    double sum = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i)
        sum += double(bins[i].r) * bins[i].r + double(bins[i].i) * bins[i].i;
    std::free(bins);
    // 1.5 is the noise bandwidth of a Hanning window in lines; dividing by it takes out the energy
    // the window spreads into neighbouring lines.
    SetValue(std::sqrt(sum / 1.5), GetReadingTime(reading));
    return true;
}

bool CNimbet_Cell_Spec::GetSampling(int32_t& rate, int32_t& count) const {
    CDataCell* cell = m_pDataCell;
    if (!dynamic_cast<CDataCellSpec*>(cell) || !PickSampleRate(cell->GetBandRange(), rate))
        return false;
    const float range = cell->GetBandRange();
    // Written as a negation so that NaN is refused along with zero and negative ranges before the
    // division below.
    if (!(range > 0))
        return false;
    // Chosen so that rate / count equals range / lines: a range of 1000 with 400 lines at a rate
    // of 2560 gives 1024 samples and a spacing of 2.5.
    count = int32_t(float(rate) * (float(cell->GetLines()) / range));
    return true;
}

bool CNimbet_Cell_Spec::Decode(const Json::Value& reading) {
    CDataCell* cell = GetDataCell();
    int32_t rate0 = 0, count0 = 0;
    if (!cell || !GetSampling(rate0, count0) || count0 <= 0)
        return false;
    const double dfIn = double(rate0) / count0;
    const bool window = cell->GetWindowType(0) == 2;
    std::vector<kiss_fft_cpx> spectrum;
    int32_t n = 0;
    double df = 0;
    // dfIn is the spacing the cell asks for; df is the one the spectrum really has, and everything
    // below uses df.
    if (!ComputeNimbetSpectrum(reading, Channel, cell->GetUnit(), window, dfIn, spectrum, n, df))
        return false;
    int bins = n;
    MakeSingleSidedSpectrum(spectrum.data(), bins);
    ScaleComplexArray(spectrum.data(), bins, kInvSqrt2);
    int64_t lines = int64_t(std::floor(cell->GetBandRange() / df)) + 1;
    lines = std::min<int64_t>(lines, bins - 1);
    if (lines <= 0)
        return false;
    std::vector<DynSample> items(static_cast<size_t>(lines), DynSample{0, 0});
    float largest = 0;
    double sum = 0;
    const double freqMin = cell->GetFreqMin();
    for (int64_t i = 0; i < lines; ++i) {
        // Lines below the minimum frequency are zeroed, not dropped, so that index i still stands
        // for the frequency i * df. They add nothing to the overall value either.
        const double v =
            double(i) * df < freqMin ? 0.0 : std::hypot(double(spectrum[i].r), double(spectrum[i].i));
        const float value = DoubleToFloatSafe(v); // the samples are packed: no reference into them
        items[size_t(i)] = DynSample{value, 0};
        largest = std::max(largest, value);
        sum += v * v;
    }
    const DynRecordHeader header = MakeHeader(int32_t(lines), 0, largest, df, window ? 2 : 1);
    return SetSpectrum(header, GetReadingTime(reading), reinterpret_cast<const uint8_t*>(items.data()),
                       DoubleToFloatSafe(std::sqrt(sum)));
}

bool CNimbet_Cell_Time::GetSampling(int32_t& rate, int32_t& count) const {
    return SamplingOfDuration(dynamic_cast<CDataCellTime*>(m_pDataCell), rate, count);
}

bool CNimbet_Cell_Time::Decode(const Json::Value& reading) {
    CDataCell* cell = GetDataCell();
    double factor = 1;
    if (!cell || !GetUnitConversionFactor(NimbetTraceUnit(), cell->GetUnit(), factor))
        return false;
    const int32_t rate = GetTraceRate(reading);
    if (rate <= 0)
        return false;
    const double c = rate / 2.56;
    const double fmax = cell->GetFreqMax();
    // A trace is taken only if its rate is 2.56 times the cell's maximum frequency within 5
    // percent: a rate of 2560 suits maximum frequencies from 950 to 1050.
    if (fmax < c * 0.95 || fmax > c * 1.05)
        return false;
    std::vector<kiss_fft_cpx> samples;
    if (!ReadNimbetTrace(reading, Channel, samples))
        return false;
    // The shortest of the wanted, the reported and the actually read length wins, so a short trace
    // gives a shorter record and the loop stays inside samples.
    uint32_t n = uint32_t(int64_t(cell->GetDuration() * float(rate)));
    n = std::min<uint32_t>(n, uint32_t(GetTraceLength(reading)));
    n = std::min<uint32_t>(n, uint32_t(samples.size()));
    if (n == 0)
        return false;
    std::vector<DynSample> items(n);
    // Reversed extremes let the first sample set both; n is at least 1 here.
    float lo = FLT_MAX, hi = -FLT_MAX;
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float v = DoubleToFloatSafe(factor * samples[i].r);
        items[i] = DynSample{v, 0};
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += double(v) * v;
    }
    const double overall = std::sqrt(sum / n);
    // The step is in milliseconds: a rate of 2560 gives 0.390625.
    const DynRecordHeader header = MakeHeader(int32_t(n), lo, hi, 1000.0 / rate, 0);
    const SYSTEMTIME local = GetReadingTime(reading);
    FILETIME ft{}, utc{};
    platform::SystemTimeToFileTime(local, ft);
    if (!platform::LocalFileTimeToFileTime(ft, utc))
        utc = ft;
    // Time, overall value and blob are replaced under one lock, so that a reader holding it does
    // not see parts of two readings. The calculation is already done by then, which keeps the lock
    // short.
    std::lock_guard lock(m_ValueLock);
    QueuedValue& current = GetCurrentValue();
    current.time = platform::FileTimeToTicks(utc);
    current.points.assign(1, QueuedPoint{overall, 0.0});
    // The spans point into the local header and items, which live until WriteBlobList has
    // returned. The header has to come first.
    const std::span<const uint8_t> blocks[2] = {
        {reinterpret_cast<const uint8_t*>(&header), sizeof header},
        {reinterpret_cast<const uint8_t*>(items.data()), items.size() * sizeof(DynSample)},
    };
    return WriteBlobList(blocks, current.blob);
}

// Each case checks the cell's class as well as its type number, because GetSampling casts to that
// class again. The result is a new object that the caller has to take over.
CNimbet_Cell* BindNimbetCell(ODQ_Unit* unit, CDataCell* cell) {
    if (!cell)
        return nullptr;
    const k220::PhysicalUnit u = cell->GetUnit();
    switch (cell->GetDataType()) {
    case 1: {
        // Decode works from a single trace, so cells that average several are refused.
        if (!FitsVibration(u, true) || cell->GetAveragesCount() > 1 ||
            !dynamic_cast<CDataCellWideband*>(cell))
            return nullptr;
        const int32_t channel = FindChannel(cell);
        return channel ? new CNimbet_Cell_Wideband(unit, channel, cell) : nullptr;
    }
    case 4:
        if (!dynamic_cast<CDataCellDC*>(cell))
            return nullptr;
        // The unit alone decides between battery and temperature; neither belongs to an axis,
        // hence channel 0.
        if (CanConvertUnits(u, k220::UnitVolt))
            return new CNimbet_Cell_Battery(unit, 0, cell);
        if (CanConvertUnits(u, k220::UnitCelsius))
            return new CNimbet_Cell_Temperature(unit, 0, cell);
        return nullptr;
    case 7: {
        if (!FitsVibration(u, true) || cell->GetAveragesCount() > 1 || !dynamic_cast<CDataCellSpec*>(cell))
            return nullptr;
        const int32_t channel = FindChannel(cell);
        return channel ? new CNimbet_Cell_Spec(unit, channel, cell) : nullptr;
    }
    case 9: {
        // Displacement units are refused here, whereas the wideband cell takes them because its
        // Decode can integrate the spectrum.
        if (!FitsVibration(u, false) || !dynamic_cast<CDataCellTime*>(cell))
            return nullptr;
        const int32_t channel = FindChannel(cell);
        return channel ? new CNimbet_Cell_Time(unit, channel, cell) : nullptr;
    }
    default:
        return nullptr;
    }
}
