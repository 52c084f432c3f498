/*
 * Fills a settings page with rows made one by one, reads them back into g_UserGlobalSettings, and
 * reacts at once to a few of them. BuildProperties and ApplyRows are two separate lists joined
 * only by label and row class, so a new setting needs a line in each. Rows given the page as
 * callback report to OnCallback, which may offer a restart for a new language, warn about a folder
 * or switch dependent rows on and off. The Pellan rows are read apart from the rest, at the end of
 * ApplySettings, because the access rights decide whether the context may be stored.
 */
#include "app/settings/SettingsGeneralDlg.h"

#include "app/AiSettingsStore.h"
#include "app/PallixApp.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrMenu.h"
#include "platform/PrivateProfile.h"
#include "platform/SystemInfo.h"
#include "platform/ui/MessageBox.h"
#include "settings/AiSettings.h"
#include "settings/SettingsSaveText.h"
#include "settings/UserGlobalSettings.h"
#include "settings/VirtualUnitLauncher.h"

#include <cerrno>
#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

// The shared limit levels as the program computes them: the product is not the literal 2.
const double kSqrt2 = std::sqrt(2.0);
// As a double, the root is 1.4142135623730951 and its square 2.0000000000000004, so an equality
// test against 2.0 would miss this level. kSqrt2 must stay defined above, as the two are set up in
// order.
const double kSqrt2Sqrt2 = kSqrt2 * kSqrt2;

// Pairs each number with its own grouped text, so the lists below state only the values.
std::vector<IntOption> IntOptions(std::initializer_list<int32_t> values) {
    std::vector<IntOption> options;
    for (const int32_t v : values)
        options.push_back({FormatIntGrouped(v), v});
    return options;
}

// A function and not a table, so that the three names are read in the language loaded when the
// page is built. It serves both limit rows, with the levels 1, about 1.414 and about 2.
std::vector<DblOption> LimitLevels() {
    return {{1.0, g_strGlobalSettings.QuelmLimLevel_LOW},
            {kSqrt2, g_strGlobalSettings.QuelmLimLevel_MEDIUM},
            {kSqrt2Sqrt2, g_strGlobalSettings.QuelmLimLevel_HIGH}};
}

// Each file names its language itself under ThisLang. An option pairs that name, for display, with
// the file name, for storing: an eng.lng with ThisLang=English gives English and eng.lng.
std::vector<TextNameOption> LanguageOptions() {
    std::vector<TextNameOption> options;
    std::vector<QString> files;
    const QString folder = GetLanguageFolder();
    ListFilesInFolder(folder, QStringLiteral("*.lng"), files);
    for (const QString& file : files) {
        const QString name =
            platform::GetPrivateProfileString(QStringLiteral("strGSettings"), QStringLiteral("ThisLang"),
                                              QString(), folder + QLatin1Char('/') + file);
        // A file without ThisLang comes back with the empty default and is left out, as it would
        // show as a blank choice.
        if (!file.isEmpty() && !name.isEmpty())
            options.push_back({name, file});
    }
    return options;
}

} // namespace

std::vector<TextDataOption> FillReportPageFormatList(bool withGraph) {
    // The number is what gets stored, not the place in the list: Letter is 4 yet comes after Legal
    // with 5. The graph format, 1, is added for a caller that asks for it; this page does not.
    std::vector<TextDataOption> options{{g_strGlobalSettings.ReportFmt_A4, 2},
                                        {g_strGlobalSettings.ReportFmt_A5, 3},
                                        {g_strGlobalSettings.ReportFmt_Legal, 5},
                                        {g_strGlobalSettings.ReportFmt_Letter, 4}};
    if (withGraph)
        options.push_back({g_strGlobalSettings.ReportFmt_Graph, 1});
    return options;
}

bool CSettingsGeneralDlg::BuildProperties() {
    if (!m_pGrid)
        return false;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const auto& gs = g_strGlobalSettings;
    const auto& c = g_strCommon;
    auto intChoice = [this](const QString& label, std::vector<IntOption> options, int32_t value, int32_t min,
                            int32_t max) {
        AddRow(
            new CComboIntTextProperty2(m_pGrid, label, std::move(options), value, 1, min, max, nullptr, 0));
    };

    AddSeparator(c.Application);
    std::vector<TextNameOption> languages = LanguageOptions();
    // With no usable language file the row is left out; ApplyRows then does not find it and the
    // stored language stays.
    if (!languages.empty()) {
        // Stays at 0, the first language, if no file matches the stored one. The comparison goes
        // by file name, which is what Language.second holds, and not by the displayed text.
        int index = 0;
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i].name == s.Language.second) {
                index = int(i);
                break;
            }
        AddRow(new CComboNameTextProperty(m_pGrid, gs.Language, std::move(languages), index, this));
    }
    AddRow(new CDirectoryProperty(m_pGrid, gs.Zemo4ProPath, GetVirtualUnitFolder(false), this));
    AddRow(new CDirectoryProperty(m_pGrid, gs.Zemo4ProDataFolder, GetVirtualUnitDataFolder(false), this));
    std::vector<TextDataOption> update{{c.Always, 1}, {c.Never, 2}};
    // Value 3 is listed only while it is the stored one, so it can be kept or left here but not
    // newly picked. With CheckUpdate at 3 the row has three choices, at 1 or 2 just two.
    if (s.CheckUpdate == 3)
        update.push_back({gs.SkipLastVer, 3});
    AddChoiceRow(gs.CheckUpdate, std::move(update), s.CheckUpdate);

    AddSeparator(g_strMenu.Toolbar_Page);
    AddChoiceRow(gs.ReportFormat, FillReportPageFormatList(false), s.ReportPageFormat);
    AddYesNoRow(gs.ReportCopyToClpbrd, s.ReportCopyToClipboard);
    AddYesNoRow(gs.ReportReducePath, s.ReportReducePath);
    AddYesNoRow(gs.ReportBasicColSel, s.ReportBasicColsDlg);
    AddYesNoRow(gs.ReportAlarmColSel, s.ReportAlarmColsDlg);

    AddSeparator(c.Other);
    intChoice(gs.PrecOfNum, IntOptions({3, 5, 7}), s.ValPrec, 2, 10);
    // Default is stored as 0, which is why this row's lower bound is 0 while the precision row
    // above starts at 2.
    std::vector<IntOption> reportPrec{{c.Default, 0}};
    for (IntOption& o : IntOptions({1, 2, 3, 5}))
        reportPrec.push_back(o);
    intChoice(gs.PrecOfReportNum, std::move(reportPrec), s.ReportPrec, 0, 10);
    AddYesNoRow(gs.SmallNumber, s.SmallValues);
    AddChoiceRow(gs.AlarmEvalFrom, {{gs.AlEvalFromConfirm, 1}, {gs.AlEvalLastMeas, 2}}, s.AlarmEvalType);
    AddYesNoRow(gs.AutoSwitchRibbonTab, s.AutoSwitchRibbTab);
    std::vector<IntOption> previews = IntOptions({15, 25, 50});
    // Auto is -1, below the lower bound of 5 passed with this row, and so comes as a list entry.
    previews.push_back({c.Auto, -1});
    intChoice(gs.PrevGrphLIm, std::move(previews), s.MaxPrevGrphCnt, 5, 100);
    AddYesNoRow(gs.DispAllDbDrivers, s.DispAllDbDrivers);
    AddChoiceRow(gs.DefragByClose, {{c.Yes, 1}, {c.No, 2}, {c.Ask, 0}}, s.SQLiteVacuumByClose);
    // 50 and 60 are just the listed choices; the bounds passed with them run from 1 to 10000.
    AddRow(new CComboDblTextProperty(m_pGrid, gs.PowerLineFreqHz,
                                     {{50.0, FormatValueText(50.0, 1)}, {60.0, FormatValueText(60.0, 1)}},
                                     s.PowerLineFreqHz, 1, 1.0, 10000.0, nullptr, 0));
    AddChoiceRow(gs.HelpInBrowser, {{c.AppShort, 0}, {c.WebBrowser, 1}}, s.HelpInBrowser);
    AddChoiceRow(gs.PrevType, {{c.DataCell, 2}, {c.MeasPoint, 3}}, s.PreviewType);
    AddYesNoRow(gs.SelFirstGraphInFw, s.SelFirstGrphInFw);
    AddChoiceRow(gs.PrevTypeOnStartup, {{gs.OpenPreview, 2}, {gs.OpenSummary, 3}, {c.None2, 1}},
                 s.PevTypeOnStartup);
    AddChoiceRow(gs.SummaryGeneration, {{gs.SummaryByType, 1}, {gs.SummaryByName, 2}}, s.SummaryType);
    intChoice(gs.SummaryLimit, IntOptions({100, 500, 1000}), s.SummaryLimit, 10, 1000000);
    AddYesNoRow(gs.DispMenuTooLTip, s.MenuToolTip);
    AddYesNoRow(gs.DispSpeedInExtended, s.DisplayTreeExtInfo_Speed);
    // The bounds span the whole finite range of a double, so they rule out no finite level. This
    // row and the next share their choices but have separate settings.
    AddRow(new CComboDblTextProperty(m_pGrid, gs.QuelmLim_VelCoef, LimitLevels(), s.QuelmLimitLvl, 1,
                                     -DBL_MAX, DBL_MAX, nullptr, 0));
    AddRow(new CComboDblTextProperty(m_pGrid, gs.QuelmLim_AccCoef, LimitLevels(), s.QuelmLimitLvl_acc, 1,
                                     -DBL_MAX, DBL_MAX, nullptr, 0));
    AddChoiceRow(gs.TabNotesLoad, {{gs.TabNotesLoadSelIt, 1}, {gs.TabNotesLoadAllUnder, 2}}, s.LoadNotes);
    AddYesNoRow(gs.FavTabShow, s.ShowFavTab);
    // An empty ShowFavName means the default name. Without a saved name the list holds just
    // Default, and that is selected; with one, say Pumps, it holds Default and Pumps, and Pumps is
    // selected.
    std::vector<TextOption> favNames{{c.Default}};
    if (!s.ShowFavName.isEmpty())
        favNames.push_back({s.ShowFavName});
    AddRow(new CComboTextProperty(m_pGrid, gs.FavTabName, std::move(favNames),
                                  s.ShowFavName.isEmpty() ? c.Default : s.ShowFavName, 1, this));
    AddChoiceRow(gs.FavTabPos, {{c.First, 1}, {c.Last, 2}}, s.FavTabPos);

    AddSeparator(gs.Pellan);
    // Gets the page as callback, so that a change here reaches UpdatePellanRowsEnabled; the two
    // rows that depend on it need no callback.
    AddYesNoRow(gs.Pellan_Enabled, IsPellanEnabled() ? 1 : 0, this);
    AddYesNoRow(gs.Pellan_UserCanChangeContext, CanUserChangePellanContext() ? 1 : 0);
    const int32_t context = GetPellanContext(s);
    // For any other context value the row is left out. ApplySettings then misses one of the three
    // rows it needs and leaves the Pellan access and context as they were.
    if (context == 0 || context == 1)
        AddChoiceRow(gs.Pellan_Context, {{gs.Pellan_ContextFull, 1}, {gs.Pellan_ContextNone, 0}}, context);
    // Finds the rows by label, so it must come after they have been added.
    UpdatePellanRowsEnabled();
    m_pGrid->setFocus();
    return true;
}

void CSettingsGeneralDlg::UpdatePellanRowsEnabled() {
    // Goes by what the row shows now and not by the stored setting, so the dependent rows follow a
    // change before OK. A missing row counts as off.
    const auto* enabled = FindRow<CComboTextDataProperty>(g_strGlobalSettings.Pellan_Enabled);
    const int32_t on = enabled && enabled->GetValue() != 0 ? 1 : 0;
    for (const QString& label :
         {g_strGlobalSettings.Pellan_UserCanChangeContext, g_strGlobalSettings.Pellan_Context})
        if (auto* row = FindRow<CComboTextDataProperty>(label))
            row->SetEnabled(on);
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

// Finds each row by its label and class. If either differs from what BuildProperties used, the
// lookup gives nothing and the setting quietly keeps its old value, so a change there has to be
// repeated here. The order of the reads does not matter.
bool CSettingsGeneralDlg::ApplyRows() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const auto& gs = g_strGlobalSettings;
    if (const auto* row = FindRow<CComboNameTextProperty>(gs.Language)) {
        TextNameOption option;
        // The display name goes first and the file name second; BuildProperties and
        // OnLanguageChanged both compare against second, so the two must not be swapped.
        if (row->GetSelectedOption(option))
            s.Language = {option.text, option.name};
    }
    if (const auto* row = FindRow<CDirectoryProperty>(gs.Zemo4ProPath))
        s.VirtUnitZemo4Dir = row->m_path;
    if (const auto* row = FindRow<CDirectoryProperty>(gs.Zemo4ProDataFolder))
        s.VirtUnitZemo4DataDir = row->m_path;
    auto intChoice = [this](const QString& label, int32_t& setting) {
        if (const auto* row = FindRow<CComboIntTextProperty2>(label))
            setting = row->GetValue();
    };
    auto real = [this](const QString& label, double& setting) {
        if (const auto* row = FindRow<CComboDblTextProperty>(label))
            setting = row->m_value;
    };
    ReadChoice(gs.ReportFormat, s.ReportPageFormat);
    ReadYesNo(gs.ReportCopyToClpbrd, s.ReportCopyToClipboard);
    ReadChoice(gs.AlarmEvalFrom, s.AlarmEvalType);
    ReadYesNo(gs.AutoSwitchRibbonTab, s.AutoSwitchRibbTab);
    ReadYesNo(gs.SmallNumber, s.SmallValues);
    intChoice(gs.PrevGrphLIm, s.MaxPrevGrphCnt);
    ReadYesNo(gs.DispAllDbDrivers, s.DispAllDbDrivers);
    ReadChoice(gs.DefragByClose, s.SQLiteVacuumByClose);
    real(gs.PowerLineFreqHz, s.PowerLineFreqHz);
    ReadYesNo(gs.ReportBasicColSel, s.ReportBasicColsDlg);
    ReadYesNo(gs.ReportReducePath, s.ReportReducePath);
    ReadYesNo(gs.ReportAlarmColSel, s.ReportAlarmColsDlg);
    ReadChoice(gs.HelpInBrowser, s.HelpInBrowser);
    ReadChoice(gs.CheckUpdate, s.CheckUpdate);
    intChoice(gs.PrecOfNum, s.ValPrec);
    intChoice(gs.PrecOfReportNum, s.ReportPrec);
    ReadChoice(gs.PrevType, s.PreviewType);
    ReadYesNo(gs.SelFirstGraphInFw, s.SelFirstGrphInFw);
    ReadChoice(gs.PrevTypeOnStartup, s.PevTypeOnStartup);
    ReadChoice(gs.SummaryGeneration, s.SummaryType);
    intChoice(gs.SummaryLimit, s.SummaryLimit);
    ReadYesNo(gs.DispMenuTooLTip, s.MenuToolTip);
    ReadYesNo(gs.DispSpeedInExtended, s.DisplayTreeExtInfo_Speed);
    real(gs.QuelmLim_VelCoef, s.QuelmLimitLvl);
    real(gs.QuelmLim_AccCoef, s.QuelmLimitLvl_acc);
    ReadChoice(gs.TabNotesLoad, s.LoadNotes);
    int32_t showFav = 0;
    // Read into a local, so that a missing row does not overwrite the setting; any nonzero value
    // is stored as 1.
    if (ReadChoice(gs.FavTabShow, showFav))
        s.ShowFavTab = showFav != 0 ? 1 : 0;
    // The word for Default is stored as empty. Saved as it stands, it would be taken for a name of
    // the user's own once the program runs in another language.
    if (const auto* row = FindRow<CComboTextProperty>(gs.FavTabName))
        s.ShowFavName = row->GetText() == g_strCommon.Default ? QString() : row->GetText();
    ReadChoice(gs.FavTabPos, s.FavTabPos);
    return true;
}

bool CSettingsGeneralDlg::ApplySettings() {
    if (!m_pGrid)
        return false;
    ApplyRows();
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const auto& gs = g_strGlobalSettings;
    const auto* enabled = FindRow<CComboTextDataProperty>(gs.Pellan_Enabled);
    const auto* userChange = FindRow<CComboTextDataProperty>(gs.Pellan_UserCanChangeContext);
    const auto* context = FindRow<CComboTextDataProperty>(gs.Pellan_Context);
    // The Pellan settings need all three rows and are otherwise left alone. What ApplyRows has
    // read is already in g_UserGlobalSettings by now.
    if (!enabled || !userChange || !context)
        return true;
    const int32_t level = context->GetValue();
    SetPellanAccess(s, enabled->GetValue() != 0 ? 1 : 0, userChange->GetValue() != 0 ? 1 : 0, level);
    // Asked after SetPellanAccess, so that rights changed on this page count for the context
    // chosen along with them. If the context may not be changed, a row that still shows the
    // current one passes quietly and a different one brings the message; the method returns true
    // either way.
    if (CanUserChangePellanContext())
        SetPellanContext(s, level);
    else if (level != GetPellanContext(s))
        ShowMessageBox(this, gs.Pellan_UserCantChangeContextErr, g_strCommon.Error, MB_OK);
    return true;
}

void CSettingsGeneralDlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    // A void pointer carries no type, so this cast holds only if the sender was handed over as an
    // IPropertyItem pointer.
    const auto* item = static_cast<IPropertyItem*>(sender);
    if (!item)
        return;
    const QString name = item->GetName();
    const auto& gs = g_strGlobalSettings;
    if (name == gs.Language) {
        OnLanguageChanged();
    } else if (name == gs.Zemo4ProPath) {
        const auto* row = dynamic_cast<const CDirectoryProperty*>(item);
        const QString folder = row ? row->m_path : QString();
        // Only a warning: the path stays in the row and is stored on OK. One of the two programs
        // in the folder is enough, and an empty path is not checked.
        if (!folder.isEmpty() && !HasModelVirtualUnitProgram(folder) && !HasVirtualUnitProgram(folder))
            ShowMessageBox(this, gs.Msg_NoVirtualUExe, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    } else if (name == gs.Pellan_Enabled) {
        UpdatePellanRowsEnabled();
    }
}

void CSettingsGeneralDlg::OnLanguageChanged() {
    const auto* row = FindRow<CComboNameTextProperty>(g_strGlobalSettings.Language);
    TextNameOption option;
    if (!row || !row->GetSelectedOption(option))
        return;
    // Picking the language already stored brings no question.
    if (option.name == g_UserGlobalSettings.Language.second)
        return;
    // Answering No leaves the row as picked, so a later OK still stores the new language, without
    // a restart.
    if (ShowMessageBox(this, g_strGlobalSettings.Msg_LngReqRestart, g_strCommon.Info,
                       MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // Has to come before Save, as it puts the new language into g_UserGlobalSettings. It takes the
    // rows of this page alone.
    ApplySettings();
    // The restart would come up in the language cfg.ini still names: said before it. A value
    // refused for its line break has been logged and tells nothing more here.
    if (!g_UserGlobalSettings.Save() && errno != EINVAL) {
        // Kept in a local because the calls that build and show the message can overwrite errno.
        const int error = errno;
        ShowMessageBox(this, SettingsNotSavedText(g_UserGlobalSettings.GetIniPath(), error),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    // Reached after a failed save as well, once the message has been closed. The argument tells
    // the restart whether the present process runs as administrator.
    if (CPallixApp* app = GetPallixApp())
        app->RequestRestart(platform::IsProcessAdministrator());
}

ISettingsDlg* NewSettingsGeneralPage() {
    return new CSettingsGeneralDlg;
}
