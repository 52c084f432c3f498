// Cells on real SQLite files: their Tbl_Cell rows written and read back into fresh leaves, a
// damaged XML column, balancing files, static values through the report interface, the record
// index, severities of limit levels and the speed step of stored values.
#include "CellRowSupport.h"
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/AlertTypes.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>

using namespace dbtest;

namespace {

// The SQLite back-end whose cell-row saves are only recorded.
class SavingDb : public TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    // Reports success without writing a Tbl_Cell row, so a test can see that a save was asked for
    // and by which cell, while other statements still reach the file.
    bool AddCell(CDataCell* cell) override {
        saved.push_back(cell);
        return true;
    }
    // Not owned. There is one entry per call, so the same cell can stand here twice.
    std::vector<CDataCell*> saved;
};

class CellRows : public SchemaFileTest {
protected:
    // Closes m_Db before the same file is opened again, so what is read afterwards comes from the
    // file and not from the state of the first connection. After this call a test has to work
    // through the returned object.
    std::unique_ptr<TracedSqliteDb> Reopen() {
        EXPECT_TRUE(m_Db.Close());
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        // The cast makes the lookup of Open start in CSqliteDb instead of the derived class.
        EXPECT_TRUE(static_cast<CSqliteDb&>(*db).Open(m_Path, -1));
        return db;
    }
    // The text must end with its own semicolon, because the SELECT is appended to it. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void Sql(const QString& sql) {
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }
    // Levels 2 and 4 share severity 5 to give a tie, and level 1 has severity 0, which the alert
    // search does not count as a find.
    void AddLevels() {
        Sql(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                           "(1,'ok',10,0),(2,'warn',20,5),(3,'alarm',30,9),(4,'also warn',40,5);"));
    }
};

} // namespace

TEST_F(CellRows, EveryTypeComesBackFromItsStoredRowWithItsBlockAndTexts) {
    std::vector<CellRec> written;
    for (int32_t code = 1; code <= 50; ++code) {
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(code, &m_Db, nullptr));
        ASSERT_NE(cell, nullptr);
        // The ids run from 101 to 150, and code % 3 below gives the subtypes 1, 2 and 0 in turn.
        cell->SetId(100 + code);
        cell->SetName(QStringLiteral("Cell %1").arg(code));
        cell->SetSubType(code % 3);
        // Set on every type, although after reading only the types that can describe a measurement
        // may report it; the last check of the reading loop relies on this.
        cell->GetParams()->Cloud = 2;
        CellRec row;
        cell->FillDbRow(row);
        // What the stored blob holds after the record is never read.
        const size_t n = size_t(GetMeasParamRecordSize(code));
        // Only this copy gets the filler. The record starts at byte 4 of the blob and takes n
        // bytes, so the filler runs from 4 + n to the end, while row stays as the cell filled it
        // and serves as the yardstick later.
        CellRec stored = row;
        for (size_t i = 4 + n; i < stored.MeasConditions.size(); ++i)
            stored.MeasConditions[i] = 0xEE;
        ASSERT_TRUE(WriteRow(m_Db, stored)) << code;
        written.push_back(row);
    }
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), min(length(MeasConditions)), max(length(MeasConditions)) "
                                  "FROM Tbl_Cell;")),
              QStringLiteral("50|2052|2052"));

    // From here on the rows are read through a new connection, and the cells are built from
    // nothing but those rows.
    std::unique_ptr<TracedSqliteDb> db = Reopen();
    for (const CellRec& before : written) {
        SCOPED_TRACE(before.DataType);
        CellRec row;
        ASSERT_TRUE(ReadRow(*db, before.ID, row));
        std::unique_ptr<CDataCell> fresh(CreateDataCellFromRow(db.get(), row));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetDataType(), before.DataType);
        CellRec after;
        fresh->FillDbRow(after);
        // The whole blob is compared, not just the record, so filler carried from the file into
        // the cell and out again would show here.
        EXPECT_EQ(after.MeasConditions, before.MeasConditions);
        EXPECT_EQ(after.Name, before.Name);
        EXPECT_EQ(after.SubType, before.SubType);
        EXPECT_EQ(after.GraphView, before.GraphView);
        EXPECT_EQ(after.Labels, before.Labels);
        EXPECT_EQ(after.Bands, before.Bands);
        EXPECT_EQ(after.Limits, before.Limits);
        EXPECT_EQ(after.XmlParams, before.XmlParams);
        // Every row was written with Cloud = 2, so the two answers can differ only if a type
        // ignores its own ability or loses the setting.
        EXPECT_EQ(fresh->IsCloudMeasurement(), fresh->CanDescribeMeasurement());
    }
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(CellRows, ADamagedDisplayColumnStillBuildsTheCellWithTheOtherColumns) {
    CDataCellSpec spectrum(&m_Db, nullptr);
    spectrum.SetId(7);
    spectrum.SetName(QStringLiteral("Motor DE"));
    spectrum.SetLines(3200);
    spectrum.GetParams()->StatExport = 2;
    CellRec row;
    spectrum.FillDbRow(row);
    ASSERT_TRUE(WriteRow(m_Db, row));
    // Another program left an empty unit item in the display column.
    Sql(QStringLiteral("UPDATE Tbl_Cell SET GraphView = '<GraphView><ViewUnit></ViewUnit></GraphView>' "
                       "WHERE ID = 7;"));

    std::unique_ptr<TracedSqliteDb> db = Reopen();
    // Cleared after the reopening, so that the count below holds only what reading the row and
    // building the cell report.
    m_Sink.Clear();
    CellRec stored;
    ASSERT_TRUE(ReadRow(*db, 7, stored));
    std::unique_ptr<CDataCell> cell(CreateDataCellFromRow(db.get(), stored));
    ASSERT_NE(cell, nullptr);
    // The name has its own column, and the line count and StatExport are not kept in GraphView, so
    // the damage must not cost them.
    EXPECT_EQ(cell->GetName(), QStringLiteral("Motor DE"));
    EXPECT_EQ(cell->GetLines(), 3200);
    EXPECT_EQ(cell->GetStatExport(), 2);
    // One damaged column gives one message, which has to name the column and the cell.
    ASSERT_EQ(m_Sink.Messages().size(), 1);
    EXPECT_TRUE(m_Sink.Messages()[0].contains(QStringLiteral("GraphView")))
        << m_Sink.Messages()[0].toStdString();
    EXPECT_TRUE(m_Sink.Messages()[0].contains(QStringLiteral("7")));
}

TEST_F(CellRows, BalancingFilesAreStoredListedInTimeOrderAndReadBack) {
    SavingDb db(&m_Sink);
    // This is a second connection to the file; m_Db stays open beside it.
    ASSERT_TRUE(static_cast<CSqliteDb&>(db).Open(m_Path, -1));
    CDataCellBalancing cell(&db, nullptr);
    cell.SetId(21);
    // The times lie 1000 days apart and the later one is saved first, so a listing in order of
    // insertion would fail the checks below.
    SYSTEMTIME later = MsToSystemTime(86400000.0 * 9000);
    SYSTEMTIME earlier = MsToSystemTime(86400000.0 * 8000);
    const uint8_t first[] = {1, 2, 3, 4, 5};
    const uint8_t second[] = {9, 8, 7};
    ASSERT_TRUE(
        cell.SaveBalancingFile(later, QStringLiteral("after repair"), 7, 2, first, int32_t(sizeof first)));
    EXPECT_TRUE(cell.HasData());
    ASSERT_TRUE(
        cell.SaveBalancingFile(earlier, QStringLiteral("before"), 3, 1, second, int32_t(sizeof second)));
    EXPECT_EQ(db.saved, (std::vector<CDataCell*>{&cell, &cell})); // the row goes to AddCell
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Bin WHERE CellId = 21;")),
              QStringLiteral("2"));

    std::vector<BalancingFileInfo> files;
    ASSERT_TRUE(cell.ListBalancingFiles(files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Note, QStringLiteral("before"));
    EXPECT_EQ(files[0].Instrument, 3);
    EXPECT_EQ(files[0].DataFormat, 1);
    EXPECT_EQ(files[1].Note, QStringLiteral("after repair"));
    EXPECT_EQ(files[1].Instrument, 7);
    EXPECT_EQ(files[1].DataFormat, 2);

    uint8_t* data = nullptr;
    int size = 0;
    ASSERT_TRUE(cell.ReadBalancingFileData(files[1].Id, data, size));
    // The read hands out an array that the caller has to release, hence the array form of
    // unique_ptr.
    std::unique_ptr<uint8_t[]> owned(data);
    ASSERT_EQ(size, int(sizeof first));
    EXPECT_EQ(std::memcmp(data, first, sizeof first), 0);

    // An id of 0 and an empty block are turned down before any SQL is sent or AddCell is called:
    // the trace stays empty and saved keeps its two entries. The pointer in owned is a separate
    // copy, so the refused read may change data without affecting the release.
    db.StartTrace();
    EXPECT_FALSE(cell.ReadBalancingFileData(0, data, size));
    EXPECT_FALSE(cell.SaveBalancingFile(later, QString(), 1, 1, nullptr, 0));
    EXPECT_TRUE(db.statements.isEmpty());
    EXPECT_EQ(db.saved.size(), 2u);
}

TEST_F(CellRows, StaticValuesAppendedComeBackThroughTheReportInterface) {
    // The row is put in by hand with the id that the cell object gets below, because the test
    // never saves the cell itself.
    Sql(QStringLiteral("INSERT INTO Tbl_Cell(ID, DataType) VALUES(5, 3);"));
    m_Db.SetRouteFormat(1);
    CBranch point(&m_Db, nullptr, 3);
    auto* cell = new CDataCellManual(&m_Db, &point);
    cell->SetId(5);
    point.InsertChildSorted(cell);
    std::vector<MeasValue> values;
    for (int i = 0; i < 3; ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        // The three values lie one second apart and read 20.5, 21.5 and 22.5.
        SetRecordTimeMs(v, 86400000.0 * 9000 + 1000.0 * i);
        SetMeasValueMain(v, 20.5 + i);
        values.push_back(v);
    }
    // A copy goes in, so values stays as built whatever the call does to its argument.
    std::vector<MeasValue> appended = values;
    ASSERT_TRUE(cell->AppendStaticValues(appended));
    std::vector<MeasValue> report;
    ASSERT_TRUE(cell->GetReportValues(report));
    ASSERT_EQ(report.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        double a = 0, b = 0;
        ASSERT_TRUE(GetMeasValueComponent(report[i], 0, a));
        ASSERT_TRUE(GetMeasValueComponent(values[i], 0, b));
        EXPECT_EQ(a, b);
        EXPECT_EQ(report[i].time, values[i].time);
    }

    // No id is set, so the cell counts as unstored and the request ends before a statement is
    // sent.
    CDataCellManual unstored(&m_Db, nullptr);
    m_Db.StartTrace();
    EXPECT_FALSE(unstored.GetReportValues(report));
    EXPECT_TRUE(m_Db.statements.isEmpty());
}

TEST_F(CellRows, RecordIndexIsReadOnceWhileCurrentAndSizesAddTheDynamicRow) {
    Sql(QStringLiteral("INSERT INTO Tbl_Cell(ID, DataType) VALUES(8, 7);"));
    CDataCellSpec cell(&m_Db, nullptr);
    cell.SetId(8);
    // The row and the object agree, so the currency check keeps the index.
    ASSERT_TRUE(m_Db.WriteCellModified(&cell, cell.GetModified()));
    RecordingInfoWnd progress;
    m_Db.StartTrace();
    ASSERT_TRUE(cell.LoadDataIndex(&progress, 0, 100));
    // The first load may take any number of statements above zero; the second is measured against
    // that number.
    const qsizetype reads = m_Db.statements.size();
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(cell.IsDataIndexCurrent());
    ASSERT_TRUE(cell.LoadDataIndex(&progress, 0, 100));
    EXPECT_EQ(m_Db.statements.size(), reads + 1); // only the row's Modified, for the check
    EXPECT_EQ(progress.texts.size(), 2);          // the path, each time
    // Dropping the cache must also end the currency of the index, although the row in the database
    // has not changed.
    cell.ResetDataCache(-1);
    EXPECT_FALSE(cell.IsDataIndexCurrent());

    // The row size is added to each estimate: 1474 + 108 = 1582 and 6240 + 108 = 6348 for the
    // first cell, 3771 + 108 = 3879 and 15975 + 108 = 16083 for the second. Since bytes is not
    // reset in between, each call has to overwrite it and not add to it.
    const int row = m_Db.EstimateRowSize(Tbl_Cell_Dyns);
    EXPECT_EQ(row, 108);
    int64_t bytes = 0;
    ASSERT_TRUE(cell.EstimateRecordSize(bytes, true));
    EXPECT_EQ(bytes, 1474 + row);
    ASSERT_TRUE(cell.EstimateRecordSize(bytes, false));
    EXPECT_EQ(bytes, 6240 + row);
    CDataCellTime waveform(&m_Db, nullptr);
    ASSERT_TRUE(waveform.EstimateRecordSize(bytes, true));
    EXPECT_EQ(bytes, 3771 + row);
    ASSERT_TRUE(waveform.EstimateRecordSize(bytes, false));
    EXPECT_EQ(bytes, 15975 + row);
}

TEST_F(CellRows, HighestAlertTypeBySeveritiesOfTheTable) {
    AddLevels();
    CDataCellWideband cell(&m_Db, nullptr);
    // Builds a level whose alert type is an id of Tbl_Severity and whose switches are on for the
    // given bands. A band indexes the array of seven pointers, so it must be 0 to 6, and the order
    // of that array is the order in which the first and last arguments of the search count.
    auto level = [](int32_t alertType, std::initializer_list<int> bands) {
        LimitLevelRec r;
        r.AlertType = alertType;
        int32_t* switches[7] = {&r.L3DownEnable, &r.L3ToL2, &r.L2ToL1, &r.L1ToH1,
                                &r.H1ToH2,       &r.H2ToH3, &r.H3Up};
        for (int b : bands)
            *switches[b] = 1;
        return r;
    };
    // With the severities of AddLevels, bands 0 to 3 carry severity 0, bands 4 and 5 carry 5 and
    // band 6 carries 9. The range 0 to 6 therefore gives type 3, while 5 to 5 leaves only the row
    // of type 4.
    const std::vector<LimitLevelRec> rows = {level(1, {0, 1, 2, 3}), level(2, {4}), level(4, {4, 5}),
                                             level(3, {6})};
    struct Case {
        int32_t first, last;
        bool found;
        int32_t alertType;
    };
    for (const Case& c : {Case{0, 6, true, 3}, Case{0, 5, true, 2} /* 2 and 4 tie at 5: the first found */,
                          Case{5, 5, true, 4}, Case{0, 3, false, -1} /* severity 0 */, Case{6, 6, true, 3},
                          Case{0, 0, false, -1}, Case{4, 2, false, -1} /* last below first */,
                          Case{7, 20, false, -1} /* no band beyond the seven */, Case{-3, 4, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // The value 99 is neither a level id nor the -1 of an empty search, so an output that was
        // not written would show.
        int32_t alertType = 99;
        EXPECT_EQ(FindHighestAlertType(&m_Db, &cell, &rows, c.first, c.last, alertType), c.found);
        EXPECT_EQ(alertType, c.alertType);
    }
    int32_t alertType = 99;
    const std::vector<LimitLevelRec> none;
    EXPECT_FALSE(FindHighestAlertType(&m_Db, &cell, &none, 0, 6, alertType));
    EXPECT_EQ(alertType, -1);
    // A missing database, cell or row list gives false; the output is not checked for these.
    EXPECT_FALSE(FindHighestAlertType(nullptr, &cell, &rows, 0, 6, alertType));
    EXPECT_FALSE(FindHighestAlertType(&m_Db, nullptr, &rows, 0, 6, alertType));
    EXPECT_FALSE(FindHighestAlertType(&m_Db, &cell, nullptr, 0, 6, alertType));
}

TEST_F(CellRows, TheSpeedStepSetsTheSpeedAndTheStateOfTheValue) {
    AddLevels();
    LimitThresholdSet thresholds;
    // Two thresholds part the values into three ranges, so there is one id more than there are
    // thresholds: 1.5 gives level 1, 3.0 gives level 2 and 9.0 gives level 3.
    thresholds.thresholds = {2.0, 5.0};
    thresholds.levelIds = {1, 2, 3};
    CDataCellSpeed speed(&m_Db, nullptr);
    CDataCellWideband overall(&m_Db, nullptr);
    struct Case {
        CDataCell* cell;
        double main;
        int32_t severity;
        double speedInUnit;
        double mainAfter;
        int32_t severityAfter;
        bool changed;
    };
    // For the speed cell the speed in its unit replaces the main value before the level is chosen:
    // 1.0 becomes 1500, which is above 5.0 and gives level 3. The last case turns 1.0 into 1.5 and
    // still expects changed to be false, so the flag follows the severity and not the main value.
    for (const Case& c :
         {Case{&overall, 3.0, 1, 1500, 3.0, 2, true}, Case{&overall, 3.0, 2, 1500, 3.0, 2, false},
          Case{&overall, 9.0, 1, 1500, 9.0, 3, true}, Case{&speed, 1.0, 1, 1500, 1500, 3, true},
          Case{&speed, 1.0, 1, 1.5, 1.5, 1, false}}) {
        SCOPED_TRACE(c.cell->GetDataType());
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetMeasValueMain(v, c.main);
        SetMeasValueSeverity(v, c.severity);
        bool changed = false;
        // The value keeps the 25.0 as its speed for both kinds of cell; the 1500 in the cases is
        // the same speed times 60.
        c.cell->ApplyStaticValueSpeed(v, 25.0, c.speedInUnit, &thresholds, &m_Db, changed);
        EXPECT_EQ(v.speed, 25.0);
        double main = 0;
        ASSERT_TRUE(GetMeasValueComponent(v, 0, main));
        EXPECT_EQ(main, c.mainAfter);
        EXPECT_EQ(v.severity, c.severityAfter);
        EXPECT_EQ(changed, c.changed);
    }
    // A state the database does not know leaves the value's severity.
    thresholds.levelIds = {1, 2, 77};
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    SetMeasValueMain(v, 9.0);
    SetMeasValueSeverity(v, 1);
    bool changed = false;
    // The main value 9.0 picks the third id, 77, but AddLevels stored only the ids 1 to 4, so
    // severity 1 stays and nothing counts as changed.
    overall.ApplySpeedToValue(v, 10.0, 600, &thresholds, &m_Db, changed);
    EXPECT_EQ(v.severity, 1);
    EXPECT_FALSE(changed);
}
