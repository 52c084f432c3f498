/*
 * Shows the notes of the branches selected in the tree as a sortable list on a graph tab page, and
 * lets the user add, change, delete and copy them. The rows live in the list; the model holds no
 * data and asks the list for its texts, so it has to be reset after the rows are refilled or
 * reordered. Adding, editing and deleting first check the right to change the tree, then go
 * through the database and reload the rows from the branches instead of patching them. A row
 * number is therefore good only until the next load or sort.
 */
#include "dialogs/tree/NotesTab2.h"

#include "controls/ListSelection.h"
#include "controls/SimpleMenu.h"
#include "controls/TreeHost.h"
#include "controls/ZebraList.h"
#include "core/DateTimeText.h"
#include "core/HtmlTag.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "database/I_Db.h"
#include "dialogs/tree/DlgNotes.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace platform::ui;

namespace {

// The one shape of every sort order: the key first, then the time, oldest first.
template <class Key> auto ByKeyThenTime(Key key, bool greater) {
    // The flag turns round the key only, never the time. Severities 50, 50, 20 with times 3, 1, 2
    // come out descending as 50 at 1, 50 at 3, 20 at 2.
    return [key, greater](const NoteRow& a, const NoteRow& b) {
        const auto ka = key(a.note);
        const auto kb = key(b.note);
        if (ka != kb)
            return greater ? kb < ka : ka < kb;
        return a.note.time < b.note.time;
    };
}

// The cells, the sort and the copied table share this one text, so the sort order follows what the
// user reads.
QString NoteFailureText(const TreeNoteRec& note) {
    return GetFailureTypeText(note);
}

// A row without an item has an empty path, which puts it first in ascending order.
QString RowPath(const NoteRow& row) {
    return row.item ? GetTreeItemPath(row.item, true) : QString();
}

} // namespace

// ======== The model ========

NotesListModel::NotesListModel(UserNotesListCtrl* list) : QAbstractTableModel(list), m_pList(list) {}

// A table has no children, so a valid parent must answer 0; otherwise the tree view would take
// each row for a branch with rows of its own.
int NotesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_pList->GetRows().size());
}

int NotesListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : UserNotesListCtrl::ColCount;
}

// Roles other than the display text get an empty value, which leaves fonts, colours and alignment
// to the view and its delegate.
QVariant NotesListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_pList->GetCellText(index.row(), index.column());
}

QVariant NotesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_pList->GetHeaderText(section);
}

// The rows themselves are changed by the caller; this only tells the view to drop what it
// remembers of them. The selection goes with it, so callers that want a row selected do so
// afterwards.
void NotesListModel::Reset() {
    beginResetModel();
    endResetModel();
}

// ======== The list ========

UserNotesListCtrl::UserNotesListCtrl(NotesTab2* tab, QWidget* parent) : Wnd<QTreeView>(parent), m_pTab(tab) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view then measures one row and uses its height for the others, which keeps long lists
    // quick.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* delegate = new ZebraCellDelegate(
        this, [](int row, int, QStyleOptionViewItem& option) { StripeListCell(row, option); });
    delegate->SetGridLines(true);
    setItemDelegate(delegate);
    m_pModel = new NotesListModel(this);
    setModel(m_pModel);
    // ApplyColumnWidths already gives the last column the rest of the width, and a stretched
    // section would override the widths set there.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    // Columns that stay in place keep a column's number equal to its index in m_Columns, on which
    // the texts and the sorting rely.
    header()->setSectionsMovable(false);
    // The arrow only shows the order of the rows; the view never sorts by itself.
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    AttachHandle();
}

// Goes from the column's position to its type through m_Columns. Before SetupColumns has filled
// that, the position itself serves as the type, so the header has texts from the start.
QString UserNotesListCtrl::GetHeaderText(int column) const {
    const int type = column >= 0 && column < int(m_Columns.size()) ? m_Columns[column].first : column;
    switch (type) {
    case ColNumber:
        return QStringLiteral("#");
    case ColDate:
        return g_strCommon.Date;
    case ColNote:
        return g_strCommon.Note;
    case ColFailure:
        return g_strDelvan.FaultType;
    case ColSeverity:
        return g_strDelvan.FaultValue;
    case ColConfirm:
        return g_strCommon.Confirm;
    case ColTreeItem:
        return g_strCommon.TreeItem;
    default:
        return {};
    }
}

// Answers an index outside the rows or columns with an empty text instead of reading past the
// vector. The column is turned into a type just as in GetHeaderText, so header and cells agree.
QString UserNotesListCtrl::GetCellText(int row, int column) const {
    if (row < 0 || row >= int(m_Rows.size()) || column < 0 || column >= ColCount)
        return {};
    const int type = column < int(m_Columns.size()) ? m_Columns[column].first : column;
    const NoteRow& r = m_Rows[row];
    switch (type) {
    case ColNumber:
        // The number is the place in the list and not part of the note: after a sort the first row
        // is again 1.
        return FormatIntGrouped(row + 1);
    case ColDate:
        return FormatFileTimeDate(r.note.time);
    case ColNote:
        return r.note.text;
    case ColFailure:
        return NoteFailureText(r.note);
    case ColSeverity:
        return GetFailureSeverityText(r.note);
    case ColConfirm:
        return r.note.failureSolved ? g_strCommon.Yes : g_strCommon.No;
    case ColTreeItem:
        return RowPath(r);
    default:
        return {};
    }
}

// Rebuilds all rows from the current selection, branch by branch, without checking for duplicates.
// With no page or no selected branch the list ends up empty.
void UserNotesListCtrl::LoadNotes() {
    m_Rows.clear();
    const std::vector<CBranch*> branches = m_pTab ? m_pTab->GetSelectedBranches() : std::vector<CBranch*>();
    // With the setting at 2 the notes of everything below a branch are gathered too, which can
    // take time, hence the wait cursor; any other setting takes only the branch's own notes.
    const bool subtree = g_UserGlobalSettings.LoadNotes == 2;
    std::unique_ptr<WaitCursor> wait;
    if (subtree && !branches.empty())
        wait = std::make_unique<WaitCursor>();
    for (CBranch* branch : branches) {
        std::vector<TreeNoteEntry> entries;
        if (subtree)
            branch->CollectNotesOfSubtree(entries);
        else
            branch->AppendOwnNotes(entries);
        for (TreeNoteEntry& entry : entries)
            m_Rows.push_back({std::move(entry.note), entry.item});
    }
    // The order matters: the model is reset for the new rows, then their texts are measured, and
    // only then can the widths take those measures as their lower limit.
    m_pModel->Reset();
    MeasureTexts();
    ApplyColumnWidths();
}

// Taken from the outer width and not from the viewport, so the result does not change when the
// vertical scroll bar comes or goes.
int UserNotesListCtrl::ClientWidth() const {
    return std::max(0, width() - 2 * frameWidth());
}

// The room for a vertical scroll bar is left out whether or not one is shown, so the columns do
// not shift once the rows need it. The lower limit of 1 keeps the division in SetupColumns away
// from zero.
int UserNotesListCtrl::UsableWidth() const {
    return std::max(1, ClientWidth() - (style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1));
}

// Sets the first widths from sample texts in the list's font and stores them as shares of the
// usable width, for later resizes. The list of widths must keep the order of the Column enum,
// because its index is used as the type.
void UserNotesListCtrl::SetupColumns() {
    const QFontMetrics metrics(font());
    const auto extent = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const int hashes = extent(QStringLiteral("#####"));
    const int usable = UsableWidth();
    std::vector<int> widths = {
        hashes,
        extent(FormatFileTimeDate(GetLocalFileTime())) + hashes,
        extent(QString(69, QLatin1Char('#'))),
        std::max(extent(QStringLiteral("NEVYVAHA_SOUOSOST_A_TAK__")), extent(g_strDelvan.FaultType)),
        std::max(extent(QStringLiteral("10000%")), extent(g_strDelvan.FaultValue + QStringLiteral("###"))),
        std::max(extent(g_strCommon.Yes + g_strCommon.No),
                 extent(g_strCommon.Confirm + QStringLiteral("###"))),
    };
    int used = 0;
    for (int w : widths)
        used += w;
    // The last column takes what is left. With 1000 usable and 700 used it gets 300, a share of
    // 0.3; with 500 usable it gets 1, and the shares then add up to more than one.
    widths.push_back(std::max(1, usable - used));
    m_Columns.clear();
    for (int type = 0; type < ColCount; ++type)
        m_Columns.emplace_back(type, float(widths[type]) / float(usable));
    m_pModel->Reset();
    MeasureTexts();
    for (int column = 0; column < ColCount; ++column)
        setColumnWidth(column, std::max(widths[column], TextWidth(column)));
    // Remembered so that a resize event with this same width does not lay the columns out again.
    m_LastWidth = ClientWidth();
}

// Asks the delegate for the size of every cell, so the cost grows with the number of rows. That is
// why it runs on loading and setup, while a resize reuses the stored widths.
void UserNotesListCtrl::MeasureTexts() {
    QStyleOptionViewItem option;
    // Gives the option the view's own font and style, without which the measured widths would not
    // match the drawn ones.
    initViewItemOption(&option);
    m_TextWidths.assign(ColCount, 0);
    for (int column = 0; column < ColCount; ++column) {
        int& width = m_TextWidths[size_t(column)];
        width = header()->sectionSizeHint(column);
        for (int row = 0; row < int(m_Rows.size()); ++row)
            width = std::max(width, itemDelegate()->sizeHint(option, m_pModel->index(row, column)).width());
    }
}

// Answers 0 for a column not yet measured, which sets no lower limit.
int UserNotesListCtrl::TextWidth(int column) const {
    return column >= 0 && column < int(m_TextWidths.size()) ? m_TextWidths[size_t(column)] : 0;
}

void UserNotesListCtrl::ApplyColumnWidths() {
    // Setting widths makes sense only once the shares exist and the header has a section for each
    // of them.
    if (m_Columns.empty() || header()->count() != int(m_Columns.size()))
        return;
    const int usable = UsableWidth();
    int used = 0;
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        // The shares of the width, the last column the rest; a share never cuts a column below
        // its texts, so a list too narrow for them scrolls.
        int width =
            i + 1 < m_Columns.size() ? int(float(usable) * m_Columns[i].second) : std::max(1, usable - used);
        // Counts the share and not the widened width. A column widened for its texts therefore
        // takes nothing from the last one, and the sum may exceed the view.
        used += width;
        setColumnWidth(int(i), std::max(width, TextWidth(int(i))));
    }
}

// Does nothing when only the height changed, or when the event comes before SetupColumns, as it
// can while the page is still being built.
void UserNotesListCtrl::ResizeColumns() {
    const int client = ClientWidth();
    if (client == m_LastWidth || m_Columns.empty())
        return;
    m_LastWidth = client;
    ApplyColumnWidths();
}

void UserNotesListCtrl::resizeEvent(QResizeEvent* event) {
    Wnd<QTreeView>::resizeEvent(event);
    ResizeColumns();
}

// Reorders the rows only; the caller has to reset the model. A type without a case, such as the
// row number, leaves the order alone. Rows equal in both key and time may end up either way round,
// since std::sort is not stable.
void UserNotesListCtrl::SortRows(int type, int direction) {
    const bool greater = direction == 1;
    auto& rows = m_Rows;
    switch (type) {
    case ColDate:
        std::sort(rows.begin(), rows.end(), [greater](const NoteRow& a, const NoteRow& b) {
            return greater ? b.note.time < a.note.time : a.note.time < b.note.time;
        });
        break;
    case ColNote:
        std::sort(rows.begin(), rows.end(),
                  ByKeyThenTime([](const TreeNoteRec& n) { return n.text; }, greater));
        break;
    case ColFailure:
        std::sort(rows.begin(), rows.end(), ByKeyThenTime(NoteFailureText, greater));
        break;
    // Compares the numbers and not the texts shown, so 9 comes before 10 when ascending.
    case ColSeverity:
        std::sort(rows.begin(), rows.end(),
                  ByKeyThenTime([](const TreeNoteRec& n) { return n.failureSeverity; }, greater));
        break;
    // Any value but 0 counts as solved, as in the cell text. Descending order puts the solved ones
    // first.
    case ColConfirm:
        std::sort(rows.begin(), rows.end(),
                  ByKeyThenTime([](const TreeNoteRec& n) { return n.failureSolved != 0; }, greater));
        break;
    case ColTreeItem:
        // By the path shown, ties by time as the other columns.
        std::sort(rows.begin(), rows.end(), [greater](const NoteRow& a, const NoteRow& b) {
            const QString pa = RowPath(a);
            const QString pb = RowPath(b);
            if (pa != pb)
                return greater ? pb < pa : pa < pb;
            return a.note.time < b.note.time;
        });
        break;
    default:
        break;
    }
}

// The row number column is ignored, as its numbers follow whatever order the rows have.
void UserNotesListCtrl::OnColumnClick(int column) {
    if (column < 0 || column >= int(m_Columns.size()) || m_Columns[column].first == ColNumber)
        return;
    // A new column starts descending, and further clicks on it alternate: 1, 2, 1. A click on
    // another column starts again at 1.
    m_SortDirection = (m_SortColumn != column || m_SortDirection != 1) ? 1 : 2;
    m_SortColumn = column;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, m_SortDirection == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    {
        // Some keys are texts built anew for each comparison, so a long list may take a while; the
        // block ends the wait cursor before the view is refreshed.
        WaitCursor wait;
        SortRows(m_Columns[column].first, m_SortDirection);
    }
    m_pModel->Reset();
    viewport()->update();
}

I_Db* UserNotesListCtrl::Database() const {
    return m_pTab ? m_pTab->GetDatabase() : nullptr;
}

// Also false without a page, so code that runs after a successful check may use m_pTab without
// testing it.
bool UserNotesListCtrl::CheckRight() {
    if (m_pTab && m_pTab->CanEditTree())
        return true;
    ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    setFocus();
    return false;
}

// A row out of range, such as -1, just leaves nothing selected; callers count on this when the
// list has become empty.
void UserNotesListCtrl::SelectOnly(int row) {
    ClearListSelection(this);
    if (row >= 0 && row < int(m_Rows.size()))
        SelectListItem(this, row);
}

// One edit in the dialog makes a separate note for each selected branch, after a question if there
// are several. The record is filled before the dialog opens, and cancelling stores nothing.
void UserNotesListCtrl::NewNote() {
    if (!CheckRight())
        return;
    const std::vector<CBranch*> branches = m_pTab->GetSelectedBranches();
    I_Db* db = Database();
    if (branches.empty() || !db)
        return;
    if (branches.size() > 1 && ShowMessageBox(this, g_strTreeNotesDlg.Msg_MultiInsert, g_strCommon.Question,
                                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
        setFocus();
        return;
    }
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    note.id = 0;
    note.time = GetLocalFileTime();
    // Taken from the time already read, so both times of a new note are the same to the last tick.
    note.confirmTime = note.time;
    note.text.clear();
    note.type = 3;
    note.confirm = 0;
    note.failureSeverity = 0;
    note.failureUserText.clear();
    CDlgNotes editor(this, &note, db, kMaxNoteLength);
    if (editor.DoModal() != IDOK) {
        setFocus();
        return;
    }
    // Stays negative until the first save succeeds, then keeps that note's id so that its row can
    // be found after the reload. A failed save does not stop the remaining branches.
    int32_t firstId = -1;
    for (CBranch* branch : branches) {
        TreeNoteRec copy = note;
        // Every copy starts from -1, so an id set while saving for one branch is not carried over
        // to the next.
        copy.id = -1;
        if (db->SaveTreeNoteCached(branch, copy) && firstId < 0)
            firstId = copy.id;
    }
    LoadNotes();
    const auto it = std::find_if(m_Rows.begin(), m_Rows.end(),
                                 [firstId](const NoteRow& row) { return row.note.id == firstId; });
    SelectOnly(it == m_Rows.end() ? -1 : int(it - m_Rows.begin()));
    setFocus();
}

// Works on exactly one selected row; with none or several it returns without a message.
void UserNotesListCtrl::EditNote() {
    if (!CheckRight())
        return;
    I_Db* db = Database();
    std::vector<int> selected;
    GetSelectedItems(this, selected);
    if (!db || selected.size() != 1)
        return;
    const int row = selected.front();
    // The dialog edits a copy, so cancelling leaves the row as it was. The item is also taken now,
    // because LoadNotes replaces the rows.
    TreeNoteRec note = m_Rows[row].note;
    I_DB_TreeItem* item = m_Rows[row].item;
    CDlgNotes editor(this, &note, db, kMaxNoteLength);
    if (editor.DoModal() == IDOK) {
        db->SaveTreeNoteCached(item, note);
        LoadNotes();
        SelectOnly(row);
    }
    setFocus();
}

// The selected numbers point into the current rows, so the reload has to wait until the whole loop
// is done.
void UserNotesListCtrl::DeleteNotes() {
    if (!CheckRight())
        return;
    std::vector<int> selected;
    GetSelectedItems(this, selected);
    if (selected.empty())
        return;
    I_Db* db = Database();
    if (ShowMessageBox(this, g_strTreeNotesDlg.ConfirmDelete, g_strCommon.Question,
                       MB_YESNO | MB_ICONQUESTION) == IDYES &&
        db) {
        // One failed delete does not stop the others; the reload shows what is stored.
        for (int row : selected)
            db->DeleteTreeNoteCached(m_Rows[row].item, m_Rows[row].note);
        LoadNotes();
        // Selects the row that moved up into the gap, or the last one. If the first selected index
        // was 3 and three rows remain, index 2 is taken; with no rows left the result is -1 and
        // nothing is selected.
        SelectOnly(std::min(selected.front(), int(m_Rows.size()) - 1));
    }
    setFocus();
}

// Copies the selected rows, or all of them if none is selected, under a row of column titles.
// Nothing is copied from an empty list, so the clipboard keeps its content.
void UserNotesListCtrl::CopyNotes() {
    if (m_Rows.empty())
        return;
    std::vector<int> rows;
    GetSelectedItems(this, rows);
    if (rows.empty())
        for (int row = 0; row < int(m_Rows.size()); ++row)
            rows.push_back(row);
    std::vector<std::vector<QString>> table;
    std::vector<QString> headerRow;
    for (int type = 0; type < ColCount; ++type)
        headerRow.push_back(GetHeaderText(type));
    table.push_back(std::move(headerRow));
    for (int row : rows) {
        const NoteRow& r = m_Rows[row];
        // The values must follow the order of the Column enum to stand under their titles. The
        // number is the place in the list, so copying the second and fifth rows gives 2 and 5.
        table.push_back({QString::number(row + 1), FormatMsTime(FileTimeToMsExact(r.note.time), true),
                         r.note.text, NoteFailureText(r.note),
                         QString::number(r.note.failureSeverity) + QLatin1Char('%'),
                         r.note.failureSolved ? g_strCommon.Yes : g_strCommon.No, RowPath(r)});
    }
    CopyHtmlToClipboard(HtmlTableText(table));
}

// Modifiers are compared exactly, so Shift+Delete or Ctrl+Shift+C goes to the view's own handling.
void UserNotesListCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteNotes();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
        CopyNotes();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_A) {
        SelectAllListItems(this);
        return;
    }
    Wnd<QTreeView>::keyPressEvent(event);
}

void UserNotesListCtrl::mousePressEvent(QMouseEvent* event) {
    // A left click on the empty area clears the selection and is not passed on to the view.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        ClearListSelection(this);
        setFocus();
        return;
    }
    // The view handles the press first, so the selection is up to date when the menu decides which
    // commands to offer.
    Wnd<QTreeView>::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        ShowPopupMenu();
}

void UserNotesListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    Wnd<QTreeView>::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        EditNote();
}

// New is offered in any case, Edit for exactly one row and Delete for one or more. The chosen
// command is carried out in OnCommand.
void UserNotesListCtrl::ShowPopupMenu() {
    std::vector<int> selected;
    GetSelectedItems(this, selected);
    CPopupMenu menu(this);
    menu.AppendItem(g_strCommon.New, ID_NOTE_NEW);
    if (selected.size() == 1)
        menu.AppendItem(g_strCommon.Edit, ID_NOTE_EDIT);
    if (!selected.empty())
        menu.AppendItem(g_strCommon.Delete, ID_NOTE_DELETE);
    menu.TrackAtCursor();
}

// Returns true only for the list's own commands, so that others count as not handled.
bool UserNotesListCtrl::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case ID_NOTE_NEW:
        NewNote();
        return true;
    case ID_NOTE_EDIT:
        EditNote();
        return true;
    case ID_NOTE_DELETE:
        DeleteNotes();
        return true;
    default:
        return false;
    }
}

// ======== The page ========

NotesTab2::NotesTab2(CGraphPane* pane)
    : CTab(g_strCommon.UserNotes, pane, CTab::kFormatGraph), m_pPane(pane) {
    // SetupColumns comes last because it divides up the list's width, which setGeometry has to set
    // first.
    m_pList = new UserNotesListCtrl(this, this);
    m_pList->setGeometry(0, 0, width(), std::max(0, height() - 1));
    m_pList->show();
    m_pList->SetupColumns();
}

NotesTab2::~NotesTab2() = default;

void NotesTab2::ReloadNotes() {
    if (m_pList)
        m_pList->LoadNotes();
}

// Asks the tree anew on each call, so the answer follows the selection of the moment; a page
// without a pane or tree has no branches.
std::vector<CBranch*> NotesTab2::GetSelectedBranches() const {
    ITreeHost* tree = m_pPane ? m_pPane->GetTreeHost() : nullptr;
    return tree ? tree->GetSelectedBranches() : std::vector<CBranch*>();
}

// Without a tree there is no right to edit, which makes CheckRight refuse.
bool NotesTab2::CanEditTree() const {
    ITreeHost* tree = m_pPane ? m_pPane->GetTreeHost() : nullptr;
    return tree && tree->CanEditTree();
}

void NotesTab2::resizeEvent(QResizeEvent* event) {
    CTab::resizeEvent(event);
    // Repeats the placing done in the constructor, with one pixel free at the bottom; the list
    // then adjusts its columns in its own resize event.
    if (m_pList)
        m_pList->setGeometry(0, 0, width(), std::max(0, height() - 1));
}
