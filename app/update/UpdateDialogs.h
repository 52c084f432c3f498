#pragma once

#include "app/update/UpdateInfo.h"
#include "platform/ui/Dialog.h"

#include <QTextEdit>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

// A read-only rich text box that never shows a caret.
class NoEditRichTxt : public QTextEdit {
public:
    explicit NoEditRichTxt(QWidget* parent = nullptr);
};

// The offer of a new version (dialog 645): after OK, m_result holds the choice.
class UpdateDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 645;
    enum Choice : int { RemindLater = 1, Install = 2, SkipVersion = 4 };

    UpdateDlg(const UpdateInfo& info, QWidget* parent = nullptr);

    int m_result = RemindLater;

protected:
    bool OnInitDialog() override;

private:
    void Choose(int choice);

    const UpdateInfo& m_info;
    NoEditRichTxt* m_notes = nullptr;
};

// A file download with its progress (dialog 647), run by a worker thread; Cancel only asks
// the transfer to stop, and the dialog closes once the worker has ended. After it ends,
// m_state holds the download state.
class DownloadProgressDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 647;
    static constexpr int kProgressIntervalMs = 500;

    DownloadProgressDlg(const QString& title, const QString& url, const QString& target,
                        QWidget* parent = nullptr);
    ~DownloadProgressDlg() override;

    std::atomic<int> m_state{0};
    // How often the label was set, for the throttle.
    int ProgressUpdates() const { return m_progressUpdates; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void ShowPercent(int percent);
    void RunTransfer();

    QString m_url;
    QString m_target;
    std::atomic<bool> m_abort{false};
    std::thread m_worker;
    QLabel* m_label = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_progressUpdates = 0;
};
