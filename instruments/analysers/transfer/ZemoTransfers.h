#pragma once

// The transfers of measured analyser items into data cells are members of the instrument
// (`CZemo4ProInstrument::TransferStatic` ...), of the route item (`GetRecordsFolder`) and of the
// recorder and balancing projects (`CreateRecordCell`, `CreateBalancingCell`); this header adds
// the recorder header's record length that the record cell's duration comes from.
#include "analyser/project/RecordHeader.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"

#include <cstddef>

// Where the record cell's parameters begin in its parameter block (after the data type).
inline constexpr std::size_t kRecordParamsOffset = 4;

// The recording's length in minutes: the acquisition's last 32-bit field, a float.
float RecorderLengthMinutes(const k220::RecordHeader& header);
void SetRecorderLengthMinutes(k220::RecordHeader& header, float minutes);
