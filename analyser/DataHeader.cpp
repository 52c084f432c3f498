/*
 * Handles the packed record header as one run of raw bytes, so copies carry the reserved areas
 * along and clearing zeroes them too.
 */
#include "analyser/DataHeader.h"

#include <cstring>

namespace k220 {

DataHeader& InitDataHeader(DataHeader& header) {
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    header.linear = 1;
    return header;
}

void CopyDataHeader(DataHeader& target, const DataHeader& source) {
    std::memmove(static_cast<void*>(&target), &source, sizeof target);
}

bool GetPhaseSignFlag(const DataHeader& header) {
    return (header.flags & 1u) != 0;
}

} // namespace k220
