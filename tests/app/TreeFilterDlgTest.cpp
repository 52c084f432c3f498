// The tree filter's window over the fixture plant in a database window of a shown frame:
// opening with its search root and lists, Filter, Select and Turn Off through the buttons,
// the empty search with its status line and box, the saved filters stored in the file, and
// closing with the selection of the moment of opening.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/tree/TreeFilter.h"
#include "controls/ColorPickerCB.h"
#include "controls/DlgItemUtils.h"
#include "core/texts/StrCommon.h"
#include "database/DbXmlBlobs.h"
#include "database/Route.h"
#include "platform/ui/Dc.h"
#include "platform/ui/RibbonElement.h"
#include "support/GroupFramePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <set>

namespace {

using modaltest::BoxSeen;
using modaltest::ModalSteps;
using Items = std::set<I_DB_TreeItem*>;
using platform::ui::RibbonElement;

// Each test gets a tree in a shown frame from the base class and one TreeFilter on that tree. The
// tests work the window through its own controls, then compare the tree's rows and selection, the
// filter's members and the rows stored in the database file.
class TreeFilterDlgTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    // The order matters: the base class supplies the tree that the filter is built on, and the
    // flags get known values before the filter exists. The tree is expanded last, so that a
    // missing row later means hidden by the filter and not merely collapsed.
    void SetUp() override {
        TreeWindowTest::SetUp();
        ResetFlags();
        filter = std::make_unique<TreeFilter>(tree);
        ExpandAll();
    }
    // The filter goes first, while the tree and frame it works on still exist. The flags are put
    // back because they are globals and would carry their values into the next test of the same
    // process.
    void TearDown() override {
        filter.reset();
        ResetFlags();
        TreeWindowTest::TearDown();
    }
    // The values a test may count on at its start: letter case ignored, the opening selection not
    // kept, and the box after an empty search shown.
    static void ResetFlags() {
        g_bFilterCaseSensitive = 0;
        g_bKeepItem = 0;
        g_bShowNothingFoundBox = 1;
    }

    // A failed ASSERT in a helper leaves the helper only, so the calling test runs on with a
    // window that is not open.
    void Open() {
        ASSERT_TRUE(filter->ShowFilterDialog(tree));
        ASSERT_TRUE(filter->IsDialogOpen());
    }
    // The close button is clicked instead of calling a method, so that what the window does on
    // closing runs too, such as putting back a kept selection.
    void Close() {
        QTest::mouseClick(filter->m_btnClose, Qt::LeftButton);
        EXPECT_FALSE(filter->IsDialogOpen());
    }
    // The old text is selected first, so the first key replaces it. An empty text has no keys to
    // send and would leave the old one standing, hence the Delete key.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // An entry picked as the user picks it.
    static void Choose(QComboBox* combo, int index) {
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user. It is emitted by hand so that slots connected to it run as well.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The saved filter of that name selected alone, as a click selects it.
    void SelectSaved(const QStringList& names) {
        // Selecting a row also makes the window load that filter into its controls, so anything a
        // test wants to type must come after this call. A name that is not in the list is passed
        // over without a failure.
        QListWidget* list = filter->m_lbSavedFilters;
        list->clearSelection();
        for (int row = 0; row < list->count(); ++row)
            if (names.contains(list->item(row)->text()))
                list->item(row)->setSelected(true);
    }
    // The names come in row order, so comparing them with a list checks the sorting as well as the
    // content.
    QStringList SavedNames() const {
        QStringList out;
        for (int row = 0; row < filter->m_lbSavedFilters->count(); ++row)
            out << filter->m_lbSavedFilters->item(row)->text();
        return out;
    }
    // A filter stored before the window opens.
    int32_t StoreFilter(const QString& name, const QString& treeText, const QString& route = {}) {
        TreeFilterRec rec;
        rec.Name = name;
        rec.Params = std::make_unique<TreeFilterParams>();
        rec.Params->csTreeItemText = treeText;
        rec.Params->csRoute = route;
        rec.Params->nDatacellSeveritySeverity = 0;
        EXPECT_TRUE(plant.db->SaveTreeFilter(rec));
        // The id is read after the save, so a test can compare it with the id found in the file
        // later.
        return rec.Id;
    }
    CRoute* AddRoute(const QString& name, CDataCell* cell) {
        std::unique_ptr<CRoute> route = CreateNewRoute(plant.db.get(), name);
        EXPECT_TRUE(route->AddItem(cell));
        EXPECT_TRUE(route->Save());
        // The route must outlive this helper, since the list of the window and RemoveRoute still
        // work with it. The unique_ptr therefore gives it up once it is saved.
        return route.release();
    }
    // A set makes the comparison independent of the selection's order. A test that cares about the
    // order uses Selected() directly.
    Items SelectedSet() const {
        const std::vector<I_DB_TreeItem*> items = Selected();
        return Items(items.begin(), items.end());
    }
    // A negative row means that the item has no row, which is the case below a collapsed parent as
    // well as after filtering. The check therefore speaks about the filter only while the tree is
    // expanded.
    bool HasRow(const I_TreeItem* item) const { return tree->RowOfItem(item) >= 0; }

    // Held by pointer so that SetUp can build it after the tree exists and TearDown can destroy it
    // before the tree goes.
    std::unique_ptr<TreeFilter> filter;
};

TEST_F(TreeFilterDlgTest, OpeningTakesTheFirstSelectedItemAsRootAndFillsTheLists) {
    AddRoute(QStringLiteral("Tour"), plant.overall);
    // The fan is passed first, yet the title below names the pump. The search root thus follows
    // the order in which the selection is read back, not the order of this call.
    tree->SelectItemList({plant.fan, plant.pump}, false);
    const std::vector<I_DB_TreeItem*> order = Selected();
    ASSERT_EQ(order.size(), 2u);
    Open();
    EXPECT_EQ(filter->GetSearchRoot(), order.front());
    EXPECT_EQ(filter->windowTitle(), QStringLiteral("Tree Filter - [Plant\\North\\Pump]"));
    EXPECT_FALSE(filter->ShowFilterDialog(tree)) << "open already";

    // Centred over the frame.
    const QPoint centre = frame.frameGeometry().center();
    // Two pixels of play absorb the rounding when widths and heights are halved.
    EXPECT_NEAR(filter->frameGeometry().center().x(), centre.x(), 2);
    EXPECT_NEAR(filter->frameGeometry().center().y(), centre.y(), 2);

    EXPECT_EQ(filter->m_cbCellType->count(), 24);
    EXPECT_EQ(filter->m_cbCellType->itemText(12), QStringLiteral("Amplitude&Phase (ap)"));
    const std::vector<SeverityRec> levels = plant.db->GetSeverityLevels();
    // The extra entry is "< None >" at index 0, so a level at position i of the vector sits at
    // index i + 1. Index 2 therefore means levels[1], as checked further down.
    ASSERT_EQ(filter->m_cbSeverity->count(), int(levels.size()) + 1);
    EXPECT_EQ(filter->m_cbSeverity->itemText(0), QStringLiteral("< None >"));
    EXPECT_EQ(filter->m_cbSeverity->GetItemColour(0), COLORREF(0xFFFFFF));
    EXPECT_EQ(filter->m_cbSeverity->itemText(1), levels.front().Name);
    EXPECT_EQ(filter->m_cbSeverity->currentIndex(), 0);
    ASSERT_EQ(filter->m_cbRoute->count(), 2);
    EXPECT_EQ(filter->m_cbRoute->itemText(0), QStringLiteral("< None >"));
    EXPECT_EQ(filter->m_cbRoute->itemText(1), QStringLiteral("Tour"));
    EXPECT_EQ(filter->m_cbRoute->currentIndex(), 0);
    EXPECT_FALSE(filter->m_lblStatus->isVisible());
    EXPECT_FALSE(filter->m_btnFilter->isEnabled());
    EXPECT_FALSE(filter->m_btnTurnOff->isEnabled());
    EXPECT_FALSE(filter->m_dtFromDate->isEnabled());
    EXPECT_NEAR(GetDateTimePickersMs(filter->m_dtToDate, filter->m_dtToTime), DefaultRangeEndMs(), 1000.0);

    // The severity, route and type choices enable Filter and Select.
    struct Pick {
        QComboBox* combo;
        int index;
        bool enabled;
    };
    // The order of the entries matters, because the choices add up. Severity 2 enables the buttons
    // and 0 disables them again, the route does the same with 1 and 0, and the type stays chosen
    // at the end. A false would fail if an earlier choice were still in force.
    const Pick picks[] = {
        {filter->m_cbSeverity, 2, true}, {filter->m_cbSeverity, 0, false}, {filter->m_cbRoute, 1, true},
        {filter->m_cbRoute, 0, false},   {filter->m_cbCellType, 5, true},
    };
    for (const Pick& pick : picks) {
        Choose(pick.combo, pick.index);
        EXPECT_EQ(filter->m_btnFilter->isEnabled(), pick.enabled) << pick.combo->objectName().toStdString();
        EXPECT_EQ(filter->m_btnSelect->isEnabled(), pick.enabled);
    }
    // The loop's last severity choice was index 0, so the id is back at -1, the value for no
    // severity criterion.
    EXPECT_EQ(filter->m_nSeverityId, -1);
    Choose(filter->m_cbSeverity, 2);
    EXPECT_EQ(filter->m_nSeverityId, levels[1].Id);
    Choose(filter->m_cbSeverity, 0);
    // The type chosen last in the loop is still in the box. It is emptied so that the next
    // openings do not start with a leftover criterion, since closing keeps what the controls hold.
    filter->m_cbCellType->setEditText(QString());
    Close();

    // Nothing selected: the old root stays while it resolves, else the tree's root.
    tree->ClearSelection();
    Open();
    EXPECT_EQ(filter->GetSearchRoot(), order.front());
    Close();
    // The root is remembered by id. An id that belongs to no item cannot be resolved, which forces
    // the fall back to the root of the tree.
    filter->m_SearchRoot.id = 987654;
    Open();
    EXPECT_EQ(filter->GetSearchRoot(), plant.root);
    EXPECT_EQ(filter->windowTitle(), QStringLiteral("Tree Filter - [Plant]"));
    Close();
}

TEST_F(TreeFilterDlgTest, ReopeningShowsTheChoicesAndAKeptSelectionStartsAtTheRoot) {
    AddRoute(QStringLiteral("Tour"), plant.overall);
    tree->SelectItemList({plant.fan}, false);
    Open();
    Choose(filter->m_cbSeverity, 2);
    Choose(filter->m_cbRoute, 1);
    modaltest::ClickIndicator(filter->m_chkKeepItem);
    Close();

    // The kept selection starts as the search root alone.
    tree->SelectItemList({plant.w1, plant.w3}, false);
    // Two items are selected at this moment. With the keep box ticked, opening narrows the
    // selection to the first one and remembers both for closing.
    Open();
    // The colour combo is drawn again: its chosen level's swatch in the window's picture.
    EXPECT_TRUE(filter->m_cbSeverity->isVisible());
    const QImage picture = filter->grab().toImage();
    const QRect combo = filter->m_cbSeverity->geometry();
    // The pixel is taken an eighth of the way into the combo at half height, where the colour
    // swatch lies and not the level's name.
    EXPECT_EQ(QColor(picture.pixel(combo.left() + combo.width() / 8, combo.center().y())),
              platform::ui::ColorFromRef(filter->m_cbSeverity->GetItemColour(2)));
    treetest::SaveArtefact(filter.get(), QStringLiteral("tree-filter-reopened"));
    EXPECT_EQ(filter->m_cbSeverity->currentIndex(), 2);
    EXPECT_EQ(filter->m_cbRoute->currentText(), QStringLiteral("Tour"));
    EXPECT_TRUE(filter->m_chkKeepItem->isChecked());
    EXPECT_EQ(filter->GetSearchRoot(), plant.w1);
    EXPECT_EQ(SelectedSet(), Items{plant.w1});
    Close();
    EXPECT_EQ(SelectedSet(), (Items{plant.w1, plant.w3})) << "the selection of the moment of opening";
}

// Each group's first control, a find field, the route list or a date picker, lies inside the
// frame its group draws, clear of the frame's top line.
TEST_F(TreeFilterDlgTest, EachGroupsFirstControlLiesInsideItsFrame) {
    AddRoute(QStringLiteral("Tour"), plant.overall);
    Open();
    const QImage picture = filter->grab().toImage();
    treetest::SaveArtefact(filter.get(), QStringLiteral("tree-filter-groups"));
    for (const int id : {1320, 1321, 1325, 2250}) {
        // The group boxes carry their control number as object name, so the number is turned into
        // text to find them.
        auto* box = filter->findChild<QGroupBox*>(QString::number(id));
        ASSERT_NE(box, nullptr) << id;
        grouptest::ExpectFirstControlInsideFrame(picture, filter.get(), box);
    }
    Close();
}

TEST_F(TreeFilterDlgTest, OnlyThePointButtonSelectsThePointsInBothModes) {
    // The six point branches of the plant. Machines such as the pump and the fan are left out, so
    // the comparison fails if the node type is ignored.
    const Items points{plant.p1H, plant.p2V, plant.hit, plant.w1, plant.w3, plant.pP1};
    tree->ClearSelection();
    Open();
    modaltest::ClickIndicator(filter->m_rbNodePoint);
    EXPECT_TRUE(filter->m_rbNodePoint->isChecked());
    EXPECT_TRUE(filter->m_btnFilter->isEnabled());
    EXPECT_TRUE(filter->m_btnSelect->isEnabled());

    Click(filter->m_btnSelect);
    EXPECT_EQ(SelectedSet(), points);
    EXPECT_FALSE(filter->IsFilterOn());
    EXPECT_FALSE(filter->m_lblStatus->isVisible()) << "the quick selection counts nothing";

    // The selection is emptied between the two buttons. Otherwise the points left by Select would
    // satisfy the check after Filter even if Filter selected nothing.
    tree->ClearSelection();
    Click(filter->m_btnFilter);
    EXPECT_EQ(SelectedSet(), points);
    EXPECT_TRUE(filter->IsFilterOn());
    EXPECT_TRUE(filter->m_btnTurnOff->isEnabled());
    // The casts give both cells the same base pointer type, without which the braced list has no
    // single element type. The cells are not points, so they would lose their rows if this search
    // hid what it did not match.
    for (I_DB_TreeItem* cell : {(I_DB_TreeItem*)plant.overall, (I_DB_TreeItem*)plant.specP1})
        EXPECT_TRUE(HasRow(cell)) << "nothing hidden";
    // The frame's filter menu offers Turn Off Filter.
    RibbonElement* menu = frame.GetRibbonPointers().filter;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetSubItemCount(), 1);
    EXPECT_EQ(menu->GetSubItem(0)->GetID(), 34142u);
    Close();
}

TEST_F(TreeFilterDlgTest, FilterHidesTheRestAndTurnOffShowsItAgain) {
    tree->ClearSelection();
    Open();
    Type(filter->m_edTreeItemText, QStringLiteral("pump"));
    EXPECT_TRUE(filter->m_btnFilter->isEnabled());
    Click(filter->m_btnFilter);
    EXPECT_TRUE(filter->IsFilterOn());
    EXPECT_TRUE(HasRow(plant.pump));
    // The north branch does not hold the text itself. It keeps its row because it is the parent of
    // a match, which could not be shown without it.
    EXPECT_TRUE(HasRow(plant.north));
    EXPECT_FALSE(HasRow(plant.fan));
    // Nothing below the south branch of this plant is named after a pump, so the whole branch
    // goes.
    EXPECT_FALSE(HasRow(plant.south));
    EXPECT_FALSE(filter->m_lblStatus->isVisible());
    treetest::SaveArtefact(filter.get(), QStringLiteral("tree-filter-pump"));

    Click(filter->m_btnTurnOff);
    EXPECT_FALSE(filter->IsFilterOn());
    EXPECT_FALSE(filter->m_btnTurnOff->isEnabled());
    // Expanding again rules out collapsed parents, so a row missing after this could only be one
    // that is still hidden.
    ExpandAll();
    EXPECT_TRUE(HasRow(plant.fan));
    EXPECT_TRUE(HasRow(plant.pP1));
    EXPECT_EQ(filter->m_edTreeItemText->text(), QStringLiteral("pump")) << "the criteria stay";
    EXPECT_EQ(frame.GetRibbonPointers().filter->GetSubItemCount(), 0);
    Close();
}

TEST_F(TreeFilterDlgTest, EnterRunsFilterOnlyWhileItIsEnabledAndTheWindowStays) {
    tree->ClearSelection();
    Open();
    filter->m_edTreeItemText->setFocus();
    QTest::keyClick(filter->m_edTreeItemText, Qt::Key_Return);
    EXPECT_FALSE(filter->IsFilterOn());
    // A search without a match would show the status line, so a hidden line tells that Return did
    // not start one while Filter was disabled.
    EXPECT_FALSE(filter->m_lblStatus->isVisible()) << "no search ran";
    EXPECT_TRUE(filter->IsDialogOpen());

    Type(filter->m_edTreeItemText, QStringLiteral("Fan"));
    QTest::keyClick(filter->m_edTreeItemText, Qt::Key_Return);
    EXPECT_TRUE(filter->IsFilterOn());
    EXPECT_FALSE(HasRow(plant.pump));
    EXPECT_TRUE(filter->IsDialogOpen());

    // Escape closes as Close does, keeping the criteria for the next opening.
    modaltest::ClickIndicator(filter->m_rbNodeMachine);
    QTest::keyClick(filter->m_edTreeItemText, Qt::Key_Escape);
    EXPECT_FALSE(filter->IsDialogOpen());
    // The machine button was chosen after the last search, so its value got here without another
    // search being run. The next opening fills the controls from these members.
    EXPECT_EQ(filter->m_nNodeType, TreeFilter::kNodeMachines);
    EXPECT_EQ(filter->m_strTreeItemText, QStringLiteral("Fan"));
    EXPECT_TRUE(filter->IsFilterOn()) << "closing leaves the filter on";
    Open();
    EXPECT_TRUE(filter->m_rbNodeMachine->isChecked());
    EXPECT_TRUE(filter->m_btnTurnOff->isEnabled());
    Close();
}

TEST_F(TreeFilterDlgTest, AnEmptyFilterReportsItAndForgetsTheTextsForTheNextOpening) {
    AddRoute(QStringLiteral("Tour"), plant.overall);
    StoreFilter(QStringLiteral("Pumps"), QStringLiteral("pump"));
    StoreFilter(QStringLiteral("Fans of the north"), QStringLiteral("north/fan"));
    tree->ClearSelection();
    Open();
    // No item contains this text, so the search comes out empty whatever the other criteria would
    // allow.
    Type(filter->m_edTreeItemText, QStringLiteral("zzz"));
    Type(filter->m_edDataCellText, QStringLiteral("Spec"));
    filter->m_cbCellType->setEditText(QStringLiteral("spec"));
    Choose(filter->m_cbRoute, 1);
    modaltest::ClickIndicator(filter->m_chkFrom);
    ASSERT_TRUE(filter->m_chkFrom->isChecked());
    EXPECT_TRUE(filter->m_dtFromDate->isEnabled());
    SetDateTimePickers(filter->m_dtFromDate, filter->m_dtFromTime, treetest::At(0));

    // The first empty search shows the box; "Don't show again" keeps it away.
    QString boxText;
    // The handler must be in place before the click. The box runs its own event loop inside that
    // click, so the lines after it are not reached until the box has been answered.
    modaltest::WhenModal(
        [&](QWidget* modal) {
            boxText = modal->findChild<QLabel*>(QStringLiteral("Content"))->text();
            modal->findChild<QCheckBox*>(QStringLiteral("Verification"))->setChecked(true);
            Click(modal->findChild<QPushButton*>(QString::number(platform::ui::IDOK)));
        },
        filter.get());
    Click(filter->m_btnFilter);
    EXPECT_EQ(boxText, QStringLiteral("Nothing was found!"));
    EXPECT_EQ(g_bShowNothingFoundBox, 0);
    EXPECT_FALSE(filter->IsFilterOn());
    EXPECT_TRUE(filter->m_lblStatus->isVisible());
    EXPECT_EQ(filter->m_lblStatus->text(), QStringLiteral("Not found!"));
    EXPECT_TRUE(filter->m_lblStatus->font().bold());
    EXPECT_TRUE(HasRow(plant.fan)) << "everything stays shown";
    EXPECT_EQ(filter->m_edTreeItemText->text(), QStringLiteral("zzz")) << "the controls keep their texts";

    // The status line is drawn in the window's picture: dark pixels in its rectangle.
    const QImage picture = filter->grab().toImage();
    const QRect status = filter->m_lblStatus->geometry();
    int dark = 0;
    // Only the first 100 columns are scanned, where the text begins. A pixel with a grey value
    // below 96 of 255 counts as dark, and more than 20 of them are taken as drawn text rather than
    // stray pixels.
    for (int x = status.left(); x < status.left() + 100; ++x)
        for (int y = status.top(); y <= status.bottom(); ++y)
            dark += qGray(picture.pixel(x, y)) < 96;
    EXPECT_GT(dark, 20);
    const QString screens = QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens");
    QDir().mkpath(screens);
    picture.save(screens + QStringLiteral("/tree-filter.png"));
    treetest::SaveArtefact(filter.get(), QStringLiteral("tree-filter"));

    bool shownAgain = false;
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        shownAgain = true;
        modal->close();
    });
    Click(filter->m_btnFilter);
    EXPECT_FALSE(shownAgain);
    // No box came up, so the poll is still waiting. Left alive it could catch a later modal window
    // and write to a local variable that is gone. The QPointer is null if the timer has already
    // been deleted, and deleting null does nothing.
    delete poll.data();
    Close();

    Open();
    // An empty search drops the tree text and the type text, though the controls show them until
    // the window closes. The cell text, the route and the From date are kept, as the next checks
    // show.
    EXPECT_TRUE(filter->m_edTreeItemText->text().isEmpty());
    EXPECT_TRUE(filter->m_cbCellType->currentText().isEmpty());
    EXPECT_EQ(filter->m_edDataCellText->text(), QStringLiteral("Spec"));
    EXPECT_EQ(filter->m_cbRoute->currentText(), QStringLiteral("Tour"));
    EXPECT_TRUE(filter->m_chkFrom->isChecked());
    EXPECT_EQ(GetDateTimePickersMs(filter->m_dtFromDate, filter->m_dtFromTime), treetest::At(0));
    EXPECT_FALSE(filter->m_lblStatus->isVisible());
    Close();
}

TEST_F(TreeFilterDlgTest, SelectShowsTheCountAndClosingRestoresTheOpeningSelection) {
    tree->SelectItemList({plant.p1H, plant.w1}, false);
    const Items opening{plant.p1H, plant.w1};
    Open();
    EXPECT_EQ(filter->GetSearchRoot(), plant.p1H);
    // The search covers the whole plant from its root.
    filter->m_SearchRoot.Set(tree, plant.root);
    // The root is moved after opening, because opening itself sets it from the selection and would
    // undo an earlier change. From p1H alone the four spectra could not be reached.
    modaltest::ClickIndicator(filter->m_chkKeepItem);
    EXPECT_EQ(g_bKeepItem, 1);
    Type(filter->m_edDataCellText, QStringLiteral("Spectrum"));
    Click(filter->m_btnSelect);
    EXPECT_EQ(SelectedSet(), (Items{plant.spec1H, plant.spec2V, plant.specW1, plant.specP1}));
    EXPECT_EQ(filter->m_lblStatus->text(), QStringLiteral("4 tree item(s) was selected."));
    EXPECT_FALSE(filter->IsFilterOn());
    Close();
    EXPECT_EQ(SelectedSet(), opening);

    // Without the tick the selection of the search stays.
    Open();
    // The tick is still set from the first round, because the flag behind it is global and
    // survives closing. This click therefore removes it.
    modaltest::ClickIndicator(filter->m_chkKeepItem);
    EXPECT_EQ(g_bKeepItem, 0);
    // The second opening took its root from the restored selection again, so it has to be moved
    // once more. The cell text is still "Spectrum" from the first round.
    filter->m_SearchRoot.Set(tree, plant.root);
    Click(filter->m_btnSelect);
    Close();
    EXPECT_EQ(SelectedSet(), (Items{plant.spec1H, plant.spec2V, plant.specW1, plant.specP1}));
}

TEST_F(TreeFilterDlgTest, SavingAsksBeforeOverwritingAndStoresTheCriteria) {
    StoreFilter(QStringLiteral("beta"), QStringLiteral("b"));
    const int32_t deltaId = StoreFilter(QStringLiteral("Delta"), QStringLiteral("d"));
    tree->ClearSelection();
    Open();
    // The names are sorted without regard to case. By character code the "D" (68) would come
    // before the "b" (98) and the list would start with Delta.
    EXPECT_EQ(SavedNames(), (QStringList{"beta", "Delta"}));

    // No selection: a new name is asked for, and the list shows it in name order.
    auto enterName = [](const QString& name) {
        // The name is captured by value, because the step runs later, when the parameter of the
        // outer lambda no longer exists.
        return [name](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            modaltest::PressOk(modal);
        };
    };
    {
        // The steps answer the modal windows in the order given and have to exist before the click
        // that opens the first one. The inner block ends their life before the next round, and the
        // count proves that each window really came up.
        ModalSteps steps({enterName(QStringLiteral("Alpha"))});
        Click(filter->m_btnSave);
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(SavedNames(), (QStringList{"Alpha", "beta", "Delta"}));

    // One selected: overwrite it? No, another name that exists asks again, then a free one.
    SelectSaved({QStringLiteral("beta")});
    Type(filter->m_edTreeItemText, QStringLiteral("Pump"));
    modaltest::ClickIndicator(filter->m_rbNodeMachine);
    Choose(filter->m_cbSeverity, 2);
    QStringList questions;
    QString firstPromptStart;
    auto answer = [&](QMessageBox::StandardButton role) {
        // The role is copied, as it belongs to a call that has returned by then. The questions are
        // collected by reference, so that the texts of several boxes end up in one list.
        return [&questions, role](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            questions << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->button(role)->click();
        };
    };
    {
        // One click leads through four windows: No to overwriting beta, the name Delta typed in,
        // No to overwriting Delta, and the name Gamma. Gamma is free, so it is stored without a
        // further question.
        ModalSteps steps({answer(QMessageBox::No),
                          [&](QWidget* modal) {
                              firstPromptStart = modal->findChild<QLineEdit*>()->text();
                              enterName(QStringLiteral("Delta"))(modal);
                          },
                          answer(QMessageBox::No), enterName(QStringLiteral("Gamma"))});
        Click(filter->m_btnSave);
        EXPECT_EQ(steps.done, 4u);
    }
    const QString title = g_strCommon.Title;
    EXPECT_EQ(questions,
              (QStringList{title + ": Overwrite filter 'beta'", title + ": Overwrite filter 'Delta'"}));
    // The name prompt starts with the name of the selected filter.
    EXPECT_EQ(firstPromptStart, QStringLiteral("beta"));
    EXPECT_EQ(SavedNames(), (QStringList{"Alpha", "beta", "Delta", "Gamma"}));

    // Cancel at the question stores nothing; Yes overwrites the row of that id.
    SelectSaved({QStringLiteral("Delta")});
    // The text is typed after the selection, because selecting Delta loads its stored criteria and
    // would replace whatever was typed before.
    Type(filter->m_edTreeItemText, QStringLiteral("Fan"));
    {
        ModalSteps steps({answer(QMessageBox::Cancel)});
        Click(filter->m_btnSave);
    }
    // Still the four rows Alpha, beta, Delta and Gamma: Cancel added none.
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_TreeFilter")), 4);
    SelectSaved({QStringLiteral("Delta")});
    Type(filter->m_edTreeItemText, QStringLiteral("Fan"));
    {
        ModalSteps steps({answer(QMessageBox::Yes)});
        Click(filter->m_btnSave);
        EXPECT_EQ(steps.done, 1u);
    }
    Close();

    // Read back from the file.
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_TreeFilter")), 4);
    // A second database object opens the same path, so the values compared below come from the
    // file and not from what the window or plant.db holds in memory.
    std::unique_ptr<DB_SQLite> reopened = treetest::TreePlant::Open(plant.path);
    ASSERT_NE(reopened, nullptr);
    std::vector<TreeFilterRec> stored;
    ASSERT_TRUE(reopened->ReadTreeFilters(stored));
    // The map points into the vector, which must not change while the map is used. Its size of 4
    // also shows that no two stored filters share a name.
    std::map<QString, const TreeFilterRec*> byName;
    for (const TreeFilterRec& rec : stored)
        byName[rec.Name] = &rec;
    ASSERT_EQ(byName.size(), 4u);
    const TreeFilterParams& gamma = *byName.at(QStringLiteral("Gamma"))->Params;
    EXPECT_EQ(gamma.csTreeItemText, QStringLiteral("Pump"));
    EXPECT_EQ(gamma.nTreeRadio, 1);
    EXPECT_EQ(gamma.nDatacellSeveritySeverity, 2);
    // With no route chosen, the text of the list's first entry is stored, not an empty string.
    EXPECT_EQ(gamma.csRoute, QStringLiteral("< None >"));
    EXPECT_EQ(gamma.bCaseSensitive, 0);
    const TreeFilterRec& delta = *byName.at(QStringLiteral("Delta"));
    // The same id as before shows that Yes updated the existing row instead of writing a new one.
    EXPECT_EQ(delta.Id, deltaId);
    EXPECT_EQ(delta.Params->csTreeItemText, QStringLiteral("Fan"));
    // beta was selected when "Pump" was typed, but the question was answered with No, so it keeps
    // its first text.
    EXPECT_EQ(byName.at(QStringLiteral("beta"))->Params->csTreeItemText, QStringLiteral("b"));
}

TEST_F(TreeFilterDlgTest, DeleteAsksOnceForSeveralAndWarnsWithoutASelection) {
    StoreFilter(QStringLiteral("One"), QStringLiteral("1"));
    StoreFilter(QStringLiteral("Two"), QStringLiteral("2"));
    StoreFilter(QStringLiteral("Three"), QStringLiteral("3"));
    Open();
    BoxSeen seen;
    modaltest::AnswerNextBox(seen, filter.get());
    Click(filter->m_btnDelete);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("At least one filter must be selected"));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    SelectSaved({QStringLiteral("One"), QStringLiteral("Two")});
    // The record is emptied before each round. Otherwise the text of the previous box would still
    // be there if no new box appeared.
    seen = {};
    modaltest::AnswerNextBox(seen, filter.get(), QMessageBox::No);
    Click(filter->m_btnDelete);
    EXPECT_EQ(seen.text, QStringLiteral("Do you really want to delete 2 items?"));
    EXPECT_EQ(SavedNames().size(), 3);

    // The selection is made anew, so the second round does not depend on what No left selected.
    SelectSaved({QStringLiteral("One"), QStringLiteral("Two")});
    seen = {};
    modaltest::AnswerNextBox(seen, filter.get(), QMessageBox::Yes);
    Click(filter->m_btnDelete);
    EXPECT_EQ(seen.caption, g_strCommon.Title);
    EXPECT_EQ(SavedNames(), QStringList{"Three"});
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_TreeFilter")), 1);

    // With a single filter selected the question names it, whereas two or more are only counted.
    SelectSaved({QStringLiteral("Three")});
    seen = {};
    modaltest::AnswerNextBox(seen, filter.get(), QMessageBox::Yes);
    Click(filter->m_btnDelete);
    EXPECT_EQ(seen.text, QStringLiteral("Do you really want to delete 'Three'?"));
    EXPECT_TRUE(SavedNames().isEmpty());
    Close();
}

TEST_F(TreeFilterDlgTest, LoadingKeepsAMissingRouteAndADoubleClickSelectsAndCloses) {
    CRoute* tour = AddRoute(QStringLiteral("Tour"), plant.overall);
    AddRoute(QStringLiteral("Walk"), plant.env);
    StoreFilter(QStringLiteral("Old tour"), QStringLiteral("Spectrum"), QStringLiteral("tou"));
    StoreFilter(QStringLiteral("Walk it"), QStringLiteral("W"), QStringLiteral("WALK"));
    // The route is removed before the window opens, so the list holds "< None >" and Walk alone,
    // while the stored filter still asks for "tou".
    ASSERT_TRUE(plant.db->RemoveRoute(tour));
    tree->ClearSelection();
    Open();
    ASSERT_EQ(filter->m_cbRoute->count(), 2);
    // Walk is chosen beforehand so that the check means something: loading a filter whose route is
    // missing must leave this choice as it is and not fall back to "< None >".
    Choose(filter->m_cbRoute, 1);
    SelectSaved({QStringLiteral("Old tour")});
    EXPECT_EQ(filter->m_edTreeItemText->text(), QStringLiteral("Spectrum"));
    EXPECT_EQ(filter->m_cbRoute->currentText(), QStringLiteral("Walk")) << "the route is gone";
    // Back to no route, so that Walk can come only from loading the next filter. Its stored "WALK"
    // finds the entry in spite of the different case.
    Choose(filter->m_cbRoute, 0);
    SelectSaved({QStringLiteral("Walk it")});
    EXPECT_EQ(filter->m_cbRoute->currentText(), QStringLiteral("Walk")) << "case aside, by its beginning";

    // The double click loads, selects and closes: the branches with "w" below the route's
    // machine.
    QListWidget* list = filter->m_lbSavedFilters;
    QListWidgetItem* walk = list->findItems(QStringLiteral("Walk it"), Qt::MatchExactly).front();
    list->clearSelection();
    // The click selects and loads; the list's double-click signal stands for the second click,
    // which the offscreen item view does not synthesise.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(walk).center());
    ASSERT_TRUE(walk->isSelected());
    emit list->itemDoubleClicked(walk);
    EXPECT_FALSE(filter->IsDialogOpen());
    // The stored "W" finds w1 and w3 because case is ignored. The selection survives closing
    // because the keep flag is 0.
    EXPECT_EQ(SelectedSet(), (Items{plant.w1, plant.w3}));
}

} // namespace
