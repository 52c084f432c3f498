// The time-interval export on the plant's real file in the running frame: the proposed name and
// path, the copy into a new database file with and without deletion, the selection, the empty
// result, the overwrite question and the frame's command with its right and auto-refresh.
#include "app/dbtools/TimeIntervalExportDlg.h"
#include "ModalDriver.h"
#include "SamplePlantWindow.h"
#include "TreeCopyTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/tree/DBTree.h"
#include "controls/DlgItemUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/ReadingTimeBounds.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/tree/TreeSearch.h"
#include "platform/PrivateProfile.h"
#include "platform/WinTime.h"
#include "platform/ui/CmdRouter.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>

using namespace platform::ui;
using copytest::At;
using copytest::CellAt;
using copytest::ChildNames;
using copytest::DataCount;
using modaltest::Item;
using treetest::At;

namespace {

using Dlg = CTimeIntervalExportDlg;

// The source window: records the graph updates the frame asks for.
class GraphCountingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Notes the arguments and then hands the call on, so the window still redraws as it would
    // without the test.
    void UpdateAllGraphs(int reload, int keepCursor) override {
        updates.emplace_back(reload, keepCursor);
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    std::vector<std::pair<int, int>> updates;
};

// A moment on 5 March 2024 with only the time of day open. The milliseconds stay zero, so it falls
// on a whole second and compares exactly with what the pickers give back.
SYSTEMTIME Pinned(int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    return st;
}

QString TimeIntervalExportDlgText(QWidget* dialog, int id) {
    return Item<QLineEdit>(dialog, id)->text();
}

// Sets the start and then the end through the four pickers. A picker change proposes the default
// export name again, so a test that types its own name or path must do so after this call.
void SetInterval(QWidget* dialog, double from, double to) {
    SetDateTimePickers(Item<QDateEdit>(dialog, Dlg::IDC_FROM_DATE),
                       Item<QTimeEdit>(dialog, Dlg::IDC_FROM_TIME), from);
    SetDateTimePickers(Item<QDateEdit>(dialog, Dlg::IDC_TO_DATE), Item<QTimeEdit>(dialog, Dlg::IDC_TO_TIME),
                       to);
}

// Sets the state from the program. Qt signals a toggle only when the state really changes, so
// setting a box to the state it already has makes the dialog propose nothing new.
void Check(QWidget* dialog, int id, bool on) {
    Item<QCheckBox>(dialog, id)->setChecked(on);
}

// What the sqlite3 tool prints for the statement on the file.
QString TimeIntervalExportSql(const QString& file, const QString& sql) {
    // The arguments go to the tool as a list, so the statement needs no shell quoting. As a
    // process of its own, the tool sees what is in the file and not what the program holds in
    // memory. If the tool does not start, the result is an empty string.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The click is handled before this returns, with every box that it opens. After a click on OK the
// caller can therefore ask at once whether the dialog is still visible.
void TimeIntervalExportDlgClick(QWidget* dialog, int id) {
    QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton);
}

// Answers every message box that shows while it lives with the role (else its first button),
// keeping what each showed; other modal windows are left alone.
class BoxRecorder {
public:
    // A message box blocks the code that opened it but runs an event loop of its own, in which
    // this timer goes on firing. So a recorder made before the action answers boxes from deep
    // inside it, and the test does not hang.
    explicit BoxRecorder(QMessageBox::StandardButton role) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, role] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box can stay active for some ticks after its button was clicked; the last pointer
            // keeps it from being recorded twice. It is a QPointer, which turns null when the box
            // is deleted, so a later box at the same address still counts as new.
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            // Everything is copied before the click, because the click ends the box and its owner
            // may destroy it.
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            QAbstractButton* button = box->button(role);
            (button ? button : box->buttons().front())->click();
        });
        m_poll.start(5);
    }
    QStringList Texts() const {
        QStringList texts;
        for (const modaltest::BoxSeen& seen : boxes)
            texts << seen.text;
        return texts;
    }
    std::vector<modaltest::BoxSeen> boxes;

private:
    // A member, so polling stops with the recorder and the lambda never runs with a dead object.
    QTimer m_poll;
    QPointer<QMessageBox> m_last;
};

// A database window of the test closed at the end of the scope, before its database goes.
struct WindowClosedFirst {
    QPointer<CDBChild> window;
    // Closing may only post the window's deletion, and no event loop is sure to run at the end of
    // the scope, so the posted deletions are carried out here. The pointer is then null and the
    // delete does nothing; a window that survived its closing is deleted by it. The object must be
    // declared after the database, since locals are destroyed in reverse order.
    ~WindowClosedFirst() {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
    }
};

// Gives each test an empty configuration, accounts switched off and a program object. The frame
// and the source window come only with Start, so a test can first configure databases that Start
// will read. Run drives the dialog directly, without the frame's command and what that does around
// it; the tests of the command dispatch it through the frame's router. The Reopen methods close a
// database and read its file afresh.
class TimeIntervalExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local's initialiser runs once in a process, so the shared colours are set up by
        // the first test only.
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)colours;
        ASSERT_TRUE(plant.root);
        ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
        // Names left by an earlier test would be loaded as configured databases and could refuse
        // or change an export.
        QFile::remove(GetDbIniPath());
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(plant.folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        RegisterProgressDialogRunner();
        m_app = std::make_unique<CPallixApp>();
    }
    void TearDown() override {
        // The order matters: the program object lets go of the frame, the frame is deleted with
        // its windows, posted work is run, and only then does the program object go. The plant's
        // database is a member and outlives them all.
        if (frame) {
            m_app->SetMainWnd(nullptr);
            delete frame;
            QApplication::processEvents();
        }
        m_app.reset();
        // Puts both signals back to their default action, so no handler set during the test
        // outlives the program object.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        SetProgressRunner(nullptr);
        platform::SetFixedLocalTime(nullptr);
        g_UserAccounts = CUserAccounts();
        QFile::remove(GetDbIniPath());
    }
    // The configured databases read, the frame shown and the plant in its window.
    void Start() {
        // The configuration is read here and not later. A database that a test wants in the list
        // must be created before Start.
        m_app->LoadDatabaseList();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The window works on the database owned by the plant. Tests that compare the window count
        // start from this one window, so an export that leaves nothing behind ends with a count of
        // 1.
        source = new GraphCountingChild(plant.db.get());
        ASSERT_TRUE(frame->AddDatabaseWindow(source));
        tree = source->GetTree();
        ASSERT_NE(tree, nullptr);
    }
    CDbList& List() { return *m_app->GetDbList(); }

    // The dialog on the plant's tree, driven once it shows; its result.
    int Run(const std::function<void(QWidget*)>& drive) {
        // The driver is registered first, because DoModal returns only when the dialog has closed.
        // Each driver must therefore end with a click that closes it. Where OK is refused the
        // dialog stays open, so those drivers click Cancel afterwards.
        Dlg dialog(tree, frame);
        modaltest::WhenModal(drive);
        return dialog.DoModal();
    }
    // The export's database closed with its window, and its file opened again.
    std::unique_ptr<DB_SQLite> ReopenExport(const QString& name) {
        // Gives null for a name that is not in the list. The path is taken while the database is
        // open, then the window goes with its posted deletion, then the database closes, since the
        // window still uses it. The result is a second object built from the file, so the checks
        // see what was written and not what was in memory.
        I_Db* db = List().FindByName(name);
        if (!db)
            return nullptr;
        const QString path = dynamic_cast<DB_SQLite*>(db)->GetFilePath();
        if (CDBChild* window = frame->FindDbChild(db)) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        db->CloseDatabase();
        return treetest::TreePlant::Open(path);
    }
    // The window pointer is cleared because the closed window is deleted. Whatever a test wants
    // from the source window, such as its recorded updates, it must read before this call.
    std::unique_ptr<DB_SQLite> ReopenPlant() {
        source->close();
        source = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plant.db->CloseDatabase();
        return treetest::TreePlant::Open(plant.path);
    }

    // Declared first and so destroyed last: the other members refer to its tree and database.
    treetest::TreePlant plant;
    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* frame = nullptr;
    GraphCountingChild* source = nullptr;
    CDBTree* tree = nullptr;
};

TEST_F(TimeIntervalExportTest, DefaultNameDropsTheSecondsOnlyWhenBothStampsEndInZeroes) {
    struct Case {
        // One rule holds for both stamps. With 08:30:00 and 09:15:45 the second stamp needs its
        // seconds, so the first one is written with them too, as 083000 and not 0830.
        SYSTEMTIME from, to;
        const char* name;
    } const cases[] = {
        {Pinned(8, 30, 0), Pinned(8, 30, 0), "Plant_202403050830-202403050830"},
        {Pinned(8, 30, 17), Pinned(8, 30, 17), "Plant_20240305083017-20240305083017"},
        {Pinned(8, 30, 0), Pinned(9, 15, 45), "Plant_20240305083000-20240305091545"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dlg::MakeDefaultExportName("Plant", SystemTimeToMs(c.from), SystemTimeToMs(c.to)), c.name);

    Start();
    // A selection without readings opened at a pinned moment and the export restricted to it:
    // the pickers propose the year up to that moment (29 February a year back is the 28th), and
    // the name and path follow.
    tree->SelectItems({plant.press});
    SYSTEMTIME leap = Pinned(8, 30, 0);
    leap.wMonth = 2;
    leap.wDay = 29;
    SYSTEMTIME yearBefore[] = {Pinned(8, 30, 0), Pinned(8, 30, 17), leap};
    for (SYSTEMTIME& st : yearBefore)
        st.wYear = 2023;
    yearBefore[2].wDay = 28;
    const char* names[] = {"Plant_202303050830-202403050830", "Plant_20230305083017-20240305083017",
                           "Plant_202302280830-202402290830"};
    const SYSTEMTIME opened[] = {cases[0].from, cases[1].from, leap};
    for (int i = 0; i < 3; ++i) {
        // The start and end are the same here; only the start, as the pinned moment, and the name
        // are used. The pinned clock gets the address of this local, which lives until the dialog
        // has closed.
        const Case c{opened[i], opened[i], names[i]};
        platform::SetFixedLocalTime(&c.from);
        const int result = Run([&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Time Interval Export");
            EXPECT_EQ(TimeIntervalExportDlgText(dialog, Dlg::IDC_SOURCE_NAME), "Plant");
            EXPECT_FALSE(Item<QLineEdit>(dialog, Dlg::IDC_SOURCE_NAME)->isEnabled());
            for (int id : {Dlg::IDC_DELETE_EXPORTED, Dlg::IDC_SELECTED_ONLY, Dlg::IDC_KEEP_EMPTY})
                EXPECT_FALSE(Item<QCheckBox>(dialog, id)->isChecked());
            if (i == 0) {
                treetest::SaveArtefact(dialog, "time-interval-export");
                QDir().mkpath(ORVEX_ARTEFACT_DIR "/../screens");
                dialog->grab().save(ORVEX_ARTEFACT_DIR "/../screens/time-interval-export.png");
            }
            // With the box off the proposal would be the span of the whole plant's readings. Only
            // the restriction to an item without readings brings out the year up to the pinned
            // moment.
            Check(dialog, Dlg::IDC_SELECTED_ONLY, true);
            auto* export_ = static_cast<Dlg*>(dialog);
            EXPECT_EQ(export_->GetIntervalStart(), SystemTimeToMs(yearBefore[i]));
            EXPECT_EQ(export_->GetIntervalEnd(), SystemTimeToMs(c.from));
            EXPECT_EQ(TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME), c.name);
            EXPECT_EQ(TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_PATH),
                      GetDatabaseFolder() + "/" + c.name + ".vxb");
            TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    // Three dialogs have shown a name and a path, and all were cancelled: proposing them must
    // create no file.
    EXPECT_TRUE(QDir(GetDatabaseFolder()).entryList(QDir::Files).isEmpty());
}

// The sample plant the build installs, opened in a window beside the test plant's: the command
// proposes the span of the readings it will export (those of the whole tree while "Export
// selected items only" is off, of the selection while it is on, proposed again as the box
// changes until the user sets dates), and OK with the proposal exports every one of them.
// Counted in the files by the sqlite3 tool.
TEST_F(TimeIntervalExportTest, TheProposalTakesEveryReadingOfTheSelectionOfTheSamplePlant) {
    const QString samplePath = plant.folder.file("Sample.vxb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), samplePath));
    // QFile::copy takes over the permissions of the installed file, which may be read-only, while
    // the database has to be opened for writing.
    ASSERT_TRUE(QFile::setPermissions(samplePath, QFile::ReadOwner | QFile::WriteOwner));
    std::unique_ptr<DB_SQLite> sample = treetest::TreePlant::Open(samplePath);
    ASSERT_TRUE(sample && sample->GetTreeRoot());
    Start();
    auto* window = new CDBChild(sample.get());
    // The window goes before its database, also when the test stops early.
    const WindowClosedFirst closedFirst{window};
    ASSERT_TRUE(frame->AddDatabaseWindow(window));
    CDBTree* sampleTree = window->GetTree();
    ASSERT_NE(sampleTree, nullptr);
    auto* pumpP2 = dynamic_cast<I_DB_TreeItem*>(
        sampleplant::FindByPath(sample->GetTreeRoot(), {"Pump station", "Pump P2"}));
    ASSERT_NE(pumpP2, nullptr);
    auto* p1Overall = dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(
        sample->GetTreeRoot(), {"Pump station", "Pump P1", "Motor NDE H", "Overall velocity"}));
    ASSERT_NE(p1Overall, nullptr);
    const QString allCells = "SELECT ID FROM Tbl_Cell";
    // MIN and MAX over no rows print an empty text, which becomes 0. A result of 0 thus means that
    // there are no such readings.
    const auto number = [&](const QString& sql, const QString& cells) {
        return TimeIntervalExportSql(samplePath, sql.arg(cells)).toDouble();
    };
    // The span that takes every reading of the cells: static values are exported after the start
    // only, so it lies a whole second before them.
    const auto span = [&](const QString& cells) {
        const double firstStatic =
            number("SELECT MIN(TimeFrom) FROM Tbl_Cell_Stats WHERE CellId IN (%1);", cells);
        const double firstOther = number("SELECT MIN(t) FROM (SELECT Time t FROM Tbl_Cell_Dyns WHERE CellId "
                                         "IN (%1) UNION ALL SELECT DateTime "
                                         "FROM Tbl_Cell_Bin WHERE CellId IN (%1) UNION ALL SELECT Time FROM "
                                         "Tbl_Records WHERE CellId IN (%1));",
                                         cells);
        const double last = number("SELECT MAX(t) FROM (SELECT TimeTo t FROM Tbl_Cell_Stats WHERE CellId IN "
                                   "(%1) UNION ALL SELECT Time "
                                   "FROM Tbl_Cell_Dyns WHERE CellId IN (%1) UNION ALL SELECT DateTime FROM "
                                   "Tbl_Cell_Bin WHERE CellId IN "
                                   "(%1) UNION ALL SELECT Time FROM Tbl_Records WHERE CellId IN (%1));",
                                   cells);
        EXPECT_GT(firstStatic, 0);
        EXPECT_GT(last, 0);
        return std::pair{std::min(std::ceil(firstStatic / 1000) * 1000 - 1000,
                                  firstOther > 0 ? std::floor(firstOther / 1000) * 1000 : DBL_MAX),
                         std::ceil(last / 1000) * 1000};
    };
    const auto shown = [](QWidget* dialog) {
        auto* export_ = static_cast<Dlg*>(dialog);
        return std::pair{export_->GetIntervalStart(), export_->GetIntervalEnd()};
    };
    const auto whole = span(allCells);
    const auto p1Span = span(QString::number(p1Overall->GetId()));
    // If both spans were equal, the cases below could not tell a proposal for the selection from
    // one for the whole tree.
    ASSERT_NE(p1Span, whole);

    struct Case {
        const char* name;
        // Null selects nothing. The box then still stands for the whole tree, so that case names
        // all cells as its selection.
        I_DB_TreeItem* selected;
        bool selectedOnly;
        QString selection; // SQL: the ids of the selection's cells
    } const cases[] = {
        {"Whole", nullptr, false, allCells},
        // The box off exports the whole tree: so the proposal covers the whole tree.
        {"P1-cell-box-off", p1Overall, false, QString::number(p1Overall->GetId())},
        {"P2", pumpP2, true,
         "WITH RECURSIVE sub(id) AS (SELECT " + QString::number(pumpP2->GetId()) +
             " UNION SELECT t.ID FROM Tbl_Tree t JOIN sub ON t.Parent = sub.id) "
             "SELECT ID FROM Tbl_Cell WHERE Parent IN sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sample's window is the active one again (an export's window opens over it).
        frame->MDIActivate(window);
        QApplication::processEvents();
        sampleTree->SelectItems(c.selected ? std::vector<I_DB_TreeItem*>{c.selected}
                                           : std::vector<I_DB_TreeItem*>{});
        const QString exportedCells = c.selectedOnly ? c.selection : allCells;
        // Four figures in one text: static values, dynamic records, binary items and recordings.
        // Static values are summed from the Count column and not counted by row, so the comparison
        // does not depend on how the values are split over rows.
        const QString readings =
            "SELECT (SELECT TOTAL(Count) FROM Tbl_Cell_Stats WHERE CellId IN (%1)) || ' ' || "
            "(SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId IN (%1)) || ' ' || "
            "(SELECT COUNT(*) FROM Tbl_Cell_Bin WHERE CellId IN (%1)) || ' ' || "
            "(SELECT COUNT(*) FROM Tbl_Records WHERE CellId IN (%1));";
        const QString inSample = TimeIntervalExportSql(samplePath, readings.arg(exportedCells));
        std::pair<double, double> opened, proposed, boxOn, boxOffAgain;
        qint64 openingMs = -1;
        QString name;
        QElapsedTimer opening;
        // Only registered here; it runs inside the dispatch below. The timer is therefore started
        // after this statement, and what the lambda stores can be read once the dispatch has
        // returned.
        modaltest::WhenModal([&](QWidget* dialog) {
            openingMs = opening.elapsed();
            // Opened with the box off: the whole tree's span; the box proposes again as it
            // changes.
            opened = shown(dialog);
            Check(dialog, Dlg::IDC_SELECTED_ONLY, true);
            boxOn = shown(dialog);
            Check(dialog, Dlg::IDC_SELECTED_ONLY, false);
            boxOffAgain = shown(dialog);
            // For a case with the box off this changes nothing, so the proposal read next is the
            // one that switching the box off brought back.
            Check(dialog, Dlg::IDC_SELECTED_ONLY, c.selectedOnly);
            proposed = shown(dialog);
            Check(dialog, Dlg::IDC_KEEP_EMPTY, true);
            // Two cases propose the same span, and so the same name.
            name =
                TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME) + "-" + QString::number(&c - cases);
            // The path follows the typed name, so the case's index at the end keeps both the
            // database name and the file apart. Without it the second case would meet the first
            // one's configured name and be refused.
            Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText(name);
            treetest::SaveArtefact(dialog, QStringLiteral("time-interval-export-sample-%1").arg(c.name));
            TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        });
        opening.start();
        frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
        std::printf("[ measured ] the dialog opened on the sample plant (%s) in %lld ms\n", c.name,
                    static_cast<long long>(openingMs));
        EXPECT_EQ(opened, whole) << MsToSystemTime(opened.first).wYear;
        EXPECT_EQ(boxOn, span(c.selection));
        EXPECT_EQ(boxOffAgain, whole);
        EXPECT_EQ(proposed, span(exportedCells));
        EXPECT_NE(name, QString());
        I_Db* exported = List().FindByName(name);
        ASSERT_NE(exported, nullptr);
        // Taken before the export is closed. The reopened database is a temporary that is gone at
        // the end of the assertion, so the tool then reads a file that the program no longer
        // holds.
        const QString path = dynamic_cast<DB_SQLite*>(exported)->GetFilePath();
        ASSERT_TRUE(ReopenExport(name));
        EXPECT_EQ(TimeIntervalExportSql(path, readings.arg("SELECT ID FROM Tbl_Cell")), inSample);
        EXPECT_NE(inSample, "0 0 0 0");
    }

    // Dates the user set stay through changes of the box.
    frame->MDIActivate(window);
    QApplication::processEvents();
    sampleTree->SelectItems({p1Overall});
    std::pair<double, double> typed, afterBox;
    modaltest::WhenModal([&](QWidget* dialog) {
        // Changing one of the four pickers is enough to count as the user's choice. The end is
        // still the proposed one, yet it too must stay through the changes of the box.
        Item<QDateEdit>(dialog, Dlg::IDC_FROM_DATE)->setDate(QDate(2026, 3, 1));
        typed = shown(dialog);
        Check(dialog, Dlg::IDC_SELECTED_ONLY, true);
        Check(dialog, Dlg::IDC_SELECTED_ONLY, false);
        Check(dialog, Dlg::IDC_SELECTED_ONLY, true);
        afterBox = shown(dialog);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
    EXPECT_NE(typed, whole);
    EXPECT_EQ(typed.second, whole.second);
    EXPECT_EQ(afterBox, typed);
}

// The sample plant's file, counting the span reads the dialog asks for.
class SpanCountingDb : public DB_SQLite {
public:
    SpanCountingDb() : DB_SQLite(QStringLiteral("Sample"), nullptr) {}
    // Counts the request by its kind and passes it on unchanged, so the dialog gets real bounds.
    // The time covers the read itself and not the dialog's work around it.
    bool ReadReadingTimeBounds(const std::vector<CDataCell*>& cells, bool wholeTree,
                               ReadingTimeBounds& bounds) override {
        ++(wholeTree ? wholeReads : selectionReads);
        QElapsedTimer reading;
        reading.start();
        const bool read = DB_SQLite::ReadReadingTimeBounds(cells, wholeTree, bounds);
        readingMs += reading.nsecsElapsed() / 1e6;
        return read;
    }
    int wholeReads = 0;
    int selectionReads = 0;
    double readingMs = 0;
};

// Clicks of "Export selected items only" propose the spans again from what the opening read:
// each span is read once per opening however often the box changes.
TEST_F(TimeIntervalExportTest, EachSpanIsReadOncePerOpeningWhateverTheClicksOfTheBox) {
    const QString samplePath = plant.folder.file("Sample.vxb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), samplePath));
    ASSERT_TRUE(QFile::setPermissions(samplePath, QFile::ReadOwner | QFile::WriteOwner));
    SpanCountingDb sample;
    ASSERT_TRUE(sample.SetDatabaseFile(samplePath));
    int code = 0;
    ASSERT_TRUE(sample.Connect(&code, nullptr) && sample.CheckAndLoad(&code, nullptr));
    Start();
    auto* window = new CDBChild(&sample);
    const WindowClosedFirst closedFirst{window};
    ASSERT_TRUE(frame->AddDatabaseWindow(window));
    auto* p1Overall = dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(
        sample.GetTreeRoot(), {"Pump station", "Pump P1", "Motor NDE H", "Overall velocity"}));
    ASSERT_NE(p1Overall, nullptr);
    window->GetTree()->SelectItems({p1Overall});
    const auto shown = [](QWidget* dialog) {
        auto* export_ = static_cast<Dlg*>(dialog);
        return std::pair{export_->GetIntervalStart(), export_->GetIntervalEnd()};
    };
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // Reads made before the dialog opens are not counted. Since the counters start again for
        // the second opening and one read of each kind is expected there too, the spans may be
        // kept within one dialog but not from one dialog to the next.
        sample.wholeReads = sample.selectionReads = 0;
        sample.readingMs = 0;
        std::vector<std::pair<double, double>> proposals;
        double slowestClickMs = 0;
        // Takes one proposal at the opening and one after each of the six clicks, so seven in all.
        // The box starts off, so the even entries belong to the box off and the odd ones to the
        // box on.
        modaltest::WhenModal([&](QWidget* dialog) {
            proposals.push_back(shown(dialog));
            for (int click = 0; click < 6; ++click) {
                QElapsedTimer clicked;
                clicked.start();
                auto* box = Item<QCheckBox>(dialog, Dlg::IDC_SELECTED_ONLY);
                // On its square: the box is wider than its label.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
                slowestClickMs = std::max(slowestClickMs, clicked.nsecsElapsed() / 1e6);
                proposals.push_back(shown(dialog));
            }
            TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
        });
        frame->MDIActivate(window);
        QApplication::processEvents();
        frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
        // The times are printed only. They depend on the machine, so the test checks the number of
        // reads instead.
        std::printf("[ measured ] an opening and six clicks of the box on the sample plant: %d span reads "
                    "in %.3f ms, the slowest click %.3f ms\n",
                    sample.wholeReads + sample.selectionReads, sample.readingMs, slowestClickMs);
        ASSERT_EQ(proposals.size(), 7u);
        EXPECT_EQ(sample.wholeReads, 1);
        EXPECT_EQ(sample.selectionReads, 1);
        // The box on proposes the selection's span, off the whole tree's, at every click.
        for (size_t i = 0; i < proposals.size(); ++i)
            EXPECT_EQ(proposals[i], proposals[i % 2]) << i;
        // The comparison above sets entry 5 against entry 1 and entry 4 against entry 0. It would
        // also pass if the box had no effect, which this line rules out.
        EXPECT_NE(proposals[0], proposals[1]);
    }
}

TEST_F(TimeIntervalExportTest, TypedNameNamesTheDatabaseAndItsSafeFormTheFileInTheGivenFolder) {
    Start();
    const QString folder = plant.folder.file("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = "Pump 1/2: A.B";
    // The slash, the colon and the dot of the name each become an underscore. The folder and the
    // .db3 ending come from the path that was in the box before the name was typed.
    const QString path = folder + "/Pump 1_2_ A_B.db3";
    // No box is expected. The recorder is there so that an unexpected one is answered and shown in
    // the failure instead of blocking the test.
    BoxRecorder boxes(QMessageBox::Ok);
    const int result = Run([&](QWidget* dialog) {
        // A picker change brings back the default name over a typed one.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText("mine");
        // The second is 1 and not 0, so the name must end in the six digits 235901.
        Item<QTimeEdit>(dialog, Dlg::IDC_TO_TIME)->setTime(QTime(23, 59, 1));
        const QString defaultName = static_cast<Dlg*>(dialog)->MakeDefaultExportName();
        EXPECT_TRUE(defaultName.endsWith("235901")) << defaultName.toStdString();
        EXPECT_EQ(TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME), defaultName);

        SetInterval(dialog, At(0), At(120));
        // The order is part of the test: the path gives the folder and the ending, and the name
        // typed after it replaces only the file's base name.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)->setText(folder + "/old.db3");
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText(name);
        EXPECT_EQ(TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_PATH), path);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();
    I_Db* exported = List().FindByName(name);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(dynamic_cast<DB_SQLite*>(exported)->GetFilePath(), path);
    // The configuration entry goes under the name as typed; only the file name uses the changed
    // form.
    EXPECT_EQ(platform::GetPrivateProfileString(name, "DbFile", "", GetDbIniPath()), path);
    CDBChild* window = frame->FindDbChild(exported);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(exported->GetTreeRoot()->GetName(), name);
    // Without deletion the source keeps every value.
    EXPECT_EQ(DataCount(plant.overall), 3u);
    EXPECT_EQ(DataCount(plant.spec1H), 1u);

    // The program keeps the export open: a copy of its file alone holds every copied row.
    const QString copy = folder + "/copy.db3";
    // SQLite can hold committed rows in a write-ahead file beside the database. Copying just the
    // main file shows whether the rows have reached it; the tool's count on the original path is
    // the figure to compare with.
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_EQ(TimeIntervalExportSql(copy, "PRAGMA integrity_check;"), "ok");
    for (const char* table : {"Tbl_Tree", "Tbl_Cell", "Tbl_Cell_Stats", "Tbl_Cell_Dyns"}) {
        const QString count = QStringLiteral("SELECT count(*) FROM %1;").arg(QLatin1String(table));
        EXPECT_EQ(TimeIntervalExportSql(copy, count), TimeIntervalExportSql(path, count)) << table;
    }
    // Equal counts would also hold for two empty tables, so the tree must have more than four
    // rows.
    EXPECT_EQ(TimeIntervalExportSql(copy, "SELECT count(*) > 4 FROM Tbl_Tree;"), "1");
}

TEST_F(TimeIntervalExportTest, CommandCopiesTheIntervalDeletesWhatItCopiedAndPausesTheRefresh) {
    Start();
    treetest::ScopedSetting refresh(g_UserGlobalSettings.AutoResfresh, 1);
    frame->StartAutoRefresh();
    // Starts as true so that the check below also fails when the dialog never came up.
    bool runningDuringDialog = true;
    QString name;
    BoxRecorder boxes(QMessageBox::Ok);
    modaltest::WhenModal([&](QWidget* dialog) {
        runningDuringDialog = frame->IsAutoRefreshRunning();
        // Values stamped at the start stay outside, records stamped there inside.
        SetInterval(dialog, At(0), At(120));
        Check(dialog, Dlg::IDC_DELETE_EXPORTED, true);
        name = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
    });
    // The log is opened just before the command and read right after it, so the request line is
    // looked for in what the command wrote.
    InitLog();
    frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
    const QString log = testsupport::ReadUtf16LeText(GetLogFilePath());
    CloseLog();
    EXPECT_TRUE(
        log.contains("Export data interval RQ - '" + GetWindowsUserName() + "' - '" + name + "' - '1'"))
        << log.toStdString();
    EXPECT_FALSE(runningDuringDialog);
    EXPECT_TRUE(frame->IsAutoRefreshRunning());
    // One export gives exactly one update of the source's graphs, with both arguments 1. It is
    // checked here because the source window is closed further down.
    EXPECT_EQ(source->updates, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();

    std::unique_ptr<DB_SQLite> copy = ReopenExport(name);
    ASSERT_TRUE(copy);
    I_TreeItem* root = copy->GetTreeRoot();
    // The other top item has nothing in the interval. Empty cells are not kept in this run, so its
    // whole branch is missing, as are the point's two cells without copied data.
    EXPECT_EQ(ChildNames(root), QStringList{"North"});
    EXPECT_EQ(ChildNames(At(root, {"North"})), (QStringList{"Pump", "Fan"}));
    EXPECT_EQ(ChildNames(At(root, {"North", "Pump", "1H"})), (QStringList{"Overall", "Spectrum"}));
    EXPECT_EQ(DataCount(CellAt(root, {"North", "Pump", "1H", "Overall"})), 2u);
    EXPECT_EQ(DataCount(CellAt(root, {"North", "Pump", "1H", "Spectrum"})), 1u);
    EXPECT_EQ(DataCount(CellAt(root, {"North", "Fan", "W1", "Env"})), 1u);
    copy->CloseDatabase();

    // The deletion is checked in the source's file. Of the three overall values two were copied
    // and deleted, and the one stamped at the start remains: 2 + 1 = 3. The spectrum's only record
    // moved completely, so 1 in the copy and 0 here.
    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_TreeItem* plantRoot = again->GetTreeRoot();
    EXPECT_EQ(DataCount(CellAt(plantRoot, {"North", "Pump", "1H", "Overall"})), 1u);
    EXPECT_EQ(DataCount(CellAt(plantRoot, {"North", "Pump", "1H", "Spectrum"})), 0u);
    EXPECT_EQ(DataCount(CellAt(plantRoot, {"North", "Fan", "W1", "Env"})), 1u);
    again->CloseDatabase();
}

TEST_F(TimeIntervalExportTest, SelectionRestrictsTheCopyAndNoSelectionCopiesTheWholeTree) {
    Start();
    // The run without a selection comes first, because the second one leaves the press selected in
    // the tree. The box for the selection is on in both, so only the selection makes the
    // difference.
    for (const bool pressSelected : {false, true}) {
        SCOPED_TRACE(pressSelected);
        if (pressSelected)
            tree->SelectItems({plant.press});
        QString name;
        const int result = Run([&](QWidget* dialog) {
            // No data in the interval: the kept cells are empty.
            SetInterval(dialog, At(-7200), At(-3600));
            Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText(pressSelected ? "Selected" : "Whole");
            name = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME);
            Check(dialog, Dlg::IDC_SELECTED_ONLY, true);
            // Needed for a result: with no data in the interval and empty cells dropped, the
            // export would end with the message that nothing was found and leave no database.
            Check(dialog, Dlg::IDC_KEEP_EMPTY, true);
            TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        });
        EXPECT_EQ(result, IDOK);
        std::unique_ptr<DB_SQLite> copy = ReopenExport(name);
        ASSERT_TRUE(copy);
        I_TreeItem* root = copy->GetTreeRoot();
        if (pressSelected) {
            // The selected press brings its parent along, so it keeps its place in the tree, while
            // the other top item stays out.
            EXPECT_EQ(ChildNames(root), QStringList{"South"});
            EXPECT_EQ(ChildNames(At(root, {"South"})), QStringList{"Press"});
        } else {
            EXPECT_EQ(ChildNames(root), (QStringList{"North", "South"}));
            EXPECT_EQ(ChildNames(At(root, {"North"})), (QStringList{"Pump", "Fan"}));
            EXPECT_EQ(ChildNames(At(root, {"North", "Pump", "1H"})),
                      (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
            EXPECT_EQ(DataCount(CellAt(root, {"North", "Pump", "1H", "Overall"})), 0u);
        }
        EXPECT_EQ(ChildNames(At(root, {"South", "Press", "P1"})).size(), 4);
        copy->CloseDatabase();
    }
}

// The new database's window shows what was copied: its root expanded with a row for each
// copied top item, as a database opened from the list shows it. Probed: the first top item's
// name is drawn in its row of the tree's picture.
TEST_F(TimeIntervalExportTest, TheNewWindowShowsTheCopiedItemsUnderItsExpandedRoot) {
    Start();
    QString name;
    const int result = Run([&](QWidget* dialog) {
        SetInterval(dialog, At(0), At(120));
        // A name of its own: no file of another test is there to overwrite.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText("Shown");
        name = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
    });
    ASSERT_EQ(result, IDOK);
    I_Db* db = List().FindByName(name);
    ASSERT_NE(db, nullptr);
    CDBChild* window = frame->FindDbChild(db);
    ASSERT_NE(window, nullptr);
    CDBTree* exported = window->GetTree();
    ASSERT_NE(exported, nullptr);
    I_DB_TreeItem* root = exported->GetRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->GetChildCount(), 0u);
    // Both this mark and the row found below are needed: the first tells that the root counts as
    // expanded, the second that the tree has really laid out its child.
    EXPECT_NE(root->GetAuxIntB(), 0) << "the root is expanded";
    I_TreeItem* first = root->GetDbChild(0);
    const int row = exported->RowOfItem(first);
    ASSERT_GE(row, 0) << "the first copied item has its row";
    QApplication::processEvents();
    // Wide enough for the names; the window's own layout is not the matter here.
    exported->resize(300, std::max(exported->height(), 120));
    const QRect rowArea = exported->visualRect(exported->model()->index(row, 0));
    // The pixel count has a meaning only if the row lies at least partly in the visible area.
    ASSERT_TRUE(exported->viewport()->rect().intersects(rowArea));
    const QImage picture = exported->viewport()->grab().toImage();
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/time-interval-export-new-window.png"));
    // Right of the expander box: the name.
    int inked = 0;
    // The row may reach beyond the picture at either edge; the limits keep the loop to pixels that
    // exist. The row's rectangle and the picture are both in the viewport's coordinates, so no
    // shift is needed.
    for (int y = std::max(0, rowArea.top()); y <= std::min(picture.height() - 1, rowArea.bottom()); ++y)
        for (int x = 18; x < picture.width(); ++x)
            inked += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the name of " << first->GetName().toStdString();
}

// The source's window keeps its maximised state while the export's window opens over it and
// after that window closes again.
TEST_F(TimeIntervalExportTest, TheSourceWindowStaysMaximisedAroundTheExportsWindow) {
    Start();
    source->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(source->isMaximized());
    const int result = Run([&](QWidget* dialog) {
        SetInterval(dialog, At(0), At(120));
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText("Kept state");
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
    });
    ASSERT_EQ(result, IDOK);
    I_Db* db = List().FindByName(QStringLiteral("Kept state"));
    ASSERT_NE(db, nullptr);
    CDBChild* window = frame->FindDbChild(db);
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    // The export's window opens maximised as well, taking over the state of the window it opens
    // above.
    EXPECT_TRUE(window->isMaximized());
    window->close();
    // Carries out the posted deletion, so the state checked next is the one after the window has
    // really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(source->isMaximized());
    // The maximised flag could be set while the window still has an older size, so the size is
    // compared with the area it must fill.
    EXPECT_EQ(source->size(), frame->GetMdiArea()->viewport()->size());
}

TEST_F(TimeIntervalExportTest, NothingInTheIntervalEndsWithTheMessageAndLeavesNoDatabase) {
    Start();
    BoxRecorder boxes(QMessageBox::Ok);
    QString path;
    const int result = Run([&](QWidget* dialog) {
        // Two hours to one hour before the plant's first stamps. The box for empty cells stays
        // off, which is what makes this end with the message.
        SetInterval(dialog, At(-7200), At(-3600));
        path = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_PATH);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
    });
    // Finding nothing closes the dialog with OK, unlike a failed export, which keeps it open.
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const modaltest::BoxSeen& seen = boxes.boxes[0];
    EXPECT_EQ(seen.text, "Values were not found in defined interval");
    EXPECT_EQ(seen.caption, "Info");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    // Nothing may remain in any of the four places an export reaches: the file, the list of
    // databases, the windows and the configuration. The entry is looked up by the path's base
    // name, which equals the default database name because that name has no character to be
    // replaced.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(List().GetAll().empty());
    EXPECT_EQ(frame->GetDbChildren().size(), 1);
    EXPECT_TRUE(
        platform::GetPrivateProfileString(QFileInfo(path).completeBaseName(), "DbFile", "", GetDbIniPath())
            .isEmpty());
}

TEST_F(TimeIntervalExportTest, ExistingFileAnsweredNoStaysAndADatabasesFileIsNeverDeleted) {
    Start();
    const QString path = plant.folder.file("taken.vxb");
    {
        // The inner scope closes the file, so its content is on disk before the dialog meets it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    bool openAfterNo = false, openAfterRefusal = false;
    // On the heap so that it can be ended before the second recorder starts. With two alive at
    // once, either could answer the next box, and No and Yes would mix.
    auto no = std::make_unique<BoxRecorder>(QMessageBox::No);
    const int result = Run([&](QWidget* dialog) {
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)->setText(path);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        openAfterNo = dialog->isVisible();
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(no->Texts(), QStringList{"File " + path + " already exists. Do you want overwrite the file?"});
    ASSERT_EQ(no->boxes.size(), 1u);
    EXPECT_EQ(no->boxes[0].caption, "Warning");
    EXPECT_EQ(no->boxes[0].icon, QMessageBox::Warning);
    no.reset();
    EXPECT_TRUE(openAfterNo);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Reading the content shows that the file was not emptied and made again, which a mere check
    // for its existence would miss.
    EXPECT_EQ(kept.readAll(), "keep");

    // Yes on the plant's own open file: it is not deleted under the database.
    const qint64 size = QFileInfo(plant.path).size();
    BoxRecorder yes(QMessageBox::Yes);
    Run([&](QWidget* dialog) {
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)->setText(plant.path);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        openAfterRefusal = dialog->isVisible();
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    EXPECT_TRUE(openAfterRefusal);
    // Two boxes in order: the question, answered with Yes, and then the failed deletion. The
    // dialog stays open, and the unchanged size shows that the plant's file was left alone.
    ASSERT_EQ(yes.boxes.size(), 2u);
    EXPECT_TRUE(yes.boxes[1].text.startsWith("Failed to delete file.")) << yes.boxes[1].text.toStdString();
    EXPECT_EQ(yes.boxes[1].caption, "Error");
    EXPECT_EQ(QFileInfo(plant.path).size(), size);
    EXPECT_TRUE(List().GetAll().empty());
}

TEST_F(TimeIntervalExportTest, TheNameOfAConfiguredDatabaseIsRefusedAndItsEntryKept) {
    const QString otherPath = plant.folder.file("Other.vxb");
    // Creates the database and lets it go at once: the file and its configuration entry remain,
    // and nothing holds the file open. It comes before Start, which reads the entry into the list.
    std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt("Other", otherPath)).reset();
    Start();
    ASSERT_NE(List().FindByName("Other"), nullptr);
    BoxRecorder boxes(QMessageBox::Ok);
    bool open = false;
    Run([&](QWidget* dialog) {
        SetInterval(dialog, At(0), At(120));
        // Differs from the configured name only in its first letter's case and must be refused all
        // the same.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText("other");
        // Refused before any file is offered for overwriting, even the other database's own.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)->setText(otherPath);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        open = dialog->isVisible();
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    EXPECT_TRUE(open);
    // Exactly one box: the name is refused before the question about the existing file could
    // appear. The checks below make sure that the other database keeps its entry and file and that
    // no second file was made.
    EXPECT_EQ(boxes.Texts(), QStringList{g_strDb.AlreadyExists});
    EXPECT_EQ(platform::GetPrivateProfileString("Other", "DbFile", "", GetDbIniPath()), otherPath);
    EXPECT_TRUE(QFile::exists(otherPath));
    EXPECT_FALSE(QFile::exists(GetDatabaseFolder() + "/other.vxb"));
    EXPECT_EQ(List().GetAll().size(), 1u);
}

TEST_F(TimeIntervalExportTest, CommandWithoutTheRightShowsTheDenialAndOpensNothing) {
    Start();
    // With accounts on and nobody logged in there is no right to export. Start has run with
    // accounts off, so only the command meets this state.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(nullptr);
    // The enable rule refuses the command already; the handler checks the right itself too.
    EXPECT_FALSE(frame->GetRouter().IsCommandEnabled(CMainFrame::ID_TIME_INTERVAL_EXPORT));
    BoxRecorder boxes(QMessageBox::Ok);
    // Calls the handler directly, past the router that the other tests dispatch through, so the
    // denial can come only from the handler's own check.
    frame->RunCmdHandler(CMainFrame::ID_TIME_INTERVAL_EXPORT, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const modaltest::BoxSeen& seen = boxes.boxes[0];
    EXPECT_EQ(seen.text, "Access denied! Insufficient access rights.");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_TRUE(source->updates.empty());
    EXPECT_EQ(frame->GetDbChildren().size(), 1);
}

TEST_F(TimeIntervalExportTest, AFileThatCannotBeMadeFailsTheExportAndKeepsTheDialog) {
    Start();
    BoxRecorder boxes(QMessageBox::Ok);
    bool open = false;
    QString name;
    Run([&](QWidget* dialog) {
        // A file cannot stand in for a folder.
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_PATH)->setText(plant.path + "/export.vxb");
        // The name is kept to look for a configuration entry afterwards: a failed export must
        // leave none, and no listed database or window either.
        name = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_OK);
        open = dialog->isVisible();
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Export failed!");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(List().GetAll().empty());
    EXPECT_TRUE(platform::GetPrivateProfileString(name, "DbFile", "", GetDbIniPath()).isEmpty());
    EXPECT_EQ(frame->GetDbChildren().size(), 1);
}

TEST_F(TimeIntervalExportTest, BrowseProposesTheDefaultNameAndSetsOnlyThePath) {
    Start();
    const QString chosen = plant.folder.file("chosen.vxb");
    QString proposed, nameAfter, pathAfter, defaultName;
    QTimer poll;
    // The file dialog opens modally inside the click on Browse, so the driver of the export dialog
    // is blocked until this timer has dealt with it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer goes on firing while the file dialog closes. Once a proposed name has been
        // stored, later ticks do nothing.
        if (!files || !files->isVisible() || !proposed.isEmpty())
            return;
        // Read before the box is filled, because afterwards the selection is the test's own file.
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->setDirectory(plant.folder.path());
        // This is the object name of the line edit in Qt's own file dialog; a native dialog of the
        // system has no such child.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("chosen.vxb");
        // Queued, so the dialog closes from its own event loop after this timer call has returned.
        QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
    });
    poll.start(10);
    Run([&](QWidget* dialog) {
        Item<QLineEdit>(dialog, Dlg::IDC_EXPORT_NAME)->setText("typed");
        defaultName = static_cast<Dlg*>(dialog)->MakeDefaultExportName();
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_BROWSE);
        nameAfter = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_NAME);
        pathAfter = TimeIntervalExportDlgText(dialog, Dlg::IDC_EXPORT_PATH);
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    // The proposal is the default name and not the "typed" one in the box. Either form of it is
    // accepted, with or without the ending.
    EXPECT_TRUE(proposed == defaultName || proposed == defaultName + ".vxb") << proposed.toStdString();
    EXPECT_EQ(nameAfter, "typed");
    EXPECT_EQ(pathAfter, chosen);
}

TEST_F(TimeIntervalExportTest, CommandCancelledWithTheRefreshOffLeavesItOffAndTheGraphsAlone) {
    Start();
    treetest::ScopedSetting refresh(g_UserGlobalSettings.AutoResfresh, 0);
    frame->StopAutoRefresh();
    // Without this flag the checks below would pass even if the command had opened no dialog at
    // all.
    bool shown = false;
    modaltest::WhenModal([&](QWidget* dialog) {
        shown = dynamic_cast<Dlg*>(dialog) != nullptr;
        TimeIntervalExportDlgClick(dialog, Dlg::IDC_CANCEL);
    });
    frame->GetRouter().Dispatch(CMainFrame::ID_TIME_INTERVAL_EXPORT);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frame->IsAutoRefreshRunning());
    EXPECT_TRUE(source->updates.empty());
    EXPECT_EQ(frame->GetDbChildren().size(), 1);
}

// The proposal read by statements prepared once, and for the whole tree from whole tables, against
// each cell's own reads (the base layer's loop) on copies of the plant with recordings, binary
// items, rows of no cell of the tree or of a cell without data, unset and zero times; reopened.
TEST_F(TimeIntervalExportTest, ProposalEqualsTheCellsOwnReadsWithStrayRowsAndUnsetTimes) {
    // The SQL gets whole milliseconds, while the seconds given have fractions such as -30.5, so
    // the times are off the full second and the rounding of the proposal is put to work.
    const auto ms = [](double seconds) { return QString::number(At(seconds), 'f', 0); };
    const auto id = [](CDataCell* cell) { return QString::number(cell->GetId()); };
    const QString withData =
        "UPDATE Tbl_Cell SET DbFlags = DbFlags | 1 WHERE ID IN (" + id(plant.record) + "," + id(plant.photo) +
        "," + id(plant.txt) +
        ");"
        "INSERT INTO Tbl_Records(CellId, Time) VALUES(" +
        id(plant.record) + "," + ms(-30.5) + "),(" + id(plant.record) + "," + ms(500.25) +
        ");"
        "INSERT INTO Tbl_Cell_Bin(CellId, DateTime) VALUES(" +
        id(plant.photo) + "," + ms(-7.2) + "),(" + id(plant.txt) + "," + ms(900.7) + ");";
    // No cell of the tree has this id. The rows stored under it reach from 9000 seconds before the
    // plant's start to 9000 after it, so counting them would move both ends of the span.
    const QString stray = "987654";
    struct Case {
        const char* name;
        QString sql;
    } const cases[] = {
        {"plain", ""},
        {"stray rows", "INSERT INTO Tbl_Cell_Stats(CellId, TimeFrom, TimeTo) VALUES(" + stray + "," +
                           ms(-9000) + "," + ms(9000) + ");INSERT INTO Tbl_Cell_Dyns(CellId, Time) VALUES(" +
                           stray + "," + ms(-8000) + "),(" + id(plant.wave) + "," + ms(8000) +
                           ");INSERT INTO Tbl_Records(CellId, Time) VALUES(" + stray + "," + ms(-7000) +
                           ");INSERT INTO Tbl_Cell_Bin(CellId, DateTime) VALUES(" + id(plant.balance) + "," +
                           ms(7000) + ");"},
        {"unset times", "INSERT INTO Tbl_Records(CellId, Time) VALUES(" + id(plant.record) +
                            ", NULL);"
                            "INSERT INTO Tbl_Cell_Dyns(CellId, Time) VALUES(" +
                            id(plant.spec1H) + ", NULL);"},
        {"zero times",
         "UPDATE Tbl_Cell_Stats SET TimeFrom = 0, TimeTo = 0 WHERE CellId = " + id(plant.env) + ";"},
    };
    // Brings all rows into the main file, since only that file is copied for each case.
    ASSERT_TRUE(plant.db->Checkpoint());
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = plant.folder.file(QStringLiteral("case%1.vxb").arg(++copy));
        ASSERT_TRUE(QFile::copy(plant.path, path));
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path, withData + c.sql});
        // The tool must have finished before the program opens the copy, so that the items and the
        // spans are read from the changed file.
        ASSERT_TRUE(tool.waitForFinished(10000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        std::unique_ptr<DB_SQLite> db = treetest::TreePlant::Open(path);
        ASSERT_TRUE(db && db->GetTreeRoot());
        CDBTree caseTree(db->GetTreeRoot(), nullptr);
        caseTree.ReloadRows();
        // The plant's pointers belong to the plant's own database object. The copy has items of
        // its own, found here by the same id.
        const auto item = [&](CBranch* b) {
            return db->GetTreeRoot()->FindItem(b->GetId(), TREE_ITEM_BRANCH);
        };
        struct Selection {
            const char* name;
            std::vector<I_DB_TreeItem*> items;
        } const selections[] = {
            {"nothing", {}},
            {"root", {db->GetTreeRoot()}},
            {"pump and W3", {item(plant.pump), item(plant.w3)}},
        };
        for (const Selection& sel : selections) {
            SCOPED_TRACE(sel.name);
            ASSERT_TRUE(
                std::all_of(sel.items.begin(), sel.items.end(), [](auto* i) { return i != nullptr; }));
            std::vector<CDataCell*> cells;
            CollectCellsOfItems(
                sel.items.empty() ? std::vector<I_DB_TreeItem*>{db->GetTreeRoot()} : sel.items, cells);
            ReadingTimeBounds read, each;
            // Nothing selected and the root alone both mean the whole tree, so sizes 0 and 1 ask
            // for the reading from whole tables. The two branches of the last selection ask for
            // the reading by cells.
            EXPECT_TRUE(db->ReadReadingTimeBounds(cells, sel.items.size() < 2, read));
            // The qualified name calls the base class's version and passes by the override, which
            // gives the result to compare with.
            db->I_Db::ReadReadingTimeBounds(cells, false, each);
            EXPECT_EQ(read.firstStatic, each.firstStatic);
            EXPECT_EQ(read.firstOther, each.firstOther);
            EXPECT_EQ(read.last, each.last);
            // The rows at 7000, 8000 and 9000 seconds belong to cells without data or to no cell,
            // so none of them may set the end. The checks below do the same for the start: a
            // recording with no time pulls it to 0, while static values with a time of 0 are
            // passed over.
            EXPECT_LT(each.last, At(7000));
            // A recording of no time set counts as one at the program time's origin.
            if (c.sql.contains("NULL"))
                EXPECT_EQ(each.firstOther, 0);
            else
                EXPECT_GT(std::min(each.firstStatic, each.firstOther), At(-7000));
            // The dialog's proposal: whole seconds, a second before the first static value.
            caseTree.SelectItems(sel.items);
            std::vector<I_DB_TreeItem*> selected;
            caseTree.GetSelectedDbItems(selected);
            // Makes sure that the tree took over the selection, as the proposal below is worked
            // out from it.
            ASSERT_EQ(selected.size(), sel.items.size());
            double start = 0, end = 0;
            ASSERT_TRUE(Dlg::ProposeInterval(&caseTree, true, start, end));
            // Follows from the bounds just compared. A first recording at 12500 gives 12000, and a
            // first static value at 12500 gives 13000 - 1000 = 12000 too. With an unset recording
            // time the first other reading is 0, and so is the start.
            EXPECT_EQ(
                start,
                std::min(std::ceil(each.firstStatic / 1000) * 1000 - 1000,
                         each.firstOther == DBL_MAX ? DBL_MAX : std::floor(each.firstOther / 1000) * 1000));
            // Rounded up so that the last reading stays inside: 900700 gives 901000, and a reading
            // on a full second gives that second itself.
            EXPECT_EQ(end, std::ceil(each.last / 1000) * 1000);
        }
        // Empties the selection while the copy's items still exist; the tree and then the database
        // go at the end of this round.
        caseTree.SelectItems({});
    }
}

} // namespace
