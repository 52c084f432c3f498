#pragma once

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <cstdint>
#include <functional>
#include <memory>

// The main frame's ribbon: the toolkit's bar with the program's own element classes, the
// favourites right-click menu and the frame's hook before another tab becomes active.

class CMainFrame;
class CRibbonFavorites;
using CRibbonFavTab = CRibbonFavorites;

// The right-clicked element stays highlighted while the favourites menu is open.
class ICMyMFCRibbonButton {
public:
    virtual void SetHighlighted(int on) = 0;
    virtual ~ICMyMFCRibbonButton() = default;
};

class CMyMFCRibbonButton : public platform::ui::RibbonElement, public ICMyMFCRibbonButton {
public:
    CMyMFCRibbonButton(uint32_t id, const QString& text, int smallImage = -1, int largeImage = -1,
                       bool alwaysShowDescription = false);
    void SetHighlighted(int on) override;
    std::unique_ptr<platform::ui::RibbonElement> Clone() const override;

protected:
    CMyMFCRibbonButton(platform::ui::RibbonElementKind kind, uint32_t id, const QString& text, int smallImage,
                       int largeImage);
};

// A drop-down button drawn as one piece: pressed anywhere it opens its menu.
class CRibbonButtonComb : public CMyMFCRibbonButton {
public:
    CRibbonButtonComb(uint32_t id, const QString& text, int smallImage = -1, int largeImage = -1,
                      bool alwaysShowDescription = false);
    std::unique_ptr<platform::ui::RibbonElement> Clone() const override;
};

class CMyMFCRibbonCheckBox : public platform::ui::RibbonElement, public ICMyMFCRibbonButton {
public:
    CMyMFCRibbonCheckBox(uint32_t id, const QString& text);
    void SetHighlighted(int on) override;
    std::unique_ptr<platform::ui::RibbonElement> Clone() const override;
};

// The stock combo box of the ribbon.
class CMFCRibbonComboBox : public platform::ui::RibbonElement {
public:
    CMFCRibbonComboBox(uint32_t id, int width);
};

// What the bar asks of the favourites store for its right-click menu; whoever attaches the
// store gives these (the store's own queries).
struct RibbonFavQueries {
    std::function<bool()> isEnabled;               // the store's enabled flag
    std::function<bool(uint32_t)> containsCommand; // CRibbonFavTab::ContainsCommand
    std::function<bool()> tabExists;               // CRibbonFavTab::FindCategory is not null
};

class CMyMFCRibbonBar : public platform::ui::RibbonBar {
    Q_OBJECT
public:
    static constexpr uint32_t kCmdFavAdd = 34584;
    static constexpr uint32_t kCmdFavRemove = 34586;

    explicit CMyMFCRibbonBar(CMainFrame* owner = nullptr, QWidget* parent = nullptr);
    ~CMyMFCRibbonBar() override;

    CMainFrame* GetOwnerFrame() const { return m_owner; }
    CRibbonFavTab* GetFavTab() const { return m_favTab; }
    // Attaches the store with its queries; a null store changes nothing. Returns the store.
    CRibbonFavTab* SetFavTab(CRibbonFavTab* store, RibbonFavQueries queries);

    // The frame's hook before another tab becomes active; 0 refuses the switch.
    void SetCategoryChangingHook(std::function<int(platform::ui::RibbonCategory*)> hook) {
        m_categoryHook = std::move(hook);
    }
    // Where the chosen favourites command goes (WM_COMMAND to the owner): the command and the
    // element's command number.
    void SetCommandSink(std::function<void(uint32_t id, intptr_t lParam)> sink) {
        m_commandSink = std::move(sink);
    }

    bool SetActiveCategory(platform::ui::RibbonCategory* category, bool forceRestore = false) override;
    bool OnShowRibbonContextMenu(QWidget* window, QPoint globalPos,
                                 platform::ui::RibbonElement* hit) override;

    // Tests choose the menu's answer instead of a real pop-up (0: cancelled); null: the real menu.
    using MenuRunner = std::function<uint32_t(QMenu& menu, QPoint globalPos)>;
    void SetMenuRunnerForTest(MenuRunner runner) { m_menuRunner = std::move(runner); }

private:
    CRibbonFavTab* m_favTab = nullptr;
    CMainFrame* m_owner = nullptr;
    RibbonFavQueries m_favQueries;
    std::function<int(platform::ui::RibbonCategory*)> m_categoryHook;
    std::function<void(uint32_t, intptr_t)> m_commandSink;
    MenuRunner m_menuRunner;
};
