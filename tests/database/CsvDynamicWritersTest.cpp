// The CSV files of fault-source, orbit, filtered-orbit, frequency-response,
// octave and order cells, written from records of real .vxb files and compared
// byte for byte.
#include "CellDataFileSupport.h"

#include "core/ActionProgress.h"
#include "core/NumericUtils.h"
#include "core/RegionalSettings.h"
#include "core/ShellUtils.h"
#include "core/ValueText.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/csv/CsvExportNames.h"
#include "model/cells/csv/CsvText.h"
#include "model/tree/SensorSettings.h"
#include "settings/UserGlobalSettings.h"
#include "tests/support/ScopedFileSizeLimit.h"

#include <QDir>
#include <QDirIterator>

#include <cfloat>
#include <cstring>
#include <map>

// File bytes in failure messages as text, CR and LF escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << QString::fromLatin1(bytes).toStdString() << '"';
}

namespace {

using namespace dbtest;

// Records every position; cancels from the given call of IsCancelled on (0:
// never).
class RecordingProgress : public IActionProgressObj {
public:
    // Counting starts at the first call of IsCancelled. With cancelAt 3 the first two calls answer
    // false, the third and each later one true, so a cancel is never taken back.
    explicit RecordingProgress(int cancelAt = 0) : m_CancelAt(cancelAt) {}
    void SetPosition(float position) override { positions.push_back(position); }
    // With m_CancelAt at 0 the && stops before the increment, so m_Calls counts only in a progress
    // object that is meant to cancel.
    bool IsCancelled() override { return m_CancelAt > 0 && ++m_Calls >= m_CancelAt; }
    std::vector<float> positions;

private:
    int m_CancelAt;
    int m_Calls = 0;
};

// Kind 4 is the range without bounds: no other field of it has to be filled, and the records are
// selected whatever their time.
CsvExportRange Everything() {
    CsvExportRange range{};
    range.kind = 4;
    return range;
}

// 2024-01-02 03:04:05.006 plus milliseconds, as record time.
uint64_t RecordTime(int ms = 0) {
    // The third field is the day of the week, not the day: 0 is only a filler there, and the 2
    // after it is the day of the month. File time counts steps of 100 ns, so one millisecond is
    // 10000 of them. The cast before the product keeps the arithmetic in 64 bits.
    SYSTEMTIME st{2024, 1, 0, 2, 3, 4, 5, 6};
    return SystemTimeToFileTimeValue(st) + uint64_t(ms) * 10000;
}

// Latin-1, as the expected lines are put together from single bytes and compared with the raw file
// content.
QByteArray Host() {
    return GetComputerNameText().toLatin1();
}

// Line 1 of a per-record file of the record at RecordTime(ms).
QByteArray Head(int samples, const QByteArray& extra = {}, int ms = 0) {
    // extra stands between the sample field and the line end and must bring its own "; ". With 2
    // samples and no extra the line ends in "; sample:2; \r\n", with an octave speed in ";
    // sample:2; speed:1500 RPM; \r\n".
    return "// user:" + Host() + "; date:" + CsvTimeText(RecordTime(ms)).toLatin1() +
           "; sample:" + QByteArray::number(samples) + "; " + extra + "\r\n";
}

// Gives each test a new plant file and default settings. A test stores raw records through Save or
// the typed save calls of the database, exports into a folder of its own and compares what Files
// finds there.
class CsvDynamicWriters : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        // The defaults, whatever an earlier test of the process saved.
        QFile::remove(g_UserGlobalSettings.GetIniPath());
        // With the ini file gone, Load has nothing saved to read. It has to come before any cell
        // is added or exported, since units, detection and limit levels in the expected bytes rest
        // on these settings.
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        MakeFile(m_F, QStringLiteral("writers"));
    }
    void TearDown() override {
        // Some tests change Frequency or DetectType_Vel in the global object without saving it.
        // Loading again drops those changes, so they don't reach the next test.
        g_UserGlobalSettings.Load();
        CellDataFileTest::TearDown();
    }
    // A fresh export folder.
    QString Folder() {
        // The counter gives out1, out2 and so on within one test. Two exports never share a
        // folder, so the file count of one can't include leftovers of another.
        const QString path = m_Dir.file(QStringLiteral("out%1").arg(++m_Folders));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Every file below the folder by its path relative to it.
    static std::map<QString, QByteArray> Files(const QString& folder) {
        // The map sorts by relative path. That makes begin() well defined, and two exports into
        // different folders can be compared name by name.
        std::map<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[QDir(folder).relativeFilePath(path)] = testsupport::ReadBytes(path);
        }
        return out;
    }
    // The export of the cell's whole range; the one file it wrote.
    QByteArray ExportOne(CDataCell* cell, int expected = 1) {
        // Only EXPECT checks are used here, because the ASSERT macros return without a value and
        // don't compile in a function that returns one. For a missing file the result is empty, so
        // the caller's comparison fails instead of reading begin() of an empty map.
        const QString folder = Folder();
        RecordingProgress progress;
        uint32_t count = 0;
        EXPECT_EQ(cell->ExportCsv(folder, Everything(), &progress, 0, 100, count), expected);
        const std::map<QString, QByteArray> files = Files(folder);
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? QByteArray() : files.begin()->second;
    }
    // Takes any bytes of any size, unlike the typed save calls. That is how the tests store
    // records too short for their cell type.
    int32_t Save(CDataCell* cell, DynRecordHeader hdr, const void* bytes, size_t size) {
        int32_t id = 0;
        EXPECT_TRUE(m_F.db->SaveDynRecord(cell, id, hdr, static_cast<const uint8_t*>(bytes), size, 0));
        return id;
    }
    // DBL_MAX as the speed means that none was measured, which is different from a speed of 0:
    // octave files print "speed:0.0 RPM" for 0 and no speed field for DBL_MAX. Different ms values
    // keep the times of several records apart, and with them the names of per-record files.
    static DynRecordHeader Header(int32_t items, double speed = DBL_MAX, int ms = 0) {
        DynRecordHeader hdr;
        hdr.Time = RecordTime(ms);
        hdr.ItemCount = items;
        hdr.Speed = speed;
        return hdr;
    }
    // Inputs count from 1 and the sensor block from 0, hence the - 1. Inputs 1 and 2 fill the
    // slots 0 and 1, so an orbit needs its inputs set before this call. All the other slots stay
    // as the reset left them.
    void SetSensorAngles(CDataCellOrbit* orbit, double a, double b) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        block[orbit->GetInput(0) - 1].SensorId = 5;
        block[orbit->GetInput(0) - 1].Angle = a;
        block[orbit->GetInput(1) - 1].SensorId = 6;
        block[orbit->GetInput(1) - 1].Angle = b;
        ASSERT_TRUE(m_F.point->SetChannelSensors(block, true));
    }

    PlantFile m_F;
    int m_Folders = 0;
};

// --- Fault source ---

TEST_F(CsvDynamicWriters, AFaultSourceFileHasARowPerReadableRecord) {
    auto* cell = AddCell<CDataCellDelvan>(m_F, 23, QStringLiteral("Fan"));
    DelvanResults res{};
    ResetDelvanValues(res);
    SetDelvanValues(res, 3.5, 0.25, 0.5, 0.3, 2.0, 1.0, 0.5, 0.75);
    // Four records follow: one with speed 24.5, one of only 10 bytes, one with speed 0 and one
    // without speed. Three of them can give a row.
    Save(cell, Header(0, 24.5, 0), &res, sizeof res);
    const char broken[10] = {};
    // Ten bytes are too few for a DelvanResults block. The record gives no row, yet it still
    // counts in "sample:4" and in the returned count.
    Save(cell, Header(0, 24.5, 1), broken, sizeof broken);
    Save(cell, Header(0, 0.0, 2), &res, sizeof res);
    Save(cell, Header(0, DBL_MAX, 3), &res, sizeof res);
    // Reopening the file makes the old cell pointer useless, so the id is kept and the cell looked
    // up again. From here on the export works on what was stored, not on objects left over from
    // saving.
    const int32_t id = cell->GetId();
    Reopen(m_F);
    cell = Find<CDataCellDelvan>(m_F, id);
    ASSERT_NE(cell, nullptr);
    // Taken before the export, to show at the end that exporting and saving the cell leaves its
    // stored limits alone.
    const QString limitsBefore =
        m_F.Tool(QStringLiteral("SELECT quote(Limits) FROM Tbl_Cell WHERE Id = %1;").arg(id));

    // Percentages are cut, not rounded: 33.9 would be written as 33.
    auto pct = [&](double v) { return QByteArray::number(TruncToInt(v)); };
    // This cell has no limit pack, so the two levels come from the user settings. A cell with a
    // pack uses the levels of that pack instead.
    const double level = g_UserGlobalSettings.QuelmLimitLvl;
    const double levelAcc = g_UserGlobalSettings.QuelmLimitLvl_acc;
    // Builds one expected row. Only the bearing percentage takes the acceleration level and no
    // speed; the others take the general level and the speed in Hz. Without a usable speed the
    // last field is missing altogether, not left empty.
    auto row = [&](double hz, bool withSpeed) {
        return "3.5; 0.25; " + pct(GetDelvanMachinePercent(res, level, hz)) + "; " +
               pct(GetDelvanBearingPercent(res, levelAcc)) + "; " +
               pct(GetDelvanUnbalancePercent(res, level, hz)) + "; " +
               pct(GetDelvanMisalignmentPercent(res, level, hz)) + "; " +
               pct(GetDelvanLoosenessPercent(res, level, hz)) + "; " +
               pct(GetDelvanOtherPercent(res, level, hz)) + "; " +
               (withSpeed ? QByteArray::number(hz) + "; " : QByteArray()) + "\r\n";
    };
    const QString folder = Folder();
    RecordingProgress progress;
    uint32_t count = 0;
    // The export is given the progress span 0 to 40, so 40 and not 100 is its end position.
    ASSERT_EQ(cell->ExportCsv(folder, Everything(), &progress, 0, 40, count), 1);
    EXPECT_EQ(count, 4u);
    const std::map<QString, QByteArray> files = Files(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, CellExportName(cell) + QStringLiteral(".csv")); // the given folder itself
    // The three rows keep the order of the records, and the broken one between the first two
    // leaves no gap. Speeds 0 and DBL_MAX end their rows after other[%], although the column line
    // still names speed[Hz].
    EXPECT_EQ(files.begin()->second, "// user:" + Host() +
                                         "; sample:4; \r\n"
                                         "machine_wb[mm/s]; bearing_wb[g]; machine[%]; bearing[%]; "
                                         "unbalance[%]; misalignment[%]; "
                                         "looseness[%]; other[%]; speed[Hz]; \r\n" +
                                         row(24.5, true) + row(0.0, false) + row(DBL_MAX, false));
    EXPECT_EQ(progress.positions.back(), 40.f);
    for (float p : progress.positions) {
        EXPECT_GE(p, 0.f);
        EXPECT_LE(p, 40.f);
    }

    // Reading the level factors added no pack: the next save stores the cell as
    // it was.
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    EXPECT_TRUE(packs.empty());
    ASSERT_TRUE(cell->InsertIntoDb());
    EXPECT_EQ(m_F.Tool(QStringLiteral("SELECT quote(Limits) FROM Tbl_Cell WHERE Id = %1;").arg(id)),
              limitsBefore);
}

TEST_F(CsvDynamicWriters, AFaultSourceCellTakesTheFactorsOfItsOnePack) {
    auto* cell = AddCell<CDataCellDelvan>(m_F, 23, QStringLiteral("Fan"));
    // The two setters give the cell levels of its own, 2 and 4. The expected percentages are
    // worked out with them, so a file written with the levels of the user settings would not match
    // unless those gave the same whole percentages.
    cell->SetLimitLevel(2.0);
    cell->SetLimitLevelAcc(4.0);
    DelvanResults res{};
    ResetDelvanValues(res);
    SetDelvanValues(res, 3.5, 0.25, 0.5, 0.3, 2.0, 1.0, 0.5, 0.75);
    Save(cell, Header(0, 24.5), &res, sizeof res);
    const QByteArray file = ExportOne(cell);
    const QByteArray expected = "3.5; 0.25; " +
                                QByteArray::number(int(GetDelvanMachinePercent(res, 2.0, 24.5))) + "; " +
                                QByteArray::number(int(GetDelvanBearingPercent(res, 4.0))) + "; ";
    // The leading line break ties the match to the start of a row. Only the first four columns are
    // compared, which is enough to cover one percentage for each of the two levels.
    EXPECT_TRUE(file.contains("\r\n" + expected)) << file.toStdString();
}

// --- Orbits ---

TEST_F(CsvDynamicWriters, OrbitRowsResolveTheProbeDirections) {
    auto* orbit = AddCell<CDataCellOrbit>(m_F, 12, QStringLiteral("Orbit"));
    orbit->SetUnit(k220::UnitMicrometre);
    orbit->SetInput(1, 0);
    orbit->SetInput(2, 1);
    // Zoom is the time of the first point and DataStep the distance to the next: 0.5 and 0.5 +
    // 0.25 = 0.75 ms. DC_A and DC_B are added to the samples, so the first point (1, 2) becomes a
    // = 1 + 0.5 = 1.5 and b = 2 - 1 = 1.
    DynRecordHeader hdr = Header(2);
    hdr.Zoom = 0.5f;
    hdr.DataStep = 0.25;
    hdr.DC_A = 0.5f;
    hdr.DC_B = -1.f;
    const OrbitSample points[2] = {{1, 2, 0}, {3, 4, 0}};
    int32_t id = 0;
    ASSERT_TRUE(m_F.db->SaveOrbitRecord(orbit, id, hdr, points));
    const QByteArray head =
        Head(2) + "time[ms]; a[\xB5m 0-P]; b[\xB5m 0-P]; x[\xB5m 0-P]; y[\xB5m 0-P]; \r\n";
    // With probes at 0 and 90 degrees x is -b and y is -a: a = 1.5 and b = 1 give x = -1 and y =
    // -1.5. The columns a and b are the same in both expected files, since the angles act on x and
    // y alone.
    const QByteArray turned = head + "0.5; 1.5; 1; -1; -1.5; \r\n0.75; 3.5; 3; -3; -3.5; \r\n";
    const QByteArray same = head + "0.5; 1.5; 1; 1.5; 1; \r\n0.75; 3.5; 3; 3.5; 3; \r\n";
    EXPECT_EQ(ExportOne(orbit), turned); // no sensors: 0 and 90
    SetSensorAngles(orbit, 0, 90);
    EXPECT_EQ(ExportOne(orbit), turned);
    // Same record, other angles: with 0 and 360 degrees x equals a and y equals b. The directions
    // are thus looked up at export time and not stored with the record.
    SetSensorAngles(orbit, 0, 360);
    EXPECT_EQ(ExportOne(orbit), same);
}

TEST_F(CsvDynamicWriters, FilteredOrbitAmplitudesAloneFollowTheDisplayUnit) {
    struct Case {
        k220::PhysicalUnit unit;
        QByteArray row;
    };
    // The column heads name micrometres in both cases. For the millimetre cell 2.5 is written as
    // 2500 and 1.25 as 1250, while order and phases such as 30 and 120 stay as stored.
    const Case cases[] = {{k220::UnitMicrometre, "1; 2.5; 30; 1.25; 120; \r\n2; 0.5; -10; 0.75; 200; \r\n"},
                          {k220::UnitMillimetre, "1; 2500; 30; 1250; 120; \r\n2; 500; -10; 750; 200; \r\n"}};
    for (const Case& c : cases) {
        auto* cell = AddCell<CDataCellFO>(m_F, 27, QStringLiteral("FO"));
        cell->SetUnit(c.unit);
        uint8_t items[2][37] = {};
        const float fields[2][5] = {{2.5f, 1.25f, 30, 120, 1}, {0.5f, 0.75f, -10, 200, 2}};
        // An item is 37 bytes long: four floats at offset 0 (amplitude a, amplitude b, phase a,
        // phase b) and the order as a float at offset 32. The file puts each phase behind its own
        // amplitude, so the stored order and the column order differ.
        for (int i = 0; i < 2; ++i) {
            std::memcpy(items[i], fields[i], 16);
            std::memcpy(items[i] + 32, &fields[i][4], 4);
            items[i][36] = 0xFF;
        }
        DynRecordHeader hdr = Header(2);
        int32_t id = 0;
        ASSERT_TRUE(m_F.db->SaveFilteredOrbitRecord(cell, id, hdr, &items[0][0]));
        EXPECT_EQ(ExportOne(cell), Head(2) +
                                       "order[-]; amplitude a[\xB5m]; phase a[\xB0]; amplitude b[\xB5m]; "
                                       "phase b[\xB0]; \r\n" +
                                       c.row);
    }
}

// --- Frequency response and octaves ---

TEST_F(CsvDynamicWriters, AFrequencyResponseNamesItsChannelUnits) {
    auto* cell = AddCell<CDataCellFResp>(m_F, 22, QStringLiteral("FRF"));
    g_UserGlobalSettings.Frequency = k220::UnitCpm; // the frequency column never follows it
    // The parameter block holds the two channel units, one at offset 0 and one at offset 36. The
    // amplitude unit names the second over the first: g at 36 and N at 0 give "g//N", with both
    // slashes.
    uint8_t params[328] = {};
    std::memcpy(params, &k220::UnitNewton, sizeof k220::UnitNewton);
    std::memcpy(params + 36, &k220::UnitG, sizeof k220::UnitG);
    const FRespSample items[2] = {{0.5f, 45, 0.9f, 0}, {0.25f, -30, 0.75f, 0}};
    // The frequency axis is built like the time axis of an orbit, from Zoom in steps of DataStep:
    // 10 and 10 + 2.5 = 12.5 Hz.
    DynRecordHeader hdr = Header(2);
    hdr.Zoom = 10;
    hdr.DataStep = 2.5;
    int32_t id = 0;
    ASSERT_TRUE(m_F.db->SaveFrequencyResponseRecord(cell, id, hdr, params, items));
    EXPECT_EQ(ExportOne(cell), Head(2) + "frequency[Hz]; amplitude[g//N]; phase[\xB0]; coherence[-]; \r\n"
                                         "10; 0.5; 45; 0.9; \r\n12.5; 0.25; -30; 0.75; \r\n");
    // A record shorter than its parameter block is not readable.
    const uint8_t shortData[100] = {};
    // 100 bytes are less than the 328 of the parameter block. The export of the only record then
    // fails with 0 and must not leave a file behind, not even one with just a head.
    auto* other = AddCell<CDataCellFResp>(m_F, 22, QStringLiteral("FRF2"));
    Save(other, Header(0), shortData, sizeof shortData);
    const QString folder = Folder();
    RecordingProgress progress;
    uint32_t count = 0;
    EXPECT_EQ(other->ExportCsv(folder, Everything(), &progress, 0, 100, count), 0);
    // Puts the name of each unexpected file into the failure, which a plain check of the count
    // would not show.
    for (const auto& [name, bytes] : Files(folder))
        ADD_FAILURE() << name.toStdString();
}

TEST_F(CsvDynamicWriters, OctaveFilesShowTheSpeedAndTheDetection) {
    struct Case {
        double speed;
        int32_t detection;
        QByteArray extra;
        QByteArray rest;
    };
    // The stored speed is in Hz and shown per minute: 25 * 60 = 1500. Detection 3 turns RMS into
    // peak to peak by the factor 2 * sqrt(2): 1 becomes 2.8284 and 2 becomes 5.6569. The band
    // frequencies stay untouched.
    const Case cases[] = {
        {25.0, 1, "speed:1500 RPM; ", "frequency[Hz]; amplitude[mm/s RMS]; \r\n31.5; 1; \r\n63; 2; \r\n"},
        {0.0, 1, "speed:0.0 RPM; ", "frequency[Hz]; amplitude[mm/s RMS]; \r\n31.5; 1; \r\n63; 2; \r\n"},
        {DBL_MAX, 1, "", "frequency[Hz]; amplitude[mm/s RMS]; \r\n31.5; 1; \r\n63; 2; \r\n"},
        {25.0, 3, "speed:1500 RPM; ",
         "frequency[Hz]; amplitude[mm/s P-P]; \r\n31.5; 2.8284; \r\n63; 5.6569; "
         "\r\n"},
    };
    for (const Case& c : cases) {
        g_UserGlobalSettings.DetectType_Vel = c.detection;
        auto* cell = AddCell<CDataCellOctaveSpec>(m_F, 30, QStringLiteral("Oct"));
        cell->SetUnit(k220::UnitMmPerS);
        // A band takes 17 bytes: the amplitude and the frequency as doubles, then one byte left at
        // 0. The amplitude is stored first but written second.
        uint8_t bands[2][17] = {};
        const double values[2][2] = {{1.0, 31.5}, {2.0, 63.0}};
        for (int i = 0; i < 2; ++i)
            std::memcpy(bands[i], values[i], 16);
        DynRecordHeader hdr = Header(2, c.speed);
        int32_t id = 0;
        ASSERT_TRUE(m_F.db->SaveOctaveRecord(cell, id, hdr, OctaveSummary{}, &bands[0][0]));
        EXPECT_EQ(ExportOne(cell), Head(2, c.extra) + c.rest) << c.speed;
    }
}

// --- Order analysis ---

class CsvOrderWriters : public CsvDynamicWriters {
protected:
    void SetUp() override {
        // The base has to run first, as the cell is added to the plant file that it makes.
        CsvDynamicWriters::SetUp();
        m_Cell = AddCell<CDataCellOrder>(m_F, 13, QStringLiteral("Orders"));
        m_Cell->SetUnit(k220::UnitMmPerS);
    }
    // In each line the first two numbers are amplitude and phase, the fifth is the order and the
    // last the flag for the phase. The default speed of 25 Hz appears as 1500 RPM. Records of one
    // test need different ms values to get different times.
    int32_t Store(std::vector<OrderLineSample> lines, int ms, double speed = 25.0) {
        DynRecordHeader hdr = Header(int32_t(lines.size()), speed, ms);
        int32_t id = 0;
        EXPECT_TRUE(m_F.db->SaveOrderRecord(m_Cell, id, hdr, lines.data()));
        return id;
    }
    CDataCellOrder* m_Cell = nullptr;
};

TEST_F(CsvOrderWriters, ThePerRecordFileLeavesAFlaggedPhaseEmpty) {
    // The flag of the second line empties its phase field but keeps the separator, so the speed
    // stays in its column. The order 0.9999 is written as it is and not rounded to 1.
    Store({{1.5f, 45, 0, 0, 1, 0}, {0.5f, 90, 0, 0, 2, 1}, {0.25f, 10, 0, 0, 0.9999f, 0}}, 0);
    EXPECT_EQ(ExportOne(m_Cell), Head(3) + "order[-]; amplitude[mm/s RMS]; phase[\xB0]; speed[RPM]; \r\n"
                                           "1; 1.5; 45; 1500; \r\n2; 0.5; ; 1500; \r\n0.9999; 0.25; 10; "
                                           "1500; \r\n");
}

TEST_F(CsvOrderWriters, TheTrendTakesTheLastExactMatchOfEachRecord) {
    const QString path = m_Dir.file(QStringLiteral("trend.csv"));
    EXPECT_EQ(m_Cell->ExportOrderTrendCsv(path, 1), 1); // no records: no file
    EXPECT_FALSE(QFile::exists(path));

    Store({{1.5f, 45, 0, 0, 1, 0}, {0.5f, 90, 0, 0, 2, 1}}, 0);
    // Two lines of this record have order 1; the later one, 4 and 6, is the one in the trend. Its
    // speed of 50 Hz shows as 3000 RPM, so each row uses the speed of its own record.
    Store({{3, 5, 0, 0, 1, 0}, {4, 6, 0, 0, 1, 0}}, 1, 50.0);
    // 0.9999 is not taken for order 1, so this record adds no row to the trend.
    Store({{7, 8, 0, 0, 0.9999f, 0}}, 2);
    ASSERT_TRUE(testsupport::WriteBytes(path, QByteArray(5000, 'x'))); // replaced, not appended to
    const QByteArray columns = "date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s "
                               "RMS]; phase[\xB0]; speed[RPM]; \r\n";
    auto time = [](int ms) { return CsvTimeText(RecordTime(ms)).toLatin1(); };
    ASSERT_EQ(m_Cell->ExportOrderTrendCsv(path, 1), 1);
    EXPECT_EQ(testsupport::ReadBytes(path), "// user:" + Host() + "; Order:1; \r\n" + columns + time(0) +
                                                "; 1.5; 45; 1500; \r\n" + time(1) + "; 4; 6; 3000; \r\n");
    // Only the first record has a line of order 2. That line is flagged, yet the trend writes its
    // phase of 90, where the per-record file leaves the field empty.
    ASSERT_EQ(m_Cell->ExportOrderTrendCsv(path, 2), 1);
    EXPECT_EQ(testsupport::ReadBytes(path),
              "// user:" + Host() + "; Order:2; \r\n" + columns + time(0) + "; 0.5; 90; 1500; \r\n");

    // The order field is in the user's locale, the rows never are.
    SetRegionalSettingsProvider([] {
        RegionalSettings s;
        s.decimalSeparator = QStringLiteral(",");
        s.thousandSeparator = QStringLiteral(".");
        return s;
    });
    Store({{0.5f, 1.5f, 0, 0, 0.5f, 0}}, 3);
    // The result is kept and checked only after the provider is reset. An ASSERT at this point
    // would return early and leave the comma locale in place for later tests.
    const bool written = m_Cell->ExportOrderTrendCsv(path, 0.5f) == 1;
    // Has to be formatted while the comma provider is still set, or the expected text would not be
    // the one the export wrote.
    const QByteArray order = FormatValueText(0.5, 1).toLatin1();
    SetRegionalSettingsProvider(nullptr);
    ASSERT_TRUE(written);
    // Proves that the provider was in effect. Without a comma in the order field the comparison
    // below would say nothing about the two number formats.
    EXPECT_TRUE(order.contains(','));
    EXPECT_EQ(testsupport::ReadBytes(path), "// user:" + Host() + "; Order:" + order + "; \r\n" + columns +
                                                time(3) + "; 0.5; 1.5; 1500; \r\n");
}

TEST_F(CsvOrderWriters, TheTrendEndsAtARecordThatCannotBeRead) {
    Store({{1.5f, 45, 0, 0, 1, 0}}, 0);
    const uint8_t shortLine[5] = {};
    // Five bytes are less than one order line. The record after it is readable but is never
    // reached, since the trend stops here.
    Save(m_Cell, Header(1, 25.0, 1), shortLine, sizeof shortLine);
    Store({{2.5f, 45, 0, 0, 1, 0}}, 2);
    const QString path = m_Dir.file(QStringLiteral("trend.csv"));
    EXPECT_EQ(m_Cell->ExportOrderTrendCsv(path, 1), 0);
    const QByteArray bytes = testsupport::ReadBytes(path);
    EXPECT_TRUE(bytes.endsWith("; 1.5; 45; 1500; \r\n")) << bytes.toStdString();
    EXPECT_EQ(bytes.count('\n'), 3);
}

TEST_F(CsvOrderWriters, PositionsRiseToTheEndAndACancelKeepsTheRowsWritten) {
    // The record number is also the millisecond of its time, so the two records get two file
    // names.
    for (int r = 0; r < 2; ++r)
        Store({{1, 1, 0, 0, 1, 0}, {2, 2, 0, 0, 2, 0}, {3, 3, 0, 0, 3, 0}, {4, 4, 0, 0, 4, 0}}, r);
    {
        const QString folder = Folder();
        RecordingProgress progress;
        uint32_t count = 0;
        // The span 20 to 60 shows that positions are scaled into the part given by the caller.
        // They must stay inside it, never fall back and end on 60.
        ASSERT_EQ(m_Cell->ExportCsv(folder, Everything(), &progress, 20, 60, count), 1);
        ASSERT_FALSE(progress.positions.empty());
        for (size_t i = 0; i < progress.positions.size(); ++i) {
            EXPECT_GE(progress.positions[i], 20.f);
            EXPECT_LE(progress.positions[i], 60.f);
            if (i > 0) {
                EXPECT_GE(progress.positions[i], progress.positions[i - 1]);
            }
        }
        EXPECT_FLOAT_EQ(progress.positions.back(), 60.f);
    }
    // Cancelled anywhere: every file written is a whole-line beginning of its
    // full form, and only the last one can be short.
    const QString whole = Folder();
    // An export without a cancel gives the full files to measure the cut ones against.
    RecordingProgress plain;
    uint32_t count = 0;
    ASSERT_EQ(m_Cell->ExportCsv(whole, Everything(), &plain, 0, 100, count), 1);
    const std::map<QString, QByteArray> full = Files(whole);
    ASSERT_EQ(full.size(), 2u);
    bool sawPartial = false;
    // Moves the cancel through the first 15 questions, so that it falls before, inside and between
    // the files. The answer stays 1: a cancel is not a failure.
    for (int k = 1; k < 16; ++k) {
        const QString folder = Folder();
        RecordingProgress progress(k);
        ASSERT_EQ(m_Cell->ExportCsv(folder, Everything(), &progress, 0, 100, count), 1) << k;
        int partial = 0;
        for (const auto& [name, bytes] : Files(folder)) {
            // Names are relative to each export folder and can be looked up in the full export. A
            // name that is missing there would make the at() below throw.
            ASSERT_EQ(full.count(name), 1u) << name.toStdString();
            EXPECT_TRUE(full.at(name).startsWith(bytes)) << k;
            EXPECT_TRUE(bytes.endsWith("\r\n")) << k;
            if (bytes != full.at(name))
                ++partial;
        }
        EXPECT_LE(partial, 1) << k;
        sawPartial = sawPartial || partial == 1;
    }
    // At least one k must have cut a file in the middle. Otherwise the checks in the loop could
    // pass on whole files alone.
    EXPECT_TRUE(sawPartial);
}

TEST_F(CsvOrderWriters, AFullDiskEndsTheFileWithoutAThrow) {
    std::vector<OrderLineSample> lines;
    // The shortest row, "0; 1.5; 45; 1500; " with its line end, has 20 bytes. 2000 rows need at
    // least 40000, far beyond the limit of 4096.
    for (int i = 0; i < 2000; ++i)
        lines.push_back({1.5f, 45, 0, 0, float(i), 0});
    Store(lines, 0);
    const QString folder = Folder();
    RecordingProgress progress;
    uint32_t count = 0;
    // Neither 0 nor 1, so the 0 checked below can only come from the export itself.
    int result = -1;
    {
        testsupport::ScopedFileSizeLimit limit(4096);
        EXPECT_NO_THROW(result = m_Cell->ExportCsv(folder, Everything(), &progress, 0, 100, count));
    }
    EXPECT_EQ(result, 0);
    const std::map<QString, QByteArray> files = Files(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_LE(files.begin()->second.size(), 4096);
    const QString trend = m_Dir.file(QStringLiteral("trend.csv"));
    {
        // The column line alone takes 75 bytes, so the trend fails before its first row.
        testsupport::ScopedFileSizeLimit limit(60);
        EXPECT_NO_THROW(result = m_Cell->ExportOrderTrendCsv(trend, 1));
    }
    EXPECT_EQ(result, 0);
}

} // namespace
