// Partitioned databases: the settings in the information XML of a real file, the partition list
// and the open through a back-end whose server answers are scripted.
#include "ScriptedServerDb.h"
#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using dbtest::ScriptedServerDb;
using dbtest::SqliteTool;
using dbtest::TracedSqliteDb;

double LocalMs(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    return SystemTimeToMs(st);
}

class DbPartitions : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("plant"), m_Path));
        ASSERT_NE(made, nullptr);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }
    template <class Db> std::unique_ptr<Db> Connected() {
        auto db = std::make_unique<Db>(&m_Sink);
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr));
        return db;
    }
    static QString Entries(const std::vector<PartitionEntry>& list) {
        QStringList out;
        for (const PartitionEntry& e : list)
            out << QStringLiteral("%1=%2").arg(e.name).arg(e.time, 0, 'f', 0);
        return out.join(QLatin1Char(' '));
    }

    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    QString m_Path;
};

TEST_F(DbPartitions, TheServerListGivesTheFamilyInServerOrderFromTheBaseOrAPartition) {
    ScriptedServerDb db(&m_Sink);
    db.serverDatabases =
        QStringList{QStringLiteral("PLANT"), QStringLiteral("plant_part_20240101_120000"),
                    QStringLiteral("plant_part_x"), QStringLiteral("plantb"), QStringLiteral("other")};
    const QString expected = QStringLiteral("plant=0 plant_part_20240101_120000=%1 plant_part_x=0 plantb=-1")
                                 .arg(LocalMs(2024, 1, 1, 12, 0, 0), 0, 'f', 0);
    for (const QString& own : {QStringLiteral("Plant"), QStringLiteral("plant_part_20240101_120000")}) {
        db.serverDatabaseName = own;
        std::vector<PartitionEntry> list{{QStringLiteral("stale"), 1}};
        ASSERT_TRUE(db.ListPartitionDatabases(list)) << own.toStdString();
        EXPECT_EQ(Entries(list), expected) << own.toStdString();
    }
    db.serverDatabases.reset();
    std::vector<PartitionEntry> list{{QStringLiteral("stale"), 1}};
    EXPECT_FALSE(db.ListPartitionDatabases(list));
    EXPECT_TRUE(list.empty());
}

TEST(PartitionTime, StampsOfFifteenCharactersAreLocalTimes) {
    struct Case {
        const char* text;
        bool ok;
        double time;
    };
    const Case cases[] = {
        {"20240131_235959", true, LocalMs(2024, 1, 31, 23, 59, 59)},
        {"19991231-000001", true, LocalMs(1999, 12, 31, 0, 0, 1)},
        {"20241399_000000", true, 0}, // no such date
        {"2024013_235959", false, 0},
        {"20240131_2359590", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        double time = -5;
        EXPECT_EQ(I_Db::ParsePartitionTime(QString::fromLatin1(c.text), time), c.ok) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
    }
}

TEST_F(DbPartitions, ALocalFileOpensWithAnEmptyListEvenWhenPartitioned) {
    {
        auto db = Connected<TracedSqliteDb>();
        EXPECT_FALSE(db->IsPartitioned());
        ASSERT_TRUE(db->SetPartitioned(1));
        EXPECT_TRUE(db->IsPartitioned());
        db->Disconnect();
    }
    EXPECT_TRUE(Tool(QStringLiteral("SELECT XmlInfo FROM Tbl_Info;"))
                    .contains(QStringLiteral("<Partitioned>1</Partitioned>")));
    TracedSqliteDb db(&m_Sink);
    ASSERT_TRUE(db.SetDatabaseFile(m_Path));
    std::vector<PartitionEntry> list{{QStringLiteral("stale"), 1}};
    int code = 0;
    EXPECT_TRUE(db.OpenWithPartitions(&code, nullptr, nullptr, list));
    EXPECT_TRUE(db.IsConnected());
    EXPECT_TRUE(db.IsPartitioned());
    EXPECT_TRUE(list.empty());
}

TEST_F(DbPartitions, ThePartitionSizeIsStoredWithANewSavedTime) {
    // An old stamp in the stored XML, so that the new one shows.
    const QRegularExpression saved(QStringLiteral("<savedTime>([^<]*)</savedTime>"));
    QString xml = Tool(QStringLiteral("SELECT XmlInfo FROM Tbl_Info;"));
    ASSERT_TRUE(saved.match(xml).hasMatch());
    xml.replace(saved, QStringLiteral("<savedTime>1000</savedTime>"));
    Tool(QStringLiteral("UPDATE Tbl_Info SET XmlInfo = '%1';").arg(xml));

    auto db = Connected<TracedSqliteDb>();
    int mb = -1;
    ASSERT_TRUE(db->GetPartitionSizeMB(mb));
    EXPECT_EQ(mb, 9000);
    const double before = GetLocalTimeMs();
    ASSERT_TRUE(db->SetPartitionSizeMB(500));
    const double after = GetLocalTimeMs();
    ASSERT_TRUE(db->GetPartitionSizeMB(mb));
    EXPECT_EQ(mb, 500);
    db->Disconnect();

    const QString stored = Tool(QStringLiteral("SELECT XmlInfo FROM Tbl_Info;"));
    EXPECT_TRUE(stored.contains(QStringLiteral("<PartitionMBSize>500</PartitionMBSize>")));
    // Doubles are stored as "DX" and the hex of their bytes in memory order.
    const QByteArray bytes = QByteArray::fromHex(saved.match(stored).captured(1).mid(2).toLatin1());
    ASSERT_EQ(bytes.size(), 8);
    double stamp = 0;
    std::memcpy(&stamp, bytes.constData(), sizeof stamp);
    EXPECT_GE(stamp, before) << stored.toStdString();
    EXPECT_LE(stamp, after);
    auto fresh = Connected<TracedSqliteDb>();
    ASSERT_TRUE(fresh->GetPartitionSizeMB(mb));
    EXPECT_EQ(mb, 500);
}

TEST_F(DbPartitions, WithoutTheInformationXmlNothingIsReadOrWritten) {
    auto db = Connected<TracedSqliteDb>();
    Tool(QStringLiteral("DROP TABLE Tbl_Info;"));
    int mb = -1;
    EXPECT_FALSE(db->GetPartitionSizeMB(mb));
    EXPECT_EQ(mb, 0);
    EXPECT_FALSE(db->SetPartitionSizeMB(500));
    EXPECT_FALSE(db->SetPartitioned(1));
    EXPECT_FALSE(db->IsPartitioned());
}

TEST_F(DbPartitions, APartitionedServerDatabaseOpensOnlyWithDatabasesOfItsName) {
    {
        auto db = Connected<TracedSqliteDb>();
        ASSERT_TRUE(db->SetPartitioned(1));
    }
    ScriptedServerDb db(&m_Sink);
    ASSERT_TRUE(db.SetDatabaseFile(m_Path));
    db.serverDatabaseName = QStringLiteral("plant");
    db.serverDatabases = QStringList{QStringLiteral("other")};
    std::vector<PartitionEntry> list;
    int code = 0;
    EXPECT_FALSE(db.OpenWithPartitions(&code, nullptr, nullptr, list));
    EXPECT_EQ(code, 9);
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(list.empty());

    db.serverDatabases = QStringList{QStringLiteral("other"), QStringLiteral("plant_part_20240101_120000")};
    code = 0;
    EXPECT_TRUE(db.OpenWithPartitions(&code, nullptr, nullptr, list));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(db.IsConnected());
    EXPECT_EQ(Entries(list),
              QStringLiteral("plant_part_20240101_120000=%1").arg(LocalMs(2024, 1, 1, 12, 0, 0), 0, 'f', 0));

    // A server list that cannot be read, or a database that is not partitioned: open, no list.
    db.serverDatabases.reset();
    EXPECT_TRUE(db.OpenWithPartitions(&code, nullptr, nullptr, list));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(db.SetPartitioned(0));
    db.serverDatabases = QStringList{QStringLiteral("other")};
    const int calls = db.listCalls;
    EXPECT_TRUE(db.OpenWithPartitions(&code, nullptr, nullptr, list));
    EXPECT_EQ(db.listCalls, calls);
}

} // namespace
