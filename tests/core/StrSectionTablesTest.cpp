/*
 * Checks the program's global text sections against a table of expected names and texts, and
 * through CStrManager against language files. Sections() is the shared reference: its rows drive
 * the check of the defaults, the registration order, the setup of the managers and the comparison
 * with a saved file. Two tests look texts up by key straight from the section objects, with
 * Member() and Text(), while the file tests write or save a file in a directory of the test and
 * then look at the same global objects. Since a loaded file changes those globals, the fixture
 * holds a guard over the sections around each test body.
 */
#include "core/StrSection.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrConfirmVal.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataViewer.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrFreqFamily.h"
#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrGearDefPlanetDlg.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrHistory.h"
#include "core/texts/StrIconsDld.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimits.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrNotes.h"
#include "core/texts/StrOrdaTexts.h"
#include "core/texts/StrOrvexDb.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrProperties.h"
#include "core/texts/StrReference.h"
#include "core/texts/StrRibbon.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "core/texts/StrRouteReport.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrSmallDlgs.h"
#include "core/texts/StrTab.h"
#include "core/texts/StrUnits.h"
#include "core/texts/StrUpdate.h"

#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

// The sections in the order of their registration.
const std::vector<SectionCase>& Sections() {
    // A row gives the section object, its name as the header in a language file, a number, and two
    // keys with their default texts. The name need not follow the object: g_strIconsDld stands
    // under "IconsDlg" and g_strSmallDlgs under "SmallDialogs". The order of the rows matters,
    // because the registration test and the saved file test compare position by position, so a new
    // section needs its row at the place where it is registered. The table is built at the first
    // call and shared by reference afterwards.
    static const std::vector<SectionCase> cases = {
        {&g_strOrdaTexts, "strOrdaTexts", 4, "OrderOr12110", "1/2 1-10", "OrderOr15", "1-5"},
        {&g_strNotes, "strNotes", 9, "NotesDelete", "Delete the note?", "msgTooLongNote", "note is too long"},
        {&g_strCursors, "Cursors", 23, "Cursor", "Cursor", "CurBehavior_move", "Drag and Drop"},
        {&g_strGridType, "GridType", 4, "Comlete", "Horizontal + Vertical", "None", "None"},
        {&g_strRibbon, "Ribbon", 42, "RIB_CUSTOMIZE", "Customize Quick Access Toolbar...",
         "KB_MSG_DEFAULTVIEW", "Default view"},
        {&g_strSensorDlg, "SensorDlg", 23, "Title", "Sensors Setting", "Comment", "Comment"},
        {&g_strTab, "Tab", 28, "EditTabName", "Enter Plot Tab Name", "OpenKeptPagesFmt",
         "The program was ended while pages of database '%s' were not saved: %s.\nDo you want to open "
         "them again? No discards them."},
        {&g_strFreqFamily, "FreqFamily", 5, "Msg_FamErr_OK", "Everything is alright", "Msg_FamErr_AlrdExs",
         "Peak is already included in another family"},
        {&g_strConfirmVal, "ConfirmVal", 5, "InfoCpt", "Info", "DcNotesUnconfirmText",
         "Confirmation was removed from Data Cell %s"},
        {&g_strHistory, "History", 7, "DateTime", "Date/Time", "DeleteMsgTxt",
         "Do you really want to delete item(s)?"},
        {&g_strIconsDld, "IconsDlg", 23, "WndCpt", "Icon Setting", "ImageName", "Name"},
        {&g_strPageItems, "PageItems", 9, "Edit", "Edit", "MoveToFront", "Move To Front"},
        {&g_strUnits, "Units", 20, "Order", "Order", "UserUnitCpt", "Enter User Unit"},
        {&g_strLimitsPack, "LimitsPack", 15, "LimitsPack", "Limits Pack", "Msg_LimIsDefDisp",
         "Limits are already defined, but they are disabled. Enable limits now?"},
        {&g_strGraphViewType, "GraphViewType", 38, "Amplitude", "Amplitude", "ThermoPlusPhoto",
         "Thermo + Photo"},
        {&g_strLabel, "Labels", 24, "AddLabel", "Add Label", "Msg_NoDefCycleLabels",
         "No exist labels between would be to switch."},
        {&g_strImportDlg, "ImportDlg", 15, "MDBTitle", "Import Orvex2011 MDB", "LogNotOpenedFmt",
         "No program could be started to open the conversion log %s. It reads:\n\n%s"},
        {&g_strRouteParamsDlg, "RouteParamsDlg", 14, "Title", "Route Parameters", "DispParamDlg",
         "Show Parameters Dialog"},
        {&g_strRouteReport, "RouteReport", 16, "machine_not_found", "machine not found",
         "bumptestpointnotsupported", "bump test point is not supported"},
        {&g_strOrvexDb, "OrvexDb", 8, "Msg_EmptDbName", "Please enter database name (Orvex).",
         "Msg_RemUnsfSqlName",
         "Database name (SQL Server) include unsafe characters, like: %s. \nPlease replace this characters."},
        {&g_strGearDefDlg, "GearDefDlg", 20, "Caption", "Simple Gearbox",
         "Msg_GearRatioXWillSetToSelectedItemsFmt", "Gear Ratio %s will be set to selected tree item(s)"},
        {&g_strGearDefPlanetDlg, "GearDefPlanetDlg", 27, "Caption", "Planetary Gearbox",
         "Msg_GearRatioXWillSetToSelectedItemsFmt", "Gear Ratio %s will be set to selected tree item(s)"},
        {&g_strLimits, "Limits", 20, "IsoGroup", "Group %d", "MsgLimZeroQu",
         "Do you really want to insert a limit value 0.0?\n\nIf you did not enter this number, make sure you "
         "use "
         "the correct decimal separator."},
        {&g_strDelvan, "Delvan", 13, "Machine", "Machine", "DelvanSeverities", "Delvan Severities"},
        {&g_strUpdate, "Update", 14, "OrvexUpdate", "Orvex Update", "Msg_RunOnlProj",
         "Data collection in these projects is running: \n%s\n\nBefore starting the update, first stop all "
         "running data collection."},
        {&g_strExpImp, "ExpImp", 94, "ExportToCsv", "Export to CSV", "CsvExp_StoppedLost",
         "The export stopped: the connection to the server was lost. What was exported before it stays."},
        {&g_strReference, "Reference", 5, "Tolerance", "Tolerance", "NoAgainSv",
         "Don't show again (next time use this setting)"},
        {&g_strProperties, "Properties", 33, "PropWizard", "Properties Wizard", "Desc_BeltPulley",
         "If the tree item has belt drive, enter here diameter of output pulley and length of belt."},
        {&g_strDataViewer, "DataViewer", 10, "DataViewer", "Data Viewer", "NoOpenerFmt",
         "No program could be started to open %s."},
        {&g_strSmallDlgs, "SmallDialogs", 3, "LinearRegression", "Linear Regression", "LineParamEquat",
         "Parametric equation of a line"},
        {&g_strCommonDb, "CommonDb", 5, "EnableDbConvert", "Enable DB Conversion", "MsgDbConvertIsDsbl",
         "The database is in an older format. Conversion of the database to a newer format is disabled by "
         "user. "
         "\n\nYou can enable the conversion in Tree/Open Dialog/Mouse right click/Enable DB Conversion."},
    };
    return cases;
}

// The member that receives the text of the key, or null.
const QString* Member(const CStrSection& section, const char* key) {
    // A linear search in the order of the entries, so with a duplicate key the first entry wins.
    for (const TextEntry& e : section.GetEntries()) {
        // The comparison is exact in case, unlike the loading of a language file, where "[labels]"
        // and "addlabel" reach the AddLabel text.
        if (e.key == QLatin1String(key))
            return e.target;
    }
    // Null lets a caller tell an unknown key from a member whose text is empty.
    return nullptr;
}

// Gives the current text of a key by value. An unknown key gives a readable marker in place of a
// null dereference, so a mistyped "Simpel" shows up in the failed comparison as "(no key Simpel)".
QString Text(const CStrSection& section, const char* key) {
    const QString* member = Member(section, key);
    return member ? *member : QStringLiteral("(no key %1)").arg(QLatin1String(key));
}

// Fixture for the tests that read or change the global sections. GoogleTest builds a new object of
// it for each test, so the guard starts before the test body and ends after it.
class StrSectionTables : public LanguageFileTest {
protected:
    // Built after the base class part and destroyed before it, so it lives wholly within the setup
    // of LanguageFileTest. It covers the sections of the table; a section without a row there is
    // not handed to it.
    const SectionTextsGuard guard{Sections()};
};

} // namespace

// Runs the shared check on each row, with the option that default texts must not be empty. No
// manager or file takes part, so this looks at the sections as the program constructs them.
TEST_F(StrSectionTables, EachSectionHasItsEntriesAndDefaults) {
    for (const SectionCase& c : Sections())
        CheckSection(c, {.defaultsNotEmpty = true});
}

// Pins texts that are easily changed by mistake: keys whose text says something else ("Simple"
// gives "Single"), unusual spelling, double spaces, tabs and line breaks. The comparison is exact,
// so a change of such a default needs the same change here.
TEST_F(StrSectionTables, DefaultTextsKeepTheirOddities) {
    struct Case {
        const CStrSection* section;
        const char* key;
        QString text;
    };
    // Neighbouring literals are joined without anything between them, so the line breaks in this
    // source are not part of the texts: "Do you " "wish to " "continue?" reads "Do you wish to
    // continue?". Only written escapes count, as in "Directly " "\tmeasured", which gives a space
    // followed by a tab.
    const std::vector<Case> cases = {
        {&g_strCursors, "Simple", "Single"},
        {&g_strLabel, "DisplayElm", "Induction Motor"},
        {&g_strGraphViewType, "Dependency", "Y Unit Relation"},
        {&g_strGraphViewType, "PhsDiffAmplFracCoher",
         QStringLiteral("\u03A6B-\u03A6A; B/A; Coherence")}, // the Greek capital phi
        {&g_strExpImp, "msgNoSelData",
         "Selected tree items do not contain data or do not suport export function"},
        {&g_strExpImp, "LastDateCnt", "Last (day/month/year..)"},
        {&g_strExpImp, "msgNoSelDelAll",
         "No conditions are selected in the dialog. If you continue, you may delete all data. \n\n Do you "
         "wish to "
         "continue?"},
        {&g_strLimitsPack, "Msg_DeleteLimPck", "Do yout really want to delete Limits?"},
        {&g_strLimits, "Grp4Desc",
         "Pumps with multivane impeller and with integrate driver with rated power above 15 kW."},
        {&g_strProperties, "Desc_DefSpd",
         "It is the value, which is used when the speed is not measured directly by tacho. Directly "
         "\tmeasured speed "
         "value by tacho value has always the highest priority and it is used over the Default speed. The "
         "Default "
         "Speed is always the speed on the OUTPUT of tree item.\n\n[ Number ] - directly entered speed value "
         "(e.g. "
         "3000 RPM).\n\n< None > - speed is undefined or inherited from the tree item above.\n\n< Detected > "
         "- if "
         "the option is selected on machine item and a measuring instrument supports speed detection(Zemo3, "
         "Zemo4), "
         "then the speed detection is used.It means the user will define it before reading(manually or by "
         "measurement).\n\n< Manually Entered > - the manually entered speed is required before measurements "
         "on "
         "machine(Zemo3, Zemo4)."},
        {&g_strProperties, "Desc_GearRatio",
         "It enables to define the ratio between the input and output speed of tree item. For example when "
         "the "
         "input speed  is 1500 RPM and output speed is 525 RPM, then the ratio is 0.35. If more gear ratios "
         "are "
         "over the point, then ratio are used step by step for speed calculation on each tree item.\n\nE.g. "
         "Let "
         "suppose gearbox with 3 gears. The tacho is mounted on the 2nd gear output shaft. Then the Gear "
         "factor "
         "enables to get correct speed also on input and output shaft of gearbox.\n\nE.g.the default speed "
         "is "
         "defined in the motor item and the reading is taken on gearbox output.The gear ratio enables to get "
         "correct speed value on all lower tree items."},
        {&g_strProperties, "Desc_GearBox",
         "If the tree item is a gearbox, enter all its stages. For each stage you nedd to enter Input shaft "
         "teeth "
         "and Output shaft teeth. As a result, they are generated labels on forcing frequencies.\n\nSPD X - "
         "speed "
         "of stage X\nGMF X - Gear Mesh Frequency\nHTF X - Hunting Tooth Frequency"},
        {&g_strRibbon, "CD_BTN_SHOW_QAT", "S&how Quick Access Toolbar below the Ribbon"},
        {&g_strRouteReport, "fmt_datacell_not_found", "datacell %d(%s) not found"},
        {&g_strTab, "AddText", "Add text box"},
        {&g_strUnits, "SpeedShort", "Speed"},
        {&g_strUnits, "useFromGlobal", "< Use from global - %s >"},
        {&g_strUpdate, "NoThaks", "No, thank you"},
        {&g_strUpdate, "DownlProg", "Downloading.. %s%%"},
        {&g_strUpdate, "NewVerInfo",
         "Orvex %s is now available - you have version %s.\r\n Would you like to update it now?"},
        {&g_strUpdate, "Msg_CanUpdtNow",
         "Orvex update has been successfully downloaded (%s).\r\n\r\nDo you want to install the update "
         "now?\r\nThe "
         "Orvex will be closed automatically!"},
    };
    for (const Case& c : cases) {
        // Names the key in a failure, since the compared line is the same for all cases.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Text(*c.section, c.key), c.text);
    }
    // Compares addresses, not texts: the key "AddText" must be bound to the member AddTextBox,
    // whose name differs. An unknown key would give null and fail as well.
    EXPECT_EQ(Member(g_strTab, "AddText"), &g_strTab.AddTextBox);
    // Both gear sections have the key "Caption", so this makes sure the planetary one is bound to
    // its own member.
    EXPECT_EQ(Member(g_strGearDefPlanetDlg, "Caption"), &g_strGearDefPlanetDlg.Caption);
}

// The only test here that uses RegisterAllSections(), the others register the rows of the table
// themselves. It thereby ties the table to the manager's own list: a section missing, added or
// moved on one side alone shows here.
TEST_F(StrSectionTables, RegisteredOnceEachInTheirOrder) {
    CStrManager manager;
    manager.RegisterAllSections();
    std::vector<CStrSection*> registered;
    manager.GetSections(registered);

    CheckRegisteredOnceInOrder(registered, Sections());
    // The order check looks at the resulting list; this one looks at the messages, where a
    // repeated registration may show without changing that list. The messages are printed on
    // failure.
    EXPECT_FALSE(messages.join('\n').contains("2nd reg section")) << messages.join('\n').toStdString();
}

// Loads a partial German file and checks which texts changed and which stayed. Keys shared by
// sections, such as None, Trend and Caption, must change only under their own header. A
// translation whose placeholders do not fit the default is refused and the default stays:
// "Datenzelle %d fehlt" lacks the %s of "datacell %d(%s) not found".
TEST_F(StrSectionTables, LanguageFileReplacesTextsByKeyWithinTheirSection) {
    const QString path = dir.file("de.lng");
    // An assertion that ends the test, because without the file the checks below would only report
    // unchanged defaults. The file also holds a key that Tab does not have, and "<LF>" as the
    // written form of a line break.
    ASSERT_TRUE(WriteLanguageFile(
        path, QStringLiteral("[GearDefDlg]\r\nCaption=Einfaches Getriebe\r\n"
                             "[Cursors]\r\nNone=Keine\r\nTrend=Trendcursor\r\n"
                             "[GridType]\r\nHorizontal=Waagerecht\r\n"
                             "[Units]\r\nSpeed=Drehzahl\r\nSpeedShort=Drz.\r\n"
                             "[Update]\r\nDownlProg=Herunterladen.. %s%%\r\n"
                             "[ExpImp]\r\nmsgDelSelRec=%s Messwerte l\u00f6schen?\r\n"
                             "[Limits]\r\nIsoGroup=Gruppe\r\n"
                             "[RouteReport]\r\nfmt_datacell_not_found=Datenzelle %d fehlt\r\n"
                             "[Properties]\r\nMsg_CpInfo=%d Zellen, %d unpassend\r\n"
                             "InfoSelAndOk=Eins<LF>Zwei\r\n"
                             "[labels]\r\naddlabel=Beschriftung hinzuf\u00fcgen\r\n"
                             "[Tab]\r\nAddText=Textfeld\r\nCaption=not a key of Tab\r\n"
                             "[strNotes]\r\nNotesDelete=Notiz l\u00f6schen?\r\n"
                             "[IconsDlg]\r\nWndCpt=Symbol\r\n"
                             "[SmallDialogs]\r\nLinearRegression=Lineare Regression\r\n"
                             "[strOrdaTexts]\r\nOrderOr15=1 bis 5\r\n"
                             "[OrvexDb]\r\nMsg_RemUnsfOrvexName=Unsichere Zeichen: %s\r\n")));
    CStrManager manager;
    // Comes before the load, so that the manager knows the sections whose members the file's texts
    // go to.
    RegisterSections(manager, Sections());
    manager.LoadLanguageFile(path);

    // Reads the members directly after the load, not by key, which also proves that each key
    // listed in the file reaches the intended member. Some rows guard against loose matching:
    // WndCpt changes while WndCpt_item stays, and OrderOr15 changes while OrderOr110 stays.
    CheckTexts({
        {g_strGearDefDlg.Caption, "Einfaches Getriebe"},
        {g_strGearDefPlanetDlg.Caption, "Planetary Gearbox"}, // same key, other section
        {g_strCursors.None, "Keine"},
        {g_strGridType.None, "None"},
        {g_strGridType.Horizontal, "Waagerecht"},
        {g_strReference.Horizontal, "Horizontal"},
        {g_strCursors.Trend, "Trendcursor"},
        {g_strGraphViewType.Trend, "Trend"},
        {g_strUnits.Speed, "Drehzahl"},
        {g_strUnits.SpeedShort, "Drz."},
        {g_strUpdate.DownlProg, "Herunterladen.. %s%%"},
        {g_strExpImp.msgDelSelRec, // one "%" of two: refused
         "%s readings from %s are matching the specified conditions. \n\nDo you want to delete them?"},
        {g_strLimits.IsoGroup, "Group %d"}, // no "%": refused
        {g_strRouteReport.fmt_datacell_not_found, "datacell %d(%s) not found"},
        {g_strProperties.Msg_CpInfo, "%d Zellen, %d unpassend"},
        {g_strProperties.InfoSelAndOk, "Eins\nZwei"},
        {g_strLabel.AddLabel, QStringLiteral("Beschriftung hinzuf\u00fcgen")}, // section and key in any case
        {g_strTab.AddTextBox, "Textfeld"},
        {g_strNotes.NotesDelete, QStringLiteral("Notiz l\u00f6schen?")},
        {g_strIconsDld.WndCpt, "Symbol"},
        {g_strIconsDld.WndCpt_item, "Icon Setting"},
        {g_strSmallDlgs.LinearRegression, "Lineare Regression"},
        {g_strOrdaTexts.OrderOr15, "1 bis 5"},
        {g_strOrdaTexts.OrderOr110, "1-10"},
        {g_strOrvexDb.Msg_RemUnsfOrvexName, "Unsichere Zeichen: %s"},
    });
    // Neither the refused translations nor the unknown key in Tab may leave a message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Saves the default texts to a new file, takes the file apart by hand to compare headers and keys
// with the sections, then loads it again. Parsing it here keeps the check of the layout
// independent of the manager's own reader.
TEST_F(StrSectionTables, SavedFileListsSectionsAndKeysInOrderAndReadsBack) {
    CStrManager manager;
    RegisterSections(manager, Sections());
    const QString path = dir.file("new.lng");
    manager.SaveLanguageFile(path);

    const QString text = ReadLanguageFile(path);
    // An empty result means the file could not be read in the expected encoding, and then nothing
    // below could be compared.
    ASSERT_FALSE(text.isEmpty()) << "a new file is UTF-16LE with byte-order mark";

    // Section names and keys as the file lists them.
    QStringList names;
    // Runs parallel to names: keys[i] holds the keys found under the header names[i].
    std::vector<QStringList> keys;
    // Splitting at real line ends is enough, because line breaks inside a text are written as <CR>
    // and <LF> and an entry so stays on one line.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith('[')) {
            // Cuts off both brackets: "[Units]" has 7 characters, and 5 from position 1 give
            // "Units".
            names << line.mid(1, line.size() - 2);
            // Grows together with names, so both lists keep the same length.
            keys.emplace_back();
        } else if (!keys.empty()) {
            // Cuts at the first "=", so a later one in the text does no harm. A line without "="
            // is kept whole, as left(-1) returns the full string, and then fails the comparison
            // with the section's keys. Lines before the first header are skipped by the condition
            // above, since back() needs a list to exist.
            keys.back() << line.left(line.indexOf('='));
        }
    }
    // Must stop the test on a difference, because the loop below indexes names and keys by the
    // rows of the table.
    ASSERT_EQ(names.size(), static_cast<qsizetype>(Sections().size()));
    for (size_t i = 0; i < Sections().size(); ++i) {
        const SectionCase& c = Sections()[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names[static_cast<qsizetype>(i)], QString::fromUtf8(c.name));
        QStringList expected;
        c.section->GetKeys(&expected);
        // Compares whole lists, so a missing, extra or moved key fails, and the trace tells the
        // section.
        EXPECT_EQ(keys[i], expected);
    }
    EXPECT_NE(text.indexOf(QStringLiteral(
                  "NewVerInfo=??Orvex %s is now available - you have version %s.<CR><LF> Would")),
              -1);

    // Read back, every text is its default again: line breaks, tabs and phi survive the file.
    CheckReloadGivesDefaults(manager, path, Sections());
}
