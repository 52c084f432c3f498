#pragma once

// The copies that store a measurement's entries as static values of a data cell: one value per
// entry in the cell's unit, all of them appended at once. Non-zero on success.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

int CopyStatic(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages);
// Speeds: entries without a speed are dropped, statuses are not checked, and a speed cell gets
// the value at its own shaft.
int CopySpeed(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages);
// Temperatures, measured in degrees Celsius whatever the definition says.
int CopyTemp(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages);
