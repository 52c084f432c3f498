#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/cells/MeasParamBlock.h"

#include <QByteArray>
#include <QString>

#include <json/value.h>
#include <sqltypes.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class TreeFilterParams;

// Records that the database object's operations exchange. Those the object keeps in its own
// caches are defined here; the others belong to the layers that fill them and are only
// declared.

// One severity level (Tbl_Severity); lists of them are ordered by Severity, lowest first.
struct SeverityRec {
    int32_t Leading = 1; // not stored
    int32_t Id = 0;      // unset below 1
    QString Name;
    int32_t Color = 0;
    int32_t Severity = 0;
};

// One limit group of a data cell (Tbl_LimitGroups): three low and three high limits with
// their unit and evaluation settings.
struct LimitGroupRec {
    int32_t Id = 0; // unset when 0 or less
    int32_t DataCellId = 0;
    QString Name;
    int32_t BandId = 0;
    int32_t StateId = 0;
    k220::PhysicalUnit UnitId{36, 0, 4, {}, 0}; // stored as its 36 bytes
    double OneLastValId = 0;
    int32_t LastValCnt = 0;
    int32_t DetectType = 0;
    double L3Val = 0;
    double L2Val = 0;
    double L1Val = 0;
    double H1Val = 0;
    double H2Val = 0;
    double H3Val = 0;
    bool LimitsValid = false;    // stored as a one-byte blob
    uint8_t LimitsValidBits = 0; // the stored byte as read: bit 5 L3Val ... bit 0 H3Val
    int32_t ChangeType = 0;
    int32_t LimitGType = 0;
    int32_t LimitDetectTp = 0;
};

// One level of a limit group (Tbl_LimitLevels): the severity it raises and one switch a limit
// crossing.
struct LimitLevelRec {
    int32_t Id = -1; // unset below 0
    int32_t LimitGroupId = 0;
    int32_t AlertType = 0; // the id of a severity level
    int32_t L3DownEnable = 0;
    int32_t L3ToL2 = 0;
    int32_t L2ToL1 = 0;
    int32_t L1ToH1 = 0;
    int32_t H1ToH2 = 0;
    int32_t H2ToH3 = 0;
    int32_t H3Up = 0;
    int32_t Unstored[7] = {}; // not stored
};

// One measurement subtype (Tbl_SubTypes) with its 2052-byte parameter block.
struct SubTypeRec {
    static constexpr int kDataSize = 2052;
    int32_t Id = 0; // unset when -1
    QString Name;
    uint8_t Data[kDataSize] = {};
};

// One catalogue sensor (Tbl_Sensors).
struct SensorRec {
    SensorRec();

    int32_t Id = 0;
    QString Name;
    int32_t Type = 0;
    int32_t Dimension = 0;
    int32_t Input = 0;
    double K = 100.0;
    double K2 = 100.0;
    double K3 = 100.0;
    double Q = DBL_MAX;
    double Q2 = DBL_MAX;
    double Q3 = DBL_MAX;
    int32_t Powering = 1;
    k220::PhysicalUnit Unit{36, 8, 4, {}, 0};
    int32_t Settling = 0;
    Json::Value JParams; // {"direction": "undef"}
};

// One failure defined by the users (Tbl_User_Failure).
struct UserFailureRec {
    int32_t Id = 0;
    QString Name;
    QString XmlInfo;
};

#pragma pack(push, 1)
// The header of a dynamic record, stored byte for byte: 106 bytes without gaps.
struct DynRecordHeader {
    uint64_t Time = 0; // local FILETIME ticks
    int32_t DataKind = 0;
    int32_t ItemCount = 0;
    float Min1 = 0;
    float Min2 = 0;
    float Max1 = 0;
    float Max2 = 0;
    float Zoom = 0;
    double DataStep = 0;
    uint64_t Unstored[2] = {}; // memory only
    int32_t Avg = 0;
    int32_t FFTWindow = 0;
    double RedVal = 0;
    double Speed = 0;
    float DC_A = 0;
    float DC_B = 0;
    int32_t Instrument = 0;
    uint8_t Flags[6] = {};
    int32_t MaxSeverityId = 0;
};
#pragma pack(pop)
static_assert(sizeof(DynRecordHeader) == 106);

// --- Dynamic records, recordings ---
// One entry of a cell's record index (memory only).
struct DynRecordIndexEntry {
    int32_t Id = 0;
    uint8_t Reserved[16] = {}; // left zero
    DynRecordHeader Header;
};

// One entry of a batch read: the header, the packing flags and the record's data.
struct DynRecordInfo {
    DynRecordHeader Header;
    int32_t PackFlags = 0;
    uint64_t DataLength = 0;
    std::unique_ptr<uint8_t[]> Data; // null when not read
};

// The maximum severity id of one record.
struct DynSeverityPair {
    int32_t RecordId = 0;
    int32_t SeverityId = 0;
};

// One signal recording of a cell (a Tbl_Records row without its blobs).
struct RecordingRec {
    int32_t Id = -1; // below 1 when not stored
    SQL_TIMESTAMP_STRUCT Time{};
    QString Note;
    int32_t Instrument = 0;
};

// One stored picture: the image file bytes as stored (PNG); decoding is the user
// interface's.
struct tImage {
    int32_t Id = 0; // below 1 when not stored
    QString Name;
    int32_t Type = 0;
    int32_t SubType = 0;
    QString Note;
    int32_t ByteSize = 0;
    QByteArray Bytes;
};

// One binary item of a cell (Tbl_Cell_Bin). Lists and single reads fill Id, DateTime and
// XmlInfo only; Data is owned by the record.
struct CellBinaryRec {
    int32_t Id = -1; // -1 for a new item
    SQL_TIMESTAMP_STRUCT DateTime{};
    std::unique_ptr<uint8_t[]> Data; // null when not loaded
    int32_t Size = 0;                // bytes of Data
    QString XmlInfo;
};

// --- Static value blocks ---

// The header of one block of a cell's static values (a row of its statistic table): up to
// 10000 values of 64 bytes, packed into one compressed block. Id below 1: not stored yet.
struct StatBlockHeader {
    int32_t Id = 0;
    SQL_TIMESTAMP_STRUCT TimeFrom{}; // the first value's time
    SQL_TIMESTAMP_STRUCT TimeTo{};   // the last value's time
    int32_t Size = 0;                // bytes of the stored Data
    int32_t Count = 0;               // values in the block
    int32_t CRC = 0;                 // Crc32SignExtended of the values' bytes
    int32_t Flags = 0;               // 0 raw values, 1 compressed block
};

// One partition database of a partitioned server database.
struct PartitionEntry {
    QString name;
    double time = 0; // program time
};

// --- Rows of the tree tables and the records the tree items keep of them ---

// The sensor settings of a channel and the catalogue sensor share one record.
using SensorSettings = SensorRec;
using SensorRecord = SensorRec;

// One Tbl_Tree row as the back-ends read it: every number 0, texts empty, timestamp zero.
struct TreeItemRec {
    int32_t ID = 0;
    QString Name;
    int32_t Parent = 0; // 0 for the root
    int32_t SortId = 0;
    int32_t Type = 0;
    double Speed_Hz = 0;
    double Speed_Factor = 0;
    double Tacho_Factor = 0;
    int32_t Stopped = 0;
    int32_t IcoId = 0;
    QString Labels; // read, never written by the tree
    QString Bands;
    QString IgnrInhBands;
    QString Groups;
    QString XmlParams;
    SQL_TIMESTAMP_STRUCT Modified{};
};
using t_TreeTblRow = TreeItemRec;

// One Tbl_Cell row as the back-ends read it: every number 0, texts empty, timestamps and the
// parameter block zero.
struct CellRec {
    int32_t ID = 0;
    QString Name;
    int32_t Parent = 0;
    int32_t DataType = 0;
    int32_t SortId = 0;
    int32_t SubType = 0;
    MeasParamBlock MeasConditions{};
    SQL_TIMESTAMP_STRUCT Modified{};
    int32_t DbFlags = 0;
    SQL_TIMESTAMP_STRUCT LastMeasured{};
    int32_t IntervalType = 0;
    int32_t Interval = 0;
    int32_t ToRoute = 0;
    int32_t RouteEntry = 0;
    int32_t MaxSeverityId = 0;
    QString GraphView;
    QString Labels;
    QString Bands;
    QString Limits;
    QString IgnrInhBands;
    QString XmlParams;
};
using t_CellTblRow = CellRec;

// One row of Tbl_TreeNotes or Tbl_CellNotes as read; the last four are tree notes only.
struct NoteRowRec {
    int32_t Id = 0;
    int32_t OwnerId = 0; // TreeId or CellId
    SQL_TIMESTAMP_STRUCT Time{};
    QString Text;
    QString XmlData;
    SQL_TIMESTAMP_STRUCT ConfirmTime{};
    int32_t Type = 0;
    int32_t Confirm = 0;
};

// One bearing of the library or of a branch (Tbl_Bearings, Tbl_Tree_Bearings).
struct BearingRec {
    int32_t Id = 0; // 0 or less: not stored
    int32_t TreeId = 0;
    QString Name;
    double NB = 0;
    double BD = 0;
    double PD = 0;
    double CA = 0;
    double FTF = 0;
    double BSF = 0;
    double BPFO = 0;
    double BPFI = 0;
    int32_t Ver = 0; // bit 0 given by frequencies, bit 1 input side of a stage
    int32_t Fixed = 1;
};

// The sensor of one channel of a measuring point (a Tbl_Tree_Sensors row); a branch keeps
// a block of six, one per tree position 1 to 6.
struct ChannelSensorRec {
    int32_t ID = 0;
    int32_t TreePos = 0;
    int32_t Channel = 0;
    int32_t SensorId = 0; // 0 inherited from the ancestors, INT_MAX not stored
    SensorRec Sensor;
    double Angle = DBL_MAX;
    QString Pos;
};

// --- Notes, marks, routes, bands, online units, tree selections and tree filters ---

// One mark of a tree item (Tbl_TreeMarks), also the record the program keeps.
struct TreeMarkRec {
    int32_t Id = 0; // 0 or less: not stored
    QString Name;
    double Value = 0;
    k220::PhysicalUnit Unit{36, 0, 4, {}, 0}; // stored as its 36 bytes
    int32_t IdGroup = 0;
    int32_t Source = 0;
    int32_t SourceInfo = 0;
};

// One Tbl_GraphMarks row as read.
struct GraphMarkRowRec {
    int32_t ID = 0;
    int32_t IDGraph = 0;
    int32_t IDUnitType = 0;
    double TextPosX = 0;
    double TextPosY = 0;
    double ValueX = 0;
    double ValueY = 0;
    QString Text;
    int32_t OldType = 0;
    int32_t ShowLine = 1;
};

// A graph mark of a dynamic record as handed to the cell model.
struct GraphMarkRec {
    QString Text;
    int32_t ID = 0;
    double ValueX = 0;
    double ValueY = 0;
    double TextPosX = 0;
    double TextPosY = 0;
    int32_t OldType = 0;
    bool ShowLine = true;
    int32_t IDGraph = 0;
    int32_t IDData = 0;
    int32_t IDUnitType = 0;
    QString Text2;
};

// The stored form of a route (Tbl_Routes); CellList holds the data cell ids in route order.
struct RouteRec {
    int32_t Id = -1; // -1 until stored
    QString Name;
    QString Guid;
    int32_t CellCount = 0; // entries of CellList
    std::vector<int32_t> CellList;
    QString Params;
};

// One band row of a branch or a data cell (Tbl_CellBands).
struct CellBandRec {
    int32_t Id = 0;
    int32_t CellId = 0; // the branch or the data cell
    QString Name;
    int32_t EvalType = 0;
    double FMin = 0;
    double FMax = 0;
    int32_t UnitType = 0;
    int32_t IsBranch = 0; // 1 when CellId names a branch
};

// One stored online unit definition (Tbl_OnlineUnits).
struct OnlineUnitRec {
    QString Params;
    int32_t Id = 0; // unset when 0 or less
};

// One item of a tree selection: a branch or a data cell by its database id.
struct TreeItemRef {
    int32_t Id = 0;
    bool IsBranch = false;
};

// A named selection of tree items (Tbl_TreeSel); Order is kept in its XML as "_sort".
struct TreeSelection {
    int32_t Id = 0; // unset below 1
    int32_t Order = -1;
    QString Name; // never saved empty
    std::vector<TreeItemRef> Items;
};

// A saved filter of the database tree (Tbl_TreeFilter), owning its parameters.
struct TreeFilterRec {
    TreeFilterRec();
    ~TreeFilterRec();
    TreeFilterRec(TreeFilterRec&&) noexcept;
    TreeFilterRec& operator=(TreeFilterRec&&) noexcept;

    int32_t Id = 0; // unset when 0 or less
    QString Name;
    std::unique_ptr<TreeFilterParams> Params;
};

// Declared only: their fields come with the operations that fill them.
struct TreeItemRec;      // a Tbl_Tree row
struct StatBlockHeader;  // a static value block
struct MeasValue;        // one measured value (the model's)
struct TreeMarkRec;      // a mark of a tree item
struct GraphMarkRec;     // a graph mark of a record
struct BearingRec;       // a bearing of the library or of a branch
struct ChannelSensorRec; // the sensor of one channel of a measuring point
struct RouteRec;         // the stored form of a route
struct CellBandRec;      // a Tbl_CellBands row
struct OnlineUnitRec;    // a stored online unit definition
struct TreeSelection;    // a named selection of tree items
struct TreeFilterRec;    // a saved tree filter with its parameters
struct RecordPreview;    // the preview of a recording
class Labels;            // graph labels of a record
class CRoute;            // a route of the database
class XmlDbInfoParams;   // the database's information parameters
class IOnlineUnit;       // an online monitoring unit
class COnlineUnitList;   // the online unit manager of a database
namespace k220 {
struct RecordHeader; // the header of a recording file
}

// The window a dialog is owned by: opaque below the user interface.
class HostWindow;
