/*
 * Checks the free functions that read and write ini files by path: texts, numbers, lists of
 * sections and keys, and the deletion of sections. SetUp writes one small file with awkward
 * entries before each test, which the tests then read, extend or replace. Much of this pins when a
 * call falls back to its default and what it returns then, which differs from function to
 * function.
 */
#include "core/IniProfile.h"

#include "core/LocaleTestSupport.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

class IniProfileTest : public ProcessLocaleTest {
protected:
    void SetUp() override {
        // The override replaces the base class's SetUp, so that one has to be called by name.
        ProcessLocaleTest::SetUp();
        m_ini = m_dir.file(u"cfg.ini"_s);
        // The entries include empty values, a header without a name and a key C without an equals
        // sign. If the write fails here, the framework does not run the test body.
        ASSERT_TRUE(WriteBytes(m_ini, "[S]\r\nText=abc\r\nEmpty=\r\nInt=12abc\r\nNum=1e3\r\nLetters=abc\r\n"
                                      "Typed=2.5\r\n[]\r\n[Keys]\r\nA=1\r\nB=\r\nC\r\n"));
    }

    TempFolder m_dir;
    QString m_ini;
};

TEST_P(IniProfileTest, Texts) {
    QString out = u"untouched"_s;
    // ReadIniStringTo has no default: an empty or missing value returns false and keeps the
    // output.
    EXPECT_FALSE(ReadIniStringTo(u"S"_s, u"Empty"_s, m_ini, out));
    EXPECT_FALSE(ReadIniStringTo(u"S"_s, u"Missing"_s, m_ini, out));
    EXPECT_EQ(out, u"untouched"_s);
    EXPECT_TRUE(ReadIniStringTo(u"s"_s, u"text"_s, m_ini, out));
    EXPECT_EQ(out, u"abc"_s);

    // The result tells whether the text found is non-empty, with the default standing in for a
    // missing key. So Missing is true with "def" and false with a null default. The empty value is
    // false, but the output receives "def" all the same.
    EXPECT_FALSE(ReadIniString(m_ini, u"S"_s, u"Empty"_s, u"def"_s, out));
    EXPECT_EQ(out, u"def"_s);
    EXPECT_TRUE(ReadIniString(m_ini, u"S"_s, u"Missing"_s, u"def"_s, out));
    EXPECT_EQ(out, u"def"_s);
    EXPECT_FALSE(ReadIniString(m_ini, u"S"_s, u"Missing"_s, QString(), out));
    EXPECT_TRUE(ReadIniString(m_ini, u"S"_s, u"Text"_s, u"def"_s, out));
    EXPECT_EQ(out, u"abc"_s);

    EXPECT_EQ(GetIniString(m_ini, u"S"_s, u"Text"_s, u"def"_s), u"abc"_s);
    // Here an empty stored value comes back empty; the default serves a missing key or a missing
    // file.
    EXPECT_EQ(GetIniString(m_ini, u"S"_s, u"Empty"_s, u"def"_s), QString());
    EXPECT_EQ(GetIniString(m_dir.file(u"none.ini"_s), u"S"_s, u"Text"_s, u"def"_s), u"def"_s);

    const QString longValue(5000, u'x');
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S"_s, u"Long"_s, longValue, m_ini));
    // At most 4095 characters of a value are returned, and the rest is cut without any sign.
    EXPECT_EQ(GetIniString(m_ini, u"S"_s, u"Long"_s, {}), longValue.left(4095));
}

TEST_P(IniProfileTest, Numbers) {
    int i = 0;
    EXPECT_TRUE(ReadIniInt(m_ini, u"S"_s, u"Int"_s, 7, i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(ReadIniInt(m_ini, u"S"_s, u"Missing"_s, 7, i));
    EXPECT_EQ(i, 7);
    // The key is there but has no leading digits, so the result is 0 and not the default 7.
    EXPECT_EQ(GetIniInt(m_ini, u"S"_s, u"Letters"_s, 7), 0);
    ASSERT_TRUE(WriteIniInt(m_ini, u"S"_s, u"Written"_s, -5));
    EXPECT_EQ(GetIniString(m_ini, u"S"_s, u"Written"_s, {}), u"-5"_s);
    EXPECT_EQ(GetIniInt(m_ini, u"S"_s, u"Written"_s, 0), -5);

    double d = 0;
    // A missing key gives the default as it reads back from its 10-digit text.
    EXPECT_TRUE(ReadIniDouble(m_ini, u"S"_s, u"Missing"_s, 2.0 / 3.0, d));
    // The default went through the text 0.6666666667, so the result is not the exact 2.0 / 3.0
    // that was passed.
    EXPECT_EQ(d, 0.6666666667);
    // This value and the next have eight and nine significant digits, so they come through the
    // ten-digit text unchanged.
    EXPECT_TRUE(ReadIniDouble(m_ini, u"S"_s, u"Missing"_s, 2345678.5, d));
    EXPECT_EQ(d, 2345678.5);
    EXPECT_TRUE(ReadIniDouble(m_ini, u"S"_s, u"Missing"_s, 12345678.9, d));
    EXPECT_EQ(d, 12345678.9);
    // A stored text that does not parse returns false and assigns the default directly, this time
    // at full precision.
    EXPECT_FALSE(ReadIniDouble(m_ini, u"S"_s, u"Letters"_s, 2.0 / 3.0, d));
    EXPECT_EQ(d, 2.0 / 3.0);
    EXPECT_FALSE(ReadIniDouble(m_ini, u"S"_s, u"Empty"_s, 1.25, d));
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(ReadIniDouble(m_ini, u"S"_s, u"Num"_s, 0, d));
    EXPECT_EQ(d, 1000);
    // The stored text is read with the user's separators: a German user's "." groups.
    EXPECT_TRUE(ReadIniDouble(m_ini, u"S"_s, u"Typed"_s, 0, d));
    EXPECT_EQ(d, IsGerman() ? 25.0 : 2.5);
}

TEST_P(IniProfileTest, SectionsAndKeys) {
    // The old entry must go in any case, also when the file or the section does not exist.
    std::vector<QString> out{u"stale"_s};
    GetIniSectionNames(m_ini, out);
    EXPECT_EQ(out, (std::vector<QString>{u"S"_s, u"Keys"_s}));
    GetIniSectionNames(m_dir.file(u"none.ini"_s), out);
    EXPECT_TRUE(out.empty());
    out = {u"stale"_s};
    GetIniSectionKeys(u"keys"_s, out, m_ini);
    // C has no equals sign, so it is listed as an empty name and keeps its place in the order.
    EXPECT_EQ(out, (std::vector<QString>{u"A"_s, u"B"_s, QString()}));
    GetIniSectionKeys(u"None"_s, out, m_ini);
    EXPECT_TRUE(out.empty());
}

// The lists come whole from 8-bit and UTF-16 files alike: a buffer sized at half the
// file's bytes would cut them for an 8-bit file.
TEST_P(IniProfileTest, ListsOfAnEightBitFileAreWhole) {
    const QString path = m_dir.file(u"many.ini"_s);
    std::vector<QString> keys;
    for (int i = 0; i < 50; ++i) {
        keys.push_back(u"LongKeyName%1"_s.arg(i));
        ASSERT_TRUE(
            platform::WritePrivateProfileString(u"SectionNumber%1"_s.arg(i), keys.back(), u"1"_s, path));
        ASSERT_TRUE(platform::WritePrivateProfileString(u"All"_s, keys.back(), u"1"_s, path));
    }
    // Only an 8-bit file can show the cut, so the test first makes sure that no UTF-16 mark was
    // written.
    ASSERT_FALSE(ReadBytes(path).startsWith("\xFF\xFE"));
    std::vector<QString> out;
    GetIniSectionNames(path, out);
    // The 50 numbered sections and All make 51. All is second, because the first round of the loop
    // writes it right after SectionNumber0.
    EXPECT_EQ(out.size(), 51u);
    EXPECT_EQ(out[1], u"All"_s);
    GetIniSectionKeys(u"All"_s, out, path);
    EXPECT_EQ(out, keys);
}

TEST_P(IniProfileTest, DeletingSections) {
    const QByteArray before = ReadBytes(m_ini);
    // With true as the last argument a section goes only when it has no keys. Keys has some, so
    // the call fails and the file stays the same to the byte.
    EXPECT_FALSE(DeleteIniSection(u"Keys"_s, m_ini, true));
    EXPECT_EQ(ReadBytes(m_ini), before);
    EXPECT_TRUE(DeleteIniSection(u"Keys"_s, m_ini, false));
    std::vector<QString> names;
    GetIniSectionNames(m_ini, names);
    EXPECT_EQ(names, std::vector<QString>{u"S"_s});
    ASSERT_TRUE(WriteBytes(m_ini, "[Empty]\r\n\r\n[S]\r\nA=1\r\n"));
    EXPECT_TRUE(DeleteIniSection(u"Empty"_s, m_ini, true));
    // The blank line below the header is removed together with the empty section.
    EXPECT_EQ(ReadBytes(m_ini), QByteArray("[S]\r\nA=1\r\n"));
    EXPECT_FALSE(DeleteIniSection(u"S"_s, m_dir.file(u"none.ini"_s), false));
}

// A delete that cannot be written is no success.
TEST_P(IniProfileTest, DeletingFailsWhereTheFileCannotBeReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    const QByteArray folder = QFile::encodeName(m_dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    // The section exists and the call would otherwise succeed, so the false comes from the write.
    // The EXPECT lets the test go on to restore the folder's rights.
    EXPECT_FALSE(DeleteIniSection(u"Keys"_s, m_ini, false));
    ::chmod(folder.constData(), 0700);
    std::vector<QString> names;
    GetIniSectionNames(m_ini, names);
    // After the failed delete both sections must still be listed.
    EXPECT_EQ(names, (std::vector<QString>{u"S"_s, u"Keys"_s}));
}

INSTANTIATE_PROCESS_LOCALES(IniProfileTest);

} // namespace
