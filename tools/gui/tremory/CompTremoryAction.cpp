/*
 * Magnifies small movements in a video by adding to each frame the signed square of its difference
 * from an earlier one. A run reads the chosen frames, optionally stabilises, crops or greys them,
 * and writes the result to a temporary video beside the output, which ffmpeg then converts or a
 * rename puts in place. The frame state carries over from one step to the next, so frames must
 * pass in order. Block means for the frequency detection are gathered in the same loop and
 * evaluated after it. Failures end up in the error text.
 */
#include "tools/gui/tremory/CompTremoryAction.h"

#include "core/FileUtils.h"
#include "tools/gui/tremory/TremoryStabiliser.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

// The canonical path resolves links but is empty for a file that does not exist, as an output
// often does not yet; the cleaned absolute path stands in then.
QString ComparablePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsSameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && ComparablePath(a) == ComparablePath(b);
}

namespace {

// Grey or colour is one choice, the kind of reference another: modes 3 and 4 keep a held reference
// in TremoryFrameStep, the others compare with the previous frame.
bool IsGreyMode(int mode) {
    return mode == 1 || mode == 3;
}

// Whether the reader is asked to stop; a run without progress object never is.
bool Cancelled(IActionProgressObj* progress) {
    return progress && progress->IsCancelled();
}

void Report(IActionProgressObj* progress, float position) {
    if (progress)
        progress->SetPosition(position);
}

} // namespace

cv::Mat TremoryFrameStep(int mode, const cv::Mat& frame, TremoryFrameState& state) {
    cv::Mat out;
    // The first frame has nothing to be compared with and passes unchanged.
    if (state.previous.empty()) {
        out = frame.clone();
    } else {
        cv::Mat d;
        if (mode == 3 || mode == 4) {
            const cv::Mat e = frame - state.reference;
            // The held reference moves up to the previous frame once the difference shrinks, that
            // is, when the movement turns back: a last sum of 500 and a present one of 300 replace
            // it. Sums are compared by size without sign, for the first colour channel.
            if (std::abs(cv::sum(state.lastDiff)[0]) > std::abs(cv::sum(e)[0]))
                state.reference = state.previous.clone();
            d = frame - state.reference;
            state.lastDiff = d.clone();
        } else {
            d = frame - state.previous;
        }
        // Multiplying by the absolute value squares the difference but keeps its sign: a pixel
        // going from 97 to 100 becomes 109, one going from 104 to 100 becomes 84. This needs float
        // frames, as 8-bit ones would cut negative differences to 0.
        const cv::Mat amplified = d.mul(cv::abs(d));
        out = frame + amplified;
    }
    // A plain Mat assignment shares the pixels, so the state takes its own copy.
    state.previous = frame.clone();
    return out;
}

// Puts the suffix between title and extension: "/videos/out.mp4" with "_tmp" gives
// "/videos/out_tmp.mp4". A path that cannot be split gives an empty string, which
// CheckOutputExtension then refuses.
QString MakeTempVideoPath(const QString& path, const QString& suffix) {
    QString drive, folder, title, extension;
    if (!SplitPath(path, drive, folder, title, extension))
        return {};
    const QString name = title + suffix + extension;
    if (folder.isEmpty())
        return name;
    QString joined;
    JoinPath(drive + folder, name, joined);
    // A network path keeps its two leading slashes.
    if (path.startsWith(QStringLiteral("//")) && !joined.startsWith(QStringLiteral("//")))
        joined.prepend(u'/');
    return joined;
}

// The comparison respects case, so "MP4" is refused. A dot in a folder name does not help either:
// "a.b/clip" yields "b/clip".
bool CheckOutputExtension(const QString& path) {
    const int dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = path.mid(dot + 1);
    return extension == QStringLiteral("mp4") || extension == QStringLiteral("avi");
}

// An existing destination is left alone and reported as NotRun. The exit code stays -1 unless the
// process ended normally.
FfmpegOutcome ConvertWithFfmpeg(const QString& ffmpegPath, const QString& source, const QString& destination,
                                bool deleteSource, const std::function<bool()>& cancelled, int* exitCode) {
    if (exitCode)
        *exitCode = -1;
    if (!QFileInfo(source).isFile() || QFileInfo::exists(destination))
        return FfmpegOutcome::NotRun;
    QProcess ffmpeg;
    ffmpeg.setProgram(ffmpegPath);
    ffmpeg.setArguments({QStringLiteral("-i"), source, QStringLiteral("-vcodec"), QStringLiteral("libx265"),
                         QStringLiteral("-crf"), QStringLiteral("28"), destination});
    // x265 writes its progress on the standard streams; nobody reads them.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start();
    if (!ffmpeg.waitForStarted(30000))
        return FfmpegOutcome::Failed;
    // Waits in slices of 100 ms so that a cancel is noticed soon. The wait also returns false for
    // a process that is no longer running, hence the state check.
    while (!ffmpeg.waitForFinished(100)) {
        if (ffmpeg.state() == QProcess::NotRunning)
            break;
        if (cancelled && cancelled()) {
            // The process gets two seconds to end by itself before it is killed. The partial
            // destination is removed, the source stays.
            ffmpeg.terminate();
            if (!ffmpeg.waitForFinished(2000)) {
                ffmpeg.kill();
                ffmpeg.waitForFinished(5000);
            }
            QFile::remove(destination);
            return FfmpegOutcome::Cancelled;
        }
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit)
        return FfmpegOutcome::Failed;
    if (exitCode)
        *exitCode = ffmpeg.exitCode();
    // An exit code of 0 without a destination file still counts as a failure, so the source is not
    // deleted for nothing.
    if (ffmpeg.exitCode() != 0 || !QFileInfo::exists(destination))
        return FfmpegOutcome::Failed;
    if (deleteSource)
        QFile::remove(source);
    return FfmpegOutcome::Converted;
}

void CompTremoryAction::SetError(const std::string& text) {
    succeeded = false;
    errorText = text;
}

// OpenCV's exceptions become the error text; other exceptions pass through to the caller.
void CompTremoryAction::Run(IActionProgressObj* progress) {
    try {
        RunSteps(progress);
    } catch (const cv::Exception& e) {
        SetError(e.what());
    }
}

void CompTremoryAction::RunSteps(IActionProgressObj* progress) {
    const TremoryParams& p = params;
    Report(progress, 0);
    const QString input = QString::fromStdString(p.inputPath);
    const QString output = QString::fromStdString(p.outputPath);
    // Lies beside the output, so the closing rename stays within one folder. If the output is
    // out.mp4 and the input out_tmp.mp4, the loop below moves on to out_tmp_1.mp4.
    m_TempPath = MakeTempVideoPath(output, QStringLiteral("_tmp"));
    // The temporary video must never be the input it is made from.
    for (int i = 1; !m_TempPath.isEmpty() && ComparablePath(m_TempPath) == ComparablePath(input); ++i)
        m_TempPath = MakeTempVideoPath(output, QStringLiteral("_tmp_%1").arg(i));
    if (!CheckOutputExtension(m_TempPath)) {
        SetError("Error - Unsuported codec");
        return;
    }

    QString moduleError;
    std::unique_ptr<IVideoReader> reader = CreateVideoReader(moduleError);
    if (!reader || !reader->Open(p.inputPath, kVideoApiFfmpeg) || !reader->IsOpened()) {
        SetError("Error - Failed opening input file.");
        return;
    }
    const double fps = reader->Get(kCapFps);
    const int width = int(reader->Get(kCapFrameWidth));
    const int height = int(reader->Get(kCapFrameHeight));
    const int frameCount = int(reader->Get(kCapFrameCount));
    const bool crop = p.IsCropActive();
    const cv::Rect cropRect(
        std::min(p.cropRect.left, p.cropRect.right), std::min(p.cropRect.top, p.cropRect.bottom),
        std::abs(p.cropRect.right - p.cropRect.left), std::abs(p.cropRect.bottom - p.cropRect.top));
    const int outW = crop ? p.cropRect.right - p.cropRect.left : width;
    const int outH = crop ? p.cropRect.bottom - p.cropRect.top : height;
    if (p.firstFrame >= 0 && p.firstFrame < frameCount)
        reader->Set(kCapPosFrames, p.firstFrame);

    std::unique_ptr<IVideoWriter> writer = CreateVideoWriter(moduleError);
    if (!writer ||
        !writer->Open(m_TempPath.toStdString(), VideoFourcc('M', 'P', '4', 'V'), fps, outW, outH, true) ||
        !writer->IsOpened()) {
        SetError("Error - Failed opening output file.");
        return;
    }
    // Reading the reference consumes this frame, so the loop below starts with the one after it.
    cv::Mat reference;
    if (!reader->Read(reference) || reference.empty()) {
        writer->Release();
        SetError("Error - No data in input file.");
        return;
    }

    TremoryStabiliser stabiliser;
    stabiliser.width = outW;
    stabiliser.height = outH;
    stabiliser.cropActive = crop;
    bool stabilise = p.stabilise && !p.stabPoints.empty();
    if (stabilise) {
        if (p.stabPoints.size() > size_t(TremoryStabiliser::kMaxPoints)) {
            writer->Release();
            SetError("Error - Too many stabilization points.");
            return;
        }
        stabiliser.ScaleForHeight(reference.rows);
        // When Init fails, the run goes on without stabilising.
        stabilise = stabiliser.Init(reference.clone(), p.stabPoints);
    }
    const bool grey = IsGreyMode(p.mode);
    cv::Mat refImage = reference;
    if (grey)
        cv::cvtColor(reference, refImage, cv::COLOR_BGR2GRAY);
    TremoryFrameState state;
    // The reference gets the same grey, crop or zoom as the frames, since the subtraction needs
    // equal sizes and channels. Without a crop the zoom takes the middle: a width of 1920 and a
    // zoomWidth of 1800 leave 60 pixels on either side.
    if (crop) {
        refImage = refImage(cropRect).clone();
    } else if (stabilise) {
        stabiliser.SetZoomForOutput(outW, outH);
        const cv::Rect centre((outW - stabiliser.zoomWidth) / 2, (outH - stabiliser.zoomHeight) / 2,
                              stabiliser.zoomWidth, stabiliser.zoomHeight);
        cv::Mat zoomed;
        cv::resize(refImage(centre), zoomed, cv::Size(outW, outH), 0, 0, cv::INTER_LINEAR);
        refImage = zoomed;
    }
    refImage.convertTo(state.reference, CV_32F);
    // Zeros sum to 0, so the first comparison in TremoryFrameStep keeps the starting reference.
    state.lastDiff = cv::Mat::zeros(outH, outW, CV_8UC1);

    Tremory::FrequencyResult detection;
    bool detect = p.detectFrequency;
    if (detect) {
        detect = Tremory::PreCheckDetection(detection, p.firstFrame, p.lastFrame, width, height,
                                            p.detectPoint.x, p.detectPoint.y);
    }
    const cv::Rect area = Tremory::DetectionArea(width, height, p.detectPoint.x, p.detectPoint.y);
    std::vector<Tremory::BlockGrid> grids;

    if (!Cancelled(progress)) {
        int counter = p.firstFrame;
        int loopIndex = 0;
        cv::Mat read;
        while (reader->Read(read) && !read.empty()) {
            cv::Mat frame;
            read.convertTo(frame, CV_32F);
            if (stabilise)
                frame = stabiliser.StabiliseFrame(frame, loopIndex);
            // Must come before cropping and greying, because the detection area is given in
            // coordinates of the full picture.
            if (detect)
                Tremory::CollectBlockMeans(frame, area, width, height, grids);
            if (crop)
                frame = frame(cropRect).clone();
            if (grey) {
                cv::Mat g;
                cv::cvtColor(frame, g, cv::COLOR_BGR2GRAY);
                frame = g;
            }
            cv::Mat out = TremoryFrameStep(p.mode, frame, state);
            // The writer was opened for colour, so grey results go back to three channels.
            if (grey) {
                cv::Mat bgr;
                cv::cvtColor(out, bgr, cv::COLOR_GRAY2BGR);
                out = bgr;
            }
            cv::Mat eight;
            // The conversion rounds and limits to 0 to 255: an amplified 290 is written as 255, a
            // -16 as 0.
            out.convertTo(eight, CV_8U);
            writer->Write(eight);
            ++counter;
            // For frames 10 to 19 the counter is 13 after the third one, which reports 3 of 10, or
            // 30.
            Report(progress, float(counter - p.firstFrame) / float(p.lastFrame - p.firstFrame + 1) * 100.0f);
            if (counter > p.lastFrame || Cancelled(progress))
                break;
            ++loopIndex;
        }
    }
    if (detect) {
        Tremory::DetectFrequency(detection, grids, fps);
    }
    // Depends on the request, not on detect, so that the status of a detection refused by
    // PreCheckDetection reaches the caller too.
    if (p.detectFrequency) {
        mainFrequency = detection.mainFrequency;
        possibleFrequencies = detection.possibleFrequencies;
        detectionStatus = detection.detectionStatus;
    }
    reader->Release();
    // The video file is complete once the writer has let go of it, so this has to precede the
    // conversion and the rename.
    writer->Release();
    Report(progress, 100);
    if (Cancelled(progress))
        return;

    if (!p.ffmpegPath.isEmpty() && QFileInfo(p.ffmpegPath).isFile()) {
        Report(progress, 50);
        int exitCode = -1;
        const FfmpegOutcome outcome = ConvertWithFfmpeg(
            p.ffmpegPath, m_TempPath, output, true, [progress] { return Cancelled(progress); }, &exitCode);
        if (outcome == FfmpegOutcome::Converted) {
            Report(progress, 100);
        } else if (outcome == FfmpegOutcome::Failed) {
            // The unconverted video stays for the user.
            char code[32];
            std::snprintf(code, sizeof code, "%d", exitCode);
            SetError(std::string("Error - FFmpeg conversion failed (exit code ") + code +
                     "). The unconverted video is " + m_TempPath.toStdString() + ".");
        }
        return;
    }
    // Without an ffmpeg program the temporary video becomes the output. QFile::rename does not
    // overwrite, so an output that already exists ends in the error.
    if (!QFile::rename(m_TempPath, output))
        SetError("Error - Failed moving the output file.");
}
