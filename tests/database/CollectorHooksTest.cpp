// What the collector adds to the database object: the closing steps it logs, the worker
// mark that turns a lost connection into an exception, and the record compression switch,
// on real database files.
#include "DynRecordTestSupport.h"
#include "core/ProgramKind.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using dbtest::DynRecordFileTest;
using dbtest::RecordingSink;

// The collector flag for one test; the others run as the main program.
class CollectorProcessScope {
public:
    explicit CollectorProcessScope(bool on) : m_bWas(IsRunningInCollector()) { SetRunningInCollector(on); }
    ~CollectorProcessScope() { SetRunningInCollector(m_bWas); }

private:
    bool m_bWas;
};

const QStringList kCloseSteps = {
    QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
    QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
    QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
    QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
    QStringLiteral("DB Disconnected.."),
};

// Records as the collector stores them, into the shared tables.
class CollectorHooksFile : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
    }
};

TEST(CollectorHooks, ClosingLogsItsNineStepsOnlyInTheCollector) {
    for (const bool collector : {true, false}) {
        CollectorProcessScope scope(collector);
        RecordingSink sink;
        DB_SQLite never(QStringLiteral("Never opened"), &sink);
        EXPECT_TRUE(never.CloseDatabase());
        EXPECT_EQ(sink.Messages(), collector ? kCloseSteps : QStringList()) << collector;
        // Every step line carries the log's time prefix.
        for (const QString& text : sink.Texts())
            EXPECT_TRUE(text.contains(QStringLiteral(") - "))) << text.toStdString();
    }
}

TEST_F(CollectorHooksFile, ClosingAnOpenDatabaseLogsTheStepsAndEmptiesIt) {
    CollectorProcessScope scope(true);
    auto* cell = AddCell(5);
    DynRecordHeader h = Header(1000.0, 1);
    const DynSample item{2.0f, 0};
    int id = -1;
    ASSERT_TRUE(m_Db.SaveTimeRecord(cell, id, h, &item));
    m_Sink.Clear();
    EXPECT_TRUE(m_Db.CloseDatabase());
    EXPECT_EQ(m_Sink.Messages(), kCloseSteps);
    EXPECT_FALSE(m_Db.IsConnected());
    EXPECT_EQ(m_Db.GetVersion(), -1);
    // The record went to the file before the close.
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
              QStringLiteral("1"));
}

TEST(CollectorHooks, LostConnectionThrowsOnlyWhileTheWorkerRunsOnTheObject) {
    RecordingSink sink;
    DB_SQLite first(QStringLiteral("First"), &sink);
    DB_SQLite second(QStringLiteral("Second"), &sink);
    EXPECT_FALSE(first.WorkerActive.load());

    EXPECT_NO_THROW(first.OnConnectionLost());
    EXPECT_TRUE(sink.Texts().isEmpty());

    first.WorkerActive = true;
    try {
        first.OnConnectionLost();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DB Disconnected");
    }
    EXPECT_EQ(sink.Messages(), QStringList{QStringLiteral("Throwing exception")});

    // The mark belongs to one object: after a move to another, only that one throws.
    first.WorkerActive = false;
    second.WorkerActive = true;
    sink.Clear();
    EXPECT_NO_THROW(first.OnConnectionLost());
    EXPECT_THROW(second.OnConnectionLost(), std::runtime_error);
    EXPECT_EQ(sink.Messages(), QStringList{QStringLiteral("Throwing exception")});
}

TEST_F(CollectorHooksFile, CompressionSwitchDecidesWhetherRecordsArePacked) {
    std::vector<DynSample> items;
    for (int i = 0; i < 400; ++i)
        items.push_back({float(std::sin(i * 0.05) * (i % 37 == 0 ? 9.0 : 1.0)), 0});
    auto* cell = AddCell(5);
    ASSERT_FALSE(IsDynCompressionOn()); // the main program's behaviour: stored as they come
    struct Case {
        bool on;
        float crest;
        const char* packedFlag;
    };
    // The crest threshold plays no part while the switch is off.
    const Case cases[] = {{false, 3.0f, "0"}, {false, 0.0f, "0"}, {false, 100.0f, "0"}, {true, 3.0f, "1"}};
    double ms = 1000.0;
    for (const Case& c : cases) {
        SetDynCompression(c.on);
        g_UserGlobalSettings.CompressCrest = c.crest;
        DynRecordHeader h = Header(ms += 1000.0, int32_t(items.size()));
        int id = -1;
        ASSERT_TRUE(m_Db.SaveTimeRecord(cell, id, h, items.data()));
        EXPECT_EQ(Tool(QStringLiteral("SELECT Flags & 1 FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
                  QString::fromLatin1(c.packedFlag))
            << c.on << " " << c.crest;
        // Either way the samples read back from a fresh object.
        auto db = Reopen();
        dbtest::TestDataCell other(db.get(), 5);
        DynRecordHeader read;
        std::vector<DynSample> samples;
        ASSERT_TRUE(db->ReadTimeRecord(&other, id, read, samples));
        ASSERT_EQ(samples.size(), items.size());
        if (!c.on) {
            EXPECT_EQ(testsupport::Unpacked(samples[37].value), testsupport::Unpacked(items[37].value));
        }
    }
    SetDynCompression(false);
    g_UserGlobalSettings.CompressCrest = 3.0f;
}

} // namespace
