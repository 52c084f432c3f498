#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QTabBar;

namespace platform::ui {
class Dialog;
}

// A page that checks or applies its edits before it is left.
class IInfoTab {
public:
    virtual ~IInfoTab() = default;
    virtual bool CanLeave() = 0;
    // The name the limit pages use.
    bool LeavePage() { return CanLeave(); }
};

// A row of tabs along the top with a page below it: each page a child dialog whose parent
// is the tab control. The current page is shown and initialised again each time it becomes
// current; a page that is an IInfoTab may refuse to be left. The page windows are the
// owner's: the control neither destroys nor hides them when it goes.
class CMyTabCtrl : public platform::ui::Wnd<QWidget> {
public:
    explicit CMyTabCtrl(QWidget* parent = nullptr);
    ~CMyTabCtrl() override;

    void AddPage(const QString& title, platform::ui::Dialog* page);
    // The tabs stay: owners rebuild them with RemoveAllPages and AddPage.
    void RemovePage(platform::ui::Dialog* page);
    void RemoveAllPages();
    void SelectPage(int index);
    void SelectPageByWindow(const platform::ui::Dialog* page);
    // Case-sensitive.
    void SelectPageByTitle(const QString& title);
    bool CanLeaveCurrentPage();
    QString GetCurrentPageTitle() const;
    // Repaints the current page and runs its initialisation again.
    void RefreshCurrentPage();
    bool HasPage(const platform::ui::Dialog* page) const;

    platform::ui::Dialog* GetCurrentPage() const;
    int GetPageCount() const { return int(m_Pages.size()); }
    QTabBar* GetTabBar() const { return m_pTabBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct PageRecord {
        QString title;
        QPointer<platform::ui::Dialog> page;
    };

    int IndexOfPage(const platform::ui::Dialog* page) const;
    bool CurrentPageRefuses();
    // The current page left, the record of the index made current, shown and initialised.
    void SwitchTo(int index);
    void PlaceCurrentPage();
    void LayOutTabBar();
    void OnTabChanged(int index);
    void SetTabQuietly(int index);

    std::vector<std::unique_ptr<PageRecord>> m_Pages;
    PageRecord* m_pCurrent = nullptr;
    QTabBar* m_pTabBar = nullptr;
    int m_nShownTab = -1;
};
