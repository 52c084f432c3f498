// Test main shared by every test executable.
#include "support/TestSupport.h"
#include "support/TsanEventHandOver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    // Each process works below its own temporary root, never in the real home.
    QTemporaryDir root(QDir::tempPath() + "/orvex-test-XXXXXX");
    if (!testsupport::PrepareProcessTempRoot(root))
        return 2;

    ORVEX_TEST_APPLICATION(QCoreApplication) app(argc, argv);
    // As in the programs: the C runtime formats numbers in the "C" locale.
    std::setlocale(LC_NUMERIC, "C");
    // As in the programs: a write to a peer that has gone fails, it does not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    return RUN_ALL_TESTS();
}
