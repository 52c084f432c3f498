/*
 * Shows an instrument's projects as a sortable table and moves routes between databases, this list
 * and the instrument. The model holds bare pointers into the instrument's project list, so whoever
 * changes that list must reset the model before the rows are used again. Selecting a single row
 * puts its content into the projects window. Drops build new routes from tree items or database
 * routes, and dragging rows out hands over their row numbers. Sending and storing collect the
 * selected routes into members, let a worker started by Run process them, and then report from the
 * members the worker filled.
 */
#include "instruments/gui/ProjectList.h"

#include "controls/DragFormats.h"
#include "controls/EditInput.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/RouteResultDlg.h"
#include "controls/ZebraList.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrInstr.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "instruments/gui/InstrumentRefValuesDlg.h"
#include "instruments/gui/ProjectsWnd.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace platform::ui;

namespace {

// The column of the last sort in natural order, or -1 when the next click on any column is to sort
// in natural order. It is shared by all lists, not kept per list.
int g_lastSortColumn = -1;

QString TypeText(int type) {
    switch (type) {
    case PROJECT_ROUTE:
        return g_strInstr.Route;
    case PROJECT_ANALYSER:
        return g_strInstr.OffRoute;
    case PROJECT_RUNUP:
        return g_strInstr.Runup;
    case PROJECT_BALANCER:
        return g_strInstr.Balancer;
    case PROJECT_RECORDER:
        return g_strInstr.Recorder;
    default:
        return {};
    }
}

// The no-data text colour of routes without measured data: the tree's for items without data.
QColor TextColourOf(const CInstrumentProject* project, const QPalette& palette) {
    // Only routes can turn grey; a null project or one of another type keeps the palette's colour.
    if (project && project->GetProjectType() == PROJECT_ROUTE && !project->HasMeasuredData())
        return g_FixedGdiSet.clrGray128;
    return palette.color(QPalette::Text);
}

// Restores the cursor when the drop ends, however it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and so take away an override that someone else
    // had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A result with a cell reads like "2 - path - text"; one without a cell leaves the path out and
// reads "2 - text".
QString ResultText(const TransferMessage& result) {
    if (result.cell)
        return FormatString(QStringLiteral("%d - %s - %s"), result.level, GetTreeItemPath(result.cell, true),
                            result.text);
    return FormatString(QStringLiteral("%d - %s"), result.level, result.text);
}

} // namespace

// --- model ---

int CProjectListModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CProjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant CProjectListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which ProjectAt gives null, so it ends up with empty data.
    CInstrumentProject* project = ProjectAt(index.row());
    if (!project || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case CProjectList::kColName:
        return project->GetName();
    case CProjectList::kColType:
        return TypeText(project->GetProjectType());
    case CProjectList::kColDate:
        return project->GetTimeText();
    // The status column lands here too: it has no text, because the delegate paints an icon for
    // it.
    default:
        return {};
    }
}

QVariant CProjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CProjectList::kColName:
        return g_strInstr.Name;
    case CProjectList::kColType:
        return g_strInstr.Type;
    case CProjectList::kColStatus:
        return g_strInstr.Status;
    case CProjectList::kColDate:
        return g_strInstr.Date;
    default:
        return {};
    }
}

CInstrumentProject* CProjectListModel::ProjectAt(int row) const {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number.
    // Callers get null for a row out of range instead of a wild access.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : nullptr;
}

// Takes the rows over in the order of the instrument's list, so a row number is also the index in
// that list until one of them changes. Without an instrument or a project list the table is simply
// empty.
void CProjectListModel::Reset() {
    beginResetModel();
    m_rows.clear();
    if (InstrumentProjectList* projects = m_instrument ? m_instrument->GetProjects() : nullptr)
        for (const auto& project : *projects)
            m_rows.push_back(project.get());
    endResetModel();
}

// Forgets the row pointers; the projects themselves are not the model's and stay as they are.
void CProjectListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// --- delegate ---

void CProjectRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The cast holds only while the view uses CProjectListModel directly; a sorting proxy in
    // between would break it.
    const auto* model = static_cast<const CProjectListModel*>(index.model());
    CInstrumentProject* project = model->ProjectAt(index.row());
    if (!project)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem stripe(option);
    StripeListCell(index.row(), stripe);
    // The highlight takes precedence over the stripe, and likewise over the grey of a route
    // without data, which would be hard to read on it.
    const QBrush background = selected ? option.palette.brush(QPalette::Highlight) : stripe.backgroundBrush;
    const QColor text =
        selected ? option.palette.color(QPalette::HighlightedText) : TextColourOf(project, option.palette);
    painter->save();
    painter->fillRect(option.rect, background);
    if (index.column() == CProjectList::kColStatus) {
        const QPixmap icon = CProjectList::StatusIcon(project->GetStatus());
        // A status without a colour gives a null pixmap, and its cell shows just the background.
        if (!icon.isNull())
            painter->drawPixmap(option.rect.center().x() - icon.width() / 2 + 1,
                                option.rect.center().y() - icon.height() / 2 + 1, icon);
    } else {
        painter->setPen(text);
        painter->setFont(option.font);
        const QRect textRect = option.rect.adjusted(2, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

// --- list ---

CProjectList::CProjectList(CProjectsWnd* projectsWnd, CInstrument* instrument, QWidget* parent)
    : Wnd<QTableView>(parent), m_projectsWnd(projectsWnd), m_instrument(instrument),
      m_model(new CProjectListModel(instrument, this)) {
    // The model is set before the signals are connected further down, because setModel gives the
    // view a new selection model and connections to an earlier one would be lost.
    AttachHandle();
    setModel(m_model);
    setItemDelegate(new CProjectRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    // Qt's own dragging stays off: mouseMoveEvent starts the drag itself.
    setDragEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    // The name column keeps the longest name whole: a narrow list scrolls to the others.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Starting values only; LayoutColumns replaces them at the first resize or refill.
    setColumnWidth(kColName, 130);
    setColumnWidth(kColType, 90);
    setColumnWidth(kColStatus, 15);
    setColumnWidth(kColDate, 60);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
    // Both signals are needed, because OnSelectionChanged compares the selection with the current
    // row. When a click moves both, Qt changes the selection first: at that signal the two still
    // disagree and the pane is emptied, and the currentChanged that follows shows the new project.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnSelectionChanged(); });
    // The viewport is registered, not the list, because it covers the rows and is the widget under
    // the mouse during a drag.
    RegisterDropTarget(viewport());
    AddDropFormat(QStringLiteral("TreeLB"));
    AddDropFormat(QStringLiteral("Route"));
}

CProjectList::~CProjectList() {
    // Must happen here, while the viewport registered in the constructor still exists; the base
    // classes destroy it afterwards.
    RevokeDropTarget();
}

int CProjectList::LastSortColumn() {
    return g_lastSortColumn;
}

void CProjectList::ResetLastSortColumn() {
    g_lastSortColumn = -1;
}

// Draws the dot for a status in code, so no image resource is needed. Statuses 2 and 4 look the
// same, and one that is not listed gives a null pixmap, which the delegate skips.
QPixmap CProjectList::StatusIcon(int status) {
    QColor colour;
    switch (status) {
    case 1:
        colour = QColor(0, 112, 192); // new
        break;
    case 2:
    case 4:
        colour = QColor(232, 160, 0); // on the instrument
        break;
    case 3:
        colour = QColor(200, 40, 40);
        break;
    case 5:
        colour = QColor(40, 160, 64); // measured
        break;
    default:
        return {};
    }
    QPixmap icon(11, 11);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    // The half-pixel offset keeps the one-pixel outline inside the icon: the circle runs from 0.5
    // to 10.5, so its outline covers 0 to 11, the full width.
    painter.drawEllipse(QRectF(0.5, 0.5, 10, 10));
    return icon;
}

// Rebuilds the rows from the instrument's list and then fits the columns, in this order because
// LayoutColumns measures the new rows. The model reset drops the selection, so a caller that wants
// a row selected must select it afterwards, as DropRoutes does.
void CProjectList::Refill() {
    setUpdatesEnabled(false);
    m_model->Reset();
    setUpdatesEnabled(true);
    viewport()->update();
    LayoutColumns();
}

void CProjectList::LayoutColumns() {
    const QFontMetrics metrics(font());
    // A cell's text starts 2 pixels in (the delegate) and keeps clear of the grid line.
    const auto textNeed = [&metrics](const QString& text) { return metrics.horizontalAdvance(text) + 5; };
    const QHeaderView* header = horizontalHeader();
    // A negative width means not measured yet. The type texts do not depend on the rows, so one
    // measurement serves the later layouts, while names and dates are measured each time.
    if (m_typeWidth < 0) {
        int widest = 0;
        for (const QString& text : {g_strInstr.Route, g_strInstr.OffRoute, g_strInstr.Runup,
                                    g_strInstr.Balancer, g_strInstr.Recorder})
            widest = std::max(widest, textNeed(text));
        m_typeWidth = widest;
    }
    // The headings as the header draws them, with its margins and sort arrow.
    const int typeWidth = std::max(m_typeWidth, header->sectionSizeHint(kColType));
    const int statusWidth = std::max(header->sectionSizeHint(kColStatus), 19);
    int dateWidth = header->sectionSizeHint(kColDate);
    int nameWidth = header->sectionSizeHint(kColName);
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (CInstrumentProject* project = m_model->ProjectAt(row)) {
            dateWidth = std::max(dateWidth, textNeed(project->GetTimeText()));
            nameWidth = std::max(nameWidth, textNeed(project->GetName()));
        }
    const int width = viewport()->width();
    setColumnWidth(kColType, typeWidth);
    setColumnWidth(kColStatus, statusWidth);
    setColumnWidth(kColDate, dateWidth);
    // The name takes the rest, but never less than the longest name: a narrow list scrolls
    // sideways rather than cut the route's name.
    setColumnWidth(kColName, std::max(nameWidth, width - typeWidth - statusWidth - dateWidth - 4));
}

void CProjectList::resizeEvent(QResizeEvent* event) {
    Wnd<QTableView>::resizeEvent(event);
    LayoutColumns();
}

std::vector<CInstrumentProject*> CProjectList::GetSelectedProjects() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt gives no order for selected rows that callers could rely on. Sorting makes them work from
    // top to bottom: rows clicked as 3, then 1, come out as 1, 3.
    std::sort(rows.begin(), rows.end());
    std::vector<CInstrumentProject*> projects;
    for (int row : rows)
        if (CInstrumentProject* project = m_model->ProjectAt(row))
            projects.push_back(project);
    return projects;
}

// Searches the instrument's list and not the rows, so it also finds a route that was added since
// the last Refill. The name must match exactly, including case, and the first match wins.
CInstrumentRoute* CProjectList::FindRouteByName(const QString& name) const {
    if (InstrumentProjectList* projects = m_instrument->GetProjects())
        for (const auto& project : *projects)
            if (project->GetProjectType() == PROJECT_ROUTE && project->GetName() == name)
                return dynamic_cast<CInstrumentRoute*>(project.get());
    return nullptr;
}

// Takes the project out of the list and destroys it, so the caller's pointer is dead on return.
// Null, or a project that is not in the list, changes nothing.
void CProjectList::RemoveProjectFromList(CInstrumentProject* project) {
    InstrumentProjectList* projects = m_instrument->GetProjects();
    if (!projects || !project)
        return;
    auto found = std::find_if(projects->begin(), projects->end(),
                              [project](const auto& owned) { return owned.get() == project; });
    if (found == projects->end())
        return;
    // The pane lets go of the content window first, because that window belongs to the project and
    // goes with it.
    if (m_projectsWnd && m_projectsWnd->IsShowing(project->GetContentWindow()))
        m_projectsWnd->ShowContentWindow(nullptr);
    // The rows must not point at the project once it is gone.
    const QSignalBlocker blocker(selectionModel());
    // The project is kept alive past the erase until the rows are rebuilt. Being declared after
    // the blocker, it is also destroyed before it, so OnSelectionChanged cannot run from a
    // selection signal while the project is going away.
    std::unique_ptr<CInstrumentProject> removed = std::move(*found);
    projects->erase(found);
    m_model->Reset();
}

// Returns the row, or -1 if no project has the name; of several with the same name the topmost is
// taken. Moving the current index also triggers OnSelectionChanged, which shows the project's
// content.
int CProjectList::SelectRowByName(const QString& name) {
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->ProjectAt(row)->GetName() == name) {
            const QModelIndex index = m_model->index(row, 0);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            scrollTo(index);
            return row;
        }
    return -1;
}

// Sorts the instrument's own project list, not just the view, so the new order is also what other
// users of that list see. The first click on a column sorts it in natural order, a second one
// reverses it, and a third starts over.
void CProjectList::SortByColumn(int column) {
    InstrumentProjectList* projects = m_instrument->GetProjects();
    if (!projects || column < 0 || column > kColDate)
        return;
    const bool reversed = column == g_lastSortColumn;
    // The natural order of a column. Equal values, and the name column itself, fall through to the
    // name, so routes of one type come out alphabetically. Dates run the other way round: the
    // newest comes first.
    const auto before = [column](const CInstrumentProject& a, const CInstrumentProject& b) {
        switch (column) {
        case kColType:
            if (a.GetProjectType() != b.GetProjectType())
                return a.GetProjectType() < b.GetProjectType();
            break;
        case kColStatus:
            if (a.GetStatus() != b.GetStatus())
                return a.GetStatus() < b.GetStatus();
            break;
        case kColDate:
            if (a.GetTime() != b.GetTime())
                return a.GetTime() > b.GetTime();
            break;
        default:
            break;
        }
        return a.GetName() < b.GetName();
    };
    std::stable_sort(projects->begin(), projects->end(), [&](const auto& a, const auto& b) {
        // Reversing swaps the arguments instead of negating the result. Negation would call two
        // equal projects each before the other, which std::stable_sort does not allow.
        return reversed ? before(*b, *a) : before(*a, *b);
    });
    // After a reversed sort the column is forgotten, so that the next click on it counts as a
    // first one.
    g_lastSortColumn = reversed ? -1 : column;
    Refill();
}

void CProjectList::OnSelectionChanged() {
    if (!m_projectsWnd)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    const QModelIndex current = currentIndex();
    // The content is shown only if exactly one row is selected and it is also the current one.
    // Adding a second row with Ctrl, or deselecting the only one, empties the pane.
    if (rows.size() == 1 && current.isValid() && current.row() == rows.front().row() &&
        selectionModel()->isSelected(current)) {
        CInstrumentProject* project = m_model->ProjectAt(current.row());
        if (project && project->CreateContentWindow(m_projectsWnd))
            m_projectsWnd->ShowContentWindow(project->GetContentWindow());
        return;
    }
    m_projectsWnd->ShowContentWindow(nullptr);
}

void CProjectList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // The pointers are collected before the loop starts. Each removal resets the model and
        // with it the selection, so reading the selection inside the loop would lose the remaining
        // rows. Unlike DeleteSelectedProjects, this path asks no question and does not go through
        // the instrument's RemoveProject.
        for (CInstrumentProject* project : GetSelectedProjects())
            RemoveProjectFromList(project);
        Refill();
        return;
    }
    Wnd<QTableView>::keyPressEvent(event);
}

void CProjectList::DeleteSelectedProjects() {
    // Taken before the question and used after it; the selection is not read again, since the
    // removal invalidates the rows.
    const std::vector<CInstrumentProject*> selected = GetSelectedProjects();
    if (selected.empty())
        return;
    if (ShowMessageBox(nullptr, g_strInstr.DeleteConfirm, g_strCommon.Confirm,
                       MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDNO)
        return;
    // Emptied before any project goes, since the pane may be showing one of them.
    if (m_projectsWnd)
        m_projectsWnd->ShowContentWindow(nullptr);
    {
        // Until the reset below, rows still point at projects already removed. The blocker keeps
        // selection signals from reaching OnSelectionChanged, which would look those rows up.
        const QSignalBlocker blocker(selectionModel());
        for (CInstrumentProject* project : selected)
            m_instrument->RemoveProject(project);
        m_model->Reset();
    }
    Refill();
}

// --- dragging projects out ---

void CProjectList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A drag still marked as running at a new press means that its end was not seen here;
        // without the reset mouseMoveEvent would refuse to start another.
        if (IsDragRunning())
            ResetDragState(*this);
        m_pressPoint = event->position().toPoint();
    }
    Wnd<QTableView>::mousePressEvent(event);
}

void CProjectList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IsDragRunning())
        ResetDragState(*this);
    Wnd<QTableView>::mouseReleaseEvent(event);
}

void CProjectList::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts as soon as the mouse leaves the pressed pixel with the left button down; there
    // is no minimum distance. The base class has handled the press by then, so the selection
    // already reflects it.
    if ((event->buttons() & Qt::LeftButton) && !IsDragRunning() &&
        event->position().toPoint() != m_pressPoint) {
        IdListPayload payload;
        payload.window = m_projectsWnd ? HandleOf(m_projectsWnd).value() : 0;
        std::vector<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        if (!rows.empty()) {
            // The ids are row numbers and not database ids. They identify projects only as long as
            // the list is neither sorted nor refilled.
            payload.ids.assign(rows.begin(), rows.end());
            BeginOleDrag(*this, QStringLiteral("InstrProj"), DROPEFFECT_COPY, EncodeInstrProj(payload));
            // The move is not passed on, since the base class would take it as extending the
            // selection.
            return;
        }
    }
    Wnd<QTableView>::mouseMoveEvent(event);
}

// --- drops ---

I_Db* FindDragSourceDb(QWidget* source) {
    // Starts with the widget itself and climbs to the nearest graph host. A null source, or one
    // without a host above it, gives null, and the drop then finds no items.
    for (QWidget* w = source; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<IGraphHost*>(w))
            return host->GetDb();
    return nullptr;
}

namespace {

QWidget* WidgetOfHandle(uint64_t handle) {
    WndBase* window = FromHandle(HWnd(uintptr_t(handle)));
    return window ? window->GetWidget() : nullptr;
}

} // namespace

// Besides answering, it brings the list's own MDI window to the front, so a partly covered list
// comes into view while something is dragged over it.
uint32_t CProjectList::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                               POINT point) {
    (void)keyState, (void)point;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            sub->raise();
            break;
        }
    if (format == QLatin1String("TreeLB")) {
        TreeLBPayload payload;
        // Tree data must decode and name at least one item. Routes are accepted by format alone,
        // and DropRoutes checks their content.
        return DecodeTreeLB(data, payload) && !payload.items.empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    if (format == QLatin1String("Route"))
        return DROPEFFECT_COPY;
    return DROPEFFECT_NONE;
}

bool CProjectList::Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) {
    (void)effect, (void)point;
    if (format == QLatin1String("TreeLB"))
        return DropTreeItems(data);
    if (format == QLatin1String("Route"))
        return DropRoutes(data);
    return false;
}

// Starts from the user's saved settings. An instrument without reference values gets kind 0,
// whatever the settings say.
RouteParams CProjectList::PresetRouteParams() const {
    RouteParams params;
    params.selection = g_UserGlobalSettings.SendExp;
    params.includeAlarmed = g_UserGlobalSettings.SendAlarmed;
    params.referenceKind = m_instrument->SupportsReferenceValues() ? g_UserGlobalSettings.SendRef : 0;
    return params;
}

// False means that the user left the dialog without OK, and callers then give up the drop. With
// the dialog switched off in the settings the presets are used as they are.
bool CProjectList::AskRouteParams(RouteParams& params) {
    if (!g_UserGlobalSettings.DispRouteParDlg)
        return true;
    CInstrumentRefValuesDlg dialog(params, this);
    return dialog.DoModal() == IDOK;
}

void CProjectList::ShowResults(const TransferMessageList& results, bool onlyProblems) {
    if (results.empty())
        return;
    // This decides about the whole list and does not filter it: with one warning among ten results
    // all ten are shown, with none the dialog stays away.
    if (onlyProblems && std::none_of(results.begin(), results.end(), [](const TransferMessage& m) {
            return m.level >= ROUTE_RESULT_WARNING;
        }))
        return;
    std::vector<RouteResultItem> lines;
    for (const TransferMessage& m : results)
        lines.push_back(RouteResultItem{m.level, m.text, m.cell});
    CRouteResultDlg dialog(this, std::move(lines), 0);
    dialog.DoModal();
}

// Builds one new route from the dropped items. Everything that can be cancelled comes before the
// instrument's list is touched, so a return of false leaves that list unchanged.
bool CProjectList::DropTreeItems(const QByteArray& data) {
    TreeLBPayload payload;
    if (!DecodeTreeLB(data, payload))
        return false;
    std::vector<I_DB_TreeItem*> items;
    if (I_Db* db = FindDragSourceDb(WidgetOfHandle(payload.sourceTree)))
        for (const TreeDragItem& dragged : payload.items) {
            // Cells and tree items are looked up separately; the casts bring both results to the
            // common base that the conditional needs. An id that is no longer found is left out.
            I_DB_TreeItem* item = dragged.kind == 1
                                      ? static_cast<I_DB_TreeItem*>(db->FindCell(dragged.treeId))
                                      : static_cast<I_DB_TreeItem*>(db->FindTreeItem(dragged.treeId));
            if (item)
                items.push_back(item);
        }
    RouteParams params = PresetRouteParams();
    // The first item's name is only a proposal for the prompt.
    QString name = items.empty() ? QString() : items.front()->GetName();
    bool overwrite = false;
    // Only a cancelled prompt leaves the drop. An empty name, or a No to overwriting, asks again
    // with the last entry still in the field.
    for (;;) {
        if (!PromptForText(this, g_strInstr.EnterRouteName, name, 50))
            return false;
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        if (m_instrument->HasRouteNamed(name)) {
            if (ShowMessageBox(this, FormatString(g_strInstr.RouteOverwriteFmt, name), g_strCommon.Title,
                               MB_YESNO) != IDYES)
                continue;
            overwrite = true;
        }
        break;
    }
    if (!AskRouteParams(params))
        return false;
    std::unique_ptr<CInstrumentRoute> route(m_instrument->CreateRouteWithParams(name, params));
    if (!route)
        return false;
    // The route that is overwritten leaves only now that its successor exists: a cancelled
    // drop keeps it, with whatever it holds that the tree does not have yet.
    if (overwrite)
        RemoveProjectFromList(FindRouteByName(name));
    route->AddTreeItems(items);
    if (g_UserGlobalSettings.ShowRouteReport) {
        TransferMessageList results;
        route->PrependResultsTo(results);
        // One warning is enough to show the full list, milder results included.
        if (route->CountResultsAtLeast(ROUTE_RESULT_WARNING) > 0)
            ShowResults(results, false);
    }
    // SendWorker reads this flag and then does not ask again whether the route on the instrument
    // may be replaced. It has to be set before the route is moved into the list, as the pointer is
    // null afterwards.
    route->overwriteConfirmed = overwrite;
    if (InstrumentProjectList* projects = m_instrument->GetProjects())
        projects->push_back(std::move(route));
    Refill();
    return true;
}

bool CProjectList::DropRoutes(const QByteArray& data) {
    IdListPayload payload;
    if (!DecodeRoute(data, payload) || payload.ids.empty())
        return false;
    std::vector<CRoute*> routes;
    if (I_Db* db = FindDragSourceDb(WidgetOfHandle(payload.window)))
        for (int32_t id : payload.ids)
            for (const auto& route : db->GetRoutes())
                if (route && route->GetDbId() == id) {
                    routes.push_back(route.get());
                    break;
                }
    if (routes.empty())
        return false;
    // Asked once; the same parameters apply to each route of this drop.
    RouteParams params = PresetRouteParams();
    if (!AskRouteParams(params))
        return false;
    WaitCursor wait;
    InstrumentProjectList* projects = m_instrument->GetProjects();
    if (!projects)
        return false;
    // Creates the route, fills it and hands it to the list. The returned pointer stays valid when
    // the list grows, because only the owning pointers move, not the route.
    const auto makeRoute = [&](CRoute* source) -> CInstrumentRoute* {
        std::unique_ptr<CInstrumentRoute> route(
            m_instrument->CreateRouteWithParams(source->GetName(), params));
        if (!route)
            return nullptr;
        route->AddRoute(source);
        projects->push_back(std::move(route));
        return static_cast<CInstrumentRoute*>(projects->back().get());
    };
    // Routes with a free name are added first and those with a taken name wait here, so the
    // overwrite questions come after the rest is done. Two dragged routes both called "Pump" also
    // meet here: the first is added, the second then finds its name taken.
    std::vector<CRoute*> kept;
    TransferMessageList collected;
    for (CRoute* source : routes) {
        if (FindRouteByName(source->GetName())) {
            kept.push_back(source);
            continue;
        }
        if (CInstrumentRoute* route = makeRoute(source))
            route->PrependResultsTo(collected);
    }
    if (g_UserGlobalSettings.ShowRouteReport)
        ShowResults(collected, true);
    for (CRoute* source : kept) {
        if (ShowMessageBox(this, FormatString(g_strInstr.RouteOverwriteFmt, source->GetName()),
                           g_strCommon.Title, MB_YESNO) != IDYES)
            continue;
        RemoveProjectFromList(FindRouteByName(source->GetName()));
        makeRoute(source);
    }
    // The row can only be selected after the refill, which rebuilds the rows. If the user kept the
    // old route of that name, that one is selected.
    Refill();
    if (!routes.front()->GetName().isEmpty())
        SelectRowByName(routes.front()->GetName());
    return true;
}

// --- send ---

void CProjectList::Post(const QString& text, const QString& caption, uint32_t type) {
    ShowMessageBox(nullptr, text, caption, type | MB_TASKMODAL);
}

// Gathers the selected routes, lets SendWorker transfer them and reports the outcome. Projects of
// other types in the selection are passed over silently.
void CProjectList::SendSelectedRoutes() {
    m_sendRoutes.clear();
    for (CInstrumentProject* project : GetSelectedProjects())
        if (project->GetProjectType() == PROJECT_ROUTE)
            if (auto* route = dynamic_cast<CInstrumentRoute*>(project))
                m_sendRoutes.push_back(route);
    const bool single = m_instrument->SendsSingleRoute();
    if (single) {
        // No route is refused here as well as several, before anything is asked.
        if (m_sendRoutes.size() != 1) {
            Post(g_strInstr.ErrorSingleRouteOnly, g_strCommon.Error, MB_OK);
            return;
        }
        // For such instruments ConfirmSend is called here, ahead of the warning that the memory is
        // cleared; SendWorker leaves it out for them.
        if (!m_sendRoutes.front()->ConfirmSend())
            return;
        if (ShowMessageBox(nullptr, g_strInstr.InstrumentMemoryDeleteWarning, g_strCommon.Confirm,
                           MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDNO)
            return;
    }
    m_sentNames.clear();
    m_failedNames.clear();
    // The code below reads what the worker leaves in the members, so it relies on Run returning
    // only when the worker is done.
    Run(&CProjectList::SendWorker, this, m_instrument->GetModelName(), nullptr, false);
    // Both lists can be filled after one run, which then brings two messages. The names are added
    // to the plural text only, as the plus belongs to the second branch of the conditional.
    if (!m_sentNames.isEmpty())
        Post(single ? g_strInstr.RouteSent : g_strInstr.RoutesSent + m_sentNames, g_strCommon.Info,
             MB_ICONINFORMATION);
    if (!m_failedNames.isEmpty()) {
        Post(single ? g_strInstr.RouteStoreFailed : g_strInstr.RoutesStoreFailed + m_failedNames,
             g_strCommon.Error, MB_ICONERROR);
        // One failed route is enough to close the link, even if others went through.
        m_instrument->Disconnect();
    }
    TransferMessageList results;
    for (CInstrumentRoute* route : m_sendRoutes)
        results.insert(results.end(), route->GetResults().begin(), route->GetResults().end());
    ShowResults(results, false);
    viewport()->update();
}

// Runs as the job of SendSelectedRoutes, with the list passed as its argument. A refusal or a
// failure ends only the route concerned, and the loop goes on with the next.
void CProjectList::SendWorker(ProgressJob* job) {
    auto* self = static_cast<CProjectList*>(job->arg);
    CInstrument* instrument = self->m_instrument;
    I_InfoWnd* progress = self->GetProgressWindow();
    const size_t n = self->m_sendRoutes.size();
    // Each route gets an equal share of the bar: with four routes a step is 25, and the third one
    // runs from 50 to 75.
    const double step = n ? 100.0 / double(n) : 0.0;
    for (size_t i = 0; i < n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        self->SetProgress(double(i) * step);
        CInstrumentRoute* route = self->m_sendRoutes[i];
        if (!route || route->GetProjectType() != PROJECT_ROUTE)
            continue;
        if (!instrument->SendsSingleRoute() && !route->ConfirmSend())
            continue;
        self->SetInfoText(FormatString(QStringLiteral("%s %s"), g_strInstr.SendingRoute, route->GetName()));
        // The question comes only if the route is already on the instrument, no earlier overwrite
        // was confirmed and a progress window exists to ask in. Without that window the transfer
        // goes ahead.
        if (instrument->RouteExistsOnInstrument(route) && !route->overwriteConfirmed && progress &&
            progress->ShowMessageBox(FormatString(g_strInstr.RouteOverwriteFmt, route->GetName()),
                                     g_strCommon.Confirm, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDNO)
            continue;
        // Leftovers of an earlier attempt go first, so a failure below quotes only what this
        // transfer reported.
        route->ClearResults();
        instrument->ClearMessages();
        if (instrument->TransferRoute(route, progress, double(i) * step, double(i + 1) * step)) {
            self->m_sentNames += QStringLiteral("\r\n") + route->GetName();
            continue;
        }
        self->m_failedNames += QStringLiteral("\r\n") + route->GetName();
        const QString messages = instrument->GetMessagesText();
        if (!route->GetResults().empty() || !messages.isEmpty()) {
            QStringList parts;
            for (const TransferMessage& result : route->GetResults())
                parts << ResultText(result);
            // The instrument's messages and the route's results follow the name in one pair of
            // brackets, as in "Pump(no answer2 - text)".
            self->m_failedNames += QStringLiteral("(") + messages + parts.join(QStringLiteral(", ")) + u')';
        }
    }
}

// --- store ---

void CProjectList::StoreSelectedRoutes(IProjectContentWindow* shown) {
    // Each route is paired with its content window only if that is the one on show; the others get
    // null.
    m_storeRoutes.clear();
    for (CInstrumentProject* project : GetSelectedProjects())
        if (project->GetProjectType() == PROJECT_ROUTE)
            if (auto* route = dynamic_cast<CInstrumentRoute*>(project))
                m_storeRoutes.emplace_back(route,
                                           shown && route->GetContentWindow() == shown ? shown : nullptr);
    // An empty selection and one without routes both end here, before the results of the last run
    // are cleared.
    if (m_storeRoutes.empty()) {
        Post(g_strInstr.SelectRoutesToStore, g_strCommon.Info, MB_ICONINFORMATION);
        return;
    }
    m_storedRoutes.clear();
    m_failedRoutes.clear();
    m_touchedDbs.clear();
    m_storeResults.clear();
    Run(&CProjectList::StoreWorker, this, QString(), nullptr, false);
    // The worker only notes the databases it wrote to. Their trees are redrawn here after it has
    // finished, and a database without an open window is passed over.
    for (I_Db* db : m_touchedDbs)
        if (IGraphHost* host = FindDbWindowServices(db))
            host->InvalidateTree(true);
    const auto names = [](const std::vector<CInstrumentRoute*>& routes) {
        QString text;
        for (CInstrumentRoute* route : routes)
            text += QStringLiteral("\r\n") + route->GetName();
        return text;
    };
    // A single route gets the singular text without its name. With two stored and one failed, the
    // first message lists both names and the second names none.
    if (!m_storedRoutes.empty())
        Post(m_storedRoutes.size() == 1 ? g_strInstr.RouteStored
                                        : g_strInstr.RoutesStored + names(m_storedRoutes),
             g_strCommon.Info, MB_ICONINFORMATION);
    if (!m_failedRoutes.empty())
        Post(m_failedRoutes.size() == 1 ? g_strInstr.RouteStoreFailed
                                        : g_strInstr.RoutesStoreFailed + names(m_failedRoutes),
             g_strCommon.Info, MB_ICONWARNING);
    if (g_UserGlobalSettings.ShowRouteReport)
        ShowResults(m_storeResults, true);
}

// The counterpart of SendWorker for storing: it sorts each route into stored or failed and asks
// nothing itself.
void CProjectList::StoreWorker(ProgressJob* job) {
    auto* self = static_cast<CProjectList*>(job->arg);
    I_InfoWnd* progress = self->GetProgressWindow();
    const size_t n = self->m_storeRoutes.size();
    const double step = n ? 100.0 / double(n) : 0.0;
    for (size_t i = 0; i < n; ++i) {
        auto [route, shown] = self->m_storeRoutes[i];
        // The range is the route's share of the progress bar: the second of five routes moves it
        // from 20 to 40.
        if (route->StoreToTree(progress, double(i) * step, double(i + 1) * step, self->m_touchedDbs, shown))
            self->m_storedRoutes.push_back(route);
        else
            self->m_failedRoutes.push_back(route);
        // Results are collected for failed routes too, so the report can tell why a route was not
        // stored.
        self->m_storeResults.insert(self->m_storeResults.end(), route->GetResults().begin(),
                                    route->GetResults().end());
    }
}
