#pragma once

#include <cstdint>

// One line of a min-max record as stored (record type 2): the largest, the smallest and the
// summary value of the line, then five zero bytes.
#pragma pack(push, 1)
struct MinMaxLine {
    float maximum = 0;
    float minimum = 0;
    float value = 0;
    uint8_t zero[5] = {};
};
#pragma pack(pop)
static_assert(sizeof(MinMaxLine) == 17);
