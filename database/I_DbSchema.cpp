// Collection state, schema, information table, connection and transactions: the neutral answers of a database
// without a back-end.
#include "database/I_Db.h"

// The output arguments are not written, here as in the other reads below, so callers must look at
// the answer before using them.
bool I_Db::ReadCollectionState(int&, int&, int&) {
    return false;
}

int I_Db::WriteCollectionState(int, int, int) {
    return 0;
}

int I_Db::EstimateRowSize(t_TblDef) {
    return 0;
}

int I_Db::GetColumnTypeSize(int) {
    return 0;
}

int I_Db::CreateOrAlterTable(const t_TblDef&, int) {
    return 0;
}

// Answers 1 where CreateOrAlterTable answers 0: having no indexes to create does not count as a
// failure.
int I_Db::CreateTableIndexes(const t_TblDef&) {
    return 1;
}

int I_Db::CreateCellIdIndexes() {
    return 1;
}

I_Db::VersionRead I_Db::ReadStoredVersion(int&, int&, int&) {
    return VersionRead::None;
}

int I_Db::WriteVersion(int, int) {
    return 0;
}

bool I_Db::ReadOnlineLock(QString&) {
    return false;
}

int I_Db::WriteOnlineLock(const QString&) {
    return 0;
}

bool I_Db::ReadInfoXml(QString&) {
    return false;
}

// Takes no lock of its own; it is just the plain read.
bool I_Db::ReadInfoXmlForUpdate(QString& xml) {
    return ReadInfoXml(xml);
}

bool I_Db::BoundLockWait(int) {
    return false;
}

// With this answer the loop in ReduceCellData ends early only on a lost connection.
bool I_Db::LockWaitRanOut() {
    return false;
}

int I_Db::WriteInfoXml(const QString&) {
    return 0;
}

bool I_Db::IsTrustedConnection() {
    return false;
}

bool I_Db::Disconnect() {
    return false;
}

// The code argument is not set, so a failed OpenWithPartitions leaves it as the caller had it.
bool I_Db::Connect(int*, HostWindow*) {
    return false;
}

bool I_Db::IsConnected() {
    return false;
}

bool I_Db::BeginTransaction() {
    return false;
}

bool I_Db::CommitTransaction() {
    return false;
}

// Lets BeginWriteTransaction go on to BeginTransaction, whose answer then decides.
bool I_Db::IsInTransaction() {
    return false;
}

bool I_Db::IsStorageFull() {
    return false;
}

bool I_Db::BeginSchemaUpdate(I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::EndSchemaUpdate() {
    return false;
}

bool I_Db::SaveConfig() {
    return false;
}

bool I_Db::LoadConfig() {
    return false;
}
