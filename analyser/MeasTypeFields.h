#pragma once

#include <cstdint>

// Where each data type keeps the fields of its parameter block that the library reads: byte
// offsets from the definition's start, -1 where the type has no such field. This is the one
// place that knows the per-type layout.
namespace k220 {

struct MeasTypeFields {
    int16_t channel = -1;           // u8, 0-based input channel
    int16_t channel2 = -1;          // u8, second input channel
    int16_t channel3 = -1;          // u8, third input channel
    int16_t secondChannelFlag = -1; // u8: channel2 counts only when set
    int16_t count = -1;             // i32 samples (revolutions when byRevolutions is set)
    int16_t lines = -1;             // i32 spectral lines
    int16_t bandLow = -1;           // f32 Hz
    int16_t bandHigh = -1;          // f32 Hz
    int16_t band = -1;              // f32: one limit, or the range
    int16_t givenRate = -1;         // f32 given sampling rate
    int16_t samplingRate = -1;      // f32
    int16_t minFrequency = -1;      // f32
    int16_t frequencyF32 = -1;      // fixed frequency as f32
    int16_t frequencyF64 = -1;      // fixed frequency as f64
    int16_t orderF32 = -1;
    int16_t orderF64 = -1;
    int16_t tracking = -1;      // f32
    int16_t maxOrder = -1;      // f32
    int16_t unit = -1;          // 36-byte PhysicalUnit
    int16_t averages = -1;      // i32
    int16_t detect = -1;        // i32 detection code
    int16_t byRevolutions = -1; // u8 flag
    int16_t window = -1;        // 20-byte window definition
    int16_t window2 = -1;
    int16_t overlap = -1;      // u8
    int16_t averaging = -1;    // i32 averaging mode
    int16_t octaveCode = -1;   // i32: 0 full octave, 1 third, 2 twelfth, 3 twenty-fourth
    int16_t octaveRange = -1;  // i32
    int16_t weighting = -1;    // i32
    int16_t responseKind = -1; // i32
};

// The layout of a data type; every field absent for a type without one. Types without fields of
// their own take those of their nearest kind (5 as 4, 8 as 7, 21 as 20, 48 as 49, 50 and 51 as
// 47, 52 as 23, 55 as 2).
const MeasTypeFields& GetMeasTypeFields(int32_t dataType);

} // namespace k220
