#pragma once

#include <QString>

#include <functional>
#include <vector>

class CDataCell;
class CDBTree;
class CLBDataList;
class CMyTree;
class CTab;
class GraphParams;
class I_DB_TreeItem;
class I_Db;
class IDbGraphWnd;

// What a graph window asks of the database window that shows its tab page: the record
// list, the tree, the routes and the frame's ribbon and auto-refresh. The database window
// implements it; a service whose window is not there does nothing.
class IGraphHost {
public:
    virtual ~IGraphHost() = default;

    // --- Record list ---
    // The list shows the records of the window's active cell.
    virtual void AttachRecordList(IDbGraphWnd* graph) = 0;
    // The list lets go of the window when it follows it.
    virtual void DetachRecordList(IDbGraphWnd* graph) = 0;
    virtual void RefreshDataList() = 0;
    virtual void SelectRecordAtTime(double time) = 0;
    virtual CLBDataList* GetDataList() const = 0;

    // --- Graphs ---
    virtual void UpdateAllGraphs(int reload, int keepCursor) = 0;
    // Reloads the graphs whose data changed; true when one did.
    virtual bool ReloadGraphs() = 0;

    // --- Tree ---
    // The window's database; windows of other floors reach it from a drag source's widget.
    virtual I_Db* GetDb() const { return nullptr; }
    virtual CDBTree* GetTree() const = 0;
    // The window's tree control, or null.
    virtual CMyTree* GetTreeWindow() const = 0;
    virtual void InvalidateTree(bool force) = 0;
    // A cell made by a graph window joins the tree window under its parent.
    virtual void AttachNewTreeItem(I_DB_TreeItem* item) { (void)item; }
    // The severity states from the root item.
    virtual void RefreshTreeStates() = 0;
    // The tree rebuilds the ribbon's view-type and cursor lists from the active graph window.
    virtual void RefillGraphRibbonLists() = 0;
    // Drops from the tree's cells shown in graph windows the first one the window shows.
    virtual void RemoveShownCellOf(IDbGraphWnd* graph) = 0;
    virtual void FocusDatabaseTree() = 0;
    // The tab control recolours its pages by their windows' severities.
    virtual void UpdateTabSeverityIcons() = 0;

    // --- Routes and sound ---
    virtual void AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) = 0;
    virtual void PlayActiveGraphSound() = 0;

    // --- Main frame ---
    // Postpones the auto-refresh while it is on.
    virtual void RestartAutoRefreshCountdown() = 0;
    // Leaves the ribbon as it is while it shows either graph category.
    virtual void ShowGraphRibbonCategory() = 0;
    virtual void RefreshGraphRibbonLists() = 0;

    // --- What the graph pages ask; each answers neutrally here (a host without the tree or
    // the frame behind it keeps these) ---
    // The views of the cell (tree and list) show it again.
    virtual void RefreshCellViews(CDataCell* cell) { (void)cell; }
    // The cell's properties dialog opened at the page of that title (the spectrum window's
    // "Edit" band without a band).
    virtual void OpenCellPropertiesPage(CDataCell* cell, const QString& page) {
        (void)cell;
        (void)page;
    }
    // The cell among the tree's selected items that matches record index of the node's cells
    // (a template page's match); false when none does.
    virtual bool FindSelectedCellForRecord(GraphParams* params, int index, CDataCell*& out) {
        (void)params, (void)index;
        out = nullptr;
        return false;
    }
    // The tree rebuilds the preview's graphs for its selection (clear: empty the page first).
    virtual void UpdateGraphsForSelection(int clear) { (void)clear; }
    // The record list follows the focused graph window.
    virtual void UpdateRecordListForActiveGraph() {}
    // The ids of the records selected in the record list (the spectrum window's overlay view);
    // none here.
    virtual std::vector<int> GetSelectedRecordIds() const { return {}; }
    // Before the tab bar closes a page: the host asks about a user's page with unsaved changes
    // (Save, Discard, Cancel); false keeps the page.
    virtual bool KeepOrDropPage(CTab* page) {
        (void)page;
        return true;
    }
    // The frame's two preview flags: the fast view and the automatic summary.
    virtual void GetViewToggles(bool& fastView, bool& autoSummary) {
        fastView = false;
        autoSummary = false;
    }

    // --- What the cell properties dialog asks ---
    // The name of the window's database, for the save trace.
    virtual QString GetDatabaseName() const { return {}; }
    // Takes the item (and every cell under it) off each route of the window's route list;
    // called on the GUI thread.
    virtual void RemoveFromRoutes(I_DB_TreeItem* item) { (void)item; }
};

// The services of the window that shows the database (the registered finder's window), or
// null: then the caller calls nothing.
IGraphHost* FindDbWindowServices(I_Db* db);
// The same: the host of the database's window, or null.
IGraphHost* FindGraphHost(I_Db* db);

// The logged-in user's rights as the graph windows read them. The shell points them at its
// user accounts at start-up; until then (and with accounts switched off) both answer true.
namespace graph_rights {

using Query = std::function<bool()>;
// Null restores the answer true.
void SetQueries(Query canEditData, Query canEditDatabase);
bool CanEditData();
bool CanEditDatabase();

} // namespace graph_rights
