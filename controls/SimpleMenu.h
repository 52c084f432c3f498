#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QMenu;

// The base of the program's popup menus: items appended one by one in call order, the menu
// shown at the mouse cursor, the chosen command posted to the owner as WM_COMMAND.
class CSimpleMenu {
public:
    // The owner is not owned; it receives the chosen command.
    explicit CSimpleMenu(QWidget* owner);
    virtual ~CSimpleMenu();
    CSimpleMenu(const CSimpleMenu&) = delete;
    CSimpleMenu& operator=(const CSimpleMenu&) = delete;

    // Without the with-state flag the item is enabled and unchecked whatever the other two
    // flags say; with it, enabled 0 greys the item and checked checks it. A sub-menu opens
    // from the item, which keeps its own command id.
    bool AppendItem(const QString& text, uint32_t id, int enabled = 1, int withState = 0, int checked = 0,
                    CSimpleMenu* subMenu = nullptr);
    bool AppendSeparator();
    // Shows the menu at the cursor and posts the chosen command (if any) to the owner. True
    // when the menu was shown; false without an owner window.
    bool TrackAtCursor();

    QMenu* GetMenu() const { return m_menu.get(); }
    int GetItemCount() const { return m_count; }

private:
    QPointer<QWidget> m_owner;
    int m_count = 0;
    std::unique_ptr<QMenu> m_menu;
};

// The context menus of the right-click handlers.
class CPopupMenu : public CSimpleMenu {
public:
    using CSimpleMenu::CSimpleMenu;
};

// A sub-menu of a context menu.
class CSubMenu : public CSimpleMenu {
public:
    using CSimpleMenu::CSimpleMenu;
};
