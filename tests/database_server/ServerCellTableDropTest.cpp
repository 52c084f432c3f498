// A cell's own data table on the server, where a drop commits what came before it: the delete of
// the cell empties it in the transaction, and it is dropped only once that committed.
#include "ServerDbSupport.h"

#include "database/DbTransaction.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace servertest;

TEST_F(ServerDbTest, ACellsOwnTableGoesOnlyWithTheCommitOfItsDelete) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    auto* point = new CBranch(db.get(), root, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P1"));
    ASSERT_TRUE(db->StoreBranch(point));
    root->InsertChildSorted(point);
    std::vector<CDataCell*> cells;
    for (int c = 0; c < 2; ++c) {
        CDataCell* cell = CreateNewDataCell(3, db.get(), point);
        point->InsertChildSorted(cell);
        ASSERT_TRUE(db->AddCell(cell)) << Reports();
        std::vector<MeasValue> values(1);
        InitMeasValue(values[0]);
        SetMeasValueType(values[0], 1);
        SetRecordTimeMs(values[0], 86400000.0 * 9000);
        SetMeasValueMain(values[0], 5.0);
        ASSERT_TRUE(db->AppendStatValues(cell, values)) << Reports();
        cells.push_back(cell);
    }
    const int32_t keptId = cells[0]->GetId();
    const int32_t goneId = cells[1]->GetId();
    const QString kept = db->GetStatTableName(cells[0]);
    const QString gone = db->GetStatTableName(cells[1]);
    const QString exists =
        QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
            .arg(dbName);
    ASSERT_TRUE(db->BeginTransaction());
    {
        // Undone to its savepoint: the cell and its table stay, whatever the outer transaction does.
        CDbTransaction undone(db.get());
        ASSERT_TRUE(cells[0]->DeleteFromDb(nullptr, 0, 0)) << Reports();
        ASSERT_TRUE(undone.Rollback()) << Reports();
    }
    ASSERT_TRUE(cells[1]->DeleteFromDb(nullptr, 0, 0)) << Reports();
    // Until the commit the emptied table is there: nothing was committed by a drop.
    EXPECT_EQ(Column(exists.arg(gone)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(gone)), QStringList{QStringLiteral("1")});
    ASSERT_TRUE(db->CommitTransaction()) << Reports();
    EXPECT_EQ(Column(exists.arg(gone)), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(goneId)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kept)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(keptId)),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

namespace {

// "port database machine" of the parent's server for the deleting process.
constexpr const char* kDeleterEnv = "ORVEX_SERVER_TABLE_DELETER";

// A machine of points whose cells each have records in a table of their own; the cells in order.
std::vector<CDataCell*> AddMachine(I_Db& db, CBranch* parent, const QString& name, int points, int cellsEach,
                                   CBranch** machineOut) {
    auto* machine = new CBranch(&db, parent, BRANCH_MACHINE);
    machine->SetName(name);
    EXPECT_TRUE(db.StoreBranch(machine));
    parent->InsertChildSorted(machine);
    std::vector<CDataCell*> cells;
    for (int p = 0; p < points; ++p) {
        auto* point = new CBranch(&db, machine, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P%1").arg(p));
        EXPECT_TRUE(db.StoreBranch(point));
        machine->InsertChildSorted(point);
        for (int c = 0; c < cellsEach; ++c) {
            CDataCell* cell = CreateNewDataCell(7, &db, point);
            point->InsertChildSorted(cell);
            EXPECT_TRUE(db.AddCell(cell));
            for (int r = 0; r < 3; ++r) {
                int32_t id = 0;
                DynSample s[2] = {{1.f + float(r), 0}, {2.f, 1}};
                EXPECT_TRUE(cell->AsDynamic()->StoreDynRecordValues(
                    id, MsToFileTime(86400000.0 * 9000 + r * 60000.0), 2, 0.5, 25.0, 0, 0, s, 1.f, 3, 0));
            }
            cells.push_back(cell);
        }
    }
    *machineOut = machine;
    return cells;
}

// The deleting program, in its own process: open the database, delete the machine in one
// transaction and commit. Its drops after the commit wait for the parent's reader; once one
// waits, the process dies there, as in a crash.
[[noreturn]] void RunDeleter() {
    const QStringList args = QString::fromLocal8Bit(qgetenv(kDeleterEnv)).split(u' ');
    const int port = args.value(0).toInt();
    const QString database = args.value(1);
    std::thread crash([&] {
        for (int i = 0; i < 2000; ++i) {
            if (!ServerColumn(
                     port, database,
                     QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                    "INFO LIKE 'DROP TABLE%' AND STATE LIKE '%metadata lock%'")
                         .arg(database))
                     .isEmpty())
                ::raise(SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    RecordingSink sink;
    auto db = ServerDbObject(port, database, &sink);
    int code = 1;
    bool ok = db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr);
    auto* machine = ok ? db->FindTreeItem(args.value(2).toInt()) : nullptr;
    ok = machine && db->BeginTransaction() && machine->DeleteFromDb(nullptr, 0, 100) &&
         db->CommitTransaction();
    std::fprintf(stderr, "%s\n", ok ? "deleted without a crash" : "delete failed");
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

QString TableQuery(const QString& database) {
    return QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                          "TABLE_NAME REGEXP '^Tbl_Cell_Dyn_[0-9]+$' ORDER BY TABLE_NAME")
        .arg(database);
}

} // namespace

// The tree delete of a machine whose cells have tables of their own: one rolled back under
// another connection's lock leaves every table and row; a committed one whose program dies
// while a drop waits leaves tables that no cell reaches, and the next open drops them and no
// other. The deleting process is this test run again up to its death test.
TEST(ServerCellTableDrop, AMachinesTablesGoWithItsCommitOrAtTheNextOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool deleter = qEnvironmentVariableIsSet(kDeleterEnv);
    odbctest::MariaDbServer* server = nullptr;
    const QString database = QStringLiteral("drops_%1").arg(::getpid());
    RecordingSink sink;
    std::unique_ptr<DB_MySql> db;
    std::unique_ptr<DB_MySql> holder;
    std::vector<int32_t> cellIds;
    QStringList tables;
    QStringList keptTables;
    const auto column = [&](const QString& sql) { return ServerColumn(server->Port(), database, sql); };
    if (!deleter) {
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        db = ServerDbObject(server->Port(), database, &sink);
        ASSERT_TRUE(db->CreateOnServer());
        ASSERT_TRUE(db->CreateNewSchema(nullptr));
        ASSERT_TRUE(db->InitNewDatabase());
        int code = 1;
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr));
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = nullptr;
        CBranch* kept = nullptr;
        // Read before the delete: the objects of what it deletes go, even when it is undone.
        for (CDataCell* cell : AddMachine(*db, root, QStringLiteral("M"), 2, 2, &machine)) {
            cellIds.push_back(cell->GetId());
            tables << db->GetDynTableName(cell);
        }
        const int32_t machineId = machine->GetId();
        const std::vector<CDataCell*> others = AddMachine(*db, root, QStringLiteral("K"), 1, 1, &kept);
        keptTables << db->GetDynTableName(others[0]);
        const QStringList before = TableChecksums(server->Port(), database);

        // Another workstation's lock on the last cell's row: the delete stops there and rolls
        // back whole.
        holder = ServerDbObject(server->Port(), database, nullptr);
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(holder->Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(holder->Exec(
            QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(cellIds.back())));
        ASSERT_TRUE(db->BoundLockWait(1));
        ASSERT_TRUE(db->BeginTransaction());
        EXPECT_FALSE(machine->DeleteFromDb(nullptr, 0, 100));
        ASSERT_TRUE(db->RollbackTransaction());
        holder->Disconnect();
        EXPECT_EQ(TableChecksums(server->Port(), database), before);

        // A reader of the second cell's table, as another workstation's open transaction holds
        // it: the drops after the deleting program's commit wait there.
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(holder->Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(holder->Exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tables[1])));
        qputenv(kDeleterEnv,
                QStringLiteral("%1 %2 %3").arg(server->Port()).arg(database).arg(machineId).toLocal8Bit());
    }
    EXPECT_EXIT(RunDeleter(), ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(kDeleterEnv);

    // The dead program's drop ends on the server too.
    for (const QString& id :
         column(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND INFO LIKE "
                               "'DROP TABLE%'")
                    .arg(database)))
        server->Admin({QStringLiteral("KILL %1").arg(id)});
    holder->Disconnect();
    // Committed: no cell of the machine is left; the tables after the first wait for the drop.
    for (int32_t id : cellIds)
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(id)),
                  QStringList{QStringLiteral("0")});
    EXPECT_GE(column(TableQuery(database)).size(), 2);

    // A row that names another table drops nothing.
    ASSERT_TRUE(
        server->Admin({QStringLiteral("INSERT INTO %1.Tbl_Cell_Drops (CellId, TableName) VALUES (999999, "
                                      "'Tbl_Info')")
                           .arg(database)}));

    // The next open drops them, and only them.
    auto again = ServerDbObject(server->Port(), database, &sink);
    int code = 1;
    ASSERT_TRUE(again->Connect(&code, nullptr) && again->CheckAndLoad(&code, nullptr));
    EXPECT_EQ(column(TableQuery(database)), keptTables);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Drops")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(keptTables[0])),
              QStringList{QStringLiteral("3")});
    again->CloseDatabase();
    db->CloseDatabase();
    server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
}

// A point deleted while another workstation reads its cell's table: the drop after the commit is
// refused and the table stays, empty. An open while it is still read does not wait out the lock
// and leaves it for a later open. A new cell given the deleted id, by this program on a server
// that gives a freed id again (emulated by AUTO_INCREMENT) or by plain SQL as a program that
// knows no drop list writes it, finds no readings, also after the next open.
TEST_F(ServerDbTest, ANewCellGivenADeletedCellsIdFindsNoReadings) {
    constexpr int kRecords = 13;
    enum class Maker { ThisProgram, PlainSql };
    for (const Maker maker : {Maker::ThisProgram, Maker::PlainSql}) {
        SCOPED_TRACE(maker == Maker::PlainSql ? "a row of plain SQL" : "this program's new cell");
        auto db = NewDatabase();
        ASSERT_TRUE(db->InitNewDatabase()) << Reports();
        int code = 1;
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* keptMachine = nullptr;
        CBranch* goneMachine = nullptr;
        CDataCell* kept = AddMachine(*db, root, QStringLiteral("K"), 1, 1, &keptMachine).front();
        CDataCell* gone = AddMachine(*db, root, QStringLiteral("M"), 1, 1, &goneMachine).front();
        auto* point = dynamic_cast<CBranch*>(gone->GetParent());
        for (int r = 3; r < kRecords; ++r) {
            int32_t recordId = 0;
            DynSample s[2] = {{1.f + float(r), 0}, {2.f, 1}};
            ASSERT_TRUE(gone->AsDynamic()->StoreDynRecordValues(
                recordId, MsToFileTime(86400000.0 * 9000 + r * 60000.0), 2, 0.5, 25.0, 0, 0, s, 1.f, 3, 0));
        }
        const int32_t keptId = kept->GetId();
        const int32_t goneId = gone->GetId();
        const QString table = db->GetDynTableName(gone);
        const QString keptTable = db->GetDynTableName(kept);
        ASSERT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)),
                  QStringList{QString::number(kRecords)});
        const QString exists = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                              "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
                                   .arg(dbName, table);

        // What an open takes where nothing waits: the one below must not add a lock wait (10 s) to it.
        qint64 plainOpenMs = 0;
        {
            auto plain = NewObject();
            ASSERT_TRUE(plain->Connect(&code, nullptr)) << Reports();
            QElapsedTimer took;
            took.start();
            ASSERT_TRUE(plain->CheckAndLoad(&code, nullptr)) << Reports();
            plainOpenMs = took.elapsed();
            plain->CloseDatabase();
        }

        auto holder = NewObject();
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(holder->Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(holder->Exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
        ASSERT_TRUE(db->BoundLockWait(1));
        ASSERT_TRUE(db->BeginTransaction());
        ASSERT_TRUE(point->DeleteFromDb(nullptr, 0, 100)) << Reports();
        ASSERT_TRUE(db->CommitTransaction()) << Reports();
        ASSERT_TRUE(db->BoundLockWait(0));
        EXPECT_EQ(Column(exists), QStringList{QStringLiteral("1")});
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)),
                  QStringList{QStringLiteral("0")});

        // An open while the table is still read: the drop is left, told to the log.
        sink.reports.clear();
        sink.logged.clear();
        {
            auto open = NewObject();
            ASSERT_TRUE(open->Connect(&code, nullptr)) << Reports();
            QElapsedTimer took;
            took.start();
            ASSERT_TRUE(open->CheckAndLoad(&code, nullptr)) << Reports();
            EXPECT_LT(took.elapsed(), plainOpenMs + 5000);
            EXPECT_TRUE(sink.reports.empty()) << Reports();
            EXPECT_TRUE(
                sink.Logged(QStringLiteral("The table %1 of a deleted cell was not dropped").arg(table)))
                << sink.Log();
            open->CloseDatabase();
        }
        EXPECT_EQ(Column(exists), QStringList{QStringLiteral("1")});
        holder->Disconnect();

        if (maker == Maker::ThisProgram) {
            Admin({QStringLiteral("ALTER TABLE Tbl_Cell AUTO_INCREMENT = %1").arg(goneId)});
            CDataCell* cell = CreateNewDataCell(7, db.get(), keptMachine);
            keptMachine->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell)) << Reports();
            ASSERT_EQ(cell->GetId(), goneId);
            uint64_t count = 99;
            EXPECT_TRUE(db->CountDynRecords(cell, count)) << Reports();
            EXPECT_EQ(count, 0u);
        } else {
            Admin({QStringLiteral("CREATE TEMPORARY TABLE OldRow AS SELECT * FROM Tbl_Cell WHERE ID = %1")
                       .arg(keptId),
                   QStringLiteral("UPDATE OldRow SET ID = %1, Name = 'Old'").arg(goneId),
                   QStringLiteral("INSERT INTO Tbl_Cell SELECT * FROM OldRow")});
        }
        db->CloseDatabase();
        db.reset();
        // The next open, and the one after it, which finds the list finished.
        for (int open = 0; open < 2; ++open) {
            SCOPED_TRACE(open);
            auto again = NewObject();
            ASSERT_TRUE(again->Connect(&code, nullptr) && again->CheckAndLoad(&code, nullptr)) << Reports();
            CDataCell* cell = again->FindCell(goneId);
            ASSERT_NE(cell, nullptr);
            uint64_t count = 99;
            EXPECT_TRUE(again->CountDynRecords(cell, count)) << Reports();
            EXPECT_EQ(count, 0u);
            again->CloseDatabase();
        }
        EXPECT_EQ(Column(exists), QStringList{QStringLiteral("1")});
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Drops")),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(keptTable)),
                  QStringList{QStringLiteral("3")});
        TearDown();
    }
}

// A cell's notes go in its delete, deleted alone or with its branch, and deleted records leave the
// record cache: a server may give their ids again.
TEST_F(ServerDbTest, ADeletedCellTakesItsNotesAndCachedRecordsAlong) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    for (const bool withBranch : {false, true}) {
        SCOPED_TRACE(withBranch);
        CDataCell* cell = AddPointWithCell(*db, 7);
        ASSERT_NE(cell, nullptr) << Reports();
        auto* point = dynamic_cast<CBranch*>(cell->GetParent());
        const int32_t cellId = cell->GetId();
        int32_t records[2] = {0, 0};
        for (int r = 0; r < 2; ++r) {
            DynSample s[2] = {{1.f + float(r), 0}, {2.f, 1}};
            ASSERT_TRUE(cell->AsDynamic()->StoreDynRecordValues(
                records[r], MsToFileTime(86400000.0 * 9000 + r * 60000.0), 2, 0.5, 25.0, 0, 0, s, 1.f, 3, 0))
                << Reports();
        }
        DynRecordHeader hdr;
        std::vector<uint8_t> data;
        int packFlags = 0;
        ASSERT_TRUE(db->ReadDynRecordData(cell, records[0], hdr, data, packFlags)) << Reports();
        ASSERT_TRUE(db->DeleteDynRecords(cell, &records[0], 1, nullptr, 0, 0)) << Reports();
        EXPECT_FALSE(db->ReadDynRecordData(cell, records[0], hdr, data, packFlags));
        ASSERT_TRUE(
            db->SaveCellNote(cell, 0, MsToSqlTimestamp(86400000.0 * 9000), QStringLiteral("loose foot")))
            << Reports();
        const QString notes =
            QStringLiteral("SELECT COUNT(*) FROM Tbl_CellNotes WHERE CellId = %1").arg(cellId);
        ASSERT_EQ(Column(notes), QStringList{QStringLiteral("1")});
        if (withBranch)
            ASSERT_TRUE(point->DeleteFromDb(nullptr, 0, 0)) << Reports();
        else
            ASSERT_TRUE(cell->DeleteFromDb(nullptr, 0, 0)) << Reports();
        EXPECT_EQ(Column(notes), QStringList{QStringLiteral("0")});
    }
}
