/*
 * Draws a dashboard of seven clickable boxes around a pie chart from one result of the provider.
 * Draw prepares the base image and calls DrawDashboard, which turns the result into percentages,
 * draws the boxes and records their rectangles. These rectangles, guarded by the painter's lock,
 * link drawing and input: OnLButtonDown looks a click up in them, stores the new selection in the
 * provider and posts a request to the owner. OnSize empties them, so no box can be hit until the
 * next drawing records them again. DrawOverlays copies the base image to its target, so Draw has
 * to come first.
 */
#include "graphs/painters/GraphDelvan.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/ProviderDelvan.h"
#include "graphs/painters/PainterLockGuard.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The icons of the boxes.
constexpr int kBitmapMachine = 619;
constexpr int kBitmapBearing = 614;
constexpr int kBitmapSpeed = 623;
constexpr int kBitmapUnbalance = 621;
constexpr int kBitmapLooseness = 616;
constexpr int kBitmapMisalignment = 618;
constexpr int kBitmapOther = 620;
// Between the boxes and around the dashboard.
constexpr int kGap = 10;
// The colour side box's share of a share box's width.
constexpr double kSideShare = 0.12;

// A null pointer counts as empty, and so does a rectangle with its edges reversed.
bool IsEmptyRect(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

// Right and bottom are exclusive, so a cleared box {0, 0, 0, 0} contains no point, not even 0, 0.
bool InRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The width and height of the text in the dashboard font; 0 x 0 when it cannot be measured.
QSize TextSize(Dc* dc, const QString& text) {
    RECT r{0, 0, 0, 0};
    if (text.isEmpty() || !MeasureTextRect(dc, &g_GraphStyleSet.fntAxisLarge, text, &r))
        return {0, 0};
    return {r.Width(), r.Height()};
}

// The icon's width; 0 when there is none.
int BitmapWidth(int id) {
    QSize size;
    return GetBitmapResourceSize(id, &size) ? size.width() : 0;
}

// A COLORREF holds red in its lowest byte, the pie slices take it in the third; red and blue
// change places and alpha is set to full. 0x00332211 becomes 0xFF112233.
uint32_t OpaqueArgb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

float ClampPercent(double p) {
    return float(std::clamp(p, 0.0, 100.0));
}

} // namespace

// Fractions are cut, not rounded: 12.9 gives 12%, and 0.4 gives <1% so that a small share does not
// read as none. The shares shown may therefore add up to less than their true sum.
QString FormatSharePercent(double p) {
    if (p <= 0)
        return QStringLiteral("0%");
    if (p < 1)
        return QStringLiteral("<1%");
    // The cap comes before the cast, since converting a double beyond the int32_t range is
    // undefined.
    return FormatIntGrouped(int32_t(std::min(p, double(INT32_MAX)))) + QStringLiteral("%");
}

CGraphDelvan::CGraphDelvan(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

// Null when there is no provider or it lacks this interface; each caller tests for it.
IProviderDelvan* CGraphDelvan::GetDelvanProvider() const {
    return dynamic_cast<IProviderDelvan*>(m_pProvider);
}

// Returns a copy made under the lock. An index out of range gives an empty rectangle, which a hit
// test never matches.
RECT CGraphDelvan::GetBoxRect(int box) {
    PainterLockGuard guard(GetLock());
    return box >= 0 && box < kBoxCount ? m_Boxes[box] : RECT{0, 0, 0, 0};
}

// The index is not checked: it must lie from 0 to kBoxCount - 1.
void CGraphDelvan::SetBox(int box, const RECT& rect) {
    PainterLockGuard guard(GetLock());
    m_Boxes[box] = rect;
}

// Spreads the colours evenly over exactly kLevelBars entries, because the box drawing gets a bare
// pointer with kLevelBars as its count. Were kLevelBars 10, four colours would cover 3, 2, 3 and 2
// bars. No colours give an empty result, which DrawDashboard refuses.
std::vector<COLORREF> CGraphDelvan::StretchLevelColours(const std::vector<COLORREF>& colours) {
    std::vector<COLORREF> bars;
    const int n = int(colours.size());
    if (n == 0)
        return bars;
    // A whole-number division would give 0 when there are more colours than bars, and the loop
    // divides by this value.
    const double per = double(kLevelBars) / n;
    for (int i = 0; i < kLevelBars; ++i)
        bars.push_back(colours[size_t(std::min(n - 1, int(i / per)))]);
    return bars;
}

// ---- Drawing ----

int CGraphDelvan::Draw(Dc* target, const RECT* client) {
    if (!target || IsEmptyRect(client))
        return 0;
    // Without a provider the notice goes straight to the target, not to the base image, and counts
    // as a finished drawing.
    if (!GetDelvanProvider()) {
        PainterLockGuard guard(GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    Dc* base = LayoutOnBaseImage(*client);
    if (IsAborted())
        return 0;
    int filled = 0;
    if (m_pView && base) {
        base->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
        filled = 1;
    }
    // The abort is tested between the steps, so that a cancelled update ends before the next
    // costly one.
    if (IsAborted())
        return 0;
    const int dash = DrawDashboard(base, *client, &GetArea());
    // An abort during the dashboard also gives 0, although the base image has been painted by
    // then.
    return filled && dash && !IsAborted() ? 1 : 0;
}

int CGraphDelvan::DrawDashboard(Dc* dc, const RECT& rect, const CAreaGraph*) {
    IProviderDelvan* provider = GetDelvanProvider();
    if (!dc || !provider)
        return 0;
    const std::optional<DelvanResults> result = provider->GetResult();
    if (!result)
        return 0;
    const int chosen = provider->GetSelectedPart();
    const std::vector<COLORREF> colours = StretchLevelColours(provider->GetLevelColors());
    // Stops before anything is painted: the boxes below would read kLevelBars colours from an
    // empty vector.
    if (colours.empty())
        return 0;

    dc->FillSolidRect(rect, platform::ui::ColorFromRef(kDashboardBackground));
    RECT inner{rect.left + kGap, rect.top + kGap, rect.right - kGap, rect.bottom - kGap};
    RECT top = inner;
    top.bottom = inner.top + int(0.33 * inner.Height());
    if (IsEmptyRect(&top))
        return 0;
    RECT boxes[3];
    // The 20 is the two gaps between three boxes. With a client 620 wide from 0, top runs from 10
    // to 610 and u is 193.33; the boxes become 10-203, 213-407 and 417-610. Adding up in double
    // and rounding each edge keeps the last box on the right margin.
    const double u = (top.Width() - 20) / 3.0;
    double x = top.left;
    for (RECT& box : boxes) {
        box = {RoundToInt(x), top.top, RoundToInt(x + u), top.bottom};
        x += u + kGap;
    }

    const double level = provider->GetLevelFactor();
    const double accLevel = provider->GetAccLevelFactor();
    // The percentages take the speed in Hz whatever unit the user has chosen; DrawSpeedBox asks
    // for it again in the user's unit.
    const double speed = provider->GetSpeedInUnit(k220::UnitHz);
    DrawMachineBearing(dc, boxes[0], boxes[1], result->machine,
                       GetDelvanMachinePercent(*result, level, speed), provider->GetMachineTitle(),
                       result->bearing, GetDelvanBearingPercent(*result, accLevel),
                       provider->GetBearingTitle(), colours, chosen, g_UserGlobalSettings.ValPrec);
    SetBox(kBoxMachine, boxes[0]);
    SetBox(kBoxBearing, boxes[1]);
    DrawSpeedBox(dc, boxes[2], chosen);
    SetBox(kBoxSpeed, boxes[2]);

    RECT lower = inner;
    lower.top = top.bottom + 20;
    RECT centre{0, 0, 0, 0};
    RECT captionRect{0, 0, 0, 0};
    const QString caption = g_strCommon.PerDistrib;
    // The share boxes take the first top box's width, so that the left column lines up with the
    // machine box. The call also returns the room left for the pie and its caption.
    DrawShares(dc, lower, kGap, GetDelvanUnbalancePercent(*result, level, speed),
               GetDelvanLoosenessPercent(*result, level, speed),
               GetDelvanMisalignmentPercent(*result, level, speed),
               GetDelvanOtherPercent(*result, level, speed), boxes[0].Width(), caption, chosen, colours,
               &centre, &captionRect);

    // The pie shows each part's share of the sum, while the boxes show percentages that also
    // depend on level and speed. Values 3, 1, 2 and 2 give 0.375, 0.125, 0.25 and 0.25.
    const double sum = result->unbalance + result->misalignment + result->looseness + result->other;
    double unbalance = 0, misalignment = 0, looseness = 0;
    if (sum > 0) {
        unbalance = result->unbalance / sum;
        misalignment = result->misalignment / sum;
        looseness = result->looseness / sum;
    }
    // Taken as the remainder instead of other / sum, so that the slices fill the circle; the max
    // stops rounding from making it negative. With a sum of 0 it is 1 and the whole pie has this
    // slice's colour.
    const double rest = std::max(0.0, 1 - (unbalance + misalignment + looseness));
    // The slices follow the share boxes counter-clockwise from the top left: unbalance, looseness,
    // other, misalignment.
    const std::vector<PieSlice> slices = {
        {float(unbalance), OpaqueArgb(g_UserGlobalSettings.ClrUnbalance)},
        {float(looseness), OpaqueArgb(g_UserGlobalSettings.ClrLooseness)},
        {float(rest), OpaqueArgb(g_UserGlobalSettings.Other)},
        {float(misalignment), OpaqueArgb(g_UserGlobalSettings.Misalignment)},
    };
    DrawPieChart(dc, centre, &slices);
    // A caption that found no room below the pie is left out.
    if (!caption.isEmpty() && !IsEmptyRect(&captionRect))
        DrawTextCenteredInRect(dc, caption, captionRect, &g_GraphStyleSet.fntAxisLarge,
                               g_GraphStyleSet.clrAxis);
    return 1;
}

void CGraphDelvan::DrawMachineBearing(Dc* dc, const RECT& machineBox, const RECT& bearingBox,
                                      double machineValue, double machinePercent, const QString& machineTitle,
                                      double bearingValue, double bearingPercent, const QString& bearingTitle,
                                      const std::vector<COLORREF>& colours, int chosen, int digits) {
    QString t1 = FormatValueText(machineValue, digits) + QStringLiteral(" ") + machineTitle;
    QString t2 = FormatValueText(bearingValue, digits) + QStringLiteral(" ") + bearingTitle;
    const int w1 = TextSize(dc, t1).width();
    const int w2 = TextSize(dc, t2).width();
    QSize machineIcon, bearingIcon;
    const bool icons = GetBitmapResourceSize(kBitmapMachine, &machineIcon) &&
                       GetBitmapResourceSize(kBitmapBearing, &bearingIcon) && !machineIcon.isEmpty() &&
                       !bearingIcon.isEmpty();
    // The wider icon counts for both boxes. With icons 40 and 48 wide in boxes of 193, each title
    // may take 193 - 48 - 8 = 137 pixels; one longer title removes both.
    const int b = std::max(machineIcon.width(), bearingIcon.width());
    // Both titles stay or both go, so that the two boxes read alike.
    bool keep = false;
    if (icons && b > 0)
        keep = machineBox.Width() - b - 8 >= w1 && bearingBox.Width() - b - 8 >= w2;
    else
        keep = w1 <= 0.7 * machineBox.Width() && w2 <= 0.7 * bearingBox.Width();
    // Emptied texts are still passed on, so the boxes keep their bars and icons.
    if (!keep) {
        t1.clear();
        t2.clear();
    }
    const QPen* pen = &g_GraphStyleSet.penAxis.Get();
    const COLORREF rest = g_GraphStyleSet.colorScaleExtra;
    DrawIconLabelBox(dc, machineBox, float(machinePercent), pen, kLevelBars, colours.data(), rest, t1,
                     &g_GraphStyleSet.fntAxisLarge, g_GraphStyleSet.clrAxis, kBitmapMachine,
                     chosen == kPartMachine, kHighlight);
    DrawIconLabelBox(dc, bearingBox, float(bearingPercent), pen, kLevelBars, colours.data(), rest, t2,
                     &g_GraphStyleSet.fntAxisLarge, g_GraphStyleSet.clrAxis, kBitmapBearing,
                     chosen == kPartBearing, kHighlight);
}

void CGraphDelvan::DrawSpeedBox(Dc* dc, const RECT& box, int chosen) {
    IProviderDelvan* provider = GetDelvanProvider();
    // DBL_MAX stands for an unknown speed; zero and negative values are treated the same way
    // below.
    const double speed = provider ? provider->GetSpeedInUnit(g_UserGlobalSettings.Speed) : DBL_MAX;
    QString text;
    if (speed > 0 && speed < DBL_MAX) {
        const QString value = FormatValueText(speed, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") +
                              UnitToText(g_UserGlobalSettings.Speed);
        text = g_strUnits.Speed + QStringLiteral(" - ") + value;
        // The label is given up before the value: in a box 200 wide, a full text over 120 pixels
        // shrinks to value and unit.
        if (TextSize(dc, text).width() > 0.6 * box.Width())
            text = value;
    } else {
        text = g_strCommon.NoSpeed;
    }
    // Tested after the shortening: when even the shorter text does not fit beside the icon, the
    // box shows the icon alone.
    if (box.Width() - BitmapWidth(kBitmapSpeed) - 8 < TextSize(dc, text).width())
        text.clear();
    DrawIconTextBox(dc, box, kBitmapSpeed, text, &g_GraphStyleSet.fntAxisLarge, g_GraphStyleSet.clrAxis,
                    &g_GraphStyleSet.penAxis.Get(), chosen == kPartSpeed, kHighlight);
}

// Lays out two share boxes at each side and the pie's area between them, and draws the boxes. The
// pie's area and the caption's are handed back for the caller to draw.
void CGraphDelvan::DrawShares(Dc* dc, const RECT& region, int gap, double unbalance, double looseness,
                              double misalignment, double other, int boxWidth, const QString& caption,
                              int chosen, const std::vector<COLORREF>& colours, RECT* centre,
                              RECT* captionRect) {
    const double w = boxWidth;
    RECT c = region;
    // The pie's area reaches over the inner 12% of each column: with boxes 200 wide in a region
    // from 0 to 600 it runs from 176 to 424.
    c.left = RoundToInt(region.left + w - kSideShare * w);
    c.right = RoundToInt(region.right - w + kSideShare * w);
    RECT title{0, 0, 0, 0};
    const QSize measured = TextSize(dc, caption);
    // The caption gets room only if it takes less than a tenth of the height and leaves some width
    // spare. Otherwise title stays empty, which tells DrawDashboard to leave the caption out.
    if (10 * measured.height() < c.Height() && 1.3 * measured.width() < c.Width()) {
        title = {c.left, c.bottom - measured.height(), c.right, c.bottom};
        c.bottom = c.bottom - measured.height() - gap;
    }
    // The share boxes grow taller as the pie leaves them more room beside it.
    const double h = c.Height();
    // The area's width at which a pie of diameter h just fits between the columns, as 0.24 * w is
    // the overlap of both sides.
    const double m = h + 0.24 * w;
    double q = 2;
    // At q = 2 the two boxes and the gap fill the column, at 4 they are half as tall. The second
    // test also keeps m - h from being 0 in the last branch.
    if (c.Width() > m || m <= h)
        q = 2;
    else if (c.Width() < h)
        q = 4;
    else
        q = 4 + (c.Width() - h) * (2 - 4) / (m - h);
    // With w = 200, h = 200 and an area 224 wide, m is 248 and q is 4 - 24 * 2 / 48 = 3; a region
    // 200 high with a gap of 10 then gives boxes 63 high.
    const int e = RoundToInt((region.Height() - gap) / q);

    struct ShareBox {
        int box;
        RECT rect;
        double share;
        int bitmap;
        COLORREF side;
        bool iconLeft;
        bool sideTop;
        int part;
    };
    const int left = region.left, right = region.right, topEdge = region.top, bottom = region.bottom;
    // The upper boxes hang from the region's top and the lower ones stand on its bottom, so a
    // smaller e widens the space between them. The two flags follow the place: iconLeft in the
    // left column, sideTop in the upper row.
    const ShareBox shares[] = {
        {kBoxUnbalance,
         {left, topEdge, left + boxWidth, topEdge + e},
         unbalance,
         kBitmapUnbalance,
         g_UserGlobalSettings.ClrUnbalance,
         true,
         true,
         kPartUnbalance},
        {kBoxLooseness,
         {left, bottom - e, left + boxWidth, bottom},
         looseness,
         kBitmapLooseness,
         g_UserGlobalSettings.ClrLooseness,
         true,
         false,
         kPartLooseness},
        {kBoxMisalignment,
         {right - boxWidth, topEdge, right, topEdge + e},
         misalignment,
         kBitmapMisalignment,
         g_UserGlobalSettings.Misalignment,
         false,
         true,
         kPartMisalignment},
        {kBoxOther,
         {right - boxWidth, bottom - e, right, bottom},
         other,
         kBitmapOther,
         g_UserGlobalSettings.Other,
         false,
         false,
         kPartOther},
    };
    for (const ShareBox& s : shares) {
        // Bar and text both use the clamped value, so a share of 130 fills the box and reads 100%.
        const float p = ClampPercent(s.share);
        DrawIconLabelBoxSplit(dc, s.rect, p, &g_GraphStyleSet.penAxis.Get(), kLevelBars, colours.data(),
                              g_GraphStyleSet.colorScaleExtra, FormatSharePercent(p),
                              &g_GraphStyleSet.fntAxisLarge, g_GraphStyleSet.clrAxis, s.bitmap, s.side,
                              s.iconLeft, s.sideTop, kSideShare, chosen == s.part, kHighlight);
        // Records the rectangle just drawn, so that clicks match what is on the screen.
        SetBox(s.box, s.rect);
    }
    if (centre)
        *centre = c;
    if (captionRect)
        *captionRect = title;
}

// ---- Overlays and input ----

int CGraphDelvan::DrawOverlays(Dc* target) {
    if (!target)
        return 0;
    PainterLockGuard guard(GetLock());
    CopyBaseImageArea(target, GetArea());
    if (m_BottomLine) {
        const RECT r = RECT::FromQRect(GetArea().GetRect());
        DrawHorizontalLine(target, r, r.bottom, &g_GraphStyleSet.penAxis.Get());
    }
    return 1;
}

// Without a device context for the display image DrawOverlays returns 0.
int CGraphDelvan::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

void CGraphDelvan::OnSize(uint32_t type, int cx, int cy) {
    {
        // The inner block releases the lock before the base class handles the new size.
        PainterLockGuard guard(GetLock());
        for (RECT& box : m_Boxes)
            box = {0, 0, 0, 0};
    }
    IGraphDynamic::OnSize(type, cx, cy);
}

void CGraphDelvan::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    IProviderDelvan* provider = GetDelvanProvider();
    IGraphWnd* owner = GetOwner();
    if (!provider || !owner)
        return;
    // The order in which overlapping boxes would be tested.
    static constexpr std::pair<int, int> kHitOrder[] = {
        {kBoxMachine, kPartMachine},
        {kBoxBearing, kPartBearing},
        {kBoxSpeed, kPartSpeed},
        {kBoxUnbalance, kPartUnbalance},
        {kBoxMisalignment, kPartMisalignment},
        {kBoxLooseness, kPartLooseness},
        {kBoxOther, kPartOther},
    };
    int part = kPartNone;
    // Each GetBoxRect call takes the lock anew, so it is not held while the provider and the owner
    // are called below.
    for (const auto& [box, code] : kHitOrder)
        if (InRect(GetBoxRect(box), point)) {
            part = code;
            break;
        }
    // A click beside the boxes or on the selected part changes nothing; a selection cannot be
    // clicked away.
    if (part == kPartNone || part == provider->GetSelectedPart())
        return;
    // The selection is stored before the request is posted, because the next drawing reads it from
    // the provider.
    provider->SelectPart(part);
    owner->PostMessage(IGraphWnd::WM_PAINTER_REQUEST, 1, 0);
}

// This and the two handlers below are empty and do not call the base, so the middle button and
// mouse moves have no effect here.
void CGraphDelvan::OnMButtonDown(uint32_t, POINT) {}

void CGraphDelvan::OnMButtonUp(uint32_t, POINT) {}

void CGraphDelvan::OnMouseMove(uint32_t, POINT) {}
