/*
 * Drives the typed reader and writer of ini settings over files in a temporary folder. One object
 * writes values and reads them back, while GetPrivateProfileString looks at the stored text
 * directly, so the file format is checked apart from the round trip. Other tests lay down raw
 * bytes to reach malformed values. A getter that finds no value must return false and leave its
 * output alone, which is why outputs start with a marker.
 */
#include "core/IniFile.h"

#include "core/IniTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using platform::GetPrivateProfileString;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Stored values must read back the same for an English user under the "C" locale and
// a German user under a comma-decimal locale.
class IniFileTest : public ProcessLocaleTest {
protected:
    // The framework makes a new fixture for each test and locale, and a new folder member with it.
    TempFolder m_dir;
};

TEST_P(IniFileTest, TypedValuesWriteAndReadBack) {
    const QString path = m_dir.file(u"deletion.ini"_s);
    IniFile ini(path);
    ASSERT_FALSE(QFile::exists(path));
    ASSERT_TRUE(ini.SetBool(u"Rule1"_s, u"Enable"_s, true));
    ASSERT_TRUE(QFile::exists(path)); // the first setter creates the file
    ASSERT_TRUE(ini.SetBool(u"Rule1"_s, u"ValueUnitIsUser"_s, false));
    ASSERT_TRUE(ini.SetIntList(u"Rule1"_s, u"CellIds"_s, {12, -3, 40}));
    ASSERT_TRUE(ini.SetDateTime(u"Rule1"_s, u"DateTimeFrom"_s, MakeSystemTime(2024, 3, 5, 7, 8, 9)));
    // A zeroed SYSTEMTIME stands for no date. It is stored as an empty value, which GetDateTime
    // reports as false further down.
    ASSERT_TRUE(ini.SetDateTime(u"Rule1"_s, u"DateTimeTo"_s, SYSTEMTIME{}));
    ASSERT_TRUE(ini.SetDouble(u"Rule1"_s, u"ValueMin"_s, -2.5));
    // The 0.0000004 lies below the six decimals that are stored, so the value reads back as
    // 1234.0.
    ASSERT_TRUE(ini.SetDouble(u"Rule1"_s, u"ValueMax"_s, 1234.0000004));
    ASSERT_TRUE(ini.SetString(u"Rule2"_s, u"Comment"_s, u"caf\u00e9"_s));

    // The engine reads the fixed text forms.
    const std::vector<std::pair<QString, QString>> stored = {
        {u"Enable"_s, u"1"_s},
        {u"ValueUnitIsUser"_s, u"0"_s},
        {u"CellIds"_s, u"12, -3, 40"_s},
        {u"DateTimeFrom"_s, u"2024/03/05 07:08:09"_s},
        {u"DateTimeTo"_s, QString()},
        {u"ValueMin"_s, u"-2.500000"_s},
        {u"ValueMax"_s, u"1234.000000"_s},
    };
    // The fallback "missing" tells an absent key from an empty one: DateTimeTo has to give an
    // empty text, which proves that the key was written.
    for (const auto& [key, text] : stored)
        EXPECT_EQ(GetPrivateProfileString(u"Rule1"_s, key, u"missing"_s, path), text) << key.toStdString();

    bool flag = false;
    // Sections and keys are found whatever their case.
    EXPECT_TRUE(ini.GetBool(u"RULE1"_s, u"enable"_s, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ini.GetBool(u"Rule1"_s, u"ValueUnitIsUser"_s, flag));
    EXPECT_FALSE(flag);
    // The 99 must be gone after the call, because the list is replaced and not appended to.
    std::vector<int> ids{99};
    EXPECT_TRUE(ini.GetIntList(u"Rule1"_s, u"CellIds"_s, ids));
    EXPECT_EQ(ids, (std::vector<int>{12, -3, 40}));
    SYSTEMTIME t = MakeSystemTime(1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(ini.GetDateTime(u"Rule1"_s, u"DateTimeFrom"_s, t));
    EXPECT_EQ(t, MakeSystemTime(2024, 3, 5, 7, 8, 9));
    t = MakeSystemTime(1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(ini.GetDateTime(u"Rule1"_s, u"DateTimeTo"_s, t)); // stored empty
    EXPECT_EQ(t, MakeSystemTime(1, 1, 1, 1, 1, 1));
    double d = 0;
    EXPECT_TRUE(ini.GetDouble(u"Rule1"_s, u"ValueMin"_s, d));
    EXPECT_EQ(d, -2.5);
    EXPECT_TRUE(ini.GetDouble(u"Rule1"_s, u"ValueMax"_s, d));
    EXPECT_EQ(d, 1234.0);
    QString text;
    EXPECT_TRUE(ini.GetString(u"Rule2"_s, u"Comment"_s, text));
    EXPECT_EQ(text, u"caf\u00e9"_s);
    std::vector<QString> names;
    EXPECT_TRUE(ini.GetSectionNames(names));
    EXPECT_EQ(names, (std::vector<QString>{u"Rule1"_s, u"Rule2"_s}));

    // Rewritten in place through the same object.
    ASSERT_TRUE(ini.SetDouble(u"Rule1"_s, u"ValueMin"_s, 0.125));
    EXPECT_EQ(GetPrivateProfileString(u"Rule1"_s, u"ValueMin"_s, {}, path), u"0.125000"_s);
    EXPECT_TRUE(ini.GetDouble(u"Rule1"_s, u"ValueMin"_s, d));
    EXPECT_EQ(d, 0.125);
}

// The member value holds the key to look up, not the stored text. The member result is what
// GetBool returns, flag what it leaves in its output.
struct BoolCase {
    const char* value;
    bool result, flag;
};

TEST_P(IniFileTest, FlagsAndFailedConversions) {
    const QString path = m_dir.file(u"flags.ini"_s);
    // Raw bytes give values that the setters do not write, such as 2 for a flag or a date with
    // dashes.
    ASSERT_TRUE(WriteBytes(path,
                           "[F]\r\nOne=1\r\nZero=0\r\nTwo=2\r\nMinus=-1\r\nWord=yes\r\nLead=1x\r\nEmpty=\r\n"
                           "Dbl=abc\r\nDate=2024-03-05 07:08:09\r\nList=5,x,7\r\n"));
    IniFile ini(path);
    // Return value and flag are separate results. 1 and "1x" give true, while 0 and "yes" both
    // read as 0 and give false, all with success. 2 and -1 report failure and yet set the flag to
    // true, so a false return does not mean an untouched output.
    const std::vector<BoolCase> cases = {
        {"One", true, true},    {"Zero", true, false}, {"Two", false, true},
        {"Minus", false, true}, {"Word", true, false}, {"Lead", true, true},
    };
    for (const BoolCase& c : cases) {
        // Starting from the opposite value proves that the call wrote the flag, in the failing
        // cases as well.
        bool flag = !c.flag;
        EXPECT_EQ(ini.GetBool(u"F"_s, QString::fromLatin1(c.value), flag), c.result) << c.value;
        EXPECT_EQ(flag, c.flag) << c.value;
    }
    bool flag = true;
    // An empty or missing value, unlike 2 or -1, leaves the flag as it was.
    EXPECT_FALSE(ini.GetBool(u"F"_s, u"Empty"_s, flag));
    EXPECT_FALSE(ini.GetBool(u"F"_s, u"Missing"_s, flag));
    EXPECT_TRUE(flag);

    QString text = u"kept"_s;
    EXPECT_FALSE(ini.GetString(u"F"_s, u"Empty"_s, text));
    EXPECT_EQ(text, u"kept"_s);
    double d = 7;
    EXPECT_FALSE(ini.GetDouble(u"F"_s, u"Dbl"_s, d));
    EXPECT_EQ(d, 7);
    SYSTEMTIME t = MakeSystemTime(1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(ini.GetDateTime(u"F"_s, u"Date"_s, t));
    EXPECT_EQ(t, MakeSystemTime(1, 2, 3, 4, 5, 6));
    std::vector<int> list{1, 2, 3};
    // Reading stops at the first piece that is no number, so "5,x,7" gives 5 alone and still
    // counts as success. The empty value after it is a failure that keeps the list.
    EXPECT_TRUE(ini.GetIntList(u"F"_s, u"List"_s, list));
    EXPECT_EQ(list, std::vector<int>{5});
    EXPECT_FALSE(ini.GetIntList(u"F"_s, u"Empty"_s, list));
    EXPECT_EQ(list, std::vector<int>{5});
}

TEST_P(IniFileTest, MissingFileReadsAsNoValue) {
    IniFile ini(m_dir.file(u"none.ini"_s));
    QString text = u"kept"_s;
    EXPECT_FALSE(ini.GetString(u"S"_s, u"K"_s, text));
    EXPECT_EQ(text, u"kept"_s);
    bool flag = true;
    EXPECT_FALSE(ini.GetBool(u"S"_s, u"K"_s, flag));
    EXPECT_TRUE(flag);
    std::vector<QString> names{u"kept"_s};
    // A missing file is a failure that keeps the old names; the empty file below is a success that
    // clears them.
    EXPECT_FALSE(ini.GetSectionNames(names));
    EXPECT_EQ(names, std::vector<QString>{u"kept"_s});

    const QString empty = m_dir.file(u"empty.ini"_s);
    ASSERT_TRUE(WriteBytes(empty, {}));
    EXPECT_TRUE(IniFile(empty).GetSectionNames(names));
    EXPECT_TRUE(names.empty());
}

TEST_P(IniFileTest, SectionNamesAreListedWholeWhateverTheFileSize) {
    // Only headers: a buffer of half the file's size would cut the names short.
    const QString path = m_dir.file(u"headers.ini"_s);
    ASSERT_TRUE(WriteBytes(path, "[AdvancedDeletionRule1]\r\n[AdvancedDeletionRule2]\r\n[]\r\n[x]\r\n"));
    std::vector<QString> names{u"old"_s};
    EXPECT_TRUE(IniFile(path).GetSectionNames(names));
    // The header without a name is left out of the list.
    EXPECT_EQ(names, (std::vector<QString>{u"AdvancedDeletionRule1"_s, u"AdvancedDeletionRule2"_s, u"x"_s}));
}

TEST_P(IniFileTest, ValuesAreReadThroughA512CharacterBuffer) {
    const QString path = m_dir.file(u"long.ini"_s);
    IniFile ini(path);
    ASSERT_TRUE(ini.SetString(u"S"_s, u"Long"_s, QString(600, u'y')));
    QString text;
    EXPECT_TRUE(ini.GetString(u"S"_s, u"Long"_s, text));
    // 600 characters were written, but a buffer of 512 keeps one place for the closing NUL, so 511
    // come back. GetString still returns true, so the caller is not told of the cut.
    EXPECT_EQ(text, QString(511, u'y'));
}

TEST_P(IniFileTest, SettersFailWhereTheFolderIsNotWritable) {
    // Permission bits do not hold root back, so the setter would succeed and the test fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // 0500 allows listing and entering the folder but not creating a file in it.
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    IniFile ini(m_dir.file(u"ro.ini"_s));
    // An EXPECT lets the test go on after a failure, so the line that restores the rights is
    // reached and the folder can be emptied again.
    EXPECT_FALSE(ini.SetBool(u"S"_s, u"K"_s, true));
    ::chmod(folder.constData(), 0700);
}

INSTANTIATE_PROCESS_LOCALES(IniFileTest);

} // namespace
