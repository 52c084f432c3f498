// The saving progress of units reaches the hook that the collector installs, by unit name and in
// order; without a hook it is dropped.
#include "tests/database/UnitBaseSupport.h"

#include "online/units/SaveProgress.h"

#include <QStringList>

using namespace dbtest;

namespace {

TEST(SaveProgress, TextsReachTheInstalledHookInOrder) {
    TracedUnit pump(DefinitionXml(QStringLiteral("P"), 95, QStringLiteral("Pump")), nullptr, 95, 13);
    TracedUnit fan(DefinitionXml(QStringLiteral("F"), 95, QStringLiteral("Fan")), nullptr, 95, 13);
    SetSaveProgressText(&pump, QStringLiteral("dropped")); // no hook yet

    std::mutex lock;
    QStringList seen;
    SetSaveProgressHook([&](const QString& unit, const QString& text) {
        std::lock_guard guard(lock);
        seen << unit + QLatin1Char('=') + text;
    });
    SetSaveProgressText(&pump, QString());
    SetSaveProgressText(&pump, QStringLiteral("50.00%"));
    SetSaveProgressText(&fan, QStringLiteral("10.00%"));
    SetSaveProgressText(nullptr, QStringLiteral("no unit"));
    SetSaveProgressText(&pump, QString());
    SetSaveProgressHook(nullptr);
    SetSaveProgressText(&pump, QStringLiteral("after"));
    EXPECT_EQ(seen, QStringList({"Pump=", "Pump=50.00%", "Fan=10.00%", "Pump="}));

    // Units saving on threads of their own all reach it.
    std::atomic<int> count{0};
    SetSaveProgressHook([&](const QString&, const QString&) { ++count; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                SetSaveProgressText(&fan, QStringLiteral("x"));
        });
    for (std::thread& t : threads)
        t.join();
    SetSaveProgressHook(nullptr);
    EXPECT_EQ(count.load(), 1000);
}

} // namespace
