#include "platform/CrashReport.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int g_logFd = -1;
// The log's path, opened anew at the crash: the file at g_logFd may have been kept aside since.
char g_logPath[4096];
// The log of the crash being reported: opened by path, else g_logFd.
int g_crashLogFd = -1;
char g_reportPath[4096];
long g_zoneOffsetSec = 0;

// The main program's additions, all prepared at installation.
bool g_extended = false;
char g_title[256];
char g_infoPath[4096];
char g_markerPath[4096];
char g_infoHead[16384];
size_t g_infoHeadSize = 0;
const volatile int32_t* g_dumpLevel = nullptr;
const volatile int32_t* g_marineFlag = nullptr;

// Small writers over caller buffers: no allocation, no locale.
struct Text {
    char data[8192];
    size_t size = 0;
    void Add(const char* text) {
        while (*text && size < sizeof data)
            data[size++] = *text++;
    }
    void AddNumber(unsigned long long value, int digits, int base = 10) {
        char buffer[32];
        int n = 0;
        do {
            const int digit = static_cast<int>(value % base);
            buffer[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value != 0 && n < 31);
        while (n < digits && n < 31)
            buffer[n++] = '0';
        while (n > 0 && size < sizeof data)
            data[size++] = buffer[--n];
    }
};

// The local time as the log prefix, from the zone offset taken at installation.
void AddTimePrefix(Text& text) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = static_cast<long long>(now.tv_sec) + g_zoneOffsetSec;
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long long rest = seconds - days * 86400;
    // Civil date of a day count since 1970-01-01.
    long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2)
        ++year;
    text.AddNumber(static_cast<unsigned long long>(year), 4);
    text.Add("/");
    text.AddNumber(static_cast<unsigned long long>(month), 2);
    text.Add("/");
    text.AddNumber(static_cast<unsigned long long>(day), 2);
    text.Add("-");
    text.AddNumber(static_cast<unsigned long long>(rest / 3600), 2);
    text.Add(":");
    text.AddNumber(static_cast<unsigned long long>(rest / 60 % 60), 2);
    text.Add(":");
    text.AddNumber(static_cast<unsigned long long>(rest % 60), 2);
    text.Add("(");
    text.AddNumber(static_cast<unsigned long long>(now.tv_nsec / 1000000), 3);
    text.Add(") - ");
}

// One log line in UTF-16LE with one write; the texts are ASCII or UTF-8 paths, whose bytes
// above 0x7F are written as Latin-1 units rather than lost.
void LogLine(const Text& line) {
    if (g_crashLogFd < 0)
        return;
    Text prefix;
    AddTimePrefix(prefix);
    static char wide[2 * (sizeof(Text::data) * 2 + 4)];
    size_t n = 0;
    auto put = [&](const char* data, size_t size) {
        for (size_t i = 0; i < size && n + 2 <= sizeof wide; ++i) {
            wide[n++] = data[i];
            wide[n++] = 0;
        }
    };
    put(prefix.data, prefix.size);
    put(line.data, line.size);
    put("\r\n", 2);
    (void)!::write(g_crashLogFd, wide, n);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Removes an old file and makes the new one: never through a link, never someone else's.
int OpenFreshFile(const char* path) {
    return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void LogPathLine(const char* head, const char* path, const char* tail) {
    Text line;
    line.Add(head);
    line.Add(path);
    line.Add(tail);
    LogLine(line);
}

int CreateFreshFile(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) == 0) {
        if (::unlink(path) != 0) {
            const int error = errno;
            Text line;
            line.Add("Err appeared while deleting file... ");
            line.Add(path);
            line.Add(" - ");
            line.AddNumber(static_cast<unsigned>(error), 1);
            LogLine(line);
            return -1;
        }
        LogPathLine("File ", path, " deleted");
    }
    const int fd = OpenFreshFile(path);
    if (fd < 0) {
        const int error = errno;
        Text line;
        line.Add("Creating file :");
        line.Add(path);
        line.Add(" failed (");
        line.AddNumber(static_cast<unsigned>(error), 1);
        line.Add(")");
        LogLine(line);
    }
    return fd;
}

// The report proper: the signal, its address and the backtrace; false when not written.
bool WriteSignalReport(int fd, int signal, siginfo_t* info) {
    Text report;
    report.Add("signal ");
    report.AddNumber(static_cast<unsigned>(signal), 1);
    report.Add(" (");
    report.Add(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    report.Add(")\naddress 0x");
    report.AddNumber(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 1, 16);
    report.Add("\npid ");
    report.AddNumber(static_cast<unsigned>(::getpid()), 1);
    report.Add("\nbacktrace:\n");
    if (!WriteAll(fd, report.data, report.size))
        return false;
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    return (::fsync(fd) == 0 || errno == EINVAL) && count > 0;
}

void WriteMarker(int signal) {
    ::unlink(g_markerPath);
    const int fd = OpenFreshFile(g_markerPath);
    if (fd < 0)
        return;
    Text number;
    number.AddNumber(static_cast<unsigned>(signal), 1);
    WriteAll(fd, number.data, number.size);
    ::fsync(fd);
    ::close(fd);
}

void WriteDumpInfo(off_t dumpSize) {
    const int fd = CreateFreshFile(g_infoPath);
    if (fd < 0)
        return;
    Text tail;
    tail.Add("DumpSize: ");
    tail.AddNumber(static_cast<unsigned long long>(dumpSize), 1);
    tail.Add("\r\n");
    char wide[2 * sizeof(Text::data)];
    size_t n = 0;
    for (size_t i = 0; i < tail.size; ++i) {
        wide[n++] = tail.data[i];
        wide[n++] = 0;
    }
    WriteAll(fd, g_infoHead, g_infoHeadSize);
    WriteAll(fd, wide, n);
    ::close(fd);
}

void WriteMainProgramReport(int signal, siginfo_t* info) {
    if (g_marineFlag && *g_marineFlag)
        return;
    const int32_t level = g_dumpLevel ? *g_dumpLevel : 2;
    if (level < 1 || level > 3)
        return;
    Text line;
    line.Add(g_title);
    line.Add(" crashed :");
    line.AddNumber(static_cast<unsigned>(signal), 1, 16);
    LogLine(line);
    // The next start marks the crash in the settings; nothing here may save them.
    WriteMarker(signal);

    LogPathLine("Creating minidump file :", g_reportPath, "...");
    const int fd = CreateFreshFile(g_reportPath);
    if (fd < 0)
        return;
    if (WriteSignalReport(fd, signal, info)) {
        LogPathLine("Writing minidump file :", g_reportPath, " OK");
        LogPathLine("Creating dump info file :", g_infoPath, " OK");
        struct stat st {};
        const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
        ::close(fd);
        WriteDumpInfo(size);
        return;
    }
    const int error = errno;
    ::close(fd);
    line.size = 0;
    line.Add("Writing minidump file :");
    line.Add(g_reportPath);
    line.Add(" ERR (");
    line.AddNumber(static_cast<unsigned>(error), 1);
    line.Add(")");
    LogLine(line);
}

// Where the log is now: the path opened anew, as every writer of the log does before its line,
// with open() and fstat(), which a handler may call (no lock, no allocation). Not under the
// file's lock, which a crash must not wait for: each line is one appending write. A file the
// crash makes gets the mark first. Where the open fails (no descriptor left) the descriptor
// of the installation serves.
void OpenCrashLog() {
    g_crashLogFd = g_logFd;
    if (g_logPath[0] == 0)
        return;
    const int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0)
        (void)!::write(fd, "\xFF\xFE", 2);
    g_crashLogFd = fd;
}

void CloseCrashLog() {
    if (g_crashLogFd >= 0 && g_crashLogFd != g_logFd)
        ::close(g_crashLogFd);
    g_crashLogFd = -1;
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    OpenCrashLog();
    if (g_extended) {
        WriteMainProgramReport(signal, info);
    } else {
        Text line;
        line.Add("App crashed :");
        line.AddNumber(static_cast<unsigned>(signal), 1, 16);
        LogLine(line);
        LogPathLine("Creating minidump file :", g_reportPath, "...");
        const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            LogPathLine("Creating file failed... :", g_reportPath, "...");
        } else {
            const bool ok = WriteSignalReport(fd, signal, info);
            ::close(fd);
            line.size = 0;
            line.Add(ok ? "Dump OK" : "Writing Dump Failed...");
            LogLine(line);
        }
    }
    CloseCrashLog();
    errno = savedErrno;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

void CopyPath(char* target, size_t size, const QString& path) {
    std::snprintf(target, size, "%s", QFile::encodeName(path).constData());
}

} // namespace

void InstallFatalSignalReport(int logFd, const QString& reportPath, const CrashDumpExtras& extras,
                              const QString& logPath) {
    std::snprintf(g_title, sizeof g_title, "%s", extras.title.toUtf8().constData());
    CopyPath(g_infoPath, sizeof g_infoPath, extras.infoPath);
    CopyPath(g_markerPath, sizeof g_markerPath, extras.markerPath);
    const QString head = QStringLiteral("User: %1\r\nComputer: %2\r\nOrvex: %3\r\nWin: %4\r\n")
                             .arg(extras.user, extras.computer, extras.version, extras.system);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(head.utf16()), head.size() * 2);
    g_infoHeadSize = std::min(static_cast<size_t>(bytes.size()), sizeof g_infoHead);
    std::memcpy(g_infoHead, bytes.constData(), g_infoHeadSize);
    g_dumpLevel = extras.dumpLevel;
    g_marineFlag = extras.marineFlag;
    g_extended = true;
    InstallFatalSignalReport(logFd, reportPath, logPath);
}

void InstallFatalSignalReport(int logFd, const QString& reportPath, const QString& logPath) {
    g_logFd = logFd;
    CopyPath(g_logPath, sizeof g_logPath, logPath);
    CopyPath(g_reportPath, sizeof g_reportPath, reportPath);
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    g_zoneOffsetSec = local.tm_gmtoff;
    // The first call loads the unwinder; a handler must never be the one to load it.
    void* frames[4];
    ::backtrace(frames, 4);

    // The handler's buffers take some 50 KiB of it, and over 64 KiB where the compiler gives
    // each its own slot (AddressSanitizer's builds do).
    static char alternateStack[256 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace platform
