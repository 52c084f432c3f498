/*
 * Runs CleanLanguageFile and ExportLanguagePair on small INI files in a temporary folder and
 * compares the written files, key lists and log with exact expected content. Cleaning measures a
 * file against the sections registered in the global g_strManager, so the fixture registers its
 * three sections before a test calls it. The log lies in the program's language folder rather than
 * the temporary one and is therefore shared between tests; SetUp gives it known old content, which
 * lets a test tell a replaced log from an untouched one. Export pairs the texts of two files and
 * also takes sections that the catalogue does not know.
 */
#include "settings/LanguageFileTools.h"
#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/StrSection.h"
#include "core/TextFiles.h"
#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// The UTF-8 byte order mark. The log and the export both start with it, and a log with nothing to
// report consists of just these three bytes.
const QByteArray kBom("\xEF\xBB\xBF");

// The catalogue the program registers: the self-description section (one key) and two
// text sections.
class LanguageFileTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is written into this folder below, so it has to exist first; mkpath also
        // succeeds when it is already there.
        QDir().mkpath(GetLanguageFolder());
        self.AddText(QStringLiteral("ThisLang"), &text, QStringLiteral("x"));
        a.AddText(QStringLiteral("One"), &text, QStringLiteral("x"));
        a.AddText(QStringLiteral("Two"), &text, QStringLiteral("x"));
        a.AddText(QStringLiteral("Hello"), &text, QStringLiteral("x"));
        b.AddText(QStringLiteral("Three"), &text, QStringLiteral("x"));
        // Sections registered earlier in this process would count as known and keep entries that
        // the tests expect to be deleted.
        g_strManager.Reset();
        for (CStrSection* s : {&self, &a, &b})
            g_strManager.RegisterSection(s);
        // A log left from an earlier run is replaced, never continued.
        ASSERT_TRUE(testsupport::WriteBytes(LogPath(), "old log content\r\n"));
    }
    // The manager was handed pointers to members of this fixture, so it is emptied before they are
    // destroyed.
    void TearDown() override { g_strManager.Reset(); }

    static QString LogPath() { return GetLanguageFolder() + QStringLiteral("/cleanLngLog.txt"); }
    // Returns the path even when the write fails: the EXPECT marks the test as failed but does not
    // stop it.
    QString Write(const QString& name, const QString& text) {
        const QString path = dir.file(name);
        EXPECT_TRUE(WriteUnicodeTextFile(path, text, false));
        return path;
    }
    static std::vector<QString> Sections(const QString& file) {
        std::vector<QString> out;
        GetIniSectionNames(file, out);
        return out;
    }
    // GetIniSectionKeys takes the file last, whereas GetIniSectionNames takes it first; both
    // parameters are strings, so a swap would still compile.
    static std::vector<QString> Keys(const QString& file, const QString& section) {
        std::vector<QString> out;
        GetIniSectionKeys(section, out, file);
        return out;
    }

    testsupport::TempFolder dir;
    QString text;
    CStrSection self{QStringLiteral("strGSettings")};
    CStrSection a{QStringLiteral("TestA")};
    CStrSection b{QStringLiteral("TestB")};
};

using V = std::vector<QString>;

TEST_F(LanguageFileTools, CleanDeletesUnregisteredSectionAndKeysAndLogsThem) {
    const QString lng =
        Write(QStringLiteral("eng.lng"), QStringLiteral("[strGSettings]\nThisLang=English\n"
                                                        "Extra=kept\n"
                                                        "[Gone]\nA=1\n"
                                                        "[TestA]\nOne=first\nhello=other case\n"
                                                        "Two=second\nOld=stale\n"
                                                        "[TestB]\nThree=3\n"));
    ASSERT_TRUE(CleanLanguageFile(lng));

    EXPECT_EQ(Sections(lng), (V{"strGSettings", "TestA", "TestB"}));
    // Extra is not registered and still stays: in strGSettings unknown keys are kept, while in
    // TestA they are deleted.
    EXPECT_EQ(Keys(lng, "strGSettings"), (V{"ThisLang", "Extra"}));
    // The catalogue has Hello, so hello does not match it: key names are compared with their case.
    EXPECT_EQ(Keys(lng, "TestA"), (V{"One", "Two"}));
    EXPECT_EQ(Keys(lng, "TestB"), (V{"Three"}));
    EXPECT_EQ(GetIniString(lng, "TestA", "Two", "?"), "second");
    // One line for each deletion. Gone is logged as a section only; its key A gets no line of its
    // own.
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom + "Section Gone - has been deleted\r\n"
                                                        "Section TestA, Key hello - has been deleted\r\n"
                                                        "Section TestA, Key Old - has been deleted\r\n");
}

// A file that another process holds past the wait keeps what it has, and the log says so for
// each section and key; the next clean deletes them.
TEST_F(LanguageFileTools, CleanLogsTheDeletesTheFileDidNotTake) {
    const QString lng =
        Write(QStringLiteral("eng.lng"),
              QStringLiteral("[Gone]\nA=1\n[TestA]\nOne=first\nOld=stale\n[TestB]\nThree=3\n"));
    const QByteArray before = testsupport::ReadBytes(lng);
    {
        // The lock lasts until the end of this block, so the clean inside meets a held file and
        // the one after it a free file.
        testsupport::FileLockHolder holder(lng);
        ASSERT_TRUE(holder.held());
        // The answer is true although no delete got through; the log alone tells that entries
        // remain.
        ASSERT_TRUE(CleanLanguageFile(lng));
    }
    EXPECT_EQ(testsupport::ReadBytes(lng), before);
    // The system's text for the error code can differ between platforms, so it is asked for here
    // rather than written out.
    const QByteArray reason = qt_error_string(EWOULDBLOCK).toUtf8();
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom + "Section Gone - can't be deleted (" + reason +
                                                     ")\r\n"
                                                     "Section TestA, Key Old - can't be deleted (" +
                                                     reason + ")\r\n");

    ASSERT_TRUE(CleanLanguageFile(lng));
    EXPECT_EQ(Sections(lng), (V{"TestA", "TestB"}));
    EXPECT_EQ(Keys(lng, "TestA"), V{"One"});
    // The second clean starts the log anew, so the failure lines of the first are gone.
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom + "Section Gone - has been deleted\r\n"
                                                        "Section TestA, Key Old - has been deleted\r\n");
}

TEST_F(LanguageFileTools, CleanLeavesCleanFileAndEmptiesLog) {
    // The sections stand in another order than registered, and TestA lacks Two and Hello. Neither
    // makes the file unclean: cleaning removes what is unknown and adds nothing.
    const QString lng =
        Write(QStringLiteral("cz.lng"),
              QStringLiteral("[TestA]\nOne=jedna\n[strGSettings]\nThisLang=Czech\n[TestB]\nThree=3\n"));
    const QByteArray before = testsupport::ReadBytes(lng);
    ASSERT_TRUE(CleanLanguageFile(lng));
    EXPECT_EQ(testsupport::ReadBytes(lng), before);
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom);

    // A catalogue without sections deletes nothing, but still empties the log.
    g_strManager.Reset();
    const QString stale = Write(QStringLiteral("stale.lng"), QStringLiteral("[Gone]\nA=1\n"));
    const QByteArray staleBefore = testsupport::ReadBytes(stale);
    // The clean above left just the byte order mark, so old content is put back; otherwise the
    // last check would pass without the log being touched.
    ASSERT_TRUE(testsupport::WriteBytes(LogPath(), "old"));
    EXPECT_TRUE(CleanLanguageFile(stale));
    EXPECT_EQ(testsupport::ReadBytes(stale), staleBefore);
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom);
}

TEST_F(LanguageFileTools, CleanCreatesMissingLog) {
    // Takes away the log that SetUp wrote, so that the clean has to create it.
    QFile::remove(LogPath());
    const QString lng = Write(QStringLiteral("eng.lng"), QStringLiteral("[Gone]\nA=1\n"));
    ASSERT_TRUE(CleanLanguageFile(lng));
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), kBom + "Section Gone - has been deleted\r\n");
    EXPECT_EQ(Sections(lng), V{});
}

TEST_F(LanguageFileTools, ExportWritesPairsInFirstFileOrder) {
    const QString eng =
        Write(QStringLiteral("eng.lng"), QStringLiteral("[S1]\nK1=Line<CR><LF>next\nK2=only first\n"
                                                        "[S2]\nK3=??##Three\n"));
    const QString cz = Write(QStringLiteral("cz.lng"), QStringLiteral("[S3]\nK9=only second\n"
                                                                      "[S2]\nK3=Tři\n[S1]\nK1=Řádek\n"));
    const QString out = dir.file(QStringLiteral("outputfile.lng"));
    ASSERT_TRUE(ExportLanguagePair(eng, cz, out));
    // The first file sets the rows and their order. K2 has no partner and leaves an empty middle
    // field, K9 exists only in the second file and is dropped, and <CR><LF> stays as written
    // instead of becoming a line break.
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadBytes(out)),
              QString::fromUtf8(kBom) + QStringLiteral("Line<CR><LF>next; Řádek; [K1]\r\n"
                                                       "only first; ; [K2]\r\n"
                                                       "??##Three; Tři; [K3]\r\n"));
    // Written again, the output is replaced rather than continued.
    ASSERT_TRUE(ExportLanguagePair(cz, eng, out));
    // With the roles swapped K9 gets a row and K2 is the one dropped.
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadBytes(out)),
              QString::fromUtf8(kBom) + QStringLiteral("only second; ; [K9]\r\n"
                                                       "Tři; ??##Three; [K3]\r\n"
                                                       "Řádek; Line<CR><LF>next; [K1]\r\n"));
}

TEST_F(LanguageFileTools, MissingInputsAndUnwritableOutputAnswerFalse) {
    const QString eng = Write(QStringLiteral("eng.lng"), QStringLiteral("[S1]\nK1=a\n"));
    const QString missing = dir.file(QStringLiteral("missing.lng"));
    const QString out = dir.file(QStringLiteral("out.txt"));
    EXPECT_FALSE(CleanLanguageFile(missing));
    EXPECT_FALSE(ExportLanguagePair(missing, eng, out));
    EXPECT_FALSE(ExportLanguagePair(eng, missing, out));
    // Checked before the next call: an export that lacks either input must not leave an output
    // file, even when the first input was readable.
    EXPECT_FALSE(FileExists(out));
    // Both inputs exist here, so the answer comes from the output, whose folder is not created on
    // demand.
    EXPECT_FALSE(ExportLanguagePair(eng, eng, dir.file(QStringLiteral("no-such-folder/out.txt"))));
    EXPECT_EQ(testsupport::ReadBytes(LogPath()), "old log content\r\n") << "a missing file leaves the log";
}

} // namespace
