#include "database/DbTransaction.h"

#include "core/FormatString.h"
#include "database/I_Db.h"

#include <algorithm>
#include <map>
#include <mutex>

CDbTransaction::CDbTransaction(I_Db* db, Nested nested) : m_pDb(db) {
    if (!m_pDb)
        return;
    if (!m_pDb->IsInTransaction())
        m_bOwn = m_pDb->BeginTransaction();
    else if (nested == Nested::Savepoint)
        m_bSavepoint = m_pDb->TakeSavepoint();
}

CDbTransaction::~CDbTransaction() {
    if (m_bOwn)
        m_pDb->CommitTransaction();
    if (m_bSavepoint)
        m_pDb->ReleaseSavepoint();
}

bool CDbTransaction::Commit() {
    if (m_bOwn) {
        m_bOwn = false;
        if (m_pDb->CommitTransaction())
            return true;
        // SQLite keeps the transaction open after some failed commits (a deferred constraint).
        if (m_pDb->IsInTransaction())
            m_pDb->RollbackTransaction();
        return false;
    }
    if (m_bSavepoint) {
        m_bSavepoint = false;
        m_pDb->ReleaseSavepoint();
    }
    return true;
}

bool CDbTransaction::Rollback() {
    if (m_bOwn) {
        m_bOwn = false;
        return m_pDb->RollbackTransaction();
    }
    if (m_bSavepoint)
        return m_pDb->RollbackToSavepoint();
    return false;
}

bool CommitOrRollBack(I_Db* db) {
    if (db->CommitTransaction())
        return true;
    if (db->IsInTransaction())
        db->RollbackTransaction();
    return false;
}

CDbReadScope::CDbReadScope(I_Db* db) : m_pDb(db) {
    m_bActive = m_pDb && m_pDb->BeginReadScope();
}

CDbReadScope::~CDbReadScope() {
    if (m_bActive)
        m_pDb->EndReadScope();
}

namespace {

// The tally of the long work that runs on each database; one at a time a database.
struct LongWorkTally {
    QString pattern;
    QString partPattern;
    // Told instead where nothing was kept, or every item was finished.
    QString noneText;
    QString wholeText;
    int total = 0;
    int done = 0;
    // The count that the next commit makes finished.
    int committing = 0;
    // The item under way kept a part of its changes.
    bool partKept = false;
    bool busyTold = false;
    // Every item finished, and the work has a text of its own for that.
    bool ToldWhole() const { return total > 0 && done >= total && !wholeText.isEmpty(); }
};
std::mutex g_TallyLock;
std::map<I_Db*, LongWorkTally> g_Tallies;

} // namespace

namespace {
// The databases whose lock wait a LockWaitOnceBound holds, with the number of its scopes.
std::mutex g_LockWaitBoundLock;
std::map<I_Db*, int> g_LockWaitBounds;
} // namespace

LockWaitOnceBound::LockWaitOnceBound(I_Db* db, int seconds) {
    if (!db)
        return;
    {
        std::lock_guard held(g_LockWaitBoundLock);
        const auto it = g_LockWaitBounds.find(db);
        if (it == g_LockWaitBounds.end() && seconds <= 0)
            return;
        m_pDb = db;
        if (it != g_LockWaitBounds.end()) {
            ++it->second;
            return;
        }
        g_LockWaitBounds[db] = 1;
    }
    // Outside the map's lock: the connection's own lock may be held by a statement that waits.
    // Ended at the scope's end even where the server did not take the bound.
    db->BoundLockWait(seconds);
    db->WaitLocksOnce();
}

LockWaitOnceBound::~LockWaitOnceBound() {
    if (!m_pDb)
        return;
    {
        std::lock_guard held(g_LockWaitBoundLock);
        if (--g_LockWaitBounds[m_pDb] > 0)
            return;
        g_LockWaitBounds.erase(m_pDb);
    }
    m_pDb->BoundLockWait(0);
}

bool LockWaitOnceBound::RanOut() const {
    return m_pDb && m_pDb->LockWaitRanOut();
}

ReadWaitBound::ReadWaitBound(I_Db* db) : LockWaitOnceBound(db, db ? db->ConnectionLockWaitS() : 0) {}

SaveWaitBound::SaveWaitBound(I_Db* db) : LockWaitOnceBound(db, db ? db->SaveLockWaitS() : 0), m_db(db) {}

bool SaveWaitBound::HeldOut() const {
    return RanOut() || (m_db && m_db->TransactionRolledBackByServer());
}

LongWorkBound::LongWorkBound(I_Db* db, bool needed) : m_pDb(needed ? db : nullptr) {
    if (m_pDb)
        m_pDb->BeginLongWork();
}

LongWorkBound::LongWorkBound(I_Db* db, const QString& tallyPattern, int total, const QString& partPattern,
                             const QString& noneText, const QString& wholeText)
    : m_pDb(db) {
    if (db && !tallyPattern.isEmpty()) {
        std::lock_guard<std::mutex> lock(g_TallyLock);
        if (g_Tallies
                .emplace(db, LongWorkTally{tallyPattern, partPattern, noneText, wholeText, total, 0, 0, false,
                                           false})
                .second)
            m_pTallied = db;
    }
    // Tallied before the work begins: a connection that cannot be had for it is told with it.
    if (m_pDb)
        m_pDb->BeginLongWork();
}

LongWorkBound::~LongWorkBound() {
    if (m_pTallied) {
        std::lock_guard<std::mutex> lock(g_TallyLock);
        g_Tallies.erase(m_pTallied);
    }
    if (m_pDb)
        m_pDb->EndLongWork();
}

void LongWorkBound::NoteItemsDone(I_Db* db, int done) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    if (const auto it = g_Tallies.find(db); it != g_Tallies.end()) {
        it->second.done = std::max(it->second.done, done);
        it->second.committing = done + 1;
        it->second.partKept = false;
    }
}

void LongWorkBound::NoteCommitted(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    if (const auto it = g_Tallies.find(db); it != g_Tallies.end()) {
        it->second.done = std::max(it->second.done, it->second.committing);
        it->second.partKept = false;
    }
}

void LongWorkBound::NotePartKept(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    if (const auto it = g_Tallies.find(db); it != g_Tallies.end())
        it->second.partKept = true;
}

void LongWorkBound::NoteBusyTold(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    if (const auto it = g_Tallies.find(db); it != g_Tallies.end())
        it->second.busyTold = true;
}

bool LongWorkBound::BusyTold(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    const auto it = g_Tallies.find(db);
    return it != g_Tallies.end() && it->second.busyTold;
}

bool LongWorkBound::AllFinished(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    const auto it = g_Tallies.find(db);
    return it != g_Tallies.end() && it->second.ToldWhole();
}

QString LongWorkBound::TallyText(I_Db* db) {
    std::lock_guard<std::mutex> lock(g_TallyLock);
    const auto it = g_Tallies.find(db);
    if (it == g_Tallies.end())
        return QString();
    const LongWorkTally& t = it->second;
    if (t.ToldWhole())
        return t.wholeText;
    if (t.total > 0 && t.done == 0 && !t.partKept && !t.noneText.isEmpty())
        return t.noneText;
    const QString& pattern = t.partKept && !t.partPattern.isEmpty() ? t.partPattern : t.pattern;
    return t.total > 0 ? FormatString(pattern, t.done, t.total) : pattern;
}
