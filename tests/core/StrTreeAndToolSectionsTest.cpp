/*
 * Checks the sections of the tree windows, their dialogs and tools: names, entry counts, end keys,
 * selected wordings, registration order and a round trip through a language file. One static table
 * of cases drives the structural tests, and Make fills its rows from member pointers so that a row
 * cannot mix two section classes. The sections are globals that a load overwrites, so the fixture
 * holds a guard that puts their texts back after each test. Expected texts after a reload come
 * from Loaded, which applies to a default what saving and loading do to it.
 */
#include "core/StrSection.h"
#include "core/texts/StrAdditionalInfo.h"
#include "core/texts/StrAlertsDlg.h"
#include "core/texts/StrCTCInstrDlg.h"
#include "core/texts/StrMachLblDlg.h"
#include "core/texts/StrMachineReport.h"
#include "core/texts/StrNimbetDlg.h"
#include "core/texts/StrPellan.h"
#include "core/texts/StrRoute.h"
#include "core/texts/StrSetSpeedDlg.h"
#include "core/texts/StrSpecRefDlg.h"
#include "core/texts/StrSyncDlg.h"
#include "core/texts/StrTabImage.h"
#include "core/texts/StrTimeIntervalExportDlg.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreeAdvisorDlg.h"
#include "core/texts/StrTreeCopy.h"
#include "core/texts/StrTreeDlg.h"
#include "core/texts/StrTreeGroupsDlg.h"
#include "core/texts/StrTreeMachine.h"
#include "core/texts/StrTreeMarksDlg.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "core/texts/StrTreePopup.h"
#include "core/texts/StrTreeProtocol.h"
#include "core/texts/StrTreeSpeedDlg.h"
#include "core/texts/StrTremory.h"

#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// A case whose members must lie inside the section object.
template <class S>
SectionCase Make(S& s, const char* name, size_t count, QString S::*first, const char* firstKey,
                 const char* firstText, QString S::*last, const char* lastKey, const char* lastText) {
    // S is deduced from the object and from both member pointers, so a member of another section's
    // class does not compile. The section is taken by reference because the row keeps addresses
    // inside it; with a copy they would dangle after the return. sizeof(S) gives the range in
    // which both members must lie.
    return {&s, name, count, firstKey, firstText, lastKey, lastText, &(s.*first), &(s.*last), sizeof(S)};
}

// The sections of the tree windows, tree item dialogs and tools, in registration order.
// clang-format off
const std::vector<SectionCase>& StrTreeAndToolSectionsCases()
{
    // Built once, at the first call. The names are those of the language file and must be kept
    // letter by letter, even where they look odd: "strTreePage " ends in a blank and belongs to
    // strTreeProtocol, and "TreeAdVisorDlg" has a capital V. Another spelling would look for
    // another section in existing files.
    static const std::vector<SectionCase> cases = {
        Make(g_strRoute, "Route", 16,
         &strRoute::Route, "Route", "Route : '%s'",
         &strRoute::FilterItems, "FilterItems", "Filter items..."),
        Make(g_strTreeProtocol, "strTreePage ", 10,
         &strTreeProtocol::OverwritePageFmt, "OverwritePageFmt", "Overwrite Page '%s'?",
         &strTreeProtocol::OpenOnStartup_ListShortcut, "OpenOnStartup_ListShortcut", "X"),
        Make(g_strTreeDlg, "TreeDlg", 31,
         &strTreeDlg::Title, "Title", "Tree Item Properties",
         &strTreeDlg::MsgUsrBearingsIsEmpty, "MsgUsrBearingsIsEmpty",
         "Bearings library is empty. Go to main menu Tools/Bearings and add some bearings."),
        Make(g_strTreeNotesDlg, "TreeNotesDlg", 24,
         &strTreeNotesDlg::Date, "Date", "Date",
         &strTreeNotesDlg::Msg_MultiInsert, "Msg_MultiInsert",
         "You have selected several tree items. Are you sure you want to insert a new note into all tree elements?"),
        Make(g_strTreeMarksDlg, "TreeMarksDlg", 26,
         &strTreeMarksDlg::Id, "Id", "Id",
         &strTreeMarksDlg::DeletePrevGearLabelPrompt, "DeletePrevGearLabelPrompt", "Delete previous gear labels?"),
        Make(g_strTreeGroupsDlg, "TreeGroupsDlg", 3,
         &strTreeGroupsDlg::Name, "Name", "Name",
         &strTreeGroupsDlg::DeleteConfirmFmt, "DeleteConfirmFmt", "Do you really want to delete group '%s'?"),
        Make(g_strTreePopup, "TreePopup", 31,
         &strTreePopup::View, "View", "View",
         &strTreePopup::FindDatacellId, "FindDatacellId", "Find data cell by id"),
        Make(g_strTreeSpeedDlg, "TreeSpeedDlg", 24,
         &strTreeSpeedDlg::Property, "Property", "Property",
         &strTreeSpeedDlg::Location_Various, "Location_Various", "Various"),
        Make(g_strTreeCopy, "TreeCopy", 16,
         &strTreeCopy::CopyTree, "CopyTree", "Copy Tree",
         &strTreeCopy::Msg_cmdUnaval, "Msg_cmdUnaval", "Command unavailable"),
        Make(g_strTreeAction, "TreeAction", 26,
         &strTreeAction::msgNoCellInSel, "msgNoCellInSel", "Tree selection not contain the data cells.",
         &strTreeAction::CellsAlarmStateUnread, "CellsAlarmStateUnread",
         "These cells show their new alarm state: the state the database holds could not be read after the evaluation."),
        Make(g_strAlertsDlg, "AlertsDlg", 14,
         &strAlertsDlg::Alerts, "Alerts", "Alarm list",
         &strAlertsDlg::Msg_NoDelAlrmIsUsed, "Msg_NoDelAlrmIsUsed",
         "Alarm \"%s\" can't be deleted, because it is used in following Limits Packs:<LF><LF>"),
        Make(g_strTabImage, "strTabImage", 3,
         &strTabImage::ImageNoteDefined, "ImageNoteDefined", "No image",
         &strTabImage::KeepRatio, "KeepRatio", "Keep ratio"),
        Make(g_strAdditionalInfo, "TreeAdditInfo", 25,
         &strAdditionalInfo::Filtered, "Filtered", "Filtered",
         &strAdditionalInfo::Wireless, "Wireless", "Wl"),
        Make(g_strSyncDlg, "strSyncDlg", 11,
         &strSyncDlg::Caption, "Caption", "Synchronize Trees",
         &strSyncDlg::Msg_SyncRes1, "Msg_SyncRes1", "1 data cell was synchronized."),
        Make(g_strSpecRefDlg, "SpecRefDlg", 6,
         &strSpecRefDlg::Enabled, "Enabled", "Enabled",
         &strSpecRefDlg::DeleteConfirm, "DeleteConfirm", "Do you really want to delete reference?"),
        Make(g_strTimeIntervalExportDlg, "strTimeIntervalExportDlg", 10,
         &strTimeIntervalExportDlg::Title, "Title", "Time Interval Export",
         &strTimeIntervalExportDlg::ValuesWereNotFoundInDefinedInterval, "ValuesWereNotFoundInDefinedInterval",
         "Values were not found in defined interval"),
        Make(g_strSetSpeedDlg, "strSetSpeedDlg", 8,
         &strSetSpeedDlg::Caption, "Caption", "Set Speed",
         &strSetSpeedDlg::ApplyGearRatio, "ApplyGearRatio", "Apply Gear Ratio"),
        Make(g_strTremory, "strTremory", 43,
         &strTremory::Tremory, "Tremory", "Vibrations Visualization",
         &strTremory::StabModeInfo, "StabModeInfo", "Stabilization mode\nSelect one to four stable points in the video"),
        Make(g_strMachineReport, "MachineReport", 23,
         &strMachineReport::MachineReportCaption, "MachineReportCaption", "Machine Report",
         &strMachineReport::Measurement, "Measurement", "Measurement"),
        Make(g_strCTCInstrDlg, "CTCInstrDlg", 22,
         &strCTCInstrDlg::Sensors, "Sensors", "Sensors",
         &strCTCInstrDlg::ErrSensorIdExists, "ErrSensorIdExists", "Sensor with this serial number already exists"),
        Make(g_strMachLblDlg, "MachLblDlg", 29,
         &strMachLblDlg::DlgTitle, "DlgTitle", "Labels Selection",
         &strMachLblDlg::Lbl_BearBPFO, "Lbl_BearBPFO", "BPFO"),
        Make(g_strPellan, "Pellan", 100,
         &strPellan::Advisor, "Advisor", "Advisor",
         &strPellan::FaultSeverityExtremeChangeLast, "FaultSeverityExtremeChangeLast",
         "The fault severity {name} has extremely changed compared to the measurement {days} days ago."),
        Make(g_strTreeAdvisorDlg, "TreeAdVisorDlg", 6,
         &strTreeAdvisorDlg::AccLimits, "AccLimits", "Acceleration limits",
         &strTreeAdvisorDlg::VelD, "VelD", "Velocity Danger"),
        Make(g_strNimbetDlg, "NimbetDlg", 14,
         &strNimbetDlg::Gateways, "Gateways", "Gateways",
         &strNimbetDlg::GatewayDidNotAnswerSensorsNotSet, "GatewayDidNotAnswerSensorsNotSet",
         "The gateway did not answer. These sensors were not set:"),
        Make(g_strTreeMachine, "TreeMachine", 9,
         &strTreeMachine::Manufacturer, "Manufacturer", "Manufacturer",
         &strTreeMachine::PoweredByVFD, "PoweredByVFD", "Powered by VFD"),
    };
    // The reference stays valid until the program ends, so callers may keep it or iterate over it
    // without copying the table.
    return cases;
}
// clang-format on

// A default text as a saved file gives it back: "<CR>"/"<LF>" decoded, trailing blanks lost (the
// "??" marker in front keeps the leading ones).
QString Loaded(QString text) {
    text = Decoded(text);
    // Only blanks are cut, not all white space: the default ending in "Packs:<LF><LF>" decodes to
    // "Packs:\n\n" and must keep both line breaks, which trimmed() would remove.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The temporary folder and the list of reported messages come from the base class.
class StrTreeAndToolSections : public LanguageFileTest {
protected:
    // As a member, the guard is made anew before each test body and destroyed with the fixture.
    // The texts therefore come back even when an ASSERT leaves the test early, after a load or
    // before it.
    const SectionTextsGuard guard{StrTreeAndToolSectionsCases()};
};

} // namespace

TEST_F(StrTreeAndToolSections, EachSectionHasItsNameCountEndsAndDistinctKeys) {
    // A pair such as "Copy" and "copy" would end up on one line of the language file, so keys that
    // differ only in case are not accepted here.
    for (const SectionCase& c : StrTreeAndToolSectionsCases())
        CheckSection(c, {.keysDifferInAnyCase = true});
}

TEST_F(StrTreeAndToolSections, TextsKeepQuotesLineBreaksAndFixedMembers) {
    // The fixed text of the speed page has no key and so no entry.
    EXPECT_EQ(g_strTreeSpeedDlg.Location_NotMeasPoint, QStringLiteral("--"));
    // Compares addresses, not texts, because another entry could rightly have "--" as its text.
    // Without an entry the member is neither written to a language file nor replaced by a load.
    for (const TextEntry& e : g_strTreeSpeedDlg.GetEntries())
        EXPECT_NE(e.target, &g_strTreeSpeedDlg.Location_NotMeasPoint);

    EXPECT_EQ(g_strTreeSpeedDlg.Tacho_CanDef,
              QStringLiteral("\"Tacho on\" can be defined on Machine or on other below tree items"));
    // These are real line breaks in the default, not "<LF>" marks, so they are there before any
    // load. Both forms occur among the sections: Msg_NoDelAlrmIsUsed uses the marks.
    EXPECT_TRUE(g_strTreeCopy.LimGrpStateErrTxt.startsWith(
        QStringLiteral("Limit group(s): \n%s \nincludes reference")));
    EXPECT_EQ(
        g_strPellan.DirectionNotDefinedAdvise2,
        QStringLiteral("Missing direction definition(radial, axial) at measurement points {pointlist}.\r\n"
                       "We advise defining it(Edit measurement point properties)."));
    EXPECT_TRUE(
        g_strPellan.AI_SendDataOnQuelmWebInfo.startsWith(QStringLiteral("Notice & Consent\r\n----\r\n")));
    // The typographic apostrophe lies outside Latin-1. It would be missing if the source text were
    // converted with the wrong encoding, while the plain ASCII start and end would still match.
    EXPECT_TRUE(g_strPellan.AI_SendDataOnQuelmWebInfo.contains(QChar(0x2019)));
    EXPECT_TRUE(
        g_strPellan.AI_SendDataOnQuelmWebInfo.endsWith(QStringLiteral("analysis.\r\n\r\nSend data?")));
    // The own texts come first, then the shared conclusions, then nothing else.
    EXPECT_EQ(g_strPellan.GetEntries()[29].key, QStringLiteral("AI_DontAskAgain"));
    // Indexes start at 0, so the section's own texts fill 0 to 29 and the shared ones begin at 30.
    // With the 100 entries given in the table, 70 are shared. A new own text moves this border and
    // the count.
    EXPECT_EQ(g_strPellan.GetEntries()[30].key, QStringLiteral("MachineName"));
}

TEST_F(StrTreeAndToolSections, LanguageFileWrittenAndReadBackKeepsEveryText) {
    // A local manager keeps other sections out of the file, so the header search below meets only
    // the ones from the table.
    CStrManager manager;
    RegisterSections(manager, StrTreeAndToolSectionsCases());
    const QString path = dir.file("tree.lng");
    manager.SaveLanguageFile(path);

    const QString text = ReadLanguageFile(path);
    // Stops the test here, since every search in an empty text would fail and hide the actual
    // cause.
    ASSERT_FALSE(text.isEmpty()) << "a new file is UTF-16LE with byte-order mark";
    // Sections in registration order. The ini layer drops the blank at the end of "strTreePage "
    // from the header it writes, as it trims every name it reads.
    qsizetype at = 0;
    for (const SectionCase& c : StrTreeAndToolSectionsCases()) {
        const QString name = QRegularExpression::escape(QString::fromUtf8(c.name).trimmed());
        // Without the multiline option "^" matches only at the very start of the text, which
        // serves the first section; later headers need the line feed before them. This keeps a
        // bracketed name inside a value from being taken for a header.
        const QRegularExpression header(QStringLiteral("(^|\\n)\\[ *%1 *\\]\\r\\n").arg(name));
        // Searching from the previous header onwards is what checks the order: a section written
        // too early lies before that position and is not found, giving -1.
        const qsizetype next = text.indexOf(header, at);
        EXPECT_GE(next, at) << c.name << " missing or out of order";
        // Keeps the last good position when a header is missing. With -1 the next search would
        // start at the last character, and every later section would be reported as missing too.
        at = std::max(at, next);
    }

    // Uses Loaded instead of Decoded, because a default that ends in blanks does not come back
    // unchanged from the file.
    CheckReloadGivesDefaults(manager, path, StrTreeAndToolSectionsCases(), Loaded);
    EXPECT_EQ(
        g_strAlertsDlg.Msg_NoDelAlrmIsUsed,
        QStringLiteral("Alarm \"%s\" can't be deleted, because it is used in following Limits Packs:\n\n"));
    EXPECT_EQ(g_strTreeNotesDlg.VerValueNVU, QStringLiteral(" ---"));
    // A section name registered twice would have been reported here, as would any other message
    // sent while saving and loading.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Goes through the global manager, which other tests use as well. The first Reset drops whatever
// they left registered, so that no section appears twice.
TEST_F(StrTreeAndToolSections, RegisteredInTheirFixedOrder) {
    g_strManager.Reset();
    g_strManager.RegisterAllSections();
    std::vector<CStrSection*> all;
    g_strManager.GetSections(all);
    // The list has to be fetched before this Reset. Its pointers stay valid afterwards, since they
    // lead to the global section objects and the manager only refers to those.
    g_strManager.Reset();

    // The catalogue holds more sections than the table, so the check concerns the table's sections
    // and their order within the full list.
    CheckRegisteredOnceInOrder(all, StrTreeAndToolSectionsCases());
}
