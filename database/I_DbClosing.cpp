// Deleting a database and taking it off the database list; both end the object's life.
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/DbQuestion.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "settings/SettingsSaveText.h"

#include <algorithm>
#include <cerrno>

bool I_Db::DeleteIniSection() {
    if (RemoveIniSection(m_Name, GetDbIniPath()))
        return true;
    TellDbIniNotWritten(errno, FormatString(u"The entry of database '%s' stays in it: the database is listed "
                                            u"again at the next start.",
                                            m_Name));
    return false;
}

void I_Db::TellDbIniNotWritten(int error, const QString& outcome) {
    const QString text = SettingsNotSavedText(GetDbIniPath(), error) + QLatin1Char('\n') + outcome;
    if (m_pErr)
        m_pErr->ReportText(text);
    else
        WriteLog(QStringLiteral("%s"), text);
}

bool I_Db::DeleteDatabase(HostWindow* parent) {
    if (!DropDatabase(nullptr)) {
        if (!parent)
            return false;
        if (AskDbQuestion(parent, g_strDb.DeleteFromListQuery, m_Name, DB_QUESTION_YES_NO) != DB_ANSWER_YES)
            return false;
    }
    if (m_pOwnerList)
        m_pOwnerList->Remove(this);
    DeleteIniSection();
    StopOnlineUnitThreads();
    if (Disconnect()) {
        FreeLoadedData();
        ResetLoadState();
    }
    delete this;
    return true;
}

bool I_Db::RemoveFromList(I_Db* db) {
    if (!db)
        return true;
    if (CDbList* list = db->m_pOwnerList)
        list->Remove(db);
    db->DeleteIniSection();
    delete db;
    return true;
}

// --- Routes ---

bool I_Db::RouteNameExists(const QString& name) {
    return std::any_of(m_Routes.begin(), m_Routes.end(),
                       [&name](const OwnedPtr<CRoute>& r) { return r->GetName() == name; });
}

bool I_Db::RemoveRoute(CRoute* route) {
    if (!route)
        return false;
    if (route->GetDbId() == -1)
        return true;
    auto it = std::find_if(m_Routes.begin(), m_Routes.end(),
                           [route](const OwnedPtr<CRoute>& r) { return r.get() == route; });
    if (it == m_Routes.end() || !DeleteRoute(route))
        return false;
    m_Routes.erase(it); // destroys the route
    SortRoutes();
    return true;
}

bool I_Db::StoreRoute(CRoute* route) {
    if (!route)
        return false;
    RouteRec rec;
    route->FillRecord(rec);
    if (route->GetDbId() != -1)
        return SaveRoute(rec);
    if (!SaveRoute(rec))
        return false;
    route->SetDbId(rec.Id);
    // The list owns the route from now on.
    m_Routes.push_back(OwnedPtr<CRoute>(route, [](CRoute* p) { delete p; }));
    SortRoutes();
    return true;
}
