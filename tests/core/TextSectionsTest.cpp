/*
 * Tests the texts of seven sections: their built-in keys and defaults, how a language file
 * replaces them, how a saved file reads back, and what formatting does with an unsuitable
 * translation. The fixture supplies fresh section objects. A test that loads or saves registers
 * them with its own CStrManager first, and the load then writes straight into their members, which
 * the checks read. The program's global sections are only read here, so no SectionTextsGuard is
 * needed.
 */
#include "core/FormatString.h"
#include "core/StrSection.h"
#include "core/texts/StrActReference.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"

#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

namespace {

// Fresh objects of the section classes, so that loading files never touches the program's
// global objects; the fixture's messages record what the catalogue would show.
class TextSections : public LanguageFileTest {
protected:
    // In the order of the program's registration.
    std::vector<CStrSection*> All() {
        // SavedFileReadsBackTheSameTexts registers the sections from this list and then looks for
        // their headers in the file in the same sequence, so a new section must take its place in
        // the registration order here.
        return {&common, &cellDlg, &bearings, &bearingsDlg, &channels, &actRef, &bands};
    }

    // GoogleTest builds a new fixture for each test, so a text loaded in one test cannot reach the
    // next.
    strCommon common;
    strCellDlg cellDlg;
    strBearings bearings;
    strBearingsDlg bearingsDlg;
    strChannelSensors channels;
    strActReference actRef;
    strBands bands;
};

} // namespace

TEST_F(TextSections, EachSectionHasItsEntriesInRegistrationOrder) {
    // Each fresh object against the program's global one; Common has keys that differ only
    // in case, and empty texts.
    const std::vector<std::pair<const CStrSection*, SectionCase>> cases = {
        {&g_strCommon,
         {&common, "Common", 740, "Title", "Orvex 2026", "PlaySound_NoOutputFmt",
          "The sound cannot be played: %s."}},
        {&g_strCellDlg,
         {&cellDlg, "CellDlg", 109, "CaptionFmt", "%s Data Cell", "Online_CloudExport", "Export to Cloud"}},
        {&g_strBearings,
         {&bearings, "strBearings", 53, "BrgsDlgCpt", "Bearings Setting", "ErrMsg_UndefinedError",
          "Unknown Error"}},
        {&g_strBearingsDlg, {&bearingsDlg, "BearingsDlg", 23, "name", "Name", "GearStage", "Stage"}},
        {&g_strChannelSensors, {&channels, "ChannelSensors", 10, "Point_1D", "1D", "Wireless", "Wireless"}},
        {&g_strActReference,
         {&actRef, "ActReference", 2, "NoDeleteRef",
          "Following tree item(s) have reference to deleting item(s). Therefore cannot be deleted.",
          "ItAHasRefToItB", "%s has reference to %s"}},
        {&g_strBands, {&bands, "Bands", 28, "Band", "Band", "Msg_MakeLocCpy", "Make local copy"}},
    };
    // CheckSection runs with its default rules, because either of the stricter ones would fail for
    // Common.
    for (const auto& [global, c] : cases) {
        // A fatal failure inside CheckSection ends only that function. The macro passes the stop
        // on to this test; otherwise the loop over the entries could run with lists of different
        // lengths.
        ASSERT_NO_FATAL_FAILURE(CheckSection(c));
        // Set only now, since CheckSection adds the same trace for its own checks.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(global->GetName(), QLatin1String(c.name));
        const std::vector<TextEntry>& entries = c.section->GetEntries();
        const std::vector<TextEntry>& globalEntries = global->GetEntries();
        ASSERT_EQ(globalEntries.size(), c.count);
        // Both lists have c.count entries at this point, so one index serves both. Comparing by
        // position also catches two entries that have changed places.
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].key, globalEntries[i].key);
            EXPECT_EQ(entries[i].defaultText, globalEntries[i].defaultText);
        }
    }
}

TEST_F(TextSections, RunsOfCommonAndCellDlgStartWhereExpected) {
    struct Case {
        const CStrSection* section;
        size_t position; // counted from 1
        QString key, text;
    };
    // Total, first and last entry alone would miss a shift in the middle: one entry added at
    // position 100 and another dropped at 600 leave Common at 740, yet move "DC" from 252 to 253.
    // The neighbouring positions 252 and 253, and 551 and 552, also show that nothing has slipped
    // in between the two.
    const std::vector<Case> cases = {
        {&common, 252, "DC", "DC"},
        {&common, 253, "msgPlsSetVal", "Please enter value."},
        {&common, 551, "EMail", "Email"},
        {&common, 552, "HideAll", "Hide All"},
        {&cellDlg, 30, "CopyToAllChnl", "Copy to all inputs of meas. point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Position 252 is index 251. With a position beyond the list, at() throws and the test
        // fails instead of reading past the end.
        const TextEntry& e = c.section->GetEntries().at(c.position - 1);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.defaultText, c.text);
    }
}

// For the texts derived from keys, "DbID" gives "Db ID": the "I" follows a small letter and gets a
// blank, while the "D" follows a capital and gets none. In "T516Units" the "U" follows a digit,
// and "NB" stays whole.
TEST_F(TextSections, DefaultTextsKeepSpecialCharactersBreaksAndDerivedWords) {
    // No file has been loaded, so a mark such as "<LF>" still stands as written in the band text;
    // LanguageFileReplacesTextsByKey expects the same text with real line feeds.
    CheckTexts({
        {common.Title, "Orvex 2026"},
        {common.ISO10816, "ISO 20816"},
        {common.Phase_180, QStringLiteral("<-180°, 180°>")},
        {common.Phase_360, QStringLiteral("<0°, 360°>")},
        {common.DeltaShort, QStringLiteral("Δ")},
        {common.PhaseDiff, QStringLiteral("ΦB-ΦA")},
        {bearings.BrgsDlgCA, QStringLiteral("CA [°]:")},
        {common.PrevValues, ""},
        {cellDlg.Online_Saving_SpecHiPass_Tooltip, ""},
        {common.Copy, "Copy"},
        {common.copy, "copy"},
        {common.MAX, "Max"},
        {common.Max, "Max"},
        {common.None, "< None >"},
        {common.NoneM, "< None >"},
        {common.None2, "None"},
        // Derived from the key: a blank before each capital after a small letter or digit.
        {common.SetReference, "Set Reference"},
        {common.NotConfirmed, "Not Confirmed"},
        {common.DbID, "Db ID"},
        {common.T516Units, "T516 Units"},
        {common.PlayRecord_SelectACChannel, "Select one of AC channels to play"},
        {bands.AddBand, "Add Band"},
        {bearingsDlg.NB, "NB"},
        {cellDlg.ManualEntry, "Manual Entry"},
        // Percent signs that are no placeholders.
        {common.PerDistrib, "% Distribution"},
        {common.EnergyRel, "[% of TOT]"},
        // Line breaks and quotes.
        {common.msgCommandSentToFmt, "Command '%s' was successfully sent to following units\r\n%s"},
        {common.msgRemUnsfChar,
         "Name include unsafe characters, like: %s. \nPlease replace this characters."},
        {cellDlg.SubtypeDeleteUsed,
         "You can delete only unused template. \nTemplate is used in following data cells:"},
        {cellDlg.InfDeleteSubtype, "Do you really want to delete \"%s\" reading template?"},
        {bands.Msg_CantDelBndIsUsed,
         "Following bands can't be deleted. Some Limits Pack(s) use them: <LF><LF>"},
        {bearings.FTF, "FTF  ( %s %s )"},
        {bearingsDlg.FTF, "FTF"},
        {bearingsDlg.name, "Name"},
    });
    // Only the end is compared; it has two real line feeds, not "<LF>" marks.
    EXPECT_TRUE(cellDlg.Online_MachRunCtrl_Info.endsWith(QStringLiteral("won't be measured.\n\n")));
}

TEST_F(TextSections, LanguageFileReplacesTextsByKey) {
    const QString path = dir.file("deu.lng");
    ASSERT_TRUE(
        WriteLanguageFile(path, QStringLiteral("[common]\r\n"
                                               "title=Orvex 2026 (DE)\r\n"
                                               "COPY=Kopie\r\n"
                                               "Max=Maximum\r\n"
                                               "PerDistrib=Verteilung\r\n"
                                               "EnergyRel=[%% von TOT]\r\n"
                                               "msgBitCompress=Bitkompression verkleinert auf 25%.\r\n"
                                               "msgCommandSentToFmt=Befehl '%s' gesendet an<CR><LF>%s\r\n"
                                               "Interval=Abstand\r\n"
                                               "NoSuchKey=ignoriert\r\n"
                                               "[strBearings]\r\n"
                                               "FTF=FTF ( %s )\r\n"
                                               "Find=Suchen\r\n"
                                               "[BearingsDlg]\r\n"
                                               "FTF=Käfig\r\n"
                                               "NAME=Bezeichnung\r\n"
                                               "[Bands]\r\n"
                                               "AddBand=??Band hinzufügen\r\n"
                                               "[CellDlg]\r\n"
                                               "Loop_NotAssigned=Nicht zugeordnet\r\n"
                                               "InfDeleteSubtype=Vorlage \"%s\" (100%) löschen?\r\n"
                                               "CaptionFmt=Datenzelle %s\r\n"
                                               "Online_Saving_SpecHiPass_Tooltip=**NoText\r\n"
                                               "[ChannelSensors]\r\n"
                                               "Channel_2D_A=##Kanal A\r\n"
                                               "[ActReference]\r\n"
                                               "ItAHasRefToItB=%s verweist auf %s\r\n"
                                               "[NoSuchSection]\r\n"
                                               "Title=falsch\r\n")));
    CStrManager manager;
    for (CStrSection* s : All())
        manager.RegisterSection(s);
    // Registration has to come first, as the load fills the members of the registered sections.
    manager.LoadLanguageFile(path);
    EXPECT_EQ(manager.GetLanguageFile(), path);
    // Refused translations, the unknown key and the unknown section are all passed over without a
    // message to the user.
    EXPECT_TRUE(messages.isEmpty());

    // Some rows belong together. Find is translated under [strBearings] only, so common.Find keeps
    // its default. FTF is refused in strBearings, whose default has two placeholders, but taken in
    // BearingsDlg, whose default has none.
    CheckTexts({
        {common.Title, "Orvex 2026 (DE)"}, // keys and sections match without regard to case
        {common.Copy, "Kopie"},            // two keys that differ only in case share one line
        {common.copy, "Kopie"},
        {common.MAX, "Maximum"},
        {common.Max, "Maximum"},
        {common.PerDistrib, "% Distribution"}, // lost its "%": refused
        {common.EnergyRel, "[% of TOT]"},      // one "%" more: refused
        {common.msgBitCompress, "Bitkompression verkleinert auf 25%."},
        {common.msgCommandSentToFmt, "Befehl '%s' gesendet an\r\n%s"},
        {common.Interval, "Abstand"},
        {cellDlg.Interval, "Interval"}, // same key, other section
        {common.Find, "Find"},
        {bearings.Find, "Suchen"},
        {bearings.FTF, "FTF  ( %s %s )"}, // one placeholder less: refused
        {bearingsDlg.FTF, QStringLiteral("Käfig")},
        {bearingsDlg.name, "Bezeichnung"},
        {bands.AddBand, QStringLiteral("Band hinzufügen")},
        // Missing in the file: the default, with its marks decoded.
        {bands.Msg_CantDelBndIsUsed, "Following bands can't be deleted. Some Limits Pack(s) use them: \n\n"},
        {bands.Msg_ChangeOrLocCpy,
         "This band is inherited from %s.\n You can change Band in original location "
         "(press Yes) or make copy to actual Data Cell (press No)"},
        {cellDlg.Loop_NotAssigned, "Nicht zugeordnet"},
        {cellDlg.Relay_NotAssigned, "Not Assigned"},
        {cellDlg.InfDeleteSubtype, "Do you really want to delete \"%s\" reading template?"},
        {cellDlg.CaptionFmt, "Datenzelle %s"},
        {cellDlg.Online_Saving_SpecHiPass_Tooltip, ""},
        {channels.Channel_2D_A, "Kanal A"},
        {channels.Channel_2D_B, "B"},
        {actRef.ItAHasRefToItB, "%s verweist auf %s"},
    });
}

TEST_F(TextSections, SavedFileReadsBackTheSameTexts) {
    CStrManager manager;
    for (CStrSection* s : All())
        manager.RegisterSection(s);
    const QString path = dir.file("new.lng");
    manager.SaveLanguageFile(path);

    const QString written = ReadLanguageFile(path);
    // The searches below need the text, so the test stops here when there is none.
    ASSERT_FALSE(written.isEmpty()) << "a new file is UTF-16LE with byte-order mark";
    EXPECT_TRUE(
        written.startsWith(QStringLiteral("[Common]\r\nTitle=??Orvex 2026\r\nTitleKx=??Orvex Kx 2026\r\n")));
    // Sections in registration order.
    qsizetype at = 0;
    for (CStrSection* s : All()) {
        // Each search starts at the header found before. A header that is missing, or that stands
        // only further up, gives -1 and fails the check. Brackets and line break are part of the
        // search, so the bare name inside some text does not count as a header.
        const qsizetype next = written.indexOf(QLatin1Char('[') + s->GetName() + QStringLiteral("]\r\n"), at);
        EXPECT_GE(next, at) << s->GetName().toStdString();
        at = next;
    }
    for (const char* line :
         {"PrevValues=??**NoText\r\n", "Online_Saving_SpecHiPass_Tooltip=??**NoText\r\n",
          "SubtypeDeleteUsed=??You can delete only unused template. <LF>Template is used",
          "msgCommandSentToFmt=??Command '%s' was successfully sent to following units<CR><LF>%s",
          "Phase_180=?\?<-180°, 180°>\r\n", "DeltaShort=??Δ\r\n"})
        EXPECT_NE(written.indexOf(QString::fromUtf8(line)), -1) << line;

    // A second set of objects loads what the first one saved.
    strCommon common2;
    strCellDlg cellDlg2;
    strBearings bearings2;
    strBearingsDlg bearingsDlg2;
    strChannelSensors channels2;
    strActReference actRef2;
    strBands bands2;
    const std::vector<CStrSection*> again = {&common2,   &cellDlg2, &bearings2, &bearingsDlg2,
                                             &channels2, &actRef2,  &bands2};
    // A manager of its own keeps the two sets apart; a load through the first one would write into
    // the fixture's objects.
    CStrManager reader;
    for (CStrSection* s : again)
        reader.RegisterSection(s);
    reader.LoadLanguageFile(path);

    // Keys equal without regard to case share one line, which the later key wrote last.
    const QSet<QString> sharedLine = {"Copy", "copy", "MAX", "Max"};
    for (CStrSection* s : again) {
        // Entries are skipped by key alone, in whichever section they stand. When a section gains
        // another pair of keys that differ only in case and have different texts, both keys must
        // join the set, or the earlier one fails: it reads back the text of the later.
        for (const TextEntry& e : s->GetEntries()) {
            if (sharedLine.contains(e.key))
                continue;
            // Texts holding "<LF>" come back decoded, as the first load of any file gives them.
            // An empty text was written "??**NoText", and the empty-text test comes before the
            // marker is removed, so it comes back as "**NoText".
            const QString expected =
                e.defaultText.isEmpty() ? QStringLiteral("**NoText") : Decoded(e.defaultText);
            EXPECT_EQ(*e.target, expected) << s->GetName().toStdString() << "/" << e.key.toStdString();
        }
    }
    // Both members read the one shared line, on which "copy" replaced "Copy". MAX and Max have the
    // same default, "Max", so that pair cannot show which key was written last.
    EXPECT_EQ(common2.Copy, QStringLiteral("copy"));
    EXPECT_EQ(common2.copy, QStringLiteral("copy"));
    EXPECT_EQ(common2.MAX, QStringLiteral("Max"));
    EXPECT_EQ(common2.Max, QStringLiteral("Max"));
    EXPECT_EQ(bands2.Msg_CantDelBndIsUsed,
              QStringLiteral("Following bands can't be deleted. Some Limits Pack(s) use them: \n\n"));
    // The line break before the key and the "=" after it limit the count to whole keys. A sum of 1
    // proves that there is a single line, whichever spelling it kept.
    EXPECT_EQ(written.count(QStringLiteral("\r\nCopy=")) + written.count(QStringLiteral("\r\ncopy=")), 1);
}

TEST_F(TextSections, TranslationWithWrongPlaceholderKindPrintsMarkers) {
    // Each translation keeps the number of "%" and so passes the load, yet asks for other kinds
    // of arguments than the code passes.
    const QString path = dir.file("bad.lng");
    ASSERT_TRUE(WriteLanguageFile(path, QStringLiteral("[Common]\r\n"
                                                       "msgFileNotFound=Datei %d fehlt!\r\n"
                                                       "msgValMustBeBetweanInt=Wert zwischen <%s, %s>\r\n"
                                                       "msgCompressInfo=Von %s auf %dMB verkleinert\r\n"
                                                       "[strBearings]\r\n"
                                                       "Export_CantCreateFile=Datei %d: Fehler %s\r\n")));
    CStrManager manager;
    // Two sections are enough, as the file names no others.
    manager.RegisterSection(&common);
    manager.RegisterSection(&bearings);
    manager.LoadLanguageFile(path);
    // Shows that the unsuitable translation really was loaded; had it been refused, the checks
    // below would be formatting the default text.
    ASSERT_EQ(common.msgFileNotFound, QStringLiteral("Datei %d fehlt!"));

    const QString m = QString::fromLatin1(kFormatFieldMarker);
    // A field whose kind does not fit its argument, here "%d" for a string, is replaced by the
    // marker, and the text around it is still printed.
    EXPECT_EQ(FormatString(common.msgFileNotFound, QStringLiteral("/tmp/a.txt")), "Datei " + m + " fehlt!");
    // The other way round: "%s" meets whole numbers, and each of the two fields gets its own
    // marker.
    EXPECT_EQ(FormatString(common.msgValMustBeBetweanInt, 1, 10), "Wert zwischen <" + m + ", " + m + ">");
    // Neither "%s" nor "%d" accepts a double, so 12.5 and 3.25 both give the marker; the "MB"
    // directly behind the second field stays.
    EXPECT_EQ(FormatString(common.msgCompressInfo, 12.5, 3.25), "Von " + m + " auf " + m + "MB verkleinert");
    // The translation has the two kinds swapped: the path meets "%d" and 13 meets "%s".
    EXPECT_EQ(FormatString(bearings.Export_CantCreateFile, QStringLiteral("/tmp/b.xml"), 13),
              "Datei " + m + ": Fehler " + m);
    // The built-in texts fit what the code passes.
    EXPECT_EQ(FormatString(g_strCommon.msgValMustBeBetweanInt, 1, 10),
              QStringLiteral("Value must be between <1, 10>"));
    // Taken from the global object, because common holds the translation by now. The default
    // prints two decimals, so 12.5 becomes "12.50".
    EXPECT_EQ(FormatString(g_strCommon.msgCompressInfo, 12.5, 3.25),
              QStringLiteral("Database was defragmented from 12.50MB to 3.25MB"));
}
