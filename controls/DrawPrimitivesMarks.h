#pragma once

#include "controls/AxisTransform.h"
#include "controls/LevelList.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPen>
#include <QString>

#include <cstdint>
#include <vector>

class CFont;
class CScale;

// Marks on top of the curves: level lines and bands, event and time marks, a value marker,
// range annotations and band boxes with their legends. Mark lists are parallel vectors of one
// length (x pixels, texts, and flags choosing the second pen and colour).

// An entry of a legend: a band box's and a legend overlay's. The tag is the caller's; no
// drawing reads it.
struct LegendEntry {
    QString text;
    COLORREF colour = 0;
    int32_t tag = 0;
};

// One rectangle of a hatched band's fill list.
struct BandFill {
    platform::ui::RECT rect;
    COLORREF colour = 0;
};

// A horizontal line across the plot at every level of the list in the level's colour; nothing
// without the reference.
void DrawLimitLines(platform::ui::Dc* dc, const ITransform* ty, const platform::ui::RECT* plot,
                    const ILevelList* levels, const void* reference);
void DrawLimitLines2(platform::ui::Dc* dc, const ITransform* ty, const platform::ui::RECT* plot,
                     const ILevelList* levels, const void* reference);
// The zones of the list as translucent bands at the program's band alpha, cut to the scale;
// a zone wholly outside it is left out.
void DrawLimitBands(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                    const platform::ui::RECT* plot, const ILevelList* zones, const CScale* yScale);
// Per mark with its flag a triangle at (x, y) and its text upwards, else a line with the pen
// below the label room. Nothing unless x pixels, texts and flags have one non-zero count and
// the y pixels are as many.
void DrawEventMarks(platform::ui::Dc* dc, const platform::ui::RECT& rect, const std::vector<int32_t>& xs,
                    const std::vector<int32_t>& ys, const std::vector<QString>& texts,
                    const std::vector<bool>& flags, const CFont* font, const QPen* linePen,
                    const void* reference, COLORREF outline, COLORREF fill);
// Vertical mark lines, labelled at top + 2 text heights when the rectangle is high enough, the
// label line lies above the limit and the marks are wider apart than a text; else full height.
void DrawTimeMarks(platform::ui::Dc* dc, const platform::ui::RECT& rect, const std::vector<int32_t>& xs,
                   int labelLimit, const std::vector<QString>& texts, const std::vector<bool>& flags,
                   const CFont* font, const QPen* firstPen, const QPen* secondPen, COLORREF firstColour,
                   COLORREF secondColour);
// The same, labelling the first and the last mark and those a text's width away from both the
// last labelled and the last mark.
void DrawTimeMarksSparse(platform::ui::Dc* dc, const platform::ui::RECT& rect, const std::vector<int32_t>& xs,
                         int labelLimit, const std::vector<QString>& texts, const std::vector<bool>& flags,
                         const CFont* font, const QPen* firstPen, const QPen* secondPen, COLORREF firstColour,
                         COLORREF secondColour);
// A vertical line at the value with a triangle and the text above it; off the plot, the text,
// the value's date and an arrow at the edge it lies beyond.
void DrawValueMarker(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx, double value,
                     COLORREF colour, COLORREF background, const QString& text, const CFont* font,
                     const CScale* xScale);
// Kinds 1 to 3: brackets from the from to the to value at the level with arrows and their
// values, and a translucent fill; kind 4: a level line with its value beside it.
void DrawRangeAnnotation(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                         const platform::ui::RECT& rect, double from, double to, double level,
                         const QString& text, const CFont* font, const QPen* pen, COLORREF textColour,
                         COLORREF background, int kind, int fillMode);
// The filled, outlined band with its title, and its legend entries stacked above the title.
void DrawBandLabel(platform::ui::Dc* dc, const platform::ui::RECT& band, const QString& title,
                   const CFont* font, COLORREF textColour, const QPen* outline, COLORREF fill,
                   COLORREF background, bool showTitle, const std::vector<LegendEntry>* entries);
// The legend of DrawBandLabel above a point, the entries' texts cut to three characters; with
// an area, nothing when the label would not lie whole inside it.
// Where DrawLegendLabel puts its label; false when the label is not drawn (outside the area).
bool LegendLabelBox(platform::ui::Dc* dc, platform::ui::POINT anchor, const QString& title, const CFont* font,
                    const std::vector<LegendEntry>* entries, const platform::ui::RECT* within,
                    platform::ui::RECT& box);
void DrawLegendLabel(platform::ui::Dc* dc, platform::ui::POINT anchor, const QString& title,
                     const CFont* font, COLORREF textColour, COLORREF background,
                     const std::vector<LegendEntry>* entries, const platform::ui::RECT* within = nullptr);
// The fills of the list, the band hatched in the style and ARGB colour on a transparent
// background, lines up its sides to the reference rectangle's top and across its top, and the
// title above it with the flag.
void DrawHatchedBand(platform::ui::Dc* dc, const std::vector<BandFill>* fills, const platform::ui::RECT* band,
                     const CFont* font, COLORREF textColour, const QPen* linePen, bool showTitle,
                     int hatchStyle, uint32_t hatchArgb, const platform::ui::RECT* reference,
                     const QString& title, COLORREF background);
