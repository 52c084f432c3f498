#include "model/cells/CellFactory.h"

#include "core/CodeTexts.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"

#include <algorithm>
#include <array>

namespace {

// Manual values, processed speed, orbit, order analysis, the low-speed bearing records,
// recording, centre line, binary input, balancing and frequency response: their cells are
// made by their own commands, never from a bare type code.
constexpr std::array<int32_t, 12> kNotBuilt{3, 11, 12, 13, 15, 16, 17, 20, 21, 22, 44, 45};

} // namespace

CDataCell* CreateCellOfType(int32_t dataType, I_Db* db, I_TreeItem* parent) {
    if (std::find(kNotBuilt.begin(), kNotBuilt.end(), dataType) != kNotBuilt.end())
        return nullptr;
    return CreateNewDataCell(dataType, db, parent);
}

bool CDataCell::SupportsRouteLimits() const {
    static constexpr std::array<int32_t, 14> kValueKinds{
        CDataCellWideband::kDataType,         CDataCellEnvWideband::kDataType,
        CDataCellDC::kDataType,               CDataCellManual::kDataType,
        CDataCellSpeed::kDataType,            CDataCellSpeedProc::kDataType,
        CDataCellSMAX::kDataType,             CDataCellSMAX_Complex::kDataType,
        CDataCellSoundLevel::kDataType,       CDataCellIRTemp::kDataType,
        CDataCellVFDBearing::kDataType,       CDataCellEccentricity_DA::kDataType,
        CDataCellEccentricity_Ostrel::kDataType, CDataCellUltrasound::kDataType};
    if (dynamic_cast<const CDataCellSpecType*>(this))
        return true;
    return std::find(kValueKinds.begin(), kValueKinds.end(), GetDataType()) != kValueKinds.end();
}

void CDataCell::SetDefaultName() {
    SetName(GetDataTypeText(GetDataType()).toUpper().replace(u'+', u' '));
}

// Channel 0 of every cell with an input, channel 1 of the two-input kinds only: SetInput
// would write a single-input cell's one input for any channel.
bool CDataCell::HasChannel(int32_t index) const {
    return index == 1 ? HasInputPair() : index == 0 && (HasInput() || HasInputPair());
}

int32_t CDataCell::GetChannelPosition(int32_t index) const {
    return HasChannel(index) ? GetInput(index) : 0;
}

void CDataCell::SetChannelPosition(int32_t position, int32_t index) {
    if (HasChannel(index))
        SetInput(position, index);
}

bool CDataCell::ApplySubtypeParams(int32_t templateId) {
    return ApplySubtype(templateId);
}
