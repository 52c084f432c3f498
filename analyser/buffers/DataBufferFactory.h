#pragma once

#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"
#include "analyser/MeasSetupSection2.h"
#include "analyser/buffers/DataBuffer.h"

#include <cstdint>
#include <memory>

// Makes the buffer of a measurement from its data-type code.
namespace k220 {

// The largest sample count of the analyser's own lists; a definition asking for more is damaged.
inline constexpr uint32_t MaxDefinitionSampleCount = 8388608;

// A new buffer of the code's class, or null for a code without one (35 takes the class of the
// second code, one level), for a definition of impossible size, or when memory runs out.
DataBuffer* CreateDataBuffer(uint32_t typeCode, int32_t secondCode, const MeasDefinition& definition);
// A buffer bound to a copy of a measurement setup (state 3), or null.
DataBuffer* CreateDataBufferForSetup(const MeasSetup* setup, ProjectAnalyser* project);
// Replace the slot's buffer by one made from a default setup carrying the template; the slot
// is null from the moment its old buffer goes.
void CreateSubBufferFromDefinition(std::unique_ptr<DataBuffer>& slot,
                                   const MeasDefinition& definitionTemplate);
void CreateSubBufferFromSection(std::unique_ptr<DataBuffer>& slot, const MeasSetupSection2& sectionTemplate);

} // namespace k220
