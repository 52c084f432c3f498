// The online page of the data cell dialog: its frame, its rows and the values they start with,
// on cells of a real online database.
#include "OnlinePageTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCellDlg.h"

using namespace onlinepage_test;

namespace {

// Opens the data cell dialog over one or several cells and compares the online page's rows with
// the parameters put in beforehand. SetControl and Edit store the parameters; Show then builds a
// new page that starts from what the cells hold at that moment. Where several cells agree a row
// shows the common value, otherwise "< Various >". Which rows exist depends on the unit of the
// point, the number of OPC lines, the number of cells and a flag of the database.
class OnlinePageTest : public OnlinePageFixture {
protected:
    bool HasSeparator(const QString& name) const {
        if (!Grid())
            return false;
        for (IPropertyItem* item : Grid()->Items())
            if (dynamic_cast<CSeparatorProperty*>(item) && item->GetName() == name)
                return true;
        return false;
    }
    void SetControl(int32_t id, int32_t control, int32_t type, double from, double to, int32_t alarm = -1) {
        // All five control fields are written at once, so a second call for the same cell leaves
        // nothing of the first; a call without an alarm resets it to -1.
        Edit(id, [=](XmlCellParams& p) {
            p.CtrlCellId = control;
            p.CtrlSaveType = type;
            p.CtrlFrom = from;
            p.CtrlTo = to;
            p.CtrlAlarm = alarm;
        });
    }
};

TEST_F(OnlinePageTest, AStoredCellWithDefaultsShowsTheDefaultRows) {
    CellOnline2* page = Show({Cell(Ids().wbNone)});
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsBuilt());
    EXPECT_EQ(Text(OnlineRowUse), "Yes");
    EXPECT_EQ(Text(OnlineRowCloud), "No");
    EXPECT_EQ(Text(OnlineRowCtrlCell), "< None >");
    EXPECT_EQ(Text(OnlineRowMeasIf), "Value is in Interval");
    EXPECT_EQ(Text(OnlineRowAlarm), "< None >");
    EXPECT_EQ(Text(OnlineRowCtrlMin), "Undefined");
    EXPECT_EQ(Text(OnlineRowCtrlMax), "Undefined");
    EXPECT_EQ(Name(OnlineRowCtrlMin), "Min");
    EXPECT_EQ(Name(OnlineRowCtrlMax), "Max");
    EXPECT_EQ(Text(OnlineRowDstCell), "< None >");
    EXPECT_EQ(Text(OnlineRowManual), "No");
    // Present but locked, because no control cell is chosen.
    for (int32_t id : {OnlineRowMeasIf, OnlineRowAlarm, OnlineRowCtrlMin, OnlineRowCtrlMax}) {
        EXPECT_TRUE(Has(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Enabled(OnlineRowCtrlCell));
    // Absent altogether, not just disabled: the point has no unit, and the cell has no OPC line.
    for (int32_t id : {OnlineRowOpcK, OnlineRowOpcQ, OnlineRowTag, OnlineRowCustomTag, OnlineRowOpcFilter,
                       OnlineRowFilterTimeout})
        EXPECT_FALSE(Has(id)) << id;
    EXPECT_TRUE(HasSeparator("General"));
    EXPECT_TRUE(HasSeparator("Controlling Data Cell"));
    EXPECT_TRUE(HasSeparator("Other"));
    EXPECT_TRUE(HasSeparator("Saving"));
    // A point without a unit still has outputs: 16 loops and 16 relays.
    EXPECT_EQ(Options(OnlineRowLoop).size(), 17);
    // One more than the 16 numbers, for "Not Assigned".
    EXPECT_EQ(Options(OnlineRowRelay).size(), 17);
}

TEST_F(OnlinePageTest, CellsThatDifferShowVariousAndKeepCommonValues) {
    const int32_t a = Ids().wbNone, b = Ids().holder;
    Edit(b, [](XmlCellParams& p) { p.EnableInOnline = 0; });
    // Same control cell and upper limit, but different types and lower limits: 30 stays as a
    // number, while the condition and 10 against 20 turn into "< Various >".
    SetControl(a, Ids().ctrlMm, 2, 10.0, 30.0);
    SetControl(b, Ids().ctrlMm, 3, 20.0, 30.0);
    Show({Cell(a), Cell(b)});
    EXPECT_EQ(Options(OnlineRowUse), QStringList({"Yes", "No", "< Various >"}));
    EXPECT_EQ(Text(OnlineRowUse), "< Various >");
    EXPECT_EQ(Text(OnlineRowMeasIf), "< Various >");
    EXPECT_EQ(Text(OnlineRowCtrlMin), "< Various >");
    EXPECT_EQ(Text(OnlineRowCtrlMax), "30");
    EXPECT_EQ(Name(OnlineRowCtrlMin), "Min [mm/s]");
    // A common control cell enables the controlling rows.
    EXPECT_TRUE(Enabled(OnlineRowCtrlMin));
    // No outputs for several cells.
    EXPECT_FALSE(Has(OnlineRowLoop));
    EXPECT_FALSE(Has(OnlineRowRelay));
}

TEST_F(OnlinePageTest, ControlIntervalsAreComparedInTheFirstControlCellsDisplayUnit) {
    double inMm = 0.5;
    ASSERT_TRUE(ConvertUnitValue(inMm, k220::UnitIps, k220::UnitMmPerS));
    SetControl(Ids().wbNone, Ids().ctrlMm, 2, inMm, kOnlineUndefHigh);
    // A limit is stored in the unit of its control cell, so 0.5 ips here and the converted 12.7
    // mm/s above are the same limit and must not count as different.
    SetControl(Ids().holder, Ids().ctrlIps, 2, 0.5, kOnlineUndefHigh);
    Show({Cell(Ids().wbNone), Cell(Ids().holder)});
    EXPECT_NE(Text(OnlineRowCtrlMin), "< Various >");
    EXPECT_NEAR(dynamic_cast<CComboDblTextProperty*>(Row(OnlineRowCtrlMin))->m_value, 12.7, 1e-9);
    EXPECT_EQ(Text(OnlineRowCtrlMax), "Undefined");
    EXPECT_EQ(Name(OnlineRowCtrlMax).left(3), "Max");

    // The other order: the ips control cell's value shown in its display unit, mm/s.
    Show({Cell(Ids().holder), Cell(Ids().wbNone)});
    EXPECT_NE(Text(OnlineRowCtrlMin), "< Various >");
    // The ips cell comes first now, but SetUp chose mm/s as the velocity unit, so the row holds
    // 12.7 again instead of 0.5.
    EXPECT_NEAR(dynamic_cast<CComboDblTextProperty*>(Row(OnlineRowCtrlMin))->m_value, 12.7, 1e-9);
    EXPECT_EQ(Name(OnlineRowCtrlMin), "Min [mm/s]");
}

TEST_F(OnlinePageTest, TypedIdsAndLimitsOutsideTheirRangesAreRefused) {
    Show({Cell(Ids().wbNone)});
    // Each text lies outside the range of its row: an id of 0, a negative limit, and 10000001 as
    // too large for an id and for a limit.
    struct Case {
        int32_t row;
        const char* text;
        const char* shown;
    } const cases[] = {{OnlineRowCtrlCell, "0", "< None >"},
                       {OnlineRowDstCell, "10000001", "< None >"},
                       {OnlineRowCtrlMin, "-1", "Undefined"},
                       {OnlineRowCtrlMax, "10000001", "Undefined"}};
    for (const Case& c : cases) {
        modaltest::BoxSeen seen;
        // Prepared before the edit, since the warning box comes up while the edit is handled and
        // has to be answered for the test to go on.
        modaltest::AnswerNextBox(seen, m_Dialog.get());
        Row(c.row)->SetValueText(QString::fromLatin1(c.text));
        QApplication::processEvents();
        EXPECT_TRUE(seen.shown) << c.row;
        EXPECT_EQ(seen.text, "Invalid value") << c.row;
        EXPECT_EQ(seen.caption, "Warning") << c.row;
        EXPECT_EQ(Text(c.row), c.shown) << c.row;
    }
}

TEST_F(OnlinePageTest, ANewCellStartsExportToCloudAtYes) {
    // The same row starts at "No" for a stored cell with default parameters.
    Show({NewCell(Ids().pNone, 1)});
    EXPECT_EQ(Text(OnlineRowCloud), "Yes");
}

TEST_F(OnlinePageTest, OpcScaleAndTagRowsNeedExactlyOneOpcLine) {
    auto lines = [this](int count) {
        Edit(Ids().wbNone, [count](XmlCellParams& p) {
            // Emptied first, so the cell ends up with exactly count lines, however often this is
            // called.
            p.OpcLines.RemoveAll();
            for (int i = 0; i < count; ++i) {
                auto* line = new XmlOpcLine();
                line->Type = 1;
                line->Line = QStringLiteral("ns=2;s=Tag%1").arg(i);
                p.OpcLines.Add(line);
            }
            // Stored with two lines as well, so the missing row in the second half comes from the
            // line count and not from a default factor.
            p.OPC_K = 2.5;
        });
    };
    lines(1);
    Show({Cell(Ids().wbNone)});
    EXPECT_EQ(Text(OnlineRowOpcK), "2.5");
    EXPECT_EQ(Text(OnlineRowOpcQ), FormatValueText(0.0, 10));
    EXPECT_EQ(Text(OnlineRowTag), "ns=2;s=Tag0");
    lines(2);
    Show({Cell(Ids().wbNone)});
    for (int32_t id : {OnlineRowOpcK, OnlineRowOpcQ, OnlineRowTag})
        EXPECT_FALSE(Has(id)) << id;
}

TEST_F(OnlinePageTest, FilterTimeoutOffersItsOwnValueOnlyWhenItIsNoStandardOption) {
    Edit(Ids().wbDa, [](XmlCellParams& p) {
        p.OPCDAFilter = 2;
        // 45 s is not among 10, 20 and 30 and is offered as an extra last option. The 20 stored
        // further down is already listed and must not appear twice.
        p.OPCDAFilter_toutsec = 45;
    });
    Show({Cell(Ids().wbDa)});
    EXPECT_EQ(Text(OnlineRowOpcFilter), "Remove Peak");
    EXPECT_EQ(Options(OnlineRowFilterTimeout), QStringList({"< Default >", "10", "20", "30", "45"}));
    EXPECT_EQ(Text(OnlineRowFilterTimeout), "45");
    Edit(Ids().wbDa, [](XmlCellParams& p) { p.OPCDAFilter_toutsec = 20; });
    Show({Cell(Ids().wbDa)});
    EXPECT_EQ(Options(OnlineRowFilterTimeout), QStringList({"< Default >", "10", "20", "30"}));
    EXPECT_EQ(Text(OnlineRowFilterTimeout), "20");
}

TEST_F(OnlinePageTest, AlarmOffersTheLevelsOfTheControlCellsOnlyPack) {
    SetControl(Ids().wbNone, Ids().ctrlMm, 3, kOnlineUndefLow, kOnlineUndefHigh, Ids().alarmId);
    Show({Cell(Ids().wbNone)});
    // The pack's ids in order; the id of 1 is never offered.
    EXPECT_EQ(Options(OnlineRowAlarm), QStringList({"< None >", "Warn", "Alarm"}));
    EXPECT_EQ(Text(OnlineRowAlarm), "Alarm");
    EXPECT_TRUE(Enabled(OnlineRowAlarm));

    // With two packs there is no single list of levels: the alarm id is still stored, but the row
    // offers and shows just "< None >".
    SetControl(Ids().wbNone, Ids().ctrlTwoPacks, 3, kOnlineUndefLow, kOnlineUndefHigh, Ids().alarmId);
    Show({Cell(Ids().wbNone)});
    EXPECT_EQ(Options(OnlineRowAlarm), QStringList({"< None >"}));
    EXPECT_EQ(Text(OnlineRowAlarm), "< None >");

    // The two cells store different alarm ids, and the row reports the difference even though
    // neither level is offered.
    SetControl(Ids().holder, Ids().ctrlTwoPacks, 3, kOnlineUndefLow, kOnlineUndefHigh, Ids().warnId);
    Show({Cell(Ids().wbNone), Cell(Ids().holder)});
    EXPECT_EQ(Options(OnlineRowAlarm), QStringList({"< None >", "< Various >"}));
    EXPECT_EQ(Text(OnlineRowAlarm), "< Various >");
}

TEST_F(OnlinePageTest, ADatabaseUsingTheT516ConfigurationHasNoSavingGroup) {
    // Shown first with the flag off, so that the group is known to vanish because of the flag. The
    // flag is set in this test's own copy of the database.
    Show({Cell(Ids().wbNone)});
    EXPECT_TRUE(HasSeparator("Saving"));
    m_Db->SetUseT516Config(1);
    Show({Cell(Ids().wbNone)});
    EXPECT_FALSE(HasSeparator("Saving"));
    EXPECT_TRUE(HasSeparator("Controlling Data Cell"));
}

TEST_F(OnlinePageTest, CustomTagAndFilterRowsFollowTheUnitOfThePoint) {
    struct Case {
        int32_t cell;
        bool customTag;
        bool filter;
    };
    // The filter rows under an OPC UA unit depend on a user setting, so the expected value is read
    // from it rather than fixed.
    const bool onUa = g_UserGlobalSettings.IsOpcPeakRemoveOnUa();
    const Case cases[] = {{Ids().wbT516, true, false},
                          {Ids().wbDa, false, true},
                          {Ids().wbUa, false, onUa},
                          {Ids().wbNone, false, false}};
    for (const Case& c : cases) {
        Show({Cell(c.cell)});
        EXPECT_EQ(Has(OnlineRowCustomTag), c.customTag) << c.cell;
        EXPECT_EQ(Has(OnlineRowOpcFilter), c.filter) << c.cell;
        EXPECT_EQ(Has(OnlineRowFilterTimeout), c.filter) << c.cell;
    }
}

TEST_F(OnlinePageTest, ScreensOfOneCellWithOutputsAndOfThreeMixedCells) {
    Edit(Ids().wbT516, [](XmlCellParams& p) {
        p.Loop->LoopNumber = 1;
        p.Relay->RelayNumber = 2;
    });
    Show({Cell(Ids().wbT516)});
    ASSERT_TRUE(Has(OnlineRowLoop));
    QImage single = SaveScreen(QStringLiteral("online-page"));
    ASSERT_FALSE(single.isNull());
    // The grid paints rows: its area holds pixels of text, not only its background.
    const QRect area =
        Grid()->geometry().translated(Grid()->mapTo(m_Dialog.get(), QPoint(0, 0)) - Grid()->pos());
    // Sampled near the lower right corner of the grid, which must be free of text for this to be
    // the background colour.
    const QColor background = single.pixelColor(area.right() - 3, area.bottom() - 3);
    int inked = 0;
    // Looks at every second pixel in both directions over the left third, enough to tell painted
    // rows from an empty grid without comparing pictures.
    for (int y = area.top() + 2; y < area.bottom() - 2; y += 2)
        for (int x = area.left() + 2; x < area.left() + area.width() / 3; x += 2)
            inked += single.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(inked, 50);

    Edit(Ids().holder, [](XmlCellParams& p) { p.EnableInOnline = 0; });
    Edit(Ids().wbNone, [](XmlCellParams& p) { p.ButtonTrig = 2; });
    // The third cell keeps its defaults; one differing cell is enough for "< Various >" in each of
    // the two rows.
    Show({Cell(Ids().wbNone), Cell(Ids().holder), Cell(Ids().ctrlMm)});
    EXPECT_EQ(Text(OnlineRowUse), "< Various >");
    EXPECT_EQ(Text(OnlineRowManual), "< Various >");
    EXPECT_FALSE(SaveScreen(QStringLiteral("online-page-mixed")).isNull());
}

} // namespace
