#pragma once

#include "platform/ColorRef.h"
#include "platform/LogFont.h"
#include "platform/ui/WinTypes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include <vector>

// Drawing with the rules of the Windows drawing calls, over a QPainter: right and bottom
// edges are exclusive, a line leaves out its end point, text is drawn in the text colour
// over a transparent or opaque background, and fonts come from LOGFONTW descriptions.
namespace platform::ui {

constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;
// A single line cut at its right end with an ellipsis when it does not fit.
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Where TextOut puts its point: horizontally left, right or centre, vertically the top, the
// bottom or the baseline of the text cell.
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;

// Polygon fill modes: odd-even and non-zero winding.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

inline QColor ColorFromRef(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline COLORREF RefFromColor(const QColor& c) {
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

QPolygon ToQPolygon(const POINT* points, int count);

// The font measures that the drawing code reads, in pixels of the device.
struct TEXTMETRICW {
    int32_t tmHeight = 0; // ascent + descent
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0; // the height less the character height
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
};

class Dc {
public:
    // The painter stays the caller's; its pen, brush and font are the selected objects.
    explicit Dc(QPainter& painter);

    QPainter& Painter() { return m_painter; }

    void FillRect(const RECT& rect, const QBrush& brush);
    void FillSolidRect(const RECT& rect, const QColor& color) { FillRect(rect, QBrush(color)); }
    // A one-pixel border inside the rectangle.
    void FrameRect(const RECT& rect, const QBrush& brush);
    // Outline with the pen, inside filled with the brush, both within the rectangle.
    void Rectangle(const RECT& rect);
    void MoveTo(int x, int y) { m_position = {x, y}; }
    // From the current position to the point, without the point itself.
    void LineTo(int x, int y);
    // One device pixel, also under a world transform.
    void SetPixel(int x, int y, const QColor& color);
    POINT GetCurrentPosition() const { return m_position; }

    // Lines through the points, each one as LineTo draws it: the last point is left out. Polyline
    // keeps the current position; PolylineTo starts at it and ends on the last point.
    void Polyline(const POINT* points, int count);
    void PolylineTo(const POINT* points, int count);
    // Outlined with the pen and filled with the brush by the fill mode.
    void Polygon(const POINT* points, int count);
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_polyFillMode; }
    // The ellipse inside the rectangle, right and bottom exclusive.
    void Ellipse(const RECT& rect);
    // A line from the current position to the arc's start, then the arc, counter-clockwise
    // for a positive sweep (degrees, 0 at three o'clock); the position ends on the arc's end.
    void AngleArc(int x, int y, int radius, double startDegrees, double sweepDegrees);
    // Copies of the image's pixels, unblended and unsmoothed.
    void BitBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY);
    void StretchBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight);
    // The colour of the selected pen, a null pen's included.
    QColor GetPenColor() const { return m_painter.pen().color(); }

    // DT_ flags; gives the height of the text. DT_VCENTER and DT_BOTTOM apply to single
    // lines; DT_CALCRECT only sets the rectangle's right and bottom to what the text needs;
    // without DT_NOPREFIX "&" marks the next character and "&&" is one "&".
    int DrawText(const QString& text, RECT& rect, uint32_t format);
    // DrawText for a caller that takes no height: the text is not measured, DT_CALCRECT draws
    // nothing.
    void DrawTextUnmeasured(const QString& text, const RECT& rect, uint32_t format);
    QSize GetTextExtent(const QString& text) const;
    // The measures of the selected font on the painter's device.
    void GetTextMetrics(TEXTMETRICW& metrics) const;
    // One line at the point, placed by the text alignment; with OPAQUE its cell is first
    // filled in the background colour.
    void TextOut(int x, int y, const QString& text);
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return m_textAlign; }

    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    QColor SetBkColor(const QColor& color);
    QColor GetBkColor() const { return m_bkColor; }
    QColor SetTextColor(const QColor& color);
    QColor GetTextColor() const { return m_textColor; }

    // Each gives back the object selected before.
    QFont SelectFont(const QFont& font);
    QFont SelectFont(const LOGFONTW& logFont);
    QPen SelectPen(const QPen& pen);
    QBrush SelectBrush(const QBrush& brush);

private:
    QPainter& m_painter;
    POINT m_position;
    int m_bkMode = OPAQUE;
    QColor m_bkColor = Qt::white;
    QColor m_textColor = Qt::black;
    uint32_t m_textAlign = TA_LEFT | TA_TOP;
    int m_polyFillMode = ALTERNATE;
};

// Clips the drawing (within the clip already set) while it lives, and at its end puts back
// the clip that was in force before it, or none. The rectangle form takes the rectangle's
// last column and row in; an empty rectangle, fewer than three points or no device context
// set no clip.
class ClipRegionGuard {
public:
    // No device context: the guard does nothing.
    ClipRegionGuard() = default;
    ClipRegionGuard(Dc& dc, const RECT& rect, bool elliptic = false) : ClipRegionGuard(&dc, rect, elliptic) {}
    ClipRegionGuard(Dc* dc, const RECT& rect, bool elliptic = false);
    // The polygon of the points, alternate (odd-even) fill.
    ClipRegionGuard(Dc& dc, const std::vector<POINT>& points) : ClipRegionGuard(&dc, points) {}
    ClipRegionGuard(Dc* dc, const std::vector<POINT>& points);
    ~ClipRegionGuard();
    ClipRegionGuard(const ClipRegionGuard&) = delete;
    ClipRegionGuard& operator=(const ClipRegionGuard&) = delete;
    // Ends the clip early; the guard then does nothing more. True also without a device
    // context.
    bool Release();
    // The guard set a clip of its own.
    bool IsClipping() const { return m_bClipping; }

private:
    // Remembers the clip in force, then narrows it to the region.
    void Select(Dc* dc, const QRegion& region);

    QPainter* m_pPainter = nullptr;
    bool m_hadClip = false;
    QRegion m_previous;
    bool m_bClipping = false;
};

// The polygon form under its other name.
class PolygonClipGuard : public ClipRegionGuard {
public:
    PolygonClipGuard(Dc& dc, const std::vector<POINT>& points) : ClipRegionGuard(dc, points) {}
};

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// The colour of the application palette that plays the part; 0 for an unknown index.
COLORREF GetSysColor(int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;

// The measure from the application style and screens; 0 for an unknown index.
int GetSystemMetrics(int index);

} // namespace platform::ui
