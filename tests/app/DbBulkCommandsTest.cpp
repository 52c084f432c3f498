// Limits from statistics, Reduce Data, the min-max summaries and the GAP reference on the
// plant's file, read back from a second opening.
#include "ReductionTestSupport.h"

#include "app/dbtools/ReduceDlgs.h"
#include "app/dbwindow/DbReduceData.h"
#include "app/dbwindow/DbStatLimits.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrOneParDlg.h"
#include "database/MinMaxLine.h"
#include "dialogs/StatisticsLimDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/LimitPacks.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <cmath>

using namespace cmdtest;
using namespace modaltest;
using namespace redtest;
using namespace treetest;

namespace {

// --- Limits from statistics ---

class StatLimitsTest : public ReductionWindowTest {
protected:
    // Builds a static cell whose values lie one minute apart, the first at 0 s. The unit defaults
    // to mm/s so that cells made without one share it, and a test can pass the undefined unit
    // instead.
    CDataCell* StaticCell(CBranch* point, const QString& name, std::vector<double> values,
                          k220::PhysicalUnit unit = k220::UnitMmPerS) {
        CDataCell* cell = plant.AddCell(point, 1, name);
        // Set before the insert, so the cell is written with its unit.
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        std::vector<MeasValue> stored;
        for (size_t i = 0; i < values.size(); ++i)
            stored.push_back(StaticValue(60.0 * double(i), values[i]));
        EXPECT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(stored, nullptr, 0, 100));
        return cell;
    }
    // Holds copies of the pack's content, since the pack and the second opening are gone when
    // StoredPack returns. A cell without a pack gives empty lists, so comparing the limits also
    // fails when nothing was stored.
    struct PackSeen {
        bool present = false;
        std::vector<double> limits;
        std::vector<int32_t> alarmIds;
        QString guid;
        int32_t type = 0;
    };
    // The cell's only pack as a second opening reads it.
    PackSeen StoredPack(const CDataCell* cell) {
        PackSeen seen;
        Reopened again(plant.path);
        CDataCell* c = again.Item(cell);
        std::unique_ptr<LimPackVect> packs = c ? c->CloneLimitPacks() : nullptr;
        if (!packs)
            return seen;
        // Held while the pointers from GetAt are in use. Being declared after the packs, the lock
        // is released before they are destroyed.
        QMutexLocker lock(&packs->limVect.GetLock());
        // Two packs on a cell count as not present, so a command that adds a pack where one is
        // expected fails the test.
        if (packs->limVect.GetCount() != 1)
            return seen;
        LimitsPack* pack = packs->limVect.GetAt(0);
        seen.present = true;
        seen.guid = pack->guid;
        seen.type = pack->type;
        for (int i = 0; i < pack->limits.GetCount(); ++i)
            seen.limits.push_back(pack->limits.GetAt(i)->dVal);
        for (int i = 0; i < pack->alarmId.GetCount(); ++i)
            seen.alarmIds.push_back(pack->alarmId.GetAt(i)->iVal);
        return seen;
    }
    CBranch* NewPoint(const QString& name) {
        CBranch* point = plant.AddBranch(plant.press, BRANCH_POINT_1D, name);
        return point;
    }
    // Items added straight to the plant have no rows yet. This must run after the last cell is
    // added and before the selection.
    void Show() {
        tree->ReloadRows();
        ExpandAll();
    }
};

// For A the 10 is dropped and the ones give the limits 1.0 and 1.5; B's twos give 2.0 and 3.0, so
// the second limit is 1.5 times the first. Two limits separate three ranges, which is why three
// alarm ids are stored, taken from levels 0, 1 and 3.
TEST_F(StatLimitsTest, CellsIndividuallyDropsTheOutlierAndStoresOnePackPerCell) {
    // The checks below index level 3, and the command itself refuses to run with fewer than four
    // levels.
    ASSERT_GE(plant.db->GetSeverityLevels().size(), 4u);
    CBranch* point = NewPoint(QStringLiteral("Stat"));
    CDataCell* a = StaticCell(point, QStringLiteral("A"), {1, 1, 1, 1, 10});
    CDataCell* b = StaticCell(point, QStringLiteral("B"), {2, 2, 2, 2});
    // A spectrum cell under the same point, to show that the command passes over it without giving
    // it limits or stopping.
    CDataCell* spectrum = plant.AddCell(point, 7, QStringLiteral("S"));
    Show();
    // Only the point is selected, so the command has to gather the cells below it.
    tree->SelectItems({point});
    // The answers are used in order: Yes to the confirmation, No to the question about details.
    redtest::Answerer answers({QMessageBox::Yes, QMessageBox::No});
    tree->OnCommand(34261, 0);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, QStringLiteral("Limits have been set. Do you want to see details?"));
    const std::vector<SeverityRec> levels = plant.db->GetSeverityLevels();
    const PackSeen pa = StoredPack(a), pb = StoredPack(b);
    ASSERT_TRUE(pa.present);
    EXPECT_EQ(pa.limits, (std::vector<double>{1.0, 1.5}));
    EXPECT_EQ(pa.alarmIds, (std::vector<int32_t>{levels[0].Id, levels[1].Id, levels[3].Id}));
    EXPECT_EQ(pa.type, 4);
    ASSERT_TRUE(pb.present);
    EXPECT_EQ(pb.limits, (std::vector<double>{2.0, 3.0}));
    // Each cell gets a pack with its own identifier, not one shared pack.
    EXPECT_NE(pa.guid, pb.guid);
    EXPECT_FALSE(pa.guid.contains(u'{'));
    EXPECT_FALSE(StoredPack(spectrum).present);
}

// The cells are handled in order A, B, C, D. C has no unit and ends the loop, so D stays without
// limits although its unit and values are fine, while A and B keep what was already written.
TEST_F(StatLimitsTest, ACellWithoutUnitStopsTheLoopButTheCellsDoneAreStored) {
    CBranch* point = NewPoint(QStringLiteral("Stop"));
    CDataCell* a = StaticCell(point, QStringLiteral("A"), {1, 1, 1, 1, 10});
    CDataCell* b = StaticCell(point, QStringLiteral("B"), {2, 2, 2, 2});
    CDataCell* c = StaticCell(point, QStringLiteral("C"), {3, 3}, kUndefinedUnit);
    CDataCell* d = StaticCell(point, QStringLiteral("D"), {4, 4});
    // Confirms the precondition: without it the test could pass or fail for a reason other than
    // the missing unit.
    ASSERT_TRUE(k220::IsUnitUndefined(c->GetUnit()));
    Show();
    tree->SelectItems({point});
    redtest::Answerer answers({QMessageBox::Yes});
    tree->OnCommand(34261, 0);
    // Only the confirmation: the detail question is not asked after an early stop.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(StoredPack(a).limits, (std::vector<double>{1.0, 1.5}));
    EXPECT_EQ(StoredPack(b).limits, (std::vector<double>{2.0, 3.0}));
    EXPECT_FALSE(StoredPack(c).present);
    EXPECT_FALSE(StoredPack(d).present) << "after the stop";
}

TEST_F(StatLimitsTest, ThreeSeverityLevelsRefuseBothCommandsAndFiveUseLevelsZeroOneThree) {
    CBranch* point = NewPoint(QStringLiteral("Lv"));
    CDataCell* a = StaticCell(point, QStringLiteral("A"), {1, 1, 1, 1, 10});
    Show();
    std::vector<SeverityRec> levels = plant.db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 4u);
    // Both the count and the last level come from the list in memory, so it is read again after
    // each delete. Otherwise the next round would work on a list that still holds the deleted
    // level.
    while (plant.db->GetSeverityLevels().size() > 3) {
        ASSERT_TRUE(plant.db->DeleteSeverity(plant.db->GetSeverityLevels().back().Id));
        ASSERT_TRUE(plant.db->ReadSeverities());
    }
    // Both commands must refuse before asking anything, so the answerer has no replies prepared
    // and exactly one box is expected.
    for (uint32_t id : {34260u, 34261u}) {
        tree->SelectItems({a});
        redtest::Answerer answers;
        tree->OnCommand(int(id), 0);
        ASSERT_EQ(answers.boxes.size(), 1u) << id;
        EXPECT_EQ(answers.boxes[0].text, QStringLiteral("Four alarms must be defined!"));
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("Error"));
    }
    // Back to five levels.
    std::vector<SeverityRec> more = plant.db->GetSeverityLevels();
    // The new levels go in with Id 0, so the ids compared below are taken from the list read back
    // after saving and not from this one.
    for (int i = 0; i < 2; ++i) {
        SeverityRec level;
        level.Id = 0;
        level.Name = QStringLiteral("L%1").arg(i);
        level.Severity = 1000 + i;
        more.push_back(level);
    }
    ASSERT_TRUE(plant.db->SaveSeverities(more));
    ASSERT_TRUE(plant.db->ReadSeverities());
    const std::vector<SeverityRec> five = plant.db->GetSeverityLevels();
    ASSERT_EQ(five.size(), 5u);
    tree->SelectItems({a});
    redtest::Answerer answers({QMessageBox::Yes, QMessageBox::No});
    tree->OnCommand(34261, 0);
    // With five levels the third id is still that of index 3, not of the last level; levels 2 and
    // 4 are left out.
    EXPECT_EQ(StoredPack(a).alarmIds, (std::vector<int32_t>{five[0].Id, five[1].Id, five[3].Id}));
}

// The command is first refused with a point selected, since it wants the cells themselves. With
// both cells selected, their values are pooled and the resulting limits go to each of them.
TEST_F(StatLimitsTest, AllCellsTogetherWantsCellsOfOneUnitAndWritesTheDialogsLimits) {
    CBranch* point = NewPoint(QStringLiteral("All"));
    CDataCell* a = StaticCell(point, QStringLiteral("A"), {1, 1, 1});
    CDataCell* b = StaticCell(point, QStringLiteral("B"), {1, 1, 10});
    Show();
    {
        tree->SelectItems({point});
        redtest::Answerer answers;
        tree->OnCommand(34260, 0);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, g_strCommon.msgSelCellNoSameUnit);
    }
    tree->SelectItems({a, b});
    QString shownWarning;
    // The first list holds replies to message boxes, none here; the second holds one handler for
    // each dialog in the order they appear.
    redtest::Answerer answers({}, {[&](QWidget* modal) {
                                  auto* dialog = dynamic_cast<StatisticsLimDlg*>(modal);
                                  ASSERT_NE(dialog, nullptr);
                                  PressOk(modal);
                              }});
    tree->OnCommand(34260, 0);
    EXPECT_EQ(answers.dialogsSeen, 1u);
    // 1 x 5 and 10: the 10 is dropped, so warning 1 and danger 1.5 for both cells.
    const PackSeen pa = StoredPack(a), pb = StoredPack(b);
    EXPECT_EQ(pa.limits, (std::vector<double>{1.0, 1.5}));
    EXPECT_EQ(pb.limits, (std::vector<double>{1.0, 1.5}));
    // The limits are equal because they were computed together, yet each cell still has a pack of
    // its own.
    EXPECT_NE(pa.guid, pb.guid);
}

TEST_F(StatLimitsTest, TheRibbonButtonFollowsTheSetting) {
    CBranch* point = NewPoint(QStringLiteral("Rb"));
    CDataCell* a = StaticCell(point, QStringLiteral("A"), {1, 1, 1, 1, 10});
    Show();
    tree->SelectItems({a});
    // With the setting at 0 the button's command does nothing: no question and no limits, on a
    // cell that would qualify. The old value comes back when the test ends.
    ScopedSetting off(g_UserGlobalSettings.DefLimByStatTp, 0);
    redtest::Answerer answers;
    tree->OnCommand(34259, 0);
    // Gives a box that opens with a delay the chance to appear, so that the check for none means
    // something.
    QTest::qWait(50);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_FALSE(StoredPack(a).present);
}

// --- Reduce Data ---

class ReduceDataTest : public ReductionWindowTest {
protected:
    // Six equal values at 0 to 300 s. As nothing changes between them, a rule with a change
    // threshold and a minimum distance is free to thin them.
    CDataCell* EqualValues(CBranch* point, const QString& name) {
        CDataCell* cell = plant.AddCell(point, 1, name);
        std::vector<MeasValue> values;
        for (int m = 0; m < 6; ++m)
            values.push_back(StaticValue(60.0 * m, 1.0));
        EXPECT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
        return cell;
    }
    // The rule dialog, with the rules it shows read into shown; null for another window.
    static ReduceExDlg* RulesShown(QWidget* modal, ReductionRuleSet& shown) {
        // The option and the date are read only because GetSettings delivers them together with
        // the rules.
        auto* dialog = dynamic_cast<ReduceExDlg*>(modal);
        bool option = false;
        double date = 0;
        if (dialog)
            dialog->GetSettings(shown, option, date);
        return dialog;
    }
    // Runs the command: OK on the rule dialog (its question answered yes), then the task link.
    void RunReduce(int link, ReductionRuleSet& shown) {
        // The rules are read before OK is pressed, while the dialog still shows what it was opened
        // with. The scope window follows, and its links are found by object name, which is their
        // number as text.
        redtest::Answerer answers({QMessageBox::Yes}, {[&shown](QWidget* modal) {
                                                           ASSERT_NE(RulesShown(modal, shown), nullptr);
                                                           PressOk(modal);
                                                       },
                                                       [link](QWidget* modal) {
                                                           auto* button = modal->findChild<QAbstractButton*>(
                                                               QString::number(link));
                                                           ASSERT_NE(button, nullptr);
                                                           button->click();
                                                       }});
        child->OnReduceData();
        // The end of the run is recognised by a new data-changed message and not by the return of
        // the call, so the file is read only after that message has come.
        EXPECT_TRUE(QTest::qWaitFor([this] { return child->dataChangedMessages > messagesBefore; }, 5000));
        messagesBefore = child->dataChangedMessages;
    }
    // Message count at the end of the last run. Without it a second run would take the first run's
    // message for its own and read the file too early.
    int messagesBefore = 0;
};

// Goes through three runs: all rules off, then a thinning rule on the selection (link 32), then
// the same on the whole database (link 42).
TEST_F(ReduceDataTest, FirstRunShowsZerosAndTheScopeChoosesTheCells) {
    ReductionRuleSet shown;
    // The last choices are static and outlive a test, so they are reset to make this a first run
    // whatever ran before.
    LastReduceDataChoices() = ReduceDataChoices();
    CBranch* point = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("R"));
    CDataCell* selected = EqualValues(point, QStringLiteral("Sel"));
    // Lies under a different point, so it is touched only when the scope is the whole database.
    CDataCell* other = EqualValues(plant.pP1, QStringLiteral("Other"));
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({selected});
    {
        // Every rule off: OK says that nothing is ticked, asks nothing and keeps the dialog open.
        bool stayedOpen = false;
        redtest::Answerer answers({}, {[&](QWidget* modal) {
                                           ReduceExDlg* dialog = RulesShown(modal, shown);
                                           ASSERT_NE(dialog, nullptr);
                                           PressOk(dialog);
                                           // Read directly after OK and before the reject, which
                                           // would hide the dialog anyway.
                                           stayedOpen = dialog->isVisible();
                                           dialog->reject();
                                       },
                                       // A scope question would be the run going on: refused.
                                       [](QWidget* modal) {
                                           if (auto* other = qobject_cast<QDialog*>(modal))
                                               other->reject();
                                       }});
        child->OnReduceData();
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, g_strDataReduceDlg.MsgNothingTicked);
        EXPECT_EQ(answers.dialogsSeen, 1u) << "no scope asked";
        EXPECT_TRUE(stayedOpen);
    }
    // Filled by the dialog above, so this checks the values shown on a first run and not the
    // defaults of the structure.
    for (const ReductionRule& rule : shown.rules) {
        EXPECT_FALSE(rule.enabled);
        EXPECT_EQ(rule.change, 0);
        EXPECT_EQ(rule.olderThan, 0);
        EXPECT_EQ(rule.minDistance, 0);
    }
    // The temporary second opening ends with the statement, so each of these checks reads the file
    // anew.
    EXPECT_EQ(Reopened(plant.path).MainValues(selected).size(), 6u) << "rules off: nothing goes";

    // A rule that thins equal old values to one an hour, dated a day after the values.
    ReduceDataChoices& last = LastReduceDataChoices();
    // The distance is in milliseconds, 3600000 being one hour. The six values span only five
    // minutes and do not differ, so some must go.
    last.rules.rules[0] = ReductionRule{true, 0.1, 0, 3600000.0};
    // One day after the first value, which puts all six before the date.
    last.date = At(86400);
    // A copy is needed because the other name is a reference to the shared choices, which the run
    // may overwrite.
    const ReductionRuleSet confirmed = last.rules;
    RunReduce(32, shown);
    EXPECT_TRUE(shown.rules[0].enabled) << "the values confirmed before";
    EXPECT_EQ(shown.rules[0].minDistance, confirmed.rules[0].minDistance);
    EXPECT_LT(Reopened(plant.path).MainValues(selected).size(), 6u);
    EXPECT_EQ(Reopened(plant.path).MainValues(other).size(), 6u) << "not selected";

    // The cell left alone by the previous run is now thinned too, although the selection has not
    // changed.
    RunReduce(42, shown);
    EXPECT_LT(Reopened(plant.path).MainValues(other).size(), 6u) << "whole database";
}

// --- Min-max summaries ---

class MinMaxTest : public ReductionWindowTest {
protected:
    // The amplitudes of a line hold the maximum, the minimum and a third value, which is the base
    // record's line in the first copy and the RMS in the others.
    struct Summary {
        DynRecordHeader hdr;
        std::vector<SpecTripleSample> lines;
    };
    // The one record of the copy named name + suffix, as a second opening reads it.
    bool ReadSummary(const QString& name, Summary& out) {
        // The copy is looked up by its full name in the open plant, then as the same item in the
        // second opening. A missing copy, two of the same name or a record count other than one
        // gives false.
        const std::vector<CDataCell*> copies = ChildrenNamed(plant.p1H, name);
        if (copies.size() != 1)
            return false;
        Reopened again(plant.path);
        CDataCell* c = again.Item(copies.front());
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // The order matters: the cell is tested before it is used, and the count is valid only
        // after the index was read.
        if (!c || !c->AsDynamic()->GetRecordIndex(index, n, nullptr, 0, 0) || n != 1)
            return false;
        return c->AsDynamic()->LoadSpecTripleRecord(index[0].Id, out.hdr, out.lines);
    }
};

TEST_F(MinMaxTest, OneRecordMakesNoCopies) {
    CDataCell* cell = NewSpectrumCell(plant.p1H, QStringLiteral("One"));
    StoreSpectrum(cell, Lines(4, {{1, 1.f}}), 1.0, 0, 10);
    tree->SelectItems({cell});
    child->OnReduceMinMax();
    EXPECT_TRUE(ChildrenNamed(plant.p1H, QStringLiteral("One_")).empty());
}

TEST_F(MinMaxTest, EqualSpeedsPairLineByLineWithTheRmsOverAllRecords) {
    CDataCell* cell = NewSpectrumCell(plant.p1H, QStringLiteral("Eq"));
    StoreSpectrum(cell, Lines(4, {{1, 1.f}, {2, 2.f}}), 1.0, 0, 10);
    StoreSpectrum(cell, Lines(4, {{1, 3.f}, {2, 2.f}}), 1.0, 60, 10);
    StoreSpectrum(cell, Lines(4, {{1, 5.f}, {2, 2.f}}), 1.0, 120, 10);
    tree->SelectItems({cell});
    child->OnReduceMinMax();
    for (const char* suffix : {"Eq_v1", "Eq_v2", "Eq_v3"}) {
        Summary s;
        ASSERT_TRUE(ReadSummary(QLatin1String(suffix), s)) << suffix;
        EXPECT_EQ(s.hdr.DataKind, 2) << suffix;
        ASSERT_EQ(s.lines.size(), 4u);
        EXPECT_FLOAT_EQ(s.lines[1].amplitude, 5.f) << suffix << " maximum";
        EXPECT_FLOAT_EQ(s.lines[1].amplitude2, 1.f) << suffix << " minimum";
        EXPECT_FLOAT_EQ(s.hdr.Max1, 5.f) << suffix;
        EXPECT_EQ(s.hdr.Min1, 0.f);
        if (QLatin1String(suffix) == QLatin1String("Eq_v1")) {
            EXPECT_FLOAT_EQ(s.lines[1].amplitude3, 5.f) << "the base record's line";
        } else {
            EXPECT_NEAR(s.lines[1].amplitude3, std::sqrt((1 + 9 + 25) / 3.0), 1e-5) << suffix;
            EXPECT_NEAR(s.lines[2].amplitude3, 2.0, 1e-5) << suffix;
        }
    }
}

// The records at 0 and 60 s tie with amplitude 2, and the earlier one becomes the base. The third
// has amplitude 1 and speed 0: the first copy takes it in and shows minimum 1, the third copy
// leaves it out and keeps minimum 2.
TEST_F(MinMaxTest, EqualReductionValuesTakeTheEarlierAndASpeedOfZeroIsLeftOut) {
    CDataCell* cell = NewSpectrumCell(plant.p1H, QStringLiteral("Zr"));
    StoreSpectrum(cell, Lines(4, {{1, 2.f}}), 1.0, 0, 10);
    StoreSpectrum(cell, Lines(4, {{1, 2.f}}), 1.0, 60, 10);
    StoreSpectrum(cell, Lines(4, {{1, 1.f}}), 1.0, 120, 0);
    tree->SelectItems({cell});
    child->OnReduceMinMax();
    Summary v1, v3;
    ASSERT_TRUE(ReadSummary(QStringLiteral("Zr_v1"), v1));
    ASSERT_TRUE(ReadSummary(QStringLiteral("Zr_v3"), v3));
    EXPECT_EQ(v1.hdr.Time, MsToFileTime(At(0))) << "base A is the earlier of the two";
    EXPECT_FLOAT_EQ(v1.lines[1].amplitude2, 1.f) << "v1 folds every record";
    EXPECT_FLOAT_EQ(v3.lines[1].amplitude2, 2.f) << "the record of speed 0 is not folded";
    // Over two records the RMS is the root of 8/2, which is 2. Counting the third record without
    // adding it would give about 1.63, and adding it as well about 1.73.
    EXPECT_NEAR(v3.lines[1].amplitude3, 2.0, 1e-5) << "nor counted in N";
}

// --- GAP reference ---

class GapReferenceTest : public ReductionWindowTest {
protected:
    // With values, the cell has the pairs (1, 10), (2, 11) and (3, 12) at 0, 60 and 120 s. Both
    // numbers differ at each time, so the stored reference shows which value was taken. Without
    // values there is nothing to set a reference from.
    CDataCell* CentreLine(CBranch* point, const QString& name, bool withValues) {
        CDataCell* cell = plant.AddCell(point, 17, name);
        if (withValues) {
            std::vector<MeasValue> values;
            for (int m = 0; m < 3; ++m) {
                MeasValue v = StaticValue(60.0 * m, 1.0 + m);
                SetMeasValueType(v, 2);
                SetMeasValueSecond(v, 10.0 + m);
                values.push_back(v);
            }
            EXPECT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
        }
        return cell;
    }
    // The dialog set to the time and a tolerance in minutes, then OK.
    static std::function<void(QWidget*)> Answer(double ms, int minutes) {
        // Captures by value, because the handler runs when the dialog appears, long after this
        // function has returned.
        return [ms, minutes](QWidget* modal) {
            // The offset from the plant's start is added to the start day, so At(70) becomes
            // 00:01:10 and is split over the date and time fields.
            const QDateTime when = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addMSecs(qint64(ms - At(0)));
            modal->findChild<QDateEdit*>(QStringLiteral("1404"))->setDate(when.date());
            modal->findChild<QTimeEdit*>(QStringLiteral("1405"))->setTime(when.time());
            modal->findChild<QLineEdit*>(QStringLiteral("2129"))->setText(QString::number(minutes));
            auto* units = modal->findChild<QComboBox*>(QStringLiteral("2130"));
            // The unit is picked by its text, so the order of the entries does not matter.
            units->setCurrentIndex(units->findText(g_strCommon.minutes));
            PressOk(modal);
        };
    }
};

// The date lies at 70 s. The value at 60 s is closer, but the one at 120 s is taken, being the
// first at or after the date and 50 s away, well within the tolerance. Its pair (3, 12) becomes
// the reference.
TEST_F(GapReferenceTest, SetsTheNearestValueAndCountsTheCellsNotSet) {
    CBranch* point = plant.AddBranch(plant.press, BRANCH_POINT_2D, QStringLiteral("Centre"));
    CDataCell* withValues = CentreLine(point, QStringLiteral("A"), true);
    // This cell cannot be set and is the 1 in the expected message.
    CentreLine(point, QStringLiteral("Empty"), false);
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({point});
    redtest::Answerer answers({}, {Answer(At(70), 30)});
    tree->OnCommand(34369, 0);
    ASSERT_EQ(answers.dialogsSeen, 1u);
    ASSERT_EQ(answers.boxes.size(), 1u);
    // The message gives the tolerance in seconds, so the 30 minutes entered appear as 1800.
    EXPECT_EQ(answers.boxes[0].text,
              FormatString(g_strOneParDlg.Msg_ClNtFndInTlr, 1, FormatMsTime(At(70), false), 1800));
    EXPECT_TRUE(answers.boxes[0].text.contains(QStringLiteral("1800s")));
    Reopened again(plant.path);
    auto* cl = again.Item(withValues);
    ASSERT_NE(cl, nullptr);
    // The first value at or after the date (120 s) lies within the 30 minutes.
    EXPECT_EQ(cl->GetParams()->GapDt, At(120));
    EXPECT_EQ(cl->GetParams()->GapA, 3.0);
    EXPECT_EQ(cl->GetParams()->GapB, 12.0);
}

// The dialog comes up even though the selected cell is no centre line. After OK nothing counts as
// not set, so no message follows.
TEST_F(GapReferenceTest, NoCentreLineCellShowsNothing) {
    tree->SelectItems({plant.overall});
    redtest::Answerer answers({}, {Answer(At(70), 30)});
    tree->OnCommand(34369, 0);
    EXPECT_EQ(answers.dialogsSeen, 1u);
    EXPECT_TRUE(answers.boxes.empty());
}

} // namespace
