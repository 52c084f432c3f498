// The CSV export of spectra, time waveforms, ultrasound and static cells from a real .vxb file:
// the bytes of every file, the names, the selection by the export range, progress and
// cancellation, and failed writes.
#include "CellDataFileSupport.h"
#include "JsonTestSupport.h"

#include "core/FileUtils.h"
#include "core/texts/StrCommon.h"
#include "model/cells/csv/CsvExportFrame.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>

#include <array>
#include <cfloat>
#include <cmath>
#include <string>

using namespace dbtest;

namespace {

// Records every position; answers cancelled from the k-th question on (never with k = 0).
class ExportProgress : public IActionProgressObj {
public:
    explicit ExportProgress(int cancelAfter = 0) : m_CancelAfter(cancelAfter) {}
    void SetPosition(float position) override { positions.push_back(position); }
    // Cancelling stays on once reached, and questions are counted only when m_CancelAfter is above
    // 0. Tests that rely on a number depend on how often the export asks.
    bool IsCancelled() override { return m_CancelAfter > 0 && ++m_Asked >= m_CancelAfter; }
    std::vector<float> positions;

private:
    int m_CancelAfter;
    int m_Asked = 0;
};

// Copies the bytes unchanged, so a Latin-1 byte such as 0xB5 stays one char and can be compared
// with the escapes in the expected strings.
std::string ExportBytes(const QString& path) {
    return testsupport::ReadBytes(path).toStdString();
}

// The user field as the files hold it.
std::string User() {
    return CsvUserItem().toLatin1().toStdString();
}

// Program time of a local time.
double Ms(int y, int mo, int d, int h, int mi, int sec = 0, int ms = 0) {
    // Goes through local ticks, so the expected export windows begin and end at local midnight in
    // whatever time zone the test runs.
    return FileTimeToMs(LocalTicks(y, mo, d, h, mi, sec, ms));
}

} // namespace

// Holds a plant file and an empty export folder, and pins the global settings that shape units,
// detection and names. Add and SeedDynamic fill the file, Export runs a cell, and RecordFile,
// Ticks and Stamp give the path and the time text to expect.
class CsvExport : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // Read before anything is overwritten. TearDown restores by index, so the order of the
        // entries here and in the next line has to match the one there.
        m_Saved = {s.Velocity, s.Displacement, s.Frequency, s.Speed};
        m_SavedInts = {s.DetectType_Vel, s.DetectType_Acc, s.DetectType_Disp, s.CsvExpIdBrckt};
        s.Velocity = k220::UnitMmPerS;
        s.Displacement = k220::UnitMicrometre;
        s.Frequency = k220::UnitHz;
        s.Speed = k220::UnitRpm;
        // Detection 1 writes RMS amplitudes. Tests that want peak to peak set 3 after this.
        s.DetectType_Vel = s.DetectType_Acc = s.DetectType_Disp = 1;
        // 1 puts the cell id in square brackets, as in "A_B_C [7]"; 0 gives round ones, as in
        // "(17)".
        s.CsvExpIdBrckt = 1;
        MakeFile(m_File, QStringLiteral("plant"));
        m_Out = m_Dir.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(m_Out));
    }
    void TearDown() override {
        // Takes back the fixed clock that a test may have set, also when that test ended early at
        // an ASSERT.
        SetCsvExportClock(nullptr);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.Velocity = m_Saved[0];
        s.Displacement = m_Saved[1];
        s.Frequency = m_Saved[2];
        s.Speed = m_Saved[3];
        s.DetectType_Vel = m_SavedInts[0];
        s.DetectType_Acc = m_SavedInts[1];
        s.DetectType_Disp = m_SavedInts[2];
        s.CsvExpIdBrckt = m_SavedInts[3];
        CellDataFileTest::TearDown();
    }
    // The type number and the class have to belong together, such as 7 with CDataCellSpec or 9
    // with CDataCellTime. The unit decides the text in the column heads and any conversion on
    // export.
    template <class Cell> Cell* Add(int32_t type, const QString& name, const k220::PhysicalUnit& unit) {
        Cell* cell = AddCell<Cell>(m_File, type, name);
        EXPECT_NE(cell, nullptr);
        cell->SetUnit(unit);
        return cell;
    }
    // Ticks is the time as records store it and Stamp the same time as the files print it. Both
    // start from At(seconds), so a test names a record by its second alone.
    static uint64_t Ticks(double seconds) { return MsToFileTime(At(seconds)); }
    static std::string Stamp(double seconds) { return CsvTimeText(Ticks(seconds)).toStdString(); }
    // The record file of a dynamic cell below the export folder.
    QString RecordFile(const CDataCell* cell, double seconds) const {
        // Dynamic cells get a folder named after the cell, and in it one file for each record
        // time: "A_B_C [7]/A_B_C [7] 2024_01_02_03_04_05_006.csv".
        return CsvJoinPath(CsvJoinPath(m_Out, DynamicCellExportName(cell)),
                           RecordExportName(cell, Ticks(seconds)) + QStringLiteral(".csv"));
    }
    // The default range selects all records. The span 0 to 100 is fixed here, so tests of other
    // spans call ExportCsv themselves.
    int Export(CDataCell* cell, IActionProgressObj& progress, uint32_t& count,
               const CsvExportRange& range = CsvExportRange{}) {
        return cell->ExportCsv(m_Out, range, &progress, 0, 100, count);
    }

    // A spectrum cell of each sample type, a time waveform and an ultrasound cell.
    void SeedDynamic() {
        m_Spec0 = Add<CDataCellSpec>(7, QStringLiteral("Spec0"), k220::UnitMmPerS);
        int32_t id = 0;
        const DynSample plain[2] = {{1.0f, 0}, {2.5f, 0}};
        // Two lines from 0.5 Hz in steps of 1.25: the file shows 0.5 and 1.75. The id goes back to
        // 0 before each store so that a new record is made.
        ASSERT_TRUE(m_Spec0->StoreDynRecordValues(id, Ticks(1), 2, 1.25, 25.0, 0, 0, plain, 0.5f, 3, 0));
        m_Spec1 = Add<CDataCellSpec>(7, QStringLiteral("Spec1"), k220::UnitMmPerS);
        id = 0;
        const PhaseSample phased[2] = {{1.0f, 10.0f, 0}, {2.0f, -45.5f, 0}};
        ASSERT_TRUE(
            m_Spec1->StoreSpecPhaseRecordValues(id, Ticks(2), 2, 2.0, 25.0, 0, 0, phased, 0.0f, 3, 0, 0));
        m_Spec2 = Add<CDataCellSpec>(7, QStringLiteral("Spec2"), k220::UnitMmPerS);
        id = 0;
        // A single line with three amplitudes and a phase, starting at 10 Hz. It gives the widest
        // spectrum row, with five columns.
        const SpecTripleSample triple[1] = {{1.0f, 2.0f, 4.0f, 90.0f, 0}};
        ASSERT_TRUE(
            m_Spec2->StoreSpecTripleRecordValues(id, Ticks(3), 1, 1.0, 25.0, 0, 0, triple, 10.0f, 3, 0, 0));
        m_Wave = Add<CDataCellTime>(9, QStringLiteral("Wave"), k220::UnitMmPerS);
        id = 0;
        const DynSample samples[3] = {{1.0f, 0}, {-0.5f, 0}, {0.25f, 0}};
        ASSERT_TRUE(m_Wave->StoreTimeRecordValues(id, Ticks(4), 3, 0.5, 24.5, 1, samples, 0, 3, 0.0, 0, 0));
        id = 0;
        ASSERT_TRUE(m_Wave->StoreTimeRecordValues(id, Ticks(5), 3, 0.5, 0.0, 1, samples, 0, 3, 0.0, 0, 0));
        m_Ultra = Add<CDataCellUltrasound>(26, QStringLiteral("Ultra"), k220::UnitNone);
        const float u[1] = {0};
        // 42.5 and 3.25 come out as level and shock factor. The single sample value appears
        // nowhere in the file.
        ASSERT_TRUE(m_Ultra->StoreUltrasoundRecordValues(0, Ticks(6), 0, 42.5, 3.25, 1, u, 0.1, 0, 0, 0));
        ASSERT_TRUE(m_Ultra->StoreUltrasoundRecordValues(0, Ticks(7), 0, 40, 2, 1, u, 0.1, 0, 0, 0));
    }

    PlantFile m_File;
    QString m_Out;
    std::array<k220::PhysicalUnit, 4> m_Saved{};
    std::array<int32_t, 4> m_SavedInts{};
    CDataCellSpec* m_Spec0 = nullptr;
    CDataCellSpec* m_Spec1 = nullptr;
    CDataCellSpec* m_Spec2 = nullptr;
    CDataCellTime* m_Wave = nullptr;
    CDataCellUltrasound* m_Ultra = nullptr;
};

TEST(CsvWriterFile, EightBitBytesAndCrLf) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("w.csv"));
    // The old content is longer than the new one, so a writer that did not cut the file on opening
    // would leave a tail of it.
    ASSERT_TRUE(testsupport::WriteBytes(path, "old content that is longer"));
    CsvWriter w;
    ASSERT_TRUE(w.Open(path));
    EXPECT_TRUE(w.WriteLine(QStringLiteral("phase[°]; x[µm]; ")));
    // U+22C5 has no Latin-1 byte and turns into "?". The line feed becomes CR LF here as well as
    // in the overload for raw bytes below, so callers pass a plain "\n".
    EXPECT_TRUE(w.Write(QStringLiteral("N\u22C5m\nend")));
    EXPECT_TRUE(w.Write("; 1.5\n", 6));
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ExportBytes(path), "phase[\xB0]; x[\xB5m]; \r\nN?m\r\nend; 1.5\r\n");
    // Writing after Close answers false and does not open the file again.
    EXPECT_FALSE(w.Write(QStringLiteral("closed")));
}

TEST(CsvWriterFile, AFailedWriteClosesTheFileAndAnswersFalse) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("full.csv"));
    CsvWriter w;
    {
        testsupport::ScopedFileSizeLimit limit(1000);
        ASSERT_TRUE(w.Open(path));
        bool ok = true;
        // Each turn adds 9 bytes, so the limit of 1000 is passed after 112 turns. The far larger
        // bound leaves room for a writer that buffers and notices the failure late.
        for (int i = 0; i < 20000 && ok; ++i)
            ok = w.Write(QStringLiteral("0.12345; "));
        EXPECT_FALSE(ok);
        // The writer has closed itself on the failed write. Later writes and even Close go on
        // answering false, so a caller that checks only Close still learns of the failure.
        EXPECT_FALSE(w.IsOpen());
        EXPECT_FALSE(w.Write("x", 1));
        EXPECT_FALSE(w.Close());
    }
    EXPECT_LE(testsupport::ReadBytes(path).size(), 1000);
}

TEST_F(CsvExport, NamesFollowTheBracketSetting) {
    auto* cell = Add<CDataCellSpec>(7, QStringLiteral("A.B/C"), k220::UnitMmPerS);
    cell->SetId(7);
    const uint64_t t = LocalTicks(2024, 1, 2, 3, 4, 5, 6);
    // Dots, slashes and colons in the name become underscores, while spaces stay. The time parts
    // are padded: month 1 as 01 and millisecond 6 as 006.
    EXPECT_EQ(DynamicCellExportName(cell), "A_B_C [7]");
    EXPECT_EQ(RecordExportName(cell, t), "A_B_C [7] 2024_01_02_03_04_05_006");
    EXPECT_EQ(CsvRecordFilePath(cell, "/x", t), "/x/A_B_C [7] 2024_01_02_03_04_05_006.csv");
    EXPECT_EQ(GetCsvRecordFileName(cell, t), RecordExportName(cell, t));

    g_UserGlobalSettings.CsvExpIdBrckt = 0;
    cell->SetName(QStringLiteral("Pump 1.2 / DE"));
    cell->SetId(17);
    EXPECT_EQ(CellExportName(cell), "Pump 1_2 _ DE (17)");
    // Without a cell the file names fall back to "noName", whereas DynamicCellExportName further
    // down gives an empty text.
    EXPECT_EQ(CellExportName(nullptr), "noName");
    EXPECT_EQ(RecordExportName(nullptr, t), "noName");
    // The folder comes with a trailing slash and the path still holds only one.
    EXPECT_EQ(CsvCellFilePath(cell, "/x/"), "/x/Pump 1_2 _ DE (17).csv");
    cell->SetName(QStringLiteral("Motor"));
    cell->SetId(5);
    EXPECT_EQ(RecordExportName(cell, LocalTicks(2024, 3, 5, 7, 8, 9, 123)),
              "Motor (5) 2024_03_05_07_08_09_123");
    cell->SetName(QStringLiteral("A:B"));
    cell->SetId(9);
    EXPECT_EQ(DynamicCellExportName(cell), "A_B (9)");
    EXPECT_EQ(DynamicCellExportName(nullptr), "");
    // These types write one file straight into the export folder, so they have no name for a
    // folder of their own.
    for (int32_t type : {1, 14, 26, 23}) { // two static cells, an ultrasound cell, a fault source
        CDataCell* other = CreateNewDataCell(type, m_File.db.get(), nullptr);
        ASSERT_NE(other, nullptr);
        other->SetName(QStringLiteral("X"));
        EXPECT_EQ(DynamicCellExportName(other), "") << type;
        // The cell is created without being added to a machine or point, so the test deletes it
        // itself.
        delete other;
    }
}

TEST_F(CsvExport, ExportWindows) {
    // The fixed time, 15:00 on 20 March 2024, is the "now" for windows that count back from today.
    // Without it the expected days would change with each run.
    SetCsvExportClock([] { return Ms(2024, 3, 20, 15, 0, 0, 0); });
    const double low = -DBL_MAX;
    const double high = DBL_MAX;
    struct Case {
        int32_t kind;
        uint32_t count;
        int32_t unit;
        bool ok;
        double from;
        double to;
    };
    const double now = Ms(2024, 3, 20, 15, 0, 0, 0);
    const double dayEnd = Ms(2024, 3, 20, 23, 59, 59, 999);
    // Kind 1 counts back in whole days from today and ends with today's last millisecond. Unit 3
    // is a week: 2 * 7 = 14 days lead to 6 March. Unit 1 is 365 days, so the leap day shifts the
    // start to 21 March 2023. Unit 2 is 30 days and gives 19 February. Kind 3 takes the range's
    // own bounds, kind 4 has none.
    const Case cases[] = {
        {1, 2, 3, true, Ms(2024, 3, 6, 0, 0, 0, 0), dayEnd},
        {1, 0, 4, true, Ms(2024, 3, 20, 0, 0, 0, 0), dayEnd},
        {1, 1, 1, true, Ms(2023, 3, 21, 0, 0, 0, 0), dayEnd},
        {1, 1, 2, true, Ms(2024, 2, 19, 0, 0, 0, 0), dayEnd},
        {1, 1, 5, false, low, now},
        {2, 0, 0, false, 11, 22},
        {0, 0, 0, false, 11, 22},
        {3, 0, 0, true, 100, 200},
        {4, 0, 0, true, low, high},
    };
    for (const Case& c : cases) {
        CsvExportRange range;
        range.kind = c.kind;
        range.count = c.count;
        range.unit = c.unit;
        range.from = 100;
        range.to = 200;
        // 11 and 22 are marks that no window can give. Kinds 0 and 2 must leave them alone, while
        // the unknown unit 5 answers false but does write both bounds.
        double from = 11;
        double to = 22;
        EXPECT_EQ(ResolveExportWindow(&range, from, to), c.ok) << c.kind << " " << c.unit;
        EXPECT_EQ(from, c.from) << c.kind << " " << c.unit;
        EXPECT_EQ(to, c.to) << c.kind << " " << c.unit;
    }
    double from = 1;
    double to = 2;
    // A null range answers false as well and leaves both bounds as they were.
    EXPECT_FALSE(ResolveExportWindow(nullptr, from, to));
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
}

// Every file of the dynamic kinds, byte for byte, under both locales and with the velocity
// detection set to peak to peak.
class CsvExportBytes : public CsvExport,
                       public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(CsvExportBytes, DynamicFiles) {
    // The German locale writes a decimal comma. The expected bytes are the same for both locales,
    // so a number formatted through the C locale would show up at once.
    testsupport::ScopedLocale locale(std::get<0>(GetParam()));
    ASSERT_TRUE(locale.ok());
    const bool pp = std::get<1>(GetParam()) == 3;
    // Set after SetUp has pinned it to 1 and before the exports, which read it when they write.
    // TearDown puts the saved value back.
    g_UserGlobalSettings.DetectType_Vel = std::get<1>(GetParam());
    SeedDynamic();
    if (HasFatalFailure())
        return;
    const std::string det = pp ? "P-P" : "RMS";
    // Picks the amplitude for the detection of this run. Peak to peak is RMS times 2.8284, shown
    // with five significant digits: 2.5 gives 7.0711 and 4 gives 11.314.
    const auto a = [pp](const char* rms, const char* peakToPeak) {
        return std::string(pp ? peakToPeak : rms);
    };
    ExportProgress progress;
    uint32_t count = 0;

    ASSERT_EQ(Export(m_Spec0, progress, count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ExportBytes(RecordFile(m_Spec0, 1)), "// " + User() + "; date:" + Stamp(1) + "; sample:2; \r\n" +
                                                 "frequency[Hz]; amplitude[mm/s " + det + "]; \r\n" +
                                                 "0.5; " + a("1", "2.8284") + "; \r\n" + "1.75; " +
                                                 a("2.5", "7.0711") + "; \r\n");
    ASSERT_EQ(Export(m_Spec1, progress, count), 1);
    // A zero is written as "0.0" but a whole number such as 2 without decimals. The phase follows
    // neither the detection nor the locale.
    EXPECT_EQ(ExportBytes(RecordFile(m_Spec1, 2)), "// " + User() + "; date:" + Stamp(2) + "; sample:2; \r\n" +
                                                 "frequency[Hz]; amplitude[mm/s " + det +
                                                 "]; phase[\xB0]; \r\n" + "0.0; " + a("1", "2.8284") +
                                                 "; 10; \r\n" + "2; " + a("2", "5.6569") + "; -45.5; \r\n");
    ASSERT_EQ(Export(m_Spec2, progress, count), 1);
    EXPECT_EQ(ExportBytes(RecordFile(m_Spec2, 3)), "// " + User() + "; date:" + Stamp(3) + "; sample:1; \r\n" +
                                                 "frequency[Hz]; amplitude[mm/s " + det +
                                                 "]; amplitude2[mm/s " + det + "]; amplitude3[mm/s " + det +
                                                 "]; phase[\xB0]; \r\n" + "10; " + a("1", "2.8284") + "; " +
                                                 a("2", "5.6569") + "; " + a("4", "11.314") + "; 90; \r\n");

    // Time waveforms are never converted to another detection; speed 0 gives no speed field.
    ASSERT_EQ(Export(m_Wave, progress, count), 1);
    // Both records count, and each has its own file because their times differ.
    EXPECT_EQ(count, 2u);
    const std::string waveRows = "time[ms]; amplitude[mm/s]; \r\n0.0; 1; \r\n0.5; -0.5; \r\n1; 0.25; \r\n";
    EXPECT_EQ(ExportBytes(RecordFile(m_Wave, 4)),
              "// " + User() + "; date:" + Stamp(4) + "; sample:3; speedHz:24.5; \r\n" + waveRows);
    EXPECT_EQ(ExportBytes(RecordFile(m_Wave, 5)),
              "// " + User() + "; date:" + Stamp(5) + "; sample:3; \r\n" + waveRows);

    // One file for the cell, straight in the folder.
    ASSERT_EQ(Export(m_Ultra, progress, count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ExportBytes(CsvCellFilePath(m_Ultra, m_Out)),
              "// " + User() +
                  "; sample:2; \r\ndate[YYYY-MM-DD hh:mm:ss.ms]; Level[dB]; Shock Factor[]; \r\n" + Stamp(6) +
                  "; 42.5; 3.25; \r\n" + Stamp(7) + "; 40; 2; \r\n");
}

INSTANTIATE_TEST_SUITE_P(LocalesAndDetection, CsvExportBytes,
                         ::testing::Combine(::testing::Values("C", "de_DE.UTF-8"), ::testing::Values(1, 3)),
                         // Named by their values: the default shows the locale's address, new each build.
                         [](const ::testing::TestParamInfo<CsvExportBytes::ParamType>& info) {
                             // Test names may hold only letters, digits and underscores. Cutting
                             // at the dot turns "de_DE.UTF-8" with detection 3 into
                             // "de_DE_detect3"; the dot and the hyphen would not be accepted.
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find('.')) + "_detect" + std::to_string(std::get<1>(info.param));
                             return name;
                         });

TEST_F(CsvExport, LanguageTextsNameTheUltrasoundColumns) {
    SeedDynamic();
    // The texts are global, so the old ones are kept and put back before the first check that
    // could end the test.
    const QString level = g_strCommon.Level;
    const QString shock = g_strCommon.ShockFactor;
    g_strCommon.Level = QStringLiteral("Pegel");
    g_strCommon.ShockFactor = QStringLiteral("Stoßfaktor");
    ExportProgress progress;
    uint32_t count = 0;
    const int result = Export(m_Ultra, progress, count);
    g_strCommon.Level = level;
    g_strCommon.ShockFactor = shock;
    ASSERT_EQ(result, 1);
    const std::string bytes = ExportBytes(CsvCellFilePath(m_Ultra, m_Out));
    // The string is split after \xDF because a hex escape takes all the hex digits that follow,
    // and the f and a of "faktor" are such digits. 0xDF is the single Latin-1 byte of the sharp s.
    EXPECT_NE(bytes.find("\r\ndate[YYYY-MM-DD hh:mm:ss.ms]; Pegel[dB]; Sto\xDF"
                         "faktor[]; \r\n"),
              std::string::npos)
        << bytes;
}

TEST_F(CsvExport, StaticFormats) {
    // The ASSERT ends only this lambda. The HasFatalFailure check ahead of the expected texts
    // stops the test for all stores together.
    auto store = [](CDataCellStatic* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    };
    // The type says how many components count: 1 a single value, 2 a value with phase, 3 an x and
    // y pair, 4 three components. The speed is in Hz, and DBL_MAX means none.
    const auto typed = [](double seconds, int type, double a, double b, double c, double speed) {
        MeasValue m = Value(At(seconds), a);
        SetMeasValueType(m, type);
        m.value2 = b;
        m.value3 = c;
        m.speed = speed;
        return m;
    };
    // A range of minimum 1.7 and maximum 4.1 (phases 20 and 30) from second 20 to second 30.
    MeasValue range = typed(20, 2, 0, 0, 0, DBL_MAX);
    // The second time makes the value a span. Its row shows two dates joined by " - " and, in the
    // same way, the smallest and the largest value.
    range.secondTime = Ticks(30);
    SetMeasValueRangeMax(range, 4.1);
    SetMeasValueRangeMin(range, 1.7);
    SetMeasValueRangeMaxPhase(range, 30);
    SetMeasValueRangeMinPhase(range, 20);
    // The same span without phases, for the manual cell, whose file has no phase column.
    MeasValue singleRange = range;
    SetMeasValueType(singleRange, 1);

    auto* manual = Add<CDataCellManual>(3, QStringLiteral("Manual"), k220::UnitMmPerS);
    store(manual, {typed(10, 1, 2.5, 0, 0, DBL_MAX), singleRange});
    auto* wide = Add<CDataCellWideband>(1, QStringLiteral("Wide"), k220::UnitMmPerS);
    // The wideband file shows its speed in the unit of the user settings, so 25 Hz appears as 1500
    // RPM. The vector cells below print the same speed as 25 under speed[Hz].
    store(wide, {typed(10, 1, 2.5, 0, 0, 25.0), typed(11, 1, 3, 0, 0, DBL_MAX)});
    auto* aps = Add<CDataCellAPS>(14, QStringLiteral("Aps"), k220::UnitMmPerS);
    // Three kinds of rows in one file: value with phase, value alone and a span. The missing phase
    // and speed leave empty fields, so the columns stay in line.
    store(aps, {typed(10, 2, 2.5, 45, 0, 25.0), typed(11, 1, 3, 0, 0, DBL_MAX), range});
    auto* cplx = Add<CDataCellSMAX_Complex>(34, QStringLiteral("Cplx"), k220::UnitMmPerS);
    store(cplx, {typed(10, 2, 2.5, 45, 0, 25.0)});
    auto* cl = Add<CDataCellCL>(17, QStringLiteral("CL"), k220::UnitMillimetre);
    store(cl, {typed(10, 3, 0.5, -0.25, 0, DBL_MAX), typed(11, 1, 0.5, 0, 0, DBL_MAX)});
    auto* da = Add<CDataCellEccentricity_DA>(28, QStringLiteral("DA"), k220::UnitMicrometre);
    store(da, {typed(10, 3, 7, 8, 0, DBL_MAX)});
    auto* ecc = Add<CDataCellEccentricity_Ostrel>(46, QStringLiteral("Ecc"), k220::UnitMicrometre);
    store(ecc, {typed(10, 1, 0.125, 0, 0, DBL_MAX)});
    auto* shift = Add<CDataCellPhaseShift>(18, QStringLiteral("Shift"), k220::UnitNone);
    // The three components are set one by one and return as amplitude, phase and coherence. The
    // cell has no unit, which leaves the brackets of the first two columns empty.
    MeasValue three = typed(10, 4, 0, 0, 0, DBL_MAX);
    SetMeasValueComponent(three, 0, 1.5);
    SetMeasValueComponent(three, 1, -30);
    SetMeasValueComponent(three, 2, 0.875);
    store(shift, {three});
    if (HasFatalFailure())
        return;

    const std::string head = "// " + User() + "; sample:";
    const std::string date = "date[YYYY-MM-DD hh:mm:ss.ms]; ";
    const std::string rangeDate = Stamp(20) + " - " + Stamp(30) + "; ";
    struct Case {
        CDataCellStatic* cell;
        std::string bytes;
    };
    const Case cases[] = {
        {manual, head + "2; \r\n" + date + "amplitude[mm/s]; \r\n" + Stamp(10) + "; 2.5; \r\n" + rangeDate +
                     "1.7 - 4.1; \r\n"},
        // Without speed the row ends in two separators.
        {wide, head + "2; \r\n" + date + "amplitude[mm/s]; speed[RPM]; \r\n" + Stamp(10) +
                   "; 2.5; 1500; \r\n" + Stamp(11) + "; 3; ; \r\n"},
        {aps, head + "3; \r\n" + date + "amplitude[mm/s RMS]; phase[\xB0]; speed[Hz]; \r\n" + Stamp(10) +
                  "; 2.5; 45; 25; \r\n" + Stamp(11) + "; 3; ; ; \r\n" + rangeDate +
                  "1.7 - 4.1; 20 - 30; ; \r\n"},
        {cplx, head + "1; \r\n" + date + "amplitude[mm/s]; phase[\xB0]; speed[Hz]; \r\n" + Stamp(10) +
                   "; 2.5; 45; 25; \r\n"},
        // Millimetres shown in micrometres; a missing component is 0.0.
        {cl, head + "2; \r\n" + date + "x[\xB5m]; y[\xB5m]; \r\n" + Stamp(10) + "; 500; -250; \r\n" +
                 Stamp(11) + "; 500; 0.0; \r\n"},
        {da, head + "1; \r\n" + date + "x[\xB5m]; y[\xB5m]; \r\n" + Stamp(10) + "; 7; 8; \r\n"},
        {ecc, head + "1; \r\n" + date + "x[\xB5m]; \r\n" + Stamp(10) + "; 0.125; \r\n"},
        {shift, head + "1; \r\n" + date + "amplitude[]; phase[]; coherence[-]; \r\n" + Stamp(10) +
                    "; 1.5; -30; 0.875; \r\n"},
    };
    for (const Case& c : cases) {
        ExportProgress progress;
        uint32_t count = 0;
        // The span 10 to 30 checks that each static format ends on the upper bound it was given.
        ASSERT_EQ(c.cell->ExportCsv(m_Out, CsvExportRange{}, &progress, 10, 30, count), 1)
            << c.cell->GetName().toStdString();
        EXPECT_EQ(ExportBytes(CsvCellFilePath(c.cell, m_Out)), c.bytes) << c.cell->GetName().toStdString();
        ASSERT_FALSE(progress.positions.empty());
        EXPECT_FLOAT_EQ(progress.positions.back(), 30.f);
    }
}

TEST_F(CsvExport, StaticWriterEdgeCases) {
    auto* manual = Add<CDataCellManual>(3, QStringLiteral("Manual"), k220::UnitMmPerS);
    StoreValues(manual, {{10, 1}, {11, 2}, {12, 3}});
    std::vector<MeasValue> values;
    // The rows are written from this list, and the index vectors below point into it.
    ASSERT_TRUE(manual->GetStaticValues(values, 0));
    const QString path = m_Dir.file(QStringLiteral("direct.csv"));
    const std::string head = "// " + User() + "; sample:";
    const std::string columns = "date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; \r\n";
    const std::vector<int32_t> all{0, 1, 2};
    const std::vector<int32_t> none;
    struct Case {
        const char* what;
        const std::vector<int32_t>* indices;
        int cancelAfter;
        std::string bytes;
        // The call starts at 5 with a step of 2, and a position is set after each written row: 5 +
        // 2 = 7, then 9 and 11.
        std::vector<float> positions;
    };
    const Case cases[] = {
        {"every row",
         &all,
         0,
         head + "3; \r\n" + columns + Stamp(10) + "; 1; \r\n" + Stamp(11) + "; 2; \r\n" + Stamp(12) +
             "; 3; \r\n",
         {7.f, 9.f, 11.f}},
        {"no indices", &none, 0, head + "0; \r\n" + columns, {}},
        {"cancelled at once", &all, 1, head + "3; \r\n" + columns, {}},
        {"cancelled before the third row",
         &all,
         3,
         head + "3; \r\n" + columns + Stamp(10) + "; 1; \r\n" + Stamp(11) + "; 2; \r\n",
         {7.f, 9.f}},
    };
    for (const Case& c : cases) {
        CsvWriter file;
        // Each case opens the same path again, which empties it, so the bytes compared belong to
        // this case alone.
        ASSERT_TRUE(file.Open(path));
        ExportProgress progress(c.cancelAfter);
        EXPECT_EQ(manual->WriteCsvValues(&file, CsvSeparator, c.indices, &progress, 5, 100, 2, values), 1)
            << c.what;
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(ExportBytes(path), c.bytes) << c.what;
        EXPECT_EQ(progress.positions, c.positions) << c.what;
    }
    // Missing arguments, and the base without a format, write nothing.
    CsvWriter file;
    ASSERT_TRUE(file.Open(path));
    ExportProgress progress;
    EXPECT_EQ(manual->WriteCsvValues(nullptr, CsvSeparator, &all, &progress, 0, 1, 1, values), 0);
    EXPECT_EQ(manual->WriteCsvValues(&file, CsvSeparator, nullptr, &progress, 0, 1, 1, values), 0);
    EXPECT_EQ(manual->WriteCsvValues(&file, CsvSeparator, &all, nullptr, 0, 1, 1, values), 0);
    // The qualified name skips the virtual call and reaches the base method, which has no format
    // of its own and answers 0.
    EXPECT_EQ(manual->CDataCellStatic::WriteCsvValues(&file, CsvSeparator, &all, &progress, 0, 1, 1, values),
              0);
    EXPECT_TRUE(file.Close());
    // Even the two head lines are missing, so the arguments are checked before anything is
    // written.
    EXPECT_EQ(ExportBytes(path), "");
}

TEST_F(CsvExport, Selection) {
    SeedDynamic();
    auto* spec = Add<CDataCellSpec>(7, QStringLiteral("Many"), k220::UnitMmPerS);
    for (int i = 0; i < 3; ++i)
        StoreSpectrum(spec, 100 + i);
    auto* manual = Add<CDataCellManual>(3, QStringLiteral("Manual"), k220::UnitMmPerS);
    StoreValues(manual, {{10, 1}, {11, 2}});
    auto* empty = Add<CDataCellSpec>(7, QStringLiteral("Empty"), k220::UnitMmPerS);
    if (HasFatalFailure())
        return;
    const QString specFolder = CsvJoinPath(m_Out, DynamicCellExportName(spec));
    // Reads the folder anew on each call, sorted by name, and so shows the state after the latest
    // export.
    const auto files = [&] { return QDir(specFolder).entryList(QDir::Files, QDir::Name); };
    // Kind 2 takes the last lastCount records and kind 3 the records between from and to.
    CsvExportRange last;
    last.kind = 2;
    CsvExportRange window;
    window.kind = 3;

    ExportProgress progress;
    // Starts at 7 so that the 0 below shows that the export sets the count and doesn't leave it
    // alone.
    uint32_t count = 7;
    // No records selected: 1, count 0, no folder.
    last.lastCount = 0;
    // An empty selection is a success and answers 1. Only the count tells the caller that nothing
    // was written.
    EXPECT_EQ(Export(spec, progress, count, last), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(PathExists(specFolder));
    window.from = At(500);
    window.to = At(600);
    EXPECT_EQ(Export(spec, progress, count, window), 1);
    EXPECT_FALSE(PathExists(specFolder));
    // from after to: 0, nothing written.
    window.from = At(600);
    window.to = At(500);
    // Reversed bounds are an error and not an empty selection, for dynamic and static cells alike.
    EXPECT_EQ(Export(spec, progress, count, window), 0);
    EXPECT_EQ(manual->ExportCsv(m_Out, window, &progress, 0, 100, count), 0);
    EXPECT_FALSE(PathExists(specFolder));
    // A cell without data: no folder, progress at its end, 1.
    progress.positions.clear();
    EXPECT_EQ(empty->ExportCsv(m_Out, CsvExportRange{}, &progress, 20, 40, count), 1);
    EXPECT_EQ(progress.positions, std::vector<float>{40.f});
    EXPECT_FALSE(PathExists(CsvJoinPath(m_Out, DynamicCellExportName(empty))));
    // A missing target folder, or no progress object.
    EXPECT_EQ(
        spec->ExportCsv(m_Dir.file(QStringLiteral("missing")), CsvExportRange{}, &progress, 0, 1, count), 0);
    EXPECT_EQ(spec->ExportCsv(m_Out, CsvExportRange{}, nullptr, 0, 1, count), 0);

    // The last two, then more than there are.
    last.lastCount = 2;
    EXPECT_EQ(Export(spec, progress, count, last), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(files().size(), 2);
    // The record of second 100 is the oldest of the three, and it is the one left out when the
    // last two are taken.
    EXPECT_FALSE(FileExists(RecordFile(spec, 100)));
    // Asking for 10 of 3 records is no error and simply gives all 3.
    last.lastCount = 10;
    EXPECT_EQ(Export(spec, progress, count, last), 1);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(files().size(), 3);
    // A window of one record.
    window.from = At(101);
    window.to = At(101);
    // The earlier exports left three files here, and an export doesn't clear the folder. Without
    // this the listing below would show them too.
    ASSERT_TRUE(DeletePathSilently(specFolder));
    EXPECT_EQ(Export(spec, progress, count, window), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(files(), QStringList{RecordExportName(spec, Ticks(101)) + ".csv"});

    // A static cell whose values all lie outside the range: no file, 1, count 0.
    window.from = At(500);
    window.to = At(600);
    EXPECT_EQ(manual->ExportCsv(m_Out, window, &progress, 0, 100, count), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(FileExists(CsvCellFilePath(manual, m_Out)));
    // The last value in time is the one of second 11, so the file holds 2 and a sample count of 1.
    last.lastCount = 1;
    EXPECT_EQ(manual->ExportCsv(m_Out, last, &progress, 0, 100, count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ExportBytes(CsvCellFilePath(manual, m_Out)), "// " + User() +
                                                         "; sample:1; \r\ndate[YYYY-MM-DD hh:mm:ss.ms]; "
                                                         "amplitude[mm/s]; \r\n" +
                                                         Stamp(11) + "; 2; \r\n");
}

TEST_F(CsvExport, ReplacesAnExistingFileAndSameTimesShareOne) {
    auto* spec = Add<CDataCellSpec>(7, QStringLiteral("Twice"), k220::UnitMmPerS);
    // Both records have second 100 and hence the same file name. The later one replaces the file
    // of the first, so the values 3 and 4 remain, while the count says 2.
    StoreSpectrum(spec, 100, 1.0, 1.f, 2.f);
    StoreSpectrum(spec, 100, 1.0, 3.f, 4.f);
    const QString path = RecordFile(spec, 100);
    ASSERT_TRUE(QDir().mkpath(CsvJoinPath(m_Out, DynamicCellExportName(spec))));
    // An older file under the same name, longer than the new content, must vanish completely.
    ASSERT_TRUE(testsupport::WriteBytes(path, QByteArray(5000, 'x')));
    ExportProgress progress;
    uint32_t count = 0;
    ASSERT_EQ(Export(spec, progress, count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ExportBytes(path),
              "// " + User() + "; date:" + Stamp(100) +
                  "; sample:2; \r\nfrequency[Hz]; amplitude[mm/s RMS]; \r\n1; 3; \r\n2; 4; \r\n");
}

TEST_F(CsvExport, ProgressAndCancellation) {
    auto* spec = Add<CDataCellSpec>(7, QStringLiteral("Prog"), k220::UnitMmPerS);
    for (int i = 0; i < 3; ++i)
        StoreSpectrum(spec, 100 + i);
    if (HasFatalFailure())
        return;
    {
        ExportProgress progress;
        uint32_t count = 0;
        // Three records share the span 10 to 40. Positions may repeat but not fall back, also not
        // from one file to the next.
        ASSERT_EQ(spec->ExportCsv(m_Out, CsvExportRange{}, &progress, 10, 40, count), 1);
        ASSERT_FALSE(progress.positions.empty());
        for (size_t i = 1; i < progress.positions.size(); ++i)
            EXPECT_GE(progress.positions[i], progress.positions[i - 1]) << i;
        EXPECT_GE(progress.positions.front(), 10.f);
        EXPECT_FLOAT_EQ(progress.positions.back(), 40.f);
    }
    // Removes the files of the full run above. Otherwise the file of second 102 would still exist
    // and the last check would fail.
    ASSERT_TRUE(DeletePathSilently(CsvJoinPath(m_Out, DynamicCellExportName(spec))));
    // Questions: 3 while selecting, then per record one before the file, one in the writer's
    // first step and one before each of its two rows. The 10th is the second record's first row.
    ExportProgress progress(10);
    uint32_t count = 0;
    ASSERT_EQ(spec->ExportCsv(m_Out, CsvExportRange{}, &progress, 0, 30, count), 1);
    // The count is that of the selected records, not of the files written: 3, although only two
    // files exist.
    EXPECT_EQ(count, 3u);
    const std::string head = "frequency[Hz]; amplitude[mm/s RMS]; \r\n";
    EXPECT_EQ(ExportBytes(RecordFile(spec, 100)),
              "// " + User() + "; date:" + Stamp(100) + "; sample:2; \r\n" + head + "1; 1; \r\n2; 2; \r\n");
    EXPECT_EQ(ExportBytes(RecordFile(spec, 101)),
              "// " + User() + "; date:" + Stamp(101) + "; sample:2; \r\n" + head);
    EXPECT_FALSE(FileExists(RecordFile(spec, 102)));
}

TEST_F(CsvExport, AFullDiskAnswersZero) {
    auto* spec = Add<CDataCellSpec>(7, QStringLiteral("Full"), k220::UnitMmPerS);
    int32_t id = 0;
    // A row has at least 15 bytes, so 20000 lines need about 300000, well above the limit of
    // 65536.
    std::vector<DynSample> lines(20000, DynSample{1.2345f, 0});
    ASSERT_TRUE(spec->StoreDynRecordValues(id, Ticks(1), int32_t(lines.size()), 0.25, 25.0, 0, 0,
                                           lines.data(), 0.f, 3, 0));
    auto* manual = Add<CDataCellManual>(3, QStringLiteral("FullStatic"), k220::UnitMmPerS);
    std::vector<std::pair<double, double>> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back({double(i), 1.5 + i});
    StoreValues(manual, many);
    if (HasFatalFailure())
        return;
    ExportProgress progress;
    uint32_t count = 0;
    // Set only after the records are stored, so that filling the plant file runs without the
    // limit. It holds until the end of the test and covers both exports.
    testsupport::ScopedFileSizeLimit limit(64 * 1024);
    EXPECT_EQ(Export(spec, progress, count), 0);
    EXPECT_EQ(manual->ExportCsv(m_Out, CsvExportRange{}, &progress, 0, 100, count), 0);
    EXPECT_LE(testsupport::ReadBytes(RecordFile(spec, 1)).size(), 64 * 1024);
}

TEST_F(CsvExport, UnreadableRecords) {
    SeedDynamic();
    if (HasFatalFailure())
        return;
    // A spectrum record of an unknown sample type, and one missing from the index, give no file.
    int32_t id = 0;
    ASSERT_TRUE(m_Spec0->GetLastDynRecordId(id));
    const QString specTable = m_File.db->GetDynTableName(m_Spec0);
    // The type is changed in the table itself, behind the back of the open database. Both caches
    // must then be emptied, or the export could still work with the record as it was first stored.
    ASSERT_EQ(m_File.Tool(QStringLiteral("UPDATE %1 SET Type = 5 WHERE ID = %2;").arg(specTable).arg(id)),
              "");
    m_File.db->FreeRecordCache();
    m_Spec0->ResetDataCache(-1);
    ExportProgress progress;
    uint32_t count = 0;
    // The only record of this cell gives no file, so the answer is 0. The count is still 1, as the
    // record had been selected.
    EXPECT_EQ(Export(m_Spec0, progress, count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_FALSE(FileExists(RecordFile(m_Spec0, 1)));
    // An id 1000 above the last one belongs to no record of the cell. The export of this single
    // file then answers 0.
    EXPECT_EQ(m_Spec0->ExportCsvFile(m_Out, uint32_t(id + 1000), &progress, 0, 1), 0);

    // An ultrasound record that cannot be read gives no row, but line 1 counts it.
    int32_t last = 0;
    ASSERT_TRUE(m_Ultra->GetLastDynRecordId(last));
    const QString table = m_File.db->GetDynTableName(m_Ultra);
    // Hits the later of the two ultrasound records, the one of second 7. Its row is then missing
    // from the expected bytes.
    ASSERT_EQ(m_File.Tool(QStringLiteral("UPDATE %1 SET Type = 1 WHERE ID = %2;").arg(table).arg(last)), "");
    m_File.db->FreeRecordCache();
    m_Ultra->ResetDataCache(-1);
    // Unlike the spectrum cell, this one answers 1: its file is shared by all records, and one
    // unreadable record costs only its own row.
    ASSERT_EQ(Export(m_Ultra, progress, count), 1);
    EXPECT_EQ(ExportBytes(CsvCellFilePath(m_Ultra, m_Out)),
              "// " + User() +
                  "; sample:2; \r\ndate[YYYY-MM-DD hh:mm:ss.ms]; Level[dB]; Shock Factor[]; \r\n" + Stamp(6) +
                  "; 42.5; 3.25; \r\n");
}
