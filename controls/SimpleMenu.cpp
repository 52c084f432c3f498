/*
 * Builds a QMenu item by item and turns the user's choice into a posted WM_COMMAND. Each item's
 * action carries its command id, which TrackAtCursor reads back from the action that exec returns.
 * m_count is the next insertion place, so separators count too.
 */
#include "controls/SimpleMenu.h"

#include "platform/ui/CmdRouter.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

using namespace platform::ui;

CSimpleMenu::CSimpleMenu(QWidget* owner) : m_owner(owner), m_menu(std::make_unique<QMenu>()) {}

CSimpleMenu::~CSimpleMenu() = default;

namespace {

// The action at the item count's place, so that items stay in call order.
QAction* ActionAt(QMenu* menu, int position) {
    const QList<QAction*> actions = menu->actions();
    // Null makes insertAction append at the end.
    return position < actions.size() ? actions[position] : nullptr;
}

} // namespace

bool CSimpleMenu::AppendItem(const QString& text, uint32_t id, int enabled, int withState, int checked,
                             CSimpleMenu* subMenu) {
    auto* action = new QAction(text, m_menu.get());
    CmdRouter::SetActionCommand(action, id);
    const bool greyed = withState && !enabled;
    const bool ticked = withState && checked;
    action->setEnabled(!greyed);
    action->setCheckable(ticked);
    action->setChecked(ticked);
    // The action does not own the sub-menu's QMenu, so the CSimpleMenu passed in must outlive its
    // use here.
    if (subMenu)
        action->setMenu(subMenu->GetMenu());
    m_menu->insertAction(ActionAt(m_menu.get(), m_count), action);
    ++m_count;
    return true;
}

bool CSimpleMenu::AppendSeparator() {
    auto* separator = new QAction(m_menu.get());
    separator->setSeparator(true);
    m_menu->insertAction(ActionAt(m_menu.get(), m_count), separator);
    ++m_count;
    return true;
}

bool CSimpleMenu::TrackAtCursor() {
    const HWnd owner = HandleOf(m_owner.data());
    if (!owner)
        return false;
    // Blocks until the menu closes. An action chosen in a sub-menu is returned as well; null means
    // nothing was chosen.
    QAction* chosen = m_menu->exec(QCursor::pos());
    if (chosen && !chosen->menu())
        PostMsg(owner, WM_COMMAND, MAKEWPARAM(int(CmdRouter::GetActionCommand(chosen)), 0), 0);
    return true;
}
