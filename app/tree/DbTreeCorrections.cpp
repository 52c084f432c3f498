// The database tree's corrections of what is stored with the readings of the selected cells:
// the machine speeds, set from the tree or scaled, and the time stamps, shifted.
#include "app/DbChild.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "app/tree/SetTreeSpeedDlg.h"
#include "controls/EditInput.h"
#include "controls/SmallDialogParts.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/server/DB_MySql.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>

using namespace platform::ui;

namespace {

// Every control is a visible child; kTab adds the stop for the Tab key. The second radio button
// goes without it, as the two buttons form one stop.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems776[] = {
    {CSetTreeSpeedDlg::IDC_TEXT, ControlKind::Static, kShown, 7, 7, 170, 10, ""},
    {CSetTreeSpeedDlg::IDC_ALL, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 22, 160,
     10, "all"},
    {CSetTreeSpeedDlg::IDC_UNSET_ONLY, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 14, 36, 160, 10,
     "without already defined speed"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 73, 54, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 127, 54, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate776{
    "Insert speed defined in a tree", 0, 184, 75, "MS Shell Dlg", 8, kItems776};

// Null both for a missing control and for one that is no button, so callers test the result once.
QAbstractButton* Button(const Dialog& dialog, int id) {
    return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
}

// Serves both speed commands: onlyUnset matters to setting the speeds, factor to scaling them. It
// lives on the stack of the command that starts the worker, so the run has to be over before that
// command returns.
struct SpeedJob {
    CDBTree* tree = nullptr;
    I_Db* db = nullptr;
    std::vector<CDataCell*> cells;
    bool onlyUnset = false;
    double factor = 1.0;
};

struct ShiftJob {
    CDBTree* tree = nullptr;
    double offsetS = 0;
    std::vector<CDataCell*> cells;
};

// The argument is untyped and the cast unchecked: this worker may be started only with a SpeedJob,
// ShiftWorker only with a ShiftJob.
void SetSpeedsWorker(ProgressJob* job) {
    auto* work = static_cast<SpeedJob*>(job->arg);
    work->db->SetCellSpeedsFromTree(work->tree->GetProgressWindow(), work->onlyUnset, work->cells);
}

void MultiplySpeedsWorker(ProgressJob* job) {
    auto* work = static_cast<SpeedJob*>(job->arg);
    work->db->ScaleCellSpeeds(work->tree->GetProgressWindow(), work->cells, work->factor);
}

// The tree itself is passed as the progress to report to, where the speed workers pass its
// progress window.
void ShiftWorker(ProgressJob* job) {
    auto* work = static_cast<ShiftJob*>(job->arg);
    CDBTree::ShiftReadingTimes(work->tree, work->offsetS, work->cells);
}

} // namespace

CSetTreeSpeedDlg::CSetTreeSpeedDlg(QWidget* parent) : Dialog(&kTemplate776, parent) {}

// The base class runs first, and the controls are looked up only after it. Each is tested before
// use, so one missing from the template is skipped.
bool CSetTreeSpeedDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strTreePopup.SetSpeedAccordingToATree);
    if (QWidget* text = GetDlgItem(IDC_TEXT))
        SetWindowTextOf(text, g_strTreePopup.SetSpeed);
    if (QAbstractButton* all = Button(*this, IDC_ALL))
        all->setText(g_strTreePopup.SetSpeed_AllReadings);
    if (QAbstractButton* unset = Button(*this, IDC_UNSET_ONLY)) {
        unset->setText(g_strTreePopup.SetSpeed_WithUndefinedSpeedOnly);
        // The narrower choice is preselected, so pressing OK at once asks only for readings
        // without a speed.
        unset->setChecked(true);
    }
    SetOkCancelTexts(*this);
    return true;
}

// The choice is copied to the member before the base class ends the dialog, because the caller
// reads the member and not the button. A missing button counts as not chosen.
void CSetTreeSpeedDlg::OnOK() {
    QAbstractButton* all = Button(*this, IDC_ALL);
    m_bAllReadings = all && all->isChecked() ? 1 : 0;
    Dialog::OnOK();
}

// Brings the views in line after stored speeds changed: graphs and data list of the owner window,
// then the severities of the whole tree. The last step needs a root that is a branch and is
// skipped otherwise; it does not depend on the owner.
void CDBTree::RefreshAfterSpeedChange() {
    if (m_pOwner) {
        m_pOwner->UpdateAllGraphs(1, 1);
        if (CLBDataList* list = m_pOwner->GetDataList())
            list->Reload();
    }
    if (auto* root = dynamic_cast<CBranch*>(m_pRoot))
        RecomputeSubtreeSeverity(root);
}

void CDBTree::OnSetSpeedsFromTree() {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    // The values follow the order of the struct's fields, so a field added in the middle shifts
    // them.
    SpeedJob job{this, db, {}, false, 1.0};
    CollectSelectedCells(job.cells);
    CSetTreeSpeedDlg dlg(this);
    if (dlg.DoModal() == IDCANCEL)
        return;
    // The dialog offers "all" and the job wants the opposite, hence the comparison with 0.
    job.onlyUnset = dlg.m_bAllReadings == 0;
    Run(&SetSpeedsWorker, &job, g_strCommon.SetSpeed, nullptr, false);
    RefreshAfterSpeedChange();
}

// Scales the stored speeds of the selected cells by a factor the user types, starting from 1.
void CDBTree::OnMultiplySpeeds() {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    SpeedJob job{this, db, {}, false, 1.0};
    CollectSelectedCells(job.cells);
    QString text = FormatValueText(1.0, 10);
    for (;;) {
        if (!PromptForText(this, g_strCommon.MultiplySpeed, text, 50))
            return;
        // Zero, negative numbers and text that is no number bring the prompt back with the typed
        // text still in it. NaN is refused too, since it is not greater than 0. A factor of 0
        // would wipe out the speeds for good, as no later factor could restore them.
        if (ParseDoubleText(text, job.factor) && job.factor > 0)
            break;
        ShowMessageBox(this, g_strCommon.InvalidValue, g_strCommon.Info, MB_OK | MB_ICONERROR);
    }
    Run(&MultiplySpeedsWorker, &job, g_strCommon.MultiplySpeed, nullptr, false);
    RefreshAfterSpeedChange();
}

// The offset is in seconds and may be negative, which moves readings back. Unlike the speed
// factor, text that is no number ends the command without a message.
void CDBTree::OnShiftDates() {
    QString text = QStringLiteral("0");
    if (!PromptForText(this, QStringLiteral("Set offset(sec)"), text, 50))
        return;
    ShiftJob job{this, 0, {}};
    if (!ParseDoubleText(text, job.offsetS))
        return;
    CollectSelectedCells(job.cells);
    Run(&ShiftWorker, &job, QStringLiteral("Shifting..."), nullptr, false);
}

void CDBTree::ShiftReadingTimes(CProgress* progress, double offsetS, const std::vector<CDataCell*>& cells) {
    const int64_t count = int64_t(cells.size());
    // Times are kept in milliseconds, so an offset of 1.5 s becomes 1500.
    const double offsetMs = offsetS * 1000.0;
    for (int64_t i = 0; i < count; ++i) {
        CDataCell* cell = cells[size_t(i)];
        progress->SetInfoTextF(QStringLiteral("%d/%d - %s"), int(i), int(count), GetTreeItemPath(cell, true));
        progress->SetProgressStep(i, count);
        // The class and the cell's own answer both have to say static; a cell that is neither
        // static nor dynamic is passed over.
        if (auto* statics = dynamic_cast<CDataCellStatic*>(cell); statics && cell->IsStatic()) {
            I_Db* db = cell->GetDb();
            std::vector<MeasValue> values;
            // A list that can't be read must not replace what is stored.
            if (!db || !db->ReadStaticValues(cell, values))
                continue;
            for (MeasValue& value : values)
                SetRecordTimeMs(value, GetRecordTimeMs(value) + offsetMs);
            // A static cell's readings are written back as one list, so all of them are shifted in
            // memory before this single call.
            statics->StoreStaticValues(values, nullptr, 0, 100);
        } else if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell); dynamic && cell->IsDynamic()) {
            // Dynamic records are changed one by one through their ids, without loading their
            // data. Each new time is worked out from the index read beforehand, so the writes do
            // not affect the times still to come.
            std::unique_ptr<DynRecordIndexEntry[]> entries;
            uint64_t n = 0;
            if (!dynamic->GetRecordIndex(entries, n, nullptr, 0, 100))
                continue;
            for (uint64_t k = 0; k < n; ++k)
                dynamic->SetDynRecordTimeMs(entries[k].Id,
                                            FileTimeToMsExact(entries[k].Header.Time) + offsetMs);
        }
    }
}

// Does nothing for other kinds of database. The wait cursor's block ends before the message, so
// the user does not answer it under an hourglass.
void CDBTree::OnChangeTimestampPrecision() {
    // Only a MySQL database keeps time stamps of whole seconds.
    auto* mysql = dynamic_cast<DB_MySql*>(GetDb());
    if (!mysql)
        return;
    bool ok = false;
    {
        platform::ui::WaitCursor wait;
        ok = mysql->UpgradeTimestampColumns(3);
    }
    if (ok)
        ShowMessageBox(this, QStringLiteral("Changing TIMESTAMP precision was successful"), g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(this, QStringLiteral("Changing TIMESTAMP precision failed!"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
}
