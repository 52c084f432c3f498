// The database error box under the offscreen platform: one box a report, shown on the GUI
// thread, holding the reporting thread until it is closed.
#include "model/gui/DbErrorMB.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Closes every box that shows up, with OK, noting what it showed.
class BoxWatcher {
public:
    // Without a flag to watch, reporterWentOn becomes false at the first box. The connection ends
    // with its sender m_timer, a member, so the lambda cannot run after the watcher is gone.
    explicit BoxWatcher(const std::atomic<bool>* reporterDone = nullptr) : m_reporterDone(reporterDone) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("seen").toBool())
                continue;
            // The mark is set before the click, since a box may still be listed at a later tick
            // and must not be counted twice.
            box->setProperty("seen", true);
            ++boxes;
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            modality = box->windowModality();
            hasOwner = box->parentWidget() != nullptr;
            onGuiThread = box->thread() == QCoreApplication::instance()->thread();
            // Read before the click, because closing the box releases the reporter, which may then
            // set the flag at once.
            reporterWentOn = m_reporterDone && m_reporterDone->load();
            box->button(QMessageBox::Ok)->click();
        }
    }

    // The start values of the flags are the opposite of what the worker test expects, so a field
    // that was never filled in fails it.
    int boxes = 0;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasOwner = true;
    bool onGuiThread = false;
    bool reporterWentOn = true;

private:
    // Not owned; the flag has to outlive the watcher.
    const std::atomic<bool>* m_reporterDone;
    QTimer m_timer;
};

// Handles events of the calling thread until the time is up or the flag is set. Both the box and
// the timer of the watcher depend on this.
void SpinFor(int ms, const std::atomic<bool>* until = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(until && until->load()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(DbErrorMB, AReportFromAWorkerShowsOneBoxOnTheGuiThreadAndWaitsForIt) {
    CDbErrorMB sink;
    std::atomic<bool> done{false};
    BoxWatcher watcher(&done);
    std::thread worker([&] {
        sink.ReportFormat(QStringLiteral("Cannot open %s (%d)"), QStringLiteral("plant.vxb"), 14);
        // Set only after the report has returned, so a true value while the box is open would mean
        // that the worker was not held.
        done = true;
    });
    // The events must run before the join: the worker waits for a box that this thread shows, and
    // joining first would block both.
    SpinFor(10000, &done);
    worker.join();
    SpinFor(100); // no second box follows

    ASSERT_EQ(watcher.boxes, 1);
    EXPECT_FALSE(watcher.reporterWentOn);
    EXPECT_TRUE(watcher.onGuiThread);
    // The pattern is anchored at both ends: date, time and three digits in parentheses, then the
    // formatted message and nothing after it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"
                                                  R"(Cannot open plant\.vxb \(14\)$)"))
                    .match(watcher.text)
                    .hasMatch())
        << watcher.text.toStdString();
    EXPECT_EQ(watcher.caption, QStringLiteral("Error"));
    EXPECT_EQ(watcher.icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(watcher.modality, Qt::ApplicationModal);
    EXPECT_FALSE(watcher.hasOwner);
}

TEST(DbErrorMB, OnTheGuiThreadTheTextIsShownDirectlyAndUnchanged) {
    CDbErrorMB sink;
    BoxWatcher watcher;
    // No spinning is needed, as the call returns only once the box is closed and the watcher's
    // timer fires meanwhile. The percent sign and the angle brackets must come through as they
    // are, with no time in front.
    sink.ReportText(QStringLiteral("100% <done>"));
    sink.SetLogFile(QStringLiteral("/nowhere/log.txt")); // ignored
    ASSERT_EQ(watcher.boxes, 1);
    EXPECT_EQ(watcher.text, QStringLiteral("100% <done>"));
    EXPECT_TRUE(watcher.onGuiThread);
}

} // namespace
