/*
 * Shows the named tree selections in a two-column list and lets the user apply, delete, rename and
 * reorder them. The model keeps no rows of its own: it reads the TreeSelectionList on each
 * request, so a changed name or order needs just a repaint, while a changed number of rows needs a
 * model reset. Button handlers change that shared list in memory and set listModified. Closing
 * with the Close button then saves the list if the flag is set.
 */
#include "app/tree/TreeSelDlg.h"

#include "app/tree/TreeSelectionList.h"
#include "controls/ListSelection.h"
#include "controls/OneParamDlg.h"
#include "controls/ZebraList.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/DbRecords.h"
#include "platform/ui/GuiThread.h"

#include <QHeaderView>
#include <QPushButton>

using namespace platform::ui;

namespace {

// The ids tie the template, the message map and DoDataExchange together, so a control needs the
// same id in all three.
constexpr int IDC_LIST = 1821;
constexpr int IDC_USE = 1823;
constexpr int IDC_DELETE = 1261;
constexpr int IDC_RENAME = 1262;
constexpr int IDC_CLOSE = 1529;
constexpr int IDC_UP = 1221;
constexpr int IDC_DOWN = 1057;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The captions here are replaced by the translated texts in OnInitDialog, except on the two arrow
// buttons. Those also lack WS_VISIBLE and stay hidden until OnInitDialog shows them.
constexpr DialogItem kItems665[] = {
    {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 236, 162, ""},
    {IDC_USE, ControlKind::PushButton, kTab, 252, 7, 50, 14, "Use"},
    {IDC_DELETE, ControlKind::PushButton, kTab, 252, 25, 50, 14, "Delete"},
    {IDC_RENAME, ControlKind::PushButton, kTab, 252, 43, 50, 14, "Rename"},
    {IDC_UP, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 252, 67, 24, 14, "\xE2\x86\x91"},
    {IDC_DOWN, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 278, 67, 24, 14, "\xE2\x86\x93"},
    {IDC_CLOSE, ControlKind::PushButton, kTab, 252, 155, 50, 14, "Close"},
};
constexpr DialogTemplate kTemplate665{"Tree Selection", 0, 309, 176, "MS Shell Dlg", 8, kItems665};

} // namespace

// --- The list ---

int TreeSelListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child row, and a flat table has none. Without a list there are no
    // rows.
    return parent.isValid() || !m_pList ? 0 : m_pList->GetSelectionCount();
}

int TreeSelListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TreeSelListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the live list, because the list can be shorter than what the view
    // last saw.
    if (role != Qt::DisplayRole || !m_pList || index.row() >= m_pList->GetSelectionCount())
        return {};
    if (index.column() == 0)
        return m_pList->GetSelectionName(index.row());
    // Counts the stored references, including those whose item no longer exists in the tree. A
    // null entry shows 0.
    const TreeSelection* sel = m_pList->GetSelection(index.row());
    return FormatIntGrouped(sel ? int32_t(sel->Items.size()) : 0);
}

QVariant TreeSelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? g_strCommon.Name : g_strCommon.Count;
}

void TreeSelListModel::SetItemCount() {
    // The list is changed behind the model's back, so a full reset makes the view ask again. The
    // reset also drops the view's selection, which the caller has to restore.
    beginResetModel();
    endResetModel();
}

TreeSelListView::TreeSelListView(QWidget* parent) : Wnd<QTreeView>(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked at once for Delete; Use, Rename and the arrows work on a single
    // row.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // The view does not take ownership of a delegate; being its parent, it deletes it.
    auto* delegate = new ZebraCellDelegate(
        this, [](int row, int, QStyleOptionViewItem& option) { StripeListCell(row, option); });
    delegate->SetGridLines(true);
    setItemDelegate(delegate);
    // Plain headers: the list is in the user's order and is never sorted.
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// --- The dialog ---

TreeSelDlg::TreeSelDlg(TreeSelectionList* list, QWidget* parent)
    : Dialog(&kTemplate665, parent), m_pList(list) {}

BEGIN_MESSAGE_MAP(TreeSelDlg, Dialog)
ON_BN_CLICKED(IDC_USE, OnBnClickedUse)
ON_BN_CLICKED(IDC_DELETE, OnBnClickedDelete)
ON_BN_CLICKED(IDC_RENAME, OnBnClickedRename)
ON_BN_CLICKED(IDC_UP, OnBnClickedUp)
ON_BN_CLICKED(IDC_DOWN, OnBnClickedDown)
ON_BN_CLICKED(IDC_CLOSE, OnBnClickedClose)
ON_LVN_ITEMCHANGED(IDC_LIST, OnItemChanged)
END_MESSAGE_MAP()

void TreeSelDlg::DoDataExchange(DataExchange* dx) {
    DDX_Control(dx, IDC_USE, m_BtnUse);
    DDX_Control(dx, IDC_DELETE, m_BtnDelete);
    DDX_Control(dx, IDC_RENAME, m_BtnRename);
    DDX_Control(dx, IDC_CLOSE, m_BtnClose);
    DDX_Control(dx, IDC_UP, m_BtnUp);
    DDX_Control(dx, IDC_DOWN, m_BtnDown);
}

bool TreeSelDlg::OnInitDialog() {
    // The template's plain list control is swapped for the striped view, once; DoDataExchange
    // therefore does not bind the list.
    if (!m_List)
        m_List = ReplaceDialogControl(GetDlgItem(IDC_LIST), new TreeSelListView);
    m_pModel = new TreeSelListModel(m_pList, this);
    m_List->setModel(m_pModel);
    // The button members are null until DoDataExchange has bound them, so they are used only after
    // this call.
    Dialog::OnInitDialog();
    SetWindowText(g_strTreeFilterDlg.MangTreeSel);
    SetWindowTextOf(m_BtnUse, g_strCommon.Use);
    SetWindowTextOf(m_BtnDelete, g_strCommon.Delete);
    SetWindowTextOf(m_BtnRename, g_strCommon.Rename);
    SetWindowTextOf(m_BtnClose, g_strCommon.Close);
    const int width = m_List->contentsRect().width();
    // Integer shares of the width: 500 gives 400 and 100, while 333 gives 266 and 66 with one
    // pixel left over.
    m_List->setColumnWidth(0, width * 80 / 100);
    m_List->setColumnWidth(1, width * 20 / 100);
    QObject::connect(m_List, &QAbstractItemView::doubleClicked, this,
                     [this](const QModelIndex& index) { OnDblClick(index); });
    m_List->setFocus();
    SelectListItem(m_List, 0);
    UpdateButtons();
    m_BtnUp->show();
    m_BtnDown->show();
    // False tells the dialog that the focus has been set here and must stay on the list.
    return false;
}

void TreeSelDlg::UpdateButtons() {
    std::vector<int> rows;
    GetSelectedItems(m_List, rows);
    const size_t n = rows.size();
    m_BtnUse->setEnabled(n == 1);
    m_BtnRename->setEnabled(n == 1);
    m_BtnDelete->setEnabled(n >= 1);
    m_BtnClose->setEnabled(true);
    const int count = m_pModel->rowCount();
    if (n == 1 && count > 1) {
        // With three entries, row 0 turns Up off and row 2 turns Down off; row 1 leaves both on.
        m_BtnUp->setEnabled(rows.front() != 0);
        m_BtnDown->setEnabled(rows.front() != count - 1);
    }
}

void TreeSelDlg::OnItemChanged() {
    UpdateButtons();
}

// The order matters: the reset comes first because it clears the selection, then a row is
// selected, then the buttons follow that selection.
void TreeSelDlg::SelectAfterRemoval(int index) {
    m_pModel->SetItemCount();
    const int count = m_pModel->rowCount();
    if (count > 0)
        SelectListRow(m_List, std::min(index, count - 1));
    m_List->setFocus();
    m_List->viewport()->update();
    UpdateButtons();
}

// Shared by the Use button and the double click. A selection with at least one item left is
// applied; otherwise the entry is removed and the list refreshed before the message appears, so
// the row is already gone behind it.
void TreeSelDlg::ApplyRow(int index) {
    if (index < 0 || !m_pList)
        return;
    if (m_pList->CountExistingItems(index) >= 1) {
        m_pList->ApplySelection(index);
        return;
    }
    m_pList->RemoveSelection(index);
    SelectAfterRemoval(index);
    TreeSelectionList::ShowSelectionGoneMessage(this);
}

void TreeSelDlg::OnBnClickedUse() {
    const int first = GetFirstSelectedRow(m_List);
    if (first >= 0)
        ApplyRow(first);
}

void TreeSelDlg::OnDblClick(const QModelIndex& index) {
    if (index.isValid())
        ApplyRow(index.row());
}

void TreeSelDlg::OnBnClickedDelete() {
    if (ShowMessageBox(this, g_strCommon.msgReallyDelete, g_strCommon.Warning, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    std::vector<int> rows;
    GetSelectedItems(m_List, rows);
    if (rows.empty())
        return;
    // Removal runs from the back because each erase shifts the later entries down. This needs the
    // rows in ascending order: for rows 1 and 3, entry 3 goes first and index 1 still fits.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_pList->RemoveSelection(*it);
    // Aims at the highest removed index. After removing rows 1 and 3 of five entries, three are
    // left and index 3 is clamped to row 2.
    SelectAfterRemoval(rows.back());
    listModified = 1;
}

void TreeSelDlg::OnBnClickedRename() {
    const int first = GetFirstSelectedRow(m_List);
    // With no row selected the index is negative and GetSelection returns null, which ends the
    // rename. Cancel or an empty text keeps the old name.
    TreeSelection* sel = m_pList ? m_pList->GetSelection(first) : nullptr;
    if (!sel)
        return;
    OneParamDlg dlg(g_strCommon.NewName, g_strCommon.Name + QStringLiteral(":"), sel->Name, this);
    if (dlg.DoModal() != IDOK || dlg.m_Text.isEmpty())
        return;
    sel->Name = dlg.m_Text;
    m_List->viewport()->update();
    listModified = 1;
}

void TreeSelDlg::MoveRow(int step) {
    const int a = GetFirstSelectedRow(m_List);
    const int b = a + step;
    // SwapSelections refuses an index outside the list, so row 0 with step -1 gives b = -1 and
    // nothing moves.
    if (a >= 0 && m_pList && m_pList->SwapSelections(a, b)) {
        m_List->viewport()->update();
        // The selection belongs to the row, not the entry, so it is moved to b by hand; pressing
        // the arrow again then moves the same entry further.
        ClearListSelection(m_List);
        SelectListItem(m_List, b);
        m_List->setFocus();
    }
    listModified = 1;
}

void TreeSelDlg::OnBnClickedUp() {
    MoveRow(-1);
}

void TreeSelDlg::OnBnClickedDown() {
    MoveRow(1);
}

void TreeSelDlg::OnBnClickedClose() {
    if (listModified && m_pList) {
        WaitCursor wait;
        m_pList->SaveAllSelections();
    }
    EndDialog(IDOK);
}
