// The real service while another process holds the flock of its log: the console is answered at
// once, the lines of the hold are left out whole and counted in the next line written.
#include "service/ServiceHarness.h"
#include "support/FileLockHolder.h"
#include "support/FullPipe.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

TEST(ServiceLogLock, ConsoleAnswersAtOnceWhileAnotherProcessHoldsTheLog) {
    servicetest::ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    {
        testsupport::FileLockHolder holder(root.log());
        ASSERT_TRUE(holder.held());
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            servicetest::Console console(root.port());
            ASSERT_TRUE(console.ok());
            const ServiceMessage ver = console.Send(QStringLiteral("ver"));
            EXPECT_TRUE(console.lastOk());
            EXPECT_FALSE(ver.Get("result_info").isEmpty());
            EXPECT_LT(timer.elapsed(), 1000) << "ver " << i;
        }
    }
    // A line once the lock is free says how many went missing.
    {
        servicetest::Console console(root.port());
        ASSERT_TRUE(console.ok());
        console.Send(QStringLiteral("ver"));
    }
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" log lines left out"), 5000)) << root.LogText().toStdString();
    EXPECT_EQ(root.Stop(), 0);

    const QByteArray raw = testsupport::ReadBytes(root.log());
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    EXPECT_EQ(raw.mid(2).indexOf(QByteArray("\xFF\xFE", 2)), -1);
    const QString text = root.LogText();
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    static const QRegularExpression whole(
        QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - \S.*$)"));
    static const QRegularExpression leftOut(QStringLiteral(R"( - (\d+) log lines left out$)"));
    int counted = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
        const QRegularExpressionMatch m = leftOut.match(line);
        if (m.hasMatch())
            counted += m.captured(1).toInt();
    }
    // At least the connection line of each console of the hold.
    EXPECT_GE(counted, 3);
}

} // namespace

namespace {

// Stopped while another process holds its log: the stop's lines, which the file could not take,
// are on standard error with their count, and the stop waits for the log a short time only.
TEST(ServiceLogLock, StopLinesTheHeldLogCouldNotTakeGoToStandardError) {
    servicetest::ServiceRoot root;
    root.WriteIni();
    root.KeepErrors();
    ASSERT_TRUE(root.StartAndListen());
    testsupport::FileLockHolder holder(root.log());
    ASSERT_TRUE(holder.held());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(root.Stop(), 0);
    EXPECT_LT(timer.elapsed(), 5000);
    const QString errors = root.ErrorText();
    EXPECT_GE(testsupport::LinesToldNotWritten(errors, QStringLiteral("Kx_Service.log")), 2)
        << errors.toStdString();
    // Told once: by the log's own end, or by its caller when that end did not come in time.
    EXPECT_EQ(errors.count(QStringLiteral("Kx_Service.log: ")), 1) << errors.toStdString();
    for (const QString& line :
         {QStringLiteral(" - Kx Service Stop RQ\n"), QStringLiteral(" - Kx Service Stopped\n")})
        EXPECT_TRUE(errors.contains(line)) << line.toStdString() << errors.toStdString();
    EXPECT_FALSE(root.LogText().contains(QStringLiteral("Kx Service Stop RQ")));
}

} // namespace

namespace {

// The log a pipe that takes no line from before the start: the service listens, starts its
// collector and ends by itself at SIGTERM within the collectors' stop time-out, and the lines the
// log could not take are counted on standard error.
TEST(ServiceLogLock, ALogThatTakesNoLineHoldsNeitherTheStartNorTheStop) {
    constexpr int kStopToutSec = 2;
    servicetest::ServiceRoot root;
    root.WriteIni();
    root.WriteCollectorStopTout(kStopToutSec);
    root.KeepErrors();
    servicetest::SetBehaviour(QStringLiteral("Plant"), "");
    servicetest::WriteDbIni("[Plant]\nMode=continue\n");
    testsupport::FullPipe pipe(root.log());
    ASSERT_TRUE(pipe.full());
    ASSERT_TRUE(root.Start());
    EXPECT_TRUE(servicetest::WaitUntil([&] { return servicetest::Console(root.port()).ok(); }, 5000));
    EXPECT_TRUE(servicetest::WaitUntil([&] { return !root.CollectorPids().empty(); }, 8000));
    QElapsedTimer timer;
    timer.start();
    const int code = root.Stop((kStopToutSec + 4) * 1000);
    RecordProperty("signal_to_end_ms", int(timer.elapsed()));
    if (code == -1)
        root.Kill();
    ASSERT_EQ(code, 0) << "still running after " << timer.elapsed() << " ms";
    const QString errors = root.ErrorText();
    EXPECT_GE(testsupport::LinesToldNotWritten(errors, QStringLiteral("Kx_Service.log")), 2)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral(" - Kx Service Stopped\n"))) << errors.toStdString();
}

} // namespace
