// The frame's video vibration command on a built frame: ffmpeg found on PATH or by its
// setting, the message without one, one window at a time, the demonstration copied into the
// export folder, the auto-refresh stopped around the command, and the build's demonstration
// video read through the video module.
#include "FrameTestSupport.h"
#include "ModalDriver.h"
#include "app/MainFrame.h"
#include "core/ProgramFolders.h"
#include "platform/ui/App.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tools/gui/FfmpegPlugin.h"
#include "tools/gui/tremory/CvShowCtrl.h"
#include "tools/gui/tremory/TremoryDlg.h"
#include "tools/gui/tremory/TremoryTool.h"
#include "tremory/VideoFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace platform::ui;
using Tremory::TremoryDlg;

namespace {

// Adds nothing to App; it gives the fixture an application object of its own, on which the main
// window is set and cleared.
class TremoryCommandInProcessApp : public App {};

using frametest::ScopedSetting;

// A program that only ends well, standing for ffmpeg.
QString MakeProgram(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(testsupport::WriteBytes(path, "#!/bin/sh\nexit 0\n"));
    // setPermissions replaces the whole mode, so reading and writing are named again beside the
    // execute bit, without which the script could neither be run nor count as a program in a PATH
    // search.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The frame's video vibration window as the tool made it.
TremoryDlg* TremoryCommandWindowOf(const CMainFrame& frame) {
    // Null both when the frame has no such window and when the window is of another type, so the
    // tests can take null as "not open".
    return dynamic_cast<TremoryDlg*>(frame.GetTremoryDlg());
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The tool is thus handed over and the settings prepared before the frame exists, and the frame is
// gone before the application object and the tool are.
struct TremoryCommandFixture {
    // The program loads the tool from its module; this test program links it.
    struct HandedOver {
        HandedOver() { tremory::SetTremoryTool(&Tremory::LinkedTremoryTool()); }
        ~HandedOver() { tremory::SetTremoryTool(nullptr); }
    } tool;
    TremoryCommandInProcessApp app;
    testsupport::ScopedProgramFolder program;
    testsupport::TempFolder bin;
    testsupport::TempFolder emptyBin;
    frametest::ScopedSetting autoOff{g_UserGlobalSettings.AutoResfresh, 0};
    // Copied while the members are initialised, before the constructor's body clears the setting;
    // the destructor writes it back.
    QString namedBefore = g_UserGlobalSettings.FFmpegPath;
    CMainFrame frame;

    TremoryCommandFixture() {
        g_UserGlobalSettings.FFmpegPath.clear();
        // A copy left from an earlier run would break the demonstration test, which requires that
        // the file is absent before the command.
        QFile::remove(GetDemoPath());
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        app.SetMainWnd(&frame);
    }
    ~TremoryCommandFixture() {
        // This body runs before any member is destroyed, so a window a test left open goes while
        // the frame and the tool still exist.
        if (TremoryDlg* dlg = TremoryCommandWindowOf(frame))
            dlg->DestroyWindow();
        // The application object outlives the frame, so its pointer is cleared before the frame
        // goes.
        app.SetMainWnd(nullptr);
        g_UserGlobalSettings.FFmpegPath = namedBefore;
        QFile::remove(GetDemoPath());
    }
    // The command, with the boxes it shows answered and recorded.
    modaltest::BoxSeen Run() {
        return modaltest::AnswerBoxDuring(
            [&] { EXPECT_TRUE(frame.GetRouter().Dispatch(CMainFrame::ID_TREMORY)); }, QMessageBox::NoButton,
            [&] { refreshWhileAsked = frame.IsAutoRefreshRunning(); });
    }
    // Starts as true, so a test expecting false passes only if the callable in Run was executed
    // and found the refresh stopped.
    bool refreshWhileAsked = true;
};

} // namespace

TEST(TremoryCommandTest, FfmpegOnPathOrNamedOpensTheWindowAndWithoutOneTheMessage) {
    TremoryCommandFixture f;
    {
        // The folder replaces the whole PATH, so an ffmpeg installed on the machine cannot decide
        // the result.
        testsupport::ScopedEnv path("PATH", f.bin.path().toUtf8());
        MakeProgram(f.bin.path(), QStringLiteral("ffmpeg"));
        EXPECT_FALSE(f.Run().shown);
        // A QPointer turns null when its object is deleted, which lets the test check the deletion
        // later without touching a dead window.
        QPointer<TremoryDlg> first = TremoryCommandWindowOf(f.frame);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), QStringLiteral("Vibrations Visualization"));
        EXPECT_EQ(first->parentWidget(), &f.frame);

        // Open: no second window.
        EXPECT_FALSE(f.Run().shown);
        EXPECT_EQ(TremoryCommandWindowOf(f.frame), first.data());
        EXPECT_EQ(f.frame.findChildren<TremoryDlg*>().size(), 1);

        // Closed: forgotten and deleted; the next command opens a new one.
        first->close();
        EXPECT_EQ(f.frame.GetTremoryDlg(), nullptr);
        // The frame forgets the window at once, but the deletion may need the event loop, hence
        // the wait.
        EXPECT_WITHIN_MS(5000, first.isNull());
        f.Run();
        ASSERT_TRUE(f.frame.GetTremoryDlg());
        EXPECT_TRUE(f.frame.GetTremoryDlg()->isVisible());
        f.frame.GetTremoryDlg()->close();
        EXPECT_EQ(f.frame.GetTremoryDlg(), nullptr);
    }
    {
        // The named program, with nothing on PATH.
        testsupport::ScopedEnv path("PATH", f.emptyBin.path().toUtf8());
        // The name differs from "ffmpeg", so only the setting can lead to this program.
        g_UserGlobalSettings.FFmpegPath = MakeProgram(f.bin.path(), QStringLiteral("my-ffmpeg"));
        EXPECT_EQ(GetFfmpegExePath(), g_UserGlobalSettings.FFmpegPath);
        EXPECT_FALSE(f.Run().shown);
        ASSERT_TRUE(f.frame.GetTremoryDlg());
        // Closed here because the last stage expects the frame to have no window.
        f.frame.GetTremoryDlg()->close();
    }
    // Neither: the message, and nothing opens.
    testsupport::ScopedEnv path("PATH", f.emptyBin.path().toUtf8());
    // The program named above still exists on disk, so the setting has to be emptied for the
    // search to fail.
    g_UserGlobalSettings.FFmpegPath.clear();
    const modaltest::BoxSeen seen = f.Run();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("FFmpeg not found. Install the system's ffmpeg package, or name the "
                                        "program in FFmpegPath of section Other_v2 of cfg.ini."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(f.frame.GetTremoryDlg(), nullptr);
}

TEST(TremoryCommandTest, TheAutoRefreshStopsWhileTheCommandRuns) {
    TremoryCommandFixture f;
    // Declared after the fixture and so undone before it: the value returns from 1 to the
    // fixture's 0, and only then to what it was before the test.
    frametest::ScopedSetting autoOn(g_UserGlobalSettings.AutoResfresh, 1);
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH)); // 1 -> 0, stopped
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH)); // 0 -> 1, started
    ASSERT_TRUE(f.frame.IsAutoRefreshRunning());
    // Without ffmpeg the command stops at its message box, which gives Run a moment in the middle
    // of the command to read the refresh state.
    testsupport::ScopedEnv path("PATH", f.emptyBin.path().toUtf8());
    EXPECT_TRUE(f.Run().shown);
    EXPECT_FALSE(f.refreshWhileAsked);
    EXPECT_TRUE(f.frame.IsAutoRefreshRunning());
}

TEST(TremoryCommandTest, TheShippedDemoIsCopiedAndOffered) {
    TremoryCommandFixture f;
    testsupport::ScopedEnv path("PATH", f.bin.path().toUtf8());
    MakeProgram(f.bin.path(), QStringLiteral("ffmpeg"));
    // QFile::copy does not create missing folders, so the target's folder is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetShippedDemoPath()).absolutePath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/tm_demo.mp4"), GetShippedDemoPath()));
    // Shows that the file compared below was made by the command and not left from before.
    ASSERT_FALSE(QFileInfo::exists(GetDemoPath()));
    f.Run();
    EXPECT_EQ(testsupport::ReadBytes(GetDemoPath()), testsupport::ReadBytes(GetShippedDemoPath()));
    TremoryDlg* dlg = TremoryCommandWindowOf(f.frame);
    ASSERT_TRUE(dlg);
    QPushButton* demo = dlg->GetInputVideo()->GetButton();
    ASSERT_TRUE(demo->isVisible());
    EXPECT_EQ(demo->text(), QStringLiteral("Run Demo"));
    demo->click();
    // The button must load the copy in the export folder, not the shipped file it was made from.
    EXPECT_EQ(dlg->GetInputVideo()->GetSourcePath(), GetDemoPath());
    EXPECT_TRUE(dlg->GetInputVideo()->IsLoaded());
}

TEST(TremoryCommandTest, TheBuiltDemonstrationOpensThroughTheModuleAndVibratesAtSevenAndAHalfHertz) {
    testsupport::TempFolder out;
    // Needs neither the frame nor the fixture: the video is read straight from the install folder,
    // and the output path lies in a temporary folder.
    tremorytest::ExpectDemoVideo(QStringLiteral(ORVEX_INSTALL_ROOT "/data/tm_demo.mp4"),
                                 out.file(QStringLiteral("demo_out.mp4")));
}
