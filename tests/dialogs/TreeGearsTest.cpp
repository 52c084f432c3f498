// The Gears tab of the tree-item dialog on a real plant file: stages added and edited in
// place, the ratios handed to the speed page, and the stage bearings dialog with its library
// chooser; what OK stores is read back after reopening.
#include "tests/dialogs/TreeBearingsTestSupport.h"

#include "controls/FloatingEditors.h"
#include "dialogs/tree/TreeBearings.h"
#include "dialogs/tree/TreeGears.h"
#include "dialogs/tree/TreeSpeedDlg.h"
#include "model/tree/TreeXml.h"

#include <QHeaderView>
#include <QMutexLocker>
#include <QPushButton>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDOK;

namespace {

// One gearbox stage in plain values, used both to write a stage and to compare what was read back.
// A ratio of 0 means none is given, so the teeth decide: 20 and 40 make 0.5. With a ratio of 3 the
// same teeth no longer count.
struct StageDef {
    int32_t in = 0;
    int32_t out = 0;
    double ratio = 0;
    std::vector<BearingRec> input;
    std::vector<BearingRec> output;
};

class TreeGearsTest : public TreeBearingsFixture {
protected:
    // Replaces all stages of the named branch and writes the branch to the file, so it has to run
    // before the dialog is opened on that branch.
    void StoreStages(const char* name, const std::vector<StageDef>& defs) {
        CBranch* b = B(name);
        ASSERT_NE(b, nullptr);
        XmlGearbox* box = b->GetParams()->Gearbox;
        box->Stages.RemoveAll();
        for (const StageDef& def : defs) {
            auto* stage = new XmlGearboxStage;
            stage->T_In = def.in;
            stage->T_Out = def.out;
            stage->UserRatio = def.ratio;
            // With no bearings the shaft's text stays as a new stage has it; no empty list is
            // written.
            if (!def.input.empty())
                stage->B_In = WriteBearingListJson(def.input);
            if (!def.output.empty())
                stage->B_Out = WriteBearingListJson(def.output);
            box->Stages.Add(stage);
        }
        ASSERT_TRUE(m_Db->StoreBranch(b));
    }
    // The stored stages of the item, after reopening.
    std::vector<StageDef> StoredStages(const char* name) {
        // Reopening first makes the values come from the file and not from the tree in memory.
        // Branch pointers fetched earlier belong to the closed tree, so callers ask B() again
        // afterwards.
        Reopen();
        std::vector<StageDef> out;
        const auto& stages = B(name)->GetParams()->Gearbox->Stages;
        // The lock is held for the whole walk over the list; the result holds copies, which stay
        // usable after the tree is closed again.
        QMutexLocker lock(&stages.GetLock());
        for (int i = 0; i < stages.GetCount(); ++i) {
            const XmlGearboxStage* s = stages.GetAt(i);
            out.push_back({s->T_In, s->T_Out, s->UserRatio, ReadBearingListJson(s->B_In, true),
                           ReadBearingListJson(s->B_Out, false)});
        }
        return out;
    }
};

CTreeGears* GearsPage(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Gears"));
    EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPage(), dlg.GetGearsPage());
    return dlg.GetGearsPage();
}

// Types into the open in-place editor and presses Enter; returns once it is closed.
void TypeIntoEditor(CTreeGears* page, const QString& text) {
    // The editor must be open already. A text that is refused raises a message box during the key
    // press, so a caller expecting one sets its answer before calling this.
    CFloatingEdit* editor = page->GetEditor();
    ASSERT_NE(editor, nullptr);
    QWidget* window = page->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The wait asks the page again and leaves the held editor pointer alone, since closing may
    // have ended that object's life.
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->GetEditor() == nullptr; }, 3000));
}

// Double-clicks the cell, as the user opens its editor.
void TreeGearsDoubleClickCell(QTreeWidget* list, int row, int column) {
    // The row gives the height and the header section the horizontal middle, both in viewport
    // coordinates: a section starting at 100 and 60 wide is clicked at 130.
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    const int x = list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) / 2;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
}

} // namespace

TEST_F(TreeGearsTest, ANewStageShowsItsDefaultsWithTheInputTeethOpenForEditing) {
    QStringList row;
    int editColumn = -1;
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        CTreeGears* page = GearsPage(dlg);
        Click(page, CTreeGears::IDC_ADD);
        row = RowTexts(page->GetList(), 0);
        editColumn = page->GetEditor() ? page->GetEditColumn() : -1;
        dlg.reject();
    });
    // Both ratio columns show 11 / 23 = 0.478 at the three decimals the fixture sets; the second
    // equals the first because there is no earlier stage to multiply with.
    EXPECT_EQ(row, (QStringList{"1", "11", "23", "0.478", "0.478", "Not Defined", "Not Defined"}));
    EXPECT_EQ(editColumn, 1);
}

TEST_F(TreeGearsTest, TeethAndGivenRatiosGiveTheSpeedsAndTheSpeedPageTheProduct) {
    // Both stages have the same teeth, so only the given 3.0 sets the second apart: 20 / 40 = 0.5
    // after the first stage, 0.5 x 3 = 1.5 after the second.
    StoreStages("Side", {{20, 40, 0, {}, {}}, {20, 40, 3.0, {}, {}}});
    QStringList first, second;
    double speedPageRatio = 0;
    bool gotRatio = false;
    double ratio = 0;
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        CTreeGears* page = GearsPage(dlg);
        first = RowTexts(page->GetList(), 0);
        second = RowTexts(page->GetList(), 1);
        speedPageRatio = dlg.GetSpeedPage()->GetGearRatio().ratio;
        // The index names the last stage that counts, from zero, so 0 leaves the second stage's
        // factor of 3 out.
        gotRatio = page->GetSpeedRatio(ratio, 0);
        SavePicture(&dlg, QStringLiteral("tree-gears"), true);
        PressOk(dlg);
    });
    EXPECT_EQ(first, (QStringList{"1", "20", "40", "0.5", "0.5", "Not Defined", "Not Defined"}));
    EXPECT_EQ(second.mid(1, 4), (QStringList{"--", "--", "3", "1.5"}));
    EXPECT_DOUBLE_EQ(speedPageRatio, 1.5);
    EXPECT_TRUE(gotRatio);
    EXPECT_DOUBLE_EQ(ratio, 0.5); // the first stage only
}

TEST_F(TreeGearsTest, TeethOfAtLeastTwoAreTakenAndClearTheGivenRatioOtherTextsAreRefused) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"2", true}, {"1", false}, {"ten", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Stored anew for each case, because OK in the accepted case has already changed the stage
        // in the file.
        StoreStages("Side", {{20, 40, 3.0, {}, {}}});
        BoxSeen box;
        Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
            CTreeGears* page = GearsPage(dlg);
            TreeGearsDoubleClickCell(page->GetList(), 0, 2);
            EXPECT_EQ(page->GetEditColumn(), 2);
            modaltest::AnswerNextBox(box, &dlg);
            TypeIntoEditor(page, QString::fromLatin1(c.typed));
            PressOk(dlg);
        });
        const std::vector<StageDef> stored = StoredStages("Side");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(box.shown, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(stored[0].out, 2);
            EXPECT_EQ(stored[0].ratio, 0.0);
        } else {
            EXPECT_EQ(box.text, QStringLiteral("'%1' is not a valid number(>2)").arg(c.typed));
            EXPECT_EQ(box.caption, QStringLiteral("Error"));
            EXPECT_EQ(stored[0].out, 40);
            EXPECT_EQ(stored[0].ratio, 3.0);
        }
    }
}

TEST_F(TreeGearsTest, ShaftSummariesAndTheStageBearingsDialogWithItsRingAndLibrary) {
    StoreStages("Side", {{20,
                          40,
                          0,
                          {Geometry("X-one", 9, 10, 50, 0, 0)},
                          {Geometry("Y1", 9, 10, 50, 0), Geometry("Y2", 9, 10, 50, 0),
                           Geometry("Y3", 9, 10, 50, 0)}}});
    // Same name as the bearing on the input shaft but other geometry (12 and 60 against 9 and 50).
    // It is still left out when the library is added, so the name decides, and the shaft's own
    // values stay.
    m_Reader.library.push_back(Geometry("X-one", 12, 10, 60, 0));
    QStringList summaries, summariesAfter;
    QString caption;
    QStringList afterRing, afterAdd;
    MenuSeen menu;
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        CTreeGears* page = GearsPage(dlg);
        summaries = RowTexts(page->GetList(), 0).mid(5);
        // The rule is set before the click on Input, because that click returns only when the
        // stage bearings dialog has closed. The library chooser inside it is handled the same way,
        // one level deeper.
        modaltest::WhenModal(
            [&](QWidget* modal) {
                auto* shaft = dynamic_cast<CTreeGear_Bearings*>(modal);
                ASSERT_NE(shaft, nullptr);
                caption = shaft->windowTitle();
                CListColourSetCtrl* list = shaft->GetList();
                SelectListRow(list, 0);
                menu = RunContextMenu(list, 0, {"Outer"});
                afterRing = RowTexts(list, 0);
                modaltest::WhenModal(
                    [](QWidget* chooserWindow) {
                        auto* chooser = dynamic_cast<BearingImportDlg*>(chooserWindow);
                        ASSERT_NE(chooser, nullptr);
                        SelectListRow(chooser->GetList(), -1);
                        SavePicture(chooser, QStringLiteral("tree-gears-library-chooser"));
                        modaltest::PressOk(chooser);
                    },
                    shaft);
                Click(shaft, CTreeGear_Bearings::IDC_ADD);
                afterAdd = Column(list, 0);
                SavePicture(shaft, QStringLiteral("tree-gears-stage-bearings"));
                modaltest::PressOk(shaft);
            },
            &dlg);
        SelectListRow(page->GetList(), 0);
        Click(page, CTreeGears::IDC_INPUT);
        summariesAfter = RowTexts(page->GetList(), 0).mid(5);
        PressOk(dlg);
    });
    // A single bearing is shown by its name, several by their number.
    EXPECT_EQ(summaries, (QStringList{"X-one", "[3] Bearings"}));
    EXPECT_EQ(caption, QStringLiteral("Side Stage:1 Input"));
    EXPECT_EQ(menu.items, (QStringList{"Inner [x]", "Outer"}));
    // The factors follow from 9, 10 and 50 at angle 0: (1 - 10/50) / 2 = 0.4, 50/10 / 2 x (1 -
    // 0.04) = 2.4, 9 x 0.4 = 3.6 and 9 x 0.6 = 5.4.
    EXPECT_EQ(afterRing, (QStringList{"X-one", "9", "10", "50", "0.0", "0.4", "2.4", "3.6", "5.4", "Outer"}));
    // The library's "X-one" is the shaft's already; its coefficient bearing shows stars.
    EXPECT_EQ(afterAdd, (QStringList{"X-one", "L-6205", "L-6310", "L-Coeff"}));
    EXPECT_EQ(summariesAfter, (QStringList{"[4] Bearings", "[3] Bearings"}));
    const std::vector<StageDef> stored = StoredStages("Side");
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].input.size(), 4u);
    EXPECT_EQ(stored[0].input[0].NB, 9);
    EXPECT_EQ(stored[0].input[0].Fixed, 1);
    EXPECT_EQ(stored[0].input[3].Ver & 1, 1);
}

TEST_F(TreeGearsTest, WithoutStagesNoRatioAndCancelLeavesTheStoredGearbox) {
    bool got = true;
    double ratio = 0;
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        got = GearsPage(dlg)->GetSpeedRatio(ratio, 999);
        dlg.reject();
    });
    EXPECT_FALSE(got);
    // The ratio starts at 0 here, so the 1.0 shows that the call writes a neutral factor even when
    // it returns false.
    EXPECT_EQ(ratio, 1.0);

    StoreStages("Side", {{20, 40, 0, {}, {}}, {30, 10, 0, {}, {}}});
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        CTreeGears* page = GearsPage(dlg);
        SelectListRow(page->GetList(), 0);
        Click(page, CTreeGears::IDC_REMOVE);
        EXPECT_EQ(page->GetList()->topLevelItemCount(), 1);
        Click(page, CTreeGears::IDC_ADD);
        dlg.reject();
    });
    const std::vector<StageDef> stored = StoredStages("Side");
    ASSERT_EQ(stored.size(), 2u);
    // The count alone would prove little, as one stage removed and one added also leaves two. Had
    // the edits been stored, the second stage would be the new one with 11 input teeth.
    EXPECT_EQ(stored[1].in, 30);
}

// Two separate conditions: for several items the page is not created at all, while for a machine
// it exists but has no tab. The bearings tab is present in all four cases.
TEST_F(TreeGearsTest, TheTabIsForASingleItemThatIsNoMachine) {
    struct Case {
        std::vector<const char*> items;
        bool made;
        bool shown;
    };
    const Case cases[] = {{{"Side"}, true, true},
                          {{"P1"}, true, true},
                          {{"Fan"}, true, false},
                          {{"Side", "Hall"}, false, false}};
    for (const Case& c : cases) {
        // Only the first name is traced, so the first and the last case both report "Side".
        SCOPED_TRACE(c.items.front());
        std::vector<CBranch*> items;
        for (const char* name : c.items)
            items.push_back(B(name));
        bool made = false, shown = false, bearings = false;
        Run(items, 0, [&](CTreeDlg& dlg) {
            made = dlg.GetGearsPage() != nullptr;
            // The tab is asked about only when the page exists, so a null page counts as not
            // shown.
            shown = made && dlg.GetTabCtrl()->HasPage(dlg.GetGearsPage());
            bearings = dlg.GetBearingsPage() && dlg.GetTabCtrl()->HasPage(dlg.GetBearingsPage());
            dlg.reject();
        });
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(bearings);
    }
}
