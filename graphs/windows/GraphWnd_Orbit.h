#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/CursorPolar.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CBuffer_Orbit;
class CCursorbar;
class ICurbarItem;
class CGraphOrbitTime;
class CGraphPolar;
class CMovableLabel;
class COrbitTimeLine;
class CProviderCellOrbit;

// The graph window of orbit cells: one record of two probe channels at a time, as the X/Y orbit,
// either channel over time, or the orbit beside both time signals, with a dynamic polar cursor
// marking one sample. Scales, zoom, cursor bar, labels and printing are in
// GraphWnd_OrbitPicture.cpp, the context menu, commands and keys in GraphWnd_OrbitCommands.cpp.
class GraphWnd_Orbit : public IGraphWnd {
public:
    // --- Views ---
    static constexpr uint32_t ID_VIEW_ORBIT = 33796;
    static constexpr uint32_t ID_VIEW_TIME_A = 33803;
    static constexpr uint32_t ID_VIEW_TIME_B = 33804;
    static constexpr uint32_t ID_VIEW_ORBIT_AB = 33807;
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_LABEL_ADD = 33560;
    static constexpr uint32_t ID_LABEL_DELETE = 33564;
    static constexpr uint32_t ID_LABEL_EDIT = 33566;
    static constexpr uint32_t ID_DISPLAY_UNIT = 33583;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_TIME = 33617;
    static constexpr uint32_t ID_SORT_SPEED = 33618;
    static constexpr uint32_t ID_SORT_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_LABEL_ADD_AT_CURSOR = 33639;
    static constexpr uint32_t ID_LABEL_TOGGLE_DISPLAY = 33641;
    static constexpr uint32_t ID_LABEL_DELETE_ALL = 33657;
    static constexpr uint32_t ID_DATA_SELECTION = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_SCALE_AUTO = 33707;
    static constexpr uint32_t ID_SCALE_FIXED = 33708;
    static constexpr uint32_t ID_OFFSET_ON = 34180;
    static constexpr uint32_t ID_OFFSET_OFF = 34181;
    static constexpr uint32_t ID_BEARING_ON = 34421;
    static constexpr uint32_t ID_BEARING_OFF = 34422;
    // OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 33;
    // The painter kinds.
    static constexpr int kOrbitPainter = 1;
    static constexpr int kTimePainterA = 4;
    static constexpr int kTimePainterB = 5;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_Orbit(GraphParams* params, I_Db* db);
    ~GraphWnd_Orbit() override;

    int GetGraphWndKind() const override { return kGraphWndOrbit; }

    // ======== The base's table ========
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
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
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
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override { return true; }
    void SelectData() override;
    // The time painters' labels: those of their line.
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    // The orbit painter's labels: those of the orbit provider.
    int GetSeriesMovables(IDataProvider* series, std::vector<IMovable*>& list) override;
    using IGraphWnd::GetSeriesMovables;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== Views and painters (GraphWnd_Orbit.cpp) ========
    // The view by "ViewType": 1 to 5, else the program's; 4 without a buffer.
    int GetView() const;
    // The client area less the cursor bar, and the three rectangles of "Orbit A B" in it.
    RECT GetPainterArea() const;
    static void SplitOrbitAB(const RECT& area, RECT& timeA, RECT& timeB, RECT& orbit);
    void PlacePainters();
    void FocusFirstPainter();
    // The view change; 0 when the cursor bar could not be made or removed.
    int ApplyViewType(int view);
    void ResetAllScales();
    // The scales again for a new record, unless "ScaleType" is fixed.
    void ResetScalesForRecord();
    // The bar object, made again after a cursor switched off let it go.
    CCursorbar* GetCursorbar();
    CBuffer_Orbit* GetBuffer() const { return buffer; }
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
    void ShowContextMenu();
    void StepCursorByKey(uint32_t key);
    void StepRecordByKey(uint32_t key);
    bool EditLabel(CMovableLabel* label, IGraph* painter);
    bool DeleteMenuLabel();
    bool DeleteAllUserLabels();
    void SetDisplayOption(int32_t GraphView::*item, int value);
    void SetSortDirection(int direction);
    void SetSortKey(int key);

    // ======== Members ========
    CCursorDynPolar cursor{true};
    CGraphPolar* orbitPainter = nullptr;     // owned
    CGraphOrbitTime* timePainterA = nullptr; // owned
    CGraphOrbitTime* timePainterB = nullptr; // owned
    CProviderCellOrbit* orbitProvider = nullptr;
    COrbitTimeLine* timeLineA = nullptr;
    COrbitTimeLine* timeLineB = nullptr;
    CScale timeScale;
    CScale amplitudeScaleA;
    CScale amplitudeScaleB;
    CScale orbitXScale;
    CScale orbitYScale;
    POINT menuPoint{0, 0};
    IMovable* menuOverlay = nullptr;
    IGraph* commandPainter = nullptr;
    // The bar's orbit X and Y items, which the window keeps up with the cursor.
    ICurbarItem* orbitItemX = nullptr;
    ICurbarItem* orbitItemY = nullptr;
    CBuffer_Orbit* buffer = nullptr; // owned
    // Guards the borrowed providers, which the worker replaces.
    mutable QRecursiveMutex providerLock;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
};
