#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class CDataCell;
class CGraphPane;
class CTab;
class IDragTarget;
class Protocol;
class ProtocolTab;
class CSimpleMenu;
class QTabBar;

// The tab control of the graph pane: the pages as tabs along its bottom, the four fixed pages
// ("+", preview, notes, current values), the colour dots, the tab context menu and the page
// name dialogs. Pages are child widgets; the shown one covers the page area above the bar.
// The context menu's commands arrive as WM_COMMAND (OnCommand).
class CGraphTabCtrl : public platform::ui::Wnd<QWidget> {
public:
    using COLORREF = ::COLORREF;

    // The context menu's commands.
    static constexpr int ID_TAB_CLOSE = 1;
    static constexpr int ID_TAB_CLOSE_ALL = 2;
    static constexpr int ID_TAB_CLEAR = 4;
    static constexpr int ID_TAB_PRINT = 5;
    static constexpr int ID_TAB_RENAME = 6;
    static constexpr int ID_TAB_PROPERTIES = 7;
    static constexpr int ID_TAB_CLOSE_ALL_REPORTS = 8;
    // The longest page name and description name.
    static constexpr int kMaxPageNameLength = 15;
    static constexpr int kMaxProtocolNameLength = 17;

    explicit CGraphTabCtrl(CGraphPane* pane);
    ~CGraphTabCtrl() override;

    CGraphPane* GetPane() const { return pane; }
    QTabBar* GetTabBar() const { return tabBar; }
    int GetTabCount() const;
    CTab* GetActiveTab() const { return activeTab; }
    CTab* GetPreviewTab() const { return previewTab; }
    CTab* GetPlusTab() const { return plusTab; }
    CTab* GetNotesTab() const { return notesTab; }
    CTab* GetCurrentTab() const { return currentTab; }
    int GetMenuTabIndex() const { return menuTabIndex; }
    // The page area (above the bar) in the control's coordinates.
    QRect GetPageArea() const;

    // ======== Pages ========
    void InsertPage(CTab* page, int position);
    CTab* CreatePageFromTemplate(const QString& title, int position, ProtocolTab* pageTemplate);
    CTab* CreateLayoutPage(const QString& layoutName, int position, bool reportFailure);
    CTab* CreateHtmlPage(const QString& title);
    CTab* CreateScratchPage(const QString& title, int position);
    CTab* CreateNewPage(bool askName, int pageFormat);
    CTab* CreateNewPageForTree();
    void OpenStoredPages(Protocol* protocol);
    // The pages described as a stored description (the caller owns it); null when none.
    void BuildProtocol(Protocol*& out, int kindBase, bool activeOnly);
    // One page as a stored description (the caller owns it); null for the fixed pages.
    ProtocolTab* DescribePage(CTab* page, int kindBase) const;
    void ClosePage(CTab*& page);
    // Every page but the fixed ones; with askHost the host is asked about each first, and a
    // page it keeps ends the closing there (the tab menu's Close All).
    void CloseNonFixedPages(bool askHost = false);
    void ActivatePageIndex(int index);
    void ActivatePage(CTab* page);
    bool HasPage(CTab* page) const;
    int GetPageIndex(CTab* page) const;
    int GetActivePageIndex() const;
    CTab* GetPageAt(int index) const;
    CTab* FindPageByTitle(const QString& title) const;
    bool PageTitleExists(const QString& title) const;
    int CountPagesTitled(const QString& prefix) const;
    void SetPageTitle(CTab* page, const QString& title);
    void RenameActivePage();
    void ShowPreviewPage();
    void ShowNotesPage();
    void ShowCurrentPage();
    void ClosePreviewPage();
    void CloseNotesPage();
    void CloseCurrentPage();
    void ActivateNextPage();
    void ActivatePreviousPage();
    void FocusActiveGraph();
    void SetPageColor(int index, COLORREF color);
    void ClearScratchPages();
    // Closes the summary's pages only; the pages a user made stay.
    void CloseScratchPages();
    void CloseEmptyScratchPages();
    void ActivateFirstScratchPage();
    int GetPlusTabIndex() const;
    void ShowPage(CTab* page);
    // Every page's colour dot again.
    void UpdateAllTabPages();
    // The context menu's entries for the tab; false where the tab has no menu.
    bool FillTabMenu(CSimpleMenu& menu, int index);
    // The smallest free default name of the format's pattern.
    QString GetDefaultPageName(int pageFormat) const;

    // ======== Graph windows of every page ========
    void RebuildAllGraphs(int reload, int resetScales);
    void RebuildGraphsOfCell(CDataCell* cell);
    bool RefreshAllGraphs();
    void ResetAllGraphViews();
    bool SaveViewOfCell(CDataCell* cell);
    void RemoveWindowsOfCell(CDataCell* cell, bool keepView);
    bool CopyActivePageToClipboard();

    // ======== Printing ========
    // The whole print job of the active page.
    void PrintActivePage();

    // ======== Other names ========
    CTab* AddNumberedTab(bool askName, int pageFormat) { return CreateNewPage(askName, pageFormat); }
    void ClearSummaryTabs() { ClearScratchPages(); }
    void CloseSummaryTabs() { CloseScratchPages(); }
    void RemoveEmptySummaryTabs() { CloseEmptyScratchPages(); }
    void SelectFirstSummaryTab() { ActivateFirstScratchPage(); }
    CTab* CreateTab(const QString& title, int position) { return CreateScratchPage(title, position); }
    int GetAddTabIndex() const { return GetPlusTabIndex(); }
    void EnsurePreviewTab() { ShowPreviewPage(); }
    void RemovePreviewTab() { ClosePreviewPage(); }
    CTab* FindTabByName(const QString& title) const { return FindPageByTitle(title); }
    void RemoveCellGraphs(CDataCell* cell, bool keepView) { RemoveWindowsOfCell(cell, keepView); }
    void SetTabSeverityMark(int index, COLORREF color) { SetPageColor(index, color); }
    void SelectTab(int index) { ActivatePageIndex(index); }
    void SelectTab(CTab* page) { ActivatePage(page); }
    CTab* AddHtmlTab(const QString& title) { return CreateHtmlPage(title); }
    CTab* CreateDvTab(const QString& layoutName, int position, bool reportFailure) {
        return CreateLayoutPage(layoutName, position, reportFailure);
    }
    void SetTabAlarmColor(CTab* page, COLORREF color);
    void SetTabCaption(CTab* page, const QString& text) { SetPageTitle(page, text); }
    void ReloadGraphs(int reload, int resetScales) { RebuildAllGraphs(reload, resetScales); }

protected:
    int OnCreate() override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The presses on the bar, by tab index.
    void OnTabLeftClick(int index);
    void OnTabMiddleClick(int index);
    void OnTabRightClick(int index);
    // A page closed from the bar: the host may keep a user's page with unsaved changes (the
    // question Save, Discard, Cancel); true when it may go.
    bool HostLetsPageGo(CTab* page);
    void ShowTabMenu();
    // The label of a page: its title, with the template mark.
    QString PageLabel(CTab* page, bool renamed) const;
    // Hides the pages that are not shown and places the shown one.
    void PlacePages();

    CGraphPane* pane = nullptr;
    QTabBar* tabBar = nullptr;
    // The pages in tab order (the bar's tabs follow it).
    std::vector<CTab*> tabs;
    CTab* activeTab = nullptr;
    CTab* previewTab = nullptr;
    CTab* plusTab = nullptr;
    CTab* notesTab = nullptr;
    CTab* currentTab = nullptr;
    std::set<CTab*> pages;
    int menuTabIndex = -1;
    // Takes cells dropped on the "+" tab's label: the "+" page itself is never shown.
    std::unique_ptr<IDragTarget> plusLabelTarget;
};
