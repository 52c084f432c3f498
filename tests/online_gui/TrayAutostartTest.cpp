// The tray program's autostart with the test's own autostart folders: the shortcut in the
// user's and the common folder, its removal, and starting the program, recorded by the
// launcher's stand-in, or not when a process of its file runs (a copy of a small program
// started under that name); the same program of another folder does not count.
#include "tests/support/ModalDriver.h"
#include "tests/support/RecordingShellLauncher.h"
#include "tests/support/TestSupport.h"

#include "core/ProgramFolders.h"
#include "online/gui/TrayAutostart.h"
#include "platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

using namespace modaltest;

namespace {

class TrayAutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(UserFolder()));
        ASSERT_TRUE(QDir().mkpath(CommonFolder()));
        // A program file that is not running: a copy of a small tool under the tray program's
        // name, in a folder of the test. The name is the test's own, so that a tray program
        // that another test runs meanwhile does not count.
        m_Program = m_Programs.file(
            QStringLiteral("%1-%2").arg(GetVigiloExeName()).arg(QCoreApplication::applicationPid()));
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        ASSERT_FALSE(sleep.isEmpty());
        ASSERT_TRUE(QFile::copy(sleep, m_Program));
        QFile::setPermissions(m_Program, QFile::permissions(m_Program) | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        if (m_Probe.state() != QProcess::NotRunning) {
            m_Probe.kill();
            m_Probe.waitForFinished(5000);
        }
    }
    QString UserFolder() const { return m_Home.path() + QStringLiteral("/autostart"); }
    QString CommonFolder() const { return m_Common.path() + QStringLiteral("/autostart"); }
    QString ShortcutIn(const QString& folder) const {
        return folder + QStringLiteral("/Vigilo") + platform::GetShortcutSuffix();
    }
    static void Touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    testsupport::TempFolder m_Home, m_Common, m_Programs;
    testsupport::ScopedEnv m_ConfigHome{"XDG_CONFIG_HOME", m_Home.path().toUtf8()};
    testsupport::ScopedEnv m_ConfigDirs{"XDG_CONFIG_DIRS", m_Common.path().toUtf8()};
    QString m_Program;
    QProcess m_Probe;
    QDialog m_Window;
};

TEST_F(TrayAutostartTest, ShortcutOnlyInTheCommonFolderCountsAndNothingIsMade) {
    EXPECT_EQ(GetTrayShortcutPath(false), ShortcutIn(UserFolder()));
    EXPECT_EQ(GetTrayShortcutPath(true), ShortcutIn(CommonFolder()));
    EXPECT_FALSE(HasTrayShortcut());
    Touch(ShortcutIn(CommonFolder()));
    EXPECT_TRUE(HasTrayShortcut());
    ScopedTrayProgramPath program(m_Program);
    EXPECT_TRUE(StartTrayShortcut(&m_Window));
    EXPECT_FALSE(QFile::exists(ShortcutIn(UserFolder())));
    // Without the common folder nothing counts.
    ASSERT_TRUE(QDir(CommonFolder()).removeRecursively());
    EXPECT_FALSE(HasTrayShortcut());
}

TEST_F(TrayAutostartTest, ShortcutIsMadeInTheUserFolderAndRemovedFromBoth) {
    ScopedTrayProgramPath program(m_Program);
    // The session's autostart folder is made when it is missing.
    ASSERT_TRUE(QDir(UserFolder()).removeRecursively());
    EXPECT_TRUE(StartTrayShortcut(&m_Window));
    const QString made = ShortcutIn(UserFolder());
    ASSERT_TRUE(QFile::exists(made));
    QFile entry(made);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(m_Program));
    EXPECT_TRUE(HasTrayShortcut());

    Touch(ShortcutIn(CommonFolder()));
    EXPECT_TRUE(RemoveTrayShortcuts(&m_Window));
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_FALSE(QFile::exists(ShortcutIn(CommonFolder())));
    // Nothing left to delete is no failure.
    EXPECT_TRUE(RemoveTrayShortcuts(&m_Window));
    EXPECT_FALSE(RemoveTrayShortcuts(nullptr));
    EXPECT_FALSE(StartTrayShortcut(nullptr));
    EXPECT_FALSE(StartTrayProgram(nullptr));
}

TEST_F(TrayAutostartTest, ProgramStartsWithItsPathAndNoArgumentsUnlessItRuns) {
    ScopedTrayProgramPath program(m_Program);
    testsupport::RecordingShellLauncher launcher;
    EXPECT_FALSE(IsTrayProgramRunning());
    EXPECT_TRUE(StartTrayProgram(&m_Window));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, m_Program);
    EXPECT_TRUE(launcher.calls[0].arguments.isEmpty());
    EXPECT_TRUE(launcher.calls[0].detached);

    // A process of the tray program's name runs: no second one is started.
    m_Probe.start(m_Program, {QStringLiteral("30")});
    ASSERT_TRUE(m_Probe.waitForStarted(5000));
    EXPECT_TRUE(IsTrayProgramRunning());
    EXPECT_TRUE(StartTrayProgram(&m_Window));
    EXPECT_EQ(launcher.calls.size(), 1u);
    m_Probe.kill();
    m_Probe.waitForFinished(5000);

    // A start the launcher could not make is reported as a failure.
    launcher.startResult = false;
    EXPECT_FALSE(StartTrayProgram(&m_Window));
    EXPECT_EQ(launcher.calls.size(), 2u);
}

// Another installation's tray program runs (a program of the same name in another folder):
// this installation's is started all the same, and once that runs no second one.
TEST_F(TrayAutostartTest, TheTrayProgramOfAnotherFolderDoesNotCount) {
    ScopedTrayProgramPath program(m_Program);
    testsupport::TempFolder otherInstallation;
    const QString other = otherInstallation.file(QFileInfo(m_Program).fileName());
    ASSERT_TRUE(QFile::copy(m_Program, other));
    QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::ExeOwner);
    QProcess otherTray;
    otherTray.start(other, {QStringLiteral("30")});
    ASSERT_TRUE(otherTray.waitForStarted(5000));
    testsupport::RecordingShellLauncher launcher;
    EXPECT_FALSE(IsTrayProgramRunning());
    EXPECT_TRUE(StartTrayProgram(&m_Window));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, m_Program);

    m_Probe.start(m_Program, {QStringLiteral("30")});
    ASSERT_TRUE(m_Probe.waitForStarted(5000));
    EXPECT_TRUE(IsTrayProgramRunning());
    EXPECT_TRUE(StartTrayProgram(&m_Window));
    EXPECT_EQ(launcher.calls.size(), 1u);
    otherTray.kill();
    otherTray.waitForFinished(5000);
}

// An update put a new file in the place of the running tray program's (its process shows the old
// one as deleted): it is still this installation's, and no second one is started.
TEST_F(TrayAutostartTest, TheTrayProgramRunningFromAReplacedFileCounts) {
    ScopedTrayProgramPath program(m_Program);
    m_Probe.start(m_Program, {QStringLiteral("30")});
    ASSERT_TRUE(m_Probe.waitForStarted(5000));
    const QString update = m_Program + QStringLiteral(".new");
    ASSERT_TRUE(QFile::copy(m_Program, update));
    ASSERT_EQ(::rename(QFile::encodeName(update).constData(), QFile::encodeName(m_Program).constData()), 0);
    const QString link = QStringLiteral("/proc/%1/exe").arg(m_Probe.processId());
    ASSERT_TRUE(QFile::symLinkTarget(link).endsWith(QStringLiteral(" (deleted)"))) << link.toStdString();
    testsupport::RecordingShellLauncher launcher;
    EXPECT_TRUE(IsTrayProgramRunning());
    EXPECT_TRUE(StartTrayProgram(&m_Window));
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(TrayAutostartTest, MissingProgramFileWarnsWithItsPath) {
    const QString missing = m_Programs.file(QStringLiteral("gone/") + GetVigiloExeName());
    ScopedTrayProgramPath program(missing);
    testsupport::RecordingShellLauncher launcher;
    m_Window.show();
    const QString expected = QStringLiteral("File %1 not found!").arg(missing);
    for (int step = 0; step < 2; ++step) {
        BoxSeen seen;
        AnswerNextBox(seen, nullptr);
        const bool result = step == 0 ? StartTrayShortcut(&m_Window) : StartTrayProgram(&m_Window);
        EXPECT_FALSE(result) << step;
        EXPECT_EQ(seen.text, expected) << step;
        EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_FALSE(QFile::exists(ShortcutIn(UserFolder())));
}

} // namespace
