// The collector's model name and its diagnostics switch are fixed at their first read in a run,
// so the marine version and the switch turned on are seen in a child process of this program.
#include "instruments/k350/K350Instrument.h"

#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tests/support/RecordingShellLauncher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char kChildVariable[] = "ORVEX_TEST_K350_SWITCHES_CHILD";

bool IsChild() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

// The settings file's two keys, read again as the program reads them at its start.
void WriteSwitches(const QString& marine, const QString& diagnostics) {
    const QString ini = g_UserGlobalSettings.GetFilePath();
    QDir().mkpath(QFileInfo(ini).path());
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Param"), QStringLiteral("MarineVer"),
                                                    marine, ini));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Corrin"), QStringLiteral("Diagnostics"),
                                                    diagnostics, ini));
    ASSERT_TRUE(g_UserGlobalSettings.Load());
}

// The link's log of a connection to a simulated collector, and the diagnostics file saved
// before the disconnection.
struct ConnectionLog {
    QStringList lines;
    QString diagnostics;
};

ConnectionLog LogOfAConnection() {
    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    CK350Instrument::ResetAvailabilityProbe();
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    testsupport::RecordingShellLauncher launcher;
    ConnectionLog log;
    {
        k350test::SimK350 sim(pty, "K350-III");
        CK350Instrument k350;
        EXPECT_TRUE(k350.Connect());
        k350.SaveDiagnostics();
        k350.Disconnect();
        log.lines = k350.GetLink().GetLogLines();
    }
    platform::SetSerialBackend(nullptr);
    EXPECT_EQ(launcher.calls.size(), 1u);
    if (!launcher.calls.empty())
        log.diagnostics =
            QString::fromLocal8Bit(testsupport::ReadBytes(launcher.calls[0].arguments.value(0)));
    return log;
}

int CountCommands(const QStringList& lines) {
    return int(lines.filter(QStringLiteral(" - Cmd: ")).size());
}

} // namespace

TEST(K350Switches, TheMarineNameAndTheDiagnosticsHoldForTheRun) {
    if (IsChild())
        GTEST_SKIP() << "this is the child";
    // Without the keys: the standard name, and nothing logged.
    EXPECT_EQ(GetK350ModelName(), QStringLiteral("K350 Corrin M"));
    EXPECT_EQ(CK350Instrument().GetModelName(), QStringLiteral("K350 Corrin M"));
    const ConnectionLog off = LogOfAConnection();
    EXPECT_TRUE(off.lines.isEmpty());
    EXPECT_EQ(off.diagnostics.count(QStringLiteral("\r\n")), 3)
        << off.diagnostics.toStdString(); // its header only

    const testsupport::ChildRun child = testsupport::RunTestProgram(
        QStringLiteral("K350SwitchesChild.*"), {{QString::fromLatin1(kChildVariable), QStringLiteral("1")}});
    ASSERT_TRUE(child.finished);
    EXPECT_FALSE(child.crashed);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

TEST(K350SwitchesChild, TheMarineVersionAndTheSwitchTurnedOn) {
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process";
    WriteSwitches(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(GetK350ModelName(), QStringLiteral("K370 Marine"));
    EXPECT_EQ(CK350Instrument().GetModelName(), QStringLiteral("K370 Marine"));
    EXPECT_EQ(CK350Instrument().GetLink().GetLogEnabled(), 1);
    const ConnectionLog on = LogOfAConnection();
    // The handshake, the mode, the version and the stop, each logged as it goes out.
    EXPECT_EQ(CountCommands(on.lines), 4) << on.lines.join('\n').toStdString();
    EXPECT_EQ(on.lines.filter(QStringLiteral(" - Cmd: VER;")).size(), 1);
    // The diagnostics file, saved before the stop, holds the commands before it.
    EXPECT_EQ(CountCommands(on.diagnostics.split(QStringLiteral("\r\n"))), 3) << on.diagnostics.toStdString();

    // Changed keys are not read again in this run.
    WriteSwitches(QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_EQ(g_UserGlobalSettings.MarineVer, 0);
    EXPECT_EQ(GetK350ModelName(), QStringLiteral("K370 Marine"));
    EXPECT_EQ(CountCommands(LogOfAConnection().lines), 4);
}
