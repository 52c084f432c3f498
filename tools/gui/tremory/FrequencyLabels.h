#pragma once

#include "tools/gui/tremory/FrequencyDetection.h"

class QWidget;

namespace Tremory {

// The dialog's group box 2225 and labels 2220 to 2224 with the main frequency and the first
// four possible ones; shown or hidden.
void ShowDetectedFrequencies(QWidget* dialog, bool show, const FrequencyResult& result);

} // namespace Tremory
