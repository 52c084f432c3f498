// The database window's maintenance commands on real database files: the defragmentation on
// demand and on closing, the compression of dynamic records, the route format question and the
// online intervals, with their questions answered as a user would.
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/Progress.h"
#include "database/SchemaUpgrade.h"
#include "database/ScriptedServerDb.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/App.h"
#include "platform/ui/TaskDialog.h"
#include "settings/UserGlobalSettings.h"
#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

using namespace platform::ui;

namespace {

// The query runs in a process of its own, so it sees what has reached the file and not what the
// test's open connection still holds. A statement that prints nothing gives an empty string.
QString DbMaintenanceSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The SQLite back-end whose unused space, shrink and route conversion the test can script;
// with another type id it stands for a server back-end.
class ScriptedFileDb : public DB_SQLite {
public:
    explicit ScriptedFileDb(int typeId = DB_SQLite::kTypeId)
        : DB_SQLite(QStringLiteral("Plant"), nullptr), m_TypeId(typeId) {}
    int GetTypeId() override { return m_TypeId; }
    // The overrides are tried in order: failUnused wins over a scripted value, and with neither
    // set the real file is measured.
    bool GetUnusedSpace(double& mb) override {
        if (failUnused)
            return false;
        if (unused) {
            mb = *unused;
            return true;
        }
        return DB_SQLite::GetUnusedSpace(mb);
    }
    bool Shrink(I_InfoWnd* progress) override {
        // The attempt is counted before its outcome is chosen, so a scripted failure counts as
        // well.
        ++shrinks;
        return failShrink ? false : DB_SQLite::Shrink(progress);
    }
    void ConvertToSharedTables(I_InfoWnd* progress) override {
        ++conversions;
        DB_SQLite::ConvertToSharedTables(progress);
    }
    bool IsViewOnly() override { return viewOnly; }
    // Counts every store and refuses only the one whose number equals refuseStore. With stores at
    // 3 and refuseStore at 5, the next call (4) goes through, the one after it (5) is refused and
    // later ones go through again.
    bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t length, int packFlags) override {
        if (++stores == refuseStore)
            return false;
        return DB_SQLite::InsertDynRecord(cell, recordId, hdr, data, length, packFlags);
    }

    // Empty means that the real file is measured, which differs from a scripted 0.0.
    std::optional<double> unused;
    bool failUnused = false;
    bool failShrink = false;
    int shrinks = 0;
    int conversions = 0;
    int stores = 0;
    // Compared with a counter that is already raised, so it is at least 1; 0 therefore refuses
    // nothing.
    int refuseStore = 0;
    bool viewOnly = false;

private:
    int m_TypeId;
};

// Answers the modal windows in turn with the scripted steps, keeping what each showed: a
// message box its text, a task dialog its main instruction, any other dialog its title. A
// window without a step is closed.
class ModalScript {
public:
    // The command under test blocks in the modal window's own event loop, so the answers come from
    // a timer, which goes on firing inside that loop. The script must be alive before the command
    // is called.
    ModalScript() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || !modal->isVisible())
                return;
            // Noted before the window is answered, so that a later tick that still finds the same
            // window open does not spend a second step on it.
            m_last = modal;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen << box->text(), captions << box->windowTitle();
            else if (auto* label = modal->findChild<QLabel*>(QStringLiteral("MainInstruction")))
                seen << label->text(), captions << modal->windowTitle();
            else
                seen << modal->windowTitle(), captions << modal->windowTitle();
            // An unexpected window is closed so that the test does not hang, but it is already in
            // seen, where the test's comparison finds it.
            if (steps.empty()) {
                modal->close();
                return;
            }
            // Copied and removed before it runs, so the step is used up even when an ASSERT in it
            // fails. Such an ASSERT leaves only the step, not the test.
            auto step = steps.front();
            steps.pop_front();
            step(modal);
        });
        m_poll.start(10);
    }

    // A message box answered with the button.
    ModalScript& Box(QMessageBox::StandardButton button) {
        // The button is captured by value because the step runs later, when this call has long
        // returned.
        steps.push_back([button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
        return *this;
    }
    // A task dialog answered with the id, its check box ticked first when asked; the grab is
    // saved under the name when one is given.
    ModalScript& Task(int id, bool tick, const QString& artefact = {}) {
        steps.push_back([id, tick, artefact](QWidget* modal) {
            auto* box = modal->findChild<QCheckBox*>(QStringLiteral("Verification"));
            ASSERT_NE(box, nullptr);
            box->setChecked(tick);
            if (!artefact.isEmpty()) {
                QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
                modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + artefact);
            }
            // The dialog's buttons carry their command id in decimal as the object name, which is
            // how the id finds its button.
            modal->findChild<QPushButton*>(QString::number(id))->click();
        });
        return *this;
    }
    // A one-value dialog given the text and confirmed, or cancelled for a null text.
    ModalScript& Type(const QString& text) {
        steps.push_back([text](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            // Null and empty differ here: QString() cancels, while an empty but non-null text is
            // typed in and confirmed.
            if (text.isNull()) {
                modal->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
                return;
            }
            edit->setText(text);
            modal->findChild<QPushButton*>(QString::number(IDOK))->click();
        });
        return *this;
    }

    // Open to the tests, which push steps of their own where Box, Task and Type are not enough.
    std::deque<std::function<void(QWidget*)>> steps;
    QStringList seen;
    // Filled together with seen, one entry for each window, so an index means the same window in
    // both lists.
    QStringList captions;
    QStringList values; // what the one-value dialogs were opened with

private:
    QTimer m_poll;
    // A QPointer becomes null when its window is destroyed, so a later window made at the same
    // address is not taken for one already answered.
    QPointer<QWidget> m_last;
};

// The application and the frame are shared by the whole suite, while each test has its own folder,
// database and window. The window works on a plain pointer to the database, so the window has to
// go first.
class DbMaintenanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application object first: the frame becomes its main window, where the open path
        // makes new database windows.
        s_app = new platform::ui::App;
        QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).absolutePath());
        s_frame = new CMainFrame;
        ASSERT_TRUE(s_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        s_frame->resize(900, 700);
        s_frame->show();
    }
    static void TearDownTestSuite() {
        // The frame is a widget and must be destroyed while the application object still exists.
        delete s_frame;
        s_frame = nullptr;
        delete s_app;
        s_app = nullptr;
    }
    void SetUp() override {
        // The settings are global and the tests change them freely; TearDown puts these two values
        // back.
        m_savedMode = g_UserGlobalSettings.SQLiteVacuumByClose;
        m_savedMin = g_UserGlobalSettings.SQLiteMinVacuMbSize;
        SetProgressRunner(nullptr);
        // The schema's pauses between steps only slow the tests down.
        SetSchemaPauseFunction([](int) {});
        // Loaded again after the file is gone, so accounts saved by an earlier test do not reach
        // this one.
        QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
        g_UserAccounts.Load(GetDataFolder());
    }
    void TearDown() override {
        // The close asks its own question; none is wanted here.
        g_UserGlobalSettings.SQLiteVacuumByClose = 2;
        if (m_child) {
            // A deletion that the close only posts would wait for an event loop that no longer
            // runs here. Sending the deferred deletes destroys the window now, before m_db is
            // reset under it.
            m_child->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_db.reset();
        // Restored only after the close, which still has to find the mode set above.
        g_UserGlobalSettings.SQLiteVacuumByClose = m_savedMode;
        g_UserGlobalSettings.SQLiteMinVacuMbSize = m_savedMin;
        SetSchemaPauseFunction(nullptr);
    }

    // A new file; with freeMB, that much space freed inside it before it is opened.
    ScriptedFileDb& Open(int freeMB = 0, int typeId = DB_SQLite::kTypeId) {
        m_path = m_folder.file(QStringLiteral("Plant.vxb"));
        // The creating object is released at once, so that neither the sqlite3 process nor the
        // scripted object finds the file held by another connection.
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_path));
        EXPECT_TRUE(made);
        made.reset();
        // Dropping a table leaves its pages in the file as free ones. For 3 the blob has 3 *
        // 1048576 = 3145728 bytes, and about that much is then unused.
        if (freeMB > 0)
            DbMaintenanceSqlite(
                m_path, QStringLiteral("CREATE TABLE junk(b BLOB); INSERT INTO junk VALUES(zeroblob(%1)); "
                                       "DROP TABLE junk;")
                            .arg(freeMB * 1048576));
        m_db = std::make_unique<ScriptedFileDb>(typeId);
        EXPECT_TRUE(m_db->SetDatabaseFile(m_path));
        int code = 1;
        EXPECT_TRUE(m_db->OpenAndCheck(&code, nullptr, nullptr));
        // The window gets a plain pointer and m_db keeps the object, hence the order in TearDown.
        m_child = new CDBChild(m_db.get());
        EXPECT_TRUE(s_frame->AddDatabaseWindow(m_child));
        return *m_db;
    }
    // Read from the file by the separate process, so a shrink counts only once it has changed the
    // file itself.
    int PageCount() const {
        return DbMaintenanceSqlite(m_path, QStringLiteral("PRAGMA page_count;")).toInt();
    }

    static platform::ui::App* s_app;
    static CMainFrame* s_frame;
    testsupport::TempFolder m_folder;
    QString m_path;
    std::unique_ptr<ScriptedFileDb> m_db;
    QPointer<CDBChild> m_child;
    int32_t m_savedMode = 0;
    float m_savedMin = 0;
};

platform::ui::App* DbMaintenanceTest::s_app = nullptr;
CMainFrame* DbMaintenanceTest::s_frame = nullptr;

} // namespace

TEST_F(DbMaintenanceTest, ShrinkTellsWhenNothingIsFreeAndOtherwiseAsksAndShrinks) {
    ScriptedFileDb& db = Open(3);
    EXPECT_TRUE(s_frame->GetRouter().IsCommandEnabled(33895));
    double size = 0;
    // Measured before any shrink; both the question and the final message quote this earlier size.
    ASSERT_TRUE(db.GetDatabaseSizeMB(size));

    // At most a tenth of a megabyte free: nothing to do.
    db.unused = 0.1;
    {
        ModalScript script;
        script.Box(QMessageBox::Ok);
        m_child->OnShrink();
        EXPECT_EQ(script.seen, QStringList{FormatString(g_strCommon.msgNoFreeSpace, size)});
        EXPECT_EQ(script.captions, QStringList{g_strCommon.Info});
    }
    EXPECT_EQ(db.shrinks, 0);

    // Above it: the question with both numbers; No keeps the file, Yes shrinks it.
    db.unused.reset();
    double unused = 0;
    ASSERT_TRUE(db.GetUnusedSpace(unused));
    // Shows that the dropped table of 3 MB really left free pages; without them the question below
    // would not come.
    ASSERT_GT(unused, 2.5);
    const int before = PageCount();
    {
        ModalScript script;
        // Two steps for three windows: No and Yes answer the two questions, and the result box
        // after the shrink is closed by the script for want of a step, yet still recorded.
        script.Box(QMessageBox::No).Box(QMessageBox::Yes);
        m_child->OnShrink();
        EXPECT_EQ(PageCount(), before);
        m_child->OnShrink();
        const QString question = FormatString(g_strCommon.msgBeforeCompressInfo, unused, size);
        double after = 0;
        ASSERT_TRUE(db.GetDatabaseSizeMB(after));
        EXPECT_EQ(script.seen,
                  (QStringList{question, question, FormatString(g_strCommon.msgCompressInfo, size, after)}));
    }
    // The call answered with No never reached Shrink, so only the second one counts.
    EXPECT_EQ(db.shrinks, 1);
    // With pages of 4096 bytes, 3 MB makes 768 pages, so a drop of more than 600 proves the shrink
    // and leaves room for other changes in the file.
    EXPECT_LT(PageCount(), before - 600);
}

TEST_F(DbMaintenanceTest, ShrinkFailuresAreShownAsErrors) {
    ScriptedFileDb& db = Open(1);
    db.failShrink = true;
    {
        ModalScript script;
        // The 1 MB freed by Open is above the limit, so the question comes first and the error box
        // second.
        script.Box(QMessageBox::Yes).Box(QMessageBox::Ok);
        m_child->OnShrink();
        ASSERT_EQ(script.seen.size(), 2);
        EXPECT_EQ(script.seen[1], QStringLiteral("Shrink error"));
        EXPECT_EQ(script.captions[1], g_strCommon.Error);
    }
    // When the free space cannot be read there is no number to ask about: the error comes straight
    // away, without a question.
    db.failUnused = true;
    ModalScript script;
    script.Box(QMessageBox::Ok);
    m_child->OnShrink();
    EXPECT_EQ(script.seen, QStringList{QStringLiteral("DB can't be shrinked")});
    // The one attempt is that of the first half; the second stopped before Shrink.
    EXPECT_EQ(db.shrinks, 1);
}

TEST_F(DbMaintenanceTest, VacuumOnCloseFollowsTheSettingAndTheMinimumSize) {
    struct Case {
        int32_t mode;
        bool aboveMinimum;
        bool asked;
        bool shrunk; // the question, where there is one, is answered Yes
    };
    // Each mode is tried on both sides of the minimum: 0 asks, 1 shrinks without a window, and 2
    // and the unlisted 7 do nothing. Not above the minimum, no mode does anything.
    const Case cases[] = {
        {0, true, true, true},   {0, false, false, false}, {1, true, false, true},  {1, false, false, false},
        {2, true, false, false}, {2, false, false, false}, {7, true, false, false}, {7, false, false, false},
    };
    ScriptedFileDb& db = Open();
    g_UserGlobalSettings.SQLiteMinVacuMbSize = 20.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.aboveMinimum ? " above" : " not above"));
        g_UserGlobalSettings.SQLiteVacuumByClose = c.mode;
        // Exactly the minimum is not above it.
        db.unused = c.aboveMinimum ? 20.5 : 20.0;
        // One database serves all the cases, so the count has to start again for each.
        db.shrinks = 0;
        ModalScript script;
        // Scripted for every case, also where no window is expected; an unused step changes
        // nothing. The box is left unticked, which is why the mode must be unchanged afterwards.
        script.Task(IDYES, false);
        m_child->VacuumOnClose();
        EXPECT_EQ(!script.seen.isEmpty(), c.asked);
        EXPECT_EQ(db.shrinks, c.shrunk ? 1 : 0);
        EXPECT_EQ(g_UserGlobalSettings.SQLiteVacuumByClose, c.mode);
    }
}

TEST_F(DbMaintenanceTest, VacuumOnCloseRemembersATickedAnswer) {
    ScriptedFileDb& db = Open();
    g_UserGlobalSettings.SQLiteMinVacuMbSize = 1.f;
    g_UserGlobalSettings.SQLiteVacuumByClose = 0;
    db.unused = 5.0;
    {
        ModalScript script;
        // No with the box ticked is remembered as mode 2, which the next close must follow.
        script.Task(IDNO, true, QStringLiteral("task-dialog.png"));
        m_child->VacuumOnClose();
        EXPECT_EQ(script.seen, QStringList{FormatString(g_strCommon.MsgDbShrinkMain, m_path)});
        EXPECT_EQ(script.captions, QStringList{g_strCommon.Info});
    }
    EXPECT_EQ(g_UserGlobalSettings.SQLiteVacuumByClose, 2);
    EXPECT_EQ(db.shrinks, 0);
    {
        ModalScript script;
        // The free space is still 5.0 against a minimum of 1, so only the remembered mode can keep
        // the question away.
        m_child->VacuumOnClose();
        EXPECT_TRUE(script.seen.isEmpty());
    }
    // Yes with the box ticked remembers "always".
    g_UserGlobalSettings.SQLiteVacuumByClose = 0;
    ModalScript script;
    script.Task(IDYES, true);
    m_child->VacuumOnClose();
    EXPECT_EQ(g_UserGlobalSettings.SQLiteVacuumByClose, 1);
    EXPECT_EQ(db.shrinks, 1);
}

TEST_F(DbMaintenanceTest, AServerBackEndIsNeverAskedOnClose) {
    // Mode 0 with 50 MB free against a minimum of 1 would bring the question for a file database,
    // so the type id alone makes the difference here.
    ScriptedFileDb& db = Open(0, 4712);
    g_UserGlobalSettings.SQLiteVacuumByClose = 0;
    g_UserGlobalSettings.SQLiteMinVacuMbSize = 1.f;
    db.unused = 50.0;
    ModalScript script;
    m_child->VacuumOnClose();
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_EQ(db.shrinks, 0);
    EXPECT_FALSE(s_frame->GetRouter().IsCommandEnabled(33895));
}

TEST_F(DbMaintenanceTest, CompressionPacksTheRecordsAndAFailureLeavesTheFileAsItWas) {
    ScriptedFileDb& db = Open();
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    ASSERT_NE(root, nullptr);
    auto* machine = new CBranch(&db, root, BRANCH_MACHINE);
    machine->SetName(QStringLiteral("Pump"));
    ASSERT_TRUE(db.StoreBranch(machine));
    root->InsertChildSorted(machine);
    CDataCell* made = CreateNewDataCell(7, &db, machine);
    made->SetName(QStringLiteral("Spectrum"));
    machine->InsertChildSorted(made);
    ASSERT_TRUE(db.AddCell(made));
    auto* spec = made->AsDynamic();
    ASSERT_NE(spec, nullptr);
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    // The records lie 0, 60000 and 120000 ms after the date, and their first samples are 1, 2 and
    // 3, so no two are alike.
    for (int i = 0; i < 3; ++i) {
        int32_t id = 0;
        DynSample s[2] = {{1.f + i, 0}, {2.f, 1}};
        ASSERT_TRUE(spec->StoreDynRecordValues(id, MsToFileTime(SystemTimeToMs(st) + i * 60000.0), 2, 0.5,
                                               25.0, 0, 0, s, 1.f, 3, 0));
    }
    // In SQLite & binds tighter than =, so this reads (Flags & 1) = 0 and counts the rows whose
    // lowest bit is clear: Flags 4 is counted, Flags 5 is not.
    const QString unpacked = QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE Flags & 1 = 0;");
    ASSERT_EQ(DbMaintenanceSqlite(m_path, unpacked), QStringLiteral("3"));

    // The second store fails: the first one's packing goes back with it, and the user is told.
    db.refuseStore = db.stores + 2;
    {
        ModalScript script;
        script.Box(QMessageBox::Ok);
        m_child->CompressDynamicData();
        EXPECT_EQ(script.seen, QStringList{g_strCommon.MsgActionFailed});
    }
    // Had the first record stayed packed, this would be 2.
    EXPECT_EQ(DbMaintenanceSqlite(m_path, unpacked), QStringLiteral("3"));

    db.refuseStore = 0;
    ModalScript script;
    m_child->CompressDynamicData();
    // No step is scripted, so any window at all would be listed here, and its text is printed with
    // the failure.
    EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join('|').toStdString();
    EXPECT_EQ(DbMaintenanceSqlite(m_path, unpacked), QStringLiteral("0"));
    // The total is checked too, since lost rows would also bring the unpacked count to 0.
    EXPECT_EQ(DbMaintenanceSqlite(m_path, QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;")),
              QStringLiteral("3"));
}

TEST_F(DbMaintenanceTest, RouteFormatConversionAsksItsQuestionFirst) {
    ScriptedFileDb& db = Open();
    ModalScript script;
    script.Box(QMessageBox::No).Box(QMessageBox::Yes);
    m_child->ConvertToRouteFormat();
    EXPECT_EQ(db.conversions, 0);
    // The earlier No is not remembered: the same question comes again, and only its Yes converts.
    m_child->ConvertToRouteFormat();
    EXPECT_EQ(db.conversions, 1);
    const QString question =
        QStringLiteral("Sets the route format of the database.\nIt may take a long time!!!!");
    EXPECT_EQ(script.seen, (QStringList{question, question}));
    EXPECT_EQ(script.captions.value(0), g_strCommon.Info);
}

TEST_F(DbMaintenanceTest, OnlineIntervalsAreReadWithoutBlanksAndSeparatorsAndStoredOnlyWhenBothAreValid) {
    ScriptedFileDb& db = Open();
    // Both start values differ from those of the first case, so 1000 and 2000 can only have come
    // from the dialogs.
    ASSERT_TRUE(db.SetOnlineIntervals(3600, 86400));
    struct Case {
        QString first;
        QString second; // null: cancelled
        int statS;
        int dynS;
    };
    // The cases build on one another: the first stores 1000 and 2000, and each later one must
    // leave both alone, even where its first value was valid, as with 5 and 30.
    const Case cases[] = {
        {QStringLiteral("1 000"), QStringLiteral("2,000"), 1000, 2000},
        {QStringLiteral("5"), QString(), 1000, 2000},
        {QStringLiteral("12a"), QStringLiteral("7"), 1000, 2000},
        {QStringLiteral("30"), QStringLiteral("x"), 1000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        ModalScript script;
        script.Type(c.first);
        // A first value that is no number ends the command before the second prompt, so no answer
        // is scripted for it.
        if (!c.first.contains('a'))
            script.Type(c.second);
        m_child->OnOnlineIntervals();
        int statS = 0, dynS = 0;
        ASSERT_TRUE(db.GetOnlineIntervals(statS, dynS));
        EXPECT_EQ(statS, c.statS);
        EXPECT_EQ(dynS, c.dynS);
    }
    // The prompts show the stored intervals grouped.
    ModalScript script;
    QStringList shown;
    // Cancelling the first prompt ends the command, so a single entry is expected although there
    // are two intervals.
    auto record = [&shown](QWidget* modal) {
        shown << modal->windowTitle() + '=' + modal->findChild<QLineEdit*>()->text();
        modal->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    };
    script.steps.push_back(record);
    m_child->OnOnlineIntervals();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Stat interval=1,000")});
}

TEST_F(DbMaintenanceTest, SizeEstimateAndReadableExportOpenTheirDialogs) {
    ScriptedFileDb& db = Open();
    CmdRouter& router = s_frame->GetRouter();
    // No step is scripted: each dialog is closed by the script after it was recorded, and the one
    // entry proves that it opened.
    for (uint32_t id : {34252u, 34254u, 34337u}) {
        SCOPED_TRACE(id);
        ModalScript script;
        EXPECT_TRUE(router.Dispatch(id));
        EXPECT_EQ(script.seen.size(), 1);
    }
    // A view-only database exports nothing.
    db.viewOnly = true;
    ModalScript script;
    router.Dispatch(34337);
    EXPECT_TRUE(script.seen.isEmpty());
}

// --- Partition commands through the test back-end ---

namespace {

// Files in one folder stand for the databases of a server. The base's m_db stays empty; OpenServer
// makes the database and lists it in m_list.
class PartitionCommandsTest : public DbMaintenanceTest {
protected:
    void SetUp() override {
        DbMaintenanceTest::SetUp();
        m_server = m_folder.file(QStringLiteral("server"));
        ASSERT_TRUE(QDir().mkpath(m_server));
        AddPartition(QStringLiteral("plant"));
    }
    void TearDown() override {
        // Needed here as well, because these windows close before the base sets it.
        g_UserGlobalSettings.SQLiteVacuumByClose = 2;
        // Opening a partition adds windows besides m_child, so every window of the frame is
        // closed, not just that one.
        for (CDBChild* child : s_frame->GetDbChildren())
            child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DbMaintenanceTest::TearDown();
    }
    void AddPartition(const QString& name) {
        // Only the file is wanted; the object that made it is released at the end of the function.
        std::unique_ptr<DB_SQLite> made(
            DB_SQLite::CreateDatabaseAt(name, m_server + QLatin1Char('/') + name + QStringLiteral(".vxb")));
        ASSERT_TRUE(made) << name.toStdString();
    }
    // The server database "plant" in a window, listed among the configured databases.
    template <class Db = dbtest::ScriptedServerDb> Db& OpenServer() {
        // The type parameter lets a test put in a back-end of its own, as the one with the held
        // file does.
        auto* db = new Db(nullptr);
        db->SetName(QStringLiteral("plant"));
        db->SetFilePath(m_server + QStringLiteral("/plant.vxb"));
        db->serverDatabaseName = QStringLiteral("plant");
        db->serverFolder = m_server;
        m_list.Add(db);
        int code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr));
        EXPECT_TRUE(db->CheckAndLoad(&code, nullptr));
        m_child = new CDBChild(db);
        EXPECT_TRUE(s_frame->AddDatabaseWindow(m_child));
        return *db;
    }

    CDbList m_list{nullptr};
    QString m_server;
};

} // namespace

TEST_F(PartitionCommandsTest, OpeningWithOnePartitionTellsThatNoneWasFound) {
    OpenServer();
    ModalScript script;
    script.Box(QMessageBox::Ok);
    m_child->OnOpenPartition();
    EXPECT_EQ(script.seen, QStringList{QStringLiteral("No part db's to open were found")});
    EXPECT_EQ(script.captions, QStringList{g_strCommon.Info});
}

TEST_F(PartitionCommandsTest, OpeningAnotherPartitionMakesItsObjectAndKeepsThisWindow) {
    dbtest::ScriptedServerDb& db = OpenServer();
    const QString partition = QStringLiteral("plant_part_20270101_000000");
    // Added after the server was opened, so the command has to look for partitions when it runs.
    AddPartition(partition);
    ModalScript script;
    QStringList offered;
    script.steps.push_back([&](QWidget* modal) {
        auto* list = modaltest::Item<QListWidget>(modal, 1001);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // The texts were collected row by row, so an index in offered is the row in the list.
        list->setCurrentRow(int(offered.indexOf(partition)));
        modal->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    m_child->OnOpenPartition();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("plant"), partition}));
    EXPECT_EQ(db.cloneCalls, 1);
    I_Db* opened = m_list.FindByName(partition);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsConnected());
    ASSERT_NE(s_frame->FindDbChild(opened), nullptr);
    // The command opens a second window: the first is neither closed nor given another database.
    EXPECT_FALSE(m_child.isNull());
    EXPECT_NE(s_frame->FindDbChild(&db), nullptr);
}

TEST_F(PartitionCommandsTest, SetupStoresTheFlagAndTheSize) {
    dbtest::ScriptedServerDb& db = OpenServer();
    // The flag is off beforehand, so finding it set later proves that the dialog stored it.
    ASSERT_FALSE(db.IsPartitioned());
    ModalScript script;
    script.steps.push_back([](QWidget* modal) {
        modaltest::ClickIndicator(modaltest::Item<QCheckBox>(modal, 2139));
        modaltest::Item<QLineEdit>(modal, 2140)->setText(QStringLiteral("4,500"));
        modal->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    m_child->OnPartitionSetup();
    ASSERT_EQ(script.seen.size(), 1);
    // As a fresh object reads the file.
    dbtest::ScriptedServerDb reread(nullptr);
    reread.SetFilePath(m_server + QStringLiteral("/plant.vxb"));
    int code = 0;
    ASSERT_TRUE(reread.Connect(&code, nullptr));
    ASSERT_TRUE(reread.CheckAndLoad(&code, nullptr));
    EXPECT_TRUE(reread.IsPartitioned());
    int mb = 0;
    ASSERT_TRUE(reread.GetPartitionSizeMB(mb));
    EXPECT_EQ(mb, 4500);
}

TEST_F(PartitionCommandsTest, CreatingTheFollowingDatabaseEmptiesTheLockAndListsTheNewOneOnce) {
    dbtest::ScriptedServerDb& db = OpenServer();
    ASSERT_EQ(db.WriteOnlineLock(QStringLiteral("HOST-A;1234")), 1);
    const size_t before = m_list.GetAll().size();
    m_child->OnCreateFollowingPartition();
    // Starts with a text that is no lock, so the empty result must come from the read and not from
    // an untouched variable.
    QString lock = QStringLiteral("unread");
    ASSERT_TRUE(db.ReadOnlineLock(lock));
    EXPECT_EQ(lock, QString());
    EXPECT_EQ(db.createCalls, 1);
    const std::vector<I_Db*> all = m_list.GetAll();
    // Exactly one more: an entry listed twice would give before + 2.
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_TRUE(all.back()->GetName().startsWith(QStringLiteral("plant_part_")));
    EXPECT_TRUE(
        QFileInfo::exists(m_server + QLatin1Char('/') + all.back()->GetName() + QStringLiteral(".vxb")));

    // A failed creation changes no list.
    db.failCreate = true;
    m_child->OnCreateFollowingPartition();
    EXPECT_EQ(m_list.GetAll().size(), before + 1);
}

namespace {

// A server whose new partition is made while db.ini is free, after which another process keeps
// the file's lock: the new database's entry cannot be written.
class IniHeldAfterCreateDb : public dbtest::ScriptedServerDb {
public:
    using ScriptedServerDb::ScriptedServerDb;
    bool CreateServerDatabase(I_Db*& newDb) override {
        const bool made = ScriptedServerDb::CreateServerDatabase(newDb);
        // Taken after the partition is made and before the lock is held, so it is the content that
        // must survive the failed write.
        iniWhenHeld = testsupport::ReadBytes(GetDbIniPath());
        holder = std::make_unique<testsupport::FileLockHolder>(GetDbIniPath());
        return made;
    }
    // Holds the lock until the test lets go of it, past the end of the command.
    std::unique_ptr<testsupport::FileLockHolder> holder;
    QByteArray iniWhenHeld;
};

} // namespace

TEST_F(PartitionCommandsTest, AFollowingDatabaseWhoseEntryCannotBeWrittenIsTold) {
    IniHeldAfterCreateDb& db = OpenServer<IniHeldAfterCreateDb>();
    const size_t before = m_list.GetAll().size();
    ModalScript script;
    QImage picture;
    QPoint iconCentre; // in the box
    script.steps.push_back([&](QWidget* modal) {
        // A fifth of the way down the icon: at a height of 50 that is y = 10, above the strokes of
        // the cross. Without an icon label the point stays null and the check further down fails.
        if (auto* icon = modal->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            iconCentre = icon->mapTo(modal, QPoint(icon->width() / 2, icon->height() / 5));
        picture = modal->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/following-partition-entry-not-written.png"));
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    m_child->OnCreateFollowingPartition();
    // Confirms that the lock was really held, so the message can be put down to it.
    ASSERT_TRUE(db.holder && db.holder->held());
    // Released before db.ini is read again for the comparison below.
    db.holder->release();

    ASSERT_EQ(script.seen.size(), 1);
    const std::vector<I_Db*> all = m_list.GetAll();
    // The new database stays in the list although its entry was not written, as the message says.
    ASSERT_EQ(all.size(), before + 1);
    const QString created = all.back()->GetName();
    EXPECT_EQ(script.seen[0], QStringLiteral("Settings not saved: %1 is locked by another process\n"
                                             "The database '%2' was created but is listed only until the "
                                             "program ends.")
                                  .arg(GetDbIniPath(), created));
    EXPECT_EQ(script.captions, QStringList{g_strCommon.Error});
    // The file is as it was when the hold began.
    EXPECT_FALSE(db.iniWhenHeld.isEmpty());
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), db.iniWhenHeld);
    // The box is an error box: its icon is red above the middle of its cross.
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(iconCentre.isNull());
    const QColor icon = picture.pixelColor(iconCentre);
    EXPECT_GT(icon.red(), 150) << icon.name().toStdString();
    // Both limits are needed: white has a red of 255 too, and only its green of 255 rules it out.
    EXPECT_LT(icon.green(), 100) << icon.name().toStdString();
}
