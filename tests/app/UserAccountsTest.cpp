// The user accounts on real files in a temporary data folder: the file made on a first start,
// read byte by byte with the test's own unscrambling, its hashes checked with the openssl
// tool; the access checks for each state; the files the reader takes and refuses; the
// recovery of an unreadable file, a save that fails on a full disk and a name that cannot be
// written; the guard functions' denial message.
#include "app/accounts/UserAccounts.h"
#include "app/accounts/PasswordHash.h"

#include "ModalDriver.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"
#include "platform/PrivateProfile.h"
#include "platform/Utf16Le.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <sys/stat.h>

#include <functional>
#include <tuple>

using namespace modaltest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// XOR undoes itself, so this one constant serves both directions: "e" in UTF-16LE is 65 00, stored
// as 3F 5A, and the same step turns it back.
constexpr uint8_t kScramble = 0x5A;

// The file's text as the test reads it: after the first byte, every byte combined with the
// constant, then UTF-16LE.
QString Unscrambled(const QByteArray& file) {
    // The first byte is stored plain and is skipped here, so the tests check it apart from the
    // text. An empty file gives an empty body.
    QByteArray body = file.mid(1);
    for (char& c : body)
        c = char(uint8_t(c) ^ kScramble);
    return platform::FromUtf16Le(body.constData(), body.size());
}

// The reverse of Unscrambled. The mark is a parameter, so a test can also write first bytes that
// Load itself does not write.
QByteArray Scrambled(uint8_t mark, const QString& text) {
    QByteArray body = platform::ToUtf16Le(text);
    for (char& c : body)
        c = char(uint8_t(c) ^ kScramble);
    return QByteArray(1, char(mark)) + body;
}

// An account block of the earlier form, with the password itself.
QString Block(const QString& name, const QString& password, int admin, const QString& rights) {
    // The two-string arg() fills %1 and %2 in one pass, then the later calls fill %3 and %4. The
    // rights go between the brackets as they are, so the caller supplies each ";"
    // ("DATA#3;TREE#2;"). The full name follows from the name: "clerk" gets "Full clerk".
    return QStringLiteral("{name=%1;password=%2;fullName=Full %1;isAdmin=%3;[%4]};")
        .arg(name, password)
        .arg(admin)
        .arg(rights);
}

// One arg() call replaces all six %1 markers, so Levels(2) gives "ACCNT#2;DTBASE#2;" and so on,
// the same level for each right.
QString Levels(int level) {
    return QStringLiteral("ACCNT#%1;DTBASE#%1;DATA#%1;TREE#%1;ROUTE#%1;ONLINE#%1;").arg(level);
}

// The mask drops the file type, so a regular file's 0100600 comes back as 0600. A failed stat
// gives -1, which no real mode can equal, so a missing file fails the comparison.
int FileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Hidden files are listed too, so a temporary file with a leading dot left behind by a save would
// show up. Folders are not listed.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The accounts under test are one global object, so it is replaced by a fresh one before and after
// each test; otherwise a log-in or a loaded list would leak into the next test. Googletest builds
// a new fixture per test, which gives each its own m_dir.
class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override { g_UserAccounts = CUserAccounts(); }
    void TearDown() override { g_UserAccounts = CUserAccounts(); }

    QString FilePath() const { return m_dir.file(QStringLiteral("uaccap.rem")); }
    // A fatal assertion in a helper leaves only the helper: when the write fails the test is
    // marked failed, but the calling test runs on.
    void WriteFile(uint8_t mark, const QString& text) {
        ASSERT_TRUE(WriteBytes(FilePath(), Scrambled(mark, text)));
    }

    TempFolder m_dir;
};

// The six named checks in the order CanReadDatabase, CanEditDatabase, CanEditData,
// CanEditTree, CanEditRoutes, CanControlOnline.
std::array<bool, 6> NamedChecks(const CUserAccounts& a) {
    // The results are compared by position with the expected arrays, so a reordering here has to
    // be made in the case tables too.
    return {a.CanReadDatabase(), a.CanEditDatabase(), a.CanEditData(),
            a.CanEditTree(),     a.CanEditRoutes(),   a.CanControlOnline()};
}

} // namespace

// The folder starts empty, so Load has to make the file itself. The text is matched first, because
// the captured hashes feed the openssl check, and the log-ins come last.
TEST_F(AccountsTest, FirstStartWritesTheBuiltInAccounts) {
    ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
    EXPECT_EQ(g_UserAccounts.GetFilePath(), FilePath());
    const QByteArray bytes = ReadBytes(FilePath());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(uint8_t(bytes[0]), 1);
    EXPECT_EQ(FileMode(FilePath()), 0600);

    // The lengths follow from base64: a 16-byte salt takes 22 characters and "==", a 32-byte key
    // 43 characters and "=". The parentheses make each hash a capture of its own.
    const QString hash = QStringLiteral("(pbkdf2-sha256:100000:[A-Za-z0-9+/]{22}==:[A-Za-z0-9+/]{43}=)");
    // H stands for a hash and is replaced below. The "view" account has nothing after
    // "passwordHash=", which is how an account without a password is stored.
    const QString expected = QStringLiteral("enableAcc=0;"
                                            "{name=admin;passwordHash=H;fullName=Admin;isAdmin=1;"
                                            "[ACCNT#4;DTBASE#4;DATA#4;TREE#4;ROUTE#4;ONLINE#4;]};"
                                            "{name=poweruser;passwordHash=H;fullName=Power;isAdmin=0;"
                                            "[ACCNT#2;DTBASE#2;DATA#4;TREE#4;ROUTE#4;ONLINE#4;]};"
                                            "{name=route;passwordHash=H;fullName=Route;isAdmin=0;"
                                            "[ACCNT#2;DTBASE#2;DATA#4;TREE#2;ROUTE#4;ONLINE#2;]};"
                                            "{name=view;passwordHash=;fullName=View;isAdmin=0;"
                                            "[ACCNT#2;DTBASE#2;DATA#2;TREE#2;ROUTE#2;ONLINE#2;]};");
    // Escaping comes before the hash pattern is put in, or the pattern's own brackets would be
    // escaped as well. It also turns "=" into "\=", which is why the replacement searches for the
    // escaped form. "view" has no H and stays as it is, so three captures result.
    QString pattern = QRegularExpression::escape(expected);
    pattern.replace(QStringLiteral("passwordHash\\=H"), QStringLiteral("passwordHash\\=") + hash);
    const QString text = Unscrambled(bytes);
    // The anchors make the whole text count: an extra account or stray text before or after the
    // four blocks fails the match.
    const QRegularExpressionMatch match = QRegularExpression(u'^' + pattern + u'$').match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();

    // Every hash has its own salt, and openssl derives the same key from "8906".
    QSet<QString> salts;
    // Captures 1 to 3 are the hashes of "admin", "poweruser" and "route"; capture 0 would be the
    // whole text.
    for (int i = 1; i <= 3; ++i) {
        // Splitting at ":" gives the scheme, the iteration count, the salt and the key as parts 0
        // to 3. Base64 has no ":", so the split is unambiguous.
        const QStringList parts = match.captured(i).split(u':');
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
        ASSERT_EQ(salt.size(), 16);
        ASSERT_EQ(key.size(), 32);
        salts.insert(parts[2]);
        QProcess openssl;
        // An outside tool repeats the derivation, so an error shared by the program's hashing and
        // its checking cannot hide. The salt is passed in hex because raw bytes could hold a zero,
        // which would end a command line argument.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"),
                       QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA256"), QStringLiteral("-kdfopt"),
                       QStringLiteral("pass:8906"), QStringLiteral("-kdfopt"),
                       QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()),
                       QStringLiteral("-kdfopt"), QStringLiteral("iter:100000"), QStringLiteral("PBKDF2")});
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        // The tool prints hex pairs joined by ":" and a line end; both have to go before decoding.
        const QByteArray derived =
            QByteArray::fromHex(openssl.readAllStandardOutput().trimmed().replace(':', ""));
        EXPECT_EQ(derived.toHex(), key.toHex());
    }
    // A set drops duplicates, so three entries mean that no two accounts share a salt.
    EXPECT_EQ(salts.size(), 3);

    // The built-in passwords: the initial one for three accounts, none for "view".
    g_UserAccounts.SetAccountsOn(true);
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("admin"), QStringLiteral("8907")));
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("admin"), QStringLiteral("8906")));
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("view"), QString()));
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("view"), QStringLiteral("x")));
    // A refused log-in leaves the current user logged in: "view" got in with the empty password,
    // and the wrong one afterwards did not log it out.
    EXPECT_EQ(g_UserAccounts.GetLoggedUser()->m_UserName, QStringLiteral("view"));
}

TEST_F(AccountsTest, InitialPasswordComesFromTheSettings) {
    const QString cfg = GetCfgIniPath();
    // The test writes this settings file and deletes it again, so it stops here if one already
    // exists.
    ASSERT_FALSE(QFile::exists(cfg));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    // The setting has to be in place before Load, which makes the built-in accounts and their
    // hashes.
    ASSERT_TRUE(platform::WritePrivateProfileString(
        QStringLiteral("Other_v2"), QStringLiteral("DefaultAccountPassword"), QStringLiteral("4711"), cfg));
    g_UserAccounts.Load(m_dir.path());
    // The file goes before the log-ins, so a match below shows that the password was taken over
    // during Load. It also keeps the setting away from later tests.
    QFile::remove(cfg);
    g_UserAccounts.SetAccountsOn(true);
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("route"), QStringLiteral("8906")));
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("route"), QStringLiteral("4711")));
}

TEST(AccountsHash, Pbkdf2GivesTheRfc7914Vectors) {
    struct Case {
        const char* password;
        const char* salt;
        uint32_t iterations;
        const char* key;
    };
    const Case cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const Case& c : cases) {
        QByteArray key;
        // 64 bytes are two SHA-256 outputs of 32 bytes, so the vectors also cover the joining of
        // several PBKDF2 blocks, which the 32-byte keys of stored hashes do not need.
        ASSERT_TRUE(DerivePbkdf2Sha256(c.password, c.salt, c.iterations, 64, key));
        EXPECT_EQ(key.toHex(), QByteArray(c.key)) << c.password;
    }
    // A stored hash matches only its password; an empty hash only the empty entry.
    QString hash;
    ASSERT_TRUE(MakePasswordHash(QStringLiteral("geheim"), hash));
    EXPECT_TRUE(PasswordMatchesHash(QStringLiteral("geheim"), hash));
    // One letter in another case is enough to be refused.
    EXPECT_FALSE(PasswordMatchesHash(QStringLiteral("geheiM"), hash));
    EXPECT_FALSE(PasswordMatchesHash(QString(), hash));
    EXPECT_TRUE(PasswordMatchesHash(QString(), QString()));
    EXPECT_FALSE(PasswordMatchesHash(QStringLiteral("x"), QString()));
    // A hash with another count still matches; a damaged one matches nothing.
    const QStringList parts = hash.split(u':');
    QByteArray other;
    // The key is derived anew with the same salt and 1000 rounds. It matches only if the check
    // takes the count from the stored text instead of assuming 100000.
    ASSERT_TRUE(DerivePbkdf2Sha256("geheim", QByteArray::fromBase64(parts[2].toLatin1()), 1000, 32, other));
    EXPECT_TRUE(PasswordMatchesHash(QStringLiteral("geheim"), QStringLiteral("pbkdf2-sha256:1000:") +
                                                                  parts[2] + u':' +
                                                                  QString::fromLatin1(other.toBase64())));
    // Dropping the last four base64 characters leaves 40 of 44, which decode to 30 bytes instead
    // of 32; a shortened key must not pass as a match on its beginning.
    EXPECT_FALSE(PasswordMatchesHash(QStringLiteral("geheim"), hash.left(hash.size() - 4)));
    // A clear password in place of a hash is refused even when it equals the entry.
    EXPECT_FALSE(PasswordMatchesHash(QStringLiteral("geheim"), QStringLiteral("geheim")));
}

TEST_F(AccountsTest, ChecksFollowTheStateAndTheLevels) {
    // Before Load every check denies, even with accounts off.
    EXPECT_EQ(NamedChecks(g_UserAccounts), (std::array<bool, 6>{}));
    EXPECT_FALSE(g_UserAccounts.Save());

    // Empty passwords: the level cases need no key derivation.
    const QString accounts =
        Block("boss", "", 1, Levels(0)) + Block("l0", "", 0, Levels(0)) + Block("l1", "", 0, Levels(1)) +
        Block("l2", "", 0, Levels(2)) + Block("l3", "", 0, Levels(3)) + Block("l4", "", 0, Levels(4)) +
        Block("l5", "", 0, Levels(5)) + Block("mixed", "", 0, "DATA#4; DATA#3 ;TREE#2;ONLINE#4;");
    const std::array<bool, 6> all{true, true, true, true, true, true}, none{};
    struct Case {
        const char* name;
        int accountsOn;
        const char* user; // nobody when null
        std::array<bool, 6> checks;
    };
    // Levels 2 and 4 allow reading, 3 and 4 allow editing. So level 2 passes only the first check,
    // CanReadDatabase, and level 3 passes all but that one: level 3 does not include level 2.
    // Levels 0, 1 and 5 grant nothing, and the administrator flag outweighs the levels.
    const Case cases[] = {
        {"accounts off", 0, nullptr, all},
        {"on, nobody logged in", 1, nullptr, none},
        {"administrator with level 0", 1, "boss", all},
        {"level 0", 1, "l0", none},
        {"level 1", 1, "l1", none},
        {"level 2", 1, "l2", {true, false, false, false, false, false}},
        {"level 3", 1, "l3", {false, true, true, true, true, true}},
        {"level 4", 1, "l4", all},
        {"level 5", 1, "l5", none},
        // DTBASE and ROUTE missing (0), DATA named twice (the last, 3, wins).
        {"missing and repeated rights", 1, "mixed", {false, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case keeps the user logged in by the case before from passing the
        // next one's checks.
        g_UserAccounts = CUserAccounts();
        WriteFile(1, QStringLiteral("enableAcc=%1;").arg(c.accountsOn) + accounts);
        ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
        // Eight accounts show that the file was taken, including "mixed" with spaces around
        // "DATA#3"; a refused file would give the four built-in ones.
        ASSERT_EQ(g_UserAccounts.GetAccounts().size(), 8u);
        if (c.user) {
            ASSERT_TRUE(g_UserAccounts.LogIn(QString::fromUtf8(c.user), QString()));
        }
        EXPECT_EQ(NamedChecks(g_UserAccounts), c.checks);
    }

    // The two level tests on every right, for each level.
    g_UserAccounts = CUserAccounts();
    WriteFile(1, "enableAcc=1;" + accounts);
    g_UserAccounts.Load(m_dir.path());
    // Both arrays are indexed by level, 0 to 5.
    const bool readAt[] = {false, false, true, false, true, false};
    const bool writeAt[] = {false, false, false, true, true, false};
    for (int level = 0; level <= 5; ++level) {
        // Each log-in takes the place of the one before; no log-out is needed in between.
        ASSERT_TRUE(g_UserAccounts.LogIn(QStringLiteral("l%1").arg(level), QString()));
        // This walks the right ids as numbers from the first to the last. It also covers the ACCNT
        // right, for which NamedChecks has no entry.
        for (int id = kRightAccnt; id <= kRightOnline; ++id) {
            const AccessRight& right = GetAccessRightTemplate(AccessRightId(id));
            EXPECT_EQ(g_UserAccounts.CanRead(right), readAt[level]) << level << " " << id;
            EXPECT_EQ(g_UserAccounts.CanWrite(right), writeAt[level]) << level << " " << id;
        }
    }
    // Logging out keeps the accounts on: every check denies again.
    EXPECT_TRUE(g_UserAccounts.LogOut());
    EXPECT_EQ(NamedChecks(g_UserAccounts), none);
}

TEST_F(AccountsTest, FilesTheReaderTakesAndRefuses) {
    const QString admin = Block("admin", "8906", 1, Levels(4));
    struct Case {
        const char* name;
        uint8_t mark;
        QString text;
        bool kept;      // the file's accounts are kept (else the built-in ones, accounts off)
        size_t count;   // accounts after Load
        int accountsOn; // after Load
        bool rewritten; // Load wrote the file again
    };
    // A single bad block refuses the whole file, and Load falls back to the four built-in accounts
    // with the accounts off. Loose text and a block that is never closed are merely dropped:
    // "junk" and "{name=x;" vanish and "admin" stays. A kept file is written again when it holds a
    // clear password, while the bare head has nothing to convert and stays as it is.
    const Case cases[] = {
        {"first byte 0", 0, "enableAcc=1;" + admin, true, 1, 1, true},
        {"first byte 2", 2, "enableAcc=1;" + admin, false, 4, 0, true},
        {"a head without blocks", 1, "enableAcc=1;", true, 0, 1, false},
        {"text between blocks and an open block", 1, "enableAcc=1;junk" + admin + "{name=x;", true, 1, 1,
         true},
        {"no head", 1, admin, false, 4, 0, true},
        {"a key in another case", 1,
         "enableAcc=1;{name=admin;password=8906;fullName=A;IsAdmin=1;[ACCNT#4;]};", false, 4, 0, true},
        {"an unknown right", 1, "enableAcc=1;{name=admin;password=8906;fullName=A;isAdmin=1;[ADMIN#4;]};",
         false, 4, 0, true},
        {"empty rights", 1, "enableAcc=1;{name=admin;password=8906;fullName=A;isAdmin=1;[]};", false, 4, 0,
         true},
        {"an empty file", 1, QString(), false, 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserAccounts = CUserAccounts();
        // A copy set aside by an earlier case would otherwise be found by the check that a kept
        // file leaves none.
        QFile::remove(FilePath() + ".bad");
        // WriteFile would still write the mark byte, so a file of zero bytes has to be written
        // directly.
        if (c.text.isEmpty())
            ASSERT_TRUE(WriteBytes(FilePath(), QByteArray()));
        else
            WriteFile(c.mark, c.text);
        // Taken before Load, these bytes serve twice: to tell whether the file was rewritten, and
        // to compare with the copy set aside.
        const QByteArray before = ReadBytes(FilePath());
        ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
        EXPECT_EQ(g_UserAccounts.GetAccounts().size(), c.count);
        EXPECT_EQ(g_UserAccounts.m_bAccountsOn, c.accountsOn);
        const QByteArray after = ReadBytes(FilePath());
        EXPECT_EQ(after != before, c.rewritten);
        if (c.rewritten) {
            ASSERT_FALSE(after.isEmpty());
            // A rewritten file starts with 1 whatever mark it had before, so a file marked 0 is
            // converted by its first Load.
            EXPECT_EQ(uint8_t(after[0]), 1);
        }
        if (!c.kept) {
            EXPECT_EQ(g_UserAccounts.GetAccounts().front()->m_UserName, QStringLiteral("admin"));
            // The refused file is kept byte for byte, even when it is empty.
            EXPECT_EQ(ReadBytes(FilePath() + ".bad"), before);
        } else {
            EXPECT_FALSE(QFile::exists(FilePath() + ".bad"));
        }
    }
    // The head without blocks: nobody can log in and nothing is saved.
    g_UserAccounts = CUserAccounts();
    WriteFile(1, "enableAcc=1;");
    g_UserAccounts.Load(m_dir.path());
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("admin"), QStringLiteral("8906")));
    EXPECT_FALSE(g_UserAccounts.Save());
}

TEST_F(AccountsTest, DuplicateNamesUseTheFirstAccount) {
    // The two blocks differ in password, administrator flag and levels, so each check below can
    // tell which of them was used.
    WriteFile(1, "enableAcc=1;" + Block("op", "first", 0, Levels(2)) + Block("op", "second", 1, Levels(4)));
    g_UserAccounts.Load(m_dir.path());
    ASSERT_EQ(g_UserAccounts.GetAccounts().size(), 2u);
    EXPECT_EQ(g_UserAccounts.FindAccount(QStringLiteral("op")), g_UserAccounts.GetAccounts()[0].get());
    // Names are compared with regard to case.
    EXPECT_EQ(g_UserAccounts.FindAccount(QStringLiteral("OP")), nullptr);
    // The search stops at the first "op", so the second account's password is of no use and the
    // second account cannot be reached by a log-in.
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("op"), QStringLiteral("second")));
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("op"), QStringLiteral("first")));
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), g_UserAccounts.GetAccounts()[0].get());
    // The first "op" has level 2, which does not allow editing; the second, an administrator,
    // would pass. So the rights also come from the first.
    EXPECT_FALSE(g_UserAccounts.CanEditData());
}

TEST_F(AccountsTest, EarlierFormIsWrittenBackWithHashes) {
    WriteFile(1, "enableAcc=1;" + Block("admin", "s=cret", 1, Levels(4)) + Block("clerk", "", 0, Levels(2)));
    g_UserAccounts.Load(m_dir.path());
    // The built-in name made Load save: the clear passwords are gone from the file.
    const QString text = Unscrambled(ReadBytes(FilePath()));
    EXPECT_FALSE(text.contains(QStringLiteral("s=cret"))) << text.toStdString();
    // "passwordHash=" does not contain "password=", so this finds only the earlier key.
    EXPECT_FALSE(text.contains(QStringLiteral("password=")));
    // The built-in account's full name changes from "Full admin" to "Admin", while "clerk" keeps
    // "Full clerk". The empty password becomes an empty hash, not the hash of an empty text.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^enableAcc=1;\\{name=admin;passwordHash=pbkdf2-sha256:100000:[^;]+;"
                                   "fullName=Admin;isAdmin=1;\\[[^\\]]+\\]\\};"
                                   "\\{name=clerk;passwordHash=;fullName=Full clerk;"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();

    // Read again: "s=cret" (a value holding "=") still logs in, the empty password too.
    g_UserAccounts = CUserAccounts();
    g_UserAccounts.Load(m_dir.path());
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("admin"), QStringLiteral("s=cret")));
    EXPECT_TRUE(g_UserAccounts.LogIn(QStringLiteral("clerk"), QString()));
    EXPECT_FALSE(g_UserAccounts.LogIn(QStringLiteral("clerk"), QStringLiteral("s=cret")));
}

TEST_F(AccountsTest, CutFileIsKeptAsideAndLogged) {
    // The log has to be open before Load for the message about the file to be recorded.
    InitLog();
    WriteFile(1, "enableAcc=1;" + Block("plant", "pw", 0, Levels(4)));
    // Twelve bytes are the mark and eleven bytes of text, that is five whole UTF-16 characters and
    // half of the sixth, so the file ends inside the head's first word.
    QByteArray cut = ReadBytes(FilePath()).left(12); // "enableAcc" without its ";"
    ASSERT_TRUE(WriteBytes(FilePath(), cut));

    ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
    EXPECT_EQ(g_UserAccounts.GetAccounts().size(), 4u);
    EXPECT_FALSE(g_UserAccounts.IsAccountsOn());
    // With the accounts off the checks grant everything without a log-in, so an unreadable file
    // does not lock the user out.
    EXPECT_TRUE(g_UserAccounts.CanEditDatabase());
    EXPECT_EQ(ReadBytes(FilePath() + ".bad"), cut);
    EXPECT_EQ(FileMode(FilePath()), 0600);
    const QString log = testsupport::ReadUtf16LeText(GetLogFilePath());
    EXPECT_TRUE(log.contains(QStringLiteral("User accounts file ") + FilePath() +
                             QStringLiteral(" unreadable: kept as ") + FilePath() + QStringLiteral(".bad")))
        << log.toStdString();
    CloseLog();
}

TEST_F(AccountsTest, FailedSaveLeavesTheOldFile) {
    g_UserAccounts.Load(m_dir.path());
    const QByteArray before = ReadBytes(FilePath());
    // The last account's full name grows from "View" to 4000 characters, which adds 3996 * 2 =
    // 7992 bytes, far beyond the 100 bytes of room that the limit leaves.
    g_UserAccounts.GetAccounts().back()->m_FullName = QString(4000, u'x');
    g_UserAccounts.SetAccountsOn(true);
    {
        // The limit is held by an object in its own block, so it ends before the files are read
        // and the second save is tried.
        testsupport::ScopedFileSizeLimit limit(rlim_t(before.size() + 100));
        EXPECT_FALSE(g_UserAccounts.Save());
    }
    EXPECT_EQ(ReadBytes(FilePath()), before);
    // The failed save must leave no half-written second file in the folder either.
    EXPECT_EQ(FolderEntries(m_dir.path()), QStringList{QStringLiteral("uaccap.rem")});
    // Without the limit the same save goes through.
    EXPECT_TRUE(g_UserAccounts.Save());
    EXPECT_TRUE(Unscrambled(ReadBytes(FilePath())).startsWith(QStringLiteral("enableAcc=1;")));
    EXPECT_EQ(FolderEntries(m_dir.path()), QStringList{QStringLiteral("uaccap.rem")});
}

// The file as a stat names it: inode, modification time and mode.
std::tuple<ino_t, int64_t, int> FileIdentityOf(const QString& path) {
    struct stat st {};
    // The failure value has mode -1, so a missing file cannot pass for an existing one.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0, -1};
    // The time is kept in nanoseconds, so a rewrite within the same second still shows. Putting a
    // new file in place of the old one changes the inode as well.
    return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int(st.st_mode & 07777)};
}

// Every start saves the accounts; a save that would leave the file as it is writes nothing (the
// same inode and time: no write and sync at each start), while a changed full name or another
// mode of the file is written again.
TEST_F(AccountsTest, ASaveThatChangesNothingLeavesTheFileAsItIs) {
    ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
    const QByteArray first = ReadBytes(FilePath());
    const auto identity = FileIdentityOf(FilePath());
    ASSERT_EQ(std::get<2>(identity), 0600);

    g_UserAccounts = CUserAccounts();
    ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
    EXPECT_TRUE(g_UserAccounts.Save());
    // Salts differ from hash to hash, so equal bytes also show that the stored hashes were carried
    // over and not made anew.
    EXPECT_EQ(ReadBytes(FilePath()), first);
    EXPECT_EQ(FileIdentityOf(FilePath()), identity);

    struct Case {
        const char* what;
        std::function<void()> change;
        QString adminName; // after the next start
    };
    // The administrator's name is a global text shared with other tests, so it is saved here and
    // put back after each Load.
    const QString saved = g_strCommon.UsrGrpAdmin;
    const Case cases[] = {
        {"another language's name", [] { g_strCommon.UsrGrpAdmin = QStringLiteral("Verwalter"); },
         QStringLiteral("Verwalter")},
        {"the file readable by all",
         [this] { ASSERT_EQ(::chmod(QFile::encodeName(FilePath()).constData(), 0644), 0); }, saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_strCommon.UsrGrpAdmin = saved;
        c.change();
        // Read after the change, since the chmod itself alters the mode; an identity taken earlier
        // would differ even if Load wrote nothing.
        const auto before = FileIdentityOf(FilePath());
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
        g_strCommon.UsrGrpAdmin = saved;
        EXPECT_NE(FileIdentityOf(FilePath()), before);
        EXPECT_EQ(std::get<2>(FileIdentityOf(FilePath())), 0600);
        EXPECT_TRUE(
            Unscrambled(ReadBytes(FilePath())).contains(QStringLiteral("fullName=") + c.adminName + u';'));
    }
}

TEST_F(AccountsTest, ReservedCharacterInANameFailsTheSave) {
    g_UserAccounts.Load(m_dir.path());
    // This is the good file of a first start, which has to outlast all the refused saves below.
    const QByteArray before = ReadBytes(FilePath());
    g_UserAccounts = CUserAccounts();

    // A language file whose administrator group name holds ";".
    const QString saved = g_strCommon.UsrGrpAdmin;
    const QString lng = m_dir.file(QStringLiteral("test.lng"));
    // The language file is UTF-16LE with its byte order mark in front, and its name holds the ";"
    // that ends a field in the accounts file.
    ASSERT_TRUE(WriteBytes(lng, QByteArray(platform::kUtf16LeBom.data(), 2) +
                                    platform::ToUtf16Le(u"[Common]\r\nUsrGrpAdmin=Ad;min\r\n")));
    g_strCommon.LoadFromFile(lng);
    ASSERT_EQ(g_strCommon.UsrGrpAdmin, QStringLiteral("Ad;min"));
    // Load takes the name into the built-in account in memory, although it cannot be written; the
    // file on disk keeps the earlier one.
    g_UserAccounts.Load(m_dir.path());
    g_strCommon.UsrGrpAdmin = saved;

    EXPECT_EQ(g_UserAccounts.FindAccount(QStringLiteral("admin"))->m_FullName, QStringLiteral("Ad;min"));
    EXPECT_FALSE(g_UserAccounts.Save());
    EXPECT_EQ(ReadBytes(FilePath()), before);

    // The other reserved characters, in a user name or a full name.
    for (const char* bad : {"a{b", "a}b", "a[b", "a]b"}) {
        UserAccount* admin = g_UserAccounts.FindAccount(QStringLiteral("admin"));
        admin->m_FullName = QStringLiteral("Admin");
        g_UserAccounts.GetAccounts()[1]->m_UserName = QString::fromUtf8(bad);
        EXPECT_FALSE(g_UserAccounts.Save()) << bad;
        g_UserAccounts.GetAccounts()[1]->m_UserName = QStringLiteral("poweruser");
        admin->m_FullName = QString::fromUtf8(bad);
        EXPECT_FALSE(g_UserAccounts.Save()) << bad;
    }
    EXPECT_EQ(ReadBytes(FilePath()), before);
}

TEST_F(AccountsTest, GuardsShowTheDenial) {
    // The levels give one denial between two grants: DATA#3 and DTBASE#4 allow editing, TREE#2
    // only reading.
    WriteFile(1, "enableAcc=1;" + Block("reader", "pw", 0, "DATA#3;TREE#2;DTBASE#4;"));
    g_UserAccounts.Load(m_dir.path());
    ASSERT_TRUE(g_UserAccounts.LogIn(QStringLiteral("reader"), QStringLiteral("pw")));
    QWidget window;
    window.show();
    struct Case {
        const char* name;
        // The guards share one signature, so the table can hold them as plain function pointers
        // and one loop tests them all.
        bool (*guard)(QWidget*);
        bool granted;
    };
    const Case cases[] = {
        {"data", CheckCanEditData, true},
        {"tree", CheckCanEditTree, false},
        {"database", CheckCanEditDatabase, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxSeen seen;
        // The answer is arranged before the guard is called, because the guard returns only once
        // its modal box is closed. For a granted right none is arranged, and "shown" has to stay
        // false.
        if (!c.granted)
            AnswerNextBox(seen, nullptr);
        EXPECT_EQ(c.guard(&window), c.granted);
        EXPECT_EQ(seen.shown, !c.granted);
        if (!c.granted) {
            EXPECT_EQ(seen.text, QStringLiteral("Access denied! Insufficient access rights."));
            EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
        }
    }
}
