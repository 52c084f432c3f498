#pragma once

// What the curve primitive tests add to the shared primitive test support: the painted span
// of a pixel column, and a paint device that counts the drawing calls a painter makes on it.
#include "DrawPrimitivesTestSupport.h"

#include <QPaintDevice>
#include <QPaintEngine>

namespace curvetest {

using namespace primitivetest;

// The first and last painted rows of a column; (-1, -1) when none is.
inline std::pair<int, int> ColumnSpan(const Canvas& canvas, int x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < canvas.image.height(); ++y)
        if (canvas.At(x, y)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return {top, bottom};
}

// A paint engine that draws nothing and counts every drawing call a painter hands it.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    int calls = 0;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++calls; }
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

class CountingDevice : public QPaintDevice {
public:
    CountingDevice(int w, int h) : m_w(w), m_h(h) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    int Calls() const { return m_engine.calls; }

protected:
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
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_w, m_h;
    mutable CountingEngine m_engine;
};

// The painter calls one drawing makes on a device of the size.
template <class Draw> int CountCalls(int w, int h, Draw draw) {
    CountingDevice device(w, h);
    {
        QPainter painter(&device);
        platform::ui::Dc dc(painter);
        dc.SelectPen(QPen(Qt::black, 1));
        draw(&dc);
    }
    return device.Calls();
}

} // namespace curvetest
