// The real collector started while another process keeps the lock that a change of cfg.ini made
// in place holds: its reads take the last whole copy after one short wait, so its first log
// line, its registration and its first save come as soon as without the hold.
#include "collector/CollectorHarness.h"
#include "support/FileLockHolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using collectortest::CollectorRoot;
using collectortest::FakeService;
using collectortest::WaitUntil;

namespace heldsettingsstart {

// Milliseconds from the start to each step; -1 for a step that did not come within its wait.
struct StartTimes {
    qint64 firstLine = -1;
    qint64 registered = -1;
    qint64 firstSave = -1;
};

// Generous for a start (about 1 s here); the reads under a hold once cost 19 s to the first line.
constexpr int kStepWaitMs = 10000;

StartTimes StartCollector(CollectorRoot& root, const QString& dbLog, bool hold) {
    FakeService service(root.port());
    EXPECT_TRUE(service.Listen());
    QFile::remove(root.mainLog());
    QFile::remove(dbLog);
    std::unique_ptr<testsupport::PatchByteHolder> holder;
    if (hold) {
        holder = std::make_unique<testsupport::PatchByteHolder>(GetCfgIniPath());
        EXPECT_TRUE(holder->held());
    }
    StartTimes times;
    QElapsedTimer timer;
    timer.start();
    auto process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    if (WaitUntil([&] { return root.MainLogText().contains(QStringLiteral("Stornet Start")); }, kStepWaitMs))
        times.firstLine = timer.elapsed();
    ServiceMessage init;
    if (service.Accept(init, kStepWaitMs) && init.Get("command") == QLatin1String("kx"))
        times.registered = timer.elapsed();
    if (WaitUntil(
            [&] {
                return collectortest::LogText(dbLog).contains(QStringLiteral("DbThread : Save loop end"));
            },
            kStepWaitMs))
        times.firstSave = timer.elapsed();
    if (times.registered >= 0)
        service.Ask(QStringLiteral("STOP"));
    else
        process->terminate();
    if (!process->waitForFinished(20000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    return times;
}

TEST(HeldSettingsStartTest, AHeldPatchByteOfCfgIniDoesNotDelayTheStart) {
    CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));

    const StartTimes free = StartCollector(root, dbLog, false);
    const StartTimes held = StartCollector(root, dbLog, true);
    ASSERT_GE(free.firstSave, 0);
    // The one wait a hold costs, and room for a busy machine.
    constexpr qint64 kSlackMs = 1500;
    const struct {
        const char* step;
        qint64 free, held;
    } steps[] = {{"first log line", free.firstLine, held.firstLine},
                 {"registration", free.registered, held.registered},
                 {"first save", free.firstSave, held.firstSave}};
    for (const auto& s : steps) {
        EXPECT_GE(s.held, 0) << s.step << " did not come within " << kStepWaitMs << " ms under the hold";
        EXPECT_LE(s.held, s.free + kSlackMs)
            << s.step << ": " << s.held << " ms held, " << s.free << " ms free";
    }
}

} // namespace heldsettingsstart
