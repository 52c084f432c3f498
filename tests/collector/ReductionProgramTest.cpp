// The real collector program reduces the database it collects at the database's reduction
// frequency: values counted with sqlite3 before and after.
#include "collector/CollectorHarness.h"
#include "core/DurationText.h"
#include "database/CellDataFileSupport.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/units/OnlineUnitTypes.h"

#include <gtest/gtest.h>

namespace {

using collectortest::CollectorRoot;
using collectortest::FakeService;

class ReductionProgram : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        RegisterOnlineUnitTypes();
        m_root.WriteServiceIni();
    }
    // "Plant" with a switched-off unit whose point holds a static cell of old values, one a
    // second and all the same, and the database's reduction every 2 s by the long-time rule.
    void MakePlant() {
        MakeFile(m_File, QStringLiteral("Plant"));
        const QString guid = QStringLiteral("7c1e2d3f-0000-4000-8000-00000000aa01");
        COnlineUnitList* list = m_File.db->GetOnlineUnitManager();
        ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Unit 1"), OnlineUnitType::T516,
                                          QStringLiteral("127.0.0.1"), 0, 0, QString(), 0, QString()));
        ASSERT_TRUE(list->SaveAll());
        m_File.point->SetOnlineInstrumentGuid(guid);
        ASSERT_TRUE(m_File.db->StoreBranch(m_File.point));
        CDataCell* cell =
            AddCell<CDataCellWideband>(m_File, CDataCellWideband::kDataType, QStringLiteral("S1"));
        m_Cell = cell->GetId();
        m_Table = m_File.db->GetStatTableName(cell);
        std::vector<MeasValue> values;
        for (int i = 0; i < 600; ++i)
            values.push_back(Value(At(i), 5.0));
        ASSERT_TRUE(m_File.db->AppendStatValues(cell, values));
        ReductionRuleSet rules;
        for (ReductionRule& r : rules.rules)
            r = ReductionRule{};
        rules.rules[1] = ReductionRule{true, 0.5, 3600000.0, 60000.0};
        m_File.db->SetKxReduction(1, 2, 3600, 0, rules);
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        collectortest::WriteDbIni({{QStringLiteral("Plant"), m_File.path}});
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
    }
    int Stored() const {
        return m_File
            .Tool(QStringLiteral("SELECT coalesce(sum(Count), 0) FROM %1 WHERE CellId=%2;")
                      .arg(m_Table)
                      .arg(m_Cell))
            .trimmed()
            .toInt();
    }
    QString DbLogText() const {
        const QFileInfo info(m_File.path);
        return collectortest::LogText(info.absolutePath() + QStringLiteral("/Plant.log"));
    }

    CollectorRoot m_root;
    dbtest::PlantFile m_File;
    int32_t m_Cell = 0;
    QString m_Table;
};

TEST_F(ReductionProgram, TheCollectorReducesItsDatabaseAtTheSetFrequency) {
    MakePlant();
    ASSERT_EQ(Stored(), 600);
    FakeService service(m_root.port());
    ASSERT_TRUE(service.Listen());
    auto process = m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 5000));
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] { return DbLogText().contains(QLatin1String("DbThread : Reduced : ")); }, 20000))
        << DbLogText().toStdString();
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    const int after = Stored();
    EXPECT_LT(after, 600);
    EXPECT_TRUE(
        DbLogText().contains(QStringLiteral("DbThread : Reduced : %1:%2(").arg(m_Cell).arg(600 - after)))
        << DbLogText().toStdString();
}

} // namespace
