// Copies out of a database of the private MariaDB server into a database file while another
// workstation holds a table of one cell locked, or the server stops part way: the read that
// meets the lock waits once, within the connection's bound, and one plain text says which cells
// the copy left without their readings; nothing that left readings out is told as done. And what
// the server's window shows after a lock undid a deletion, and a command the server cannot do.
#include "BoxAnswerer.h"
#include "ServerShellSupport.h"
#include "TreeCopyTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/dbtools/TimeIntervalExportDlg.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/CopyMoveDtCellDlg.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "controls/DlgItemUtils.h"
#include "controls/ListSelection.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrTimeIntervalExportDlg.h"
#include "database/DbList.h"
#include "database/odbc/OdbcServer.h"
#include "database/server/DB_MySql.h"
#include "database_server/ServerDbSupport.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/csv/CsvExportNames.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreePaths.h"
#include "support/RecordingShellLauncher.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <atomic>
#include <memory>

namespace {

constexpr double kDay9000 = 86400000.0 * 9000;
constexpr int kRecords = 6;

using copytest::CellAt;
using copytest::DataCount;

// The records of each cell below the machine, by "point/cell".
std::map<QString, uint64_t> RecordsOfCells(I_DB_TreeItem* machine) {
    std::map<QString, uint64_t> counts;
    std::vector<CDataCell*> found;
    if (machine)
        machine->CollectCells(found);
    for (CDataCell* cell : found)
        counts[cell->GetParent()->GetName() + u'/' + cell->GetName()] = DataCount(cell);
    return counts;
}

class ServerCopyLockTest : public servertest::ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        // The connection's waits are short: a lock wait runs out after 2 s, a stopped server is
        // given up after 3 s.
        ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, m_answerWaitS, m_answerWaitS);
        ASSERT_NO_FATAL_FAILURE(servertest::OpenServerShell(m_app, m_frame));
        g_TreeClipboard.Clear();
        m_db = NewDatabase();
        ASSERT_TRUE(m_db->InitNewDatabase());
        // A database copied onto the server from a file keeps the file's shared tables.
        if (m_sharedTables) {
            ASSERT_TRUE(m_db->Exec(QStringLiteral("UPDATE Tbl_Info SET Route_Format = 1")));
        }
        int code = 1;
        ASSERT_TRUE(m_db->CheckAndLoad(&code, nullptr));
        ASSERT_EQ(m_db->UsesSharedTables(), m_sharedTables);
        auto* root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
        m_machine = new CBranch(m_db.get(), root, BRANCH_MACHINE);
        m_machine->SetName(QStringLiteral("M"));
        ASSERT_TRUE(m_db->StoreBranch(m_machine));
        root->InsertChildSorted(m_machine);
        for (const QString& point : m_points)
            AddPoint(point);
        m_source = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame->AddDatabaseWindow(m_source));
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override {
        g_TreeClipboard.Clear();
        if (m_holder)
            m_holder->Disconnect();
        m_holder.reset();
        if (m_targetChild)
            m_targetChild->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        servertest::CloseServerShell(m_app, m_frame);
        ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, ODBC_Server::kServerReadWaitS,
                                     ODBC_Server::kServerWriteWaitS);
        m_target.reset();
        m_db.reset();
        m_app.reset();
        ServerDbTest::TearDown();
    }

    // A point of the machine with a dynamic and a static cell, each with records a minute apart.
    void AddPoint(const QString& name) {
        auto* point = new CBranch(m_db.get(), m_machine, BRANCH_POINT_1D);
        point->SetName(name);
        ASSERT_TRUE(m_db->StoreBranch(point));
        m_machine->InsertChildSorted(point);
        for (const int type : {7, 3}) {
            CDataCell* cell = CreateNewDataCell(type, m_db.get(), point);
            cell->SetName(type == 7 ? QStringLiteral("Dyn") : QStringLiteral("Stat"));
            point->InsertChildSorted(cell);
            ASSERT_TRUE(m_db->AddCell(cell));
            for (int i = 0; i < kRecords; ++i) {
                if (CDataCellDynamic* dyn = cell->AsDynamic()) {
                    int32_t id = 0;
                    DynSample s[2] = {{1.f + float(i), 0}, {2.f, 1}};
                    ASSERT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(kDay9000 + i * 60000.0), 2, 0.5,
                                                          25.0, 0, 0, s, 1.f, 3, 0));
                } else {
                    std::vector<MeasValue> values(1);
                    InitMeasValue(values[0]);
                    SetMeasValueType(values[0], 1);
                    SetRecordTimeMs(values[0], kDay9000 + 1000.0 * (i + 1));
                    SetMeasValueMain(values[0], 5.0);
                    ASSERT_TRUE(m_db->AppendStatValues(cell, values));
                }
            }
            cells.push_back(cell);
        }
    }
    // Another workstation holds the table of the cell locked until the test lets it go.
    void LockTableOf(CDataCell* cell) {
        m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
        const QString table = cell->IsDynamic() ? m_db->GetDynTableName(cell) : m_db->GetStatTableName(cell);
        ASSERT_TRUE(m_holder->Exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(table)));
    }
    // Another workstation's writer: the cell's row held in an open transaction.
    void LockRowOf(CDataCell* cell) {
        m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(m_holder->Exec(QStringLiteral("START TRANSACTION")));
        ASSERT_TRUE(m_holder->Exec(
            QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(cell->GetId())));
    }
    void LetGo() {
        if (m_holder)
            m_holder->Disconnect();
        m_holder.reset();
    }
    int Count(const QString& table) {
        const QStringList n = Column(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return n.size() == 1 ? n[0].toInt() : -1;
    }
    int LockWaitsLogged() const {
        return int(std::count_if(sink.logged.begin(), sink.logged.end(),
                                 [](const QString& l) { return l.contains(QStringLiteral("Error<1205>")); }));
    }
    // The database file in a window of the frame, with a site to paste under.
    void OpenTarget(const QString& file = QStringLiteral("target.vxb")) {
        m_targetPath = m_folder.filePath(file);
        m_target = copytest::TargetDb::Open(m_targetPath);
        ASSERT_TRUE(m_target);
        auto* root = dynamic_cast<CBranch*>(m_target->GetTreeRoot());
        m_site = new CBranch(m_target.get(), root, BRANCH_GENERAL);
        m_site->SetName(QStringLiteral("Site"));
        ASSERT_TRUE(m_target->StoreBranch(m_site));
        root->InsertChildSorted(m_site);
        m_targetChild = new CDBChild(m_target.get());
        ASSERT_TRUE(m_frame->AddDatabaseWindow(m_targetChild));
    }
    // The machine alone marked in the server's window; its tree.
    CDBTree* SelectMachine() {
        CDBTree* tree = m_source->GetTree();
        tree->ExpandItemFully(m_db->GetTreeRoot());
        QCoreApplication::processEvents();
        tree->ClearSelection();
        tree->SetRowSelected(tree->RowOfItem(m_machine), true);
        return tree;
    }
    // The machine marked in the server's window and pasted with its readings under the site.
    void PasteMachine(modaltest::BoxAnswerer& boxes) {
        CDBTree* from = SelectMachine();
        from->CopySelection();
        CDBTree* to = m_targetChild->GetTree();
        to->ExpandItemFully(m_target->GetTreeRoot());
        QCoreApplication::processEvents();
        to->ClearSelection();
        to->SetRowSelected(to->RowOfItem(m_site), true);
        bool pasteDialog = false;
        boxes.onOther = [&pasteDialog](QWidget* dialog) {
            pasteDialog = true;
            auto* readings = modaltest::Item<QCheckBox>(dialog, CCopyMoveDtCellDlg::IDC_WITH_READINGS);
            if (readings)
                readings->setChecked(true);
            modaltest::Item<QPushButton>(dialog, platform::ui::IDOK)->click();
        };
        to->Paste();
        QCoreApplication::processEvents();
        EXPECT_TRUE(pasteDialog);
    }
    // The machine cut in the server's window and pasted under the site: a move into the file.
    void MoveMachine() {
        CDBTree* from = SelectMachine();
        from->CutSelection();
        CDBTree* to = m_targetChild->GetTree();
        to->ExpandItemFully(m_target->GetTreeRoot());
        QCoreApplication::processEvents();
        to->ClearSelection();
        to->SetRowSelected(to->RowOfItem(m_site), true);
        to->Paste();
        QCoreApplication::processEvents();
    }
    // The file opened again: the records of each cell of the pasted machine, by its path.
    std::map<QString, uint64_t> PastedRecords(const QStringList& above) {
        m_targetChild->close();
        m_targetChild = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_target->CloseDatabase();
        std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(m_targetPath);
        if (!again)
            return {};
        I_DB_TreeItem* machine = again->GetTreeRoot()->AsDbItem();
        for (const QString& name : above + QStringList{QStringLiteral("M")})
            machine = copytest::Child(machine, name);
        const std::map<QString, uint64_t> counts = RecordsOfCells(machine);
        again->CloseDatabase();
        return counts;
    }
    // The window's CSV export of the machine, every reading of both kinds, into the folder csv
    // of the test's folder, run by its settings dialog; beforeOk runs on the dialog just before
    // OK is pressed.
    void ExportCsv(modaltest::BoxAnswerer& boxes, const std::function<void()>& beforeOk = {}) {
        m_csvFolder = m_folder.filePath(QStringLiteral("csv"));
        ASSERT_TRUE(QDir().mkpath(m_csvFolder));
        CDBTree* tree = SelectMachine();
        bool shown = false;
        boxes.onOther = [&](QWidget* dialog) {
            shown = true;
            modaltest::Item<QRadioButton>(dialog, 1265)->setChecked(true);
            modaltest::Item<QCheckBox>(dialog, 1847)->setChecked(true);
            modaltest::Item<QCheckBox>(dialog, 1482)->setChecked(true);
            modaltest::Item<QLineEdit>(dialog, 1703)->setText(m_csvFolder);
            if (beforeOk)
                beforeOk();
            modaltest::PressOk(dialog);
        };
        tree->OnCommand(34161, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    // A cell's folder in the export and the cell's name, as the export's text names it.
    QString CsvFolderText(int cell) const {
        const CDataCell* c = cells[size_t(cell)];
        const auto* point = dynamic_cast<const I_DB_TreeItem*>(c->GetParent());
        return QStringLiteral("%1/%2 (%3)/%4 (%5) (%6)")
            .arg(m_csvFolder, m_machine->GetName())
            .arg(m_machine->GetId())
            .arg(point->GetName())
            .arg(point->GetId())
            .arg(c->GetName());
    }
    QString PathOf(int cell) const { return GetTreeItemPath(cells[size_t(cell)], true); }
    // The one text of a copy (or a move) that left the cells' readings out because of the lock.
    QString BusyText(const std::vector<int>& left, const QString& why = g_strDb.CopyNotWholeBusy) const {
        QString text = why + QStringLiteral("\n\n") + g_strDb.CopyCellsNotWhole;
        for (const int cell : left)
            text += u'\n' + PathOf(cell);
        return text;
    }
    QString BusyText(int cell) const { return BusyText(std::vector<int>{cell}); }

    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<DB_MySql> m_db;
    std::unique_ptr<DB_MySql> m_holder;
    std::unique_ptr<copytest::TargetDb> m_target;
    CBranch* m_machine = nullptr;
    CBranch* m_site = nullptr;
    CDBChild* m_source = nullptr;
    QPointer<CDBChild> m_targetChild;
    QString m_targetPath;
    QString m_csvFolder;
    QTemporaryDir m_folder;
    std::vector<CDataCell*> cells;
    bool m_sharedTables = false;
    int m_answerWaitS = 3;
    QStringList m_points{QStringLiteral("P1"), QStringLiteral("P2")};
};

// A database in the shared tables, as one copied onto the server from a file, with four points:
// a lock on the table of every static cell, held by another workstation, meets four cells.
class ServerSharedCopyLockTest : public ServerCopyLockTest {
protected:
    ServerSharedCopyLockTest() {
        m_sharedTables = true;
        m_points << QStringLiteral("P3") << QStringLiteral("P4");
        // A lock wait of 5 s: long enough that a wait a cell stands out from the work.
        m_answerWaitS = 7;
    }
    void SetUp() override {
        ServerCopyLockTest::SetUp();
        if (IsSkipped())
            return;
        m_lockWaitMs = 1000 * m_db->ConnectionLockWaitS();
        ASSERT_EQ(m_lockWaitMs, 5000);
    }
    void LockStaticTable() {
        m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(m_holder->Exec(QStringLiteral("LOCK TABLES Tbl_Cell_Stats WRITE")));
    }
    // The static cells, each second of the cells.
    static std::vector<int> StaticCells() { return {1, 3, 5, 7}; }
    int64_t m_lockWaitMs = 0;
};

} // namespace

// The machine pasted into the file while P2's dynamic cell's table is locked: one wait, one text
// naming that cell; every other cell is copied whole, that one stays without its records.
TEST_F(ServerCopyLockTest, APasteUnderATableLockTellsOnceWhichCellItLeftWithoutReadings) {
    ASSERT_NO_FATAL_FAILURE(OpenTarget());
    ASSERT_NO_FATAL_FAILURE(LockTableOf(cells[2]));
    sink.reports.clear();
    sink.logged.clear();
    modaltest::BoxAnswerer boxes;
    QElapsedTimer took;
    took.start();
    ASSERT_NO_FATAL_FAILURE(PasteMachine(boxes));
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(boxes.Texts(), QStringList{BusyText(2)});
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
    EXPECT_EQ(LockWaitsLogged(), 1) << sink.Log();
    EXPECT_TRUE(m_db->IsConnected());
    LetGo();
    const std::map<QString, uint64_t> expected{
        {"P1/Dyn", kRecords}, {"P1/Stat", kRecords}, {"P2/Dyn", 0}, {"P2/Stat", kRecords}};
    EXPECT_EQ(PastedRecords({QStringLiteral("Site")}), expected);
}

// The server stops while the paste reads P1's records: the copy ends there, told once as stopped
// by the lost connection, never as done.
TEST_F(ServerCopyLockTest, APasteOnAStoppedServerStopsAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(OpenTarget());
    sink.reports.clear();
    sink.logged.clear();
    modaltest::BoxAnswerer boxes;
    // Stopped once the copy of P1 is stored, before its cells' records are read.
    std::atomic<bool> pointStored{false};
    m_target->onInsertBranch = [&pointStored](CBranch* item) {
        if (item->GetName() == QStringLiteral("P1"))
            pointStored = true;
    };
    const bool stopped = servertest::RunWithServerPausedWhen(
        *server, [&] { PasteMachine(boxes); }, [&] { return pointStored.load(); });
    ASSERT_TRUE(stopped);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString() << sink.Log();
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString(g_strDb.CopyStoppedLost)))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
}

namespace {

using Dlg = CTimeIntervalExportDlg;

class ServerExportLockTest : public ServerCopyLockTest {
protected:
    // The frame's export of the whole tree with every reading into a new file, run by its dialog;
    // beforeOk runs on the dialog just before OK is pressed.
    void Export(modaltest::BoxAnswerer& boxes, const std::function<void()>& beforeOk = {}) {
        m_exportName = QStringLiteral("Export_%1").arg(dbName);
        bool shown = false;
        boxes.onOther = [&](QWidget* dialog) {
            shown = true;
            SetDateTimePickers(modaltest::Item<QDateEdit>(dialog, Dlg::IDC_FROM_DATE),
                               modaltest::Item<QTimeEdit>(dialog, Dlg::IDC_FROM_TIME), kDay9000 - 60000.0);
            SetDateTimePickers(modaltest::Item<QDateEdit>(dialog, Dlg::IDC_TO_DATE),
                               modaltest::Item<QTimeEdit>(dialog, Dlg::IDC_TO_TIME), kDay9000 + 86400000.0);
            modaltest::Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText(m_exportName);
            modaltest::Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)
                ->setText(m_folder.filePath(QStringLiteral("export.vxb")));
            if (beforeOk)
                beforeOk();
            // Pressed once this answer returns: the boxes of the export are answered meanwhile.
            QTimer::singleShot(0, dialog, [dialog] {
                modaltest::Item<QPushButton>(dialog, Dlg::IDC_OK)->click();
                // A dialog kept open for another attempt is closed.
                if (dialog->isVisible())
                    modaltest::Item<QPushButton>(dialog, Dlg::IDC_CANCEL)->click();
            });
        };
        m_frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    // The export's file opened again: the records of each exported cell of the machine.
    std::map<QString, uint64_t> ExportedRecords() {
        std::map<QString, uint64_t> counts;
        I_Db* db = m_app->GetDbList()->FindByName(m_exportName);
        if (!db)
            return counts;
        const QString path = dynamic_cast<DB_SQLite*>(db)->GetFilePath();
        if (CDBChild* window = m_frame->FindDbChild(db)) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        db->CloseDatabase();
        std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(path);
        if (!again)
            return counts;
        counts = RecordsOfCells(copytest::Child(again->GetTreeRoot(), QStringLiteral("M")));
        again->CloseDatabase();
        return counts;
    }
    QString m_exportName;
};

} // namespace

// The export under the lock of P2's dynamic cell's table: the dialog's proposal waits once and
// says it could not read the readings' times; the export waits once and names the cell it left
// out. Every other cell is exported whole.
TEST_F(ServerExportLockTest, AnExportUnderATableLockTellsOnceWhichCellItLeftOut) {
    ASSERT_NO_FATAL_FAILURE(LockTableOf(cells[2]));
    sink.reports.clear();
    sink.logged.clear();
    modaltest::BoxAnswerer boxes;
    QElapsedTimer took;
    took.start();
    ASSERT_NO_FATAL_FAILURE(Export(boxes));
    EXPECT_LT(took.elapsed(), 12000);
    EXPECT_EQ(boxes.Texts(), (QStringList{g_strDb.ReadingsNotReadBusy, BusyText(2)}));
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
    EXPECT_EQ(LockWaitsLogged(), 2) << sink.Log();
    LetGo();
    const std::map<QString, uint64_t> expected{
        {"P1/Dyn", kRecords}, {"P1/Stat", kRecords}, {"P2/Stat", kRecords}};
    EXPECT_EQ(ExportedRecords(), expected);
}

// The server stops as OK is pressed: one text says the copy stopped with the lost connection,
// and nothing says that the interval held no values.
TEST_F(ServerExportLockTest, AnExportOnAStoppedServerIsToldStoppedNotEmpty) {
    sink.reports.clear();
    sink.logged.clear();
    modaltest::BoxAnswerer boxes;
    ASSERT_NO_FATAL_FAILURE(Export(boxes, [this] { server->Pause(); }));
    server->Resume();
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString() << sink.Log();
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString(g_strDb.CopyStoppedLost)))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(
        boxes.Texts().contains(QString(g_strTimeIntervalExportDlg.ValuesWereNotFoundInDefinedInterval)));
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
}

// The tree delete of the machine meets a writer's lock on P2's first cell after P1 went in
// memory: the deletion is undone, and the tree shows the machine whole again, as the database
// holds it.
TEST_F(ServerCopyLockTest, ATreeDeleteUndoneAtALockShowsTheTreeTheDatabaseHolds) {
    ASSERT_NO_FATAL_FAILURE(LockRowOf(cells[2]));
    CDBTree* tree = m_source->GetTree();
    tree->ExpandItemFully(m_db->GetTreeRoot());
    QCoreApplication::processEvents();
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(m_machine), true);
    sink.reports.clear();
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    tree->DeleteSelection();
    QCoreApplication::processEvents();
    // The question, then the one busy text.
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
    ASSERT_EQ(sink.reports.size(), 1u) << sink.Log();
    EXPECT_TRUE(sink.reports[0].startsWith(QString(g_strDb.LongWorkBusy))) << sink.Log();
    LetGo();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name IN ('M', 'P1', 'P2')")),
              QStringList{QStringLiteral("3")});
    I_DB_TreeItem* machine = copytest::Child(m_db->GetTreeRoot(), QStringLiteral("M"));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(copytest::ChildNames(machine), (QStringList{"P1", "P2"}));
    tree->ExpandItemFully(m_db->GetTreeRoot());
    QCoreApplication::processEvents();
    for (const char* point : {"P1", "P2"}) {
        I_DB_TreeItem* item = copytest::Child(machine, QString::fromLatin1(point));
        ASSERT_NE(item, nullptr) << point;
        EXPECT_EQ(copytest::ChildNames(item), (QStringList{"Dyn", "Stat"})) << point;
        // Each has its row in the pane and its cells their records.
        EXPECT_GE(tree->RowOfItem(item), 0) << point;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(item->GetChild(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_GE(tree->RowOfItem(cell), 0) << point;
            EXPECT_EQ(DataCount(cell), uint64_t(kRecords)) << point;
        }
    }
}

// The server keeps the data of each cell in a table of its own and cannot take the route format:
// the command says so, without asking for work it would not do.
TEST_F(ServerCopyLockTest, SetDbRouteFormatOnTheServerSaysWhyItIsNotDone) {
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    m_source->ConvertToRouteFormat();
    EXPECT_EQ(boxes.Texts(), QStringList{g_strDb.RouteFormatNotConvertible});
    EXPECT_FALSE(m_db->UsesSharedTables());
}

// The data list's delete of three records of a cell with limits under another workstation's row
// lock, on one of the records or on the cell's row: the delete is undone and told once, and the
// cell's row keeps its time of change: nothing is evaluated and saved for a change undone.
TEST_F(ServerCopyLockTest, ADataListDeleteUndoneAtALockLeavesTheCellsRowAsItWas) {
    CDataCell* cell = cells[0];
    LimPackVect packs;
    auto* pack = new LimitsPack;
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->unit = cell->GetUnit();
    pack->limits.Add(new SDS_DOUBLE(1.0));
    packs.limVect.Add(pack);
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->HasActiveLimits());
    ASSERT_TRUE(cell->InsertIntoDb());
    const QString table = m_db->GetDynTableName(cell);
    const QString modified = QStringLiteral("SELECT Modified FROM Tbl_Cell WHERE ID = %1").arg(cell->GetId());
    for (const bool cellRow : {false, true}) {
        SCOPED_TRACE(cellRow ? "the cell's row" : "a record");
        CLBDataList* list = m_source->GetDataList();
        ASSERT_NE(list, nullptr);
        list->SetCell(cell, true);
        ClearListSelection(list);
        SelectListItems(list, {0, 1, 2});
        const QStringList before = Column(modified);
        m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(m_holder->Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(m_holder->Exec(
            cellRow ? QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(cell->GetId())
                    : QStringLiteral("SELECT ID FROM %1 WHERE ID = %2 FOR UPDATE")
                          .arg(table)
                          .arg(list->GetRows()[0].id)));
        sink.reports.clear();
        // A second passes, so that a rewritten time differs.
        QTest::qWait(1100);
        modaltest::BoxAnswerer boxes(QMessageBox::Yes);
        list->OnCommand(CLBDataList::ID_DATALIST_DELETE);
        QCoreApplication::processEvents();
        LetGo();
        QTest::qWait(200);
        EXPECT_EQ(sink.reports.size(), 1u) << sink.Log();
        EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.msgReallyDelete});
        EXPECT_EQ(Count(table), kRecords);
        EXPECT_EQ(Column(modified), before);
    }
}

// The machine pasted, and moved, into the file while another workstation holds the shared table
// of the static cells locked: the copy waits once, not once a cell, and one text names the four
// cells it left without readings; the move says that it moved none of the items holding them.
TEST_F(ServerSharedCopyLockTest, ACopyUnderALockOnASharedTableWaitsOnceAndNamesTheCells) {
    struct Case {
        const char* name;
        bool move;
    };
    const QString moveText = BusyText(StaticCells(), g_strDb.MoveNotWholeBusy);
    for (const Case& c : {Case{"paste", false}, Case{"move", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenTarget(QString::fromLatin1(c.name) + QStringLiteral(".vxb")));
        const int blocks = Count(QStringLiteral("Tbl_Cell_Stats"));
        ASSERT_GT(blocks, 0);
        ASSERT_NO_FATAL_FAILURE(LockStaticTable());
        sink.reports.clear();
        modaltest::BoxAnswerer boxes;
        QElapsedTimer took;
        took.start();
        if (c.move)
            MoveMachine();
        else
            ASSERT_NO_FATAL_FAILURE(PasteMachine(boxes));
        // One wait of 5 s and the work; a wait a cell would take 20 s.
        EXPECT_LT(took.elapsed(), 3 * m_lockWaitMs);
        EXPECT_EQ(boxes.Texts(), QStringList{c.move ? moveText : BusyText(StaticCells())});
        EXPECT_TRUE(sink.reports.empty()) << sink.Log();
        EXPECT_TRUE(m_db->IsConnected());
        LetGo();
        std::map<QString, uint64_t> expected;
        for (const QString& point : m_points) {
            expected[point + QStringLiteral("/Dyn")] = kRecords;
            expected[point + QStringLiteral("/Stat")] = 0;
        }
        EXPECT_EQ(PastedRecords({QStringLiteral("Site")}), expected);
        // Every source stays, with its readings.
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name IN ('M', 'P1', 'P2', 'P3', "
                                        "'P4')")),
                  QStringList{QStringLiteral("5")});
        EXPECT_EQ(Count(QStringLiteral("Tbl_Cell_Stats")), blocks);
        m_target.reset();
    }
}

// The window's CSV export of the machine while another workstation holds the shared table of
// the static cells locked: the export waits once, not once a cell, says that it is incomplete
// and names the four cells it could not read; the dynamic cells are written whole.
TEST_F(ServerSharedCopyLockTest, ACsvExportUnderALockOnASharedTableWaitsOnceAndNamesTheCells) {
    ASSERT_NO_FATAL_FAILURE(LockStaticTable());
    sink.reports.clear();
    testsupport::RecordingShellLauncher launcher;
    modaltest::BoxAnswerer boxes;
    QElapsedTimer took;
    took.start();
    ASSERT_NO_FATAL_FAILURE(ExportCsv(boxes));
    // One wait of 5 s and the work; a wait a cell would take 20 s.
    EXPECT_LT(took.elapsed(), 3 * m_lockWaitMs);
    QStringList notRead;
    for (const int cell : StaticCells())
        notRead << CsvFolderText(cell);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("4 data cells exported to ") + m_csvFolder +
                                         QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_NotWholeBusy +
                                         QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_NotRead +
                                         QStringLiteral("\r\n") + notRead.join(QStringLiteral("\r\n"))})
        << boxes.Texts().join(u'|').toStdString();
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
    EXPECT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(m_db->IsConnected());
    LetGo();
    // Each dynamic cell's records, each in a file of its own in the cell's folder; no file of a
    // static cell.
    std::map<QString, int> files;
    QDirIterator it(m_csvFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ++files[QFileInfo(it.next()).path()];
    std::map<QString, int> expected;
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[size_t(i)]->IsDynamic())
            expected[CsvFolderText(i).section(u' ', 0, -2) + u'/' + DynamicCellExportName(cells[size_t(i)])] =
                kRecords;
    EXPECT_EQ(files, expected);
}

// The server stops as OK is pressed: the export stops at the first cell, whose data it could
// not read, and says so once with the lost connection, not that there was no data to export.
TEST_F(ServerCopyLockTest, ACsvExportOnAStoppedServerStopsAndSaysSo) {
    sink.reports.clear();
    testsupport::RecordingShellLauncher launcher;
    modaltest::BoxAnswerer boxes;
    ASSERT_NO_FATAL_FAILURE(ExportCsv(boxes, [this] { server->Pause(); }));
    server->Resume();
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString() << sink.Log();
    const QString& text = boxes.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("0 data cells exported to ") + m_csvFolder +
                                QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_StoppedLost))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_NotRead +
                              QStringLiteral("\r\n") + CsvFolderText(0)))
        << text.toStdString();
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
    EXPECT_TRUE(launcher.calls.empty());
}

// Set DB Route Format on a database copied onto the server from a file: it has the format, and
// the command says so.
TEST_F(ServerSharedCopyLockTest, SetDbRouteFormatSaysTheDatabaseHasTheFormat) {
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    m_source->ConvertToRouteFormat();
    EXPECT_EQ(boxes.Texts(), QStringList{g_strDb.RouteFormatAlready});
    EXPECT_TRUE(m_db->UsesSharedTables());
}

namespace {

class ServerSharedExportLockTest : public ServerExportLockTest {
protected:
    ServerSharedExportLockTest() {
        m_sharedTables = true;
        m_points << QStringLiteral("P3") << QStringLiteral("P4");
        m_answerWaitS = 7;
    }
    void SetUp() override {
        ServerExportLockTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(m_db->ConnectionLockWaitS(), 5);
    }
};

} // namespace

// The export under a lock on the shared table of the static cells: the dialog's proposal waits
// once, the export waits once and names the four cells it left out; the dynamic ones go whole.
TEST_F(ServerSharedExportLockTest, AnExportUnderALockOnASharedTableWaitsOnceAndNamesTheCells) {
    m_holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
    ASSERT_TRUE(m_holder->Connect(nullptr, nullptr));
    ASSERT_TRUE(m_holder->Exec(QStringLiteral("LOCK TABLES Tbl_Cell_Stats WRITE")));
    sink.reports.clear();
    modaltest::BoxAnswerer boxes;
    QElapsedTimer took;
    took.start();
    ASSERT_NO_FATAL_FAILURE(Export(boxes));
    // Two waits of 5 s and the work; a wait a cell would take 40 s.
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_EQ(boxes.Texts(), (QStringList{g_strDb.ReadingsNotReadBusy, BusyText({1, 3, 5, 7})}));
    EXPECT_TRUE(sink.reports.empty()) << sink.Log();
    LetGo();
    std::map<QString, uint64_t> expected;
    for (const QString& point : m_points)
        expected[point + QStringLiteral("/Dyn")] = kRecords;
    EXPECT_EQ(ExportedRecords(), expected);
}
