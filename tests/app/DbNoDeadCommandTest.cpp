// Every id of the ribbon and of the database window's command table, with a database window on
// the sample plant and one graph window of each kind open in turn: an id that the rules enable
// reaches a handler on the route a click takes (the frame's hook, the window's hook and table,
// the application's table, the frame's table).
#include "PlantGraphKindsSupport.h"

#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <QMdiArea>

#include <map>
#include <set>
#include <sstream>

using namespace plantkinds;
using platform::ui::CmdTarget;
using platform::ui::RibbonElement;

namespace {

// Ids whose commands are still to be built; they stay enabled and run nothing until then.
const std::map<uint32_t, const char*> kStillToBeBuilt = {};

// Gallery parents: pressing them opens their list, whose entries are the commands ("Add Data
// Cell" twice, the cursor types, the band views, the graph types).
const std::set<uint32_t> kGalleryParents = {32809, 34097, 33229, 33318, 33334};
// Placeholders that do nothing: the page's "Debug", and a graph type that no window offers.
const std::set<uint32_t> kPlaceholders = {33323, 34593};

void CollectElement(const RibbonElement& element, std::set<uint32_t>& ids) {
    if (element.GetID() != 0)
        ids.insert(element.GetID());
    for (int i = 0; i < element.GetSubItemCount(); ++i)
        CollectElement(*element.GetSubItem(i), ids);
}

std::set<uint32_t> RibbonIds(const platform::ui::RibbonBar& bar) {
    std::set<uint32_t> ids;
    for (int c = 0; c < bar.GetCategoryCount(); ++c) {
        const platform::ui::RibbonCategory* category = bar.GetCategory(c);
        for (int p = 0; p < category->GetPanelCount(); ++p) {
            const platform::ui::RibbonPanel* panel = category->GetPanel(p);
            for (int e = 0; e < panel->GetCount(); ++e)
                CollectElement(*panel->GetElement(e), ids);
        }
    }
    for (int t = 0; t < bar.GetTabElementCount(); ++t)
        CollectElement(*bar.GetTabElement(t), ids);
    return ids;
}

std::set<uint32_t> TableIds(const platform::ui::CmdMap* map) {
    std::set<uint32_t> ids;
    for (; map; map = map->base) {
        for (const platform::ui::CmdEntry& entry : map->entries)
            for (uint32_t id = entry.first; id <= entry.last; ++id)
                ids.insert(id);
        for (const platform::ui::CmdUpdateEntry& entry : map->updates)
            for (uint32_t id = entry.first; id <= entry.last; ++id)
                ids.insert(id);
    }
    return ids;
}

class DbNoDeadCommandTest : public PlantWindowTest {
protected:
    // The hooks take the frame's favourites commands and the active graph window's entries.
    bool Reaches(uint32_t id) {
        if (id == CMainFrame::ID_FAV_ADD || id == CMainFrame::ID_FAV_REMOVE)
            return true;
        if (IDbGraphWnd* graph = m_child->GetActiveGraphWindow()) {
            std::vector<GraphMenuEntry> entries;
            graph->GetDynamicMenuEntries(entries);
            for (const GraphMenuEntry& entry : entries)
                if (entry.id == id)
                    return true;
        }
        auto* app = dynamic_cast<CmdTarget*>(platform::ui::App::Instance());
        return m_child->HasCmdHandler(id) || (app && app->HasCmdHandler(id)) || m_frame.HasCmdHandler(id);
    }
    // The enabled ids that reach nothing, with where they were seen.
    void Walk(const std::set<uint32_t>& ids, const char* where, std::map<uint32_t, std::string>& dead) {
        ASSERT_EQ(m_frame.GetMdiArea()->currentSubWindow(), m_child);
        for (uint32_t id : ids) {
            if (!m_frame.GetRouter().IsCommandEnabled(id) || Reaches(id))
                continue;
            if (kStillToBeBuilt.count(id) || kGalleryParents.count(id) || kPlaceholders.count(id))
                continue;
            dead[id] += std::string(dead[id].empty() ? "" : ", ") + where;
        }
    }
};

} // namespace

TEST_F(DbNoDeadCommandTest, EveryEnabledIdOfTheRibbonAndTheWindowsTableReachesAHandler) {
    std::set<uint32_t> ids = RibbonIds(*m_frame.GetRibbonBar());
    ASSERT_GT(ids.size(), 200u);
    const std::set<uint32_t> table = TableIds(CDBChild::GetThisCmdMap());
    ASSERT_GT(table.size(), 300u);
    ids.insert(table.begin(), table.end());
    // The lists name ids of the walk only.
    for (const auto& [id, what] : kStillToBeBuilt)
        EXPECT_TRUE(ids.count(id)) << id << " " << what;
    for (const std::set<uint32_t>* list : {&kGalleryParents, &kPlaceholders})
        for (uint32_t id : *list)
            EXPECT_TRUE(ids.count(id)) << id;

    std::map<uint32_t, std::string> dead;
    // The plant's root selected, no graph window; then a machine; then each kind of window.
    m_tree->SelectItems({dynamic_cast<I_DB_TreeItem*>(m_db->GetTreeRoot())});
    QCoreApplication::processEvents();
    Walk(ids, "the root", dead);
    m_tree->SelectItems({FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P2"))});
    QCoreApplication::processEvents();
    Walk(ids, "a machine", dead);
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        if (!Show(kind))
            continue;
        Walk(ids, kind.name, dead);
    }
    std::ostringstream report;
    for (const auto& [id, where] : dead)
        report << id << " (" << where << ")\n";
    EXPECT_TRUE(dead.empty()) << "enabled and reaching no handler:\n" << report.str();
}
