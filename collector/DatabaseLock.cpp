/*
 * Keeps a second collector on this computer off a stored database by a named lock whose name is
 * derived from the database's identity. Two holdings exist side by side, for the start database
 * and for the current partition, both guarded by one mutex; Take fills either.
 */
#include "collector/DatabaseLock.h"

#include "core/ProgramFolders.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/NamedLock.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <mutex>

namespace {

struct Held {
    QString identity;
    platform::NamedLockGuard guard;
};

std::mutex g_lockMutex;
Held g_start;
// Left empty while the current database is the one g_start already holds.
Held g_current;

// A database file's lock lies beside the file (its real folder, through links), so that every
// installation on the computer finds it, whatever its own data folder; that of a server
// database beside the database list.
QString LockFolder(I_Db* db) {
    if (auto* file = dynamic_cast<DB_SQLite*>(db)) {
        const QFileInfo info(file->GetFilePath());
        const QString real = info.canonicalFilePath();
        return real.isEmpty() ? info.absolutePath() : QFileInfo(real).absolutePath();
    }
    return QFileInfo(GetDbIniPath()).absolutePath();
}

bool Take(Held& held, I_Db* db, const QString& identity) {
    if (held.identity == identity && held.guard)
        return true;
    // The hash turns a path or server text of any length into a name of fixed length without
    // separators.
    const QString name =
        QStringLiteral("collector-") +
        QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
    const std::shared_ptr<platform::NamedLock> lock = platform::NamedLock::CreateIn(LockFolder(db), name);
    if (!lock)
        return false;
    platform::NamedLockGuard guard = lock->tryLock(0);
    if (!guard)
        return false;
    // Replaced only once the new lock is held; a failure above leaves the holding as it was.
    held.guard = std::move(guard);
    held.identity = identity;
    return true;
}

} // namespace

// The prefixes keep a server text and a plain name from giving equal identities. Server and
// database are lowercased, so SRV1|Data and srv1|data share one lock.
QString DatabaseLockIdentity(I_Db* db) {
    const QString storage = db->GetStorageIdentity();
    if (!storage.isEmpty())
        return storage;
    const QString location = db->GetLocationText();
    if (!location.isEmpty())
        return QStringLiteral("server:") + location.toLower() + u'|' + db->GetServerDatabaseName().toLower();
    return QStringLiteral("name:") + db->GetName();
}

bool LockStartDatabase(I_Db* db) {
    std::lock_guard<std::mutex> locked(g_lockMutex);
    return Take(g_start, db, DatabaseLockIdentity(db));
}

bool LockCurrentDatabase(I_Db* db) {
    const QString identity = DatabaseLockIdentity(db);
    std::lock_guard<std::mutex> locked(g_lockMutex);
    if (identity == g_start.identity && g_start.guard) {
        g_current = Held();
        return true;
    }
    if (g_current.identity == identity && g_current.guard)
        return true;
    // Taken into a separate holding, so the partition before stays locked until the new lock is
    // held, and also when it is refused.
    Held next;
    if (!Take(next, db, identity))
        return false;
    g_current = std::move(next);
    return true;
}
