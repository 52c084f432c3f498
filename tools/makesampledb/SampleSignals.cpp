#include "SampleSignals.h"

#include "core/SignalFunctions.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace sampleplant {

std::vector<float> SynthesiseSignal(const std::vector<Tone>& tones, double sampleRate, int count,
                                    double noiseRms, uint32_t seed) {
    // The library's distributions differ between standard libraries; the Box-Muller form
    // over the raw generator gives the same noise everywhere.
    std::mt19937 generator(seed);
    const auto uniform = [&generator] { return (double(generator()) + 0.5) / 4294967296.0; };
    std::vector<float> samples(size_t(count), 0.f);
    for (int i = 0; i < count; ++i) {
        const double t = i / sampleRate;
        double v = 0;
        for (const Tone& tone : tones)
            v += tone.amplitude *
                 std::sin(2 * std::numbers::pi * tone.hz * t + tone.phaseDeg * std::numbers::pi / 180);
        const double gauss = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * std::numbers::pi * uniform());
        samples[size_t(i)] = float(v + noiseRms * gauss);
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
        int count = n;
        MakeSingleSidedSpectrum(spectrum, count);
        ScaleComplexArray(spectrum, count, factor);
        const double df = sampleRate / n;
        for (int i = 0; i < lines && i < count; ++i)
            out.push_back(i * df < cutOffHz ? 0.f : float(std::hypot(spectrum[i].r, spectrum[i].i)));
    }
    std::free(spectrum);
    std::free(values);
    return out;
}

} // namespace sampleplant
