#pragma once

#include "graphs/drawing/FloatRaster.h"
#include "graphs/painters/GraphDynamic.h"

#include <QString>

#include <vector>

class CAreaGraph;
class IProviderSpecLine;

// The spectra of several records of one cell as a spectrogram: frequency along x, the
// records' depth values (time, record number or speed) along y, the amplitude as a colour in
// decibels below the colour scale's upper bound, with a colour bar beside the y axis. While
// the mouse moves over the plot a cross-hair and a readout of frequency, depth and amplitude
// follow it; the readout reads the raster the last drawing stored, never the lines.
class CGraphSpectrgrph : public IGraphSpec {
public:
    CGraphSpectrgrph(IGraphWnd* owner, int painterCode);
    ~CGraphSpectrgrph() override;

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;

    // --- The owner's stores; nothing is owned ---
    void SetScales(CScale* x, CScale* y, CScale* colour);
    void SetLineProviders(const std::vector<IProviderSpecLine*>& lines);
    void ClearCursor(int ignored);
    const std::vector<IProviderSpecLine*>& GetLineProviders() const { return m_Lines; }
    // The first line that is its buffer's active record, else the first; null without lines.
    IProviderSpecLine* GetActiveProvider() const;
    const FloatRaster& GetReadoutRaster() const { return m_Raster; }

    int DrawAxes(Dc* dc, const RECT* client, CAreaGraph* area, const ITransform* x, const ITransform* y);
    int DrawSpectrogram(Dc* dc, const RECT* client, CAreaGraph* area);
    int DrawCaptions(Dc* dc, CAreaGraph* area);
    // The readout of the plot point: "X: .. ; Y: .." and, where the raster holds a value, the
    // amplitude; empty outside the plot or the ranges.
    static void FormatReadout(const RECT& plot, POINT point, const CScale* x, const CScale* y,
                              const ITransform* tx, const ITransform* ty, int depthKind,
                              const QString& xCaption, const QString& yCaption, QString* out,
                              const FloatRaster* raster, const QString& valueUnit);
    // Decibels of a value relative to the reference: 0 above it, -range at or below 0.
    static float ToDecibel(double value, double reference, double range);

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

private:
    CScale* m_pColorScale = nullptr;
    std::vector<IProviderSpecLine*> m_Lines;
    FloatRaster m_Raster;
};
