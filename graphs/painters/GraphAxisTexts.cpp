// The axis captions and info texts of the painter base.
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/Graph.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <vector>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
using platform::ui::TA_BASELINE;
using platform::ui::TA_BOTTOM;
using platform::ui::TA_CENTER;
using platform::ui::TA_LEFT;
using platform::ui::TA_RIGHT;
using platform::ui::TA_TOP;

namespace {

const CFont* GraphFont() {
    return &g_GraphStyleSet.fntAxis;
}

QSize TextSize(Dc* dc, const QString& text) {
    RECT r;
    if (text.isEmpty() || !MeasureTextRect(dc, GraphFont(), text, &r))
        return {0, 0};
    return {r.Width(), r.Height()};
}

void DrawCaption(Dc* dc, const QString& text, POINT point, uint32_t align) {
    DrawTextOpaque(dc, text, point, align, GraphFont(), g_GraphStyleSet.clrAxis,
                   g_GraphStyleSet.clrBackground);
}

// The x-axis band more than 3 pixels high and the y-axis band more than 4 wide.
bool HasBothBands(const CAreaGraph& area) {
    return area.GetAxisXRect().height() > 3 && area.GetAxisYRect().width() > 4;
}

// The captions fit when 0.6 of the width exceeds both widths and half the height both heights.
bool CaptionsFit(int width, int height, QSize x, QSize y) {
    return 0.6 * width > x.width() && 0.6 * width > y.width() && 0.5 * height > x.height() &&
           0.5 * height > y.height();
}

// The text's parts between its "; " separators packed into lines no wider than the width, each
// line but the last ending in ";"; none when the text has one part or a part alone is wider.
std::vector<QString> LinesAtSeparators(Dc* dc, const QString& text, int width) {
    const QStringList parts = text.split(QStringLiteral("; "));
    if (parts.size() < 2)
        return {};
    std::vector<QString> lines;
    QString line;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = i + 1 < parts.size() ? parts[i] + QLatin1Char(';') : parts[i];
        const QString joined = line.isEmpty() ? part : line + QLatin1Char(' ') + part;
        if (TextSize(dc, joined).width() <= width) {
            line = joined;
            continue;
        }
        if (line.isEmpty() || TextSize(dc, part).width() > width)
            return {};
        lines.push_back(line);
        line = part;
    }
    lines.push_back(line);
    return lines;
}

// Shortened from its front to the width; a text in brackets keeps both, its inside is shortened.
bool FitInfoText(QString& text, Dc* dc, int width) {
    if (text.size() > 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) &&
        TextSize(dc, text).width() > width) {
        QString inside = text.mid(1, text.size() - 2);
        if (!FitTextToWidth(inside, dc, GraphFont(), width - TextSize(dc, QStringLiteral("[]")).width(), 0.4,
                            2))
            return false;
        text = QLatin1Char('[') + inside + QLatin1Char(']');
        return true;
    }
    return FitTextToWidth(text, dc, GraphFont(), width, 0.4, 2);
}

// Stacks the info texts down from y at the box's right edge and leaves out a text that would
// reach the box's bottom; the centred one is placed on the x given. A text wider than the box
// goes whole onto lines broken after its "; " when the box holds them, else it is shortened
// to the box width from its front.
struct InfoStack {
    Dc* dc;
    RECT box;
    int y;
    std::vector<QRect>* measured = nullptr; // the texts' boxes instead of the texts
    // The row above the plot: the texts placed on it end at rowRight; a later right-aligned text
    // goes left of them there while it fits, instead of onto a line inside the plot.
    int row = INT_MIN;
    int rowRight = INT_MIN;

    void Put(const QString& text, int x, uint32_t align) {
        if (!measured) {
            DrawCaption(dc, text, {x, y}, align);
            return;
        }
        const QSize size = TextSize(dc, text);
        // TA_CENTER holds TA_RIGHT's bit: it is tested first, as the text's own drawing does.
        const int left = (align & TA_CENTER) == TA_CENTER ? x - size.width() / 2
                         : (align & TA_RIGHT) == TA_RIGHT ? x - size.width()
                                                          : x;
        measured->push_back(QRect(left, y, size.width(), size.height()));
    }

    void Add(const QString& text, int x, uint32_t align) {
        if (text.isEmpty())
            return;
        const QSize size = TextSize(dc, text);
        const int height = size.height();
        constexpr int kGap = 12;
        if (row != INT_MIN && align == TA_RIGHT && rowRight != INT_MIN &&
            rowRight - kGap - size.width() >= box.left) {
            const int kept = y;
            y = row;
            Put(text, rowRight - kGap, align);
            y = kept;
            rowRight -= kGap + size.width();
            return;
        }
        const bool onRow = y == row;
        if (y + height + 8 >= box.bottom)
            return;
        // A left-aligned text has the room right of its point; a right-aligned or centred one
        // the box, moving to the right where the box reaches past its point.
        const bool centred = (align & TA_CENTER) == TA_CENTER;
        const bool rightAligned = !centred && (align & TA_RIGHT) == TA_RIGHT;
        const int room = centred || rightAligned ? box.Width() : box.right - x;
        if (size.width() > room) {
            const std::vector<QString> lines = LinesAtSeparators(dc, text, room);
            if (!lines.empty() && y + int(lines.size()) * (height + 4) - 4 + 8 < box.bottom) {
                for (const QString& line : lines) {
                    Put(line, x, align);
                    y += height + 4;
                }
                return;
            }
        }
        QString shortened = text;
        if (!FitInfoText(shortened, dc, room))
            return;
        const int width = TextSize(dc, shortened).width();
        if (centred)
            x = std::clamp(x, box.left + width / 2,
                           std::max(box.left + width / 2, box.right - (width - width / 2)));
        else if (rightAligned && x - width < box.left)
            x = std::min(int(box.right), box.left + width);
        Put(shortened, x, align);
        if (onRow && align == TA_RIGHT)
            rowRight = x - TextSize(dc, shortened).width();
        y += height + 4;
    }
};

// The top of a line of text that ends just above the plot, within the area: the y caption and
// the first info text stand there, clear of what the plot draws at its top.
int MarginRow(Dc* dc, const CAreaGraph& area) {
    const int height = TextSize(dc, QStringLiteral("M")).height();
    return std::max(area.GetRect().top(), area.GetGraphRect().top() - height - 1);
}

RECT PlotOf(const CAreaGraph& area) {
    return RECT::FromQRect(area.GetGraphRect());
}

} // namespace

int IGraph::DrawAxisTexts(Dc* dc, const CAreaGraph* area, const QString& xCaption, const QString& yCaption,
                          const QString& info1, const QString& info2, const QString& info3, int raise,
                          std::vector<QRect>* boxes) {
    if (!dc || !area)
        return 0;
    const RECT p = PlotOf(*area);
    const QSize x = TextSize(dc, xCaption);
    const QSize y = TextSize(dc, yCaption);
    if (2 * x.height() >= p.Height())
        return 1;
    const bool bothBands = HasBothBands(*area);
    const bool drawn = bothBands && CaptionsFit(p.Width(), p.Height(), x, y);
    const int row = MarginRow(dc, *area);
    if (drawn && !boxes) {
        DrawCaption(dc, xCaption, {p.right, p.bottom - 4}, TA_BOTTOM | TA_RIGHT);
        DrawCaption(dc, yCaption, {p.left + 4, raise ? row : p.top}, TA_LEFT);
    }
    const RECT box{(drawn ? p.left + 4 + y.width() : p.left) + 12, row, p.right,
                   (drawn ? p.bottom - 4 - x.height() : p.bottom) - 4};
    ClipRegionGuard clip(*dc, box);
    InfoStack stack{dc, box, bothBands ? row : p.top, boxes, bothBands ? row : INT_MIN};
    stack.Add(info2, p.right, TA_RIGHT);
    stack.Add(info1, p.right, TA_RIGHT);
    stack.Add(info3, p.right, TA_RIGHT);
    return 1;
}

int IGraph::DrawTrendAxisTexts(Dc* dc, const CAreaGraph* area, const QString& xCaption,
                               const std::vector<QString>& yCaptions, const QString& info1,
                               const QString& info2, const QString& info3) {
    if (!dc || !area)
        return 0;
    const std::vector<QString> captions = yCaptions.empty() ? std::vector<QString>{QString()} : yCaptions;
    const RECT p = PlotOf(*area);
    const QSize x = TextSize(dc, xCaption);
    const QSize y = TextSize(dc, captions.front());
    if (2 * x.height() >= p.Height())
        return 1;
    const bool bothBands = HasBothBands(*area);
    const bool drawn = bothBands && CaptionsFit(p.Width(), p.Height(), x, y);
    // Where the first y caption ends on the right.
    int yRight = p.left;
    const int row = MarginRow(dc, *area);
    if (drawn) {
        DrawCaption(dc, xCaption, {p.right, p.bottom - 4}, TA_BOTTOM | TA_RIGHT);
        const size_t axes = area->GetAxisColumns().size();
        if (captions.size() == 1 || captions.size() != axes) {
            DrawCaption(dc, captions.front(), {p.left + 4, row}, TA_LEFT);
            yRight = p.left + 4 + y.width();
        } else {
            for (size_t i = 0; i < captions.size(); ++i) {
                const RECT axis = RECT::FromQRect(area->GetAxisRect(int(i), false));
                DrawCaption(dc, captions[i], {axis.right, axis.top - 10},
                            i == 0 ? TA_BASELINE : TA_BASELINE | TA_CENTER);
                if (i == 0)
                    yRight = axis.right + y.width();
            }
        }
    }
    const RECT box{yRight + 12, row, p.right, (drawn ? p.bottom - 4 - x.height() : p.bottom) - 4};
    ClipRegionGuard clip(*dc, box);
    InfoStack stack{dc, box, bothBands ? row : p.top, nullptr, bothBands ? row : INT_MIN};
    stack.Add(info2, p.right, TA_RIGHT);
    stack.Add(info1, p.right, TA_RIGHT);
    stack.Add(info3, p.right, TA_RIGHT);
    return 1;
}

QRect IGraph::BoxXCaptionRect(Dc* dc, const CAreaGraph* area, const RECT* box, const QString& xCaption,
                              const QString& yCaption) {
    if (!dc || !area || !box)
        return {};
    const QSize x = TextSize(dc, xCaption);
    const QSize y = TextSize(dc, yCaption);
    if (x.isEmpty() || 2 * x.height() >= box->Height() || !HasBothBands(*area) ||
        !CaptionsFit(box->Width(), box->Height(), x, y))
        return {};
    // The top of the axis' labels (DrawXAxisWithLabels).
    return QRect(box->right - x.width(), box->bottom + int(0.75 * x.height()), x.width(), x.height());
}

int IGraph::DrawAxisTextsInBox(Dc* dc, const CAreaGraph* area, const RECT* box, const QString& xCaption,
                               const QString& yCaption, const QString& info1, const QString& info2,
                               const QString& info3, const QString& info4) {
    if (!dc || !area || !box)
        return 0;
    const RECT p = PlotOf(*area);
    const QSize x = TextSize(dc, xCaption);
    const QSize y = TextSize(dc, yCaption);
    if (2 * x.height() >= box->Height())
        return 1;
    const bool bothBands = HasBothBands(*area);
    const bool drawn = bothBands && CaptionsFit(box->Width(), box->Height(), x, y);
    if (drawn) {
        // Not inside the box: the records behind a waterfall's front record cross its bottom
        // right. The axis' labels end short of it.
        const QRect xRect = BoxXCaptionRect(dc, area, box, xCaption, yCaption);
        if (!xRect.isEmpty())
            DrawCaption(dc, xCaption, {xRect.right() + 1, xRect.top()}, TA_TOP | TA_RIGHT);
        DrawCaption(dc, yCaption, {box->left, box->top - 16}, TA_BASELINE | TA_CENTER);
    }
    // The y caption is centred on the box's left edge.
    const int yRight = drawn ? box->left + (y.width() + 1) / 2 : p.left;
    const int row = MarginRow(dc, *area);
    // The rows above the plot are free to the picture's right edge (the depth labels lie right of
    // the plot, below them): the centred text may use them.
    const QPaintDevice* device = dc->Painter().device();
    const int pictureWidth = device ? std::min(width(), device->width()) : width();
    const int right = std::max(p.right, pictureWidth - 4);
    const RECT info{yRight + 4, row, right, (drawn ? box->bottom - 4 - x.height() : p.bottom) - 4};
    ClipRegionGuard clip(*dc, info);
    InfoStack stack{dc, info, bothBands ? row : p.top, nullptr, bothBands ? row : INT_MIN};
    stack.Add(info2, p.right, TA_RIGHT);
    stack.Add(info1, p.right, TA_RIGHT);
    stack.Add(info3, p.right, TA_RIGHT);
    stack.Add(info4, (p.left + p.right) / 2, TA_CENTER);
    return 1;
}
