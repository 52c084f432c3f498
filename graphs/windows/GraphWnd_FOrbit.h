#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/BufferFOrbit.h"
#include "graphs/data/CursorPolar.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <vector>

class CCursorbar;
class CGraphOrdA;
class CGraphPolar;

// The graph window of filtered-orbit cells: the orbit of one record rebuilt from the orders the
// user ticks in the cursor bar (view 1), the amplitudes of both channels over the orders (view 2)
// or their amplitudes and phases (view 3). The menu, commands and keys are in
// GraphWnd_FOrbitCommands.cpp.
class GraphWnd_FOrbit : public IGraphWnd {
public:
    // --- Views ---
    static constexpr uint32_t ID_VIEW_FILTERED_ORBIT = 34126;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE = 33736;
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_DISPLAY_UNIT = 33583;
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_0P = 33601;
    static constexpr uint32_t ID_DETECT_PP = 33602;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_TIME = 33617;
    static constexpr uint32_t ID_SORT_SPEED = 33618;
    static constexpr uint32_t ID_SORT_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DATA_SELECTION = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_SCALE_AUTO = 33707;
    static constexpr uint32_t ID_SCALE_FIXED = 33708;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    // The painter kinds.
    static constexpr int kOrbitPainter = 1;
    static constexpr int kAmplitudePainter = 2;
    static constexpr int kPhasePainter = 3;

    GraphWnd_FOrbit(GraphParams* params, I_Db* db);
    ~GraphWnd_FOrbit() override;

    int GetGraphWndKind() const override { return kGraphWndFilteredOrbit; }

    // ======== The base's table ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    void AddGridLinesMenu(CSimpleMenu* menu, int current) override;
    int OnCopyToClipboard() override;
    void StartGraph() override;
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
    int CheckForNewData(int reload) override;
    int AlignTime() override;
    void SetCursorValue(double time) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    void AlignCursor() override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int IsInteractiveView() override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    bool CanUseRecordCommands() const override { return false; }
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool HasCursor() const override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override { return true; }
    void SelectData() override;
    // An order box changed: the provider takes the list.
    void OnCursorChanged(ICCursor* cursor) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return 1; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== The window's own operations ========
    // "ViewType" 1 to 3, else 1.
    int GetView() const;
    RECT GetPainterArea() const;
    // The painters' rectangles of the view in the area, in the order they are made.
    std::vector<RECT> GetPainterRects(const RECT& area) const;
    // The view's painters in that order (filtered orbit; amplitude A, B; or amplitude A, phase A,
    // amplitude B, phase B).
    std::vector<IGraph*> ViewPainters() const;
    void PlacePainters();
    int ApplyViewType(int view);
    void ResetAllScales();
    // The bar object, made again after a cursor switched off let it go.
    CCursorbar* GetCursorbar();
    CBuffer_FOrbit* GetBuffer() const { return buffer; }
    static bool FitFilteredOrbitScales(IProviderPolar* provider, CScale& x, CScale& y);

    // --- Commands (GraphWnd_FOrbitCommands.cpp) ---
    void ShowContextMenu();
    void SetDetectionType(int type);
    void SetPhaseType(int type);
    void SetSortDirection(int direction);
    void SetSortKey(int key);
    void StepRecordByKey(uint32_t key);

    // ======== Members ========
    CCursorDynPolar cursor{true};
    std::vector<FOrbitOrderItem> orderList;
    CGraphPolar* orbitPainter = nullptr; // owned
    CProviderFOrbit* orbitProvider = nullptr;
    CScale timeScale;
    CScale orbitXScale;
    CScale orbitYScale;
    CGraphOrdA* amplitudePainterA = nullptr; // owned
    CGraphOrdA* amplitudePainterB = nullptr; // owned
    CGraphOrdA* phasePainterA = nullptr;     // owned
    CGraphOrdA* phasePainterB = nullptr;     // owned
    CProviderFOOrdAmpl* amplitudeA = nullptr;
    CProviderFOOrdAmpl* amplitudeB = nullptr;
    CProviderFOOrdPhase* phaseA = nullptr;
    CProviderFOOrdPhase* phaseB = nullptr;
    CScale amplitudeScale;
    CScale phaseScale;
    CScale orderScale;
    POINT menuPoint{0, 0};
    IMovable* menuOverlay = nullptr;
    IGraph* commandPainter = nullptr;
    bool noFocus = false;
    CBuffer_FOrbit* buffer = nullptr; // owned
    mutable QRecursiveMutex providerLock;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
};
