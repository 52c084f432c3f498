#pragma once

#include "platform/ColorRef.h"

#include <QString>

#include <vector>

// Readers of the option words of a layout file into the codes the styles and widgets store.
// Every comparison is exact and case-sensitive; a word outside its list gives 0.

// "left" 1, "center" 2, "right" 3.
int ReadHAlign(QStringView text);
// "top" 1, "middle" 2, "bottom" 3.
int ReadVAlign(QStringView text);
// "cw" 1, "ccw" 2.
int ReadRotationDir(QStringView text);
// "auto" 1, "fix" 2, "semi" 3.
int ReadScaleMode(QStringView text);
// "auto" 1, "180" 2, "360" 3.
int ReadPhaseScale(QStringView text);
// "sum" 1, the orders "0.5", "1" ... "10" 2 to 12, ".." 13, "all" 14.
int ReadOrderCode(QStringView text);
// The order code of a harmonic order within 0.05 of 0.5, 1, 2 ... 10; else 0.
int OrderValueToCode(double order);
// The first index of value in list; -1 when it is not there.
int FindIntIndex(const std::vector<int>& list, int value);
// Black or white, whichever reads better on the background; black for no colour (-1).
COLORREF ContrastColor(COLORREF background);

inline int ParseHAlignText(QStringView text) { return ReadHAlign(text); }
inline int ParseVAlignText(QStringView text) { return ReadVAlign(text); }
inline int ParseScaleModeText(QStringView text) { return ReadScaleMode(text); }
inline COLORREF ContrastTextColor(COLORREF background) { return ContrastColor(background); }
