// Deletions of a database window on the private MariaDB server while another connection holds a
// lock on the data, under a short lock wait, or crosses them in a deadlock: the first lock wait or
// deadlock ends the command, and the one text it shows is true of what the database holds
// afterwards.
#include "BoxAnswerer.h"
#include "ServerShellSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/dbwindow/DbAdvancedDelete.h"
#include "app/dbwindow/DbReduceData.h"
#include "app/tree/DBTree.h"
#include "app/tree/DeleteMeas.h"
#include "core/ActionProgress.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/server/DB_MySql.h"
#include "database_server/ServerDbSupport.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr double kDay9000 = 86400000.0 * 9000;

class ServerLockStopTest : public servertest::ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(servertest::OpenServerShell(m_app, m_frame));
        m_db = NewDatabase();
        ASSERT_TRUE(m_db->InitNewDatabase());
        int code = 1;
        ASSERT_TRUE(m_db->CheckAndLoad(&code, nullptr));
    }
    void TearDown() override {
        if (m_holder)
            m_holder->Disconnect();
        m_holder.reset();
        servertest::CloseServerShell(m_app, m_frame);
        m_db.reset();
        m_app.reset();
        ServerDbTest::TearDown();
    }

    // A point under the root with cells of the type, each with values or unpacked records a
    // minute apart.
    CBranch* AddPoint(const QString& name, int cellType, int cellCount, int records) {
        auto* root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
        auto* point = new CBranch(m_db.get(), root, BRANCH_POINT_1D);
        point->SetName(name);
        EXPECT_TRUE(m_db->StoreBranch(point));
        root->InsertChildSorted(point);
        for (int c = 0; c < cellCount; ++c) {
            CDataCell* cell = CreateNewDataCell(cellType, m_db.get(), point);
            cell->SetName(QStringLiteral("%1 C%2").arg(name).arg(c));
            point->InsertChildSorted(cell);
            EXPECT_TRUE(m_db->AddCell(cell));
            cells.push_back(cell);
            for (int i = 0; i < records; ++i) {
                if (CDataCellDynamic* dyn = cell->AsDynamic()) {
                    int32_t id = 0;
                    DynSample s[2] = {{1.f + float(i), 0}, {2.f, 1}};
                    EXPECT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(kDay9000 + i * 60000.0), 2, 0.5,
                                                          25.0, 0, 0, s, 1.f, 3, 0));
                } else {
                    std::vector<MeasValue> values(1);
                    InitMeasValue(values[0]);
                    SetMeasValueType(values[0], 1);
                    SetRecordTimeMs(values[0], kDay9000 + 1000.0 * i);
                    SetMeasValueMain(values[0], 5.0);
                    EXPECT_TRUE(m_db->AppendStatValues(cell, values));
                }
            }
        }
        return point;
    }
    void OpenWindow() {
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame->AddDatabaseWindow(m_child));
        sink.reports.clear();
        sink.logged.clear();
    }
    // Another workstation's connection holds the lock of the statements until the test ends.
    void HoldLock(std::initializer_list<QString> statements) {
        m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(m_holder->Exec(QStringLiteral("BEGIN")));
        for (const QString& sql : statements)
            ASSERT_TRUE(m_holder->Exec(sql)) << sql.toStdString();
    }
    void LetGo() {
        m_holder->Disconnect();
        m_holder.reset();
    }
    int Count(const QString& fromWhere) {
        const QStringList n = Column(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere);
        return n.size() == 1 ? n[0].toInt() : -1;
    }
    bool TableExists(const QString& table) {
        return Count(
                   QStringLiteral("information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
                       .arg(dbName, table)) == 1;
    }
    // The one text shown: the busy text and what the work did; with lockWaits, the statements
    // that waited out the lock, as the log holds them.
    void ExpectBusyToldOnce(const QString& done, int lockWaits = -1) {
        ASSERT_EQ(sink.reports.size(), 1u) << sink.Log();
        EXPECT_EQ(sink.reports[0].toStdString(),
                  QStringLiteral("%1\n\n%2").arg(QString(g_strDb.LongWorkBusy), done).toStdString());
        if (lockWaits >= 0) {
            EXPECT_EQ(
                std::count_if(sink.logged.begin(), sink.logged.end(),
                              [](const QString& l) { return l.contains(QStringLiteral("Error<1205>")); }),
                lockWaits)
                << sink.Log();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_child.isNull()) << "the window went with a lock wait";
        EXPECT_TRUE(m_db->IsConnected());
        EXPECT_FALSE(m_db->ConnectionWasLost());
    }
    // The tree's deletion of stored readings, as its command runs it.
    void DeleteMeasurements(double from, double to) {
        const LongWorkBound longWork(m_db.get(), g_strDb.LongWorkUndone);
        CDeleteMeas action;
        action.m_Cells = cells;
        action.m_pOwner = m_child;
        action.m_From = from;
        action.m_To = to;
        IActionProgressObj progress;
        action.Run(&progress);
    }

    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<DB_MySql> m_db;
    std::unique_ptr<DB_MySql> m_holder;
    QPointer<CDBChild> m_child;
    std::vector<CDataCell*> cells;
};

} // namespace

// One dynamic cell of many records, every record under another connection's row lock: the
// measurement delete and the reduction each wait once, not once a record, and change nothing.
TEST_F(ServerLockStopTest, ADynamicCellUnderARowLockWaitsOnceAndKeepsItsRecords) {
    constexpr int kRecords = 12;
    AddPoint(QStringLiteral("P1"), 7, 1, kRecords);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QString table = m_db->GetDynTableName(cells[0]);
    const QStringList before = servertest::TableChecksums(server->Port(), dbName);
    ASSERT_NO_FATAL_FAILURE(HoldLock({QStringLiteral("SELECT ID FROM %1 FOR UPDATE").arg(table)}));
    enum class Command { DeleteMeasurements, Reduce };
    for (const Command command : {Command::DeleteMeasurements, Command::Reduce}) {
        SCOPED_TRACE(command == Command::Reduce ? "reduction" : "measurement delete");
        sink.reports.clear();
        sink.logged.clear();
        modaltest::BoxAnswerer boxes(QMessageBox::Yes);
        QElapsedTimer took;
        took.start();
        QString done;
        if (command == Command::DeleteMeasurements) {
            DeleteMeasurements(-DBL_MAX, DBL_MAX);
            done = g_strDb.LongWorkUndone;
        } else {
            ReduceDataParams reduce;
            reduce.cells.assign(cells.begin(), cells.end());
            reduce.dateLimit = kDay9000 + 86400000.0;
            reduce.rules.rules[2] = {true, 0.0, 0.0, 86400000.0};
            m_child->Run(&CDBChild::RunReduceDataWorker, m_child, QStringLiteral("Reduce"), &reduce, false);
            done = FormatString(g_strDb.LongWorkCellsDone, 0, 1);
        }
        EXPECT_LT(took.elapsed(), 30000);
        ExpectBusyToldOnce(done, 1);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(Count(table), kRecords);
    }
    LetGo();
    EXPECT_EQ(servertest::TableChecksums(server->Port(), dbName).join(u'\n').toStdString(),
              before.join(u'\n').toStdString());
}

// The measurement delete of a cell with limits meets the lock in the severity writes that follow
// its delete (a record outside the deleted span is held): the deletion is undone, as told.
TEST_F(ServerLockStopTest, AMeasurementDeleteStoppedInItsSeverityWritesIsUndoneWhole) {
    constexpr int kRecords = 10;
    AddPoint(QStringLiteral("P1"), 3, 1, 3);
    AddPoint(QStringLiteral("P2"), 7, 1, kRecords);
    CDataCell* dyn = cells[1];
    LimPackVect packs;
    auto* pack = new LimitsPack;
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->unit = dyn->GetUnit();
    pack->limits.Add(new SDS_DOUBLE(1.0));
    packs.limVect.Add(pack);
    dyn->SetLimitPacks(packs);
    ASSERT_TRUE(dyn->HasActiveLimits());
    ASSERT_TRUE(dyn->InsertIntoDb());
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QString table = m_db->GetDynTableName(dyn);
    const QStringList before = servertest::TableChecksums(server->Port(), dbName);
    ASSERT_NO_FATAL_FAILURE(HoldLock(
        {QStringLiteral("SELECT ID FROM %1 WHERE ID = (SELECT MAX(ID) FROM %1) FOR UPDATE").arg(table)}));
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    // The first half of the records, and the static cell's values.
    DeleteMeasurements(kDay9000 - 1000, kDay9000 + 4.5 * 60000.0);
    ExpectBusyToldOnce(g_strDb.LongWorkUndone);
    LetGo();
    EXPECT_EQ(Count(table), kRecords);
    EXPECT_EQ(Count(m_db->GetStatTableName(cells[0])), 1);
    EXPECT_EQ(servertest::TableChecksums(server->Port(), dbName).join(u'\n').toStdString(),
              before.join(u'\n').toStdString());
}

// The advanced delete meets the lock on a cell's row in the severity evaluation after the cell's
// values went: that cell keeps its values, the cells before it stay done, the text counts those,
// and no success follows it; the last cell too.
TEST_F(ServerLockStopTest, AnAdvancedDeleteStoppedAfterACellsDeleteCountsTheCellsDone) {
    constexpr int kCells = 3;
    AddPoint(QStringLiteral("P1"), 3, kCells, 3);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    AdvDelCriterion all;
    all.from = kDay9000 - 1000;
    all.to = kDay9000 + 10000;
    all.minimum = -1000;
    all.maximum = 1000;
    all.unit = cells.front()->GetUnit();
    for (CDataCell* cell : cells)
        all.cellIds.push_back(cell->GetId());
    for (int locked = 1; locked < kCells; ++locked) {
        SCOPED_TRACE(locked);
        ASSERT_NO_FATAL_FAILURE(HoldLock({QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE")
                                              .arg(cells[size_t(locked)]->GetId())}));
        sink.reports.clear();
        sink.logged.clear();
        modaltest::BoxAnswerer boxes(QMessageBox::Yes);
        m_child->RunAdvancedDelete({all});
        ExpectBusyToldOnce(FormatString(g_strDb.LongWorkCellsDone, locked, kCells));
        // Only the question before the work.
        EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        LetGo();
        // A cell's three values are one stored block.
        for (int c = 0; c < kCells; ++c)
            EXPECT_EQ(Count(m_db->GetStatTableName(cells[size_t(c)])), c < locked ? 0 : 1) << c;
    }
}

// The tree delete of two points, P2 first: a writer's lock on the row of P1's second cell is met
// in P1's transaction, before anything of it is dropped, and P1 stays whole; a reader's open
// transaction on a table of P2 is met by its drop after P2's commit: P2 stays deleted, its tables
// left unreachable, named in the log and dropped at the next open, and P1 is not begun. The text
// says so either way.
TEST_F(ServerLockStopTest, ATreeDeleteStoppedAtAnItemsSecondCellKeepsThatItemWhole) {
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader of P2's table" : "a row lock on P1's second cell");
        CBranch* first = AddPoint(QStringLiteral("P1"), 3, 3, 3);
        CBranch* second = AddPoint(QStringLiteral("P2"), 7, 2, 2);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        auto tablesOf = [&](CBranch* point, std::vector<int32_t>& ids) {
            std::vector<QString> tables;
            for (uint64_t i = 0; i < point->GetChildCount(); ++i) {
                auto* cell = dynamic_cast<CDataCell*>(point->GetChild(i));
                ids.push_back(cell->GetId());
                tables.push_back(cell->IsDynamic() ? m_db->GetDynTableName(cell)
                                                   : m_db->GetStatTableName(cell));
            }
            return tables;
        };
        std::vector<int32_t> firstCells, secondCells;
        const std::vector<QString> firstTables = tablesOf(first, firstCells);
        const std::vector<QString> secondTables = tablesOf(second, secondCells);
        if (reader)
            ASSERT_NO_FATAL_FAILURE(
                HoldLock({QStringLiteral("SELECT COUNT(*) FROM %1").arg(secondTables[0])}));
        else
            ASSERT_NO_FATAL_FAILURE(HoldLock(
                {QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(firstCells[1])}));
        CDBTree* tree = m_child->GetTree();
        ASSERT_NE(tree, nullptr);
        tree->ExpandItemFully(m_db->GetTreeRoot());
        QCoreApplication::processEvents();
        tree->ClearSelection();
        tree->SetRowSelected(tree->RowOfItem(first), true);
        tree->SetRowSelected(tree->RowOfItem(second), true);
        modaltest::BoxAnswerer boxes(QMessageBox::Yes);
        tree->DeleteSelection();
        ExpectBusyToldOnce(FormatString(g_strDb.LongWorkItemsDeletedWhole, 1, 2));
        // Only the question before the work.
        EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        LetGo();
        EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Name LIKE 'P_' ORDER BY Name")),
                  QStringList{QStringLiteral("P1")});
        for (int32_t id : secondCells)
            EXPECT_EQ(Count(QStringLiteral("Tbl_Cell WHERE ID = %1").arg(id)), 0) << id;
        for (const QString& table : secondTables) {
            EXPECT_EQ(TableExists(table), reader) << table.toStdString();
            if (reader) {
                EXPECT_EQ(Count(table), 0) << table.toStdString();
                EXPECT_TRUE(
                    sink.Logged(QStringLiteral("The table %1 of a deleted cell was not dropped").arg(table)))
                    << sink.Log();
            }
        }
        for (int32_t id : firstCells)
            EXPECT_EQ(Count(QStringLiteral("Tbl_Cell WHERE ID = %1").arg(id)), 1) << id;
        for (const QString& table : firstTables) {
            EXPECT_TRUE(TableExists(table)) << table.toStdString();
            EXPECT_EQ(Count(table), 1) << table.toStdString();
        }
        if (reader) {
            // The next open drops what was left, and only that.
            auto again = servertest::ServerDbObject(server->Port(), dbName, nullptr);
            int code = 1;
            ASSERT_TRUE(again->Connect(&code, nullptr) && again->CheckAndLoad(&code, nullptr));
            for (const QString& table : secondTables)
                EXPECT_FALSE(TableExists(table)) << table.toStdString();
            EXPECT_EQ(Count(QStringLiteral("Tbl_Cell_Drops")), 0);
            for (const QString& table : firstTables)
                EXPECT_EQ(Count(table), 1) << table.toStdString();
        }
        TearDown();
        SetUp();
        cells.clear();
    }
}

// The text of a tree delete that another workstation's lock stopped says what it deleted: a
// reader of a table of the last item is met by that table's drop after the item's commit, and
// every item stays deleted, the table left empty for a later open; a writer's lock on the row of
// the only item's second cell is met before anything is deleted. One text, nothing after it.
TEST_F(ServerLockStopTest, ATreeDeleteStoppedByALockTellsWhatItDeleted) {
    struct Case {
        const char* name;
        int points;
        bool reader;
        QString told;
        QStringList kept;
    };
    const Case cases[] = {
        {"a reader of the last item's table", 2, true, g_strDb.LongWorkItemsAllDeleted, {}},
        {"a row lock on the only item's cell",
         1,
         false,
         QStringLiteral("%1\n\n%2")
             .arg(QString(g_strDb.LongWorkBusy), QString(g_strDb.LongWorkItemsNoneDeleted)),
         {QStringLiteral("P1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CBranch*> points;
        for (int p = 0; p < c.points; ++p)
            points.push_back(AddPoint(QStringLiteral("P%1").arg(p + 1), 7, 2, 2));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // The first point is deleted last.
        auto* firstCell = dynamic_cast<CDataCell*>(points[0]->GetChild(0));
        auto* secondCell = dynamic_cast<CDataCell*>(points[0]->GetChild(1));
        const QString table = m_db->GetDynTableName(firstCell);
        if (c.reader)
            ASSERT_NO_FATAL_FAILURE(HoldLock({QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)}));
        else
            ASSERT_NO_FATAL_FAILURE(
                HoldLock({QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE")
                              .arg(secondCell->GetId())}));
        CDBTree* tree = nullptr;
        ASSERT_NO_FATAL_FAILURE(servertest::SelectTreePoints(m_child, points, tree));
        modaltest::BoxAnswerer boxes(QMessageBox::Yes);
        tree->DeleteSelection();
        QCoreApplication::processEvents();
        ASSERT_EQ(sink.reports.size(), 1u) << sink.Log();
        EXPECT_EQ(sink.reports[0].toStdString(), c.told.toStdString());
        // Only the question before the work.
        EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        LetGo();
        EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Name LIKE 'P_' ORDER BY Name")),
                  c.kept);
        EXPECT_EQ(m_db->GetTreeRoot()->GetChildCount(), uint64_t(c.kept.size()));
        EXPECT_TRUE(TableExists(table));
        EXPECT_EQ(Count(table), c.reader ? 0 : 2);
        TearDown();
        SetUp();
        cells.clear();
    }
}

// The tree delete of three points, P3 first: P2's delete and another workstation's work wait for
// each other's rows, and the server rolls back P2's transaction as the deadlock's victim. P3
// stays deleted; P2 and P1 stay in the file, the tree shows them again, and the failure is told.
TEST_F(ServerLockStopTest, ATreeDeleteWhoseItemIsADeadlocksVictimKeepsThatItemAndTheRest) {
    // Long enough for the other side to cross the delete while it waits.
    ODBC_Server::SetServerLongWorkWaitS(60);
    std::vector<CBranch*> points;
    for (int p = 0; p < 3; ++p)
        points.push_back(AddPoint(QStringLiteral("P%1").arg(p + 1), 7, 2, 2));
    std::vector<int32_t> keptCells;
    for (CBranch* point : {points[0], points[1]})
        for (uint64_t i = 0; i < point->GetChildCount(); ++i)
            keptCells.push_back(point->GetChild(i)->AsDbItem()->GetId());
    const int32_t crossedCell = points[1]->GetChild(0)->AsDbItem()->GetId();
    const int32_t waitedCell = points[1]->GetChild(1)->AsDbItem()->GetId();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    QStringList many;
    for (int i = 1; i <= 400; ++i)
        many << QStringLiteral("(%1)").arg(i);
    // The other side has written more: the server rolls back the delete.
    ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("CREATE TABLE Other (N INT) ENGINE=InnoDB")}));
    ASSERT_NO_FATAL_FAILURE(
        HoldLock({QStringLiteral("INSERT INTO Other VALUES ") + many.join(u','),
                  QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(waitedCell)}));
    std::atomic<bool> crossed{false};
    // Once the delete waits for P2's second cell, the other side asks for its first.
    std::thread other([&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            const bool waiting =
                !servertest::ServerColumn(
                     server->Port(), dbName,
                     QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = "
                                    "'%1' AND INFO LIKE 'DELETE FROM Tbl_Cell WHERE Id = %2%'")
                         .arg(dbName)
                         .arg(waitedCell))
                     .isEmpty();
            if (waiting) {
                crossed = m_holder->Exec(
                    QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(crossedCell));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    CDBTree* tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(servertest::SelectTreePoints(m_child, points, tree));
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    tree->DeleteSelection();
    other.join();
    ASSERT_TRUE(crossed);
    LetGo();
    EXPECT_NE(Reports().find("Error<1213>"), std::string::npos) << Reports();
    EXPECT_FALSE(m_db->IsInTransaction());
    const QStringList kept{QStringLiteral("P1"), QStringLiteral("P2")};
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Name LIKE 'P_' ORDER BY Name")), kept);
    for (int32_t id : keptCells)
        EXPECT_EQ(Count(QStringLiteral("Tbl_Cell WHERE ID = %1").arg(id)), 1) << id;
    // The tree's rows show what the file kept.
    QStringList shown;
    for (int row = 0; row < tree->GetRowCount(); ++row)
        if (I_TreeItem* item = tree->GetRowItem(row); item && item->GetParent() == m_db->GetTreeRoot())
            shown << item->GetName();
    shown.sort();
    EXPECT_EQ(shown, kept) << shown.join(u',').toStdString();
    // The connection writes again outside any transaction.
    EXPECT_EQ(m_db->WriteOnlineLock(QStringLiteral("WORKSHOP")), 1) << Reports();
    // The question, then the warning.
    ASSERT_EQ(boxes.boxes.size(), 2u) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.boxes.back().text, g_strCommon.MsgActionFailed);
}
