#pragma once

#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetupSection2.h"
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;

// Instrument type codes the mapping knows.
inline constexpr int32_t kInstrZemo4Pro = 2;
inline constexpr int32_t kInstrZemo3Pro = 6;
inline constexpr int32_t kInstrT516 = 7;
inline constexpr int32_t kInstrT600 = 10;
inline constexpr int32_t kInstrZemo5 = 15;
inline constexpr int32_t kInstrVirtualUnit = 16;

// Turns one data cell into the measurement definition of one measurement of the instrument
// type. The settings come prepared by the caller (InitMeasSetupSection2, record size 984) and
// are filled in place; notes, warnings and the reason of a refusal are appended to messages.
// False: the cell is refused (a null cell without a message) and the settings are to be
// discarded.
bool BuildMeasDefinition(CDataCell* cell, k220::MeasSetupSection2& settings, int32_t instrumentType,
                         TransferMessageList& messages);

// The instrument input that measures the cell's first (index 0) or second (index 1) sensor.
bool GetCellInputChannel(CDataCell* cell, uint8_t& channel, int32_t channelIndex, int32_t instrumentType,
                         TransferMessageList& messages);

// The analyser's detect code of a cell detect type; false (code unchanged) for one without.
bool MapCellDetectCode(int32_t cellDetectType, int32_t& code);

// 25, 50, ... 102400; 65536 above 102400.
double SnapToFrequencyGrid(double frequency);
// A power of two from 64 to 8388608; a rate of 0 or less is derived from the maximum, a
// duration of 0 or less counts as half a second.
int32_t SamplesForDuration(float frequencyMaximum, float durationSeconds, double samplingRate);
// 0, 25, 50 or 75.
int32_t QuantiseOverlap(float overlapPercent);
// {20, code, 0, 0, 100} with the analyser's code of the cell window type.
k220::WindowDefinition MakeWindowDefinition(int32_t cellWindowType);
// Lowers a tracking maximum above the limit to the limit, with a warning.
void LimitTrackingFmax(CDataCell* cell, TransferMessageList& messages, float& frequency, float limit);
// The first of 6.25, 12.5, ... 6400 not below the order; 6400 above.
float SnapMaxOrder(int32_t maximumOrder);

// The names the online units know these by.
inline bool MapCellToMeasSetup(CDataCell* cell, k220::MeasSetupSection2& settings, int32_t instrumentType,
                               TransferMessageList& messages) {
    return BuildMeasDefinition(cell, settings, instrumentType, messages);
}
