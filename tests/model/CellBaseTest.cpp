// The members of every cell: construction under a parent and from a row, the row written back,
// the settings a new cell takes, and the small operations of the base.
#include "CellTestSupport.h"
#include "TreeDbDouble.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "model/cells/CellGuards.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// A database that records which cells were saved and answers as told.
class CellSaveDb : public TreeDbDouble {
public:
    // Records the pointer before it answers, so a save that is told to fail still shows up in the
    // list. The list only points at cells that belong to the test.
    bool AddCell(CDataCell* cell) override {
        saved.push_back(cell);
        return saveAnswer;
    }
    std::vector<CDataCell*> saved;
    bool saveAnswer = true;
};

// The fraction field of an ODBC timestamp counts nanoseconds, so 250000000 stands for 250 ms,
// which the row test reads back as wMilliseconds 250. The casts narrow the int arguments to the
// field types of the struct.
SQL_TIMESTAMP_STRUCT Timestamp(int year, int month, int day, int hour, int minute, int second, uint32_t ns) {
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(year);
    ts.month = SQLUSMALLINT(month);
    ts.day = SQLUSMALLINT(day);
    ts.hour = SQLUSMALLINT(hour);
    ts.minute = SQLUSMALLINT(minute);
    ts.second = SQLUSMALLINT(second);
    ts.fraction = ns;
    return ts;
}

// A cell row with every common column set.
CellRec FullRow() {
    // The numeric columns hold mostly different values, so two columns swapped on the way in or
    // out would show. Parent and IntervalType are the exception, since both are 3.
    CellRec row;
    row.ID = 77;
    row.Name = QStringLiteral("Bearing NDE");
    row.Parent = 3;
    // CreateDataCellFromRow picks the cell type from this code. A test that needs another type
    // overwrites it after calling FullRow.
    row.DataType = 7;
    row.SortId = 4000;
    row.SubType = 12;
    row.Modified = Timestamp(2024, 5, 6, 7, 8, 9, 250000000);
    row.DbFlags = 5;
    row.LastMeasured = Timestamp(2023, 12, 31, 23, 59, 58, 0);
    row.IntervalType = 3;
    row.Interval = 14;
    row.ToRoute = 1;
    row.RouteEntry = 4;
    row.MaxSeverityId = 9;
    row.IgnrInhBands = QStringLiteral("1X;2X");
    return row;
}

// The settings are one global object and cfg.ini is one shared file, so the fixture keeps the
// three values these tests change and leaves no file behind for later tests.
class NewCellSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before Write can create cfg.ini in it.
        QDir().mkpath(GetDataFolder());
        // A file left from an earlier run could supply keys the test did not write.
        QFile::remove(GetCfgIniPath());
        m_saved = {g_UserGlobalSettings.ToRoute, g_UserGlobalSettings.RouteIntType,
                   g_UserGlobalSettings.RouteIntSize};
    }
    // Puts the values back by position, so the indexes must follow the order used in SetUp: route
    // switch, interval type, interval size.
    void TearDown() override {
        g_UserGlobalSettings.ToRoute = m_saved[0];
        g_UserGlobalSettings.RouteIntType = m_saved[1];
        g_UserGlobalSettings.RouteIntSize = m_saved[2];
        QFile::remove(GetCfgIniPath());
    }
    // A failed ASSERT returns from this helper only, not from the test that called it. The test
    // would then go on to load a file that lacks the key.
    static void Write(const char* key, const char* value) {
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QString::fromLatin1(key),
                                                        QString::fromLatin1(value), GetCfgIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    }
    std::array<int32_t, 3> m_saved{};
};

// Counts destructions so that the array guard shows it destroys every element.
struct CellBaseCounted {
    // The counter is shared by all instances and is not reset by itself, so a test sets it to zero
    // before it counts.
    ~CellBaseCounted() { ++destroyed; }
    static inline int destroyed = 0;
};

} // namespace

// The new sort id is the largest one among the parent's children plus 1000. With children at 5 and
// 1200 that gives 2200, an empty parent gives 1000, and no parent gives 0.
TEST(CellBase, ANewCellIsUnstoredWithItsSortIdAfterTheParentsChildren) {
    CBranch point(nullptr, nullptr, 3);
    for (int32_t sortId : {5, 1200}) {
        auto* child = new CDataCellSpeed(nullptr, &point);
        // Set before the insertion, because InsertChildSorted places the child by this id.
        child->SetSortId(sortId);
        point.InsertChildSorted(child);
    }
    CBranch empty(nullptr, nullptr, 3);
    struct Case {
        I_TreeItem* parent;
        int32_t sortId;
    };
    for (const Case& c : {Case{&point, 2200}, Case{&empty, 1000}, Case{nullptr, 0}}) {
        // Construction only points the cell at its parent. It does not enter the cell in the
        // parent's child list, which is why the count after the loop is still 2.
        CDataCellWideband cell(nullptr, c.parent);
        EXPECT_EQ(cell.GetSortId(), c.sortId);
        EXPECT_EQ(cell.GetParent(), c.parent);
        // The id -1 marks a cell without a database row, and IsStored answers false for it.
        EXPECT_EQ(cell.GetId(), -1);
        EXPECT_FALSE(cell.IsStored());
        EXPECT_TRUE(cell.GetName().isEmpty());
        EXPECT_EQ(cell.GetSubType(), 0);
        EXPECT_EQ(cell.GetRouteEntry(), 2);
        EXPECT_EQ(cell.GetDbFlags(), 0);
        EXPECT_EQ(cell.GetLastCheckTick(), 0u);
        // The millisecond scale starts at this date, so a cell that was never measured converts to
        // exactly 0.
        EXPECT_EQ(SystemTimeToMs(cell.GetLastMeasured()), 0.0); // 2000-01-01 00:00:00
        EXPECT_EQ(cell.GetLastMeasured().wYear, 2000);
        EXPECT_GE(cell.GetModified().wYear, 2024); // the local time of construction
    }
    // Only the two children inserted by hand are there; the three cells built in the loop did not
    // join.
    EXPECT_EQ(point.GetChildCount(), 2u);
}

// The settings travel in two steps: Load reads cfg.ini into the global settings, and the cell
// constructor copies them from there. Writing the file without calling Load would not reach a new
// cell.
TEST_F(NewCellSettings, ANewCellTakesIntervalAndRouteFromCfgIni) {
    Write("RouteIntType", "3");
    Write("RouteIntSize", "21");
    Write("ToRoute", "0");
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    CDataCellSpec cell(nullptr, nullptr);
    EXPECT_EQ(cell.GetIntervalType(), 3);
    EXPECT_EQ(cell.GetInterval(), 21);
    EXPECT_EQ(cell.GetToRoute(), 0);

    // Overwrites the same three keys with other values, so the second cell shows that the
    // constructor reads the current settings each time.
    Write("RouteIntType", "2");
    Write("RouteIntSize", "7");
    Write("ToRoute", "1");
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    CDataCellTime later(nullptr, nullptr);
    EXPECT_EQ(later.GetIntervalType(), 2);
    EXPECT_EQ(later.GetInterval(), 7);
    EXPECT_EQ(later.GetToRoute(), 1);
    EXPECT_EQ(cell.GetInterval(), 21); // copied when built
}

// Goes from row to cell and back to a second, empty row. Each column is checked on the cell first,
// so a column lost on reading can be told from one lost on writing.
TEST(CellBase, ARowAppliesItsCommonColumnsAndIsWrittenBackTheSame) {
    CBranch point(nullptr, nullptr, 3);
    // The id equals the Parent column of the row, so the row written back after linking must hold
    // the same parent id.
    point.SetId(3);
    const CellRec row = FullRow();
    std::unique_ptr<CDataCell> cell(CreateDataCellFromRow(nullptr, row));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetId(), 77);
    EXPECT_TRUE(cell->IsStored());
    EXPECT_EQ(cell->GetName(), row.Name);
    EXPECT_EQ(cell->GetSortId(), 4000);
    EXPECT_EQ(cell->GetSubType(), 12);
    EXPECT_EQ(cell->GetDbFlags(), 5);
    EXPECT_EQ(cell->GetIntervalType(), 3);
    EXPECT_EQ(cell->GetInterval(), 14);
    EXPECT_EQ(cell->GetToRoute(), 1);
    EXPECT_EQ(cell->GetRouteEntry(), 4);
    EXPECT_EQ(cell->GetSeverityId(), 9);
    EXPECT_EQ(cell->GetIgnoredInheritedBands(), row.IgnrInhBands);
    const SYSTEMTIME modified = cell->GetModified();
    EXPECT_EQ(modified.wYear, 2024);
    EXPECT_EQ(modified.wSecond, 9);
    EXPECT_EQ(modified.wMilliseconds, 250);
    // 6 May 2024 was a Monday, which would be day 1. The 0 shows that the conversion from the SQL
    // timestamp leaves the weekday unset, so code that needs it must work it out.
    EXPECT_EQ(modified.wDayOfWeek, 0);
    EXPECT_EQ(cell->GetLastMeasured().wYear, 2023);
    // The check tick is not a column of the row, so a cell read from the database starts at 0 like
    // a new one.
    EXPECT_EQ(cell->GetLastCheckTick(), 0u);
    EXPECT_EQ(cell->GetParent(), nullptr); // the database layer links it in

    // The cell came from the row without a parent. It is linked here so that the Parent column can
    // be checked too.
    cell->SetParent(&point);
    CellRec back;
    cell->FillDbRow(back);
    EXPECT_EQ(back.ID, row.ID);
    EXPECT_EQ(back.Name, row.Name);
    EXPECT_EQ(back.Parent, 3);
    EXPECT_EQ(back.DataType, 7);
    EXPECT_EQ(back.SortId, row.SortId);
    EXPECT_EQ(back.SubType, row.SubType);
    // The comparison answers 0 for equal timestamps. As the row carries 250 ms, this also shows
    // that the fraction survives the trip through SYSTEMTIME.
    EXPECT_EQ(CompareSqlTimestamps(back.Modified, row.Modified), 0);
    EXPECT_EQ(CompareSqlTimestamps(back.LastMeasured, row.LastMeasured), 0);
    EXPECT_EQ(back.DbFlags, row.DbFlags);
    EXPECT_EQ(back.IntervalType, row.IntervalType);
    EXPECT_EQ(back.Interval, row.Interval);
    EXPECT_EQ(back.ToRoute, row.ToRoute);
    EXPECT_EQ(back.RouteEntry, row.RouteEntry);
    EXPECT_EQ(back.MaxSeverityId, row.MaxSeverityId);
    EXPECT_EQ(back.IgnrInhBands, row.IgnrInhBands);
    // The link was made by hand and the branch never listed the cell as a child, so it is undone
    // by hand before both objects go.
    cell->SetParent(nullptr);
}

// The block starts with a four byte type field, followed by the record of the type. The test fills
// the whole block and checks which bytes come back for four types.
TEST(CellBase, TheRowRecordTakesOnlyTheTypesBytesAfterTheTypeField) {
    for (int32_t code : {1, 6, 16, 28}) {
        SCOPED_TRACE(code);
        CellRec row = FullRow();
        row.DataType = code;
        // Neighbouring bytes differ by 7, so a record copied to a shifted offset would show.
        // Offset 0 gets 1 and offset 4 gets 29; from offset 37 on the cast wraps, as 260 becomes
        // 4. The 1 at offset 0 differs from the codes 6, 16 and 28, so it cannot pass for the
        // cell's own code there.
        for (size_t i = 0; i < row.MeasConditions.size(); ++i)
            row.MeasConditions[i] = uint8_t(i * 7 + 1);
        std::unique_ptr<CDataCell> cell(CreateDataCellFromRow(nullptr, row));
        ASSERT_NE(cell, nullptr);
        CellRec back;
        cell->FillDbRow(back);
        // The size does not include the type field. For a record of n bytes, the offsets 4 to 4 +
        // n - 1 must come back and the rest must be zero.
        const size_t n = size_t(GetMeasParamRecordSize(code));
        // The cell's own code stands at offset 0, not the block's; zeros follow the record.
        EXPECT_EQ(back.MeasConditions[0], uint8_t(code));
        // The or of the three bytes is zero only if each of them is. The codes used here fit in
        // one byte, so the upper bytes of the type field stay empty.
        EXPECT_EQ(back.MeasConditions[1] | back.MeasConditions[2] | back.MeasConditions[3], 0);
        for (size_t i = 4; i < back.MeasConditions.size(); ++i) {
            const uint8_t expected = i < 4 + n ? row.MeasConditions[i] : 0;
            // Stops at the first wrong offset, since one shift would otherwise report nearly the
            // whole block.
            ASSERT_EQ(back.MeasConditions[i], expected) << "offset " << i;
        }
    }
}

// The answer of InsertIntoDb is the answer of AddCell, passed through. Without a database there is
// nobody to ask and the result is false.
TEST(CellBase, SavingGoesToAddCellAndTheStoredFlagNeedsAStoredCell) {
    CellSaveDb db;
    CDataCellManual cell(&db, nullptr);
    EXPECT_TRUE(cell.InsertIntoDb());
    ASSERT_EQ(db.saved.size(), 1u);
    EXPECT_EQ(db.saved[0], &cell);
    db.saveAnswer = false;
    EXPECT_FALSE(cell.InsertIntoDb());
    CDataCellManual noDb(nullptr, nullptr);
    EXPECT_FALSE(noDb.InsertIntoDb());

    // The id is still -1 here because the database double gives none, so the flag is set but does
    // not count. After SetId it counts with the value 1, and not with the value 2.
    cell.SetDbFlags(1);
    EXPECT_FALSE(cell.TestFlagRecursive()); // not stored
    cell.SetId(12);
    EXPECT_TRUE(cell.TestFlagRecursive());
    cell.SetDbFlags(2);
    EXPECT_FALSE(cell.TestFlagRecursive());

    cell.SetName(QStringLiteral("Oil temperature"));
    QString shortName;
    // The short name of this cell is simply its name.
    EXPECT_TRUE(cell.GetShortName(shortName));
    EXPECT_EQ(shortName, QStringLiteral("Oil temperature"));
}

// The tree is a machine with a point and a cell c below it, and the cells a and b below the point.
// Tree order goes down into the point before it comes to c, so the result is a, b, c.
TEST(CellBase, CollectTreeCellsListsTheCellsBelowInTreeOrder) {
    CBranch machine(nullptr, nullptr, 2);
    auto* point = new CBranch(nullptr, &machine, 3);
    machine.InsertChildSorted(point);
    auto* a = new CDataCellWideband(nullptr, point);
    point->InsertChildSorted(a);
    // Built after a was inserted, so its sort id follows that of a: 1000 for a and 2000 for b.
    // Building both before inserting them would give them the same id.
    auto* b = new CDataCellSpec(nullptr, point);
    point->InsertChildSorted(b);
    auto* c = new CDataCellTxt(nullptr, &machine);
    machine.InsertChildSorted(c);

    std::vector<CDataCell*> expected;
    // The walk of the branch itself serves as the reference for the free function.
    machine.CollectCells(expected);
    ASSERT_EQ(expected.size(), 3u);
    // Starts with c already listed, to show both that the old content stays in front and that c is
    // not added a second time when the walk reaches it.
    std::vector<CDataCell*> list{c};
    CollectTreeCells(&machine, &list);
    EXPECT_EQ(list, (std::vector<CDataCell*>{c, a, b})); // appends; a listed cell is not added again
    std::vector<CDataCell*> fresh;
    CollectTreeCells(&machine, &fresh);
    EXPECT_EQ(fresh, expected);
    // A null list or a null root is accepted and does nothing; the filled list keeps its three
    // cells.
    CollectTreeCells(&machine, nullptr);
    CollectTreeCells(nullptr, &fresh);
    EXPECT_EQ(fresh.size(), 3u);
}

TEST(CellBase, SmallHelpers) {
    QString text;
    // The separator goes in only when there is text already, so the first part stands alone
    // without a leading comma.
    JoinTexts(text, QStringLiteral("1X"));
    EXPECT_EQ(text, QStringLiteral("1X"));
    JoinTexts(text, QStringLiteral("2X"));
    EXPECT_EQ(text, QStringLiteral("1X, 2X"));

    const OrvexException e(2, QStringLiteral("Convert value error."));
    EXPECT_EQ(e.GetCode(), 2);
    EXPECT_EQ(e.GetText(), QStringLiteral("Convert value error."));
    // The exception carries its text also as a narrow string for handlers that know only
    // std::exception.
    EXPECT_STREQ(e.what(), "Convert value error.");

    testsupport::TempFolder dir;
    const QByteArray path = dir.file(QStringLiteral("export.csv")).toLocal8Bit();
    std::FILE* file = std::fopen(path.constData(), "w");
    ASSERT_NE(file, nullptr);
    {
        // The guard refers to the caller's pointer. At the end of the block it closes the file and
        // sets that pointer to null, so the closed file cannot be used again by mistake.
        CStdioFileClose guard(file);
        std::fputs("a;b\n", file);
    }
    EXPECT_EQ(file, nullptr);
    QFile written(QString::fromLocal8Bit(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("a;b\n")); // flushed by the close

    CellBaseCounted* items = nullptr;
    // Reset before the array exists, so only its three elements are counted.
    CellBaseCounted::destroyed = 0;
    {
        // The guard is set up while the pointer is still null and the array is assigned
        // afterwards. This works because it holds a reference to the pointer and not its value at
        // this moment.
        CObjArrayRelease<CellBaseCounted> release(items);
        items = new CellBaseCounted[3];
    }
    // Three destructions mean the array form of delete was used.
    EXPECT_EQ(CellBaseCounted::destroyed, 3);
    EXPECT_EQ(items, nullptr);
}

TEST(CellBase, ReportUnitsAndTheStaticIndex) {
    CDataCellUltrasound ultrasound(nullptr, nullptr);
    k220::PhysicalUnit unit{};
    EXPECT_TRUE(ultrasound.GetReportUnit(unit));
    EXPECT_EQ(k220::GetUnitDisplayText(unit), QStringLiteral("dB"));
    std::vector<MeasValue> values;
    // The unit is known from the cell type alone, but values need a stored cell with measurements.
    EXPECT_FALSE(ultrasound.GetReportValues(values));

    CDataCellWideband overall(nullptr, nullptr);
    // Set to a known unit beforehand, to show that a refused call leaves the output as it was.
    k220::PhysicalUnit untouched = k220::UnitG;
    EXPECT_FALSE(overall.GetReportUnit(untouched));
    EXPECT_EQ(untouched.unit, k220::UnitG.unit);
    EXPECT_FALSE(overall.GetReportValues(values)); // not stored
    EXPECT_FALSE(overall.GetStaticValues(values, 3));
    // Here an unstored cell has no index to bring up to date, so both calls report success, the
    // load even with a null first argument.
    EXPECT_TRUE(overall.IsDataIndexCurrent());
    EXPECT_TRUE(overall.LoadDataIndex(nullptr, 0, 100));
}

// The counts fit 2.56 samples per hertz and second, rounded up to a power of two. 1000 Hz for 1 s
// gives 2560 and so 4096; 10000 Hz for 2 s gives 51200 and so 65536; 6000 Hz for 0.5 s gives 7680
// and so 8192.
TEST(CellBase, SampleCountsOfTimeWaveforms) {
    struct Case {
        float freqMax;
        float duration;
        int64_t samples;
    };
    // A duration of zero or less gives -1, and so does an upper frequency as large as 10 MHz, so
    // callers must check for -1 before they use the count as a size.
    for (const Case& c : {Case{1000, 1, 4096}, Case{10000, 2, 65536}, Case{1000, 0, -1}, Case{1000, -1, -1},
                          Case{10e6f, 1, -1}, Case{6000, 0.5f, 8192}}) {
        SCOPED_TRACE(c.freqMax);
        CDataCellTime cell(nullptr, nullptr);
        cell.SetFreqMax(c.freqMax);
        cell.SetDuration(c.duration);
        EXPECT_EQ(cell.EstimateSampleCount(), c.samples);
        // With nothing measured yet, the actual count falls back to the estimate.
        EXPECT_EQ(cell.GetSampleCount(), c.samples);
    }
    CDataCellEnvTime envelope(nullptr, nullptr); // 25600 Hz envelope band, 1 s
    // 25600 * 2.56 is exactly 65536, already a power of two, so nothing is rounded up.
    EXPECT_EQ(envelope.EstimateSampleCount(), 65536);
    CDataCellVornic vornic(nullptr, nullptr);
    EXPECT_EQ(vornic.EstimateSampleCount(), -1); // no upper frequency
    CDataCellEnvVornicTime envVornic(nullptr, nullptr);
    EXPECT_EQ(envVornic.EstimateSampleCount(), -1);
}

TEST(CellBase, RecordSizeEstimatesOfNewSpectraAndWaveforms) {
    // As the row estimate adds nothing, the expected bytes come from the cell's own calculation.
    TreeDbDouble db; // its row estimate is 0
    struct Case {
        CDataCell* cell;
        bool packed;
        bool answer;
        int64_t bytes;
    };
    CDataCellSpec spectrum(&db, nullptr);
    CDataCellTime waveform(&db, nullptr);
    CDataCellVornic vornic(&db, nullptr);
    CDataCellWideband overall(&db, nullptr);
    // Same type as the first spectrum, so the missing database alone explains the refusal.
    CDataCellSpec noDb(nullptr, nullptr);
    for (const Case& c :
         {Case{&spectrum, true, true, 1474}, Case{&spectrum, false, true, 6240},
          Case{&waveform, true, true, 3771}, Case{&waveform, false, true, 15975},
          Case{&vornic, true, false, 0}, Case{&overall, true, false, 0}, Case{&noDb, true, false, 0}}) {
        SCOPED_TRACE(c.cell->GetDataType());
        // A value no estimate would give. A refused call must set the output to 0 and not leave
        // the -5 standing.
        int64_t bytes = -5;
        EXPECT_EQ(c.cell->EstimateRecordSize(bytes, c.packed), c.answer);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(CellBase, CloudAndUnitQueries) {
    CDataCellWideband overall(nullptr, nullptr);
    EXPECT_TRUE(overall.CanDescribeMeasurement());
    EXPECT_FALSE(overall.IsCloudMeasurement()); // "Cloud" 1 by default
    overall.GetParams()->Cloud = 2;
    EXPECT_TRUE(overall.IsCloudMeasurement());
    CDataCellManual manual(nullptr, nullptr);
    // The same parameter value that makes the overall cell a cloud measurement does not do so for
    // a manual cell.
    manual.GetParams()->Cloud = 2;
    EXPECT_FALSE(manual.IsCloudMeasurement());

    EXPECT_TRUE(overall.HasConvertibleUnit()); // mm/s, RMS
    // The unit stays mm/s, so the detection type alone decides: with 4 and 5 the value counts as
    // not convertible.
    overall.SetDetectType(4);
    EXPECT_FALSE(overall.HasConvertibleUnit());
    overall.SetDetectType(5);
    EXPECT_FALSE(overall.HasConvertibleUnit());
    manual.SetUnit(k220::UnitUser);
    EXPECT_FALSE(manual.HasConvertibleUnit());
    manual.SetUnit(k220::UnitG);
    EXPECT_TRUE(manual.HasConvertibleUnit());
    CDataCell base(nullptr, nullptr);
    EXPECT_FALSE(base.HasConvertibleUnit()); // undefined unit

    // Filled beforehand to show that the list is replaced: a cell without octave bands empties it.
    std::vector<int32_t> bands{9};
    base.GetOctaveBandList(bands);
    EXPECT_TRUE(bands.empty());
    CDataCellOctaveSpec octave(nullptr, nullptr);
    octave.GetOctaveBandList(bands);
    // The default bands of a new octave spectrum.
    EXPECT_EQ(bands, (std::vector<int32_t>{1, 2}));
}

// Both sides must be Delvan cells. Each of the two wrong pairings is tried with level factors that
// differ, so a copy made by mistake would change the value checked.
TEST(CellBase, ADelvanCopyTakesBothLevelFactorsOfADelvanSource) {
    CDataCellDelvan source(nullptr, nullptr);
    source.SetLimitLevel(2.5);
    source.SetLimitLevelAcc(0.75);
    CDataCellDelvan target(nullptr, nullptr);
    target.SetLimitLevel(1.25);
    target.SetLimitLevelAcc(1.5);
    CDataCellSpec notDelvan(nullptr, nullptr);
    notDelvan.SetLimitLevel(4.0);
    target.CopySpecificSettingsFrom(&notDelvan, false);
    EXPECT_EQ(target.GetLimitLevel(), 1.25);
    target.CopySpecificSettingsFrom(&source, true);
    EXPECT_EQ(target.GetLimitLevel(), 2.5);
    EXPECT_EQ(target.GetLimitLevelAcc(), 0.75);
    notDelvan.CopySpecificSettingsFrom(&source, false); // only Delvan cells copy anything
    EXPECT_EQ(notDelvan.GetLimitLevel(), 4.0);
}

namespace {
// Gives the shared severity fixture a name of its own for this test; the database m_Db comes from
// there.
class CellThresholds : public celltest::SeverityFile {};
} // namespace

TEST_F(CellThresholds, StaticAndUltrasoundCellsGiveTheThresholdsOfTheirPacks) {
    // Builds new packs for each cell, since a vector of unique_ptr cannot be copied from one cell
    // to the next.
    const auto give = [](CDataCell& cell) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        // Two limits separate three states, so there is one level id more than there are limits.
        packs.push_back(celltest::MakeLimitsPack(4, {2, 4}, {1, 2, 3}));
        packs.push_back(celltest::MakeLimitsPack(0, {3, 5}, {1, 2, 3}));
        cell.AdoptLimitPacks(packs);
    };
    CDataCellWideband overall(&m_Db, nullptr);
    CDataCellUltrasound ultrasound(&m_Db, nullptr);
    CDataCellSpec spectrum(&m_Db, nullptr);
    // The casts give the list one element type; three different pointer types would not deduce to
    // one.
    for (CDataCell* cell : {static_cast<CDataCell*>(&overall), static_cast<CDataCell*>(&ultrasound),
                            static_cast<CDataCell*>(&spectrum)}) {
        SCOPED_TRACE(cell->GetDataType());
        give(*cell);
        LimitThresholdSet own, set;
        // Building the set from the packs works for all three cells. The public queries below
        // still refuse the one with data type 7, so its false does not come from missing limits.
        const bool built = cell->BuildOwnLimitThresholds(own);
        EXPECT_TRUE(built);
        EXPECT_EQ(cell->GetLimitThresholds(set), cell->GetDataType() != 7);
        EXPECT_EQ(cell->GetOwnThresholds(set), cell->GetDataType() != 7);
        EXPECT_EQ(cell->GetRouteLimitValues(set), cell->GetDataType() != 7);
        if (cell->GetDataType() != 7) {
            // The three queries share one set, so this compares what stands in it after the last
            // of them.
            EXPECT_EQ(set.thresholds, own.thresholds);
            EXPECT_EQ(set.levelIds, own.levelIds);
        }
    }
}

TEST(CellBase, OnlineSwitchesAndConfirmTimesOfTheCellParameters) {
    CDataCellWideband cell(nullptr, nullptr);
    EXPECT_EQ(cell.GetEnableInOnline(), 1);
    EXPECT_TRUE(cell.SetEnableInOnline(0));
    EXPECT_EQ(cell.GetEnableInOnline(), 0);
    EXPECT_EQ(cell.GetButtonTrig(), 1);
    cell.SetButtonTrig(0);
    EXPECT_EQ(cell.GetButtonTrig(), 0);
    EXPECT_EQ(cell.GetConfirmTime(), 0.0);
    EXPECT_EQ(cell.GetConfirmTimeBackup(), 0.0);
    // Both numbers are exact in binary, so they can be compared with plain equality even after the
    // trip through text.
    cell.GetParams()->ConfirmDtTm = 9000.5;
    cell.GetParams()->ConfirmDtTm_Bckp = 8000.25;
    EXPECT_EQ(cell.GetConfirmTime(), 9000.5);
    EXPECT_EQ(cell.GetConfirmTimeBackup(), 8000.25);
    // They travel with the XmlParams column.
    CellRec row;
    cell.FillDbRow(row);
    std::unique_ptr<CDataCell> back(CreateDataCellFromRow(nullptr, row));
    EXPECT_EQ(back->GetEnableInOnline(), 0);
    EXPECT_EQ(back->GetButtonTrig(), 0);
    EXPECT_EQ(back->GetConfirmTime(), 9000.5);
}

// A missing element is not the same as the default of a new cell: the new cell answers 1, a row
// without the element answers 2.
TEST(CellBase, ARowWhoseParametersLackStatExportReportsTwo) {
    CDataCellSpec cell(nullptr, nullptr);
    EXPECT_EQ(cell.GetStatExport(), 1); // a new cell
    CellRec row;
    cell.FillDbRow(row);
    const QString item = QStringLiteral("<StatExport>1</StatExport>");
    // Makes sure the element is there in exactly this spelling. Otherwise the removal would do
    // nothing and the test would check an unchanged row.
    ASSERT_TRUE(row.XmlParams.contains(item)) << row.XmlParams.toStdString();
    row.XmlParams.remove(item);
    std::unique_ptr<CDataCell> stored(CreateDataCellFromRow(nullptr, row));
    EXPECT_EQ(stored->GetStatExport(), 2);
}

// Bands cross the border of the cell as copies in both directions, so neither a change to the
// input nor one to a returned object reaches the cell.
TEST(CellBase, TheCellsOwnBandsAreCopiedInAndOut) {
    CDataCellSpec cell(nullptr, nullptr);
    cell.SetId(31);
    std::vector<std::unique_ptr<BandXml>> bands;
    for (const char* guid : {"g-1X", "g-2X"}) {
        auto band = std::make_unique<BandXml>();
        band->guid = QString::fromLatin1(guid);
        band->branchId = 5;
        bands.push_back(std::move(band));
    }
    // Marks the second band as ignored. GetBands leaves it out with false and includes it with
    // true.
    bands[1]->ignore = 1;
    // A null entry is skipped when the bands are set, so two bands are stored from a list of
    // three.
    bands.push_back(nullptr);
    cell.SetBands(bands);
    bands[0]->guid = QStringLiteral("changed later"); // the cell holds copies

    std::vector<std::unique_ptr<BandXml>> out;
    cell.GetBands(out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->guid, QStringLiteral("g-1X"));
    // The branch id is not carried along: 5 went in and -1 comes out.
    EXPECT_EQ(out[0]->branchId, -1);
    out.clear();
    cell.GetBands(out, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]->guid, QStringLiteral("g-2X"));

    std::unique_ptr<BandsXml> copy(cell.GetBandsCopy());
    ASSERT_EQ(copy->BandVect.GetCount(), 2);
    // Empties the copy only. The cell must still give both bands in the next call.
    copy->BandVect.RemoveAll();
    out.clear();
    cell.GetBands(out, true);
    EXPECT_EQ(out.size(), 2u);

    // Replaces the whole band list, so handing over the emptied copy removes the cell's bands.
    cell.SetBandsXml(*copy);
    out.clear();
    cell.GetBands(out, true);
    EXPECT_TRUE(out.empty());
    CellRec row;
    cell.FillDbRow(row);
    std::unique_ptr<BandsXml> none(cell.GetBandsCopy());
    // The Bands column holds the text form of the band list, also when the list is empty.
    EXPECT_EQ(row.Bands, none->ToText());
}

TEST(CellBase, TheRegulatorSlotGivesACopyOfTheCellsRegulator) {
    CDataCellWideband cell(nullptr, nullptr);
    cell.GetParams()->Regulator->saveIntervalSec = 900;
    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<XmlRegulator> copy(cell.CloneRegulatorParams());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->saveIntervalSec, 900);
    // Equal content at a different address: changing the copy does not touch the parameters of the
    // cell.
    EXPECT_NE(copy.get(), cell.GetParams()->Regulator);
}
