#include "core/SignalFunctions.h"

#include "core/NumericUtils.h"

#include <kiss_fftr.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Lengths whose prime factors are all at most this go to KISS FFT as they are; its cost grows
// with the largest factor, so a length with a larger one takes the chirp transform below.
constexpr int kLargestDirectFactor = 31;

int LargestPrimeFactor(int n) {
    int largest = 1;
    for (int p = 2; int64_t(p) * p <= n; ++p)
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    return n > 1 ? n : largest;
}

using Complex = std::complex<double>;

// In-place radix-2 FFT of a power-of-two length; inverse without the 1/n scale.
void PowerOfTwoFft(std::vector<Complex>& a, const std::vector<Complex>& roots, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t step = n / len;
        const size_t half = len / 2;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < half; ++k) {
                const Complex w = inverse ? std::conj(roots[k * step]) : roots[k * step];
                const Complex u = a[i + k];
                const Complex v = a[i + k + half] * w;
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
    }
}

// The DFT of any length as a convolution with a chirp (Bluestein), over power-of-two FFTs in
// double precision: O(n log n) also for a prime length.
void ChirpFft(const kiss_fft_cpx* in, int count, kiss_fft_cpx* out) {
    const size_t n = size_t(count);
    size_t m = 1;
    while (m < 2 * n - 1)
        m <<= 1;
    std::vector<Complex> roots(m / 2);
    for (size_t k = 0; k < m / 2; ++k)
        roots[k] = std::polar(1.0, -kTwoPi * double(k) / double(m));
    // w[j] = exp(-i pi j^2 / n), j^2 taken modulo 2n so that the angle stays exact.
    std::vector<Complex> chirp(n);
    for (size_t j = 0; j < n; ++j) {
        const uint64_t square = uint64_t(j) * j % (2 * uint64_t(n));
        chirp[j] = std::polar(1.0, -kTwoPi / 2 * double(square) / double(n));
    }
    std::vector<Complex> a(m), b(m);
    for (size_t j = 0; j < n; ++j)
        a[j] = Complex(in[j].r, in[j].i) * chirp[j];
    b[0] = std::conj(chirp[0]);
    for (size_t j = 1; j < n; ++j)
        b[j] = b[m - j] = std::conj(chirp[j]);
    PowerOfTwoFft(a, roots, false);
    PowerOfTwoFft(b, roots, false);
    for (size_t k = 0; k < m; ++k)
        a[k] *= b[k];
    std::vector<Complex>().swap(b);
    PowerOfTwoFft(a, roots, true);
    for (size_t k = 0; k < n; ++k) {
        const Complex x = a[k] * chirp[k] / double(m);
        out[k] = {float(x.real()), float(x.imag())};
    }
}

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
    if (LargestPrimeFactor(count) > kLargestDirectFactor) {
        try {
            ChirpFft(values, count, out);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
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
    if (!values || count <= 0)
        return;
    // A constant has no finite integral: an offset of the signal must not become a line at 0 Hz
    // in the integrated unit.
    values[0] = {0, 0};
    const int half = count / 2;
    for (int i = 1; i < count; ++i) {
        const double omega = i <= half ? kTwoPi * i * frequencyStep : -kTwoPi * (count - i) * frequencyStep;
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
