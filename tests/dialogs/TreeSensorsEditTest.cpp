// The sensor page in use: the cell states of each sensor choice, edits, the type switch, the
// unit labels, and what OK writes, read back from the reopened file.
#include "TreeSensorsTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "model/tree/SensorSettings.h"
#include "settings/UserGlobalSettings.h"

using namespace sensortest;

namespace {

// Every test here starts with a second one-axis point, P1b, under the machine Fan, so that two
// points can inherit from the same machine.
class TreeSensorsEditTest : public SensorPageFixture {
protected:
    // The base set-up has to run first, because Add looks up Fan, which this class does not create
    // itself.
    void SetUp() override {
        SensorPageFixture::SetUp();
        Add(B("Fan"), BRANCH_POINT_1D, "P1b");
    }
    // A wired user sensor on an AC input at the positions, so that every cell can be edited.
    void GiveWiredUserSensor(CBranch* b, int first, int count) {
        // The id -1 stands for the user-defined sensor. GiveSensor fills the records first, and
        // the block below then overwrites type, input and unit, so swapping the two steps could
        // lose those values.
        GiveSensor(b, first, count, -1);
        SetSensors(b, [&](ChannelSensorRec* block) {
            // Positions count from 1 and the block from 0: first 4 with count 3 changes block[3]
            // to block[5], which are the three axes of P3.
            for (int i = first; i < first + count; ++i) {
                block[i - 1].Sensor.Type = 0;
                block[i - 1].Sensor.Input = 0;
                block[i - 1].Sensor.Unit = k220::UnitG;
            }
        });
    }
};

using States = std::vector<std::pair<const char*, Flags>>;

// The flags are compared as a whole and without stopping at the first mismatch, so one run reports
// each cell that differs, by its name.
void ExpectStates(CPropertyGridMultiColCtrl* grid, const States& states) {
    for (const auto& [name, flags] : states)
        EXPECT_EQ(FlagsOf(grid, QString::fromLatin1(name)), flags) << name;
}

// A row that is not in the grid counts as not enabled. A false result therefore does not tell a
// missing row from a disabled one.
bool TreeSensorsEditRowEnabled(CPropertyGridMultiColCtrl* grid, int32_t row) {
    PropertyGridRow* r = grid->FindRow(row);
    return r && r->m_enabled != 0;
}

} // namespace

// With a library sensor chosen, type and sensitivity come from the library and are locked, while
// the cells that describe the mounting and wiring of the point stay editable.
TEST_F(TreeSensorsEditTest, ALibrarySensorFixesTypeAndSensitivityAndOkWritesIt) {
    const int32_t s10 = Lib(10);
    GiveSensor(B("P1"), 1, 1, s10);
    RunPage({B("P1")}, 1, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "S10");
        ExpectStates(grid, {{"TYPE_COMBO_1", kReadOnly},
                            {"SSENSIT_EDIT_1", kReadOnly},
                            {"SOFFSET_COMBO_1", kActive},
                            {"SUNIT_COMBO_1", kActive},
                            {"SICP_COMBO_1", kActive},
                            {"SINPUT_COMBO_1", kActive},
                            {"SETTLNG_EDIT_1", kActive},
                            {"SANGL_COMBO_1", kActive},
                            {"SCHAN_COMBO_1", kActive}});
        EXPECT_DOUBLE_EQ(ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SSENSIT_EDIT_1"))->m_value,
                         100.0);
        // The library sensor is wired, so the two wireless rows are disabled although they are
        // part of the grid.
        EXPECT_FALSE(TreeSensorsEditRowEnabled(grid, ROW_WLID));
        EXPECT_FALSE(TreeSensorsEditRowEnabled(grid, ROW_WLAXIS));
        // A read-only cell opens no editor.
        EXPECT_FALSE(TypeInto(grid, QStringLiteral("SSENSIT_EDIT_1"), QStringLiteral("5")));
        // The angle belongs to the point and not to the library sensor, so changing it must leave
        // S10 selected. An edited offset behaves differently, as the next test shows.
        EXPECT_TRUE(Choose(grid, QStringLiteral("SANGL_COMBO_1"), QStringLiteral("90")));
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "S10");
    });
    // Reopening makes Stored read what was written to the file and not the branch objects the page
    // has just changed.
    Reopen();
    const ChannelSensorRec r = Stored("P1", 1);
    EXPECT_EQ(r.SensorId, s10);
    // The record holds the sensor's sensitivity next to its id, so both are checked.
    EXPECT_DOUBLE_EQ(r.Sensor.K, 100.0);
    EXPECT_EQ(r.Sensor.Type, 0);
    EXPECT_DOUBLE_EQ(r.Angle, 90.0);
}

// An offset that differs from the library's means the point no longer matches the library entry,
// so the selection falls to the user sensor. Type and sensitivity keep the values and the locks
// they had under S10.
TEST_F(TreeSensorsEditTest, EditingTheOffsetSwitchesToAUserSensorAndKeepsTheCellStates) {
    GiveSensor(B("P1"), 1, 1, Lib(10));
    RunPage({B("P1")}, 1, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        // The checks after this need the edit to have been accepted, so a refused edit ends the
        // page's checks here.
        ASSERT_TRUE(TypeInto(grid, QStringLiteral("SOFFSET_COMBO_1"), QStringLiteral("0.25")));
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "< User >");
        ExpectStates(
            grid, {{"TYPE_COMBO_1", kReadOnly}, {"SSENSIT_EDIT_1", kReadOnly}, {"SOFFSET_COMBO_1", kActive}});
    });
    Reopen();
    const ChannelSensorRec r = Stored("P1", 1);
    EXPECT_EQ(r.SensorId, -1);
    EXPECT_DOUBLE_EQ(r.Sensor.Q, 0.25);
    // The sensitivity of S10 is carried over into the user sensor: the id changes to -1 but K
    // stays 100.
    EXPECT_DOUBLE_EQ(r.Sensor.K, 100.0);
}

// While the list shows a various or inherited choice, OK may write the channel but must leave the
// sensor id and sensitivity of each point as they were.
TEST_F(TreeSensorsEditTest, VariousAndInheritedWriteOnlyChannelsAndNoneWritesNoSensor) {
    struct Case {
        const char* what;
        const char* second;
        // An id of 0 means that the point has no sensor of its own. In the second case both points
        // have 0 and Fan has S10, so both inherit it. In the first case Fan has 0 and the points
        // differ.
        int32_t first, other, fan; // SensorIds of P1, the second point and the machine
        int32_t selection;
        const char* channel; // chosen on axis 1
    };
    const int32_t s10 = Lib(10), s11 = Lib(11);
    const Case cases[] = {
        {"different library sensors", "Q1", s10, s11, 0, SENSOR_LIST_VARIOUS, "3"},
        {"inherited from Fan", "P1b", 0, 0, s10, SENSOR_LIST_INHERITED, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sensitivity 33 differs from the 100 of the library sensor S10, so a page that wrote
        // library values back over P1 would be noticed after reopening.
        GiveSensor(B("P1"), 1, 1, c.first, 33.0);
        GiveSensor(B(c.second), 1, 1, c.other, 33.0);
        // Fan is set in both cases, also to 0, because the cases run one after the other on the
        // same file.
        GiveSensor(B("Fan"), 1, 1, c.fan);
        RunPage({B("P1"), B(c.second)}, 1, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            int32_t value = 0;
            ASSERT_TRUE(page.GetSensorListValue(value));
            EXPECT_EQ(value, c.selection);
            const bool inherited = c.selection == SENSOR_LIST_INHERITED;
            // The ICP and input rows stay enabled by the wired type; their cells are read-only.
            const Flags byType{true, true, !inherited, true};
            ExpectStates(grid, {{"SSENSIT_EDIT_1", inherited ? kReadOnly : kActive},
                                {"SICP_COMBO_1", byType},
                                {"SINPUT_COMBO_1", byType},
                                {"SETTLNG_EDIT_1", inherited ? kReadOnly : kActive},
                                {"SCHAN_COMBO_1", kActive}});
            EXPECT_TRUE(Choose(grid, QStringLiteral("SCHAN_COMBO_1"), QString::fromLatin1(c.channel)));
            // Choosing a channel must not turn the selection into a user sensor, so the list value
            // is read a second time.
            EXPECT_TRUE(page.GetSensorListValue(value));
            EXPECT_EQ(value, c.selection);
        });
        Reopen();
        for (const char* name : {"P1", c.second}) {
            const ChannelSensorRec r = Stored(name, 1);
            EXPECT_EQ(r.SensorId, std::string(name) == "P1" ? c.first : c.other) << name;
            // The cell shows channels from 1 and the record stores them from 0, so the choice "3"
            // is read back as 2.
            EXPECT_EQ(r.Channel, QString::fromLatin1(c.channel).toInt() - 1) << name;
            // In the inherited case both ids are 0, so there is no sensor of the point's own whose
            // sensitivity could be compared.
            if (r.SensorId != 0) {
                EXPECT_DOUBLE_EQ(r.Sensor.K, 33.0) << name;
            }
        }
    }
}

// The test starts from a sensor whose cells can all be edited, so each inactive cell afterwards is
// the effect of choosing none.
TEST_F(TreeSensorsEditTest, ChoosingNoneMakesTheFamiliesInactiveAndOkStoresNoSensor) {
    GiveWiredUserSensor(B("P1"), 1, 1);
    RunPage({B("P1")}, 1, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        ASSERT_TRUE(Choose(grid, QStringLiteral("SLIST_COMBO_1"), QStringLiteral("< None >")));
        for (const char* name : {"TYPE_COMBO_1", "WLID_COMBO_1", "SSENSIT_EDIT_1", "SOFFSET_COMBO_1",
                                 "SUNIT_COMBO_1", "SICP_COMBO_1", "SANGL_COMBO_1", "SDIRECT_EX_COMBO_1",
                                 "SCHAN_COMBO_1", "SINPUT_COMBO_1", "SETTLNG_EDIT_1"})
            EXPECT_EQ(FlagsOf(grid, QString::fromLatin1(name)), kInactive) << name;
        for (int32_t row : {ROW_CHANEL, ROW_UNIT, ROW_ICP, ROW_ANGLE, ROW_INPUT, ROW_OFFSET, ROW_WLID,
                            ROW_WLAXIS, ROW_DIRECT_EX})
            EXPECT_FALSE(TreeSensorsEditRowEnabled(grid, row)) << row;
    });
    Reopen();
    EXPECT_EQ(Stored("P1", 1).SensorId, 0);
}

// The type is chosen on the first axis only, yet sensitivity, offset and type text change on all
// three axes, because the three axes share one type.
TEST_F(TreeSensorsEditTest, WirelessTypeResetsSensitivitiesAndOffsetsAndSwapsTheRows) {
    GiveWiredUserSensor(B("P3"), 4, 3);
    RunPage({B("P3")}, 3, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SSENSIT_STAT"))->m_text,
                  "Sensitivity [mV/g]");
        EXPECT_TRUE(TreeSensorsEditRowEnabled(grid, ROW_OFFSET));
        ASSERT_TRUE(Choose(grid, QStringLiteral("TYPE_COMBO_1"), QStringLiteral("Wireless")));
        // Wireless values need no scaling, so each axis is reset to sensitivity 1 and offset 0,
        // whatever it held as a wired sensor.
        for (int axis = 1; axis <= 3; ++axis) {
            EXPECT_DOUBLE_EQ(
                ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SSENSIT_EDIT_%1").arg(axis))->m_value,
                1.0);
            EXPECT_DOUBLE_EQ(
                ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SOFFSET_COMBO_%1").arg(axis))->m_value,
                0.0);
        }
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SSENSIT_STAT"))->m_text, "Sensitivity [g/g]");
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SOFFSET_STAT"))->m_text, "Offset [g]");
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("TYPE_STAT_3"))->m_text, "Wireless");
        EXPECT_TRUE(TreeSensorsEditRowEnabled(grid, ROW_WLID));
        EXPECT_TRUE(TreeSensorsEditRowEnabled(grid, ROW_WLAXIS));
        // The offset row is disabled together with the wired rows, although its label has just
        // changed its unit to g.
        for (int32_t row : {ROW_CHANEL, ROW_OFFSET, ROW_UNIT, ROW_ICP, ROW_ANGLE, ROW_INPUT})
            EXPECT_FALSE(TreeSensorsEditRowEnabled(grid, row)) << row;
        // The type is not a sensor choice: the list stays where it was.
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "< User >");
    });
    Reopen();
    // Positions 4 to 6 are the three axes of P3, and the new type must reach each of their
    // records, not just the one whose cell was used.
    for (int position = 4; position <= 6; ++position) {
        const ChannelSensorRec r = Stored("P3", position);
        EXPECT_EQ(r.Sensor.Type, 1) << position;
        EXPECT_TRUE(GetSensorSsFlag(r.Sensor)) << position;
        EXPECT_DOUBLE_EQ(r.Sensor.K, 1.0) << position;
    }
}

TEST_F(TreeSensorsEditTest, TheSensitivityLabelNamesTheCommonUnitOrDashes) {
    GiveWiredUserSensor(B("P3"), 4, 3);
    // The unit is declared outside the page callback because it is compared again after the file
    // has been reopened.
    k220::PhysicalUnit other;
    RunPage({B("P3")}, 3, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        auto* unit2 = ItemOf<CComboUnitProperty>(grid, QStringLiteral("SUNIT_COMBO_2"));
        // The search takes the first offered unit that is defined, is not g and is not the various
        // marker. An undefined unit or the marker would not be a real second unit.
        for (const k220::PhysicalUnit& u : unit2->m_options)
            if (!k220::IsUnitUndefined(u) && k220::UnitsDiffer(u, k220::UnitG) &&
                k220::UnitsDiffer(u, GetVariousSensorUnit())) {
                other = u;
                break;
            }
        // Only axis 2 changes, so the axes now hold g and another unit. With no common unit, the
        // label shows dashes in its place.
        ASSERT_TRUE(Choose(grid, QStringLiteral("SUNIT_COMBO_2"), UnitToText(other)));
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SSENSIT_STAT"))->m_text,
                  "Sensitivity [mV/--]");
        EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SOFFSET_STAT"))->m_text, "Offset [mV]");
        // A typed unit whose text is the various text reads back as no value.
        ASSERT_TRUE(TypeInto(grid, QStringLiteral("SUNIT_COMBO_1"), QStringLiteral("< Various >")));
        k220::PhysicalUnit read;
        EXPECT_FALSE(page.GetUnitValue(1, read));
    });
    Reopen();
    EXPECT_FALSE(k220::UnitsDiffer(Stored("P3", 5).Sensor.Unit, other));
    // The marker typed on axis 1 gave no value, so OK left that axis at its earlier unit, g, while
    // axis 2 took the chosen one.
    EXPECT_FALSE(k220::UnitsDiffer(Stored("P3", 4).Sensor.Unit, k220::UnitG));
}

// The number of non-null record pointers has to match the page's dimension exactly: a two-axis
// page refuses one record as well as three.
TEST_F(TreeSensorsEditTest, SaveSensorsTakesOnlyTheRecordsOfItsDimension) {
    GiveWiredUserSensor(B("P2"), 2, 2);
    GiveWiredUserSensor(B("P3"), 4, 3);
    struct Case {
        const char* point;
        int dimension;
        int records;
        bool written;
    };
    const Case cases[] = {
        {"P2", 2, 1, false}, {"P2", 2, 3, false}, {"P2", 2, 2, true}, {"P3", 3, 2, false}, {"P3", 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2").arg(c.dimension).arg(c.records).toStdString());
        RunPage(
            {B(c.point)}, c.dimension,
            [&](TreeSensorsG3Dlg& page, CTreeDlg& dlg) {
                ChannelSensorRec r[3];
                for (ChannelSensorRec& one : r)
                    InitChannelSensor(one);
                // The second and third pointers are null unless the case asks for that many
                // records, for example two records pass &r[0], &r[1] and null.
                EXPECT_EQ(page.SaveSensors(dlg.GetItems(), &r[0], c.records >= 2 ? &r[1] : nullptr,
                                           c.records >= 3 ? &r[2] : nullptr),
                          c.written);
                // A refused call must leave the first record at id 0, while an accepted one fills
                // in the -1 of the user sensor.
                EXPECT_EQ(r[0].SensorId, c.written ? -1 : 0);
            },
            false);
    }
}

// The two axes of P2 find their sensors on different ancestors, position 2 on Fan and position 3
// on Site, so there is no single source to show.
TEST_F(TreeSensorsEditTest, APointInheritingFromTwoAncestorsIsNotShownButTakesTheDefiniteValues) {
    GiveSensor(B("Fan"), 2, 1, Lib(1));
    GiveSensor(B("Site"), 3, 1, Lib(2));
    SetSensors(B("P2"), [](ChannelSensorRec* block) {
        block[1].SensorId = block[2].SensorId = 0;
        // The channels 5 and 6 are chosen to differ from the 0 and 1 expected after OK, which
        // shows that they were really rewritten.
        block[1].Channel = 5;
        block[2].Channel = 6;
    });
    RunPage({B("P2")}, 2, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        EXPECT_TRUE(page.GetPoints().empty());
        int32_t value = 0;
        ASSERT_TRUE(page.GetSensorListValue(value));
        // A point that was not loaded gives the list nothing to show, so it falls back to none.
        EXPECT_EQ(value, SENSOR_VALUE_NONE);
    });
    Reopen();
    EXPECT_EQ(Stored("P2", 2).SensorId, 0);
    EXPECT_EQ(Stored("P2", 2).Channel, 0);
    EXPECT_EQ(Stored("P2", 3).Channel, 1);
}

// The direction text and the direction code are stored separately. Choosing Axial as text and
// Radial as code must keep both, so the code is not derived from the text here.
TEST_F(TreeSensorsEditTest, DirectionTextAndCodeAreStoredAsChosen) {
    struct Case {
        const char* text;   // chosen in the direction-text cell
        const char* code;   // chosen in the direction cell
        QString storedText; // the record's text afterwards
        int32_t storedCode;
    };
    const Case cases[] = {
        {"Axial", "Radial", QStringLiteral("Axial"), 2},
        {"< None >", "< Undef >", QString(), 0},
    };
    // The direction-text row exists only while this setting is on, so it is set before the page is
    // built. It is global and is put back at the end for the tests that follow.
    g_UserGlobalSettings.DispSpecPeakRep = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GiveWiredUserSensor(B("P1"), 1, 1);
        // Each case starts from Vertical and code 3, which neither case expects afterwards, so a
        // choice that was not written would show.
        SetSensors(B("P1"), [](ChannelSensorRec* block) {
            block[0].Pos = QStringLiteral("Vertical");
            SetSensorDirection(block[0].Sensor, 3);
        });
        RunPage({B("P1")}, 1, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
            EXPECT_TRUE(Choose(page.GetGrid(), QStringLiteral("SDIRECT_COMBO_1"), QString::fromUtf8(c.text)));
            EXPECT_TRUE(
                Choose(page.GetGrid(), QStringLiteral("SDIRECT_EX_COMBO_1"), QString::fromUtf8(c.code)));
        });
        Reopen();
        const ChannelSensorRec r = Stored("P1", 1);
        EXPECT_EQ(r.Pos, c.storedText);
        // The start value -1 is none of the expected codes, so a call that left it untouched could
        // not pass for a stored 0.
        int32_t code = -1;
        EXPECT_TRUE(GetSensorDirection(r.Sensor, code));
        EXPECT_EQ(code, c.storedCode);
    }
    g_UserGlobalSettings.DispSpecPeakRep = 0;
}
