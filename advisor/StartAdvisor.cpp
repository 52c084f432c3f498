/*
 * Takes the user from the selected machines to the end of an advisor run. If machines are still
 * pending for the database, Yes puts them in place of the selection, No clears the record and
 * Cancel stops; the date dialog and the advisor dialog follow.
 */
#include "advisor/StartAdvisor.h"

#include "advisor/AdvisorDlg.h"
#include "advisor/AdvisorPending.h"
#include "advisor/DateEditDlg.h"
#include "controls/AdvisorHost.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

void StartAdvisor(IAdvisorHost& host, std::vector<I_DB_TreeItem*> machines) {
    I_Db* db = host.GetAdvisorDb();
    if (!db)
        return;
    const QString name = db->GetName();
    const std::vector<int32_t> pending = AdvisorPending::Get(name);
    if (!pending.empty()) {
        const int answer = ShowMessageBox(nullptr, g_strPellan.ContinueInteruptedAnalysis, g_strCommon.Title,
                                          uint32_t(MB_YESNOCANCEL));
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            machines.clear();
            {
                std::unique_lock lock = db->LockTree();
                // The stored ids are looked up anew under the tree lock; one that no longer leads
                // to a machine is skipped.
                for (int32_t id : pending)
                    if (CBranch* item = db->FindTreeItem(id); item && item->IsMachine())
                        machines.push_back(item);
            }
            host.SelectTreeItems(machines);
        } else {
            AdvisorPending::Clear(name);
        }
    }
    QWidget* parent = host.GetAdvisorParent();
    AdvisorDateChoice choice;
    {
        DateEditDlg date(parent);
        if (date.DoModal() == IDCANCEL)
            return;
        choice = date.GetChoice();
    }
    std::vector<I_DB_TreeItem*> missing;
    {
        CAdvisorDlg advisor(db, machines, choice, parent);
        advisor.Run();
        // Copied out before the dialog is destroyed, and after Run has joined the worker.
        missing = advisor.missingLimits;
    }
    if (!missing.empty())
        host.EditItemProperties(missing);
}
