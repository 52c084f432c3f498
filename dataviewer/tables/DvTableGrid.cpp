/*
 * Lays out and paints a table whose last column plots values against a scale, while derived
 * classes supply the texts, row states and bars. DrawTable first places the row scroll bar, since
 * that narrows the table, then turns the width fractions into column edges. DrawScaleHeader must
 * run before the rows: it fills m_Ticks and m_Transform, and the plot strips run from the first
 * tick to the last. Scroll bar placement, label measurements and the picture of the tick lines are
 * each kept with the inputs they were made from and renewed when those inputs change.
 */
#include "dataviewer/tables/DvTableGrid.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumericUtils.h"
#include "dataviewer/layout/DvArrange.h"
#include "dataviewer/layout/DvKeptScrollBar.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/widgets/DvDataState.h"
#include "platform/ui/Dc.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

using platform::ui::RECT;

namespace {

constexpr double kDefaultFraction = 0.05;

// Rectangles that do not meet give an inverted result, which IsEmpty reports: 0 to 10 against 20
// to 30 gives left 20 and right 10.
RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

double DVGraphTable::ReadColumnFraction(const Json::Value& element, const char* key) {
    // "12%" has kind 2 and value 12, which becomes 0.12 of the width.
    const DvPlacementValue size = ParseSizeText(DvReadText(element, key).value_or(QStringLiteral("5%")));
    return size.kind == 2 ? size.value / 100 : kDefaultFraction;
}

bool DVGraphTable::ReadWidgetJson(const Json::Value& element,
                                  const std::function<bool(const Json::Value&)>& readTable) {
    // The rectangle itself is not used; the call only finds out whether the parent has one for
    // this widget.
    RECT rect{};
    if (!element.isObject() || !GetParent() || !GetParent()->GetChildRect(this, rect))
        return false;
    BeginReadJson(element);
    readTable(element);
    return true;
}

void DVGraphTable::ReadScale(const Json::Value& element) {
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    if (!scale.isObject())
        return;
    // A scale object with just "max": 2 gives the range 0 to 2 with step 0.25, so eight steps and
    // nine ticks. Without a scale object the range and step stay as they were.
    m_Scale.SetRange(DvReadDouble(scale, dvkey::kMin).value_or(0),
                     DvReadDouble(scale, dvkey::kMax).value_or(1));
    m_Step = DvReadDouble(scale, dvkey::kStep).value_or(0.25);
}

int DVGraphTable::GetMinimumHeight() {
    const CFont* font = GetFont();
    if (!font || GetRowCount() == 0)
        return 0;
    return MeasureOutsidePaint([&](platform::ui::Dc& dc) {
        const int h = GetFontHeight(&dc, font);
        // Header and row heights use the same coefficients as DrawTable. With margins and title
        // bar taken off, PlaceRowScrollBar is left with room for one row and a pixel.
        return 2 * GetNodeMargin() + TitleBarHeight(&dc) + RoundToInt(GetStyleHdrHeightCoef() * h) +
               RoundToInt(GetStyleRowHeightCoef() * h) + GetStyleBorderSize() + 1;
    });
}

bool DVGraphTable::DrawTable(platform::ui::Dc* dc, const RECT& area) {
    if (!dc)
        return false;
    const CFont* font = GetFont();
    const COLORREF color = GetStyleColor();
    const int border = GetStyleBorderSize();
    const COLORREF borderColor = GetStyleBorderColor();
    // The row loop runs to the last row even when it lies below the area, so this clip is what
    // cuts off the overflow.
    platform::ui::ClipRegionGuard clip(dc, RECT{area.left, area.top, area.right, area.bottom - border + 1},
                                       false);
    const int h = GetFontHeight(dc, font);
    const int headerHeight = RoundToInt(GetStyleHdrHeightCoef() * h);
    const int rowHeight = RoundToInt(GetStyleRowHeightCoef() * h);
    const int pad = RoundToInt(0.3 * h);
    // The table keeps clear of the rows' scroll bar, when it has one.
    const int firstRow = PlaceRowScrollBar(area, headerHeight, rowHeight, border);
    RECT a = area;
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while a
    // parent is not shown, and the table would then be laid out under the bar.
    if (m_RowScroll && !m_RowScroll->isHidden())
        a.right = m_RowScroll->x();
    const int w = a.right - a.left;
    const auto line = [&](platform::ui::POINT from, platform::ui::POINT to) {
        DrawLineStyled(dc, from, to, borderColor, true, border, PS_SOLID);
    };

    const RECT hd{a.left, a.top, a.right, a.top + headerHeight};
    FillRectColor(dc, {hd.left + border, hd.top + border, hd.right - border, hd.bottom - border + 1},
                  GetStyleHdrBgColor(GetStyleBackgroundColor()), false);
    line({hd.left, hd.bottom}, {hd.right, hd.bottom});

    // The columns' right edges: name, value and the limit column when shown.
    std::vector<int> edges;
    // Each edge builds on the rounded one before it, and the bar column takes what is left: w =
    // 400 with two fractions of 0.05 puts the edges 20 and 40 pixels from a.left.
    edges.push_back(a.left + RoundToInt(w * m_NameFraction));
    edges.push_back(edges.back() + RoundToInt(w * m_ValueFraction));
    const double limitFraction = GetLimitFraction();
    if (limitFraction > 0)
        edges.push_back(edges.back() + RoundToInt(w * limitFraction));
    for (int x : edges)
        line({x, a.top}, {x, a.bottom});
    const auto column = [&](size_t i, int top, int bottom) {
        return RECT{i == 0 ? a.left : edges[i - 1], top, i < edges.size() ? edges[i] : a.right, bottom};
    };
    // Columns 0 to edges.size() - 1 hold text and the next index is the bar column: 2 without a
    // limit column, 3 with one. The limit column comes last among the text columns, so an index
    // converts straight to Column.
    const size_t textColumns = edges.size();
    const size_t barColumn = edges.size();

    for (size_t i = 0; i < textColumns; ++i)
        DrawTextCentredInRect(dc, GetHeaderText(Column(i)), Intersect(hd, column(i, a.top, a.bottom)), color,
                              font, 0);
    const RECT scaleCell = Intersect(hd, column(barColumn, a.top, a.bottom));
    int x0 = 0;
    int x1 = 0;
    int h0 = 0;
    // DrawScaleHeader only appends, so the ticks of the last paint must go first. If it returns
    // early the list stays empty and the rows get no plot strips.
    m_Ticks.clear();
    DrawScaleHeader(dc, scaleCell, x0, x1, h0);
    DrawScaleHeaderExtras(dc, scaleCell, x0, x1, h0);

    for (int i = firstRow; i < GetRowCount(); ++i) {
        const int top = hd.bottom + (i - firstRow) * rowHeight;
        const RECT band{a.left, top, a.right, top + rowHeight};
        // A cell cut by the area's bottom keeps the row's height, so its texts stay in place.
        const auto cell = [&](size_t c) {
            RECT r = Intersect(band, column(c, a.top, a.bottom));
            // For a band cut at 12 of 20 pixels the bottom moves back to top + 20, and the centred
            // text does not shift.
            if (r.bottom - r.top < rowHeight)
                r.bottom = r.top + rowHeight;
            return r;
        };
        const RECT nameCell = Intersect(band, column(0, a.top, a.bottom));
        const bool noName = IsEmpty(nameCell);
        if (noName && SkipsRowWithoutName())
            continue;
        if (!noName)
            DrawTextCentredInRect(dc, GetCellText(i, kNameColumn), cell(0), color, font, 0);
        for (size_t c = 1; c < textColumns; ++c)
            DrawTextCentredInRect(dc, GetCellText(i, Column(c)), cell(c), color, font, 0);
        // A strip needs a first and a last tick to span.
        if (m_Ticks.size() < 2)
            continue;
        const RECT barCell = cell(barColumn);
        // The right edge is exclusive, so 1 is added to take in the last tick's pixel: ticks from
        // 100 to 300 give a strip from 100 to 301.
        const RECT strip{m_Ticks.front(), barCell.top + pad, m_Ticks.back() + 1, barCell.bottom - pad};
        FillRectColor(dc, strip, GetStylePlotBackgroundColor(), false);
        if (!RowAllowsBars(i)) {
            DrawTextCentredInRect(dc, GetDataStateText(GetRowState(i)), strip, color, font, 0);
            continue;
        }
        // The bars go first, so that the tick lines lie over them.
        DrawRowBars(dc, i, strip);
        DrawStripTickLines(dc, strip, GetStyleGridClr(), border);
    }
    DrawDataSourceBadge(dc, a, 3, 1);
    return true;
}

int DVGraphTable::PlaceRowScrollBar(const RECT& area, int headerHeight, int rowHeight, int border) {
    // Placed again only when the size or the rows changed, not on every paint.
    const RowScrollPlace place{area, headerHeight, rowHeight, border, GetRowCount()};
    if (place == m_RowScrollPlace)
        return m_RowScroll && !m_RowScroll->isHidden() ? m_RowScroll->value() : 0;
    m_RowScrollPlace = place;
    const int top = area.top + headerHeight;
    const int room = area.bottom - border - top;
    // With room 130 and rows of 20, six rows fit whole; of ten rows four are hidden, and the bar
    // runs from 0 to 4. A row height of 0 counts as everything fitting, which avoids the division,
    // and at least one row is assumed to fit so that the page step is never 0.
    const int whole = rowHeight > 0 ? std::max(1, room / rowHeight) : GetRowCount();
    const int hidden = GetRowCount() - whole;
    if (hidden <= 0 || room <= 0) {
        if (m_RowScroll)
            m_RowScroll->hide();
        return 0;
    }
    if (!m_RowScroll) {
        // Created when first needed and owned by this widget as its Qt parent. A change of value
        // only asks for a repaint, and that paint reads the value back through the early return
        // above.
        m_RowScroll = new DvKeptScrollBar(Qt::Vertical, this);
        QObject::connect(m_RowScroll, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_RowScroll);
    const QRect geometry(area.right - border - barWidth, top + 1, barWidth, room - 1);
    if (m_RowScroll->geometry() != geometry)
        m_RowScroll->setGeometry(geometry);
    // Qt pulls the value into the new range, so when rows disappear the first row cannot stay past
    // the last scroll position.
    m_RowScroll->setRange(0, hidden);
    m_RowScroll->setPageStep(whole);
    m_RowScroll->setSingleStep(1);
    m_RowScroll->show();
    return m_RowScroll->value();
}

void DVGraphTable::wheelEvent(QWheelEvent* event) {
    if (m_RowScroll && !m_RowScroll->isHidden()) {
        // Delivered to the bar directly; the base class does not see the wheel while the bar
        // shows.
        QApplication::sendEvent(m_RowScroll, event);
        return;
    }
    DVIGraph::wheelEvent(event);
}

void DVGraphTable::DrawStripTickLines(platform::ui::Dc* dc, const RECT& strip, COLORREF color, int width) {
    if (m_Ticks.empty())
        return;
    KeptTickLines shown;
    shown.ticks.reserve(m_Ticks.size());
    // Stored relative to the strip, which makes rows at different heights compare equal and share
    // one picture: ticks 100 and 150 in a strip at 100 become 0 and 50.
    for (int x : m_Ticks)
        shown.ticks.push_back(x - strip.left);
    shown.height = strip.bottom - strip.top;
    shown.color = color;
    shown.width = width;
    shown.ratio = DvKeptPicture::TargetRatio(dc);
    // The smoothed lines reach half their width and a pixel beyond their ends and ticks.
    const int margin = width + 2;
    const int left = std::min(0, shown.ticks.front()) - margin;
    const int right = std::max(strip.right - strip.left, shown.ticks.back()) + margin;
    const QRect box(left, -margin, right - left, shown.height + 2 * margin);
    // Compared before m_KeptTickLines is replaced. The move at the end has to wait until Draw
    // returns, because the callback reads shown by reference.
    const bool renew = !(shown == m_KeptTickLines);
    m_TickLinesPicture.Draw(dc, QPoint(strip.left, strip.top), box, renew, [&](platform::ui::Dc& picture) {
        for (int x : shown.ticks)
            DrawLineSmooth(&picture, {x, 0}, {x, shown.height - 1}, color, width, 1);
    });
    m_KeptTickLines = std::move(shown);
}

void DVGraphTable::DrawScaleTick(platform::ui::Dc* dc, const RECT& r, int x, const QString& label, int h0) {
    const COLORREF color = GetStyleColor();
    DrawLineStyled(dc, {x, r.bottom - GetStyleBorderSize()}, {x, r.bottom - h0}, color, true,
                   GetStyleBorderSize(), PS_SOLID);
    if (!label.isEmpty())
        DrawTextAligned(dc, label, {x, r.bottom - h0}, color, GetFont(), 2, 3, false, nullptr);
}

void DVGraphTable::DrawScaleHeader(platform::ui::Dc* dc, const RECT& r, int& x0, int& x1, int& h0) {
    const CFont* font = GetFont();
    if (!font)
        return;
    // A margin three digits wide at both ends leaves room for the labels centred near the outer
    // ticks.
    const int w3 = MeasureTextWidth(dc, font, QStringLiteral("000"), 0);
    h0 = CalcTextHeight(dc, font, QStringLiteral("0"), 0) / 2;
    x0 = r.left + w3;
    x1 = r.right - w3;
    const double from = m_Scale.GetFrom();
    m_Transform = CLinearTransform(from, m_Scale.GetMax(), x0, x1);
    // No tick for a step that is not positive or a count beyond the int range; when more ticks
    // would come than the header has pixels, its two ends alone.
    const double quotient = m_Scale.GetSpan() / m_Step;
    // Written as a negated test so that a NaN step fails too. Range and transform are already set
    // at this point, so DrawScaleHeaderExtras still gets usable ends.
    if (!(m_Step > 0) || !std::isfinite(quotient) || std::fabs(quotient) >= double(INT_MAX))
        return;
    const int n = RoundToInt(quotient);
    // Counted in double because n + 1 could overflow an int. With x1 - x0 = 100 there are 101
    // pixels: n = 100 still draws every tick, n = 101 only the ends.
    const bool endsOnly = double(n) + 1 > double(x1 - x0 + 1);
    KeptScaleLabels shown;
    shown.header = r;
    shown.font = font;
    shown.dpi = dc->Painter().device() ? dc->Painter().device()->logicalDpiX() : 0;
    for (int k = 0; k <= (endsOnly ? 1 : n); ++k) {
        const double v = endsOnly ? (k == 0 ? from : m_Scale.GetMax()) : from + k * m_Step;
        m_Ticks.push_back(RoundToInt(m_Transform.Transform(v)));
        shown.texts.push_back(FormatNumber(v));
    }
    shown.ticks = m_Ticks;
    // The colour is not compared, since the labels are drawn anew below and only their
    // measurements are kept.
    if (!(shown.texts == m_KeptLabels.texts && shown.ticks == m_KeptLabels.ticks &&
          shown.header == m_KeptLabels.header && shown.font == m_KeptLabels.font &&
          shown.dpi == m_KeptLabels.dpi)) {
        // A label only on every k-th tick when all of them would run together: k of 1, 2, 5, 10,
        // 20... steps, the fewest that hold the widest label and a digit's width of gap.
        int widest = 0;
        for (const QString& text : shown.texts)
            widest = std::max(widest, MeasureTextWidth(dc, font, text, 0));
        const int gap = MeasureTextWidth(dc, font, QStringLiteral("0"), 0);
        const double spacing = !endsOnly && n > 0 ? double(x1 - x0) / n : 0;
        const double steps = spacing > 0 ? (widest + gap) / spacing : 1;
        // With ticks 10 pixels apart, a widest label of 24 and a gap of 6, steps is 3; every goes
        // through 1 and 2 and stops at 5, which labels ticks 0, 5, 10 and so on. With the ends
        // alone steps is 1 and both keep their label.
        for (int power = 1; shown.every < steps && shown.every < n; power *= 10)
            for (int factor : {1, 2, 5})
                if (shown.every < steps)
                    shown.every = factor * power;
        for (size_t k = 0; k < shown.texts.size(); k += size_t(shown.every)) {
            RECT box{};
            DrawTextAligned(dc, shown.texts[k], {m_Ticks[k], r.bottom - h0}, GetStyleColor(), font, 2, 3,
                            false, &box);
            shown.boxes.push_back(box);
        }
        // shown is empty after the move, so the loop below reads m_KeptLabels, whose texts match
        // m_Ticks one to one whether they were kept or just measured.
        m_KeptLabels = std::move(shown);
    }
    for (size_t k = 0; k < m_Ticks.size(); ++k)
        DrawScaleTick(dc, r, m_Ticks[k],
                      k % size_t(m_KeptLabels.every) == 0 ? m_KeptLabels.texts[k] : QString(), h0);
}
