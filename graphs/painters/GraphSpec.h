#pragma once

#include "graphs/painters/GraphDynamic.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CMovableBand;
class CMovablePeakList;
class IProviderFlag;
class IProviderLine;
class IProviderSpecLine;

// The painter of one spectrum: the amplitude or phase line of one record over frequency, with
// its envelope band, the shadow of hidden lines, bands, the reference spectrum, family marks,
// decibel marks of line-frequency labels, labels, the peak list, cursors, the zoom rectangle,
// captions and the highlight frame. It owns no data: the owner window hands it its providers,
// view, scales, cursor and abort flag.
//
// Locks: the provider lock guards the provider pointers against a drawing on the worker; the
// painter's lock (the base's) guards the images. Whoever takes both takes the painter's lock
// first.
class CGraphSpec : public IGraphSpec {
public:
    CGraphSpec(IGraphWnd* owner, int painterCode);
    ~CGraphSpec() override;

    // --- The owner's setters ---
    void SetLineProvider(IProviderSpecLine* line);
    void SetEnvelopeProviderA(IProviderLine* envelope);
    void SetEnvelopeProviderB(IProviderLine* envelope);
    void SetFlagProvider(IProviderFlag* flags);
    IProviderSpecLine* GetLineProvider();
    QRecursiveMutex& GetProviderLock() { return m_ProviderLock; }

    // --- The painter's operations ---
    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    int GetMovables(std::vector<IMovable*>& movables) override;

    // --- The drawing steps, shared with the spectrum painters derived from this one ---
    // Background, axes and grid of the plot.
    int DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                        const ITransform* y);
    // Bands, shadow, line, envelopes, families, reference and decibel marks.
    virtual int DrawSpectrumLines(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y);
    // The band overlays by ascending severity, narrower ones over wider ones within a level.
    int DrawBandsByLevel(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot,
                         const std::vector<IMovable*>& movables);
    static bool CompareBandSeverities(CMovableBand* a, CMovableBand* b);
    static bool CompareBandWidths(CMovableBand* a, CMovableBand* b);
    // Range annotations, labels, peak list, family overlays, zoom rectangle and cursors.
    int DrawOverlayLayer(Dc* dc, const ITransform* x, const ITransform* y,
                         const std::vector<IMovable*>& movables);
    int DrawLabels(Dc* dc, const ITransform* x, const ITransform* y, const std::vector<IMovable*>& movables,
                   int labelMode);
    int DrawPeakList(Dc* dc, IProviderSpecLine* line, const ITransform* x, const ITransform* y,
                     const RECT* plot, const std::vector<IMovable*>& movables, const GraphView* view);
    // With boxes given, the captions are measured into them instead of drawn.
    int DrawCaptions(Dc* dc, const CAreaGraph* area, std::vector<QRect>* boxes = nullptr);
    // The texts of the amplitude axis' notes of the last drawing, bottom up.
    QStringList GetYNoteTexts();

    // --- Mouse ---
    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    // The middle button pans both ranges.

    // The text drawn for a line-frequency label's decibel mark, and how far below the label.
    static constexpr double kLineFreqMarkDb = 40.0;
    // The decibel marks' pen and text colour.
    static constexpr COLORREF kDecibelMarkColor = 0x008CFF;

protected:
    // The setting's default cursor mode for a click: "DefSpecCursor" 1..5 to a cursor mode.
    static int DefaultCursorMode(int setting);
    // The owner is the spectrum window, the frequency-response window.
    bool IsOwnerSpectrumWindow() const;
    bool IsOwnerFrespWindow() const;
    bool IsOwnerMultiSpectrumView() const;
    // Puts the default cursor of a click onto the line under the point and has the window
    // switch to its mode; true when one was placed.
    virtual bool PlaceDefaultCursor(POINT point);
    // The plot rectangle of the current layout.
    RECT GetPlotRect() const;

    QRecursiveMutex m_ProviderLock;
    QStringList m_YNoteTexts; // under the provider lock
    IProviderSpecLine* m_pLine = nullptr;
    IProviderLine* m_pEnvelopeA = nullptr;
    IProviderLine* m_pEnvelopeB = nullptr;
    IProviderFlag* m_pFlags = nullptr;
    std::unique_ptr<CMovablePeakList> m_pPeakList;
};
