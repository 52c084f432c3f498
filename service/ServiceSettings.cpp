/*
 * Reads the service's settings from its ini file, with a default for each, and reads and updates
 * the database list in a second ini file. The getters go through SetupInt and SetupText, except
 * the collector's stop time-out, which comes from the general configuration. Values held in a
 * function-local static are read at the first call and stay fixed until the process ends; the
 * others are looked up at each call. SaveDatabaseMode takes no in-process lock itself:
 * TakeModeWriteLock offers one to its callers.
 */
#include "service/ServiceSettings.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/FileLock.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

const QString kSetup = QStringLiteral("Setup");

int SetupInt(const char* key, int defaultValue) {
    return GetIniInt(ServiceIniPath(), kSetup, QString::fromLatin1(key), defaultValue);
}

QString SetupText(const char* key, const QString& defaultText) {
    return GetIniString(ServiceIniPath(), kSetup, QString::fromLatin1(key), defaultText);
}

} // namespace

QString ServiceIniPath() {
    return GetModuleFolder() + QStringLiteral("service.ini");
}

QString GetCollectorExePath() {
    // The name is appended without a separator, so GetModuleFolder has to end with one.
    return SetupText("Kxexe", GetModuleFolder() + GetStornetExeName());
}

QString GetServiceComputerIP() {
    return SetupText("ServiceComputerIP", QStringLiteral("localhost"));
}

QString GetServiceBindIP() {
    return SetupText("ServiceBindIP", QStringLiteral("127.0.0.1"));
}

int GetServiceSocket() {
    return SetupInt("ServiceSocket", 39997);
}

int GetWDLoopTimeoutSec() {
    return SetupInt("WDLoopTimeoutSec", 10);
}

int GetWDMaxStartTimeOutSec() {
    // Kept from the first call: an edit of the ini file takes effect only after a restart. The
    // initialization of a local static is thread-safe, so threads may make that first call
    // together.
    static const int value = SetupInt("WDMaxStartTimeOutSec", 120);
    return value;
}

int GetWDMaxStarts() {
    static const int value = SetupInt("WDMaxStarts", 100);
    return value;
}

int GetWDStartRunningOKSec() {
    static const int value = SetupInt("WDStartRunningOKSec", 60);
    return value;
}

int GetWDStopSec() {
    static const int value = SetupInt("WDStopSec", 5);
    return value;
}

int GetCollectorStopToutSec() {
    return GetIniInt(GetCfgIniPath(), QStringLiteral("KX"), QStringLiteral("StopToutSec"), 60);
}

int GetWDWaitForRunningKxSec() {
    return SetupInt("WDWaitForRunningKxSec", 5);
}

int GetConnectionTimeoutSec() {
    // Nothing below a second: a time-out of 0 would end every connection at once.
    static const int value = std::max(1, SetupInt("ConnectionTimeoutSec", 30));
    return value;
}

int GetFrameTimeoutSec() {
    // A few seconds: enough for a quarter of a megabyte on a slow link, short enough that
    // connections which never finish a frame do not hold their places.
    static const int value = std::max(1, SetupInt("FrameTimeoutSec", 5));
    return value;
}

long GetMaxFrameBytes() {
    // A real command is a few hundred bytes; a quarter of a megabyte leaves room for long names
    // while 64 connections at the limit stay a small part of the service's memory.
    static const long value = std::clamp<long>(SetupInt("MaxFrameBytes", 262144), 1024, kMaxServicePayload);
    return value;
}

// Appends to list without clearing it, so a caller that reads again must pass an empty one. Only a
// missing file gives false and sets error; a file without database sections gives true and adds
// nothing.
bool ReadDatabaseList(std::vector<DatabaseEntry>& list, QString& error) {
    const QString path = GetDbIniPath();
    if (!FileExists(path)) {
        error = QStringLiteral("DB List - was not found !!! ") + path;
        return false;
    }
    std::vector<QString> sections;
    GetIniSectionNames(path, sections);
    auto text = [&](const QString& section, const char* key, const QString& defaultText) {
        return GetIniString(path, section, QString::fromLatin1(key), defaultText);
    };
    for (const QString& section : sections) {
        // Every section but this one is taken as a database, its header being the name. The
        // comparison is case-sensitive.
        if (section == QLatin1String("General"))
            continue;
        DatabaseEntry entry;
        entry.name = section;
        // A section without a Mode counts as stopped.
        entry.mode = text(section, "Mode", QStringLiteral("stopped"));
        entry.type = text(section, "Type", QString());
        entry.user = text(section, "User", QString());
        entry.password = text(section, "Passsword", QString());
        entry.server = text(section, "Server", QString());
        entry.sqlDbName = text(section, "SQLDbName", QString());
        entry.dbFile = text(section, "DbFile", QString());
        // Only the exact lower-case word sets this flag and the two below: "True" or "1" reads as
        // false.
        entry.trusted = text(section, "Trusted", QStringLiteral("false")) == QLatin1String("true");
        entry.encrypt = text(section, "Encrypt", QStringLiteral("false")) == QLatin1String("true");
        entry.trustCert = text(section, "TrustCert", QStringLiteral("false")) == QLatin1String("true");
        list.push_back(std::move(entry));
    }
    return true;
}

// Reads the file anew at each call and compares names case-sensitively. With no file the list
// stays empty and the answer is false; the error text is dropped.
bool IsListedDatabase(const QString& name) {
    std::vector<DatabaseEntry> list;
    QString error;
    ReadDatabaseList(list, error);
    return std::any_of(list.begin(), list.end(),
                       [&](const DatabaseEntry& entry) { return entry.name == name; });
}

bool SaveDatabaseMode(const QString& name, const QString& mode, QString* error) {
    // The name becomes a section header in the file, so it is checked before anything is written.
    // This return leaves *error untouched, unlike a failed write.
    if (!IsValidDatabaseName(name))
        return false;
    const QString path = GetDbIniPath();
    if (platform::WritePrivateProfileString(name, QStringLiteral("Mode"), mode, path))
        return true;
    // Saved at once, because building the strings below may change errno.
    const int code = errno;
    if (error)
        *error = code == EWOULDBLOCK ? QStringLiteral("%1 is locked by another process").arg(path)
                                     : QStringLiteral("%1 could not be written (%2)").arg(path).arg(code);
    return false;
}

// The wait is bounded, so the lock returned may not be owned: the caller must test it before
// writing and keep it alive until the write is done.
std::unique_lock<std::timed_mutex> TakeModeWriteLock() {
    // Never destroyed: detached connection threads may still take it while the process ends.
    static auto* lock = new std::timed_mutex;
    return std::unique_lock<std::timed_mutex>(*lock, std::chrono::milliseconds(platform::kProfileLockWaitMs));
}

QString ModeWriteBusyText() {
    return GetDbIniPath() + QStringLiteral(" is being written");
}

// Accepts names that can stand between the brackets of a section header and be read back
// unchanged. "My DB" passes; " My DB" fails for its outer space, and "a]b" because the bracket
// would end the header early. The empty test comes first, since front() and back() need at least
// one character.
bool IsValidDatabaseName(const QString& name) {
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace())
        return false;
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return true;
}
