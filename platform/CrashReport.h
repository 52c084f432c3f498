#pragma once

#include <QString>

#include <cstdint>

// A report of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) in a program log and
// in a report file of its own. The handler only does what a signal handler may: everything
// is prepared at installation and written with write(). Afterwards the default action is
// restored and the signal raised again, so the process ends by it.
namespace platform {

// logFd: an open UTF-16LE log taking whole lines (O_APPEND), or -1. reportPath: the report
// file, made anew at a crash. logPath, when given: the log is opened anew by it at the crash, so
// that the lines go where the log is then, also after it was kept aside and started anew; logFd
// serves where that open fails.
void InstallFatalSignalReport(int logFd, const QString& reportPath, const QString& logPath = QString());

// What the main program adds: its title in the log lines, the report file made fresh (an old
// one that cannot be removed stops the handler), a UTF-16LE information file beside it and a
// marker file holding the signal number, which the next start turns into its settings. The
// two levels are read at the crash: a report only for a level of 1 to 3 and no marine flag.
struct CrashDumpExtras {
    QString title;
    QString infoPath;
    QString markerPath;
    QString user;
    QString computer;
    QString version;
    QString system;
    const volatile int32_t* dumpLevel = nullptr;
    const volatile int32_t* marineFlag = nullptr;
};
void InstallFatalSignalReport(int logFd, const QString& reportPath, const CrashDumpExtras& extras,
                              const QString& logPath = QString());

} // namespace platform
