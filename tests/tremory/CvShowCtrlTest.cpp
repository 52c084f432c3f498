// The video control over a placeholder of a test dialog, offscreen: fitting, opening, playing
// a range in a loop, the context menu, the painting by pixels, and drops.
#include "VideoFixture.h"

#include "core/texts/StrCommon.h"
#include "model/cells/DataCell.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tools/gui/tremory/CvShowCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace tremorytest;
using Tremory::CvShowCtrl;

namespace {

// Used as the placeholder's object name, in decimal digits, and passed to CreateControl() as a
// number; the two must agree.
constexpr int kPlaceholder = 2201;

using modaltest::AnswerMenuWith;

// grab() paints the widget anew for each call, so the colour is that of the current state.
// Coordinates are the widget's own, not the dialog's.
QColor Pixel(QWidget* w, int x, int y) {
    return QColor(w->grab().toImage().pixel(x, y));
}

// The control with the handlers that the window system calls in reach: a frame tick, a drop.
class TestCtrl : public CvShowCtrl {
public:
    using CvShowCtrl::dragEnterEvent;
    using CvShowCtrl::dropEvent;
    using CvShowCtrl::OnTimer;
};

class CvShowCtrlTest : public ::testing::Test {
protected:
    // The dialog with the placeholder at (10, 10) of the size, and the control over it.
    void Make(int width, int height) {
        // A second call in the same test deletes the earlier dialog with its child widgets, so
        // pointers taken from it must not be used afterwards; ctrl is set anew below.
        dialog = std::make_unique<QWidget>();
        dialog->resize(width + 20, height + 20);
        auto* placeholder = new QWidget(dialog.get());
        placeholder->setObjectName(QString::number(kPlaceholder));
        placeholder->setGeometry(10, 10, width, height);
        dialog->show();
        // The control is created only once the dialog is on screen, so that its place and its
        // painting can be checked at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ctrl = new TestCtrl;
        ctrl->CreateControl(dialog.get(), kPlaceholder);
    }
    // Unlike a bare WriteClip() it returns the path, which rules out ASSERT: a failed write is
    // recorded and the test goes on.
    QString Clip(const QString& name, int width, int height, double fps, int frames,
                 const std::function<cv::Mat(int)>& draw) {
        const QString path = m_Folder.file(name);
        EXPECT_TRUE(WriteClip(path, width, height, fps, frames, draw));
        return path;
    }
    // Written anew at each call. The frames are numbered 0 to 39, which FrameNumber() reads back
    // from the picture.
    QString Numbered() {
        return Clip(QStringLiteral("numbered.mp4"), 320, 240, 30, 40, [](int i) { return NumberedFrame(i); });
    }
    testsupport::TempFolder m_Folder;
    std::unique_ptr<QWidget> dialog;
    TestCtrl* ctrl = nullptr;
};

TEST_F(CvShowCtrlTest, FramesAreLetterboxedAndMapBack) {
    {
        SCOPED_TRACE("the client's size: unscaled");
        Make(320, 240);
        EXPECT_EQ(ctrl->geometry(), QRect(10, 10, 320, 240));
        ASSERT_TRUE(ctrl->SetSource(Numbered()));
        EXPECT_EQ(ctrl->GetDisplayRect(), QRect(0, 0, 320, 240));
        EXPECT_EQ(ctrl->GetFrame().cols, 320);
        for (const QPoint& p : {QPoint(0, 0), QPoint(17, 33), QPoint(319, 239)})
            EXPECT_EQ(ctrl->ClientToFrame(p), p);
        // Opening already shows the first frame, without playback being started.
        EXPECT_EQ(FrameNumber(ctrl->GetFrame()), 0);
    }
    {
        SCOPED_TRACE("640 x 360 in 400 x 400: bars above and below");
        Make(400, 400);
        const QString wide = Clip(QStringLiteral("wide.mp4"), 640, 360, 30, 5,
                                  [](int) { return cv::Mat(360, 640, CV_8UC3, cv::Scalar(0, 200, 0)); });
        ASSERT_TRUE(ctrl->SetSource(wide));
        const QRect d = ctrl->GetDisplayRect();
        // The width decides: 400 / 640 = 0.625, so the height is 360 * 0.625 = 225. The remaining
        // 175 rows are halved to 87.5, and the picture starts at row 88.
        EXPECT_EQ(d, QRect(0, 88, 400, 225));
        EXPECT_EQ(ctrl->ClientToFrame(d.topLeft()), QPoint(0, 0));
        // Left plus width is used because QRect::right() is one less. The outer corner maps to
        // (640, 360), one past the last pixel of the frame.
        EXPECT_EQ(ctrl->ClientToFrame(QPoint(d.left() + d.width(), d.top() + d.height())), QPoint(640, 360));
        EXPECT_EQ(Pixel(ctrl, 200, 40), QColor(0, 0, 0)) << "the bar above";
        EXPECT_EQ(Pixel(ctrl, 200, 360), QColor(0, 0, 0)) << "the bar below";
        // The picture covers rows 88 to 312. The bounds are loose because the codec does not
        // return the green of 200 exactly.
        EXPECT_GT(Pixel(ctrl, 200, 200).green(), 180) << "the picture";
        EXPECT_LT(Pixel(ctrl, 200, 200).red(), 40);
    }
}

TEST_F(CvShowCtrlTest, OpeningShortFilesNoVideoAndBeforeCreation) {
    // This control never gets a CreateControl() call, so opening must throw before it looks at the
    // path.
    CvShowCtrl loose;
    try {
        loose.SetSource(QStringLiteral("/x.mp4"));
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const OrvexException& e) {
        EXPECT_EQ(e.GetText(), QStringLiteral("SetSource failed! First call CreateControl()."));
    }
    Make(200, 150);
    ctrl->SetEmptyText(QStringLiteral("Drop a video here"));
    const QString two =
        Clip(QStringLiteral("two.mp4"), 320, 240, 30, 2, [](int i) { return NumberedFrame(i); });
    // A clip of two frames is refused by the return value, whereas a file that is no video,
    // further down, ends in an exception. Callers have to handle both.
    EXPECT_FALSE(ctrl->SetSource(two));
    EXPECT_FALSE(ctrl->IsLoaded());
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    const QImage empty = ctrl->grab().toImage();
    empty.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/video-control-empty.png"));
    // The corner lies away from the text and shows the plain background of an empty control.
    EXPECT_EQ(QColor(empty.pixel(2, 2)), QColor(180, 180, 180));
    int dark = 0;
    // A band around the middle row 75 of the 150. The background has a grey value of 180, so
    // values below 100 can only come from the text; counting them avoids depending on a font.
    for (int y = 60; y < 90; ++y)
        for (int x = 20; x < 180; ++x)
            dark += qGray(empty.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the empty text in black";

    const QString text = m_Folder.file(QStringLiteral("text.mp4"));
    // The extension is that of a video, so the failure must come from the content.
    ASSERT_TRUE(testsupport::WriteBytes(text, "no video"));
    try {
        ctrl->SetSource(text);
        ADD_FAILURE() << "no exception";
    } catch (const OrvexException& e) {
        EXPECT_EQ(e.GetText(), QStringLiteral("SetSource failed! Failed open video file."));
    }
    EXPECT_FALSE(ctrl->IsLoaded());
}

TEST_F(CvShowCtrlTest, RangePlaysInALoopAndClicksStopAndGoOn) {
    Make(320, 240);
    ASSERT_TRUE(ctrl->SetSource(Numbered()));
    // The last frame of the clip is 39, so an end of 40 is one too far. The next call has its
    // start after its end.
    EXPECT_FALSE(ctrl->SetSelection(5, 40));
    EXPECT_FALSE(ctrl->SetSelection(12, 11));
    ASSERT_TRUE(ctrl->SetSelection(10, 20));
    // A selection moves to its first frame at once, before any playback.
    EXPECT_EQ(FrameNumber(ctrl->GetFrame()), 10);
    ctrl->StartPlayback();
    std::vector<int> seen;
    const bool looped = QTest::qWaitFor(
        [&] {
            const int n = FrameNumber(ctrl->GetFrame());
            // Only changes are recorded, so the polling may look at one frame several times
            // without filling the list.
            if (seen.empty() || seen.back() != n)
                seen.push_back(n);
            // The loop is proven by 20 followed directly by the start of the range. 11 is accepted
            // as well as 10, because the polling may miss a frame.
            for (size_t i = 1; i < seen.size(); ++i)
                if (seen[i - 1] == 20 && seen[i] <= 11)
                    return true;
            return false;
        },
        30000);
    EXPECT_TRUE(looped);
    for (int n : seen) {
        EXPECT_GE(n, 10);
        // The bound allows one frame beyond the selected end of 20.
        EXPECT_LE(n, 21);
    }
    // 1000 ms / 30 = 33.3, cut to whole milliseconds.
    EXPECT_EQ(ctrl->GetTimerInterval(), 33);

    // A click stops; the second goes on from the current frame.
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint(100, 100));
    // The playback need not have stopped when the click returns, so the state is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctrl->IsPlaying(); }, 5000));
    const int stoppedAt = FrameNumber(ctrl->GetFrame());
    // About three frame intervals of 33 ms, time enough for a running playback to show another
    // frame.
    QTest::qWait(100);
    EXPECT_EQ(FrameNumber(ctrl->GetFrame()), stoppedAt) << "stays while stopped";
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameNumber(ctrl->GetFrame()) != stoppedAt; }, 5000));
    const int next = FrameNumber(ctrl->GetFrame());
    // Normally the next frame follows, as 15 then 16. If the click fell on the end of the range,
    // the playback wraps: 20, then 10 or 11.
    EXPECT_TRUE(next == stoppedAt + 1 || (stoppedAt >= 20 && next <= 11)) << stoppedAt << " then " << next;
    ctrl->StopPlayback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctrl->IsPlaying(); }, 5000));

    // Half a frame a second plays one frame a second.
    const QString slow =
        Clip(QStringLiteral("slow.mp4"), 320, 240, 0.5, 4, [](int i) { return NumberedFrame(i); });
    ASSERT_TRUE(ctrl->SetSource(slow));
    ctrl->StartPlayback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctrl->IsPlaying(); }, 5000));
    // 0.5 frames a second would need 2000 ms; the interval is held at 1000.
    EXPECT_EQ(ctrl->GetTimerInterval(), 1000);
    ctrl->StopPlayback();
}

TEST_F(CvShowCtrlTest, CloseFromTheMenuEmptiesAndTheButtonStaysHidden) {
    Make(320, 240);
    int clicks = 0;
    ctrl->SetButton(
        true, [&] { ++clicks; }, QStringLiteral("Run Demo"));
    QPushButton* button = ctrl->GetButton();
    ASSERT_TRUE(button->isVisible());
    // Centred across: (320 - 100) / 2 = 110. Its top is 120 - 15 + 60 = 165, which puts it 60
    // below the middle.
    EXPECT_EQ(button->geometry(), QRect(110, 240 / 2 - 15 + 60, 100, 30));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(ctrl->SetSource(Numbered()));
    EXPECT_FALSE(button->isVisible());
    // The answer has to be arranged before the click, since an open menu keeps the click from
    // returning.
    AnswerMenuWith({Qt::Key_Down, Qt::Key_Return});
    QTest::mouseClick(ctrl, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_FALSE(ctrl->IsLoaded());
    EXPECT_TRUE(ctrl->GetSourcePath().isEmpty());
    // Closing the video does not bring the button back, although the control is empty again.
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(Pixel(ctrl, 5, 5), QColor(180, 180, 180));
}

TEST_F(CvShowCtrlTest, ProgressInformationAndTheCrossArePainted) {
    Make(400, 300);
    const QString clip = Clip(QStringLiteral("vibration.mp4"), 400, 300, 30, 20, VibrationFrame);
    ASSERT_TRUE(ctrl->SetSource(clip));
    ctrl->SetShowInformation(true);
    ASSERT_TRUE(ctrl->SetSelection(10, 19));
    const double progress = ctrl->GetProgress();
    // The selection moves to frame 10 of 20, and 10 / 20 = 0.5. The progress refers to the whole
    // clip, not to the selection.
    EXPECT_DOUBLE_EQ(progress, 0.5);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    const QImage shot = ctrl->grab().toImage();
    shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/video-control.png"));
    const int end = int(400 * progress);
    // The bar takes rows 293 to 299. Column 200 is still filled and 202 is not; the column between
    // is left open.
    for (int row = 300 - 7; row < 300; ++row) {
        EXPECT_EQ(QColor(shot.pixel(0, row)), QColor(40, 125, 205)) << row;
        EXPECT_EQ(QColor(shot.pixel(end, row)), QColor(40, 125, 205)) << row;
        EXPECT_EQ(QColor(shot.pixel(end + 2, row)), QColor(0, 0, 0)) << row;
    }
    EXPECT_EQ(QColor(shot.pixel(0, 300 - 8)), QColor(0, 0, 0)) << "seven rows only";
    // "400x300 (30fps)" in white at the top left.
    int white = 0;
    // The text is counted by bright pixels instead of compared, so the check does not hang on one
    // font.
    for (int y = 0; y < 20; ++y)
        for (int x = 4; x < 120; ++x)
            white += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(white, 30);
    EXPECT_EQ(QColor(shot.pixel(200, 20)), QColor(0, 0, 0)) << "no text beyond the line";

    // A read that fails (the file cut short under the player) stops it, and the cross shows.
    const QString cut = m_Folder.file(QStringLiteral("cut.mp4"));
    // A copy is cut, so the clip itself stays whole.
    ASSERT_TRUE(QFile::copy(clip, cut));
    ASSERT_TRUE(ctrl->SetSource(cut));
    {
        // The block closes the file before the ticks begin, so that the new length is in force
        // when the player reads on.
        QFile file(cut);
        ASSERT_TRUE(file.resize(file.size() / 3));
    }
    // Ticks as the timer gives them, until a read fails.
    for (int i = 0; i < 20 && !ctrl->IsEnded(); ++i)
        ctrl->OnTimer(CvShowCtrl::kFrameTimer);
    // The clip has 20 frames, so 20 ticks are enough to meet the cut.
    ASSERT_TRUE(ctrl->IsEnded());
    const QImage ended = ctrl->grab().toImage();
    // Each diagonal passes within a pixel of the computed place.
    auto onLine = [&](int x, double y) {
        // One row of tolerance up and down for the rounding of the line drawing.
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(ended.pixel(x, int(std::lround(y)) + dy)) == QColor(40, 125, 205))
                return true;
        return false;
    };
    // The picture's corners are (0, 0) and (399, 299), so column 100 meets the line at 100 * 299 /
    // 399, about row 75.
    EXPECT_TRUE(onLine(100, 100 * 299.0 / 399)) << "on the diagonal";
    EXPECT_TRUE(onLine(300, (399 - 300) * 299.0 / 399)) << "on the other diagonal";
    // In column 300 the lines pass near rows 225 and 74, so row 150 is far from both.
    EXPECT_FALSE(onLine(300, 150)) << "nowhere else";
    ended.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/video-control-ended.png"));
}

TEST_F(CvShowCtrlTest, DroppedPathReachesTheHandlerWhole) {
    // Drops need neither CreateControl() nor a video, only the handler.
    TestCtrl target;
    QStringList got;
    target.SetDropHandler([&](const QStringList& paths) { got = paths; });
    // 310 characters, more than a buffer of 256 or 260 would hold. The file need not exist, as the
    // handler only receives the path.
    const QString longPath = QStringLiteral("/") + QString(300, u'd') + QStringLiteral("/clip.mp4");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(longPath), QUrl::fromLocalFile(QStringLiteral("/b.mov"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    target.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    target.dropEvent(&drop);
    // All paths arrive, in the order in which they were dropped.
    EXPECT_EQ(got, QStringList({longPath, QStringLiteral("/b.mov")}));
}

} // namespace
