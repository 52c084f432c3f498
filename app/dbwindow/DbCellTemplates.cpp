// New data cells from the database's templates and from the frame's predefined measurements.
#include "app/DbChild.h"
#include "app/FramePresets.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFirstTemplateId = 33452;
// The window takes the template commands of indexes 0 to 50.
constexpr uint32_t kLastTemplateIndex = 50;

// The block as stored: the type code (32-bit, little-endian) first.
MeasParamBlock BlockOf(const uint8_t* data) {
    MeasParamBlock block{};
    std::memcpy(block.data(), data, block.size());
    return block;
}

int32_t TypeCodeOf(const MeasParamBlock& block) {
    return int32_t(uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                   uint32_t(block[3]) << 24);
}

// A cell of the block's type under every branch with the name and the block; the branches
// whose type is not built get none.
std::vector<std::unique_ptr<CDataCell>> CellsFromBlock(I_Db* db, const std::vector<CBranch*>& branches,
                                                       const QString& name, const MeasParamBlock& block) {
    std::vector<std::unique_ptr<CDataCell>> cells;
    for (CBranch* branch : branches) {
        std::unique_ptr<CDataCell> cell(CreateCellOfType(TypeCodeOf(block), db, branch));
        if (!cell)
            continue;
        cell->SetName(name);
        cell->SetMeasParamBlock(block);
        cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace

void CDBChild::OnAddCellFromTemplate(uint32_t id) {
    if (!CheckCanEditTree(this))
        return;
    const uint32_t index = id - kFirstTemplateId;
    if (id < kFirstTemplateId || index > kLastTemplateIndex || !m_pDb)
        return;
    const std::vector<SubTypeRec> templates = m_pDb->GetSubTypesCopy();
    if (index >= templates.size())
        return;
    AddCellsFromTemplate(templates[index].Id);
}

void CDBChild::AddCellsFromTemplate(int32_t templateId) {
    if (!m_pDb)
        return;
    const std::vector<CBranch*> branches = GetSelectedBranches();
    if (branches.empty())
        return;
    const std::vector<SubTypeRec> templates = m_pDb->GetSubTypesCopy();
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [templateId](const SubTypeRec& t) { return t.Id == templateId; });
    if (found == templates.end())
        return;
    std::vector<std::unique_ptr<CDataCell>> cells =
        CellsFromBlock(m_pDb, branches, found->Name, BlockOf(found->Data));
    for (const auto& cell : cells) {
        cell->SetSubType(found->Id);
        cell->ApplySubtypeParams(found->Id);
    }
    EditAndStoreNewCells(std::move(cells));
}

void CDBChild::OnAddPredefinedCell(uint32_t id) {
    if (!CheckCanEditTree(this) || !m_pDb)
        return;
    const std::vector<CBranch*> branches = GetSelectedBranches();
    CMainFrame* frame = GetMainFrame();
    if (branches.empty() || !frame)
        return;
    const CellPreset* preset = FindCellPreset(frame->GetCellPresets(), int(id));
    if (!preset)
        return;
    std::vector<std::unique_ptr<CDataCell>> cells =
        CellsFromBlock(m_pDb, branches, preset->name, BlockOf(preset->block.data()));
    if (!cells.empty())
        EditAndStoreNewCells(std::move(cells));
}
