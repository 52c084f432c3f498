// New data cells by type and the storing step that every way of creating cells ends in.
#include "app/dbwindow/DbNewCells.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/MyTree.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <array>

namespace {

struct CreateCommand {
    uint32_t id;
    int32_t dataType;
};

// The typed create commands and the type each makes; the text cell (34149) has its own
// command.
constexpr std::array<CreateCommand, 45> kCreateCommands{{
    {34053, 23}, {32886, 1},  {32888, 7},  {32890, 9},  {32903, 8},  {32904, 10}, {32902, 2},  {34559, 48},
    {32898, 14}, {32892, 12}, {34168, 27}, {32895, 6},  {32896, 15}, {34485, 44}, {34486, 45}, {32897, 13},
    {34176, 29}, {34613, 50}, {34550, 47}, {33843, 18}, {32894, 4},  {32899, 22}, {32901, 30}, {34380, 33},
    {32900, 17}, {32905, 5},  {34425, 34}, {34167, 26}, {33775, 16}, {33976, 21}, {34058, 24}, {34360, 31},
    {33966, 20}, {33918, 19}, {34264, 32}, {34429, 35}, {34439, 40}, {34441, 41}, {34440, 42}, {34433, 36},
    {34438, 37}, {34435, 38}, {34437, 39}, {34526, 28}, {34527, 46},
}};

constexpr int32_t kTextCellType = 25;

// The cell hung into its parent's children and shown; without a tree window it is only hung
// in, so that the tree owns it either way.
void ShowNewCell(CMyTree* tree, CDataCell* cell) {
    if (tree) {
        tree->AttachNewItem(cell);
        return;
    }
    I_TreeItem* parent = cell->GetParent();
    I_DB_TreeItem* dbParent = parent ? parent->AsDbItem() : nullptr;
    if (dbParent)
        dbParent->InsertChildSorted(cell);
}

// A cell that the database holds a row of but that is not shown: its row goes with it. Should
// even that fail, the database's cell map still points at it, so it is left alive.
void DropStoredCell(std::unique_ptr<CDataCell> cell) {
    I_Db* db = cell->GetDb();
    CDataCell* raw = cell.release();
    if (db)
        db->DeleteCell(raw);
}

// Stores the copy (which creates its row) and shows it; a copy the database refuses is deleted.
bool StoreAndShowCopy(std::unique_ptr<CDataCell> copy, CMyTree* tree, std::vector<CDataCell*>& copies) {
    if (!copy->InsertIntoDb())
        return false;
    CDataCell* shown = copy.release();
    ShowNewCell(tree, shown);
    copies.push_back(shown);
    return true;
}

} // namespace

int32_t CellTypeOfCreateCommand(uint32_t id) {
    const auto it = std::find_if(kCreateCommands.begin(), kCreateCommands.end(),
                                 [id](const CreateCommand& c) { return c.id == id; });
    return it != kCreateCommands.end() ? it->dataType : 0;
}

bool CreateCellsForOtherInputs(CDataCell* cell, CMyTree* tree, std::vector<CDataCell*>& copies) {
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point || (point->GetType() != BRANCH_POINT_2D && point->GetType() != BRANCH_POINT_3D))
        return false;
    const bool threeAxes = point->GetType() == BRANCH_POINT_3D;
    // Every copy is made before anything changes, so that a failed one changes nothing.
    std::vector<std::unique_ptr<CDataCell>> made;
    for (int i = 0; i < (threeAxes ? 2 : 1); ++i) {
        std::unique_ptr<CDataCell> copy(cell->CloneInto(cell->GetDb(), point, false));
        if (!copy)
            return false;
        made.push_back(std::move(copy));
    }
    // The inputs' letters, in the order of their channel positions (2, 3 or 4, 5, 6).
    const QString letters = threeAxes ? QStringLiteral("XYZ") : QStringLiteral("AB");
    const int32_t firstPosition = threeAxes ? 4 : 2;
    const QString name = cell->GetName();
    cell->SetChannelPosition(firstPosition, 0);
    cell->SetName(name + u' ' + letters[0]);
    cell->InsertIntoDb();
    for (size_t i = 0; i < made.size(); ++i) {
        made[i]->SetChannelPosition(firstPosition + int32_t(i) + 1, 0);
        made[i]->SetName(name + u' ' + letters[qsizetype(i) + 1]);
        StoreAndShowCopy(std::move(made[i]), tree, copies);
    }
    return true;
}

std::vector<CBranch*> CDBChild::GetSelectedBranches() const {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    std::vector<CBranch*> branches;
    for (I_DB_TreeItem* item : items)
        if (item && item->GetItemKind() == TREE_ITEM_BRANCH)
            if (auto* branch = dynamic_cast<CBranch*>(item))
                branches.push_back(branch);
    return branches;
}

// One new cell of the type under every selected branch, named after the type; empty after a
// refused right or without a branch.
static std::vector<std::unique_ptr<CDataCell>> NewCellsUnderBranches(CDBChild* window, int32_t dataType) {
    std::vector<std::unique_ptr<CDataCell>> cells;
    if (!CheckCanEditTree(window) || !window->GetDb())
        return cells;
    for (CBranch* branch : window->GetSelectedBranches()) {
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(dataType, window->GetDb(), branch));
        if (!cell)
            continue;
        cell->SetDefaultName();
        cells.push_back(std::move(cell));
    }
    return cells;
}

void CDBChild::OnAddCellOfType(int32_t dataType) {
    std::vector<std::unique_ptr<CDataCell>> cells = NewCellsUnderBranches(this, dataType);
    if (!cells.empty())
        EditAndStoreNewCells(std::move(cells));
}

void CDBChild::OnAddCellCmd(uint32_t id) {
    if (const int32_t type = CellTypeOfCreateCommand(id))
        OnAddCellOfType(type);
}

void CDBChild::OnAddTextCell() {
    std::vector<std::unique_ptr<CDataCell>> cells = NewCellsUnderBranches(this, kTextCellType);
    if (cells.empty() || m_pDb->IsViewOnly())
        return;
    for (std::unique_ptr<CDataCell>& cell : cells) {
        if (!cell->InsertIntoDb())
            continue;
        ShowNewCell(GetTreeWindow(), cell.release());
    }
}

bool CDBChild::EditAndStoreNewCells(std::vector<std::unique_ptr<CDataCell>> cells) {
    if (!m_pDb || m_pDb->IsViewOnly())
        return false;
    // Nothing to edit: no dialog.
    if (cells.empty())
        return true;
    std::vector<CDataCell*> batch;
    for (const auto& cell : cells)
        batch.push_back(cell.get());
    bool copyToAllInputs = false;
    if (!EditNewCellsInDialog(batch, copyToAllInputs))
        return false;

    bool result = true;
    CMyTree* tree = GetTreeWindow();
    std::vector<CDataCell*> shown;
    for (std::unique_ptr<CDataCell>& cell : cells) {
        // The dialog's store made the row; a cell still without one is not shown.
        if (!cell->IsStored()) {
            cell.reset();
            result = false;
            continue;
        }
        if (!cell->InsertIntoDb()) {
            DropStoredCell(std::move(cell));
            result = false;
            continue;
        }
        CDataCell* raw = cell.release();
        ShowNewCell(tree, raw);
        shown.push_back(raw);
    }
    if (copyToAllInputs) {
        std::vector<CDataCell*> copies;
        for (CDataCell* cell : shown)
            CreateCellsForOtherInputs(cell, tree, copies);
        shown.insert(shown.end(), copies.begin(), copies.end());
    }
    AddCellsToMatchingRoutes(shown);
    if (g_UserGlobalSettings.SelItems && GetTree() && !shown.empty())
        GetTree()->SelectNewItems(std::vector<I_DB_TreeItem*>(shown.begin(), shown.end()), true);
    return result;
}

bool CDBChild::EditNewCellsInDialog(const std::vector<CDataCell*>& cells, bool& copyToAllInputs) {
    CDataCellDlg dialog(this, cells, nullptr);
    const bool ok = dialog.DoModal() == platform::ui::IDOK;
    copyToAllInputs = ok && dialog.m_copyToAllInputs;
    return ok;
}
