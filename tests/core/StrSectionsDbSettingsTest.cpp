/*
 * Checks a group of text sections against literal names, entry counts, end keys and default texts,
 * then their place in the catalogue and a round trip through a language file. Every test walks the
 * table built by Cases(), whose rows point at the global section objects and their members, not at
 * copies. Since these globals are shared between tests, a load that changes them has to be undone:
 * the defaults test expects the texts as first written, so the round trip restores them through a
 * guard.
 */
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
#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// In the order in which the catalogue registers them.
std::vector<SectionCase> Cases() {
    // Each row gives the section, its name in the language file, its number of entries, the key
    // and default of its first and last entry, and the addresses of those two members. The file
    // name can differ from the variable: g_strInfoDlg is "AboutDlg" and g_strDbParts is
    // "DbPartitioningDlg". A text added in the middle of a section changes only the count here;
    // one added at either end also changes the key, default and address. Rows must stay in order,
    // as the registration test compares against them.
    return {
        {&g_strDb, "Database", 123, "DatabaseName", "Database name", "MoveDataNotWhole",
         "Move Data is incomplete: these cells still hold some or all of the data to be moved, and their "
         "destination cells may hold a copy of it already:",
         &g_strDb.DatabaseName, &g_strDb.MoveDataNotWhole},
        {&g_strMenu, "Menu", 184, "Tree", "Tree", "Pellan_CreateMachines", "Create Machines", &g_strMenu.Tree,
         &g_strMenu.Pellan_CreateMachines},
        {&g_strNewDbSQLiteDlg, "NewDbSQLiteDlg", 8, "Title", "New Route Tree", "DefDbName", "New_Tree",
         &g_strNewDbSQLiteDlg.Title, &g_strNewDbSQLiteDlg.DefDbName},
        {&g_strAttacheDbSQLiteDlg, "AttacheDbSQLiteDlg", 3, "WndCpt", "Add SQLite", "LocationStat",
         "Location:", &g_strAttacheDbSQLiteDlg.WndCpt, &g_strAttacheDbSQLiteDlg.LocationStat},
        {&g_strOpenDbDlg, "OpenDbDlg", 23, "Title", "Open Tree", "Error_CantDeleteRunningOnline",
         "Can't delete tree, online data collection is running.", &g_strOpenDbDlg.Title,
         &g_strOpenDbDlg.Error_CantDeleteRunningOnline},
        {&g_strRouteName, "RouteName", 4, "NewRouteCreation", "New route creation", "RouteName", "Route Name",
         &g_strRouteName.NewRouteCreation, &g_strRouteName.RouteName},
        {&g_strInstr, "Instr", 42, "Name", "Name", "NoAnalyserDataFmt",
         "%s holds none of the %s's folders: there is no measured data to receive yet. Routes can be sent to "
         "it.",
         &g_strInstr.Name, &g_strInstr.NoAnalyserDataFmt},
        {&g_strK350Text, "K350", 48, "K350", "K350-M", "FoundOnUsb", "..found on USB", &g_strK350Text.K350,
         &g_strK350Text.FoundOnUsb},
        {&g_strInfoDlg, "AboutDlg", 2, "Dlg_Title", "About", "Version", "Version", &g_strInfoDlg.Dlg_Title,
         &g_strInfoDlg.Version},
        {&g_strHTML_Protocol, "HTML_Protocol", 125, "SelectRepCols", "Select report columns",
         "ProtocolFailed", "Generating the report failed..", &g_strHTML_Protocol.SelectRepCols,
         &g_strHTML_Protocol.ProtocolFailed},
        {&g_strGlobalSettings, "GlobalSettings", 188, "WaterfallMaxSigCnt", "Maximum Number of Readings",
         "SetRouteWndPositions", "Set the positions of the route window",
         &g_strGlobalSettings.WaterfallMaxSigCnt, &g_strGlobalSettings.SetRouteWndPositions},
        {&g_strOneParDlg, "OneParamDlg", 8, "Msg_PswdNotMatch", "Passwords do not match!", "Msg_ClNtFndInTlr",
         "It was not possible to set the GAP ref. in %d cells.\nNot including measurement with date within "
         "tolerance "
         "(%s, %ds).",
         &g_strOneParDlg.Msg_PswdNotMatch, &g_strOneParDlg.Msg_ClNtFndInTlr},
        {&g_strT516InstrDlg, "T516InstrDlg", 53, "RestartUnit", "Unit Restart", "Msg_UnitsNotSavedLost",
         "The units were not saved: the connection to the server was lost.", &g_strT516InstrDlg.RestartUnit,
         &g_strT516InstrDlg.Msg_UnitsNotSavedLost},
        {&g_strOrvexMdCom, "OrvexKxCom", 37, "StartOnline", "Starting data collection",
         "ErrQuelmKxServicePortHeld", "QuelmKx service is not running: another program holds its port %d",
         &g_strOrvexMdCom.StartOnline, &g_strOrvexMdCom.ErrQuelmKxServicePortHeld},
        {&g_strRouteResultDlg, "RouteResultDlg", 9, "Caption", "Result", "Status_Error", "Error",
         &g_strRouteResultDlg.Caption, &g_strRouteResultDlg.Status_Error},
        {&g_strOnline_ViewActual, "Online_ViewActual", 17, "Initialization", "Initialization...",
         "MachineSpeedOutOfBounds", "Machine speed out of bounds", &g_strOnline_ViewActual.Initialization,
         &g_strOnline_ViewActual.MachineSpeedOutOfBounds},
        {&g_strDataReduceDlg, "DataReduceDlg", 38, "DlgCaption", "Data Reduction", "Test_CannotWriteFileFmt",
         "Could not write file %s.", &g_strDataReduceDlg.DlgCaption,
         &g_strDataReduceDlg.Test_CannotWriteFileFmt},
        {&g_strReadableStaticsDlg, "ReadableStaticsDlg", 4, "Title", "Export static data",
         "DeleteTableContent", "Delete all exported data", &g_strReadableStaticsDlg.Title,
         &g_strReadableStaticsDlg.DeleteTableContent},
        {&g_strDbParts, "DbPartitioningDlg", 3, "Title", "DB Partitioning", "SizeMB", "Size MB(>=100)",
         &g_strDbParts.Title, &g_strDbParts.SizeMB},
        {&g_strCloud, "Cloud", 21, "Title", "Quelm Cloud", "NoCellsFromCloudDatabaseWereSelected",
         "No datacells from cloud were selected", &g_strCloud.Title,
         &g_strCloud.NoCellsFromCloudDatabaseWereSelected},
    };
}

} // namespace

TEST(StrSectionsDbSettings, EachSectionHasItsEntriesInOrderWithItsMembers) {
    // Keys of a section must differ in more than case. The file does not tell "Copy" from "copy":
    // two such keys would share one line, and after a load both members would hold the text
    // written last.
    for (const SectionCase& c : Cases())
        CheckSection(c, {.keysDifferInAnyCase = true});
}

// Relies on no earlier test leaving loaded texts in the globals. A load would already turn the
// "<LF>" in Msg_LngReqRestart into a line break, and the comparison with the undecoded default
// would fail.
TEST(StrSectionsDbSettings, MembersHoldTheirDefaultsAsWrittenBeforeAnyLoad) {
    for (const SectionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // An entry's target points at the member it fills. This loop finds members that no longer
        // hold their default, but not a wrongly worded default, because both sides come from the
        // same entry. The literal texts below cover that for the wordings that are easiest to get
        // wrong.
        for (const TextEntry& e : c.section->GetEntries())
            EXPECT_EQ(*e.target, e.defaultText) << e.key.toStdString();
    }
    // Texts with escapes, quotes, non-ASCII characters, derived or unusual wording.
    CheckTexts({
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
    });
}

// Registers the whole catalogue in a manager of its own, so the sections held by g_strManager play
// no part in the result.
TEST(StrSectionsDbSettings, RegisteredOnceEachInTheCatalogueOrder) {
    // The sink is shared by the whole program. It has to be in place before RegisterAllSections,
    // which may report through it, and is taken away right after, so that later tests do not lose
    // their messages.
    SetStrMessageSink([](const QString&, const QString&) {}); // test sections elsewhere change the count
    CStrManager manager;
    manager.RegisterAllSections();
    SetStrMessageSink({});
    std::vector<CStrSection*> registered;
    manager.GetSections(registered);

    // The list also holds sections that this table does not name, such as the tree sections, so
    // its size cannot simply be compared with the number of rows.
    CheckRegisteredOnceInOrder(registered, Cases());
}

TEST(StrSectionsDbSettings, NewLanguageFileLoadsBackTheSameTexts) {
    testsupport::TempFolder dir;
    const QString path = dir.file("eng.lng");

    // Loading changes the global members; they get their texts back at the end.
    const SectionTextsGuard guard(Cases());
    // Declared after the guard and so destroyed before it: the texts are restored once this
    // manager is gone. As a local manager it writes only the sections registered on the next line.
    CStrManager manager;
    RegisterSections(manager, Cases());
    // Saving writes what the members hold at this moment, not the stored defaults, so it has to
    // come before any load.
    manager.SaveLanguageFile(path);

    // Decoded turns a default into the text expected after the load. Real line breaks survive too:
    // the "\r\n" in DriverMysqlNotInstalled is written as "<CR><LF>" and read back as "\r\n".
    CheckReloadGivesDefaults(manager, path, Cases(), Decoded);
    // Shows that the file was really read. A missing file would also leave decoded defaults in the
    // members, but the manager would then report an empty path.
    EXPECT_EQ(manager.GetLanguageFile(), path);
    // The one default of these sections that holds the file's line mark comes back decoded.
    EXPECT_EQ(g_strGlobalSettings.Msg_LngReqRestart,
              QStringLiteral("Language will be changed after restarting Orvex.\nRestart now?"));
}
