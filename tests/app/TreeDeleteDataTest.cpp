// The tree's deletion of stored readings by time and by thinning, run through the tree's
// dispatch with its dialogs answered, the stored readings read back after reopening the file.
#include "TreeCommandSupport.h"
#include "TreeTestSupport.h"

#include "app/tree/DeleteMeas.h"
#include "controls/ActionProgressDlg.h"
#include "controls/DateBound.h"
#include "controls/OneParamDlg.h"
#include "controls/TmIntMeasTpDlg.h"
#include "core/DateTimeText.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellBranches.h"
#include "platform/ui/App.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <deque>
#include <functional>

using namespace treetest;
using modaltest::ClickIndicator;
using modaltest::Item;
using treecmdtest::Answerer;
using treecmdtest::CancelProgressDialog;
using treecmdtest::CountingChild;

namespace {

// These are the ids by which Item finds the interval dialog's two kind boxes and its OK and Cancel
// buttons.
constexpr int IDC_STATIC_CHECK = 2051;
constexpr int IDC_DYNAMIC_CHECK = 2052;
constexpr int IDC_MEAS_OK = 1459;
constexpr int IDC_MEAS_CANCEL = 1460;

// A wide-band value cell that counts how it is stored again.
class TreeDeleteDataCountingCell : public CDataCellWideband {
public:
    using CDataCellWideband::CDataCellWideband;
    // Each override counts and then hands the call on unchanged, so the cell still stores and
    // evaluates like its base class.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override {
        ++evaluations;
        return CDataCellWideband::EvaluateAlarms(progress, from, to);
    }
    bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to) override {
        ++resets;
        return CDataCellWideband::ResetStoredSeverities(progress, from, to);
    }
    bool InsertIntoDb() override {
        ++inserts;
        return CDataCellWideband::InsertIntoDb();
    }
    int evaluations = 0, resets = 0, inserts = 0;
};

// A click toggles the box, so it is made only when the state differs. The ticks a dialog remembers
// from an earlier use therefore do not matter.
void SetTicked(QWidget* modal, int id, bool ticked) {
    auto* box = Item<QCheckBox>(modal, id);
    if (box->isChecked() != ticked)
        ClickIndicator(box);
}

void PressMeasOk(QWidget* modal) {
    QTest::mouseClick(Item<QPushButton>(modal, IDC_MEAS_OK), Qt::LeftButton);
}

// The interval dialog answered: the ends ticked or not, the kinds, then OK.
std::function<void(TmIntMeasTpDlg*)> Interval(bool from, bool to, bool statics, bool dynamics) {
    // The flags are captured by value, because this function runs later, when the dialog comes up
    // and Interval's own parameters are gone.
    return [=](TmIntMeasTpDlg* dlg) {
        SetTicked(dlg, IDC_FROM_CHECK, from);
        SetTicked(dlg, IDC_TO_CHECK, to);
        SetTicked(dlg, IDC_STATIC_CHECK, statics);
        SetTicked(dlg, IDC_DYNAMIC_CHECK, dynamics);
        PressMeasOk(dlg);
    };
}

// Runs the delete actions on a plant filled in SetUp and checks two sides of the result: the child
// window's counters, and the file opened a second time. A test that sends a command selects cells,
// creates its Answerer, sends the command and then counts. The Answerer must exist first, since
// the command does not return until its dialogs are closed.
class TreeDeleteDataTest : public TreeWindowTest<CountingChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CountingChild>::SetUp();
        // Four records a minute apart in the 2V spectrum, two text items in the text cell.
        auto* spec = dynamic_cast<CDataCellDynamic*>(plant.spec2V);
        // The records lie at 0, 60, 120 and 180 s, with a first sample of 1 to 4. A failed ASSERT
        // here ends SetUp, and the test body does not run.
        for (int i = 0; i < 4; ++i) {
            int32_t id = 0;
            DynSample s[2] = {{1.f + i, 0}, {2.f, 0}};
            ASSERT_TRUE(
                spec->StoreDynRecordValues(id, MsToFileTime(treetest::At(60.0 * i)), 2, 1.0, 25, 0, 0, s, 1.f, 0, 0));
        }
        for (int i = 0; i < 2; ++i) {
            CellBinaryRec item;
            item.DateTime = MsToSqlTimestamp(treetest::At(60.0 * i));
            // Each item is two bytes, 'a' or 'b' and a zero. Size has to state the same 2, as the
            // raw array does not carry its length.
            item.Data.reset(new uint8_t[2]{uint8_t('a' + i), 0});
            item.Size = 2;
            ASSERT_TRUE(plant.db->SaveCellBinaryItem(plant.txt->GetId(), item));
        }
        ExpandAll();
        // Cleared last, so that nothing the preparation reloaded or refreshed is counted as the
        // work of a command.
        child->reloaded.clear();
        child->listRefreshes = 0;
        child->detaches = 0;
    }
    // Goes through the tree's own dispatch. 34326 brings the interval dialog, 34375 the prompt for
    // the factor n.
    void Command(uint32_t id) { tree->OnCommand(int(id), 0); }

    // What the file holds for the cell after reopening: static values, records or items.
    int StoredCount(const CDataCell* cell) const {
        // A second connection shows what was written to the file, not what the cells in memory
        // hold. The cell is looked up again by id, because the plant's object belongs to the other
        // connection. -1 means that opening, finding or reading failed, which keeps a failure
        // apart from the 0 of an emptied cell.
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        if (!again)
            return -1;
        if (again->IsStatic()) {
            std::vector<MeasValue> values;
            return db->ReadStaticValues(again, values) ? int(values.size()) : -1;
        }
        if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(again)) {
            std::unique_ptr<DynRecordIndexEntry[]> entries;
            uint64_t n = 0;
            return dynamic->GetRecordIndex(entries, n, nullptr, 0, 100) ? int(n) : -1;
        }
        CellBinaryRec* items = nullptr;
        int count = 0;
        if (!db->ReadCellBinaryItems(again->GetId(), items, count))
            return -1;
        // The reader hands over an array that the caller has to free; just the number is wanted
        // here.
        delete[] items;
        return count;
    }
    std::vector<int> Counts() const {
        // The untouched plant gives 3, 2, 4, 2 in this order, and the expected lists in the tests
        // rely on it.
        return {StoredCount(plant.overall), StoredCount(plant.env), StoredCount(plant.spec2V),
                StoredCount(plant.txt)};
    }
    std::vector<double> StaticTimes(const CDataCell* cell) const {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        std::vector<MeasValue> values;
        std::vector<double> times;
        // The times are in milliseconds, as treetest::At gives them, so a test can name the
        // surviving readings and not merely count them.
        EXPECT_TRUE(db->ReadStaticValues(db->FindCell(cell->GetId()), values));
        for (const MeasValue& v : values)
            times.push_back(GetRecordTimeMs(v));
        return times;
    }
    void SelectKinds() { tree->SelectItems({plant.overall, plant.env, plant.spec2V, plant.txt}); }
};

// Kept first: before any interval is chosen in a run of the program, the dialog offers the span of
// the selected cells' readings (the first at 0 s, the spectrum's last at 180 s), not the epoch.
TEST_F(TreeDeleteDataTest, FirstUseOffersTheDataSpanAndRefusesAnEmptyInterval) {
    SelectKinds();
    Answerer answers;
    QDateTime from, to;
    bool ticked[4] = {};
    answers.onInterval = [&](TmIntMeasTpDlg* dlg) {
        // What the dialog offers is read on its first showing, before anything in it is changed.
        if (answers.intervals == 1) {
            from = QDateTime(Item<QDateEdit>(dlg, IDC_FROM_DATE)->date(),
                             Item<QTimeEdit>(dlg, IDC_FROM_TIME)->time());
            to = QDateTime(Item<QDateEdit>(dlg, IDC_TO_DATE)->date(),
                           Item<QTimeEdit>(dlg, IDC_TO_TIME)->time());
            int i = 0;
            for (int id : {IDC_FROM_CHECK, IDC_TO_CHECK, IDC_STATIC_CHECK, IDC_DYNAMIC_CHECK})
                ticked[i++] = Item<QCheckBox>(dlg, id)->isChecked();
            SaveArtefact(dlg, QStringLiteral("tree-delete-interval"));
            // From and To alike: refused.
            DateBound::To(dlg).Show(treetest::At(0));
            PressMeasOk(dlg);
            // The refusal's box is answered; the dialog stays and is cancelled.
            QTimer::singleShot(200, dlg, [dlg] {
                // The dialog is the timer's context object, so this click is dropped if the dialog
                // is gone before the 200 ms are over.
                QTest::mouseClick(Item<QPushButton>(dlg, IDC_MEAS_CANCEL), Qt::LeftButton);
            });
        }
    };
    Command(34326);
    EXPECT_EQ(from, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    EXPECT_EQ(to, QDateTime(QDate(2024, 3, 1), QTime(0, 3, 0)));
    for (bool t : ticked)
        EXPECT_TRUE(t);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, g_strCommon.msgDtFromMstSmallerTo);
    EXPECT_EQ(Counts(), (std::vector<int>{3, 2, 4, 2}));
    EXPECT_TRUE(child->reloaded.empty());
}

TEST_F(TreeDeleteDataTest, OpenEndsDeleteEveryReadingOfTheTickedKindsAndLogTheRequest) {
    InitLog();
    SelectKinds();
    struct Case {
        bool statics, dynamics;
        std::vector<int> counts;
    };
    // Only static first: the dynamic and binary readings stay; then the dynamic kinds go.
    for (const Case& c : {Case{true, false, {0, 0, 4, 2}}, Case{false, true, {0, 0, 0, 0}}}) {
        // The second case works on what the first one left in the file, but the window's counters
        // are compared per command and start again.
        child->reloaded.clear();
        child->listRefreshes = 0;
        child->detaches = 0;
        Answerer answers;
        answers.onInterval = Interval(false, false, c.statics, c.dynamics);
        // The buttons answer the boxes in the order they appear: Yes to the question, OK to the
        // closing message.
        answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        Command(34326);
        EXPECT_EQ(Counts(), c.counts);
        ASSERT_EQ(answers.boxes.size(), 2u);
        EXPECT_EQ(answers.boxes[0].text, g_strTreeAction.msgReallyDelete);
        EXPECT_EQ(answers.boxes[0].caption, g_strCommon.Question);
        EXPECT_EQ(answers.boxes[1].text, g_strTreeAction.msgDeltScfll);
        EXPECT_EQ(answers.boxes[1].caption, g_strCommon.Info);
        // Every collected cell reloads its graphs, the skipped ones too; the list once.
        EXPECT_EQ(child->reloaded.size(), 4u);
        EXPECT_EQ(child->listRefreshes, 1);
        EXPECT_EQ(child->detaches, 1);
    }
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    // The first two bytes are skipped and the rest is read as UTF-16: a log of 202 bytes gives
    // (202 - 2) / 2 = 100 code units.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // An unticked end is logged as the lowest or highest double, put through the same formatter.
    // The closing '0' '1' are the static and dynamic flags, so this is the line of the second
    // case.
    const QString line = QStringLiteral("Delete interval RQ - '%1' '%2' '%3' '%4' '0' '1'")
                             .arg(GetWindowsUserName(), plant.db->GetName(), FormatMsTimeStamp(-DBL_MAX),
                                  FormatMsTimeStamp(DBL_MAX));
    EXPECT_TRUE(text.contains(line)) << text.toStdString();
}

TEST_F(TreeDeleteDataTest, AnIntervalKeepsTheReadingsOutsideItAndNoDeclinedConfirmationDeletes) {
    tree->SelectItems({plant.overall, plant.spec2V});
    {
        // Each command has its answerer alone: two that live at once race for the same window.
        {
            // 60 s to 120 s, both ends included.
            Answerer answers;
            answers.onInterval = [](TmIntMeasTpDlg* dlg) {
                SetTicked(dlg, IDC_FROM_CHECK, true);
                SetTicked(dlg, IDC_TO_CHECK, true);
                DateBound::From(dlg).Show(treetest::At(60));
                DateBound::To(dlg).Show(treetest::At(120));
                SetTicked(dlg, IDC_STATIC_CHECK, true);
                SetTicked(dlg, IDC_DYNAMIC_CHECK, true);
                PressMeasOk(dlg);
            };
            answers.buttons = {QMessageBox::No};
            Command(34326);
            // No ends the command after this one box: no closing message follows, and the static
            // values are still all there.
            ASSERT_EQ(answers.boxes.size(), 1u);
            EXPECT_EQ(StoredCount(plant.overall), 3);
        }
        // The accepted interval is remembered although nothing was deleted.
        Answerer again;
        // Only OK is pressed, so ends and kinds must come from the dialog before. If the whole
        // data span were offered instead, the reading at 0 s would be deleted too.
        again.onInterval = [](TmIntMeasTpDlg* dlg) { PressMeasOk(dlg); };
        again.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        Command(34326);
    }
    // The static readings at 60 and 120 s lie on the ends and go. Of the spectrum's records at 0,
    // 60, 120 and 180 s, the two outer ones stay.
    EXPECT_EQ(StaticTimes(plant.overall), (std::vector<double>{treetest::At(0)}));
    EXPECT_EQ(StoredCount(plant.spec2V), 2);
}

TEST_F(TreeDeleteDataTest, NoCellOfATickedKindShowsTheMessageAndDeletesNothing) {
    tree->SelectItems({plant.overall, plant.env});
    {
        // Its answerer goes before the next one comes: two at once race for the same box.
        Answerer answers;
        // Both selected cells are static while only the dynamic kinds are ticked, so after the
        // dialog no cell is left to work on and no confirmation is asked.
        answers.onInterval = Interval(false, false, false, true);
        Command(34326);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, g_strTreeAction.msgNoCellTypInSel);
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Information);
    }
    EXPECT_EQ(Counts(), (std::vector<int>{3, 2, 4, 2}));

    // A machine without cells: the empty-selection message before any dialog.
    CBranch* empty = plant.AddBranch(plant.south, BRANCH_MACHINE, QStringLiteral("Empty"));
    // The branch was added to the model; the rows have to be built again before it can be selected
    // in the tree.
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({empty});
    Answerer none;
    Command(34326);
    EXPECT_EQ(none.intervals, 0);
    ASSERT_EQ(none.boxes.size(), 1u);
    EXPECT_EQ(none.boxes[0].text, g_strTreeAction.msgNoCellInSel);
    EXPECT_EQ(none.boxes[0].caption, g_strCommon.Warning);
}

TEST_F(TreeDeleteDataTest, BinaryItemCellsCountForTheIntervalButNotForTheNthCheck) {
    tree->SelectItems({plant.txt});
    {
        Answerer answers;
        answers.promptTexts = {QStringLiteral("2")};
        Command(34375);
        EXPECT_EQ(answers.promptsShown, (std::vector<QString>{"2"}));
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, g_strTreeAction.msgNoCellTypInSel);
        EXPECT_EQ(StoredCount(plant.txt), 2);
    }
    {
        // Beside a static cell the binary items are thinned too.
        tree->SelectItems({plant.txt, plant.overall});
        Answerer answers;
        answers.promptTexts = {QStringLiteral("2")};
        answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        Command(34375);
        // Of the two items n 2 takes position 0 and leaves one. The static cell loses positions 0
        // and 2 of its three and keeps the reading at 60 s.
        EXPECT_EQ(StoredCount(plant.txt), 1);
        EXPECT_EQ(StaticTimes(plant.overall), (std::vector<double>{treetest::At(60)}));
        // The thinning leaves the record list alone.
        EXPECT_EQ(child->listRefreshes, 0);
        // The counter has run since SetUp, so 2 also shows that the refused command above reloaded
        // nothing.
        EXPECT_EQ(child->reloaded.size(), 2u);
    }
    {
        // The interval command takes a binary-item cell alone as a dynamic one.
        tree->SelectItems({plant.txt});
        Answerer answers;
        answers.onInterval = Interval(false, false, false, true);
        answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        Command(34326);
        EXPECT_EQ(StoredCount(plant.txt), 0);
    }
}

TEST_F(TreeDeleteDataTest, NthThinsFromTheFirstReadingAndBadFactorsChangeNothing) {
    tree->SelectItems({plant.spec2V});
    struct Case {
        QString typed;
        int left;
    };
    // 4 records: n 2 keeps 2; "0" and "x" end without a change; "1" removes all.
    for (const Case& c : {Case{"0", 4}, Case{"x", 4}, Case{"2", 2}, Case{"1", 0}}) {
        Answerer answers;
        answers.promptTexts = {c.typed};
        answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        Command(34375);
        EXPECT_EQ(StoredCount(plant.spec2V), c.left) << c.typed.toStdString();
        // A count of 4 doubles as the mark of a refused factor, which brings no box. An accepted
        // one brings the confirmation and the closing message.
        EXPECT_EQ(answers.boxes.size(), c.left == 4 ? 0u : 2u) << c.typed.toStdString();
    }
}

TEST_F(TreeDeleteDataTest, NthTwoRemovesThePositionsZeroTwoAndFour) {
    plant.StoreValues(plant.overall, 5);
    tree->SelectItems({plant.overall});
    Answerer answers;
    answers.promptTexts = {QStringLiteral("2")};
    answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
    Command(34375);
    // Positions 1 and 3 of the five stay, the readings at 60 and 180 s; the first and the last
    // both go.
    EXPECT_EQ(StaticTimes(plant.overall), (std::vector<double>{treetest::At(60), treetest::At(180)}));
}

TEST_F(TreeDeleteDataTest, CancelThroughTheDialogsFlagShowsTheAbortMessage) {
    SelectKinds();
    // The cancel is set when the child is detached. That comes before any deletion, as the
    // unchanged counts below show, although the confirmation was answered with Yes.
    child->onDetach = CancelProgressDialog;
    Answerer answers;
    answers.onInterval = Interval(false, false, true, true);
    answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
    Command(34326);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, g_strTreeAction.msgDeltAbort);
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(Counts(), (std::vector<int>{3, 2, 4, 2}));
}

// Cancelled once the first cell is done: its deletion stays, committed with the transaction.
class CancelAfterFirst : public IActionProgressObj {
public:
    float GetTotal() override { return 100; }
    // The first query is answered with no and each later one with yes. With asked started at -100,
    // the first 101 queries get a no, enough for a run without a cancel.
    bool IsCancelled() override { return ++asked > 1; }
    void SetPosition(float p) override { position = p; }
    // Steps are added without a clamp, so the position can pass the total of 100; the test with
    // active limits ends at 200.
    void StepPosition(float s) override { position += s; }
    int asked = 0;
    float position = -1;
};

TEST_F(TreeDeleteDataTest, ACancelAfterTheFirstCellKeepsItsDeletion) {
    // The action is run directly, without command or dialogs, so that the cancel falls on an exact
    // query.
    CDeleteMeas action;
    action.m_Cells = {plant.overall, plant.env};
    action.m_pOwner = child;
    CancelAfterFirst progress;
    action.Run(&progress);
    EXPECT_EQ(StoredCount(plant.overall), 0);
    EXPECT_EQ(StoredCount(plant.env), 2);
    // Two cells share the total of 100, so one finished cell stands at 50.
    EXPECT_FLOAT_EQ(progress.position, 50);
    EXPECT_EQ(child->detaches, 1);
}

TEST_F(TreeDeleteDataTest, ACellWithActiveLimitsIsEvaluatedAgainAndOneWithoutOnlyStored) {
    auto* limited = new TreeDeleteDataCountingCell(plant.db.get(), plant.w1);
    auto* plain = new TreeDeleteDataCountingCell(plant.db.get(), plant.w1);
    for (TreeDeleteDataCountingCell* cell : {limited, plain}) {
        cell->SetName(cell == limited ? QStringLiteral("Limited") : QStringLiteral("Plain"));
        plant.w1->InsertChildSorted(cell);
        ASSERT_TRUE(plant.db->AddCell(cell));
        plant.StoreValues(cell, 2);
        // Preparing the cell may already have stored it, so the count starts again here and shows
        // the deletion's own inserts.
        cell->inserts = 0;
    }
    // Set after the loop: both cells came into the plant the same way with two values each, and
    // the limit is what separates them.
    limited->SetLimitLevel(3.0);
    ASSERT_TRUE(limited->HasActiveLimits());
    ASSERT_FALSE(plain->HasActiveLimits());
    CDeleteMeas action;
    action.m_Cells = {limited, plain};
    action.m_pOwner = child;
    CancelAfterFirst progress;
    progress.asked = -100;
    action.Run(&progress);
    EXPECT_EQ(limited->resets, 1);
    EXPECT_EQ(limited->evaluations, 1);
    EXPECT_EQ(plain->resets, 0);
    EXPECT_EQ(plain->evaluations, 0);
    EXPECT_GE(plain->inserts, 1);
    EXPECT_FLOAT_EQ(progress.position, 200);
}

TEST_F(TreeDeleteDataTest, TheAutoRefreshStandsStillWhileTheDialogIsUp) {
    ScopedSetting autoRefresh(g_UserGlobalSettings.AutoResfresh, 1);
    // The frame as the application's main window, as the program has it.
    platform::ui::App app;
    app.SetMainWnd(&frame);
    frame.StartAutoRefresh();
    ASSERT_TRUE(frame.IsAutoRefreshRunning());
    tree->SelectItems({plant.overall});
    // Starts as true, so that the test also fails if onDetach is never called.
    bool runningDuring = true;
    child->onDetach = [&] { runningDuring = frame.IsAutoRefreshRunning(); };
    Answerer answers;
    answers.onInterval = Interval(false, false, true, true);
    answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
    Command(34326);
    EXPECT_FALSE(runningDuring);
    EXPECT_TRUE(frame.IsAutoRefreshRunning());
    // The refresh is stopped and the application's pointer to the frame cleared, so that neither
    // reaches beyond this test.
    frame.StopAutoRefresh();
    app.SetMainWnd(nullptr);
}

} // namespace
