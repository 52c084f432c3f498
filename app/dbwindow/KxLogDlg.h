#pragma once

#include "online/servicestop/OnlineStopSequence.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

class CDBChild;
class QPushButton;
class QTextEdit;

// The communication log of stopping a database's online collection: the stop sequence runs
// on a worker thread and lists its steps here. The dialog can only be left through its close
// button, which is enabled once the sequence has ended.
class KxLogDlg : public platform::ui::Dialog, public IOnlineStopHost {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 585;
    static constexpr int IDC_LOG = 1582;
    static constexpr int IDC_CLOSE = 1459;
    static constexpr uint32_t WM_STOP_DONE = platform::ui::WM_USER + 250;
    // Mode 1 runs the stop sequence; any other mode shows an empty log.
    static constexpr int kModeStop = 1;

    KxLogDlg(CDBChild* owner, const QString& title, int mode, bool autoClose);
    // Joins the worker.
    ~KxLogDlg() override;

    // From any thread: the line and a line end go to the end of the log, in call order.
    void AppendLine(const QString& line) override;
    bool IsDone() const { return m_bDone; }
    QTextEdit* GetLog() const { return m_pLog; }
    QPushButton* GetCloseButton() const { return m_pClose; }

    // The stop sequence's view of the owner window and its database.
    bool HasDatabase() const override;
    QString DatabaseName() const override;
    QString DatabaseDisplayName() const override;
    bool CanControlOnline() const override;
    void SetStopping() override;
    bool ClearOnlineLock() override;
    bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) override;
    void EnableClose() override;
    void NotifyDone() override;

protected:
    bool OnInitDialog() override;
    // Enter closes only once the close button is enabled; Escape and the close box never.
    void OnOK() override;
    void OnCancel() override {}
    void OnCloseButton();
    intptr_t OnStopDone(uintptr_t wParam, intptr_t lParam);

private:
    CDBChild* m_pOwner;
    QString m_strTitle;
    int m_nMode;
    bool m_bAutoClose;
    bool m_bDone = false;
    std::thread m_worker;
    // Serialises the appends, so that the queued lines keep the order of the calls.
    std::mutex m_lock;
    QTextEdit* m_pLog = nullptr;
    QPushButton* m_pClose = nullptr;
};
