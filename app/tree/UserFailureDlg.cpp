#include "app/tree/UserFailureDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/OneParamDlg.h"
#include "controls/ZebraList.h"
#include "core/NumberText.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "platform/ui/MessageBox.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// Where a name goes: before the first failure whose name is not less than it.
template <class Less>
size_t InsertPosition(const std::vector<UserFailureRec>& list, const QString& name, Less less) {
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const UserFailureRec& f) { return !less(f.Name, name); });
    return size_t(at - list.begin());
}

} // namespace

BEGIN_MESSAGE_MAP(UserFailureDlg, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_EDIT, OnEdit)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_LVN_ITEMCHANGED(IDC_LIST, UpdateButtons)
END_MESSAGE_MAP()

const DialogTemplate* UserFailureDlg::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_LIST_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 186, 160, ""},
        {IDC_ADD, ControlKind::PushButton, kTab, 200, 7, 50, 14, "Add"},
        {IDC_EDIT, ControlKind::PushButton, kTab, 200, 25, 50, 14, "Edit"},
        {IDC_DELETE, ControlKind::PushButton, kTab, 200, 43, 50, 14, "Delete"},
        {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 200, 135, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, kTab, 200, 153, 50, 14, "Cancel"},
    };
    static constexpr DialogTemplate kTemplate{"Failures", 0, 257, 174, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

UserFailureDlg::UserFailureDlg(I_Db* db, QWidget* parent) : Dialog(Template(), parent), m_pDb(db) {}

bool UserFailureDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!m_pDb)
        return true;
    SetWindowText(g_strCommon.Failures);
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(IDC_EDIT), g_strCommon.Edit);
    SetWindowTextOf(GetDlgItem(IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    m_pDb->GetUserFailures(m_Failures, true);
    RECT frame;
    if (!m_pList && GetDialogItemRect(this, IDC_LIST_FRAME, frame)) {
        m_pList = CreateZebraList(this, frame, false, IDC_LIST);
        if (m_pList) {
            // The rows in the list colour set; the selection stays visible without the focus.
            auto* cells = new ZebraCellDelegate(m_pList, [](int row, int, QStyleOptionViewItem& option) {
                ApplyListColours(option, row, false);
                option.palette.setColor(QPalette::Inactive, QPalette::Highlight, GetListColourSet().clrSelBk);
            });
            cells->SetGridLines(true);
            m_pList->setItemDelegate(cells);
            m_pList->header()->setSectionsClickable(false);
            m_pList->header()->setStretchLastSection(false);
            m_pList->setHeaderLabels({QStringLiteral("#"), g_strCommon.Name});
            const std::vector<int> widths = ColumnWidthsFromFractions(frame.right - frame.left, {0.1, 0.9});
            m_pList->setColumnWidth(0, ColumnWidthAt(widths, 0));
            m_pList->setColumnWidth(1, ColumnWidthAt(widths, 1));
        }
    }
    FillList();
    UpdateButtons();
    if (m_pList)
        m_pList->setFocus(Qt::OtherFocusReason);
    return false;
}

void UserFailureDlg::FillList() {
    if (!m_pList)
        return;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    for (size_t i = 0; i < m_Failures.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, FormatIntGrouped(int32_t(i) + 1));
        item->setText(1, m_Failures[i].Name);
    }
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
}

void UserFailureDlg::UpdateButtons() {
    std::vector<int> rows;
    if (m_pList)
        GetSelectedItems(m_pList, rows);
    EnableDialogItem(this, IDC_EDIT, rows.size() == 1);
    EnableDialogItem(this, IDC_DELETE, !rows.empty());
}

void UserFailureDlg::SelectAndShow(int row) {
    if (!m_pList)
        return;
    ClearListSelection(m_pList);
    SelectListItem(m_pList, row);
    m_pList->setFocus(Qt::OtherFocusReason);
}

bool UserFailureDlg::AskForName(const QString& caption, QString& name) {
    for (;;) {
        OneParam2Dlg prompt(caption, name, this);
        if (prompt.DoModal() != IDOK)
            return false;
        name = prompt.m_Text;
        const QString* warning = nullptr;
        if (name.size() <= kMinNameLength)
            warning = &g_strCommon.msgNameIsTooShort;
        else if (std::any_of(m_Failures.begin(), m_Failures.end(),
                             [&name](const UserFailureRec& f) { return f.Name == name; }))
            warning = &g_strCommon.msgNameAlrdExist;
        if (!warning)
            return true;
        ShowMessageBox(this, *warning, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
}

void UserFailureDlg::OnAdd() {
    QString name;
    if (!AskForName(g_strCommon.msgEnterNewName, name))
        return;
    UserFailureRec failure;
    failure.Name = name;
    const size_t at = InsertPosition(
        m_Failures, name, [](const QString& a, const QString& b) { return CompareTextsForSort(a, b) < 0; });
    m_Failures.insert(m_Failures.begin() + std::ptrdiff_t(at), failure);
    FillList();
    SelectAndShow(int(at));
}

void UserFailureDlg::OnEdit() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.size() != 1 || rows.front() >= int(m_Failures.size()))
        return;
    QString name = m_Failures[size_t(rows.front())].Name;
    if (!AskForName(g_strCommon.msgEditName, name))
        return;
    UserFailureRec failure = m_Failures[size_t(rows.front())];
    m_Failures.erase(m_Failures.begin() + rows.front());
    failure.Name = name;
    // The rename places by code units, not as the add does.
    const size_t at =
        InsertPosition(m_Failures, name, [](const QString& a, const QString& b) { return a < b; });
    m_Failures.insert(m_Failures.begin() + std::ptrdiff_t(at), failure);
    FillList();
    SelectAndShow(int(at));
}

void UserFailureDlg::OnDelete() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    for (size_t k = rows.size(); k-- > 0;) {
        if (rows[k] >= int(m_Failures.size()))
            continue;
        m_Deleted.push_back(m_Failures[size_t(rows[k])]);
        m_Failures.erase(m_Failures.begin() + rows[k]);
    }
    FillList();
    UpdateButtons();
    if (m_pList)
        m_pList->setFocus(Qt::OtherFocusReason);
}

void UserFailureDlg::OnOK() {
    if (m_pDb) {
        m_pDb->DeleteUserFailures(m_Deleted);
        m_pDb->SaveUserFailures(m_Failures);
    }
    EndDialog(IDOK);
}
