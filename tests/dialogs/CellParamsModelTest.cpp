// The parameters page's state as built for a selection: the choice lists in the frequency
// display unit, the lists that follow the cells' type, point and settings, and the input
// defaults of new cells.
#include "CellParamsApplySupport.h"

#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"


using namespace paramstest;

namespace {

// Unlike CellParamsEditsTest, which types into rows, these tests build a page with Model and read
// its lists and values, or the cells themselves, directly.
class CellParamsModelTest : public ParamsModelFixture {};

TEST_F(CellParamsModelTest, FrequencyChoicesFollowTheDisplayUnitFixedOncePerPage) {
    CDataCell* overall = AddCell(m_P1, CDataCellWideband::kDataType);
    // The unit has to be set before Model builds the page, because the choice texts are made from
    // it then. In CPM the factor is 60, so a range of 1 to 1000 Hz reads "60 - 60,000" and 100 Hz
    // reads "6,000".
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CDataCellParams& page = Model({overall});
    EXPECT_FLOAT_EQ(page.GetFrequencyFactor(), 60.0f);
    EXPECT_EQ(page.fmaxChoices.mid(0, 2), QStringList({"6,000", "12,000"}));
    EXPECT_EQ(page.rangeChoices, page.fmaxChoices);
    EXPECT_EQ(page.octRangeChoices.value(0), QStringLiteral("60 - 60,000"));
    EXPECT_EQ(page.GetFrequencyUnitText(), QStringLiteral("CPM"));
    EXPECT_EQ(page.GetFrequencyLabel(), QStringLiteral("Frequency [CPM]"));
    // A change of the display unit while the page is open is not seen.
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    EXPECT_FLOAT_EQ(page.GetFrequencyFactor(), 60.0f);

    // A page built after the switch back to Hz takes the new unit, so its range texts show the
    // plain Hz limits.
    CDataCellParams& hz = Model({overall});
    ASSERT_EQ(hz.octRangeChoices.size(), 9);
    EXPECT_EQ(hz.octRangeChoices.value(8), QStringLiteral("1 - 63"));
    EXPECT_EQ(hz.octRangeChoices.value(1), QStringLiteral("16 - 16,000"));
    // The map gives the one-based range code, not the position in the list: "1 - 63" stands at
    // position 8 and has code 9.
    EXPECT_EQ(hz.octRangeIndex.value(QStringLiteral("1 - 63")), 9);
    EXPECT_EQ(hz.sampleRateChoices.size(), 12);
    EXPECT_EQ(hz.sampleRateChoices.back(), QStringLiteral("196,608"));
    EXPECT_EQ(hz.linesChoices.size(), 18);
    EXPECT_EQ(hz.linesChoices.back(), QStringLiteral("3,276,800"));
}

TEST_F(CellParamsModelTest, OctaveRangeTableAndKeys) {
    struct Case {
        // Code and key number the same nine ranges differently. Codes run from 1 to 9, keys from 0
        // to 8, and the order differs too: code 2 has key 0 (16 to 16000), while code 5 has key 2
        // (1 to 1000 belongs to key 1).
        int32_t code, key, lower, upper;
    } cases[] = {{1, 1, 1, 1000}, {2, 0, 16, 16000}, {3, 4, 8, 8000}, {4, 3, 4, 4000}, {5, 2, 2, 2000},
                 {6, 5, 1, 500},  {7, 6, 1, 250},    {8, 7, 1, 125},  {9, 8, 1, 63}};
    for (const Case& c : cases) {
        // The start values match no expected result, so a call that returned true without writing
        // its outputs would still fail the checks.
        int32_t key = -1, lower = 0, upper = 0;
        ASSERT_TRUE(OctaveRangeKey(c.code, key)) << c.code;
        EXPECT_EQ(key, c.key);
        EXPECT_TRUE(CDataCellParams::GetOctaveRange(key, lower, upper));
        EXPECT_EQ(lower, c.lower) << c.code;
        EXPECT_EQ(upper, c.upper) << c.code;
    }
    int32_t key = 0, lower = 0, upper = 0;
    // 0 and 10 are the nearest codes outside the valid 1 to 9.
    EXPECT_FALSE(OctaveRangeKey(0, key));
    EXPECT_FALSE(OctaveRangeKey(10, key));
    EXPECT_FALSE(CDataCellParams::GetOctaveRange(9, lower, upper));
    // An unknown key returns false yet still fills in the limits of key 0. Both variables were 0
    // before the call, so 16 and 16000 can only come from it.
    EXPECT_EQ(lower, 16);
    EXPECT_EQ(upper, 16000);
}

// Free-text sensor unit at position 1 of the point of a single cell.
void GiveFreeTextSensor(CBranch* point) {
    std::array<ChannelSensorRec, 6> block;
    // The whole block is read, one unit in it changed and the block written back, so the other
    // sensor records of the point keep their values.
    ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
    k220::SetFreeTextUnit(block[0].Sensor.Unit, QStringLiteral("bar"));
    ASSERT_TRUE(point->SetChannelSensors(block.data(), false));
}

TEST_F(CellParamsModelTest, ListsThatFollowTheCellsTypeAndPoint) {
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType);
    CDataCell* overall = AddCell(m_P1, CDataCellWideband::kDataType);
    // The second cell of the same type and point serves the last check, where selecting two cells
    // has to leave the free-text unit out.
    CDataCell* overall2 = AddCell(m_P1, CDataCellWideband::kDataType);
    CDataCell* env = AddCell(m_P1, CDataCellEnvWideband::kDataType);
    CDataCell* frf = AddCell(m_P2, CDataCellFResp::kDataType);

    EXPECT_EQ(Model({spec}).fminChoices, QStringList({"< None >", "1", "2", "5", "10"}));
    EXPECT_EQ(Model({overall}).fminChoices.size(), 8);
    EXPECT_EQ(Model({overall}).fminChoices.back(), QStringLiteral("5,000"));

    EXPECT_EQ(Model({env}).unitChoicesA, QStringList({"Acceleration [g]", "Voltage [V]"}));
    EXPECT_EQ(Model({overall}).unitChoicesA,
              QStringList({"Acceleration [g]", "Velocity [mm/s]", "Displacement [µm]", "Current [mA]",
                           "Voltage [V]", "Pressure [kPa]"}));
    // "Time Synchro" depends on the cell type: the spec cell offers it, the overall cell on the
    // same point does not.
    EXPECT_EQ(Model({spec}).avgTypeChoicesA, QStringList({"Linear", "Peak hold", "Time Synchro"}));
    EXPECT_EQ(Model({overall}).avgTypeChoicesA, QStringList({"Linear", "Peak hold"}));

    CDataCellParams& frfPage = Model({frf});
    EXPECT_EQ(frfPage.windowLabel, QStringLiteral("Window Type 1"));
    EXPECT_EQ(frfPage.windowChoices,
              QStringList({"Hanning", "Rectangular", "Flat Top", "Transient", "Exponential"}));
    // All checks on frfPage are done before Model is called again for the next page.
    CDataCellParams& specPage = Model({spec});
    EXPECT_EQ(specPage.windowLabel, QStringLiteral("Window Type"));
    EXPECT_EQ(specPage.windowChoices.size(), 3);
    EXPECT_EQ(specPage.detectChoicesFull, QStringList({"RMS", "True 0-P", "True P-P", "Scaled 0-P",
                                                       "Scaled P-P", "Kurtosis", "Crest", "Avg"}));
    EXPECT_EQ(specPage.detectChoicesPlain, QStringList({"RMS", "0-P", "P-P"}));
    EXPECT_EQ(specPage.inputChoices, QStringList({"", "1D", "A", "B", "X", "Y", "Z"}));
    EXPECT_EQ(specPage.ordersRangeChoices, QStringList({"1/2, 1-10", "1-10", "1/2, 1-5", "1-5"}));
    EXPECT_EQ(specPage.unitChoicesB.size(), 11);
    EXPECT_EQ(specPage.unitChoicesB.back(), QStringLiteral("< User Unit >"));
    EXPECT_EQ(specPage.unitChoicesB.at(9), QStringLiteral("Percent [%]"));

    // One more entry for a single cell whose point's first sensor has a free-text unit.
    GiveFreeTextSensor(m_P1);
    // The sensor change stays on the point for the rest of the test, so the checks of the plain
    // six-entry list have to come before it. Each list grows by one: six to seven here, two to
    // three for the env cell.
    EXPECT_EQ(Model({overall}).unitChoicesA.size(), 7);
    EXPECT_EQ(Model({overall}).unitChoicesA.back(), QStringLiteral("bar"));
    EXPECT_EQ(Model({env}).unitChoicesA.size(), 3);
    // Both cells lie on the changed point, yet the list stays at six because more than one cell is
    // selected.
    EXPECT_EQ(Model({overall, overall2}).unitChoicesA.size(), 6);
}

TEST_F(CellParamsModelTest, TemplateIdIsTheCommonSubtype) {
    CDataCell* a = AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetSubType(14); });
    CDataCell* b = AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetSubType(14); });
    CDataCell* c = AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetSubType(15); });
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType, [](CDataCell* c) { c->SetSubType(14); });
    EXPECT_EQ(Model({a, b}).templateId, 14);
    // Subtypes 14 and 15 have nothing in common, which gives -1, not the 0 that an edit ending the
    // template leaves.
    EXPECT_EQ(Model({a, c}).templateId, -1);
    // An equal subtype is not enough: both cells carry 14, but their data types differ.
    EXPECT_EQ(Model({a, spec}).templateId, -1);
}

// New cells measure at the first channels of their point before any row shows; stored cells
// keep theirs.
TEST_F(CellParamsModelTest, NewCellsTakeTheFirstInputsOfTheirPoint) {
    struct Case {
        CBranch* point;
        int32_t type;
        // An input1 of -1 marks a case whose second input is not checked. The expected first input
        // depends on the point: 1 for m_P1, 2 for m_P2 and 4 for m_P3.
        int32_t input0, input1;
    } cases[] = {
        {m_P1, CDataCellWideband::kDataType, 1, -1}, {m_P2, CDataCellWideband::kDataType, 2, -1},
        {m_P2, CDataCellSMAX::kDataType, 2, 3},      {m_P3, CDataCellWideband::kDataType, 4, -1},
        {m_P3, CDataCellSMAX::kDataType, 4, 5},
    };
    for (const Case& c : cases) {
        CBranch* point = c.point;
        CDataCell* fresh = NewCell(point, c.type);
        CDataCell* fresh2 = NewCell(point, c.type);
        // No case expects input 6, so a match below shows that the value was replaced.
        fresh->SetSensorPosition(6, 0);
        fresh2->SetSensorPosition(6, 0);
        // The returned page is not needed: building it is what writes the inputs, and into both
        // selected cells.
        Model({fresh, fresh2});
        for (CDataCell* cell : {fresh, fresh2}) {
            EXPECT_EQ(cell->GetSensorPosition(0), c.input0) << c.type << " at " << point->GetType();
            if (c.input1 > 0) {
                EXPECT_EQ(cell->GetSensorPosition(1), c.input1) << c.type;
            }
        }
    }
    // Same type and point as the last case above, where new cells get 4 and 5. Here 6 and 4 have
    // to survive.
    CDataCell* stored = AddCell(m_P3, CDataCellSMAX::kDataType, [](CDataCell* c) {
        c->SetSensorPosition(6, 0);
        c->SetSensorPosition(4, 1);
    });
    Model({stored});
    EXPECT_EQ(stored->GetSensorPosition(0), 6);
    EXPECT_EQ(stored->GetSensorPosition(1), 4);
}

// The channel list reads the virtual-unit limit once per run, so the limit of 64 is seen in a
// run of its own.
TEST_F(CellParamsModelTest, ChannelChoicesFollowTheVirtualUnitLimit) {
    CDataCell* speed = AddCell(m_P1, CDataCellSpeed::kDataType);
    // The test runs in two roles: without the variable it checks the default list and starts
    // itself again as a child; with it, it is that child.
    const QByteArray limit = qgetenv("ORVEX_TEST_CHANNEL_LIMIT");
    if (!limit.isEmpty()) {
        // The limit must be in the settings file before the first Model call of this run, as a
        // later write would not be seen.
        ASSERT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("Other_v2"), QStringLiteral("VirtualUnitMaxChannel"), QString::fromLatin1(limit),
            g_UserGlobalSettings.GetFilePath()));
        QStringList expected;
        // The 16 expected channels are fixed here and fit only the limit of 64 that the parent
        // passes.
        for (int i = 1; i <= 16; ++i)
            expected << QString::number(i);
        EXPECT_EQ(Model({speed}).channelChoices, expected);
        // Returning here keeps the child from checking the default list and starting a child of
        // its own.
        return;
    }
    EXPECT_EQ(Model({speed}).channelChoices, QStringList({"1", "2", "3", "4"}));
    // The text has to match the names in TEST_F, so renaming the suite or the test means changing
    // it here too.
    const testsupport::ChildRun child =
        testsupport::RunTestProgram(QStringLiteral("CellParamsModelTest.ChannelChoicesFollowTheVirtualUnitLimit"),
                                    {{QStringLiteral("ORVEX_TEST_CHANNEL_LIMIT"), QStringLiteral("64")}}, 60000);
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    // A filter that matches no test also exits with 0, so the output must show that one test
    // really ran and passed.
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

} // namespace
