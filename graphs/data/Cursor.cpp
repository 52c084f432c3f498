/*
 * Turns mouse positions into cursor values and draws the cursors over the graph. The static cursor
 * holds a position and a range end that the mouse snaps to trend records; the dynamic one holds a
 * position and a spacing, from which its harmonic, sideband, periodic and delta lines are
 * computed. A drag of the dynamic cursor goes through BeginDrag, which notes the grabbed line,
 * then TrackMouse for the moves, then EndDrag. Values stay in axis units and become pixels for hit
 * tests and drawing, and changes reach the owner through RefreshCursorBar.
 */
#include "graphs/data/Cursor.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "graphs/base/CursorOwner.h"
#include "graphs/data/BandLabelSource.h"
#include "graphs/data/CursorMath.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
using namespace cursor_math;

namespace {

// Both arguments are pixels, so the catch width on screen is the same at every zoom. A distance
// equal to the tolerance still hits.
bool Near(int a, int b) {
    return std::abs(a - b) <= kCursorHitTolerance;
}

// Without a provider the range stays at its widest, and KeepWithin then leaves a finite value as
// it is.
CScale XRangeOf(IProviderLine* provider) {
    CScale range(-DBL_MAX, DBL_MAX);
    if (provider)
        provider->GetXRange(range);
    return range;
}

// Accepts the range ends in either order, because std::clamp requires its lower bound not to
// exceed the upper one.
double KeepWithin(double v, const CScale& range) {
    const double lo = std::min(range.GetFrom(), range.GetMax());
    const double hi = std::max(range.GetFrom(), range.GetMax());
    return std::clamp(v, lo, hi);
}

// The multiple of the provider's line spacing nearest to v, within the x range.
double SnapToStep(IProviderLine* provider, const CScale& range, double v) {
    double step = 0;
    // With a spacing of 0.5, 3.3 becomes 6.6 steps, rounded to 7, and so 3.5. A missing or zero
    // spacing, or a quotient that overflows, skips the rounding. The range is applied last, so a
    // value held at its end may lie off the grid.
    if (provider->GetXSpacing(step) && step > 0 && std::isfinite(v / step))
        v = Whole(v / step) * step;
    return KeepWithin(v, range);
}

// The raster operation of the "DrawMod" setting over the painter while it lives; codes 1 and
// 16 turn every pen black or white.
class RasterOpScope {
public:
    // The old mode is saved before the switch changes it. A code without a case leaves the
    // painter's mode alone.
    RasterOpScope(QPainter& painter, int code) : m_painter(painter), m_old(painter.compositionMode()) {
        switch (code) {
        case 7:
            m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case 10:
            m_painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            break;
        case 6:
            m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            break;
        case 4:
            m_painter.setCompositionMode(QPainter::RasterOp_NotSource);
            break;
        case 9:
            m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case 15:
            m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        case 1:
            m_fixed = Qt::black;
            break;
        case 16:
            m_fixed = Qt::white;
            break;
        default:
            break;
        }
    }
    ~RasterOpScope() { m_painter.setCompositionMode(m_old); }
    RasterOpScope(const RasterOpScope&) = delete;
    RasterOpScope& operator=(const RasterOpScope&) = delete;

    // The fixed colour is invalid unless the code was 1 or 16, and the pen then passes through
    // unchanged. The painter knows nothing of the fixed colour, so a pen has to go through here to
    // get it.
    QPen Adjust(QPen pen) const {
        if (m_fixed.isValid())
            pen.setColor(m_fixed);
        return pen;
    }

private:
    QPainter& m_painter;
    QPainter::CompositionMode m_old;
    QColor m_fixed;
};

// One line of a harmonic, sideband or periodic set.
struct CursorLine {
    int x;
    // Empty for a line without text, such as the centre line of a sideband set.
    QString label;
    bool second; // drawn with the second pen
    // Pixel row of the provider's value at this line; read in the marker style only.
    int valueY;
};

// Vertical lines over the rectangle with their labels at the top, or, in the marker style,
// a triangle over each line's value with the label above it.
void DrawCursorLineSet(Dc* dc, const RECT& rect, const std::vector<CursorLine>& lines, const QPen& first,
                       const QPen& second, bool markerStyle, const std::vector<QRect>& keepOut) {
    const QFont font = g_GraphStyleSet.fntLabel.GetQFont();
    const QFontMetrics metrics(font);
    QPainter& painter = dc->Painter();
    // The boxes of the labels drawn, by their baseline: on a wide span the lines of a set stand
    // closer than their labels are wide, and a label that would run into one drawn is left out.
    struct LabelBox {
        int bottom, left, right;
    };
    std::vector<LabelBox> drawn;
    // One blank is added to the right of each label's box, so that neighbours on a baseline stay
    // at least that far apart.
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    // Labels get their room in list order, so an earlier line wins over a later one: in a harmonic
    // set the low orders keep their text.
    for (const CursorLine& line : lines) {
        const QPen& pen = line.second ? second : first;
        int textBottom = rect.top + metrics.ascent() + 1;
        if (markerStyle) {
            // A value outside the rectangle pins its triangle to the nearer edge. The clamp needs
            // top not below bottom, which Draw ensures by refusing an empty rectangle.
            const int y = std::clamp(line.valueY, rect.top, rect.bottom);
            DrawMarkerShape(dc, 5, {line.x, y - 6}, 8, platform::ui::RefFromColor(pen.color()),
                            platform::ui::RefFromColor(pen.color()), 1.0f);
            // The baseline stands 14 pixels above the value to clear the triangle, but never so
            // high that the text would rise over the top edge.
            textBottom = std::max(rect.top + metrics.ascent(), y - 14);
        } else {
            DrawVerticalLine(dc, rect, line.x, &pen);
        }
        if (line.label.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(line.label);
        if (!markerStyle) {
            // Below every kept-out box the label would run into.
            for (bool moved = true; moved;) {
                // Moving below one box can run the label into another, so passes repeat until one
                // moves nothing. The loop ends because each pass that moves the label puts its top
                // below a box it had touched: a box with bottom 20 puts the label's top at 22.
                moved = false;
                const QRect label(line.x + 2, textBottom - metrics.ascent(), width, metrics.height());
                for (const QRect& out : keepOut)
                    if (out.intersects(label)) {
                        textBottom = out.bottom() + 2 + metrics.ascent();
                        moved = true;
                    }
            }
        }
        const LabelBox box{textBottom, line.x + 2, line.x + 2 + width + gap};
        // Only labels on the same baseline compete. Boxes from 10 to 40 and from 35 to 65 clash,
        // so the second text is dropped while its line stays drawn.
        if (std::any_of(drawn.begin(), drawn.end(), [&](const LabelBox& d) {
                return d.bottom == box.bottom && box.left < d.right && d.left < box.right;
            }))
            continue;
        drawn.push_back(box);
        painter.save();
        painter.setFont(font);
        painter.setPen(QColorFromColorRef(g_GraphStyleSet.clrLabelFont));
        painter.drawText(line.x + 2, textBottom, line.label);
        painter.restore();
    }
}

} // namespace

// --- static cursor ---------------------------------------------------------------------

void CCursorStatic::Notify(bool notify, bool changed) {
    // An unchanged value causes no refresh here, whereas the dynamic cursor refreshes its owner
    // whenever notify is set.
    if (notify && changed && m_pOwner)
        m_pOwner->RefreshCursorBar();
}

bool CCursorStatic::SetPosition(double x, bool notify) {
    const bool changed = x != m_Position;
    m_Position = x;
    // Keeps the range end from falling below the position. DBL_MAX marks an end not yet set, which
    // then takes the position's value; with the end at 50, a position of 70 moves the end to 70 as
    // well.
    if (m_RangeEnd == DBL_MAX || m_RangeEnd < x)
        m_RangeEnd = x;
    Notify(notify, changed);
    return changed;
}

bool CCursorStatic::SetRangeEnd(double x, bool notify) {
    const bool changed = x != m_RangeEnd;
    // Stored as given: unlike SetPosition, this does not restore the order of the two ends, so the
    // caller must not pass a value below the position.
    m_RangeEnd = x;
    Notify(notify, changed);
    return changed;
}

int CCursorStatic::HitTest(const ITransform* x, const ITransform*, const RECT*, POINT point) {
    return x && Near(Pixel(x, m_Position), point.x) ? 1 : 0;
}

bool CCursorStatic::NearestRecordTime(INTrendProvider* provider, const ITransform* x, POINT point,
                                      double& time) {
    if (!provider || !x)
        return false;
    double z = 0, y = 0;
    // The pixel becomes an axis value and the provider answers with the time of a record near it.
    // The call also fills z and y, which are not used here.
    if (!provider->GetNearestValues(x->InverseTransform(point.x), z, y, time))
        return false;
    CScale range;
    // Holds a record time beyond the shown x range at the range's edge.
    if (provider->GetXRange(range))
        time = KeepWithin(time, range);
    return true;
}

void CCursorStatic::TrackMouseNearestRecord(INTrendProvider* provider, const ITransform* x, const ITransform*,
                                            POINT point, bool press) {
    double d = 0;
    if (!NearestRecordTime(provider, x, point, d))
        return;
    if (m_Mode == kCursorSingle) {
        SetPosition(d, true);
        return;
    }
    if (m_Mode != kCursorDeltaRms)
        return;
    if (press) {
        // A press picks the end to drag, and later moves keep to it through m_DraggedEnd. With
        // ends at 10 and 50, a press at 40 takes the range end and one at 20 the position; a tie
        // goes to the position. When both ends coincide, a press to their right takes the range
        // end.
        const bool differ = m_Position != m_RangeEnd;
        if ((differ && std::abs(d - m_RangeEnd) < std::abs(d - m_Position)) || (!differ && d > m_Position)) {
            m_DraggedEnd = 2;
            SetRangeEnd(d, true);
            return;
        }
        // Must be read before SetPosition, which overwrites an unset range end. The first press
        // then opens the range from the pressed record to the end of the x range.
        const bool unset = m_RangeEnd == DBL_MAX;
        SetPosition(d, true);
        m_DraggedEnd = 1;
        CScale range;
        if (unset && provider->GetXRange(range))
            SetRangeEnd(std::max(range.GetFrom(), range.GetMax()), true);
        return;
    }
    // A move that would cross the other end is ignored rather than swapping the two: with the
    // position at 10, dragging the range end to 8 leaves it where it last was.
    if (m_DraggedEnd == 2) {
        if (d >= m_Position)
            SetRangeEnd(d, true);
    } else if (d <= m_RangeEnd) {
        SetPosition(d, true);
    }
}

void CCursorStatic::TrackMouseSnapped(INTrendProvider* provider, const ITransform* x, const ITransform*,
                                      POINT point) {
    double v = 0;
    if (!NearestRecordTime(provider, x, point, v))
        return;
    if (m_Mode == kCursorSingle) {
        SetPosition(v, true);
    } else if (m_Mode == kCursorDeltaRms) {
        // The nearer end is chosen anew at each call, without m_DraggedEnd; equal distances move
        // the position.
        if (std::abs(v - m_Position) <= std::abs(v - m_RangeEnd))
            SetPosition(v, true);
        else
            SetRangeEnd(v, true);
    }
}

bool CCursorStatic::DrawCrosshair(Dc* dc, INTrendProvider* provider, const ITransform* x, const ITransform* y,
                                  const RECT* rect) {
    if (!dc || !provider || !x || !y || !rect || rect->Width() <= 0 || rect->Height() <= 0)
        return false;
    // A mode without a crosshair counts as success. False means missing arguments, an empty
    // rectangle or no value at the cursor.
    if (m_Mode != kCursorSingle && m_Mode != kCursorDeltaRms)
        return true;
    double z = 0, v = 0;
    if (!provider->GetValuesAtCursor(this, z, v))
        return false;
    DrawVerticalLine(dc, *rect, Pixel(x, z), &g_GraphStyleSet.penCursor.Get());
    DrawHorizontalLine(dc, *rect, Pixel(y, v), &g_GraphStyleSet.penCursor.Get());
    return true;
}

// --- dynamic cursor --------------------------------------------------------------------

bool CCursorDynamic::SetPosition(double x, bool notify) {
    const bool changed = x != m_Position;
    m_Position = x;
    // The peak estimate belongs to the place it was found, so any call drops it, even one with the
    // same x. SetPeakJump therefore has to follow SetPosition, not precede it.
    ClearPeakJump();
    if (notify)
        NotifyOwner();
    return changed;
}

void CCursorDynamic::ClearPeakJump() {
    m_JumpRecord = 0;
    m_JumpValue = 0;
    m_JumpValid = 0;
}

void CCursorDynamic::SetSidebandSpacing(double spacing, bool notify) {
    m_Spacing = spacing;
    if (notify)
        NotifyOwner();
}

void CCursorDynamic::SetLabelAndPosition(double x, const QString& text, bool notify) {
    // The label is stored first, because SetPosition may refresh the owner, which should find
    // label and position in step.
    m_Label = text;
    SetPosition(x, notify);
}

void CCursorDynamic::NotifyOwner() {
    if (m_pOwner)
        m_pOwner->RefreshCursorBar();
}

void CCursorDynamic::SetPeakJump(IProviderLine* provider, double value) {
    if (!provider)
        return;
    // The record key ties the estimate to one record; ReadsPeakEstimateOn refuses it for a
    // provider with another key.
    m_JumpRecord = provider->GetRecordKey();
    m_JumpValue = value;
    m_JumpValid = 1;
}

bool CCursorDynamic::ReadsPeakEstimateOn(IProviderLine* provider) const {
    return provider && m_JumpValid && !IsDeltaCursorMode(m_Mode) && m_JumpRecord == provider->GetRecordKey();
}

// Reads the located peak's value while a jump holds for this record and the mode is not a delta
// one, else the marker value. Without a provider the answer is 0.
double CCursorDynamic::ValueOn(IProviderLine* provider) {
    if (!provider)
        return 0.0;
    if (ReadsPeakEstimateOn(provider))
        return provider->GetLocatedPeakValue(m_Position, m_JumpValue);
    return provider->GetMarkerValue(this);
}

int CCursorDynamic::HitTest(const ITransform* x, const ITransform*, const RECT*, POINT point) {
    if (!x || m_Mode == kCursorNone)
        return 0;
    const double p = m_Position;
    const double s = m_Spacing;
    const double m = x->InverseTransform(point.x);
    const bool onPosition = Near(Pixel(x, p), point.x);
    switch (m_Mode) {
    case kCursorHarmonic: {
        // The nearest harmonic is found in axis units and then compared in pixels. With p at 50
        // and the mouse at 148, n is 3 and the pixel of 150 is tested against the mouse.
        const double n = Whole(m / p);
        // A harmonic cursor at 0 has no harmonics to find: only its own line hits.
        if (p == 0 || !std::isfinite(n))
            return onPosition ? 1 : 0;
        if (n < 1 || n > g_UserGlobalSettings.HarmonicCount)
            return 0;
        return Near(Pixel(x, n * p), point.x) ? 1 : 0;
    }
    case kCursorSideband: {
        // Sidebands lie evenly on both sides of p, so a mouse to its left is folded to the right.
        // With p 100, s 10 and the mouse at 79, the folded value is 121, k is 2, and the pixels of
        // 120 and 121 are compared.
        const double mirrored = p > m ? 2 * p - m : m;
        // Dividing by a zero spacing gives infinity or NaN rather than a trap; the test that
        // follows then lets only the position's own line hit.
        const double k = Whole((mirrored - p) / s);
        if (s == 0 || !std::isfinite(k))
            return onPosition ? 1 : 0;
        if (k < 0 || k > g_UserGlobalSettings.SidebandCount)
            return 0;
        return Near(Pixel(x, k * s + p), Pixel(x, mirrored)) ? 1 : 0;
    }
    case kCursorPeriodic: {
        const double k = Whole((m - p) / s);
        if (s == 0 || !std::isfinite(k))
            return onPosition ? 1 : 0;
        // The lines run to the right from p, counted from 0, so a count of 10 allows k from 0 to
        // 9. A mouse slightly left of p still rounds to 0 and can hit.
        if (k < 0 || k > double(g_UserGlobalSettings.PeriodicCount) - 1)
            return 0;
        return Near(Pixel(x, k * s + p), Pixel(x, m)) ? 1 : 0;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    case kCursorDeltaPP:
        return onPosition || Near(Pixel(x, p + s), point.x) ? 1 : 0;
    default: // 1, 6 and the modes above 9
        return onPosition ? 1 : 0;
    }
}

int CCursorDynamic::DragTo(const ITransform* x, const ITransform*, const RECT*, POINT point) {
    // Only the single cursor moves here, to the raw mouse value without snapping. 0 tells the
    // caller that nothing moved.
    if (m_Mode != kCursorSingle || !x)
        return 0;
    SetPosition(x->InverseTransform(point.x), true);
    return 1;
}

void CCursorDynamic::BeginDrag(IProviderLine* provider, const ITransform* x, const ITransform* y, const RECT*,
                               POINT point) {
    // The press flag must be set beforehand; without it the line grabbed last stays noted.
    if (!m_pressed || !provider || !x || !y)
        return;
    const CScale range = XRangeOf(provider);
    const double p = m_Position;
    const double s = m_Spacing;
    const double m = x->InverseTransform(point.x);
    switch (m_Mode) {
    case kCursorSingle:
    case kCursorBand:
        m_Grabbed = 0;
        break;
    case kCursorHarmonic: {
        // Harmonic n lies at n x p, as the hit test finds it, wherever the axis starts.
        const int hc = g_UserGlobalSettings.HarmonicCount;
        const double a = std::abs(p);
        // Holds the harmonic's order less one: with p at 50, a press at 148 gives 3 - 1 = 2, and
        // TrackMouse adds the one back to divide by 3. A press before the first harmonic counts as
        // 0, the position's line.
        double g = a <= 0 ? 0 : std::max(0.0, Whole(m / a) - 1);
        if (std::isnan(g))
            g = 0;
        if (hc > 0 && g > hc)
            g = hc - 1;
        m_Grabbed = ClampToInt(g);
        break;
    }
    case kCursorSideband: {
        const int sc = g_UserGlobalSettings.SidebandCount;
        if (s > 0) {
            // The index is signed: with p 100 and s 10, a press at 79 gives -2. Since TrackMouse
            // divides by it, dragging that line to 78 gives a spacing of 11, positive on the left
            // side too.
            double d = Whole((m - p) / s);
            if (sc > 0 && std::abs(d) > sc)
                d = d < 0 ? -sc : sc;
            m_Grabbed = ClampToInt(d);
        } else {
            // With no spacing yet, the drag itself creates one. When a count is set the outermost
            // line is taken as grabbed: with 5 sidebands and p at 100, dragging to 150 gives a
            // spacing of 10.
            m_Grabbed = sc > 0 ? sc : (m > p ? 1 : (m < p ? -1 : 0));
        }
        break;
    }
    case kCursorPeriodic: {
        const int e = g_UserGlobalSettings.PeriodicCount - 1;
        const bool limited = g_UserGlobalSettings.PeriodicCount > 1;
        if (s <= 0) {
            m_Grabbed = limited ? e : (p < m ? 1 : 0);
        } else {
            // A press to the left of p counts as the position's line, as the pattern has no lines
            // there.
            double k = std::max(0.0, Whole((m - p) / s));
            if (limited && k > e)
                k = e;
            m_Grabbed = ClampToInt(k);
        }
        break;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    case kCursorDeltaPP:
    case kCursorDensityDelta:
        m_Grabbed = m > p + s / 2 ? 1 : 0;
        break;
    default:
        break;
    }
    m_dragState = 0;
}

void CCursorDynamic::TrackMouse(IProviderLine* provider, const ITransform* x, const ITransform*, const RECT*,
                                POINT point, int key) {
    if (!provider || !x)
        return;
    const CScale range = XRangeOf(provider);
    const double p = m_Position;
    const double s = m_Spacing;
    const double m = x->InverseTransform(point.x);
    switch (m_Mode) {
    case kCursorSingle: {
        double v = m;
        provider->SnapX(range, v);
        SetPosition(v, true);
        break;
    }
    case kCursorHarmonic: {
        const int grabbed = std::max(0, m_Grabbed);
        // Key 1 moves the position whichever line was grabbed. A negative m_Grabbed, as EndDrag
        // leaves it, is treated as 0 and moves it too.
        if (grabbed < 1 || key == 1)
            SetPosition(SnapToStep(provider, range, m), true);
        else
            SetPosition(KeepWithin(m / (grabbed + 1), range), true); // the n-th harmonic to m: p = m / n
        break;
    }
    case kCursorSideband:
    case kCursorPeriodic:
        if (m_Grabbed == 0 || key == 1) {
            SetPosition(SnapToStep(provider, range, m), true);
        } else {
            m_Spacing = (m - p) / m_Grabbed;
            NotifyOwner();
        }
        break;
    case kCursorBand: {
        auto* source = dynamic_cast<IBandLabelSource*>(provider);
        if (!source)
            break;
        const auto labels = source->GetBandLabels();
        const std::pair<double, QString>* best = nullptr;
        for (const auto& label : labels) {
            // The strict comparison keeps the first of two equally near labels. With no labels at
            // all the cursor stays where it is.
            if (!best || std::abs(label.first - m) < std::abs(best->first - m))
                best = &label;
        }
        if (best)
            SetLabelAndPosition(best->first, best->second, true);
        break;
    }
    case kCursorDensityDelta:
        if (m <= p + s / 2 || key == 1) {
            double v = m;
            provider->SnapX(range, v);
            SetPosition(v, true);
        } else {
            // The second line is held only at the start of the x range here; the other delta modes
            // hold it at both ends.
            m_Spacing = std::abs(std::max(range.GetFrom(), m) - p);
            NotifyOwner();
        }
        break;
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    case kCursorDeltaPP:
        // The midpoint decides on every move, not just at the press. With p 20 and s 10, the mouse
        // at 24 moves the position, while at 26 it sets the spacing to 6. With a spacing of 0, any
        // move to the right of p opens the span.
        if (m <= p + s / 2 || key == 1) {
            SetPosition(SnapToStep(provider, range, m), true);
        } else {
            m_Spacing = std::abs(KeepWithin(m, range) - p);
            NotifyOwner();
        }
        break;
    default:
        break;
    }
}

void CCursorDynamic::SetSpacingFromMouse(IProviderLine*, const ITransform* x, const ITransform*, const RECT*,
                                         POINT point) {
    if (!x)
        return;
    const double m = x->InverseTransform(point.x);
    // The side goes into the index, which keeps the spacing from being negative: position 100 and
    // mouse 90 give -1 and 10.
    m_Grabbed = m > m_Position ? 1 : -1;
    m_Spacing = (m - m_Position) / m_Grabbed;
    NotifyOwner();
}

void CCursorDynamic::EndDrag() {
    m_Grabbed = -1;
    // From here BeginDrag does nothing until the press flag is set again.
    m_pressed = 0;
    m_dragState = 0;
}

namespace {

// The first and last pattern index of the lines over the rectangle, range-checked in double.
void IndexSpan(const ITransform* x, const RECT& rect, double p, double s, double& kmin, double& kmax) {
    kmin = kmax = 0;
    // Without a positive spacing the span is just index 0, the line at the position.
    if (s <= 0)
        return;
    // One index is added beyond each edge to make up for the rounding. With p 100, s 10 and edges
    // at 60 and 200, the span is -5 to 11.
    kmin = std::clamp(Whole((x->InverseTransform(rect.left) - p) / s) - 1, -kIntLimit, kIntLimit);
    kmax = std::clamp(Whole((x->InverseTransform(rect.right) - p) / s) + 1, -kIntLimit, kIntLimit);
    // A NaN passes through std::clamp, since its comparisons are all false, so it has to be caught
    // afterwards.
    if (std::isnan(kmin) || std::isnan(kmax))
        kmin = kmax = 0;
    if (kmin > kmax)
        std::swap(kmin, kmax);
}

} // namespace

// Has to agree with Draw, which uses the marker style for harmonic and sideband sets but keeps
// periodic labels at the top in either style.
bool CCursorDynamic::DrawsTopLabels() const {
    const int mode = m_Mode;
    if (mode == kCursorPeriodic)
        return true;
    return (mode == kCursorHarmonic || mode == kCursorSideband) && g_UserGlobalSettings.HarmAltStyle == 0;
}

int CCursorDynamic::TopLabelRowHeight() {
    return QFontMetrics(g_GraphStyleSet.fntLabel.GetQFont()).height() + 2;
}

bool CCursorDynamic::Draw(Dc* dc, IProviderLine* provider, const ITransform* x, const ITransform* y,
                          const RECT* rect, bool ownColour, const std::vector<QRect>& labelKeepOut) {
    if (!dc || !provider || !x || !y || !rect || rect->Width() <= 0 || rect->Height() <= 0)
        return false;
    const RECT& r = *rect;
    const int drawMod = g_UserGlobalSettings.DrawMod;
    // Lives until the method returns, so every line below is drawn in this mode and each way out
    // restores the old one.
    RasterOpScope rop(dc->Painter(), drawMod == 11 ? 0 : drawMod);

    QPen pen1 = g_GraphStyleSet.penCursor.Get();
    QPen pen2 = g_GraphStyleSet.penCursorSecond.Get();
    if (ownColour) {
        // Only colour and width are replaced; the dash pattern of the style's pen stays. The
        // raster adjustment comes after, so a fixed black or white wins over the cursor's own
        // colour.
        const QColor colour = QColorFromColorRef(m_Colour);
        pen1 = QPen(colour, 1, pen1.style());
        pen2 = QPen(colour, 1, pen2.style());
    }
    pen1 = rop.Adjust(pen1);
    pen2 = rop.Adjust(pen2);

    const CScale range = XRangeOf(provider);
    const double from = range.GetFrom();
    const double max = range.GetMax();
    const double p = m_Position;
    const double s = m_Spacing;
    const double level = m_JumpValid && m_JumpRecord == provider->GetRecordKey()
                             ? provider->GetLocatedPeakValue(p, m_JumpValue)
                             : provider->GetMarkerValue(this);
    const int yLevel = Pixel(y, level);
    const int xp = Pixel(x, p);
    const int width = r.Width();
    const bool markerStyle = g_UserGlobalSettings.HarmAltStyle != 0;
    const auto inRange = [&](double v) { return v >= from && v <= max; };

    switch (m_Mode) {
    case kCursorSingle:
        DrawVerticalLine(dc, r, xp, &pen1);
        DrawHorizontalLine(dc, r, yLevel, &pen1);
        break;
    case kCursorHarmonic: {
        const int hc = g_UserGlobalSettings.HarmonicCount;
        const double step = std::abs(p);
        std::vector<CursorLine> lines;
        if (xp >= r.left)
            lines.push_back({xp, QStringLiteral("1x"), false, Pixel(y, provider->GetValueAt(p))});
        for (int i = 1;; ++i) {
            const double v = p + i * step;
            const int xv = Pixel(x, v);
            // These tests are the loop's only end: the harmonic count when one is set, a third of
            // the width as a limit on density, the right edge, and a line falling on the first
            // one's pixel, as happens when p is 0. A width of 900 allows 299 lines after the
            // first.
            if ((hc > 0 && i >= hc) || i >= width / 3 || xv == xp || xv > r.right)
                break;
            // Skipped rather than ending the loop, because higher harmonics may still fall inside.
            // The index goes on counting, so their labels stay right.
            if (xv < r.left)
                continue;
            lines.push_back(
                {xv, QString::number(i + 1) + QLatin1Char('x'), true, Pixel(y, provider->GetValueAt(v))});
        }
        DrawCursorLineSet(dc, r, lines, pen1, pen2, markerStyle, labelKeepOut);
        DrawHorizontalLine(dc, r, yLevel, &pen1);
        break;
    }
    case kCursorSideband:
    case kCursorPeriodic: {
        const bool periodic = m_Mode == kCursorPeriodic;
        if (periodic && p > max)
            break;
        double kmin = 0, kmax = 0;
        IndexSpan(x, r, p, s, kmin, kmax);
        const int count =
            periodic ? g_UserGlobalSettings.PeriodicCount - 1 : g_UserGlobalSettings.SidebandCount;
        if (periodic)
            kmin = std::max(kmin, 0.0);
        // Without a count, lines closer than about three pixels are cut to a fixed number: at a
        // width of 800, more than 266 indexes become -100 to 100, or 0 to 100 for a periodic set.
        if (count < 1 && kmax - kmin > width / 3) {
            kmin = periodic ? 0 : -(width / 8);
            kmax = width / 8;
        } else if (count >= 1) {
            // A periodic count of 6 leaves 0 to 5, and 5 sidebands leave -5 to 5.
            kmin = std::clamp(kmin, double(-count), double(count));
            kmax = std::clamp(kmax, double(-count), double(count));
        }
        std::vector<CursorLine> lines;
        for (int k = ClampToInt(kmin); k <= ClampToInt(kmax); ++k) {
            const double v = p + k * s;
            // The span came from the rectangle's edges, which may reach beyond the provider's x
            // range.
            if (!inRange(v))
                continue;
            QString label;
            // The periodic line at p is already 1x. Sidebands carry the same label on both sides,
            // x1 and x1, and the centre line has none.
            if (periodic)
                label = QString::number(k + 1) + QLatin1Char('x');
            else if (k != 0)
                label = QLatin1Char('x') + QString::number(std::abs(k));
            lines.push_back({Pixel(x, v), label, k != 0, Pixel(y, provider->GetValueAt(v))});
        }
        DrawCursorLineSet(dc, r, lines, pen1, pen2, markerStyle && !periodic, labelKeepOut);
        DrawHorizontalLine(dc, r, yLevel, &pen1);
        break;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
        DrawVerticalLine(dc, r, xp, &pen1);
        DrawLineWithEndPixel(dc, {xp, yLevel}, {Pixel(x, p + s), yLevel}, &pen1);
        DrawVerticalLine(dc, r, Pixel(x, p + s), &pen2);
        break;
    case kCursorBand: {
        auto* source = dynamic_cast<IBandLabelSource*>(provider);
        // A provider without band labels gets the plain crosshair of the single cursor.
        if (!source) {
            DrawVerticalLine(dc, r, xp, &pen1);
            DrawHorizontalLine(dc, r, yLevel, &pen1);
            break;
        }
        double position = 0, value = 0;
        // The line is found by its label, not by m_Position. When the provider cannot supply that
        // label nothing is drawn.
        if (!source->GetBandLabel(m_Label, position, value))
            break;
        DrawVerticalLine(dc, r, Pixel(x, position), &pen1);
        DrawHorizontalLine(dc, r, Pixel(y, value), &pen1);
        break;
    }
    case kCursorDeltaPP: {
        std::vector<float> levels;
        provider->GetRangeMinMax(this, levels);
        // Both levels are needed, so any other number of them leaves the whole cursor undrawn.
        if (levels.size() != 2)
            break;
        const int xs = Pixel(x, p + s);
        const int y1 = Pixel(y, levels[0]);
        const int y2 = Pixel(y, levels[1]);
        DrawVerticalLine(dc, r, xp, &pen1);
        DrawLineWithEndPixel(dc, {xp, y1}, {xs, y1}, &pen1);
        DrawVerticalLine(dc, r, xs, &pen2);
        DrawLineWithEndPixel(dc, {xp, y2}, {xs, y2}, &pen1);
        DrawVerticalLine(dc, r, xs, &pen2);
        break;
    }
    case kCursorDensityDelta: {
        DrawVerticalLine(dc, r, xp, &pen1);
        const QPen markerPen = rop.Adjust(g_GraphStyleSet.penCursorMarker.Get());
        // The marker value serves as an x coordinate in this mode, not as a level, so the circle
        // sits on the bottom edge at that place.
        DrawCircleWithPenAndBrush(dc, {Pixel(x, provider->GetMarkerValue(this)), r.bottom}, 3, &markerPen,
                                  &g_GraphStyleSet.brCursorMarker.Get());
        DrawVerticalLine(dc, r, Pixel(x, p + s), &pen2);
        break;
    }
    default:
        break;
    }
    return true;
}
