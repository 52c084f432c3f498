// The page commands of the ribbon: the graph tab control and its active page arrange, move
// between, print, copy, open and save pages and take the boxes placed on a page. Without the
// tab control or an active page a command does nothing.
#include "app/DbChild.h"

#include "app/tree/DBTree.h"
#include "controls/EditInput.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeProtocol.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "dialogs/tree/TreeProtocolDlg.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/MessageBox.h"

#include <memory>

using platform::ui::RECT;

namespace {

constexpr int kPageSetNameLength = 100;
constexpr int kTemplateNameLength = 17;

} // namespace

void CDBChild::OnPageCmd(uint32_t id) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    switch (id) {
    case 33886:
        tabs->ActivatePreviousPage();
        return;
    case 33887:
        tabs->ActivateNextPage();
        return;
    case 33381:
        tabs->CreateNewPageForTree();
        return;
    case 33379:
    case 33380:
        RunPageSetDialog(id == 33379 ? TreeProtocolDlg::kOpenMode : TreeProtocolDlg::kDeleteMode);
        return;
    default:
        break;
    }
    CTab* page = tabs->GetActiveTab();
    if (!page)
        return;
    // The boxes are placed on the page window's size, by integer division.
    const int w = page->width();
    const int h = page->height();
    switch (id) {
    case 32943:
        page->ArrangeCascade();
        break;
    case 32944:
        page->ArrangeTile();
        break;
    case 32945:
        page->ArrangeRows();
        break;
    case 32946:
        page->ArrangeColumns();
        break;
    case 34351:
        tabs->CopyActivePageToClipboard();
        break;
    case 33385:
        if (KeepOrDropPage(page))
            tabs->ClosePage(page);
        break;
    case 33383:
        if (page->IsUserPage())
            page->AddPage();
        break;
    case 33397:
        if (page->IsUserPage())
            tabs->RenameActivePage();
        break;
    case 33382:
        if (!IsActivePageAutoCreated())
            tabs->PrintActivePage();
        break;
    // A new box goes where no other box or graph lies.
    case 33212:
        page->AddTextBox(page->FreeBoxRect(RECT{w / 20, h / 20, w / 3, h / 4}), nullptr);
        break;
    case 33864:
        page->AddTextBoxNew(page->FreeBoxRect(RECT{w / 20, h / 20, w / 3, h / 4}), nullptr);
        break;
    case 33213:
        page->AddTimeBox(page->FreeBoxRect(RECT{0, 0, 140, 40}), nullptr);
        break;
    case 33350:
        page->AddImageBox(page->FreeBoxRect(RECT{0, 0, 200, 200}), nullptr);
        break;
    case 33777:
        if (CDBTree* tree = GetTree())
            tree->OnCreateMultigraph();
        break;
    default:
        break;
    }
}

void CDBChild::RunPageSetDialog(int mode) {
    TreeProtocolDlg dialog(m_pDb, GetGraphTabCtrl(), mode, this);
    dialog.DoModal();
}

void CDBChild::OnSavePage(uint32_t id) {
    SavePageSet(id, false);
}

CDBChild::PageSaveResult CDBChild::SavePageSet(uint32_t id, bool openOnStart) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!m_pDb || !tabs || !tabs->GetActiveTab())
        return PageSaveResult::kCancelled;
    const bool allPages = id == 34148;
    const bool asTemplate = id == 33525;
    Protocol* built = nullptr;
    tabs->BuildProtocol(built, asTemplate ? 1 : 0, !allPages);
    std::unique_ptr<Protocol> pageSet(built);
    if (!pageSet)
        return PageSaveResult::kCancelled;
    if (openOnStart)
        pageSet->bOpenOnStart = 1;
    const QString& title =
        asTemplate ? g_strTreeProtocol.EditTemplatePageName : g_strTreeProtocol.EditPageName;
    const int limit = asTemplate ? kTemplateNameLength : kPageSetNameLength;
    QString name = pageSet->m_Name;
    if (id != 33392 && !PromptForText(this, title, name, limit))
        return PageSaveResult::kCancelled;
    for (;;) {
        int index = -1;
        Protocol* stored = nullptr;
        if (!FindPageTemplateByName(name, index, stored))
            break;
        const int answer = platform::ui::ShowMessageBox(
            this, FormatString(g_strTreeProtocol.OverwritePageFmt, name), g_strCommon.Warning,
            platform::ui::MB_YESNOCANCEL | platform::ui::MB_ICONQUESTION);
        if (answer == platform::ui::IDCANCEL)
            return PageSaveResult::kCancelled;
        if (answer == platform::ui::IDYES) {
            // The new set keeps the replaced one's place among the pages opened at the start.
            const bool storedOpensOnStart = stored && stored->bOpenOnStart;
            // Nothing is replaced when the old set cannot go.
            if (!m_pDb->RemoveTabTemplate(stored))
                return PageSaveResult::kFailed;
            if (storedOpensOnStart)
                pageSet->bOpenOnStart = 1;
            break;
        }
        if (!PromptForText(this, title, name, limit))
            return PageSaveResult::kCancelled;
    }
    pageSet->m_Name = name;
    pageSet->m_Id = 0;
    if (pageSet->Tabs.GetCount() == 1)
        pageSet->Tabs[0]->Name = name;
    // The database's list owns a set once it is stored.
    if (!m_pDb->StoreTabTemplate(pageSet.get()))
        return PageSaveResult::kFailed;
    pageSet.release();
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (CTab* page = tabs->GetPageAt(i); page == tabs->GetActiveTab() || allPages) {
            TakePageSnapshot(page);
            std::erase(m_keptPages, page);
        }
    return PageSaveResult::kStored;
}
