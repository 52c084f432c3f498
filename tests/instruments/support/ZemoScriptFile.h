#pragma once

#include "analyser/MeasSetup.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zemotest {

// A record of the given kind, id, parent and UTF-8 name, kept when it has no data.
k220::MeasSetup Record(uint32_t kind, uint32_t number, uint32_t parent, const char* name);
// "script" in the folder (made as needed): version 5, 0, then the records in order.
bool WriteScriptFile(const QString& folder, const std::vector<k220::MeasSetup>& records);

} // namespace zemotest
