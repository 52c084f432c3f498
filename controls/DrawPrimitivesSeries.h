#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QString>

#include <span>

class CFont;
class DVLegendData;
class ITransform;
struct MeasValue;

// The viewer toolkit's data drawing: a series of equally spaced samples, a trend of
// measured-value records with its last-value dot and its invalid-value crosses, and the legend
// box. Pixels are the transformed values rounded half away from zero; every series is clipped
// to its rectangle for the call. Nothing is drawn without a context or the transforms.

// The samples y[i] at x0 + i x dx as one polyline, one vertical stroke per pixel column that
// holds several samples (drawn when the series leaves the column), the last pixel set.
void DrawSampledSeries(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                       const ITransform* ty, COLORREF color, int penWidth, const double* samples, int count,
                       double dx, double x0);
// The records' line by time, the main value, or with the flag the second one (0 for an invalid
// record); with the background flag the clip rectangle is first filled and framed.
void DrawMeasValueLine(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                       const ITransform* ty, COLORREF color, COLORREF background,
                       std::span<const MeasValue> records, int penWidth, bool fillBackground,
                       bool secondValue);
// A dot of diameter int(0.6 x visual height) at the record's main value.
void DrawMeasValueDot(platform::ui::Dc* dc, const CFont* font, const platform::ui::RECT& clip,
                      const ITransform* tx, const ITransform* ty, COLORREF color, const MeasValue& record,
                      int penWidth);
// A cross on the zero line at each invalid record among the last N.
void DrawInvalidValueCrosses(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                             const ITransform* ty, COLORREF color, std::span<const MeasValue> records,
                             int crossSize, int penWidth, int lastN, bool enabled);
// The box DrawLegend fills for the legend at the anchor (one font height in from it with offset);
// empty without rows or font.
platform::ui::RECT LegendBoxRect(platform::ui::Dc* dc, const CFont* font, platform::ui::POINT anchor,
                                 const DVLegendData& legend, bool offset);
// The filled, framed box of the legend's rows with its top-left at the anchor (or one visual
// height further in each way with the offset flag); the rectangle is not used.
void DrawLegend(platform::ui::Dc* dc, const CFont* font, platform::ui::POINT anchor,
                const platform::ui::RECT& unused, const DVLegendData& legend, COLORREF background,
                COLORREF frame, int frameWidth, bool offset);
// The legend of one row in the text colour.
void DrawTextLegend(platform::ui::Dc* dc, const CFont* font, platform::ui::POINT anchor,
                    const platform::ui::RECT& unused, const QString& text, COLORREF textColor,
                    COLORREF background, COLORREF frame, int frameWidth, bool offset);

// Names other parts of the program use.
inline void DrawValueLine(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                          const ITransform* ty, COLORREF color, COLORREF fill,
                          std::span<const MeasValue> records, int penWidth, bool fillFlag, int component) {
    DrawMeasValueLine(dc, clip, tx, ty, color, fill, records, penWidth, fillFlag, component == 1);
}
inline void DrawInvalidMarks(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                             const ITransform* ty, COLORREF color, std::span<const MeasValue> records,
                             int size, int penWidth, int lastN, bool enabled) {
    DrawInvalidValueCrosses(dc, clip, tx, ty, color, records, size, penWidth, lastN, enabled);
}
inline void DrawSpectrumLines(platform::ui::Dc* dc, const platform::ui::RECT& clip, const ITransform* tx,
                              const ITransform* ty, COLORREF color, int penWidth, const double* samples,
                              int count, double dx, double x0) {
    DrawSampledSeries(dc, clip, tx, ty, color, penWidth, samples, count, dx, x0);
}
inline void DrawLegendBox(platform::ui::Dc* dc, const CFont* font, platform::ui::POINT anchor,
                          const platform::ui::RECT& rect, const DVLegendData& legend, COLORREF background,
                          COLORREF frame, int frameWidth, bool offset) {
    DrawLegend(dc, font, anchor, rect, legend, background, frame, frameWidth, offset);
}
inline void DrawLegendEntry(platform::ui::Dc* dc, const CFont* font, platform::ui::POINT anchor,
                            const platform::ui::RECT& rect, const QString& text, COLORREF textColor,
                            COLORREF background, COLORREF frame, int frameWidth, bool offset) {
    DrawTextLegend(dc, font, anchor, rect, text, textColor, background, frame, frameWidth, offset);
}
