/*
 * Carries command ids from buttons, menu actions and shortcuts to the first handler along a route
 * of targets, and carries the state given by the targets' rules back to the widgets. Clicks and
 * triggered actions go through PostDispatch and run later from the event loop, while a shortcut
 * calls Dispatch at once. Dispatch and QueryState build the route anew at each call, so a change
 * of the active child needs no registration. Bound buttons and shortcuts are held by QPointer,
 * since others may destroy them.
 */
#include "platform/ui/CmdRouter.h"

#include "platform/ui/App.h"
#include "platform/ui/Mdi.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace platform::ui {

namespace {

const char* const kCommandProperty = "orvexCommandId";
const char* const kBoundProperty = "orvexCommandBound";
const QString kRadioGroupName = QStringLiteral("orvexRadioGroup");

// Walks from the class's own table to its bases and returns the first match, so a wide range in
// the derived table hides an exact id in the base. Both ends of a range count: 33452 to 33502
// takes 33502 but not 33503.
template <class Entry> const Entry* FindIn(const CmdMap* map, uint32_t id, std::vector<Entry> CmdMap::*list) {
    for (; map; map = map->base)
        for (const Entry& entry : map->*list)
            if (id >= entry.first && id <= entry.last)
                return &entry;
    return nullptr;
}

} // namespace

const CmdEntry* CmdMap::FindEntry(uint32_t id) const {
    return FindIn(this, id, &CmdMap::entries);
}

const CmdUpdateEntry* CmdMap::FindUpdate(uint32_t id) const {
    return FindIn(this, id, &CmdMap::updates);
}

const CmdMap* CmdTarget::GetThisCmdMap() {
    static const CmdMap map;
    return &map;
}

bool CmdTarget::RunCmdHandler(uint32_t id, intptr_t lParam) {
    const CmdEntry* entry = GetCmdMap()->FindEntry(id);
    if (!entry)
        return false;
    entry->handler(*this, id, lParam);
    return true;
}

bool CmdTarget::HasCmdHandler(uint32_t id) const {
    return GetCmdMap()->FindEntry(id) != nullptr;
}

bool CmdTarget::RunCmdUpdate(CmdUI& ui) {
    const CmdUpdateEntry* entry = GetCmdMap()->FindUpdate(ui.GetID());
    if (!entry)
        return false;
    entry->rule(*this, ui);
    return true;
}

std::vector<Accelerator> DefaultAccelerators() {
    return {{QKeySequence(Qt::Key_F1), ID_HELP_COMMAND}};
}

CmdRouter::CmdRouter(MdiFrame& frame) : QObject(&frame), m_frame(frame), m_timer(new QTimer(this)) {
    m_timer->setInterval(kUpdateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Nothing of a hidden frame is seen.
        if (m_frame.isVisible())
            UpdateCmdUI(CmdUpdateReason::Timer);
    });
    m_timer->start();
    connect(&m_frame, &MdiFrame::activeChildChanged, this,
            [this] { UpdateCmdUI(CmdUpdateReason::ActiveChildChanged); });
    for (const Accelerator& accelerator : DefaultAccelerators())
        AddAccelerator(accelerator.key, accelerator.id);
}

CmdRouter::~CmdRouter() = default;

CmdTarget* CmdRouter::FrameTarget() const {
    return dynamic_cast<CmdTarget*>(&m_frame);
}

CmdTarget* CmdRouter::ChildTarget() const {
    return dynamic_cast<CmdTarget*>(m_frame.GetMdiArea()->currentSubWindow());
}

CmdTarget* CmdRouter::AppTarget() const {
    // The flag tells a target set to null, which takes the application off the route, from one
    // never set.
    return m_appSet ? m_appTarget : dynamic_cast<CmdTarget*>(App::Instance());
}

// With a child the order is child, application, frame, application; without one it is frame,
// application. So the application's entry goes before the frame's for the same id only while a
// child is current.
std::vector<CmdTarget*> CmdRouter::Route() const {
    std::vector<CmdTarget*> route;
    CmdTarget* app = AppTarget();
    if (CmdTarget* child = ChildTarget()) {
        route.push_back(child);
        if (app)
            route.push_back(app);
    }
    if (CmdTarget* frame = FrameTarget())
        route.push_back(frame);
    if (app)
        route.push_back(app);
    return route;
}

CmdUI CmdRouter::QueryState(uint32_t id) {
    CmdUI ui(id);
    const std::vector<CmdTarget*> route = Route();
    for (CmdTarget* target : route)
        if (target->RunCmdUpdate(ui)) {
            if (!ui.m_enableCalled)
                ui.m_enabled = true;
            return ui;
        }
    ui.m_enabled = std::any_of(route.begin(), route.end(),
                               [id](const CmdTarget* target) { return target->HasCmdHandler(id); });
    return ui;
}

bool CmdRouter::Dispatch(uint32_t id, intptr_t lParam) {
    QPointer<CmdRouter> self(this);
    bool handled = false;
    CmdTarget* frame = FrameTarget();
    if (frame && frame->OnCommandHook(id, lParam)) {
        handled = true;
    } else {
        // Only a rule that disabled the command refuses it: a command without a rule may
        // still be taken by the child's hook.
        CmdUI test(id);
        // The rule runs again at dispatch, because the state last shown may be older than what the
        // rule would say now.
        for (CmdTarget* target : Route())
            if (target->RunCmdUpdate(test))
                break;
        if (test.m_enableCalled && !test.m_enabled)
            return false;

        CmdTarget* child = ChildTarget();
        if (child && child->OnCommandHook(id, lParam)) {
            handled = true;
        } else {
            // The walk ends at the handler that ran, so no target is touched after a command that
            // may have destroyed it.
            for (CmdTarget* target : Route())
                if (target->RunCmdHandler(id, lParam)) {
                    handled = true;
                    break;
                }
        }
    }
    // The command may have closed the frame and this router with it.
    if (self)
        UpdateCmdUI(CmdUpdateReason::AfterCommand);
    return handled;
}

void CmdRouter::PostDispatch(uint32_t id, intptr_t lParam) {
    // The router is the context object, so a posted command is dropped if the router is destroyed
    // before the event loop runs it. After 16 tries the command runs even with a pop-up still
    // open.
    QMetaObject::invokeMethod(
        this,
        [this, id, lParam] {
            // A pop-up that closing refuses would keep us here for ever.
            for (int i = 0; i < 16; ++i) {
                QWidget* popup = QApplication::activePopupWidget();
                if (!popup)
                    break;
                popup->close();
            }
            Dispatch(id, lParam);
        },
        Qt::QueuedConnection);
}

void CmdRouter::UpdateCmdUI(CmdUpdateReason reason) {
    QPointer<CmdRouter> self(this);
    std::erase_if(m_buttons, [](const auto& bound) { return bound.first.isNull(); });
    // The loop runs over a copy because a rule may bind another button and so move the vector's
    // storage; each QPointer is tested at its turn because a rule may have destroyed the button.
    const auto buttons = m_buttons;
    for (const auto& [button, id] : buttons)
        if (button)
            ApplyState(button, QueryState(id));
    if (self && m_updateHook)
        m_updateHook(reason);
}

void CmdRouter::ApplyState(QAction* action, const CmdUI& ui) {
    action->setEnabled(ui.IsEnabled());
    // A menu draws a radio mark only for an action of an exclusive group; the optional kind
    // lets the rules leave every action of the group unchecked.
    if (ui.IsRadio() && !action->actionGroup() && action->parent()) {
        // The group is a direct child of the action's parent under a fixed name, so radio actions
        // of one parent share it, while an action already in a group stays there.
        auto* group = action->parent()->findChild<QActionGroup*>(kRadioGroupName, Qt::FindDirectChildrenOnly);
        if (!group) {
            group = new QActionGroup(action->parent());
            group->setObjectName(kRadioGroupName);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        group->addAction(action);
    }
    if (ui.GetCheck()) {
        // setChecked has no effect on an action that is not checkable, so this comes first. It
        // emits toggled but not triggered, so applying a state does not dispatch. An indeterminate
        // 2 shows as checked.
        action->setCheckable(true);
        action->setChecked(*ui.GetCheck() != 0);
    } else if (action->isCheckable()) {
        action->setChecked(false);
    }
    if (ui.GetText())
        action->setText(*ui.GetText());
}

void CmdRouter::ApplyState(QAbstractButton* button, const CmdUI& ui) {
    // With signals blocked, listeners to toggled do not take an update for a click of the user.
    const QSignalBlocker blocker(button);
    button->setEnabled(ui.IsEnabled());
    const int check = ui.GetCheck().value_or(0);
    auto* box = qobject_cast<QCheckBox*>(button);
    if (box && check == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else if (button->isCheckable()) {
        button->setChecked(check != 0);
    }
    if (ui.GetText())
        button->setText(*ui.GetText());
}

void CmdRouter::BindButton(QAbstractButton* button, uint32_t id) {
    m_buttons.emplace_back(button, id);
    // The click toggled a checkable button; it shows the rule's state again until the
    // update after the command.
    connect(button, &QAbstractButton::clicked, this, [this, button, id] {
        ApplyState(button, QueryState(id));
        PostDispatch(id);
    });
    ApplyState(button, QueryState(id));
}

void CmdRouter::SetActionCommand(QAction* action, uint32_t id) {
    // An invalid QVariant removes the property, and reading a missing one gives 0, so 0 stands for
    // "no command" and cannot be a command's id here.
    action->setProperty(kCommandProperty, id ? QVariant(uint(id)) : QVariant());
}

uint32_t CmdRouter::GetActionCommand(const QAction* action) {
    return action->property(kCommandProperty).toUInt();
}

void CmdRouter::AttachMenu(QMenu* menu) {
    // UpdateMenu comes here for its sub-menus at each showing; the mark keeps the slot from being
    // connected twice.
    if (menu->property(kBoundProperty).toBool())
        return;
    menu->setProperty(kBoundProperty, true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

void CmdRouter::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            AttachMenu(sub);
        const uint32_t id = GetActionCommand(action);
        if (!id)
            continue;
        if (!action->property(kBoundProperty).toBool()) {
            action->setProperty(kBoundProperty, true);
            // The action is captured rather than its id, so an id set later is the one dispatched.
            // The mark above keeps one trigger from dispatching twice.
            connect(action, &QAction::triggered, this, [this, action] { OnActionTriggered(action); });
        }
        ApplyState(action, QueryState(id));
    }
    if (m_updateHook)
        m_updateHook(CmdUpdateReason::MenuAboutToShow);
}

void CmdRouter::OnActionTriggered(QAction* action) {
    const uint32_t id = GetActionCommand(action);
    if (!id)
        return;
    // The trigger has already toggled a checkable action; this puts back the rule's state before
    // the command is posted.
    ApplyState(action, QueryState(id));
    PostDispatch(id);
}

QShortcut* CmdRouter::AddAccelerator(const QKeySequence& key, uint32_t id) {
    auto* shortcut = new QShortcut(key, &m_frame);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { Dispatch(id); });
    m_shortcuts.emplace_back(shortcut, id);
    return shortcut;
}

void CmdRouter::SetAccelerators(const std::vector<Accelerator>& accelerators) {
    // The defaults go too, so F1 stays only if the new list has it. A shortcut destroyed elsewhere
    // is null here, and deleting null does nothing.
    for (auto& [shortcut, id] : m_shortcuts)
        delete shortcut.data();
    m_shortcuts.clear();
    for (const Accelerator& accelerator : accelerators)
        AddAccelerator(accelerator.key, accelerator.id);
}

std::vector<Accelerator> CmdRouter::GetAccelerators() const {
    std::vector<Accelerator> accelerators;
    for (const auto& [shortcut, id] : m_shortcuts)
        if (shortcut)
            accelerators.push_back({shortcut->key(), id});
    return accelerators;
}

} // namespace platform::ui
