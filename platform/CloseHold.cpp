#include "platform/CloseHold.h"

#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// The closes held during a wait, carried out when this object's deferred delete comes: that is
// only once control is back in the loop the wait was called from.
class HeldCloses final : public QObject {
public:
    // With cut, the waits stay cut short until the closes are carried out.
    HeldCloses(std::vector<QPointer<QObject>> targets, bool cut) : m_targets(std::move(targets)), m_cut(cut) {
        Pending().push_back(this);
    }
    ~HeldCloses() override {
        std::erase(Pending(), this);
        if (m_cut)
            EndWaitsCut();
    }

    // A window asked to close more than once during waits is closed once.
    static bool IsPending(QObject* target) {
        for (const HeldCloses* held : Pending())
            if (std::find(held->m_targets.begin(), held->m_targets.end(), target) != held->m_targets.end())
                return true;
        return false;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) {
            // Closing one window may close or delete the others. Widgets and windows both
            // have the visible property and the close slot.
            for (const QPointer<QObject>& target : std::exchange(m_targets, {}))
                if (target && target->property("visible").toBool())
                    QMetaObject::invokeMethod(target.data(), "close", Qt::DirectConnection);
        }
        return QObject::event(event);
    }

private:
    static std::vector<HeldCloses*>& Pending() {
        static std::vector<HeldCloses*> pending;
        return pending;
    }

    std::vector<QPointer<QObject>> m_targets;
    bool m_cut = false;
};

// The holds alive now; they live on the GUI thread only.
int g_holds = 0;

// Widgets and windows both name their modality; a plain window's is none (0).
bool IsModal(const QObject* object) {
    const QVariant modality = object->property(object->isWindowType() ? "modality" : "windowModality");
    return modality.isValid() && modality.toInt() != 0;
}

bool Contains(const std::vector<QPointer<QObject>>& list, const QObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

void Remember(std::vector<QPointer<QObject>>& list, QObject* object) {
    if (!Contains(list, object))
        list.emplace_back(object);
}

} // namespace

CloseHold::CloseHold() {
    ++g_holds;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CloseHold::~CloseHold() {
    --g_holds;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // Posted from the waiting code's own level, these wait for the return to its loop.
    for (const QPointer<QObject>& object : m_deletes)
        if (object)
            object->deleteLater();
    std::erase_if(m_closes, [](const QPointer<QObject>& target) {
        return !target || HeldCloses::IsPending(target.data());
    });
    if (m_closes.empty()) {
        if (m_cutAsked)
            EndWaitsCut();
        return;
    }
    (new HeldCloses(std::move(m_closes), m_cutAsked))->deleteLater();
}

void CloseHold::HoldClose(QObject* window) {
    Remember(m_closes, window);
    if (!m_cutAsked) {
        m_cutAsked = true;
        AskWaitsCut();
    }
}

bool CloseHold::Active() {
    return g_holds > 0;
}

bool CloseHold::eventFilter(QObject* watched, QEvent* event) {
    const bool window = watched->isWidgetType() || watched->isWindowType();
    if (event->type() == QEvent::Show && window && IsModal(watched))
        Remember(m_questions, watched);
    if (event->type() == QEvent::Close && window && !Contains(m_questions, watched)) {
        event->ignore();
        HoldClose(watched);
        return true;
    }
    if (event->type() == QEvent::DeferredDelete &&
        (watched->isWidgetType() || dynamic_cast<HeldCloses*>(watched))) {
        Remember(m_deletes, watched);
        return true;
    }
    return false;
}

} // namespace platform
