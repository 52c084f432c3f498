#pragma once

#include "core/XmlItemVect.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/XmlRegulator.h"
#include "platform/WinTime.h"

#include <json/value.h>

#include <cstdint>
#include <vector>

// The parameter, display and attachment records of a data cell, as stored in the XML
// columns of its row and in the descriptions of its binary items.

// The undefined unit: no quantity, no prefix, no text.
inline constexpr k220::PhysicalUnit kUndefinedUnit{36, 0, 4, {}, 0};

// A unit item: the 36 bytes of the unit as they lie in memory.
void XmlAddUnit(XML_Node& node, const char* name, k220::PhysicalUnit& member);

// One OPC binding of a cell.
class XmlOpcLine : public XML_Node {
public:
    XmlOpcLine();
    void DeclareItems() override;

    int32_t Type;
    QString Line;
};

// The 4-20 mA current-loop input of a cell.
class XmlLoop : public XML_Node {
public:
    XmlLoop();
    void DeclareItems() override;

    QString Name;
    int32_t LoopNumber; // -1 none
    double Val_4ma;
    double Val_20ma;
    double Val_Lower;
    double Val_Higher;
    double Val_OverLoad;
    double Val_ICP;
};

// The relay output a cell drives.
class XmlRelay : public XML_Node {
public:
    XmlRelay();
    void DeclareItems() override;

    QString Name;
    int32_t RelayNumber; // -1 none
    double Val;
    int32_t LowerState;
    int32_t Latch;
    int32_t sec_ToAlarm;
    int32_t sec_ToDealarm;
    int32_t LogicalFunction;
};

// The cell parameters (column XmlParams): online collection, export switches, saving.
class XmlCellParams : public XML_Node {
public:
    XmlCellParams();
    void DeclareItems() override;
    // A StatExport left 0 by the text reads as 2.
    void OnAfterRead() override;

    double ConfirmDtTm;
    double ConfirmDtTm_Bckp;
    int32_t EnableInOnline;
    XmlLoop* Loop = nullptr;   // owned, never null
    XmlRelay* Relay = nullptr; // owned, never null
    int32_t CtrlCellId;
    int32_t CtrlSaveType;
    int32_t CtrlAlarm;
    double CtrlFrom;
    double CtrlTo;
    int32_t DstCellId;
    int32_t ButtonTrig;
    XML_ItemVect<XmlOpcLine> OpcLines;
    double GapA;
    double GapB;
    double GapDt;
    double OPC_K;
    double OPC_Q;
    QString CustomOpcName;
    int32_t StatExport;
    int32_t CSVExport;
    int32_t Cloud;
    XmlRegulator* Regulator = nullptr; // owned, never null
    int32_t DurationSec;
    int32_t Dens_BandsPerInt;
    int32_t Dens_Int;
    int32_t OPCDAFilter;
    int32_t OPCDAFilter_toutsec;
    int32_t MachRunThld;
    double ValMachRunThld;

    // With MachRunThld set the regulator's first minimum, else ValMachRunThld when above 0;
    // false when there is none.
    bool GetMachineRunThreshold(double& value) const;
};

// The display parameters of a cell's graph (column GraphView).
class GraphView : public XML_Node {
public:
    GraphView();
    void DeclareItems() override;

    k220::PhysicalUnit ViewUnit;
    int32_t ViewDetectTp;
    k220::PhysicalUnit ViewSpeedUnit;
    int32_t ViewType;
    int32_t Grid;
    int32_t PhaseType;
    int32_t AxeXUnit;
    int32_t ScaleType;
    int32_t WaterfallAxeZ;
    int32_t OrderType;
    double WaterfallAngle;
    double WaterfallOverlap;
    int32_t BandViewType;
    int32_t LimitViewType;
    int32_t DisplayLabel;
    int32_t DisplayUserLabel;
    int32_t DisplayBranchNotes;
    QString ActivBearingLbl;
    int32_t LegendPos;
    int32_t SpecAxeTypeX;
    int32_t SpecAxeTypeY;
    int32_t ViewOffset;
    int32_t ViewBS;
    int32_t Cor;
    int32_t SpecYdBRange;
    double Emissivity; // DBL_MAX: not set
    Json::Value jSetup;
};

// The description of a stored balancing file.
class BalInfoXml : public XML_Node {
public:
    BalInfoXml();
    void DeclareItems() override;

    int32_t DataFmt;
    int32_t Instr;
    QString Note;
};

// The description of an attached file.
class FileInfoXml : public XML_Node {
public:
    FileInfoXml();
    void DeclareItems() override;

    QString Name;
    QString Note;
};

// The description of a stored thermal image and the placement of its visible picture.
class ThermalXml : public XML_Node {
public:
    ThermalXml();
    void DeclareItems() override;

    int32_t resx;
    int32_t resy;
    QString Note;
    int32_t JpgX;
    int32_t JpgY;
    int32_t JpgWidth;
    int32_t JpgHeight;
};

// One stored balancing file as the balancing views list it.
struct BalancingFileInfo {
    int32_t Id = 0;
    SQL_TIMESTAMP_STRUCT Time{};
    int32_t Size = 0;
    int32_t Instrument = 0;
    int32_t DataFormat = 0;
    QString Note;
};

// Without an item: id 0, now, size 0 and empty description; else the item's id, time and
// size with the instrument, format and note of its description.
void MakeBalancingFileInfo(BalancingFileInfo& info, const CellBinaryRec* item);

// The texts of a cell row's five XML columns.
struct CellXmlTexts {
    QString GraphView;
    QString Labels;
    QString Bands;
    QString Limits;
    QString XmlParams;
};

// The element-list reader of the cell XML: a foreign element name ends the list.
void ReadOpcLineList(QStringView text, XML_ItemVect<XmlOpcLine>& list);

// Replaces the list by one SDS_DOUBLE per value, in order; the values are consumed.
void SetDoubleList(XML_ItemVect<SDS_DOUBLE>& list, std::vector<double>& values);
void SetRegulatorAbs(XmlRegulator& regulator, double value);
void SetRegulatorRel(XmlRegulator& regulator, double value);
void SetRegulatorMin(XmlRegulator& regulator, double value);
