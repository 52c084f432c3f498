/*
 * Places the labels of harmonic families over a spectrum and paints them with their leaders,
 * markers and harmonic lines. The work runs in two passes that InstallFamilyMarks hooks into the
 * painters: PlaceLabels works out text, box, anchor and leader for each family, and DrawFamilies
 * paints from them. Each pass has its own short-lived CFamPlace, so the results travel between
 * them in the fields of the IFamily overlays. Placement therefore has to come before drawing and
 * before hit tests. The overlays themselves are built from the visible records of the family set
 * by BuildOverlays.
 */
#include "graphs/families/FamilyOverlays.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableThold.h"
#include "graphs/painters/FamilyMarksHook.h"
#include "graphs/painters/GraphSpec.h"
#include "settings/UserGlobalSettings.h"

#include <QPoint>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The nearest whole pixel, halves away from zero; values far off the image stay far off.
int ToPixel(double value) {
    // Half of INT_MIN is far off the image yet leaves room for margins and offsets to be added
    // without overflow.
    if (std::isnan(value))
        return INT_MIN / 2;
    // The clamp keeps infinite and huge values within int; 1e8 still fits, whereas the cast of a
    // larger result might not.
    return int(std::lround(std::clamp(value, -1e8, 1e8)));
}

RECT Grown(const RECT& r, int by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

void Offset(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// A common area of both (touching edges share none).
bool Intersect(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether the segment meets the rectangle's top edge.
bool CrossesTopEdge(POINT a, POINT b, const RECT& r) {
    if (std::min(a.y, b.y) > r.top || std::max(a.y, b.y) < r.top)
        return false;
    // Past the test above, a level segment lies exactly on the top edge, so only the x ranges need
    // to overlap. It also keeps the division below from dividing by zero.
    if (a.y == b.y)
        return std::max(a.x, b.x) >= r.left && std::min(a.x, b.x) <= r.right;
    // The x at which the segment reaches the edge: from (100, 200) to (120, 100) with the top at
    // 150, x is 100 + (-50) * 20 / (-100) = 110.
    const double x = a.x + double(r.top - a.y) * (b.x - a.x) / double(b.y - a.y);
    return x >= r.left && x <= r.right;
}

const QPen* LabelPen(int highlighted) {
    const CGraphStyleSet& style = g_GraphStyleSet;
    return highlighted ? &style.penLabelWide.Get() : &style.penLabel.Get();
}

// The label fill, also the background of the line labels.
COLORREF LabelFill(int highlighted) {
    return highlighted ? g_GraphStyleSet.clrSelFreqFam : g_GraphStyleSet.clrBackground;
}

} // namespace

CSpcRec::~CSpcRec() = default;

// ---- IFamily ----------------------------------------------------------------------------------

IFamily::~IFamily() = default;

void IFamily::Release(Owner* owner) {
    // The base finishes its release first; the window is told afterwards which family to select.
    // Owners other than a CGraphSpec inside a spectrum window get no message.
    IMovable::Release(owner);
    auto* painter = dynamic_cast<CGraphSpec*>(owner);
    IGraphWnd* window = painter ? painter->GetOwner() : nullptr;
    if (window && window->GetGraphWndKind() == IGraphWnd::kGraphWndSpectrum)
        platform::ui::SendMsg(window->GetSafeHwnd(), WM_SPEC_SELECT_FAMILY, uintptr_t(intptr_t(m_Number)), 0);
}

// Tests against the last placement, not the transforms passed in, so it is only as current as the
// last PlaceLabels. The label counts with its margin and spacing, right and bottom edges excluded.
int IFamily::HitTest(const ITransform*, const ITransform*, const RECT*, POINT point) {
    if (HasBox()) {
        const RECT g = GrownBox(m_InnerMargin + m_Spacing);
        if (point.x >= g.left && point.x < g.right && point.y >= g.top && point.y < g.bottom)
            return 1;
    }
    // An anchor of (-1, -1) marks a family that has not been placed. Otherwise a circle of 10
    // pixels around the anchor counts too: with the anchor at (100, 50), a click at (106, 58) is
    // exactly 10 away and hits.
    if (m_Anchor.x == -1 && m_Anchor.y == -1)
        return 0;
    return PointDistanceF(QPoint(point.x, point.y), QPoint(m_Anchor.x, m_Anchor.y)) <= 10.0 ? 1 : 0;
}

// Clears what one placement produces. The measured text sizes are kept, so that the next placement
// can reuse them, and the hit and highlight states are left alone.
void IFamily::ResetLabel() {
    m_LabelText.clear();
    m_LabelValue = -1.0;
    m_Anchor = {-1, -1};
    m_LeaderEnd = {-1, -1};
    m_LeaderShown = 1;
    m_InnerMargin = 0;
    m_Spacing = 0;
    m_Box = {};
    m_Mode = 0;
    m_Index = -1;
}

RECT IFamily::GrownBox(int by) const {
    return Grown(m_Box, by);
}

void IFamily::DrawLabelBox(Dc* dc, int highlighted) {
    if (!dc || !HasBox())
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // Only the inner margin is painted; m_Spacing is the empty gap kept around the label when
    // labels are moved apart. The text is set in the unenlarged box.
    const RECT drawn = GrownBox(m_InnerMargin);
    FillRectAlpha(dc, drawn, LabelFill(highlighted), 220);
    DrawRectOutline(dc, drawn, LabelPen(highlighted));
    DrawTextHCenteredInRect(dc, m_LabelText, m_Box, &style.fntLabel, style.clrLabelFont,
                            LabelFill(highlighted));
}

void IFamily::DrawLeader(Dc* dc, int highlighted) {
    // A leader that RouteLeader has hidden is still drawn when the family is highlighted.
    if (!dc || !HasBox() || !(highlighted || m_LeaderShown))
        return;
    const QPen* pen = LabelPen(highlighted);
    const int h = GrownBox(m_InnerMargin).Height();
    const double distance =
        PointDistanceF(QPoint(m_Anchor.x, m_Anchor.y), QPoint(m_LeaderEnd.x, m_LeaderEnd.y));
    // A vertical or short leader is one straight line. Otherwise it rises vertically from the
    // anchor to an elbow one label height below its end and slants from there: with h 40, anchor
    // (100, 300) and end (150, 200), the elbow is (100, 240).
    if (m_Anchor.x == m_LeaderEnd.x || distance < h) {
        DrawLineWithEndPixel(dc, m_Anchor, m_LeaderEnd, pen);
        return;
    }
    const POINT elbow{m_Anchor.x, m_LeaderEnd.y + h};
    DrawLineWithEndPixel(dc, m_Anchor, elbow, pen);
    DrawLineWithEndPixel(dc, elbow, m_LeaderEnd, pen);
}

void IFamily::DrawPart(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                       const CScale* xScale, int highlighted, int withLeader, int withMarker, int withLines) {
    if (!dc)
        return;
    // Later parts cover earlier ones: box, leader, marker, then the lines. The lines do not depend
    // on the box, so a family without a placed label can still show them.
    DrawLabelBox(dc, highlighted);
    if (withLeader)
        DrawLeader(dc, highlighted);
    if (withMarker && HasBox())
        DrawMarkerShape(dc, 5, m_Anchor, 5, g_GraphStyleSet.clrLabel, COLORREF(m_Colour),
                        highlighted ? 2.0f : 1.0f);
    if (withLines)
        DrawLines(dc, x, y, line, xScale, highlighted);
}

void IFamily::Draw(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                   const CScale* xScale) {
    DrawPart(dc, x, y, line, xScale, 0, 1, 1, 1);
}

// Does nothing by default, so that DrawPart can call it for any kind of family; CFreqFamily
// overrides it.
void IFamily::DrawLines(Dc*, const ITransform*, const ITransform*, IProviderSpecLine*, const CScale*, int) {}

// ---- CFreqFamily ------------------------------------------------------------------------------

CFreqFamily::~CFreqFamily() = default;

void CFreqFamily::DrawLines(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                            const CScale* xScale, int highlighted) {
    if (!dc || !x || !y || !line || !xScale)
        return;
    CScale range;
    if (!line->GetXRange(range))
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    for (const FamilyLine& l : m_Lines) {
        // The frequency must lie in the visible scale and in the range of the spectrum line,
        // because the marker's height is read from that line.
        if (!xScale->Contains(l.frequency) || !range.Contains(l.frequency))
            continue;
        const POINT at{ToPixel(x->Transform(l.frequency)),
                       ToPixel(y->Transform(line->GetValueAt(l.frequency)))};
        DrawMarkerShape(dc, 13, at, 6, style.clrLabel, COLORREF(m_Colour), 1.0f);
        // The text's bottom edge is 5 pixels above the marker's point, so the label stands over
        // the marker.
        DrawTextOpaque(dc, l.label, {at.x, at.y - 5}, platform::ui::TA_BOTTOM | platform::ui::TA_CENTER,
                       &style.fntLabel, style.clrLabelFont, LabelFill(highlighted));
    }
}

// ---- CFamPlace --------------------------------------------------------------------------------

CFamPlace::CFamPlace() = default;
CFamPlace::~CFamPlace() = default;

void CFamPlace::CollectFamilies(const std::vector<IMovable*>& overlays) {
    // The pointers are borrowed from the overlays and are good only as long as these live; the
    // list is gathered anew on each call and keeps the overlays' order.
    m_Families.clear();
    for (IMovable* movable : overlays)
        if (movable && movable->GetType() == kMovableFamily)
            if (auto* family = dynamic_cast<IFamily*>(movable))
                m_Families.push_back(family);
}

void CFamPlace::PlaceLabels(const std::vector<IMovable*>& overlays, IProviderSpecLine* line,
                            IProviderFlag* mask, const ITransform* x, const ITransform* y,
                            const CScale* xScale, const CScale* yScale, Dc* dc, const RECT* plot) {
    // A painter without a flag provider has no mask: its lines are all taken as they are.
    if (!line || !x || !y || !xScale || !yScale || !dc || !plot)
        return;
    CollectFamilies(overlays);
    for (IFamily* family : m_Families) {
        // All families are reset, also those skipped below, so that one scrolled out of view keeps
        // no old box that would be drawn, hit or avoided.
        family->ResetLabel();
        family->m_LabelValue = line->GetValueAt(family->m_Frequency);
    }
    // The lowest values are placed first. Labels that collide are only moved upwards, so the
    // later, higher ones make way over those already placed; equal values keep the overlays'
    // order.
    std::stable_sort(m_Families.begin(), m_Families.end(),
                     [](const IFamily* a, const IFamily* b) { return a->m_LabelValue < b->m_LabelValue; });
    // The values are read once per CFamPlace. If the line delivers no values or no spacing,
    // m_Spectrum stays empty and LiftLabel leaves the labels where they are.
    if (m_Spectrum.empty()) {
        std::vector<float> values;
        double step = 0.0;
        if (line->GetValues(values) && !values.empty() && line->GetXSpacing(step)) {
            std::vector<uint8_t> flags;
            // Values whose flag has bit 0 set count as 0 when a label is lifted over the spectrum.
            // Flags of another length than the values cannot be matched to them and are ignored as
            // a whole.
            if (mask && mask->GetFlags(flags) && flags.size() == values.size())
                for (size_t i = 0; i < values.size(); ++i)
                    if (flags[i] & 1)
                        values[i] = 0.f;
            m_Spectrum = std::move(values);
            m_Count = int64_t(m_Spectrum.size());
            m_Step = step;
        }
    }
    // Pass 0 labels with name and frequency, pass 1 with the name alone, pass 2 with the name and
    // smaller margins. One label that does not fit moves all of them to the next pass, so all end
    // up in the same style.
    int pass = 0;
    for (size_t i = 0; i < m_Families.size(); ++i) {
        IFamily* family = m_Families[i];
        // A family outside either scale keeps its empty box, so it gets no label and is no
        // obstacle to others.
        if (!xScale->Contains(family->m_Frequency) || !yScale->Contains(family->m_LabelValue))
            continue;
        MakeLabel(family, pass, line, x, y, dc);
        const int around = family->m_InnerMargin + family->m_Spacing;
        RECT grown = family->GrownBox(around);
        // With the plot's right edge at 800 and the label reaching 812, the box moves by -13 and
        // ends at 799. The left edge is handled second, so a label wider than the plot shows its
        // beginning.
        if (grown.right >= plot->right)
            Offset(family->m_Box, plot->right - 1 - grown.right, 0);
        grown = family->GrownBox(around);
        if (grown.left <= plot->left)
            Offset(family->m_Box, plot->left + 1 - grown.left, 0);
        // LiftLabel sets the height from the spectrum without regard to other labels, so it has to
        // come before SeparateLabel, whose moves it would undo.
        LiftLabel(family, x, y);
        if (!SeparateLabel(family, *plot) && pass < 2) {
            // The boxes of the abandoned pass must go, or the labels of the next one would be
            // moved away from them.
            for (IFamily* other : m_Families) {
                other->m_InnerMargin = 0;
                other->m_Spacing = 0;
                other->m_Box = {};
            }
            ++pass;
            // The loop's increment wraps this to 0, so placement starts again with the first
            // family. The pass only grows and stops at 2, where a label that does not fit stays as
            // it is, so there are at most two restarts.
            i = size_t(-1);
            continue;
        }
        family->m_Index = int(i);
    }
    // Leaders come last because each is tested against the final boxes of all the other labels.
    for (IFamily* family : m_Families)
        RouteLeader(family);
}

void CFamPlace::MakeLabel(IFamily* family, int pass, IProviderSpecLine* line, const ITransform* x,
                          const ITransform* y, Dc* dc) {
    if (!family || !line || !x || !y)
        return;
    family->m_Mode = pass;
    family->m_Anchor = {ToPixel(x->Transform(family->m_Frequency)),
                        ToPixel(y->Transform(family->m_LabelValue))};
    if (pass == 0) {
        family->m_LabelText = family->m_Name + QStringLiteral("\r\n") +
                              FormatValueText(family->m_Frequency, g_UserGlobalSettings.ValPrec) +
                              QStringLiteral(" ") + line->GetXUnitText();
    } else {
        family->m_LabelText = family->m_Name;
    }
    // These also decide the gap: two labels are kept apart by both spacings, 8 pixels in passes 0
    // and 1 and 4 in pass 2.
    family->m_InnerMargin = pass == 2 ? 2 : 5;
    family->m_Spacing = pass == 2 ? 2 : 4;
    const CFont& font = g_GraphStyleSet.fntLabel;
    const QString fontKey = font.GetQFont().key();
    const QPaintDevice* device = dc->Painter().device();
    const int dpi = device ? device->logicalDpiY() : 0;
    // Sizes are kept by text and hold for one font and one resolution only, so a change of either,
    // as when painting to another device, empties the store. The texts of different passes can be
    // stored side by side.
    if (family->m_TextSizesFont != fontKey || family->m_TextSizesDpi != dpi) {
        family->m_TextSizes.clear();
        family->m_TextSizesFont = fontKey;
        family->m_TextSizesDpi = dpi;
    }
    QSize size;
    if (const auto known = family->m_TextSizes.constFind(family->m_LabelText);
        known != family->m_TextSizes.cend()) {
        size = *known;
    } else {
        RECT measured{};
        MeasureTextRectAt(dc, family->m_LabelText, family->m_Anchor, &font, &measured);
        size = QSize(measured.Width(), measured.Height());
        family->m_TextSizes.insert(family->m_LabelText, size);
    }
    // The measured box ends at the anchor's height; it is centred on the anchor.
    RECT box{};
    box.left = family->m_Anchor.x - size.width() / 2;
    box.right = box.left + size.width();
    box.top = family->m_Anchor.y - size.height();
    box.bottom = family->m_Anchor.y;
    family->m_Box = box;
}

void CFamPlace::LiftLabel(IFamily* family, const ITransform* x, const ITransform* y) {
    if (!family || !x || !y || m_Spectrum.empty() || m_Step == 0.0)
        return;
    const RECT grown = family->GrownBox(family->m_InnerMargin + family->m_Spacing);
    // The label's edges become indexes into the spectrum, whose value i lies at i * m_Step. With a
    // step of 0.5, edges at 10.2 and 14.9 give 20.4 and 29.8, so the values 20 to 30 are searched.
    const double a = x->InverseTransform(grown.left) / m_Step;
    const double b = x->InverseTransform(grown.right) / m_Step;
    // A transform without a finite inverse here leaves the label in place; rounding such a value
    // to an integer has no defined result.
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    // The smaller edge comes first even on a reversed axis, and both are cut to the spectrum. If
    // the label lies wholly outside it, first exceeds last and the search finds nothing.
    const int64_t first = std::max<int64_t>(std::llround(std::min(a, b)), 0);
    const int64_t last = std::min<int64_t>(std::llround(std::max(a, b)), m_Count - 1);
    // The search starts from the value at the label's lower edge, so only parts of the spectrum
    // that reach above that edge lift it.
    double v = y->InverseTransform(grown.bottom);
    bool higher = false;
    for (int64_t i = first; i <= last; ++i)
        if (m_Spectrum[size_t(i)] > v) {
            v = m_Spectrum[size_t(i)];
            higher = true;
        }
    // The label ends 20 pixels above the highest value beneath it: with the lower edge at 209 and
    // the peak at pixel 180, the target is 160 and the box moves by -49. Without a higher value
    // the edge stays practically where it was.
    const int target = higher ? ToPixel(y->Transform(v)) - 20 : ToPixel(y->Transform(v));
    Offset(family->m_Box, 0, target - grown.bottom);
}

bool CFamPlace::SeparateLabel(IFamily* family, const RECT& plot) {
    if (!family)
        return false;
    const int around = family->m_InnerMargin + family->m_Spacing;
    for (int moves = 0;;) {
        // After each move the search starts over, since the new position may touch a label that
        // was clear before.
        const RECT grown = family->GrownBox(around);
        const IFamily* hit = nullptr;
        for (const IFamily* other : m_Families)
            if (other != family && other->HasBox() &&
                Intersect(other->GrownBox(other->m_InnerMargin + other->m_Spacing), grown)) {
                hit = other;
                break;
            }
        if (!hit)
            break;
        // Moves the label up until its lower edge touches the other's top: an edge at 230 against
        // a top at 200 moves by -30. Touching does not count as overlapping, so this other label
        // is then clear.
        Offset(family->m_Box, 0, hit->GrownBox(hit->m_InnerMargin + hit->m_Spacing).top - grown.bottom);
        if (++moves >= 1000)
            return false;
    }
    // Labels only move upwards here, so a crowded one can leave the plot through the top. False
    // makes PlaceLabels try a smaller style for all, as long as there is one left.
    const RECT grown = family->GrownBox(around);
    return grown.left >= plot.left && grown.top >= plot.top && grown.right <= plot.right &&
           grown.bottom <= plot.bottom;
}

void CFamPlace::RouteLeader(IFamily* family) {
    if (!family)
        return;
    const RECT grown = family->GrownBox(family->m_InnerMargin);
    const int c = (grown.left + grown.right) / 2;
    // The leader ends at the middle of the label's lower edge, or straight above the anchor when
    // that is less than 10 pixels from the middle: with the middle at 305, an anchor at 300 gives
    // 300 and one at 290 gives 305.
    family->m_LeaderEnd = std::abs(family->m_Anchor.x - c) >= 10 ? POINT{c, grown.bottom}
                                                                 : POINT{family->m_Anchor.x, grown.bottom};
    family->m_LeaderShown = 1;
    if (!family->HasBox())
        return;
    for (const IFamily* other : m_Families) {
        if (other == family || !other->HasBox())
            continue;
        const RECT box = other->GrownBox(other->m_InnerMargin);
        // Only a label that overlaps this one sideways and does not lie wholly above it can hide
        // the leader, and only when the line from anchor to label meets its top edge.
        if (box.left < grown.right && box.right > grown.left && box.bottom >= grown.top &&
            CrossesTopEdge(family->m_Anchor, family->m_LeaderEnd, box)) {
            family->m_LeaderShown = 0;
            return;
        }
    }
}

void CFamPlace::DrawFamilies(const std::vector<IMovable*>& overlays, Dc* dc, const ITransform* x,
                             const ITransform* y, const CScale* xScale, IProviderSpecLine* line,
                             IGraph* painter, const RECT* plot) {
    if (!dc || !x || !y || !xScale || !line || !painter || !plot)
        return;
    // Thresholds are drawn first and so lie beneath the families; they appear even when there is
    // no family.
    for (IMovable* movable : overlays)
        if (movable && movable->GetType() == kMovableThold)
            if (auto* threshold = dynamic_cast<CMovableThold*>(movable))
                threshold->Draw(dc, x, y, plot);
    CollectFamilies(overlays);
    if (m_Families.empty())
        return;
    // A single family shows everything, harmonic lines included, without having to be hit or
    // highlighted.
    if (m_Families.size() == 1) {
        IFamily* family = m_Families.front();
        family->DrawPart(dc, x, y, line, xScale, family->GetHitState() || family->m_Highlighted, 1, 1, 1);
        return;
    }
    IFamily* active = nullptr;
    for (IFamily* family : m_Families)
        if (family->GetHitState()) {
            active = family;
            break;
        }
    // A family that is hit wins over highlighted ones. Without a hit, a highlighted family becomes
    // active only if it is the only one; with two or more, none does.
    if (!active) {
        IFamily* only = nullptr;
        int highlighted = 0;
        for (IFamily* family : m_Families)
            if (family->m_Highlighted) {
                only = family;
                ++highlighted;
            }
        if (highlighted == 1)
            active = only;
    }
    // Beside an active family that has lines, the others are reduced to their label boxes. If it
    // has none, they keep leaders and markers, as they do when no family is active.
    const int others = active && active->HasNoLines() ? 1 : 0;
    // Drawn from last to first, so earlier families lie on top where they overlap; the active one
    // follows at the end, above them all, and alone shows its harmonic lines.
    for (auto it = m_Families.rbegin(); it != m_Families.rend(); ++it)
        if (*it != active)
            (*it)->DrawPart(dc, x, y, line, xScale, 0, active ? others : 1, active ? others : 1, 0);
    if (active)
        active->DrawPart(dc, x, y, line, xScale, 1, 1, 1, 1);
}

// ---- The family set's overlays and the painters' hook ------------------------------------------

bool Family::CHarmFamilies::BuildOverlays(std::vector<std::unique_ptr<IMovable>>* overlays) const {
    if (!overlays)
        return false;
    // This destroys the previous overlays together with their placement and stored text sizes, so
    // pointers to them must not be used afterwards.
    overlays->clear();
    for (const FamilyRecord& record : m_Families) {
        // Hidden families get no overlay, so a position in the result is not a position in the
        // set; m_Number tells which family an overlay stands for.
        if (!record.visible)
            continue;
        auto overlay = std::make_unique<CFreqFamily>();
        overlay->m_Number = record.number;
        overlay->m_Name = record.name;
        overlay->m_Frequency = record.frequency;
        overlay->m_Colour = record.colour;
        overlay->m_Visible = record.visible;
        overlay->m_Highlighted = record.highlighted;
        overlay->m_Lines = record.lines;
        overlays->push_back(std::move(overlay));
    }
    return true;
}

void InstallFamilyMarks() {
    // The hook is shared, so both functions must be set before the painters use it. Calling this
    // again sets the same functions and changes nothing.
    FamilyMarksHook& hook = GetFamilyMarksHook();
    hook.drawFamilyMarks = [](const std::vector<IMovable*>& movables, IProviderSpecLine* line,
                              IProviderFlag* flags, const ITransform* x, const ITransform* y,
                              const CScale* xScale, const CScale* yScale, Dc* dc, const RECT& plot) {
        CFamPlace place;
        place.PlaceLabels(movables, line, flags, x, y, xScale, yScale, dc, &plot);
    };
    hook.drawOverlayPass = [](const std::vector<IMovable*>& movables, Dc* dc, const ITransform* x,
                              const ITransform* y, const CScale* xScale, IProviderSpecLine* line,
                              IGraph* painter, const RECT& plot) {
        CFamPlace place;
        place.DrawFamilies(movables, dc, x, y, xScale, line, painter, &plot);
    };
}
