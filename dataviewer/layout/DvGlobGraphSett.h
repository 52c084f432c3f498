#pragma once

#include "core/gui/FontUtils.h"
#include "platform/ColorRef.h"

#include <json/json.h>

#include <memory>
#include <vector>

// The tab's settings for all its graphs, from the layout file's "all_graph_settings".
struct GlobGraphSett {
    COLORREF borderColor = 0;
    int borderSize = 1;
    COLORREF color = 0;
    COLORREF backgroundColor = 0xFFFFFF;
    std::unique_ptr<CFont> font;
    COLORREF fontColor = 0;
    int numberPrecision = 2;
    std::vector<COLORREF> colorPalette{0x0000FF, 0x00FF00, 0xFF0000};
    // The font's size in pixels; -1 asks for an automatic size (the font text "auto").
    int fontSize = 0;

    void Reset() { *this = GlobGraphSett{}; }
    // False, nothing changed, for a null value; else every member reset, then read.
    bool Read(const Json::Value& value);
};
