// One thread stores the records of a spectrum cell while another copies and searches its
// record index, on a real file. Run it under ThreadSanitizer through the "tsan" test preset: it
// starts no child process before its threads, so the sqlite3 checks are in a test of their own.
#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace dbtest;

namespace {

constexpr int kRecords = 400;

class CellRecordThreads : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Db.I_Db::SetTickSource([this] { return m_Tick.load(); });
        // Through the connection: no sqlite3 run before the threads.
        ASSERT_TRUE(
            m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(8, 'Spec', 7);")));
        ASSERT_TRUE(m_Db.Execute(QStringLiteral("PRAGMA synchronous = OFF;"))); // the writes, not the disk
        m_Cell = new CDataCellSpec(&m_Db, nullptr);
        m_Cell->SetId(8);
        m_Root.InsertChildSorted(m_Cell);
        ASSERT_TRUE(m_Db.ReadCell(m_Cell));
    }
    // Record i, a second apart; false when the store fails.
    bool Store(int i) {
        int32_t id = 0;
        const DynSample s[3] = {{float(i), 0}, {1.f, 1}, {2.f, 0}};
        return m_Cell->StoreDynRecordValues(id, MsToFileTime(m_Base + 1000.0 * i), 3, 1.0, 25.0, 0, 1, s, 1.f,
                                            0, 0) &&
               id > 0;
    }
    // Stores the records on one thread while this one copies the index; the copies seen.
    void StoreWhileCopying() {
        ASSERT_TRUE(Store(0)); // the first store sets the flag and the row's times
        ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
        std::atomic<bool> done{false};
        std::atomic<int> failed{0};
        std::thread writer([&] {
            for (int i = 1; i < kRecords; ++i)
                if (!Store(i))
                    ++failed;
            done = true;
        });
        size_t previous = 0;
        int copies = 0;
        while (!done) {
            std::vector<DynRecordIndexEntry> copy;
            if (!m_Cell->CopyRecordIndex(copy))
                continue;
            ++copies;
            // A copy is a consistent snapshot: it only grows, in id order and with its times.
            EXPECT_GE(copy.size(), previous);
            previous = copy.size();
            for (size_t k = 1; k < copy.size(); ++k)
                EXPECT_LT(copy[k - 1].Id, copy[k].Id);
            EXPECT_TRUE(m_Cell->HasRecordAtTime(MsToFileTime(m_Base)));
            int32_t found = 0;
            EXPECT_TRUE(m_Cell->FindRecordInTimeRange(m_Base, m_Base + 500, found));
        }
        writer.join();
        EXPECT_EQ(failed.load(), 0);
        EXPECT_GT(copies, 0);
        std::vector<DynRecordIndexEntry> all;
        ASSERT_TRUE(m_Cell->CopyRecordIndex(all));
        EXPECT_EQ(all.size(), size_t(kRecords));
    }

    std::atomic<uint64_t> m_Tick{100000};
    const double m_Base = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 1, 0, 0, 0, 0});
    I_DB_TreeItem m_Root{&m_Db};
    CDataCellSpec* m_Cell = nullptr;
};

} // namespace

TEST_F(CellRecordThreads, StoresWhileAnotherThreadCopiesTheIndex) {
    StoreWhileCopying();
}

// The same run, then the file as the sqlite3 tool sees it.
TEST_F(CellRecordThreads, StoredRecordsAreAllInTheFileAndTheIndex) {
    StoreWhileCopying();
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), count(DISTINCT Time), min(DataLength), max(DataLength) "
                                  "FROM Tbl_Cell_Dyns WHERE CellId = 8;")),
              QStringLiteral("%1|%1|3|3").arg(kRecords));
    // The index reloaded from the file equals the one kept up to date by the stores.
    std::vector<DynRecordIndexEntry> kept;
    ASSERT_TRUE(m_Cell->CopyRecordIndex(kept));
    m_Cell->ResetDataCache(-1);
    std::vector<DynRecordIndexEntry> reloaded;
    ASSERT_TRUE(m_Cell->CopyRecordIndex(reloaded));
    ASSERT_EQ(reloaded.size(), kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(reloaded[k].Id, kept[k].Id);
        EXPECT_EQ(std::memcmp(&reloaded[k].Header, &kept[k].Header, sizeof(DynRecordHeader)), 0) << k;
    }
}
