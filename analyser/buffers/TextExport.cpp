#include "analyser/buffers/TextExport.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBuffer.h"
#include "core/CLocaleNumbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
// GCC 12 with the sanitizers sees std::regex's internal std::function as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <string>
#include <vector>

namespace k220 {

namespace {

// A cell as a number; text that does not start with one gives 0.
double CellValue(std::string_view cell) {
    return CLocaleAtof(QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size())));
}

// The lines of the file, split at LF (a CR stays with its line).
class Lines {
public:
    // Holds only a view, so bytes must outlive this object.
    explicit Lines(const QByteArray& bytes) : text(bytes.constData(), static_cast<size_t>(bytes.size())) {}
    // Returns false at the end and leaves line as it was. "a\nb\n" gives "a" and "b" with no empty
    // line after the last LF, while an empty line in between is returned.
    bool Next(std::string_view& line) {
        if (at >= text.size())
            return false;
        const size_t end = text.find('\n', at);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        line = text.substr(at, stop - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        return true;
    }

private:
    std::string_view text;
    size_t at = 0;
};

// The rows one record can hold: a scalar class takes row 0 only, an order table its eleven.
uint64_t RowLimit(DataBuffer& buffer, uint64_t rows) {
    if (buffer.IsScalar())
        return std::min<uint64_t>(rows, 1);
    if (buffer.dataClass == 3)
        return std::min<uint64_t>(rows, 11);
    return rows;
}

} // namespace

FILETIME ParseTextExportTime(std::string_view line) {
    static const std::regex pattern(R"(date:(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3}))",
                                    std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> match;
    FILETIME time{};
    if (!std::regex_search(line.begin(), line.end(), match, pattern))
        return time;
    // The pattern lets only digits into the groups, so stoi finds a number each time, and four
    // digits give at most 9999, which fits 16 bits.
    const auto field = [&](int i) { return static_cast<uint16_t>(std::stoi(match[i].str())); };
    SYSTEMTIME st;
    st.wYear = field(1);
    st.wMonth = field(2);
    st.wDay = field(3);
    st.wHour = field(4);
    st.wMinute = field(5);
    st.wSecond = field(6);
    st.wMilliseconds = field(7);
    // The pattern checks digits, not the calendar: month 13 matches and is refused only here.
    if (!platform::SystemTimeToFileTime(st, time))
        time = FILETIME{};
    return time;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void ParseTextExportFile(DataBuffer& buffer, const QString& targetFolder, const QString& sourceFolder,
                         const QString& fileName) {
    const QString dataFolder = JoinPath(targetFolder, QStringLiteral("data"));
    if (!EnsureFolder(dataFolder))
        return;
    // A sub-folder or a file that cannot be read would store a record that was never measured.
    const QString path = JoinPath(sourceFolder, fileName);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();

    DataHeader header;
    InitRecordHeader(header);
    header.fileNumber = static_cast<int32_t>(buffer.setup.number);
    int32_t averages = 0;
    if (GetDefinitionAverages(*buffer.currentDefinition, averages))
        header.averageCount = averages;
    header.linear = 1;
    // A file with fewer rows than this is padded with zeros and one with more is cut.
    const uint32_t sampleCount = buffer.currentHeader->sampleCount;
    header.sampleCount = sampleCount;

    Lines lines(bytes);
    std::string_view line;
    const FILETIME time = lines.Next(line) ? ParseTextExportTime(line) : FILETIME{};
    header.recordTime = time;
    header.secondTime = time;

    buffer.AllocateSamples(sampleCount);
    // Taken after AllocateSamples, which may replace the arrays and would leave earlier pointers
    // dangling.
    const std::vector<double*> columns = buffer.primaryArrays;
    // Added in 64 bits so that a large count cannot wrap around.
    const uint64_t rows = RowLimit(buffer, uint64_t(sampleCount) + buffer.extraRows);

    lines.Next(line); // the column titles
    uint64_t row = 0;
    for (; row < rows && lines.Next(line); ++row) {
        size_t column = 0;
        // For "0.5;1.2;3" the first semicolon is at index 3, so column 0 gets "1.2" and column 1
        // gets "3". A line without a semicolon skips the loop and its columns become 0.
        size_t at = line.find(';'); // the first cell is the abscissa
        while (at != std::string_view::npos && column < columns.size()) {
            const size_t start = at + 1;
            at = line.find(';', start);
            const size_t stop = at == std::string_view::npos ? line.size() : at;
            // A null column still uses up its cell, so the later cells stay with their columns.
            if (columns[column] != nullptr)
                columns[column][row] = CellValue(line.substr(start, stop - start));
            ++column;
        }
        // The arrays are reused, so a short line would otherwise keep values of an earlier record.
        for (; column < columns.size(); ++column)
            if (columns[column] != nullptr)
                columns[column][row] = 0.0;
    }
    for (; row < rows; ++row)
        for (double* column : columns)
            if (column != nullptr)
                column[row] = 0.0;

    buffer.AddRecord(header, true, true);
    buffer.SaveToFolder(dataFolder, time, targetFolder);
}

void ImportTextExportFolder(DataBuffer& buffer, const QString& targetFolder, const QString& sourceFolder) {
    std::vector<FolderEntry> entries;
    ListFolder(sourceFolder, QStringLiteral("*"), entries);
    // Sorted first because the files are handled, and their records appended, in this order.
    SortFolderListing(entries);
    for (const FolderEntry& entry : entries)
        buffer.ParseTextExport(targetFolder, sourceFolder, entry.fileName);
}

} // namespace k220
