#include "settings/VirtualUnitLauncher.h"

#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "settings/UserGlobalSettings.h"
#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const QString kOther = QStringLiteral("Other_v2");

// A temporary tree for installations, the settings object's two folders cleared, no cfg.ini
// and no installer registration.
class VirtualUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        ClearRegistry();
        g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
        g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
    }
    void TearDown() override {
        ClearRegistry();
        QFile::remove(GetCfgIniPath());
    }
    static void ClearRegistry() {
        auto reg = platform::OpenRegistry();
        reg->remove(QStringLiteral("Software"));
        reg->sync();
    }
    static void Register(int which, const QString& location) {
        ASSERT_TRUE(platform::WriteRegistryText(QString::fromLatin1(kVirtualUnitUninstallKeys[which]),
                                                QStringLiteral("InstallLocation"), location));
    }
    QString Path(const QString& relative) const { return m_tree.file(relative); }
    void MakeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void MakeFile(const QString& relative) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        ASSERT_TRUE(testsupport::WriteBytes(Path(relative), "x"));
    }
    // An installation "vu" with the given programs, its ini naming "work" as the working
    // folder, and work/data present.
    void MakeInstallation(bool generic, bool k230) const {
        MakeFolder(QStringLiteral("vu"));
        if (generic)
            MakeFile(QStringLiteral("vu/bin/VirtualUnit"));
        if (k230)
            MakeFile(QStringLiteral("vu/bin/K230_VirtualUnit"));
        MakeFolder(QStringLiteral("work/data"));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PATHS"), QStringLiteral("workdir"),
                                                        Path(QStringLiteral("work")),
                                                        Path(QStringLiteral("vu/Zemo4.ini"))));
    }

    testsupport::TempFolder m_tree;
};

TEST_F(VirtualUnitTest, ASearchTakesTheRegisteredFolderWithoutTrailingSeparators) {
    MakeInstallation(true, false);
    // The second release's key is used when the first is missing.
    Register(1, Path(QStringLiteral("vu")) + QStringLiteral("\\/"));
    QString folder, data;
    ASSERT_TRUE(FindVirtualUnitInstallation(&folder, &data));
    EXPECT_EQ(folder, Path(QStringLiteral("vu")));
    EXPECT_EQ(data, Path(QStringLiteral("work/data")));
    EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, folder);
    EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4DataDir, data);
    EXPECT_TRUE(IsVirtualUnitConfigured());
    EXPECT_EQ(GetVirtualUnitProgram(), Path(QStringLiteral("vu/bin/VirtualUnit")));
}

TEST_F(VirtualUnitTest, TheK230ProgramIsFoundAndPreferred) {
    for (bool generic : {false, true}) {
        SCOPED_TRACE(generic);
        QFile::remove(Path(QStringLiteral("vu/bin/VirtualUnit")));
        MakeInstallation(generic, true);
        Register(0, Path(QStringLiteral("vu")));
        ASSERT_TRUE(FindVirtualUnitInstallation());
        EXPECT_EQ(GetVirtualUnitProgram(), Path(QStringLiteral("vu/bin/K230_VirtualUnit")));
        EXPECT_EQ(HasGenericVirtualUnitProgram(Path(QStringLiteral("vu"))), generic);
        EXPECT_TRUE(HasK230VirtualUnitProgram(Path(QStringLiteral("vu"))));
    }
}

TEST_F(VirtualUnitTest, AFailedSearchKeepsTheFoldersSetByHand) {
    g_UserGlobalSettings.VirtUnitZemo4Dir = QStringLiteral("/hand/vu");
    g_UserGlobalSettings.VirtUnitZemo4DataDir = QStringLiteral("/hand/data");
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no registration", [] {}},
        {"folder missing", [&] { Register(0, Path(QStringLiteral("gone"))); }},
        {"no ini",
         [&] {
             MakeInstallation(true, false);
             QFile::remove(Path(QStringLiteral("vu/Zemo4.ini")));
             Register(0, Path(QStringLiteral("vu")));
         }},
        {"ini without workdir",
         [&] {
             MakeInstallation(true, false);
             ASSERT_TRUE(testsupport::WriteBytes(Path(QStringLiteral("vu/Zemo4.ini")), "[PATHS]\r\n"));
             Register(0, Path(QStringLiteral("vu")));
         }},
        {"data folder missing",
         [&] {
             MakeInstallation(true, false);
             QDir(Path(QStringLiteral("work/data"))).removeRecursively();
             Register(0, Path(QStringLiteral("vu")));
         }},
        {"no program",
         [&] {
             MakeInstallation(false, false);
             Register(0, Path(QStringLiteral("vu")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString(c.what) == QStringLiteral("ini without workdir") &&
            QFileInfo::exists(QStringLiteral("/data")))
            continue; // this machine has a folder "/data"
        ClearRegistry();
        QDir(m_tree.path()).removeRecursively();
        QDir().mkpath(m_tree.path());
        c.prepare();
        QString folder = QStringLiteral("untouched");
        EXPECT_FALSE(FindVirtualUnitInstallation(&folder, nullptr));
        EXPECT_EQ(folder, QStringLiteral("untouched"));
        EXPECT_EQ(GetVirtualUnitFolder(true), QStringLiteral("/hand/vu"));
        EXPECT_EQ(GetVirtualUnitDataFolder(true), QStringLiteral("/hand/data"));
        EXPECT_FALSE(IsVirtualUnitConfigured());
    }
}

TEST_F(VirtualUnitTest, TheProgramOfAnEmptySettingIsEmpty) {
    EXPECT_EQ(GetVirtualUnitProgram(), QString());
    g_UserGlobalSettings.VirtUnitZemo4Dir = Path(QStringLiteral("none"));
    EXPECT_EQ(GetVirtualUnitProgram(), Path(QStringLiteral("none/bin/VirtualUnit")));
}

// The keys of older versions, with F = "old" below the tree.
TEST_F(VirtualUnitTest, OlderKeysAreTakenOverOnceAndDeleted) {
    struct Case {
        const char* what;
        bool folderExists;
        const char* choice;       // nullptr: key absent
        const char* dataMade;     // sub-folder made, relative to F; nullptr: none
        const char* expectedData; // relative to F ("" for F itself); nullptr: both empty
    };
    const Case cases[] = {
        {"no choice, disc folder present", true, nullptr, "Zemo4_DISC", "/Zemo4_DISC"},
        {"no choice, disc folder missing", true, nullptr, nullptr, nullptr},
        {"choice 0", true, "0", "data", "/data"},
        {"choice 1", true, "1", "Zemo4_DISC", "/Zemo4_DISC"},
        {"choice 7 is the folder itself", true, "7", nullptr, ""},
        {"folder missing with a choice", false, "0", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Path(QStringLiteral("old"))).removeRecursively();
        QFile::remove(GetCfgIniPath());
        const QString f = Path(QStringLiteral("old"));
        if (c.folderExists)
            MakeFolder(QStringLiteral("old"));
        if (c.dataMade)
            MakeFolder(QStringLiteral("old/") + QLatin1String(c.dataMade));
        g_UserGlobalSettings.WriteString(kOther, QStringLiteral("VirtualUnitFolder"), f);
        if (c.choice)
            g_UserGlobalSettings.WriteString(kOther, QStringLiteral("VirtualUnitDataFolder"),
                                             QLatin1String(c.choice));
        g_UserGlobalSettings.WriteString(kOther, QStringLiteral("DetectVirtUnitZemo4"), QStringLiteral("1"));
        g_UserGlobalSettings.WriteString(kOther, QStringLiteral("csVirtualUnitDataFolder"),
                                         QStringLiteral("x"));
        g_UserGlobalSettings.VirtUnitZemo4Dir = QStringLiteral("before");
        g_UserGlobalSettings.VirtUnitZemo4DataDir = QStringLiteral("before");

        CheckVirtualUnitSettings();
        if (c.expectedData) {
            EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, f);
            EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4DataDir, f + QLatin1String(c.expectedData));
        } else {
            EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, QString());
            EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4DataDir, QString());
        }
        for (const char* key :
             {"VirtualUnitFolder", "VirtualUnitDataFolder", "DetectVirtUnitZemo4", "csVirtualUnitDataFolder"})
            EXPECT_FALSE(g_UserGlobalSettings.KeyExistsInSection(kOther, QLatin1String(key))) << key;
    }
}

TEST_F(VirtualUnitTest, NoOlderKeysTakeNothingOverAndASavedKeyStopsTheMigration) {
    g_UserGlobalSettings.VirtUnitZemo4Dir = QStringLiteral("kept");
    CheckVirtualUnitSettings();
    EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, QStringLiteral("kept"));

    MakeFolder(QStringLiteral("old/Zemo4_DISC"));
    g_UserGlobalSettings.WriteString(kOther, QStringLiteral("VirtUnitZemo4Dir"), QStringLiteral("kept"));
    g_UserGlobalSettings.WriteString(kOther, QStringLiteral("VirtualUnitFolder"),
                                     Path(QStringLiteral("old")));
    CheckVirtualUnitSettings();
    EXPECT_EQ(g_UserGlobalSettings.VirtUnitZemo4Dir, QStringLiteral("kept"));
    EXPECT_TRUE(g_UserGlobalSettings.KeyExistsInSection(kOther, QStringLiteral("VirtualUnitFolder")));
}

// The folders taken over are in the file as soon as the old keys are gone, without a save of the
// settings: a run ended before its next save leaves the next start one form or the other.
TEST_F(VirtualUnitTest, TheTakenOverFoldersAreInTheFileTheOldKeysLeft) {
    struct Case {
        const char* what;
        const char* dataMade;     // sub-folder made below F; nullptr: none
        const char* expectedData; // relative to F; nullptr: both settings empty
    };
    const Case cases[] = {
        {"disc folder present", "Zemo4_DISC", "/Zemo4_DISC"},
        {"disc folder missing", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Path(QStringLiteral("old"))).removeRecursively();
        MakeFolder(QStringLiteral("old"));
        if (c.dataMade)
            MakeFolder(QStringLiteral("old/") + QLatin1String(c.dataMade));
        const QString f = Path(QStringLiteral("old"));
        ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[Other_v2]\r\nVirtualUnitFolder=" + f.toUtf8() +
                                                                 "\r\nVirtualUnitDataFolder=1\r\n"));
        g_UserGlobalSettings.Load();
        CheckVirtualUnitSettings();

        const auto fromFile = [](const char* key) {
            return platform::GetPrivateProfileString(kOther, QLatin1String(key), QStringLiteral("<missing>"),
                                                     GetCfgIniPath());
        };
        EXPECT_EQ(fromFile("VirtUnitZemo4Dir"), c.expectedData ? f : QString());
        EXPECT_EQ(fromFile("VirtUnitZemo4DataDir"),
                  c.expectedData ? f + QLatin1String(c.expectedData) : QString());
        for (const char* key : {"VirtualUnitFolder", "VirtualUnitDataFolder"})
            EXPECT_EQ(fromFile(key), QStringLiteral("<missing>")) << key;
        // The next start reads the folders and takes nothing over again.
        cUserGlobalSettings next;
        next.Load();
        EXPECT_EQ(next.VirtUnitZemo4DataDir, c.expectedData ? f + QLatin1String(c.expectedData) : QString());
        EXPECT_TRUE(next.KeyExistsInSection(kOther, QStringLiteral("VirtUnitZemo4Dir")));
    }
}

// A file another process holds past the wait keeps the old keys for the next start, and the
// failure is told.
TEST_F(VirtualUnitTest, AFileThatCannotBeEditedKeepsTheOldKeys) {
    MakeFolder(QStringLiteral("old/Zemo4_DISC"));
    const QByteArray before = "[Other_v2]\r\nVirtualUnitFolder=" + Path(QStringLiteral("old")).toUtf8() +
                              "\r\nVirtualUnitDataFolder=1\r\n";
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), before));
    testsupport::FileLockHolder holder(GetCfgIniPath());
    ASSERT_TRUE(holder.held());
    WarningRecorder warnings;
    MigrateVirtualUnitSettings();
    holder.release();
    EXPECT_TRUE(warnings.Lines().join(u'\n').contains(QStringLiteral("Virtual unit folders not taken over")))
        << warnings.Lines().join(u'\n').toStdString();
    EXPECT_EQ(testsupport::ReadBytes(GetCfgIniPath()), before);
}

} // namespace
