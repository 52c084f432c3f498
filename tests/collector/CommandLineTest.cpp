#include "collector/CollectorMain.h"

#include <gtest/gtest.h>

TEST(CollectorCommandLineTest, SplitsAtTheFirstColonAndTheLaterKeyWins) {
    const auto table =
        ParseCollectorCommandLine({QStringLiteral("Stornet"), QStringLiteral("-DB:/data/x:y"),
                                   QStringLiteral("-MODE"), QStringLiteral("-DB:B"), QString()});
    EXPECT_EQ(table.at(QStringLiteral("-DB")), QStringLiteral("B"));
    EXPECT_EQ(table.at(QStringLiteral("-MODE")), QString());
    EXPECT_EQ(table.count(QString()), 1u);
}
