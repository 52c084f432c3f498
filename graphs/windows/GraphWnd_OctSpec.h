#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/BufferOctSpec.h"
#include "graphs/data/Cursor.h"

class CGraphOctSpec;
class CProviderOctSpec;

// The graph window of octave-spectrum cells: the active record of the active cell as one band
// chart, one painter over the client area below the cursor bar. The window chooses record and
// line, fits the scales, runs the band cursor and its bar and offers the y-axis type, the
// detection, the record order and the sort key.
class GraphWnd_OctSpec : public IGraphWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_ZERO_PEAK = 33601;
    static constexpr uint32_t ID_DETECT_PEAK_PEAK = 33602;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_TIME = 33617;
    static constexpr uint32_t ID_SORT_SPEED = 33618;
    static constexpr uint32_t ID_SORT_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_AXIS_LINEAR = 33854;
    static constexpr uint32_t ID_AXIS_LOGARITHMIC = 33857;
    static constexpr uint32_t ID_AXIS_DECIBEL = 33855;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;

    GraphWnd_OctSpec(GraphParams* params, I_Db* db);
    ~GraphWnd_OctSpec() override;

    int GetGraphWndKind() const override { return kGraphWndOctaveSpectrum; }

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
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    void SetCursorValue(double time) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    void AlignCursor() override;
    int AdoptCursor(ICCursor* cursor, IGraphWnd* source) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    void ChangeDisplayUnit() override;
    bool HasCursor() const override { return cursor.GetMode() == 1; }
    void AddCursorMarks() override {}
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override { return buffer != nullptr; }
    void SelectData() override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return buffer ? 1 : 0; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // The painter over the client area below the cursor bar.
    void PlacePainter();
    // The cursor mode m (0 off); the bar made, emptied or destroyed for it. 0 without records
    // or when the bar cannot be changed.
    int ApplyCursorMode(int mode);
    // The y-axis type stored when it differs; the y scale fits again.
    void SetYAxisType(int type);

    // The number of records a page key steps over.
    static int GetRecordPageSize();

    CCursorDynamic cursor;
    CBuffer_OctSpec* buffer = nullptr; // owned
    CScale xScale;
    CScale yScale;
    CGraphOctSpec* painter = nullptr; // owned
    CProviderOctSpec* provider = nullptr;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    // The client area is white under the painter.
    void paintEvent(QPaintEvent* event) override;

private:
    // The client area below the cursor bar, in widget coordinates.
    QRect GetPainterRect() const;
    // The bar made (or emptied) for a non-zero mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);
    // Unless "ScaleType" is 2 the y scale fits again.
    void FitYScaleUnlessKept();
    bool KeepsScales() const;
    // A record or line step by a key, with the buffer; false when nothing was done.
    bool StepByKey(uint32_t key);
    void MoveCursorByKey(uint32_t key);
    // In loaded-list mode the loaded records stand for the index: the neighbour of the active
    // record by the step becomes active, under the buffer's lock; nothing at the ends.
    void StepInLoadedList(int step);
};
