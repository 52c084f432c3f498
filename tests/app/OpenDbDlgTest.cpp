// The open-database dialog shown: its list, order, type-ahead and commands on real database
// files in a temporary folder and the program's own db.ini, driven as a user would.
#include "app/dbtools/OpenDbDlg.h"
#include "FrameTestSupport.h"
#include "MariaDbDriverIni.h"
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/LegacyConversion.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/DialogDriving.h"
#include "controls/FileBrowseSupport.h"
#include "core/ProgramFolders.h"
#include "core/TickSource.h"
#include "database/DbDialogs.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/odbc/LegacyConnectors.h"
#include "database/odbc/OdbcEnvironment.h"
#include "database/server/DB_MySql.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/Dc.h"
#include "support/FileLockHolder.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <memory>

using namespace platform::ui;
using namespace modaltest;

namespace {

// The tests reach the dialog's controls by these numbers. TypeText() further down shows the
// lookup: a control's object name is its number in decimal, so a number changed in the dialog has
// to be changed here too.
constexpr int IDC_DB_LIST = 1001;
constexpr int IDC_REMOVE = 1025;
constexpr int IDC_SET_DEFAULT = 1026;
constexpr int IDC_IMPORT_MDB = 1160;
constexpr int IDC_IMPORT_SQL = 1161;
constexpr int IDC_DELETE = 1012;
constexpr int IDC_SHRINK = 1014;
constexpr int IDC_IMPORT_PARVO = 1166;
constexpr int IDC_STATUS = 1524;

// The fallback text tells an absent key from one that is there but empty. The tests need both: a
// default that was cleared reads as an empty string, while the Type of a removed tree reads as the
// fallback.
QString OpenDbDlgDbIni(const QString& section, const QString& key) {
    return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), GetDbIniPath());
}

// Runs the sqlite3 command-line program on the file, so the tests see and change a database from
// outside the program's own connections. The output is trimmed so that "ok" and a line break
// compare equal to "ok". Where sqlite3 cannot be started, the result is an empty string, and error
// output is not returned.
QString OpenDbDlgSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Time as the type-ahead test sees it, moved on by hand. SetTickSource() is given a plain
// function, which cannot capture a test's local variable, so the value has to live at namespace
// scope.
uint64_t g_openDbDlgTick = 100000;
uint64_t OpenDbDlgTestTick() {
    return g_openDbDlgTick;
}

// A database window that will not close.
class StubbornChild : public CDBChild {
public:
    using CDBChild::CDBChild;

protected:
    // Makes Delete and Remove meet a window that stays, so the tests can check that its row, its
    // db.ini section and its open database are kept.
    bool CanClose() override { return false; }
};

// A back-end whose database is in use by online collection.
class BusyDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // True stands for "in use": the delete test expects the message about running online data
    // collection for this database, and its row to stay.
    bool UseDatabase() override { return true; }
};

// A database whose size cannot be read.
class NoSizeDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // Leaves the size untouched and reports failure, for which the list shows "---" instead of a
    // number.
    bool GetDatabaseSize(uint64_t&) override { return false; }
};

// An SQL Server back-end offered while a test says so, on a driver that no odbcinst.ini names:
// the SQL import lists its driver, and a connection through it fails at once.
const QString kUninstalledDriver = QStringLiteral("SQL Server Native Client 11.0");
// Read anew at each IsBackendAvailable() call. It is false except in the SQL import test, because
// the test of Add relies on exactly one back-end being offered. TearDown() sets it back even when
// a test ends early.
bool g_sqlBackendOffered = false;

// Takes its working parts from DB_SQLite and changes just what identifies it and whether it is
// offered, so it can be listed without an SQL Server.
class UninstalledSqlServerBackend : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    int GetTypeId() override { return 33511; }
    QString GetTypeKey() override { return "Sql Server Native Client 11.0"; }
    QString GetDriverName() override { return kUninstalledDriver; }
    bool IsBackendAvailable() override { return g_sqlBackendOffered; }
};

// The new-database dialog answered with a file in the test folder.
class ScriptedDialogs : public IDbDialogs {
public:
    // The counter goes up on refused calls too, so a test that finds newShown at 1 knows the
    // program asked once and did not come back after a failure. On a refusal name and path stay as
    // the caller had them. A test that runs several imports sets the counter to 0 before each.
    bool ShowNewSqliteDialog(HostWindow*, QString& name, QString& path) override {
        // Answered once: a failed creation asks again, and is then cancelled.
        if (newShown++ > 0)
            return false;
        name = newName;
        path = newPath;
        return !newName.isEmpty();
    }
    // Unlike the dialog for a new database this one gives the same answer however often it is
    // asked, and keeps no count.
    bool ShowAddSqliteDialog(HostWindow*, QString& name, QString& path) override {
        name = addName;
        path = addPath;
        return !addName.isEmpty();
    }
    // Set by a test before it clicks. An empty name acts as a cancelled dialog, which is what a
    // test gets that sets nothing.
    QString newName, newPath, addName, addPath;
    int newShown = 0;
};

// A step of a modal sequence: the message box it meets is recorded and closed.
std::function<void(QWidget*)> RecordAndClose(BoxSeen& seen) {
    // The box is recorded by reference, so the BoxSeen must outlive the sequence that holds this
    // step. The failed ASSERT leaves just this lambda, not the test. Recording comes before the
    // click because the box may be gone after it.
    return [&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        seen = {true, box->text(), box->windowTitle(), box->icon()};
        box->buttons().front()->click();
    };
}

// The order in a test matters: databases and db.ini entries are made first, Start() then loads the
// list from db.ini and shows the frame, and Run() opens the dialog on it. Back-ends that have no
// db.ini entry are added to List() after Start().
class OpenDbDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        // Without this, databases left in db.ini by an earlier test would appear as extra rows and
        // shift the expected order.
        QFile::remove(GetDbIniPath());
        QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
        // The accounts object is global and outlives a test, so it is loaded again once its file
        // is gone.
        g_UserAccounts.Load(GetDataFolder());
        RegisterProgressDialogRunner();
        // Once a process, before the lists that make their prototypes when they are made.
        static const bool registered = [] {
            // The prototype is not taken back at the end of a test, so it stays registered for the
            // rest of the process. Whether it is offered is then decided through
            // g_sqlBackendOffered alone.
            RegisterDbPrototype(DbPrototypeGroup::WhenAvailable, [](const QString& name, IDbError* sink) {
                return static_cast<I_Db*>(new UninstalledSqlServerBackend(name, sink));
            });
            return true;
        }();
        (void)registered;
        SetDbDialogs(&m_dialogs);
        // The sort mode is static and outlives a dialog. A test that sorts by name would otherwise
        // hand its order to the next one, whose expected rows follow the list's own order.
        COpenDbDlg::SetSortMode(0);
        m_app = std::make_unique<CPallixApp>();
    }
    void TearDown() override {
        // The frame exists only once Start() has run, so a test that failed earlier has none to
        // delete. The app lets go of the window before it is destroyed, and the windows go before
        // the app, whose list holds the databases they show.
        if (m_frame) {
            m_app->SetMainWnd(nullptr);
            delete m_frame;
        }
        m_app.reset();
        SetDbDialogs(nullptr);
        g_sqlBackendOffered = false;
        SetTickSource(nullptr);
        // Handlers set for these signals during the test are dropped, so none of them can run
        // after the app object it may rely on is gone.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        SetProgressRunner(nullptr);
        // Comes last, so that anything written while the window and the app were closing is not
        // left for the next test.
        QFile::remove(GetDbIniPath());
    }

    // A database file with the default content, configured in db.ini.
    QString MakeDatabase(const QString& name) {
        const QString path = m_folder.file(name + ".vxb");
        // The object made here ends with this function; what remains is the file and its db.ini
        // entry. Start() makes the listed database from that entry, so this has to be called
        // before it.
        std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(name, path));
        EXPECT_TRUE(db) << name.toStdString();
        return path;
    }

    CMainFrame& Start() {
        // The list is read here, so db.ini must already hold the trees and the default that the
        // test wants to see.
        m_app->LoadDatabaseList();
        m_frame = new CMainFrame;
        EXPECT_TRUE(m_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame->resize(1000, 700);
        m_frame->show();
        // Waits until the window is really on screen, since the tests send mouse clicks and
        // compare drawn pixels.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        return *m_frame;
    }
    CDbList& List() { return *m_app->GetDbList(); }

    // Runs the dialog with the drive; a drive that leaves it open has it closed.
    int Run(const std::function<void(QWidget*)>& drive) {
        // DoModal() returns only after the dialog has closed, and the drive runs inside it. So the
        // drive must be registered first, and the locals it fills by reference are ready to be
        // checked once Run() is back. Widgets of the dialog must not be kept beyond the drive.
        COpenDbDlg dialog(m_frame);
        WhenModal([&](QWidget* modal) {
            drive(modal);
            // An OK that succeeded has already hidden the dialog, and its own result is returned.
            // A drive that leaves the dialog open ends in Cancel, so IDCANCEL from Run() also
            // tells that an OK click did not close it.
            if (modal->isVisible())
                QTest::mouseClick(Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
        });
        return dialog.DoModal();
    }

    static QTreeWidget* ListOf(QWidget* modal) { return Item<QTreeWidget>(modal, IDC_DB_LIST); }
    // Texts from the top row to the bottom one. Column 0 holds the default mark, 1 the name, 2 the
    // driver and 3 the size.
    static QStringList Column(QWidget* modal, int column) {
        QStringList texts;
        QTreeWidget* list = ListOf(modal);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(column));
        return texts;
    }
    // The names come in row order, not in the order of selection, so the result also shows which
    // selected row stands first.
    static QStringList Selected(QWidget* modal) {
        QStringList names;
        QTreeWidget* list = ListOf(modal);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->isSelected())
                names.append(list->topLevelItem(i)->text(1));
        return names;
    }
    // Replaces the selection. Names are compared with case, so "alpha" does not select "Alpha",
    // and a name that is not listed is passed over without a failure.
    static void SelectNames(QWidget* modal, const QStringList& names) {
        QTreeWidget* list = ListOf(modal);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (names.contains(list->topLevelItem(i)->text(1)))
                list->topLevelItem(i)->setSelected(true);
    }
    // Clicks the button and answers up to `boxes` message boxes that follow with the role,
    // recording them.
    static std::vector<BoxSeen> ClickAnswering(QWidget* modal, int id, QMessageBox::StandardButton role,
                                               int boxes = 1) {
        // The click below does not return while a message box is open, so the answers have to come
        // from a timer that runs in the box's own event loop. Both live on this stack frame, and
        // the timer stops when the function returns.
        std::vector<BoxSeen> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box can still be the active one at the next tick, 10 ms later, while it is
            // closing. The property keeps it from being recorded twice. Boxes beyond the limit are
            // left unanswered, so a caller has to pass as many as it expects.
            if (!box || !box->isVisible() || box->property("answered").toBool() || int(seen.size()) >= boxes)
                return;
            box->setProperty("answered", true);
            seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
            // A notice without the wanted button gets its first button instead. This lets one call
            // answer a Yes/No question and the plain message that follows it.
            if (QAbstractButton* b = box->button(role))
                b->click();
            else
                box->buttons().front()->click();
        });
        poll.start(10);
        QTest::mouseClick(Item<QPushButton>(modal, id), Qt::LeftButton);
        return seen;
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed after the
    // app and the dialogs that may still use files in it.
    testsupport::TempFolder m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<CPallixApp> m_app;
    // A plain pointer that the fixture owns: Start() sets it and TearDown() deletes it.
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(OpenDbDlgTest, AnEmptyListShowsNoRowsAndOpenAsksForOne) {
    Start();
    // Starts at -1 so that a drive that did not run is not taken for an empty list.
    int rows = -1;
    BoxSeen box;
    QStringList headers;
    Run([&](QWidget* modal) {
        rows = ListOf(modal)->topLevelItemCount();
        for (int c = 0; c < 4; ++c)
            headers.append(ListOf(modal)->headerItem()->text(c));
        // Set up before the click, because the click does not return until the box has been
        // answered.
        AnswerNextBox(box, modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(headers, (QStringList{"", "Name", "Driver", "Size [MB]"}));
    EXPECT_EQ(box.text, "Select database!");
    EXPECT_EQ(box.caption, "Orvex");
}

TEST_F(OpenDbDlgTest, RowsShowDefaultSizesAndTheSelectedLocation) {
    MakeDatabase("plant");
    MakeDatabase("mill");
    const QString big = MakeDatabase("big");
    // 400 rows of 8000 bytes are 3,200,000 bytes, a little over the 3,145,728 that make 3 MB. The
    // file is changed before Start(), while the program has no listed database on it.
    OpenDbDlgSqlite(
        big, "CREATE TABLE filler(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
             "WHERE i < 400) INSERT INTO filler SELECT zeroblob(8000) FROM n;");
    // The shift divides by 1,048,576 and drops the rest. If the default content grew enough to
    // reach 4 MB, this stops the test here instead of at the size column.
    ASSERT_EQ(QFileInfo(big).size() >> 20, 3);
    platform::WritePrivateProfileString("General", "DefaultDB", "mill", GetDbIniPath());
    Start();
    // Has no db.ini entry, so it is added once the list is loaded and becomes the last row.
    List().Add(new NoSizeDb("gone", nullptr));

    QStringList names, marks, sizes, selected;
    QString status;
    bool setDefault = false, shrink = false;
    QList<int> widths;
    int listWidth = 0;
    QColor defaultColour, otherColour;
    Run([&](QWidget* modal) {
        names = Column(modal, 1);
        marks = Column(modal, 0);
        sizes = Column(modal, 3);
        selected = Selected(modal);
        status = Item<QLabel>(modal, IDC_STATUS)->text();
        setDefault = Item<QPushButton>(modal, IDC_SET_DEFAULT)->isEnabled();
        shrink = Item<QPushButton>(modal, IDC_SHRINK)->isEnabled();
        QTreeWidget* list = ListOf(modal);
        listWidth = list->width();
        for (int c = 0; c < 4; ++c)
            widths.append(list->columnWidth(c));
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/open-database.png"));
        // Probed without a selection, whose highlight draws its own text colour.
        list->clearSelection();
        const QImage grab = modal->grab().toImage();
        // The default row's name, drawn red, and another row's, drawn dark.
        auto inkOf = [&](int row) {
            // Counts red and dark pixels in the name cell of one row. The row's rectangle is
            // relative to the list's viewport while the picture shows the whole dialog, so the
            // viewport's origin is added to each point.
            QTreeWidgetItem* item = list->topLevelItem(row);
            const QRect r = list->visualItemRect(item);
            const QPoint origin = list->viewport()->mapTo(modal, QPoint(0, 0));
            int reds = 0, darks = 0;
            // Starts where the mark column ends, so a mark drawn there does not count as part of
            // the name.
            for (int x = list->columnWidth(0); x < list->columnWidth(0) + list->columnWidth(1); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor c = grab.pixelColor(origin + QPoint(x, y));
                    // Background and the pale edge pixels of smoothed letters fall into neither
                    // group, so both counts stand for the letters' own colour.
                    if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                        ++reds;
                    else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                        ++darks;
                }
            return std::pair{reds, darks};
        };
        const int millRow = int(names.indexOf("mill"));
        auto [millRed, millDark] = inkOf(millRow);
        auto [plantRed, plantDark] = inkOf(int(names.indexOf("plant")));
        // Both tests fall back to the colour that fails the check below. A row with no clear ink,
        // say 3 red pixels, gives black for the default row and so cannot pass by accident.
        defaultColour = millRed > 5 && millDark == 0 ? Qt::red : Qt::black;
        otherColour = plantRed == 0 && plantDark > 5 ? Qt::black : Qt::red;
    });
    // With sort mode 0 the rows keep the order in which the databases came into the list.
    EXPECT_EQ(names, (QStringList{"plant", "mill", "big", "gone"}));
    EXPECT_EQ(marks, (QStringList{"", "*", "", ""}));
    EXPECT_EQ(sizes, (QStringList{"1", "1", "3", "---"}));
    EXPECT_EQ(selected, QStringList{"mill"});
    EXPECT_EQ(status, m_folder.file("mill.vxb"));
    EXPECT_TRUE(setDefault);
    EXPECT_TRUE(shrink);
    // The shares of the width that a vertical scroll bar leaves.
    const double fractions[] = {0.05, 0.45, 0.35, 0.15};
    const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    // Cut down to whole pixels: a list 618 wide with a 16 pixel scroll bar leaves 601, which gives
    // 30, 270, 210 and 90. Their sum of 600 stays within the room left.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(widths[c], int((listWidth - scrollBar - 1) * fractions[c])) << c << " of " << listWidth;
    EXPECT_EQ(defaultColour, QColor(Qt::red));
    EXPECT_EQ(otherColour, QColor(Qt::black));
}

// The wanted row has index 0 and another tree is the default. Code that took index 0 for "no
// active window" would select beta here.
TEST_F(OpenDbDlgTest, TheActiveWindowsDatabaseIsSelectedEvenAsTheFirstRow) {
    MakeDatabase("alpha");
    MakeDatabase("beta");
    platform::WritePrivateProfileString("General", "DefaultDB", "beta", GetDbIniPath());
    CMainFrame& frame = Start();
    // This dialog is not shown; it only serves as the host that OpenDatabaseWindow() asks for.
    // Run() makes its own.
    COpenDbDlg host(&frame);
    ASSERT_TRUE(OpenDatabaseWindow(&host, List().FindByName("alpha"), true));
    QStringList selected;
    // Starts as true, so the false expected below has to come from the button. It is read after
    // the second row has joined the selection.
    bool setDefault = true;
    Run([&](QWidget* modal) {
        selected = Selected(modal);
        ListOf(modal)->selectAll();
        setDefault = Item<QPushButton>(modal, IDC_SET_DEFAULT)->isEnabled();
    });
    EXPECT_EQ(selected, QStringList{"alpha"});
    EXPECT_FALSE(setDefault) << "two rows selected";
}

TEST_F(OpenDbDlgTest, HeaderClicksSortAndEqualNamesKeepTheirOrder) {
    // Drivers told apart by a back-end of another driver name.
    class OtherDriverDb : public DB_SQLite {
    public:
        using DB_SQLite::DB_SQLite;
        QString GetDriverName() override { return "Other"; }
    };
    Start();
    const char* names[] = {"beta", "Alpha", "alpha", "Gamma", "BETA"};
    for (const char* name : names) {
        // The comparison minds case: "alpha" and "Gamma" get the other driver, while "Alpha",
        // "beta" and "BETA" stay with DB_SQLite.
        I_Db* db = QString(name) == "Gamma" || QString(name) == "alpha" ? new OtherDriverDb(name, nullptr)
                                                                        : new DB_SQLite(name, nullptr);
        List().Add(db);
    }
    struct Step {
        int column;
        QStringList order;
    };
    // The names sort without regard to case. "Alpha" and "alpha" are equal, and so are "beta" and
    // "BETA", so they keep the order they were added in, even when the second click turns the
    // names round. By driver, "Other" comes first and then last. The final click on the mark
    // column sets mode 0 and leaves the rows as the click before put them.
    const Step steps[] = {
        {1, {"Alpha", "alpha", "beta", "BETA", "Gamma"}},
        {1, {"Gamma", "beta", "BETA", "Alpha", "alpha"}},
        // Within one driver the names stay ascending both ways.
        {2, {"alpha", "Gamma", "Alpha", "beta", "BETA"}},
        {2, {"Alpha", "beta", "BETA", "alpha", "Gamma"}},
        {0, {"Alpha", "beta", "BETA", "alpha", "Gamma"}},
    };
    std::vector<QStringList> seen;
    Run([&](QWidget* modal) {
        for (const Step& step : steps) {
            QHeaderView* header = ListOf(modal)->header();
            const QPoint at(header->sectionViewportPosition(step.column) + 5, header->height() / 2);
            // A header view takes its mouse events on its viewport, so the click goes there and
            // the point is in the viewport's coordinates.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            seen.push_back(Column(modal, 1));
        }
    });
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], steps[i].order) << "click " << i;
    EXPECT_EQ(COpenDbDlg::GetSortMode(), 0);
}

TEST_F(OpenDbDlgTest, TypedLettersWithinHalfASecondSelectTheFirstMatchingName) {
    Start();
    for (const char* name : {"Alpha", "abacus", "Abbey", "mill", "Saw"})
        List().Add(new DB_SQLite(name, nullptr));
    // With the clock in the test's hands the pauses need no real waiting and cannot be stretched
    // by a slow machine. TearDown() puts the normal source back.
    SetTickSource(&OpenDbDlgTestTick);
    QStringList afterAB, afterPause, afterS;
    int shrinkBoxes = 0;
    Run([&](QWidget* modal) {
        QTreeWidget* list = ListOf(modal);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A);
        // 300 ms is within the half second, so the B is joined to the A. The search is for "ab",
        // and "abacus" is the first name to match. A search for "b" alone would find no name in
        // this list.
        g_openDbDlgTick += 300;
        QTest::keyClick(list, Qt::Key_B);
        afterAB = Selected(modal);
        // 600 ms is past the limit, so the M starts a new search. Joined to the earlier letters it
        // would be "abm", which no name begins with.
        g_openDbDlgTick += 600;
        QTest::keyClick(list, Qt::Key_M);
        afterPause = Selected(modal);
        g_openDbDlgTick += 600;
        QTest::keyClick(list, Qt::Key_S);
        afterS = Selected(modal);
        // Ctrl+S shrinks: its question comes.
        BoxSeen box;
        // Answered with No, so the question is seen without a shrink being run. The plain S just
        // before selected a row; with Ctrl held the same key is a command.
        AnswerNextBox(box, modal, QMessageBox::No);
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
        shrinkBoxes = box.shown ? 1 : 0;
    });
    EXPECT_EQ(afterAB, QStringList{"abacus"});
    EXPECT_EQ(afterPause, QStringList{"mill"});
    EXPECT_EQ(afterS, QStringList{"Saw"});
    EXPECT_EQ(shrinkBoxes, 1);
}

TEST_F(OpenDbDlgTest, SetAsDefaultTogglesTheMarkAndDbIni) {
    MakeDatabase("plant");
    Start();
    QStringList first, second;
    QString stored;
    Run([&](QWidget* modal) {
        SelectNames(modal, {"plant"});
        QTest::mouseClick(Item<QPushButton>(modal, IDC_SET_DEFAULT), Qt::LeftButton);
        first = Column(modal, 0);
        // Read while the dialog is still open, which shows that the click itself writes db.ini and
        // not the closing of the dialog.
        stored = OpenDbDlgDbIni("General", "DefaultDB");
        QTest::mouseClick(Item<QPushButton>(modal, IDC_SET_DEFAULT), Qt::LeftButton);
        second = Column(modal, 0);
    });
    EXPECT_EQ(first, QStringList{"*"});
    EXPECT_EQ(stored, "plant");
    EXPECT_EQ(second, QStringList{""});
    // The key stays with an empty value. Had it been deleted, the reader would return its fallback
    // text.
    EXPECT_EQ(OpenDbDlgDbIni("General", "DefaultDB"), "");
}

// Set as default while another process keeps db.ini's lock: an error box names the file, the mark
// shows the default for this run, and db.ini keeps the default it named.
TEST_F(OpenDbDlgTest, SetAsDefaultThatCannotBeWrittenSaysSo) {
    MakeDatabase("plant");
    // No default was set in this test, so this may be the reader's fallback text. Comparing with
    // it at the end covers an absent key as well as a stored one.
    const QString storedBefore = OpenDbDlgDbIni("General", "DefaultDB");
    Start();
    std::vector<BoxSeen> boxes;
    QStringList marks;
    QImage picture;
    QRect markCell;
    Run([&](QWidget* modal) {
        SelectNames(modal, {"plant"});
        // The lock is taken only now, after the list was loaded, and let go as soon as the box has
        // been answered, so it affects just the write under test.
        testsupport::FileLockHolder holder(GetDbIniPath());
        ASSERT_TRUE(holder.held());
        boxes = ClickAnswering(modal, IDC_SET_DEFAULT, QMessageBox::Ok);
        holder.release();
        marks = Column(modal, 0);
        QTreeWidget* list = ListOf(modal);
        // The item's rectangle is narrowed to the mark column and moved into the dialog's
        // coordinates, because the picture is of the whole dialog.
        markCell = list->visualItemRect(list->topLevelItem(0));
        markCell.setWidth(list->columnWidth(0));
        markCell.moveTopLeft(list->viewport()->mapTo(modal, markCell.topLeft()));
        picture = modal->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/set-default-not-written.png"));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Settings not saved: %1 is locked by another process\n"
                                            "The default database is changed until the program ends.")
                                 .arg(GetDbIniPath()));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(marks, QStringList{"*"});
    EXPECT_EQ(OpenDbDlgDbIni("General", "DefaultDB"), storedBefore);
    // The mark is drawn in its cell: some pixel of it differs from the cell's corner.
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(markCell.isValid());
    // One pixel inside the cell is taken as the background. The row is selected, so this may be
    // the highlight colour, and the comparison holds for that as well.
    const QColor corner = picture.pixelColor(markCell.topLeft() + QPoint(1, 1));
    bool drawn = false;
    // The cell's outermost pixels are left out, so a border or grid line is not mistaken for the
    // mark. The search ends at the first pixel that differs.
    for (int y = markCell.top() + 1; y < markCell.bottom() && !drawn; ++y)
        for (int x = markCell.left() + 1; x < markCell.right() && !drawn; ++x)
            drawn = picture.pixelColor(x, y) != corner;
    EXPECT_TRUE(drawn);
}

TEST_F(OpenDbDlgTest, RemoveNamesTheTreesClearsTheDefaultAndKeepsTheFiles) {
    const QString plant = MakeDatabase("plant");
    MakeDatabase("mill");
    MakeDatabase("saw");
    platform::WritePrivateProfileString("General", "DefaultDB", "plant", GetDbIniPath());
    Start();
    std::vector<BoxSeen> boxes;
    QStringList left;
    Run([&](QWidget* modal) {
        // The default tree is one of the two, so the removal has to clear DefaultDB as well. The
        // question lists the names in row order.
        SelectNames(modal, {"plant", "saw"});
        boxes = ClickAnswering(modal, IDC_REMOVE, QMessageBox::Yes);
        left = Column(modal, 1);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you really want to remove following tree(s)?\r\n\r\nplant\r\nsaw\r\n");
    EXPECT_EQ(boxes[0].caption, "Confirm");
    EXPECT_EQ(left, QStringList{"mill"});
    EXPECT_EQ(OpenDbDlgDbIni("General", "DefaultDB"), "");
    EXPECT_EQ(OpenDbDlgDbIni("plant", "Type"), "<missing>");
    // Removing takes a tree from the list and its section from db.ini; the database file stays on
    // disk. Delete, in the next test, drops the file too.
    EXPECT_TRUE(QFile::exists(plant));
}

TEST_F(OpenDbDlgTest, DeleteDropsFilesButLeavesBusyAndStillShownDatabases) {
    const QString plant = MakeDatabase("plant");
    const QString kept = MakeDatabase("kept");
    CMainFrame& frame = Start();
    List().Add(new BusyDb("busy", nullptr));
    // The window of "kept" refuses to close.
    I_Db* keptDb = List().FindByName("kept");
    int code = 1;
    ASSERT_TRUE(keptDb->OpenAndCheck(&code, nullptr, nullptr));
    auto* stubborn = new StubbornChild(keptDb);
    ASSERT_TRUE(frame.AddDatabaseWindow(stubborn, true));
    QStringList left;
    std::vector<BoxSeen> boxes;
    Run([&](QWidget* modal) {
        SelectNames(modal, {"plant", "kept", "busy"});
        // Yes answers the question. The two messages after it are closed with Yes or, where they
        // have no such button, with their first one.
        boxes = ClickAnswering(modal, IDC_DELETE, QMessageBox::Yes, 3);
        left = Column(modal, 1);
    });
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Confirm");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    // Plant is deleted without a message. Kept fails because its window refuses to close and is
    // named just in the closing summary. Busy gets this message of its own and is named in the
    // summary too.
    EXPECT_EQ(boxes[1].text, "Can't delete tree, online data collection is running.\r\nbusy");
    EXPECT_EQ(boxes[2].text, "Failed to delete tree(s):\r\nkept\r\nbusy\r\n");
    EXPECT_FALSE(QFile::exists(plant));
    EXPECT_EQ(OpenDbDlgDbIni("plant", "Type"), "<missing>");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(left, (QStringList{"kept", "busy"}));
    EXPECT_EQ(frame.FindDbChild(keptDb), stubborn);
    EXPECT_TRUE(keptDb->IsReady()) << "the window's database stays open";
}

TEST_F(OpenDbDlgTest, OpenActivatesAWindowAndStopsAtTheFirstFailure) {
    MakeDatabase("plant");
    MakeDatabase("mill");
    const QString junk = MakeDatabase("junk");
    // Overwriting the start of the file destroys the SQLite header, so the db.ini entry stays
    // valid while the file can no longer be opened as a database.
    ASSERT_TRUE(testsupport::WriteBytes(junk, QByteArray(4096, '\x17')));
    CMainFrame& frame = Start();
    COpenDbDlg host(&frame);
    ASSERT_TRUE(OpenDatabaseWindow(&host, List().FindByName("plant"), true));
    // An already open database comes to the front, and no second window appears.
    EXPECT_EQ(Run([&](QWidget* modal) {
                  SelectNames(modal, {"plant"});
                  QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
              }),
              IDOK);
    int windows = 0;
    // Counts the child windows from the topmost on; a second window for plant would make it 2.
    for (CMyChildFrame* child = frame.GetTopMdiChild(); child; child = frame.GetNextMdiChild(child))
        ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(frame.FindDbChild(List().FindByName("plant"))->isMaximized());

    bool stayed = false;
    BoxSeen box;
    // Sorting by name puts junk above mill. In the list's own order mill comes first and would be
    // opened before the failure, so the check that nothing after the failed row is opened would
    // prove nothing.
    COpenDbDlg::SetSortMode(1);
    EXPECT_EQ(Run([&](QWidget* modal) {
                  SelectNames(modal, {"junk", "mill"});
                  EXPECT_EQ(Selected(modal), (QStringList{"junk", "mill"}));
                  AnswerNextBox(box, modal);
                  QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
                  // The failure leaves the dialog open for another choice; Run() then cancels it,
                  // hence the IDCANCEL expected below.
                  stayed = modal->isVisible();
              }),
              IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(box.text, "Connecting failed...");
    EXPECT_EQ(frame.FindDbChild(List().FindByName("mill")), nullptr) << "the second row was not opened";
    EXPECT_EQ(frame.FindDbChild(List().FindByName("junk")), nullptr);
}

TEST_F(OpenDbDlgTest, ShrinkReportsBothSizesOrThatNothingIsToGain) {
    const QString plant = MakeDatabase("plant");
    Start();
    // Opens a new dialog for each shrink and answers two boxes: the question and the report on the
    // outcome.
    auto shrink = [&] {
        std::vector<BoxSeen> boxes;
        Run([&](QWidget* modal) {
            SelectNames(modal, {"plant"});
            boxes = ClickAnswering(modal, IDC_SHRINK, QMessageBox::Yes, 2);
        });
        return boxes;
    };
    // Freed pages: a big table dropped.
    OpenDbDlgSqlite(
        plant, "CREATE TABLE filler(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
               "WHERE i < 400) INSERT INTO filler SELECT zeroblob(8000) FROM n; DROP TABLE filler;");
    // Dropping a table leaves its pages in the file as free ones, so the file is still large here
    // and the shrink has something to give back.
    const qint64 before = QFileInfo(plant).size();
    std::vector<BoxSeen> boxes = shrink();
    const qint64 after = QFileInfo(plant).size();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Defragmentation");
    ASSERT_LT(after, before);
    // The sizes are in units of 1,048,576 bytes with two decimals: 3,355,443 bytes read as 3.20
    // MB.
    EXPECT_EQ(boxes[1].text, QString::asprintf("Database shrinked from %2.2f MB to %2.2f MB",
                                               before / 1048576.0, after / 1048576.0));
    // No page has been freed since the first shrink, so this run gains nothing and must say so
    // instead of giving two equal sizes.
    boxes = shrink();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              "The compression is not needed. The SQLite database cannot be compressed anymore.");
    EXPECT_EQ(boxes[1].caption, "Info");
}

TEST_F(OpenDbDlgTest, AnAccessImportWithoutItsDriverLogsTheFailedConnection) {
    // Takes the request to open the conversion log, so no program starts on the desktop and the
    // test can read the log's path from the arguments.
    testsupport::RecordingShellLauncher launcher;
    Start();
    m_dialogs.newName = "converted";
    m_dialogs.newPath = m_folder.file("converted.vxb");
    ASSERT_TRUE(testsupport::WriteBytes(m_folder.file("old.mdb"), "not an access file"));
    BoxSeen warning;
    QStringList names;
    Run([&](QWidget* modal) {
        // The steps meet the modal windows in turn: first the warning, then the choice of the
        // source file. The new database's name and path are not a step, because m_dialogs answers
        // them without a window. The sequence has to be in place before the click, which returns
        // after the import.
        controlstest::ModalSequence steps({
            RecordAndClose(warning),
            [&](QWidget* w) {
                controlstest::BrowseAndAnswer(w, 1275, m_folder.path(), "old.mdb");
                QTest::mouseClick(Item<QPushButton>(w, IDOK), Qt::LeftButton);
            },
        });
        QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT_MDB), Qt::LeftButton);
        names = Column(modal, 1);
    });
    EXPECT_TRUE(warning.text.startsWith("Orvex 2026 and Orvex2011 are not fully compatible."))
        << warning.text.toStdString();
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(m_dialogs.newShown, 1);
    // The new database stays in the list although nothing could be imported into it.
    EXPECT_EQ(names, QStringList{"converted"});
    I_Db* converted = List().FindByName("converted");
    ASSERT_TRUE(converted);
    EXPECT_FALSE(converted->IsConnected());
    EXPECT_TRUE(QFile::exists(m_folder.file("converted.vxb")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    const QString log = launcher.calls[0].arguments.last();
    EXPECT_TRUE(QFileInfo(log).fileName().startsWith("convlog")) << log.toStdString();
    EXPECT_EQ(testsupport::ReadUtf16LeText(log), "CONVERION LOG\r\nCannot connect database file\r\n");
    // The log's place is chosen by the program and not by the test, so it is removed by hand.
    QFile::remove(log);
}

// Where no program opens the conversion log, a path typed into the Database File box and one
// chosen with "..." both make the new database, and the log is shown with its place.
TEST_F(OpenDbDlgTest, AnAccessImportFromATypedOrAChosenPathMakesTheDatabaseAndShowsItsLog) {
    testsupport::RecordingShellLauncher launcher;
    // The launcher still records the call but reports that no program was started, which makes the
    // import show the log in a message box.
    launcher.startResult = false;
    Start();
    ASSERT_TRUE(testsupport::WriteBytes(m_folder.file("old.mdb"), "not an access file"));
    struct Case {
        const char* name;
        bool typed;
    };
    // An ASSERT that fails in here leaves just this lambda, so the other case is still run. The
    // launcher is shared by both cases, so its last call is the one that belongs to the current
    // case.
    const auto import = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        const QString file = m_folder.file(QString::fromLatin1(c.name) + ".vxb");
        m_dialogs.newName = QString::fromLatin1(c.name);
        m_dialogs.newPath = file;
        m_dialogs.newShown = 0;
        BoxSeen warning, log;
        // Guarded, because the timer may have been deleted by the time it is used again.
        QPointer<QTimer> logBox;
        QString shot;
        Run([&](QWidget* modal) {
            controlstest::ModalSequence steps({
                RecordAndClose(warning),
                [&](QWidget* w) {
                    if (c.typed)
                        controlstest::TypeInto(w, 1274, m_folder.file("old.mdb"));
                    else
                        controlstest::BrowseAndAnswer(w, 1275, m_folder.path(), "old.mdb");
                    // The next message box is the one after the conversion.
                    logBox = WhenModalOf<QMessageBox>([&](QMessageBox* box) {
                        log = {true, box->text(), box->windowTitle(), box->icon()};
                        shot = QStringLiteral(ORVEX_ARTEFACT_DIR "/import-mdb-log-%1.png").arg(c.name);
                        box->grab().save(shot);
                        box->buttons().front()->click();
                    });
                    QTest::mouseClick(Item<QPushButton>(w, IDOK), Qt::LeftButton);
                },
            });
            QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT_MDB), Qt::LeftButton);
        });
        // If no box came, the timer would still be waiting with references to locals that are
        // about to end. When it is already gone the pointer is null, and deleting null does
        // nothing.
        delete logBox.data();
        EXPECT_TRUE(warning.shown);
        EXPECT_EQ(m_dialogs.newShown, 1);
        ASSERT_TRUE(List().FindByName(QString::fromLatin1(c.name)));
        // A real database: reopened, it holds the program's tables.
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(OpenDbDlgSqlite(file, "PRAGMA integrity_check;"), "ok");
        EXPECT_NE(OpenDbDlgSqlite(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table';"), "0");
        // The log the desktop could not open is shown: its place and its text.
        ASSERT_TRUE(log.shown);
        ASSERT_FALSE(launcher.calls.empty());
        const QString path = launcher.calls.back().arguments.last();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("convlog")) << path.toStdString();
        EXPECT_EQ(testsupport::ReadUtf16LeText(path), "CONVERION LOG\r\nCannot connect database file\r\n");
        // The box shows the text with plain line feeds and without the last line break, while the
        // file holds CR LF pairs and ends with one.
        EXPECT_EQ(log.text, QStringLiteral("No program could be started to open the conversion log %1. It "
                                           "reads:\n\nCONVERION LOG\nCannot connect database file")
                                .arg(path));
        EXPECT_EQ(log.icon, QMessageBox::Information);
        QFile::remove(path);
    };
    for (const Case& c : {Case{"typed", true}, Case{"chosen", false}})
        import(c);
}

TEST_F(OpenDbDlgTest, TheHiddenForeignImportWithoutAFileLeavesTheNewDatabaseListed) {
    Start();
    m_dialogs.newName = "parvo";
    m_dialogs.newPath = m_folder.file("parvo.vxb");
    QStringList names;
    Run([&](QWidget* modal) {
        // The file choice is cancelled; the progress windows pass by.
        QTimer poll;
        // Looks for a file dialog and rejects it; the progress windows are of another class, so
        // the cast gives null and they run on undisturbed.
        QObject::connect(&poll, &QTimer::timeout, [] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                files->reject();
        });
        poll.start(10);
        // Calls click() on the button itself, since a simulated mouse click needs a button that is
        // visible.
        Item<QPushButton>(modal, IDC_IMPORT_PARVO)->click();
        names = Column(modal, 1);
    });
    EXPECT_EQ(m_dialogs.newShown, 1);
    // The new database is in the program's list and in db.ini, but the rows on display were not
    // filled again, so the two are checked apart.
    EXPECT_TRUE(names.isEmpty()) << "the list is not refilled";
    ASSERT_TRUE(List().FindByName("parvo"));
    EXPECT_EQ(OpenDbDlgDbIni("parvo", "DbFile"), m_folder.file("parvo.vxb"));
    EXPECT_TRUE(QFile::exists(m_folder.file("parvo.vxb")));
}

TEST_F(OpenDbDlgTest, TheContextMenusOpenFolderShowsTheFileOfAnSqliteRow) {
    const QString plant = MakeDatabase("plant");
    Start();
    // Recorded: neither the file manager's bus lookup nor a folder window runs.
    testsupport::RecordingShellLauncher launcher;
    QStringList items;
    Run([&](QWidget* modal) {
        SelectNames(modal, {"plant"});
        // The menu runs its own event loop, so the choice is set up beforehand and made from
        // inside that loop. If no menu has come after 50 ms, items stays empty and the check below
        // fails.
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    items.append(a->text());
                menu->setActiveAction(menu->actions().front());
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        // Stands for a right click on the list, without depending on where a row is drawn.
        emit ListOf(modal)->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ_WITHIN_MS(5000, launcher.calls.size(), size_t(1));
    });
    EXPECT_EQ(items, QStringList{"Open folder with database"});
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, "dbus-send");
    EXPECT_TRUE(launcher.calls[0].arguments.contains("array:string:file://" + plant))
        << launcher.calls[0].arguments.join(' ').toStdString();
}

TEST_F(OpenDbDlgTest, AddWithTheOneBackEndAttachesAtOnceAndListsTheFile) {
    MakeDatabase("plant");
    const QString other = MakeDatabase("other");
    // Without its section the file is a complete database that the program does not list, which is
    // what Add is meant to attach.
    platform::DeletePrivateProfileSection("other", GetDbIniPath());
    Start();
    // With a second back-end on offer there would be a choice to make first. This holds because
    // the extra SQL Server back-end is switched off.
    ASSERT_EQ(List().GetOffered().size(), 1u);
    m_dialogs.addName = "attached";
    m_dialogs.addPath = other;
    QStringList names;
    Run([&](QWidget* modal) {
        QTest::mouseClick(Item<QPushButton>(modal, 1024), Qt::LeftButton);
        names = Column(modal, 1);
    });
    EXPECT_EQ(names, (QStringList{"plant", "attached"}));
    // The section is named after the tree's new name and points at the file where it lies; the
    // file is not copied into another one.
    EXPECT_EQ(OpenDbDlgDbIni("attached", "DbFile"), other);
}

TEST_F(OpenDbDlgTest, WithTheKeyLeftOfOneHeldTheMenuSwitchesTheConversionFlag) {
    const QString plant = MakeDatabase("plant");
    Start();
    QStringList items;
    std::vector<BoxSeen> boxes;
    Run([&](QWidget* modal) {
        SelectNames(modal, {"plant"});
        // Pressed without being released, so the key counts as held when the menu is built and the
        // two conversion entries are added.
        QTest::keyPress(ListOf(modal), Qt::Key_QuoteLeft);
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
                // Entry 0 opens the folder and entry 1 is the separator, so entry 2 is "Disable DB
                // Conversion".
                menu->setActiveAction(menu->actions()[2]);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        // The message comes after the menu has closed, so it needs an answer of its own, apart
        // from the one-time timer above.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            box->buttons().front()->click();
        });
        poll.start(10);
        emit ListOf(modal)->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ_WITHIN_MS(5000, boxes.size(), size_t(1));
        // Released while the list still exists, so the key does not stay held for what follows.
        QTest::keyRelease(ListOf(modal), Qt::Key_QuoteLeft);
    });
    EXPECT_EQ(items, (QStringList{"Open folder with database", "-", "Disable DB Conversion",
                                  "Enable DB Conversion"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Database conversion to a newer format has been DISABLED."));
    EXPECT_EQ(boxes[0].caption, "Info");
    // The dump is the whole database as SQL text, so the flag is found without naming the table
    // and column that hold it.
    EXPECT_TRUE(OpenDbDlgSqlite(plant, ".dump").contains("<CanConvertDb>0</CanConvertDb>"));
}

TEST_F(OpenDbDlgTest, RemoveLeavesADatabaseWhoseWindowStaysOpenAndGoesOnWithTheNext) {
    MakeDatabase("kept");
    MakeDatabase("mill");
    CMainFrame& frame = Start();
    I_Db* keptDb = List().FindByName("kept");
    int code = 1;
    ASSERT_TRUE(keptDb->OpenAndCheck(&code, nullptr, nullptr));
    auto* stubborn = new StubbornChild(keptDb);
    ASSERT_TRUE(frame.AddDatabaseWindow(stubborn, true));
    QStringList left;
    Run([&](QWidget* modal) {
        // Kept stands before mill, so the refusal comes first. That mill is gone afterwards shows
        // that Remove goes on, where Open stops at its first failure.
        SelectNames(modal, {"kept", "mill"});
        ClickAnswering(modal, IDC_REMOVE, QMessageBox::Yes);
        left = Column(modal, 1);
    });
    EXPECT_EQ(left, QStringList{"kept"});
    EXPECT_EQ(OpenDbDlgDbIni("mill", "Type"), "<missing>");
    EXPECT_EQ(OpenDbDlgDbIni("kept", "Type"), "SQLite");
    EXPECT_EQ(frame.FindDbChild(keptDb), stubborn);
    EXPECT_TRUE(keptDb->IsReady());
}

namespace {

// What the SQL import's connector was made with, and the connection text it then gave.
struct SeenSqlConnector {
    // In the order driver, server, database, user, password, service.
    QStringList values;
    // -1 differs from the 0 and 1 that the test expects, so a value that was not filled in is
    // noticed.
    int32_t trusted = -1;
    QString connectionString;
};

// Works for a plain edit and for a combo box that can be typed into; with another control the
// assertion fails and nothing is typed. Text already there is cleared, since the typed keys would
// be added to it.
void TypeText(QWidget* modal, int id, const QString& text) {
    QWidget* control = modal->findChild<QWidget*>(QString::number(id));
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(OpenDbDlgTest, AnSqlImportHandsTheTypedValuesToTheConnectorAndLogsItsFailedConnection) {
    constexpr int IDC_SQL_DRIVER = 1267, IDC_SQL_SERVER = 1017, IDC_SQL_TRUSTED = 1482, IDC_SQL_USER = 1006,
                  IDC_SQL_PASSWORD = 1007, IDC_SQL_DATABASE = 1018, IDC_SQL_SERVICE = 1276;
    struct Case {
        bool trusted;
        const char* connectionString;
    };
    // The password a;b}c is put in braces because a semicolon would end the value, and its closing
    // brace is doubled: {a;b}}c}. With a trusted connection the user and password are left out of
    // the text.
    const Case cases[] = {
        {false,
         "Driver={SQL Server Native Client 11.0};Server=plant host;Database=old_db;Uid=sa;Pwd={a;b}}c};"},
        {true,
         "Driver={SQL Server Native Client 11.0};Server=plant host;Database=old_db;Trusted_Connection=Yes;"
         "MARS_Connection=Yes;"},
    };
    // Set before Start(), so the back-end is already on offer when the list is loaded.
    g_sqlBackendOffered = true;
    Start();
    std::vector<SeenSqlConnector> seen;
    // The factory builds a real connector and notes what it was given, so the failure that follows
    // is that of a real connection attempt. It refers to the local vector, so the previous factory
    // has to be put back before the test ends.
    const LegacySqlConnectorFactory previous = SetLegacySqlConnectorFactory(
        [&seen](const QString& drv, const QString& server, const QString& database, const QString& user,
                const QString& password, int32_t trusted, const QString& service, IDbError* sink) {
            auto connector = std::make_unique<COrvex_SQL_DB>(drv, server, database, user, password, trusted,
                                                             service, sink);
            seen.push_back({{drv, server, database, user, password, service},
                            trusted,
                            connector->GetConnectionString()});
            return connector;
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trusted ? "trusted" : "user");
        testsupport::RecordingShellLauncher launcher;
        const QString name = c.trusted ? "trusted" : "signed";
        m_dialogs.newShown = 0;
        m_dialogs.newName = name;
        m_dialogs.newPath = m_folder.file(name + ".vxb");
        QStringList drivers, names, diagnostics;
        BoxSeen warning;
        Run([&](QWidget* modal) {
            controlstest::ModalSequence steps({
                RecordAndClose(warning),
                [&](QWidget* w) {
                    auto* list = Item<QComboBox>(w, IDC_SQL_DRIVER);
                    for (int i = 0; i < list->count(); ++i)
                        drivers << list->itemText(i);
                    list->setCurrentIndex(list->findText(kUninstalledDriver));
                    TypeText(w, IDC_SQL_SERVER, "plant host");
                    TypeText(w, IDC_SQL_USER, "sa");
                    TypeText(w, IDC_SQL_PASSWORD, "a;b}c");
                    TypeText(w, IDC_SQL_DATABASE, "old_db");
                    TypeText(w, IDC_SQL_SERVICE, "/srv/old service.mdb");
                    // Clicked after the user and password were typed, so the test can show that
                    // they reach the connector even when they are not used.
                    if (c.trusted)
                        Item<QCheckBox>(w, IDC_SQL_TRUSTED)->click();
                    QTest::mouseClick(Item<QPushButton>(w, IDOK), Qt::LeftButton);
                },
            });
            // The driver manager's reports of the failed connection come through the error sink.
            QTimer reports;
            QObject::connect(&reports, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Waits until both steps of the sequence are done, so that it does not take the
                // warning box from the first one. The property keeps one report from being noted
                // twice.
                if (steps.Done() < 2 || !box || !box->isVisible() || box->property("driven").toBool())
                    return;
                box->setProperty("driven", true);
                diagnostics << box->text();
                box->buttons().front()->click();
            });
            reports.start(10);
            QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT_SQL), Qt::LeftButton);
            names = Column(modal, 1);
        });
        EXPECT_TRUE(warning.text.startsWith("Orvex 2026 and Orvex2011 are not fully compatible."));
        EXPECT_EQ(drivers, QStringList{kUninstalledDriver});
        // The driver manager's own report of the driver it cannot find.
        EXPECT_TRUE(diagnostics.join('|').contains("Can't open lib 'SQL Server Native Client 11.0'"))
            << diagnostics.join('|').toStdString();
        // The vector keeps growing over the cases: one connector after the first import, two after
        // the second. More would mean that an import made several.
        ASSERT_EQ(seen.size(), c.trusted ? 2u : 1u);
        const SeenSqlConnector& made = seen.back();
        // Unchanged, the sign-in too for a trusted connection, whose text leaves it out.
        EXPECT_EQ(made.values, (QStringList{kUninstalledDriver, "plant host", "old_db", "sa", "a;b}c",
                                            "/srv/old service.mdb"}));
        EXPECT_EQ(made.trusted, c.trusted ? 1 : 0);
        EXPECT_EQ(made.connectionString, c.connectionString);
        // The new database stays listed and closed; the log says the connection failed.
        EXPECT_TRUE(names.contains(name)) << names.join(',').toStdString();
        I_Db* converted = List().FindByName(name);
        ASSERT_TRUE(converted);
        EXPECT_FALSE(converted->IsConnected());
        ASSERT_EQ(launcher.calls.size(), 1u);
        const QString log = launcher.calls[0].arguments.last();
        EXPECT_TRUE(QFileInfo(log).fileName().startsWith("convlog")) << log.toStdString();
        EXPECT_EQ(testsupport::ReadUtf16LeText(log), "CONVERION LOG\r\nCannot connect database file\r\n");
        QFile::remove(log);
    }
    SetLegacySqlConnectorFactory(previous);
}

// A MySQL tree on a machine where only MariaDB's driver is registered lists the driver its
// connections go through.
TEST_F(OpenDbDlgTest, AServerTreeListsTheDriverItConnectsThrough) {
    // The test process's ini folder registers MariaDB's driver alone for the test.
    const MariaDbDriverIni driver;
    ASSERT_TRUE(driver.registered);
    // These two checks make sure of the setting: MariaDB's driver is registered and MySQL's own is
    // not. With both present the driver column could not show which one was chosen in place of the
    // other.
    ASSERT_TRUE(IsOdbcDriverInstalled(DB_MySql::MariaDbDriverName()));
    ASSERT_FALSE(IsOdbcDriverInstalled(DB_MySql(QString(), nullptr).GetDriverName()));
    MakeDatabase("plant");
    // Written by hand, since MakeDatabase() makes SQLite trees only. The test starts no server,
    // and the row is expected in the list all the same.
    platform::WritePrivateProfileString("OnlinePlant", "Type", "MySQL ODBC 5.3 Unicode Driver",
                                        GetDbIniPath());
    platform::WritePrivateProfileString("OnlinePlant", "Dbase", "OnlinePlant", GetDbIniPath());
    platform::WritePrivateProfileString("OnlinePlant", "Server", "127.0.0.1,1", GetDbIniPath());
    platform::WritePrivateProfileString("OnlinePlant", "SQLDbName", "onlineplant", GetDbIniPath());
    Start();
    QStringList names, drivers;
    Run([&](QWidget* modal) {
        names = Column(modal, 1);
        drivers = Column(modal, 2);
    });
    ASSERT_TRUE(names.contains("OnlinePlant")) << names.join(", ").toStdString();
    // Names and drivers were read from the same rows, so an index in one fits the other. The
    // assertion before it rules out the -1 that indexOf() gives for an absent name.
    EXPECT_EQ(drivers[names.indexOf("OnlinePlant")], DB_MySql::MariaDbDriverName());
    // The stored type stays the back-end's own.
    EXPECT_EQ(OpenDbDlgDbIni("OnlinePlant", "Type"), "MySQL ODBC 5.3 Unicode Driver");
}
