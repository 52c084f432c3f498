/*
 * Tests what makes an online database read-only for the program: the lock text in Tbl_Info, asked
 * through IsOnlineLocked, and the view-only flag in Tbl_Vigilo, cached by IsViewOnly. Each test
 * writes rows with Tool, beside the connection under test, and then asks that connection. A fake
 * unit and a settable clock stand in for real units and real waiting.
 */
#include "ScriptedServerDb.h"
#include "TracedSqliteDb.h"
#include "database/IOnlineUnit.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dbtest;

namespace {

class FakeLockUnit : public IOnlineUnit {
public:
    int GetUnitType() const override { return OnlineUnitType::T516; }
    int IsEnabled() const override { return true; }
    bool IsConnected() const override { return true; }
    QString GetName() const override { return QStringLiteral("unit"); }
    QString GetGuid() const override { return QStringLiteral("{unit}"); }
};

// A back-end whose database has one online unit.
template <typename Base> class WithUnit : public Base {
public:
    using Base::Base;
    // Clearing first leaves the caller exactly zero or one unit. The pointer is to a member, so it
    // lives as long as this database object and must not be deleted.
    void GetOnlineUnits(std::vector<IOnlineUnit*>& units) override {
        units.clear();
        if (hasUnit)
            units.push_back(&unit);
    }
    bool hasUnit = true;
    FakeLockUnit unit;
};

class OnlineLock : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        // One row with a non-empty lock text, so a connection that heeds the text must answer
        // "locked".
        Tool(QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(ID, Version, OnlineLock) "
                            "VALUES(1, 25, 'collector on host');"));
    }
    template <typename Db> std::unique_ptr<Db> Connected() {
        auto db = std::make_unique<Db>(&m_Sink);
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 0;
        // EXPECT, because gtest's ASSERT macros return void and cannot stand in a function with a
        // result; after a failure the test still gets the object.
        EXPECT_TRUE(db->Connect(&code, nullptr));
        return db;
    }
    void StoreState(int viewOnly, int statS, int dynS) {
        // Deleting first lets a test call this twice, as the row has the fixed ID 1.
        Tool(QStringLiteral("DELETE FROM Tbl_Vigilo; INSERT INTO Tbl_Vigilo(ID, ChangeTime, ViewOnly, "
                            "StatInterval, DynInterval) VALUES(1, '2026-01-01 00:00:00', %1, %2, %3);")
                 .arg(viewOnly)
                 .arg(statS)
                 .arg(dynS));
    }
};

// Restores the program setting a test changes.
struct IgnoreLockSetting {
    explicit IgnoreLockSetting(int value) : saved(g_UserGlobalSettings.IgnoreOnlineLock) {
        g_UserGlobalSettings.IgnoreOnlineLock = value;
    }
    // Also runs when an ASSERT leaves the test early. Nested objects unwind in reverse: the inner
    // one puts back the outer one's value, the outer one the original.
    ~IgnoreLockSetting() { g_UserGlobalSettings.IgnoreOnlineLock = saved; }
    int saved;
};

} // namespace

TEST_F(OnlineLock, ALocalFileIsNeverLockedAServerDatabaseByAnyTextOrUnreadableRow) {
    IgnoreLockSetting setting(0);
    EXPECT_EQ(m_Db.IsOnlineLocked(), 0);

    auto server = Connected<ScriptedServerDb>();
    EXPECT_EQ(server->IsOnlineLocked(), 1); // the file's own text
    struct Case {
        std::optional<QString> text;
        bool unreadable;
        int locked;
    };
    // An empty text means unlocked, and a failed read counts as locked.
    for (const Case& c :
         {Case{QString(), false, 0}, Case{QStringLiteral("x"), false, 1}, Case{std::nullopt, true, 1}}) {
        server->onlineLock = c.text;
        server->failOnlineLockRead = c.unreadable;
        EXPECT_EQ(server->IsOnlineLocked(), c.locked)
            << c.text.value_or(QStringLiteral("<unreadable>")).toStdString();
    }
    IgnoreLockSetting ignore(1);
    server->onlineLock = QStringLiteral("x");
    EXPECT_EQ(server->IsOnlineLocked(), 0);
}

TEST_F(OnlineLock, WithoutUnitsNeverViewOnly) {
    StoreState(1, 60, 3600);
    auto db = Connected<WithUnit<TracedSqliteDb>>();
    // The stored flag is 1 throughout; only the presence of a unit changes the answer.
    db->hasUnit = false;
    EXPECT_FALSE(db->IsViewOnly());
    db->hasUnit = true;
    EXPECT_TRUE(db->IsViewOnly());
}

TEST_F(OnlineLock, TheCollectorsChangeIsSeenOnlyAfterTenSeconds) {
    StoreState(0, 60, 3600);
    auto db = Connected<WithUnit<TracedSqliteDb>>();
    double now = 5.0e11;
    // Captured by reference, so adding to now moves the database's clock without waiting.
    db->SetViewOnlyClock([&now] { return now; });
    EXPECT_FALSE(db->IsViewOnly());

    Tool(QStringLiteral("UPDATE Tbl_Vigilo SET ViewOnly = 1;"));
    now += 10000;
    EXPECT_FALSE(db->IsViewOnly()) << "read again at exactly 10000 ms";
    now += 1;
    EXPECT_TRUE(db->IsViewOnly());
    // The new check time is that of the last read.
    Tool(QStringLiteral("UPDATE Tbl_Vigilo SET ViewOnly = 0;"));
    // The last read was at start + 10001, so start + 20001 still answers from the cache and start
    // + 20002 reads. Counting from the first read would already read here.
    now += 10000;
    EXPECT_TRUE(db->IsViewOnly());
    now += 1;
    EXPECT_FALSE(db->IsViewOnly());
}

TEST_F(OnlineLock, AnUnreadableStateIsViewOnlyAndReadAgainAtEveryCall) {
    StoreState(0, 60, 3600);
    auto db = Connected<WithUnit<ScriptedServerDb>>();
    double now = 5.0e11;
    db->SetViewOnlyClock([&now] { return now; });
    Tool(QStringLiteral("DROP TABLE Tbl_Vigilo;"));
    for (int call = 1; call <= 3; ++call) {
        EXPECT_TRUE(db->IsViewOnly());
        // The clock stands still, so three reads in three calls show that a failure is not cached.
        EXPECT_EQ(db->collectionStateReads, call);
    }
    // Once readable again (and with the time not moved), the stored flag counts.
    ASSERT_TRUE(db->CreateOrUpgradeSchema(nullptr, 0, 100));
    StoreState(0, 60, 3600);
    EXPECT_FALSE(db->IsViewOnly());
}

TEST_F(OnlineLock, IntervalsBelowOneReadAsTheDefaults) {
    StoreState(0, 0, -5);
    int statS = 0;
    int dynS = 0;
    ASSERT_TRUE(m_Db.GetOnlineIntervals(statS, dynS));
    EXPECT_EQ(statS, 60);
    EXPECT_EQ(dynS, 3600);
    // Values of at least one pass through unchanged.
    StoreState(0, 30, 7200);
    ASSERT_TRUE(m_Db.GetOnlineIntervals(statS, dynS));
    EXPECT_EQ(statS, 30);
    EXPECT_EQ(dynS, 7200);
}

TEST_F(OnlineLock, EachWriteKeepsWhatItDoesNotChange) {
    StoreState(0, 30, 7200);
    auto db = Connected<WithUnit<TracedSqliteDb>>();
    double now = 5.0e11;
    db->SetViewOnlyClock([&now] { return now; });
    EXPECT_FALSE(db->IsViewOnly());

    ASSERT_TRUE(db->SetViewOnly(1));
    EXPECT_EQ(Tool(QStringLiteral("SELECT ViewOnly, StatInterval, DynInterval FROM Tbl_Vigilo;")),
              QStringLiteral("1|30|7200"));
    // The clock has not moved since the first read, so only the write itself can have changed the
    // cached answer.
    EXPECT_TRUE(db->IsViewOnly()) << "the cached flag changes at once";

    ASSERT_TRUE(db->SetOnlineIntervals(90, 1800));
    EXPECT_EQ(Tool(QStringLiteral("SELECT ViewOnly, StatInterval, DynInterval FROM Tbl_Vigilo;")),
              QStringLiteral("1|90|1800"));

    // Without the table both writes and the read must report failure.
    Tool(QStringLiteral("DROP TABLE Tbl_Vigilo;"));
    EXPECT_FALSE(db->SetViewOnly(0));
    EXPECT_FALSE(db->SetOnlineIntervals(1, 1));
    int statS = 0;
    int dynS = 0;
    EXPECT_FALSE(db->GetOnlineIntervals(statS, dynS));
}
