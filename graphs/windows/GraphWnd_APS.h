#pragma once

#include "graphs/windows/NTrendAmpPhaseWnd.h"

#include <vector>

class CMovableLabel;
class CMovableLegend;
class CSimpleLabel;
class INTrendProvider;
class IProviderPolar;

// The amplitude-phase window: the stored amplitude, phase and speed of amplitude-phase cells
// over time (views 1, 2), amplitude and phase over speed (views 3, 4) or the measured vector as
// a Nyquist curve (view 6), with a static polar cursor marking one time on every painter.
class GraphWnd_APS : public NTrendAmpPhaseWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_AXIS_SPEED = 34469;
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_ZERO_PEAK = 33601;
    static constexpr uint32_t ID_DETECT_PEAK_PEAK = 33602;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_VIEW_NYQUIST = 33821;
    // The painter kind of the Nyquist curve.
    static constexpr int kNyquistPainter = 4;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_APS(GraphParams* params, I_Db* db);
    ~GraphWnd_APS() override;

    int GetGraphWndKind() const override { return kGraphWndAPS; }

    // ======== The base's operations ========
    int OnCopyToClipboard() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    int FillCursorBar() override;
    int GetTrendValues(std::vector<double>& values) override;
    void ShowZoomDialog() override;
    bool CanUseRecordCommands() const override;
    void ChangeDisplayUnit() override;
    void AddCursorMarks() override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    bool CanSelectData() const override;
    void SelectData() override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;

    // ======== Views, legend (GraphWnd_APS.cpp) ========
    // The program's view ("APS_Graph_v2" / "ViewType") when 1 to 6, else 1.
    static int GetDefaultViewType();
    // The legend with its entries built anew, or null with fewer than two cells.
    CMovableLegend* GetTrendLegend();

    // ======== Commands, labels, keys (GraphWnd_APSCommands.cpp) ========
    void ShowContextMenu();
    void StepCell(bool next);
    int AddLabelAtPoint();
    void EditHitLabel();
    void DeleteHitLabel();
    void DeleteAllUserLabels();
    void ChangeSpeedUnit();
    void SetDetectionType(int type);
    void SetPhaseType(int type);
    // The Nyquist double click: the speed label of the nearest point toggled.
    void TogglePointLabel(POINT point, IGraph* painter);
    // The label dialog, run modally; the tests answer it.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Members ========
    std::vector<CSimpleLabel*> pointLabels; // owned

protected:
    bool OnCommand(int id, int code) override;
};
