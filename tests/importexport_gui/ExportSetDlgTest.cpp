// The export settings dialog driven through its controls: what the last choices show, what
// OK gives back, its three refusals, the folder picker and the settings it keeps.
#include "importexport/gui/ExportSetDlg.h"

#include "ImportExportGuiSupport.h"
#include "core/FileUtils.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <cfloat>

using namespace platform::ui;
using controlstest::ClickAnswering;
using controlstest::RunDriven;
using modaltest::BoxSeen;
using modaltest::Item;

namespace {

// The tests reach the controls by these numbers, through Item, Checked, Enabled, TypeInto and
// ClickAnswering. They are written out here, so a control renumbered in the dialog has to be
// renumbered here as well.
constexpr int IDC_ALL = 1265;
constexpr int IDC_LAST_PERIODS = 1266;
constexpr int IDC_PERIOD_COUNT = 1792;
constexpr int IDC_PERIOD_UNIT = 1793;
constexpr int IDC_LAST_READINGS = 1800;
constexpr int IDC_READING_COUNT = 1723;
constexpr int IDC_DATE_INTERVAL = 1795;
constexpr int IDC_FROM_CHECK = 1601;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO_CHECK = 1271;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;
constexpr int IDC_STATIC_CHECK = 1847;
constexpr int IDC_DYNAMIC_CHECK = 1482;
constexpr int IDC_FOLDER = 1703;
constexpr int IDC_BROWSE = 1789;

// Builds a local time on the double millisecond scale that DateRange and the ends of
// ExportInterval use. The structure starts zeroed, so the one field not set here, the day of the
// week, is 0.
double LocalMs(int y, int mo, int d, int h, int mi, int s, int ms) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(mo);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(h);
    st.wMinute = uint16_t(mi);
    st.wSecond = uint16_t(s);
    st.wMilliseconds = uint16_t(ms);
    return SystemTimeToMs(st);
}

// Joins the separate date and time editors into one QDateTime, so that a test can compare or
// subtract whole moments instead of two halves.
QDateTime Shown(QWidget* modal, int dateId, int timeId) {
    return QDateTime(Item<QDateEdit>(modal, dateId)->date(), Item<QTimeEdit>(modal, timeId)->time());
}

// The dialog works from the process-wide g_UserGlobalSettings, so the fixture gives each test the
// same starting values and puts the earlier ones back. A test changes what it needs after SetUp
// and before it builds its CExportSetDlg.
class ExportSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's data folder, which holds cfg.ini and the export folder, as installed.
        QDir().mkpath(QFileInfo(GetCfgIniPath()).path());
        QDir().mkpath(QFileInfo(GetExportFolder()).path());
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // Filled by position, so this list has to follow the member order of Saved. Four int32_t
        // members stand in a row there, and two swapped entries would still compile.
        m_Saved = {s.ExportPath,   s.ExpIntType, s.ExpTmUni,  s.ExpTmCnt,
                   s.ExpLstRecCnt, s.ExpDateInt, s.ExpCellTyp};
        // The defaults of a first use.
        s.ExportPath.clear();
        // Kind 3 is the date interval, which is also what a stored kind out of range falls back
        // to.
        s.ExpIntType = 3;
        // Unit 4 shows as "Day" in the unit list.
        s.ExpTmUni = 4;
        s.ExpTmCnt = 1;
        s.ExpLstRecCnt = 1;
        // A default range is open at both ends: it comes back from OK as -DBL_MAX to DBL_MAX and
        // is written to cfg.ini as "-;-".
        s.ExpDateInt = DateRange{};
        // 3 ticks both data kinds; 1 is static alone and 2 is dynamic alone.
        s.ExpCellTyp = 3;
    }
    // Restores the values in memory only. A test that writes cfg.ini has to remove the file
    // itself, as the last one does.
    void TearDown() override {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.ExportPath = m_Saved.path;
        s.ExpIntType = m_Saved.kind;
        s.ExpTmUni = m_Saved.unit;
        s.ExpTmCnt = m_Saved.count;
        s.ExpLstRecCnt = m_Saved.readings;
        s.ExpDateInt = m_Saved.range;
        s.ExpCellTyp = m_Saved.dataKind;
    }
    // QAbstractButton is the common base of radio buttons and check boxes, so one helper serves
    // both.
    static bool Checked(QWidget* modal, int id) { return Item<QAbstractButton>(modal, id)->isChecked(); }
    static bool Enabled(QWidget* modal, int id) { return Item<QWidget>(modal, id)->isEnabled(); }

    struct Saved {
        QString path;
        int32_t kind, unit, count, readings;
        DateRange range;
        int32_t dataKind;
    } m_Saved;
    // As a member it is in force before SetUp and until after TearDown. A test can lay other
    // settings over it for its own length, as the German one does.
    ScopedRegionalSettings m_English{EnglishSettings()};
    testsupport::TempFolder m_Dir;
};

} // namespace

TEST_F(ExportSetDlgTest, FirstUseShowsAnOpenDateIntervalIntoTheExportFolder) {
    // Removed before the dialog is built, and checked before it is run, so it must be the
    // constructor that makes the folder.
    QDir(GetExportFolder()).removeRecursively();
    CExportSetDlg dialog;
    EXPECT_TRUE(PathExists(GetExportFolder())) << "the export folder is made when missing";
    // Each flag starts at the opposite of what is expected, so a drive that never ran fails the
    // test instead of passing it.
    bool interval = false, all = true, fromChecked = true, toChecked = true;
    bool fromEnabled = true, toEnabled = true, boxesEnabled = false, countEnabled = true,
         readingsEnabled = true;
    bool staticOn = false, dynamicOn = false, folderEnabled = true;
    QString caption, count, unit, readings, folder;
    QDateTime from, to;
    const QDateTime now = QDateTime::currentDateTime();
    // The drive only records what it sees, and the checks follow once the dialog has ended.
    // PressOk has to come last, because it closes the dialog whose controls are being read.
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        controlstest::SaveArtefact(modal, QStringLiteral("ExportSetDlg"));
        caption = modal->windowTitle();
        interval = Checked(modal, IDC_DATE_INTERVAL);
        all = Checked(modal, IDC_ALL);
        fromChecked = Checked(modal, IDC_FROM_CHECK);
        toChecked = Checked(modal, IDC_TO_CHECK);
        boxesEnabled = Enabled(modal, IDC_FROM_CHECK) && Enabled(modal, IDC_TO_CHECK);
        // Joined with "or" because both pickers are expected to be disabled: a single enabled one
        // makes the flag true and fails the check. Where both must be enabled, as with the boxes
        // above, "and" is used.
        fromEnabled = Enabled(modal, IDC_FROM_DATE) || Enabled(modal, IDC_FROM_TIME);
        toEnabled = Enabled(modal, IDC_TO_DATE) || Enabled(modal, IDC_TO_TIME);
        countEnabled = Enabled(modal, IDC_PERIOD_COUNT) || Enabled(modal, IDC_PERIOD_UNIT);
        readingsEnabled = Enabled(modal, IDC_READING_COUNT);
        from = Shown(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        to = Shown(modal, IDC_TO_DATE, IDC_TO_TIME);
        count = Item<QLineEdit>(modal, IDC_PERIOD_COUNT)->text();
        unit = Item<QComboBox>(modal, IDC_PERIOD_UNIT)->currentText();
        readings = Item<QLineEdit>(modal, IDC_READING_COUNT)->text();
        staticOn = Checked(modal, IDC_STATIC_CHECK);
        dynamicOn = Checked(modal, IDC_DYNAMIC_CHECK);
        folder = Item<QLineEdit>(modal, IDC_FOLDER)->text();
        folderEnabled = Enabled(modal, IDC_FOLDER);
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(caption, "Export");
    EXPECT_TRUE(interval);
    EXPECT_FALSE(all);
    EXPECT_FALSE(fromChecked);
    EXPECT_FALSE(toChecked);
    EXPECT_TRUE(boxesEnabled);
    EXPECT_FALSE(fromEnabled);
    EXPECT_FALSE(toEnabled);
    EXPECT_FALSE(countEnabled);
    EXPECT_FALSE(readingsEnabled);
    // addDays keeps the clock time, and the absolute difference allows the shown time to lie on
    // either side of now, which was read after the dialog was built.
    EXPECT_LE(std::abs(from.secsTo(now.addDays(-1))), 5) << "yesterday at this time";
    EXPECT_LE(std::abs(to.secsTo(now)), 5);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(unit, "Day");
    EXPECT_EQ(readings, "1");
    EXPECT_TRUE(staticOn);
    EXPECT_TRUE(dynamicOn);
    EXPECT_EQ(folder, GetExportFolder());
    EXPECT_FALSE(folderEnabled);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetInterval().kind, ExportInterval::DateInterval);
    // The pickers show yesterday and now, but with their boxes unticked these dates are not used:
    // the interval is open at both ends.
    EXPECT_EQ(dialog.GetInterval().from, -DBL_MAX);
    EXPECT_EQ(dialog.GetInterval().to, DBL_MAX);
    EXPECT_EQ(dialog.GetDataKind(), CExportSetDlg::BothKinds);
    EXPECT_EQ(dialog.GetFolder(), GetExportFolder());
}

TEST_F(ExportSetDlgTest, AStoredIntervalShowsInThePickersAndComesBackWithItsEnds) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ExportPath = m_Dir.path();
    // Two finite ends, so both pickers are expected to open enabled and filled.
    s.ExpDateInt = DateRange{LocalMs(2023, 1, 1, 8, 0, 0, 0), LocalMs(2023, 1, 31, 17, 30, 0, 0)};
    s.ExpCellTyp = 1;
    CExportSetDlg dialog;
    QDateTime from, to;
    bool pickersEnabled = false, staticOn = false, dynamicOn = true;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        from = Shown(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        to = Shown(modal, IDC_TO_DATE, IDC_TO_TIME);
        pickersEnabled = Enabled(modal, IDC_FROM_DATE) && Enabled(modal, IDC_FROM_TIME) &&
                         Enabled(modal, IDC_TO_DATE) && Enabled(modal, IDC_TO_TIME);
        staticOn = Checked(modal, IDC_STATIC_CHECK);
        dynamicOn = Checked(modal, IDC_DYNAMIC_CHECK);
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(from, QDateTime(QDate(2023, 1, 1), QTime(8, 0, 0)));
    EXPECT_EQ(to, QDateTime(QDate(2023, 1, 31), QTime(17, 30, 0)));
    EXPECT_TRUE(pickersEnabled);
    EXPECT_TRUE(staticOn);
    EXPECT_FALSE(dynamicOn);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetInterval().from, LocalMs(2023, 1, 1, 8, 0, 0, 0));
    // The start comes back as stored, while the end is stretched to the last millisecond of its
    // second: 17:30:00.000 goes in and 17:30:00.999 comes out, so that whole second belongs to the
    // interval.
    EXPECT_EQ(dialog.GetInterval().to, LocalMs(2023, 1, 31, 17, 30, 0, 999));
    EXPECT_EQ(dialog.GetDataKind(), CExportSetDlg::StaticData);
    EXPECT_EQ(dialog.GetFolder(), m_Dir.path());
}

TEST_F(ExportSetDlgTest, StoredValuesOutOfRangeAreCorrected) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ExportPath = m_Dir.path();
    // 7 and 9 replace the valid values from SetUp; the dialog has to fall back to the date
    // interval and to "Day".
    s.ExpIntType = 7;
    s.ExpTmUni = 9;
    // The start is 1 February and the end 1 January, so after the swap the from picker shows 1
    // January.
    s.ExpDateInt = DateRange{LocalMs(2023, 2, 1, 0, 0, 0, 0), LocalMs(2023, 1, 1, 0, 0, 0, 0)};
    CExportSetDlg dialog;
    bool interval = false;
    QString unit;
    QDateTime from;
    // No button is pressed and the result is not used; only what the dialog shows matters here.
    RunDriven(dialog, [&](QWidget* modal) {
        interval = Checked(modal, IDC_DATE_INTERVAL);
        unit = Item<QComboBox>(modal, IDC_PERIOD_UNIT)->currentText();
        from = Shown(modal, IDC_FROM_DATE, IDC_FROM_TIME);
    });
    EXPECT_TRUE(interval) << "kind 7 shows the date interval";
    EXPECT_EQ(unit, "Day");
    EXPECT_EQ(from.date(), QDate(2023, 1, 1)) << "the ends are swapped";
}

TEST_F(ExportSetDlgTest, LastPeriodsAndReadingsReadTheirCountsWithTheUsersSeparators) {
    // Set before the dialogs are built and undone before the fixture's English settings, as the
    // local object is destroyed first. The dot groups thousands in German, so "1.000" means 1000.
    ScopedRegionalSettings german(GermanSettings());
    g_UserGlobalSettings.ExportPath = m_Dir.path();
    struct Case {
        int radio;
        int edit;
        int32_t kind;
    };
    // The last case types nothing. It names the readings edit only to have one that must stay
    // disabled when all data is chosen.
    for (const Case c : {Case{IDC_LAST_PERIODS, IDC_PERIOD_COUNT, ExportInterval::LastPeriods},
                         Case{IDC_LAST_READINGS, IDC_READING_COUNT, ExportInterval::LastReadings},
                         Case{IDC_ALL, IDC_READING_COUNT, ExportInterval::AllData}}) {
        SCOPED_TRACE(c.radio);
        // A new dialog for each case starts from the fixture's settings again, since StoreSettings
        // is not called here and so no choice carries over.
        CExportSetDlg dialog;
        bool editEnabled = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            // The radio button comes first, because the edit beside it can be typed into only once
            // its kind is chosen.
            modaltest::ClickIndicator(Item<QWidget>(modal, c.radio));
            editEnabled = Enabled(modal, c.edit);
            // The entry at position 2 has to come back as Month, which checks the step from list
            // position to unit.
            if (c.radio == IDC_LAST_PERIODS)
                importexporttest::ChooseEntry(Item<QComboBox>(modal, IDC_PERIOD_UNIT), 2);
            if (editEnabled)
                controlstest::TypeInto(modal, c.edit, QStringLiteral("1.000"));
            modaltest::PressOk(modal);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(editEnabled, c.kind != ExportInterval::AllData);
        const ExportInterval& got = dialog.GetInterval();
        EXPECT_EQ(got.kind, c.kind);
        if (c.kind == ExportInterval::LastPeriods) {
            EXPECT_EQ(got.periodCount, 1000) << "\"1.000\" under German separators";
            EXPECT_EQ(got.periodUnit, ExportInterval::Month);
        }
        if (c.kind == ExportInterval::LastReadings) {
            EXPECT_EQ(got.readingCount, 1000);
        }
    }
}

TEST_F(ExportSetDlgTest, OkRefusesAndKeepsTheInput) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> change;
        const char* text;
        const char* caption;
        QMessageBox::Icon icon;
    };
    const QString gone = m_Dir.file(QStringLiteral("gone"));
    // Each case spoils one thing and leaves the rest valid, so that only the refusal under test
    // can appear.
    const Case cases[] = {
        {"no data kind",
         [](QWidget* modal) {
             // Both boxes start ticked, as the stored data kind is 3, so one click on each leaves
             // none.
             modaltest::ClickIndicator(Item<QWidget>(modal, IDC_STATIC_CHECK));
             modaltest::ClickIndicator(Item<QWidget>(modal, IDC_DYNAMIC_CHECK));
         },
         "Please check data type static, dynamic or both", "Info", QMessageBox::Information},
        {"a folder that went away", [&](QWidget*) { QDir(gone).removeRecursively(); }, "Path does not exist",
         "Error", QMessageBox::Critical},
        {"from after to",
         [](QWidget* modal) {
             // The ends start open and their pickers disabled, so both boxes are ticked before the
             // dates are set. 2 May against 1 May is the wrong order whatever times of day are
             // shown.
             modaltest::ClickIndicator(Item<QWidget>(modal, IDC_FROM_CHECK));
             modaltest::ClickIndicator(Item<QWidget>(modal, IDC_TO_CHECK));
             Item<QDateEdit>(modal, IDC_FROM_DATE)->setDate(QDate(2024, 5, 2));
             Item<QDateEdit>(modal, IDC_TO_DATE)->setDate(QDate(2024, 5, 1));
         },
         "From date must be before to date!", "Error", QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the second one deletes it. It exists when that dialog
        // opens and goes away only during the drive, so the refusal has to come from a check made
        // at OK.
        ASSERT_TRUE(QDir().mkpath(gone));
        g_UserGlobalSettings.ExportPath = gone;
        CExportSetDlg dialog;
        BoxSeen seen;
        bool open = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            c.change(modal);
            seen = ClickAnswering(modal, IDOK);
            open = modal->isVisible();
        });
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_TRUE(open);
        // The drive leaves the dialog open, and RunDriven then gives IDCANCEL. IDOK here would
        // mean that the refused OK had ended the dialog after all.
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(ExportSetDlgTest, TheFolderPickerStartsInTheExportFolderAndFillsTheEdit) {
    // The edit starts with a folder other than the export folder, so the check on start can tell
    // which of the two the picker opens in.
    g_UserGlobalSettings.ExportPath = m_Dir.path();
    const QString chosen = m_Dir.file(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    CExportSetDlg dialog;
    QString start, shown;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        // Set up before the click, because the picker runs modally inside it: mouseClick returns
        // only when the picker has closed.
        modaltest::WhenModal(
            [&](QWidget* picker) {
                auto* files = qobject_cast<QFileDialog*>(picker);
                if (!files)
                    return;
                start = files->directory().absolutePath();
                // Typed as the user does: selectFile's choice waits for the dialog's folder
                // listing, which is read in the background, so it may still be empty here.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // A failed ASSERT leaves only this lambda, not the test around it.
                ASSERT_NE(name, nullptr);
                name->setText(chosen);
                // accept is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(files)->accept();
            },
            modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDC_BROWSE), Qt::LeftButton);
        shown = Item<QLineEdit>(modal, IDC_FOLDER)->text();
        modaltest::PressOk(modal);
    });
    // Both sides go through QDir, so a difference such as a trailing slash does not count.
    EXPECT_EQ(start, QDir(GetExportFolder()).absolutePath());
    EXPECT_EQ(QDir(shown).absolutePath(), QDir(chosen).absolutePath());
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(QDir(dialog.GetFolder()).absolutePath(), QDir(chosen).absolutePath());
}

// The choices take three steps to the file: OK keeps them in the dialog, StoreSettings puts them
// into g_UserGlobalSettings, and Save writes that to cfg.ini.
TEST_F(ExportSetDlgTest, StoreSettingsKeepsTheChoicesInCfgIni) {
    g_UserGlobalSettings.ExportPath = m_Dir.path();
    CExportSetDlg dialog;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        modaltest::ClickIndicator(Item<QWidget>(modal, IDC_LAST_READINGS));
        controlstest::TypeInto(modal, IDC_READING_COUNT, QStringLiteral("25"));
        modaltest::ClickIndicator(Item<QWidget>(modal, IDC_STATIC_CHECK));
        modaltest::PressOk(modal);
    });
    ASSERT_EQ(result, IDOK);
    dialog.StoreSettings();
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    const QString cfg = GetCfgIniPath();
    // The fallback text equals none of the expected values, so a key that was not written shows up
    // as "<missing>".
    auto value = [&](const char* key) {
        return platform::GetPrivateProfileString(QStringLiteral("DataManip"), QString::fromLatin1(key),
                                                 QStringLiteral("<missing>"), cfg);
    };
    EXPECT_EQ(value("ExportPath"), m_Dir.path());
    // Kind 2 is the last readings. The unit and count of the kind not chosen are written too, with
    // their starting values 4 and 1.
    EXPECT_EQ(value("ExpIntType"), "2");
    EXPECT_EQ(value("ExpTmUni"), "4");
    EXPECT_EQ(value("ExpTmCnt"), "1");
    EXPECT_EQ(value("ExpLstRecCnt"), "25");
    EXPECT_EQ(value("ExpCellTyp"), "2");
    EXPECT_EQ(value("ExpDateInt"), "-;-");
    // TearDown does not touch the file, and a later test or run would find these values in it.
    QFile::remove(cfg);
}
