// The secret store against real key files in a temporary folder.
#include "platform/SecretStore.h"

#include "support/TestSupport.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

mode_t FileMode(const QString& path) {
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(SecretStore, ProtectsWithAKeyFileMadeOnFirstUse) {
    testsupport::TempFolder dir;
    const QString keyPath = dir.file(QStringLiteral("data/secret.key"));
    SecretStore store(keyPath);
    QString empty = QStringLiteral("x");
    EXPECT_TRUE(store.Protect(QString(), empty));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(QFile::exists(keyPath)); // nothing secret yet

    const QString password = QStringLiteral("Pässwörd <1> & ключ");
    QString first, second;
    ASSERT_TRUE(store.Protect(password, first));
    ASSERT_TRUE(store.Protect(password, second));
    EXPECT_EQ(FileMode(keyPath), mode_t(0600));
    EXPECT_EQ(QFile(keyPath).size(), 32);
    EXPECT_TRUE(SecretStore::IsProtected(first));
    // Neither the text nor its bytes appear in the stored form.
    EXPECT_FALSE(first.contains(password));
    EXPECT_FALSE(QByteArray::fromBase64(first.mid(7).toLatin1()).contains(password.toUtf8()));
    EXPECT_NE(first, second); // a fresh nonce each time

    // Another program on the same key file reads it.
    SecretStore other(keyPath);
    QString clear;
    ASSERT_TRUE(other.Unprotect(first, clear));
    EXPECT_EQ(clear, password);
    ASSERT_TRUE(other.Unprotect(second, clear));
    EXPECT_EQ(clear, password);
}

TEST(SecretStore, ClearFormsAreTakenAndForeignOrDamagedFormsReadEmpty) {
    testsupport::TempFolder dir;
    SecretStore store(dir.file(QStringLiteral("a.key")));
    QString clear;
    ASSERT_TRUE(store.Unprotect(QStringLiteral("old clear"), clear));
    EXPECT_EQ(clear, QStringLiteral("old clear"));

    QString stored;
    ASSERT_TRUE(store.Protect(QStringLiteral("secret"), stored));
    SecretStore foreign(dir.file(QStringLiteral("b.key"))); // another machine's key
    QString foreignStored;
    ASSERT_TRUE(foreign.Protect(QStringLiteral("x"), foreignStored));
    clear = QStringLiteral("x");
    EXPECT_FALSE(foreign.Unprotect(stored, clear));
    EXPECT_TRUE(clear.isEmpty());

    QString damaged = stored;
    const qsizetype at = SecretStore::Mark().size() + 20; // inside the cipher text
    damaged[at] = damaged[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(store.Unprotect(damaged, clear));
    EXPECT_FALSE(store.Unprotect(SecretStore::Mark() + QStringLiteral("not base64!"), clear));
    EXPECT_FALSE(store.Unprotect(SecretStore::Mark(), clear));
    EXPECT_TRUE(clear.isEmpty());
}

TEST(SecretStore, AKeyFileOfTheWrongSizeIsNotUsed) {
    testsupport::TempFolder dir;
    const QString keyPath = dir.file(QStringLiteral("short.key"));
    ASSERT_TRUE(testsupport::WriteBytes(keyPath, QByteArray(16, 'k')));
    SecretStore store(keyPath);
    QString stored = QStringLiteral("x");
    EXPECT_FALSE(store.Protect(QStringLiteral("secret"), stored));
    EXPECT_TRUE(stored.isEmpty()); // never the clear text
    EXPECT_EQ(QFile(keyPath).size(), 16);
}
