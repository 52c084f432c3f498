#include "collector/CollectorHarness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

using collectortest::CollectorRoot;
using collectortest::FakeService;

namespace {

class CollectorRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.WriteServiceIni();
        m_vxb = m_data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), m_vxb));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}});
    }
    // The file is read anew on every call, which is what lets the waiting loops see lines the
    // running collector has just added.
    QString DbLogText() const { return collectortest::LogText(m_data.file(QStringLiteral("Plant.log"))); }

    CollectorRoot m_root;
    testsupport::TempFolder m_data;
    QString m_vxb;
};

} // namespace

TEST_F(CollectorRequestsTest, AnswersEveryRequestAndRegistersAgainAfterABrokenConnection) {
    // The service is not there yet: the collector keeps trying and registers once it listens.
    auto process = m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:continue")});
    // The pause lets the process start and find nobody listening, so what follows exercises its
    // repeated attempts and not a first connection that succeeds at once.
    QThread::msleep(600);
    FakeService service(m_root.port());
    ASSERT_TRUE(service.Listen());
    ServiceMessage init;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(service.Accept(init, 2000));
    // Accept may take 2000 ms but the registration is expected within 1000 ms: one that takes 1500
    // ms is reported here while the rest of the test still runs.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(init.Get("mode"), QStringLiteral("continue"));

    struct Case {
        const char* command;
        bool ok;
        QString info; // null: no "result_info" at all
    };
    const Case cases[] = {
        {"PING", true, QString()},
        {"DOWNLOADDATANOW", true, QString()},
        {"BOGUS", false, QStringLiteral("Kx: Unknown command BOGUS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ServiceMessage reply = service.Ask(QString::fromLatin1(c.command));
        ASSERT_TRUE(service.lastOk());
        EXPECT_EQ(reply.IsResultOk(), c.ok);
        // The check for presence is needed beside the comparison of text below, because a null
        // QString equals an empty one. For PING the field has to be absent; for BOGUS it has to be
        // there.
        EXPECT_EQ(reply.Has("result_info"), !c.info.isNull());
        EXPECT_EQ(reply.Get("result_info"), c.info);
    }
    // The repeated requests also prepare the check of the log further down: none of the twenty may
    // leave the word INFO there.
    for (int i = 0; i < 20; ++i) {
        ServiceMessage info = service.Ask(QStringLiteral("INFO"));
        ASSERT_TRUE(service.lastOk());
        ASSERT_TRUE(info.IsResultOk());
        EXPECT_TRUE(collectortest::ParseJson(info.GetResultInfoUtf8()).isObject())
            << info.GetResultInfoUtf8();
    }

    // "CRASH" is answered, then the collector registers again and carries on.
    ServiceMessage crash = service.Ask(QStringLiteral("CRASH"));
    ASSERT_TRUE(service.lastOk());
    EXPECT_TRUE(crash.IsResultOk());
    ASSERT_TRUE(service.Accept(init, 3000));
    EXPECT_EQ(init.Get("db"), QStringLiteral("Plant"));
    EXPECT_TRUE(service.Ask(QStringLiteral("PING")).IsResultOk());

    // The service goes away: the collector's receive fails and it registers again.
    service.Drop();
    ASSERT_TRUE(service.Accept(init, 10000));
    // The same process id as at the start shows that the collector outlived both broken
    // connections and was not replaced by a new process.
    EXPECT_EQ(init.Get("pid"), QString::number(process->processId()));

    ServiceMessage stop = service.Ask(QStringLiteral("STOP"));
    ASSERT_TRUE(service.lastOk());
    EXPECT_TRUE(stop.IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    // The exit code has a meaning only after a normal exit, so the status is checked along with
    // it.
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);

    // The loop's first line comes before the worker has opened the database log.
    // The loop's first line may come before the worker has opened the database log.
    const QString log = DbLogText();
    EXPECT_FALSE(log.contains(QStringLiteral("INFO"))) << log.toStdString();
    // "service socket is working.." is listed three times, once per registration: the first one,
    // the one after CRASH and the one after the drop. The receive error belongs between the last
    // two. The command word is an entry apart from "Received ", so text may stand between them.
    EXPECT_TRUE(collectortest::InOrder(
        log, {QStringLiteral("service socket sending"), QStringLiteral("service socket is working.."),
              QStringLiteral("Received "), QStringLiteral("PING"), QStringLiteral("Received "),
              QStringLiteral("DOWNLOADDATANOW"), QStringLiteral("Received "), QStringLiteral("BOGUS"),
              QStringLiteral("Err unknown cmd "), QStringLiteral("BOGUS"), QStringLiteral("Received "),
              QStringLiteral("CRASH"), QStringLiteral("service socket is working.."),
              QStringLiteral("Err receiving cmd - "), QStringLiteral("service socket is working.."),
              QStringLiteral("Received "), QStringLiteral("STOP"), QStringLiteral("Stop service RQ"),
              QStringLiteral("Exiting socket thread...")}))
        << log.toStdString();
    EXPECT_TRUE(collectortest::InOrder(m_root.MainLogText(), {QStringLiteral("WorkerThread - Stop RQ"),
                                                              QStringLiteral("WorkerThread was stopped")}));
}

TEST_F(CollectorRequestsTest, SigtermStopsAsTheStopCommandDoes) {
    // In the second pass the service object exists but never listens, so the stop has to work
    // while the collector is still without a registration.
    for (const bool connected : {true, false}) {
        FakeService service(m_root.port());
        if (connected) {
            ASSERT_TRUE(service.Listen());
        }
        SCOPED_TRACE(connected ? "registered" : "no service");
        // Both logs are removed before the process starts. Otherwise the first pass's "Save loop
        // end" would satisfy the wait below at once, and the signal could arrive before the new
        // worker is ready.
        QFile::remove(m_root.mainLog());
        QFile::remove(m_data.file(QStringLiteral("Plant.log")));
        auto process = m_root.RunCollector({QStringLiteral("-DB:Plant")});
        ServiceMessage init;
        if (connected) {
            ASSERT_TRUE(service.Accept(init));
        }
        // Once waiting, the worker has opened its log and the database.
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] { return DbLogText().contains(QStringLiteral("DbThread : Save loop end")); }, 10000));
        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        // The long wait only bounds the test; the check below sets the real limit of 3000 ms for
        // the stop.
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(
            collectortest::InOrder(m_root.MainLogText(), {QStringLiteral("Starting server comm"),
                                                          QStringLiteral("WorkerThread - Stop RQ"),
                                                          QStringLiteral("WorkerThread was stopped")}))
            << m_root.MainLogText().toStdString();
        // The worker ends as after "STOP": one last pass, then the orderly shutdown.
        QStringList order = {
            QStringLiteral("Stop signal 15"),         QStringLiteral("DbThread : End RQ Catched"),
            QStringLiteral("DbThread : Saving data"), QStringLiteral("DB Disconnecting"),
            QStringLiteral("DB Disconnected.."),      QStringLiteral("DbThread : Exit thread")};
        // 15 is the number of SIGTERM. The saving pass has to stand between the caught end request
        // and the disconnecting, as it still needs the database.
        EXPECT_TRUE(collectortest::InOrder(DbLogText(), order)) << DbLogText().toStdString();
    }
}

// The word that begins a stop by signal goes only to a service whose "PING" named it: an older
// service, which never names it, would take it for the reply to its next request. The end's
// message comes to either.
TEST_F(CollectorRequestsTest, TheStoppingWordGoesOnlyToAServiceThatKnowsIt) {
    struct Case {
        const char* service;
        bool ping;
        QString knows; // null: no such field
        bool told;
    };
    const Case cases[] = {
        {"older service, no request", false, QString(), false},
        {"older service's PING", true, QString(), false},
        {"a service of other words", true, QStringLiteral("kxother"), false},
        {"new service", true, QStringLiteral("kxstopping"), true},
        {"a later service's list", true, QStringLiteral("kxlater,kxstopping"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        QFile::remove(m_data.file(QStringLiteral("Plant.log")));
        FakeService service(m_root.port());
        ASSERT_TRUE(service.Listen());
        auto process = m_root.RunCollector({QStringLiteral("-DB:Plant")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        if (c.ping) {
            ServiceMessage ping(QStringLiteral("PING"));
            // A null value leaves the field out of the message altogether, as an older service
            // would; assigning it would send an empty field instead.
            if (!c.knows.isNull())
                ping[kServiceKnowsField] = c.knows;
            ASSERT_TRUE(service.Ask(ping));
            // Ask has put the reply into the same object, so this reads the collector's answer and
            // not the request.
            EXPECT_TRUE(ping.IsResultOk());
        }
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] { return DbLogText().contains(QStringLiteral("DbThread : Save loop end")); }, 10000));
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        QStringList commands;
        // Messages are gathered until Receive gets no more. Clear runs between them so that no
        // field of one message is left in the next.
        for (ServiceMessage message; service.Receive(message, 5000); message.Clear())
            commands.append(message.Get("command"));
        const QStringList expected = c.told
                                         ? QStringList{QStringLiteral("kxstopping"), QStringLiteral("kxend")}
                                         : QStringList{QStringLiteral("kxend")};
        // The whole list is compared, so an extra or repeated message fails too. For
        // "kxlater,kxstopping" two commands are expected, for "kxother" only "kxend".
        EXPECT_EQ(commands, expected);
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_EQ(process->exitCode(), 0);
    }
}

TEST(CollectorConsoleRequestsTest, DownloadNowAndCrashReachTheCollectorThroughTheService) {
    collectortest::ServiceWithCollector service;
    ASSERT_TRUE(service.Start({QStringLiteral("[KX]"), QStringLiteral("Transfer=600")}));
    ASSERT_TRUE(
        collectortest::WaitUntil([&] { return service.Info()["state"].asString() == "waiting"; }, 10000));

    const QString saving = QStringLiteral("DbThread : Saving data");
    // Counted only once the state is "waiting", so that a saving pass from the start is not taken
    // for the answer to the command.
    const qsizetype before = service.DbLogText().count(saving);
    ServiceMessage now = service.console->Send(QStringLiteral("downloaddatanow"), QStringLiteral("Plant"));
    ASSERT_TRUE(now.IsResultOk()) << now.ToText().toStdString();
    QElapsedTimer timer;
    timer.start();
    while (service.DbLogText().count(saving) == before && timer.elapsed() < 2000)
        QThread::msleep(2);
    // This covers both a slow pass and a missing one: without a new line in the log the loop ends
    // at 2000 ms, far above the limit.
    EXPECT_LT(timer.elapsed(), 200);

    const QString working = QStringLiteral("service socket is working..");
    const qsizetype registrations = service.DbLogText().count(working);
    ServiceMessage crash = service.console->Send(QStringLiteral("dbcrash"), QStringLiteral("Plant"));
    EXPECT_TRUE(crash.IsResultOk()) << crash.ToText().toStdString();
    // The service may still be asking the closed connection (the watchdog's ping) and waits out
    // the closed peer's grace time before it takes the new registration, so both waits allow it.
    EXPECT_TRUE(
        collectortest::WaitUntil([&] { return service.DbLogText().count(working) > registrations; }, 15000))
        << service.DbLogText().toStdString();
    EXPECT_TRUE(
        collectortest::WaitUntil([&] { return service.Info()["state"].asString() == "waiting"; }, 15000));
    // Exactly one process may be left: the collector that lost its connection must not end up
    // running beside a second one.
    EXPECT_EQ(service.root.CollectorPids().size(), 1u);
}
