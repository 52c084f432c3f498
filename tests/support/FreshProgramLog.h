#pragma once

// The program log started afresh for a test that reads it: closed, its file removed and opened
// again, so that the next line begins a new file (an open log follows a file removed under it
// only at its next check of the path).
#include "core/ProgramLog.h"

#include <QFile>

namespace testsupport {

inline void FreshProgramLog() {
    CloseLog();
    QFile::remove(GetLogFilePath());
    InitLog();
}

} // namespace testsupport
