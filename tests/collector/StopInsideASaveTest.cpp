// The real collector with two CTC units of 90 cells each, stopped by SIGTERM while its worker is
// inside a transfer's saves: cell by cell, every value a sensor sent is stored once or counted in
// the loss the stop tells, and the log's saved counts are what the file holds.
#include "ProcessTestSupport.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <set>

namespace {

constexpr int kSensors = 7; // a WS200 and six WS300 a unit

// A cell as a fresh reader finds it: its unit, its name and its stored times in the feed's steps.
struct StoredCell {
    QString unit;
    QString name;
    std::vector<double> steps;
};

std::map<int32_t, StoredCell> ReadStoredCells(const QString& vxb) {
    SQL_TIMESTAMP_STRUCT first{};
    first.year = 2024;
    first.month = 1;
    first.day = 1;
    const double origin = SqlTimestampToMs(first);
    const auto step = [origin](double ms) { return (ms - origin) / 25200000.0; };
    std::map<int32_t, StoredCell> cells;
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    int code = 1;
    EXPECT_TRUE(db.SetDatabaseFile(vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
    for (const auto& [id, cell] : db.GetCellMap()) {
        StoredCell& stored = cells[id];
        CBranch* point = cell->GetMeasPoint();
        const auto* unit = point ? dynamic_cast<CBranch*>(point->GetParent()) : nullptr;
        stored.unit = unit ? unit->GetName() : QString();
        stored.name = cell->GetName();
        std::vector<MeasValue> values;
        if (cell->IsStatic() && cell->SelectStaticValues(values, 5, 1000000, 0))
            for (const MeasValue& v : values)
                stored.steps.push_back(step(FileTimeToMs(v.time)));
    }
    db.CloseDatabase();
    for (const QString& line :
         collectortest::SqliteTool(vxb, QStringLiteral("SELECT CellId, Time FROM Tbl_Cell_Dyns;"))
             .split(u'\n'))
        if (const QStringList f = line.split(u'|'); f.size() == 2)
            cells[f[0].toInt()].steps.push_back(step(f[1].toDouble()));
    return cells;
}

// Of the values a unit's feed sent in `steps` steps: those no cell holds, those a cell holds more
// than once, and every value its cells hold.
struct UnitCount {
    qint64 missing = 0;
    qint64 twice = 0;
    qint64 stored = 0;
};

UnitCount CountUnit(const std::map<int32_t, StoredCell>& cells, const QString& unit, int steps) {
    UnitCount count;
    for (const auto& [id, cell] : cells) {
        if (cell.unit != unit)
            continue;
        count.stored += qint64(cell.steps.size());
        // The feed sends no temperature.
        if (cell.name.endsWith(QStringLiteral("Temperature")))
            continue;
        std::map<qint64, int> times;
        std::set<long> fed;
        bool before = false;
        for (double s : cell.steps) {
            if (++times[std::llround(s * 1000.0)] > 1)
                ++count.twice;
            if (std::abs(s - std::round(s)) < 0.001)
                fed.insert(long(std::round(s)));
            else
                before = true;
        }
        for (long s = 0; s < steps; ++s)
            count.missing += fed.count(s) ? 0 : 1;
        // A reading cell also holds the system's reading from before the feed, which the first
        // connection gets.
        if (!before && !cell.name.endsWith(QStringLiteral("Battery")))
            ++count.missing;
    }
    return count;
}

struct StopPoint {
    const char* name;
    int stopTimeoutSec;
    bool whole; // the saves end before the stop's cut-off
    // The signal once the units have also handled every message they read: else a cut-off may
    // meet the end of their collection still handing the rest to the cells, and the loss is told
    // as one that could not be counted.
    bool handled;
};

} // namespace

TEST(CollectorStopInsideASave, EveryValueSentIsStoredOnceOrCountedLostCellByCell) {
    const StopPoint points[] = {
        {"the stop's saves whole", 60, true, false},
        {"the stop's saves cut off after 100 ms", 0, false, true},
    };
    for (const StopPoint& point : points) {
        SCOPED_TRACE(point.name);
        RegisterOnlineUnitTypes();
        collectortest::CollectorRoot root;
        testsupport::TempFolder data;
        collectortest::CtcFeed a(kSensors), b(kSensors);
        root.WriteServiceIni();
        // No transfer of its own after the first: the test asks for the one the signal meets.
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600"),
                                    QStringLiteral("StopToutSec=%1").arg(point.stopTimeoutSec)});
        const QString vxb = data.file(QStringLiteral("Plant.vxb"));
        const QString units[2] = {QStringLiteral("CTC A"), QStringLiteral("CTC B")};
        ASSERT_TRUE(
            collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, {{units[0], &a}, {units[1], &b}}));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
        collectortest::FakeService service(root.port());
        ASSERT_TRUE(service.Listen());
        auto process = root.RunCollector({QStringLiteral("-DB:Plant")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        ASSERT_TRUE(a.system().WaitForReceived("GET_DYN", 1, 30000));
        ASSERT_TRUE(b.system().WaitForReceived("GET_DYN", 1, 30000));
        a.Start(100);
        b.Start(100);
        const QString dbLog = data.file(QStringLiteral("Plant.log"));
        const auto count = [&](const QString& line) { return collectortest::LogText(dbLog).count(line); };

        // Twenty steps of values for the next transfer, then none: each value sent has been read
        // by the collector when the signal comes, as the worker begins the first unit's save.
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] { return count(QStringLiteral("DbThread : Save loop end")) >= 1; }, 60000));
        const qsizetype transfers = count(QStringLiteral("DbThread : Saving data"));
        const int steps = std::max(a.Sent(), b.Sent()) + 20;
        ASSERT_TRUE(collectortest::WaitUntil([&] { return a.Sent() >= steps && b.Sent() >= steps; }, 60000));
        a.Stop();
        b.Stop();
        ASSERT_TRUE(a.system().WaitUntilAllRead(60000));
        ASSERT_TRUE(b.system().WaitUntilAllRead(60000));
        if (point.handled) {
            // A unit handles its messages in order, and logs a sensor the system does not have.
            Json::Value unknown(Json::objectValue);
            unknown["Serial"] = 999999;
            for (collectortest::CtcFeed* feed : {&a, &b})
                feed->system().SendText(
                    wirelesstest::TestCtcSystem::Message("NOT_DYN_CONFIG_UPDATE", unknown));
            for (const QString& unit : units)
                ASSERT_TRUE(collectortest::WaitUntil(
                    [&] { return count(unit + QStringLiteral(" - Serial 999999 was not found")) >= 1; },
                    60000))
                    << unit.toStdString();
        }
        // All of it in the one transfer.
        ASSERT_EQ(count(QStringLiteral("DbThread : Saving data")), transfers);
        const QString saving = QStringLiteral("DbThread : Unit 'CTC A' rq save data");
        const qsizetype saves = count(saving);
        EXPECT_TRUE(service.Ask(QStringLiteral("DOWNLOADDATANOW")).IsResultOk());
        QElapsedTimer wait;
        wait.start();
        while (count(saving) == saves && wait.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GT(count(saving), saves);
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        // The stop's own bound ends the process; the waits here only reach past it.
        const int endWaitMs = (point.stopTimeoutSec + 60) * 1000;
        QString endCode, endLost;
        for (ServiceMessage message; service.Receive(message, endWaitMs); message.Clear())
            if (message.Get("command") == QStringLiteral("kxend")) {
                endCode = message.Get("code");
                endLost = message.Get("lost");
            }
        ASSERT_TRUE(process->waitForFinished(endWaitMs));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);

        EXPECT_EQ(collectortest::SqliteTool(vxb, QStringLiteral("PRAGMA integrity_check;")),
                  QStringLiteral("ok"));
        const std::map<int32_t, StoredCell> cells = ReadStoredCells(vxb);
        const QString dbText = collectortest::LogText(dbLog);
        qint64 missing = 0;
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(units[n].toStdString());
            const UnitCount unit = CountUnit(cells, units[n], (n == 0 ? a : b).Sent());
            EXPECT_EQ(unit.twice, 0);
            missing += unit.missing;
            // What the unit's saves told as saved is what its cells hold.
            qint64 told = 0;
            const QRegularExpression stats(units[n] + QStringLiteral(" - Stats :  t:\\d+, cnt:(\\d+)"));
            for (auto m = stats.globalMatch(dbText); m.hasNext();)
                told += m.next().captured(1).toLongLong();
            EXPECT_EQ(told, unit.stored);
            RecordProperty(QStringLiteral("%1_%2_stored").arg(point.stopTimeoutSec).arg(n).toStdString(),
                           int(unit.stored));
        }
        // What is not stored is the loss told, and the exit code says whether there is one.
        const int lost = endLost.toInt();
        RecordProperty(QStringLiteral("%1_lost").arg(point.stopTimeoutSec).toStdString(), lost);
        EXPECT_EQ(lost, missing);
        EXPECT_EQ(point.whole, lost == 0)
            << "lost " << lost << "\n"
            << dbText.mid(dbText.lastIndexOf(QStringLiteral("Stop signal"))).left(8000).toStdString();
        EXPECT_EQ(process->exitCode(), lost > 0 ? kExitValuesLost : 0);
        EXPECT_EQ(endCode, QString::number(process->exitCode()));
    }
}
