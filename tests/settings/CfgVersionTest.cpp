// Creating a missing cfg.ini and bringing an older one to settings version 3.
#include "SettingsTestSupport.h"

#include "core/FileUtils.h"
#include "support/FileLockHolder.h"
#include "support/FileWriteWatch.h"
#include "support/ScopedFileSizeLimit.h"

#include <QFileInfo>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The ways cfg.ini refuses its rewrite, each held while its handle lives.
using WriteRefusal = std::pair<const char*, std::function<std::shared_ptr<void>()>>;
std::vector<WriteRefusal> WriteRefusals() {
    return {
        {"held by another process",
         [] {
             auto holder = std::make_shared<testsupport::FileLockHolder>(GetCfgIniPath());
             EXPECT_TRUE(holder->held());
             return std::shared_ptr<void>(holder);
         }},
        {"no room for the rewritten file",
         [] {
             return std::shared_ptr<void>(std::make_shared<testsupport::ScopedFileSizeLimit>(
                 rlim_t(QFileInfo(GetCfgIniPath()).size())));
         }},
    };
}

TEST_F(CfgIniTest, AMissingFileIsCreatedWithItsFolderOrCopiedFromTheDefaults) {
    cUserGlobalSettings s;
    // The data folder is made along its path; the new file is UTF-16LE with version 3.
    ASSERT_TRUE(DeletePathSilently(GetDataFolder()));
    ASSERT_FALSE(PathExists(GetDataFolder()));
    EXPECT_TRUE(s.CreateSettingsFileIfMissing());
    EXPECT_TRUE(PathExists(GetDataFolder()));
    const QByteArray created = testsupport::ReadBytes(CfgPath());
    EXPECT_TRUE(created.startsWith("\xFF\xFE"));
    EXPECT_EQ(ModeOf(CfgPath()), mode_t(0644));
    EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("3"));
    EXPECT_FALSE(s.CreateSettingsFileIfMissing());
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), created);
    // Version 3 already: the version step leaves it.
    EXPECT_TRUE(s.UpgradeSettingsVersion());
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), created);

    // A default file keeps its encoding and lines, and gets the version it lacks.
    const QString defaults = GetDefaultUserCfgIniPath();
    const QString folder = QFileInfo(defaults).absolutePath();
    const bool madeFolder = !PathExists(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray ansi("; shipped defaults\r\n[Other_v2]\r\nValPrec=4\r\n");
    ASSERT_TRUE(testsupport::WriteBytes(defaults, ansi));
    QFile::remove(CfgPath());
    EXPECT_TRUE(s.CreateSettingsFileIfMissing());
    const QByteArray copied = testsupport::ReadBytes(CfgPath());
    EXPECT_TRUE(copied.startsWith(ansi));
    EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("3"));
    EXPECT_EQ(ModeOf(CfgPath()), mode_t(0644));

    // One that holds a version keeps it.
    const QByteArray versioned("[Param]\r\nCfgVer=2\r\n");
    ASSERT_TRUE(testsupport::WriteBytes(defaults, versioned));
    QFile::remove(CfgPath());
    EXPECT_TRUE(s.CreateSettingsFileIfMissing());
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), versioned);

    QFile::remove(defaults);
    if (madeFolder)
        QDir().rmdir(folder);
}

// A disk that fills while the file is made leaves no cfg.ini, neither cut nor without its
// version, and nothing beside it: the next start makes it again.
TEST_F(CfgIniTest, AFileThatCannotBeMadeWholeIsNotLeft) {
    const QString defaults = GetDefaultUserCfgIniPath();
    const QString folder = QFileInfo(defaults).absolutePath();
    const bool madeFolder = !PathExists(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray shipped("; shipped defaults\r\n[Other_v2]\r\n");
    for (int i = 0; shipped.size() < 64 * 1024; ++i)
        shipped += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    struct Case {
        const char* what;
        bool withDefaults;
        rlim_t room;
    };
    const Case cases[] = {
        {"defaults cut halfway", true, rlim_t(shipped.size() / 2)},
        {"defaults copied, no room for the version", true, rlim_t(shipped.size())},
        {"new empty file, no room at all", false, 0},
    };
    const auto dataEntries = [] {
        return QDir(GetDataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(CfgPath());
        if (c.withDefaults)
            ASSERT_TRUE(testsupport::WriteBytes(defaults, shipped));
        else
            QFile::remove(defaults);
        const QStringList before = dataEntries();
        cUserGlobalSettings s;
        {
            testsupport::ScopedFileSizeLimit limit(c.room);
            EXPECT_TRUE(s.CreateSettingsFileIfMissing());
        }
        EXPECT_FALSE(FileExists(CfgPath()));
        EXPECT_EQ(dataEntries(), before);

        // With room again the next start makes the whole file.
        EXPECT_TRUE(s.CreateSettingsFileIfMissing());
        const QByteArray made = testsupport::ReadBytes(CfgPath());
        EXPECT_TRUE(made.startsWith(c.withDefaults ? shipped : QByteArray("\xFF\xFE")));
        EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("3"));
    }
    QFile::remove(defaults);
    if (madeFolder)
        QDir().rmdir(folder);
}

TEST_F(CfgIniTest, VersionStepOnAMissingOrNewerFile) {
    cUserGlobalSettings s;
    EXPECT_TRUE(s.UpgradeSettingsVersion());
    EXPECT_FALSE(FileExists(CfgPath()));
    WriteCfg(QStringLiteral("[Param]\nCfgVer=4\n[Other_v2]\nTreeWndRelSize=0,25\nLanguage=Deutsch;de.lng\n"));
    const QByteArray before = testsupport::ReadBytes(CfgPath());
    EXPECT_FALSE(s.UpgradeSettingsVersion());
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), before);
}

TEST_F(CfgIniTest, VersionOneNumbersInTheUsersFormBecomePointNumbersAndFiveKeysMove) {
    ScopedRegional regional(German());
    WriteCfg(QStringLiteral("[All_Graph_v2]\nFixScaleYDisp=1.000,5\nLegendHideCoefV=0,5\n"
                            "[Other_v2]\nTreeWndRelSize=0,25\nValPrec=3\nLanguage=Deutsch;de.lng\n"
                            "PowerLineFreqHz=60\nlgo=2\nMarineVer=1\nDisplayWinXPWar=0\nDbSizeWarnLim=0,05\n"
                            "[Sensor_Def]\nSensorSensitivity=10,2\n"));
    cUserGlobalSettings s;
    // Twenty keys rewritten, and the file replaced once.
    EXPECT_EQ(testsupport::FileWritesDuring(CfgPath(), [&] { EXPECT_TRUE(s.UpgradeSettingsVersion()); }), 1);
    const QString all = QStringLiteral("All_Graph_v2"), other = QStringLiteral("Other_v2");
    const QString param = QStringLiteral("Param"), sensor = QStringLiteral("Sensor_Def");
    EXPECT_EQ(Value(other, QStringLiteral("TreeWndRelSize")), QStringLiteral("0.25"));
    EXPECT_EQ(Value(all, QStringLiteral("FixScaleYDisp")), QStringLiteral("1000.5"));
    EXPECT_EQ(Value(all, QStringLiteral("LegendHideCoefV")), QStringLiteral("0.5"));
    EXPECT_EQ(Value(all, QStringLiteral("LegendHideCoefH")), QStringLiteral("0.9")); // missing: its default
    EXPECT_EQ(Value(other, QStringLiteral("DataListWndRelSize")), QStringLiteral("0.666"));
    EXPECT_EQ(Value(QStringLiteral("KX"), QStringLiteral("CompressCrest")), QStringLiteral("3.0"));
    EXPECT_EQ(Value(sensor, QStringLiteral("SensorSensitivity")), QStringLiteral("10.2"));
    EXPECT_EQ(Value(sensor, QStringLiteral("SensorOffset")), QStringLiteral("MAX"));
    EXPECT_EQ(Value(other, QStringLiteral("DbSizeWarnLim")), QStringLiteral("0.9")); // 0.05 raised
    EXPECT_EQ(Value(param, QStringLiteral("Language")), QStringLiteral("Deutsch;de.lng"));
    EXPECT_EQ(Value(param, QStringLiteral("PowerLineFreqHz")), QStringLiteral("60.0"));
    EXPECT_EQ(Value(param, QStringLiteral("lgo")), QStringLiteral("2"));
    EXPECT_EQ(Value(param, QStringLiteral("MarineVer")), QStringLiteral("1"));
    EXPECT_EQ(Value(param, QStringLiteral("DisplayWinXPWar")), QStringLiteral("0"));
    for (const char* key : {"Language", "PowerLineFreqHz", "lgo", "MarineVer", "DisplayWinXPWar"})
        EXPECT_EQ(Value(other, QString::fromLatin1(key)), QStringLiteral("<missing>")) << key;
    EXPECT_EQ(Value(param, QStringLiteral("CfgVer")), QStringLiteral("3"));
    EXPECT_EQ(s.CfgVer, 3);

    // The next start finds version 3 and changes nothing; the load reads the "." forms.
    const QByteArray after = testsupport::ReadBytes(CfgPath());
    EXPECT_TRUE(s.UpgradeSettingsVersion());
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), after);
    s.Load();
    EXPECT_FLOAT_EQ(s.TreeWndRelSize, 0.25f);
    EXPECT_EQ(s.Language.second, QStringLiteral("de.lng"));
    EXPECT_EQ(s.PowerLineFreqHz, 60.0);
}

TEST_F(CfgIniTest, VersionTwoRaisesOnlyATooSmallSizeWarningLimit) {
    for (const auto& [stored, expected] :
         {std::pair{"0.05", "0.9"}, std::pair{"0.1", "0.9"}, std::pair{"0.5", "0.5"}}) {
        WriteCfg(QStringLiteral("[Param]\nCfgVer=2\n[Other_v2]\nDbSizeWarnLim=") +
                 QString::fromLatin1(stored) + QStringLiteral("\nTreeWndRelSize=0,25\n"));
        cUserGlobalSettings s;
        EXPECT_TRUE(s.UpgradeSettingsVersion());
        EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("DbSizeWarnLim")),
                  QString::fromLatin1(expected));
        // Version 2 numbers are already in "." form: untouched.
        EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("TreeWndRelSize")),
                  QStringLiteral("0,25"));
        EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("3"));
    }
}

// A version 1 file that cannot take the upgrade keeps its version and keys, the failure is told
// and answered false, and the next start upgrades it.
TEST_F(CfgIniTest, AnUpgradeTheFileCannotTakeIsToldAndLeftForTheNextStart) {
    ScopedRegional regional(German());
    for (const auto& [what, hold] : WriteRefusals()) {
        SCOPED_TRACE(what);
        WriteCfg(QStringLiteral("[Other_v2]\nTreeWndRelSize=0,25\nLanguage=Deutsch;de.lng\n"));
        const QByteArray before = testsupport::ReadBytes(CfgPath());
        cUserGlobalSettings s;
        QStringList warnings;
        {
            WarningRecorder recorder;
            std::shared_ptr<void> held = hold();
            EXPECT_FALSE(s.UpgradeSettingsVersion());
            held.reset();
            warnings = WarningRecorder::Lines();
        }
        EXPECT_TRUE(warnings.join(u'\n').contains(QStringLiteral("Settings version not upgraded: ") +
                                                  CfgPath() + QStringLiteral(" can't be written")))
            << warnings.join(u'\n').toStdString();
        EXPECT_EQ(testsupport::ReadBytes(CfgPath()), before);
        EXPECT_NE(s.CfgVer, 3);

        cUserGlobalSettings next;
        EXPECT_TRUE(next.UpgradeSettingsVersion());
        EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("3"));
        EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("TreeWndRelSize")),
                  QStringLiteral("0.25"));
        EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("Language")),
                  QStringLiteral("Deutsch;de.lng"));
    }
}

// The start-up goes on after an upgrade the file could not take: it reads the version 1 keys
// with their version 1 meaning, the file keeps them, and the first save that can write brings
// the file to version 3 with the values of the run.
TEST_F(CfgIniTest, ARunWhoseUpgradeWasNotWrittenReadsTheSettingsAsUpgraded) {
    ScopedRegional regional(German());
    const QString other = QStringLiteral("Other_v2"), param = QStringLiteral("Param");
    for (const auto& [what, hold] : WriteRefusals()) {
        SCOPED_TRACE(what);
        WriteCfg(
            QStringLiteral("[All_Graph_v2]\nFixScaleYDisp=1.000,5\n"
                           "[Other_v2]\nTreeWndRelSize=0,25\nLanguage=Deutsch;de.lng\nPowerLineFreqHz=60\n"
                           "lgo=2\nMarineVer=1\nDbSizeWarnLim=0,05\n[Sensor_Def]\nSensorSensitivity=10,2\n"));
        const QByteArray before = testsupport::ReadBytes(CfgPath());
        cUserGlobalSettings s;
        const auto expectUpgradedValues = [](const cUserGlobalSettings& read, double frequency) {
            EXPECT_FLOAT_EQ(read.TreeWndRelSize, 0.25f);
            EXPECT_FLOAT_EQ(read.FixScaleYDisp, 1000.5f);
            EXPECT_DOUBLE_EQ(read.SensorSensitivity, 10.2);
            EXPECT_FLOAT_EQ(read.DbSizeWarnLim, 0.9f);
            EXPECT_EQ(read.Language.second, QStringLiteral("de.lng"));
            EXPECT_EQ(read.PowerLineFreqHz, frequency);
            EXPECT_EQ(read.lgo, 2);
            EXPECT_EQ(read.MarineVer, 1);
        };
        {
            WarningRecorder recorder;
            std::shared_ptr<void> held = hold();
            // As the start-up does it.
            EXPECT_FALSE(s.UpgradeSettingsFormat());
            EXPECT_FALSE(s.EnsureSettingsFile());
            s.Load();
            expectUpgradedValues(s, 60.0);
            // A save that cannot write either leaves the file as it was.
            EXPECT_FALSE(s.Save());
        }
        EXPECT_EQ(testsupport::ReadBytes(CfgPath()), before);

        // The run's own change is kept beside the upgrade's.
        s.PowerLineFreqHz = 50.0;
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(Value(param, QStringLiteral("CfgVer")), QStringLiteral("3"));
        EXPECT_EQ(Value(param, QStringLiteral("PowerLineFreqHz")), QStringLiteral("50.0"));
        EXPECT_EQ(Value(param, QStringLiteral("MarineVer")), QStringLiteral("1"));
        EXPECT_EQ(Value(param, QStringLiteral("lgo")), QStringLiteral("2"));
        EXPECT_EQ(Value(other, QStringLiteral("DbSizeWarnLim")), QStringLiteral("0.9"));
        EXPECT_EQ(Value(other, QStringLiteral("Language")), QStringLiteral("<missing>"));

        cUserGlobalSettings next;
        EXPECT_TRUE(next.UpgradeSettingsFormat());
        next.Load();
        expectUpgradedValues(next, 50.0);
    }
}

// A write of one key, as the tree window's close stores its share, after an upgrade the file
// could not take: the file takes the upgrade with the key or stays as it was, never a file of
// version 1 holding keys of version 3.
TEST_F(CfgIniTest, AOneKeyWriteOfARunWhoseUpgradeWasNotWrittenCarriesTheUpgrade) {
    ScopedRegional regional(German());
    const QString other = QStringLiteral("Other_v2"), param = QStringLiteral("Param");
    const QString treeShare = QStringLiteral("TreeWndRelSize"),
                  listShare = QStringLiteral("DataListWndRelSize");
    const struct {
        const char* what;
        std::function<bool(cUserGlobalSettings&)> write;
        const char* treeShareAfter;
        const char* listShareAfter;
    } writes[] = {
        {"a write", [&](cUserGlobalSettings& s) { return s.WriteFloat(other, treeShare, 0.4f); }, "0.4",
         "0.5"},
        {"a deletion", [&](cUserGlobalSettings& s) { return s.DeleteKey(other, listShare); }, "0.25",
         "<missing>"},
    };
    for (const auto& [refusal, hold] : WriteRefusals())
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(refusal) + ", " + w.what);
            WriteCfg(QStringLiteral("[Other_v2]\nTreeWndRelSize=0,25\nDataListWndRelSize=0,5\n"
                                    "Language=Deutsch;de.lng\nPowerLineFreqHz=60\nMarineVer=1\n"
                                    "[Sensor_Def]\nSensorSensitivity=10,2\n"));
            const QByteArray before = testsupport::ReadBytes(CfgPath());
            cUserGlobalSettings s;
            {
                std::shared_ptr<void> held = hold();
                EXPECT_FALSE(s.UpgradeSettingsFormat());
                s.Load();
                // Refused as well: the file stays as it was.
                EXPECT_FALSE(w.write(s));
            }
            EXPECT_EQ(testsupport::ReadBytes(CfgPath()), before);

            EXPECT_TRUE(w.write(s));
            EXPECT_EQ(Value(param, QStringLiteral("CfgVer")), QStringLiteral("3"));
            EXPECT_EQ(Value(param, QStringLiteral("Language")), QStringLiteral("Deutsch;de.lng"));
            EXPECT_EQ(Value(param, QStringLiteral("PowerLineFreqHz")), QStringLiteral("60.0"));
            EXPECT_EQ(Value(param, QStringLiteral("MarineVer")), QStringLiteral("1"));
            EXPECT_EQ(Value(other, QStringLiteral("Language")), QStringLiteral("<missing>"));
            EXPECT_EQ(Value(QStringLiteral("Sensor_Def"), QStringLiteral("SensorSensitivity")),
                      QStringLiteral("10.2"));
            EXPECT_EQ(Value(other, treeShare), QString::fromLatin1(w.treeShareAfter));
            EXPECT_EQ(Value(other, listShare), QString::fromLatin1(w.listShareAfter));

            // The next start finds version 3 and reads the key as written.
            cUserGlobalSettings next;
            EXPECT_TRUE(next.UpgradeSettingsFormat());
            next.Load();
            EXPECT_FLOAT_EQ(next.TreeWndRelSize, std::strtof(w.treeShareAfter, nullptr));
            EXPECT_DOUBLE_EQ(next.SensorSensitivity, 10.2);
            EXPECT_EQ(next.Language.second, QStringLiteral("de.lng"));
            EXPECT_EQ(next.PowerLineFreqHz, 60.0);
        }
}

// The programs that leave the upgrade to the main program read an older file as upgraded and
// leave it as it is; a file of version 3 is read as it is, a newer one is told.
TEST_F(CfgIniTest, AProgramThatDoesNotWriteTheUpgradeReadsAnOlderFileAsUpgraded) {
    ScopedRegional regional(German());
    WriteCfg(QStringLiteral("[All_Graph_v2]\nFixScaleYDisp=1.000,5\n[KX]\nCompressCrest=2,5\n"
                            "[Other_v2]\nTreeWndRelSize=0,25\nLanguage=Deutsch;de.lng\nPowerLineFreqHz=60\n"
                            "lgo=2\nMarineVer=1\nDbSizeWarnLim=0,05\n"));
    const QByteArray before = testsupport::ReadBytes(CfgPath());
    cUserGlobalSettings s;
    EXPECT_EQ(testsupport::FileWritesDuring(CfgPath(),
                                            [&] {
                                                EXPECT_TRUE(s.UpgradeSettingsInMemory());
                                                s.Load();
                                            }),
              0);
    EXPECT_EQ(testsupport::ReadBytes(CfgPath()), before);
    EXPECT_FLOAT_EQ(s.FixScaleYDisp, 1000.5f);
    EXPECT_FLOAT_EQ(s.CompressCrest, 2.5f);
    EXPECT_FLOAT_EQ(s.TreeWndRelSize, 0.25f);
    EXPECT_FLOAT_EQ(s.DbSizeWarnLim, 0.9f);
    EXPECT_EQ(s.Language.second, QStringLiteral("de.lng"));
    EXPECT_EQ(s.PowerLineFreqHz, 60.0);
    EXPECT_EQ(s.lgo, 2);
    EXPECT_EQ(s.MarineVer, 1);

    // Once the main program has upgraded the file, a load reads it as it is.
    cUserGlobalSettings main;
    EXPECT_TRUE(main.UpgradeSettingsFormat());
    main.WriteFloat(QStringLiteral("KX"), QStringLiteral("CompressCrest"), 4.5f);
    s.Load();
    EXPECT_FLOAT_EQ(s.CompressCrest, 4.5f);
    EXPECT_EQ(s.Language.second, QStringLiteral("de.lng"));

    WriteCfg(QStringLiteral("[Param]\nCfgVer=4\n[KX]\nCompressCrest=1.5\n"));
    EXPECT_FALSE(s.UpgradeSettingsInMemory());
    s.Load();
    EXPECT_FLOAT_EQ(s.CompressCrest, 1.5f);
    EXPECT_EQ(s.CfgVer, 4);
}

TEST_F(CfgIniTest, AFileWithoutVersionLoadsVersionZeroAndSavesIt) {
    WriteCfg(QStringLiteral("[Other_v2]\nValPrec=4\n"));
    cUserGlobalSettings s;
    s.Load();
    EXPECT_EQ(s.CfgVer, 0);
    s.Save();
    EXPECT_EQ(Value(QStringLiteral("Param"), QStringLiteral("CfgVer")), QStringLiteral("0"));
}

} // namespace
