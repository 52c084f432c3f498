#pragma once

#include <kiss_fft.h>

#include <cstdint>
#include <vector>

// Building blocks for autocorrelations and spectra of signals sampled as 32-bit floats,
// on KISS FFT. Complex arrays made here come from malloc; the caller frees them with
// free. Spectrum steps compute in doubles and store through DoubleToFloatSafe. A
// function given zero values returns its empty result and never calls the FFT library
// (its configuration for 0 points fails on use).
//
// A spectrum is assembled as RealToComplexArray, optionally ApplyHanningWindow,
// ComputeComplexFft, ScaleComplexArray (amplitude scale, e.g. 1/N), IntegrateSpectrum
// once or twice, MakeSingleSidedSpectrum, and a last ScaleComplexArray.

// Autocorrelation types; the display texts of the first three are "normal", "biased"
// and "unbiased".
enum AutocorrelationType : uint32_t {
    AUTOCORR_NONE = 0,
    AUTOCORR_NORMAL = 1,        // plain sums
    AUTOCORR_BIASED = 2,        // divided by the signal length
    AUTOCORR_UNBIASED = 3,      // divided by the number of overlapping samples
    AUTOCORR_COEFFICIENT = 4,   // correlation coefficient per lag
    AUTOCORR_UNBIASED_NORM = 5, // mean removed, unbiased, relative to lag 0, through the FFT
};

// The autocorrelation of each lag 0..N-1; for a type outside 1 to 5 a copy of the signal.
std::vector<float> ComputeAutocorrelation(const std::vector<float>& signal, uint32_t type);

// Samples as complex values with imaginary part 0; null for count 0 or when the block
// can't be allocated.
kiss_fft_cpx* RealToComplexArray(const float* samples, int count);
// Multiplies the real parts by 1 - cos φ, φ stepping by 2π/count from 0 (mean 1, peak 2).
void ApplyHanningWindow(kiss_fft_cpx* values, int count);
// Forward complex FFT, unscaled, into a new array out. False when out or the transform
// can't be allocated (out is then null or unfilled). For count 0, true with out null.
bool ComputeComplexFft(const kiss_fft_cpx* values, int count, kiss_fft_cpx*& out);
void ScaleComplexArray(kiss_fft_cpx* values, int count, double factor);
// Divides each value of a two-sided spectrum by jω; value 0 (0 Hz) becomes 0.
void IntegrateSpectrum(kiss_fft_cpx* values, int count, double frequencyStep);
// Keeps values 0..count/2, doubling all but the first and the one at count/2; count
// becomes count/2 + 1 (and stays 0 for an empty spectrum).
void MakeSingleSidedSpectrum(kiss_fft_cpx* values, int& count);

// One line of an amplitude spectrum as the record arrays of the spectrum tools hold it:
// consecutive records follow each other without padding.
#pragma pack(push, 1)
struct SpectrumLineRecord {
    float amplitude;
    uint8_t flag; // always 0
};
#pragma pack(pop)
static_assert(sizeof(SpectrumLineRecord) == 5);

// The one-sided amplitude spectrum of count samples taken at samplingRate per second: with
// window a Hann window of mean 1, then the FFT scaled to the amplitude kind (1 RMS, 2 peak,
// 3 peak-to-peak). L0 = count x 100 / 128 + 1 (the 2.56 rule) gives lineCount = L0 / 2 + 1
// lines; every line but 0 and L0 / 2 is doubled. lineSpacing is samplingRate / count. The
// lines come from malloc and belong to the caller (free). False, lines null, for count < 1, a
// kind outside 1 to 3 or a failed allocation.
bool ComputeAmplitudeSpectrum(const float* samples, int count, double samplingRate, bool window,
                              int amplitudeKind, float*& lines, int& lineCount, double& lineSpacing);
// The same into line records with the flag byte 0.
bool ComputeAmplitudeSpectrumRecords(const float* samples, int count, double samplingRate, bool window,
                                     int amplitudeKind, SpectrumLineRecord*& lines, int& lineCount,
                                     double& lineSpacing);
inline bool ComputeAmplitudeSpectrumItems(const float* samples, int count, double samplingRate, bool window,
                                          int amplitudeKind, SpectrumLineRecord*& lines, int& lineCount,
                                          double& lineSpacing) {
    return ComputeAmplitudeSpectrumRecords(samples, count, samplingRate, window, amplitudeKind, lines,
                                           lineCount, lineSpacing);
}
// The same on doubles, turned into floats (DoubleToFloatSafe) first.
bool ComputeAmplitudeSpectrumDouble(const double* samples, int count, double samplingRate, bool window,
                                    int amplitudeKind, double*& lines, int& lineCount, double& lineSpacing);
