// The window's ways of adding branches: "Add" under the current branch, the bump-test point with
// one spectrum per axis, and the machine generation under the progress dialog.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "core/FormatString.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/cell/BumpTestDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeLookups.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinTypes.h"

#include <memory>

using namespace platform::ui;

namespace {

// Creates branches and their cells while keeping the tree in memory, the database and the tree
// widget in step. A branch is built unlinked, then linked under its parent and stored by one
// helper, which takes it out again if the store fails. The bump test clones one configured
// spectrum for the other axes and inserts the cells one by one. Machine generation hands its
// worker a job object that carries the input and the results, and the tree rows are added once Run
// has returned.
constexpr int32_t kExponentialWindow = 4;
constexpr int32_t kRmsDetection = 1;

// The item taken out of its parent again after its store failed; the caller deletes it.
void Unlink(I_Db* db, I_DB_TreeItem* parent, I_DB_TreeItem* item) {
    // The lock is held until the function returns. Callers unlink before the item is deleted,
    // because the parent would otherwise keep a pointer to a freed item.
    auto lock = db->LockTree();
    parent->RemoveChild(item);
}

// The five standard cells of a generated point, in their order, with their settings.
std::vector<std::unique_ptr<CDataCell>> MakeStandardCells(I_Db* db, CBranch* point) {
    // The cells are made for the point but neither linked nor stored here. The caller does both,
    // and any cell it does not release is deleted with the vector.
    std::vector<std::unique_ptr<CDataCell>> cells;
    const auto spectrum = [&](const QString& name, float low, float range, int32_t lines,
                              const k220::PhysicalUnit& unit) {
        auto cell = std::make_unique<CDataCellSpec>(db, point);
        cell->SetName(name);
        cell->SetFreqMin(low);
        cell->SetBandRange(range);
        cell->SetLines(lines);
        cell->SetUnit(unit);
        cells.push_back(std::move(cell));
    };
    const auto overall = [&](const QString& name, const k220::PhysicalUnit& unit, float low, float high) {
        auto cell = std::make_unique<CDataCellWideband>(db, point);
        cell->SetName(name);
        cell->SetDetectType(kRmsDetection);
        cell->SetUnit(unit);
        cell->SetFreqMin(low);
        cell->SetFreqMax(high);
        cell->SetDuration(1.f);
        cells.push_back(std::move(cell));
    };
    spectrum(g_strDb.Subtype_ISO_SPEC, 10.f, 1000.f, 1000, k220::UnitMmPerS);
    spectrum(g_strDb.Subtype_OVERALL_SPEC, 0.f, 25600.f, 6400, k220::UnitG);
    auto demod = std::make_unique<CDataCellEnvSpec>(db, point);
    demod->SetName(g_strDb.Subtype_DEMOD_FFT);
    demod->SetUnit(k220::UnitG);
    cells.push_back(std::move(demod));
    overall(g_strDb.Subtype_ISO_RMS, k220::UnitMmPerS, 10.f, 1000.f);
    overall(g_strDb.Subtype_BEARING_RMS, k220::UnitG, 500.f, 25600.f);
    return cells;
}

// What the generation's worker is given and gives back.
struct MachineGenerationJob {
    // The job lives on the stack of GenerateMachines, which reads made and failed after Run
    // returns, so the worker must be done by then.
    CDBChild* window = nullptr;
    I_Db* db = nullptr;
    CBranch* root = nullptr;
    int machines = 0;
    int points = 0;
    std::vector<CBranch*> made;
    bool failed = false;
};

// The branch is neither linked nor stored yet; LinkAndStore does both. An icon of 0 or less, as
// the bump test passes, leaves the icon that the constructor gave.
std::unique_ptr<CBranch> NewBranch(I_Db* db, I_DB_TreeItem* parent, int32_t type, const QString& name,
                                   int32_t icon) {
    auto branch = std::make_unique<CBranch>(db, parent, type);
    branch->SetName(name);
    if (icon > 0)
        branch->SetIconId(icon);
    return branch;
}

// The branch linked under its parent and stored; null (nothing left behind) when the store
// failed.
CBranch* LinkAndStore(I_Db* db, I_DB_TreeItem* parent, std::unique_ptr<CBranch> branch) {
    // Linking comes before storing, so a refused store has to undo the link while the branch still
    // exists; the unique_ptr deletes it on return.
    parent->InsertChildSorted(branch.get());
    if (!db->StoreBranch(branch.get())) {
        Unlink(db, parent, branch.get());
        return nullptr;
    }
    // From here the tree holds the branch, and the returned pointer is for use, not for deletion.
    return branch.release();
}

} // namespace

void CDBChild::OnAddTreeItem() {
    if (!CheckCanEditTree(this) || !m_pTree)
        return;
    if (CBranch* branch = m_pTree->AddBranchUnderCurrent())
        m_pTree->SelectItem(branch);
}

// Only the name and the channel position are set on the copy, so the source must be fully
// configured before the call. The copy reaches the insertion loop through cells; a missing source
// or a failed clone adds nothing to it.
CDataCell* CDBChild::AddBumpTestAxisCell(CDataCell* source, CBranch* point, const QString& suffix,
                                         int32_t position, std::vector<CDataCell*>& cells) {
    CDataCell* copy = source ? source->CloneInto(m_pDb, point, false) : nullptr;
    if (!copy)
        return nullptr;
    copy->SetName(g_strCommon.BumpTest + suffix);
    copy->SetChannelPosition(position, 0);
    cells.push_back(copy);
    return copy;
}

void CDBChild::OnAddBumpTest() {
    if (!CheckCanEditTree(this) || !m_pTree || !m_pDb)
        return;
    auto* parent = dynamic_cast<CBranch*>(m_pTree->GetCurrentDbItem());
    if (!parent) {
        ShowMessageBox(this, QStringLiteral("Branch was not selected!!"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    CBumpTestDlg dialog(parent, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog's dimension kind doubles as the branch type and later decides which axis cells
    // are made.
    const int32_t kind = dialog.GetDimensionKind();
    const int32_t hits = dialog.GetHits();
    std::unique_ptr<CBranch> made = NewBranch(m_pDb, parent, kind, dialog.GetName(), 0);
    made->SetBumpTestParams(true, hits, dialog.IsNegativeAveraging());
    CBranch* point = LinkAndStore(m_pDb, parent, std::move(made));
    if (!point)
        return;
    m_pTree->AddItemAndRedraw(point);

    auto spectrum = std::make_unique<CDataCellSpec>(m_pDb, point);
    const int range = dialog.GetRangeHz();
    const k220::PhysicalUnit unit = dialog.GetUnit();
    spectrum->SetBandRange(float(range));
    spectrum->SetFreqMin(float(dialog.GetMinFreqHz()));
    // Two lines for each hertz of range: a range of 500 gives 1000 lines, a spacing of 0.5 Hz.
    spectrum->SetLines(2 * range);
    spectrum->SetUnit(unit);
    spectrum->GetGraphView()->ViewUnit = unit;
    spectrum->SetWindowType(kExponentialWindow, 0);
    spectrum->SetAveragesCount(hits);

    // These are plain pointers for the loop below; the unique_ptr still owns the first one until
    // the clones have been taken from it.
    std::vector<CDataCell*> cells{spectrum.get()};
    const QString name = g_strCommon.BumpTest;
    // Each kind has channel positions of its own: 2 and 3 for two axes, 4 to 6 for three, 1 for a
    // single one.
    if (kind == BRANCH_POINT_2D) {
        spectrum->SetName(name + QStringLiteral("_A"));
        spectrum->SetChannelPosition(2, 0);
        AddBumpTestAxisCell(spectrum.get(), point, QStringLiteral("_B"), 3, cells);
    } else if (kind == BRANCH_POINT_3D) {
        spectrum->SetName(name + QStringLiteral("_X"));
        spectrum->SetChannelPosition(4, 0);
        AddBumpTestAxisCell(spectrum.get(), point, QStringLiteral("_Y"), 5, cells);
        AddBumpTestAxisCell(spectrum.get(), point, QStringLiteral("_Z"), 6, cells);
    } else {
        spectrum->SetName(name);
        spectrum->SetChannelPosition(1, 0);
    }
    spectrum.release();
    // The cells own themselves until the point takes them; a cell the database refused is
    // deleted and ends the command, so no cell is shown that the file lacks.
    for (size_t i = 0; i < cells.size(); ++i) {
        // If Y of three axes is refused, X stays under the point while Y and Z are deleted.
        CDataCell* cell = cells[i];
        if (!cell->InsertIntoDb()) {
            for (size_t k = i; k < cells.size(); ++k)
                delete cells[k];
            break;
        }
        point->InsertChildSorted(cell);
        m_pTree->AddItemAndRedraw(cell);
    }
    m_pTree->SelectItem(point);
}

// Returns false without a database, without a branch as the root, or when the worker reports a
// failed store. A machine count below 1 generates nothing and still returns true.
bool CDBChild::GenerateMachines(int machines, int points) {
    if (!m_pDb)
        return false;
    auto* root = dynamic_cast<CBranch*>(m_pDb->GetTreeRoot());
    if (!root)
        return false;
    // Expanded, so that the new machines get their rows.
    root->SetAuxIntB(1);
    MachineGenerationJob job;
    job.window = this;
    job.db = m_pDb;
    job.root = root;
    job.machines = machines;
    job.points = points;
    Run(&CDBChild::GenerateMachinesWorker, this, g_strCommon.Pellan_CreateMachines, &job, false);
    if (m_pTree) {
        // The worker changes only the tree's data; the widget gets its rows here, after the run.
        for (CBranch* machine : job.made)
            m_pTree->AddItem(machine);
        m_pTree->viewport()->update();
    }
    return !job.failed;
}

void CDBChild::GenerateMachinesWorker(ProgressJob* progressJob) {
    auto& job = *static_cast<MachineGenerationJob*>(progressJob->userData);
    I_Db* db = job.db;
    const int32_t machineIcon = GetDefaultBranchIcon(db, BRANCH_MACHINE);
    const int32_t pointIcon = GetDefaultBranchIcon(db, BRANCH_POINT_1D);
    job.window->SetProgress(0);
    if (job.machines < 1)
        return;
    // With no points this is 0, but then the inner loop, the only place that divides by it, does
    // not run.
    const double total = double(job.machines) * double(job.points);
    CDbTransaction transaction(db);
    for (int i = 1; i <= job.machines; ++i) {
        CBranch* machine = LinkAndStore(
            db, job.root,
            NewBranch(db, job.root, BRANCH_MACHINE,
                      FormatString(QStringLiteral("%s%d"), g_strCommon.Pellan_CreateMachines_Mach, i),
                      machineIcon));
        if (!machine) {
            job.failed = true;
            return;
        }
        job.made.push_back(machine);
        for (int j = 1; j <= job.points; ++j) {
            // The share of points finished before this one: with 2 machines of 5 points, the third
            // point of the second machine gives (2 + 5) * 100 / 10 = 70.
            job.window->SetProgress(double((j - 1) + job.points * (i - 1)) * 100.0 / total);
            CBranch* point = LinkAndStore(
                db, machine,
                NewBranch(db, machine, BRANCH_POINT_1D,
                          FormatString(QStringLiteral("%s%d"), g_strCommon.Pellan_CreateMachines_Point, j),
                          pointIcon));
            if (!point) {
                job.failed = true;
                return;
            }
            for (std::unique_ptr<CDataCell>& cell : MakeStandardCells(db, point)) {
                // The cell is linked first and stored second, as in LinkAndStore. On failure it
                // must leave the point before the return, since the vector then deletes it along
                // with the cells not yet reached. After success, release keeps the vector from
                // deleting what the point now holds.
                point->InsertChildSorted(cell.get());
                if (!cell->InsertIntoDb()) {
                    Unlink(db, point, cell.get());
                    job.failed = true;
                    return;
                }
                cell.release();
            }
        }
    }
}
