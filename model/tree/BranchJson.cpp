// What a branch of the machine tree tells about itself: the advisor's description of the
// machine structure and the node of the cloud workspace's tree.
#include "model/tree/BranchJson.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "model/cells/CellAdvisorJson.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MachParam.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreeXml.h"

#include <cfloat>
#include <climits>
#include <vector>

namespace {

// DBL_MAX marks a value that is not set. Only that exact value becomes 0; any other, negative ones
// included, passes unchanged, so the marker never reaches the JSON as a huge number.
double ZeroWhenUnset(double v) {
    return v == DBL_MAX ? 0.0 : v;
}

// The three point types share one text, so the dimension of a point shows only in its "sensor"
// object. A stored type outside the enum, such as 7, gives "unknown".
const char* TreeItemTypeText(int32_t branchType) {
    switch (branchType) {
    case BRANCH_GENERAL:
        return "general";
    case BRANCH_MACHINE:
        return "machine";
    case BRANCH_POINT_1D:
    case BRANCH_POINT_2D:
    case BRANCH_POINT_3D:
        return "measuring_point";
    default:
        return "unknown";
    }
}

// The sensor object of a measuring point: its dimension and one entry per channel found.
Json::Value PointSensorJson(CBranch& point) {
    // Positions in the block of six channel sensors. Each dimension has its own slots, so a point
    // reads different records once its type changes.
    static const int32_t kPositions1D[] = {1};
    static const int32_t kPositions2D[] = {2, 3};
    static const int32_t kPositions3D[] = {4, 5, 6};
    const int32_t* positions = kPositions1D;
    int32_t count = 1;
    Json::Value sensor(Json::objectValue);
    switch (point.GetType()) {
    case BRANCH_POINT_2D:
        sensor["dimension"] = "2D";
        positions = kPositions2D;
        count = 2;
        break;
    case BRANCH_POINT_3D:
        sensor["dimension"] = "3D";
        positions = kPositions3D;
        count = 3;
        break;
    // ExportTreeJson calls this for measuring points only, so what arrives here is a 1D point.
    default:
        sensor["dimension"] = "1D";
        break;
    }
    Json::Value channels(Json::arrayValue);
    for (int32_t i = 0; i < count; ++i) {
        ChannelSensorRec record;
        // The running index goes along, not the position: position 5 of a 3D point is passed as
        // index 1 and can so pick the second axis of its sensor. A failed read leaves the entry
        // out, while a record with sensor id 0 still adds a null.
        if (point.GetChannelSensor(positions[i], record))
            channels.append(ChannelSensorToJson(record, i));
    }
    sensor["channels"] = channels;
    return sensor;
}

void FillMachineCloudJson(CBranch& machine, Json::Value& object) {
    object["type"] = "machine";
    XmlTreeParams* params = machine.GetParams();
    // Without parameters the member is an explicit null, and the empty description set by
    // FillCloudJson stays.
    if (!params) {
        object["parameters"] = Json::Value();
        return;
    }
    const JMachParam data(*params);
    Json::Value p(Json::objectValue);
    p["manufacturer"] = CStringToUtf8(data.GetManufacturer());
    p["model"] = CStringToUtf8(data.GetModel());
    p["serialNumber"] = CStringToUtf8(data.GetSerialNumber());
    // Rated values go out only when above 0; otherwise the key is absent rather than 0.
    if (const double v = data.GetRatedPower(); v > 0)
        p["powerKw"] = v;
    if (const double v = data.GetRatedSpeed(); v > 0)
        p["speedRpm"] = v;
    if (const double v = data.GetSupplyFrequency(); v > 0)
        p["frequencyHz"] = v;
    int32_t foundation = 0;
    // Only the codes 3 and 4 have a text here; with any other foundation "mountType" is left out.
    if (machine.GetIsoFoundation(foundation)) {
        if (foundation == 3)
            p["mountType"] = "rigid";
        else if (foundation == 4)
            p["mountType"] = "flexible";
    }
    p["hasVfd"] = data.GetVfd();
    object["parameters"] = p;
    // Replaces the empty text FillCloudJson has put there, so this must run after the common
    // members are set.
    object["description"] = CStringToUtf8(data.GetDescription());
}

// Every measuring point gets the same single-axis wired set-up; the service refines it.
void FillPointCloudJson(Json::Value& object) {
    // Nothing is read from the branch: a 3D point also gets dimension 1 here, while its real
    // channels appear only in the advisor's description.
    object["type"] = "point";
    object["sensorType"] = "wired";
    object["dimension"] = 1;
    object["devInAcDc1"] = 0;
    Json::Value ac(Json::objectValue);
    ac["icp"] = false;
    ac["sensitivity"] = 100.0;
    ac["unit"] = "g-force";
    ac["position"] = 0;
    object["ac1"] = ac;
    object["devInDcDc1"] = 0;
    Json::Value dc(Json::objectValue);
    dc["sensitivity"] = 1.0;
    dc["offset"] = 0.0;
    dc["unit"] = "mV";
    dc["position"] = 0;
    object["dc1"] = dc;
    object["devInSpdDc1"] = 0;
    Json::Value speed(Json::objectValue);
    speed["trigLevelV"] = 1.0;
    speed["trigEdge"] = "rising";
    speed["pulsePerRotation"] = 1;
    speed["minSpeedHz"] = 0.5;
    object["speed1"] = speed;
}

} // namespace

Json::Value ChannelSensorToJson(const ChannelSensorRec& record, int32_t channelIndex) {
    const int32_t id = record.SensorId;
    // Id 0 means that the position takes its sensor from an ancestor. It gives null here, as no
    // ancestor is searched; INT_MAX and ids below -1 give null too.
    if (!(id == -1 || (id >= 1 && id <= INT_MAX - 1)))
        return Json::Value();
    const SensorRec& s = record.Sensor;
    const int32_t m = GetSensorDimension(s);
    // Picks the sensor axis and keeps the index inside the three-element arrays below. With m = 2,
    // channel index 2 takes K3 and Q3; with m = 0, index 1 falls back to axis 0, so K and Q are
    // used.
    const int32_t axis = m >= 0 && m <= 2 && channelIndex >= 1 && channelIndex <= m ? channelIndex : 0;
    const double sensitivities[] = {s.K, s.K2, s.K3};
    const double offsets[] = {s.Q, s.Q2, s.Q3};
    Json::Value entry(Json::objectValue);
    entry["channel"] = record.Channel;
    entry["angle"] = ZeroWhenUnset(record.Angle);
    entry["unit"] = CStringToUtf8(UnitToText(s.Unit));
    // A sensor of type 1 without the flag reports 1.0 whatever sensitivity is stored; its offset
    // is still the stored one.
    entry["sensitivity"] = s.Type == 1 && !GetSensorSsFlag(s) ? 1.0 : ZeroWhenUnset(sensitivities[axis]);
    entry["offset"] = ZeroWhenUnset(offsets[axis]);
    entry["direction"] = CStringToUtf8(record.Pos);
    return entry;
}

Json::Value TreeNoteToJson(const TreeNoteRec& note) {
    Json::Value entry(Json::objectValue);
    // The note time is a local program time: written as it is, as the user sees it.
    entry["date_time"] =
        CStringToUtf8(FormatFileTimeStrftime(QString::fromUtf16(kAdvisorTimePattern), note.time));
    entry["text"] = CStringToUtf8(note.text);
    entry["failure_type"] = CStringToUtf8(GetFailureTypeName(note.failureType));
    entry["failure_user_text"] = CStringToUtf8(note.failureUserText);
    entry["failure_severity"] = note.failureSeverity;
    entry["failure_solved"] = note.failureSolved;
    return entry;
}

// Builds the node depth first: each child branch returns its finished subtree, which is copied
// into "children". Only the branch's own bearings and notes are listed, not those of its
// ancestors.
Json::Value CBranch::ExportTreeJson(const AdvisorRecordSelection& selection) {
    Json::Value out;
    out["name"] = CStringToUtf8(GetName());
    if (IsMeasPoint())
        out["sensor"] = PointSensorJson(*this);
    out["tree_item_type"] = TreeItemTypeText(m_Type);
    // Relative to the parent only. Factors of 2 and 3 on two nested branches make 6 against the
    // upper one's parent.
    out["gear_ratio"] = GetPointSpeedFactor();

    // The back-ends answer false for a branch without bearings or notes: nothing to list.
    std::vector<BearingRec> bearings;
    if (!GetBearings(bearings))
        bearings.clear();
    Json::Value list(Json::arrayValue);
    for (const BearingRec& bearing : bearings) {
        Json::Value b(Json::objectValue);
        BearingToJson(b, bearing);
        list.append(b);
    }
    out["bearings"] = list;

    std::vector<TreeNoteRec> notes;
    if (!AppendOwnNoteRecords(&notes))
        notes.clear();
    // The assignment above copied the array into the result, so the variable can start afresh
    // without changing "bearings".
    list = Json::Value(Json::arrayValue);
    for (const TreeNoteRec& note : notes)
        list.append(TreeNoteToJson(note));
    out["notes"] = list;

    list = Json::Value(Json::arrayValue);
    for (uint64_t i = 0; i < GetChildCount(); ++i) {
        I_TreeItem* child = GetChild(i);
        // Children that are not database items, or are neither branch nor data cell, are skipped,
        // so "children" can be shorter than the child list.
        I_DB_TreeItem* item = child ? child->AsDbItem() : nullptr;
        if (!item)
            continue;
        if (item->GetItemKind() == TREE_ITEM_BRANCH) {
            if (auto* branch = dynamic_cast<CBranch*>(item))
                list.append(branch->ExportTreeJson(selection));
        } else if (item->GetItemKind() == TREE_ITEM_DATA_CELL) {
            if (auto* cell = dynamic_cast<CDataCell*>(item)) {
                Json::Value node;
                cell->ToAdvisorJson(node, selection);
                list.append(node);
            }
        }
    }
    out["children"] = list;
    return out;
}

// Sets the common members first, then those of the type, which may overwrite them. Children are
// not included.
void CBranch::FillCloudJson(Json::Value& object) {
    object["name"] = CStringToUtf8(GetName());
    // A branch not yet stored has the id -1 here.
    object["orvexId"] = GetId();
    object["sortOrder"] = GetSortId();
    object["description"] = "";
    switch (m_Type) {
    case BRANCH_GENERAL:
        object["type"] = "general";
        break;
    case BRANCH_MACHINE:
        FillMachineCloudJson(*this, object);
        break;
    case BRANCH_POINT_1D:
    case BRANCH_POINT_2D:
    case BRANCH_POINT_3D:
        FillPointCloudJson(object);
        break;
    // An unknown type adds no "type" member; one already in the object stays.
    default:
        break;
    }
}

// Virtual, so GetNodeJson returns a derived class's description where one overrides this. The
// caller owns the object.
std::unique_ptr<Json::Value> CBranch::ToMachineJson() {
    auto object = std::make_unique<Json::Value>();
    FillCloudJson(*object);
    return object;
}
