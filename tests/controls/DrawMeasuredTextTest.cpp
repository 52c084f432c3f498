// The measured text's drawing against the context's own DrawText: the same pixels for every font,
// format and box, the first time and again from the lines it keeps.
#include "controls/DrawPrimitivesTextCache.h"

#include "core/gui/FontUtils.h"
#include "platform/LogFont.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <vector>

using platform::ui::Dc;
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
                    const QImage first = MeasuredTextPicture(font, text, format, widthCut, heightCut, true, 1);
                    // Drawn twice over itself: the kept lines in the same place.
                    const QImage again = MeasuredTextPicture(font, text, format, widthCut, heightCut, true, 2);
                    const QImage twice = MeasuredTextPicture(font, text, format, widthCut, heightCut, false, 2);
                    const std::string where = std::string(font.face) + " " + std::to_string(font.height) + " \"" +
                                              text.toStdString() + "\" format " + std::to_string(format) +
                                              " cut " + std::to_string(widthCut) + "," + std::to_string(heightCut);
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
        painter.drawImage(0, 0,
                          MeasuredTextPicture(fonts[2], texts[2], ui::DT_WORDBREAK | ui::DT_CENTER, 17, 0, true, 1));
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
