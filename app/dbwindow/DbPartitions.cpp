// The partition watch of the database window: a newer partition of an online server
// database is offered once it appears, and opened in a window of its own.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/dbtools/OpenDbDlg.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

using namespace platform::ui;

namespace {

std::vector<DbPartition> ToPartitions(const std::vector<PartitionEntry>& entries) {
    std::vector<DbPartition> partitions;
    partitions.reserve(entries.size());
    for (const PartitionEntry& entry : entries)
        partitions.push_back({entry.name, entry.time});
    return partitions;
}

// The connection's own list comes first and the application's list is the fallback. Without an
// application object the result is null, which the caller has to check.
CDbList* DatabaseListOf(I_Db* db) {
    if (CDbList* list = db->GetOwnerList())
        return list;
    CPallixApp* app = GetPallixApp();
    return app ? app->GetDbList() : nullptr;
}

} // namespace

void CDBChild::StartPartitionWatch() {
    if (!m_pDb || !g_UserGlobalSettings.IsPartitioningEnabled() || !m_pDb->SupportsDatabaseList() ||
        !m_pDb->IsPartitioned())
        return;
    int32_t seconds = 30;
    g_UserGlobalSettings.GetPartDbRefresh(seconds);
    if (SetTimer(kPartitionTimerId, seconds * 1000))
        m_nPartTimer = kPartitionTimerId;
    // This snapshot is the baseline for OnPartitionTimer, which offers only a partition newer than
    // the ones recorded here.
    std::vector<PartitionEntry> entries;
    m_pDb->ListPartitionDatabases(entries);
    m_partitions = ToPartitions(entries);
}

void CDBChild::OnPartitionTimer() {
    if (!m_pDb)
        return;
    std::vector<PartitionEntry> entries;
    if (!m_pDb->ListPartitionDatabases(entries))
        return;
    const PartitionEntry* newest = nullptr;
    for (const PartitionEntry& entry : entries)
        if (!newest || entry.time > newest->time)
            newest = &entry;
    // Starting at the lowest double makes an empty snapshot older than a normal listed time. With
    // known orders 3 and 5, a newest time of 5 is ignored and 7 is offered.
    double known = -DBL_MAX;
    for (const DbPartition& partition : m_partitions)
        known = std::max(known, partition.order);
    if (!newest || newest->time <= known)
        return;

    // The message box runs its own message loop, so a live timer would call this handler again and
    // stack up further questions.
    KillTimer(kPartitionTimerId);
    m_nPartTimer = 0;
    const QString name = newest->name;
    const QString question = FormatString(g_strCommon.NewOnlineFoundFmt, name);
    if (ShowMessageBox(this, question, g_strCommon.Info, MB_YESNO) != IDYES) {
        // After a No the listed partitions count as known, so the declined one is not offered
        // again. The watch has to be restarted because its timer was stopped above.
        m_partitions = ToPartitions(entries);
        StartPartitionWatch();
        return;
    }
    CDbList* list = DatabaseListOf(m_pDb);
    I_Db* target = nullptr;
    if (list) {
        list->ReloadFromIni();
        target = list->FindByName(name);
    }
    // The current connection is cloned only if the reloaded list has no such name. A clone call
    // that succeeds but yields no object counts as a failure.
    if (!target && (!m_pDb->CloneForDatabase(name, target) || !target))
        target = nullptr;
    if (!target) {
        ShowMessageBox(this, QStringLiteral("Err Attach DB"), g_strCommon.Error, MB_OK | MB_ICONWARNING);
        return;
    }
    COpenDbDlg owner(GetMainFrame());
    // The close is posted, not sent, so this handler and its locals finish before the window goes
    // away.
    if (OpenDatabaseWindow(&owner, target, true))
        PostMessage(WM_CLOSE);
}
