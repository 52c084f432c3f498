// The data cell dialog's spectrum limits page, driven through its list, buttons and boxes:
// adding and deleting packs, switching them off, units and detection, the limit editor, what
// OK writes into the cell (read back after reopening) and the template's packs.
#include "CellBandPagesSupport.h"
#include "controls/ComboboxDtUnit.h"
#include "controls/OneParamComboDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "dialogs/cell/DataCellParams.h"
#include "graphs/dialogs/LimitTools.h"
#include "graphs/dialogs/ValueMarker.h"
#include "model/cells/CellSubType.h"

#include <QComboBox>

namespace {

using namespace cellbands_test;

// The texts of the list's rows, "x " or "- " before the name for the check box.
QStringList Rows(CellSpecAbsLimits* page) {
    // The rows come in display order, so comparing this list also checks how the page sorts its
    // packs. Column 0 carries the check box and column 1 the name; a checked pack P1 gives "x P1".
    QStringList rows;
    QTreeWidget* list = page->GetList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        rows << (item->checkState(0) == Qt::Checked ? "x " : "- ") + item->text(1);
    }
    return rows;
}

// The helpers are static and take the page or the dialog as an argument, so they keep no state
// between calls and work with whichever dialog a test has open.
class CellSpecAbsLimitsPage : public BandPagesFixture {
protected:
    // Gives -1 for no selection and for several selected rows alike, so expecting row 0 also
    // proves that exactly one row is selected.
    static int SelectedRow(CellSpecAbsLimits* page) {
        const auto selected = page->GetList()->selectedItems();
        return selected.size() == 1 ? page->GetList()->indexOfTopLevelItem(selected.front()) : -1;
    }
    // Selects with a real mouse click, so the page reacts as it does to a user. visualItemRect is
    // in viewport coordinates, which is why the click goes to the viewport and not to the list.
    // The row must exist, since the rectangle of a missing item is empty.
    static void SelectRow(CellSpecAbsLimits* page, int row) {
        QTreeWidget* list = page->GetList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center() + QPoint(20, 0));
        gridtest::Settle();
    }
    // Toggles the check state through the item, not with the mouse; the list still reports the
    // change through its own signals. A state other than Checked becomes Checked.
    static void ClickCheck(CellSpecAbsLimits* page, int row) {
        QTreeWidget* list = page->GetList();
        QTreeWidgetItem* item = list->topLevelItem(row);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        gridtest::Settle();
    }
    // Plain combo boxes need no template argument; the unit box is asked for as CComboboxDtUnit
    // because the tests call its GetUnitAt.
    template <class T = QComboBox> static T* Box(CDataCellDlg& dlg, int id) { return Item<T>(dlg, id); }
    static QStringList Texts(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Qt sends activated only when a user chooses an entry, not on setCurrentIndex, so the signal
    // is emitted by hand after the index is set. Handlers that read the current index then see the
    // new one.
    static void Pick(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
        gridtest::Settle();
    }
    // What the pack controls show: visible and enabled, for the boxes and the editor.
    struct Controls {
        // The defaulted comparison lets whole vectors of these be checked with a single EXPECT_EQ.
        bool shown, enabled;
        friend bool operator==(const Controls&, const Controls&) = default;
    };
    // The result has four entries in a fixed order: quantity, unit, detection, editor. A missing
    // widget counts as hidden and disabled, so the editor may be null while no pack is selected.
    static std::vector<Controls> PackControls(CellSpecAbsLimits* page) {
        std::vector<Controls> out;
        for (int id :
             {CellSpecAbsLimits::IDC_QUANTITY, CellSpecAbsLimits::IDC_UNIT, CellSpecAbsLimits::IDC_DETECT}) {
            QWidget* w = page->findChild<QWidget*>(QString::number(id));
            out.push_back({w && w->isVisible(), w && w->isEnabled()});
        }
        CLimitsTool2* editor = page->GetLimitEditor();
        out.push_back({editor && editor->isVisible(), editor && editor->isEnabled()});
        return out;
    }
    // The band dialog answered with its first option; its option texts.
    static QPointer<QTimer> AnswerBand(QStringList* options) {
        // Must be called before the click that opens the dialog, because that click does not
        // return until the modal dialog is closed. The list behind options has to live until then;
        // null skips reading the texts. If the box is not found, the list keeps its earlier
        // content.
        return modaltest::WhenModal([options](QWidget* modal) {
            auto* combo = modaltest::Item<QComboBox>(modal, 1400);
            if (options && combo)
                *options = Texts(combo);
            modaltest::PressOk(modal);
        });
    }
};

TEST_F(CellSpecAbsLimitsPage, AddMakesAPackForAFreeBandWithOneState) {
    // The branch's band is not one of the cell's own, yet it is offered for a pack too, after B1
    // and B2.
    GiveBranchBands(P2(), MakeBands({{"Inherited", 300, 400}}));
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"B1", 1, 2}, {"B2", 3, 4}}));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Rows(page).isEmpty());
    // With no pack selected, the three boxes and the editor are hidden as well as disabled. An
    // ignored pack differs: its controls stay visible and are only disabled.
    EXPECT_EQ(PackControls(page), std::vector<Controls>(4, Controls{false, false}));
    EXPECT_FALSE(Button(LimitsPage(*dlg), CellSpecAbsLimits::IDC_DELETE)->isEnabled());
    QStringList options;
    AnswerBand(&options);
    Click(LimitsPage(*dlg), CellSpecAbsLimits::IDC_ADD);
    EXPECT_EQ(options, QStringList({"B1", "B2", "Inherited"}));
    EXPECT_EQ(Rows(page), QStringList({"x B1"}));
    EXPECT_EQ(SelectedRow(page), 0);
    LimitsPack* pack = page->SelectedPack();
    ASSERT_NE(pack, nullptr);
    // A new pack has no limit values but already one state, because n values divide the scale into
    // n + 1 zones: 0 values leave 1 zone, 3 values make 4.
    EXPECT_TRUE(Values(*pack).empty());
    EXPECT_EQ(GetPackAlarmIds(*pack), std::vector<int32_t>({firstLevel}));
    EXPECT_EQ(PackControls(page), std::vector<Controls>(4, Controls{true, true}));
    // The band dialog offers only the bands without a pack, the first chosen at once.
    AnswerBand(&options);
    Click(LimitsPage(*dlg), CellSpecAbsLimits::IDC_ADD);
    EXPECT_EQ(options, QStringList({"B2", "Inherited"}));
    EXPECT_EQ(Rows(page), QStringList({"x B1", "x B2"}));
    PressOk(*dlg);
    // The number in brackets tells whether the page wrote: (1) here, (0) in the test where the
    // packs are unchanged.
    EXPECT_EQ(SaveLine("m_specAbsLimDlg"), "m_specAbsLimDlg (1)");
    EXPECT_EQ(page->GetLimitPacks()->limVect.GetCount(), 0); // the cell took them
    // The page pointer is used up to here and dies with the dialog. The cell is then looked up
    // again by its id, so the checks below see what was stored and not what the page held.
    dlg.reset();
    const auto packs = Packs(ReadBack(id));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->name, "B1");
    // The detection type counts from one, so 1 is the first entry of the detection box.
    EXPECT_EQ(packs[0]->detectTp, 1);
    EXPECT_EQ(packs[0]->ignore, 0);
    EXPECT_EQ(packs[0]->type, 0);
    EXPECT_TRUE(packs[0]->stateGuid.isEmpty());
    EXPECT_TRUE(k220::UnitsEqual(packs[0]->unit, k220::UnitMmPerS));
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), std::vector<int32_t>({firstLevel}));
}

TEST_F(CellSpecAbsLimitsPage, AddIsDisabledWhileEveryBandHasAPack) {
    auto bands = MakeBands({{"B1", 1, 2}, {"B2", 3, 4}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The packs are handed over as P2, P1 while the list must show P1, P2, which proves that the
    // rows are sorted by name. Both bands are taken, so Add has nothing left to offer.
    packs.push_back(MakePack("P2", bands[1]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    packs.push_back(MakePack("P1", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    EXPECT_EQ(Rows(page), QStringList({"x P1", "x P2"}));
    EXPECT_EQ(SelectedRow(page), 0);
    EXPECT_FALSE(Button(LimitsPage(*dlg), CellSpecAbsLimits::IDC_ADD)->isEnabled());
    // Deleting the last row selects the new last row and frees its band.
    SelectRow(page, 1);
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Ok);
    Click(LimitsPage(*dlg), CellSpecAbsLimits::IDC_DELETE);
    EXPECT_EQ(seen.text, "Do yout really want to delete Limits?");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(Rows(page), QStringList({"x P1"}));
    EXPECT_EQ(SelectedRow(page), 0);
    EXPECT_TRUE(Button(LimitsPage(*dlg), CellSpecAbsLimits::IDC_ADD)->isEnabled());
    // Cancel keeps the pack; deleting the only pack hides the pack's controls.
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Cancel);
    // These two deletions go through the Delete key on the list where the first used the button,
    // so both ways to the question are covered.
    QTest::keyClick(page->GetList(), Qt::Key_Delete);
    gridtest::Settle();
    EXPECT_EQ(Rows(page), QStringList({"x P1"}));
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Ok);
    QTest::keyClick(page->GetList(), Qt::Key_Delete);
    gridtest::Settle();
    EXPECT_TRUE(Rows(page).isEmpty());
    EXPECT_EQ(PackControls(page), std::vector<Controls>(4, Controls{false, false}));
    EXPECT_FALSE(Button(LimitsPage(*dlg), CellSpecAbsLimits::IDC_DELETE)->isEnabled());
}

TEST_F(CellSpecAbsLimitsPage, AnIgnoredPackIsShownOffAndCheckingItEnablesItsControls) {
    auto bands = MakeBands({{"B1", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The last argument is the pack's ignore flag. It makes the row start unchecked, shown as "-
    // P", while its two values are kept.
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {1.0, 2.0}, firstLevel, 1));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    EXPECT_EQ(Rows(page), QStringList({"- P"}));
    EXPECT_EQ(PackControls(page), std::vector<Controls>(4, Controls{true, false}));
    ClickCheck(page, 0);
    // The check box changes the page's pack at once, before OK; the read back further down proves
    // that it also reaches the cell.
    EXPECT_EQ(page->SelectedPack()->ignore, 0);
    EXPECT_EQ(PackControls(page), std::vector<Controls>(4, Controls{true, true}));
    PressOk(*dlg);
    dlg.reset();
    const auto stored = Packs(ReadBack(id));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->ignore, 0);
    EXPECT_EQ(Values(*stored[0]), std::vector<double>({1.0, 2.0}));
}

TEST_F(CellSpecAbsLimitsPage, APackInAnotherUnitIsConvertedAndWrittenConverted) {
    auto bands = MakeBands({{"B1", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitIps, {1.0, 2.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    LimitsPack* pack = page->SelectedPack();
    ASSERT_NE(pack, nullptr);
    // The conversion happens when the page is opened, before anything is edited: the pack came in
    // with UnitIps and already carries UnitMmPerS here.
    EXPECT_TRUE(k220::UnitsEqual(pack->unit, k220::UnitMmPerS));
    EXPECT_EQ(Box<CComboboxDtUnit>(*dlg, CellSpecAbsLimits::IDC_UNIT)->currentText(),
              UnitToText(k220::UnitMmPerS));
    EXPECT_EQ(Box(*dlg, CellSpecAbsLimits::IDC_QUANTITY)->currentText(), "Velocity");
    const std::vector<double> values = Values(*pack);
    ASSERT_EQ(values.size(), 2u);
    // One inch is 25.4 mm, so the limits 1.0 and 2.0 become 25.4 and 50.8. The small tolerance
    // allows for floating point rounding in the conversion.
    EXPECT_NEAR(values[0], 25.4, 1e-9);
    EXPECT_NEAR(values[1], 50.8, 1e-9);
    PressOk(*dlg);
    // Nothing was edited, yet the page writes: the converted unit and values alone count as a
    // change against the stored pack.
    EXPECT_EQ(SaveLine("m_specAbsLimDlg"), "m_specAbsLimDlg (1)");
    dlg.reset();
    const auto stored = Packs(ReadBack(id));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(k220::UnitsEqual(stored[0]->unit, k220::UnitMmPerS));
    EXPECT_NEAR(Values(*stored[0])[1], 50.8, 1e-9);
}

TEST_F(CellSpecAbsLimitsPage, TheUnitBoxChangesTheUnitAndKeepsTheNumbers) {
    // Both unit systems: the velocities in inches are listed too.
    g_UserGlobalSettings.UnitsSystem = 2;
    auto bands = MakeBands({{"B1", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {3.0, 4.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    auto* unit = Box<CComboboxDtUnit>(*dlg, CellSpecAbsLimits::IDC_UNIT);
    ASSERT_NE(unit, nullptr);
    // The entry is found by its unit, not by its text, so the test does not depend on how units
    // are worded. If it is missing, -1 makes the assertion below fail and print what the box did
    // offer.
    int other = -1;
    for (int i = 0; i < unit->count(); ++i)
        if (k220::UnitsEqual(unit->GetUnitAt(i), k220::UnitIps))
            other = i;
    ASSERT_GE(other, 0) << Texts(unit).join(", ").toStdString();
    Pick(unit, other);
    PressOk(*dlg);
    dlg.reset();
    const auto stored = Packs(ReadBack(id));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(k220::UnitsEqual(stored[0]->unit, k220::UnitIps));
    // Unlike opening a pack in a foreign unit, picking a unit does not convert: 3.0 and 4.0 stay
    // as they are and only their unit changes. With no arithmetic involved, the values can be
    // compared exactly.
    EXPECT_EQ(Values(*stored[0]), std::vector<double>({3.0, 4.0}));
}

TEST_F(CellSpecAbsLimitsPage, UnchangedPacksInAnotherOrderWriteNothing) {
    auto bands = MakeBands({{"B1", 1, 2}, {"B2", 3, 4}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Stored as Zeta, Alpha but listed as Alpha, Zeta. The comparison on OK must therefore not
    // depend on the order, or the sorting alone would cause a write.
    packs.push_back(MakePack("Zeta", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    packs.push_back(MakePack("Alpha", bands[1]->guid, k220::UnitMmPerS, {2.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    EXPECT_EQ(Rows(LimitsPage(*dlg)), QStringList({"x Alpha", "x Zeta"}));
    // Looking at the other pack commits nothing new either.
    SelectRow(LimitsPage(*dlg), 1);
    PressOk(*dlg);
    EXPECT_EQ(SaveLine("m_specAbsLimDlg"), "m_specAbsLimDlg (0)");
    // Without a write the packs stay with the page, so both are still there. After a write the
    // page's list is empty, as the test of Add checks.
    EXPECT_EQ(LimitsPage(*dlg)->GetLimitPacks()->limVect.GetCount(), 2);
}

TEST_F(CellSpecAbsLimitsPage, DetectionTextsFollowTheBandAndStoreOneToThree) {
    const struct {
        int32_t bandDetect;
        // The band's detection value decides the wording: 7 gives the texts with "Max", 1 the
        // plain ones. The stored number depends on the position alone, so index 2 is stored as 3
        // in both cases.
        QStringList texts;
    } cases[] = {{7, {"Max RMS", "Max 0-P", "Max P-P"}}, {1, {"RMS", "0-P", "P-P"}}};
    for (const auto& c : cases) {
        auto bands = MakeBands({{"B1", 1, 2, c.bandDetect}});
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
        CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
        const int32_t id = cell->GetId();
        auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
        QComboBox* detect = Box(*dlg, CellSpecAbsLimits::IDC_DETECT);
        EXPECT_EQ(Texts(detect), c.texts);
        EXPECT_EQ(detect->currentIndex(), 0);
        Pick(detect, 2);
        PressOk(*dlg);
        // Each round closes its own dialog before reading back, and finds its cell by id because
        // the cells of both rounds have the same name.
        dlg.reset();
        const auto stored = Packs(ReadBack(id));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->detectTp, 3) << c.bandDetect;
    }
}

TEST_F(CellSpecAbsLimitsPage, ShownAgainThePageKeepsItsEditsAndTakesNewBands) {
    auto bands = MakeBands({{"B1", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    // An edit that is not confirmed with OK: index 1 is detection type 2, and that value must
    // survive the change to the bands page and back.
    Pick(Box(*dlg, CellSpecAbsLimits::IDC_DETECT), 1);
    EXPECT_FALSE(Button(page, CellSpecAbsLimits::IDC_ADD)->isEnabled());
    // A band added on the bands page.
    ShowPage(*dlg, BandsPage(*dlg));
    // The answer to the name question has to be prepared before the click, which blocks until the
    // question is closed.
    AnswerText(nullptr, "B2");
    Click(BandsPage(*dlg), CellBands::IDC_ADD);
    ShowPage(*dlg, page);
    EXPECT_EQ(Rows(page), QStringList({"x P"}));
    ASSERT_NE(page->SelectedPack(), nullptr);
    EXPECT_EQ(page->SelectedPack()->detectTp, 2);
    // The page picks up the new band when it is shown again. B2 has no pack yet, so Add becomes
    // available, while the pack P and its edit are left alone.
    ASSERT_EQ(page->GetBands().size(), 2u);
    EXPECT_TRUE(Button(page, CellSpecAbsLimits::IDC_ADD)->isEnabled());
}

TEST_F(CellSpecAbsLimitsPage, WithoutBandsAddWarnsAndMakesNothing) {
    CDataCell* cell = Spectrum(P2(), "S", {});
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    EXPECT_FALSE(Button(LimitsPage(*dlg), CellSpecAbsLimits::IDC_ADD)->isEnabled());
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    // The button is disabled without bands, so a click could not get here; the handler is called
    // directly to reach its own check and warning.
    page->OnAdd();
    gridtest::Settle();
    EXPECT_EQ(seen.text,
              "There are no bands defined for this Data Cell. You must create at least one band before "
              "creating Limits.");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_TRUE(Rows(page).isEmpty());
}

TEST_F(CellSpecAbsLimitsPage, TheEditorsValuesAreWrittenAndPictured) {
    auto bands = MakeBands({{"B1", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("Pack", bands[0]->guid, k220::UnitMmPerS, {2.0, 4.5, 7.1}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    const int32_t id = cell->GetId();
    // Added before the dialog opens, so that the template box has an entry besides "< No template
    // >" to be moved to.
    AddTemplate(7, "Mine");
    auto dlg = ShowOn(cell, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    CLimitsTool2* editor = page->GetLimitEditor();
    ASSERT_NE(editor, nullptr);
    // Three values give three markers and four zones: below 2.0, from 2.0 to 4.5, from 4.5 to 7.1,
    // and above 7.1. Each zone has its own state box.
    ASSERT_EQ(editor->GetMarkers().size(), 3u);
    EXPECT_EQ(editor->GetStateBoxes().size(), 4u);
    // The editor lies over the frame's rectangle.
    EXPECT_EQ(editor->geometry(),
              dlg->findChild<QWidget*>(QString::number(CellSpecAbsLimits::IDC_EDITOR_FRAME))->geometry());
    const QImage picture = dlg->grab().toImage();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("cell-dialog-limits.png"));
    // Each zone's state box shows the colour of the first level.
    const SeverityRec level = Db()->GetSeverityLevels().front();
    // The pack was made with firstLevel for its states, so the same colour is expected in all the
    // boxes. mapTo turns a point of the box into dialog coordinates, which match the picture's
    // pixels at a device pixel ratio of 1.
    for (CColorCombo_v2* box : editor->GetStateBoxes()) {
        const QPoint at = box->mapTo(dlg.get(), QPoint(4, box->height() / 2));
        EXPECT_EQ(picture.pixelColor(at), platform::ui::ColorFromRef(COLORREF(level.Color)));
    }
    // An edit in the editor puts the template box back to "< No template >" and reaches the
    // pack on OK.
    QComboBox* templates = Item<QComboBox>(*dlg, CDataCellDlg::IDC_TEMPLATE);
    ASSERT_GT(templates->count(), 1);
    // Only the index is moved, without the activated signal of a user's choice. The pack keeps its
    // own values, as the read back at the end shows.
    templates->setCurrentIndex(templates->count() - 1);
    // The first marker belongs to 2.0, so 4.5 and 7.1 remain.
    editor->RemoveValue(editor->GetMarkers().front());
    gridtest::Settle();
    EXPECT_EQ(templates->currentIndex(), 0);
    PressOk(*dlg);
    EXPECT_EQ(SaveLine("m_specAbsLimDlg"), "m_specAbsLimDlg (1)");
    dlg.reset();
    const auto stored = Packs(ReadBack(id));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Values(*stored[0]), std::vector<double>({4.5, 7.1}));
}

TEST_F(CellSpecAbsLimitsPage, TemplatePacksRoundTrip) {
    auto bands = MakeBands({{"B1", 1, 2}, {"B2", 3, 4}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("Second", bands[1]->guid, k220::UnitMmPerS, {5.0}, firstLevel));
    packs.push_back(MakePack("First", bands[0]->guid, k220::UnitIps, {1.0}, firstLevel));
    CDataCell* source = Spectrum(P2(), "S", bands, std::move(packs));
    XmlSubtypePar written;
    {
        // The block closes the source's dialog before the target's is opened; the written data is
        // declared outside it because it has to outlive that dialog.
        auto dlg = ShowOn(source, CellPageKind::SpecAbsLimits);
        LimitsPage(*dlg)->WriteTemplate(written);
    }
    ASSERT_EQ(written.LimitPacks->limVect.GetCount(), 2);
    XmlSubtypePar read;
    // Going through the text form checks that the packs survive being written out and parsed, not
    // merely being passed on in memory.
    read.FromText(written.ToText());

    // The target's band is named X while the packs were made for B1 and B2, yet both packs are
    // listed and stored.
    CDataCell* target = Spectrum(P2(), "T", MakeBands({{"X", 1, 2}}));
    const int32_t id = target->GetId();
    auto dlg = ShowOn(target, CellPageKind::SpecAbsLimits);
    CellSpecAbsLimits* page = LimitsPage(*dlg);
    // Without a template both calls must do no harm and return 0.
    EXPECT_EQ(page->ApplyTemplate(nullptr), 0);
    EXPECT_EQ(page->SaveAsTemplate(nullptr), 0);
    page->ReadTemplate(read);
    EXPECT_EQ(Rows(page), QStringList({"x First", "x Second"}));
    EXPECT_EQ(SelectedRow(page), 0);
    ASSERT_NE(page->GetLimitEditor(), nullptr);
    PressOk(*dlg);
    dlg.reset();
    const auto stored = Packs(ReadBack(id));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->name, "First");
    EXPECT_TRUE(k220::UnitsEqual(stored[0]->unit, k220::UnitMmPerS));
    // First began as 1.0 in UnitIps and arrives as 25.4 in UnitMmPerS. Second was in UnitMmPerS
    // from the start and keeps its 5.0 exactly.
    EXPECT_NEAR(Values(*stored[0])[0], 25.4, 1e-9);
    EXPECT_EQ(Values(*stored[1]), std::vector<double>({5.0}));
}

} // namespace

namespace {

using namespace cellbands_test;

// The template's bands and packs through the dialog's own template commands and the file.
class CellBandTemplates : public BandPagesFixture {};

TEST_F(CellBandTemplates, SavedTemplateGivesANewCellItsBandsAndPacksWithNewGuids) {
    RegisterCellDlgPage(CellPageKind::Params, CreateDataCellParamsPage);
    auto bands = MakeBands({{"B1", 10, 20, 7}});
    // Kept as a copy, to be compared at the end with the guid that the new cell's band gets.
    const QString sourceBand = bands[0]->guid;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("Pack", sourceBand, k220::UnitMmPerS, {1.5, 3.0}, firstLevel));
    CDataCell* source = Spectrum(P2(), "S", bands, std::move(packs));
    int templateId = 0;
    {
        auto dlg = Show({source});
        // Saving opens two modal windows in turn: the first takes the template's name, the second
        // is a message box closed with its first button. The steps must be in place before the
        // click, which returns only after both.
        modaltest::ModalSteps steps({
            [](QWidget* modal) {
                modal->findChild<QLineEdit*>()->setText(QStringLiteral("With bands"));
                modaltest::PressOk(modal);
            },
            [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->buttons().front()->click(); },
        });
        Item<QPushButton>(*dlg, CDataCellDlg::IDC_SAVE_TEMPLATE)->click();
        gridtest::Settle();
        // After saving, the template box stands on the new template, so its current data gives the
        // id.
        templateId = Item<QComboBox>(*dlg, CDataCellDlg::IDC_TEMPLATE)->currentData().toInt();
    }
    ASSERT_GT(templateId, 14);

    CDataCell* target = Spectrum(P2(), "T", {});
    const int32_t id = target->GetId();
    auto dlg = Show({target});
    QComboBox* box = Item<QComboBox>(*dlg, CDataCellDlg::IDC_TEMPLATE);
    // The template is looked up by id in the second dialog, since its position in the box may
    // differ; findData gives -1 if it is not there.
    const int index = box->findData(templateId);
    ASSERT_GE(index, 0);
    modaltest::BoxSeen question;
    // Choosing a template brings up a question, so the Yes has to be prepared before activated is
    // emitted.
    modaltest::AnswerNextBox(question, nullptr, QMessageBox::Yes);
    box->setCurrentIndex(index);
    emit box->activated(index);
    gridtest::Settle();
    CellBands* bandsPage = BandsPage(*dlg);
    EXPECT_EQ(Names(bandsPage), QStringList({"B1"}));
    EXPECT_EQ(Rows(LimitsPage(*dlg)), QStringList({"x Pack"}));
    PressOk(*dlg);
    dlg.reset();

    CDataCell* stored = ReadBack(id);
    const auto own = OwnBands(stored);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->name, "B1");
    EXPECT_EQ(own[0]->detectTp, 7);
    EXPECT_NE(own[0]->guid, sourceBand);
    const auto storedPacks = Packs(stored);
    ASSERT_EQ(storedPacks.size(), 1u);
    // The band gets a new guid in the target, so the pack's reference has to be changed along with
    // it. A pack that kept the old guid would point to the source cell's band and belong to none
    // of the target's.
    EXPECT_EQ(storedPacks[0]->bandGuid, own[0]->guid);
    EXPECT_EQ(Values(*storedPacks[0]), std::vector<double>({1.5, 3.0}));
}

} // namespace
