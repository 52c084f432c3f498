#pragma once

#include "platform/ui/App.h"

#include <memory>

class CVigiloDlg;
class QSocketNotifier;

// The tray program's application object: one instance a user (unless "-mi"), the tray window
// run modally, and the restart after a change of language.
class CVigiloApp : public platform::ui::App {
public:
    static inline const QString kInstanceLockName =
        QStringLiteral("Vigilo: One Instance Mutex {290f825e-1cbc-48b1-bf17-6f9508a36521}");

    CVigiloApp();
    ~CVigiloApp() override;

    static CVigiloApp* Instance();

    // Sets the restart flag and ends the tray window without a question.
    void RequestRestart();
    bool IsRestartRequested() const { return m_restart; }
    // The tray window while it runs (tests hand theirs in).
    CVigiloDlg* GetDialog() const { return m_dialog; }
    void SetDialog(CVigiloDlg* dialog) { m_dialog = dialog; }
    // Releases the one-instance lock and, after a restart request, starts the program again.
    void ReleaseAndRestart();

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    void WatchTerminationSignals();

    bool m_restart = false;
    CVigiloDlg* m_dialog = nullptr;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
};
