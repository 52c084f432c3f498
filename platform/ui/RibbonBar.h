#pragma once

#include "platform/ui/RibbonElement.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;

// The ribbon: a tab row (QTabBar with the shown categories' captions, menu buttons at its right
// end) above the page of the active category; a frame sets it as its menu widget. Pages and
// their images are built when first shown. The bar runs no command itself: clicks go to the
// dispatch handler the frame sets (posted, after open pop-ups have closed), states come from
// the update handler, the right-click menu from the context-menu hook.
//
// Colours come from the look's palette (SetLookPalette), by role: Window/WindowText the tab
// row, Button/ButtonText the page and the active tab, Mid the panel captions'
// background, Highlight/HighlightedText hover, Dark pressed and checked, ToolTipBase and
// ToolTipText the tooltips and key tips.

namespace platform::ui {

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    using DispatchHandler = std::function<void(uint32_t id)>;
    using UpdateHandler = std::function<void(RibbonElement& element)>;
    // window: the widget that got the right-click (a QMenu for a drop-down item); hit: the
    // element under the mouse. True when the click was taken.
    using ContextMenuHook = std::function<bool(QWidget* window, QPoint globalPos, RibbonElement* hit)>;

    // Layout of the page, in pixels.
    static constexpr int kSmallRowHeight = 22;
    static constexpr int kRowsPerColumn = 3;
    // The element's state on its button and check-box widgets, which stay enabled themselves.
    static constexpr const char* kElementEnabledProperty = "elementEnabled";
    static constexpr const char* kElementCheckedProperty = "elementChecked";

    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    // Categories in tab order; index -1 appends. The key tip defaults to none.
    RibbonCategory* AddCategory(const QString& name, int smallStrip, int largeStrip, int index = -1);
    bool RemoveCategory(int index);
    bool MoveCategory(int from, int to);
    int GetCategoryCount() const { return int(m_categories.size()); }
    RibbonCategory* GetCategory(int index) const;
    int GetCategoryIndex(const RibbonCategory* category) const;
    int GetVisibleCategoryCount() const;
    // Hiding the active category activates the first shown one.
    bool ShowCategory(int index, bool show = true);
    RibbonCategory* GetActiveCategory() const { return m_active; }
    // Activates a shown category; false for a hidden or foreign one. The tab row calls it for
    // a click, so an override can refuse the switch.
    virtual bool SetActiveCategory(RibbonCategory* category, bool forceRestore = false);

    // Elements at the right end of the tab row (menu buttons such as "Style"); owned.
    RibbonElement* AddToTabs(std::unique_ptr<RibbonElement> element);
    int GetTabElementCount() const { return int(m_tabElements.size()); }
    RibbonElement* GetTabElement(int index) const;

    // The first element with the id in every category (hidden ones too), then the tab row;
    // sub-items included.
    RibbonElement* FindByID(uint32_t id) const;
    // Every element with the id, in the same order.
    std::vector<RibbonElement*> FindAllByID(uint32_t id) const;

    // Builds the active page again where its panels or elements changed since it was built,
    // and lays it out (collapsing panels from the right when it is wider than the bar); other
    // pages are built again when next shown.
    void RecalcLayout();

    void SetDispatchHandler(DispatchHandler handler) { m_dispatch = std::move(handler); }
    void SetUpdateHandler(UpdateHandler handler) { m_update = std::move(handler); }
    void SetContextMenuHook(ContextMenuHook hook) { m_contextMenuHook = std::move(hook); }
    // Calls the hook; without one nothing is shown and the click is taken.
    virtual bool OnShowRibbonContextMenu(QWidget* window, QPoint globalPos, RibbonElement* hit);

    // Asks the update handler for the tab row's elements and those of the active page (and
    // of an open collapsed panel).
    void UpdateVisibleElements();
    // Asks the update handler for one element.
    void UpdateElement(RibbonElement& element);

    // Tooltips show an element's tooltip text (else its text) only while on.
    void EnableToolTips(bool on) { m_toolTips = on; }
    bool AreToolTipsEnabled() const { return m_toolTips; }
    // Key tips: Alt shows each shown tab's key tip, typing one activates its tab, Esc or a
    // click ends the mode.
    void EnableKeyTips(bool on);
    bool IsKeyTipMode() const { return m_keyTipMode; }
    void EndKeyTipMode();

    void SetLookPalette(const QPalette& palette);
    const QPalette& GetLookPalette() const { return m_look; }

    // Closes the drop-down menu (and the menus it opened from) that a context menu was shown
    // for; nothing for another widget.
    static void CloseDropDown(QWidget* window);

    QTabBar* GetTabBar() const { return m_tabBar; }
    // The widget that shows the category's page, null until it was first shown.
    QWidget* GetPageWidget(const RibbonCategory* category) const;

    // Called by the model.
    void SyncElementViews(RibbonElement& element);
    void CategoryChanged(RibbonCategory& category);
    void CategoryRenamed(RibbonCategory& category);

    // Posts the command to the dispatch handler; it runs once no pop-up is open.
    void PostCommand(uint32_t id);

signals:
    void activeCategoryChanged(platform::ui::RibbonCategory* category);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The ribbon has no stock menu: a right-click on it never reaches the frame.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ActivateCategory(RibbonCategory* category);
    void RebuildTabs();
    QWidget* EnsurePage(RibbonCategory* category);
    void DropPage(RibbonCategory* category);
    QWidget* BuildPanelWidget(RibbonPanel& panel, QWidget* parent);
    QWidget* BuildElementWidget(RibbonElement& element, const RibbonCategory* category, QWidget* parent);
    void SyncView(RibbonElement& element, QObject* view);
    void FillMenu(QMenu* menu, RibbonElement& parent);
    void ApplyCollapse();
    void ClosePanelPopupOf(QWidget* widget);
    void OpenCollapsedPanel(RibbonPanel& panel, QWidget* button);
    void WrapPanelContent(QWidget* popup, int width);
    void ScheduleRelayout();
    void RunPosted(uint32_t id, int tries);
    void StartKeyTipMode();
    void KeyTipTyped(const QString& digit);
    void ApplyLookToWidget(QWidget* widget, QPalette::ColorRole background, QPalette::ColorRole text);
    bool HandleToolTip(QObject* watched, QEvent* event);
    void WatchWidget(QWidget* widget);
    bool IsOwnObject(const QObject* object) const;

    std::vector<std::unique_ptr<RibbonCategory>> m_categories;
    std::vector<std::unique_ptr<RibbonElement>> m_tabElements;
    std::vector<RibbonCategory*> m_tabCategories; // the shown ones, in tab order
    RibbonCategory* m_active = nullptr;

    QWidget* m_tabRow = nullptr;
    QTabBar* m_tabBar = nullptr;
    QWidget* m_tabButtons = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::map<const RibbonCategory*, QPointer<QWidget>> m_pages;
    struct PanelViews {
        QPointer<QWidget> expanded;
        QPointer<QWidget> collapsed;
    };
    std::map<const RibbonCategory*, std::vector<PanelViews>> m_panelViews;
    QPointer<QWidget> m_openPanelPopup;
    RibbonPanel* m_openPanel = nullptr;
    bool m_syncingTabs = false;
    bool m_relayoutPending = false;
    bool m_activeDirty = false; // the active page shows an older model

    DispatchHandler m_dispatch;
    UpdateHandler m_update;
    ContextMenuHook m_contextMenuHook;

    bool m_toolTips = false;
    bool m_keyTips = false;
    bool m_keyTipMode = false;
    bool m_altAlone = false;
    QString m_keyTipTyped;
    QTimer* m_keyTipTimer = nullptr;
    std::vector<QPointer<QLabel>> m_keyTipLabels;
    QPalette m_look;
};

} // namespace platform::ui
