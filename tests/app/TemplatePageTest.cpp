// A template page on a copy of the sample plant: made from a graph page of pump P1's "Motor DE H"
// point, saved as a template and opened, then rebuilt on each selection. Each window takes the
// selected point's cell of its kind, the cell of its name first; a point without such a cell
// leaves that window empty with the empty window's message. Each graph window draws its cell's
// curve.
#include "ModalDriver.h"
#include "SamplePlantWindow.h"

#include "controls/GraphStyleSet.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Empty.h"
#include "model/cells/GraphParams.h"

#include <QLineEdit>

namespace {

constexpr uint32_t kSaveAsTemplate = 33525;

class TemplatePageTest : public sampleplant::SamplePlantWindowTest {
protected:
    // The fonts, colours and program settings of a start, so that the empty window draws its
    // message and the graphs their axes (the sample cells' views leave the axis kinds to the
    // program's settings).
    void BeforeWindow() override {
        m_keptStyle = g_GraphStyleSet;
        g_GraphStyleSet.Load();
        m_keptSettings = g_UserGlobalSettings;
        g_UserGlobalSettings.Load();
    }
    void TearDown() override {
        SamplePlantWindowTest::TearDown();
        g_GraphStyleSet = m_keptStyle;
        g_UserGlobalSettings = m_keptSettings;
    }
    CGraphStyleSet m_keptStyle;
    cUserGlobalSettings m_keptSettings;
    I_DB_TreeItem* Point(const char* machine, const char* point) {
        return dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(
            m_db->GetTreeRoot(),
            {QStringLiteral("Pump station"), QString::fromLatin1(machine), QString::fromLatin1(point)}));
    }
    CDataCell* Cell(I_DB_TreeItem* point, const char* name) {
        for (uint64_t i = 0; point && i < point->GetChildCount(); ++i)
            if (auto* cell = dynamic_cast<CDataCell*>(point->GetChild(i));
                cell && cell->GetName() == QString::fromLatin1(name))
                return cell;
        return nullptr;
    }
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        for (I_DB_TreeItem* item : items)
            m_tree->ExpandAncestors(item);
        m_tree->SelectItems(items);
        QCoreApplication::processEvents();
    }
    // The page saved as a template of the name through the command, as the user names it;
    // null when none was stored.
    Protocol* SaveAsTemplate(CTab* page, const QString& name) {
        m_child->GetGraphTabCtrl()->ActivatePage(page);
        modaltest::WhenModal([name](QWidget* modal) {
            modal->findChild<QLineEdit*>()->setText(name);
            modaltest::PressOk(modal);
        });
        EXPECT_TRUE(m_child->RunCmdHandler(kSaveAsTemplate, 0));
        for (const std::shared_ptr<Protocol>& set : m_db->GetTabTemplates())
            if (set->m_Name == name)
                return set.get();
        return nullptr;
    }
    // The template page's graph windows in the template's order.
    std::vector<IGraphWnd*> Windows(CTab* page) {
        std::vector<IGraphWnd*> graphs;
        page->CollectGraphs(graphs);
        return graphs;
    }
};

// Pixels of the axis colour just above the window's middle, where its message ends: the
// message drawn on the background.
int MessagePixels(QWidget* window) {
    const QImage image = window->grab().toImage();
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/template-page-empty-window.png"));
    const QColor text = QColorFromColorRef(g_GraphStyleSet.clrAxis);
    int n = 0;
    for (int y = image.height() / 4; y < image.height() / 2 + 4; ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            n += image.pixelColor(x, y) == text ? 1 : 0;
    return n;
}

// Pixels of the curve colour inside the plot rectangles of the window's painters once its
// updates have run: a graph drawn from the cell's records, not an error or no-data text.
int CurvePixels(IGraphWnd* window) {
    // A finished run may post a caption or cursor-bar step that asks for one more.
    for (int i = 0; i < 3; ++i) {
        window->WaitUntilIdle();
        QCoreApplication::processEvents();
    }
    const QColor curve = QColorFromColorRef(g_GraphStyleSet.clrSignal);
    int n = 0;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        auto* painter = dynamic_cast<IGraph*>(child);
        if (!painter)
            continue;
        const QImage image = painter->grab().toImage();
        const QRect plot = painter->GetArea().GetGraphRect() & image.rect();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                n += image.pixelColor(x, y) == curve ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(TemplatePageTest, EachWindowTakesTheSelectedPointsCellOfItsKind) {
    const char* kinds[] = {"Velocity spectrum", "Acceleration waveform", "Bearing temperature",
                           "Envelope spectrum"};
    I_DB_TreeItem* p1 = Point("Pump P1", "Motor DE H");
    I_DB_TreeItem* p2 = Point("Pump P2", "Motor DE H");
    I_DB_TreeItem* p2Pump = Point("Pump P2", "Pump NDE H");
    ASSERT_TRUE(p1 && p2 && p2Pump);
    Select({p1});

    // A graph page of P1's cells, saved as a template.
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    CTab* page = tabs->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(page, nullptr);
    platform::ui::RECT area{};
    page->GetScrolledClientRect(area);
    const int w = area.Width() / 2, h = area.Height() / 2;
    for (int i = 0; i < 4; ++i) {
        CDataCell* cell = Cell(p1, kinds[i]);
        ASSERT_NE(cell, nullptr) << kinds[i];
        const platform::ui::RECT rect{(i % 2) * w, (i / 2) * h, (i % 2 + 1) * w, (i / 2 + 1) * h};
        IGraphWnd* graph = nullptr;
        ASSERT_TRUE(page->CreateCellGraph(rect, cell, graph));
    }
    Protocol* stored = SaveAsTemplate(page, QStringLiteral("Motor view"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Tabs.GetCount(), 1);
    EXPECT_EQ(stored->Tabs[0]->ProtocolType, 2);
    tabs->ClosePage(page);
    ASSERT_TRUE(m_child->OpenPageSet(stored));
    CTab* view = tabs->FindPageByTitle(QStringLiteral("Motor view"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTemplatePage());
    ASSERT_EQ(Windows(view).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Windows(view)[size_t(i)]->UsesDataCell(Cell(p1, kinds[i]))) << kinds[i];
        EXPECT_GT(CurvePixels(Windows(view)[size_t(i)]), 0) << kinds[i];
    }
    treetest::SaveArtefact(m_child, QStringLiteral("template-page-first-pump"));

    // P2's spectrum renamed: the name no longer matches there, the kind still does.
    CDataCell* p2Spectrum = Cell(p2, kinds[0]);
    ASSERT_NE(p2Spectrum, nullptr);
    const struct {
        const char* name;
        std::vector<I_DB_TreeItem*> selection;
        bool renamed;
        // The cell each window shows, by point and name; null for an empty window.
        std::vector<CDataCell*> shown;
    } cases[] = {
        {"P2's matching point",
         {p2},
         false,
         {p2Spectrum, Cell(p2, kinds[1]), Cell(p2, kinds[2]), Cell(p2, kinds[3])}},
        {"a point without temperature and envelope",
         {p2Pump},
         false,
         {Cell(p2Pump, kinds[0]), Cell(p2Pump, kinds[1]), nullptr, nullptr}},
        {"the kind without the name",
         {p2},
         true,
         {p2Spectrum, Cell(p2, kinds[1]), Cell(p2, kinds[2]), Cell(p2, kinds[3])}},
        {"the name before the row order",
         {p2, p2Pump},
         true,
         {Cell(p2Pump, kinds[0]), Cell(p2, kinds[1]), Cell(p2, kinds[2]), Cell(p2, kinds[3])}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p2Spectrum->SetName(c.renamed ? QStringLiteral("Spectrum B") : QString::fromLatin1(kinds[0]));
        Select(c.selection);
        ASSERT_TRUE(tabs->HasPage(view));
        tabs->ActivatePage(view);
        QCoreApplication::processEvents();
        const std::vector<IGraphWnd*> windows = Windows(view);
        ASSERT_EQ(windows.size(), 4u);
        for (size_t i = 0; i < windows.size(); ++i) {
            SCOPED_TRACE(kinds[i]);
            auto* empty = dynamic_cast<GraphWnd_Empty*>(windows[i]);
            if (!c.shown[i]) {
                ASSERT_NE(empty, nullptr);
                EXPECT_GT(MessagePixels(empty), 0);
                continue;
            }
            EXPECT_EQ(empty, nullptr);
            EXPECT_TRUE(windows[i]->UsesDataCell(c.shown[i]));
            EXPECT_FALSE(windows[i]->UsesDataCell(Cell(p1, kinds[i])));
            EXPECT_GT(CurvePixels(windows[i]), 0);
        }
        if (c.selection.size() == 1 && c.selection.front() == p2 && !c.renamed)
            treetest::SaveArtefact(m_child, QStringLiteral("template-page-second-pump"));
    }
    p2Spectrum->SetName(QString::fromLatin1(kinds[0]));
}

// One window of two spectra of one name, P1's motor and pump: on P2's two points each record
// takes its own point's spectrum, the motor's record the motor's and the pump's the pump's.
TEST_F(TemplatePageTest, TwoRecordsOfOneKindInOneWindowEachTakeTheirOwnCell) {
    const char* spectrum = "Velocity spectrum";
    I_DB_TreeItem* p1Motor = Point("Pump P1", "Motor DE H");
    I_DB_TreeItem* p1Pump = Point("Pump P1", "Pump NDE H");
    I_DB_TreeItem* p2Motor = Point("Pump P2", "Motor DE H");
    I_DB_TreeItem* p2Pump = Point("Pump P2", "Pump NDE H");
    ASSERT_TRUE(p1Motor && p1Pump && p2Motor && p2Pump);
    ASSERT_TRUE(Cell(p1Motor, spectrum) && Cell(p1Pump, spectrum) && Cell(p2Motor, spectrum) &&
                Cell(p2Pump, spectrum));
    Select({p1Motor, p1Pump});

    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    CTab* page = tabs->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(page, nullptr);
    platform::ui::RECT area{};
    page->GetScrolledClientRect(area);
    IGraphWnd* graph = nullptr;
    const platform::ui::RECT whole{0, 0, area.Width(), area.Height()};
    ASSERT_TRUE(page->CreateGraphForCells(whole, {Cell(p1Motor, spectrum), Cell(p1Pump, spectrum)}, graph));
    ASSERT_EQ(graph->params->Cells.GetCount(), 2);
    Protocol* stored = SaveAsTemplate(page, QStringLiteral("Two spectra"));
    ASSERT_NE(stored, nullptr);
    tabs->ClosePage(page);
    ASSERT_TRUE(m_child->OpenPageSet(stored));
    CTab* view = tabs->FindPageByTitle(QStringLiteral("Two spectra"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTemplatePage());

    const struct {
        const char* name;
        std::vector<I_DB_TreeItem*> selection;
        std::vector<CDataCell*> records; // the cell of each record, in the window's order
    } cases[] = {
        {"the first pump", {p1Motor, p1Pump}, {Cell(p1Motor, spectrum), Cell(p1Pump, spectrum)}},
        {"the second pump", {p2Motor, p2Pump}, {Cell(p2Motor, spectrum), Cell(p2Pump, spectrum)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        ASSERT_TRUE(tabs->HasPage(view));
        tabs->ActivatePage(view);
        QCoreApplication::processEvents();
        const std::vector<IGraphWnd*> windows = Windows(view);
        ASSERT_EQ(windows.size(), 1u);
        IGraphWnd* window = windows[0];
        ASSERT_EQ(dynamic_cast<GraphWnd_Empty*>(window), nullptr);
        ASSERT_EQ(window->params->Cells.GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(window->params->Cells[i]->DataCellId, c.records[size_t(i)]->GetId()) << "record " << i;
            EXPECT_TRUE(window->UsesDataCell(c.records[size_t(i)])) << "record " << i;
        }
        EXPECT_GT(CurvePixels(window), 0);
        // Two painters, one a record, drawing two different spectra.
        std::vector<QImage> plots;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (auto* painter = dynamic_cast<IGraph*>(child))
                plots.push_back(painter->grab().toImage().copy(painter->GetArea().GetGraphRect()));
        ASSERT_EQ(plots.size(), 2u);
        EXPECT_NE(plots[0], plots[1]);
        if (c.selection.front() == p2Motor)
            treetest::SaveArtefact(m_child, QStringLiteral("template-page-two-records-second-pump"));
    }
}
