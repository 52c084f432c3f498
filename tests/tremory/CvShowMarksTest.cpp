// The marks of the video control, set with the mouse while Ctrl and Shift are pressed by key
// events: stabilisation points, the frequency point with its area, the crop; their painting and
// their place after a resize.
#include "VideoFixture.h"

#include "core/gui/KeyState.h"
#include "support/TestSupport.h"
#include "tools/gui/tremory/CvShowCtrl.h"
#include "tools/gui/tremory/FrequencyDetection.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

using namespace tremorytest;
using Tremory::CvShowCtrl;

namespace {

constexpr int kMarksPlaceholder = 2201;
const QColor kBlack(0, 0, 0);

// The frame and the control are both 400 x 300, so client and frame coordinates are equal until a
// test resizes the control.
class CvShowMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(420, 320);
        auto* placeholder = new QWidget(&dialog);
        placeholder->setObjectName(QString::number(kMarksPlaceholder));
        placeholder->setGeometry(10, 10, 400, 300);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ctrl = new CvShowCtrl;
        ctrl->CreateControl(&dialog, kMarksPlaceholder);
        // A grey picture, so that the marks and their shadows stand out.
        const QString clip = m_Folder.file(QStringLiteral("grey.mp4"));
        ASSERT_TRUE(WriteClip(clip, 400, 300, 30, 5,
                              [](int) { return cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(128)); }));
        ASSERT_TRUE(ctrl->SetSource(clip));
        // The control gets the focus because the tests send it key events.
        ctrl->setFocus();
        // The key state starts following key events at its first query.
        (void)IsCtrlKeyDown();
    }
    // Runs after a failed ASSERT too, so that no key stays held in the key state when the next
    // test starts.
    void TearDown() override { Keys({}, false); }
    // Presses (or releases) the keys, as the key state follows key events; the mouse events
    // carry the held modifiers, as the window system's do.
    void Keys(std::initializer_list<Qt::Key> keys, bool down) {
        for (Qt::Key k : keys) {
            // Tells only Shift from Control: any other key would be taken for Control.
            const Qt::KeyboardModifier mod = k == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
            if (down) {
                // The modifier is added before the press is sent and removed before the release,
                // so each event carries the state after it.
                m_Mods |= mod;
                QTest::keyPress(ctrl, k, m_Mods);
            } else {
                m_Mods &= ~Qt::KeyboardModifiers(mod);
                QTest::keyRelease(ctrl, k, m_Mods);
            }
        }
        // An empty list with down = false means "release everything", whatever was pressed before.
        // Both keys are released even if not held.
        if (!down && keys.size() == 0) {
            for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control})
                QTest::keyRelease(ctrl, k);
            m_Mods = {};
        }
    }
    void Click(QPoint at) { QTest::mouseClick(ctrl, Qt::LeftButton, m_Mods, at); }
    // The buttons are those held after the event, as Qt defines it: the left one for a press or a
    // move, none for a release.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), ctrl->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, m_Mods);
        QApplication::sendEvent(ctrl, &e);
    }
    Qt::KeyboardModifiers m_Mods;
    testsupport::TempFolder m_Folder;
    // Declared after the folder and thus destroyed before it, so the dialog's widgets are gone
    // when the folder with the clip is removed.
    QWidget dialog;
    CvShowCtrl* ctrl = nullptr;
};

TEST_F(CvShowMarksTest, StabilisationPointsAddRemoveAndClamp) {
    ctrl->SetStabilizationMode(true);
    EXPECT_EQ(ctrl->GetMarkerRadius(), 15) << "ceil(1 x 30 x 0.5)";
    Keys({Qt::Key_Shift}, true);
    // Four points are the limit. A further click on a free spot is ignored and does not replace an
    // earlier point.
    for (QPoint p : {QPoint(50, 50), QPoint(150, 50), QPoint(250, 50), QPoint(350, 50), QPoint(200, 200)})
        Click(p);
    EXPECT_EQ(ctrl->GetStabilizationPoints().size(), 4u) << "the fifth adds nothing";
    // About 7 pixels from (150, 50) and so within the marker radius of 15: the click removes that
    // point and adds none.
    Click(QPoint(155, 45));
    EXPECT_EQ(ctrl->GetStabilizationPoints(), (std::vector<QPoint>{{50, 50}, {250, 50}, {350, 50}}));
    // Three points are left, so this one is added. The left edge allows no x below 15 and the
    // bottom no y above 300 - 15 = 285.
    Click(QPoint(2, 298));
    EXPECT_EQ(ctrl->GetStabilizationPoints().back(), QPoint(15, 285)) << "clamped by the marker radius";
    Keys({}, false);
    EXPECT_FALSE(ctrl->IsPlaying()) << "no click toggled the playback";
    // Switching on again clears them.
    ctrl->SetStabilizationMode(true);
    EXPECT_TRUE(ctrl->GetStabilizationPoints().empty());
}

TEST_F(CvShowMarksTest, FrequencyPointKeepsItsAreaInsideTheFrame) {
    // Coordinates of zero or less stand for "no point".
    EXPECT_LE(ctrl->GetFrequencyPoint().x(), 0);
    EXPECT_LE(ctrl->GetFrequencyPoint().y(), 0);
    ctrl->SetFrequencyMode(true, Tremory::DetectionAreaSide);
    Keys({Qt::Key_Control}, true);
    // Near the lower left corner, where an area centred on the click would stick out on two sides.
    Click(QPoint(5, 290));
    const QPoint p = ctrl->GetFrequencyPoint();
    const int side = Tremory::DetectionAreaSide(400, 300);
    EXPECT_GE(p.x() - side / 2, 0);
    EXPECT_LE(p.x() + side / 2, 400);
    EXPECT_GE(p.y() - side / 2, 0);
    EXPECT_LE(p.y() + side / 2, 300);
    // With a side of 200 the centre can only lie from 100 to 300 across and from 100 to 200 down.
    EXPECT_EQ(ctrl->GetFrequencyArea().Width(), 200);
    // A click inside the area removes the point.
    Click(p + QPoint(20, -20));
    EXPECT_LE(ctrl->GetFrequencyPoint().x(), 0);
    EXPECT_EQ(ctrl->GetFrequencyArea().Width(), 0);
}

TEST_F(CvShowMarksTest, CropDragCountsOnlyWithBothKeysHeld) {
    ctrl->SetCropMode(true);
    Keys({Qt::Key_Control, Qt::Key_Shift}, true);
    Send(QEvent::MouseButtonPress, {300, 220}, Qt::LeftButton);
    Send(QEvent::MouseMove, {60, 40}, Qt::LeftButton);
    // The keys go up while the button is still down, so the drag must not count at its release.
    Keys({}, false);
    Send(QEvent::MouseButtonRelease, {60, 40}, Qt::NoButton);
    EXPECT_TRUE(ctrl->IsCropEmpty()) << "released after the keys";

    Keys({Qt::Key_Control, Qt::Key_Shift}, true);
    // Dragged from the lower right to the upper left; the rectangle below must come out with its
    // sides in order.
    Send(QEvent::MouseButtonPress, {300, 220}, Qt::LeftButton);
    Send(QEvent::MouseMove, {60, 40}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {60, 40}, Qt::NoButton);
    EXPECT_FALSE(ctrl->IsCropEmpty());
    const platform::ui::RECT r = ctrl->GetCropRect();
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 220);

    // Along one line: still a crop.
    Send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    Send(QEvent::MouseMove, {250, 100}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {250, 100}, Qt::NoButton);
    EXPECT_FALSE(ctrl->IsCropEmpty());
    // A crop without height is kept with top = bottom = 100, so IsCropEmpty() says nothing about
    // the area: code that needs one must check the sides itself.
    EXPECT_EQ(ctrl->GetCropRect().top, ctrl->GetCropRect().bottom);
    Keys({}, false);
    // Leaving the mode also drops the crop.
    ctrl->SetCropMode(false);
    EXPECT_TRUE(ctrl->IsCropEmpty());
}

TEST_F(CvShowMarksTest, ResizeKeepsTheMarksOnThePicture) {
    ctrl->SetStabilizationMode(true);
    Keys({Qt::Key_Shift}, true);
    Click(QPoint(100, 100));
    Keys({}, false);
    // Twice the size in both directions: the radius goes from 15 to 30, and the client point from
    // (100, 100) to (200, 200).
    ctrl->resize(800, 600);
    ctrl->RefitToWindow();
    EXPECT_EQ(ctrl->GetMarkerRadius(), 30) << "grows with the picture";
    EXPECT_EQ(ctrl->GetStabilizationClientPoints().front(), QPoint(200, 200));
    EXPECT_EQ(ctrl->GetStabilizationPoints().front(), QPoint(100, 100)) << "the same frame pixel";
    ctrl->resize(200, 150);
    ctrl->RefitToWindow();
    // Half the original size would call for a smaller radius, but the largest one reached is kept.
    // The points do follow: 100 * 0.5 = 50.
    EXPECT_EQ(ctrl->GetMarkerRadius(), 30) << "kept when shrinking";
    EXPECT_EQ(ctrl->GetStabilizationClientPoints().front(), QPoint(50, 50));
    EXPECT_EQ(ctrl->GetStabilizationPoints().front(), QPoint(100, 100));
}

TEST_F(CvShowMarksTest, MarksArePaintedWithTheirShadows) {
    // The order is frequency, crop, stabilisation.
    ctrl->SetHintTexts(QStringLiteral("Ctrl-click the spot"), QStringLiteral("Drag the crop"),
                       QStringLiteral("Shift-click stable points"));
    ctrl->SetFrequencyMode(true, Tremory::DetectionAreaSide);
    ctrl->SetCropMode(true);
    ctrl->SetStabilizationMode(true);
    // With all three modes on, the held keys decide which mark is set: Ctrl the frequency point,
    // both the crop, Shift a stabilisation point. The keys are released in between so that no
    // gesture is taken for another.
    Keys({Qt::Key_Control}, true);
    Click(QPoint(200, 150));
    Keys({}, false);
    Keys({Qt::Key_Control, Qt::Key_Shift}, true);
    Send(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton);
    Send(QEvent::MouseMove, {360, 270}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {360, 270}, Qt::NoButton);
    Keys({}, false);
    Keys({Qt::Key_Shift}, true);
    Click(QPoint(330, 80));
    Keys({}, false);

    const QImage plain = ctrl->grab().toImage();
    // The green area 200 wide around (200, 150), its shadow one pixel right and down.
    EXPECT_EQ(QColor(plain.pixel(100, 150)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(plain.pixel(101, 151)), kBlack);
    // The upper edge: 150 - 200 / 2 = 50.
    EXPECT_EQ(QColor(plain.pixel(200, 50)), QColor(0, 255, 0));
    // The blue crop from (40, 30) to (360, 270).
    EXPECT_EQ(QColor(plain.pixel(40, 200)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(plain.pixel(41, 201)), kBlack);
    EXPECT_EQ(QColor(plain.pixel(360, 200)), QColor(0, 0, 255));
    // The white circle of radius 15 around (330, 80), smoothed: its left edge, and its shadow
    // one pixel right and down at its right edge.
    int brightest = 0, darkest = 255;
    // The left edge is at 330 - 15 = 315, searched with two pixels to each side because smoothing
    // spreads the line.
    for (int x = 313; x <= 317; ++x)
        brightest = std::max(brightest, qGray(plain.pixel(x, 80)));
    // The right edge is at 345 and its shadow at 346, one row lower.
    for (int x = 344; x <= 348; ++x)
        darkest = std::min(darkest, qGray(plain.pixel(x, 81)));
    EXPECT_GT(brightest, 170) << "well above the grey 128";
    EXPECT_LT(darkest, 80);
    // The circle is not filled; the small tolerance is for the codec.
    EXPECT_LT(std::abs(qGray(plain.pixel(330, 80)) - 128), 8) << "the picture inside the circle";
    // No hint without a key held.
    int white = 0;
    for (int x = 120; x < 280; ++x)
        white += plain.pixel(x, 150) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(white, 0);
    // The stabilisation hint while Shift is held.
    Keys({Qt::Key_Shift}, true);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    const QImage hinted = ctrl->grab().toImage();
    hinted.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/video-marks.png"));
    // The picture is already taken, so releasing the keys cannot remove the hint from it.
    Keys({}, false);
    white = 0;
    // A band around the middle row 150, inside the crop and away from its blue lines. Only pure
    // white counts, which the grey picture does not contain.
    for (int y = 135; y < 165; ++y)
        for (int x = 60; x < 340; ++x)
            white += hinted.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 30);
}

} // namespace
