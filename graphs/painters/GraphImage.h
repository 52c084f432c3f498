#pragma once

#include "graphs/base/Graph.h"

#include <vector>

class CProviderImg;
class GraphView;

// The painter of the image window: the first provider's stored picture, as large as the
// client area allows with its aspect kept, centred, magenta transparent. No axes and no
// overlays; the wheel pages through the window's pictures by sending it arrow keys.
class CGraphImage : public IGraph {
public:
    // The scan code the arrow keys are sent with.
    static constexpr uint32_t kArrowScanCode = 69;

    CGraphImage(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}
    ~CGraphImage() override;

    // Into the base image only; the overlay pass shows it. 0 without a view (the background
    // is then not filled), or when the picture cannot be had or fitted.
    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    // A wheel turn towards the user sends the owner VK_DOWN, one away from the user VK_UP; 1.
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    void OnSize(uint32_t type, int cx, int cy) override;

    // The window's setters; nothing is owned. A null provider is not added (0).
    int AddProvider(CProviderImg* provider);
    void ClearProviders() { m_Providers.clear(); }
    void SetGraphView(GraphView* view) { m_pView = view; }

    const std::vector<CProviderImg*>& GetProviders() const { return m_Providers; }
    GraphView* GetGraphView() const { return m_pView; }

    void OnMouseMove(uint32_t flags, POINT point) override;

protected:
    int OnCreate() override;

private:
    std::vector<CProviderImg*> m_Providers;
    GraphView* m_pView = nullptr;
};
