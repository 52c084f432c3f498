// Loops that run events while their caller waits: a close (or the lost connection of a database)
// that comes during the loop leaves the caller's windows in place until the wait is over, and is
// carried out after it.
#include "SamplePlantWindow.h"
#include "database/DbHelpers.h"
#include "database/Progress.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLTab.h"
#include "settings/UserGlobalSettings.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A window that goes with its close, as a database window does.
class ClosingWindow : public QWidget {
public:
    ClosingWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(200, 120);
        show();
    }
};

// A worker's question as a message box asks it: a loop of its own on the GUI thread.
void AskAsABoxWould() {
    platform::ui::RunOnGui(
        [] {
            QEventLoop box;
            QTimer::singleShot(300, &box, &QEventLoop::quit);
            box.exec();
        },
        true);
}

TEST(WaitsHoldClosesTest, AWindowClosedDuringAWorkersQuestionStaysUntilTheWorkEnds) {
    SetProgressRunner(nullptr);
    QPointer<QWidget> window = new ClosingWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    // The close comes while the handed question runs its loop.
    QTimer::singleShot(50, window.data(), [&window] { window->close(); });
    bool keptThroughTheWork = false;
    CProgress progress;
    struct Job {
        QPointer<QWidget>* window;
        bool* kept;
    } job{&window, &keptThroughTheWork};
    progress.Run(
        [](ProgressJob* work) {
            AskAsABoxWould();
            auto* j = static_cast<Job*>(work->arg);
            // Read on the worker after the question: the window was asked to close meanwhile.
            platform::ui::RunOnGui([j] { *j->kept = !j->window->isNull() && (*j->window)->isVisible(); },
                                   true);
        },
        &job, QStringLiteral("Work"), nullptr, false);
    EXPECT_TRUE(keptThroughTheWork);
    EXPECT_FALSE(window.isNull()) << "the window went while its work ran";
    // Carried out once the caller's loop runs again.
    EXPECT_WITHIN_MS(5000, window.isNull());
}

// A question the worker asks while its caller waits is the user's to end: by its button or its
// close box, as ever.
TEST(WaitsHoldClosesTest, AQuestionAskedDuringTheWaitEndsByItsButtonOrCloseBox) {
    SetProgressRunner(nullptr);
    const struct {
        const char* name;
        std::function<void(QMessageBox*)> end;
    } cases[] = {{"button", [](QMessageBox* box) { box->buttons().front()->click(); }},
                 {"close box", [](QMessageBox* box) { box->close(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QMessageBox> box;
        QElapsedTimer shown;
        bool ended = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!box) {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box && box->isVisible()) {
                    shown.start();
                    c.end(box);
                }
            } else if (shown.elapsed() > 3000) {
                // The end was held, and so is every end of the box but its hiding: the wait ends.
                box->hide();
            }
        });
        poll.start(20);
        CProgress progress;
        progress.Run(
            [](ProgressJob* job) {
                platform::ui::ShowMessageBox(nullptr, QStringLiteral("Go on?"), QStringLiteral("Work"), 0);
                *static_cast<bool*>(job->arg) = true;
            },
            &ended, QStringLiteral("Work"), nullptr, false);
        EXPECT_TRUE(ended);
        ASSERT_TRUE(shown.isValid());
        EXPECT_LT(shown.elapsed(), 3000) << "the question did not end";
    }
}

class ReportWaitTest : public sampleplant::SamplePlantWindowTest {
protected:
    void BeforeChild() override {
        m_kept = g_UserGlobalSettings;
        RegisterHtmlTabFactory();
    }
    void TearDown() override {
        IGraphWnd::SetPrinterProvider(nullptr);
        SamplePlantWindowTest::TearDown();
        g_UserGlobalSettings = m_kept;
    }
    cUserGlobalSettings m_kept;
};

// The lost connection of a database met during the print of its report page (the page's print
// waits for the web engine in a loop of its own): the window and its page stay through the print,
// then the window goes.
TEST_F(ReportWaitTest, ALostConnectionDuringAReportsPrintClosesTheWindowAfterThePrint) {
    g_UserGlobalSettings.ReportAlarmColsDlg = 0;
    g_UserGlobalSettings.ReportCopyToClipboard = 0;
    m_tree->SelectItem(dynamic_cast<I_DB_TreeItem*>(m_tree->GetRootItem()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_child->RunCmdHandler(33360, 0));
    auto* page = dynamic_cast<HTMLTab*>(m_child->GetGraphTabCtrl()->GetActiveTab());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetEditor()->WaitUntilReady(60));
    const QString pdf = m_folder.file(QStringLiteral("alarm.pdf"));
    static QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    IGraphWnd::SetPrinterProvider([](QWidget*) -> QPrinter* { return &printer; });

    QPointer<CDBChild> window(m_child);
    // As the server connection's watch posts it, to be read by the print's wait.
    QCoreApplication::postEvent(m_child, new DbWindowMessageEvent(DbWindowMessageEvent::kClose, 0, 0));
    ASSERT_TRUE(m_child->RunCmdHandler(33382, 0));
    ASSERT_FALSE(window.isNull()) << "the window went inside its print";
    EXPECT_TRUE(window->isVisible());
    EXPECT_WITHIN_MS(30000, QFileInfo(pdf).size() > 1000);
    // Then the lost connection closes it.
    EXPECT_WITHIN_MS(5000, window.isNull());
    if (window.isNull())
        m_child = nullptr;
}

} // namespace
