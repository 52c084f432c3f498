// The time slider offscreen: its range and least width, its texts compared with the same texts
// drawn where the layout puts them, the two drags with their pushes and clamps, the callback,
// the hand cursor over the labels and the disabled look.
#include "GraphWndTestSupport.h"

#include "controls/DrawPrimitives.h"
#include "core/NumberText.h"
#include "graphs/controls/TimeSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr int kTimeSliderWidth = 400;
constexpr int kTimeSliderHeight = 90;
constexpr COLORREF kBar = 0xCD7D28;
constexpr COLORREF kSelection = 0xFF9B31;
constexpr COLORREF kLabelText = 0xFFFFFF;
constexpr COLORREF kDuration = 0x505050;
constexpr COLORREF kDisabled = 0xA0A0A0;

QRgb TimeSliderRgb(COLORREF c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

struct SliderFixture {
    QWidget parent;
    CTimeSlider* slider = new CTimeSlider;
    int callbacks = 0;

    SliderFixture() {
        parent.resize(kTimeSliderWidth + 20, kTimeSliderHeight + 20);
        slider->SetColors(kBar, 0x000000, kSelection, kLabelText, kDuration, kDisabled);
        EXPECT_TRUE(slider->Create(&parent, {10, 10, 10 + kTimeSliderWidth, 10 + kTimeSliderHeight}, 1201));
        slider->onSelection = [this] { ++callbacks; };
    }
    QSize TextSize(const QString& text) const {
        QImage scratch = MakeOffscreenImage(10, 10);
        QPainter painter(&scratch);
        Dc dc(painter);
        return GetTextSize(&dc, slider->GetFont(), text);
    }
    QImage Grab() const { return slider->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The layout as the control computes it from its font.
    int BarTop() const { return slider->GetTextHeight() / 2 + slider->GetFromHandleRect().bottom; }
    int BarBottom() const { return BarTop() + slider->GetTextHeight() / 3 + 4; }
    int TextTop() const { return BarBottom() + 4; }

    void Send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(point), slider->mapToGlobal(QPointF(point)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    // Press on the point, move through the points, release on the last one.
    void Drag(QPoint press, std::initializer_list<QPoint> moves) {
        Grab(); // the handles are where they were last painted
        const int before = callbacks;
        Send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QPoint last = press;
        for (QPoint p : moves) {
            Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
            last = p;
        }
        EXPECT_EQ(callbacks, before) << "no callback before the release";
        Send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    }
};

QPoint TimeSliderCentre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The pixels of the box in the two images are the same.
int DifferentPixels(const QImage& a, const QImage& b, const RECT& box) {
    int n = 0;
    for (int y = std::max(0, box.top); y < std::min(a.height(), box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(a.width(), box.right); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The text drawn alone where the slider draws its scale and duration texts, on its background.
void ExpectScaleText(const SliderFixture& f, const QImage& shot, const QString& text, POINT anchor,
                     int horizontal, COLORREF colour) {
    SCOPED_TRACE(text.toStdString());
    QImage reference(shot.size(), QImage::Format_RGB32);
    reference.fill(f.slider->palette().color(QPalette::Button));
    RECT box{};
    {
        QPainter painter(&reference);
        Dc dc(painter);
        DrawTextAligned(&dc, text, anchor, colour, f.slider->GetFont(), horizontal, 1, false, &box);
        DrawTextAligned(&dc, text, anchor, colour, f.slider->GetFont(), horizontal, 1, false, nullptr);
    }
    ASSERT_GT(box.right - box.left, 4);
    EXPECT_EQ(DifferentPixels(shot, reference, box), 0);
}

// The end label: its box filled and its text centred, as drawn alone.
void ExpectLabel(const SliderFixture& f, const QImage& shot, const RECT& handle, const QString& text) {
    SCOPED_TRACE(text.toStdString());
    QImage reference(shot.size(), QImage::Format_RGB32);
    reference.fill(f.slider->palette().color(QPalette::Button));
    QSize size;
    RECT box{handle.left, handle.top, handle.right, 0};
    {
        QPainter painter(&reference);
        Dc dc(painter);
        size = GetTextSize(&dc, f.slider->GetFont(), text);
        box.bottom = box.top + size.height() + 2;
        FillRoundRect(&dc, box, kSelection, 2, 255);
        DrawTextInRect(&dc, text, box, kLabelText, f.slider->GetFont(), 0, 2, 2, false, nullptr);
    }
    EXPECT_EQ(box.right - box.left, size.width() + 8);
    EXPECT_EQ(DifferentPixels(shot, reference, box), 0);
}

TEST(TimeSliderTest, DurationsReadAsMinutesAndSecondsWithGroupedHours) {
    struct Case {
        int seconds;
        QString text;
    } cases[] = {
        {0, QStringLiteral("00:00")},
        {59, QStringLiteral("00:59")},
        {60, QStringLiteral("01:00")},
        {75, QStringLiteral("01:15")},
        {3600, QStringLiteral("1:00:00")},
        {3725, QStringLiteral("1:02:05")},
        {3600 * 1000 + 61, FormatIntGrouped(1000) + QStringLiteral(":01:01")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimeSlider::FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(TimeSliderTest, RangeRaisesTheLeastWidthToOneSecondAndShowsTheLength) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 0, 2000, 10);
    EXPECT_EQ(f.slider->GetMinWidth(), 25);
    EXPECT_EQ(f.slider->GetSelectionFrom(), 0);
    EXPECT_EQ(f.slider->GetSelectionTo(), 999); // limited to the last position
    const QImage shot = f.Grab();

    // The block sits at the bottom of the drawing area (one pixel in from the client's).
    const int t = f.slider->GetTextHeight();
    const int hh = f.TextSize(QStringLiteral("00")).height();
    ASSERT_GT(t, 0);
    EXPECT_EQ(f.slider->GetFromHandleRect().top, kTimeSliderHeight - 1 - ((5 + t / 2 + hh) * 2 + (t / 3 + 4)));
    // The end labels stay inside the drawing area.
    EXPECT_EQ(f.slider->GetFromHandleRect().left, 0);
    EXPECT_EQ(f.slider->GetToHandleRect().right, kTimeSliderWidth - 1);
    EXPECT_EQ(f.slider->PositionToPixel(999), kTimeSliderWidth - 1);

    ExpectScaleText(f, shot, QStringLiteral("00:00"), {0, f.TextTop()}, 1, 0x000000);
    ExpectScaleText(f, shot, QStringLiteral("00:40"), {kTimeSliderWidth - 1, f.TextTop()}, 3, 0x000000); // 999 / 25
    ExpectScaleText(f, shot, QStringLiteral("00:40"), {(kTimeSliderWidth - 1) / 2, f.TextTop()}, 2, kDuration);
    ExpectLabel(f, shot, f.slider->GetFromHandleRect(), QStringLiteral("00:00"));
    ExpectLabel(f, shot, f.slider->GetToHandleRect(), QStringLiteral("00:40"));
}

TEST(TimeSliderTest, WithoutARateTheSelectionReadsAsOneSecond) {
    SliderFixture f;
    f.slider->SetRange(0, 500, 100, 300, 2);
    EXPECT_EQ(f.slider->GetMinWidth(), 2);
    const QImage shot = f.Grab();
    ExpectLabel(f, shot, f.slider->GetFromHandleRect(), QStringLiteral("00:00"));
    ExpectLabel(f, shot, f.slider->GetToHandleRect(), QStringLiteral("00:01"));
    ExpectScaleText(f, shot, QStringLiteral("00:01"), {kTimeSliderWidth - 1, f.TextTop()}, 3, 0x000000);
}

TEST(TimeSliderTest, DraggingTheFromHandlePushesTheToEndAlong) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 0, 30, 10);
    f.Grab();
    const QPoint from = TimeSliderCentre(f.slider->GetFromHandleRect());
    const int at20 = f.slider->PositionToPixel(20);
    f.Drag(from, {{at20, from.y()}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), 20);
    EXPECT_EQ(f.slider->GetSelectionTo(), 44); // pushed to from + W - 1
    EXPECT_EQ(f.callbacks, 1);

    // At the end of the range the selection is the last W positions.
    f.Drag(TimeSliderCentre(f.slider->GetFromHandleRect()), {{200, from.y()}, {kTimeSliderWidth + 50, from.y()}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), 975);
    EXPECT_EQ(f.slider->GetSelectionTo(), 999);
    EXPECT_EQ(f.callbacks, 2); // once per drag, however many moves
}

TEST(TimeSliderTest, DraggingTheToHandleBelowTheLeastWidthStopsAtTheStart) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 0, 600, 10);
    f.Grab();
    const QPoint to = TimeSliderCentre(f.slider->GetToHandleRect());
    f.Drag(to, {{f.slider->PositionToPixel(3), to.y()}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), 0);
    EXPECT_EQ(f.slider->GetSelectionTo(), 24);
    EXPECT_EQ(f.callbacks, 1);

    // Now both labels are clamped to the left edge on top of each other: the from handle wins.
    f.Grab();
    EXPECT_EQ(f.slider->GetToHandleRect().left, f.slider->GetFromHandleRect().left);
    const int pixel = f.slider->PositionToPixel(400);
    const int position = int(std::lround(pixel * 999.0 / (kTimeSliderWidth - 1))); // the pixel's own position
    f.Drag(TimeSliderCentre(f.slider->GetToHandleRect()), {{pixel, to.y()}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), position);
    EXPECT_EQ(f.slider->GetSelectionTo(), position + 24);
    EXPECT_EQ(f.callbacks, 2);
}

TEST(TimeSliderTest, APressOffTheHandlesStartsNoDrag) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 100, 600, 10);
    f.Drag({kTimeSliderWidth / 2, kTimeSliderHeight - 3}, {{20, kTimeSliderHeight - 3}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), 100);
    EXPECT_EQ(f.slider->GetSelectionTo(), 600);
    EXPECT_EQ(f.callbacks, 0);
    // A drag that ends without a callback set does nothing more.
    f.slider->onSelection = nullptr;
    f.Drag(TimeSliderCentre(f.slider->GetFromHandleRect()), {{f.slider->PositionToPixel(50), 10}});
    EXPECT_EQ(f.slider->GetSelectionFrom(), 50);
}

TEST(TimeSliderTest, TheHandCursorShowsOverTheHandlesOnly) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 100, 600, 10);
    f.Grab();
    const QPoint points[] = {TimeSliderCentre(f.slider->GetFromHandleRect()),
                             TimeSliderCentre(f.slider->GetToHandleRect()),
                             {kTimeSliderWidth / 2, f.BarTop() + 1},
                             {kTimeSliderWidth / 2, 1}};
    const Qt::CursorShape shapes[] = {Qt::OpenHandCursor, Qt::OpenHandCursor, Qt::ArrowCursor,
                                      Qt::ArrowCursor};
    for (int i = 0; i < 4; ++i) {
        f.Send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(f.slider->cursor().shape(), shapes[i]) << i;
    }
    EXPECT_EQ(f.slider->GetSelectionFrom(), 100); // moves without a drag change nothing
}

TEST(TimeSliderTest, ColoursEnabledAndDisabledAndThePicture) {
    SliderFixture f;
    f.slider->SetRange(25, 1000, 250, 600, 10);
    const QImage enabled = f.Grab();
    const int barRow = (f.BarTop() + f.BarBottom()) / 2;
    const int fromPixel = f.slider->PositionToPixel(250);
    const int toPixel = f.slider->PositionToPixel(600);
    const int lineRow = f.slider->GetFromHandleRect().bottom + 1;
    EXPECT_EQ(enabled.pixel(kTimeSliderWidth - 20, barRow), TimeSliderRgb(kBar));
    EXPECT_EQ(enabled.pixel(40, barRow), TimeSliderRgb(kBar));
    EXPECT_EQ(enabled.pixel((fromPixel + toPixel) / 2, barRow), TimeSliderRgb(kSelection));
    EXPECT_EQ(enabled.pixel(fromPixel, lineRow), TimeSliderRgb(kSelection)); // the handle line
    EXPECT_EQ(enabled.pixel(toPixel, lineRow), TimeSliderRgb(kSelection));
    EXPECT_NE(enabled.pixel(fromPixel + 3, lineRow), TimeSliderRgb(kSelection));

    f.slider->setEnabled(false);
    const QImage disabled = f.Grab();
    EXPECT_EQ(disabled.pixel(kTimeSliderWidth - 20, barRow), TimeSliderRgb(kDisabled));
    EXPECT_EQ(disabled.pixel((fromPixel + toPixel) / 2, barRow), TimeSliderRgb(kDisabled));
    EXPECT_EQ(disabled.pixel(fromPixel, lineRow), TimeSliderRgb(kDisabled));
    RECT label = f.slider->GetFromHandleRect();
    label.bottom = label.top + f.TextSize(QStringLiteral("00:10")).height() + 2; // the box, not its pointer
    label = {label.left + 2, label.top + 1, label.right - 2, label.bottom - 1};  // off the rounded corners
    // The label text is the lightest ink in its box: white when enabled, its own grey when not.
    const auto lightest = [](const QImage& image, const RECT& box) {
        int best = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                best = std::max(best, qGreen(image.pixel(x, y)));
        return best;
    };
    EXPECT_GT(lightest(enabled, label), 0xF0);
    EXPECT_LE(lightest(disabled, label), 0xC8);
    EXPECT_GT(lightest(disabled, label), 0xB8);

    QImage picture(kTimeSliderWidth, 2 * kTimeSliderHeight + 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, enabled);
    painter.drawImage(0, kTimeSliderHeight + 4, disabled);
    painter.end();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("graphs-time-slider.png"));
}

} // namespace
