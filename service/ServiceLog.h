#pragma once

#include <QString>

// The service log "Kx_Service.log" in the log folder: UTF-16LE with the byte-order mark, one
// line per write; at 10 MiB the file is kept as "Kx_Service.log.1" (replacing an older one)
// and a new one started.

bool OpenServiceLog();
// The lines left out meanwhile are written at last or told on standard error (EndLogFile).
void CloseServiceLog();
// printf-style; %s takes UTF-8 text (qUtf8Printable). Does nothing while the log is closed.
void ServiceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The descriptor that the crash report writes to; the number stays the same across restarts.
int ServiceLogDescriptor();
QString ServiceLogPath();
// Makes sure the file exists, readable and writable by everyone.
bool EnsureSharedFile(const QString& path);
