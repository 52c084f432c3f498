// The set speed dialog on a real plant file: the speed choices and what a typed or chosen
// speed stores, the value choices and intervals, the scope radios, the gear ratio and its
// remembered state, and the database window's refresh.
#include "SpeedAndLimitsTestSupport.h"

#include "app/ModalDriver.h"
#include "core/ValueText.h"
#include "dialogs/DateTimePickers.h"
#include "dialogs/SetSpeedDlg.h"
#include "platform/PrivateProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

using namespace modaltest;
using namespace speedtest;

namespace {

constexpr int kSpeed = 1862;
constexpr int kSelected = 1266, kDataCell = 1265, kMeasPoint = 1015, kMachine = 1014;
constexpr int kGearRatio = 2177;
constexpr int kLast = 1803, kAll = 1801, kInterval = 1802;
constexpr int kFromDate = 1496, kFromTime = 1501, kToDate = 1497, kToTime = 1499;

// The combo has to be editable, because TypeSpeed works on its line edit.
QComboBox* Speed(QWidget* w) {
    return Item<QComboBox>(w, kSpeed);
}

// Everything is selected first so that the keys replace the preset speed; otherwise the typed
// digits would mix with the text already there, such as "25".
void TypeSpeed(QWidget* w, const QString& text) {
    QLineEdit* edit = Speed(w)->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void SetSpeedDlgClick(QWidget* w, int id) {
    ClickIndicator(Item<QAbstractButton>(w, id));
}

// The day is fixed to the one At() uses, so a picker's time can be compared directly with a stored
// value's time.
void SetPickers(QWidget* w, int dateId, int timeId, int h, int m, int s) {
    Item<QDateEdit>(w, dateId)->setDate(QDate(2024, 3, 1));
    Item<QTimeEdit>(w, timeId)->setTime(QTime(h, m, s));
}

QStringList ComboTexts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Three times an hour apart on one day, in ascending order, so the last one is the newest value.
const double kDay[] = {At(9, 0, 0), At(10, 0, 0), At(11, 0, 0)};

// Adds to the plant fixture a way to run the dialog modally and keep its result for checks after
// it has closed.
class SetSpeedDlgTest : public PlantFixture {
protected:
    // The drive function is registered before DoModal, which returns only once the dialog is
    // closed, so drive has to end by pressing OK or Cancel. The result is fetched after either
    // one, and the returned code tells which it was.
    int Run(I_DB_TreeItem* item, double speedHz, int index, std::function<void(QWidget*)> drive,
            double from = 0, double to = 0) {
        CSetSpeedDlg dialog(item, speedHz, index, from, to);
        WhenModal(drive);
        const int code = dialog.DoModal();
        m_Result = dialog.GetResult();
        return code;
    }
    // StoredSpeeds closes and reopens the database, so the check reads what reached the file. The
    // id is taken from the cell first; afterwards the cell pointer belongs to the closed tree and
    // must not be used again.
    std::vector<double> Speeds(CDataCell* cell) { return StoredSpeeds(cell->GetId()); }
    SpeedAssignment m_Result;
};

} // namespace

TEST_F(SetSpeedDlgTest, WithoutASpeedOnlyNoneIsOfferedAndOkClearsTheSpeeds) {
    CDataCell* cell = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1], kDay[2]});
    // DBL_MAX stands for "no speed" both ways: passed in, it leaves "< None >" as the sole choice,
    // and on OK it is stored in all three values in place of their 25 Hz.
    const int code = Run(cell, DBL_MAX, -1, [](QWidget* w) {
        EXPECT_EQ(ComboTexts(Speed(w)), QStringList{"< None >"});
        EXPECT_EQ(Speed(w)->currentText(), "< None >");
        SetSpeedDlgClick(w, kAll);
        PressOk(w);
    });
    EXPECT_EQ(code, platform::ui::IDOK);
    EXPECT_EQ(Speeds(cell), std::vector<double>(3, DBL_MAX));
}

TEST_F(SetSpeedDlgTest, ChoicesAreTheSpeedTimesTheFactorsAndTheSpeedIsStoredInHz) {
    struct Case {
        k220::PhysicalUnit unit;
        QString shown;
        int choice; // -1: the text is typed
        QString typed;
        double stored;
    };
    // Choice 2 is the third entry, "12.5 (x 1/2)", since "< None >" is entry 0 and "x 1" entry 1,
    // so 12.5 is stored. In RPM the 25 Hz show as 25 * 60 = 1500, and a typed 3000 is stored as
    // 3000 / 60 = 50. A typed 0 is a valid speed and differs from "< None >".
    const Case cases[] = {
        {k220::UnitHz, "25", 2, "", 12.5},
        {k220::UnitRpm, FormatValueText(1500, 3), -1, "3000", 50},
        {k220::UnitHz, "25", -1, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Set before the dialog is built, which shows its speed in this unit. SetUp puts Hz back
        // for the next test.
        g_UserGlobalSettings.Speed = c.unit;
        // m_Point is valid on each pass because Speeds, at the end of the previous one, reattached
        // the fixture's branches to the reopened tree.
        CDataCell* cell = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1]});
        const int code = Run(cell, 25, -1, [&](QWidget* w) {
            EXPECT_EQ(Speed(w)->currentText(), c.shown);
            if (k220::UnitsEqual(c.unit, k220::UnitHz)) {
                EXPECT_EQ(ComboTexts(Speed(w)), (QStringList{"< None >", "25 (x 1)", "12.5 (x 1/2)",
                                                             "6.25 (x 1/4)", "50 (x 2)", "100 (x 4)"}));
                SaveArtefact(w, "677-set-speed");
            } else {
                // Reading the text as a property avoids depending on the widget's class.
                EXPECT_EQ(Item<QWidget>(w, 1860)->property("text").toString(), "RPM");
            }
            if (c.choice >= 0)
                Speed(w)->setCurrentIndex(c.choice);
            else
                TypeSpeed(w, c.typed);
            SetSpeedDlgClick(w, kAll);
            PressOk(w);
        });
        EXPECT_EQ(code, platform::ui::IDOK);
        EXPECT_EQ(Speeds(cell), std::vector<double>(2, c.stored));
    }
}

TEST_F(SetSpeedDlgTest, ANegativeSpeedOrAWordIsRefusedAndTheDialogStaysOpen) {
    CDataCell* cell = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1]});
    for (const QString typed : {"-1", "abc"}) {
        SCOPED_TRACE(typed.toStdString());
        BoxSeen seen;
        bool stayed = false;
        const int code = Run(cell, 25, -1, [&](QWidget* w) {
            TypeSpeed(w, typed);
            SetSpeedDlgClick(w, kAll);
            // Has to be set up before OK is pressed, because the error box opens while the press
            // is being handled.
            AnswerNextBox(seen, w);
            PressOk(w);
            // Read between OK and Cancel: only here does it show that the refused OK left the
            // dialog open.
            stayed = w->isVisible();
            QTest::mouseClick(Item<QPushButton>(w, platform::ui::IDCANCEL), Qt::LeftButton);
        });
        EXPECT_EQ(code, platform::ui::IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(seen.text, "Invalid value '" + typed + "'");
        EXPECT_EQ(seen.caption, "Error");
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
    }
    // Checked once after both passes: neither refused text changed the 25 Hz the values were
    // created with.
    EXPECT_EQ(Speeds(cell), std::vector<double>(2, 25));
}

TEST_F(SetSpeedDlgTest, AnIntervalTakesItsLastSecondWholeAndIsSwappedWhenEnteredEndFirst) {
    // The times straddle both ends of 10:00:00 to 10:01:00: 1 ms before the start, the start
    // itself, the last millisecond of the end second, and the second after it. The two in the
    // middle belong to the interval, which gives {25, 40, 40, 25}.
    const std::vector<double> times = {At(9, 59, 59, 999), At(10, 0, 0), At(10, 1, 0, 999), At(10, 1, 1)};
    for (bool endFirst : {false, true}) {
        SCOPED_TRACE(endFirst);
        // Each pass gets its own cell, so the second starts again from 25 Hz instead of the speeds
        // the first has stored.
        CDataCell* cell = AddStaticCell(m_Point, endFirst ? "B" : "A", times);
        const int code = Run(
            cell, 25, -1,
            [&](QWidget* w) {
                // Run passed a start and an end here, and the dialog opens with the interval
                // already chosen.
                EXPECT_TRUE(Item<QRadioButton>(w, kInterval)->isChecked());
                if (endFirst) {
                    SetPickers(w, kFromDate, kFromTime, 10, 1, 0);
                    SetPickers(w, kToDate, kToTime, 10, 0, 0);
                }
                TypeSpeed(w, "40");
                PressOk(w);
            },
            At(10, 0, 0), At(10, 1, 0));
        EXPECT_EQ(code, platform::ui::IDOK);
        EXPECT_EQ(m_Result.spanStart, At(10, 0, 0));
        // The 999 ms belong to the later end, also when the pickers were filled in reverse. Added
        // to 10:00:00 before a swap, they would move the start to 10:00:00.999 and lose the value
        // at 10:00:00.
        EXPECT_EQ(m_Result.spanEnd, At(10, 1, 0, 999));
        EXPECT_EQ(Speeds(cell), (std::vector<double>{25, 40, 40, 25}));
    }
}

TEST_F(SetSpeedDlgTest, LastValuesTakeTheNewestOfEachCellAndAllValuesTakeEvery) {
    CDataCell* overall = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1], kDay[2]});
    CDataCell* spec = AddCell(m_Point, CDataCellSpec::kDataType, "Spec");
    StoreRecords(spec, {kDay[0], kDay[1], kDay[2]});
    // The ids are kept because StoredSpeeds reopens the database below, after which both cell
    // pointers are stale.
    const int overallId = overall->GetId(), specId = spec->GetId();

    EXPECT_EQ(Run(m_Point, 25, -1,
                  [](QWidget* w) {
                      EXPECT_TRUE(Item<QRadioButton>(w, kMeasPoint)->isChecked());
                      SetSpeedDlgClick(w, kLast);
                      TypeSpeed(w, "40");
                      PressOk(w);
                  }),
              platform::ui::IDOK);
    // The newest is picked per cell: the 11:00 value changes in the spectrum and in the static
    // cell alike, and the two earlier ones keep 25.
    EXPECT_EQ(RecordSpeeds(specId), "25.0 25.0 40.0");
    EXPECT_EQ(StoredSpeeds(overallId), (std::vector<double>{25, 25, 40}));

    // This m_Point is the one from the reopened tree. The run also overwrites the 40 stored by the
    // first.
    EXPECT_EQ(Run(m_Point, 25, -1,
                  [](QWidget* w) {
                      SetSpeedDlgClick(w, kAll);
                      TypeSpeed(w, "60");
                      PressOk(w);
                  }),
              platform::ui::IDOK);
    EXPECT_EQ(RecordSpeeds(specId), "60.0 60.0 60.0");
    EXPECT_EQ(StoredSpeeds(overallId), (std::vector<double>{60, 60, 60}));
}

TEST_F(SetSpeedDlgTest, TheScopeRadiosFollowTheItemAndTheSelectedValueLocksTheValueChoices) {
    CDataCell* cell = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1], kDay[2]});
    struct Case {
        const char* what;
        I_DB_TreeItem* item;
        int index;
        // In the same order as the ids in the loop below, which builds the list it is compared
        // with.
        std::vector<bool> enabled; // Selected Value, Data Cell, Meas. Point, Machine
        int checked;               // 0 for none
    };
    // Index 2 enables "Selected Value" for a cell, while 0 and -1 both leave it off. For a point,
    // a machine or the root the index has no effect, and a scope narrower than the item is
    // disabled; the root therefore has none left and nothing checked.
    const Case cases[] = {
        {"cell, index 2", cell, 2, {true, true, true, true}, kSelected},
        {"cell, index 0", cell, 0, {false, true, true, true}, kDataCell},
        {"cell, no index", cell, -1, {false, true, true, true}, kDataCell},
        {"point", m_Point, 2, {false, false, true, true}, kMeasPoint},
        {"machine", m_Machine, 2, {false, false, false, true}, kMachine},
        {"root", dynamic_cast<I_DB_TreeItem*>(m_Db->GetTreeRoot()), 2, {false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.item, 25, c.index, [&](QWidget* w) {
            std::vector<bool> enabled;
            for (int id : {kSelected, kDataCell, kMeasPoint, kMachine}) {
                enabled.push_back(Item<QWidget>(w, id)->isEnabled());
                EXPECT_EQ(Item<QRadioButton>(w, id)->isChecked(), id == c.checked) << id;
            }
            EXPECT_EQ(enabled, c.enabled);
            // With a single value selected, the value choices and pickers have no meaning, so all
            // of them are disabled together.
            const bool locked = c.checked == kSelected;
            for (int id : {kLast, kAll, kInterval, kFromDate, kFromTime, kToDate, kToTime})
                EXPECT_EQ(Item<QWidget>(w, id)->isEnabled(), !locked) << id;
            QTest::mouseClick(Item<QPushButton>(w, platform::ui::IDCANCEL), Qt::LeftButton);
        });
    }

    // The selected value alone; leaving it frees the value choices, and only the interval
    // keeps the pickers.
    EXPECT_EQ(Run(cell, 25, 1,
                  [](QWidget* w) {
                      SetSpeedDlgClick(w, kDataCell);
                      EXPECT_TRUE(Item<QWidget>(w, kAll)->isEnabled());
                      SetSpeedDlgClick(w, kAll);
                      EXPECT_FALSE(Item<QWidget>(w, kFromDate)->isEnabled());
                      // Going back to the selected value must lock the choices again and win over
                      // the "all" picked just before.
                      SetSpeedDlgClick(w, kSelected);
                      EXPECT_FALSE(Item<QWidget>(w, kAll)->isEnabled());
                      TypeSpeed(w, "40");
                      PressOk(w);
                  }),
              platform::ui::IDOK);
    EXPECT_EQ(m_Result.mode, 0);
    EXPECT_EQ(m_Result.target, 1);
    // Index 1 is the value at 10:00, so only the middle one changes.
    EXPECT_EQ(Speeds(cell), (std::vector<double>{25, 40, 25}));
}

TEST_F(SetSpeedDlgTest, MachineScopeFromAPointSetsEveryCellOfTheMachineButItsFaultSource) {
    CDataCell* overall = AddStaticCell(m_Point, "Overall", {kDay[0], kDay[1]});
    CDataCell* spec = AddCell(m_Point, CDataCellSpec::kDataType, "Spec");
    StoreRecords(spec, {kDay[0], kDay[1]});
    CDataCell* faults = AddCell(m_Point, CDataCellDelvan::kDataType, "Faults");
    StoreRecords(faults, {kDay[0], kDay[1]});
    CDataCell* shaft = AddStaticCell(m_Point2, "Shaft", {kDay[0], kDay[1]});
    const int overallId = overall->GetId(), specId = spec->GetId(), faultsId = faults->GetId(),
              shaftId = shaft->GetId();
    // Confirms that the fault records start with 25, so that the same text after the run proves
    // they were left alone.
    EXPECT_EQ(RecordSpeeds(faultsId), "25.0 25.0");

    EXPECT_EQ(Run(m_Point, 25, -1,
                  [](QWidget* w) {
                      SetSpeedDlgClick(w, kMachine);
                      SetSpeedDlgClick(w, kAll);
                      TypeSpeed(w, "40");
                      PressOk(w);
                  }),
              platform::ui::IDOK);
    EXPECT_EQ(RecordSpeeds(specId), "40.0 40.0");
    EXPECT_EQ(RecordSpeeds(faultsId), "25.0 25.0");
    EXPECT_EQ(StoredSpeeds(overallId), (std::vector<double>{40, 40}));
    // "Shaft" lies under the other point, so its new speed shows that the scope reached beyond the
    // point the dialog was opened on.
    EXPECT_EQ(StoredSpeeds(shaftId), (std::vector<double>{40, 40}));
}

TEST_F(SetSpeedDlgTest, TheGearRatioBoxIsRememberedWrittenOnlyWhenChangedAndScalesTheSpeed) {
    m_Point2->SetSpeedFactor(2); // the point turns twice as fast as the machine
    CDataCell* shaft = AddStaticCell(m_Point2, "Shaft", {kDay[0]});
    const int shaftId = shaft->GetId();
    g_UserGlobalSettings.SetApplyGearRatioState(1);
    // Without the file, storedState returns its default "none", which makes a missing write
    // visible.
    QFile::remove(GetCfgIniPath());
    const auto storedState = [] {
        return platform::GetPrivateProfileString("Other_v2", "ApplyGearRatioState", "none", GetCfgIniPath());
    };

    struct Step {
        bool checkedOnOpen;
        bool check;
        double stored;
        QString written;
    };
    // Step 1 leaves the box checked: 25 typed is stored as 25 * 2 = 50 and nothing is written.
    // Step 2 clears it: 25 is stored as typed and "0" is written. Step 3 opens cleared, as
    // remembered from step 2, and leaves the "0" in place.
    const Step steps[] = {{true, true, 50, "none"}, {true, false, 25, "0"}, {false, false, 25, "0"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stored);
        // Looked up on each pass, since StoredSpeeds replaces the tree at the end of the one
        // before.
        auto* cell = dynamic_cast<I_DB_TreeItem*>(m_Db->FindCell(shaftId));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Run(cell, 25, -1,
                      [&](QWidget* w) {
                          auto* box = Item<QCheckBox>(w, kGearRatio);
                          EXPECT_EQ(box->isChecked(), s.checkedOnOpen);
                          // A click toggles the box, so it is clicked only when its state differs
                          // from the wanted one.
                          if (box->isChecked() != s.check)
                              ClickIndicator(box);
                          SetSpeedDlgClick(w, kAll);
                          TypeSpeed(w, "25");
                          PressOk(w);
                      }),
                  platform::ui::IDOK);
        EXPECT_EQ(m_Result.toCellPosition != 0, s.check);
        EXPECT_EQ(storedState(), s.written);
        EXPECT_EQ(StoredSpeeds(shaftId), std::vector<double>{s.stored});
        // The factor lives in memory only: put it back on the reopened tree.
        dynamic_cast<CBranch*>(m_Db->FindCell(shaftId)->GetParent())->SetSpeedFactor(2);
    }
}

TEST_F(SetSpeedDlgTest, TheDatabaseWindowIsRefreshedAlsoWhenNoCellRemains) {
    CDataCell* overall = AddStaticCell(m_Point, "Overall", {kDay[0]});
    CDataCell* faults = AddCell(m_Point, CDataCellDelvan::kDataType, "Faults");
    // The fault source comes first and is passed over by the assignment, so that run has no cell
    // to change. The pointers stay good for both passes, as nothing here reopens the database.
    for (CDataCell* item : {faults, overall}) {
        SCOPED_TRACE(item->GetName().toStdString());
        // Cleared so that the counts below belong to this run alone.
        m_Host.calls.clear();
        EXPECT_EQ(Run(item, 25, -1,
                      [](QWidget* w) {
                          EXPECT_TRUE(Item<QRadioButton>(w, kDataCell)->isChecked());
                          PressOk(w);
                      }),
                  platform::ui::IDOK);
        // The whole map is compared, so a second refresh or an unforced tree update would fail as
        // well as a missing one.
        EXPECT_EQ(m_Host.calls,
                  (std::map<QString, int>{
                      {"RefreshDataList", 1}, {"InvalidateTree forced", 1}, {"UpdateAllGraphs 1 0", 1}}));
    }
}

TEST(DateTimePickersToMsTest, TakesTheDateAndTheWholeSecondsOfTheTwoPickers) {
    QDateEdit date;
    QTimeEdit time;
    date.setDate(QDate(2024, 3, 1));
    time.setDisplayFormat("HH:mm:ss.zzz");
    // The 500 ms must not appear in the result, which is exactly 10:01:00. A missing picker gives
    // 0 instead of a time.
    time.setTime(QTime(10, 1, 0, 500));
    EXPECT_EQ(DateTimePickersToMs(&date, &time), At(10, 1, 0));
    EXPECT_EQ(DateTimePickersToMs(nullptr, &time), 0);
}
