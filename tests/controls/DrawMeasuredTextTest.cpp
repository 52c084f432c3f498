// The measured text's drawing against the context's own DrawText: the same pixels for every font,
// format and box, the first time and again from the lines it keeps.
#include "controls/DrawPrimitivesTextCache.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"

#include "core/gui/FontUtils.h"
#include "platform/LogFont.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

struct MeasuredFont {
    const char* face;
    int height; // lfHeight: negative the character height, positive the cell height
    int weight;
    bool italic;
};

// The font of the case, a blue text colour and no background.
void SelectMeasuredFont(Dc& dc, const MeasuredFont& spec) {
    LOGFONTW lf{};
    lf.lfHeight = spec.height;
    lf.lfWeight = spec.weight;
    lf.lfItalic = spec.italic ? 1 : 0;
    platform::SetLogFontFaceName(lf, QString::fromLatin1(spec.face));
    CFont font;
    font.CreateFontIndirect(lf);
    dc.SelectFont(CachedQFont(font));
    dc.SetTextColor(QColor(20, 40, 160));
    dc.SetBkMode(ui::TRANSPARENT);
}

QImage MeasuredTextPicture(const MeasuredFont& spec, const QString& text, uint32_t format, int widthCut,
                           int heightCut, bool measuredWay, int times) {
    QImage image(260, 120, QImage::Format_RGB32);
    image.fill(QColor(250, 245, 230));
    QPainter painter(&image);
    Dc dc(painter);
    SelectMeasuredFont(dc, spec);
    // Words wrap at 150 pixels.
    RECT box{7, 5, 157, 5};
    CachedCalcRect(dc, text, box, format);
    box.right -= widthCut;
    box.bottom -= heightCut;
    for (int i = 0; i < times; ++i) {
        if (measuredWay) {
            DrawMeasuredText(dc, text, box, format);
        } else {
            RECT drawn = box;
            dc.DrawText(text, drawn, format);
        }
    }
    return image;
}

TEST(DrawMeasuredText, DrawsTheContextsPixelsFirstAndFromTheKeptLines) {
    const MeasuredFont fonts[] = {
        {"Liberation Sans", -14, 400, false},
        {"DejaVu Serif", -11, 700, false},
        {"Arial", -23, 400, true},
        {"DejaVu Sans", 15, 400, false},
    };
    const QString texts[] = {
        QStringLiteral("P12"),
        QStringLiteral("31.12.2026 17:40:01"),
        QStringLiteral("Bearing outboard velocity of the pump"),
        QStringLiteral("First line\nsecond line"),
        QStringLiteral("  spaced  out  "),
        QStringLiteral("\u00DCberdruck \u0159 \u00DF"),
    };
    const uint32_t formats[] = {
        ui::DT_SINGLELINE,
        ui::DT_SINGLELINE | ui::DT_CENTER,
        ui::DT_RIGHT,
        0,
        ui::DT_WORDBREAK,
        ui::DT_WORDBREAK | ui::DT_CENTER,
        ui::DT_WORDBREAK | ui::DT_RIGHT,
    };
    // The measured box, narrower (words wrap, a line is cut), lower (lines are left out).
    const std::pair<int, int> cuts[] = {{0, 0}, {17, 0}, {0, 9}};
    std::vector<QImage> failures;
    for (const MeasuredFont& font : fonts)
        for (const QString& text : texts)
            for (uint32_t format : formats)
                for (const auto& [widthCut, heightCut] : cuts) {
                    const QImage expected =
                        MeasuredTextPicture(font, text, format, widthCut, heightCut, false, 1);
                    const QImage first =
                        MeasuredTextPicture(font, text, format, widthCut, heightCut, true, 1);
                    // Drawn twice over itself: the kept lines in the same place.
                    const QImage again =
                        MeasuredTextPicture(font, text, format, widthCut, heightCut, true, 2);
                    const QImage twice =
                        MeasuredTextPicture(font, text, format, widthCut, heightCut, false, 2);
                    const std::string where = std::string(font.face) + " " + std::to_string(font.height) +
                                              " \"" + text.toStdString() + "\" format " +
                                              std::to_string(format) + " cut " + std::to_string(widthCut) +
                                              "," + std::to_string(heightCut);
                    EXPECT_EQ(first, expected) << where;
                    EXPECT_EQ(again, twice) << where;
                    if (first != expected && failures.empty()) {
                        failures.push_back(expected);
                        failures.push_back(first);
                    }
                }
    // A picture of the measured texts for a look, with the first difference below it.
    QImage sheet(260, int(120 * (1 + failures.size())), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(
            0, 0, MeasuredTextPicture(fonts[2], texts[2], ui::DT_WORDBREAK | ui::DT_CENTER, 17, 0, true, 1));
        for (size_t i = 0; i < failures.size(); ++i)
            painter.drawImage(0, int(120 * (i + 1)), failures[i]);
    }
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/controls-measured-text.png"));
}

} // namespace

namespace {

struct ClipCase {
    int widthChange; // to the measured box
    int heightChange;
    qreal shift; // of the painter, in pixels across and down
};

QImage ClipPicture(const MeasuredFont& spec, const QString& text, uint32_t format, const ClipCase& c,
                   bool clipped) {
    QImage image(200, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 245, 230));
    QPainter painter(&image);
    painter.translate(c.shift, c.shift);
    Dc dc(painter);
    SelectMeasuredFont(dc, spec);
    RECT box{11, 9, 131, 9};
    CachedCalcRect(dc, text, box, format);
    box.right += c.widthChange;
    box.bottom += c.heightChange;
    if (clipped)
        DrawMeasuredTextClipped(dc, text, box, format);
    else
        DrawMeasuredText(dc, text, box, format);
    return image;
}

// Left out only where no pixel of a glyph falls outside the box: boxes as measured, a pixel or
// two narrower or lower (glyphs at the very edges: overhanging 'f', 'j', 'W', slanted faces),
// wider, and the painter moved by whole pixels and by a fraction of one.
TEST(DrawMeasuredText, LeavesOutTheClipOnlyWhereItWouldCutNothing) {
    const MeasuredFont fonts[] = {
        {"Liberation Sans", -14, 400, false}, {"DejaVu Serif", -11, 700, false},    {"Arial", -23, 400, true},
        {"DejaVu Sans", 15, 400, false},      {"Liberation Serif", -19, 400, true},
    };
    const QString texts[] = {
        QStringLiteral("P12"),
        QStringLiteral("jfW"),
        QStringLiteral("Wfj"),
        QStringLiteral("fff"),
        QStringLiteral("T7"),
        QStringLiteral("31.12.2026 17:40:01"),
        QStringLiteral("First line\njust Wf"),
        QStringLiteral("Bearing outboard velocity of the pump"),
    };
    const uint32_t formats[] = {
        ui::DT_SINGLELINE, ui::DT_SINGLELINE | ui::DT_CENTER, ui::DT_SINGLELINE | ui::DT_RIGHT,
        ui::DT_WORDBREAK,  ui::DT_WORDBREAK | ui::DT_CENTER,
    };
    const ClipCase cases[] = {
        {0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {0, -1, 0},  {0, -3, 0},   {2, 0, 0},
        {6, 4, 0}, {6, 4, 3},  {0, 0, 3},  {6, 4, 0.5}, {0, 0, 0.25},
    };
    std::vector<QImage> failures;
    int compared = 0;
    for (const MeasuredFont& font : fonts)
        for (const QString& text : texts)
            for (uint32_t format : formats)
                for (const ClipCase& c : cases) {
                    const QImage expected = ClipPicture(font, text, format, c, true);
                    const QImage drawn = ClipPicture(font, text, format, c, false);
                    ++compared;
                    EXPECT_EQ(drawn, expected)
                        << font.face << " " << font.height << " \"" << text.toStdString() << "\" format "
                        << format << " box change " << c.widthChange << "," << c.heightChange << " shift "
                        << c.shift;
                    if (drawn != expected && failures.empty()) {
                        failures.push_back(expected);
                        failures.push_back(drawn);
                    }
                }
    QImage sheet(400, int(90 * (1 + failures.size())), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(0, 0, ClipPicture(fonts[4], texts[2], ui::DT_SINGLELINE, cases[1], false));
        painter.drawImage(200, 0, ClipPicture(fonts[0], texts[1], ui::DT_SINGLELINE, cases[0], false));
        for (size_t i = 0; i < failures.size(); ++i)
            painter.drawImage(0, int(90 * (i + 1)), failures[i]);
    }
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/controls-measured-text-clip.png"));
}

} // namespace

namespace {

// An area's edges from the measured box's, the painter's shift and a clip set before the area's.
struct AreaCase {
    int left, top, right, bottom;
    qreal shift;
    bool clipBefore;
};

// Two texts drawn in an area, the measured one and the same a line lower (which may overrun the
// area) through another context on the same painter, then a band across the whole picture: with
// a MeasuredTextClip, or with the painter's clip set to the area and its state kept around them.
QImage AreaPicture(const MeasuredFont& spec, const QString& text, uint32_t format, int bkMode,
                   const AreaCase& c, bool lazily) {
    QImage image(200, 110, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 245, 230));
    QPainter painter(&image);
    painter.translate(c.shift, c.shift);
    Dc dc(painter);
    if (c.clipBefore)
        painter.setClipRect(QRect(0, 0, 120, 60));
    SelectMeasuredFont(dc, spec);
    dc.SetBkMode(bkMode);
    dc.SetBkColor(QColor(200, 230, 200));
    RECT box{11, 9, 131, 9};
    CachedCalcRect(dc, text, box, format);
    Dc other(painter);
    other.SetTextColor(QColor(140, 30, 30));
    other.SetBkMode(bkMode);
    other.SetBkColor(QColor(200, 230, 200));
    RECT lower = box;
    lower.top += 16;
    lower.bottom += 16;
    const QRect area(QPoint(box.left + c.left, box.top + c.top),
                     QPoint(box.right + c.right - 1, box.bottom + c.bottom - 1));
    if (lazily) {
        const MeasuredTextClip clip(dc, area);
        DrawMeasuredText(dc, text, box, format);
        DrawMeasuredText(other, text, lower, format);
    } else {
        const ui::DcMembers members(dc);
        painter.save();
        painter.setClipRect(area);
        DrawMeasuredText(dc, text, box, format);
        DrawMeasuredText(other, text, lower, format);
        painter.restore();
        members.PutBack(dc);
    }
    // What is drawn after it is clipped as before it.
    painter.fillRect(QRect(0, 100, 200, 4), dc.GetBkColor());
    dc.SetBkMode(ui::OPAQUE);
    RECT after{0, 86, 200, 100};
    dc.DrawText(text, after, ui::DT_SINGLELINE);
    return image;
}

// The clip to an area set only where a text may fall outside it gives the pixels of the clip set
// first: areas around the box, equal to it, a pixel or a few in on each side, beside it, turned
// inside out; on whole and fractional pixels, under a clip set before; for formats and background
// modes of the short way and of the context's own DrawText.
TEST(DrawMeasuredText, AnAreasClipSetOnlyWhereATextMayLeaveItGivesTheSamePixels) {
    const MeasuredFont fonts[] = {{"Liberation Sans", -14, 400, false},
                                  {"DejaVu Serif", -11, 700, false},
                                  {"Liberation Serif", -19, 400, true}};
    const QString texts[] = {QStringLiteral("P12"), QStringLiteral("jfW"),
                             QStringLiteral("31.12.2026 17:40:01"), QStringLiteral("First line\njust Wf")};
    const uint32_t formats[] = {ui::DT_SINGLELINE, ui::DT_WORDBREAK | ui::DT_CENTER,
                                ui::DT_SINGLELINE | ui::DT_VCENTER};
    const int bkModes[] = {ui::TRANSPARENT, ui::OPAQUE};
    const AreaCase cases[] = {
        {-5, -5, 5, 30, 0, false},  {0, 0, 0, 0, 0, false},     {1, 0, 0, 16, 0, false},
        {0, 1, 0, 16, 0, false},    {0, 0, -2, 16, 0, false},   {0, 0, 0, -3, 0, false},
        {150, 0, 160, 0, 0, false}, {10, 0, -200, 0, 0, false}, {-5, -5, 5, 30, 0.5, false},
        {-5, -5, 5, 30, 3, false},  {-5, -5, 5, 30, 0, true},
    };
    int differing = 0;
    QImage firstExpected, firstDrawn;
    for (const MeasuredFont& font : fonts)
        for (const QString& text : texts)
            for (uint32_t format : formats)
                for (int bkMode : bkModes)
                    for (const AreaCase& c : cases) {
                        const QImage expected = AreaPicture(font, text, format, bkMode, c, false);
                        const QImage drawn = AreaPicture(font, text, format, bkMode, c, true);
                        EXPECT_EQ(drawn, expected)
                            << font.face << " \"" << text.toStdString() << "\" format " << format << " mode "
                            << bkMode << " area " << c.left << "," << c.top << "," << c.right << ","
                            << c.bottom << " shift " << c.shift << (c.clipBefore ? " clipped before" : "");
                        if (drawn != expected && differing++ == 0) {
                            firstExpected = expected;
                            firstDrawn = drawn;
                        }
                    }
    QImage sheet(400, 220, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(
            0, 0, AreaPicture(fonts[0], texts[1], ui::DT_SINGLELINE, ui::TRANSPARENT, cases[2], true));
        painter.drawImage(200, 0,
                          AreaPicture(fonts[2], texts[3], ui::DT_WORDBREAK | ui::DT_CENTER, ui::TRANSPARENT,
                                      cases[5], true));
        if (differing) {
            painter.drawImage(0, 110, firstExpected);
            painter.drawImage(200, 110, firstDrawn);
        }
    }
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/controls-measured-text-area-clip.png"));
}

} // namespace

namespace {

// A widget that paints what it is given over a light background: text drawn on a widget takes
// the font engine's way for widgets, which may differ from its way for images.
class PaintedWidget : public QWidget {
public:
    explicit PaintedWidget(std::function<void(QPainter&)> paint) : m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(250, 245, 230));
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

enum class Surface { Image, ImageMovedWhole, ImageMovedHalf, Widget, Picture };

const char* SurfaceName(Surface surface) {
    switch (surface) {
    case Surface::Image:
        return "image";
    case Surface::ImageMovedWhole:
        return "image moved 3,2";
    case Surface::ImageMovedHalf:
        return "image moved 0.5";
    case Surface::Widget:
        return "widget";
    case Surface::Picture:
        return "picture";
    }
    return "";
}

// The drawing on a light background: on an image (as it is, or with the painter moved), on a
// widget rendered into an image, or recorded in a picture played onto an image.
QImage OnSurface(Surface surface, QSize size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (surface == Surface::Widget) {
        PaintedWidget widget(draw);
        widget.resize(size);
        image.fill(Qt::black);
        widget.render(&image);
        return image;
    }
    image.fill(QColor(250, 245, 230));
    QPainter painter(&image);
    if (surface == Surface::Picture) {
        QPicture picture;
        {
            QPainter recording(&picture);
            draw(recording);
        }
        painter.drawPicture(0, 0, picture);
        return image;
    }
    if (surface == Surface::ImageMovedWhole)
        painter.translate(3, 2);
    else if (surface == Surface::ImageMovedHalf)
        painter.translate(0.5, 0.5);
    draw(painter);
    return image;
}

// Two families, small to large, regular and bold, upright and slanted.
std::vector<MeasuredFont> FontTable() {
    std::vector<MeasuredFont> fonts;
    for (const char* face : {"DejaVu Sans", "Liberation Serif"})
        for (int size : {-8, -11, -14, -19, -27, -40})
            for (int weight : {400, 700})
                for (bool italic : {false, true})
                    fonts.push_back({face, size, weight, italic});
    return fonts;
}

std::string FontName(const MeasuredFont& font) {
    return std::string(font.face) + " " + std::to_string(font.height) + (font.weight > 400 ? " bold" : "") +
           (font.italic ? " italic" : "");
}

// The text drawn in its measured box (at 7,5, words wrapping at 150 pixels) changed by the cut,
// by the measured way or by the context's own DrawText, whose lines QTextLine::draw draws.
QImage LinesPicture(Surface surface, const MeasuredFont& font, const QString& text, uint32_t format,
                    std::pair<int, int> cut, bool measuredWay) {
    return OnSurface(surface, QSize(180, 110), [&](QPainter& painter) {
        Dc dc(painter);
        SelectMeasuredFont(dc, font);
        RECT box{7, 5, 157, 5};
        CachedCalcRect(dc, text, box, format);
        box.right -= cut.first;
        box.bottom -= cut.second;
        if (measuredWay) {
            DrawMeasuredText(dc, text, box, format);
        } else {
            RECT drawn = box;
            dc.DrawText(text, drawn, format);
        }
    });
}

// Set in the process that runs the tables again with subpixel smoothing.
constexpr const char* kSubpixelRun = "ORVEX_SUBPIXEL_RUN";

// Expects the drawn picture to be the expected one; the first pair that is not is kept to be shown.
void ExpectSamePicture(const QImage& drawn, const QImage& expected, const std::string& where,
                       std::pair<QImage, QImage>& firstDifference) {
    EXPECT_EQ(drawn, expected) << where;
    if (drawn != expected && firstDifference.first.isNull())
        firstDifference = {expected, drawn};
}

// Two pictures side by side for a look, the first difference (expected, drawn) below them.
void SaveSheet(const char* name, const QImage& left, const QImage& right,
               const std::pair<QImage, QImage>& firstDifference) {
    QImage sheet(left.width() + right.width(), 2 * std::max(left.height(), right.height()),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(0, 0, left);
        painter.drawImage(left.width(), 0, right);
        if (!firstDifference.first.isNull()) {
            painter.drawImage(0, sheet.height() / 2, firstDifference.first);
            painter.drawImage(left.width(), sheet.height() / 2, firstDifference.second);
        }
    }
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    // The run with subpixel smoothing (below) keeps its own pictures.
    const QString prefix = qEnvironmentVariableIsSet(kSubpixelRun) ? QStringLiteral("subpixel-") : QString();
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + prefix + QString::fromLatin1(name));
}

// The kept lines drawn from their glyphs put every glyph where QTextLine::draw puts it: fonts of
// two families from 8 to 40 pixels, bold and slanted; digits, overhanging letters, spaces, two
// lines and wrapped words; left, centred (lines starting between two pixels, and left of the box
// where they are cut) and right; on images on whole pixels and moved by half a pixel, on a widget
// and in a picture, whose engine records the lines' texts.
TEST(DrawMeasuredText, GlyphsOfTheKeptLinesFallWhereTheLinesDrawThem) {
    const QString texts[] = {
        QStringLiteral("P12"),
        QStringLiteral("jfW"),
        QStringLiteral("  spaced  out  "),
        QStringLiteral("2027-01-04\n10:41:54"),
        QStringLiteral("Bearing outboard velocity of the pump"),
    };
    const uint32_t formats[] = {ui::DT_SINGLELINE | ui::DT_CENTER, ui::DT_WORDBREAK | ui::DT_CENTER,
                                ui::DT_WORDBREAK | ui::DT_RIGHT, 0};
    const std::pair<int, int> cuts[] = {{0, 0}, {17, 0}};
    const Surface surfaces[] = {Surface::Image, Surface::ImageMovedWhole, Surface::ImageMovedHalf,
                                Surface::Widget, Surface::Picture};
    std::pair<QImage, QImage> firstDifference;
    for (const MeasuredFont& font : FontTable())
        for (const QString& text : texts)
            for (uint32_t format : formats)
                for (const auto& cut : cuts)
                    for (Surface surface : surfaces)
                        ExpectSamePicture(LinesPicture(surface, font, text, format, cut, true),
                                          LinesPicture(surface, font, text, format, cut, false),
                                          FontName(font) + " \"" + text.toStdString() + "\" format " +
                                              std::to_string(format) + " cut " + std::to_string(cut.first) +
                                              " on " + SurfaceName(surface),
                                          firstDifference);
    SaveSheet("controls-measured-text-glyphs.png",
              LinesPicture(Surface::Widget, FontTable()[17], texts[3], formats[1], cuts[0], true),
              LinesPicture(Surface::Image, FontTable()[44], texts[4], formats[1], cuts[1], true),
              firstDifference);
}

// The text in its measured box changed at its edges, with the clip left out where it would cut
// nothing, or always set.
QImage EdgePicture(Surface surface, const MeasuredFont& font, const QString& text, uint32_t format,
                   const ClipCase& c, bool clipped) {
    return OnSurface(surface, QSize(200, 90), [&](QPainter& painter) {
        Dc dc(painter);
        SelectMeasuredFont(dc, font);
        RECT box{11, 9, 131, 9};
        CachedCalcRect(dc, text, box, format);
        box.left -= c.shift > 0 ? 0 : c.widthChange;
        box.right += c.widthChange;
        box.bottom += c.heightChange;
        box.top -= c.heightChange < 0 ? c.heightChange : 0;
        if (clipped)
            DrawMeasuredTextClipped(dc, text, box, format);
        else
            DrawMeasuredText(dc, text, box, format);
    });
}

// Boxes as measured and a pixel or a few in or out at their edges, for glyphs that reach their
// boxes' edges ('T' and 'W' on the left, 'f' and 'j' past theirs, digits at the top): the clip left
// out only where it cuts nothing, on images and on a widget.
TEST(DrawMeasuredText, TheClipLeftOutAtTheBoxesEdgesCutsNothing) {
    const QString texts[] = {QStringLiteral("T98"), QStringLiteral("jfW"), QStringLiteral("Wfj"),
                             QStringLiteral("AVj"), QStringLiteral("2027-01-04\n10:41:54")};
    const uint32_t formats[] = {ui::DT_SINGLELINE, ui::DT_SINGLELINE | ui::DT_CENTER,
                                ui::DT_WORDBREAK | ui::DT_RIGHT};
    // The width change moves the left edge as well (a shift of 0), the height change the top
    // edge where it is negative.
    const ClipCase cases[] = {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {-2, -2, 0}, {1, 1, 0}, {-1, 0, 1}};
    const Surface surfaces[] = {Surface::Image, Surface::Widget};
    std::pair<QImage, QImage> firstDifference;
    for (const MeasuredFont& font : FontTable())
        for (const QString& text : texts)
            for (uint32_t format : formats)
                for (const ClipCase& c : cases)
                    for (Surface surface : surfaces)
                        ExpectSamePicture(EdgePicture(surface, font, text, format, c, false),
                                          EdgePicture(surface, font, text, format, c, true),
                                          FontName(font) + " \"" + text.toStdString() + "\" format " +
                                              std::to_string(format) + " box change " +
                                              std::to_string(c.widthChange) + "," +
                                              std::to_string(c.heightChange) + " on " + SurfaceName(surface),
                                          firstDifference);
    SaveSheet("controls-measured-text-edges.png",
              EdgePicture(Surface::Widget, FontTable()[16], texts[0], formats[0], cases[1], false),
              EdgePicture(Surface::Widget, FontTable()[20], texts[4], formats[1], cases[3], false),
              firstDifference);
}

} // namespace

namespace {

// What the text primitives read and draw of a font on a context, or the same read and drawn with
// the font selected and measured anew.
struct FontReading {
    int lineHeight = 0;
    int visualHeight = 0;
    int width = 0;
    RECT aligned{};
    bool operator==(const FontReading& other) const {
        return lineHeight == other.lineHeight && visualHeight == other.visualHeight && width == other.width &&
               aligned.left == other.aligned.left && aligned.top == other.aligned.top &&
               aligned.right == other.aligned.right && aligned.bottom == other.aligned.bottom;
    }
};

constexpr COLORREF kReadingColor = 0x00803010;

// The text's width, line heights, the box DrawTextAligned places it in at (6, 40) (left, top,
// moved up by the descent) and the text drawn there; through the primitives, with the fonts found
// for the paint kept where asked (all but the first reading then take the font kept).
FontReading ReadFont(Dc& dc, const CFont& font, const QString& text, bool primitives,
                     bool paintFonts = false) {
    FontReading reading;
    const POINT at{6, 40};
    if (primitives) {
        std::optional<SelectedFontsOfPaint> fonts;
        if (paintFonts)
            fonts.emplace(dc);
        reading.lineHeight = FontLineHeight(&dc, &font);
        reading.visualHeight = FontVisualHeight(&dc, &font);
        reading.width = MeasureDrawTextWidth(&dc, &font, text, 0);
        DrawTextAligned(&dc, text, at, kReadingColor, &font, 1, 1, true, &reading.aligned);
        DrawTextAligned(&dc, text, at, kReadingColor, &font, 1, 1, true, nullptr);
        return reading;
    }
    const ui::DcMembers members(dc);
    const QFont before = dc.SelectFont(font.GetQFont());
    ui::TEXTMETRICW tm;
    dc.GetTextMetrics(tm);
    reading.lineHeight = tm.tmHeight;
    reading.visualHeight = tm.tmAscent - tm.tmDescent;
    RECT block{0, 0, 0, 0};
    dc.DrawText(text, block, ui::DT_CALCRECT);
    reading.width = block.right;
    RECT line{0, 0, 0, 0};
    dc.DrawText(text, line, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    reading.aligned = {at.x, at.y - tm.tmDescent, at.x + line.right, at.y - tm.tmDescent + line.bottom};
    dc.SetTextColor(ui::ColorFromRef(kReadingColor));
    dc.SetBkMode(ui::TRANSPARENT);
    RECT drawn = reading.aligned;
    dc.DrawText(text, drawn, ui::DT_SINGLELINE);
    dc.SelectFont(before);
    members.PutBack(dc);
    return reading;
}

CFont DescribedFont(int height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    CFont font;
    font.CreateFontIndirect(lf);
    return font;
}

// The fonts' measures and the texts drawn in them follow what the font resolves against: the
// font of the widget painted, the application's font, the resolution of the image, a picture
// (whose engine records the texts with their fonts). Fonts without a face (the application's is
// taken) at a pixel size and at the application font's size; each step's readings, taken first
// through the primitives (which may keep them from before), are those of the font selected anew,
// and each step changes them (a resolution, those of the font at the application font's size).
TEST(DrawMeasuredText, TheKeptFontMeasuresFollowTheWidgetsAndTheApplicationsFontAndTheResolution) {
    const QFont application = QApplication::font();
    const CFont fonts[] = {DescribedFont(-15), DescribedFont(0)};
    const QString text = QStringLiteral("Bearing 0123");
    struct Step {
        const char* name;
        std::function<void(QWidget&)> change;
        int dotsPerMeter;   // 0: on the widget, -1: in a picture played onto an image
        bool pixelSizedToo; // the step changes what a font of a pixel size reads
    };
    QFont capitals = application;
    capitals.setCapitalization(QFont::AllUppercase);
    const Step steps[] = {
        {"widget", [](QWidget&) {}, 0, true},
        {"widget in capitals", [&](QWidget& widget) { widget.setFont(capitals); }, 0, true},
        {"application font changed",
         [](QWidget&) { QApplication::setFont(QFont(QStringLiteral("Liberation Serif"), 13)); }, 0, true},
        {"image at 96 dpi", [](QWidget&) {}, 3780, true},
        {"image at 192 dpi", [](QWidget&) {}, 7559, false},
        {"picture", [](QWidget&) {}, -1, false},
    };
    const CFont* font = nullptr;
    bool primitives = true;
    bool paintFonts = false;
    FontReading reading;
    PaintedWidget widget([&](QPainter& painter) {
        Dc dc(painter);
        reading = ReadFont(dc, *font, text, primitives, paintFonts);
    });
    widget.resize(200, 80);
    // The reading and the picture on the step's surface.
    const auto read = [&](const Step& step, QImage& picture) {
        picture = QImage(200, 80, QImage::Format_ARGB32_Premultiplied);
        if (step.dotsPerMeter == 0) {
            picture.fill(Qt::black);
            widget.render(&picture);
            return reading;
        }
        picture.fill(QColor(250, 245, 230));
        if (step.dotsPerMeter < 0) {
            QPicture recorded;
            FontReading reading;
            {
                QPainter painter(&recorded);
                Dc dc(painter);
                reading = ReadFont(dc, *font, text, primitives, paintFonts);
            }
            QPainter(&picture).drawPicture(0, 0, recorded);
            return reading;
        }
        picture.setDotsPerMeterX(step.dotsPerMeter);
        picture.setDotsPerMeterY(step.dotsPerMeter);
        QPainter painter(&picture);
        Dc dc(painter);
        return ReadFont(dc, *font, text, primitives, paintFonts);
    };
    for (const CFont& f : fonts) {
        font = &f;
        FontReading previous;
        for (const Step& step : steps) {
            step.change(widget);
            const std::string where = std::string(step.name) + " height " + std::to_string(GetFontHeight(f));
            QImage picture, expected;
            primitives = false;
            const FontReading anew = read(step, expected);
            // Twice: the second time from what the first kept; then with the fonts kept for
            // each paint, which the step's change comes between.
            primitives = true;
            for (int i = 0; i < 3; ++i) {
                paintFonts = i == 2;
                EXPECT_EQ(read(step, picture), anew) << where << " reading " << i;
                EXPECT_EQ(picture, expected) << where << " reading " << i;
            }
            paintFonts = false;
            // Each step reads otherwise than the one before, or it would show nothing.
            if (step.pixelSizedToo || GetFontHeight(f) == 0) {
                EXPECT_FALSE(anew == previous) << where;
            }
            previous = anew;
            const QString name = QStringLiteral("controls-kept-font-measures-%1-%2")
                                     .arg(-GetFontHeight(f))
                                     .arg(QString::fromLatin1(step.name).replace(u' ', u'-'));
            QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
            picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name + QStringLiteral(".png"));
        }
        widget.setFont(QFont());
        QApplication::setFont(application);
    }
}

// The fonts kept for a paint: more descriptions than it keeps, taken in turn twice on the widget,
// and on a painter of an image of another resolution opened while the widget paints (its own
// fonts kept or not), each read as the font selected anew reads on that surface.
TEST(DrawMeasuredText, TheFontsKeptForAPaintReadAsTheFontsSelectedAnew) {
    const CFont fonts[] = {DescribedFont(-11), DescribedFont(-15), DescribedFont(0),
                           DescribedFont(-19), DescribedFont(-23), DescribedFont(16)};
    const QString text = QStringLiteral("Bearing 0123");
    const auto onImage = [&](const CFont& font, bool primitives, bool paintFonts) {
        QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(7559);
        image.setDotsPerMeterY(7559);
        image.fill(QColor(250, 245, 230));
        QPainter painter(&image);
        Dc dc(painter);
        return ReadFont(dc, font, text, primitives, paintFonts);
    };
    struct Case {
        const char* name;
        bool imageFontsKept; // the image's painter keeps its own fonts for its paint
    };
    const Case cases[] = {{"image without its own", false}, {"image with its own", true}};
    for (const Case& c : cases) {
        std::vector<FontReading> widgetAnew, imageAnew, widgetRead, imageRead;
        for (const CFont& font : fonts)
            imageAnew.push_back(onImage(font, false, false));
        bool primitives = false;
        PaintedWidget widget([&](QPainter& painter) {
            Dc dc(painter);
            if (!primitives) {
                for (const CFont& font : fonts)
                    widgetAnew.push_back(ReadFont(dc, font, text, false));
                return;
            }
            const SelectedFontsOfPaint kept(dc);
            for (int round = 0; round < 2; ++round)
                for (const CFont& font : fonts) {
                    widgetRead.push_back(ReadFont(dc, font, text, true));
                    imageRead.push_back(onImage(font, true, c.imageFontsKept));
                }
        });
        widget.resize(200, 80);
        QImage picture(200, 80, QImage::Format_ARGB32_Premultiplied);
        widget.render(&picture);
        primitives = true;
        widget.render(&picture);
        ASSERT_EQ(widgetRead.size(), 2 * std::size(fonts)) << c.name;
        for (size_t i = 0; i < widgetRead.size(); ++i) {
            const size_t f = i % std::size(fonts);
            EXPECT_EQ(widgetRead[i], widgetAnew[f]) << c.name << " widget, font " << f << " reading " << i;
            EXPECT_EQ(imageRead[i], imageAnew[f]) << c.name << " image, font " << f << " reading " << i;
        }
        // The two surfaces read apart: the image's resolution is twice the widget's, which a font
        // at the application font's size (not one of a pixel size) shows.
        EXPECT_FALSE(imageAnew[2] == widgetAnew[2]) << c.name;
    }
}

} // namespace

namespace {

// Only in the run with subpixel smoothing: text drawn on a widget there has coloured edges, so the
// tables run there meet glyphs that are not grey.
TEST(DrawMeasuredText, TheSubpixelRunDrawsColouredEdgesOnWidgets) {
    if (!qEnvironmentVariableIsSet(kSubpixelRun))
        GTEST_SKIP() << "only in the run with subpixel smoothing";
    const QImage picture = OnSurface(Surface::Widget, QSize(120, 40), [](QPainter& painter) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(3.3, 25), QStringLiteral("Wjg0@e"));
    });
    bool coloured = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            coloured = coloured || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    EXPECT_TRUE(coloured);
}

// The glyph and edge tables again in a process of this program whose fonts are smoothed by
// subpixels (fontconfig told so): on widgets the glyphs have coloured edges that their filter
// spreads, and the pixels are the same there too.
TEST(DrawMeasuredText, WithSubpixelSmoothingTheTablesGiveTheSamePixels) {
    if (qEnvironmentVariableIsSet(kSubpixelRun))
        GTEST_SKIP() << "the run itself";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString system = qEnvironmentVariableIsSet("FONTCONFIG_FILE")
                               ? qEnvironmentVariable("FONTCONFIG_FILE")
                               : QStringLiteral("/etc/fonts/fonts.conf");
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">%1</include>\n"
                       "  <match target=\"font\">\n"
                       "    <edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>\n"
                       "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
                       "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcddefault</const></edit>\n"
                       "  </match>\n</fontconfig>\n")
            .arg(system)
            .toUtf8());
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(kSubpixelRun), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DrawMeasuredText.TheSubpixelRunDrawsColouredEdgesOnWidgets:"
                              "DrawMeasuredText.GlyphsOfTheKeptLinesFallWhereTheLinesDrawThem:"
                              "DrawMeasuredText.TheClipLeftOutAtTheBoxesEdgesCutsNothing")});
    ASSERT_TRUE(run.waitForStarted(60000));
    // A generous bound for a loaded machine; the run takes about a second.
    ASSERT_TRUE(run.waitForFinished(600000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.right(4000).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests."))) << output.right(4000).toStdString();
}

} // namespace
