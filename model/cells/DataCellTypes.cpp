#include "model/cells/DataCellTypes.h"

#include "core/PhysicalUnitUtils.h"

#include <array>

namespace {

using NewCellFn = CDataCell* (*)(I_Db*, I_TreeItem*);
using RowCellFn = CDataCell* (*)(I_Db*, const CellRec&);

template <class Cell> CDataCell* NewFromRow(I_Db* db, const CellRec& row) {
    try {
        return new Cell(db, row);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

struct CellMakers {
    NewCellFn newCell;
    RowCellFn fromRow;
};

template <class Cell> constexpr CellMakers MakersOf() {
    static_assert(Cell::kDataType >= 1 && Cell::kDataType <= 50);
    return {&NewEmptyCell<Cell>, &NewFromRow<Cell>};
}

// Indexed by type code - 1.
constexpr std::array<CellMakers, 50> kCellMakers{{
    MakersOf<CDataCellWideband>(),
    MakersOf<CDataCellEnvWideband>(),
    MakersOf<CDataCellManual>(),
    MakersOf<CDataCellDC>(),
    MakersOf<CDataCellSMAX>(),
    MakersOf<CDataCellSpeed>(),
    MakersOf<CDataCellSpec>(),
    MakersOf<CDataCellEnvSpec>(),
    MakersOf<CDataCellTime>(),
    MakersOf<CDataCellEnvTime>(),
    MakersOf<CDataCellSpeedProc>(),
    MakersOf<CDataCellOrbit>(),
    MakersOf<CDataCellOrder>(),
    MakersOf<CDataCellAPS>(),
    MakersOf<CDataCellVornic>(),
    MakersOf<CDataCellRecord>(),
    MakersOf<CDataCellCL>(),
    MakersOf<CDataCellPhaseShift>(),
    MakersOf<CDataCellImg>(),
    MakersOf<CDataCellBinInput>(),
    MakersOf<CDataCellBalancing>(),
    MakersOf<CDataCellFResp>(),
    MakersOf<CDataCellDelvan>(),
    MakersOf<CDataCellIRTemp>(),
    MakersOf<CDataCellTxt>(),
    MakersOf<CDataCellUltrasound>(),
    MakersOf<CDataCellFO>(),
    MakersOf<CDataCellEccentricity_DA>(),
    MakersOf<CDataCellOrderSpec>(),
    MakersOf<CDataCellOctaveSpec>(),
    MakersOf<CDataCellIRImg>(),
    MakersOf<CDataCellFile>(),
    MakersOf<CDataCellSoundLevel>(),
    MakersOf<CDataCellSMAX_Complex>(),
    MakersOf<CDataCellDensity_WB>(),
    MakersOf<CDataCellMinMax_Spec>(),
    MakersOf<CDataCellMinMax_EnvSpec>(),
    MakersOf<CDataCellMinMax_OrderSpec>(),
    MakersOf<CDataCellMinMax_Order>(),
    MakersOf<CDataCellDensity_EnvWB>(),
    MakersOf<CDataCellDensity_Speed>(),
    MakersOf<CDataCellDensity_SMAX>(),
    MakersOf<CDataCellDensity_DC>(),
    MakersOf<CDataCellEnvVornicTime>(),
    MakersOf<CDataCellEnvVornicSpec>(),
    MakersOf<CDataCellEccentricity_Ostrel>(),
    MakersOf<CDataCellCepstrum>(),
    MakersOf<CDataCellVFDBearing>(),
    MakersOf<CDataCellSpec_VFD>(),
    MakersOf<CDataCellFullSpec>(),
}};

const CellMakers* FindMakers(int32_t dataType) {
    if (dataType < 1 || dataType > int32_t(kCellMakers.size()))
        return nullptr;
    return &kCellMakers[size_t(dataType - 1)];
}

} // namespace

bool CDataCellUltrasound::GetReportUnit(k220::PhysicalUnit& unit) {
    unit = MakeCustomUnit(QStringLiteral("dB"));
    return true;
}

CDataCell* CreateNewDataCell(int32_t dataType, I_Db* db, I_TreeItem* parent) {
    const CellMakers* makers = FindMakers(dataType);
    return makers ? makers->newCell(db, parent) : nullptr;
}

CDataCell* CreateDataCellFromRow(I_Db* db, const CellRec& row) {
    const CellMakers* makers = FindMakers(row.DataType);
    return makers ? makers->fromRow(db, row) : nullptr;
}
