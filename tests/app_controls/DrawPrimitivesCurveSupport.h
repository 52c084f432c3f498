/*
 * Judges a drawing routine by the pixels it leaves, by the number of calls it hands to the paint
 * engine, and by whether it restores its context. The routine is passed in as a callable taking a
 * Dc pointer, and the helpers build the painter and the context around it. Canvas holds the pixels
 * for Paint, CountingDevice stands in for a real surface in CountCalls, and ExpectStateKept
 * applies a prepared state, draws and compares. SaveSheet works apart from these and writes
 * finished images to the artefact folder for viewing.
 */
#pragma once

// What the curve, axis and mark primitive tests share: a canvas with pixel probes, a paint
// device that counts the drawing calls a painter makes on it, the context states every
// primitive must leave as it found them, and the picture sheet of a group.
#include "app/controls/AxisTransform.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace curvetest {

// Carries full alpha, as pixels read from an RGB32 image do, so the two can be compared whole.
inline const QRgb kWhite = qRgb(255, 255, 255);

// Whatever differs from the white background counts as painted, even a faint antialiased edge; a
// drawing in pure white is invisible to the probes.
struct Canvas {
    QImage image;
    Canvas(int w = 120, int h = 100) : image(w, h, QImage::Format_RGB32) { image.fill(Qt::white); }
    // The bounds test comes first, so a point outside the image counts as unpainted and the range
    // probes may run past the edges.
    bool At(int x, int y) const { return image.valid(x, y) && image.pixel(x, y) != kWhite; }
    // Has no bounds test, unlike At, so the caller must give a point inside the image.
    QRgb Pixel(int x, int y) const { return image.pixel(x, y); }
    int Painted() const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += At(x, y);
        return n;
    }
    // The painted rows of a column, as the span from the first to the last; empty when none.
    std::pair<int, int> ColumnSpan(int x) const {
        // A column without paint gives {-1, -1}. Gaps are not seen: painted rows 10, 11 and 40
        // give {10, 40}.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (At(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return {top, bottom};
    }
    // Both ends belong to the range: y0 = 10 and y1 = 12 look at three rows, and y1 below y0 gives
    // 0.
    int InColumn(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += At(x, y);
        return n;
    }
    int InRow(int y, int x0, int x1) const {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += At(x, y);
        return n;
    }
    // The smallest rectangle around the painted pixels, null on a blank canvas. A null rectangle
    // adds nothing to a union, so the origin is not drawn in: pixels (3, 4) and (10, 6) give a box
    // at (3, 4), 8 wide and 3 high.
    QRect InkBox() const {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

// Draws into the canvas through a context with a 1-pixel black pen and no brush.
template <class Draw> void Paint(Canvas& canvas, Draw draw) {
    // The painter is declared before the context that uses it, so it is destroyed after it, and
    // painting has ended when the caller probes the canvas.
    QPainter painter(&canvas.image);
    platform::ui::Dc dc(painter);
    dc.SelectPen(QPen(Qt::black, 1));
    dc.SelectBrush(Qt::NoBrush);
    draw(&dc);
}

// A paint engine that draws nothing and counts every drawing call a painter hands it.
class CountingEngine : public QPaintEngine {
public:
    // Claims every feature, so that QPainter hands drawings on instead of emulating what an engine
    // lacks, which would change the count.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    int calls = 0;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Changes of pen, brush or transform arrive here and are not counted.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++calls; }
    // The count goes up by one for a call, not for an item: fifty lines handed over together add
    // 1, fifty single lines add 50.
    void drawLines(const QLine*, int) override { ++calls; }
    void drawLines(const QLineF*, int) override { ++calls; }
    void drawRects(const QRect*, int) override { ++calls; }
    void drawRects(const QRectF*, int) override { ++calls; }
    void drawPoints(const QPoint*, int) override { ++calls; }
    void drawPoints(const QPointF*, int) override { ++calls; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++calls; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++calls; }
    void drawEllipse(const QRect&) override { ++calls; }
    void drawEllipse(const QRectF&) override { ++calls; }
    void drawPath(const QPainterPath&) override { ++calls; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ++calls;
    }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++calls; }
    Type type() const override { return QPaintEngine::User; }
};

// The count runs on over the device's life with no reset, so each measurement needs a new device.
class CountingDevice : public QPaintDevice {
public:
    CountingDevice(int w, int h) : m_w(w), m_h(h) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    int Calls() const { return m_engine.calls; }

protected:
    // Describes a fixed 96 dpi surface with a pixel ratio of 1, so counts do not depend on the
    // screen of the machine.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_w;
        case PdmHeight:
            return m_h;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale to get the fractional ratio, so it comes out
            // as 1; the 0 of the default branch would make the ratio 0.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_w, m_h;
    // Mutable because paintEngine() is const but must give out a pointer through which the engine
    // is changed.
    mutable CountingEngine m_engine;
};

// The painter calls one drawing makes on a device of the size.
template <class Draw> int CountCalls(int w, int h, Draw draw) {
    CountingDevice device(w, h);
    {
        // The inner scope ends the context and then the painter before the count is read, while
        // the device outlives both.
        QPainter painter(&device);
        platform::ui::Dc dc(painter);
        dc.SelectPen(QPen(Qt::black, 1));
        draw(&dc);
    }
    return device.Calls();
}

// The state a context is prepared in before a primitive, and the check that it is unchanged.
struct PreparedState {
    const char* name;
    QPen pen;
    QBrush brush;
    int bkMode;
    QColor bkColor;
    QColor textColor;
    uint32_t textAlign;
    int fillMode;
    QPainter::RenderHints hints;
    QTransform transform;
    // No value means that clipping is off altogether, which Check tells apart from a clip of any
    // size.
    std::optional<QRect> clip;

    void Apply(QPainter& painter, platform::ui::Dc& dc) const {
        dc.SelectPen(pen);
        dc.SelectBrush(brush);
        dc.SetBkMode(bkMode);
        dc.SetBkColor(bkColor);
        dc.SetTextColor(textColor);
        dc.SetTextAlign(textAlign);
        dc.SetPolyFillMode(fillMode);
        // Turning off every other hint first leaves exactly the wanted set; a new painter starts
        // with text antialiasing on, which would otherwise fail Check.
        painter.setRenderHints(~hints, false);
        painter.setRenderHints(hints, true);
        // The transform has to come before the clip, because setClipRect takes logical
        // coordinates: moved by (3, 2), a clip at (1, 1) lies at (4, 3) on the canvas.
        painter.setWorldTransform(transform);
        if (clip)
            painter.setClipRect(*clip);
    }
    // The region is what the painter itself reported after Apply, so the comparison does not
    // depend on how Qt expresses the clip under a transform.
    void Check(QPainter& painter, platform::ui::Dc& dc, const QRegion& clipRegion) const {
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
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
    }
};

// The two states differ in every setting, so a primitive that leaves one fixed value behind, such
// as a default pen, fails on at least one of them. The initialisers go by position and must follow
// the order of the fields.
inline std::vector<PreparedState> PreparedStates() {
    using namespace platform::ui;
    return {
        {"dashed wide pen, pattern brush, transparent, right baseline, winding, smoothed, moved, clipped",
         QPen(Qt::green, 3, Qt::DashLine), QBrush(Qt::blue, Qt::Dense4Pattern), TRANSPARENT, QColor(1, 2, 3),
         QColor(4, 5, 6), TA_RIGHT | TA_BASELINE, WINDING, QPainter::Antialiasing,
         QTransform::fromTranslate(3, 2), QRect(1, 1, 90, 80)},
        {"no pen, no brush, opaque, alternate, no hints, scaled, unclipped", QPen(Qt::NoPen),
         QBrush(Qt::NoBrush), OPAQUE, QColor(250, 0, 250), QColor(0, 250, 0), TA_CENTER | TA_BOTTOM,
         ALTERNATE, QPainter::RenderHints(), QTransform::fromScale(2, 1.5), std::nullopt},
    };
}

// Every drawing of the list on every prepared state: the context must be as it was after it.
inline void
ExpectStateKept(const std::vector<std::pair<const char*, std::function<void(platform::ui::Dc*)>>>& draws) {
    for (const PreparedState& state : PreparedStates()) {
        SCOPED_TRACE(state.name);
        for (const auto& [name, draw] : draws) {
            SCOPED_TRACE(name);
            // A new canvas, painter and context for each drawing keep a state spoilt by one
            // primitive from failing the next.
            Canvas canvas;
            QPainter painter(&canvas.image);
            platform::ui::Dc dc(painter);
            state.Apply(painter, dc);
            const QRegion clip = painter.clipRegion();
            draw(&dc);
            state.Check(painter, dc, clip);
        }
    }
}

// The pictures with their names below, twice the size, in rows of four.
inline void SaveSheet(const std::vector<std::pair<QString, QImage>>& pictures, const char* file) {
    constexpr int kScale = 2;
    constexpr int kColumns = 4;
    // All cells take the size of the largest picture, with a margin of 4 pixels on each side. Nine
    // pictures of 120 by 100 give cells of 248 by 208 and three rows of 236, a sheet of 992 by
    // 708.
    int cellW = 0, cellH = 0;
    for (const auto& p : pictures) {
        cellW = std::max(cellW, p.second.width() * kScale + 8);
        cellH = std::max(cellH, p.second.height() * kScale + 8);
    }
    constexpr int kLabel = 28;
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * cellW, std::max(1, rows) * (cellH + kLabel), QImage::Format_RGB32);
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // With those cells, index 5 falls in column 1 of row 1 and is drawn at (252, 240).
        const int x = int(i % kColumns) * cellW + 4;
        const int y = int(i / kColumns) * (cellH + kLabel) + 4;
        const QImage& image = pictures[i].second;
        painter.drawImage(QRect(x, y, image.width() * kScale, image.height() * kScale), image);
        // The name sits 2 pixels below its own picture, not at the foot of the cell, so it stays
        // close to a small one.
        painter.drawText(QRect(x, y + image.height() * kScale + 2, cellW - 8, kLabel), Qt::TextWordWrap,
                         pictures[i].first);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + QString::fromLatin1(file));
}

} // namespace curvetest
