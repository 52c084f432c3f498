// The cloud password of a server database shared by two workstations, each with a data folder
// of its own: this test process is workstation A, a child process of the test program is
// workstation B. The password is protected under the database's key file, which B reads once it
// has a copy beside its db.ini; without it B reads no password and its saves keep A's.
#include "ServerDbSupport.h"

#include "core/DbSecrets.h"
#include "core/ProgramFolders.h"
#include "database/DbInfoXml.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace servertest;

namespace {

// "port database keyfile-or-empty" of workstation A's server database, for workstation B.
constexpr const char* kWorkstationB = "ORVEX_WORKSTATION_B";

bool IsWorkstationB() {
    return qEnvironmentVariableIsSet(kWorkstationB);
}

QString KeyFileOfA() {
    const QStringList keys =
        QDir(QFileInfo(GetDbIniPath()).absolutePath()).entryList({QStringLiteral("*.dbkey")});
    return keys.size() == 1 ? QFileInfo(GetDbIniPath()).absolutePath() + u'/' + keys[0] : QString();
}

} // namespace

class ServerSharedPassword : public ServerDbTest {
protected:
    // Workstation B's run on the database, with a copy of A's key file or without.
    void RunWorkstationB(const QString& keyFile) {
        const testsupport::ChildRun child = testsupport::RunTestProgram(
            QStringLiteral("ServerSharedPasswordB.*"),
            {{QString::fromLatin1(kWorkstationB),
              QStringLiteral("%1 %2 %3").arg(server->Port()).arg(dbName, keyFile)}},
            60000);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    QString StoredInfo() { return Column(QStringLiteral("SELECT XmlInfo FROM Tbl_Info")).value(0); }
};

TEST_F(ServerSharedPassword, BReadsAsPasswordWithTheKeyAndWithoutItsSaveKeepsIt) {
    if (IsWorkstationB())
        GTEST_SKIP() << "this is workstation B";
    {
        auto a = NewDatabase();
        ASSERT_TRUE(a->InitNewDatabase()) << Reports();
        XmlDbInfoParams* p = a->GetInfoParams();
        ASSERT_TRUE(a->IsInfoParamsRead());
        p->Cloud->Usr = QStringLiteral("anna");
        p->Cloud->Pwd = QStringLiteral("s3cret-A");
        ASSERT_EQ(a->SaveInfoParams(p), 1) << Reports();
        a->CloseDatabase();
    }
    const QString keyFile = KeyFileOfA();
    ASSERT_FALSE(keyFile.isEmpty());
    QString stored = StoredInfo();
    EXPECT_TRUE(stored.contains(QStringLiteral("<Pwd>") + DbSecretKeys::Mark())) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    // The key is no part of the database.
    const QByteArray key = testsupport::ReadBytes(keyFile);
    ASSERT_EQ(key.size(), 32);
    EXPECT_FALSE(stored.contains(QString::fromLatin1(key.toBase64())));
    EXPECT_FALSE(stored.contains(QString::fromLatin1(key.toHex())));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // B without the key reads no password and saves the online flag: the row keeps A's.
    RunWorkstationB(QString());
    const QString afterB = StoredInfo();
    EXPECT_TRUE(afterB.contains(QStringLiteral("<IsOnlineDb>1</IsOnlineDb>"))) << afterB.toStdString();
    EXPECT_EQ(afterB.section(QStringLiteral("<Pwd>"), 1).section(QStringLiteral("</Pwd>"), 0, 0),
              stored.section(QStringLiteral("<Pwd>"), 1).section(QStringLiteral("</Pwd>"), 0, 0));
    {
        auto a = NewObject();
        ASSERT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
        EXPECT_EQ(a->GetInfoParams()->Cloud->Pwd, QStringLiteral("s3cret-A"));
        EXPECT_EQ(a->GetInfoParams()->IsOnlineDb, 1);
        a->CloseDatabase();
    }

    // B with a copy of A's key file beside its db.ini reads it.
    RunWorkstationB(keyFile);
}

// Workstation B, in a child process with a data folder of its own.
TEST(ServerSharedPasswordB, ReadsThePasswordOnlyWithTheKey) {
    if (!IsWorkstationB())
        GTEST_SKIP() << "runs in workstation B's process";
    const QStringList args = QString::fromLocal8Bit(qgetenv(kWorkstationB)).split(u' ');
    const QString keyFile = args.value(2);
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    ASSERT_NE(iniFolder + u'/', QFileInfo(keyFile).absolutePath() + u'/');
    if (!keyFile.isEmpty()) {
        QDir().mkpath(iniFolder);
        ASSERT_TRUE(QFile::copy(keyFile, iniFolder + QStringLiteral("/plant-of-a.dbkey")));
    }
    RecordingSink sink;
    auto b = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    ASSERT_TRUE(b->Connect(nullptr, nullptr));
    XmlDbInfoParams* p = b->GetInfoParams();
    ASSERT_TRUE(b->IsInfoParamsRead());
    EXPECT_EQ(p->Cloud->Usr, QStringLiteral("anna"));
    if (keyFile.isEmpty()) {
        EXPECT_TRUE(p->Cloud->Pwd.isEmpty());
        EXPECT_TRUE(p->Cloud->IsPwdOfAnotherKey());
        EXPECT_EQ(b->SetOnlineDatabase(1), 1);
    } else {
        EXPECT_EQ(p->Cloud->Pwd, QStringLiteral("s3cret-A"));
        EXPECT_FALSE(p->Cloud->IsPwdOfAnotherKey());
    }
    // B made no key of its own.
    EXPECT_EQ(QDir(iniFolder).entryList({QStringLiteral("*.dbkey")}).size(), keyFile.isEmpty() ? 0 : 1);
    b->CloseDatabase();
}
