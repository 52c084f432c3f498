#pragma once

#include "database/I_Db.h"
#include "database/sqlite/SqliteDb.h"

// The back-end of a local database file (".vxb"): every statement runs through its SQLite
// connection base. Its settings are "Dbase", "DbFile" and "SharedLocation" of its db.ini
// section.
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
    // Opens the file with a busy time-out of 30 s and brings its auto-vacuum mode to the
    // program's default mode; *code is 1 afterwards.
    bool Connect(int* code, HostWindow* arg) override;
    bool IsConnected() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool IsInTransaction() override;
    bool SaveConfig() override;
    bool LoadConfig() override;

    // The information table and the collection state (SqliteInfoTable.cpp). Both tables
    // are read by their row with the highest ID; writing repairs a table with no row or too
    // many.
    bool ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS) override;
    int WriteCollectionState(int viewOnly, int statIntervalS, int dynIntervalS) override;
    bool ReadVersion(int& version, int& programVersion, int& routeFormat) override;
    // Of several rows only the one with the highest ID is kept, with its lock and XML.
    int WriteVersion(int version, int programVersion) override;
    bool ReadOnlineLock(QString& text) override;
    int WriteOnlineLock(const QString& text) override;
    bool ReadInfoXml(QString& xml) override;
    int WriteInfoXml(const QString& xml) override;

    // Blob files.
    bool ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                        const QString& path) override;
    bool WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                           const QString& path, I_InfoWnd* progress, double from, double to) override;

    // 0, 1 or 2; -1 when it cannot be read.
    virtual int GetAutoVacuumMode();
    // Changing from or to 0 vacuums the file.
    virtual bool SetAutoVacuumMode(int mode);

    // "synchronous" FULL for a shared location, NORMAL otherwise: only the first statement of
    // the pragma text runs.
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
};
