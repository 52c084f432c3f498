#pragma once

#include "graphs/painters/GraphSpec.h"

#include <vector>

class IProviderFlag;
class IProviderSpecLine;

// The spectra of several records of one cell on top of each other: every record's line in its
// own colour of the window's series colours, the active record's line wider. Axes, grid,
// labels, bands, cursor, captions and the mouse follow the active record as in the spectrum
// painter, whose drawing steps it shares with the active line as the painter's line; there is
// no Shift spacing drag, no peak location and no default cursor on a click. The window changes
// the lines only in its layout step, so the lines themselves take no lock.
class CGraphSpecLayer : public CGraphSpec {
public:
    CGraphSpecLayer(IGraphWnd* owner, int painterCode) : CGraphSpec(owner, painterCode) {}

    // --- The owner's setters ---
    void SetLineProviders(const std::vector<IProviderSpecLine*>& lines);
    // Given with the lines; not used for drawing.
    void SetFlagProviders(const std::vector<IProviderFlag*>& flags) { m_FlagProviders = flags; }

    // The first line that is its buffer's active record; null when none.
    IProviderSpecLine* GetActiveProvider() const;

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    // Every line in order, a later one over earlier ones; stops at the first line that cannot
    // give its values. 0 for a missing argument or owner, 1 without lines or colours.
    int DrawLayerLines(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                       const ITransform* y);
    int DrawSpectrumLines(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                          const ITransform* y) override {
        return DrawLayerLines(dc, client, area, x, y);
    }
    // Range annotations, labels, family overlays, zoom rectangle, cursor and legends; no peak
    // list and no further cursors. 0 without transforms or an active line.
    int DrawOverlayLayer(Dc* dc, const ITransform* x, const ITransform* y,
                         const std::vector<IMovable*>& movables);

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

protected:
    bool PlaceDefaultCursor(POINT) override { return false; }

private:
    // The painter's line becomes the active line.
    void FollowActiveLine();

    std::vector<IProviderSpecLine*> m_Lines;
    std::vector<IProviderFlag*> m_FlagProviders;
};
