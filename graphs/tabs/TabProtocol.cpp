/*
 * Converts between live tab pages and their stored descriptions. BuildProtocol walks the tabs and
 * gathers what DescribePage returns for each page it accepts, while BuildFromTemplate takes the
 * opposite path and creates a page's boxes and graphs from its template. Item places are
 * percentages of the page's content area, so a description does not depend on the window size it
 * was taken at.
 */
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include "controls/EditInput.h"
#include "core/texts/StrTab.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/MessageBox.h"

#include <memory>

using platform::ui::RECT;

namespace {

constexpr int kNameLength = 17;

// The stored kinds of a page's items.
enum ItemKind : int32_t {
    kText = 0,
    kTime = 1,
    kImage = 2,
    kGraph = 3,
    kMissed = 7,
    kLastMeas = 8,
    kStats = 9,
    kTextNew = 10,
};

// A box with the caption "TODO:" for the stored kinds that are not built.
void ShowTodoBox(const char* word) {
    platform::ui::ShowMessageBox(nullptr, QString::fromLatin1(word), QStringLiteral("TODO:"),
                                 platform::ui::MB_OK | platform::ui::MB_TASKMODAL);
}

} // namespace

ProtocolTab* CGraphTabCtrl::DescribePage(CTab* page, int kindBase) const {
    // The null returned here means "leave this page out"; BuildProtocol skips it and does not
    // count it as described.
    if (!page || page == previewTab || page == plusTab || page->IsSpecialPage())
        return nullptr;
    auto* tab = new ProtocolTab;
    tab->Name = page->title;
    ProtocolTab* stored = page->GetPageTemplate();
    // The type in a stored template wins over the page's own format.
    tab->TabType = stored ? stored->TabType : page->pageFormat;
    tab->PagesNo = page->pageCount;
    for (ITabWnd* window : page->windows) {
        // Set once per window, so a page without windows keeps the type a new ProtocolTab starts
        // with. A kindBase of 1 gives 2, the value BuildFromTemplate tests for a template page. A
        // layout page replaces it with 3 below.
        tab->ProtocolType = kindBase + 1;
        if (std::unique_ptr<ProtocolItem> item = window->CreateProtocolItem())
            tab->Items.Add(item.release());
    }
    if (page->IsLayoutPage()) {
        tab->ProtocolType = 3;
        tab->FilePath = page->GetLayoutPath();
    }
    return tab;
}

void CGraphTabCtrl::BuildProtocol(Protocol*& out, int kindBase, bool activeOnly) {
    auto protocol = std::make_unique<Protocol>();
    QString name;
    int described = 0;
    for (int i = 0; i < GetTabCount(); ++i) {
        CTab* page = GetPageAt(i);
        if (!page || (activeOnly && page != activeTab))
            continue;
        ProtocolTab* tab = DescribePage(page, kindBase);
        if (!tab)
            continue;
        // The first described page with a title names the whole protocol: titles "", "A", "B" give
        // "A".
        if (name.isEmpty())
            name = page->title;
        protocol->Tabs.Add(tab);
        ++described;
    }
    protocol->m_Name = name;
    if (!activeOnly) {
        // With activeOnly an empty protocol is still handed out, and no name is asked for.
        if (described == 0) {
            out = nullptr;
            return;
        }
        if (name.isEmpty()) {
            QString text;
            if (!PromptForText(this, g_strTab.ProtocolName, text, kNameLength)) {
                out = nullptr;
                return;
            }
            protocol->m_Name = text;
            protocol->m_Id = 0;
        }
    }
    // Ownership passes to the caller here; on the early returns above the unique_ptr deletes the
    // protocol.
    out = protocol.release();
}

void CTab::BuildFromTemplate() {
    if (!pageTemplate)
        return;
    isTemplatePage = pageTemplate->ProtocolType == 2;
    RECT content;
    GetScrolledClientRect(content);
    const double w = content.Width();
    const double h = content.Height();
    const int scrolled = vScroll.shown ? vScroll.position : 0;
    std::vector<IGraphWnd*> graphs;
    for (int i = 0; i < pageTemplate->Items.GetCount(); ++i) {
        ProtocolItem* item = pageTemplate->Items[i];
        const int left = int(w * item->x / 100);
        // The width is added to the already truncated left edge: for w = 805, x = 10 and a width
        // of 50, left is 80 and right is int(80 + 402.5) = 482.
        const int right = int(left + w * item->w / 100);
        const int top = int(h * item->y / 100);
        const int bottom = int(top + h * item->h / 100);
        const RECT rect{left, top - scrolled, right, bottom - scrolled};
        switch (item->Type) {
        case kText:
            AddTextBox(rect, item);
            break;
        case kTextNew:
            AddTextBoxNew(rect, item);
            break;
        case kTime:
            AddTimeBox(rect, item);
            break;
        case kImage:
            AddImageBox(rect, item);
            break;
        case kGraph: {
            // A text that does not parse leaves the node at its defaults: an empty window.
            auto params = std::make_unique<GraphParams>();
            params->FromText(item->text);
            IGraphWnd* window = nullptr;
            if (CreateGraphWindow(rect, params, window) && window)
                graphs.push_back(window);
            break;
        }
        case kMissed:
            ShowTodoBox("missed");
            break;
        case kLastMeas:
            ShowTodoBox("lastMeas");
            break;
        case kStats:
            ShowTodoBox("stats");
            break;
        // An unknown kind is passed over, so the remaining items are still built.
        default:
            break;
        }
    }
    // Graphs are started together, after the loop has created every box.
    StartGraphWindows(graphs);
    AlignCursors();
    UpdateTabColor();
}
