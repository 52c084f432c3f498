#include "platform/PrivateProfile.h"

#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <linux/fuse.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace Qt::Literals::StringLiterals;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// The two encodings a file can be found in; the text is written by hand in the test.
enum class Enc { Utf16LE, Bits8 };

QByteArray Encode(const QString& text, Enc enc) {
    if (enc == Enc::Bits8)
        return text.toLatin1();
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : text) {
        char u[2];
        qToLittleEndian<char16_t>(c.unicode(), u);
        b.append(u, 2);
    }
    return b;
}

// Lines a test writes into a file with Windows line ends.
QString Crlf(const QString& text) {
    QString t = text;
    return t.replace(u"\n"_s, u"\r\n"_s);
}

class PrivateProfileTest : public ::testing::TestWithParam<Enc> {
protected:
    QString Make(const QString& text, const QString& name = QStringLiteral("test.ini")) {
        const QString path = m_dir.file(name);
        EXPECT_TRUE(WriteBytes(path, Encode(text, GetParam())));
        return path;
    }
    QByteArray Bytes(const QString& text) const { return Encode(text, GetParam()); }

    TempFolder m_dir;
};

const QString kSample = Crlf(u"Outside=1\n"
                             "[Main]\n"
                             "Plain=value\n"
                             "  Spaced  =  \t a b \t \n"
                             "Quoted=\"  in quotes  \"\n"
                             "Single='x'\n"
                             "Twice=\"\"x\"\"\n"
                             "Half=\"x\n"
                             "Empty=\n"
                             "NoEquals\n"
                             "Dup=first\n"
                             "dup=second\n"
                             "Accent=caf\u00e9\n"
                             "Equals=a=b\n"
                             "[ Other ]\n"
                             "Key=other\n"
                             "[main]\n"
                             "Plain=second section\n"
                             "Later=hidden\n"_s);

struct ReadCase {
    const char* what;
    QString section, key, defaultText, expected;
};

TEST_P(PrivateProfileTest, ReadsValuesByTheWindowsRules) {
    const QString path = Make(kSample);
    const std::vector<ReadCase> cases = {
        {"plain value", u"Main"_s, u"Plain"_s, u"d"_s, u"value"_s},
        {"names without regard to case", u"MAIN"_s, u"pLAIN"_s, u"d"_s, u"value"_s},
        {"blanks around names and value", u" Main "_s, u"Spaced"_s, u"d"_s, u"a b"_s},
        {"one pair of quotes removed", u"Main"_s, u"Quoted"_s, u"d"_s, u"  in quotes  "_s},
        {"single quotes too", u"Main"_s, u"Single"_s, u"d"_s, u"x"_s},
        {"only one pair", u"Main"_s, u"Twice"_s, u"d"_s, u"\"x\""_s},
        {"unmatched quote kept", u"Main"_s, u"Half"_s, u"d"_s, u"\"x"_s},
        {"empty value is no default", u"Main"_s, u"Empty"_s, u"d"_s, QString()},
        {"line without = is no key", u"Main"_s, u"NoEquals"_s, u"d"_s, u"d"_s},
        {"first duplicate key wins", u"Main"_s, u"DUP"_s, u"d"_s, u"first"_s},
        {"8-bit and wide characters", u"Main"_s, u"Accent"_s, u"d"_s, u"caf\u00e9"_s},
        {"value holds =", u"Main"_s, u"Equals"_s, u"d"_s, u"a=b"_s},
        {"blanks inside brackets", u"Other"_s, u"Key"_s, u"d"_s, u"other"_s},
        {"first duplicate section wins", u"Main"_s, u"Later"_s, u"d"_s, u"d"_s},
        {"lines before any section", QString(), u"Outside"_s, u"d"_s, u"d"_s},
        {"missing key", u"Main"_s, u"Nothing"_s, u"fallback"_s, u"fallback"_s},
        {"missing section", u"None"_s, u"Plain"_s, u"fallback"_s, u"fallback"_s},
        {"default loses trailing blanks", u"None"_s, u"Plain"_s, u" fall back  "_s, u" fall back"_s},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultText, path), c.expected) << c.what;

    EXPECT_EQ(GetPrivateProfileString(u"Main"_s, u"Plain"_s, u"d"_s, path, 4), u"val"_s);
    EXPECT_EQ(GetPrivateProfileString(u"None"_s, u"Plain"_s, u"default"_s, path, 4), u"def"_s);
    EXPECT_EQ(GetPrivateProfileString(u"Main"_s, u"Plain"_s, u"d"_s, m_dir.file(u"missing.ini"_s)), u"d"_s);
    // Names beyond ASCII match without regard to case too, ASCII letters beside them included.
    const QString accented = Make(Crlf(u"[Gr\u00f6\u00dfe]\n\u00dcber=ja\n"_s), u"accented.ini"_s);
    EXPECT_EQ(GetPrivateProfileString(u"GR\u00d6\u00dfE"_s, u"\u00fcBER"_s, u"d"_s, accented), u"ja"_s);

    // One reading for many keys answers every key as the single reads do.
    int reads = 0;
    ReadPrivateProfile(path, [&](const PrivateProfileReader& file) {
        ++reads;
        for (const ReadCase& c : cases)
            EXPECT_EQ(file.Get(c.section, c.key, c.defaultText), c.expected) << c.what;
        EXPECT_EQ(file.Get(u"Main"_s, u"Plain"_s, u"d"_s, 4), u"val"_s);
    });
    ReadPrivateProfile(m_dir.file(u"missing.ini"_s), [&](const PrivateProfileReader& file) {
        ++reads;
        EXPECT_EQ(file.Get(u"Main"_s, u"Plain"_s, u"d"_s), u"d"_s);
    });
    EXPECT_EQ(reads, 2);
}

TEST_P(PrivateProfileTest, ReadsIntegersFromLeadingDigits) {
    const QString path = Make(Crlf(u"[S]\nA=42\nB=-7\nC=+3\nD=12abc\nE=abc\nF=\nG=4294967295\nH=\"5\"\n"
                                   "I= 8 \nJ=--1\n"_s));
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"A", 42}, {"B", -7}, {"C", 3}, {"D", 12}, {"E", 0},  {"F", 99},
        {"G", -1}, {"H", 5},  {"I", 8}, {"J", 0},  {"Z", 99},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(GetPrivateProfileInt(u"s"_s, QString::fromLatin1(key), 99, path), expected) << key;
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 99, m_dir.file(u"missing.ini"_s)), 99);
}

TEST_P(PrivateProfileTest, ListsSectionsEntriesAndKeys) {
    const QString path = Make(kSample);
    // Names are listed as written between the brackets; matching ignores the blanks.
    EXPECT_EQ(GetPrivateProfileSectionNames(path), (QStringList{u"Main"_s, u" Other "_s}));
    const QString bare = Make(Crlf(u"[A]\nA=1\n\nB=\n; note\nC\n[B]\n"_s), u"bare.ini"_s);
    EXPECT_EQ(GetPrivateProfileSection(u"a"_s, bare), (QStringList{u"A=1"_s, u"B="_s, u"; note"_s, u"C"_s}));
    EXPECT_EQ(GetPrivateProfileKeyNames(u"A"_s, bare), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(GetPrivateProfileKeyNames(u"Main"_s, path),
              (QStringList{u"Plain"_s, u"Spaced"_s, u"Quoted"_s, u"Single"_s, u"Twice"_s, u"Half"_s,
                           u"Empty"_s, u"Dup"_s, u"Accent"_s, u"Equals"_s}));
    EXPECT_TRUE(GetPrivateProfileSection(u"B"_s, bare).isEmpty());
    EXPECT_TRUE(GetPrivateProfileSectionNames(m_dir.file(u"missing.ini"_s)).isEmpty());
    EXPECT_TRUE(GetPrivateProfileSectionNames(Make(QString(), u"empty.ini"_s)).isEmpty());
}

enum class Op { Set, DeleteKey, DeleteSection, ReplaceSection };

struct WriteCase {
    const char* what;
    QString before;
    Op op;
    QString section, key, value;
    QString after;
};

bool Apply(const WriteCase& c, const QString& path) {
    switch (c.op) {
    case Op::Set:
        return WritePrivateProfileString(c.section, c.key, c.value, path);
    case Op::DeleteKey:
        return DeletePrivateProfileKey(c.section, c.key, path);
    case Op::DeleteSection:
        return DeletePrivateProfileSection(c.section, path);
    case Op::ReplaceSection: // the value holds the lines, each ended by "|"
        return WritePrivateProfileSection(c.section, c.value.split(u'|', Qt::SkipEmptyParts), path);
    }
    return false;
}

TEST_P(PrivateProfileTest, WritesChangeOnlyTheirLines) {
    const QString odd = u"; comment \t\n  odd  =  spacing  \nbare line\n"_s;
    const std::vector<WriteCase> cases = {
        {"value replaced in place", Crlf(u"[S]\n"_s + odd + u"  Key = old \nNext=1\n"_s), Op::Set, u"s"_s,
         u"KEY"_s, u"new"_s, Crlf(u"[S]\n"_s + odd + u"Key=new\nNext=1\n"_s)},
        {"new key after the section's last entry", Crlf(u"[S]\nA=1\n\n[T]\nB=2\n"_s), Op::Set, u"S"_s, u"N"_s,
         u"v"_s, Crlf(u"[S]\nA=1\nN=v\n\n[T]\nB=2\n"_s)},
        {"new key in an empty section", Crlf(u"[S]\n[T]\n"_s), Op::Set, u"S"_s, u"N"_s, u"v"_s,
         Crlf(u"[S]\nN=v\n[T]\n"_s)},
        {"new section at the end", Crlf(u"[S]\nA=1\n"_s), Op::Set, u"T"_s, u"B"_s, u"2"_s,
         Crlf(u"[S]\nA=1\n[T]\nB=2\n"_s)},
        {"last line without line end", u"[S]\r\nA=1"_s, Op::Set, u"S"_s, u"B"_s, u"2"_s,
         Crlf(u"[S]\nA=1\nB=2\n"_s)},
        {"replaced last line keeps having none", u"[S]\r\nA=1"_s, Op::Set, u"S"_s, u"A"_s, u"2"_s,
         u"[S]\r\nA=2"_s},
        {"line ends of the file used", u"[S]\nA=1\n"_s, Op::Set, u"T"_s, u"B"_s, u"2"_s,
         u"[S]\nA=1\n[T]\nB=2\n"_s},
        {"first duplicate key written", Crlf(u"[S]\nA=1\na=2\n"_s), Op::Set, u"S"_s, u"A"_s, u"3"_s,
         Crlf(u"[S]\nA=3\na=2\n"_s)},
        {"first duplicate section written", Crlf(u"[S]\nA=1\n[s]\nA=2\n"_s), Op::Set, u"S"_s, u"B"_s, u"3"_s,
         Crlf(u"[S]\nA=1\nB=3\n[s]\nA=2\n"_s)},
        {"8-bit and wide characters", Crlf(u"[S]\nA=1\n"_s), Op::Set, u"S"_s, u"A"_s, u"\u00e9t\u00e9"_s,
         Crlf(u"[S]\nA=\u00e9t\u00e9\n"_s)},
        {"key deleted, duplicates too",
         Crlf(u"[S]\nA=1\nB=2\na=3\n[T]\nA=4\n"_s),
         Op::DeleteKey,
         u"s"_s,
         u"a"_s,
         {},
         Crlf(u"[S]\nB=2\n[T]\nA=4\n"_s)},
        {"line without = is no key to delete",
         Crlf(u"[S]\nA\n"_s),
         Op::DeleteKey,
         u"S"_s,
         u"A"_s,
         {},
         Crlf(u"[S]\nA\n"_s)},
        {"section deleted with all its lines",
         Crlf(u"[S]\nA=1\n; c\n\n[T]\nB=2\n[s]\nC=3\n"_s),
         Op::DeleteSection,
         u"S"_s,
         {},
         {},
         Crlf(u"[T]\nB=2\n"_s)},
        {"missing section: nothing deleted",
         Crlf(u"[S]\nA=1\n"_s),
         Op::DeleteSection,
         u"X"_s,
         {},
         {},
         Crlf(u"[S]\nA=1\n"_s)},
        {"section replaced whole in its place, later ones of the name removed",
         Crlf(u"[S]\nA=1\n; c\nB=2\n\n[T]\nC=3\n[s]\nD=4\n"_s),
         Op::ReplaceSection,
         u"s"_s,
         {},
         u"X=1|Y=\u00e9|"_s,
         Crlf(u"[S]\nX=1\nY=\u00e9\n\n[T]\nC=3\n"_s)},
        {"missing section added at the end",
         u"[T]\r\nC=3"_s,
         Op::ReplaceSection,
         u"S"_s,
         {},
         u"X=1|"_s,
         Crlf(u"[T]\nC=3\n[S]\nX=1\n"_s)},
        {"section emptied keeps its header",
         Crlf(u"[S]\nA=1\n[T]\n"_s),
         Op::ReplaceSection,
         u"S"_s,
         {},
         {},
         Crlf(u"[S]\n[T]\n"_s)},
        {"the same lines change nothing",
         u"[S]\nX=1\n[T]\r\n"_s,
         Op::ReplaceSection,
         u"S"_s,
         {},
         u"X=1|"_s,
         u"[S]\nX=1\n[T]\r\n"_s},
    };
    for (const WriteCase& c : cases) {
        const QString path = Make(c.before);
        EXPECT_TRUE(Apply(c, path)) << c.what;
        EXPECT_EQ(ReadBytes(path), Bytes(c.after)) << c.what;
    }
}

// A section replacement that cannot be made leaves the file byte for byte: a line end in a line,
// or the lock kept by another process past the wait.
TEST_P(PrivateProfileTest, RefusedSectionReplacementChangesNothing) {
    const QString path = Make(Crlf(u"[S]\nA=1\nB=2\n"_s));
    const QByteArray before = ReadBytes(path);
    EXPECT_FALSE(WritePrivateProfileSection(u"S"_s, {u"A=1"_s, u"B=2\n[X]"_s}, path));
    EXPECT_EQ(ReadBytes(path), before);
    testsupport::FileLockHolder holder(path);
    ASSERT_TRUE(holder.held());
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileSection(u"S"_s, {u"C=3"_s}, path));
    EXPECT_EQ(errno, EWOULDBLOCK);
    holder.release();
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(GetPrivateProfileSection(u"S"_s, path), (QStringList{u"A=1"_s, u"B=2"_s}));
}

TEST_P(PrivateProfileTest, WrittenValuesReadBack) {
    const QString path = Make(Crlf(u"[S]\nA=1\n"_s));
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"2"_s, path));
    ASSERT_TRUE(WritePrivateProfileString(u"T"_s, u"B"_s, u"x"_s, path));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 2);
    EXPECT_EQ(GetPrivateProfileString(u"t"_s, u"b"_s, {}, path), u"x"_s);
    ASSERT_TRUE(DeletePrivateProfileKey(u"T"_s, u"B"_s, path));
    EXPECT_EQ(GetPrivateProfileString(u"T"_s, u"B"_s, u"gone"_s, path), u"gone"_s);
    ASSERT_TRUE(DeletePrivateProfileSection(u"S"_s, path));
    EXPECT_EQ(GetPrivateProfileSectionNames(path), QStringList{u"T"_s});
}

TEST_P(PrivateProfileTest, ExistingFileKeepsItsEncodingAndMode) {
    const QString path = Make(Crlf(u"[S]\nA=1\n"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const ProfileEncoding other = GetParam() == Enc::Bits8 ? ProfileEncoding::Utf16LE : ProfileEncoding::Ansi;
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"B"_s, u"2"_s, path, other));
    EXPECT_EQ(ReadBytes(path), Bytes(Crlf(u"[S]\nA=1\nB=2\n"_s)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_P(PrivateProfileTest, CacheSeesChangesMadeBehindItsBack) {
    const QString path = Make(Crlf(u"[S]\nA=1\n"_s));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 1);
    // Same size, same inode, within the file system's time step.
    ASSERT_TRUE(WriteBytes(path, Bytes(Crlf(u"[S]\nA=2\n"_s))));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 2);
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"3"_s, path));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 3);
    ASSERT_TRUE(WriteBytes(path, Bytes(Crlf(u"[S]\nA=4\n"_s))));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 4);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"A"_s, 0, path), 0);
}

// CR, LF and CR LF each end a line when reading; a rewritten line keeps its own end,
// and lines the engine adds take the file's first one.
TEST_P(PrivateProfileTest, EveryKindOfLineEndEndsALine) {
    struct LineEndCase {
        const char* what;
        QString before;
        std::vector<std::pair<QString, QString>> reads; // section/key, value
        QString after;                                  // after S/A=x, S/N=n, T/B=b
    };
    const std::vector<LineEndCase> cases = {
        {"CR",
         u"[S]\rA=1\rC=3\r"_s,
         {{u"S/A"_s, u"1"_s}, {u"S/C"_s, u"3"_s}},
         u"[S]\rA=x\rC=3\rN=n\r[T]\rB=b\r"_s},
        {"LF",
         u"[S]\nA=1\nC=3\n"_s,
         {{u"S/A"_s, u"1"_s}, {u"S/C"_s, u"3"_s}},
         u"[S]\nA=x\nC=3\nN=n\n[T]\nB=b\n"_s},
        {"CR LF",
         u"[S]\r\nA=1\r\nC=3\r\n"_s,
         {{u"S/A"_s, u"1"_s}, {u"S/C"_s, u"3"_s}},
         u"[S]\r\nA=x\r\nC=3\r\nN=n\r\n[T]\r\nB=b\r\n"_s},
        {"mixed",
         u"[S]\nA=1\r\nC=3\r[U]\r\nD=4"_s,
         {{u"S/A"_s, u"1"_s}, {u"S/C"_s, u"3"_s}, {u"U/D"_s, u"4"_s}},
         u"[S]\nA=x\r\nC=3\rN=n\n[U]\r\nD=4\n[T]\nB=b\n"_s},
        {"lone CR before CR LF",
         u"[S]\rA=1\r\r\n"_s,
         {{u"S/A"_s, u"1"_s}},
         u"[S]\rA=x\rN=n\r\r\n[T]\rB=b\r"_s},
    };
    int n = 0;
    for (const LineEndCase& c : cases) {
        const QString path = Make(c.before, u"ends%1.ini"_s.arg(n++));
        for (const auto& [name, value] : c.reads) {
            const QStringList parts = name.split(u'/');
            EXPECT_EQ(GetPrivateProfileString(parts[0], parts[1], u"-"_s, path), value)
                << c.what << " " << name.toStdString();
        }
        EXPECT_EQ(GetPrivateProfileKeyNames(u"S"_s, path).size(),
                  qsizetype(c.reads.size() > 2 ? 2 : c.reads.size()))
            << c.what;
        ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"x"_s, path)) << c.what;
        ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"N"_s, u"n"_s, path)) << c.what;
        ASSERT_TRUE(WritePrivateProfileString(u"T"_s, u"B"_s, u"b"_s, path)) << c.what;
        EXPECT_EQ(ReadBytes(path), Bytes(c.after)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PrivateProfileTest, ::testing::Values(Enc::Utf16LE, Enc::Bits8),
                         [](const auto& info) { return info.param == Enc::Utf16LE ? "Utf16LE" : "Bits8"; });

TEST(PrivateProfile, NewFileIsCreatedInTheEncodingAsked) {
    TempFolder dir;
    const QString wide = dir.file(u"wide.ini"_s), narrow = dir.file(u"narrow.ini"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"K"_s, u"\u00e9"_s, wide, ProfileEncoding::Utf16LE));
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"K"_s, u"\u00e9"_s, narrow, ProfileEncoding::Ansi));
    EXPECT_EQ(ReadBytes(wide), Encode(u"[S]\r\nK=\u00e9\r\n"_s, Enc::Utf16LE));
    EXPECT_EQ(ReadBytes(narrow), QByteArray("[S]\r\nK=\xE9\r\n"));
    // An empty file counts as new.
    const QString empty = dir.file(u"empty.ini"_s);
    ASSERT_TRUE(WriteBytes(empty, {}));
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"K"_s, u"v"_s, empty, ProfileEncoding::Utf16LE));
    EXPECT_EQ(ReadBytes(empty), Encode(u"[S]\r\nK=v\r\n"_s, Enc::Utf16LE));
}

TEST(PrivateProfile, SectionNameKeepsItsTrailingBlank) {
    TempFolder dir;
    const QString path = dir.file(u"lang.lng"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"strTreePage "_s, u"K"_s, u"v"_s, path, ProfileEncoding::Utf16LE));
    EXPECT_EQ(ReadBytes(path), Encode(u"[strTreePage ]\r\nK=v\r\n"_s, Enc::Utf16LE));
    EXPECT_EQ(GetPrivateProfileSectionNames(path), QStringList{u"strTreePage "_s});
    EXPECT_EQ(GetPrivateProfileString(u"strTreePage "_s, u"k"_s, {}, path), u"v"_s);
}

TEST(PrivateProfile, EditorReadsItsOwnWritesAndReplacesTheFileOnce) {
    TempFolder dir;
    const QString path = dir.file(u"batch.ini"_s);
    ASSERT_TRUE(WriteBytes(path, Encode(u"[S]\r\nA=1\r\n"_s, Enc::Utf16LE)));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Ansi, [](PrivateProfileEditor& e) {
        EXPECT_EQ(e.Get(u"s"_s, u"a"_s, u"d"_s), u"1"_s);
        e.Set(u"S"_s, u"A"_s, u"2"_s);
        e.Set(u"T"_s, u"B"_s, u"x"_s);
        EXPECT_EQ(e.Get(u"S"_s, u"A"_s, u"d"_s), u"2"_s);
        EXPECT_EQ(e.Get(u"T"_s, u"b"_s, u"d"_s), u"x"_s);
        EXPECT_EQ(e.Get(u"T"_s, u"C"_s, u"dflt  "_s, 3), u"df"_s);
    }));
    // The same bytes that the single writes would give, in the file's own encoding.
    EXPECT_EQ(ReadBytes(path), Encode(u"[S]\r\nA=2\r\n[T]\r\nB=x\r\n"_s, Enc::Utf16LE));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // replaced, not edited in place
    // Nothing changed: the file is not rewritten.
    ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Ansi,
                                   [](PrivateProfileEditor& e) { e.Set(u"S"_s, u"A"_s, u"2"_s); }));
    struct stat same {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &same), 0);
    EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST(PrivateProfile, EditorIndexAgreesWithAFreshRead) {
    // Keys added to earlier sections move the later ones down; every key must still be
    // found where a fresh parse of the written file finds it.
    TempFolder dir;
    const QString path = dir.file(u"many.ini"_s);
    ASSERT_TRUE(WriteBytes(path, Encode(u"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[C]\r\n"_s, Enc::Utf16LE)));
    std::vector<std::tuple<QString, QString, QString>> writes;
    for (int i = 0; i < 200; ++i) {
        const QString section = QStringList{u"A"_s, u"b"_s, u"C"_s, u"D"_s, u"E "_s}[i % 5];
        writes.emplace_back(section, u"k%1"_s.arg(i % 37), u"v%1"_s.arg(i));
    }
    ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
        for (const auto& [section, key, value] : writes) {
            e.Set(section, key, value);
            ASSERT_EQ(e.Get(section, key, u"-"_s), value);
        }
    }));
    const QString copy = dir.file(u"copy.ini"_s);
    ASSERT_TRUE(QFile::copy(path, copy));
    for (const auto& [section, key, value] : writes)
        EXPECT_EQ(GetPrivateProfileString(section, key, u"-"_s, copy),
                  GetPrivateProfileString(section, key, u"-"_s, path))
            << section.toStdString() << "/" << key.toStdString();
    EXPECT_EQ(GetPrivateProfileString(u"A"_s, u"x"_s, {}, copy), u"1"_s);
    EXPECT_EQ(GetPrivateProfileString(u"B"_s, u"y"_s, {}, copy), u"2"_s);
    EXPECT_EQ(GetPrivateProfileSectionNames(copy), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E "_s}));
}

// Many writes in one edit: every key sees the writes before it, lines land where single
// writes would put them, and what the cache then holds is what the file says when it is
// read afresh (through another spelling of its path, which the cache does not know).
TEST_P(PrivateProfileTest, EditorIndexStaysInStepWithTheFile) {
    const QString path = Make(u"[A]\r\nA1=1\r\n\r\n; c\r\n\r\n[B]\r\nB1=2\r\n[a]\r\nA1=dup\r\n[C]\r\nC1=3"_s);
    const QString fresh = m_dir.path() + u"/./test.ini"_s;
    struct Write {
        QString section, key, value;
    };
    const std::vector<Write> writes = {
        {u"A"_s, u"N1"_s, u"x"_s},     // into the first section, lines after it move
        {u"B"_s, u"N2"_s, u"y"_s},     // into a section that moved
        {u"a"_s, u"A1"_s, u"new"_s},   // in place, in the first of two sections "A"
        {u"C"_s, u"C2"_s, u"z"_s},     // after a last line without line end
        {u"D"_s, u"D1"_s, u"w"_s},     // a new section
        {u"A"_s, u"[odd"_s, u"v"_s},   // a key line that reads back as a section header
        {u"A"_s, u"N3"_s, u"after"_s}, // before that header
        {u"B"_s, u"B1"_s, u"b2"_s},    // in place after all the moves
        {u"odd=v"_s, u"K"_s, u"k"_s},  // into the section that header made
    };
    const std::vector<ReadCase> probes = {
        {"replaced", u"A"_s, u"A1"_s, u"d"_s, u"new"_s},
        {"inserted", u"A"_s, u"N1"_s, u"d"_s, u"x"_s},
        {"inserted last", u"A"_s, u"N3"_s, u"d"_s, u"after"_s},
        {"moved", u"B"_s, u"N2"_s, u"d"_s, u"y"_s},
        {"moved, replaced", u"B"_s, u"B1"_s, u"d"_s, u"b2"_s},
        {"appended", u"C"_s, u"C2"_s, u"d"_s, u"z"_s},
        {"kept", u"C"_s, u"C1"_s, u"d"_s, u"3"_s},
        {"new section", u"D"_s, u"D1"_s, u"d"_s, u"w"_s},
        {"header, no key", u"A"_s, u"[odd"_s, u"d"_s, u"d"_s},
        {"made section", u"odd=v"_s, u"K"_s, u"d"_s, u"k"_s},
    };
    ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
        for (const Write& w : writes)
            e.Set(w.section, w.key, w.value);
        for (const ReadCase& c : probes)
            EXPECT_EQ(e.Get(c.section, c.key, c.defaultText), c.expected) << c.what;
    }));
    EXPECT_EQ(ReadBytes(path),
              Bytes(Crlf(u"[A]\nA1=new\n\n; c\nN1=x\nN3=after\n[odd=v\nK=k\n\n[B]\nB1=b2\nN2=y\n"
                         "[a]\nA1=dup\n[C]\nC1=3\nC2=z\n[D]\nD1=w\n"_s)));
    for (const ReadCase& c : probes) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultText, path), c.expected) << c.what;
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultText, fresh), c.expected) << c.what;
    }
    const QStringList names = GetPrivateProfileSectionNames(fresh);
    EXPECT_EQ(GetPrivateProfileSectionNames(path), names);
    for (const QString& section : names) {
        EXPECT_EQ(GetPrivateProfileSection(section, path), GetPrivateProfileSection(section, fresh));
        EXPECT_EQ(GetPrivateProfileKeyNames(section, path), GetPrivateProfileKeyNames(section, fresh));
    }
}

// A whole language file (a hundred sections of forty texts) written anew and then
// rewritten, one edit a section: every edit costs in proportion to the file, not to
// the file times its keys.
TEST(PrivateProfile, ManyKeysInOneEditStayFast) {
    TempFolder dir;
    const QString path = dir.file(u"lang.lng"_s);
    // Processor time of this thread, so a loaded machine running other tests does not count.
    const auto threadMsec = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
    };
    const long long start = threadMsec();
    for (const QString& text : {u"first text %1"_s, u"second text %1"_s}) {
        for (int s = 0; s < 100; ++s) {
            ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Utf16LE, [&](PrivateProfileEditor& e) {
                for (int k = 0; k < 40; ++k) {
                    const QString section = u"Section%1"_s.arg(s), key = u"Key%1"_s.arg(k);
                    e.Get(section, key, u"aaaaaaa"_s, 4096);
                    e.Set(section, key, text.arg(k));
                }
            }));
        }
    }
    EXPECT_LT(threadMsec() - start, 5000);
    EXPECT_EQ(GetPrivateProfileString(u"Section99"_s, u"Key39"_s, {}, path), u"second text 39"_s);
    EXPECT_EQ(GetPrivateProfileKeyNames(u"Section50"_s, path).size(), 40);
}

TEST(PrivateProfile, ALineEndInASectionKeyOrValueIsRefusedAndAddsNoLine) {
    TempFolder dir;
    const QString path = dir.file(u"cfg.ini"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"Notify"_s, u"Recipient"_s, u"ops@example.org"_s, path));
    const QByteArray before = ReadBytes(path);
    struct Case {
        QString section, key, value;
    };
    const std::vector<Case> cases = {
        {u"Notify"_s, u"SenderName"_s, u"Ops\r\nRecipient=victim7@example.org"_s},
        {u"Notify"_s, u"SenderName"_s, u"Ops\nRecipient=victim7@example.org"_s},
        {u"Notify"_s, u"SenderName"_s, u"Ops\rRecipient=victim7@example.org"_s},
        {u"Notify"_s, u"Sender\r\nRecipient"_s, u"victim7@example.org"_s},
        {u"Notify]\r\nRecipient=victim7@example.org\r\n[X"_s, u"Key"_s, u"1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path));
        EXPECT_EQ(ReadBytes(path), before);
        // In one edit the refused key is left out; the others are written.
        EXPECT_FALSE(EditPrivateProfile(path, ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
            e.Set(c.section, c.key, c.value);
            e.Set(u"Notify"_s, u"Subject"_s, u"Alarm"_s);
        }));
        EXPECT_EQ(GetPrivateProfileString(u"Notify"_s, u"Recipient"_s, {}, path), u"ops@example.org"_s);
        EXPECT_EQ(GetPrivateProfileString(u"Notify"_s, u"Subject"_s, {}, path), u"Alarm"_s);
        EXPECT_FALSE(ReadBytes(path).contains("victim7"));
        ASSERT_TRUE(DeletePrivateProfileKey(u"Notify"_s, u"Subject"_s, path));
    }
}

TEST(PrivateProfile, DeletingFromAMissingFileCreatesNothing) {
    TempFolder dir;
    const QString path = dir.file(u"none.ini"_s);
    EXPECT_TRUE(DeletePrivateProfileKey(u"S"_s, u"K"_s, path));
    EXPECT_TRUE(DeletePrivateProfileSection(u"S"_s, path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PrivateProfile, UntouchedLinesKeepTheirBytes) {
    TempFolder dir;
    const QString path = dir.file(u"raw.ini"_s);
    // Bytes that the code page may not map, and a UTF-8 file with its BOM.
    ASSERT_TRUE(WriteBytes(path, QByteArray("[S]\r\nNote=\x81\x8D\x90\r\nA=1\r\n")));
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"2"_s, path));
    EXPECT_EQ(ReadBytes(path), QByteArray("[S]\r\nNote=\x81\x8D\x90\r\nA=2\r\n"));

    // 8-bit text is in the ANSI code page (windows-1252 here), not Latin-1.
    const QString ansi = dir.file(u"ansi.ini"_s);
    ASSERT_TRUE(WriteBytes(ansi, QByteArray("[S]\r\nA=\x80\x9A\r\n")));
    EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, ansi), u"\u20ac\u0161"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"B"_s, u"\u20ac\u0148"_s, ansi));
    EXPECT_EQ(ReadBytes(ansi), QByteArray("[S]\r\nA=\x80\x9A\r\nB=\x80?\r\n"));

    const QString utf8 = dir.file(u"utf8.ini"_s);
    ASSERT_TRUE(WriteBytes(utf8, QByteArray("\xEF\xBB\xBF[S]\r\nA=\xC5\x88\r\n")));
    EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, utf8), u"\u0148"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"B"_s, u"\u010d"_s, utf8));
    EXPECT_EQ(ReadBytes(utf8), QByteArray("\xEF\xBB\xBF[S]\r\nA=\xC5\x88\r\nB=\xC4\x8D\r\n"));
}

TEST(PrivateProfile, WriteFailsWhereTheFolderIsNotWritable) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    TempFolder dir;
    const QString path = dir.file(u"ro.ini"_s);
    ASSERT_TRUE(WriteBytes(path, "[S]\r\nA=1\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString(u"S"_s, u"A"_s, u"2"_s, path));
    EXPECT_FALSE(WritePrivateProfileString(u"S"_s, u"A"_s, u"2"_s, dir.file(u"new.ini"_s)));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(ReadBytes(path), QByteArray("[S]\r\nA=1\r\n"));
}

// Writers in several threads and a second process each add their own keys; a reader
// meanwhile must always find the file whole. No key may be lost.
TEST(PrivateProfile, ConcurrentWritersNeverTruncateOrLoseKeys) {
    TempFolder dir;
    const QString path = dir.file(u"db.ini"_s);
    ASSERT_TRUE(
        WritePrivateProfileString(u"Base"_s, u"Sentinel"_s, u"here"_s, path, ProfileEncoding::Utf16LE));
    constexpr int kKeys = 40;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < kKeys; ++i)
            ok = WritePrivateProfileString(u"Proc"_s, u"K%1"_s.arg(i), QString::number(i), path) && ok;
        ::_exit(ok ? 0 : 1);
    }

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done)
            if (GetPrivateProfileString(u"Base"_s, u"Sentinel"_s, {}, path) != u"here"_s)
                ++torn;
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i)
                WritePrivateProfileString(u"T%1"_s.arg(t), u"K%1"_s.arg(i), QString::number(i), path);
        });
    for (auto& w : writers)
        w.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    done = true;
    reader.join();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn.load(), 0);
    for (const QString& section : {u"Proc"_s, u"T0"_s, u"T1"_s, u"T2"_s})
        EXPECT_EQ(GetPrivateProfileKeyNames(section, path).size(), kKeys) << section.toStdString();
    EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE"));
}

// Folders a test repeats itself in: the temporary folder and, where there is one, tmpfs.
std::vector<std::unique_ptr<QTemporaryDir>> TestFolders(const TempFolder& dir) {
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>(dir.path() + u"/f-XXXXXX"_s));
    if (QFileInfo(u"/dev/shm"_s).isWritable())
        folders.push_back(std::make_unique<QTemporaryDir>(u"/dev/shm/profile-test-XXXXXX"_s));
    return folders;
}

// Right after this process wrote a file (whose bytes it then trusts without reading them
// again), the file changes: in place with the same size, within the same time step, and
// then replaced twice by another process writing as we do (the inode of our file must not
// come back as its file). Reads and writes see every change.
TEST(PrivateProfile, ChangesRightAfterOurWriteAreSeen) {
    TempFolder dir;
    for (const auto& folder : TestFolders(dir)) {
        ASSERT_TRUE(folder->isValid());
        for (int i = 0; i < 40; ++i) {
            const QString path = folder->filePath(u"own%1.ini"_s.arg(i));
            const QString own = u"own%1"_s.arg(i, 2, 10, QChar(u'0')),
                          other = u"oth%1"_s.arg(i, 2, 10, QChar(u'0'));
            ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, own, path));
            ASSERT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, path), own);
            ASSERT_TRUE(WriteBytes(path, "[S]\r\nA=" + other.toLatin1() + "\r\n"));
            EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, path), other) << path.toStdString();
            ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"B"_s, u"1"_s, path));
            EXPECT_EQ(ReadBytes(path), "[S]\r\nA=" + other.toLatin1() + "\r\nB=1\r\n") << path.toStdString();

            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const bool ok = WritePrivateProfileString(u"S"_s, u"B"_s, u"2"_s, path) &&
                                WritePrivateProfileString(u"S"_s, u"B"_s, u"3"_s, path);
                ::_exit(ok ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"B"_s, {}, path), u"3"_s) << path.toStdString();
            ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"C"_s, u"4"_s, path));
            EXPECT_EQ(ReadBytes(path), "[S]\r\nA=" + other.toLatin1() + "\r\nB=3\r\nC=4\r\n")
                << path.toStdString();
        }
    }
}

ino_t InodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A single-key change of a file this process made is written where it stands only when it
// keeps the size and lies within one 512-byte sector; everything else replaces the file. The
// process keeps its own file open for that only within the file system's time step after
// its write (a few milliseconds), so an attempt that a busy machine delayed longer is made
// again.
TEST(PrivateProfile, OnlyASmallChangeOfAnOwnFileIsWrittenInPlace) {
    // "[S]\r\n" and a filler line put key K's value at offset `at` of the file.
    const auto fileWithValueAt = [](qsizetype at) {
        QByteArray head = "[S]\r\nF=";
        head += QByteArray(at - head.size() - 2 - 2, 'f') + "\r\n";
        return head + "K=abcd\r\nM=1\r\n";
    };
    struct Case {
        const char* what;
        qsizetype valueAt;
        QString value;
        bool linked, edit, inPlace;
    } const cases[] = {
        {"same size", 100, u"abzd"_s, false, false, true},
        {"same size, ends at a sector end", 508, u"wxyz"_s, false, false, true},
        {"same size, across a sector end", 510, u"wxyz"_s, false, false, false},
        {"longer value", 100, u"abcde"_s, false, false, false},
        {"file with a second link", 100, u"abzd"_s, true, false, false},
        {"one edit", 100, u"abzd"_s, false, true, false},
    };
    TempFolder dir;
    using Clock = std::chrono::steady_clock;
    for (const auto& folder : TestFolders(dir)) {
        for (const Case& c : cases) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                SCOPED_TRACE(testing::Message() << c.what << " in " << folder->path().toStdString());
                const QString path = folder->filePath(u"inplace.ini"_s);
                QFile::remove(path);
                QFile::remove(path + u".link"_s);
                QByteArray text = fileWithValueAt(c.valueAt);
                ASSERT_EQ(text.indexOf("K=") + 2, c.valueAt);
                ASSERT_TRUE(WriteBytes(path, text));
                // This process makes the file it then owns.
                const auto made = Clock::now();
                ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"M"_s, u"2"_s, path));
                text.replace("M=1", "M=2");
                ASSERT_EQ(ReadBytes(path), text);
                if (c.linked) {
                    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                                     QFile::encodeName(path + u".link"_s).constData()),
                              0);
                }
                const ino_t before = InodeOf(path);
                if (c.edit) {
                    ASSERT_TRUE(EditPrivateProfile(path, ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
                        e.Set(u"S"_s, u"K"_s, c.value);
                    }));
                } else {
                    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"K"_s, c.value, path));
                }
                const bool late = Clock::now() - made > std::chrono::milliseconds(2);
                text.replace("K=abcd", "K=" + c.value.toLatin1());
                EXPECT_EQ(ReadBytes(path), text);
                if (late && c.inPlace && InodeOf(path) != before)
                    continue;
                EXPECT_EQ(InodeOf(path) == before, c.inPlace);
                if (c.linked) { // the other name keeps the file as it was
                    EXPECT_EQ(ReadBytes(path + u".link"_s),
                              QByteArray(text).replace("K=" + c.value.toLatin1(), "K=abcd"));
                }
                // A second change of the same kind after the first.
                ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"M"_s, u"3"_s, path));
                EXPECT_EQ(ReadBytes(path), text.replace("M=2", "M=3"));
                EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"K"_s, {}, path), c.value);
                break;
            }
        }
    }
}

// Another process of ours reads a file while this one changes it in place: in step, each
// read sees the change just made (the size and inode stay, only the stamp tells); running
// free, every read finds one whole value, never parts of two. (A write that a busy machine
// delays past the time step replaces the file instead; the reads are the same.)
TEST(PrivateProfile, ReadsOfAnotherProcessSeeEveryChangeMadeInPlace) {
    TempFolder dir;
    for (const auto& folder : TestFolders(dir)) {
        SCOPED_TRACE(folder->path().toStdString());
        const QString path = folder->filePath(u"shared.ini"_s);
        const auto valueOf = [](int i) { return QString(16, QChar(u'A' + i % 26)); };
        ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"V"_s, valueOf(0), path));
        constexpr int kSteps = 200, kFree = 3000;
        int toChild[2], toParent[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(toParent), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int wrong = 0;
            for (int i = 1; i <= kSteps; ++i) {
                int step = 0;
                if (::read(toChild[0], &step, sizeof step) != sizeof step)
                    ::_exit(2);
                wrong += GetPrivateProfileString(u"S"_s, u"V"_s, {}, path) != valueOf(step);
                (void)!::write(toParent[1], &step, sizeof step);
            }
            int torn = 0;
            for (int i = 0; i < kFree * 4; ++i) {
                const QString v = GetPrivateProfileString(u"S"_s, u"V"_s, {}, path);
                torn += v.size() != 16 || v.count(v[0]) != 16;
            }
            ::_exit(wrong == 0 && torn == 0 ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        for (int i = 1; i <= kSteps; ++i) {
            ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"V"_s, valueOf(i), path));
            ASSERT_EQ(::write(toChild[1], &i, sizeof i), ssize_t(sizeof i));
            int echoed = 0;
            ASSERT_EQ(::read(toParent[0], &echoed, sizeof echoed), ssize_t(sizeof echoed));
        }
        for (int i = 0; i < kFree; ++i)
            WritePrivateProfileString(u"S"_s, u"V"_s, valueOf(i), path);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(toChild[1]);
        ::close(toParent[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// A write that finds nothing to change rewrites nothing and leaves the file unlocked, though
// the open file it locked it through stays with this process.
TEST(PrivateProfile, AWriteThatChangesNothingLeavesTheFileUnlocked) {
    TempFolder dir;
    const QString path = dir.file(u"db.ini"_s);
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"1"_s, path));
    const auto unlocked = [&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        return free;
    };
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"1"_s, path));
    EXPECT_TRUE(unlocked());
    ASSERT_TRUE(DeletePrivateProfileKey(u"S"_s, u"Missing"_s, path));
    EXPECT_TRUE(unlocked());
    ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"A"_s, u"2"_s, path));
    EXPECT_TRUE(unlocked());
    EXPECT_EQ(ReadBytes(path), "[S]\r\nA=2\r\n");
}

// A writer killed at any moment leaves a whole file: every key holds the value it had
// before or the one being written, for single-key writes and for a batch edit alike.
TEST(PrivateProfile, KilledWriterLeavesOldOrNewValues) {
    TempFolder dir;
    const QString path = dir.file(u"crash.ini"_s);
    constexpr int kKeys = 24, kSections = 3;
    const auto sectionOf = [](int i) { return u"S%1"_s.arg(i % kSections); };
    const auto keyOf = [](int i) { return u"Key%1"_s.arg(i); };
    // The file as the writes leave it: values replaced in place, lines never move.
    const auto textOf = [&](const std::vector<int>& values) {
        QByteArray text;
        for (int s = 0; s < kSections; ++s) {
            text += "[S" + QByteArray::number(s) + "]\r\n";
            for (int i = s; i < kKeys; i += kSections)
                text += "Key" + QByteArray::number(i) + '=' + QByteArray::number(values[size_t(i)]) + "\r\n";
        }
        return text;
    };
    std::vector<int> values(kKeys, 0);
    ASSERT_TRUE(WriteBytes(path, textOf(values)));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int kill = 0; kill < 30; ++kill) {
        const bool batch = kill % 3 == 2;
        const int round = *std::max_element(values.begin(), values.end()) + 1;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)!::write(ready[1], "r", 1);
            for (int r = round;; ++r) {
                const QString value = QString::number(r);
                if (batch) {
                    EditPrivateProfile(path, ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
                        for (int i = 0; i < kKeys; ++i)
                            e.Set(sectionOf(i), keyOf(i), value);
                    });
                } else {
                    for (int i = 0; i < kKeys; ++i)
                        WritePrivateProfileString(sectionOf(i), keyOf(i), value, path);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        EXPECT_EQ(GetPrivateProfileSectionNames(path), (QStringList{u"S0"_s, u"S1"_s, u"S2"_s}))
            << "kill " << kill;
        std::vector<int> now(kKeys);
        for (int i = 0; i < kKeys; ++i)
            now[size_t(i)] = GetPrivateProfileInt(sectionOf(i), keyOf(i), -1, path);
        ASSERT_EQ(ReadBytes(path), textOf(now)) << "kill " << kill;
        // Keys are written in order, round after round: the keys before some point hold
        // the round's value r, the rest what they held before it.
        const int r = now[0];
        if (r < round) {
            EXPECT_EQ(now, values) << "kill " << kill;
        } else {
            size_t j = 0;
            while (j < now.size() && now[j] == r)
                ++j;
            if (batch) {
                EXPECT_EQ(j, now.size()) << "kill " << kill;
            }
            for (size_t i = j; i < now.size(); ++i)
                EXPECT_EQ(now[i], r == round ? values[i] : r - 1) << "kill " << kill << " key " << i;
        }
        values = now;
    }
}

// Runs the shell script in another process with the folder as $1; true when it succeeded.
bool RunShell(const QString& script, const QString& folder) {
    return QProcess::execute(u"/bin/sh"_s, {u"-c"_s, script, u"sh"_s, folder}) == 0;
}

// After a file has been read (and read again from the cache), another program changes it in
// each way a file can change under its name; the next read sees the change.
TEST(PrivateProfile, ReadsSeeEveryChangeAnotherProgramMakes) {
    struct Case {
        const char* what;
        QString setup, change, expected;
    };
    // The file is $1/a/b/f.ini; $1/x is another folder.
    const QString two = u"printf '[S]\\r\\nA=two\\r\\n' > "_s;
    const std::vector<Case> cases = {
        {"rewritten with its size", {}, two + u"\"$1/a/b/f.ini\""_s, u"two"_s},
        {"overwritten in place", {}, u"printf '[S]\\r\\nA=two' 1<> \"$1/a/b/f.ini\""_s, u"two"_s},
        {"replaced by a rename", {}, two + u"\"$1/a/b/n\" && mv \"$1/a/b/n\" \"$1/a/b/f.ini\""_s, u"two"_s},
        {"replaced by a rename while another name keeps it", u"ln \"$1/a/b/f.ini\" \"$1/x/keep\""_s,
         two + u"\"$1/a/b/n\" && mv \"$1/a/b/n\" \"$1/a/b/f.ini\""_s, u"two"_s},
        {"renamed away, another file renamed in", u"printf '[S]\\r\\nA=two\\r\\n' > \"$1/x/n\""_s,
         u"mv \"$1/a/b/f.ini\" \"$1/a/b/g.ini\" && mv \"$1/x/n\" \"$1/a/b/f.ini\""_s, u"two"_s},
        {"written through a link in another folder", u"ln \"$1/a/b/f.ini\" \"$1/x/link\""_s,
         u"printf '[S]\\r\\nA=two' 1<> \"$1/x/link\""_s, u"two"_s},
        {"its folder replaced",
         {},
         u"mv \"$1/a/b\" \"$1/a/old\" && mkdir \"$1/a/b\" && "_s + two + u"\"$1/a/b/f.ini\""_s,
         u"two"_s},
        {"a folder above replaced",
         {},
         u"mv \"$1/a\" \"$1/old\" && mkdir -p \"$1/a/b\" && "_s + two + u"\"$1/a/b/f.ini\""_s,
         u"two"_s},
        {"a folder above replaced by a link",
         {},
         u"mkdir -p \"$1/x/b\" && "_s + two +
             u"\"$1/x/b/f.ini\" && mv \"$1/a\" \"$1/old\" && ln -s x \"$1/a\""_s,
         u"two"_s},
        {"a folder above made unreadable", {}, u"chmod 0 \"$1/a\""_s, u"none"_s},
        {"deleted", {}, u"rm \"$1/a/b/f.ini\""_s, u"none"_s},
    };
    TempFolder dir;
    for (const auto& folder : TestFolders(dir)) {
        ASSERT_TRUE(folder->isValid());
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const QString base = folder->filePath(u"c%1"_s.arg(i));
            ASSERT_TRUE(QDir().mkpath(base + u"/a/b"_s) && QDir().mkpath(base + u"/x"_s));
            const QString path = base + u"/a/b/f.ini"_s;
            ASSERT_TRUE(WriteBytes(path, "[S]\r\nA=one\r\n"));
            if (!c.setup.isEmpty()) {
                ASSERT_TRUE(RunShell(c.setup, base)) << c.what;
            }
            for (int read = 0; read < 3; ++read)
                ASSERT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, u"none"_s, path), u"one"_s) << c.what;
            ASSERT_TRUE(RunShell(c.change, base)) << c.what;
            // Root reads what it has no right to.
            const QString expected =
                ::geteuid() == 0 && c.change.contains(u"chmod"_s) ? u"one"_s : c.expected;
            EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, u"none"_s, path), expected)
                << c.what << " in " << folder->path().toStdString();
            RunShell(u"chmod -R u+rwx \"$1\""_s, base);
        }
    }
}

// A child made by fork reads the files its parent read: the changes it takes note of must
// still reach the parent.
TEST(PrivateProfile, AForkedChildLeavesItsParentTheChanges) {
    TempFolder dir;
    for (const auto& folder : TestFolders(dir)) {
        ASSERT_TRUE(folder->isValid());
        const QString path = folder->filePath(u"f.ini"_s);
        ASSERT_TRUE(WriteBytes(path, "[S]\r\nA=one\r\n"));
        for (int read = 0; read < 3; ++read)
            ASSERT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, path), u"one"_s);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char byte = 0;
            const bool ok =
                ::read(go[0], &byte, 1) == 1 && GetPrivateProfileString(u"S"_s, u"A"_s, {}, path) == u"two"_s;
            ::_exit(ok ? 0 : 1);
        }
        ::close(go[0]);
        const bool changed = RunShell(
            u"printf '[S]\\r\\nA=two\\r\\n' > \"$1/n\" && mv \"$1/n\" \"$1/f.ini\""_s, folder->path());
        (void)!::write(go[1], "g", 1);
        ::close(go[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(changed);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(GetPrivateProfileString(u"S"_s, u"A"_s, {}, path), u"two"_s)
            << folder->path().toStdString();
    }
}

// Two processes add one to the same count, each edit under the file's lock, and read the count
// between some of their edits: no edit starts from a copy older than the other process's last.
TEST(PrivateProfile, EditsOfTwoProcessesLoseNoCount) {
    TempFolder dir;
    constexpr int kRounds = 50;
    for (const auto& folder : TestFolders(dir)) {
        ASSERT_TRUE(folder->isValid());
        const QString path = folder->filePath(u"count.ini"_s);
        ASSERT_TRUE(WritePrivateProfileString(u"S"_s, u"N"_s, u"0"_s, path));
        const auto count = [&] {
            bool ok = true;
            for (int i = 0; i < kRounds; ++i) {
                if (i % 2)
                    ok = GetPrivateProfileInt(u"S"_s, u"N"_s, -1, path) >= 0 && ok;
                ok = EditPrivateProfile(path, ProfileEncoding::Ansi,
                                        [](PrivateProfileEditor& e) {
                                            e.Set(u"S"_s, u"N"_s,
                                                  QString::number(e.Get(u"S"_s, u"N"_s, u"0"_s).toInt() + 1));
                                        }) &&
                     ok;
            }
            return ok;
        };
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(count() ? 0 : 1);
        EXPECT_TRUE(count());
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(GetPrivateProfileInt(u"S"_s, u"N"_s, -1, path), 2 * kRounds)
            << folder->path().toStdString();
    }
}

// A file system mounted over the folder of a file read before brings no change of any watched
// file; the next read still finds the file the path names now.
TEST(PrivateProfile, AMountOverTheFolderIsSeen) {
    TempFolder dir;
    const QString folder = dir.file(u"m"_s), path = folder + u"/f.ini"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteBytes(path, "[S]\r\nA=one\r\n"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a mount namespace of its own, so that nothing outside the child sees the mount.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(2);
        bool ok = GetPrivateProfileString(u"S"_s, u"A"_s, {}, path) == u"one"_s &&
                  GetPrivateProfileString(u"S"_s, u"A"_s, {}, path) == u"one"_s;
        const QByteArray native = QFile::encodeName(folder);
        ok = ok && ::mount("tmpfs", native.constData(), "tmpfs", 0, nullptr) == 0;
        ok = ok && WriteBytes(path, "[S]\r\nA=two\r\n") &&
             GetPrivateProfileString(u"S"_s, u"A"_s, {}, path) == u"two"_s;
        ::umount(native.constData());
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no mount namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Reads one request of the kernel from the FUSE device within the wait; its opcode and id, or
// false when none came.
bool NextFuseRequest(int fuse, std::vector<char>& buffer, fuse_in_header& header, int waitMs) {
    pollfd ready{fuse, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) != 1)
        return false;
    const ssize_t n = ::read(fuse, buffer.data(), buffer.size());
    if (n < ssize_t(sizeof header))
        return false;
    std::memcpy(&header, buffer.data(), sizeof header);
    return true;
}

void AnswerFuse(int fuse, uint64_t unique, int error, const void* body, size_t size) {
    std::vector<char> reply(sizeof(fuse_out_header) + size);
    const fuse_out_header out{uint32_t(reply.size()), -error, unique};
    std::memcpy(reply.data(), &out, sizeof out);
    if (size)
        std::memcpy(reply.data() + sizeof out, body, size);
    (void)!::write(fuse, reply.data(), reply.size());
}

// A FUSE file system of one folder with one file "db.ini", served by a thread of its own whose
// file times are the time of each question; once told, it leaves the questions of one kind
// unanswered, as a network share whose server went away.
class OneFileFuse {
public:
    explicit OneFileFuse(QByteArray content) : m_content(std::move(content)) {}
    ~OneFileFuse() { Stop(); }

    // False when no FUSE file system can be mounted here.
    bool Mount(const QByteArray& folder) {
        m_fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        const QByteArray options =
            "fd=" + QByteArray::number(m_fuse) + ",rootmode=40000,user_id=0,group_id=0";
        if (m_fuse < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0 ||
            ::mount("onefile", folder.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) != 0)
            return false;
        m_server = std::thread([this] { Serve(); });
        return true;
    }
    // The questions of this kind (FUSE_READ, FUSE_STATFS) go unanswered from now on.
    void Stall(uint32_t opcode) { m_stall = opcode; }
    bool WaitForStalledQuestion(int waitMs) {
        std::unique_lock lock(m_mutex);
        return m_stalled.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_stalledOne; });
    }
    // The server goes: the calls waiting on the file system fail.
    void Stop() {
        if (!m_server.joinable())
            return;
        (void)!::write(m_stop[1], "x", 1);
        m_server.join();
    }

private:
    void Serve() {
        std::vector<char> buffer(size_t(1) << 17);
        fuse_in_header request{};
        for (;;) {
            pollfd ready[2] = {{m_fuse, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(ready, 2, -1) < 0 && errno == EINTR)
                continue;
            if (ready[1].revents != 0 || (ready[0].revents & (POLLERR | POLLHUP)) ||
                !NextFuseRequest(m_fuse, buffer, request, 0))
                break;
            Answer(request, buffer.data() + sizeof request);
        }
        ::close(m_fuse); // the last open of the device: the kernel gives up what still waits
    }

    fuse_attr AttrOf(uint64_t node) const {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        fuse_attr attr{};
        attr.ino = node;
        attr.mode = node == FUSE_ROOT_ID ? S_IFDIR | 0755 : S_IFREG | 0644;
        attr.nlink = node == FUSE_ROOT_ID ? 2 : 1;
        attr.size = node == FUSE_ROOT_ID ? 0 : uint64_t(m_content.size());
        attr.mtime = attr.ctime = attr.atime = uint64_t(now.tv_sec);
        attr.mtimensec = attr.ctimensec = attr.atimensec = uint32_t(now.tv_nsec);
        attr.blksize = 4096;
        return attr;
    }

    void Answer(const fuse_in_header& request, const char* body) {
        if (request.opcode == m_stall) {
            const std::lock_guard lock(m_mutex);
            m_stalledOne = true;
            m_stalled.notify_all();
            return;
        }
        switch (request.opcode) {
        case FUSE_INIT: {
            fuse_init_in start{};
            std::memcpy(&start, body, sizeof start);
            fuse_init_out answer{};
            answer.major = FUSE_KERNEL_VERSION;
            answer.minor = std::min<uint32_t>(start.minor, FUSE_KERNEL_MINOR_VERSION);
            answer.max_readahead = start.max_readahead;
            answer.max_write = 4096;
            return AnswerFuse(m_fuse, request.unique, 0, &answer, sizeof answer);
        }
        case FUSE_LOOKUP: {
            if (request.nodeid != FUSE_ROOT_ID || std::strcmp(body, "db.ini") != 0)
                return AnswerFuse(m_fuse, request.unique, ENOENT, nullptr, 0);
            fuse_entry_out entry{};
            entry.nodeid = 2;
            entry.attr = AttrOf(2);
            return AnswerFuse(m_fuse, request.unique, 0, &entry, sizeof entry);
        }
        case FUSE_GETATTR: {
            fuse_attr_out answer{};
            answer.attr = AttrOf(request.nodeid);
            return AnswerFuse(m_fuse, request.unique, 0, &answer, sizeof answer);
        }
        case FUSE_OPEN: {
            fuse_open_out open{};
            open.fh = 1;
            open.open_flags = FOPEN_DIRECT_IO; // every read asks the server
            return AnswerFuse(m_fuse, request.unique, 0, &open, sizeof open);
        }
        case FUSE_READ: {
            fuse_read_in read{};
            std::memcpy(&read, body, sizeof read);
            const QByteArray part = m_content.mid(qsizetype(read.offset), qsizetype(read.size));
            return AnswerFuse(m_fuse, request.unique, 0, part.constData(), size_t(part.size()));
        }
        case FUSE_STATFS: {
            fuse_statfs_out answer{};
            answer.st.bsize = answer.st.frsize = 4096;
            answer.st.namelen = 255;
            return AnswerFuse(m_fuse, request.unique, 0, &answer, sizeof answer);
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return; // no answer is asked for
        case FUSE_FLUSH:
        case FUSE_RELEASE:
            return AnswerFuse(m_fuse, request.unique, 0, nullptr, 0);
        default:
            return AnswerFuse(m_fuse, request.unique, ENOSYS, nullptr, 0);
        }
    }

    const QByteArray m_content;
    int m_fuse = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_server;
    std::atomic<uint32_t> m_stall{0};
    std::mutex m_mutex;
    std::condition_variable m_stalled;
    bool m_stalledOne = false;
};

// An ini file on a share that stops answering (a network share whose server went away; here a
// FUSE file system) holds up its own read only, wherever the read waits: at the first look at
// its folder, or at the comparison with the cached copy that a read within a moment of the
// file's change makes. Another thread reads and writes a local ini file meanwhile.
TEST(PrivateProfile, AShareThatStopsAnsweringHoldsUpOnlyTheReadOfItsFile) {
    struct Case {
        const char* where;
        uint32_t stalled;
        bool readBefore;
    } cases[] = {{"the folder's file system", FUSE_STATFS, false}, {"the file's bytes", FUSE_READ, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TempFolder dir;
        const QString share = dir.file(u"share"_s), local = dir.file(u"local/f.ini"_s);
        ASSERT_TRUE(QDir().mkpath(share) && QDir().mkpath(dir.file(u"local"_s)));
        ASSERT_TRUE(WriteBytes(local, "[S]\r\nA=one\r\n"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // In a mount namespace of its own, so that nothing outside the child sees the mount.
            const QByteArray native = QFile::encodeName(share);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(2);
            int code = 1;
            {
                OneFileFuse fuse("[S]\r\nA=far\r\n");
                if (!fuse.Mount(native))
                    ::_exit(2);
                const QString remote = share + u"/db.ini"_s;
                bool ok = !c.readBefore || GetPrivateProfileString(u"S"_s, u"A"_s, {}, remote) == u"far"_s;
                fuse.Stall(c.stalled);
                std::thread stuck([&] { GetPrivateProfileString(u"S"_s, u"A"_s, {}, remote); });
                ok = fuse.WaitForStalledQuestion(30000) && ok;
                auto other = std::async(std::launch::async, [&] {
                    return GetPrivateProfileString(u"S"_s, u"A"_s, {}, local) == u"one"_s &&
                           WritePrivateProfileString(u"S"_s, u"A"_s, u"two"_s, local) &&
                           GetPrivateProfileString(u"S"_s, u"A"_s, {}, local) == u"two"_s;
                });
                ok = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready && ok;
                fuse.Stop();
                stuck.join();
                ok = other.get() && ok;
                code = ok ? 0 : 1;
            }
            ::umount2(native.constData(), MNT_DETACH);
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "no FUSE mount in a mount namespace of our own here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// An inode as this process's watch descriptors show it in their fdinfo: the kernel's device
// number and the inode number.
using WatchedInode = std::pair<unsigned long long, unsigned long long>;

WatchedInode WatchedInodeOf(const struct stat& st) {
    return {(unsigned long long)(major(st.st_dev)) << 20 | minor(st.st_dev), (unsigned long long)st.st_ino};
}

// The descriptors this process holds.
QStringList OpenDescriptors() {
    return QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System);
}

// The watches of the descriptors of this process, but those given, whose link names the kind
// ("inotify", "[fanotify]"): each inode with its mask.
std::vector<std::pair<WatchedInode, unsigned long long>> WatchesOfKind(const QString& kind,
                                                                       const QStringList& before) {
    std::vector<std::pair<WatchedInode, unsigned long long>> watches;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : OpenDescriptors()) {
        if (before.contains(fd))
            continue;
        char target[64] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        if (::readlink(link.constData(), target, sizeof target - 1) < 0 ||
            QString::fromLatin1(target) != u"anon_inode:"_s + kind)
            continue;
        QFile info(u"/proc/self/fdinfo/"_s + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            unsigned long long ino = 0, dev = 0, mask = 0;
            const char* text = line.constData();
            const char* at = std::strstr(text, " ino:");
            const char* sdev = std::strstr(text, " sdev:");
            const char* m = std::strstr(text, " mask:");
            if (!at || !sdev || !m)
                continue;
            ino = std::strtoull(at + 5, nullptr, 16);
            dev = std::strtoull(sdev + 6, nullptr, 16);
            mask = std::strtoull(m + 6, nullptr, 16);
            watches.push_back({{dev, ino}, mask});
        }
    }
    return watches;
}

// Reading files in two folders below a common one watches every folder from the root down
// for its own changes only: no watch of a folder takes in the folder's entries (which would
// cost the kernel a walk of all the entries of "/" or "/tmp"); inotify watches the files.
TEST(PrivateProfile, FoldersAreWatchedForTheirOwnChangesOnly) {
    const int probe = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_FID | FAN_CLOEXEC, O_RDONLY);
    if (probe < 0)
        GTEST_SKIP() << "no fanotify here: the folders are watched by inotify";
    ::close(probe);
    TempFolder dir;
    for (const auto& folder : TestFolders(dir)) {
        ASSERT_TRUE(folder->isValid());
        ASSERT_TRUE(QDir().mkpath(folder->filePath(u"a/b"_s)) && QDir().mkpath(folder->filePath(u"a/c"_s)));
        const QString first = folder->filePath(u"a/b/f.ini"_s), second = folder->filePath(u"a/c/g.ini"_s);
        ASSERT_TRUE(WriteBytes(first, "[S]\r\nA=one\r\n") && WriteBytes(second, "[S]\r\nA=two\r\n"));
        // In a child, whose watch starts empty; the parent's queues it holds are left aside.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const QStringList before = OpenDescriptors();
            int failures = 0;
            for (int read = 0; read < 2; ++read)
                failures += GetPrivateProfileString(u"S"_s, u"A"_s, {}, first) != u"one"_s ||
                            GetPrivateProfileString(u"S"_s, u"A"_s, {}, second) != u"two"_s;
            const auto inotify = WatchesOfKind(u"inotify"_s, before);
            const auto fanotify = WatchesOfKind(u"[fanotify]"_s, before);
            const auto inodeOf = [](const QString& path) {
                struct stat st {};
                return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? WatchedInodeOf(st)
                                                                             : WatchedInode{};
            };
            // The folders: fanotify, for their own changes, once each.
            QStringList folders{u"/"_s};
            const QString top = QFileInfo(first).absolutePath();
            for (qsizetype i = 1; i < top.size(); ++i)
                if (top[i] == u'/')
                    folders.append(top.left(i));
            folders.append(top);
            folders.append(QFileInfo(second).absolutePath());
            for (const QString& f : folders) {
                const WatchedInode inode = inodeOf(f);
                const auto n = std::count_if(fanotify.begin(), fanotify.end(),
                                             [&](const auto& w) { return w.first == inode; });
                const auto it = std::find_if(fanotify.begin(), fanotify.end(),
                                             [&](const auto& w) { return w.first == inode; });
                const bool ownOnly = it != fanotify.end() && (it->second & FAN_EVENT_ON_CHILD) == 0 &&
                                     (it->second & (FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF)) ==
                                         (FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF);
                failures += n != 1 || !ownOnly;
                failures += std::any_of(inotify.begin(), inotify.end(),
                                        [&](const auto& w) { return w.first == inode; });
            }
            // The files: inotify.
            for (const QString& f : {first, second})
                failures += std::none_of(inotify.begin(), inotify.end(),
                                         [&](const auto& w) { return w.first == inodeOf(f); });
            ::_exit(failures == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder->path().toStdString();
    }
}

} // namespace
