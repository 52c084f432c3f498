#include "core/SystemUtils.h"

#include "platform/ProcessTable.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace {

// The processes of that name; false when the list can't be read.
bool FindProcesses(const QString& name, std::vector<platform::ProcessEntry>& found) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::ListProcesses(processes))
        return false;
    for (const platform::ProcessEntry& process : processes) {
        if (process.exeName == name)
            found.push_back(process);
    }
    return true;
}

bool IsOwnProcess(const platform::ProcessEntry& process) {
    return process.pid == static_cast<uint32_t>(::getpid());
}

bool IsOtherUsers(const platform::ProcessEntry& process) {
    return process.uid != static_cast<uint32_t>(::getuid());
}

} // namespace

bool GetUninstallInstallLocation(const QString& productKey, QString& location) {
    if (productKey.isEmpty())
        return false;
    return platform::ReadRegistryText(
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productKey,
        QStringLiteral("InstallLocation"), location);
}

bool FindProcessIdsByExeName(const QString& name, std::vector<uint32_t>& processIds) {
    std::vector<platform::ProcessEntry> found;
    if (!FindProcesses(name, found))
        return false;
    for (const platform::ProcessEntry& process : found)
        processIds.push_back(process.pid);
    return true;
}

bool IsProcessRunning(const QString& name) {
    std::vector<uint32_t> processIds;
    return FindProcessIdsByExeName(name, processIds) && !processIds.empty();
}

bool PostCloseToProcessWindows(const QString& name) {
    std::vector<platform::ProcessEntry> found;
    if (!FindProcesses(name, found))
        return false;
    bool result = true;
    for (const platform::ProcessEntry& process : found) {
        if (IsOwnProcess(process))
            continue;
        if (IsOtherUsers(process)) {
            result = false;
            continue;
        }
        ::kill(static_cast<pid_t>(process.pid), SIGTERM);
    }
    return result;
}

bool TerminateProcessesByName(const QString& name) {
    std::vector<platform::ProcessEntry> found;
    if (!FindProcesses(name, found))
        return false;
    for (const platform::ProcessEntry& process : found) {
        if (IsOwnProcess(process))
            continue;
        if (IsOtherUsers(process))
            return false;
        // A process that ended meanwhile needs no ending.
        if (::kill(static_cast<pid_t>(process.pid), SIGKILL) != 0 && errno != ESRCH)
            return false;
    }
    return true;
}

bool InstallAndStartService(const QString& serviceName, const QString& programPath, uint32_t& error) {
    return platform::GetServiceManager().InstallAndStart(serviceName, programPath, error);
}

bool QueryServiceState(const QString& serviceName, int32_t& state) {
    if (platform::GetServiceManager().QueryState(serviceName, state))
        return true;
    state = -1;
    return false;
}

bool ServiceExists(const QString& serviceName) {
    int32_t state = -1;
    return QueryServiceState(serviceName, state);
}

bool IsServiceRunning(const QString& serviceName) {
    int32_t state = -1;
    return QueryServiceState(serviceName, state) && state == platform::SERVICE_RUNNING;
}
