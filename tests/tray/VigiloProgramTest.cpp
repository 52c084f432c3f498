// The program Vigilo in processes of its own, offscreen, beside the real service and two test
// collectors: the export file, one instance a user, and the end by SIGTERM.
#include "TrayTestSupport.h"

#include "support/FullPipe.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <set>

using namespace traytest;

TEST(VigiloProgramTest, ExportsAndRunsOncePerUser) {
    RunningService service("[Alpha]\nMode=continue\n[Beta]\nMode=continue\n",
                           {{QStringLiteral("Alpha"), Status("Alpha", "waiting", "\"deadline_sec\": \"30\"",
                                                             Device("Pump", "10.0.0.7", "running"))},
                            {QStringLiteral("Beta"), Status("Beta", "waiting", "\"deadline_sec\": \"9\"",
                                                            Device("Fan", "10.0.0.8", "running"))}});
    ASSERT_TRUE(service.WaitForCollectors({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    VigiloRoot root(service.port());
    std::unique_ptr<QProcess> first = root.Start();

    // Both documents in the export file, with their devices.
    Json::Value document;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ParseExport(testsupport::ReadBytes(root.exportFile()), document) &&
                   document["db_list"].size() == 2;
        },
        15000));
    std::set<std::string> names;
    for (const Json::Value& db : document["db_list"]) {
        names.insert(db["db_name"].asString());
        EXPECT_EQ(db["state"].asString(), "waiting");
        EXPECT_EQ(db["devices"].size(), 1u);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta"}));
    // Rewritten at the interval.
    const QByteArray created = QByteArray::fromStdString(document["created"].asString());
    EXPECT_TRUE(WaitUntil(
        [&] {
            Json::Value later;
            return ParseExport(testsupport::ReadBytes(root.exportFile()), later) &&
                   QByteArray::fromStdString(later["created"].asString()) != created;
        },
        10000));

    // A second start without "-mi" ends at once; with it, it runs beside the first.
    ExpectOneInstancePerUser(root, *first);
    ExpectRunLog(root);
}

// Its log a pipe that takes no line from before the start, and no service: the window starts,
// polls and exports all the same, SIGTERM ends the program within its end's bound, and the lines
// the log could not take, those held in the write too, are counted on standard error.
TEST(VigiloProgramTest, ALogThatTakesNoLineHoldsNeitherTheStartNorTheEnd) {
    VigiloRoot root(testsupport::ReserveLoopbackPort());
    testsupport::FullPipe pipe(root.log());
    ASSERT_TRUE(pipe.full());
    std::unique_ptr<QProcess> process = root.Start({}, QProcess::SeparateChannels);
    // The export runs after the window's first poll, once the window's start is done.
    const bool exported = WaitUntil([&] { return QFileInfo::exists(root.exportFile()); }, 15000);
    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    const bool ended = process->waitForFinished(3000);
    const qint64 endMs = timer.elapsed();
    if (!ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    EXPECT_TRUE(exported) << "the window's start is held";
    ASSERT_TRUE(ended) << "still running after " << endMs << " ms";
    RecordProperty("signal_to_end_ms", int(endMs));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    // The banner, held in its write, first: its lines count too.
    EXPECT_GE(testsupport::LinesToldNotWritten(errors, QStringLiteral("Vigilo.log")), 5)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("could not be written:\n------------------------------\n")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("\nRunning Vigilo\n"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral(" - Export Data to File - START\n"))) << errors.toStdString();
}
