#pragma once

#include "platform/ui/Dialog.h"
#include "tray/KxProcessList.h"
#include "tray/TrayIcon.h"
#include "tray/TrayLog.h"
#include "tray/TrayTexts.h"

#include <QIcon>
#include <QLabel>
#include <QPoint>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CReportCtrl;
class QMenu;

// The status bar of the tray window: three parts whose right edges are 150 and 240 pixels and
// the window's right edge.
class CTrayStatusBar : public QWidget {
public:
    explicit CTrayStatusBar(QWidget* parent);
    void SetPaneText(int part, const QString& text);
    QString GetPaneText(int part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_parts[3] = {};
};

// The one window of the tray program: hidden behind its notification icon, it asks the
// service for the collectors' states on a worker every two seconds, shows them in two lists,
// colours the icon by the worst state and writes the status export file.
class CVigiloDlg : public platform::ui::Dialog {
public:
    static constexpr int kTimerId = 42;
    static constexpr int kDatabaseListId = 1005;
    static constexpr int kDeviceListId = 1002;
    static constexpr int kStatusBarId = 1011;

    explicit CVigiloDlg(QWidget* parent = nullptr);
    ~CVigiloDlg() override;

    // Ends the dialog with IDOK when forced, when Ctrl is held, or when the user says Yes.
    void ConfirmExit(bool force);

    // The folders and settings (section "Vigilo" of cfg.ini in the data folder).
    QString GetTrayDataFolder() const;
    QString GetFallbackFolder() const;
    QString GetDefaultExportFolder() const;
    bool ReadLanguageSetting(QString& code) const;
    bool SaveLanguageSetting(const QString& code) const;
    bool ReadShowOnStart(int& value) const;
    bool ReadExportEnabled(int& value) const;
    bool ReadExportIntervalSec(int& value) const;
    bool ReadExportPath(QString& value) const;
    bool ReadExportFileName(QString& value) const;
    bool ReadLogLevel(int& value) const;

    void UpdateTrayIcon(bool balloon);
    void PollTick(bool startNow);
    void StartPollTimer();
    void OnPollFinished(uintptr_t wParam, intptr_t lParam);
    bool StartExportIfDue();
    bool FillDatabaseList();
    bool FillDeviceList();
    void DownloadStatusFiles();
    QString GetStartupShortcutPath() const;
    bool AddStartupShortcut();

    void OnTrayNotify(uintptr_t wParam, intptr_t lParam);
    void ShowTrayMenu(const QPoint& at);
    void OnDatabaseListRightClick();
    void OnDeviceDoubleClick(int row);
    virtual void OnListSelectionChanged(int id);

    // What the window holds, for its owner and its tests.
    CReportCtrl* GetDatabaseList() const { return m_dbList; }
    CReportCtrl* GetDeviceList() const { return m_deviceList; }
    CTrayStatusBar* GetStatusBar() const { return m_statusBar; }
    CTrayTexts& GetTexts() { return m_texts; }
    CTrayLog& GetLog() { return m_log; }
    const CKxProcessList& GetDisplayedList() const { return m_displayed; }
    int GetVisibleFlag() const { return m_visible; }
    bool IsExportEnabled() const { return m_exportEnabled != 0; }
    int GetExportIntervalMs() const { return m_exportIntervalMs; }
    const QString& GetExportFolder() const { return m_exportFolder; }
    const QString& GetExportFileName() const { return m_exportFileName; }
    bool HasEnded() const { return m_ended; }
    // Waits for a running export task, at most kEndWaitMs; true when none runs any more.
    bool WaitForExport();

    // What the window's end waits for a poll or an export under way: one poll period. Nothing
    // waits for a poll's result then, and each owns what it uses, so one that takes longer
    // (a service that does not answer, a folder that does not return) is left to end by itself.
    static constexpr int kEndWaitMs = 2000;

    // Ends the run at once, hidden or not.
    void EndRun(int code);

protected:
    bool OnInitDialog() override;
    // Enter and Escape do nothing.
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(uintptr_t id) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Runs a popup menu at the point; the chosen command, 0 for none.
    virtual int TrackMenu(QMenu& menu, const QPoint& at);

private:
    void SetupLog();
    void CreateControls();
    void ToggleWindow();
    bool ReadSetting(const QString& key, QString& value) const;
    bool ReadIntSetting(const QString& key, int& value) const;
    const KxRecord* SelectedRecord() const;

    std::vector<QIcon> m_icons;
    std::atomic<int> m_visible{0};
    // What a poll worker and an export task use, shared with them, so that either may outlive
    // the window.
    struct PollState {
        CKxProcessList working;
        std::mutex lock;
        std::condition_variable changed;
        bool running = false;
        QObject* owner = nullptr; // told when a poll has ended; null once the window ends
    };
    struct ExportRun {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    static void RunPoll(PollState& poll);
    std::shared_ptr<PollState> m_poll = std::make_shared<PollState>();
    CKxProcessList m_displayed;
    CKxProcessList m_snapshot;
    std::thread m_worker;
    std::atomic<int> m_busy{0};
    int m_tickCount = 0;
    int m_ticksPerPoll = 1;
    bool m_timerRunning = false;
    int m_exportEnabled = 0;
    int m_exportIntervalMs = 0;
    QString m_exportFolder;
    QString m_exportFileName;
    int64_t m_lastExportMs = 0;
    std::shared_ptr<ExportRun> m_export;
    std::unique_ptr<ITrayIcon> m_trayIcon;
    bool m_iconAdded = false;
    bool m_iconFailed = false;
    CReportCtrl* m_dbList = nullptr;
    CReportCtrl* m_deviceList = nullptr;
    CTrayStatusBar* m_statusBar = nullptr;
    CTrayTexts m_texts;
    std::shared_ptr<CTrayLog> m_sharedLog = std::make_shared<CTrayLog>();
    CTrayLog& m_log = *m_sharedLog;
    bool m_ending = false;
    bool m_ended = false;
};

// The body of the export task: folder/name.json, written to a temporary file of the folder
// and renamed over the export file, so that a reader never sees a cut document.
void ExportStatusFile(const std::vector<KxRecord>& snapshot, const QString& folder, const QString& fileName,
                      CTrayLog& log);
