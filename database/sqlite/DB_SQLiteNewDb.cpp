// Bringing a new or an existing database file under a DB_SQLite object.
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrDb.h"
#include "database/DbDialogs.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/SettingsSaveText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

void Show(IDbError* sink, const QString& text) {
    if (sink)
        sink->ReportText(text);
}

} // namespace

void DB_SQLite::RemoveCreatedFile(const QString& path) {
    Close();
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

I_Db* DB_SQLite::CreateDatabase(HostWindow* parent) {
    IDbDialogs* dialogs = GetDbDialogs();
    if (!dialogs)
        return nullptr;
    QString name, path;
    if (!dialogs->ShowNewSqliteDialog(parent, name, path))
        return nullptr;
    DB_SQLite* created = nullptr;
    for (;;) {
        if (FileExists(path)) {
            Show(I_Db::m_pErr, g_strDb.FileAlreadyExists);
        } else {
            auto* db = new DB_SQLite(name, I_Db::m_pErr);
            if (db->Create(path)) {
                created = db;
                break;
            }
            // A file the attempt made is not the user's: the next try must not find it.
            if (FileExists(path))
                db->RemoveCreatedFile(path);
            delete db;
            Show(I_Db::m_pErr, g_strDb.CannotCreate);
        }
        if (!dialogs->ShowNewSqliteDialog(parent, name, path))
            return nullptr;
    }
    if (GetDefaultVacuumMode() == 1) {
        created->Execute(QStringLiteral("PRAGMA auto_vacuum = 1;"));
        created->Execute(QStringLiteral("VACUUM;"));
    }
    return created;
}

I_Db* DB_SQLite::CreateFromFile(HostWindow*, const QString& name, const QString& path) {
    if (!FileExists(path))
        return nullptr;
    auto* db = new DB_SQLite(name, I_Db::m_pErr);
    db->SetFilePath(path);
    return db;
}

I_Db* DB_SQLite::AttachWithDialog(HostWindow* parentDlg) {
    IDbDialogs* dialogs = GetDbDialogs();
    if (!parentDlg || !dialogs)
        return nullptr;
    QString name, path;
    if (!dialogs->ShowAddSqliteDialog(parentDlg, name, path))
        return nullptr;
    if (!FileExists(path)) {
        Show(I_Db::m_pErr, g_strDb.FileDoesNotExists);
        return nullptr;
    }
    auto* db = new DB_SQLite(name, I_Db::m_pErr);
    db->SetFilePath(path);
    return db;
}

DB_SQLite* DB_SQLite::CreateFileWithContent(const QString& path, const QString& name) {
    if (FileExists(path)) {
        Show(I_Db::m_pErr, g_strDb.FileAlreadyExists);
        return nullptr;
    }
    auto* db = new DB_SQLite(name, I_Db::m_pErr);
    bool created = false;
    bool ok = db->Create(path);
    created = FileExists(path);
    ok = ok && db->CreateNewSchema(nullptr) && db->InitNewDatabase();
    if (!ok) {
        if (created)
            db->RemoveCreatedFile(path);
        delete db;
        Show(I_Db::m_pErr, g_strDb.CannotCreate);
        return nullptr;
    }
    return db;
}

DB_SQLite* DB_SQLite::CreateNewDatabaseFile(const QString& path) {
    DB_SQLite* db = CreateFileWithContent(path, QStringLiteral("bkp"));
    if (db)
        db->Close();
    return db;
}

DB_SQLite* DB_SQLite::CreateAndOpenDatabase(const QString& path, const QString& name) {
    DB_SQLite* db = CreateFileWithContent(path, name);
    if (!db)
        return nullptr;
    int code = 1;
    if (!db->CheckAndLoad(&code, nullptr)) {
        db->RemoveCreatedFile(path);
        delete db;
        Show(I_Db::m_pErr, g_strDb.CannotCreate);
        return nullptr;
    }
    return db;
}

DB_SQLite* DB_SQLite::CreateDatabaseAt(const QString& name, const QString& path) {
    if (FileExists(path))
        return nullptr;
    auto db = std::make_unique<DB_SQLite>(name, nullptr);
    bool sectionWritten = false;
    auto fail = [&]() -> DB_SQLite* {
        if (FileExists(path))
            db->RemoveCreatedFile(path);
        if (sectionWritten)
            db->DeleteIniSection();
        return nullptr;
    };
    if (!db->Create(path) || !FileExists(path))
        return fail();
    db->SetFilePath(path);
    sectionWritten = db->SaveConfig();
    if (!db->IsConnected()) {
        int code = 0;
        if (!db->Connect(&code, nullptr) || code != 1)
            return fail();
    }
    if (!db->CreateNewSchema(nullptr) || !db->InitNewDatabase())
        return fail();
    int code = 1;
    if (!db->CheckAndLoad(&code, nullptr))
        return fail();
    db->ConvertToSharedTables(nullptr);
    db->SetOnlineDatabase(db->IsOnlineDatabase());
    // The file is what the caller asked for and is made all the same (opened by its path, or
    // added to the list later): that the list does not name it goes to the log. An entry written
    // above is whole already, and a refusal now leaves it as it is.
    if (!db->SaveConfig()) {
        const int error = errno;
        if (sectionWritten)
            WriteLog(QStringLiteral("%s"), SettingsNotSavedText(GetDbIniPath(), error));
        else
            db->TellDbIniNotWritten(error, FormatString(u"The database '%s' (%s) is made but not in the list "
                                                        u"of databases.",
                                                        name, path));
    } else {
        sectionWritten = true;
    }
    if (!db->CloseDatabase())
        return fail();
    return db.release();
}

QString DB_SQLite::PartialBackupPath(const QString& path) {
    // No ".bkp" name: the open dialog of a restore does not offer it.
    return path + QStringLiteral(".partial");
}

bool DB_SQLite::FinishBackupFile(const QString& path) {
    const QString written = GetFilePath();
    int code = 1;
    if (!CSqliteDb::IsConnected() && (!Connect(&code, nullptr) || code != 1))
        return false;
    // The mark goes last, so that a file that carries it holds every table; the checkpoint
    // puts every page into the file itself.
    bool ok = Execute(FormatString(u"PRAGMA user_version = %d;", kWholeBackupMark)) == 1 && Checkpoint();
    ok = CloseDatabase() && ok;
    // A log left beside the file holds pages that the renamed file would lack.
    const QFileInfo log(written + QStringLiteral("-wal"));
    if (!ok || (log.exists() && log.size() > 0))
        return false;
    // An earlier file's journals would be applied to the new one.
    RemoveJournalFiles(path);
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    RemoveJournalFiles(written);
    SetFilePath(path);
    return true;
}

DB_SQLite::BackupFileState DB_SQLite::CheckBackupFile(QString& problem) {
    QString finding;
    const bool checked =
        QueryEachRow(QStringLiteral("PRAGMA quick_check(1);"), [&finding](const SqlRow& row) {
            finding = row.Text(0);
            return false;
        });
    if (!checked || finding.compare(QStringLiteral("ok"), Qt::CaseInsensitive) != 0) {
        problem = checked ? finding : QStringLiteral("the check could not be run");
        return BackupFileState::Damaged;
    }
    int32_t mark = 0;
    const bool read = QueryEachRow(QStringLiteral("PRAGMA user_version;"), [&mark](const SqlRow& row) {
        mark = row.Int(0);
        return false;
    });
    return read && mark == kWholeBackupMark ? BackupFileState::Whole : BackupFileState::Unmarked;
}
