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

#include <chrono>
#include <future>

#include <sys/stat.h>

using namespace servertest;

namespace {

// "port database keyfile-or-empty" of workstation A's server database, for workstation B.
constexpr const char* kWorkstationB = "ORVEX_WORKSTATION_B";

bool IsWorkstationB() {
    return qEnvironmentVariableIsSet(kWorkstationB);
}

// "port database keyfile role" of A's database, for a workstation holding a copy of A's key that
// opens it later: role "set" reads s3cret-A6 and sets s3cret-B7, role "read" reads s3cret-B7.
constexpr const char* kLaterWorkstation = "ORVEX_LATER_WORKSTATION";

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

    void RunLaterWorkstation(const QString& keyFile, const char* role) {
        const testsupport::ChildRun child = testsupport::RunTestProgram(
            QStringLiteral("ServerSharedPasswordLater.*"),
            {{QString::fromLatin1(kLaterWorkstation), QStringLiteral("%1 %2 %3 %4")
                                                          .arg(server->Port())
                                                          .arg(dbName, keyFile, QString::fromLatin1(role))}},
            60000);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }
};

// Connections A6 and B6 open; A6 sets the cloud password; a workstation opening later reads it
// and sets its own; B6, still holding what it read at first, sets the online flag and the
// conversion flag: the later password stays, and a third workstation reads it.
TEST_F(ServerSharedPassword, ASaveOfOneFieldKeepsThePasswordAnotherWorkstationStoredSince) {
    if (IsWorkstationB() || qEnvironmentVariableIsSet(kLaterWorkstation))
        GTEST_SKIP() << "this is another workstation";
    auto a6 = NewDatabase();
    ASSERT_TRUE(a6->InitNewDatabase()) << Reports();
    auto b6 = NewObject();
    ASSERT_TRUE(b6->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(b6->GetInfoParams() && b6->IsInfoParamsRead());
    XmlDbInfoParams* p = a6->GetInfoParams();
    p->Cloud->Usr = QStringLiteral("anna");
    p->Cloud->Pwd = QStringLiteral("s3cret-A6");
    ASSERT_EQ(a6->SaveInfoParams(p), 1) << Reports();
    const QString stored =
        StoredInfo().section(QStringLiteral("<Pwd>"), 1).section(QStringLiteral("</Pwd>"), 0, 0);
    const QString keyFile =
        DbSecretKeys(QFileInfo(GetDbIniPath()).absolutePath()).FindKeyFile(DbSecretKeys::KeyIdOf(stored));
    ASSERT_FALSE(keyFile.isEmpty()) << stored.toStdString();

    RunLaterWorkstation(keyFile, "set");
    EXPECT_EQ(b6->SetOnlineDatabase(1), 1) << Reports();
    EXPECT_EQ(b6->SetConversionEnabled(0), 1) << Reports();
    // And the other order: A6's older copy of the flags is not written back with its change.
    p->Cloud->Usr = QStringLiteral("anna-a6");
    EXPECT_EQ(a6->SaveInfoParams(p), 1) << Reports();
    b6->CloseDatabase();
    a6->CloseDatabase();

    auto a = NewObject();
    ASSERT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
    XmlDbInfoParams* read = a->GetInfoParams();
    EXPECT_EQ(read->Cloud->Pwd, QStringLiteral("s3cret-B7"));
    EXPECT_EQ(read->Cloud->Usr, QStringLiteral("anna-a6"));
    EXPECT_EQ(read->IsOnlineDb, 1);
    EXPECT_EQ(read->CanConvertDb, 0);
    a->CloseDatabase();
    RunLaterWorkstation(keyFile, "read");
}

// Workstation B holds the information row in its write transaction, its online flag written;
// a unit password saved on A names the database's key: A waits for B's commit and keeps B's
// change, as a later connection reads it.
TEST_F(ServerSharedPassword, NamingTheKeyWaitsForAnotherWorkstationsSaveAndKeepsIt) {
    if (IsWorkstationB() || qEnvironmentVariableIsSet(kLaterWorkstation))
        GTEST_SKIP() << "this is another workstation";
    using namespace std::chrono_literals;
    auto a = NewDatabase();
    ASSERT_TRUE(a->InitNewDatabase()) << Reports();
    ASSERT_EQ(a->SetConversionEnabled(0), 1) << Reports();
    ASSERT_TRUE(XmlDbInfoParams::KeyIdIn(StoredInfo()).isEmpty()) << StoredInfo().toStdString();
    auto b = NewObject();
    ASSERT_TRUE(b->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(b->BeginWriteTransaction()) << Reports();
    ASSERT_EQ(b->SetOnlineDatabase(1), 1) << Reports();
    // A waits for B's row lock, within the server's lock wait time-out.
    auto naming = std::async(std::launch::async,
                             [&a] { return a->SecretKeyToWrite(QStringLiteral("unit-pw"), QString()); });
    EXPECT_EQ(naming.wait_for(300ms), std::future_status::timeout);
    EXPECT_TRUE(b->CommitTransaction()) << Reports();
    ASSERT_EQ(naming.wait_for(10s), std::future_status::ready);
    const QString id = naming.get();
    ASSERT_FALSE(id.isEmpty());
    b->CloseDatabase();
    a->CloseDatabase();

    auto reader = NewObject();
    ASSERT_TRUE(reader->Connect(nullptr, nullptr)) << Reports();
    const XmlDbInfoParams* read = reader->GetInfoParams();
    EXPECT_EQ(read->DbKeyId, id);
    EXPECT_EQ(read->IsOnlineDb, 1);
    EXPECT_EQ(read->CanConvertDb, 0);
    reader->CloseDatabase();
}

// A workstation with a copy of A's key that opens A's database later, in a child process with a
// data folder of its own.
TEST(ServerSharedPasswordLater, SetsOrReadsThePassword) {
    if (!qEnvironmentVariableIsSet(kLaterWorkstation))
        GTEST_SKIP() << "runs in a later workstation's process";
    const QStringList args = QString::fromLocal8Bit(qgetenv(kLaterWorkstation)).split(u' ');
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    QDir().mkpath(iniFolder);
    ASSERT_TRUE(QFile::copy(args.value(2), iniFolder + QStringLiteral("/copy-of-a.dbkey")));
    RecordingSink sink;
    auto db = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    XmlDbInfoParams* p = db->GetInfoParams();
    ASSERT_TRUE(db->IsInfoParamsRead());
    if (args.value(3) == u"set") {
        EXPECT_EQ(p->Cloud->Pwd, QStringLiteral("s3cret-A6"));
        p->Cloud->Pwd = QStringLiteral("s3cret-B7");
        EXPECT_EQ(db->SaveInfoParams(p), 1);
    } else {
        EXPECT_EQ(p->Cloud->Pwd, QStringLiteral("s3cret-B7"));
        EXPECT_EQ(p->Cloud->Usr, QStringLiteral("anna-a6"));
    }
    EXPECT_EQ(QDir(iniFolder).entryList({QStringLiteral("*.dbkey")}),
              QStringList{QStringLiteral("copy-of-a.dbkey")});
    db->CloseDatabase();
}

TEST_F(ServerSharedPassword, BReadsAsPasswordWithTheKeyAndWithoutItsSaveKeepsIt) {
    if (IsWorkstationB() || qEnvironmentVariableIsSet(kLaterWorkstation))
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
