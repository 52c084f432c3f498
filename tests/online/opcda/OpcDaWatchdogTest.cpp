// The watchdog cell of a DAZ unit against the simulated server's watchdog item, with the tick
// source replaced and real child processes standing for the system's server.
#include "online/opcda/OpcDaUnitSupport.h"

#include "core/TickSource.h"
#include "online/opcda/OpcDaWatchdog.h"

#include <QProcess>

#include <atomic>

namespace {

using namespace opcdatest;

std::atomic<uint64_t> g_Tick{5000000};
uint64_t OpcDaWatchdogTestTick() {
    return g_Tick.load();
}

class OpcDaWatchdog : public OpcDaFileTest {
protected:
    void SetUp() override {
        OpcDaFileTest::SetUp();
        SetTickSource(&OpcDaWatchdogTestTick);
        SetRunningInCollector(true);
    }
    void TearDown() override {
        for (auto& p : m_Processes) {
            p->kill();
            p->waitForFinished(5000);
        }
        SetTickSource(nullptr);
        OpcDaFileTest::TearDown();
    }

    // A sleeping child started from a program file of that name.
    QProcess* StartNamed(const QString& name) {
        const QString program = m_BinDir.file(name);
        if (!QFile::exists(program)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
        }
        auto p = std::make_unique<QProcess>();
        p->start(program, {QStringLiteral("120")});
        EXPECT_TRUE(p->waitForStarted(5000));
        m_Processes.push_back(std::move(p));
        return m_Processes.back().get();
    }
    COpcDa_WDCell* Watchdog() {
        std::lock_guard lock(m_Unit->UnitLock);
        for (ODQ_Cell* cell : m_Unit->Cells)
            if (auto* wd = dynamic_cast<COpcDa_WDCell*>(cell))
                return wd;
        return nullptr;
    }
    // One poll's step of the watchdog cell after the item was stamped anew (or not).
    void Check(double value, bool restamp = true) {
        if (restamp)
            m_Server.SetValue(kDazWatchdogItem, OpcVariant::Real(VT_R8, value));
        QString text;
        ASSERT_TRUE(m_Unit->ReadAllLeafs(text));
        std::atomic<uint32_t> report{0};
        m_Unit->CollectCellValue(Watchdog(), 0, report);
    }
    static bool Running(QProcess* p) { return p->state() == QProcess::Running && !p->waitForFinished(300); }

    testsupport::TempFolder m_BinDir;
    std::vector<std::unique_ptr<QProcess>> m_Processes;
};

// One test for every case that may end a process of that name: the tests of other processes
// must not find it.
TEST_F(OpcDaWatchdog, OnlyAStuckValueEndsTheProcessAfterTheTimeout) {
    WriteDaCfg({{QStringLiteral("WD_sec_timeout"), 30}});
    m_Server.SetItem(kDazWatchdogItem, OpcVariant::Real(VT_R8, 0));
    QProcess* stuck = StartNamed(QStringLiteral("S880.exe"));
    QProcess* otherCase = StartNamed(QStringLiteral("s880.exe"));
    MakeUnit(OnlineUnitType::Daz6000OpcDa);
    ASSERT_TRUE(m_Unit->Connect());
    ASSERT_NE(Watchdog(), nullptr);
    EXPECT_TRUE(UnitLines().contains(QStringLiteral("WD : Enabled : tout 30 sec")));
    EXPECT_TRUE(UnitLines().contains(QStringLiteral("WD Enabled")));
    EXPECT_TRUE(UnitLines().contains(QStringLiteral("1 cells prepared")));

    // A value that changes at every check.
    for (int i = 1; i <= 5; ++i) {
        g_Tick += 40000;
        Check(i);
    }
    // The value stays and so does its time stamp: the check is not made.
    m_Server.FreezeTimestamp(kDazWatchdogItem);
    for (int i = 0; i < 3; ++i) {
        g_Tick += 40000;
        Check(5, false);
    }
    EXPECT_TRUE(Running(stuck));
    EXPECT_TRUE(UnitLines().filter(QStringLiteral("WD Stuck")).isEmpty());
    m_Server.FreezeTimestamp(kDazWatchdogItem, false);

    // Stuck: 30 s after the last change nothing, 31 s after the process ends.
    Check(7);
    g_Tick += 30000;
    Check(7);
    EXPECT_TRUE(Running(stuck));
    m_Sink.Clear();
    g_Tick += 1000;
    Check(7);
    EXPECT_TRUE(stuck->waitForFinished(5000));
    EXPECT_EQ(UnitLines(),
              (QStringList{QStringLiteral("!!!!! WD Stuck !!!! Terminating process S880.exe(Tout : 31 sec)"),
                           QStringLiteral("Process S880.exe terminated")}));
    EXPECT_TRUE(Running(otherCase));

    // Nothing left to end counts as ended, at every further check.
    m_Sink.Clear();
    g_Tick += 1000;
    Check(7);
    EXPECT_EQ(UnitLines(),
              (QStringList{QStringLiteral("!!!!! WD Stuck !!!! Terminating process S880.exe(Tout : 32 sec)"),
                           QStringLiteral("Process S880.exe terminated")}));
    EXPECT_TRUE(Running(otherCase));
}

TEST_F(OpcDaWatchdog, NoWatchdogCellWithoutTimeoutTypeOrItem) {
    struct Case {
        int type;
        int timeout;
        bool item;
        QStringList lines;
    };
    const Case cases[] = {
        {OnlineUnitType::Daz6000OpcDa, 0, true, {QStringLiteral("WD : not enabled (5, 0)")}},
        {OnlineUnitType::Daz6000OpcDa, -3, true, {QStringLiteral("WD : not enabled (5, -3)")}},
        {OnlineUnitType::GenericOpcDa, 30, true, {QStringLiteral("WD : not enabled (6, 30)")}},
        {OnlineUnitType::Daz6000OpcDa,
         30,
         false,
         {QStringLiteral("WD : Enabled : tout 30 sec"), QStringLiteral("WD Registration Error !!!!!"),
          QStringLiteral("WD !!! is not available !!!!")}},
    };
    for (const Case& c : cases) {
        WriteDaCfg({{QStringLiteral("WD_sec_timeout"), c.timeout}});
        m_Server.ClearAddressSpace();
        m_Server.SetItem(QStringLiteral("Other.Item"), OpcVariant::Real(VT_R8, 1));
        if (c.item)
            m_Server.SetItem(kDazWatchdogItem, OpcVariant::Real(VT_R8, 1));
        m_Sink.Clear();
        MakeUnit(c.type);
        ASSERT_TRUE(m_Unit->Connect());
        EXPECT_EQ(Watchdog(), nullptr);
        QStringList lines = UnitLines().filter(QStringLiteral("WD "));
        EXPECT_EQ(lines, c.lines) << c.type << " " << c.timeout;
        m_Unit->Disconnect();
    }
}

} // namespace
