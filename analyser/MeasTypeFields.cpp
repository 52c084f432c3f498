#include "analyser/MeasTypeFields.h"

namespace k220 {

namespace {

// clang-format off
constexpr MeasTypeFields Static{.channel = 32, .count = 36, .bandLow = 24, .bandHigh = 100, .unit = 44,
                                .averages = 92, .detect = 20, .byRevolutions = 80};
constexpr MeasTypeFields Time{.channel = 28, .count = 32, .bandLow = 20, .bandHigh = 88, .givenRate = 84,
                              .unit = 40, .averages = 80, .byRevolutions = 76};
constexpr MeasTypeFields Orbit{.channel = 24, .channel2 = 25, .count = 28, .band = 88, .givenRate = 84,
                               .unit = 36, .averages = 80, .byRevolutions = 72};
constexpr MeasTypeFields Spectrum{.channel = 28, .channel2 = 109, .secondChannelFlag = 108, .lines = 32,
                                  .bandLow = 20, .bandHigh = 24, .unit = 60, .averages = 132, .window = 40,
                                  .window2 = 112, .overlap = 37, .averaging = 96};
constexpr MeasTypeFields Spectrum2{.channel = 28, .channel2 = 109, .lines = 32, .bandLow = 20, .bandHigh = 24,
                                   .unit = 60, .averages = 132, .window = 40, .window2 = 112, .overlap = 37,
                                   .averaging = 96};
constexpr MeasTypeFields Speed{.channel = 20, .unit = 24, .averages = 68};
constexpr MeasTypeFields Sampled{.channel = 28, .count = 32, .samplingRate = 24, .minFrequency = 20, .unit = 36};
constexpr MeasTypeFields Sampled2{.channel = 28, .channel2 = 29, .count = 32, .samplingRate = 24,
                                  .minFrequency = 20, .unit = 36};
constexpr MeasTypeFields OrderAnalysis{.channel = 24, .tracking = 84, .unit = 36, .averages = 76};
constexpr MeasTypeFields AmplitudePhase{.channel = 24, .frequencyF64 = 88, .orderF32 = 76, .tracking = 104,
                                        .unit = 28, .averages = 72};
constexpr MeasTypeFields FrequencyResponse{.channel = 20, .channel2 = 21, .lines = 28, .band = 24, .averages = 80,
                                           .window = 40, .window2 = 60, .overlap = 33, .responseKind = 36};
constexpr MeasTypeFields EnvelopeStatic{.channel = 32, .count = 36, .bandLow = 24, .bandHigh = 28, .unit = 40,
                                        .averages = 88, .detect = 20};
constexpr MeasTypeFields EnvelopeSpectrum{.channel = 36, .lines = 40, .bandLow = 20, .bandHigh = 24, .band = 32,
                                          .unit = 64, .averages = 108, .window = 44, .overlap = 101};
constexpr MeasTypeFields EnvelopeTime{.channel = 28, .count = 32, .bandLow = 20, .bandHigh = 24, .unit = 36};
constexpr MeasTypeFields Dc{.channel = 20, .unit = 24, .averages = 68};
constexpr MeasTypeFields Centerline{.channel = 20, .channel2 = 21, .unit = 24, .averages = 60};
constexpr MeasTypeFields Smax{.channel = 24, .channel2 = 25, .count = 28, .band = 96, .givenRate = 92, .unit = 36,
                              .averages = 88, .byRevolutions = 72};
constexpr MeasTypeFields OneChannel{.channel = 20};
constexpr MeasTypeFields Octave{.channel = 20, .unit = 44, .averages = 80, .octaveCode = 24, .octaveRange = 28,
                                .weighting = 32};
constexpr MeasTypeFields Level{.channel = 20, .unit = 44, .averages = 80, .octaveCode = 24, .weighting = 32};
constexpr MeasTypeFields Cepstrum{.channel = 28, .lines = 32, .bandLow = 20, .bandHigh = 24, .unit = 60,
                                  .averages = 96, .window = 40};
constexpr MeasTypeFields PhaseShift{.channel = 20, .channel2 = 21, .frequencyF32 = 36, .orderF64 = 24,
                                    .tracking = 48, .averages = 32};
constexpr MeasTypeFields FilteredOrbit{.channel = 20, .channel2 = 21, .tracking = 80, .unit = 32, .averages = 72};
constexpr MeasTypeFields OrderSpectrum{.channel = 20, .lines = 64, .band = 72, .maxOrder = 68, .unit = 24,
                                       .averages = 80, .window = 84};
constexpr MeasTypeFields MotorCurrent{.channel = 21, .channel2 = 22, .channel3 = 23};
constexpr MeasTypeFields SampledSpectrum{.channel = 28, .lines = 68, .samplingRate = 24, .minFrequency = 20,
                                         .unit = 32, .averages = 100, .window = 76, .overlap = 72};
constexpr MeasTypeFields Bearing{.channel = 28, .bandLow = 20, .bandHigh = 24, .unit = 32, .averages = 72};
constexpr MeasTypeFields None{};
// clang-format on

} // namespace

const MeasTypeFields& GetMeasTypeFields(int32_t dataType) {
    switch (dataType) {
    case 1:
        return Static;
    case 2:
    case 55:
        return Time;
    case 3:
        return Orbit;
    case 4:
    case 54:
        return Spectrum;
    case 5:
        return Spectrum2;
    case 6:
        return Speed;
    case 7:
    case 47:
    case 50:
    case 51:
        return Sampled;
    case 8:
        return Sampled2;
    case 9:
        return OrderAnalysis;
    case 10:
        return AmplitudePhase;
    case 11:
        return FrequencyResponse;
    case 12:
        return EnvelopeStatic;
    case 13:
        return EnvelopeSpectrum;
    case 14:
        return EnvelopeTime;
    case 15:
        return Dc;
    case 16:
        return Centerline;
    case 17:
    case 33:
        return Smax;
    case 18:
    case 23:
    case 52:
        return OneChannel;
    case 19:
        return Octave;
    case 20:
    case 21:
        return Level;
    case 22:
        return Cepstrum;
    case 24:
        return PhaseShift;
    case 28:
        return FilteredOrbit;
    case 29:
        return OrderSpectrum;
    case 32:
        return MotorCurrent;
    case 48:
    case 49:
        return SampledSpectrum;
    case 53:
        return Bearing;
    default:
        return None;
    }
}

} // namespace k220
