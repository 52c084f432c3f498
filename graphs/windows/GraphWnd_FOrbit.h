#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferFOrbit.h"
#include "graphs/windows/OrbitGraphWnd.h"

#include <QString>

#include <cstdint>
#include <vector>

class CGraphOrdA;

// The graph window of filtered-orbit cells: the orbit of one record rebuilt from the orders the
// user ticks in the cursor bar (view 1), the amplitudes of both channels over the orders (view 2)
// or their amplitudes and phases (view 3). Its commands and menu items are in
// GraphWnd_FOrbitCommands.cpp; what it shares with the orbit window in OrbitGraphWnd.
class GraphWnd_FOrbit : public OrbitGraphWnd<CBuffer_FOrbit, CProviderFOrbit> {
public:
    // --- Views ---
    static constexpr uint32_t ID_VIEW_FILTERED_ORBIT = 34126;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE = 33736;
    // --- Commands ---
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_0P = 33601;
    static constexpr uint32_t ID_DETECT_PP = 33602;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    // The order painters' kinds.
    static constexpr int kAmplitudePainter = 2;
    static constexpr int kPhasePainter = 3;

    GraphWnd_FOrbit(GraphParams* params, I_Db* db);
    ~GraphWnd_FOrbit() override;

    int GetGraphWndKind() const override { return kGraphWndFilteredOrbit; }

    // ======== The base's table ========
    void* CreateDataBuffer() override;
    void AddGridLinesMenu(CSimpleMenu* menu, int current) override;
    int OnCopyToClipboard() override;
    void StartGraph() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int FillCursorBar() override;
    int IsInteractiveView() override;
    // Without a cursor in the filtered orbit.
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    bool CanUseRecordCommands() const override { return false; }
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SelectData() override;
    // An order box changed: the provider takes the list.
    void OnCursorChanged(ICCursor* cursor) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return 1; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;

    // ======== The window's own operations ========
    // "ViewType" 1 to 3, else 1.
    int GetView() const override;
    // The painters' rectangles of the view in the area, in the order they are made.
    std::vector<RECT> GetPainterRects(const RECT& area) const;
    // The view's painters in that order (filtered orbit; amplitude A, B; or amplitude A, phase A,
    // amplitude B, phase B).
    std::vector<IGraph*> ViewPainters() const;
    void PlacePainters() override;
    void FocusFirstPainter() override;
    void ResetAllScales() override;
    static bool FitFilteredOrbitScales(IProviderPolar* provider, CScale& x, CScale& y);

    // --- Commands (GraphWnd_FOrbitCommands.cpp) ---
    void SetDetectionType(int type);
    void SetPhaseType(int type);

    // ======== Members ========
    std::vector<FOrbitOrderItem> orderList;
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

protected:
    std::span<const OrbitViewCommand> GetViewCommands() const override;
    bool OnWindowCommand(uint32_t command) override;
    std::vector<IGraph*> GetAllPainters() const override;
    void RenderPainters(platform::ui::Dc* memory, const RECT& area) override;
    void ClearProviders() override;
    // View 1 keeps its order boxes in the bar.
    bool NeedsCursorBar() const override;
    void OnViewTypeSet() override;
    void AppendViewMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) override;
    void AppendDisplayMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) override;
};
