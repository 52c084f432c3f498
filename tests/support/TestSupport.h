#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

#include <sys/resource.h>

class QTemporaryDir;

namespace testsupport {

// The per-process temporary folder that HOME and the XDG folders point into.
QString ProcessTempRoot();
// Makes the home and XDG folders below the root and points the environment at them;
// false when the root could not be made.
bool PrepareProcessTempRoot(const QTemporaryDir& root);

// A fresh empty folder below the process root, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    QString path() const;
    // path() + "/" + name
    QString file(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Sets LC_ALL/LC_NUMERIC for the scope (for example "de_DE.UTF-8"), restores on exit.
// Skips nothing by itself: ok() tells whether the locale exists on this machine.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    bool ok() const { return m_ok; }

private:
    QByteArray m_oldAll;
    bool m_ok = false;
};

// Sets an environment variable for the scope (TZ, HOME ...), restores on exit;
// calls tzset() when the variable is TZ.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had = false;
};

// A file as the scope found it: its bytes, or its absence, put back when the scope ends.
class ScopedFileRestore {
public:
    explicit ScopedFileRestore(const QString& path);
    ~ScopedFileRestore();
    ScopedFileRestore(const ScopedFileRestore&) = delete;
    ScopedFileRestore& operator=(const ScopedFileRestore&) = delete;

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_had = false;
};

// A field of a packed record by value: the test macros take their arguments by reference,
// which must never bind to an unaligned field.
template <typename T> T Unpacked(T value) {
    return value;
}

// Whole file as bytes, or an empty array when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes bytes, creating or truncating the file; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// The text of a UTF-16LE file (the program log, language files), its byte-order mark dropped.
QString ReadUtf16LeText(const QString& path);

// The environment of a program that a test runs: this process's, with the home, XDG and
// runtime folders made fresh below base (home/..., runtime), offscreen, and no display.
QProcessEnvironment ProgramEnvironment(const QString& base);

// What a test program run again for some of its own cases printed and how it ended.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and error, merged
};
// Runs program (this test program when empty) with the gtest filter, this process's
// environment plus the given variables, and waits up to timeoutMs. Used for settings that a
// process reads only once.
ChildRun RunTestProgram(const QString& filter, const QList<std::pair<QString, QString>>& variables,
                        int timeoutMs = 120000, const QString& program = {});

// Whether this build runs under AddressSanitizer, whose shadow memory makes address-space
// limits meaningless.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizerBuild = true;
#else
inline constexpr bool SanitizerBuild = false;
#endif
#else
inline constexpr bool SanitizerBuild = false;
#endif

// The process's address space now, in bytes (for a limit "so much above the start").
rlim_t AddressSpaceInUse();

// A free loopback port that no other test process on this machine is handed while this process
// runs. The kernel's pick alone is not enough: the picking socket is closed before the server
// binds, and a test starting at the same moment can be given the same port.
int ReserveLoopbackPort();

} // namespace testsupport
