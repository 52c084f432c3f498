/*
 * Keeps the drawing styles of the graphs and trees as plain values together with the pens, brushes
 * and fonts built from them. Load reads the values from the user settings, with a default for
 * each, and builds the objects; the setters change one style in memory; Save writes the values
 * back. Font descriptions are taken from the font objects themselves, so saving belongs before
 * FreeGdiObjects. A second set, filled by Init, holds fixed colours and those of the application
 * palette and does not touch the settings.
 */
#include "controls/GraphStyleSet.h"

#include "settings/UserGlobalSettings.h"

#include <QGuiApplication>
#include <QPalette>

CGraphStyleSet g_GraphStyleSet;
CFixedGdiSet g_FixedGdiSet;

namespace {

// The section names are part of the stored settings: under a changed name Load would miss what was
// saved and use the defaults.
const QString kColor = QStringLiteral("Color_v2");

// The marker is outlined and filled in one colour with a solid line, whatever line style the
// cursor itself has.
void RecreateCursorMarker(CPen& pen, CBrush& brush, COLORREF color) {
    RecreatePen(pen, 0, 1, color);
    brush.DeleteObject();
    brush.Create(QBrush(QColorFromColorRef(color)));
}
const QString kPen = QStringLiteral("Pen_v2");
const QString kFont = QStringLiteral("Font_v2");

constexpr COLORREF kBlack = MakeColorRef(0, 0, 0);
constexpr COLORREF kWhite = MakeColorRef(255, 255, 255);

cUserGlobalSettings& Ini() {
    return g_UserGlobalSettings;
}

QString Key(const char* key) {
    return QString::fromLatin1(key);
}

// Colour, line style and font of one element share a key, such as "axe", and do not clash because
// each kind has its own section.
void ReadStyleColor(const char* key, COLORREF& color, COLORREF def) {
    Ini().ReadColor(kColor, Key(key), color, def);
}
void WriteStyleColor(const char* key, COLORREF color) {
    Ini().WriteColor(kColor, Key(key), color);
}
void ReadPenStyle(const char* key, int32_t& style, int32_t def) {
    Ini().ReadPenStyle(kPen, Key(key), style, def);
}
void WritePenStyle(const char* key, int32_t style) {
    Ini().WritePenStyle(kPen, Key(key), style);
}
// Widths lie in the same section as the line styles and so need keys of their own: "signal_size"
// beside "signal".
void ReadPenWidth(const char* key, int32_t& width, int32_t def) {
    Ini().ReadInt(kPen, Key(key), width, def);
}
void WritePenWidth(const char* key, int32_t width) {
    Ini().WriteInt(kPen, Key(key), width);
}
// The description read into logFont, with the default where the key is missing.
void ReadStyleFont(const char* key, LOGFONTW& logFont, const LOGFONTW& def) {
    Ini().ReadFont(kFont, Key(key), logFont, def);
}
void WriteStyleFont(const char* key, const CFont& font) {
    LOGFONTW logFont;
    // A font that cannot describe itself is saved as the default, which replaces the description
    // stored before.
    if (!font.GetLogFont(logFont))
        FillDefaultLogFont(logFont);
    Ini().WriteFont(kFont, Key(key), logFont);
}

// The old object is released before the new one is made, so this serves the first load as well as
// any later change.
void RecreateFont(CFont& font, const LOGFONTW& logFont) {
    font.DeleteObject();
    font.CreateFontIndirect(logFont);
}

void ReadFontInto(const char* key, CFont& font, const LOGFONTW& def) {
    LOGFONTW logFont = def;
    ReadStyleFont(key, logFont, def);
    RecreateFont(font, logFont);
}

void RecreateBrush(CBrush& brush, COLORREF color) {
    brush.DeleteObject();
    brush.Create(QBrush(QColorFromColorRef(color)));
}

// A negative height asks for the height of the characters, a positive one for that of the whole
// line cell.
LOGFONTW FixedFont(int32_t height) {
    LOGFONTW logFont;
    FillDefaultLogFont(logFont);
    logFont.lfHeight = height;
    return logFont;
}

// Green through yellow to red.
const COLORREF kColorScale[20] = {
    MakeColorRef(0, 255, 0),   MakeColorRef(0, 255, 0),   MakeColorRef(64, 255, 0),
    MakeColorRef(96, 255, 0),  MakeColorRef(128, 255, 0), MakeColorRef(160, 255, 0),
    MakeColorRef(192, 255, 0), MakeColorRef(224, 255, 0), MakeColorRef(255, 255, 0),
    MakeColorRef(255, 255, 0), MakeColorRef(255, 255, 0), MakeColorRef(255, 224, 0),
    MakeColorRef(255, 192, 0), MakeColorRef(255, 160, 0), MakeColorRef(255, 128, 0),
    MakeColorRef(255, 96, 0),  MakeColorRef(255, 64, 0),  MakeColorRef(255, 0, 0),
    MakeColorRef(255, 0, 0),   MakeColorRef(255, 0, 0),
};

} // namespace

// Translates the GDI pen style numbers, which are also what the settings store. The grid's default
// 2 becomes a dotted line; 0 and any number outside 1 to 5 give a solid one.
Qt::PenStyle QtPenStyle(int32_t penStyle) {
    switch (penStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Red is in the lowest byte, then green, then blue: 0x00BF5732 gives red 50, green 87, blue 191.
// The top byte is ignored and the result is opaque.
QColor QColorFromColorRef(COLORREF color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Width 0 gives Qt's cosmetic pen, which stays one pixel wide at any scale.
void RecreatePen(CPen& pen, int32_t style, int32_t width, COLORREF color) {
    pen.DeleteObject();
    QPen created(QColorFromColorRef(color), width, QtPenStyle(style));
    pen.Create(created);
}

void FillDefaultLogFont(LOGFONTW& logFont) {
    // Clears all fields first, so that italic, underline and the rest are off whatever the
    // caller's structure held.
    logFont = LOGFONTW{};
    logFont.lfHeight = -12;
    logFont.lfWeight = 400;
    platform::SetLogFontFaceName(logFont, QStringLiteral("Arial"));
}

// Can run again at any time, as the old objects are replaced. The order matters in places: a value
// has to be read before the pens, brushes or defaults that use it, such as signalWidth and
// clrGrid.
void CGraphStyleSet::Load() {
    LOGFONTW def;
    FillDefaultLogFont(def);
    ReadStyleColor("grph_bg", clrBackground, kWhite);
    RecreateBrush(brBackground, clrBackground);
    ReadStyleColor("axe", clrAxis, kBlack);
    ReadPenStyle("axe", psAxis, 0);
    RecreatePen(penAxis, psAxis, 1, clrAxis);
    ReadFontInto("axe", fntAxis, def);
    ReadStyleColor("grid", clrGrid, MakeColorRef(220, 220, 220));
    ReadPenStyle("grid", psGrid, 2);
    RecreatePen(penGrid, psGrid, 1, clrGrid);
    ReadStyleColor("signal", clrSignal, MakeColorRef(0, 0, 153));
    ReadPenStyle("signal", psSignal, 0);
    // Read ahead of both signal pens, as penSignal and penSignalSecond are built with this width.
    ReadPenWidth("signal_size", signalWidth, 1);
    // Kept as a number only; no pen of this set is built from it.
    ReadPenWidth("selSignal_size", selSignalWidth, 2);
    RecreatePen(penSignal, psSignal, signalWidth, clrSignal);
    ReadStyleColor("signal_minmax", clrSignalMinMax, MakeColorRef(153, 153, 153));
    ReadStyleColor("color_fill_minmax", clrFillMinMax, MakeColorRef(153, 153, 153));
    ReadStyleColor("signalSecond", clrSignalSecond, MakeColorRef(85, 85, 153));
    ReadPenStyle("signalSecond", psSignalSecond, 0);
    RecreatePen(penSignalSecond, psSignalSecond, signalWidth, clrSignalSecond);
    ReadStyleColor("cursor", clrCursor, MakeColorRef(11, 202, 0));
    ReadPenStyle("cursor", psCursor, 0);
    RecreatePen(penCursor, psCursor, 1, clrCursor);
    // Built from the cursor's colour and has no key of its own.
    RecreateCursorMarker(penCursorMarker, brCursorMarker, clrCursor);
    ReadStyleColor("cursorSecond", clrCursorSecond, MakeColorRef(13, 251, 0));
    ReadPenStyle("cursorSecond", psCursorSecond, 2);
    RecreatePen(penCursorSecond, psCursorSecond, 1, clrCursorSecond);
    ReadStyleColor("band", clrBand, MakeColorRef(102, 204, 0));
    ReadPenStyle("band", psBand, 0);
    RecreatePen(penBand, psBand, 1, clrBand);
    // The wide pen is the band pen at width 2; colour and style are shared, so nothing more is
    // stored for it.
    RecreatePen(penBandWide, psBand, 2, clrBand);
    ReadStyleColor("zoomAxe", clrZoomAxe, MakeColorRef(50, 87, 191));
    ReadPenStyle("zoomAxe", psZoomAxe, 0);
    RecreatePen(penZoomAxe, psZoomAxe, 1, clrZoomAxe);
    ReadStyleColor("label", clrLabel, kBlack);
    ReadStyleColor("label_inactive", clrLabelInactive, MakeColorRef(211, 211, 211));
    ReadPenStyle("label", psLabel, 0);
    RecreatePen(penLabel, psLabel, 1, clrLabel);
    RecreatePen(penLabelWide, psLabel, 2, clrLabel);
    ReadStyleColor("labelFont", clrLabelFont, kBlack);
    ReadStyleColor("labelFont_inactive", clrLabelFontInactive, MakeColorRef(128, 128, 128));
    ReadFontInto("label", fntLabel, def);
    ReadStyleColor("cursorBar_text", clrCursorBarText, kBlack);
    ReadStyleColor("cursorBar_bg", clrCursorBarBg, MakeColorRef(240, 240, 240));
    RecreateBrush(brCursorBarBg, clrCursorBarBg);
    ReadStyleColor("cursorBar_border", clrCursorBarBorder, MakeColorRef(160, 160, 160));
    ReadPenStyle("cursorBar_border", psCursorBarBorder, 0);
    RecreatePen(penCursorBarBorder, psCursorBarBorder, 1, clrCursorBarBorder);
    ReadFontInto("controls", fntControls, def);
    // A copy that carries the changed defaults, so that def itself stays the plain font for the
    // later reads.
    LOGFONTW variant = def;
    variant.lfWeight = 700;
    ReadFontInto("controlsBold", fntControlsBold, variant);
    // Back to normal weight, or the bold of the previous default would carry over into the italic
    // one.
    variant.lfWeight = 400;
    variant.lfItalic = 1;
    ReadFontInto("controlsItalic", fntControlsItalic, variant);
    LOGFONTW logFont = def;
    ReadStyleFont("txtWnd", logFont, def);
    // Cleared after reading, so a font stored as italic is still shown upright here.
    logFont.lfItalic = 0;
    RecreateFont(fntTxtWnd, logFont);
    ReadStyleColor("graphHighlight", clrGraphHighlight, MakeColorRef(0, 0, 255));
    ReadStyleColor("symbHighlight", clrSymbHighlight, MakeColorRef(255, 244, 79));
    ReadStyleColor("treeBranch", clrTreeBranch, kBlack);
    // Starts again from the plain default; the copy still has the italic of fntControlsItalic.
    variant = def;
    variant.lfWeight = 400;
    variant.lfItalic = 0;
    logFont = variant;
    ReadStyleFont("treeBranch", logFont, variant);
    RecreateFont(fntTreeBranch, logFont);
    // The plain twin keeps the face and height of the user's font and drops only bold and italic,
    // so both fonts match in the tree.
    logFont.lfWeight = 400;
    logFont.lfItalic = 0;
    RecreateFont(fntTreeBranchPlain, logFont);
    ReadStyleColor("treeDtCell", clrTreeDtCell, kBlack);
    // Data cells are italic unless the settings say otherwise, which sets them apart from the
    // branches by default.
    variant.lfItalic = 1;
    logFont = variant;
    ReadStyleFont("treeDtCell", logFont, variant);
    RecreateFont(fntTreeDtCell, logFont);
    logFont.lfWeight = 400;
    logFont.lfItalic = 0;
    RecreateFont(fntTreeDtCellPlain, logFont);
    // These two sizes do not come from the settings.
    RecreateFont(fntSmallFixed, FixedFont(-12));
    RecreateFont(fntLargeFixed, FixedFont(-35));
    ReadStyleColor("sensorX", clrSensorX, MakeColorRef(71, 150, 255));
    ReadStyleColor("sensorY", clrSensorY, MakeColorRef(255, 41, 0));
    ReadStyleColor("sensorZ", clrSensorZ, MakeColorRef(0, 176, 4));
    ReadStyleColor("reference", clrReference, MakeColorRef(255, 0, 0));
    RecreatePen(penReference, 0, 1, clrReference);
    // The default is the grid colour just read, not a constant: without a key of its own this
    // colour follows the user's grid at each load.
    ReadStyleColor("shadowSignal", clrShadowSignal, clrGrid);
    // Has to agree with the number of entries in kColorScale, which are copied on the next line.
    colorScaleCount = 20;
    colorScale.assign(std::begin(kColorScale), std::end(kColorScale));
    colorScaleExtra = clrGrid;
    variant = def;
    variant.lfItalic = 1;
    logFont = variant;
    // Reads the axis font a second time, as the base of a larger one. The italic default above has
    // no effect in the end, because italic is cleared before the font is made.
    ReadStyleFont("axe", logFont, variant);
    // One and a half times the axis font: -12 becomes -18. The conversion cuts off the fraction,
    // so -13 gives -19.
    logFont.lfHeight = int32_t(logFont.lfHeight * 1.5);
    logFont.lfItalic = 0;
    RecreateFont(fntAxisLarge, logFont);
    variant = def;
    // Seven times the default height: -12 becomes -84. It applies only when no font is stored
    // under the key.
    variant.lfHeight *= 7;
    ReadFontInto("graphValue", fntValue, variant);
    ReadStyleColor("selFreqFam", clrSelFreqFam, MakeColorRef(255, 250, 205));
    // Read as a full integer since the settings have no byte type here, then cut to the low byte:
    // 255 stays 255, while 256 would give 0.
    int32_t alpha = 255;
    Ini().ReadInt(kColor, QStringLiteral("alfaLimBnd"), alpha, 255);
    limitBandAlpha = uint8_t(alpha & 0xFF);
}

void CGraphStyleSet::Save() {
    // One edit of cfg.ini for all the keys, not a rewrite of the file for each.
    Ini().RunAsOneEdit([this] { SaveKeys(); });
}

// Has to use the same keys and sections as Load, or a saved value is not found again. It is meant
// to run inside the single edit that Save opens, as each call here writes one key.
void CGraphStyleSet::SaveKeys() {
    WriteStyleColor("grph_bg", clrBackground);
    WriteStyleColor("axe", clrAxis);
    WritePenStyle("axe", psAxis);
    // The description comes from the live font object; the set keeps no separate copy of it.
    WriteStyleFont("axe", fntAxis);
    WriteStyleColor("grid", clrGrid);
    WritePenStyle("grid", psGrid);
    WriteStyleColor("signal", clrSignal);
    WriteStyleColor("signal_minmax", clrSignalMinMax);
    WriteStyleColor("color_fill_minmax", clrFillMinMax);
    WritePenStyle("signal", psSignal);
    WritePenWidth("signal_size", signalWidth);
    WritePenWidth("selSignal_size", selSignalWidth);
    WriteStyleColor("signalSecond", clrSignalSecond);
    WritePenStyle("signalSecond", psSignalSecond);
    WriteStyleColor("cursor", clrCursor);
    WritePenStyle("cursor", psCursor);
    WriteStyleColor("cursorSecond", clrCursorSecond);
    WritePenStyle("cursorSecond", psCursorSecond);
    WriteStyleColor("band", clrBand);
    WritePenStyle("band", psBand);
    WriteStyleColor("zoomAxe", clrZoomAxe);
    WritePenStyle("zoomAxe", psZoomAxe);
    WriteStyleColor("label", clrLabel);
    WriteStyleColor("label_inactive", clrLabelInactive);
    WritePenStyle("label", psLabel);
    WriteStyleColor("labelFont", clrLabelFont);
    WriteStyleColor("labelFont_inactive", clrLabelFontInactive);
    WriteStyleFont("label", fntLabel);
    WriteStyleColor("cursorBar_text", clrCursorBarText);
    WriteStyleColor("cursorBar_bg", clrCursorBarBg);
    WriteStyleColor("cursorBar_border", clrCursorBarBorder);
    WritePenStyle("cursorBar_border", psCursorBarBorder);
    WriteStyleFont("controls", fntControls);
    WriteStyleFont("controlsBold", fntControlsBold);
    WriteStyleFont("controlsItalic", fntControlsItalic);
    WriteStyleColor("graphHighlight", clrGraphHighlight);
    WriteStyleColor("symbHighlight", clrSymbHighlight);
    WriteStyleColor("treeBranch", clrTreeBranch);
    // Only the user's own font is stored. Load derives the plain twin from it, so that one has no
    // key.
    WriteStyleFont("treeBranch", fntTreeBranch);
    WriteStyleColor("treeDtCell", clrTreeDtCell);
    WriteStyleFont("treeDtCell", fntTreeDtCell);
    WriteStyleColor("sensorX", clrSensorX);
    WriteStyleColor("sensorY", clrSensorY);
    WriteStyleColor("sensorZ", clrSensorZ);
    WriteStyleColor("reference", clrReference);
    WriteStyleColor("selFreqFam", clrSelFreqFam);
    // Lies in the colour section although it is a plain number, just as Load reads it.
    Ini().WriteInt(kColor, QStringLiteral("alfaLimBnd"), limitBandAlpha);
}

// Lists the objects one by one, so a pen, brush or font added to Load needs an entry here too. The
// colours, styles and widths keep their values.
void CGraphStyleSet::FreeGdiObjects() {
    for (CPen* pen :
         {&penAxis, &penGrid, &penSignal, &penSignalSecond, &penCursor, &penCursorSecond, &penCursorMarker,
          &penBand, &penBandWide, &penZoomAxe, &penLabel, &penLabelWide, &penCursorBarBorder, &penReference})
        DeleteGdiObjectIfAny(*pen);
    DeleteGdiObjectIfAny(brBackground);
    DeleteGdiObjectIfAny(brCursorMarker);
    DeleteGdiObjectIfAny(brCursorBarBg);
    for (CFont* font : {&fntAxis, &fntLabel, &fntControls, &fntControlsBold, &fntControlsItalic, &fntTxtWnd,
                        &fntTreeBranch, &fntTreeBranchPlain, &fntTreeDtCell, &fntTreeDtCellPlain,
                        &fntSmallFixed, &fntLargeFixed, &fntAxisLarge, &fntValue})
        DeleteGdiObjectIfAny(*font);
    colorScale.clear();
    // clear alone keeps the memory reserved; this asks for its release.
    colorScale.shrink_to_fit();
}

// Like the setters below, changes the value and the object built from it together, so that drawing
// and saving agree. Nothing reaches the settings until Save runs.
void CGraphStyleSet::SetBackground(COLORREF color) {
    clrBackground = color;
    RecreateBrush(brBackground, color);
}

void CGraphStyleSet::SetAxis(COLORREF color, const LOGFONTW& font) {
    clrAxis = color;
    // The line style is not a parameter: the new pen keeps the one that was loaded. The same holds
    // for the other setters that rebuild a pen from a stored style.
    RecreatePen(penAxis, psAxis, 1, color);
    RecreateFont(fntAxis, font);
}

void CGraphStyleSet::SetGrid(COLORREF color) {
    clrGrid = color;
    RecreatePen(penGrid, psGrid, 1, color);
}

void CGraphStyleSet::SetSignal(int32_t width, COLORREF color) {
    signalWidth = width;
    clrSignal = color;
    RecreatePen(penSignal, psSignal, width, color);
}

// Only a value: no pen or brush in this set is built from this colour, so there is nothing to
// rebuild.
void CGraphStyleSet::SetSignalMinMax(COLORREF color) {
    clrSignalMinMax = color;
}

void CGraphStyleSet::SetFillMinMax(COLORREF color) {
    clrFillMinMax = color;
}

void CGraphStyleSet::SetSignalSecond(COLORREF color) {
    clrSignalSecond = color;
    RecreatePen(penSignalSecond, psSignalSecond, 1, color);
}

void CGraphStyleSet::SetCursor(COLORREF color) {
    clrCursor = color;
    RecreatePen(penCursor, psCursor, 1, color);
    // The marker shares the cursor's colour and would otherwise keep the old one until the next
    // load.
    RecreateCursorMarker(penCursorMarker, brCursorMarker, color);
}

void CGraphStyleSet::SetCursorSecond(COLORREF color) {
    clrCursorSecond = color;
    RecreatePen(penCursorSecond, psCursorSecond, 1, color);
}

void CGraphStyleSet::SetBand(COLORREF color) {
    clrBand = color;
    RecreatePen(penBand, psBand, 1, color);
    // Both widths are rebuilt, or the narrow and the wide band lines would differ in colour.
    RecreatePen(penBandWide, psBand, 2, color);
}

void CGraphStyleSet::SetZoomAxe(COLORREF color) {
    clrZoomAxe = color;
    RecreatePen(penZoomAxe, psZoomAxe, 1, color);
}

void CGraphStyleSet::SetLabel(COLORREF color) {
    clrLabel = color;
    RecreatePen(penLabel, psLabel, 1, color);
    RecreatePen(penLabelWide, psLabel, 2, color);
}

// Sets the colour of the label's text and its font; the label's lines have a colour of their own,
// set by SetLabel.
void CGraphStyleSet::SetLabelFont(COLORREF color, const LOGFONTW& font) {
    clrLabelFont = color;
    RecreateFont(fntLabel, font);
}

void CGraphStyleSet::SetTreeBranch(COLORREF color, const LOGFONTW& font) {
    clrTreeBranch = color;
    RecreateFont(fntTreeBranch, font);
}

void CGraphStyleSet::SetTreeDtCell(COLORREF color, const LOGFONTW& font) {
    clrTreeDtCell = color;
    RecreateFont(fntTreeDtCell, font);
}

void CGraphStyleSet::SetReference(COLORREF color) {
    clrReference = color;
    // The reference line has no stored style and is solid here as in Load.
    RecreatePen(penReference, 0, 1, color);
}

// Sets the colours first and then builds the objects from them, so a new colour has to be set
// above the pens and brushes that use it. Needs a running QGuiApplication for the palette and the
// font.
void CFixedGdiSet::Init() {
    clrWhite = QColor(255, 255, 255);
    clrBlack = QColor(0, 0, 0);
    clrGray128 = QColor(128, 128, 128);
    clrGray80 = QColor(80, 80, 80);
    clrGray245 = QColor(245, 245, 245);
    clrGray160 = QColor(160, 160, 160);
    clrGreen = QColor(0, 255, 0);
    clrYellow = QColor(255, 255, 0);
    clrLightYellow = QColor(255, 250, 205);
    clrRed = QColor(255, 0, 0);
    clrBlue = QColor(0, 0, 255);
    clrOrange = QColor(255, 140, 0);
    // A copy taken now: a later change of the application's palette shows only after Init has run
    // again.
    const QPalette palette = QGuiApplication::palette();
    clrWindowText = palette.color(QPalette::Active, QPalette::WindowText);
    // Taken from the disabled group, which gives the greyed text of the current palette.
    clrGrayText = palette.color(QPalette::Disabled, QPalette::Text);
    clrHighlightText = palette.color(QPalette::Active, QPalette::HighlightedText);
    // Base is the background of lists and text fields; the background of controls comes from the
    // Button role and goes into brControlBg.
    clrWindow = palette.color(QPalette::Active, QPalette::Base);
    clrHighlight = palette.color(QPalette::Active, QPalette::Highlight);
    clrLightGray = QColor(160, 160, 160);
    // Copies, not references: these colours keep their value if the one they were taken from is
    // changed afterwards.
    clrGreen2 = clrGreen;
    clrWhite2 = clrWhite;
    clrYellow2 = clrYellow;
    clrRed2 = clrRed;
    clrWhite3 = clrWhite;
    clrListBk = clrWindow;
    clrListText = clrWindowText;
    clrListDerived = QColor(0, 0, 160);

    // Every pen of this set is one pixel wide. Releasing the old object first lets Init run more
    // than once.
    const auto pen = [](CPen& p, const QColor& c, Qt::PenStyle style = Qt::SolidLine) {
        p.DeleteObject();
        p.Create(QPen(c, 1, style));
    };
    pen(penBlack, clrBlack);
    pen(penWhite, clrWhite);
    pen(penRed, clrRed);
    pen(penGray128, clrGray128);
    pen(penGray80, clrGray80);
    pen(penGray245, clrGray245);
    pen(penGray160, clrGray160);
    pen(penCyan, QColor(0, 255, 255));
    // Same colour as the pen above; only the line style differs.
    pen(penCyanDash, QColor(0, 255, 255), Qt::DashLine);
    pen(penGrayDot, clrGray128, Qt::DotLine);
    pen(penOrange, clrOrange);
    const auto brush = [](CBrush& b, const QColor& c) {
        b.DeleteObject();
        b.Create(QBrush(c));
    };
    brush(brBlack, clrBlack);
    brush(brWhite, clrWhite);
    brush(brGreen, clrGreen);
    brush(brBlue, clrBlue);
    brush(brGray128, clrGray128);
    brush(brRed, clrRed);
    brush(brYellow, clrYellow);
    brush(brGray160, clrGray160);
    brush(brGray80, clrGray80);
    brush(brLightYellow, clrLightYellow);
    brush(brWindow, clrWindow);
    brush(brHighlight, clrHighlight);
    brush(brLightGray, clrLightGray);
    brush(brWhite2, clrWhite3);
    // The application's font at this moment, not one from the user's style settings.
    fntUi = QGuiApplication::font();
    fntUi2 = QGuiApplication::font();
    brush(brActiveBorder, palette.color(QPalette::Active, QPalette::Mid));
    pen(penFrame, clrGray128);
    brush(brControlBg, palette.color(QPalette::Active, QPalette::Button));
    clrTreeText = clrWindowText;
    clrHeaderText = clrWindowText;
    clrHeaderBk = palette.color(QPalette::Active, QPalette::Button);
    brush(brSelection, clrHighlight);
    brush(brAltRow, clrLightYellow);
    brush(brPanel, clrWindow);
    pen(penFrameLine, clrBlack);
}

// Has to name each pen and brush that Init creates. The colours are plain values and stay as they
// are.
void CFixedGdiSet::FreeGdiObjects() {
    for (CPen* p : {&penBlack, &penWhite, &penRed, &penGray128, &penGray80, &penGray245, &penGray160,
                    &penCyan, &penCyanDash, &penGrayDot, &penOrange, &penFrame, &penFrameLine})
        DeleteGdiObjectIfAny(*p);
    for (CBrush* b : {&brBlack, &brWhite, &brGreen, &brBlue, &brGray128, &brRed, &brYellow, &brGray160,
                      &brGray80, &brLightYellow, &brWindow, &brHighlight, &brLightGray, &brWhite2,
                      &brActiveBorder, &brControlBg, &brSelection, &brAltRow, &brPanel})
        DeleteGdiObjectIfAny(*b);
    fntUi.reset();
    fntUi2.reset();
}

void InstallGraphStyleSaveHook() {
    // The hook captures nothing and reaches the global set when it is called, so it saves the
    // styles as they are then, not as they were at installation.
    SetColourFontSaveHook([] { g_GraphStyleSet.Save(); });
}
