#pragma once

#include "database/DbRecords.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeSeverity.h"

#include <QString>
#include <QStringList>

#include <json/value.h>
#include <sqltypes.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BandsXml;
class GroupXml;
class GroupsXml;
class XmlTreeParams;
struct AdvisorRecordSelection;

// Branch types (the Type column); other stored values are kept without meaning.
enum BranchType : int32_t {
    BRANCH_GENERAL = 1, // a folder of the plant
    BRANCH_MACHINE = 2,
    BRANCH_POINT_1D = 3,
    BRANCH_POINT_2D = 4,
    BRANCH_POINT_3D = 5,
};

// One stage of a planetary gearbox as the dialogs edit it.
struct PlanetStageRec {
    int32_t n_Planets = 0;
    int32_t T_Ring = 0;
    int32_t T_Sun = 0;
    int32_t T_Planet = 0;
    QString In;
    QString Out;
};

// A bearing of a branch or an ancestor with the speed at which it turns.
struct CollectedBearing {
    QString BranchName;
    BearingRec Bearing;
    double SpeedHz = 0;
};

// Every inner node of the machine tree: plant folders, machines and measuring points. It
// holds its Tbl_Tree row, the six channel sensors and the bearings of its side tables (read
// on first use) and typed access to its parameter XML.
class CBranch : public I_DB_TreeItem {
public:
    // From a Tbl_Tree row; the database layer links it in.
    CBranch(I_Db* db, const TreeItemRec& row);
    // A new branch under the parent (not yet among its children): id -1, the default
    // sensors, sort id after the parent's last child.
    CBranch(I_Db* db, I_TreeItem* parent, int32_t type);
    ~CBranch() override;

    // --- Tree item ---
    // With the flag the short name when there is one.
    QString GetDisplayText(bool preferShortName) const override;
    bool IsExcludedFromRoutePath() const override;
    QString GetNotesText() const override;
    int32_t GetItemKind() const override { return TREE_ITEM_BRANCH; }
    // Deletes the rows of the branch and its subtree; the object is gone on success. A
    // measuring point then leaves its machine's groups, and the machine's row is written.
    bool DeleteFromDb(I_InfoWnd* progress, double from, double to) override;
    // "@" followed by text: the name, a blank and the text.
    bool GetShortName(QString& out) const override;
    bool TestFlagRecursive() override;
    // Stores the row (a new one for an id not above 0); after a failed insert the object
    // stays as it was.
    bool InsertIntoDb() override;
    void GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const override;
    BandsXml* GetBandsCopy() const override;
    void SetBands(const std::vector<std::unique_ptr<BandXml>>& bands) override;
    void SetBandsXml(const BandsXml& bands) override;
    QString GetIgnoredInheritedBands() const override { return m_IgnoredInhBands; }
    void SetIgnoredInheritedBands(const QString& text) override { m_IgnoredInhBands = text; }
    virtual int32_t IsEnabledInOnline() const;
    virtual bool SetEnabledInOnline(int32_t enable);
    // The cloud description of the branch: a new object filled by FillCloudJson.
    virtual std::unique_ptr<Json::Value> ToMachineJson();

    // --- Row ---
    void SetFromTreeRow(const TreeItemRec& row);
    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type) { m_Type = type; }
    // DBL_MAX (or a negative value): not set.
    double GetSpeedHz() const { return m_Speed; }
    void SetSpeedHz(double hz) { m_Speed = hz; }
    bool HasOwnSpeed() const;
    // The speed in Hz that reaches the item from its own, an ancestor's or its machine's
    // speeds, taken before its own factor; DBL_MAX when none. path names the defining item
    // without the root.
    double GetInheritedOutputSpeed(QString& path);
    double GetSpeedFactor() const { return m_SpeedFactor; }
    void SetSpeedFactor(double factor) { m_SpeedFactor = factor; }
    double GetTachoFactor() const { return m_TachoFactor; }
    void SetTachoFactor(double factor) { m_TachoFactor = factor; }
    bool IsRunning() const { return m_Running != 0; }
    void SetRunning(bool running) { m_Running = running ? 1 : 0; }
    const SQL_TIMESTAMP_STRUCT& GetModified() const { return m_Modified; }
    void SetModified(const SQL_TIMESTAMP_STRUCT& modified) { m_Modified = modified; }
    XmlTreeParams* GetParams() const { return m_pParams.get(); }
    bool IsMachine() const { return m_Type == BRANCH_MACHINE; }
    bool IsMeasPoint() const { return m_Type >= BRANCH_POINT_1D && m_Type <= BRANCH_POINT_3D; }
    // The branch or one of its ancestors is a machine.
    bool IsInsideMachine() const;
    CBranch* GetParentBranch() const;

    // --- Parameters; setters change nothing without parameters ---
    // Measuring points only.
    QString GetOnlineInstrumentGuid() const;
    void SetOnlineInstrumentGuid(const QString& guid);
    bool GetIsoGroup(int32_t& group) const;
    bool SetIsoGroup(int32_t group);
    bool GetIsoFoundation(int32_t& foundation) const;
    bool SetIsoFoundation(int32_t foundation);
    bool SetShortName(const QString& text);
    bool GetUseInRoutePath(int32_t& use) const;
    bool SetUseInRoutePath(int32_t use);
    bool GetUserId(QString& id) const;
    bool SetUserId(const QString& id);
    double GetMinSpeedHz() const;
    bool SetMinSpeedHz(double hz);
    bool GetMeasSpeedRange(double& minHz, double& maxHz) const;
    bool SetMinSpdForMeas(double hz);
    bool SetMaxSpdForMeas(double hz);
    // The clearance rectangle in the requested unit; DBL_MAX values pass unchanged.
    bool GetBrgRect(const k220::PhysicalUnit& unit, int32_t& enable, double& x, double& y, double& width,
                    double& height) const;
    // In the stored unit a value of -DBL_MAX keeps the stored one; another unit replaces all.
    bool SetBrgRect(int32_t enable, const k220::PhysicalUnit& unit, double x, double y, double width,
                    double height);
    bool GetDirRot(int32_t& dir) const;
    bool SetDirRot(int32_t dir);
    bool GetDelaySecAfterMin(int32_t& seconds) const;
    // Refuses a negative delay.
    bool SetDelaySecAfterMin(int32_t seconds);
    bool GetRollerDiameter(double& mm) const;
    bool SetRollerDiameter(double mm);
    // The product of the stage ratios up to and including the stage; false without a
    // gearbox stage, or when a multiplied stage has no ratio (no user ratio and no teeth).
    bool GetGearboxRatio(int32_t stage, double& ratio) const;
    bool GetPlanetGearboxStages(std::vector<PlanetStageRec>& stages) const;
    bool SetPlanetGearboxStages(const std::vector<PlanetStageRec>& stages);
    bool GetContinualSaving(int32_t& on) const;
    bool SetContinualSaving(int32_t on);
    bool GetMachTypeImageId(int32_t& id) const;
    bool SetMachTypeImageId(int32_t id);
    bool GetMachineReportJson(QString& json) const;
    bool SetMachineReportJson(const QString& json);
    bool HasMachineReportJson() const;
    int32_t GetElMPoles() const;
    bool SetElMPoles(int32_t poles);
    double GetElMFlHz() const;
    bool SetElMFlHz(double hz);
    // The place relative to the parent's gearbox, normalised and written back: 1 parent's
    // shaft, 2 inverse of the parent's factor, 3 own factor, 4/5 input/output of a stage.
    int32_t GetLocation();
    bool SetLocation(int32_t location, int32_t stage);
    int32_t GetLocationStage() const;
    // Mode 3 takes the ISO zone limits on a machine (mode 2) and then asks the parent; a machine
    // whose parents give none answers its ISO zone limits.
    bool GetAdvVelLimits(int32_t& mode, double& warning, double& danger);
    bool SetAdvVelLimits(int32_t mode, double warning, double danger);
    bool SetAdvVelLimsMode(int32_t mode);
    bool SetAdvVel_W(double warning);
    bool SetAdvVel_D(double danger);
    // Mode 2 takes the parent's limits.
    bool GetAdvAccLimits(int32_t& mode, double& warning, double& danger);
    bool SetAdvAccLimits(int32_t mode, double warning, double danger);
    bool SetAdvAccLimsMode(int32_t mode);
    bool SetAdvAcc_W(double warning);
    bool SetAdvAcc_D(double danger);
    bool GetBumpTest(int32_t& hits, bool& averaged) const;
    bool SetBumpTest(int32_t point, int32_t hits, bool averaged);
    // The bump-test record's enabled flag, hits and negative averaging flag.
    bool SetBumpTestParams(bool enabled, int32_t hits, bool negativeAveraging) {
        return SetBumpTest(enabled ? 1 : 0, hits, negativeAveraging);
    }
    int32_t IsBumpTestPoint() const;
    bool ReadImage(int32_t id, tImage* image) const;

    // --- Groups of a machine ---
    std::unique_ptr<GroupsXml> GetGroupsCopy() const;
    void SetGroups(const GroupsXml& groups);
    int32_t FindGroupIndex(const QString& name) const;

    // --- Bands by guid ---
    std::unique_ptr<BandXml> GetBandCopyByGuid(const QString& guid) const;
    void ReplaceBandByGuid(const BandXml& band);
    bool RemoveBandsByGuid(const QString& guid);

    // --- Tacho ---
    // This branch when its TachoHere is 1 or 2, else the first such branch below it.
    CBranch* FindTachoBranch();
    CBranch* GetTachoBranchOfMachine();

    // --- Channel sensors (under the sensor lock, the database read and write included) ---
    bool EnsureChannelSensorsLoaded();
    bool GetChannelSensors(ChannelSensorRec* out, bool reload);
    bool GetChannelSensor(int32_t position, ChannelSensorRec& out);
    // Written through first for a stored branch unless noWrite; a failed write changes
    // nothing.
    bool SetChannelSensors(ChannelSensorRec* block, bool noWrite);
    bool SaveChannelSensors();
    void DetachChannelSensors();
    void SetSensorIdOfAll(int32_t sensorId);
    void SetWirelessIdOfAll(uint32_t wirelessId);
    void SetSensorTypeOfAll(int32_t type);
    void SetFirstChannelIndex(int32_t channel);
    uint32_t GetFirstSensorWirelessId();
    int32_t GetPointSettling();
    bool HasSensorAssigned();
    bool GetSensorPositionsText(QString& out);

    // --- Bearings ---
    // Read when the list is empty and not loaded; false when that read fails.
    bool GetBearings(std::vector<BearingRec>& out);
    // Written first for a stored branch; a failed write changes nothing.
    bool SetBearings(const std::vector<BearingRec>& list);
    // Deletes the row first; on failure the list is kept and the answer is false.
    bool RemoveBearingById(int32_t id);
    // The bearings of the ancestors first, then the branch's own, with their speeds.
    void CollectBearings(double speedHz, std::vector<CollectedBearing>& out);
    int32_t CountCollectedBearings();

    // --- Speeds ---
    // The factor between the branch's speed and its parent's.
    double GetPointSpeedFactor() const;

    // --- Notes, marks, confirmation notes and instrument search (TreeSeverity.cpp, TreeWalk.cpp) ---
    // The item's notes from the database's notes cache; false without database or when unread.
    bool ReadOwnNotes(std::vector<TreeNoteRec>& list);
    // Appends copies of the item's notes; false for a null list.
    bool AppendOwnNoteRecords(std::vector<TreeNoteRec>* list);
    bool AppendOwnNotes(std::vector<TreeNoteEntry>& list);
    // This item's entries, then its parent's and so on up; false when a level cannot be read
    // (the levels read so far stay).
    bool CollectNotesUpward(std::vector<TreeNoteEntry>& list);
    // This item's entries, then each child branch's subtree in child order.
    bool CollectNotesOfSubtree(std::vector<TreeNoteEntry>& list);
    bool ReadOwnMarks(std::vector<TreeMarkRec>& list);
    // Replaces the list: the item's marks, then the ancestors' unless a nearer mark has the
    // same name or id. Always true.
    bool CollectMarksUpward(std::vector<TreeMarkEntry>& list);
    // The item's marks of that group only.
    bool ReadMarksOfGroup(int32_t groupId, std::vector<TreeMarkRec>& list);
    // A type-3 note of the confirmation at the time (program time), or of its removal when
    // the time is not above 0 and below DBL_MAX; saved through the notes cache.
    bool AddConfirmationNote(double time);
    bool AddConfirmationRemovedNote();
    // Every branch at or below this one whose instrument guid is one of the texts, in tree
    // order, continuing below a matching point.
    void FindByInstrumentGuids(const QStringList& guids, std::vector<CBranch*>& list);
    void FindByInstrumentGuid(const QString& guid, std::vector<CBranch*>& list);
    // Some data cell below is a cloud measurement.
    bool HasCloudMeasurement();
    // --- End of notes, marks, confirmation notes and instrument search ---

    // --- Advisor and cloud descriptions (BranchJson.cpp) ---
    // The branch and everything below it for the condition advisor: name, kind, sensor
    // channels, gear ratio, bearings, notes and children. The selection goes unchanged to the
    // cells. Reads bearings (kept in the branch's list) and notes; writes nothing.
    Json::Value ExportTreeJson(const AdvisorRecordSelection& selection);
    Json::Value ToAdvisorJson(const AdvisorRecordSelection& selection) { return ExportTreeJson(selection); }
    // The branch's members of its cloud tree node into the object; other members stay.
    void FillCloudJson(Json::Value& object);
    void WriteNodeJson(Json::Value& object) { FillCloudJson(object); }
    std::unique_ptr<Json::Value> GetNodeJson() { return ToMachineJson(); }
    // --- End of advisor and cloud descriptions ---

private:
    void InitCommon();
    // Reads a parameter text; a text that cannot be read leaves the defaults.
    static std::unique_ptr<XmlTreeParams> ParamsFromText(const QString& text);

    int32_t m_Type = BRANCH_GENERAL;
    double m_Speed;
    double m_SpeedFactor = 1.0;
    double m_TachoFactor = 1.0;
    std::vector<BearingRec> m_Bearings;
    int32_t m_bBearingsLoaded = 0;
    int32_t m_bSensorsLoaded = 0;
    std::array<ChannelSensorRec, kChannelSensorCount> m_Sensors;
    int32_t m_Running = 1;
    std::unique_ptr<BandsXml> m_pBands;
    QString m_IgnoredInhBands;
    mutable std::recursive_mutex m_GroupsLock;
    std::unique_ptr<GroupsXml> m_pGroups;
    std::unique_ptr<XmlTreeParams> m_pParams;
    SQL_TIMESTAMP_STRUCT m_Modified{};
    // Recursive: a back-end hands the new row ids back through SetChannelSensors while the
    // write holds it.
    mutable std::recursive_mutex m_SensorLock;
};

// --- Walks ---
// The first machine among the item and its ancestors.
CBranch* FindMachineBranch(const I_TreeItem* item);
// The first measuring point among the item and its ancestors.
CBranch* FindMeasPointBranch(const I_TreeItem* item);
// A copy of the first group of the machine holding the point's id; null when none.
std::unique_ptr<GroupXml> FindGroupOfPoint(const CBranch* machine, const CBranch* point);
// Puts a duplicated point into the group of the same name in its own machine and writes
// that machine; false only for a null new point or a failed write.
bool AddPointToSameGroup(const CBranch* source, CBranch* newPoint);
// The item's machine has no tacho branch yet, or it is the item itself.
bool CanHoldTacho(I_TreeItem* item);
// The speed factors from the machine's tacho branch up to the machine; 1.0 when none.
double GetTachoSpeedRatio(I_TreeItem* item);
// The product of the point speed factors from the item up to the ancestor (its own not
// taken); false when the ancestor is not reached.
bool GetSpeedFactorToAncestor(const I_TreeItem* item, const I_TreeItem* ancestor, double& factor);

// --- Channel sensors ---
// The record of the position on the item or, where it holds sensor id 0, on the nearest
// ancestor with another id; false when none is found or a block cannot be read.
bool FindInheritedChannelSensor(I_TreeItem* item, uint32_t position, I_TreeItem*& found,
                                ChannelSensorRec& out);
inline bool FindInheritedChannelSensor(I_TreeItem* item, uint32_t position, ChannelSensorRec& out) {
    I_TreeItem* found = nullptr;
    return FindInheritedChannelSensor(item, position, found, out);
}
// -1 when the record cannot be had.
int32_t GetChannelIndexOfPosition(CBranch* branch, int32_t position);

// --- Bearings and speeds ---
// "name", "ftf", "bsf", "bpfo", "bpfi" of the bearing into the object.
void BearingToJson(Json::Value& object, const BearingRec& bearing);
// The speed at the item from the nearest speed set on it, above it, or below its machine;
// DBL_MAX when none or when the speeds below a machine disagree. source names the branch.
double GetTreeItemSpeedHz(I_TreeItem* item, QString& source);
// The speed of the item's parent shaft; DBL_MAX when none.
double GetParentShaftSpeedHz(I_TreeItem* item, QString& source);
// As GetParentShaftSpeedHz, the text emptied first, DBL_MAX also for a negative speed.
double GetParentShaftSpeedHzStrict(I_TreeItem* item, QString& source);
// A branch with a point speed factor other than 1 on the way up (cells passed over).
bool HasSpeedFactorOnPath(I_TreeItem* item);
// The speed of the branch's parent as its own speed or the speeds below give it; false
// when speeds below disagree.
bool SpeedFromBelow(CBranch* branch, double& speedHz, QString& source);

// The bump-test flag of a branch (CBranch::IsBumpTestPoint); false for any other item.
bool IsBumpTestPoint(const I_TreeItem* item);
// The sensor settling of a branch (CBranch::GetPointSettling); -1 for any other item.
int32_t GetSensorSettling(const I_TreeItem* item);
