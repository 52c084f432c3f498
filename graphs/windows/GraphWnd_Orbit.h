#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/windows/OrbitGraphWnd.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBuffer_Orbit;
class ICurbarItem;
class CGraphOrbitTime;
class CMovableLabel;
class COrbitTimeLine;
class CProviderCellOrbit;

// The graph window of orbit cells: one record of two probe channels at a time, as the X/Y orbit,
// either channel over time, or the orbit beside both time signals, with a dynamic polar cursor
// marking one sample. Scales, zoom, cursor bar, labels and printing are in
// GraphWnd_OrbitPicture.cpp, its menu items, commands and keys in GraphWnd_OrbitCommands.cpp; what
// it shares with the filtered-orbit window in OrbitGraphWnd.
class GraphWnd_Orbit : public OrbitGraphWnd<CBuffer_Orbit, CProviderCellOrbit> {
public:
    // --- Views ---
    static constexpr uint32_t ID_VIEW_ORBIT = 33796;
    static constexpr uint32_t ID_VIEW_TIME_A = 33803;
    static constexpr uint32_t ID_VIEW_TIME_B = 33804;
    static constexpr uint32_t ID_VIEW_ORBIT_AB = 33807;
    // --- Commands ---
    static constexpr uint32_t ID_LABEL_ADD = 33560;
    static constexpr uint32_t ID_LABEL_DELETE = 33564;
    static constexpr uint32_t ID_LABEL_EDIT = 33566;
    static constexpr uint32_t ID_LABEL_ADD_AT_CURSOR = 33639;
    static constexpr uint32_t ID_LABEL_TOGGLE_DISPLAY = 33641;
    static constexpr uint32_t ID_LABEL_DELETE_ALL = 33657;
    static constexpr uint32_t ID_OFFSET_ON = 34180;
    static constexpr uint32_t ID_OFFSET_OFF = 34181;
    static constexpr uint32_t ID_BEARING_ON = 34421;
    static constexpr uint32_t ID_BEARING_OFF = 34422;
    // OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 33;
    // The time painters' kinds.
    static constexpr int kTimePainterA = 4;
    static constexpr int kTimePainterB = 5;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_Orbit(GraphParams* params, I_Db* db);
    ~GraphWnd_Orbit() override;

    int GetGraphWndKind() const override { return kGraphWndOrbit; }

    // ======== The base's table ========
    void* CreateDataBuffer() override;
    int OnCopyToClipboard() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    int UpdateCursorBar() override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int FillCursorBar() override;
    int IsInteractiveView() override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SelectData() override;
    // The time painters' labels: those of their line.
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    // The orbit painter's labels: those of the orbit provider.
    int GetSeriesMovables(IDataProvider* series, std::vector<IMovable*>& list) override;
    using IGraphWnd::GetSeriesMovables;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;

    // ======== Views and painters (GraphWnd_Orbit.cpp) ========
    // The view by "ViewType": 1 to 5, else the program's; 4 without a buffer.
    int GetView() const override;
    // The three rectangles of "Orbit A B" in the painter area.
    static void SplitOrbitAB(const RECT& area, RECT& timeA, RECT& timeB, RECT& orbit);
    void PlacePainters() override;
    void FocusFirstPainter() override;
    void ResetAllScales() override;
    // The painter's provider: a time line or the orbit; null for another painter.
    COrbitTimeLine* GetPainterLine(IGraph* painter) const;
    bool IsOrbitPainter(IGraph* painter) const;

    // ======== Scales, cursor and labels (GraphWnd_OrbitPicture.cpp) ========
    // The fixed range -r .. r of "FixScaleY…" for values shown in their quantity's standard unit.
    int ApplyFixedScale(CScale& scale);
    // The orbit axes fitted to the provider's ranges.
    static void FitOrbitScales(CProviderCellOrbit* orbit, CScale& x, CScale& y);
    // A line's amplitude axis: the fixed range, else its values symmetric about its centre value.
    void FitAmplitudeScale(COrbitTimeLine* line, CScale& scale);
    int SetCursorModeAndBar(int mode);
    int AddOrbitLabelAtPoint(CProviderCellOrbit* orbit, IGraph* painter, POINT point);
    int AddTimeLabelAtPoint(COrbitTimeLine* line, IGraph* painter, POINT point);
    int AddOrbitLabelAtCursor(CProviderCellOrbit* orbit, bool ask);
    int AddTimeLabelAtCursor(COrbitTimeLine* line, bool ask);
    static QString OrbitLabelText(CProviderCellOrbit* orbit, double x, double y);
    static QString TimeLabelText(COrbitTimeLine* line, double x, double y);
    // The label dialog, run modally; the tests answer it.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Commands and keys (GraphWnd_OrbitCommands.cpp) ========
    void StepCursorByKey(uint32_t key) override;
    bool EditLabel(CMovableLabel* label, IGraph* painter);
    bool DeleteMenuLabel();
    bool DeleteAllUserLabels();
    void SetDisplayOption(int32_t GraphView::*item, int value);

    // ======== Members ========
    CGraphOrbitTime* timePainterA = nullptr; // owned
    CGraphOrbitTime* timePainterB = nullptr; // owned
    COrbitTimeLine* timeLineA = nullptr;
    COrbitTimeLine* timeLineB = nullptr;
    CScale amplitudeScaleA;
    CScale amplitudeScaleB;
    // The bar's orbit X and Y items, which the window keeps up with the cursor.
    ICurbarItem* orbitItemX = nullptr;
    ICurbarItem* orbitItemY = nullptr;

protected:
    std::span<const OrbitViewCommand> GetViewCommands() const override;
    bool OnWindowCommand(uint32_t command) override;
    std::vector<IGraph*> GetAllPainters() const override;
    void RenderPainters(platform::ui::Dc* memory, const RECT& area) override;
    void ClearProviders() override;
    // A new order or unit leaves the time axis as it is.
    void ResetValueScales() override;
    void OnDisplayUnitChanged() override;
    bool IsDrawnView(int view) const override;
    // A multi-record display steps through its loaded list.
    void StepRecord(int step) override;
    void ShowLabelMenu(CSimpleMenu& menu) override;
    void AppendDisplayMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) override;
};
