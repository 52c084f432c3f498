// A SQLite database object's report reaches its sink only once the object has let go of its
// lock: a sink that shows a box and waits for the GUI thread must not keep another thread (a
// paint reading the database) waiting for that lock meanwhile.
#include "InfoDbTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// On each report, another thread reads the database: it must get the lock while the report is
// being handed on.
class ReadingSink : public IDbError {
public:
    void OutputText(const QString& text) override {
        texts << text;
        if (!db)
            return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> read = done->get_future();
        m_Readers.emplace_back([this, done] {
            QString lock;
            db->ReadOnlineLock(lock);
            done->set_value();
        });
        readWhileReporting.push_back(read.wait_for(std::chrono::seconds(3)) == std::future_status::ready);
    }
    // The readers end once the lock is let go.
    void Join() {
        for (std::thread& reader : m_Readers)
            reader.join();
        m_Readers.clear();
    }
    DB_SQLite* db = nullptr;
    QStringList texts;
    std::vector<bool> readWhileReporting;

private:
    std::vector<std::thread> m_Readers;
};

class SqliteReportOutsideLock : public dbtest::InfoDbFile {
protected:
    void SetUp() override {
        InfoDbFile::SetUp();
        m_Mine = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_Reading);
        ASSERT_TRUE(m_Mine->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Mine->Connect(nullptr, nullptr));
        m_Reading.db = m_Mine.get();
    }
    void TearDown() override {
        m_Reading.Join();
        m_Reading.db = nullptr;
        m_Mine.reset();
    }
    ReadingSink m_Reading;
    std::unique_ptr<DB_SQLite> m_Mine;
};

TEST_F(SqliteReportOutsideLock, AFailedStatementIsReportedWithTheLockLetGo) {
    ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Info(ID, OnlineLock) VALUES (1, 'PC'); SELECT 'x';")),
              QStringLiteral("x"));
    // A statement that fails under the object's lock: a table it names is gone.
    ASSERT_EQ(Tool(QStringLiteral("DROP TABLE Tbl_Vigilo; SELECT 'x';")), QStringLiteral("x"));
    int viewOnly = 0, statS = 0, dynS = 0;
    EXPECT_FALSE(m_Mine->ReadCollectionState(viewOnly, statS, dynS));
    m_Reading.Join();
    ASSERT_FALSE(m_Reading.texts.isEmpty());
    EXPECT_EQ(m_Reading.readWhileReporting, std::vector<bool>(size_t(m_Reading.texts.size()), true));
}

// Two information rows: the online lock is written into the greater one, as every read takes it,
// with nothing reported.
TEST_F(SqliteReportOutsideLock, TheOnlineLockOfTwoInformationRowsIsWrittenWithoutAReport) {
    ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Info(ID, OnlineLock) VALUES (7, 'PC-A'), (3, 'PC-B'); "
                                  "SELECT 'x';")),
              QStringLiteral("x"));
    EXPECT_EQ(m_Mine->WriteOnlineLock(QStringLiteral("PC-C")), 1);
    EXPECT_EQ(m_Mine->WriteOnlineLock(QString()), 1);
    EXPECT_TRUE(m_Reading.texts.isEmpty()) << m_Reading.texts.join(u'|').toStdString();
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID || ':' || ifnull(OnlineLock, '') FROM Tbl_Info ORDER BY ID;")),
              QStringLiteral("3:PC-B\n7:"));
    QString lock = QStringLiteral("?");
    ASSERT_TRUE(m_Mine->ReadOnlineLock(lock));
    EXPECT_TRUE(lock.isEmpty());
}

} // namespace
