#pragma once

#include <cstdint>

// The status word of a measured record: which fault of the measurement its bits report.
namespace k220 {

// The sensor supply (ICP) failed.
inline bool IsIcpFault(uint32_t status) {
    return (status & (0x04u | 0x08u | 0x20u)) != 0;
}
inline bool IsOverload(uint32_t status) {
    return (status & (0x01u | 0x02u | 0x10u)) != 0;
}
inline bool IsHighSpeed(uint32_t status) {
    return (status & 0x100u) != 0;
}
inline bool IsLowSpeed(uint32_t status) {
    return (status & 0x80u) != 0;
}

} // namespace k220
