#pragma once

#include <cstdint>

// A colour as the stored settings and files hold it: red in the low byte, then green,
// then blue.
using COLORREF = uint32_t;
