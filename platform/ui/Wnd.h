#pragma once

#include "platform/ui/WinTypes.h"

#include <QBasicTimer>
#include <QCloseEvent>
#include <QString>
#include <QTimerEvent>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The window handle of the data layer: opaque there, a handle of this table here.
class HostWindow;

namespace platform::ui {

class WndBase;

// The new control takes the template control's place and the template control is deleted:
// parent, geometry, id, the "controlStyle" property, focus policy, enabled state,
// visibility, stacking and tab order pass over. A window of ours gets its handle and runs
// PreSubclassWindow. Answers the new control; null (and nothing changed) when either is null.
QWidget* ReplaceDialogControl(QWidget* templateControl, QWidget* newControl);
template <class T> T* ReplaceDialogControl(QWidget* templateControl, T* newControl) {
    return static_cast<T*>(ReplaceDialogControl(templateControl, static_cast<QWidget*>(newControl)));
}

// A window handle: an entry in the process's handle table. Entries are never reused, so a
// handle kept after its window is gone finds nothing and work posted to it is dropped.
class HWnd {
public:
    HWnd() = default;
    explicit HWnd(uintptr_t value) : m_value(value) {}

    uintptr_t value() const { return m_value; }
    explicit operator bool() const { return m_value != 0; }
    friend bool operator==(HWnd, HWnd) = default;

private:
    uintptr_t m_value = 0;
};

HostWindow* ToHostWindow(HWnd hwnd);
HWnd FromHostWindow(HostWindow* host);

// Whether the handle names a live window; any thread.
bool IsWindow(HWnd hwnd);
// The window of the handle, or null; GUI thread only.
WndBase* FromHandle(HWnd hwnd);
// The handle of a widget that is a window of ours, else a null handle.
HWnd HandleOf(QWidget* widget);

// Queues the message for the window; any thread. False when the handle names no window.
// Delivered on the GUI thread in the order posted; dropped when the window is gone by then.
bool PostMsg(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Delivers the message now on the GUI thread; from another thread it waits until the
// handler has run. 0 when the handle names no window or no application exists.
intptr_t SendMsg(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// One row of a message map. For WM_COMMAND and WM_NOTIFY a row names the control and the
// notification code; other rows match the message number alone.
struct MessageEntry {
    static constexpr int kAny = 0x7fffffff;

    uint32_t message = 0;
    int code = kAny;
    int id = kAny;
    std::function<intptr_t(WndBase&, uintptr_t, intptr_t)> handler;

    template <class T> static MessageEntry Message(uint32_t message, intptr_t (T::*fn)(uintptr_t, intptr_t)) {
        return {message, kAny, kAny,
                [fn](WndBase& w, uintptr_t wp, intptr_t lp) { return (static_cast<T&>(w).*fn)(wp, lp); }};
    }
    template <class T> static MessageEntry Notify(uint32_t message, int code, int id, void (T::*fn)()) {
        return {message, code, id, [fn](WndBase& w, uintptr_t, intptr_t) {
                    (static_cast<T&>(w).*fn)();
                    return intptr_t(0);
                }};
    }
};

// A class's rows, then its base class's map.
struct MessageMap {
    const MessageMap* base = nullptr;
    std::vector<MessageEntry> entries;
};

// Text of a control as Windows keeps it: a label's, button's, edit's or group box's text,
// an editable combo box's edit text, else the window title.
QString GetWindowTextOf(const QWidget* widget);
void SetWindowTextOf(QWidget* widget, const QString& text);

// What every window of ours has, apart from its Qt class: the handle, the message map, the
// timers by id and the creation and destruction steps.
class WndBase {
public:
    WndBase() = default;
    WndBase(const WndBase&) = delete;
    WndBase& operator=(const WndBase&) = delete;
    virtual ~WndBase();

    virtual QWidget* GetWidget() = 0;
    const QWidget* GetWidget() const { return const_cast<WndBase*>(this)->GetWidget(); }

    // Null until Create (or a dialog's run) and again after DestroyWindow.
    HWnd GetSafeHwnd() const { return m_hwnd; }

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
    // The first matching row, derived classes first; else DefWindowProc.
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // WM_CLOSE closes the window, WM_TIMER runs OnTimer, WM_COPYDATA runs OnCopyData (its
    // lParam a COPYDATASTRUCT*), WM_COMMAND runs OnCommand; the rest gives 0.
    virtual intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return PostMsg(m_hwnd, message, wParam, lParam);
    }
    intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return SendMsg(m_hwnd, message, wParam, lParam);
    }

    // Two-phase creation: parent, rectangle (ignored when empty), WS_ style bits and the
    // control id (the objectName). Runs OnCreate; -1 from it fails the creation.
    bool Create(QWidget* parent, const RECT& rect, uint32_t style, int id);
    // OnDestroy, the child windows' destruction, then the handle is released, the window
    // hidden and PostNcDestroy run. False when there was no window.
    bool DestroyWindow();

    // A descendant whose objectName is the id (direct children first), or null.
    QWidget* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;

    void ShowWindow(int showCommand);
    bool IsWindowVisible() const { return GetWidget()->isVisible(); }
    void EnableWindow(bool enable) { GetWidget()->setEnabled(enable); }
    bool IsWindowEnabled() const { return GetWidget()->isEnabled(); }
    void SetWindowText(const QString& text) { SetWindowTextOf(GetWidget(), text); }
    QString GetWindowText() const { return GetWindowTextOf(GetWidget()); }

    // Starts the timer of the id, or restarts it when it runs. False without a window.
    bool SetTimer(uintptr_t id, int elapseMs);
    // False when no timer of the id runs.
    bool KillTimer(uintptr_t id);

protected:
    virtual int OnCreate() { return 0; }
    // The control has just taken a template control's place (ReplaceDialogControl).
    virtual void PreSubclassWindow() {}
    virtual void OnDestroy() {}
    // Last step of DestroyWindow; a window that owns itself frees itself here (deleteLater).
    virtual void PostNcDestroy() {}
    // The veto on close: false keeps the window open.
    virtual bool CanClose() { return true; }
    virtual void OnTimer(uintptr_t id) { (void)id; }
    // The data of WM_COPYDATA; the answer goes back to the sender.
    virtual bool OnCopyData(uintptr_t dwData, const QByteArray& bytes) {
        (void)dwData;
        (void)bytes;
        return false;
    }
    // WM_COMMAND that no row handled: control id and notification code.
    virtual bool OnCommand(int id, int code) {
        (void)id;
        (void)code;
        return false;
    }

    // Enters the window in the handle table (once).
    void AttachHandle();
    void DetachHandle();
    // For the Qt class's event handlers.
    bool HandleTimerEvent(int qtTimerId);
    bool HandleCloseEvent(QCloseEvent* event);

private:
    friend QWidget* ReplaceDialogControl(QWidget* templateControl, QWidget* newControl);
    void StopTimers();

    HWnd m_hwnd;
    std::map<uintptr_t, QBasicTimer> m_timers;
    bool m_destroying = false;
};

// The mix-in: a Qt widget class with the window behaviour above.
template <class QBase> class Wnd : public QBase, public WndBase {
public:
    using QBase::QBase;
    ~Wnd() override { DetachHandle(); }

    QWidget* GetWidget() override { return this; }
    using WndBase::GetWidget;

protected:
    void timerEvent(QTimerEvent* event) override {
        if (!HandleTimerEvent(event->timerId()))
            QBase::timerEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!HandleCloseEvent(event))
            return;
        QBase::closeEvent(event);
        if (event->isAccepted())
            DestroyWindow();
    }
};

} // namespace platform::ui

// A class's message map: DECLARE_MESSAGE_MAP() in the class, the rows in the source file:
//     BEGIN_MESSAGE_MAP(CMyWnd, platform::ui::Wnd<QWidget>)
//         ON_MESSAGE(WM_USER + 1, OnMyMessage)
//     END_MESSAGE_MAP()
#define DECLARE_MESSAGE_MAP()                                                                                \
public:                                                                                                      \
    static const ::platform::ui::MessageMap* GetThisMessageMap();                                            \
    const ::platform::ui::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const ::platform::ui::MessageMap* theClass::GetMessageMap() const {                                      \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const ::platform::ui::MessageMap* theClass::GetThisMessageMap() {                                        \
        using ThisClass = theClass;                                                                          \
        static const ::platform::ui::MessageMap map {                                                        \
            baseClass::GetThisMessageMap(), {

#define ON_MESSAGE(message, memberFn)                                                                        \
    ::platform::ui::MessageEntry::Message<ThisClass>(message, &ThisClass::memberFn),
#define ON_COMMAND_NOTIFY(code, id, memberFn)                                                                \
    ::platform::ui::MessageEntry::Notify<ThisClass>(::platform::ui::WM_COMMAND, code, id,                    \
                                                    &ThisClass::memberFn),
#define ON_BN_CLICKED(id, memberFn) ON_COMMAND_NOTIFY(::platform::ui::BN_CLICKED, id, memberFn)
#define ON_CBN_SELCHANGE(id, memberFn) ON_COMMAND_NOTIFY(::platform::ui::CBN_SELCHANGE, id, memberFn)
#define ON_EN_CHANGE(id, memberFn) ON_COMMAND_NOTIFY(::platform::ui::EN_CHANGE, id, memberFn)
#define ON_LVN_ITEMCHANGED(id, memberFn)                                                                     \
    ::platform::ui::MessageEntry::Notify<ThisClass>(                                                         \
        ::platform::ui::WM_NOTIFY, ::platform::ui::LVN_ITEMCHANGED, id, &ThisClass::memberFn),

#define END_MESSAGE_MAP()                                                                                    \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    return &map;                                                                                             \
    }
