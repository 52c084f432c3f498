/*
 * Chooses the text that the English language file gets for one catalogue entry. The generator asks
 * once for each key it writes, and the first rule that applies decides: the language's own name,
 * then a fixed label, and failing both the built-in text with its listed wrong words replaced.
 * Both tables are matched by section and key together, with case. They hold plain text, because
 * the caller encodes the result for the file and adds protective quotes only afterwards.
 */
#pragma once
// The English texts of the installation's language file: the built-in texts of the catalogue,
// with English labels for the texts that are their own keys and corrections of the misspelled
// ones, keys unchanged.
#include "core/StrSection.h"

#include <QString>

namespace englishfile {

// The one built-in text that is a note to translators: the file's own language name.
inline const QString kLanguageNameSection = QStringLiteral("strGSettings");
// Tested together with the section above; the same key in another section is treated as an
// ordinary text.
inline const QString kLanguageNameKey = QStringLiteral("ThisLang");
inline const QString kLanguageName = QStringLiteral("English");

// Built-in texts that are their own keys, shown as they stand unless a language file
// replaces them: the English file gives them their English labels.
struct EnglishText {
    // Section and key are compared as Latin-1, one byte per character, so a non-ASCII character
    // typed here in a UTF-8 source would not match.
    const char* section;
    const char* key;
    // Replaces the built-in text completely, whatever that text is at the time.
    const char* text;
};
// A pair of section and key belongs here once: the lookup stops at the first match, so a second
// entry for it would have no effect. Labels may repeat, as "Open" does for two keys.
constexpr EnglishText kEnglishTexts[] = {
    {"Menu", "AddSpecCursor_Add", "Add"},     {"Menu", "Page_Open", "Open"},
    {"Menu", "Page_Close", "Close"},          {"Menu", "Page_Add", "Boxes"},
    {"Menu", "Page_Rep_MachRepOpen", "Open"}, {"Menu", "Manage_Tree", "Tree"},
};

// Built-in texts that are misspelled or cut short: the English file gives them corrected, under
// the same keys. Each entry replaces its wrong words in the built-in text.
struct Correction {
    const char* section;
    const char* key;
    // Matched with case, and at every place it occurs in the text: "d(" changes each "d(" of its
    // message. When the built-in text no longer contains these words, the entry silently does
    // nothing.
    const char* wrong;
    // May itself contain the wrong words, as "Find Sidebands" contains "Find Sideb". Such an entry
    // must go once the built-in text is corrected, or "Find Sidebands" would become "Find
    // Sidebandsands".
    const char* right;
};
// One key may have several entries, applied from top to bottom. Each sees the text as the entries
// above it left it, so its wrong words must still be present after those replacements.
constexpr Correction kCorrections[] = {
    {"Menu", "FindSidebands", "Find Sideb", "Find Sidebands"},
    {"Common", "msgNewrDbIniVer", "newer than suported this Orvex version",
     "newer than this Orvex version supports"},
    {"Common", "msgNewrDbIniVer", "Try install last version", "Try to install the latest version"},
    {"Common", "msgLoadCompl", "beeen", "been"},
    {"Common", "msgBitCompress", "lossy compresion", "lossy compression"},
    {"Common", "msgBitCompress", "dynamic data cell and it irreversible",
     "dynamic data cells and it is irreversible"},
    {"Common", "Err_SidebandsWereNotFound", "Sibebands", "Sidebands"},
    {"CellDlg", "Interval_Everytime", "Everytime", "Every time"},
    {"CellDlg", "Online_Saving_QuantifierType_Tooltip", "min. thold", "min. threshold"},
    {"Database", "FailToInitilize", "Fail to initilize", "Failed to initialize"},
    {"OpenDbDlg", "ShrinkInfoFmt", "shrinked", "shrunk"},
    {"Route", "DataCellsAlreadyInRoute", "allready", "already"},
    {"Online", "WithoutCompress", "Withour", "Without"},
    {"TreeCopy", "LimGrpStateErrTxt", "includes reference on satus(es), that is defined",
     "includes references to status(es) that are defined"},
    {"TreeCopy", "LimGrpStateErrTxt", "therefore not contain", "therefore do not contain"},
    {"TreeAction", "msgSetNewDatSav", "onlie units", "online units"},
    {"AlertsDlg", "usedAlertErrText", "folowing", "following"},
    {"HTML_Protocol", "Fail_msg_nosel", "checkboxs", "check boxes"},
    {"HTML_Protocol", "SB_ClosingParentheseWasNotFound", "parenthese", "parenthesis"},
    {"Bands", "Msg_EditInherBand", "iherited", "inherited"},
    {"Bands", "Msg_DelInherBand", "iherited", "inherited"},
    {"LimitsPack", "Msg_DeleteLimPck", "Do yout", "Do you"},
    {"GlobalSettings", "NtfMinTmInt", "Betwean", "Between"},
    {"OneParamDlg", "Msg_PswdBFillTb", "fileds", "fields"},
    {"T516InstrDlg", "Msg_RestartFailedOnUnits", "folowing", "following"},
    {"T516InstrDlg", "Msg_ShutdownFailedOnUnits", "folowing", "following"},
    {"ExpImp", "msgNoSelData", "suport", "support"},
    {"Properties", "Desc_GearBox", "you nedd", "you need"},
    {"Properties", "Desc_Bearings", "spectum", "spectrum"},
    {"OnStartup", "Msg_CantCreateLink", "Cann't add shortuct", "Can't add shortcut"},
    {"strTremory", "PossibleFreq", "Posbl.", "Possible"},
    {"CTCInstrDlg", "SensorDynamicRange", "Dyamic", "Dynamic"},
    {"Pellan", "ContinueInteruptedAnalysis", "interupted", "interrupted"},
    {"OrvexKxCom", "CheckKxExeFile", "Checking if exist Stornet.exe", "Checking that Stornet exists"},
    {"HTML_Protocol", "RepMachIsOk", "the result meet", "the result meets"},
    // A parenthesis stands apart from the word before it.
    {"Common", "MPXInterval", "Interval(", "Interval ("},
    {"Common", "MPXTriggerTimeout", "Timeout(", "Timeout ("},
    {"Common", "msgTreeBackupFailed", "backup(", "backup ("},
    {"Common", "msgRunningDCWithTrustedConnectionWillFail", "credentials(", "credentials ("},
    {"Common", "msgVirtualUnitPathNotSet", "available(", "available ("},
    {"Common", "filterOpcRegex", "Filter(", "Filter ("},
    {"CellDlg", "Online_Saving_IntervalHH", "Interval(", "Interval ("},
    {"CellDlg", "Online_Saving_IntervalHHMM", "Interval(", "Interval ("},
    {"CellDlg", "Online_Saving_MinInterval", "Interval(", "Interval ("},
    {"strBearings", "Export_SelectedOnly", "bearings(", "bearings ("},
    {"Database", "MaximumRecordSizeFmt", "exceeded(", "exceeded ("},
    {"Database", "ProgramFilesWarning", "system(", "system ("},
    {"Database", "Msg_ConvToNewVer", "version(", "version ("},
    {"OpenDbDlg", "ShrinkConfirm", "time(", "time ("},
    {"OpenDbDlg", "ImportWarning", "types(", "types ("},
    {"Route", "DataCellsAlreadyInRoute", "cells(", "cells ("},
    {"Online", "Unit_OldVer", "version(", "version ("},
    {"Instr", "SafeRemoveFailed", "remove(", "remove ("},
    {"GlobalSettings", "QuelmLimLevel_LOW", "Low(", "Low ("},
    {"GlobalSettings", "QuelmLimLevel_MEDIUM", "Medium(", "Medium ("},
    {"GlobalSettings", "QuelmLimLevel_HIGH", "High(", "High ("},
    {"GlobalSettings", "Pellan_Enabled", "Enabled(", "Enabled ("},
    {"GlobalSettings", "Pellan_UserCanChangeContext", "context(", "context ("},
    {"RouteReport", "fmt_datacell_not_found", "d(", "d ("},
    {"T516InstrDlg", "Msg_InstrumentUsedInTree", "tree(", "tree ("},
    {"T516InstrDlg", "Msg_InstrumentMustBeUpdatedFmt", "unit(", "unit ("},
    {"T516InstrDlg", "Msg_OrvexMustBeUpdatedFmt", "unit(", "unit ("},
    {"GearDefDlg", "Err_NotAValidNumberFmt", "number(", "number ("},
    {"GearDefPlanetDlg", "Err_NotAValidNumberFmt", "number(", "number ("},
    {"Limits", "IsoSelGrMsg", "item(", "item ("},
    {"Properties", "Desc_DefSpd", "detection(", "detection ("},
    {"Properties", "Desc_DefSpd", "machine(", "machine ("},
    {"Properties", "Desc_DefSpd", "reading(", "reading ("},
    {"DbPartitioningDlg", "SizeMB", "MB(", "MB ("},
    {"Pellan", "DirectionNotDefinedAdvise2", "definition(", "definition ("},
    {"Pellan", "DirectionNotDefinedAdvise2", "it(", "it ("},
    {"Pellan", "DirectionNotDefinedAdvice", "definition(", "definition ("},
};

// Takes the entry's section separately and returns unencoded text; a key found in no table gets
// its built-in text unchanged.
inline QString EnglishTextOf(const QString& section, const TextEntry& entry) {
    if (section == kLanguageNameSection && entry.key == kLanguageNameKey)
        return kLanguageName;
    // A label returns at once, so corrections listed for the same key would not be applied to it.
    for (const EnglishText& e : kEnglishTexts)
        if (section == QLatin1String(e.section) && entry.key == QLatin1String(e.key))
            return QString::fromLatin1(e.text);
    // The replacements work on this local text, which leaves the catalogue's entry as it was.
    QString text = entry.defaultText;
    // Runs through the whole table without stopping at a match. For "Desc_DefSpd" in "Properties"
    // three entries apply in turn, separating the parenthesis after "detection", "machine" and
    // "reading".
    for (const Correction& c : kCorrections)
        if (section == QLatin1String(c.section) && entry.key == QLatin1String(c.key))
            text.replace(QLatin1String(c.wrong), QLatin1String(c.right));
    return text;
}

} // namespace englishfile
