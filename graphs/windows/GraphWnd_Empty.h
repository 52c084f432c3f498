#pragma once

#include "graphs/base/GraphWnd.h"
#include "graphs/common/OffscreenBitmap.h"

// The graph window of a page without a cell that has a window of its own: it shows the
// message that no compatible cell was found. It is also the base of the windows that paint a
// picture of their own: they draw into the off-screen picture, which holds the whole client
// area and is what the window paints and prints. Every data operation does nothing; with no
// buffer and no painters the update worker stops at level 2 and never draws.
class GraphWnd_Empty : public IGraphWnd {
public:
    GraphWnd_Empty(GraphParams* params, I_Db* db);
    ~GraphWnd_Empty() override;

    // The picture made again at the new size; the empty window draws its message into it.
    void OnSize(int type, int cx, int cy) override;
    // The client picture stretched into the target, without smoothing; no caption is set.
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    void DestroyPainters() override {}
    void OnPainterContextMenu(uint32_t, POINT, IGraph*, IMovable*) override {}
    void OnPainterKeyDown(uint32_t, uint32_t, uint32_t, IGraph*) override {}
    int UpdateCursorBar() override { return 0; }
    int OnCursorBarEdited(double) override { return 0; }
    int ReloadData(int, int) override { return 0; }
    int AlignTime() override { return 0; }
    void GetCaptionTexts(QString*, QString*) override {}
    void SetGridLines(int) override {}
    void ShowZoomDialog() override {}
    void AutoScale() override {}
    void SetShowMarks(bool) override {}
    void ChangeDisplayUnit() override {}
    void AddCursorMarks() override {}
    void SetCursorMode(int) override {}
    void GetViewTypeItems(std::vector<GraphViewTypeItem>&) override {}
    void SetDisplayMode(int) override {}
    void RefreshPainters(bool) override {}
    void CreatePainters() override {}
    void DrawPainterOverlays() override {}

    COffscreenBitmap& GetPicture() { return picture; }

protected:
    // The picture made again at the size, blank; false when it cannot be made.
    bool RecreatePicture(int cx, int cy);
    // The whole client area from the picture, then the frame.
    void paintEvent(QPaintEvent* event) override;

    COffscreenBitmap picture;
};
