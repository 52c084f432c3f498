// CSV import of time and spectrum records into cells of real .vxb files, from files written in
// the test's folder.
#include "CellDataFileSupport.h"
#include "support/TestSupport.h"

#include "core/ActionProgress.h"
#include "core/PhysicalUnitUtils.h"
#include "core/RegionalSettings.h"
#include "model/cells/csv/CsvExportNames.h"
#include "model/cells/csv/CsvImport.h"
#include "model/cells/csv/CsvText.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <cfloat>
#include <cmath>

namespace {

using namespace dbtest;

// Records every position and message it is given.
class ImportProgress : public IActionProgressObj {
public:
    void SetPosition(float position) override { positions.push_back(position); }
    // Answers false throughout, so an import ends by finishing or by refusing, not by a cancel.
    bool IsCancelled() override { return false; }
    bool HasMessages() override { return !messages.isEmpty(); }
    void AddMessage(const QString& text) override { messages << text; }
    void GetMessages(QStringList& out) override { out << messages; }
    std::vector<float> positions;
    QStringList messages;
};

// The user's separators for the scope: "." and "," in English, "," and "." in German.
class UserNumbers {
public:
    // The provider captures the flag by value because it is called after this constructor has
    // returned. Only the two separators are set; the other members of RegionalSettings keep their
    // defaults.
    explicit UserNumbers(bool german) {
        SetRegionalSettingsProvider([german] {
            RegionalSettings s;
            s.decimalSeparator = german ? QStringLiteral(",") : QStringLiteral(".");
            s.thousandSeparator = german ? QStringLiteral(".") : QStringLiteral(",");
            return s;
        });
    }
    // Clears the provider instead of putting back an earlier one, so two of these scopes must not
    // overlap. Copies are deleted for the same reason: the end of a copy would clear the provider
    // under the object still in use.
    ~UserNumbers() { SetRegionalSettingsProvider(nullptr); }
    UserNumbers(const UserNumbers&) = delete;
    UserNumbers& operator=(const UserNumbers&) = delete;
};

// Gives each test a fresh file with one time cell, m_Time, already inserted and set to mm/s, the
// unit that kColumns names.
class CsvImport : public CellDataFileTest {
protected:
    // The unit is set before InsertIntoDb so that the cell already has it when its row is written.
    // An import with kColumns is refused when the cell has another unit.
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_F, QStringLiteral("import"));
        m_Time = AddCell<CDataCellTimeType>(m_F, 9, QStringLiteral("Wave"));
        m_Time->SetUnit(k220::UnitMmPerS);
        ASSERT_TRUE(m_Time->InsertIntoDb());
    }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failed
    // write the path is still returned and the test goes on, already marked as failed.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_Dir.file(name);
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return path;
    }
    // Counts rows in the database itself, so it tells what was stored and not what the cell object
    // holds in memory.
    int Records(int32_t cellId) const {
        return m_F.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cellId));
    }
    // The cell's records after the file was opened again, in id order.
    struct Stored {
        DynRecordHeader hdr;
        std::vector<DynSample> samples;
    };
    // Reopens the file so that the records come from disk and not from objects in memory. The cell
    // is looked up again by id, but m_Time is not renewed: take its id before the call and leave
    // m_Time alone afterwards. If the cell is not found, the result is empty and the loop is
    // skipped.
    std::vector<Stored> ReadBack(int32_t cellId) {
        Reopen(m_F);
        auto* cell = Find<CDataCellTimeType>(m_F, cellId);
        std::vector<Stored> out;
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        EXPECT_TRUE(cell && cell->GetRecordIndex(entries, count, nullptr, 0, 0));
        for (uint64_t i = 0; cell && i < count; ++i) {
            Stored s;
            EXPECT_TRUE(cell->ReadTimeRecord(entries[i].Id, s.hdr, s.samples));
            out.push_back(std::move(s));
        }
        return out;
    }
    // An sqlite3 process that holds the file's write lock until Release.
    void Hold(QProcess& holder) {
        // SQLite's own wait on this connection is cut to 100 ms before the lock is taken. It is
        // separate from the wait that ShortBusyWait changes, so a test that wants a quick failure
        // needs both.
        m_F.db->CSqliteDb::Execute(QStringLiteral("PRAGMA busy_timeout = 100;"));
        holder.start(QStringLiteral("sqlite3"), {m_F.path});
        ASSERT_TRUE(holder.waitForStarted());
        // The shell works through its input in order, so the word "locked" comes out only after
        // BEGIN EXCLUSIVE was run. Without waiting for it, the import could start before the other
        // process has the file.
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        ASSERT_TRUE(holder.waitForReadyRead(5000));
        ASSERT_TRUE(holder.readAll().contains("locked"));
    }
    // Waits out a held file for a short time instead of the program's 30 s.
    struct ShortBusyWait {
        // Initialised before the constructor body runs, so it holds the wait from before the
        // change, which the destructor then puts back.
        const int old = CSqliteDb::GetBusyWaitMs();
        ShortBusyWait() { CSqliteDb::SetBusyWaitMs(300); }
        ~ShortBusyWait() { CSqliteDb::SetBusyWaitMs(old); }
    };
    // Ends the transaction without changes, then waits for the process to exit, so the lock is
    // gone before the test counts records again.
    static void Release(QProcess& holder) {
        holder.write("ROLLBACK;\n.quit\n");
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(5000));
    }

    PlantFile m_F;
    CDataCellTimeType* m_Time = nullptr;
};

// The date gives the record's Time down to the millisecond, and speedHz gives its Speed.
const QByteArray kComment = "// user:host; date:2024-03-05 14:07:09.250; sample:3; speedHz:24.5; \r\n";
// The importer checks both names and both units: time must be in ms, and the amplitude unit must
// be that of the cell.
const QByteArray kColumns = "time[ms]; amplitude[mm/s]; \r\n";
// The first two times give the sample step, 0.5 - 0 = 0.5 ms.
const QByteArray kData = "0; 1.5; \r\n0.5; -2.25; \r\n1; 3; \r\n";

TEST(CsvImportNumbers, TheExportFormReadsTheSameUnderEveryLocale) {
    struct Case {
        const char* text;
        double plain;
        double german;
    };
    // A point form such as "1.5" stays 1.5 in German too, although the point is the thousand
    // separator there. With a comma the user's separators decide: "1,5" loses its comma in English
    // and gives 15, but is 1.5 in German; "1.234,5" gives 1.2345 or 1234.5. Text that is no number
    // gives 0.
    const Case cases[] = {{"1.5", 1.5, 1.5},
                          {"-0.02468", -0.02468, -0.02468},
                          {"12.5e+06", 12.5e6, 12.5e6},
                          {"0.0", 0, 0},
                          {" 3 ", 3, 3},
                          {"1,5", 15, 1.5},
                          {"1.234,5", 1.2345, 1234.5},
                          {"abc", 0, 0}};
    for (const bool german : {false, true}) {
        UserNumbers user(german);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(CsvFieldToDouble(QString::fromLatin1(c.text)), german ? c.german : c.plain)
                << c.text;
    }
}

TEST_F(CsvImport, AHeadedFileGivesTheRecordItDescribes) {
    for (const bool comma : {false, true}) {
        UserNumbers user(comma);
        const QString path = Write(QStringLiteral("headed.csv"), kComment + kColumns + kData);
        ImportProgress progress;
        // An id that is not positive asks for a new record, and the import writes the new id back.
        // It is reset in each pass, so the two passes leave two records.
        int32_t id = -1;
        ASSERT_TRUE(m_Time->ImportCsvRecords(path, id, &progress, 10, 40));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(progress.messages.isEmpty());
        // The two numbers passed are the start and the end of the progress range. The span of 30
        // is covered in steps of 10, and the end is then reported once more.
        EXPECT_EQ(progress.positions, (std::vector<float>{20, 30, 40, 40}));
    }
    const int32_t cellId = m_Time->GetId();
    const std::vector<Stored> back = ReadBack(cellId);
    ASSERT_EQ(back.size(), 2u);
    for (const Stored& s : back) {
        // The third member is the day of the week, left at 0 here; the day of the month is the 5
        // after it.
        SYSTEMTIME st{2024, 3, 0, 5, 14, 7, 9, 250};
        EXPECT_EQ(s.hdr.Time, SystemTimeToFileTimeValue(st));
        EXPECT_EQ(s.hdr.ItemCount, 3);
        EXPECT_DOUBLE_EQ(s.hdr.DataStep, 0.5);
        EXPECT_DOUBLE_EQ(s.hdr.Speed, 24.5);
        // The file gives neither Avg nor Instrument, so these are the importer's own values.
        // ImportCsv sets Instrument to 2 instead.
        EXPECT_EQ(s.hdr.Avg, 1);
        EXPECT_EQ(s.hdr.Instrument, 0);
        ASSERT_EQ(s.samples.size(), 3u);
        EXPECT_FLOAT_EQ(s.samples[0].value, 1.5f);
        EXPECT_FLOAT_EQ(s.samples[1].value, -2.25f);
        EXPECT_FLOAT_EQ(s.samples[2].value, 3.f);
    }
}

TEST_F(CsvImport, AnImportUnderAnExistingIdReplacesThatRecord) {
    const QString path = Write(QStringLiteral("headed.csv"), kComment + kColumns + kData);
    int32_t id = 0;
    ASSERT_TRUE(m_Time->ImportCsvRecords(path, id, nullptr, 0, 100));
    const int32_t first = id;
    // The second file is shorter and has another step, so samples or a header left over from the
    // first import would show: two samples instead of three, and 2 - 0 = 2 instead of 0.5.
    ASSERT_TRUE(m_Time->ImportCsvRecords(
        Write(QStringLiteral("other.csv"), kComment + kColumns + "0; 7; \r\n2; 8; \r\n"), id, nullptr, 0,
        100));
    EXPECT_EQ(id, first);
    const std::vector<Stored> back = ReadBack(m_Time->GetId());
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].samples.size(), 2u);
    EXPECT_FLOAT_EQ(back[0].samples[1].value, 8.f);
    EXPECT_DOUBLE_EQ(back[0].hdr.DataStep, 2.0);
}

TEST_F(CsvImport, EveryRefusalGivesItsOneMessageAndStoresNothing) {
    struct Case {
        QByteArray file;
        QString message;
    };
    // Has no milliseconds, sample or speedHz. The cases below that get as far as the data lines
    // show that none of these is required.
    const QByteArray d = "// user:host; date:2024-03-05 14:07:09; \r\n";
    const Case cases[] = {
        {"0; 1; 1; 2; ", "File is empty."},
        {"// user:host; sample:3; \r\n" + kColumns + kData, "Not found expected CSV header \"date\""},
        {"// user:host; date:2024-02-30 14:07:09; \r\n" + kColumns + kData, "Failed reading DateTime!"},
        {"// user:host; date:yesterday; \r\n" + kColumns + kData, "Failed reading DateTime!"},
        {d + "t[ms]; amplitude[mm/s]; \r\n" + kData, "Not found expected CSV header \"time\""},
        {d + "time[s]; amplitude[mm/s]; \r\n" + kData,
         "The Time column in the CSV header must have a unit of ms."},
        {d + "time[ms]; value[mm/s]; \r\n" + kData, "Not found expected CSV header \"amplitude\""},
        {d + "time[ms]; amplitude[g]; \r\n" + kData,
         "Data Cell and CSV units do not match. Check CSV header and Data Cell properties."},
        {d + kColumns, "Failed reading sample time-delta. Read line error."},
        {d + kColumns + "0; 1; \r\n", "Failed reading sample time-delta. Read line error."},
        {d + kColumns + "5\r\n1; 2; \r\n", "Failed reading sample time-delta1."},
        {d + kColumns + "0; 1; \r\n5\r\n", "Failed reading sample time-delta2."},
        {d + kColumns + "1; 1; \r\n1; 2; \r\n", "Failed reading sample time-delta3."},
        {d + kColumns + "0; 1; \r\n1; 2; \r\n5\r\n3; 4; \r\n", "Read line 2 error. No parse two columns."},
        {"0; 1\n1; 2\n5\n", "Read line 2 error. No parse two columns."},
    };
    for (const Case& c : cases) {
        ImportProgress progress;
        int32_t id = 0;
        EXPECT_FALSE(m_Time->ImportCsvRecords(Write(QStringLiteral("bad.csv"), c.file), id, &progress, 0, 50))
            << c.message.toStdString();
        EXPECT_EQ(progress.messages, QStringList{c.message});
        ASSERT_FALSE(progress.positions.empty()) << c.message.toStdString();
        // A refusal still moves the progress to the end of its range.
        EXPECT_EQ(progress.positions.back(), 50.f);
    }
    EXPECT_EQ(Records(m_Time->GetId()), 0);

    // The refusal of a good file by a database that a second process holds (the real 30 s wait
    // runs in ALongFileStopsAtALineOfOneFieldOrAFailedStore).
    const ShortBusyWait shortWait;
    QProcess holder;
    // Hold comes after the fixture has inserted the cell, since that insert needs the write lock
    // too.
    Hold(holder);
    ImportProgress progress;
    int32_t id = 0;
    EXPECT_FALSE(m_Time->ImportCsvRecords(Write(QStringLiteral("good.csv"), kComment + kColumns + kData), id,
                                          &progress, 0, 50));
    // Released before the count below, because an exclusive transaction can keep out readers as
    // well as writers.
    Release(holder);
    EXPECT_EQ(progress.messages, QStringList{QStringLiteral("Put data failed!")});
    EXPECT_EQ(progress.positions.back(), 50.f);
    EXPECT_EQ(Records(m_Time->GetId()), 0);
}

TEST_F(CsvImport, ADifferentUnitIsRefused) {
    // Changes the unit on the cell object after it was inserted; the import compares the file's
    // mm/s with this value.
    m_Time->SetUnit(k220::UnitG);
    ImportProgress progress;
    int32_t id = 0;
    EXPECT_FALSE(m_Time->ImportCsvRecords(Write(QStringLiteral("v.csv"), kComment + kColumns + kData), id,
                                          &progress, 0, 100));
    EXPECT_EQ(progress.messages, QStringList{QStringLiteral(
                                     "Data Cell and CSV units do not match. Check CSV header and Data Cell "
                                     "properties.")});
    EXPECT_EQ(Records(m_Time->GetId()), 0);
}

TEST_F(CsvImport, AHeaderlessFileIsAllData) {
    // Without a date in the file the record takes the time of the import, so the clock is read
    // before and after as bounds. The 1 ms of slack allows for rounding in the time conversions.
    const double before = GetLocalTimeMs();
    int32_t id = 0;
    ImportProgress progress;
    ASSERT_TRUE(m_Time->ImportCsvRecords(Write(QStringLiteral("plain.csv"), "0;1.5\n2;1.7\n4;1.9\n"), id,
                                         &progress, 0, 100));
    const double after = GetLocalTimeMs();
    const std::vector<Stored> back = ReadBack(m_Time->GetId());
    ASSERT_EQ(back.size(), 1u);
    const Stored& s = back[0];
    EXPECT_EQ(s.hdr.ItemCount, 3);
    EXPECT_DOUBLE_EQ(s.hdr.DataStep, 2.0);
    // With no speedHz to read, Speed is stored as DBL_MAX and not as 0.
    EXPECT_EQ(testsupport::Unpacked(s.hdr.Speed), DBL_MAX);
    EXPECT_GE(FileTimeToMs(s.hdr.Time), before - 1);
    EXPECT_LE(FileTimeToMs(s.hdr.Time), after + 1);
    ASSERT_EQ(s.samples.size(), 3u);
    EXPECT_FLOAT_EQ(s.samples[2].value, 1.9f);
}

TEST_F(CsvImport, ALongFileIsCutIntoRecordsOfTheLength) {
    QByteArray text;
    // 2500 lines, 0.001 apart, with the line number as value, so each sample tells which line it
    // came from.
    for (int i = 0; i < 2500; ++i)
        text += QByteArray::number(i * 0.001, 'f', 3) + ";" + QByteArray::number(i) + "\n";
    const QString path = Write(QStringLiteral("long.csv"), text);
    SYSTEMTIME st{2024, 3, 0, 5, 0, 0, 0, 0};
    const double start = SystemTimeToMs(st);
    // A record length of 2 is refused before anything is stored; the next test shows that 3 is
    // accepted.
    EXPECT_FALSE(m_Time->ParseCsvColumns(path, start, 2, nullptr, 0, 100));
    EXPECT_EQ(Records(m_Time->GetId()), 0);
    ImportProgress progress;
    ASSERT_TRUE(m_Time->ParseCsvColumns(path, start, 1000, &progress, 0, 100));
    // 2500 lines make two records of 1000; the last 500 don't fill a record and are not stored.
    EXPECT_EQ(Records(m_Time->GetId()), 2);
    // One position for each stored record. On success the end of the range is not reported, so the
    // last position stays below 100.
    ASSERT_EQ(progress.positions.size(), 2u);
    EXPECT_GT(progress.positions[1], progress.positions[0]);
    EXPECT_LT(progress.positions[1], 100.f);
    const std::vector<Stored> back = ReadBack(m_Time->GetId());
    ASSERT_EQ(back.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(back[r].hdr.ItemCount, 1000);
        // Times are in seconds here: 1000 samples of 0.001 s last 1000 ms, so record 1 starts 1000
        // ms after record 0.
        EXPECT_NEAR(FileTimeToMs(back[r].hdr.Time), start + r * 1000.0, 0.01);
        // The step is worked out in ms and narrowed to float before it is stored as a double, so
        // the expected value takes the same path.
        EXPECT_DOUBLE_EQ(back[r].hdr.DataStep, double(float((0.001 - 0.0) * 1000.0)));
        EXPECT_FLOAT_EQ(back[r].samples[999].value, float(r * 1000 + 999));
    }
}

TEST_F(CsvImport, ALongFileStopsAtALineOfOneFieldOrAFailedStore) {
    QByteArray text;
    for (int i = 0; i < 7; ++i)
        text += QByteArray::number(i) + ";1\n";
    ImportProgress progress;
    EXPECT_FALSE(m_Time->ParseCsvColumns(Write(QStringLiteral("cut.csv"), text + "9\n1;2\n"), 0, 3, &progress,
                                         0, 100));
    EXPECT_EQ(progress.messages, QStringList{QStringLiteral("Parse error. Expect two columns.")});
    EXPECT_EQ(Records(m_Time->GetId()), 2); // the records before the line stay

    QProcess holder;
    // There is no ShortBusyWait here, so the import waits out the program's full time before it
    // gives up.
    Hold(holder);
    ImportProgress locked;
    EXPECT_FALSE(m_Time->ParseCsvColumns(Write(QStringLiteral("ok.csv"), text), 0, 3, &locked, 0, 100));
    Release(holder);
    EXPECT_EQ(locked.messages, QStringList{QStringLiteral("Put data failed!")});
    EXPECT_EQ(locked.positions.back(), 100.f);
    // Still the two records of the first import; the failed one added none.
    EXPECT_EQ(Records(m_Time->GetId()), 2);
}

TEST_F(CsvImport, APlainTimeFileKeepsPassedOverLinesAsZeros) {
    const QString path = Write(QStringLiteral("plain.csv"), "time;value\n0;1\n0.5;2\nbad\n1.5;4\n2.5;5\n3;6");
    ASSERT_TRUE(m_Time->ImportCsv(path));
    const std::vector<Stored> back = ReadBack(m_Time->GetId());
    ASSERT_EQ(back.size(), 1u);
    const Stored& s = back[0];
    EXPECT_EQ(s.hdr.ItemCount, 6);
    ASSERT_EQ(s.samples.size(), 6u);
    const float expected[] = {1, 2, 0, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(s.samples[i].value, expected[i]) << i;
    EXPECT_DOUBLE_EQ(s.hdr.DataStep, 1000.0); // lines 3 and 4: 2.5 s - 1.5 s
    // Speed and Instrument are not in the file; ImportCsv sets these values itself, for spectra as
    // well.
    EXPECT_DOUBLE_EQ(s.hdr.Speed, 25.0);
    EXPECT_EQ(s.hdr.Instrument, 2);
}

TEST_F(CsvImport, APlainSpectrumFileFoldsItsPhases) {
    auto* spec = AddCell<CDataCellSpecType>(m_F, 7, QStringLiteral("Spec"));
    // Phases are folded into one turn: 370 - 360 = 10 and -10 + 360 = 350.
    const QString path = Write(QStringLiteral("spec.csv"),
                               "f;a;p\n0;1;370\n0.5;2;-10\n1;3;0\n1.5;4;90\n2;5;180\n2.5;6;1;extra\n");
    ASSERT_TRUE(spec->ImportCsv(path));
    // The id is taken before Reopen, and the cell is then looked up again, because the old pointer
    // must not be used after it.
    const int32_t specId = spec->GetId();
    Reopen(m_F);
    spec = Find<CDataCellSpecType>(m_F, specId);
    ASSERT_NE(spec, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    ASSERT_TRUE(spec->GetRecordIndex(entries, count, nullptr, 0, 0));
    ASSERT_EQ(count, 1u);
    DynRecordHeader hdr;
    std::vector<PhaseSample> items;
    ASSERT_TRUE(m_F.db->ReadSpectrumRecordAsKind1(spec, entries[0].Id, hdr, items));
    EXPECT_EQ(hdr.ItemCount, 6);
    // The step stays in the file's own unit, 2 - 1.5 = 0.5, whereas for a time file it is
    // multiplied by 1000.
    EXPECT_DOUBLE_EQ(hdr.DataStep, 0.5);
    EXPECT_DOUBLE_EQ(hdr.Speed, 25.0);
    EXPECT_EQ(hdr.Instrument, 2);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_FLOAT_EQ(items[0].phase, 10.f);
    EXPECT_FLOAT_EQ(items[1].phase, 350.f);
    EXPECT_FLOAT_EQ(items[4].amplitude, 5.f);
    EXPECT_FLOAT_EQ(items[5].amplitude, 0.f); // four fields: passed over
}

TEST_F(CsvImport, TheProgramsOwnTimeExportComesBack) {
    // The defaults, whatever an earlier test of the process saved.
    QFile::remove(g_UserGlobalSettings.GetIniPath());
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    auto* source = AddCell<CDataCellTimeType>(m_F, 9, QStringLiteral("Source"));
    source->SetUnit(k220::UnitMmPerS); // shown in its own unit
    std::vector<DynSample> samples(4096);
    // Values of both signs with more digits than the export writes, so the rounding in the file's
    // text shows up in the comparison.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].value = float(std::sin(double(i) * 0.01) * 12.345678 + 0.5);
    SYSTEMTIME st{2024, 3, 0, 5, 14, 7, 9, 250};
    DynRecordHeader hdr;
    hdr.Time = SystemTimeToFileTimeValue(st);
    hdr.ItemCount = 4096;
    hdr.DataStep = 0.390625123;
    hdr.Speed = 24.5;
    int32_t sourceId = 0;
    ASSERT_TRUE(source->WriteTimeRecord(sourceId, hdr, samples.data()));
    auto* other = AddCell<CDataCellTimeType>(m_F, 9, QStringLiteral("Other"));
    other->SetUnit(k220::UnitG);
    ASSERT_TRUE(other->InsertIntoDb());

    for (const bool comma : {false, true}) {
        UserNumbers user(comma);
        // Each pass has its own folder, so the search below can't find the file of the pass
        // before.
        const QString folder = m_Dir.file(comma ? QStringLiteral("de") : QStringLiteral("en"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ImportProgress progress;
        uint32_t count = 0;
        ASSERT_EQ(source->ExportCsv(folder, CsvExportRange{}, &progress, 0, 100, count), 1);
        // The exporter chooses the file's name and place, so the test searches the folder and
        // everything under it.
        QDirIterator it(folder, {QStringLiteral("*.csv")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(it.hasNext());
        const QString file = it.next();
        const QByteArray bytes = testsupport::ReadBytes(file);
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GT(lines.size(), 4);
        const double t0 = lines[2].split(';')[0].trimmed().toDouble();
        const double t1 = lines[3].split(';')[0].trimmed().toDouble();

        int32_t id = 0;
        ASSERT_TRUE(m_Time->ImportCsvRecords(file, id, &progress, 0, 100))
            << progress.messages.join(u' ').toStdString();
        DynRecordHeader back;
        std::vector<DynSample> values;
        // Read through the same cell without reopening the file, because m_Time is needed again in
        // the next pass.
        ASSERT_TRUE(m_Time->ReadTimeRecord(id, back, values));
        EXPECT_EQ(back.Time, hdr.Time);
        EXPECT_DOUBLE_EQ(back.Speed, 24.5);
        // The importer sees only the rounded times in the text. Its step must equal their
        // difference exactly, but the original step only to within 1e-5.
        EXPECT_DOUBLE_EQ(back.DataStep, t1 - t0);
        EXPECT_NEAR(back.DataStep, hdr.DataStep, 1e-5);
        ASSERT_EQ(values.size(), samples.size());
        // Each sample as the file's number text gives it (five digits).
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_FLOAT_EQ(values[i].value, float(CsvNumberText(samples[i].value).toDouble())) << i;

        // Into a cell of another unit: refused, nothing stored.
        const int before = Records(other->GetId());
        ImportProgress refused;
        int32_t none = 0;
        EXPECT_FALSE(other->ImportCsvRecords(file, none, &refused, 0, 100));
        EXPECT_EQ(refused.messages,
                  QStringList{QStringLiteral(
                      "Data Cell and CSV units do not match. Check CSV header and Data Cell properties.")});
        EXPECT_EQ(Records(other->GetId()), before);
    }
    // One new record for each pass, as id starts at 0 both times.
    EXPECT_EQ(Records(m_Time->GetId()), 2);
    EXPECT_EQ(Records(other->GetId()), 0);
}

} // namespace
