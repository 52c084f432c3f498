/*
 * Answers questions about the user's rights through two replaceable callbacks, and finds a
 * database's window as an IGraphHost, or null when the window does not implement it.
 */
#include "controls/GraphHost.h"

#include "database/DbHelpers.h"

#include <QObject>

#include <mutex>

namespace graph_rights {
namespace {

std::mutex g_mutex;
Query g_canEditData;
Query g_canEditDatabase;

bool Ask(const Query& query) {
    Query copy;
    {
        // Only the copy is made under the lock; a query that called SetQueries while it was held
        // would lock the same mutex twice.
        std::lock_guard<std::mutex> guard(g_mutex);
        copy = query;
    }
    return copy ? copy() : true;
}

} // namespace

void SetQueries(Query canEditData, Query canEditDatabase) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_canEditData = std::move(canEditData);
    g_canEditDatabase = std::move(canEditDatabase);
}

bool CanEditData() {
    return Ask(g_canEditData);
}

bool CanEditDatabase() {
    return Ask(g_canEditDatabase);
}

} // namespace graph_rights

IGraphHost* FindDbWindowServices(I_Db* db) {
    return dynamic_cast<IGraphHost*>(FindDbWindow(db));
}

IGraphHost* FindGraphHost(I_Db* db) {
    return FindDbWindowServices(db);
}
