#pragma once

#include "controls/MyTree.h"
#include "model/tree/TreeItem.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CNRouteList;
class CRoute;
class I_Db;

// The rows of the route tree: light items that stand for database tree items (their link)
// and belong to one route. A row owns its child rows.
class CNRouteItem : public I_TreeItem {
public:
    CNRouteItem(I_DB_TreeItem* linked, CRoute* route, CNRouteItem* parent = nullptr);
    ~CNRouteItem() override;

    QString GetName() const override { return {}; }
    QString GetDisplayText(bool altNames) const override;
    bool IsExcludedFromRoutePath() const override { return false; }
    int32_t GetAuxIntA() const override { return 0; }
    void SetAuxIntA(int32_t) override {}
    I_TreeItem* GetParent() const override { return m_pParentRow; }
    uint64_t GetChildCount() const override { return m_Children.size(); }
    I_TreeItem* GetChild(uint64_t index) const override;
    void SetChild(uint64_t, I_TreeItem*) override {}
    bool RemoveChild(I_TreeItem* item) override;
    int32_t GetSortId() const override { return 0; }
    void SetSortId(int32_t) override {}
    bool HasChildren() const override { return true; }
    int32_t GetAuxIntB() const override { return m_nExpanded; }
    void SetAuxIntB(int32_t value) override { m_nExpanded = value; }
    int32_t GetAuxIntC() const override { return 1; }
    void SetAuxIntC(int32_t) override {}
    QString GetNotesText() const override { return {}; }

    // This row when it stands for the item, else the first row below that does; null.
    CNRouteItem* FindRowFor(const I_TreeItem* item);
    // Takes the row as its last child; the row's parent becomes this one.
    void AppendChild(CNRouteItem* row);

    I_DB_TreeItem* GetLinkedItem() const;
    CRoute* GetRoute() const { return m_pRoute; }
    CNRouteItem* GetParentRow() const { return m_pParentRow; }
    void SetParentRow(CNRouteItem* parent) { m_pParentRow = parent; }
    virtual bool IsMachineRow() const { return false; }
    virtual bool IsCellRow() const { return false; }

protected:
    CRoute* m_pRoute = nullptr;
    CNRouteItem* m_pParentRow = nullptr;
    int32_t m_nExpanded = 0;
    std::vector<CNRouteItem*> m_Children; // owned
};

class CNRouteMachineItem : public CNRouteItem {
public:
    using CNRouteItem::CNRouteItem;
    QString GetName() const override;
    QString GetDisplayText(bool altNames) const override;
    // Mode 1: the machine's position in the route (-1 without one); mode 0: its tree key.
    int32_t GetSortId() const override;
    // Records the position in the route; the row is placed by its position from now on.
    void SetSortId(int32_t position) override;
    bool IsMachineRow() const override { return true; }
    CBranch* GetMachine() const;
};

class CNRouteMeasPointItem : public CNRouteItem {
public:
    using CNRouteItem::CNRouteItem;
    QString GetName() const override;
    QString GetDisplayText(bool altNames) const override;
    int32_t GetAuxIntA() const override { return 1; }
    int32_t GetSortId() const override;
};

class CNRouteDataCellItem : public CNRouteItem {
public:
    using CNRouteItem::CNRouteItem;
    QString GetName() const override;
    int32_t GetAuxIntA() const override { return 2; }
    int32_t GetSortId() const override;
    bool HasChildren() const override { return false; }
    bool IsCellRow() const override { return true; }
    CDataCell* GetCell() const;
};

// The item's route path below the ancestor (below the root without one), of short names
// with route-excluded branches left out when altNames is set, else of plain names; no
// trailing "\".
QString GetTrimmedPathText(const I_TreeItem* item, const I_TreeItem* ancestor, bool altNames);

// The route tree: the one route shown as machines, their points and their cells. Its root
// rows are the machine rows, which it owns.
class CNRTree : public CMyTree {
public:
    CNRTree(I_Db* db, CNRouteList* owner, QWidget* parent = nullptr);
    ~CNRTree() override;

    CRoute* GetRoute() const { return m_pRoute; }
    void SetRoute(CRoute* route) { m_pRoute = route; }
    bool GetShowAltNames() const { return m_bAltNames != 0; }
    void SetShowAltNames(bool show) { m_bAltNames = show ? 1 : 0; }

    // Empties the tree and fills it with the current route's cells.
    void ShowRoute();
    void Clear();
    bool HasRows() const { return !m_Machines.empty(); }
    // Rows for the cells that need one, under their machine and point rows; each new cell
    // joins the route, which is stored.
    void FillFromCells(const std::vector<CDataCell*>& cells);
    // The selected rows taken out of the route (a row below a selected row goes with it);
    // the route is stored.
    void DeleteRows();
    void DeleteRow(CNRouteItem* row);
    // Every row that stands for the item or an item below it.
    void RemoveRowsOfItem(I_DB_TreeItem* item);
    int GetMaxMachinePosition() const;
    const std::vector<CNRouteItem*>& GetMachineRows() const { return m_Machines; }
    CNRouteItem* FindRowFor(const I_TreeItem* item) const;

    // --- Drag and drop ---
    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override;
    uint32_t GetDropEffect(const QString& format, const QByteArray& data, uint32_t keyState,
                           platform::ui::POINT point) {
        return CanDrop(format, data, keyState, point);
    }
    bool DropData(const QString& format, const QByteArray& data, uint32_t effect, platform::ui::POINT point) {
        return Drop(format, data, effect, point);
    }
    // The payload of a drag of the selected machine rows; empty without one.
    QByteArray MachineDragPayload() const;
    void OnDrop();

protected:
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override;
    int GetRowHeight(I_TreeItem* item) override;
    void ShowContextMenu(uint32_t flags, platform::ui::POINT point) override;
    void OnKeyChar(uint32_t virtualKey) override;
    void BeginDrag() override;
    int OnTreeCreated() override;

private:
    CNRouteItem* MachineRowOf(CBranch* machine) const;
    bool DropMachines(const QByteArray& data, platform::ui::POINT point);
    void DeleteMachineRow(CNRouteItem* row);

    CRoute* m_pRoute = nullptr;
    I_Db* m_pDb = nullptr;
    int32_t m_bAltNames = 0;
    CNRouteList* m_pOwner = nullptr;
    std::vector<CNRouteItem*> m_Machines; // owned
};

// The height of "X" in the tree font of the style set: the rows of the route list and tree.
int RouteRowHeight();
// The tree font of the style set.
QFont RouteTreeFont();

// A "TreeLB" payload resolved: the database of the dragging tree and the items that still
// exist, in drag order. False when the bytes are no payload or the tree window is gone.
struct RouteTreeDrag {
    I_Db* db = nullptr;
    int count = 0; // as the payload says
    std::vector<I_DB_TreeItem*> items;
};
bool ResolveTreeDrag(const QByteArray& data, RouteTreeDrag& drag);
