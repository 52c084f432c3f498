// The portable analysers found on volumes that are folders of the test: the label search,
// the connection and removable answers, safe removal and the virtual unit's program.
#include "instruments/analysers/zemo/ZemoModels.h"

#include "core/TickSource.h"
#include "core/texts/StrInstr.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedMountedVolumes.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class ZemoDrives : public ::testing::Test {
protected:
    // A folder of the temp folder handed in as a volume.
    QString Volume(const QString& name, const QString& label, bool removable) {
        const QString folder = m_temp.file(name);
        QDir().mkpath(folder);
        m_volumes.Add(folder, label, removable);
        return folder;
    }

    testsupport::TempFolder m_temp;
    testsupport::ScopedMountedVolumes m_volumes;
};

TEST_F(ZemoDrives, EachModelFindsTheFirstVolumeWhoseLabelBeginsWithItsPrefix) {
    const QString f = Volume(QStringLiteral("f"), QStringLiteral("Zemo4_A"), true);
    const QString e = Volume(QStringLiteral("e"), QStringLiteral("Zemo4_B"), true);
    Volume(QStringLiteral("g"), QStringLiteral("zemo4_x"), true);
    Volume(QStringLiteral("h"), QStringLiteral("Zemo5_C"), false);
    CZemo4ProInstrument zemo4;
    QString root = QStringLiteral("unchanged");
    ASSERT_TRUE(zemo4.FindDrive(root));
    EXPECT_EQ(root, e + u'/'); // the mount points in text order
    CZemo5Instrument zemo5;
    ASSERT_TRUE(zemo5.FindDrive(root));
    EXPECT_EQ(root, m_temp.file(QStringLiteral("h/")));
    // The Zemo4 Pro's folders under the volume's root.
    EXPECT_EQ(zemo5.GetRouteFolder(), QStringLiteral("Zemo4route"));
    EXPECT_EQ(zemo5.GetBalancerFolder(), QStringLiteral("Zemo4balancer"));
    (void)f;

    const struct {
        const char* label;
        bool found;
    } labels[] = {{"zemo4_x", false}, {"Zemo4", false}, {"Zemo4_", true}, {"XZemo4_", false}};
    for (const auto& c : labels) {
        SCOPED_TRACE(c.label);
        m_volumes.Clear();
        Volume(QStringLiteral("only"), QString::fromLatin1(c.label), true);
        root = QStringLiteral("unchanged");
        EXPECT_EQ(zemo4.FindDrive(root), c.found);
        EXPECT_EQ(root, c.found ? m_temp.file(QStringLiteral("only/")) : QStringLiteral("unchanged"));
    }
}

TEST_F(ZemoDrives, AZemo3FindsOnlyItsVolumesAndMakesItsFolderThere) {
    Volume(QStringLiteral("a"), QStringLiteral("Zemo4_1"), true);
    const QString zemo3Volume = Volume(QStringLiteral("b"), QStringLiteral("Zemo3_1"), true);
    CZemo3Instrument zemo3;
    ASSERT_TRUE(zemo3.Connect());
    EXPECT_EQ(zemo3.GetDriveRoot(), zemo3Volume + QStringLiteral("/Zemo3"));
    EXPECT_TRUE(QFileInfo(zemo3Volume + QStringLiteral("/Zemo3")).isDir());
    // Plain concatenation gives the kind folders.
    EXPECT_EQ(zemo3.GetDriveRoot() + zemo3.GetRouteFolder(), zemo3Volume + QStringLiteral("/Zemo3/route"));

    CZemo4ProInstrument zemo4;
    QString root;
    ASSERT_TRUE(zemo4.FindDrive(root));
    EXPECT_EQ(root, m_temp.file(QStringLiteral("a/")));

    // A listed volume whose folder is gone: the folder can't be made, the root is kept.
    m_volumes.Clear();
    m_volumes.Add(m_temp.file(QStringLiteral("gone")), QStringLiteral("Zemo3_2"), true);
    root.clear();
    EXPECT_FALSE(zemo3.FindDrive(root));
    EXPECT_EQ(root, m_temp.file(QStringLiteral("gone/Zemo3")));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_FALSE(CZemo4ProInstrument().FindDrive(root));
}

TEST_F(ZemoDrives, ConnectedOnlyOnARemovableVolumeAndTheAnswerIsKeptPerRoot) {
    const QString fixed = Volume(QStringLiteral("fixed"), QString(), false);
    const QString stick = Volume(QStringLiteral("stick"), QStringLiteral("Zemo4_S"), true);
    QDir().mkpath(fixed + QStringLiteral("/picked"));
    k350test::ScriptedInstrumentUi ui;
    ui.chosenPaths.push_back(fixed + QStringLiteral("/picked"));
    CZemo4ProInstrument byHand;
    ASSERT_TRUE(byHand.FindManually());
    EXPECT_TRUE(byHand.IsAttached());
    EXPECT_EQ(byHand.GetDriveRoot(), fixed + QStringLiteral("/picked/"));
    EXPECT_FALSE(byHand.IsConnected());
    EXPECT_TRUE(byHand.Disconnect()); // nothing to remove

    CZemo4ProInstrument found;
    EXPECT_FALSE(found.IsConnected());
    ASSERT_TRUE(found.Connect());
    EXPECT_TRUE(found.IsConnected());
    m_volumes.Clear();
    Volume(QStringLiteral("stick"), QStringLiteral("Zemo4_S"), false);
    EXPECT_TRUE(found.IsConnected()); // kept for the root
    (void)stick;

    // A cancelled pick changes nothing.
    EXPECT_FALSE(byHand.FindManually());
    EXPECT_EQ(byHand.GetDriveRoot(), fixed + QStringLiteral("/picked/"));
    // A picked folder that is gone detaches.
    ui.chosenPaths.push_back(m_temp.file(QStringLiteral("nowhere")));
    EXPECT_FALSE(byHand.FindManually());
    EXPECT_FALSE(byHand.IsAttached());
}

TEST_F(ZemoDrives, SafeRemovalEjectsTheVolumeOrShowsWhyNot) {
    Volume(QStringLiteral("stick"), QStringLiteral("Zemo4_S"), true);
    CZemo4ProInstrument zemo4;
    ASSERT_TRUE(zemo4.Connect());
    k350test::ScriptedInstrumentUi ui;
    testsupport::RecordingShellLauncher launcher;
    EXPECT_TRUE(zemo4.Disconnect());
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("udisksctl"));
    EXPECT_EQ(launcher.calls[0].arguments,
              (QStringList{QStringLiteral("unmount"), QStringLiteral("-b"), QStringLiteral("/dev/sdz1")}));
    EXPECT_EQ(launcher.calls[1].arguments,
              (QStringList{QStringLiteral("power-off"), QStringLiteral("-b"), QStringLiteral("/dev/sdz1")}));
    EXPECT_TRUE(ui.Boxes().empty());

    launcher.calls.clear();
    launcher.runExitCode = 3;
    EXPECT_FALSE(zemo4.Disconnect());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, g_strInstr.SafeRemoveFailed + QStringLiteral("\r\n\r\n") +
                                      QStringLiteral("udisksctl unmount -b /dev/sdz1 failed (exit code 3)"));
    EXPECT_TRUE(ui.Boxes()[0].style & instrui::kIconError);
    EXPECT_TRUE(zemo4.IsAttached()); // neither the flag nor the root change
}

TEST_F(ZemoDrives, RoutesAreLookedForUnderTheirNameAndMessagesShownOnce) {
    const QString stick = Volume(QStringLiteral("stick"), QStringLiteral("Zemo4_S"), true);
    CZemo4ProInstrument zemo4;
    CInstrumentRoute route(&zemo4, QStringLiteral("Pump: A"));
    QString path = QStringLiteral("unchanged");
    EXPECT_FALSE(zemo4.BuildRouteProjectPath(&route, path)); // not attached
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    ASSERT_TRUE(zemo4.Connect());
    EXPECT_FALSE(zemo4.RouteFolderExists(&route));
    QDir().mkpath(stick + QStringLiteral("/Zemo4route/Pump: A"));
    EXPECT_TRUE(zemo4.RouteFolderExists(&route));
    ASSERT_TRUE(zemo4.BuildRouteProjectPath(&route, path));
    EXPECT_EQ(path, stick + QStringLiteral("/Zemo4route/Pump: A"));

    k350test::ScriptedInstrumentUi ui;
    EXPECT_FALSE(zemo4.ShowMessages());
    EXPECT_TRUE(ui.Boxes().empty());
    zemo4.AddMessage(QStringLiteral("first"));
    zemo4.AddMessage(QStringLiteral("second"));
    EXPECT_TRUE(zemo4.ShowMessages());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("first\r\nsecond\r\n"));
    EXPECT_FALSE(zemo4.ShowMessages());

    // Bound to a folder of this computer, as the virtual unit's window does.
    CVirtualUnit_Instrument unit;
    EXPECT_TRUE(unit.AttachToFolder(stick));
    EXPECT_EQ(unit.GetDriveRoot(), stick + u'/');
    EXPECT_FALSE(unit.AttachToFolder(m_temp.file(QStringLiteral("nowhere"))));
    EXPECT_FALSE(unit.IsAttached());
}

std::atomic<uint64_t> g_fakeTick{5000};
uint64_t FakeTick() {
    return g_fakeTick.load();
}

struct ScopedFakeTicks {
    ScopedFakeTicks() {
        SetTickSource(&FakeTick);
        ResetVirtualUnitProcessCheck();
    }
    ~ScopedFakeTicks() { SetTickSource(nullptr); }
};

// A copy of a small program under the given name, running until the object goes.
class NamedProbe {
public:
    NamedProbe(const QString& folder, const QString& name) {
        const QString path = folder + u'/' + name;
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        m_process.start(path, {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~NamedProbe() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// The channel limit is the process's: the next tests find it as it was.
class ScopedVirtualUnitChannelLimit {
public:
    ScopedVirtualUnitChannelLimit() : m_old(g_UserGlobalSettings.GetVirtualUnitMaxChannels()) {}
    ~ScopedVirtualUnitChannelLimit() { g_UserGlobalSettings.SetVirtualUnitMaxChannels(m_old); }

private:
    int32_t m_old;
};

TEST(VirtualUnitInstrument, ChannelLimitAndTheRunningProgram) {
    const ScopedVirtualUnitChannelLimit keepLimit;
    CVirtualUnit_Instrument unit;
    g_UserGlobalSettings.SetVirtualUnitMaxChannels(2);
    EXPECT_EQ(unit.GetChannelCount(), 4);
    g_UserGlobalSettings.SetVirtualUnitMaxChannels(100);
    EXPECT_EQ(unit.GetChannelCount(), 64);
    EXPECT_EQ(CZemo4ProInstrument().GetChannelCount(), 4);

    testsupport::TempFolder temp;
    ScopedFakeTicks ticks;
    // Within the first second after the start the answer is "not running" without a look.
    {
        NamedProbe probe(temp.path(), QStringLiteral("K230_VirtualUnit"));
        ASSERT_TRUE(probe.running());
        g_fakeTick += 500;
        EXPECT_TRUE(unit.CanOpenExternal());
        g_fakeTick += 600; // 1100 after the start: a look
        EXPECT_FALSE(unit.CanOpenExternal());
        g_fakeTick += 500;
        EXPECT_FALSE(unit.CanOpenExternal());
    }
    // Gone, but the answer is kept for the second; a start makes the next call look again.
    EXPECT_FALSE(unit.CanOpenExternal());
    testsupport::RecordingShellLauncher launcher;
    unit.OpenExternal();
    EXPECT_TRUE(unit.CanOpenExternal());
    // Only the model's program name counts.
    {
        NamedProbe generic(temp.path(), QStringLiteral("VirtualUnit"));
        ASSERT_TRUE(generic.running());
        g_fakeTick += 1001;
        EXPECT_TRUE(unit.CanOpenExternal());
    }
}

TEST(VirtualUnitInstrument, RunStartsTheInstallationsProgram) {
    testsupport::TempFolder install;
    QDir().mkpath(install.file(QStringLiteral("bin")));
    QFile program(install.file(QStringLiteral("bin/K230_VirtualUnit")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    g_UserGlobalSettings.VirtUnitZemo4Dir = install.path();
    testsupport::RecordingShellLauncher launcher;
    CVirtualUnit_Instrument unit;
    unit.OpenExternal();
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].detached);
    EXPECT_EQ(launcher.calls[0].program, install.file(QStringLiteral("bin/K230_VirtualUnit")));
    EXPECT_TRUE(launcher.calls[0].arguments.isEmpty());
}

} // namespace
