#pragma once

#include "controls/DrawPrimitivesMarks.h"
#include "graphs/base/Movable.h"
#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <climits>
#include <utility>
#include <vector>

class CAreaGraph;
class CScale;
class GraphView;

namespace platform::ui {
class Dc;
}

// The legends and tables that explain a graph: the movable series legend, the hiding colour
// legend of time-coloured trends, the sensor diagram of polar and orbit plots and the peak
// table of spectra. Legends snap to one of nine places of the plot, kept in the cell's view as
// a position code (2 to 10; 1 hides).

// Posted to the legend's owner window when an entry is clicked: the entry's index as WPARAM.
constexpr uint32_t WM_LEGEND_ENTRY_CLICKED = platform::ui::WM_USER + 204;

struct LegendData {
    QString title;
    std::vector<LegendEntry> entries;
};

// The third of the plot the box covers most, horizontally (1 left, 2 centre, 3 right) and
// vertically (1 top, 2 middle, 3 bottom); ties go left over centre over right.
void ChooseLegendAlignment(const platform::ui::RECT& plot, const platform::ui::RECT& box, int& horizontal,
                           int& vertical);

class CMovableLegend : public IMovable {
public:
    // Modes: the box under the mouse for moving, an entry under it for clicking.
    static constexpr int kModeNone = 0;
    static constexpr int kModeMove = 1;
    static constexpr int kModeEntry = 2;

    // Without display parameters the legend is never drawn.
    explicit CMovableLegend(GraphView* view) : m_pView(view) {}

    // Entries become clickable with an owner window, which receives the click.
    void SetItems(const LegendData& data, platform::ui::WndBase* owner);
    // Placed anew at the next drawing.
    void ResetPlacement();
    int GetEntryCount() const { return int(m_Entries.size()); }
    void Draw(platform::ui::Dc* dc, const CAreaGraph* area, const ITransform* x);

    int GetType() const override { return kMovableLegend; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                  int* newHit) override;
    int GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    void Press(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // Stores the snapped place in the view; the offsets are not kept.
    void Release(Owner* owner) override;

    QString m_Title;
    std::vector<LegendEntry> m_Entries;
    RECT m_Rect;
    GraphView* m_pView = nullptr;
    int m_GrabX = INT_MAX;
    int m_GrabY = INT_MAX;
    int m_AlignH = 0;
    int m_AlignV = 0;
    int m_OffsetH = 0;
    int m_OffsetV = 0;
    int m_Clickable = 0;
    int m_Mode = kModeNone;
    int m_HoveredEntry = -1;
    platform::ui::HWnd m_Owner;

private:
    // The box's size from the entries at (0, 0); nothing without entries or a font.
    void Measure();
    // The offsets of the box from the plot by the alignments.
    void ComputeOffsets(const RECT& plot);
    // The row of the entry: its text top and height.
    RECT EntryRow(int index, int unit, int textHeight) const;
};

// The colour legend of time-coloured trends: an "i" button at the plot's top right that
// unfolds into the time range and a colour bar while hovered.
class CHidingLegend : public IMovable {
public:
    CHidingLegend() = default;
    void Draw(platform::ui::Dc* dc, const RECT* plot, const CScale* timeRange,
              const std::vector<COLORREF>& palette);

    int GetType() const override { return kMovableHidingLegend; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return kCursorArrow;
    }

    RECT m_Button;
};

// The two sensors of a measuring point on a circle, their angles and the shaft's rotation.
class CMovableSensorLegend : public IMovable {
public:
    // Rotation: 2 clockwise, 3 counter-clockwise, others none. Angles in degrees clockwise
    // from the top; the position of the top-right corner in fractions of the plot (y up).
    CMovableSensorLegend(double angleA, double angleB, double x, double y, int size, int rotation);
    void SetAngles(double angleA, double angleB);
    void Draw(platform::ui::Dc* dc, const CAreaGraph* area, const POINT* shift) const;

    // Where the diagram goes: its top-right corner in pixels and whether it is drawn full size;
    // fits is false where it would not be drawn at all.
    struct Placement {
        POINT corner{};
        bool full = false;
        bool fits = false;
    };
    // The place Draw gives it: at its fractions of the plot, moved by the shift.
    Placement GetPlacement(const CAreaGraph* area, const POINT* shift) const;
    // The box the diagram takes with its angle texts, zero mark and rotation arc.
    RECT GetExtent(platform::ui::Dc* dc, const Placement& place) const;
    void DrawAt(platform::ui::Dc* dc, const CAreaGraph* area, const Placement& place) const;

    int GetType() const override { return kMovableSensorLegend; }

    double m_AngleA = 0;
    double m_AngleB = 0;
    double m_X = 0;
    double m_Y = 0;
    int m_Size = 0;
    int m_HalfSize = 0;
    int m_Rotation = 0;

private:
    // The diagram's measures at a corner.
    struct Layout {
        RECT box{};
        POINT centre{};
        int inset = 0;
        int circle = 0;
        int radius = 0;
        int textRadius = 0;
        int letterHeight = 0;
    };
    Layout LayoutAt(platform::ui::Dc* dc, POINT corner, bool full) const;
    // A sensor's angle clockwise from the top as radians counter-clockwise from the right.
    static double ScreenRadians(double angle);
    // The rotation arc's box; empty without a rotation.
    RECT ArcBox(const Layout& layout, bool full) const;
    void DrawDiagram(platform::ui::Dc* dc, const RECT& plot, POINT corner, bool full) const;
};

// The peak table's place in the painter's list; the table is drawn by DrawPeakTable.
class CMovablePeakList : public IMovable {
public:
    int GetType() const override { return kMovablePeakList; }
};

// The table of (x, y) value pairs under two column titles at the view's legend place; nothing
// when it would take more than two thirds of the plot.
void DrawPeakTable(platform::ui::Dc* dc, const platform::ui::RECT* plot,
                   const std::vector<std::pair<double, double>>* pairs, const QString& title1,
                   const QString& title2, const GraphView* view);
