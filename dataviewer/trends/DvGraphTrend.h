#pragma once

#include "dataviewer/trends/DvZoomable.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"
#include "dataviewer/widgets/DvLimits.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/common/UnitScales.h"
#include "model/tree/MeasValue.h"

#include <QStringList>

#include <memory>
#include <vector>

class CAreaGraph;
class CDataCellStatic;
class CFont;

// One curve of the trend: a static cell's values, oldest first, in the unit it is shown in.
struct DVTrendSeries {
    CDataCellStatic* cell = nullptr;
    k220::PhysicalUnit unit{};
    std::vector<MeasValue> values;
};

// The hit rectangle of a series' legend button and whether the series is shown.
struct DVLegendItem {
    platform::ui::RECT rect{};
    bool visible = true;
};

// The trend of the static values of one or more cells over a time window, one value axis per
// unit, with legend buttons that switch the curves, a table of the newest values and the cells'
// limit lines; from the database or, in real-time mode, from the units at every refresh.
class DVGraphTrend : public DVIGraph, public DVZoomableTimeAxis {
public:
    using DVIGraph::DVIGraph;
    ~DVGraphTrend() override;

    int GetKindCode() const override { return 4; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // Now in real-time mode; else the newest change of the series' cells, -DBL_MAX for none.
    double GetDataTime() override;

    const std::vector<DVTrendSeries>& GetSeries() const { return m_Series; }
    const QStringList& GetNames() const { return m_Names; }
    const std::vector<DVLimitLine>& GetLimitLines() const { return m_LimitLines; }
    const UnitRangeList& GetValueAxes() const { return m_ValueAxes; }
    const CScale& GetTimeAxis() const { return m_TimeAxis; }
    CScale& TimeAxis() { return m_TimeAxis; }
    DVDataState GetDataState() const { return m_DataState; }
    const CScale& GetConfiguredScale() const { return m_ConfiguredScale; }
    double GetStep() const { return m_Step; }
    bool GetShowTimeLabels() const { return m_ShowTimeLabels; }
    const std::vector<DVLegendItem>& GetLegendItems() const { return m_LegendItems; }
    const platform::ui::RECT& GetLegendSwitchRect() const { return m_LegendSwitchRect; }
    bool IsLegendTableShown() const { return m_LegendTableShown; }
    // The value range of an axis and the pixels it was drawn onto.
    struct DrawnAxis {
        CScale range;
        int bottom = 0;
        int top = 0;
    };
    // The plot rectangle, the value axes and the time strip's ends of the last normal paint.
    const platform::ui::RECT& GetLastPlotRect() const { return m_LastPlot; }
    const std::vector<DrawnAxis>& GetLastAxes() const { return m_LastAxes; }
    std::pair<int, int> GetLastTimePixels() const { return m_LastTimePixels; }
    // The legend table's name and value texts and the struck-out flags.
    void LegendRows(QStringList& names, QStringList& values, std::vector<bool>& struck) const;

    // The button's rectangle at the position: the text, its frame and fill, struck out when
    // asked. Also the legend switch.
    static platform::ui::RECT DrawLegendButton(platform::ui::Dc* dc, const CFont* font, COLORREF textColour,
                                               COLORREF frameColour, COLORREF fillColour, const QString& text,
                                               int frameWidth, platform::ui::POINT position, bool struck);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    CScale& ZoomTimeAxis() override { return m_TimeAxis; }
    QWidget* ZoomWindow() override { return this; }
    int ZoomUpdateData(bool force) override { return UpdateData(force); }

private:
    using TransformList = std::vector<std::unique_ptr<ITransform>>;
    using TickLists = std::vector<std::vector<AxisTick>>;

    void LoadFromDatabase();
    void LoadRealTime();
    // The series' time and value ranges; false when it gets no axis.
    bool RangeOfSeries(const DVTrendSeries& series, double& tMin, double& tMax, double& vMin,
                       double& vMax) const;
    void WidenTimeAxis(double tMin, double tMax);
    // The main values converted from the cell's unit; false when one of them could not be.
    static bool ConvertSeries(std::vector<MeasValue>& values, const k220::PhysicalUnit& from,
                              const k220::PhysicalUnit& to);
    COLORREF SeriesColor(size_t i, const std::vector<COLORREF>& palette) const;
    bool HasLegendPerSeries() const { return m_LegendItems.size() == m_Series.size(); }

    int DrawCompact(platform::ui::Dc* dc, const platform::ui::RECT& area);
    void BuildValueAxesNotes(platform::ui::Dc* dc, UnitRangeList& axes, const CAreaGraph& layout,
                             const CFont* font, TransformList& transforms, TickLists& ticks);
    void BuildAutoValueAxes(platform::ui::Dc* dc, const UnitRangeList& axes, const CAreaGraph& layout,
                            const CFont* font, TransformList& transforms, TickLists& ticks);
    void BuildConfiguredValueAxis(platform::ui::Dc* dc, UnitRangeList& axes, const CAreaGraph& layout,
                                  const CFont* font, TransformList& transforms, TickLists& ticks);
    void DrawPlot(platform::ui::Dc* dc, const platform::ui::RECT& plot, const TransformList& transforms,
                  const ITransform& timeTransform, const TickLists& ticks,
                  const std::vector<AxisTick>& timeTicks);
    void DrawValueAxes(platform::ui::Dc* dc, const CAreaGraph& layout, const CFont* font,
                       const TransformList& transforms, const TickLists& ticks);
    void DrawLegendButtons(platform::ui::Dc* dc, const platform::ui::RECT& area,
                           const platform::ui::RECT& plot, const CFont* font);
    void DrawLimitLines(platform::ui::Dc* dc, const platform::ui::RECT& plot, const ITransform& transform,
                        const CFont* font);
    void DrawLegendTable(platform::ui::Dc* dc, const platform::ui::RECT& plot, const CFont* font);

    std::vector<DVTrendSeries> m_Series;
    QStringList m_Names;
    DVLimits m_Limits;
    std::vector<DVLimitLine> m_LimitLines;
    UnitRangeList m_ValueAxes;
    CScale m_TimeAxis;
    DVDataState m_DataState = DV_STATE_UNDEFINED;
    CScale m_ConfiguredScale;
    // Before any "scale" the configured scale is unbounded, so no step is ever used with it.
    double m_Step = 0;
    bool m_ShowTimeLabels = true;
    std::vector<DVLegendItem> m_LegendItems;
    platform::ui::RECT m_LegendSwitchRect{};
    bool m_LegendTableShown = true;
    QString m_LegendSwitchText;
    platform::ui::RECT m_LastPlot{};
    std::vector<DrawnAxis> m_LastAxes;
    std::pair<int, int> m_LastTimePixels{};
};
