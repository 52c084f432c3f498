#pragma once

#include "core/NumberText.h"
#include "database/DbRecords.h"
#include "database/DbXmlBlobs.h"
#include "database/IDbError.h"
#include "database/OwnedPtr.h"
#include "database/Progress.h"
#include "database/cloud/TirmonClient.h"
#include "database/schema/TblDef.h"
#include "model/cells/CurrentValueCache.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeNote.h"

#include <QString>
#include <QStringList>

#include <sqltypes.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class I_InfoWnd;
class CBranch;
class CDataCell;
class CDbList;
struct ReadingTimeBounds;
struct ReductionRule;
struct ReductionRuleSet;
namespace k220 {
struct DensityHistogram;
}

// The summary at the head of an octave record.
#pragma pack(push, 1)
struct OctaveSummary {
    double A = 0;
    double B = 0;
    int32_t C = 0;
};
#pragma pack(pop)
static_assert(sizeof(OctaveSummary) == 20);

// The program-wide packing switch of the typed saves: on only while all records of a
// database are repacked. The scope restores the value it found.
bool IsDynRecordPackingOn();
// --- collector hooks ---
// The collector's record compression switch ("CompressEnabled"), process-wide: while on,
// dynamic records are stored packed; off (the start value) they are stored as they come,
// unless a repack runs.
void SetDynCompression(bool on);
bool IsDynCompressionOn();
// --- end collector hooks ---
class DynRecordPackingScope {
public:
    explicit DynRecordPackingScope(bool on);
    ~DynRecordPackingScope();
    DynRecordPackingScope(const DynRecordPackingScope&) = delete;
    DynRecordPackingScope& operator=(const DynRecordPackingScope&) = delete;

private:
    bool m_bPrevious;
};

// "true" or "false".
QString BoolToText(bool flag);
// The 32-bit hash by which stored references tell databases apart.
uint32_t HashText(const QString& text);

// The storage rule of static values, in place: with two values or more, those outside
// 1990-01-01 to 2100-01-01 (local time) are dropped, the rest sorted by time (stably) and
// only the first of each millisecond kept. True.
bool NormaliseStatValues(std::vector<MeasValue>& values);
// The test by which normalising leaves a list as it is, taken value by value in list order:
// Next is false at the first value outside those years or not in a later millisecond than the
// one before (what it tells after that means nothing). A list whose every value passed in order
// is its own normalised form.
class StatValueOrder {
public:
    StatValueOrder();
    bool Next(uint64_t ticks) {
        // Stamps two milliseconds apart or more are in later whole milliseconds however they
        // round, and after an earlier stamp inside the years; closer ones are told by their
        // milliseconds. The first is taken as after a stamp just before the years.
        const bool kept = ticks <= m_last && ((ticks > m_previous && ticks - m_previous >= kSureStep) ||
                                              IsLater(m_previous, ticks, m_first));
        m_previous = ticks;
        return kept;
    }

private:
    static constexpr uint64_t kSureStep = 2 * kFileTimeTicksPerMs;
    static bool IsLater(uint64_t previous, uint64_t ticks, uint64_t first);
    uint64_t m_first; // the stamps inside the years
    uint64_t m_last;
    uint64_t m_previous;
};
inline bool NormalizeValueList(std::vector<MeasValue>& values) {
    return NormaliseStatValues(values);
}

// The parameter block (2052 bytes, zeroed here) and the name of the default subtype k (1 to
// 15); false for any other k.
bool BuildDefaultSubType(int k, uint8_t* block, QString& name);

// The object of one configured database. Every back-end derives from it, and everything that
// reads or writes stored data goes through its virtual operations, in this slot order. The
// bodies here are the answers of a database without a back-end: the neutral answer (0, false,
// null, empty; true where a missing back-end means "nothing to object"), or the shared body
// where every back-end shares one. It also holds the loaded tree, the caches of small tables,
// the record cache and, as a cloud client, answers the client's questions.
class I_Db : public CProgress, public CTirmonCachedClient {
public:
    I_Db(const QString& name, IDbError* sink);
    ~I_Db() override; // slot 0

    // --- Back-end identity and creation (slots 1 to 13) ---
    // Points the channel sensors of the placeholder catalogue sensor at no sensor.
    virtual bool DetachSensorFromTree();
    // The back-end's own creation dialogs; a new configured database or null.
    virtual I_Db* CreateDatabase(HostWindow* parent);
    virtual I_Db* CreateFromFile(HostWindow* parent, const QString& name, const QString& path);
    virtual I_Db* AttachWithDialog(HostWindow* parentDlg);
    // Deletes the database itself; the argument is left to the back-end.
    virtual bool DropDatabase(void* arg = nullptr);
    // The driver its connections go through, which the user is shown: the back-end's own
    // where no other stands in for it.
    virtual QString GetConnectionDriverName() { return GetDriverName(); }
    virtual QString GetDriverName();
    // The "Type" of the database's db.ini section: the driver name.
    virtual QString GetTypeKey();
    // The back-end's name in the dialogs.
    virtual QString GetServerTypeName();
    virtual QString GetLocationText();
    // Lower case, a valid file name, "-" as "_", cut before a partition suffix.
    virtual QString GetDisplayName();
    virtual bool IsBackendAvailable();
    // A new object of the same back-end.
    virtual I_Db* NewInstance(const QString& name, IDbError* sink);
    virtual bool UseDatabase();

    // --- Size and shrinking (slots 14 to 20) ---
    virtual bool SupportsShrink();
    virtual bool Shrink(I_InfoWnd* progress);
    virtual bool GetDatabaseSize(uint64_t& bytes);
    virtual bool GetDatabaseSizeMB(double& mb);
    virtual bool IsDatabaseSizeBelowMB(uint64_t limitMb);
    // Free pages in megabytes.
    virtual bool GetUnusedSpace(double& mb);
    virtual int GetTypeId();

    // --- Titles, server databases and partitions (slots 21 to 33) ---
    virtual QString GetTitle();
    virtual bool SupportsDatabaseList();
    virtual bool GetOpenLastFlag();
    virtual bool ListServerDatabases(QStringList& names);
    virtual bool CreateServerDatabase(I_Db*& newDb);
    virtual bool GetServerDatabaseSizeMB(int& mb);
    virtual bool CloneForDatabase(const QString& dbName, I_Db*& newDb);
    virtual bool ListPartitionDatabases(std::vector<PartitionEntry>& list);
    virtual QString GetServerDatabaseName();
    virtual bool IsPartitioned();
    virtual bool SetPartitioned(int flag);
    virtual bool SetPartitionSizeMB(int mb);
    virtual bool GetPartitionSizeMB(int& mb);

    // --- Online lock state and collection intervals (slots 34 to 39) ---
    virtual bool ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS);
    virtual int WriteCollectionState(int viewOnly, int statIntervalS, int dynIntervalS);
    bool ReadOnlineState(int& viewOnly, int& statIntervalS, int& dynIntervalS) {
        return ReadCollectionState(viewOnly, statIntervalS, dynIntervalS);
    }
    int WriteOnlineState(int viewOnly, int statIntervalS, int dynIntervalS) {
        return WriteCollectionState(viewOnly, statIntervalS, dynIntervalS);
    }
    virtual bool IsViewOnly();
    virtual bool SetViewOnly(int viewOnly);
    virtual bool GetOnlineIntervals(int& statS, int& dynS);
    virtual bool SetOnlineIntervals(int statS, int dynS);

    // --- Schema (slots 40 to 45) ---
    virtual int EstimateRowSize(t_TblDef table);
    virtual int GetColumnTypeSize(int colType);
    // 1 on success: a missing table made, or the missing columns added.
    virtual int CreateOrAlterTable(const t_TblDef& table, int upgradeFlag);
    virtual int CreateTableIndexes(const t_TblDef& table);
    // The indexes of the lookups by an owner's id (GetOwnerIndexes), on the tables there.
    virtual int CreateCellIdIndexes();
    virtual bool CreateOrUpgradeSchema(I_InfoWnd* progress, double from, double to);
    // The whole schema of a database this process has just made: it has no stored version yet,
    // so nothing waits for one to appear.
    bool CreateNewSchema(I_InfoWnd* progress);
    bool IsCreatingNewSchema() const { return m_bCreatingNewSchema; }

    // --- Cell data table names (slots 46 to 51); never overridden ---
    virtual QString GetSharedStatTableName();
    virtual QString GetSharedDynTableName();
    virtual QString GetCellStatTableName(CDataCell* cell);
    virtual QString GetCellDynTableName(CDataCell* cell);
    // The shared table with Route_Format 1, else the cell's own.
    virtual QString GetStatTableName(CDataCell* cell);
    virtual QString GetDynTableName(CDataCell* cell);

    // --- Information table (slots 52 to 58) ---
    // What a read of the stored version found: Read, None where no information table or row
    // holds one (a new database), Failed where a statement failed.
    enum class VersionRead { Read, None, Failed };
    // The version fields are set only when they were Read.
    virtual VersionRead ReadStoredVersion(int& version, int& programVersion, int& routeFormat);
    // True only when the version was read.
    bool ReadVersion(int& version, int& programVersion, int& routeFormat) {
        return ReadStoredVersion(version, programVersion, routeFormat) == VersionRead::Read;
    }
    virtual int WriteVersion(int version, int programVersion);
    virtual bool ReadOnlineLock(QString& text);
    virtual int WriteOnlineLock(const QString& text);
    virtual bool ReadInfoXml(QString& xml);
    virtual int WriteInfoXml(const QString& xml);
    virtual bool IsTrustedConnection();

    // --- Connection, opening and transactions (slots 59 to 71) ---
    virtual bool Disconnect();
    // code is set by the back-end; arg is the back-end's own.
    virtual bool Connect(int* code, HostWindow* arg);
    virtual bool IsConnected();
    virtual bool OpenAndCheck(int* code, HostWindow* connectArg, I_InfoWnd* progress);
    // OpenAndCheck with a status that starts at 1.
    virtual bool Open(HostWindow* connectArg, I_InfoWnd* progress = nullptr);
    virtual bool OpenWithPartitions(int* code, HostWindow* connectArg, I_InfoWnd* progress,
                                    std::vector<PartitionEntry>& list);
    virtual bool BeginTransaction();
    virtual bool CommitTransaction();
    virtual bool IsInTransaction();
    // Commits of the connection that stored, counted from the object's making: the owner of a
    // transaction learns whether work it called inside committed it.
    uint64_t GetCommitCount() const { return m_CommitCount.load(); }
    // The last failed statement found no room for its data (the disk or the file is full).
    virtual bool IsStorageFull();
    virtual bool BeginSchemaUpdate(I_InfoWnd* progress, double from, double to);
    virtual bool EndSchemaUpdate();
    // The back-end's keys in its db.ini section.
    virtual bool SaveConfig();
    virtual bool LoadConfig();

    // --- Notes and marks (slots 72 to 83) ---
    virtual bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes);
    // A null id deletes every note of the item.
    virtual bool DeleteTreeNote(I_DB_TreeItem* item, const int* noteId);
    virtual bool SaveTreeNote(I_DB_TreeItem* item, TreeNoteRec& note);
    virtual bool ReadCellNotes(CDataCell* cell, std::vector<TreeNoteRec>& notes);
    virtual bool DeleteCellNote(CDataCell* cell, const int* noteId);
    virtual bool SaveCellNote(CDataCell* cell, int noteId, const SQL_TIMESTAMP_STRUCT& time,
                              const QString& text);
    virtual bool ReadGraphMarks(CDataCell* cell, int recordId, std::vector<GraphMarkRec>& marks);
    virtual bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks);
    virtual bool DeleteTreeMarkById(int markId);
    virtual bool DeleteTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark);
    virtual bool DeleteTreeMarksOfItem(I_DB_TreeItem* item);
    virtual bool SaveTreeMark(I_DB_TreeItem* item, TreeMarkRec& mark);

    // --- Cell modification times (slots 84 to 88) ---
    virtual bool ReadCellModified(CDataCell* cell, SYSTEMTIME& modified);
    virtual bool WriteCellModified(CDataCell* cell, const SYSTEMTIME& t);
    virtual bool ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>& modified);
    virtual bool RefreshModifiedCells();
    // Whether no other connection can have committed to the file since the tick (0: since the
    // tree was loaded), from the back-end's count of such commits, read at most every 100 ms.
    // False when the back-end keeps no count.
    bool IsUnchangedElsewhereSince(uint32_t tick);
    // The back-end's count that moves on with each commit of another connection to the file.
    virtual bool ReadCommitsElsewhere(uint64_t& count);
    virtual bool WriteCellLastMeasured(CDataCell* cell, const SYSTEMTIME& t);

    // --- Dynamic records (slots 89 to 99) ---
    virtual bool ReadDynDataByIds(CDataCell* cell, std::map<int, DynRecordInfo>& batch);
    virtual bool ReadDynDataBatch(CDataCell* cell, std::map<int, DynRecordInfo>& batch);
    virtual bool ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data,
                               uint64_t& len, int& packFlags);
    virtual bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr,
                                 const uint8_t* data, uint64_t len, int packFlags);
    virtual bool UpdateDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr);
    virtual bool DeleteDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress,
                                  double from, double to);
    virtual bool UpdateDynXmlParams(CDataCell* cell, int recordId, double redval);
    virtual bool HasDynRecordAtTime(CDataCell* cell, const DynRecordHeader& hdr);
    virtual bool CountDynRecords(CDataCell* cell, uint64_t& count);
    virtual bool WriteDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs);
    virtual bool UpdateDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs);

    // --- Static value blocks and readable values (slots 100 to 110) ---
    virtual bool HasStatBlockList(CDataCell* cell, StatBlockHeader*& headers, int& count);
    virtual bool ReadStatBlockHeaders(CDataCell* cell, StatBlockHeader*& headers, int& count);
    // hdr gives the block's Id and receives the rest.
    virtual bool ReadStatBlock(CDataCell* cell, StatBlockHeader& hdr, uint8_t*& data);
    virtual bool WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data);
    virtual bool DeleteStatBlock(CDataCell* cell, const StatBlockHeader& hdr);
    virtual bool GetStatTimeRange(CDataCell* cell, double& firstMs, double& lastMs);
    virtual bool GetDynTimeRange(CDataCell* cell, double& firstMs, double& lastMs);
    // Widens the bounds by the stored readings of the cells that have data, each from the table
    // of its kind, under one read scope. wholeTree: the cells are every cell of the tree, so a
    // back-end may answer from whole tables where that gives the same span. False when a read
    // failed (the bounds then hold what was read).
    virtual bool ReadReadingTimeBounds(const std::vector<CDataCell*>& cells, bool wholeTree,
                                       ReadingTimeBounds& bounds);
    // True once, when 5000 ms have passed since the last measure-now processing ended.
    virtual bool IsRetryDue();
    virtual bool AppendReadableValues(CDataCell* cell, const std::vector<MeasValue>& values,
                                      I_InfoWnd* progress, double from, double to, int* count);
    virtual bool CountReadableValues(int& count);
    virtual bool GetStatBlockTotal(CDataCell* cell, int& count);

    // --- Record index and severities of records (slots 111 to 114) ---
    // from and to are the progress range.
    virtual bool ReadDynRecordHeaders(CDataCell* cell, DynRecordIndexEntry*& entries, uint64_t& count,
                                      I_InfoWnd* progress, double from, double to);
    virtual bool ResetDynSeverities(CDataCell* cell);
    virtual bool GetLastDynRecordId(CDataCell* cell, int& id);
    virtual bool SetMaxSeverityForIds(std::vector<CDataCell*> cells, int severityId);

    // --- Subtypes, routes and cell bands (slots 115 to 124) ---
    // Refills m_SubTypes.
    virtual bool ReadSubTypes();
    virtual bool DeleteSubType(int id);
    // id -1 inserts.
    virtual bool SaveSubType(int& id, const QString& name, const uint8_t* block2052);
    virtual bool ReadSubTypeXmlParams(int id, QString* text);
    virtual bool WriteSubTypeXmlParams(int id, const QString* text);
    virtual bool ReadRoutes(RouteRec*& routes, uint64_t& count);
    virtual bool DeleteRoute(CRoute* route);
    virtual bool SaveRoute(RouteRec& route);
    virtual bool ReadCellBands(int id, int isBranch, std::vector<CellBandRec>* bands);
    // Every band row of the item.
    virtual bool DeleteCellBands(I_DB_TreeItem* item);
    bool DeleteCellBand(I_DB_TreeItem* item) { return DeleteCellBands(item); }

    // --- Severity levels and tab templates (slots 125 to 130) ---
    // Refills m_Severities.
    virtual bool ReadSeverities();
    // Stores the list; the new ids come back.
    virtual bool SaveSeverities(std::vector<SeverityRec>& levels);
    bool SaveSeverity(std::vector<SeverityRec>& levels) { return SaveSeverities(levels); }
    virtual bool DeleteSeverity(int id);
    // Refills m_TabTemplates.
    virtual bool ReadTabTemplates();
    virtual bool SaveTabTemplate(Protocol* tmpl);
    virtual bool DeleteTabTemplate(Protocol* tmpl);

    // --- Images (slots 131 to 142); image bytes as stored ---
    virtual bool DeleteImage(int id);
    virtual bool DeleteImagesOfType(int type);
    virtual bool SaveImage(tImage* image);
    virtual bool ReadImageData(int id, QByteArray& imageBytes);
    virtual bool ReadImage(int id, tImage* image);
    virtual bool ReadAllImages(std::vector<tImage*>* images);
    bool ListImageIds(std::vector<tImage*>* images) { return ReadAllImages(images); }
    virtual bool ReadImagesOfType(std::vector<tImage*>* images, int type);
    bool ListImageIdsOfType(std::vector<tImage*>* images, int type) { return ReadImagesOfType(images, type); }
    // The bytes of the type's image with the lowest id; imageBytes must be empty.
    virtual bool ReadFirstImageBitmapOfType(int type, QByteArray& imageBytes);
    bool ListImageIdsOfTypeById(int type, QByteArray& imageBytes) {
        return ReadFirstImageBitmapOfType(type, imageBytes);
    }
    virtual bool FindFirstImageOfSubType(int type, int subType, int& id);
    bool ListImageIdsOfSubType(int type, int subType, int& id) {
        return FindFirstImageOfSubType(type, subType, id);
    }
    // id -1 when there is none.
    virtual bool FindImage(const tImage* image, int& id);
    virtual bool FindFirstImageByName(const QString& name, int& id);
    bool FindImagesByName(const QString& name, int& id) { return FindFirstImageByName(name, id); }
    virtual bool SetAllImagesType();

    // --- Limit groups and levels (slots 143 to 151) ---
    virtual bool ReadCellLimitGroups(int cellId, int groupType, std::vector<LimitGroupRec>& groups);
    virtual bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups);
    virtual bool SaveLimitGroup(LimitGroupRec& g);
    virtual bool DeleteAllLimitGroups();
    virtual bool DeleteLimitGroup(int id);
    virtual bool SaveLimitLevel(LimitLevelRec& level, int groupId);
    virtual bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels);
    virtual bool DeleteAllLimitLevels();
    virtual bool DeleteLimitLevel(int id);

    // --- Sensors, user failures, bearings and tree sensors (slots 152 to 165) ---
    // Refills m_Sensors.
    virtual bool ReadSensors();
    virtual bool SaveSensor(SensorRec& s);
    virtual bool DeleteSensor(int id);
    // Appends to the list.
    virtual bool ReadUserFailures(std::vector<UserFailureRec>& list);
    virtual bool SaveUserFailure(UserFailureRec& f);
    virtual bool DeleteUserFailure(int id);
    // Fills the bearing library.
    virtual bool ReadBearings();
    virtual bool SaveBearing(BearingRec& b);
    virtual bool DeleteBearing(const int* id);
    virtual bool ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list);
    virtual bool SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list);
    virtual bool DeleteTreeBearing(I_DB_TreeItem* item, const int* id);
    // A block of six channel sensors.
    virtual bool ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block);
    virtual bool SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block);

    // --- Tree and cell rows (slots 166 to 181) ---
    virtual bool ReadTree(TreeItemRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to);
    virtual bool ReadCells(CellRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to);
    virtual bool DeleteCellRows(CDataCell* cell);
    virtual bool CountTreeItems();
    virtual bool InsertTreeItem(CBranch* item);
    virtual bool DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to);
    virtual bool ReadTreeItem(CBranch* branch);
    virtual bool ReadTreeItemModified(I_DB_TreeItem* item, SQL_TIMESTAMP_STRUCT& modified);
    virtual bool InsertCell(CDataCell* cell);
    virtual bool WriteCellSeverity(CDataCell* cell, int severityId);
    // newSpeed (DBL_MAX none) is given to records without a speed.
    virtual bool ScaleDynSpeeds(CDataCell* cell, double factor, double newSpeed);
    virtual bool SetDynSpeeds(CDataCell* cell, double speedHz, bool onlyUnset);
    virtual bool WriteCellGraphView(CDataCell* cell);
    virtual bool AddCell(CDataCell* cell);
    // A cell whose new row went with a rolled-back transaction leaves the cells found by id;
    // nothing is written and the cell stays its owner's.
    void ForgetCell(CDataCell* cell);
    // The same for a branch: it leaves the branches found by id.
    void ForgetBranch(CBranch* branch);
    virtual bool DeleteCell(CDataCell* cell);
    virtual bool ReadCell(CDataCell* cell);

    // --- Cell row columns, labels and families (slots 182 to 192) ---
    virtual bool ReadCellReference(CDataCell* cell, uint8_t*& buffer, int& length);
    virtual bool WriteCellReference(CDataCell* cell, const uint8_t* data, int length);
    virtual bool ReadCellMaxSeverity(CDataCell* cell, int& severityId);
    virtual bool UpdateCellSeverity(CDataCell* cell, int severityId);
    virtual bool WriteCellLastValueSeverity(CDataCell* cell, int severityId);
    virtual bool ReadCellLastValueSeverity(CDataCell* cell, int& severityId);
    virtual bool WriteLabels(CDataCell* cell, int recordId, const Labels* labels);
    virtual bool ReadLabels(CDataCell* cell, int recordId, Labels* labels);
    // Of the records given, keeps those whose labels are stored: the others have none to read.
    // False, with the list as it was, when that cannot be told.
    virtual bool KeepLabelledRecords(CDataCell* cell, std::vector<int>& recordIds);
    virtual bool RowExists(CDataCell* cell, int recordId);
    virtual bool WriteDynFamilies(CDataCell* cell, int recordId, const QString& families);
    virtual bool ReadDynFamilies(CDataCell* cell, int recordId, QString& families);

    // --- Storage layout conversion and blob files (slots 193 to 196) ---
    virtual bool CanConvertToSharedTables();
    virtual void ConvertToSharedTables(I_InfoWnd* progress);
    virtual bool ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                                const QString& path);
    virtual bool WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                                   const QString& path, I_InfoWnd* progress, double from, double to);

    // --- Recordings (slots 197 to 202) ---
    virtual bool ReadRecordList(CDataCell* cell, RecordingRec*& list, int& count);
    virtual bool SaveRecord(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                            double from, double to);
    virtual bool DeleteRecord(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                              double from, double to);
    virtual bool ExportRecordFiles(CDataCell* cell, const RecordingRec& rec, const QString& folder);
    virtual bool ReadRecordHeader(int recordId, k220::RecordHeader& hdr);
    virtual bool ReadRecordPreview(int recordId, RecordPreview& preview);

    // --- Online units (slots 203 to 209) ---
    virtual COnlineUnitList* GetOnlineUnitManager();
    virtual void GetOnlineUnits(std::vector<IOnlineUnit*>& units);
    virtual bool GetOnlineUnitName(const QString& guid, QString& name);
    bool FindOnlineUnitIndex(const QString& guid, QString& name) { return GetOnlineUnitName(guid, name); }
    virtual IOnlineUnit* FindOnlineUnit(const QString& guid);
    virtual bool ReadOnlineUnits(std::vector<OnlineUnitRec>* list);
    virtual bool SaveOnlineUnit(int& id, const QString& params);
    virtual bool DeleteOnlineUnit(int id);

    // --- Binary items of cells (slots 210 to 224); 211 to 217 lead to 218 to 224 ---
    virtual bool CountCellBinaries(int cellId, uint64_t& count);
    virtual bool SaveCellBinaryItem(int cellId, CellBinaryRec& item);
    virtual bool ReadCellBinaryItems(int cellId, CellBinaryRec*& items, int& count);
    virtual bool ReadCellBinaryItem(int itemId, CellBinaryRec*& item);
    virtual bool UpdateCellBinaryItem(int cellId, const CellBinaryRec& item);
    virtual bool ReadCellBinaryItemData(int itemId, uint8_t*& data, int& size);
    virtual bool DeleteCellBinaryItem(int itemId);
    virtual bool DeleteCellBinaryItems(int cellId);
    virtual bool SaveCellBinary(int cellId, CellBinaryRec& item);
    // data must be null on entry.
    virtual bool ReadCellBinaryData(int itemId, uint8_t*& data, int& size);
    virtual bool DeleteCellBinary(int itemId);
    virtual bool DeleteCellBinaries(int cellId);
    // items must be null on entry.
    virtual bool ReadCellBinaryList(int cellId, CellBinaryRec*& items, int& count);
    // item must be null on entry.
    virtual bool ReadCellBinaryHeader(int itemId, CellBinaryRec*& item);
    virtual bool UpdateCellBinaryHeader(int cellId, const CellBinaryRec& item);

    // --- Tree selections and filters (slots 225 to 232) ---
    virtual bool SaveTreeSelections(std::vector<TreeSelection*>* list);
    virtual bool DeleteTreeSelection(int id);
    virtual bool ReadTreeSelectionsSorted(std::vector<TreeSelection*>* list);
    virtual bool SaveTreeSelection(TreeSelection* sel);
    // Appends to the list.
    virtual bool ReadTreeSelections(std::vector<TreeSelection*>* list);
    virtual bool SaveTreeFilter(TreeFilterRec& f);
    virtual bool DeleteTreeFilter(const TreeFilterRec& f);
    virtual bool ReadTreeFilters(std::vector<TreeFilterRec>& list);

    // --- Generic table operations (slots 233 to 240) ---
    virtual bool ClearReadableValues();
    virtual bool SetIdentityInsert(const t_TblDef& table, bool on);
    virtual bool DropTable(const QString& table);
    virtual bool TableExists(const QString& table);
    virtual bool CountRows(const t_TblDef& table, int& count);
    virtual bool ReadIdentityValues(const t_TblDef& table, std::vector<int32_t>& ids, void* unused = nullptr);
    // A row copy of 23 places.
    virtual bool ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row);
    virtual bool InsertRow(const QString& table, std::vector<t_ColDef>& row, void* unused = nullptr);

    // --- Rollback and savepoints (after slot 241) ---
    // Rolls the open transaction back.
    virtual bool RollbackTransaction();
    // Savepoints nest: each call takes, rolls back to or releases the innermost one.
    virtual bool TakeSavepoint();
    virtual bool RollbackToSavepoint();
    virtual bool ReleaseSavepoint();
    // ReadInfoXml inside the open transaction, the row then held against other writers until
    // it ends (the latest stored text, not the transaction's snapshot).
    virtual bool ReadInfoXmlForUpdate(QString& xml);
    // Bounds this connection's waits for other connections' locks to seconds, 0 ending the
    // bound; while bounded, a wait that runs out goes to the log, not to the error sink, and is
    // told by LockWaitRanOut. False when it cannot be bounded.
    virtual bool BoundLockWait(int seconds);
    virtual bool LockWaitRanOut();
    // Within the bound set last, the first wait that runs out is the last: the statements after
    // it wait for no lock until the bound ends (reads that go on without what a lock holds).
    virtual void WaitLocksOnce() {}
    // The bound that SaveWaitBound keeps a round of saves to, in seconds: the connection's own
    // wait for another connection's lock; 0 where it has none that a bound would keep.
    virtual int SaveLockWaitS() const { return ConnectionLockWaitS(); }
    // The connection's own wait for another connection's lock, in seconds: what a bound of
    // BoundLockWait keeps it to; 0 where it has none that a bound would keep.
    virtual int ConnectionLockWaitS() const { return 0; }
    // Whether the table exists; false where the table list could not be read.
    virtual bool ReadTableExists(const QString& table, bool& exists);
    // Long maintenance and conversion: between the calls (they nest) a server back-end's
    // connection waits for its server as long as such work may take, not as long as a user
    // waits. Taken outside a transaction: a connection is changed only between transactions.
    virtual void BeginLongWork() {}
    virtual void EndLongWork() {}
    // The server connection was lost and not made again.
    virtual bool ConnectionWasLost() { return false; }
    // The server rolled the open transaction back as a whole (a deadlock's victim): it stays open
    // until its owner ends it, and nothing of it is stored.
    virtual bool TransactionRolledBackByServer() { return false; }
    // True for the first caller after a loss that nobody told the user of: that caller tells it.
    virtual bool ClaimLostNotice() { return false; }
    // What tells the user that the database was closed with its lost connection; empty where it
    // stays open.
    virtual QString LostClosedText() { return QString(); }

    // --- Static values of cells: blocks, rewrites, appends and selections (I_DbStatValues.cpp) ---
    // Blocks hold up to 10000 values each, in time order, one value a millisecond.
    static constexpr int kStatBlockValues = 10000;
    // The block's values replace the vector's content. False for a block that cannot be read,
    // of another format, or whose count its data cannot hold.
    bool ReadStatBlockValues(CDataCell* cell, const StatBlockHeader& hdr, std::vector<MeasValue>& values);
    // Appends the values of every block in block order; progress goes from `from` to `to`.
    bool ReadAllStatValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                           double from = 0, double to = 100, const std::atomic<int>* cancel = nullptr);
    // Makes the cell's stored values equal to the vector (normalised in place); unchanged blocks
    // are left alone. On a failure the stored blocks stay as they were.
    bool WriteAllStatValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                            double from = 0, double to = 100);
    // The same for values whose every one passed StatValueOrder in list order, so that
    // normalising would leave them as they are: they are written without that pass, and only
    // while the cell's block headers, read in the write's own scope, are ones `asRead` accepts
    // (as a caller's still being what it read before). Otherwise nothing is written, false, and
    // `accepted` false.
    using StatHeadersCheck = std::function<bool(const StatBlockHeader* headers, int count)>;
    bool WriteNormalisedStatValues(CDataCell* cell, const std::vector<MeasValue>& values,
                                   const StatHeadersCheck& asRead, bool& accepted);
    // Adds values (normalised in place, UTC flags cleared) to the stored ones; a stored value
    // wins over a new one in the same millisecond. The counter grows by the readable rows
    // written. On a failure nothing is stored and the counter keeps its value.
    bool AppendStatValues(CDataCell* cell, std::vector<MeasValue>& values, int* counter = nullptr);
    // The newest stored values by kind (1 days, 2 weeks, 3 months, 4 years, 5 values, 6 hours,
    // 7 minutes) and amount, back from now (refMode 1) or from the end of the stored data.
    // Time kinds append to the vector, kind 5 replaces its content.
    bool ReadStatValueSelection(CDataCell* cell, std::vector<MeasValue>& values, uint32_t kind,
                                int32_t amount, int32_t refMode);
    // Appends the values at or after startMs from the trailing blocks of the list.
    bool ReadStatValuesSince(const StatBlockHeader* headers, int count, double startMs,
                             std::vector<MeasValue>& values, CDataCell* cell);
    // The vector becomes the last n values of the listed blocks.
    bool ReadLastStatValues(const StatBlockHeader* headers, int count, int32_t n,
                            std::vector<MeasValue>& values, CDataCell* cell);
    bool StoreStaticValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                           double from = 0, double to = 100) {
        return WriteAllStatValues(cell, values, progress, from, to);
    }
    bool ReplaceStaticValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                             double from = 0, double to = 100) {
        return WriteAllStatValues(cell, values, progress, from, to);
    }
    bool ReadStaticValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                          double from = 0, double to = 100, const std::atomic<int>* cancel = nullptr) {
        return ReadAllStatValues(cell, values, progress, from, to, cancel);
    }
    bool ReadAllStaticValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress = nullptr,
                             double from = 0, double to = 100, const std::atomic<int>* cancel = nullptr) {
        return ReadAllStatValues(cell, values, progress, from, to, cancel);
    }
    bool SelectStaticValues(CDataCell* cell, std::vector<MeasValue>& values, uint32_t kind, int32_t amount,
                            int32_t refMode) {
        return ReadStatValueSelection(cell, values, kind, amount, refMode);
    }
    bool AppendStaticData(CDataCell* cell, std::vector<MeasValue>& values, int* counter = nullptr) {
        return AppendStatValues(cell, values, counter);
    }

    // --- Answers to the cloud client ---
    // One line with the local-time prefix and "cloud:" to the error sink.
    void LogMessage(const QString& text) override;
    // --- cloud upload queue ---
    // 3, none of the client's own messages written; in the collector the cloud settings'
    // level once they are read.
    int GetLogLevel() override;
    // --- end cloud upload queue ---
    bool IsEnabled() override;
    // Empty while the information parameters are not read.
    std::string GetServer() override;
    std::string GetUser() override;
    std::string GetCredential() override;
    std::string GetDatabaseName() override;
    void ProcessMeasureNowRequests(const std::vector<int32_t>& cellIds) override;
    // --- cloud upload queue ---
protected:
    bool IsCloudCellLoaded(int32_t cellId) override;
    void WriteCloudQueueLog(const QString& text) override;

public:
    // --- end cloud upload queue ---

    // --- Information parameters: the XML text of the information table ---
    // Read on first use and kept for reading until the data is freed. Nothing stored (no row, or
    // an empty XmlInfo) gives the defaults as read. After a failed read the object is handed out
    // with its defaults but counts as unread: the next call reads again, and nothing below writes
    // (result 0 or false) until a read has succeeded, so stored settings are never replaced
    // by defaults.
    XmlDbInfoParams* GetInfoParams();
    bool IsInfoParamsRead() const { return m_pInfoParams && m_bInfoParamsRead; }
    // In one transaction (or the open one): the stored text read again under the row's write
    // lock, the fields of these parameters changed since this connection read or saved them put
    // into it, savedTime = now, and the whole text written; what another connection stored since
    // stays. The parameters then hold what was written. The result of WriteInfoXml, 0 when the
    // text could not be read again or the transaction failed. edit, a caller's edits, is made to
    // a copy of these parameters; set, a setter's change, is made to the text read again: what
    // it sets is written also where this connection held that value already. A failed save
    // leaves the parameters as last read or saved (LastInfoSaveFailure says why); a save waits
    // at most kInfoSaveWaitS for another connection's lock on the row.
    int SaveInfoParams(XmlDbInfoParams* params, const std::function<void(XmlDbInfoParams&)>& set = {},
                       const std::function<void(XmlDbInfoParams&)>& edit = {});
    static constexpr int kInfoSaveWaitS = 10;
    enum class InfoSaveFailure { None, Busy, Failed, Lost };
    // Why the last save of the information parameters on this connection failed; None after a
    // save that wrote them.
    InfoSaveFailure LastInfoSaveFailure() const { return m_LastInfoSaveFailure; }
    // What a user is told when a save of them failed: that another workstation is saving when
    // the last one waited out another connection's lock, else that the database was not written.
    QString InfoNotSavedText() const;
    // False when the last save failed on a lost connection whose loss the user was told already.
    bool InfoNotSavedToTell() const { return m_bInfoNotSavedToTell; }
    // "<name>: " and that text, to the log of the error sink.
    void LogInfoNotSaved() const;
    // The id of the key a password of this database (its cloud login, a unit's login) is written
    // under: its own key (keyId) when held here, as a text read under a key stays under it; else
    // the key the database names (DbKeyId of the information parameters) when held here under any
    // file name; else the key the database's other stored passwords use when held here; else
    // none for an unchanged older clear text (unread, DbSecretKeys::IsClearForm); else the key
    // file of the database's name. A database that names no key yet is made to name the chosen
    // one when it is its first key or one its texts use.
    QString SecretKeyToWrite(const QString& clear, const QString& keyId, const QString& unread = QString());
    // UserInfo = "user; computer; local time", then saved.
    int StampUserInfo();
    int IsOnlineDatabase();
    int SetOnlineDatabase(int value);
    int CanConvertDatabase();
    int SetConversionEnabled(int value);
    // Connects first when needed; true when the write gives 1.
    bool ConnectAndSetConversionEnabled(int value);
    int IsReadableStaticsEnabled();
    int SetReadableStaticsEnabled(int value);
    int UsesT516Config();
    int SetUseT516Config(int value);
    // The database's own reduction settings, or with KxRed 0 the collector's program settings
    // (read at each call).
    void GetKxReduction(int& enabled, double& periodS, double& longestS, int& shrink,
                        ReductionRuleSet& rules);
    int SetKxReduction(int enabled, double periodS, double longestS, int shrink,
                       const ReductionRuleSet& rules);
    // Appends the alarm kinds in order; true.
    bool GetReportDispAlarms(std::vector<int>& kinds);
    int SetReportDispAlarms(const std::vector<int>& kinds);
    // The loaded cells of the test run in list order (ids of cells not loaded are skipped); 1.
    int GetTestRun(std::vector<CDataCell*>& cells, double& start, double& lengthS);
    // Replaces the test run by the cells with copies of their regulators, Finished 0, and
    // saves; the list is emptied (the cells stay the tree's).
    int SaveTestRun(std::vector<CDataCell*>& cells, double start, double lengthS);
    XmlDbInfoParams* GetDbInfoParams() { return GetInfoParams(); }
    int SaveDbInfoParams(XmlDbInfoParams* params) { return SaveInfoParams(params); }
    int ReadTestRun(std::vector<CDataCell*>& cells, double& start, double& lengthS) {
        return GetTestRun(cells, start, lengthS);
    }
    int WriteTestRun(std::vector<CDataCell*>& cells, double start, double lengthS) {
        return SaveTestRun(cells, start, lengthS);
    }
    int SetOnlineDbFlag(int value) { return SetOnlineDatabase(value); }
    bool SetCanConvertDb(int value) { return SetConversionEnabled(value) == 1; }
    bool SetConversionAllowed(int value) { return ConnectAndSetConversionEnabled(value); }
    void GetReductionSettings(int& enabled, double& periodS, double& longestS, int& shrink,
                              ReductionRuleSet& rules) {
        GetKxReduction(enabled, periodS, longestS, shrink, rules);
    }
    void ReadReductionSettings(int& enabled, double& periodS, double& longestS, int& shrink,
                               ReductionRuleSet& rules) {
        GetKxReduction(enabled, periodS, longestS, shrink, rules);
    }
    void GetOnlineReductionParams(int& enabled, double& periodS, double& longestS, int& shrink,
                                  ReductionRuleSet& rules) {
        GetKxReduction(enabled, periodS, longestS, shrink, rules);
    }
    int SaveReductionSettings(int enabled, double periodS, double longestS, int shrink,
                              const ReductionRuleSet& rules) {
        return SetKxReduction(enabled, periodS, longestS, shrink, rules);
    }
    int SetOnlineReductionParams(int enabled, double periodS, double longestS, int shrink,
                                 const ReductionRuleSet& rules) {
        return SetKxReduction(enabled, periodS, longestS, shrink, rules);
    }
    bool GetReportAlarmIds(std::vector<int>& kinds) { return GetReportDispAlarms(kinds); }
    int SetReportAlarmIds(const std::vector<int>& kinds) { return SetReportDispAlarms(kinds); }
    int IsReadableExportOn() { return IsReadableStaticsEnabled(); }

    // --- Dynamic records: the cache, batch reading, saving and the typed reads ---
    // Records of at most 1 MiB stored; the cache holds at most 50 MiB of stored blobs.
    static constexpr uint64_t kDynCacheMaxRecord = 1048576;
    static constexpr uint64_t kDynCacheMaxBytes = 52428800;
    // Stores or replaces the record's entry; blobs over 1 MiB are not kept.
    void CacheDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr, const uint8_t* blob,
                        uint64_t blobSize, int packFlags);
    // The header, the uncompressed data and the packing flags, from the cache or the file.
    bool ReadDynRecordData(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& data,
                           int& packFlags);
    bool LoadDynRecordData(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& data,
                           int& packFlags) {
        return ReadDynRecordData(cell, recordId, hdr, data, packFlags);
    }
    // The most records one batch read takes.
    static int GetDynBatchLimit() { return 100; }
    bool UpdateDynRecordHeaderCached(CDataCell* cell, int recordId, const DynRecordHeader& hdr);
    bool UpdateDynRecordHeader(CDataCell* cell, int recordId, const DynRecordHeader& hdr) {
        return UpdateDynRecordHeaderCached(cell, recordId, hdr);
    }
    void FreeRecordCache() { ClearDynRecordCache(); }
    // The skip-existing switch of importers: a new record at a stored record's time is not
    // stored.
    bool GetSkipExistingRecords() const { return m_bSkipDuplicates; }
    void SetSkipExistingRecords(bool on) { m_bSkipDuplicates = on; }
    // Set while a route collector's measurements are stored into the tree.
    void SetStoringRoute(bool on) { m_bStoringRoute.store(on); }
    bool IsStoringRoute() const { return m_bStoringRoute.load(); }

    // Compresses and stores the record, keeps the cell's times and flag, the cache and the
    // index; recordId <= 0 asks for a new record and receives its id.
    bool SaveDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                       uint64_t length, int packFlags);
    bool StoreDynRecordData(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                            uint64_t length, int packFlags) {
        return SaveDynRecord(cell, recordId, hdr, data, length, packFlags);
    }
    bool InsertCellDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                             uint64_t length, int packFlags) {
        return SaveDynRecord(cell, recordId, hdr, data, length, packFlags);
    }
    // The typed saves: the item count is the header's; they set the summary fields.
    bool SaveSpectrumRecordKind0(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                 const DynSample* items);
    bool SaveSpectrumRecordKind1(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                 const PhaseSample* items);
    bool SaveSpectrumRecordKind2(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                 const SpecTripleSample* items);
    // A min-max record (record type 2) of the header's item count of lines: Min1 0, Max1 the
    // largest maximum, DC_A and DC_B 0, the reduction value from the maxima (I_DbMinMax.cpp).
    bool StoreMinMaxRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                           const struct MinMaxLine* lines);
    bool SaveTimeRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const DynSample* items);
    bool SaveOrbitRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const OrbitSample* items);
    // Items of 37 bytes, x and y their first two floats.
    bool SaveFilteredOrbitRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const uint8_t* items);
    bool SaveOrderRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const OrderLineSample* items);
    // Bands of 17 bytes, their value a double first.
    bool SaveOctaveRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const OctaveSummary& summary,
                          const uint8_t* bands);
    // The 328-byte parameter block, then the items.
    bool SaveFrequencyResponseRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                     const uint8_t* params, const FRespSample* items);
    bool SaveDelvanRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const DelvanResults& res);
    bool SaveDensityRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                           const k220::DensityHistogram& h);
    // Two doubles, then the header's item count of floats.
    bool SaveUltrasoundRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const double prefix[2],
                              const float* values);
    bool StoreSpecRecord(CDataCell* c, int& id, DynRecordHeader& h, const DynSample* i) {
        return SaveSpectrumRecordKind0(c, id, h, i);
    }
    bool StoreSpectrumRecord(CDataCell* c, int& id, DynRecordHeader& h, const DynSample* i) {
        return SaveSpectrumRecordKind0(c, id, h, i);
    }
    bool StoreSpecPhaseRecord(CDataCell* c, int& id, DynRecordHeader& h, const PhaseSample* i) {
        return SaveSpectrumRecordKind1(c, id, h, i);
    }
    bool StorePhaseSpectrumRecord(CDataCell* c, int& id, DynRecordHeader& h, const PhaseSample* i) {
        return SaveSpectrumRecordKind1(c, id, h, i);
    }
    bool StoreSpecTripleRecord(CDataCell* c, int& id, DynRecordHeader& h, const SpecTripleSample* i) {
        return SaveSpectrumRecordKind2(c, id, h, i);
    }
    bool StoreTimeRecord(CDataCell* c, int& id, DynRecordHeader& h, const DynSample* i) {
        return SaveTimeRecord(c, id, h, i);
    }
    bool StoreOrbitRecord(CDataCell* c, int& id, DynRecordHeader& h, const OrbitSample* i) {
        return SaveOrbitRecord(c, id, h, i);
    }
    bool StoreFOrbitRecord(CDataCell* c, int& id, DynRecordHeader& h, const uint8_t* i) {
        return SaveFilteredOrbitRecord(c, id, h, i);
    }
    bool StoreFilteredOrbitRecord(CDataCell* c, int& id, DynRecordHeader& h, const uint8_t* i) {
        return SaveFilteredOrbitRecord(c, id, h, i);
    }
    bool StoreFRespRecord(CDataCell* c, int& id, DynRecordHeader& h, const uint8_t* p, const FRespSample* i) {
        return SaveFrequencyResponseRecord(c, id, h, p, i);
    }
    bool StoreFreqResponseRecord(CDataCell* c, int& id, DynRecordHeader& h, const uint8_t* p,
                                 const FRespSample* i) {
        return SaveFrequencyResponseRecord(c, id, h, p, i);
    }
    bool StoreOrderRecord(CDataCell* c, int& id, DynRecordHeader& h, const OrderLineSample* i) {
        return SaveOrderRecord(c, id, h, i);
    }
    bool StoreOctaveRecord(CDataCell* c, int& id, DynRecordHeader& h, const OctaveSummary& s,
                           const uint8_t* b) {
        return SaveOctaveRecord(c, id, h, s, b);
    }
    bool StoreUltrasoundRecord(CDataCell* c, int& id, DynRecordHeader& h, const double p[2], const float* v) {
        return SaveUltrasoundRecord(c, id, h, p, v);
    }
    bool StoreDelvanRecord(CDataCell* c, int& id, DynRecordHeader& h, const DelvanResults& r) {
        return SaveDelvanRecord(c, id, h, r);
    }
    bool StoreDensityRecord(CDataCell* c, int& id, DynRecordHeader& h, const k220::DensityHistogram& d) {
        return SaveDensityRecord(c, id, h, d);
    }

    // The typed reads; false when the record cannot be read or is not of their layout.
    // Kind 0, not packed: the data bytes, handed out also when the check fails.
    bool ReadDynRecordRaw(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& data);
    bool LoadPlainRecordBlob(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                             std::vector<uint8_t>& data) {
        return ReadDynRecordRaw(cell, recordId, hdr, data);
    }
    // hasData is false for a record of 0 bytes.
    bool ReadDelvanRecordData(CDataCell* cell, int recordId, DynRecordHeader& hdr, DelvanResults& res,
                              bool& hasData);
    bool LoadDelvanRecord(CDataCell* c, int id, DynRecordHeader& h, DelvanResults& r, bool& has) {
        return ReadDelvanRecordData(c, id, h, r, has);
    }
    bool ReadDensityRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, k220::DensityHistogram& h);
    bool LoadDensityRecord(CDataCell* c, int id, DynRecordHeader& h, k220::DensityHistogram& d) {
        return ReadDensityRecord(c, id, h, d);
    }
    bool ReadOrbitRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                         std::vector<OrbitSample>& points);
    bool LoadOrbitRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<OrbitSample>& p) {
        return ReadOrbitRecord(c, id, h, p);
    }
    bool ReadTimeRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<DynSample>& samples);
    bool LoadTimeRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<DynSample>& s) {
        return ReadTimeRecord(c, id, h, s);
    }
    bool ReadFrequencyResponseRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                     std::vector<uint8_t>& params, std::vector<FRespSample>& items);
    bool LoadFRespRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<uint8_t>& p,
                         std::vector<FRespSample>& i) {
        return ReadFrequencyResponseRecord(c, id, h, p, i);
    }
    bool ReadFRespRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<uint8_t>& p,
                         std::vector<FRespSample>& i) {
        return ReadFrequencyResponseRecord(c, id, h, p, i);
    }
    bool ReadOctaveRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, OctaveSummary& summary,
                          std::vector<uint8_t>& bands);
    bool LoadOctaveRecord(CDataCell* c, int id, DynRecordHeader& h, OctaveSummary& s,
                          std::vector<uint8_t>& b) {
        return ReadOctaveRecord(c, id, h, s, b);
    }
    bool ReadUltrasoundRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, double prefix[2]);
    bool LoadUltrasoundRecord(CDataCell* c, int id, DynRecordHeader& h, double p[2]) {
        return ReadUltrasoundRecord(c, id, h, p);
    }
    // The items in their stored kind (0, 1 or 2) as bytes of 5, 9 or 17 a item.
    bool ReadSpectrumRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& items);
    bool ReadSpectrumRecordAsKind1(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                   std::vector<PhaseSample>& items);
    bool ReadSpectrumRecordAsKind2(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                   std::vector<SpecTripleSample>& items);
    // Items of kind 0 whatever was stored; the header's kind becomes 0.
    bool LoadSpecRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<DynSample>& items);
    bool ReadSpectrumAmplitudes(CDataCell* c, int id, DynRecordHeader& h, std::vector<DynSample>& i) {
        return LoadSpecRecord(c, id, h, i);
    }
    bool LoadSpecPhaseRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<PhaseSample>& i) {
        return ReadSpectrumRecordAsKind1(c, id, h, i);
    }
    bool LoadSpecTripleRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<SpecTripleSample>& i) {
        return ReadSpectrumRecordAsKind2(c, id, h, i);
    }
    bool ReadSpectrumPhaseRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<PhaseSample>& i) {
        return ReadSpectrumRecordAsKind1(c, id, h, i);
    }
    bool ReadSpectrumMultiRecord(CDataCell* c, int id, DynRecordHeader& h, std::vector<SpecTripleSample>& i) {
        return ReadSpectrumRecordAsKind2(c, id, h, i);
    }

    // --- Cell data operations ---
    // The cell's stored data by its type code.
    bool CountCellData(CDataCell* cell, uint64_t& count);
    bool DeleteDynRecordsAndRefresh(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress,
                                    double from, double to);
    bool DeleteCellDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress, double from,
                              double to) {
        return DeleteDynRecordsAndRefresh(cell, ids, count, progress, from, to);
    }
    bool DeleteRecordAndRefresh(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                                double from, double to);
    bool DeleteRecordings(CDataCell* c, const std::vector<RecordingRec>& r, I_InfoWnd* p, double f,
                          double t) {
        return DeleteRecordAndRefresh(c, r, p, f, t);
    }
    bool DeleteCellRecords(CDataCell* c, const std::vector<RecordingRec>& r, I_InfoWnd* p, double f,
                           double t) {
        return DeleteRecordAndRefresh(c, r, p, f, t);
    }
    bool GetRecordList(CDataCell* cell, std::vector<RecordingRec>& list);
    bool FindRecordInList(CDataCell* cell, int recordId, RecordingRec& entry);
    bool FindRecord(CDataCell* cell, int recordId, RecordingRec& entry) {
        return FindRecordInList(cell, recordId, entry);
    }
    bool SaveRecordAndMark(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                           double from, double to);
    bool StoreRecordFolder(CDataCell* c, RecordingRec& r, const QString& f, I_InfoWnd* p, double a,
                           double b) {
        return SaveRecordAndMark(c, r, f, p, a, b);
    }
    bool SaveRecordFromFolder(CDataCell* c, RecordingRec& r, const QString& f, I_InfoWnd* p, double a,
                              double b) {
        return SaveRecordAndMark(c, r, f, p, a, b);
    }
    // --- Names the copies of cell data use ---
    // The band with that guid on the cell or its nearest ancestor; inherited 1 for an ancestor's.
    int FindBandForCell(CDataCell* cell, const QString& guid, std::unique_ptr<BandXml>& band,
                        int& inherited) {
        return FindCellBand(cell, guid, band, inherited);
    }
    // --- End of names the copies of cell data use ---
    bool FindSeverityValue(int severityId, int& value);
    bool ReadLimitLevelsOrClear(int groupId, std::vector<LimitLevelRec>& levels);
    // Appends the loaded data cells in id order.
    void CollectLoadedCells(std::vector<CDataCell*>& cells);

    // --- Copy and restore of whole databases (I_DbCopy.cpp) ---
    // The copy's state: done stays false until every table is copied.
    struct CopyContext {
        I_Db* target = nullptr;
        bool done = false;
        bool withData = false; // false: the measured-data tables stay empty
    };
    struct RestoreContext {
        I_Db* source = nullptr;
        bool done = false;
    };
    // Writes this database's tables into the target table by table (drop, create, rows) and
    // gives the done flag. Refused, nothing touched, when the target is this database.
    bool CopyTablesTo(CopyContext& context);
    // The table-by-table copy of CopyTablesTo into its open target.
    bool CopyAllTables(CopyContext& context);
    // Rebuilds this database from the source with every row, brings the schema up to date and
    // frees what was loaded. A row that cannot be read or inserted rolls that table back and
    // stops. Refused, nothing touched, when the source is this database.
    bool RestoreTablesFrom(RestoreContext& context);
    // The progress workers: job->arg is the database that runs them, job->userData the context.
    static void CopyTablesWorker(ProgressJob* job);
    static void RestoreTablesWorker(ProgressJob* job);
    // Tbl_Cell_Stats, Tbl_Cell_Dyns, Tbl_Records, Tbl_StaticData_Readable and Tbl_Cell_Bin.
    static bool IsMeasuredDataTable(const QString& table);
    // What tells the stored database apart from any other (for a file, its device and inode);
    // empty when the back-end cannot tell.
    virtual QString GetStorageIdentity();
    // The same object, or another one on the same stored database.
    bool IsSameDatabase(I_Db* other);

    // --- Partitioned databases (I_DbPartitions.cpp) ---
    // A "_part_" time stamp "yyyymmdd_hhmmss" (15 characters, local time) as program time; 0
    // when the date is not valid. Any other length: time 0, false.
    static bool ParsePartitionTime(const QString& text, double& time);

    // --- Settings in the database's own db.ini section ---
    // Values are read whole, however long.
    void ReadIniString(const QString& key, const QString& defaultText, QString& out);
    // A text that does not start with a number leaves the default.
    void ReadIniInt(const QString& key, int defaultValue, int& out);
    // True only for exactly "true".
    void ReadIniBool(const QString& key, bool defaultFlag, bool& out);
    bool WriteIniString(const QString& key, const QString& value);
    bool WriteIniBool(const QString& key, bool flag);
    // Removes the whole section when db.ini exists; a removal that could not be written is told
    // (the sink, else the log) and gives false.
    bool DeleteIniSection();
    // Tells that db.ini could not be written (errno of the write), and what that leaves: through
    // the sink where there is one (a message of the main program), else in the log.
    void TellDbIniNotWritten(int error, const QString& outcome);
    void ReadConfigString(const QString& key, const QString& def, QString& out) {
        ReadIniString(key, def, out);
    }
    bool WriteConfigString(const QString& key, const QString& value) { return WriteIniString(key, value); }
    void ReadConfigInt(const QString& key, int def, int& out) { ReadIniInt(key, def, out); }
    void ReadConfigBool(const QString& key, bool def, bool& out) { ReadIniBool(key, def, out); }
    bool WriteConfigBool(const QString& key, bool flag) { return WriteIniBool(key, flag); }
    void ClearConfigSection() { DeleteIniSection(); }

    // --- Default content of a new database (I_DbNewDb.cpp) ---
    // On a database whose tree table is empty: the root branch named after the database, the
    // fifteen default subtypes, four severity levels, the icons of the installation, version
    // 25, the shared-table layout and the information defaults. True at once when the tree
    // has rows.
    bool InitNewDatabase();
    // k from 1 to 15.
    bool CreateDefaultSubType(int k);
    // id -1 inserts and joins the cache; an id above 0 replaces a cached entry.
    bool StoreSubType(int& id, const QString& name, const uint8_t* block2052);
    bool CreateDefaultSeverities();
    // One image per "*.png" of the installation's "icons" folder, with the PNG encoding of the
    // file's picture (no bytes, and one error line, for a file that is no picture).
    bool ImportDefaultIcons();
    // The error line of a picture that does not decode: to this object's sink, or to the program
    // log for an object without one.
    void ReportUndecodedPicture(const QString& name);
    // The flows that create or attach a database and add it, closed, to the list that holds
    // this prototype; their messages go to this object's sink. Null (or false) when nothing
    // was added, the new object destroyed.
    I_Db* CreateAndRegister(HostWindow* arg);
    // Connects, upgrades the schema, fills an empty tree with the default content, saves the
    // settings and checks the database; on false newDb is destroyed and null.
    bool InitCheckAndRegister(I_Db*& newDb);
    I_Db* AttachAndRegister(HostWindow* dialog);
    I_Db* CreateFromFileAndRegister(HostWindow* dialog, const QString& name, const QString& path);
    // The progress worker of InitCheckAndRegister: job->userData is a CheckAndLoadStep.
    static void CreateDatabaseWorker(ProgressJob* job);

    // --- Closing ---
    // Stops the units, disconnects (false, everything kept, when that fails), frees what was
    // loaded and resets the state.
    bool CloseDatabase();
    void FreeLoadedData();
    void ResetLoadState();
    void ClearDynRecordCache();
    void StopOnlineUnitThreads();
    void StopOnlineUnits() { StopOnlineUnitThreads(); }
    // The live-value threads of the units, stopped and joined.
    void StopLiveUnitThreads() { StopOnlineUnitThreads(); }
    void ClearTabTemplates();

    // --- collector hooks ---
    // Set while the collector's worker runs on this object: a lost server connection then
    // ends the worker's step by an exception instead of an error result.
    std::atomic<bool> WorkerActive{false};
    // Called by a server back-end when its connection broke: while WorkerActive, writes
    // "Throwing exception" to the sink and throws std::runtime_error("DB Disconnected");
    // otherwise nothing, and the back-end reports the failure as usual.
    void OnConnectionLost();
    void ResetLoadedState() { ResetLoadState(); }
    // --- end collector hooks ---

    // --- Loaded tree index: the branches and cells by id (not loading, not locking) ---
    CBranch* FindTreeItem(int32_t id) const;
    CDataCell* FindCell(int32_t id) const;
    // Stores the branch's row and enters it under its id; after a failed insert the branch
    // stays the caller's, unchanged, and the map is not touched.
    bool StoreBranch(CBranch* branch);
    // Deletes the rows of the branch and its subtree, then unlinks and destroys it.
    bool RemoveBranch(CBranch* branch, I_InfoWnd* progress, double from, double to);
    bool SaveBranch(CBranch* branch) { return StoreBranch(branch); }
    bool DeleteBranch(CBranch* branch, I_InfoWnd* progress, double from, double to) {
        return RemoveBranch(branch, progress, from, to);
    }
    // Connected and a tree loaded.
    bool IsReady();

    // --- Severity level cache (I_DbCaches.cpp); the look-ups read the table when the list is empty ---
    std::vector<SeverityRec> GetSeverityLevels();
    // For the thread that owns the open database: valid until the next refill or closing.
    const std::vector<SeverityRec>& GetSeverityLevelList();
    bool FindSeverityLevel(int32_t id, SeverityRec& level);
    // From the list as it is, without reading the table.
    bool GetSeverityColor(int32_t id, int32_t& color);
    bool GetSeverityName(int32_t id, QString& name);
    void GetSeverityColors(std::vector<int32_t>& colors);
    bool GetLowestSeverityLevel(SeverityRec& level);
    bool RemoveSeverity(int32_t id);
    bool StoreSeverities(std::vector<SeverityRec>& levels);

    // --- Catalogue and note caches (I_DbCaches.cpp) ---
    // The pointer look-ups are for the thread that owns the open database.
    SensorRec* FindSensor(int32_t id);
    SensorRec* FindSensorByName(const QString& name);
    SensorRec* FindWirelessSensor(int32_t wirelessId);
    // Copies, for any thread.
    bool FindSensorCopy(int32_t id, SensorRec& out);
    std::vector<SensorRec> GetSensorsCopy();
    bool StoreSensor(SensorRec& sensor);
    bool RemoveSensor(const SensorRec& sensor);
    SensorRec* FindSensorById(int32_t id) { return FindSensor(id); }
    bool SaveSensorCached(SensorRec& sensor) { return StoreSensor(sensor); }
    SubTypeRec* FindSubType(int32_t id);
    SubTypeRec* FindSubTypeByName(const QString& name);
    bool FindSubTypeCopy(int32_t id, SubTypeRec& out);
    // The cell templates in their stored order, copied under the catalogue lock.
    std::vector<SubTypeRec> GetSubTypesCopy();
    bool RemoveSubType(int32_t id);
    SubTypeRec* FindSubTypeById(int32_t id) { return FindSubType(id); }
    bool DeleteSubTypeById(int32_t id) { return RemoveSubType(id); }
    // A new template joins the list, which owns it then.
    bool StoreTabTemplate(Protocol* tmpl);
    // Destroys the template unless its delete fails.
    bool RemoveTabTemplate(Protocol* tmpl);
    bool SaveProtocolPage(Protocol* tmpl) { return StoreTabTemplate(tmpl); }
    bool DeleteProtocolPage(Protocol* tmpl) { return RemoveTabTemplate(tmpl); }
    const std::vector<std::shared_ptr<Protocol>>& GetTabTemplates() const { return m_TabTemplates; }
    bool RouteNameExists(const QString& name);
    // Reads the table at every call.
    bool ReadUserFailuresSorted(std::vector<UserFailureRec>& out);
    bool StoreUserFailures(const std::vector<UserFailureRec>& records);
    bool RemoveUserFailures(const std::vector<UserFailureRec>& records);
    bool GetUserFailures(std::vector<UserFailureRec>& out, bool reload) {
        (void)reload;
        return ReadUserFailuresSorted(out);
    }
    bool SaveUserFailures(const std::vector<UserFailureRec>& records) { return StoreUserFailures(records); }
    bool DeleteUserFailures(const std::vector<UserFailureRec>& records) {
        return RemoveUserFailures(records);
    }
    bool ReadTreeNotesCached(I_DB_TreeItem* item, std::vector<TreeNoteRec>& out);
    bool SaveTreeNoteCached(I_DB_TreeItem* item, TreeNoteRec& note);
    bool DeleteTreeNoteCached(I_DB_TreeItem* item, const TreeNoteRec& note);
    bool GetTreeNotesCached(I_DB_TreeItem* item, std::vector<TreeNoteRec>& out) {
        return ReadTreeNotesCached(item, out);
    }
    bool GetTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& out) {
        return ReadTreeNotesCached(item, out);
    }

    // --- Convenience wrappers (I_DbWrappers.cpp) ---
    bool RemoveImage(int32_t id);
    bool EraseImage(int32_t id) { return RemoveImage(id); }
    bool ListImages(std::vector<tImage*>* images);
    bool ListImagesOfType(std::vector<tImage*>* images, int32_t type);
    bool FindImageOfSubType(int32_t type, int32_t subType, int32_t& id);
    bool FindSameImage(const tImage* image, int32_t& id);
    bool LoadImageBitmap(int32_t id, QByteArray& bitmap);
    bool LoadImage(int32_t id, tImage* image);
    bool StoreImage(tImage* image);
    // False at once for an empty name.
    bool FindImageIdByName(const QString& name, int32_t& id);
    bool LoadImageBitmapByName(const QString& name, QByteArray& bitmap);
    bool LoadImageByName(const QString& name, QByteArray& bitmap) {
        return LoadImageBitmapByName(name, bitmap);
    }
    // Cell id 0 or less: the groups of the whole database. A failed read empties the vector.
    bool ReadLimitGroups(int32_t cellId, int32_t groupType, std::vector<LimitGroupRec>& groups);
    // The cell's groups with their levels; a cell never stored owns none.
    bool DeleteCellLimitGroups(CDataCell* cell);
    bool GetOnlineLockText(QString& text);
    int SetOnlineLockText(const QString& text);
    int WriteOnlineLockText(const QString& text) { return SetOnlineLockText(text); }

    // --- Online units and measure-now (I_DbOnlineUnits.cpp, I_DbMeasureNow.cpp) ---
    // Starts the units for live views, once until the next StopOnlineUnitThreads: the loaded
    // cells' current values are cleared and every live, enabled unit that offers current
    // values restarts its worker. Nothing while the units run or live is suspended.
    void ResetLiveBuffersOnce();
    // Held while a dialog changes the online configuration.
    void SetLiveSuspended(bool suspended) { m_bLiveSuspended = suspended; }
    bool IsLiveSuspended() const { return m_bLiveSuspended; }
    bool AreUnitsStarted() const { return m_bUnitsStarted; }

    // Restores this database from the source under a progress window titled "Restore", not
    // cancellable; the restore's done flag (I_DbRestoreRunner.cpp).
    bool RunRestore(I_Db* source);

    // Views register a listener on a cell; its unit measures the cell at once and reports
    // through the Set operations, which call each listener once. False (the callback dropped)
    // for a null cell or one whose unit is missing, disabled or not connected.
    bool RegisterMeasureNowListener(CDataCell* cell, MeasureNowCallback callback, uint64_t& handle);
    // From whichever loaded cell holds it.
    void RemoveMeasureNowListener(uint64_t handle);
    // A state stamped now; a state other than 0 calls the listeners. Nothing for a null cell.
    void SetCellMeasureNowState(CDataCell* cell, int32_t state, const QString& text,
                                const k220::PhysicalUnit& unit);
    // A record result; false (state 11, the listeners kept waiting) when it cannot be kept.
    bool SetCellMeasureNowRecord(CDataCell* cell, int32_t state, const DynRecordHeader& hdr,
                                 const k220::PhysicalUnit& unit, const uint8_t* payload, int32_t size);
    // A single value, carried as a 64-byte payload under a header with its time.
    bool SetCellMeasureNowValue(CDataCell* cell, int32_t state, const MeasValue& value,
                                const k220::PhysicalUnit& unit);
    // The readers: state 7 without a cell or unit, 1 when the unit is not connected, 6 without
    // a state, else the cell's state, its unit and text. A state other than 5 is true with no
    // payload; state 5 is true only when the held result has the reader's form, and then the
    // header and a copy of the payload are handed out.
    bool GetMeasureNowValue(CDataCell* cell, int32_t& state, MeasValue& value, k220::PhysicalUnit& unit,
                            QString* message = nullptr);
    bool GetMeasureNowTimeSignal(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                 k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                 QString* message = nullptr);
    // Items of 5, 9 or 17 bytes by the header's data kind.
    bool GetMeasureNowSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                               k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                               QString* message = nullptr);
    // Data kind 0 only.
    bool GetMeasureNowAmplitudeSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                        k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                        QString* message = nullptr);
    // Data kinds 1 and 2 as 9-byte items: amplitude, phase in 0 to 360 degrees, flag.
    bool GetMeasureNowPhaseSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                    k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                    QString* message = nullptr);
    bool GetMeasureNowOrbit(CDataCell* cell, int32_t& state, DynRecordHeader& hdr, k220::PhysicalUnit& unit,
                            std::vector<uint8_t>& payload, QString* message = nullptr);
    bool GetMeasureNowOrder(CDataCell* cell, int32_t& state, DynRecordHeader& hdr, k220::PhysicalUnit& unit,
                            std::vector<uint8_t>& payload, QString* message = nullptr);
    // True when a complete result is held; hasPhase: a spectrum of data kind 1 or 2.
    bool MeasureNowResultHasPhase(CDataCell* cell, bool& hasPhase);
    // The state's time in program time; false without a cell or a state.
    bool GetMeasureNowStateTime(CDataCell* cell, double& ms);

    // --- Holders of a plain pointer to the object or its cells ---
    // The hook runs once, on the thread that closes or destroys the database, when its loaded
    // cells go (FreeLoadedData) or the object itself; RemoveGoneHook takes it back before.
    uint64_t AddGoneHook(std::function<void()> hook);
    void RemoveGoneHook(uint64_t id);

    // --- Deleting and leaving the list (I_DbClosing.cpp); both destroy the object ---
    // Drops the database; when that fails, the user may still take it off the list.
    bool DeleteDatabase(HostWindow* parent);
    static bool RemoveFromList(I_Db* db);
    // The list that holds the object, null when none does.
    CDbList* GetOwnerList() const { return m_pOwnerList; }
    void SetOwnerList(CDbList* list) { m_pOwnerList = list; }
    // Never-stored routes are true at once.
    bool RemoveRoute(CRoute* route);
    bool StoreRoute(CRoute* route);
    bool SaveRouteObject(CRoute* route) { return StoreRoute(route); }
    bool DeleteRouteObject(CRoute* route) { return RemoveRoute(route); }

    // --- Read scopes (see CDbReadScope) ---
    // A read transaction over the reads that follow, where the back-end has one that never holds
    // a writer back; any write ends it first. True when it began.
    virtual bool BeginReadScope() { return false; }
    virtual void EndReadScope() {}

    // --- Locks of the loaded data ---
    // Threads other than the tree's owner hold it while they read the tree or its maps.
    // It is taken before the catalogue lock, never after it.
    std::unique_lock<std::recursive_mutex> LockTree() { return std::unique_lock(m_TreeLock); }
    // Guards the severity, sensor, subtype, user-failure and tree-note lists.
    std::unique_lock<std::recursive_mutex> LockCatalogues() { return std::unique_lock(m_Lock); }
    // The millisecond tick count of the object's tick source.
    uint64_t GetTick() const { return CurrentTick(); }

    // --- Opening: check, conversion and loading of the tree (I_DbOpen.cpp) ---
    // Loads the tree and the catalogues once; code receives the reason of a failure (4 newer
    // program or conversion refused, 5 tree, 6 catalogues, 7 declined, 8 online lock, 0 no
    // backup, kCodeNotRead when what the open decides on could not be read: nothing was
    // written, NotReadText says why). True with code 5 and no root for an empty tree table.
    // Its waits for other connections' locks are bounded by kInfoSaveWaitS.
    bool CheckAndLoad(int* code, I_InfoWnd* progress);
    // CheckAndLoad's work inside the bound of its lock waits.
    bool CheckAndLoadBounded(int* code, I_InfoWnd* progress);
    bool LoadTree(int* code, I_InfoWnd* progress) { return CheckAndLoad(code, progress); }
    // The conversion steps of a stored version below the current one (I_DbConvert.cpp); nothing
    // for 24. False when a step failed.
    bool RunConversionSteps(int storedVersion, I_InfoWnd* progress);
    // The branches and cells the file holds below the loaded branch that the loaded tree lacks
    // (a deletion rolled back after some of them had left it) loaded again; false when the rows
    // could not be read or an item not made.
    bool LoadItemsMissingBelow(CBranch* branch);
    // Row 0 is the root; rows whose branch the root does not reach are dropped.
    bool BuildTreeFromRows(const TreeItemRec* rows, uint64_t count, I_InfoWnd* progress, double from,
                           double to);
    // Cells under the loaded branches, entered in the cell map; always true.
    bool BuildCellsFromRows(const CellRec* rows, uint64_t count, I_InfoWnd* progress, double from, double to);
    bool CreateCellsFromRows(const CellRec* rows, uint64_t count, I_InfoWnd* progress, double from,
                             double to) {
        return BuildCellsFromRows(rows, count, progress, from, to);
    }
    // The branch of row i into out[i]; null there when it cannot be made.
    void CreateBranchFromRow(const TreeItemRec* rows, std::vector<CBranch*>& out, uint64_t i);
    // The cell of row i under its loaded parent into out[i]; every row counts as done, and the
    // window hears d x span / count + start after every 100 rows and at the last.
    void CreateCellFromRow(const CellRec* rows, std::vector<CDataCell*>& out, std::atomic<uint64_t>& done,
                           I_InfoWnd* progress, uint64_t count, double start, double span,
                           std::mutex& progressLock, uint64_t i);
    // Gives each child a sort id above its previous sibling's, storing what changed.
    void RepairSortOrder(CBranch* branch);
    // The stored ProgramVersion as text; empty when none is stored.
    QString GetProgramVersionText() const;
    // The check of the create and register flows, under a progress window.
    struct CheckAndLoadStep {
        I_Db* db = nullptr;
        int code = 1;
        bool done = false;
    };
    static void CheckAndLoadWithMessage(CheckAndLoadStep& step, I_InfoWnd* dialog);
    static constexpr int kCodeNotRead = 10;
    // A failed conversion's line: shown on SQLite, to the log on a server (the open tells it).
    void TellConversionFailure(const QString& line);
    // Whether an owner index of CreateCellIdIndexes is missing (always false where none is built).
    virtual bool LacksCellIdIndexes() { return false; }
    // What a user is told of an open that ended with kCodeNotRead: that another workstation is
    // using the database when a lock wait ran out, else that it could not be read.
    QString NotReadText() const;
    // The progress worker: job->userData is the CheckAndLoadStep, job->arg its database.
    static void CheckAndLoadWorker(ProgressJob* job);

    // --- Conversion of older databases (I_DbConvert.cpp) ---
    // One step, 'A' to 'L', on the loaded tree; false when any write it made failed.
    bool RunConversionStep(char step, I_InfoWnd* progress);
    // Step B's part that changes tables: each cell's own table made or given its missing
    // columns; false when one could not be.
    bool CompleteCellTables(const std::vector<CDataCell*>& cells, I_InfoWnd* progress);
    // The raw 64-byte legacy records of every block of the cell, in block order (Flags 0 raw,
    // 1 compressed); false when a block cannot be read or unpacked or has another flag.
    bool CollectStatValues(CDataCell* cell, std::vector<uint8_t>& values);
    // Catalogue sensor limits of exactly -1 or 0 become unset; false at the first failed store
    // or when the catalogue cannot be read.
    bool RepairSensorCatalogueLimits(I_InfoWnd* progress);
    // Legacy value blocks of the static cells below the item turned into current values; a cell
    // whose class has no converter keeps its blocks. False when a cell's table cannot be looked
    // up, or is missing once the conversion made every cell's table.
    bool ConvertStaticValueRecords(I_DB_TreeItem* item, I_InfoWnd* progress);
    // Stored speeds of static values and dynamic records scaled to the cell's shaft.
    bool ConvertStoredSpeeds(I_InfoWnd* progress);
    // While the conversion holds its one transaction, a commit inside it commits nothing and a
    // rollback inside it is refused and marks the conversion failed.
    bool IsConversionHeld() const { return m_bConversionHeld; }
    void MarkConversionFailed() { m_bConversionFailed = true; }
    // The conversion's work done so far is not committed between steps: no stored version says
    // what of it is done yet.
    bool AreConversionCommitsHeld() const { return m_bConversionCommitsHeld; }

protected:
    // A back-end's commit stored its transaction.
    void CountCommit() { m_CommitCount.fetch_add(1); }
    bool m_bCreatingNewSchema = false;
    bool m_bConversionHeld = false;
    bool m_bConversionFailed = false;
    // A back-end whose failed conversion keeps the steps done (a table change commits at once)
    // stores the version reached after each step.
    bool m_bConversionStepsStored = false;
    bool m_bConversionCommitsHeld = false;
    // This conversion made (or completed) the table of every cell.
    bool m_bCellTablesMade = false;
    // The last open's read could not be made as another connection's lock wait ran out.
    bool m_bOpenReadBusy = false;
    bool m_bOpenNotConverted = false;
    // The last open's read met a lost connection.
    bool m_bOpenLost = false;
    // A branch just inserted, its id now known: the bearings it was given before (a copy's) are
    // stored under that id.
    void StoreInsertedBranchBearings(CBranch* item);

public:
    // --- Routes ---
    // Replaces the route list by the stored routes, then sorts it.
    bool LoadRoutes();
    // Sorts the list by the "RouteSort" setting (0 by id, 1 by lower-cased name, any other
    // value keeps the order) and renumbers the list indexes; the number of routes.
    int SortRoutes();
    const std::vector<OwnedPtr<CRoute>>& GetRoutes() const { return m_Routes; }
    // The bearing library as last read (ReadBearings).
    const std::vector<BearingRec>& GetBearingLibrary() const { return m_Bearings; }

    // --- Names ---
    bool UsesSharedTables() const { return m_RouteFormat == 1; }
    uint32_t GetNameHash() const { return HashText(m_Name); }
    uint32_t GetNameHashWithBlank() const { return HashText(m_Name + QLatin1Char(' ')); }

    // --- State ---
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name; }
    IDbError* GetErrorSink() const { return m_pErr; }
    int32_t GetVersion() const { return m_Version; }
    int32_t GetProgramVersion() const { return m_ProgramVersion; }
    int32_t GetRouteFormat() const { return m_RouteFormat; }
    void SetRouteFormat(int32_t routeFormat) { m_RouteFormat = routeFormat; }
    I_DB_TreeItem* GetTreeRoot() const { return m_pTreeRoot.get(); }
    const std::map<int32_t, CBranch*>& GetTreeItemMap() const { return m_TreeItems; }
    const std::map<int32_t, CDataCell*>& GetCellMap() const { return m_Cells; }
    uint64_t GetDynCacheBytes() const { return m_DynCacheBytes; }
    // The millisecond tick count of the retry timer (a steady clock unless replaced).
    void SetTickSource(std::function<uint64_t()> tickSource) { m_TickSource = std::move(tickSource); }

    // --- Online lock, view-only flag and collection intervals (I_DbOnlineLock.cpp) ---
    // 1 while a collector holds the database; never for a SQLite file or with the
    // "IgnoreOnlineLock" setting on. An unreadable lock row counts as locked.
    int IsOnlineLocked();
    // The program time (ms) the view-only check reads; the local time unless replaced.
    void SetViewOnlyClock(std::function<double()> clock) { m_ViewOnlyClock = std::move(clock); }

protected:
    std::function<double()> m_ViewOnlyClock;

public:
    // --- Data reduction (I_DbReduction.cpp) ---
    // Thins out the old data of the listed cells by the four rules (static A, static B,
    // dynamic A, dynamic B); the reference time is program time (ms). The number of values and
    // records removed goes to `removed` when given. True.
    bool ReduceCellData(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress,
                        const ReductionRuleSet& rules, double referenceMs, int* removed);
    bool ReduceCellsByRules(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress,
                            const ReductionRuleSet& rules, double referenceMs, int* removed = nullptr) {
        return ReduceCellData(items, progress, rules, referenceMs, removed);
    }
    // One cell by kind. Each static cell is read and written back inside one write transaction
    // taken before the read, so that values a collector appends meanwhile wait and are kept.
    bool ReduceSingleValueCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                               const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                               int& removed);
    bool ReduceStaticCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                          const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                          int& removed);
    bool ReduceDynamicCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                           const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                           int& removed);
    // Replaces every range value by its start and end points, then sorts by time; nothing is
    // done with fewer than two values. True.
    static bool ExpandRangeValues(std::vector<MeasValue>& values);
    // The reduction value of a fault-source record: the largest of its six shares in percent.
    static double DelvanReductionValue(CDataCell* cell, const DelvanResults& res, double speedHz);
    // Begins a transaction that holds the write lock from its start (BEGIN IMMEDIATE on a
    // file); false when one is already open or it cannot begin.
    bool BeginWriteTransaction();

    // --- Tree-wide maintenance with progress (I_DbMaintenance.cpp) ---
    // Stores every record of the loaded tree's dynamic cells again with packing on, in one
    // transaction unless one is open; records that cannot be read are skipped. False without
    // a tree.
    bool RepackDynamicRecords(I_InfoWnd* progress);
    // Stores again, packed, every record of the loaded tree's dynamic cells that is not packed
    // yet, in one transaction: a record that cannot be stored again rolls all of them back and
    // gives false. Records that cannot be read are skipped. False without a tree.
    bool CompressDynamicRecords(I_InfoWnd* progress);
    // The "direction" of the item's six channel sensors from their position texts, then of the
    // branches below it; a branch whose sensors cannot be read or stored stops its own subtree.
    static void UpdateSensorDirections(I_Db* db, I_DB_TreeItem* item, I_InfoWnd* progress);
    // Multiplies the speeds stored with the cells' measurements (static cells other than type
    // 14, dynamic cells other than the order-analysis types). Each static cell is read and
    // written back inside one write transaction taken before the read.
    void ScaleCellSpeeds(I_InfoWnd* progress, std::vector<CDataCell*> cells, double factor);
    // Gives the cells' measurements the speed of their place in the tree; with onlyUnset only
    // those without a speed.
    void SetCellSpeedsFromTree(I_InfoWnd* progress, bool onlyUnset, std::vector<CDataCell*> cells);
    // Copies this database into the target under a progress window titled "Backup"; true when
    // the copy finished.
    bool CopyToDatabase(I_Db* target, bool withData);

    // Ends the cloud worker: "Cloud : stopping thread", the stop and abort flags, the wake-up,
    // then the wait. Back-end destructors call it first, so that the worker never runs against
    // a half-destroyed object; ~I_Db calls it again for those that do not.
    void StopCloudWorker();

    // One record of the dynamic-record cache: the blob exactly as stored.
    struct DynRecordCacheEntry {
        DynRecordHeader header;
        int32_t packFlags = 0;
        std::unique_ptr<uint8_t[]> blob;
        uint64_t blobSize = 0;
        int64_t stamp = 0; // the use counter at the last insert or hit
    };
    // The notes of one tree item with the time they were read.
    struct TreeNotesEntry {
        double readTime = 0;
        std::vector<TreeNoteRec> notes;
    };
    // Key of the record cache: the cell id in the upper half, the record id in the lower.
    static uint64_t DynCacheKey(int32_t cellId, int32_t recordId) {
        return (uint64_t(uint32_t(cellId)) << 32) | uint32_t(recordId);
    }
    uint64_t CurrentTick() const;
    // CacheDynRecord of a blob the cache takes over.
    void CacheOwnedDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr,
                             std::unique_ptr<uint8_t[]> blob, uint64_t blobSize, int packFlags);
    // Drops the cache entries of deleted records; the single id -1 drops the whole cell's.
    void DropCachedDynRecords(CDataCell* cell, const int* ids, int count);
    // Takes the unit list out under the tree and unit-list locks and destroys it; units that a
    // measure-now task or another thread still holds end with that holder, each keeping held
    // (the closed tree their cells point into) until then.
    void ReleaseOnlineUnitList(const std::shared_ptr<const void>& held = nullptr);

    IDbError* m_pErr = nullptr; // not owned
    QString m_Name;
    int32_t m_ViewOnly = 0;
    double m_LastViewOnlyCheck = 0;
    bool m_bRestartBlocked = false;
    bool m_bUnitsStarted = false;
    bool m_bLiveSuspended = false;
    int32_t m_Version = -1;
    int32_t m_ProgramVersion = 0;
    int32_t m_RouteFormat = 0;
    int32_t m_OnlineDbFlag = 0;
    // Guards the catalogue lists and the note cache, also against the back-end's refills.
    std::recursive_mutex m_Lock;
    // SecretKeyToWrite's key, with the key the database is to name (toName) when it names none;
    // the stored information text is read unless given (storedInfo).
    QString ChooseSecretKey(const QString& clear, const QString& keyId, const QString& unread,
                            QString& toName, const QString* storedInfo = nullptr);
    // The stored information text made to name the key when it names none yet.
    void NameSecretKey(const QString& keyId);
    OwnedPtr<XmlDbInfoParams> m_pInfoParams = NoOwned<XmlDbInfoParams>();
    // The parameters as this connection last read or saved them: a save takes from
    // m_pInfoParams only the fields that differ from them.
    OwnedPtr<XmlDbInfoParams> m_pInfoBase = NoOwned<XmlDbInfoParams>();
    // The information parameters were read (or nothing was stored); see GetInfoParams.
    bool m_bInfoParamsRead = false;
    InfoSaveFailure m_LastInfoSaveFailure = InfoSaveFailure::None;
    bool m_bInfoNotSavedToTell = true;
    QString m_InfoLostClosedText;
    // Why a save of the information parameters failed, from the connection's state.
    void NoteInfoSaveFailure();
    // Nested information saves: the outermost bounds the lock waits and ends the bound.
    std::atomic<int> m_InfoWaitBounds{0};
    friend class InfoSaveBound;
    // --- cloud settings guard ---
    // The cloud threads read the cloud settings while a worker restart frees and reads the
    // parameters again: held by those reads, the freeing and the reading.
    std::recursive_mutex m_InfoParamsLock;
    // --- end cloud settings guard ---
    std::map<int32_t, TreeNotesEntry> m_TreeNotes;
    std::mutex m_DynCacheLock;
    int64_t m_DynCacheCounter = 0;
    uint64_t m_DynCacheBytes = 0;
    std::map<uint64_t, DynRecordCacheEntry> m_DynCache;
    bool m_bSkipDuplicates = false;
    std::atomic<bool> m_bStoringRoute{false};
    // Tick count, 0 when none is pending; set by the cloud thread, cleared by the retry check.
    std::atomic<uint64_t> m_LastMeasureNowEnd{0};
    std::atomic<uint64_t> m_CommitCount{0};
    std::function<uint64_t()> m_TickSource;
    // The last look at the commits of other connections; the count is read outside the lock.
    void LookForCommitsElsewhere(bool atLoad);
    std::mutex m_ElsewhereLock;
    bool m_bElsewhereKnown = false;   // the count read at every look since the first
    bool m_bElsewhereLooked = false;  // a look was made
    bool m_bElsewhereChanged = false; // a commit seen since the first look
    uint64_t m_ElsewhereCount = 0;
    uint64_t m_ElsewhereLookTick = 0;
    uint32_t m_ElsewhereChangeTick = 0;
    // --- cloud upload queue ---
    // The queue, its lock and its event are the cached client's, as are the stop flag and the
    // worker.
    // --- end cloud upload queue ---
    std::vector<SubTypeRec> m_SubTypes;
    std::vector<OwnedPtr<CRoute>> m_Routes; // in the order of SortRoutes
    std::vector<SeverityRec> m_Severities;
    std::vector<std::shared_ptr<Protocol>> m_TabTemplates;
    std::vector<SensorRec> m_Sensors;
    std::vector<UserFailureRec> m_UserFailures;
    bool m_bUserFailuresRead = false;
    bool m_bBearingsRead = false;
    std::vector<BearingRec> m_Bearings; // the bearing library
    std::unique_ptr<I_DB_TreeItem> m_pTreeRoot;
    std::map<int32_t, CBranch*> m_TreeItems; // not owning
    std::map<int32_t, CDataCell*> m_Cells;   // not owning
    std::mutex m_OnlineUnitLock;
    // --- Caches, closing and locks ---
    std::recursive_mutex m_TreeLock;
    CDbList* m_pOwnerList = nullptr; // not owned
    void RunGoneHooks();
    std::mutex m_GoneHooksLock;
    std::map<uint64_t, std::function<void()>> m_GoneHooks;
    uint64_t m_LastGoneHook = 0;
    OwnedPtr<COnlineUnitList> m_pOnlineUnits = NoOwned<COnlineUnitList>();
};
