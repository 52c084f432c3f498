#pragma once

// The small preview graph of the trend generation: two labelled axes and the curve drawn in
// one pass, the points of one pixel column folded into a vertical stroke; without points a
// centred text.
#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class CPrevGraph : public platform::ui::Wnd<QWidget> {
public:
    explicit CPrevGraph(QWidget* parent = nullptr);
    ~CPrevGraph() override;

    // Shows the points over the ranges; a range of (nearly) zero span makes both 0 to 1, and
    // a positive y range starts at 0. True.
    bool SetData(const std::vector<std::pair<double, double>>& points, const CScale& xRange,
                 const CScale& yRange);
    // Drops the points and shows the text ("No Data" when empty).
    void SetText(const QString& text);

    // The names the trend generation calls them by.
    bool SetPoints(const std::vector<std::pair<double, double>>& points, const CScale& xRange,
                   const CScale& yRange) {
        return SetData(points, xRange, yRange);
    }
    void SetMessage(const QString& text) { SetText(text); }

    const std::vector<std::pair<double, double>>& GetPoints() const { return m_Points; }
    const CScale& GetXRange() const { return m_XRange; }
    const CScale& GetYRange() const { return m_YRange; }
    const QString& GetText() const { return m_Text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawAxes(platform::ui::Dc& dc, const platform::ui::RECT& client);
    void DrawCurve(platform::ui::Dc& dc);

    std::vector<std::pair<double, double>> m_Points;
    CScale m_XRange{0.0, 1.0};
    CScale m_YRange{0.0, 1.0};
    std::unique_ptr<ITransform> m_XTransform;
    std::unique_ptr<ITransform> m_YTransform;
    QString m_Text;
};

// A visible child of the parent over the rectangle, control id 1; null when it cannot be made.
CPrevGraph* CreatePreviewGraph(QWidget* parent, const platform::ui::RECT& rect);
inline CPrevGraph* CreatePrevGraph(QWidget* parent, const platform::ui::RECT& rect) {
    return CreatePreviewGraph(parent, rect);
}
