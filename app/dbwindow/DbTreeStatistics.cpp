// The tree statistics: what lies at and below one selected tree item, counted and shown as text.
#include "app/dbwindow/DbTreeStatistics.h"

#include "app/DbChild.h"
#include "controls/TxtLogDlg.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

// Depth first: a branch counts itself, then its children add to the same stats. What the children
// return is ignored, so a cell that could not be counted does not turn its branch's result to
// false. A machine branch holding one point branch with two readable static cells gives 2
// branches, 1 machine, 1 point and 2 data cells.
bool CountTreeStatistics(I_TreeItem* item, TreeStatistics& stats) {
    if (auto* branch = dynamic_cast<CBranch*>(item)) {
        ++stats.branches;
        const int32_t type = branch->GetType();
        if (type == BRANCH_MACHINE)
            ++stats.machines;
        if (type == BRANCH_POINT_1D || type == BRANCH_POINT_2D || type == BRANCH_POINT_3D)
            ++stats.points;
        for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
            CountTreeStatistics(branch->GetChild(i), stats);
        return true;
    }
    // A null item fails both casts and ends here with false.
    auto* cell = dynamic_cast<CDataCell*>(item);
    // The stored data is added first; a cell for which this fails is left out of the cell counts
    // as well.
    if (!cell || !stats.AddCellValues(cell))
        return false;
    ++stats.dataCells;
    // The first matching kind wins, so the four kinds always add up to dataCells.
    if (cell->IsStatic())
        ++stats.staticCells;
    else if (cell->IsDynamic())
        ++stats.dynamicCells;
    else if (cell->IsBinType())
        ++stats.binaryCells;
    else
        ++stats.otherCells;
    return true;
}

QString FormatTreeStatistics(const TreeStatistics& s) {
    const QString eol = QStringLiteral("\r\n");
    QString text = QStringLiteral("Branch: ") + FormatIntGrouped(s.branches) + eol;
    text += QStringLiteral("       Machine - ") + FormatIntGrouped(s.machines) + eol;
    text += QStringLiteral("       Meas. point - ") + FormatIntGrouped(s.points) + eol + eol;
    text += QStringLiteral("Data Cell: ") + FormatIntGrouped(s.dataCells) + eol;
    const struct {
        const char* label;
        int32_t cells;
        int32_t data;
    } kinds[] = {{"       Static - ", s.staticCells, s.staticValues},
                 {"       Dynamic - ", s.dynamicCells, s.dynamicRecords},
                 {"       Binary - ", s.binaryCells, s.binaryItems},
                 {"       Other - ", s.otherCells, s.otherItems}};
    // Three static cells with 12 values give "Static - 3 (12)": cells first, their stored data in
    // brackets.
    for (const auto& kind : kinds)
        if (kind.cells > 0)
            text += QString::fromLatin1(kind.label) + FormatIntGrouped(kind.cells) + QStringLiteral(" (") +
                    FormatIntGrouped(kind.data) + QStringLiteral(")") + eol;
    return text;
}

void CDBChild::OnTreeStatistics() {
    if (!GetTree())
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    if (items.size() != 1) {
        ShowMessageBox(this, QStringLiteral("Please select only one tree item"), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    TreeStatistics stats;
    {
        WaitCursor wait;
        // The result is not needed: an item that is not counted leaves the totals at zero, and the
        // text shows that.
        CountTreeStatistics(items.front(), stats);
    }
    TxtLogDlg dlg(QStringLiteral("Database Info"), FormatTreeStatistics(stats), this);
    dlg.DoModal();
}
