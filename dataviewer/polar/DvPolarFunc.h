#pragma once

#include "dataviewer/polar/DvToolFuncs.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "model/tree/MeasValue.h"
#include "platform/ColorRef.h"
#include "platform/ui/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <vector>

namespace platform::ui {
class Dc;
}
class CDataCell;
class CFont;
class ITransform;

// The data coordinates at the centre of a polar square, the data distance from the centre
// to its edge, and the distance of two grid rings.
struct PolarView {
    double x = 0;
    double y = 0;
    double radius = 10;
    double step = 1;
};

// The gap references a polar grid may show (the centre-line widget's).
struct PolarGapText {
    bool show = false;
    double a = DBL_MAX;
    double b = DBL_MAX;
    double time = -DBL_MAX;
};

// The drawing of the polar widgets: the square, the view, grid, labels, rotation arrow,
// descriptions and the newest point's label.
class DVIPolarFunc {
public:
    // The largest square in the area, at the side the codes give (3 right or bottom, 1 left or
    // top, else centred).
    static void GetPolarSquare(const platform::ui::RECT& area, int align, int valign,
                               platform::ui::RECT* out);
    // Mode 2 the configured view; 3 the configured one unless the values' box reaches outside
    // its circle; else the automatic one.
    static PolarView GetPolarView(int scaleMode, const CScale ranges[2], const PolarView& configured,
                                  const PolarView& automatic);
    static void ComputeAutoPolarView(const CScale ranges[2], const PolarView& configured, PolarView* out);
    // The configured view's number of rings, 1 to 10 (10 otherwise).
    static int RingCount(const PolarView& configured);
    // One text of the grid, where it goes.
    struct GridText {
        QString text;
        platform::ui::POINT anchor{};
        int horizontal = 1;
        int vertical = 1;
        platform::ui::RECT box{};
        int boxAlpha = 0; // the opacity of the box of the plot's background under it, 0 for none
    };
    // Rings (dashed, with the flag) and the rotation arrow. False without a context or font.
    static bool DrawPolarGrid(platform::ui::Dc* dc, const platform::ui::RECT& square, const PolarView& view,
                              bool rings, COLORREF gridColor, int gridLineSize, const ITransform& tx,
                              const ITransform& ty, const CFont* font, int fontBody, COLORREF textColor,
                              int rotation);
    // The grid's texts placed, measured and not drawn: the centre and gap-reference texts below
    // left of the centre, the axis labels above the right end of the horizontal axis and right
    // of the top of the vertical one; each on the other side where the curve (pixel points) runs
    // through it there and not on that side.
    static std::vector<GridText> PlacePolarGridTexts(platform::ui::Dc* dc, const platform::ui::RECT& square,
                                                     const PolarView& view, int precision, const CFont* font,
                                                     const k220::PhysicalUnit& unit, int detection,
                                                     const PolarGapText& gap,
                                                     const std::vector<platform::ui::POINT>& curve);
    static void DrawPolarGridTexts(platform::ui::Dc* dc, const std::vector<GridText>& texts, COLORREF color,
                                   const CFont* font, COLORREF plotBackground);
    // Whether the polyline runs through the box.
    static bool CurveCrosses(const std::vector<platform::ui::POINT>& curve, const platform::ui::RECT& box);
    // The grid's texts: the centre's coordinates (empty at 0, 0), the gap references' lines
    // (none unless shown) and an axis label with its unit.
    static QString PolarCentreText(const PolarView& view, int precision);
    static QStringList PolarGapLines(const PolarGapText& gap, int precision);
    static QString PolarAxisText(double value, int precision, const k220::PhysicalUnit& unit, int detection);
    // The two description texts at the side of the square away from its alignment.
    static void DrawPolarDescription(platform::ui::Dc* dc, const CFont* font, COLORREF textColor,
                                     const platform::ui::RECT& square, const platform::ui::RECT& content,
                                     int gap, int align, int valign, const QString& main,
                                     const QString& second);
    // A marker on the point and the text beside it, towards the centre horizontally and away
    // from it vertically; on another side of the point where that box would meet one to avoid
    // (the grid's texts), when some side inside the square is free. The text's box.
    static platform::ui::RECT DrawLatestPointLabel(platform::ui::Dc* dc, const CFont* font,
                                                   const platform::ui::RECT& square,
                                                   platform::ui::POINT point, COLORREF fill, COLORREF outline,
                                                   const QString& text,
                                                   const std::vector<platform::ui::RECT>& avoid = {});
};

// What the five polar widgets share: their cell and values, the common keys and the frame of
// their painting, into which each draws its own layer.
class DVGraphPolar : public DVIGraph, public DVIPolarFunc, public DVToolFuncs {
public:
    using DVIGraph::DVIGraph;

    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // The margins and the wider of the title and the texts drawn from about the square's centre
    // out to one side (axis labels, centre and gap texts, the newest point's label), twice over:
    // each stays whole; the widest so far.
    int GetMinimumWidth() override;
    // The data read, then room asked for when the texts grew past the window's width.
    void Refresh() override;

    CDataCell* GetCell() const { return m_pCell; }
    const std::vector<MeasValue>& GetValues() const { return m_Values; }
    DVDataState GetDataState() const { return m_State; }
    const PolarView& GetConfiguredView() const { return m_Configured; }
    const PolarView& GetAutoView() const { return m_Auto; }
    const CScale* GetRanges() const { return m_Ranges; }
    int GetInnerAlign() const { return m_InnerAlign; }
    int GetInnerValign() const { return m_InnerValign; }
    int GetRotation() const { return m_Rotation; }
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    // The square and view the last paint used.
    const platform::ui::RECT& GetLastSquare() const { return m_LastSquare; }
    const PolarView& GetLastView() const { return m_LastView; }
    // The boxes of the grid's texts the last paint placed (the centre's and gap texts' lines,
    // then the right and the top axis labels) and of the newest point's label (empty when it
    // drew none).
    const std::vector<platform::ui::RECT>& GetLastGridTextBoxes() const { return m_GridTextBoxes; }
    const platform::ui::RECT& GetLastLatestLabel() const { return m_LastLatestLabel; }

protected:
    // The base steps (the values emptied, the state cleared) and the common keys; the cell only
    // when accept takes it. The widget reads its own keys, then calls ReadScaleModeStyle.
    bool ReadPolarJson(const Json::Value& element, bool (*accept)(CDataCell*));
    template <class Cell> static bool IsCellOf(CDataCell* cell) {
        return dynamic_cast<Cell*>(cell) != nullptr;
    }
    // The ranges of the values and the automatic view from them.
    void UpdateViews();
    // The curve the layer draws, in pixels; the grid's texts keep clear of it.
    virtual std::vector<platform::ui::POINT> LayerCurve(const ITransform&, const ITransform&) const {
        return {};
    }
    // The values' first two components as x and y, in pixels.
    std::vector<platform::ui::POINT> XYCurve(const ITransform& tx, const ITransform& ty) const;
    // The widget's points over the grid.
    virtual void DrawPolarLayer(platform::ui::Dc*, const platform::ui::RECT&, const ITransform&,
                                const ITransform&) {}
    // The state over the square; most widgets box it on the square's centre.
    virtual void DrawPolarState(platform::ui::Dc* dc, const platform::ui::RECT& square) {
        DrawStateText(dc, square, m_State);
    }
    virtual int GetGridDetection() const { return 0; }
    // The newest point's label as the widget draws it; empty when it draws none.
    virtual QString LatestPointText() const { return {}; }
    // The label of the newest valid amplitude and phase that DrawVectorPath draws.
    QString VectorLabelText() const;
    virtual PolarGapText GetGridGapText() const { return {}; }
    // Drops the values outside the live window, which ends a minute from now; its end.
    double TrimToLiveWindow();
    // The cell's current value from its unit. False, with the state set, without a database,
    // when the live reading cannot start or the read fails, and for a result other than OK or
    // ICP error; true with the result's state.
    bool ReadLiveValue(MeasValue& record, k220::PhysicalUnit& unit);
    // The cell's modified time, -DBL_MAX without a cell or when it cannot be read.
    double GetCellModifiedTime() const;
    // The amplitude-phase path of the values (clipped to the disc) and the newest valid point's
    // label with amplitude and phase; a value that is not valid draws nothing and moves the
    // newest point to the view centre. False, nothing drawn, at a value of another type.
    bool DrawVectorPath(platform::ui::Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                        int plotLineSize, const CFont* font, const ITransform& tx, const ITransform& ty,
                        const platform::ui::RECT& square, double viewX, double viewY);

    // The boxes of the grid's texts of the paint under way, which the newest point's label
    // keeps clear of.
    std::vector<platform::ui::RECT> m_GridTextBoxes;
    platform::ui::RECT m_LastLatestLabel{};
    CDataCell* m_pCell = nullptr;
    std::vector<MeasValue> m_Values;
    CScale m_Ranges[2] = {CScale(0, 1), CScale(0, 1)};
    k220::PhysicalUnit m_ValueUnit{};
    int m_InnerAlign = 1;
    int m_InnerValign = 1;
    int m_Rotation = 0;
    QString m_MainDesc;
    QString m_SecondDesc;
    PolarView m_Configured;
    PolarView m_Auto;
    DVDataState m_State = DV_STATE_UNDEFINED;

private:
    platform::ui::RECT m_LastSquare{};
    PolarView m_LastView;
};
