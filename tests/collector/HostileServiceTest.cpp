// Whatever listens on the service port may send the collector frames nested past any document
// of ours: the collector drops that connection, registers again and answers on.
#include "collector/CollectorHarness.h"

#include <gtest/gtest.h>

using collectortest::CollectorRoot;
using collectortest::FakeService;

namespace {

TEST(HostileService, DeepFramesCostOnlyTheConnection) {
    CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
    FakeService service(root.port());
    ASSERT_TRUE(service.Listen());
    auto process = root.RunCollector({QStringLiteral("-DB:Plant")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init));

    std::mt19937 random(55);
    std::vector<std::string> frames = {std::string(1001, '[') + std::string(1001, ']'),
                                       servicetest::NestedJson(1001, random)};
    for (int i = 0; i < 100; ++i)
        frames.push_back(servicetest::NestedJson(65 + static_cast<int>(random() % (5000 - 65 + 1)), random));
    for (const std::string& frame : frames) {
        const std::string bytes = std::to_string(frame.size()) + ';' + frame;
        ASSERT_TRUE(service.SendRaw(bytes));
        ServiceMessage again;
        ASSERT_TRUE(service.Accept(again)) << frame.size();
        EXPECT_EQ(again.Get("command"), QStringLiteral("kx"));
        EXPECT_EQ(again.Get("db"), QStringLiteral("Plant"));
    }
    EXPECT_EQ(process->state(), QProcess::Running);
    ServiceMessage info = service.Ask(QStringLiteral("INFO"));
    ASSERT_TRUE(service.lastOk());
    EXPECT_TRUE(collectortest::ParseJson(info.GetResultInfoUtf8()).isObject());
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
}

} // namespace
