/*
 * Builds sampled signals and turns them into amplitude spectra through the FFT helpers. Tones or
 * shaped noise make a base signal, impacts are added to it in place, and the result can be
 * decimated or transformed, whole or averaged over blocks. The functions share no state: each one
 * that draws noise starts its own generator from the seed passed in, so equal arguments repeat the
 * same samples. Those that call the FFT directly return an empty vector when it fails.
 */
#include "SampleSignals.h"

#include "core/SignalFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace sampleplant {

namespace {

// The library's distributions differ between standard libraries; the Box-Muller form over the
// raw generator gives the same numbers everywhere.
class Gauss {
public:
    explicit Gauss(uint32_t seed) : m_Generator(seed) {}
    double operator()() {
        // Drawn in a statement of its own: the operands of the product below have no fixed
        // evaluation order, and swapping the two draws would change the numbers for a seed.
        const double u = Uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform());
    }

private:
    // The half keeps the result strictly between 0 and 1, so the logarithm above never sees 0.
    double Uniform() { return (double(m_Generator()) + 0.5) / 4294967296.0; }
    std::mt19937 m_Generator;
};

// The real parts of the unscaled inverse FFT of the values: the FFT of their conjugates,
// conjugated.
std::vector<float> RealInverse(kiss_fft_cpx* values, int count) {
    std::vector<float> out;
    // Overwrites the caller's array. Conjugating the output as well would change the imaginary
    // parts alone, so that step is left out.
    for (int i = 0; i < count; ++i)
        values[i].i = -values[i].i;
    kiss_fft_cpx* result = nullptr;
    if (ComputeComplexFft(values, count, result) && result)
        for (int i = 0; i < count; ++i)
            out.push_back(result[i].r);
    std::free(result);
    return out;
}

} // namespace

std::vector<float> SynthesiseSignal(const std::vector<Tone>& tones, double sampleRate, int count,
                                    double noiseRms, uint32_t seed) {
    Gauss gauss(seed);
    std::vector<float> samples(size_t(count), 0.f);
    for (int i = 0; i < count; ++i) {
        const double t = i / sampleRate;
        double v = 0;
        for (const Tone& tone : tones)
            v += tone.amplitude *
                 std::sin(2 * std::numbers::pi * tone.hz * t + tone.phaseDeg * std::numbers::pi / 180);
        // One normal value is drawn per sample even at noiseRms 0, so changing the level scales
        // the same noise pattern.
        samples[size_t(i)] = float(v + noiseRms * gauss());
    }
    return samples;
}

std::vector<float> AmplitudeSpectrum(const std::vector<float>& samples, double sampleRate, int lines,
                                     bool integrate, double factor, double cutOffHz) {
    const int n = int(samples.size());
    std::vector<float> out;
    kiss_fft_cpx* values = RealToComplexArray(samples.data(), n);
    if (!values)
        return out;
    ApplyHanningWindow(values, n);
    kiss_fft_cpx* spectrum = nullptr;
    if (ComputeComplexFft(values, n, spectrum) && spectrum) {
        ScaleComplexArray(spectrum, n, 1.0 / n);
        if (integrate)
            IntegrateSpectrum(spectrum, n, sampleRate / n);
        // A separate variable, because the line spacing below still needs the full sample count in
        // n.
        int count = n;
        MakeSingleSidedSpectrum(spectrum, count);
        ScaleComplexArray(spectrum, count, factor);
        // Line i lies at i * df, starting at 0 Hz: 4096 samples at 2560 Hz give 0.625 Hz, so 1600
        // lines end at 999.375 Hz.
        const double df = sampleRate / n;
        for (int i = 0; i < lines && i < count; ++i)
            out.push_back(i * df < cutOffHz ? 0.f : float(std::hypot(spectrum[i].r, spectrum[i].i)));
    }
    std::free(spectrum);
    std::free(values);
    return out;
}

std::vector<float> ShapedNoise(int count, double sampleRate, const std::function<double(double hz)>& density,
                               uint32_t seed) {
    // Line k as a cos + b sin, a and b of the line's power (the density squared times the line
    // spacing): the unscaled inverse FFT of (a - jb) / 2 at k and its mirror is that sum.
    Gauss gauss(seed);
    std::vector<kiss_fft_cpx> lines(size_t(count), kiss_fft_cpx{0, 0});
    const double df = sampleRate / count;
    for (int k = 1; k < (count + 1) / 2; ++k) {
        const double sigma = density(k * df) * std::sqrt(df);
        const double a = sigma * gauss(), b = sigma * gauss();
        lines[size_t(k)] = {float(a / 2), float(-b / 2)};
        lines[size_t(count - k)] = {float(a / 2), float(b / 2)};
    }
    return RealInverse(lines.data(), count);
}

void AddImpacts(std::vector<float>& signal, double sampleRate,
                const std::vector<std::pair<double, double>>& impacts, const std::vector<Mode>& modes) {
    const int count = int(signal.size());
    for (const auto& [time, amplitude] : impacts) {
        for (const Mode& mode : modes) {
            // The damping ratio must lie above 0 and below 1, or the length or the ringing
            // frequency is undefined. At 1000 Hz and 0.05 the decay is about 314 per second and
            // the length about 22 ms.
            const double decay = 2 * std::numbers::pi * mode.hz * mode.damping;
            const double ring = 2 * std::numbers::pi * mode.hz * std::sqrt(1 - mode.damping * mode.damping);
            // The derivative of a damped sine of the velocity, until it is down to a thousandth of
            // its start, its first sample taking what keeps the sum of its samples 0: the struck
            // structure comes back to rest, and the integrated spectra get no low-frequency lines of
            // the impacts.
            const double length = std::log(1000.0) / decay;
            const int first = int(std::ceil(time * sampleRate));
            const int last = int(std::floor((time + length) * sampleRate));
            std::vector<double> samples;
            for (int i = first; i <= last; ++i) {
                const double t = i / sampleRate - time;
                samples.push_back(amplitude * mode.share * std::exp(-decay * t) *
                                  (std::cos(ring * t) - decay / ring * std::sin(ring * t)));
            }
            // Summed over the whole ringing, including samples outside the signal, so clipping
            // comes after the correction.
            double sum = 0;
            for (double v : samples)
                sum += v;
            if (!samples.empty())
                samples[0] -= sum;
            // An impact at -0.001 s and 25600 Hz has first = -25, so signal[0] receives
            // samples[25].
            for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i)
                signal[size_t(i)] += float(samples[size_t(i - first)]);
        }
    }
}

std::vector<float> Decimate(const std::vector<float>& samples, double sampleRate, int factor,
                            double cutOffHz) {
    const int n = int(samples.size());
    std::vector<float> out;
    kiss_fft_cpx* values = RealToComplexArray(samples.data(), n);
    kiss_fft_cpx* spectrum = nullptr;
    if (values && ComputeComplexFft(values, n, spectrum) && spectrum) {
        const double df = sampleRate / n;
        for (int k = 0; k < n; ++k) {
            // Lines above the middle mirror the lower ones; clearing both of a pair keeps the
            // filtered signal real.
            const double hz = std::min(k, n - k) * df;
            if (hz > cutOffHz)
                spectrum[k] = {0, 0};
        }
        ScaleComplexArray(spectrum, n, 1.0 / n);
        const std::vector<float> filtered = RealInverse(spectrum, n);
        // The factor must be positive, and the cut-off below half the reduced rate, or higher
        // lines fold back. Ten samples at factor 4 give samples 0, 4 and 8.
        for (size_t i = 0; i < filtered.size(); i += size_t(factor))
            out.push_back(filtered[i]);
    }
    std::free(spectrum);
    std::free(values);
    return out;
}

std::vector<float> AveragedAmplitudeSpectrum(const std::vector<float>& samples, double sampleRate, int block,
                                             int lines, double factor) {
    std::vector<double> power;
    int blocks = 0;
    // Blocks do not overlap and an incomplete last one is dropped: 10000 samples in blocks of 4096
    // give two, leaving 1808 unused.
    for (size_t start = 0; start + size_t(block) <= samples.size(); start += size_t(block)) {
        const std::vector<float> part(samples.begin() + std::ptrdiff_t(start),
                                      samples.begin() + std::ptrdiff_t(start) + block);
        const std::vector<float> spectrum = AmplitudeSpectrum(part, sampleRate, lines, false, factor);
        power.resize(spectrum.size(), 0.0);
        for (size_t i = 0; i < spectrum.size(); ++i)
            power[i] += double(spectrum[i]) * spectrum[i];
        ++blocks;
    }
    std::vector<float> out;
    // The mean is taken over squares: amplitudes 3 and 4 give about 3.54, not 3.5. Without a full
    // block, power is empty and the division by blocks is never reached.
    for (double p : power)
        out.push_back(float(std::sqrt(p / blocks)));
    return out;
}

} // namespace sampleplant
