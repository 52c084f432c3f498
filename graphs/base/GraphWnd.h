#pragma once

#include "controls/DbGraphWnd.h"
#include "core/I_InfoWnd.h"
#include "graphs/base/CursorBar.h"
#include "graphs/base/CursorOwner.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/base/TabWnd.h"
#include "platform/ui/Wnd.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDataCell;
class CDBTree;
class CLBDataList;
class CSimpleMenu;
class GraphParams;
class GraphView;
class I_Db;
class ICCursor;
class IDataProvider;
class IGraph;
class IGraphHost;
class IGraphTabPage;
class IMovable;
class INTrendProvider;
class QPainter;
class QPrinter;
struct StrIntPair;

// One entry of the ribbon's cursor list: the cursor mode and its text.
struct GraphCursorMode {
    int mode = 0;
    QString text;
};

// One entry of the ribbon's view-type list.
struct GraphViewTypeItem {
    QString text;
    int view = 0;
    uint32_t command = 0;
    int image = 0;
};

// The manual-reset event that wakes a graph window's update worker.
class GraphWorkerEvent {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_signalled = true;
        }
        m_cv.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_signalled = false;
    }
    // Waits without limit until signalled, then resets.
    void WaitAndReset() {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_cv.wait(guard, [this] { return m_signalled; });
        m_signalled = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

// The base of every graph window: a captioned, sizable child of a graph tab page that draws
// its own frame in margins around its client area, shows the data of one or more cells
// through a data buffer and painter children, and loads and draws on an update worker of its
// own in levels 2 to 6. Derived windows supply the buffer, the painters and the behaviour of
// their kind through the virtual operations; the base's bodies are those of a window that
// offers nothing.
//
// The window is made with new, created as a child of its page, started with StartGraph and
// deletes itself after its window is destroyed.
class IGraphWnd : public platform::ui::Wnd<QWidget>,
                  public ITabWnd,
                  public I_InfoWnd,
                  public IDbGraphWnd,
                  public ICursorOwner {
    DECLARE_MESSAGE_MAP()
public:
    using RECT = platform::ui::RECT;
    using POINT = platform::ui::POINT;

    // --- Private messages ---
    static constexpr uint32_t WM_FILL_CURSOR_BAR = 1224;
    static constexpr uint32_t WM_CLEAR_CURSOR_BAR = 1225;
    static constexpr uint32_t WM_REFRESH_CAPTION = 1226;
    static constexpr uint32_t WM_PAINTER_REQUEST = 1227;
    static constexpr uint32_t WM_LEGEND_ITEM_CLICKED = 1228;
    // Posted by a painter whose images were made anew on the GUI thread.
    static constexpr uint32_t WM_IMAGES_REPLACED = 1229;

    // --- Common commands ---
    static constexpr uint32_t ID_MOVE_TO_BACK = 33396;
    static constexpr uint32_t ID_MOVE_TO_FRONT = 33761;
    static constexpr uint32_t ID_MOVE_BACKWARD = 33763;
    static constexpr uint32_t ID_MOVE_FORWARD = 33764;
    static constexpr uint32_t ID_GRID_NONE = 33544;
    static constexpr uint32_t ID_GRID_HORIZONTAL = 33549;
    static constexpr uint32_t ID_GRID_VERTICAL = 33550;
    static constexpr uint32_t ID_GRID_COMPLETE = 33551;
    static constexpr uint32_t ID_COPY_TO_CLIPBOARD = 33569;
    static constexpr uint32_t ID_SAVE_AS_IMAGE = 33630;
    static constexpr uint32_t ID_PRINT = 33632;
    static constexpr uint32_t ID_CLOSE = 33581;
    static constexpr uint32_t ID_SET_CAPTION = 34411;
    // Legend positions.
    static constexpr uint32_t ID_LEGEND_RIGHT_TOP = 33790;
    static constexpr uint32_t ID_LEGEND_RIGHT_MIDDLE = 33791;
    static constexpr uint32_t ID_LEGEND_CENTER_TOP = 33789;
    static constexpr uint32_t ID_LEGEND_LEFT_TOP = 33809;
    static constexpr uint32_t ID_LEGEND_OTHER = 34157;
    static constexpr uint32_t ID_LEGEND_OFF = 33792;
    // Cursor modes 0 to 9 ("None" ... "Delta P-P").
    static constexpr uint32_t kCursorModeCommands[10] = {33555, 33556, 33579, 33572, 33574,
                                                         33576, 33578, 33697, 33700, 33701};
    // The longest user caption.
    static constexpr int kMaxCaptionLength = 100;
    // The close box: the last pixels of the caption band.
    static constexpr int kCloseBoxWidth = 40;
    static constexpr int kMinTrackWidth = 150;
    static constexpr int kMinTrackHeight = 60;
    // The type of a graph window in the page's stored layout.
    static constexpr int32_t kProtocolTypeGraph = 3;

    // Stores the parameters (owned) and the database (not owned) and starts the update
    // worker, which waits until StartGraph.
    IGraphWnd(GraphParams* params, I_Db* db);
    ~IGraphWnd() override;

    QWidget* GetTabWidget() override { return this; }

    // ======== The virtual operations, in the order of the window's table ========
    // The derived window's data buffer, kept as its first own member; null: no buffer.
    virtual void* CreateDataBuffer() { return nullptr; }
    virtual void DeleteDataBuffer() {}
    // WM_SIZE, in client pixels.
    virtual void OnSize(int type, int cx, int cy);
    virtual void AddGridLinesMenu(CSimpleMenu* menu, int current);
    virtual int OnCopyToClipboard() { return 0; }
    // "Save As Image" and "Print" (GraphWndFrame.cpp).
    virtual bool SaveImageAs();
    virtual int PrintGraph();
    virtual void StartGraph();
    bool UsesDataCell(CDataCell* cell) const override;
    virtual bool GetMaxSeverity(int* out);
    CDataCell* GetActiveDataCell() const override { return nullptr; }
    bool CanSetGridLines() const override { return true; }
    bool CanAutoScale() const override { return true; }
    virtual bool CanUseUnitCommand() const { return true; }
    bool CanChangeCursor() const override { return true; }
    bool CanSetRows() const override { return false; }
    virtual void SetRows() {}
    virtual IGraph* GetActivePainter() { return nullptr; }
    virtual void DestroyPainters() {}
    virtual void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable);
    virtual void OnPainterLButtonDown(uint32_t flags, POINT point);
    virtual void OnPainterLButtonUp(uint32_t flags, POINT point, IGraph* painter);
    virtual void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable);
    virtual void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter);
    virtual void OnPainterMouseMove(uint32_t flags, POINT point);
    virtual int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter);
    virtual int UpdateCursorBar();
    // The window's cursors call it on every notifying change.
    void RefreshCursorBar() override { UpdateCursorBar(); }
    virtual int OnCursorBarEdited(double value);
    virtual int ReloadData(int reloadBuffer, int resetView);
    virtual int CheckForNewData(int flag);
    virtual void ResetViewParams();
    virtual intptr_t OnClearCursorBarMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnFillCursorBarMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnRefreshCaptionMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnPainterRequest(uintptr_t code, intptr_t lParam);
    virtual intptr_t OnLegendItemClicked(uintptr_t index, intptr_t lParam);
    intptr_t OnImagesReplaced(uintptr_t, intptr_t);
    virtual int AlignTime();
    void SetCursorValue(double x) override { (void)x; }
    bool GetCursorValue(double* out) const override;
    virtual bool GetCursorRecordInfo(int* record, double* speed, double* time);
    virtual void RefreshCaption();
    virtual void AlignCursor() {}
    virtual int AdoptCursor(ICCursor* cursor, IGraphWnd* source);
    virtual int SetDynamicCursorPosition(double x, IGraphWnd* source);
    virtual void OnNcLButtonDblClk();
    bool CanSetAsReference() const override { return false; }
    virtual int SetAsReference() { return 0; }
    virtual void RefreshPaintersNow() {}
    virtual bool IsSpectrogramMode() { return false; }
    virtual int GetRowCount();
    virtual bool ApplyRecordSelection(const std::vector<int>& records);
    // The record selection's counts: the selected records and all records.
    virtual bool IsRecordSelected(int* selected, int* total);
    virtual int SaveGraphParams();
    virtual int WriteGraphParams() { return 0; }
    virtual int FillCursorBar() { return 0; }
    // FillCursorBar, then the bar's items in as many rows as its width needs.
    void FillCursorBarInRows();
    virtual void RebuildCursorBar();
    virtual void NotifyCursorChanged();
    virtual int GetLegendPosition() { return 0; }
    virtual bool GetSeriesLabel(int record, QString* out);
    virtual void GetCaptionTexts(QString* title, QString* subtitle);
    virtual void OnCursorRecordKey(uint32_t key);
    virtual int IsInteractiveView() { return 0; }
    virtual int PainterShowsActiveSeries(IGraph* painter);
    virtual int ActivatePainterSeries(IGraph* painter);
    virtual int GetCursorModes(std::vector<GraphCursorMode>& modes);
    // The x-axis units offered, as (text, command id).
    virtual int GetLayerTexts(std::vector<StrIntPair>& texts);
    bool HasData() const override { return false; }
    virtual int GetCurrentRecords(std::vector<int>& records);
    virtual int GetTrendValues(std::vector<double>& values);
    virtual GraphView* GetViewParams() { return nullptr; }
    virtual void SetGridLines(int mode);
    bool CanZoom() const override { return CanAutoScale() && HasData(); }
    virtual void ShowZoomDialog() {}
    virtual void AutoScale() {}
    virtual void SetShowMarks(bool show);
    bool CanUseRecordCommands() const override { return true; }
    bool GetShowMarks() const override { return false; }
    bool CanChangeUnit() const override { return CanUseUnitCommand() && HasData(); }
    virtual void ChangeDisplayUnit() {}
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool CanChangeXUnit() const override { return false; }
    virtual void ShowXUnitMenu() {}
    bool HasCursor() const override { return false; }
    virtual void AddCursorMarks() {}
    virtual void SetCursorMode(int mode);
    virtual int Reserved() { return 0; }
    virtual void GetViewTypeItems(std::vector<GraphViewTypeItem>& items);
    virtual void SetDisplayMode(int mode);
    // The ribbon's Graph Type entries are the window's view types: (command, view).
    void GetDynamicMenuEntries(std::vector<GraphMenuEntry>& entries) override;
    void SelectDynamicMenuEntry(const GraphMenuEntry& entry) override;
    bool CanSelectData() const override { return false; }
    virtual void SelectData() {}
    virtual int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list);
    virtual std::vector<IMovable*> GetExtraMovables() { return {}; }
    virtual void* GetMarks() { return nullptr; }
    // The ribbon's Delete All User follows the window's own marks.
    bool HasDeletableMarks() const override { return const_cast<IGraphWnd*>(this)->GetMarks() != nullptr; }
    virtual void DeleteAllMarks() {}
    virtual void PlaySignal(int loop, double speedFactor);
    virtual DistinctColorList* GetColorList() { return &colors; }
    virtual void RefreshPainters(bool now);
    // The update levels, run on the worker (never a blocking call to the GUI thread).
    virtual int LoadGraphData() { return 0; }
    virtual int PrepareGraphData() { return 0; }
    virtual void CreatePainters() {}
    virtual int ValidateViewMode() { return 0; }
    virtual int AssignPainterData() { return 0; }
    virtual int DrawPainters() { return 0; }
    virtual void DrawPainterOverlays() {}
    virtual void DrawExtras() {}
    virtual void OnFirstUpdateDone() {}

    // --- Operations the other kinds of window add, with their neutral bodies ---
    // The graph cursor a painter shows was released.
    virtual void OnPainterCursorReleased(ICCursor* cursor);
    // A cursor bar edit moved the cursor (null: a display option of the bar changed).
    virtual void OnCursorChanged(ICCursor* cursor) { (void)cursor; }
    virtual void MarkDirtyAndCompose() {}
    virtual bool IsMultiRecordView() { return false; }
    virtual bool IsPainterSelected(IGraph* painter);
    virtual void SelectPainter(IGraph* painter);
    virtual bool IsPainterPerSeries() { return false; }
    virtual int CollectLineMovables(std::vector<IMovable*>& list);
    virtual std::vector<IMovable*> GetLineMovables() { return {}; }
    // The window's movable overlays of one series or provider; 0 when it has none.
    virtual int GetSeriesMovables(IDataProvider* series, std::vector<IMovable*>& list) {
        (void)series;
        (void)list;
        return 0;
    }
    // Appends the window's movable overlays of an N-trend series (labels, legend, limits); 0
    // when the window has none to give.
    virtual int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
        (void)series;
        (void)list;
        return 0;
    }
    virtual QString GetPainterCaption(IGraph* painter);
    virtual void BringTabToFront() {}
    // Painters made again: BeforeRecreatePainters, CreatePainters, then level 2.
    virtual void BeforeRecreatePainters() {}
    virtual void RebuildPainters();
    // The band of that name changed in this window; the others show it again.
    virtual void RefreshBandInOtherWindows(const QString& bandName);

    // The kind of window, for painters whose behaviour depends on the window that owns them;
    // each kind of window answers its code.
    enum GraphWndKind : int {
        kGraphWndOther = 0,
        kGraphWndSpectrum = 1,
        kGraphWndFreqResponse = 2,
        kGraphWndTime = 3,
        kGraphWndOrbit = 4,
        kGraphWndOrderAnalysis = 5,
        kGraphWndFilteredOrbit = 6,
        kGraphWndRecord = 7,
        kGraphWndOctaveSpectrum = 8,
        kGraphWndStatic = 9,
        kGraphWndDensity = 10,
        // The windows whose trends the N-trend painter draws.
        kGraphWndStatic2 = 11,
        kGraphWndAPS = 12,
        kGraphWndSMAX = 13,
        kGraphWndCenterLine = 14,
        kGraphWndPShift = 15,
        kGraphWndDelvan = 16,
        kGraphWndUsound = 17,
    };
    virtual int GetGraphWndKind() const { return kGraphWndOther; }
    // The database window's rules tell the kinds apart by GetGraphWndKind.
    int GetGraphKind() const override;

    // Spectrum painters' owner operations
    // The depth axis kind of the window's waterfall (1 time, 2 and 3 numeric); 0 without one.
    virtual int GetDepthKind() { return 0; }
    // Moves the cursor to the nearest peak of the active amplitude line.
    virtual void LocatePeak() {}
    // The window shows its list of harmonic families.
    virtual bool IsFamilyListShown() { return false; }
    // The window's cursors other than the painter's own, drawn after it.
    virtual void GetFurtherCursors(std::vector<ICCursor*>& cursors) { (void)cursors; }
    // A painter made its line the active record: the window follows the new record.
    virtual void OnActiveRecordChanged() {}

    // Waterfall painters' owner operations
    // The caption of a thinned set of records ("Filtered"); empty while all are shown.
    virtual QString GetFilterCaption() { return QString(); }

    // Spectrogram owner operations

    // Time painters' owner operations
    // The machine-label dialog of the time window is open: the cursor follows the mouse in its
    // placement mode.
    virtual bool IsMachineLabelDialogOpen() { return false; }

    // Order-analysis painters' owner operations
    // The depth kind of the order buffer (1 time, 2 and 3 numbers), for the depth labels'
    // sample of the order waterfall.
    virtual int GetOrderDepthKind() { return 1; }

    // --- ITabWnd ---
    bool IsGraphWindow() override { return true; }
    bool IsFrameWindow() override { return false; }
    std::unique_ptr<ProtocolItem> CreateProtocolItem() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // --- I_InfoWnd ---
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override;

    // ======== Non-virtual operations ========
    // The focus is on the window or one of its direct children.
    bool HasFocus() const;
    bool SupportsCursorMode(int mode);
    bool AddLegendPositionMenu(CSimpleMenu* menu);
    void AddZOrderMenu(CSimpleMenu* menu);
    // The window's view types and cursor modes as checkable items, the current one checked.
    void AddViewTypeMenu(CSimpleMenu* menu, int current);
    void AddCursorModeMenu(CSimpleMenu* menu, int current);
    // Posts the cursor command of the type index to the window; nothing for other indices.
    static void PostCursorModeCommand(platform::ui::WndBase* window, int type);
    IGraphTabPage* GetParentTab() const;
    IGraphHost* GetOwnerTab() const;
    CDBTree* GetDatabaseTree() const;
    CLBDataList* GetRecordList() const;
    void GetOtherWindows(std::vector<IGraphWnd*>& windows) const;
    bool RefreshRecordList();
    void RefreshOwnerViews();
    void FocusNextWindow();
    void FocusDatabaseTree();
    void NotifyOwnerTab();
    void DisableSaveOnClose() { saveParamsOnClose = false; }
    void RefreshPainterWindows(bool now) { RefreshPainters(now); }
    // "Set Caption": the text prompt; true when a caption was taken.
    bool EditCaption();
    // Focus handlers; a painter's focus handlers call OnChildFocus and DrawFrame.
    virtual void OnSetFocus();
    // A painter or other child got the focus.
    virtual void OnChildFocus();
    virtual void OnKillFocus();
    // The frame and caption are painted again (WM_NCPAINT).
    void RedrawFrame();
    // The client area in the graph background, then the frame: the paint of a window whose
    // painters cover its client area.
    void PaintBackgroundAndFrame();
    void DrawFrame() { RedrawFrame(); }

    // --- The update worker (GraphWndWorker.cpp) ---
    void RequestUpdate(int level);
    // The painters' requests; virtual so that a test owner can record them.
    virtual int TryRequestUpdate(int level);
    void WaitForPendingUpdate();
    virtual int FinishPendingUpdate();
    void WaitUntilIdle();
    // Under lock, once: aborts a run, asks the worker to end and joins it; false when an
    // earlier call did (the window is already being destroyed). A parent that deletes its
    // windows calls it first, before their derived destructors run.
    bool EndWorker();
    void PostRefresh();
    void PostClearCursorBar();
    // The window's picture to the clipboard: the whole window with its frame and caption, or
    // the client area alone (GraphWndClipboard.cpp).
    void CopyToClipboard(int whole);

    // --- Names the other pieces use ---
    int AssignProviders() { return LoadGraphData(); }
    int PrepareProviders() { return PrepareGraphData(); }
    int LayoutPainters() { return AssignPainterData(); }
    void RedrawPainterOverlays() { DrawPainterOverlays(); }
    void FinishPainters() { DrawExtras(); }
    void InvalidatePainters(bool now) { RefreshPainters(now); }
    void OnPainterButtonDown(uint32_t flags, POINT point) { OnPainterLButtonDown(flags, point); }
    void OnPainterButtonUp(uint32_t flags, POINT point, IGraph* painter) {
        OnPainterLButtonUp(flags, point, painter);
    }
    void OnPainterDblClk(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) {
        OnPainterDoubleClick(flags, point, painter, movable);
    }
    intptr_t OnLegendEntryClicked(uintptr_t index) { return OnLegendItemClicked(index, 0); }
    void AddGridMenu(CSimpleMenu* menu, int current) { AddGridLinesMenu(menu, current); }
    void SetGridMode(int mode) { SetGridLines(mode); }
    int CopyGraphToClipboard() { return OnCopyToClipboard(); }
    DistinctColorList* GetSeriesColors() { return GetColorList(); }
    bool HasCursorType(int mode) { return SupportsCursorMode(mode); }
    int GetCursorTypes(std::vector<GraphCursorMode>& modes) { return GetCursorModes(modes); }
    void FocusOwnerTree() { FocusDatabaseTree(); }
    CDBTree* GetOwnerTree() const { return GetDatabaseTree(); }
    bool RefreshOwnerDataList() { return RefreshRecordList(); }
    bool GetHighestSeverity(int* out) { return GetMaxSeverity(out); }
    void GetTitleTexts(QString* title, QString* subtitle) { GetCaptionTexts(title, subtitle); }
    int OnCursorMoved() { return AlignTime(); }
    k220::PhysicalUnit GetValueUnit() const { return GetDisplayUnit(); }
    int SaveView() { return SaveGraphParams(); }
    int SyncCursorFrom(ICCursor* cursor, IGraphWnd* source) { return AdoptCursor(cursor, source); }
    int TakeCursorFrom(ICCursor* cursor, IGraphWnd* source) { return AdoptCursor(cursor, source); }
    void StartDisplay() { StartGraph(); }
    void RequestCompose() { MarkDirtyAndCompose(); }

    // The names of the spectrum and other dynamic windows: the same slots as above.
    void OnResize(int type, int cx, int cy) { OnSize(type, cx, cy); }
    void AddGridMenuItems(CSimpleMenu* menu, int current) { AddGridLinesMenu(menu, current); }
    int CopyImageToClipboard() { return OnCopyToClipboard(); }
    void RecreateView() { StartGraph(); }
    bool GetWorstSeverity(int* out) { return GetMaxSeverity(out); }
    bool CanAskStackedGraphCount() const { return CanSetRows(); }
    void AskStackedGraphCount() { SetRows(); }
    IGraph* FindActivePainter() { return GetActivePainter(); }
    void OnContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) {
        OnPainterContextMenu(flags, point, painter, movable);
    }
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) {
        OnPainterKeyDown(key, repeat, flags, painter);
    }
    int ForwardMouseToPainters(uint32_t flags, int delta, POINT point, IGraph* painter) {
        return OnPainterMouseWheel(flags, delta, point, painter);
    }
    int OnCursorPositionChanged() { return UpdateCursorBar(); }
    int OnCursorEdited(double value) { return OnCursorBarEdited(value); }
    int RebuildPainters(int reload, int fit) { return ReloadData(reload, fit); }
    int RefreshIfNewData(int flag) { return CheckForNewData(flag); }
    intptr_t RecomputeTrends(uintptr_t flag) { return OnPainterRequest(flag, 0); }
    intptr_t ActivateLegendEntry(uintptr_t index) { return OnLegendItemClicked(index, 0); }
    bool GetActiveRecordInfo(int* record, double* speed, double* time) {
        return GetCursorRecordInfo(record, speed, time);
    }
    void ShareCursor() { AlignCursor(); }
    int ApplySharedCursor(double x, IGraphWnd* source = nullptr) {
        return SetDynamicCursorPosition(x, source);
    }
    void ToggleMaximized() { OnNcLButtonDblClk(); }
    bool CanSetReferenceSpectrum() const { return CanSetAsReference(); }
    int SetReferenceSpectrum() { return SetAsReference(); }
    bool IsOverlayView() { return IsSpectrogramMode(); }
    int GetStackedGraphCount() { return GetRowCount(); }
    bool SelectRecords(const std::vector<int>& records) { return ApplyRecordSelection(records); }
    bool GetRecordCounts(int* selected, int* total) { return IsRecordSelected(selected, total); }
    int SaveViewIfAllowed() { return SaveGraphParams(); }
    int SaveViewToCell() { return WriteGraphParams(); }
    int BuildCursorBarItems() { return FillCursorBar(); }
    bool GetRecordListNote(int context, QString* out) { return GetSeriesLabel(context, out); }
    void RefreshRecordLabels() { OnCursorRecordKey(0); }
    bool NeedsRedrawForCopy() { return IsInteractiveView() != 0; }
    int IsPainterOfSingleSeries(IGraph* painter) { return PainterShowsActiveSeries(painter); }
    int GetFrequencyUnits(std::vector<StrIntPair>& units) { return GetLayerTexts(units); }
    int GetRecordIds(std::vector<int>& records) { return GetCurrentRecords(records); }
    int GetPointXValues(std::vector<double>& values) { return GetTrendValues(values); }
    GraphView* GetGraphView() { return GetViewParams(); }
    void SetGridType(int mode) { SetGridLines(mode); }
    bool CanShowZoomDialog() const { return CanZoom(); }
    void ShowUserLabels(bool show) { SetShowMarks(show); }
    bool SupportsUserLabels() const { return CanUseRecordCommands(); }
    bool AreUserLabelsShown() const { return GetShowMarks(); }
    bool CanChangeAmplitudeUnit() const { return CanChangeUnit(); }
    void ChangeYUnit() { ChangeDisplayUnit(); }
    bool CanChooseFrequencyUnit() const { return CanChangeXUnit(); }
    void ChooseFrequencyUnit() { ShowXUnitMenu(); }
    bool HasSingleCursor() const { return HasCursor(); }
    void AddLabelsAtCursor() { AddCursorMarks(); }
    void GetGraphTypes(std::vector<GraphViewTypeItem>& items) { GetViewTypeItems(items); }
    void SetGraphType(int view) { SetDisplayMode(view); }
    int GetOverlays(IDataProvider* provider, std::vector<IMovable*>& list) {
        return GetMovablesForPainter(provider, list);
    }
    void GetFixedCursors(std::vector<IMovable*>& list) { list = GetExtraMovables(); }
    bool HasUserLabels() { return GetMarks() != nullptr; }
    void DeleteUserLabels() { DeleteAllMarks(); }
    int LoadProviders() { return LoadGraphData(); }
    int OnAfterCreate() { return ValidateViewMode(); }
    int SetUpPainters() { return AssignPainterData(); }
    void Refresh(bool now) { RefreshPainters(now); }
    void FocusNextTabWindow() { FocusNextWindow(); }
    bool AddLegendPositionItems(CSimpleMenu* menu) { return AddLegendPositionMenu(menu); }

    // ======== Frame geometry ========
    // The side border b and the caption band's height (the caption font's height + 2 x 2).
    int GetBorderWidth() const;
    int GetCaptionBandHeight() const;
    QFont GetCaptionFont() const;
    // Where the client area starts in the widget: (b, b + caption band).
    QPoint GetClientOrigin() const;
    // The client area in client coordinates: (0, 0, cx, cy).
    RECT GetClientRect() const;
    // A client point or rectangle in widget coordinates.
    QPoint ClientToWidget(QPoint client) const { return client + GetClientOrigin(); }
    QRect ClientToWidget(const QRect& client) const { return client.translated(GetClientOrigin()); }
    // Shown maximised in the page (the caption's double click).
    bool IsMaximizedInPage() const { return maximizedInPage; }

    // ======== Frame, caption and image output (GraphWndFrame.cpp) ========
    void OnNcPaint();
    void DrawCaptionText(QPainter& painter);
    void OnNcLButtonDown(int hitTest, POINT screenPoint);
    void OnNcRButtonDown(int hitTest, POINT screenPoint);
    // The window rectangle W, the caption band, the close box and the caption text rectangle,
    // in window coordinates.
    QRect GetCaptionBandRect() const;
    QRect GetCloseBoxRect() const;
    QRect GetCaptionTextRect() const;
    // The caption as it fits a width: title and subtitle, or the user caption; when too wide
    // the title, then "..." and the title's end.
    static QString FitCaptionText(const QString& title, const QString& subtitle, const QString& user,
                                  int width, const std::function<int(const QString&)>& measure);
    // The printer "Print" uses, and the page it prints on; null: no printing. Tests replace
    // the provider.
    using PrinterProvider = QPrinter* (*)(QWidget* owner);
    static void SetPrinterProvider(PrinterProvider provider);
    // The printer the provider gives (the print dialog unless replaced); null: cancelled.
    static QPrinter* GetPrinter(QWidget* owner);

    // ======== Members ========
    bool firstRunPending = true;
    bool saveParamsOnClose = true;
    // Made by a derived window's CreatePainters; null until then.
    std::unique_ptr<ICursorBar> cursorBar;
    int cursorBarRebuild = 0;
    GraphParams* params = nullptr; // owned
    I_Db* db = nullptr;
    int screenOutput = 1;
    QString titleText;
    QString userCaption;
    QString subtitleText;
    DistinctColorList colors;
    IGraph* activePainter = nullptr;
    POINT lastMousePos{-1, -1};
    // The update worker.
    std::thread::id workerThreadId;
    std::thread workerThread;
    std::unique_ptr<GraphWorkerEvent> workerEvent;
    std::atomic<int> lastStartedLevel{2};
    std::atomic<int> pendingLevel{1};
    std::atomic<int> abortRequested{0};
    std::atomic<bool> updatesEnabled{false};
    // Counts the worker's runs: a painter's images stay the same for the whole of one.
    std::atomic<uint64_t> updateRun{0};
    // A painter made new images while a run drew into its old ones: the worker draws again.
    std::atomic<bool> imagesReplaced{false};
    std::mutex lock;
    bool destroying = false;
    // Shown maximised, and the geometry to go back to.
    bool maximizedInPage = false;
    QRect normalGeometry;

protected:
    // WM_DESTROY: the record list lets go, the worker ends, the parameters are stored, the
    // page lets go, then painters, parameters and buffer are deleted.
    void OnDestroy() override;
    void PostNcDestroy() override;
    bool OnCommand(int id, int code) override;
    // WM_KEYDOWN.
    virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    intptr_t OnKeyDownMsg(uintptr_t wParam, intptr_t lParam);
    // WM_ERASEBKGND: the client area in the graph background.
    void OnEraseBkgnd(QPainter& painter);
    // The worker's routine and its start and end (GraphWndWorker.cpp).
    static void WorkerMain(IGraphWnd* window);
    void StartWorker();

    // The Qt events under their message names.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    int OnCreate() override;

private:
    // One run of the worker from the level (GraphWndWorker.cpp).
    void RunUpdateLevels(int level);
    // The run, then the drawing levels again while a painter's images were replaced in it.
    void RunUpdatesUntilImagesKept(int level);
    // Where the point of the window lies (HTCAPTION, HTCLOSE, the borders ...).
    int NcHitTest(const QPoint& point) const;
    // The client area drawn by PaintTo for an image output.
    QImage PaintClientImage();
    // The caption drag and the border resize in progress (GraphWndFrame.cpp).
    int m_ncDragMode = 0;
    QPoint m_ncDragStart;
    QRect m_ncDragGeometry;
};
