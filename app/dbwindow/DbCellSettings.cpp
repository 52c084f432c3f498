// The cell settings commands: the speed dialog for the item the user looks at, and the static
// cell that conditions the online collection of its whole machine.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/DbGraphWnd.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbTransaction.h"
#include "dialogs/SetSpeedDlg.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

#include <cfloat>

using namespace platform::ui;

// The focus may sit on the tree's place itself or on a widget nested inside it, and both count.
// With no focused widget in the application the answer is false.
bool CDBChild::IsTreeFocused() const {
    QWidget* focus = QApplication::focusWidget();
    QWidget* tree = GetTreePlace();
    return tree && focus && (focus == tree || tree->isAncestorOf(focus));
}

void CDBChild::OnSetSpeed() {
    // Taken once at the start, because it decides twice: a focused tree bypasses the spectrum
    // window here and the active graph window below.
    const bool treeFocused = IsTreeFocused();
    // A spectrum window proposes the speed from its own cursor or record.
    if (!treeFocused && g_UserAccounts.CanEditData())
        if (auto* spectrum = dynamic_cast<GraphWnd_Spec*>(GetActiveGraphWindow())) {
            spectrum->EnterSpeed();
            return;
        }
    // A user without the right to edit skips the spectrum branch above and ends here, so both ways
    // are guarded.
    if (!CheckCanEditData(this))
        return;
    // These starting values reach the dialog unchanged when the item comes from the tree: DBL_MAX
    // as speed, -1 as record and the current time. Only a graph window is asked for its own.
    double speedHz = DBL_MAX;
    int recordId = -1;
    double t = GetLocalTimeMs();
    I_DB_TreeItem* item = nullptr;
    IDbGraphWnd* graph = treeFocused ? nullptr : GetActiveGraphWindow();
    if (graph) {
        item = graph->GetActiveDataCell();
        graph->GetCurrentRecordInfo(recordId, speedHz, t);
    } else {
        // Exactly one selected item is accepted; none or several leave the item null, and the
        // command ends without a dialog.
        std::vector<I_DB_TreeItem*> items;
        GetSelectedTreeItems(items);
        if (items.size() == 1)
            item = items.front();
    }
    if (!item)
        return;
    // The interval reaches one second to each side of the time in milliseconds: 5000 gives 4000 to
    // 6000.
    CSetSpeedDlg dlg(item, speedHz, recordId, t - 1000.0, t + 1000.0, this);
    dlg.DoModal();
}

// Returns -1 when the cell is null or belongs to no machine, 0 when the user declines, otherwise
// the number of cells changed and stored, which may also be 0.
int CDBChild::SetMachineConditionCell(CDataCell* cell) {
    CBranch* machine = cell ? cell->GetMachine() : nullptr;
    if (!machine)
        return -1;
    std::vector<CDataCell*> cells;
    machine->CollectCells(cells);
    const QString question = QStringLiteral(
        "This data cell will be set as the \"Machine Running\" control cell for the entire machine. \n"
        "All cells below this machine will only store data if the control cell has values above the "
        "threshold value. \n\nDo you really wish to condition the collection in the machine on this cell ?");
    if (ShowMessageBox(this, question, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // Stored here, so that the count never holds a change lost at the database's closing.
    int count = 0;
    // Opened only after the question is answered, so it does not span the wait for the user; it
    // covers all the inserts of the loop and ends with the function.
    CDbTransaction transaction(cell->GetDb());
    // The order of the tests matters: the chosen cell is never conditioned on itself, and a row is
    // written only if the cell took the condition. Of five cells, with the chosen one among them
    // and one that refuses, three are counted.
    for (CDataCell* other : cells)
        if (other->GetId() != cell->GetId() && other->SetMachineCondition(cell) && other->InsertIntoDb())
            ++count;
    return count;
}

void CDBChild::OnSetAsMachineCondition() {
    if (!GetTree())
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    CDataCell* cell = cells.size() == 1 ? cells.front() : nullptr;
    if (!cell || !cell->IsStatic() || !dynamic_cast<CDataCellStatic*>(cell)) {
        ShowMessageBox(this, QStringLiteral("Please select only one static Data Cell!"), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    const int count = SetMachineConditionCell(cell);
    if (count < 0) {
        ShowMessageBox(this, QStringLiteral("Set cell as Mach. Condition failed!"), g_strCommon.Warning,
                       MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(this,
                   QStringLiteral("Set cell as Mach.  Condition. Cell was sucessfull for ") +
                       FormatIntGrouped(count) + QStringLiteral(" data cells."),
                   g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}
