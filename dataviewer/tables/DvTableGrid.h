#pragma once

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvKeptPicture.h"

#include <QString>

#include <functional>

#include <vector>

class QScrollBar;
class QWheelEvent;

// The grid that the order table and the bar table share: a header row, a name column, a value
// column, optionally a limit column, and a bar column whose header carries a numeric scale
// and whose cells carry one plot strip per row. Everything is laid out again on every paint;
// rows that the height leaves out are reached through a scroll bar at the right, placed when
// the size or the rows change.
class DVGraphTable : public DVIGraph {
public:
    using DVIGraph::DVIGraph;

    enum Column { kNameColumn = 0, kValueColumn = 1, kLimitColumn = 2 };

    // A "col_..._width" size text as a part of the width: only a per-cent text counts, every
    // other text gives 0.05, and a missing key is read as "5%".
    static double ReadColumnFraction(const Json::Value& element, const char* key);

    // The margins, the title bar, the header and one row: a row and its scroll bar show.
    int GetMinimumHeight() override;

    double GetNameFraction() const { return m_NameFraction; }
    double GetValueFraction() const { return m_ValueFraction; }
    const CScale& GetScale() const { return m_Scale; }
    double GetStep() const { return m_Step; }
    // The tick pixels and the value transform of the last paint.
    const std::vector<int>& GetTicks() const { return m_Ticks; }
    const CLinearTransform& GetValueTransform() const { return m_Transform; }
    // The boxes of the scale's labels of the last paint.
    const std::vector<platform::ui::RECT>& GetScaleLabelRects() const { return m_KeptLabels.boxes; }

protected:
    // The widget pattern: false for no object, no parent or no rectangle from it; else the
    // style, the window and the table's own keys, and true whatever these gave.
    bool ReadWidgetJson(const Json::Value& element, const std::function<bool(const Json::Value&)>& readTable);
    // "scale": "min" and "max" (0 and 1) and "step" (0.25), when it is an object.
    void ReadScale(const Json::Value& element);
    // The whole grid in the content area; false without a context.
    bool DrawTable(platform::ui::Dc* dc, const platform::ui::RECT& area);

    virtual int GetRowCount() const = 0;
    // The limit column's part of the width; 0 for no limit column.
    virtual double GetLimitFraction() const { return 0; }
    virtual QString GetHeaderText(Column column) const = 0;
    virtual QString GetCellText(int row, Column column) const = 0;
    // The whole row is skipped when its name cell is empty; else only the name text.
    virtual bool SkipsRowWithoutName() const = 0;
    // Whether the row's bars are drawn; else its state text.
    virtual bool RowAllowsBars(int row) const = 0;
    virtual int GetRowState(int row) const = 0;
    // The row's bars inside its plot strip.
    virtual void DrawRowBars(platform::ui::Dc* dc, int row, const platform::ui::RECT& strip) = 0;
    // What the widget adds to the bar column's header after the scale: x0 and x1 the ends of
    // the plot's pixel range, h0 half the height of a digit.
    virtual void DrawScaleHeaderExtras(platform::ui::Dc* dc, const platform::ui::RECT& header, int x0, int x1,
                                       int h0) = 0;

    // The scale in the bar column's header cell; the ticks and transform it sets up.
    void DrawScaleHeader(platform::ui::Dc* dc, const platform::ui::RECT& header, int& x0, int& x1, int& h0);
    // One tick line at x, with the label unless it is empty.
    void DrawScaleTick(platform::ui::Dc* dc, const platform::ui::RECT& header, int x, const QString& label,
                       int h0);
    // The wheel scrolls the rows while the scroll bar shows.
    void wheelEvent(QWheelEvent* event) override;

    double m_NameFraction = 0.05;
    double m_ValueFraction = 0.05;
    CScale m_Scale;
    double m_Step = 0.25;
    std::vector<int> m_Ticks;
    CLinearTransform m_Transform;

private:
    // Shows the scroll bar beside the rows when not all of them fit whole below the header,
    // hides it when they do; the first row to draw.
    int PlaceRowScrollBar(const platform::ui::RECT& area, int headerHeight, int rowHeight, int border);
    QScrollBar* m_RowScroll = nullptr;
    // What the scroll bar was last placed for.
    struct RowScrollPlace {
        platform::ui::RECT area{};
        int headerHeight = 0;
        int rowHeight = 0;
        int border = 0;
        int rows = -1;
        bool operator==(const RowScrollPlace&) const = default;
    };
    RowScrollPlace m_RowScrollPlace;
    // The dashed tick lines across one row's plot strip, from a picture kept of them: every row
    // of every repaint has the same ones, and drawing them smoothed row by row was a good part
    // of the table's drawing.
    void DrawStripTickLines(platform::ui::Dc* dc, const platform::ui::RECT& strip, COLORREF color, int width);
    struct KeptTickLines {
        std::vector<int> ticks;
        int height = 0;
        COLORREF color = 0;
        int width = 0;
        qreal ratio = 0;
        bool operator==(const KeptTickLines&) const = default;
    };
    KeptTickLines m_KeptTickLines;
    // The scale's labels as last measured: the texts at their ticks, which of them show (every
    // k-th) and their boxes, measured again only when these, the header cell or the font change.
    struct KeptScaleLabels {
        platform::ui::RECT header{};
        std::vector<QString> texts;
        std::vector<int> ticks;
        const CFont* font = nullptr;
        int dpi = 0;
        int every = 1;
        std::vector<platform::ui::RECT> boxes;
    };
    KeptScaleLabels m_KeptLabels;
    DvKeptPicture m_TickLinesPicture;
};
