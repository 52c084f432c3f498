// The re-evaluation of cells on a server database whose transaction the server rolls back as a
// deadlock's victim: the cells and the tree show what the rows hold, the progress window tells it,
// and a later write of a cell's row keeps the stored state.
#include "ServerDbSupport.h"

#include "core/ProgramTime.h"
#include "core/texts/StrTreeAction.h"
#include "database/Progress.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"
#include "support/BoxRecordingWindow.h"
#include "tests/model/CellTestSupport.h"

#include <QElapsedTimer>

#include <thread>

using namespace servertest;

namespace {

class ServerReevaluationTest : public ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        m_SavedEvalType = g_UserGlobalSettings.AlarmEvalType;
        g_UserGlobalSettings.AlarmEvalType = 2;
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
        db = NewDatabase();
        ASSERT_TRUE(db->InitNewDatabase()) << Reports();
        int code = 1;
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
        levels = db->GetSeverityLevels();
        ASSERT_GE(levels.size(), 3u);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        point = new CBranch(db.get(), root, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P"));
        ASSERT_TRUE(db->StoreBranch(point));
        root->InsertChildSorted(point);
        // Each cell's last value lies above its upper limit, its row holds no state.
        for (int c = 0; c < 3; ++c) {
            CDataCell* cell = CreateNewDataCell(1, db.get(), point);
            cell->SetName(QStringLiteral("C%1").arg(c));
            point->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell)) << Reports();
            std::vector<std::unique_ptr<LimitsPack>> packs;
            packs.push_back(celltest::MakeLimitsPack(
                LIMIT_PACK_THRESHOLD, {5, 10}, {levels[0].Id, levels[1].Id, levels[2].Id}, cell->GetUnit()));
            cell->AdoptLimitPacks(packs);
            cell->SetSeverityId(-1);
            ASSERT_TRUE(cell->InsertIntoDb()) << Reports();
            std::vector<MeasValue> values(1);
            InitMeasValue(values[0]);
            SetMeasValueType(values[0], 1);
            SetRecordTimeMs(values[0], 86400000.0 * 9000);
            SetMeasValueMain(values[0], 12.0);
            SetMeasValueSeverity(values[0], 0);
            ASSERT_TRUE(db->AppendStatValues(cell, values)) << Reports();
            cells.push_back(cell);
        }
        point->RefreshSeverityUpward();
        std::vector<QString> id(1);
        ASSERT_EQ(db->QueryArrays(QStringLiteral("SELECT CAST(CONNECTION_ID() AS CHAR)"), 1, nullptr,
                                  QString(), 0, 0, {{id.data(), sizeof(QString), COLTYPE_TEXT}}),
                  1)
            << Reports();
        session = id[0];
        watch = ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(watch->Connect(nullptr, nullptr));
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        g_UserGlobalSettings.AlarmEvalType = m_SavedEvalType;
        if (holder)
            holder->Disconnect();
        holder.reset();
        watch.reset();
        db.reset();
        ServerDbTest::TearDown();
    }
    QString RowState(const CDataCell* cell) {
        const QStringList row =
            Column(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1").arg(cell->GetId()));
        return row.size() == 1 ? row[0] : QStringLiteral("no row");
    }
    // The progress window of the evaluation.
    testsupport::BoxRecordingWindow window;
    std::unique_ptr<DB_MySql> db;
    std::unique_ptr<DB_MySql> holder;
    std::unique_ptr<DB_MySql> watch;
    std::vector<SeverityRec> levels;
    CBranch* point = nullptr;
    std::vector<CDataCell*> cells;
    QString session;
    int32_t m_SavedEvalType = 0;
};

// The evaluation stores the first cell's row, then waits for the second's, which another
// workstation holds; that one then asks for the first's, having written more: the server rolls
// back the evaluation, which stops there and leaves the third cell alone.
TEST_F(ServerReevaluationTest, AnEvaluationThatIsADeadlocksVictimLeavesTheCellsAsTheirRowsHoldThem) {
    CDataCell* first = cells[0];
    CDataCell* second = cells[1];
    QStringList many;
    for (int i = 1; i <= 400; ++i)
        many << QStringLiteral("(%1)").arg(i);
    // Without persistent statistics no background transaction of the server joins in.
    ASSERT_NO_FATAL_FAILURE(
        Admin({QStringLiteral("CREATE TABLE Other (N INT) ENGINE=InnoDB STATS_PERSISTENT=0"),
               QStringLiteral("ALTER TABLE Tbl_Cell STATS_PERSISTENT=0")}));
    holder = ServerDbObject(server->Port(), dbName, nullptr);
    ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
    for (const QString& sql :
         {QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO Other VALUES ") + many.join(u','),
          QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(second->GetId())})
        ASSERT_TRUE(holder->Exec(sql)) << sql.toStdString();
    std::atomic<bool> crossed{false};
    std::thread other([&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            if (SessionWaitsForRowLock(*watch, session)) {
                crossed = holder->Exec(
                    QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(first->GetId()));
                return;
            }
            // The server refills its transaction table only when it was not read for a tenth of a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    RecalculateCellsWithProgress(db.get(), &cells);
    other.join();
    ASSERT_TRUE(crossed) << Reports() << sink.Log();
    holder->Disconnect();
    holder.reset();
    EXPECT_NE(Reports().find("Error<1213>"), std::string::npos) << Reports();
    EXPECT_FALSE(db->IsInTransaction());
    // The third cell, after the rollback, wrote nothing that had to be refused.
    const QString third = QStringLiteral("Tbl_Cell_Stat_%1 ").arg(cells[2]->GetId());
    for (const QString& line : sink.logged)
        EXPECT_FALSE(line.contains(QStringLiteral("not written")) && line.contains(third)) << sink.Log();
    for (CDataCell* cell : cells) {
        SCOPED_TRACE(cell->GetName().toStdString());
        EXPECT_EQ(RowState(cell), QStringLiteral("-1"));
        EXPECT_EQ(cell->GetSeverityId(), -1);
        std::vector<MeasValue> values;
        ASSERT_TRUE(db->ReadAllStatValues(cell, values)) << Reports();
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].severity, 0);
    }
    EXPECT_EQ(point->GetSeverityId(), -1);
    QString told = g_strTreeAction.CellsKeepAlarmState;
    for (const CDataCell* cell : cells)
        told += QLatin1Char('\n') + GetTreeItemPath(cell, true);
    EXPECT_EQ(window.boxes, QStringList{told});
    // The row written again, as the commands do after an evaluation, keeps the state its values have.
    ASSERT_TRUE(first->InsertIntoDb()) << Reports();
    EXPECT_EQ(RowState(first), QStringLiteral("-1"));
}

} // namespace
