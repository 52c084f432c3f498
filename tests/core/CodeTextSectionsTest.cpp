/*
 * Checks six text sections against their default texts and key order, then loads a language file
 * and checks which texts it replaces. The sections are global objects that every test in the
 * process shares, so the test that loads a file holds a SectionTextsGuard over the sections it
 * changes; the other two tests compare the same objects with their defaults. A table of cases
 * feeds both the check of the defaults and the final search for names that must not be entries.
 */
#include "core/StrSection.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrOnStartup.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "core/texts/StrTreeSensorsDlg.h"

#include "support/TestSupport.h"
#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace {

// Each row gives the section object, its name, its number of entries, and two of its keys with
// their default texts. A text added to one of these sections changes the number here and in the
// list of all sections.
const std::vector<SectionCase>& SectionCases() {
    static const std::vector<SectionCase> cases = {
        {&g_strDataType, "DataType", 100, "Undef", "<Undefined>", "ShortVFDBearing", "VFDB"},
        {&g_strInstrType, "InstrumentType", 17, "K350_M", "K350 M", "Nimbet", "Nimbet"},
        {&g_strOnline, "Online", 37, "MsgErrNoOUDef",
         "The online units are not defined in database or all units are disabled.", "Unit_ErrSendingCommand",
         "Error sending command to unit"},
        {&g_strOnStartup, "OnStartup", 8, "RunVgOnStp", "Run Vigilo on Startup", "Msg_RemVgFromOnStp",
         "Vigilo is set in on Startup. You want to remove it?"},
        {&g_strTreeFilterDlg, "TreeFilterDlg", 73, "WndCaption", "Tree Filter", "IdNotValid",
         "The ID is not valid. Check that the number is greater than zero."},
        {&g_strTreeSensorsDlg, "TreeSensorsDlg", 35, "Property", "Property", "OffsetNotSet",
         "Offset not set for DC channel"},
    };
    return cases;
}

} // namespace

TEST(CodeTextSections, EachSectionHasItsEntriesWithTheirDefaults) {
    for (const SectionCase& c : SectionCases())
        CheckSection(c);
}

TEST(CodeTextSections, DefaultsStandAsWrittenAndInTheirOrder) {
    // Each data type row gives its long key, then its short key; type 25 has one.
    QStringList keys;
    // GetKeys replaces what the list held, which is why one list can serve three sections in turn.
    g_strDataType.GetKeys(&keys);
    // "Unknown" stands between the first two pairs and has no short key of its own.
    EXPECT_EQ(keys.mid(0, 6),
              (QStringList{"Undef", "ShortUndef", "Unknown", "Wideband", "ShortWideband", "Env_Wideband"}));
    // Directly adjacent, so no short key lies between them. Were "Txt" missing, the left side
    // would be 0, which is the place of "Undef", so the check would still fail.
    EXPECT_EQ(keys.indexOf(QStringLiteral("Txt")) + 1, keys.indexOf(QStringLiteral("Ultrasound")));
    EXPECT_EQ(keys.count(QStringLiteral("Txt")), 1);
    // The 100 entries are 49 pairs of long and short keys, plus "Unknown" and "Txt".
    EXPECT_EQ(keys.filter(QRegularExpression(QStringLiteral("^Short"))).size(), 49);

    g_strInstrType.GetKeys(&keys);
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"K350_M", "K360", "K220"}));
    // The member's name and its text differ; the text is what counts.
    EXPECT_EQ(g_strInstrType.T500, QStringLiteral("T516"));

    g_strTreeFilterDlg.GetKeys(&keys);
    // Positions count from 0, so an entry inserted before one of these keys moves it and fails the
    // check.
    EXPECT_EQ(keys.indexOf(QStringLiteral("EqOrGreatAlert")), 21);
    EXPECT_EQ(keys.indexOf(QStringLiteral("DCellType_soundlevel")), 49);

    // Misspellings, the degree sign and line feeds are data.
    EXPECT_EQ(g_strOnline.WithoutCompress, QStringLiteral("Withour Compress"));
    EXPECT_EQ(g_strOnline.Unit_UnsupportedFunction, QStringLiteral("Function is nor supported"));
    // The two speed errors share one default but are separate entries; the next test changes one
    // and finds the other as it was.
    EXPECT_EQ(g_strOnline.Err_LoSpeed, g_strOnline.Err_HiSpeed);
    EXPECT_EQ(
        g_strOnStartup.Msg_CantCreateLink,
        QStringLiteral("Cann't add shortuct into %s. \n\nMake sure you have the necessary permissions."));
    EXPECT_EQ(g_strTreeSensorsDlg.Angle, QStringLiteral("Angle [\u00b0]"));
    EXPECT_EQ(g_strTreeFilterDlg.EqOrGreatAlert, QStringLiteral("Find equal or higher alert then:"));
    EXPECT_EQ(g_strTreeFilterDlg.KeepFiltrItem, QStringLiteral("Keep Original Selection"));
    EXPECT_EQ(g_strTreeFilterDlg.DeleteFiltersFmt, QStringLiteral("Do you really want to delete %d items?"));
}

TEST(CodeTextSections, FixedNamesAreNoEntriesAndNoFileChangesThem) {
    // These sections are loaded from the file and must be the ones the guard names. The tree
    // filter section is not loaded.
    CStrSection* const loaded[] = {&g_strDataType, &g_strInstrType, &g_strOnline, &g_strTreeSensorsDlg};
    SectionTextsGuard guard{&g_strDataType, &g_strInstrType, &g_strOnline, &g_strTreeSensorsDlg};
    testsupport::TempFolder dir;
    const QString path = dir.file("lang.lng");
    // The file may name a text that is not an entry; the load passes over the line and the text
    // stays "DIF".
    WriteLanguageText(path, "InstrumentType", "DIF", "Changed");
    WriteLanguageText(path, "InstrumentType", "k360", "K360 neu"); // keys match without regard to case
    WriteLanguageText(path, "DataType", "VFDBearing_Spec", "Changed");
    WriteLanguageText(path, "DataType", "ShortVFDBearing_Spec", "Changed");
    WriteLanguageText(path, "DataType", "Unknown", "<Unbekannt>");
    WriteLanguageText(path, "Online", "Err_HiSpeed", "Drehzahl hoch");
    WriteLanguageText(path, "TreeSensorsDlg", "SensitivityFmt", "Empfindlichkeit [%s]"); // one "%" too few
    for (CStrSection* s : loaded)
        s->LoadFromFile(path);

    EXPECT_EQ(g_strInstrType.DIF, QStringLiteral("DIF"));
    EXPECT_EQ(g_strInstrType.K360, QStringLiteral("K360 neu"));
    EXPECT_EQ(g_strDataType.VFDBearing_Spec, QStringLiteral("VFDBearing_Spec"));
    EXPECT_EQ(g_strDataType.ShortVFDBearing_Spec, QStringLiteral("VFDBS"));
    EXPECT_EQ(g_strDataType.Unknown, QStringLiteral("<Unbekannt>"));
    EXPECT_EQ(g_strOnline.Err_LoSpeed, QStringLiteral("Tacho"));
    EXPECT_EQ(g_strOnline.Err_HiSpeed, QStringLiteral("Drehzahl hoch"));
    // The default has two "%s" and the file's text one, so the load keeps the default and code
    // that formats with two arguments still fits.
    EXPECT_EQ(g_strTreeSensorsDlg.SensitivityFmt, QStringLiteral("Sensitivity [%s/%s]"));

    for (const SectionCase& c : SectionCases()) {
        for (const TextEntry& e : c.section->GetEntries()) {
            // Addresses are compared, not texts, since another entry could hold an equal text.
            EXPECT_NE(e.target, &g_strInstrType.DIF);
            EXPECT_NE(e.target, &g_strDataType.VFDBearing_Spec);
            EXPECT_NE(e.target, &g_strDataType.ShortVFDBearing_Spec);
        }
    }
}
