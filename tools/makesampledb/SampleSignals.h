#pragma once

// The synthetic signals of the sample plant: sums of sinusoids with seeded noise, and the
// spectra the program's own FFT path makes of them.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sampleplant {

// One sinusoid: frequency in Hz, peak amplitude, phase in degrees.
struct Tone {
    double hz = 0;
    double amplitude = 0;
    double phaseDeg = 0;
};

// Standard gravity, for acceleration in g against velocity in mm/s.
inline constexpr double kMmPerS2PerG = 9806.65;

// count samples at the rate of the tones plus normally distributed noise of the r.m.s. given,
// drawn from a generator seeded with seed.
std::vector<float> SynthesiseSignal(const std::vector<Tone>& tones, double sampleRate, int count,
                                    double noiseRms, uint32_t seed);

// The first `lines` lines of the amplitude spectrum of the samples: Hanning window, complex
// FFT scaled by 1/N, with integrate divided by j2πf line by line, single-sided (peak
// amplitudes), then times the factor (acceleration in g to velocity in mm/s: kMmPerS2PerG; a
// peak to r.m.s. factor). A line below the low-frequency cut-off is 0, as an analyser leaves
// what its high-pass removed.
std::vector<float> AmplitudeSpectrum(const std::vector<float>& samples, double sampleRate, int lines,
                                     bool integrate, double factor, double cutOffHz = 0);

// count samples of normally distributed noise whose amplitude density at each frequency is
// density(hz), in the signal's unit per square root of a hertz: drawn line by line with random
// phases and brought to time by an inverse FFT.
std::vector<float> ShapedNoise(int count, double sampleRate, const std::function<double(double hz)>& density,
                               uint32_t seed);

// A mode of the structure a bearing sits in: its frequency, damping ratio and the share of an
// impact's amplitude it rings with.
struct Mode {
    double hz = 0;
    double damping = 0;
    double share = 0;
};
// Adds the ringing of the modes after each impact (its time in seconds from the first sample and
// its amplitude), an acceleration that leaves the structure at rest; an impact before the first
// sample still rings into it.
void AddImpacts(std::vector<float>& signal, double sampleRate,
                const std::vector<std::pair<double, double>>& impacts, const std::vector<Mode>& modes);

// The samples low-passed at the cut-off (nothing above it is kept) and then every factor-th one:
// what a lower range of an analyser records of the same signal.
std::vector<float> Decimate(const std::vector<float>& samples, double sampleRate, int factor,
                            double cutOffHz);

// AmplitudeSpectrum without integration of each block of `block` samples, power-averaged over
// the blocks the samples hold, as an analyser's averaging does.
std::vector<float> AveragedAmplitudeSpectrum(const std::vector<float>& samples, double sampleRate, int block,
                                             int lines, double factor);

} // namespace sampleplant
