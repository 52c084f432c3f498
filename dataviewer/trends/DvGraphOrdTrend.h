#pragma once

#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/trends/DvZoomable.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "model/tree/MeasValue.h"

#include <QStringList>

#include <cmath>
#include <mutex>
#include <vector>

class CAreaGraph;
class CDataCellOrder;
class ITransform;
struct DynRecordHeader;
struct OrderLineSample;

// One cell of the order trend: per chosen order a list of amplitude-and-phase values, one per
// record, and the ranges of its values.
struct OrderSeries {
    CDataCellOrder* cell = nullptr; // null for a cell of another kind
    std::vector<std::vector<MeasValue>> values;
    CScale amplitudeRange{0, 0};
    CScale phaseRange{0, 0};
    CScale timeRange{0, 0};
};

// The amplitude and phase of chosen orders over time, from the order-analysis records of one
// cell with several orders or of several cells with one order: the phase plot above the
// amplitude plot, a legend table, and a compact form with fixed steps. From the database, or
// live: each record a unit delivers is appended when its notification arrives.
class DVGraphOrdTrend : public DVIGraph, public DVZoomableTimeAxis, public DVIDynDatMultiReqst {
public:
    using DVIGraph::DVIGraph;
    ~DVGraphOrdTrend() override;

    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    double GetDataTime() override;

    // The values of a record's items for each order: only an order that exactly one item has
    // gets a value, its phase folded by the phase scale type.
    void AppendRecord(OrderSeries& series, const OrderLineSample* items, int count, double time,
                      bool updateAxes, bool& first);
    // The series' value ranges; false, unchanged, while it holds no value.
    static bool ComputeSeriesRanges(OrderSeries& series);
    static void TrimSeriesToWindow(OrderSeries& series, double from, double to);
    // "phase_height": a whole percentage of 0 to 100 followed by "%", else the default.
    static double ReadPhaseHeight(const Json::Value& element, double def);
    // The colour of series i and order j.
    COLORREF GetSeriesColor(size_t i, size_t j) const;
    // The legend's three columns; false when no legend is drawn.
    bool LegendColumns(QStringList& names, QStringList& amplitudes, QStringList& phases) const;

    // Read under the data lock when live records may arrive.
    std::mutex& DataLock() { return m_DataLock; }
    const std::vector<OrderSeries>& GetSeries() const { return m_Series; }
    const std::vector<int>& GetOrders() const { return m_Orders; }
    const CScale& GetAmplitudeAxis() const { return m_AmplitudeAxis; }
    const CScale& GetPhaseAxis() const { return m_PhaseAxis; }
    const CScale& GetTimeAxis() const { return m_TimeAxis; }
    CScale& TimeAxis() { return m_TimeAxis; }
    double GetAmplitudeStep() const;
    double GetPhaseStep() const;
    DVDataState GetDataState() const { return m_State; }
    double GetPhaseHeight() const { return m_PhaseHeight; }
    int GetPhaseScaleType() const { return m_PhaseScaleType; }
    const k220::PhysicalUnit& GetDisplayUnit() const { return m_DisplayUnit; }
    int GetDetection() const { return m_Detection; }
    // The rectangles the last full paint gave the two plots.
    const platform::ui::RECT& GetLastPhasePlot() const { return m_LastPlots[0]; }
    const platform::ui::RECT& GetLastAmplitudePlot() const { return m_LastPlots[1]; }
    // The last drawing showed the legend table over the amplitude plot.
    bool IsLegendShown() const { return m_LegendShown; }

protected:
    void OnCellDataReady(CDataCell* cell) override;
    CScale& ZoomTimeAxis() override { return m_TimeAxis; }
    std::mutex* ZoomDataLock() override { return &m_DataLock; }
    QWidget* ZoomWindow() override { return this; }
    int ZoomUpdateData(bool force) override { return UpdateData(force); }

private:
    void LoadFromDatabase();
    void ReadPhaseScaleObject(const Json::Value& element);
    // The items converted from the cell's unit into the display unit and detection.
    bool ConvertItems(const CDataCellOrder* cell, const DynRecordHeader& hdr,
                      std::vector<OrderLineSample>& items) const;
    void FitValueAxes(double margin);
    bool HasAnyValue() const;
    // True when some list holds a value and there is a font; else the no-data text in the rectangle.
    bool PlotHasData(platform::ui::Dc* dc, const platform::ui::RECT& rect);
    bool DrawPlot(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CScale& axis,
                  const k220::PhysicalUnit& unit, int detection, bool phase, bool timeLabels, int index);
    void DrawLegendTable(platform::ui::Dc* dc, const platform::ui::RECT& rect);
    void DrawCompact(platform::ui::Dc* dc, const platform::ui::RECT& area);
    bool DrawCompactPlot(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CScale& axis,
                         double step, const k220::PhysicalUnit& unit, bool upper);
    void DrawStateMessage(platform::ui::Dc* dc, const platform::ui::RECT& area);
    void DrawCurves(platform::ui::Dc* dc, const platform::ui::RECT& plot, const ITransform& tx,
                    const ITransform& ty, bool phase);

    std::vector<OrderSeries> m_Series;
    CScale m_AmplitudeAxis;
    double m_AmplitudeStep = NAN; // none until "amplitude_scale" gives one
    CScale m_PhaseAxis;
    double m_PhaseStep = NAN;
    CScale m_TimeAxis;
    k220::PhysicalUnit m_DisplayUnit = k220::UnitNone;
    k220::PhysicalUnit m_PhaseUnit = k220::UnitNone;
    int m_Detection = 1;
    std::vector<int> m_Orders;
    DVDataState m_State = DV_STATE_OK;
    double m_PhaseHeight = 0.5;
    int m_PhaseScaleType = 3;
    QStringList m_LegendNames;
    std::mutex m_DataLock;
    platform::ui::RECT m_LastPlots[2]{};
    bool m_LegendShown = false;
};
