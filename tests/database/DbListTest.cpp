// The list of configured databases read from a db.ini that the test writes (UTF-16LE).
#include "database/DbList.h"

#include "DbTestSupport.h"
#include "core/ProgramFolders.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using dbtest::MakeSqliteFile;

// The bytes of an ini text as the program writes it: BOM, UTF-16LE, CR LF.
QByteArray Utf16ListIni(const QStringList& lines) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

class DbListTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
        QFile::remove(GetLegacyDbIniPath());
        m_vxb = m_dir.file(QStringLiteral("plant.vxb"));
        MakeSqliteFile(m_vxb);
    }
    void TearDown() override {
        QFile::remove(GetDbIniPath());
        QFile::remove(GetLegacyDbIniPath());
    }
    void WriteIni(const QStringList& lines) {
        ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), Utf16ListIni(lines)));
    }
    QStringList Sections() const { return platform::GetPrivateProfileSectionNames(GetDbIniPath()); }

    testsupport::TempFolder m_dir;
    QString m_vxb;
    dbtest::RecordingSink m_sink;
};

} // namespace

TEST_F(DbListTest, LoadKeepsOnlyTheDatabaseWhoseFileExists) {
    WriteIni({QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("DefaultDB=plant"),
              QStringLiteral("[Plant]"), QStringLiteral("Type=SQLite"), QStringLiteral("Dbase=Plant"),
              QStringLiteral("DbFile=") + m_vxb, QStringLiteral("[Missing]"), QStringLiteral("Type=SQLite"),
              QStringLiteral("Dbase=Missing"),
              QStringLiteral("DbFile=") + m_dir.file(QStringLiteral("gone.vxb")), QStringLiteral("[Odd]"),
              QStringLiteral("Type=Paper"), QStringLiteral("Dbase=Odd"), QStringLiteral("[Server]"),
              QStringLiteral("Type=Sql Server Native Client 10.0"), QStringLiteral("Dbase=Server"),
              QStringLiteral("Server=127.0.0.1")});
    const QByteArray before = testsupport::ReadBytes(GetDbIniPath());
    CDbList list(&m_sink);
    EXPECT_EQ(list.BuildPrototypeList(true), 1); // no server back-end is registered
    int result = 0;
    EXPECT_EQ(list.Load(result), 1);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(list.GetAll().size(), 1u);
    I_Db* plant = list.GetAll().front();
    EXPECT_EQ(plant->GetName(), QStringLiteral("Plant"));
    EXPECT_EQ(plant->GetLocationText(), m_vxb);
    EXPECT_EQ(plant->GetErrorSink(), &m_sink);
    EXPECT_EQ(list.GetDefault(), plant); // names compare lower-cased
    EXPECT_EQ(list.FindByName(QStringLiteral("PLANT")), plant);
    EXPECT_EQ(list.FindByName(QStringLiteral("Missing")), nullptr);
    // Nothing to change: the file is as it was, the skipped sections stay in it.
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), before);
    EXPECT_TRUE(m_sink.Texts().isEmpty());
}

TEST_F(DbListTest, LookUps) {
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    ASSERT_NE(list.FindPrototype(QStringLiteral("SQLite")), nullptr);
    EXPECT_EQ(list.FindPrototype(QStringLiteral("sqlite")), nullptr);
    EXPECT_EQ(list.FindPrototypeById(DB_SQLite::kTypeId), list.FindPrototype(QStringLiteral("SQLite")));
    EXPECT_EQ(list.FindPrototypeById(1), nullptr);

    auto* a = new DB_SQLite(QStringLiteral("Line A"), nullptr);
    list.Add(a);
    list.Add(a);
    EXPECT_EQ(list.GetAll().size(), 1u);
    auto sameName = std::make_unique<DB_SQLite>(QStringLiteral("line a"), nullptr);
    EXPECT_FALSE(list.AddUnique(sameName.get()));
    EXPECT_FALSE(list.AddUnique(a));
    auto* b = new DB_SQLite(QStringLiteral("Line B"), nullptr);
    EXPECT_TRUE(list.AddUnique(b));

    EXPECT_EQ(list.FindByNameHash(HashText(QStringLiteral("Line A"))), a);
    EXPECT_EQ(list.FindByNameHash(HashText(QStringLiteral("Line B "))), b);
    EXPECT_EQ(list.FindByNameHash(HashText(QStringLiteral("line a"))), nullptr);
    EXPECT_FALSE(list.IsNameUnused(QStringLiteral("Line A")));
    EXPECT_TRUE(list.IsNameUnused(QStringLiteral("line a"))); // the hash keeps letter case
    EXPECT_TRUE(list.IsNameUnused(QStringLiteral("Line C")));

    list.Remove(b);
    EXPECT_EQ(list.GetAll().size(), 1u);
    delete b; // taken out, not deleted by the list
}

TEST_F(DbListTest, VersionOneIsUpgradedAndEmptySectionsGo) {
    WriteIni({QStringLiteral("[General]"), QStringLiteral("Version=1"), QStringLiteral("[Empty]"),
              QStringLiteral("[Plant]"), QStringLiteral("Type=SQLite"), QStringLiteral("Dbase=Plant"),
              QStringLiteral("DbFile=") + m_vxb});
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    EXPECT_EQ(list.Load(result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Sections(), (QStringList{QStringLiteral("General"), QStringLiteral("Plant")}));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("Version"),
                                                QString(), GetDbIniPath()),
              QStringLiteral("2"));
    EXPECT_TRUE(testsupport::ReadBytes(GetDbIniPath()).startsWith("\xFF\xFE"));
}

TEST_F(DbListTest, NewerVersionIsNotRead) {
    WriteIni({QStringLiteral("[General]"), QStringLiteral("Version=3"), QStringLiteral("[Empty]"),
              QStringLiteral("[Plant]"), QStringLiteral("Type=SQLite"), QStringLiteral("DbFile=") + m_vxb});
    const QByteArray before = testsupport::ReadBytes(GetDbIniPath());
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    EXPECT_EQ(list.Load(result), 0);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(list.GetAll().empty());
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), before);
}

TEST_F(DbListTest, MissingFileIsCreatedOrTakenFromTheOldLocation) {
    QDir(GetDatabaseFolder()).removeRecursively();
    {
        CDbList list(nullptr);
        list.BuildPrototypeList(false);
        int result = 0;
        EXPECT_EQ(list.Load(result), 0);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(QFileInfo(GetDatabaseFolder()).isDir());
        const QByteArray bytes = testsupport::ReadBytes(GetDbIniPath());
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
        EXPECT_EQ(Sections(), QStringList{QStringLiteral("General")});
        EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("Version"),
                                                    QString(), GetDbIniPath()),
                  QStringLiteral("2"));
    }
    QFile::remove(GetDbIniPath());
    QDir().mkpath(QFileInfo(GetLegacyDbIniPath()).path());
    ASSERT_TRUE(testsupport::WriteBytes(
        GetLegacyDbIniPath(), Utf16ListIni({QStringLiteral("[General]"), QStringLiteral("Version=2"),
                                        QStringLiteral("[Old]"), QStringLiteral("Type=SQLite"),
                                        QStringLiteral("Dbase=Old"), QStringLiteral("DbFile=") + m_vxb})));
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    EXPECT_EQ(list.Load(result), 1);
    EXPECT_NE(list.FindByName(QStringLiteral("old")), nullptr);
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), testsupport::ReadBytes(GetLegacyDbIniPath()));
}

// The old location's list copied on a full disk: nothing cut is kept, so the next load, with
// room again, copies the whole list.
TEST_F(DbListTest, AnOldListCopiedOnAFullDiskIsCopiedWholeLater) {
    QStringList lines{QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("[Notes]")};
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("Note%1=an old remark kept in the list").arg(i);
    lines << QStringLiteral("[Old]") << QStringLiteral("Type=SQLite") << QStringLiteral("Dbase=Old")
          << QStringLiteral("DbFile=") + m_vxb;
    QDir().mkpath(QFileInfo(GetLegacyDbIniPath()).path());
    const QByteArray legacy = Utf16ListIni(lines);
    ASSERT_TRUE(testsupport::WriteBytes(GetLegacyDbIniPath(), legacy));
    ASSERT_GT(legacy.size(), 64 * 1024);
    {
        const testsupport::ScopedFileSizeLimit full(16 * 1024);
        CDbList list(nullptr);
        list.BuildPrototypeList(false);
        int result = 1;
        EXPECT_EQ(list.Load(result), 0);
        EXPECT_EQ(result, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(GetDbIniPath()));
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    EXPECT_EQ(list.Load(result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_NE(list.FindByName(QStringLiteral("old")), nullptr);
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), legacy);
}

// A long path is read whole: cut short it would name no file, or another one.
TEST_F(DbListTest, LongFilePathsAreReadWhole) {
    QString folder = m_dir.path();
    while (folder.size() < 200)
        folder += QStringLiteral("/long_folder_name");
    const QString longFile = folder + QStringLiteral("/plant.vxb");
    MakeSqliteFile(longFile);
    WriteIni({QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("[Long]"),
              QStringLiteral("Type=SQLite"), QStringLiteral("Dbase=Long"),
              QStringLiteral("DbFile=") + longFile});
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    ASSERT_EQ(list.Load(result), 1);
    EXPECT_EQ(list.GetAll().front()->GetLocationText(), longFile);
}

TEST_F(DbListTest, StoreDefault) {
    WriteIni({QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("DefaultDB=Plant")});
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    list.Load(result);
    auto* plant = new DB_SQLite(QStringLiteral("Plant"), nullptr);
    auto* other = new DB_SQLite(QStringLiteral("Other"), nullptr);
    list.Add(plant);
    list.Add(other);
    const QByteArray before = testsupport::ReadBytes(GetDbIniPath());
    EXPECT_TRUE(list.StoreDefault(plant));
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), before); // already the default: nothing written
    EXPECT_TRUE(list.StoreDefault(other));
    EXPECT_EQ(list.GetDefault(), other);
    const QString ini = GetDbIniPath();
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("DefaultDB"),
                                                QString(), ini),
              QStringLiteral("Other"));
    EXPECT_TRUE(list.StoreDefault(nullptr));
    EXPECT_EQ(list.GetDefault(), nullptr);
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("DefaultDB"),
                                                QStringLiteral("x"), ini),
              QString());
}

// Files written by hand or by older programs: 8-bit text without a byte-order mark, blanks
// around "=", comments, a repeated section (the first counts), a type in the wrong letter case.
TEST_F(DbListTest, OddFilesAreReadAsTheProfileRulesSay) {
    const QString other = m_dir.file(QStringLiteral("other.vxb"));
    MakeSqliteFile(other);
    const QString text =
        QStringList{
            QStringLiteral("; written by hand"), QStringLiteral("[general]"),
            QStringLiteral("Version = 2"),       QString(),
            QStringLiteral("[Plant]"),           QStringLiteral("Type = SQLite "),
            QStringLiteral("Dbase=Plant"),       QStringLiteral("DbFile= \"") + m_vxb + QStringLiteral("\""),
            QStringLiteral("[Lower]"),           QStringLiteral("Type=sqlite"),
            QStringLiteral("Dbase=Lower"),       QStringLiteral("DbFile=") + other,
            QStringLiteral("[Plant]"),           QStringLiteral("Type=SQLite"),
            QStringLiteral("DbFile=") + other}
            .join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n");
    ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), text.toLatin1()));
    const QByteArray before = testsupport::ReadBytes(GetDbIniPath());
    CDbList list(nullptr);
    list.BuildPrototypeList(false);
    int result = 0;
    ASSERT_EQ(list.Load(result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(list.GetAll().front()->GetLocationText(), m_vxb);
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), before);

    // A file that holds only its byte-order mark is version 1: upgraded, and kept UTF-16LE.
    ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), QByteArray("\xFF\xFE", 2)));
    EXPECT_EQ(list.Load(result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(testsupport::ReadBytes(GetDbIniPath()).startsWith("\xFF\xFE"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("Version"),
                                                QString(), GetDbIniPath()),
              QStringLiteral("2"));
}

TEST_F(DbListTest, AddOpenedRefusesTheObjectItsNameOrItsFileAndFindsFilesThroughLinks) {
    CDbList list(nullptr);
    auto* plant = new DB_SQLite(QStringLiteral("Plant"), nullptr);
    plant->SetFilePath(m_vxb);
    EXPECT_TRUE(list.AddOpened(plant));
    EXPECT_EQ(plant->GetOwnerList(), &list);
    EXPECT_FALSE(list.AddOpened(plant));
    EXPECT_FALSE(list.AddOpened(nullptr));

    auto sameName = std::make_unique<DB_SQLite>(QStringLiteral("PLANT"), nullptr);
    sameName->SetFilePath(m_dir.file(QStringLiteral("other.vxb")));
    EXPECT_FALSE(list.AddOpened(sameName.get()));
    // Another name on the same file, reached through a link.
    const QString link = m_dir.file(QStringLiteral("link.vxb"));
    ASSERT_TRUE(QFile::link(m_vxb, link));
    auto sameFile = std::make_unique<DB_SQLite>(QStringLiteral("Hall"), nullptr);
    sameFile->SetFilePath(link);
    EXPECT_FALSE(list.AddOpened(sameFile.get()));
    EXPECT_EQ(list.GetAll().size(), 1u);
    EXPECT_EQ(sameFile->GetOwnerList(), nullptr);

    EXPECT_TRUE(list.HoldsDatabaseFile(m_vxb));
    EXPECT_TRUE(list.HoldsDatabaseFile(link));
    EXPECT_FALSE(list.HoldsDatabaseFile(m_dir.file(QStringLiteral("other.vxb"))));
    EXPECT_FALSE(list.HoldsDatabaseFile(QString()));

    auto* hall = new DB_SQLite(QStringLiteral("Hall"), nullptr);
    hall->SetFilePath(m_dir.file(QStringLiteral("hall.vxb")));
    EXPECT_TRUE(list.AddOpened(hall));
    EXPECT_EQ(list.GetAll().size(), 2u);
}
