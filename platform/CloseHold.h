#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

// Holding the closes of windows while code on the GUI thread waits in a loop of its own.
namespace platform {

// While it lives, requests to close a window (the window system's close box and keys, posted
// closes) and deferred deletes of widgets are held: code waiting on the GUI thread keeps its
// windows. A held close is carried out once control is back in the event loop the waiting code
// was called from, not in a loop it runs later (a message box); held deletes likewise. A modal
// window shown while the hold lives (a question the wait asks) closes as ever.
// Every loop that runs events while its caller's frame waits holds one for as long as it runs.
class CloseHold : public QObject {
public:
    CloseHold();
    ~CloseHold() override;

    // True while a wait holds closes: work that would close a window waits for its end, as
    // it waits for a modal dialog.
    static bool Active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HoldClose(QObject* window);

    std::vector<QPointer<QObject>> m_closes;
    std::vector<QPointer<QObject>> m_deletes;
    std::vector<QPointer<QObject>> m_questions;
    bool m_cutAsked = false;
};

} // namespace platform
