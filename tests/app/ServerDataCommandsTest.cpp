// Commands of a database window on the sample plant copied onto the private MariaDB server: a
// paste of machines keeps their bearings; the data list's delete, the backup and the tree's delete
// under another connection's lock or on a server that stops answering tell one plain text, and the
// database then holds what the text says.
#include "TreeTestSupport.h"

#include "ServerShellSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "controls/ListSelection.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database_server/ServerDbSupport.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Every modal window while it lives: a box's text kept and answered Yes where it asks; a file
// dialog given the file.
class ModalAnswers {
public:
    explicit ModalAnswers(QString file = QString()) : m_file(std::move(file)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_handled || !modal->isVisible())
                return;
            m_handled = modal;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->buttons().front())->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                files->setDirectory(QFileInfo(m_file).absolutePath());
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QFileInfo(m_file).fileName());
                QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
            }
        });
        m_poll.start(10);
    }
    QStringList texts;

private:
    QString m_file;
    QTimer m_poll;
    QPointer<QWidget> m_handled;
};

std::string Joined(const std::vector<QString>& texts) {
    std::string all;
    for (const QString& t : texts)
        all += "\n  [" + t.toStdString() + "]";
    return all;
}

class ServerDataCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        static std::atomic<int> counter{0};
        dbName = QStringLiteral("datacmd_%1_%2").arg(::getpid()).arg(counter++);
        ASSERT_NO_FATAL_FAILURE(servertest::OpenServerShell(m_app, m_frame));
        const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_file = treetest::TreePlant::Open(path);
        ASSERT_TRUE(m_file && m_file->GetTreeRoot());
    }
    void TearDown() override {
        servertest::CloseServerShell(m_app, m_frame);
        m_db.reset();
        m_app.reset();
        if (m_file)
            m_file->CloseDatabase();
        if (server) {
            server->Resume();
            server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName)});
        }
    }

    std::unique_ptr<DB_MySql> Object(IDbError* errors) {
        return servertest::ServerDbObject(server->Port(), dbName, errors);
    }
    // The sample plant's tables and data on the server, opened in a database window.
    void OpenSampleOnServer() {
        auto target = Object(&sink);
        ASSERT_TRUE(target->CreateOnServer()) << Joined(sink.reports);
        target->Disconnect();
        I_Db::CopyContext copy;
        copy.target = target.get();
        copy.withData = true;
        ASSERT_TRUE(m_file->CopyTablesTo(copy) && copy.done) << Joined(sink.reports);
        target.reset();
        m_db = Object(&sink);
        int code = 1;
        ASSERT_TRUE(m_db->Connect(&code, nullptr) && m_db->CheckAndLoad(&code, nullptr))
            << Joined(sink.reports);
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame->AddDatabaseWindow(m_child));
        sink.reports.clear();
    }
    // A query's first column through a connection of the test's own.
    QStringList Column(const QString& sql) { return servertest::ServerColumn(server->Port(), dbName, sql); }
    // A connection of the test's own that ran the statements and holds what they took.
    std::unique_ptr<DB_MySql> Holding(const QStringList& statements) {
        auto holder = Object(nullptr);
        EXPECT_TRUE(holder->Connect(nullptr, nullptr));
        for (const QString& sql : statements)
            EXPECT_TRUE(holder->Exec(sql)) << sql.toStdString();
        return holder;
    }
    // The first dynamic cell of the loaded tree with at least that many records.
    CDataCellDynamic* DynamicCellWith(uint64_t records) {
        std::vector<I_TreeItem*> open{m_db->GetTreeRoot()};
        while (!open.empty()) {
            I_TreeItem* item = open.back();
            open.pop_back();
            if (auto* cell = dynamic_cast<CDataCell*>(item); cell && cell->AsDynamic()) {
                uint64_t count = 0;
                if (cell->GetDataCount(count) && count >= records)
                    return cell->AsDynamic();
            }
            for (uint64_t i = 0; i < item->GetChildCount(); ++i)
                open.push_back(item->GetChild(i));
        }
        return nullptr;
    }
    // Runs the command; the server stops once a write that the trigger slows is under way, and
    // goes on once the command has ended and its session is gone.
    void RunStoppedInSlowedWrite(const QString& table, const char* kind,
                                 const std::function<void()>& command) {
        QString error;
        ASSERT_TRUE(server->Admin({QStringLiteral("USE %1").arg(dbName),
                                   QStringLiteral("CREATE TRIGGER slow_%1 BEFORE %1 ON %2 FOR EACH ROW SET "
                                                  "@s = SLEEP(1)")
                                       .arg(QLatin1String(kind), table)},
                                  &error))
            << error.toStdString();
        auto reader = Object(nullptr);
        ASSERT_TRUE(reader->Connect(nullptr, nullptr));
        const bool stopped = servertest::RunWithServerPausedWhen(*server, command, [&] {
            QString statement;
            return reader->QueryRow(QStringLiteral("SELECT INFO FROM information_schema.PROCESSLIST "
                                                   "WHERE INFO LIKE 'SET @s = SLEEP%'"),
                                    {{&statement, 0, COLTYPE_TEXT}}) == 1;
        });
        ASSERT_TRUE(stopped) << "the command ended before the server stopped";
        // The stopped session ends (and rolls back) once the server goes on.
        QElapsedTimer waited;
        waited.start();
        for (int32_t others = 1; others > 0 && waited.elapsed() < 20000;) {
            others = -1;
            reader->QueryRow(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = "
                                            "'%1' AND ID <> CONNECTION_ID()")
                                 .arg(dbName),
                             {{&others, 4, COLTYPE_INT}});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The one text of the lost connection, with what the command did.
    void ExpectLossToldOnce(const QString& done) {
        ASSERT_EQ(sink.reports.size(), 1u) << Joined(sink.reports);
        const QString& text = sink.reports[0];
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n") + done)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("DBase"))) << text.toStdString();
    }
    // The count of the cell's records as the server holds them: a query read before the window
    // may go with its tree.
    std::function<QString()> RecordsOf(CDataCell* cell) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CellId = %2")
                                .arg(m_db->GetDynTableName(cell))
                                .arg(cell->GetId());
        return [this, sql] { return Column(sql).value(0); };
    }

    // The sample on the server, its first dynamic cell of three records or more in the window's
    // data list with the first three rows selected.
    struct ListedRecords {
        CLBDataList* list = nullptr;
        QString table;
        std::function<QString()> count;
        QString before;
    };
    void ListThreeRecords(ListedRecords& listed) {
        ASSERT_NO_FATAL_FAILURE(OpenSampleOnServer());
        CDataCellDynamic* cell = DynamicCellWith(3);
        ASSERT_NE(cell, nullptr);
        listed.table = m_db->GetDynTableName(cell);
        listed.count = RecordsOf(cell);
        listed.before = listed.count();
        listed.list = m_child->GetDataList();
        ASSERT_NE(listed.list, nullptr);
        listed.list->SetCell(cell, true);
        ClearListSelection(listed.list);
        SelectListItems(listed.list, {0, 1, 2});
        ASSERT_EQ(listed.list->GetRows().size(), size_t(listed.before.toInt()));
    }

    odbctest::MariaDbServer* server = nullptr;
    QString dbName;
    odbctest::LoggingSink sink;
    testsupport::TempFolder m_folder;
    std::unique_ptr<DB_SQLite> m_file;
    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<DB_MySql> m_db;
    QPointer<CDBChild> m_child;
};

// Both sites of the sample pasted with their readings onto an empty server database's root: every
// bearing of theirs is stored there, under the copy of its point, and read back after reopening.
TEST_F(ServerDataCommandsTest, APasteOfMachinesIntoAServerDatabaseKeepsTheirBearings) {
    auto target = Object(&sink);
    ASSERT_TRUE(target->CreateOnServer()) << Joined(sink.reports);
    ASSERT_TRUE(target->CreateNewSchema(nullptr));
    ASSERT_TRUE(target->InitNewDatabase());
    int code = 1;
    ASSERT_TRUE(target->CheckAndLoad(&code, nullptr));
    I_TreeItem* root = m_file->GetTreeRoot();
    std::vector<I_DB_TreeItem*> sites;
    for (uint64_t i = 0; i < root->GetChildCount(); ++i)
        sites.push_back(dynamic_cast<I_DB_TreeItem*>(root->GetChild(i)));
    ASSERT_EQ(sites.size(), 2u);
    TreeCopyJob job;
    job.sources = &sites;
    job.target = dynamic_cast<I_DB_TreeItem*>(target->GetTreeRoot());
    job.copyData = true;
    CDBTree::RunPasteTask(nullptr, job);
    ASSERT_EQ(job.result, 1) << Joined(sink.reports);
    target->CloseDatabase();
    target.reset();

    // Each point's bearings by its path, on the file and on the server reopened.
    const auto bearingsByPath = [](I_TreeItem* top) {
        std::map<QString, QStringList> out;
        std::vector<std::pair<I_TreeItem*, QString>> open{{top, QString()}};
        while (!open.empty()) {
            auto [item, path] = open.back();
            open.pop_back();
            if (auto* branch = dynamic_cast<CBranch*>(item)) {
                std::vector<BearingRec> bearings;
                if (branch->GetBearings(bearings))
                    for (const BearingRec& b : bearings)
                        out[path] << b.Name;
                for (uint64_t i = 0; i < item->GetChildCount(); ++i)
                    open.push_back({item->GetChild(i), path + u'\\' + item->GetChild(i)->GetName()});
            }
        }
        return out;
    };
    const std::map<QString, QStringList> expected = bearingsByPath(root);
    ASSERT_FALSE(expected.empty());
    auto again = Object(&sink);
    ASSERT_TRUE(again->Connect(&code, nullptr) && again->CheckAndLoad(&code, nullptr));
    EXPECT_EQ(bearingsByPath(again->GetTreeRoot()), expected);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree_Bearings")),
              QStringList{QString::number(14)});
    // And their channel sensors: six rows an item, as in the file.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree_Sensors s JOIN Tbl_Tree t ON t.ID = s.TreeId "
                              "WHERE t.Parent <> 0")),
        QStringList{QString::number(228)});
    again->CloseDatabase();
}

// The data list's delete of three records, one of them locked by another connection: one plain
// text, and all three are kept (one transaction); the window and the connection stay.
TEST_F(ServerDataCommandsTest, TheDataListsDeleteUnderARowLockIsToldOnceAndDeletesNothing) {
    ListedRecords listed;
    ASSERT_NO_FATAL_FAILURE(ListThreeRecords(listed));
    CLBDataList* list = listed.list;
    auto holder =
        Holding({QStringLiteral("BEGIN"), QStringLiteral("SELECT ID FROM %1 WHERE ID = %2 FOR UPDATE")
                                              .arg(listed.table)
                                              .arg(list->GetRows()[0].id)});
    ModalAnswers boxes;
    QElapsedTimer took;
    took.start();
    list->OnCommand(CLBDataList::ID_DATALIST_DELETE);
    EXPECT_LT(took.elapsed(), 30000);
    holder->Disconnect();
    EXPECT_EQ(
        sink.reports,
        std::vector<QString>{
            QStringLiteral("%1\n\n%2").arg(QString(g_strDb.LongWorkBusy), QString(g_strDb.LongWorkUndone))})
        << Joined(sink.reports);
    EXPECT_EQ(boxes.texts, QStringList{g_strCommon.msgReallyDelete});
    EXPECT_EQ(listed.count(), listed.before);
    EXPECT_EQ(list->GetRows().size(), size_t(listed.before.toInt()));
    EXPECT_FALSE(m_child.isNull());
    EXPECT_TRUE(m_db->IsConnected());
}

// The same delete on a server that stops answering while it deletes: the loss told once, with
// nothing deleted once the server goes on.
TEST_F(ServerDataCommandsTest, TheDataListsDeleteOnAStoppedServerIsToldOnceAndDeletesNothing) {
    ListedRecords listed;
    ASSERT_NO_FATAL_FAILURE(ListThreeRecords(listed));
    CLBDataList* list = listed.list;
    ModalAnswers boxes;
    ASSERT_NO_FATAL_FAILURE(RunStoppedInSlowedWrite(
        listed.table, "DELETE", [&] { list->OnCommand(CLBDataList::ID_DATALIST_DELETE); }));
    ExpectLossToldOnce(g_strDb.LongWorkUndone);
    EXPECT_EQ(boxes.texts, QStringList{g_strCommon.msgReallyDelete});
    EXPECT_EQ(listed.count(), listed.before);
}

// A backup while another connection holds the records' table: one plain text that says the
// backup was not made, and no file at the chosen path that Restore could take for a backup.
TEST_F(ServerDataCommandsTest, ABackupUnderATableLockIsToldOnceAndLeavesNoFile) {
    ASSERT_NO_FATAL_FAILURE(OpenSampleOnServer());
    CDataCellDynamic* cell = DynamicCellWith(1);
    ASSERT_NE(cell, nullptr);
    auto holder = Holding({QStringLiteral("LOCK TABLES %1 WRITE").arg(m_db->GetDynTableName(cell))});
    const QString path = m_folder.file(QStringLiteral("plant.bkp"));
    {
        ModalAnswers boxes(path);
        m_frame->GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        holder->Disconnect();
        EXPECT_EQ(boxes.texts, QStringList{g_strCommon.qryBackupWithData});
    }
    const QString failed =
        FormatString(g_strCommon.msgTreeBackupFailed, m_db->GetName(), path) + u'\n' + g_strDb.BackupNotMade;
    EXPECT_EQ(sink.reports,
              std::vector<QString>{QStringLiteral("%1\n\n%2").arg(QString(g_strDb.LongWorkBusy), failed)})
        << Joined(sink.reports);
    for (const char* end : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(end))) << end;
    EXPECT_FALSE(m_child.isNull());
    EXPECT_TRUE(m_db->IsConnected());
}

// A backup on a server that has stopped answering: besides the text of the connection, that no
// backup was made is said once, and nothing is left at the chosen path.
TEST_F(ServerDataCommandsTest, ABackupOnAStoppedServerSaysThatNoBackupWasMade) {
    ASSERT_NO_FATAL_FAILURE(OpenSampleOnServer());
    const servertest::ShortConnectWait shortWait;
    const QString path = m_folder.file(QStringLiteral("stopped.bkp"));
    QStringList told;
    {
        ModalAnswers boxes(path);
        server->Pause();
        m_frame->GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        server->Resume();
        told = boxes.texts;
    }
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.takeFirst(), g_strCommon.qryBackupWithData);
    for (const QString& report : sink.reports)
        told << report;
    const QString failed =
        FormatString(g_strCommon.msgTreeBackupFailed, m_db->GetName(), path) + u'\n' + g_strDb.BackupNotMade;
    EXPECT_EQ(told.filter(failed).size(), 1) << told.join(u'|').toStdString();
    for (const char* end : {"", "-wal", ".partial"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(end))) << end;
}

// The tree's delete of a machine on a server that has stopped answering: one plain text of the
// loss, no driver record, no other box, and the machine still there once the server goes on.
TEST_F(ServerDataCommandsTest, ATreeDeleteOnAStoppedServerIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenSampleOnServer());
    CDBTree* tree = m_child->GetTree();
    ASSERT_NE(tree, nullptr);
    I_TreeItem* pump = nullptr;
    for (uint64_t s = 0; s < m_db->GetTreeRoot()->GetChildCount() && !pump; ++s) {
        I_TreeItem* site = m_db->GetTreeRoot()->GetChild(s);
        for (uint64_t i = 0; i < site->GetChildCount() && !pump; ++i)
            if (site->GetChild(i)->GetName() == QStringLiteral("Pump P1"))
                pump = site->GetChild(i);
    }
    ASSERT_NE(pump, nullptr);
    tree->ExpandItemFully(m_db->GetTreeRoot());
    QCoreApplication::processEvents();
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(pump), true);
    const servertest::ShortConnectWait shortWait;
    {
        ModalAnswers boxes;
        server->Pause();
        tree->DeleteSelection();
        server->Resume();
        ASSERT_FALSE(boxes.texts.isEmpty());
        boxes.texts.removeFirst(); // the question
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
    ASSERT_EQ(sink.reports.size(), 1u) << Joined(sink.reports);
    EXPECT_FALSE(sink.reports[0].contains(QStringLiteral("DBase")) ||
                 sink.reports[0].contains(QStringLiteral("Msg stmt")))
        << sink.reports[0].toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Pump P1'")),
              QStringList{"1"});
}

} // namespace

// A backup of the database with its server stopped: one text, the server's refusal with what the
// backup did (none was made), and nothing at the chosen path.
TEST_F(ServerDataCommandsTest, ABackupWithTheServerStoppedIsOneTextThatSaysNoBackupWasMade) {
    ASSERT_NO_FATAL_FAILURE(OpenSampleOnServer());
    const servertest::ShortConnectWait shortWait;
    const QString path = m_folder.file(QStringLiteral("stopped.bkp"));
    QStringList boxes;
    server->Stop();
    {
        ModalAnswers answers(path);
        m_frame->GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        boxes = answers.texts;
    }
    QString error;
    ASSERT_TRUE(server->Start(error)) << error.toStdString();
    EXPECT_EQ(boxes, QStringList{g_strCommon.qryBackupWithData});
    ASSERT_EQ(sink.reports.size(), 1u) << Joined(sink.reports);
    const QString& text = sink.reports[0];
    const QString refused = FormatString(g_strDb.CannotConnectToServer,
                                         QStringLiteral("127.0.0.1:%1").arg(server->Port()), QString());
    EXPECT_TRUE(text.startsWith(refused)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") +
                              FormatString(g_strCommon.msgTreeBackupFailed, m_db->GetName(), path) + u'\n' +
                              g_strDb.BackupNotMade))
        << text.toStdString();
    for (const char* end : {"", "-wal", ".partial"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(end))) << end;
}
