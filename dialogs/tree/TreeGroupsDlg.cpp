// The Point Groups tab of the tree-item dialog.
#include "dialogs/tree/TreeGroupsDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "core/texts/StrTreeGroupsDlg.h"
#include "database/I_Db.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <vector>

using namespace platform::ui;

// Shows the point groups of one machine and lets the user reorder, rename and delete them on a
// private copy. The constructor takes the copy from the parent dialog's first item, the handlers
// change the copy, and SaveToItem hands it back to the machine. The list widget mirrors the copy's
// group vector: row numbers double as vector indexes, and each row carries a pointer to its group,
// so a handler has to change both in step. Handlers end in SelectRow, which calls ShowSelection to
// refresh the point text and the move buttons. Rows may be touched only after OnInitDialog has
// found the controls.
BEGIN_MESSAGE_MAP(CTreeGroupsDlg, Dialog)
ON_BN_CLICKED(CTreeGroupsDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CTreeGroupsDlg::IDC_RENAME, OnRename)
ON_BN_CLICKED(CTreeGroupsDlg::IDC_UP, OnUp)
ON_BN_CLICKED(CTreeGroupsDlg::IDC_DOWN, OnDown)
END_MESSAGE_MAP()

const DialogTemplate* CTreeGroupsDlg::Template() {
    static constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
    static constexpr uint32_t kTab = kShown | WS_TABSTOP;
    // Static storage matters, since the returned template keeps referring to these items after the
    // function has ended. The label and button words given here for name, point, rename and delete
    // are replaced by the program's own texts in OnInitDialog.
    static constexpr DialogItem kItems[] = {
        {IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 170, 8, "Name"},
        {IDC_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 7, 18, 170, 152, ""},
        {IDC_UP, ControlKind::PushButton, kTab, 183, 18, 20, 14, "\xE2\x86\x91"},
        {IDC_DOWN, ControlKind::PushButton, kTab, 183, 36, 20, 14, "\xE2\x86\x93"},
        {IDC_POINTS_LABEL, ControlKind::Static, kShown | SS_LEFT, 209, 7, 239, 8, "Point"},
        {IDC_POINTS, ControlKind::Static, kShown | SS_LEFT | WS_BORDER, 209, 18, 239, 152, ""},
        {IDC_RENAME, ControlKind::PushButton, kTab, 7, 174, 50, 14, "Rename"},
        {IDC_DELETE, ControlKind::PushButton, kTab, 61, 174, 50, 14, "Delete"},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// Only the first edited item counts. Without a parent or items the page works on an empty set of
// groups, so the other methods find a valid vector. The copy is made from m_pBranch, which
// therefore has to stay declared before m_pGroups in the class.
CTreeGroupsDlg::CTreeGroupsDlg(I_Db* db, CTreeDlg* parent)
    : Dialog(Template(), nullptr), m_pDb(db), m_pParent(parent),
      m_pBranch(parent && !parent->GetItems().empty() ? parent->GetItems().front() : nullptr),
      m_pGroups(m_pBranch ? m_pBranch->GetGroupsCopy() : std::make_unique<GroupsXml>()) {}

// Defined here because the header only forward-declares GroupsXml, and the unique_ptr needs the
// full type to destroy it.
CTreeGroupsDlg::~CTreeGroupsDlg() = default;

void CTreeGroupsDlg::SaveToItem() {
    if (m_pBranch && m_pGroups)
        m_pBranch->SetGroups(*m_pGroups);
}

// The page is a child of the tree-item dialog, so confirming it confirms the whole dialog; the
// base handler is not called, which keeps the page from closing alone.
void CTreeGroupsDlg::OnOK() {
    if (m_pParent)
        m_pParent->OnOkButton();
}

void CTreeGroupsDlg::OnCancel() {
    if (m_pParent)
        m_pParent->reject();
}

bool CTreeGroupsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // A repeated call must not get further, or the selection signal would be connected twice and
    // each change handled twice.
    if (m_bInitialised)
        return true;
    m_pList = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    m_pPoints = qobject_cast<QLabel*>(GetDlgItem(IDC_POINTS));
    m_pUp = qobject_cast<QPushButton*>(GetDlgItem(IDC_UP));
    m_pDown = qobject_cast<QPushButton*>(GetDlgItem(IDC_DOWN));
    m_pRename = qobject_cast<QPushButton*>(GetDlgItem(IDC_RENAME));
    m_pDelete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_pDelete->setText(g_strCommon.Delete);
    m_pRename->setText(g_strCommon.Rename);
    SetDialogItemText(this, IDC_POINTS_LABEL, g_strTreeGroupsDlg.Points);
    SetDialogItemText(this, IDC_NAME_LABEL, g_strTreeGroupsDlg.Name);
    m_pPoints->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps names that contain markup characters from being interpreted as rich text.
    m_pPoints->setTextFormat(Qt::PlainText);
    m_pPoints->setWordWrap(false);
    FillList();
    SelectRow(0);
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { ShowSelection(); });
    m_bInitialised = true;
    return true;
}

// Turns a row into its group through the pointer that FillList or OnRename stored in the item.
// Null comes back for a row out of range, including the -1 that SelectedRow gives for no
// selection, so callers need just one test.
GroupXml* CTreeGroupsDlg::GroupAt(int row) const {
    if (!m_pList || row < 0 || row >= m_pList->count())
        return nullptr;
    return static_cast<GroupXml*>(m_pList->item(row)->data(Qt::UserRole).value<void*>());
}

// Rebuilds the rows in vector order, so that row i is group i. Signals are blocked because
// clearing would otherwise run ShowSelection on a half-filled list. The selection is lost, and
// callers follow up with SelectRow.
void CTreeGroupsDlg::FillList() {
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    QMutexLocker lock(&m_pGroups->GroupVect.GetLock());
    for (int i = 0; i < m_pGroups->GroupVect.GetCount(); ++i) {
        GroupXml* group = m_pGroups->GroupVect.GetAt(i);
        auto* row = new QListWidgetItem(group->GroupName);
        row->setData(Qt::UserRole, QVariant::fromValue<void*>(group));
        m_pList->insertItem(i, row);
    }
}

int CTreeGroupsDlg::SelectedRow() const {
    if (!m_pList)
        return -1;
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? -1 : m_pList->row(selected.front());
}

// Selects quietly and then refreshes once by hand, so the page is updated even when the same row
// is selected again. A row out of range, such as -1 for an empty list, leaves nothing selected and
// clears the point text.
void CTreeGroupsDlg::SelectRow(int row) {
    {
        const QSignalBlocker quiet(m_pList);
        m_pList->clearSelection();
        if (row >= 0 && row < m_pList->count()) {
            m_pList->setCurrentRow(row);
            m_pList->item(row)->setSelected(true);
        }
    }
    ShowSelection();
}

void CTreeGroupsDlg::ShowSelection() {
    if (!m_pList)
        return;
    const int row = SelectedRow();
    GroupXml* group = GroupAt(row);
    if (!group) {
        m_pPoints->clear();
        m_pUp->setEnabled(false);
        m_pDown->setEnabled(false);
        return;
    }
    // The first group cannot go up and the last cannot go down; with a single group both buttons
    // are off.
    m_pUp->setEnabled(row > 0);
    m_pDown->setEnabled(row < m_pList->count() - 1);
    QString text;
    QMutexLocker lock(&group->MPoints.GetLock());
    for (int i = 0; i < group->MPoints.GetCount(); ++i) {
        // A group holds only the ids of its points; an id the database no longer finds is left out
        // of the text.
        CBranch* point = m_pDb ? m_pDb->FindTreeItem(group->MPoints.GetAt(i)->iVal) : nullptr;
        if (!point)
            continue;
        // A point directly under the machine is shown by name alone. One that lies deeper gets its
        // parent's path relative to the machine in front, which tells apart points of the same
        // name.
        const auto* parent = dynamic_cast<const I_DB_TreeItem*>(point->GetParent());
        if (!parent || parent == m_pBranch)
            text += point->GetName();
        else
            text += parent->GetRelativePath(m_pBranch) + QLatin1Char('\\') + point->GetName();
        text += QStringLiteral("\r\n");
    }
    // The label shows each CR LF as one line break.
    m_pPoints->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Works out the new order in a side list, then takes all groups out of the vector and adds them
// again in that order. The target index counts after the removal: with A, B, C, moving 0 to 1
// leaves B, C and inserts A at 1, giving B, A, C. Both indexes must be valid, which OnUp and
// OnDown check beforehand.
void CTreeGroupsDlg::MoveGroup(int from, int to) {
    XML_ItemVect<GroupXml>& list = m_pGroups->GroupVect;
    QMutexLocker lock(&list.GetLock());
    std::vector<GroupXml*> order;
    for (int i = 0; i < list.GetCount(); ++i)
        order.push_back(list.GetAt(i));
    GroupXml* moved = order[size_t(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    for (GroupXml* group : order)
        list.Remove(group);
    for (GroupXml* group : order)
        list.Add(group);
}

void CTreeGroupsDlg::OnUp() {
    const int row = SelectedRow();
    // Covers both no selection (-1) and the top row (0).
    if (row <= 0)
        return;
    MoveGroup(row, row - 1);
    FillList();
    SelectRow(row - 1);
}

void CTreeGroupsDlg::OnDown() {
    const int row = SelectedRow();
    // The test for a negative row has to come first: SelectedRow also gives -1 when there is no
    // list, and the count is then not read.
    if (row < 0 || row >= m_pList->count() - 1)
        return;
    MoveGroup(row, row + 1);
    FillList();
    SelectRow(row + 1);
}

void CTreeGroupsDlg::OnDelete() {
    const int row = SelectedRow();
    GroupXml* group = GroupAt(row);
    if (!group)
        return;
    const QString question = FormatString(g_strTreeGroupsDlg.DeleteConfirmFmt, group->GroupName);
    if (ShowMessageBox(this, question, g_strCommon.Confirm, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) ==
        IDNO)
        return;
    {
        QMutexLocker lock(&m_pGroups->GroupVect.GetLock());
        m_pGroups->GroupVect.RemoveAt(row);
    }
    {
        // Taking the item out can change the selection; blocking the signal leaves the refresh to
        // SelectRow below. takeItem passes ownership to the caller, hence the delete.
        const QSignalBlocker quiet(m_pList);
        delete m_pList->takeItem(row);
    }
    // The group that moved up into the gap is selected, or the new last one. Deleting row 2 of
    // three leaves a count of 2 and selects row 1; deleting the only group gives -1, which clears
    // the display.
    SelectRow(row < m_pList->count() ? row : m_pList->count() - 1);
}

void CTreeGroupsDlg::OnRename() {
    const int row = SelectedRow();
    GroupXml* group = GroupAt(row);
    if (!group)
        return;
    QString name = group->GroupName;
    // Asks until the name is usable or the user cancels. A refused name stays in the field for
    // correction, and the group itself is untouched until the loop is left by break.
    for (;;) {
        OneParamDlg dlg(g_strTreeDlg.PointGroups, g_strCommon.Name, name, this);
        if (dlg.DoModal() != IDOK)
            return;
        name = dlg.m_Text;
        GroupXml* first = nullptr;
        {
            QMutexLocker lock(&m_pGroups->GroupVect.GetLock());
            for (int i = 0; i < m_pGroups->GroupVect.GetCount() && !first; ++i)
                if (m_pGroups->GroupVect.GetAt(i)->GroupName == name)
                    first = m_pGroups->GroupVect.GetAt(i);
        }
        // The first group with this name is the edited one, so there is nothing to change. If
        // another group comes first, or the name is empty and unused, the message appears and the
        // question is repeated.
        if (first == group)
            return;
        if (!first && !name.isEmpty())
            break;
        ShowMessageBox(this, g_strCommon.msgInvalidVal, g_strCommon.Title, MB_OK | MB_ICONERROR);
    }
    group->GroupName = name;
    {
        // The row is replaced at the same index, which keeps rows and vector aligned, and the new
        // item must carry the group pointer again for GroupAt. Signals and repainting are held
        // back so that the gap in between is not seen.
        const QSignalBlocker quiet(m_pList);
        m_pList->setUpdatesEnabled(false);
        delete m_pList->takeItem(row);
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(group));
        m_pList->insertItem(row, item);
        m_pList->setUpdatesEnabled(true);
    }
    SelectRow(row);
}
