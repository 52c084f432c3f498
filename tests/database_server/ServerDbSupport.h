#pragma once

// A MySQL-back-end database on the private MariaDB server of this test process: each test
// gets a server database of its own, made through the back-end and dropped at the end.
#include "odbc/OdbcTestSupport.h"

#include "database/DbHelpers.h"
#include "database/server/DB_MySql.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace servertest {

// The error sink of the tests: every report, without its time prefix.
using odbctest::RecordingSink;

using odbctest::LoggingSink;

// A back-end object on a database of the private server on the port, as root, not connected.
inline std::unique_ptr<DB_MySql> ServerDbObject(int port, const QString& database, IDbError* sink) {
    auto db = std::make_unique<DB_MySql>(QStringLiteral("Plant"), sink);
    db->SetServer(QStringLiteral("127.0.0.1:%1").arg(port));
    db->SetServerDatabase(database);
    db->SetUser(QStringLiteral("root"));
    db->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
    return db;
}

// The first column of every row of a query on the database, through a connection of its own,
// as text (at most that many rows).
inline QStringList ServerColumn(int port, const QString& database, const QString& sql, int capacity = 1000) {
    auto reader = ServerDbObject(port, database, nullptr);
    EXPECT_TRUE(reader->Connect(nullptr, nullptr));
    std::vector<QString> values(static_cast<size_t>(capacity));
    const int rows = reader->QueryArrays(sql, capacity, nullptr, QString(), 0, 0,
                                         {{values.data(), sizeof(QString), COLTYPE_TEXT}});
    return QStringList(values.begin(), values.begin() + std::max(rows, 0));
}

// Runs the command; once partWay answers true (asked on a thread of its own, for at most a
// minute), the server stops until the command has ended. True when it was stopped.
inline bool RunWithServerPausedWhen(odbctest::MariaDbServer& server, const std::function<void()>& command,
                                    const std::function<bool()>& partWay) {
    std::atomic<bool> ended{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> wentOn{0};
    std::thread watcher([&] {
        QElapsedTimer waited;
        waited.start();
        while (!ended && waited.elapsed() < 60000) {
            if (partWay()) {
                server.Pause();
                stopped = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A SIGCONT from outside the test would let the command finish as if the server had never
        // stopped: it is stopped again.
        while (stopped && !ended) {
            if (!server.Paused()) {
                ++wentOn;
                server.Pause();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    command();
    ended = true;
    watcher.join();
    if (wentOn > 0)
        std::fprintf(stderr, "The stopped server went on %d time(s) while the command ran\n", wentOn.load());
    server.Resume();
    return stopped;
}

// Whether the server session of that id waits for a row lock, asked on the connection watch. The
// server fills the table it reads again only after 0.1 s without a read: ask at most every 200 ms.
inline bool SessionWaitsForRowLock(DB_MySql& watch, const QString& session) {
    std::vector<QString> count(1);
    return watch.QueryArrays(
               QStringLiteral("SELECT CAST(COUNT(*) AS CHAR) FROM information_schema.INNODB_TRX "
                              "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = %1")
                   .arg(session),
               1, nullptr, QString(), 0, 0, {{count.data(), sizeof(QString), COLTYPE_TEXT}}) == 1 &&
           count[0] == QStringLiteral("1");
}

// A point "P" under the root of the loaded tree with a cell of the type, both stored; null when
// the database did not take them.
inline CDataCell* AddPointWithCell(I_Db& db, int32_t cellType) {
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    if (!root)
        return nullptr;
    auto* point = new CBranch(&db, root, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P"));
    if (!db.StoreBranch(point)) {
        delete point;
        return nullptr;
    }
    root->InsertChildSorted(point);
    CDataCell* cell = CreateNewDataCell(cellType, &db, point);
    point->InsertChildSorted(cell);
    return db.AddCell(cell) ? cell : nullptr;
}

// The database's window as the finder hands it out: it counts the close requests it gets.
class WindowDouble : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == DbWindowMessageEvent::EventType() &&
            static_cast<DbWindowMessageEvent*>(e)->message == DbWindowMessageEvent::kClose)
            ++closeRequests;
        return QObject::event(e);
    }
    int closeRequests = 0;
};

// Every table of the database with its checksum, through a connection of its own.
inline QStringList TableChecksums(int port, const QString& database) {
    auto reader = ServerDbObject(port, database, nullptr);
    EXPECT_TRUE(reader->Connect(nullptr, nullptr));
    std::vector<QString> tables(1000);
    const int count = reader->QueryArrays(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' ORDER BY "
                       "TABLE_NAME")
            .arg(database),
        int(tables.size()), nullptr, QString(), 0, 0, {{tables.data(), sizeof(QString), COLTYPE_TEXT}});
    const QStringList names(tables.begin(), tables.begin() + std::max(count, 0));
    std::vector<QString> checked(size_t(names.size()) + 1);
    std::vector<QString> sums(checked.size());
    const int rows = reader->QueryArrays(
        QStringLiteral("CHECKSUM TABLE ") + names.join(u','), int(checked.size()), nullptr, QString(), 0, 0,
        {{checked.data(), sizeof(QString), COLTYPE_TEXT}, {sums.data(), sizeof(QString), COLTYPE_TEXT}});
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << checked[size_t(i)] + u' ' + sums[size_t(i)];
    EXPECT_EQ(all.size(), names.size());
    return all;
}

class ServerDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        static std::atomic<int> counter{0};
        dbName = QStringLiteral("srv_%1_%2").arg(::getpid()).arg(counter++);
    }

    void TearDown() override {
        if (server && server->IsRunning())
            server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName)});
    }

    // A back-end object on the test's database, not connected.
    std::unique_ptr<DB_MySql> NewObject(const QString& database = QString()) {
        return ServerDbObject(server->Port(), database.isEmpty() ? dbName : database, &sink);
    }

    // The test's database made through the back-end, with the schema, connected.
    std::unique_ptr<DB_MySql> NewDatabase() {
        auto db = NewObject();
        EXPECT_TRUE(db->CreateOnServer()) << Reports();
        EXPECT_TRUE(db->CreateNewSchema(nullptr)) << Reports();
        return db;
    }

    // The test's database made on the server, not connected, with the file's tables and
    // measured data copied onto it.
    std::unique_ptr<DB_MySql> CopyToServer(I_Db& file) {
        auto target = NewObject();
        EXPECT_TRUE(target->CreateOnServer()) << Reports();
        target->Disconnect();
        I_Db::CopyContext copy;
        copy.target = target.get();
        copy.withData = true;
        EXPECT_TRUE(file.CopyTablesTo(copy)) << Reports();
        EXPECT_TRUE(copy.done);
        return target;
    }

    // The first column of every row of a query on the test's database, through a connection of
    // the test's own, as text.
    QStringList Column(const QString& sql) {
        auto reader = NewObject();
        EXPECT_TRUE(reader->Connect(nullptr, nullptr)) << Reports();
        std::vector<QString> values(20000);
        const int rows = reader->QueryArrays(sql, int(values.size()), nullptr, QString(), 0, 0,
                                             {{values.data(), sizeof(QString), COLTYPE_TEXT}});
        return QStringList(values.begin(), values.begin() + std::max(rows, 0));
    }

    void Admin(const QStringList& statements) {
        QString error;
        QStringList all{QStringLiteral("USE %1").arg(dbName)};
        all += statements;
        ASSERT_TRUE(server->Admin(all, &error)) << error.toStdString();
    }

    std::string Reports() const {
        std::string all;
        for (const QString& r : sink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all;
    }

    odbctest::MariaDbServer* server = nullptr;
    QString dbName;
    LoggingSink sink;
};

} // namespace servertest
