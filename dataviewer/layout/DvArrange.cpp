/*
 * Turns the sizes and positions written in a layout element into pixel rectangles, by arithmetic
 * on the arguments alone. Reading yields a kind and a value per member; one of the two arranging
 * functions then takes a slot per child and returns a rectangle per slot in the same order, empty
 * slots included, so indices keep matching. The row arrangement works in stages that build on each
 * other: fixed sizes, room for minimums, shares of the rest, positions, and last the border
 * overlap.
 */
#include "dataviewer/layout/DvArrange.h"

#include "controls/DrawPrimitivesToolkitShapes.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using platform::ui::RECT;

namespace {

// A sum that stays in the int range, so that huge sizes from a file saturate.
int SatAdd(int a, int b) {
    // Added in 64 bits, where two ints can't overflow: 2,000,000,000 twice gives 2,147,483,647
    // instead of wrapping.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

DvPlacementValue ReadSize(const Json::Value& v) {
    if (v.isNull())
        return {};
    // A boolean must not count as a number of pixels. Fractions are cut towards zero, 12.9 to 12.
    if (v.isNumeric() && !v.isBool())
        return {1, std::trunc(v.asDouble())};
    return ParseSizeText(v.isString() ? QString::fromStdString(v.asString()) : QString());
}

QString ReadWordText(const Json::Value& v) {
    return DvTextValue(v).value_or(QString());
}

} // namespace

// The unit must end the text exactly: "120" and "120PX" are automatic, although the JSON number
// 120 means pixels.
DvPlacementValue ParseSizeText(const QString& text) {
    if (text.endsWith(QLatin1StringView("px")))
        return {1, TextToDouble(text)};
    if (text.endsWith(u'%'))
        return {2, TextToDouble(text)};
    return {};
}

DvPlacement ReadPlacement(const Json::Value& element) {
    using namespace dvkey;
    const auto [width, height, x, y, align, valign] =
        DvMembers(element, {kWidth, kHeight, kX, kY, kAlign, kValign});
    return PlacementOf(*width, *height, *x, *y, *align, *valign);
}

// All six parameters have the same type, so the compiler does not notice a swapped pair.
DvPlacement PlacementOf(const Json::Value& width, const Json::Value& height, const Json::Value& x,
                        const Json::Value& y, const Json::Value& align, const Json::Value& valign) {
    DvPlacement p;
    p.width = ReadSize(width);
    p.height = ReadSize(height);
    p.x = ReadSize(x);
    p.y = ReadSize(y);
    p.halign = ParseHAlignText(ReadWordText(align));
    p.valign = ParseVAlignText(ReadWordText(valign));
    return p;
}

std::vector<RECT> ArrangeInRow(const RECT& inner, const std::vector<DvArrangeSlot>& children, int spacing,
                               bool vertical) {
    // Along the row: start, end and the extent across it.
    const int start = vertical ? inner.top : inner.left;
    const int end = vertical ? inner.bottom : inner.right;
    const int n = static_cast<int>(children.size());
    // Gaps come off first: three slots with spacing 10 in 320 leave 300. Without the test for n an
    // empty row would gain a gap.
    const double available = double(end - start) - (n > 0 ? double(spacing) * (n - 1) : 0.0);

    std::vector<int> sizes;
    std::vector<bool> automatic;
    sizes.reserve(children.size());
    automatic.reserve(children.size());
    double sum = 0;
    int automaticCount = 0;
    for (const DvArrangeSlot& slot : children) {
        const DvPlacementValue& size = vertical ? slot.placement.height : slot.placement.width;
        int pixels = 0;
        bool isAutomatic = false;
        // An empty slot stays at 0 pixels and is not automatic, so it takes no share later.
        if (slot.present) {
            // Per cent counts from the room without gaps, so two halves fit: in 310 with spacing
            // 10 each gets 150.
            if (size.kind == 1)
                pixels = RoundToInt(size.value);
            else if (size.kind == 2)
                pixels = RoundToInt(size.value / 100.0 * available);
            else if (size.kind == 0)
                isAutomatic = true;
        }
        sizes.push_back(pixels);
        automatic.push_back(isAutomatic);
        sum += pixels;
        automaticCount += isAutomatic ? 1 : 0;
    }
    // The automatic children's minimums first, out of the fixed sizes when the rest is short.
    double minimums = 0;
    for (int i = 0; i < n; ++i)
        if (automatic[size_t(i)])
            minimums += children[size_t(i)].minimum;
    if (minimums > 0 && sum > 0 && available - sum < minimums) {
        // A fixed child keeps its own minimum (up to its size); the others shrink alike.
        const auto floor = [&](int i) { return std::min(children[size_t(i)].minimum, sizes[size_t(i)]); };
        std::vector<bool> kept(size_t(n), false);
        double scale = 1;
        // Each further pass has kept at least one more child, so the loop ends. Take fixed 200
        // without a minimum and 60 with minimum 40, beside an automatic child needing 160, in 300.
        // The first scale, 140/260, would cut 60 to 32, so it is kept at 40; the next is 100/200,
        // and 200 becomes 100. Together they fill 300.
        for (bool again = true; again;) {
            again = false;
            double room = available - minimums;
            double scalable = 0;
            for (int i = 0; i < n; ++i) {
                if (automatic[size_t(i)])
                    continue;
                if (kept[size_t(i)])
                    room -= floor(i);
                else
                    scalable += sizes[size_t(i)];
            }
            // Zero when all fixed children are kept, which avoids a division by zero. The clamp
            // stops negative sizes when the minimums exceed the room, and stops fixed sizes from
            // growing.
            scale = scalable > 0 ? std::clamp(room / scalable, 0.0, 1.0) : 0.0;
            for (int i = 0; i < n; ++i)
                if (!automatic[size_t(i)] && !kept[size_t(i)] && sizes[size_t(i)] * scale < floor(i)) {
                    kept[size_t(i)] = true;
                    again = true;
                }
        }
        // The shares below start from this sum, so it must follow the shrunk sizes. Automatic
        // entries are still 0 and add nothing.
        sum = 0;
        for (int i = 0; i < n; ++i) {
            if (!automatic[size_t(i)])
                sizes[size_t(i)] = kept[size_t(i)] ? floor(i) : TruncToInt(sizes[size_t(i)] * scale);
            sum += sizes[size_t(i)];
        }
    }
    // The share of each automatic child, those whose minimum is above it held at their minimum.
    std::vector<double> extents(size_t(n), 0.0);
    std::vector<bool> held(size_t(n), false);
    double share = 0;
    // Holding one child lowers the share of the others, so they are tested again. Minimums 140, 90
    // and 0 in 300: share 100 holds the first, share 80 then holds the second, and the third gets
    // 70.
    for (bool again = automaticCount > 0; again;) {
        again = false;
        double rest = available - sum;
        int sharing = 0;
        for (int i = 0; i < n; ++i) {
            if (!automatic[size_t(i)])
                continue;
            if (held[size_t(i)])
                rest -= children[size_t(i)].minimum;
            else
                ++sharing;
        }
        share = sharing > 0 ? rest / sharing : 0.0;
        for (int i = 0; i < n; ++i)
            if (automatic[size_t(i)] && !held[size_t(i)] && children[size_t(i)].minimum > 0 &&
                children[size_t(i)].minimum > share) {
                held[size_t(i)] = true;
                again = true;
            }
    }
    for (int i = 0; i < n; ++i)
        extents[size_t(i)] = held[size_t(i)] ? children[size_t(i)].minimum : share;

    std::vector<RECT> rects;
    rects.reserve(children.size());
    int x = start;
    double automaticTotal = 0;
    for (int i = 0; i < n; ++i) {
        int from = x;
        int to = SatAdd(x, sizes[size_t(i)]);
        // Keeps its place in the result with no extent, and does not move x or add a gap.
        if (!children[size_t(i)].present) {
            to = from;
        } else if (automatic[size_t(i)]) {
            // Starts from the rounded end of the child before, so fractions get lost: 100 among
            // three gives 33, 33 and 33. A column hands the missing pixel to its last rectangle
            // below; a row leaves it.
            to = RoundToInt(from + extents[size_t(i)]);
            // Automatic children are cut at the end of the row, while fixed ones may run past it.
            from = std::min(from, end);
            to = std::min(to, end);
            automaticTotal += to - from;
            x = SatAdd(to, spacing);
        } else {
            x = SatAdd(to, spacing);
        }
        rects.push_back(vertical ? RECT{inner.left, from, inner.right, to} : RECT{from, inner.top, to, inner.bottom});
    }
    // The last one takes what the automatic share left over in a column.
    if (vertical && !rects.empty() && automaticTotal < available - sum)
        rects.back().bottom += RoundToInt(available - sum - automaticTotal);
    // Done after all positions are set, so the overlap widens a child without shifting the next:
    // 50..100 with border 1 becomes 49..100. The first has no neighbour before it.
    for (int i = 1; i < n; ++i) {
        if (!children[size_t(i)].present)
            continue;
        (vertical ? rects[size_t(i)].top : rects[size_t(i)].left) -= children[size_t(i)].borderSize;
    }
    return rects;
}

// Also catches NaN, and 0, by which RatioBox would divide.
double UsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0; }

RECT RatioBox(const RECT& inner, double ratio) {
    RECT box = inner;
    const double w = inner.right - inner.left;
    const double h = inner.bottom - inner.top;
    // Leaves before w / h can divide by zero. Only the width is emptied; top and bottom stay.
    if (w <= 0 || h <= 0) {
        box.right = box.left;
        return box;
    }
    ratio = UsableRatio(ratio);
    // Too wide for the ratio cuts the sides, otherwise top and bottom. 400 x 100 at ratio 2 keeps
    // 200, with 100 off each side. The half is truncated, so an odd pixel stays in the box: 401
    // keeps 201.
    if (w / h > ratio) {
        const int m = TruncToInt((w - std::trunc(h * ratio)) * 0.5);
        box.left += m;
        box.right -= m;
    } else {
        const int m = TruncToInt((h - std::trunc(w / ratio)) * 0.5);
        box.top += m;
        box.bottom -= m;
    }
    return box;
}

std::vector<RECT> ArrangeAtPositions(const RECT& client, int border, const std::vector<DvArrangeSlot>& children) {
    std::vector<RECT> rects;
    const double cw = client.right - client.left;
    const double ch = client.bottom - client.top;
    for (const DvArrangeSlot& slot : children) {
        RECT r{0, 0, 0, 0};
        const DvPlacement& p = slot.placement;
        if (!slot.present) {
            // stays empty
        } else if (p.width.kind == 1 && p.height.kind == 1 && p.x.kind == 1) {
            // Pixel placement needs all four values in pixels; otherwise the rectangle stays
            // empty.
            if (p.y.kind == 1) {
                // Pixel positions count from inside the border: x 10 with border 2 starts at 12.
                // The per cent branch adds no border.
                r.left = TruncToInt(p.x.value) + (border > 0 ? border : 0);
                r.top = TruncToInt(p.y.value) + (border > 0 ? border : 0);
                r.right = SatAdd(r.left, TruncToInt(p.width.value));
                r.bottom = SatAdd(r.top, TruncToInt(p.height.value));
                AlignRectAtAnchor(r, p.halign, p.valign);
            }
        } else if (p.x.kind == 2 && p.y.kind == 2) {
            r.left = TruncToInt(cw * p.x.value / 100);
            r.top = TruncToInt(ch * p.y.value / 100);
            // A pixel size may go with a per cent position: at 50% of 800, 120px spans 400 to 520
            // before alignment. Any other kind is taken as per cent, so an automatic size, whose
            // value is 0, gives no width.
            r.right = SatAdd(r.left, TruncToInt(p.width.kind == 1 ? p.width.value : cw * p.width.value / 100));
            r.bottom = SatAdd(r.top, TruncToInt(p.height.kind == 1 ? p.height.value : ch * p.height.value / 100));
            AlignRectAtAnchor(r, p.halign, p.valign);
        }
        rects.push_back(r);
    }
    return rects;
}
