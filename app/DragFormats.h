#pragma once

#include <array>

// The private formats of drag and drop between the program's own windows, registered
// once per run in this order before the main frame is created.
constexpr std::array<const char*, 7> kDragFormatNames = {"TreeLB",    "Route",    "Zemo4Tree",   "K350Tree",
                                                         "InstrProj", "DATALIST", "RouteMachine"};

void RegisterDragFormats();
