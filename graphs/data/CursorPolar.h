#pragma once

#include "graphs/data/Cursor.h"

#include <utility>

class CScale;
class IProviderPolarData;

// The cursors of graphs that plot points in the plane (orbits, polar plots). The position is
// the key (time) of the picked point, so the cursor bar and the linked graphs read them as
// any other cursor; the polar part picks and draws.
class ICursorPolar {
public:
    virtual ~ICursorPolar() = default;
    // Moves the cursor onto the provider's point nearest to the mouse; points whose key lies
    // outside the key range (when one is given) are not candidates.
    virtual void PickNearest(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                             const CScale* keyRange, const platform::ui::RECT* rect,
                             platform::ui::POINT point) {
        (void)provider;
        (void)x;
        (void)y;
        (void)keyRange;
        (void)rect;
        (void)point;
    }
    virtual int PreparePick() { return 0; }
    virtual bool Draw(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x,
                      const ITransform* y, const platform::ui::RECT* rect) {
        (void)dc;
        (void)provider;
        (void)x;
        (void)y;
        (void)rect;
        return false;
    }
    virtual bool DrawRangeLines(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x,
                                const ITransform* y, const platform::ui::RECT* rect) {
        (void)dc;
        (void)provider;
        (void)x;
        (void)y;
        (void)rect;
        return false;
    }
    // The plotted point ahead of the cursor's point along the curve (for the arrow). True
    // also when no point lies far enough ahead: the output then keeps its value.
    virtual bool FindDirectionPoint(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                                    double position, std::pair<double, double>& point);
    virtual ICCursor* GetCursor() { return nullptr; }
    virtual bool HasDirection() { return true; }

    // The polar painter's names.
    ICCursor* GetCursorPart() { return GetCursor(); }
    int ShowsDirection() { return HasDirection() ? 1 : 0; }
    // out unchanged when no point lies far enough ahead.
    int GetNextPoint(IProviderPolarData* provider, const ITransform* x, const ITransform* y, double position,
                     double out[2]) {
        std::pair<double, double> point{out[0], out[1]};
        if (!FindDirectionPoint(provider, x, y, position, point))
            return 0;
        out[0] = point.first;
        out[1] = point.second;
        return 1;
    }
    int DrawPolar(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x,
                  const ITransform* y, const platform::ui::RECT* rect) {
        return Draw(dc, provider, x, y, rect) ? 1 : 0;
    }
    void PickAtPoint(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                     const CScale* parameterRange, const platform::ui::RECT* rect,
                     platform::ui::POINT point) {
        PickNearest(provider, x, y, parameterRange, rect, point);
    }
};

// The orbit windows' cursor.
class CCursorDynPolar : public ICursorPolar, public CCursorDynamic {
public:
    explicit CCursorDynPolar(bool direction = false) : m_Direction(direction) {}

    void PickNearest(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                     const CScale* keyRange, const platform::ui::RECT* rect,
                     platform::ui::POINT point) override;
    int PreparePick() override;
    using CCursorDynamic::Draw;
    bool Draw(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x, const ITransform* y,
              const platform::ui::RECT* rect) override;
    ICCursor* GetCursor() override { return this; }
    bool HasDirection() override { return m_Direction; }
    void SetDirection(bool on) { m_Direction = on; }

private:
    bool m_Direction;
};

// The cursor of the windows that plot amplitude and phase series.
class CCursorStatPolar : public ICursorPolar, public CCursorStatic {
public:
    void PickNearest(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                     const CScale* keyRange, const platform::ui::RECT* rect,
                     platform::ui::POINT point) override;
    bool Draw(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x, const ITransform* y,
              const platform::ui::RECT* rect) override;
    bool DrawRangeLines(platform::ui::Dc* dc, IProviderPolarData* provider, const ITransform* x,
                        const ITransform* y, const platform::ui::RECT* rect) override;
    ICCursor* GetCursor() override { return this; }
};
