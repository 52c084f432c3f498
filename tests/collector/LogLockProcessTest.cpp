// The real collector under the real service while another process holds the flock of the
// database's log: collecting and saving go on, the log's lines stay whole, and the first line
// written after the hold says how many were left out.
#include "ProcessTestSupport.h"
#include "support/FileLockHolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <map>

using collectortest::WaitUntil;

namespace {

// Per cell: the values of the feed the file holds.
std::map<QString, int> StoredPerCell(const QString& file) {
    std::map<QString, int> cells;
    for (const char* sql : {"SELECT CellId, count(DISTINCT Time) FROM Tbl_Cell_Dyns GROUP BY CellId;",
                            "SELECT CellId, sum(Count) FROM Tbl_Cell_Stats GROUP BY CellId;"})
        for (const QString& row :
             collectortest::SqliteTool(file, QString::fromLatin1(sql)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u'|');
            if (f.size() == 2)
                cells[QString::fromLatin1(sql).contains(u"Dyns") ? u'd' + f[0] : u's' + f[0]] = f[1].toInt();
        }
    return cells;
}

TEST(CollectorLogLock, CollectingGoesOnWhileAnotherProcessHoldsTheDatabaseLog) {
    RegisterOnlineUnitTypes();
    collectortest::CtcFeed feed;
    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));

    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(feed.system().WaitForReceived("GET_DYN", 1, 30000));
    feed.Start(100);
    ASSERT_TRUE(WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() > 0; }, 30000))
        << collectortest::LogText(dbLog).right(3000).toStdString();

    {
        testsupport::FileLockHolder holder(dbLog);
        ASSERT_TRUE(holder.held());
        // Saved while the log is held: transfers every second, each of them logged.
        const qint64 before = collectortest::ReadStoredValues(vxb).total();
        EXPECT_TRUE(
            WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() >= before + 8; }, 4000))
            << "stored " << before << " before the hold, " << collectortest::ReadStoredValues(vxb).total()
            << " during it";
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return collectortest::LogText(dbLog).contains(QStringLiteral(" log lines left out")); }, 10000))
        << collectortest::LogText(dbLog).right(3000).toStdString();

    // Every step the feed pushed is stored (but the one being pushed as it stopped).
    feed.Stop();
    const int produced = feed.Sent();
    const auto allStored = [&] {
        const std::map<QString, int> cells = StoredPerCell(vxb);
        if (cells.empty())
            return false;
        for (const auto& [cell, stored] : cells)
            if (stored < produced - 1)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(allStored, 15000)) << produced << " steps";
    EXPECT_EQ(root.Stop(60000), 0);

    // Every line whole, after one mark.
    const QByteArray raw = testsupport::ReadBytes(dbLog);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    EXPECT_EQ(raw.mid(2).indexOf(QByteArray("\xFF\xFE", 2)), -1);
    const QString text = collectortest::LogText(dbLog);
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // A line begins with its time, or goes on a report of several lines (a service answer); a
    // time inside a line would be one line run into another.
    static const QRegularExpression prefix(QStringLiteral(R"(\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
    EXPECT_EQ(prefix.match(text).capturedStart(), 0);
    static const QRegularExpression leftOut(QStringLiteral(R"( - (\d+) log lines left out$)"));
    int counted = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_LE(prefix.match(line, 1).capturedStart(), 0) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0)) || line.contains(QChar(0xFEFF))) << line.toStdString();
        const QRegularExpressionMatch m = leftOut.match(line);
        if (m.hasMatch())
            counted += m.captured(1).toInt();
    }
    EXPECT_GE(counted, 1);
    RecordProperty("lines_left_out", counted);
}

} // namespace

namespace {

// The collector stopped (SIGTERM) while another process holds its main log and its database's
// log: the stop's lines of each, which the files could not take, are on standard error with
// their count, and the end waits for the logs a short time only.
TEST(CollectorLogLock, StopLinesTheHeldLogsCouldNotTakeGoToStandardError) {
    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    root.WriteServiceIni();
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
    auto process = root.RunCollector({QStringLiteral("-DB:Plant")}, QProcessEnvironment::systemEnvironment(),
                                     QProcess::SeparateChannels);
    // Once waiting, the worker has opened its log and the database.
    ASSERT_TRUE(WaitUntil(
        [&] { return collectortest::LogText(dbLog).contains(QStringLiteral("DbThread : Save loop end")); },
        10000));

    testsupport::FileLockHolder mainHolder(root.mainLog());
    testsupport::FileLockHolder dbHolder(dbLog);
    ASSERT_TRUE(mainHolder.held() && dbHolder.held());
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);

    const QString errors = QString::fromUtf8(process->readAllStandardError());
    struct Told {
        QString log;
        QStringList lines;
    };
    const Told told[] = {
        {root.mainLog(),
         {QStringLiteral(" - WorkerThread - Stop RQ\n"), QStringLiteral(" - WorkerThread was stopped\n")}},
        {dbLog, {QStringLiteral(" - Stop signal 15\n"), QStringLiteral(" - DbThread : Exit thread\n")}},
    };
    for (const Told& t : told) {
        const QRegularExpression head(QRegularExpression::escape(t.log) +
                                      QStringLiteral(": (\\d+) log lines could not be written"));
        const QRegularExpressionMatch count = head.match(errors);
        ASSERT_TRUE(count.hasMatch()) << t.log.toStdString() << "\n" << errors.toStdString();
        EXPECT_GE(count.captured(1).toInt(), t.lines.size());
        // Told once: by the log's own end, or by its caller when that end did not come in time.
        EXPECT_EQ(errors.count(head), 1) << t.log.toStdString() << "\n" << errors.toStdString();
        // Each log's lines follow its head.
        for (const QString& line : t.lines)
            EXPECT_GT(errors.indexOf(line, count.capturedEnd()), 0)
                << line.toStdString() << errors.toStdString();
    }
}

} // namespace
