// A collector process killed at a random moment of its save leaves a sound file: every cell's
// values of that save are all stored or none, every stored record is whole, and what saving
// does not write is untouched.
#include "QueueUnitSupport.h"

#include <QFile>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <signal.h>

using namespace onlinetest;

namespace {

const QString kKilledWhileSavingGuid = QStringLiteral("6f0c2a51-7d3e-4b8a-9c1f-2e5d7a9b0c31");

class KilledWhileSaving : public QueueFileTest {
protected:
    void MakeTemplate() {
        for (int i = 0; i < 50; ++i)
            m_Statics.push_back(AddCell<CDataCellWideband>(QStringLiteral("Static %1").arg(i))->GetId());
        for (int i = 0; i < 20; ++i)
            m_Spectra.push_back(AddCell<CDataCellSpec>(QStringLiteral("Spectrum %1").arg(i))->GetId());
        m_Point->SetOnlineInstrumentGuid(kKilledWhileSavingGuid);
        ASSERT_TRUE(m_Point->InsertIntoDb());
        // A stored unit row, which saving must not touch.
        m_Db.reset();
        Tool(QStringLiteral(
            "INSERT INTO Tbl_OnlineUnits(Params) VALUES('<OnlineStruct><Type>3</Type></OnlineStruct>');"));
    }
    QString Dump(const QString& path) const {
        return dbtest::SqliteTool(
            path, QStringLiteral(".dump Tbl_Tree Tbl_Severity Tbl_Sensors Tbl_Bearings "
                                 "Tbl_SubTypes Tbl_AlertNames Tbl_LimitLevels Tbl_LimitGroups "
                                 "Tbl_TabTempl Tbl_User_Failure Tbl_OnlineUnits"));
    }
    // Starts the probe on the file and waits for its ready line.
    bool Start(QProcess& p, const QString& path) {
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(ORVEX_ONLINE_SAVE_PROBE), {path, kKilledWhileSavingGuid});
        if (!p.waitForStarted(10000))
            return false;
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(30000))
                return false;
        }
        return p.readLine().startsWith("ready 70");
    }
    // What a fresh object reads of the file after the kill.
    void CheckFile(const QString& path, const QString& dumpBefore, int& wholeCells, int& records) {
        EXPECT_EQ(dbtest::SqliteTool(path, QStringLiteral("PRAGMA integrity_check;")).trimmed(),
                  QStringLiteral("ok"));
        EXPECT_EQ(Dump(path), dumpBefore);
        dbtest::TracedSqliteDb db(&m_Sink);
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(path));
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        for (int32_t id : m_Statics) {
            std::vector<MeasValue> values;
            CDataCell* cell = db.FindCell(id);
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(db.ReadAllStatValues(cell, values));
            EXPECT_TRUE(values.empty() || values.size() == 200u) << id << ": " << values.size();
            wholeCells += values.size() == 200u ? 1 : 0;
        }
        for (int32_t id : m_Spectra) {
            auto* cell = dynamic_cast<CDataCellDynamic*>(db.FindCell(id));
            ASSERT_NE(cell, nullptr);
            std::vector<DynRecordIndexEntry> index;
            ASSERT_TRUE(cell->CopyRecordIndex(index));
            EXPECT_LE(index.size(), 10u);
            for (const DynRecordIndexEntry& e : index) {
                DynRecordHeader h{};
                std::vector<DynSample> samples;
                ASSERT_TRUE(cell->LoadDynRecord(e.Id, h, samples)) << e.Id;
                EXPECT_EQ(int32_t(h.ItemCount), 800);
                EXPECT_EQ(samples.size() * sizeof(DynSample), size_t(h.ItemCount) * 5);
                ++records;
            }
        }
    }

    std::vector<int32_t> m_Statics;
    std::vector<int32_t> m_Spectra;
};

} // namespace

TEST_F(KilledWhileSaving, LeavesEveryCellAllOrNothingAndTheRestUntouched) {
    MakeTemplate();
    const QString dumpBefore = Dump(m_Path);
    ASSERT_FALSE(dumpBefore.isEmpty());

    // The length of a save that runs to its end.
    const QString whole = m_Dir.file(QStringLiteral("whole.vxb"));
    ASSERT_TRUE(QFile::copy(m_Path, whole));
    QProcess unkilled;
    ASSERT_TRUE(Start(unkilled, whole));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(unkilled.waitForFinished(120000));
    const auto lengthMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    ASSERT_EQ(unkilled.exitCode(), 0) << unkilled.readAllStandardError().toStdString();
    int wholeCells = 0;
    int records = 0;
    CheckFile(whole, dumpBefore, wholeCells, records);
    EXPECT_EQ(wholeCells, 50);
    EXPECT_EQ(records, 200);

    std::mt19937 random(20240301);
    // Kills in the first half of the measured length, so that most still land inside the save
    // when the machine runs the later saves faster than the measured one.
    std::uniform_int_distribution<long long> moment(0, std::max<long long>(1, lengthMs / 2));
    int partial = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const QString path = m_Dir.file(QStringLiteral("run%1.vxb").arg(run));
        ASSERT_TRUE(QFile::copy(m_Path, path));
        QProcess p;
        ASSERT_TRUE(Start(p, path));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));
        int cellsStored = 0;
        int recordsStored = 0;
        CheckFile(path, dumpBefore, cellsStored, recordsStored);
        partial += (cellsStored < 50 || recordsStored < 200) ? 1 : 0;
        QFile::remove(path);
    }
    // Most kills land inside the save.
    EXPECT_GT(partial, 5);
}
