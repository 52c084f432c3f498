#pragma once

// An order line of fixed points for the order painters' tests: the painters' rules are their
// own, so the line only hands out what the test put in and counts what it was asked.
#include "graphs/data/ProviderLine.h"

#include <QString>

#include <atomic>
#include <cmath>
#include <vector>

namespace ord_test {

struct OrdPoint {
    float x;
    float value;
    float low;
    float high;
};

class FakeOrdALine : public IProviderOrdALine {
public:
    FakeOrdALine() = default;
    explicit FakeOrdALine(std::vector<OrdPoint> p, double z = 0) : points(std::move(p)), depth(z) {}

    int GetKind() override { return 3; }
    bool GetData(std::vector<float>& out, size_t& count) override {
        ++dataCalls;
        out.clear();
        for (const OrdPoint& p : points)
            out.insert(out.end(), {p.x, p.value, p.low, p.high});
        count = points.size();
        return !points.empty();
    }
    int GetLineKind() override { return lineKind; }
    bool GetZValue(double& z) override {
        z = depth;
        return true;
    }
    // The value at x: that of the nearest point.
    double GetValueAt(double x) override {
        double best = 0;
        double distance = 1e300;
        for (const OrdPoint& p : points)
            if (std::abs(p.x - x) < distance) {
                distance = std::abs(p.x - x);
                best = p.value;
            }
        return best;
    }
    bool IsActiveRecord() override { return active; }
    bool MakeActiveRecord() override {
        active = true;
        ++activations;
        return true;
    }
    QString GetXUnitText() override { return xCaption; }
    QString GetYAxisText() override { return yCaption; }
    QString GetInfoText() override { return info; }
    QString GetLegendText(bool) override { return record; }

    std::vector<OrdPoint> points;
    double depth = 0;
    int lineKind = 0;
    bool active = false;
    QString xCaption = QStringLiteral("Order");
    QString yCaption = QStringLiteral("mm/s");
    QString info = QStringLiteral("1480 RPM");
    QString record;
    std::atomic<int> dataCalls{0};
    int activations = 0;
};

} // namespace ord_test
