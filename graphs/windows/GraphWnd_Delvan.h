#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/OverlayRef.h"

#include <QRecursiveMutex>

#include <cstdint>
#include <mutex>
#include <vector>

class CBuffer_Delvan;
class CGraphDelvan;
class CGraphNStatic;
class CMovableLegend;
class IDataProvider;
class INTrendProvider;

// The fault-source window: the result of one fault-source record as the dashboard (view 1),
// the dashboard above the trend of the chosen indicator over all records (view 2), or the
// trends of all indicators with their legend, cursor and cursor bar (view 3).
class GraphWnd_Delvan : public IGraphWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_Y_AXIS_UNIT = 33583;
    static constexpr uint32_t ID_NEXT_LINE = 34007;
    static constexpr uint32_t ID_PREVIOUS_LINE = 34008;
    static constexpr uint32_t ID_VIEW_DELVAN = 34055;
    static constexpr uint32_t ID_VIEW_DELVAN_TREND = 34057;
    static constexpr uint32_t ID_VIEW_TREND = 34048;
    // The image of the view entries in the ribbon's list.
    static constexpr int kViewImage = 29;
    // The painter number of the trend painter.
    static constexpr int kTrendPainter = 2;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_Delvan(GraphParams* params, I_Db* db);
    ~GraphWnd_Delvan() override;

    int GetGraphWndKind() const override { return kGraphWndDelvan; }

    // ======== The base's operations ========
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
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    int CheckForNewData(int flag) override;
    intptr_t OnPainterRequest(uintptr_t code, intptr_t lParam) override;
    intptr_t OnLegendItemClicked(uintptr_t index, intptr_t lParam) override;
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
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void AutoScale() override;
    bool CanUseRecordCommands() const override { return false; }
    void ChangeDisplayUnit() override;
    bool HasCursor() const override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override { return true; }
    void SelectData() override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    // The trend painter's overlays: the legend in view 3.
    std::vector<IMovable*> GetLineMovables() override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return buffer ? 1 : 0; }
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== Views, painters, legend (GraphWnd_Delvan.cpp) ========
    // The stored view 1 to 3, else the program's ("Delvan_Graph_v2" / "ViewType", 1 by default).
    int GetViewType() const;
    // The client area below a shown cursor bar.
    RECT GetPainterArea() const;
    void PlacePainters();
    void FocusFirstPainter();
    // The trend providers among the window's providers, in order.
    std::vector<INTrendProvider*> GetTrendProviders() const;
    // The legend of the trend lines made anew; 1 in views 1 to 3.
    int BuildLegend();
    // The cursor moves to the active line's point at the current record's time.
    void PlaceCursorAtRecord();
    // Binds the trend providers, scales, view, cursor and stop flag to the trend painter; with
    // setCursor the cursor is switched on first. 0 when stopped.
    int SetUpTrendPainter(CGraphNStatic* painter, const std::vector<INTrendProvider*>& trends,
                          bool setCursor);

    // ======== Commands, keys, navigation (GraphWnd_DelvanCommands.cpp) ========
    void ShowContextMenu();
    // The next (+1) or previous (-1) trend line becomes active; level 2.
    void StepTrendLine(int step);
    // The current record moves by the step; the cursor bar is rebuilt in views 1 to 3.
    void StepRecord(int step);

    // ======== Members ========
    CBuffer_Delvan* buffer = nullptr;      // owned
    std::vector<IGraph*> painters;         // owned, in creation order
    std::vector<IDataProvider*> providers; // borrowed from the buffer
    // The worker swaps the list in whole under providerLock; the GUI thread reads it under it.
    // Never held while waiting for the worker.
    mutable QRecursiveMutex providerLock;
    CNUnitScales unitScales;
    CScale timeScale;
    CCursorStatPolar cursor;
    int64_t menuPoint = 0;
    // The overlay of the last click, found again when the menu is built.
    COverlayRef menuOverlay;
    CMovableLegend* legend = nullptr; // owned

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    template <class Painter> Painter* MakePainter(const RECT& area, int code);
};
