#pragma once

// The recording painter's case of the time painters' benchmark: CGraphRecordVal with a
// recording of 1,000,000 values over its whole range into 1200 x 600, (a) the painter's
// DrawContent and RedrawOverlays, (b) QPainter::drawPolyline of the same 1,000,000 values
// through the painter's own transforms on an image of the same size. Medians of the runs, in
// turn; ratio = painter / bare (goal: at most 1.5). The including benchmark registers
// BM_RecordValAgainstBarePolyline.
#include "BenchRatio.h"

#include "app/controls/GraphStyleSet.h"
#include "graphs/data/ProviderRec.h"
#include "graphs/painters/GraphRecord.h"
#include "graphs/windows/GraphWnd.h"
#include "model/cells/CellXml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <vector>

namespace recordval_bench {

constexpr int kValues = 1000000;
constexpr double kSpacing = 0.001;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

class BenchOwner : public IGraphWnd {
public:
    BenchOwner() : IGraphWnd(nullptr, nullptr) {}
    int GetGraphWndKind() const override { return kGraphWndRecord; }
    int TryRequestUpdate(int) override { return 1; }
};

// A recording held in memory: a modulated vibration with a slow drift.
class MemoryRecording : public IProviderRecVal {
public:
    MemoryRecording() : m_Values(size_t(kValues)) {
        for (int i = 0; i < kValues; ++i) {
            const double t = i * kSpacing;
            m_Values[size_t(i)] = float(
                std::sin(2 * M_PI * 49.7 * t) * (1 + 0.3 * std::sin(2 * M_PI * 0.2 * t)) + 0.1 * std::sin(t));
        }
    }
    bool GetValues(std::vector<float>& out, double& spacing) override {
        out = m_Values;
        spacing = kSpacing;
        return true;
    }
    QString GetYCaption() override { return QStringLiteral("mm/s"); }
    const std::vector<float>& Values() const { return m_Values; }

private:
    std::vector<float> m_Values;
};

struct Fixture {
    Fixture() {
        host.resize(kWidth + 20, kHeight + 20);
        owner = new BenchOwner();
        owner->Create(&host, {0, 0, kWidth + 10, kHeight + 10},
                      platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1);
        painter = new CGraphRecordVal(owner, 0);
        painter->Create(owner, {0, 0, kWidth, kHeight}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                        100);
        host.show();
        QCoreApplication::processEvents();
        view.Grid = 4;
        painter->SetProvider(&recording);
        painter->SetGraphView(&view);
        painter->SetPainterScales(&x, &y);
        ok = painter->DrawContent() == 1;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ok = ok && painter->GetTransforms(&tx, &ty) == 1;
        if (!ok)
            return;
        points.reserve(size_t(kValues));
        for (int i = 0; i < kValues; ++i)
            points.emplace_back(int(std::lround(tx->Transform(i * kSpacing))),
                                int(std::lround(ty->Transform(recording.Values()[size_t(i)]))));
    }
    ~Fixture() {
        painter->DestroyWindow();
        delete painter;
        owner->DestroyWindow();
    }

    QWidget host;
    BenchOwner* owner = nullptr;
    CGraphRecordVal* painter = nullptr;
    MemoryRecording recording;
    CScale x{0, (kValues - 1) * kSpacing};
    CScale y{-1.5, 1.5};
    GraphView view;
    std::vector<QPoint> points;
    bool ok = false;
};

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline double Painter(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    f.painter->DrawContent();
    f.painter->RedrawOverlays();
    return Seconds(start, std::chrono::steady_clock::now());
}

inline double Bare(Fixture& f) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        painter.drawPolyline(f.points.data(), int(f.points.size()));
    }
    const double seconds = Seconds(start, std::chrono::steady_clock::now());
    benchmark::DoNotOptimize(image.constBits());
    return seconds;
}

inline void BM_RecordValAgainstBarePolyline(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Bare, "TimePainterBench CGraphRecordVal", 1.5);
}

} // namespace recordval_bench
