#include "controls/ItemIdTAndTypeDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr int IDC_ITEM_ID_LABEL = 1896;
constexpr int IDC_ITEM_ID = 1895;
constexpr int IDC_ITEM_TYPE_FRAME = 1897;
constexpr int IDC_ITEM_TREE = 1265;
constexpr int IDC_ITEM_CELL = 1266;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems684[] = {
    {IDC_ITEM_ID_LABEL, ControlKind::Static, kShown, 7, 7, 103, 8, "Item ID:"},
    {IDC_ITEM_ID, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 17, 103, 14, ""},
    {IDC_ITEM_TYPE_FRAME, ControlKind::GroupBox, kShown, 7, 38, 103, 42, "Item Type"},
    {IDC_ITEM_TREE, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 50, 90, 10,
     "Tree Item"},
    {IDC_ITEM_CELL, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 14, 64, 90, 10, "Data Cell"},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 7, 99, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 60, 99, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate684{"Dinf Item by ID", 0, 117, 120, "MS Shell Dlg", 8, kItems684};

bool IsRadioChecked(const ItemIdTAndTypeDlg* dialog, int id) {
    return IsButtonChecked(qobject_cast<QRadioButton*>(dialog->GetDlgItem(id)));
}

} // namespace

ItemIdTAndTypeDlg::ItemIdTAndTypeDlg(int32_t itemId, int32_t itemType, QWidget* parent)
    : Dialog(&kTemplate684, parent), m_ItemId(itemId), m_ItemType(itemType) {}

ItemIdTAndTypeDlg::~ItemIdTAndTypeDlg() = default;

void ItemIdTAndTypeDlg::GetTypeAndId(int32_t& type, int32_t& id) const {
    type = m_ItemType;
    id = m_ItemId;
}

bool ItemIdTAndTypeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strTreeFilterDlg.FindItemById);
    SetDialogItemText(this, IDC_ITEM_ID_LABEL, g_strCommon.ItemID);
    SetDialogItemText(this, IDC_ITEM_TYPE_FRAME, g_strCommon.ItemType);
    SetDialogItemText(this, IDC_ITEM_TREE, g_strCommon.TreeItem);
    SetDialogItemText(this, IDC_ITEM_CELL, g_strCommon.DataCell);
    SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ITEM_TREE)), m_ItemType == 1);
    SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ITEM_CELL)), m_ItemType == 2);
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ITEM_ID));
    edit->setText(FormatIntGrouped(m_ItemId));
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

void ItemIdTAndTypeDlg::OnOK() {
    QString text;
    GetDialogItemText(this, IDC_ITEM_ID, text);
    m_ItemId = TextToInt(text);
    const bool tree = IsRadioChecked(this, IDC_ITEM_TREE);
    const bool cell = IsRadioChecked(this, IDC_ITEM_CELL);
    m_ItemType = tree && !cell ? 1 : cell && !tree ? 2 : 0;
    EndDialog(IDOK);
}
