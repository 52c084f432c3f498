#pragma once

#include "app/controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "database/Progress.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/windows/GraphWnd.h"
#include "graphs/windows/IGWndDyn.h"

#include <QRecursiveMutex>

#include <cfloat>
#include <cstdint>
#include <vector>

class CBuffer_Spec;
class CDataCell;
class CGraphNStatic;
class CGraphSpec;
class CGraphSpecLayer;
class CGraphSpecWaterfall;
class CGraphSpectrgrph;
class CMovableLegend;
class CProvideSpecLineFlag;
class IDataProvider;
class IMovable;
class INTrendProvider;
class IProviderSpecLine;

// The graph window of spectrum cells: the spectra of one or more cells in one of eight view
// modes (amplitude, with phase, with an amplitude trend over time or speed, stacked, waterfall,
// spectrogram and overlay), each drawn by its own painters over the client area below the
// cursor bar.
class GraphWnd_Spec : public IGraphWnd, public CProgress, public IGWndDyn {
    DECLARE_MESSAGE_MAP()
public:
    // --- The window's own messages ---
    static constexpr uint32_t WM_SPEC_ADD_BAND = 1424;
    static constexpr uint32_t WM_SPEC_EDIT_BAND = 1425;
    static constexpr uint32_t WM_SPEC_DELETE_BAND = 1426;
    static constexpr uint32_t WM_SPEC_ADD_LIMIT_VALUE = 1427;
    static constexpr uint32_t WM_SPEC_EDIT_LIMIT_VALUE = 1428;
    static constexpr uint32_t WM_SPEC_DELETE_LIMIT_VALUE = 1429;
    static constexpr uint32_t WM_SPEC_SELECT_FAMILY = 1430;
    static constexpr uint32_t WM_SPEC_KEEP_CURSOR = 1647;

    // --- View modes ---
    enum ViewMode : int {
        kViewAmplitude = 1,
        kViewAmplitudePhase = 2,
        kViewAmplitudeTrend = 3,
        kViewWaterfall = 4,
        kViewUnused = 5,
        kViewAmplitudeStacked = 6,
        kViewSpectrograph = 7,
        kViewAmplitudeTrendAmplSpd = 8,
        kViewOverlay = 9,
    };

    // --- View commands ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE = 33736;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND = 33740;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_STACKED = 33741;
    static constexpr uint32_t ID_VIEW_WATERFALL = 33742;
    static constexpr uint32_t ID_VIEW_SPECTROGRAPH = 34004;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND_SPEED = 34124;
    static constexpr uint32_t ID_VIEW_OVERLAY = 34194;

    // The spectrum cell type and the cepstrum cell type.
    static constexpr int kSpectrumCellType = 7;
    static constexpr int kCepstrumCellType = 47;

    GraphWnd_Spec(GraphParams* params, I_Db* db);
    ~GraphWnd_Spec() override;

    int GetGraphWndKind() const override { return kGraphWndSpectrum; }

    // ======== Structure, data and view modes (GraphWnd_Spec.cpp) ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    bool CanSetRows() const override { return true; }
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    bool CanSetAsReference() const override;
    int SetAsReference() override;
    bool ApplyRecordSelection(const std::vector<int>& records) override;
    bool IsRecordSelected(int* selected, int* total) override;
    int WriteGraphParams() override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    bool CanSelectData() const override { return true; }
    void SelectData() override;
    void* GetMarks() override;
    void DeleteAllMarks() override;
    int ValidateViewMode() override;

    // The view mode in force (the buffer's getter); 1 without a buffer.
    int GetViewMode() const;
    // The buffer holds several spectra.
    bool HasSeveralSpectra() const;
    // The active record carries phase.
    bool ActiveRecordHasPhase() const;
    // The number of data cells shown.
    int GetShownCellCount() const;
    // The active data cell is a cepstrum.
    bool IsCepstrum() const;

    // ======== Painters, layout, update levels and scales (GraphWnd_SpecPaint.cpp) ========
    void OnSize(int type, int cx, int cy) override;
    void DestroyPainters() override;
    int ReloadData(int reload, int fit) override;
    void RefreshPainters(bool now) override;
    bool IsSpectrogramMode() override;
    void OnCursorRecordKey(uint32_t key) override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    void DrawExtras() override;

    // ======== Drawn into a device context, active painter (GraphWnd_SpecPrint.cpp) ========
    IGraph* GetActivePainter() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;
    bool PrintToDC(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption, int flags) {
        return PaintTo(dc, target, clip, caption, flags);
    }

    // ======== Harmonic services ========
    // The amplitude provider of the active record in the view in force; null without a buffer.
    IProviderSpecLine* GetActiveAmplitudeProvider();

    // --- cursor, keys, axes, cursor bar and overlays ---
    // --- end of cursor, keys, axes, cursor bar and overlays ---

    // ======== Members ========
    void* labelPanel = nullptr; // the machine-label panel; made by a later step, null here
    CBuffer_Spec* dataBuffer = nullptr; // owned
    CCursorDynamic cursor;
    int nextCursorColour = 0;
    std::vector<CCursorDynamic> fixedCursors;
    CGraphSpec* ampPainter = nullptr;
    IProviderSpecLine* ampProvider = nullptr;
    CGraphSpec* phasePainter = nullptr;
    IProviderSpecLine* phaseProvider = nullptr;
    CProvideSpecLineFlag* lineFlagProvider = nullptr;
    IProviderSpecLine* companionProviderA = nullptr;
    IProviderSpecLine* companionProviderB = nullptr;
    std::vector<IProviderSpecLine*> companionProvidersA;
    std::vector<IProviderSpecLine*> companionProvidersB;
    CGraphSpecLayer* overlayPainter = nullptr;
    CGraphSpecWaterfall* waterfallPainter = nullptr;
    // Recursive: the view 9 legend is rebuilt while the lock is held, on the same thread.
    mutable QRecursiveMutex providerLock;
    std::vector<IProviderSpecLine*> recordAmpProviders;
    std::vector<CProvideSpecLineFlag*> recordFlagProviders;
    std::vector<CGraphSpec*> stackPainters; // owned
    CGraphSpectrgrph* spectrogramPainter = nullptr;
    CCursorStatPolar trendCursor;
    CGraphNStatic* trendPainter = nullptr;
    std::vector<INTrendProvider*> trendProviders;
    CScale xScale;
    CScale yScale;
    double waterfallFloor = DBL_MAX;
    CScale phaseScale;
    CScale zScale;
    CScale trendScale;
    int trendScaleMode = 0;
    CNUnitScales trendUnitScales;
    POINT clickPoint{0, 0};
    IMovable* clickedOverlay = nullptr;
    CMovableLegend* legend = nullptr; // owned
    void* familyList = nullptr; // the harmonic family list; made by a later step, null here

protected:
    int OnCreate() override;
    void OnDestroy() override;
};
