#pragma once

#include <QString>

class I_Db;

// Commits the database's open transaction; one whose commit failed (no room on the disk) is not
// left open. False when the file does not hold what the transaction wrote.
bool CommitOrRollBack(I_Db* db);

// A transaction for the lifetime of a scope. It begins one when none is open and commits only
// that one when it ends; inside a caller's transaction it leaves the commit to the caller and
// keeps a savepoint instead, released when it ends, so that Rollback undoes only its own work.
class CDbTransaction {
public:
    // Join: inside a caller's transaction take no savepoint either, for work that never rolls
    // back (a savepoint copies every page the work touches into the statement journal again).
    enum class Nested { Savepoint, Join };
    explicit CDbTransaction(I_Db* db, Nested nested = Nested::Savepoint);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // Undoes what was written since the scope began: its own transaction is rolled back (and
    // not committed at the end), a caller's is rolled back to the scope's savepoint. False when
    // the scope holds neither or the rollback fails.
    bool Rollback();
    // Ends the scope's own transaction now and tells whether the commit took; a failed commit
    // is rolled back, so nothing of the scope stays. Inside a caller's transaction the
    // savepoint is released and the caller's commit decides: true.
    bool Commit();
    // The scope began the transaction itself.
    bool OwnsTransaction() const { return m_bOwn; }

private:
    I_Db* m_pDb = nullptr;
    bool m_bOwn = false;
    bool m_bSavepoint = false;
};

// The reads of a scope under one read transaction of the database, so that they see one state of
// the file and take its locks once, not once a statement. Only where the back-end can hold a
// snapshot without blocking a writer (SQLite's write-ahead log); elsewhere, and inside an open
// transaction, it does nothing. It ends with the scope, or earlier when anything is written.
class CDbReadScope {
public:
    explicit CDbReadScope(I_Db* db);
    ~CDbReadScope();
    CDbReadScope(const CDbReadScope&) = delete;
    CDbReadScope& operator=(const CDbReadScope&) = delete;

    bool IsActive() const { return m_bActive; }

private:
    I_Db* m_pDb = nullptr;
    bool m_bActive = false;
};

// A lock another connection holds waited for once for the lifetime of a scope: the waits keep
// the bound given (the connection's own), and after the first that ran out the statements wait
// for no lock until the scope ends. What fails goes to the log, so that the work tells once what
// it could not do. A scope inside another of the same database, on any thread, keeps the outer
// one's bound; the last to end takes it off. Nothing where the bound is 0 and none is held.
class LockWaitOnceBound {
public:
    LockWaitOnceBound(const LockWaitOnceBound&) = delete;
    LockWaitOnceBound& operator=(const LockWaitOnceBound&) = delete;

    // A wait for another connection's lock ran out since the outermost scope began.
    bool RanOut() const;

protected:
    LockWaitOnceBound(I_Db* db, int seconds);
    ~LockWaitOnceBound();

private:
    // Set while this scope counts among those that hold the database's bound.
    I_Db* m_pDb = nullptr;
};

// The reads of a copy out of a database, at the connection's own lock wait
// (ConnectionLockWaitS): a lock is waited for once, and the copy tells once what it could not
// read (a lock held elsewhere, a lost connection).
class ReadWaitBound : public LockWaitOnceBound {
public:
    explicit ReadWaitBound(I_Db* db);
};

// A round of saves, at the connection's own wait for a save (SaveLockWaitS): after the lock
// wait ran out the round leaves the rest queued for the next.
class SaveWaitBound : public LockWaitOnceBound {
public:
    explicit SaveWaitBound(I_Db* db);

    // The scope's saves end here: a lock wait ran out, or the server rolled the transaction back
    // (a deadlock's victim), which then refuses every write until its owner ends it.
    bool HeldOut() const;

private:
    I_Db* m_db;
};

// Long maintenance or conversion for the lifetime of a scope (I_Db::BeginLongWork): taken
// outside a transaction, around work that runs under a progress window. Work that names what it
// keeps has that told in the one text of a lost connection (a long wait run out is one): a
// pattern of the items it finished and their total ("%d of %d"), or, without a total, a text as
// it is (work that is one transaction, undone by the loss). An item counts as finished once the
// work has gone on to the next, or once a commit after it took: the loss may come after the
// commit, while the connection is set back. Where the item under way may have kept part of its
// changes (a statement that commits by itself), partPattern, when given, tells it instead.
// noneText and wholeText, when given, tell a tally of no item kept or of every item finished.
class LongWorkBound {
public:
    explicit LongWorkBound(I_Db* db, bool needed = true);
    LongWorkBound(I_Db* db, const QString& tallyPattern, int total = 0,
                  const QString& partPattern = QString(), const QString& noneText = QString(),
                  const QString& wholeText = QString());
    ~LongWorkBound();
    LongWorkBound(const LongWorkBound&) = delete;
    LongWorkBound& operator=(const LongWorkBound&) = delete;

    // The work on db begins its item number done (from 0): the items before it are finished.
    // Nothing where no work on it tallies.
    static void NoteItemsDone(I_Db* db, int done);
    // A commit on db took: the item under way is finished.
    static void NoteCommitted(I_Db* db);
    // The item under way on db keeps what it changed so far, whatever comes after.
    static void NotePartKept(I_Db* db);
    // The database told that a lock another workstation holds stopped the work, with the tally;
    // the work ends there and tells nothing more.
    static void NoteBusyTold(I_Db* db);
    static bool BusyTold(I_Db* db);
    // What the work on db has kept so far; empty where none tallies.
    static QString TallyText(I_Db* db);
    // Every item of the work on db is finished and the work says so in a text of its own: what
    // stops it now leaves nothing undone. A work without that text is told as stopped, with its
    // reason.
    static bool AllFinished(I_Db* db);

private:
    I_Db* m_pDb = nullptr;
    I_Db* m_pTallied = nullptr;
};
