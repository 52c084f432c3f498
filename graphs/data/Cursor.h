#pragma once

#include "graphs/base/Movable.h"
#include "platform/ColorRef.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <cfloat>
#include <vector>

class ICursorOwner;
class INTrendProvider;
class IProviderLine;

namespace platform::ui {
class Dc;
}

// The graph cursors. A cursor marks an x value of its graph (a time, a frequency, an order)
// and, by its mode, a pattern derived from it; the painters hit-test, press, drag and draw it
// and its window's cursor bar reads it out. Every notifying change tells the owner.

// The cursor modes the windows store and pass.
enum CursorMode : int {
    kCursorNone = 0,
    kCursorSingle = 1,
    kCursorHarmonic = 2,
    kCursorSideband = 3,
    kCursorDeltaRms = 4,
    kCursorDeltaMax = 5,
    kCursorBand = 6,
    kCursorPeriodic = 7,
    kCursorDelta0P = 8,
    kCursorDeltaPP = 9,
    kCursorDensityDelta = 10,
};

// The menu command ids of the modes (the density graphs' delta command sets mode 10).
enum CursorModeCommand : int {
    ID_CURSOR_NONE = 33555,
    ID_CURSOR_SINGLE = 33556,
    ID_CURSOR_HARMONIC = 33579,
    ID_CURSOR_SIDEBAND = 33572,
    ID_CURSOR_DELTA_RMS = 33574,
    ID_CURSOR_DELTA_MAX = 33576,
    ID_CURSOR_BAND = 33578,
    ID_CURSOR_PERIODIC = 33697,
    ID_CURSOR_DELTA_0P = 33700,
    ID_CURSOR_DELTA_PP = 33701,
};

constexpr bool IsDeltaCursorMode(int mode) {
    return mode == 4 || mode == 5 || mode == 8 || mode == 9;
}
constexpr bool IsSpacingCursorMode(int mode) {
    return mode == 3 || mode == 7 || IsDeltaCursorMode(mode);
}

// The distance in pixels at which a cursor line still counts as hit.
constexpr int kCursorHitTolerance = 10;

// A cursor value the GUI thread sets while the window's worker draws with it: each read and
// write is whole. The worker draws the value of the moment; the change asks for a redraw.
template <class T> class CursorValue {
public:
    CursorValue(T value = T()) : m_Value(value) {}
    CursorValue(const CursorValue& other) : m_Value(other.Get()) {}
    CursorValue& operator=(const CursorValue& other) {
        m_Value.store(other.Get(), std::memory_order_relaxed);
        return *this;
    }
    CursorValue& operator=(T value) {
        m_Value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return Get(); }
    T Get() const { return m_Value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_Value;
};

class ICCursor : public IMovable {
public:
    int GetType() const override { return kMovableCursor; }
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return kCursorMoveHorizontal;
    }
    virtual double GetPosition() const = 0;
    // True when the position changed.
    virtual bool SetPosition(double x, bool notify) = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetMode() const = 0;
};

// The cursor of the graphs over time: a position and, in mode 4, the end of a range.
class CCursorStatic : public ICCursor {
public:
    double GetPosition() const override { return m_Position; }
    // An unset range end, or one left of x, follows the position.
    bool SetPosition(double x, bool notify) override;
    void SetMode(int mode) override { m_Mode = mode; }
    int GetMode() const override { return m_Mode; }
    virtual double GetRangeEnd() const { return m_RangeEnd; }
    // No ordering check: the window may set any end.
    virtual bool SetRangeEnd(double x, bool notify);

    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // Static cursors move by the painters' mouse handling below.
    int DragTo(const ITransform*, const ITransform*, const RECT*, POINT) override { return 0; }

    void SetOwner(ICursorOwner* owner) { m_pOwner = owner; }
    int GetDraggedEnd() const { return m_DraggedEnd; }

    // The multi-trend graph: the cursor jumps to the record nearest to the mouse.
    void TrackMouseNearestRecord(INTrendProvider* provider, const ITransform* x, const ITransform* y,
                                 POINT point, bool press);
    // The static graph: the cursor snaps to the nearest sample.
    void TrackMouseSnapped(INTrendProvider* provider, const ITransform* x, const ITransform* y, POINT point);
    // Crossing lines through the provider's point at the cursor, in modes 1 and 4.
    bool DrawCrosshair(platform::ui::Dc* dc, INTrendProvider* provider, const ITransform* x,
                       const ITransform* y, const RECT* rect);

protected:
    void Notify(bool notify, bool changed);
    // The nearest record's time to the mouse, within the provider's x range.
    bool NearestRecordTime(INTrendProvider* provider, const ITransform* x, POINT point, double& time);

    int m_Reserved = 0;
    CursorValue<int> m_Mode = 0;
    CursorValue<double> m_Position = 0.0;
    CursorValue<double> m_RangeEnd = DBL_MAX;
    int m_DraggedEnd = 0; // 0 none, 1 start, 2 end
    ICursorOwner* m_pOwner = nullptr;
};

// Marks a cursor that keeps a peak-jump state, for the windows' peak-jump commands.
class ICurPeakJump {
public:
    virtual ~ICurPeakJump() = default;
};

// The cursor of spectra, time signals, order and density graphs, with its patterns.
class CCursorDynamic : public ICCursor, public ICurPeakJump {
public:
    double GetPosition() const override { return m_Position; }
    // Clears the peak-jump state; true when the position changed.
    bool SetPosition(double x, bool notify) override;
    void SetMode(int mode) override { m_Mode = mode; }
    int GetMode() const override { return m_Mode; }
    double GetSpacing() const { return m_Spacing; }
    int GetGrabbed() const { return m_Grabbed; }
    const QString& GetLabel() const { return m_Label; }

    void SetSidebandSpacing(double spacing, bool notify);
    void SetColor(COLORREF colour) { m_Colour = colour; }
    void SetLabelAndPosition(double x, const QString& text, bool notify);
    void SetOwner(ICursorOwner* owner) { m_pOwner = owner; }
    void NotifyOwner();
    // The windows' peak-jump command, after it moved the cursor onto the provider's peak. The
    // cursor keeps the record the peak lies on (the provider's record key, which a reload of the
    // record keeps) and the amplitude found; each reading estimates the peak anew from the lines
    // as shown then, so that it follows every unit, detection and scale.
    void SetPeakJump(IProviderLine* provider, double value);
    bool IsPeakJumpValid() const { return m_JumpValid != 0; }
    // Forgets the located peak.
    void ClearPeakJump();
    // The amplitude found by the jump, in the unit, detection and scale shown then.
    double GetPeakJumpValue() const { return m_JumpValue; }
    // The value the cursor reads on the line: a peak located on it, but in the delta modes, whose
    // reading lies between their two lines; else the line's own value at the cursor.
    double ValueOn(IProviderLine* provider);
    // ValueOn gives the located peak's estimated amplitude on this line.
    bool ReadsPeakEstimateOn(IProviderLine* provider) const;

    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // Mode 1 only: the position follows the mouse.
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;

    // Decides which line of the pattern the press grabbed.
    void BeginDrag(IProviderLine* provider, const ITransform* x, const ITransform* y, const RECT* rect,
                   POINT point);
    // Key 1 places a newly chosen pattern at the mouse instead of moving the grabbed line.
    virtual void TrackMouse(IProviderLine* provider, const ITransform* x, const ITransform* y,
                            const RECT* rect, POINT point, int key);
    // The spacing becomes the mouse's distance from the position.
    virtual void SetSpacingFromMouse(IProviderLine* provider, const ITransform* x, const ITransform* y,
                                     const RECT* rect, POINT point);
    void EndDrag();
    // False without context, provider, transforms or a non-empty rectangle. A label of a line
    // set that would run into one of the kept-out boxes (the graph's header) goes below it.
    virtual bool Draw(platform::ui::Dc* dc, IProviderLine* provider, const ITransform* x, const ITransform* y,
                      const RECT* rect, bool ownColour, const std::vector<QRect>& labelKeepOut = {});
    // The mode draws a row of labels along the top of the graph.
    bool DrawsTopLabels() const;
    // The height of that row from the top of the plot, in pixels.
    static int TopLabelRowHeight();

protected:
    ICursorOwner* m_pOwner = nullptr;
    CursorValue<int> m_JumpValid = 0;
    CursorValue<uint64_t> m_JumpRecord = 0; // the record key of the peak's line
    CursorValue<double> m_JumpValue = 0.0;
    CursorValue<int> m_Mode = 0;
    CursorValue<double> m_Position = 0.0;
    CursorValue<double> m_Spacing = 0.0;
    int m_Grabbed = -1;
    QString m_Label;
    COLORREF m_Colour = 0;
};
