#pragma once

#include "tools/gui/TremoryWindow.h"

namespace Tremory {

// The tool as this library builds it: what the module hands out, and what a program that
// links the library hands over (SetTremoryTool).
tremory::ITremoryTool& LinkedTremoryTool();

} // namespace Tremory
