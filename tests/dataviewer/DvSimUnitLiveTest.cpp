// Real-time widgets against the simulated T516 unit on loopback: the unit registered in the
// test's file with a refresh period of 200 ms, its cell read by the value list, the bar and
// the bar table while it cannot be reached and once it answers.
#include "online/UnitSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/widgets/DvBarWidget.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "model/cells/BandQueries.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/PrivateProfile.h"
#include "support/ScopedCfgIni.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QDir>
#include <QtEndian>

using namespace unittest;

namespace {

const QString kGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");

// The unit's newest result of a scalar measurement, measured a second ago.
QByteArray ScalarResult(uint32_t status, double value) {
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(value, bytes.data());
    QByteArray block = ValueBlock(int32_t(status), bytes);
    qToLittleEndian<int32_t>(1, block.data() + 4 + 53);
    qToLittleEndian<int32_t>(13, block.data() + 4 + 49);
    qToLittleEndian<uint64_t>(MsToFileTime(GetLocalTimeMs() - 1000), block.data() + 4 + 12);
    return block;
}

class DvSimUnitLive : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        m_KeptCfg = std::make_unique<testsupport::ScopedCfgIni>();
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("OnlineRefreshMsec"),
                                                        QStringLiteral("200"), GetCfgIniPath()));
        ASSERT_EQ(g_UserGlobalSettings.GetOnlineRefreshMsec(), 200);
        RegisterOnlineUnitTypes();
        m_File.point->SetOnlineInstrumentGuid(kGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
        CDataCell* cell = AddCell(m_File, 1, QStringLiteral("Overall"));
        cell->SetEnableInOnline(1);
        ASSERT_TRUE(cell->InsertIntoDb());
        m_Id = cell->GetId();
        // The unit's definition in the file, which is then opened again.
        DefinitionFields f;
        f.netId = sim.Address();
        QString definition = Definition(f);
        definition.replace(QLatin1Char('\''), QStringLiteral("''"));
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_File.Tool(QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(definition));
        Reopen(m_File);
        m_Unit = m_File.db->FindOnlineUnit(kGuid);
        ASSERT_NE(m_Unit, nullptr);
        page.cells = {{1, m_File.db->FindCell(m_Id)}};
    }
    void TearDown() override {
        page.root.reset();
        if (m_Unit)
            m_Unit->StopCurrentValuesThread();
        UnitTest::TearDown();
        m_KeptCfg.reset();
    }
    void Serve(double value, uint32_t status = 0) {
        sim.With([&](sim::State& s) {
            s.values = {{"Overall", ScalarResult(status, value)}};
            s.measList = {SetupRecord("Overall")};
            return 0;
        });
    }
    template <class Widget> Widget* Build(const std::string& json) {
        EXPECT_TRUE(page.Build(json)) << json;
        return dynamic_cast<Widget*>(page.root.get());
    }

    std::unique_ptr<testsupport::ScopedCfgIni> m_KeptCfg;
    IOnlineUnit* m_Unit = nullptr;
    int32_t m_Id = 0;
    dvtest::CellPage page;
};

TEST_F(DvSimUnitLive, TheValueListFailsUntilTheUnitAnswersThenShowsItsValue) {
    auto* list = Build<DVGraphValue>(
        R"({"class": "graph_value", "cell_id": 1, "graph_prop": {"data_source": "real_time",
        "disp_dbg_inf": true, "number_precision": 3}})");
    ASSERT_NE(list, nullptr);
    // Nothing reaches the unit yet: its reader refuses, with the unit's message.
    list->UpdateData(true);
    EXPECT_EQ(list->GetItems()[0].state, DV_STATE_READING_FAILED);
    EXPECT_TRUE(list->GetShownText().startsWith(QStringLiteral("STAT:READING FROM UNIT FAILED")))
        << list->GetShownText().toStdString();

    // The refresh started the live reading; once the unit answers the value is shown.
    Serve(4.25);
    EXPECT_WITHIN_MS(10000, (list->UpdateData(true), list->GetItems()[0].state == DV_STATE_OK));
    EXPECT_DOUBLE_EQ(list->GetItems()[0].value, 4.25);
    EXPECT_EQ(list->GetShownText(),
              QStringLiteral("4.25 ") +
                  FormatUnitLabel(list->GetItems()[0].unit, list->GetItems()[0].detection, true));
}

TEST_F(DvSimUnitLive, TheBarAndTheBarTableFollowTheUnit) {
    auto* table =
        Build<DVGraphBarTbl>(R"({"class": "graph_bar_tbl", "row": [{"name": "Overall", "cell_id": 1}],
        "scale": {"min": 0, "max": 10, "step": 2}, "graph_prop": {"data_source": "real_time"}})");
    ASSERT_NE(table, nullptr);
    // The first refresh starts the live buffers and measures nothing.
    ASSERT_FALSE(m_File.db->AreUnitsStarted());
    table->UpdateData(true);
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_UNKNOWN_ERROR);
    EXPECT_TRUE(m_File.db->AreUnitsStarted());
    Serve(6.5);
    EXPECT_WITHIN_MS(10000, (table->UpdateData(true), table->GetRows()[0].state == DV_STATE_OK));
    EXPECT_DOUBLE_EQ(table->GetRows()[0].value, 6.5);
    page.resize(400, 120);
    page.show();
    dvtest::SaveArtefact(&page, QStringLiteral("bar-table-live"));

    auto* bar = Build<DVGraphBar>(R"({"class": "graph_bar", "cell_id": 1, "scale": {"min": 0, "max": 10},
        "graph_prop": {"data_source": "real_time"}})");
    ASSERT_NE(bar, nullptr);
    EXPECT_WITHIN_MS(10000, (bar->UpdateData(true), bar->GetItems()[0].state == DV_STATE_OK));
    EXPECT_DOUBLE_EQ(bar->GetItems()[0].value, 6.5);
}

} // namespace
