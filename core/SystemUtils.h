#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Installed products, processes by executable name, and the collection service.
// Failures are reported only by the result (and the error code of the installation).

// The "InstallLocation" text of the product's uninstall entry in the registry stand-in
// ("Software\Microsoft\Windows\CurrentVersion\Uninstall\" + product key); false when the
// key or the value is missing or the value is no text.
bool GetUninstallInstallLocation(const QString& productKey, QString& location);

// --- Processes ---
// Names are compared exactly, letter case included, with each process's executable file
// name ("Vigilo"; executables carry no suffix here). Processes of other users are never
// signalled, nor is the calling process itself.

// Appends the id of every process with that name (the vector is not cleared); false when
// the process list can't be read.
bool FindProcessIdsByExeName(const QString& name, std::vector<uint32_t>& processIds);
bool IsProcessRunning(const QString& name);
// Asks every process of that name to close as a user would (SIGTERM, which the programs
// take as closing their main window). True when the list could be read and no process of
// that name belongs to another user.
bool PostCloseToProcessWindows(const QString& name);
// Ends every process of that name at once (SIGKILL). True when all were ended or none was
// found; false at the first that can't be (another user's), or when the list can't be read.
bool TerminateProcessesByName(const QString& name);

// --- Services ---

// Installs the program as the service and starts it. error: 0, ERROR_SERVICE_EXISTS
// (1073) when it exists, ERROR_ACCESS_DENIED (5) when it may not be installed, or another
// code; a failed start gives false with error 0.
bool InstallAndStartService(const QString& serviceName, const QString& programPath, uint32_t& error);
// The service's state (SERVICE_RUNNING is 4); -1 and false when there is no such service.
bool QueryServiceState(const QString& serviceName, int32_t& state);
bool ServiceExists(const QString& serviceName);
bool IsServiceRunning(const QString& serviceName);
