#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <string_view>

// The analysers' semicolon-separated text exports, one file per record: line 1 carries the
// record time, line 2 the column titles, every further line one row of samples whose first cell
// is the abscissa. They become records of a buffer's measurement.
namespace k220 {

class DataBuffer;

// The time of "date:YYYY-MM-DD hh:mm:ss.mmm" anywhere in the line, without zone conversion; 0
// when the line has none or the calendar time does not exist.
FILETIME ParseTextExportTime(std::string_view line);

// Appends the record of one export file (sourceFolder/fileName) to the buffer's measurement: to
// its open data file, else to the data file in targetFolder/data. An entry that is not a
// readable file stores nothing.
void ParseTextExportFile(DataBuffer& buffer, const QString& targetFolder, const QString& sourceFolder,
                         const QString& fileName);
// Every entry of the folder in the order of their names' UTF-16 code units.
void ImportTextExportFolder(DataBuffer& buffer, const QString& targetFolder, const QString& sourceFolder);

} // namespace k220
