#pragma once

#include "database/BackEndInfoOverrides.h"
#include "database/DbDialogs.h"
#include "database/I_Db.h"
#include "database/odbc/OdbcServer.h"
#include "database/server/ServerRun.h"
#include "database/server/ServerSql.h"

#include <functional>
#include <memory>

class I_DB_TreeItem;
class ServerLongWorkWatch;

// The back-end of a database kept as a table set on a database server, reached through ODBC.
// This class speaks SQL Server; the MySQL and DM8 back-ends derive from it and change what
// their servers do differently. Every statement runs on the one connection under the
// connection's lock; new ids are read on it right after their insert, so another workstation's
// or the collector's rows are never taken for ours. Its settings are "Dbase", "User",
// "Server", "SQLDbName", "Passsword" (protected), "Trusted", "Encrypt", "TrustCert" and
// "OpenLast" of its db.ini section.
class DB_MsSql_2008 : public I_Db, public ODBC_Server_2008 {
public:
    static constexpr int kTypeId = 32794;

    DB_MsSql_2008(const QString& name, IDbError* sink);
    ~DB_MsSql_2008() override;

    // --- Identity ---
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    // "driver, server, database", or "driver, server, --" without a database name.
    QString GetLocationText() override;
    // A driver of the back-end's name is registered.
    bool IsBackendAvailable() override;
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
    int GetTypeId() override { return kTypeId; }
    // "server/database", lower-cased: two objects on one server database are one.
    QString GetStorageIdentity() override;
    // Drops the server database (not the connection's own objects); false on a failure.
    bool DropDatabase(void* arg = nullptr) override;
    // Null: a server database is no file.
    I_Db* CreateFromFile(HostWindow* parent, const QString& name, const QString& path) override;
    // Through the registered server dialog: a new object whose server database was made, left
    // connected to it; null on Cancel or a failure (reported).
    I_Db* CreateDatabase(HostWindow* parent) override;
    // Through the registered server dialog in attach mode: a new object, not connected.
    I_Db* AttachWithDialog(HostWindow* parentDlg) override;
    // Makes the server database of this object's settings and connects to it; false (reported)
    // on a failure. A name that is no plain identifier is refused before it reaches the server.
    virtual bool CreateOnServer();

    // --- Server databases ---
    bool SupportsDatabaseList() override;
    bool ListServerDatabases(QStringList& names) override;
    QString GetServerDatabaseName() override;
    bool GetServerDatabaseSizeMB(int& mb) override;
    // A new partition database "<name>_part_<local time>" with this one's tables and catalogues
    // and no measured data, connected.
    bool CreateServerDatabase(I_Db*& newDb) override;
    bool CloneForDatabase(const QString& dbName, I_Db*& newDb) override;
    bool GetOpenLastFlag() override { return m_bOpenLast; }
    // Connects, "USE <database>;", answers whether the online lock is set, disconnects.
    bool UseDatabase() override;
    bool IsTrustedConnection() override { return m_bTrusted; }
    bool SupportsShrink() override { return Dialect() == ServerDialect::MsSql; }
    bool Shrink(I_InfoWnd* progress) override;
    // Always false on a server: no file to measure.
    bool GetDatabaseSize(uint64_t& bytes) override;

    // --- Connection, transactions and settings ---
    QString GetConnectionString(HostWindow* parent) override;
    // Closes the window that shows this database (the collector has none).
    void OnConnectionLost() override;
    // The tally of the long work under way (LongWorkBound).
    QString LostWorkText() override;
    // During long work that tallies what it keeps: that another workstation uses the data, and
    // the tally.
    QString LockWaitText() override;
    void OnCommitted() override;
    // The watch of a long-work connection ends with the connection.
    void OnDisconnecting() override;
    bool Connect(int* code, HostWindow* arg) override;
    bool Disconnect() override;
    bool IsConnected() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool RollbackTransaction() override;
    bool IsInTransaction() override;
    // Savepoints inside the open transaction, numbered by depth; none outside one.
    bool TakeSavepoint() override;
    bool RollbackToSavepoint() override;
    bool ReleaseSavepoint() override;
    bool ReadInfoXmlForUpdate(QString& xml) override;
    bool BoundLockWait(int seconds) override;
    bool LockWaitRanOut() override { return m_bLockWaitRanOut; }
    void WaitLocksOnce() override { m_bLockWaitOnce = m_bLockWaitBounded; }
    int ConnectionLockWaitS() const override;
    // MySQL's connection is made again with the long waits (and back) when no transaction is
    // open; its lock-wait bound is set again on the new session. SQL Server's keeps its own.
    void BeginLongWork() override;
    void EndLongWork() override;
    bool ConnectionWasLost() override { return ODBC_Server::IsConnectionLost(); }
    bool TransactionRolledBackByServer() override { return ODBC_Server::IsRolledBackByServer(); }
    bool ClaimLostNotice() override { return ODBC_Server::ClaimLostConnectionNotice(); }
    QString LostClosedText() override;
    bool SaveConfig() override;
    bool LoadConfig() override;

    // --- Schema ---
    int EstimateRowSize(t_TblDef) override { return -1; }
    int GetColumnTypeSize(int) override { return -1; }
    int CreateOrAlterTable(const t_TblDef& table, int upgradeFlag) override;
    int CreateTableIndexes(const t_TblDef& table) override;
    int CreateCellIdIndexes() override;
    bool LacksCellIdIndexes() override;
    bool SetIdentityInsert(const t_TblDef& table, bool on) override;
    bool DropTable(const QString& table) override;
    bool TableExists(const QString& table) override;
    bool ReadTableExists(const QString& table, bool& exists) override;
    bool CountRows(const t_TblDef& table, int& count) override;
    bool DeleteRowById(const QString& table, int id);
    // One blob column of a recording, with room for whole floats; false for no bytes.
    bool ReadRecordBytes(int recordId, const QString& column, std::unique_ptr<uint8_t[]>& bytes,
                         int32_t& length);
    bool ReadCellBinaryRows(const QString& where, CellBinaryRec*& items, int& count);
    bool ReadImagesWhere(std::vector<tImage*>* images, const std::function<bool(int32_t)>& typePasses);
    // A row of a catalogue table: inserted with its new id into id when id is 0 or less, else
    // updated (false when no row has the id). bindings holds one value a column.
    bool InsertOrUpdateRow(const QString& table, const QStringList& columns, SqlBindingList bindings,
                           int32_t& id);
    // The row copy of copies and restores, as the SQLite back-end gives and takes it: a NULL
    // column is a record of size -1.
    bool ReadIdentityValues(const t_TblDef& table, std::vector<int32_t>& ids,
                            void* unused = nullptr) override;
    bool ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row) override;
    bool InsertRow(const QString& table, std::vector<t_ColDef>& row, void* unused = nullptr) override;
    bool CanConvertToSharedTables() override { return true; }
    // Each cell's own data table into the shared one, ten cells a transaction; the database is
    // then marked as one of shared tables. Nothing where CanConvertToSharedTables is false.
    void ConvertToSharedTables(I_InfoWnd* progress) override;

    // --- Information table, collection state and blob files ---
    // A non-empty online lock is taken in one conditional UPDATE: it changes the row only while
    // the lock is empty or already this text, so of two machines taking it at once one wins. An
    // empty text clears the lock.
    DB_BACKEND_INFO_TABLE_OVERRIDES

    // --- Tree and cells ---
    bool ReadTree(TreeItemRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadCells(CellRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) override;
    // Outside a transaction: the tables of deleted cells whose drop after the commit did not
    // happen are dropped.
    void FinishListedDrops();
    bool ReadTreeItem(CBranch* branch) override;
    bool ReadCell(CDataCell* cell) override;
    bool CountTreeItems() override;
    bool InsertTreeItem(CBranch* item) override;
    bool InsertCell(CDataCell* cell) override;
    bool DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to) override;
    // The cell's data table is dropped (a table never made is no failure), or its rows of the
    // shared table deleted, then its row.
    bool DeleteCellRows(CDataCell* cell) override;
    bool ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>& modified) override;
    bool ReadCellModified(CDataCell* cell, SYSTEMTIME& modified) override;
    // The single columns of a cell's row: false when no row has the cell's id.
    bool WriteCellModified(CDataCell* cell, const SYSTEMTIME& t) override;
    bool WriteCellLastMeasured(CDataCell* cell, const SYSTEMTIME& t) override;
    bool ReadTreeItemModified(I_DB_TreeItem* item, SQL_TIMESTAMP_STRUCT& modified) override;
    bool WriteCellSeverity(CDataCell* cell, int severityId) override;
    bool ReadCellMaxSeverity(CDataCell* cell, int& severityId) override;
    bool WriteCellLastValueSeverity(CDataCell* cell, int severityId) override;
    bool ReadCellLastValueSeverity(CDataCell* cell, int& severityId) override;
    bool ReadCellReference(CDataCell* cell, uint8_t*& buffer, int& length) override;
    bool WriteCellReference(CDataCell* cell, const uint8_t* data, int length) override;
    bool WriteCellGraphView(CDataCell* cell) override;
    bool SetMaxSeverityForIds(std::vector<CDataCell*> cells, int severityId) override;
    bool ResetDynSeverities(CDataCell* cell) override;
    bool ScaleDynSpeeds(CDataCell* cell, double factor, double newSpeed) override;
    bool SetDynSpeeds(CDataCell* cell, double speedHz, bool onlyUnset) override;
    // The single columns of a record: a read of no row leaves the value as it was and is true,
    // a write of no row is false.
    bool ReadLabels(CDataCell* cell, int recordId, Labels* labels) override;
    bool WriteLabels(CDataCell* cell, int recordId, const Labels* labels) override;
    bool ReadDynFamilies(CDataCell* cell, int recordId, QString& families) override;
    bool WriteDynFamilies(CDataCell* cell, int recordId, const QString& families) override;
    bool KeepLabelledRecords(CDataCell* cell, std::vector<int>& recordIds) override;
    bool RowExists(CDataCell* cell, int recordId) override;

    // --- Catalogues read on opening ---
    bool ReadSubTypes() override;
    bool SaveSubType(int& id, const QString& name, const uint8_t* block2052) override;
    bool ReadSeverities() override;
    bool SaveSeverities(std::vector<SeverityRec>& levels) override;
    bool ReadRoutes(RouteRec*& routes, uint64_t& count) override;
    bool ReadSensors() override;
    bool ReadTabTemplates() override;
    bool SaveTabTemplate(Protocol* tmpl) override;
    bool DeleteTabTemplate(Protocol* tmpl) override;
    // A new sensor, failure, route, selection or filter gets its row's id; an update of an id
    // that has no row is false.
    bool SaveSensor(SensorRec& s) override;
    // The channel sensors that used the sensor are released with it, in one transaction.
    bool DeleteSensor(int id) override;
    bool ReadUserFailures(std::vector<UserFailureRec>& list) override;
    bool SaveUserFailure(UserFailureRec& f) override;
    bool DeleteUserFailure(int id) override;
    bool DeleteSubType(int id) override;
    // A subtype that is not there reads and writes as true, leaving the text alone.
    bool ReadSubTypeXmlParams(int id, QString* text) override;
    bool WriteSubTypeXmlParams(int id, const QString* text) override;
    // Route id -1 is a new route.
    bool SaveRoute(RouteRec& route) override;
    bool DeleteRoute(CRoute* route) override;
    bool ReadCellBands(int id, int isBranch, std::vector<CellBandRec>* bands) override;
    bool DeleteCellBands(I_DB_TreeItem* item) override;
    // A selection without a position gets its place in name order, stored at once.
    bool ReadTreeSelections(std::vector<TreeSelection*>* list) override;
    bool SaveTreeSelection(TreeSelection* sel) override;
    bool DeleteTreeSelection(int id) override;
    bool ReadTreeFilters(std::vector<TreeFilterRec>& list) override;
    bool SaveTreeFilter(TreeFilterRec& f) override;
    bool DeleteTreeFilter(const TreeFilterRec& f) override;
    bool DeleteSeverity(int id) override;
    // An empty library leaves the loaded one as it is.
    bool ReadBearings() override;
    bool SaveBearing(BearingRec& b) override;
    bool DeleteBearing(const int* id) override;
    // False for an item without bearings; new ones get their rows' ids.
    bool ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list) override;
    bool SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list) override;
    bool DeleteTreeBearing(I_DB_TreeItem* item, const int* id) override;
    bool DetachSensorFromTree() override;
    // Pictures are stored as PNG; the look-ups by name, type and size compare the library's
    // rows in the program. Lists come in name order, the first of a kind by id.
    bool SaveImage(tImage* image) override;
    bool ReadImageData(int id, QByteArray& imageBytes) override;
    bool ReadImage(int id, tImage* image) override;
    bool ReadAllImages(std::vector<tImage*>* images) override;
    bool ReadImagesOfType(std::vector<tImage*>* images, int type) override;
    bool ReadFirstImageBitmapOfType(int type, QByteArray& imageBytes) override;
    bool FindFirstImageOfSubType(int type, int subType, int& id) override;
    bool FindImage(const tImage* image, int& id) override;
    bool FindFirstImageByName(const QString& name, int& id) override;
    bool DeleteImage(int id) override;
    bool DeleteImagesOfType(int type) override;
    bool SetAllImagesType() override;
    // Recordings: the row, then the recorder's files as blobs (a missing preview or tail leaves
    // its column as it was); more than 500 MB is refused before anything is written.
    bool ReadRecordList(CDataCell* cell, RecordingRec*& list, int& count) override;
    bool SaveRecord(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                    double from, double to) override;
    bool DeleteRecord(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                      double from, double to) override;
    bool ExportRecordFiles(CDataCell* cell, const RecordingRec& rec, const QString& folder) override;
    bool ReadRecordHeader(int recordId, k220::RecordHeader& hdr) override;
    bool ReadRecordPreview(int recordId, RecordPreview& preview) override;
    // Binary items of cells; lists and single reads fill Id, DateTime and XmlInfo.
    bool CountCellBinaries(int cellId, uint64_t& count) override;
    bool SaveCellBinary(int cellId, CellBinaryRec& item) override;
    bool ReadCellBinaryData(int itemId, uint8_t*& data, int& size) override;
    bool ReadCellBinaryList(int cellId, CellBinaryRec*& items, int& count) override;
    bool ReadCellBinaryHeader(int itemId, CellBinaryRec*& item) override;
    bool UpdateCellBinaryHeader(int cellId, const CellBinaryRec& item) override;
    bool DeleteCellBinary(int itemId) override;
    bool DeleteCellBinaries(int cellId) override;
    // False for an item without stored channel sensors; a saved position that would be written
    // unchanged is left alone.
    bool ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block) override;
    bool SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block) override;
    // Group type 4 and above: every group of the cell.
    bool ReadCellLimitGroups(int cellId, int groupType, std::vector<LimitGroupRec>& groups) override;
    bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) override;
    bool SaveLimitGroup(LimitGroupRec& g) override;
    bool DeleteAllLimitGroups() override;
    bool DeleteLimitGroup(int id) override;
    // Level id below 0 is a new level of the group; levels read in the order of their severity.
    bool SaveLimitLevel(LimitLevelRec& level, int groupId) override;
    bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool DeleteAllLimitLevels() override;
    bool DeleteLimitLevel(int id) override;

    // --- Notes and marks ---
    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) override;
    // By ID, or every note of the item (TreeId) for a null id.
    bool DeleteTreeNote(I_DB_TreeItem* item, const int* noteId) override;
    bool SaveTreeNote(I_DB_TreeItem* item, TreeNoteRec& note) override;
    bool ReadCellNotes(CDataCell* cell, std::vector<TreeNoteRec>& notes) override;
    // By ID, or every note of the cell for a null id.
    bool DeleteCellNote(CDataCell* cell, const int* noteId) override;
    // An update of a note id that has no row is false.
    bool SaveCellNote(CDataCell* cell, int noteId, const SQL_TIMESTAMP_STRUCT& time,
                      const QString& text) override;
    bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) override;
    // A new mark gets its row's id; an update of an id that has no row is false.
    bool SaveTreeMark(I_DB_TreeItem* item, TreeMarkRec& mark) override;
    bool DeleteTreeMarkById(int markId) override;
    bool DeleteTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark) override;
    bool ReadGraphMarks(CDataCell* cell, int recordId, std::vector<GraphMarkRec>& marks) override;

    // --- Static value blocks and readable values ---
    bool ReadStatBlockHeaders(CDataCell* cell, StatBlockHeader*& headers, int& count) override;
    bool ReadStatBlock(CDataCell* cell, StatBlockHeader& hdr, uint8_t*& data) override;
    bool WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) override;
    bool DeleteStatBlock(CDataCell* cell, const StatBlockHeader& hdr) override;
    // The rows go in batches of one statement each (array binding).
    bool AppendReadableValues(CDataCell* cell, const std::vector<MeasValue>& values, I_InfoWnd* progress,
                              double from, double to, int* count) override;
    bool CountReadableValues(int& count) override;
    bool ClearReadableValues() override;

    // --- Dynamic records: the data as the stored block, the header in its columns ---
    bool ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data, uint64_t& len,
                       int& packFlags) override;
    // An update by id is false when no row has that id; a new record gets its row's id.
    bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t len, int packFlags) override;
    // The single id -1 deletes every record of the cell.
    bool DeleteDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress, double from,
                          double to) override;
    bool CountDynRecords(CDataCell* cell, uint64_t& count) override;
    bool ReadDynRecordHeaders(CDataCell* cell, DynRecordIndexEntry*& entries, uint64_t& count,
                              I_InfoWnd* progress, double from, double to) override;
    bool GetLastDynRecordId(CDataCell* cell, int& id) override;
    // The header columns of a stored record; false when no row has the id.
    bool UpdateDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr) override;
    bool UpdateDynXmlParams(CDataCell* cell, int recordId, double redval) override;
    bool WriteDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs) override;
    // One record at a time, each into a buffer of its own.
    bool ReadDynDataByIds(CDataCell* cell, std::map<int, DynRecordInfo>& batch) override;
    bool GetStatTimeRange(CDataCell* cell, double& firstMs, double& lastMs) override;
    bool GetDynTimeRange(CDataCell* cell, double& firstMs, double& lastMs) override;

    // --- Online units ---
    bool ReadOnlineUnits(std::vector<OnlineUnitRec>* list) override;
    bool SaveOnlineUnit(int& id, const QString& params) override;
    bool DeleteOnlineUnit(int id) override;

    // --- Settings of the object ---
    void SetServer(const QString& server) { m_Server = server; }
    void SetServerDatabase(const QString& name) { m_SqlDbName = name; }
    void SetUser(const QString& user) { m_User = user; }
    void SetPassword(const QString& password) { m_Password = password; }
    void SetTrusted(bool on) { m_bTrusted = on; }
    void SetEncrypt(bool on) { m_bEncrypt = on; }
    void SetTrustCert(bool on) { m_bTrustCert = on; }
    void SetOpenLast(bool on) { m_bOpenLast = on; }
    const QString& GetServer() const { return m_Server; }
    const QString& GetUserName() const { return m_User; }
    const QString& GetPassword() const { return m_Password; }
    bool IsEncrypted() const { return m_bEncrypt; }
    bool IsCertTrusted() const { return m_bTrustCert; }

    virtual ServerDialect Dialect() const { return ServerDialect::MsSql; }

    // --- Statement helpers of the server back-ends ---
    bool Exec(const QString& sql) { return SqlExecute(sql) == 1; }
    bool ExecBound(const QString& sql, const SqlBindingList& bindings) {
        return SqlPutData(sql, bindings) == 1;
    }
    // An UPDATE or DELETE that must change at least one row.
    bool ExecChanging(const QString& sql, const SqlBindingList& bindings);
    // The insert of one row and the id the server gave it, on this connection under its lock.
    bool InsertWithId(const QString& table, const QStringList& columns, const SqlBindingList& bindings,
                      int32_t& newId);
    bool Row(const QString& sql, const SqlBindingList& bindings) { return QueryRow(sql, bindings) == 1; }
    // "SELECT COUNT(*)" of a query's FROM part: false when it fails.
    bool CountOf(const QString& fromWhere, int32_t& count);
    // Count, then the rows into a fresh array of records; none for an empty table.
    template <typename Rec>
    bool ReadAll(const QString& fromWhere, const QString& selectSql, SqlBindingList (*bind)(Rec&), Rec*& rows,
                 uint64_t& count, I_InfoWnd* progress = nullptr, double from = 0, double to = 0);
    QString Col(const QString& column) const { return ServerIdent(Dialect(), column); }

    QString GetConnectionDriverName() override { return ConnectDriver(); }

protected:
    // The back-end's dialog of the registered dialogs.
    virtual bool ShowServerDialog(IDbDialogs& dialogs, HostWindow* parent, bool creation,
                                  const QString& caption, ServerDbDialogValues& values);
    void TakeDialogValues(const ServerDbDialogValues& values);
    // The driver a connection names: the back-end's own.
    virtual QString ConnectDriver();
    ServerLogin Login();
    // The database name the connection opens: SQLDbName, else the list name.
    QString DatabaseName() const;
    // The id of the information row the reads take (the highest); 0 without a row.
    bool ReadLastInfoId(int32_t& id);
    // A connection on the server without a database, for the statements that make or list one.
    bool ConnectToServer();
    // That connection for making this object's database; false (reported) for a name that is no
    // plain identifier, before anything reaches the server.
    bool ConnectForCreation();
    bool ReadDynColumn(CDataCell* cell, int recordId, const QString& column, const SqlBinding& into);
    bool WriteDynColumn(CDataCell* cell, int recordId, const QString& column, const SqlBinding& from);
    // An index of that name on the table exists.
    bool IndexExists(const QString& table, const QString& name);
    // The settings of this object into a new one of the same back-end for another database.
    void CopySettingsTo(DB_MsSql_2008& other) const;

    QString m_Server;
    QString m_SqlDbName;
    QString m_User;
    QString m_Password;
    bool m_bTrusted = false;
    bool m_bEncrypt = false;
    bool m_bTrustCert = false;
    bool m_bOpenLast = false;
    // While set the connection names no database.
    bool m_bServerOnly = false;
    int m_SavepointDepth = 0;
    // The cells' own tables emptied in the open transaction, each with the savepoint depth it was
    // emptied at, dropped once the transaction committed.
    struct DropAfterCommit {
        QString table;
        int depth = 0;
        int32_t cellId = 0;
    };
    std::vector<DropAfterCommit> m_DropsAfterCommit;
    // The drops of a committed transaction, up to the first that fails.
    void DropTablesAfterCommit();
    // A dropped table out of the list of the tables still to drop.
    bool UnlistDroppedTable(int32_t cellId, const QString& table);
    // Before the first transaction of a connection, where a drop commits: the list of the tables
    // to drop, made where the server has none yet.
    void MakeDropList();
    bool m_bDropListTried = false;
    // The depth of BeginLongWork, and whether the connection was made with the long waits.
    int m_LongWorkDepth = 0;
    bool m_bLongWaitsConnected = false;
    // Set where long work cannot be watched: its statements then wait as long as its bound.
    bool m_bLongWorkUnwatched = false;
    // The server's id of this connection's session and the server run it reached (MySQL), read
    // when it connected; 0 and unknown where not read.
    int64_t m_SessionId = 0;
    ServerRun m_ServerRun;
    // The longest wait for the answer of a connection that ends a session given up, and how many
    // connections it makes to reach the session's server.
    static constexpr int kServerSessionEndWaitS = 10;
    static constexpr int kSessionEndTries = 4;
    // A new object of this back-end with these settings, not connected, its reports nowhere, for a
    // connection beside this one (a watch's, one that ends a session): its waits are connectS and
    // answerS (0: the long-work bound), it watches nothing and no window shows it.
    std::unique_ptr<DB_MsSql_2008> NewSideConnection(int connectS, int answerS);
    // Set on a connection beside another (a watch's), with the waits of its connect and its
    // questions.
    bool m_bLongWorkWatcher = false;
    int m_WatcherConnectWaitS = 0;
    int m_WatcherAnswerWaitS = 0;
    std::unique_ptr<ServerLongWorkWatch> m_pLongWorkWatch;
    // The watch of this connection, made with the long waits, from a second connection on the
    // server (MySQL only); its socket is the one socket to the server that is not among
    // socketsBefore (taken before it connected), or the one of the client port the server names.
    // False, none running, where the session or the socket cannot be told.
    bool WatchLongWork(const std::vector<uint64_t>& socketsBefore);
    // Connects again when the connection's waits are not those the work now wants.
    void ApplyConnectionWaits();
    void StopLockWaits() override;
    // After a transaction ended: the waits of long work that ended inside it given up.
    void ApplyWaitsAfterTransaction();

protected:
    // MySQL's session lock waits outside a bound of BoundLockWait: below the connection's wait
    // for the server, the long one during long work, so that a lock held elsewhere fails the
    // statement, not the connection.
    QString SessionLockWaitsText() const;
};

// The same back-end under the older and newer SQL Server drivers.
class DB_MsSql_2000 : public DB_MsSql_2008 {
public:
    static constexpr int kTypeId = 34255;
    using DB_MsSql_2008::DB_MsSql_2008;
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
};

class DB_MsSql_2012 : public DB_MsSql_2008 {
public:
    static constexpr int kTypeId = 33511;
    using DB_MsSql_2008::DB_MsSql_2008;
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
};

class DB_MsSql_Odbc17 : public DB_MsSql_2008 {
public:
    static constexpr int kTypeId = 34535;
    using DB_MsSql_2008::DB_MsSql_2008;
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
};

template <typename Rec>
bool DB_MsSql_2008::ReadAll(const QString& fromWhere, const QString& selectSql, SqlBindingList (*bind)(Rec&),
                            Rec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) {
    rows = nullptr;
    count = 0;
    int32_t stored = 0;
    if (!CountOf(fromWhere, stored))
        return false;
    if (stored <= 0)
        return true;
    Rec* list = new (std::nothrow) Rec[size_t(stored)];
    if (!list)
        return false;
    uint64_t read = uint64_t(stored);
    if (QueryRecords(selectSql, &read, int(sizeof(Rec)), progress, QString(), from, to, bind(list[0])) != 1) {
        delete[] list;
        return false;
    }
    rows = list;
    count = read;
    return true;
}
