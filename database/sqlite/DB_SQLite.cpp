#include "database/sqlite/DB_SQLite.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrDb.h"
#include "database/sqlite/SqliteTables.h"
#include "platform/PathSeparators.h"
#include "platform/PrivateProfile.h"

#include <sys/stat.h>

#include <atomic>

namespace {

std::atomic<int> g_DefaultVacuumMode{-1};

constexpr double kBytesPerMB = 1048576.0;

} // namespace

void DB_SQLite::SetDefaultVacuumMode(int mode) {
    g_DefaultVacuumMode.store(mode);
}

int DB_SQLite::GetDefaultVacuumMode() {
    return g_DefaultVacuumMode.load();
}

DB_SQLite::DB_SQLite(const QString& name, IDbError* sink) : I_Db(name, sink), CSqliteDb(sink) {}

DB_SQLite::~DB_SQLite() {
    StopCloudWorker();
    if (CSqliteDb::IsConnected())
        CloseDatabase();
}

bool DB_SQLite::DropDatabase(void*) {
    const QString path = GetFilePath();
    struct stat st {};
    if (path.isEmpty() || lstat(path.toStdString().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return DeleteDatabaseFile(path);
}

QString DB_SQLite::GetDriverName() {
    return QStringLiteral("SQLite");
}

QString DB_SQLite::GetServerTypeName() {
    return g_strDb.LocalFile;
}

QString DB_SQLite::GetLocationText() {
    return GetFilePath();
}

bool DB_SQLite::IsBackendAvailable() {
    return CSqliteDb::FileExists(GetFilePath());
}

I_Db* DB_SQLite::NewInstance(const QString& name, IDbError* sink) {
    return new DB_SQLite(name, sink);
}

bool DB_SQLite::Shrink(I_InfoWnd* progress) {
    return Vacuum(progress);
}

bool DB_SQLite::GetDatabaseSize(uint64_t& bytes) {
    // Open, the pages the database holds: those still in its log are not in the file yet.
    int32_t pages = 0;
    int32_t pageSize = 0;
    if (CSqliteDb::IsConnected() &&
        QueryRow(QStringLiteral("PRAGMA page_count;"), {{&pages, 4, COLTYPE_INT}}) &&
        QueryRow(QStringLiteral("PRAGMA page_size;"), {{&pageSize, 4, COLTYPE_INT}})) {
        bytes = uint64_t(uint32_t(pages)) * uint64_t(uint32_t(pageSize));
        return true;
    }
    return GetFileSize64(GetFilePath(), bytes);
}

bool DB_SQLite::GetDatabaseSizeMB(double& mb) {
    uint64_t bytes = 0;
    if (!GetDatabaseSize(bytes))
        return false;
    mb = double(bytes) / kBytesPerMB;
    return true;
}

bool DB_SQLite::IsDatabaseSizeBelowMB(uint64_t limitMb) {
    double mb = 0;
    return GetDatabaseSizeMB(mb) && mb < double(limitMb);
}

bool DB_SQLite::GetUnusedSpace(double& mb) {
    mb = 0;
    if (!SupportsShrink())
        return false;
    int32_t freePages = 0;
    int32_t pageSize = 0;
    if (!QueryRow(QStringLiteral("PRAGMA freelist_count;"), {{&freePages, 4, COLTYPE_INT}}))
        return false;
    if (!QueryRow(QStringLiteral("PRAGMA page_size;"), {{&pageSize, 4, COLTYPE_INT}}))
        return false;
    const uint64_t bytes = uint64_t(uint32_t(freePages)) * uint64_t(uint32_t(pageSize));
    if (bytes != 0)
        mb = double(bytes) / kBytesPerMB;
    return true;
}

int DB_SQLite::CreateOrAlterTable(const t_TblDef& table, int upgradeFlag) {
    return ::CreateOrAlterTable(*this, table, upgradeFlag);
}

int DB_SQLite::CreateTableIndexes(const t_TblDef& table) {
    return ::CreateTableIndexes(*this, table);
}

int DB_SQLite::CreateCellIdIndexes() {
    return ::CreateCellIdIndexes(*this);
}

bool DB_SQLite::Disconnect() {
    if (CSqliteDb::IsConnected())
        Close();
    return true;
}

bool DB_SQLite::Connect(int* code, HostWindow*) {
    if (code)
        *code = 1;
    if (CSqliteDb::IsConnected())
        return true;
    // The first read waits for another workstation's write as long as the open's other reads.
    if (!CSqliteDb::Open(GetFilePath(), GetBusyWaitMs(), kInfoSaveWaitS * 1000)) {
        if (BusyWaitRanOut()) {
            m_bOpenReadBusy = true;
            if (code)
                *code = kCodeNotRead;
        }
        return false;
    }
    const int mode = GetAutoVacuumMode();
    const int wanted = GetDefaultVacuumMode();
    if (wanted != mode && wanted >= 0 && wanted <= 2) {
        SetAutoVacuumMode(wanted);
        Shrink(nullptr);
    }
    return true;
}

bool DB_SQLite::IsConnected() {
    return CSqliteDb::IsConnected();
}

bool DB_SQLite::BeginTransaction() {
    return CSqliteDb::BeginTransaction();
}

bool DB_SQLite::CommitTransaction() {
    bool ok = false;
    // The conversion of an older file is all or nothing: its transaction stays open.
    if (IsConversionHeld()) {
        // SQLite ends a transaction itself after some errors: the conversion lost its work.
        if (!CSqliteDb::IsInTransaction())
            MarkConversionFailed();
        ok = CSqliteDb::IsInTransaction();
    } else {
        ok = Commit();
        if (ok)
            CountCommit();
    }
    // The cached records hold what the lost transaction wrote: the file is read again.
    if (!ok)
        ClearDynRecordCache();
    return ok;
}

bool DB_SQLite::IsInTransaction() {
    return CSqliteDb::IsInTransaction();
}

bool DB_SQLite::IsStorageFull() {
    return CSqliteDb::IsStorageFull();
}

bool DB_SQLite::SaveConfig() {
    // The program never sets "SharedLocation": a value set by hand outlives the rewritten section.
    QString shared;
    ReadIniString(QStringLiteral("SharedLocation"), QString(), shared);
    QStringList entries{QStringLiteral("Type=") + GetDriverName(), QStringLiteral("Dbase=") + m_Name,
                        QStringLiteral("DbFile=") + GetFilePath()};
    if (!shared.isEmpty())
        entries << QStringLiteral("SharedLocation=") + shared;
    // One write: a lock kept by another process leaves the section as it was, never half written.
    return platform::WritePrivateProfileSection(m_Name, entries, GetDbIniPath(),
                                                platform::ProfileEncoding::Utf16LE);
}

bool DB_SQLite::LoadConfig() {
    QString text;
    ReadIniString(QStringLiteral("Dbase"), QString(), text);
    m_Name = text;
    ReadIniString(QStringLiteral("DbFile"), QString(), text);
    text = platform::NormalizeSeparators(text);
    text.replace(QStringLiteral("%DB_FOLDER%"), GetDatabaseFolder());
    SetFilePath(text);
    int shared = -1;
    ReadIniInt(QStringLiteral("SharedLocation"), -1, shared);
    m_bSharedLocation = shared > 0;
    return true;
}

bool DB_SQLite::ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                               const QString& path) {
    return CSqliteDb::ReadBlobToFile(table, column, where, path);
}

bool DB_SQLite::WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                                  const QString& path, I_InfoWnd* progress, double from, double to) {
    return CSqliteDb::WriteBlobFromFile(table, column, where, path, progress, from, to);
}

int DB_SQLite::GetAutoVacuumMode() {
    int32_t mode = -1;
    if (!QueryRow(QStringLiteral("PRAGMA auto_vacuum"), {{&mode, 4, COLTYPE_INT}}))
        return -1;
    return mode >= 0 && mode <= 2 ? mode : -1;
}

bool DB_SQLite::SetAutoVacuumMode(int mode) {
    const int current = GetAutoVacuumMode();
    if (current == -1 || mode < 0 || mode > 2)
        return false;
    if (mode == current)
        return true;
    if (!Execute(QStringLiteral("PRAGMA auto_vacuum = %1;").arg(mode)))
        return false;
    if (current == 0 || mode == 0)
        return Vacuum(nullptr);
    return true;
}

int DB_SQLite::ApplyPragmas() {
    if (!CSqliteDb::IsConnected())
        return 0;
    // A write-ahead log needs memory shared by every user of the file, which a file on another
    // computer does not have: a shared file keeps the rollback journal, synced in full.
    if (m_bSharedLocation)
        return ApplyPragmaText(
            QStringLiteral("PRAGMA synchronous=FULL;PRAGMA busy_timeout=10000;PRAGMA journal_mode=DELETE;"
                           "PRAGMA temp_store=MEMORY;PRAGMA cache_size = 10000;PRAGMA page_size=4096;"),
            QStringLiteral("delete"));
    return CSqliteDb::ApplyPragmas();
}

bool DB_SQLite::SetDatabaseFile(const QString& path) {
    // The path names one file: "*" and "?" are characters of its name here, not a pattern.
    if (!CSqliteDb::FileExists(path))
        return false;
    SetFilePath(path);
    return true;
}
