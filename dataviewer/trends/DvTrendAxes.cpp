/*
 * Turns an axis range into tick lists and draws grid lines and range captions. The two tick
 * builders hand the range, the transform and the size of one letter to CAxisNotes and keep the
 * notes it marks visible; the grid functions then need only the pixels in such lists. Nothing is
 * kept between calls, so the caller builds the ticks again when the range, the font or the plot
 * changes.
 */
#include "dataviewer/trends/DvTrendAxes.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "graphs/common/AxisNotes.h"

#include <QFont>

#include <cstdlib>

using platform::ui::Dc;
using platform::ui::RECT;

namespace dvtrend {

namespace {

QSize SizeOfM(Dc* dc, const CFont* font) {
    const QFont qfont = font->GetQFont();
    QSize size;
    MeasureTextExtent(dc, &qfont, QStringLiteral("M"), size);
    return size;
}

} // namespace

std::vector<AxisTick> AutoValueTicks(Dc* dc, const CFont* font, const CScale& range,
                                     const ITransform& transform) {
    std::vector<AxisTick> ticks;
    // Without a font there is no letter size to give the notes, so the caller gets an empty list.
    if (!font)
        return ticks;
    CAxisNotes notes;
    notes.SetRange(range.from, range.to, 0, SizeOfM(dc, font), &transform);
    AxisNoteList list;
    notes.Calculate(list, true);
    for (const AxisNote& note : list.notes)
        if (note.isVisible)
            ticks.push_back(AxisTick{note.text, 0, note.position});
    return ticks;
}

void BuildTimeTicks(Dc* dc, const CFont* font, const CScale& axis, const ITransform& transform,
                    std::vector<AxisTick>& ticks, std::vector<TimeAxisTick>& labels) {
    // Cleared before the font test, so that a missing font leaves both lists empty instead of
    // holding the last ticks.
    ticks.clear();
    labels.clear();
    if (!font)
        return;
    CAxisNotes notes;
    notes.SetRange(axis.from, axis.to, 0, SizeOfM(dc, font), &transform);
    AxisNoteList list;
    int format = 0;
    notes.CalculateTime(list, &format);
    for (const AxisNote& note : list.notes) {
        // A hidden note goes into neither list, so a tick and its label share the same index.
        if (!note.isVisible)
            continue;
        ticks.push_back(AxisTick{note.text, 0, note.position});
        labels.push_back(TimeAxisTick{note.text, note.position});
    }
}

void DrawDottedGrid(Dc* dc, const RECT& plot, const std::vector<AxisTick>& timeTicks,
                    const std::vector<AxisTick>& valueTicks, COLORREF color, int width) {
    for (const AxisTick& t : timeTicks)
        DrawLineStyled(dc, {t.pixel, plot.top}, {t.pixel, plot.bottom}, color, true, width, PS_DOT);
    for (const AxisTick& t : valueTicks)
        DrawLineStyled(dc, {plot.left, t.pixel}, {plot.right, t.pixel}, color, true, width, PS_DOT);
}

void DrawSquareGrid(Dc* dc, const RECT& plot, const std::vector<AxisTick>& ticks, COLORREF color, int width) {
    DrawGridLinesH(dc, width, color, ticks, plot);
    if (ticks.size() < 2)
        return;
    // The first two ticks set the cell size, in either pixel direction. Ticks at 200 and 160 give
    // 40, and a plot from 10 to 210 then gets 200 / 40 + 1 = 6 lines, the last at 210. A spacing
    // of 0 has to leave before that division.
    const int d = std::abs(ticks[1].pixel - ticks[0].pixel);
    if (d == 0)
        return;
    const int lines = (plot.right - plot.left) / d + 1;
    for (int k = 0; k < lines; ++k) {
        const int x = plot.left + k * d;
        if (x > plot.right)
            break;
        DrawLineStyled(dc, {x, plot.top}, {x, plot.bottom}, color, true, width, PS_DOT);
    }
}

void DrawRangeCaptions(Dc* dc, const CFont* font, COLORREF color, const CScale& axis, int left, int right,
                       int y1, int y2) {
    DrawTextAligned(dc, FormatMsDate(axis.from), {left, y1}, color, font, 1, 1, false, nullptr);
    DrawTextAligned(dc, FormatMsTimeOfDay(axis.from, false), {left, y2}, color, font, 1, 1, false, nullptr);
    DrawTextAligned(dc, FormatMsDate(axis.to), {right, y1}, color, font, 3, 1, false, nullptr);
    DrawTextAligned(dc, FormatMsTimeOfDay(axis.to, false), {right, y2}, color, font, 3, 1, false, nullptr);
}

} // namespace dvtrend
