#pragma once

// The page tests of the factory and of cells on pages: a pane over the shared database with
// test windows for every class, a user page of a set size, and cells of every type code.
#include "GraphPaneTestSupport.h"
#include "TestWindowClasses.h"

namespace tabcells_test {

using namespace graphpane_test;
using graphwnd_test::KindOf;
using graphwnd_test::KindWnd;
using C = GraphWndClass;

// A cell of every type code the data layer makes, under a machine of its own, with data.
inline const std::map<int32_t, CDataCell*>& CellsOfEveryType() {
    static std::map<int32_t, CDataCell*> cells;
    static bool made = false;
    if (!made) {
        made = true;
        PaneDatabase& base = PaneDatabase::Get();
        I_Db* db = base.Db();
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        auto* machine = new CBranch(db, root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Every type"));
        EXPECT_TRUE(db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        auto* point = new CBranch(db, machine, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P"));
        EXPECT_TRUE(db->StoreBranch(point));
        machine->InsertChildSorted(point);
        for (int32_t type = 1; type <= 50; ++type) {
            CDataCell* cell = CreateNewDataCell(type, db, point);
            if (!cell)
                continue;
            cell->SetName(QStringLiteral("Type %1").arg(type));
            point->InsertChildSorted(cell);
            EXPECT_TRUE(db->AddCell(cell));
            cell->SetHasData(true);
            cells[type] = cell;
        }
    }
    return cells;
}

inline CDataCell* CellOfType(int32_t type) {
    auto it = CellsOfEveryType().find(type);
    return it == CellsOfEveryType().end() ? nullptr : it->second;
}

// The branch holding the cells of every type.
inline CBranch* EveryTypeMachine() {
    return dynamic_cast<CBranch*>(CellOfType(7)->GetParent()->GetParent());
}

class PageTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        graphwnd_test::RegisterTestWindowClasses();
        CellsOfEveryType();
        g_UserGlobalSettings.StaticV2 = 0;
        KindWnd::lowerOnCreate = false;
        host->resize(1000, 700);
        MakePane();
        page = Ctrl()->CreateNewPage(false, CTab::kFormatGraph);
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
    }
    void TearDown() override {
        KindWnd::lowerOnCreate = false;
        graphwnd_test::FactoryLog()->Clear();
        PaneTest::TearDown();
    }
    // The page's windows as created graph windows.
    std::vector<IGraphWnd*> Graphs(CTab* p = nullptr) {
        std::vector<IGraphWnd*> graphs;
        (p ? p : page)->CollectGraphs(graphs);
        return graphs;
    }
    static QRect Geometry(IGraphWnd* w) { return w->geometry(); }
    static KindWnd* Kind(IGraphWnd* w) { return dynamic_cast<KindWnd*>(w); }
    EventLog& WindowLog() { return *graphwnd_test::FactoryLog(); }

    CTab* page = nullptr;
};

} // namespace tabcells_test
