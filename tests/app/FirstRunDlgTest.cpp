// The first-run settings dialog on language folders made by the test: the list and its
// preselection, the texts read from the picked language file, the choices kept per
// language, what OK stores in cfg.ini, and that the other ends store nothing.
#include "app/FirstRunDlg.h"

#include "ModalDriver.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/Dc.h"
#include "settings/IniRW.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace platform::ui;
using namespace modaltest;

namespace {

// Item finds the dialog's controls by these numbers, so they must agree with the ones the dialog
// gives them.
constexpr int IDC_LANG_LABEL = 1693;
constexpr int IDC_LANG_LIST = 1694;
constexpr int IDC_UNIT_LABEL = 1695;
constexpr int IDC_UNIT_SYS = 1696;
constexpr int IDC_FREQ_LABEL = 1697;
constexpr int IDC_POWER_FREQ = 1267;
constexpr int IDC_OK = 1459;

const QByteArray kEnglish = "[strGSettings]\r\n"
                            "ThisLang=English\r\n"
                            "DefUnitSys=0\r\n"
                            "DefPowLnFreq=50\r\n"
                            "[Common]\r\n"
                            "RegionSett=Region ##settings??\r\n"
                            "OK=O??K\r\n"
                            "Both=Both??\r\n"
                            "Metric=Metric\r\n"
                            "Imperial=Imperial\r\n"
                            "[GlobalSettings]\r\n"
                            "Language=##Language\r\n"
                            "UnitsSys=Units\r\n"
                            "PowerLineFreqHz=Mains [Hz]\r\n";

// UTF-8 with its byte-order mark, as language files with letters beyond Latin-1 are kept.
const QByteArray kCzech = "\xEF\xBB\xBF[strGSettings]\r\n"
                          "ThisLang=\xC4\x8C"
                          "e\xC5\xA1tina\r\n"
                          "DefUnitSys=2\r\n"
                          "DefPowLnFreq=60\r\n"
                          "[Common]\r\n"
                          "RegionSett=Oblast\r\n"
                          "Both=Oboj\xC3\xAD\r\n"
                          "Imperial=Imperi\xC3\xA1ln\xC3\xAD\r\n";

// Without its settings section the file proposes no name, unit system or frequency, so the
// defaults are used. Its button text is still read.
const QByteArray kNoSection = "[Common]\r\nOK=Fine\r\n";

// Neither 55 nor 7 has an entry in the boxes, which tests what is shown for a proposal that cannot
// be selected.
const QByteArray kOddFrequency = "[strGSettings]\r\nThisLang=Odd\r\nDefPowLnFreq=55\r\nDefUnitSys=7\r\n";

// A plain copy of what the dialog shows, so that the checks can run after it has ended.
// selectedRow stays -1 when no row is selected.
struct Seen {
    QStringList languages;
    int selectedRow = -1;
    QString caption;
    QString languageLabel;
    QString unitLabel;
    QString frequencyLabel;
    QString button;
    QStringList units;
    QString unit;
    QString frequency;
};

QTreeWidget* List(QWidget* modal) {
    return Item<QTreeWidget>(modal, IDC_LANG_LIST);
}

Seen Look(QWidget* modal) {
    Seen seen;
    QTreeWidget* list = List(modal);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        seen.languages << list->topLevelItem(i)->text(0);
        if (list->topLevelItem(i)->isSelected())
            seen.selectedRow = i;
    }
    seen.caption = modal->windowTitle();
    seen.languageLabel = Item<QLabel>(modal, IDC_LANG_LABEL)->text();
    seen.unitLabel = Item<QLabel>(modal, IDC_UNIT_LABEL)->text();
    seen.frequencyLabel = Item<QLabel>(modal, IDC_FREQ_LABEL)->text();
    seen.button = Item<QPushButton>(modal, IDC_OK)->text();
    auto* units = Item<QComboBox>(modal, IDC_UNIT_SYS);
    for (int i = 0; i < units->count(); ++i)
        seen.units << units->itemText(i);
    seen.unit = units->currentText();
    seen.frequency = Item<QComboBox>(modal, IDC_POWER_FREQ)->currentText();
    return seen;
}

// A choice as the user makes it: the entry becomes current and the box says so.
void FirstRunDlgChoose(QWidget* modal, int comboId, const QString& text) {
    auto* combo = Item<QComboBox>(modal, comboId);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated when the user picks an entry but not for setCurrentIndex, so it is sent
    // by hand. A dialog that listens to this signal would otherwise miss the choice.
    emit combo->activated(index);
}

void SelectLanguage(QWidget* modal, int row) {
    QTreeWidget* list = List(modal);
    QTreeWidgetItem* item = list->topLevelItem(row);
    // The click goes to the viewport because that is the widget which receives the mouse in an
    // item view, and visualItemRect gives its coordinates relative to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Reads the file on disk and not the settings in memory, so a value is found here after it has
// really been saved. The default text tells a missing key from an empty one, and as a number it
// gives 0, which no test expects for the frequency.
QString CfgValue(const QString& section, const QString& key) {
    return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), GetCfgIniPath());
}

class FirstRunDlgTest : public ::testing::Test {
protected:
    // As at the first start: a new cfg.ini, loaded, before the dialog.
    void SetUp() override {
        // The reset must come first: with a cfg.ini left by an earlier test there would be nothing
        // missing to create.
        ResetSettings();
        ASSERT_TRUE(g_UserGlobalSettings.CreateSettingsFileIfMissing());
        g_UserGlobalSettings.Load();
    }
    void TearDown() override { ResetSettings(); }

    // The settings are one global object shared by the tests. Loading with no file present drops
    // the values of the test before, and the second removal makes sure that no file is left,
    // whatever Load did on disk.
    static void ResetSettings() {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
        QFile::remove(GetCfgIniPath());
    }

    // The path is returned for tests that check it or delete the file later. EXPECT is used
    // because an ASSERT cannot stand in a function that returns a value.
    QString AddLanguage(const QString& name, const QByteArray& content) {
        const QString path = m_folder.file(name);
        EXPECT_TRUE(testsupport::WriteBytes(path, content));
        return path;
    }

    Seen RunAndLook() {
        FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
        Seen seen;
        // The callback is registered first because DoModal does not return until the dialog has
        // ended. For the same reason the callback must end the dialog itself, here with Escape.
        WhenModal([&seen](QWidget* modal) {
            seen = Look(modal);
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        return seen;
    }

    // gtest makes a new fixture for each test, so each one starts with an empty folder and sees
    // just the languages it adds.
    testsupport::TempFolder m_folder;
};

} // namespace

TEST_F(FirstRunDlgTest, ListsTheLanguagesInFolderOrderWithEngPreselected) {
    AddLanguage(QStringLiteral("cz.lng"), kCzech);
    AddLanguage(QStringLiteral("eng.lng"), kEnglish);
    AddLanguage(QStringLiteral("readme.txt"), "not a language");
    const Seen seen = RunAndLook();
    EXPECT_EQ(seen.languages, (QStringList{QStringLiteral("Čeština"), QStringLiteral("English")}));
    // "eng" is the second record, so its selection cannot come from simply taking the first row.
    EXPECT_EQ(seen.selectedRow, 1);
    // The texts of the preselected file, the markers removed.
    EXPECT_EQ(seen.caption, QStringLiteral("Region settings"));
    EXPECT_EQ(seen.languageLabel, QStringLiteral("Language"));
    EXPECT_EQ(seen.unitLabel, QStringLiteral("Units"));
    EXPECT_EQ(seen.frequencyLabel, QStringLiteral("Mains [Hz]"));
    EXPECT_EQ(seen.button, QStringLiteral("OK"));
    // The unit texts as the file has them, markers included.
    EXPECT_EQ(seen.units,
              (QStringList{QStringLiteral("Both??"), QStringLiteral("Metric"), QStringLiteral("Imperial")}));
    // The file proposes 0, which is Metric, although that is the second entry. The stored values
    // are 0 for Metric, 1 for Imperial and 2 for Both, while the box lists Both, Metric, Imperial,
    // so a value must not be used as an index.
    EXPECT_EQ(seen.unit, QStringLiteral("Metric"));
    EXPECT_EQ(seen.frequency, QStringLiteral("50"));
}

TEST_F(FirstRunDlgTest, TheComparisonWithEngIsCaseSensitive) {
    AddLanguage(QStringLiteral("ab.lng"), kCzech);
    AddLanguage(QStringLiteral("Eng.lng"), kEnglish);
    FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
    Seen seen;
    WhenModal([&seen](QWidget* modal) {
        seen = Look(modal);
        Key(modal, Qt::Key_Escape);
    });
    dialog.DoModal();
    ASSERT_EQ(dialog.GetRecords().size(), 2u);
    // The test needs "Eng" in second place, otherwise row 0 would be selected for either reason.
    // Sorting by character codes would put it first, as "E" (69) comes before "a" (97); the
    // expected order ignores case.
    ASSERT_EQ(dialog.GetRecords()[1].BaseName, QStringLiteral("Eng")) << "the folder's order";
    EXPECT_EQ(seen.selectedRow, 0) << "Eng is not eng: the first record";
    EXPECT_EQ(seen.caption, QStringLiteral("Oblast"));
}

TEST_F(FirstRunDlgTest, RecordsTakeWhatTheFilesProposeOrTheDefaults) {
    AddLanguage(QStringLiteral("bare.lng"), kNoSection);
    AddLanguage(QStringLiteral("odd.lng"), kOddFrequency);
    // The icon has the same base name as odd.lng and lies beside it, which is how it is matched to
    // the language. bare.lng gets no such file and must show the fallback.
    const QString icon = m_folder.file(QStringLiteral("odd.ico"));
    // The picture has the size that is asked for below and a single colour, so looking at one
    // pixel in the middle is enough to recognise it.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(icon, "ICO"));

    FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
    Seen bare;
    Seen odd;
    QImage bareIcon;
    QImage oddIcon;
    WhenModal([&](QWidget* modal) {
        // There is no "eng" here, so the first record, "bare", is preselected and can be looked at
        // before any click.
        bare = Look(modal);
        bareIcon = List(modal)->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
        oddIcon = List(modal)->topLevelItem(1)->icon(0).pixmap(16, 16).toImage();
        SelectLanguage(modal, 1);
        odd = Look(modal);
        Key(modal, Qt::Key_Escape);
    });
    dialog.DoModal();
    const auto& records = dialog.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].DisplayName, QStringLiteral("bare"));
    // 2 is the value for Both and, with 50 Hz, the default for a file that proposes nothing. The
    // display name falls back to the file's base name.
    EXPECT_EQ(records[0].DefUnitSys, 2);
    EXPECT_EQ(records[0].DefPowLnFreq, 50);
    EXPECT_EQ(records[0].IconPath, QString());
    EXPECT_EQ(records[0].Path, m_folder.file(QStringLiteral("bare.lng")));
    EXPECT_EQ(records[1].IconPath, icon);
    // The record keeps the 55 from the file unchanged. The fallback to the first entry, 50,
    // happens when the box is filled, as the check of the shown frequency further down confirms.
    EXPECT_EQ(records[1].DefPowLnFreq, 55);
    EXPECT_EQ(bare.button, QStringLiteral("Fine"));
    EXPECT_EQ(bare.unit, QStringLiteral("Both"));
    EXPECT_EQ(bare.frequency, QStringLiteral("50"));
    EXPECT_EQ(odd.selectedRow, 1);
    EXPECT_EQ(odd.frequency, QStringLiteral("50")) << "55 Hz is no entry: the first";
    EXPECT_EQ(odd.unit, QStringLiteral("Both")) << "unit system 7 is no entry: the first";
    ASSERT_FALSE(oddIcon.isNull());
    EXPECT_EQ(QColor(oddIcon.pixel(8, 8)), QColor(255, 0, 0)) << "the language's own icon";
    ASSERT_FALSE(bareIcon.isNull()) << "the fallback icon";
    EXPECT_NE(QColor(bareIcon.pixel(8, 8)), QColor(255, 0, 0));
}

TEST_F(FirstRunDlgTest, ChoicesAreKeptPerLanguageAndOkStoresThem) {
    AddLanguage(QStringLiteral("cz.lng"), kCzech);
    AddLanguage(QStringLiteral("eng.lng"), kEnglish);
    FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
    Seen czech;
    Seen english;
    WhenModal([&](QWidget* modal) {
        // English is preselected and its file proposes Metric and 50, so both choices differ from
        // what going back to the language would show if they were not kept.
        FirstRunDlgChoose(modal, IDC_UNIT_SYS, QStringLiteral("Imperial"));
        FirstRunDlgChoose(modal, IDC_POWER_FREQ, QStringLiteral("60"));
        // Czech must show the proposals of its own file, Both and 60, and not the Imperial just
        // chosen for English. The unit is what tells them apart, since the frequency is 60 in both
        // cases.
        SelectLanguage(modal, 0);
        czech = Look(modal);
        SelectLanguage(modal, 1);
        english = Look(modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDC_OK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(czech.caption, QStringLiteral("Oblast"));
    EXPECT_EQ(czech.unit, QStringLiteral("Obojí"));
    EXPECT_EQ(czech.frequency, QStringLiteral("60"));
    EXPECT_EQ(czech.button, QStringLiteral("OK")) << "the catalogue's text for a missing key";
    EXPECT_EQ(english.unit, QStringLiteral("Imperial")) << "kept for the language";
    EXPECT_EQ(english.frequency, QStringLiteral("60"));

    // The language is stored as its display name and its file name, separated by a semicolon.
    EXPECT_EQ(CfgValue(QStringLiteral("Param"), QStringLiteral("Language")),
              QStringLiteral("English;eng.lng"));
    EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("UnitsSystem")), QStringLiteral("1"));
    // Compared as a number, so that the way the decimals are written in the file does not matter.
    EXPECT_EQ(CfgValue(QStringLiteral("Param"), QStringLiteral("PowerLineFreqHz")).toDouble(), 60.0);
    // Choosing Imperial stores more than the system number: the units of the single quantities are
    // changed with it.
    EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("Acceleration")), FormatUnit(k220::UnitG));
    EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("Velocity")), FormatUnit(k220::UnitIps));
    EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("Displacement")), FormatUnit(k220::UnitMil));
}

TEST_F(FirstRunDlgTest, MetricStoresMetricUnitsAndBothLeavesThem) {
    AddLanguage(QStringLiteral("cz.lng"), kCzech);
    // The Czech file has no text for Metric, so the English word shown there is the fallback,
    // while the entry for Both has its own translation.
    for (const char* choice : {"Metric", "Obojí"}) {
        SCOPED_TRACE(choice);
        // Each round starts with imperial units in memory. Metric must then visibly replace them
        // with mm/s and micrometres, and Both must leave inches per second and mils as they are.
        // Without this line the second round would start from the metric units of the first.
        g_UserGlobalSettings.SetImperialUnits();
        FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
        WhenModal([choice](QWidget* modal) {
            FirstRunDlgChoose(modal, IDC_UNIT_SYS, QString::fromUtf8(choice));
            QTest::mouseClick(Item<QPushButton>(modal, IDC_OK), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Wrapped in a QByteArray to compare the characters; comparing two plain char pointers
        // would compare addresses.
        const bool metric = QByteArray(choice) == "Metric";
        EXPECT_EQ(CfgValue(QStringLiteral("Param"), QStringLiteral("Language")),
                  QStringLiteral("Čeština;cz.lng"));
        EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("UnitsSystem")), metric ? "0" : "2");
        EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("Velocity")),
                  FormatUnit(metric ? k220::UnitMmPerS : k220::UnitIps));
        EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("Displacement")),
                  FormatUnit(metric ? k220::UnitMicrometre : k220::UnitMil));
    }
}

// Enter confirms as the button does, whichever control has the focus, and cfg.ini on disk
// then holds the choices.
TEST_F(FirstRunDlgTest, EnterStoresTheChoicesAsOkDoes) {
    AddLanguage(QStringLiteral("cz.lng"), kCzech);
    AddLanguage(QStringLiteral("eng.lng"), kEnglish);
    struct Case {
        const char* name;
        int focusId;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Return on the language list", IDC_LANG_LIST, Qt::Key_Return, Qt::NoModifier},
        {"Return on the unit system", IDC_UNIT_SYS, Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter on the frequency", IDC_POWER_FREQ, Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a new cfg.ini, so that values stored by the case before
        // cannot make this one pass.
        ResetSettings();
        ASSERT_TRUE(g_UserGlobalSettings.CreateSettingsFileIfMissing());
        g_UserGlobalSettings.Load();
        FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
        WhenModal([&c](QWidget* modal) {
            // The file proposes Metric, so a stored 2 shows that the choice was taken and not the
            // proposal. The text is given with its markers, as the unit box keeps them.
            FirstRunDlgChoose(modal, IDC_UNIT_SYS, QStringLiteral("Both??"));
            FirstRunDlgChoose(modal, IDC_POWER_FREQ, QStringLiteral("50"));
            // Taken as a plain QWidget because the cases put the focus on controls of different
            // types.
            QWidget* focused = Item<QWidget>(modal, c.focusId);
            focused->setFocus();
            QTest::keyClick(focused, c.key, c.modifiers);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(CfgValue(QStringLiteral("Param"), QStringLiteral("Language")),
                  QStringLiteral("English;eng.lng"));
        EXPECT_EQ(CfgValue(QStringLiteral("Unit_v2"), QStringLiteral("UnitsSystem")), QStringLiteral("2"));
        EXPECT_EQ(CfgValue(QStringLiteral("Param"), QStringLiteral("PowerLineFreqHz")).toDouble(), 50.0);
    }
}

TEST_F(FirstRunDlgTest, EscTheCloseBoxAndAVanishedFileStoreNothing) {
    AddLanguage(QStringLiteral("cz.lng"), kCzech);
    const QString english = AddLanguage(QStringLiteral("eng.lng"), kEnglish);
    // Saved once before the bytes are taken, so that the comparison starts from a file that holds
    // the current settings. The check that it is not empty keeps a missing file from being equal
    // to another missing file.
    g_UserGlobalSettings.Save();
    const QByteArray before = testsupport::ReadBytes(GetCfgIniPath());
    ASSERT_FALSE(before.isEmpty());
    const TextPair language = g_UserGlobalSettings.Language;

    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
        int result;
    };
    // Each case changes a choice before it ends the dialog, so there is something that could be
    // stored by mistake. The case that deletes eng.lng must stay last, because later dialogs would
    // no longer find that language.
    const Case cases[] = {
        {"esc",
         [](QWidget* modal) {
             FirstRunDlgChoose(modal, IDC_UNIT_SYS, QStringLiteral("Imperial"));
             Key(modal, Qt::Key_Escape);
         },
         IDCANCEL},
        {"the close box",
         [](QWidget* modal) {
             FirstRunDlgChoose(modal, IDC_POWER_FREQ, QStringLiteral("60"));
             modal->close();
         },
         IDCANCEL},
        {"the selected file vanished: OK does nothing",
         [english](QWidget* modal) {
             QFile::remove(english);
             FirstRunDlgChoose(modal, IDC_UNIT_SYS, QStringLiteral("Imperial"));
             QTest::mouseClick(Item<QPushButton>(modal, IDC_OK), Qt::LeftButton);
             EXPECT_TRUE(modal->isVisible()) << "the dialog stays";
             // OK has left the dialog open, so Escape is needed to end it, and that is where this
             // case's IDCANCEL comes from.
             Key(modal, Qt::Key_Escape);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
        WhenModal(c.end);
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Comparing the bytes also notices a file that was written again with the same values in
        // another form.
        EXPECT_EQ(testsupport::ReadBytes(GetCfgIniPath()), before) << "cfg.ini byte for byte";
        EXPECT_EQ(g_UserGlobalSettings.Language, language);
    }
}

TEST_F(FirstRunDlgTest, WithoutLanguageFilesTheDialogEndsAtOnce) {
    AddLanguage(QStringLiteral("readme.txt"), "no language here");
    bool shown = false;
    // If a dialog did appear, the callback would note it and close it, so the test would fail and
    // not hang in DoModal.
    QPointer<QTimer> poll = WhenModal([&shown](QWidget* modal) {
        shown = true;
        modal->close();
    });
    FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
    const QByteArray before = testsupport::ReadBytes(GetCfgIniPath());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(shown);
    EXPECT_EQ(testsupport::ReadBytes(GetCfgIniPath()), before);
    // No dialog appeared, so the timer may still be waiting and could act on the dialog of a later
    // test. The QPointer becomes null if the timer is already gone, and deleting null does
    // nothing.
    delete poll.data();
}

TEST_F(FirstRunDlgTest, TheListHasOneColumnAsWideAsTheClientLessAScrollBar) {
    AddLanguage(QStringLiteral("eng.lng"), kEnglish);
    FSet::InitSettingsDlg dialog(nullptr, m_folder.path());
    int columns = 0;
    int width = 0;
    int expected = 0;
    bool headerHidden = false;
    QString title;
    WhenModal([&](QWidget* modal) {
        QTreeWidget* list = List(modal);
        columns = list->columnCount();
        width = list->columnWidth(0);
        // Calculated from the outer width, because the viewport would already be narrower when a
        // scroll bar is shown. With a width of 300, a frame of 1 and a scroll bar of 17, the
        // column would be 300 - 2 - 17 = 281.
        expected = list->width() - 2 * list->frameWidth() - GetSystemMetrics(SM_CXVSCROLL);
        headerHidden = list->isHeaderHidden();
        title = list->headerItem()->text(0);
        Key(modal, Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(width, expected);
    EXPECT_TRUE(headerHidden);
    // The header is hidden but still has its title, taken from the language file with the leading
    // ## removed.
    EXPECT_EQ(title, QStringLiteral("Language"));
}
