#pragma once

// The report text of a T516 measurement script build.
#include "instruments/analysers/TransferMessage.h"

#include <QString>

#include <vector>

// "OK - text", "WARN - text", "ERR - text", "LVL:n - text", with " - <path>" for a cell; lines
// joined by CR LF. "No Report Messages..." for an empty list.
QString FormatReportText(const std::vector<TransferMessage>& report);
