#pragma once

#include "graphs/data/BufferOctSpec.h"
#include "graphs/windows/SpectrumSetWnd.h"

class CGraphOctSpec;
class CProviderOctSpec;

extern template class SpectrumSetWnd<CBuffer_OctSpec>;

// The graph window of octave-spectrum cells: the active record of the active cell as one band
// chart, one painter over the client area below the cursor bar. The window chooses record and
// line, fits the scales, runs the band cursor and its bar and offers the y-axis type, the
// detection, the record order and the sort key.
class GraphWnd_OctSpec : public SpectrumSetWnd<CBuffer_OctSpec> {
public:
    // --- Commands ---
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_ZERO_PEAK = 33601;
    static constexpr uint32_t ID_DETECT_PEAK_PEAK = 33602;
    static constexpr uint32_t ID_AXIS_LINEAR = 33854;
    static constexpr uint32_t ID_AXIS_LOGARITHMIC = 33857;
    static constexpr uint32_t ID_AXIS_DECIBEL = 33855;

    GraphWnd_OctSpec(GraphParams* params, I_Db* db);
    ~GraphWnd_OctSpec() override;

    int GetGraphWndKind() const override { return kGraphWndOctaveSpectrum; }

    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    void SetCursorValue(double time) override;
    int FillCursorBar() override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    void ChangeDisplayUnit() override;
    bool HasCursor() const override { return cursor.GetMode() == 1; }
    void AddCursorMarks() override {}
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return buffer ? 1 : 0; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;

    // The painter over the client area below the cursor bar.
    void PlacePainter();
    // The cursor mode m (0 off); the bar made, emptied or destroyed for it. 0 without records
    // or when the bar cannot be changed.
    int ApplyCursorMode(int mode);
    // The y-axis type stored when it differs; the y scale fits again.
    void SetYAxisType(int type);

    // The number of records a page key steps over.
    static int GetRecordPageSize();

    CGraphOctSpec* painter = nullptr; // owned
    CProviderOctSpec* provider = nullptr;

protected:
    bool OnCommand(int id, int code) override;
    int SwitchCursorMode(int mode) override { return ApplyCursorMode(mode); }
    void PlaceWindowPainters() override { PlacePainter(); }
    void RenderPainters(platform::ui::Dc* dc, const RECT& area) override;

private:
    // The client area below the cursor bar, in widget coordinates.
    QRect GetPainterRect() const { return GetAreaBelowCursorBar(false); }
    // A record or line step by a key, with the buffer; false when nothing was done.
    bool StepByKey(uint32_t key);
    void MoveCursorByKey(uint32_t key);
    // In loaded-list mode the loaded records stand for the index: the neighbour of the active
    // record by the step becomes active, under the buffer's lock; nothing at the ends.
    void StepInLoadedList(int step);
};
