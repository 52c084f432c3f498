/*
 * Lists the stored items of one data cell in a table and ties the selected rows to a graph window.
 * SetGraphWindow and Refresh both lead to SetCell, which empties the model, has LoadRows pick the
 * loader and columns for the kind of cell, selects the last row and fits the widths. The current
 * graph window influences the display unit and which rows count as shown, so it must be settled
 * before the rows are loaded. A header click reorders the model's rows in place and then brings
 * the graph back in line with the selection.
 */
#include "app/dbwindow/LBDataList.h"

#include "app/DbChild.h"
#include "app/dbwindow/DataListDelegate.h"
#include "controls/DbGraphWnd.h"
#include "controls/ListSelection.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/RegionalSettings.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHistory.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>
#include <unordered_set>

using namespace platform::ui;

// Members are initialised in the order of their declaration, so m_pModel must stay declared before
// m_pDelegate, whose constructor takes it.
CLBDataList::CLBDataList(CDBChild* owner)
    : m_pOwner(owner), m_pModel(new CDataListModel(this)),
      m_pDelegate(new CDataListDelegate(this, m_pModel)) {
    setModel(m_pModel);
    setItemDelegate(m_pDelegate);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off because OnColumnClick sorts the rows itself and keeps its own
    // sort state.
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Rows of one height: the view never measures them one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClick(column); });
}

// Defined here and not in the header, where CSubMenu is just declared: deleting m_pMenu needs the
// complete class.
CLBDataList::~CLBDataList() = default;

bool CLBDataList::Create(QWidget* parent) {
    RECT rect{};
    if (parent)
        rect = RECT{0, 0, parent->width(), parent->height()};
    return WndBase::Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0);
}

// --- Filling ---

k220::PhysicalUnit CLBDataList::GetValueDisplayUnit() const {
    // Only the trend windows of static cells answer a unit of their own.
    if (m_pGraphWnd) {
        const k220::PhysicalUnit unit = m_pGraphWnd->GetDisplayUnit();
        // An undefined unit from the window is no answer, and the choice falls to the cell.
        if (!k220::IsUnitUndefined(unit))
            return unit;
    }
    if (!m_pCell)
        return k220::UnitNone;
    // A speed cell follows the user's speed setting and skips the general lookup of a display
    // unit.
    if (m_pCell->IsSpeed())
        return g_UserGlobalSettings.Speed;
    const k220::PhysicalUnit cellUnit = m_pCell->GetUnit();
    return ResolveDisplayUnit(&cellUnit, m_pCell);
}

DataListUnits CLBDataList::GetUnits() const {
    DataListUnits units;
    if (m_pCell) {
        const k220::PhysicalUnit cellUnit = m_pCell->GetUnit();
        double factor = 1, offset = 0;
        // Undefined and free-text units are not converted. In these cases, or when no conversion
        // is found, the value factor and offset keep the defaults of DataListUnits.
        if (!k220::IsUnitUndefined(cellUnit) && !k220::IsFreeTextUnit(cellUnit) &&
            k220::GetUnitConversion(cellUnit, GetValueDisplayUnit(), factor, offset)) {
            units.valueFactor = factor;
            units.valueOffset = offset;
        }
    }
    double factor = 1, offset = 0;
    if (k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, factor, offset))
        units.speedFactor = factor; // a speed takes the factor alone
    return units;
}

// The unit and the detection matter to the value column alone; other kinds ignore them. A value
// column without a defined unit gets the bare title, with no brackets.
DataListColumn CLBDataList::MakeColumn(DataListColumnKind kind, k220::PhysicalUnit valueUnit,
                                       int32_t detection) {
    DataListColumn column;
    column.kind = kind;
    column.align = kind == DLC_Number ? 0 : 2;
    switch (kind) {
    case DLC_Number:
        column.header = QStringLiteral("#");
        break;
    case DLC_DateTime:
        column.header = g_strHistory.DateTime;
        break;
    case DLC_Value: {
        column.header = g_strHistory.Value;
        if (!k220::IsUnitUndefined(valueUnit))
            column.header += QStringLiteral(" [") + UnitWithDetectionText(valueUnit, detection) + u']';
        break;
    }
    case DLC_Speed:
        column.header = g_strHistory.Speed + u'[' + UnitToText(g_UserGlobalSettings.Speed) + u']';
        break;
    case DLC_Alarm:
        column.header = g_strHistory.Alert;
        break;
    case DLC_Instrument:
        column.header = g_strCommon.Instrument;
        break;
    case DLC_Name:
        column.header = g_strCommon.Name;
        break;
    }
    return column;
}

// Needs a current cell, which SetCell ensures. The rows go straight into the model's own vector
// while the columns are handed back, so the caller has to pass the columns on and call ResetRows
// before the view can rely on them.
bool CLBDataList::LoadRows(std::vector<DataListColumn>& columns) {
    CDataCell* cell = m_pCell;
    std::vector<DataListRow>& rows = m_pModel->Rows();
    DataListFound found;
    bool ok = false;
    std::vector<DataListColumnKind> kinds{DLC_Number, DLC_DateTime};
    if (cell->IsStatic()) {
        std::vector<double> times;
        const bool someShown = m_pGraphWnd && m_pGraphWnd->GetShownTimes(times);
        // A null list means that no window limits the rows, either because there is none or
        // because it reports no selection of times. That differs from an empty list, which would
        // name no time as shown.
        ok = LoadStaticRows(cell, GetUnits(), someShown ? &times : nullptr, rows, found);
        kinds.push_back(DLC_Value);
        // In a speed cell the value itself is the speed, so a second column would repeat it.
        if (found.hasSpeed && !dynamic_cast<CDataCellSpeed*>(cell))
            kinds.push_back(DLC_Speed);
        if (found.hasAlarm)
            kinds.push_back(DLC_Alarm);
        if (found.hasInstrument)
            kinds.push_back(DLC_Instrument);
    } else if (cell->IsDynamic()) {
        std::vector<int> ids;
        std::unordered_set<int32_t> shown;
        const bool someShown = m_pGraphWnd && m_pGraphWnd->GetShownRecordIds(ids);
        if (someShown)
            shown.insert(ids.begin(), ids.end());
        ok = LoadDynamicRows(cell, GetUnits(), someShown ? &shown : nullptr, rows, found);
        if (found.hasSpeed)
            kinds.push_back(DLC_Speed);
        if (found.hasAlarm)
            kinds.push_back(DLC_Alarm);
        if (found.hasInstrument)
            kinds.push_back(DLC_Instrument);
    } else if (cell->IsRecord()) {
        ok = LoadRecordRows(cell, rows, found);
        if (found.hasInstrument)
            kinds.push_back(DLC_Instrument);
    } else if (cell->IsImage()) {
        ok = LoadImageRows(cell, rows, m_pModel->Names());
        kinds.push_back(DLC_Name);
    } else if (cell->GetDataType() == CDataCellIRImg::kDataType) {
        ok = LoadThermalImageRows(cell, rows, m_pModel->Names());
        kinds.push_back(DLC_Name);
    } else if (cell->GetDataType() == CDataCellFile::kDataType) {
        ok = LoadFileRows(cell, rows, m_pModel->Names());
        kinds.push_back(DLC_Name);
    } else {
        // For a kind without a loader ok stays false, and the list ends up with neither columns
        // nor rows.
        kinds.clear();
    }
    const k220::PhysicalUnit valueUnit = GetValueDisplayUnit();
    // The values' detection as the cell's trend names it beside its unit; a 1x amplitude is
    // stored r.m.s. (its trend converts from that) and listed as stored.
    const int32_t detection = cell->IsAPS() ? 1 : cell->GetOverallDetectType();
    for (DataListColumnKind kind : kinds)
        columns.push_back(MakeColumn(kind, valueUnit, detection));
    if (!ok) {
        rows.clear(); // items that cannot be read leave the columns and no rows
        m_pModel->Names().clear();
    }
    return ok;
}

void CLBDataList::SetCell(CDataCell* cell, bool force) {
    if (cell == m_pCell && !force)
        return;
    // Painting is held back while model, columns and widths are out of step. A return added below
    // must switch it on again.
    setUpdatesEnabled(false);
    m_pModel->Clear();
    // No real width equals -1, so the next resize event fits the columns again even if the list
    // kept its size.
    m_nLastWidth = -1;
    m_pCell = cell;
    if (!cell) {
        m_pGraphWnd = nullptr;
    } else {
        // The window is kept if it uses the new cell and lies on the owner's active page; without
        // an owner it is dropped. This has to come before LoadRows, which asks the window for its
        // unit and its shown records.
        if (m_pGraphWnd && !(m_pGraphWnd->UsesDataCell(cell) && m_pOwner &&
                             m_pOwner->IsGraphWindowOnActivePage(m_pGraphWnd)))
            m_pGraphWnd = nullptr;
        std::vector<DataListColumn> columns;
        const bool ok = LoadRows(columns);
        m_pModel->SetColumns(std::move(columns));
        m_nSortColumn = -1;
        for (size_t i = 0; i < m_pModel->Columns().size(); ++i) {
            if (m_pModel->Columns()[i].kind == DLC_DateTime)
                m_nSortColumn = int(i);
        }
        // Order 0 stands for the order in which the loader delivered the rows, 1 for descending
        // and 2 for ascending after a header click. SelectTime hands the test for 0 on to its row
        // search.
        m_nSortOrder = 0;
        horizontalHeader()->setSortIndicatorShown(false);
        if (ok) {
            m_pModel->ResetRows();
            // Sized to the rows the list opens on: the last ones, with the widest numbers.
            SelectListRow(this, int(m_pModel->Rows().size()) - 1);
            FitColumnWidths();
        }
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void CLBDataList::SetGraphWindow(IDbGraphWnd* wnd, bool force) {
    if (wnd != m_pGraphWnd || force) {
        // Stored before SetCell runs, because SetCell checks this window against the new cell and
        // may clear the member again.
        m_pGraphWnd = wnd;
        if (wnd)
            SetCell(wnd->GetActiveDataCell(), force);
        else
            SetCell(nullptr, false);
        return;
    }
    // The window is the same but its active cell may have changed, and then the list follows
    // without being forced.
    if (wnd && wnd->GetActiveDataCell() != m_pCell)
        SetCell(wnd->GetActiveDataCell(), false);
}

bool CLBDataList::Refresh() {
    // The local copy is needed: SetCell can reset m_pGraphWnd, while the cursor is still read from
    // this window afterwards.
    if (IDbGraphWnd* wnd = m_pGraphWnd) {
        SetCell(wnd->GetActiveDataCell(), true);
        double t = 0;
        if (wnd->GetCursorValue(&t))
            SelectTime(t);
        return true;
    }
    if (m_pCell) {
        SetCell(m_pCell, true);
        return true;
    }
    return false;
}

void CLBDataList::SelectTime(double t) {
    const int row = FindDataListRow(m_pModel->Rows(), t, m_nSortOrder == 0);
    if (row >= 0)
        SelectListRow(this, row);
}

bool CLBDataList::GetFirstSelectedTime(double& t) const {
    const int row = GetFirstSelectedRow(this);
    // The selection belongs to the view and the rows to the model, so the index is checked before
    // it is used.
    if (row < 0 || row >= int(m_pModel->Rows().size())) {
        t = DBL_MAX;
        return false;
    }
    t = m_pModel->Rows()[size_t(row)].time;
    return true;
}

std::vector<int> CLBDataList::GetSelectedRecordIds() const {
    std::vector<int> ids;
    if (!m_pGraphWnd)
        return ids;
    std::vector<int> rows;
    GetSelectedRows(this, rows);
    for (int row : rows)
        if (row < int(m_pModel->Rows().size()))
            ids.push_back(m_pModel->Rows()[size_t(row)].id);
    return ids;
}

void CLBDataList::GetSelectedTimes(std::vector<double>& out) const {
    out.clear();
    if (!m_pGraphWnd)
        return;
    std::vector<int> rows;
    GetSelectedRows(this, rows);
    for (int row : rows) {
        if (row < int(m_pModel->Rows().size()))
            out.push_back(m_pModel->Rows()[size_t(row)].SortTime());
    }
    // The rows arrive in list order, which after a header click need not be the order of time.
    std::sort(out.begin(), out.end());
}

int CLBDataList::SelectedCount() const {
    std::vector<int> rows;
    GetSelectedRows(this, rows);
    return int(rows.size());
}

// --- Size and columns ---

int CLBDataList::ContentsWidth(const QAbstractItemModel& model, int column, int top, int bottom) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    for (int row = top; row <= bottom; ++row)
        width = std::max(width, itemDelegate()->sizeHint(option, model.index(row, column)).width());
    // One pixel for the grid line. An empty range, with top above bottom, adds nothing and gives
    // 0.
    if (top <= bottom && showGrid())
        ++width;
    return width;
}

int CLBDataList::AutoColumnWidth(int column) const {
    // The contents of the rows in view; measuring far beyond them would cost more than the
    // fill of a long list.
    const int count = m_pModel->rowCount();
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // rowAt answers -1 where there is no row, which becomes row 0 here.
    const int top = std::max(0, rowAt(0));
    // The extra row covers one that is partly in view. With a viewport of 200, rows of 20 and top
    // at 5, the last row measured is 5 + 10 + 1 = 16, or 7 if the list has 8 rows. For an empty
    // list bottom is -1, and the header alone sets the width.
    const int bottom = std::min(count - 1, top + viewport()->height() / rowHeight + 1);
    return std::max(ContentsWidth(*m_pModel, column, top, bottom),
                    horizontalHeader()->sectionSizeHint(column));
}

int CLBDataList::ColumnsRoom() const {
    // The scroll bar's width is taken off whether or not the bar is visible, so the columns need
    // no new fit when it appears. A list 300 wide with a frame of 1 and a bar of 17 leaves 300 - 2
    // - 17 = 281.
    return width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int CLBDataList::NeededWidth() const {
    // Every resize of the window asks again; the columns' width changes only with the date
    // texts, the velocity unit and the header font.
    const QString key = QString::number(RegionalSettingsGeneration()) + u'|' +
                        UnitToText(g_UserGlobalSettings.Velocity) + u'|' + horizontalHeader()->font().key();
    if (key != m_neededColumnsKey) {
        m_neededColumns = TypicalColumnsWidth();
        m_neededColumnsKey = key;
    }
    // The current width cancels out: with 300 and a room of 281, the result is 19 for frame and
    // bar plus the columns, whatever size the list has now.
    return width() - ColumnsRoom() + m_neededColumns;
}

int CLBDataList::TypicalColumnsWidth() const {
    CDataListModel typical;
    std::vector<DataListColumn> columns;
    for (DataListColumnKind kind : {DLC_Number, DLC_DateTime, DLC_Value, DLC_Speed, DLC_Alarm})
        // With the detection the value titles of amplitudes carry.
        columns.push_back(MakeColumn(kind, g_UserGlobalSettings.Velocity, 1));
    typical.SetColumns(std::move(columns));
    DataListRow row;
    ParseDateTimeToMs(QStringLiteral("2028-12-28 20:58:58.888"), row.time);
    row.value1 = 88.888;
    row.speed = 8888.888;
    // The rows are identical except for their number, so measuring the last one is enough: it
    // carries the three digits of 999.
    typical.Rows().assign(999, row);
    typical.ResetRows();
    // The header as the list's own measures its sections.
    QHeaderView header(Qt::Horizontal);
    // The header is a temporary one on the typical model, so the list's own header and columns
    // stay untouched. It is declared after the model and therefore destroyed before it.
    header.setFont(horizontalHeader()->font());
    header.setHighlightSections(horizontalHeader()->highlightSections());
    header.setModel(&typical);
    const int last = typical.rowCount() - 1;
    int needed = 0;
    for (int column = 0; column < typical.columnCount(); ++column)
        needed += std::max(ContentsWidth(typical, column, last, last), header.sectionSizeHint(column));
    return needed;
}

// Spreads spare room in proportion to the measured widths. Widths of 30, 100 and 70 add up to 200;
// with 300 available the first two become 45 and 150, and the last takes the remaining 105. If the
// sum exceeds the room, each column keeps its measured width.
void CLBDataList::FitColumnWidths() {
    const int count = int(m_pModel->Columns().size());
    if (count == 0)
        return;
    std::vector<int> widths(static_cast<size_t>(count));
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        widths[size_t(i)] = AutoColumnWidth(i);
        sum += widths[size_t(i)];
    }
    const int available = ColumnsRoom();
    // A share never cuts a column below its texts: a list too narrow for them scrolls.
    const bool share = sum <= available;
    int given = 0;
    for (int i = 0; i < count; ++i) {
        int w = widths[size_t(i)];
        // The product is formed in 64 bits so that it cannot overflow an int, and a sum of 0 is
        // caught before the division. The shares round down, so the last column takes the rest and
        // the room is filled exactly.
        if (share)
            w = i + 1 < count ? (sum > 0 ? int(int64_t(widths[size_t(i)]) * available / sum) : 0)
                              : std::max(w, available - given);
        w = std::clamp(w, 0, 65535);
        given += w;
        setColumnWidth(i, w);
    }
}

void CLBDataList::resizeEvent(QResizeEvent* event) {
    setUpdatesEnabled(false);
    // A change of height alone leaves the widths as they are, including those the user has
    // dragged.
    if (!m_pModel->Columns().empty() && width() != m_nLastWidth)
        FitColumnWidths();
    m_nLastWidth = width();
    setUpdatesEnabled(true);
    Wnd<QTableView>::resizeEvent(event);
}

// --- Sorting ---

void CLBDataList::OnColumnClick(int column) {
    if (column < 0 || column >= int(m_pModel->Columns().size()))
        return;
    // The arrows are the list's own: the header flips its indicator on a click before it
    // reports it, so the state shown before the click is read from the sort state.
    QHeaderView* header = horizontalHeader();
    // The first click on a column gives order 1, the second 2, the third 1 again, and a click on
    // another column starts at 1. Order 0 does not come back until SetCell loads the rows anew.
    // The old m_nSortColumn is needed here, so it is overwritten further down.
    const bool showsDown = m_nSortColumn == column && m_nSortOrder == 1;
    m_nSortOrder = showsDown ? 2 : 1;
    header->setSortIndicator(column, showsDown ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
    m_nSortColumn = column;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    SortDataListRows(m_pModel->Rows(), m_pModel->Columns()[size_t(column)].kind, m_nSortOrder,
                     m_pModel->Names());
    m_pModel->RowsReordered();
    QApplication::restoreOverrideCursor();
    // In the new order another record can be the first selected one, so the graph is brought in
    // line again.
    SyncGraphToSelection();
    viewport()->update();
}

// --- Graph link ---

void CLBDataList::SyncGraphToSelection() {
    const int first = GetFirstSelectedRow(this);
    if (!m_pGraphWnd || first < 0 || first >= int(m_pModel->Rows().size()))
        return;
    if (m_pGraphWnd->IsMultiRecordSelection()) {
        const int selected = SelectedCount();
        int from = 0, to = 0;
        m_pGraphWnd->GetSelectedRecordRange(from, to);
        // Several selected rows are shown as records, and so is a single one while the graph still
        // spans a range, which shrinks it to that record. With one row and a range from 3 to 5 the
        // records are set; with 4 to 4 the cursor just moves. If there are more rows than the
        // graph accepts, the cursor goes to the first selected one instead.
        if (((selected == 1 && from != to) || selected > 1) && ShowSelectedRecordsInGraph())
            return;
    }
    MoveCursorTo(m_pModel->Rows()[size_t(first)].time);
}

bool CLBDataList::ShowSelectedRecordsInGraph() {
    if (!m_pGraphWnd)
        return false;
    std::vector<int> rows;
    GetSelectedRows(this, rows);
    // Too many rows are refused as a whole, not cut to the limit, and the graph keeps what it had.
    if (rows.empty() || int(rows.size()) > m_pGraphWnd->GetMaxSelectedRecords())
        return false;
    std::vector<double> times;
    for (int row : rows) {
        if (row < int(m_pModel->Rows().size()))
            times.push_back(m_pModel->Rows()[size_t(row)].SortTime());
    }
    std::sort(times.begin(), times.end());
    m_pGraphWnd->SetSelectedRecordTimes(times);
    return true;
}

void CLBDataList::MoveCursorTo(double t) {
    if (!m_pGraphWnd)
        return;
    // Without an owner there is no page to ask for its windows, so the list's own graph window is
    // moved even when times are to be aligned.
    if (!g_UserGlobalSettings.AlignTime || !m_pOwner) {
        m_pGraphWnd->SetCursorValue(t);
        return;
    }
    std::vector<IDbGraphWnd*> windows;
    m_pOwner->GetActivePageGraphWindows(windows);
    for (IDbGraphWnd* wnd : windows)
        wnd->SetCursorValue(t);
}

void CLBDataList::MoveGraphCursor(double t) {
    MoveCursorTo(t);
}

void CLBDataList::ReloadCellGraphs() {
    if (m_pOwner && m_pCell)
        m_pOwner->ReloadGraphsOfCell(m_pCell);
}

void CLBDataList::InvalidateTree() {
    if (m_pOwner)
        m_pOwner->InvalidateTree(true);
}

bool CLBDataList::OnCommand(int id, int code) {
    (void)code;
    // Passes the id to the virtual one-argument overload. The notification code plays no part, and
    // every id is reported as handled, even one that the overload ignores.
    OnCommand(id);
    return true;
}
