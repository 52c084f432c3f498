#pragma once

#include "core/ProgramTime.h"

#include <QString>

#include <cstdint>

// One note of a tree item or a data cell as the program keeps it; a plain value type. The
// failure fields travel in the row's XmlData text. Times are local FILETIME ticks.
struct TreeNoteRec {
    int32_t id = -1;
    int32_t treeId = -1; // the owning item or cell
    uint64_t time = kProgramTimeEpochTicks;
    QString text;
    int32_t editable = 1;
    int32_t failureType = 1;
    QString failureUserText;
    int32_t failureSeverity = 0;
    int32_t failureSolved = 0;
    uint64_t confirmTime = kProgramTimeEpochTicks;
    int32_t type = 3; // 2 a confirmed note of the older form, 3 the current form
    int32_t confirm = 1;
    QString workText; // not stored
};
