// Writing the online page into the cells: each case is confirmed with a real OK through the
// dialog's save thread and read back from the file after reopening it.
#include "OnlinePageBoxes.h"
#include "OnlinePageTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cmath>

namespace {

using namespace onlinepage_test;

// The first item of a regulator list, -1 when it is empty.
double First(const XML_ItemVect<SDS_DOUBLE>& list) {
    // An empty list yields -1, which no expectation below asks for, so a value that was lost in
    // saving fails the comparison instead of reading past the end of the list.
    return list.GetCount() > 0 ? list.GetAt(0)->dVal : -1;
}

class OnlineApplyTest : public OnlinePageFixture {
protected:
    // The parameters of the cells after OK and reopening, in the order of the ids.
    std::vector<XmlCellParams*> OkAndReopen(const std::vector<int32_t>& ids) {
        // The order matters: OK stores the edits, Reopen loads the cells again, and the parameters
        // are taken from those cells, so the expectations can't be met by values that exist just
        // in memory.
        PressOk();
        std::vector<XmlCellParams*> params;
        // A cell that isn't found becomes a null entry, which keeps p[i] in step with ids[i].
        for (CDataCell* cell : Reopen(ids))
            params.push_back(cell ? cell->GetParams() : nullptr);
        // GoogleTest's fatal ASSERT macros need a function that returns void, so a null is
        // reported here with EXPECT and still returned in its place.
        for (XmlCellParams* p : params)
            EXPECT_NE(p, nullptr);
        return params;
    }
    std::vector<CDataCell*> Cells(const std::vector<int32_t>& ids) {
        std::vector<CDataCell*> cells;
        for (int32_t id : ids)
            cells.push_back(Cell(id));
        return cells;
    }
};

TEST_F(OnlineApplyTest, UseAndTheMixedRowsKeepEachCellsValue) {
    const std::vector<int32_t> ids{Ids().wbT516, Ids().wb2T516, Ids().octT516};
    // One difference is planted per property: the first cell is off while the others stay on, and
    // the second and third save every 1 h and 2 h while the first keeps its 21600 s (6 h). Both
    // rows must therefore open with the mixed text.
    Edit(ids[0], [](XmlCellParams& p) { p.EnableInOnline = 0; });
    Edit(ids[1], [](XmlCellParams& p) { p.Regulator->saveIntervalSec = 3600; });
    Edit(ids[2], [](XmlCellParams& p) { p.Regulator->saveIntervalSec = 7200; });
    Show(Cells(ids));
    ASSERT_EQ(Text(OnlineRowUse), QStringLiteral("< Various >"));
    ASSERT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("< Various >"));
    // No row is touched before this OK, so the mixed text has to be applied as "leave alone": each
    // cell comes back with its own flag and interval.
    std::vector<XmlCellParams*> p = OkAndReopen(ids);
    EXPECT_EQ(p[0]->EnableInOnline, 0);
    EXPECT_EQ(p[1]->EnableInOnline, 1);
    EXPECT_EQ(p[0]->Regulator->saveIntervalSec, 21600);
    EXPECT_EQ(p[1]->Regulator->saveIntervalSec, 3600);
    EXPECT_EQ(p[2]->Regulator->saveIntervalSec, 7200);

    Show(Cells(ids));
    // Typed over the mixed text, a value goes to every shown cell. "4" hours is stored as 4 * 3600
    // = 14400 s, "< None >" as 0, and a summary interval of "0:00" as 1 s, not 0.
    Set(OnlineRowUse, QStringLiteral("No"));
    Set(OnlineRowMaxInterval, QStringLiteral("4"));
    Set(OnlineRowMinInterval, QStringLiteral("< None >"));
    Set(OnlineRowSummaryInterval, QStringLiteral("0:00"));
    p = OkAndReopen(ids);
    for (XmlCellParams* one : p) {
        EXPECT_EQ(one->EnableInOnline, 0);
        EXPECT_EQ(one->Regulator->saveIntervalSec, 14400);
        EXPECT_EQ(one->Regulator->saveMinIntervalSec, 0);
        EXPECT_EQ(one->Regulator->logSummaryIntervalSec, 1);
    }
}

TEST_F(OnlineApplyTest, TheControlIntervalInTheControlCellsUnit) {
    CDataCell* control = Cell(Ids().ctrlMm);
    // The control cell is stored in m/s while the rows show mm/s, so display unit and stored unit
    // differ by 1000 and a missed conversion shows up in the result.
    control->SetUnit(k220::UnitMPerS);
    ASSERT_TRUE(control->InsertIntoDb());
    Show({Cell(Ids().wbNone)});
    // The control cell has to be set first, because the unit in the names of the interval rows and
    // the enabling of those rows depend on it.
    Set(OnlineRowCtrlCell, QString::number(Ids().ctrlMm));
    ASSERT_EQ(Name(OnlineRowCtrlMin), QStringLiteral("Min [mm/s]"));
    Set(OnlineRowMeasIf, QStringLiteral("Value is in Interval"));
    Set(OnlineRowCtrlMin, QStringLiteral("1"));
    Set(OnlineRowCtrlMax, QStringLiteral("5"));
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbNone});
    EXPECT_EQ(p[0]->CtrlCellId, Ids().ctrlMm);
    EXPECT_EQ(p[0]->CtrlSaveType, 2);
    // The ends are kept in the control cell's own unit: 1 mm/s becomes 0.001 m/s and 5 mm/s
    // becomes 0.005 m/s.
    EXPECT_NEAR(p[0]->CtrlFrom, 0.001, 1e-12);
    EXPECT_NEAR(p[0]->CtrlTo, 0.005, 1e-12);

    // An empty interval is stored undefined at both ends.
    Edit(Ids().wbNone, [](XmlCellParams& q) {
        q.CtrlFrom = 0.005;
        q.CtrlTo = 0.005;
    });
    Show({Cell(Ids().wbNone)});
    // The equal end of 0.005 m/s is still shown as 5 mm/s, so the page loads it as it is; the
    // widening to -DBL_MAX and DBL_MAX comes with the OK, although no row was edited.
    ASSERT_EQ(Text(OnlineRowCtrlMin), QStringLiteral("5"));
    p = OkAndReopen({Ids().wbNone});
    EXPECT_EQ(p[0]->CtrlFrom, -DBL_MAX);
    EXPECT_EQ(p[0]->CtrlTo, DBL_MAX);
}

TEST_F(OnlineApplyTest, TheMixedControlCellStaysInEachCell) {
    Edit(Ids().wbNone, [this](XmlCellParams& p) { p.CtrlCellId = Ids().ctrlMm; });
    BoxRecorder boxes;
    // The two cells differ: one names a control cell, the other holds -1, the value for none.
    Show({Cell(Ids().wbNone), Cell(Ids().holder)});
    Set(OnlineRowCtrlCell, QStringLiteral("< Various >"));
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbNone, Ids().holder});
    EXPECT_EQ(p[0]->CtrlCellId, Ids().ctrlMm);
    EXPECT_EQ(p[1]->CtrlCellId, -1);
    // An id that doesn't exist raises a box, so no box here means the mixed text wasn't looked up
    // as an id.
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(OnlineApplyTest, PerUnitListsGoToTheCellsOfTheirUnit) {
    // A cell with an empty list gets the default, then the row's value.
    Edit(Ids().wbNone, [](XmlCellParams& p) { p.Regulator->abs.RemoveAll(); });
    Show({Cell(Ids().wbNone)});
    Set(OnlineRowAbsChange, QStringLiteral("mm/s:0.8"));
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbNone});
    // The typed value replaces the default entry; a count of 2 would mean it had been appended.
    EXPECT_EQ(p[0]->Regulator->abs.GetCount(), 1);
    EXPECT_DOUBLE_EQ(First(p[0]->Regulator->abs), 0.8);

    // Two cells in g with different values, one in mm/s and one in in/s; accelerations shown in g.
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    // The order fixes the indexes used below: 0 and 1 are the cells in g, 2 is in mm/s and 3 in
    // in/s.
    const std::vector<int32_t> ids{Ids().wbT516, Ids().wb2T516, Ids().wbDa, Ids().wbUa};
    for (int32_t id : ids)
        Cell(id)->SetUnit(id == Ids().wbDa   ? k220::UnitMmPerS
                          : id == Ids().wbUa ? k220::UnitIps
                                             : k220::UnitG);
    Edit(ids[0], [](XmlCellParams& q) {
        q.Regulator->abs.RemoveAll();
        q.Regulator->abs.Add(new SDS_DOUBLE(0.2));
    });
    Edit(ids[1], [](XmlCellParams& q) {
        q.Regulator->abs.RemoveAll();
        q.Regulator->abs.Add(new SDS_DOUBLE(0.4));
    });
    // Every cell holds a relative change, the mm/s and in/s cells the same absolute one.
    for (int32_t id : ids)
        Edit(id, [this, id, &ids](XmlCellParams& q) {
            // The last two cells get the same physical threshold in their own units: 0.6 mm/s and
            // 0.6 / 25.4, about 0.0236 in/s. That lets the page fold them into one mm/s entry.
            const bool g = id == ids[0] || id == ids[1];
            q.Regulator->rel.RemoveAll();
            q.Regulator->rel.Add(new SDS_DOUBLE(g ? 0.25 : 0.3));
            if (!g) {
                q.Regulator->abs.RemoveAll();
                q.Regulator->abs.Add(new SDS_DOUBLE(id == Ids().wbDa ? 0.6 : 0.6 / 25.4));
            }
        });
    Show(Cells(ids));
    // Four cells in three units give two entries: the g values 0.2 and 0.4 disagree and show as
    // mixed, while the in/s value converts to 0.6 mm/s and joins that entry. Relative fractions
    // show as percent, 0.25 as 25.
    ASSERT_EQ(Text(OnlineRowAbsChange), QStringLiteral("g:< Various >;mm/s:0.6"));
    ASSERT_EQ(Text(OnlineRowRelChange), QStringLiteral("g:25;mm/s:30"));
    Set(OnlineRowAbsChange, QStringLiteral("g:< Various >;mm/s:0.5"));
    // The entries are typed in the opposite order to the one shown, so they have to be matched by
    // unit and not by position.
    Set(OnlineRowRelChange, QStringLiteral("mm/s:40;g:< Various >"));
    p = OkAndReopen(ids);
    EXPECT_DOUBLE_EQ(First(p[0]->Regulator->abs), 0.2);
    EXPECT_DOUBLE_EQ(First(p[1]->Regulator->abs), 0.4);
    EXPECT_DOUBLE_EQ(First(p[2]->Regulator->abs), 0.5);
    // The 0.5 typed for mm/s reaches this cell converted to in/s, about 0.0197.
    EXPECT_NEAR(First(p[3]->Regulator->abs), 0.5 / 25.4, 1e-12);
    // A relative change is a fraction: 40 % from the mm/s entry is 0.4 in the in/s cell too.
    EXPECT_DOUBLE_EQ(First(p[2]->Regulator->rel), 0.4);
    EXPECT_DOUBLE_EQ(First(p[3]->Regulator->rel), 0.4);
    // The g entry was a plain 25 before the edit; replacing it with the mixed text leaves the
    // stored 0.25 as it was.
    EXPECT_DOUBLE_EQ(First(p[0]->Regulator->rel), 0.25);
}

TEST_F(OnlineApplyTest, TheMachineThresholdMovesBetweenCells) {
    Show({Cell(Ids().holder)});
    Set(OnlineRowMachThld, QStringLiteral("Undefined"));
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().holder});
    EXPECT_EQ(p[0]->MachRunThld, 0);
    // Written as "not above zero", the check accepts zero, a negative number or NaN as an
    // undefined threshold.
    EXPECT_FALSE(p[0]->ValMachRunThld > 0);

    // Another cell of the machine made the holder while the old one still holds it.
    Show({Cell(Ids().wbNone)});
    ASSERT_EQ(Options(OnlineRowMachThld), QStringList({QStringLiteral("Undefined")}));
    // The holder gets its threshold after the page was filled, when the row offered nothing but
    // "Undefined". The OK must therefore find the present holder itself and clear it, or the
    // machine would end up with two thresholds.
    Cell(Ids().holder)->SetMachineRunThreshold(true, 2.5);
    ASSERT_TRUE(Cell(Ids().holder)->InsertIntoDb());
    BoxRecorder boxes;
    Set(OnlineRowMachThld, QStringLiteral("3.0"));
    p = OkAndReopen({Ids().holder, Ids().wbNone});
    EXPECT_FALSE(p[0]->ValMachRunThld > 0);
    EXPECT_EQ(p[1]->ValMachRunThld, 3.0);
    EXPECT_EQ(Cell(Ids().wbNone)->FindMachineRunCell(), Cell(Ids().wbNone));
    // The single box comes from typing the threshold; taking it away from the old holder adds no
    // second one.
    EXPECT_EQ(boxes.Take().size(), 1u);
}

TEST_F(OnlineApplyTest, LoopAndRelayOfTheSingleCell) {
    Show({Cell(Ids().wbT516)});
    Set(OnlineRowLoop, QStringLiteral("1"));
    // The two ends are entered the wrong way round, 20 at 4 mA and 4 at 20 mA, and are expected
    // back in rising order. Loop and relay numbers are counted from 1 in the rows and from 0 in
    // the cell, so loop "1" is stored as 0 and relay "2" as 1.
    Set(OnlineRow4mA, QStringLiteral("20"));
    Set(OnlineRow20mA, QStringLiteral("4"));
    Set(OnlineRowRelay, QStringLiteral("2"));
    ASSERT_FALSE(Has(OnlineRowRelayState));
    // The state row isn't on the page, so the 0 is put straight into the parameters after Show.
    // The 1 read back can then come from nothing but the confirmation.
    Cell(Ids().wbT516)->GetParams()->Relay->LowerState = 0;
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbT516});
    EXPECT_EQ(p[0]->Loop->LoopNumber, 0);
    EXPECT_EQ(p[0]->Loop->Name, QStringLiteral("1"));
    EXPECT_EQ(p[0]->Loop->Val_4ma, 4.0);
    EXPECT_EQ(p[0]->Loop->Val_20ma, 20.0);
    EXPECT_EQ(p[0]->Relay->RelayNumber, 1);
    EXPECT_EQ(p[0]->Relay->LowerState, 1);
}

TEST_F(OnlineApplyTest, ASummaryLevelTheRowDoesNotOfferStays) {
    ASSERT_FALSE(g_UserGlobalSettings.IsExtendedLogSummary());
    // Level 3 isn't among the row's choices while the extended summary is off. An untouched row
    // must leave it in the cell, whereas picking "None" really writes 0.
    Edit(Ids().wbT516, [](XmlCellParams& p) { p.Regulator->loglvl = 3; });
    Show({Cell(Ids().wbT516)});
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbT516});
    EXPECT_EQ(p[0]->Regulator->loglvl, 3);
    Show({Cell(Ids().wbT516)});
    Set(OnlineRowSummary, QStringLiteral("None"));
    p = OkAndReopen({Ids().wbT516});
    EXPECT_EQ(p[0]->Regulator->loglvl, 0);
}

// The online page with the thread of its apply step recorded.
class ThreadRecordingPage : public CellOnline2 {
public:
    using CellOnline2::CellOnline2;
    void ApplyToCells() override {
        applyOnGui = QThread::currentThread() == qApp->thread();
        ++applies;
        CellOnline2::ApplyToCells();
    }
    // Static, because the dialog creates the page itself and the test holds no pointer to it;
    // atomic, because the save thread writes what the test's thread reads. The flag starts as
    // true, so an apply that never ran can't pass as one off the GUI thread.
    static inline std::atomic<bool> applyOnGui{true};
    static inline std::atomic<int> applies{0};
};

TEST_F(OnlineApplyTest, TheApplyRunsOnTheSaveThread) {
    const CellPageCreator saved = FindCellDlgPageCreator(CellPageKind::Online);
    RegisterCellDlgPage(CellPageKind::Online, [](CDataCellDlg& dialog, CellPageKind) {
        return std::unique_ptr<ICellDlgPage>(new ThreadRecordingPage(dialog.GetCellsPtr(), &dialog));
    });
    // The registration outlives the test, so the destructor puts the earlier creator back even
    // when a failed ASSERT leaves the function early.
    struct Restore {
        CellPageCreator creator;
        ~Restore() { RegisterCellDlgPage(CellPageKind::Online, creator); }
    } restore{saved};
    ThreadRecordingPage::applies = 0;
    // The replacement has to be registered before this call, since the dialog asks the creator for
    // its page when it is built.
    Show({Cell(Ids().wbT516), Cell(Ids().wb2T516)});
    Set(OnlineRowMaxInterval, QStringLiteral("2"));
    std::vector<XmlCellParams*> p = OkAndReopen({Ids().wbT516, Ids().wb2T516});
    // One OK means one apply for the whole page, although two cells are shown and both receive the
    // 2 h.
    EXPECT_EQ(ThreadRecordingPage::applies.load(), 1);
    EXPECT_FALSE(ThreadRecordingPage::applyOnGui.load());
    EXPECT_EQ(p[0]->Regulator->saveIntervalSec, 7200);
    EXPECT_EQ(p[1]->Regulator->saveIntervalSec, 7200);
}

} // namespace
