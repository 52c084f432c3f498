// The online settings of cells under points collected by units of each kind: the OPC tag and
// line, the peak filter, the saving control, the relay, the quantifier and the cloud switch.
#include "tests/model/OnlineTreeSupport.h"

#include "core/ProgramFolders.h"
#include "model/cells/DataCellTypes.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>

namespace {

using onlinetest::OnlineTree;

// The line is created with new and handed to the cell's OpcLines, and nothing here deletes it.
// Type is stored as given, because the scale and the line name treat types differently.
void AddOpcLine(CDataCell* cell, int32_t type, const QString& text) {
    auto* line = new XmlOpcLine;
    line->Type = type;
    line->Line = text;
    cell->GetParams()->OpcLines.Add(line);
}

class CellOnline : public OnlineTree {
protected:
    // Every call adds a point of its own, so two named cells never share a unit. The name is
    // written straight into the parameters, because SetCustomOpcName refuses some of the unit
    // types used here and would leave the cell without a name.
    template <class Cell = CDataCellWideband> Cell* NamedCell(int unitType, int32_t id, const QString& name) {
        Cell* cell = AddCell<Cell>(AddPoint(unitType), id);
        cell->GetParams()->CustomOpcName = name;
        return cell;
    }
};

TEST_F(CellOnline, TagNamesAndCustomNamesFollowTheUnitType) {
    struct Case {
        int unitType;
        bool namesTags; // GetCustomOpcName and SetCustomOpcName
        bool peakFilter;
    };
    const Case cases[] = {
        {OnlineUnitType::T516, true, false},         {OnlineUnitType::T600, true, false},
        {OnlineUnitType::Daz6000OpcDa, false, true}, {OnlineUnitType::GenericOpcDa, false, true},
        {OnlineUnitType::OstrelOpcUa, false, false}, {OnlineUnitType::GenericOpcUa, false, false},
        {OnlineUnitType::Ctc, false, false},
    };
    // The two OPC UA rows expect no peak filter, which holds only while this setting is off.
    // Stopping here keeps a changed setting from showing up as failures in the table.
    ASSERT_FALSE(g_UserGlobalSettings.IsOpcPeakRemoveOnUa());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitType);
        CDataCellWideband* cell = NamedCell(c.unitType, 7, QStringLiteral("name"));
        // With 2 the filter counts as switched on, and the 30 beside it must come back as the
        // timeout.
        cell->GetParams()->OPCDAFilter = 2;
        cell->GetParams()->OPCDAFilter_toutsec = 30;
        QString tag;
        EXPECT_TRUE(cell->GetOpcTagName(tag));
        // The id is padded with zeros to three digits and joined to the name by an underscore, so
        // 7 and "name" give "007_name". The tag is the same for each unit type in the table,
        // including those whose custom name call answers false.
        EXPECT_EQ(tag, QStringLiteral("007_name"));
        QString custom;
        // For these wideband cells the text is filled in even when the answer is false, so a
        // caller has to look at the result and not at whether the text is empty.
        EXPECT_EQ(cell->GetCustomOpcName(custom), c.namesTags);
        EXPECT_EQ(custom, QStringLiteral("name"));
        // A refused rename must leave the stored name alone: T516 ends with "pump", Ctc keeps
        // "name".
        EXPECT_EQ(cell->SetCustomOpcName(QStringLiteral("pump")), c.namesTags);
        EXPECT_EQ(cell->GetParams()->CustomOpcName,
                  c.namesTags ? QStringLiteral("pump") : QStringLiteral("name"));
        bool enabled = false;
        int32_t timeout = 0;
        // The return value says whether the unit type has a peak filter at all, while the first
        // output says whether it is on. With a stored 1 an OPC DA unit therefore answers true and
        // sets enabled to false.
        EXPECT_EQ(cell->GetOpcPeakFilter(enabled, timeout), c.peakFilter);
        if (c.peakFilter) {
            EXPECT_TRUE(enabled);
            EXPECT_EQ(timeout, 30);
            // The stored default, 1, filters nothing.
            cell->GetParams()->OPCDAFilter = 1;
            EXPECT_TRUE(cell->GetOpcPeakFilter(enabled, timeout));
            EXPECT_FALSE(enabled);
        }
    }
}

TEST_F(CellOnline, TagNamesNeedACellOfTheFourKindsAUnitAndAName) {
    QString tag;
    // Three digits are a minimum width, not a limit: 12345 is kept whole while 12 becomes 012.
    EXPECT_TRUE(NamedCell(OnlineUnitType::T516, 12345, QStringLiteral("name"))->GetOpcTagName(tag));
    EXPECT_EQ(tag, QStringLiteral("12345_name"));
    EXPECT_TRUE(NamedCell<CDataCellAPS>(OnlineUnitType::T516, 12, QStringLiteral("aps"))->GetOpcTagName(tag));
    EXPECT_EQ(tag, QStringLiteral("012_aps"));
    EXPECT_TRUE(
        NamedCell<CDataCellOrder>(OnlineUnitType::T516, 13, QStringLiteral("ord"))->GetOpcTagName(tag));
    EXPECT_EQ(tag, QStringLiteral("013_ord"));
    EXPECT_TRUE(
        NamedCell<CDataCellDelvan>(OnlineUnitType::T516, 14, QStringLiteral("d"))->GetOpcTagName(tag));
    EXPECT_EQ(tag, QStringLiteral("014_d"));

    struct Case {
        const char* what;
        CDataCell* cell;
    };
    // Each row breaks a single condition and keeps the other two: the name, the kind of cell, then
    // the unit, where type 0 gives a point without one.
    const Case refused[] = {
        {"empty name", NamedCell(OnlineUnitType::T516, 8, QString())},
        {"spectrum", NamedCell<CDataCellSpec>(OnlineUnitType::T516, 9, QStringLiteral("name"))},
        {"no unit", NamedCell(0, 10, QStringLiteral("name"))},
    };
    for (const Case& c : refused) {
        // The old text is put in before each call to show that a refused tag clears the output
        // instead of leaving the previous tag in it.
        tag = QStringLiteral("left over");
        EXPECT_FALSE(c.cell->GetOpcTagName(tag)) << c.what;
        EXPECT_TRUE(tag.isEmpty()) << c.what;
    }
    // The custom name itself needs the kind and the unit, not a text.
    QString custom;
    EXPECT_TRUE(refused[0].cell->GetCustomOpcName(custom));
    EXPECT_TRUE(custom.isEmpty());
    // The rows are copied into the list, but a copy holds the same cell pointer. Unlike the tag, a
    // refused custom name leaves the caller's text as it was.
    for (const Case& c : {refused[1], refused[2]}) {
        custom = QStringLiteral("untouched");
        EXPECT_FALSE(c.cell->GetCustomOpcName(custom)) << c.what;
        EXPECT_EQ(custom, QStringLiteral("untouched")) << c.what;
    }
    // Without a unit nothing may be renamed either.
    EXPECT_FALSE(refused[2].cell->SetCustomOpcName(QStringLiteral("x")));
    EXPECT_EQ(refused[2].cell->GetParams()->CustomOpcName, QStringLiteral("name"));
}

TEST_F(CellOnline, OpcScaleAndLineNeedExactlyOneLine) {
    struct Case {
        std::vector<std::pair<int32_t, const char*>> lines;
        bool scale;
        const char* name; // null: no single line name
    };
    // The scale needs one line of either type tried here, and the name also needs that line to be
    // of type 1. So a single line of type 2 gives 2.5 and -1 but no name, and two lines of type 1
    // give neither.
    const Case cases[] = {
        {{}, false, nullptr},
        {{{1, "ns=2;s=Pump.Bearing"}}, true, "ns=2;s=Pump.Bearing"},
        {{{2, "item"}}, true, nullptr},
        {{{1, "a"}, {1, "b"}}, false, nullptr},
    };
    int32_t id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        CDataCell* cell = AddCell<CDataCellWideband>(AddPoint(OnlineUnitType::GenericOpcDa), ++id);
        cell->GetParams()->OPC_K = 2.5;
        cell->GetParams()->OPC_Q = -1.0;
        for (const auto& [type, text] : c.lines)
            AddOpcLine(cell, type, QString::fromUtf8(text));
        double k = 0;
        double q = 0;
        EXPECT_EQ(cell->GetOpcScale(k, q), c.scale);
        if (c.scale) {
            EXPECT_EQ(k, 2.5);
            EXPECT_EQ(q, -1.0);
        }
        // The text starts empty and must still be empty after a refusal, so neither "item" nor one
        // of two competing lines may leak out.
        QString line;
        EXPECT_EQ(cell->GetSingleOpcLineName(line), c.name != nullptr);
        EXPECT_EQ(line, c.name ? QString::fromUtf8(c.name) : QString());
    }
}

// "OPCPeakRemoveOnUA" is read once a run, so each state is looked at in a process of its own.
TEST_F(CellOnline, OpcUaUnitsFilterPeaksOnlyWhenTheSettingIsOn) {
    // In this style the child process starts the test program afresh instead of continuing from a
    // fork, so it can't inherit a setting the parent has already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* on : {"0", "1"}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        // The file has to be written before the child asks for the filter, since the first value
        // read stays for the whole run.
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"),
                                                        QStringLiteral("OPCPeakRemoveOnUA"),
                                                        QString::fromLatin1(on), GetCfgIniPath()));
        const bool expected = on[0] == '1';
        // Expectations that fail in the child are not reported to the parent, so the outcome is
        // gathered in one flag and passed back as the exit code. _Exit ends the child at once,
        // without destructors or the fixture's teardown.
        EXPECT_EXIT(
            {
                bool ok = true;
                for (int type : {OnlineUnitType::OstrelOpcUa, OnlineUnitType::GenericOpcUa}) {
                    CDataCell* cell = AddCell<CDataCellWideband>(AddPoint(type), 40 + type);
                    cell->GetParams()->OPCDAFilter = 2;
                    cell->GetParams()->OPCDAFilter_toutsec = 12;
                    bool enabled = false;
                    int32_t timeout = 0;
                    // The outputs are compared only where a filter is expected; with the setting
                    // off the return value alone counts. Once the flag is false, the second unit
                    // type is no longer asked.
                    ok = ok && cell->GetOpcPeakFilter(enabled, timeout) == expected &&
                         (!expected || (enabled && timeout == 12));
                }
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(CellOnline, SavingControlAndRelayComeFromTheParameters) {
    CDataCell* cell = AddCell<CDataCellWideband>(AddPoint(OnlineUnitType::T516), 50);
    XmlCellParams* p = cell->GetParams();
    // The five values differ from one another, so outputs handed back in the wrong order would be
    // noticed.
    p->CtrlCellId = 51;
    p->CtrlFrom = 1.5;
    p->CtrlTo = 9.0;
    p->CtrlSaveType = 2;
    p->CtrlAlarm = 3;
    int32_t control = 0, saveType = 0, alarm = 0;
    double from = 0, to = 0;
    ASSERT_TRUE(cell->GetSavingControl(control, from, to, saveType, alarm));
    EXPECT_EQ(control, 51);
    EXPECT_EQ(from, 1.5);
    EXPECT_EQ(to, 9.0);
    EXPECT_EQ(saveType, 2);
    EXPECT_EQ(alarm, 3);

    XmlRelay* relay = p->Relay;
    relay->sec_ToAlarm = 4;
    relay->sec_ToDealarm = 6;
    relay->LogicalFunction = 2;
    relay->Latch = 1;
    relay->LowerState = 0;
    EXPECT_EQ(cell->GetRelayToAlarmDelay(), 4);
    EXPECT_EQ(cell->GetRelayToDealarmDelay(), 6);
    EXPECT_EQ(cell->GetRelayLogicalFunction(), 2);
    EXPECT_TRUE(cell->IsRelayLatched());
    EXPECT_TRUE(cell->IsRelayLowerStateZero());
    // Latch 1 counts as latched and 2 does not, so the field can't be read as a plain zero or
    // non-zero flag. For LowerState the 0 is the case that answers true.
    relay->Latch = 2;
    relay->LowerState = 1;
    EXPECT_FALSE(cell->IsRelayLatched());
    EXPECT_FALSE(cell->IsRelayLowerStateZero());
}

TEST_F(CellOnline, QuantifierAndCloudState) {
    CBranch* point = AddPoint(OnlineUnitType::T516);
    auto* octave = AddCell<CDataCellOctaveSpec>(point, 60);
    auto* wideband = AddCell<CDataCellWideband>(point, 61);
    auto* manual = AddCell<CDataCellManual>(point, 62);
    auto* spectrum = AddCell<CDataCellSpec>(point, 63);

    // An octave spectrum reports a stored 0 as 1 and passes 2 through. A wideband cell answers 0
    // even with 2 stored, so the cell's kind is decided before the field matters.
    octave->GetParams()->Regulator->QuantifierType = 0;
    EXPECT_EQ(octave->GetRegulatorQuantifierType(), 1);
    octave->GetParams()->Regulator->QuantifierType = 2;
    EXPECT_EQ(octave->GetRegulatorQuantifierType(), 2);
    wideband->GetParams()->Regulator->QuantifierType = 2;
    EXPECT_EQ(wideband->GetRegulatorQuantifierType(), 0);

    struct Case {
        CDataCell* cell;
        int32_t cloud;
        int32_t state;
    };
    // A wideband cell passes 0, 1 and 2 through and turns 3 into 0. Manual and spectrum cells
    // answer 5 when a non-zero switch is stored, while the spectrum still answers 0 for 0, so 5 is
    // not simply a fixed value for that kind.
    const Case cases[] = {
        {wideband, 0, 0}, {wideband, 1, 1}, {wideband, 2, 2}, {wideband, 3, 0},
        {manual, 2, 5},   {manual, 1, 5},   {spectrum, 2, 5}, {spectrum, 0, 0},
    };
    for (const Case& c : cases) {
        c.cell->GetParams()->Cloud = c.cloud;
        EXPECT_EQ(c.cell->GetCloudExportState(), c.state) << c.cell->GetDataType() << " cloud " << c.cloud;
    }
}

} // namespace
