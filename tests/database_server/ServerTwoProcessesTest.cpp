// Two processes on one server database: a collector process saving values while the main
// program has the database open, and a lock the collector holds refusing another machine.
#include "ServerDbSupport.h"

#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <cstdio>
#include <cstdlib>

using namespace servertest;

namespace {

// "port database cell" of the parent's server for the collector process.
constexpr const char* kChildEnv = "ORVEX_SERVER_COLLECTOR";

std::vector<MeasValue> Hourly(int first, int count) {
    std::vector<MeasValue> values;
    for (int i = first; i < first + count; ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, 86400000.0 * 8800 + 3600000.0 * i);
        SetMeasValueMain(v, i);
        values.push_back(v);
    }
    return values;
}

// The collector's part, in its own process: open the database, take the lock under its
// computer's name, save 100 values and keep the lock. Exits 0 when all of it worked.
[[noreturn]] void RunCollector() {
    const QStringList args = QString::fromLocal8Bit(qgetenv(kChildEnv)).split(u' ');
    RecordingSink sink;
    auto db = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    int code = 1;
    bool ok = db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr) &&
              db->WriteOnlineLock(QStringLiteral("COLLECTOR-PC")) == 1;
    CDataCell* cell = ok ? db->FindCell(args.value(2).toInt()) : nullptr;
    std::vector<MeasValue> values = Hourly(10, 100);
    ok = cell && db->AppendStatValues(cell, values);
    for (const QString& r : sink.reports)
        std::fprintf(stderr, "%s\n", r.toLocal8Bit().constData());
    std::fprintf(stderr, "%s\n", ok ? "collector saved" : "collector failed");
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

} // namespace

// The collector's process is this test run again up to its one death test: it finds the
// parent's server in the environment and skips the parent's part.
TEST(ServerTwoProcesses, TheMainProgramSeesWhatTheCollectorProcessSavedAndItsLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool collector = qEnvironmentVariableIsSet(kChildEnv);
    odbctest::MariaDbServer* server = nullptr;
    const QString database = QStringLiteral("two_%1").arg(::getpid());
    RecordingSink sink;
    std::unique_ptr<DB_MySql> main;
    CDataCell* cell = nullptr;
    if (!collector) {
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        main = ServerDbObject(server->Port(), database, &sink);
        ASSERT_TRUE(main->CreateOnServer());
        ASSERT_TRUE(main->CreateNewSchema(nullptr));
        ASSERT_TRUE(main->InitNewDatabase());
        int code = 1;
        ASSERT_TRUE(main->CheckAndLoad(&code, nullptr));
        cell = AddPointWithCell(*main, 3);
        ASSERT_NE(cell, nullptr);
        std::vector<MeasValue> first = Hourly(0, 10);
        ASSERT_TRUE(main->AppendStatValues(cell, first));
        qputenv(
            kChildEnv,
            QStringLiteral("%1 %2 %3").arg(server->Port()).arg(database).arg(cell->GetId()).toLocal8Bit());
    }
    EXPECT_EXIT(RunCollector(), ::testing::ExitedWithCode(0), "collector saved");
    qunsetenv(kChildEnv);

    // The main program's refresh: the collector's values are there, after its own.
    std::vector<MeasValue> back;
    ASSERT_TRUE(main->ReadAllStatValues(cell, back));
    ASSERT_EQ(back.size(), 110u);
    double last = 0;
    GetMeasValueComponent(back.back(), 0, last);
    EXPECT_EQ(last, 109.0);
    // The collector's lock, left as a collector on another machine leaves it, refuses this one.
    EXPECT_EQ(main->IsOnlineLocked(), 1);
    EXPECT_EQ(main->WriteOnlineLock(QStringLiteral("WORKSHOP")), 0);
    main->CloseDatabase();
    server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
}
