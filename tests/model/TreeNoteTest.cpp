// Tree notes: rows of both forms, the failure XML, the failure names and the display texts.
#include "model/tree/TreeNote.h"

#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// All stamps share the month, minute and second; the fraction counts nanoseconds, so 123 ms
// becomes 123000000.
SQL_TIMESTAMP_STRUCT Ts(int day, int hour, int ms) {
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = 2024;
    ts.month = 3;
    ts.day = SQLUSMALLINT(day);
    ts.hour = SQLUSMALLINT(hour);
    ts.minute = 5;
    ts.second = 3;
    ts.fraction = SQLUINTEGER(ms) * 1000000u;
    return ts;
}

// The two ids differ, and so do the two times, so that a conversion mixing them up would fail the
// checks.
NoteRowRec Row(int32_t type, const QString& xml) {
    NoteRowRec row;
    row.Id = 11;
    row.OwnerId = 22;
    row.Time = Ts(2, 9, 123);
    row.ConfirmTime = Ts(3, 10, 0);
    row.Text = QStringLiteral("bearing noise");
    row.XmlData = xml;
    row.Type = type;
    row.Confirm = 1;
    return row;
}

// Compared as plain text when a record is written back, so the element order and each line break
// count, including the missing break after the opening tag.
const QString kFailureXml = QStringLiteral("<TreeNoteXml><editable>1</editable>\n<failure>4</failure>\n"
                                           "<userText>loose foot</userText>\n<severity>60</severity>\n"
                                           "<solved>1</solved>\n</TreeNoteXml>\n");

TEST(TreeNote, RowsOfBothFormsConvert) {
    TreeNoteRec note;
    // A null row is refused with 0; a converted row gives 1.
    EXPECT_EQ(TreeNoteFromDbRow(note, nullptr), 0);

    // The older confirmed form: not editable, the stored failure data discarded.
    const NoteRowRec old = Row(2, kFailureXml);
    ASSERT_EQ(TreeNoteFromDbRow(note, &old), 1);
    EXPECT_EQ(note.id, 11);
    EXPECT_EQ(note.treeId, 22);
    EXPECT_EQ(note.text, QStringLiteral("bearing noise"));
    EXPECT_EQ(note.editable, 0);
    EXPECT_EQ(note.failureType, 1);
    EXPECT_EQ(note.failureUserText, QString());
    EXPECT_EQ(note.failureSeverity, 0);
    EXPECT_EQ(note.failureSolved, 0);
    // A row of type 2 becomes a note of type 3, and only rowType still tells where it came from.
    EXPECT_EQ(note.type, 3);
    EXPECT_EQ(note.rowType, 2); // kept in memory only
    // The times are turned back into SQL form for the comparison, which also shows that the 123 ms
    // survive the way through file time.
    EXPECT_EQ(CompareSqlTimestamps(FileTimeToSqlTimestamp(note.time), Ts(2, 9, 123)), 0);
    EXPECT_EQ(CompareSqlTimestamps(FileTimeToSqlTimestamp(note.confirmTime), Ts(3, 10, 0)), 0);

    // Type 1 drops the failure data as well, but the note is editable. The same record is reused,
    // so the 0 left by the row before must be overwritten.
    const NoteRowRec plain = Row(1, kFailureXml);
    ASSERT_EQ(TreeNoteFromDbRow(note, &plain), 1);
    EXPECT_EQ(note.editable, 1);
    EXPECT_EQ(note.failureType, 1);
    EXPECT_EQ(note.rowType, 1);

    // Of the three types tested, only type 3 takes its failure values from the XML.
    const NoteRowRec current = Row(3, kFailureXml);
    ASSERT_EQ(TreeNoteFromDbRow(note, &current), 1);
    EXPECT_EQ(note.failureType, 4);
    EXPECT_EQ(note.failureUserText, QStringLiteral("loose foot"));
    EXPECT_EQ(note.failureSeverity, 60);
    EXPECT_EQ(note.failureSolved, 1);

    // A new record is needed here, since the one above still holds failure type 4 and severity 60.
    // Empty XML gives an editable note with failure type 1.
    TreeNoteRec fresh;
    const NoteRowRec empty = Row(3, QString());
    ASSERT_EQ(TreeNoteFromDbRow(fresh, &empty), 1);
    EXPECT_EQ(fresh.editable, 1);
    EXPECT_EQ(fresh.failureType, 1);
    EXPECT_EQ(fresh.failureUserText, QString());
    EXPECT_EQ(fresh.failureSeverity, 0);
    EXPECT_EQ(fresh.failureSolved, 0);
}

TEST(TreeNote, RecordsAndTheirFailureXml) {
    TreeNoteRec note;
    note.text = QStringLiteral("x");
    note.failureType = 5;
    note.workText = QStringLiteral("w");
    // The fields set above must be wiped, not just the ids: text, failure type and work text all
    // return to their starting values. Both times become the program's epoch, not the current
    // time.
    InitTreeNoteRecord(note);
    EXPECT_EQ(note.id, -1);
    EXPECT_EQ(note.treeId, -1);
    EXPECT_EQ(note.time, kProgramTimeEpochTicks);
    EXPECT_EQ(note.confirmTime, note.time);
    EXPECT_EQ(note.text, QString());
    EXPECT_EQ(note.failureType, 1);
    EXPECT_EQ(note.type, 3);
    EXPECT_EQ(note.confirm, 1);
    EXPECT_EQ(note.workText, QString());
    EXPECT_EQ(TreeNoteDataToXml(note),
              QStringLiteral("<TreeNoteXml><editable>1</editable>\n<failure>1</failure>\n"
                             "<userText></userText>\n<severity>0</severity>\n"
                             "<solved>0</solved>\n</TreeNoteXml>\n"));

    TreeNoteRecord source;
    source.failureType = 4;
    source.failureUserText = QStringLiteral("loose foot");
    source.failureSeverity = 60;
    source.failureSolved = 1;
    // The note text is not part of the XML, so these characters must not show up in the result,
    // which still equals the constant.
    source.text = QStringLiteral("<b>");
    TreeNoteRec copy;
    AssignTreeNoteRecord(copy, source);
    EXPECT_EQ(copy.text, QStringLiteral("<b>"));
    EXPECT_EQ(TreeNoteToXmlData(copy), kFailureXml);
    CopyTreeNoteRecord(note, copy);
    EXPECT_EQ(note.failureSeverity, 60);
}

// These names are fixed and do not follow the language, unlike the texts from GetFailureTypeText.
// Codes outside 0 to 6 give an empty string.
TEST(TreeNote, FailureNames) {
    const char* names[] = {"undefined", "none",         "user",         "unbalance",
                           "looseness", "misalignment", "reading_error"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(GetFailureTypeName(code), QString::fromLatin1(names[code])) << code;
    EXPECT_EQ(GetFailureTypeName(7), QString());
    EXPECT_EQ(GetFailureTypeName(-1), QString());
}

// The "Common" texts as a language file leaves them, restored after the test.
class FailureTexts : public ::testing::Test {
protected:
    // The texts are global and shared with other tests in the process. Each entry points to its
    // string, so the address serves as the key for putting the old text back, which also happens
    // after a failed assertion.
    void SetUp() override {
        for (const TextEntry& e : g_strCommon.GetEntries())
            m_saved[e.target] = *e.target;
    }
    void TearDown() override {
        for (auto& [target, text] : m_saved)
            *target = text;
    }
    std::map<QString*, QString> m_saved;
};

TEST_F(FailureTexts, FollowTheCatalogueAndTheNote) {
    TreeNoteRec note;
    struct Case {
        int32_t type;
        const char* userText;
        const char* expected;
    };
    // Type 2 shows the user's own text, even when empty. Type 0 has the internal name undefined
    // but no display text, and the unknown type 7 ignores the user text. This loop expects the
    // English texts, so it must run before the language file is loaded.
    const Case cases[] = {
        {0, "", ""},          {1, "", "None"},      {2, "bent shaft", "bent shaft"}, {2, "", ""},
        {3, "", "Unbalance"}, {4, "", "Looseness"}, {5, "", "Misalignment"},         {6, "", "Reading error"},
        {7, "x", ""}};
    for (const Case& c : cases) {
        note.failureType = c.type;
        note.failureUserText = QString::fromUtf8(c.userText);
        EXPECT_EQ(GetFailureTypeText(note), QString::fromUtf8(c.expected)) << c.type;
    }

    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("deu.lng"));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Common"), QStringLiteral("Unbalance"),
                                                    QStringLiteral("Unwucht"), path,
                                                    platform::ProfileEncoding::Utf16LE));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Common"), QStringLiteral("None2"),
                                                    QStringLiteral("Keine"), path,
                                                    platform::ProfileEncoding::Utf16LE));
    // Replaces the global texts at once; later calls for the same note then return the German
    // words.
    g_strCommon.LoadFromFile(path);
    note.failureType = 3;
    EXPECT_EQ(GetFailureTypeText(note), QStringLiteral("Unwucht"));

    struct Severity {
        int32_t value;
        const char* expected;
    };
    // Only 1 to 100 is shown as a percentage. The neighbours 0 and 101 fall back to the text
    // stored under the key None2, not to an empty string.
    for (const Severity& s : {Severity{100, "100%"}, Severity{1, "1%"}, Severity{75, "75%"},
                              Severity{101, "Keine"}, Severity{0, "Keine"}, Severity{-5, "Keine"}}) {
        note.failureSeverity = s.value;
        EXPECT_EQ(GetFailureSeverityText(note), QString::fromUtf8(s.expected)) << s.value;
    }
}

} // namespace
