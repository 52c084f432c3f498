/*
 * Declares the stored items of a graph window's parameters and decides whether a cell fits one of
 * its slots. The constructors call DeclareItems, which ties the members to named XML items and
 * their defaults. Both matching methods start with SameCellStep: IsSameCell accepts only its 1,
 * while IsCompatibleCell goes on to compare acquisition parameters when the step is undecided.
 * DBL_MAX marks a frequency limit that is not set.
 */
#include "model/cells/GraphParams.h"

#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"

#include <cfloat>
#include <cstring>
#include <memory>

namespace {

// The float's 32 bits as the integer item writes and reads them, so the value reads back exactly.
QString FloatBitsToText(const void* member, uint32_t size) {
    // The bits are copied, not converted: 1.0f becomes the integer 1065353216, while a cast would
    // cut 1.6f down to 1.
    int32_t bits = 0;
    std::memcpy(&bits, member, sizeof bits);
    return XmlIntToText(&bits, size);
}

void TextToFloatBits(QStringView text, void* member, uint32_t size) {
    int32_t bits = 0;
    XmlTextToInt(text, &bits, size);
    std::memcpy(member, &bits, sizeof bits);
}

} // namespace

SDSDCRec::SDSDCRec() : XML_Node(QStringLiteral("SDSDCRec")) {
    // The qualified name shows that this class's version runs: inside a constructor a virtual call
    // does not reach a derived class.
    SDSDCRec::DeclareItems();
}

void SDSDCRec::DeclareItems() {
    XmlAddInt(*this, "DataCellId", DataCellId, 0);
    XmlAddInt(*this, "DCType", DCType, 0);
    XmlAddDouble(*this, "ActiveRecZ", ActiveRecZ, 0.0);
    XmlAddText(*this, "DCName", DCName);
}

GraphParams::GraphParams() : XML_Node(QStringLiteral("GraphParams")) {
    GraphParams::DeclareItems();
}

// The owned view is deleted by the node with its items.
GraphParams::~GraphParams() = default;

void GraphParams::DeclareItems() {
    XmlAddInt(*this, "ActiveCell", ActiveCell, 0);
    XmlAddList(*this, "Cells", Cells);
    XmlAddInt(*this, "dataType", dataType, 300);
    // AddItem is given no default, unlike the helpers around it, so the member is set by hand.
    dataLen = 0.0f;
    // The two converters copy exactly four bytes to or from the member, so a float of another size
    // must not compile.
    static_assert(sizeof(float) == sizeof(int32_t));
    AddItem(QStringLiteral("dataLen"), &dataLen, uint32_t(sizeof(int32_t)), FloatBitsToText, TextToFloatBits);
    XmlAddDouble(*this, "hipass", hipass, DBL_MAX);
    XmlAddDouble(*this, "lopass", lopass, DBL_MAX);
    XmlAddDouble(*this, "EnvFmax", EnvFmax, DBL_MAX);
    XmlAddDouble(*this, "EnvFmin", EnvFmin, DBL_MAX);
    XmlAddInt(*this, "lines", lines, 0);
    XmlAddInt(*this, "detect", detect, 0);
    XmlAddDouble(*this, "range", range, 0.0);
    XmlAddBinary(*this, "unit", unit, k220::UnitNone);
    XmlAddChild(*this, "ViewParams", ViewParams);
    XmlAddText(*this, "altcaption", altcaption);
}

void GraphParams::AddDataCellRecord(int32_t cellId, const QString& cellName, int32_t cellType) {
    auto record = std::make_unique<SDSDCRec>();
    record->DataCellId = cellId;
    record->DCName = cellName;
    record->DCType = cellType;
    // The record is filled in before the lock is taken, and release() then hands it over to the
    // list.
    QMutexLocker guard(&Cells.GetLock());
    Cells.Add(record.release());
}

namespace {

// A parameter of the graph that is set, and the cell's value widened to double equals it.
bool SetAndEqual(double param, bool cellHas, float cellValue) {
    // The comparison is exact: 0.1f widened to double is not the double 0.1, so a parameter
    // matches only if it holds the widened float.
    return cellHas && double(cellValue) == param;
}

} // namespace

// Step 1 alone: 1 same, 0 undecided, -1 refused (a single slot of another data type).
static int SameCellStep(const GraphParams& params, int slot, const CDataCell* cell) {
    QMutexLocker guard(&params.Cells.GetLock());
    const SDSDCRec* rec = slot >= 0 && slot < params.Cells.GetCount() ? params.Cells.GetAt(slot) : nullptr;
    if (!rec || !cell)
        return -1;
    // With a single slot the graph's own data type decides first, and a mismatch is final, so
    // IsCompatibleCell does not go on to the parameters.
    if (params.Cells.GetCount() == 1) {
        if (cell->GetDataType() != params.dataType)
            return -1;
        if (cell->GetName() == rec->DCName &&
            k220::GetUnitQuantity(cell->GetUnit()) == k220::GetUnitQuantity(params.unit))
            return 1;
    }
    return cell->GetName() == rec->DCName && cell->GetDataType() == rec->DCType ? 1 : 0;
}

bool GraphParams::IsSameCell(int slot, const CDataCell* cell) const {
    return SameCellStep(*this, slot, cell) == 1;
}

bool GraphParams::IsCompatibleCell(int slot, const CDataCell* cell) const {
    const int same = SameCellStep(*this, slot, cell);
    // Past this line the step returned 0, which also proves that cell is not null.
    if (same != 0)
        return same == 1;
    const bool sameQuantity = k220::GetUnitQuantity(cell->GetUnit()) == k220::GetUnitQuantity(unit);
    const auto frequencies = [&] {
        // An unset limit accepts any cell; a hipass of 10 needs a cell that has a minimum
        // frequency of exactly 10.
        if (hipass != DBL_MAX && !SetAndEqual(hipass, cell->HasFreqMin(), cell->GetFreqMin()))
            return false;
        return lopass == DBL_MAX || SetAndEqual(lopass, cell->HasFreqMax(), cell->GetFreqMax());
    };
    switch (cell->GetDataType()) {
    case 1:
    case 2:
        // The exact comparison of floats still holds after saving and loading, because dataLen is
        // stored by its bits.
        if (cell->GetDuration() != dataLen || !sameQuantity)
            return false;
        if (EnvFmin != DBL_MAX && !SetAndEqual(EnvFmin, cell->HasEnvFreqMin(), cell->GetEnvFreqMin()))
            return false;
        if (EnvFmax != DBL_MAX && !SetAndEqual(EnvFmax, cell->HasEnvFreqMax(), cell->GetEnvFreqMax()))
            return false;
        // A detect of 0 makes no demand; any other value needs a cell with that same type set.
        if (detect != 0 && !(cell->HasDetectType() && cell->GetDetectType() == detect))
            return false;
        return frequencies();
    case 6:
    case 11:
        // Here the units themselves must be equal; sharing a quantity is not enough.
        return k220::UnitsEqual(cell->GetUnit(), unit);
    case 7:
    case 50:
        return cell->GetLines() == lines && sameQuantity && frequencies();
    case 8:
        return cell->GetLines() == lines && sameQuantity && double(cell->GetBandRange()) == range &&
               frequencies();
    case 9:
    case 10:
        return cell->GetDuration() == dataLen && sameQuantity && frequencies();
    case 12:
    case 13:
    case 14:
    case 15:
        return sameQuantity;
    default:
        return false;
    }
}
