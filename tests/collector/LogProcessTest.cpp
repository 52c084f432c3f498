// Several processes writing the one main log of an installation while it rotates: two real
// collectors and three writer processes of the collector's log writer.
#include "collector/CollectorHarness.h"
#include "support/FullPipe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <map>
#include <sys/stat.h>

using collectortest::CollectorRoot;

namespace {

const QByteArray kLogProcessBom("\xFF\xFE", 2);

// The lines of a log file after its one mark; fails the test on a second mark.
QStringList FileLines(const QString& path) {
    const QByteArray bytes = testsupport::ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith(kLogProcessBom)) << path.toStdString();
    EXPECT_FALSE(bytes.mid(2).startsWith(kLogProcessBom)) << path.toStdString();
    QString text = testsupport::ReadUtf16LeText(path);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << path.toStdString();
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

TEST(CollectorLogProcessTest, TwoCollectorsAndThreeWritersKeepEveryLineThroughARotation) {
    CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    std::vector<collectortest::DbEntry> dbs;
    for (const char* name : {"Line A", "Line B"}) {
        const QString vxb = data.file(QString::fromLatin1(name) + QStringLiteral(".vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QString::fromLatin1(name), vxb));
        dbs.push_back({QString::fromLatin1(name), vxb});
    }
    collectortest::WriteDbIni(dbs);

    // Kx.log a little under its limit, so that the run crosses it.
    const QString log = root.mainLog();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kLogProcessBom);
        const QString filler = QStringLiteral("filler %1\r\n").arg(QString(400, u'x'));
        const QByteArray line(reinterpret_cast<const char*>(filler.utf16()), filler.size() * 2);
        while (f.size() < 52428800 - 1500000)
            f.write(line);
    }

    std::vector<std::unique_ptr<QProcess>> collectors;
    for (const char* db : {"-DB:Line A", "-DB:Line B"})
        collectors.push_back(root.RunCollector({QString::fromLatin1(db), QStringLiteral("-MODE:start")}));

    constexpr int kLines = 10000;
    const QStringList tags = {QStringLiteral("writer-1"), QStringLiteral("writer-2"),
                              QStringLiteral("writer-3")};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& tag : tags) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(ORVEX_LOG_WRITER_PROBE), {log, tag, QString::number(kLines)});
        ASSERT_TRUE(p->waitForStarted(5000));
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    // The collectors stop in order and write their stop lines too.
    for (auto& c : collectors)
        ::kill(pid_t(c->processId()), SIGTERM);
    for (auto& c : collectors) {
        ASSERT_TRUE(c->waitForFinished(30000));
        EXPECT_EQ(c->exitCode(), 0);
    }

    static const QRegularExpression probeLine(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - (writer-\\d) line (\\d{5}) "
                       "Měření dokončeno, jednotka OK$"));
    static const QRegularExpression anyLine(
        QStringLiteral("^(filler x{400}|\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - .*)$"));
    std::map<QString, std::vector<int>> seen;
    int starts = 0, stops = 0;
    const QString backup = log + QStringLiteral(".bkp");
    ASSERT_TRUE(QFile::exists(backup));
    for (const QString& file : {backup, log}) {
        for (const QString& line : FileLines(file)) {
            ASSERT_TRUE(anyLine.match(line).hasMatch()) << line.left(200).toStdString();
            const QRegularExpressionMatch m = probeLine.match(line);
            if (m.hasMatch())
                seen[m.captured(1)].push_back(m.captured(2).toInt());
            else if (line.contains(u" - writer-"))
                ADD_FAILURE() << "broken line: " << line.toStdString();
            starts += line.endsWith(QStringLiteral(" - Stornet Start")) ? 1 : 0;
            stops += line.endsWith(QStringLiteral(" - WorkerThread was stopped")) ? 1 : 0;
        }
    }
    // Every writer's lines once each, in its own order, across the two files.
    for (const QString& tag : tags) {
        const std::vector<int>& numbers = seen[tag];
        ASSERT_EQ(int(numbers.size()), kLines) << tag.toStdString();
        for (int i = 0; i < kLines; ++i)
            ASSERT_EQ(numbers[size_t(i)], i) << tag.toStdString();
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 2);
    EXPECT_LT(QFileInfo(log).size(), 52428800);
}

} // namespace

// A thread of the program is inside a line that never ends (its log a pipe that nobody reads) as
// the program ends: the writer's end waits for it within the end's bound only, says so on
// standard error and the program ends with its own exit code.
TEST(CollectorLogProcessTest, TheEndDoesNotWaitForALineThatNeverEnds) {
    testsupport::TempFolder folder;
    const QString log = folder.file(QStringLiteral("Kx.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0644), 0);
    QProcess probe;
    probe.start(QStringLiteral(ORVEX_LOG_WRITER_PROBE),
                {log, QStringLiteral("writer-1"), QStringLiteral("5000"), QStringLiteral("stuck")});
    ASSERT_TRUE(probe.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    const bool ended = probe.waitForFinished(10000);
    if (!ended) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "still running after " << timer.elapsed() << " ms";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    const QString errors = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Stornet: log ") + log +
                                QStringLiteral(": a line under way did not end within the end's bound")))
        << errors.toStdString();
}

// The database log a pipe that takes no line: the worker and the stop go on without it, the
// collector ends by itself within its stop time-out, and the lines the log could not take are
// counted on standard error.
TEST(CollectorLogProcessTest, ALogThatTakesNoLineHoldsNeitherTheWorkNorTheStop) {
    constexpr int kStopToutSec = 4;
    CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                QStringLiteral("StopToutSec=%1").arg(kStopToutSec)});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
    testsupport::FullPipe pipe(dbLog);
    ASSERT_TRUE(pipe.full());

    auto process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")},
                                     QProcessEnvironment::systemEnvironment(), QProcess::SeparateChannels);
    ASSERT_TRUE(root.WaitForMainLog(QStringLiteral("Starting server comm"), 10000));
    QThread::msleep(1500);
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(process->processId()), SIGTERM);
    const bool ended = process->waitForFinished((kStopToutSec + 4) * 1000);
    const qint64 endMs = timer.elapsed();
    if (!ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "still running after " << endMs << " ms";
    RecordProperty("signal_to_end_ms", int(endMs));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_TRUE(collectortest::InOrder(root.MainLogText(), {QStringLiteral("WorkerThread - Stop RQ"),
                                                            QStringLiteral("WorkerThread was stopped")}))
        << root.MainLogText().toStdString();
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    EXPECT_GE(testsupport::LinesToldNotWritten(errors, QStringLiteral("Plant.log")), 1)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral(" - Stop signal 15\n"))) << errors.toStdString();
}
