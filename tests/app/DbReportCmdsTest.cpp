// The database window's report commands on a copy of the sample plant, driven through the
// window's command table: the dialogs they open first, the settings they keep, the pages they
// make, the clipboard copy, the browser file and the machine report's choice of machine.
#include "BoxAnswerer.h"
#include "SamplePlantWindow.h"

#include "app/dbtools/AlarmReportColsDlg.h"
#include "app/dbwindow/ReportSpecAnalysisSetup.h"
#include "app/ribbon/KeyboardCustomizeDlg.h"
#include "app/tree/DBTree.h"
#include "controls/DateIntervalDlgs.h"
#include "controls/web/WebEngineApi.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrHTML_Protocol.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/SensorSettings.h"
#include "platform/Utf16Le.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLTab.h"
#include "settings/UserGlobalSettings.h"
#include "support/QStringPrinter.h"
#include "support/RecordingShellLauncher.h"
#include "support/WaitFor.h"
#include <QFileDialog>
#include <QListWidget>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

using modaltest::BoxAnswerer;
using modaltest::Item;
using modaltest::WhenModal;

// Item finds a dialog's widget by these ids, so they must agree with the ids the dialogs give
// their controls. 1459 also appears below as a bare number, where it presses OK in the statistics
// interval dialog.
constexpr int IDC_READINGS = 1723;
constexpr int IDC_ROWS = 1265;
constexpr int IDC_DONT_ASK = 1488;
constexpr int IDC_ALARM_OK = 1459;

// Stands in for the local clock so that names built from the time can be predicted: Thursday 19
// December 2024, 13:05:12.345. The third value is the day of the week, where 4 is Thursday, and
// the fourth is the day of the month.
void FixedClock(SYSTEMTIME& st) {
    st = SYSTEMTIME{2024, 12, 4, 19, 13, 5, 12, 345};
}

// Fixture for the report commands. The settings, the clock source, the printer provider and the
// statistics interval are shared by the whole process, so a test may change them freely as long as
// TearDown puts them back. The helpers follow the order of a test: set the settings, select in the
// tree, run the command, then read the active page.
class DbReportCmdsTest : public sampleplant::SamplePlantWindowTest {
protected:
    // The snapshot has to be taken before a test body changes a setting, since TearDown copies it
    // back whole.
    void BeforeChild() override {
        m_kept = g_UserGlobalSettings;
        RegisterHtmlTabFactory();
    }
    // The clock and the printer provider go back to their defaults while the window still exists.
    // The settings are restored after the base class has torn the window down, so a setting
    // written during that teardown is overwritten too. The statistics interval is static and would
    // otherwise be offered to the next test.
    void TearDown() override {
        platform::SetLocalTimeSource(nullptr);
        IGraphWnd::SetPrinterProvider(nullptr);
        SamplePlantWindowTest::TearDown();
        g_UserGlobalSettings = m_kept;
        CDBChild::StatisticsInterval() = {};
    }
    // The path starts below the root, whose own name is left out. The result is null when the
    // found item is not a database item, and callers that dereference it check that first.
    I_DB_TreeItem* At(const QStringList& path) {
        return dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(m_tree->GetRootItem(), path));
    }
    // An empty list clears the selection, which several tests use for the "nothing selected" case.
    // The pointers are passed on as they are, so a path that At did not find has to be caught by
    // the caller.
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        if (items.empty())
            m_tree->ClearSelection();
        else if (items.size() == 1)
            m_tree->SelectItem(items[0]);
        else
            m_tree->SelectItems(items);
        // Lets queued reactions to the new selection run before a command looks at it.
        QCoreApplication::processEvents();
    }
    std::vector<I_DB_TreeItem*> Selected() const {
        std::vector<I_DB_TreeItem*> items;
        m_tree->GetSelectedDbItems(items);
        return items;
    }
    // A disabled command fails the test but is still run, so the later checks report as well. The
    // result tells whether the child handled the id. A command that opens a dialog does not return
    // until that dialog is closed, so the answer to it must be armed before this call.
    bool Run(uint32_t id) {
        EXPECT_TRUE(m_frame.GetRouter().IsCommandEnabled(id)) << id;
        return m_child->RunCmdHandler(id, 0);
    }
    CGraphTabCtrl* Tabs() const { return m_child->GetGraphTabCtrl(); }
    // Null both when no tab is active and when the active one is not a report page, because a
    // dynamic_cast of null gives null.
    HTMLTab* ActiveReport() const { return dynamic_cast<HTMLTab*>(Tabs()->GetActiveTab()); }
    QString ActiveTitle() const {
        CTab* page = Tabs()->GetActiveTab();
        return page ? page->GetTitle() : QString();
    }
    // Runs the script in the page and returns its value as text. A script without a usable value
    // gives an empty string, so a polled condition such as contains() stays false until the page
    // has its content.
    QString Dom(HTMLTab* page, const QString& script) {
        return page->GetEditor()->EvaluateScript(script).toString();
    }
    // The basic report dialog's stored choices: the last 8 values, in columns.
    void UseBasicSettings(bool inBrowser) {
        // Sets the choices the dialog starts from, so that a plain OK gives the same report
        // whatever was stored before. With inBrowser the report goes to a file handed to the shell
        // instead of a page in the window.
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.ReportBasicOpenBrowser = inBrowser ? 1 : 0;
        s.ReportBasicIntType = 1;
        s.ReportBasicMaxRead = 8;
        s.ReportBasicLastNDay = 7;
        s.ReportBasicFmtTyp = 1;
        s.ReportBasicInterval = {};
    }
    // With the first flag at 0 the alarm report runs without its column dialog, so a test need not
    // answer one. The second keeps the report off the clipboard, which would otherwise hide
    // whether Ctrl+C did the copying.
    void UseStoredAlarmSettings() {
        g_UserGlobalSettings.ReportAlarmColsDlg = 0;
        g_UserGlobalSettings.ReportCopyToClipboard = 0;
    }

    // The settings as they were before the test, written back in TearDown.
    cUserGlobalSettings m_kept;
};

// Paths below the plant's root. The tests rely on the sample data behind them: Pump P1 has no
// alarm, while Pump P2 of the same site is in alarm.
const QStringList kSite{"Pump station"};
const QStringList kP1{"Pump station", "Pump P1"};
const QStringList kP1Point{"Pump station", "Pump P1", "Motor NDE H"};
const QStringList kC1Point{"Air handling", "Compressor C1", "Casing DE H"};

// Starts from unusable stored values: no columns, 0 readings and format 3. The dialog must show
// seven columns, 1 reading and format 1 instead. The three runs build on each other: cancel, then
// OK with "Don't ask me again", then a run that must not ask.
TEST_F(DbReportCmdsTest, TheAlarmColumnDialogGetsTheMendedSettingsAndStoresItsChoice) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ReportAlarmCols.clear();
    s.ReportAlarmColLastN = 0;
    s.ReportAlarmColFormat = 3;
    s.ReportAlarmColsDlg = 1;
    Select({At(kSite)});
    std::vector<int32_t> shownColumns, shownFixed;
    int32_t shownReadings = -1, shownFormat = -1;
    // Armed before Run because the dialog is modal and Run does not return while it is open. The
    // values are copied out here, as the dialog is gone by the time they are compared.
    WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CSelColRepAlarmDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownColumns = dialog->m_Columns;
        shownFixed = dialog->m_FixedCodes;
        shownReadings = dialog->m_Readings;
        shownFormat = dialog->m_Format;
        dialog->reject();
    });
    ASSERT_TRUE(Run(33360));
    EXPECT_EQ(shownColumns, (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7}));
    // The fixed codes are a subset of the columns shown above; code 3 is missing from the default
    // columns.
    EXPECT_EQ(shownFixed, (std::vector<int32_t>{0, 4, 6}));
    EXPECT_EQ(shownReadings, 1);
    EXPECT_EQ(shownFormat, 1);
    // The mended values live in the dialog alone until OK: after Cancel the stored list is still
    // the empty one set above.
    EXPECT_TRUE(s.ReportAlarmCols.empty()) << "Cancel stores nothing";
    EXPECT_EQ(Tabs()->GetActiveTab() ? ActiveReport() : nullptr, nullptr);

    // OK stores the count, the layout and the columns; "Don't ask me again" clears the flag.
    BoxAnswerer boxes;
    WhenModal([&](QWidget* modal) {
        Item<QLineEdit>(modal, IDC_READINGS)->setText(QStringLiteral("3"));
        Item<QRadioButton>(modal, IDC_ROWS)->click();
        Item<QCheckBox>(modal, IDC_DONT_ASK)->setChecked(true);
        // A real click on the button goes through the dialog's own OK handling, which is what
        // writes the choices to the settings.
        QTest::mouseClick(Item<QPushButton>(modal, IDC_ALARM_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(Run(33360));
    EXPECT_EQ(s.ReportAlarmColLastN, 3);
    EXPECT_FALSE(s.ReportAlarmCols.empty());
    EXPECT_EQ(s.ReportAlarmColsDlg, 0);
    // Accepts either valid layout code, since the point is that a choice was stored and the
    // invalid 3 is gone.
    const int32_t layout = s.ReportAlarmColFormat;
    EXPECT_TRUE(layout == 1 || layout == 2);

    // Cleared, the report runs from the stored settings without a dialog.
    bool dialogShown = false;
    // Closing an unexpected dialog keeps the third run from waiting for input, so the flag can
    // report it as a failure.
    boxes.onOther = [&](QWidget* modal) {
        dialogShown = true;
        modal->close();
    };
    ASSERT_TRUE(Run(33360));
    EXPECT_FALSE(dialogShown);
}

// The second run must add a page with a numbered title and leave the first in place. The rest
// works on that second page: its content, then its printing through the ribbon command.
TEST_F(DbReportCmdsTest, TwoAlarmReportsMakeTwoNumberedPagesAndTheRibbonPrintsTheActiveOne) {
    UseStoredAlarmSettings();
    Select({m_tree->GetRootItem()});
    BoxAnswerer boxes;
    ASSERT_TRUE(Run(33360));
    // A report that fails or finds nothing tells so in a message box, so an unexpected box is
    // reported here with its text before the page is examined.
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(ActiveTitle(), QStringLiteral("Alarm Report"));
    ASSERT_TRUE(Run(33360));
    EXPECT_EQ(ActiveTitle(), QStringLiteral("Alarm Report (2)"));
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    // The web engine loads the page on its own time, so the page is waited for and its content
    // polled before single elements are queried.
    ASSERT_TRUE(page->GetEditor()->WaitUntilReady(60));
    // The first machine in alarm of the plant heads the table.
    EXPECT_WITHIN_MS(20000, Dom(page, QStringLiteral("document.body.innerHTML")).contains("hRow"));
    EXPECT_EQ(Dom(page, QStringLiteral("document.querySelector('.myH1').textContent")), "Alarm Report");
    // The heading cell holds the machine's path from the root's name down, joined by backslashes,
    // which are doubled here for C++.
    EXPECT_EQ(Dom(page, QStringLiteral("document.querySelector('td.hRow').textContent")),
              "Orvex sample plant\\Pump station\\Pump P2");
    // Gives the engine time to paint before the window is grabbed. The picture is saved for
    // looking at and is not compared with anything.
    QTest::qWait(200);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    m_frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-alarm-report.png"));

    // A report page holds no graph window; the ribbon's Print still prints it.
    ASSERT_EQ(m_child->GetActiveGraphWindow(), nullptr);
    const QString pdf = m_folder.file(QStringLiteral("alarm.pdf"));
    // Printing goes on after the command has returned, so the printer must outlive the test body.
    // Being static, it can also be used by the lambda without a capture. TearDown removes the
    // provider.
    static QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    IGraphWnd::SetPrinterProvider([](QWidget*) -> QPrinter* { return &printer; });
    ASSERT_TRUE(Run(33382));
    // The file grows while the engine prints, hence the polling. The size limit tells a written
    // document from a file that was merely created.
    EXPECT_WITHIN_MS(30000, QFileInfo(pdf).size() > 1000);
}

// The keys of a report page as the user reaches it: a click into the Alarm Report page, then
// Ctrl+A selects the report and Ctrl+C copies it, as the page's menu does.
TEST_F(DbReportCmdsTest, CtrlAAndCtrlCSelectAndCopyTheReportPage) {
    UseStoredAlarmSettings();
    // The window's keys as the program binds them at start: Ctrl+A is a graph key there.
    ApplyKeyBindings(m_frame.GetRouter(), DefaultKeyBindings());
    Select({m_tree->GetRootItem()});
    ASSERT_TRUE(Run(33360));
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    ASSERT_TRUE(editor->WaitUntilReady(60));
    EXPECT_WITHIN_MS(20000, Dom(page, QStringLiteral("document.body.innerHTML")).contains("hRow"));
    // The engine's view passes keyboard focus to an inner widget that may appear later than the
    // page. Mouse and key events have to go to that widget, so it is waited for.
    EXPECT_WITHIN_MS(20000, editor->focusProxy() != nullptr);
    QWidget* keys = editor->focusProxy();
    ASSERT_NE(keys, nullptr);
    // Keyboard focus is given to widgets of the active window, so the frame is made active before
    // the click is expected to move the focus.
    m_frame.activateWindow();
    QApplication::setActiveWindow(&m_frame);
    // Clicks in the middle of the width, 10 pixels above the lower edge: for a widget of 800 by
    // 600 that is the point (400, 590).
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(keys->width() / 2, keys->height() - 10));
    EXPECT_WITHIN_MS(20000, QApplication::focusWidget() == keys);
    QClipboard* clipboard = QApplication::clipboard();
    // A known text that lacks "Alarm Report", so the copy check cannot succeed on something left
    // in the clipboard earlier.
    clipboard->setText(QStringLiteral("before"));
    // The order matters: Ctrl+C copies what Ctrl+A has selected. Each case brings its own
    // condition to poll, because the page handles keys asynchronously.
    const struct {
        const char* name;
        Qt::Key key;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+A", Qt::Key_A,
         [&] { return Dom(page, QStringLiteral("window.getSelection().toString()")).contains("Pump P2"); }},
        {"Ctrl+C", Qt::Key_C, [&] { return clipboard->text().contains("Alarm Report"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent to whichever widget has the focus now, as a real key press would be, so a focus
        // lost after the first key shows up as a failure.
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        EXPECT_WITHIN_MS(10000, c.done());
    }
    // The machine's path comes from the table, which shows that the copy took the report's content
    // as well as its heading.
    EXPECT_TRUE(clipboard->text().contains("Orvex sample plant\\Pump station\\Pump P2"))
        << clipboard->text().toStdString();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    m_frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-alarm-report-selected.png"));
}

// Runs two reports that have nothing to show and expects one information box from each and no new
// page.
TEST_F(DbReportCmdsTest, AReportThatFindsNothingSaysSo) {
    UseStoredAlarmSettings();
    // Counted before the loop and compared after it, so a page left behind by either case is
    // noticed.
    const int pages = Tabs()->GetTabCount();
    // Pump P1 is in no alarm; nothing selected has no statistics.
    struct Case {
        uint32_t id;
        QStringList selected;
        const char* text;
    } cases[] = {{33360, kP1, "No Alarm found"}, {33373, {}, "No Reading found"}};
    for (const Case& c : cases) {
        if (c.selected.isEmpty())
            Select({});
        else
            Select({At(c.selected)});
        // A new answerer for each case starts with an empty list, so the count of one below
        // belongs to this command alone.
        BoxAnswerer boxes;
        // The statistics command asks for an interval first. The alarm report does not, as its
        // dialog flag is off.
        boxes.onOther = [](QWidget* modal) {
            QTest::mouseClick(Item<QPushButton>(modal, 1459), Qt::LeftButton);
        };
        ASSERT_TRUE(Run(c.id));
        // The box may come after the command has returned, so it is waited for. The assertion that
        // follows guards the access to boxes[0] and also catches a second box.
        EXPECT_WITHIN_MS(5000, !boxes.boxes.empty());
        ASSERT_EQ(boxes.boxes.size(), 1u)
            << c.id << " " << ActiveTitle().toStdString() << " " << Selected().size();
        EXPECT_EQ(boxes.boxes[0].text, QString::fromLatin1(c.text)) << c.id;
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Info"));
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    }
    EXPECT_EQ(Tabs()->GetTabCount(), pages);
}

// Last Monitored Machines over the whole plant: its machines are listed by their user ids; without
// them the box says so instead of that nothing was read.
TEST_F(DbReportCmdsTest, LastMonitoredMachinesListThePlantOrSayThatNoMachineHasAUserId) {
    g_UserGlobalSettings.SetRepLmmlParams(0, 0, 0, 0, 0, 0, 0);
    g_UserGlobalSettings.ReportCopyToClipboard = 0;
    Select({At({"Pump station"}), At({"Air handling"})});
    // The dialog of this command has its OK button under IDOK, unlike the statistics dialog with
    // 1459.
    const auto okInterval = [](QWidget* modal) {
        QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    };
    {
        BoxAnswerer boxes;
        boxes.onOther = okInterval;
        ASSERT_TRUE(Run(34147));
        EXPECT_WITHIN_MS(10000, ActiveReport() != nullptr);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // The wait above does not stop the test when it fails, so the page is asserted before Dom
    // dereferences it.
    ASSERT_NE(ActiveReport(), nullptr);
    EXPECT_WITHIN_MS(
        10000,
        Dom(ActiveReport(), QStringLiteral("document.body.innerText")).contains(QStringLiteral("PS-102")));
    m_frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-last-monitored-machines.png"));

    std::vector<CBranch*> machines;
    m_tree->GetRootItem()->CollectMachines(machines);
    // Ties the test to the sample plant: adding or removing a machine there means changing this
    // count.
    ASSERT_EQ(machines.size(), 5u);
    for (CBranch* machine : machines)
        machine->SetUserId(QString());
    BoxAnswerer boxes;
    boxes.onOther = okInterval;
    ASSERT_TRUE(Run(34147));
    // The page of the first run is still open, so the box is what tells the second outcome apart.
    EXPECT_WITHIN_MS(5000, !boxes.boxes.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Compared with the loaded text table rather than a literal, so the check holds for a changed
    // wording too.
    EXPECT_EQ(boxes.boxes[0].text, g_strHTML_Protocol.InfoMsg_NoMachineWithUserId);
}

// The copy runs from the first table's start to the last table's end. In the second case the
// paragraphs "a" and "z" are dropped and "mid" between the tables stays. Without a table, as in
// the first case, the copied body is empty.
TEST_F(DbReportCmdsTest, TheTableCopyTakesEveryTableAndWhatLiesBetween) {
    g_UserGlobalSettings.ReportCopyToClipboard = 1;
    struct Case {
        QString html;
        QString body;
    } cases[] = {
        {QStringLiteral("<h1>x</h1><ul><li>a</li></ul>"), QString()},
        {QStringLiteral(
             "<p>a</p><table id='a'><tr><td>1</td></tr></table><p>mid</p><table id='b'></table><p>z</p>"),
         QStringLiteral("<table id='a'><tr><td>1</td></tr></table><p>mid</p><table id='b'></table>")},
    };
    for (const Case& c : cases) {
        // Removes what the previous case or test left, so the data examined below comes from this
        // call.
        QApplication::clipboard()->clear();
        m_child->CopyReportTableToClipboard(c.html, QStringLiteral("table"));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QString html = data->html();
        // The clipboard's own page holds the copied page between its fragment marks.
        const qsizetype open = html.lastIndexOf(QStringLiteral("<body>"));
        // Last opening tag and first closing tag: with one page nested in another this picks the
        // inner body. The 6 added below is the length of "<body>".
        const qsizetype close = html.indexOf(QStringLiteral("</body>"));
        ASSERT_TRUE(open >= 0 && close > open) << html.toStdString();
        EXPECT_EQ(html.mid(open + 6, close - open - 6).trimmed(), c.body);
        EXPECT_TRUE(html.contains(QStringLiteral("<style")));
        // The HTML clipboard format starts with a text header that gives the offsets of the
        // fragment. The format's name depends on the platform, so the raw bytes of every offered
        // format are searched for it.
        bool header = false;
        for (const QString& format : data->formats())
            header =
                header || QString::fromLatin1(data->data(format)).contains(QStringLiteral("StartFragment:"));
        EXPECT_TRUE(header) << data->formats().join(',').toStdString();
    }
    // Off, the clipboard is left alone.
    g_UserGlobalSettings.ReportCopyToClipboard = 0;
    // A text that must survive the next call. The HTML passed there does contain tables, so the
    // setting is what prevents the copy.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    m_child->CopyReportTableToClipboard(cases[1].html, QStringLiteral("table"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// Puts a link to another file at the exact name the report will use. The report must replace the
// link with a file of its own and leave the link's target as it was.
TEST_F(DbReportCmdsTest, TheBasicReportInTheBrowserIsAPrivateFileNotALinkTarget) {
    UseBasicSettings(true);
    platform::SetLocalTimeSource(&FixedClock);
    testsupport::RecordingShellLauncher launcher;
    // The name follows from FixedClock: 24, 12, 19, 13, 5, 12 and 345 joined without padding, so
    // the minute 5 takes one digit. Change one and the other must follow.
    const QString path = QDir(GetSystemTempPath()).filePath(QStringLiteral("repbsc_24121913512345.html"));
    const QString victim = m_folder.file(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("untouched");
    }
    // QFile::link does not replace an existing file, so one left from an earlier run has to go
    // first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(victim, path));
    Select({At(kP1)});
    const int pages = Tabs()->GetTabCount();
    BoxAnswerer boxes;
    WhenModal([](QWidget* modal) { modaltest::PressOk(modal); });
    ASSERT_TRUE(Run(33374));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    // Writing through the link would have replaced this content.
    EXPECT_EQ(victimFile.readAll(), QByteArray("untouched"));
    const QFileInfo written(path);
    ASSERT_TRUE(written.exists());
    // exists() follows a link to its target, so it would hold for the planted link as well. This
    // check shows that the link itself is gone.
    EXPECT_FALSE(written.isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the permission bits. 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 2);
    // The byte order mark of UTF-16 in little-endian order. The text is decoded from the bytes
    // after it, two per unit: a file of 10 bytes gives (10 - 2) / 2 = 4 units.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Basic Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pump P1")));
    EXPECT_EQ(Tabs()->GetTabCount(), pages) << "no page";
    // The recording launcher notes the call instead of starting a browser. The path must be among
    // its arguments.
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].arguments.contains(QFileInfo(path).absoluteFilePath()))
        << launcher.calls[0].arguments.join(' ').toStdString();
    // The file lies in the system's temporary folder, outside the test's own folder, so it is
    // removed by hand.
    QFile::remove(path);
}

// The command picks a machine and selects it in the tree. From a site it takes Pump P1. From a
// measuring point it goes to another machine of the site, so a point of P1 leads to P2. From a
// cell it takes the machine the cell belongs to.
TEST_F(DbReportCmdsTest, TheMachineReportFindsItsMachineFromTheSelection) {
    struct Case {
        QStringList selected;
        QStringList machine;
    } cases[] = {
        {kSite, kP1},
        {kP1Point, {"Pump station", "Pump P2"}},
        {kC1Point, {"Air handling", "Fan F1"}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const Case& c : all) {
        Select({At(c.selected)});
        QString caption;
        WhenModal([&](QWidget* modal) {
            caption = modal->windowTitle();
            modal->close();
        });
        ASSERT_TRUE(Run(34477));
        EXPECT_EQ(caption, QStringLiteral("Time interval"));
        // The interval dialog was closed without OK, yet the selection has moved: the machine is
        // chosen before the dialog opens.
        EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{At(c.machine)})
            << c.selected.join('/').toStdString();
    }
    // A cell reports its own machine, and OK shows its page.
    auto* machine = dynamic_cast<CBranch*>(At(kP1));
    I_DB_TreeItem* point = At(kP1Point);
    // Guards the access to the first child below.
    ASSERT_TRUE(point && point->GetChildCount() > 0);
    auto* cell = dynamic_cast<I_DB_TreeItem*>(point->GetChild(0));
    Select({cell});
    WhenModal([](QWidget* modal) { modaltest::PressOk(modal); });
    ASSERT_TRUE(Run(34477));
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{machine});
    ASSERT_NE(ActiveReport(), nullptr);

    // Without a selection, and without a tree window.
    Select({});
    // One answerer collects both messages, so their order in the list is the order of the two
    // calls: first the missing selection, then the missing tree.
    BoxAnswerer boxes;
    ASSERT_TRUE(Run(34477));
    EXPECT_WITHIN_MS(5000, boxes.boxes.size() == 1);
    // A child that was never given a tree. It has no frame to run commands through, so the handler
    // is called directly.
    CDBChild bare;
    bare.OnReportChnMachine();
    EXPECT_WITHIN_MS(5000, boxes.boxes.size() == 2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Machine is not selected"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("Tree is NULL"));
    EXPECT_EQ(boxes.boxes[1].icon, QMessageBox::Critical);
}

// An open alarm report must survive the machine report view. The first lookup proves that the page
// was there, without which the last check would mean nothing.
TEST_F(DbReportCmdsTest, TheMachineReportViewLeavesTheOtherPages) {
    UseStoredAlarmSettings();
    Select({m_tree->GetRootItem()});
    ASSERT_TRUE(Run(33360));
    ASSERT_NE(Tabs()->FindTabByName(QStringLiteral("Alarm Report")), nullptr);
    Select({At(kP1)});
    // The rule enables the view for a machine with a report template; the plant's have none,
    // so the handler is reached directly.
    ASSERT_TRUE(m_child->RunCmdHandler(34482, 0));
    EXPECT_NE(Tabs()->FindTabByName(QStringLiteral("Alarm Report")), nullptr);
}

// The interval is held in a static of the child rather than in the settings. The test reads what
// the dialog offers when nothing is stored, after an interval is stored and after it is cleared.
TEST_F(DbReportCmdsTest, TheStatisticsIntervalIsKeptForTheRunOnly) {
    Select({At(kP1)});
    // Opens the dialog, reads the offered interval and rejects, so that reading does not change
    // what is stored.
    auto openAndRead = [&](double& from, double& to) {
        WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<DateIntervalDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            from = dialog->GetFrom();
            to = dialog->GetTo();
            dialog->reject();
        });
        ASSERT_TRUE(Run(33373));
    };
    double from = 0, to = 0;
    openAndRead(from, to);
    // With no stored interval the dialog offers the widest range a double can hold, which leaves
    // out no reading.
    EXPECT_EQ(from, -DBL_MAX);
    EXPECT_EQ(to, DBL_MAX);
    // OK takes the dialog's interval; the next use offers it again.
    BoxAnswerer boxes;
    WhenModal([](QWidget* modal) { QTest::mouseClick(Item<QPushButton>(modal, 1459), Qt::LeftButton); });
    ASSERT_TRUE(Run(33373));
    EXPECT_NE(ActiveReport(), nullptr);
    // Stored directly instead of typed into the dialog, so the exact values can be compared.
    CDBChild::StatisticsInterval() = {776'000'000'000.0, 777'000'000'000.0};
    openAndRead(from, to);
    EXPECT_EQ(from, 776'000'000'000.0);
    EXPECT_EQ(to, 777'000'000'000.0);
    CDBChild::StatisticsInterval() = {};
    openAndRead(from, to);
    EXPECT_EQ(from, -DBL_MAX);
}

// The first part runs the peak report on a single cell, which does not meet its conditions and
// brings a warning. The second part makes the data saving protocol for one machine.
TEST_F(DbReportCmdsTest, TheSpectrumPeakChecksWarnAndTheDataSavingProtocolShowsItsPage) {
    I_DB_TreeItem* point = At(kP1Point);
    ASSERT_TRUE(point && point->GetChildCount() > 0);
    Select({dynamic_cast<I_DB_TreeItem*>(point->GetChild(0))});
    {
        BoxAnswerer boxes;
        ASSERT_TRUE(Run(34366));
        EXPECT_WITHIN_MS(5000, boxes.boxes.size() == 1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    }
    Select({At(kP1)});
    BoxAnswerer boxes;
    ASSERT_TRUE(Run(34466));
    EXPECT_TRUE(boxes.boxes.empty());
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetEditor()->WaitUntilReady(60));
    // The machine was selected, and its page lists the measuring point below it.
    EXPECT_TRUE(Dom(page, QStringLiteral("document.body.innerText")).contains(QStringLiteral("Motor NDE H")));
    // Without a tree and its root's database nothing happens.
    CDBChild bare;
    bare.OnReportOnlineConfig();
    // The absence of a box cannot be polled for, so a late one is given a moment to appear before
    // the check.
    QTest::qWait(50);
    EXPECT_TRUE(boxes.boxes.empty());
}

// The three runs share one page count: after Cancel and after OK on an empty list it must be
// unchanged, and the page comes when a setup is selected.
TEST_F(DbReportCmdsTest, TheBandsReportMakesItsPageOnlyForAChosenSetup) {
    QDir().mkpath(GetDataFolder());
    Select({m_tree->GetRootItem()});
    const int pages = Tabs()->GetTabCount();
    // Cancel, and OK with no setup selected, make no page.
    WhenModal([](QWidget* modal) { modal->close(); });
    ASSERT_TRUE(Run(34580));
    EXPECT_EQ(Tabs()->GetTabCount(), pages);
    WhenModal([](QWidget* modal) {
        auto* list = Item<QListWidget>(modal, CReportSpecAnalysisSetup::IDC_LIST);
        // The stored list may hold setups of an earlier run: an emptied list lets OK through.
        while (list->count() > 0) {
            list->setCurrentRow(0);
            // Answers the question that removing a setup asks while the setup dialog is still
            // open. The loop relies on each confirmed removal shortening the list.
            BoxAnswerer yes(QMessageBox::Yes);
            QTest::mouseClick(Item<QPushButton>(modal, CReportSpecAnalysisSetup::IDC_REMOVE), Qt::LeftButton);
        }
        modaltest::PressOk(modal);
    });
    ASSERT_TRUE(Run(34580));
    EXPECT_EQ(Tabs()->GetTabCount(), pages);
    // The example chosen: its page with the band tables.
    g_UserGlobalSettings.WriteBase64Text(QStringLiteral("Other_v2"), QStringLiteral("SpecAnalysisJ"),
                                         WriteSpecAnalysisSetups({MakeExampleSpecAnalysisSetup()}));
    // The list was just written with the example alone, so row 0 is the example.
    WhenModal([](QWidget* modal) {
        auto* list = Item<QListWidget>(modal, CReportSpecAnalysisSetup::IDC_LIST);
        list->setCurrentRow(0);
        modaltest::PressOk(modal);
    });
    ASSERT_TRUE(Run(34580));
    EXPECT_EQ(ActiveTitle(), QStringLiteral("Bands Report"));
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    // The count arrives as text. An empty answer converts to 0, so the condition stays false until
    // the page has its tables.
    EXPECT_WITHIN_MS(
        20000, Dom(page, QStringLiteral("String(document.querySelectorAll('table').length)")).toInt() > 0);
    EXPECT_TRUE(Dom(page, QStringLiteral("document.body.innerText")).contains(QStringLiteral("ISO")));
}

// The report pages' folder gone under the running program, as a cleaner of the temporary
// folder leaves it: put aside while the object lives, back in place after.
class ReportFolderAside {
public:
    // For a folder "x" the name put aside is "x-aside". m_aside is built from m_path, which works
    // because m_path is declared first and members are initialised in that order. The rename fails
    // when the target name is taken, and Moved() then reports false.
    ReportFolderAside() : m_path(GetReportTempFolder()), m_aside(m_path + QStringLiteral("-aside")) {
        m_moved = !m_path.isEmpty() && QDir().rename(m_path, m_aside);
    }
    // Runs as well when an assertion leaves the test early. Nothing is renamed unless the
    // constructor moved the folder; the old name must be free again for the folder to return.
    ~ReportFolderAside() {
        if (m_moved)
            QDir().rename(m_aside, m_path);
    }
    // To be checked before relying on the folder's absence, since the constructor cannot report a
    // failed rename otherwise.
    bool Moved() const { return m_moved; }

private:
    QString m_path, m_aside;
    bool m_moved = false;
};

// A report whose page file cannot be written: the window says the report failed and leaves no
// empty page; the page that was active stays so.
TEST_F(DbReportCmdsTest, AReportPageThatCannotTakeTheReportIsToldAndClosed) {
    QDir().mkpath(GetDataFolder());
    // Stores one setup so that the bands report has a first row to choose and gets as far as
    // writing its page.
    g_UserGlobalSettings.WriteBase64Text(QStringLiteral("Other_v2"), QStringLiteral("SpecAnalysisJ"),
                                         WriteSpecAnalysisSetups({MakeExampleSpecAnalysisSetup()}));
    const auto chooseFirstSetup = [](QWidget* modal) {
        Item<QListWidget>(modal, CReportSpecAnalysisSetup::IDC_LIST)->setCurrentRow(0);
        modaltest::PressOk(modal);
    };
    struct Case {
        uint32_t id;
        QStringList selected; // empty: the tree's root
        std::function<void(QWidget*)> dialog;
    };
    const Case cases[] = {{33359, {}, nullptr}, {34466, kP1, nullptr}, {34580, {}, chooseFirstSetup}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Select({c.selected.isEmpty() ? m_tree->GetRootItem() : At(c.selected)});
        // Remembered as a pointer: the same tab object must be active after the failure, not one
        // with an equal title.
        CTab* const active = Tabs()->GetActiveTab();
        // Lives for one pass of the loop, so the folder is back before the next case takes it away
        // again.
        ReportFolderAside aside;
        ASSERT_TRUE(aside.Moved());
        BoxAnswerer boxes;
        boxes.onOther = c.dialog;
        ASSERT_TRUE(Run(c.id));
        EXPECT_WITHIN_MS(5000, !boxes.boxes.empty());
        ASSERT_EQ(boxes.Texts(), QStringList{g_strHTML_Protocol.ProtocolFailed});
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(Tabs()->GetActiveTab(), active);
        // Looks through the tabs in the background too. It holds because no report page has been
        // made yet in this test.
        for (int i = 0; i < Tabs()->GetTabCount(); ++i)
            EXPECT_FALSE(Tabs()->GetPageAt(i)->IsHtmlPage())
                << Tabs()->GetPageAt(i)->GetTitle().toStdString();
    }
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    m_frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-report-page-not-written.png"));
    // With its folder back the report has its page.
    Select({m_tree->GetRootItem()});
    BoxAnswerer boxes;
    ASSERT_TRUE(Run(33359));
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    EXPECT_WITHIN_MS(20000,
                     Dom(page, QStringLiteral("document.body.innerHTML")).contains(QStringLiteral("myH1")));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();
}

// Exports three times: with readings, with nothing selected and with a changed message text.
// exportWith answers the dialogs, hands back the proposed name through its reference and returns
// the texts of the boxes.
TEST_F(DbReportCmdsTest, TheTextExportProposesALowerCaseNameAndSaysWhereItWroteOrThatItWroteNothing) {
    UseBasicSettings(false);
    platform::SetLocalTimeSource(&FixedClock);
    testsupport::RecordingShellLauncher launcher;
    auto exportWith = [&](const QString& target, QString& proposed) {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        boxes.onOther = [&](QWidget* modal) {
            // Two kinds of dialog arrive here. The file dialog gets the target's name; any other
            // is the report's own and is confirmed with OK.
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // The proposal must be read before the target's name overwrites it in the same
                // field.
                const QList<QLineEdit*> edits = files->findChildren<QLineEdit*>();
                if (!edits.isEmpty())
                    proposed = edits.front()->text();
                // As the user types the name: selectFile's completion against a folder the
                // dialog still reads may pick another file on a busy machine. The accept is
                // queued, so that a box it opens is answered too.
                files->setDirectory(QFileInfo(target).absolutePath());
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QFileInfo(target).fileName());
                QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
                return;
            }
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Run(34152));
        return boxes.Texts();
    };
    // A machine with readings: the file is written, the message says where, and the folder is
    // shown.
    Select({At(kP1)});
    QString proposed;
    const QString written = m_folder.file(QStringLiteral("basic.txt"));
    EXPECT_EQ(exportWith(written, proposed),
              QStringList{QStringLiteral("The report was saved to ") + QDir::toNativeSeparators(written)});
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Basic_"))) << proposed.toStdString();
    // The first 6 characters, "Basic_", keep their capital and the rest must be lower case:
    // "Basic_pump" passes and "Basic_Pump" does not.
    EXPECT_EQ(proposed, proposed.left(6) + proposed.mid(6).toLower());
    // Characters that a written date, time or path would bring into the name.
    for (const QChar c : {u'.', u':', u'-', u'/'})
        EXPECT_FALSE(proposed.contains(c)) << proposed.toStdString();
    EXPECT_TRUE(proposed.contains(QStringLiteral("2024")) || proposed.contains(QStringLiteral("24")));
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(launcher.calls.empty()) << "the folder is shown";
    // Nothing to write: the message, no file.
    Select({});
    const QString none = m_folder.file(QStringLiteral("none.txt"));
    EXPECT_EQ(exportWith(none, proposed), QStringList{"No Reading found"});
    EXPECT_FALSE(QFileInfo::exists(none));
    // The message where the file went comes from the language file, as the others do.
    const auto loadSavedToText = [&](const QString& text) {
        const QString lng = m_folder.file(QStringLiteral("saved-to.lng"));
        // Writes a small language file with one entry, in UTF-16 little-endian with its byte order
        // mark. The %s stands where the path is put in.
        ASSERT_TRUE(testsupport::WriteBytes(
            lng, QByteArray(platform::kUtf16LeBom.data(), 2) +
                     platform::ToUtf16Le(QStringLiteral("[HTML_Protocol]\r\nInfoMsg_ReportSavedTo=") + text +
                                         QStringLiteral("\r\n"))));
        // Changes the text table of the whole process, so the English text has to be loaded again
        // afterwards.
        g_strHTML_Protocol.LoadFromFile(lng);
    };
    loadSavedToText(QStringLiteral("Report written as %s"));
    Select({At(kP1)});
    const QString translated = m_folder.file(QStringLiteral("translated.txt"));
    // The texts are kept first and compared after the English wording has been loaded back, so the
    // comparison runs with the shared table already restored.
    const QStringList texts = exportWith(translated, proposed);
    loadSavedToText(QStringLiteral("The report was saved to %s"));
    EXPECT_EQ(texts,
              QStringList{QStringLiteral("Report written as ") + QDir::toNativeSeparators(translated)});
}

// Stores a balancing run in a new cell of Pump P1 and opens it by a real double click in the tree.
// The cell is inserted into the database before it joins the tree and before its file is saved.
TEST_F(DbReportCmdsTest, TheTreesDoubleClickOnAStoredBalancingShowsItsReport) {
    auto* machine = At(kP1);
    auto* cell = new CDataCellBalancing(m_db.get(), machine);
    cell->SetName(QStringLiteral("Rotor"));
    ASSERT_TRUE(cell->InsertIntoDb());
    machine->InsertChildSorted(cell);
    const SYSTEMTIME time{2026, 11, 1, 30, 9, 15, 30, 0};
    // Arbitrary content: the page has to appear without the stored bytes being a real measurement.
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(
        cell->SaveBalancingFile(time, QStringLiteral("first run"), 0, 1, bytes, int32_t(sizeof bytes)));
    // The tree is refilled and expanded so that the new cell gets a visible row. The row is needed
    // for the click position further down.
    m_child->FillTreeFromRoot();
    m_tree->ExpandItemFully(m_tree->GetRootItem());
    ASSERT_TRUE(m_tree->SelectItem(cell));
    QCoreApplication::processEvents();
    const int row = m_tree->RowOfItem(cell);
    ASSERT_GE(row, 0);
    // Scrolls the row into the viewport before its rectangle is read, since the click below uses
    // viewport coordinates.
    m_tree->SetTopIndex(row);
    QCoreApplication::processEvents();
    const platform::ui::RECT r = m_tree->GetItemRect(m_tree->RowOfItem(cell));
    const int pages = Tabs()->GetTabCount();
    // Clicks 120 pixels right of the row's left edge and halfway down: with top 40 and bottom 60
    // the click is at height 50.
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, {}, QPoint(r.left + 120, (r.top + r.bottom) / 2));
    EXPECT_WITHIN_MS(5000, Tabs()->GetTabCount() == pages + 1);
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    EXPECT_WITHIN_MS(20000,
                     Dom(page, QStringLiteral("document.body.innerHTML")).contains(QStringLiteral("myH1")));
}

// Loads the file written for the browser into a web view and queries it there, so the file is
// checked as a page and not as text.
TEST_F(DbReportCmdsTest, TheBrowserFileShowsTheReportTable) {
    UseBasicSettings(true);
    platform::SetLocalTimeSource(&FixedClock);
    testsupport::RecordingShellLauncher launcher;
    Select({At(kP1)});
    WhenModal([](QWidget* modal) { modaltest::PressOk(modal); });
    ASSERT_TRUE(Run(33374));
    const QString path = QDir(GetSystemTempPath()).filePath(QStringLiteral("repbsc_24121913512345.html"));
    ASSERT_TRUE(QFileInfo::exists(path));
    // A view of the web engine module, as the program's own browser has it.
    bool loaded = false;
    webengine::ViewSetup setup;
    // The callback sets a local flag. The view is declared after the flag and so is destroyed
    // before it.
    setup.loadFinished = [&](bool ok) { loaded = ok; };
    webengine::IWebView* web = CreateWebView(nullptr, setup);
    ASSERT_NE(web, nullptr);
    // Owns the view's widget and destroys it at the end of the test.
    const std::unique_ptr<QWidget> view(web->Widget());
    view->resize(1000, 700);
    web->Load(QUrl::fromLocalFile(path));
    view->show();
    // Asserted because the queries below make no sense on a page that has not loaded.
    ASSERT_WITHIN_MS(30000, loaded);
    // RunScript delivers its result through a callback. The wait turns this into a plain call and
    // keeps the captured locals alive meanwhile.
    auto ask = [&](const QString& script) {
        QVariant result;
        bool done = false;
        web->RunScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_WITHIN_MS(10000, done);
        return result.toString();
    };
    EXPECT_EQ(ask(QStringLiteral("document.querySelector('.myH1').textContent")), "Basic Report");
    EXPECT_TRUE(
        ask(QStringLiteral("document.querySelector('table').innerText")).contains(QStringLiteral("Pump P1")));
    QTest::qWait(300);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    view->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/basic-in-browser.png"));
    QFile::remove(path);
}

// Three spectra of one machine in three directions with records at two common moments: their
// lines 10 Hz apart, the largest at 30 Hz, the next at 10 Hz.
class DbSpecPeakCmdTest : public DbReportCmdsTest {
protected:
    // Gives milliseconds counted from 4 March 2030, 05:06:07. Moment(1) is 60000 later, at
    // 05:07:07. The spectra share these moments, so their records can be matched by time.
    static double Moment(int minutes) {
        return SystemTimeToMs(SYSTEMTIME{2030, 3, 0, 4, 5, 6, 7, 0}) + minutes * 60000.0;
    }
    // Prepares three points of Pump P1 with the directions X, Y and Z and stores two records in a
    // spectrum of each. It must run before spectra is used.
    void MakeSpectra() {
        const char* names[] = {"Motor NDE H", "Motor DE H", "Pump DE H"};
        const char* directions[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            auto* point = dynamic_cast<CBranch*>(At({"Pump station", "Pump P1", names[i]}));
            ASSERT_NE(point, nullptr);
            ChannelSensorRec block[kChannelSensorCount];
            ResetChannelSensors6(block);
            // The stored block is read first and written back with one field changed, so the other
            // sensor settings are kept.
            ASSERT_TRUE(point->GetChannelSensors(block, false));
            block[0].Pos = QString::fromLatin1(directions[i]);
            ASSERT_TRUE(point->SetChannelSensors(block, false));
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            // Takes the first cell of data type 7 and skips later ones, as the slot is then
            // filled.
            for (CDataCell* cell : cells)
                if (!spectra[i] && cell->GetDataType() == 7)
                    spectra[i] = cell;
            // Also null when no such cell was found, so the assertion below covers both a missing
            // cell and one of another class.
            auto* dynamic = dynamic_cast<CDataCellDynamic*>(spectra[i]);
            ASSERT_NE(dynamic, nullptr);
            for (int m = 0; m < 2; ++m) {
                // Line n lies at n times 10 Hz: 0.1 at 0 Hz, 1.0 at 10 Hz, 0.5 at 20 Hz and 2.0 at
                // 30 Hz. The largest line is the one the range in the test must leave out.
                std::vector<DynSample> samples{{0.1f, 0}, {1.0f, 0}, {0.5f, 0}, {2.0f, 0}};
                int32_t id = 0;
                ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(Moment(m)), 4, 10.0, 25.0, 0, 1,
                                                          samples.data(), 1.0f, 0, 0));
            }
        }
    }
    // Pointers to cells of the tree, which are not deleted here. They are null until MakeSpectra
    // has run.
    CDataCell* spectra[3] = {};
};

// The limit of 1500 is in cycles per minute. The 10 Hz line must appear as 600. If the limit were
// taken as 1500 Hz, the larger 30 Hz line would be inside and show as 1800.
TEST_F(DbSpecPeakCmdTest, TheFrequencyRangeIsTakenInTheDisplayUnitAndTheTableNamesTheDatabase) {
    MakeSpectra();
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ReportCopyToClipboard = 0;
    s.SetMetricUnits();
    s.Frequency = k220::UnitCpm;
    s.RepSpcPkFreqMin = 0;
    s.RepSpcPkFreqMax = 1500; // 25 Hz: the 30 Hz line lies outside
    // This interval is static as well. The fixture's TearDown does not clear it, so the test does
    // so before and after its run.
    CDBChild::SpecPeakInterval() = {};
    Select({spectra[0], spectra[1], spectra[2]});
    WhenModal([](QWidget* modal) { modaltest::PressOk(modal); });
    BoxAnswerer boxes;
    ASSERT_TRUE(Run(34366));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join('|').toStdString();
    // The limit stays in the display unit after OK and is not turned into 25.
    EXPECT_EQ(s.RepSpcPkFreqMax, 1500.0);
    HTMLTab* page = ActiveReport();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ActiveTitle(), QStringLiteral("Spec. Peaks"));
    QString text;
    // The text is assigned inside the polled condition, so the failure message and the checks
    // below use the last text read.
    EXPECT_WITHIN_MS(20000, (text = Dom(page, QStringLiteral("document.body.innerText"))).contains("600"))
        << text.toStdString();
    // Looks for the number with and without a thousands separator.
    EXPECT_FALSE(text.contains(QStringLiteral("1,800")) || text.contains(QStringLiteral("1800")))
        << text.toStdString();
    // The database's name as the user gave it, not the lower-case form of its file.
    EXPECT_TRUE(text.contains(QStringLiteral("Database: Plant"))) << text.toStdString();

    CDBChild::SpecPeakInterval() = {};
}

} // namespace
