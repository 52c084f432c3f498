#pragma once

#include "core/gui/FontUtils.h"
#include "platform/ColorRef.h"
#include "platform/LogFont.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

#include <cstdint>
#include <optional>
#include <vector>

// A pen or brush held by one of the shared sets: empty, or the Qt object. The sets own
// them; drawing code takes references and never deletes them.
template <class T> class CGdiObject {
public:
    bool IsNull() const { return !m_object; }
    // The object; a default one when empty, as a failed creation draws nothing useful.
    const T& Get() const {
        static const T empty;
        return m_object ? *m_object : empty;
    }
    operator const T&() const { return Get(); }
    void Create(const T& object) { m_object = object; }
    void DeleteObject() { m_object.reset(); }

private:
    std::optional<T> m_object;
};
using CPen = CGdiObject<QPen>;
using CBrush = CGdiObject<QBrush>;

// The Windows pen style numbers: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 null; 6 (inside-frame) and anything unknown draw solid.
Qt::PenStyle QtPenStyle(int32_t penStyle);
QColor QColorFromColorRef(COLORREF color);
constexpr COLORREF MakeColorRef(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

// Deletes the pen the object holds, if any, then creates the new one.
void RecreatePen(CPen& pen, int32_t style, int32_t width, COLORREF color);
// Deletes what the object holds, if anything.
template <class T> void DeleteGdiObjectIfAny(CGdiObject<T>& object) {
    object.DeleteObject();
}
inline void DeleteGdiObjectIfAny(CFont& font) {
    font.DeleteObject();
}
// "Arial", height -12, weight 400, everything else 0.
void FillDefaultLogFont(LOGFONTW& logFont);

// The configurable pens, brushes, fonts and colours of the graphs, trees and controls, read
// from the "Color_v2", "Pen_v2" and "Font_v2" sections of cfg.ini.
class CGraphStyleSet {
public:
    // Every entry with its default; every object made anew.
    void Load();
    // The saved entries ("txtWnd", "graphValue" and "shadowSignal" are only read).
    void Save();
    // Save's writes, inside its one edit of the file.
    void SaveKeys();
    void FreeGdiObjects();

    void SetBackground(COLORREF color);
    void SetAxis(COLORREF color, const LOGFONTW& font);
    void SetGrid(COLORREF color);
    void SetSignal(int32_t width, COLORREF color);
    void SetSignalMinMax(COLORREF color);
    void SetFillMinMax(COLORREF color);
    // The second signal pen is made with width 1.
    void SetSignalSecond(COLORREF color);
    void SetCursor(COLORREF color);
    void SetCursorSecond(COLORREF color);
    void SetBand(COLORREF color);
    void SetZoomAxe(COLORREF color);
    void SetLabel(COLORREF color);
    void SetLabelFont(COLORREF color, const LOGFONTW& font);
    // Only the tree font itself; its plain variant stays until the next start.
    void SetTreeBranch(COLORREF color, const LOGFONTW& font);
    void SetTreeDtCell(COLORREF color, const LOGFONTW& font);
    void SetReference(COLORREF color);

    COLORREF clrBackground = MakeColorRef(255, 255, 255);
    CBrush brBackground;
    COLORREF clrAxis = 0;
    int32_t psAxis = 0;
    CPen penAxis;
    CFont fntAxis;
    COLORREF clrGrid = MakeColorRef(220, 220, 220);
    int32_t psGrid = 2;
    CPen penGrid;
    COLORREF clrSignal = MakeColorRef(0, 0, 153);
    int32_t psSignal = 0;
    CPen penSignal;
    int32_t signalWidth = 1;
    int32_t selSignalWidth = 2;
    COLORREF clrSignalMinMax = MakeColorRef(153, 153, 153);
    COLORREF clrFillMinMax = MakeColorRef(153, 153, 153);
    COLORREF clrSignalSecond = MakeColorRef(85, 85, 153);
    int32_t psSignalSecond = 0;
    CPen penSignalSecond;
    COLORREF clrCursor = MakeColorRef(11, 202, 0);
    int32_t psCursor = 0;
    CPen penCursor;
    COLORREF clrCursorSecond = MakeColorRef(13, 251, 0);
    int32_t psCursorSecond = 2;
    CPen penCursorSecond;
    // The small circle that the density graphs' delta cursor puts on the axis, in the cursor
    // colour; no entries of their own in cfg.ini.
    CPen penCursorMarker;
    CBrush brCursorMarker;
    COLORREF clrBand = MakeColorRef(102, 204, 0);
    int32_t psBand = 0;
    CPen penBand;
    CPen penBandWide;
    COLORREF clrZoomAxe = MakeColorRef(50, 87, 191);
    int32_t psZoomAxe = 0;
    CPen penZoomAxe;
    COLORREF clrLabel = 0;
    COLORREF clrLabelInactive = MakeColorRef(211, 211, 211);
    int32_t psLabel = 0;
    CPen penLabel;
    CPen penLabelWide;
    COLORREF clrLabelFont = 0;
    COLORREF clrLabelFontInactive = MakeColorRef(128, 128, 128);
    CFont fntLabel;
    COLORREF clrCursorBarText = 0;
    COLORREF clrCursorBarBg = MakeColorRef(240, 240, 240);
    CBrush brCursorBarBg;
    COLORREF clrCursorBarBorder = MakeColorRef(160, 160, 160);
    int32_t psCursorBarBorder = 0;
    CPen penCursorBarBorder;
    CFont fntControls;
    CFont fntControlsBold;
    CFont fntControlsItalic;
    CFont fntTxtWnd;
    COLORREF clrGraphHighlight = MakeColorRef(0, 0, 255);
    COLORREF clrSymbHighlight = MakeColorRef(255, 244, 79);
    // The Z-axis notes of waterfalls: the note's background, normal and pointed at, its text and
    // the fill of its marker. No entries of their own in cfg.ini.
    COLORREF clrZAxeNote = MakeColorRef(240, 240, 240);
    COLORREF clrZAxeNoteHighlight = MakeColorRef(255, 244, 79);
    COLORREF clrZAxeNoteText = MakeColorRef(0, 0, 0);
    COLORREF clrZAxeNoteMarker = MakeColorRef(0, 0, 153);
    COLORREF clrTreeBranch = 0;
    CFont fntTreeBranch;
    CFont fntTreeBranchPlain;
    COLORREF clrTreeDtCell = 0;
    CFont fntTreeDtCell;
    CFont fntTreeDtCellPlain;
    CFont fntSmallFixed;
    CFont fntLargeFixed;
    COLORREF clrSensorX = MakeColorRef(71, 150, 255);
    COLORREF clrSensorY = MakeColorRef(255, 41, 0);
    COLORREF clrSensorZ = MakeColorRef(0, 176, 4);
    COLORREF clrReference = MakeColorRef(255, 0, 0);
    CPen penReference;
    COLORREF clrShadowSignal = MakeColorRef(220, 220, 220);
    // The colour of the 15-pixel index ticks and of the direction ticks.
    COLORREF clrMark = 0;
    // The fixed colour scale, green through yellow to red, and its further colour.
    int32_t colorScaleCount = 0;
    std::vector<COLORREF> colorScale;
    COLORREF colorScaleExtra = 0;
    CFont fntAxisLarge;
    CFont fntValue;
    COLORREF clrSelFreqFam = MakeColorRef(255, 250, 205);
    uint8_t limitBandAlpha = 255;
    // The range annotations: their fill colour, whether the first kind fills its range, and
    // the significant digits of level texts. No entries of their own in cfg.ini.
    COLORREF clrRangeFill = MakeColorRef(153, 153, 153);
    bool rangeFillFirstKind = true;
    int32_t levelTextDigits = 4;
};

// The pens, brushes and fonts in fixed colours; the system colours and the fonts come from
// the application's palette and font at Init.
class CFixedGdiSet {
public:
    void Init();
    void FreeGdiObjects();

    QColor clrWhite, clrBlack, clrGray128, clrGray80, clrGray245, clrGray160, clrGreen, clrYellow,
        clrLightYellow, clrRed, clrBlue, clrOrange;
    QColor clrWindowText, clrGrayText, clrHighlightText, clrWindow, clrHighlight;
    QColor clrLightGray, clrGreen2, clrWhite2, clrYellow2;
    QColor clrBlack2{0, 0, 0}; // never set
    QColor clrRed2, clrWhite3;
    // The owner-drawn lists' background, their text, and the text of values derived from
    // others (shown, not edited).
    QColor clrListBk, clrListText, clrListDerived;

    CPen penBlack, penWhite, penRed, penGray128, penGray80, penGray245, penGray160, penCyan, penCyanDash,
        penGrayDot, penOrange;
    CBrush brBlack, brWhite, brGreen, brBlue, brGray128, brRed, brYellow, brGray160, brGray80, brLightYellow,
        brWindow, brHighlight, brLightGray, brWhite2;
    std::optional<QFont> fntUi;
    std::optional<QFont> fntUi2;
    CBrush brActiveBorder;
    // The frame and the control background of owner-drawn buttons (the colour button).
    CPen penFrame;
    CBrush brControlBg;
    // What the route window draws with; its tree font is fntUi.
    QColor clrTreeText, clrHeaderText, clrHeaderBk;
    CBrush brSelection, brAltRow, brPanel;
    CPen penFrameLine; // 1 pixel black
};

extern CGraphStyleSet g_GraphStyleSet;
extern CFixedGdiSet g_FixedGdiSet;

// Stores the set through the settings object's save (its colour-and-font hook).
void InstallGraphStyleSaveHook();
// Names other parts of the program use.
using GraphStyleSet = CGraphStyleSet;
using GdiStyleSet = CFixedGdiSet;
inline void SaveGraphColourFontSet() {
    g_GraphStyleSet.Save();
}
