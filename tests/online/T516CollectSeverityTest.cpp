// The severities of a collection: static values graded by the cell's limits at the end of a
// pass, the levels of dynamic records applied to their cells, and the notices both hand on.
#include "online/UnitSupport.h"

#include "model/CellTestSupport.h"
#include "model/alarms/AlarmNotifier.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "online/t516/T516StaticSave.h"

#include <cfloat>
#include <functional>

namespace {

using namespace unittest;

// The fixture gives each test a stored cell whose own level and last value are at level 11, and a
// unit to collect for. The tests pass severities either through StaticValueBatch or through
// SeverityTracker, then look at the cell's row, the log and the pending notices.
class T516CollectSeverity : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Grades 1, 2 and 3 beside the default content; the list is read when the file opens.
        m_File.Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                   "(11,'L1',1,1),(12,'L2',2,2),(13,'L3',3,3);"));
        // The cell is made before the file is opened again and then fetched by its id, since the
        // first pointer belongs to the database object that Reopen replaces.
        CDataCell* made = AddCell(m_File, 1, QStringLiteral("Overall"));
        ASSERT_NE(made, nullptr);
        cellId = made->GetId();
        Reopen(m_File);
        cell = m_File.db->FindCell(cellId);
        ASSERT_NE(cell, nullptr);
        SeverityRec l3;
        // Makes sure the added levels were read; without them each later comparison of grades
        // would be meaningless.
        ASSERT_TRUE(m_File.db->FindSeverityLevel(13, l3));
        ASSERT_EQ(l3.Severity, 3);
        // The cell at grade 1, its last value too.
        ASSERT_TRUE(cell->WriteMaxSeverity(11));
        ASSERT_TRUE(cell->WriteLastValueSeverity(11));
        unit = MakeUnit();
    }
    // The evaluation type is a global that some tests change, so it is put back after each one.
    void TearDown() override {
        g_UserGlobalSettings.AlarmEvalType = savedEvalType;
        UnitTest::TearDown();
    }
    SeverityRec Level(int32_t id) {
        SeverityRec l;
        EXPECT_TRUE(m_File.db->FindSeverityLevel(id, l));
        return l;
    }
    // Reads the row itself, so the checks don't depend on what the cell object believes. The name
    // goes into the statement as text and must be a column of the table.
    int Column(const char* column) {
        return m_File
            .Tool(QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2;")
                      .arg(QLatin1String(column))
                      .arg(cellId))
            .toInt();
    }
    // Counts the lines since the sink was last emptied; each case clears it first, so the number
    // belongs to that case alone.
    int RiseLines() { return int(m_Sink.Messages().filter(QStringLiteral("Severity increased")).size()); }
    MeasValue Value(double seconds, double v) { return dbtest::CellDataFileTest::Value(At(seconds), v); }

    int32_t cellId = 0;
    CDataCell* cell = nullptr;
    std::unique_ptr<CT516_Unit> unit;
    // Initialised when the fixture object is constructed, which is before the test body can change
    // the setting.
    int32_t savedEvalType = g_UserGlobalSettings.AlarmEvalType;
};

TEST_F(T516CollectSeverity, StaticValuesRaiseTheCellOnceAndNoticeTheWorstValue) {
    // Below 2 grade 1, up to 4 grade 2, above grade 3.
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {11, 12, 13}, cell->GetUnit()));
    cell->AdoptLimitPacks(packs);

    // The run without a collector must grade, store and log exactly as the first; only the notice
    // is missing.
    for (bool withNotices : {true, false}) {
        SCOPED_TRACE(withNotices);
        ASSERT_TRUE(cell->WriteMaxSeverity(11));
        ASSERT_TRUE(cell->WriteLastValueSeverity(11));
        m_Sink.Clear();
        AlarmNotifier notifier;
        StaticValueBatch batch(unit.get());
        // The worse value comes first on purpose: 5.0 gives level 13 for the cell and 3.0, the
        // later one, gives 12 for the last value. With the opposite order both columns would hold
        // 13.
        batch.Append(cell, Value(10, 5.0));
        batch.Append(cell, Value(20, 3.0));
        EXPECT_EQ(batch.GetCellCount(), 1u);
        // Starting from -1 shows that Save sets the counts itself.
        int saved = -1, failed = -1, exported = -1;
        EXPECT_TRUE(batch.Save(saved, failed, exported, withNotices ? &notifier : nullptr));
        EXPECT_EQ(saved, 2);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(Column("MaxSeverityId"), 13);
        EXPECT_EQ(Column("LastValSeverityId"), 12);
        EXPECT_EQ(RiseLines(), 1);
        EXPECT_TRUE(m_Sink.Messages().contains(
            QStringLiteral("plant\\Pump\\P1\\Overall Severity increased - L1(11) -> L3(13)")))
            << m_Sink.Messages().join('\n').toStdString();
        if (withNotices) {
            ASSERT_TRUE(notifier.HasPending());
            const AlarmNotifyRecord r = notifier.Machines().at(0).points.at(0).records.at(0);
            EXPECT_EQ(r.cell, cell);
            // The notice names the value that caused the highest level, 5.0 at 10 seconds, and not
            // the last one of the batch.
            EXPECT_EQ(r.time, At(10));
            EXPECT_EQ(r.value, 5.0);
            EXPECT_EQ(r.previousLevel.Id, 11);
            EXPECT_EQ(r.newLevel.Id, 13);
        }
    }
}

TEST_F(T516CollectSeverity, DynamicLevelsAreAppliedAfterEachPass) {
    // With type 1 the highest recorded level stands, so 13 then 11 leaves 13. With type 2 the last
    // one stands, which is 11 again, so there is neither a rise nor a notice.
    struct Case {
        const char* what;
        int evalType;
        std::vector<int32_t> levels; // recorded in this order
        bool notices;
        int32_t severity;  // the cell's afterwards
        int32_t lastValue; // its last-value severity
        int rises;         // lines over two applications
        bool notice;       // a notice made
    };
    const std::vector<Case> cases = {
        {"the highest is kept", 1, {13, 11}, true, 13, 11, 1, true},
        {"the last one is followed", 2, {13, 11}, true, 11, 11, 0, true},
        {"no collector", 1, {13, 12}, false, 13, 12, 1, false},
        {"grade 1 is no alarm", 1, {11}, true, 11, 11, 0, false},
        {"an equal grade keeps the first", 1, {12, 12}, true, 12, 12, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_UserGlobalSettings.AlarmEvalType = k.evalType;
        ASSERT_TRUE(cell->WriteMaxSeverity(11));
        ASSERT_TRUE(cell->WriteLastValueSeverity(11));
        m_Sink.Clear();
        AlarmNotifier notifier;
        SeverityTracker tracker;
        // The time is raised before each call, so the first level is recorded at 2000 and the
        // second at 3000. A notice at 2000 therefore stems from the first, also when both have the
        // same grade.
        double t = 1000;
        for (int32_t id : k.levels)
            tracker.Record(cell, t += 1000, Level(id), DBL_MAX);
        tracker.Apply(k.notices ? &notifier : nullptr);
        // The second call has nothing new to apply. It must not log the rise again, which is why
        // the expected number of lines covers both calls.
        tracker.Apply(k.notices ? &notifier : nullptr);
        EXPECT_EQ(Column("MaxSeverityId"), k.severity);
        EXPECT_EQ(Column("LastValSeverityId"), k.lastValue);
        EXPECT_EQ(RiseLines(), k.rises);
        EXPECT_EQ(notifier.HasPending(), k.notice);
        if (k.notice) {
            const AlarmNotifyRecord r = notifier.Machines().at(0).points.at(0).records.at(0);
            EXPECT_EQ(r.time, 2000);
            EXPECT_EQ(r.previousLevel.Id, 11);
        }
    }
}

// A row that refuses the raised severity leaves the cell at its level, with no line saying it was
// raised; the next pass that meets the level raises the row.
TEST_F(T516CollectSeverity, ARaiseTheRowRefusedIsMadeByTheNextPass) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {11, 12, 13}, cell->GetUnit()));
    cell->AdoptLimitPacks(packs);
    g_UserGlobalSettings.AlarmEvalType = 1;
    struct Case {
        const char* what;
        std::function<void(double)> pass; // one pass meeting grade 3 at the time
    };
    const Case cases[] = {
        {"static values",
         [&](double at) {
             // Batch and tracker are new in each pass, so nothing is carried over; the raise
             // succeeds later only because the next pass meets the level again. Save reports
             // success even while the row refuses the severity.
             StaticValueBatch batch(unit.get());
             batch.Append(cell, Value(at, 5.0));
             int saved = 0, failed = 0, exported = 0;
             EXPECT_TRUE(batch.Save(saved, failed, exported, nullptr));
         }},
        {"dynamic levels",
         [&](double at) {
             SeverityTracker tracker;
             tracker.Record(cell, at * 1000, Level(13), DBL_MAX);
             tracker.Apply(nullptr);
         }},
    };
    double at = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(cell->WriteMaxSeverity(11));
        m_Sink.Clear();
        // The trigger makes only updates of this one column fail, so the values themselves can
        // still be stored during the refused pass.
        m_File.Tool(
            QStringLiteral("CREATE TRIGGER refuse_severity BEFORE UPDATE OF MaxSeverityId ON Tbl_Cell "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        // Each pass gets a later time, 20 and 30 for the first case and 40 and 50 for the second.
        k.pass(at += 10);
        m_File.Tool(QStringLiteral("DROP TRIGGER refuse_severity;"));
        EXPECT_EQ(Column("MaxSeverityId"), 11);
        // The object must stay at 11 together with the row. If it had moved to 13, the next pass
        // would see no rise and the row would keep the old level.
        EXPECT_EQ(cell->GetSeverityId(), 11);
        EXPECT_EQ(RiseLines(), 0) << m_Sink.Messages().join('\n').toStdString();

        k.pass(at += 10);
        EXPECT_EQ(Column("MaxSeverityId"), 13);
        EXPECT_EQ(cell->GetSeverityId(), 13);
        EXPECT_EQ(RiseLines(), 1);
    }
}

} // namespace
