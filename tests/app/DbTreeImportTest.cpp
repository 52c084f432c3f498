// The tree's measurement imports: CSV files into a time cell and TXT column files into a time
// cell or the time cells of a three-axis point, each with its spectrum; the frequency dialog;
// the commands with their file dialog, message box and refresh.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "app/tree/ImportTXTTwfDlgDlg.h"
#include "app/tree/TxtImport.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/UnitConversion.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cfloat>
#include <cstring>

using namespace platform;
using namespace platform::ui;

namespace {

// A stored dynamic record as the file holds it.
struct StoredRecord {
    // DataStep is in milliseconds for time records and in hertz for spectra; a Speed of DBL_MAX
    // means that no speed is known.
    DynRecordHeader hdr;
    // Sized from the data that was read and not from the header's ItemCount, so a test can check
    // one against the other.
    std::vector<DynSample> items;
};

// The records of the cell of the id, read from the reopened file in id order.
std::vector<StoredRecord> ReadRecords(const QString& file, int32_t cellId) {
    // An empty result has several causes: the file does not open, no cell has the id, the cell is
    // not a dynamic one, or it holds no records.
    std::vector<StoredRecord> out;
    // A database object of its own shows only what the import has stored, not what the importing
    // cell holds in memory.
    auto db = treetest::TreePlant::Open(file);
    if (!db)
        return out;
    std::vector<CDataCell*> cells;
    db->GetTreeRoot()->CollectCells(cells);
    for (CDataCell* cell : cells) {
        if (cell->GetId() != cellId)
            continue;
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        std::vector<DynRecordIndexEntry> entries;
        if (!dynamic || !dynamic->CopyRecordIndex(entries))
            return out;
        for (const DynRecordIndexEntry& entry : entries) {
            StoredRecord record;
            std::vector<uint8_t> data;
            int packFlags = 0;
            // A record that cannot be read is left out, so it shows up as a wrong count in the
            // caller's size check.
            if (!db->ReadDynRecordData(cell, entry.Id, record.hdr, data, packFlags))
                continue;
            // Samples lie packed in five bytes, four of the float value and one of the flag, and
            // sizeof(DynSample) has to match that. 15 bytes give 3 samples; the last has its value
            // at byte 10 and its flag at byte 14.
            record.items.resize(data.size() / sizeof(DynSample));
            for (size_t i = 0; i < record.items.size(); ++i) {
                // Copied bytewise because a value at a multiple of five is not aligned for a
                // float.
                std::memcpy(&record.items[i].value, data.data() + i * 5, 4);
                record.items[i].flag = data[i * 5 + 4];
            }
            out.push_back(std::move(record));
        }
    }
    return out;
}

// Searches the direct children only and returns the first match, or null. Name and type must both
// fit, since some tests place a cell of another type under the same name. In these tests type 9 is
// a time cell and type 7 a spectrum.
CDataCell* FindChild(I_TreeItem* parent, const QString& name, int32_t type) {
    for (uint64_t i = 0; i < parent->GetChildCount(); ++i) {
        auto* cell = dynamic_cast<CDataCell*>(parent->GetChild(i));
        if (cell && cell->GetName() == name && cell->GetDataType() == type)
            return cell;
    }
    return nullptr;
}

// Opened without text translation, so the line ends and the byte order mark in the tests reach the
// file exactly as written. An existing file is replaced, and a short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// In whole milliseconds, as records keep their times.
uint64_t LastWriteLocal(const QString& path) {
    // The file system gives UTC while records carry local time, so the value is converted before
    // it is compared.
    FILETIME written{}, local{};
    EXPECT_TRUE(GetFileLastWriteTime(path, written));
    EXPECT_TRUE(FileTimeToLocalFileTime(written, local));
    // Integer division drops the part below a millisecond. With 10000 ticks per millisecond,
    // 123456789 becomes 123450000.
    return FileTimeToTicks(local) / kFileTimeTicksPerMs * kFileTimeTicksPerMs;
}

// Runs the CSV import directly, without a tree window. GoogleTest builds a new fixture for each
// test, so each one has its own plant and no records are left from another test.
class CsvImportTest : public ::testing::Test {
protected:
    // A new time cell of the unit under the pump's point, and a file of the text.
    CDataCell* NewCell(const QString& name, const k220::PhysicalUnit& unit) {
        CDataCell* cell = plant.AddCell(plant.p1H, 9, name);
        cell->SetUnit(unit);
        // The cell must be in the database, because ReadRecords later looks for its id in the
        // reopened file.
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // The name alone decides the path, so a second call with the same name in one test replaces
    // the first file.
    QString File(const QString& name, const QByteArray& text) {
        const QString path = plant.folder.file(name + QStringLiteral(".csv"));
        EXPECT_TRUE(WriteFile(path, text));
        return path;
    }
    // Passes no parent window and hands back the messages in the order the import added them. An
    // empty list means that no file was complained about.
    std::vector<QString> Import(CDataCell* cell, const QStringList& paths) {
        std::vector<QString> messages;
        CDBTree::ImportCsvFiles(nullptr, cell, paths, messages);
        return messages;
    }

    treetest::TreePlant plant;
};

TEST_F(CsvImportTest, AThreeSampleFileStoresItsRecordAndSpectrum) {
    CDataCell* cell = NewCell("G3", k220::UnitG);
    // Blank lines and CR LF, LF and CR ends; the third sample is a reference mark.
    const QString path = File("g3", "u:acc;ch:1;n:3;d:0.01;eu:g\r\n\r\n0;1.5\n0.01;-2\r\r\n0.02;3;1\r\n\n");
    EXPECT_TRUE(Import(cell, {path}).empty());
    const std::vector<StoredRecord> records = ReadRecords(plant.path, cell->GetId());
    ASSERT_EQ(records.size(), 1u);
    const StoredRecord& r = records[0];
    EXPECT_EQ(r.hdr.ItemCount, 3);
    // The header gives the step in seconds and the record keeps milliseconds: 0.01 s becomes 10.
    EXPECT_DOUBLE_EQ(r.hdr.DataStep, 10.0);
    // The header has no speed item, so the speed stays at the value for unknown.
    EXPECT_EQ(r.hdr.Speed, DBL_MAX);
    EXPECT_EQ(r.hdr.Avg, 1);
    // Without a time item the record takes the last write time of the file.
    EXPECT_EQ(r.hdr.Time, LastWriteLocal(path));
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_FLOAT_EQ(r.items[0].value, 1.5f);
    EXPECT_FLOAT_EQ(r.items[1].value, -2.f);
    EXPECT_FLOAT_EQ(r.items[2].value, 3.f);
    EXPECT_EQ(r.items[0].flag, 0);
    // The optional third item of a sample line ends up as the flag of that sample.
    EXPECT_EQ(r.items[2].flag, 1);

    // The CSV import names the spectrum after the time cell with "-SPEC"; the TXT import uses " -
    // Spec" instead.
    CDataCell* spec = FindChild(plant.p1H, "G3-SPEC", 7);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(spec->GetUnit(), k220::UnitG));
    const std::vector<StoredRecord> spectra = ReadRecords(plant.path, spec->GetId());
    ASSERT_EQ(spectra.size(), 1u);
    // Three samples at 100 Hz give a step of 100 / 3 = 33.3 Hz. The two lines are at 0 and 33.3
    // Hz, below half the sampling frequency.
    EXPECT_EQ(spectra[0].hdr.ItemCount, 2);
    EXPECT_NEAR(spectra[0].hdr.DataStep, 100.0 / 3.0, 1e-9);
    EXPECT_EQ(spectra[0].hdr.FFTWindow, 2);
    EXPECT_EQ(spectra[0].hdr.Speed, DBL_MAX);
    // The spectrum carries the time of the record it was computed from, so the two can be matched.
    EXPECT_EQ(spectra[0].hdr.Time, r.hdr.Time);
}

// Each file into a cell of its own: the message it gives (with "%s" for its path; empty for
// none) and the records it leaves.
TEST_F(CsvImportTest, FilesThatFailGiveTheirMessageLine) {
    struct Case {
        const char* name;
        QByteArray text;
        QString message;
        size_t records;
    };
    // Two valid sample lines. Where a case adds them twice, the import finds four lines.
    const QByteArray twoLines = "0;1\n0.001;2\n";
    const Case cases[] = {
        {"n0", "u:a;ch:1;n:0;d:0.001;eu:g\n" + twoLines, "File %s -> n < 1 || n > 10000000 ?? ", 0},
        {"nbig", "u:a;ch:1;n:10000001;d:0.001;eu:g\n" + twoLines, "File %s -> n < 1 || n > 10000000 ?? ", 0},
        {"nmax", "u:a;ch:1;n:10000000;d:0.001;eu:g\n" + twoLines,
         "File %s -> n :10000000 but were found 2 lines?", 0},
        {"n5", "u:a;ch:1;n:5;d:0.001;eu:g\n" + twoLines + twoLines, "File %s -> n :5 but were found 4 lines?",
         0},
        {"nx", "u:a;ch:1;n:x;d:0.001;eu:g\n" + twoLines, "File %s -> can't decode n from 'x'", 0},
        {"few", "u:a;ch:1;n:2;d:0.001\n" + twoLines, "File %s -> line [0] expected at least 5 items found 4",
         0},
        {"key", "u:a;c:1;n:2;d:0.001;eu:g\n" + twoLines,
         "File %s line 0 -> item 'c:1' expected was item : 'ch' ", 0},
        {"colon", "u:a;ch1;n:2;d:0.001;eu:g\n" + twoLines, "File %s line 0 -> ':' was not found in ch1", 0},
        {"header", "u:a;ch:1;n:2;d:0.001;eu:g\n", "File %s -> not enough lines(1)", 0},
        {"d0", "u:a;ch:1;n:2;d:0;eu:g\n" + twoLines, "File %s ->  can't decode d from '0'", 0},
        {"dneg", "u:a;ch:1;n:2;d:-0.5;eu:g\n" + twoLines, "File %s ->  can't decode d from '-0.5'", 0},
        {"eu", "u:a;ch:1;n:2;d:0.001;eu:furlong\n" + twoLines, "File %s -> can't decode d from 'furlong'", 0},
        {"oneitem", "u:a;ch:1;n:2;d:0.001;eu:g\n0;1\n0.001\n",
         "File %s -> line [2] expected are at least 2 items - found 1", 0},
        {"time", "u:a;ch:1;n:2;d:0.001;eu:g\nt;1\n0.001;2\n",
         "File %s -> line [1] can't decode time from 't'", 0},
        {"value", "u:a;ch:1;n:2;d:0.001;eu:g\n0;1\n0.001;n/a\n",
         "File %s -> line [2] can't decode value from 'n/a'", 0},
        // Lines after the n-th are not read.
        {"extra", "u:a;ch:1;n:2;d:0.001;eu:g\n" + twoLines + "junk\n", "", 1},
    };
    for (const Case& c : cases) {
        // A cell of its own for each case keeps the record counts apart.
        CDataCell* cell = NewCell(c.name, k220::UnitG);
        const QString path = File(c.name, c.text);
        const std::vector<QString> messages = Import(cell, {path});
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty()) << c.name << messages.front().toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            // The path is filled in here because it is known only once the file has been written.
            EXPECT_EQ(messages[0], FormatString(c.message, path)) << c.name;
        }
        // A failing file must leave no record at all, even when the fault is in its last line and
        // the lines before it were good.
        EXPECT_EQ(ReadRecords(plant.path, cell->GetId()).size(), c.records) << c.name;
    }
    // A missing file.
    CDataCell* cell = NewCell("missing", k220::UnitG);
    const QString missing = plant.folder.file("none.csv");
    EXPECT_EQ(Import(cell, {missing}),
              std::vector<QString>{FormatString("File %s -> can't find or open", missing)});
}

TEST_F(CsvImportTest, UnitsAreConvertedIntoTheCellsUnit) {
    CDataCell* cell = NewCell("Acc", k220::UnitMPerS2);
    const QString mg = File("mg", "u:a;ch:1;n:2;d:0.001;eu:mg\n0;1000\n0.001;-500\n");
    const QString mms = File("mms", "u:a;ch:1;n:2;d:0.001;eu:mm/s\n0;1\n0.001;2\n");
    // One call with two files: the second is refused for its unit, and the first must be stored
    // all the same.
    const std::vector<QString> messages = Import(cell, {mg, mms});
    ASSERT_EQ(messages.size(), 1u);
    // The message names the file's unit first and the cell's unit second.
    EXPECT_EQ(messages[0], FormatString("File %s -> unit '%s' is not related with datacell unit '%s'", mms,
                                        UnitToText(k220::UnitMmPerS), UnitToText(k220::UnitMPerS2)));
    const std::vector<StoredRecord> records = ReadRecords(plant.path, cell->GetId());
    ASSERT_EQ(records.size(), 1u);
    // 1000 mg is 1 g, which is 9.80665 m/s²; the second sample, -500 mg, becomes -4.903325.
    EXPECT_FLOAT_EQ(records[0].items[0].value, float(1000 * 9.80665 / 1000));
    EXPECT_FLOAT_EQ(records[0].items[1].value, float(-500 * 9.80665 / 1000));
}

TEST_F(CsvImportTest, TimeAndSpeedItems) {
    // Begins with the line end that closes the header, because each case puts its extra items
    // directly before it.
    const QByteArray data = "\n0;1\n0.001;2\n";
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = 17;
    st.wHour = 8;
    st.wMinute = 30;
    st.wSecond = 0;
    st.wMilliseconds = 250;
    // The text's time is taken as it stands, with no shift between time zones.
    const uint64_t given = SystemTimeToFileTimeValue(st);
    struct Case {
        const char* name;
        QByteArray extra; // the sixth and seventh items
        int timeKind;     // 0 the given time, 1 the last write, 2 now
        double speed;
    };
    // An item with another key in the time's place is passed over and the file's write time is
    // used, but the speed after it still counts. A time without milliseconds gives the current
    // time instead. A speed that is a dash, zero or empty means unknown.
    const Case cases[] = {
        {"full", ";t:2024-05-17 08:30:00.250;s:24.75", 0, 24.75},
        {"other", ";x:2024-05-17 08:30:00.250;s:3", 1, 3},
        {"nomillis", ";t:2024-05-17 08:30:00", 2, DBL_MAX},
        {"dash", ";t:2024-05-17 08:30:00.250;s:-", 0, DBL_MAX},
        {"zero", ";t:2024-05-17 08:30:00.250;s:0", 0, DBL_MAX},
        {"emptys", ";t:2024-05-17 08:30:00.250;s:", 0, DBL_MAX},
        {"none", "", 1, DBL_MAX},
    };
    for (const Case& c : cases) {
        CDataCell* cell = NewCell(c.name, k220::UnitG);
        const QString path = File(c.name, "u:a;ch:1;n:2;d:0.001;eu:g" + c.extra + data);
        // Taken on both sides of the import, so a record stamped with the current time must lie
        // between the two.
        const uint64_t before = GetLocalFileTime();
        EXPECT_TRUE(Import(cell, {path}).empty()) << c.name;
        const uint64_t after = GetLocalFileTime();
        const std::vector<StoredRecord> records = ReadRecords(plant.path, cell->GetId());
        ASSERT_EQ(records.size(), 1u) << c.name;
        // For the current time, the lower bound is cut to whole milliseconds as the record's time
        // is. If the import starts at tick 12345, a record of the same millisecond holds 10000 and
        // would otherwise look too early.
        if (c.timeKind == 0)
            EXPECT_EQ(records[0].hdr.Time, given) << c.name;
        else if (c.timeKind == 1)
            EXPECT_EQ(records[0].hdr.Time, LastWriteLocal(path)) << c.name;
        else
            EXPECT_TRUE(records[0].hdr.Time >= before / 10000 * 10000 && records[0].hdr.Time <= after)
                << c.name;
        EXPECT_EQ(records[0].hdr.Speed, c.speed) << c.name;
    }
}

TEST_F(CsvImportTest, TheSpectrumCellIsFoundInTheParentsSubtree) {
    // The time cell on the machine; a cell of the name that is no spectrum comes first, the
    // spectrum lies in a point below.
    CDataCell* cell = plant.AddCell(plant.pump, 9, "Deep");
    cell->SetUnit(k220::UnitG);
    CDataCell* wrong = plant.AddCell(plant.pump, 1, "Deep-SPEC");
    // This spectrum is not a direct child of the machine, so only a search through the whole
    // subtree of the time cell's parent finds it.
    CDataCell* deep = plant.AddCell(plant.p2V, 7, "Deep-SPEC");
    const uint64_t children = plant.pump->GetChildCount();
    const QString path = File("deep", "u:a;ch:1;n:2;d:0.001;eu:g\n0;1\n0.001;2\n");
    // The same file twice in one call is not treated as a duplicate: both cells get two records.
    EXPECT_TRUE(Import(cell, {path, path}).empty());
    // An unchanged count shows that no further spectrum cell was made beside the time cell.
    EXPECT_EQ(plant.pump->GetChildCount(), children);
    EXPECT_EQ(ReadRecords(plant.path, deep->GetId()).size(), 2u);
    EXPECT_EQ(ReadRecords(plant.path, cell->GetId()).size(), 2u);
    (void)wrong;

    // Only a cell of that name that is no spectrum: a new spectrum cell beside the time cell.
    CDataCell* lone = plant.AddCell(plant.p1H, 9, "Lone");
    lone->SetUnit(k220::UnitG);
    plant.AddCell(plant.p1H, 1, "Lone-SPEC");
    EXPECT_TRUE(Import(lone, {path}).empty());
    // The cell of type 1 with the same name is not taken; a new one of type 7 is made next to it.
    CDataCell* made = FindChild(plant.p1H, "Lone-SPEC", 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ReadRecords(plant.path, made->GetId()).size(), 1u);
}

// --- TXT ---

class TxtImportTest : public ::testing::Test {
protected:
    // Sensors of the factors, offsets and units at the positions of the point.
    void SetScaling(CBranch* point,
                    const std::vector<std::tuple<int, double, double, k220::PhysicalUnit>>& sensors) {
        // All six slots are read, only the named positions are changed, and the whole block is
        // written back, so the other positions keep what they had.
        std::vector<ChannelSensorRec> block(6);
        ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
        for (const auto& [position, k, q, unit] : sensors) {
            SensorRec sensor;
            // The running number gives each sensor of the test a name of its own.
            sensor.Name = QStringLiteral("T%1").arg(++m_count);
            sensor.K = k;
            sensor.Q = q;
            sensor.Unit = unit;
            // The sensor is stored before the slot is filled, because the slot refers to it by its
            // id.
            ASSERT_TRUE(plant.db->StoreSensor(sensor));
            ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), uint32_t(position));
            slot->SensorId = sensor.Id;
            slot->Sensor = sensor;
        }
        ASSERT_TRUE(point->SetChannelSensors(block.data(), false));
    }
    QString File(const QString& name, const QByteArray& text) {
        const QString path = plant.folder.file(name + QStringLiteral(".txt"));
        EXPECT_TRUE(WriteFile(path, text));
        return path;
    }
    // The job carries the input and the result: after the call it holds the messages and the list
    // of newly made cells. The sampling frequency is set here, where the tree's command asks for
    // it in a dialog.
    TxtImportJob Import(I_DB_TreeItem* item, const QStringList& files, double hz) {
        TxtImportJob job;
        job.item = item;
        job.files = files;
        job.samplingHz = hz;
        ImportTxtFiles(nullptr, job);
        return job;
    }
    void SetUp() override {
        // Each entry gives position, factor, offset and unit; positions 4 to 6 serve the three
        // axes of this point. An imported number x is stored as factor * x + offset, and an offset
        // of DBL_MAX counts as 0.
        SetScaling(plant.w3, {{4, 2.0, 0.5, k220::UnitG},
                              {5, 3.0, DBL_MAX, k220::UnitMPerS2},
                              {6, 4.0, -1.0, k220::UnitMmPerS}});
    }

    treetest::TreePlant plant;
    int m_count = 0;
};

TEST_F(TxtImportTest, RowsParseAsNumbersAfterATimeOfDay) {
    struct Case {
        const char* row;
        bool ok;
        std::vector<double> values;
    };
    // A leading time of day is dropped, and text between numbers is skipped. A row with only a
    // time has no values and fails, while a single number without a time is a valid row.
    const Case cases[] = {
        {"12:00:00.000  0.012  -0.031  0.004", true, {0.012, -0.031, 0.004}},
        {"12:00:00.000 1 2", true, {1, 2}},
        {"12:00:00.000", false, {}},
        {"12:00:00.000 1", true, {1}},
        {"5", true, {5}},
        {"1.5e3\t-2E-1 x 7", true, {1500, -0.2, 7}},
        {"abc", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        EXPECT_EQ(ParseTxtRow(c.row, values), c.ok) << c.row;
        if (c.ok) {
            // The values are compared only for rows that parse; after a failure their content does
            // not matter.
            EXPECT_EQ(values, c.values) << c.row;
        }
    }
}

TEST_F(TxtImportTest, AThreeAxisPointGetsCellsPerColumn) {
    // The first line names the columns. The text line and the short "123" are passed over without
    // a message. The row with two values is reported and dropped, and the row with four gives only
    // its first three.
    const QString path = File("xyz", "Cas    X    Y    Z\r\n"
                                     "12:00:00.000  1  2  3\r\n"
                                     "Meranie 1 2 3 4 5\r\n"
                                     "123\r\n"
                                     "12:00:00.001  4  5  6\r\n"
                                     "12:00:00.002  7  8\r\n"
                                     "12:00:00.003  10  11  12  13\r\n");
    TxtImportJob job = Import(plant.w3, {path}, 1000);
    ASSERT_EQ(job.messages.size(), 1u);
    // Rows are counted from 0 and only over the data rows, so the short row is number 2 although
    // it is the sixth line of the file.
    EXPECT_EQ(job.messages[0], FormatString("File %s -> not enough colmuns - row %d", path, 2));
    const char* names[] = {"X", "Y", "Z"};
    // The second offset is 0 because that sensor was stored with DBL_MAX as its offset.
    const double k[] = {2, 3, 4}, q[] = {0.5, 0, -1};
    const k220::PhysicalUnit units[] = {k220::UnitG, k220::UnitMPerS2, k220::UnitMmPerS};
    ASSERT_EQ(job.created.size(), 6u);
    for (int c = 0; c < 3; ++c) {
        CDataCell* time = FindChild(plant.w3, names[c], 9);
        CDataCell* spec = FindChild(plant.w3, QString(names[c]) + " - Spec", 7);
        ASSERT_TRUE(time && spec) << names[c];
        // New cells are listed column by column, the time cell before its spectrum: column 1 is at
        // places 2 and 3.
        EXPECT_EQ(job.created[size_t(2 * c)], time);
        EXPECT_EQ(job.created[size_t(2 * c + 1)], spec);
        EXPECT_TRUE(k220::UnitsEqual(time->GetUnit(), units[c])) << names[c];
        EXPECT_TRUE(k220::UnitsEqual(spec->GetUnit(), units[c])) << names[c];
        EXPECT_FLOAT_EQ(time->GetFreqMax(), 1000.f);
        const std::vector<StoredRecord> records = ReadRecords(plant.path, time->GetId());
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].items.size(), 3u);
        // 1000 Hz means one sample each millisecond.
        EXPECT_DOUBLE_EQ(records[0].hdr.DataStep, 1.0);
        for (int r = 0; r < 3; ++r) {
            // The third stored sample comes from the row that starts with 10, since the short one
            // was dropped. For Z this is x = 10 + 2 = 12, stored as 4 * 12 - 1 = 47.
            const double x = (r == 2 ? 10 : 3 * r + 1) + c;
            EXPECT_FLOAT_EQ(records[0].items[size_t(r)].value, float(k[c] * x + q[c])) << names[c] << r;
        }
        EXPECT_EQ(ReadRecords(plant.path, spec->GetId()).size(), 1u);
    }
    // Again: the cells are reused.
    const uint64_t children = plant.w3->GetChildCount();
    // The second run finds the cells by name, so it creates nothing and adds one more record to
    // each.
    job = Import(plant.w3, {path}, 1000);
    EXPECT_TRUE(job.created.empty());
    EXPECT_EQ(plant.w3->GetChildCount(), children);
    EXPECT_EQ(ReadRecords(plant.path, FindChild(plant.w3, "Y", 9)->GetId()).size(), 2u);
    EXPECT_EQ(ReadRecords(plant.path, FindChild(plant.w3, "Y - Spec", 7)->GetId()).size(), 2u);
}

TEST_F(TxtImportTest, FourColumnsAreNumberedAndTheFourthTakesChannelOne) {
    const QString path = File("four", "1 2 3 4.5\n5 6 7 8.5\n");
    // Without a heading line the columns are named by their numbers. Four columns make four time
    // cells and four spectra.
    const TxtImportJob job = Import(plant.w3, {path}, 100);
    EXPECT_TRUE(job.messages.empty());
    EXPECT_EQ(job.created.size(), 8u);
    CDataCell* fourth = FindChild(plant.w3, "4", 9);
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(FindChild(plant.w3, "1 - Spec", 7));
    EXPECT_TRUE(k220::UnitsEqual(fourth->GetUnit(), k220::UnitG));
    const std::vector<StoredRecord> records = ReadRecords(plant.path, fourth->GetId());
    ASSERT_EQ(records.size(), 1u);
    // The fourth column has no axis of its own and is scaled like the first: 2 * 8.5 + 0.5 = 17.5.
    EXPECT_FLOAT_EQ(records[0].items[1].value, float(2 * 8.5 + 0.5));
    // 100 Hz gives 10 ms between samples.
    EXPECT_DOUBLE_EQ(records[0].hdr.DataStep, 10.0);
}

TEST_F(TxtImportTest, SpectrumLinesOfALongColumn) {
    QByteArray text;
    for (int i = 0; i < 4096; ++i)
        text += QByteArray::number(std::sin(i * 0.3), 'f', 6) + "\n";
    const TxtImportJob job = Import(plant.w3, {File("long", text)}, 2000);
    EXPECT_TRUE(job.messages.empty());
    CDataCell* time = FindChild(plant.w3, "1", 9);
    CDataCell* spec = FindChild(plant.w3, "1 - Spec", 7);
    ASSERT_TRUE(time && spec);
    const std::vector<StoredRecord> records = ReadRecords(plant.path, time->GetId());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].hdr.ItemCount, 4096);
    EXPECT_DOUBLE_EQ(records[0].hdr.DataStep, 0.5);
    const std::vector<StoredRecord> spectra = ReadRecords(plant.path, spec->GetId());
    ASSERT_EQ(spectra.size(), 1u);
    // 4096 / 2.56 = 1600, plus the line at 0 Hz. With a step of 2000 / 4096 = 0.48828125 Hz the
    // last line is at 781.25 Hz, which is 2000 / 2.56.
    EXPECT_EQ(spectra[0].hdr.ItemCount, 1601);
    EXPECT_DOUBLE_EQ(spectra[0].hdr.DataStep, 0.48828125);
    EXPECT_EQ(spectra[0].hdr.FFTWindow, 2);
    EXPECT_EQ(spectra[0].hdr.Time, records[0].hdr.Time);
}

TEST_F(TxtImportTest, ATimeCellTakesEveryColumnAndUtf16ReadsAlike) {
    // This point has one axis, so its sensor sits at position 1, and both columns are scaled by
    // it.
    SetScaling(plant.p1H, {{1, 10.0, 1.0, k220::UnitG}});
    const QString narrow = File("narrow", "Cas 1 2\n12:00:00 1 2\n12:00:01 3 4\n");
    // The byte order mark announces UTF-16 with the low byte first.
    QByteArray wide("\xFF\xFE", 2);
    const QString text = QStringLiteral("Cas 1 2\r\n12:00:00 1 2\r\n\r\n12:00:01 3 4\r\n");
    // The size counts 16-bit units, hence the factor of two for bytes. The units are in the
    // machine's own byte order, which agrees with the mark on a little-endian machine.
    wide.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString utf16 = File("wide", wide);
    const TxtImportJob job = Import(plant.wave, {narrow, utf16}, 1000);
    EXPECT_TRUE(job.messages.empty()) << job.messages.front().toStdString();
    const std::vector<StoredRecord> records = ReadRecords(plant.path, plant.wave->GetId());
    // Two files with two columns each give four records in the one cell, file by file and column
    // by column.
    ASSERT_EQ(records.size(), 4u);
    for (size_t r = 0; r < 4; ++r) {
        const double column = double(r % 2);
        ASSERT_EQ(records[r].items.size(), 2u);
        // For the second column of a file the samples are 10 * 2 + 1 = 21 and 10 * 4 + 1 = 41.
        EXPECT_FLOAT_EQ(records[r].items[0].value, float(10 * (1 + column) + 1)) << r;
        EXPECT_FLOAT_EQ(records[r].items[1].value, float(10 * (3 + column) + 1)) << r;
        if (r > 0) {
            // Records of one import must be at least a millisecond apart; as times are kept in
            // whole milliseconds, closer ones could become equal.
            EXPECT_GE(records[r].hdr.Time, records[r - 1].hdr.Time + kFileTimeTicksPerMs) << r;
        }
    }
    // Here the spectrum is named after the time cell and not after a column.
    CDataCell* spec = FindChild(plant.p1H, "Wave - Spec", 7);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(ReadRecords(plant.path, spec->GetId()).size(), 4u);
}

TEST_F(TxtImportTest, FileFailuresAndTargetsWithoutCells) {
    // Neither line counts as a data row, so the file is reported as empty although it has content.
    const QString empty = File("empty", "1234\nCas x y\n");
    const QString missing = plant.folder.file("none.txt");
    // The first row has a time but no number behind it. The message quotes that row's text instead
    // of giving a number.
    const QString bad = File("bad", "12:00:00 ab\n12:00:01 1 2 3\n");
    // A file that fails does not end the import: each of the three gets its own message, in the
    // order given.
    const TxtImportJob job = Import(plant.w3, {empty, missing, bad}, 1000);
    const std::vector<QString> expected = {
        FormatString("File %s -> is empty or can't read content", empty),
        FormatString("File %s -> can't find or open", missing),
        FormatString("File %s v2 -> not enough colmuns - %s", bad, QStringLiteral("12:00:00 ab")),
    };
    EXPECT_EQ(job.messages, expected);
    // A one-axis point is no target: nothing is stored, nothing said.
    const TxtImportJob none = Import(plant.p1H, {File("ok", "12:00:00 1 2 3 4\n")}, 1000);
    EXPECT_TRUE(none.messages.empty());
    EXPECT_TRUE(none.created.empty());
}

// --- The dialog ---

class TxtDialogTest : public ::testing::Test {};

TEST_F(TxtDialogTest, BoundsAndTheRememberedFrequency) {
    // The settings file lives in the program's data folder, which the program has made.
    QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).absolutePath());
    // Puts a known value into the settings, so the first dialog does not depend on what an earlier
    // run left there.
    ASSERT_TRUE(g_UserGlobalSettings.WriteDouble("Other_v2", "TXTIMPORT_FS_Hz", 1000.0));
    CImportTXTTwfDlgDlg dialog;
    std::vector<modaltest::BoxSeen> boxes(3);
    QString shownFirst;
    modaltest::RunModalSteps<CImportTXTTwfDlgDlg>(dialog, [&](CImportTXTTwfDlgDlg& d) {
        auto* edit = modaltest::Item<QLineEdit>(&d, CImportTXTTwfDlgDlg::IDC_FREQUENCY);
        shownFirst = edit->text();
        // One value below the range, one above it and one that is no number.
        const char* entries[] = {"0", "20000000", "abc"};
        for (int i = 0; i < 3; ++i) {
            edit->setText(entries[i]);
            // The answer has to be arranged before OK is pressed, because the message box is modal
            // and holds up the press until it is closed.
            modaltest::AnswerNextBox(boxes[size_t(i)], &d);
            modaltest::PressOk(&d);
            // A refused entry leaves the dialog open, which lets the loop try the next one in the
            // same dialog.
            EXPECT_TRUE(d.isVisible()) << entries[i];
        }
        edit->setText("2500");
        treetest::SaveArtefact(&d, "txt-import-dialog");
        modaltest::PressOk(&d);
    });
    // Formatted with the user's precision, so the check holds for whatever precision is set.
    EXPECT_EQ(shownFirst, FormatValueText(1000, g_UserGlobalSettings.ValPrec));
    // The limits are formatted at run time because their text depends on the number format in use.
    const QString bounds = FormatString("Value must be between <%s, %s>",
                                        FormatNumberLocaleOpt(0.00001, 3, true, false, true, true),
                                        FormatNumberLocaleOpt(10000000, 3, true, false, true, true));
    EXPECT_EQ(boxes[0].text, bounds);
    EXPECT_EQ(boxes[0].caption, "Sampling Frequency");
    EXPECT_EQ(boxes[1].text, bounds);
    EXPECT_EQ(boxes[2].text, "Invalid value 'abc' in 'Sampling Frequency'.");
    EXPECT_EQ(boxes[2].caption, "Error");
    // The accepted value must reach both the dialog's member, which the caller reads, and the
    // settings.
    EXPECT_EQ(dialog.m_dSamplingHz, 2500.0);
    double stored = 0;
    EXPECT_TRUE(g_UserGlobalSettings.ReadDouble("Other_v2", "TXTIMPORT_FS_Hz", stored, 0));
    EXPECT_EQ(stored, 2500.0);

    // A new dialog object, so the 2500 it shows can only have come from the settings.
    CImportTXTTwfDlgDlg again;
    QString shown;
    modaltest::RunModalSteps<CImportTXTTwfDlgDlg>(again, [&](CImportTXTTwfDlgDlg& d) {
        shown = modaltest::Item<QLineEdit>(&d, CImportTXTTwfDlgDlg::IDC_FREQUENCY)->text();
        EXPECT_EQ(d.windowTitle(), "Import parameters");
        EXPECT_EQ(modaltest::Item<QLabel>(&d, CImportTXTTwfDlgDlg::IDC_UNIT)->text(), "[Hz]");
    });
    EXPECT_EQ(shown, FormatValueText(2500, g_UserGlobalSettings.ValPrec));
}

// --- The commands in the window ---

class ImportChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Counts the call and then does the normal refresh, so the window behaves as usual.
    void RefreshDataList() override {
        ++refills;
        CDBChild::RefreshDataList();
    }
    int refills = 0;
};

class DbTreeImportCommandTest : public treetest::TreeWindowTest<ImportChild> {};

TEST_F(DbTreeImportCommandTest, CsvCommandShowsOneBoxAndRefreshes) {
    // The good file is in g, and a file whose unit is not related to the cell's would be refused.
    plant.wave->SetUnit(k220::UnitG);
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.wave));
    const QString good = plant.folder.file("good.csv");
    const QString bad1 = plant.folder.file("bad1.csv");
    const QString bad2 = plant.folder.file("bad2.csv");
    ASSERT_TRUE(WriteFile(good, "u:a;ch:1;n:2;d:0.001;eu:g\n0;1\n0.001;2\n"));
    ASSERT_TRUE(WriteFile(bad1, "u:a;ch:1;n:0;d:0.001;eu:g\n0;1\n"));
    ASSERT_TRUE(WriteFile(bad2, "u:a;ch:1;n:2;d:0.001;eu:g\n0;1\n0.001;x\n"));
    modaltest::BoxSeen box;
    // One step for each modal window, in the order they appear: the file dialog, then the message
    // box. They must be in place before the command runs, because it returns only after both
    // windows are closed.
    modaltest::ModalSteps steps({[&](QWidget* shown) {
                                     auto* files = qobject_cast<QFileDialog*>(shown);
                                     ASSERT_TRUE(files);
                                     files->setDirectory(plant.folder.path());
                                     // Quoted names separated by spaces select several files, and
                                     // they are looked up in the directory set before. The edit is
                                     // found by the object name it has in Qt's own dialog, so this
                                     // does not work with a native one.
                                     files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                                         ->setText("\"bad1.csv\" \"good.csv\" \"bad2.csv\"");
                                     // Queued, so that this step has returned before the dialog
                                     // closes.
                                     QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
                                 },
                                 [&](QWidget* shown) {
                                     auto* msg = qobject_cast<QMessageBox*>(shown);
                                     ASSERT_TRUE(msg);
                                     box.shown = true;
                                     box.text = msg->text();
                                     box.caption = msg->windowTitle();
                                     // Closes the box so that the command can go on.
                                     msg->buttons().front()->click();
                                 }});
    EXPECT_TRUE(tree->OnCommand(34128, 0));
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, "Error");
    // Both failures share one box, in the order the files were chosen, each line ending in CR LF.
    // The good file between them adds no line.
    EXPECT_EQ(box.text, FormatString("File %s -> n < 1 || n > 10000000 ?? \r\n", bad1) +
                            FormatString("File %s -> line [2] can't decode value from 'x'\r\n", bad2));
    CDataCell* spec = FindChild(plant.p1H, "Wave-SPEC", 7);
    ASSERT_NE(spec, nullptr);
    // The new spectrum cell must have a row in the tree without the test expanding anything again.
    EXPECT_GE(tree->RowOfItem(spec), 0);
    // One refresh for the whole command, not one for each file.
    EXPECT_EQ(child->refills, 1);
    // Only the good file leaves a record, although it was chosen between two that fail.
    EXPECT_EQ(ReadRecords(plant.path, plant.wave->GetId()).size(), 1u);

    // A row that is no time cell: no dialog, no refresh.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    // The command counts as handled even when the selected row is no target.
    EXPECT_TRUE(tree->OnCommand(34128, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(child->refills, 1);
}

TEST_F(DbTreeImportCommandTest, TxtCommandShowsTheNewRowsAndRefreshes) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.w3));
    const QString path = plant.folder.file("xyz.txt");
    ASSERT_TRUE(WriteFile(path, "Cas X Y Z\n12:00:00.000 1 2 3\n12:00:00.001 4 5 6\n"));
    // No message box is expected here: the file dialog is followed by the one for the sampling
    // frequency.
    modaltest::ModalSteps steps(
        {[&](QWidget* shown) {
             auto* files = qobject_cast<QFileDialog*>(shown);
             ASSERT_TRUE(files);
             files->setDirectory(plant.folder.path());
             files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("xyz.txt");
             QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
         },
         [&](QWidget* shown) {
             ASSERT_TRUE(dynamic_cast<CImportTXTTwfDlgDlg*>(shown));
             // Replaces whatever frequency the dialog remembered. The 500 Hz lead to the step of 2
             // ms checked below.
             modaltest::Item<QLineEdit>(shown, CImportTXTTwfDlgDlg::IDC_FREQUENCY)->setText("500");
             modaltest::PressOk(shown);
         }});
    EXPECT_TRUE(tree->OnCommand(34247, 0));
    for (const char* name : {"X", "Y", "Z"}) {
        CDataCell* time = FindChild(plant.w3, name, 9);
        CDataCell* spec = FindChild(plant.w3, QString(name) + " - Spec", 7);
        ASSERT_TRUE(time && spec) << name;
        // Both new cells of each column must be shown as rows once the command returns.
        EXPECT_GE(tree->RowOfItem(time), 0) << name;
        EXPECT_GE(tree->RowOfItem(spec), 0) << name;
        const std::vector<StoredRecord> records = ReadRecords(plant.path, time->GetId());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_DOUBLE_EQ(records[0].hdr.DataStep, 2.0);
    }
    // Six new cells, but still a single refresh of the data list.
    EXPECT_EQ(child->refills, 1);
    treetest::SaveArtefact(tree, "tree-txt-import");
}

} // namespace
