/*
 * Ties a check box and two buttons to the readable values of one database. The check box and the
 * delete button call the database directly, while the export goes through Run, whose static
 * callback turns job->arg back into the dialog and calls the member function. That export clears
 * the old values and refills them cell by cell, reporting progress as it goes. The database
 * pointer is borrowed, and the handlers do nothing when it is null.
 */
#include "app/dbtools/ReadableStaticsDlg.h"
#include "app/dbtools/InfoSaveMessage.h"

#include "controls/DlgItemUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrReadableStaticsDlg.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/TreePaths.h"

#include <QCheckBox>

using namespace platform::ui;

namespace {

constexpr int IDC_ENABLE = 2062;
constexpr int IDC_EXPORT_ALL = 2063;
constexpr int IDC_DELETE_ALL = 2064;

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogItem kItems738[] = {
    {IDC_ENABLE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 7, 125, 10, "Enable"},
    {IDC_EXPORT_ALL, ControlKind::PushButton, kTab, 7, 28, 125, 14, "ExportAllDBStats"},
    {IDC_DELETE_ALL, ControlKind::PushButton, kTab, 7, 53, 125, 14, "DeleteTableContent"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 44, 85, 50, 14, "OK"},
};
constexpr DialogTemplate kTemplate738{"Readable Statics", 0, 139, 106, "MS Shell Dlg", 8, kItems738};

} // namespace

BEGIN_MESSAGE_MAP(CReadableStaticsDlg, Dialog)
ON_BN_CLICKED(IDC_ENABLE, OnEnableClicked)
ON_BN_CLICKED(IDC_EXPORT_ALL, OnExportAll)
ON_BN_CLICKED(IDC_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CReadableStaticsDlg::CReadableStaticsDlg(I_Db* db, QWidget* parent)
    : Dialog(&kTemplate738, parent), m_pDb(db) {}

bool CReadableStaticsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strReadableStaticsDlg& t = g_strReadableStaticsDlg;
    SetWindowText(t.Title);
    SetDialogItemText(this, IDC_ENABLE, t.Enable);
    SetDialogItemText(this, IDC_EXPORT_ALL, t.ExportAllDBStats);
    SetDialogItemText(this, IDC_DELETE_ALL, t.DeleteTableContent);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    // The null test comes first, so a dialog without a database shows the box unticked.
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENABLE)),
                     m_pDb && m_pDb->IsReadableStaticsEnabled() != 0);
    EnableDialogItem(this, IDC_EXPORT_ALL, true);
    EnableDialogItem(this, IDC_DELETE_ALL, true);
    return true;
}

void CReadableStaticsDlg::OnEnableClicked() {
    if (!m_pDb)
        return;
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENABLE));
    // The box has already toggled itself when the click arrives, so this is the wanted state and
    // its opposite is the stored one.
    const bool on = IsButtonChecked(box);
    // Not saved: the box shows what is stored.
    if (!TellInfoSave(this, m_pDb, m_pDb->SetReadableStaticsEnabled(on ? 1 : 0) == 1))
        SetButtonChecked(box, !on);
}

void CReadableStaticsDlg::OnDeleteAll() {
    if (m_pDb)
        m_pDb->ClearReadableValues();
}

void CReadableStaticsDlg::OnExportAll() {
    // The argument must be a CReadableStaticsDlg pointer, the type the callback casts back to; the
    // class has two bases, and a pointer to one of them may hold another address.
    Run(&CReadableStaticsDlg::ExportAllStatics, this, QString(), nullptr, false);
}

void CReadableStaticsDlg::ExportAllStatics(ProgressJob* job) {
    static_cast<CReadableStaticsDlg*>(job->arg)->ExportAllStatics();
}

void CReadableStaticsDlg::ExportAllStatics() {
    if (!m_pDb)
        return;
    // The loop below appends, so old rows have to go first or a second export would double them.
    m_pDb->ClearReadableValues();
    std::vector<CDataCell*> cells;
    if (I_DB_TreeItem* root = m_pDb->GetTreeRoot())
        CollectTreeCells(root, &cells);
    const int64_t n = static_cast<int64_t>(cells.size());
    // Without a tree root the list stays empty and the loop body, which divides by n, does not
    // run.
    for (int64_t i = 0; i < n; ++i) {
        CDataCell* cell = cells[i];
        // Whole percents over all cells, skipped ones included: three cells start at 0, 33 and 66.
        SetProgress(static_cast<double>(i * 100 / n));
        SetInfoText(GetTreeItemPath(cell, false));
        if (!cell->IsStatic() || cell->GetStatExport() != 2)
            continue;
        // Null for a cell that lacks the interface; it is tested before use below.
        auto* report = dynamic_cast<IReportStaticDataIf*>(cell);
        std::vector<MeasValue> values;
        // One transaction a cell: a row each would commit each, while other writers still get
        // their turn between cells.
        CDbTransaction scope(m_pDb);
        // Each cell gets its own slice of the bar. Of three cells, the second runs from 33 to 66
        // and the last ends at 100.
        if (report && report->GetStaticValues(values, 0))
            m_pDb->AppendReadableValues(cell, values, GetProgressWindow(), static_cast<double>(i * 100 / n),
                                        static_cast<double>((i + 1) * 100 / n), nullptr);
    }
}

bool ShowReadableStaticsDialog(I_Db* db, QWidget* parent) {
    // The dialog writes to the database, so one open for viewing only is turned away before
    // anything is shown.
    if (!db || db->IsViewOnly())
        return false;
    CReadableStaticsDlg dialog(db, parent);
    dialog.DoModal();
    return true;
}
