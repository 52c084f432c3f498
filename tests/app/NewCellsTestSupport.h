/*
 * Builds a real SQLite plant, shows it in a frame and lets tests run commands on it as a user
 * would. SetUp stores the tree and a route first, then opens the window on that database. A test
 * selects rows, creates a DialogDriver for the dialogs its command will open, and sends the
 * command. Results can be read from the live tree, from the counters of the back-end, from the
 * file through the sqlite3 tool, or from a second load after Reopen, which ends the use of the
 * window and of the first database.
 */
#pragma once

// The fixture of the new-cell tests: a small plant on a real database file in a database
// window of a shown main frame, through a back-end that counts the stores of each route, can
// refuse the cells of one branch and can play a view-only database; and a driver of the data
// cell properties dialog.
#include "ModalDriver.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "controls/GraphStyleSet.h"
#include "database/DbRecords.h"
#include "database/Route.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace newcells {

using modaltest::Item;

// Passes its calls on to DB_SQLite, so the stores are real. The public members below steer it and
// may be changed in the middle of a test.
class CellTestDb : public DB_SQLite {
public:
    CellTestDb() : DB_SQLite(QStringLiteral("Cells"), nullptr) {}
    bool SaveRoute(RouteRec& rec) override {
        // Counted before the store is tried, so a failed save counts as well. The key is the id
        // the record has on entry.
        ++routeSaves[rec.Id];
        return DB_SQLite::SaveRoute(rec);
    }
    bool InsertCell(CDataCell* cell) override {
        // Refuses only cells directly under refusedParent; with the default null pointer nothing
        // is refused here.
        if (cell && refusedParent && cell->GetParent() == refusedParent)
            return false;
        return DB_SQLite::InsertCell(cell);
    }
    bool IsViewOnly() override { return viewOnly || DB_SQLite::IsViewOnly(); }

    // The file with the default content made when missing, connected and loaded.
    static std::unique_ptr<CellTestDb> Open(const QString& file) {
        // The creating object is destroyed at once, so that the file is opened afresh below by the
        // class with the hooks.
        if (!QFile::exists(file))
            std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("Cells"), file)).reset();
        auto db = std::make_unique<CellTestDb>();
        db->SetDatabaseFile(file);
        int code = 0;
        // Loading is tried only after a successful connect. If either fails the caller gets null,
        // which SetUp asserts against.
        if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
            return nullptr;
        return db;
    }

    std::map<int32_t, int> routeSaves;
    const I_TreeItem* refusedParent = nullptr;
    bool viewOnly = false;
};

// What the sqlite3 tool prints for the query on the file.
inline QString Sqlite(const QString& file, const QString& sql) {
    // A separate process sees what is in the file, not what the program holds in memory. A timeout
    // of ten seconds or a non-zero exit code gives "<failed>", which cannot be mistaken for an
    // empty result.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The cell ids of the route's stored list, read with the sqlite3 tool.
inline std::vector<int32_t> StoredRouteCells(const QString& file, int32_t routeId) {
    // The list is a blob, so the query turns it into hex digits that survive the trip through text
    // output.
    const QString hex =
        Sqlite(file, QStringLiteral("SELECT hex(CellList) FROM Tbl_Routes WHERE ID = %1;").arg(routeId));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    std::vector<int32_t> ids;
    // Each id is four bytes, lowest first, so the inner loop starts at the last byte. Bytes 2C 01
    // 00 00 give 0, 0, 1 and then 1 * 256 + 44 = 300. An incomplete group at the end is left out.
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        int32_t id = 0;
        for (int b = 3; b >= 0; --b)
            id = (id << 8) | uint8_t(bytes[i + b]);
        ids.push_back(id);
    }
    return ids;
}

// Direct children only, in tree order; branches are skipped and a null item gives an empty list.
inline std::vector<CDataCell*> CellsOf(const I_TreeItem* item) {
    std::vector<CDataCell*> cells;
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
        if (auto* cell = dynamic_cast<CDataCell*>(item->GetChild(i)))
            cells.push_back(cell);
    return cells;
}

inline QStringList NamesOf(const std::vector<CDataCell*>& cells) {
    QStringList names;
    for (const CDataCell* cell : cells)
        names << cell->GetName();
    return names;
}

// Returns the first child with the name, or null. A null item also gives null, so look-ups can be
// chained without a test after each step.
inline const I_DB_TreeItem* ChildNamed(const I_TreeItem* item, const QString& name) {
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
        if (I_TreeItem* child = item->GetChild(i); child->GetName() == name)
            return child->AsDbItem();
    return nullptr;
}

// Answers the data cell dialogs and the message boxes that show while it lives: each dialog is
// recorded and given to `onDialog` (which may tick its boxes), then closed with OK or Cancel;
// message boxes are recorded and closed with OK. The progress window is left to run.
class DialogDriver {
public:
    // A timer is used because the command under test blocks inside a dialog's own event loop, and
    // that loop still serves timers.
    DialogDriver() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }
    // What a dialog looked like when it was found, before the driver or the callback changed it.
    struct Seen {
        size_t cells = 0;
        bool copyBoxShown = false;
    };
    bool ok = true;
    bool copyToAllInputs = false;
    std::function<void(CDataCellDlg*)> onDialog;
    std::vector<Seen> dialogs;
    QStringList boxes;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog stays active for several ticks, so the one already handled is skipped. m_last
        // is a QPointer and turns null when the dialog is destroyed, so a later dialog at the same
        // address is not taken for the old one.
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_last = modal;
            boxes << box->text();
            // The click is left to the event loop, so Poll has returned before the box closes.
            // With the box as context, the call is dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->buttons().front()->click(); });
        } else if (auto* dialog = dynamic_cast<CDataCellDlg*>(modal)) {
            m_last = modal;
            auto* copy = Item<QCheckBox>(dialog, CDataCellDlg::IDC_COPY_TO_ALL_INPUTS);
            dialogs.push_back({dialog->m_Cells.size(), copy && copy->isVisible()});
            if (copy && copy->isVisible())
                copy->setChecked(copyToAllInputs);
            // Runs after the copy box has been set, so the callback has the last word on it. `ok`
            // is read only afterwards, so the callback can also choose how this dialog ends.
            if (onDialog)
                onDialog(dialog);
            const int button = ok ? platform::ui::IDOK : platform::ui::IDCANCEL;
            QTimer::singleShot(0, dialog, [dialog, button] { Item<QPushButton>(dialog, button)->click(); });
        }
    }
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

// Root "Plant"
//   Site (general)
//     M1 (machine)
//       A1 .. A5 (two-axis points)
//       P1 (one-axis point)        Ov (overall, route member, on route "R1")
//       T1, T2 (three-axis points)
//     M2 (machine)
//       Q1 (one-axis point)
template <class Child> class NewCellsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The static runs Init once for each Child type the template is used with, not once per
        // test.
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)colours;
        RegisterProgressDialogRunner();
        path = folder.file(QStringLiteral("cells.vxb"));
        db = CellTestDb::Open(path);
        ASSERT_TRUE(db);
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_TRUE(root);
        site = AddBranch(root, BRANCH_GENERAL, "Site");
        m1 = AddBranch(site, BRANCH_MACHINE, "M1");
        m2 = AddBranch(site, BRANCH_MACHINE, "M2");
        for (int i = 1; i <= 5; ++i)
            twoAxis.push_back(AddBranch(m1, BRANCH_POINT_2D, QStringLiteral("A%1").arg(i)));
        p1 = AddBranch(m1, BRANCH_POINT_1D, "P1");
        t1 = AddBranch(m1, BRANCH_POINT_3D, "T1");
        t2 = AddBranch(m1, BRANCH_POINT_3D, "T2");
        q1 = AddBranch(m2, BRANCH_POINT_1D, "Q1");
        ov = AddCell(p1, 1, "Ov");
        // AddCell has already stored the cell when its route flag is set, so it is stored again
        // before the route takes it in.
        ov->SetToRoute(1);
        ASSERT_TRUE(ov->InsertIntoDb());
        std::unique_ptr<CRoute> route = CreateNewRoute(db.get(), QStringLiteral("R1"));
        route->AddItem(ov);
        ASSERT_TRUE(route->Save());
        r1 = route.release();
        // Saving R1 above was counted too; clearing makes the tests see only their own saves.
        db->routeSaves.clear();

        g_UserAccounts = CUserAccounts();
        // Accounts come from the temporary folder, so those of the machine running the test play
        // no part.
        ASSERT_TRUE(g_UserAccounts.Load(folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // The setting is global and outlives the test, so the old value is kept for TearDown. The
        // new one is set before the window is built.
        m_savedShare = g_UserGlobalSettings.TreeWndRelSize;
        g_UserGlobalSettings.TreeWndRelSize = 0.5f;
        child = new Child(db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child));
        tree = child->GetTree();
        ASSERT_NE(tree, nullptr);
        // Select needs a row for each item, and an item under a collapsed branch has none.
        tree->ExpandItemFully(root);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        g_UserAccounts = CUserAccounts();
        g_UserGlobalSettings.TreeWndRelSize = m_savedShare;
        if (child)
            child->close();
        // Windows deleted through deleteLater must be gone before the database closes, because the
        // child was built on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (db)
            db->CloseDatabase();
    }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(db->AddCell(cell));
        return cell;
    }
    void Select(std::initializer_list<I_DB_TreeItem*> items) { Select(std::vector<I_DB_TreeItem*>(items)); }
    // Replaces the selection. A failed assertion here leaves only this function, so the calling
    // test goes on with a partial selection.
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        tree->ClearSelection();
        for (I_DB_TreeItem* item : items) {
            const int row = tree->RowOfItem(item);
            ASSERT_GE(row, 0) << item->GetName().toStdString();
            tree->SetRowSelected(row, true);
        }
    }
    std::vector<I_DB_TreeItem*> Selected() const {
        std::vector<I_DB_TreeItem*> items;
        tree->GetSelectedDbItems(items);
        return items;
    }
    // Runs the window's command as the ribbon does.
    void Command(uint32_t id) {
        child->RunCmdHandler(id, 0);
        QCoreApplication::processEvents();
    }
    // The window closed and the file opened again.
    std::unique_ptr<CellTestDb> Reopen() {
        // child and db are both cleared, so TearDown does not close them twice. The branch, cell,
        // route and tree pointers of the fixture must not be used after this call.
        if (child) {
            child->close();
            child = nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db->CloseDatabase();
        db.reset();
        return CellTestDb::Open(path);
    }
    // The names start below the root: {"Site", "M1", "P1"} finds the point. The first name without
    // a match makes the result null.
    const I_DB_TreeItem* Find(const CellTestDb& in, std::initializer_list<const char*> names) const {
        const I_TreeItem* item = in.GetTreeRoot();
        for (const char* name : names)
            item = ChildNamed(item, QString::fromUtf8(name));
        return item ? item->AsDbItem() : nullptr;
    }

    // Members are destroyed in reverse order, so the folder outlasts the database file's user, and
    // the frame goes before the database.
    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<CellTestDb> db;
    CBranch *root = nullptr, *site = nullptr, *m1 = nullptr, *m2 = nullptr;
    std::vector<CBranch*> twoAxis;
    CBranch *p1 = nullptr, *t1 = nullptr, *t2 = nullptr, *q1 = nullptr;
    CDataCell* ov = nullptr;
    CRoute* r1 = nullptr;
    CMainFrame frame;
    Child* child = nullptr;
    CDBTree* tree = nullptr;
    float m_savedShare = 0;
};

} // namespace newcells
