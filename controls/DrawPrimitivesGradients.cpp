/*
 * Paints coloured areas: gradients, palette scales, spectrogram rows and small status boxes with a
 * bitmap, a title and level bars. The fills turn a colour list into a brush or a CColorTransform
 * and paint through the context's QPainter under a DcStateGuard. The spectrogram instead writes
 * straight into the image beneath the painter when DirectImage allows it. The boxes are built in
 * layers from the white background up to the outline, and in the box with bars the title's height
 * decides where the bars begin.
 */
#include "controls/DrawPrimitivesGradients.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstring>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::GdiPlusScope;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

QString BitmapPath(int id) {
    return QStringLiteral(":/BITMAP/%1").arg(id);
}

// The gradient of the box, top to bottom, red to blue unless there are exactly two colours.
QLinearGradient BaseGradient(const QRect& box, const std::vector<COLORREF>& colors) {
    // The end point lies at y + height, one past the last row of the box. The coordinates are
    // absolute, so the gradient fits only a box at this place.
    QLinearGradient gradient(QPointF(box.x(), box.y()), QPointF(box.x(), box.y() + box.height()));
    gradient.setSpread(QGradient::RepeatSpread);
    const bool two = colors.size() == 2;
    gradient.setColorAt(0, two ? ColorFromRef(colors[0]) : QColor(255, 0, 0));
    gradient.setColorAt(1, two ? ColorFromRef(colors[1]) : QColor(0, 0, 255));
    return gradient;
}

// With three or more colours: the list (reversed when asked) at the stops, the last at 1.
void SetStops(QLinearGradient& gradient, const std::vector<COLORREF>& colors, bool logarithmic) {
    const size_t n = colors.size();
    if (n < 3)
        return;
    QGradientStops stops;
    for (size_t i = 0; i < n; ++i) {
        // The last stop is set to exactly 1 instead of being computed, so rounding cannot leave it
        // short. With four colours the even stops are 0, 0.333, 0.667 and 1; the logarithmic ones
        // are log10 of 1, 4 and 7, that is 0, 0.602 and 0.845, then 1.
        const double position = i + 1 == n    ? 1.0
                                : logarithmic ? std::log10(1 + double(i) * 9 / double(n - 1))
                                              : double(i) / double(n - 1);
        stops.append({position, ColorFromRef(logarithmic ? colors[n - 1 - i] : colors[i])});
    }
    gradient.setStops(stops);
}

void CreateGradientBrush(const QRect& box, const std::vector<COLORREF>& colors, CBrush& brush,
                         bool logarithmic) {
    // A filled brush is kept even when the box or the colours differ from those it was made for,
    // so a caller has to empty it before asking for another gradient.
    if (!brush.IsNull())
        return;
    QLinearGradient gradient = BaseGradient(box, colors);
    SetStops(gradient, colors, logarithmic);
    brush.Create(QBrush(gradient));
}

// Where the context paints straight onto a 32-bit image without a world transform, that
// image; else null. A shared image is left to the painter: writing its scan lines would
// detach it from the one the painter draws on.
QImage* DirectImage(QPainter& painter) {
    QPaintDevice* device = painter.device();
    // Scan lines are addressed in image pixels, so the painter's coordinates must be the same as
    // the image's; any world transform would put the pixels elsewhere.
    if (!device || device->devType() != QInternal::Image || !painter.worldTransform().isIdentity())
        return nullptr;
    QImage* image = static_cast<QImage*>(device);
    if (!image->isDetached())
        return nullptr;
    // These formats hold one QRgb per pixel. The spectrogram writes only opaque colours, whose
    // bits are the same with and without premultiplied alpha.
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return image;
}

// The parts of the row span the painter's clip lets through, within the image.
QRegion Writable(QPainter& painter, const QImage& image, int x, int y, int width) {
    // Cutting to the image rectangle comes first, as writing through a scan line pointer has no
    // bounds check. The clip region is asked for only when clipping is on, since without it there
    // is none to apply.
    QRegion region = QRect(x, y, width, 1) & image.rect();
    if (painter.hasClipping())
        region &= painter.clipRegion();
    return region;
}

// The bitmap at the top left of the box when it fits (at most 70 % of its height and a third
// of its width); the x where the title starts.
int DrawBoxBitmap(Dc& dc, const RECT& rect, int bitmapId) {
    const QImage bitmap = LoadBitmapResource(bitmapId);
    // A bitmap that is missing or too large is left out and the title gets the full width. In a
    // box 300 wide and 100 high a 32 x 32 bitmap fits (limits 99 and 70), and the title starts at
    // left + 35.
    if (bitmap.isNull() || bitmap.height() > 0.7 * rect.Height() || bitmap.width() > 0.33 * rect.Width())
        return rect.left;
    dc.Painter().drawImage(QPoint(rect.left + 3, rect.top + 3), bitmap);
    return rect.left + 3 + bitmap.width();
}

// The title box from the start to the right edge: the text height plus 1.1 times it. False
// when the text cannot be measured.
bool TitleBox(const CFont* font, const QString& text, const RECT& rect, int start, RECT& title) {
    RECT measured{0, 0, 0, 0};
    if (!MeasureTextRect(font, text, &measured))
        return false;
    const int h = measured.bottom - measured.top;
    // The second term is truncated: a text height of 15 gives 15 + 16 = 31 pixels.
    title = {start, rect.top, rect.right, rect.top + h + int(1.1 * h)};
    return true;
}

void DrawTitle(Dc* dc, const QString& text, const RECT& title, const CFont* font, COLORREF color) {
    DrawTextCenteredInRect(dc, text, title, font, color);
}

void DrawBoxOutline(Dc* dc, const RECT& rect, const QPen* outline, bool highlight, COLORREF highlightColor) {
    if (!highlight) {
        DrawRectOutline(dc, rect, outline);
        return;
    }
    // The highlight replaces the normal outline. Its 4-pixel pen follows a rectangle 2 pixels
    // outside the box, so it reaches beyond the given rectangle and needs room there.
    const QPen wide = MakeGdiPen(PS_SOLID, 4, highlightColor);
    DrawRectOutline(dc, {rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2}, &wide);
}

} // namespace

void CreateLinearGradientBrush(const QRect& box, const std::vector<COLORREF>& colors, CBrush& brush) {
    CreateGradientBrush(box, colors, brush, false);
}

void CreateLogGradientBrush(const QRect& box, const std::vector<COLORREF>& colors, CBrush& brush) {
    CreateGradientBrush(box, colors, brush, true);
}

void FillRectGradient(Dc* dc, const RECT& rect, const std::vector<COLORREF>& colors, COLORREF outline,
                      bool logarithmic) {
    if (!dc)
        return;
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    // A new brush for each call, so the gradient is made for this box and not taken over from an
    // earlier one.
    CBrush brush;
    CreateGradientBrush(box, colors, brush, logarithmic);
    if (brush.IsNull())
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    dc->Painter().fillRect(box, brush.Get());
    gdiPlus.DrawRectangle(ui::MakeArgb(255, outline), 1.0f, box.x(), box.y(), box.width(), box.height());
}

Qt::BrushStyle HatchStyleToQt(int hatchStyle) {
    // Horizontal, vertical, the two diagonals, cross, diagonal cross, then the percentages
    // 5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80 and 90 by the nearest density.
    static const Qt::BrushStyle kStyles[] = {
        Qt::HorPattern,       Qt::VerPattern,    Qt::FDiagPattern,  Qt::BDiagPattern,  Qt::CrossPattern,
        Qt::DiagCrossPattern, Qt::Dense7Pattern, Qt::Dense6Pattern, Qt::Dense6Pattern, Qt::Dense5Pattern,
        Qt::Dense5Pattern,    Qt::Dense5Pattern, Qt::Dense4Pattern, Qt::Dense3Pattern, Qt::Dense3Pattern,
        Qt::Dense3Pattern,    Qt::Dense2Pattern, Qt::Dense1Pattern,
    };
    // The style number is the index into the table: 0 is horizontal, 12 is Dense4Pattern for 50
    // percent and 17 is the last entry. A number outside the table gives the cross pattern.
    if (hatchStyle < 0 || hatchStyle >= int(std::size(kStyles)))
        return Qt::CrossPattern;
    return kStyles[hatchStyle];
}

QBrush MakeHatchBrush(int hatchStyle, uint32_t argb) {
    return QBrush(ui::ColorFromArgb(argb), HatchStyleToQt(hatchStyle));
}

void FillColorScaleColumns(Dc* dc, const RECT& rect, const std::vector<COLORREF>& palette) {
    if (!dc)
        return;
    CColorTransform colors;
    if (!colors.SetPalette(palette, rect.left, rect.right))
        return;
    DcStateGuard guard(*dc);
    QPainter& painter = dc->Painter();
    // Both ends are painted: left 10 and right 20 give 11 columns, and the last takes the
    // palette's colour at 20, the upper end handed to SetPalette.
    for (int x = rect.left; x <= rect.right; ++x)
        painter.fillRect(QRect(x, rect.top, 1, rect.bottom - rect.top + 1), ColorFromRef(colors.GetColor(x)));
}

void FillColorScaleRows(Dc* dc, const RECT& rect, const std::vector<COLORREF>& palette, const QPen* outline) {
    if (!dc)
        return;
    CColorTransform colors;
    if (!colors.SetPalette(palette, rect.top, rect.bottom))
        return;
    {
        // The inner block ends the guard before the outline is drawn. The loop leaves out the row
        // at bottom: top 0 and bottom 10 give ten rows, and the outline then runs through row 10.
        DcStateGuard guard(*dc);
        QPainter& painter = dc->Painter();
        for (int y = rect.top; y < rect.bottom; ++y)
            painter.fillRect(QRect(rect.left, y, rect.right - rect.left, 1),
                             ColorFromRef(colors.GetColor(y)));
    }
    if (outline)
        DrawRectOutline(dc, rect, outline);
}

void DrawSpectrogramRows(Dc* dc, const RECT& clip, int firstRow, int lastRow, const float* values, int count,
                         int firstColumn, const CColorTransform* colors) {
    // Ranges that miss each other vertically are turned away here. The values array must hold
    // count entries, one per column, and the same entries serve every row.
    if (!dc || !values || !colors || count <= 0 || clip.bottom < firstRow || lastRow < clip.top)
        return;
    DcStateGuard guard(*dc);
    QPainter& painter = dc->Painter();
    QImage* image = DirectImage(painter);
    // Off an image the reference row is kept beside the context and copied from there.
    QImage row;
    // No row has been coloured yet. The colours are looked up until one row has at least one
    // column within the clip, and the rows after it are copied from that one, which saves a lookup
    // per pixel.
    int reference = -1;
    for (int y = std::max(firstRow, clip.top); y <= std::min(lastRow, clip.bottom); ++y) {
        if (reference >= 0) {
            if (!image) {
                dc->BitBlt(firstColumn, y, count, 1, row, 0, 0);
                continue;
            }
            // Reading through constScanLine never detaches the image. The two pointers can be held
            // together because DirectImage accepted only an unshared image, so scanLine does not
            // move the pixels either.
            const auto* source = reinterpret_cast<const QRgb*>(image->constScanLine(reference));
            auto* target = reinterpret_cast<QRgb*>(image->scanLine(y));
            // The region covers one row, so each of its rectangles is one pixel high and a single
            // memcpy of its width copies it whole. The offsets are image columns, the same for
            // source and target.
            for (const QRect& span : Writable(painter, *image, firstColumn, y, count))
                std::memcpy(target + span.left(), source + span.left(), size_t(span.width()) * sizeof(QRgb));
            continue;
        }
        bool set = false;
        if (!image)
            row = QImage(count, 1, QImage::Format_RGB32);
        const QRegion writable = image ? Writable(painter, *image, firstColumn, y, count) : QRegion();
        auto* target = image ? reinterpret_cast<QRgb*>(image->scanLine(y)) : nullptr;
        for (int k = 0; k < count; ++k) {
            // k counts values and x counts pixels. With firstColumn 40 and clip.left 50 the first
            // ten values are skipped, and values[10] colours column 50.
            const int x = firstColumn + k;
            if (x < clip.left || x > clip.right)
                continue;
            const QColor color = ColorFromRef(colors->GetColor(values[k]));
            if (image) {
                if (writable.contains(QPoint(x, y)))
                    target[x] = color.rgb();
            } else {
                // Kept by value index, not by pixel column, because the later BitBlt places the
                // kept row at firstColumn.
                row.setPixel(k, 0, color.rgb());
                dc->SetPixel(x, y, color);
            }
            set = true;
        }
        if (set)
            reference = y;
    }
}

QImage LoadBitmapResource(int id) {
    QImageReader reader(BitmapPath(id));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // The conversion comes first so that every pixel can be read as a QRgb. Only fully opaque pure
    // black is cleared; a near black such as 0xFF000001 stays visible.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == 0xFF000000)
                line[x] = 0;
    }
    return image;
}

bool GetBitmapResourceSize(int id, QSize* size) {
    // Zeroed before anything can fail, so the caller finds 0 x 0 both for a missing picture and
    // for one that cannot be decoded. A null size is allowed and leaves just the return value.
    if (size)
        *size = QSize(0, 0);
    const QString path = BitmapPath(id);
    if (!QFile::exists(path))
        return true;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    if (size)
        *size = image.size();
    return true;
}

void DrawLevelBars(Dc* dc, const RECT& rect, int count, const COLORREF* colors, COLORREF rest,
                   int minimumHeight, int gap, float percentage) {
    const int width = rect.right - rect.left;
    // The last condition asks for at least 2 pixels per bar; a narrower rectangle draws nothing.
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top || count <= 0 || !colors ||
        minimumHeight < 0 || gap < 0 || percentage > 100 || width < 2 * count)
        return;
    // The gaps are kept only if they leave 2 pixels per bar, else they all go. Width 100, four
    // bars and gap 2 need 5 x 2 + 8 = 18, so the gap stays and each bar is (100 - 10) / 4 = 22.5
    // wide.
    const int g = width >= (count + 1) * gap + 2 * count ? gap : 0;
    const float barWidth = float(width - (count + 1) * g) / float(count);
    // Height 60 and minimumHeight 10 with four bars give a step of 12.5 and heights of 10, 22.5,
    // 35 and 47.5 before rounding. The tallest bar ends one step below the top.
    const float step = float(std::abs(rect.bottom - rect.top - minimumHeight)) / float(count);
    // Rounded up, so any share above zero colours at least one bar: 30 percent of four bars is 1.2
    // and colours two. At 100 percent the colors array is read up to count entries.
    const int coloured = percentage > 0 ? int(std::ceil(percentage / 100.0 * count)) : 0;
    const QPen& pen = g_GraphStyleSet.penAxis.Get();
    // The position stays fractional and is rounded only for each bar's edges, so rounding errors
    // do not add up across the bars.
    float x = float(rect.left + g);
    for (int i = 0; i < count; ++i) {
        const QBrush brush(ColorFromRef(i < coloured ? colors[i] : rest));
        const RECT bar{RoundToInt(x), RoundToInt(rect.bottom - minimumHeight - i * step),
                       RoundToInt(x + barWidth), rect.bottom};
        DrawRectWithPenAndBrush(dc, bar, &pen, &brush);
        x += barWidth + float(g);
    }
}

void DrawIconLabelBox(Dc* dc, const RECT& rect, float percentage, const QPen* outline, int count,
                      const COLORREF* colors, COLORREF rest, const QString& text, const CFont* font,
                      COLORREF textColor, int bitmapId, bool highlight, COLORREF highlightColor) {
    if (!dc || !outline || !font)
        return;
    DcStateGuard guard(*dc);
    FillRectWithColor(dc, rect, 0xFFFFFF);
    const int titleStart = DrawBoxBitmap(*dc, rect, bitmapId);
    RECT bars = rect;
    if (!text.isEmpty()) {
        RECT title;
        if (!TitleBox(font, text, rect, titleStart, title))
            return;
        // The title is drawn only if it is lower than the space left below it. In a box 100 high,
        // a text height of 15 gives a title of 31 against 69 and the bars start below it; a height
        // of 25 gives 52 against 48, so the title is dropped and the bars use the whole box.
        if (title.Height() < rect.bottom - title.bottom) {
            DrawTitle(dc, text, title, font, textColor);
            bars.top = title.bottom;
        }
    }
    DrawLevelBars(dc, bars, count, colors, rest, RoundToInt(0.03 * bars.Height()), 2, percentage);
    DrawBoxOutline(dc, rect, outline, highlight, highlightColor);
}

void DrawIconLabelBoxSplit(Dc* dc, const RECT& rect, float percentage, const QPen* outline, int count,
                           const COLORREF* colors, COLORREF rest, const QString& text, const CFont* font,
                           COLORREF textColor, int bitmapId, COLORREF sideFill, bool iconBoxLeft,
                           bool sideAtTop, double sideShare, bool highlight, COLORREF highlightColor) {
    if (!dc)
        return;
    // u is the width of the status box. Width 200 and sideShare 0.25 give 150: with iconBoxLeft
    // the status box spans 0 to 150 and the side box 155 to 200, otherwise the side box spans 0 to
    // 44 and the status box 50 to 200.
    const int u = int((1 - sideShare) * (rect.right - rect.left));
    RECT status = rect;
    RECT side = rect;
    if (iconBoxLeft) {
        status.right = rect.left + u;
        side.left = rect.left + u + 5;
    } else {
        status.left = rect.right - u;
        side.right = rect.right - u - 6;
    }
    const int w = side.right - side.left;
    const int h = side.bottom - side.top;
    // The longer dimension is cut down to make a square. A tall side box is kept at the top or the
    // bottom as asked; a wide one keeps the edge next to the status box, so the gap between them
    // stays the same.
    if (h > w) {
        if (sideAtTop)
            side.bottom = side.top + w;
        else
            side.top = side.bottom - w;
    } else if (iconBoxLeft) {
        side.right = side.left + h;
    } else {
        side.left = side.right - h;
    }
    DrawIconLabelBox(dc, status, percentage, outline, count, colors, rest, text, font, textColor, bitmapId,
                     highlight, highlightColor);
    DrawFilledRectWithPen(dc, side, outline, sideFill);
}

void DrawIconTextBox(Dc* dc, const RECT& rect, int bitmapId, const QString& text, const CFont* font,
                     COLORREF textColor, const QPen* outline, bool highlight, COLORREF highlightColor) {
    if (!dc || !font || !outline)
        return;
    DcStateGuard guard(*dc);
    FillRectWithColor(dc, rect, 0xFFFFFF);
    const int titleStart = DrawBoxBitmap(*dc, rect, bitmapId);
    if (!text.isEmpty()) {
        RECT title;
        if (!TitleBox(font, text, rect, titleStart, title))
            return;
        // Without bars the title may take almost the whole height: a 31-pixel title is drawn in a
        // box 40 high, where DrawIconLabelBox would leave it out.
        if (title.Height() < rect.Height())
            DrawTitle(dc, text, title, font, textColor);
    }
    DrawBoxOutline(dc, rect, outline, highlight, highlightColor);
}
