// The tray window offscreen against the real service and three test collectors: settings,
// lists, icon, menus, start-up shortcut, the raw status files and the periodic export.
#include "TrayTestSupport.h"

#include "core/IniFile.h"
#include "core/gui/KeyState.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedReadOnlyFile.h"
#include "support/StandInProgram.h"
#include "support/WaitFor.h"
#include "tray/ReportCtrl.h"
#include "tray/TrayUtils.h"
#include "tray/VigiloApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <sys/stat.h>

using namespace traytest;

namespace {

// The tests below lean on the differences between the three devices. Pump has no rdp_port, Fan has
// 3390 and an empty last_download, and Motor has a full date. Changing an entry or their order
// breaks the expected cells and the row numbers used for the double clicks.
const QByteArray kAlpha =
    Status("Alpha", "waiting", "\"deadline_sec\": \"12\", \"log_file\": \"/var/a.log\"",
           Device("Pump", "10.0.0.7", "storing_data", "\"saving_progress\": \"45.00%\"") + ", " +
               Device("Fan", "10.0.0.8", "running", "\"last_download\": \"\", \"rdp_port\": \"3390\"") +
               ", " + Device("Motor", "10.0.0.9", "running", "\"last_download\": \"2026/12/27 10:11:12\""));
// The empty progress gives the state "Exporting Data" without parentheses, where Gamma's "3 of 4"
// gives "Exporting Data (3 of 4)". The last argument leaves Beta with no devices, so selecting it
// must empty the device list.
const QByteArray kBeta = Status("Beta", "exporting", "\"export_progress\": \"\"", "");
const QByteArray kGamma = Status("Gamma", "exporting", "\"export_progress\": \"3 of 4\"");

// Holds a key down (as far as the key states know) for the scope.
class HeldKey {
public:
    explicit HeldKey(Qt::Key key) : m_key(key) {
        (void)IsCtrlKeyDown(); // the tracker is installed by the first question
        // Sent synchronously, so the key counts as held as soon as the object exists.
        Send(QEvent::KeyPress);
    }
    // Without the release, the key would still count as held in whatever runs after the scope.
    ~HeldKey() { Send(QEvent::KeyRelease); }

private:
    // Only the press of Ctrl carries the Ctrl modifier. Its release carries none, since by then
    // the key is up, and other keys never carry one.
    void Send(QEvent::Type type) {
        const Qt::KeyboardModifiers mods =
            m_key == Qt::Key_Control && type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier;
        QKeyEvent event(type, m_key, mods);
        // The event goes to the application object and not to a widget, so no list or button takes
        // it as typed input.
        QApplication::sendEvent(qApp, &event);
    }
    Qt::Key m_key;
};

// Answers the next message box with the button, and remembers its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    // Call this before the action that opens the box. A modal box blocks its caller in an event
    // loop of its own, and this timer fires inside that loop. The timer lives on the heap because
    // the function returns long before the box appears; for the same reason the text pointer must
    // stay valid until the box is answered.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet, or one not shown yet: the next tick looks again.
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that one call answers one box only and a later box is left
        // to the next call.
        poll->stop();
        poll->deleteLater();
        // Read before the click, because the box may be gone once it is answered. The format is
        // "text | title", so one comparison checks both.
        if (text)
            *text = box->text() + QStringLiteral(" | ") + box->windowTitle();
        // A box without the wanted button is still closed, through its first button; otherwise the
        // test would hang in the box's event loop.
        box->button(button) ? box->button(button)->click() : box->buttons().front()->click();
    });
    poll->start(10);
}

// The close box: a close event from the window system.
void CloseBox(QWidget& window) {
    QCloseEvent event;
    // Marks the event as coming from the window system. WindowCloseKeysAndTrayIcon depends on this
    // mark: the close box hides the window, while a plain close() call ends it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivered as the window system delivers it: sendEvent would clear the flag.
    qApp->notify(&window, &event);
}

// Reads the model and not the screen, so it works while the window is hidden. A row that is too
// short gives an empty string for the column instead of an access out of range.
QStringList Cells(CReportCtrl* list, int column) {
    QStringList cells;
    for (const ReportRow& row : list->GetModel()->Rows())
        cells.append(row.cells.value(column));
    return cells;
}

} // namespace

// One service with its collectors is shared by the whole suite, while the program folder, the
// recorders and the window are new for each test. SetUp puts back the three statuses but not the
// service's ini, so a test that changes the ini has to restore it itself. Waiting goes through
// WaitFor, because the lists fill from polls and not at once.
class VigiloDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The names in the list match the ini sections, and each is paired with the status its
        // collector starts with.
        s_service = std::make_unique<RunningService>(
            "[Alpha]\nMode=continue\n[Beta]\nMode=continue\n[Gamma]\nMode=continue\n",
            std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("Alpha"), kAlpha},
                                                        {QStringLiteral("Beta"), kBeta},
                                                        {QStringLiteral("Gamma"), kGamma}});
        ASSERT_TRUE(s_service->WaitForCollectors(
            {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    }
    static void TearDownTestSuite() { s_service.reset(); }
    // The statuses are written before any window exists, so the first poll of the test cannot see
    // what an earlier test left. The program folder then carries the port of the shared service,
    // which is how the window finds it.
    void SetUp() override {
        SetStatus(QStringLiteral("Alpha"), kAlpha);
        SetStatus(QStringLiteral("Beta"), kBeta);
        SetStatus(QStringLiteral("Gamma"), kGamma);
        m_program = std::make_unique<TrayProgramFolder>(s_service->port());
        m_data = m_program->UseDataFolder();
    }
    // The window goes first, while its program and data folders still exist. Tests that have
    // already destroyed their window leave m_dlg null.
    void TearDown() override {
        if (m_dlg) {
            m_dlg->EndRun(platform::ui::IDOK);
            m_dlg.reset();
        }
        m_program.reset();
    }
    // Makes the window (modeless) and waits until its first poll has shown three databases.
    TestDlg& Start(bool waitForLists = true) {
        // The new window is built before the assignment destroys an old one. A test that starts
        // twice therefore resets m_dlg in between; otherwise two windows would be alive together
        // for a moment.
        m_dlg = std::make_unique<TestDlg>();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(m_dlg->Create());
        // Without the wait the window comes back before its lists are filled, which is enough for
        // tests of menus, visibility and closing.
        if (waitForLists) {
            EXPECT_TRUE(WaitFor([&] { return m_dlg->GetDatabaseList()->GetRowCount() == 3; }, 10000));
        }
        return *m_dlg;
    }
    // Until the window has shown the results of one more poll.
    bool NextPoll() {
        // Becomes 1 once the second pane has been seen with text. An empty pane alone proves
        // nothing, as it is also empty between polls: "" gives false, then "Loading.." sets polls
        // to 1 and gives false, then "" gives true.
        int polls = 0;
        return WaitFor(
            [&] {
                if (m_dlg->GetStatusBar()->GetPaneText(1).isEmpty() == false)
                    polls = 1;
                return polls == 1 && m_dlg->GetStatusBar()->GetPaneText(1).isEmpty();
            },
            10000);
    }
    // Reads the file afresh on each call, so counts taken before and after an action can be
    // compared. Latin-1 turns each byte into one character, so no byte is lost in decoding.
    QString LogText() const {
        return QString::fromLatin1(testsupport::ReadBytes(m_data + QStringLiteral("/Log/Vigilo.log")));
    }

    static std::unique_ptr<RunningService> s_service;
    std::unique_ptr<TrayProgramFolder> m_program;
    // Holds cfg.ini and the Log and Temp folders of the running test.
    QString m_data;
    ScopedRecordingTrayIcon m_icons;
    testsupport::RecordingShellLauncher m_launcher;
    // Declared last and so destroyed first: the icon and launcher recorders outlive the window
    // that reports to them.
    std::unique_ptr<TestDlg> m_dlg;
};
std::unique_ptr<RunningService> VigiloDlgTest::s_service;

// SetUp writes no cfg.ini, so everything checked here is a default: hidden window, English texts,
// log level 2, export off and its folder under the data folder.
TEST_F(VigiloDlgTest, StartWithoutCfgIni) {
    TestDlg& dlg = Start();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetVisibleFlag(), 0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vigilo"));
    // The size is given in dialog units and converted with the window's own base units, so the
    // check holds whatever font the machine has.
    EXPECT_EQ(dlg.size(),
              platform::ui::DialogUnitsToPixels(QRect(0, 0, 439, 251), dlg.GetBaseUnits()).size());
    EXPECT_EQ(dlg.GetTexts().GetCurrentLanguage().shortName, QStringLiteral("eng"));
    EXPECT_EQ(dlg.GetLog().GetLevel(), 2);
    EXPECT_FALSE(dlg.IsExportEnabled());
    EXPECT_EQ(dlg.GetExportFolder(), m_data + QStringLiteral("/Temp"));
    EXPECT_TRUE(QFileInfo(m_data + QStringLiteral("/Temp")).isDir());
    EXPECT_EQ(dlg.GetExportFileName(), QStringLiteral("Vigilo"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Running Vigilo\r\n")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Adding the Icon"))) << "an Info line at level 2";

    // The icon: added with the start balloon, then modified without; the tip is the title.
    ASSERT_GE(m_icons.calls.size(), 2u);
    // A reference into the recorded calls. It stays good because nothing from here to the end of
    // the test runs the event loop, so no further call is recorded.
    const RecordingTrayIcon::Call& add = m_icons.calls[0];
    EXPECT_STREQ(add.what, "add");
    EXPECT_TRUE(add.data.balloon);
    EXPECT_EQ(add.data.balloonText, QStringLiteral("Vigilo is running in tray area."));
    EXPECT_EQ(add.data.balloonTitle, QStringLiteral("Vigilo"));
    EXPECT_EQ(add.data.balloonTimeoutMs, 10000);
    EXPECT_EQ(add.data.tip, QStringLiteral("Vigilo"));
    // QIcon has no comparison of its own, so the icons are compared as images drawn at 16 pixels.
    EXPECT_EQ(add.data.icon.pixmap(16).toImage(), StatusIcon(kIconBlue).pixmap(16).toImage())
        << "nothing known yet";
    const RecordingTrayIcon::Call& modify = m_icons.calls.back();
    EXPECT_STREQ(modify.what, "modify");
    EXPECT_FALSE(modify.data.balloon);
    // Every state of the three databases is of class 1: green.
    EXPECT_EQ(modify.data.icon.pixmap(16).toImage(), StatusIcon(kIconGreen).pixmap(16).toImage());
}

// Only the value 1 shows the window. Another number and a text that is no number both leave it
// hidden.
TEST_F(VigiloDlgTest, ShowOnStart) {
    for (const auto& [value, shown] : {std::pair{"2", false}, std::pair{"1", true}, std::pair{"x", false}}) {
        // Written before Start, since the window takes the setting while it is being made.
        m_program->WriteCfg("[Vigilo]\nShowOnStart=" + QByteArray(value) + "\n");
        TestDlg& dlg = Start(false);
        EXPECT_EQ(dlg.isVisible(), shown) << value;
        // Ended and destroyed inside the loop, so that the next value meets a new window and not
        // the old one.
        dlg.EndRun(platform::ui::IDOK);
        m_dlg.reset();
    }
}

TEST_F(VigiloDlgTest, ListsShowTheStatesAndKeepTheSelection) {
    TestDlg& dlg = Start();
    CReportCtrl* dbs = dlg.GetDatabaseList();
    CReportCtrl* devices = dlg.GetDeviceList();
    // Columns of the 425-unit placeholders.
    const int w = platform::ui::DialogUnitsToPixels(QRect(0, 0, 425, 78), dlg.GetBaseUnits()).width();
    EXPECT_EQ(dbs->GetWidth(), w);
    struct Column {
        CReportCtrl* list;
        int index;
        const char* title;
        int width;
    };
    // The widths are fractions of the list's width, cut to whole pixels. With w = 1000 the device
    // columns are 250, 200, 250 and 300 - 2 = 298, so together they stay two pixels short of the
    // list. The database columns take 400 and 450 and leave the rest free.
    for (const Column& c :
         {Column{dbs, 0, "Database", int(w * 0.4)}, Column{dbs, 1, "State", int(w * 0.45)},
          Column{devices, 0, "Device Name", int(w * 0.25)}, Column{devices, 1, "Net ID", int(w * 0.2)},
          Column{devices, 2, "State", int(w * 0.25)},
          Column{devices, 3, "Last Download", int(w * 0.3) - 2}}) {
        EXPECT_EQ(c.list->model()->headerData(c.index, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.title));
        EXPECT_EQ(c.list->columnWidth(c.index), c.width) << c.title;
    }

    EXPECT_EQ(Cells(dbs, 0),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // The deadline of 12 ends up in the parentheses of Alpha's text, while Beta's empty progress
    // adds none.
    EXPECT_EQ(Cells(dbs, 1),
              QStringList({QStringLiteral("Waiting for the next data transfer (12 sec)"),
                           QStringLiteral("Exporting Data"), QStringLiteral("Exporting Data (3 of 4)")}));
    // Nothing has been clicked yet: the first database is selected by itself, and its devices fill
    // the second list.
    EXPECT_EQ(dbs->GetSelectedKey(), QStringLiteral("Alpha"));
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 3; }, 5000));
    EXPECT_EQ(Cells(devices, 2), QStringList({QStringLiteral("Storing Data(45.00%)"),
                                              QStringLiteral("Running"), QStringLiteral("Running")}));
    // A last_download that is absent, as for Pump, and one that is empty, as for Fan, both show as
    // an empty cell.
    EXPECT_EQ(Cells(devices, 3), QStringList({QString(), QString(), QStringLiteral("2026/12/27 10:11:12")}));
    EXPECT_EQ(Cells(devices, 1), QStringList({QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8"),
                                              QStringLiteral("10.0.0.9")}));
    EXPECT_EQ(devices->GetModel()->Rows()[0].image, kIconGreen);

    // Backgrounds from the model and on the screen, with no row selected.
    const QColor yellow(255, 255, 224), white(255, 255, 255);
    // Even rows are yellow and odd rows white, so rows 0, 1 and 2 give yellow, white, yellow.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dbs->model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>(),
                  row % 2 ? white : yellow);
    // The selected row is painted in the highlight colour, which would hide its background.
    dbs->clearSelection();
    // The whole window, so that nothing of it covers the rows.
    const QImage grab = dlg.grab().toImage();
    // The grabbed image counts device pixels while widget positions are logical. At a ratio of 2
    // the point (100, 40) is the image pixel (200, 80).
    const qreal ratio = grab.devicePixelRatio();
    for (int row = 0; row < 3; ++row) {
        // A spot four pixels in from the right end of the State column and three below the top of
        // the row, to land on background and not on text. It is mapped to the window because the
        // image covers the whole window and not just the list.
        const QPoint at =
            dbs->viewport()->mapTo(&dlg, QPoint(dbs->columnViewportPosition(1) + dbs->columnWidth(1) - 4,
                                                dbs->rowViewportPosition(row) + 3));
        EXPECT_EQ(QColor(grab.pixel(at * ratio)), row % 2 ? white : yellow) << row;
    }

    // The image by class: a device without response makes Alpha's row and the icon red.
    EXPECT_EQ(dbs->GetModel()->Rows()[0].image, kIconGreen);
    // The state stays "waiting", so the new deadline of 3 is the mark by which the next line knows
    // that the changed status has arrived.
    SetStatus(QStringLiteral("Alpha"), Status("Alpha", "waiting", "\"deadline_sec\": \"3\"",
                                              Device("Pump", "10.0.0.7", "no_response")));
    ASSERT_TRUE(WaitFor([&] { return Cells(dbs, 1).value(0).contains(QStringLiteral("(3 sec)")); }, 10000));
    EXPECT_EQ(dbs->GetModel()->Rows()[0].image, kIconRed);
    EXPECT_EQ(m_icons.calls.back().data.icon.pixmap(16).toImage(), StatusIcon(kIconRed).pixmap(16).toImage());
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 1; }, 5000));
    EXPECT_EQ(devices->GetModel()->Rows()[0].image, kIconRed);
    // Alpha's trouble colours its own row and the tray icon, but not the rows of other databases.
    EXPECT_EQ(dbs->GetModel()->Rows()[1].image, kIconGreen);

    // Beta selected stays selected across refreshes; once it goes, the first database is.
    ASSERT_TRUE(dbs->SelectByKey(QStringLiteral("Beta")));
    // Beta has no devices, so an empty list shows that the selection has reached the device list.
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 0; }, 5000));
    ASSERT_TRUE(NextPoll());
    EXPECT_EQ(dbs->GetSelectedKey(), QStringLiteral("Beta"));
    // A status that cannot be parsed takes the database out of the list, leaving two rows of
    // three.
    SetStatus(QStringLiteral("Beta"), "not a document");
    ASSERT_TRUE(WaitFor([&] { return dbs->GetRowCount() == 2; }, 10000));
    EXPECT_EQ(dbs->GetSelectedKey(), QStringLiteral("Alpha"));
    // Alpha still has the single device given to it above, so one row and not three shows that the
    // list follows the new selection.
    EXPECT_TRUE(WaitFor([&] { return devices->GetRowCount() == 1; }, 5000));
}

TEST_F(VigiloDlgTest, ClicksAndTheRemoteDesktop) {
    TestDlg& dlg = Start();
    CReportCtrl* dbs = dlg.GetDatabaseList();
    CReportCtrl* devices = dlg.GetDeviceList();
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 3; }, 5000));
    // A row other than the first is selected, so that a selection falling back to the first row
    // would be noticed after the click below the rows.
    ASSERT_TRUE(dbs->SelectByKey(QStringLiteral("Gamma")));
    const QPoint below(20, dbs->viewport()->height() - 3);
    // Makes sure the point really lies under the last row; on a row, the click would rightly
    // change the selection and prove nothing.
    ASSERT_FALSE(dbs->indexAt(below).isValid());
    QTest::mouseClick(dbs->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(dbs->GetSelectedKey(), QStringLiteral("Gamma"));
    ASSERT_TRUE(dbs->SelectByKey(QStringLiteral("Alpha")));
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 3; }, 5000));
    const QPoint empty(20, devices->viewport()->height() - 3);
    // A double click beside the rows must start no program.
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(m_launcher.calls.empty());
    const QPoint second(20, devices->rowViewportPosition(1) + 3);
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    EXPECT_EQ(m_launcher.calls[0].program, QStringLiteral("xfreerdp"));
    EXPECT_EQ(m_launcher.calls[0].arguments, QStringList({QStringLiteral("/v:10.0.0.8:3390")}));

    // Rows need a key and one cell a column.
    EXPECT_FALSE(dbs->AddRow(QString(), {QStringLiteral("a"), QStringLiteral("b")}, 0));
    // One cell for a list of two columns is refused, and the same key with two cells is accepted
    // below.
    EXPECT_FALSE(dbs->AddRow(QStringLiteral("k"), {QStringLiteral("a")}, 0));
    EXPECT_TRUE(dbs->AddRow(QStringLiteral("k"), {QStringLiteral("a"), QStringLiteral("b")}, 0));
}

// Remote Desktop with the real launcher and a PATH of the test's own: a program that is not
// there or that the system refuses to run is named in an error box over the window and in the
// log, with why; a program that starts gets the device's net id as one argument and no box.
TEST_F(VigiloDlgTest, RemoteDesktopSaysWhyItsProgramDidNotStart) {
    TestDlg& dlg = Start();
    CReportCtrl* devices = dlg.GetDeviceList();
    ASSERT_TRUE(WaitFor([&] { return devices->GetRowCount() == 3; }, 5000));
    // The window starts hidden and is brought up first, as the error boxes are expected to belong
    // to it.
    m_icons.icon->onNotify(ITrayIcon::kDoubleClick);
    ASSERT_TRUE(dlg.isVisible());
    // The process launcher while the scope lasts, the recording one again after it.
    struct RealLauncher {
        // SetShellLauncher returns the launcher it replaces. That is kept here and put back by the
        // destructor, also when an ASSERT leaves the test early.
        platform::IShellLauncher* recording = platform::SetShellLauncher(nullptr);
        ~RealLauncher() { platform::SetShellLauncher(recording); }
    } real;
    testsupport::StandInProgram rdp(QStringLiteral("xfreerdp"));
    const QPoint second(20, devices->rowViewportPosition(1) + 3);
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    for (const auto& c : testsupport::StandInProgram::NotStartedCases()) {
        SCOPED_TRACE(c.name);
        rdp.Arrange(c);
        // Earlier cases have logged the same prefix, so the count is taken before the click and
        // must grow by exactly one.
        const int logged = LogText().count(rdp.Prefix());
        testsupport::BoxPicture box;
        // Set up before the double click, so that the box is recorded from inside its own event
        // loop. Spaces in the case name become dashes in the picture's name: a case "a b" gives
        // vigilo-rdp-a-b.png.
        QPointer<QTimer> poll =
            testsupport::RecordNextBox(box, QStringLiteral(ORVEX_ARTEFACT_DIR "/vigilo-rdp-%1.png")
                                                .arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, second);
        EXPECT_WITHIN_MS(5000, box.seen.shown);
        // The QPointer is null if the timer has already deleted itself, and deleting null does
        // nothing. A timer still running must go now, because it writes into box, which ends with
        // this pass of the loop.
        delete poll.data();
        ASSERT_TRUE(box.seen.shown);
        rdp.ExpectBoxSaysWhy(box.seen, c);
        EXPECT_TRUE(box.iconDrawn);
        // Compared through window(), so that a box owned by a child of the dialog counts too. A
        // box without an owner fails.
        EXPECT_EQ(box.owner ? box.owner->window() : nullptr, &dlg);
        EXPECT_EQ(LogText().count(rdp.Prefix()), logged + 1);
        EXPECT_TRUE(
            LogText().contains(QStringLiteral("Remote desktop: ") + box.seen.text + QStringLiteral("\r\n")));
    }

    // A program that starts: its one argument arrives, with the port the collector gives or the
    // default one, and no box comes.
    rdp.InstallRecorder();
    // Row 1 is Fan with its own port 3390. Row 0 is Pump, whose status names none, so 3389 is
    // expected.
    const struct {
        int row;
        QByteArray arguments;
    } started[] = {{1, "/v:10.0.0.8:3390\n"}, {0, "/v:10.0.0.7:3389\n"}};
    for (const auto& c : started) {
        SCOPED_TRACE(c.row);
        // Without this, the second pass could find the arguments of the first and stop waiting
        // before its own program has run.
        rdp.ForgetArguments();
        testsupport::BoxPicture box;
        QPointer<QTimer> poll = testsupport::RecordNextBox(box);
        QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {},
                           QPoint(20, devices->rowViewportPosition(c.row) + 3));
        // The newline ends the recorded line, so waiting for it avoids comparing a line that is
        // only half written.
        EXPECT_WITHIN_MS(5000, rdp.RecordedArguments().endsWith('\n'));
        // Keeps the event loop running a little longer, so that a box opened late would still be
        // recorded and fail the check below.
        QTest::qWait(50);
        delete poll.data();
        EXPECT_EQ(rdp.RecordedArguments(), c.arguments);
        EXPECT_FALSE(box.seen.shown) << box.seen.text.toStdString();
    }
    EXPECT_TRUE(m_launcher.calls.empty()) << "the process launcher started it";
}

TEST_F(VigiloDlgTest, WindowCloseKeysAndTrayIcon) {
    TestDlg& dlg = Start();
    // The double click on the icon toggles the window.
    m_icons.icon->onNotify(ITrayIcon::kDoubleClick);
    EXPECT_TRUE(dlg.isVisible());
    // Enter and Escape do nothing.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // By default a QDialog closes on Escape, and Enter can press its default button. Both keys go
    // to the dialog itself, which must stay open.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.HasEnded());
    // The close box hides.
    CloseBox(dlg);
    EXPECT_FALSE(dlg.isVisible());
    // Hidden is not ended: the program goes on and the icon can bring the window back, as the next
    // step shows.
    EXPECT_FALSE(dlg.HasEnded());
    m_icons.icon->onNotify(ITrayIcon::kDoubleClick);
    EXPECT_TRUE(dlg.isVisible());
    m_icons.icon->onNotify(ITrayIcon::kDoubleClick);
    EXPECT_FALSE(dlg.isVisible());
    // Shown once more, so that the close with Ctrl starts from a visible window.
    m_icons.icon->onNotify(ITrayIcon::kDoubleClick);
    {
        // Held only while the window is closed. With Ctrl down, the same event that hid the window
        // above now ends it.
        HeldKey ctrl(Qt::Key_Control);
        CloseBox(dlg);
    }
    EXPECT_TRUE(dlg.HasEnded());
    m_dlg.reset();

    // A close that does not come from the window manager ends at once, hidden or not.
    TestDlg& second = Start(false);
    // close() produces an event without the window system's mark. The window is still hidden here,
    // as it starts that way.
    second.close();
    EXPECT_TRUE(second.HasEnded());
}

TEST_F(VigiloDlgTest, TrayMenuAndExitQuestion) {
    TestDlg& dlg = Start(false);
    // The answers stand for the user's picks in the menus to come, by command id, and menus
    // records each menu as "text #id". This is how a menu is tested without one open on the
    // screen.
    dlg.answers = {1001};
    m_icons.icon->onNotify(ITrayIcon::kContextMenu);
    ASSERT_EQ(dlg.menus.size(), 1u);
    EXPECT_EQ(dlg.menus[0], QStringList({QStringLiteral("Show/Hide #1001"), QStringLiteral("-"),
                                         QStringLiteral("Exit #1002")}));
    EXPECT_TRUE(dlg.isVisible());
    dlg.answers = {1002};
    QString question;
    // Prepared before the menu opens, because choosing Exit asks the question before onNotify
    // returns.
    AnswerNextBox(QMessageBox::No, &question);
    m_icons.icon->onNotify(ITrayIcon::kContextMenu);
    EXPECT_EQ(question, QStringLiteral("Do you really want to exit the Vigilo? | Exit"));
    // No keeps the program running, so the same window can be asked again and answered with Yes.
    EXPECT_FALSE(dlg.HasEnded());
    dlg.answers = {1002};
    AnswerNextBox(QMessageBox::Yes);
    m_icons.icon->onNotify(ITrayIcon::kContextMenu);
    EXPECT_TRUE(dlg.HasEnded());
    m_dlg.reset();

    TestDlg& second = Start(false);
    second.answers = {1002};
    // Lives to the end of the test body. No answer is prepared here, so a question asked in spite
    // of Ctrl would leave the test waiting in the box.
    HeldKey ctrl(Qt::Key_Control);
    m_icons.icon->onNotify(ITrayIcon::kContextMenu);
    EXPECT_TRUE(second.HasEnded()) << "Ctrl skips the question";
}

TEST_F(VigiloDlgTest, DatabaseListMenuDownloadAndStartup) {
    testsupport::TempFolder xdg;
    // Puts a temporary folder in front of the system's own, so the shortcut is written and removed
    // there and the machine's real autostart folder is not touched.
    testsupport::ScopedEnv configDirs("XDG_CONFIG_DIRS", xdg.path().toUtf8() + ":/etc/xdg");
    ASSERT_TRUE(QDir().mkpath(xdg.file(QStringLiteral("autostart"))));
    TestDlg& dlg = Start();
    CReportCtrl* dbs = dlg.GetDatabaseList();
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_TRUE(dlg.menus.empty()) << "not without the key";

    // Held for the rest of the test, so every right click from here on opens the menu.
    HeldKey oem3(Qt::Key_QuoteLeft);
    // Download JSON: one raw file a database, the folder opened.
    dlg.answers = {1001};
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    ASSERT_EQ(dlg.menus.size(), 1u);
    EXPECT_EQ(dlg.menus[0], QStringList({QStringLiteral("Download JSON #1001"), QStringLiteral("-"),
                                         QStringLiteral("Add to Startup #1003"),
                                         QStringLiteral("Remove from Startup #1004"),
                                         QStringLiteral("Open Startup Folder #1005"), QStringLiteral("-"),
                                         QStringLiteral("Exit #1002")}));
    const QString temp = m_data + QStringLiteral("/Temp");
    QStringList files = QDir(temp).entryList({QStringLiteral("QuelmKx_*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 3);
    // The file names carry the process id of the collector, so the expected names come from the
    // records the window shows. The contents must equal the served status byte for byte, not a
    // rewritten form of it.
    for (const KxRecord& record : dlg.GetDisplayedList().Records()) {
        const QString name = QStringLiteral("QuelmKx_%1.txt").arg(record.pid);
        EXPECT_TRUE(files.contains(name));
        EXPECT_EQ(testsupport::ReadBytes(temp + u'/' + name), record.name == QStringLiteral("Alpha") ? kAlpha
                                                              : record.name == QStringLiteral("Beta")
                                                                  ? kBeta
                                                                  : kGamma);
    }
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    // Three files were written, so the folder is opened, once, and not each file.
    EXPECT_EQ(m_launcher.calls[0].arguments.value(0), temp);

    // Startup shortcut: made, removed; a failure shows the message.
    const QString shortcut = xdg.file(QStringLiteral("autostart/Vigilo.desktop"));
    dlg.answers = {1003};
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    ASSERT_TRUE(QFileInfo::exists(shortcut));
    EXPECT_TRUE(testsupport::ReadBytes(shortcut).contains(QFileInfo(GetModulePath()).fileName().toUtf8()));
    EXPECT_EQ(dlg.GetStartupShortcutPath(), shortcut);
    dlg.answers = {1004};
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    ASSERT_TRUE(QDir().mkpath(shortcut)); // a folder in its place: neither write nor remove works
    QString message;
    // The message box opens inside the click that follows, so its answer has to be waiting
    // already. The same string is used again for the second failure.
    AnswerNextBox(QMessageBox::Ok, &message);
    dlg.answers = {1003};
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(message,
              QStringLiteral("Failed to add shortcut to Startup folder. Make sure the application was "
                             "running as an administrator. | Error"));
    AnswerNextBox(QMessageBox::Ok, &message);
    dlg.answers = {1004};
    // With a file inside, the folder in the shortcut's place cannot be removed even by a call that
    // deletes empty folders.
    ASSERT_TRUE(testsupport::WriteBytes(shortcut + QStringLiteral("/keep"), "x"));
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(message,
              QStringLiteral("Failed to remove shortcut from Startup folder. Make sure the application was "
                             "running as an administrator. | Error"));

    // With one database running, its file is opened.
    SetStatus(QStringLiteral("Beta"), "not a document");
    // The service is stopped before its ini is rewritten and started afterwards, so that it comes
    // up with the new modes. Only Alpha runs then, and the window, which stays open throughout,
    // must come down to one row.
    ASSERT_EQ(s_service->root().Stop(), 0);
    servicetest::WriteDbIni("[Alpha]\nMode=continue\n[Beta]\nMode=stopped\n[Gamma]\nMode=stopped\n");
    ASSERT_TRUE(s_service->root().StartAndListen());
    ASSERT_TRUE(WaitFor([&] { return dbs->GetRowCount() == 1; }, 15000));
    // Drops the earlier launches, so that the count of one below belongs to this download.
    m_launcher.calls.clear();
    dlg.answers = {1001};
    QTest::mouseClick(dbs->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    // With a single file the launcher gets the path of the file instead of its folder.
    EXPECT_EQ(m_launcher.calls[0].arguments.value(0),
              temp + QStringLiteral("/QuelmKx_%1.txt").arg(dlg.GetDisplayedList().Records()[0].pid));
    // The other tests want all three again.
    ASSERT_EQ(s_service->root().Stop(), 0);
    // SetUp writes statuses only, so the modes changed above would otherwise stay for the rest of
    // the suite.
    servicetest::WriteDbIni("[Alpha]\nMode=continue\n[Beta]\nMode=continue\n[Gamma]\nMode=continue\n");
    ASSERT_TRUE(s_service->root().StartAndListen());
}

TEST_F(VigiloDlgTest, LanguageMenuSavesAndRestarts) {
    ASSERT_TRUE(QDir().mkpath(m_program->file(QStringLiteral("lng"))));
    // Only a German file exists at first. The menu must stay English and offer no choice of
    // language, although a language file is there.
    ASSERT_TRUE(testsupport::WriteBytes(m_program->file(QStringLiteral("lng/vg_deu.lng")),
                                        "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nExit=Beenden\n"));
    {
        // One language file: English stays and there is no submenu.
        TestDlg& only = Start(false);
        m_icons.icon->onNotify(ITrayIcon::kContextMenu);
        ASSERT_EQ(only.menus.size(), 1u);
        EXPECT_EQ(only.menus[0], QStringList({QStringLiteral("Show/Hide #1001"), QStringLiteral("-"),
                                              QStringLiteral("Exit #1002")}));
        // Destroyed before the second file is written, so that the next window finds both
        // languages when it starts.
        only.EndRun(platform::ui::IDOK);
        m_dlg.reset();
    }
    ASSERT_TRUE(testsupport::WriteBytes(m_program->file(QStringLiteral("lng/vg_eng.lng")),
                                        "[INFO]\nFullName=English\nShortName=eng\n"));
    ASSERT_TRUE(testsupport::WriteBytes(m_program->file(QStringLiteral("lng/vg_deu.lng")),
                                        "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nExit=Beenden\n"));
    CVigiloApp app;
    TestDlg& dlg = Start(false);
    // Connects the window with the application object, which keeps the wish to restart until the
    // window has gone.
    app.SetDialog(&dlg);
    // The language entries count up from 2000 in the order of the menu: Deutsch is 2000 and
    // English 2001. The mark stands at the language in use.
    dlg.answers = {2000};
    m_icons.icon->onNotify(ITrayIcon::kContextMenu);
    ASSERT_EQ(dlg.menus.size(), 1u);
    EXPECT_EQ(dlg.menus[0], QStringList({QStringLiteral("Show/Hide #1001"), QStringLiteral("-"),
                                         QStringLiteral("Language>"), QStringLiteral("  Deutsch #2000"),
                                         QStringLiteral("  [x] English #2001"), QStringLiteral("-"),
                                         QStringLiteral("Exit #1002")}));
    EXPECT_TRUE(dlg.HasEnded());
    EXPECT_TRUE(app.IsRestartRequested());
    QString saved;
    // Read back from the file itself, which holds the short name "deu" and not the full name shown
    // in the menu.
    EXPECT_TRUE(IniFile(m_data + QStringLiteral("/cfg.ini"))
                    .GetString(QStringLiteral("Vigilo"), QStringLiteral("Language"), saved));
    EXPECT_EQ(saved, QStringLiteral("deu"));
    // The launch goes to the recorder, so no second program really starts. It names the program's
    // own path and passes no arguments.
    app.ReleaseAndRestart();
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    EXPECT_EQ(m_launcher.calls[0].program, GetModulePath());
    EXPECT_TRUE(m_launcher.calls[0].arguments.isEmpty());
    // The application object lives to the end of the test, longer than this window, so its pointer
    // is cleared before the window is destroyed.
    app.SetDialog(nullptr);
    m_dlg.reset();

    // The next start takes the saved language.
    TestDlg& next = Start(false);
    // The data folder is still the same, so the saved choice is found and the text comes from the
    // Exit entry of the German file.
    EXPECT_EQ(next.GetTexts().m_exit, QStringLiteral("Beenden"));
}

// A cfg.ini that cannot be written keeps the old language: the tray says so and does not restart
// into it.
TEST_F(VigiloDlgTest, ALanguageThatCannotBeSavedIsToldAndNoRestartFollows) {
    ASSERT_TRUE(QDir().mkpath(m_program->file(QStringLiteral("lng"))));
    ASSERT_TRUE(testsupport::WriteBytes(m_program->file(QStringLiteral("lng/vg_eng.lng")),
                                        "[INFO]\nFullName=English\nShortName=eng\n"));
    ASSERT_TRUE(testsupport::WriteBytes(m_program->file(QStringLiteral("lng/vg_deu.lng")),
                                        "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nExit=Beenden\n"));
    const QByteArray cfg = "[Vigilo]\nLanguage=eng\n";
    // Known bytes, so that the file can be compared whole at the end and even a partial write
    // would show.
    m_program->WriteCfg(cfg);
    const QString cfgPath = m_data + QStringLiteral("/cfg.ini");
    CVigiloApp app;
    TestDlg& dlg = Start(false);
    app.SetDialog(&dlg);
    {
        testsupport::ScopedReadOnlyFile readOnly(cfgPath);
        // Some accounts, such as root, may write to a read-only file. There the save would succeed
        // and the test would prove nothing, so it stops here.
        ASSERT_TRUE(readOnly.Effective());
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        testsupport::BoxPicture box;
        QPointer<QTimer> poll = testsupport::RecordNextBox(
            box, QStringLiteral(ORVEX_ARTEFACT_DIR "/vigilo-language-not-saved.png"));
        dlg.answers = {2000};
        m_icons.icon->onNotify(ITrayIcon::kContextMenu);
        // The box is shown and answered inside onNotify, so a timer that is still there has
        // nothing left to record and must not outlive box.
        delete poll.data();
        ASSERT_EQ(dlg.menus.size(), 1u);
        ASSERT_TRUE(box.seen.shown);
        EXPECT_EQ(box.seen.text, QStringLiteral("The language could not be saved in cfg.ini."));
        EXPECT_EQ(box.seen.caption, QStringLiteral("Vigilo"));
        EXPECT_EQ(box.seen.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.iconDrawn);
        EXPECT_EQ(box.owner ? box.owner->window() : nullptr, &dlg);
    }
    EXPECT_FALSE(app.IsRestartRequested());
    // Without a saved language a restart would come up in English again, so the window stays open
    // with its old texts.
    EXPECT_FALSE(dlg.HasEnded());
    EXPECT_EQ(testsupport::ReadBytes(cfgPath), cfg);
    EXPECT_TRUE(m_launcher.calls.empty());
    EXPECT_EQ(dlg.GetTexts().GetCurrentLanguage().shortName, QStringLiteral("eng"));
    app.SetDialog(nullptr);
}

TEST_F(VigiloDlgTest, WithoutNotificationAreaTheWindowShows) {
    // Replaces the fixture's icon with one made with false, whose adding fails. The window owns
    // the icon, while m_icons.icon only points at it.
    SetTrayIconFactory([this] {
        auto made = std::make_unique<RecordingTrayIcon>(m_icons.calls, false);
        m_icons.icon = made.get();
        return made;
    });
    TestDlg& dlg = Start();
    EXPECT_TRUE(dlg.isVisible());
    // One more poll would update the icon, so it is the chance for a second attempt. The counts
    // below show that there is none.
    ASSERT_TRUE(NextPoll());
    EXPECT_EQ(LogText().count(QStringLiteral("Unable to Set Tray Icon (last error 0)")), 1);
    EXPECT_EQ(m_icons.calls.size(), 1u) << "not tried again";
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    dlg.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/vigilo-without-notification-area.png"));
    // No icon brings a hidden window back: the close box asks to end the program.
    QString question;
    // The same close box hid the window when there was an icon. Here it must ask, and No leaves
    // the window visible and running.
    AnswerNextBox(QMessageBox::No, &question);
    CloseBox(dlg);
    EXPECT_EQ(question, QStringLiteral("Do you really want to exit the Vigilo? | Exit"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.HasEnded());
    AnswerNextBox(QMessageBox::Yes);
    CloseBox(dlg);
    EXPECT_TRUE(dlg.HasEnded());
}

TEST_F(VigiloDlgTest, NoServiceBlueIconAndPolling) {
    // The program folder names a port where nothing listens.
    m_program.reset();
    m_program = std::make_unique<TrayProgramFolder>(testsupport::ReserveLoopbackPort());
    m_data = m_program->UseDataFolder();
    TestDlg& dlg = Start(false);
    CTrayStatusBar* bar = dlg.GetStatusBar();
    // The first pane gets its time after a poll that reached no service too, so it marks the end
    // of the first attempt.
    ASSERT_TRUE(WaitFor([&] { return !bar->GetPaneText(0).isEmpty(); }, 10000));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^   \d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)"))
                    .match(bar->GetPaneText(0))
                    .hasMatch());
    EXPECT_EQ(bar->GetPaneText(1), QString());
    EXPECT_EQ(dlg.GetDatabaseList()->GetRowCount(), 0);
    EXPECT_EQ(dlg.GetDeviceList()->GetRowCount(), 0);
    EXPECT_EQ(m_icons.calls.back().data.icon.pixmap(16).toImage(),
              StatusIcon(kIconBlue).pixmap(16).toImage());
    // The next poll starts at the second tick after the results, with "Loading.."; it stays
    // past the poll's own results (each one modifies the icon) until the next tick.
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return bar->GetPaneText(1) == QStringLiteral("Loading.."); }, 5000));
    // The bounds fit ticks about a second apart: counted from the results, the second comes near
    // 2000 ms and the third near 3000 ms. The gap on both sides allows for a slow machine.
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 2900) << "two ticks, not three";
    // Taken while "Loading.." shows, so the next recorded icon call marks the results of this very
    // poll.
    const size_t updates = m_icons.calls.size();
    timer.restart();
    ASSERT_TRUE(WaitFor([&] { return m_icons.calls.size() > updates; }, 5000));
    EXPECT_EQ(bar->GetPaneText(1), QStringLiteral("Loading..")) << "the results do not clear it";
    ASSERT_TRUE(WaitFor([&] { return bar->GetPaneText(1).isEmpty(); }, 5000));
    // Counted from the moment "Loading.." appeared. The next tick is about 1000 ms away, so a pane
    // emptied by the quick failure of the poll would fall below 700.
    EXPECT_GE(timer.elapsed(), 700) << "cleared by the next tick";
    EXPECT_NE(bar->GetPaneText(0), QString());
}
