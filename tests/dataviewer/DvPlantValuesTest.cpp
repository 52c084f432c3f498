// The sample plant's values through a layout of ours: one-value and alarm widgets for each
// machine's overall velocity, bars, bar tables of the overall and envelope cells with their
// limits, a value table, and an order table on the compressor's run-up with its control.
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/tables/DvOrderTable.h"
#include "dataviewer/tables/DvOrderTableCtrl.h"
#include "dataviewer/widgets/DvBarWidget.h"
#include "dataviewer/widgets/DvValueTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include "support/WaitFor.h"
#include "tests/dataviewer/DvTabSupport.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

#include <map>

using namespace dvtab;

namespace {

constexpr QRgb kWarning = 0xFFF000; // the plant's "Warning" level, 61695
constexpr QRgb kDanger = 0xFF0000;  // its "Danger" level, 255

// The pixels of dark ink, as text is drawn, in the box.
int CountDarkPixels(const QImage& image, const QRect& box) {
    int count = 0;
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x)
            count += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    return count;
}

TEST(DvPlantValues, TheSamplePlantsValuesZonesAndRunUp) {
    SamplePlant plant;
    plant.Open({"plant-values.json"}, 1100, 800);
    {
        DvLayoutTab* tab = plant.OpenTab("plant-values.json");
        ASSERT_NE(tab, nullptr);
        CGraphPane* pane = plant.pane;
        DVObject* root = tab->GetRootElement();
        ASSERT_NE(root, nullptr);
        const std::vector<DVGraphOrdTblCtrl*> ctrls = WidgetsOf<DVGraphOrdTblCtrl>(root);
        ASSERT_EQ(ctrls.size(), 1u);
        EXPECT_WITHIN_MS(5000, !ctrls[0]->GetButtonRects().empty());

        // Fan F1 in the warning zone, Pump P2's envelope in the danger zone.
        const std::vector<DVGraphOneValue*> values = WidgetsOf<DVGraphOneValue>(root);
        ASSERT_EQ(values.size(), 6u); // the alarm lamps are one-value widgets too
        EXPECT_EQ(values[0]->GetZoneColor(), 61695);
        const std::vector<DVGraphBar*> bars = WidgetsOf<DVGraphBar>(root);
        ASSERT_EQ(bars.size(), 2u);
        DVAlarmState envelope;
        bars[1]->GetAlarmState(envelope);
        EXPECT_EQ(envelope.color, 255u);
        DVAlarmState all;
        root->GetAlarmState(all);
        EXPECT_EQ(all.color, 255u);
        const std::vector<DVGraphBarTbl*> tables = WidgetsOf<DVGraphBarTbl>(root);
        ASSERT_EQ(tables.size(), 2u);
        for (DVGraphBarTbl* table : tables)
            for (const DVValueItem& row : table->GetRows())
                EXPECT_EQ(row.state, DV_STATE_OK) << row.name.toStdString();
        const std::vector<DVGraphOrdTbl*> orders = WidgetsOf<DVGraphOrdTbl>(root);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0]->GetRows()[0].state, DV_STATE_OK);
        EXPECT_EQ(ctrls[0]->GetTables().size(), 1u);

        // The tab's marker in the danger colour.
        QTabBar* tabBar = pane->GetTabCtrl()->GetTabBar();
        const auto marker = [&] {
            const QIcon icon = tabBar->tabIcon(pane->GetTabCtrl()->GetPageIndex(tab));
            const QImage image = icon.isNull() ? QImage() : icon.pixmap(tabBar->iconSize()).toImage();
            return image.isNull() ? QRgb(0) : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
        };
        EXPECT_EQ_WITHIN_MS(5000, marker(), kDanger);

        const QImage picture = tab->grab().toImage();
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values"));
        // The lamps: Fan F1's in the warning colour, at its centre.
        auto* fanLamp = dynamic_cast<QWidget*>(values[1]);
        const QPoint fanCentre = fanLamp->mapTo(tab, fanLamp->rect().center());
        EXPECT_EQ(picture.pixel(fanCentre) & 0xFFFFFF, kWarning);
        auto* envelopeBar = dynamic_cast<QWidget*>(bars[1]);
        EXPECT_GT(
            CountColor(picture, QRect(envelopeBar->mapTo(tab, QPoint(0, 0)), envelopeBar->size()), kDanger),
            50);
    }
}

// Widgets other than bars report their zones too: a tab of one-value widgets, a lamp and a
// value table only is marked when one of them shows a cell in danger.
TEST(DvPlantValues, ValueLampAndTableWidgetsMarkTheirTab) {
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"value", R"({"class": "graph_one_value", "title": "P2 envelope", "cell_id": 37},
                     {"class": "graph_one_value", "title": "P1 velocity", "cell_id": 12})"},
        {"lamp", R"({"class": "graph_alarm", "cell_id": 37})"},
        {"table", R"({"class": "graph_value_tbl", "title": "Pump P2", "header": "Envelope",
                      "row": [{"name": "Motor DE H", "cell_id": 29}, {"name": "Pump DE H", "cell_id": 37}]})"},
    };
    SamplePlant plant;
    plant.Open({}, 900, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = plant.folder.file(QStringLiteral("%1.json").arg(QLatin1String(c.name)));
        ASSERT_TRUE(testsupport::WriteBytes(
            file, QByteArray(R"({"type": "layout", "name": "Values", "version": "0.2", "hot_reload": false,
                "alarm_in_tab": true, "graph_prop": {"disp_alarm_color": true, "number_precision": 3},
                "content": [{"class": "layout_horizontal", "content": [)") +
                      c.content + "]}]}"));
        DvLayoutTab* tab = plant.OpenTab(QFileInfo(file).fileName().toUtf8().constData());
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->GetRootElement(), nullptr);
        QTabBar* tabBar = plant.pane->GetTabCtrl()->GetTabBar();
        const auto marker = [&] {
            const QIcon icon = tabBar->tabIcon(plant.pane->GetTabCtrl()->GetPageIndex(tab));
            const QImage image = icon.isNull() ? QImage() : icon.pixmap(tabBar->iconSize()).toImage();
            return image.isNull() ? QRgb(0) : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
        };
        EXPECT_EQ_WITHIN_MS(5000, marker(), kDanger);
        DVAlarmState state;
        tab->GetRootElement()->GetAlarmState(state);
        EXPECT_EQ(state.color, 255u); // the danger level's colour
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values-marked-%1").arg(QLatin1String(c.name)));
    }
}

// The layout in a full screen's tab: Pump P2's value table is shorter than its header and its
// four rows at the style's spacing; the rows come closer and the last one is whole.
TEST(DvPlantValues, TheValueTablesLastRowIsWholeAtFullScreen) {
    SamplePlant plant;
    plant.Open({"plant-values.json"}, 1024, 768);
    DvLayoutTab* tab = plant.OpenTab("plant-values.json");
    ASSERT_NE(tab, nullptr);
    const std::vector<DVGraphValueTable*> tables = WidgetsOf<DVGraphValueTable>(tab->GetRootElement());
    ASSERT_EQ(tables.size(), 1u);
    DVGraphValueTable* table = tables[0];
    const auto ready = [table] {
        for (const DVValueItem& row : table->GetRows())
            if (row.state != DV_STATE_OK)
                return false;
        return table->GetRows().size() == 4;
    };
    EXPECT_WITHIN_MS(5000, ready());
    auto* widget = dynamic_cast<QWidget*>(table);
    widget->repaint();
    dvtest::SaveArtefact(widget, QStringLiteral("plant-values-1024-p2-table"));
    const QImage picture = widget->grab().toImage();

    // The lines of dark text in the name column below the title bar: the header's and one per row.
    const QColor background = picture.pixelColor(picture.width() / 2, picture.height() - 4);
    int y = 0;
    while (y < picture.height() && picture.pixelColor(picture.width() / 2, y) != background)
        ++y;
    const auto inked = [&](int row) {
        for (int x = 4; x < picture.width() / 2; ++x)
            if (picture.pixelColor(x, row).lightness() < 100)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> lines;
    for (const int bottom = picture.height() - 1; y < bottom; ++y) {
        if (!inked(y))
            continue;
        const int top = y;
        while (y < bottom && inked(y))
            ++y;
        // The header's border is a line, not text.
        if (y - top > 2)
            lines.emplace_back(top, y);
    }
    ASSERT_EQ(lines.size(), 5u) << "the header and four rows";
    // "Pump NDE H" as high as "Pump DE H" above it: descender and capitals whole.
    const auto height = [&](size_t i) { return lines[i].second - lines[i].first; };
    EXPECT_NEAR(height(4), height(3), 1);
    EXPECT_GE(height(3), height(1)) << "the descender of \"Pump\"";
    EXPECT_LT(lines.back().second, picture.height() - 2) << "above the bottom border";
}

// The layout in a low window: the two bar tables have room for fewer than their six rows, so
// each shows a scroll bar beside its rows that the wheel moves to the last row; a table whose
// rows all fit shows none.
TEST(DvPlantValues, EveryBarTableRowIsReachableInALowWindow) {
    // The pane as high as the window, and as the program's window of that height leaves it; 354
    // is what its 1024 x 520 window leaves, less than the layout's fixed heights.
    for (const int paneHeight : {700, 520, 354}) {
        SCOPED_TRACE(paneHeight);
        SamplePlant plant;
        plant.Open({"plant-values.json"}, 1024, paneHeight);
        DvLayoutTab* tab = plant.OpenTab("plant-values.json");
        ASSERT_NE(tab, nullptr);
        const std::vector<DVGraphBarTbl*> tables = WidgetsOf<DVGraphBarTbl>(tab->GetRootElement());
        ASSERT_EQ(tables.size(), 2u);
        const auto ready = [&] {
            for (DVGraphBarTbl* table : tables)
                for (const DVValueItem& row : table->GetRows())
                    if (row.state != DV_STATE_OK)
                        return false;
            return true;
        };
        EXPECT_WITHIN_MS(5000, ready());
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values-1024x%1").arg(paneHeight));
        // The text lines of the name column, top and bottom: the title's, the header's and one per
        // row drawn whole or in part.
        const auto textLines = [](const QImage& picture, int right) {
            const auto inked = [&](int y) {
                for (int x = 4; x < right; ++x)
                    if (picture.pixelColor(x, y).lightness() < 100)
                        return true;
                return false;
            };
            std::vector<std::pair<int, int>> lines;
            for (int y = 0; y < picture.height() - 1; ++y) {
                if (!inked(y))
                    continue;
                const int top = y;
                while (y < picture.height() - 1 && inked(y))
                    ++y;
                if (y - top > 2)
                    lines.emplace_back(top, y);
            }
            return lines;
        };
        for (size_t t = 0; t < tables.size(); ++t) {
            SCOPED_TRACE(t);
            auto* widget = dynamic_cast<QWidget*>(tables[t]);
            widget->repaint();
            QApplication::processEvents();
            const int rows = int(tables[t]->GetRows().size());
            ASSERT_EQ(rows, 6);
            const int nameRight = int(widget->width() * tables[t]->GetNameFraction()) - 4;
            QScrollBar* bar = widget->findChild<QScrollBar*>();
            const QImage top = widget->grab().toImage();
            dvtest::SaveArtefact(widget,
                                 QStringLiteral("plant-values-1024x%1-bar-table-%2").arg(paneHeight).arg(t));
            const std::vector<std::pair<int, int>> lines = textLines(top, nameRight);
            // The title's and the header's lines come before the rows'.
            const int shownRows = int(lines.size()) - 2;
            if (!bar || bar->isHidden()) {
                EXPECT_EQ(shownRows, rows) << "no scroll bar, so every row must show";
                // The last row whole: as high as the one above it, not cut by the bottom.
                if (shownRows >= 2) {
                    const auto height = [&](size_t i) { return lines[i].second - lines[i].first; };
                    EXPECT_GE(height(lines.size() - 1), height(lines.size() - 2) - 1)
                        << "the last row is cut";
                }
                continue;
            }
            EXPECT_LT(shownRows, rows + 1);
            EXPECT_GE(shownRows, 1) << "at least a row beside the bar";
            EXPECT_EQ(bar->maximum() + bar->pageStep(), rows);
            EXPECT_GE(bar->pageStep(), 1);
            const QRect place(bar->mapTo(widget, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(widget->rect().contains(place));
            // The bar is drawn where it lies: its middle is not the table's background.
            EXPECT_NE(top.pixel(place.center()), top.pixel(widget->width() / 2, widget->height() - 3));
            // The wheel over the table brings the last row in.
            for (int turn = 0; turn < rows; ++turn) {
                const QPoint at = widget->rect().center();
                QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(widget, &wheel);
            }
            QApplication::processEvents();
            EXPECT_EQ(bar->value(), bar->maximum());
            widget->repaint();
            const QImage end = widget->grab().toImage();
            dvtest::SaveArtefact(
                widget, QStringLiteral("plant-values-1024x%1-bar-table-%2-end").arg(paneHeight).arg(t));
            // The first row's name cell now shows another row.
            const int firstRowY = place.top() + 2;
            EXPECT_NE(top.copy(0, firstRowY, nameRight, place.height() / std::max(1, bar->pageStep())),
                      end.copy(0, firstRowY, nameRight, place.height() / std::max(1, bar->pageStep())));
        }
    }
}

// The rows' scroll bars follow the window as it is made lower and higher again: each bar spans
// its table's rows below the header and pages by the rows it shows.
TEST(DvPlantValues, TheRowScrollBarsFollowTheWindowsHeight) {
    SamplePlant plant;
    plant.Open({"plant-values.json"}, 1024, 700);
    DvLayoutTab* tab = plant.OpenTab("plant-values.json");
    ASSERT_NE(tab, nullptr);
    const std::vector<DVGraphBarTbl*> tables = WidgetsOf<DVGraphBarTbl>(tab->GetRootElement());
    ASSERT_EQ(tables.size(), 2u);
    std::map<int, int> pageSteps;
    for (const int height : {700, 354, 700}) {
        SCOPED_TRACE(height);
        plant.window->resize(1024, height);
        plant.pane->setGeometry(plant.window->rect());
        QApplication::processEvents();
        for (DVGraphBarTbl* table : tables) {
            auto* widget = dynamic_cast<QWidget*>(table);
            widget->repaint();
            QScrollBar* bar = widget->findChild<QScrollBar*>();
            ASSERT_TRUE(bar && !bar->isHidden());
            const QRect place(bar->mapTo(widget, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(widget->rect().contains(place));
            EXPECT_GE(place.bottom(), widget->height() - 4) << "the bar reaches the table's bottom";
            EXPECT_EQ(bar->maximum() + bar->pageStep(), 6);
            if (const auto [at, first] = pageSteps.emplace(height, bar->pageStep()); !first) {
                EXPECT_EQ(bar->pageStep(), at->second);
            }
        }
    }
    EXPECT_LT(pageSteps[354], pageSteps[700]);
}

// The tab as a 1024 x 700 window leaves it, beside the tree pane collapsed and at its fitted half
// of the window: the labels of each table's scale stand apart, each drawn where it is said to be.
TEST(DvPlantValues, TheTablesScaleLabelsStandApart) {
    for (const int paneWidth : {959, 500}) {
        SCOPED_TRACE(paneWidth);
        SamplePlant plant;
        plant.Open({"plant-values.json"}, paneWidth, 534);
        DvLayoutTab* tab = plant.OpenTab("plant-values.json");
        ASSERT_NE(tab, nullptr);
        std::vector<DVGraphTable*> tables;
        for (DVGraphTable* table : WidgetsOf<DVGraphBarTbl>(tab->GetRootElement()))
            tables.push_back(table);
        for (DVGraphTable* table : WidgetsOf<DVGraphOrdTbl>(tab->GetRootElement()))
            tables.push_back(table);
        ASSERT_EQ(tables.size(), 3u);
        const auto ready = [&] {
            for (DVGraphTable* table : tables)
                if (dynamic_cast<DVIGraph*>(table)->GetReadState() != DVIGraph::kReady)
                    return false;
            return true;
        };
        EXPECT_WITHIN_MS(5000, ready());
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values-%1x534").arg(paneWidth));
        for (size_t t = 0; t < tables.size(); ++t) {
            SCOPED_TRACE(t);
            auto* widget = dynamic_cast<QWidget*>(tables[t]);
            const QImage picture = widget->grab().toImage();
            const std::vector<platform::ui::RECT>& labels = tables[t]->GetScaleLabelRects();
            ASSERT_GE(labels.size(), 2u);
            for (size_t i = 0; i < labels.size(); ++i) {
                const QRect box(labels[i].left, labels[i].top, labels[i].right - labels[i].left,
                                labels[i].bottom - labels[i].top);
                EXPECT_GT(CountDarkPixels(picture, box), 0) << "label " << i;
                for (size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_TRUE(labels[i].right <= labels[j].left || labels[j].right <= labels[i].left)
                        << "labels " << i << " and " << j << " at " << labels[i].left << "-"
                        << labels[i].right << " and " << labels[j].left << "-" << labels[j].right;
            }
        }
    }
}

} // namespace

namespace {

// What a titled one-value widget or bar shows, as probed in its own picture: the height of its
// title bar (the rows from the top in the title's colour at its right end), and the top and
// bottom of the last line of dark ink below it in a band of columns, the value's line.
struct TitledProbe {
    int titleHeight = 0;
    int valueTop = -1;
    int valueBottom = -1;
    bool titleGrey = true;
    // The columns of the title's light ink and of the value line's dark ink, first and last.
    int titleLeft = -1, titleRight = -1;
    int valueLeft = -1, valueRight = -1;
};

TitledProbe ProbeTitled(const QImage& picture, int bandLeft, int bandRight) {
    TitledProbe probe;
    const int x = picture.width() - 3;
    const QRgb title = picture.pixel(x, 1);
    int y = 1;
    while (y < picture.height() && picture.pixel(x, y) == title)
        ++y;
    probe.titleHeight = y;
    // White text on the title's black: nothing but greys unless something else is drawn there.
    for (int ty = 1; ty < y; ++ty)
        for (int tx = 1; tx < picture.width() - 1; ++tx) {
            const QColor c = picture.pixelColor(tx, ty);
            if (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8)
                probe.titleGrey = false;
        }
    const auto inked = [&](int row) {
        for (int bx = std::max(1, bandLeft); bx < std::min(picture.width() - 1, bandRight); ++bx)
            if (picture.pixelColor(bx, row).lightness() < 100)
                return true;
        return false;
    };
    for (int row = y + 1; row < picture.height() - 1; ++row) {
        if (!inked(row))
            continue;
        const int top = row;
        while (row < picture.height() - 1 && inked(row))
            ++row;
        if (row - top > 2) {
            probe.valueTop = top;
            probe.valueBottom = row - 1;
        }
    }
    for (int ty = 1; ty < y; ++ty)
        for (int tx = 1; tx < picture.width() - 1; ++tx)
            if (picture.pixelColor(tx, ty).lightness() > 128) {
                probe.titleLeft = probe.titleLeft < 0 ? tx : std::min(probe.titleLeft, tx);
                probe.titleRight = std::max(probe.titleRight, tx);
            }
    for (int vy = std::max(0, probe.valueTop); vy <= probe.valueBottom; ++vy)
        for (int vx = std::max(1, bandLeft); vx < std::min(picture.width() - 1, bandRight); ++vx)
            if (picture.pixelColor(vx, vy).lightness() < 100) {
                probe.valueLeft = probe.valueLeft < 0 ? vx : std::min(probe.valueLeft, vx);
                probe.valueRight = std::max(probe.valueRight, vx);
            }
    return probe;
}

// The titled widgets of the layout with their band of value columns: a one-value widget's whole
// inside, a bar's columns left of its middle, where its centred value lies and its time, at the
// right end below, does not.
std::vector<std::pair<QWidget*, std::pair<int, int>>> TitledWidgets(DVObject* root) {
    std::vector<std::pair<QWidget*, std::pair<int, int>>> out;
    for (DVGraphOneValue* value : WidgetsOf<DVGraphOneValue>(root))
        if (!value->GetStyleTitle().isEmpty()) {
            auto* w = dynamic_cast<QWidget*>(value);
            out.push_back({w, {2, w->width() - 2}});
        }
    for (DVGraphBar* bar : WidgetsOf<DVGraphBar>(root)) {
        auto* w = dynamic_cast<QWidget*>(bar);
        out.push_back({w, {w->width() / 2 - 50, w->width() / 2 - 5}});
    }
    return out;
}

std::vector<TitledProbe> ProbeAllTitled(DvLayoutTab* tab) {
    std::vector<TitledProbe> out;
    for (auto& [widget, band] : TitledWidgets(tab->GetRootElement())) {
        widget->repaint();
        out.push_back(ProbeTitled(widget->grab().toImage(), band.first, band.second));
    }
    return out;
}

bool AllValuesRead(DvLayoutTab* tab) {
    for (DVIGraph* graph : WidgetsOf<DVIGraph>(tab->GetRootElement()))
        if (graph->GetReadState() != DVIGraph::kReady)
            return false;
    return true;
}

// The layout in the panes that 1024 x 520 and 1024 x 700 windows leave, beside the tree pane
// collapsed and at its half of the window: each one-value widget and bar keeps its title bar as
// high as in a roomy window, clear of its drawing, its title whole and its value's line whole
// inside it; what the tab cannot hold is reached by its scroll bars.
TEST(DvPlantValues, EveryTitleAndValueStaysLegibleInALowWindow) {
    std::vector<TitledProbe> roomy;
    {
        SamplePlant plant;
        plant.Open({"plant-values.json"}, 1024, 800);
        DvLayoutTab* tab = plant.OpenTab("plant-values.json");
        ASSERT_NE(tab, nullptr);
        EXPECT_WITHIN_MS(5000, AllValuesRead(tab));
        roomy = ProbeAllTitled(tab);
        ASSERT_EQ(roomy.size(), 5u);
        for (const TitledProbe& probe : roomy)
            ASSERT_GT(probe.valueTop, 0);
    }
    for (const auto& [paneWidth, paneHeight] :
         {std::pair{1024, 354}, std::pair{1024, 534}, std::pair{500, 534}}) {
        SCOPED_TRACE(paneWidth);
        SCOPED_TRACE(paneHeight);
        SamplePlant plant;
        plant.Open({"plant-values.json"}, paneWidth, paneHeight);
        DvLayoutTab* tab = plant.OpenTab("plant-values.json");
        ASSERT_NE(tab, nullptr);
        EXPECT_WITHIN_MS(5000, AllValuesRead(tab));
        const std::vector<TitledProbe> probes = ProbeAllTitled(tab);
        ASSERT_EQ(probes.size(), roomy.size());
        const auto titled = TitledWidgets(tab->GetRootElement());
        for (size_t i = 0; i < probes.size(); ++i) {
            QWidget* widget = titled[i].first;
            SCOPED_TRACE(dynamic_cast<DVObject*>(widget)->GetStyleTitle().toStdString());
            const QString name =
                QStringLiteral("plant-values-low-%1x%2-%3").arg(paneWidth).arg(paneHeight).arg(i);
            dvtest::SaveArtefact(widget, name);
            EXPECT_EQ(probes[i].titleHeight, roomy[i].titleHeight) << "the title bar drawn over";
            EXPECT_TRUE(probes[i].titleGrey) << "the drawing reaches into the title bar";
            ASSERT_GT(probes[i].valueTop, probes[i].titleHeight) << "no value's line below the title";
            EXPECT_GE(probes[i].valueBottom - probes[i].valueTop,
                      roomy[i].valueBottom - roomy[i].valueTop - 1)
                << "the value's line is cut";
            EXPECT_LT(probes[i].valueBottom, widget->height() - 2) << "the value reaches the bottom";
            // Whole along the width: as wide as in the roomy window and clear of the right edge.
            EXPECT_GE(probes[i].titleRight - probes[i].titleLeft,
                      roomy[i].titleRight - roomy[i].titleLeft - 1)
                << "the title is cut";
            EXPECT_LT(probes[i].titleRight, widget->width() - 3) << "the title reaches the right edge";
            if (dynamic_cast<DVGraphOneValue*>(dynamic_cast<DVObject*>(widget))) {
                EXPECT_GE(probes[i].valueRight - probes[i].valueLeft,
                          roomy[i].valueRight - roomy[i].valueLeft - 1)
                    << "the value is cut";
                EXPECT_LT(probes[i].valueRight, widget->width() - 3) << "the value reaches the right edge";
            }
        }
        // Every element within the tab's height, at once or with the tab's scroll bar at its end.
        const QString size = QStringLiteral("%1x%2").arg(paneWidth).arg(paneHeight);
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values-low-%1").arg(size));
        // Every element within the tab, at once or with the tab's scroll bars at their ends.
        const auto bar = [tab](Qt::Orientation orientation) { return ShownTabScrollBar(tab, orientation); };
        int lowest = 0, rightmost = 0;
        for (DVIGraph* graph : WidgetsOf<DVIGraph>(tab->GetRootElement())) {
            auto* w = dynamic_cast<QWidget*>(graph);
            const QPoint end = w->mapTo(tab, QPoint(w->width(), w->height()));
            lowest = std::max(lowest, end.y());
            rightmost = std::max(rightmost, end.x());
        }
        QScrollBar* vertical = bar(Qt::Vertical);
        QScrollBar* horizontal = bar(Qt::Horizontal);
        if (lowest > tab->height()) {
            ASSERT_NE(vertical, nullptr) << "elements below the tab's bottom and no scroll bar";
        }
        if (rightmost > tab->width()) {
            ASSERT_NE(horizontal, nullptr) << "elements right of the tab and no scroll bar";
        }
        if (!vertical && !horizontal)
            continue;
        for (QScrollBar* shown : {vertical, horizontal})
            if (shown)
                shown->setValue(shown->maximum());
        QApplication::processEvents();
        dvtest::SaveArtefact(tab, QStringLiteral("plant-values-low-%1-scrolled").arg(size));
        for (DVIGraph* graph : WidgetsOf<DVIGraph>(tab->GetRootElement())) {
            auto* w = dynamic_cast<QWidget*>(graph);
            const QPoint end = w->mapTo(tab, QPoint(w->width(), w->height()));
            EXPECT_LE(end.y(), horizontal ? horizontal->y() : tab->height()) << "under the scroll bar";
            EXPECT_LE(end.x(), vertical ? vertical->x() : tab->width()) << "under the scroll bar";
        }
    }
}

} // namespace
