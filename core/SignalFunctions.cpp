#include "core/SignalFunctions.h"

#include "core/NumericUtils.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>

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
