// Deleting a database and taking it off the database list; both end the object's life.
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/DbQuestion.h"
#include "database/I_Db.h"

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
