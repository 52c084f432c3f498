#pragma once

#include "controls/Scale.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/OverlayRef.h"
#include "graphs/windows/SpectrumSetWnd.h"

#include <QRecursiveMutex>

#include <mutex>
#include <vector>

class CBuffer_Density;
class CGraphDensity;
class CGraphDensityWaterfall;
class CGraphNDensityStatic;
class CMovableLabel;
class CProvideDensityLine;
class CProviderDensityAmplitude;
class CSubMenu;
class INTrendProvider;

extern template class SpectrumSetWnd<CBuffer_Density>;

// The 1-2-5 value (1, 2 or 5 times a power of ten) at or below x, and at or above x; x itself
// when it is not above 0.
double LogAxisLowerBound(double x);
double LogAxisUpperBound(double x);

// The graph window of density cells: the distribution of the active record as bars over its
// amplitude classes (view 1), the same above a trend of one statistic over the shown records
// (view 2), or many records as a waterfall (view 3). Its cursor marks a class (single) or a
// band of amplitudes (delta), the cursor bar shows the values there, and the trend follows
// what the cursor marks.
class GraphWnd_Density : public SpectrumSetWnd<CBuffer_Density> {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_DELTA = 33574;
    static constexpr uint32_t ID_ADD_LABEL = 33560;
    static constexpr uint32_t ID_ADD_TO_CURSOR = 33639;
    static constexpr uint32_t ID_DELETE_LABEL = 33564;
    static constexpr uint32_t ID_EDIT_LABEL = 33566;
    static constexpr uint32_t ID_DISPLAY_USER = 33641;
    static constexpr uint32_t ID_DELETE_ALL_USER = 33657;
    static constexpr uint32_t ID_SAVE_AS_USER = 33655;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_SCALE_Y_AUTO = 33707;
    static constexpr uint32_t ID_SCALE_Y_FIXED = 33708;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND = 33740;
    static constexpr uint32_t ID_VIEW_WATERFALL = 33742;
    static constexpr uint32_t ID_AXIS_X_LINEAR = 33849;
    static constexpr uint32_t ID_AXIS_X_LOGARITHMIC = 33850;
    static constexpr uint32_t ID_AXIS_Y_LINEAR = 33854;
    static constexpr uint32_t ID_AXIS_Y_LOGARITHMIC = 33857;
    static constexpr uint32_t ID_EXPORT_TREND = 34159;

    GraphWnd_Density(GraphParams* params, I_Db* db);
    ~GraphWnd_Density() override;

    int GetGraphWndKind() const override { return kGraphWndDensity; }

    // ======== The window base's operations ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    int OnCopyToClipboard() override { return buffer ? SpectrumSetWnd::OnCopyToClipboard() : 0; }
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    void OnPainterCursorReleased(ICCursor* cursor) override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    void SetCursorValue(double time) override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int FillCursorBar() override;
    bool GetSeriesLabel(int record, QString* out) override;
    QString GetPainterCaption(IGraph* painter) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void SetCursorMode(int mode) override;
    bool HasCursor() const override { return cursor.GetMode() != 0; }
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    // The view's providers collected into the arguments; the load's result.
    int CollectProviders(CProviderDensityAmplitude*& active, std::vector<INTrendProvider*>& trends,
                         std::vector<CProviderDensityAmplitude*>& shown);
    int PrepareGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    void BeforeRecreatePainters() override { ValidateViewMode(); }
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    void DrawExtras() override;
    int GetDepthKind() override { return GetWaterfallAxeZ(); }

    // ======== The density names of the same operations ========
    void OnSizeChanged(int type, int cx, int cy) { OnSize(type, cx, cy); }
    bool GetActiveLine(int* out) { return GetMaxSeverity(out); }
    IGraph* GetKeyTargetPainter() { return GetActivePainter(); }
    int Rebuild(int reload, int fit) { return ReloadData(reload, fit); }
    int ReloadIfCellsChanged(int reload) { return CheckForNewData(reload); }
    void SyncCursorToTab() { AlignCursor(); }
    int SetCursorFromWindow(double x, IGraphWnd* source) { return SetDynamicCursorPosition(x, source); }
    int Compose() { return FillCursorBar(); }
    int ListActiveRecords(std::vector<int>& records) { return GetCurrentRecords(records); }
    void ResetScales() { AutoScale(); }
    void SetUserLabelsShown(bool show) { SetShowMarks(show); }
    void SetViewType(int view) { SetDisplayMode(view); }
    void BroadcastCursorChange() { NotifyCursorChanged(); }
    // Double clicks edit no labels here.
    int CanEditUserLabels() const { return 0; }

    // ======== Own operations ========
    // The cursor mode m with its bar made or destroyed, the painters placed again and the trend
    // rebuilt in view 2; false without records or when the bar cannot be changed.
    bool ApplyCursorMode(int mode);
    bool ChangeViewType(int view);
    void PlacePainters();
    CProviderDensityAmplitude* GetActiveProvider();
    CProviderDensityAmplitude* FindProviderOfPainter(IGraph* painter);
    bool GetProviderLabels(IDataProvider* provider, std::vector<IMovable*>& labels);
    int GetWaterfallAxeZ();
    void SetAxisTypeX(int type);
    void SetAxisTypeY(int type);
    void ResetXScale();
    bool UpdateTrendScales();
    bool FitTrendXScale(CScale& scale);
    bool UniteTrendYRanges(CScale& scale);
    void TidyXScale();
    // The context menu, its graph-type and cursor submenus.
    uint32_t BuildContextMenu();
    void FillGraphTypeMenu(CSubMenu& menu);
    void FillCursorMenu(CSubMenu& menu);
    // "Export Trend": the trend as a new overall-value cell next to the density cell.
    bool ExportTrendToCell();
    // The text of a label at (x, y): FV(x) unit; CR LF FV(y) unit.
    QString MakeLabelText(CProvideDensityLine* provider, double x, double y) const;
    // The trend title of the cursor mode; empty when the class edges cannot be given.
    QString MakeTrendTitle(int mode);
    // The first text of the percentage-sum item: 100 x count / total, "---" without a total.
    static QString PercentOfTotalText(double count, double total, int digits);
    // The record page: the run-time row count when set, else "StackedGraphCnt".
    static int GetRecordPage();
    // The painters' area below the cursor bar, in widget coordinates.
    QRect GetPaintersRect() const { return GetAreaBelowCursorBar(true); }
    int GetView();
    bool KeepsYScale() { return KeepsScales(); }

    // ======== Members ========
    CCursorStatPolar trendCursor;
    CGraphDensity* densityPainter = nullptr; // owned
    CProviderDensityAmplitude* activeProvider = nullptr;
    std::vector<INTrendProvider*> trendProviders;
    CGraphDensityWaterfall* waterfallPainter = nullptr; // owned
    std::vector<CProviderDensityAmplitude*> waterfallProviders;
    // The worker sets the active provider and swaps both lists in whole under providerLock; the
    // GUI thread reads them under it. Never held while waiting for the worker.
    mutable QRecursiveMutex providerLock;
    CScale depthScale;
    CGraphNDensityStatic* trendPainter = nullptr; // owned
    CScale trendXScale;
    std::vector<CScale> trendYScales;
    CNUnitScales unitScales;
    POINT contextPoint{0, 0};
    // The right-clicked overlay, held by its place: a reload while the menu, box or dialog is
    // open rebuilds the labels.
    COverlayRef contextMovable;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    int SwitchCursorMode(int mode) override { return ApplyCursorMode(mode) ? 1 : 0; }
    void PlaceWindowPainters() override { PlacePainters(); }
    void RenderPainters(platform::ui::Dc* dc, const RECT& area) override;

private:
    void StepRecordByKey(uint32_t key);
    void MoveCursorToClass(bool right, IGraph* painter);
    void AddLabelAtContext();
    void AddLabelAtCursor();
    void DeleteContextLabel();
    void EditContextLabel();
    void DeleteAllUserLabels();
    void SaveLabelAsUser();
    CProviderDensityAmplitude* ContextProvider();
    // The label now at the right-clicked place, read between the worker's updates; null when
    // the place is gone or holds no label.
    CMovableLabel* ContextLabel();
};
