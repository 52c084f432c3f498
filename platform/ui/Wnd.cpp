#include "platform/ui/Wnd.h"

#include "core/gui/PostedMessage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>

#include <atomic>
#include <unordered_map>

namespace platform::ui {
namespace {

QMutex& TableMutex() {
    static QMutex mutex;
    return mutex;
}
std::unordered_map<uintptr_t, WndBase*>& Table() {
    static std::unordered_map<uintptr_t, WndBase*> table;
    return table;
}
std::atomic<uintptr_t> g_nextHandle{1};

// A posted message with the handle it is for.
class WndMessageEvent : public PostedMessageEvent {
public:
    WndMessageEvent(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
        : PostedMessageEvent(message, wParam, lParam), m_hwnd(hwnd) {}
    HWnd hwnd() const {
        Received();
        return m_hwnd;
    }

private:
    HWnd m_hwnd;
};

intptr_t DeliverOnGuiThread(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WndBase* wnd = FromHandle(hwnd);
    return wnd ? wnd->Dispatch(message, wParam, lParam) : 0;
}

// Lives on the GUI thread; every posted message goes through it, so that the window is
// looked up only when the message is delivered and a window that is gone by then is never
// touched.
class MessageDispatcher : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != PostedMessageEvent::EventType())
            return QObject::event(event);
        auto* message = static_cast<WndMessageEvent*>(event);
        DeliverOnGuiThread(message->hwnd(), message->message(), message->wParam(), message->lParam());
        return true;
    }
};

QObject* Dispatcher() {
    static QMutex mutex;
    static QPointer<MessageDispatcher> dispatcher;
    QMutexLocker lock(&mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!dispatcher) {
        auto* created = new MessageDispatcher;
        created->moveToThread(app->thread());
        QObject::connect(
            app, &QObject::destroyed, created, [created] { delete created; }, Qt::DirectConnection);
        dispatcher = created;
    }
    return dispatcher;
}

bool MatchesRow(const MessageEntry& row, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (row.message != message)
        return false;
    if (message == WM_COMMAND && (row.code != MessageEntry::kAny || row.id != MessageEntry::kAny))
        return (row.code == MessageEntry::kAny || row.code == HIWORD(wParam)) &&
               (row.id == MessageEntry::kAny || row.id == LOWORD(wParam));
    if (message == WM_NOTIFY && (row.code != MessageEntry::kAny || row.id != MessageEntry::kAny)) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header)
            return false;
        return (row.code == MessageEntry::kAny || row.code == header->code) &&
               (row.id == MessageEntry::kAny || uintptr_t(row.id) == header->idFrom);
    }
    return true;
}

} // namespace

HostWindow* ToHostWindow(HWnd hwnd) {
    return reinterpret_cast<HostWindow*>(hwnd.value());
}
HWnd FromHostWindow(HostWindow* host) {
    return HWnd(reinterpret_cast<uintptr_t>(host));
}

bool IsWindow(HWnd hwnd) {
    QMutexLocker lock(&TableMutex());
    return hwnd && Table().count(hwnd.value()) != 0;
}

WndBase* FromHandle(HWnd hwnd) {
    QMutexLocker lock(&TableMutex());
    const auto it = Table().find(hwnd.value());
    return it == Table().end() ? nullptr : it->second;
}

HWnd HandleOf(QWidget* widget) {
    auto* wnd = dynamic_cast<WndBase*>(widget);
    return wnd ? wnd->GetSafeHwnd() : HWnd();
}

bool PostMsg(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsWindow(hwnd))
        return false;
    QObject* dispatcher = Dispatcher();
    if (!dispatcher)
        return false;
    PostedMessageEvent::Post(dispatcher, new WndMessageEvent(hwnd, message, wParam, lParam));
    return true;
}

intptr_t SendMsg(HWnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    QObject* dispatcher = Dispatcher();
    if (!dispatcher || !IsWindow(hwnd))
        return 0;
    if (QThread::currentThread() == dispatcher->thread())
        return DeliverOnGuiThread(hwnd, message, wParam, lParam);
    intptr_t result = 0;
    QMetaObject::invokeMethod(
        dispatcher, [&] { result = DeliverOnGuiThread(hwnd, message, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
}

QString GetWindowTextOf(const QWidget* widget) {
    if (!widget)
        return {};
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->windowTitle();
}

void SetWindowTextOf(QWidget* widget, const QString& text) {
    if (!widget)
        return;
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        widget->setWindowTitle(text);
}

WndBase::~WndBase() {
    DetachHandle();
}

const MessageMap* WndBase::GetThisMessageMap() {
    static const MessageMap map{nullptr, {}};
    return &map;
}

intptr_t WndBase::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base)
        for (const MessageEntry& row : map->entries)
            if (MatchesRow(row, message, wParam, lParam))
                return row.handler(*this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

intptr_t WndBase::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CLOSE:
        GetWidget()->close();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data)
            return 0;
        const QByteArray bytes(static_cast<const char*>(data->lpData), qsizetype(data->cbData));
        return OnCopyData(data->dwData, bytes) ? 1 : 0;
    }
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
    default:
        return 0;
    }
}

bool WndBase::Create(QWidget* parent, const RECT& rect, uint32_t style, int id) {
    QWidget* widget = GetWidget();
    if (m_hwnd)
        return false;
    if (parent != widget->parentWidget()) {
        // A plain widget becomes a child; dialogs, tool windows and the like stay windows.
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Widget || type == Qt::Window)
            widget->setParent(parent);
        else
            widget->setParent(parent, widget->windowFlags());
    }
    if (rect.Width() > 0 || rect.Height() > 0)
        widget->setGeometry(rect.ToQRect());
    if (id != 0)
        widget->setObjectName(QString::number(id));
    widget->setEnabled(!(style & WS_DISABLED));
    AttachHandle();
    if (OnCreate() == -1) {
        DetachHandle();
        return false;
    }
    if (style & WS_VISIBLE)
        widget->show();
    return true;
}

bool WndBase::DestroyWindow() {
    if (!m_hwnd || m_destroying)
        return false;
    m_destroying = true;
    StopTimers();
    OnDestroy();
    for (QWidget* child : GetWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* wnd = dynamic_cast<WndBase*>(child))
            wnd->DestroyWindow();
    DetachHandle();
    GetWidget()->hide();
    m_destroying = false;
    PostNcDestroy();
    return true;
}

QWidget* WndBase::GetDlgItem(int id) const {
    return GetWidget()->findChild<QWidget*>(QString::number(id));
}

int WndBase::GetDlgCtrlID() const {
    bool ok = false;
    const int id = GetWidget()->objectName().toInt(&ok);
    return ok ? id : 0;
}

void WndBase::ShowWindow(int showCommand) {
    QWidget* widget = GetWidget();
    switch (showCommand) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
}

bool WndBase::SetTimer(uintptr_t id, int elapseMs) {
    if (!m_hwnd)
        return false;
    // Precise: a coarse timer may fire up to 5 % early, and a window timer never does.
    m_timers[id].start(elapseMs, Qt::PreciseTimer, GetWidget());
    return true;
}

bool WndBase::KillTimer(uintptr_t id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    const bool running = it->second.isActive();
    m_timers.erase(it);
    return running;
}

void WndBase::StopTimers() {
    m_timers.clear();
}

void WndBase::AttachHandle() {
    if (m_hwnd)
        return;
    m_hwnd = HWnd(g_nextHandle.fetch_add(1));
    QMutexLocker lock(&TableMutex());
    Table()[m_hwnd.value()] = this;
}

void WndBase::DetachHandle() {
    if (!m_hwnd)
        return;
    {
        QMutexLocker lock(&TableMutex());
        Table().erase(m_hwnd.value());
    }
    m_hwnd = HWnd();
    StopTimers();
}

bool WndBase::HandleTimerEvent(int qtTimerId) {
    for (const auto& [id, timer] : m_timers)
        if (timer.timerId() == qtTimerId) {
            // The handler may set or kill timers, so the map is not walked any further.
            const uintptr_t timerId = id;
            Dispatch(WM_TIMER, timerId, 0);
            return true;
        }
    return false;
}

bool WndBase::HandleCloseEvent(QCloseEvent* event) {
    if (m_destroying || CanClose())
        return true;
    event->ignore();
    return false;
}

} // namespace platform::ui
