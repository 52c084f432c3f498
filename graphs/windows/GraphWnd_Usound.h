#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/OverlayRef.h"

#include <QRecursiveMutex>

#include <memory>
#include <mutex>
#include <vector>

class CBuffer_Usound;
class CGraphNStatic;
class CMovableLegend;
class INTrendProvider;

// The graph window of ultrasound cells: the level of their readings (upper graph) and their
// shock factor (lower graph) as trends over one time (or record order) axis, one series per
// cell in each graph. The value axes come from one scale per physical unit. No user labels,
// no unit change and no export.
class GraphWnd_Usound : public IGraphWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_AXIS_ORDER = 33595;
    static constexpr uint32_t ID_AXIS_DATE_TIME = 34046;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_LIMITS_OFF = 34029;
    static constexpr uint32_t ID_LIMITS_LINES = 34030;
    static constexpr uint32_t ID_VIEW_LEVEL_SHOCK = 34170;
    // The painter kinds of the two graphs.
    static constexpr int kLevelPainter = 1;
    static constexpr int kShockPainter = 2;

    GraphWnd_Usound(GraphParams* params, I_Db* db);
    ~GraphWnd_Usound() override;

    int GetGraphWndKind() const override { return kGraphWndUsound; }

    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    int OnCopyToClipboard() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int reset) override;
    int CheckForNewData(int reload) override;
    int AlignTime() override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    int GetLegendPosition() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    int GetTrendValues(std::vector<double>& values) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool) override {}
    void ChangeDisplayUnit() override {}
    void AddCursorMarks() override {}
    void SetDisplayMode(int) override {}
    bool GetShowMarks() const override { return false; }
    bool CanUseRecordCommands() const override { return false; }
    bool CanChangeUnit() const override { return false; }
    bool HasCursor() const override { return false; }
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return buffer ? 1 : 0; }
    void CreatePainters() override;
    int ValidateViewMode() override { return 1; }
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // The legend of the cells (built once, with at least two cells) for the upper graph.
    int GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
        return GetSeriesMovables(series, list);
    }
    // The cursor mode m (0 off), the bar made, emptied or destroyed for it; false without data
    // or when the bar cannot be changed.
    bool ApplyCursorMode(int mode);
    // The painters over the two halves of the area below the cursor bar.
    void PlacePainters();
    // "Grid" of the view: 1 to 4, any other value 4.
    int GetGrid() const;
    // "LimitViewType": 2 off, 3 lines.
    int GetLimitView() const;

    // The union of the series' x ranges; false when none has one.
    static bool GetSeriesTimeRange(const std::vector<INTrendProvider*>& series, CScale& range);
    // The union of their value ranges with the margin (from 0 when nothing is negative), and
    // the unit of the first series with a defined one; false when none has a range.
    static bool GetSeriesValueRange(const std::vector<INTrendProvider*>& series, CScale& range,
                                    k220::PhysicalUnit& unit);

    CBuffer_Usound* buffer = nullptr; // owned
    CCursorStatPolar cursor;
    CScale timeScale;
    CNUnitScales unitScales;
    std::vector<CGraphNStatic*> painters; // owned: the level painter, then the shock painter
    std::vector<INTrendProvider*> levelSeries;
    std::vector<INTrendProvider*> shockSeries;
    // The worker swaps both lists in whole under seriesLock; the GUI thread reads them under it.
    // Never held while waiting for the worker.
    mutable QRecursiveMutex seriesLock;
    POINT menuPoint{0, 0};
    // The right-clicked overlay, held by its place: a reload may make the painters again.
    COverlayRef menuItem;
    std::unique_ptr<CMovableLegend> legend;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The area below the cursor bar in widget coordinates, cut into the upper and lower half.
    std::vector<QRect> GetPainterRects() const;
    void ShowContextMenu();
    void BuildLegend();
    // The number of buffer entries with a cell.
    int GetCellCount() const;
    // Shift with Up or Down: the next or previous cell's series become active.
    void StepActiveCell(uint32_t key);
    // Left and Right: the cursor to the previous or next point of the first level series.
    void StepCursor(uint32_t key);
    void SetLegendPosition(int code);
};
