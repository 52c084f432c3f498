#include "app/AiSettingsStore.h"

#include "app/ShellVerbs.h"
#include "core/FileUtils.h"
#include "platform/PrivateProfile.h"
#include "platform/ShellLauncher.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AiSettingsStoreRecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        calls << (QStringList{program} + arguments);
        return true;
    }
    int Run(const QString& program, const QStringList& arguments, int) override {
        calls << (QStringList{program} + arguments);
        return exitCode;
    }
    QList<QStringList> calls;
    int exitCode = 0;
};

// Answers every message box that comes up with the button of the given role, noting its
// caption and text.
class AiSettingsStoreBoxAnswerer {
public:
    explicit AiSettingsStoreBoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes << (box->windowTitle() + u'|' + box->text());
            QAbstractButton* button = box->button(boxes.size() == 1 ? m_answer : QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->reject();
        });
        m_timer.start(10);
    }
    QStringList boxes;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

class StoreAiSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QFile::exists(GetAiIniPath())) << "the tests expect no ai.ini beside the test program";
        ResetAiEnabledKept();
        SetAiElevationQuery([] { return false; });
        m_previous = platform::SetShellLauncher(&m_launcher);
    }
    void TearDown() override {
        platform::SetShellLauncher(m_previous);
        SetAiElevationQuery({});
        ResetAiEnabledKept();
    }
    AiSettingsStoreRecordingLauncher m_launcher;
    platform::IShellLauncher* m_previous = nullptr;
};

TEST_F(StoreAiSettingsTest, UnchangedMachineValuesStartNothing) {
    AiSettingsStoreBoxAnswerer answerer(QMessageBox::Ok);
    StoreAiSettings(g_UserGlobalSettings, 1, 1, 0);
    EXPECT_TRUE(answerer.boxes.isEmpty());
    EXPECT_TRUE(m_launcher.calls.isEmpty());
}

TEST_F(StoreAiSettingsTest, CancellingTheQuestionStartsNothing) {
    AiSettingsStoreBoxAnswerer answerer(QMessageBox::Cancel);
    StoreAiSettings(g_UserGlobalSettings, 0, 1, 1);
    ASSERT_EQ(answerer.boxes.size(), 1);
    EXPECT_EQ(answerer.boxes[0],
              QStringLiteral("Info|To change PELLAN parameters you you must temporary elevate Orvex rights"));
    EXPECT_TRUE(m_launcher.calls.isEmpty());
    EXPECT_TRUE(IsAiEnabled());
}

TEST_F(StoreAiSettingsTest, TheElevatedInstanceAndItsOutcome) {
    struct Case {
        int pkexecCode;
        bool enabledAfter;
        const char* message; // the box after the question; nullptr: none
    };
    const Case cases[] = {
        {0, false, nullptr},
        {3, true, "Error|Err executing Orvex.exe 3"},
        {126, true, nullptr},
        {127, true, "Orvex|Err running Orvex.exe Error: 127"},
        {-1, true, "Orvex|Err running Orvex.exe Error: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pkexecCode);
        ResetAiEnabledKept();
        m_launcher.calls.clear();
        m_launcher.exitCode = c.pkexecCode;
        AiSettingsStoreBoxAnswerer answerer(QMessageBox::Ok);
        StoreAiSettings(g_UserGlobalSettings, 0, 0, 3);
        ASSERT_EQ(m_launcher.calls.size(), 1);
        EXPECT_EQ(m_launcher.calls[0], QStringList({"pkexec", GetModuleFilePath(), "-ai(0, 0,3)"}));
        EXPECT_EQ(IsAiEnabled(), c.enabledAfter);
        EXPECT_EQ(answerer.boxes.size(), c.message ? 2 : 1);
        if (c.message && answerer.boxes.size() == 2) {
            EXPECT_EQ(answerer.boxes[1], QLatin1String(c.message));
        }
    }
}

TEST_F(StoreAiSettingsTest, TheOptionCarriesTheThreeValues) {
    AiSettingsStoreBoxAnswerer answerer(QMessageBox::Ok);
    StoreAiSettings(g_UserGlobalSettings, 1, 0, 3);
    ASSERT_EQ(m_launcher.calls.size(), 1);
    EXPECT_EQ(m_launcher.calls[0].mid(1), QStringList({GetModuleFilePath(), "-ai(1, 0,3)"}));
}

// Root's own runas starts the program directly: its child keeps the rights, and pkexec may
// not be there at all.
TEST(ShellVerbs, OpenSplitsTheParametersAndRunasGoesThroughPkexecWithTheDisplayUnlessRoot) {
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root);
        AiSettingsStoreRecordingLauncher launcher;
        platform::IShellLauncher* previous = platform::SetShellLauncher(&launcher);
        SetRunAsRootQuery([root] { return root; });
        testsupport::ScopedEnv display("DISPLAY", ":7");
        QString whyNot;
        EXPECT_TRUE(
            RunProgram(QStringLiteral("/opt/x/tool"), QStringLiteral("-a \"two words\" b"), false, whyNot));
        EXPECT_TRUE(RunProgram(QStringLiteral("/opt/x/Orvex"), QString(), true, whyNot));
        SetRunAsRootQuery(nullptr);
        platform::SetShellLauncher(previous);
        ASSERT_EQ(launcher.calls.size(), 2);
        EXPECT_EQ(launcher.calls[0], QStringList({"/opt/x/tool", "-a", "two words", "b"}));
        if (root) {
            EXPECT_EQ(launcher.calls[1], QStringList({"/opt/x/Orvex"}));
        } else {
            EXPECT_EQ(launcher.calls[1].mid(0, 3), QStringList({"pkexec", "env", "DISPLAY=:7"}));
        }
        EXPECT_EQ(launcher.calls[1].last(), QStringLiteral("/opt/x/Orvex"));
    }
}

// Run in a copy of this program beside its own ai.ini (the parent test below).
TEST(StoreAiSettingsElevated, Child) {
    if (qEnvironmentVariableIsEmpty("ORVEX_AI_ELEVATED_CHILD"))
        GTEST_SKIP() << "runs only in the copied program";
    SetAiElevationQuery([] { return true; });
    AiSettingsStoreBoxAnswerer answerer(QMessageBox::Cancel);
    StoreAiSettings(g_UserGlobalSettings, 0, 0, 0);
    EXPECT_TRUE(answerer.boxes.isEmpty());
    EXPECT_FALSE(IsAiEnabled());
}

TEST(StoreAiSettingsElevated, RunningElevatedWritesAiIniAndAsksNothing) {
    testsupport::TempFolder folder;
    const QString program = folder.file(QStringLiteral("test_app"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEX_AI_ELEVATED_CHILD"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--gtest_filter=StoreAiSettingsElevated.Child")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
    const QString ini = folder.file(QStringLiteral("ai.ini"));
    for (const char* key : {"enabled", "userchangecontext", "context"})
        EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("ai"), QString::fromLatin1(key), {}, ini),
                  QStringLiteral("0"))
            << key;
}

} // namespace
