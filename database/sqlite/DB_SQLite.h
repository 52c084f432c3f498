#pragma once

#include "database/BackEndInfoOverrides.h"
#include "database/I_Db.h"
#include "database/sqlite/KeptRows.h"
#include "database/sqlite/SqliteDb.h"

#include <memory>

// The back-end of a local database file (".vxb"): every statement runs through its SQLite
// connection base. Its settings are "Dbase", "DbFile" and "SharedLocation" of its db.ini
// section.
// "12, 15, 20": the ids of the non-null cells, for an IN list.
QString CellIdList(const std::vector<CDataCell*>& cells);

class DB_SQLite : public I_Db, public CSqliteDb {
public:
    // The type id of this back-end.
    static constexpr int kTypeId = 32792;

    DB_SQLite(const QString& name, IDbError* sink);
    ~DB_SQLite() override;

    // Back-end identity and the database file.
    // Deletes the file when it is a regular file at the stored path (never a folder or a
    // link), closing the connection first.
    bool DropDatabase(void* arg = nullptr) override;
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    QString GetLocationText() override;
    // The database file exists and is no folder.
    bool IsBackendAvailable() override;
    I_Db* NewInstance(const QString& name, IDbError* sink) override;

    // Size and shrinking.
    bool SupportsShrink() override { return true; }
    bool Shrink(I_InfoWnd* progress) override;
    bool GetDatabaseSize(uint64_t& bytes) override;
    bool GetDatabaseSizeMB(double& mb) override;
    bool IsDatabaseSizeBelowMB(uint64_t limitMb) override;
    bool GetUnusedSpace(double& mb) override;
    int GetTypeId() override { return kTypeId; }

    // Schema.
    int CreateOrAlterTable(const t_TblDef& table, int upgradeFlag) override;
    int CreateTableIndexes(const t_TblDef& table) override;
    int CreateCellIdIndexes() override;

    // Connection, transactions and settings.
    bool Disconnect() override;
    // Opens the file with the busy time-out of GetBusyWaitMs() and brings its auto-vacuum
    // mode to the program's default mode; *code is 1 afterwards, kCodeNotRead (NotReadText:
    // in use) where another workstation kept the file past kInfoSaveWaitS.
    bool Connect(int* code, HostWindow* arg) override;
    bool IsConnected() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool IsInTransaction() override;
    bool BeginReadScope() override { return CSqliteDb::BeginReadScope(); }
    void EndReadScope() override { CSqliteDb::EndReadScope(); }
    bool IsStorageFull() override;
    bool SaveConfig() override;
    bool LoadConfig() override;

    // The information table and the collection state (SqliteInfoTable.cpp), and blob files.
    // Both tables are read by their row with the highest ID; writing repairs a table with no
    // row or too many (of several, WriteVersion keeps the highest with its lock and XML).
    DB_BACKEND_INFO_TABLE_OVERRIDES
    bool BoundLockWait(int seconds) override;
    bool LockWaitRanOut() override { return BusyWaitRanOut(); }
    void WaitLocksOnce() override { WaitBusyOnce(); }
    // The busy wait the connection was opened with, in whole seconds.
    int SaveLockWaitS() const override { return (GetBusyWaitMs() + 999) / 1000; }

    // --- Static value blocks and readable values (DB_SQLiteStatics.cpp) ---
    bool ReadStatBlockHeaders(CDataCell* cell, StatBlockHeader*& headers, int& count) override;
    // Hands out the stored bytes, at most Size of them; hdr.Size becomes their number.
    bool ReadStatBlock(CDataCell* cell, StatBlockHeader& hdr, uint8_t*& data) override;
    // An update of a block that no longer exists is false.
    bool WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) override;
    bool DeleteStatBlock(CDataCell* cell, const StatBlockHeader& hdr) override;
    bool GetStatTimeRange(CDataCell* cell, double& firstMs, double& lastMs) override;
    // True when every value was written or skipped; false at the first failing insert.
    bool AppendReadableValues(CDataCell* cell, const std::vector<MeasValue>& values, I_InfoWnd* progress,
                              double from, double to, int* count) override;
    bool CountReadableValues(int& count) override;
    bool ClearReadableValues() override;

    // 0, 1 or 2; -1 when it cannot be read.
    virtual int GetAutoVacuumMode();
    // Changing from or to 0 vacuums the file.
    virtual bool SetAutoVacuumMode(int mode);

    // A shared location: a rollback journal with synchronous FULL; otherwise the local file's
    // write-ahead log with NORMAL.
    int ApplyPragmas() override;
    // Takes the path only when the file exists.
    bool SetDatabaseFile(const QString& path);
    bool IsSharedLocation() const { return m_bSharedLocation; }

    // The program setting "SQLiteDefVacuMode" that every connection applies (0 to 2; any other
    // value changes nothing), given by the settings layer; -1 until then.
    static void SetDefaultVacuumMode(int mode);
    static int GetDefaultVacuumMode();

private:
    // "SELECT COUNT(*)" of a table; false when the statement fails.
    bool CountTableRows(const QString& table, int32_t& count);
    // The rows of the information table; the text is reported when the count fails.
    bool CountInfoRows(int32_t& count, const QString& failureText);
    // "SELECT MAX(ID)" of the information table.
    bool ReadLastInfoId(int32_t& id);

    bool m_bSharedLocation = false;

    // What the file is now for the kept rows; false within a transaction of this connection,
    // whose changes may still be rolled back: only committed rows are kept.
    bool ReadCommittedStamp(int32_t& version, int64_t& changes);
    // The stamp read in the read scope of that serial (0: none).
    struct ScopeStamp {
        uint64_t serial = 0;
        int32_t version = 0;
        int64_t changes = 0;
    };
    ScopeStamp m_ScopeStamp;
    // The block headers of the shared statistic table and the cell notes by cell, kept while
    // lookups find the file unchanged.
    bool FindKeptStatHeaders(int32_t cellId, std::vector<StatBlockHeader>& rows);
    bool FindKeptCellNotes(int32_t cellId, std::vector<NoteRowRec>& rows);
    std::shared_ptr<KeptRows<StatBlockHeader>> m_pKeptStatHeaders;
    std::shared_ptr<KeptRows<NoteRowRec>> m_pKeptCellNotes;
    std::mutex m_KeptRowsLock;

public:
    // --- Generic table operations and row copies ---
    int EstimateRowSize(t_TblDef table) override;
    int GetColumnTypeSize(int colType) override;
    // Keys are always written as given: nothing to switch.
    bool SetIdentityInsert(const t_TblDef& table, bool on) override;
    bool DropTable(const QString& table) override;
    bool TableExists(const QString& table) override;
    bool ReadTableExists(const QString& table, bool& exists) override;
    bool CountRows(const t_TblDef& table, int& count) override;
    bool ReadIdentityValues(const t_TblDef& table, std::vector<int32_t>& ids,
                            void* unused = nullptr) override;
    // Reads the row of that key into 23 fresh records (texts, XML and JSON as text; blobs at
    // their stored length); the list is cleared when the read fails.
    bool ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row) override;
    // Inserts the records of types 1 to 9, keys included.
    bool InsertRow(const QString& table, std::vector<t_ColDef>& row, void* unused = nullptr) override;

    // --- Rollback and savepoints: one savepoint name a nesting level ---
    bool RollbackTransaction() override;
    bool TakeSavepoint() override;
    bool RollbackToSavepoint() override;
    bool ReleaseSavepoint() override;

    // --- Severity levels, limit groups and limit levels ---
    bool ReadSeverities() override;
    // False when an entry could not be stored; the others are stored all the same.
    bool SaveSeverities(std::vector<SeverityRec>& levels) override;
    bool DeleteSeverity(int id) override;
    bool ReadCellLimitGroups(int cellId, int groupType, std::vector<LimitGroupRec>& groups) override;
    bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) override;
    bool SaveLimitGroup(LimitGroupRec& g) override;
    bool DeleteAllLimitGroups() override;
    bool DeleteLimitGroup(int id) override;
    bool SaveLimitLevel(LimitLevelRec& level, int groupId) override;
    // The levels whose severity exists, by rank of that severity.
    bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool DeleteAllLimitLevels() override;
    bool DeleteLimitLevel(int id) override;

    // --- Images: the stored bytes travel unchanged ---
    bool DeleteImage(int id) override;
    bool DeleteImagesOfType(int type) override;
    // Inserts (Id below 1, which then gets the new row's id) or replaces row Id; empty bytes
    // store NULL. False when the statement fails or no row has that Id.
    bool SaveImage(tImage* image) override;
    bool ReadImageData(int id, QByteArray& imageBytes) override;
    bool ReadImage(int id, tImage* image) override;
    bool ReadAllImages(std::vector<tImage*>* images) override;
    bool ReadImagesOfType(std::vector<tImage*>* images, int type) override;
    bool ReadFirstImageBitmapOfType(int type, QByteArray& imageBytes) override;
    bool FindFirstImageOfSubType(int type, int subType, int& id) override;
    bool FindImage(const tImage* image, int& id) override;
    bool FindFirstImageByName(const QString& name, int& id) override;
    bool SetAllImagesType() override;

public:
    // --- Dynamic records, recordings, binary items and cell row times ---
    // The time columns of the cell's Tbl_Cell row; false when no row has the cell's id.
    bool WriteCellModified(CDataCell* cell, const SYSTEMTIME& t) override;
    bool WriteCellLastMeasured(CDataCell* cell, const SYSTEMTIME& t) override;
    // Fills header, data (the stored block), length and flags of each entry; false when a
    // record is missing (the entries after it stay empty).
    bool ReadDynDataByIds(CDataCell* cell, std::map<int, DynRecordInfo>& batch) override;
    // The data is the stored block, at most length(Data) bytes.
    bool ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data, uint64_t& len,
                       int& packFlags) override;
    // An update by id is false when no row has that id.
    bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t len, int packFlags) override;
    bool UpdateDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr) override;
    // The single id -1 deletes every record of the cell; a list is false when any delete failed.
    bool DeleteDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress, double from,
                          double to) override;
    bool UpdateDynXmlParams(CDataCell* cell, int recordId, double redval) override;
    // In the per-cell layout a missing table is made first.
    bool CountDynRecords(CDataCell* cell, uint64_t& count) override;
    // One statement per 1000 pairs.
    bool WriteDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs) override;
    bool GetDynTimeRange(CDataCell* cell, double& firstMs, double& lastMs) override;
    // In the shared layout: each cell by statements prepared once; the whole tree from one
    // aggregate of each table where every row of it is one of the cells' (DB_SQLiteReadingBounds.cpp).
    bool ReadReadingTimeBounds(const std::vector<CDataCell*>& cells, bool wholeTree,
                               ReadingTimeBounds& bounds) override;
    bool ReadDynRecordHeaders(CDataCell* cell, DynRecordIndexEntry*& entries, uint64_t& count,
                              I_InfoWnd* progress, double from, double to) override;
    bool GetLastDynRecordId(CDataCell* cell, int& id) override;

    bool ReadRecordList(CDataCell* cell, RecordingRec*& list, int& count) override;
    // Files of "data", "header", "preview" and "tail" in the folder; at most 500,000,000
    // bytes together, checked before anything is written.
    bool SaveRecord(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                    double from, double to) override;
    // Stops at the first failing delete.
    bool DeleteRecord(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                      double from, double to) override;
    bool ExportRecordFiles(CDataCell* cell, const RecordingRec& rec, const QString& folder) override;
    // False for a missing record or an empty header blob.
    bool ReadRecordHeader(int recordId, k220::RecordHeader& hdr) override;
    // True when the preview blob was read, even when it does not decode.
    bool ReadRecordPreview(int recordId, RecordPreview& preview) override;

    bool CountCellBinaries(int cellId, uint64_t& count) override;
    bool SaveCellBinary(int cellId, CellBinaryRec& item) override;
    bool ReadCellBinaryData(int itemId, uint8_t*& data, int& size) override;
    bool DeleteCellBinary(int itemId) override;
    bool DeleteCellBinaries(int cellId) override;
    bool ReadCellBinaryList(int cellId, CellBinaryRec*& items, int& count) override;
    // A missing item gives true with a null item.
    bool ReadCellBinaryHeader(int itemId, CellBinaryRec*& item) override;
    bool UpdateCellBinaryHeader(int cellId, const CellBinaryRec& item) override;

    // --- Sensors, user failures, subtypes, routes, bands, tab templates, online units,
    // tree selections and tree filters (DB_SQLiteCatalogs.cpp). New ids come from the
    // connection; an update that changes no row is false. ---
    bool ReadSensors() override;
    bool SaveSensor(SensorRec& s) override;
    // The delete and the release of the channel sensors that used it, in one transaction.
    bool DeleteSensor(int id) override;
    bool ReadUserFailures(std::vector<UserFailureRec>& list) override;
    bool SaveUserFailure(UserFailureRec& f) override;
    bool DeleteUserFailure(int id) override;
    bool ReadSubTypes() override;
    bool DeleteSubType(int id) override;
    bool SaveSubType(int& id, const QString& name, const uint8_t* block2052) override;
    bool ReadSubTypeXmlParams(int id, QString* text) override;
    bool WriteSubTypeXmlParams(int id, const QString* text) override;
    // Each cell list holds the stored CellCount ids when the blob has them, else the blob's
    // whole 32-bit words; CellCount is set to what was taken.
    bool ReadRoutes(RouteRec*& routes, uint64_t& count) override;
    bool DeleteRoute(CRoute* route) override;
    bool SaveRoute(RouteRec& route) override;
    bool ReadCellBands(int id, int isBranch, std::vector<CellBandRec>* bands) override;
    bool DeleteCellBands(I_DB_TreeItem* item) override;
    bool ReadTabTemplates() override;
    bool SaveTabTemplate(Protocol* tmpl) override;
    bool DeleteTabTemplate(Protocol* tmpl) override;
    bool ReadOnlineUnits(std::vector<OnlineUnitRec>* list) override;
    bool SaveOnlineUnit(int& id, const QString& params) override;
    bool DeleteOnlineUnit(int id) override;
    bool ReadTreeSelections(std::vector<TreeSelection*>* list) override;
    bool SaveTreeSelection(TreeSelection* sel) override;
    bool DeleteTreeSelection(int id) override;
    bool ReadTreeFilters(std::vector<TreeFilterRec>& list) override;
    bool SaveTreeFilter(TreeFilterRec& f) override;
    bool DeleteTreeFilter(const TreeFilterRec& f) override;

    // --- Notes, marks, bearings and tree sensors (DB_SQLiteNotes.cpp) ---
    bool DetachSensorFromTree() override;
    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) override;
    bool DeleteTreeNote(I_DB_TreeItem* item, const int* noteId) override;
    // The item's Modified is set too; a failure there is reported, the note counts as saved.
    bool SaveTreeNote(I_DB_TreeItem* item, TreeNoteRec& note) override;
    bool ReadCellNotes(CDataCell* cell, std::vector<TreeNoteRec>& notes) override;
    bool DeleteCellNote(CDataCell* cell, const int* noteId) override;
    bool SaveCellNote(CDataCell* cell, int noteId, const SQL_TIMESTAMP_STRUCT& time,
                      const QString& text) override;
    bool ReadGraphMarks(CDataCell* cell, int recordId, std::vector<GraphMarkRec>& marks) override;
    bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) override;
    bool DeleteTreeMarkById(int markId) override;
    bool DeleteTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark) override;
    // A new mark gets its row's id.
    bool SaveTreeMark(I_DB_TreeItem* item, TreeMarkRec& mark) override;
    bool ReadBearings() override;
    bool SaveBearing(BearingRec& b) override;
    // A null id is false; a missing one true.
    bool DeleteBearing(const int* id) override;
    bool ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list) override;
    bool SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list) override;
    bool DeleteTreeBearing(I_DB_TreeItem* item, const int* id) override;
    bool ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block) override;
    // Updates the item's stored rows by position and inserts the positions without one.
    bool SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block) override;

    // --- Tree and cell rows, the shared-table conversion and the backup copy (DB_SQLiteTree.cpp).
    // New ids come from the connection; a failed insert leaves the object with the caller as it
    // was. ---
    bool ReadTree(TreeItemRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadCells(CellRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadTreeItem(CBranch* branch) override;
    bool ReadCell(CDataCell* cell) override;
    bool CountTreeItems() override;
    bool InsertTreeItem(CBranch* item) override;
    bool InsertCell(CDataCell* cell) override;
    // False, with nothing else deleted, when the item's own row cannot be deleted.
    bool DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to) override;
    bool DeleteCellRows(CDataCell* cell) override;
    // The SQLite back-end always allows its files to move to the shared tables.
    bool CanConvertToSharedTables() override { return true; }
    void ConvertToSharedTables(I_InfoWnd* progress) override;
    // A consistent copy of the open database through SQLite's online backup, replacing the
    // target only once the copy is whole.
    bool BackupToFile(const QString& target);

    // --- Storage identity (DB_SQLiteStorage.cpp) ---
    // "file:<device>:<inode>" of the database file, so that two objects on one file (through
    // another path or a link) are known as one; the absolute path when the file cannot be read.
    QString GetStorageIdentity() override;
    // The file's device and inode (its absolute path while it does not exist); empty for no path.
    static QString StorageIdentityOfFile(const QString& path);

private:
    template <typename T>
    bool ReadRecordBlob(int recordId, const char* column, std::unique_ptr<T[]>& bytes, int32_t& length);
    // Count, then read up to that many records into the list's end (the catalogue list read).
    template <typename Rec>
    bool ReadRecordList(const QString& countSql, const QString& selectSql,
                        const std::function<SqlBindingList(Rec&)>& bindFirst, std::vector<Rec>& list,
                        int32_t* pCounted = nullptr,
                        const std::function<void(int32_t)>& onAllocFailure = nullptr);
    // An insert that gives the new row's id, or an update by id that must change a row.
    bool InsertOrUpdate(bool insert, const QString& insertSql, const QString& updateSql,
                        const SqlBindingList& bindings, int32_t& id);
    // The image table's row count; false when it fails or the table is empty.
    bool ImagesReady(int32_t& count);
    // The ids a query gives, at most capacity of them.
    bool ReadIds(const QString& sql, uint64_t capacity, std::vector<int32_t>& ids,
                 const SqlBindingList* pParams = nullptr);
    bool ReadImageList(std::vector<tImage*>* images, const QString& idSql);
    // Counts the rows of that id first: none (or a failed count) is true without a delete.
    bool DeleteCountedRow(const QString& table, const int* id);
    // True, with the savepoints forgotten, when SQLite ended the transaction itself.
    bool TransactionEndedBySqlite();

    int m_SavepointDepth = 0;

public:
    // --- Cell properties and severities (DB_SQLiteCellProps.cpp): single columns of the
    // tree and cell rows and of a cell's dynamic records ---
    bool ReadTreeItemModified(I_DB_TreeItem* item, SQL_TIMESTAMP_STRUCT& modified) override;
    bool ReadCellModified(CDataCell* cell, SYSTEMTIME& modified) override;
    bool ReadCommitsElsewhere(uint64_t& count) override;
    // The Modified times of the loaded cells whose last check is more than 2000 ms old
    // (DB_SQLiteCellsModified.cpp).
    bool ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>& modified) override;
    // Also stamps Modified with the local time.
    bool WriteCellSeverity(CDataCell* cell, int severityId) override;
    // -1 when no row is read.
    bool ReadCellMaxSeverity(CDataCell* cell, int& severityId) override;
    bool WriteCellLastValueSeverity(CDataCell* cell, int severityId) override;
    bool ReadCellLastValueSeverity(CDataCell* cell, int& severityId) override;
    // The buffer comes from malloc and is the caller's; a NULL or empty Ref gives none.
    bool ReadCellReference(CDataCell* cell, uint8_t*& buffer, int& length) override;
    bool WriteCellReference(CDataCell* cell, const uint8_t* data, int length) override;
    bool WriteCellGraphView(CDataCell* cell) override;
    // A record id that has no row reads as true with the object untouched, writes as false.
    bool ReadLabels(CDataCell* cell, int recordId, Labels* labels) override;
    bool WriteLabels(CDataCell* cell, int recordId, const Labels* labels) override;
    bool KeepLabelledRecords(CDataCell* cell, std::vector<int>& recordIds) override;
    bool ReadDynFamilies(CDataCell* cell, int recordId, QString& families) override;
    bool WriteDynFamilies(CDataCell* cell, int recordId, const QString& families) override;
    bool RowExists(CDataCell* cell, int recordId) override;
    // The per-cell layout marks every record of the cells' own tables with -1.
    bool SetMaxSeverityForIds(std::vector<CDataCell*> cells, int severityId) override;
    bool ResetDynSeverities(CDataCell* cell) override;
    // Speeds above 10000000 Hz mark records without a known speed: they are not scaled.
    bool ScaleDynSpeeds(CDataCell* cell, double factor, double newSpeed) override;
    bool SetDynSpeeds(CDataCell* cell, double speedHz, bool onlyUnset) override;

private:
    // The rows of the cell's dynamic table with that ID.
    bool CountDynRecordRows(CDataCell* cell, int recordId, int32_t& count);
    // One column of a dynamic record: a missing record reads as true (into untouched) and
    // writes as false.
    bool ReadDynColumn(CDataCell* cell, int recordId, const char* column, const SqlBinding& into);
    bool WriteDynColumn(CDataCell* cell, int recordId, const char* column, const SqlBinding& from);

public:
    // --- Creating and attaching database files (DB_SQLiteNewDb.cpp). Every creation makes a
    // file that did not exist; a creation that fails removes the file it made. ---
    // Through the registered new-database dialog: a connected object with an empty file.
    I_Db* CreateDatabase(HostWindow* parent) override;
    // An object for an existing file, not connected; null without a message for a missing one.
    I_Db* CreateFromFile(HostWindow* parent, const QString& name, const QString& path) override;
    // Through the registered add-database dialog; the file is not opened.
    I_Db* AttachWithDialog(HostWindow* parentDlg) override;
    // A closed object named "bkp" whose file holds the schema and the default content.
    DB_SQLite* CreateNewDatabaseFile(const QString& path);
    // The same with that name, checked by CheckAndLoad and left open.
    DB_SQLite* CreateAndOpenDatabase(const QString& path, const QString& name);
    // A database file with the default content in the shared-table layout, its db.ini section
    // written, checked and closed; silent, without a sink. A failure leaves neither the file
    // nor the section.
    static DB_SQLite* CreateDatabaseAt(const QString& name, const QString& path);

    // Closes the connection and removes the file with its journal files.
    void RemoveCreatedFile(const QString& path);

    // --- Backup files (DB_SQLiteNewDb.cpp). A backup is written beside its path and reaches
    // it only whole: marked, checkpointed and closed. The mark is the header's user version,
    // written last; versions before it neither write nor read it. ---
    static constexpr int32_t kWholeBackupMark = 0x4F525642;
    enum class BackupFileState { Whole, Unmarked, Damaged };
    // Where a backup for the path is written until it is whole.
    static QString PartialBackupPath(const QString& path);
    // Marks the filled backup whole, closes it and renames it onto the path, in place of an
    // earlier file there. False, with that file as it was, when any step fails.
    bool FinishBackupFile(const QString& path);
    // Whether the connected file is a whole backup: SQLite's check of its pages and records,
    // then the mark. A damaged file's first finding goes to problem.
    BackupFileState CheckBackupFile(QString& problem);

private:
    // A new object with this sink, its file made with the schema and the default content.
    DB_SQLite* CreateFileWithContent(const QString& path, const QString& name);
};
