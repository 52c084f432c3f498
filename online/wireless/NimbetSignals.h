#pragma once

#include "core/k220/PhysicalUnit.h"

#include <kiss_fft.h>

#include <json/json.h>

#include <cstdint>
#include <vector>

// The traces of a cached Nimbet reading: axis samples in g, and their spectra in a cell's unit.

// The largest sample count the gateway settings offer; a larger "trace" is refused.
inline constexpr int32_t kNimbetMaxTraceLength = 2097152;

// The first gateway rate (256 ... 25600 Hz) not below 2.56 times the frequency; false above
// 25600 Hz.
bool PickSampleRate(double maxFrequency, int32_t& rate);
// "trace", -1 when absent.
int32_t GetTraceLength(const Json::Value& reading);
// "rate", -1 when absent.
int32_t GetTraceRate(const Json::Value& reading);
// The samples of channel 1, 2 or 3 ("value"/"calibration", "_y", "_z") in g, the mean removed.
// False for another channel, a missing member, or a "trace" outside 1 to kNimbetMaxTraceLength
// (before anything is allocated).
bool ReadNimbetTrace(const Json::Value& reading, int32_t channel, std::vector<kiss_fft_cpx>& samples);
// The two-sided spectrum of the channel in the cell's unit, of the first N = min(rate / dfIn,
// count) samples, scaled by factor / N and integrated as the unit asks. False when the rate,
// dfIn or N is not positive.
bool ComputeNimbetSpectrum(const Json::Value& reading, int32_t channel, const k220::PhysicalUnit& cellUnit,
                           bool window, double dfIn, std::vector<kiss_fft_cpx>& spectrum, int32_t& n,
                           double& df);
// The unit of the traces: g without prefix.
k220::PhysicalUnit NimbetTraceUnit();
