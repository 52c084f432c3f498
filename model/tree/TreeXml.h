#pragma once

#include "core/XmlItemVect.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/tree/SdsInt.h"

#include <QString>

#include <json/value.h>

#include <cstdint>
#include <vector>

// The parameter XML of the machine tree: the bands of tree items and cells, the measuring-point
// groups of a machine and a branch's parameter record with its gearboxes. Each class
// registers its items in writing order; the texts, reading and copying are the core's.

// One frequency band of a tree item or cell, found by its guid.
class BandXml : public XML_Node {
public:
    BandXml();
    void DeclareItems() override;

    QString guid;
    QString name;
    double min;       // DBL_MIN
    double max;       // DBL_MAX
    int32_t unit;     // 0
    int32_t detectTp; // 0
    int32_t ignore;   // 0; the branch leaves such bands out unless asked
    int32_t branchId; // -1: none
};

class BandsXml : public XML_Node {
public:
    BandsXml();
    void DeclareItems() override;

    XML_ItemVect<BandXml> BandVect;
};

// A named group of measuring points of a machine.
class GroupXml : public XML_Node {
public:
    GroupXml();
    void DeclareItems() override;

    QString GroupName;
    XML_ItemVect<SDS_INT> MPoints;
};

class GroupsXml : public XML_Node {
public:
    GroupsXml();
    void DeclareItems() override;

    XML_ItemVect<GroupXml> GroupVect;
};

// One stage of a parallel-shaft gearbox; the bearing lists are {"brgs": [...]}.
class XmlGearboxStage : public XML_Node {
public:
    XmlGearboxStage();
    void DeclareItems() override;

    int32_t T_In;
    int32_t T_Out;
    double UserRatio; // used when above 0, else T_In / T_Out
    Json::Value B_In;
    Json::Value B_Out;
};

class XmlGearbox : public XML_Node {
public:
    XmlGearbox();
    void DeclareItems() override;

    XML_ItemVect<XmlGearboxStage> Stages;
};

class XmlPlanetGearboxStage : public XML_Node {
public:
    XmlPlanetGearboxStage();
    void DeclareItems() override;

    int32_t n_Planets;
    int32_t T_Ring;
    int32_t T_Sun;
    int32_t T_Planet;
    QString In;
    QString Out;
};

class XmlPlanetGearbox : public XML_Node {
public:
    XmlPlanetGearbox();
    void DeclareItems() override;

    XML_ItemVect<XmlPlanetGearboxStage> StagesPlanet;
};

// The parameter record of a branch (the XmlParams column): 41 items.
class XmlTreeParams : public XML_Node {
public:
    XmlTreeParams();
    void DeclareItems() override;

    QString OnlineInstrument_GUID;
    int32_t EnableInOnline;
    int32_t TachoHere; // 1 or 2: a tachometer is mounted here
    int32_t IsoGroup;
    int32_t IsoFoundation;
    QString ShortName;
    int32_t UseInRoutePath;
    QString UserId;
    double minSpdForMeasHz;
    double maxSpdForMeasHz;
    double MinSpeedHz;
    int32_t BrgEnable;
    k220::PhysicalUnit BrgUnit;
    double BrgX;
    double BrgY;
    double BrgWid;
    double BrgHei;
    int32_t DirRot;
    int32_t DelaySecAfterMin_Online;
    double BeltLength;
    double PulleyDiam;
    double RollerDiam_mm;
    XmlGearbox* Gearbox = nullptr;             // owned, never null
    XmlPlanetGearbox* PlanetGearbox = nullptr; // owned, never null
    int32_t ContinualSaving;
    int32_t MachTypeImageId;
    QString MachineReportJson;
    int32_t ElMPoles;
    double ElMFlHz;
    int32_t Location;
    int32_t Location_Stage;
    int32_t AdvVelLims;
    double AdvVel_W;
    double AdvVel_D;
    int32_t AdvAccLims;
    double AdvAcc_W;
    double AdvAcc_D;
    int32_t BTPoint;
    int32_t BTHits;
    int32_t BTNAvg;
    Json::Value MachParam;
};

// The JSON item kind: styled text in, parsed text out.
void XmlAddJson(XML_Node& node, const char* name, Json::Value& member);

// The bearing lists of a gearbox stage: {"brgs": [...]}. Reading checks every type and
// never throws: an element without a name or with an incomplete set of numbers is skipped,
// frequencies of a geometry are computed, and bit 1 of Ver marks the input side.
Json::Value WriteBearingListJson(const std::vector<BearingRec>& bearings);
// The four defect-frequency orders from the geometry and the fixed ring (Fixed 0 inner, else
// outer); nothing for a null record or one given by its frequencies (Ver bit 0).
void ComputeBearingFactors(BearingRec* bearing);
// Only the cage order for the ring named fixed; the same records are left alone.
void SetCageFactorForFixedRing(BearingRec* bearing, bool innerFixed);
std::vector<BearingRec> ReadBearingListJson(const Json::Value& list, bool inputSide);
// The input list when it is not empty, else the output list.
bool GearboxStageHasBearings(const XmlGearboxStage& stage);
