#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The persistent form of a cell's acquisition parameters (column MeasConditions): the type
// code at offset 0, then the leaf's parameter record byte for byte, then zeros.
inline constexpr std::size_t kMeasParamBlockSize = 2052;
using MeasParamBlock = std::array<uint8_t, kMeasParamBlockSize>;

// The length N of the type's parameter record after the type field; 0 outside 1 to 50.
int32_t GetMeasParamRecordSize(int32_t dataType);

// The block of a new cell of the type: its code and the record's defaults; all zero outside 1 to 50.
const MeasParamBlock& GetDefaultMeasParamBlock(int32_t dataType);

// Makes `to` the block of a cell of the type holding the record of `from`: all bytes zero, the
// type code at offset 0 and the N bytes after offset 4 of `from`. The type code stored in `from`
// is not looked at, nor anything after its record.
void CopyMeasParamRecord(MeasParamBlock& to, const MeasParamBlock& from, int32_t dataType);

// The smallest power of two from 8 to 16777216 (2^3 to 2^24) not below x; -1 above 16777216.
// Sizes the sample blocks of the time-waveform cells.
int32_t NextPowerOfTwoSize(double x);
