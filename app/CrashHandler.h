#pragma once

#include <QString>

#include <functional>

// The main program's crash handling: the report the fatal-signal handler leaves in the log
// folder, the marker it leaves beside cfg.ini, and the report of that crash to the maker's
// server at the next start.

// "Orvex.crash" beside cfg.ini.
QString GetCrashMarkerPath();

// Installs the handler with all it writes prepared now; right after the log is opened.
void InstallCrashHandler();

// After the settings are loaded: a marker left by a crash sets CloseOk 0 and CrashReason
// to its signal number, the settings are saved and the marker is deleted. True when there
// was one.
bool TakeCrashMarker();

// The form body of the report, each name and value encoded.
QString BuildCrashReportBody();
// Posts the report; true when the server answered a number from 1000 to 1099.
bool SendCrashReport();
// After the frame and the first database: counts and reports a crash not reported yet.
void ReportCrashAtStartup();

// Tests replace the connection test and the computer name (null restores the real ones).
void SetCrashReportHooks(std::function<bool()> isConnected, std::function<QString()> computerName);
