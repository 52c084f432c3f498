// The online lock and the collection state that the main program and the collector share.
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"

namespace {

// Collection intervals in force while the stored ones are unset.
constexpr int kDefaultStatIntervalS = 60;
constexpr int kDefaultDynIntervalS = 3600;
// The collector's changes of the view-only flag are picked up this often.
constexpr double kViewOnlyRecheckMs = 10000;

} // namespace

int I_Db::IsOnlineLocked() {
    // A local file has no collector of its own that could hold it.
    if (GetTypeId() == DB_SQLite::kTypeId || g_UserGlobalSettings.IgnoreOnlineLock != 0)
        return 0;
    QString lock;
    if (!ReadOnlineLock(lock) || !lock.isEmpty())
        return 1;
    return 0;
}

bool I_Db::IsViewOnly() {
    std::vector<IOnlineUnit*> units;
    GetOnlineUnits(units);
    if (units.empty())
        return false;
    const double now = m_ViewOnlyClock ? m_ViewOnlyClock() : GetLocalTimeMs();
    if (now - m_LastViewOnlyCheck > kViewOnlyRecheckMs) {
        int viewOnly = 0;
        int scratchStat = 0;
        int scratchDyn = 0;
        // Unreadable state: treated as view-only and read again at the next call.
        if (!ReadCollectionState(viewOnly, scratchStat, scratchDyn))
            return true;
        m_ViewOnly = viewOnly;
        m_LastViewOnlyCheck = now;
    }
    return m_ViewOnly == 1;
}

bool I_Db::SetViewOnly(int viewOnly) {
    int stored = 0;
    int statS = 0;
    int dynS = 0;
    // Read first: the collector may have changed the intervals, which are kept.
    if (!ReadCollectionState(stored, statS, dynS))
        return false;
    if (WriteCollectionState(viewOnly, statS, dynS) == 0)
        return false;
    m_ViewOnly = viewOnly;
    return true;
}

bool I_Db::GetOnlineIntervals(int& statS, int& dynS) {
    int scratch = 0;
    if (!ReadCollectionState(scratch, statS, dynS))
        return false;
    if (statS < 1)
        statS = kDefaultStatIntervalS;
    if (dynS < 1)
        dynS = kDefaultDynIntervalS;
    return true;
}

bool I_Db::SetOnlineIntervals(int statS, int dynS) {
    int viewOnly = 0;
    int scratchStat = 0;
    int scratchDyn = 0;
    if (!ReadCollectionState(viewOnly, scratchStat, scratchDyn))
        return false;
    return WriteCollectionState(viewOnly, statS, dynS) == 1;
}
