#pragma once

#include <QString>

#include <functional>

class CsvWriter;

// Writes a file through a CsvWriter on a temporary file in the target's folder and renames it
// over the target only when every write and the close succeeded; otherwise the temporary file
// is removed and the target stays as it was. False when the file was not replaced.
bool WriteFileReplacing(const QString& path, const std::function<bool(CsvWriter&)>& write);
