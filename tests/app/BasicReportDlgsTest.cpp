// The report set-up dialogs driven through their controls: what the basic report's dialog
// shows from the settings, what OK validates and stores in cfg.ini, the column order and
// alarm level dialogs, the levels kept in a real database, and the alarm report's columns.
#include "app/dbtools/BasicReportDlgs.h"
#include "app/dbtools/AlarmReportColsDlg.h"
#include "app/dbtools/ReportColumn.h"

#include "ModalDriver.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <memory>

using namespace platform::ui;
using namespace modaltest;

namespace {

// Ids by which Item() finds the controls. They are unique only within one dialog: 1057, for
// instance, is the down arrow of the column order dialog and also the button that shows a level in
// the alarm level dialog. A lookup must therefore start from the right modal widget.
constexpr int BASIC_REPORT_DLGS_IDC_READINGS = 1978;
constexpr int BASIC_REPORT_DLGS_IDC_ROWS = 1265;
constexpr int IDC_COLUMNS = 1266;
constexpr int IDC_LAST_READ = 1942;
constexpr int IDC_LAST_DAYS = 1832;
constexpr int IDC_LAST_DAYS_EDIT = 1833;
constexpr int IDC_DATE_INT = 1795;
constexpr int BASIC_REPORT_DLGS_IDC_FROM = 1601;
constexpr int BASIC_REPORT_DLGS_IDC_TO = 1271;
constexpr int BASIC_REPORT_DLGS_IDC_FROM_DATE = 1496;
constexpr int IDC_PCT = 1990;
constexpr int IDC_COLUMNS_ORDER = 2257;
constexpr int IDC_ORDER_PREVIEW = 2256;
constexpr int IDC_SHOW_ALARMS = 2260;
constexpr int IDC_ALARMS_TEXT = 2261;

// Column boxes of the basic dialog with their codes.
const std::pair<int, int> kBoxes[] = {{1639, 0},  {1482, 2},  {1485, 11}, {1483, 3},  {1990, 5},
                                      {1484, 6},  {1487, 12}, {1486, 7},  {1994, 14}, {1993, 13},
                                      {1995, 15}, {1640, 1},  {1992, 10}, {1988, 9},  {1489, 8}};

// The fallback text tells a key that was not written from one written with an empty value.
QString Cfg(const char* key) {
    return platform::GetPrivateProfileString(QStringLiteral("Other_v2"), QString::fromLatin1(key),
                                             QStringLiteral("<missing>"), GetCfgIniPath());
}

// Goes through the sqlite3 command line tool, a process of its own, so it sees what has reached
// the file rather than what the program's connection holds. If the tool is absent or prints
// nothing the result is empty, which the callers' expectations turn into a failure.
QString BasicReportDlgsSqlite(const QString& path, const QString& sql) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {path, sql});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

void BasicReportDlgsClick(QWidget* modal, int id) {
    QTest::mouseClick(Item<QPushButton>(modal, id), Qt::LeftButton);
}

// The text is typed key by key, so it passes through the edit as a user's input would. The edit
// must be enabled first, or the keys are ignored; callers choose the matching radio button before
// they type.
void SetText(QWidget* modal, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(modal, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void BasicReportDlgsSaveArtefact(QWidget* widget, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name)));
}

// Builds the expected instants with the program's own conversion, so they can be compared exactly
// with what the dialog returns. The day of the week and the milliseconds stay 0.
double Ms(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month);
    st.wDay = static_cast<uint16_t>(day);
    st.wHour = static_cast<uint16_t>(hour);
    st.wMinute = static_cast<uint16_t>(minute);
    st.wSecond = static_cast<uint16_t>(second);
    return SystemTimeToMs(st);
}

// Every test starts from the default settings and no cfg.ini.
class ReportDlgTest : public ::testing::Test {
protected:
    // The file is removed before Load, so that no value stored by an earlier test comes back. The
    // folder is created first because the dialogs' OK writes cfg.ini into it.
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
    }
    // The settings are a global that all test files in this program share. Loading again without
    // the file drops what the test set or the dialog stored, so later cases do not inherit it.
    void TearDown() override {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
    }
    // Runs the basic dialog without a database, the action driving it.
    int RunBasic(CSelColIntRepBaseDlg& dialog, std::function<void(QWidget*)> action) {
        // The action has to be handed over before DoModal, which does not return until the dialog
        // is closed. The action must therefore close the dialog itself, with OK or Escape; Escape
        // makes the result IDCANCEL.
        WhenModal(std::move(action));
        return dialog.DoModal();
    }
    // Fixes the number format for the whole test: the "1,000" typed into a box and the "[1;
    // 5,000]" in a message both depend on it.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

TEST_F(ReportDlgTest, ColumnTitlesComeFromTheCatalogue) {
    EXPECT_EQ(GetReportColumnTitle(-1), QStringLiteral("Undefined"));
    EXPECT_EQ(GetReportColumnTitle(4), QStringLiteral("Prev. Last Value"));
    EXPECT_EQ(GetReportColumnTitle(5), QStringLiteral("% Last/Prev"));
    EXPECT_EQ(GetReportColumnTitle(9), QStringLiteral("User Id"));
    EXPECT_EQ(GetReportColumnTitle(14), QStringLiteral("Freq. Range"));
    // 15 is the last code with a title. The code after it gives an empty text, while -1 has the
    // title "Undefined".
    EXPECT_EQ(GetReportColumnTitle(16), QString());
}

TEST_F(ReportDlgTest, OpensFromTheSettingsWithTheFixedBoxesDisabled) {
    // 7 is no valid interval type, and the dialog falls back to the last readings. The column list
    // is emptied to see what is ticked without one, and the stored order names just two codes to
    // see how the rest is filled in.
    g_UserGlobalSettings.ReportBasicIntType = 7;
    g_UserGlobalSettings.ReportBasicCols.clear();
    g_UserGlobalSettings.ReportBasicColsOrd = {13, 0};
    CSelColIntRepBaseDlg dialog(nullptr);
    std::vector<int> checked;
    std::vector<int> disabled;
    int radio = 0;
    QString preview;
    QString caption;
    RunBasic(dialog, [&](QWidget* modal) {
        BasicReportDlgsSaveArtefact(modal, "basic-report-settings");
        caption = modal->windowTitle();
        for (int id : {IDC_LAST_READ, IDC_LAST_DAYS, IDC_DATE_INT})
            if (Item<QRadioButton>(modal, id)->isChecked())
                radio = id;
        for (const auto& [id, code] : kBoxes) {
            if (Item<QCheckBox>(modal, id)->isChecked())
                checked.push_back(code);
            if (!Item<QCheckBox>(modal, id)->isEnabled())
                disabled.push_back(code);
        }
        preview = Item<QLabel>(modal, IDC_ORDER_PREVIEW)->text();
        // These two belong to the other interval modes, last days and date interval, so they are
        // disabled while last readings is chosen.
        EXPECT_FALSE(Item<QLineEdit>(modal, IDC_LAST_DAYS_EDIT)->isEnabled());
        EXPECT_FALSE(Item<QCheckBox>(modal, BASIC_REPORT_DLGS_IDC_FROM)->isEnabled());
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(caption, QStringLiteral("Settings of Basic Report"));
    EXPECT_EQ(radio, IDC_LAST_READ);
    // With no stored columns the boxes 0, 2, 3, 6, 7 and 1 are ticked. Of these 0, 3 and 6 are
    // also disabled, so the user cannot take the name, the value or the unit out of the report.
    EXPECT_EQ(checked, (std::vector<int>{0, 2, 3, 6, 7, 1}));
    EXPECT_EQ(disabled, (std::vector<int>{0, 3, 6}));
    // The stored 13 and 0 keep their places in front, and the missing codes follow in the dialog's
    // own order, each once. The preview below names all fifteen, ticked or not.
    EXPECT_EQ(dialog.m_Settings.columnOrder,
              (std::vector<int32_t>{13, 0, 11, 2, 3, 6, 12, 14, 15, 1, 7, 8, 9, 10, 5}));
    EXPECT_EQ(preview,
              QStringLiteral("Detect, Name, Date, Date/Time, Value, Unit, Alarm Limits, Freq. Range, "
                             "Avg, Type, Over Alarm, Note, User Id, Db ID, % Last/Prev"));
}

TEST_F(ReportDlgTest, RowsDisablesAndClearsThePercentColumn) {
    CSelColIntRepBaseDlg dialog(nullptr);
    // Each flag starts at the opposite of what is expected, so the test also fails if the action
    // never runs.
    bool clearedOnRows = false;
    bool enabledOnRows = true;
    bool enabledAgain = false;
    bool checkedAgain = true;
    RunBasic(dialog, [&](QWidget* modal) {
        auto* pct = Item<QCheckBox>(modal, IDC_PCT);
        ClickIndicator(pct);
        ASSERT_TRUE(pct->isChecked());
        ClickIndicator(Item<QRadioButton>(modal, BASIC_REPORT_DLGS_IDC_ROWS));
        clearedOnRows = !pct->isChecked();
        enabledOnRows = pct->isEnabled();
        // Going back to columns enables the percent box again but does not bring back its tick:
        // the change to rows has dropped it for good.
        ClickIndicator(Item<QRadioButton>(modal, IDC_COLUMNS));
        enabledAgain = pct->isEnabled();
        checkedAgain = pct->isChecked();
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_TRUE(clearedOnRows);
    EXPECT_FALSE(enabledOnRows);
    EXPECT_TRUE(enabledAgain);
    EXPECT_FALSE(checkedAgain);
}

TEST_F(ReportDlgTest, OkWritesTheNineKeysAndTakesFromInAnyMode) {
    const double from = Ms(2024, 3, 5, 8, 30, 15);
    // An end of DBL_MAX means no upper limit, which the dialog shows as an unticked To box. The
    // start is a real instant with seconds, to see that they survive the trip through the date and
    // time edits.
    g_UserGlobalSettings.ReportBasicInterval = DateRange{from, DBL_MAX};
    g_UserGlobalSettings.ReportBasicColsOrd = {13, 0};
    CSelColIntRepBaseDlg dialog(nullptr);
    bool fromChecked = false;
    bool toChecked = true;
    EXPECT_EQ(RunBasic(dialog,
                       [&](QWidget* modal) {
                           fromChecked = Item<QCheckBox>(modal, BASIC_REPORT_DLGS_IDC_FROM)->isChecked();
                           toChecked = Item<QCheckBox>(modal, BASIC_REPORT_DLGS_IDC_TO)->isChecked();
                           // 1,000 readings and 5,000 days are the highest values allowed, and the
                           // separator must be understood when the number is read. cfg.ini then
                           // holds the plain 1000.
                           SetText(modal, BASIC_REPORT_DLGS_IDC_READINGS, QStringLiteral("1,000"));
                           // The days edit takes keys only in this mode. The mode is changed back
                           // afterwards, which shows that the typed days are kept although the
                           // chosen mode does not use them.
                           ClickIndicator(Item<QRadioButton>(modal, IDC_LAST_DAYS));
                           SetText(modal, IDC_LAST_DAYS_EDIT, QStringLiteral("5000"));
                           ClickIndicator(Item<QRadioButton>(modal, IDC_LAST_READ));
                           ClickIndicator(Item<QCheckBox>(modal, 1993)); // Detect
                           ClickIndicator(Item<QRadioButton>(modal, BASIC_REPORT_DLGS_IDC_ROWS));
                           ClickIndicator(Item<QCheckBox>(modal, 1272)); // open in browser
                           BasicReportDlgsClick(modal, IDOK);
                       }),
              IDOK);
    EXPECT_TRUE(fromChecked);
    EXPECT_FALSE(toChecked);
    const BasicReportSettings& s = dialog.m_Settings;
    EXPECT_EQ(s.mode, 1);
    // The start is taken although the mode is 1, last readings, where the From box is disabled. A
    // mode change therefore does not lose the interval.
    EXPECT_EQ(s.from, from);
    EXPECT_EQ(s.to, DBL_MAX);
    EXPECT_EQ(s.readings, 1000);
    EXPECT_EQ(s.lastDays, 5000);
    EXPECT_EQ(s.format, 2);
    // The ticked codes are not arranged by the column order: 13 comes last here although
    // columnOrder begins with it. The two lists are kept apart and stored under separate keys.
    EXPECT_EQ(s.columns, (std::vector<int32_t>{0, 2, 3, 6, 13}));
    EXPECT_TRUE(s.openInBrowser);

    EXPECT_EQ(Cfg("ReportBasicMaxRead"), QStringLiteral("1000"));
    EXPECT_EQ(Cfg("ReportBasicIntType"), QStringLiteral("1"));
    EXPECT_EQ(Cfg("ReportBasicLastNDay"), QStringLiteral("5000"));
    EXPECT_EQ(Cfg("ReportBasicCols"), QStringLiteral("0;2;3;6;13"));
    EXPECT_EQ(Cfg("ReportBasicFmtTyp"), QStringLiteral("2"));
    EXPECT_EQ(Cfg("ReportBasicAlrmUndClr"), QStringLiteral("1"));
    EXPECT_EQ(Cfg("ReportBasicOpenBrowser"), QStringLiteral("1"));
    EXPECT_EQ(Cfg("ReportBasicMachImg"), QStringLiteral("0"));
    EXPECT_EQ(Cfg("ReportBasicColsOrd"), QStringLiteral("13;0;11;2;3;6;12;14;15;1;7;8;9;10;5"));
    const QString ini = [] {
        QFile file(GetCfgIniPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    // The interval is not one of the nine keys. It is kept only in the global settings, as the
    // next two checks show, and so lasts no longer than the running program.
    EXPECT_FALSE(ini.contains(QStringLiteral("ReportBasicFrom"), Qt::CaseInsensitive));
    EXPECT_EQ(g_UserGlobalSettings.ReportBasicInterval.start, from);
    EXPECT_EQ(g_UserGlobalSettings.ReportBasicInterval.end, DBL_MAX);
}

TEST_F(ReportDlgTest, OkRefusesCountsOutOfRangeAndAReversedIntervalAndCancelWritesNothing) {
    struct Case {
        const char* name;
        const char* readings;
        const char* days;
        int mode; // the radio chosen before typing
        bool reversed;
        QString message;
    };
    const QString readingsMsg =
        QStringLiteral("Parameter Max. Number of Disp. Readings must be between [1; 1,000]");
    const QString daysMsg = QStringLiteral("Parameter Last Days must be between [1; 5,000]");
    // Each case breaks one rule and leaves the other values valid, so the message tells which
    // check refused. The limits are tried one step outside, at 0, 1001 and 5001. Two of the cases
    // choose a mode that does not use the bad number, which shows that both counts are checked in
    // every mode.
    const Case cases[] = {
        {"0 readings, last days", "0", "7", IDC_LAST_DAYS, false, readingsMsg},
        {"1001 readings, date interval", "1001", "7", IDC_DATE_INT, false, readingsMsg},
        {"0 days", "8", "0", IDC_LAST_DAYS, false, daysMsg},
        {"5001 days, then last readings", "8", "5001", IDC_LAST_READ, false, daysMsg},
        {"reversed", "8", "7", IDC_DATE_INT, true, QStringLiteral("Invalid date/time interval")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserGlobalSettings.ReportBasicInterval =
            c.reversed ? DateRange{Ms(2024, 3, 6, 0, 0, 0), Ms(2024, 3, 5, 0, 0, 0)}
                       : DateRange{-DBL_MAX, DBL_MAX};
        CSelColIntRepBaseDlg dialog(nullptr);
        BoxSeen box;
        bool stayed = false;
        const int result = RunBasic(dialog, [&](QWidget* modal) {
            SetText(modal, BASIC_REPORT_DLGS_IDC_READINGS, QString::fromUtf8(c.readings));
            // Last days is chosen first only so that the days can be typed; the case's own mode
            // follows once both numbers are in.
            ClickIndicator(Item<QRadioButton>(modal, IDC_LAST_DAYS));
            SetText(modal, IDC_LAST_DAYS_EDIT, QString::fromUtf8(c.days));
            ClickIndicator(Item<QRadioButton>(modal, c.mode));
            // Set up before the click, since the warning is itself modal and the click may not
            // return until it is answered.
            AnswerNextBox(box, modal);
            BasicReportDlgsClick(modal, IDOK);
            EXPECT_WITHIN_MS(5000, box.shown);
            // A refused OK must leave the dialog open for correction. Escape then ends it, and the
            // missing cfg.ini shows that neither the refusal nor the cancel stored anything.
            stayed = modal->isVisible();
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, QStringLiteral("Warning"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_FALSE(QFile::exists(GetCfgIniPath()));
    }
}

TEST_F(ReportDlgTest, ColumnOrderArrowsMoveTheSelectionAndDoNothingAtTheEnds) {
    CRepColSortDlg dialog;
    dialog.m_Columns = {0, 2, 3};
    QStringList lines;
    WhenModal([&](QWidget* modal) {
        auto* list = Item<QListWidget>(modal, 1037);
        EXPECT_EQ(list->currentRow(), 0);
        // At the first row the up arrow does nothing. From {0, 2, 3} the first down gives {2, 0,
        // 3} and the second {2, 3, 0}; the third has no row left to pass. The selection travels
        // with the moved entry, so the same column can be moved on without selecting it again.
        BasicReportDlgsClick(modal, 2258); // up at the top
        EXPECT_EQ(list->currentRow(), 0);
        BasicReportDlgsClick(modal, 1057); // down
        EXPECT_EQ(list->currentRow(), 1);
        BasicReportDlgsClick(modal, 1057); // down to the end
        BasicReportDlgsClick(modal, 1057); // nothing past it
        EXPECT_EQ(list->currentRow(), 2);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        BasicReportDlgsClick(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(lines, (QStringList{"Date/Time", "Value", "Name"}));
    EXPECT_EQ(dialog.m_Columns, (std::vector<int32_t>{2, 3, 0}));
}

TEST_F(ReportDlgTest, ColumnOrderOkUpdatesThePreviewAndCancelKeepsIt) {
    CSelColIntRepBaseDlg dialog(nullptr);
    QString afterOk;
    QString afterCancel;
    RunBasic(dialog, [&](QWidget* modal) {
        // The inner dialog's driver is set up before the click that opens it, because that click
        // does not return until the inner dialog closes. The outer dialog is passed along so that
        // it is not taken for the new one.
        WhenModal(
            [&](QWidget* sort) {
                // One step down swaps the first two columns, Name and Date, which gives the "Date,
                // Name, Date/Time" checked below. The second run makes another move and cancels
                // it, so the preview must stay as it was.
                BasicReportDlgsClick(sort, 1057);
                BasicReportDlgsClick(sort, IDOK);
            },
            modal);
        BasicReportDlgsClick(modal, IDC_COLUMNS_ORDER);
        afterOk = Item<QLabel>(modal, IDC_ORDER_PREVIEW)->text();
        WhenModal(
            [&](QWidget* sort) {
                BasicReportDlgsClick(sort, 1057);
                Key(sort, Qt::Key_Escape);
            },
            modal);
        BasicReportDlgsClick(modal, IDC_COLUMNS_ORDER);
        afterCancel = Item<QLabel>(modal, IDC_ORDER_PREVIEW)->text();
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_TRUE(afterOk.startsWith(QStringLiteral("Date, Name, Date/Time")));
    EXPECT_EQ(afterCancel, afterOk);
}

SeverityRec BasicReportDlgsLevel(int id, const char* name, int severity) {
    SeverityRec level;
    level.Id = id;
    level.Name = QString::fromUtf8(name);
    level.Severity = severity;
    return level;
}

// Each line joins the text and the id stored with the item, so a move that kept the name but lost
// the id would show up.
QStringList BasicReportDlgsLines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text() + "=" + list->item(i)->data(Qt::UserRole).toString();
    return lines;
}

TEST_F(ReportDlgTest, AlarmLevelsMoveInSeverityOrderAndOneStaysShown) {
    {
        SCOPED_TRACE("equal severity goes after");
        // The first list is the hidden side, the second the shown one. The shown levels are passed
        // out of order, C (30) before A (20), and B has the same severity as A. The expected A, B,
        // C shows that the list is sorted by severity and that an added level goes behind its
        // equals; sorted by id, C would come first.
        CRepSelAlrmsDlg dialog({BasicReportDlgsLevel(5, "B", 20)}, {BasicReportDlgsLevel(3, "C", 30), BasicReportDlgsLevel(4, "A", 20)});
        QStringList shown;
        bool hideEnabled = true;
        WhenModal([&](QWidget* modal) {
            BasicReportDlgsClick(modal, 1057);
            shown = BasicReportDlgsLines(Item<QListWidget>(modal, 2262));
            // Despite its name, hideEnabled holds the state of 1057, the button that moves a level
            // to the shown side. It is disabled once no hidden level is left.
            hideEnabled = Item<QPushButton>(modal, 1057)->isEnabled();
            BasicReportDlgsClick(modal, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, (QStringList{"A=4", "B=5", "C=3"}));
        EXPECT_FALSE(hideEnabled);
        EXPECT_TRUE(dialog.m_Hidden.empty());
        ASSERT_EQ(dialog.m_Displayed.size(), 3u);
        EXPECT_EQ(dialog.m_Displayed[1].Id, 5);
    }
    {
        SCOPED_TRACE("the last shown level stays");
        CRepSelAlrmsDlg dialog({BasicReportDlgsLevel(5, "B", 20)}, {BasicReportDlgsLevel(3, "C", 30)});
        BoxSeen box;
        QStringList shown;
        WhenModal([&](QWidget* modal) {
            Item<QListWidget>(modal, 2262)->setCurrentRow(0);
            AnswerNextBox(box, modal);
            // 2263 moves the selected level to the hidden side. With one level shown the dialog
            // warns instead, leaves both lists alone and can still be closed with OK.
            BasicReportDlgsClick(modal, 2263);
            EXPECT_WITHIN_MS(5000, box.shown);
            shown = BasicReportDlgsLines(Item<QListWidget>(modal, 2262));
            BasicReportDlgsClick(modal, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(box.text, QStringLiteral("At least one alarm must be shown."));
        EXPECT_EQ(box.caption, QStringLiteral("Warning"));
        EXPECT_EQ(shown, (QStringList{"C=3"}));
        EXPECT_EQ(dialog.m_Displayed.size(), 1u);
    }
}

// A database whose severity levels are 1 (lowest), 2 and 3, and no stored shown levels.
class ReportLevelsTest : public ReportDlgTest {
protected:
    void SetUp() override {
        ReportDlgTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Plant.vxb"));
        // Only the file is wanted here, so the returned object is deleted at once. The tests
        // connect to the file anew through Open().
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_path);
        // The count at the end proves that the whole script ran. If it did not, the ASSERT ends
        // SetUp and the test body is skipped.
        ASSERT_EQ(
            BasicReportDlgsSqlite(m_path, QStringLiteral("DELETE FROM Tbl_Severity; "
                                          "INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES "
                                          "(1, 'None', 0, 0), (2, 'Warn', 255, 20), (3, 'Alarm', 65280, 30); "
                                          "SELECT count(*) FROM Tbl_Severity;")),
            QStringLiteral("3"));
    }
    // Every call makes a new object connected to the same file, and the caller owns it. What a
    // second one reads must therefore have been stored in the database, not merely remembered by
    // the first.
    std::unique_ptr<DB_SQLite> Open() {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), nullptr);
        EXPECT_TRUE(db->SetDatabaseFile(m_path));
        EXPECT_TRUE(db->Connect(nullptr, nullptr));
        return db;
    }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ReportLevelsTest, WithNoneStoredEveryLevelButTheFirstIsShownAndStored) {
    {
        // The dialog holds a plain pointer to the database, so the database is declared first and
        // destroyed last. The enclosing block ends both before the file is read again.
        auto db = Open();
        CSelColIntRepBaseDlg dialog(db.get());
        QString text;
        QStringList hidden;
        QStringList shown;
        BoxSeen box;
        RunBasic(dialog, [&](QWidget* modal) {
            text = Item<QLabel>(modal, IDC_ALARMS_TEXT)->text();
            WhenModal(
                [&](QWidget* levels) {
                    hidden = BasicReportDlgsLines(Item<QListWidget>(levels, 1002));
                    shown = BasicReportDlgsLines(Item<QListWidget>(levels, 2262));
                    Item<QListWidget>(levels, 2262)->setCurrentRow(0);
                    BasicReportDlgsClick(levels, 2263); // Warn to the hidden side
                    BasicReportDlgsClick(levels, IDOK);
                },
                modal);
            BasicReportDlgsClick(modal, IDC_SHOW_ALARMS);
            Key(modal, Qt::Key_Escape); // the levels stay stored without the settings' OK
        });
        EXPECT_EQ(text, QStringLiteral("Warn, Alarm"));
        // The first level, "None", appears on neither side: it is not offered for hiding or
        // showing. The hidden list is therefore empty although one of the three levels is missing
        // from the shown list.
        EXPECT_TRUE(hidden.isEmpty());
        EXPECT_EQ(shown, (QStringList{"Warn=2", "Alarm=3"}));
        EXPECT_EQ(dialog.m_Displayed.size(), 1u);
    }
    EXPECT_TRUE(BasicReportDlgsSqlite(m_path, QStringLiteral("SELECT * FROM Tbl_Info;"))
                    .contains(QStringLiteral("ReportDispAlarm")));
    auto db = Open();
    std::vector<int> ids;
    db->GetReportAlarmIds(ids);
    // Warn (2) was moved away in the levels dialog and confirmed there, which leaves Alarm (3).
    // That dialog's OK stores the choice by itself, so the Escape in the settings dialog does not
    // undo it.
    EXPECT_EQ(ids, (std::vector<int>{3}));
}

TEST_F(ReportLevelsTest, OpeningStoresTheLevelsWhenNoneMatch) {
    {
        auto db = Open();
        CSelColIntRepBaseDlg dialog(db.get());
        // Nothing is clicked and the dialog is cancelled, yet 2 and 3 are stored afterwards.
        // Opening alone writes the default choice when the database has none.
        RunBasic(dialog, [&](QWidget* modal) { Key(modal, Qt::Key_Escape); });
    }
    auto db = Open();
    std::vector<int> ids;
    db->GetReportAlarmIds(ids);
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));
}

// The alarm report's columns.
struct AlarmRun {
    int result = 0;
    std::vector<int32_t> columns;
    int32_t readings = 0;
    int32_t format = 0;
    bool askAgain = true;
    BoxSeen box;
};

// Opens the alarm report's dialog with 5 readings, runs the action and presses OK (1459). With
// expectBox the OK has to be refused: the warning is answered and the dialog is then left through
// 1460, giving IDCANCEL. Pass it exactly when a refusal is expected, or the dialog would be left
// open or the wait for the box would fail.
AlarmRun RunAlarm(std::vector<int32_t> columns, std::vector<int32_t> fixed, int32_t format,
                  const std::function<void(QWidget*)>& action, bool expectBox = false) {
    CSelColRepAlarmDlg dialog(std::move(columns), std::move(fixed), 5, format);
    AlarmRun run;
    WhenModal([&](QWidget* modal) {
        action(modal);
        if (expectBox) {
            AnswerNextBox(run.box, modal);
            BasicReportDlgsClick(modal, 1459);
            EXPECT_WITHIN_MS(5000, run.box.shown);
            BasicReportDlgsClick(modal, 1460);
        } else {
            BasicReportDlgsClick(modal, 1459);
        }
    });
    run.result = dialog.DoModal();
    // Read after either outcome; a caller that expects a refusal checks the result and the
    // warning, not these values.
    dialog.GetResult(run.columns, run.readings, run.format);
    run.askAgain = dialog.m_AskAgain;
    return run;
}

TEST_F(ReportDlgTest, AlarmColumnsKeepOnlyTheirBoxesAndFixedTickedCodes) {
    bool nameEnabled = true;
    QString readings;
    QString caption;
    const AlarmRun run = RunAlarm({0, 1, 4, 6}, {0, 4, 6}, 2, [&](QWidget* modal) {
        BasicReportDlgsSaveArtefact(modal, "alarm-report-columns");
        caption = modal->windowTitle();
        nameEnabled = Item<QCheckBox>(modal, 1639)->isEnabled();
        readings = Item<QLineEdit>(modal, 1723)->text();
        // This click turns m_AskAgain off. The next test leaves the box alone and gets true.
        ClickIndicator(Item<QCheckBox>(modal, 1488));
    });
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(caption, QStringLiteral("Settings of Alarm Report"));
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(readings, QStringLiteral("5"));
    // Code 4 is passed both as chosen and as fixed, but is absent from the result because this
    // dialog has no box for it. The fixed codes 0 and 6 come back, and so does 1, which is ticked
    // but not fixed.
    EXPECT_EQ(run.columns, (std::vector<int32_t>{0, 1, 6}));
    EXPECT_EQ(run.format, 2);
    EXPECT_FALSE(run.askAgain);
}

TEST_F(ReportDlgTest, AlarmReadingsAreCheckedAndNoRadioGivesColumns) {
    for (const char* typed : {"1", "1000", "0", "1001"}) {
        SCOPED_TRACE(typed);
        // 1 and 1000 are the inclusive limits and must pass; 0 and 1001 lie just outside and must
        // bring the warning.
        const bool refused = QByteArray(typed) == "0" || QByteArray(typed) == "1001";
        const AlarmRun run = RunAlarm(
            {0}, {}, 7, [&](QWidget* modal) { SetText(modal, 1723, QString::fromUtf8(typed)); }, refused);
        EXPECT_EQ(run.result, refused ? IDCANCEL : IDOK);
        if (refused) {
            EXPECT_EQ(run.box.text, QStringLiteral("Parameter Last N Values must be between [1; 1,000]"));
            EXPECT_EQ(run.box.icon, QMessageBox::Warning);
        } else {
            EXPECT_EQ(run.readings, QString::fromUtf8(typed).toInt());
            // The format passed in was 7, which matches neither radio button, and the result falls
            // back to 1, columns.
            EXPECT_EQ(run.format, 1);
            EXPECT_TRUE(run.askAgain);
        }
    }
}

} // namespace
