#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/common/UnitScales.h"
#include "graphs/windows/NTrendWnd.h"
#include "graphs/windows/OverlayRef.h"

#include <functional>
#include <vector>

class CGraphNStatic;
class CGraphPolar;
class CMovableLabel;
class CSimpleLabel;
class IProviderPolar;
class INTrendProvider;

// The window of shaft centre-line cells (and eccentricity cells): the path of the shaft
// centre, the pairs (A, B) of every measurement, on one polar painter (view 1 "Center Line"),
// or the two channels as trends over a common time axis, one painter above the other (view 2
// "A B"). A static cursor walks the path in time; the user pins speed labels to points of the
// path and adds user labels to the trends.
class GraphWnd_CenterLine : public NTrendWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_UNIT = 33583;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_VIEW_AB = 33805;
    static constexpr uint32_t ID_VIEW_CENTER_LINE = 33821;
    static constexpr uint32_t ID_BEARING_ON = 34421;
    static constexpr uint32_t ID_BEARING_OFF = 34422;
    // The painter ids: trends A and B, the centre path.
    static constexpr int kPainterA = 7;
    static constexpr int kPainterB = 8;
    static constexpr int kPainterPolar = 9;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_CenterLine(GraphParams* params, I_Db* db);
    ~GraphWnd_CenterLine() override;

    int GetGraphWndKind() const override { return kGraphWndCenterLine; }

    // ======== The window's operations, in the order of the window's table ========
    int OnCopyToClipboard() override;
    bool GetMaxSeverity(int* out) override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    // The generators are always made again: the series the window holds go with them.
    int ReloadData(int, int fit) override { return NTrendWnd::ReloadData(1, fit); }
    void SetCursorValue(double x) override;
    int FillCursorBar() override;
    int GetTrendValues(std::vector<double>& values) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    bool CanUseRecordCommands() const override;
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    void AddCursorMarks() override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    bool CanSelectData() const override;
    void SelectData() override;
    // The painters' overlays of a provider (CollectOverlays).
    int GetSeriesMovables(INTrendProvider* provider, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override { return 1; }
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    // The tab page's print of the window (PrintToDC).
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    int CollectOverlays(INTrendProvider* provider, std::vector<IMovable*>& list) {
        return GetSeriesMovables(provider, list);
    }

    // ======== Views, painters and scales (GraphWnd_CenterLine.cpp) ========
    // The program's default centre-line view when 1 or 2, else 1.
    static int GetDefaultViewType();
    // The view stored and the painters made for it; 0 when the cursor bar could not follow.
    int ChangeView(int view) { return ApplyViewType(view); }
    void PlacePainters() override;
    void FocusFirstPainter() override;
    // The lines forgotten (the buffer owns them).
    void ClearSeriesLists() override;
    // The line the window's commands act on: the centre path in view 1, channel A in view 2.
    INTrendProvider* GetPolarLine() const;
    INTrendProvider* GetActiveLine() const;
    // The line whose unit the unit dialog changes; null when there is none or, in view 2, when
    // neither channel is active.
    INTrendProvider* GetUnitLine() const;
    // The series' cell is the buffer's current one.
    static bool IsLineActive(INTrendProvider* line);
    // Fits the polar X and Y scales to the path: a tenth of the span wider, a range of one
    // value by the decade of that value at each end.
    static void WidenPolarScale(CScale& scale);

    // ======== Labels, menu, commands and keys (GraphWnd_CenterLineCommands.cpp) ========
    // The label at the cursor, or at the menu point with the cursor off.
    int AddLabel();
    void EditMenuLabel();
    void DeleteMenuLabel();
    void DeleteAllUserLabels();
    // A double click on the centre path pins a speed label to the point, or removes it.
    void ToggleSpeedLabel(POINT point, IGraph* painter);
    void ShowContextMenu();
    void ClearMenuState();
    // The label dialog, run modally; true on OK.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);
    // The dialog opened on a label, for the shared edit.
    std::function<bool(const CMovableLabel* label, QString& text, int& link)> EditDialog();
    // The provider whose labels a painter shows.
    static INTrendProvider* LabelProviderOf(IGraph* painter);

    // ======== Members ========
    CNUnitScales unitScales;
    CScale xScale;
    CScale yScale;
    CGraphNStatic* painterA = nullptr;       // owned
    CGraphNStatic* painterB = nullptr;       // owned
    CGraphPolar* polarPainter = nullptr;     // owned
    INTrendProvider* providerA = nullptr;    // the buffer's
    INTrendProvider* providerB = nullptr;    // the buffer's
    IProviderPolar* polarProvider = nullptr; // the buffer's
    POINT menuPoint{-1, -1};
    // The overlay of the last click, found again when a command works on it.
    COverlayRef menuOverlay;
    std::vector<CSimpleLabel*> speedLabels; // owned

protected:
    bool OnCommand(int id, int code) override;
    void ResetScaleFits() override;
};
