// The online lock of the database as the worker takes it, read back with the sqlite3 tool.
#include "WorkerSupport.h"

#include "core/ShellUtils.h"

using namespace collectortest;

namespace {

class OnlineLock : public WorkerFileTest {
protected:
    QString Lock() const { return m_File.Tool(QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")).trimmed(); }
    void PutLock(const QString& text) const {
        m_File.Tool(QStringLiteral("UPDATE Tbl_Info SET OnlineLock='%1';").arg(text));
    }
    static QStringList ShutdownLines() {
        return {QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
                QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
                QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
                QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
                QStringLiteral("DB Disconnected..")};
    }
};

TEST_F(OnlineLock, EmptyOrOwnLockOpensTheDatabase) {
    struct Case {
        bool own;
        const char* message;
    } cases[] = {{false, "DB was locked"}, {true, "DB is already locked"}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MakeUnitFile({{1}}, QStringLiteral("lock%1").arg(run++));
        PutLock(c.own ? GetCachedComputerName() : QString());
        std::vector<IOnlineUnit*> units;
        ASSERT_TRUE(ReadCollectableUnits(CollectorDb, units));
        EXPECT_EQ(units.size(), 1u);
        EXPECT_EQ(Lock(), GetCachedComputerName());
        const QStringList lines = LogLines();
        const qsizetype message = lines.indexOf(QString::fromLatin1(c.message));
        ASSERT_GE(message, 0);
        // The lock is there before any unit is read.
        EXPECT_LT(message, lines.indexOf(QStringLiteral("Units : 1")));
        EXPECT_EQ(lines.contains(QStringLiteral("Locking DB:") + GetCachedComputerName()), !c.own);
        EXPECT_EQ(StatusMember("state"), QStringLiteral("db_connected"));
        // A ready database takes the quick path: nothing more is logged.
        const qsizetype before = LogLines().size();
        ASSERT_TRUE(ReadCollectableUnits(CollectorDb, units));
        EXPECT_EQ(LogLines().size(), before);
        CollectorDb.load()->CloseDatabase();
        CollectorDb.store(nullptr);
        m_Db.reset();
    }
}

TEST_F(OnlineLock, ForeignLockIsNeverCollectedAndClosesAtEveryAttempt) {
    MakeUnitFile({{1}});
    PutLock(QStringLiteral("other-host"));
    StartWorker();
    const QString refused = QStringLiteral("DB ERROR !! Database is already locked by 'other-host");
    // The next attempt comes a full transfer interval later.
    ASSERT_TRUE(WaitForLog(refused, 1));
    TestClock::Advance(180000);
    ASSERT_TRUE(WaitForLog(refused, 2));
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Can't read online units... 10sec timeout"), 2));
    // Each attempt closes the object again: the shutdown lines follow every refusal.
    const QStringList lines = LogLines();
    qsizetype at = lines.indexOf(refused);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_GE(at, 0);
        for (const QString& step : ShutdownLines()) {
            at = lines.indexOf(step, at);
            ASSERT_GE(at, 0) << step.toStdString();
        }
        at = lines.indexOf(refused, at);
    }
    EXPECT_EQ(Script(1).connects.load(), 0);
    // A stop while the database stays refused ends the worker at once.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(StopWorker(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2500));
    EXPECT_TRUE(WaitForLog(QStringLiteral("DbThread : Exit thread"), 1, 1000));
    EXPECT_EQ(Lock(), QStringLiteral("other-host"));
    EXPECT_EQ(StoredValues(1), 0);
}

} // namespace
