// The spectrum cursor in the preview of the sample plant as a new user drives it: a peak that
// Find Harm located keeps its estimated amplitude through a change of the amplitude unit and
// back, and through the Route tab and back to the Tree tab, which reloads the preview.
#include "RibbonTabClick.h"
#include "SamplePlantWindow.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "app/MainFrame.h"
#include "app/dbwindow/LBDataList.h"
#include "core/ProgramFolders.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHistory.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/TimeLine.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "platform/ui/RibbonBar.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

using ribbontest::ClickRibbonTab;

constexpr uint32_t kFindHarmCommand = 34317;

class SamplePlantCursorTest : public sampleplant::SamplePlantPreviewTest {
protected:
    // A click on the item's name in the tree, its branches opened and its row at the top.
    void Click(const QStringList& path) {
        I_TreeItem* item = sampleplant::FindByPath(m_tree->GetRootItem(), path);
        ASSERT_NE(item, nullptr) << path.join('/').toStdString();
        for (qsizetype depth = 0; depth < path.size(); ++depth)
            m_tree->ExpandItem(sampleplant::FindByPath(m_tree->GetRootItem(), path.mid(0, depth)), false,
                               false);
        const int row = m_tree->RowOfItem(item);
        ASSERT_GE(row, 0);
        m_tree->SetTopIndex(row);
        m_tree->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const platform::ui::RECT rect = m_tree->GetItemRect(row);
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                          {20 * item->GetAuxIntA() + 40, (rect.top + rect.bottom) / 2});
    }
    // The preview's only graph window once it has drawn; null for none or several.
    IGraphWnd* PreviewGraph() {
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(30);
            std::vector<IGraphWnd*> graphs;
            if (CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab())
                page->GetGraphWindows(graphs);
            for (IGraphWnd* graph : graphs)
                graph->WaitUntilIdle();
        }
        std::vector<IGraphWnd*> graphs;
        m_child->GetGraphTabCtrl()->GetPreviewTab()->GetGraphWindows(graphs);
        return graphs.size() == 1 ? graphs[0] : nullptr;
    }
    GraphWnd_Spec* Preview() { return dynamic_cast<GraphWnd_Spec*>(PreviewGraph()); }

    // What the user reads of the cursor, and what the lines shown give for its located peak.
    struct Reading {
        double position = 0;
        QString value;       // the bar's "Value:" box
        QString unit;        // beside it
        QString speed;       // the position in the speed unit
        double estimate = 0; // the peak located on the shown lines from the position
        int row = -1;        // where the cursor's level line is drawn, -1 for nowhere
        int expectedRow = -1;
    };
    Reading Read(GraphWnd_Spec* spec, const QString& picture) {
        Reading r;
        spec->WaitUntilIdle();
        QCoreApplication::processEvents();
        r.position = spec->cursor.GetPosition();
        auto* bar = dynamic_cast<CCursorbar*>(spec->cursorBar.get());
        if (bar && bar->Exists())
            for (ICurbarItem* item : bar->GetItems()) {
                auto* box = dynamic_cast<CCurbarEditItemOD*>(item);
                if (box && typeid(*box) == typeid(CCurbarEditItemValY)) {
                    r.value = box->valueText;
                    r.unit = box->unitText;
                } else if (box && typeid(*box) == typeid(CCurbarEditItemValXUni)) {
                    r.speed = box->valueText + QLatin1Char(' ') + box->unitText;
                }
            }
        auto* provider = dynamic_cast<CProviderAmplitude*>(spec->GetActiveAmplitudeProvider());
        std::vector<float> lines;
        double step = 0, first = 0;
        double at = r.position;
        if (provider && provider->GetValues(lines) && provider->GetXSpacing(step) &&
            provider->GetXStart(first))
            LocateSpectrumPeak(lines.data(), int32_t(lines.size()), step, first,
                               provider->GetWindowNoiseBandwidth(), at, r.estimate);
        // The level line crosses the whole plot: its row near the plot's right end, where the
        // spectrum lies low and no harmonic line or axis text stands, is the first row from the
        // top in the cursor's colour.
        CGraphSpec* painter = spec->ampPainter;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (painter && painter->GetTransforms(&tx, &ty) && ty) {
            const QImage image = painter->grab().toImage();
            treetest::SaveArtefact(spec, picture);
            const QRect plot = painter->GetArea().GetGraphRect();
            const QColor pen = g_GraphStyleSet.penCursor.Get().color();
            r.expectedRow = int(std::lround(ty->Transform(r.estimate)));
            const int x = plot.right() - plot.width() / 20;
            for (int y = plot.top() + 1; y < plot.bottom() && r.row < 0; ++y)
                if (image.pixelColor(x, y) == pen)
                    r.row = y;
        }
        return r;
    }
    void ChangeAmplitudeUnit(GraphWnd_Spec* spec, const QString& unit) {
        modaltest::WhenModal([unit](QWidget* modal) {
            auto* combo = modaltest::Item<QComboBox>(modal, 1463);
            ASSERT_NE(combo, nullptr);
            const int index = combo->findText(unit);
            ASSERT_GE(index, 0) << unit.toStdString();
            combo->setCurrentIndex(index);
            QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
        });
        spec->SendMessage(platform::ui::WM_COMMAND, GraphWnd_Spec::ID_Y_UNIT, 0);
    }
};

// P2's envelope spectrum: Find Harm once (the 1x) and twice (the next family). Each located
// peak's box reads the estimate of the lines shown in g, the same figure after the Route tab and
// the Tree tab, the estimate in m/s² (9.80665 times the one in g), the figure in g again once g
// is back; the level line is drawn at the figure's row, and the speed box says the position
// with the same digits throughout.
TEST_F(SamplePlantCursorTest, ALocatedPeakKeepsItsFigureThroughUnitsAndTheRouteTab) {
    const QStringList envelope{"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"};
    const FrameRibbonPointers& ribbon = m_frame.GetRibbonPointers();
    const int digits = g_UserGlobalSettings.ValPrec;
    const auto located = [&](const Reading& r) {
        return QChar(0x2248) + FormatValueText(r.estimate, digits);
    };
    const auto expectDrawnAtItsFigure = [](const Reading& r) {
        EXPECT_GE(r.row, 0) << "no level line";
        EXPECT_NEAR(r.row, r.expectedRow, 1) << "the level line's row";
    };
    struct Case {
        const char* name;
        int presses;
    } const cases[] = {{"1x", 1}, {"second-family", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // A fresh preview of the cell: another cell in between.
        Click({"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"});
        Click(envelope);
        GraphWnd_Spec* spec = Preview();
        ASSERT_NE(spec, nullptr);
        for (int i = 0; i < c.presses; ++i) {
            ASSERT_TRUE(m_frame.GetRouter().Dispatch(kFindHarmCommand));
            spec->WaitUntilIdle();
        }
        const Reading g = Read(spec, QStringLiteral("sample-plant-located-peak-%1-g").arg(name));
        ASSERT_GT(g.estimate, 0);
        EXPECT_EQ(g.value.toStdString(), located(g).toStdString());
        EXPECT_FALSE(g.speed.isEmpty());
        expectDrawnAtItsFigure(g);

        ClickRibbonTab(m_frame, ribbon.route);
        ClickRibbonTab(m_frame, ribbon.tree);
        spec = Preview();
        ASSERT_NE(spec, nullptr);
        const Reading tabs =
            Read(spec, QStringLiteral("sample-plant-located-peak-%1-after-route-tab").arg(name));
        EXPECT_EQ(tabs.position, g.position);
        EXPECT_EQ(tabs.value.toStdString(), g.value.toStdString());
        EXPECT_EQ(tabs.unit.toStdString(), g.unit.toStdString());
        EXPECT_EQ(tabs.speed.toStdString(), g.speed.toStdString());
        expectDrawnAtItsFigure(tabs);

        ChangeAmplitudeUnit(spec, QStringLiteral("m/s²"));
        const Reading ms2 = Read(spec, QStringLiteral("sample-plant-located-peak-%1-ms2").arg(name));
        EXPECT_EQ(ms2.position, g.position);
        EXPECT_NEAR(ms2.estimate, 9.80665 * g.estimate, 1e-4 * ms2.estimate);
        EXPECT_EQ(ms2.value.toStdString(), located(ms2).toStdString());
        EXPECT_EQ(ms2.speed.toStdString(), g.speed.toStdString());
        expectDrawnAtItsFigure(ms2);

        ChangeAmplitudeUnit(spec, QStringLiteral("g"));
        const Reading back = Read(spec, QStringLiteral("sample-plant-located-peak-%1-g-again").arg(name));
        EXPECT_EQ(back.position, g.position);
        EXPECT_EQ(back.value.toStdString(), g.value.toStdString());
        EXPECT_EQ(back.speed.toStdString(), g.speed.toStdString());
        expectDrawnAtItsFigure(back);

        // Find Harm once more: the peak it lands on reads its estimate.
        ASSERT_TRUE(m_frame.GetRouter().Dispatch(kFindHarmCommand));
        const Reading next = Read(spec, QStringLiteral("sample-plant-located-peak-%1-next").arg(name));
        EXPECT_EQ(next.value.toStdString(), located(next).toStdString());
        expectDrawnAtItsFigure(next);
    }
}

// The unit of the "Value:" box of the graph's cursor bar; empty without one.
QString BarValueUnit(IGraphWnd* graph) {
    const QString label = g_strCommon.Value + QLatin1Char(':');
    if (auto* bar = dynamic_cast<CCursorbar*>(graph->cursorBar.get()))
        for (ICurbarItem* item : bar->GetItems())
            if (auto* box = dynamic_cast<CCurbarEditItemOD*>(item); box && box->label == label)
                return box->unitText;
    return {};
}

// The title of the record list's value column; empty without one.
QString ListValueTitle(CLBDataList* list) {
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    for (int i = 0; model && i < model->columnCount(); ++i) {
        const QString title = model->headerData(i, Qt::Horizontal).toString();
        if (title.startsWith(g_strHistory.Value))
            return title;
    }
    return {};
}

// A table of the sample plant's graph kinds in the preview, the single cursor on: the value axis,
// the cursor bar's value box and the record list's value column name one line's unit and
// detection in the one form, and a label proposed on a spectrum says it as its axis does.
TEST_F(SamplePlantCursorTest, OneLinesUnitAndDetectionAreNamedAlike) {
    constexpr uint32_t kSingleCursor = 33556;
    struct Case {
        const char* name;
        QStringList cell;
        const char* unit; // as the axis says it
        bool listed;      // the record list has a value column
    } const cases[] = {
        {"f1-velocity-spectrum",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"},
         "mm/s (RMS)",
         false},
        {"p2-envelope-spectrum",
         {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"},
         "g (RMS)",
         false},
        {"f1-overall-velocity",
         {"Air handling", "Fan F1", "Fan DE H", "Overall velocity"},
         "mm/s (RMS)",
         true},
        {"p2-envelope-overall", {"Pump station", "Pump P2", "Pump DE H", "Envelope overall"}, nullptr, true},
        {"p2-bearing-temperature",
         {"Pump station", "Pump P2", "Pump DE H", "Bearing temperature"},
         "°C",
         true},
        {"p2-acceleration-waveform",
         {"Pump station", "Pump P2", "Pump DE H", "Acceleration waveform"},
         nullptr,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.cell);
        IGraphWnd* graph = PreviewGraph();
        ASSERT_NE(graph, nullptr);
        graph->SendMessage(platform::ui::WM_COMMAND, kSingleCursor, 0);
        graph->WaitUntilIdle();
        QCoreApplication::processEvents();
        treetest::SaveArtefact(graph, QStringLiteral("sample-plant-units-%1").arg(QLatin1String(c.name)));
        QString axis;
        if (auto* spec = dynamic_cast<GraphWnd_Spec*>(graph)) {
            ASSERT_NE(spec->ampProvider, nullptr);
            axis = spec->ampProvider->GetYAxisText();
            EXPECT_TRUE(
                GraphWnd_Spec::LabelText(spec->ampProvider, 100, 2.5).endsWith(QLatin1Char(' ') + axis))
                << GraphWnd_Spec::LabelText(spec->ampProvider, 100, 2.5).toStdString();
        } else if (auto* trend = dynamic_cast<GraphWnd_Static*>(graph)) {
            ASSERT_FALSE(trend->providers.empty());
            axis = trend->providers[0]->GetYCaption();
        } else if (auto* time = dynamic_cast<GraphWnd_Time*>(graph)) {
            IProviderTimeLine* line = time->GetActiveTimeLine();
            ASSERT_NE(line, nullptr);
            axis = line->GetYAxisText();
        } else {
            FAIL() << "another graph in the preview";
        }
        if (c.unit) {
            EXPECT_EQ(axis.toStdString(), c.unit);
        }
        ASSERT_FALSE(axis.isEmpty());
        EXPECT_EQ(BarValueUnit(graph).toStdString(), axis.toStdString());
        if (c.listed) {
            EXPECT_EQ(ListValueTitle(m_child->GetDataList()).toStdString(),
                      (g_strHistory.Value + QStringLiteral(" [") + axis + QLatin1Char(']')).toStdString());
        }
    }
}

} // namespace
