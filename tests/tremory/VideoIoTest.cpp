// The video module: opened at the first video, never linked; a clip written through it is read
// back frame by frame, with seeking; a module that cannot be opened fails with the loader's text.
#include "VideoFixture.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <opencv2/core.hpp>

using namespace tremorytest;

namespace {

// Handed to the writer's Open as the codec of the clips; 30 fps and the frame size go in beside
// it.
constexpr int kMp4v = VideoFourcc('m', 'p', '4', 'v');

class VideoIoTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended a test early, so a module path set by one test does not
    // reach the next.
    void TearDown() override { SetVideoIoModulePath(QString()); }
    testsupport::TempFolder m_Folder;
};

// ldd also lists indirect dependencies, so a link through another library would show. Finding
// libopencv_core first proves that the listing is a real one; an empty output would satisfy the
// second check alone.
TEST_F(VideoIoTest, ProgramIsNotLinkedWithTheVideoLibraries) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libopencv_core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libopencv_videoio")) << libraries.toStdString();
    // The module beside the program brings them in at the first video.
    QString error;
    EXPECT_NE(CreateVideoReader(error), nullptr) << error.toStdString();
    // The reader made above is already gone here, so the module has to stay mapped after its last
    // object is destroyed.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("libopencv_videoio"));
}

TEST_F(VideoIoTest, WrittenClipReadsBackAndSeeks) {
    const std::string path = m_Folder.file(QStringLiteral("numbered.mp4")).toStdString();
    QString error;
    {
        std::unique_ptr<IVideoWriter> writer = CreateVideoWriter(error);
        ASSERT_NE(writer, nullptr) << error.toStdString();
        ASSERT_TRUE(writer->Open(path, kMp4v, 30, 320, 240, true));
        // The drawn number survives lossy coding because each bit is a whole block: 39 is 100111
        // in binary, five bits short of nothing the eight blocks can't hold.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(writer->Write(NumberedFrame(i, 320, 240)));
        // An MP4 file gets its index when it is closed, so the writer must finish before the
        // reader opens the same path.
        writer->Release();
    }
    std::unique_ptr<IVideoReader> reader = CreateVideoReader(error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    ASSERT_TRUE(reader->Open(path, kVideoApiFfmpeg));
    EXPECT_EQ(reader->Get(kCapFrameCount), 40);
    EXPECT_EQ(reader->Get(kCapFps), 30);
    EXPECT_EQ(reader->Get(kCapFrameWidth), 320);
    EXPECT_EQ(reader->Get(kCapFrameHeight), 240);
    cv::Mat frame;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader->Read(frame));
        EXPECT_EQ(FrameNumber(frame), i);
    }
    // Forward, back, then to the last frame. The number in the picture shows that the seek hit the
    // exact frame and not a key frame near it: 25 lights blocks 0, 3 and 4. Ending on 39 sets up
    // the failing read below.
    for (int target : {25, 11, 39}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(reader->Set(kCapPosFrames, target));
        EXPECT_EQ(reader->Get(kCapPosFrames), target);
        ASSERT_TRUE(reader->Read(frame));
        EXPECT_EQ(FrameNumber(frame), target);
    }
    EXPECT_FALSE(reader->Read(frame)) << "past the last frame";
    reader->Release();
    EXPECT_FALSE(reader->IsOpened());

    // Not a video, and no file: false, nothing thrown.
    const QString text = m_Folder.file(QStringLiteral("text.mp4"));
    ASSERT_TRUE(testsupport::WriteBytes(text, "not a video"));
    std::unique_ptr<IVideoReader> other = CreateVideoReader(error);
    EXPECT_FALSE(other->Open(text.toStdString(), kVideoApiFfmpeg));
    EXPECT_FALSE(other->Open(m_Folder.file(QStringLiteral("none.mp4")).toStdString(), kVideoApiFfmpeg));
    EXPECT_FALSE(other->Read(frame));
    std::unique_ptr<IVideoWriter> badWriter = CreateVideoWriter(error);
    EXPECT_FALSE(badWriter->Open(m_Folder.file(QStringLiteral("no/such/folder/out.mp4")).toStdString(), kMp4v,
                                 30, 320, 240, true));
}

TEST_F(VideoIoTest, ModuleThatCannotBeOpenedGivesTheLoadersText) {
    const QString missing = m_Folder.file(QStringLiteral("liborvex_video_io.so"));
    // Nothing exists at this path yet. In a run of the whole suite the earlier tests have already
    // loaded the normal module, and the new path must still win over it.
    SetVideoIoModulePath(missing);
    EXPECT_EQ(GetVideoIoModulePath(), missing);
    QString error;
    EXPECT_EQ(CreateVideoReader(error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    // Emptied so that the next check cannot pass on the text of the previous failure.
    error.clear();
    EXPECT_EQ(CreateVideoWriter(error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // A file that is no library.
    ASSERT_TRUE(testsupport::WriteBytes(missing, "junk"));
    error.clear();
    EXPECT_EQ(CreateVideoReader(error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // Back to the module beside the program.
    SetVideoIoModulePath(QString());
    // An earlier failure must not stick: the next call tries again with the path now set.
    EXPECT_NE(CreateVideoReader(error), nullptr) << error.toStdString();
}

} // namespace
