#pragma once

#include "platform/NamedLock.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QApplication;

namespace platform::ui {

class HandOverServer;

// The program's name, shown where a window has no caption of its own.
inline const QString kApplicationName = QStringLiteral("Orvex");

// The application object. It exists before Qt does: InitInstance makes the QApplication
// (CreateGuiApplication) at the step that needs it, so that what must be decided before
// (the scaling policy, runs without a display) is.
//
// Single instance: the lock holder takes the named lock with a single try and, once its
// main window exists, listens for hand-overs on a local socket in the runtime folder with
// user access only. A second instance connects and sends one message: a 32-bit
// little-endian kind (1 copy data, 2 bring to front); for kind 1 dwData and cbData (32-bit
// each) and the cbData bytes. It waits at most 10 s for the one-byte answer. A message of
// another shape, longer than 1 MiB, or cut short is dropped.
class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The one application object, or null.
    static App* Instance();

    // InitInstance, then the event loop when InitInstance gave true and a QApplication
    // exists, then ExitInstance; gives ExitInstance's result.
    int Run(int& argc, char** argv);
    // Whether Run has finished InitInstance and runs the event loop now.
    bool IsInEventLoop() const { return m_inEventLoop; }

    // Makes the QApplication once (later calls give the same one).
    QApplication* CreateGuiApplication();
    QApplication* GetGuiApplication() const { return m_qtApp.get(); }
    // The command line as handed to Run.
    QStringList GetArguments() const;

    // The framework state: QSettings in the native format, "Quelm"/"Orvex", "section/entry".
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = {}) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    QByteArray GetProfileBinary(const QString& section, const QString& entry) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);
    // The entries of a section, and the removal of a whole section.
    QStringList GetProfileEntries(const QString& section) const;
    bool RemoveProfileSection(const QString& section);

    QWidget* GetMainWnd() const { return m_mainWnd; }
    void SetMainWnd(QWidget* window) { m_mainWnd = window; }

    // The single-instance lock: one try, held until ReleaseInstanceLock.
    bool TryTakeInstanceLock(const QString& lockName);
    bool HoldsInstanceLock() const { return m_instanceLock.isLocked(); }
    void ReleaseInstanceLock() { m_instanceLock.release(); }

    // Listens for hand-overs; only the lock holder may, and it first removes a stale socket
    // file. Kind 1 goes to the main window as WM_COPYDATA (its OnCopyData), kind 2 to
    // OnBringToFront.
    bool StartHandOverServer(const QString& serverName);
    void StopHandOverServer();
    // The socket of the name in the runtime folder.
    static QString HandOverPath(const QString& serverName);

    enum class HandOver { NotRunning, Answered, NoAnswer };
    // The second instance's side; any thread, blocking.
    static HandOver SendCopyDataToRunningInstance(const QString& serverName, uint32_t dwData,
                                                  const QByteArray& bytes, int answerTimeoutMs = 10000);
    static HandOver BringRunningInstanceToFront(const QString& serverName, int answerTimeoutMs = 10000);

    static constexpr uint32_t kHandOverCopyData = 1;
    static constexpr uint32_t kHandOverToFront = 2;
    static constexpr uint32_t kMaxHandOverBytes = 1024 * 1024;

protected:
    // Default: makes the QApplication; true runs the event loop.
    virtual bool InitInstance();
    // Gives the exit code; by default the event loop's.
    virtual int ExitInstance() { return m_loopResult; }
    // After the event loop: the windows that delete themselves when closed and the objects
    // left to a later deletion go while the application object exists (a web page would
    // otherwise outlive the engine's profile).
    void ReleaseLeftWindows();
    // Kind 2: repaints, minimises, restores and raises the main window.
    virtual bool OnBringToFront();

    int m_loopResult = 0;
    bool m_inEventLoop = false;

private:
    friend class HandOverServer;
    bool DeliverHandOver(uint32_t kind, uint32_t dwData, const QByteArray& bytes);

    int* m_argc = nullptr;
    char** m_argv = nullptr;
    std::unique_ptr<QApplication> m_qtApp;
    QPointer<QWidget> m_mainWnd;
    NamedLockGuard m_instanceLock;
    std::unique_ptr<HandOverServer> m_server;
};

} // namespace platform::ui
