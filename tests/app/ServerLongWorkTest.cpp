// Long maintenance of a database window on the private MariaDB server that stops answering
// (SIGSTOP) part way, under a short long-work bound: the one text of the lost connection says
// what the command kept, and the database, read again once the server goes on, holds just that.
// An online start on a window whose session the server killed says only the loss.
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
#include "core/texts/StrDb.h"
#include "database/DbHelpers.h"
#include "database/DbTransaction.h"
#include "database/server/DB_MySql.h"
#include "database_server/ServerDbSupport.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/ProgramPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Every message box while it lives: its text kept, answered Yes where it asks.
class LongWorkBoxes {
public:
    LongWorkBoxes() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_handled || !box->isVisible())
                return;
            m_handled = box;
            texts << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->buttons().front()->click();
        });
        m_poll.start(10);
    }
    QStringList texts;

private:
    QTimer m_poll;
    QPointer<QWidget> m_handled;
};

constexpr int kItems = 12;

class ServerLongWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        static std::atomic<int> counter{0};
        dbName = QStringLiteral("long_%1_%2").arg(::getpid()).arg(counter++);
        ASSERT_NO_FATAL_FAILURE(servertest::OpenServerShell(m_app, m_frame));
    }
    void TearDown() override {
        servertest::CloseServerShell(m_app, m_frame);
        m_holder.reset();
        m_db.reset();
        m_app.reset();
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        if (server)
            server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName)});
    }

    std::unique_ptr<DB_MySql> Object(IDbError* sink) {
        return servertest::ServerDbObject(server->Port(), dbName, sink);
    }

    // The plant: points P00.. under the root, each with a cell of the type and a few values or
    // unpacked records (no cell for type 0), a minute apart. Opened in a database window.
    void MakePlant(int cellType, int records = 3) {
        m_db = Object(&sink);
        ASSERT_TRUE(m_db->CreateOnServer());
        ASSERT_TRUE(m_db->CreateNewSchema(nullptr));
        ASSERT_TRUE(m_db->InitNewDatabase());
        int code = 1;
        ASSERT_TRUE(m_db->CheckAndLoad(&code, nullptr));
        auto* root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
        for (int p = 0; p < kItems; ++p) {
            auto* point = new CBranch(m_db.get(), root, BRANCH_POINT_1D);
            point->SetName(QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(m_db->StoreBranch(point));
            root->InsertChildSorted(point);
            points.push_back(point);
            if (cellType == 0)
                continue;
            CDataCell* cell = CreateNewDataCell(cellType, m_db.get(), point);
            point->InsertChildSorted(cell);
            ASSERT_TRUE(m_db->AddCell(cell));
            cells.push_back(cell);
            for (int i = 0; i < records; ++i) {
                if (CDataCellDynamic* dyn = cell->AsDynamic()) {
                    int32_t id = 0;
                    DynSample s[2] = {{1.f + float(i), 0}, {2.f, 1}};
                    ASSERT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(86400000.0 * 9000 + i * 60000.0),
                                                          2, 0.5, 25.0, 0, 0, s, 1.f, 3, 0));
                } else {
                    std::vector<MeasValue> values(1);
                    InitMeasValue(values[0]);
                    SetMeasValueType(values[0], 1);
                    SetRecordTimeMs(values[0], 86400000.0 * 9000 + 1000.0 * i);
                    SetMeasValueMain(values[0], 5.0);
                    ASSERT_TRUE(m_db->AppendStatValues(cell, values));
                }
            }
        }
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame->AddDatabaseWindow(m_child));
        sink.reports.clear();
    }

    // A query's first column through a connection of the test's own.
    QStringList Column(const QString& sql) { return servertest::ServerColumn(server->Port(), dbName, sql); }
    // The first write of a kind on the table that the condition (on OLD or NEW) lets through waits
    // for a lock the test holds, so that the server is stopped at that known point of the work,
    // inside a statement and never in a commit, whatever the timing. The lock is let go by
    // ReleaseHeld once the server goes on.
    void HoldWrite(const QString& table, std::initializer_list<const char*> kinds,
                   const QString& condition = QStringLiteral("TRUE")) {
        const QString lock = QStringLiteral("hold_") + dbName;
        if (!m_holder) {
            m_holder = Object(nullptr);
            ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
            int32_t taken = 0;
            ASSERT_TRUE(m_holder->Row(QStringLiteral("SELECT GET_LOCK('%1', 0)").arg(lock),
                                      {{&taken, 4, COLTYPE_INT}}));
            ASSERT_EQ(taken, 1);
        }
        QStringList hold{QStringLiteral("USE %1").arg(dbName)};
        for (const char* kind : kinds)
            hold << QStringLiteral("CREATE TRIGGER hold_%1_%2 BEFORE %2 ON %1 FOR EACH ROW "
                                   "SET @h = IF(%3, GET_LOCK('%4', 120), 0)")
                        .arg(table, QLatin1String(kind), condition, lock);
        QString error;
        ASSERT_TRUE(server->Admin(hold, &error)) << error.toStdString();
    }
    // True while the held write waits.
    std::function<bool()> Held(DB_MySql& reader) {
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                           "AND STATE = 'User lock'")
                .arg(dbName);
        return [&reader, sql] {
            int32_t waiting = 0;
            return reader.QueryRow(sql, {{&waiting, 4, COLTYPE_INT}}) == 1 && waiting > 0;
        };
    }
    void ReleaseHeld() { m_holder.reset(); }

    // Runs the command; once partWay answers true (asked on a thread of its own), the server stops
    // until the command has ended. The window goes with its lost connection.
    void RunStoppedPartWay(const std::function<void()>& command, const std::function<bool()>& partWay) {
        EXPECT_TRUE(servertest::RunWithServerPausedWhen(*server, command, partWay))
            << "the command ended before it was stopped";
        ExpectWindowGone();
    }
    // The window's tree with every point selected.
    void SelectAllPoints(CDBTree*& tree) { servertest::SelectTreePoints(m_child, points, tree); }
    // The stopped session rolls back once the server goes on: what the database holds is read
    // after its session has ended.
    void WaitForStoppedSession(DB_MySql& reader) {
        QElapsedTimer waited;
        waited.start();
        for (int32_t others = 1; others > 0 && waited.elapsed() < 20000;) {
            others = -1;
            reader.QueryRow(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                               "AND ID <> CONNECTION_ID()")
                    .arg(dbName),
                {{&others, 4, COLTYPE_INT}});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The window goes with its lost connection.
    void ExpectWindowGone() {
        QElapsedTimer waited;
        waited.start();
        while (m_child && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(m_child.isNull()) << "the window stays on the lost connection";
    }

    // The one text shown: the loss, the server's reason, what was kept, and that the window went.
    void ExpectToldOnce(const LongWorkBoxes& boxes, const QString& kept) {
        ASSERT_EQ(sink.reports.size(), 1u) << [&] {
            std::string all;
            for (const QString& r : sink.reports)
                all += "\n  [" + r.toStdString() + "]";
            return all;
        }();
        const QString& text = sink.reports[0];
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())))
            << text.toStdString();
        const QString end = QStringLiteral("\n\n%1\n\n%2").arg(kept, QString(g_strDb.LostConnectionClosed));
        EXPECT_TRUE(text.endsWith(end)) << text.toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }

    odbctest::MariaDbServer* server = nullptr;
    QString dbName;
    odbctest::LoggingSink sink;
    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<DB_MySql> m_db;
    // The connection that holds the lock of HoldWrite.
    std::unique_ptr<DB_MySql> m_holder;
    QPointer<CDBChild> m_child;
    std::vector<CBranch*> points;
    std::vector<CDataCell*> cells;
};

} // namespace

// The compression is one transaction: stopped after it rewrote records, nothing of it stays.
TEST_F(ServerLongWorkTest, ACompressionStoppedPartWayTellsThatNothingWasChangedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakePlant(7));
    QStringList tables;
    for (CDataCell* cell : cells)
        tables << m_db->GetDynTableName(cell);
    // Stopped at the first rewrite of the fifth cell's records: four cells rewritten.
    ASSERT_NO_FATAL_FAILURE(HoldWrite(tables[4], {"UPDATE", "INSERT"}));
    QString unpacked;
    for (const QString& table : tables)
        unpacked += (unpacked.isEmpty() ? QString() : QStringLiteral(" + ")) +
                    QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE Flags & 1 = 0)").arg(table);
    const QString unpackedSql = QStringLiteral("SELECT ") + unpacked;
    ASSERT_EQ(Column(unpackedSql), QStringList{QString::number(3 * kItems)});
    const QStringList before = servertest::TableChecksums(server->Port(), dbName);
    auto reader = Object(nullptr);
    ASSERT_TRUE(reader->Connect(nullptr, nullptr));
    LongWorkBoxes boxes;
    RunStoppedPartWay([&] { m_child->CompressDynamicData(); }, Held(*reader));
    ReleaseHeld();
    WaitForStoppedSession(*reader);
    reader->Disconnect();
    ExpectToldOnce(boxes, g_strDb.LongWorkUndone);
    EXPECT_EQ(Column(unpackedSql), QStringList{QString::number(3 * kItems)});
    EXPECT_EQ(servertest::TableChecksums(server->Port(), dbName).join(u'\n').toStdString(),
              before.join(u'\n').toStdString());
}

// The tree's deletion commits each selected item, from the last selected row up: stopped while
// it deletes the fourth item's tree row, the text counts the three items that stay deleted and
// says what the database holds of the fourth, its cell's table and row kept or not.
TEST_F(ServerLongWorkTest, ATreeDeletionStoppedPartWayTellsHowManyItemsStayDeleted) {
    ASSERT_NO_FATAL_FAILURE(MakePlant(3));
    ASSERT_NO_FATAL_FAILURE(
        HoldWrite(QStringLiteral("Tbl_Tree"), {"DELETE"}, QStringLiteral("OLD.Name = 'P08'")));
    const QString pointsSql = QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Name LIKE 'P__' ORDER BY Name");
    ASSERT_EQ(Column(pointsSql).size(), kItems);
    // Read before the work: a cell that the deletion reached is destroyed with its delete, even
    // when the transaction that held it is undone later.
    const QString table = m_db->GetStatTableName(cells[8]);
    const int32_t cellId = cells[8]->GetId();
    CDBTree* tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectAllPoints(tree));
    auto reader = Object(nullptr);
    ASSERT_TRUE(reader->Connect(nullptr, nullptr));
    LongWorkBoxes boxes;
    RunStoppedPartWay([&] { tree->DeleteSelection(); }, Held(*reader));
    ReleaseHeld();
    WaitForStoppedSession(*reader);
    reader->Disconnect();
    // The question first, then nothing but the loss.
    ASSERT_FALSE(boxes.texts.isEmpty());
    boxes.texts.removeFirst();
    QStringList kept;
    for (int p = 0; p <= 8; ++p)
        kept << QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(Column(pointsSql), kept);
    const bool tableKept =
        Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                              "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER('%1')")
                   .arg(table)) == QStringList{QStringLiteral("1")};
    const bool rowKept = Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(cellId)) ==
                         QStringList{QStringLiteral("1")};
    // The item under way drops its tables only once it committed: it is whole.
    EXPECT_TRUE(tableKept && rowKept) << "the item under way lost its cell";
    const QString told =
        tableKept && rowKept ? g_strDb.LongWorkItemsDeletedWhole : g_strDb.LongWorkItemsDeleted;
    ExpectToldOnce(boxes, FormatString(told, 3, kItems));
}

// The advanced delete and the reduction write each cell's values in a transaction of their own:
// stopped part way, the text counts the cells done, those hold what the command left of their
// three values, the later ones all three.
TEST_F(ServerLongWorkTest, CellCommandsStoppedPartWayTellHowManyCellsAreDone) {
    struct Case {
        const char* name;
        size_t leftInADoneCell;
        bool asks; // a question before the work
    };
    const Case cases[] = {{"advanced delete", 0, true}, {"reduction", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakePlant(3));
        std::vector<int32_t> ids;
        QStringList tables;
        for (CDataCell* cell : cells) {
            ids.push_back(cell->GetId());
            tables << m_db->GetStatTableName(cell);
        }
        // Every value, of the same size and a second apart.
        AdvDelCriterion all;
        all.cellIds = ids;
        all.from = 86400000.0 * 9000 - 1000;
        all.to = 86400000.0 * 9000 + 10000;
        all.minimum = -1000;
        all.maximum = 1000;
        all.unit = cells.front()->GetUnit();
        ReduceDataParams reduce;
        reduce.cells.assign(cells.begin(), cells.end());
        reduce.dateLimit = 86400000.0 * 9000 + 100000;
        reduce.rules.rules[0] = {true, 10.0, 0.0, 86400000.0};
        // Stopped at the fifth cell's first write: four cells done.
        ASSERT_NO_FATAL_FAILURE(HoldWrite(tables[4], {"UPDATE", "INSERT", "DELETE"}));
        auto reader = Object(nullptr);
        ASSERT_TRUE(reader->Connect(nullptr, nullptr));
        LongWorkBoxes boxes;
        RunStoppedPartWay(
            [&] {
                if (c.asks)
                    m_child->RunAdvancedDelete({all});
                else
                    m_child->Run(&CDBChild::RunReduceDataWorker, m_child, QStringLiteral("Reduce"), &reduce,
                                 false);
            },
            Held(*reader));
        ReleaseHeld();
        WaitForStoppedSession(*reader);
        reader->Disconnect();
        if (c.asks) {
            ASSERT_FALSE(boxes.texts.isEmpty());
            boxes.texts.removeFirst();
        }
        auto again = Object(nullptr);
        int code = 1;
        ASSERT_TRUE(again->Connect(nullptr, nullptr) && again->CheckAndLoad(&code, nullptr));
        // The window took the tree with it: the cells are found by their ids.
        std::vector<size_t> held;
        for (const int32_t id : ids) {
            std::vector<MeasValue> values;
            EXPECT_TRUE(again->ReadAllStatValues(again->FindCell(id), values));
            held.push_back(values.size());
        }
        const auto done = int(std::find(held.begin(), held.end(), 3u) - held.begin());
        EXPECT_EQ(done, 4);
        EXPECT_EQ(std::count(held.begin(), held.end(), c.leftInADoneCell), done);
        ExpectToldOnce(boxes, FormatString(g_strDb.LongWorkCellsDone, done, kItems));
        again->CloseDatabase();
        TearDown();
        SetUp();
        points.clear();
        cells.clear();
        sink.reports.clear();
    }
}

// The online start of a window whose session the server killed while it was idle: the loss is
// the one text, the window goes, and no computer is left marked as collecting.
TEST_F(ServerLongWorkTest, AnOnlineStartOnAKilledSessionIsToldOnceAndLocksNothing) {
    ASSERT_NO_FATAL_FAILURE(MakePlant(3));
    // The checks before the lock find the collector program.
    testsupport::TempFolder programs;
    QFile collector(programs.file(GetStornetExeName()));
    ASSERT_TRUE(collector.open(QIODevice::WriteOnly));
    collector.close();
    platform::SetProgramFolderForTesting(programs.path());
    struct ProgramFolderReset {
        ~ProgramFolderReset() { platform::SetProgramFolderForTesting(QString()); }
    } programFolderReset;
    QString session;
    ASSERT_EQ(m_db->QueryRow(QStringLiteral("SELECT CONNECTION_ID()"), {{&session, 0, COLTYPE_TEXT}}), 1);
    QString error;
    ASSERT_TRUE(server->Admin({QStringLiteral("KILL ") + session}, &error)) << error.toStdString();
    LongWorkBoxes boxes;
    EXPECT_FALSE(m_child->CheckBeforeOnlineStart(QStringLiteral("Start")));
    ExpectWindowGone();
    ASSERT_EQ(sink.reports.size(), 1u) << sink.Log();
    EXPECT_TRUE(sink.reports[0].startsWith(
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())))
        << sink.reports[0].toStdString();
    EXPECT_TRUE(sink.reports[0].endsWith(g_strDb.LostConnectionClosed)) << sink.reports[0].toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT OnlineLock FROM Tbl_Info")), QStringList{QString()});
}

// The tree's deletion of items without data tables of their own: each item goes in its own
// transaction, so the one under way at the stop is kept whole, and the text says no more.
TEST_F(ServerLongWorkTest, ATreeDeletionStoppedPartWaySaysTheItemUnderWayWasKept) {
    ASSERT_NO_FATAL_FAILURE(MakePlant(0));
    // Stopped while it deletes the fourth item's row: three items gone.
    ASSERT_NO_FATAL_FAILURE(
        HoldWrite(QStringLiteral("Tbl_Tree"), {"DELETE"}, QStringLiteral("OLD.Name = 'P08'")));
    const QString pointsSql = QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Name LIKE 'P__' ORDER BY Name");
    CDBTree* tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectAllPoints(tree));
    auto reader = Object(nullptr);
    ASSERT_TRUE(reader->Connect(nullptr, nullptr));
    LongWorkBoxes boxes;
    RunStoppedPartWay([&] { tree->DeleteSelection(); }, Held(*reader));
    ReleaseHeld();
    WaitForStoppedSession(*reader);
    reader->Disconnect();
    ASSERT_FALSE(boxes.texts.isEmpty());
    boxes.texts.removeFirst();
    EXPECT_EQ(Column(pointsSql).size(), kItems - 3);
    ExpectToldOnce(boxes, FormatString(g_strDb.LongWorkItemsDeletedWhole, 3, kItems));
}

// Maintenance while another connection holds a lock on the sixth item's rows or table: the work
// ends on the lock wait, well inside the connection's own wait, with one plain text of what it
// did, which is what the database holds; the connection and the window stay.
TEST_F(ServerLongWorkTest, MaintenanceUnderALockHeldElsewhereIsToldOnceAndKeepsTheConnection) {
    const QStringList rowLock{QStringLiteral("BEGIN"), QStringLiteral("SELECT ID FROM %1 FOR UPDATE")};
    const QStringList tableLock{QStringLiteral("LOCK TABLES %1 WRITE")};
    ReduceDataParams reduce;
    reduce.dateLimit = 86400000.0 * 9000 + 1000000;
    reduce.rules.rules[2] = {true, 0.0, 0.0, 86400000.0};
    AdvDelCriterion all;
    all.from = 86400000.0 * 9000 - 1000;
    all.to = 86400000.0 * 9000 + 10000;
    all.minimum = -1000;
    all.maximum = 1000;
    enum class Command { Compress, Reduce, AdvancedDelete, TreeDelete, DeleteMeasurements };
    struct Case {
        const char* name;
        Command command;
        const QStringList* lock; // %1: the table of the sixth item
        // What each item holds done and not done; the items done, and the text that counts them.
        int heldDone;
        int heldKept;
        int done;
        QString told;
    };
    const QString undone = g_strDb.LongWorkUndone;
    const Case cases[] = {
        {"compression, row lock", Command::Compress, &rowLock, 6, 6, 0, undone},
        {"compression, table lock", Command::Compress, &tableLock, 6, 6, 0, undone},
        {"reduction, row lock", Command::Reduce, &rowLock, 2, 6, 5,
         FormatString(g_strDb.LongWorkCellsDone, 5, kItems)},
        // A cell's three values are one stored block.
        {"advanced delete, row lock", Command::AdvancedDelete, &rowLock, 0, 1, 5,
         FormatString(g_strDb.LongWorkCellsDone, 5, kItems)},
        // One transaction over all cells: none loses a value.
        {"measurement delete, row lock", Command::DeleteMeasurements, &rowLock, 0, 1, 0, undone},
        // The delete of a tree row reads past the held row: the first item already waits.
        {"tree delete, row lock", Command::TreeDelete, &rowLock, 0, 1, 0, g_strDb.LongWorkItemsNoneDeleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.command) {
        case Command::Compress:
        case Command::Reduce:
            ASSERT_NO_FATAL_FAILURE(MakePlant(7, 6));
            break;
        case Command::AdvancedDelete:
        case Command::DeleteMeasurements:
            ASSERT_NO_FATAL_FAILURE(MakePlant(3));
            break;
        case Command::TreeDelete:
            ASSERT_NO_FATAL_FAILURE(MakePlant(0));
            break;
        }
        // The rows of each item: its records, its values, or its tree row.
        auto table = [&](int item) {
            switch (c.command) {
            case Command::Compress:
            case Command::Reduce:
                return m_db->GetDynTableName(cells[size_t(item)]);
            case Command::AdvancedDelete:
            case Command::DeleteMeasurements:
                return m_db->GetStatTableName(cells[size_t(item)]);
            case Command::TreeDelete:
                break;
            }
            return QStringLiteral("Tbl_Tree WHERE Name = '%1'").arg(points[size_t(item)]->GetName());
        };
        const QStringList before = servertest::TableChecksums(server->Port(), dbName);
        auto holder = Object(nullptr);
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        for (const QString& sql : *c.lock)
            ASSERT_TRUE(holder->Exec(QString(sql).replace(QStringLiteral("%1"), table(5))));
        CDBTree* tree = nullptr;
        if (c.command == Command::TreeDelete) {
            ASSERT_NO_FATAL_FAILURE(SelectAllPoints(tree));
        }
        std::vector<int32_t> ids;
        for (CDataCell* cell : cells)
            ids.push_back(cell->GetId());
        LongWorkBoxes boxes;
        QElapsedTimer took;
        took.start();
        switch (c.command) {
        case Command::Compress:
            m_child->CompressDynamicData();
            break;
        case Command::Reduce:
            reduce.cells.assign(cells.begin(), cells.end());
            m_child->Run(&CDBChild::RunReduceDataWorker, m_child, QStringLiteral("Reduce"), &reduce, false);
            break;
        case Command::AdvancedDelete:
            all.cellIds = ids;
            all.unit = cells.front()->GetUnit();
            m_child->RunAdvancedDelete({all});
            break;
        case Command::TreeDelete:
            tree->DeleteSelection();
            break;
        case Command::DeleteMeasurements: {
            // The tree's command runs the action so, under the tally of a single transaction.
            const LongWorkBound longWork(m_db.get(), g_strDb.LongWorkUndone);
            CDeleteMeas action;
            action.m_Cells = cells;
            action.m_pOwner = m_child;
            IActionProgressObj progress;
            action.Run(&progress);
            break;
        }
        }
        const qint64 ms = took.elapsed();
        holder->Disconnect();
        EXPECT_LT(ms, 120000);
        ASSERT_EQ(sink.reports.size(), 1u)
            << QStringList(sink.reports.begin(), sink.reports.end()).join(u'|').toStdString();
        EXPECT_EQ(sink.reports[0].toStdString(),
                  QStringLiteral("%1\n\n%2").arg(QString(g_strDb.LongWorkBusy), c.told).toStdString());
        // Only the question before the work.
        if (c.command == Command::AdvancedDelete || c.command == Command::TreeDelete) {
            ASSERT_FALSE(boxes.texts.isEmpty());
            boxes.texts.removeFirst();
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(m_child.isNull()) << "the window went with a lock wait";
        EXPECT_TRUE(m_db->IsConnected());
        EXPECT_FALSE(m_db->ConnectionWasLost());
        if (c.command == Command::Compress) {
            EXPECT_EQ(servertest::TableChecksums(server->Port(), dbName).join(u'\n').toStdString(),
                      before.join(u'\n').toStdString());
        } else {
            auto reader = Object(nullptr);
            ASSERT_TRUE(reader->Connect(nullptr, nullptr));
            std::vector<int32_t> held, expected;
            for (int item = 0; item < kItems; ++item) {
                int32_t n = -1;
                reader->QueryRow(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table(item)),
                                 {{&n, 4, COLTYPE_INT}});
                held.push_back(n);
                const bool done = c.command == Command::TreeDelete ? item >= kItems - c.done : item < c.done;
                expected.push_back(done ? c.heldDone : c.heldKept);
            }
            EXPECT_EQ(held, expected);
        }
        TearDown();
        SetUp();
        points.clear();
        cells.clear();
        sink.reports.clear();
    }
}

// A compression begun on a server that has stopped answering did nothing, and says so.
TEST_F(ServerLongWorkTest, ACompressionOnASilentServerIsNotDone) {
    ASSERT_NO_FATAL_FAILURE(MakePlant(7));
    const servertest::ShortConnectWait shortWait;
    server->Pause();
    bool compressed = true;
    {
        const LongWorkBound longWork(m_db.get(), g_strDb.LongWorkUndone);
        compressed = m_db->CompressDynamicRecords(nullptr);
    }
    server->Resume();
    EXPECT_FALSE(compressed);
    EXPECT_TRUE(m_db->ConnectionWasLost());
}

// Maintenance on a server that stops answering part way, with the program's own long-work bound:
// the user is out within about a minute, told what was kept. The server goes on after 75 s at the
// latest, so that a longer wait shows as a failure, not as a hung test.
TEST_F(ServerLongWorkTest, MaintenanceOnAStoppedServerEndsWithinAMinute) {
    ODBC_Server::SetServerLongWorkWaitS(ODBC_Server::kServerLongWorkWaitS);
    ASSERT_NO_FATAL_FAILURE(MakePlant(7));
    QStringList tables;
    for (CDataCell* cell : cells)
        tables << m_db->GetDynTableName(cell);
    ASSERT_NO_FATAL_FAILURE(HoldWrite(tables[4], {"UPDATE", "INSERT"}));
    auto reader = Object(nullptr);
    ASSERT_TRUE(reader->Connect(nullptr, nullptr));
    const std::function<bool()> partWay = Held(*reader);
    std::atomic<bool> ended{false};
    std::atomic<qint64> stoppedAt{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread watcher([&] {
        while (!ended && clock.elapsed() < 60000 && stoppedAt < 0) {
            if (partWay()) {
                server->Pause();
                stoppedAt = clock.elapsed();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        while (!ended && stoppedAt >= 0 && clock.elapsed() - stoppedAt < 75000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server->Resume();
    });
    LongWorkBoxes boxes;
    m_child->CompressDynamicData();
    const qint64 endedAt = clock.elapsed();
    ended = true;
    watcher.join();
    ReleaseHeld();
    WaitForStoppedSession(*reader);
    reader->Disconnect();
    ASSERT_GE(stoppedAt.load(), 0) << "the command ended before it was stopped";
    EXPECT_LT(endedAt - stoppedAt, 60000);
    ExpectWindowGone();
    ExpectToldOnce(boxes, g_strDb.LongWorkUndone);
}

// The reduction of dynamic records stopped while it deletes a cell's records: the cell under way
// keeps all of its records, the text counts the cells reduced, and only those lost records.
TEST_F(ServerLongWorkTest, ADynamicReductionStoppedPartWayKeepsTheCellUnderWayWhole) {
    constexpr int kRecords = 6;
    ASSERT_NO_FATAL_FAILURE(MakePlant(7, kRecords));
    QStringList tables;
    for (CDataCell* cell : cells)
        tables << m_db->GetDynTableName(cell);
    ReduceDataParams reduce;
    reduce.cells.assign(cells.begin(), cells.end());
    reduce.dateLimit = 86400000.0 * 9000 + 1000000;
    // One group of all but the last record, which is a group of its own.
    reduce.rules.rules[2] = {true, 0.0, 0.0, 86400000.0};
    // Stopped at the second cell's first delete.
    ASSERT_NO_FATAL_FAILURE(HoldWrite(tables[1], {"DELETE"}));
    auto reader = Object(nullptr);
    ASSERT_TRUE(reader->Connect(nullptr, nullptr));
    LongWorkBoxes boxes;
    RunStoppedPartWay(
        [&] {
            m_child->Run(&CDBChild::RunReduceDataWorker, m_child, QStringLiteral("Reduce"), &reduce, false);
        },
        Held(*reader));
    ReleaseHeld();
    WaitForStoppedSession(*reader);
    std::vector<int> held;
    for (const QString& table : tables) {
        int32_t n = -1;
        reader->QueryRow(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {{&n, 4, COLTYPE_INT}});
        held.push_back(n);
    }
    reader->Disconnect();
    const auto done = int(std::find(held.begin(), held.end(), kRecords) - held.begin());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(std::count(held.begin(), held.begin() + done, 2), done) << ::testing::PrintToString(held);
    EXPECT_EQ(std::count(held.begin() + done, held.end(), kRecords), kItems - done);
    ExpectToldOnce(boxes, FormatString(g_strDb.LongWorkCellsDone, done, kItems));
}
