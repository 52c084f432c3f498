// A database object without a back-end answers every operation with its default body.
#include "database/I_Db.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fresh variable of a type the test can make.
template <class T> T& Arg() {
    // There is one object for each type and thread, so its reference stays valid after the return.
    // Two uses with the same type in one call name the same variable: ReadVersion(Arg<int>(),
    // Arg<int>(), Arg<int>()) receives three references to a single int. That is enough for bodies
    // that just return a fixed answer. A test that looks at several outputs of one type needs
    // separate local variables, because the last write would show through all of the references.
    static thread_local T value{};
    // The reset runs on each call, not just on the first one, so a value written during one case
    // cannot reach a later case of the same type. T{} gives 0 for numbers, nullptr for pointer
    // types such as RouteRec*, and an empty container for vectors and maps. T therefore has to be
    // complete, default constructible and assignable.
    value = T{};
    // The caller gets an lvalue because an output parameter declared as a non-const reference
    // cannot bind to a temporary, so writing T{} directly in the table would not compile for those
    // methods.
    return value;
}

// Stands for an argument whose type belongs to a later layer: the default bodies never look at
// it, so its storage is never read.
template <class T> T& Opaque() {
    // Each T has its own zero-filled array with static lifetime, and no constructor of T is run on
    // it. The array is aligned for std::max_align_t, so its address suits every type without
    // extended alignment.
    alignas(std::max_align_t) static unsigned char storage[4096] = {};
    // The cast needs no more than a declaration of T, so a type that is merely forward declared
    // can still be named in the table. Arg cannot serve there, since it has to build a T. The
    // result is meant to be bound to a reference parameter and nothing else: as soon as a default
    // body reads or writes its argument, the row must pass a real object instead.
    return *reinterpret_cast<T*>(storage);
}

// One row of the table. The methods take different arguments and return booleans, numbers, strings
// or pointers, so a row cannot keep the method and its expected value as plain data. It keeps a
// callable that makes the call and does the comparison itself, which gives all rows the same type
// and lets a single loop run them.
struct SlotCase {
    // The number is written out and is not the index of the row. Numbers have to rise strictly
    // from row to row but may leave gaps: 47 is followed by 52, and 106 by 108. The row with
    // number 52 therefore sits at index 47 of the vector.
    int slot;
    // Used in failure messages only. Nothing compares it with the method that the callable really
    // invokes, so both have to be changed together when a method is renamed. It points to a string
    // literal, which lives as long as the program and needs no release.
    const char* name;
    // Returns true when the method gave the expected answer. The lambdas stored here capture
    // nothing, so a row depends on the object passed in and on the argument helpers alone.
    // ConvertToSharedTables and GetOnlineUnits have no result to compare; their rows return true
    // after the call, so they check that the call comes back, and through the sink that it reports
    // nothing.
    std::function<bool(I_Db&)> answersDefault;
};

} // namespace

// False is the answer in most rows, and the others need care when a default changes.
// IsDatabaseSizeBelowMB(0) is true, and both index creation calls give 1, while CreateOrAlterTable
// and the writers of version, lock, info and collection state give 0. Calls that would hand out an
// object give nullptr. The two shared table names are fixed texts. GetDisplayName, GetTitle and
// GetServerDatabaseName return the constructor's name in lower case, so "Plant" comes back as
// "plant".
TEST(I_DbDefaults, FreshObjectAnswersEverySlotWithItsDefault) {
    // To add a row, place it by its number and choose the arguments by parameter type: nullptr for
    // pointers, literals for plain values, Arg for references to types that can be built here, and
    // Opaque for references to types that cannot. The rows run from top to bottom on one shared
    // object, so a setter comes before whatever follows it. Rows 65 to 67 show this:
    // BeginTransaction has to fail, CommitTransaction has to fail as well, and IsInTransaction
    // must still be false after both.
    const std::vector<SlotCase> cases = {
        {1, "DetachSensorFromTree", [](I_Db& db) { return db.DetachSensorFromTree() == false; }},
        {2, "CreateDatabase", [](I_Db& db) { return db.CreateDatabase(nullptr) == nullptr; }},
        {3, "CreateFromFile", [](I_Db& db) { return db.CreateFromFile(nullptr, Arg<QString>(), Arg<QString>()) == nullptr; }},
        {4, "AttachWithDialog", [](I_Db& db) { return db.AttachWithDialog(nullptr) == nullptr; }},
        {5, "DropDatabase", [](I_Db& db) { return db.DropDatabase(nullptr) == false; }},
        {6, "GetDriverName", [](I_Db& db) { return db.GetDriverName() == QString(); }},
        {7, "GetTypeKey", [](I_Db& db) { return db.GetTypeKey() == QString(); }},
        {8, "GetServerTypeName", [](I_Db& db) { return db.GetServerTypeName() == QString(); }},
        {9, "GetLocationText", [](I_Db& db) { return db.GetLocationText() == QString(); }},
        {10, "GetDisplayName", [](I_Db& db) { return db.GetDisplayName() == QStringLiteral("plant"); }},
        {11, "IsBackendAvailable", [](I_Db& db) { return db.IsBackendAvailable() == false; }},
        {12, "NewInstance", [](I_Db& db) { return db.NewInstance(Arg<QString>(), nullptr) == nullptr; }},
        {13, "UseDatabase", [](I_Db& db) { return db.UseDatabase() == false; }},
        {14, "SupportsShrink", [](I_Db& db) { return db.SupportsShrink() == false; }},
        {15, "Shrink", [](I_Db& db) { return db.Shrink(nullptr) == false; }},
        {16, "GetDatabaseSize", [](I_Db& db) { return db.GetDatabaseSize(Arg<uint64_t>()) == false; }},
        {17, "GetDatabaseSizeMB", [](I_Db& db) { return db.GetDatabaseSizeMB(Arg<double>()) == false; }},
        {18, "IsDatabaseSizeBelowMB", [](I_Db& db) { return db.IsDatabaseSizeBelowMB(0) == true; }},
        {19, "GetUnusedSpace", [](I_Db& db) { return db.GetUnusedSpace(Arg<double>()) == false; }},
        {20, "GetTypeId", [](I_Db& db) { return db.GetTypeId() == 0; }},
        {21, "GetTitle", [](I_Db& db) { return db.GetTitle() == QStringLiteral("plant"); }},
        {22, "SupportsDatabaseList", [](I_Db& db) { return db.SupportsDatabaseList() == false; }},
        {23, "GetOpenLastFlag", [](I_Db& db) { return db.GetOpenLastFlag() == false; }},
        {24, "ListServerDatabases", [](I_Db& db) { return db.ListServerDatabases(Arg<QStringList>()) == false; }},
        {25, "CreateServerDatabase", [](I_Db& db) { return db.CreateServerDatabase(Arg<I_Db*>()) == false; }},
        {26, "GetServerDatabaseSizeMB", [](I_Db& db) { return db.GetServerDatabaseSizeMB(Arg<int>()) == false; }},
        {27, "CloneForDatabase", [](I_Db& db) { return db.CloneForDatabase(Arg<QString>(), Arg<I_Db*>()) == false; }},
        {28, "ListPartitionDatabases", [](I_Db& db) { return db.ListPartitionDatabases(Arg<std::vector<PartitionEntry>>()) == false; }},
        {29, "GetServerDatabaseName", [](I_Db& db) { return db.GetServerDatabaseName() == QStringLiteral("plant"); }},
        {30, "IsPartitioned", [](I_Db& db) { return db.IsPartitioned() == false; }},
        {31, "SetPartitioned", [](I_Db& db) { return db.SetPartitioned(0) == false; }},
        {32, "SetPartitionSizeMB", [](I_Db& db) { return db.SetPartitionSizeMB(0) == false; }},
        {33, "GetPartitionSizeMB", [](I_Db& db) { return db.GetPartitionSizeMB(Arg<int>()) == false; }},
        {34, "ReadCollectionState", [](I_Db& db) { return db.ReadCollectionState(Arg<int>(), Arg<int>(), Arg<int>()) == false; }},
        {35, "WriteCollectionState", [](I_Db& db) { return db.WriteCollectionState(0, 0, 0) == 0; }},
        {36, "IsViewOnly", [](I_Db& db) { return db.IsViewOnly() == false; }},
        {37, "SetViewOnly", [](I_Db& db) { return db.SetViewOnly(0) == false; }},
        {38, "GetOnlineIntervals", [](I_Db& db) { return db.GetOnlineIntervals(Arg<int>(), Arg<int>()) == false; }},
        {39, "SetOnlineIntervals", [](I_Db& db) { return db.SetOnlineIntervals(0, 0) == false; }},
        {40, "EstimateRowSize", [](I_Db& db) { return db.EstimateRowSize(t_TblDef{}) == 0; }},
        {41, "GetColumnTypeSize", [](I_Db& db) { return db.GetColumnTypeSize(0) == 0; }},
        {42, "CreateOrAlterTable", [](I_Db& db) { return db.CreateOrAlterTable(Arg<t_TblDef>(), 0) == 0; }},
        {43, "CreateTableIndexes", [](I_Db& db) { return db.CreateTableIndexes(Arg<t_TblDef>()) == 1; }},
        {44, "CreateCellIdIndexes", [](I_Db& db) { return db.CreateCellIdIndexes() == 1; }},
        {45, "CreateOrUpgradeSchema", [](I_Db& db) { return db.CreateOrUpgradeSchema(nullptr, 0, 0) == false; }},
        {46, "GetSharedStatTableName", [](I_Db& db) { return db.GetSharedStatTableName() == QStringLiteral("Tbl_Cell_Stats"); }},
        {47, "GetSharedDynTableName", [](I_Db& db) { return db.GetSharedDynTableName() == QStringLiteral("Tbl_Cell_Dyns"); }},
        {52, "ReadVersion", [](I_Db& db) { return db.ReadVersion(Arg<int>(), Arg<int>(), Arg<int>()) == false; }},
        {53, "WriteVersion", [](I_Db& db) { return db.WriteVersion(0, 0) == 0; }},
        {54, "ReadOnlineLock", [](I_Db& db) { return db.ReadOnlineLock(Arg<QString>()) == false; }},
        {55, "WriteOnlineLock", [](I_Db& db) { return db.WriteOnlineLock(Arg<QString>()) == 0; }},
        {56, "ReadInfoXml", [](I_Db& db) { return db.ReadInfoXml(Arg<QString>()) == false; }},
        {57, "WriteInfoXml", [](I_Db& db) { return db.WriteInfoXml(Arg<QString>()) == 0; }},
        {58, "IsTrustedConnection", [](I_Db& db) { return db.IsTrustedConnection() == false; }},
        {59, "Disconnect", [](I_Db& db) { return db.Disconnect() == false; }},
        {60, "Connect", [](I_Db& db) { return db.Connect(nullptr, nullptr) == false; }},
        {61, "IsConnected", [](I_Db& db) { return db.IsConnected() == false; }},
        {62, "OpenAndCheck", [](I_Db& db) { return db.OpenAndCheck(nullptr, nullptr, nullptr) == false; }},
        {63, "Open", [](I_Db& db) { return db.Open(nullptr, nullptr) == false; }},
        {64, "OpenWithPartitions", [](I_Db& db) { return db.OpenWithPartitions(nullptr, nullptr, nullptr, Arg<std::vector<PartitionEntry>>()) == false; }},
        {65, "BeginTransaction", [](I_Db& db) { return db.BeginTransaction() == false; }},
        {66, "CommitTransaction", [](I_Db& db) { return db.CommitTransaction() == false; }},
        {67, "IsInTransaction", [](I_Db& db) { return db.IsInTransaction() == false; }},
        {68, "BeginSchemaUpdate", [](I_Db& db) { return db.BeginSchemaUpdate(nullptr, 0, 0) == false; }},
        {69, "EndSchemaUpdate", [](I_Db& db) { return db.EndSchemaUpdate() == false; }},
        {70, "SaveConfig", [](I_Db& db) { return db.SaveConfig() == false; }},
        {71, "LoadConfig", [](I_Db& db) { return db.LoadConfig() == false; }},
        {72, "ReadTreeNotes", [](I_Db& db) { return db.ReadTreeNotes(nullptr, Arg<std::vector<TreeNoteRec>>()) == false; }},
        {73, "DeleteTreeNote", [](I_Db& db) { return db.DeleteTreeNote(nullptr, nullptr) == false; }},
        {74, "SaveTreeNote", [](I_Db& db) { return db.SaveTreeNote(nullptr, Arg<TreeNoteRec>()) == false; }},
        {75, "ReadCellNotes", [](I_Db& db) { return db.ReadCellNotes(nullptr, Arg<std::vector<TreeNoteRec>>()) == false; }},
        {76, "DeleteCellNote", [](I_Db& db) { return db.DeleteCellNote(nullptr, nullptr) == false; }},
        {77, "SaveCellNote", [](I_Db& db) { return db.SaveCellNote(nullptr, 0, Arg<SQL_TIMESTAMP_STRUCT>(), Arg<QString>()) == false; }},
        {78, "ReadGraphMarks", [](I_Db& db) { return db.ReadGraphMarks(nullptr, 0, Opaque<std::vector<GraphMarkRec>>()) == false; }},
        {79, "ReadTreeMarks", [](I_Db& db) { return db.ReadTreeMarks(nullptr, Opaque<std::vector<TreeMarkRec>>()) == false; }},
        {80, "DeleteTreeMarkById", [](I_Db& db) { return db.DeleteTreeMarkById(0) == false; }},
        {81, "DeleteTreeMark", [](I_Db& db) { return db.DeleteTreeMark(nullptr, Opaque<TreeMarkRec>()) == false; }},
        {82, "DeleteTreeMarksOfItem", [](I_Db& db) { return db.DeleteTreeMarksOfItem(nullptr) == false; }},
        {83, "SaveTreeMark", [](I_Db& db) { return db.SaveTreeMark(nullptr, Opaque<TreeMarkRec>()) == false; }},
        {84, "ReadCellModified", [](I_Db& db) { return db.ReadCellModified(nullptr, Arg<SYSTEMTIME>()) == false; }},
        {85, "WriteCellModified", [](I_Db& db) { return db.WriteCellModified(nullptr, Arg<SYSTEMTIME>()) == false; }},
        {86, "ReadCellsModified", [](I_Db& db) { return db.ReadCellsModified(Arg<std::map<CDataCell*, SYSTEMTIME>>()) == false; }},
        {87, "RefreshModifiedCells", [](I_Db& db) { return db.RefreshModifiedCells() == false; }},
        {88, "WriteCellLastMeasured", [](I_Db& db) { return db.WriteCellLastMeasured(nullptr, Arg<SYSTEMTIME>()) == false; }},
        {89, "ReadDynDataByIds", [](I_Db& db) { return db.ReadDynDataByIds(nullptr, Opaque<std::map<int, DynRecordInfo>>()) == false; }},
        {90, "ReadDynDataBatch", [](I_Db& db) { return db.ReadDynDataBatch(nullptr, Opaque<std::map<int, DynRecordInfo>>()) == false; }},
        {91, "ReadDynRecord", [](I_Db& db) { return db.ReadDynRecord(nullptr, 0, Arg<DynRecordHeader>(), Arg<uint8_t*>(), Arg<uint64_t>(), Arg<int>()) == false; }},
        {92, "InsertDynRecord", [](I_Db& db) { return db.InsertDynRecord(nullptr, Arg<int>(), Arg<DynRecordHeader>(), nullptr, 0, 0) == false; }},
        {93, "UpdateDynRecord", [](I_Db& db) { return db.UpdateDynRecord(nullptr, 0, Arg<DynRecordHeader>()) == false; }},
        {94, "DeleteDynRecords", [](I_Db& db) { return db.DeleteDynRecords(nullptr, nullptr, 0, nullptr, 0, 0) == false; }},
        {95, "UpdateDynXmlParams", [](I_Db& db) { return db.UpdateDynXmlParams(nullptr, 0, 0) == false; }},
        {96, "HasDynRecordAtTime", [](I_Db& db) { return db.HasDynRecordAtTime(nullptr, Arg<DynRecordHeader>()) == false; }},
        {97, "CountDynRecords", [](I_Db& db) { return db.CountDynRecords(nullptr, Arg<uint64_t>()) == false; }},
        {98, "WriteDynSeverities", [](I_Db& db) { return db.WriteDynSeverities(nullptr, Opaque<std::vector<DynSeverityPair>>()) == false; }},
        {99, "UpdateDynSeverities", [](I_Db& db) { return db.UpdateDynSeverities(nullptr, Opaque<std::vector<DynSeverityPair>>()) == false; }},
        {100, "HasStatBlockList", [](I_Db& db) { return db.HasStatBlockList(nullptr, Arg<StatBlockHeader*>(), Arg<int>()) == false; }},
        {101, "ReadStatBlockHeaders", [](I_Db& db) { return db.ReadStatBlockHeaders(nullptr, Arg<StatBlockHeader*>(), Arg<int>()) == false; }},
        {102, "ReadStatBlock", [](I_Db& db) { return db.ReadStatBlock(nullptr, Opaque<StatBlockHeader>(), Arg<uint8_t*>()) == false; }},
        {103, "WriteStatBlock", [](I_Db& db) { return db.WriteStatBlock(nullptr, Opaque<StatBlockHeader>(), nullptr) == false; }},
        {104, "DeleteStatBlock", [](I_Db& db) { return db.DeleteStatBlock(nullptr, Opaque<StatBlockHeader>()) == false; }},
        {105, "GetStatTimeRange", [](I_Db& db) { return db.GetStatTimeRange(nullptr, Arg<double>(), Arg<double>()) == false; }},
        {106, "GetDynTimeRange", [](I_Db& db) { return db.GetDynTimeRange(nullptr, Arg<double>(), Arg<double>()) == false; }},
        {108, "AppendReadableValues", [](I_Db& db) { return db.AppendReadableValues(nullptr, Opaque<std::vector<MeasValue>>(), nullptr, 0, 0, nullptr) == false; }},
        {109, "CountReadableValues", [](I_Db& db) { return db.CountReadableValues(Arg<int>()) == false; }},
        {110, "GetStatBlockTotal", [](I_Db& db) { return db.GetStatBlockTotal(nullptr, Arg<int>()) == false; }},
        {111, "ReadDynRecordHeaders", [](I_Db& db) { return db.ReadDynRecordHeaders(nullptr, Arg<DynRecordIndexEntry*>(), Arg<uint64_t>(), nullptr, 0, 0) == false; }},
        {112, "ResetDynSeverities", [](I_Db& db) { return db.ResetDynSeverities(nullptr) == false; }},
        {113, "GetLastDynRecordId", [](I_Db& db) { return db.GetLastDynRecordId(nullptr, Arg<int>()) == false; }},
        {114, "SetMaxSeverityForIds", [](I_Db& db) { return db.SetMaxSeverityForIds(std::vector<CDataCell*>{}, 0) == false; }},
        {115, "ReadSubTypes", [](I_Db& db) { return db.ReadSubTypes() == false; }},
        {116, "DeleteSubType", [](I_Db& db) { return db.DeleteSubType(0) == false; }},
        {117, "SaveSubType", [](I_Db& db) { return db.SaveSubType(Arg<int>(), Arg<QString>(), nullptr) == false; }},
        {118, "ReadSubTypeXmlParams", [](I_Db& db) { return db.ReadSubTypeXmlParams(0, nullptr) == false; }},
        {119, "WriteSubTypeXmlParams", [](I_Db& db) { return db.WriteSubTypeXmlParams(0, nullptr) == false; }},
        {120, "ReadRoutes", [](I_Db& db) { return db.ReadRoutes(Arg<RouteRec*>(), Arg<uint64_t>()) == false; }},
        {121, "DeleteRoute", [](I_Db& db) { return db.DeleteRoute(nullptr) == false; }},
        {122, "SaveRoute", [](I_Db& db) { return db.SaveRoute(Opaque<RouteRec>()) == false; }},
        {123, "ReadCellBands", [](I_Db& db) { return db.ReadCellBands(0, 0, nullptr) == false; }},
        {124, "DeleteCellBands", [](I_Db& db) { return db.DeleteCellBands(nullptr) == false; }},
        {125, "ReadSeverities", [](I_Db& db) { return db.ReadSeverities() == false; }},
        {126, "SaveSeverities", [](I_Db& db) { return db.SaveSeverities(Arg<std::vector<SeverityRec>>()) == false; }},
        {127, "DeleteSeverity", [](I_Db& db) { return db.DeleteSeverity(0) == false; }},
        {128, "ReadTabTemplates", [](I_Db& db) { return db.ReadTabTemplates() == false; }},
        {129, "SaveTabTemplate", [](I_Db& db) { return db.SaveTabTemplate(nullptr) == false; }},
        {130, "DeleteTabTemplate", [](I_Db& db) { return db.DeleteTabTemplate(nullptr) == false; }},
        {131, "DeleteImage", [](I_Db& db) { return db.DeleteImage(0) == false; }},
        {132, "DeleteImagesOfType", [](I_Db& db) { return db.DeleteImagesOfType(0) == false; }},
        {133, "SaveImage", [](I_Db& db) { return db.SaveImage(nullptr) == false; }},
        {134, "ReadImageData", [](I_Db& db) { return db.ReadImageData(0, Arg<QByteArray>()) == false; }},
        {135, "ReadImage", [](I_Db& db) { return db.ReadImage(0, nullptr) == false; }},
        {136, "ReadAllImages", [](I_Db& db) { return db.ReadAllImages(nullptr) == false; }},
        {137, "ReadImagesOfType", [](I_Db& db) { return db.ReadImagesOfType(nullptr, 0) == false; }},
        {138, "ReadFirstImageBitmapOfType", [](I_Db& db) { return db.ReadFirstImageBitmapOfType(0, Arg<QByteArray>()) == false; }},
        {139, "FindFirstImageOfSubType", [](I_Db& db) { return db.FindFirstImageOfSubType(0, 0, Arg<int>()) == false; }},
        {140, "FindImage", [](I_Db& db) { return db.FindImage(nullptr, Arg<int>()) == false; }},
        {141, "FindFirstImageByName", [](I_Db& db) { return db.FindFirstImageByName(Arg<QString>(), Arg<int>()) == false; }},
        {142, "SetAllImagesType", [](I_Db& db) { return db.SetAllImagesType() == false; }},
        {143, "ReadCellLimitGroups", [](I_Db& db) { return db.ReadCellLimitGroups(0, 0, Opaque<std::vector<LimitGroupRec>>()) == false; }},
        {144, "ReadAllLimitGroups", [](I_Db& db) { return db.ReadAllLimitGroups(Opaque<std::vector<LimitGroupRec>>()) == false; }},
        {145, "SaveLimitGroup", [](I_Db& db) { return db.SaveLimitGroup(Opaque<LimitGroupRec>()) == false; }},
        {146, "DeleteAllLimitGroups", [](I_Db& db) { return db.DeleteAllLimitGroups() == false; }},
        {147, "DeleteLimitGroup", [](I_Db& db) { return db.DeleteLimitGroup(0) == false; }},
        {148, "SaveLimitLevel", [](I_Db& db) { return db.SaveLimitLevel(Opaque<LimitLevelRec>(), 0) == false; }},
        {149, "ReadLimitLevels", [](I_Db& db) { return db.ReadLimitLevels(0, Opaque<std::vector<LimitLevelRec>>()) == false; }},
        {150, "DeleteAllLimitLevels", [](I_Db& db) { return db.DeleteAllLimitLevels() == false; }},
        {151, "DeleteLimitLevel", [](I_Db& db) { return db.DeleteLimitLevel(0) == false; }},
        {152, "ReadSensors", [](I_Db& db) { return db.ReadSensors() == false; }},
        {153, "SaveSensor", [](I_Db& db) { return db.SaveSensor(Arg<SensorRec>()) == false; }},
        {154, "DeleteSensor", [](I_Db& db) { return db.DeleteSensor(0) == false; }},
        {155, "ReadUserFailures", [](I_Db& db) { return db.ReadUserFailures(Arg<std::vector<UserFailureRec>>()) == false; }},
        {156, "SaveUserFailure", [](I_Db& db) { return db.SaveUserFailure(Arg<UserFailureRec>()) == false; }},
        {157, "DeleteUserFailure", [](I_Db& db) { return db.DeleteUserFailure(0) == false; }},
        {158, "ReadBearings", [](I_Db& db) { return db.ReadBearings() == false; }},
        {159, "SaveBearing", [](I_Db& db) { return db.SaveBearing(Opaque<BearingRec>()) == false; }},
        {160, "DeleteBearing", [](I_Db& db) { return db.DeleteBearing(nullptr) == false; }},
        {161, "ReadTreeBearings", [](I_Db& db) { return db.ReadTreeBearings(nullptr, Opaque<std::vector<BearingRec>>()) == false; }},
        {162, "SaveTreeBearing", [](I_Db& db) { return db.SaveTreeBearing(nullptr, Opaque<std::vector<BearingRec>>()) == false; }},
        {163, "DeleteTreeBearing", [](I_Db& db) { return db.DeleteTreeBearing(nullptr, nullptr) == false; }},
        {164, "ReadTreeSensors", [](I_Db& db) { return db.ReadTreeSensors(nullptr, nullptr) == false; }},
        {165, "SaveTreeSensor", [](I_Db& db) { return db.SaveTreeSensor(nullptr, nullptr) == false; }},
        {166, "ReadTree", [](I_Db& db) { return db.ReadTree(Arg<TreeItemRec*>(), Arg<uint64_t>(), nullptr, 0, 0) == false; }},
        {167, "ReadCells", [](I_Db& db) { return db.ReadCells(Arg<CellRec*>(), Arg<uint64_t>(), nullptr, 0, 0) == false; }},
        {168, "DeleteCellRows", [](I_Db& db) { return db.DeleteCellRows(nullptr) == false; }},
        {169, "CountTreeItems", [](I_Db& db) { return db.CountTreeItems() == false; }},
        {170, "InsertTreeItem", [](I_Db& db) { return db.InsertTreeItem(nullptr) == false; }},
        {171, "DeleteTreeItem", [](I_Db& db) { return db.DeleteTreeItem(nullptr, nullptr, 0, 0) == false; }},
        {172, "ReadTreeItem", [](I_Db& db) { return db.ReadTreeItem(nullptr) == false; }},
        {173, "ReadTreeItemModified", [](I_Db& db) { return db.ReadTreeItemModified(nullptr, Arg<SQL_TIMESTAMP_STRUCT>()) == false; }},
        {174, "InsertCell", [](I_Db& db) { return db.InsertCell(nullptr) == false; }},
        {175, "WriteCellSeverity", [](I_Db& db) { return db.WriteCellSeverity(nullptr, 0) == false; }},
        {176, "ScaleDynSpeeds", [](I_Db& db) { return db.ScaleDynSpeeds(nullptr, 0, 0) == false; }},
        {177, "SetDynSpeeds", [](I_Db& db) { return db.SetDynSpeeds(nullptr, 0, false) == false; }},
        {178, "WriteCellGraphView", [](I_Db& db) { return db.WriteCellGraphView(nullptr) == false; }},
        {179, "AddCell", [](I_Db& db) { return db.AddCell(nullptr) == false; }},
        {180, "DeleteCell", [](I_Db& db) { return db.DeleteCell(nullptr) == false; }},
        {181, "ReadCell", [](I_Db& db) { return db.ReadCell(nullptr) == false; }},
        {182, "ReadCellReference", [](I_Db& db) { return db.ReadCellReference(nullptr, Arg<uint8_t*>(), Arg<int>()) == false; }},
        {183, "WriteCellReference", [](I_Db& db) { return db.WriteCellReference(nullptr, nullptr, 0) == false; }},
        {184, "ReadCellMaxSeverity", [](I_Db& db) { return db.ReadCellMaxSeverity(nullptr, Arg<int>()) == false; }},
        {185, "UpdateCellSeverity", [](I_Db& db) { return db.UpdateCellSeverity(nullptr, 0) == false; }},
        {186, "WriteCellLastValueSeverity", [](I_Db& db) { return db.WriteCellLastValueSeverity(nullptr, 0) == false; }},
        {187, "ReadCellLastValueSeverity", [](I_Db& db) { return db.ReadCellLastValueSeverity(nullptr, Arg<int>()) == false; }},
        {188, "WriteLabels", [](I_Db& db) { return db.WriteLabels(nullptr, 0, nullptr) == false; }},
        {189, "ReadLabels", [](I_Db& db) { return db.ReadLabels(nullptr, 0, nullptr) == false; }},
        {190, "RowExists", [](I_Db& db) { return db.RowExists(nullptr, 0) == false; }},
        {191, "WriteDynFamilies", [](I_Db& db) { return db.WriteDynFamilies(nullptr, 0, Arg<QString>()) == false; }},
        {192, "ReadDynFamilies", [](I_Db& db) { return db.ReadDynFamilies(nullptr, 0, Arg<QString>()) == false; }},
        {193, "CanConvertToSharedTables", [](I_Db& db) { return db.CanConvertToSharedTables() == false; }},
        {194, "ConvertToSharedTables", [](I_Db& db) { db.ConvertToSharedTables(nullptr); return true; }},
        {195, "ReadBlobToFile", [](I_Db& db) { return db.ReadBlobToFile(Arg<QString>(), Arg<QString>(), Arg<QString>(), Arg<QString>()) == false; }},
        {196, "WriteBlobFromFile", [](I_Db& db) { return db.WriteBlobFromFile(Arg<QString>(), Arg<QString>(), Arg<QString>(), Arg<QString>(), nullptr, 0, 0) == false; }},
        {197, "ReadRecordList", [](I_Db& db) { return db.ReadRecordList(nullptr, Arg<RecordingRec*>(), Arg<int>()) == false; }},
        {198, "SaveRecord", [](I_Db& db) { return db.SaveRecord(nullptr, Opaque<RecordingRec>(), Arg<QString>(), nullptr, 0, 0) == false; }},
        {199, "DeleteRecord", [](I_Db& db) { return db.DeleteRecord(nullptr, Opaque<std::vector<RecordingRec>>(), nullptr, 0, 0) == false; }},
        {200, "ExportRecordFiles", [](I_Db& db) { return db.ExportRecordFiles(nullptr, Opaque<RecordingRec>(), Arg<QString>()) == false; }},
        {201, "ReadRecordHeader", [](I_Db& db) { return db.ReadRecordHeader(0, Opaque<k220::RecordHeader>()) == false; }},
        {202, "ReadRecordPreview", [](I_Db& db) { return db.ReadRecordPreview(0, Opaque<RecordPreview>()) == false; }},
        {203, "GetOnlineUnitManager", [](I_Db& db) { return db.GetOnlineUnitManager() == nullptr; }},
        {204, "GetOnlineUnits", [](I_Db& db) { db.GetOnlineUnits(Arg<std::vector<IOnlineUnit*>>()); return true; }},
        {205, "GetOnlineUnitName", [](I_Db& db) { return db.GetOnlineUnitName(Arg<QString>(), Arg<QString>()) == false; }},
        {206, "FindOnlineUnit", [](I_Db& db) { return db.FindOnlineUnit(Arg<QString>()) == nullptr; }},
        {207, "ReadOnlineUnits", [](I_Db& db) { return db.ReadOnlineUnits(nullptr) == false; }},
        {208, "SaveOnlineUnit", [](I_Db& db) { return db.SaveOnlineUnit(Arg<int>(), Arg<QString>()) == false; }},
        {209, "DeleteOnlineUnit", [](I_Db& db) { return db.DeleteOnlineUnit(0) == false; }},
        {210, "CountCellBinaries", [](I_Db& db) { return db.CountCellBinaries(0, Arg<uint64_t>()) == false; }},
        {211, "SaveCellBinaryItem", [](I_Db& db) { return db.SaveCellBinaryItem(0, Opaque<CellBinaryRec>()) == false; }},
        {212, "ReadCellBinaryItems", [](I_Db& db) { return db.ReadCellBinaryItems(0, Arg<CellBinaryRec*>(), Arg<int>()) == false; }},
        {213, "ReadCellBinaryItem", [](I_Db& db) { return db.ReadCellBinaryItem(0, Arg<CellBinaryRec*>()) == false; }},
        {214, "UpdateCellBinaryItem", [](I_Db& db) { return db.UpdateCellBinaryItem(0, Opaque<CellBinaryRec>()) == false; }},
        {215, "ReadCellBinaryItemData", [](I_Db& db) { return db.ReadCellBinaryItemData(0, Arg<uint8_t*>(), Arg<int>()) == false; }},
        {216, "DeleteCellBinaryItem", [](I_Db& db) { return db.DeleteCellBinaryItem(0) == false; }},
        {217, "DeleteCellBinaryItems", [](I_Db& db) { return db.DeleteCellBinaryItems(0) == false; }},
        {218, "SaveCellBinary", [](I_Db& db) { return db.SaveCellBinary(0, Opaque<CellBinaryRec>()) == false; }},
        {219, "ReadCellBinaryData", [](I_Db& db) { return db.ReadCellBinaryData(0, Arg<uint8_t*>(), Arg<int>()) == false; }},
        {220, "DeleteCellBinary", [](I_Db& db) { return db.DeleteCellBinary(0) == false; }},
        {221, "DeleteCellBinaries", [](I_Db& db) { return db.DeleteCellBinaries(0) == false; }},
        {222, "ReadCellBinaryList", [](I_Db& db) { return db.ReadCellBinaryList(0, Arg<CellBinaryRec*>(), Arg<int>()) == false; }},
        {223, "ReadCellBinaryHeader", [](I_Db& db) { return db.ReadCellBinaryHeader(0, Arg<CellBinaryRec*>()) == false; }},
        {224, "UpdateCellBinaryHeader", [](I_Db& db) { return db.UpdateCellBinaryHeader(0, Opaque<CellBinaryRec>()) == false; }},
        {225, "SaveTreeSelections", [](I_Db& db) { return db.SaveTreeSelections(nullptr) == false; }},
        {226, "DeleteTreeSelection", [](I_Db& db) { return db.DeleteTreeSelection(0) == false; }},
        {227, "ReadTreeSelectionsSorted", [](I_Db& db) { return db.ReadTreeSelectionsSorted(nullptr) == false; }},
        {228, "SaveTreeSelection", [](I_Db& db) { return db.SaveTreeSelection(nullptr) == false; }},
        {229, "ReadTreeSelections", [](I_Db& db) { return db.ReadTreeSelections(nullptr) == false; }},
        {230, "SaveTreeFilter", [](I_Db& db) { return db.SaveTreeFilter(Opaque<TreeFilterRec>()) == false; }},
        {231, "DeleteTreeFilter", [](I_Db& db) { return db.DeleteTreeFilter(Opaque<TreeFilterRec>()) == false; }},
        {232, "ReadTreeFilters", [](I_Db& db) { return db.ReadTreeFilters(Opaque<std::vector<TreeFilterRec>>()) == false; }},
        {233, "ClearReadableValues", [](I_Db& db) { return db.ClearReadableValues() == false; }},
        {234, "SetIdentityInsert", [](I_Db& db) { return db.SetIdentityInsert(Arg<t_TblDef>(), false) == false; }},
        {235, "DropTable", [](I_Db& db) { return db.DropTable(Arg<QString>()) == false; }},
        {236, "TableExists", [](I_Db& db) { return db.TableExists(Arg<QString>()) == false; }},
        {237, "CountRows", [](I_Db& db) { return db.CountRows(Arg<t_TblDef>(), Arg<int>()) == false; }},
        {238, "ReadIdentityValues", [](I_Db& db) { return db.ReadIdentityValues(Arg<t_TblDef>(), Arg<std::vector<int32_t>>(), nullptr) == false; }},
        {239, "ReadColumnValue", [](I_Db& db) { return db.ReadColumnValue(Arg<t_TblDef>(), nullptr, Arg<std::vector<t_ColDef>>()) == false; }},
        {240, "InsertRow", [](I_Db& db) { return db.InsertRow(Arg<QString>(), Arg<std::vector<t_ColDef>>(), nullptr) == false; }},
    };
    // Declared ahead of the database object, which is given its address. Locals are destroyed in
    // reverse order, so the sink outlives the object, even if something were reported during
    // destruction.
    dbtest::RecordingSink sink;
    // The class is created directly and not through a back-end, so the calls below reach its own
    // bodies. This also means that it must stay free of pure virtual methods: adding one would
    // keep this line from compiling. The capital letter in the name matters, because the rows that
    // expect "plant" could not show the change to lower case if the name were given in small
    // letters.
    I_Db db(QStringLiteral("Plant"), &sink);
    // Starting at 0 lets the first row, number 1, pass the strict comparison. It also means that a
    // row numbered 0 or below is rejected at the top of the table.
    int last = 0;
    for (const SlotCase& c : cases) {
        // The strict comparison catches a number used twice as well as a row in the wrong place,
        // but lets gaps through. With the numbers 46, 47, 52 the checks are 47 > 46 and 52 > 47,
        // and both hold. With 46, 47, 47 the last check is 47 > 47 and fails, naming the second of
        // the two rows.
        EXPECT_GT(c.slot, last) << c.name;
        // The number is taken over even when the check above has failed, so each row is compared
        // with its direct neighbour and not with the highest number so far. For 5, 3, 4 the row 3
        // fails against 5, and then 4 passes against 3, which leaves one message for one misplaced
        // row.
        last = c.slot;
        // An EXPECT check does not end the test, so one run lists all the rows whose answer
        // differs. The callable yields just true or false and the values compared are lost by
        // then, so the number and the name in the message are what leads back to the row.
        EXPECT_TRUE(c.answersDefault(db)) << "slot " << c.slot << " " << c.name;
    }
    // The defaults have to be silent as well as give the right answer: a default that returns
    // false must not also send a report. The check comes after the loop and so covers construction
    // and all the calls at once. If it fails, the recorded texts have to be looked at to find the
    // call that produced them.
    EXPECT_TRUE(sink.Texts().isEmpty());
}

// Covers what the object holds right after construction, before anything is opened or loaded. Code
// that asks a database for its state without opening it first sees exactly these values, so a
// changed initial value in the class shows up here. The table test above covers the answers of
// operations; GetOnlineUnits is the one call that both tests make.
TEST(I_DbDefaults, FreshObjectState) {
    // No sink is passed here, which also shows that an object can be built, asked for its state
    // and destroyed without one.
    I_Db db(QStringLiteral("Plant"), nullptr);
    // The version starts at -1, whereas the program version and the route format start at 0. A
    // test for 0 would therefore not recognise a fresh object by its version.
    EXPECT_EQ(db.GetVersion(), -1);
    EXPECT_EQ(db.GetProgramVersion(), 0);
    EXPECT_EQ(db.GetRouteFormat(), 0);
    // There is no root until a tree exists, so callers have to check for null before they go down
    // the tree. The two maps below differ in this: they can be used at once and are simply empty.
    EXPECT_EQ(db.GetTreeRoot(), nullptr);
    EXPECT_TRUE(db.GetTreeItemMap().empty());
    EXPECT_TRUE(db.GetCellMap().empty());
    // The suffix makes the literal unsigned. EXPECT_EQ passes both sides to a template, where a
    // plain 0 becomes a signed int and comparing it with an unsigned count can draw a compiler
    // warning.
    EXPECT_EQ(db.GetDynCacheBytes(), 0u);
    EXPECT_FALSE(db.IsCancelled());
    EXPECT_FALSE(db.IsWorkerRunning());
    EXPECT_FALSE(db.IsLoggedIn());
    // Unlike the other numbers checked here, the log level starts neither at 0 nor at -1. A fresh
    // object thus has a level of 3 without any configuration being loaded, and a member that was
    // left merely zeroed would fail this line.
    EXPECT_EQ(db.GetLogLevel(), 3);
    EXPECT_FALSE(db.IsEnabled());
    // The name is kept here exactly as it was given, capital letter included. The display name,
    // the title and the server database name in the table above are in lower case for the same
    // constructor argument, so these getters cannot replace one another in a comparison that
    // respects case.
    EXPECT_EQ(db.GetDatabaseName(), "Plant");
    // The constructor receives a name and a sink, so server, user and credential have no source
    // yet and must be empty.
    EXPECT_TRUE(db.GetServer().empty());
    EXPECT_TRUE(db.GetUser().empty());
    EXPECT_TRUE(db.GetCredential().empty());
    std::vector<IOnlineUnit*> units;
    // The method returns nothing and fills the vector it is given. The table can only show that
    // the call comes back; here the vector belongs to the test, so its content can be checked
    // afterwards. It is empty before the call and has to remain so, which means that the default
    // must not add an entry, not even a null pointer.
    db.GetOnlineUnits(units);
    EXPECT_TRUE(units.empty());
}

// Without a connection to give up, closing keeps what is loaded.
TEST(I_DbDefaults, CloseWithoutBackendFails) {
    // The object is fresh: no back-end, no sink, and neither tree nor cells, as the state test
    // above shows. What is pinned down here is therefore the return value.
    I_Db db(QStringLiteral("Plant"), nullptr);
    // False is the expected result and not an error in the test. It agrees with the table, where
    // Disconnect and IsConnected are false for such an object too. Callers that close a database
    // must look at the result and not take the call itself as proof that it was closed.
    EXPECT_FALSE(db.CloseDatabase());
}
