// The bar widget on a page over a real database file: its keys, the scale set by a limit, the
// fills at the pixels of their values, the state and time texts, the alarm state it reports to
// the tab, and the clicks that reach the database tree.
#include "dataviewer/widgets/DvBarWidget.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "core/NumericUtils.h"
#include "platform/ui/Dc.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTabSupport.h"
#include "tests/dataviewer/DvValueFixture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

using dvtest::CellPage;
using dvtest::ColourIn;
using dvtest::DarkIn;
using platform::ui::RECT;

constexpr QRgb kFill = 0x0000FF;     // "RGB(0,0,255)"
constexpr QRgb kPlotBack = 0xC8E6FF; // "RGB(200,230,255)", no grey of the smoothed texts

// A bar whose item a test may set to a state the stored data cannot give.
class BarProbe : public DVGraphBar {
public:
    using DVGraphBar::DVGraphBar;
    DVValueItem& Item() { return m_Items.at(0); }
};

struct Metrics {
    int fh = 0;
    int bh = 0;
    int gap = 0;
    int tick = 0;
};

Metrics MetricsOf(const CFont* font) {
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::ui::Dc dc(painter);
    return {GetFontHeight(&dc, font), GetFontBodyHeight(&dc, font), GetScaleLabelGap(&dc, font),
            GetScaleTickLength(&dc, font)};
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

class DvBarWidget : public dvtest::ValueFixture {
protected:
    // A horizontal or vertical bar on cell 12 in a page of the size, painted once refreshed.
    BarProbe* Open(CellPage& page, int w, int h, const std::string& keys, int id = 12) {
        page.cells = m_Page.cells;
        page.resize(w, h);
        Json::Value v;
        const std::string json = R"js({"class": "graph_bar", "cell_id": )js" + std::to_string(id) + ", " +
                                 keys +
                                 R"js(, "graph_prop": {"border_size": 0, "color": "RGB(0,0,0)",
            "plot_color": "RGB(0,0,0)", "plot_fill_color": "RGB(0,0,255)",
            "plot_background_color": "RGB(200,230,255)", "number_precision": 3}})js";
        EXPECT_TRUE(JsonParseUtf8(json, &v)) << json;
        auto* bar = new BarProbe(&page, DvPlacement{});
        page.root.reset(bar);
        EXPECT_TRUE(bar->ReadJson(v));
        page.show();
        bar->Refresh();
        return bar;
    }
    // The bar rectangle of a horizontal bar filling the page, with its time row.
    RECT HorizontalBar(const CellPage& page) const {
        const Metrics m = MetricsOf(page.GetFont());
        const int half = m.fh / 2;
        const RECT r{half, half, page.width() - half, page.height() - half};
        return {r.left, r.top + m.bh + m.gap + m.tick, r.right, r.bottom - half / 2 - m.bh};
    }
};

TEST_F(DvBarWidget, KeysOrientationAndTheScaleALimitSets) {
    CellPage page;
    // Any orientation text but "horizontal" is vertical; without "scale" 0 to 1 by 0.1.
    EXPECT_TRUE(Open(page, 200, 120, R"("orientation": "Horizontal")")->IsVertical());
    EXPECT_FALSE(Open(page, 200, 120, R"("orientation": "horizontal")")->IsVertical());
    const DVGraphBar* plain = Open(page, 200, 120, R"("text": "Fan")");
    EXPECT_EQ(plain->GetScale().GetFrom(), 0);
    EXPECT_EQ(plain->GetScale().GetMax(), 1);
    EXPECT_DOUBLE_EQ(plain->GetStep(), 0.1);
    EXPECT_EQ(plain->GetText(), QStringLiteral("Fan"));
    EXPECT_DOUBLE_EQ(Open(page, 200, 120, R"("scale": {"min": 0, "max": 50})")->GetStep(), 5);

    // Limits at 4.5 and 7.1: the second one times 1.2 becomes the scale's end.
    auto limited = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
    ASSERT_TRUE(m_Db.AddCell(limited.get()));
    LimPackVect packs;
    packs.limVect.Add(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {4.5, 7.1}, {1, 3, 4}, k220::UnitMmPerS).release());
    limited->SetLimitPacks(packs);
    m_Page.cells[30] = limited.get();
    struct Case {
        const char* keys;
        double to;
    } cases[] = {
        {R"("scale": {"min": 0, "max": 10}, "scale_max_by_lim": true, "max_lim_coef": 1.2)", 8.52},
        {R"("scale": {"min": 0, "max": 10}, "scale_max_by_lim": true, "max_lim_idx": 2, "max_lim_coef": 1.2)",
         10},
        {R"("scale": {"min": 0, "max": 10}, "max_lim_coef": 1.2)", 10},
        {R"("scale": {"min": 9, "max": 10}, "scale_max_by_lim": true, "max_lim_idx": 0)", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        DVGraphBar* bar = Open(page, 200, 120, c.keys, 30);
        EXPECT_NEAR(bar->GetScale().GetMax(), c.to, 1e-9);
        ASSERT_EQ(bar->GetLimitLines().size(), 2u);
        EXPECT_DOUBLE_EQ(bar->GetLimitLines()[1].value, 7.1);
    }
}

// The largest difference of a colour channel between the two pictures inside the rectangle.
int LargestDifference(const QImage& a, const QImage& b, const QRect& rect) {
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// The horizontal scale drawn straight onto the bar's background, as the bar itself once drew it
// at every paint.
QImage ScaleDrawnDirectly(const DVGraphBar& bar, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(bar.GetStyleBackgroundColor()));
    QPainter painter(&image);
    platform::ui::Dc dc(painter);
    const CFont* font = bar.GetFont();
    const Metrics m = MetricsOf(font);
    const int half = m.fh / 2;
    const RECT r{half, half, w - half, h - half};
    const RECT scale{r.left, r.top, r.right, r.top + m.bh + m.gap + m.tick};
    const CLinearTransform tx(bar.GetScale().GetFrom(), bar.GetScale().GetMax(), r.left, r.right);
    std::vector<AxisTick> ticks;
    BuildScaleTicksH(&dc, font, tx, bar.GetScale(), bar.GetStep(), bar.GetStyleNumberPrecision(),
                     r.right - r.left, bar.GetStyleAlwaysDispZeroX(), bar.GetStyleAlwaysDispMinmaxX(), ticks);
    DrawScaleH(&dc, scale, ticks, bar.GetStyleColor(), font, 1, {0, 0, w, h});
    return image;
}

TEST_F(DvBarWidget, TheKeptScaleIsTheDrawnOneAndFollowsTheSize) {
    const std::string keys = R"("orientation": "horizontal", "scale": {"min": 0, "max": 10, "step": 2})";
    CellPage page;
    BarProbe* bar = Open(page, 300, 120, keys);
    const Metrics m = MetricsOf(page.GetFont());
    const auto scaleRows = [&](int w) { return QRect(0, m.fh / 2, w, m.bh + m.gap + m.tick + 1); };
    const QImage first = bar->grab().toImage();
    dvtest::SaveArtefact(bar, QStringLiteral("bar-kept-scale-300"));
    // The labels and ticks stand where a direct drawing puts them (the picture's smoothed text
    // may differ by a rounding step), and a second paint takes the same from the kept picture.
    EXPECT_LE(LargestDifference(first, ScaleDrawnDirectly(*bar, 300, 120), scaleRows(300)), 2);
    EXPECT_GT(DarkIn(first, scaleRows(300)).width(), 200);
    EXPECT_EQ(bar->grab().toImage(), first);

    // A narrower bar: the scale is drawn anew at the new width, as a bar made at it draws it.
    page.resize(180, 120);
    bar->MoveTo({0, 0, 180, 120});
    QApplication::processEvents();
    const QImage narrow = bar->grab().toImage();
    dvtest::SaveArtefact(bar, QStringLiteral("bar-kept-scale-180"));
    ASSERT_EQ(narrow.size(), QSize(180, 120));
    EXPECT_LE(LargestDifference(narrow, ScaleDrawnDirectly(*bar, 180, 120), scaleRows(180)), 2);
    CellPage other;
    EXPECT_EQ(Open(other, 180, 120, keys)->grab().toImage(), narrow);
}

TEST_F(DvBarWidget, TheFillRunsBetweenTheOriginAndTheValue) {
    struct Case {
        double value;
        const char* origin;
        double from, to; // the filled values
    } cases[] = {{12, "0", 0, 10}, {2, "5", 2, 5}, {7, "5", 5, 7}, {-3, "5", 0, 5}};
    double t = GetLocalTimeMs() - 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Store(t += 1000, c.value);
        CellPage page;
        BarProbe* bar =
            Open(page, 300, 120,
                 std::string(R"("orientation": "horizontal", "scale": {"min": 0, "max": 10, "step": 2},
                             "orig_value": )") +
                     c.origin);
        ASSERT_EQ(bar->Item().state, DV_STATE_OK);
        const QImage image = page.grab().toImage();
        if (c.value == 2) {
            dvtest::SaveArtefact(&page, QStringLiteral("bar-horizontal"));
        }
        const RECT b = HorizontalBar(page);
        const auto x = [&](double v) { return RoundToInt(b.left + v / 10 * (b.right - b.left)); };
        const int y = b.top + 3;
        EXPECT_EQ(At(image, x(c.from) + 1, y), kFill);
        EXPECT_EQ(At(image, x(c.to) - 1, y), kFill);
        if (c.from > 0) {
            EXPECT_EQ(At(image, x(c.from) - 2, y), kPlotBack);
        }
        if (c.to < 10) {
            EXPECT_EQ(At(image, x(c.to) + 2, y), kPlotBack);
        }
        // The frame one pixel past the bar's right end.
        EXPECT_EQ(At(image, b.right, y), 0u);
    }
}

TEST_F(DvBarWidget, StateAndTimeTexts) {
    // No value: nothing filled; "NO DATA" shortened to fit in a narrow horizontal bar.
    {
        CellPage page;
        BarProbe* bar = Open(page, 70, 74, R"("orientation": "horizontal")", 15);
        EXPECT_EQ(bar->Item().state, DV_STATE_NO_DATA);
        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page, QStringLiteral("bar-horizontal-no-data"));
        EXPECT_TRUE(ColourIn(image, kFill).isEmpty());
        const RECT b = HorizontalBar(page);
        const int half = MetricsOf(page.GetFont()).fh / 2;
        const QRect inside(b.left + 2, b.top + 2, b.right - b.left - 3, b.bottom - b.top - 3);
        const QRect text = DarkIn(image, inside);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(text.left(), b.left + half);
        EXPECT_LE(text.right(), b.right - half);
        // On one line: the bar is not two lines high.
        EXPECT_LE(text.height(), MetricsOf(page.GetFont()).fh);
        // The full text would not fit.
        QImage probe(8, 8, QImage::Format_RGB32);
        QPainter painter(&probe);
        platform::ui::Dc dc(painter);
        EXPECT_GT(MeasureTextWidth(&dc, bar->GetStylePlotFont(), QStringLiteral("NO DATA"), 0),
                  b.right - b.left - 2 * half);
        // Without a time: "-" at the right end of the time row.
        const QRect dash = DarkIn(image, QRect(b.right - 12, b.bottom + 1, 12, page.height() - b.bottom - 1));
        ASSERT_FALSE(dash.isEmpty());
        EXPECT_LE(dash.width(), 8);
        EXPECT_LE(dash.height(), 3);
    }
    // The vertical bar writes the state centred in the bar.
    {
        CellPage page;
        Open(page, 160, 200, R"("scale": {"min": 0, "max": 10})", 15);
        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page, QStringLiteral("bar-vertical-no-data"));
        const QRect plot = ColourIn(image, kPlotBack);
        ASSERT_FALSE(plot.isEmpty());
        const QRect text = DarkIn(image, plot.adjusted(2, 2, -2, -2));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_NEAR(text.center().x(), plot.center().x(), 3);
        EXPECT_NEAR(text.center().y(), plot.center().y(), 3);
    }
    // ICP ERROR: the vertical bar writes it above the value, which stays where an OK value is.
    Store(GetLocalTimeMs() - 1000, 3);
    int tops[2] = {};
    int bottoms[2] = {};
    for (int icp = 0; icp < 2; ++icp) {
        CellPage page;
        BarProbe* bar = Open(page, 160, 200, R"("scale": {"min": 0, "max": 10}, "disp_unit": false)");
        ASSERT_EQ(bar->Item().state, DV_STATE_OK);
        if (icp)
            bar->Item().state = DV_STATE_ICP_ERROR;
        bar->update();
        const QImage image = page.grab().toImage();
        if (icp)
            dvtest::SaveArtefact(&page, QStringLiteral("bar-vertical"));
        const QRect plot = ColourIn(image, kPlotBack) | ColourIn(image, kFill);
        const QRect text = DarkIn(image, plot.adjusted(2, 2, -2, -2));
        tops[icp] = text.top();
        bottoms[icp] = text.bottom();
        EXPECT_FALSE(ColourIn(image, kFill).isEmpty())
            << "a value in state " << bar->Item().state << " is filled";
    }
    EXPECT_LT(tops[1], tops[0] - 8);
    EXPECT_EQ(bottoms[1], bottoms[0]);
}

// The value text over a red fill reads at a contrast of 4.5 or more; beside the fill it keeps the
// style's colour. Horizontal and vertical, the fill ending in the middle of the text.
TEST_F(DvBarWidget, TheValueTextReadsOnTheFill) {
    const auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const auto contrast = [&](QRgb a, QRgb b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    constexpr QRgb kRed = 0xFF0000;
    constexpr QRgb kGrey = 0x404040; // the style's text colour
    // The strongest contrast to the ground among the pixels of the region that are not the ground.
    const auto strongest = [&](const QImage& image, const QRect& region, QRgb ground, QRgb& found) {
        double best = 1;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                if (c != ground && contrast(c, ground) > best) {
                    best = contrast(c, ground);
                    found = c;
                }
            }
        return best;
    };
    Store(GetLocalTimeMs() - 1000, 5);
    const struct {
        const char* name;
        const char* keys;
        int w, h;
    } cases[] = {
        {"horizontal", R"("orientation": "horizontal", "scale": {"min": 0, "max": 10})", 300, 120},
        {"vertical", R"("scale": {"min": 0, "max": 10})", 160, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellPage page;
        page.cells = m_Page.cells;
        page.resize(c.w, c.h);
        Json::Value v;
        const std::string json = std::string(R"js({"class": "graph_bar", "cell_id": 12, )js") + c.keys +
                                 R"js(, "graph_prop": {"border_size": 0, "color": "RGB(0,0,0)",
            "plot_color": "RGB(64,64,64)", "plot_fill_color": "RGB(255,0,0)",
            "plot_background_color": "RGB(200,230,255)", "number_precision": 3}})js";
        ASSERT_TRUE(JsonParseUtf8(json, &v));
        auto* bar = new BarProbe(&page, DvPlacement{});
        page.root.reset(bar);
        ASSERT_TRUE(bar->ReadJson(v));
        page.show();
        bar->Refresh();
        ASSERT_EQ(bar->Item().state, DV_STATE_OK);
        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page, QStringLiteral("bar-value-on-red-%1").arg(QLatin1String(c.name)));
        const QRect fill = ColourIn(image, kRed);
        const QRect plot = ColourIn(image, kPlotBack);
        ASSERT_FALSE(fill.isEmpty());
        ASSERT_FALSE(plot.isEmpty());
        // The text's part on the fill, and its part beside it: the half of the plot the fill leaves.
        const QRect onFill = fill.adjusted(1, 1, -1, -1);
        const QRect beside =
            std::string(c.name) == "horizontal"
                ? QRect(fill.right() + 2, fill.top() + 1, plot.right() - fill.right() - 3, fill.height() - 2)
                : QRect(plot.left() + 1, plot.top() + 1, plot.width() - 2, fill.top() - plot.top() - 3);
        QRgb textOnFill = 0, textBeside = 0;
        EXPECT_GE(strongest(image, onFill, kRed, textOnFill), 4.5) << std::hex << textOnFill;
        strongest(image, beside, kPlotBack, textBeside);
        EXPECT_EQ(textBeside, kGrey) << std::hex << textBeside;
    }
}

TEST_F(DvBarWidget, AnUnboundedScaleShowsTheParameterText) {
    CellPage page;
    BarProbe* bar = Open(page, 300, 80, R"("scale": {"min": 0, "max": 1.7976931348623157e308})");
    ASSERT_TRUE(bar->GetScale().IsUnbounded());
    QImage image(300, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::ui::Dc dc(painter);
    const RECT area{0, 0, 300, 80};
    EXPECT_EQ(bar->DrawContent(&dc, &area), 0);
    painter.end();
    EXPECT_GT(DarkIn(image, image.rect()).width(), 150); // the long text, not a scale
    // No item at all: "No Data".
    dvtest::TestPage plain(200, 60);
    ASSERT_TRUE(plain.Build(R"({"class": "graph_bar"})"));
    EXPECT_TRUE(dynamic_cast<DVGraphBar*>(plain.root.get())->GetItems().empty());
}

// Two bars on a tab: severities 1 and 2 in their zones' colours reach the tab's marker; a click
// and a double click on a clickable bar select and show its cell.
class DvBarOnTab : public dvtab::TabFixture {
protected:
    void SetUp() override {
        TabFixture::SetUp();
        dvtest::AddSeverityLevels(m_Db, {{1, 0x00C000, 0}, {2, 0x00FFFF, 1}, {3, 0x0000FF, 2}});
        m_Other = new CDataCellWideband(&m_Db, m_Point);
        m_Point->InsertChildSorted(m_Other);
        ASSERT_TRUE(m_Db.AddCell(m_Other));
        for (CDataCellWideband* cell : {m_Cell, m_Other}) {
            LimPackVect packs;
            packs.limVect.Add(
                celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 5.0}, {1, 2, 3}, k220::UnitMmPerS)
                    .release());
            cell->SetLimitPacks(packs);
        }
        dvtest::StoreValue(m_Cell, GetLocalTimeMs() - 1000, 3.0);  // severity 1
        dvtest::StoreValue(m_Other, GetLocalTimeMs() - 1000, 6.0); // severity 2
    }
    std::string Board(bool clickable) const {
        return R"({"type": "layout", "name": "Bars", "version": "0.2", "alarm_in_tab": true, "content": [
            {"class": "layout_horizontal", "graph_prop": {"disp_alarm_color": true, "clickable": )" +
               std::string(clickable ? "true" : "false") + R"(}, "content": [
            {"class": "graph_bar", "cell_id": )" +
               std::to_string(m_Cell->GetId()) + R"(, "scale": {"min": 0, "max": 10}},
            {"class": "graph_bar", "cell_id": )" +
               std::to_string(m_Other->GetId()) + R"(, "scale": {"min": 0, "max": 10}}]}]})";
    }
    CDataCellWideband* m_Other = nullptr;
};

TEST_F(DvBarOnTab, TheMostSevereBarReachesTheTabsMarker) {
    DvLayoutTab* tab = Open(Write(QStringLiteral("bars.json"), Board(false)));
    ASSERT_NE(tab, nullptr);
    DVObject* layout = tab->GetRootElement();
    ASSERT_NE(layout, nullptr);
    EXPECT_WITHIN_MS(3000, dynamic_cast<DVIGraph*>(layout->GetChild(1))->GetReadState() == 3);
    DVAlarmState one;
    DVAlarmState two;
    layout->GetChild(0)->GetAlarmState(one);
    layout->GetChild(1)->GetAlarmState(two);
    EXPECT_EQ(one.rank, 1);
    EXPECT_EQ(one.color, 0x00FFFFu);
    EXPECT_EQ(two.rank, 2);
    EXPECT_EQ(two.color, 0x0000FFu);
    DVAlarmState all;
    layout->GetAlarmState(all);
    EXPECT_EQ(all.rank, 2);
    QTabBar* bar = m_Pane->GetTabCtrl()->GetTabBar();
    const auto marker = [&] {
        const QIcon icon = bar->tabIcon(m_Pane->GetTabCtrl()->GetPageIndex(tab));
        const QImage image = icon.isNull() ? QImage() : icon.pixmap(bar->iconSize()).toImage();
        return image.isNull() ? QRgb(0) : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    };
    EXPECT_EQ_WITHIN_MS(3000, marker(), QRgb(0xFF0000));
    // The bars in their zones' colours.
    auto* second = dynamic_cast<QWidget*>(layout->GetChild(1));
    const QImage image = second->grab().toImage();
    EXPECT_FALSE(ColourIn(image, qRgb(255, 0, 0)).isEmpty());
}

TEST_F(DvBarOnTab, ClicksSelectAndShowTheCellWhenClickable) {
    for (bool clickable : {true, false}) {
        SCOPED_TRACE(clickable);
        m_Host.selected.clear();
        m_Host.previewed.clear();
        DvLayoutTab* tab = Open(
            Write(clickable ? QStringLiteral("click.json") : QStringLiteral("still.json"), Board(clickable)));
        ASSERT_NE(tab, nullptr);
        auto* first = dynamic_cast<QWidget*>(tab->GetRootElement()->GetChild(0));
        ASSERT_NE(first, nullptr);
        const QPoint centre = first->rect().center();
        QTest::mouseClick(first, Qt::LeftButton, {}, centre);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre), first->mapToGlobal(QPointF(centre)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &twice);
        if (clickable) {
            ASSERT_EQ(m_Host.selected.size(), 1u);
            EXPECT_EQ(m_Host.selected[0], m_Cell);
            ASSERT_EQ(m_Host.previewed.size(), 1u);
            EXPECT_EQ(m_Host.previewed[0], std::vector<I_DB_TreeItem*>{m_Cell});
        } else {
            EXPECT_TRUE(m_Host.selected.empty());
            EXPECT_TRUE(m_Host.previewed.empty());
        }
        CTab* page = tab;
        m_Pane->GetTabCtrl()->ClosePage(page);
    }
}

} // namespace
