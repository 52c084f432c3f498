/*
 * Declares the items of the tree's parameter XML and converts bearing lists between records and
 * JSON. Each XML class calls its own DeclareItems from its constructor, which ties item names to
 * members and gives defaults. A gearbox stage holds its bearing lists as plain JSON members, and
 * they are checked only when read into records. A bearing is given either by its frequencies or by
 * its geometry, and bit 0 of Ver tells which; reading, computing and writing all depend on that
 * bit.
 */
#include "model/tree/TreeXml.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// The member is reset to a JSON null before its address is registered, so declaring it again
// discards what it held.
void XmlAddJson(XML_Node& node, const char* name, Json::Value& member) {
    member = Json::Value();
    node.AddItem(XmlItemName(name), &member, 0, XmlJsonToText, XmlTextToJson);
}

BandXml::BandXml() : XML_Node(QStringLiteral("BandXml")) {
    // The call sits in the derived constructor's body because the members do not exist yet while
    // the XML_Node constructor runs.
    BandXml::DeclareItems();
}

void BandXml::DeclareItems() {
    XmlAddText(*this, "guid", guid);
    XmlAddText(*this, "name", name);
    // DBL_MIN is the smallest positive normal double, so the default range runs from just above
    // zero up to DBL_MAX.
    XmlAddDouble(*this, "min", min, DBL_MIN);
    XmlAddDouble(*this, "max", max, DBL_MAX);
    XmlAddInt(*this, "unit", unit, 0);
    XmlAddInt(*this, "detectTp", detectTp, 0);
    XmlAddInt(*this, "ignore", ignore, 0);
    XmlAddInt(*this, "branchId", branchId, -1);
}

BandsXml::BandsXml() : XML_Node(QStringLiteral("BandsXml")) {
    BandsXml::DeclareItems();
}

void BandsXml::DeclareItems() {
    XmlAddList(*this, "BandVect", BandVect);
}

GroupXml::GroupXml() : XML_Node(QStringLiteral("GroupXml")) {
    GroupXml::DeclareItems();
}

void GroupXml::DeclareItems() {
    XmlAddText(*this, "GroupName", GroupName);
    XmlAddList(*this, "MPoints", MPoints);
}

GroupsXml::GroupsXml() : XML_Node(QStringLiteral("GroupsXml")) {
    GroupsXml::DeclareItems();
}

void GroupsXml::DeclareItems() {
    XmlAddList(*this, "GroupVect", GroupVect);
}

XmlGearboxStage::XmlGearboxStage() : XML_Node(QStringLiteral("XmlGearboxStage")) {
    XmlGearboxStage::DeclareItems();
}

void XmlGearboxStage::DeclareItems() {
    XmlAddInt(*this, "T_In", T_In, 0);
    XmlAddInt(*this, "T_Out", T_Out, 0);
    XmlAddDouble(*this, "UserRatio", UserRatio, 0.0);
    XmlAddJson(*this, "B_In", B_In);
    XmlAddJson(*this, "B_Out", B_Out);
}

XmlGearbox::XmlGearbox() : XML_Node(QStringLiteral("XmlGearbox")) {
    XmlGearbox::DeclareItems();
}

void XmlGearbox::DeclareItems() {
    XmlAddList(*this, "Stages", Stages);
}

XmlPlanetGearboxStage::XmlPlanetGearboxStage() : XML_Node(QStringLiteral("XmlPlanetGearboxStage")) {
    XmlPlanetGearboxStage::DeclareItems();
}

void XmlPlanetGearboxStage::DeclareItems() {
    XmlAddInt(*this, "n_Planets", n_Planets, 0);
    XmlAddInt(*this, "T_Ring", T_Ring, 0);
    XmlAddInt(*this, "T_Sun", T_Sun, 0);
    XmlAddInt(*this, "T_Planet", T_Planet, 0);
    XmlAddText(*this, "In", In);
    XmlAddText(*this, "Out", Out);
}

XmlPlanetGearbox::XmlPlanetGearbox() : XML_Node(QStringLiteral("XmlPlanetGearbox")) {
    XmlPlanetGearbox::DeclareItems();
}

void XmlPlanetGearbox::DeclareItems() {
    XmlAddList(*this, "StagesPlanet", StagesPlanet);
}

XmlTreeParams::XmlTreeParams() : XML_Node(QStringLiteral("XmlTreeParams")) {
    XmlTreeParams::DeclareItems();
}

// Most numeric members have no initialiser in the class and take their default from these calls,
// so a new field needs a line here too. The quoted name is separate from the member: renaming the
// member leaves the XML name as it is.
void XmlTreeParams::DeclareItems() {
    XmlAddText(*this, "OnlineInstrument_GUID", OnlineInstrument_GUID);
    XmlAddInt(*this, "EnableInOnline", EnableInOnline, 1);
    XmlAddInt(*this, "TachoHere", TachoHere, 0);
    XmlAddInt(*this, "IsoGroup", IsoGroup, 2);
    XmlAddInt(*this, "IsoFoundation", IsoFoundation, 3);
    XmlAddText(*this, "ShortName", ShortName);
    XmlAddInt(*this, "UseInRoutePath", UseInRoutePath, 1);
    XmlAddText(*this, "UserId", UserId);
    XmlAddDouble(*this, "minSpdForMeasHz", minSpdForMeasHz, DBL_MAX);
    XmlAddDouble(*this, "maxSpdForMeasHz", maxSpdForMeasHz, DBL_MAX);
    XmlAddDouble(*this, "MinSpeedHz", MinSpeedHz, 0.5);
    XmlAddInt(*this, "BrgEnable", BrgEnable, 0);
    XmlAddBinary(*this, "BrgUnit", BrgUnit, k220::UnitMicrometre);
    XmlAddDouble(*this, "BrgX", BrgX, 0.0);
    XmlAddDouble(*this, "BrgY", BrgY, 0.0);
    XmlAddDouble(*this, "BrgWid", BrgWid, 200.0);
    XmlAddDouble(*this, "BrgHei", BrgHei, 100.0);
    XmlAddInt(*this, "DirRot", DirRot, 1);
    XmlAddInt(*this, "DelaySecAfterMin_Online", DelaySecAfterMin_Online, 0);
    XmlAddDouble(*this, "BeltLength", BeltLength, DBL_MAX);
    XmlAddDouble(*this, "PulleyDiam", PulleyDiam, DBL_MAX);
    XmlAddDouble(*this, "RollerDiam_mm", RollerDiam_mm, DBL_MAX);
    // Both pointers are still null when the constructor gets here, since the in-class initialisers
    // run before its body.
    XmlAddChild(*this, "Gearbox", Gearbox);
    XmlAddChild(*this, "PlanetGearbox", PlanetGearbox);
    XmlAddInt(*this, "ContinualSaving", ContinualSaving, 0);
    XmlAddInt(*this, "MachTypeImageId", MachTypeImageId, 0);
    XmlAddText(*this, "MachineReportJson", MachineReportJson);
    XmlAddInt(*this, "ElMPoles", ElMPoles, 0);
    XmlAddDouble(*this, "ElMFlHz", ElMFlHz, 0.0);
    XmlAddInt(*this, "Location", Location, 0);
    XmlAddInt(*this, "Location_Stage", Location_Stage, 0);
    XmlAddInt(*this, "AdvVelLims", AdvVelLims, 3);
    XmlAddDouble(*this, "AdvVel_W", AdvVel_W, 1.0);
    XmlAddDouble(*this, "AdvVel_D", AdvVel_D, 2.0);
    XmlAddInt(*this, "AdvAccLims", AdvAccLims, 2);
    XmlAddDouble(*this, "AdvAcc_W", AdvAcc_W, 1.0);
    XmlAddDouble(*this, "AdvAcc_D", AdvAcc_D, 2.0);
    XmlAddInt(*this, "BTPoint", BTPoint, 0);
    XmlAddInt(*this, "BTHits", BTHits, 4);
    XmlAddInt(*this, "BTNAvg", BTNAvg, 0);
    XmlAddJson(*this, "MachParam", MachParam);
}

namespace {

// The member of that name, or null; looked up without making it.
const Json::Value* FindMember(const Json::Value& object, const char* name) {
    return object.find(name, name + std::strlen(name));
}

// These are bits of Ver, not a sequence: 3 means given by frequencies and on the input side.
constexpr int32_t kBearingByFrequencies = 1;
constexpr int32_t kBearingInputSide = 2;

// Leaves out unchanged unless the member exists and is numeric; a number stored as text is
// refused.
bool ReadNumber(const Json::Value& object, const char* key, double& out) {
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    if (!v || !v->isNumeric())
        return false;
    out = v->asDouble();
    return true;
}

// One element of "brgs"; false when it is to be skipped.
bool ReadBearing(const Json::Value& element, BearingRec& b) {
    if (!element.isObject())
        return false;
    const Json::Value* name = FindMember(element, "name");
    if (!name || !name->isString())
        return false;
    b.Name = QString::fromStdString(name->asString());
    // The presence of ftf alone selects the frequency form. An element with ftf but no bpi is
    // skipped, even when its geometry is complete.
    if (element.isMember("ftf")) {
        if (!ReadNumber(element, "ftf", b.FTF) || !ReadNumber(element, "bsf", b.BSF) ||
            !ReadNumber(element, "bpo", b.BPFO) || !ReadNumber(element, "bpi", b.BPFI))
            return false;
        b.Ver |= kBearingByFrequencies;
        return true;
    }
    const Json::Value* fix = FindMember(element, "fix");
    if (!ReadNumber(element, "nb", b.NB) || !ReadNumber(element, "bd", b.BD) ||
        !ReadNumber(element, "pd", b.PD) || !ReadNumber(element, "ca", b.CA) || !fix || !fix->isInt())
        return false;
    b.Fixed = fix->asInt();
    // Has to come before the call, because ComputeBearingFactors leaves a record with this bit set
    // untouched.
    b.Ver &= ~kBearingByFrequencies;
    ComputeBearingFactors(&b);
    return true;
}

// The diameter ratio projected by the contact angle.
double BearingGeometryRatio(const BearingRec& b) {
    // CA is in degrees. BD 10, PD 50 and CA 0 give 0.2.
    return b.BD / b.PD * std::cos(b.CA * M_PI / 180.0);
}

} // namespace

void ComputeBearingFactors(BearingRec* bearing) {
    if (!bearing || (bearing->Ver & kBearingByFrequencies))
        return;
    BearingRec& b = *bearing;
    // Fault frequencies as orders of the shaft speed.
    const double x = BearingGeometryRatio(b);
    // With NB 9, BD 10, PD 50 and a ratio of 0.2, FTF is 0.4 for a nonzero Fixed and 0.6 for 0,
    // BSF is 2.4, BPFO 3.6 and BPFI 5.4. The last two always add up to NB.
    b.FTF = b.Fixed != 0 ? 0.5 * (1.0 - x) : 0.5 * (1.0 + x);
    b.BSF = b.PD / (2.0 * b.BD) * (1.0 - x * x);
    b.BPFO = b.NB / 2.0 * (1.0 - x);
    b.BPFI = b.NB / 2.0 * (1.0 + x);
}

// Fixed and the other three orders stay as they are, so a later ComputeBearingFactors brings back
// the cage order that Fixed calls for.
void SetCageFactorForFixedRing(BearingRec* bearing, bool innerFixed) {
    if (!bearing || (bearing->Ver & kBearingByFrequencies))
        return;
    const double x = BearingGeometryRatio(*bearing);
    bearing->FTF = innerFixed ? 0.5 * (1.0 + x) : 0.5 * (1.0 - x);
}

Json::Value WriteBearingListJson(const std::vector<BearingRec>& bearings) {
    Json::Value out(Json::objectValue);
    Json::Value& list = out["brgs"];
    // Set even without bearings, so an empty vector still gives an object with an empty brgs
    // array.
    list = Json::Value(Json::arrayValue);
    for (const BearingRec& b : bearings) {
        Json::Value e(Json::objectValue);
        e["name"] = b.Name.toStdString();
        // Only the form the record was given in is written. Orders computed from a geometry are
        // left out because reading computes them again, and the input-side bit comes back from the
        // reader's inputSide argument.
        if (b.Ver & kBearingByFrequencies) {
            e["ftf"] = b.FTF;
            e["bsf"] = b.BSF;
            e["bpo"] = b.BPFO;
            e["bpi"] = b.BPFI;
        } else {
            e["nb"] = b.NB;
            e["bd"] = b.BD;
            e["pd"] = b.PD;
            e["ca"] = b.CA;
            e["fix"] = b.Fixed;
        }
        list.append(std::move(e));
    }
    return out;
}

// An empty result can mean a missing or mistyped brgs as well as a list whose elements were all
// skipped. Every element starts with a new record, so a half-read one leaves nothing behind.
std::vector<BearingRec> ReadBearingListJson(const Json::Value& list, bool inputSide) {
    std::vector<BearingRec> out;
    if (!list.isObject())
        return out;
    const Json::Value* brgs = FindMember(list, "brgs");
    if (!brgs || !brgs->isArray())
        return out;
    for (const Json::Value& element : *brgs) {
        BearingRec b;
        if (!ReadBearing(element, b))
            continue;
        if (inputSide)
            b.Ver |= kBearingInputSide;
        else
            b.Ver &= ~kBearingInputSide;
        out.push_back(std::move(b));
    }
    return out;
}

// Goes by the parsed records, so a brgs array with only unusable elements counts as no bearings.
// The output list is parsed only when the input list yields none.
bool GearboxStageHasBearings(const XmlGearboxStage& stage) {
    if (!ReadBearingListJson(stage.B_In, true).empty())
        return true;
    return !ReadBearingListJson(stage.B_Out, false).empty();
}
