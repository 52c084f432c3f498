#pragma once

// The database window and the modal answers of the tree's record commands: the window's
// services counted, every modal window answered by its kind.
#include "ModalDriver.h"
#include "TreeCopyTestSupport.h"

#include "app/DbChild.h"
#include "controls/ActionProgressDlg.h"
#include "controls/OneParamDlg.h"
#include "controls/TmIntMeasTpDlg.h"
#include "core/I_InfoWnd.h"
#include "database/Progress.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace treecmdtest {

using modaltest::Item;

constexpr int IDC_CANCEL_ACTION = 1460;

// The window's services the record commands call, counted; the record list's release may cancel the
// progress dialog that is up.
class CountingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void ReloadGraphsOfCell(CDataCell* cell) override { reloaded.push_back(cell); }
    void RefreshDataList() override { ++listRefreshes; }
    void InvalidateTree(bool force) override {
        if (force)
            ++forcedTreeRepaints;
        CDBChild::InvalidateTree(force);
    }
    void DetachDataList() override {
        ++detaches;
        if (onDetach)
            onDetach();
        CDBChild::DetachDataList();
    }
    std::vector<CDataCell*> reloaded;
    int listRefreshes = 0;
    int forcedTreeRepaints = 0;
    int detaches = 0;
    std::function<void()> onDetach;
};

// Answers every modal window by its kind while it lives: the interval dialog and the
// one-value prompt with their actions, message boxes from a queue of buttons (recorded), the
// progress dialog left to run.
class Answerer {
public:
    Answerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }
    std::function<void(TmIntMeasTpDlg*)> onInterval;
    // The texts typed into the one-value prompts in turn; a prompt beyond them is cancelled.
    std::deque<QString> promptTexts;
    std::vector<QString> promptsShown;
    std::vector<QString> promptTitles;
    std::deque<QMessageBox::StandardButton> buttons;
    std::vector<modaltest::BoxSeen> boxes;
    int intervals = 0;
    // The files chosen in a file dialog; without any it is cancelled.
    QStringList files;
    int fileDialogs = 0;
    // Any other modal window, the progress dialog too; without it the progress dialog runs.
    std::function<void(QWidget*)> onOther;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            QMessageBox::StandardButton role = QMessageBox::Ok;
            if (!buttons.empty()) {
                role = buttons.front();
                buttons.pop_front();
            }
            QAbstractButton* button = box->button(role);
            QTimer::singleShot(0, button ? button : box->buttons().front(), &QAbstractButton::click);
        } else if (auto* dlg = dynamic_cast<TmIntMeasTpDlg*>(modal)) {
            ++intervals;
            if (onInterval)
                QTimer::singleShot(0, dlg, [this, dlg] { onInterval(dlg); });
        } else if (auto* prompt = dynamic_cast<OneParam2Dlg*>(modal)) {
            auto* edit = prompt->findChild<QLineEdit*>();
            promptsShown.push_back(edit->text());
            promptTitles.push_back(prompt->windowTitle());
            if (promptTexts.empty()) {
                QTimer::singleShot(0, prompt, [prompt] { prompt->reject(); });
                return;
            }
            edit->selectAll();
            edit->clear();
            QTest::keyClicks(edit, promptTexts.front());
            promptTexts.pop_front();
            QTimer::singleShot(0, prompt, [prompt] { modaltest::PressOk(prompt); });
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            ++fileDialogs;
            if (files.isEmpty()) {
                QTimer::singleShot(0, chooser, &QDialog::reject);
                return;
            }
            chooser->setDirectory(QFileInfo(files.front()).absolutePath());
            QStringList names;
            for (const QString& file : files)
                names << QFileInfo(file).fileName();
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(names.size() == 1 ? names.front() : '"' + names.join("\" \"") + '"');
            QMetaObject::invokeMethod(chooser, &QDialog::accept, Qt::QueuedConnection);
        } else if (onOther) {
            QTimer::singleShot(0, modal, [this, modal] { onOther(modal); });
        } else if (!dynamic_cast<ActionProgressDlgBase*>(modal)) {
            m_last = nullptr;
        }
    }
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

// The progress dialog that is up asked to cancel.
inline void CancelProgressDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* button = modal ? Item<QPushButton>(modal, IDC_CANCEL_ACTION) : nullptr)
        button->click();
}

// A progress window that records what it is shown.
using RecordingWindow = copytest::RecordingProgress;

// Runs the jobs of the test on a thread, shown in the window.
class ScopedRecordingRunner {
public:
    explicit ScopedRecordingRunner(RecordingWindow& window) {
        SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    ~ScopedRecordingRunner() { SetProgressRunner(nullptr); }
};

} // namespace treecmdtest
