#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

class IActionProgressObj;

// The CSV files that time and spectrum cells take their records from: the headed file of the
// program's own time export, the long two-column file cut into records and the plain column
// files. The member operations are in the cell branches; these are the steps they share.

// A file read line by line, each line without its line feed and a carriage return before it.
// The headed and plain files hold one character per byte, the long file is UTF-8.
class CsvImportStream {
public:
    bool Open(const QString& path, bool utf8);
    // False at the end of the file.
    bool ReadLine(QString& line);
    int64_t Position() const { return m_File.pos(); }
    bool Seek(int64_t position) { return m_File.seek(position); }
    int64_t Size() const { return m_File.size(); }
    // The line feeds of the whole file; the stream is back at its start afterwards.
    int64_t CountLineFeeds();
    // A last line without a line feed.
    bool EndsInOpenLine();

private:
    QFile m_File;
    bool m_bUtf8 = false;
};

// A number field: first in the form the export writes ("." and no grouping), and only when it
// is no number in that form by the user's separators, so that the program's own files read the
// same under every locale. A text that is no number either way reads as 0.
double CsvFieldToDouble(const QString& field);

// The fields of a line split at ";" (empty fields count; none after a trailing ";").
std::vector<QString> SplitCsvLine(const QString& line);

// The optional two header lines of a headed time file. True when a header was read; false when
// there was none (error false, the stream back at its start) or it was refused (error true, its
// message given to the progress object and the progress at the end position).
bool ReadCsvImportHeader(CsvImportStream& stream, IActionProgressObj* progress, float endPosition,
                         uint64_t& time, double& speed, const QString& timeUnitText,
                         const QString& cellUnitText, bool& error);
// The interval of the first two data lines (their times, in ms); the stream is put back before
// them. False, with its message given and the progress at the end position, when they do not
// give one.
bool ReadCsvTimeDelta(CsvImportStream& stream, IActionProgressObj* progress, float endPosition,
                      double& interval);
