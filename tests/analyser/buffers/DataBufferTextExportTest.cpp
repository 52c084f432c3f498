/*
 * Writes small text exports into a temporary folder, lets a buffer parse them, and checks the
 * values the buffer then holds and the record that reaches the data file. Most tests open a buffer
 * on the target folder and close it at once, because a data file still open would take the record
 * instead of the one in the target's "data" folder. Several then open that folder with a second
 * buffer, so the checks do not rest on what the parsing buffer kept in memory. The last test
 * follows the record on into a project's nodes.
 */
#include "DataBufferWaveFiles.h"

#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "analyser/buffers/TextExport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace k220;
using namespace classfiles;
using analysertest::FromCalendar;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Two heading lines, the given one and the titles, come before the rows. Row i holds i * 2.5, then
// i + 1 with ".5" appended, then -i, so row 399 reads 997.5;400.5;-399. The rows end in \r\n and
// the headings in \n, so the parser meets both endings in one file.
QByteArray SpectrumText(const char* firstLine, int rows) {
    QByteArray text = QByteArray(firstLine) + "\nHz;A;P\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i * 2.5) + ";" + QByteArray::number(i + 1) + ".5;" +
                QByteArray::number(-i) + "\r\n";
    return text;
}

// Joins the two halves of a FILETIME into one number that EXPECT_EQ can compare and print. A time
// that was not found comes out as 0.
uint64_t DataBufferTextExportTicks(const FILETIME& t) {
    return platform::FileTimeToTicks(t);
}

// The record times of a data file in the order the records are stored.
std::vector<uint64_t> StoredTimes(const QString& path, int firstRecord, int laterRecord) {
    const QByteArray bytes = ReadBytes(path);
    std::vector<uint64_t> times;
    // The condition keeps the eight bytes read from offset 4 inside the file (4 + 8 = 12), so an
    // empty or cut file ends the walk without a read past its end.
    for (int at = 0; at + 12 <= bytes.size(); at += times.empty() ? firstRecord : laterRecord) {
        uint64_t t = 0;
        // Copied, not read through a cast pointer, because the offset need not be aligned for a
        // 64-bit value.
        std::memcpy(&t, bytes.constData() + at + 4, 8);
        times.push_back(t);
    }
    return times;
}

} // namespace

TEST(DataBufferTextExport, DatePattern) {
    // The date is found in the middle of other text, and its last three digits are milliseconds.
    EXPECT_EQ(DataBufferTextExportTicks(ParseTextExportTime("Export date:2021-03-04 05:06:07.089 from the device")),
              DataBufferTextExportTicks(FromCalendar(2021, 3, 4, 5, 6, 7, 89)));
    EXPECT_EQ(DataBufferTextExportTicks(ParseTextExportTime("no date here")), 0u);
    // The right shape is not enough: month 13 and hour 25 give 0, the same answer as no date at
    // all. So does a month written with one digit.
    EXPECT_EQ(DataBufferTextExportTicks(ParseTextExportTime("date:2021-13-04 05:06:07.089")), 0u);
    EXPECT_EQ(DataBufferTextExportTicks(ParseTextExportTime("date:2021-03-04 25:06:07.089")), 0u);
    EXPECT_EQ(DataBufferTextExportTicks(ParseTextExportTime("date:2021-3-04 05:06:07.089")), 0u);
}

TEST(DataBufferTextExport, SpectrumRowsIntoColumns) {
    TempFolder target, source;
    ASSERT_TRUE(WriteBytes(QDir(source.path()).filePath("s.txt"),
                           SpectrumText("Export date:2021-03-04 05:06:07.089 from the device", 400)));
    const MeasDefinition d = Definition(4, 32, 399); // 400 values a column
    std::unique_ptr<DataBuffer> buffer(OpenBuffer(target, d));
    buffer->Close();
    buffer->ParseTextExport(target.path(), source.path(), "s.txt");
    auto* spec = dynamic_cast<DataBufferSpec*>(buffer.get());
    // The first cell of a row lands in neither column: the amplitudes come from the second cell
    // and the phases from the third.
    EXPECT_EQ(spec->amplitudes[0], 1.5);
    EXPECT_EQ(spec->amplitudes[399], 400.5);
    EXPECT_EQ(spec->phases[399], -399.0);

    const QString dataFolder = QDir(target.path()).filePath("data");
    // OpenBuffer opens on the target folder itself, so a second Open is needed to reach the "data"
    // folder where the parse put the record.
    auto stored = OpenBuffer(target, d);
    ASSERT_TRUE(stored->Open(dataFolder, target.path()));
    ASSERT_EQ(stored->RecordCount(), 1u);
    const DataHeader& h = stored->records.entries[0].header;
    EXPECT_EQ(DataBufferTextExportTicks(h.recordTime), DataBufferTextExportTicks(FromCalendar(2021, 3, 4, 5, 6, 7, 89)));
    EXPECT_EQ(DataBufferTextExportTicks(h.secondTime), DataBufferTextExportTicks(h.recordTime));
    // The unary plus passes a temporary copy, as the macro takes its arguments by reference and
    // would otherwise bind to the header's field itself.
    EXPECT_EQ(+h.sampleCount, 400u);
    EXPECT_EQ(+h.linear, 1);
    // Two columns of 400 doubles: 2 * 400 * 8 = 6400 bytes.
    EXPECT_EQ(+h.dataLength, 6400u);
    ASSERT_TRUE(stored->SelectRecord(0));
    spec = dynamic_cast<DataBufferSpec*>(stored.get());
    EXPECT_EQ(spec->amplitudes[200], 201.5);
    EXPECT_EQ(spec->phases[1], -1.0);
    EXPECT_EQ(stored->setup.body.measurement.measOption, 0); // the reading buffer's own setup
    EXPECT_EQ(buffer->setup.body.measurement.measOption, 1);
}

TEST(DataBufferTextExport, ShortRowsCellsAndMissingDate) {
    TempFolder target, source;
    // No date; row 0 has a cell that is no number, row 1 one cell, rows 2 to 4 missing.
    ASSERT_TRUE(WriteBytes(QDir(source.path()).filePath("t.txt"), "no date\ntitles\n0.0;abc;2\n1;7\n"));
    const MeasDefinition d = Definition(4, 32, 4);
    auto buffer = OpenBuffer(target, d);
    buffer->Close();
    auto* spec = dynamic_cast<DataBufferSpec*>(buffer.get());
    buffer->AllocateSamples(5);
    // Filled with 99 beforehand, so that a 0 further down proves the parse cleared the value and
    // did not merely skip it.
    for (uint32_t i = 0; i < 5; ++i)
        spec->amplitudes[i] = spec->phases[i] = 99.0;
    buffer->ParseTextExport(target.path(), source.path(), "t.txt");
    EXPECT_EQ(spec->amplitudes[0], 0.0);
    EXPECT_EQ(spec->phases[0], 2.0);
    EXPECT_EQ(spec->amplitudes[1], 7.0);
    EXPECT_EQ(spec->phases[1], 0.0);
    EXPECT_EQ(spec->amplitudes[4], 0.0);
    EXPECT_EQ(spec->phases[4], 0.0);
    auto stored = OpenBuffer(target, d);
    ASSERT_TRUE(stored->Open(QDir(target.path()).filePath("data"), target.path()));
    ASSERT_EQ(stored->RecordCount(), 1u);
    // A missing date does not stop the import: the record is stored with time 0.
    EXPECT_EQ(DataBufferTextExportTicks(stored->records.entries[0].header.recordTime), 0u);
}

TEST(DataBufferTextExport, ScalarTakesRowZero) {
    TempFolder target, source;
    ASSERT_TRUE(WriteBytes(QDir(source.path()).filePath("v.txt"),
                           "date:2020-01-02 03:04:05.006\nx;v\n0;4.25;9\n1;8\n"));
    auto buffer = OpenBuffer(target, Definition(1));
    buffer->Close();
    buffer->ParseTextExport(target.path(), source.path(), "v.txt");
    // The 9 in the third cell and the whole of row 1 are passed over.
    EXPECT_EQ(dynamic_cast<DataBufferStatic*>(buffer.get())->value, 4.25);
    auto stored = OpenBuffer(target, Definition(1));
    ASSERT_TRUE(stored->Open(QDir(target.path()).filePath("data"), target.path()));
    ASSERT_EQ(stored->RecordCount(), 1u);
    EXPECT_EQ(stored->records.entries[0].values[0], 4.25);
}

TEST(DataBufferTextExport, FolderInNameOrderSkippingFolders) {
    TempFolder target, source;
    const QDir in(source.path());
    // b.txt is the earliest, A.txt the latest: the file keeps the order they were parsed in.
    ASSERT_TRUE(WriteBytes(in.filePath("b.txt"), "date:2020-01-01 00:00:01.000\nx;v\n0;3\n"));
    ASSERT_TRUE(WriteBytes(in.filePath("a.txt"), "date:2020-01-01 00:00:02.000\nx;v\n0;2\n"));
    // Needs a file system that tells a.txt from A.txt; elsewhere this write would replace the file
    // before it and leave two exports. Capitals sort first, which gives A.txt, a.txt, b.txt.
    ASSERT_TRUE(WriteBytes(in.filePath("A.txt"), "date:2020-01-01 00:00:03.000\nx;v\n0;1\n"));
    ASSERT_TRUE(in.mkdir("Sub"));
    auto buffer = OpenBuffer(target, Definition(1));
    buffer->Close();
    buffer->ImportTextFolder(target.path(), source.path());
    const QString path = FormatDataFileName(QDir(target.path()).filePath("data"), FileNumber);
    // Header, definition, one channel setup and a single double of 8 bytes. The same length serves
    // as the stride for every record, since each parsed file adds a record that carries its own
    // definition and setup.
    const int first = 131 + static_cast<int>(MeasParamsBlockSize()) +
                      static_cast<int>(ChannelSetupBlockLength(ChannelSetup{})) + 8;
    const std::vector<uint64_t> times = StoredTimes(path, first, first);
    ASSERT_EQ(times.size(), 3u); // no record for the sub-folder
    EXPECT_EQ(times[0], DataBufferTextExportTicks(FromCalendar(2020, 1, 1, 0, 0, 3, 0)));
    EXPECT_EQ(times[1], DataBufferTextExportTicks(FromCalendar(2020, 1, 1, 0, 0, 2, 0)));
    EXPECT_EQ(times[2], DataBufferTextExportTicks(FromCalendar(2020, 1, 1, 0, 0, 1, 0)));
}

TEST(DataBufferTextExport, OpenDataFileTakesTheRecord) {
    TempFolder target, source, open;
    ASSERT_TRUE(
        WriteBytes(QDir(source.path()).filePath("v.txt"), "date:2020-01-02 03:04:05.006\nx;v\n0;4.25\n"));
    const QString openFile = FormatDataFileName(open.path(), FileNumber);
    // An empty file gives the buffer something to open, and here it stays open through the parse.
    ASSERT_TRUE(WriteBytes(openFile, QByteArray()));
    auto buffer = OpenBuffer(open, Definition(1));
    buffer->ParseTextExport(target.path(), source.path(), "v.txt");
    buffer->Close();
    // More than 131 bytes means that more than a bare header was written.
    EXPECT_GT(testsupport::ReadBytes(openFile).size(), 131);
    EXPECT_FALSE(QFileInfo::exists(FormatDataFileName(QDir(target.path()).filePath("data"), FileNumber)));
}

TEST(DataBufferTextExport, OctaveLeadingRowsAndOrderTables) {
    TempFolder target, source;
    QByteArray text = "date:2020-01-02 03:04:05.006\nx;v\n";
    for (int i = 0; i < 20; ++i)
        text += "0;" + QByteArray::number(i) + ";" + QByteArray::number(-i) + "\n";
    ASSERT_TRUE(WriteBytes(QDir(source.path()).filePath("o.txt"), text));
    // Octave definitions give one band; the three leading rows come first.
    auto octave = OpenBuffer(target, Definition(19));
    octave->Close();
    octave->ParseTextExport(target.path(), source.path(), "o.txt");
    auto* o = dynamic_cast<DataBufferOctave*>(octave.get());
    // Three leading rows and one band make four values, 4 * 8 = 32 bytes, so the other 16 of the
    // 20 rows are not stored.
    EXPECT_EQ(o->block[0], 0.0);
    EXPECT_EQ(o->block[3], 3.0);
    EXPECT_EQ(+octave->header.dataLength, 32u);
    // An order table takes its eleven rows, whatever the file holds.
    auto orda = OpenBuffer(target, Definition(9));
    orda->Close();
    orda->ParseTextExport(target.path(), source.path(), "o.txt");
    // Index 10 is the eleventh row; the second cell goes to the first array and the third cell to
    // the second.
    EXPECT_EQ(orda->primaryArrays[0][10], 10.0);
    EXPECT_EQ(orda->primaryArrays[1][10], -10.0);
}

TEST(DataBufferTextExport, RecordReachesTheProject) {
    TempFolder target, source;
    const MeasDefinition d = Definition(1);
    WriteProject(target.path(), d);
    // Declared before the buffer, which keeps a pointer to it, so that it is destroyed after the
    // buffer.
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(target.path(), "Route", false), 0);
    ASSERT_TRUE(
        WriteBytes(QDir(source.path()).filePath("v.txt"), "date:2020-01-02 03:04:05.006\nx;v\n0;6.5\n"));
    auto buffer = OpenBuffer(target, d);
    buffer->Close();
    // Must come before the parse, which updates the project's node through this link.
    JoinProject(*buffer, project);
    buffer->ParseTextExport(target.path(), source.path(), "v.txt");
    // WriteProject stores root, machine, point and measurement in that order, so the measurement
    // is node 3.
    const MeasSetup* stored = project.nodes[3];
    ASSERT_EQ(stored->number, FileNumber);
    EXPECT_EQ(stored->body.measurement.measOption, 1);
    ASSERT_TRUE(stored->body.measurement.stampA);
    EXPECT_EQ(stored->body.measurement.stampA->values[1], 6.5);
    EXPECT_EQ(DataBufferTextExportTicks(stored->body.measurement.stampA->time), DataBufferTextExportTicks(FromCalendar(2020, 1, 2, 3, 4, 5, 6)));
}
