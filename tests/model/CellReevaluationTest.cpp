// Re-evaluating cells under a recorded progress window on a real file with four static cells
// holding values and limits: the progress shares, the value states in the reopened file, the
// caller's transaction left to the caller; the two severity look-ups; and the reset of a
// cell's graph view to the defaults.
#include "model/alarms/CellReevaluation.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellGraphView.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace {

// What the sqlite3 tool prints: a second connection to the file.
QString Tool(const QString& path, const QString& sql) {
    // The tool runs as a process of its own with its own connection, so it sees committed data and
    // nothing of a transaction still open in the test. If it cannot be started, the output is
    // empty.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Both ways of reporting add the percent to one list, in call order. The worker thread fills the
// list and the test reads it after the join, so no lock is needed.
class RecordingWnd : public I_InfoWnd {
public:
    int SetInfoValue(double percent) override {
        values << percent;
        return 0;
    }
    int SetInfoTextAndValue(const QString&, double percent) override {
        values << percent;
        return 0;
    }
    QList<double> values;
};

// A static cell that records the ranges its reset and evaluation are given.
class RangeCell : public CDataCellWideband {
public:
    using CDataCellWideband::CDataCellWideband;
    bool ResetStoredSeverities(I_InfoWnd* p, double from, double to) override {
        resets.push_back({from, to});
        return CDataCellWideband::ResetStoredSeverities(p, from, to);
    }
    bool EvaluateAlarms(I_InfoWnd* p, double from, double to) override {
        evaluations.push_back({from, to});
        return CDataCellWideband::EvaluateAlarms(p, from, to);
    }
    std::vector<std::pair<double, double>> resets;
    std::vector<std::pair<double, double>> evaluations;
};

class Reevaluation : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        // The creating object goes first, so Open() builds a new one and the tests work on a
        // database read from the file.
        made.reset();
        Open();
        m_SavedEvalType = g_UserGlobalSettings.AlarmEvalType;
        g_UserGlobalSettings.AlarmEvalType = 2;
        // The window is attached before the worker starts and detached after it has ended. Joining
        // at once means that the work is done when RecalculateCellsWithProgress() returns to the
        // test, although it runs on a second thread.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            m_Title = job.title;
            m_Cancellable = job.cancelFlag != nullptr;
            owner.SetProgressWindow(&m_Window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    void TearDown() override {
        // The runner captured this fixture, so it has to be removed first; a later job would write
        // through a dangling pointer.
        SetProgressRunner(nullptr);
        g_UserGlobalSettings.AlarmEvalType = m_SavedEvalType;
        m_Db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    // Replaces the database and the root, so cells have to be looked up again by id afterwards:
    // m_Cells still holds the pointers taken before.
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(m_Root, nullptr);
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(m_Db.get(), parent, type);
        branch->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(branch));
        parent->InsertChildSorted(branch);
        return branch;
    }
    static MeasValue Value(int hour, double main) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        // Hours become milliseconds: hour 2 lies 2 * 3600000 = 7200000 ms after the base time, so
        // the two values of a cell have distinct times.
        v.time = MsToFileTime(1.7e12 + hour * 3600000.0);
        SetMeasValueMain(v, main);
        SetMeasValueSeverity(v, 0);
        return v;
    }
    // Four static cells under "Fan"/"Bearing" whose last values 3, 7, 12 and 7 lie below, between
    // and above the limits 5 and 10 (levels 1, 2 and 4), stored with no severity.
    void AddFourCells() {
        CBranch* machine = AddBranch(m_Root, 2, QStringLiteral("Fan"));
        CBranch* point = AddBranch(machine, 3, QStringLiteral("Bearing"));
        // Against the limits 5 and 10, 3 gives level 1, 7 gives 2, 12 gives 4 and the second 7
        // gives 2 again. A complete evaluation therefore reads back as "1,2,4,2".
        const double lasts[4] = {3, 7, 12, 7};
        for (int i = 0; i < 4; ++i) {
            // The tests cast entries of m_Cells down to RangeCell without a check, so what is
            // added here has to stay of that type.
            auto* cell = new RangeCell(m_Db.get(), point);
            cell->SetName(QStringLiteral("cell %1").arg(i));
            point->InsertChildSorted(cell);
            ASSERT_TRUE(m_Db->AddCell(cell));
            std::vector<std::unique_ptr<LimitsPack>> packs;
            packs.push_back(
                celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {5, 10}, {1, 2, 4}, cell->GetUnit()));
            cell->AdoptLimitPacks(packs);
            ASSERT_TRUE(cell->InsertIntoDb());
            std::vector<MeasValue> values{Value(1, 1), Value(2, lasts[i])};
            ASSERT_TRUE(cell->AppendStaticValues(values));
            m_Cells.push_back(cell);
            m_Ids.push_back(cell->GetId());
        }
    }
    QString CellSeverities() const {
        QStringList ids;
        for (int32_t id : m_Ids)
            ids << QString::number(id);
        return Tool(m_Path,
                    QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT MaxSeverityId "
                                   "FROM Tbl_Cell WHERE ID IN (%1) ORDER BY ID);")
                        .arg(ids.join(QLatin1Char(','))));
    }

    testsupport::TempFolder m_Dir;
    // Open() gives its address to m_Db, so it has to outlive the database; being declared earlier,
    // it is destroyed later.
    celltest::SinkLines m_Sink;
    QString m_Path;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Root = nullptr;
    std::vector<CDataCell*> m_Cells;
    std::vector<int32_t> m_Ids;
    RecordingWnd m_Window;
    QString m_Title;
    // Starts as true, so the check for false can pass only after the runner has seen a job without
    // a cancel flag.
    bool m_Cancellable = true;
    int32_t m_SavedEvalType = 0;
};

TEST_F(Reevaluation, EachCellGetsItsShareAndTheStatesReachTheFile) {
    AddFourCells();
    ASSERT_EQ(CellSeverities(), QStringLiteral("0,0,0,0"));
    std::vector<CDataCell*> withGap = m_Cells;
    RecalculateCellsWithProgress(m_Db.get(), &withGap);
    EXPECT_EQ(m_Title, g_strCommon.Evaluation);
    EXPECT_EQ(m_Title, QStringLiteral("Evaluating"));
    EXPECT_FALSE(m_Cancellable);
    auto* third = static_cast<RangeCell*>(m_Cells[2]);
    ASSERT_EQ(third->resets.size(), 1u);
    // Four cells share 100 percent, 25 each, so the third covers 50 to 75. The reset takes the
    // first tenth of that, 2.5, and the evaluation the rest from 52.5 to 75.
    EXPECT_DOUBLE_EQ(third->resets[0].first, 50);
    EXPECT_DOUBLE_EQ(third->resets[0].second, 52.5);
    ASSERT_EQ(third->evaluations.size(), 1u);
    EXPECT_DOUBLE_EQ(third->evaluations[0].first, 52.5);
    EXPECT_DOUBLE_EQ(third->evaluations[0].second, 75);
    EXPECT_DOUBLE_EQ(static_cast<RangeCell*>(m_Cells[3])->evaluations[0].second, 100);
    for (double v : m_Window.values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }

    // The value states in the file, read by a fresh object.
    EXPECT_EQ(CellSeverities(), QStringLiteral("1,2,4,2"));
    m_Db.reset();
    Open();
    std::vector<MeasValue> stored;
    ASSERT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(m_Ids[2]), stored));
    ASSERT_EQ(stored.size(), 2u);
    // Values carry a state of their own: this cell holds 1, below the limit 5, and 12, above the
    // limit 10.
    EXPECT_EQ(stored[0].severity, 1);
    EXPECT_EQ(stored[1].severity, 4);
}

TEST_F(Reevaluation, MissingEntriesAreSkippedAndMissingArgumentsDoNothing) {
    AddFourCells();
    std::vector<CDataCell*> cells{m_Cells[0], nullptr, m_Cells[2], nullptr};
    RecalculateCellsWithProgress(m_Db.get(), &cells);
    EXPECT_EQ(CellSeverities(), QStringLiteral("1,0,4,0"));
    EXPECT_DOUBLE_EQ(static_cast<RangeCell*>(m_Cells[2])->resets[0].first, 50);
    // The runner sets the title for each job it gets; if it is still empty after the two calls, no
    // job was started.
    m_Title.clear();
    RecalculateCellsWithProgress(nullptr, &cells);
    RecalculateCellsWithProgress(m_Db.get(), nullptr);
    EXPECT_TRUE(m_Title.isEmpty());
}

TEST_F(Reevaluation, InsideTheCallersTransactionNothingIsCommitted) {
    AddFourCells();
    ASSERT_TRUE(m_Db->BeginTransaction());
    RecalculateCellsWithProgress(m_Db.get(), &m_Cells);
    // The evaluation has to notice the open transaction and leave it open; ending it would also
    // settle the caller's other work.
    EXPECT_TRUE(m_Db->IsInTransaction());
    EXPECT_EQ(CellSeverities(), QStringLiteral("0,0,0,0")) << "a second connection sees nothing yet";
    ASSERT_TRUE(m_Db->CommitTransaction());
    EXPECT_EQ(CellSeverities(), QStringLiteral("1,2,4,2"));
}

// SQLite ends the evaluation's transaction itself (as after a full disk or an I/O error) while
// the second cell's row is written: the third is not evaluated, and what memory shows of each
// cell is what the file holds, read again by another connection and by a fresh tree.
TEST_F(Reevaluation, ATransactionTheDatabaseEndedLeavesTheCellsAsTheFileHoldsThem) {
    AddFourCells();
    std::vector<CDataCell*> three(m_Cells.begin(), m_Cells.begin() + 3);
    // RAISE(ROLLBACK) ends the whole transaction and not just the failing statement, so what was
    // already written for the first cell is lost too. The trigger is stored in the file, so it
    // acts on the connection of m_Db as well.
    Tool(m_Path, QStringLiteral("CREATE TRIGGER end_u BEFORE UPDATE ON Tbl_Cell WHEN NEW.ID = %1 "
                                "BEGIN SELECT RAISE(ROLLBACK, 'x'); END;")
                     .arg(m_Ids[1]));
    // Tool() reports no errors, so the trigger is counted; without it the evaluation would not be
    // interrupted.
    ASSERT_EQ(Tool(m_Path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger';")),
              QStringLiteral("1"));

    EXPECT_FALSE(RecalculateCellsWithProgress(m_Db.get(), &three, false));
    EXPECT_FALSE(m_Db->IsInTransaction());

    QStringList shown;
    for (CDataCell* cell : m_Cells)
        shown << QString::number(cell->GetSeverityId());
    EXPECT_EQ(CellSeverities().toStdString(), shown.join(QLatin1Char(',')).toStdString());
    // The fixed text tells that memory and file agree on the state before the evaluation, not on a
    // partial one such as "1,0,0,0".
    EXPECT_EQ(CellSeverities().toStdString(), "0,0,0,0");
    m_Db.reset();
    Open();
    for (size_t i = 0; i < m_Ids.size(); ++i) {
        CDataCell* again = m_Db->FindCell(m_Ids[i]);
        ASSERT_NE(again, nullptr) << i;
        EXPECT_EQ(QString::number(again->GetSeverityId()).toStdString(), shown[qsizetype(i)].toStdString())
            << i;
    }
}

TEST_F(Reevaluation, TheNextSeverityLevelFollowsTheSeverityNotTheListOrder) {
    const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 2u);
    const SeverityRec* least = &levels[0];
    const SeverityRec* most = &levels[0];
    for (const SeverityRec& l : levels) {
        if (l.Severity < least->Severity)
            least = &l;
        if (l.Severity > most->Severity)
            most = &l;
    }
    SeverityRec next;
    ASSERT_TRUE(GetNextSeverityLevel(m_Db.get(), least->Id, next));
    EXPECT_GT(next.Severity, least->Severity);
    SeverityRec untouched;
    // A marker: the look-ups below fail, and the 77 checked at the end shows that they leave the
    // caller's record alone.
    untouched.Id = 77;
    EXPECT_FALSE(FindNextSeverityLevel(m_Db.get(), most->Id, untouched)) << "the most severe has no next";
    EXPECT_FALSE(GetNextSeverityLevel(m_Db.get(), 0, untouched));
    EXPECT_FALSE(GetNextSeverityLevel(m_Db.get(), 9999, untouched));
    EXPECT_FALSE(GetNextSeverityLevel(nullptr, least->Id, untouched));
    EXPECT_EQ(untouched.Id, 77);
}

TEST(SeverityIdForValue, FindsTheLevelOfAValue) {
    std::vector<SeverityRec> levels(3);
    const int32_t severities[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        levels[size_t(i)].Id = 10 + i;
        levels[size_t(i)].Severity = severities[i];
    }
    // An exact match gives its own level: 2 gives id 11. Above the highest level the last one is
    // taken, so 9 gives 12; 0 and negative values give -1. The 3 falls in the gap between 2 and 4
    // and is expected to give the first level, id 10, not its neighbour 11.
    const std::pair<int32_t, int32_t> cases[] = {{3, 10}, {0, -1}, {-2, -1}, {9, 12},
                                                 {2, 11}, {4, 12}, {1, 10}};
    for (auto [value, id] : cases)
        EXPECT_EQ(GetSeverityIdForValue(&levels, value), id) << value;
    const std::vector<SeverityRec> none;
    EXPECT_EQ(GetSeverityIdForValue(&none, 3), -1);
    EXPECT_EQ(GetSeverityIdForValue(nullptr, 3), -1);
    std::vector<SeverityRec> high(1);
    high[0].Id = 5;
    high[0].Severity = 3;
    EXPECT_EQ(GetSeverityIdForValue(&high, 1), 5) << "below the first level";
}

TEST_F(Reevaluation, ResetCellGraphViewStoresTheDefaultsInTheFile) {
    AddFourCells();
    CDataCell* cell = m_Cells[1];
    GraphView* view = cell->GetGraphView();
    view->Grid = 3;
    view->WaterfallAngle = 45;
    view->LegendPos = 6;
    view->SpecYdBRange = 60;
    // The changed settings are written first, so the defaults found after reopening can only be
    // there because the reset stored them.
    ASSERT_TRUE(cell->InsertIntoDb());
    ASSERT_EQ(ResetCellGraphView(cell), 1);
    EXPECT_EQ(ResetCellGraphView(nullptr), 0);
    const int32_t id = cell->GetId();
    m_Db.reset();
    Open();
    CDataCell* again = m_Db->FindCell(id);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetGraphView(), nullptr);
    const GraphView defaults;
    EXPECT_EQ(again->GetGraphView()->ToText(), defaults.ToText());
    // Fixed numbers besides the comparison with a new GraphView, so a change of the defaults
    // themselves is noticed.
    EXPECT_EQ(again->GetGraphView()->Grid, 0);
    EXPECT_EQ(again->GetGraphView()->WaterfallAngle, -1);
}

} // namespace

namespace {

TEST(ResetCellGraphView, AFailedWriteIsNoSuccess) {
    celltest::TestCell cell(nullptr, 5);
    cell.GetGraphView()->Grid = 3;
    cell.saveResult = false;
    EXPECT_EQ(ResetCellGraphView(&cell), 0);
    EXPECT_EQ(cell.saves, 1);
    EXPECT_EQ(cell.GetGraphView()->Grid, 0) << "the view is reset all the same";
    cell.saveResult = true;
    // The view already holds the defaults here, yet the answer is 1: it follows the write and not
    // whether something was changed.
    EXPECT_EQ(ResetCellGraphView(&cell), 1);
}

} // namespace
