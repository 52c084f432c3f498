// A log of the running collector renamed away and replaced by a pipe that another process holds
// open and never reads (a log shipper's pipe, a mount put over the folder): the path's check
// finds the new file and opens it, and its first write never returns. That happens on the log's
// own thread, never on the worker's or the main thread: values are stored on and a stop ends in
// order at once.
#include "ProcessTestSupport.h"
#include "support/FullPipe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

using collectortest::WaitUntil;

namespace {

struct ReplacedLogCase {
    const char* name;
    // The database's log, else the main log.
    bool databaseLog;
    // Under the service, which the signal stops, else by hand.
    bool underService;
};

void PrintTo(const ReplacedLogCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplacedLog : public ::testing::TestWithParam<ReplacedLogCase> {};

TEST_P(ReplacedLog, StoresOnAndEndsAtOnceOnASignal) {
    constexpr int kStopToutSec = 6;
    const ReplacedLogCase& c = GetParam();
    RegisterOnlineUnitTypes();
    collectortest::CtcFeed feed;
    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                QStringLiteral("StopToutSec=%1").arg(kStopToutSec)});
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
    const QString log = c.databaseLog ? dbLog : root.mainLog();

    std::unique_ptr<QProcess> byHand;
    if (c.underService)
        ASSERT_TRUE(root.StartAndListen());
    else
        byHand = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")},
                                   QProcessEnvironment::systemEnvironment(), QProcess::SeparateChannels);
    ASSERT_TRUE(feed.system().WaitForReceived("GET_DYN", 1, 30000));
    feed.Start(100);
    ASSERT_TRUE(WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() > 0; }, 30000))
        << collectortest::LogText(dbLog).right(3000).toStdString();

    ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".away")));
    testsupport::FullPipe pipe(log);
    ASSERT_TRUE(pipe.full());
    // Past the path's check of every writer: the pipe is its file now.
    QThread::msleep(2500);
    const qint64 before = collectortest::ReadStoredValues(vxb).total();
    EXPECT_TRUE(WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() >= before + 8; }, 30000))
        << "stored " << before << " after the log was replaced, "
        << collectortest::ReadStoredValues(vxb).total() << " 30 s later";

    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    if (c.underService) {
        ::kill(pid_t(root.pid()), SIGTERM);
        ended = root.process().waitForFinished(3000) &&
                WaitUntil([&] { return root.CollectorPids().empty(); }, 3000 - int(timer.elapsed()));
    } else {
        ::kill(pid_t(byHand->processId()), SIGTERM);
        ended = byHand->waitForFinished(3000);
    }
    const qint64 endMs = timer.elapsed();
    RecordProperty("signal_to_end_ms", int(endMs));
    EXPECT_TRUE(ended) << "still running " << endMs << " ms after the signal";
    if (byHand && ended) {
        EXPECT_EQ(byHand->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(byHand->exitCode(), 0);
        const QString errors = QString::fromUtf8(byHand->readAllStandardError());
        EXPECT_FALSE(errors.contains(QStringLiteral("could not be saved"))) << errors.toStdString();
    }
    if (c.underService && ended) {
        EXPECT_EQ(root.process().exitStatus(), QProcess::NormalExit);
        EXPECT_FALSE(root.LogText().contains(QStringLiteral("ended by force")))
            << root.LogText().toStdString();
    }
    if (!ended) {
        if (byHand) {
            byHand->kill();
            byHand->waitForFinished(5000);
        }
        root.Kill();
        for (pid_t pid : root.CollectorPids())
            ::kill(pid, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Collector, ReplacedLog,
                         ::testing::Values(ReplacedLogCase{"DatabaseLogByHand", true, false},
                                           ReplacedLogCase{"MainLogUnderTheService", false, true}),
                         [](const ::testing::TestParamInfo<ReplacedLogCase>& info) {
                             return info.param.name;
                         });

} // namespace
