#pragma once

#include <QString>

// A fatal signal in the collector: "App crashed :<signal in hex>", "Creating minidump file
// :<path>...", "Dump OK" in the main log at logPath and the report (signal, address, backtrace)
// at reportPath; then the process ends by the signal.
void CollectorCrashFilter(const QString& logPath, const QString& reportPath);
