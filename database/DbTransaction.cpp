#include "database/DbTransaction.h"

#include "database/I_Db.h"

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

LongWorkBound::LongWorkBound(I_Db* db, bool needed) : m_pDb(needed ? db : nullptr) {
    if (m_pDb)
        m_pDb->BeginLongWork();
}

LongWorkBound::~LongWorkBound() {
    if (m_pDb)
        m_pDb->EndLongWork();
}
