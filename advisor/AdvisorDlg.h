#pragma once

#include "advisor/run/AdvisorRunContext.h"
#include "platform/ui/Dialog.h"

#include <QRect>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QPlainTextEdit;
class QPushButton;
class CPellan_Speed;

// The condition advisor: the report box fed by the run on its worker, the buttons that steer
// the run, the copy of the report and the hand-over to the assistant. Window-modal over its
// owner, so that the assistant's window opened from here takes input meanwhile.
class CAdvisorDlg : public platform::ui::Dialog, public AdvisorRunContext {
    Q_OBJECT

public:
    // Private messages of the worker.
    static constexpr uint32_t WM_ADVISOR_OUTPUT = 1125;
    static constexpr uint32_t WM_ADVISOR_SHOWCTRL = 1126;
    static constexpr uint32_t WM_ADVISOR_SPEEDDLG = 1127;
    static constexpr uint32_t WM_ADVISOR_CLEAROUTPUT = 1128;
    static constexpr uint32_t WM_ADVISOR_SETTEXT = 1129;
    static constexpr uint32_t WM_ADVISOR_ENABLECTRL = 1130;
    static constexpr uint32_t WM_ADVISOR_BUSY = 1131;
    static constexpr int IDC_REPORT = 1220;
    static constexpr int IDC_CHAT = 3;
    static constexpr int IDC_COPY = 4;

    CAdvisorDlg(I_Db* db, const std::vector<I_DB_TreeItem*>& machines, const AdvisorDateChoice& date,
                QWidget* parent = nullptr);
    ~CAdvisorDlg() override;

    // Runs the dialog and, once it ended, waits for the worker; the dialog's result.
    int Run();

    // The report as the edit control holds it: CR LF between lines.
    QString GetReportText() const;
    bool IsBusy() const { return m_nBusy != 0; }
    // The run waits for Continue, Close or Edit.
    bool IsWaitingForDecision();
    // The dialog's own speed dialog while it shows.
    CPellan_Speed* GetSpeedDialog() const { return m_pSpeedDlg; }

    // Makes the worker's start fail, as a system without threads left would.
    static bool& FailWorkerStartForTest();

    // AdvisorRunContext, from the worker.
    void ShowControl(int id, bool show) override;
    void ClearReport() override;
    void SetControlText(int id, const QString& text) override;
    void EnableControl(int id, bool enable) override;
    void SetBusy(bool busy) override;
    int WaitForDecision() override;
    void RequestSpeed(PellanSpeedRequest& request) override;
    void RequestClose() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnTextQueued() override;

private:
    DECLARE_MESSAGE_MAP()

    intptr_t OnOutput(uintptr_t, intptr_t);
    intptr_t OnShowCtrl(uintptr_t id, intptr_t show);
    intptr_t OnSpeedDlg(uintptr_t, intptr_t request);
    intptr_t OnClearOutput(uintptr_t, intptr_t);
    intptr_t OnSetText(uintptr_t id, intptr_t text);
    intptr_t OnEnableCtrl(uintptr_t id, intptr_t enable);
    intptr_t OnBusy(uintptr_t busy, intptr_t);
    void OnEdit();
    void OnCopy();
    void OnChat();

    // Sends the request unless the dialog ends.
    void Request(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Records the user's answer while the run waits for one.
    void Decide(int decision);
    void StopWorker();

    QPlainTextEdit* m_pReport = nullptr;
    CPellan_Speed* m_pSpeedDlg = nullptr;
    int m_nSpeedDlgResult = 0;
    int m_nBusy = 0;
    std::thread m_Worker;
    std::atomic<bool> m_bWorkerDone{false};
    // The handle the worker posts to; fixed before it starts.
    platform::ui::HWnd m_hWorkerTarget;

    std::mutex m_DecisionLock;
    std::condition_variable m_DecisionWake;
    bool m_bWaiting = false;
    bool m_bDecided = false;
    int m_nDecision = 0;

    // Distances of the buttons to the edges they keep, and the report's margins.
    struct Anchor {
        int id;
        bool right;
        QPoint fromEdge;
    };
    std::vector<Anchor> m_Anchors;
    QMargins m_ReportMargins;
};
