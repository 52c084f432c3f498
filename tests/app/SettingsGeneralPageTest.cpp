// The General page of the settings dialog: the language list from the language folder and the
// restart a new language asks for, the update-check options, the limit multipliers, the
// favourites tab name, the AI assistant rows and the untouched OK's corrections.
#include "SettingsDlgTestSupport.h"

#include "app/AiSettingsStore.h"
#include "app/PallixApp.h"
#include "app/settings/SettingsGeneralDlg.h"
#include "core/StrSection.h"
#include "core/texts/StrCommon.h"
#include "settings/AiSettings.h"
#include "support/FileLockHolder.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedProgramFolder.h"

#include <QMessageBox>

#include <cmath>

using namespace settingstest;
using namespace platform::ui;

namespace {

ISettingsDlg* GeneralPage(GlobalSettingsDlg& dlg) {
    return ShowPage(dlg, SettingsPageId::General);
}

// Writes into the language folder that SettingsFolder creates, so a SettingsFolder has to exist
// before the call. The ASSERT ends only this helper; the calling test runs on after a failed
// write.
void AddLanguage(const QString& file, const QByteArray& content) {
    ASSERT_TRUE(testsupport::WriteBytes(GetLanguageFolder() + "/" + file, content));
}

} // namespace

// Three dialogs run over one folder and one app object, so each starts from what the one before
// left behind: the list alone, then a change answered with No, then one answered with Yes.
TEST(SettingsGeneralPageTest, LanguageListAndTheRestart) {
    SettingsFolder folder;
    CPallixApp app;
    AddLanguage("eng.lng", "[strGSettings]\r\nThisLang=English\r\n");
    // This file has no ThisLang entry, and the list is expected to show English alone: a language
    // file that doesn't name itself is not offered.
    AddLanguage("cz.lng", "[Common]\r\nOK=Dobre\r\n");
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        EXPECT_EQ(OptionsOf(page->m_pGrid, page->FindRow<CComboNameTextProperty>("Language")),
                  QStringList{"English"});
        SaveGrab(page, QStringLiteral("settings-general.png"));
        ClickCancel(dlg);
    });

    // Added between two dialogs; RunDialog builds a new GlobalSettingsDlg each time, and the next
    // one has to offer Deutsch.
    AddLanguage("de.lng", "[strGSettings]\r\nThisLang=Deutsch\r\n");
    // No: nothing now, OK stores the language.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        const QByteArray before = folder.Bytes();
        // Has to be armed before Choose: the question is modal and comes up inside that call,
        // where only the timer's poll can still press a button.
        auto boxes = AnswerBoxes({QMessageBox::No});
        Choose(page->m_pGrid, page->FindRow<CComboNameTextProperty>("Language"), "Deutsch");
        ASSERT_EQ(boxes->size(), 1u);
        EXPECT_EQ(boxes->at(0).caption, "Info");
        EXPECT_EQ(folder.Bytes(), before);
        EXPECT_FALSE(app.IsRestartRequested());
        ClickOk(dlg);
    });
    EXPECT_EQ(g_UserGlobalSettings.Language.second, "de.lng");
    EXPECT_TRUE(folder.Ini("Param", "Language").contains("de.lng"));

    // Yes: written at once and the restart asked for.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        auto boxes = AnswerBoxes({QMessageBox::Yes});
        Choose(page->m_pGrid, page->FindRow<CComboNameTextProperty>("Language"), "English");
        // Checked while the dialog is still open, so the entry can't come from OK. The Cancel
        // below then closes the dialog without a second save.
        EXPECT_TRUE(folder.Ini("Param", "Language").contains("eng.lng"));
        EXPECT_TRUE(app.IsRestartRequested());
        ClickCancel(dlg);
    });
}

// A new language whose save another process keeps cfg.ini's lock from: after Yes an error box
// names the file before the restart, and cfg.ini is as it was.
TEST(SettingsGeneralPageTest, ALanguageThatCannotBeSavedIsToldBeforeTheRestart) {
    SettingsFolder folder;
    CPallixApp app;
    AddLanguage("eng.lng", "[strGSettings]\r\nThisLang=English\r\n");
    AddLanguage("de.lng", "[strGSettings]\r\nThisLang=Deutsch\r\n");
    const QByteArray before = folder.Bytes();
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        // The lock is taken once the page is up and held through the choice, so that the save
        // started by Yes runs into it. It is released before the dialog is closed.
        testsupport::FileLockHolder holder(g_UserGlobalSettings.GetIniPath());
        EXPECT_TRUE(holder.held());
        // The answers are used up in order: Yes for the restart question, Ok for the error box
        // that follows it.
        auto boxes = AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok});
        Choose(page->m_pGrid, page->FindRow<CComboNameTextProperty>("Language"), "Deutsch");
        holder.release();
        SaveGrab(page, QStringLiteral("settings-language-not-saved.png"));
        // Not an ASSERT: the dialog has to be closed below whatever was seen.
        EXPECT_EQ(boxes->size(), 2u);
        // Without this guard at(1) would throw when the second box never came, and the ClickCancel
        // below would be skipped.
        if (boxes->size() == 2) {
            EXPECT_EQ(boxes->at(1).text, QStringLiteral("Settings not saved: %1 is locked by another process")
                                             .arg(g_UserGlobalSettings.GetIniPath()));
            EXPECT_EQ(boxes->at(1).icon, QMessageBox::Critical);
        }
        EXPECT_EQ(folder.Bytes(), before);
        // The failed save doesn't hold the restart back: the request is made although cfg.ini
        // still has its old bytes.
        EXPECT_TRUE(app.IsRestartRequested());
        ClickCancel(dlg);
    });
}

TEST(SettingsGeneralPageTest, UpdateCheckMultipliersAndFavouritesName) {
    // Each value gets a SettingsFolder of its own inside the loop, so the settings changed by the
    // first round are put back before the second.
    for (const int32_t check : {1, 3}) {
        SettingsFolder folder(
            {"[Other_v2]", QStringLiteral("CheckUpdate=%1").arg(check), "[FavTab]", "ShowFavName=Mine"});
        // A multiplier of exactly 2, read back from the file.
        g_UserGlobalSettings.QuelmLimitLvl = 2.0;
        g_UserGlobalSettings.Save();
        g_UserGlobalSettings.Load();
        RunDialog([&](GlobalSettingsDlg& dlg) {
            ISettingsDlg* page = GeneralPage(dlg);
            IPropertyGridCtrl* grid = page->m_pGrid;
            auto* update = page->FindRow<CComboTextDataProperty>("Check Updates");
            const QStringList options = OptionsOf(grid, update);
            // With 1 stored the row offers two options. With 3 stored there is a third, and the
            // row shows "Skip Last Version" as its current value.
            EXPECT_EQ(options.size(), check == 1 ? 2 : 3);
            if (check == 3) {
                EXPECT_EQ(update->GetValueText(), "Skip Last Version");
            }
            auto* velocity = page->FindRow<CComboDblTextProperty>("Vel. Limit Multiplier");
            EXPECT_EQ(velocity->m_value, 2.0);
            // The row shows the plain number, not "High(2)": an exact 2.0 from the file is not the
            // value behind that option, as the check after OK shows.
            EXPECT_EQ(velocity->GetValueText(), "2");
            Choose(grid, velocity, "High(2)");
            EXPECT_EQ(OptionsOf(grid, page->FindRow<CComboTextProperty>("Custom Fav Tab Name")),
                      (QStringList{"Default", "Mine"}));
            Choose(grid, page->FindRow<CComboTextProperty>("Custom Fav Tab Name"), "Default");
            ClickOk(dlg);
        });
        // The option's value is the product of two rounded roots, 2.0000000000000004 as a double,
        // not 2.0. The pair of checks proves that the choice reached the settings and that the 2.0
        // loaded from the file was replaced, which a comparison with a tolerance would miss.
        EXPECT_EQ(g_UserGlobalSettings.QuelmLimitLvl, std::sqrt(2.0) * std::sqrt(2.0));
        EXPECT_NE(g_UserGlobalSettings.QuelmLimitLvl, 2.0);
        // Choosing "Default" is stored as an empty name, not as the word.
        EXPECT_EQ(g_UserGlobalSettings.ShowFavName, "");
        // Opening the update row's list and leaving it with Esc chooses nothing, so OK has to
        // write back the same 1 or 3.
        EXPECT_EQ(folder.Ini("Other_v2", "CheckUpdate"), QString::number(check));
    }
}

// OK is clicked without any page being brought to the front or any row edited. The stored 7 and 1
// are expected to become 0, while SummaryLimit keeps its 500.
TEST(SettingsGeneralPageTest, UntouchedOkCorrectsOnlyChoicesOutsideTheirOptions) {
    SettingsFolder folder({"[Other_v2]", "SQLiteVacuumByClose=7", "PreviewType=1", "SummaryLimit=500"});
    RunDialog([&](GlobalSettingsDlg& dlg) { ClickOk(dlg); });
    EXPECT_EQ(folder.Ini("Other_v2", "SQLiteVacuumByClose"), "0");
    EXPECT_EQ(folder.Ini("Other_v2", "PreviewType"), "0");
    EXPECT_EQ(folder.Ini("Other_v2", "SummaryLimit"), "500");
}

TEST(SettingsGeneralPageTest, AiRowsFollowTheSwitchAndFolderWarns) {
    SettingsFolder folder;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        auto* enabled = page->FindRow<CComboTextDataProperty>("Enabled(admin)");
        auto* change = page->FindRow<CComboTextDataProperty>("Allow user to change context(admin)");
        ASSERT_NE(enabled, nullptr);
        ASSERT_NE(change, nullptr);
        // Both sides are reduced to a bool, since they are numbers of which only zero or non-zero
        // matters here.
        EXPECT_EQ(change->IsEnabled() != 0, enabled->GetValue() != 0);
        enabled->m_value = enabled->GetValue() != 0 ? 0 : 1;
        // The value was assigned directly, not through an editor, so the change has to be
        // announced for the page to update the row that depends on it.
        enabled->NotifyValueChanged();
        EXPECT_EQ(change->IsEnabled() != 0, enabled->GetValue() != 0);

        // A folder without the virtual unit program: a warning, and the folder is kept.
        auto* path = page->FindRow<CDirectoryProperty>("Virtual Unit Path");
        ASSERT_NE(path, nullptr);
        path->m_path = folder.root.path();
        modaltest::BoxSeen seen;
        auto boxes = AnswerBoxes({QMessageBox::Ok});
        path->NotifyValueChanged();
        Settle();
        ASSERT_EQ(boxes->size(), 1u);
        EXPECT_TRUE(boxes->at(0).text.contains("VirtualUnit"));
        // Back to the stored switch before OK, so that nothing asks for rights.
        enabled->m_value = enabled->GetValue() != 0 ? 0 : 1;
        ClickOk(dlg);
    });
    // The warning doesn't reject the entry: OK stores the folder that was warned about.
    EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, folder.root.path());
}

TEST(SettingsGeneralPageTest, ChangedAiSwitchGoesThroughTheElevatedStep) {
    SettingsFolder folder;
    testsupport::RecordingShellLauncher launcher;
    // Makes the process count as not elevated whatever rights the tests run with, so that OK has
    // to take the elevated step. The override is global and is taken back at the end.
    SetAiElevationQuery([] { return false; });
    const bool wasEnabled = IsPellanEnabled();
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        auto* enabled = page->FindRow<CComboTextDataProperty>("Enabled(admin)");
        // Picks the opposite of the state found, so the switch really changes on any machine: Yes
        // when it was off, No when it was on.
        Choose(page->m_pGrid, enabled, wasEnabled ? "No" : "Yes");
        auto* change = page->FindRow<CComboTextDataProperty>("Allow user to change context(admin)");
        EXPECT_EQ(change->IsEnabled() != 0, !wasEnabled);
        // The agreement to the elevated step, then whatever the step reports.
        AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
        ClickOk(dlg);
    });
    Settle();
    ASSERT_FALSE(launcher.calls.empty());
    // pkexec is the polkit command that runs a program with another user's rights. The launcher
    // records the call, and the first one has to be this.
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("pkexec"));
    EXPECT_TRUE(launcher.calls[0].arguments.join(' ').contains(QStringLiteral("-ai(")))
        << launcher.calls[0].arguments.join(' ').toStdString();
    SetAiElevationQuery(nullptr);
}

TEST(SettingsGeneralPageTest, TheFavouritesNameUnderAnotherLanguageKeepsTheEnglishWord) {
    SettingsFolder folder({"[FavTab]", "ShowFavName=Mine"});
    const QString lng = GetLanguageFolder() + "/cz.lng";
    ASSERT_TRUE(testsupport::WriteBytes(lng, "[Common]\r\nDefault=Vychozi\r\n"));
    std::vector<CStrSection*> sections;
    g_strManager.GetSections(sections);
    // The sections are global to the process, so an earlier test may have registered them already;
    // they are registered only when none are there.
    if (sections.empty())
        g_strManager.RegisterAllSections();
    g_strManager.LoadLanguageFile(lng);
    ASSERT_EQ(g_strCommon.Default, "Vychozi");
    struct Case {
        const char* text;
        bool typed;
        const char* stored;
    };
    // Only the current language's word stands for the default name.
    const Case cases[] = {{"Default", true, "Default"}, {"Vychozi", false, ""}, {"Vychozi", true, ""}};
    // The cases share one folder, so each starts from the name the last one stored: "Mine", then
    // "Default", then empty. Typing "Default" keeps it as a custom name because the default is
    // called "Vychozi" here; "Vychozi" gives an empty name whether chosen or typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList options;
        RunDialog([&](GlobalSettingsDlg& dlg) {
            ISettingsDlg* page = GeneralPage(dlg);
            auto* row = page->FindRow<CComboTextProperty>("Custom Fav Tab Name");
            ASSERT_NE(row, nullptr);
            options = OptionsOf(page->m_pGrid, row);
            if (c.typed)
                Type(page->m_pGrid, row, c.text);
            else
                Choose(page->m_pGrid, row, c.text);
            ClickOk(dlg);
        });
        EXPECT_EQ(options.front(), "Vychozi");
        EXPECT_EQ(folder.Ini("FavTab", "ShowFavName"), c.stored);
        EXPECT_EQ(g_UserGlobalSettings.ShowFavName, c.stored);
    }
    // SettingsFolder doesn't restore the string manager, so the language loaded above has to be
    // undone here or later tests would see its word.
    g_strManager.LoadLanguageFile(QString());
}

TEST(SettingsGeneralPageTest, AContextTheUserMayNotChangeIsReportedAndKept) {
    const testsupport::ScopedProgramFolder programFolder; // ai.ini of this test alone
    SettingsFolder folder({"[ai]", "context=1"});
    const QByteArray machineWide = "[ai]\r\nenabled=1\r\nuserchangecontext=0\r\ncontext=1\r\n";
    ASSERT_TRUE(testsupport::WriteBytes(GetAiIniPath(), machineWide));
    // Comes after ai.ini is written and before the first question about the switch, so that the
    // answer rests on the lines above and not on a state kept from an earlier test.
    ResetAiEnabledKept();
    testsupport::RecordingShellLauncher launcher;
    // These three are the preconditions: the assistant is on, the user may not change the context,
    // and the context in force is 1. Without them the refusal below would prove nothing.
    ASSERT_TRUE(IsPellanEnabled());
    ASSERT_FALSE(CanUserChangePellanContext());
    ASSERT_EQ(GetPellanContext(g_UserGlobalSettings), 1);
    std::shared_ptr<std::vector<modaltest::BoxSeen>> boxes;
    bool contextEnabled = false;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = GeneralPage(dlg);
        auto* context = page->FindRow<CComboTextDataProperty>("Context");
        ASSERT_NE(context, nullptr);
        // Noted before the choice: the row stays open to editing although the change is not
        // allowed, and the refusal comes only with OK.
        contextEnabled = context->IsEnabled() != 0;
        Choose(page->m_pGrid, context, "None");
        // Armed after Choose, since the choice itself is expected to raise no box; the error
        // belongs to OK.
        boxes = AnswerBoxes({QMessageBox::Ok});
        ClickOk(dlg);
    });
    EXPECT_TRUE(contextEnabled);
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ(boxes->at(0).text, "Current user can't change Pellan context");
    EXPECT_EQ(boxes->at(0).caption, "Error");
    EXPECT_TRUE(launcher.calls.empty()) << "no switch changed: nothing to elevate";
    // The refused "None" must show up nowhere: the settings in memory, the user's cfg.ini and the
    // machine-wide ai.ini all keep their context of 1.
    EXPECT_EQ(GetPellanContext(g_UserGlobalSettings), 1);
    EXPECT_EQ(folder.Ini("ai", "context"), "1");
    EXPECT_EQ(testsupport::ReadBytes(GetAiIniPath()), machineWide);
    // The rest of the page was written all the same.
    EXPECT_EQ(folder.Ini("FavTab", "ShowFavTab"), QString::number(g_UserGlobalSettings.ShowFavTab));
    ResetAiEnabledKept();
}
