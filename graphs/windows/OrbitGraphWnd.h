#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/OverlayRef.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class CBuffer_FOrbit;
class CBuffer_Orbit;
class CCursorbar;
class CGraphPolar;
class CProviderCellOrbit;
class CProviderFOrbit;
class CZoomDlg;

// A view command of a window's menu and the view it shows.
struct OrbitViewCommand {
    uint32_t command;
    int view;
};

// The base of the orbit and filtered-orbit windows: one record of two probe channels at a time
// from a record buffer, an orbit painter among the view's painters, a dynamic polar cursor and
// a cursor bar above the painters. It answers what both windows answer alike, and runs the view
// change, the reload, the record steps, the shared commands and the context menu's frame; each
// window makes its buffer, its painters and its views and adds its own menu items.
template <class Buffer, class OrbitProvider> class OrbitGraphWnd : public IGraphWnd {
public:
    // --- Commands both windows' menus send ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_DISPLAY_UNIT = 33583;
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
    // The orbit painter's kind.
    static constexpr int kOrbitPainter = 1;

    // Null parameters or database give a window that only builds its members.
    OrbitGraphWnd(GraphParams* params, I_Db* db);
    ~OrbitGraphWnd() override;

    // ======== The base's table ========
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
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
    int WriteGraphParams() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool HasCursor() const override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override { return true; }
    void RefreshPainters(bool now) override;
    void DrawPainterOverlays() override;

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== The family's operations ========
    // The window's view; each window reads its own range and default.
    virtual int GetView() const = 0;
    // The client area less the cursor bar.
    RECT GetPainterArea() const;
    virtual void PlacePainters() = 0;
    // The view's first painter takes the focus.
    virtual void FocusFirstPainter() = 0;
    // The view change; 0 when the cursor bar could not be made or removed.
    int ApplyViewType(int view);
    virtual void ResetAllScales();
    // The scales again for a new record, unless "ScaleType" is fixed.
    void ResetScalesForRecord();
    // The bar object, made again after a cursor switched off let it go.
    CCursorbar* GetCursorbar();
    Buffer* GetBuffer() const { return buffer; }
    void ShowContextMenu();
    // The clicked overlay once the worker is idle; null when an update took it away.
    IMovable* MenuOverlay() {
        WaitUntilIdle();
        return menuOverlay.Get();
    }
    void SetSortDirection(int direction);
    void SetSortKey(int key);
    void StepRecordByKey(uint32_t key);
    // Left and right move the cursor where the window has a cursor to move.
    virtual void StepCursorByKey(uint32_t) {}

    // ======== Members ========
    CCursorDynPolar cursor{true};
    CGraphPolar* orbitPainter = nullptr; // owned
    OrbitProvider* orbitProvider = nullptr;
    CScale timeScale;
    CScale orbitXScale;
    CScale orbitYScale;
    POINT menuPoint{0, 0};
    // The overlay of the last right click, found again when a command works on it: the menu
    // and the boxes it opens let an update rebuild the labels.
    COverlayRef menuOverlay;
    IGraph* commandPainter = nullptr;
    // A view change that leaves the focus where it is (the start of the filtered orbit).
    bool noFocus = false;
    Buffer* buffer = nullptr; // owned
    // Guards the borrowed providers, which the worker replaces.
    mutable QRecursiveMutex providerLock;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;

    // A sub-menu that lives until the context menu was shown.
    using SubMenuMaker = std::function<CSimpleMenu&()>;

    // ======== What each window adds ========
    // The view commands of the window's menu.
    virtual std::span<const OrbitViewCommand> GetViewCommands() const = 0;
    // A command of the window's own; false for one the family handles.
    virtual bool OnWindowCommand(uint32_t command) = 0;
    // Every painter the window may have, in the order they are refreshed.
    virtual std::vector<IGraph*> GetAllPainters() const = 0;
    // The view's painters printed into the area of the memory picture.
    virtual void RenderPainters(platform::ui::Dc* memory, const RECT& area) = 0;
    // The providers forgotten, under the lock.
    virtual void ClearProviders();
    // The scales a new record order or display unit fits again.
    virtual void ResetValueScales() { ResetAllScales(); }
    // The display unit was changed and taken.
    virtual void OnDisplayUnitChanged() {}
    // The view's bar: the cursor's values, or more where the window keeps items without a cursor.
    virtual bool NeedsCursorBar() const { return HasCursor(); }
    // The buffer took the new view type.
    virtual void OnViewTypeSet() {}
    // The view draws a record: a new record updates it.
    virtual bool IsDrawnView(int) const { return true; }
    // The active record moves by step.
    virtual void StepRecord(int step);
    // The menu of a label under the mouse; nothing where the window keeps no labels.
    virtual void ShowLabelMenu(CSimpleMenu&) {}
    // The items after "Y axis unit" and those after "Zoom".
    virtual void AppendViewMenuItems(CSimpleMenu&, const SubMenuMaker&) {}
    virtual void AppendDisplayMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) = 0;

    // ======== Helpers of the windows ========
    // Ends the worker, then the painters and the buffer go: each window's destructor.
    void CloseWindowData();
    static void InitScales(std::initializer_list<CScale*> scales);
    // A new painter made a child in the rectangle of the client area, or one moved there.
    void CreatePainterAt(IGraph* painter, const RECT& rect);
    void MovePainterTo(IGraph* painter, const RECT& rect);
    template <class P> void DestroyPainter(P*& painter) {
        if (!painter)
            return;
        if (activePainter == painter)
            activePainter = nullptr;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }
    void EmptyCursorBar();
    // The bar when it exists and is empty (after a rebuild request it is emptied first); null
    // when there is nothing to fill. The end fits the bar when items were added.
    CCursorbar* BeginCursorBarFill();
    int EndCursorBarFill(bool built);
    // The dynamic cursor at x: moved while on, else switched on there.
    int FollowCursorPosition(double x);
    // The fitted time axis and the orbit painter given its provider, scales, view and cursor.
    void FitTimeScaleToOrbit();
    void BindOrbitPainter(GraphView* view);
    // The zoom dialog's X/Y page of the orbit, the proposals fitted to the painter's aspect.
    void AddOrbitZoomPage(CZoomDlg& dialog, CScale& proposalX, CScale& proposalY, unsigned* mode);
};

extern template class OrbitGraphWnd<CBuffer_Orbit, CProviderCellOrbit>;
extern template class OrbitGraphWnd<CBuffer_FOrbit, CProviderFOrbit>;
