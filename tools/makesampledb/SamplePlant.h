#pragma once

// The content of the installation's sample database: a small invented plant with a year of
// weekly readings, written through the database object and the cells' own store operations.
#include "platform/WinTime.h"

#include <QString>

#include <cstdint>

class I_Db;

namespace sampleplant {

// The day of the last reading; every build makes the same content from it, never from the
// clock.
inline constexpr SYSTEMTIME kReferenceDate{2026, 11, 0, 30, 0, 0, 0, 0};
inline constexpr int kWeeks = 52;
// A spectrum and a waveform on every fourth reading, the last one among them.
inline constexpr int kDynamicEvery = 4;

// The spectra of the sample plant: lines up to the upper frequency, and the waveform whose FFT
// gives exactly those lines.
inline constexpr int kSpectrumLines = 1600;
inline constexpr double kSpectrumFmax = 1000.0;
inline constexpr double kWaveformRate = 2.56 * kSpectrumFmax;
inline constexpr int kWaveformSamples = 4096;
inline constexpr int kEnvelopeLines = 800;
inline constexpr double kEnvelopeFmax = 500.0;
// The acceleration spectra of the bearing points, wide enough for the bearing analysis.
inline constexpr int kAccelerationLines = 3200;
inline constexpr double kAccelerationFmax = 10000.0;

// The reading times: week w (0 the first, kWeeks - 1 on the reference date) at the minute of
// the day the route reaches the point.
double ReadingTimeMs(int week, int minuteOfDay);
inline bool IsDynamicWeek(int week) {
    return week % kDynamicEvery == (kWeeks - 1) % kDynamicEvery;
}

// Fills the open database with the plant; false with a reason when a store fails.
bool WriteSamplePlant(I_Db& db, QString& failure);

} // namespace sampleplant
