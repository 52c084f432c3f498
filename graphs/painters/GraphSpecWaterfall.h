#pragma once

#include "controls/AxisTransform.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/painters/GraphDynamic.h"
#include "graphs/painters/GraphWaterfall.h"

#include <cfloat>
#include <memory>
#include <vector>

class CMovableWfAnglOvrlp;
class CZAxeInfo;
class IProviderFlag;

// The spectra of several records of one cell as a waterfall: every record in its own record
// rectangle, shifted along the depth axis by its depth value, drawn back to front and filled
// with the background so nearer records hide farther ones. Over that base image the extra
// image holds the active record highlighted, the profile at the cursor and the cursor (level
// 5); the display image adds the drag rectangle or the angle handle, the captions and the
// highlighted depth labels (level 6). The painter takes no lock of its own: the window sets
// its providers only in its layout step.
class CGraphSpecWaterfall : public IGraphSpec, public IGraphWaterfall {
public:
    using POINT = platform::ui::POINT;
    using RECT = platform::ui::RECT;

    CGraphSpecWaterfall(IGraphWnd* owner, int painterCode);
    ~CGraphSpecWaterfall() override;

    // --- The owner's setters ---
    void SetScales(CScale* x, CScale* y, CScale* depth);
    void SetFlagProviders(const std::vector<IProviderFlag*>& flags) { m_FlagProviders = flags; }
    // DBL_MAX: no floor, a decibel axis closes the areas at 0.
    void SetDecibelFloor(double floor) { m_DecibelFloor = floor; }

    // --- Drawing ---
    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int DrawFinalPass(Dc* target) override;
    int RedrawOverlays() override;
    // DrawFinalPass into the display image.
    int RedrawFinalPass();
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    int GetMovables(std::vector<IMovable*>& movables) override;
    POINT GetDepthOrigin(POINT* out) override;

    // --- The steps, for the window and the tests ---
    int DrawAxesAndGrid(Dc* dc);
    int DrawDepthAxis(Dc* dc, int showLabels);
    int DrawRecords(Dc* dc);
    int DrawCursorProfile(Dc* dc, const RECT* active, const ITransform* x, const ITransform* y);
    int DrawWaterfallMovables(Dc* dc, const std::vector<IMovable*>& movables);
    int DrawCaptions(Dc* dc, const CAreaGraph* area);
    void DrawZAxisInfos(Dc* dc);
    void ReleaseZAxisInfos() { ReleaseDepthLabels(m_DepthLabels); }
    // The first line that is its buffer's active record, with its index; null when none.
    IProviderSpecLine* FindActiveProvider(int* index) const;
    // Where a record's area closes: the lower bound of a logarithmic axis, the decibel floor of
    // a decibel axis (0 without one), else 0.
    static double GetLineBaseline(IProviderSpecLine* line, int yKind, double decibelFloor);

    const RecordLayoutList& GetRecordLayout() const { return m_RecordLayout; }
    const std::vector<CZAxeInfo*>& GetDepthLabels() const { return m_DepthLabels; }
    int HasDepthBand() const { return m_DepthBand; }
    CMovableWfAnglOvrlp* GetAngleOverlay() const { return m_pAngleOverlay.get(); }

    // --- Mouse and size ---
    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    void OnSize(uint32_t type, int cx, int cy) override;

protected:
    int OnCreate() override;

private:
    void CreateExtraImage(int width, int height);
    // The mouse move's work on the layout, under the painter's lock; the level to ask for.
    int TrackMouseMove(uint32_t flags, POINT point);
    // The layout of the records matches the lines given.
    bool LayoutMatches() const { return m_RecordLayout.Count() == int(m_LineProviders.size()); }
    bool GetEntry(int index, RECT* rect, const ITransform** x, const ITransform** y) const;
    // The flag bytes of the record, when the flag providers match the records.
    bool GetRecordFlags(int index, std::vector<uint8_t>& flags) const;
    // The visible line range of a line of count values; clamped or not.
    void VisibleRange(IProviderSpecLine* line, int count, bool clamp, int* from, int* to, double* step,
                      double* start) const;
    // The window's movables of the line.
    int CollectLineMovables(IProviderSpecLine* line, std::vector<IMovable*>& movables);
    bool IsSpectrumOwner() const;
    void RequestLevel(int level);

    std::vector<IProviderFlag*> m_FlagProviders;
    CScale* m_pDepthScale = nullptr;
    std::unique_ptr<CLinearTransform> m_pXDepth;
    std::unique_ptr<CLinearTransform> m_pYDepth;
    RecordLayoutList m_RecordLayout;
    std::vector<CZAxeInfo*> m_DepthLabels;
    std::unique_ptr<CMovableWfAnglOvrlp> m_pAngleOverlay;
    int m_DepthBand = 0;
    double m_DecibelFloor = DBL_MAX;
    // The corner of the last layout.
    POINT m_DepthCorner{0, 0};
    bool m_HadHighlightedLabel = false;
};
