/*
 * Maps a run of positions to pixels and back, paints it as a bar with a label over each end, and
 * lets the mouse drag either end. The transform turns pixels into positions and its inverse places
 * the labels, so it has to be rebuilt whenever the width or the count changes. Painting stores the
 * rectangles of both labels and the mouse handlers test against them, so nothing can be grabbed
 * before the first paint. A press picks the end, the moves shift the selection, and the release
 * calls the owner back.
 */
#include "graphs/controls/TimeSlider.h"

#include "controls/DrawPrimitives.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/LogFont.h"
#include "platform/ui/DcGuards.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

// A copy of the application's default font.
CFont* MakeDefaultFont() {
    const QFont app = QApplication::font();
    LOGFONTW logFont;
    platform::SetLogFontFaceName(logFont, app.family());
    // A negative height means character height in LOGFONT terms. A Qt font sized in points reports
    // a pixel size of -1 and gets 0, the default height.
    logFont.lfHeight = app.pixelSize() > 0 ? -app.pixelSize() : 0;
    logFont.lfWeight = app.weight();
    logFont.lfItalic = app.italic() ? 1 : 0;
    auto* font = new CFont;
    font->CreateFontIndirect(logFont);
    return font;
}

// The right and bottom edges are outside, so an empty rectangle contains no point.
bool Contains(const RECT& rect, QPoint point) {
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top &&
           point.y() < rect.bottom;
}

} // namespace

CTimeSlider::CTimeSlider(QWidget* parent) : Wnd<QWidget>(parent), m_pFont(MakeDefaultFont()) {
    // Without tracking, Qt sends moves only while a button is held, and the hand cursor would not
    // appear on hovering.
    setMouseTracking(true);
}

CTimeSlider::~CTimeSlider() {
    DeleteGdiObjectPtr(m_pFont);
}

bool CTimeSlider::Create(QWidget* parent, const RECT& rect, int id) {
    // Clipping siblings is what a Qt widget does anyway.
    const bool created = WndBase::Create(parent, rect, ui::WS_CHILD | ui::WS_VISIBLE, id);
    // Measured once, before any painting. Paint derives the pointers, the bar's thickness and the
    // vertical layout from this height.
    RunOnMeasuringContext(
        [this](Dc& dc) { m_TextHeight = GetTextSize(&dc, m_pFont, QStringLiteral("TEXT")).height(); });
    UpdateTransform();
    return created;
}

void CTimeSlider::SetRange(double positionsPerSecond, int count, int from, int to, int minWidth) {
    // Painting is held back until rate, count and selection fit together. The count has to be
    // stored before SetSelection, which limits the to end by it and builds the transform from it.
    setUpdatesEnabled(false);
    m_Rate = positionsPerSecond;
    m_Count = count;
    m_MinWidth = minWidth;
    // A rate of 25 with a least width of 2 gives 25.
    if (m_Rate > m_MinWidth)
        m_MinWidth = int(m_Rate);
    SetSelection(0, m_Count - 1);
    SetSelection(from, to);
    setUpdatesEnabled(true);
    update();
}

// The from end is stored as given and the least width is not applied here; Drag alone enforces
// that.
void CTimeSlider::SetSelection(int from, int to) {
    m_From = from;
    m_To = std::min(to, m_Count - 1);
    UpdateTransform();
    update();
}

void CTimeSlider::SetColors(COLORREF bar, COLORREF scaleText, COLORREF selection, COLORREF labelText,
                            COLORREF durationText, COLORREF disabled) {
    m_BarColor = bar;
    m_ScaleTextColor = scaleText;
    m_SelectionColor = selection;
    m_LabelTextColor = labelText;
    m_DurationTextColor = durationText;
    m_DisabledColor = disabled;
}

QString CTimeSlider::FormatDuration(int seconds) {
    const int h = seconds / 3600;
    const int m = (seconds % 3600) / 60;
    const int s = seconds % 60;
    // 3725 seconds give 1:02:05, while 59 seconds give 00:59 without an hour part.
    QString text = h > 0 ? FormatIntGrouped(h) + QLatin1Char(':') : QString();
    return text + QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// Both ranges include their last value: at a width of 101 with 11 positions, position 5 lies at
// pixel 50 and position 10 at pixel 100.
void CTimeSlider::UpdateTransform() {
    m_Transform = CLinearTransform(0, width() - 1, 0, m_Count - 1);
}

int CTimeSlider::PositionToPixel(int position) const {
    return RoundToInt(m_Transform.InverseTransform(position));
}

// A grabbed mouse can be outside the control, hence the clamp. The inner max keeps the upper bound
// from falling below 0 when the count is 0, which std::clamp does not allow.
int CTimeSlider::PixelToPosition(int x) const {
    return std::clamp(RoundToInt(m_Transform.Transform(x)), 0, std::max(0, m_Count - 1));
}

void CTimeSlider::paintEvent(QPaintEvent*) {
    QPainter target(this);
    Dc targetDc(target);
    // The picture is built off screen and copied in one step, so its separate layers do not
    // flicker.
    if (!m_Bitmap.Create(&targetDc, width(), height()))
        return;
    Paint(*m_Bitmap.GetDC());
    target.drawImage(0, 0, m_Bitmap.GetBitmap());
}

void CTimeSlider::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    UpdateTransform();
}

RECT CTimeSlider::PaintLabel(Dc& dc, const RECT& area, int y0, int pixel, int seconds, COLORREF box,
                             COLORREF text) {
    const int p = m_Margin;
    const int t = m_TextHeight;
    const QString label = FormatDuration(seconds);
    const QSize extent = GetTextSize(&dc, m_pFont, label);
    const int w = extent.width() + 8 * p;
    const int h = extent.height() + 2 * p;
    // The box is centred on the pixel and then pushed back inside the area, while the pointer
    // stays on the pixel. A box 48 wide at pixel 10 would start at -14 and is moved to 0.
    int left = pixel - w / 2;
    if (left < area.left)
        left = area.left;
    if (left + w > area.right)
        left = area.right - w;
    const RECT labelBox{left, y0, left + w, y0 + h};
    FillRoundRect(&dc, labelBox, box, 2, 255);
    DrawTextInRect(&dc, label, labelBox, text, m_pFont, 0, 2, 2, false, nullptr);
    const int tip = labelBox.bottom + 2 * p + t / 2;
    const POINT pointer[3] = {
        {pixel - t / 2, labelBox.bottom}, {pixel + t / 2, labelBox.bottom}, {pixel, tip}};
    {
        ui::DcStateGuard guard(dc);
        ui::GdiPlusScope gdiPlus(dc);
        gdiPlus.FillPolygon(ui::MakeArgb(255, box), pointer, 3);
    }
    // The pointer belongs to the hit area, and the bottom given here is also where Paint hangs the
    // line and the bar.
    return {labelBox.left, labelBox.top, labelBox.right, tip};
}

void CTimeSlider::Paint(Dc& dc) {
    const RECT area{0, 0, width() - 1, height() - 1};
    dc.FillSolidRect({0, 0, width(), height()}, palette().color(QPalette::Button));
    const bool enabled = isEnabled();
    const COLORREF bar = enabled ? m_BarColor : m_DisabledColor;
    const COLORREF scale = enabled ? m_ScaleTextColor : m_DisabledColor;
    const COLORREF selection = enabled ? m_SelectionColor : m_DisabledColor;
    const COLORREF labelText = enabled ? m_LabelTextColor : m_DisabledLabelTextColor;
    const COLORREF duration = enabled ? m_DurationTextColor : m_DisabledColor;

    const int t = m_TextHeight;
    const int p = m_Margin;
    const int hh = GetTextSize(&dc, m_pFont, QStringLiteral("00")).height();
    // Height of the whole stack: label, pointer, gap, bar, gap and lower text, plus two margins to
    // spare. With text heights of 14 and a margin of 1 it is 26 * 2 + 8 = 60, so the labels start
    // 60 above the bottom.
    const int m = (5 * p + t / 2 + hh) * 2 + (t / 3 + 4);
    const int y0 = m > 0 ? area.bottom - m : area.top;

    // Without a rate the selection reads as one second from the start.
    const bool timed = m_Rate > 0;
    const int fromSeconds = timed ? RoundToInt(m_From / m_Rate) : 0;
    const int toSeconds = timed ? RoundToInt(m_To / m_Rate) : 1;
    // Rounded from the exact difference, so it can differ from the labels by a second. At rate 25,
    // positions 12 and 38 read 0 and 2 seconds, but the duration is 1.04, shown as 1.
    const int durationSeconds = timed ? RoundToInt(m_To / m_Rate - m_From / m_Rate) : 1;
    const int endSeconds = timed ? RoundToInt((m_Count - 1) / m_Rate) : 1;

    const int fromPixel = PositionToPixel(m_From);
    const int toPixel = PositionToPixel(m_To);
    m_FromHandle = PaintLabel(dc, area, y0, fromPixel, fromSeconds, selection, labelText);
    m_ToHandle = PaintLabel(dc, area, y0, toPixel, toSeconds, selection, labelText);

    const int barTop = t / 2 + m_FromHandle.bottom;
    const RECT barRect{area.left, barTop, area.right, barTop + t / 3 + 4};
    FillRoundRect(&dc, barRect, bar, 2, 255);
    DrawLineSegment(&dc, {fromPixel, m_FromHandle.bottom}, {fromPixel, barRect.bottom}, selection, false, 1,
                    PS_SOLID);
    DrawLineSegment(&dc, {toPixel, m_ToHandle.bottom}, {toPixel, barRect.bottom}, selection, false, 1,
                    PS_SOLID);

    const int textTop = barRect.bottom + 4 * p;
    DrawTextAligned(&dc, FormatDuration(0), {barRect.left, textTop}, scale, m_pFont, 1, 1, false, nullptr);
    DrawTextAligned(&dc, FormatDuration(endSeconds), {barRect.right, textTop}, scale, m_pFont, 3, 1, false,
                    nullptr);
    FillRectColor(&dc, {fromPixel, barRect.top, toPixel, barRect.bottom}, selection, false);
    DrawTextAligned(&dc, FormatDuration(durationSeconds), {(fromPixel + toPixel) / 2, textTop}, duration,
                    m_pFont, 2, 1, false, nullptr);
}

void CTimeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Where the two labels overlap, the from handle takes the press.
    if (Contains(m_FromHandle, point))
        m_DragState = 1;
    else if (Contains(m_ToHandle, point))
        m_DragState = 2;
    if (m_DragState)
        grabMouse();
}

void CTimeSlider::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool overHandle = Contains(m_FromHandle, point) || Contains(m_ToHandle, point);
    setCursor(overHandle ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (m_DragState)
        Drag(point.x());
}

void CTimeSlider::Drag(int x) {
    const int last = m_Count - 1;
    // Both ends belong to the selection, so a least width of 25 means the ends are at least 24
    // apart.
    const int reach = m_MinWidth - 1;
    const int position = PixelToPosition(x);
    if (m_DragState == 1) {
        m_From = position;
        // The other end is pushed along, and at the edge the run stops at its least width. With
        // 100 positions and width 25, dragging from to 60 moves a to of 70 to 84; dragging it to
        // 90 gives 75 to 99.
        if (m_To - position < reach) {
            m_To = position + reach;
            if (m_To > last) {
                m_To = last;
                m_From = last - reach;
            }
        }
        // When there are fewer positions than the least width, the steps above leave the range,
        // and the clamps then select everything.
        m_From = std::clamp(m_From, 0, std::max(0, last));
        m_To = std::clamp(m_To, 0, std::max(0, last));
    } else {
        m_To = position;
        if (position - m_From < reach) {
            m_From = position - reach;
            if (m_From < 0) {
                m_From = 0;
                m_To = reach;
            }
        }
        m_From = std::min(m_From, last);
        m_To = std::clamp(m_To, 0, std::max(0, last));
    }
    UpdateTransform();
    update();
}

void CTimeSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A press and release on a handle without a move counts as a drag too. The state is cleared
    // and the mouse released before the callback, which therefore finds the control idle.
    const bool dragged = m_DragState != 0;
    m_DragState = 0;
    releaseMouse();
    if (dragged && onSelection)
        onSelection();
}
