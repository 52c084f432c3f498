#include "model/cells/GraphParams.h"

#include "model/cells/CellXml.h"

#include <cfloat>
#include <cstring>
#include <memory>

namespace {

// The float's 32 bits as the integer item writes and reads them, so the value reads back exactly.
QString FloatBitsToText(const void* member, uint32_t size) {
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
    dataLen = 0.0f;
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
    QMutexLocker guard(&Cells.GetLock());
    Cells.Add(record.release());
}
