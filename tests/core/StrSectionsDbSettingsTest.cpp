#include "core/StrSection.h"
#include "core/texts/StrAttacheDbSQLiteDlg.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrDbParts.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrInfoDlg.h"
#include "core/texts/StrInstr.h"
#include "core/texts/StrK350Text.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrNewDbSQLiteDlg.h"
#include "core/texts/StrOneParDlg.h"
#include "core/texts/StrOnline_ViewActual.h"
#include "core/texts/StrOpenDbDlg.h"
#include "core/texts/StrOrvexMdCom.h"
#include "core/texts/StrReadableStaticsDlg.h"
#include "core/texts/StrRouteName.h"
#include "core/texts/StrRouteResultDlg.h"
#include "core/texts/StrT516InstrDlg.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// One section: its name in the language file, its size, and its first and last entries
// with the members they must fill.
struct SectionCase {
    CStrSection* section;
    const char* name;
    size_t count;
    const char* firstKey;
    const QString* firstMember;
    QString firstText;
    const char* lastKey;
    const QString* lastMember;
    QString lastText;
};

// In the order in which the catalogue registers them.
std::vector<SectionCase> Cases() {
    return {
        {&g_strDb, "Database", 75, "DatabaseName", &g_strDb.DatabaseName, "Database name", "DbType_Online",
         &g_strDb.DbType_Online, "Online"},
        {&g_strMenu, "Menu", 184, "Tree", &g_strMenu.Tree, "Tree", "Pellan_CreateMachines",
         &g_strMenu.Pellan_CreateMachines, "Create Machines"},
        {&g_strNewDbSQLiteDlg, "NewDbSQLiteDlg", 8, "Title", &g_strNewDbSQLiteDlg.Title, "New Route Tree",
         "DefDbName", &g_strNewDbSQLiteDlg.DefDbName, "New_Tree"},
        {&g_strAttacheDbSQLiteDlg, "AttacheDbSQLiteDlg", 3, "WndCpt", &g_strAttacheDbSQLiteDlg.WndCpt,
         "Add SQLite", "LocationStat", &g_strAttacheDbSQLiteDlg.LocationStat, "Location:"},
        {&g_strOpenDbDlg, "OpenDbDlg", 23, "Title", &g_strOpenDbDlg.Title, "Open Tree",
         "Error_CantDeleteRunningOnline", &g_strOpenDbDlg.Error_CantDeleteRunningOnline,
         "Can't delete tree, online data collection is running."},
        {&g_strRouteName, "RouteName", 4, "NewRouteCreation", &g_strRouteName.NewRouteCreation,
         "New route creation", "RouteName", &g_strRouteName.RouteName, "Route Name"},
        {&g_strInstr, "Instr", 39, "Name", &g_strInstr.Name, "Name", "SafeRemoveFailed",
         &g_strInstr.SafeRemoveFailed,
         "Can't safe remove(device is currently in use).\r\nClose all programs that might be using the "
         "device, and "
         "then try again."},
        {&g_strK350Text, "K350", 47, "K350", &g_strK350Text.K350, "K350-M", "Prox_FFT_REV",
         &g_strK350Text.Prox_FFT_REV, "Prox_FFT_REV"},
        {&g_strInfoDlg, "AboutDlg", 2, "Dlg_Title", &g_strInfoDlg.Dlg_Title, "About", "Version",
         &g_strInfoDlg.Version, "Version"},
        {&g_strHTML_Protocol, "HTML_Protocol", 120, "SelectRepCols", &g_strHTML_Protocol.SelectRepCols,
         "Select report columns", "SB_DoYouReallyWantToDeleteReport",
         &g_strHTML_Protocol.SB_DoYouReallyWantToDeleteReport,
         "Do you really want to remove following report?"},
        {&g_strGlobalSettings, "GlobalSettings", 187, "WaterfallMaxSigCnt",
         &g_strGlobalSettings.WaterfallMaxSigCnt, "Maximum Number of Readings",
         "Pellan_UserCantChangeContextErr", &g_strGlobalSettings.Pellan_UserCantChangeContextErr,
         "Current user can't change Pellan context"},
        {&g_strOneParDlg, "OneParamDlg", 8, "Msg_PswdNotMatch", &g_strOneParDlg.Msg_PswdNotMatch,
         "Passwords do not match!", "Msg_ClNtFndInTlr", &g_strOneParDlg.Msg_ClNtFndInTlr,
         "It was not possible to set the GAP ref. in %d cells.\nNot including measurement with date within "
         "tolerance "
         "(%s, %ds)."},
        {&g_strT516InstrDlg, "T516InstrDlg", 47, "RestartUnit", &g_strT516InstrDlg.RestartUnit,
         "Unit Restart", "Err_NoUnitsWereDefined", &g_strT516InstrDlg.Err_NoUnitsWereDefined,
         "No online units were defined"},
        {&g_strOrvexMdCom, "OrvexKxCom", 35, "StartOnline", &g_strOrvexMdCom.StartOnline,
         "Starting data collection", "ErrUnlockOnlineUnits", &g_strOrvexMdCom.ErrUnlockOnlineUnits,
         "Unlock online error"},
        {&g_strRouteResultDlg, "RouteResultDlg", 9, "Caption", &g_strRouteResultDlg.Caption, "Result",
         "Status_Error", &g_strRouteResultDlg.Status_Error, "Error"},
        {&g_strOnline_ViewActual, "Online_ViewActual", 17, "Initialization",
         &g_strOnline_ViewActual.Initialization, "Initialization...", "MachineSpeedOutOfBounds",
         &g_strOnline_ViewActual.MachineSpeedOutOfBounds, "Machine speed out of bounds"},
        {&g_strDataReduceDlg, "DataReduceDlg", 28, "DlgCaption", &g_strDataReduceDlg.DlgCaption,
         "Data Reduction", "ReduceAction", &g_strDataReduceDlg.ReduceAction, "Reduce"},
        {&g_strReadableStaticsDlg, "ReadableStaticsDlg", 4, "Title", &g_strReadableStaticsDlg.Title,
         "Export static data", "DeleteTableContent", &g_strReadableStaticsDlg.DeleteTableContent,
         "Delete all exported data"},
        {&g_strDbParts, "DbPartitioningDlg", 3, "Title", &g_strDbParts.Title, "DB Partitioning", "SizeMB",
         &g_strDbParts.SizeMB, "Size MB(>=100)"},
        {&g_strCloud, "Cloud", 21, "Title", &g_strCloud.Title, "Quelm Cloud",
         "NoCellsFromCloudDatabaseWereSelected", &g_strCloud.NoCellsFromCloudDatabaseWereSelected,
         "No datacells from cloud were selected"},
    };
}

// A default text as a language file load gives it back: the file's line marks decoded.
QString Decoded(QString text) {
    text.replace(QLatin1String("<CR>"), QLatin1String("\r"));
    text.replace(QLatin1String("<LF>"), QLatin1String("\n"));
    return text;
}

} // namespace

TEST(StrSectionsDbSettings, EachSectionHasItsEntriesInOrderWithItsMembers) {
    for (const SectionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const CStrSection& s = *c.section;
        EXPECT_EQ(s.GetName(), QLatin1String(c.name));
        const std::vector<TextEntry>& entries = s.GetEntries();
        ASSERT_EQ(entries.size(), c.count);

        EXPECT_EQ(entries.front().key, QLatin1String(c.firstKey));
        EXPECT_EQ(entries.front().target, c.firstMember);
        EXPECT_EQ(entries.front().defaultText, c.firstText);
        EXPECT_EQ(entries.back().key, QLatin1String(c.lastKey));
        EXPECT_EQ(entries.back().target, c.lastMember);
        EXPECT_EQ(entries.back().defaultText, c.lastText);

        // Language files match keys without regard to case, so keys must differ also then;
        // every entry fills a member of its own.
        QSet<QString> keys;
        std::vector<const QString*> members;
        for (const TextEntry& e : entries) {
            EXPECT_FALSE(keys.contains(e.key.toLower())) << e.key.toStdString();
            keys.insert(e.key.toLower());
            members.push_back(e.target);
        }
        std::sort(members.begin(), members.end());
        EXPECT_EQ(std::adjacent_find(members.begin(), members.end()), members.end());
    }
}

TEST(StrSectionsDbSettings, MembersHoldTheirDefaultsAsWrittenBeforeAnyLoad) {
    for (const SectionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (const TextEntry& e : c.section->GetEntries())
            EXPECT_EQ(*e.target, e.defaultText) << e.key.toStdString();
    }
    // Texts with escapes, quotes, non-ASCII characters, derived or unusual wording.
    struct Text {
        const QString& member;
        QString expected;
    };
    const std::vector<Text> texts = {
        {g_strGlobalSettings.Msg_LngReqRestart,
         "Language will be changed after restarting Orvex.<LF>Restart now?"},
        {g_strGlobalSettings.TstEmlWBSnd,
         "The test email will be sent to the following addresses:\n %s.\n\n Do you wish to continue?"},
        {g_strGlobalSettings.Msg_InvalidEmail, "Email address \"%s\" is not valid!"},
        {g_strGlobalSettings.Msg_NoVirtualUExe,
         "File .\\bin\\VirtualUnit.exe was not found in selected folder. "
         "Please check Zemo4 Pro VirtualUnit root directory."},
        {g_strGlobalSettings.QuelmLimLevel_MEDIUM, QString::fromUtf8("Medium(\u221A2)")},
        {g_strGlobalSettings.WaterfallAngle, QString::fromUtf8("Angle [\u00B0]")},
        {g_strHTML_Protocol.Basic_DateTime, "Date\\Time"},
        {g_strHTML_Protocol.RepMachIsOkCheck, "YES (&nbsp;) NO (&nbsp;) NA (&nbsp;)"},
        {g_strHTML_Protocol.Report_SpecPeak, "Spec. Peaks"},
        {g_strMenu.FindSidebands, "Find Sideb"},
        {g_strMenu.Page_Rep_MachRepOpen, "Page_Rep_MachRepOpen"},
        {g_strMenu.Tree_TimeIntervalExport, "Time Interval Export"},
        {g_strMenu.QuelmCloud, "Quelm Cloud"},
        {g_strDb.Subtype_BEARING_TIME, "BEARING TIME"},
        {g_strDb.Subtype_Delvan, "Delvan"},
        {g_strDb.DriverMysqlNotInstalled,
         "MySQL database driver is not installed.\r\nTo use MySQL please download and install "
         "'mysql-connector-c++-8.0.XX-win32.msi' from following URL and restart Orvex"},
        {g_strK350Text.Prox_VDC, "Gap_VDC"},
        {g_strK350Text.FullDataMemFmt,
         "Measuring all data in this route will probably exceed Corrin memory size (%s%%)\r\nContinue?"},
        {g_strDataReduceDlg.Msg_RedThnErr, "Value of \"%s - %s\" parameter must be lower than \"%s - %s\""},
        {g_strT516InstrDlg.Msg_ResetRegulQst, "Do you really want to  reset regulators?"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.member, t.expected);
}

TEST(StrSectionsDbSettings, RegisteredOnceEachInTheCatalogueOrder) {
    SetStrMessageSink([](const QString&, const QString&) {}); // test sections elsewhere change the count
    CStrManager manager;
    manager.RegisterAllSections();
    SetStrMessageSink({});
    std::vector<CStrSection*> registered;
    manager.GetSections(registered);

    qsizetype previous = -1;
    for (const SectionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::count(registered.begin(), registered.end(), c.section), 1);
        const qsizetype at = std::find(registered.begin(), registered.end(), c.section) - registered.begin();
        EXPECT_GT(at, previous);
        previous = at;
    }
}

TEST(StrSectionsDbSettings, NewLanguageFileLoadsBackTheSameTexts) {
    testsupport::TempFolder dir;
    const QString path = dir.file("eng.lng");

    // Loading changes the global members; they get their texts back at the end.
    std::map<QString*, QString> before;
    CStrManager manager;
    for (const SectionCase& c : Cases()) {
        manager.RegisterSection(c.section);
        for (const TextEntry& e : c.section->GetEntries())
            before[e.target] = *e.target;
    }
    manager.SaveLanguageFile(path);

    for (auto& [member, text] : before)
        *member = QStringLiteral("changed");
    manager.LoadLanguageFile(path);
    EXPECT_EQ(manager.GetLanguageFile(), path);
    for (const SectionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (const TextEntry& e : c.section->GetEntries())
            EXPECT_EQ(*e.target, Decoded(e.defaultText)) << e.key.toStdString();
    }
    // The one default of these sections that holds the file's line mark comes back decoded.
    EXPECT_EQ(g_strGlobalSettings.Msg_LngReqRestart,
              QStringLiteral("Language will be changed after restarting Orvex.\nRestart now?"));

    for (auto& [member, text] : before)
        *member = text;
}
