#pragma once

#include "database/I_Db.h"

// The write transaction around a read of all of a cell's data and its write-back. Taken before
// the read, it makes a collector's append to the same cell wait instead of being overwritten.
// Inside a caller's transaction it adds nothing; otherwise what is not committed is rolled back.
class CellRewriteScope {
public:
    explicit CellRewriteScope(I_Db* db) : m_pDb(db) {
        if (db->IsInTransaction())
            m_bReady = true;
        else
            m_bReady = m_bOwn = db->BeginWriteTransaction();
    }
    ~CellRewriteScope() {
        if (m_bOwn)
            m_pDb->RollbackTransaction();
    }
    CellRewriteScope(const CellRewriteScope&) = delete;
    CellRewriteScope& operator=(const CellRewriteScope&) = delete;

    // The cell may be read and written back.
    bool IsReady() const { return m_bReady; }
    bool Commit() {
        if (!m_bOwn)
            return true;
        m_bOwn = false;
        return m_pDb->CommitTransaction();
    }

private:
    I_Db* m_pDb;
    bool m_bOwn = false;
    bool m_bReady = false;
};
