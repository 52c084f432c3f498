#pragma once

#include <QString>

// A report of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) in a program log and
// in a report file of its own. The handler only does what a signal handler may: everything
// is prepared at installation and written with write(). Afterwards the default action is
// restored and the signal raised again, so the process ends by it.
namespace platform {

// logFd: an open UTF-16LE log taking whole lines (O_APPEND), or -1. reportPath: the report
// file, made anew at a crash.
void InstallFatalSignalReport(int logFd, const QString& reportPath);

} // namespace platform
