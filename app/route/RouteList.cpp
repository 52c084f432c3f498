/*
 * Shows a database's routes as a filterable list beside a tree that displays the one selected
 * route, and carries out the commands on both. Filter text passes from the edit box to the list,
 * which refills its model from the database's routes; selection changes then go through
 * OnSelChange, which gives the tree one route or none. The rows are plain pointers to routes owned
 * by the database, so whatever frees routes has to detach the tree first and refill or empty the
 * list before it is used again. Route commands follow one pattern: ask the user, change and store
 * the route, refill, then select again, because a refill loses the selection.
 */
#include "app/route/RouteList.h"

#include "app/route/RouteTree.h"
#include "controls/DlgItemUtils.h"
#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "controls/OneParamDlg.h"
#include "controls/RouteNameDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrRoute.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace routelist {

// The rows: one route each, in list order.
class RouteModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A valid parent means Qt is asking for children of a row; the list is flat, so the answer is
    // 0.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(routes.size());
    }
    // No role carries a value, because the delegate paints straight from the route. Qt features
    // that read the display text, such as type-to-find, therefore get nothing from this model.
    QVariant data(const QModelIndex& index, int role) const override {
        (void)index, (void)role;
        return {};
    }
    // The reset makes the view drop its selection and current row without a selection signal.
    // Callers that need a selection afterwards must set it again and call OnSelChange themselves.
    void Reset(std::vector<CRoute*> rows) {
        beginResetModel();
        routes = std::move(rows);
        endResetModel();
    }
    // Not owned. The position in the vector is the row number.
    std::vector<CRoute*> routes;
};

class RouteDelegate : public QStyledItemDelegate {
public:
    // The list is also the Qt parent, so the delegate is deleted with it and does not outlive the
    // reference it keeps.
    explicit RouteDelegate(CNRList& list) : QStyledItemDelegate(&list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        painter->save();
        Dc dc(*painter);
        // QRect's right and bottom are the last pixels inside, while RECT's edges lie just
        // outside. A row 100 pixels wide at x 0 has right() 99 and needs a RECT right of 100;
        // without the + 1 a strip would stay unpainted.
        m_list.DrawItem(dc, index.row(), RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(m_list.viewport()->width(), std::max(1, m_list.MeasureItem()));
    }

private:
    CNRList& m_list;
};

} // namespace routelist

// --- The route list ---

CNRList::CNRList(I_Db* db, CNRTree* tree, CNRouteList* owner, QWidget* parent)
    : platform::ui::Wnd<QListView>(parent), m_pDb(db), m_pTree(tree), m_pOwner(owner),
      m_pModel(new routelist::RouteModel(this)) {
    setModel(m_pModel);
    setItemDelegate(new routelist::RouteDelegate(*this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets the view measure one row and use that size for the rest, which holds because
    // MeasureItem does not depend on the row.
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
}

CNRList::~CNRList() = default;

// The viewport is registered rather than the list itself, which matches RowAt: indexAt expects
// viewport coordinates. TreeLB is the one format added here and the one CanDrop accepts.
int CNRList::OnCreate() {
    RefillRoutes();
    RegisterDropTarget(viewport());
    AddDropFormat(QStringLiteral("TreeLB"));
    return 0;
}

// Sorts the database's own route list, then copies the pointers that pass the filter. Without a
// database the list ends up empty. The selection is gone afterwards and the tree is not told.
void CNRList::RefillRoutes() {
    std::vector<CRoute*> rows;
    if (m_pDb) {
        m_pDb->SortRoutes();
        for (const auto& route : m_pDb->GetRoutes()) {
            const QString& name = route->GetName();
            // Cuts the name to the filter's length and compares without case. Filter "ab" accepts
            // "Abbey" (cut to "Ab") but not "A", which stays too short; an empty filter accepts
            // every name.
            if (name.left(m_Filter.size()).compare(m_Filter, Qt::CaseInsensitive) == 0)
                rows.push_back(route.get());
        }
    }
    m_pModel->Reset(std::move(rows));
}

void CNRList::RemoveAllRows() {
    m_pModel->Reset({});
}

int CNRList::GetRowCount() const {
    return int(m_pModel->routes.size());
}

// Any row outside the list gives null, including the -1 that RowAt returns for a point on no row.
CRoute* CNRList::GetRowRoute(int row) const {
    return row >= 0 && row < GetRowCount() ? m_pModel->routes[size_t(row)] : nullptr;
}

// The result is in row order, not in the order the rows were clicked, so two results can be
// compared directly, as keyPressEvent does.
std::vector<CRoute*> CNRList::GetSelectedRoutes() const {
    std::vector<CRoute*> routes;
    for (int row = 0; row < GetRowCount(); ++row)
        if (selectionModel()->isRowSelected(row, {}))
            routes.push_back(GetRowRoute(row));
    return routes;
}

int CNRList::GetSelCount() const {
    return int(selectionModel()->selectedRows().size());
}

void CNRList::ClearSel() {
    selectionModel()->clearSelection();
}

// Adds or removes one row and leaves the rest of the selection alone. Rows out of range are
// ignored, so SetSel(0, true) on an empty list does nothing.
void CNRList::SetSel(int row, bool selected) {
    if (row < 0 || row >= GetRowCount())
        return;
    selectionModel()->select(m_pModel->index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    // NoUpdate moves only the current row, where keyboard movement starts, and keeps the selection
    // just made.
    if (selected)
        selectionModel()->setCurrentIndex(m_pModel->index(row), QItemSelectionModel::NoUpdate);
}

// Not connected to a Qt signal: code that changes the selection calls this itself, or the tree
// keeps showing the previous route.
void CNRList::OnSelChange() {
    if (!m_pTree)
        return;
    const std::vector<CRoute*> routes = GetSelectedRoutes();
    if (routes.size() == 1) {
        m_pTree->SetRoute(routes[0]);
        m_pTree->ShowRoute();
        return;
    }
    m_pTree->SetRoute(nullptr);
    if (m_pTree->HasRows())
        m_pTree->Clear();
}

// A route that the filter hides is not among the rows. Nothing is selected then, and OnSelChange
// empties the tree.
void CNRList::SelectRoute(CRoute* route) {
    const auto& routes = m_pModel->routes;
    const auto it = std::find(routes.begin(), routes.end(), route);
    ClearSel();
    if (it != routes.end())
        SetSel(int(it - routes.begin()), true);
    OnSelChange();
}

// With row -1 this just clears the selection and empties the tree.
void CNRList::SelectRow(int row) {
    ClearSel();
    SetSel(row, true);
    OnSelChange();
}

int CNRList::MeasureItem() const {
    return RouteRowHeight();
}

void CNRList::DrawItem(Dc& dc, int row, const RECT& rect) {
    CRoute* route = GetRowRoute(row);
    if (!route)
        return;
    const CFixedGdiSet& gdi = g_FixedGdiSet;
    // The selection colour wins over the striping, in which rows 1, 3, 5 take the alternate brush
    // and rows 0, 2, 4 the panel brush.
    if (selectionModel()->isRowSelected(row, {}))
        dc.FillRect(rect, gdi.brSelection.Get());
    else
        dc.FillRect(rect, row % 2 ? gdi.brAltRow.Get() : gdi.brPanel.Get());
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(gdi.clrTreeText);
    const QFont font = RouteTreeFont();
    dc.SelectFont(font);
    RECT text = rect;
    // The indent follows the font: if "HE" is 20 pixels wide, the text starts 6 pixels in.
    text.left += int(0.3 * QFontMetrics(font).horizontalAdvance(QStringLiteral("HE")));
    dc.DrawText(route->GetName(), text, platform::ui::DT_BOTTOM);
}

// The row under the point in the client area, counted from the top row shown; -1 below the
// last row.
int CNRList::RowAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// A right click reduces the selection to the clicked row before the menu opens, so the menu's
// commands act on that route. A left click on an unselected row selects at once; on a selected row
// the decision waits for a move or a release.
void CNRList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus();
        const int row = RowAt(event->position().toPoint());
        if (row < 0)
            return;
        SelectRow(row);
        ShowContextMenu(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    setFocus();
    ResetDragState(*this);
    m_ptDown = event->position().toPoint();
    const int row = RowAt(m_ptDown);
    if (row < 0 || !selectionModel()->isRowSelected(row, {})) {
        QListView::mousePressEvent(event);
    } else {
        // A following drag takes the whole selection. The viewport holds the grab: the view
        // itself passes the mouse events it is sent by, so its grab would never be let go.
        m_bPendingClick = true;
        viewport()->grabMouse();
    }
    OnSelChange();
}

// Any movement away from the press point with the left button held starts the drag. The base class
// is not called, so moving the mouse does not extend the selection.
void CNRList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!IsDragRunning() && (event->buttons() & Qt::LeftButton) && GetSelCount() > 0 && point != m_ptDown) {
        // Cleared before the drag so that a later release is not taken for a click, which would
        // reduce the selection to one row.
        m_bPendingClick = false;
        viewport()->releaseMouse();
        BeginDrag();
    }
}

// If the click is still pending, no drag took place and the selection shrinks to the row under the
// mouse. With rows 2, 3 and 4 selected, a click on 3 leaves only 3; a release below the last row
// clears them all.
void CNRList::mouseReleaseEvent(QMouseEvent* event) {
    viewport()->releaseMouse();
    if (event->button() == Qt::LeftButton && !IsDragRunning() && m_bPendingClick) {
        m_bPendingClick = false;
        SelectRow(RowAt(event->position().toPoint()));
    }
    m_bPendingClick = false;
    QListView::mouseReleaseEvent(event);
}

void CNRList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        if (m_pOwner)
            m_pOwner->DeleteSelectedRoutes();
        return;
    }
    // The selection is compared before and after the view handles the key, so the tree is loaded
    // again only when the key changed it.
    const std::vector<CRoute*> before = GetSelectedRoutes();
    QListView::keyPressEvent(event);
    if (GetSelectedRoutes() != before)
        OnSelChange();
}

void CNRList::ShowContextMenu(QPoint point) {
    (void)point;
    if (!m_pOwner)
        return;
    // The case numbers are positions in this brace list, so a reordered or inserted entry needs
    // its case moved too. Any other result falls to default and does nothing.
    switch (ChooseIndexFromPopupMenu({g_strCommon.New, g_strCommon.Rename, g_strCommon.Delete}, this)) {
    case 0:
        m_pOwner->NewRoute(QString());
        break;
    case 1:
        m_pOwner->RenameRoute();
        break;
    case 2:
        m_pOwner->DeleteSelectedRoutes();
        break;
    default:
        break;
    }
}

// Carries the window handle and the routes' database ids rather than pointers.
QByteArray CNRList::RouteDragPayload() const {
    IdListPayload payload;
    payload.window = GetSafeHwnd().value();
    for (CRoute* route : GetSelectedRoutes())
        payload.ids.push_back(route->GetDbId());
    return payload.ids.empty() ? QByteArray() : EncodeRoute(payload);
}

void CNRList::BeginDrag() {
    const QByteArray payload = RouteDragPayload();
    if (!payload.isEmpty())
        BeginOleDrag(*this, QStringLiteral("Route"), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                     payload);
}

// Judges by the format name alone; the data is resolved only in Drop, which can still refuse it.
uint32_t CNRList::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) {
    (void)data, (void)keyState, (void)point;
    return format == QLatin1String("TreeLB") ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// A drop on a row adds the dragged items' cells to that route. A drop below the rows first asks
// for a new route, proposing the first item's name; if that is cancelled, route is null and the
// drop fails.
bool CNRList::Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) {
    (void)effect;
    RouteTreeDrag drag;
    if (format != QLatin1String("TreeLB") || !m_pOwner || !ResolveTreeDrag(data, drag))
        return false;
    CRoute* route = nullptr;
    const int row = RowAt(QPoint(point.x, point.y));
    if (row < 0) {
        const QString name = !drag.items.empty() ? drag.items.front()->GetName() : QString();
        route = m_pOwner->NewRoute(name);
    } else {
        route = GetRowRoute(row);
    }
    if (!route || drag.count <= 0 || drag.db != m_pDb)
        return false;

    // Each item's cached list on its own: the cache answers with the item's cells alone.
    std::vector<CDataCell*> cells;
    // Dragged items can overlap, for example a branch together with one of its own cells. Items
    // with cells A, B and B, C give A, B, C: each cell once, in the order first met.
    std::set<const CDataCell*> listed;
    for (I_DB_TreeItem* item : drag.items) {
        std::vector<CDataCell*> own;
        item->GetCellsCached(own);
        for (CDataCell* cell : own)
            if (listed.insert(cell).second)
                cells.push_back(cell);
    }
    for (CDataCell* cell : cells)
        route->AddItem(cell);
    route->Save();
    RefillRoutes();
    if (m_pTree && m_pTree->GetRoute() == route)
        m_pTree->FillFromCells(cells);
    setFocus();
    // Needed because RefillRoutes has dropped the selection; it also makes the tree show the
    // changed route.
    SelectRoute(route);
    return true;
}

// --- The route panel ---

CNRouteList::CNRouteList(I_Db* db, QWidget* parent) : platform::ui::Wnd<QWidget>(parent), m_pDb(db) {}

// Deleting a child widget takes it out of its Qt parent, so the base destructor does not delete it
// again.
CNRouteList::~CNRouteList() {
    // The list and the tree point at each other; the list goes first.
    delete m_pList;
    m_pList = nullptr;
    delete m_pTree;
    m_pTree = nullptr;
    delete m_pFilter;
    m_pFilter = nullptr;
}

int CNRouteList::OnCreate() {
    using namespace platform::ui;
    const QFont font = this->font();
    const QFontMetrics metrics(font);
    const int split = width() / 3;
    const int boxHeight = metrics.height() + metrics.leading() + 6;

    m_pFilter = new QLineEdit(this);
    m_pFilter->setObjectName(QString::number(kFilterId));
    m_pFilter->setFont(font);
    m_pFilter->setPlaceholderText(g_strRoute.FilterItems);
    m_pFilter->setGeometry(0, 0, split, boxHeight);
    // Without this the panel's eventFilter would not see the box's keys.
    m_pFilter->installEventFilter(this);
    QObject::connect(m_pFilter, &QLineEdit::textChanged, this, [this] { OnFilterChanged(); });
    m_pFilter->show();

    // The tree object is constructed first because the list's constructor takes its pointer. The
    // std::max calls below keep both rectangles at least one pixel in size when the panel is still
    // tiny.
    m_pTree = new CNRTree(m_pDb, this);
    m_pList = new CNRList(m_pDb, m_pTree, this);
    const uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL;
    if (!m_pList->Create(this, RECT{0, boxHeight, split, std::max(boxHeight + 1, height())}, style, kListId))
        return -1;
    if (!m_pTree->Create(this, RECT{split, 0, std::max(split + 1, width()), std::max(1, height())}, style,
                         kTreeId))
        return -1;
    return 0;
}

void CNRouteList::resizeEvent(QResizeEvent* event) {
    platform::ui::Wnd<QWidget>::resizeEvent(event);
    Layout(width(), height());
}

// A resize can arrive before OnCreate has made the children, hence the null checks. The tree gets
// what the integer division leaves: for a width of 1000 the left side takes 333 and the tree 667,
// without a gap.
void CNRouteList::Layout(int width, int height) {
    const int boxHeight = m_pFilter ? m_pFilter->height() : 10;
    const int third = width / 3;
    if (m_pFilter)
        m_pFilter->setGeometry(0, 0, third, boxHeight);
    if (m_pList)
        m_pList->setGeometry(0, boxHeight, third, std::max(0, height - boxHeight));
    if (m_pTree)
        m_pTree->setGeometry(third, 0, width - third, height);
}

bool CNRouteList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pFilter && event->type() == QEvent::KeyPress && m_pFilter->hasFocus()) {
        // The box takes the key first; the list follows what it then holds. A key that changed
        // the text has been followed already, with the first row selected.
        const QString before = m_pFilter->text();
        // The key is handed to the box directly, and returning true below stops Qt from delivering
        // it a second time. The cast is there because event() is public in QObject.
        static_cast<QObject*>(m_pFilter)->event(event);
        if (m_pFilter->text() == before)
            ApplyFilter();
        return true;
    }
    return platform::ui::Wnd<QWidget>::eventFilter(watched, event);
}

void CNRouteList::ApplyFilter() {
    if (!m_pList || !m_pFilter)
        return;
    m_pList->SetFilter(m_pFilter->text());
    m_pList->RefillRoutes();
}

// Selects the first row that passes the new filter. If none passes, SetSel ignores row 0 and
// OnSelChange empties the tree.
void CNRouteList::OnFilterChanged() {
    ApplyFilter();
    if (!m_pList)
        return;
    m_pList->ClearSel();
    m_pList->SetSel(0, true);
    m_pList->OnSelChange();
}

// The tree drops its route and rows before the list drops its pointers. The filter text stays, so
// ReloadRoutes applies it again.
void CNRouteList::ReleaseRoutes() {
    if (m_pTree) {
        m_pTree->SetRoute(nullptr);
        m_pTree->Clear();
    }
    if (m_pList)
        m_pList->RemoveAllRows();
}

void CNRouteList::ReloadRoutes() {
    if (m_pList)
        m_pList->RefillRoutes();
}

CRoute* CNRouteList::NewRoute(const QString& proposedName) {
    using namespace platform::ui;
    if (!m_pDb)
        return nullptr;
    QString name = proposedName;
    // Repeats until the name is free or the user cancels. A refused name stays in the variable, so
    // the dialog is given it again.
    for (;;) {
        if (!ShowRouteNameDialog(this, name, true))
            return nullptr;
        if (!m_pDb->RouteNameExists(name))
            break;
        ShowMessageBox(this, g_strRoute.RouteNameExists, g_strCommon.Error, MB_ICONWARNING | MB_TASKMODAL);
    }
    // Held by a unique_ptr until it is stored, so a failed Save frees the route on return.
    std::unique_ptr<CRoute> created = CreateNewRoute(m_pDb, name);
    // The database's route list owns a stored route.
    if (!created->Save())
        return nullptr;
    // Gives up ownership, because the unique_ptr would otherwise free a route that the database's
    // list now owns.
    CRoute* route = created.release();
    if (m_pList) {
        m_pList->RefillRoutes();
        m_pList->SelectRoute(route);
    }
    return route;
}

void CNRouteList::RenameRoute() {
    using namespace platform::ui;
    if (!m_pList || !m_pDb || !HasOneSelectedRoute())
        return;
    CRoute* route = m_pList->GetSelectedRoutes().front();
    QString name = route->GetName();
    for (;;) {
        if (!ShowRouteNameDialog(this, name, false))
            return;
        if (!m_pDb->RouteNameExists(name))
            break;
        ShowMessageBox(this, g_strRoute.RouteNameExists, g_strCommon.Error, MB_ICONWARNING | MB_TASKMODAL);
    }
    // The name has to change before the refill, which filters by it. With the filter "al", a route
    // renamed from "Alpha" to "Beta" leaves the list, and SelectRoute then empties the tree.
    route->SetName(name);
    route->Save();
    m_pList->setFocus();
    m_pList->RefillRoutes();
    m_pList->SelectRoute(route);
}

void CNRouteList::DeleteSelectedRoutes() {
    using namespace platform::ui;
    if (!m_pList)
        return;
    // A copy of the pointers, taken once, serves both the question and the deletion, so the routes
    // deleted are the ones named in the message.
    const std::vector<CRoute*> routes = m_pList->GetSelectedRoutes();
    if (routes.empty())
        return;
    QString text = g_strRoute.ConfirmDeleteRoutes + QStringLiteral("\r\n");
    for (const CRoute* route : routes)
        text += route->GetName() + QStringLiteral("\r\n");
    if (ShowMessageBox(this, text, g_strCommon.Confirm, MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDNO)
        return;
    // The tree lets go of the route before it is freed.
    if (m_pTree) {
        m_pTree->SetRoute(nullptr);
        if (m_pTree->HasRows())
            m_pTree->Clear();
    }
    for (CRoute* route : routes)
        route->Delete();
    // Until this refill the model's rows still point at the deleted routes, so nothing that reads
    // the rows may come between the two steps.
    m_pList->RefillRoutes();
}

// Works on the rows selected in the tree, not on routes. The list collected here only feeds the
// message; DeleteRows takes no argument and uses the tree's own state.
void CNRouteList::DeleteSelectedRows() {
    using namespace platform::ui;
    if (!m_pTree)
        return;
    std::vector<I_TreeItem*> rows;
    m_pTree->GetSelectedItems(rows);
    if (rows.empty())
        return;
    QString text = g_strRoute.ConfirmDeleteItems;
    for (const I_TreeItem* row : rows)
        text += QStringLiteral("\r\n") + row->GetName();
    if (ShowMessageBox(this, text, g_strCommon.Confirm, MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) != IDNO)
        m_pTree->DeleteRows();
}

// Acts on the first selected row only, and only if it is a route row linked to a branch; otherwise
// it returns without a message.
void CNRouteList::SetAltName() {
    if (!m_pTree)
        return;
    std::vector<I_TreeItem*> rows;
    m_pTree->GetSelectedItems(rows);
    auto* row = rows.empty() ? nullptr : dynamic_cast<CNRouteItem*>(rows.front());
    auto* branch = row ? dynamic_cast<CBranch*>(row->GetLinkedItem()) : nullptr;
    if (!branch)
        return;
    const QString current = branch->GetParams() ? branch->GetParams()->ShortName : QString();
    OneParamDlg dialog(g_strRoute.SetAltName, g_strRoute.NewAltName, current, this);
    if (dialog.DoModal() != platform::ui::IDOK)
        return;
    branch->SetShortName(dialog.m_Text);
    branch->InsertIntoDb();
    // A repaint is enough, because the rows stay the same and only the branch's short name has
    // changed.
    m_pTree->viewport()->update();
}

bool CNRouteList::HasSelectedRoutes() const {
    return m_pList && m_pList->GetSelCount() > 0;
}

bool CNRouteList::HasOneSelectedRoute() const {
    return m_pList && m_pList->GetSelCount() == 1;
}

bool CNRouteList::HasSelectedRows() const {
    std::vector<int> rows;
    return m_pTree && m_pTree->GetSelectedRows(rows) && !rows.empty();
}

// The tree shows a route only while that route is selected alone, so in any other case there is no
// row to add. Nothing is called on the route itself here.
void CNRouteList::AddCellToShownRoute(CRoute* route, CDataCell* cell) {
    if (!m_pList || !m_pTree || !route || !cell)
        return;
    const std::vector<CRoute*> selected = m_pList->GetSelectedRoutes();
    if (selected.size() == 1 && selected[0] == route)
        m_pTree->FillFromCells({cell});
}

std::vector<CRoute*> CNRouteList::RemoveItemFromRoutes(I_DB_TreeItem* item) {
    // The data cell dialog saves on a worker; the rows and the routes change on the GUI thread
    // only, while the worker waits.
    std::vector<CRoute*> changed;
    // The lambda writes to a local variable by reference, which is valid only because the call
    // waits for it to finish.
    platform::ui::RunOnGui([&] { changed = RemoveItemFromRoutesHere(item); }, true);
    return changed;
}

std::vector<CRoute*> CNRouteList::RemoveItemFromRoutesHere(I_DB_TreeItem* item) {
    std::vector<CRoute*> changed;
    if (!item)
        return changed;
    if (m_pTree)
        m_pTree->RemoveRowsOfItem(item);
    // The exact cells: a cached list may miss one made just now, which would stay listed.
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    // Without a database the tree rows are already gone, but there are no routes to search, so the
    // result is empty.
    if (!m_pDb)
        return changed;
    for (const auto& owned : m_pDb->GetRoutes()) {
        CRoute* route = owned.get();
        bool removed = false;
        // RemoveItem stands left of the || so that it runs for every cell. The other way round, a
        // route holding cells A and B would lose A and keep B, since the first success would skip
        // the remaining calls.
        for (CDataCell* cell : cells)
            removed = route->RemoveItem(cell) || removed;
        if (removed)
            changed.push_back(route);
    }
    return changed;
}
