#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"

#include <cstdint>
#include <vector>

class CBuffer_Record;
class CGraphRecordRange;
class CGraphRecordVal;
class IProviderRec;
namespace k220 {
class ProjectRecorder;
}

// The window of recording cells: the preview of one raw multi-channel recording at a time, one
// graph per recorded channel (speed and DC as curves, AC as ranges) over the time within the
// recording; it steps through the recordings and cells, plays one AC channel as sound and hands
// the recording to the virtual unit.
class GraphWnd_Record : public IGraphWnd {
public:
    static constexpr uint32_t ID_ANALYZE = 1260;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_Record(GraphParams* params, I_Db* db);
    ~GraphWnd_Record() override;

    int GetGraphWndKind() const override { return kGraphWndRecord; }

    // ======== The base's operations ========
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
    int UpdateCursorBar() override;
    int ReloadData(int reloadBuffer, int resetView) override;
    int CheckForNewData(int flag) override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    void AutoScale() override;
    void PlaySignal(int loop, double speedFactor) override;
    bool IsSoundPlaying() const override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    int FillCursorBar() override { return 1; }
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== Own operations ========
    // The value scales of one kind fitted per unit over the series: AC (range mode) symmetric
    // about 0, the others from 0.
    static void FitScalesPerUnit(const std::vector<IProviderRec*>& series, CNUnitScales& scales,
                                 bool rangeMode);
    void AutoFitAllScales();
    // The client area below the cursor bar.
    RECT GetPainterArea() const;
    void PlacePainters();
    void ShowContextMenu();
    // The painters of the three lists in the order speed, DC, AC.
    std::vector<IGraph*> AllPainters() const;
    // The samples of the channel at `place` among `count` recorded AC channels, read from the
    // opened record's data file through its reader; 0 or the data stream's error code.
    static int32_t ReadChannelSamples(k220::ProjectRecorder& recorder, const QString& dataPath,
                                      uint32_t place, uint32_t count, std::vector<float>& samples);
    // The AC channel the user chose, or -1 (Cancel); `channels` holds at least two.
    int ChooseACChannel(const std::vector<int>& channels);

    // ======== Members ========
    CBuffer_Record* buffer = nullptr; // owned
    std::vector<CGraphRecordVal*> speedPainters;
    std::vector<CGraphRecordVal*> dcPainters;
    std::vector<CGraphRecordRange*> acPainters;
    std::vector<IProviderRec*> speedSeries; // the buffer's
    std::vector<IProviderRec*> dcSeries;
    std::vector<IProviderRec*> acSeries;
    CNUnitScales speedScales;
    CNUnitScales dcScales;
    CNUnitScales acScales;
    CScale timeScale;
    POINT clickPoint{0, 0};

protected:
    bool OnCommand(int id, int code) override;
    void paintEvent(QPaintEvent* event) override;
    int OnCreate() override;
};
