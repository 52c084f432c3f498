// The online page's current-loop and relay rows of a single cell on a real online database.
#include "OnlinePageTestSupport.h"

#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

using namespace onlinepage_test;

namespace {

// Checks how stored loop and relay parameters turn into row texts, options and names on the online
// page, mainly for two wideband cells under one T516 point. A test changes parameters through
// Edit, which stores them, then calls Show, which replaces the dialog with a new one, so an edit
// made after Show is seen with the next Show. Loop and relay numbers are stored from 0 and shown
// from 1. The last test instead keeps one page alive and leaves and re-enters its tab.
class OnlineOutputsTest : public OnlinePageFixture {
protected:
    // -1 frees the loop again. The number is not checked here against the unit's loop count, which
    // lets a test store one that does not exist.
    void Loop(int32_t id, int32_t number) {
        Edit(id, [number](XmlCellParams& p) { p.Loop->LoopNumber = number; });
    }
    // One stored value: the cell has data, and the page shows its display unit.
    void GiveData(int32_t id) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        v.time = MsToFileTime(celldlg_test::kDataTime);
        SetMeasValueMain(v, 1.5);
        std::vector<MeasValue> values{v};
        ASSERT_TRUE(Cell(id)->AppendStaticValues(values));
        ASSERT_TRUE(Cell(id)->TestFlagRecursive());
    }
};

TEST_F(OnlineOutputsTest, LoopNumbersOfOtherCellsOfTheUnitAreNotOffered) {
    Loop(Ids().wb2T516, 2);
    // The same number on another unit takes nothing from this one.
    Loop(Ids().wbDa, 0);
    // The neighbour's stored 2 is loop "3", so of the unit's four loops 1, 2 and 4 remain.
    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Options(OnlineRowLoop), QStringList({"Not Assigned", "1", "2", "4"}));
    EXPECT_EQ(Text(OnlineRowLoop), "Not Assigned");
    // Six relays, used or not.
    EXPECT_EQ(Options(OnlineRowRelay), QStringList({"Not Assigned", "1", "2", "3", "4", "5", "6"}));

    Loop(Ids().wb2T516, -1);
    Loop(Ids().wbT516, 2);
    // With the neighbour back at -1 the list is whole, and the cell's own number stays in it and
    // is selected.
    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Options(OnlineRowLoop), QStringList({"Not Assigned", "1", "2", "3", "4"}));
    EXPECT_EQ(Text(OnlineRowLoop), "3");

    // A stored number the unit does not have shows as not assigned.
    Loop(Ids().wbT516, 7);
    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Text(OnlineRowLoop), "Not Assigned");
}

TEST_F(OnlineOutputsTest, ASharedRelayShowsTheFirstCellsSettingsWithItsOwnNumberAndValue) {
    Edit(Ids().wbT516, [](XmlCellParams& p) {
        p.Relay->RelayNumber = 0;
        p.Relay->sec_ToAlarm = 5;
        p.Relay->sec_ToDealarm = 7;
        p.Relay->Latch = 1;
        p.Relay->LogicalFunction = 1;
        p.Relay->Val = 3.0;
    });
    Edit(Ids().wb2T516, [](XmlCellParams& p) {
        p.Relay->RelayNumber = 0;
        // Differs from the 5 stored above, so a 5 on this cell's page can come only from the other
        // cell's relay settings.
        p.Relay->sec_ToAlarm = 0;
        p.Relay->Val = 9.0;
    });
    Show({Cell(Ids().wb2T516)});
    EXPECT_EQ(Text(OnlineRowRelay), "1");
    // Number and value are the cell's own: 9 here and 3 on the other page, although both cells use
    // relay "1".
    EXPECT_EQ(Text(OnlineRowRelayValue), "9");
    EXPECT_EQ(Text(OnlineRowRelayActDelay), "5");
    EXPECT_EQ(Text(OnlineRowRelayDeactDelay), "7");
    EXPECT_EQ(Text(OnlineRowRelayLatch), "Yes");
    EXPECT_EQ(Text(OnlineRowRelayLogic), "AND");

    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Text(OnlineRowRelayValue), "3");
    EXPECT_EQ(Text(OnlineRowRelayActDelay), "5");
}

TEST_F(OnlineOutputsTest, ADeenergizedRelaySwitchesTheStateRowOnForGood) {
    if (g_UserGlobalSettings.IsShowRelayDeEnerg())
        GTEST_SKIP() << "the setting was switched on earlier in this process";
    // The settings file is written where the program keeps it.
    QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetFilePath()).path());
    Show({Cell(Ids().wbT516)});
    EXPECT_FALSE(Has(OnlineRowRelayState));

    // A LowerState of 0 is shown as "Deenergized". Showing such a cell turns the flag on, both in
    // memory and in the settings file.
    Edit(Ids().wb2T516, [](XmlCellParams& p) { p.Relay->LowerState = 0; });
    Show({Cell(Ids().wb2T516)});
    EXPECT_EQ(Text(OnlineRowRelayState), "Deenergized");
    EXPECT_TRUE(g_UserGlobalSettings.IsShowRelayDeEnerg());
    // The default text differs from "1", so a key that was not written fails here.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Online"), QStringLiteral("ShowRelayDeEnerg"),
                                                QStringLiteral("<missing>"),
                                                g_UserGlobalSettings.GetFilePath()),
              "1");

    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Text(OnlineRowRelayState), "Energized");
}

TEST_F(OnlineOutputsTest, LoopValuesAndLabelsAreInThePageUnit) {
    // Stored in mm/s, the cell's unit: 25.4 mm/s is 1 ips, the number expected in the rows.
    Edit(Ids().wbT516, [](XmlCellParams& p) {
        p.Loop->Val_4ma = 0.0;
        p.Loop->Val_20ma = 25.4;
        p.Relay->Val = 25.4;
    });
    // The display unit counts only once the cell has data, hence GiveData before Show.
    Cell(Ids().wbT516)->SetViewUnit(k220::UnitIps);
    GiveData(Ids().wbT516);
    Show({Cell(Ids().wbT516)});
    EXPECT_EQ(Name(OnlineRow4mA), "4 mA [ips]");
    EXPECT_EQ(Name(OnlineRow20mA), "20 mA [ips]");
    EXPECT_EQ(Name(OnlineRowRelayValue), "Activation Value [ips]");
    EXPECT_EQ(Text(OnlineRow4mA), "0");
    // Read as a double, because Text rounds to six significant digits and would hide a small
    // conversion error.
    EXPECT_NEAR(dynamic_cast<CEditDblProperty*>(Row(OnlineRow20mA))->GetValue(), 1.0, 1e-12);
    EXPECT_NEAR(dynamic_cast<CEditDblProperty*>(Row(OnlineRowRelayValue))->GetValue(), 1.0, 1e-12);
    EXPECT_EQ(Text(OnlineRowLoopLower), "4 mA");
    EXPECT_EQ(Text(OnlineRowLoopHigher), "22 mA");
    EXPECT_EQ(Format4mALabel(k220::PhysicalUnit{36, 0, 4, {}, 0}), "4 mA []");

    // A cell without data shows the unit of the parameters page.
    Show({Cell(Ids().wb2T516)});
    EXPECT_EQ(Name(OnlineRow4mA), "4 mA [mm/s]");
}

TEST_F(OnlineOutputsTest, ShownAgainThePageRenamesTheUnitRowsOnlyWhenItsUnitChanged) {
    Edit(Ids().wbT516, [](XmlCellParams& p) { p.Loop->Val_20ma = 25.4; });
    // The pointer comes from the dialog, which the next Show destroys, so the rest of the test
    // changes tabs instead of calling Show again.
    CellOnline2* page = Show({Cell(Ids().wbT516)});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Name(OnlineRow20mA), "20 mA [mm/s]");
    const size_t rows = Grid()->Items().size();
    // A unit the page no longer shows: it takes the parameters page's unit again.
    page->m_pageUnit = k220::UnitIps;
    // The names are spoilt first because the right ones already read mm/s: without this a page
    // that renames nothing would pass too.
    for (int32_t id : {OnlineRow4mA, OnlineRow20mA, OnlineRowRelayValue})
        Grid()->SetItemNameById(id, QStringLiteral("stale"));
    m_Dialog->GetTabs()->SelectPageByTitle(CDataCellDlg::PageTitle(CellPageKind::Params));
    m_Dialog->GetTabs()->SelectPageByTitle(CDataCellDlg::PageTitle(CellPageKind::Online));
    QApplication::processEvents();
    EXPECT_TRUE(k220::UnitsEqual(page->m_pageUnit, k220::UnitMmPerS));
    EXPECT_EQ(Name(OnlineRow4mA), "4 mA [mm/s]");
    EXPECT_EQ(Name(OnlineRow20mA), "20 mA [mm/s]");
    EXPECT_EQ(Name(OnlineRowRelayValue), "Activation Value [mm/s]");
    // The same unit again renames nothing.
    Grid()->SetItemNameById(OnlineRow4mA, QStringLiteral("kept"));
    m_Dialog->GetTabs()->SelectPageByTitle(CDataCellDlg::PageTitle(CellPageKind::Params));
    m_Dialog->GetTabs()->SelectPageByTitle(CDataCellDlg::PageTitle(CellPageKind::Online));
    QApplication::processEvents();
    EXPECT_EQ(Name(OnlineRow4mA), "kept");
    // Built once: the rows are the same and their values are not converted.
    EXPECT_EQ(Grid()->Items().size(), rows);
    EXPECT_NEAR(dynamic_cast<CEditDblProperty*>(Row(OnlineRow20mA))->GetValue(), 25.4, 1e-12);
}

} // namespace
