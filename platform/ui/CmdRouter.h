#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QShortcut;
class QTimer;

namespace platform::ui {

class MdiFrame;

// The state an update rule gives a command. Unless the rule calls Enable, the command stays
// enabled; whether it did is kept, so that a caller can tell "enabled" from "left alone".
class CmdUI {
public:
    explicit CmdUI(uint32_t id) : m_nID(id) {}

    uint32_t GetID() const { return m_nID; }

    void Enable(bool on = true) {
        m_enabled = on;
        m_enableCalled = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) {
        m_check = check < 0 || check > 2 ? 1 : check;
        m_radio = false;
    }
    // A check drawn as a radio mark.
    void SetRadio(bool on = true) {
        m_check = on ? 1 : 0;
        m_radio = true;
    }
    void SetText(const QString& text) { m_text = text; }

    bool WasEnableCalled() const { return m_enableCalled; }
    bool IsEnabled() const { return m_enabled; }
    // Unset while the rule said nothing about the check.
    std::optional<int> GetCheck() const { return m_check; }
    bool IsRadio() const { return m_radio; }
    const std::optional<QString>& GetText() const { return m_text; }

private:
    friend class CmdRouter;

    uint32_t m_nID;
    bool m_enabled = true;
    bool m_enableCalled = false;
    std::optional<int> m_check;
    bool m_radio = false;
    std::optional<QString> m_text;
};

class CmdTarget;

// One handler entry: a command id or an id range, run with the id and the sender's second
// parameter (0 where the sender gives none).
struct CmdEntry {
    uint32_t first = 0;
    uint32_t last = 0;
    std::function<void(CmdTarget&, uint32_t id, intptr_t lParam)> handler;
};

// One update rule: a command id or an id range.
struct CmdUpdateEntry {
    uint32_t first = 0;
    uint32_t last = 0;
    std::function<void(CmdTarget&, CmdUI&)> rule;
};

// A class's command table: its own entries in order, then its base class's table. The first
// entry that matches wins, so a derived class's entry hides its base's and a repeated id
// runs its first entry.
struct CmdMap {
    const CmdMap* base = nullptr;
    std::vector<CmdEntry> entries;
    std::vector<CmdUpdateEntry> updates;

    const CmdEntry* FindEntry(uint32_t id) const;
    const CmdUpdateEntry* FindUpdate(uint32_t id) const;
};

// Anything that takes commands: the application, the frame, an MDI child, a dialog. Mix it
// into the class and give it a table with DECLARE_CMD_MAP / BEGIN_CMD_MAP.
class CmdTarget {
public:
    virtual ~CmdTarget() = default;

    static const CmdMap* GetThisCmdMap();
    virtual const CmdMap* GetCmdMap() const { return GetThisCmdMap(); }

    // Runs before the table when the target is the frame or the active child: true when the
    // hook handled the command. A command only a hook handles needs an update rule that
    // enables it, since the router cannot ask a hook whether it would handle an id.
    virtual bool OnCommandHook(uint32_t id, intptr_t lParam) {
        (void)id;
        (void)lParam;
        return false;
    }

    // The table's first handler of the id; false when there is none.
    bool RunCmdHandler(uint32_t id, intptr_t lParam);
    bool HasCmdHandler(uint32_t id) const;
    // The table's first rule of the id; false when there is none.
    bool RunCmdUpdate(CmdUI& ui);
};

// When an update of the command states runs; the frame's hooks are told which.
enum class CmdUpdateReason {
    Timer,           // the frame's 250 ms timer
    MenuAboutToShow, // a drop-down or menu is about to show (its items)
    AfterCommand,    // a command was dispatched
    ActiveChildChanged,
    Explicit, // UpdateCmdUI called by the program
};

// A frame's key (QShortcut, window-wide) and the command it dispatches.
struct Accelerator {
    QKeySequence key;
    uint32_t id = 0;
};

// The frame's accelerators before the keyboard customisation adds its own: F1 is help.
inline constexpr uint32_t ID_HELP_COMMAND = 33314;
std::vector<Accelerator> DefaultAccelerators();

// The command router of an MDI frame. Dispatch goes:
//   1. the frame's OnCommandHook (it may handle the command and stop);
//   2. the disabled test: the first update rule along the route runs now, and a command it
//      disabled is not run;
//   3. the active child (QMdiArea::currentSubWindow): its hook, its table, the application's;
//   4. the frame's table;
//   5. the application's table.
// The first handler found runs. Updates walk the same route for rules: the first rule found
// decides; one that did not call Enable leaves the command enabled; with no rule, a command
// is enabled exactly when a handler exists on the route.
// The frame and the application are the frame object and App::Instance() where they are
// CmdTargets; the child is the active sub-window where it is one.
class CmdRouter : public QObject {
    Q_OBJECT
public:
    // The router is a child of the frame; it starts the 250 ms update timer and installs
    // DefaultAccelerators().
    explicit CmdRouter(MdiFrame& frame);
    ~CmdRouter() override;

    // The application's table; by default App::Instance() where it is a CmdTarget.
    void SetApplicationTarget(CmdTarget* target) {
        m_appTarget = target;
        m_appSet = true;
    }

    // Runs the command now; true when a hook or handler took it. An update (AfterCommand)
    // follows every dispatch that was not refused.
    bool Dispatch(uint32_t id, intptr_t lParam = 0);
    // Dispatches once the event loop is back and every open pop-up has closed, so that a
    // dialog the command opens never sits under a drop-down. The way clicks dispatch.
    void PostDispatch(uint32_t id, intptr_t lParam = 0);

    // The state of the command from the route's rules (see the class comment).
    CmdUI QueryState(uint32_t id);
    bool IsCommandEnabled(uint32_t id) { return QueryState(id).IsEnabled(); }

    // Runs an update: the bound buttons and actions take their states, then the hook runs
    // (the ribbon updates its visible page and tab row, or the menu's items).
    void UpdateCmdUI(CmdUpdateReason reason = CmdUpdateReason::Explicit);
    void SetUpdateHook(std::function<void(CmdUpdateReason)> hook) { m_updateHook = std::move(hook); }
    static constexpr int kUpdateIntervalMs = 250;
    QTimer* GetUpdateTimer() const { return m_timer; }

    // A button that carries a command: a click dispatches it (posted), and the button's
    // enabled and checked state come only from the updates; it never toggles itself.
    void BindButton(QAbstractButton* button, uint32_t id);
    // The actions of the menu that carry a command id (SetActionCommand) take their states
    // when the menu is about to show, also in its sub-menus, and dispatch when triggered.
    void AttachMenu(QMenu* menu);
    // Gives the action its command id (0 removes it).
    static void SetActionCommand(QAction* action, uint32_t id);
    static uint32_t GetActionCommand(const QAction* action);
    // Applies a state to an action or a button.
    static void ApplyState(QAction* action, const CmdUI& ui);
    static void ApplyState(QAbstractButton* button, const CmdUI& ui);

    // A window-wide QShortcut on the frame that dispatches the id.
    QShortcut* AddAccelerator(const QKeySequence& key, uint32_t id);
    // Replaces every accelerator the router added by these.
    void SetAccelerators(const std::vector<Accelerator>& accelerators);
    std::vector<Accelerator> GetAccelerators() const;

private:
    CmdTarget* FrameTarget() const;
    CmdTarget* ChildTarget() const;
    CmdTarget* AppTarget() const;
    // The tables along the route, in order (hooks are not tables).
    std::vector<CmdTarget*> Route() const;
    void UpdateMenu(QMenu* menu);
    void OnActionTriggered(QAction* action);

    MdiFrame& m_frame;
    QTimer* m_timer;
    CmdTarget* m_appTarget = nullptr;
    bool m_appSet = false;
    std::function<void(CmdUpdateReason)> m_updateHook;
    std::vector<std::pair<QPointer<QAbstractButton>, uint32_t>> m_buttons;
    std::vector<std::pair<QPointer<QShortcut>, uint32_t>> m_shortcuts;
};

} // namespace platform::ui

// A class's command table: DECLARE_CMD_MAP() in the class, the rows in the source file:
//     BEGIN_CMD_MAP(CMyFrame, platform::ui::CmdTarget)
//         ON_CMD(57664, OnAppAbout)
//         ON_CMD_RANGE(33452, 33502, OnTemplate)
//         ON_UPDATE_CMD_UI(33320, OnUpdateFilter)
//     END_CMD_MAP()
// A handler is void f(), void f(uint32_t id) or void f(uint32_t id, intptr_t lParam); a rule
// is void f(platform::ui::CmdUI&).
#define DECLARE_CMD_MAP()                                                                                    \
public:                                                                                                      \
    static const ::platform::ui::CmdMap* GetThisCmdMap();                                                    \
    const ::platform::ui::CmdMap* GetCmdMap() const override;

namespace platform::ui::cmd_detail {

template <class T, class Fn> std::function<void(CmdTarget&, uint32_t, intptr_t)> Handler(Fn fn) {
    return [fn](CmdTarget& target, uint32_t id, intptr_t lParam) {
        T& self = dynamic_cast<T&>(target);
        if constexpr (std::is_invocable_v<Fn, T&, uint32_t, intptr_t>)
            (self.*fn)(id, lParam);
        else if constexpr (std::is_invocable_v<Fn, T&, uint32_t>)
            (self.*fn)(id);
        else
            (self.*fn)();
    };
}

template <class T, class Fn> std::function<void(CmdTarget&, CmdUI&)> Rule(Fn fn) {
    return [fn](CmdTarget& target, CmdUI& ui) { (dynamic_cast<T&>(target).*fn)(ui); };
}

} // namespace platform::ui::cmd_detail

#define BEGIN_CMD_MAP(theClass, baseClass)                                                                   \
    const ::platform::ui::CmdMap* theClass::GetCmdMap() const {                                              \
        return GetThisCmdMap();                                                                              \
    }                                                                                                        \
    const ::platform::ui::CmdMap* theClass::GetThisCmdMap() {                                                \
        using ThisClass = theClass;                                                                          \
        static const ::platform::ui::CmdMap map = [] {                                                       \
            ::platform::ui::CmdMap m;                                                                        \
            m.base = baseClass::GetThisCmdMap();

#define ON_CMD_RANGE(firstId, lastId, memberFn)                                                              \
    m.entries.push_back({uint32_t(firstId), uint32_t(lastId),                                                \
                         ::platform::ui::cmd_detail::Handler<ThisClass>(&ThisClass::memberFn)});
#define ON_CMD(id, memberFn) ON_CMD_RANGE(id, id, memberFn)
#define ON_UPDATE_CMD_UI_RANGE(firstId, lastId, memberFn)                                                    \
    m.updates.push_back({uint32_t(firstId), uint32_t(lastId),                                                \
                         ::platform::ui::cmd_detail::Rule<ThisClass>(&ThisClass::memberFn)});
#define ON_UPDATE_CMD_UI(id, memberFn) ON_UPDATE_CMD_UI_RANGE(id, id, memberFn)

#define END_CMD_MAP()                                                                                        \
    return m;                                                                                                \
    }                                                                                                        \
    ();                                                                                                      \
    return &map;                                                                                             \
    }
