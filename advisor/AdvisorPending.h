#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The machines of an advisor run that did not reach its analysis, by database name, for the
// whole life of the process; the next start on that database offers to continue with them.
namespace AdvisorPending {

std::vector<int32_t> Get(const QString& dbName);
void Clear(const QString& dbName);
void Append(const QString& dbName, int32_t machineId);

} // namespace AdvisorPending
