// The real collector with two CTC units, one of which never gets its login answered, so that its
// preparation hangs: the other unit is saved at every transfer all the same, a stop stores its
// values up to the signal, and the orderly end waits for the hung unit's task before the
// database goes.
#include "ProcessTestSupport.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

namespace {

constexpr int kStopTimeoutSec = 6; // the unit tasks' bound is 4 s more

// The feed's step of a stored record's time, as SQL over Tbl_Cell_Dyns; off the feed's grid for
// the system's cached reading of the first connection.
QString StepOf() {
    SQL_TIMESTAMP_STRUCT origin{};
    origin.year = 2024;
    origin.month = 1;
    origin.day = 1;
    return QStringLiteral("((CAST(Time AS INTEGER) - %1) / 25200000)")
        .arg(QString::number(SqlTimestampToMs(origin), 'f', 0));
}

// Dynamic records stored, and those stored more than once (same cell and time).
struct Records {
    int count = 0;
    int twice = 0;
};

Records ReadRecords(const QString& vxb) {
    const QStringList f =
        collectortest::SqliteTool(
            vxb, QStringLiteral("SELECT count(*), count(*) - count(DISTINCT CellId || ':' || Time) "
                                "FROM Tbl_Cell_Dyns;"))
            .split(u'|');
    return f.size() == 2 ? Records{f[0].toInt(), f[1].toInt()} : Records{-1, -1};
}

// Of the cells with records of the feed's steps from first to last (both included): how many
// of those steps the cell with the fewest holds.
int FewestStepsOfACell(const QString& vxb, int first, int last) {
    const QString step = StepOf();
    return collectortest::SqliteTool(
               vxb, QStringLiteral("SELECT coalesce(min(n), 0) FROM (SELECT count(DISTINCT %1) AS n FROM "
                                   "Tbl_Cell_Dyns WHERE %1 BETWEEN %2 AND %3 GROUP BY CellId);")
                        .arg(step)
                        .arg(first)
                        .arg(last))
        .toInt();
}

struct HangCase {
    const char* name;
    const char* key;   // of the figures recorded
    int signalAfterMs; // from the first login the held system received
    bool givenUp;      // the signal comes after the hung task's bound
};

} // namespace

TEST(CollectorUnitTasks, AHungPreparationHoldsNoOtherUnitBackNorOutlivesTheDatabase) {
    const HangCase cases[] = {
        {"a stop during the first transfer's wait", "during_wait_", 3000, false},
        {"a stop after the task was given up", "after_give_up_", (kStopTimeoutSec + 4) * 1000 + 2500, true},
    };
    for (const HangCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterOnlineUnitTypes();
        collectortest::CollectorRoot root;
        testsupport::TempFolder data;
        collectortest::CtcFeed healthy, held;
        held.system().SetLoginMode(wirelesstest::CtcLoginMode::NoAnswer);
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                    QStringLiteral("StopToutSec=%1").arg(kStopTimeoutSec)});
        const QString vxb = data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeCtcDatabase(
            QStringLiteral("Plant"), vxb,
            {{QStringLiteral("CTC A"), &healthy}, {QStringLiteral("CTC B"), &held}}));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
        collectortest::FakeService service(root.port());
        ASSERT_TRUE(service.Listen());
        auto process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:continue")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        healthy.Start();
        ASSERT_TRUE(held.system().WaitForReceived("POST_LOGIN", 1, 15000));
        QElapsedTimer hang;
        hang.start();
        const QString dbLog = data.file(QStringLiteral("Plant.log"));

        // The healthy unit is stored within a transfer or two of the hang's start, then at every
        // transfer: no pause in its stored records as long as the hung task's bound.
        qint64 firstStored = -1;
        int firstStep = 0;
        int stored = 0;
        QElapsedTimer sinceGrowth;
        sinceGrowth.start();
        qint64 longestPause = 0;
        while (hang.elapsed() < c.signalAfterMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int now = ReadRecords(vxb).count;
            if (firstStored < 0 && now > 0) {
                firstStored = hang.elapsed();
                firstStep = healthy.Sent() + 1;
                sinceGrowth.restart();
            }
            if (firstStored >= 0)
                longestPause = std::max(longestPause, sinceGrowth.elapsed());
            if (now > stored) {
                stored = now;
                sinceGrowth.restart();
            }
        }
        RecordProperty(std::string(c.key) + "first_stored_ms", int(firstStored));
        RecordProperty(std::string(c.key) + "longest_pause_ms", int(longestPause));
        EXPECT_GE(firstStored, 0) << "nothing stored before the signal";
        EXPECT_LT(firstStored, 5000) << "the healthy unit waited for the hung one";
        EXPECT_LT(longestPause, 4000);

        const int lastStep = healthy.Sent() - 2;
        QElapsedTimer stop;
        stop.start();
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        const bool ended = process->waitForFinished((kStopTimeoutSec + 4) * 1000);
        healthy.Stop();
        const QString mainLog = root.MainLogText();
        const QString dbText = collectortest::LogText(dbLog);
        ASSERT_TRUE(ended) << "still running after " << stop.elapsed() << " ms";
        RecordProperty(std::string(c.key) + "stop_ms", int(stop.elapsed()));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << mainLog.toStdString();
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();

        // The healthy unit's values up to the signal are stored, each once, none reported lost;
        // what its saves reported saved is what the file holds.
        const Records records = ReadRecords(vxb);
        EXPECT_EQ(records.twice, 0);
        qint64 reported = 0;
        static const QRegularExpression statsLine(QStringLiteral("CTC A - Stats :  t:\\d+, cnt:(\\d+)"));
        for (auto m = statsLine.globalMatch(dbText); m.hasNext();)
            reported += m.next().captured(1).toLongLong();
        const qint64 storedValues = collectortest::ReadStoredValues(vxb).total();
        RecordProperty(std::string(c.key) + "reported_saved", int(reported));
        RecordProperty(std::string(c.key) + "stored", int(storedValues));
        EXPECT_EQ(reported, storedValues);
        const int steps = lastStep - firstStep + 1;
        if (firstStored >= 0 && steps > 0) {
            EXPECT_EQ(FewestStepsOfACell(vxb, firstStep, lastStep), steps)
                << "steps " << firstStep << " to " << lastStep;
        }
        EXPECT_FALSE(dbText.contains(QStringLiteral("!! not saved !!"))) << dbText.toStdString();
        EXPECT_FALSE(dbText.contains(QStringLiteral("queued values could not be saved")));
        EXPECT_EQ(dbText.contains(QStringLiteral(
                      "DbThread : Unit 'CTC B' - its preparation did not end within 10 s - given up")),
                  c.givenUp);
        // The hung task has ended before the database was closed.
        EXPECT_TRUE(
            collectortest::InOrder(dbText, {QStringLiteral("DbThread : Unit 'CTC B' - Connecting failed"),
                                            QStringLiteral("DbThread : Exit thread")}))
            << dbText.toStdString();
        EXPECT_FALSE(QRegularExpression(QStringLiteral("DbThread : Exit thread[\\s\\S]*Unit 'CTC B'"))
                         .match(dbText)
                         .hasMatch())
            << dbText.toStdString();
    }
}
