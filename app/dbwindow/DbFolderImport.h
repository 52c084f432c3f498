#pragma once

// The reader of the semicolon-separated export files of the measurement folder import, and
// the search for their hierarchy files.
#include "platform/WinTime.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QFile;

// One semicolon-separated file: 8-bit fields, rows ending at LF, CR ignored, a field of two
// quotes or more losing its outer quotes. The first row names the columns.
class SKFCsv {
public:
    using Row = std::vector<QByteArray>;

    SKFCsv();
    virtual ~SKFCsv();

    // Opens the file and reads its header row; false without a file or column names.
    bool Open(const QString& path);
    // The next row; false when it holds no field (an empty line, the end of the file).
    bool ReadRow(Row& row);
    bool HasColumn(const QByteArray& name) const { return m_Header.count(name) != 0; }
    bool GetField(const Row& row, const QByteArray& name, QByteArray& out) const;
    // Numbers with "," read as ".".
    bool GetFloat(const Row& row, const QByteArray& name, float& out) const;
    bool GetFloatAt(const Row& row, size_t position, float& out) const;
    bool GetIntAt(const Row& row, size_t position, int32_t& out) const;
    // Day-first dates: "%d. %d. %d %d:%d:%d" and "%d.%d.%d %d:%d" (seconds 0).
    bool GetDateTimeSec(const Row& row, const QByteArray& name, SYSTEMTIME& out) const;
    bool GetDateTimeMin(const Row& row, const QByteArray& name, SYSTEMTIME& out) const;

private:
    // The next byte, -1 at the end of the file.
    int NextByte();
    void Close();

    std::map<QByteArray, size_t> m_Header;
    std::unique_ptr<QFile> m_File;
    QByteArray m_Buffer;
    qsizetype m_Pos = 0;
};

// The text split at the separator as a stream reader does: empty pieces between two
// separators count, a separator at the end adds nothing.
std::vector<QByteArray> SplitString(const QByteArray& text, char separator);

// Appends the full path of every file in the folder and below it whose name ends in
// "Hierarchy.csv" in any letter case; folders reached through a link are not entered.
void FindHierarchyFiles(const QString& folder, std::vector<QString>& paths);

// What the imports of a command could not store: tree items (each ends its hierarchy file's
// pass, so that nothing hangs under an item the file does not hold) and measurements.
struct FolderImportTally {
    int items = 0;
    int measurements = 0;
};
