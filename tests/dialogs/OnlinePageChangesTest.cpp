// How the online page reacts to the user's edits: checks of the controlling cells, the
// interval rows, the enabling that follows the mode, summary and relay rows, and the
// interval-order message.
#include "OnlinePageBoxes.h"
#include "OnlinePageTestSupport.h"
#include "core/NumberText.h"
#include "core/TickSource.h"
#include "model/tree/TreePaths.h"

#include <gtest/gtest.h>

namespace {

using namespace onlinepage_test;

const QString kNone = QStringLiteral("< None >");

using OnlineChangesTest = OnlinePageFixture;

TEST_F(OnlineChangesTest, ControlCellChecks) {
    // Created before the first edit, since a modal box would otherwise wait for a user: the
    // recorder's timer finds the box, notes it and presses its first button.
    BoxRecorder boxes;
    Show({Cell(Ids().wbT516)});
    Set(OnlineRowCtrlCell, QStringLiteral("999"));
    EXPECT_EQ(Text(OnlineRowCtrlCell), kNone);
    // Take empties the record, so each count below covers just the edits made since the previous
    // call.
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("The data cell with ID 999 does not exist."));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    // Seven digits are needed to see that the id is written with group separators; 999 is too
    // short to show it.
    Set(OnlineRowCtrlCell, QStringLiteral("1234567"));
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("The data cell with ID %1 does not exist.").arg(FormatIntGrouped(1234567)));

    // A static cell on another unit: refused with its path on the second line.
    Set(OnlineRowCtrlCell, QString::number(Ids().ctrlMm));
    EXPECT_EQ(Text(OnlineRowCtrlCell), kNone);
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Ctrl. cell must be on a same online device as this data cell\r\n") +
                  GetTreeItemPath(Cell(Ids().ctrlMm), false));
    // The refused id leaves the row at none, and without a control cell the rows that depend on
    // one stay disabled.
    for (int32_t id : {OnlineRowMeasIf, OnlineRowAlarm, OnlineRowCtrlMin, OnlineRowCtrlMax})
        EXPECT_FALSE(Enabled(id)) << id;

    // Both on the point without a unit: accepted, the rows follow the control cell.
    Show({Cell(Ids().wbNone)});
    Set(OnlineRowCtrlCell, QString::number(Ids().ctrlMm));
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(Text(OnlineRowCtrlCell), QString::number(Ids().ctrlMm));
    EXPECT_TRUE(Enabled(OnlineRowMeasIf));
    EXPECT_TRUE(Enabled(OnlineRowCtrlMin) && Enabled(OnlineRowCtrlMax));
    // The unit in the name is that of the control cell, as the edited cell has none.
    EXPECT_EQ(Name(OnlineRowCtrlMin), QStringLiteral("Min [mm/s]"));

    // The interval must stay ordered: the end edited last goes back to undefined.
    Set(OnlineRowCtrlMin, QStringLiteral("5"));
    // 3 is below the 5 just set as minimum. Max was edited last and falls back, while Min keeps
    // its value, so the user loses just the entry that broke the order.
    Set(OnlineRowCtrlMax, QStringLiteral("3"));
    EXPECT_EQ(Text(OnlineRowCtrlMax), QStringLiteral("Undefined"));
    EXPECT_EQ(Text(OnlineRowCtrlMin), QStringLiteral("5"));
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Max parameter must be higher than Min."));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Warning"));
}

TEST_F(OnlineChangesTest, DestinationCellChecks) {
    BoxRecorder boxes;
    Show({Cell(Ids().wbT516)});
    Set(OnlineRowDstCell, QStringLiteral("999"));
    EXPECT_EQ(Text(OnlineRowDstCell), kNone);
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("The data cell with ID 999 does not exist."));
    // One edited cell: the destination must be of its data type.
    Set(OnlineRowDstCell, QString::number(Ids().octT516));
    // A refused destination goes back to none, not to the text the row had before.
    EXPECT_EQ(Text(OnlineRowDstCell), kNone);
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Destination Data Cell does not have same data type"));
    // The other cell passes because its data type matches that of the one edited cell.
    Set(OnlineRowDstCell, QString::number(Ids().wb2T516));
    EXPECT_EQ(Text(OnlineRowDstCell), QString::number(Ids().wb2T516));
    EXPECT_TRUE(boxes.Take().empty());
    // Several edited cells: no type check.
    Show({Cell(Ids().wbT516), Cell(Ids().wb2T516)});
    Set(OnlineRowDstCell, QString::number(Ids().octT516));
    EXPECT_EQ(Text(OnlineRowDstCell), QString::number(Ids().octT516));
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(OnlineChangesTest, TheMixedControlCellIsKeptWithoutAWord) {
    // One of the two cells gets a control cell and the other has none, which makes the row open as
    // mixed.
    Edit(Ids().wbNone, [this](XmlCellParams& p) { p.CtrlCellId = Ids().ctrlMm; });
    BoxRecorder boxes;
    Show({Cell(Ids().wbNone), Cell(Ids().holder)});
    ASSERT_EQ(Text(OnlineRowCtrlCell), QStringLiteral("< Various >"));
    Set(OnlineRowCtrlCell, QStringLiteral("< Various >"));
    // Editing a different row must not run the control-cell check on the mixed text either, so the
    // row is read again after this edit.
    Set(OnlineRowDstCell, QStringLiteral("< None >"));
    EXPECT_EQ(Text(OnlineRowCtrlCell), QStringLiteral("< Various >"));
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(OnlineChangesTest, MaximumAndMinimumIntervals) {
    BoxRecorder boxes;
    Show({Cell(Ids().wbT516)});
    // 25 h is above the limit and is cut to 24, which the row accepts as its highest value.
    Set(OnlineRowMaxInterval, QStringLiteral("25"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("24"));
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Max. interval must be lower than 24 h"));

    // A minimum above what the maximum becomes is reset with it.
    dynamic_cast<CComboTextProperty*>(Row(OnlineRowMinInterval))->SetText(QStringLiteral("24:30"));
    // 24:20 is cut to 24 h first, and the minimum is compared with the result: 24:30 is above
    // 24:00, so it goes back to none. Both corrections share one box.
    Set(OnlineRowMaxInterval, QStringLiteral("24:20"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("24"));
    EXPECT_EQ(Text(OnlineRowMinInterval), kNone);
    EXPECT_EQ(boxes.Take().size(), 1u);

    // Text that can't be read as a time sets the maximum to 1 h; it doesn't bring back the 24 from
    // before.
    Set(OnlineRowMaxInterval, QStringLiteral("abc"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("1"));
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Wrong interval format 'HH:MM'"));

    // A known maximum for the minimum checks that follow: 0:05 lies below 6 h and 7:00 above it.
    Set(OnlineRowMaxInterval, QStringLiteral("6"));
    // The seconds are dropped when the edit is handed over; the editor's closing notice then
    // reads the zero as none.
    Row(OnlineRowMinInterval)->SetValueText(QStringLiteral("0:00:30"));
    EXPECT_EQ(Text(OnlineRowMinInterval), QStringLiteral("00:00"));
    // An edit ends in two steps. SetValueText has already cut "0:00:30" to "00:00", and this
    // notice turns the zero into none, so checking after the first step alone would see a
    // different text.
    Row(OnlineRowMinInterval)->NotifyValueChanged();
    EXPECT_EQ(Text(OnlineRowMinInterval), kNone);
    Set(OnlineRowMinInterval, QStringLiteral("0:05"));
    EXPECT_EQ(Text(OnlineRowMinInterval), QStringLiteral("00:05"));
    EXPECT_TRUE(boxes.Take().empty());
    // 7:00 against a maximum of 6 h resets the minimum and leaves the maximum alone.
    Set(OnlineRowMinInterval, QStringLiteral("7:00"));
    EXPECT_EQ(Text(OnlineRowMinInterval), kNone);
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Min. interval must be lower than Max. interval"));
    // Unreadable text in this row gives its own message, which also names "< None >" as a valid
    // entry.
    Set(OnlineRowMinInterval, QStringLiteral("x:y"));
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Wrong interval format 'HH:MM' or '< None >'"));
}

TEST_F(OnlineChangesTest, ModeAndSummaryEnableTheirRows) {
    Show({NewCell(Ids().pT516, 7)});
    // Checked first, because the high-pass row is in the list below and isn't on the page for
    // every cell.
    ASSERT_TRUE(Has(OnlineRowSpecHighPass));
    // Remembered before the mode changes, to show that the new mode renames the row but keeps its
    // choices.
    const QStringList options = Options(OnlineRowMaxInterval);
    const std::vector<int32_t> changeRows{OnlineRowAbsChange, OnlineRowRelChange, OnlineRowInterestThld,
                                          OnlineRowMinInterval, OnlineRowSpecHighPass};
    for (int32_t id : changeRows)
        EXPECT_TRUE(Enabled(id)) << id;
    // Saving by time alone makes the change thresholds and the minimum interval meaningless, so
    // these rows are disabled. The maximum stays in use and keeps its value of 6.
    Set(OnlineRowSavingMode, QStringLiteral("time interval only"));
    for (int32_t id : changeRows)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH:MM)"));
    EXPECT_EQ(Options(OnlineRowMaxInterval), options);
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("6"));
    // Saving an image doesn't create missing folders, so the path has to exist before the picture
    // is written.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(m_Dialog->grab().toImage().save(
        QStringLiteral(ORVEX_ARTEFACT_DIR "/online-saving-interval-only.png")));
    Set(OnlineRowSavingMode, QStringLiteral("time interval and changes"));
    EXPECT_TRUE(Enabled(OnlineRowMinInterval));
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH)"));

    // The summary interval follows the summary row alone: disabled at the start, enabled by
    // "Generate" and disabled again by "None".
    EXPECT_FALSE(Enabled(OnlineRowSummaryInterval));
    Set(OnlineRowSummary, QStringLiteral("Generate"));
    EXPECT_TRUE(Enabled(OnlineRowSummaryInterval));
    Set(OnlineRowSummary, QStringLiteral("None"));
    EXPECT_FALSE(Enabled(OnlineRowSummaryInterval));
}

TEST_F(OnlineChangesTest, OnlyTheFirstCellOfASharedRelayEditsItsSettings) {
    for (int32_t id : {Ids().wbT516, Ids().wb2T516, Ids().octT516})
        Edit(id, [this, id](XmlCellParams& p) {
            // All three cells share relay 0, but just the first has a delay of 5 s. A later cell
            // that shows 5 must have taken it from the first.
            p.Relay->RelayNumber = 0;
            p.Relay->sec_ToAlarm = id == Ids().wbT516 ? 5 : 0;
        });
    Show({Cell(Ids().wb2T516)});
    // The relay value belongs to each cell and stays editable, which is why the loop below starts
    // one row later, at the state.
    EXPECT_TRUE(Enabled(OnlineRowRelayValue));
    // The loop counts through row ids and so relies on the relay rows being numbered without a
    // gap; Has skips those this cell doesn't show.
    for (int32_t id = OnlineRowRelayState; id <= OnlineRowRelayLogic; ++id)
        if (Has(id)) {
            EXPECT_FALSE(Enabled(id)) << id;
        }
    // The cell's own delay is 0, so the 5 is the setting of the first cell on the relay.
    EXPECT_EQ(Text(OnlineRowRelayActDelay), QStringLiteral("5"));

    Show({Cell(Ids().wbT516)});
    for (int32_t id = OnlineRowRelayValue; id <= OnlineRowRelayLogic; ++id)
        if (Has(id)) {
            EXPECT_TRUE(Enabled(id)) << id;
        }
    // Cells without a relay share nothing: the first cell's delay is not taken over.
    Edit(Ids().wbT516, [](XmlCellParams& p) { p.Relay->RelayNumber = -1; });
    // Both cells now hold -1, no relay. Equal numbers alone must not count as sharing: the first
    // cell still has 5 s, and this one has to show its own 2.
    Edit(Ids().wb2T516, [](XmlCellParams& p) {
        p.Relay->RelayNumber = -1;
        p.Relay->sec_ToAlarm = 2;
    });
    Show({Cell(Ids().wb2T516)});
    EXPECT_EQ(Text(OnlineRowRelayActDelay), QStringLiteral("2"));
    Show({Cell(Ids().octT516)});
    // This cell is still on relay 0 from the first loop. Taking the relay away disables the whole
    // group, the value row included.
    Set(OnlineRowRelay, QStringLiteral("Not Assigned"));
    for (int32_t id = OnlineRowRelayValue; id <= OnlineRowRelayLogic; ++id)
        if (Has(id)) {
            EXPECT_FALSE(Enabled(id)) << id;
        }
}

// The clock moves just when the test changes this number, so the half second can be checked to the
// tick without waiting.
uint64_t g_testTick = 0;
uint64_t TestTick() {
    return g_testTick;
}

TEST_F(OnlineChangesTest, IntervalOrderMessagesWithinHalfASecondShowOneBox) {
    SetTickSource(TestTick);
    // Puts the normal tick source back on every way out, a failed ASSERT included; otherwise later
    // tests would run on a clock that stands still.
    struct Restore {
        ~Restore() { SetTickSource(nullptr); }
    } restore;
    g_testTick = 100000;
    // The time of the last message outlives the page, so it is reset here. With the clock at
    // 100000 the first message is then far outside the half second, whatever ran before.
    CellOnline2::LastIntervalOrderTick() = 0;
    BoxRecorder boxes;
    Show({Cell(Ids().wbT516)});
    Set(OnlineRowMinInterval, QStringLiteral("0:30"));
    Page()->SendMessage(WM_ONLINE_INTERVAL_ORDER);
    // Handling the message clears the minimum, yet the box below still quotes 00:30, so its text
    // is made from the value before the reset.
    EXPECT_EQ(Text(OnlineRowMinInterval), kNone);
    g_testTick += 499;
    Page()->SendMessage(WM_ONLINE_INTERVAL_ORDER);
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Invalid value 'Max. Interval(HH:MM) 6 < Min. Interval(HH:MM) 00:30'"));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Error"));
    // Each message restarts the half second.
    g_testTick += 499;
    // This is 998 ticks after the box but 499 after the second message. Silence shows that a
    // suppressed message moves the start of the wait as well.
    Page()->SendMessage(WM_ONLINE_INTERVAL_ORDER);
    EXPECT_TRUE(boxes.Take().empty());
    // Exactly 500 ticks are enough; 499 were not.
    g_testTick += 500;
    Page()->SendMessage(WM_ONLINE_INTERVAL_ORDER);
    EXPECT_EQ(boxes.Take().size(), 1u);
}

TEST_F(OnlineChangesTest, AMachineThresholdOnOneCellIsExplained) {
    BoxRecorder boxes;
    Show({Cell(Ids().holder)});
    // Giving up the threshold needs no explanation, while setting one does, so the count must stay
    // at zero until the value 3 is entered.
    Set(OnlineRowMachThld, QStringLiteral("Undefined"));
    EXPECT_TRUE(boxes.Take().empty());
    Set(OnlineRowMachThld, QStringLiteral("3"));
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("This data cell will be set as a threshold")));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
}

} // namespace
