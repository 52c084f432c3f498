#include "core/SignalFunctions.h"

#include "core/NumericUtils.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Lag sums Σ x[j]·x[j+k] divided per lag by divisor(k).
template <typename Divisor> std::vector<float> LagSums(const std::vector<float>& x, Divisor divisor) {
    const size_t n = x.size();
    std::vector<float> r(n);
    for (size_t k = 0; k < n; ++k) {
        float sum = 0;
        for (size_t j = 0; j + k < n; ++j)
            sum += x[j] * x[j + k];
        r[k] = sum / divisor(k);
    }
    return r;
}

std::vector<float> CorrelationCoefficients(const std::vector<float>& x) {
    const size_t n = x.size();
    float mean = 0;
    for (float v : x)
        mean += v;
    mean /= float(n);
    std::vector<float> r(n);
    for (size_t k = 0; k < n; ++k) {
        float a = 0, b = 0, c = 0;
        for (size_t j = 0; j + k < n; ++j) {
            const float late = x[j + k] - mean;
            const float early = x[j] - mean;
            a += late * late;
            b += early * early;
            c += late * early;
        }
        const float root = std::sqrt(a * b);
        r[k] = root == 0 ? 0.0f : c / root;
    }
    return r;
}

// Mean removed, through the FFT: u = IFFT(|FFT(y)|²) over a zero-padded length of at
// least 2N (no wrap-around), v = IFFT(FFT(w)) with the overlap counts w[j] = N - j.
std::vector<float> UnbiasedNormalised(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<float> r(n, 0.0f);
    double total = 0;
    for (float v : x)
        total += v;
    const float mean = float(total / double(n));
    size_t length = 1;
    while (length < 2 * n)
        length *= 2;

    kiss_fftr_cfg forward = kiss_fftr_alloc(int(length), 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(int(length), 1, nullptr, nullptr);
    if (forward && inverse) {
        std::vector<float> y(length, 0.0f), w(length, 0.0f), u(length), v(length);
        for (size_t j = 0; j < n; ++j) {
            y[j] = x[j] - mean;
            w[j] = float(n - j);
        }
        std::vector<kiss_fft_cpx> ys(length / 2 + 1), ws(length / 2 + 1);
        kiss_fftr(forward, y.data(), ys.data());
        for (kiss_fft_cpx& c : ys)
            c = {c.r * c.r + c.i * c.i, 0.0f};
        kiss_fftr(forward, w.data(), ws.data());
        kiss_fftri(inverse, ys.data(), u.data());
        kiss_fftri(inverse, ws.data(), v.data());
        std::vector<float> s(n);
        for (size_t k = 0; k < n; ++k)
            s[k] = v[k] == 0 ? 0.0f : u[k] / v[k];
        const float divisor = s[0] == 0 ? 1.0f : s[0];
        for (size_t k = 0; k < n; ++k)
            r[k] = s[k] / divisor;
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
    return r;
}

} // namespace

std::vector<float> ComputeAutocorrelation(const std::vector<float>& signal, uint32_t type) {
    if (signal.empty())
        return {};
    const float n = float(signal.size());
    switch (type) {
    case AUTOCORR_NORMAL:
        return LagSums(signal, [](size_t) { return 1.0f; });
    case AUTOCORR_BIASED:
        return LagSums(signal, [n](size_t) { return n; });
    case AUTOCORR_UNBIASED:
        return LagSums(signal, [n](size_t k) { return n - float(k); });
    case AUTOCORR_COEFFICIENT:
        return CorrelationCoefficients(signal);
    case AUTOCORR_UNBIASED_NORM:
        return UnbiasedNormalised(signal);
    default:
        return signal;
    }
}

kiss_fft_cpx* RealToComplexArray(const float* samples, int count) {
    if (!samples || count <= 0)
        return nullptr;
    auto* values = static_cast<kiss_fft_cpx*>(std::malloc(size_t(count) * sizeof(kiss_fft_cpx)));
    if (!values)
        return nullptr;
    for (int i = 0; i < count; ++i)
        values[i] = {samples[i], 0.0f};
    return values;
}

void ApplyHanningWindow(kiss_fft_cpx* values, int count) {
    if (!values || count <= 0)
        return;
    const double step = kTwoPi / count;
    double phi = 0;
    for (int i = 0; i < count; ++i, phi += step)
        values[i].r = DoubleToFloatSafe(values[i].r * (1.0 - std::cos(phi)));
}

bool ComputeComplexFft(const kiss_fft_cpx* values, int count, kiss_fft_cpx*& out) {
    out = nullptr;
    if (count == 0)
        return true;
    if (!values || count < 0)
        return false;
    out = static_cast<kiss_fft_cpx*>(std::malloc(size_t(count) * sizeof(kiss_fft_cpx)));
    if (!out)
        return false;
    kiss_fft_cfg config = kiss_fft_alloc(count, 0, nullptr, nullptr);
    if (!config)
        return false;
    kiss_fft(config, values, out);
    kiss_fft_free(config);
    return true;
}

void ScaleComplexArray(kiss_fft_cpx* values, int count, double factor) {
    if (!values)
        return;
    for (int i = 0; i < count; ++i)
        values[i] = {DoubleToFloatSafe(values[i].r * factor), DoubleToFloatSafe(values[i].i * factor)};
}

void IntegrateSpectrum(kiss_fft_cpx* values, int count, double frequencyStep) {
    if (!values)
        return;
    const int half = count / 2;
    for (int i = 0; i < count; ++i) {
        double omega = 1;
        if (i > 0 && i <= half)
            omega = kTwoPi * i * frequencyStep;
        else if (i > half)
            omega = -kTwoPi * (count - i) * frequencyStep;
        const double re = values[i].r, im = values[i].i;
        values[i] = {DoubleToFloatSafe(im / omega), DoubleToFloatSafe(-re / omega)};
    }
}

void MakeSingleSidedSpectrum(kiss_fft_cpx* values, int& count) {
    if (!values || count <= 0)
        return;
    const int half = count / 2;
    for (int i = 1; i < half; ++i)
        values[i] = {DoubleToFloatSafe(2.0 * values[i].r), DoubleToFloatSafe(2.0 * values[i].i)};
    count = half + 1;
}

namespace {

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

template <typename T> T* AllocateArray(int count) {
    return static_cast<T*>(std::malloc(size_t(count) * sizeof(T)));
}

} // namespace

bool ComputeAmplitudeSpectrum(const float* samples, int count, double samplingRate, bool window,
                              int amplitudeKind, float*& lines, int& lineCount, double& lineSpacing) {
    lines = nullptr;
    lineCount = 0;
    lineSpacing = 0;
    if (!samples || count < 1)
        return false;
    float scale = 1.0f / float(count);
    switch (amplitudeKind) {
    case 1:
        scale /= 1.4142135f;
        break;
    case 2:
        break;
    case 3:
        scale *= 2.0f;
        break;
    default:
        return false;
    }
    std::unique_ptr<kiss_fft_cpx, FreeBlock> values(RealToComplexArray(samples, count));
    if (!values)
        return false;
    if (window)
        ApplyHanningWindow(values.get(), count);
    kiss_fft_cpx* transformed = nullptr;
    const bool ok = ComputeComplexFft(values.get(), count, transformed);
    std::unique_ptr<kiss_fft_cpx, FreeBlock> spectrum(transformed);
    if (!ok || !spectrum)
        return false;
    ScaleComplexArray(spectrum.get(), count, scale);

    // The 2.56 rule: only the lines below fs / 2.56 are kept.
    const int64_t l0 = int64_t(count) * 100 / 128 + 1;
    const int last = int(l0 / 2);
    auto* out = AllocateArray<float>(last + 1);
    if (!out)
        return false;
    for (int i = 0; i <= last; ++i) {
        const double factor = (i == 0 || i == last) ? 1.0 : 2.0;
        const double re = DoubleToFloatSafe(factor * spectrum.get()[i].r);
        const double im = DoubleToFloatSafe(factor * spectrum.get()[i].i);
        out[i] = DoubleToFloatSafe(std::sqrt(re * re + im * im));
    }
    lines = out;
    lineCount = last + 1;
    lineSpacing = samplingRate / count;
    return true;
}

bool ComputeAmplitudeSpectrumRecords(const float* samples, int count, double samplingRate, bool window,
                                     int amplitudeKind, SpectrumLineRecord*& lines, int& lineCount,
                                     double& lineSpacing) {
    lines = nullptr;
    float* amplitudes = nullptr;
    if (!ComputeAmplitudeSpectrum(samples, count, samplingRate, window, amplitudeKind, amplitudes, lineCount,
                                  lineSpacing))
        return false;
    std::unique_ptr<float, FreeBlock> owned(amplitudes);
    auto* out = AllocateArray<SpectrumLineRecord>(lineCount);
    if (!out) {
        lineCount = 0;
        return false;
    }
    for (int i = 0; i < lineCount; ++i)
        out[i] = {amplitudes[i], 0};
    lines = out;
    return true;
}

bool ComputeAmplitudeSpectrumDouble(const double* samples, int count, double samplingRate, bool window,
                                    int amplitudeKind, double*& lines, int& lineCount, double& lineSpacing) {
    lines = nullptr;
    lineCount = 0;
    lineSpacing = 0;
    if (!samples || count < 1)
        return false;
    std::unique_ptr<float, FreeBlock> floats(AllocateArray<float>(count));
    if (!floats)
        return false;
    for (int i = 0; i < count; ++i)
        floats.get()[i] = DoubleToFloatSafe(samples[i]);
    float* amplitudes = nullptr;
    if (!ComputeAmplitudeSpectrum(floats.get(), count, samplingRate, window, amplitudeKind, amplitudes,
                                  lineCount, lineSpacing))
        return false;
    std::unique_ptr<float, FreeBlock> owned(amplitudes);
    auto* out = AllocateArray<double>(lineCount);
    if (!out) {
        lineCount = 0;
        return false;
    }
    for (int i = 0; i < lineCount; ++i)
        out[i] = amplitudes[i];
    lines = out;
    return true;
}
