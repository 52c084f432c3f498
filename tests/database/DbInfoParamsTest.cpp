// The information parameters of a database (the XML of its information table) with their
// cloud link and test run, on real files looked at with the sqlite3 tool.
#include "database/DbInfoXml.h"

#include "InfoDbTestSupport.h"
#include "InfoReadFailure.h"
#include "core/DbSecrets.h"
#include "core/DurationText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramSecrets.h"
#include "core/ShellUtils.h"
#include "platform/PrivateProfile.h"
#include "platform/SecretStore.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using dbtest::FailedInfoTextReads;
using dbtest::InfoDbFile;

class DbInfoParams : public InfoDbFile {
protected:
    void SetUp() override {
        InfoDbFile::SetUp();
        ASSERT_EQ(m_Db->WriteVersion(25, 3010000), 1); // the row of a new file, no XML yet
    }
    QString StoredXml() const { return Tool(QStringLiteral("SELECT XmlInfo FROM Tbl_Info;")); }
    // Puts an information XML text in by the sqlite3 tool; "'" is doubled here.
    void StoreXml(QString xml) const {
        xml.replace(QLatin1Char('\''), QStringLiteral("''"));
        Tool(QStringLiteral("UPDATE Tbl_Info SET XmlInfo='%1';").arg(xml));
    }
    // The text of the first element of that name in the stored XML.
    QString StoredElement(const QString& name) const {
        const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(name),
                                    QRegularExpression::DotMatchesEverythingOption);
        return re.match(StoredXml()).captured(1);
    }
    // A second connection to the file, as another workstation has.
    std::unique_ptr<dbtest::InfoSqliteDb> Second() {
        auto db = std::make_unique<dbtest::InfoSqliteDb>(QStringLiteral("Plant"), &m_Sink);
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        EXPECT_TRUE(db->Connect(nullptr, nullptr));
        return db;
    }
};

class TestCell : public CDataCell {
public:
    TestCell(I_Db* db, int32_t id, int saveIntervalSec = 0)
        : CDataCell(db, nullptr), m_SaveIntervalSec(saveIntervalSec) {
        SetId(id);
    }
    XmlRegulator* CloneRegulatorParams() override {
        if (m_SaveIntervalSec == 0)
            return nullptr;
        auto* reg = new XmlRegulator();
        reg->saveIntervalSec = m_SaveIntervalSec;
        return reg;
    }

private:
    int m_SaveIntervalSec;
};

TEST_F(DbInfoParams, DefaultsOfADatabaseWithoutXml) {
    XmlDbInfoParams* p = m_Db->GetInfoParams();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(m_Db->IsInfoParamsRead());
    EXPECT_EQ(p, m_Db->GetInfoParams());
    EXPECT_EQ(m_Db->CanConvertDatabase(), 1);
    EXPECT_EQ(m_Db->UsesT516Config(), 1);
    EXPECT_EQ(m_Db->IsOnlineDatabase(), 0);
    EXPECT_EQ(m_Db->IsReadableStaticsEnabled(), 0);
    EXPECT_EQ(p->PartitionMBSize, 9000);
    EXPECT_EQ(p->KxRed_FreqSec, 43200.0);
    EXPECT_EQ(p->KxRed_MaxTimeSec, 3600.0);
    EXPECT_EQ(p->DbRevisionVer, 0);
    EXPECT_EQ(p->Cloud->LogLvl, 2);
    EXPECT_FALSE(m_Db->IsEnabled());
    EXPECT_NE(p->TestRun, nullptr);

    // The element order of the stored text.
    std::vector<XmlElement> items;
    QStringView rest;
    const QString text = p->ToText();
    std::vector<XmlElement> top;
    ASSERT_TRUE(XmlSplitElements(text, top, rest));
    ASSERT_EQ(top.size(), 1u);
    ASSERT_TRUE(XmlSplitElements(top[0].content, items, rest));
    QStringList names;
    for (const XmlElement& e : items)
        names << e.name.toString();
    EXPECT_EQ(
        names.join(QLatin1Char(',')),
        QStringLiteral("IsOnlineDb,Translate,ReadableStaticsEnabled,UserInfo,Partitioned,PartitionMBSize,"
                       "UseT516Cfg,KxRed,KxRed_FreqSec,KxRed_MaxTimeSec,KxRed_Shrink,KxRed_Par,CanConvertDb,"
                       "ReportDispAlarm,TestRun,savedTime,Cloud,DbRevisionVer,DbKeyId"));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Cloud><XmlCloud><Enabled>0</Enabled>\n<Srvr></Srvr>\n<Usr></Usr>\n"
                                     "<Pwd></Pwd>\n<LogLvl>2</LogLvl>\n</XmlCloud>\n</Cloud>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<TestRun><XmlTestRun><Cells></Cells>\n<start>DX0000000000000000</start>\n"
                       "<lensec>DX0000000000000000</lensec>\n<Finished>0</Finished>\n"
                       "</XmlTestRun>\n</TestRun>")));
}

TEST_F(DbInfoParams, StoredValuesReadAndAMissingRevisionIsZero) {
    StoreXml(QStringLiteral("<XmlDbInfoParams><IsOnlineDb>1</IsOnlineDb>\n<CanConvertDb>0</CanConvertDb>\n"
                            "<Cloud><XmlCloud><Enabled>1</Enabled>\n<Srvr>https://cloud.example</Srvr>\n"
                            "</XmlCloud>\n</Cloud>\n</XmlDbInfoParams>\n"));
    EXPECT_EQ(m_Db->GetServer(), std::string()); // never reads the table
    EXPECT_EQ(m_Db->IsOnlineDatabase(), 1);
    EXPECT_EQ(m_Db->CanConvertDatabase(), 0);
    EXPECT_EQ(m_Db->UsesT516Config(), 1);
    EXPECT_EQ(m_Db->GetInfoParams()->DbRevisionVer, 0);
    EXPECT_TRUE(m_Db->IsEnabled());
    EXPECT_EQ(m_Db->GetServer(), "https://cloud.example");
    EXPECT_GT(m_Db->GetInfoParams()->savedTime, 0);
}

TEST_F(DbInfoParams, SettersWriteTheWholeText) {
    EXPECT_EQ(m_Db->SetOnlineDatabase(1), 1);
    EXPECT_EQ(m_Db->SetConversionEnabled(0), 1);
    EXPECT_TRUE(m_Db->SetCanConvertDb(1));
    EXPECT_EQ(m_Db->SetReadableStaticsEnabled(1), 1);
    EXPECT_EQ(m_Db->SetUseT516Config(0), 1);
    m_Db->SetReportDispAlarms({2, 5});
    EXPECT_TRUE(
        StoredXml().contains(QStringLiteral("<ReportDispAlarm><SDS_INT><iVal>2</iVal>\n</SDS_INT>\n"
                                            "<SDS_INT><iVal>5</iVal>\n</SDS_INT>\n</ReportDispAlarm>")));
    EXPECT_EQ(StoredElement(QStringLiteral("IsOnlineDb")), QStringLiteral("1"));
    EXPECT_EQ(StoredElement(QStringLiteral("UseT516Cfg")), QStringLiteral("0"));

    Open();
    std::vector<int> kinds{9};
    EXPECT_TRUE(m_Db->GetReportAlarmIds(kinds));
    EXPECT_EQ(kinds, (std::vector<int>{9, 2, 5}));
    EXPECT_EQ(m_Db->IsOnlineDatabase(), 1);
    EXPECT_EQ(m_Db->CanConvertDatabase(), 1);
    EXPECT_EQ(m_Db->IsReadableExportOn(), 1);
    EXPECT_EQ(m_Db->UsesT516Config(), 0);

    m_Db->Disconnect();
    EXPECT_TRUE(m_Db->SetConversionAllowed(0)); // connects first
    EXPECT_EQ(StoredElement(QStringLiteral("CanConvertDb")), QStringLiteral("0"));
}

TEST_F(DbInfoParams, StampUserInfo) {
    EXPECT_EQ(m_Db->StampUserInfo(), 1);
    const QStringList parts = StoredElement(QStringLiteral("UserInfo")).split(QStringLiteral("; "));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], GetWindowsUserName());
    EXPECT_EQ(parts[1], GetComputerNameText());
    EXPECT_FALSE(parts[2].isEmpty());
}

TEST_F(DbInfoParams, NoRowAtAllCountsAsNothingStored) {
    Tool(QStringLiteral("DELETE FROM Tbl_Info;"));
    EXPECT_EQ(m_Db->CanConvertDatabase(), 1);
    EXPECT_TRUE(m_Db->IsInfoParamsRead());
    EXPECT_EQ(m_Db->SetOnlineDatabase(1), 1); // the write inserts the row
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info;")), QStringLiteral("1"));
    EXPECT_EQ(StoredElement(QStringLiteral("IsOnlineDb")), QStringLiteral("1"));
}

TEST_F(DbInfoParams, AFailedReadWritesNothingUntilAReadSucceeds) {
    const QString stored = QStringLiteral(
        "<XmlDbInfoParams><IsOnlineDb>0</IsOnlineDb>\n<Cloud><XmlCloud><Srvr>srv.example</Srvr>\n"
        "<Usr>anna</Usr>\n</XmlCloud>\n</Cloud>\n</XmlDbInfoParams>\n");
    StoreXml(stored);
    auto failing = std::make_unique<FailedInfoTextReads>();

    XmlDbInfoParams* p = m_Db->GetInfoParams();
    EXPECT_FALSE(m_Db->IsInfoParamsRead());
    EXPECT_TRUE(p->Cloud->Srvr.isEmpty()); // the defaults
    EXPECT_EQ(m_Db->CanConvertDatabase(), 1);
    EXPECT_EQ(m_Db->SetOnlineDatabase(1), 0);
    EXPECT_EQ(m_Db->SaveInfoParams(p), 0);
    EXPECT_EQ(m_Db->StampUserInfo(), 0);
    m_Db->SetReportDispAlarms({1});
    m_Db->SetKxReduction(1, 60, 60, 1, ReductionRuleSet());
    std::vector<CDataCell*> none;
    EXPECT_EQ(m_Db->SaveTestRun(none, 0, 10), 0);
    EXPECT_EQ(m_Db->GetServer(), std::string());
    EXPECT_EQ(m_Db->GetUser(), std::string());
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info WHERE XmlInfo = '%1';").arg(stored)),
              QStringLiteral("1"));

    failing.reset();
    EXPECT_EQ(m_Db->WriteVersion(26, 3010000), 1);
    EXPECT_EQ(m_Db->GetInfoParams(), p); // read again, into the same object
    EXPECT_TRUE(m_Db->IsInfoParamsRead());
    EXPECT_EQ(m_Db->GetUser(), "anna");
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Srvr, QStringLiteral("srv.example"));
    EXPECT_EQ(m_Db->GetServer(), "srv.example");
    EXPECT_EQ(m_Db->GetUser(), "anna");
}

TEST_F(DbInfoParams, KxReductionFromTheProgramSettings) {
    QDir().mkpath(GetDataFolder());
    const QString cfg = GetCfgIniPath();
    for (auto [key, value] : {std::pair{"Reduce_Frequency_hrs", "0.5"}, std::pair{"Reduce_Enabled", "0"},
                              std::pair{"ReduceMaxTime_Minutes", "45"}, std::pair{"ReduceShrink", "1"}})
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("KX"), QString::fromLatin1(key),
                                                        QString::fromLatin1(value), cfg,
                                                        platform::ProfileEncoding::Utf16LE));
    g_UserGlobalSettings.Load();

    int enabled = -1, shrink = -1;
    double period = 0, longest = 0;
    ReductionRuleSet rules;
    for (ReductionRule& r : rules.rules)
        r.enabled = true;
    m_Db->GetKxReduction(enabled, period, longest, shrink, rules);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(period, 21600.0);
    EXPECT_EQ(longest, 2700.0);
    EXPECT_EQ(shrink, 1);
    for (const ReductionRule& r : rules.rules)
        EXPECT_FALSE(r.enabled);

    // The longest run is read at each call, the period with the loaded settings.
    ASSERT_TRUE(
        platform::WritePrivateProfileString(QStringLiteral("KX"), QStringLiteral("ReduceMaxTime_Minutes"),
                                            QStringLiteral("10"), cfg, platform::ProfileEncoding::Utf16LE));
    m_Db->GetReductionSettings(enabled, period, longest, shrink, rules);
    EXPECT_EQ(longest, 600.0);
    EXPECT_EQ(period, 21600.0);
    ASSERT_TRUE(
        platform::WritePrivateProfileString(QStringLiteral("KX"), QStringLiteral("Reduce_Frequency_hrs"),
                                            QStringLiteral("2.9"), cfg, platform::ProfileEncoding::Utf16LE));
    g_UserGlobalSettings.Load();
    m_Db->GetReductionSettings(enabled, period, longest, shrink, rules);
    EXPECT_EQ(period, 7200.0); // whole hours

    QFile::remove(cfg);
    g_UserGlobalSettings.Load();
}

TEST_F(DbInfoParams, KxReductionOfTheDatabase) {
    ReductionRuleSet rules;
    rules.rules[1].enabled = true;
    rules.rules[2].change = 0.3;
    m_Db->SetKxReduction(1, 7200, 900, 1, rules);
    EXPECT_EQ(StoredElement(QStringLiteral("KxRed_Par")), ReductionRuleSetToText(rules));
    Open();
    int enabled = 0, shrink = 0;
    double period = 0, longest = 0;
    ReductionRuleSet read;
    m_Db->GetOnlineReductionParams(enabled, period, longest, shrink, read);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(period, 7200.0);
    EXPECT_EQ(longest, 900.0);
    EXPECT_EQ(shrink, 1);
    EXPECT_EQ(ReductionRuleSetToText(read), ReductionRuleSetToText(rules));

    // Rules whose text does not say "enbl" are enabled.
    StoreXml(QStringLiteral(
        "<XmlDbInfoParams><KxRed>1</KxRed>\n<KxRed_Par>chng:20|chng:30|enbl:0|chng:0</KxRed_Par>\n"
        "</XmlDbInfoParams>\n"));
    Open();
    m_Db->ReadReductionSettings(enabled, period, longest, shrink, read);
    EXPECT_TRUE(read.rules[0].enabled);
    EXPECT_EQ(read.rules[1].change, 0.3);
    EXPECT_FALSE(read.rules[2].enabled);
    EXPECT_TRUE(read.rules[3].enabled);
    EXPECT_EQ(period, 43200.0);
}

TEST_F(DbInfoParams, CloudPasswordIsStoredProtected) {
    XmlDbInfoParams* p = m_Db->GetInfoParams();
    p->Cloud->Enabled = 1;
    p->Cloud->Srvr = QStringLiteral("https://cloud.example/api");
    p->Cloud->Usr = QStringLiteral("anna");
    p->Cloud->Pwd = QStringLiteral("s3cret <pässword>");
    ASSERT_EQ(m_Db->SaveDbInfoParams(p), 1);
    const QString stored = StoredElement(QStringLiteral("Pwd"));
    EXPECT_TRUE(stored.startsWith(DbSecretKeys::Mark()));
    EXPECT_FALSE(StoredXml().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(StoredElement(QStringLiteral("Usr")), QStringLiteral("anna"));

    // Under the database's key file beside db.ini, named after the database.
    const QString keyFile = QFileInfo(GetDbIniPath()).absolutePath() + QStringLiteral("/Plant.dbkey");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(stored), ProgramDbSecretKeys().KeyFor(QStringLiteral("Plant")));

    ASSERT_EQ(m_Db->SaveInfoParams(p), 1);
    EXPECT_NE(StoredElement(QStringLiteral("Pwd")), stored); // a fresh nonce
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredElement(QStringLiteral("Pwd"))), DbSecretKeys::KeyIdOf(stored));

    Open();
    EXPECT_EQ(m_Db->GetCredential(), std::string()); // not read yet
    EXPECT_EQ(m_Db->GetDbInfoParams()->Cloud->Pwd, QStringLiteral("s3cret <pässword>"));
    EXPECT_EQ(m_Db->GetCredential(), "s3cret <pässword>");
}

// The database names its first key by its id; saves keep the name, also one written by another
// workstation after this one read the text, and a password saved then goes under that key.
TEST_F(DbInfoParams, TheDatabaseNamesItsFirstKeyAndSavesKeepTheName) {
    XmlDbInfoParams* p = m_Db->GetInfoParams();
    p->Cloud->Pwd = QStringLiteral("first");
    ASSERT_EQ(m_Db->SaveInfoParams(p), 1);
    const QString id = DbSecretKeys::KeyIdOf(StoredElement(QStringLiteral("Pwd")));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(StoredElement(QStringLiteral("DbKeyId")), id);
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->DbKeyId, id);
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("first"));

    // Another workstation names another key while this one holds the text as read before.
    testsupport::TempFolder other;
    DbSecretKeys theirs(other.path());
    const QString theirId = theirs.KeyFor(QStringLiteral("Plant"));
    ASSERT_NE(theirId, id);
    StoreXml(QStringLiteral("<XmlDbInfoParams><IsOnlineDb>1</IsOnlineDb>\n</XmlDbInfoParams>\n"));
    Open();
    p = m_Db->GetInfoParams();
    ASSERT_TRUE(p->DbKeyId.isEmpty());
    StoreXml(QStringLiteral("<XmlDbInfoParams><IsOnlineDb>1</IsOnlineDb>\n<DbKeyId>%1</DbKeyId>\n"
                            "</XmlDbInfoParams>\n")
                 .arg(theirId));
    ASSERT_EQ(m_Db->SetUseT516Config(0), 1);
    EXPECT_EQ(StoredElement(QStringLiteral("DbKeyId")), theirId);
    EXPECT_EQ(StoredElement(QStringLiteral("UseT516Cfg")), QStringLiteral("0"));

    // Once its key is copied here under a name of its own, a new password goes under it.
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    const QString copied = iniFolder + QStringLiteral("/theirs.dbkey");
    ASSERT_TRUE(QFile::copy(theirs.FindKeyFile(theirId), copied));
    p->Cloud->Pwd = QStringLiteral("second");
    ASSERT_EQ(m_Db->SaveInfoParams(p), 1);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredElement(QStringLiteral("Pwd"))), theirId);
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->DbKeyId, theirId);
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("second"));
    QFile::remove(copied);
}

// A clear password of an older file, which every workstation reads: saves where none of the
// database's keys is held here leave it as it is and make no key file; once the key the database
// names is held here, the next save takes it under that key.
TEST_F(DbInfoParams, ClearPasswordOfAnOlderFileStaysClearUntilTheNamedKeyIsHeld) {
    testsupport::TempFolder other;
    DbSecretKeys theirs(other.path());
    const QString theirId = theirs.KeyFor(QStringLiteral("Plant"));
    ASSERT_FALSE(theirId.isEmpty());
    StoreXml(QStringLiteral(
                 "<XmlDbInfoParams><Cloud><XmlCloud><Usr>anna</Usr>\n<Pwd>old-clear</Pwd>\n</XmlCloud>\n"
                 "</Cloud>\n<DbKeyId>%1</DbKeyId>\n</XmlDbInfoParams>\n")
                 .arg(theirId));
    const QDir iniFolder(QFileInfo(GetDbIniPath()).absolutePath());
    const QStringList keysBefore = iniFolder.entryList({QStringLiteral("*.dbkey")});
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("old-clear"));
    EXPECT_EQ(m_Db->SetOnlineDatabase(1), 1);
    EXPECT_EQ(StoredElement(QStringLiteral("Pwd")), QStringLiteral("old-clear"));
    EXPECT_EQ(StoredElement(QStringLiteral("IsOnlineDb")), QStringLiteral("1"));
    EXPECT_EQ(iniFolder.entryList({QStringLiteral("*.dbkey")}), keysBefore);
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("old-clear"));

    const QString copied = iniFolder.filePath(QStringLiteral("copy-of-theirs.dbkey"));
    // In a process of its own nothing has made the data folder yet.
    ASSERT_TRUE(QDir().mkpath(iniFolder.absolutePath()));
    ASSERT_TRUE(QFile::copy(theirs.FindKeyFile(theirId), copied));
    EXPECT_EQ(m_Db->SetOnlineDatabase(0), 1);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredElement(QStringLiteral("Pwd"))), theirId);
    EXPECT_FALSE(StoredXml().contains(QStringLiteral("old-clear")));
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("old-clear"));
    QFile::remove(copied);
}

// A unit's password written where nothing is stored yet (a row without XML, no row at all):
// the information text is written, naming the key, and read back after reopening.
TEST_F(DbInfoParams, AUnitPasswordWhereNoInformationIsStoredNamesTheKey) {
    for (const bool noRow : {false, true}) {
        SCOPED_TRACE(noRow ? "no row" : "row without XML");
        if (noRow)
            Tool(QStringLiteral("DELETE FROM Tbl_Info;"));
        else
            StoreXml(QString());
        Open();
        const QString id = m_Db->SecretKeyToWrite(QStringLiteral("unit-pw"), QString());
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(id, ProgramDbSecretKeys().KeyFor(QStringLiteral("Plant")));
        EXPECT_EQ(StoredElement(QStringLiteral("DbKeyId")), id);
        EXPECT_EQ(StoredElement(QStringLiteral("CanConvertDb")), QStringLiteral("1"));
        Open();
        EXPECT_EQ(m_Db->GetInfoParams()->DbKeyId, id);
    }
}

// A password protected under a key this program does not hold (another data folder's, or a
// database key file never copied here): it reads as empty, saves of other fields keep it as
// stored, and only a new password replaces it.
TEST_F(DbInfoParams, PasswordOfAnotherKeyReadsEmptyIsKeptBySavesAndTheRestReadsAsStored) {
    testsupport::TempFolder other;
    QString folderForm;
    SecretStore foreign(other.file(QStringLiteral("secret.key")));
    ASSERT_TRUE(foreign.Protect(QStringLiteral("theirs"), folderForm));
    QString databaseForm;
    DbSecretKeys foreignKeys(other.path());
    ASSERT_TRUE(foreignKeys.Protect(QStringLiteral("theirs"), foreignKeys.KeyFor(QStringLiteral("Plant")),
                                    databaseForm));
    for (const QString& foreignPwd : {folderForm, databaseForm}) {
        SCOPED_TRACE(foreignPwd.toStdString());
        StoreXml(
            QStringLiteral("<XmlDbInfoParams><IsOnlineDb>1</IsOnlineDb>\n<Cloud><XmlCloud><Srvr>srv</Srvr>\n"
                           "<Pwd>%1</Pwd>\n<LogLvl>0</LogLvl>\n</XmlCloud>\n</Cloud>\n</XmlDbInfoParams>\n")
                .arg(foreignPwd));
        Open();
        XmlDbInfoParams* p = m_Db->GetInfoParams();
        EXPECT_TRUE(m_Db->IsInfoParamsRead());
        EXPECT_TRUE(p->Cloud->Pwd.isEmpty());
        EXPECT_TRUE(p->Cloud->IsPwdOfAnotherKey());
        EXPECT_EQ(p->Cloud->Srvr, QStringLiteral("srv"));
        EXPECT_EQ(p->Cloud->LogLvl, 0);
        EXPECT_EQ(p->IsOnlineDb, 1);

        ASSERT_EQ(m_Db->SetOnlineDatabase(0), 1);
        EXPECT_EQ(StoredElement(QStringLiteral("Pwd")), foreignPwd);
        EXPECT_EQ(StoredElement(QStringLiteral("IsOnlineDb")), QStringLiteral("0"));
        // A node copied from it (as the cloud dialog copies) keeps it too.
        XmlCloud copy;
        p->Cloud->CopyTo(&copy);
        EXPECT_TRUE(copy.IsPwdOfAnotherKey());
        copy.CopyTo(p->Cloud);
        ASSERT_EQ(m_Db->SaveInfoParams(p), 1);
        EXPECT_EQ(StoredElement(QStringLiteral("Pwd")), foreignPwd);

        p->Cloud->Pwd = QStringLiteral("mine");
        ASSERT_EQ(m_Db->SaveInfoParams(p), 1);
        const QString mine = StoredElement(QStringLiteral("Pwd"));
        EXPECT_TRUE(mine.startsWith(DbSecretKeys::Mark()));
        EXPECT_NE(DbSecretKeys::KeyIdOf(mine), DbSecretKeys::KeyIdOf(databaseForm));
        // A database whose texts use a key not held here does not name this workstation's own.
        EXPECT_EQ(StoredElement(QStringLiteral("DbKeyId")),
                  foreignPwd == folderForm ? DbSecretKeys::KeyIdOf(mine) : QString());
        Open();
        EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("mine"));
        EXPECT_FALSE(m_Db->GetInfoParams()->Cloud->IsPwdOfAnotherKey());
    }
}

// A key file of the database copied beside db.ini, under any name, turns the password back.
TEST_F(DbInfoParams, AKeyFileOfTheDatabaseCopiedBesideDbIniReadsThePassword) {
    testsupport::TempFolder other;
    DbSecretKeys theirs(other.path());
    const QString id = theirs.KeyFor(QStringLiteral("Their Plant"));
    ASSERT_FALSE(id.isEmpty());
    QString stored;
    ASSERT_TRUE(theirs.Protect(QStringLiteral("shared-pw"), id, stored));
    EXPECT_TRUE(QFile::exists(other.file(QStringLiteral("Their_Plant.dbkey"))));
    StoreXml(QStringLiteral("<XmlDbInfoParams><Cloud><XmlCloud><Pwd>%1</Pwd>\n</XmlCloud>\n</Cloud>\n"
                            "</XmlDbInfoParams>\n")
                 .arg(stored));
    Open();
    EXPECT_TRUE(m_Db->GetInfoParams()->Cloud->IsPwdOfAnotherKey());

    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    QDir().mkpath(iniFolder);
    const QString copied = iniFolder + QStringLiteral("/from-the-office.dbkey");
    ASSERT_TRUE(QFile::copy(other.file(QStringLiteral("Their_Plant.dbkey")), copied));
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("shared-pw"));
    // A save keeps the key it was stored under, and names it as the database's.
    ASSERT_EQ(m_Db->SetOnlineDatabase(1), 1);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredElement(QStringLiteral("Pwd"))), id);
    EXPECT_EQ(StoredElement(QStringLiteral("DbKeyId")), id);
    QFile::remove(copied);
}

TEST(XmlCellList, ReadingStopsAtAnElementOfAnotherName) {
    XmlTestRun run;
    run.FromText(
        QStringLiteral("<XmlTestRun><Cells><XmlCell><id>4</id>\n</XmlCell>\n<Other><id>5</id>\n</Other>\n"
                       "<XmlCell><id>6</id>\n</XmlCell>\n</Cells>\n<lensec>30</lensec>\n</XmlTestRun>\n"));
    ASSERT_EQ(run.Cells.GetCount(), 1);
    EXPECT_EQ(run.Cells[0]->id, 4);
    ASSERT_NE(run.Cells[0]->par, nullptr); // a node made for reading has the default regulator
    EXPECT_EQ(run.Cells[0]->par->saveIntervalSec, 21600);
    EXPECT_EQ(run.lensec, 30.0);

    XmlCellList list;
    list.Read(QStringLiteral("<XmlCell><id>1</id>\n<par><XmlRegulator><saveIntervalSec>60</saveIntervalSec>\n"
                             "</XmlRegulator>\n</par>\n</XmlCell>\n<XmlCell><id>2</id>\n</XmlCell>\n"));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0]->par->saveIntervalSec, 60);
    EXPECT_EQ(list[1]->id, 2);
    list.Read(QStringLiteral("<XmlCell><id>3</id>\n</XmlCell>\n"));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0]->id, 3);
}

TEST_F(DbInfoParams, TestRun) {
    TestCell plain(m_Db.get(), 11);
    TestCell regulated(m_Db.get(), 12, 600);
    TestCell notLoaded(m_Db.get(), 13);
    m_Db->LoadCell(&plain);
    m_Db->LoadCell(&regulated);

    std::vector<CDataCell*> cells{&regulated, &notLoaded, &plain};
    EXPECT_EQ(m_Db->SaveTestRun(cells, 1000.0, 90.0), 1);
    EXPECT_TRUE(cells.empty());
    const QString cellsText = StoredElement(QStringLiteral("Cells"));
    EXPECT_TRUE(
        cellsText.startsWith(QStringLiteral("<XmlCell><id>12</id>\n<par><XmlRegulator><allReadings>0")));
    EXPECT_TRUE(cellsText.contains(QStringLiteral("<saveIntervalSec>600</saveIntervalSec>")));
    // A cell without regulator settings has no regulator node.
    EXPECT_TRUE(cellsText.contains(QStringLiteral("<XmlCell><id>13</id>\n<par></par>\n</XmlCell>")));
    EXPECT_EQ(StoredElement(QStringLiteral("Finished")), QStringLiteral("0"));

    Open();
    m_Db->LoadCell(&plain);
    m_Db->LoadCell(&regulated);
    std::vector<CDataCell*> found;
    double start = 0, length = 0;
    EXPECT_EQ(m_Db->GetTestRun(found, start, length), 1);
    EXPECT_EQ(found, (std::vector<CDataCell*>{&regulated, &plain})); // 13 is not loaded
    EXPECT_EQ(start, 1000.0);
    EXPECT_EQ(length, 90.0);
    const XmlTestRun* run = m_Db->GetInfoParams()->TestRun;
    EXPECT_EQ(run->Cells[0]->par->saveIntervalSec, 600);
    EXPECT_EQ(run->Cells[1]->par->saveIntervalSec, 21600); // read into a node with a default one

    // A second save replaces the cells and clears Finished.
    m_Db->GetInfoParams()->TestRun->Finished = 1;
    ASSERT_EQ(m_Db->SaveInfoParams(m_Db->GetInfoParams()), 1);
    EXPECT_EQ(StoredElement(QStringLiteral("Finished")), QStringLiteral("1"));
    std::vector<CDataCell*> second{&plain};
    EXPECT_EQ(m_Db->WriteTestRun(second, 2000.0, 10.0), 1);
    EXPECT_EQ(StoredElement(QStringLiteral("Finished")), QStringLiteral("0"));
    found.clear();
    m_Db->ReadTestRun(found, start, length);
    EXPECT_EQ(found, (std::vector<CDataCell*>{&plain}));
    EXPECT_EQ(length, 10.0);
}

// Two connections to one file, each holding the parameters it read: a save of one field writes
// only that field over what the other stored since, in either order, as read after reopening.
TEST_F(DbInfoParams, ASaveOfOneFieldKeepsWhatAnotherConnectionStoredSince) {
    const auto setPassword = [](I_Db& db, const char* password) {
        XmlDbInfoParams* p = db.GetInfoParams();
        p->Cloud->Pwd = QString::fromLatin1(password);
        return db.SaveInfoParams(p);
    };
    // X sets pw-1, Y reads, X sets pw-2, Y sets the online flag.
    ASSERT_EQ(setPassword(*m_Db, "pw-1"), 1);
    auto y = Second();
    ASSERT_EQ(y->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
    ASSERT_EQ(setPassword(*m_Db, "pw-2"), 1);
    ASSERT_EQ(y->SetOnlineDatabase(1), 1);
    // The other way round: Y sets the conversion flag while X holds its older copy, then X sets
    // a password again.
    ASSERT_EQ(y->SetConversionEnabled(0), 1);
    EXPECT_EQ(y->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-2")); // its save read the row
    ASSERT_EQ(setPassword(*m_Db, "pw-3"), 1);
    y.reset();
    Open();
    XmlDbInfoParams* p = m_Db->GetInfoParams();
    EXPECT_EQ(p->Cloud->Pwd, QStringLiteral("pw-3"));
    EXPECT_EQ(p->IsOnlineDb, 1);
    EXPECT_EQ(p->CanConvertDb, 0);
}

// A setter's value is written although this connection held it already: X sets a value, Y
// sets another, X sets its value again, as read after reopening.
TEST_F(DbInfoParams, ASetterWritesItsValueOverAnotherConnectionsSinceItsLastSave) {
    struct Case {
        const char* name;
        std::function<bool(I_Db&, bool)> set; // mine: X's value, else Y's
        std::function<bool(I_Db&)> isMine;
    };
    const ReductionRuleSet rules;
    const std::vector<Case> cases{
        {"online flag", [](I_Db& db, bool mine) { return db.SetOnlineDatabase(mine ? 1 : 0) == 1; },
         [](I_Db& db) { return db.IsOnlineDatabase() == 1; }},
        {"partition size", [](I_Db& db, bool mine) { return db.SetPartitionSizeMB(mine ? 700 : 800); },
         [](I_Db& db) {
             int mb = 0;
             return db.GetPartitionSizeMB(mb) && mb == 700;
         }},
        {"alarm kinds",
         [](I_Db& db, bool mine) {
             db.SetReportDispAlarms(mine ? std::vector<int>{1, 2} : std::vector<int>{3});
             return true;
         },
         [](I_Db& db) {
             std::vector<int> kinds;
             return db.GetReportDispAlarms(kinds) && kinds == std::vector<int>{1, 2};
         }},
        {"reduction",
         [&](I_Db& db, bool mine) {
             db.SetKxReduction(1, mine ? 600.0 : 900.0, 60.0, 0, rules);
             return true;
         },
         [](I_Db& db) { return db.GetInfoParams()->KxRed_FreqSec == 600.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreXml(QString());
        Open();
        auto y = Second();
        ASSERT_TRUE(c.set(*m_Db, true));
        ASSERT_TRUE(c.set(*y, false));
        ASSERT_TRUE(c.set(*m_Db, true));
        EXPECT_TRUE(c.isMine(*m_Db));
        y.reset();
        Open();
        EXPECT_TRUE(c.isMine(*m_Db));
    }
}

// A unit's password names the database's key while another connection holds its write
// transaction and then stores a change: the naming waits for it and keeps that change, as read
// after reopening.
TEST_F(DbInfoParams, NamingTheKeyKeepsWhatAnotherConnectionStoredWhileItWaited) {
    using namespace std::chrono_literals;
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "a cloud password" : "the online flag");
        StoreXml(QStringLiteral("<XmlDbInfoParams><Cloud><XmlCloud><Srvr>srv</Srvr>\n</XmlCloud>\n</Cloud>\n"
                                "</XmlDbInfoParams>\n"));
        Open();
        auto other = Second();
        ASSERT_TRUE(other->BeginWriteTransaction());
        // Waits for the other's lock within its busy time-out (10 s).
        auto naming = std::async(std::launch::async, [this] {
            return m_Db->SecretKeyToWrite(QStringLiteral("unit-pw"), QString());
        });
        EXPECT_EQ(naming.wait_for(300ms), std::future_status::timeout);
        if (password) {
            XmlDbInfoParams* p = other->GetInfoParams();
            p->Cloud->Pwd = QStringLiteral("theirs");
            EXPECT_EQ(other->SaveInfoParams(p), 1);
        } else {
            EXPECT_EQ(other->SetOnlineDatabase(1), 1);
        }
        EXPECT_TRUE(other->CommitTransaction());
        ASSERT_EQ(naming.wait_for(5s), std::future_status::ready);
        const QString id = naming.get();
        ASSERT_FALSE(id.isEmpty());
        other.reset();
        Open();
        const XmlDbInfoParams* p = m_Db->GetInfoParams();
        EXPECT_EQ(p->DbKeyId, id);
        EXPECT_EQ(p->IsOnlineDb, password ? 0 : 1);
        EXPECT_EQ(p->Cloud->Pwd, password ? QStringLiteral("theirs") : QString());
        EXPECT_EQ(p->Cloud->Srvr, QStringLiteral("srv"));
    }
}

// Inside the caller's transaction the name goes with it: rolled back, nothing is named.
TEST_F(DbInfoParams, NamingTheKeyInTheCallersTransactionEndsWithIt) {
    StoreXml(QStringLiteral("<XmlDbInfoParams><IsOnlineDb>1</IsOnlineDb>\n</XmlDbInfoParams>\n"));
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        Open();
        ASSERT_TRUE(m_Db->BeginTransaction());
        const QString id = m_Db->SecretKeyToWrite(QStringLiteral("unit-pw"), QString());
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(m_Db->IsInTransaction());
        EXPECT_TRUE(commit ? m_Db->CommitTransaction() : m_Db->RollbackTransaction());
        Open();
        EXPECT_EQ(m_Db->GetInfoParams()->DbKeyId, commit ? id : QString());
        EXPECT_EQ(m_Db->IsOnlineDatabase(), 1);
    }
}

// Connection S saves the cloud password while another connection holds the write lock: the
// save gives up within the program's own bound, tells why, and S's copy stays as it was; T then
// stores its password and S's next save of another field keeps it, as read after reopening.
TEST_F(DbInfoParams, ASaveThatWaitsOutAnotherWriterChangesNothingAndTheNextKeepsTheOthers) {
    using Clock = std::chrono::steady_clock;
    const auto setPassword = [](I_Db& db, const char* password) {
        return db.SaveInfoParams(db.GetInfoParams(), {},
                                 [&](XmlDbInfoParams& p) { p.Cloud->Pwd = QString::fromLatin1(password); });
    };
    ASSERT_EQ(setPassword(*m_Db, "pw-1"), 1);
    auto t = Second();
    ASSERT_EQ(t->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
    auto holder = Second();
    ASSERT_TRUE(holder->BeginWriteTransaction());
    m_Sink.Clear();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(setPassword(*m_Db, "pw-2"), 0);
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(waitedMs, 15000);
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
    EXPECT_EQ(m_Db->LastInfoSaveFailure(), I_Db::InfoSaveFailure::Busy);
    EXPECT_EQ(m_Db->InfoNotSavedText(),
              QStringLiteral(
                  "The settings were not saved: another workstation is saving this database. Try again."));
    // SQLite's own text went to the log, not to the user.
    EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join(u'|').toStdString();
    EXPECT_TRUE(holder->RollbackTransaction());
    holder.reset();
    ASSERT_EQ(setPassword(*t, "pw-T"), 1);
    ASSERT_EQ(m_Db->SetOnlineDatabase(1), 1);
    EXPECT_EQ(m_Db->LastInfoSaveFailure(), I_Db::InfoSaveFailure::None);
    t.reset();
    Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-T"));
    EXPECT_EQ(m_Db->IsOnlineDatabase(), 1);
}

} // namespace
