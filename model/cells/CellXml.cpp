#include "model/cells/CellXml.h"

#include "core/ProgramTime.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

#include <cfloat>
#include <climits>

void XmlAddUnit(XML_Node& node, const char* name, k220::PhysicalUnit& member) {
    XmlAddBinary(node, name, member, kUndefinedUnit);
}

XmlOpcLine::XmlOpcLine() : XML_Node(QStringLiteral("XmlOpcLine")) {
    XmlOpcLine::DeclareItems();
}

void XmlOpcLine::DeclareItems() {
    XmlAddInt(*this, "Type", Type, 0);
    XmlAddText(*this, "Line", Line);
}

XmlLoop::XmlLoop() : XML_Node(QStringLiteral("XmlLoop")) {
    XmlLoop::DeclareItems();
}

void XmlLoop::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddInt(*this, "LoopNumber", LoopNumber, -1);
    XmlAddDouble(*this, "Val_4ma", Val_4ma, 0.0);
    XmlAddDouble(*this, "Val_20ma", Val_20ma, 10.0);
    XmlAddDouble(*this, "Val_Lower", Val_Lower, 4.0);
    XmlAddDouble(*this, "Val_Higher", Val_Higher, 22.0);
    XmlAddDouble(*this, "Val_OverLoad", Val_OverLoad, 24.0);
    XmlAddDouble(*this, "Val_ICP", Val_ICP, 3.5);
}

XmlRelay::XmlRelay() : XML_Node(QStringLiteral("XmlRelay")) {
    XmlRelay::DeclareItems();
}

void XmlRelay::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddInt(*this, "RelayNumber", RelayNumber, -1);
    XmlAddDouble(*this, "Val", Val, 1.0);
    XmlAddInt(*this, "LowerState", LowerState, 1);
    XmlAddInt(*this, "Latch", Latch, 0);
    XmlAddInt(*this, "sec_ToAlarm", sec_ToAlarm, 0);
    XmlAddInt(*this, "sec_ToDealarm", sec_ToDealarm, 0);
    XmlAddInt(*this, "LogicalFunction", LogicalFunction, 0);
}

XmlCellParams::XmlCellParams() : XML_Node(QStringLiteral("XmlCellParams")) {
    XmlCellParams::DeclareItems();
}

void XmlCellParams::DeclareItems() {
    XmlAddDouble(*this, "ConfirmDtTm", ConfirmDtTm, 0.0);
    XmlAddDouble(*this, "ConfirmDtTm_Bckp", ConfirmDtTm_Bckp, 0.0);
    XmlAddInt(*this, "EnableInOnline", EnableInOnline, 1);
    XmlAddChild(*this, "Loop", Loop);
    XmlAddChild(*this, "Relay", Relay);
    XmlAddInt(*this, "CtrlCellId", CtrlCellId, -1);
    XmlAddInt(*this, "CtrlSaveType", CtrlSaveType, 2);
    XmlAddInt(*this, "CtrlAlarm", CtrlAlarm, -1);
    XmlAddDouble(*this, "CtrlFrom", CtrlFrom, -DBL_MAX);
    XmlAddDouble(*this, "CtrlTo", CtrlTo, DBL_MAX);
    XmlAddInt(*this, "DstCellId", DstCellId, -1);
    XmlAddInt(*this, "ButtonTrig", ButtonTrig, 1);
    XmlAddList(*this, "OpcLines", OpcLines);
    XmlAddDouble(*this, "GapA", GapA, 0.0);
    XmlAddDouble(*this, "GapB", GapB, 0.0);
    XmlAddDouble(*this, "GapDt", GapDt, -DBL_MAX);
    XmlAddDouble(*this, "OPC_K", OPC_K, 1.0);
    XmlAddDouble(*this, "OPC_Q", OPC_Q, 0.0);
    XmlAddText(*this, "CustomOpcName", CustomOpcName);
    XmlAddInt(*this, "StatExport", StatExport, 0);
    XmlAddInt(*this, "CSVExport", CSVExport, 1);
    XmlAddInt(*this, "Cloud", Cloud, 1);
    XmlAddChild(*this, "Regulator", Regulator);
    XmlAddInt(*this, "DurationSec", DurationSec, 21600);
    XmlAddInt(*this, "Dens_BandsPerInt", Dens_BandsPerInt, 5);
    XmlAddInt(*this, "Dens_Int", Dens_Int, 2);
    XmlAddInt(*this, "OPCDAFilter", OPCDAFilter, 1);
    XmlAddInt(*this, "OPCDAFilter_toutsec", OPCDAFilter_toutsec, 0);
    XmlAddInt(*this, "MachRunThld", MachRunThld, 0);
    XmlAddDouble(*this, "ValMachRunThld", ValMachRunThld, -1.0);
}

void XmlCellParams::OnAfterRead() {
    if (StatExport == 0)
        StatExport = 2;
}

GraphView::GraphView() : XML_Node(QStringLiteral("GraphView")) {
    GraphView::DeclareItems();
}

void GraphView::DeclareItems() {
    XmlAddUnit(*this, "ViewUnit", ViewUnit);
    XmlAddInt(*this, "ViewDetectTp", ViewDetectTp, 0);
    XmlAddUnit(*this, "ViewSpeedUnit", ViewSpeedUnit);
    XmlAddInt(*this, "ViewType", ViewType, 0);
    XmlAddInt(*this, "Grid", Grid, 0);
    XmlAddInt(*this, "PhaseType", PhaseType, 0);
    XmlAddInt(*this, "AxeXUnit", AxeXUnit, 0);
    XmlAddInt(*this, "ScaleType", ScaleType, 0);
    XmlAddInt(*this, "WaterfallAxeZ", WaterfallAxeZ, 0);
    XmlAddInt(*this, "OrderType", OrderType, 0);
    XmlAddDouble(*this, "WaterfallAngle", WaterfallAngle, -1.0);
    XmlAddDouble(*this, "WaterfallOverlap", WaterfallOverlap, -1.0);
    XmlAddInt(*this, "BandViewType", BandViewType, 0);
    XmlAddInt(*this, "LimitViewType", LimitViewType, 0);
    XmlAddInt(*this, "DisplayLabel", DisplayLabel, 0);
    XmlAddInt(*this, "DisplayUserLabel", DisplayUserLabel, -1);
    XmlAddInt(*this, "DisplayBranchNotes", DisplayBranchNotes, 0);
    XmlAddText(*this, "ActivBearingLbl", ActivBearingLbl);
    XmlAddInt(*this, "LegendPos", LegendPos, 0);
    XmlAddInt(*this, "SpecAxeTypeX", SpecAxeTypeX, 0);
    XmlAddInt(*this, "SpecAxeTypeY", SpecAxeTypeY, 0);
    XmlAddInt(*this, "ViewOffset", ViewOffset, 0);
    XmlAddInt(*this, "ViewBS", ViewBS, 0);
    XmlAddInt(*this, "Cor", Cor, 0);
    XmlAddInt(*this, "SpecYdBRange", SpecYdBRange, INT_MAX);
    XmlAddDouble(*this, "Emissivity", Emissivity, DBL_MAX);
    XmlAddJson(*this, "jSetup", jSetup);
}

BalInfoXml::BalInfoXml() : XML_Node(QStringLiteral("BalInfoXml")) {
    BalInfoXml::DeclareItems();
}

void BalInfoXml::DeclareItems() {
    XmlAddInt(*this, "DataFmt", DataFmt, 0);
    XmlAddInt(*this, "Instr", Instr, 0);
    XmlAddText(*this, "Note", Note);
}

FileInfoXml::FileInfoXml() : XML_Node(QStringLiteral("FileInfoXml")) {
    FileInfoXml::DeclareItems();
}

void FileInfoXml::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddText(*this, "Note", Note);
}

ThermalXml::ThermalXml() : XML_Node(QStringLiteral("ThermalXml")) {
    ThermalXml::DeclareItems();
}

void ThermalXml::DeclareItems() {
    XmlAddInt(*this, "resx", resx, 0);
    XmlAddInt(*this, "resy", resy, 0);
    XmlAddText(*this, "Note", Note);
    XmlAddInt(*this, "JpgX", JpgX, 0);
    XmlAddInt(*this, "JpgY", JpgY, 0);
    XmlAddInt(*this, "JpgWidth", JpgWidth, 0);
    XmlAddInt(*this, "JpgHeight", JpgHeight, 0);
}

void MakeBalancingFileInfo(BalancingFileInfo& info, const CellBinaryRec* item) {
    info = BalancingFileInfo();
    if (!item) {
        info.Time = GetLocalSqlTimestamp();
        return;
    }
    info.Id = item->Id;
    info.Time = item->DateTime;
    info.Size = item->Size;
    BalInfoXml description;
    try {
        description.FromText(item->XmlInfo);
    } catch (const XmlException&) {
        // A damaged description still lists the file, with what was read of it.
    }
    info.Instrument = description.Instr;
    info.DataFormat = description.DataFmt;
    info.Note = description.Note;
}

void ReadOpcLineList(QStringView text, XML_ItemVect<XmlOpcLine>& list) {
    QMutexLocker lock(&list.GetLock());
    XmlItemVectFromText<XmlOpcLine>(text, &list, 0);
}

void SetDoubleList(XML_ItemVect<SDS_DOUBLE>& list, std::vector<double>& values) {
    QMutexLocker lock(&list.GetLock());
    list.RemoveAll();
    for (double value : values)
        list.Add(new SDS_DOUBLE(value));
    values.clear();
}

namespace {

void SetSingleValue(XML_ItemVect<SDS_DOUBLE>& list, double value) {
    std::vector<double> values{value};
    SetDoubleList(list, values);
}

} // namespace

void SetRegulatorAbs(XmlRegulator& regulator, double value) {
    SetSingleValue(regulator.abs, value);
}

void SetRegulatorRel(XmlRegulator& regulator, double value) {
    SetSingleValue(regulator.rel, value);
}

void SetRegulatorMin(XmlRegulator& regulator, double value) {
    SetSingleValue(regulator.min, value);
}
