#pragma once

#include "core/ActionProgress.h"
#include "platform/ui/Dialog.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// Runs an action on a worker thread while a small modal dialog shows a text with the
// percentage, a bar and a Cancel button. The action reports through IActionProgressObj and
// is expected to end soon after IsCancelled turns true; Cancel, Esc and the close box only
// ask it to. The dialog closes once the action has returned; after the run the caller reads
// IsCancelled (and the messages of ActionDataProgressDlg).
class ActionProgressDlgBase : public platform::ui::Dialog, public IActionProgressObj {
    DECLARE_MESSAGE_MAP()
public:
    // Waits for the worker; must not run on it.
    ~ActionProgressDlgBase() override;

    // IDOK once the action has returned; -1 without running it when no worker thread can be
    // started. The worker has ended when it returns.
    int DoModal();

    // The display is refreshed at most once per 500 ms of this clock (program time in ms).
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }
    // The latest percentage, refreshed or not.
    float GetPercentage() const { return m_Percentage.load(); }

    void SetPosition(float position) override;
    void StepPosition(float step) override;
    float GetTotal() override { return m_Total; }
    bool IsCancelled() override { return m_Cancel.load(); }

protected:
    // A total of 0 or less becomes 100.
    ActionProgressDlgBase(QString title, QString text, float total, QWidget* parent);

    bool OnInitDialog() override;
    // Ends the run only once the action has returned (the worker's own OK).
    void OnOK() override;
    void OnCancel() override;

    // Calls the action on the worker thread.
    virtual void RunAction() = 0;
    // Waits for the worker; the derived destructors call it before their action goes.
    void JoinWorker();

private:
    void OnCancelButton();
    intptr_t OnShowPosition(uintptr_t percent, intptr_t);
    QString LabelText(int percent) const;

    std::thread m_Worker;
    QString m_Title;
    QString m_Text;
    std::atomic<bool> m_Cancel{false};
    std::atomic<float> m_Percentage{0.0f};
    float m_Total = 100.0f;
    double m_LastDisplayMs = -1.0; // worker thread only
    std::function<double()> m_Clock;
    std::atomic<bool> m_ActionDone{false};
    platform::ui::HWnd m_Hwnd{};
};

// The action gets only the progress interface; messages are dropped.
class ActionProgressDlg : public ActionProgressDlgBase {
public:
    using Action = std::function<void(IActionProgressObj*)>;

    ActionProgressDlg(QString title, QString text, float total, Action action, QWidget* parent = nullptr);
    ~ActionProgressDlg() override;

private:
    void RunAction() override;

    Action m_Action;
};

// The action also gets the caller's data pointer and may leave messages for the caller.
class ActionDataProgressDlg : public ActionProgressDlgBase {
public:
    using Action = std::function<void(IActionProgressObj*, void*)>;

    ActionDataProgressDlg(QString title, QString text, float total, Action action, void* data,
                          QWidget* parent = nullptr);
    ~ActionDataProgressDlg() override;

    bool HasMessages() override { return m_HasMessages; }
    void AddMessage(const QString& text) override;
    void GetMessages(QStringList& messages) override;

private:
    void RunAction() override;

    Action m_Action;
    void* m_pData = nullptr;
    bool m_HasMessages = false; // written by the worker, read after the run
    QStringList m_Messages;
};
