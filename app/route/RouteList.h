#pragma once

#include "controls/DragDrop.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QListView>
#include <QString>

#include <vector>

class CDataCell;
class CNRouteList;
class CNRTree;
class CRoute;
class I_Db;
class I_DB_TreeItem;
class QLineEdit;

namespace routelist {
class RouteModel;
}

// The list of the database's routes, filtered by the beginning of their names, in the order
// of the route list. Each row stands for one route; the rows are painted from the routes.
class CNRList : public platform::ui::Wnd<QListView>, public IDragSource, public IDragTarget {
public:
    CNRList(I_Db* db, CNRTree* tree, CNRouteList* owner, QWidget* parent = nullptr);
    ~CNRList() override;

    void SetFilter(const QString& filter) { m_Filter = filter; }
    const QString& GetFilter() const { return m_Filter; }
    // The rows again from the re-sorted route list, those that pass the filter.
    void RefillRoutes();
    void RemoveAllRows();
    int GetRowCount() const;
    CRoute* GetRowRoute(int row) const;
    std::vector<CRoute*> GetSelectedRoutes() const;
    int GetSelCount() const;
    void ClearSel();
    void SetSel(int row, bool selected);
    // The tree shows the route selected alone; any other selection empties it.
    void OnSelChange();
    void SelectRoute(CRoute* route);
    void SelectRow(int row);
    void ShowContextMenu(QPoint point);

    void DrawItem(platform::ui::Dc& dc, int row, const platform::ui::RECT& rect);
    int MeasureItem() const;

    // The payload of a drag of the selected routes; empty without one.
    QByteArray RouteDragPayload() const;
    void BeginDrag();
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

protected:
    int OnCreate() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int RowAt(QPoint point) const;

    I_Db* m_pDb = nullptr;
    CNRTree* m_pTree = nullptr;
    CNRouteList* m_pOwner = nullptr;
    QString m_Filter;
    QPoint m_ptDown;
    bool m_bPendingClick = false;
    routelist::RouteModel* m_pModel = nullptr;
};

// The route panel: the filter box and the route list on the left third, the route tree
// on the rest.
class CNRouteList : public platform::ui::Wnd<QWidget> {
public:
    static constexpr int kListId = 1;
    static constexpr int kTreeId = 2;
    static constexpr int kFilterId = 1001;

    explicit CNRouteList(I_Db* db, QWidget* parent = nullptr);
    ~CNRouteList() override;

    CNRList* GetList() const { return m_pList; }
    CNRTree* GetTree() const { return m_pTree; }
    QLineEdit* GetFilterBox() const { return m_pFilter; }
    I_Db* GetDb() const { return m_pDb; }

    // --- Route commands ---
    // The new route, stored and selected; null on Cancel.
    CRoute* NewRoute(const QString& proposedName);
    void RenameRoute();
    void DeleteSelectedRoutes();
    void DeleteSelectedRows();
    void DeleteSelectedItems() { DeleteSelectedRows(); }
    void SetAltName();
    bool HasSelectedRoutes() const;
    bool HasOneSelectedRoute() const;
    bool HasSelectedRows() const;

    // --- Services of the database window ---
    void AddCellToShownRoute(CRoute* route, CDataCell* cell);
    // Takes the rows of the item and of every item below it out of the tree, and the cells
    // below it out of every route of the database. Stores nothing: gives the routes that
    // changed, each once, for the caller to store. Any thread; the work runs on the GUI
    // thread.
    std::vector<CRoute*> RemoveItemFromRoutes(I_DB_TreeItem* item);

    void ApplyFilter();
    void OnFilterChanged();
    // Around a restore, which frees the tree and the routes: no row keeps pointing at them;
    // the list is filled again afterwards.
    void ReleaseRoutes();
    void ReloadRoutes();

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout(int width, int height);
    std::vector<CRoute*> RemoveItemFromRoutesHere(I_DB_TreeItem* item);

    I_Db* m_pDb = nullptr;
    CNRList* m_pList = nullptr;
    CNRTree* m_pTree = nullptr;
    QLineEdit* m_pFilter = nullptr;
};
