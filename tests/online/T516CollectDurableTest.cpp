// What the unit drops is in the file already: the collection against the simulated unit with the
// acknowledgement checked from inside the unit, connections lost in every frame of a call, and a
// collector process killed while it saves. A pass given up part-way on a server database leaves
// its cells at the severities their rows hold.
#include "database_server/ServerDbSupport.h"
#include "database_server/ServerWaitSettings.h"
#include "online/UnitSupport.h"
#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include "core/ProgramFolders.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <signal.h>
#include <sqlite3.h>

namespace {

using namespace unittest;

// The first column of each row, one row a line, read by a connection of its own in this process:
// a check on the unit's thread starts no child process there.
QString ReadFirstColumn(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows.join(QLatin1Char('\n'));
}

constexpr int kSpectrumLines = 4;

// 2024-03-01 00:00 plus seconds, as FILETIME ticks.
uint64_t Ticks(int seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return MsToFileTime(SystemTimeToMs(st) + seconds * 1000.0);
}

QByteArray Result(double seconds, const QByteArray& data, int32_t count) {
    return T516ItemResult(0, Ticks(int(seconds)), data, count);
}

// Item k: a static value k of "Overall", or (every spectrumEvery-th) a spectrum of "Spec", at
// second k.
struct Items {
    std::vector<QByteArray> bytes;
    QHash<QByteArray, int> index; // item bytes -> k
    std::vector<bool> spectrum;

    Items(int count, int spectrumEvery, int lines) {
        for (int k = 0; k < count; ++k) {
            const bool spec = k % spectrumEvery == spectrumEvery - 1;
            QByteArray item;
            if (spec) {
                QByteArray data(lines * 4, '\0');
                for (int i = 0; i < lines; ++i)
                    qToLittleEndian<float>(float(k % 13 + i % 7) * 0.5f, data.data() + 4 * i);
                item = T516QueueItem("Spec", Result(k, data, lines));
            } else {
                QByteArray data(8, '\0');
                qToLittleEndian<double>(double(k), data.data());
                item = T516QueueItem("Overall", Result(k, data, 1));
            }
            index.insert(item, k);
            bytes.push_back(item);
            spectrum.push_back(spec);
        }
    }
    int Count() const { return int(bytes.size()); }
};

// The unit's measurement of the name, its values stored in the cell.
void AddAssignment(CT516_Unit& unit, const char* name, CDataCell* cell) {
    auto entry = std::make_unique<T516Assignment>();
    k220::InitMeasurementNode(entry->setup);
    std::strncpy(entry->setup.name, name, sizeof entry->setup.name - 1);
    entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
    entry->valueCell = cell;
    entry->sourceCell = cell;
    unit.Assignments().push_back(std::move(entry));
}

// A data layer whose commits fail, as on a full disk.
class FailingCommitDb : public dbtest::TracedSqliteDb {
public:
    using dbtest::TracedSqliteDb::TracedSqliteDb;
    bool CommitTransaction() override {
        ++commits;
        return false;
    }
    int commits = 0;
};

class T516Durable : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        overall = AddCell(m_File, 1, QStringLiteral("Overall"));
        spec = AddCell(m_File, 7, QStringLiteral("Spec"));
        ASSERT_NE(overall, nullptr);
        ASSERT_NE(spec, nullptr);
        overallId = overall->GetId();
        specId = spec->GetId();
        const auto where = [&](int32_t id) {
            return Db()->UsesSharedTables() ? QStringLiteral(" WHERE CellId = %1").arg(id) : QString();
        };
        // The seconds of the spectra (their times are program milliseconds) and the count of
        // static values, as the file holds them.
        specSql = QStringLiteral("SELECT (Time - %1) / 1000 FROM %2%3;")
                      .arg(qint64(At(0)))
                      .arg(Db()->GetDynTableName(spec), where(specId));
        staticSql = QStringLiteral("SELECT total(Count) FROM %1%2;")
                        .arg(Db()->GetStatTableName(overall), where(overallId));
    }
    void TearDown() override {
        sim.With([](sim::State& s) {
            s.onAck = nullptr;
            return 0;
        });
        if (!m_CfgBefore.isNull()) {
            QFile::remove(GetCfgIniPath());
            if (!m_CfgBefore.isEmpty()) {
                QFile f(GetCfgIniPath());
                if (f.open(QIODevice::WriteOnly))
                    f.write(m_CfgBefore);
            }
        }
        UnitTest::TearDown();
    }
    // A cfg.ini setting for the probe processes; the test's own cfg.ini comes back afterwards.
    void WriteSetting(const QString& key, const QString& value) {
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(QDir().mkpath(GetLogFolder()));
        if (m_CfgBefore.isNull()) {
            QFile f(GetCfgIniPath());
            m_CfgBefore = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("");
        }
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("KX"), key, value, GetCfgIniPath()));
    }
    void CloseFile() {
        overall = spec = nullptr;
        m_File.db->CloseDatabase();
        m_File.db.reset();
    }
    void AddEntries(CT516_Unit& unit) {
        AddAssignment(unit, "Overall", overall);
        AddAssignment(unit, "Spec", spec);
    }
    QStringList ProbeArguments(const QString& path, int calls) const {
        return {path, sim.Address(), QString::number(calls), QStringLiteral("Overall=%1").arg(overallId),
                QStringLiteral("Spec=%1").arg(specId)};
    }
    // Runs the probe to its end; the number of calls that returned true.
    int RunProbe(const QString& path, int calls, QString* errors = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ORVEX_T516_SAVE_PROBE), ProbeArguments(path, calls));
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        if (errors)
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return int(p.readAllStandardOutput().count("saved 1"));
    }

    // The check the unit makes on each acknowledgement: every element it is about to drop is in
    // the file, read by a second connection. Runs on the unit's thread; the faults are collected.
    void CheckOnAck(const Items& items, const QString& path) {
        sim.With([&, path](sim::State& s) {
            s.onAck = [this, &items, path](const std::vector<QByteArray>& dropped) {
                ++m_AckChecks;
                std::set<int> specs;
                for (const QString& line : ReadFirstColumn(path, specSql).split('\n', Qt::SkipEmptyParts))
                    specs.insert(line.trimmed().toInt());
                for (const QByteArray& element : dropped) {
                    const int k = items.index.value(element, -1);
                    if (k < 0) {
                        m_AckFaults << QStringLiteral("an element that was never queued");
                        continue;
                    }
                    if (items.spectrum[size_t(k)]) {
                        if (!specs.count(k))
                            m_AckFaults << QStringLiteral("spectrum %1 dropped before it was stored").arg(k);
                    } else {
                        m_DroppedStatics.insert(k);
                    }
                }
                const int statics = int(ReadFirstColumn(path, staticSql).trimmed().toDouble());
                if (statics < int(m_DroppedStatics.size()))
                    m_AckFaults << QStringLiteral("%1 static values dropped, %2 stored")
                                       .arg(m_DroppedStatics.size())
                                       .arg(statics);
            };
            return 0;
        });
    }
    // The static values of "Overall" in the file, read by a fresh object.
    std::vector<MeasValue> StoredValues(dbtest::TracedSqliteDb& db, const QString& path) {
        int code = 1;
        EXPECT_TRUE(db.SetDatabaseFile(path));
        EXPECT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        std::vector<MeasValue> values;
        CDataCell* cell = db.FindCell(overallId);
        EXPECT_NE(cell, nullptr);
        if (cell) {
            EXPECT_TRUE(db.ReadAllStatValues(cell, values));
        }
        return values;
    }
    // The item numbers the file holds, read by a fresh object (each as often as it is stored).
    std::multiset<int> StoredItems(const QString& path, const Items& items) {
        std::map<uint64_t, int> byTime;
        for (int k = 0; k < items.Count(); ++k)
            byTime[Ticks(k)] = k;
        std::multiset<int> out;
        dbtest::TracedSqliteDb db(&m_Sink);
        for (const MeasValue& v : StoredValues(db, path))
            out.insert(int(v.value1));
        auto* dyn = dynamic_cast<CDataCellDynamic*>(db.FindCell(specId));
        EXPECT_NE(dyn, nullptr);
        std::vector<DynRecordIndexEntry> index;
        if (dyn && dyn->CopyRecordIndex(index))
            for (const DynRecordIndexEntry& e : index) {
                const auto it = byTime.find(testsupport::Unpacked(e.Header.Time));
                EXPECT_NE(it, byTime.end()) << e.Header.Time;
                if (it != byTime.end())
                    out.insert(it->second);
            }
        db.CloseDatabase();
        return out;
    }
    // The unit's queue: items from..to.
    void Fill(const Items& items, int from, int to) {
        sim.With([&](sim::State& s) {
            s.queue.assign(items.bytes.begin() + from, items.bytes.begin() + to);
            return 0;
        });
    }
    // A transfer as the collector makes it: one transaction around the saves.
    bool Transfer(CT516_Unit& unit) {
        EXPECT_TRUE(Db()->BeginTransaction());
        const bool saved = unit.SaveData(nullptr, nullptr);
        EXPECT_TRUE(Db()->CommitTransaction());
        return saved;
    }
    std::vector<int32_t> Acks() {
        return sim.With([](sim::State& s) { return s.acks; });
    }
    // Written by the checks on the unit's thread under the simulator's lock: read under it too.
    QStringList AckFaults() {
        return sim.With([this](sim::State&) { return m_AckFaults; });
    }
    std::vector<QByteArray> Queue() {
        return sim.With(
            [](sim::State& s) { return std::vector<QByteArray>(s.queue.begin(), s.queue.end()); });
    }

    CDataCell* overall = nullptr;
    CDataCell* spec = nullptr;
    int32_t overallId = 0, specId = 0;
    QString specSql, staticSql;
    std::atomic<int> m_AckChecks{0};
    QStringList m_AckFaults;
    std::set<int> m_DroppedStatics;
    QByteArray m_CfgBefore;
};

TEST_F(T516Durable, TheUnitFindsEachPassInTheFileWhenItIsAcknowledged) {
    const Items items(12, 3, kSpectrumLines);
    sim.With([&](sim::State& s) {
        s.queue.assign(items.bytes.begin(), items.bytes.end());
        s.blockElements = 4; // three passes
        return 0;
    });
    CheckOnAck(items, m_File.path);
    auto unit = MakeUnit();
    AddEntries(*unit);
    // The collector keeps a transaction open and commits on its own schedule.
    ASSERT_TRUE(Db()->BeginTransaction());
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(Db()->CommitTransaction());
    EXPECT_EQ(Acks(), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(m_AckChecks.load(), 3);
    EXPECT_EQ(AckFaults(), QStringList());
    unit.reset();
    CloseFile();
    std::multiset<int> expected;
    for (int k = 0; k < items.Count(); ++k)
        expected.insert(k);
    EXPECT_EQ(StoredItems(m_File.path, items), expected);
}

// An item whose length field points past its block can not be read; at the head of a block it
// is dropped alone, and the items behind it come in the next block.
TEST_F(T516Durable, AMalformedFirstItemIsSkippedAndTheNextBlocksAreStored) {
    const Items items(4, 3, kSpectrumLines);
    QByteArray bad(4 + 128 + 8, '\0');
    qToLittleEndian<int32_t>(1 << 20, bad.data());
    sim.With([&](sim::State& s) {
        s.queue = {items.bytes[0], items.bytes[1], bad, items.bytes[2], items.bytes[3]};
        s.blockElements = 2;
        return 0;
    });
    auto unit = MakeUnit();
    AddEntries(*unit);
    ASSERT_TRUE(Db()->BeginTransaction());
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(Db()->CommitTransaction());
    EXPECT_EQ(Acks(), (std::vector<int32_t>{2, 1, 2}));
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(m_Sink.Messages().filter(QRegularExpression(QStringLiteral("^Error: "))).size(), 1)
        << m_Sink.Messages().join('\n').toStdString();
    unit.reset();
    CloseFile();
    EXPECT_EQ(StoredItems(m_File.path, items), (std::multiset<int>{0, 1, 2, 3}));
}

TEST_F(T516Durable, APassWhoseCommitFailsStaysInTheUnit) {
    const Items items(6, 3, kSpectrumLines);
    sim.With([&](sim::State& s) {
        s.queue.assign(items.bytes.begin(), items.bytes.end());
        return 0;
    });
    CloseFile();
    {
        FailingCommitDb db(&m_Sink);
        ASSERT_TRUE(db.SetDatabaseFile(m_File.path));
        int code = 1;
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        DefinitionFields f;
        f.netId = sim.Address();
        CT516_Unit unit(Definition(f), &db);
        overall = db.FindCell(overallId);
        spec = db.FindCell(specId);
        AddEntries(unit);
        // The open's own commit (its indexes) is not the pass's.
        const int opened = db.commits;
        ASSERT_TRUE(db.BeginTransaction());
        EXPECT_FALSE(unit.SaveData(nullptr, nullptr));
        EXPECT_EQ(db.commits - opened, 1);
        EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Data kept")));
        EXPECT_TRUE(Acks().empty());
        EXPECT_EQ(Queue().size(), items.bytes.size());
        EXPECT_TRUE(db.RollbackTransaction());
        db.CloseDatabase();
    }
    // A later call with a sound file stores and drops them.
    EXPECT_EQ(RunProbe(m_File.path, 1), 1);
    EXPECT_TRUE(Queue().empty());
    std::multiset<int> expected;
    for (int k = 0; k < items.Count(); ++k)
        expected.insert(k);
    EXPECT_EQ(StoredItems(m_File.path, items), expected);
}

// A pass whose values the file refuses is not acknowledged: the unit keeps it and a later transfer
// stores each item once. The third refused transfer in a row gives the pass up.
TEST_F(T516Durable, ARefusedPassStaysInTheUnitForTwoMoreTransfers) {
    const Items items(6, 3, kSpectrumLines);
    const QString refuse =
        QStringLiteral("CREATE TRIGGER refuse_s BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'full'); END;"
                       "CREATE TRIGGER refuse_u BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'full'); END;"
                       "CREATE TRIGGER refuse_d BEFORE INSERT ON %2 BEGIN SELECT RAISE(ABORT, 'full'); END;")
            .arg(Db()->GetStatTableName(overall), Db()->GetDynTableName(spec));
    const QString accept =
        QStringLiteral("DROP TRIGGER refuse_s; DROP TRIGGER refuse_u; DROP TRIGGER refuse_d;");
    const auto fill = [&](int from, int to) { Fill(items, from, to); };
    auto unit = MakeUnit();
    AddEntries(*unit);
    const auto transfer = [&] { return Transfer(*unit); };
    const auto errors = [&] {
        return m_Sink.Messages().filter(QRegularExpression(QStringLiteral("^Error: ")));
    };

    fill(0, 3);
    dbtest::SqliteTool(m_File.path, refuse);
    EXPECT_FALSE(transfer());
    EXPECT_FALSE(transfer());
    EXPECT_TRUE(Acks().empty());
    EXPECT_EQ(Queue().size(), 3u);
    EXPECT_EQ(m_Sink.Messages().filter(QStringLiteral("Data kept")).size(), 2);
    dbtest::SqliteTool(m_File.path, accept);
    EXPECT_TRUE(transfer());
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(errors().isEmpty());

    // Three refusals in a row: the third acknowledges what was not stored.
    fill(3, 6);
    dbtest::SqliteTool(m_File.path, refuse);
    EXPECT_FALSE(transfer());
    EXPECT_FALSE(transfer());
    EXPECT_TRUE(transfer());
    EXPECT_TRUE(Queue().empty());
    ASSERT_EQ(errors().size(), 1) << m_Sink.Messages().join('\n').toStdString();
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("Error: 3 values not saved in 3 transfers are given up")))
        << errors()[0].toStdString();
    dbtest::SqliteTool(m_File.path, accept);
    unit.reset();
    CloseFile();
    EXPECT_EQ(StoredItems(m_File.path, items), (std::multiset<int>{0, 1, 2}));
}

// A pass the file refuses raised its cell's severity inside the pass: undone with the pass, the
// cell is back at the level its row holds, and the transfer that stores the values raises the row.
TEST_F(T516Durable, ASeverityRaisedByARefusedPassIsRaisedAgainWhenThePassIsStored) {
    const Items items(3, 100, kSpectrumLines); // static values 0, 1 and 2
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {0.5, 1.5, 3.0}, {1, 2, 3, 4}, overall->GetUnit()));
    overall->AdoptLimitPacks(packs);
    ASSERT_TRUE(overall->InsertIntoDb());
    ASSERT_TRUE(overall->WriteMaxSeverity(1));
    // Loaded as the collector loads it: the cell as its row is.
    Reopen(m_File);
    overall = Db()->FindCell(overallId);
    spec = Db()->FindCell(specId);
    ASSERT_EQ(overall->GetSeverityId(), 1);
    const QString refuse =
        QStringLiteral("CREATE TRIGGER refuse_s BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'full'); END;"
                       "CREATE TRIGGER refuse_u BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'full'); END;")
            .arg(Db()->GetStatTableName(overall));
    Fill(items, 0, items.Count());
    auto unit = MakeUnit();
    AddEntries(*unit);
    const QString severity =
        QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(overallId);

    dbtest::SqliteTool(m_File.path, refuse);
    EXPECT_FALSE(Transfer(*unit));
    EXPECT_EQ(Queue().size(), 3u);
    EXPECT_EQ(dbtest::SqliteTool(m_File.path, severity), QStringLiteral("1"));
    EXPECT_EQ(overall->GetSeverityId(), 1);

    dbtest::SqliteTool(m_File.path, QStringLiteral("DROP TRIGGER refuse_s; DROP TRIGGER refuse_u;"));
    EXPECT_TRUE(Transfer(*unit));
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(dbtest::SqliteTool(m_File.path, severity), QStringLiteral("3"));
    EXPECT_EQ(overall->GetSeverityId(), 3);
}

// Another program holds a write transaction on the file through three transfers: each waits for
// it once, acknowledges nothing and gives nothing up; the first transfer after it stores every
// item once.
TEST_F(T516Durable, APassThatMeetsALockHeldElsewhereIsKeptHoweverOftenItMeetsIt) {
    const Items items(12, 3, kSpectrumLines);
    sim.With([&](sim::State& s) {
        s.queue.assign(items.bytes.begin(), items.bytes.end());
        return 0;
    });
    CloseFile();
    constexpr int kWaitMs = 1000;
    const int waitBefore = CSqliteDb::GetBusyWaitMs();
    CSqliteDb::SetBusyWaitMs(kWaitMs);
    const auto restore = qScopeGuard([waitBefore] { CSqliteDb::SetBusyWaitMs(waitBefore); });
    {
        dbtest::TracedSqliteDb db(&m_Sink);
        ASSERT_TRUE(db.SetDatabaseFile(m_File.path));
        int code = 1;
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        DefinitionFields f;
        f.netId = sim.Address();
        CT516_Unit unit(Definition(f), &db);
        overall = db.FindCell(overallId);
        spec = db.FindCell(specId);
        AddEntries(unit);
        const auto transfer = [&] {
            // As the collector does: one transaction around the saves.
            EXPECT_TRUE(db.BeginTransaction());
            const bool saved = unit.SaveData(nullptr, nullptr);
            EXPECT_TRUE(db.CommitTransaction());
            return saved;
        };
        {
            testsupport::SqliteWriteHolder holder(m_File.path);
            ASSERT_TRUE(holder.held());
            for (int n = 0; n < 3; ++n) {
                SCOPED_TRACE(n);
                QElapsedTimer timer;
                timer.start();
                EXPECT_FALSE(transfer());
                // One wait of the file's, where one a record would take eight.
                EXPECT_LT(timer.elapsed(), 6 * kWaitMs);
                EXPECT_TRUE(Acks().empty());
                EXPECT_EQ(Queue().size(), items.bytes.size());
            }
            EXPECT_EQ(m_Sink.Messages()
                          .filter(QStringLiteral("Data kept: another workstation is using the data"))
                          .size(),
                      3);
        }
        EXPECT_TRUE(transfer());
        EXPECT_TRUE(Queue().empty());
        EXPECT_TRUE(m_Sink.Messages().filter(QRegularExpression(QStringLiteral("^Error: "))).isEmpty())
            << m_Sink.Messages().join('\n').toStdString();
        overall = spec = nullptr;
        db.CloseDatabase();
    }
    std::multiset<int> expected;
    for (int k = 0; k < items.Count(); ++k)
        expected.insert(k);
    EXPECT_EQ(StoredItems(m_File.path, items), expected);
}

// The collector's sink: each line as RecordingSink keeps it, then handed to onText.
class HookedSink : public servertest::LoggingSink {
public:
    void OutputText(const QString& text) override {
        LoggingSink::OutputText(text);
        if (onText)
            onText(reports.back());
    }
    std::function<void(const QString&)> onText;
};

// Two cells of a database on the private MariaDB server, raised by the same pass, which a later
// statement of the pass makes give up: another workstation holds a row lock it meets, the server
// refuses it, or the server stops answering before the pass is committed. Nothing of the pass
// stays, and each cell's severity is the one its row holds again; the next transfer raises both
// rows.
class ServerT516Pass : public servertest::ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(sim.IsListening());
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        if (ShortWaits())
            waits.emplace(kServerWaitS);
        std::vector<int32_t> ids;
        {
            auto made = NewDatabase();
            ASSERT_TRUE(made->InitNewDatabase()) << Reports();
            int code = 1;
            ASSERT_TRUE(made->CheckAndLoad(&code, nullptr)) << Reports();
            auto* root = dynamic_cast<CBranch*>(made->GetTreeRoot());
            ASSERT_NE(root, nullptr);
            auto* point = new CBranch(made.get(), root, BRANCH_POINT_1D);
            point->SetName(QStringLiteral("P"));
            ASSERT_TRUE(made->StoreBranch(point)) << Reports();
            root->InsertChildSorted(point);
            for (const char* name : kNames) {
                CDataCell* cell = CreateNewDataCell(1, made.get(), point);
                cell->SetName(QString::fromLatin1(name));
                point->InsertChildSorted(cell);
                ASSERT_TRUE(made->AddCell(cell)) << Reports();
                // 2.0 is grade 3.
                std::vector<std::unique_ptr<LimitsPack>> packs;
                packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {0.5, 1.5, 3.0}, {1, 2, 3, 4},
                                                         cell->GetUnit()));
                cell->AdoptLimitPacks(packs);
                ASSERT_TRUE(cell->InsertIntoDb()) << Reports();
                ids.push_back(cell->GetId());
            }
        }
        // The collector's connection, with the tree as it loads it.
        db = servertest::ServerDbObject(server->Port(), dbName, &collector);
        ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Lines();
        int code = 1;
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Lines();
        DefinitionFields f;
        f.netId = sim.Address();
        unit = std::make_unique<CT516_Unit>(Definition(f), db.get());
        for (size_t i = 0; i < ids.size(); ++i) {
            cells.push_back(db->FindCell(ids[i]));
            ASSERT_NE(cells.back(), nullptr);
            AddAssignment(*unit, kNames[i], cells.back());
        }
    }
    void TearDown() override {
        collector.onText = nullptr;
        if (server)
            server->Resume();
        LetGo();
        unit.reset();
        cells.clear();
        db.reset();
        waits.reset();
        ServerDbTest::TearDown();
    }
    // Another workstation's connection holds the locks of the statements until LetGo.
    void HoldLock(const QStringList& statements) {
        holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        ASSERT_TRUE(holder->Exec(QStringLiteral("BEGIN")));
        for (const QString& sql : statements)
            ASSERT_TRUE(holder->Exec(sql)) << sql.toStdString();
    }
    void LetGo() {
        if (holder)
            holder->Disconnect();
        holder.reset();
    }
    // Once the pass's insert into the table waits for a lock (for at most a minute), the action
    // runs with that session's id on a thread of its own; its answer is the action's.
    std::thread WhenInsertWaits(const QString& table, std::atomic<bool>& done,
                                std::function<bool(const QString& session)> action) {
        return std::thread([this, table, &done, action = std::move(action)] {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 60000) {
                const QStringList waiting = servertest::ServerColumn(
                    server->Port(), dbName,
                    QStringLiteral(
                        "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND INFO LIKE "
                        "'INSERT INTO %2 %'")
                        .arg(dbName, table));
                if (!waiting.isEmpty()) {
                    done = action(waiting[0]);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // Each cell's value at the second, of grade 3, in the unit's queue.
    void FillGrade3(int second) {
        QByteArray value(8, '\0');
        qToLittleEndian<double>(2.0, value.data());
        sim.With([&](sim::State& s) {
            s.queue.clear();
            for (const char* name : kNames)
                s.queue.push_back(T516QueueItem(name, Result(second, value, 1)));
            return 0;
        });
    }
    size_t Queued() {
        return sim.With([](sim::State& s) { return s.queue.size(); });
    }
    // As the collector does: one transaction around the saves.
    bool Transfer(bool commits = true) {
        EXPECT_TRUE(db->BeginTransaction());
        const bool saved = unit->SaveData(nullptr, nullptr);
        EXPECT_EQ(db->CommitTransaction(), commits);
        return saved;
    }
    // The collector's lines.
    std::string Lines() const {
        std::string all;
        for (const QString& r : collector.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all + collector.Log();
    }
    // Every cell holds the severity its row holds, read by a connection of its own, and that is
    // the level.
    void ExpectCellsAsTheirRows(int32_t level) {
        for (CDataCell* cell : cells) {
            SCOPED_TRACE(cell->GetName().toStdString());
            const QStringList row =
                Column(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1").arg(cell->GetId()));
            ASSERT_EQ(row.size(), 1);
            EXPECT_EQ(cell->GetSeverityId(), row[0].toInt());
            EXPECT_EQ(row[0].toInt(), level);
        }
    }
    bool Told(const QString& line) const {
        return std::find(collector.reports.begin(), collector.reports.end(), line) != collector.reports.end();
    }

    // A lock held elsewhere is waited for a few seconds, not the connection's usual twenty.
    virtual bool ShortWaits() const { return true; }

    static constexpr int kServerWaitS = 4;
    static constexpr const char* kNames[] = {"A", "B"};
    sim::SimUnit sim;
    HookedSink collector;
    std::optional<servertest::ShortServerWaits> waits;
    std::unique_ptr<DB_MySql> db;
    std::unique_ptr<DB_MySql> holder;
    std::unique_ptr<CT516_Unit> unit;
    std::vector<CDataCell*> cells;
};

TEST_F(ServerT516Pass, APassGivenUpPartWayLeavesEachCellAtTheSeverityItsRowHolds) {
    CDataCell* second = cells.at(1);
    const QString values = db->GetStatTableName(second);
    const QString busy = QStringLiteral("Data kept: another workstation is using the data");
    struct Case {
        const char* what;
        QStringList hold;   // in another workstation's open transaction
        QStringList refuse; // triggers of the server, dropped afterwards
        QString stopAt;     // the collector's line at which the server stops answering
        QString kept;
        bool saved; // the call's answer
    };
    const Case cases[] = {
        {"a row lock on the values of one cell",
         {QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(values)},
         {},
         {},
         busy,
         false},
        {"a row lock on the row of one cell",
         {QStringLiteral("SELECT ID FROM Tbl_Cell WHERE ID = %1 FOR UPDATE").arg(second->GetId())},
         {},
         {},
         busy,
         false},
        {"the values of one cell refused",
         {},
         {QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON %1 FOR EACH ROW SIGNAL SQLSTATE "
                         "'45000' SET MESSAGE_TEXT = 'refused'")
              .arg(values),
          QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON %1 FOR EACH ROW SIGNAL SQLSTATE "
                         "'45000' SET MESSAGE_TEXT = 'refused'")
              .arg(values)},
         {},
         QStringLiteral("Data kept"),
         false},
        // Every value is written: the connection goes before the pass is committed.
        {"the server stopped once the values are written",
         {},
         {},
         QStringLiteral("Saved 2 static values"),
         QStringLiteral("Data kept"),
         true},
    };
    int at = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (CDataCell* cell : cells)
            ASSERT_TRUE(cell->WriteMaxSeverity(1)) << Lines();
        FillGrade3(at += 10);
        if (!k.hold.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(HoldLock(k.hold));
        }
        if (!k.refuse.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(Admin(k.refuse));
        }
        bool stopped = false;
        if (!k.stopAt.isEmpty())
            collector.onText = [&](const QString& line) {
                if (!stopped && line == k.stopAt) {
                    stopped = true;
                    server->Pause();
                }
            };
        collector.reports.clear();
        EXPECT_EQ(Transfer(k.stopAt.isEmpty()), k.saved) << Lines();
        collector.onText = nullptr;
        if (stopped) {
            server->Resume();
            // The server has ended the lost connection's transaction and let go of its locks.
            QElapsedTimer waited;
            waited.start();
            while (Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX")) !=
                       QStringList{QStringLiteral("0")} &&
                   waited.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(db->IsConnected());
        }
        EXPECT_EQ(stopped, !k.stopAt.isEmpty());
        EXPECT_EQ(Queued(), std::size(kNames));
        EXPECT_TRUE(Told(k.kept)) << Lines();
        ExpectCellsAsTheirRows(1);

        LetGo();
        if (!k.refuse.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("DROP TRIGGER refuse_insert"),
                                           QStringLiteral("DROP TRIGGER refuse_update")}));
        }
        // As the collector takes a lost connection again: the tree and the units stay.
        if (!db->IsConnected()) {
            int code = 1;
            ASSERT_TRUE(db->Connect(&code, nullptr)) << Lines();
        }
        EXPECT_TRUE(Transfer()) << Lines();
        EXPECT_EQ(Queued(), 0u);
        ExpectCellsAsTheirRows(3);
    }
}

// The connection lost while the pass waits for another workstation's row lock: the server rolls
// back the whole transaction, so that the pass's savepoint is gone with what it wrote. Once the
// connection is back, the next transfer stores the pass.
class ServerT516PassLost : public ServerT516Pass {
protected:
    // The usual waits, which the loss ends long before the lock wait runs out.
    bool ShortWaits() const override { return false; }
};

TEST_F(ServerT516PassLost, APassWhoseConnectionIsLostLeavesEachCellAtTheSeverityItsRowHolds) {
    for (CDataCell* cell : cells)
        ASSERT_TRUE(cell->WriteMaxSeverity(1)) << Lines();
    FillGrade3(10);
    const QString values = db->GetStatTableName(cells.at(1));
    ASSERT_NO_FATAL_FAILURE(HoldLock({QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(values)}));
    ASSERT_TRUE(db->BeginTransaction());
    collector.reports.clear();
    std::atomic<bool> killed{false};
    // The collector's connection is ended once its insert waits for the lock.
    std::thread killer = WhenInsertWaits(values, killed, [this](const QString& session) {
        return server->Admin({QStringLiteral("KILL CONNECTION %1").arg(session)});
    });
    EXPECT_FALSE(unit->SaveData(nullptr, nullptr));
    EXPECT_FALSE(db->CommitTransaction());
    killer.join();
    ASSERT_TRUE(killed);
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(Queued(), std::size(kNames));
    EXPECT_TRUE(Told(QStringLiteral("Data kept"))) << Lines();
    ExpectCellsAsTheirRows(1);

    LetGo();
    // As the collector takes the connection again: the tree and the units stay.
    int code = 1;
    ASSERT_TRUE(db->Connect(&code, nullptr)) << Lines();
    EXPECT_TRUE(Transfer()) << Lines();
    EXPECT_EQ(Queued(), 0u);
    ExpectCellsAsTheirRows(3);
}

// The pass and another workstation wait for each other's rows: the server rolls back the pass's
// whole transaction as the deadlock's victim, with its savepoint. Nothing of the pass is stored
// and each cell keeps the severity its row holds; the pass is kept as under a lock held elsewhere,
// not counted as a refused one, and the next transfer stores it.
TEST_F(ServerT516Pass, APassThatMeetsADeadlockLeavesEachCellAtTheSeverityItsRowHolds) {
    for (CDataCell* cell : cells)
        ASSERT_TRUE(cell->WriteMaxSeverity(1)) << Lines();
    FillGrade3(10);
    // The pass saves its cells in the order of its batch, by address: the second meets the lock.
    const auto [early, late] = std::minmax(cells.at(0), cells.at(1), std::less<CDataCell*>());
    const QString first = db->GetStatTableName(early);
    const QString second = db->GetStatTableName(late);
    QStringList many;
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("(%1)").arg(i);
    // Without persistent statistics no background transaction of the server joins in.
    ASSERT_NO_FATAL_FAILURE(
        Admin({QStringLiteral("CREATE TABLE Other (N INT) ENGINE=InnoDB STATS_PERSISTENT=0"),
               QStringLiteral("ALTER TABLE %1 STATS_PERSISTENT=0").arg(first),
               QStringLiteral("ALTER TABLE %1 STATS_PERSISTENT=0").arg(second)}));
    // The other side has written more: the server rolls back the pass.
    ASSERT_NO_FATAL_FAILURE(HoldLock({QStringLiteral("INSERT INTO Other VALUES ") + many.join(u','),
                                      QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(second)}));
    ASSERT_TRUE(db->BeginTransaction());
    collector.reports.clear();
    std::atomic<bool> crossed{false};
    // Once the pass waits for the second cell's values, the other side asks for the first's.
    std::thread other = WhenInsertWaits(second, crossed, [this, first](const QString&) {
        return holder->Exec(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(first));
    });
    EXPECT_FALSE(unit->SaveData(nullptr, nullptr));
    other.join();
    ASSERT_TRUE(crossed);
    // The collector's transaction stays open until it is ended, and stores nothing.
    EXPECT_TRUE(db->IsInTransaction());
    EXPECT_FALSE(db->CommitTransaction());
    EXPECT_NE(Lines().find("Error<1213>"), std::string::npos) << Lines();
    EXPECT_EQ(Queued(), std::size(kNames));
    EXPECT_TRUE(Told(QStringLiteral("Data kept: another workstation is using the data"))) << Lines();
    EXPECT_FALSE(Told(QStringLiteral("Data kept"))) << Lines();
    LetGo();
    EXPECT_TRUE(Column(QStringLiteral("SELECT * FROM %1").arg(first)).isEmpty());
    ExpectCellsAsTheirRows(1);

    EXPECT_TRUE(Transfer()) << Lines();
    EXPECT_EQ(Queued(), 0u);
    ExpectCellsAsTheirRows(3);
}

TEST_F(T516Durable, AConnectionLostInAnyFrameOfACallLosesNoItem) {
    // The unit's log is copied in every pass, so its reply is one of the frames.
    WriteSetting(QStringLiteral("LogTrexo"), QStringLiteral("1"));
    sim.With([](sim::State& s) {
        s.logText = "engine running\n";
        s.blockElements = 2;
        return 0;
    });
    struct Case {
        const char* what;
        std::vector<sim::Fault> faults;
        const char* line; // in the first call's lines
    };
    const sim::Fault frameCut{.frame = sim::FrameFault::CloseAfter, .param = 30};
    const auto cut = [&](int command, int bytes = 30) {
        sim::Fault f = frameCut;
        f.command = command;
        f.param = bytes; // the reply's bytes before the cut: inside the frame
        return f;
    };
    const std::vector<Case> cases = {
        // An unknown size only takes the progress from the block.
        {"the size reply", {cut(34)}, "GetQueueData1"},
        {"the log reply", {cut(32)}, "Err reading logs"},
        {"the queue block", {cut(29)}, "GetQueueData2"},
        {"the queue block and its packet fall-back",
         {cut(29), {.packet = sim::PacketFault::CloseAfter, .command = 1, .param = 40}},
         "GetQueueData err"},
        {"the acknowledgement", {cut(30, 22)}, "AckQueueData - 0 2 0"},
    };
    const int perCase = 6;
    const Items items(int(cases.size()) * perCase, 3, kSpectrumLines);
    CloseFile();
    CheckOnAck(items, m_File.path);
    int next = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sim.With([&](sim::State& s) {
            for (int i = 0; i < perCase; ++i)
                s.queue.push_back(items.bytes[size_t(next++)]);
            return 0;
        });
        for (const sim::Fault& f : k.faults)
            sim.SetFault(f);
        QString errors;
        RunProbe(m_File.path, 1, &errors);
        // The cut took effect where it should.
        EXPECT_TRUE(errors.contains(QLatin1String(k.line))) << errors.toStdString();
        // Later calls bring whatever the unit still holds.
        for (int call = 0; call < 4 && !Queue().empty(); ++call)
            RunProbe(m_File.path, 1, &errors);
        EXPECT_TRUE(Queue().empty()) << errors.toStdString();
        EXPECT_EQ(AckFaults(), QStringList());
    }
    EXPECT_GT(m_AckChecks.load(), int(cases.size()));
    const std::multiset<int> stored = StoredItems(m_File.path, items);
    int missing = 0;
    for (int k = 0; k < items.Count(); ++k) {
        EXPECT_GE(stored.count(k), 1u) << "item " << k;
        missing += stored.count(k) ? 0 : 1;
    }
    // The unit's row of the reconnect table of the queue units.
    std::printf("reconnect | %-10s | cells:  2 | read before: %4d | stored after: %4d | missing: %d | "
                "cells removed: 0\n",
                "T516", items.Count(), int(stored.size()), missing);
}

// "SaveICPValues" is read once per process: each case runs its collector process with its own
// cfg.ini. A value with only the ICP bits is kept with its ICP flag when the setting is on, and
// counted as corrupted otherwise; the point's state is noted either way.
TEST_F(T516Durable, IcpOnlyValuesAreKeptOnlyWithSaveIcpValues) {
    CloseFile();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        const QString path = m_Dir.file(QStringLiteral("icp%1.vxb").arg(on));
        ASSERT_TRUE(QFile::copy(m_File.path, path));
        WriteSetting(QStringLiteral("SaveICPValues"), on ? QStringLiteral("1") : QStringLiteral("0"));
        QByteArray value(8, '\0');
        qToLittleEndian<double>(5.0, value.data());
        QByteArray icp = Result(3, value, 1);
        qToLittleEndian<uint32_t>(0x04, icp.data() + 4 + 61);
        // 0x2000 alone is no ICP state: corrupted in both cases, no note.
        QByteArray bit13 = Result(4, value, 1);
        qToLittleEndian<uint32_t>(0x2000, bit13.data() + 4 + 61);
        // The largest double of a sensor in error is no value: 0.
        QByteArray none(8, '\0');
        qToLittleEndian<double>(DBL_MAX, none.data());
        QByteArray icpNone = Result(5, none, 1);
        qToLittleEndian<uint32_t>(0x04, icpNone.data() + 4 + 61);
        sim.With([&](sim::State& s) {
            s.queue = {T516QueueItem("Overall", icp), T516QueueItem("Overall", bit13),
                       T516QueueItem("Overall", icpNone)};
            return 0;
        });
        QString errors;
        EXPECT_EQ(RunProbe(path, 1, &errors), 1);
        EXPECT_TRUE(Queue().empty());
        EXPECT_EQ(errors.contains(QStringLiteral("ICP vals : 2")), on) << errors.toStdString();
        EXPECT_TRUE(
            errors.contains(on ? QStringLiteral("Corrupted 1 values") : QStringLiteral("Corrupted 3 values")))
            << errors.toStdString();
        EXPECT_EQ(
            dbtest::SqliteTool(path, QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes WHERE Text LIKE "
                                                    "'%ICP%';"))
                .trimmed(),
            QStringLiteral("1"));
        dbtest::TracedSqliteDb db(&m_Sink);
        const std::vector<MeasValue> values = StoredValues(db, path);
        ASSERT_EQ(values.size(), on ? 2u : 0u);
        if (on) {
            EXPECT_EQ(values[0].value1, 5.0);
            EXPECT_EQ(values[1].value1, 0.0);
            for (const MeasValue& v : values)
                EXPECT_NE(v.flags & MEAS_FLAG_SENSOR_ERROR, 0);
        }
        db.CloseDatabase();
    }
}

TEST_F(T516Durable, ACollectorKilledWhileSavingLosesNothingTheUnitDropped) {
    // 40 passes of 20 static values and 4 spectra of 1600 lines.
    constexpr int kPass = 24;
    const Items items(40 * kPass, 6, 1600);
    sim.With([](sim::State& s) {
        s.blockElements = kPass;
        return 0;
    });
    CloseFile();
    const auto refill = [&] {
        sim.With([&](sim::State& s) {
            s.queue.assign(items.bytes.begin(), items.bytes.end());
            s.acks.clear();
            return 0;
        });
    };
    std::multiset<int> all;
    for (int k = 0; k < items.Count(); ++k)
        all.insert(k);

    // A probe started on a file, once it has said it is ready to save.
    const auto startReady = [&](QProcess& p, const QString& path) {
        p.start(QStringLiteral(ORVEX_T516_SAVE_PROBE), ProbeArguments(path, 1));
        ASSERT_TRUE(p.waitForStarted(10000));
        while (!p.canReadLine())
            ASSERT_TRUE(p.waitForReadyRead(30000));
        ASSERT_TRUE(p.readLine().startsWith("ready"));
    };

    // The length of a save that runs to its end, from the moment the kills count from: the
    // probe's start-up must not stretch it, or a slow start sends most kills past the end.
    const QString whole = m_Dir.file(QStringLiteral("whole.vxb"));
    ASSERT_TRUE(QFile::copy(m_File.path, whole));
    refill();
    long long lengthMs = 0;
    {
        QProcess p;
        ASSERT_NO_FATAL_FAILURE(startReady(p, whole));
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_TRUE(p.waitForFinished(120000));
        lengthMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                .count();
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput().count("saved 1"), 1);
    }
    ASSERT_TRUE(Queue().empty());
    ASSERT_EQ(StoredItems(whole, items), all);

    std::mt19937 random(20240301);
    std::uniform_int_distribution<long long> moment(0, std::max<long long>(1, lengthMs));
    int inside = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const QString path = m_Dir.file(QStringLiteral("run%1.vxb").arg(run));
        ASSERT_TRUE(QFile::copy(m_File.path, path));
        refill();
        QProcess p;
        ASSERT_NO_FATAL_FAILURE(startReady(p, path));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));

        EXPECT_EQ(dbtest::SqliteTool(path, QStringLiteral("PRAGMA integrity_check;")).trimmed(),
                  QStringLiteral("ok"));
        // The unit drops from the front: what it still holds is the rest, in order.
        const std::vector<QByteArray> left = Queue();
        const int dropped = items.Count() - int(left.size());
        ASSERT_GE(dropped, 0);
        EXPECT_TRUE(std::equal(left.begin(), left.end(), items.bytes.begin() + dropped));
        EXPECT_EQ(dropped % kPass, 0);
        const std::multiset<int> stored = StoredItems(path, items);
        for (int k = 0; k < dropped; ++k)
            EXPECT_EQ(stored.count(k), 1u) << "dropped item " << k;
        // Beyond them the file holds at most the next pass, committed just before the kill, and
        // then all of it.
        std::set<int> beyond;
        for (int k : stored)
            if (k >= dropped)
                beyond.insert(k);
        EXPECT_TRUE(beyond.empty() || (int(beyond.size()) == kPass && *beyond.begin() == dropped &&
                                       *beyond.rbegin() == dropped + kPass - 1))
            << beyond.size() << " items beyond " << dropped;
        inside += dropped > 0 && dropped < items.Count() ? 1 : 0;

        // The next collector brings the rest; only that pass can be stored twice.
        EXPECT_EQ(RunProbe(path, 1), 1);
        EXPECT_TRUE(Queue().empty());
        const std::multiset<int> after = StoredItems(path, items);
        for (int k = 0; k < items.Count(); ++k) {
            const size_t n = after.count(k);
            EXPECT_GE(n, 1u) << "item " << k;
            if (n > 1) {
                EXPECT_FALSE(beyond.empty());
                EXPECT_TRUE(k >= dropped && k < dropped + kPass) << "item " << k << " stored " << n;
            }
        }
        QFile::remove(path);
    }
    // Most kills land inside the save.
    EXPECT_GT(inside, 5);
}

} // namespace
