#pragma once

#include <functional>
#include <vector>

class CDataCell;
class CDBTree;
class CLBDataList;
class CMyTree;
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
    virtual CDBTree* GetTree() const = 0;
    // The window's tree control, or null.
    virtual CMyTree* GetTreeWindow() const = 0;
    virtual void InvalidateTree(bool force) = 0;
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
};

// The services of the window that shows the database (the registered finder's window), or
// null: then the caller calls nothing.
IGraphHost* FindDbWindowServices(I_Db* db);

// The logged-in user's rights as the graph windows read them. The shell points them at its
// user accounts at start-up; until then (and with accounts switched off) both answer true.
namespace graph_rights {

using Query = std::function<bool()>;
// Null restores the answer true.
void SetQueries(Query canEditData, Query canEditDatabase);
bool CanEditData();
bool CanEditDatabase();

} // namespace graph_rights
