/*
 * Turns the JSON of one wireless reading into numbers a cell can use: an axis trace in g, and from
 * it a spectrum in the cell's unit. ComputeNimbetSpectrum reads its samples through
 * ReadNimbetTrace, so the refusals of a bad channel or count hold for both. The functions share no
 * state; a refusal is a false return, and the output arguments count only after true.
 */
#include "online/wireless/NimbetSignals.h"

#include "online/wireless/WirelessJson.h"

#include "core/NumericUtils.h"
#include "core/ProgramLog.h"
#include "core/SignalFunctions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kGatewayRates[] = {256, 512, 1280, 2560, 5120, 12800, 25600};

int32_t IntOrMinusOne(const Json::Value& reading, const char* key) {
    const Json::Value& m = WirelessMember(reading, key);
    return m.isInt() ? m.asInt() : -1;
}

} // namespace

k220::PhysicalUnit NimbetTraceUnit() {
    return k220::UnitG;
}

bool PickSampleRate(double maxFrequency, int32_t& rate) {
    // The fraction of the frequency is dropped before the factor and that of the product after it,
    // so 1000.9 Hz asks for 2560 and gets 2560; 400 Hz asks for 1024 and gets 1280.
    const double target = std::trunc(std::trunc(maxFrequency) * 2.56);
    for (int32_t r : kGatewayRates) {
        if (double(r) >= target) {
            rate = r;
            return true;
        }
    }
    return false;
}

int32_t GetTraceLength(const Json::Value& reading) {
    return IntOrMinusOne(reading, "trace");
}

int32_t GetTraceRate(const Json::Value& reading) {
    return IntOrMinusOne(reading, "rate");
}

bool ReadNimbetTrace(const Json::Value& reading, int32_t channel, std::vector<kiss_fft_cpx>& samples) {
    static const char* const kValues[] = {"value", "value_y", "value_z"};
    static const char* const kCalibrations[] = {"calibration", "calibration_y", "calibration_z"};
    if (channel < 1 || channel > 3)
        return false;
    const Json::Value& values = WirelessMember(reading, kValues[channel - 1]);
    const Json::Value& trace = WirelessMember(reading, "trace");
    const Json::Value& calibration = WirelessMember(reading, kCalibrations[channel - 1]);
    if (!values.isArray() || !trace.isInt() || !calibration.isNumeric())
        return false;
    const int32_t count = trace.asInt();
    // The count sizes the buffer and the transform: bounded by what a gateway can send.
    if (count > kNimbetMaxTraceLength) {
        WriteLog(QStringLiteral("Nimbet reading refused: a trace of %d samples, more than %d"), count,
                 kNimbetMaxTraceLength);
        return false;
    }
    if (count <= 0)
        return false;
    const double factor = calibration.asDouble();
    samples.assign(size_t(count), kiss_fft_cpx{0, 0});
    const Json::ArrayIndex available = values.size();
    float sum = 0;
    // The loop runs to the declared count, not to the array's length: a short value array is
    // filled up with zeros, and an item that is not an int also counts as 0. These zeros take part
    // in the mean.
    for (int32_t i = 0; i < count; ++i) {
        const Json::ArrayIndex index = Json::ArrayIndex(i);
        const Json::Value& item = index < available ? values[index] : Json::Value::nullSingleton();
        const double raw = item.isInt() ? item.asInt() : 0;
        samples[size_t(i)].r = DoubleToFloatSafe(raw * factor);
        sum += samples[size_t(i)].r;
    }
    const float mean = sum / float(count);
    for (kiss_fft_cpx& s : samples)
        s.r -= mean;
    return true;
}

bool ComputeNimbetSpectrum(const Json::Value& reading, int32_t channel, const k220::PhysicalUnit& cellUnit,
                           bool window, double dfIn, std::vector<kiss_fft_cpx>& spectrum, int32_t& n,
                           double& df) {
    std::vector<kiss_fft_cpx> samples;
    if (!ReadNimbetTrace(reading, channel, samples))
        return false;
    const int32_t rate = GetTraceRate(reading);
    if (rate <= 0 || !(dfIn > 0))
        return false;
    const double wanted = std::trunc(double(rate) / dfIn);
    // The minimum is taken in double, so a tiny dfIn cannot overflow the cast. With a rate of
    // 25600 and dfIn 1, 32768 samples give n = 25600 and df 1 Hz; 8192 samples give n = 8192 and
    // df 3.125 Hz.
    n = int32_t(std::min<double>(wanted, double(samples.size())));
    if (n <= 0)
        return false;
    if (window)
        ApplyHanningWindow(samples.data(), n);
    kiss_fft_cpx* out = nullptr;
    if (!ComputeComplexFft(samples.data(), n, out) || !out) {
        std::free(out);
        return false;
    }
    spectrum.assign(out, out + n);
    std::free(out);
    df = double(rate) / n;
    double factor = 1, offset = 0;
    int32_t order = 0;
    // Without a conversion from g the values stay in g: just the division by n remains.
    if (!k220::GetUnitConversionWithIntegration(NimbetTraceUnit(), cellUnit, factor, offset, order)) {
        factor = 1;
        order = 0;
    }
    ScaleComplexArray(spectrum.data(), n, factor / n);
    if (order == 1 || order == 2)
        for (int32_t i = 0; i < order; ++i)
            IntegrateSpectrum(spectrum.data(), n, df);
    return true;
}
