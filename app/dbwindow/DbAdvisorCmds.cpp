// The database window's commands of the assistant Pellan: the condition advisor and the chat
// about the selected machines, the generation of machines into the tree and the chat dialog;
// and what the window offers the advisor as its host.
#include "app/DbChild.h"

#include "advisor/StartAdvisor.h"
#include "advisor/chat/ChatBotDlg.h"
#include "advisor/web/AssistantWindow.h"
#include "app/dbwindow/PellanCreateTreeDlg.h"
#include "app/tree/DBTree.h"
#include "controls/MyTree.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// Names the assistant's parts use elsewhere.
bool IsPellanContextShared() {
    // Only the value 1 counts as shared; every other setting keeps the machines' data out of the
    // chat.
    return GetAiContext(g_UserGlobalSettings) == 1;
}
CWebView2Child* OpenAssistantWebWindow(const QString& title, const QString& url,
                                       const AssistantParams& params) {
    return OpenAssistantWindow(title, url, params);
}

} // namespace

// The result and the list agree: true comes with a non-empty list of machines only, false with an
// empty list after the user has been told. One other item refuses the whole selection, so two
// machines and one point give false.
bool CDBChild::GetSelectedMachines(std::vector<I_DB_TreeItem*>& machines) {
    machines.clear();
    if (m_pTree)
        m_pTree->GetSelectedDbItems(machines);
    // std::all_of is true for an empty range, so without the emptiness test a window with no
    // selection would pass as valid.
    const bool allMachines =
        !machines.empty() && std::all_of(machines.begin(), machines.end(), [](I_DB_TreeItem* item) {
            auto* branch = dynamic_cast<CBranch*>(item);
            return branch && branch->GetType() == BRANCH_MACHINE;
        });
    if (!allMachines) {
        machines.clear();
        ShowMessageBox(this, g_strCommon.Msg_Pellan_SelectMachines, g_strCommon.Error, MB_OK);
    }
    return allMachines;
}

void CDBChild::EditTreeItemProperties(const std::vector<I_DB_TreeItem*>& items) {
    if (!m_pTree)
        return;
    // Items that are not branches are left out without a message, so the tree's editor receives
    // only the branches, in the order given.
    std::vector<CBranch*> branches;
    for (I_DB_TreeItem* item : items)
        if (auto* branch = dynamic_cast<CBranch*>(item))
            branches.push_back(branch);
    m_pTree->EditTreeItems(branches);
}

void CDBChild::SelectTreeItems(const std::vector<I_DB_TreeItem*>& items) {
    if (m_pTree)
        m_pTree->SelectItems(items);
}

void CDBChild::RunAdvisor(const std::vector<I_DB_TreeItem*>& machines) {
    StartAdvisor(*this, machines);
}

void CDBChild::OnPellanAdvisor() {
    std::vector<I_DB_TreeItem*> machines;
    if (GetSelectedMachines(machines))
        RunAdvisor(machines);
}

void CDBChild::OnPellanChat() {
    std::vector<I_DB_TreeItem*> machines;
    if (!GetSelectedMachines(machines))
        return;
    AssistantParams params = MakeAssistantParams(QStringLiteral("orvex_advisor_ai_chat"));
    AddQuestion(params, QStringLiteral("Pellan PRO"));
    // Read once, so that the data attached below and the permission sent with the user always tell
    // the same state.
    const bool shared = IsPellanContextShared();
    if (shared)
        AddData(params, BuildMachinesAiData(m_pDb, machines, machines.size() == 1, {}));
    AddUser(params);
    AddUserAllowedData(params, shared);
    OpenAssistantWebWindow(g_strMenu.Pellan + QStringLiteral(" Pro"), GetAiUrlPro(g_UserGlobalSettings),
                           params);
}

void CDBChild::OnPellanCreateMachines() {
    CPellanCreateTreeDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    CMyTree* tree = GetTreeWindow();
    // Painting is held while the machines are generated, so that the tree does not redraw for each
    // new item. It has to be switched on again on the same widget afterwards, or the tree would
    // stay frozen on screen.
    if (tree)
        tree->setUpdatesEnabled(false);
    GenerateMachines(dialog.Machines(), dialog.Points());
    if (tree) {
        tree->setUpdatesEnabled(true);
        tree->viewport()->update();
    }
}

void CDBChild::OnPellanChatDialog() {
    ChatBotDlg dialog(this);
    dialog.DoModal();
}
