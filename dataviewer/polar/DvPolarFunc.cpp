/*
 * Turns a widget's values into a polar plot: a square inside the cell, a centre and radius in
 * value units, then grid, texts, curve and newest-point label. The drawing helpers take what they
 * need as arguments, while the widget part keeps the values, their ranges and the two candidate
 * views between calls. Control runs from reading the JSON through UpdateViews, which derives
 * ranges and the automatic view from the values, to DrawContent, which picks a view and builds the
 * two transforms. Grid texts are placed against the curve before it is drawn, and their boxes are
 * then passed on so that the newest point's label can avoid them. The width calculation goes
 * through the same text builders as the drawing, so both must change together.
 */
#include "dataviewer/polar/DvPolarFunc.h"

#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The automatic radius and the extended one both pass through here, so they are rounded from the
// same list of values.
double NiceRadius(double x) {
    return RoundToNiceStep(x, NiceRangeValues, true);
}

} // namespace

// The side is the shorter side of the area; the alignment moves the square along the longer one, 1
// to the near edge, 3 to the far edge, anything else to the middle. An area of 300 by 200 at the
// origin gives left 100 for align 3, right 200 for align 1, and 50 to 250 when centred. With equal
// sides the lower branch runs and the square is the whole area.
void DVIPolarFunc::GetPolarSquare(const RECT& area, int align, int valign, RECT* out) {
    *out = area;
    const int w = area.Width(), h = area.Height();
    if (w > h) {
        if (align == 3)
            out->left = area.right - h;
        else if (align == 1)
            out->right = area.left + h;
        else {
            // Only the left edge is rounded; the right one is derived from it, so the width stays
            // exactly h and the disc stays round.
            out->left = RoundToInt((w - h) * 0.5 + area.left);
            out->right = out->left + h;
        }
    } else {
        if (valign == 3)
            out->top = area.bottom - w;
        else if (valign == 1)
            out->bottom = area.top + w;
        else {
            out->top = RoundToInt((h - w) * 0.5 + area.top);
            out->bottom = out->top + w;
        }
    }
}

// How many steps the configured radius holds, kept between 1 and 10. Radius 100 with step 25 gives
// 4; step 5 would give 20 and falls back to 10, as does a step of 0, which is tested first to
// avoid the division.
int DVIPolarFunc::RingCount(const PolarView& configured) {
    const int n = configured.step != 0 ? RoundToInt(configured.radius / configured.step) : 0;
    return n >= 1 && n <= 10 ? n : 10;
}

// Mode 2 takes the configured view as it stands, mode 3 takes it but widens the radius when the
// values do not fit, and every other mode takes the automatic view.
PolarView DVIPolarFunc::GetPolarView(int scaleMode, const CScale ranges[2], const PolarView& configured,
                                     const PolarView& automatic) {
    if (scaleMode == 2)
        return configured;
    if (scaleMode != 3)
        return automatic;
    // The farthest corner of the ranges' rectangle bounds the distance of everything inside it.
    // With x from -3 to 3, y from -4 to 4 and the centre at 0, that is 5.
    double farthest = 0;
    for (double x : {ranges[0].GetFrom(), ranges[0].GetMax()})
        for (double y : {ranges[1].GetFrom(), ranges[1].GetMax()})
            farthest = std::max(farthest, std::hypot(x - configured.x, y - configured.y));
    // Values that just reach the configured radius still fit, so the view changes only when a
    // corner lies beyond it.
    if (!(farthest > configured.radius))
        return configured;
    PolarView view = configured;
    view.radius = NiceRadius(farthest);
    // The step grows with the radius so that the number of rings stays. A configured 100 with step
    // 25 has 4 intervals; widened to 200, the step becomes 50.
    view.step = view.radius / RingCount(configured);
    return view;
}

// Centres the view on the ranges and takes half the diagonal of a square as wide as the larger
// span, so the circle holds the whole rectangle. Spans of 6 and 8 give a side of 8 and a radius of
// about 5.66 before rounding. The configured view contributes nothing but its ring count.
void DVIPolarFunc::ComputeAutoPolarView(const CScale ranges[2], const PolarView& configured, PolarView* out) {
    out->x = ranges[0].GetCenter();
    out->y = ranges[1].GetCenter();
    const double s = std::max(ranges[0].GetSpan(), ranges[1].GetSpan());
    out->radius = NiceRadius(std::sqrt(2 * s * s) * 0.5);
    out->step = out->radius / RingCount(configured);
}

// Empty for a centre at the origin; PlacePolarGridTexts then adds no line for it.
QString DVIPolarFunc::PolarCentreText(const PolarView& view, int precision) {
    if (view.x == 0 && view.y == 0)
        return {};
    return QStringLiteral("[") + FormatValueText(view.x, precision) + QStringLiteral("; ") +
           FormatValueText(view.y, precision) + QLatin1Char(']');
}

QStringList DVIPolarFunc::PolarGapLines(const PolarGapText& gap, int precision) {
    // Written as a negated "less than" so that NaN is turned away together with DBL_MAX, the mark
    // of a missing value. A gap of exactly 0 and 0 also gives no lines.
    if (!gap.show || !(gap.a < DBL_MAX) || !(gap.b < DBL_MAX) || (gap.a == 0 && gap.b == 0))
        return {};
    QStringList lines{QStringLiteral("GAP ref. [") + FormatValueText(gap.a, precision) +
                      QStringLiteral("; ") + FormatValueText(gap.b, precision) + QLatin1Char(']')};
    // A time of -DBL_MAX means that none is known; the reference then stands on its first line
    // alone.
    if (gap.time > -DBL_MAX)
        lines << FormatMsTime(gap.time, false);
    return lines;
}

// An undefined unit leaves the bare number, without a trailing space.
QString DVIPolarFunc::PolarAxisText(double value, int precision, const k220::PhysicalUnit& unit,
                                    int detection) {
    const QString text = FormatValueText(value, precision);
    return k220::IsUnitUndefined(unit) ? text
                                       : text + QLatin1Char(' ') + FormatUnitLabel(unit, detection, true);
}

// Rings and rotation arrow are independent: with rings off the arrow is still drawn. The result is
// false only when there is no dc or font.
bool DVIPolarFunc::DrawPolarGrid(Dc* dc, const RECT& square, const PolarView& view, bool rings,
                                 COLORREF gridColor, int gridLineSize, const ITransform& tx,
                                 const ITransform& ty, const CFont* font, int fontBody, COLORREF textColor,
                                 int rotation) {
    if (!dc || !font)
        return false;
    int lastRingRight = 0;
    if (rings && view.step < view.radius && view.step > 0) {
        // Rings stay strictly inside the radius, as the disc's own edge marks the last one: radius
        // 100 with step 25 draws 25, 50 and 75. The limit on k bounds the work when the step is
        // tiny against the radius.
        for (int k = 1; k < 200 && k * view.step < view.radius; ++k) {
            const double d = k * view.step;
            const int x1 = RoundToInt(tx.Transform(view.x - d)), x2 = RoundToInt(tx.Transform(view.x + d));
            const int y1 = RoundToInt(ty.Transform(view.y - d)), y2 = RoundToInt(ty.Transform(view.y + d));
            // The vertical transform may run against the pixel direction, so the edges are sorted
            // before they form a rectangle.
            const RECT ring{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            DrawEllipse(dc, ring, gridColor, false, gridLineSize, 1);
            lastRingRight = ring.right;
        }
    }
    if (rotation == 1 || rotation == 2) {
        // The arrow runs midway between the outermost ring and the square's edge: with the edge at
        // 400 and the ring's right side at 350, the inset is 25.
        int inset = RoundToInt((square.right - lastRingRight) * 0.5);
        // Without rings lastRingRight is still 0, so a square from 0 to 400 gives an inset of 200,
        // more than a quarter of its width, and the font-based distance is used instead. The same
        // happens when the last ring touches the edge.
        if (inset < 1 || inset > square.Width() / 4)
            inset = 2 * fontBody;
        const RECT arc{square.left + inset, square.top + inset, square.right - inset, square.bottom - inset};
        DrawRotationArrow(dc, arc, textColor, TruncToInt(0.8 * fontBody), 90, 15, gridLineSize + 1,
                          rotation == 1, rotation == 1 ? g_strCommon.RotDir_CW : g_strCommon.RotDir_CCW,
                          font);
    }
    return true;
}

// Whether the polyline passes through the box, whose right and bottom edges do not belong to it.
// An empty curve crosses nothing.
bool DVIPolarFunc::CurveCrosses(const std::vector<POINT>& curve, const RECT& box) {
    const auto inside = [&box](int x, int y) {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    };
    for (size_t i = 0; i < curve.size(); ++i) {
        const POINT a = curve[i];
        // The last point is paired with itself, so a curve of a single point is tested too; steps
        // is then 0 and t stays 0.
        const POINT b = i + 1 < curve.size() ? curve[i + 1] : a;
        // Every pixel of the segment lies in its bounding box: most segments miss the box whole.
        if (std::max(a.x, b.x) < box.left || std::min(a.x, b.x) >= box.right ||
            std::max(a.y, b.y) < box.top || std::min(a.y, b.y) >= box.bottom)
            continue;
        // The segment's pixels, one a step along its longer side.
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        // Neighbouring samples are at most a pixel apart on either axis. From (0, 0) to (10, 4)
        // there are 10 steps, and k = 5 tests (5, 2).
        for (int k = 0; k <= steps; ++k) {
            const double t = steps ? double(k) / steps : 0;
            if (inside(RoundToInt(a.x + t * (b.x - a.x)), RoundToInt(a.y + t * (b.y - a.y))))
                return true;
        }
    }
    return false;
}

// Chooses places without painting; DrawPolarGridTexts paints the result later. The order sets the
// priority: the block at the centre picks first, then the label of the horizontal axis, then that
// of the vertical one, each avoiding the texts already taken.
std::vector<DVIPolarFunc::GridText>
DVIPolarFunc::PlacePolarGridTexts(Dc* dc, const RECT& square, const PolarView& view, int precision,
                                  const CFont* font, const k220::PhysicalUnit& unit, int detection,
                                  const PolarGapText& gap, const std::vector<POINT>& curve) {
    std::vector<GridText> texts;
    if (!dc || !font)
        return texts;
    // Keeps the box that DrawTextAligned reports next to the anchor and alignment that led to it,
    // so that the later drawing lands on the same spot.
    const auto placed = [&](const QString& text, POINT anchor, int h, int v, int boxAlpha) {
        GridText t{text, anchor, h, v, {}, boxAlpha};
        DrawTextAligned(dc, text, anchor, 0, font, h, v, true, &t.box);
        return t;
    };
    // Strict comparisons: boxes that merely share an edge do not meet here, unlike in
    // DrawLatestPointLabel.
    const auto meetsPlaced = [&texts](const RECT& box) {
        return std::any_of(texts.begin(), texts.end(), [&box](const GridText& t) {
            return box.left < t.box.right && t.box.left < box.right && box.top < t.box.bottom &&
                   t.box.top < box.bottom;
        });
    };
    // The first of the ways whose texts the curve does not run through and that meet no text
    // placed before; else the first, on an opaque box when asked, so that the curve does not run
    // through its letters.
    const auto choose = [&](std::vector<std::vector<GridText>> ways, bool opaqueElse) {
        // A way is taken or refused as a whole: one line of a block that meets the curve rules out
        // the block. The lines of one way are not tested against each other.
        for (const std::vector<GridText>& way : ways)
            if (std::none_of(way.begin(), way.end(), [&](const GridText& t) {
                    return CurveCrosses(curve, t.box) || meetsPlaced(t.box);
                })) {
                texts.insert(texts.end(), way.begin(), way.end());
                return;
            }
        // front() needs at least one way. The centre block adds its first four without a
        // condition, and further() adds those of k = 0 without one.
        for (GridText& t : ways.front())
            if (opaqueElse)
                t.boxAlpha = 255;
        texts.insert(texts.end(), ways.front().begin(), ways.front().end());
    };
    const int off = GetTextOffset(dc, font);
    const int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2;
    const int lineHeight = GetFontHeight(dc, font);
    QStringList lines = PolarGapLines(gap, precision);
    // The centre goes ahead of the gap lines, so it is the top line of the block.
    if (const QString centre = PolarCentreText(view, precision); !centre.isEmpty())
        lines.prepend(centre);
    if (!lines.isEmpty()) {
        // Below left of the centre, below right, above left, above right; then centred on the
        // vertical axis a line further down or up each time, inside a curve that runs round
        // the centre.
        std::vector<std::vector<GridText>> ways;
        // The upper place subtracts the whole block height so that its last line ends clear of the
        // axis. With two lines of 20, an offset of 5 and cy at 200, the block starts at 207 below,
        // or at 153 above and ends at 193.
        const int height = int(lines.size()) * lineHeight;
        const int below = cy + TruncToInt(1.4 * off);
        const int above = cy - TruncToInt(1.4 * off) - height;
        const auto way = [&](int x, int h, int top) {
            std::vector<GridText> block;
            for (qsizetype n = 0; n < lines.size(); ++n)
                block.push_back(placed(lines[n], POINT{x, top + int(n) * lineHeight}, h, 1, 0));
            return block;
        };
        for (const int top : {below, above}) {
            ways.push_back(way(cx - off, 3, top));
            ways.push_back(way(cx + off, 1, top));
        }
        // The search ends once the block would pass the square's bottom; the place above has its
        // own test against the top.
        for (int k = 0; below + k * lineHeight + height <= square.bottom; ++k) {
            ways.push_back(way(cx, 2, below + k * lineHeight));
            if (above - k * lineHeight >= square.top)
                ways.push_back(way(cx, 2, above - k * lineHeight));
        }
        choose(std::move(ways), true);
    }
    // The axis labels beside their axis's end; where the curve runs there, a line further along
    // that end each time, up to half the square, before they give way to the curve.
    const int steps = std::max(0, square.Height() / 2 / std::max(1, lineHeight));
    // The first places are kept even when they stick out of the square, so the list is not empty;
    // later ones must fit between its top and bottom.
    const auto further = [&](std::vector<std::vector<GridText>>& ways, int k, GridText t) {
        if (k == 0 || (t.box.top >= square.top && t.box.bottom <= square.bottom))
            ways.push_back({std::move(t)});
    };
    const QString across = PolarAxisText(view.x + view.radius, precision, unit, detection);
    std::vector<std::vector<GridText>> acrossWays;
    // Each round offers the place above the horizontal axis first, then its mirror below. A square
    // 400 high with lines of 20 gives steps = 10, so the last round lies 200 pixels from the
    // first.
    for (int k = 0; k <= steps; ++k) {
        further(acrossWays, k, placed(across, POINT{square.right - off, cy - off - k * lineHeight}, 3, 3, 120));
        further(acrossWays, k, placed(across, POINT{square.right - off, cy + off + k * lineHeight}, 3, 1, 120));
    }
    // Without a free place the label returns to its first one and keeps its translucent box, so
    // the curve still shows behind it.
    choose(std::move(acrossWays), false);
    const QString up = PolarAxisText(view.y + view.radius, precision, unit, detection);
    std::vector<std::vector<GridText>> upWays;
    for (int k = 0; k <= steps; ++k) {
        // Right of the vertical axis first, then left of it, moving down from the top towards the
        // centre.
        further(upWays, k, placed(up, POINT{cx + off, square.top + off + k * lineHeight}, 1, 1, 120));
        further(upWays, k, placed(up, POINT{cx - off, square.top + off + k * lineHeight}, 3, 1, 120));
    }
    choose(std::move(upWays), false);
    return texts;
}

// Needs the font the texts were placed with, as the boxes filled here were measured with it. A
// boxAlpha of 0 leaves the background untouched.
void DVIPolarFunc::DrawPolarGridTexts(Dc* dc, const std::vector<GridText>& texts, COLORREF color,
                                      const CFont* font, COLORREF plotBackground) {
    for (const GridText& t : texts) {
        if (t.boxAlpha > 0)
            FillRectAlpha(dc, t.box, plotBackground, false, t.boxAlpha);
        DrawTextAligned(dc, t.text, t.anchor, color, font, t.horizontal, t.vertical, true, nullptr);
    }
}

// Puts the two description lines where the square leaves room: beside it in a wide content area,
// above or below it in a tall one. The alignments must be those given to GetPolarSquare, since
// they tell which side is free.
void DVIPolarFunc::DrawPolarDescription(Dc* dc, const CFont* font, COLORREF textColor, const RECT& square,
                                        const RECT& content, int gap, int align, int valign,
                                        const QString& main, const QString& second) {
    if (!dc || !font)
        return;
    const int f = GetFontBodyHeight(dc, font);
    const int d2 = 2 * f;
    const int d4 = d2 + 2 * f;
    const int tw = std::max(MeasureText(dc, font, main).width(), MeasureText(dc, font, second).width());
    const int w6 = square.Width() / 6;
    POINT at{};
    // The sign of dy follows v: lines hung from their top (1) grow downwards, lines standing on
    // their bottom (3) grow upwards, where the second text lies above the main one.
    int h = 1, v = 1, dy = d2;
    // Two digits, horizontal then vertical: 31 is align 3 with valign 1. Combinations without a
    // case of their own share the default on the right.
    const int code = align * 10 + valign;
    if (content.Width() > content.Height()) {
        // The text ends a sixth of the way into the square, where the disc curves away, unless it
        // would then start left of the content. With square.left 200, w6 50 and content.left 0, a
        // text 180 wide ends at 250 and one 280 wide at 280.
        const int leftX = std::max(square.left + w6, content.left + tw);
        const int rightX = std::min(square.right - w6, content.right - tw);
        switch (code) {
        case 33:
            at = {leftX, square.top}, h = 3, v = 1, dy = d2;
            break;
        case 31:
            at = {leftX, square.bottom}, h = 3, v = 3, dy = -d2;
            break;
        case 11:
            at = {rightX, square.bottom}, h = 1, v = 3, dy = -d2;
            break;
        case 22:
            at = {(square.left + square.right) / 2, square.top}, h = 2, v = 1, dy = d2;
            break;
        default:
            at = {rightX, square.top}, h = 1, v = 1, dy = d2;
            break;
        }
    } else {
        const int top = std::abs(square.top - content.top) < d4 ? content.top - gap + d4 : square.top - gap;
        const int bottom =
            std::abs(content.bottom - square.bottom) < d4 ? content.bottom - d4 + gap : square.bottom + gap;
        switch (code) {
        case 33:
            at = {square.left, top}, h = 1, v = 3, dy = -d2;
            break;
        case 31:
            at = {square.left, bottom}, h = 1, v = 1, dy = d2;
            break;
        case 11:
            at = {square.right, bottom}, h = 3, v = 1, dy = d2;
            break;
        case 22:
            at = {(square.left + square.right) / 2, top}, h = 2, v = 3, dy = -d2;
            break;
        default:
            at = {square.right, top}, h = 3, v = 3, dy = -d2;
            break;
        }
    }
    DrawTextAligned(dc, main, at, textColor, font, h, v, true, nullptr);
    DrawTextAligned(dc, second, POINT{at.x, at.y + dy}, textColor, font, h, v, true, nullptr);
}

// Marks the point and writes its text beside it, clear of the boxes in avoid where possible.
// Returns the box of the text, or an empty one without dc or font.
RECT DVIPolarFunc::DrawLatestPointLabel(Dc* dc, const CFont* font, const RECT& square, POINT point,
                                        COLORREF fill, COLORREF outline, const QString& text,
                                        const std::vector<RECT>& avoid) {
    if (!dc || !font)
        return {};
    const int s = TruncToInt(0.7 * GetFontBodyHeight(dc, font));
    DrawPointMarker(dc, point, s, fill, outline, 1, 2, 2);
    const int h = TruncToInt(0.5 * s);
    const int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2;
    const bool above = point.y <= cy;
    const bool left = point.x <= cx;
    const auto meets = [&avoid](const RECT& box) {
        // Touching counts: a label right against another reads as one.
        return std::any_of(avoid.begin(), avoid.end(), [&box](const RECT& a) {
            return box.left <= a.right && a.left <= box.right && box.top <= a.bottom && a.top <= box.bottom;
        });
    };
    // The usual side first, then the other vertical side, the other horizontal side, both; then
    // the same a line further up or down each time, up to three; the usual one when every place
    // meets a box.
    const int line = GetFontHeight(dc, font);
    const std::pair<bool, bool> sides[] = {{left, above}, {left, !above}, {!left, above}, {!left, !above}};
    const auto anchor = [&](bool toRight, bool up, int further) {
        // By default the text runs horizontally towards the centre and vertically away from it. In
        // a square of 0 to 400 with h = 3, the point (100, 100) gives the anchor (103, 97), and
        // the text starts there and stands on it.
        return POINT{toRight ? point.x + h : point.x - h,
                     up ? point.y - h - further * line : point.y + h + further * line};
    };
    POINT at = anchor(left, above, 0);
    bool toRight = left, up = above;
    bool found = false;
    for (int further = 0; further <= 3 && !found; ++further)
        for (const auto& [right, upward] : sides) {
            RECT box{};
            const POINT candidate = anchor(right, upward, further);
            DrawTextAligned(dc, text, candidate, fill, font, right ? 1 : 3, upward ? 3 : 1, false, &box);
            const bool within = box.left >= square.left && box.right <= square.right &&
                                box.top >= square.top && box.bottom <= square.bottom;
            // The usual place may stick out of the square, the other 15 must lie within it. The
            // break leaves only the inner loop; found ends the outer one.
            if (!meets(box) && (within || (further == 0 && right == left && upward == above))) {
                at = candidate, toRight = right, up = upward, found = true;
                break;
            }
        }
    RECT box{};
    // Measured again for the place settled on, since the loop's box is out of scope and, with
    // nothing found, belonged to a refused place. The call without a box then paints the text.
    DrawTextAligned(dc, text, at, fill, font, toRight ? 1 : 3, up ? 3 : 1, false, &box);
    DrawTextAligned(dc, text, at, fill, font, toRight ? 1 : 3, up ? 3 : 1, false, nullptr);
    return box;
}

// ======== the common widget part ========

bool DVGraphPolar::ReadPolarJson(const Json::Value& element, bool (*accept)(CDataCell*)) {
    // Reads what the polar widgets share. A cell that is missing or refused by accept does not
    // fail the read: the result is true with m_pCell null, which later methods have to expect.
    if (!element.isObject() || !GetParent())
        return false;
    // Cleared before the base class reads, so a failure there leaves no values of the former
    // configuration behind.
    m_Values.clear();
    if (!BeginReadJson(element))
        return false;
    m_State = DV_STATE_UNDEFINED;
    m_pCell = nullptr;
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        CDataCell* cell = getter->GetCellById(DvReadInt(element, dvkey::kCellId).value_or(0));
        if (cell && accept(cell))
            m_pCell = cell;
    }
    const Json::Value& description = DvMember(element, dvkey::kDescription);
    m_MainDesc = DvReadText(description, dvkey::kMain).value_or(QString());
    m_SecondDesc = DvReadText(description, dvkey::kSecond).value_or(QString());
    m_InnerAlign = ReadHAlign(DvReadText(element, dvkey::kInnerAlign).value_or(QString()));
    m_InnerValign = ReadVAlign(DvReadText(element, dvkey::kInnerValign).value_or(QString()));
    // Reset first, so that reading again without a scale does not keep the old one. The zero
    // radius and step then make RingCount answer 10.
    m_Configured = PolarView{};
    m_Rotation = 0;
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    if (!scale.isNull()) {
        m_Configured.x = DvReadDouble(scale, dvkey::kX).value_or(0);
        m_Configured.y = DvReadDouble(scale, dvkey::kY).value_or(0);
        m_Configured.radius = DvReadDouble(scale, dvkey::kRadius).value_or(0);
        m_Configured.step = DvReadDouble(scale, dvkey::kStep).value_or(0);
        m_Rotation = ReadRotationDir(DvReadText(scale, dvkey::kRotation).value_or(QString()));
    }
    return true;
}

// Ranges first, as the automatic view is computed from them. DrawContent and GetMinimumWidth use
// the stored results, so a change to m_Values or m_Configured takes effect on the view only after
// this call.
void DVGraphPolar::UpdateViews() {
    ScalesFromValues(m_Ranges, m_Values);
    ComputeAutoPolarView(m_Ranges, m_Configured, &m_Auto);
}

// Paints from back to front: disc, axes, grid, grid texts, the derived widget's layer,
// description, button and finally the state, which therefore covers what lies below it.
int DVGraphPolar::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    platform::ui::DcStateGuard state(*dc);
    platform::ui::ClipRegionGuard clip(dc, *area);
    const CFont* font = GetFont();
    const int fontBody = GetFontBodyHeight(dc, font);
    const RECT content{area->left + fontBody, area->top + fontBody, area->right - fontBody,
                       area->bottom - fontBody};
    RECT square{};
    GetPolarSquare(content, m_InnerAlign, m_InnerValign, &square);
    const int mode = GetEffectiveScaleMode();
    const PolarView view = GetPolarView(mode, m_Ranges, m_Configured, m_Auto);
    m_LastSquare = square;
    m_LastView = view;
    const int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2;
    // The centre maps to the middle of the square and centre plus radius to its right and top
    // edges, so y grows upwards. With a square of 0 to 400, centre 0 and radius 10, the value (5,
    // 5) lands on pixel (300, 100).
    const CLinearTransform tx(view.x, view.x + view.radius, cx, square.right);
    const CLinearTransform ty(view.y, view.y + view.radius, cy, square.top);
    const COLORREF color = GetStyleColor();
    const COLORREF plotBackground = GetStylePlotBackgroundColor();
    const COLORREF grid = GetStyleGridClr();
    const int gridLineSize = GetStyleGridLineSize();

    FillEllipse(dc, square, plotBackground, false, 255);
    DrawLineStyled(dc, POINT{cx, square.top + 1}, POINT{cx, square.bottom - 1}, grid, true, gridLineSize,
                   PS_DOT);
    DrawLineStyled(dc, POINT{square.left + 1, cy}, POINT{square.right - 1, cy}, grid, true, gridLineSize,
                   PS_DOT);
    DrawPolarGrid(dc, square, view, mode == 1 ? false : GetStyleDispGrid(), grid, gridLineSize, tx, ty, font,
                  fontBody, color, m_Rotation);
    // The layer's curve is asked for before the layer is drawn, because the texts go beneath it
    // and must already avoid it.
    const std::vector<GridText> texts =
        PlacePolarGridTexts(dc, square, view, GetStyleNumberPrecision(), font, m_ValueUnit,
                            GetGridDetection(), GetGridGapText(), LayerCurve(tx, ty));
    DrawPolarGridTexts(dc, texts, grid, font, plotBackground);
    // Has to be filled before DrawPolarLayer: DrawVectorPath passes these boxes on as places to
    // avoid.
    m_GridTextBoxes.clear();
    for (const GridText& t : texts)
        m_GridTextBoxes.push_back(t.box);
    // Emptied on each paint, so a layer that draws no label does not leave the box of an earlier
    // one.
    m_LastLatestLabel = RECT{};
    DrawPolarLayer(dc, square, tx, ty);
    DrawPolarDescription(dc, font, color, square, content, fontBody, m_InnerAlign, m_InnerValign, m_MainDesc,
                         m_SecondDesc);
    DrawAutoScaleButton(dc, font, color, content);
    DrawPolarState(dc, square);
    return 1;
}

// One pixel point for each value, valid or not, taking components 0 and 1 directly as x and y.
std::vector<POINT> DVGraphPolar::XYCurve(const ITransform& tx, const ITransform& ty) const {
    std::vector<POINT> points;
    points.reserve(m_Values.size());
    for (const MeasValue& v : m_Values) {
        double x = 0, y = 0;
        GetMeasValueComponent(v, 0, x);
        GetMeasValueComponent(v, 1, y);
        points.push_back(POINT{RoundToInt(tx.Transform(x)), RoundToInt(ty.Transform(y))});
    }
    return points;
}

// Asks for a window ending 60000 ms, one minute, after the local clock, leaving room for values
// stamped slightly ahead of it. Returns that requested end, not the one GetTimeWindow may have
// set.
double DVGraphPolar::TrimToLiveWindow() {
    const double end = GetLocalTimeMs() + 60000;
    double from = end, to = end;
    GetTimeWindow(end, GetStyleTimeInterval(), from, to);
    TrimValuesToWindow(m_Values, from, to);
    return end;
}

// Every path sets m_State, so after false the caller finds the reason there. When there is no
// database or the reading does not start, record and unit keep their former contents.
bool DVGraphPolar::ReadLiveValue(MeasValue& record, k220::PhysicalUnit& unit) {
    I_Db* db = m_pCell ? m_pCell->GetDb() : nullptr;
    if (!db) {
        m_State = DV_STATE_UNKNOWN_ERROR;
        return false;
    }
    bool tried = false;
    if (DvStartLiveReading(db, tried) != DvLiveStart::Started) {
        m_State = DV_STATE_NO_DATA;
        return false;
    }
    InitMeasValue(record);
    unit = k220::PhysicalUnit{};
    int32_t code = 0;
    if (!db->GetMeasureNowValue(m_pCell, code, record, unit)) {
        m_State = DV_STATE_READING_FAILED;
        return false;
    }
    m_State = OnlineCodeToDataState(code);
    // An ICP error still comes with a value: the caller gets true and can use the record while the
    // state reports the error.
    return m_State == DV_STATE_OK || m_State == DV_STATE_ICP_ERROR;
}

// -DBL_MAX, lower than any real time, stands for no cell or an unreadable time.
double DVGraphPolar::GetCellModifiedTime() const {
    double t = 0;
    return m_pCell && m_pCell->ReadModifiedTime(t) ? t : -DBL_MAX;
}

// Draws the values as a path and labels the newest. Having no values counts as success; a valid
// value without x and y gives false before anything is drawn.
bool DVGraphPolar::DrawVectorPath(Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                                  int plotLineSize, const CFont* font, const ITransform& tx,
                                  const ITransform& ty, const RECT& square, double viewX, double viewY) {
    if (!dc || !font)
        return false;
    if (m_Values.empty())
        return true;
    std::vector<POINT> path;
    path.reserve(m_Values.size());
    POINT newest{};
    for (const MeasValue& v : m_Values) {
        // An invalid value adds nothing to the path, so its valid neighbours are joined directly.
        // As the newest one, it puts the marker at the view's centre.
        if (!IsMeasValueValid(v)) {
            newest = POINT{RoundToInt(tx.Transform(viewX)), RoundToInt(ty.Transform(viewY))};
            continue;
        }
        double xy[2] = {0, 0};
        if (!GetMeasValueXY(v, xy))
            return false;
        newest = POINT{RoundToInt(tx.Transform(xy[0])), RoundToInt(ty.Transform(xy[1]))};
        path.push_back(newest);
    }
    {
        // The clip to the disc ends with this block, so the label drawn next may reach beyond the
        // circle.
        platform::ui::ClipRegionGuard disc(dc, square, true);
        DrawPolyline(dc, path, color, plotLineSize);
    }
    m_LastLatestLabel = DrawLatestPointLabel(dc, font, square, newest, plotColor, plotBackground,
                                             VectorLabelText(), m_GridTextBoxes);
    return true;
}

// Shows the last valid value, even when newer invalid ones follow, and then adds the invalid mark.
// Amplitude 3 followed by an invalid value gives 3 with the mark; invalid values alone give dashes
// with the mark.
QString DVGraphPolar::VectorLabelText() const {
    if (m_Values.empty())
        return {};
    const auto newest = std::find_if(m_Values.rbegin(), m_Values.rend(),
                                     [](const MeasValue& v) { return IsMeasValueValid(v); });
    // With no valid value at all there is no amplitude or phase to show.
    const bool any = newest != m_Values.rend();
    double amplitude = 0, phase = 0;
    if (any) {
        GetMeasValueComponent(*newest, 0, amplitude);
        GetMeasValueComponent(*newest, 1, phase);
    }
    const int precision = GetStyleNumberPrecision();
    const QString none = QStringLiteral("-");
    QString label = QLatin1Char('[') + (any ? FormatValueText(amplitude, precision) : none) +
                    QLatin1Char(' ') + UnitToText(m_ValueUnit) + QStringLiteral("; ") +
                    (any ? FormatValueText(phase, precision) : none) + QLatin1Char(' ') +
                    UnitToText(k220::UnitDegree) + QLatin1Char(']');
    // Looks at the newest value, not at the one shown; back() relies on the early return for an
    // empty list.
    if (!IsMeasValueValid(m_Values.back()))
        label += QStringLiteral(" [") + g_strCommon.InvalidPhase + QLatin1Char(']');
    return label;
}

// Measures the texts DrawContent would place with the current view, so it depends on UpdateViews
// having run for the present values. Without a font the answer is 0.
int DVGraphPolar::GetMinimumWidth() {
    const CFont* font = GetFont();
    if (!font)
        return 0;
    const int precision = GetStyleNumberPrecision();
    const PolarView view = GetPolarView(GetEffectiveScaleMode(), m_Ranges, m_Configured, m_Auto);
    QStringList beside = PolarGapLines(GetGridGapText(), precision);
    beside << PolarAxisText(view.x + view.radius, precision, m_ValueUnit, GetGridDetection())
           << PolarAxisText(view.y + view.radius, precision, m_ValueUnit, GetGridDetection())
           << PolarCentreText(view, precision) << LatestPointText();
    return WidestSoFar(MeasureOutsidePaint([&](Dc& dc) {
        int widest = 0;
        for (const QString& text : beside)
            if (!text.isEmpty())
                widest = std::max(widest, MeasureText(&dc, font, text).width());
        // Each runs from about the square's centre, a text offset away, out to one side.
        const int texts = widest > 0 ? 2 * (GetTextOffset(&dc, font) + widest) : 0;
        // Texts and title share the width, so the larger counts. An offset of 5 and a widest text
        // of 80 need 170; with a margin of 4, a border of 1 and a narrower title the total is 180.
        return 2 * GetNodeMargin() + 2 * GetStyleBorderSize() + std::max(TitleMinimumWidth(&dc), texts);
    }));
}

// The labels change with the values, so after the base class's refresh the widget asks for more
// room if they need it.
void DVGraphPolar::Refresh() {
    DVIGraph::Refresh();
    RequestRoomWhenWider();
}
