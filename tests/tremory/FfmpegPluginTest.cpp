// Finding ffmpeg (the named program, else PATH, else the message), the demonstration video's
// copies, and the demonstration video the build makes.
#include "VideoFixture.h"

#include "core/ProgramFolders.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"
#include "tools/gui/FfmpegPlugin.h"
#include "tools/gui/tremory/CompTremoryAction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>

using namespace tremorytest;

namespace {

QString MakeProgram(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(testsupport::WriteBytes(path, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void SetNamedPath(const QString& value) {
    g_UserGlobalSettings.FFmpegPath = value;
}

TEST(FfmpegPluginTest, NamedProgramThenPathThenTheMessage) {
    testsupport::TempFolder folder;
    const QString onPath = MakeProgram(folder.path(), QStringLiteral("ffmpeg"));
    const QString named = MakeProgram(folder.path(), QStringLiteral("my-ffmpeg"));
    {
        testsupport::ScopedEnv path("PATH", folder.path().toUtf8());
        SetNamedPath(QString());
        EXPECT_EQ(GetFfmpegExePath(), onPath);
        EXPECT_EQ(GetFfmpegFolder(), folder.path());
        SetNamedPath(named);
        EXPECT_EQ(GetFfmpegExePath(), named);
        // A name that is no executable file falls back to PATH.
        SetNamedPath(folder.file(QStringLiteral("none")));
        EXPECT_EQ(GetFfmpegExePath(), onPath);
        QWidget owner;
        EXPECT_TRUE(EnsureFfmpegPlugin(&owner));
    }
    testsupport::TempFolder empty;
    testsupport::ScopedEnv path("PATH", empty.path().toUtf8());
    SetNamedPath(QString());
    EXPECT_TRUE(GetFfmpegExePath().isEmpty());
    EXPECT_TRUE(GetFfmpegFolder().isEmpty());
    QWidget owner;
    owner.show();
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    EXPECT_FALSE(EnsureFfmpegPlugin(&owner));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("FFmpeg not found. Install the system's ffmpeg package, or name the "
                                        "program in FFmpegPath of section Other_v2 of cfg.ini."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(FfmpegPluginTest, DemoCopiesAndTheBuiltDemoVibratesAtSevenAndAHalfHertz) {
    EXPECT_TRUE(GetShippedDemoPath().endsWith(QStringLiteral("/data/tm_demo.mp4")));
    EXPECT_EQ(GetDemoPath(), GetExportFolder() + QStringLiteral("/tm_demo.mp4"));
    QFile::remove(GetDemoPath());

    // The demonstration as the build makes it.
    testsupport::TempFolder folder;
    const QString demo = folder.file(QStringLiteral("tm_demo.mp4"));
    QProcess maker;
    maker.start(QStringLiteral(ORVEX_MAKE_DEMO_VIDEO), {demo});
    ASSERT_TRUE(maker.waitForFinished(120000));
    ASSERT_EQ(maker.exitCode(), 0);
    ExpectDemoVideo(demo, folder.file(QStringLiteral("out.mp4")));

    // Without a working copy the shipped one is copied; an existing one stays.
    const bool shippedThere = QFileInfo::exists(GetShippedDemoPath());
    if (shippedThere) {
        EXPECT_TRUE(CopyDemoIfMissing());
        EXPECT_TRUE(QFileInfo::exists(GetDemoPath()));
    }
    EXPECT_FALSE(CopyDemoIfMissing()) << "nothing to copy a second time, or nothing shipped";
}

// A demonstration copied on a full disk leaves no cut working copy: the next try, with room
// again, copies it whole instead of taking the cut one for the copy.
TEST(FfmpegPluginTest, TheDemoCopiedOnAFullDiskIsCopiedWholeLater) {
    const testsupport::ScopedFileRestore shipped(GetShippedDemoPath());
    const testsupport::ScopedFileRestore working(GetDemoPath());
    QFile::remove(GetDemoPath());
    QDir().mkpath(QFileInfo(GetShippedDemoPath()).path());
    const QByteArray video(256 * 1024, 'v');
    ASSERT_TRUE(testsupport::WriteBytes(GetShippedDemoPath(), video));
    {
        const testsupport::ScopedFileSizeLimit full(64 * 1024);
        EXPECT_FALSE(CopyDemoIfMissing());
    }
    EXPECT_FALSE(QFileInfo::exists(GetDemoPath()));
    EXPECT_TRUE(CopyDemoIfMissing());
    EXPECT_EQ(testsupport::ReadBytes(GetDemoPath()), video);
}

// On a disk that fills up part-way the tool fails and leaves no cut video at its output: the
// build would take one for made and never run it again.
TEST(FfmpegPluginTest, TheDemoMakerFailsWithoutACutVideoWhenTheDiskIsFull) {
    struct Case {
        const char* name;
        QByteArray before; // empty: no file at the output before
    };
    const Case cases[] = {{"no older video", {}}, {"an older video", QByteArray("an older demonstration")}};
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        const QString demo = folder.file(QStringLiteral("tm_demo.mp4"));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(testsupport::WriteBytes(demo, c.before));
        }
        QProcess maker;
        maker.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 100 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        maker.start(QStringLiteral(ORVEX_MAKE_DEMO_VIDEO), {demo});
        ASSERT_TRUE(maker.waitForFinished(120000)) << c.name;
        EXPECT_EQ(maker.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_NE(maker.exitCode(), 0) << c.name;
        EXPECT_EQ(QFileInfo::exists(demo), !c.before.isEmpty()) << c.name;
        if (!c.before.isEmpty()) {
            EXPECT_EQ(testsupport::ReadBytes(demo), c.before) << c.name;
        }
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.before.isEmpty() ? QStringList() : QStringList{QStringLiteral("tm_demo.mp4")})
            << c.name;
    }
}

} // namespace
