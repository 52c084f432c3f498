// The visualisation computation: the frame step on matrices, then whole runs on clips made by
// the test, with and without ffmpeg, cancelled, cropped and with the frequency detection.
#include "VideoFixture.h"

#include "support/TestSupport.h"
#include "tools/gui/tremory/CompTremoryAction.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

using namespace tremorytest;

namespace {

// Positions as reported; cancels once the position reaches cancelAt.
class RecordingProgress : public IActionProgressObj {
public:
    // Far above the total of 100, so nothing is cancelled unless a test lowers it.
    float cancelAt = 1e9f;
    std::vector<float> positions;
    // Only raises a flag: the run has to ask IsCancelled() to notice it, and the flag stays set
    // once raised.
    void SetPosition(float position) override {
        positions.push_back(position);
        if (position >= cancelAt)
            cancelled = true;
    }
    float GetTotal() override { return 100.0f; }
    bool IsCancelled() override { return cancelled; }
    bool cancelled = false;
};

// Uniform and 16 pixels in size, so a sum over the matrix is 16 times its level, which the sums
// below rely on.
cv::Mat Grey(float level) {
    return cv::Mat(4, 4, CV_32FC1, cv::Scalar(level));
}
// convertTo rounds and saturates, so a level above 255 reads as 255 and one below 0 as 0. One
// pixel is enough because the matrices are uniform.
int Byte(const cv::Mat& m) {
    cv::Mat eight;
    m.convertTo(eight, CV_8U);
    return eight.at<uchar>(0, 0);
}

// The expected values follow one rule: the difference is squared, keeps its sign and is added to
// the new frame. So 104 after 100 gives 104 + 16 = 120, and 118 after 120 gives 118 - 4 = 114.
TEST(TremoryFrameStepTest, DifferencesAreAmplifiedByMode) {
    {
        SCOPED_TRACE("Frames Diff");
        TremoryFrameState state;
        EXPECT_EQ(Byte(TremoryFrameStep(1, Grey(100), state)), 100) << "the first frame as it is";
        EXPECT_EQ(Byte(TremoryFrameStep(1, Grey(104), state)), 120) << "a rise of 4 gains 16";
        // The difference is taken to the previous input (104), not to the previous result (120),
        // which would give no difference at all. 120 + 16 * 16 = 376 ends at 255.
        EXPECT_EQ(Byte(TremoryFrameStep(1, Grey(120), state)), 255) << "a rise of 16 saturates";
        EXPECT_EQ(Byte(TremoryFrameStep(1, Grey(118), state)), 114) << "a fall of 2 loses 4 more";
    }
    {
        SCOPED_TRACE("Max Diff");
        TremoryFrameState state;
        // Reference and last difference are set by hand, so that the switch of the reference can
        // be followed from known values.
        state.reference = Grey(100);
        state.lastDiff = cv::Mat::zeros(4, 4, CV_8UC1);
        // Equals the reference, so it adds no difference; it only makes 100 the previous frame.
        // Its result is not needed.
        TremoryFrameStep(3, Grey(100), state);
        // |sum L| = 0 is not above |sum E|: the reference stays, D = 102 - 100.
        EXPECT_EQ(Byte(TremoryFrameStep(3, Grey(102), state)), 106);
        // The difference of 2 over 16 pixels, 32 in all, is stored as the L that the next step
        // compares.
        EXPECT_EQ(cv::sum(state.lastDiff)[0], 16 * 2);
        // |sum L| = 32 above |sum E| = 16: the previous frame (102) becomes the reference.
        EXPECT_EQ(Byte(TremoryFrameStep(3, Grey(101), state)), 100);
        // 1632 shows that the previous frame was taken as the reference; the current one (101)
        // would sum to 1616.
        EXPECT_EQ(cv::sum(state.reference)[0], 16 * 102);
        // |sum L| = 16 not above |sum E| = 16 * 3: the reference stays 102.
        EXPECT_EQ(Byte(TremoryFrameStep(3, Grey(105), state)), 114);
    }
}

// Each test gets a fixture of its own, and with it a fresh folder, so files of the same name in
// different tests don't meet.
class CompTremoryActionTest : public ::testing::Test {
protected:
    QString File(const QString& name) const { return m_Folder.file(name); }
    // Sets only the paths and the frame range. Mode, crop, ffmpeg path and detection keep their
    // defaults until the test sets them, which it must do before Run().
    CompTremoryAction Action(const QString& input, const QString& output, int first, int last) {
        CompTremoryAction a;
        a.params.inputPath = input.toStdString();
        a.params.outputPath = output.toStdString();
        a.params.firstFrame = first;
        a.params.lastFrame = last;
        return a;
    }
    // Writes the clip at the first call and returns the kept path afterwards. Its 40 frames are
    // numbered 0 to 39. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    const QString& Numbered() {
        if (m_Numbered.isEmpty()) {
            m_Numbered = File(QStringLiteral("numbered.mp4"));
            EXPECT_TRUE(WriteClip(m_Numbered, 320, 240, 30, 40, [](int i) { return NumberedFrame(i); }));
        }
        return m_Numbered;
    }
    testsupport::TempFolder m_Folder;
    QString m_Numbered;
};

TEST_F(CompTremoryActionTest, ErrorsEndTheRunWithTheirTexts) {
    struct Case {
        const char* name;
        QString input, output;
        std::string error;
    };
    // Each row has one thing wrong and the rest valid, so the text can only come from that one
    // cause. The first row also fixes that the extension is compared with its case.
    const std::vector<Case> cases = {
        {"capital extension", Numbered(), File(QStringLiteral("OUT.MP4")), "Error - Unsuported codec"},
        {"no extension", Numbered(), File(QStringLiteral("out")), "Error - Unsuported codec"},
        {"missing input", File(QStringLiteral("none.mp4")), File(QStringLiteral("out.mp4")),
         "Error - Failed opening input file."},
        {"missing output folder", Numbered(), File(QStringLiteral("no/such/out.mp4")),
         "Error - Failed opening output file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompTremoryAction a = Action(c.input, c.output, 0, 10);
        RecordingProgress progress;
        a.Run(&progress);
        EXPECT_FALSE(a.succeeded);
        EXPECT_EQ(a.errorText, c.error);
        // A failed run must not leave a file under the output name, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(c.output));
    }
    // Without its module the reader cannot open anything.
    SetVideoIoModulePath(File(QStringLiteral("missing/liborvex_video_io.so")));
    // The clip was already written for the table above, so Numbered() only returns its path here,
    // while the module path is wrong.
    CompTremoryAction a = Action(Numbered(), File(QStringLiteral("out.mp4")), 0, 10);
    a.Run(nullptr);
    // Set back before the check, because the path is not part of the action and would otherwise
    // still hold for the tests that follow.
    SetVideoIoModulePath(QString());
    EXPECT_EQ(a.errorText, "Error - Failed opening input file.");
}

TEST_F(CompTremoryActionTest, FrameRangesPickTheFramesAfterTheReference) {
    struct Case {
        const char* name;
        int first, last;
        std::vector<int> written; // the input frames the output frames come from
    };
    // Frame "first" is the reference and is not written; the output holds first + 1 to last + 1,
    // so 10 to 10 gives frame 11 alone. With -1 the reading starts at frame 0, which becomes the
    // reference, and 2 - (-1) + 1 = 4 frames follow. The last row stops at frame 39, the end of
    // the clip.
    const std::vector<Case> cases = {
        {"10 to 10", 10, 10, {11}},
        {"-1 to 2: no seek", -1, 2, {1, 2, 3, 4}},
        {"past the end", 35, 100, {36, 37, 38, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = File(QStringLiteral("range.mp4"));
        // The rows share one output name. Without the removal, a run that writes nothing would be
        // judged by the frames of the row before.
        QFile::remove(out);
        CompTremoryAction a = Action(Numbered(), out, c.first, c.last);
        a.params.mode = 2;
        RecordingProgress progress;
        a.Run(&progress);
        EXPECT_TRUE(a.succeeded) << a.errorText;
        std::vector<int> numbers;
        for (const cv::Mat& f : ReadAllFrames(out))
            numbers.push_back(FrameNumber(f));
        // The first written frame has no difference added; the others carry the frame's
        // blocks amplified, still readable.
        EXPECT_EQ(numbers, c.written);
        ASSERT_FALSE(progress.positions.empty());
        EXPECT_EQ(progress.positions.front(), 0.f);
        // The end is reported as exactly 100 even in the row past the end, where only 4 of the 66
        // frames asked for exist.
        EXPECT_EQ(progress.positions.back(), 100.f);
        EXPECT_FALSE(QFileInfo::exists(a.GetTempPath()));
    }
}

TEST_F(CompTremoryActionTest, StillClipGreyModesAndCrop) {
    const QString still = File(QStringLiteral("still.mp4"));
    ASSERT_TRUE(WriteClip(still, 320, 240, 30, 12, [](int i) { return StillFrame(i); }));
    const std::vector<cv::Mat> input = ReadAllFrames(still);
    ASSERT_EQ(input.size(), 12u);
    struct Case {
        const char* name;
        int mode;
        int left, top, right, bottom;
        cv::Size size;
    };
    // A crop without width counts as none: right = left = 40 keeps 320 x 240. The last row gives
    // 240 - 40 = 200 by 180 - 20 = 160.
    const std::vector<Case> cases = {
        {"colour, frames diff", 2, 0, 0, 0, 0, {320, 240}},
        {"grey, frames diff, right = left is no crop", 1, 40, 10, 40, 200, {320, 240}},
        {"grey, max diff, cropped", 3, 40, 20, 240, 180, {200, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = File(QStringLiteral("still-out.avi"));
        QFile::remove(out);
        CompTremoryAction a = Action(still, out, 0, 20);
        a.params.mode = c.mode;
        a.params.cropRect = {c.left, c.top, c.right, c.bottom};
        a.Run(nullptr);
        ASSERT_TRUE(a.succeeded) << a.errorText;
        const std::vector<cv::Mat> frames = ReadAllFrames(out);
        // The range asks for 21 frames, but the clip has 12 and the first is the reference, which
        // leaves 11.
        ASSERT_EQ(frames.size(), 11u);
        for (const cv::Mat& f : frames) {
            ASSERT_EQ(f.size(), c.size);
            if (c.mode == 2) {
                // Nothing amplified: every frame as the first, which has no difference added.
                // The writer's colour conversion shifts all of them by about 2 levels.
                cv::Mat diff;
                cv::absdiff(f, frames.front(), diff);
                // Both frames went through the same writer, so its colour shift cancels out and
                // the bound can be tight.
                EXPECT_LE(cv::mean(diff)[0], 1.5);
                // Frame 1 of the input is the source of the first written frame. Here the colour
                // shift counts in full, hence the wider bound.
                cv::absdiff(f, input[1], diff);
                EXPECT_LE(cv::mean(diff)[0], 3.0);
            } else {
                // The grey modes also give a three-channel video, so grey shows as channels that
                // agree with each other.
                std::vector<cv::Mat> ch;
                cv::split(f, ch);
                // Equal up to the codec's colour rounding.
                EXPECT_LE(cv::norm(ch[0], ch[1], cv::NORM_INF), 4.0) << "three equal channels";
                EXPECT_LE(cv::norm(ch[1], ch[2], cv::NORM_INF), 4.0);
            }
        }
    }
}

TEST_F(CompTremoryActionTest, ResultIsMovedOrConvertedByFfmpeg) {
    const QString ffmpeg = FfmpegProgram();
    ASSERT_FALSE(ffmpeg.isEmpty());
    {
        SCOPED_TRACE("without ffmpeg: the written file itself");
        const QString out = File(QStringLiteral("plain.mp4"));
        CompTremoryAction a = Action(Numbered(), out, 0, 5);
        a.Run(nullptr);
        EXPECT_TRUE(a.succeeded);
        // The codec tells the two ways apart: mpeg4 is what the video writer produced, hevc below
        // is what the conversion makes of it.
        EXPECT_EQ(ProbeCodec(out), QStringLiteral("mpeg4"));
        EXPECT_FALSE(QFileInfo::exists(a.GetTempPath()));
    }
    {
        SCOPED_TRACE("with ffmpeg: HEVC");
        const QString out = File(QStringLiteral("hevc.mp4"));
        CompTremoryAction a = Action(Numbered(), out, 0, 5);
        a.params.ffmpegPath = ffmpeg;
        RecordingProgress progress;
        a.Run(&progress);
        EXPECT_TRUE(a.succeeded) << a.errorText;
        EXPECT_EQ(ProbeCodec(out), QStringLiteral("hevc"));
        EXPECT_FALSE(QFileInfo::exists(a.GetTempPath()));
        // The search compares exactly, so 50 itself has to be reported, not merely passed.
        const auto fifty = std::find(progress.positions.begin(), progress.positions.end(), 50.f);
        ASSERT_NE(fifty, progress.positions.end());
        EXPECT_EQ(progress.positions.back(), 100.f);
    }
    {
        SCOPED_TRACE("an existing output: no conversion");
        const QString out = File(QStringLiteral("existing.mp4"));
        // The content serves as a marker: any write to the output, by a move or by a conversion,
        // would change it.
        ASSERT_TRUE(testsupport::WriteBytes(out, "keep"));
        CompTremoryAction a = Action(Numbered(), out, 0, 5);
        a.params.ffmpegPath = ffmpeg;
        a.Run(nullptr);
        EXPECT_EQ(testsupport::ReadBytes(out), QByteArray("keep"));
        // The video was computed all the same and stays under its temporary name, so the work is
        // not lost.
        EXPECT_TRUE(QFileInfo::exists(a.GetTempPath()));
    }
    {
        SCOPED_TRACE("ffmpeg fails: the error, and the unconverted video stays");
        const QString script = File(QStringLiteral("failing-ffmpeg"));
        ASSERT_TRUE(testsupport::WriteBytes(script, "#!/bin/sh\nexit 1\n"));
        // The script must be executable, otherwise it could not be started and there would be no
        // exit code 1 to report.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString out = File(QStringLiteral("failed.mp4"));
        CompTremoryAction a = Action(Numbered(), out, 0, 5);
        a.params.ffmpegPath = script;
        a.Run(nullptr);
        EXPECT_FALSE(a.succeeded);
        // The text names the temporary file, since that is the only place where the computed video
        // can be found after the failure.
        EXPECT_EQ(a.errorText, "Error - FFmpeg conversion failed (exit code 1). The unconverted video is " +
                                   a.GetTempPath().toStdString() + ".");
        EXPECT_TRUE(QFileInfo::exists(a.GetTempPath()));
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(CompTremoryActionTest, CancelKeepsTheTemporaryVideoAndStillDetects) {
    const QString clip = File(QStringLiteral("vibration.mp4"));
    // 301 frames: one reference and 300 to write for the range 0 to 299, which asks for exactly
    // that many.
    ASSERT_TRUE(WriteClip(clip, 400, 300, 30, 301, VibrationFrame));
    const QString out = File(QStringLiteral("cancelled.mp4"));
    CompTremoryAction a = Action(clip, out, 0, 299);
    a.params.detectFrequency = true;
    a.params.detectPoint = kDiscRightEdge;
    RecordingProgress progress;
    // The position counts in percent of the 300 frames: 20 / 300 * 100 is about 6.67, reached with
    // the twentieth frame.
    progress.cancelAt = 20.f / 300.f * 100.f;
    a.Run(&progress);
    // Cancelling is no error: the run counts as succeeded, but the video stays under the temporary
    // name and the output is not created.
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.GetTempPath(), File(QStringLiteral("cancelled_tmp.mp4")));
    EXPECT_TRUE(QFileInfo::exists(a.GetTempPath()));
    EXPECT_FALSE(QFileInfo::exists(out));
    // The temporary file must be closed properly on cancelling, or its frames could not be read
    // back.
    EXPECT_EQ(ReadAllFrames(a.GetTempPath()).size(), 20u);
    // Twenty frames are too few lines for a peak, but the detection ran.
    EXPECT_NE(a.detectionStatus, Tremory::kDetectionNotRun);
}

TEST_F(CompTremoryActionTest, VibrationClipGivesFiveHertz) {
    const QString clip = File(QStringLiteral("vibration.mp4"));
    ASSERT_TRUE(WriteClip(clip, 400, 300, 30, 301, VibrationFrame));
    CompTremoryAction a = Action(clip, File(QStringLiteral("vibration-out.mp4")), 0, 300);
    a.params.detectFrequency = true;
    a.params.detectPoint = kDiscRightEdge;
    a.Run(nullptr);
    EXPECT_TRUE(a.succeeded) << a.errorText;
    EXPECT_EQ(a.detectionStatus, Tremory::kDetectionFound);
    EXPECT_NEAR(a.mainFrequency, 5.0, 0.05);
    ASSERT_EQ(a.possibleFrequencies.size(), 6u);
    // At 30 frames a second a motion of 25 Hz gives the same pictures as one of 5 Hz, as 30 - 5 =
    // 25, so it is offered as the first alternative.
    EXPECT_NEAR(a.possibleFrequencies[0], 25.0, 0.05);
}

TEST(TremoryTempPathTest, BesideTheOutputAndNeverTheInput) {
    EXPECT_EQ(MakeTempVideoPath(QStringLiteral("/v/out.mp4"), QStringLiteral("_tmp")),
              QStringLiteral("/v/out_tmp.mp4"));
    // The two leading slashes must survive; a path cleaned to a single slash would name another
    // place.
    EXPECT_EQ(MakeTempVideoPath(QStringLiteral("//share/v/out.mp4"), QStringLiteral("_tmp")),
              QStringLiteral("//share/v/out_tmp.mp4"));
    EXPECT_TRUE(CheckOutputExtension(QStringLiteral("/v/a.avi")));
    // Mixed case is refused just as capitals are.
    EXPECT_FALSE(CheckOutputExtension(QStringLiteral("/v/a.Mp4")));
}

// The input has the very name that the temporary video of clip.mp4 would get, so a number must be
// added to the temporary name.
TEST_F(CompTremoryActionTest, TemporaryVideoNeverOverwritesTheInput) {
    const QString input = File(QStringLiteral("clip_tmp.mp4"));
    ASSERT_TRUE(WriteClip(input, 320, 240, 30, 10, [](int i) { return NumberedFrame(i); }));
    // The whole content is kept for comparison, since a file of the same name alone would not show
    // that it was left untouched.
    const QByteArray before = testsupport::ReadBytes(input);
    const QString out = File(QStringLiteral("clip.mp4"));
    CompTremoryAction a = Action(input, out, 0, 5);
    a.Run(nullptr);
    EXPECT_TRUE(a.succeeded) << a.errorText;
    EXPECT_EQ(a.GetTempPath(), File(QStringLiteral("clip_tmp_1.mp4")));
    EXPECT_EQ(testsupport::ReadBytes(input), before);
    // The range 0 to 5 gives frames 1 to 6, read from the input while the temporary file was
    // written beside it.
    EXPECT_EQ(ReadAllFrames(out).size(), 6u);
}

} // namespace
