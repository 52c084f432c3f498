// The sample plant in a database window of a 1024 x 768 main frame, clicked as a new user clicks
// it: the tree and the record list keep their texts whole.
#include "RibbonTabClick.h"
#include "SamplePlantWindow.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include "app/MainFrame.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/MessageBoxCheck.h"
#include "controls/SplitWnd.h"
#include "core/CodeTexts.h"
#include "core/ProgramFolders.h"
#include "core/RegionalSettings.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHistory.h"
#include "dialogs/tree/NotesTab2.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_APS.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "platform/ui/RibbonBar.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <map>

namespace {

constexpr uint32_t kExtendedInfoCommand = 33399;
constexpr uint32_t kNotesCommand = 33163;
constexpr uint32_t kOpenK350Command = 32867;

class SamplePlantViewsTest : public sampleplant::SamplePlantPreviewTest {
protected:
    // The tree pane at a quarter of the window, as a user drags its bar there.
    void DragTreePaneToAQuarter() {
        m_child->GetMainSplit()->SetRatio(0.25);
        QCoreApplication::processEvents();
    }

    // The tree pane's share the window stores as it closes.
    float CloseAndGetStoredShare() {
        m_child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_child = nullptr;
        return g_UserGlobalSettings.TreeWndRelSize;
    }

    I_TreeItem* Item(const QStringList& path) { return sampleplant::FindByPath(m_tree->GetRootItem(), path); }

    // Where a click on the item's name goes, its branches opened first as a user opens them and
    // its row scrolled to the top; (-1, -1) for an item not found.
    QPoint NameOnScreen(const QStringList& path) {
        I_TreeItem* item = Item(path);
        for (qsizetype depth = 0; item && depth < path.size(); ++depth)
            m_tree->ExpandItem(Item(path.mid(0, depth)), false, false);
        const int row = item ? m_tree->RowOfItem(item) : -1;
        if (row < 0)
            return {-1, -1};
        m_tree->SetTopIndex(row);
        m_tree->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const platform::ui::RECT rect = m_tree->GetItemRect(row);
        return {20 * item->GetAuxIntA() + 40, (rect.top + rect.bottom) / 2};
    }
    // A click on the item's name.
    void Click(const QStringList& path, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint text = NameOnScreen(path);
        ASSERT_GE(text.y(), 0) << path.join('/').toStdString();
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, modifiers, text);
        WaitForGraphs();
    }
    void WaitForGraphs() {
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(30);
            if (CTab* page =
                    m_child->GetGraphTabCtrl() ? m_child->GetGraphTabCtrl()->GetActiveTab() : nullptr) {
                std::vector<IGraphWnd*> graphs;
                page->GetGraphWindows(graphs);
                for (IGraphWnd* graph : graphs)
                    graph->WaitUntilIdle();
            }
        }
    }
};

const QStringList kP2MotorDeH{"Pump station", "Pump P2", "Motor DE H"};

// The rightmost column of the band that is not the background colour; -1 for none.
int RightmostInk(const QImage& picture, int top, int bottom, QColor background) {
    for (int x = picture.width() - 1; x >= 0; --x)
        for (int y = std::max(0, top); y < std::min(bottom, picture.height()); ++y)
            if (picture.pixelColor(x, y) != background)
                return x;
    return -1;
}

// Fully expanded at a quarter of the window, the longest names run past the pane; scrolled
// to the end of its horizontal range, every row's text ends inside the pane.
TEST_F(SamplePlantViewsTest, TheTreeScrollsToItsLongestName) {
    DragTreePaneToAQuarter();
    m_tree->ExpandItemFully(m_tree->GetRootItem());
    m_tree->ClearSelection();
    QCoreApplication::processEvents();
    QWidget* viewport = m_tree->viewport();
    const QColor background = g_FixedGdiSet.brWindow.Get().color();
    const QFontMetrics cellFont(g_GraphStyleSet.fntTreeDtCell.GetQFont());
    int longest = 0;
    for (int row = 0; row < m_tree->GetRowCount(); ++row) {
        I_TreeItem* item = m_tree->GetRowItem(row);
        longest = std::max(longest, 20 * item->GetAuxIntA() + cellFont.horizontalAdvance(item->GetName()));
    }
    QScrollBar* bar = m_tree->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + viewport->width(), longest);
    // Page by page, the rows as they stand at either end of the horizontal range; then again
    // with the ribbon's "Extended" check box ticked, which lengthens the rows.
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        if (extended) {
            ASSERT_TRUE(m_child->RunCmdHandler(kExtendedInfoCommand, 0));
        }
        ASSERT_EQ(g_UserGlobalSettings.DisplayTreeExtInfo, extended ? 1 : 0);
        const QString state = extended ? QStringLiteral("-extended") : QString();
        bool cutAtLeft = false;
        int page = 0;
        for (int top = 0; top < m_tree->GetRowCount(); ++page) {
            m_tree->SetTopIndex(top);
            bar->setValue(0);
            QCoreApplication::processEvents();
            treetest::SaveArtefact(&m_frame, QStringLiteral("tree-1024%1-page%2-left").arg(state).arg(page));
            const QImage left = viewport->grab().toImage();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            treetest::SaveArtefact(&m_frame, QStringLiteral("tree-1024%1-page%2-right").arg(state).arg(page));
            const QImage right = viewport->grab().toImage();
            int row = m_tree->GetTopIndex();
            for (; row < m_tree->GetRowCount(); ++row) {
                const platform::ui::RECT rect = m_tree->GetItemRect(row);
                if (rect.bottom > viewport->height())
                    break;
                cutAtLeft =
                    cutAtLeft || RightmostInk(left, rect.top, rect.bottom, background) >= left.width() - 2;
                EXPECT_LT(RightmostInk(right, rect.top, rect.bottom, background), right.width() - 2)
                    << m_tree->GetRowItem(row)->GetName().toStdString();
            }
            ASSERT_GT(row, top);
            top = row;
        }
        EXPECT_TRUE(cutAtLeft) << "the pane is narrower than its longest rows";
    }
}

// The record list of a cell: every header and every value in view is as wide as its text.
TEST_F(SamplePlantViewsTest, RecordListColumnsHoldTheirTexts) {
    Click(kP2MotorDeH + QStringList{"Overall velocity"});
    CLBDataList* list = m_child->GetDataList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    QAbstractItemModel* model = list->model();
    ASSERT_GE(model->columnCount(), 3);
    ASSERT_GT(model->rowCount(), 0);
    treetest::SaveArtefact(&m_frame, QStringLiteral("record-list-1024"));
    const QFontMetrics header(list->horizontalHeader()->font());
    const QFontMetrics values(list->font());
    const int top = std::max(0, list->rowAt(0));
    const int bottom = list->rowAt(list->viewport()->height() - 1);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int width = list->columnWidth(column);
        EXPECT_GE(width, header.horizontalAdvance(title) + 6) << title.toStdString();
        for (int row = top; row <= (bottom < 0 ? model->rowCount() - 1 : bottom); ++row) {
            const QString text = model->data(model->index(row, column)).toString();
            EXPECT_GE(width, values.horizontalAdvance(text) + 6)
                << title.toStdString() << " " << text.toStdString();
        }
    }
}

// With no pane width of the user's, the tree pane opens as wide as the record list's columns
// need: a velocity's list with its speed and alarm columns shows every header whole, up to the
// last, Alarm. A wide frame keeps its quarter, which holds them already.
TEST_F(SamplePlantViewsTest, TheRecordListShowsAllItsColumnsAtTheFirstPaneWidth) {
    // The dates as a user's region writes them: the 12-hour form with AM/PM is the widest.
    const std::unique_ptr<void, void (*)(void*)> regionBack(this,
                                                            [](void*) { SetRegionalSettingsProvider({}); });
    for (const auto& [region, size] :
         {std::pair{QLocale(QLocale::English, QLocale::UnitedStates), QSize(1024, 768)},
          std::pair{QLocale(QLocale::English, QLocale::UnitedStates), QSize(1600, 1000)},
          std::pair{QLocale::c(), QSize(1024, 768)}}) {
        SCOPED_TRACE(testing::Message()
                     << region.name().toStdString() << " " << size.width() << "x" << size.height());
        SetRegionalSettingsProvider([region] { return LocaleRegionalSettings(region); });
        m_frame.resize(size - QSize(1, 1));
        QCoreApplication::processEvents();
        m_frame.resize(size);
        QCoreApplication::processEvents();
        Click({"Pump station", "Pump P1", "Motor NDE H", "Overall velocity"});
        CLBDataList* list = m_child->GetDataList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        QAbstractItemModel* model = list->model();
        ASSERT_GT(model->rowCount(), 0);
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column)
            titles << model->headerData(column, Qt::Horizontal).toString();
        ASSERT_TRUE(titles.size() == 5 && titles.last() == g_strHistory.Alert &&
                    titles[3].startsWith(g_strHistory.Speed))
            << titles.join(u'|').toStdString();
        treetest::SaveArtefact(
            &m_frame, QStringLiteral("record-list-first-width-%1-%2").arg(region.name()).arg(size.width()));

        QHeaderView* header = list->horizontalHeader();
        EXPECT_EQ(header->offset(), 0);
        for (int column = 0; column < model->columnCount(); ++column) {
            SCOPED_TRACE(titles[column].toStdString());
            EXPECT_GE(header->sectionViewportPosition(column), 0);
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                      list->viewport()->width());
        }
        const QFontMetrics headerFont(header->font());
        EXPECT_GE(header->sectionSize(4), headerFont.horizontalAdvance(g_strHistory.Alert) + 6);
        // The quarter of the frame stays the narrowest first width, half of it the widest.
        const int client = m_child->GetClient()->width();
        EXPECT_GE(list->width(), client / 4 - 8);
        EXPECT_LE(list->width(), client / 2);
        // Where the columns need less than the quarter (1600 px), the pane is the quarter.
        if (size.width() == 1600) {
            EXPECT_NEAR(m_child->GetMainSplit()->GetRatio(),
                        std::max(0.25, CBtnVSplitWnd::RatioOfFirstPane(list->NeededWidth(), client)), 1e-6);
        }
    }
}

// A pane fitted to the record list is not kept as the user's width: the closed window stores
// the built-in share. One the user dragged keeps its share through a resize and is stored.
TEST_F(SamplePlantViewsTest, AFittedTreePaneIsNotStoredAsTheUsersWidth) {
    EXPECT_GT(m_child->GetMainSplit()->GetRatio(), 0.26);
    EXPECT_FLOAT_EQ(CloseAndGetStoredShare(), 0.25f);
}

TEST_F(SamplePlantViewsTest, ADraggedTreePaneKeepsItsShareAndIsStored) {
    m_child->GetMainSplit()->SetRatio(0.3);
    m_frame.resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_NEAR(m_child->GetMainSplit()->GetRatio(), 0.3, 1e-9);
    EXPECT_FLOAT_EQ(CloseAndGetStoredShare(), 0.3f);
}

// The notes page of a machine: every header and every text is as wide as the list draws it,
// the long note of P2's finding too, and the list scrolls to its end.
TEST_F(SamplePlantViewsTest, NotesColumnsHoldTheirTexts) {
    treetest::ScopedSetting notesPage(g_UserGlobalSettings.NotesTab, 0);
    // The notes page the program registers at its start.
    SetNotesPageFactory([](CGraphPane* pane) -> CTab* { return new NotesTab2(pane); });
    const std::unique_ptr<void, void (*)(void*)> unregister(this, [](void*) { SetNotesPageFactory({}); });
    Click({"Pump station", "Pump P2"});
    // The ribbon's "Notes" check box, then a click on the page's tab.
    ASSERT_TRUE(m_frame.GetRouter().Dispatch(kNotesCommand));
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs->GetNotesTab(), nullptr);
    int index = -1;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (tabs->GetPageAt(i) == tabs->GetNotesTab())
            index = i;
    ASSERT_GE(index, 0);
    QTest::mouseClick(tabs->GetTabBar(), Qt::LeftButton, {}, tabs->GetTabBar()->tabRect(index).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->GetActiveTab(), tabs->GetNotesTab());
    UserNotesListCtrl* list = static_cast<NotesTab2*>(tabs->GetNotesTab())->GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->columnCount(), int(UserNotesListCtrl::ColCount));
    ASSERT_GT(model->rowCount(), 0);
    treetest::SaveArtefact(&m_frame, QStringLiteral("notes-list-1024"));

    const QFontMetrics header(list->header()->font());
    const QFontMetrics values(list->font());
    int total = 0;
    bool longerThanTheList = false;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int width = list->columnWidth(column);
        total += width;
        EXPECT_GE(width, header.horizontalAdvance(title) + 6) << title.toStdString();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->data(model->index(row, column)).toString();
            EXPECT_GE(width, values.horizontalAdvance(text) + 6)
                << title.toStdString() << " " << text.toStdString();
            longerThanTheList =
                longerThanTheList || values.horizontalAdvance(text) > list->viewport()->width();
        }
    }
    EXPECT_TRUE(longerThanTheList) << "the finding's note is longer than the list is wide";
    // The columns run past the list's right edge, and the list scrolls to their end.
    QScrollBar* bar = list->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + list->viewport()->width(), total);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    treetest::SaveArtefact(&m_frame, QStringLiteral("notes-list-1024-scrolled"));
}

} // namespace

namespace {

// With Preview on, a machine feeds the preview nothing (only cells and the cells of measuring
// points do): the preview page stays in front and empty, and the next click on a cell of the
// machine paints that cell's graph there.
TEST_F(SamplePlantViewsTest, AMachineLeavesThePreviewEmptyAndItsCellFillsIt) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    Click({"Pump station", "Pump P2"});
    ASSERT_NE(tabs->GetPreviewTab(), nullptr);
    EXPECT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
    std::vector<IGraphWnd*> graphs;
    tabs->GetPreviewTab()->GetGraphWindows(graphs);
    EXPECT_TRUE(graphs.empty());
    EXPECT_TRUE(m_tree->GetLastPreview().empty());
    treetest::SaveArtefact(&m_frame, QStringLiteral("preview-machine-p2"));

    Click(kP2MotorDeH + QStringList{"Bearing temperature"});
    ASSERT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
    tabs->GetPreviewTab()->GetGraphWindows(graphs);
    ASSERT_EQ(graphs.size(), 1u);
    QTest::qWait(300);
    WaitForGraphs();
    treetest::SaveArtefact(&m_frame, QStringLiteral("preview-machine-p2-then-cell"));
    // The graph's plot holds the series' marks, drawn in more than the background colour.
    const QImage picture = graphs[0]->grab().toImage();
    const QColor background = picture.pixelColor(picture.width() / 2, picture.height() - 2);
    int inked = 0;
    for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x)
        for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
            inked += picture.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(inked, 200);
}

using ribbontest::ClickRibbonTab;

// The preview page as it paints.
QImage PreviewPicture(CGraphTabCtrl* tabs) {
    return tabs->GetPreviewTab()->grab().toImage();
}

// A cell clicked in the tree while the Route tab is in front: back on the Tree tab the preview
// draws that cell, not the one selected before the Route tab, whichever tab comes back; the
// record list shows that cell throughout.
TEST_F(SamplePlantViewsTest, ThePreviewFollowsACellClickedOnTheRouteTab) {
    const QStringList pumpDeH{"Pump station", "Pump P2", "Pump DE H"};
    const QString back[] = {QStringLiteral("Tree"), QStringLiteral("Graph")};
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    const FrameRibbonPointers& ribbon = m_frame.GetRibbonPointers();
    for (const QString& tab : back) {
        SCOPED_TRACE(tab.toStdString());
        Click(pumpDeH + QStringList{"Envelope spectrum"});
        const QImage envelope = PreviewPicture(tabs);
        ClickRibbonTab(m_frame, ribbon.route);
        ASSERT_EQ(m_child->GetMainSplit()->GetSecondPane(), m_child->GetRouteWnd());
        Click(pumpDeH + QStringList{"Velocity spectrum"});
        auto* velocity = dynamic_cast<CDataCell*>(Item(pumpDeH + QStringList{"Velocity spectrum"}));
        ASSERT_NE(velocity, nullptr);
        ASSERT_EQ(m_tree->GetCaretItem(), velocity);
        // The record list shows the cell clicked, not the hidden graph's.
        EXPECT_EQ(m_child->GetDataList()->GetCell(), velocity);
        ClickRibbonTab(m_frame, tab == "Tree" ? ribbon.tree : ribbon.graph);
        WaitForGraphs();
        ASSERT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
        std::vector<IGraphWnd*> graphs;
        tabs->GetPreviewTab()->GetGraphWindows(graphs);
        ASSERT_EQ(graphs.size(), 1u);
        EXPECT_TRUE(graphs[0]->UsesDataCell(velocity));
        EXPECT_EQ(m_tree->GetLastPreview(), std::vector<CDataCell*>{velocity});
        EXPECT_EQ(m_child->GetDataList()->GetCell(), velocity);
        treetest::SaveArtefact(&m_frame, QStringLiteral("preview-after-route-tab-%1").arg(tab.toLower()));
        // The spectrum is drawn, and it is another picture than the envelope's.
        EXPECT_TRUE(graphs[0]->isVisible());
        const QImage picture = PreviewPicture(tabs);
        const QColor background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
        int inked = 0, changed = 0;
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x)
            for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
                inked += picture.pixelColor(x, y) != background ? 1 : 0;
                changed += picture.pixel(x, y) != envelope.pixel(x, y) ? 1 : 0;
            }
        EXPECT_GT(inked, 200);
        EXPECT_GT(changed, 200);
    }
}

const QStringList kF1FanDeH{"Air handling", "Fan F1", "Fan DE H"};

// The preview's only graph window of the kind, idle.
template <class Window> Window* PreviewGraph(CGraphTabCtrl* tabs) {
    std::vector<IGraphWnd*> graphs;
    if (tabs && tabs->GetPreviewTab())
        tabs->GetPreviewTab()->GetGraphWindows(graphs);
    auto* window = graphs.size() == 1 ? dynamic_cast<Window*>(graphs[0]) : nullptr;
    if (window)
        window->WaitUntilIdle();
    return window;
}

// How the trend shows each limit level that lies inside its plot: 3 a thin line at the level's
// row with background a few rows above and below, 1 a filled band beside the row, 2 nothing at
// the row. The levels are read from the series' limit overlay, the rows from the painter's scale.
void ExpectLimitsDrawnAs(GraphWnd_Static* trend, int form, const QString& picture) {
    ASSERT_NE(trend, nullptr);
    trend->WaitUntilIdle();
    QTest::qWait(50);
    trend->WaitUntilIdle();
    ASSERT_FALSE(trend->painters.empty());
    CGraphStatic* painter = trend->painters[0];
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
    ASSERT_TRUE(tx && ty);
    ASSERT_FALSE(trend->providers.empty());
    auto* cellTrend = dynamic_cast<CAPTrendCell*>(trend->providers[0]->GetOwner());
    ASSERT_NE(cellTrend, nullptr);
    const CMovableTrendLimit* limits = cellTrend->GetLimitOverlay();
    ASSERT_NE(limits, nullptr);
    const QImage image = painter->grab().toImage();
    treetest::SaveArtefact(painter, picture);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QColor background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
    // Left in the plot, below the first grid column and far from the curve's first values.
    const int x = plot.left() + 6;
    int checked = 0;
    for (int i = 0; i < limits->GetCount(); ++i) {
        double value = 0;
        COLORREF colour = 0;
        if (!limits->GetLimit(i, value, colour))
            continue;
        const int row = int(std::lround(ty->Transform(value)));
        if (row < plot.top() + 6 || row > plot.bottom() - 6)
            continue;
        SCOPED_TRACE(testing::Message() << "level " << value << " at row " << row);
        ++checked;
        bool onRow = false;
        for (int y = row - 1; y <= row + 1; ++y)
            onRow = onRow || image.pixelColor(x, y) == platform::ui::ColorFromRef(colour);
        const QColor above = image.pixelColor(x, row - 4);
        const QColor below = image.pixelColor(x, row + 4);
        if (form == 3) {
            EXPECT_TRUE(onRow);
            EXPECT_EQ(above, background);
            EXPECT_EQ(below, background);
        } else if (form == 1) {
            EXPECT_TRUE(above != background || below != background) << "no band beside the level";
        } else {
            EXPECT_FALSE(onRow);
            EXPECT_EQ(above, background);
        }
    }
    EXPECT_GE(checked, 2);
}

// F1's overall velocity with Limits On: the limits in the form Global Settings > Static Graphs
// > Display Limits gives (lines as thin lines at their level, bars as bands), and the ribbon's
// Trend Limits enabled on this trend and acting on it.
TEST_F(SamplePlantViewsTest, TrendLimitsAreDrawnAsTheSettingSaysAndTheRibbonSetsThem) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    struct Case {
        const char* name;
        int setting; // "LimitView": 3 Lines, 1 Bars
    } const cases[] = {{"lines", 3}, {"bars", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserGlobalSettings.LimitView = c.setting;
        Click(kF1FanDeH + QStringList{"Velocity spectrum"});
        Click(kF1FanDeH + QStringList{"Overall velocity"});
        auto* trend = PreviewGraph<GraphWnd_Static>(tabs);
        ASSERT_NE(trend, nullptr);
        trend->SendMessage(platform::ui::WM_COMMAND, GraphWnd_Static::ID_LIMITS_ON, 0);
        EXPECT_EQ(trend->GetLimitViewMode(), c.setting);
        ExpectLimitsDrawnAs(trend, c.setting, QStringLiteral("trend-limits-on-%1").arg(c.name));
    }
    // Setting > Trend Limits: Bars, Lines and Off on this trend.
    auto* trend = PreviewGraph<GraphWnd_Static>(tabs);
    ASSERT_NE(trend, nullptr);
    struct Ribbon {
        uint32_t id;
        int form;
        const char* name;
    } const ribbon[] = {{34031, 1, "bars"}, {34030, 3, "lines"}, {34029, 2, "off"}};
    for (const Ribbon& r : ribbon) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(m_frame.GetRouter().IsCommandEnabled(r.id));
        ASSERT_TRUE(m_frame.GetRouter().Dispatch(r.id));
        EXPECT_EQ(trend->GetLimitViewMode(), r.form);
        ExpectLimitsDrawnAs(trend, r.form, QStringLiteral("trend-limits-ribbon-%1").arg(r.name));
    }
}

// The unit texts of the window's cursor bar, in order; none without a bar.
QStringList CursorBarUnits(IGraphWnd* graph) {
    QStringList units;
    if (auto* bar = dynamic_cast<CCursorbar*>(graph->cursorBar.get()))
        for (ICurbarItem* item : bar->GetItems())
            if (auto* box = dynamic_cast<CCurbarEditItemOD*>(item); box && !box->unitText.isEmpty())
                units << box->unitText;
    return units;
}

// One RMS amplitude said one way on every value axis and cursor bar: F1's overall velocity
// trend, the trend below F1's velocity spectrum in Amplitude + Trend and C1's 1x amplitude trend.
TEST_F(SamplePlantViewsTest, AmplitudeUnitsCarryTheirDetectionOneWayOnEveryTrend) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    constexpr uint32_t kAmplitudeAndTrend = 33740;
    constexpr uint32_t kSingleCursor = 33556;
    struct Case {
        const char* name;
        QStringList cell;
        const char* unit; // as every axis and bar shows it
    } const cases[] = {
        {"f1-overall", kF1FanDeH + QStringList{"Overall velocity"}, "mm/s (RMS)"},
        {"f1-amplitude-trend", kF1FanDeH + QStringList{"Velocity spectrum"}, "mm/s (RMS)"},
        {"c1-1x", {"Air handling", "Compressor C1", "Journal DE", "1x amplitude and phase"}, "µm (RMS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.cell);
        QStringList axes, bars;
        // The single cursor switched on, the bar's units read and the picture kept.
        const auto cursorBar = [&](IGraphWnd* graph) {
            graph->SendMessage(platform::ui::WM_COMMAND, kSingleCursor, 0);
            graph->WaitUntilIdle();
            bars = CursorBarUnits(graph);
            treetest::SaveArtefact(graph, QStringLiteral("trend-units-%1").arg(c.name));
        };
        if (auto* trend = PreviewGraph<GraphWnd_Static>(tabs)) {
            ASSERT_FALSE(trend->providers.empty());
            axes << trend->providers[0]->GetYCaption();
            cursorBar(trend);
        } else if (auto* spectrum = PreviewGraph<GraphWnd_Spec>(tabs)) {
            ASSERT_TRUE(m_frame.GetRouter().Dispatch(kAmplitudeAndTrend));
            WaitForGraphs();
            spectrum->WaitUntilIdle();
            ASSERT_NE(spectrum->trendPainter, nullptr);
            axes << spectrum->trendPainter->GetActiveYCaption();
            treetest::SaveArtefact(spectrum, QStringLiteral("trend-units-%1").arg(c.name));
        } else if (auto* aps = PreviewGraph<GraphWnd_APS>(tabs)) {
            ASSERT_FALSE(aps->painters.empty());
            axes << aps->painters[0]->GetActiveYCaption();
            cursorBar(aps);
        } else {
            FAIL() << "no trend in the preview";
        }
        EXPECT_EQ(axes, QStringList{QString::fromUtf8(c.unit)});
        // The record list's value column names the values so too (a spectrum's list has none).
        const std::vector<DataListColumn>& columns = m_child->GetDataList()->GetColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].kind == DLC_Value) {
                const QString header =
                    m_child->GetDataList()->model()->headerData(int(i), Qt::Horizontal).toString();
                EXPECT_EQ(header.toStdString(), (g_strHistory.Value + " [" + c.unit + "]").toStdString());
            }
        // The bar's amplitude box says it as the axis does; its other boxes hold other units.
        const QString unitAlone = QString::fromUtf8(c.unit).section(QLatin1Char(' '), 0, 0);
        for (const QString& unit : bars) {
            if (unit.contains(unitAlone)) {
                EXPECT_EQ(unit, QString::fromUtf8(c.unit));
            }
        }
        if (QString(c.name) != "f1-amplitude-trend") {
            EXPECT_TRUE(bars.contains(QString::fromUtf8(c.unit))) << bars.join('|').toStdString();
        }
    }
}

// Pixels of the rectangle that differ from its commonest colour: none on an empty page.
int PixelsOffTheCommonColour(const QImage& picture, const QRect& rect) {
    std::map<QRgb, int> counts;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            ++counts[picture.pixel(x, y)];
    int most = 0, total = 0;
    for (const auto& [colour, count] : counts) {
        most = std::max(most, count);
        total += count;
    }
    return total - most;
}

// Page Up and Page Down move the selection ten rows, here from a cell or a point onto the
// machine "Pump P2": the preview follows as it follows the arrows, its graphs of the cells
// left behind go, and the record list lets their cell go.
TEST_F(SamplePlantViewsTest, PageKeysOntoAMachineEmptyThePreview) {
    struct Case {
        QStringList start;
        Qt::Key key;
        int rows; // where the key moves the caret
    } const cases[] = {
        {kP2MotorDeH + QStringList{"Bearing temperature"}, Qt::Key_PageUp, -10},
        {{"Pump station", "Pump P1", "Pump DE A"}, Qt::Key_PageDown, 10},
    };
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    I_TreeItem* machine = Item({"Pump station", "Pump P2"});
    ASSERT_NE(machine, nullptr);
    // The ribbon's "Expand All", as a new user opens the tree.
    ASSERT_TRUE(m_child->RunCmdHandler(33339, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.join('/').toStdString());
        Click(c.start);
        CTab* preview = tabs->GetPreviewTab();
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(tabs->GetActiveTab(), preview);
        std::vector<IGraphWnd*> graphs;
        preview->GetGraphWindows(graphs);
        ASSERT_EQ(graphs.size(), 1u);
        const QRect shown(graphs[0]->mapTo(preview, QPoint(0, 0)), graphs[0]->size());
        ASSERT_GT(PixelsOffTheCommonColour(preview->grab().toImage(), shown), 200);
        ASSERT_EQ(m_tree->RowOfItem(machine), m_tree->RowOfItem(Item(c.start)) + c.rows);

        QTest::keyClick(m_tree, c.key);
        WaitForGraphs();
        ASSERT_EQ(m_tree->GetCaretItem(), machine);
        const QString name =
            c.key == Qt::Key_PageUp ? QStringLiteral("page-up") : QStringLiteral("page-down");
        treetest::SaveArtefact(&m_frame, QStringLiteral("preview-%1-onto-machine-p2").arg(name));
        preview->GetGraphWindows(graphs);
        EXPECT_TRUE(graphs.empty());
        EXPECT_TRUE(m_tree->GetLastPreview().empty());
        EXPECT_EQ(PixelsOffTheCommonColour(preview->grab().toImage(), shown), 0);
        ASSERT_NE(m_child->GetDataList(), nullptr);
        EXPECT_EQ(m_child->GetDataList()->GetCell(), nullptr);
    }
}

// A multigraph that the tree popup made on the preview page shows the preview's cells in one
// window: a machine selected next empties the page as it empties their own graphs.
TEST_F(SamplePlantViewsTest, AMultigraphOnThePreviewGoesWhenAMachineIsSelected) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(m_child->RunCmdHandler(33339, 0));
    Click(kP2MotorDeH + QStringList{"Overall velocity"});
    Click(kP2MotorDeH + QStringList{"Bearing temperature"}, Qt::ControlModifier);
    CTab* preview = tabs->GetPreviewTab();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(tabs->GetActiveTab(), preview);
    std::vector<IGraphWnd*> graphs;
    preview->GetGraphWindows(graphs);
    ASSERT_EQ(graphs.size(), 2u);
    // The popup's "Create Multigraph".
    m_tree->RunCmdHandler(33635, 0);
    WaitForGraphs();
    preview->GetGraphWindows(graphs);
    ASSERT_EQ(graphs.size(), 1u);
    const QRect shown(graphs[0]->mapTo(preview, QPoint(0, 0)), graphs[0]->size());
    ASSERT_GT(PixelsOffTheCommonColour(preview->grab().toImage(), shown), 200);

    Click({"Pump station", "Pump P2"});
    treetest::SaveArtefact(&m_frame, QStringLiteral("preview-multigraph-then-machine-p2"));
    preview->GetGraphWindows(graphs);
    EXPECT_TRUE(graphs.empty()) << "the multigraph of the cells before stays";
    EXPECT_EQ(PixelsOffTheCommonColour(preview->grab().toImage(), shown), 0);
}

} // namespace

namespace {

// Dark as the axis texts are drawn (their antialiased edges included), not the navy of the
// spectrum line or the light grey of the grid.
bool IsTextInk(QRgb pixel) {
    const QColor text = platform::ui::ColorFromRef(g_GraphStyleSet.clrAxis);
    const QColor c = QColor::fromRgb(pixel);
    return std::abs(c.red() - text.red()) < 90 && std::abs(c.green() - text.green()) < 90 &&
           std::abs(c.blue() - text.blue()) < 90;
}

// A measuring point's six cells in the preview at 1024 x 768 beside a quarter-wide tree, the
// velocity spectrum zoomed with the mouse wheel over its frequency axis: its header (the zoomed
// and the whole band's totals, the speed) is wider than the tile's plot, and goes whole onto
// one line per part, each ending where the plot ends.
TEST_F(SamplePlantViewsTest, AZoomedSpectrumsHeaderIsWholeInAPreviewTile) {
    DragTreePaneToAQuarter();
    Click({"Pump station", "Pump P2", "Pump DE H"});
    CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab();
    ASSERT_NE(page, nullptr);
    std::vector<IGraphWnd*> graphs;
    page->GetGraphWindows(graphs);
    // One tile a cell, the acceleration spectrum among them.
    ASSERT_EQ(graphs.size(), 7u);
    GraphWnd_Spec* spec = nullptr;
    for (IGraphWnd* graph : graphs)
        if (auto* one = dynamic_cast<GraphWnd_Spec*>(graph);
            one && one->GetActiveDataCell() && one->GetActiveDataCell()->GetName() == "Velocity spectrum")
            spec = one;
    ASSERT_NE(spec, nullptr);
    CGraphSpec* painter = spec->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QRect band = painter->GetArea().GetAxisXRect();
    ASSERT_FALSE(band.isEmpty());
    const CScale before = spec->xScale;
    const QPointF at = band.center();
    QWheelEvent wheel(at, painter->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(painter, &wheel);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            spec->WaitUntilIdle();
            QCoreApplication::processEvents();
            return spec->xScale.GetMax() < before.GetMax() && spec->pendingLevel.load() <= 1;
        },
        10000));
    WaitForGraphs();
    treetest::SaveArtefact(&m_frame, QStringLiteral("preview-spectrum-zoom-header"));

    auto* amplitude = dynamic_cast<CProviderAmplitude*>(spec->GetPainterProvider(painter));
    ASSERT_NE(amplitude, nullptr);
    const QString header = amplitude->GetInfoText(&spec->xScale);
    const QStringList parts = header.split(QStringLiteral("; "));
    ASSERT_EQ(parts.size(), 3) << header.toStdString();
    ASSERT_TRUE(parts[0].startsWith(g_strCommon.ZOOMTOT)) << header.toStdString();
    // The room beside the unit caption, measured at the graph font: any two parts together are
    // wider, each part alone fits.
    const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
    const QRect plot = painter->GetArea().GetGraphRect();
    const int right = plot.x() + plot.width();
    const int boxLeft = plot.left() + 4 + font.horizontalAdvance(amplitude->GetYAxisText()) + 12;
    const int room = right - boxLeft;
    const QStringList lines{parts[0] + ';', parts[1] + ';', parts[2]};
    for (int i = 0; i < lines.size(); ++i) {
        ASSERT_LE(font.horizontalAdvance(lines[i]), room) << lines[i].toStdString();
        if (i > 0) {
            ASSERT_GT(font.horizontalAdvance(lines[i - 1] + ' ' + lines[i]), room);
        }
    }
    // Each line's text ink starts where its measured width, right-aligned at the plot's right
    // edge, puts it.
    const QImage shown = painter->GetDisplayImage().GetBitmap();
    const int h = font.height();
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        // The first line stands on the row above the plot, the others below it.
        const int top = plot.top() - h - 1 + i * (h + 4);
        int leftmost = -1;
        for (int x = boxLeft; x < right && leftmost < 0; ++x)
            for (int y = top + 1; y < top + h - 1; ++y)
                if (IsTextInk(shown.pixel(x, y))) {
                    leftmost = x;
                    break;
                }
        EXPECT_NEAR(leftmost, right - font.horizontalAdvance(lines[i]), 3);
    }
}

} // namespace

namespace {

// The maximised database window in a frame that grows and shrinks: the window, the graph pane's
// page and the cell's graph fill the new area at once, in their geometry and in the picture up
// to its bottom-right corner; also after a resize made while the Route tab had the windows
// arranged one above the other, where the normal windows kept their rectangles.
TEST_F(SamplePlantViewsTest, TheMaximisedDatabaseWindowAndItsGraphFollowAResizeOfTheFrame) {
    Click(kP2MotorDeH + QStringList{"Bearing temperature"});
    ASSERT_TRUE(m_child->isMaximized());
    QMdiArea* area = m_frame.GetMdiArea();
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    const QColor background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
    ASSERT_NE(area->background().color(), background);

    // The window fills the area, the page the pane's page area and the graph the page; the
    // graph's last client pixels are its background in the frame's picture.
    const auto expectFilled = [&](const QString& name) {
        QWidget* viewport = area->viewport();
        ASSERT_WITHIN_MS(2000, m_child->isMaximized() && m_child->geometry() == viewport->rect());
        WaitForGraphs();
        CTab* page = tabs->GetActiveTab();
        ASSERT_EQ(page, tabs->GetPreviewTab());
        std::vector<IGraphWnd*> graphs;
        page->GetGraphWindows(graphs);
        ASSERT_EQ(graphs.size(), 1u);
        IGraphWnd* graph = graphs[0];
        EXPECT_EQ(page->geometry(), tabs->GetPageArea());
        EXPECT_EQ(graph->geometry(), page->rect());
        const platform::ui::RECT client = graph->GetClientRect();
        const QPoint last = graph->ClientToWidget(QPoint(client.Width() - 3, client.Height() - 3));
        const QPoint corner = graph->mapTo(&m_frame, last);
        EXPECT_GT(corner.x(), viewport->mapTo(&m_frame, QPoint(viewport->width() - 40, 0)).x());
        QCoreApplication::processEvents();
        const QImage shot = m_frame.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        EXPECT_EQ(shot.pixelColor(QPoint(int(corner.x() * ratio), int(corner.y() * ratio))), background);
        treetest::SaveArtefact(&m_frame, name);
    };

    for (const QSize size : {QSize(1400, 900), QSize(900, 650), QSize(1024, 768)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        m_frame.resize(size);
        expectFilled(QStringLiteral("db-window-resized-%1x%2").arg(size.width()).arg(size.height()));
    }

    // An instrument window opens on the Route tab below the database window, both normal; a
    // resize there leaves them as they are, and back on the Tree tab the database window is
    // maximised over the new area.
    treetest::ScopedSetting arrange(g_UserGlobalSettings.SetInstrumentWindowPos, 1);
    platform::SetUsbEventSourceForTesting(-2);
    platform::PtySerialBackend serial;
    platform::SetSerialBackend(&serial);
    const auto noSerial = qScopeGuard([] {
        platform::SetSerialBackend(nullptr);
        platform::SetUsbEventSourceForTesting(-1);
    });
    m_frame.GetRouter().Dispatch(kOpenK350Command);
    CMyChildFrame* instrument = m_frame.FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow);
    ASSERT_NE(instrument, nullptr);
    ASSERT_TRUE(m_frame.IsRouteCategoryActive());
    ASSERT_FALSE(m_child->isMaximized());
    const QRect arrangedDb = m_child->geometry();
    const QRect arrangedInstrument = instrument->geometry();
    ASSERT_EQ(arrangedInstrument.top(), arrangedDb.bottom() + 1);
    m_frame.resize(1300, 900);
    ASSERT_WITHIN_MS(2000, area->viewport()->width() == 1300);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_child->geometry(), arrangedDb);
    EXPECT_EQ(instrument->geometry(), arrangedInstrument);
    ASSERT_TRUE(m_frame.GetRibbonBar()->SetActiveCategory(m_frame.GetRibbonPointers().tree));
    EXPECT_FALSE(instrument->isVisible());
    expectFilled(QStringLiteral("db-window-resized-on-route-tab"));

    // Restored, the window made maximised is a window of the area's size less the steps of a
    // new window, not a sliver.
    m_child->showNormal();
    EXPECT_GT(m_child->height(), area->viewport()->height() / 2);
    EXPECT_GT(m_child->width(), area->viewport()->width() / 2);
    EXPECT_TRUE(area->viewport()->rect().contains(m_child->geometry()));
    delete instrument;
}

} // namespace

namespace {

constexpr uint32_t kItemSummaryModeCommand = 33882;
constexpr uint32_t kMultigraphCommand = 33635;

const QStringList kF1FanDeHOverall{"Air handling", "Fan F1", "Fan DE H", "Overall velocity"};

// The ribbon's "Automatically Generate Item Summary" ticked over the sample plant, its tree
// opened with "Expand All".
class SamplePlantSummaryTest : public SamplePlantViewsTest {
protected:
    void SetUp() override {
        SamplePlantViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_child->RunCmdHandler(33339, 0));
        Click(kP2MotorDeH + QStringList{"Overall velocity"});
        ASSERT_TRUE(m_child->RunCmdHandler(kItemSummaryModeCommand, 0));
        ASSERT_TRUE(m_frame.GetViewModes()[1]);
        ASSERT_FALSE(m_frame.GetViewModes()[0]);
    }
};

// The graph windows of the active page.
std::vector<IGraphWnd*> ActivePageGraphs(CGraphTabCtrl* tabs) {
    std::vector<IGraphWnd*> graphs;
    if (CTab* page = tabs->GetActiveTab())
        page->GetGraphWindows(graphs);
    return graphs;
}

// Pixels of the graph, as its page paints it, off the page's commonest colour there.
int InkOfGraph(IGraphWnd* graph) {
    auto* page = graph->parentWidget();
    return PixelsOffTheCommonColour(page->grab().toImage(),
                                    QRect(graph->mapTo(page, QPoint(0, 0)), graph->size()));
}

// The readings a summary of one cell draws are the readings the record list shows: after a
// multigraph of two of P2's cells left the list on P2's velocity, a click on F1's velocity shows
// F1's records (its last one 4.33 mm/s at 980 RPM), one on P2's bearing temperature that
// cell's; two cells selected draw several graphs, and the list shows none.
TEST_F(SamplePlantSummaryTest, TheRecordListFollowsTheCellTheSummaryDraws) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    CLBDataList* list = m_child->GetDataList();
    ASSERT_TRUE(tabs && list);
    ASSERT_TRUE(list->isVisible());
    QAbstractItemModel* model = list->model();
    const auto* p2Velocity = dynamic_cast<CDataCell*>(Item(kP2MotorDeH + QStringList{"Overall velocity"}));
    ASSERT_NE(p2Velocity, nullptr);
    // The list filled as the user fills it: the popup's "Create Multigraph" over two cells.
    Click(kP2MotorDeH + QStringList{"Bearing temperature"}, Qt::ControlModifier);
    ASSERT_TRUE(m_tree->RunCmdHandler(kMultigraphCommand, 0));
    WaitForGraphs();
    ASSERT_EQ(list->GetCell(), p2Velocity);
    ASSERT_GT(model->rowCount(), 0);
    const QString p2Last = model->data(model->index(model->rowCount() - 1, 2)).toString();

    struct Case {
        QStringList path;
        const char* value; // the last record's value and speed as the list writes them; null
        const char* speed; // where only the count is checked
    } const cases[] = {
        {kF1FanDeHOverall, "4.33", "980"},
        {kP2MotorDeH + QStringList{"Bearing temperature"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        auto* cell = dynamic_cast<CDataCell*>(Item(c.path));
        ASSERT_NE(cell, nullptr);
        Click(c.path);
        const std::vector<IGraphWnd*> graphs = ActivePageGraphs(tabs);
        ASSERT_EQ(graphs.size(), 1u);
        ASSERT_TRUE(graphs[0]->UsesDataCell(cell));
        EXPECT_GT(InkOfGraph(graphs[0]), 200);
        treetest::SaveArtefact(&m_frame, QStringLiteral("summary-record-list-%1").arg(cell->GetId()));
        EXPECT_EQ(list->GetCell(), cell);
        EXPECT_EQ(list->GetGraphWindow(), static_cast<IDbGraphWnd*>(graphs[0]));
        uint64_t records = 0;
        ASSERT_TRUE(m_db->CountCellData(cell, records));
        ASSERT_EQ(uint64_t(model->rowCount()), records);
        const int last = model->rowCount() - 1;
        if (c.value) {
            EXPECT_EQ(model->data(model->index(last, 2)).toString(), QString::fromLatin1(c.value));
            EXPECT_EQ(model->data(model->index(last, 3)).toString(), QString::fromLatin1(c.speed));
        } else {
            EXPECT_NE(model->data(model->index(last, 2)).toString(), p2Last);
        }
        // The list's rows are painted: its last row holds text.
        const QImage shown = list->viewport()->grab().toImage();
        const QRect lastRow = list->visualRect(model->index(last, 2)).intersected(shown.rect());
        EXPECT_GT(PixelsOffTheCommonColour(shown, lastRow), 10);
    }

    // Several cells drawn: no cell's records.
    Click(kF1FanDeHOverall, Qt::ControlModifier);
    treetest::SaveArtefact(&m_frame, QStringLiteral("summary-record-list-several"));
    EXPECT_EQ(list->GetCell(), nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    const QImage empty = list->viewport()->grab().toImage();
    EXPECT_EQ(PixelsOffTheCommonColour(empty, empty.rect()), 0);
}

// Cells of the types the summary draws in a tab of their own (a manual value, as the OPC DA
// tree collects it, a third-octave spectrum, a velocity density) show their graph in that tab
// without the notice that no cell holds data.
TEST_F(SamplePlantSummaryTest, ACellInATabOfItsTypeIsShownWithoutTheNotice) {
    treetest::ScopedSetting notice(g_UserGlobalSettings.ShowMsgBoxAutoGItSumm, 1);
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    const QStringList paths[] = {
        {"Pump station", "Pump P1", "Tacho", "Motor current"},
        {"Air handling", "Fan F1", "Fan DE H", "Third-octave spectrum"},
        {"Air handling", "Compressor C1", "Casing DE H", "Overall velocity density"},
    };
    for (const QStringList& path : paths) {
        SCOPED_TRACE(path.join('/').toStdString());
        auto* cell = dynamic_cast<CDataCell*>(Item(path));
        ASSERT_NE(cell, nullptr);
        QStringList boxes;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&boxes] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            auto* box = dynamic_cast<MessageWithCheck*>(modal);
            boxes << (box ? box->m_strText : modal->windowTitle());
            modal->close();
        });
        poll.start(10);
        Click(path);
        poll.stop();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        EXPECT_EQ(g_UserGlobalSettings.ShowMsgBoxAutoGItSumm, 1);
        CTab* page = tabs->GetActiveTab();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsSummaryTab());
        EXPECT_EQ(page->GetTitle(), GetDataTypeShortText(cell->GetDataType()));
        const std::vector<IGraphWnd*> graphs = ActivePageGraphs(tabs);
        ASSERT_EQ(graphs.size(), 1u);
        EXPECT_TRUE(graphs[0]->UsesDataCell(cell));
        EXPECT_GT(InkOfGraph(graphs[0]), 200);
        // The record list shows the cell's records.
        EXPECT_EQ(m_child->GetDataList()->GetCell(), cell);
        EXPECT_GT(m_child->GetDataList()->model()->rowCount(), 0);
        treetest::SaveArtefact(&m_frame, QStringLiteral("summary-own-type-tab-%1").arg(cell->GetDataType()));
    }
}

// The press on a row makes the summary; the release over the same row keeps the graph it made.
TEST_F(SamplePlantSummaryTest, AClickMakesTheSummaryOnce) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    const QPoint name = NameOnScreen(kF1FanDeHOverall);
    ASSERT_GE(name.y(), 0);
    QTest::mousePress(m_tree->viewport(), Qt::LeftButton, {}, name);
    std::vector<IGraphWnd*> graphs = ActivePageGraphs(tabs);
    ASSERT_EQ(graphs.size(), 1u);
    const QPointer<QWidget> made(graphs[0]);
    QTest::mouseRelease(m_tree->viewport(), Qt::LeftButton, {}, name);
    WaitForGraphs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made.isNull()) << "the release made the summary again";
    graphs = ActivePageGraphs(tabs);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(static_cast<QWidget*>(graphs[0]), made.data());
}
// The summary of F1's velocity, then the Route tab and a click there on P2's velocity or on a
// point of P2: back on the Tree tab the summary draws P2's cells, not F1's, and the record list
// follows the cell it draws.
TEST_F(SamplePlantSummaryTest, TheSummaryFollowsASelectionMadeOnTheRouteTab) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    CLBDataList* list = m_child->GetDataList();
    ASSERT_NE(list, nullptr);
    const FrameRibbonPointers& ribbon = m_frame.GetRibbonPointers();
    I_TreeItem* p2 = Item({"Pump station", "Pump P2"});
    ASSERT_NE(p2, nullptr);
    const auto underP2 = [p2](CDataCell* cell) {
        for (I_TreeItem* item = cell; item; item = item->GetParent())
            if (item == p2)
                return true;
        return false;
    };
    struct Case {
        QStringList path;
        bool single; // a cell: its graph alone, its records in the list
    } const cases[] = {
        {kP2MotorDeH + QStringList{"Overall velocity"}, true},
        {kP2MotorDeH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        auto* f1 = dynamic_cast<CDataCell*>(Item(kF1FanDeHOverall));
        ASSERT_NE(f1, nullptr);
        Click(kF1FanDeHOverall);
        ASSERT_EQ(ActivePageGraphs(tabs).size(), 1u);
        ASSERT_TRUE(ActivePageGraphs(tabs)[0]->UsesDataCell(f1));
        ASSERT_EQ(list->GetCell(), f1);

        ClickRibbonTab(m_frame, ribbon.route);
        ASSERT_EQ(m_child->GetMainSplit()->GetSecondPane(), m_child->GetRouteWnd());
        Click(c.path);
        ClickRibbonTab(m_frame, ribbon.tree);
        WaitForGraphs();
        ASSERT_EQ(m_child->GetMainSplit()->GetSecondPane(), m_child->GetGraphPlace());
        treetest::SaveArtefact(&m_frame,
                               QStringLiteral("summary-after-route-tab-%1").arg(c.single ? "cell" : "point"));

        CTab* page = tabs->GetActiveTab();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsSummaryTab());
        const std::vector<IGraphWnd*> graphs = ActivePageGraphs(tabs);
        ASSERT_FALSE(graphs.empty());
        for (IGraphWnd* graph : graphs)
            EXPECT_FALSE(graph->UsesDataCell(f1)) << "F1's graph is still shown";
        EXPECT_NE(list->GetCell(), f1);
        if (c.single) {
            auto* cell = dynamic_cast<CDataCell*>(Item(c.path));
            ASSERT_NE(cell, nullptr);
            ASSERT_EQ(graphs.size(), 1u);
            EXPECT_TRUE(graphs[0]->UsesDataCell(cell));
            EXPECT_GT(InkOfGraph(graphs[0]), 200);
            EXPECT_EQ(list->GetCell(), cell);
        } else {
            std::vector<CDataCell*> shown;
            m_tree->CollectAllSelectedCells(shown);
            ASSERT_FALSE(shown.empty());
            for (CDataCell* cell : shown)
                EXPECT_TRUE(underP2(cell)) << cell->GetName().toStdString();
            bool drawsP2 = false;
            for (IGraphWnd* graph : graphs)
                for (CDataCell* cell : shown)
                    drawsP2 = drawsP2 || graph->UsesDataCell(cell);
            EXPECT_TRUE(drawsP2);
        }
    }
}
} // namespace
