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
