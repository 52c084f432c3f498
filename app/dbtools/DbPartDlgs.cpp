/*
 * Runs three small database dialogs: the partition setup, the restore tools and the choice of a
 * partition to open. The setup and the choice copy their data into the controls in OnInitDialog
 * and back into members in OnOK, which closes the dialog only with a usable answer. The restore
 * tools work directly on the loaded cells of the database they were given and hand back nothing
 * but the dialog result.
 */
#include "app/dbtools/DbPartDlgs.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDbParts.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_PART_ENABLED = 2139;
constexpr int IDC_PART_SIZE = 2140;
constexpr int IDC_PART_SIZE_LABEL = 2141;
constexpr int IDC_RESET_DYN_HAS_DATA = 2155;
constexpr int IDC_PART_LIST = 1001;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17130[] = {
    {IDC_PART_ENABLED, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 7, 143, 10, "Enabled"},
    {IDC_PART_SIZE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 20, 40, 14, ""},
    {IDC_PART_SIZE_LABEL, ControlKind::Static, kShown, 54, 23, 96, 8, "SizeMB"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 27, 41, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 84, 41, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17130{"DB Partition Setup", 0, 165, 62, "MS Shell Dlg", 8, kItems17130};

constexpr DialogItem kItems749[] = {
    {IDC_RESET_DYN_HAS_DATA, ControlKind::PushButton, kTab, 7, 7, 104, 14, "Reset Dynamic Has Data"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 94, 82, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 149, 82, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate749{"DB Restore Tools", 0, 206, 103, "MS Shell Dlg", 8, kItems749};

// The "Open" button carries IDOK, so it ends in DbSelect_Part::OnOK, as a double click on a name
// does.
constexpr DialogItem kItems17129[] = {
    {IDC_PART_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 7, 7, 159, 201, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 173, 7, 88, 14, "Open"},
    {IDCANCEL, ControlKind::PushButton, kTab, 173, 195, 88, 14, "Close"},
};
constexpr DialogTemplate kTemplate17129{"Open database", 0, 275, 226, "MS Shell Dlg", 8, kItems17129};

} // namespace

// --- partitioning ---

BEGIN_MESSAGE_MAP(CDBPartitioningSetup, Dialog)
ON_BN_CLICKED(IDC_PART_ENABLED, OnEnabledClicked)
END_MESSAGE_MAP()

CDBPartitioningSetup::CDBPartitioningSetup(QWidget* parent) : Dialog(&kTemplate17130, parent) {}

bool CDBPartitioningSetup::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strDbParts.Title);
    SetDialogItemText(this, IDC_PART_ENABLED, g_strDbParts.Enabled);
    SetDialogItemText(this, IDC_PART_SIZE_LABEL, g_strDbParts.SizeMB);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    // The size is shown with digit grouping, so ParseIntText in OnOK has to accept that form: an
    // untouched edit comes back through it.
    SetDialogItemText(this, IDC_PART_SIZE, FormatIntGrouped(m_SizeMB));
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_PART_ENABLED)), m_Enabled);
    // Needs m_Enabled as the caller set it; from then on OnEnabledClicked keeps the size controls
    // in step.
    EnableSize();
    return true;
}

void CDBPartitioningSetup::EnableSize() {
    EnableDialogItem(this, IDC_PART_SIZE, m_Enabled);
    EnableDialogItem(this, IDC_PART_SIZE_LABEL, m_Enabled);
}

void CDBPartitioningSetup::OnEnabledClicked() {
    // The member follows every click, so after Cancel it may differ from what the caller set.
    // m_SizeMB changes only on an accepted OK.
    m_Enabled = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_PART_ENABLED)));
    EnableSize();
}

void CDBPartitioningSetup::OnOK() {
    m_Enabled = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_PART_ENABLED)));
    QString text;
    GetDialogItemText(this, IDC_PART_SIZE, text);
    int32_t size = 0;
    // 99 is refused and 100 passes. The check also applies while partitioning is off and the edit
    // is disabled. A refusal returns without EndDialog, so the dialog stays open with the typed
    // text.
    if (!ParseIntText(text, size) || size < 100) {
        ShowMessageBox(this, FormatString(g_strCommon.NotNumberFmt, text), g_strCommon.Error, MB_OK);
        return;
    }
    m_SizeMB = size;
    EndDialog(IDOK);
}

// --- restore tools ---

BEGIN_MESSAGE_MAP(DbRestoreToolsDlg, Dialog)
ON_BN_CLICKED(IDC_RESET_DYN_HAS_DATA, OnResetDynamicHasData)
END_MESSAGE_MAP()

DbRestoreToolsDlg::DbRestoreToolsDlg(I_Db* db) : Dialog(&kTemplate749, nullptr), m_pDb(db) {}

void DbRestoreToolsDlg::OnResetDynamicHasData() {
    if (!m_pDb)
        return;
    std::vector<CDataCell*> cells;
    // Only cells already loaded are reached, and among them only the dynamic ones lose the mark.
    m_pDb->CollectLoadedCells(cells);
    for (CDataCell* cell : cells)
        if (cell && cell->IsDynamic())
            cell->SetHasData(false);
    // The reset closes the dialog at once, with the same result as the OK button.
    EndDialog(IDOK);
}

// --- partition choice ---

DbSelect_Part::DbSelect_Part(const QStringList& names) : Dialog(&kTemplate17129, nullptr), m_Names(names) {}

bool DbSelect_Part::OnInitDialog() {
    Dialog::OnInitDialog();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_PART_LIST));
    // A copy is sorted, so m_Names keeps the caller's order. The stable sort leaves names that
    // differ only in case, such as "a" and "A", in the order given.
    QStringList sorted = m_Names;
    // A sorted list box orders without regard to case.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list->addItems(sorted);
    // The first row is selected before the handler is connected, so this selection does not run
    // it. An empty list selects nothing and is dealt with in OnOK.
    if (list->count() > 0)
        list->setCurrentRow(0);
    QObject::connect(list, &QListWidget::itemSelectionChanged, this,
                     [this, list] { EnableDialogItem(this, IDOK, !list->selectedItems().isEmpty()); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    list->setFocus(Qt::OtherFocusReason);
    // False follows the Win32 dialog convention: the focus has been set here and is not to be
    // moved to the default control.
    return false;
}

void DbSelect_Part::OnOK() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_PART_LIST));
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Select database to open"), g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The name is taken from the row's text, because row numbers follow the sorted copy and not
    // m_Names. Until an accepted choice m_Chosen stays empty, which is what GetChosenName gives
    // after Cancel.
    m_Chosen = selected.front()->text();
    EndDialog(IDOK);
}
