#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPen>

// The shared pens, colours and font of the custom-drawn controls (limit editors, their value
// markers and state boxes), which draw with nothing else. Taken from the application's palette
// and dialog font, so the controls follow the chosen application look.
struct GuiDrawSet {
    QFont fntGui;
    QColor clrText;         // enabled controls
    QColor clrTextDisabled; // disabled controls
    QPen penAccent;
    QPen penHover;
    QPen penInnerFrame;
    QPen penDisabledFrame;

    static GuiDrawSet FromPalette(const QPalette& palette);
};

// The program's set: built on first use (start-up) and again whenever the application's palette
// changes, which is what choosing another look does.
const GuiDrawSet& GetGuiDrawSet();
