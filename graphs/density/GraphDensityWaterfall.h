#pragma once

#include "graphs/painters/MapPainterOpsWaterfall.h"

#include <cfloat>
#include <vector>

class CProviderDensityAmplitude;

// Many density records one behind the other: each record's class bars in its own record
// rectangle along the depth axis, drawn back to front and filled with the background so
// nearer records hide farther ones; the active record highlighted in the signal colour, the
// profile at the cursor, the depth axis and its labels. Records whose depth lies outside the
// depth scale keep their place but are not drawn.
class CGraphDensityWaterfall : public CMapWaterfallOps<IGraphDensity> {
public:
    CGraphDensityWaterfall(IGraphWnd* owner, int painterCode);
    ~CGraphDensityWaterfall() override;

    // The records' providers, front record first; not owned.
    void SetProviders(const std::vector<CProviderDensityAmplitude*>& providers);
    const std::vector<CProviderDensityAmplitude*>& GetProviders() const { return m_Providers; }

    int Draw(Dc* target, const RECT* client) override;
    int DrawAxesAndGrid(Dc* dc) override;
    int DrawRecords(Dc* dc) override;
    // A logarithmic x axis starts at 1 at the lowest, a logarithmic y axis at 0.1.
    void FixLogMinimum();
    int GetXKind() const { return m_XKind; }
    int GetYKind() const { return m_YKind; }

protected:
    POINT ComputeCorner(const RECT& plot) const override;
    int GetDepthLabelKind(IGraphWnd* owner) const override;
    // The active record's bars filled in the signal colour.
    int DrawActiveRecord(Dc* target, IProviderLine* active, const RECT& rect, const ITransform* x,
                         const ITransform* y) override;

private:
    // The record layout's transforms made again with the density axis kinds.
    void ApplyAxisKinds();
    CProviderDensityAmplitude* ProviderAt(int index) const;

    std::vector<CProviderDensityAmplitude*> m_Providers;
    int m_XKind = 4;
    int m_YKind = 2;
    // Kept for the waterfall family; the density painter does not use it.
    double m_Unused = DBL_MAX;
};
