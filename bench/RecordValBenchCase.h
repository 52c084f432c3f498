#pragma once

// The recording painter's case of the time painters' benchmark: CGraphRecordVal with a
// recording of 1,000,000 values over its whole range into 1200 x 600, (a) the painter's
// DrawContent and RedrawOverlays, (b) QPainter::drawPolyline of the same 1,000,000 values
// through the painter's own transforms on an image of the same size. Medians of the runs, in
// turn; ratio = painter / bare (goal: at most 1.5). The including benchmark registers
// BM_RecordValAgainstBarePolyline.
#include "BenchRatio.h"
#include "PainterBenchSupport.h"

#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/ProviderRec.h"
#include "graphs/painters/GraphRecord.h"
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
        painter = painterbench::CreateOnHost<CGraphRecordVal>(host, &owner, IGraphWnd::kGraphWndRecord, 0,
                                                              kWidth, kHeight);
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
        points = painterbench::MapPolyline(tx, ty, recording.Values(), kSpacing);
    }
    ~Fixture() { painterbench::Destroy(painter, owner); }

    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphRecordVal* painter = nullptr;
    MemoryRecording recording;
    CScale x{0, (kValues - 1) * kSpacing};
    CScale y{-1.5, 1.5};
    GraphView view;
    std::vector<QPoint> points;
    bool ok = false;
};

inline double Painter(Fixture& f) {
    return painterbench::TimeDraw(f.painter);
}

inline double Bare(Fixture& f) {
    return painterbench::TimeOnWhiteImage(
        kWidth, kHeight, [&](QPainter& p) { p.drawPolyline(f.points.data(), int(f.points.size())); });
}

inline void BM_RecordValAgainstBarePolyline(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Bare, "TimePainterBench CGraphRecordVal", 1.5);
}

} // namespace recordval_bench
