/*
 * Runs the export of a stored record to the virtual unit from end to end: a record is planted in a
 * database, written out as a folder below the recorder's data folder, and the program is started
 * with that folder's name. The fixture builds the installation in a temporary folder and makes it
 * findable through the registry, while a recording launcher and a message hook catch what would
 * reach the user. The failure tests each take away one condition and check the error box, the
 * launcher and, where it matters, the folder left behind. Settings, registry and hook are global,
 * so they are reset around each test.
 */
#include "tools/RecordAnalysis.h"

#include "RecordPlant.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedFileSizeLimit.h"
#include "tools/ToolMessages.h"
#include "settings/VirtualUnitLauncher.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

using recordtest::Time;
using testsupport::RecordingShellLauncher;

struct Box {
    QString text, caption;
    uint32_t type;
};

// A virtual unit installed in a test folder, found through its registration, the shell
// launcher recording, and the boxes of the tools recorded.
class RecordAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        ClearRegistry();
        // The settings object is shared by the whole test program; a folder left in it would be
        // found before the registration that Install makes.
        g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
        g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
        // The hook captures this fixture, so TearDown has to put the previous one back before the
        // object is gone.
        m_previousHook =
            SetToolMessageHook([this](const QString& text, const QString& caption, uint32_t type) {
                boxes.push_back({text, caption, type});
                return 1;
            });
        InitLog();
    }
    void TearDown() override {
        SetToolMessageHook(m_previousHook);
        ClearRegistry();
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
        g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
    }
    static void ClearRegistry() {
        auto reg = platform::OpenRegistry();
        reg->remove(QStringLiteral("Software"));
        // Writes the removal out at once, so that a registry object opened later does not still
        // see the old keys.
        reg->sync();
    }
    // Lays out the chain the lookup follows: the uninstall key names the vu folder, its Zemo4.ini
    // names the work folder, and the records go to data/Zemo4recorder below that. Passing false
    // leaves out only this last folder. A failed step ends Install but not the test that called
    // it.
    void Install(bool recorderFolder = true) {
        const QString vu = m_tree.file(QStringLiteral("vu"));
        QDir().mkpath(vu + QStringLiteral("/bin"));
        const QString program = vu + QStringLiteral("/bin/VirtualUnit");
        ASSERT_TRUE(testsupport::WriteBytes(program, "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(m_tree.file(QStringLiteral("work/data")));
        if (recorderFolder)
            QDir().mkpath(RecorderFolder());
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PATHS"), QStringLiteral("workdir"),
                                                        m_tree.file(QStringLiteral("work")),
                                                        vu + QStringLiteral("/Zemo4.ini")));
        ASSERT_TRUE(platform::WriteRegistryText(QString::fromLatin1(kVirtualUnitUninstallKeys[0]),
                                                QStringLiteral("InstallLocation"), vu));
    }
    QString RecorderFolder() const { return m_tree.file(QStringLiteral("work/data/Zemo4recorder")); }
    // Returns the whole log, including lines of earlier tests; tests that look for new lines note
    // its size first and cut there.
    QString Log() const { return testsupport::ReadUtf16LeText(GetLogFilePath()); }
    // Expects exactly one box since the list was last empty, so a test that provokes two errors
    // must clear boxes in between.
    void ExpectOneError(const QString& text) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes[0].type, 0x10u);
    }

    testsupport::TempFolder m_tree;
    recordtest::RecordPlant m_plant;
    RecordingShellLauncher m_launcher;
    std::vector<Box> boxes;
    ToolMessageHook m_previousHook;
};

// Point name, cell name, date and time with three digits of milliseconds, the spaces turned into
// underscores. It matches the record time that the tests below store.
const QString kName = QStringLiteral("Pump_1_Motor_DE__2023_04_05__06_07_08_009");

TEST_F(RecordAnalysisTest, WritesTheRecordFolderAndStartsTheVirtualUnit) {
    Install();
    const int32_t id = m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9));
    ASSERT_GT(id, 0);
    // Taken after the record is stored, so that only lines of the export are searched.
    const qsizetype logBefore = Log().size();
    ASSERT_TRUE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    EXPECT_TRUE(boxes.empty());
    const QString folder = RecorderFolder() + QLatin1Char('/') + kName;
    for (const char* file : {"tmp", "data", "preview", "header", "tail"})
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;
    // "tmp" is made empty, while "data" must hold the very 64 bytes that StoreRecord planted.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/tmp")).size(), 0);
    EXPECT_EQ(testsupport::ReadBytes(folder + QStringLiteral("/data")), QByteArray(64, 'd'));
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    EXPECT_EQ(m_launcher.calls[0].program, m_tree.file(QStringLiteral("vu/bin/VirtualUnit")));
    EXPECT_EQ(m_launcher.calls[0].arguments, QStringList{QStringLiteral("-record:") + kName});
    EXPECT_TRUE(m_launcher.calls[0].detached);
    const QString log = Log().mid(logBefore);
    // Moves forward from match to match, so the log lines have to appear in this order; a missing
    // one leaves the position unchanged for the rest.
    qsizetype at = 0;
    for (const char* line :
         {"Analyse record Plant\\Line A\\Pump 1\\Motor DE - ", "VU Path ", "VU Data Path ", "Rec Path ",
          "Rec path created", "Rec reading record data OK", "Exe Path ", "Exe Par -record:", "VU Opened"}) {
        const qsizetype next = log.indexOf(QString::fromLatin1(line), at);
        EXPECT_GE(next, at) << line << "\n" << log.toStdString();
        at = std::max(at, next);
    }

    // Again: the folder is replaced, and what was planted in it is gone.
    ASSERT_TRUE(testsupport::WriteBytes(folder + QStringLiteral("/planted"), "x"));
    ASSERT_TRUE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/planted")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/data")));
    EXPECT_EQ(m_launcher.calls.size(), 2u);
}

TEST_F(RecordAnalysisTest, ACellBelowTheMachineHasNoPointInItsName) {
    Install();
    const int32_t id = m_plant.StoreRecord(m_plant.machineCell, Time(2023, 4, 5, 6, 7, 8, 9));
    ASSERT_TRUE(AnalyseRecordInVirtualUnit(m_plant.machineCell, id));
    // The parent here is the machine, whose name is left out as well, so the name starts with the
    // cell. The hyphen is kept, unlike a space.
    const QString name = QStringLiteral("Gear-Box__2023_04_05__06_07_08_009");
    EXPECT_TRUE(QFile::exists(RecorderFolder() + QLatin1Char('/') + name + QStringLiteral("/header")));
    ASSERT_EQ(m_launcher.calls.size(), 1u);
    EXPECT_EQ(m_launcher.calls[0].arguments, QStringList{QStringLiteral("-record:") + name});
}

TEST_F(RecordAnalysisTest, AnUnknownRecordIdWritesNoFolder) {
    Install();
    const int32_t id = m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9));
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id + 100));
    ExpectOneError(
        QStringLiteral("Record Id %1 int cell Plant\\Line A\\Pump 1\\Motor DE not found").arg(id + 100));
    // The recorder folder itself exists, so its being empty shows that a failed lookup leaves no
    // record folder in it.
    EXPECT_TRUE(QDir(RecorderFolder()).isEmpty());
    EXPECT_TRUE(m_launcher.calls.empty());
}

TEST_F(RecordAnalysisTest, AMissingRecorderFolderCannotTakeTheRecord) {
    // The data folder exists but the recorder folder does not, and the export reports an error
    // instead of creating the missing parent.
    Install(false);
    const int32_t id = m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9));
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    ExpectOneError(QStringLiteral("Can't create record folder ") + RecorderFolder() + QLatin1Char('/') +
                   kName);
    EXPECT_TRUE(m_launcher.calls.empty());
}

TEST_F(RecordAnalysisTest, MissingSettingsAreReported) {
    const int32_t id = m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9));
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    ExpectOneError(g_strCommon.msgVirtualUnitPathNotSet);
    // Needed because ExpectOneError counts the boxes since the last clearing.
    boxes.clear();
    // An installation setting without a data folder, and nothing registered to search.
    g_UserGlobalSettings.VirtUnitZemo4Dir = m_tree.path();
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    ExpectOneError(g_strCommon.msgZemo4VirtualUnitDiscNotPresent);
    EXPECT_TRUE(m_launcher.calls.empty());
}

TEST_F(RecordAnalysisTest, AFailingExportLeavesNoHalfWrittenFolder) {
    Install();
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    // Stored before the limit is set, as the database and the project files would run into it too.
    // The 200,000 data bytes are twice what one file may then hold.
    const int32_t id =
        m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9), header, QByteArray(200000, 'd'));
    {
        // "tmp" is made and the data part starts, then the disk is full.
        const testsupport::ScopedFileSizeLimit full(100000);
        EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    }
    ExpectOneError(QStringLiteral("Err reading record data Motor DE - %1").arg(id));
    // The folder had been started by then, so the export must remove it again; otherwise the
    // recorder folder would keep a record with part of its data.
    EXPECT_TRUE(QDir(RecorderFolder()).isEmpty());
    EXPECT_TRUE(m_launcher.calls.empty());
}

TEST_F(RecordAnalysisTest, AStartThatFailsIsReported) {
    Install();
    const int32_t id = m_plant.StoreRecord(m_plant.cell, Time(2023, 4, 5, 6, 7, 8, 9));
    // The launcher still records the attempt, hence one call below, but reports a failed start.
    // The user gets the same message as for a missing path.
    m_launcher.startResult = false;
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(m_plant.cell, id));
    ExpectOneError(g_strCommon.msgVirtualUnitPathNotSet);
    EXPECT_EQ(m_launcher.calls.size(), 1u);
}

TEST_F(RecordAnalysisTest, ANullCellLogsAQuestionMark) {
    // The installation is complete, so the refusal can only come from the null cell. It is logged
    // with a question mark for the path, without a box.
    Install();
    const qsizetype logBefore = Log().size();
    EXPECT_FALSE(AnalyseRecordInVirtualUnit(nullptr, 7));
    EXPECT_TRUE(Log().mid(logBefore).contains(QStringLiteral("Analyse record ? - 7")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(m_launcher.calls.empty());
}

TEST(ToolMessages, WithoutAHookTheTextGoesToTheLog) {
    InitLog();
    // Takes out whatever hook is set and keeps it, so that it can be put back after the call. With
    // no hook the caption and the text end up in the log, joined by a colon.
    const ToolMessageHook previous = SetToolMessageHook({});
    ShowToolError(QStringLiteral("##tool box text 42"));
    SetToolMessageHook(previous);
    EXPECT_TRUE(
        testsupport::ReadUtf16LeText(GetLogFilePath()).contains(QStringLiteral("Error: ##tool box text 42")));
}

} // namespace
