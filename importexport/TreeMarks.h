#pragma once
// Tree marks made from named values, such as the characteristic frequencies that the conversion
// of an old database works out for a machine.

#include "database/DbRecords.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A value and its name.
using NamedValue = std::pair<double, QString>;

// One unstored mark per value, in list order: undefined unit, the given group, source 0.
// The text argument is not used.
void AppendTreeMarks(const std::vector<NamedValue>& values, const QString& unused, int32_t groupId,
                     std::vector<TreeMarkRec>& marks);
