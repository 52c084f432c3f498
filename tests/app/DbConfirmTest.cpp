// The confirmation commands on the plant's window: notes and confirmation times read back
// from a second opening of the file, the confirm dialog preset by a graph cursor.
#include "DbCommandTestSupport.h"

#include "controls/DateTimeDlgs.h"
#include "core/DateTimeText.h"

using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

class DbConfirmTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        ExpandAll();
        // From here GetActiveGraphWindow returns this graph instead of asking CDBChild, so the
        // cursor fields set in Confirm are what the command sees.
        child->graph = &graph;
    }
    // Confirm on the item at the time, which the graph cursor presets and OK takes.
    void Confirm(I_DB_TreeItem* item, double time) {
        ASSERT_TRUE(tree->SelectItem(item));
        graph.hasCursor = true;
        graph.cursorTime = time;
        double preset = 0;
        // The step holds a reference to preset, so preset is declared before the driver. It reads
        // m_Time before pressing OK, which makes it the time the dialog opened with.
        ModalSteps driver({[&preset](QWidget* modal) {
                              auto* dlg = dynamic_cast<OneParamDateTime*>(modal);
                              ASSERT_NE(dlg, nullptr);
                              preset = dlg->m_Time;
                              PressOk(modal);
                          }},
                          nullptr);
        child->RunCmdHandler(33897, 0);
        // Tells a dialog that never opened apart from one with a wrong preset; without it both
        // would only show as a time mismatch.
        ASSERT_EQ(driver.done, 1u);
        EXPECT_DOUBLE_EQ(preset, time);
    }
    void RunOnItem(uint32_t id, I_DB_TreeItem* item) {
        ASSERT_TRUE(tree->SelectItem(item));
        child->RunCmdHandler(id, 0);
    }
    // Looks each cell up again by id and kind. A cell missing from the file gives -1, which can't
    // be mistaken for 0, the time of an unconfirmed cell.
    static std::vector<double> ConfirmTimes(const Reopened& again, std::initializer_list<CDataCell*> cells) {
        std::vector<double> times;
        for (CDataCell* cell : cells)
            times.push_back(again.Item(cell) ? again.Item(cell)->GetConfirmTime() : -1);
        return times;
    }
    // A branch that isn't found and a failed read give the same empty list as a branch without
    // notes.
    static QStringList NoteTexts(const Reopened& again, CBranch* branch) {
        std::vector<TreeNoteRec> notes;
        QStringList texts;
        auto* item = again.Item<CBranch>(branch);
        if (item && again.db->ReadTreeNotes(item, notes))
            for (const TreeNoteRec& note : notes)
                texts << note.text;
        return texts;
    }
    TestGraph graph;
};

TEST_F(DbConfirmTest, APointConfirmsItsCellsWithOneNoteAndACellNotesOnItsParent) {
    const double first = At(3600);
    Confirm(plant.p1H, first);
    {
        Reopened again(plant.path);
        // The round brackets matter: they build four copies of the time, where braces would build
        // the two values 4 and first.
        EXPECT_EQ(ConfirmTimes(again, {plant.overall, plant.spec1H, plant.wave, plant.record}),
                  (std::vector<double>(4, first)));
        // The orbit cell lies outside the selected point, so its time must still be 0.
        EXPECT_EQ(ConfirmTimes(again, {plant.orbit}), (std::vector<double>{0}));
        // Comparing the whole list shows that four confirmed cells left a single note, not one
        // each.
        EXPECT_EQ(NoteTexts(again, plant.p1H),
                  QStringList{QStringLiteral("Confirmed value ") + FormatMsTime(first, true)});
    }
    EXPECT_GT(child->activePageReloads, 0);

    const double second = At(7200);
    Confirm(plant.overall, second);
    Reopened again(plant.path);
    // Confirming one cell moves only that cell: overall takes the second time while spec1H, in the
    // same point, keeps the first.
    EXPECT_EQ(ConfirmTimes(again, {plant.overall, plant.spec1H}), (std::vector<double>{second, first}));
    const QStringList notes = NoteTexts(again, plant.p1H);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[1],
              QStringLiteral("Confirmed value %1 in Data Cell Overall").arg(FormatMsTime(second, true)));
}

TEST_F(DbConfirmTest, ConfirmTwiceThenUndoBringsTheFirstTimeBack) {
    Confirm(plant.pump, At(3600));
    Confirm(plant.pump, At(7200));
    RunOnItem(33901, plant.pump);
    {
        Reopened again(plant.path);
        // The undo goes back one step for every cell checked under the pump: 7200 was current and
        // 3600 is back.
        EXPECT_EQ(ConfirmTimes(again, {plant.overall, plant.wave, plant.orbit, plant.bump}),
                  (std::vector<double>(4, At(3600))));
        EXPECT_EQ(NoteTexts(again, plant.pump).last(), QStringLiteral("Undo Confirmation"));
    }
    // On a cell the undo works on every cell of its parent branch.
    RunOnItem(33901, plant.orbit);
    Reopened again(plant.path);
    // These two cells have now been undone twice: 7200 became 3600, then 7200 again. A second undo
    // thus returns to the later time instead of going further back.
    EXPECT_EQ(ConfirmTimes(again, {plant.orbit, plant.spec2V}), (std::vector<double>(2, At(7200))));
    EXPECT_EQ(ConfirmTimes(again, {plant.overall}), (std::vector<double>{At(3600)}));
}

TEST_F(DbConfirmTest, RemoveConfirmationSetsZeroAndEvaluatesAgain) {
    Confirm(plant.p1H, At(3600));
    // A severity that no evaluation of these limit-free values gives.
    plant.overall->SetSeverityId(plant.Level(3));
    // Stores the severity in the file, so that the last check can only pass if the command
    // evaluated the cell again and saved the result.
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    RunOnItem(33899, plant.p1H);
    Reopened again(plant.path);
    EXPECT_EQ(ConfirmTimes(again, {plant.overall, plant.spec1H, plant.wave, plant.record}),
              (std::vector<double>(4, 0.0)));
    EXPECT_EQ(NoteTexts(again, plant.p1H).last(), QStringLiteral("Confirmation was removed"));
    // Only a change is required; which severity the evaluation gives is left open.
    EXPECT_NE(again.Item(plant.overall)->GetSeverityId(), plant.Level(3));
}

TEST_F(DbConfirmTest, TheCommonChecksRefuseWithTheirMessages) {
    struct Case {
        uint32_t id;
        std::vector<I_DB_TreeItem*> selection;
        bool viewOnlyUser;
        QString text;
    };
    // Each row breaks one condition: the rights of the user, an empty selection, and a selection
    // of two items.
    const std::vector<Case> cases{
        {33897, {plant.p1H}, true, QStringLiteral("Access denied! Insufficient access rights.")},
        {33899, {}, false, QStringLiteral("Tree item not selected")},
        {33901, {plant.p1H, plant.p2V}, false, QStringLiteral("Select one tree item")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Accounts are on only for the first row, so the other rows get past the rights and reach
        // the selection checks.
        g_UserAccounts.SetAccountsOn(c.viewOnlyUser);
        if (c.viewOnlyUser)
            g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
        tree->SelectItems(c.selection);
        BoxSeen box;
        // Set up before the command runs, because the message box holds RunCmdHandler until it is
        // answered.
        AnswerNextBox(box, nullptr);
        child->RunCmdHandler(c.id, 0);
        EXPECT_EQ(box.text, c.text);
    }
    // The accounts are global, so they are switched off again for the tests that follow.
    g_UserAccounts.SetAccountsOn(false);
    Reopened again(plant.path);
    EXPECT_TRUE(NoteTexts(again, plant.p1H).isEmpty());
}

} // namespace
