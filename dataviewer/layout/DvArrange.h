#pragma once

#include "dataviewer/layout/DVObject.h"

#include "platform/ui/WinTypes.h"

#include <QString>

#include <json/json.h>

#include <vector>

// What a layout knows of one child slot when it arranges: whether the slot holds an element,
// the element's placement, its border size and the least extent along the row it needs.
struct DvArrangeSlot {
    bool present = false;
    DvPlacement placement;
    int borderSize = 0;
    int minimum = 0;
};

// "120px" 1 pixels, "25%" 2 per cent, each with the number the text begins with; anything
// else automatic (0).
DvPlacementValue ParseSizeText(const QString& text);
// The placement of a layout element: "width", "height", "x", "y" (a number is pixels,
// truncated; a text as ParseSizeText reads it), then "align" and "valign".
DvPlacement ReadPlacement(const Json::Value& element);
// The same from those members found already.
DvPlacement PlacementOf(const Json::Value& width, const Json::Value& height, const Json::Value& x,
                        const Json::Value& y, const Json::Value& align, const Json::Value& valign);

// Side by side (or one above the other) within the inner rectangle: fixed sizes first, the
// rest shared among the automatic children; later children overlap the earlier by their border.
// Where that leaves an automatic child less than its minimum, the fixed sizes give up room in
// proportion, as far as they can, and it gets its minimum.
std::vector<platform::ui::RECT> ArrangeInRow(const platform::ui::RECT& inner, const std::vector<DvArrangeSlot>& children,
                                             int spacing, bool vertical);
// The box of the ratio (width : height) centred in the inner rectangle; no width when the
// rectangle has no area.
platform::ui::RECT RatioBox(const platform::ui::RECT& inner, double ratio);
// A ratio that is not positive and finite is taken as 1.
double UsableRatio(double ratio);
// At pixel positions from the inner top-left, or at per cent of the client rectangle, each
// aligned at its anchor; children of any other placement get the empty rectangle.
std::vector<platform::ui::RECT> ArrangeAtPositions(const platform::ui::RECT& client, int border,
                                                   const std::vector<DvArrangeSlot>& children);
