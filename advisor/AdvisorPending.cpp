/*
 * Keeps a process-wide map from database name to machine ids, with each access under one mutex.
 */
#include "advisor/AdvisorPending.h"

#include <map>
#include <mutex>

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::map<QString, std::vector<int32_t>>& Table() {
    static std::map<QString, std::vector<int32_t>> table;
    return table;
}

} // namespace

namespace AdvisorPending {

std::vector<int32_t> Get(const QString& dbName) {
    std::lock_guard lock(Lock());
    // An unknown name gets an empty list through operator[], and the copy is made while the lock
    // is held.
    return Table()[dbName];
}

void Clear(const QString& dbName) {
    std::lock_guard lock(Lock());
    Table()[dbName].clear();
}

void Append(const QString& dbName, int32_t machineId) {
    std::lock_guard lock(Lock());
    Table()[dbName].push_back(machineId);
}

} // namespace AdvisorPending
