#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/OverlayRef.h"
#include "graphs/windows/TimeFamilyWnd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CBuffer_OrdA;
class CCursorbar;
class CDataCellOrder;
class CGraphNStatic;
class CGraphOrdA;
class CGraphOrdAWaterfall;
class CGraphPolar;
class CGraphStatic;
class CMovableLabel;
class CSimpleLabel;
class IProviderOrdALine;
class IProviderPolar;
class IProviderTrend;

// The graph window of order-analysis cells: the amplitude and phase lines of the current
// record over the orders, with a trend of one order over the records, a waterfall, stacked
// graphs, the filtered orbit of two cells and the polar plot of one order (ten view types).
// The cursor and its bar are in GraphWnd_OrdACursor.cpp, the menu, commands, labels, zoom and
// exports in GraphWnd_OrdACommands.cpp.
class GraphWnd_OrdA : public CTimeFamilyWnd<CBuffer_OrdA> {
public:
    // --- View types ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE = 33736;
    static constexpr uint32_t ID_VIEW_POLAR = 33821;
    static constexpr uint32_t ID_VIEW_FILTERED_ORBIT = 34126;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_POLAR = 34164;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE_TREND = 34364;
    // --- Commands ---
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_0P = 33601;
    static constexpr uint32_t ID_DETECT_PP = 33602;
    static constexpr uint32_t ID_LABEL_GENERAL = 33643;
    static constexpr uint32_t ID_LABEL_GEAR = 33645;
    static constexpr uint32_t ID_LABEL_VANES = 33653;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_EXPORT_CSV = 33794;
    static constexpr uint32_t ID_EXPORT_APS = 34373;
    // The painter ids.
    static constexpr int kAmplitudePainter = 1;
    static constexpr int kPhasePainter = 2;
    static constexpr int kWaterfallPainter = 3;
    static constexpr int kTrendPainter = 4;
    static constexpr int kOrbitPainter = 5;
    static constexpr int kPolarPainter = 6;

    // One order of the filtered orbit: present in both cells' data, chosen by its check box.
    struct OrderEntry {
        double order = 0;
        int32_t present = 1;
        int32_t enabled = 1;
    };

    GraphWnd_OrdA(GraphParams* params, I_Db* db);
    ~GraphWnd_OrdA() override;

    int GetGraphWndKind() const override { return kGraphWndOrderAnalysis; }

    // ======== The base's table ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int resetView) override;
    void SetCursorValue(double time) override;
    void AlignCursor() override;
    int AdoptCursor(ICCursor* cursor, IGraphWnd* source) override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    int IsInteractiveView() override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    bool CanUseRecordCommands() const override;
    void ChangeDisplayUnit() override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int mode) override;
    void SelectData() override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    void DrawExtras() override;
    // The painters' overlays: the labels of their lines, the speed labels of the polar plot.
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;
    // A painter let its cursor go; a cursor bar edit moved a cursor.
    void OnPainterCursorReleased(ICCursor* cursor) override;
    void OnCursorChanged(ICCursor* cursor) override;
    bool IsMultiRecordView() override;
    int GetOrderDepthKind() override { return GetRecordAxis(); }

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== The window's own operations ========
    // The effective "WaterfallAxeZ"; 0 without a buffer.
    int GetRecordAxis() const;
    // The labels of a shown line (with the speed labels in the polar view); false for a line
    // that is not shown or when the worker is asked to stop.
    bool GetLineLabels(IProviderLine* line, std::vector<IMovable*>& labels);
    // The speed labels in the polar views; false without a buffer.
    bool GetPolarLabels(IGraph* painter, std::vector<IMovable*>& labels);
    void PlacePainters() override;
    // The view's painters put at their areas of the rectangle: on the screen, or in the image
    // (the stacked graphs in one column).
    void LayOutPainters(const RECT& rect, bool image, const std::function<void(IGraph*, const RECT&)>& put);
    // Every painter in the drawing order (amplitude, phase, waterfall, trends, orbit, polar,
    // stacked); null entries for those the view lacks.
    std::vector<IGraph*> AllPainters() const override;
    // The cursor mode applied (bar shown or hidden, painters placed, level 4 or 5); false
    // without data or when the bar cannot be changed.
    bool ApplyCursorMode(int mode) override;
    // What a moved cursor sets off, by view type.
    int CursorMoved(ICCursor* cursor);
    // The stacked-graph count in force.
    static int GetStackedCount();
    // The amplitude scale from 0 to the fixed maximum of the values' quantity; false when the
    // rule does not apply.
    bool ApplyFixedAmplitudeScale(CScale& scale);
    // The amplitude range the fitting would give for the line (fixed rule first).
    bool FitAmplitudeRange(IProviderOrdALine* line, CScale& scale);
    // The unions of the line list's ranges; false when no line gives one.
    bool GetLinesXRange(CScale& scale);
    // The union of the lines' x or value ranges, as the scale.
    bool GetLinesRange(CScale& scale, bool values);
    bool GetLinesYRange(CScale& scale);
    // The union of the trend providers' value ranges with the trend margin; false without.
    bool GetTrendValueRange(CScale& scale);
    bool GetTrendTimeRange(CScale& scale);
    // The fitted polar ranges: symmetric about 0, 1 % wider, both of the wider span.
    static bool FitPolarRanges(IProviderPolar* provider, CScale& x, CScale& y);
    // The filtered orbit's ranges: each widened to centre on the provider's centre, the narrower
    // given the wider span about its own centre.
    static bool FitOrbitRanges(IProviderPolar* provider, CScale& x, CScale& y);
    // The line the painter shows; null when it shows none.
    IProviderOrdALine* GetPainterLine(IGraph* painter);
    // The active line of the line list.
    IProviderOrdALine* GetActiveListLine();
    // The x cursor placed 10 % into the x scale at a data point of the line.
    void PlaceCursorInitially(IProviderOrdALine* line);
    // The trend unit of the view (3: display unit, 10: degree).
    k220::PhysicalUnit GetTrendUnit() const;
    // The trend painter is the N-trend painter (after the "SwitchStaticV2" switch).
    static bool UsesNTrendPainter();
    void SetOrderListDefaults();

    // --- Exports (GraphWnd_OrdACommands.cpp) ---
    // The order that the exports take: the cursor's while it is on, else the line's first.
    bool GetExportOrder(double& order);
    // "Pump 1-A" at order 2: "Pump_1_A_ORD[2]".
    static QString ProposeOrderFileName(const QString& cellName, double order);
    bool ExportOrderCsv();
    // 0 when the name dialog was cancelled or the values were not stored, else 1.
    int ExportOrderToApsCell();

    // ======== Members ========
    CCursorDynamic xCursor;
    CCursorDynPolar polarCursor;
    CGraphOrdA* amplitudePainter = nullptr; // owned
    IProviderOrdALine* amplitudeLine = nullptr;
    CGraphOrdA* phasePainter = nullptr; // owned
    IProviderOrdALine* phaseLine = nullptr;
    CGraphOrdAWaterfall* waterfallPainter = nullptr; // owned
    std::vector<IProviderOrdALine*> lineList;
    std::vector<CGraphOrdA*> stackedPainters; // owned
    std::vector<OrderEntry> orderList;
    CScale orbitXScale;
    CScale orbitYScale;
    CGraphPolar* orbitPainter = nullptr; // owned
    IProviderPolar* orbitProvider = nullptr;
    CCursorStatic trendCursor;
    CCursorStatPolar nTrendCursor;
    CGraphStatic* staticTrendPainter = nullptr; // owned
    std::vector<IProviderTrend*> staticTrendProviders;
    CGraphNStatic* nTrendPainter = nullptr; // owned
    std::vector<INTrendProvider*> nTrendProviders;
    IProviderPolar* polarProvider = nullptr;
    CScale polarXScale;
    CScale polarYScale;
    CScale polarRadiusScale;
    CGraphPolar* polarPainter = nullptr; // owned
    CScale xScale;
    CScale amplitudeScale;
    CScale phaseScale;
    CScale waterfallZScale;
    CScale trendTimeScale;
    std::vector<CScale*> trendScales; // owned
    CNUnitScales trendUnitScales;
    double contextX = 0;
    // The overlay of the last click, found again when a command works on it: the menu, a box
    // or a dialog lets an update rebuild the labels.
    COverlayRef contextOverlay;
    POINT contextPoint{0, 0};
    std::vector<CSimpleLabel*> speedLabels; // owned

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;

private:
    // --- Menu and commands (GraphWnd_OrdACommands.cpp) ---
    void ShowContextMenu();
    void SetDetectType(int type);
    void SetOrderDirection(int direction) override;
    void SetSortKey(int key) override;
    void AutoScaleActivePainter() override;
    void ToggleMachineLabels(int code);
    void SetPhaseType(int type);
    bool AddLabelAtClick();
    // The clicked overlay as a label, once the worker is idle; null when it is gone.
    CMovableLabel* ContextLabel();
    // Edits the clicked user label of the painter, looked up again after the dialog.
    bool EditLabel(IGraph* painter);
    bool DeleteLabelUnderMenu() override;
    bool DeleteAllUserLabels() override;
    bool SaveLabelAsUser();
    void ToggleSpeedLabel(IGraph* painter, POINT point);
    // --- Keys (GraphWnd_OrdACursor.cpp) ---
    void StepRecordsByKey(uint32_t key) override;
    void StepCellsByKey(uint32_t key) override;
    void StepCursorByKey(uint32_t key, IGraph* painter) override;
    // The number keys choose the polar plot's order.
    void OnOtherPainterKey(uint32_t key) override;
    bool CopiesWithLegend() const override;
    void SelectPolarOrderByKey(uint32_t key);
    // The trend scales rebuilt and recomputed (types 3 and 10); false when the union fails.
    bool ComputeTrendScales();
    void PlaceTrendCursor();
    void ResetTrendScales();
};
