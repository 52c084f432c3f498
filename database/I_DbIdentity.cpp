// Back-end identity, size, server databases and partitions: the neutral answers of a database without a
// back-end.
#include "database/I_Db.h"

// Each body ignores its arguments and returns a constant, so no state is touched and the order of
// calls is free. Output references keep whatever the caller put in them, which makes the returned
// false the only sign that a size or list was not filled in.
bool I_Db::DetachSensorFromTree() {
    return false;
}

I_Db* I_Db::CreateDatabase(HostWindow*) {
    return nullptr;
}

I_Db* I_Db::AttachWithDialog(HostWindow*) {
    return nullptr;
}

bool I_Db::DropDatabase(void*) {
    return false;
}

QString I_Db::GetDriverName() {
    return {};
}

QString I_Db::GetLocationText() {
    return {};
}

bool I_Db::IsBackendAvailable() {
    return false;
}

// Null comes back without a word written to the error object.
I_Db* I_Db::NewInstance(const QString&, IDbError*) {
    return nullptr;
}

bool I_Db::UseDatabase() {
    return false;
}

bool I_Db::SupportsShrink() {
    return false;
}

bool I_Db::Shrink(I_InfoWnd*) {
    return false;
}

bool I_Db::GetDatabaseSize(uint64_t&) {
    return false;
}

bool I_Db::GetDatabaseSizeMB(double&) {
    return false;
}

// The only true here: with no size known, every limit, even 0, counts as not reached.
bool I_Db::IsDatabaseSizeBelowMB(uint64_t) {
    return true;
}

bool I_Db::GetUnusedSpace(double&) {
    return false;
}

int I_Db::GetTypeId() {
    return 0;
}

bool I_Db::SupportsDatabaseList() {
    return false;
}

bool I_Db::GetOpenLastFlag() {
    return false;
}

bool I_Db::ListServerDatabases(QStringList&) {
    return false;
}

bool I_Db::CreateServerDatabase(I_Db*&) {
    return false;
}

bool I_Db::GetServerDatabaseSizeMB(int&) {
    return false;
}
