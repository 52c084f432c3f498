#pragma once

namespace platform::ui {
class RibbonElement;
}

// The drop-down lists of the Graph tab's cursor-type (33229), graph-type (33334) and x-unit
// (33188) buttons. Each empties the list first, so it also rebuilds a filled one; nothing for
// a null button. The favourites tab's copy of the button follows.
void FillCursorTypeButton(platform::ui::RibbonElement* button);
void FillGraphTypeButton(platform::ui::RibbonElement* button);
void FillUnitXButton(platform::ui::RibbonElement* button);
