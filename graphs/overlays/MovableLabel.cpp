/*
 * Places, hit-tests, drags and draws text boxes tied by a link line to a marked point, turning
 * value coordinates into pixels with the transforms given to each call. Setup and SetText measure
 * the box, and hit testing, dragging and drawing reuse that size, so a text written straight into
 * the field would keep the old one. TestParts records the grabbed part; DragTo then picks the
 * position to move from it and Draw the handles to show. The machine label adds harmonic ticks on
 * top of the common drawing.
 */
#include "graphs/overlays/MovableLabel.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "graphs/overlays/LabelOwner.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The link point grabs within this distance in pixels.
constexpr double kLinkGrabRadius = 20.0;
// The handle circles at the corners and on the link point.
constexpr int kHandleRadius = 3;
// The box is the text plus 4 pixels on each side.
constexpr int kTextMargin = 4;

// A null plot counts as empty, so BoxCorner called without one skips the clamping.
bool PlotIsEmpty(const RECT* plot) {
    return !plot || plot->right <= plot->left || plot->bottom <= plot->top;
}

} // namespace

void CMovableLabel::Setup(const QString& identity, const QString& text, double textX, double textY,
                          double linkX, double linkY, int displayPart, int labelType, int graphType) {
    m_Identity = identity;
    m_Text = text;
    m_TextX = textX;
    m_TextY = textY;
    m_LinkX = linkX;
    m_LinkY = linkY;
    m_DisplayPart = displayPart;
    m_LabelType = labelType;
    m_GraphType = graphType;
    m_GrabbedPart = kGrabNone;
    MeasureBox();
}

// Positions and the grabbed part stay as they are; the box must be measured again because its size
// follows the text.
void CMovableLabel::SetText(const QString& text, int displayPart) {
    m_Text = text;
    m_DisplayPart = displayPart;
    MeasureBox();
}

void CMovableLabel::MeasureBox() {
    RECT rect{0, 0, 0, 0};
    // A failed measurement leaves a box of just the margins, 8 x 8, which still passes the size
    // checks of TestParts and Draw. A text of 40 x 12 gives 48 x 20.
    if (!MeasureTextRect(&g_GraphStyleSet.fntLabel, m_Text, &rect))
        rect = RECT{0, 0, 0, 0};
    m_BoxWidth = rect.right - rect.left + 2 * kTextMargin;
    m_BoxHeight = rect.bottom - rect.top + 2 * kTextMargin;
}

// Other label types get the plain transformed position. The outer max wins over the min, so a box
// wider or taller than the plot starts at its left or top edge. With a plot from 0 to 200 and a
// box 50 wide, a corner at 180 moves to 149.
POINT CMovableLabel::BoxCorner(const ITransform& x, const ITransform& y, const RECT* plot) const {
    POINT corner{RoundToInt(x.Transform(m_TextX)), RoundToInt(y.Transform(m_TextY))};
    if (m_LabelType != kUserLabel || PlotIsEmpty(plot))
        return corner;
    // The outline's right and bottom lines lie on the box's last pixels, inside the plot.
    corner.x = std::max(int(plot->left), std::min(corner.x, int(plot->right) - 1 - m_BoxWidth));
    corner.y = std::max(int(plot->top), std::min(corner.y, int(plot->bottom) - 1 - m_BoxHeight));
    return corner;
}

POINT CMovableLabel::LinkPoint(const ITransform& x, const ITransform& y) const {
    return POINT{RoundToInt(x.Transform(m_LinkX)), RoundToInt(y.Transform(m_LinkY))};
}

// The box is tested before the link point and wins where both are in reach. The early returns
// leave m_GrabbedPart untouched; past them it is rewritten on every call, by hovering as well as
// by pressing.
int CMovableLabel::TestParts(const ITransform* x, const ITransform* y, POINT point, bool pressing,
                             const RECT* plot) {
    if (!x || !y || m_BoxWidth <= 0 || m_BoxHeight <= 0)
        return 0;
    if (m_DisplayPart != kShowAll && m_DisplayPart != kShowBox)
        return 0;
    const POINT corner = BoxCorner(*x, *y, plot);
    // Hovering takes the right and bottom edge, pressing does not.
    const int edge = pressing ? 1 : 0;
    // The left and top sides take 3 pixels more. A box 50 wide at 100 is hovered from 97 to 150
    // and pressed from 97 to 149.
    if (point.x >= corner.x - 3 && point.x <= corner.x + m_BoxWidth - edge && point.y >= corner.y - 3 &&
        point.y <= corner.y + m_BoxHeight - edge) {
        m_GrabbedPart = kGrabBox;
        return 1;
    }
    if (m_DisplayPart == kShowAll) {
        const POINT link = LinkPoint(*x, *y);
        if (std::hypot(double(point.x) - link.x, double(point.y) - link.y) <= kLinkGrabRadius) {
            m_GrabbedPart = kGrabLink;
            return 1;
        }
    }
    m_GrabbedPart = kGrabNone;
    return 0;
}

int CMovableLabel::HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    return TestParts(x, y, point, false, plot);
}

void CMovableLabel::OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    // Cleared first because TestParts can return before it sets the grabbed part, and DragTo would
    // then move the part of an earlier hit.
    m_dragState = 0;
    m_GrabbedPart = kGrabNone;
    if (TestParts(x, y, point, true, plot))
        m_dragState = 1;
}

// Moves the part chosen by the last hit test or press. The stored place may fall outside the plot,
// since clamping happens in BoxCorner on use. The text position is the box's top-left, so half the
// size comes off: the mouse at 200 with a box 50 wide stores the value at pixel 175.
int CMovableLabel::DragTo(const ITransform* x, const ITransform* y, const RECT*, POINT point) {
    if (m_LabelType != kUserLabel || !x || !y)
        return 0;
    if (m_GrabbedPart == kGrabBox) {
        // The box centres on the mouse.
        m_TextX = x->InverseTransform(point.x - m_BoxWidth / 2);
        m_TextY = y->InverseTransform(point.y - m_BoxHeight / 2);
        return 1;
    }
    if (m_GrabbedPart == kGrabLink) {
        m_LinkX = x->InverseTransform(point.x);
        m_LinkY = y->InverseTransform(point.y);
        return 1;
    }
    return 0;
}

int CMovableLabel::GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot,
                                      POINT point) {
    // DragTo refuses the other types, so their cursor must not promise a drag.
    if (m_LabelType != kUserLabel)
        return kCursorArrow;
    return IMovable::GetMouseCursorKind(x, y, plot, point);
}

void CMovableLabel::Release(Owner*) {}

void CMovableLabel::ReleaseToOwner(ILabelOwner* owner) {
    // DragTo has already written the new position into the label, so the owner is just told to
    // save.
    if (owner)
        owner->SaveLabels();
    m_pressed = 0;
}

int CMovableLabel::Draw(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!dc || !x || !y || m_BoxWidth < 1 || m_BoxHeight < 1 || PlotIsEmpty(plot))
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const POINT corner = BoxCorner(*x, *y, plot);
    const int left = corner.x;
    const int right = left + m_BoxWidth;
    // A top-pinned label ignores its stored height and hangs 10 pixels below the plot's top edge.
    const int top = m_LabelType == kTopPinnedLabel ? plot->top + 10 : corner.y;
    const int bottom = top + m_BoxHeight;
    const POINT link = LinkPoint(*x, *y);
    const COLORREF outline = m_bInactive ? style.clrLabelInactive : style.clrLabel;
    const COLORREF textColor = m_bInactive ? style.clrLabelFontInactive : style.clrLabelFont;
    const bool hovered = m_hitState != 0;

    const POINT foot{(right - left) / 2 + left, bottom};
    POINT elbow = link;
    if (m_LabelType == kUserLabel) {
        // The line leaves the point vertically for 70 percent of the way, then slants to the box's
        // foot: a link at 200 and a box bottom at 100 put the elbow at 130.
        elbow.y = link.y - int((link.y - bottom) * 0.7);
    } else {
        QSize extent;
        const QFont font = style.fntLabel.GetQFont();
        MeasureTextExtent(dc, &font, QStringLiteral("X"), extent);
        const int below = bottom + 3 * extent.height();
        // The bend lies three letter heights under the box. When the link point is not lower than
        // that, the elbow stays on the point and the line runs straight to the foot.
        if (below < link.y && below > bottom)
            elbow.y = below;
    }
    const int linkSymbol = g_UserGlobalSettings.LabelLinkSymb;
    if (m_DisplayPart == kShowAll || (m_LabelType != kUserLabel && hovered)) {
        // The link only runs down from a box above its point.
        if (bottom < link.y) {
            DrawSmoothLine(dc, link, elbow, outline, 1.0f);
            DrawSmoothLine(dc, elbow, foot, outline, 1.0f);
            DrawMarkerShape(dc, linkSymbol, link, 5, outline, style.clrSymbHighlight, 1.0f);
        }
    } else if (m_LabelType != kUserLabel && m_LabelType != kPlacedLabel && !hovered) {
        // With the link line hidden, the marker alone still shows which point the label belongs
        // to.
        DrawMarkerShape(dc, linkSymbol, link, 5, outline, style.clrSymbHighlight, 1.0f);
    }

    const RECT box{left, top, right, bottom};
    // Drawn after the link, so the box covers whatever part of the line or marker lies beneath it.
    DrawShadowedBox(dc, outline, style.clrBackground, box);
    DrawTextInRectWithFlags(
        dc, m_Text, RECT{left + kTextMargin, top + kTextMargin, right - kTextMargin, bottom - kTextMargin},
        &style.fntLabel, textColor, style.clrBackground, 0);

    if (hovered && m_GrabbedPart == kGrabBox) {
        for (const POINT handle :
             {POINT{left, top}, POINT{right, top}, POINT{right, bottom}, POINT{left, bottom}})
            DrawFilledCircle(dc, outline, style.clrBackground, handle, kHandleRadius, 1);
    } else if (hovered && m_GrabbedPart == kGrabLink) {
        DrawFilledCircle(dc, outline, style.clrBackground, link, kHandleRadius, 1);
    }
    return 1;
}

int CMovableLabelDynMachine::Draw(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    // Success here means that y and the plot are not null, which the code below relies on.
    if (!CMovableLabelDyn::Draw(dc, x, y, plot))
        return 0;
    if (!x || !m_hitState)
        return 1;
    const int setting = g_UserGlobalSettings.HarmonicCount;
    const int count = setting > 0 ? setting : 512;
    const int boxBottom = RoundToInt(y->Transform(m_TextY)) + m_BoxHeight;
    int tickTop = plot->top + (plot->bottom - plot->top) / 10;
    // A tick reaching the box stops 10 pixels below it.
    if (tickTop < boxBottom)
        tickTop = boxBottom + 10;
    const QPen& pen = g_GraphStyleSet.penCursorSecond.Get();
    // Starts at 2 because the link point itself is the first multiple; count ticks follow. A
    // frequency of 50 gives 100, 150 and so on. Stopping at the right edge relies on the multiples
    // running rightwards.
    for (int i = 2; i <= count + 1; ++i) {
        const int px = RoundToInt(x->Transform(i * m_LinkX));
        if (px > plot->right)
            break;
        if (px < plot->left)
            continue;
        DrawLineWithEndPixel(dc, POINT{px, plot->bottom}, POINT{px, tickTop}, &pen);
    }
    return 1;
}

void CSimpleLabel::Draw(Dc* dc, const CAreaGraph* area, const ITransform* x, const ITransform* y) const {
    if (!dc || !area || !x || !y)
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const POINT point{RoundToInt(x->Transform(m_X)), RoundToInt(y->Transform(m_Y))};
    DrawMarkerShape(dc, 13, point, 7, style.clrAxis, 0x00FFFF, 1.0f);
    // The text starts 10 pixels to the right to stay off the marker.
    DrawTextBesidePointOnBrush(dc, m_Text, POINT{point.x + 10, point.y}, false, &style.fntAxis, style.clrAxis,
                               style.clrBackground);
}

// Both axes count equally in their own units, so the result does not follow the distance seen on
// the screen.
double CSimpleLabel::DistanceTo(double x, double y) const {
    return std::hypot(m_X - x, m_Y - y);
}
