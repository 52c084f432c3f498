#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The stand-in for the service control manager: a service is a systemd user unit where
// the user's systemd answers, else a program started detached whose pid file lies in the
// runtime folder. States and error codes carry the numbers the callers know.
namespace platform {

// Service states.
inline constexpr int32_t SERVICE_STOPPED = 1;
inline constexpr int32_t SERVICE_START_PENDING = 2;
inline constexpr int32_t SERVICE_STOP_PENDING = 3;
inline constexpr int32_t SERVICE_RUNNING = 4;

// Error codes of a failed installation.
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr uint32_t ERROR_INVALID_NAME = 123;
inline constexpr uint32_t ERROR_BAD_PATHNAME = 161;
inline constexpr uint32_t ERROR_SERVICE_EXISTS = 1073;

class IServiceManager {
public:
    virtual ~IServiceManager() = default;
    // Registers the program as the service and starts it. error is 0 on success and when
    // only the start failed (the service then stays registered where the back-end keeps
    // registrations); otherwise the code of the failure (ERROR_SERVICE_EXISTS when the
    // service exists, ERROR_ACCESS_DENIED when it may not be registered).
    virtual bool InstallAndStart(const QString& name, const QString& programPath, uint32_t& error) = 0;
    // The service's state; false when there is no such service.
    virtual bool QueryState(const QString& name, int32_t& state) = 0;
    // Asks the service to stop and waits up to the time for it to end; true when it ended.
    virtual bool Stop(const QString& name, int timeoutMs) = 0;
};

// A service is a user unit "<name>.service" written to the unit folder and driven with
// "systemctl --user" (the program given, so tests can put a stand-in there).
class SystemdUserServiceManager final : public IServiceManager {
public:
    SystemdUserServiceManager(const QString& unitFolder, const QString& systemctl);
    bool InstallAndStart(const QString& name, const QString& programPath, uint32_t& error) override;
    bool QueryState(const QString& name, int32_t& state) override;
    bool Stop(const QString& name, int timeoutMs) override;

private:
    QString m_unitFolder;
    QString m_systemctl;
};

// A service is a program started detached; the pid file "<name>.pid" in the folder
// (its pid and its program path) is its registration while it runs. A pid file whose
// process is gone, or is another program, is no service.
class PidFileServiceManager final : public IServiceManager {
public:
    explicit PidFileServiceManager(const QString& folder);
    bool InstallAndStart(const QString& name, const QString& programPath, uint32_t& error) override;
    bool QueryState(const QString& name, int32_t& state) override;
    bool Stop(const QString& name, int timeoutMs) override;

private:
    QString m_folder;
};

// The pid file (in the folder) and the single-instance lock of a service: the detached start
// and the service itself both use them. The lock is a NamedLock that the running service
// holds for its whole life.
QString ServicePidFilePath(const QString& folder, const QString& name);
QString ServiceInstanceLockName(const QString& name);
// The folder of the pid files: the runtime folder.
QString ServicePidFileFolder();
// How long the service unit's stop may take before systemd ends it: the service waits for its
// collectors' own stops, which may take a minute and more.
inline constexpr int kServiceStopTimeoutSec = 120;
// The argument that makes the service program run as the service.
inline constexpr const char* kServiceArgument = "--service";

// True for a name that can name a unit and a file: letters, digits, "_", ".", ":" and
// "-", not beginning with "." or "-".
bool IsValidServiceName(const QString& name);
// The ExecStart= form of a program path: quoted, with systemd's specifiers and variables
// kept literal.
QString QuoteUnitProgramPath(const QString& path);

// The manager in use: the systemd one when the user's systemd runs
// ($XDG_RUNTIME_DIR/systemd/private) and systemctl is found, else the pid-file one in
// $XDG_RUNTIME_DIR; a test may put its own in place.
IServiceManager& GetServiceManager();
// Puts a manager in place (nullptr restores the default); gives the one it replaces, or
// nullptr. The caller keeps ownership.
IServiceManager* SetServiceManager(IServiceManager* manager);

} // namespace platform
