// The route list of the database object: loading the stored routes and keeping them sorted.
#include "database/I_Db.h"
#include "database/Route.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <memory>

bool I_Db::LoadRoutes() {
    m_Routes.clear();
    RouteRec* records = nullptr;
    uint64_t count = 0;
    if (!ReadRoutes(records, count))
        return false;
    std::unique_ptr<RouteRec[]> owned(records);
    for (uint64_t i = 0; records && i < count; ++i)
        m_Routes.push_back(MakeOwned<CRoute>(this, records[i]));
    SortRoutes();
    return true;
}

int I_Db::SortRoutes() {
    const int32_t mode = g_UserGlobalSettings.RouteSort;
    // Stable, so that a mode that compares nothing keeps the read order.
    if (mode == 0) {
        std::stable_sort(
            m_Routes.begin(), m_Routes.end(),
            [](const OwnedPtr<CRoute>& a, const OwnedPtr<CRoute>& b) { return a->GetDbId() < b->GetDbId(); });
    } else if (mode == 1) {
        // Code unit by code unit, as QString compares.
        std::stable_sort(m_Routes.begin(), m_Routes.end(),
                         [](const OwnedPtr<CRoute>& a, const OwnedPtr<CRoute>& b) {
                             return a->GetName().toLower() < b->GetName().toLower();
                         });
    }
    for (size_t i = 0; i < m_Routes.size(); ++i)
        m_Routes[i]->SetListIndex(int32_t(i));
    return int(m_Routes.size());
}
