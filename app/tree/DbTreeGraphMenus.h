#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::ui {
class RibbonElement;
}

// The drop-down lists of the Graph tab's cursor-type (33229), graph-type (33334) and x-unit
// (33188) buttons. Each replaces a list that differs and keeps one that already holds the
// entries; nothing for a null button. The favourites tab's copy of the button follows a change.
void FillCursorTypeButton(platform::ui::RibbonElement* button);
void FillGraphTypeButton(platform::ui::RibbonElement* button);
void FillUnitXButton(platform::ui::RibbonElement* button);

// One entry of such a list: its command, text and image (-1 for none).
struct GraphMenuItem {
    uint32_t id;
    QString text;
    int image;
};
// The button's list replaced by the entries, unless it already holds them.
void FillGraphMenuButton(platform::ui::RibbonElement* button, const std::vector<GraphMenuItem>& entries);
