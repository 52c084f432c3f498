// The end of the tray window while its poll waits on a service that never answers (it listens,
// but takes no connection): the window ends within its end's bound, says so in its log, and the
// poll, which owns what it uses, ends by itself once the service goes away.
#include "TrayTestSupport.h"

#include "platform/TcpSocket.h"

#include <QElapsedTimer>

using namespace traytest;

namespace trayend {

TEST(TrayEndTest, TheEndDoesNotWaitForAPollOfAServiceThatNeverAnswers) {
    ScopedRecordingTrayIcon icons;
    const int port = testsupport::ReserveLoopbackPort();
    platform::ListenStage stage{};
    platform::SocketHandle silent =
        platform::ListenTcpSocket("127.0.0.1", static_cast<uint32_t>(port), stage);
    ASSERT_NE(silent, platform::kInvalidSocket);
    TrayProgramFolder program(port);
    const QString data = program.UseDataFolder();
    auto dlg = std::make_unique<TestDlg>();
    ASSERT_TRUE(dlg->Create());
    // The first poll has begun and waits for the service's answer.
    ASSERT_TRUE(
        WaitFor([&] { return dlg->GetStatusBar()->GetPaneText(1) == QStringLiteral("Loading.."); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(dlg->GetDatabaseList()->GetRowCount(), 0);

    QElapsedTimer timer;
    timer.start();
    dlg->EndRun(platform::ui::IDOK);
    dlg.reset();
    const qint64 endMs = timer.elapsed();
    // The service goes away: the poll's wait ends, and with it the poll.
    platform::CloseSocket(silent);
    EXPECT_LT(endMs, CVigiloDlg::kEndWaitMs + 1500);
    EXPECT_GE(endMs, CVigiloDlg::kEndWaitMs - 100);
    const QString log = QString::fromLatin1(testsupport::ReadBytes(data + QStringLiteral("/Log/Vigilo.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Refresh did not end within 2000 ms - not waited for")))
        << log.toStdString();
}

} // namespace trayend
