#pragma once

#include "graphs/base/GraphWnd.h"

#include <cstdint>
#include <vector>

class CBuffer_Image;
class CGraphImage;
class CProviderImg;

// The image window: one stored picture of the image cells at a time, stepped through with the
// arrow keys (and the painter's wheel), following the time of the other windows of the page,
// and written to a file with "Export". It has no cursor, no grid, no scales and no unit.
class GraphWnd_Img : public IGraphWnd {
public:
    static constexpr uint32_t ID_EXPORT = 34161;
    // The export failure's box: the warning icon and OK.
    static constexpr uint32_t kWarningStyle = 48;

    GraphWnd_Img(GraphParams* params, I_Db* db);
    ~GraphWnd_Img() override;

    // ======== The base's operations ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    bool CanSetGridLines() const override { return false; }
    bool CanAutoScale() const override { return false; }
    bool CanUseUnitCommand() const override { return false; }
    bool CanChangeCursor() const override { return false; }
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int ReloadData(int reload, int fit) override;
    int AlignTime() override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    int FillCursorBar() override { return 1; }
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    bool HasData() const override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return buffer ? 1 : 0; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // Writes the shown picture to a file the user chooses; false when nothing was written.
    bool ExportImageToFile();
    // The client area below a shown cursor bar.
    RECT GetPainterArea() const;

    // ======== Members ========
    CBuffer_Image* buffer = nullptr;      // owned
    std::vector<CGraphImage*> painters;   // owned
    std::vector<CProviderImg*> providers; // borrowed from the buffer
    IGraph* keyPainter = nullptr;

protected:
    bool OnCommand(int id, int code) override;
    void paintEvent(QPaintEvent* event) override;
};
