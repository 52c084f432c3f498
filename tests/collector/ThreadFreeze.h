#pragma once

// Holds one thread of another process still, as a debugger does (PTRACE_SEIZE and
// PTRACE_INTERRUPT), so that a test can make a thread that never returns out of any thread of a
// real program. The thread is found by the functions it waits under: return addresses into each
// of them on its stack, read from the stack pointer of the system call it waits in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace collectortest {

struct AddressRange {
    quint64 start = 0;
    quint64 end = 0; // past the last byte
    bool Holds(quint64 address) const { return address >= start && address < end; }
};

// Where the function of the (mangled) name lies in the program file, from its symbol table.
inline std::optional<AddressRange> FunctionInFile(const QString& program, const QString& mangled) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-S"), QStringLiteral("--defined-only"), program});
    if (!nm.waitForFinished(30000))
        return std::nullopt;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n')) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() == 4 && fields[3] == mangled) {
            const quint64 start = fields[0].toULongLong(nullptr, 16);
            return AddressRange{start, start + fields[1].toULongLong(nullptr, 16)};
        }
    }
    return std::nullopt;
}

// The mappings of a process: range and the mapped file with its offset.
struct Mapping {
    AddressRange range;
    quint64 offset = 0;
    QString path;
};

inline std::vector<Mapping> ProcessMappings(pid_t pid) {
    std::vector<Mapping> out;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(maps.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 5)
            continue;
        const QStringList range = fields[0].split(u'-');
        if (range.size() != 2)
            continue;
        out.push_back({{range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16)},
                       fields[2].toULongLong(nullptr, 16),
                       fields.size() >= 6 ? fields[5] : QString()});
    }
    return out;
}

// The functions' places in the running position-independent program.
inline std::vector<AddressRange> FunctionsInProcess(pid_t pid, const QString& program,
                                                    const QStringList& mangled) {
    const QString file = QFileInfo(program).canonicalFilePath();
    std::optional<quint64> base;
    for (const Mapping& m : ProcessMappings(pid))
        if (m.path == file && m.offset == 0 && !base)
            base = m.range.start;
    std::vector<AddressRange> out;
    if (!base)
        return out;
    for (const QString& name : mangled) {
        const std::optional<AddressRange> found = FunctionInFile(program, name);
        if (!found)
            return {};
        out.push_back({*base + found->start, *base + found->end});
    }
    return out;
}

// The threads of the process that wait in a system call with a return address into each of
// the functions on their stack.
inline std::vector<pid_t> ThreadsWaitingUnder(pid_t pid, const std::vector<AddressRange>& functions) {
    std::vector<pid_t> out;
    const std::vector<Mapping> mappings = ProcessMappings(pid);
    const int mem =
        ::open(QStringLiteral("/proc/%1/mem").arg(pid).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (mem < 0)
        return out;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile syscall(task.filePath() + QStringLiteral("/syscall"));
        if (!syscall.open(QIODevice::ReadOnly))
            continue;
        // "number six-arguments stack-pointer program-counter" while it waits in a call.
        const QStringList fields = QString::fromLatin1(syscall.readAll()).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 9)
            continue;
        const quint64 sp = fields[7].toULongLong(nullptr, 16);
        quint64 top = 0;
        for (const Mapping& m : mappings)
            if (m.range.Holds(sp))
                top = std::min<quint64>(m.range.end, sp + (1u << 20));
        if (top <= sp)
            continue;
        std::vector<quint64> stack((top - sp) / sizeof(quint64));
        const ssize_t got = ::pread(mem, stack.data(), stack.size() * sizeof(quint64), off_t(sp));
        if (got <= 0)
            continue;
        stack.resize(size_t(got) / sizeof(quint64));
        bool all = true;
        for (const AddressRange& function : functions) {
            bool seen = false;
            for (quint64 word : stack)
                seen = seen || function.Holds(word);
            all = all && seen;
        }
        if (all)
            out.push_back(pid_t(task.fileName().toInt()));
    }
    ::close(mem);
    return out;
}

// One thread of another process held in a ptrace stop until the end of the object or of its
// process. The tracing thread must be the one that uses the object.
class FrozenThread {
public:
    FrozenThread() = default;
    FrozenThread(const FrozenThread&) = delete;
    FrozenThread& operator=(const FrozenThread&) = delete;
    ~FrozenThread() {
        if (m_tid <= 0)
            return;
        // Let go (it resumes), or reaped when it has ended with its process.
        ::ptrace(PTRACE_DETACH, m_tid, nullptr, nullptr);
        Reap();
    }

    // False when the thread could not be stopped within a few seconds.
    bool Freeze(pid_t tid) {
        if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
            return false;
        m_tid = tid;
        if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0)
            return false;
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            const pid_t got = ::waitpid(tid, &status, __WALL | WNOHANG);
            if (got == tid)
                return WIFSTOPPED(status);
            if (got < 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    pid_t tid() const { return m_tid; }

    // Whether the process ended within ms. The end of a traced thread waits for its tracer to
    // take it, and the process's end for its last thread: it is taken meanwhile.
    bool WaitForProcessEnd(QProcess& process, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            Reap();
            if (process.waitForFinished(20))
                return true;
        }
        return false;
    }

private:
    void Reap() {
        int status = 0;
        if (m_tid > 0 && ::waitpid(m_tid, &status, __WALL | WNOHANG) == m_tid &&
            (WIFEXITED(status) || WIFSIGNALED(status)))
            m_tid = 0;
    }

    pid_t m_tid = 0;
};

// The threads of the process that the scheduler runs or may run now.
inline std::vector<pid_t> RunnableThreads(pid_t pid) {
    std::vector<pid_t> out;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(task.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "tid (name) state ...": the name may hold spaces and brackets.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text[close + 2] == 'R')
            out.push_back(pid_t(task.fileName().toInt()));
    }
    return out;
}

// Holds for good the first thread of another process that calls the function (mangled name),
// as a task that never returns: the function's first bytes become a jump to themselves, the
// first thread found spinning there is held in a ptrace stop, and the bytes are put back, so
// that the other callers go on. False when no thread came within ms.
inline bool HoldFirstCaller(pid_t pid, const QString& program, const QString& function, FrozenThread& held,
                            int ms) {
    const std::vector<AddressRange> found = FunctionsInProcess(pid, program, {function});
    if (found.size() != 1)
        return false;
    const quint64 entry = found[0].start;
    const int mem = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (mem < 0)
        return false;
    unsigned char original[2] = {};
    const unsigned char spin[2] = {0xEB, 0xFE}; // jmp to itself
    if (::pread(mem, original, 2, off_t(entry)) != 2 || ::pwrite(mem, spin, 2, off_t(entry)) != 2) {
        ::close(mem);
        return false;
    }
    pid_t caller = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (caller == 0 && std::chrono::steady_clock::now() < deadline) {
        for (pid_t tid : RunnableThreads(pid)) {
            FrozenThread probe;
            user_regs_struct regs{};
            if (probe.Freeze(tid) && ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0 &&
                regs.rip == entry) {
                caller = tid;
                break;
            }
        }
        if (caller == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Let go by the probe, the caller still spins: it is held before the bytes go back.
    const bool holding = caller != 0 && held.Freeze(caller);
    const bool restored = ::pwrite(mem, original, 2, off_t(entry)) == 2;
    ::close(mem);
    return holding && restored;
}

} // namespace collectortest
