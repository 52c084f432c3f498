#pragma once

// What the save-thread and route-page tests share: a progress runner that records what the
// save reports and serves the GUI thread while its worker runs (as the progress window does),
// and the program log's lines without their time prefix.
#include "CellDlgTestSupport.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramLog.h"
#include "database/Progress.h"
#include "support/FreshProgramLog.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace cellsave_test {

// The window the runner hands to the save: each value and text in order.
class RecordingWindow : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        std::lock_guard<std::mutex> lock(m);
        texts.push_back(text);
        return 1;
    }
    int SetInfoValue(double percent) override {
        std::lock_guard<std::mutex> lock(m);
        values.push_back(percent);
        return 1;
    }
    std::mutex m;
    std::vector<double> values;
    std::vector<QString> texts;
};

// Runs each job's worker on a thread of its own while the GUI thread keeps serving queued
// calls, until the worker ends.
class PumpingRunner {
public:
    PumpingRunner() {
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            title = job.title;
            cancellable = job.cancelFlag != nullptr;
            ++runs;
            owner.SetProgressWindow(&window);
            std::atomic<bool> done{false};
            std::thread worker([&] {
                job.worker(&job);
                done = true;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    ~PumpingRunner() { SetProgressRunner(nullptr); }

    RecordingWindow window;
    QString title;
    bool cancellable = true;
    int runs = 0;
};

// The program log starts empty.
inline void ClearProgramLog() {
    testsupport::FreshProgramLog();
}

// The log's lines, each without its time prefix.
inline QStringList ProgramLogLines() {
    QFile file(GetLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QStringLiteral(" - "));
        lines.push_back(at < 0 ? line : line.mid(at + 3));
    }
    return lines;
}

// Presses the dialog's OK button.
inline void PressOk(CDataCellDlg& dlg) {
    auto* ok = dlg.findChild<QPushButton*>(QString::number(platform::ui::IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
    QApplication::processEvents();
}

} // namespace cellsave_test
