/*
 * Draws the overlays that explain a graph: a draggable colour legend, a button that opens a colour
 * scale, a diagram of two sensor angles and a table of value pairs. The colour legend keeps its
 * place as an alignment and an offset per axis, from which Draw rebuilds the box when the plot
 * changes; DragTo chooses both anew and Release stores the alignments. UpdateHit sets the mode
 * that cursor, press and drag depend on, so it has to run before them. The sensor diagram takes
 * its geometry from one layout for painting and for its extent, which keeps the two in step. The
 * table uses the view's legend alignment and the same placement rule as the legend.
 */
#include "graphs/overlays/MovableLegend.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/GraphViewDefaults.h"
#include "model/gui/AreaGraph.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The legend keeps this far from the plot's top and left (and bottom) edge when placed, and
// a drag keeps it this far inside.
constexpr int kPlaceMargin = 12;
constexpr int kDragMargin = 3;
// The hiding legend's button colour.
constexpr COLORREF kInfoButtonColor = 0xD7876B;
constexpr int FW_BOLD = 700;

// An inverted rectangle counts as empty too.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The right and bottom edges are outside: a box from 0 to 10 takes 0 to 9.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Width and height of the text on the shared measuring context; 0 x 0 when it cannot be measured.
QSize MeasureOnContext(const CFont& font, const QString& text) {
    RECT rect{0, 0, 0, 0};
    if (!MeasureTextRect(&font, text, &rect))
        return QSize();
    return QSize(rect.right - rect.left, rect.bottom - rect.top);
}

// Measures on the context being drawn to, so the sizes match the text painted there.
QSize MeasureOnDc(Dc* dc, const CFont& font, const QString& text) {
    QSize size;
    const QFont qfont = font.GetQFont();
    MeasureTextExtent(dc, &qfont, text, size);
    return size;
}

// One direction is enough. With a coefficient of 0.5 and a plot 400 wide, a width of 200 still
// passes and 201 does not.
bool TooLargeForPlot(int width, int height, const RECT& plot) {
    return width > plot.Width() * g_UserGlobalSettings.LegendHideCoefH ||
           height > plot.Height() * g_UserGlobalSettings.LegendHideCoefV;
}

// The share of the third [s, f] that the span [from, to] covers.
double Cover(double s, double f, double from, double to) {
    if ((from > f && to > f) || (from < s && to < s))
        return 0;
    if (from <= s && to >= f)
        return 1;
    // A third from 100 to 200 and a span from 150 to 260 give 50 / 100 = 0.5. With from <= to, a
    // third of no width does not get here, because the span either misses it or contains it, so
    // there is no division by zero.
    return std::fabs(std::max(s, from) - std::min(f, to)) / (f - s);
}

// On a plot from 0 to 300, a span from 20 to 180 covers 0.8 of the first third, all of the middle
// and none of the last, which gives 2.
int ChooseThird(int start, int end, int from, int to) {
    const double e = (end - start) / 3.0;
    const int o = RoundToInt(start + e);
    const int m = RoundToInt(start + 2 * e);
    const double first = Cover(start, o, from, to);
    const double middle = Cover(o, m, from, to);
    const double last = Cover(m, end, from, to);
    // Ties go to the near third, then to the middle one, so a span over the whole plot gives 1.
    if (first >= middle && first >= last)
        return 1;
    if (last > middle)
        return 3;
    return 2;
}

// The placed corner of a box of the size for the alignments (1 near, 2 centre, 3 far).
int PlaceStart(int alignment, int start, int end, int size, bool farMargin) {
    // For a plot from 0 to 400 and a size of 100 the starts are 12, 150 and 300, the last one 288
    // with the far margin. Nothing is clamped: a box larger than the plot can start before it or
    // be negative.
    switch (alignment) {
    case 1:
        return start + kPlaceMargin;
    case 2:
        return (start + end) / 2 - size / 2;
    default:
        return end - size - (farMargin ? kPlaceMargin : 0);
    }
}

} // namespace

// Each result is 1 to 3, never the 0 that Draw takes as having no place.
void ChooseLegendAlignment(const RECT& plot, const RECT& box, int& horizontal, int& vertical) {
    horizontal = ChooseThird(plot.left, plot.right, box.left, box.right);
    vertical = ChooseThird(plot.top, plot.bottom, box.top, box.bottom);
}

// The box keeps its measured size, so new entries that need another size take effect in it after
// ResetPlacement. Without an owner, an earlier owner and clickability stay.
void CMovableLegend::SetItems(const LegendData& data, platform::ui::WndBase* owner) {
    m_Title = data.title;
    m_Entries = data.entries;
    if (owner) {
        m_Clickable = 1;
        m_Owner = owner->GetSafeHwnd();
    }
}

// The empty box makes the next Draw measure the entries and ask the view for the alignment again.
void CMovableLegend::ResetPlacement() {
    m_AlignH = m_AlignV = 0;
    m_OffsetH = m_OffsetV = 0;
    m_Rect = RECT{};
}

// The width of an H is the unit for all spacing. A row holds one unit of margin, a sample of two,
// a gap of one, the text and a last unit. With a unit of 8, a widest text of 60 and three entries,
// the box is 100 x 56. Its position at the origin is provisional until Draw places it.
void CMovableLegend::Measure() {
    const int u = MeasureOnContext(g_GraphStyleSet.fntAxis, QStringLiteral("H")).width();
    // A default QSize is -1 x -1, hence the test for <= 0 instead of zero alone.
    if (m_Entries.empty() || u <= 0)
        return;
    int widest = 0;
    for (const LegendEntry& entry : m_Entries)
        widest = std::max(widest, MeasureOnContext(g_GraphStyleSet.fntAxis, entry.text).width());
    m_Rect = RECT{0, 0, 5 * u + widest, u * (2 * int(m_Entries.size()) + 1)};
}

namespace {

// The offset of a span from the plot's span on one axis: from its start (1), its centre (2) or
// its end (3); other alignments leave the offset as it was.
void AlignedOffset(int align, int lo, int hi, int plotLo, int plotHi, int& offset) {
    // Draw applies the reverse. On a plot from 0 to 400, a box from 290 to 390 aligned to the end
    // has the offset 10, and Draw gets back 400 - 10 - 100 = 290.
    switch (align) {
    case 1:
        offset = lo - plotLo;
        break;
    case 2:
        offset = (lo + hi) / 2 - (plotLo + plotHi) / 2;
        break;
    case 3:
        offset = plotHi - hi;
        break;
    }
}

} // namespace

// The box and both alignments must be set before this, since the offsets are meaningless for any
// other pair.
void CMovableLegend::ComputeOffsets(const RECT& p) {
    AlignedOffset(m_AlignH, m_Rect.left, m_Rect.right, p.left, p.right, m_OffsetH);
    AlignedOffset(m_AlignV, m_Rect.top, m_Rect.bottom, p.top, p.bottom, m_OffsetV);
}

// Painting and hovering share this, so the highlighted row is the one under the mouse. Rows lie
// two units apart: with a unit of 8 they start 5, 21 and 37 pixels below the box's top.
RECT CMovableLegend::EntryRow(int index, int unit, int textHeight) const {
    const int y = m_Rect.top + unit - 3 + 2 * unit * index;
    return RECT{m_Rect.left + 4, y, m_Rect.right - 4, y + textHeight};
}

// Works in three steps: an empty box is measured and placed, then the box is moved along with the
// plot, then it is painted. Without a view there is no alignment to ask for, so nothing is drawn.
void CMovableLegend::Draw(Dc* dc, const CAreaGraph* area, const ITransform*) {
    if (!dc || !area || m_Entries.empty() || !m_pView)
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT p = RECT::FromQRect(area->GetGraphRect());
    const int cx = (p.left + p.right) / 2;
    const int cy = (p.top + p.bottom) / 2;
    if (IsEmpty(m_Rect)) {
        if (m_Rect.Width() <= 0 || m_Rect.Height() <= 0)
            Measure();
        const int w = m_Rect.Width(), h = m_Rect.Height();
        int horizontal = 0, vertical = 0;
        // The alignments stay 0 when the size is unusable, which sends these cases the same way as
        // a hidden legend.
        if (w > 0 && h > 0 && !TooLargeForPlot(w, h, p))
            GetLegendAlignment(m_pView, horizontal, vertical);
        // Too large, hidden or not measurable: measured again next time.
        if (horizontal == 0 || vertical == 0) {
            m_Rect = RECT{};
            return;
        }
        const int left = PlaceStart(horizontal, p.left, p.right, w, false);
        const int top = PlaceStart(vertical, p.top, p.bottom, h, true);
        // One negative start is accepted; the placement is dropped when both are negative.
        if (left < 0 && top < 0) {
            m_Rect = RECT{};
            return;
        }
        m_Rect = RECT{left, top, left + w, top + h};
        m_AlignH = horizontal;
        m_AlignV = vertical;
        // Needed at once, because the code below rebuilds the position from the offsets even on
        // this first pass.
        ComputeOffsets(p);
    }
    // The box follows the plot.
    const int w = m_Rect.Width(), h = m_Rect.Height();
    // The distance to the aligned side is what stays. With alignment 3, an offset of 10 and a
    // width of 100, a right edge moving from 400 to 500 takes the left side from 290 to 390.
    switch (m_AlignH) {
    case 1:
        m_Rect.left = p.left + m_OffsetH;
        break;
    case 2:
        m_Rect.left = m_OffsetH + cx - w / 2;
        break;
    case 3:
        m_Rect.left = p.right - m_OffsetH - w;
        break;
    }
    switch (m_AlignV) {
    case 1:
        m_Rect.top = p.top + m_OffsetV;
        break;
    case 2:
        m_Rect.top = m_OffsetV + cy - h / 2;
        break;
    case 3:
        m_Rect.top = p.bottom - m_OffsetV - h;
        break;
    }
    // Set from the size taken before the move; otherwise shifting left and top would stretch the
    // box.
    m_Rect.right = m_Rect.left + w;
    m_Rect.bottom = m_Rect.top + h;
    // Unlike a failed first placement, this keeps the box and its offsets, so the legend returns
    // to its place once the plot is large enough.
    if (TooLargeForPlot(w, h, p))
        return;

    // The shadow goes first, so the box leaves a strip of 2 pixels visible on the right and at the
    // bottom.
    FillRectAlpha(dc, RECT{m_Rect.left + 2, m_Rect.top + 2, m_Rect.right + 2, m_Rect.bottom + 2},
                  style.clrAxis, 60);
    DrawRectWithPenAndBrush(dc, m_Rect, &style.penAxis.Get(), &style.brBackground.Get());

    const QSize unitSize = MeasureOnContext(style.fntAxis, QStringLiteral("H"));
    const int u = unitSize.width(), t = unitSize.height();
    for (int i = 0; i < int(m_Entries.size()); ++i) {
        const int y = EntryRow(i, u, t).top;
        // Two units wide, one high and centred on the text line. Taking u - u / 2 below the middle
        // keeps the height at exactly u for odd units: 3 above and 4 below for 7.
        const RECT sample{m_Rect.left + u, y + t / 2 - u / 2, m_Rect.left + 3 * u, y + t / 2 + u - u / 2};
        DrawFilledRectWithPen(dc, sample, &style.penAxis.Get(), m_Entries[i].colour);
        DrawTextTransparent(dc, LegendEntryPrefix() + m_Entries[i].text, POINT{m_Rect.left + 4 * u, y},
                            platform::ui::TA_LEFT, &style.fntAxis, style.clrAxis);
    }
    if (m_hitState) {
        for (const POINT corner : {POINT{m_Rect.left, m_Rect.top}, POINT{m_Rect.right, m_Rect.top},
                                   POINT{m_Rect.right, m_Rect.bottom}, POINT{m_Rect.left, m_Rect.bottom}})
            DrawFilledCircle(dc, style.clrLabel, style.clrBackground, corner, 3, 1);
    }
    // The index comes from an earlier mouse move and SetItems may have shortened the list since,
    // so it is checked again.
    if (m_Mode == kModeEntry && m_HoveredEntry >= 0 && m_HoveredEntry < int(m_Entries.size()))
        DrawRectOutline(dc, EntryRow(m_HoveredEntry, u, t), &style.penAxis.Get());
}

// Uses the box left by the last Draw or drag; before the first placement it is empty and nothing
// is hit.
int CMovableLegend::HitTest(const ITransform*, const ITransform*, const RECT*, POINT point) {
    return Contains(m_Rect, point) ? 1 : 0;
}

// Compares with m_hitState but does not write it; the new hit goes out through newHit. The answer
// is 1 when the hit or the mode changed.
int CMovableLegend::UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                              int* newHit) {
    const int hit = HitTest(x, y, plot, point);
    if (newHit)
        *newHit = hit;
    if (!m_Clickable) {
        m_Mode = kModeMove;
        return hit != m_hitState ? 1 : 0;
    }
    // Saved before the reset below, or a change of mode could not be noticed.
    const int oldMode = m_Mode;
    m_HoveredEntry = -1;
    m_Mode = kModeMove;
    // The mode and the hovered index are set together, so entry mode implies a valid index at this
    // moment. Between the rows the legend stays in move mode and can be dragged there.
    if (m_Rect.Width() >= 7 && m_Rect.Height() >= 7 && Contains(m_Rect, point)) {
        const QSize unitSize = MeasureOnContext(g_GraphStyleSet.fntAxis, QStringLiteral("H"));
        for (int i = 0; i < int(m_Entries.size()); ++i)
            if (Contains(EntryRow(i, unitSize.width(), unitSize.height()), point)) {
                m_HoveredEntry = i;
                m_Mode = kModeEntry;
                break;
            }
    }
    return (hit != m_hitState || m_Mode != oldMode) ? 1 : 0;
}

// The answer follows the mode of the last UpdateHit, not the point passed in.
int CMovableLegend::GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot,
                                       POINT point) {
    if (m_Mode == kModeMove)
        return kCursorOpenHand;
    if (m_Mode == kModeEntry)
        return kCursorPointingHand;
    return IMovable::GetMouseCursorKind(x, y, plot, point);
}

// A legend that has not been given an owner window through SetItems ignores presses altogether.
void CMovableLegend::Press(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    if (!m_Clickable || !m_Owner)
        return;
    if (m_Mode == kModeEntry) {
        // A click on an entry tells the window; the legend is not pressed.
        m_hitState = 0;
        // The message carries the entry's index, so the window has to look it up in the same list
        // of entries.
        platform::ui::PostMsg(m_Owner, WM_LEGEND_ENTRY_CLICKED, uintptr_t(m_HoveredEntry), 0);
        return;
    }
    IMovable::Press(x, y, plot, point);
}

int CMovableLegend::DragTo(const ITransform*, const ITransform*, const RECT* plot, POINT point) {
    if (m_Mode != kModeMove || IsEmpty(m_Rect) || !plot)
        return 0;
    // INT_MAX means that no grab is recorded. The first move notes the mouse's distance from the
    // corner so that the box does not jump: grabbed at 130 with the left side at 100, it stands at
    // 120 when the mouse reaches 150.
    if (m_GrabX == INT_MAX || m_GrabY == INT_MAX) {
        m_GrabX = point.x - m_Rect.left;
        m_GrabY = point.y - m_Rect.top;
    }
    const int w = m_Rect.Width(), h = m_Rect.Height();
    int left = point.x - m_GrabX;
    int top = point.y - m_GrabY;
    // On a plot from 0 to 400, a legend 100 wide can move between 3 and 297.
    if (left < plot->left + kDragMargin)
        left = plot->left + kDragMargin;
    else if (left + w > plot->right - kDragMargin)
        left = plot->right - kDragMargin - w;
    if (top < plot->top + kDragMargin)
        top = plot->top + kDragMargin;
    else if (top + h > plot->bottom - kDragMargin)
        top = plot->bottom - kDragMargin - h;
    m_Rect = RECT{left, top, left + w, top + h};
    // The alignment comes first because the offsets are measured from the side it names. Without
    // both, the next Draw would put the box back where it was.
    ChooseLegendAlignment(*plot, m_Rect, m_AlignH, m_AlignV);
    ComputeOffsets(*plot);
    return 1;
}

// The grab has to be forgotten, or the next drag would start with the old distance. A legend that
// was not placed has alignment 0 and stores nothing; the offsets stay in this object and are not
// passed to the view.
void CMovableLegend::Release(Owner*) {
    m_GrabX = m_GrabY = INT_MAX;
    if (m_AlignH >= 1 && m_AlignH <= 3 && m_AlignV >= 1 && m_AlignV <= 3 && m_pView)
        StoreLegendPosition(m_AlignH, m_AlignV, m_pView);
    m_pressed = 0;
    m_dragState = 0;
}

// The button is drawn on any plot that is large enough, the time range with its colour bar just
// while the button is hovered. All sizes derive from the height of the button's letter.
void CHidingLegend::Draw(Dc* dc, const RECT* plot, const CScale* timeRange,
                         const std::vector<COLORREF>& palette) {
    if (!dc || !plot)
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT& p = *plot;
    LOGFONTW description{};
    style.fntAxis.GetLogFont(description);
    // The height is scaled by a factor, which works for the positive and the negative form of a
    // LOGFONT height alike.
    description.lfHeight = int(description.lfHeight * 1.2);
    description.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(description);
    const int letterHeight = MeasureOnDc(dc, bold, QStringLiteral("i")).height();
    const int a = int(letterHeight * 1.35);
    // The plot must hold about three button cells each way. A letter height of 20 gives a cell of
    // 27, so at least 75 pixels of height and 78 of width are needed.
    if (p.bottom - p.top < 3 * a - 6 || p.right - p.left < 3 * a - 3)
        return;
    // HitTest reads this rectangle, so the button reacts to the mouse after it has been drawn
    // once.
    m_Button = RECT{p.right - a, p.top + 2, p.right - 1, p.top + a};
    // The middle of the button: with the right edge at 400 and a cell of 27 it spans 373 to 399
    // and centres on 386.
    const POINT centre{(2 * p.right - a - 1) / 2, (a + 2 * p.top + 2) / 2};
    DrawFilledCircle(dc, kInfoButtonColor, kInfoButtonColor, centre, (a - 1) / 2, 2);
    DrawTextCenteredAtPoint(dc, POINT{centre.x - 1, centre.y}, &bold, style.clrBackground,
                            QStringLiteral("i"));

    if (!m_hitState || palette.empty() || !timeRange || !(timeRange->GetSpan() > 1))
        return;
    const int h = MeasureDrawTextWidth(dc, &style.fntAxis, QStringLiteral("o"), 0);
    const QString from = FormatMsTime(timeRange->GetFrom(), false);
    const QString to = FormatMsTime(timeRange->GetMax(), false);
    // Measuring both times with dashes between them leaves a gap between the two labels, which are
    // aligned to opposite ends of this width.
    const int g = MeasureOnDc(dc, style.fntAxis, QStringLiteral("%1--------%2").arg(from, to)).width();
    const int i = letterHeight;
    // The panel hangs below and to the left of the button: h of padding all round, one line for
    // the times and one of the same height for the colour bar.
    DrawFilledRectWithBorder(dc,
                             RECT{p.right - a - g - 2 * h, p.top + a, p.right - a, p.top + a + 2 * h + 2 * i},
                             style.clrAxis, style.clrBackground);
    DrawTextTransparent(dc, from, POINT{p.right - a - g - h, p.top + a + h}, platform::ui::TA_LEFT,
                        &style.fntAxis, style.clrAxis);
    DrawTextTransparent(dc, to, POINT{p.right - a - h, p.top + a + h}, platform::ui::TA_RIGHT, &style.fntAxis,
                        style.clrAxis);
    const RECT bar{p.right - a - g - h, p.top + a + h + i, p.right - a - h, p.top + a + h + 2 * i};
    FillColorScaleColumns(dc, bar, palette);
    DrawRectFrame(dc, bar, style.clrAxis, true, 1);
}

// The open panel does not count as a hit, just the button.
int CHidingLegend::HitTest(const ITransform*, const ITransform*, const RECT*, POINT point) {
    return !IsEmpty(m_Button) && Contains(m_Button, point) ? 1 : 0;
}

CMovableSensorLegend::CMovableSensorLegend(double angleA, double angleB, double x, double y, int size,
                                           int rotation)
    : m_AngleA(angleA), m_AngleB(angleB), m_X(x), m_Y(y), m_Size(size), m_HalfSize(int(size * 0.5)),
      m_Rotation(rotation) {}

void CMovableSensorLegend::SetAngles(double angleA, double angleB) {
    if (angleA != m_AngleA)
        m_AngleA = angleA;
    if (angleB != m_AngleB)
        m_AngleB = angleB;
}

// Placing and painting are separate steps, so the same placement can also be given to GetExtent to
// learn the space the diagram takes.
void CMovableSensorLegend::Draw(Dc* dc, const CAreaGraph* area, const POINT* shift) const {
    if (!dc || !area)
        return;
    DrawAt(dc, area, GetPlacement(area, shift));
}

// Decides between the full diagram, one of half the side and none. A size of 200 is drawn in full
// on a plot wider than 500 and higher than about 286; the half needs a width above 200 and a
// height above 100 plus 1.4 times the downward shift. When nothing fits, fits stays unset and
// DrawAt and GetExtent do nothing.
CMovableSensorLegend::Placement CMovableSensorLegend::GetPlacement(const CAreaGraph* area,
                                                                   const POINT* shift) const {
    Placement place;
    if (!area)
        return place;
    const RECT p = RECT::FromQRect(area->GetGraphRect());
    const POINT d = shift ? *shift : POINT{};
    const int s = m_Size, h = m_HalfSize;
    const int width = p.Width(), height = p.Height();
    if (width * 0.4 > s && s < height * 0.7) {
        // A full diagram pushed past the plot's height by the shift is dropped; it does not fall
        // back to half size.
        if (!(d.y + s < height))
            return place;
        place.full = true;
    } else if (!(width * 0.5 > h && height > h && height > d.y * 1.4 + h)) {
        return place;
    }
    // Fractions of the plot, y upwards, to pixels.
    place.corner = POINT{RoundToInt(p.left + m_X * (p.right - p.left)) + d.x,
                         RoundToInt(p.bottom + m_Y * (p.top - p.bottom)) + d.y};
    place.fits = true;
    return place;
}

void CMovableSensorLegend::DrawAt(Dc* dc, const CAreaGraph* area, const Placement& place) const {
    if (!dc || !area || !place.fits)
        return;
    DrawDiagram(dc, RECT::FromQRect(area->GetGraphRect()), place.corner, place.full);
}

// The corner is the top right one: the box extends to the left and down from it. A size of 200 in
// full has a circle of 100 in a box of 200; at half size, with letters 13 high, the circle is 74
// in a box of 100, which leaves a letter's height on each side.
CMovableSensorLegend::Layout CMovableSensorLegend::LayoutAt(Dc* dc, POINT corner, bool full) const {
    const CGraphStyleSet& style = g_GraphStyleSet;
    const int s = m_Size;
    const int side = full ? s : m_HalfSize;
    Layout l;
    l.box = RECT{corner.x - side, corner.y, corner.x, corner.y + side};
    l.centre = POINT{(l.box.left + l.box.right) / 2, (l.box.top + l.box.bottom) / 2};
    l.inset = full ? int(s * 0.15) : int(s * 0.02);
    l.letterHeight = MeasureOnDc(dc, style.fntAxis, QStringLiteral("B")).height();
    l.circle = full ? int(s * 0.5) : side - 2 * l.letterHeight;
    l.radius = l.circle / 2;
    // The angle texts are centred on a wider circle; 0.8 of the longest text's width moves them
    // clear of the markers.
    l.textRadius = l.radius + int(0.8 * MeasureOnDc(dc, style.fntAxis, QStringLiteral("-360°")).width());
    return l;
}

// 0 becomes 90 degrees, 90 becomes 0, and 180 gives -90 and so 270. The correction is needed
// because fmod keeps the sign of its first operand. The callers subtract the sine, since pixels
// count downwards.
double CMovableSensorLegend::ScreenRadians(double angle) {
    // Clockwise from the top becomes counter-clockwise from the right.
    double screen = std::fmod(90.0 - angle, 360.0);
    if (screen < 0)
        screen += 360.0;
    return screen * M_PI / 180.0;
}

// Empty for a rotation other than 2 or 3, which both callers take as no arc. A negative grow
// shrinks the box: a full size of 200 gives -40 and a box of 120 around the circle of 100, and the
// half size with letters 13 high gives -3 and 94 around 74. Either way the arc runs 10 pixels
// outside the circle.
RECT CMovableSensorLegend::ArcBox(const Layout& l, bool full) const {
    if (m_Rotation != 2 && m_Rotation != 3)
        return RECT{};
    const int s = m_Size;
    const int grow = full ? 10 - std::abs(s - int(s * 0.5)) / 2 : 10 - l.letterHeight;
    return RECT{l.box.left - grow, l.box.top - grow, l.box.right + grow, l.box.bottom + grow};
}

// Starts with the diagram's box and adds the parts that can reach beyond it, measured with the
// font DrawDiagram uses. Anything moved in the painting has to be moved here too.
RECT CMovableSensorLegend::GetExtent(Dc* dc, const Placement& place) const {
    if (!dc || !place.fits)
        return RECT{};
    const CFont& font = g_GraphStyleSet.fntAxis;
    const Layout l = LayoutAt(dc, place.corner, place.full);
    QRect extent = l.box.ToQRect();
    const auto textAround = [&](const QString& text, POINT at) {
        const QSize size = MeasureOnDc(dc, font, text);
        extent |= QRect(at.x - size.width() / 2, at.y - size.height() / 2, size.width(), size.height());
    };
    for (double angle : {m_AngleA, m_AngleB}) {
        const double rad = ScreenRadians(angle);
        const POINT at{l.centre.x + RoundToInt(l.radius * std::cos(rad)),
                       l.centre.y - RoundToInt(l.radius * std::sin(rad))};
        textAround(QStringLiteral("B"), at);
        if (place.full)
            textAround(QStringLiteral("%1°").arg(int(angle)),
                       POINT{l.centre.x + RoundToInt(l.textRadius * std::cos(rad)),
                             l.centre.y - RoundToInt(l.textRadius * std::sin(rad))});
    }
    const QSize zero = MeasureOnDc(dc, font, QStringLiteral("0°"));
    // Covers both places of the zero mark: it starts 3 pixels left of the centre in one case and 1
    // pixel right of it in the other, hence the extra 4.
    extent |= QRect(l.centre.x - 3, l.box.top, zero.width() + 4, zero.height());
    const RECT arc = ArcBox(l, place.full);
    if (!IsEmpty(arc)) {
        // The arc's text stands beside its middle, a text's width at most to either side.
        const bool clockwise = m_Rotation == 2;
        const QSize label = MeasureOnDc(
            dc, font, place.full ? (clockwise ? g_strCommon.RotDir_CW : g_strCommon.RotDir_CCW) : QString());
        extent |= arc.ToQRect().adjusted(-label.width() - 7, 0, label.width() + 7, label.height() + 7);
    }
    return RECT::FromQRect(extent);
}

// Paints from the bottom up: the axes, the circle, the sensors on it, the zero mark and finally
// the rotation arc.
void CMovableSensorLegend::DrawDiagram(Dc* dc, const RECT& plot, POINT corner, bool full) const {
    const CGraphStyleSet& style = g_GraphStyleSet;
    const Layout l = LayoutAt(dc, corner, full);
    const RECT& box = l.box;
    const POINT c = l.centre;
    const int inset = l.inset;
    DrawSmoothLine(dc, POINT{c.x, box.top + inset}, POINT{c.x, box.bottom - inset}, style.clrAxis, 1.0f);
    DrawSmoothLine(dc, POINT{box.left + inset, c.y}, POINT{box.right - inset, c.y}, style.clrAxis, 1.0f);
    const int letterHeight = l.letterHeight;
    DrawMarkerShape(dc, 2, c, l.circle, style.clrAxis, style.clrAxis, 1.0f);
    const int r = l.radius;
    const int textRadius = l.textRadius;

    struct Sensor {
        double angle;
        COLORREF color;
        QString letter;
    };
    const Sensor sensors[] = {{m_AngleA, style.clrSensorX, g_strChannelSensors.Channel_2D_A},
                              {m_AngleB, style.clrSensorY, g_strChannelSensors.Channel_2D_B}};
    for (const Sensor& sensor : sensors) {
        const double rad = ScreenRadians(sensor.angle);
        // A sensor at 90 degrees has the screen angle 0 and lands at the circle's right, at c.x +
        // r.
        const POINT at{c.x + RoundToInt(r * std::cos(rad)), c.y - RoundToInt(r * std::sin(rad))};
        DrawMarkerShape(dc, 13, at, letterHeight, style.clrAxis, sensor.color, 1.0f);
        DrawTextCenteredOnPoint(dc, sensor.letter, POINT{at.x + 1, at.y + 1}, &style.fntAxis,
                                style.clrBackground);
        if (full) {
            const POINT textAt{c.x + RoundToInt(textRadius * std::cos(rad)),
                               c.y - RoundToInt(textRadius * std::sin(rad))};
            DrawTextCenteredOnPoint(dc, QStringLiteral("%1°").arg(int(sensor.angle)), textAt, &style.fntAxis,
                                    style.clrAxis);
        }
    }
    // The small diagram has no angle texts, so the zero mark is always needed there. In the full
    // one a sensor at 0 already writes 0° at the top, and a second mark would overlap it.
    if (!full)
        DrawTextTransparent(dc, QStringLiteral("0°"), POINT{c.x + 1, box.top}, platform::ui::TA_LEFT,
                            &style.fntAxis, style.clrAxis);
    else if (m_AngleA != 0 && m_AngleB != 0)
        DrawTextTransparent(dc, QStringLiteral("0°"), POINT{c.x - 3, box.top}, platform::ui::TA_LEFT,
                            &style.fntAxis, style.clrAxis);

    const RECT arcBox = ArcBox(l, full);
    if (IsEmpty(arcBox))
        return;
    const bool clockwise = m_Rotation == 2;
    // The small diagram gets the arc without words.
    const QString text = !full ? QString() : clockwise ? g_strCommon.RotDir_CW : g_strCommon.RotDir_CCW;
    DrawArcWithLabel(dc, plot, arcBox, style.clrAxis, clockwise ? 15 : 105, 60, !clockwise, text);
}

// The titles are handled as the first row, so they take part in the column width and an empty list
// still gives a table with its heading.
void DrawPeakTable(Dc* dc, const RECT* plot, const std::vector<std::pair<double, double>>* pairs,
                   const QString& title1, const QString& title2, const GraphView* view) {
    if (!dc || !plot || !pairs || !view)
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT& p = *plot;
    const int digits = g_UserGlobalSettings.ValPrec;
    std::vector<std::pair<QString, QString>> rows{{title1, title2}};
    for (const auto& [x, y] : *pairs)
        rows.emplace_back(FormatValueText(x, digits), FormatValueText(y, digits));
    const int c = int(0.3 * MeasureOnDc(dc, style.fntLabel, QStringLiteral("H")).height());
    int widest = 0, tallest = 0;
    for (const auto& [first, second] : rows)
        for (const QString* text : {&first, &second}) {
            const QSize size = MeasureOnDc(dc, style.fntAxis, *text);
            widest = std::max(widest, size.width());
            tallest = std::max(tallest, size.height());
        }
    const int n = int(pairs->size());
    // Both columns get the width of the widest text, with 2c before, between and after them. With
    // c = 4, a widest text of 50, a height of 13 and three pairs the table is 124 x 72.
    const int width = 6 * c + 2 * widest;
    const int height = tallest * (n + 1) + c * (n + 2);
    int horizontal = 0, vertical = 0;
    GetLegendAlignment(view, horizontal, vertical);
    if (horizontal == 0 || vertical == 0 || width <= 0 || height <= 0)
        return;
    // No far margin is asked for, so a table aligned to the far side touches the plot's edge.
    const int left = PlaceStart(horizontal, p.left, p.right, width, false);
    const int top = PlaceStart(vertical, p.top, p.bottom, height, false);
    if (left < 0 && top < 0)
        return;
    // More than two thirds of the plot would hide the spectrum.
    if (1.5 * height > p.Height() || 1.5 * width > p.Width())
        return;
    const RECT table{left, top, left + width, top + height};
    FillRectWithColor(dc, table, style.clrBackground);
    DrawRectOutline(dc, table, &style.penAxis.Get());
    int y = top + c;
    for (const auto& [first, second] : rows) {
        DrawTextTransparent(dc, first, POINT{left + 2 * c, y}, platform::ui::TA_LEFT, &style.fntAxis,
                            style.clrAxis);
        DrawTextTransparent(dc, second, POINT{left + widest + 4 * c, y}, platform::ui::TA_LEFT,
                            &style.fntAxis, style.clrAxis);
        // The same step as in the height formula, so the last row ends c above the table's bottom.
        y += tallest + c;
    }
}
