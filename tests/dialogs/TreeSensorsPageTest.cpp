// The sensor page as built: columns, rows by dimension and dialog, starting selections,
// the ranges of the typed cells, and its picture.
#include "TreeSensorsTestSupport.h"

#include "controls/MyTabCtrl.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

using namespace sensortest;

namespace {

// Adds nothing to SensorPageFixture except its own suite name. The tests store sensors with
// GiveSensor or SetSensors, open the page through RunPage or Run, and check the grid inside the
// callback while the dialog is still open. What reached the database is read with Stored after the
// run. An ASSERT inside a callback leaves only that callback, so the code after the run still
// executes.
class TreeSensorsPageTest : public SensorPageFixture {};

QStringList TreeSensorsPageHeaders(CPropertyGridMultiColCtrl* grid) {
    QStringList headers;
    for (int c = 0; c < grid->GetHeaderItemCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headers;
}

// The texts come in the order the list shows them. A cell that is not found gives an empty list;
// every caller compares with a non-empty one, so a missing cell fails the test.
QStringList TreeSensorsPageOptionTexts(CPropertyGridMultiColCtrl* grid, const QString& name) {
    QStringList texts;
    if (auto* item = ItemOf<CComboTextDataProperty>(grid, name))
        for (const TextDataOption& o : item->m_options)
            texts << o.text;
    return texts;
}

} // namespace

TEST_F(TreeSensorsPageTest, EachDimensionBuildsItsColumnsRowsAndLibraryChoice) {
    struct Case {
        const char* point;
        int dimension;
        QStringList headers;
        // One share for each column, the blank spare one included, adding up to 1. With 1000
        // pixels available, P1 gets 280, 150 and 570.
        std::vector<double> shares;
        // The two-axis page has none of these rows, while the one-axis and three-axis pages have
        // them all.
        bool typeAndSerial, wirelessAxis;
        QStringList library; // the library sensors the list offers
    };
    const Case cases[] = {
        {"P1", 1, {"Property", "1D", " "}, {0.28, 0.15, 0.57}, true, true, {"S4", "S8", "S12"}},
        {"P2",
         2,
         {"Property", "A", "B", " "},
         {0.28, 0.15, 0.15, 0.42},
         false,
         false,
         {"S1", "S2", "S5", "S7", "S10", "S11"}},
        {"P3", 3, {"Property", "X", "Y", "Z", " "}, {0.28, 0.15, 0.15, 0.15, 0.27}, true, true, {"S4", "S8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        RunPage({B(c.point)}, c.dimension, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            EXPECT_EQ(TreeSensorsPageHeaders(grid), c.headers);
            // The shares are taken from the width without a vertical scroll bar. Taking them from
            // the full width would put the expected values off by more than the one pixel allowed.
            const int available = grid->width() - platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL);
            for (size_t i = 0; i < c.shares.size(); ++i)
                EXPECT_NEAR(grid->GetColumnWidth(int(i)), available * c.shares[i], 1.0) << i;
            // Comparing presence with the flag also demands that the row is missing where the flag
            // is false.
            EXPECT_EQ(grid->FindRow(ROW_TYPE) != nullptr, c.typeAndSerial);
            EXPECT_EQ(grid->FindRow(ROW_WLID) != nullptr, c.typeAndSerial);
            EXPECT_EQ(grid->FindRow(ROW_WLAXIS) != nullptr, c.wirelessAxis);
            for (int32_t row : {ROW_SLIST, ROW_SENSIT, ROW_OFFSET, ROW_UNIT, ROW_ICP, ROW_ANGLE,
                                ROW_DIRECT_EX, ROW_CHANEL, ROW_INPUT, ROW_SETTLNG})
                EXPECT_NE(grid->FindRow(row), nullptr) << row;
            // One value item an axis, the mirrors only beside a first axis.
            for (int axis = 1; axis <= 3; ++axis) {
                // On the page of P2, items 1 and 2 must exist and item 3 must not.
                EXPECT_EQ(FlagsOf(grid, QStringLiteral("SSENSIT_EDIT_%1").arg(axis)).exists,
                          axis <= c.dimension);
                // P1 has no mirror, P2 has only SICP_STAT_2, and P3 has 2 and 3.
                EXPECT_EQ(FlagsOf(grid, QStringLiteral("SICP_STAT_%1").arg(axis)).exists,
                          axis >= 2 && axis <= c.dimension);
            }
            int r = 0, column = 0;
            ASSERT_TRUE(Locate(grid, QStringLiteral("SLIST_INHER_STAT"), r, column));
            // Column 0 holds the property names and columns 1 to dimension the axes, so the
            // inheritance text sits in the spare column: column 2 for P1, column 4 for P3.
            EXPECT_EQ(column, c.dimension + 1);
            EXPECT_EQ(FlagsOf(grid, QStringLiteral("SLIST_INHER_STAT")).enabled, false);
            QStringList offered = TreeSensorsPageOptionTexts(grid, QStringLiteral("SLIST_COMBO_1"));
            EXPECT_EQ(offered.mid(0, 2), QStringList({"< None >", "< User >"}));
            // The whole rest of the list is compared, so an additional sensor or a different order
            // fails as well.
            EXPECT_EQ(offered.mid(2), c.library);
        });
    }
}

TEST_F(TreeSensorsPageTest, RowsFollowTheMeasPointBoxTheOnlineDatabaseAndTheDirectionSetting) {
    struct Case {
        const char* what;
        bool online;
        bool measPoint;
        int32_t peakRep;
        bool channel, onlineRows, directionText;
    };
    // The last case keeps the online database but unchecks the box: the online rows must then go
    // together with the channel row, so an online database alone does not bring them.
    const Case cases[] = {
        {"offline point", false, true, 0, true, false, false},
        {"direction text", false, true, 1, true, false, true},
        {"online point", true, true, 0, true, true, false},
        {"Meas.point unchecked", true, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.online)
            MakeOnline(QString());
        // Set before the page is created, because the rows are looked up straight after Create.
        g_UserGlobalSettings.DispSpecPeakRep = c.peakRep;
        // The page of P1 built on a dialog whose Meas.point box is as the case says.
        Run({B(c.measPoint ? "P1" : "Fan")}, 0, [&](CTreeDlg& dlg) {
            // The page is for P1 with one axis in every case. Only the dialog around it differs,
            // opened on P1 or on Fan, so a difference in the rows comes from the dialog or the
            // settings and not from the point.
            TreeSensorsG3Dlg page(m_Db.get(), &dlg, {B("P1")}, 1);
            page.Create(&dlg);
            ASSERT_NE(page.GetGrid(), nullptr);
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            EXPECT_EQ(grid->FindRow(ROW_CHANEL) != nullptr, c.channel);
            EXPECT_EQ(grid->FindRow(ROW_ONLINSTR) != nullptr, c.onlineRows);
            EXPECT_EQ(grid->FindRow(ROW_ONLENBL) != nullptr, c.onlineRows);
            EXPECT_EQ(grid->FindRow(ROW_DIRECT) != nullptr, c.directionText);
            if (c.directionText) {
                int direct = 0, directEx = 0, col = 0;
                Locate(grid, QStringLiteral("SDIRECT_COMBO_1"), direct, col);
                Locate(grid, QStringLiteral("SDIRECT_EX_COMBO_1"), directEx, col);
                // The direction text row stands directly below the ROW_DIRECT_EX row.
                EXPECT_EQ(direct, directEx + 1);
            }
            // The unchecked case is online too but has no channel row, so there would be no
            // channel item to read the options from.
            if (c.online && c.channel) {
                // The unit's channel list: a T516 with 64 channels.
                EXPECT_EQ(
                    ItemOf<CComboTextDataProperty>(grid, QStringLiteral("SCHAN_COMBO_1"))->m_options.size(),
                    64u);
            }
            QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, platform::ui::IDCANCEL), Qt::LeftButton);
        });
        // The setting is global and outlasts the dialog, so it is put back before the next case
        // and the next test.
        g_UserGlobalSettings.DispSpecPeakRep = 0;
        if (c.online)
            Reopen();
    }
}

TEST_F(TreeSensorsPageTest, TheStartingSelectionFollowsThePointsSensors) {
    // A second one-axis point on the same machine as P1, so that both can inherit from one place.
    // It must exist before the loop, which finds it by its name.
    CBranch* twin = Add(B("Fan"), BRANCH_POINT_1D, "P1b");
    (void)twin;
    struct Case {
        const char* what;
        // A library id, -1 for a user sensor, or 0 for a point without a sensor of its own.
        int32_t first, second; // SensorIds of P1 and of the second point
        const char* secondPoint;
        int32_t fanSensor, pumpSensor; // the machines' own sensors at position 1 (0 none)
        int32_t expected;              // 0: library sensor 5
        bool inheritedPath;
    };
    const int32_t s5 = Lib(5);
    // Equal choices are shown as they are and different ones as various. Inheriting counts only if
    // both points inherit from the same machine: in the fifth case both machines hold library
    // sensor 5, yet the result is SENSOR_VALUE_NONE with no path, the same as when there is
    // nothing to inherit.
    const Case cases[] = {
        {"5 and 5", s5, s5, "P1b", 0, 0, s5, false},
        {"user and user", -1, -1, "P1b", 0, 0, SENSOR_LIST_USER, false},
        {"5 and user", s5, -1, "P1b", 0, 0, SENSOR_LIST_VARIOUS, false},
        {"both inherit from Fan", 0, 0, "P1b", s5, 0, SENSOR_LIST_INHERITED, true},
        {"inheriting from two machines", 0, 0, "Q1", s5, s5, SENSOR_VALUE_NONE, false},
        {"inheriting nothing", 0, 0, "P1b", 0, 0, SENSOR_VALUE_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four places are written in each round, zeros included, because the database is kept
        // between cases. Without this, the sensor given to Fan in the fifth case would still be
        // inherited in the last.
        GiveSensor(B("P1"), 1, 1, c.first);
        GiveSensor(B(c.secondPoint), 1, 1, c.second);
        GiveSensor(B("Fan"), 1, 1, c.fanSensor);
        GiveSensor(B("Pump"), 1, 1, c.pumpSensor);
        RunPage(
            {B("P1"), B(c.secondPoint)}, 1,
            [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
                CPropertyGridMultiColCtrl* grid = page.GetGrid();
                int32_t value = 0;
                ASSERT_TRUE(page.GetSensorListValue(value));
                EXPECT_EQ(value, c.expected);
                const QString path =
                    ItemOf<CStaticProperty>(grid, QStringLiteral("SLIST_INHER_STAT"))->m_text;
                // A null QString equals an empty one, so the cell must be blank unless the sensor
                // is inherited.
                EXPECT_EQ(path, c.inheritedPath ? GetTreeItemPath(B("Fan"), true) : QString());
            },
            false);
    }
}

// Axes with different sensors of their own get one list an axis, offering the wired one-axis
// sensors; an axis without one shows none; OK without a change stores each axis as it was.
TEST_F(TreeSensorsPageTest, AxesWithDifferentSensorsGetOneListAnAxis) {
    // The three axes of P3 use positions 4 to 6. Position 6 gets nothing here and becomes the axis
    // without a sensor.
    GiveSensor(B("P3"), 4, 1, Lib(12));
    GiveSensor(B("P3"), 5, 1, Lib(1));
    RunPage({B("P3")}, 3, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        EXPECT_TRUE(page.HasAxisSensors());
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "S12");
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_2")), "S1");
        EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_3")), "< None >");
        // The second axis has its own list here, so the mirror that would repeat the first axis is
        // not built.
        EXPECT_FALSE(FlagsOf(grid, QStringLiteral("SLIST_STAT_2")).exists);
        // S1 is offered on axis 2, which holds it, but not on axis 3, whose list below has only
        // S12 from the library.
        EXPECT_EQ(TreeSensorsPageOptionTexts(grid, QStringLiteral("SLIST_COMBO_2")),
                  QStringList({"< None >", "< User >", "S1", "S12"}));
        EXPECT_EQ(TreeSensorsPageOptionTexts(grid, QStringLiteral("SLIST_COMBO_3")),
                  QStringList({"< None >", "< User >", "S12"}));
        // The sensor of one axis gives it its first axis' sensitivity.
        EXPECT_EQ(ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SSENSIT_EDIT_2"))->m_value, 10.0);
        EXPECT_EQ(FlagsOf(grid, QStringLiteral("SANGL_COMBO_1")), kActive);
        // The angle can be set on axis 1, which has a sensor, and is hidden on axis 3, which has
        // none.
        EXPECT_FALSE(FlagsOf(grid, QStringLiteral("SANGL_COMBO_3")).shown);
    });
    EXPECT_EQ(Stored("P3", 4).SensorId, Lib(12));
    EXPECT_EQ(Stored("P3", 5).SensorId, Lib(1));
    EXPECT_EQ(Stored("P3", 5).Sensor.K, 10.0);
    // The axis that showed no sensor must still be stored without one.
    EXPECT_EQ(Stored("P3", 6).SensorId, 0);
}

TEST_F(TreeSensorsPageTest, UserSensorsThatDifferOfferVariousButStartOnUser) {
    CBranch* twin = Add(B("Fan"), BRANCH_POINT_3D, "P3b");
    GiveSensor(B("P3"), 4, 3, -1, 50.0);
    GiveSensor(twin, 4, 3, -1, 50.0);
    // The block is indexed from 0, so block[4] is position 5, the second axis. Both points now
    // have user sensors that differ in this one sensitivity, 50 against 70.
    SetSensors(twin, [](ChannelSensorRec* block) { block[4].Sensor.K = 70.0; });
    RunPage(
        {B("P3"), B("P3b")}, 3,
        [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            EXPECT_EQ(TreeSensorsPageOptionTexts(grid, QStringLiteral("SLIST_COMBO_1")).mid(0, 3),
                      QStringList({"< Various >", "< None >", "< User >"}));
            EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "< User >");
            auto* axis2 = ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SSENSIT_EDIT_2"));
            // 50 and 70 merge into the various marker, while the cell stays active. Axis 1 has 50
            // in both points and keeps showing it.
            EXPECT_EQ(axis2->m_value, SENSOR_DOUBLE_VARIOUS);
            EXPECT_EQ(FlagsOf(grid, QStringLiteral("SSENSIT_EDIT_2")), kActive);
            EXPECT_DOUBLE_EQ(ItemOf<CComboDblTextProperty>(grid, QStringLiteral("SSENSIT_EDIT_1"))->m_value,
                             50.0);
        },
        false);
}

TEST_F(TreeSensorsPageTest, TypedValuesOutsideARangeAreRefused) {
    GiveSensor(B("P3"), 4, 3, -1);
    // A wired AC input, so that the offsets can be typed.
    SetSensors(B("P3"), [](ChannelSensorRec* block) {
        // Indexes 3 to 5 are positions 4 to 6, the three axes of P3.
        for (int i = 3; i < 6; ++i) {
            block[i].Sensor.Type = 0;
            block[i].Sensor.Input = 0;
        }
    });
    struct Case {
        const char* cell;
        const char* typed;
        bool taken;
    };
    // The same offset is refused on the first axis and taken on the other two, so the range
    // depends on the axis. The limits themselves are allowed: 360 and 9000000 pass, 361 and
    // 9000001 do not. All cases run on one page, so 9000001 is typed over a cell that already
    // holds 9000000.
    const Case cases[] = {
        {"SOFFSET_COMBO_1", "2000000", false}, {"SOFFSET_COMBO_2", "2000000", true},
        {"SOFFSET_COMBO_3", "2000000", true},  {"SANGL_COMBO_1", "-360", true},
        {"SANGL_COMBO_2", "360", true},        {"SANGL_COMBO_3", "361", false},
        {"SETTLNG_EDIT_1", "9000000", true},   {"SETTLNG_EDIT_1", "9000001", false},
    };
    RunPage({B("P3")}, 3, [&](TreeSensorsG3Dlg& page, CTreeDlg& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.cell, c.typed).toStdString());
            modaltest::BoxSeen seen;
            // Armed before typing, because the refusal opens a box that has to be answered while
            // it is up.
            if (!c.taken)
                modaltest::AnswerNextBox(seen, &dlg);
            ASSERT_TRUE(TypeInto(page.GetGrid(), QString::fromLatin1(c.cell), QString::fromLatin1(c.typed)));
            // Gives the refusal box up to half a second, 50 waits of 10 ms, to appear. Values that
            // should be taken skip the wait.
            for (int i = 0; i < 50 && !c.taken && !seen.shown; ++i)
                QTest::qWait(10);
            EXPECT_EQ(seen.shown, !c.taken);
            IPropertyItem* item = page.GetGrid()->FindItemByName(QString::fromLatin1(c.cell));
            double held = 0;
            // The cells hold either a double or an integer item, so both kinds are tried. If
            // neither fits, held stays 0, which no case types.
            if (auto* d = dynamic_cast<CComboDblTextProperty*>(item))
                held = d->m_value;
            else if (auto* n = dynamic_cast<CComboIntTextProperty*>(item))
                held = n->GetValue();
            // For a refused value it is enough that the cell does not hold it; what it holds
            // instead is not checked.
            EXPECT_EQ(held == QString::fromLatin1(c.typed).toDouble(), c.taken);
        }
    });
}

TEST_F(TreeSensorsPageTest, TheThreeAxisPageOfTwoPointsWithDifferentSensors) {
    CBranch* twin = Add(B("Fan"), BRANCH_POINT_3D, "P3b");
    GiveSensor(B("P3"), 4, 3, Lib(4));
    GiveSensor(twin, 4, 3, Lib(8));
    RunPage(
        {B("P3"), B("P3b")}, 3,
        [&](TreeSensorsG3Dlg& page, CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            EXPECT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), "< Various >");
            EXPECT_EQ(ItemOf<CStaticProperty>(grid, QStringLiteral("SLIST_STAT_2"))->m_text, "< Various >");
            // The grid must have finished painting before it is grabbed, as the checks below count
            // pixels.
            Settle();
            SavePicture(&dlg, QStringLiteral("sensor-grid-3d"), true);
            const QImage picture = grid->viewport()->grab().toImage();
            // Text in the list cell and in its repeat; nothing in the spare column beside them.
            auto inkIn = [&](const char* name) { return InkIn(grid, picture, QString::fromLatin1(name)); };
            EXPECT_GT(inkIn("SLIST_COMBO_1"), 20);
            EXPECT_GT(inkIn("SLIST_STAT_2"), 20);
            // Both points have sensors of their own, so there is no inheritance path to draw.
            EXPECT_EQ(inkIn("SLIST_INHER_STAT"), 0);
            EXPECT_GT(inkIn("SSENSIT_STAT"), 20);
        },
        false);
}

// The sample plant's longest sensor names: the sensor cell and its repeats show them whole,
// the axis columns taking the room from the spare column.
TEST_F(TreeSensorsPageTest, TheSensorCellsShowLongSensorNamesWhole) {
    struct Case {
        const char* point;
        // The position of the point's first axis: 1 for one axis, 2 for two and 4 for three.
        int dimension, first;
        const char* sensor;
    };
    const Case cases[] = {
        {"P1", 1, 1, "Proximity probe X 7.87 V/mm"},
        {"P2", 2, 2, "Velocity sensor 4 mV/(mm/s)"},
        {"P3", 3, 4, "Accelerometer 100 mV/g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensor);
        SensorRec sensor;
        sensor.Name = QString::fromLatin1(c.sensor);
        sensor.K = 100;
        // Must come before GiveSensor, which needs the Id the sensor has once it is stored.
        ASSERT_TRUE(m_Db->StoreSensor(sensor));
        GiveSensor(B(c.point), c.first, c.dimension, sensor.Id);
        RunPage(
            {B(c.point)}, c.dimension,
            [&](TreeSensorsG3Dlg& page, CTreeDlg& dlg) {
                CPropertyGridMultiColCtrl* grid = page.GetGrid();
                ASSERT_EQ(TextOfData(grid, QStringLiteral("SLIST_COMBO_1")), sensor.Name);
                Settle();
                SavePicture(&dlg, QStringLiteral("sensor-grid-long-name-%1d").arg(c.dimension), true);
                const QImage picture = grid->viewport()->grab().toImage();
                const int width = QFontMetrics(grid->font()).horizontalAdvance(sensor.Name);
                const int available =
                    grid->width() - platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL);
                int total = 0;
                for (int column = 0; column < grid->GetHeaderItemCount(); ++column)
                    total += grid->GetColumnWidth(column);
                // Widening the axis columns must not make the grid wider than the room beside the
                // scroll bar.
                EXPECT_LE(total, available);
                for (int axis = 1; axis <= c.dimension; ++axis) {
                    // The first axis has the list itself, the others its repeats, and each must
                    // show the whole name.
                    const QString name = axis == 1 ? QStringLiteral("SLIST_COMBO_1")
                                                   : QStringLiteral("SLIST_STAT_%1").arg(axis);
                    SCOPED_TRACE(name.toStdString());
                    int r = 0, column = 0;
                    ASSERT_TRUE(Locate(grid, name, r, column));
                    EXPECT_GE(grid->GetColumnWidth(column), width + 4);
                    platform::ui::RECT rect;
                    GetSubItemRectFromHeader(grid, r, column, rect);
                    // The ink of the text, against the cell's right end that no text reaches.
                    const QColor paper = picture.pixelColor(rect.right - 2, (rect.top + rect.bottom) / 2);
                    int left = -1, right = -1;
                    // Goes through the cell column by column. A pixel more than 25 darker than the
                    // paper counts as ink: the first such column sets left, and every later one
                    // moves right. The top and bottom pixel rows are left out.
                    for (int x = rect.left; x < rect.right; ++x)
                        for (int y = rect.top + 1; y < rect.bottom - 1; ++y)
                            if (picture.pixelColor(x, y).lightness() < paper.lightness() - 25) {
                                left = left < 0 ? x : left;
                                right = x;
                                break;
                            }
                    // Still -1 if no ink was found, which would make the width below meaningless.
                    ASSERT_GE(left, 0);
                    // Whole, with no dots in place of its end.
                    EXPECT_NEAR(right - left + 1, width, 3);
                }
            },
            false);
    }
}

TEST_F(TreeSensorsPageTest, CancellingThePageCancelsTheDialogAndWritesNothing) {
    GiveSensor(B("P1"), 1, 1, Lib(10));
    EXPECT_EQ(Run({B("P1")}, 1,
                  [&](CTreeDlg& dlg) {
                      TreeSensorsG3Dlg* page = dlg.GetSensorPage(1);
                      ASSERT_NE(page, nullptr);
                      // A changed value has to be waiting in the page, or the check that nothing
                      // was written would prove little.
                      ASSERT_TRUE(TypeInto(page->GetGrid(), QStringLiteral("SOFFSET_COMBO_1"),
                                           QStringLiteral("0.5")));
                      // Only the page is rejected; the result of Run shows that the dialog around
                      // it closes as cancelled too.
                      page->reject();
                  }),
              platform::ui::IDCANCEL);
    // Reopened first, so that the values below come from the database and not from anything kept
    // in memory.
    Reopen();
    EXPECT_EQ(Stored("P1", 1).SensorId, Lib(10));
    EXPECT_NE(Stored("P1", 1).Sensor.Q, 0.5);
}
