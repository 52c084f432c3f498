/*
 * Declares the captions of the cursor menu from one list, which the class body turns into members
 * and AddTexts into section entries. Names and captions differ in places, for example Simple shows
 * Single, so code has to go by the member and not by the text.
 */
#pragma once

#include "core/StrSection.h"

// Section "Cursors": the cursor menu of graph windows: kinds, symbols and movement.
// clang-format off
#define STR_CURSORS_TEXTS(X)                   \
    X(Cursor, "Cursor")                        \
    X(CursorType, "Cursor Type")               \
    X(None, "None")                            \
    X(Simple, "Single")                        \
    X(Delta, "Delta")                          \
    X(DeltaMax, "Delta Max")                   \
    X(DeltaRMS, "Delta RMS")                   \
    X(DeltaPP, "Delta P - P")                  \
    X(Delta0P, "Delta 0 - P")                  \
    X(Harmonic, "Harmonic")                    \
    X(SideBand, "Sideband")                    \
    X(Periodic, "Periodic")                    \
    X(Trend, "Trend")                          \
    X(Band, "Band")                            \
    X(CursorStyle, "Cursor Symbol")            \
    X(CurStlNormal, "Normal")                  \
    X(CurStlSmall, "Small")                    \
    X(CurStlCircle, "Circle")                  \
    X(CurStlCross, "Cross")                    \
    X(CurStlPlus, "Plus")                      \
    X(CurBehavior, "Cursor Movement by")       \
    X(CurBehavior_click, "Single Mouse Click") \
    X(CurBehavior_move, "Drag and Drop")
// clang-format on

class strCursors : public CStrSection {
public:
    strCursors();

    // None becomes an ordinary member name here, so a header that defines None as a macro, as the
    // X11 headers do, must not be in force when this line is compiled.
    STR_CURSORS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strCursors g_strCursors;
