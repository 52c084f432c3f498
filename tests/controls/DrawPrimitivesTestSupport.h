#pragma once

// Shared by the drawing-primitive tests: a white canvas probed pixel by pixel, a table row of
// one primitive with its checks, the contact sheet saved into the artefact folder, and the
// unusual context states every primitive must leave as it found them.
#include "core/gui/FontUtils.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace primitivetest {

using namespace platform::ui;

const QRgb kWhite = qRgb(255, 255, 255);

struct Canvas {
    QImage image;
    explicit Canvas(int width = 60, int height = 60) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
    }
    int Painted() const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != kWhite;
        return n;
    }
    bool At(int x, int y) const { return image.pixel(x, y) != kWhite; }
    QRgb Pixel(int x, int y) const { return image.pixel(x, y); }
    // Painted pixels in the row from x0 to x1 inclusive.
    int InRow(int y, int x0, int x1) const {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += At(x, y);
        return n;
    }
    int InColumn(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += At(x, y);
        return n;
    }
    QRect InkBox() const { return InkBoxIn(image.rect()); }
    // The box of the painted pixels within the area.
    QRect InkBoxIn(const QRect& area) const {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (At(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

struct Primitive {
    const char* name;
    std::function<void(Dc*)> draw;
    // The checks on a white canvas with a plain context (black 1-pixel pen, no brush).
    std::function<void(const Canvas&)> check;
};

// A name under each picture, enlarged, in rows of six.
inline void SaveSheet(const std::vector<std::pair<QString, QImage>>& pictures, const char* fileName) {
    const int w = pictures.empty() ? 60 : pictures.front().second.width();
    const int h = pictures.empty() ? 60 : pictures.front().second.height();
    const int kScale = w > 100 ? 2 : 3;
    constexpr int kColumns = 6;
    const int kCell = w * kScale + 8;
    const int kCellHeight = h * kScale + 8;
    constexpr int kLabel = 28;
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * (kCellHeight + kLabel), QImage::Format_RGB32);
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int x = int(i % kColumns) * kCell + 4;
        const int y = int(i / kColumns) * (kCellHeight + kLabel) + 4;
        painter.drawImage(QRect(x, y, w * kScale, h * kScale), pictures[i].second);
        painter.drawText(QRect(x, y + h * kScale + 2, kCell - 8, kLabel), Qt::TextWordWrap,
                         pictures[i].first);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + QString::fromLatin1(fileName));
}

// The state a context is prepared in before a primitive, and its check afterwards.
struct Prepared {
    const char* name;
    QPen pen;
    QBrush brush;
    QFont font;
    int bkMode;
    QColor bkColor;
    QColor textColor;
    uint32_t textAlign;
    int fillMode;
    QPainter::RenderHints hints;
    QTransform transform;
    std::optional<QRect> clip;

    void Apply(QPainter& painter, Dc& dc) const {
        dc.SelectPen(pen);
        dc.SelectBrush(brush);
        dc.SelectFont(font);
        dc.SetBkMode(bkMode);
        dc.SetBkColor(bkColor);
        dc.SetTextColor(textColor);
        dc.SetTextAlign(textAlign);
        dc.SetPolyFillMode(fillMode);
        painter.setRenderHints(~hints, false);
        painter.setRenderHints(hints, true);
        painter.setWorldTransform(transform);
        if (clip)
            painter.setClipRect(*clip);
    }
    void Check(QPainter& painter, Dc& dc, const QRegion& clipRegion) const {
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
        EXPECT_EQ(painter.font(), font);
        EXPECT_EQ(dc.GetBkMode(), bkMode);
        EXPECT_EQ(dc.GetBkColor(), bkColor);
        EXPECT_EQ(dc.GetTextColor(), textColor);
        EXPECT_EQ(dc.GetTextAlign(), textAlign);
        EXPECT_EQ(dc.GetPolyFillMode(), fillMode);
        EXPECT_EQ(painter.renderHints(), hints);
        EXPECT_EQ(painter.worldTransform(), transform);
        EXPECT_EQ(painter.hasClipping(), clip.has_value());
        if (clip) {
            EXPECT_EQ(painter.clipRegion(), clipRegion);
        }
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    }
};

inline QFont Font(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The pinned font of the pictures at the character height.
inline CFont MakePinnedFont(int height) {
    LOGFONTW lf{};
    lf.lfWeight = 400;
    platform::SetLogFontFaceName(lf, QStringLiteral("Liberation Sans"));
    lf.lfHeight = height;
    CFont font;
    font.CreateFontIndirect(lf);
    return font;
}

// The size a text takes in a font, measured as the primitives measure it.
inline QSize TextExtentIn(const CFont& font, const QString& text) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::ui::Dc dc(painter);
    dc.SelectFont(font.GetQFont());
    return dc.GetTextExtent(text);
}

// The two unusual states of the state tests.
inline std::vector<Prepared> PreparedStates() {
    return {
        {"dashed wide pen, pattern brush, transparent, right baseline, winding, smoothed, moved, clipped",
         QPen(Qt::green, 3, Qt::DashLine), QBrush(Qt::blue, Qt::Dense4Pattern), Font("Liberation Serif", 17),
         TRANSPARENT, QColor(1, 2, 3), QColor(4, 5, 6), TA_RIGHT | TA_BASELINE, WINDING,
         QPainter::Antialiasing | QPainter::SmoothPixmapTransform, QTransform::fromTranslate(3, 2),
         QRect(1, 1, 50, 45)},
        {"no pen, no brush, opaque, centre bottom, alternate, no hints, scaled, unclipped", QPen(Qt::NoPen),
         QBrush(Qt::NoBrush), Font("Liberation Mono", 9), OPAQUE, QColor(250, 0, 250), QColor(0, 250, 0),
         TA_CENTER | TA_BOTTOM, ALTERNATE, QPainter::RenderHints(), QTransform::fromScale(2, 1.5),
         std::nullopt},
    };
}

// Each primitive of the table drawn on a white canvas and checked, the pictures saved; then
// drawn on a null context; then on each prepared state, which must be left as it was.
inline void RunPrimitiveTable(const std::vector<Primitive>& table, const char* sheetName, int width = 60,
                              int height = 60) {
    std::vector<std::pair<QString, QImage>> pictures;
    for (const Primitive& p : table) {
        SCOPED_TRACE(p.name);
        Canvas canvas(width, height);
        {
            QPainter painter(&canvas.image);
            Dc dc(painter);
            dc.SelectPen(QPen(Qt::black, 1));
            dc.SelectBrush(Qt::NoBrush);
            p.draw(&dc);
        }
        p.check(canvas);
        pictures.emplace_back(QString::fromLatin1(p.name), canvas.image);
        p.draw(nullptr);
    }
    SaveSheet(pictures, sheetName);
    for (const Prepared& state : PreparedStates()) {
        SCOPED_TRACE(state.name);
        for (const Primitive& p : table) {
            SCOPED_TRACE(p.name);
            Canvas canvas(width, height);
            QPainter painter(&canvas.image);
            Dc dc(painter);
            state.Apply(painter, dc);
            const QRegion clip = painter.clipRegion();
            p.draw(&dc);
            state.Check(painter, dc, clip);
        }
    }
}

} // namespace primitivetest
