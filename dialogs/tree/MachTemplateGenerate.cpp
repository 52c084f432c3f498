// Generating a machine tree from the current template.
#include "dialogs/tree/MachTemplateDlg.h"

#include "controls/MyTree.h"
#include "controls/TreeHost.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMachineReport.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"

#include <QBuffer>
#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr int32_t kMachineType = 2;
constexpr int32_t kGroupType = 1;
constexpr int32_t kPointType = 3;

// What a measurement flag makes: the cell's class, its unit (table row, SI prefix), its band
// and its detection. The temperature cell keeps its class's unit and has no band.
struct CellRecipe {
    int flag;
    int32_t dataType;
    int32_t unit;
    int32_t prefix;
    float freqMin;
    float freqMax;
    int32_t detection;
};

constexpr int32_t kMetre = 2, kMetrePerSecond = 5, kG = 8;
constexpr int32_t kMicro = 6, kMilli = 5, kNoPrefix = 4;
constexpr int32_t kRms = 1, kZeroPeak = 2, kPeakPeak = 3;

constexpr CellRecipe kRecipes[] = {
    {MachineReport::kVelRms, CDataCellWideband::kDataType, kMetrePerSecond, kMilli, 10, 1000, kRms},
    {MachineReport::kVel0P, CDataCellWideband::kDataType, kMetrePerSecond, kMilli, 10, 1000, kZeroPeak},
    {MachineReport::kAccRms, CDataCellWideband::kDataType, kG, kNoPrefix, 500, 16000, kRms},
    {MachineReport::kAcc0P, CDataCellWideband::kDataType, kG, kNoPrefix, 500, 16000, kZeroPeak},
    {MachineReport::kDemodRms, CDataCellEnvWideband::kDataType, kG, kNoPrefix, 500, 16000, kRms},
    {MachineReport::kDemod0P, CDataCellEnvWideband::kDataType, kG, kNoPrefix, 500, 16000, kZeroPeak},
    {MachineReport::kDispRms, CDataCellWideband::kDataType, kMetre, kMicro, 2, 100, kRms},
    {MachineReport::kDisp0P, CDataCellWideband::kDataType, kMetre, kMicro, 2, 100, kZeroPeak},
    {MachineReport::kDispPP, CDataCellWideband::kDataType, kMetre, kMicro, 2, 100, kPeakPeak},
    {MachineReport::kTemp, CDataCellIRTemp::kDataType, 0, 0, 0, 0, 0},
};

CDataCell* NewCell(I_Db* db, CBranch* point, const CellRecipe& recipe) {
    CDataCell* cell = nullptr;
    if (recipe.dataType == CDataCellWideband::kDataType)
        cell = NewEmptyCell<CDataCellWideband>(db, point);
    else if (recipe.dataType == CDataCellEnvWideband::kDataType)
        cell = NewEmptyCell<CDataCellEnvWideband>(db, point);
    else
        cell = NewEmptyCell<CDataCellIRTemp>(db, point);
    if (!cell)
        return nullptr;
    cell->SetName(MachineReport::FlagText(recipe.flag));
    if (recipe.dataType == CDataCellIRTemp::kDataType)
        return cell;
    k220::PhysicalUnit unit;
    unit.unit = recipe.unit;
    unit.prefix = recipe.prefix;
    cell->SetUnit(unit);
    if (recipe.dataType == CDataCellEnvWideband::kDataType) {
        cell->SetEnvFreqMin(recipe.freqMin);
        cell->SetEnvFreqMax(recipe.freqMax);
        cell->SetEnvDetectType(recipe.detection);
    } else {
        cell->SetFreqMin(recipe.freqMin);
        cell->SetFreqMax(recipe.freqMax);
        cell->SetDetectType(recipe.detection);
    }
    return cell;
}

// A new branch linked under the parent and stored. One the database refused is unlinked and
// freed again (null), so that the tree never shows an item the file does not hold and
// nothing is made below a branch without an id.
CBranch* NewStoredBranch(I_DB_TreeItem* parent, int32_t type, const QString& name) {
    auto* branch = new CBranch(parent->GetDb(), parent, type);
    parent->InsertChildSorted(branch);
    branch->SetName(name);
    if (branch->InsertIntoDb())
        return branch;
    parent->RemoveChild(branch);
    delete branch;
    return nullptr;
}

QByteArray PngBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void CMachTemplateDlg::OnGenerateTree() {
    if (!m_pCurrent)
        return;
    const QString name = m_pName ? m_pName->text() : QString();
    if (name.isEmpty()) {
        ShowMessageBox(this, g_strMachineReport.EnterMachineName, g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        if (m_pName)
            m_pName->setFocus();
        return;
    }
    CMyTree* tree = m_pTree ? m_pTree->GetTreeControl() : nullptr;
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    if (!root || !root->GetDb())
        return;
    I_Db* db = root->GetDb();

    // A machine the database refused ends the generation with the template untouched; the
    // database has reported why through its error sink.
    CBranch* machine = NewStoredBranch(root, kMachineType, name);
    if (!machine)
        return;
    tree->AddItemAndRedraw(machine);
    m_pCurrent->m_Root.m_DbId = machine->GetId();
    m_pCurrent->m_Customer = m_pCustomer ? m_pCustomer->text() : QString();
    m_pCurrent->m_Company = m_pCompany ? m_pCompany->text() : QString();
    m_pCurrent->SetName(name);

    for (const auto& child : m_pCurrent->m_Root.m_Children)
        GenerateItem(machine, *m_pCurrent, *child);

    tImage image;
    image.Id = 0;
    image.Name = name;
    image.Type = 2;
    image.SubType = 0;
    image.Note = QStringLiteral("template");
    image.Bytes = PngBytes(CaptureDcRegion(m_AreaImage, m_AreaRect));
    image.ByteSize = int32_t(image.Bytes.size());
    db->StoreImage(&image);
    machine->SetMachTypeImageId(image.Id);
    machine->SetMachineReportJson(m_pCurrent->ToJsonText());
    machine->InsertIntoDb();

    m_pTree->SelectItems({machine});
}

void CMachTemplateDlg::GenerateItem(CBranch* parent, MachineReport& report, MachineReport::Item& item) {
    CMyTree* tree = m_pTree ? m_pTree->GetTreeControl() : nullptr;
    if (!parent || !tree)
        return;
    if (item.IsPoint()) {
        if (!item.m_bEnabled)
            return;
        CBranch* point = NewStoredBranch(parent, kPointType, item.m_Name);
        if (!point)
            return;
        point->SetAuxIntB(0);
        tree->AddItemAndRedraw(point);
        item.m_DbId = point->GetId();
        for (const CellRecipe& recipe : kRecipes) {
            if (!item.m_Flags[recipe.flag])
                continue;
            CDataCell* cell = NewCell(parent->GetDb(), point, recipe);
            if (!cell)
                continue;
            // The cell is linked only once stored: a refused one is simply freed.
            if (!cell->InsertIntoDb()) {
                delete cell;
                continue;
            }
            tree->AttachNewItem(cell);
        }
        return;
    }
    if (!item.HasEnabledPoint())
        return;
    CBranch* group = NewStoredBranch(parent, kGroupType, item.m_Name);
    if (!group)
        return;
    tree->AddItemAndRedraw(group);
    item.m_DbId = group->GetId();
    for (const auto& child : item.m_Children)
        GenerateItem(group, report, *child);
}
