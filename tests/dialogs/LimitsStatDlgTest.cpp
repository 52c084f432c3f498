// The limits page of static and octave cells inside the real data cell dialog on stored cells
// (the parameters page real too): the groups of the cells' packs, the notice and New Limits,
// the default pack, the kinds with their multiplier and detection type, the parameters page's
// unit, the machine group warning and what OK writes into each cell (read back after reopening).
#include "dialogs/cell/LimitsStatDlg.h"
#include "CellPageTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/texts/StrLimitsPack.h"
#include "dialogs/cell/DataCellParams.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCell.h"
#include "tests/support/RecordingShellLauncher.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace cellpage_test;

// Stores cells with limits packs in the fixture's database, opens the real cell dialog on them,
// works the limits page through its controls and checks what the page shows. Tests that save then
// press OK, release the dialog, reopen the database and read the packs back through Stored. Input
// comes from Pack, which builds one pack, and Cell, which gives packs to a cell and inserts it.
// Cells are followed across the reopening by id, not by pointer. The unit change and the machine
// group warning are checked while the dialog is still open.
class LimitsStatPage : public CellPageFixture {
protected:
    // The same four kinds get their page creators in SetUp.
    LimitsStatPage()
        : CellPageFixture({CellPageKind::StatLimits, CellPageKind::OctLimits, CellPageKind::UltrasoundLimits,
                           CellPageKind::Params}) {}
    // The base runs first, because the severity levels below come from its database. One creator
    // serves all three limits kinds; the page tells them apart by its mode, which the octave test
    // expects as 1 and the ultrasound test as 2.
    void SetUp() override {
        CellPageFixture::SetUp();
        for (CellPageKind kind :
             {CellPageKind::StatLimits, CellPageKind::OctLimits, CellPageKind::UltrasoundLimits})
            RegisterCellDlgPage(kind, CreateLimitsStatPage);
        RegisterCellDlgPage(CellPageKind::Params, CreateDataCellParamsPage);
        // The multiplier test falls back on this setting. It differs from the 1.7 typed there, so
        // the result shows which of the two was stored.
        g_UserGlobalSettings.QuelmLimitLvl = 1.25;
        const std::vector<SeverityRec> levels = Db()->GetSeverityLevels();
        // front() and [1] need two levels. A fatal failure in SetUp makes the test framework skip
        // the test body, so no test runs without a level.
        ASSERT_GE(levels.size(), 2u);
        level = levels.front().Id;
        level2 = levels[1].Id;
    }
    // A user pack with the values and a zone state each.
    std::unique_ptr<LimitsPack> Pack(const QString& name, const std::vector<double>& values, int32_t type = 4,
                                     size_t ids = size_t(-1)) {
        std::unique_ptr<LimitsPack> pack;
        // Limits cut the range into one zone more than there are values: {2, 4} gives three zones
        // (below 2, between, above 4) and so three states.
        std::vector<int32_t> states(values.size() + 1, level);
        // A helper that returns a value can't use ASSERT, so a failed build is reported here and
        // the code goes on.
        EXPECT_TRUE(BuildLimitsPack(pack, name, {}, {}, k220::UnitMmPerS, 1, values, states, 0));
        // Set after building, so the caller's type wins over what the build chose. In these tests
        // 4 is the user kind, 3 Quelm, 2 ISO and 1 a stored "none".
        pack->type = type;
        // size_t(-1) means "keep the ids as built", which leaves 0 usable as a real count. Any
        // other count replaces the ids and may break the rule of one id more than values: {2, 4}
        // with 2 ids makes a pack the page doesn't accept.
        if (ids != size_t(-1)) {
            pack->alarmId.RemoveAll();
            for (size_t i = 0; i < ids; ++i)
                pack->alarmId.Add(new SDS_INT(level));
        }
        return pack;
    }
    // A stored cell of the type in mm/s with the packs.
    CDataCell* Cell(int32_t type, const QString& name, std::vector<std::unique_ptr<LimitsPack>> packs = {}) {
        CDataCell* cell = AddCell(P2(), type, name);
        // The unit and the packs are set before InsertIntoDb, so that they are part of what is
        // stored.
        cell->SetUnit(k220::UnitMmPerS);
        LimPackVect list;
        for (auto& pack : packs)
            list.limVect.Add(pack.release());
        // release() above has taken the packs from their unique_ptrs, so the caller's vector no
        // longer frees them. With no packs an empty list is set, which gives the bare cell of the
        // default pack test.
        cell->SetLimitPacks(list);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // A braced list can't be used for this: its elements are const and would have to be copied,
    // which unique_ptr forbids.
    static std::vector<std::unique_ptr<LimitsPack>> One(std::unique_ptr<LimitsPack> pack) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        return packs;
    }
    // Gives null when the dialog has no such page or the page is of another class, so callers
    // assert on it before use.
    static LimitsStatDlg* Page(CDataCellDlg& dlg, CellPageKind kind = CellPageKind::StatLimits) {
        return dynamic_cast<LimitsStatDlg*>(dlg.GetPage(kind));
    }
    static QRadioButton* Radio(LimitsStatDlg* page, int id) {
        return modaltest::Item<QRadioButton>(page, id);
    }
    // click() sends the signals of a real user click, which setChecked() would not fully do. If
    // the choice opens a modal warning, the call returns only after that is closed.
    static void ChooseKind(LimitsStatDlg* page, int id) {
        Radio(page, id)->click();
        QApplication::processEvents();
    }
    // A hidden label counts as no notice, whatever text it still holds. Visibility depends on the
    // parents too, so this is meaningful only while the page is shown.
    static QString Notice(LimitsStatDlg* page) {
        auto* label = modaltest::Item<QLabel>(page, LimitsStatDlg::IDC_NOTICE);
        return label->isVisible() ? label->text() : QString();
    }
    // Looks the cell up by id on each call, so it works on both sides of Reopen. An unknown id
    // gives an empty list, which the callers' size checks catch.
    std::vector<LimitsPackPtr> Stored(int32_t id) {
        std::vector<LimitsPackPtr> packs;
        if (CDataCell* cell = Db()->FindCell(id))
            cell->GetLimitPacks(packs, true);
        return packs;
    }

    int32_t level = 0, level2 = 0;
};

// The packs differ only in name, which doesn't keep them apart: both cells fall into one group,
// and OK writes the shared pack to each under the name Default.
TEST_F(LimitsStatPage, EqualPacksFormOneGroupAndEachCellKeepsItsGuid) {
    CDataCell* a = Cell(1, "A", One(Pack("First", {2, 4})));
    CDataCell* b = Cell(1, "B", One(Pack("Second", {2, 4})));
    // Read before the dialog opens, so they are the guids from before OK. A guid taken over from
    // the group's pack would fail for at least one of the cells.
    const QString guidA = Stored(a->GetId())[0]->guid, guidB = Stored(b->GetId())[0]->guid;
    const int32_t idA = a->GetId(), idB = b->GetId();
    auto dlg = ShowOn({a, b}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetGroups().size(), 1u);
    const LimitsStatGroup& group = *page->GetGroups().front();
    EXPECT_EQ(group.identical, 1);
    EXPECT_EQ(group.pack->name, "Default");
    ASSERT_EQ(group.cells.size(), 2u);
    EXPECT_TRUE(Notice(page).isEmpty());
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_USER)->isChecked());
    EXPECT_EQ(page->GetKind(), LimitsStatDlg::KindUser);
    EXPECT_TRUE(page->GetLimitEditor()->isEnabled());
    SaveScreen(dlg.get(), QStringLiteral("cell-stat-limits"));
    // The order matters: OK writes the cells, the dialog goes while they still exist, and only
    // then is the database reopened, so Stored sees what was saved and not what is left in memory.
    PressOk(*dlg);
    dlg.reset();
    Reopen();
    for (const auto& [id, guid] : {std::pair{idA, guidA}, std::pair{idB, guidB}}) {
        const auto packs = Stored(id);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0]->guid, guid);
        EXPECT_EQ(packs[0]->name, "Default");
        EXPECT_EQ(packs[0]->type, 4);
        EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({2, 4}));
    }
}

// Only the second limit differs, 4 against 5, and that is enough to block editing until New Limits
// is pressed. The order given to ShowOn decides whose limits win: A comes first, so B's 5 is lost.
TEST_F(LimitsStatPage, DifferingPacksAskForNewLimitsAndTheFirstGoesToAll) {
    CDataCell* a = Cell(1, "A", One(Pack("P", {2, 4})));
    CDataCell* b = Cell(1, "B", One(Pack("P", {2, 5})));
    const int32_t idA = a->GetId(), idB = b->GetId();
    auto dlg = ShowOn({a, b}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Notice(page), "Limits are not identical for all edited Data Cells. Enter new Limits.");
    auto* button = modaltest::Item<QPushButton>(page, LimitsStatDlg::IDC_NEW_LIMITS);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "New Limits");
    // The kind buttons are hidden as long as the notice stands; the button brings them back.
    EXPECT_FALSE(Radio(page, LimitsStatDlg::IDC_NONE)->isVisible());
    button->click();
    QApplication::processEvents();
    EXPECT_TRUE(Notice(page).isEmpty());
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_USER)->isChecked());
    // The editor is saved into a fresh pack, so the values compared are those on the screen and
    // not those of the group's pack.
    LimitsPack shown;
    page->GetLimitEditor()->SaveToPack(&shown);
    EXPECT_EQ(GetPackLimits(shown), std::vector<double>({2, 4}));
    PressOk(*dlg);
    dlg.reset();
    Reopen();
    for (int32_t id : {idA, idB}) {
        const auto packs = Stored(id);
        ASSERT_EQ(packs.size(), 1u) << id;
        EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({2, 4})) << id;
    }
}

TEST_F(LimitsStatPage, WithoutAValidPackTheDefaultIsShownAndNoneIsStored) {
    // Only the ids are kept: Reopen runs at the end of the first round, so the second round must
    // find its cell again.
    const int32_t bare = Cell(1, "Bare")->GetId();
    const int32_t broken = Cell(1, "Broken", One(Pack("P", {2, 4}, 4, 2)))->GetId(); // 2 values, 2 ids
    for (int32_t id : {bare, broken}) {
        auto dlg = ShowOn({Db()->FindCell(id)}, CellPageKind::StatLimits);
        LimitsStatDlg* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetGroups().size(), 1u);
        const LimitsPack& pack = *page->GetGroups().front()->pack;
        EXPECT_EQ(pack.name, "Default");
        // The shown default has type 0. OK turns it into a stored pack of type 1 with ignore set,
        // so a cell that had no pack ends with one.
        EXPECT_EQ(pack.type, 0);
        EXPECT_TRUE(GetPackLimits(pack).empty());
        // No limits still leave one zone, hence a single id, that of the first severity level.
        EXPECT_EQ(GetPackAlarmIds(pack), std::vector<int32_t>({level}));
        EXPECT_EQ(page->GetKind(), LimitsStatDlg::KindNone);
        EXPECT_EQ(page->GetUnits().empty(), false);
        PressOk(*dlg);
        dlg.reset();
        Reopen();
        const auto packs = Stored(id);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0]->type, 1);
        EXPECT_EQ(packs[0]->ignore, 1);
        EXPECT_TRUE(GetPackLimits(*packs[0]).empty());
    }
}

TEST_F(LimitsStatPage, TheQuelmMultiplierIsTheTypedNumberOrTheSetting) {
    // "abc" is no number and "-1" is one but not positive; both give way to the setting, 1.25.
    // "1.7" is taken as typed.
    const struct {
        const char* text;
        double stored;
    } cases[] = {{"abc", 1.25}, {"-1", 1.25}, {"1.7", 1.7}};
    for (const auto& c : cases) {
        // Each round stores a cell of its own, so a multiplier saved in the round before can't
        // pass for this one's.
        CDataCell* cell = Cell(1, "Q", One(Pack("P", {2, 4})));
        const int32_t id = cell->GetId();
        auto dlg = ShowOn({cell}, CellPageKind::StatLimits);
        LimitsStatDlg* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Radio(page, LimitsStatDlg::IDC_QUELM)->isEnabled()) << "velocity, RMS, a frequency range";
        ChooseKind(page, LimitsStatDlg::IDC_QUELM);
        auto* box = modaltest::Item<QComboBox>(page, LimitsStatDlg::IDC_MULTIPLIER);
        ASSERT_TRUE(box->isEnabled());
        // Sets free text without choosing a list entry, as typing would.
        box->setEditText(QString::fromLatin1(c.text));
        PressOk(*dlg);
        dlg.reset();
        Reopen();
        const auto packs = Stored(id);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0]->type, 3) << c.text;
        EXPECT_EQ(packs[0]->quelmlim_lvl, c.stored) << c.text;
    }
}

TEST_F(LimitsStatPage, APackInAnotherUnitIsShownAndStoredInTheDisplayUnit) {
    auto pack = Pack("P", {0.002, 0.004});
    // Only the unit is changed and the values stay, so 0.002 now means metres per second. Times
    // 1000 that is 2 mm/s, and 0.004 becomes 4.
    pack->unit = k220::UnitMPerS;
    CDataCell* cell = Cell(1, "M", One(std::move(pack)));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // Opening the page has already converted the group's pack; OK then stores the converted values
    // together with the new unit.
    const LimitsPack& shown = *page->GetGroups().front()->pack;
    EXPECT_TRUE(k220::UnitsEqual(shown.unit, k220::UnitMmPerS));
    const std::vector<double> values = GetPackLimits(shown);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0], 2.0);
    EXPECT_DOUBLE_EQ(values[1], 4.0);
    EXPECT_EQ(modaltest::Item<QComboBox>(page, LimitsStatDlg::IDC_UNIT)->currentText(),
              UnitToText(k220::UnitMmPerS));
    PressOk(*dlg);
    dlg.reset();
    Reopen();
    const auto packs = Stored(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_TRUE(k220::UnitsEqual(packs[0]->unit, k220::UnitMmPerS));
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({2, 4}));
}

// Nothing is saved here: a pack of type 3 whose multiplier equals the medium factor must show that
// level's name, not a bare number.
TEST_F(LimitsStatPage, AStoredMultiplierSelectsItsLevel) {
    auto medium = Pack("P", {2, 4}, 3);
    medium->quelmlim_lvl = LimLevelMediumFactor;
    CDataCell* cell = Cell(1, "Q", One(std::move(medium)));
    auto dlg = ShowOn({cell}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    auto* box = modaltest::Item<QComboBox>(page, LimitsStatDlg::IDC_MULTIPLIER);
    EXPECT_EQ(box->currentText(), "Medium(√2)");
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_QUELM)->isChecked());
}

TEST_F(LimitsStatPage, ADisplacementUnitOnTheParametersPageEndsIso) {
    CDataCell* cell = Cell(1, "I", One(Pack("P", {2, 4}, 2)));
    auto dlg = ShowOn({cell}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // Checked before the unit changes, so that the disabled button further down is known to come
    // from the change.
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_ISO)->isEnabled());
    EXPECT_EQ(page->GetKind(), LimitsStatDlg::KindIso);
    auto* params = dynamic_cast<CDataCellParams*>(dlg->GetPage(CellPageKind::Params));
    ASSERT_NE(params, nullptr);
    g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
    params->SetQuantityText(CDataCellParams::UnitToRowText(k220::UnitMicrometre));
    // Makes sure the row text was understood as a displacement unit; otherwise the checks on the
    // limits page would fail for a misleading reason.
    ASSERT_EQ(k220::GetUnitQuantity(dlg->GetParamsUnit()), 2); // displacement
    // The test sends the notice itself. The limits page then gives up ISO for None, as neither ISO
    // nor Quelm is offered for displacement.
    dlg->OnParamsUnitChanged();
    EXPECT_EQ(page->GetKind(), LimitsStatDlg::KindNone);
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_NONE)->isChecked());
    EXPECT_FALSE(Radio(page, LimitsStatDlg::IDC_ISO)->isEnabled());
    EXPECT_FALSE(Radio(page, LimitsStatDlg::IDC_QUELM)->isEnabled());
}

// Two packs on one cell: the page's group stands for Main only, so OK removes Extra.
TEST_F(LimitsStatPage, OctaveLimitsStoreTheDetectTypeAndDropPacksOfNoGroup) {
    std::vector<std::unique_ptr<LimitsPack>> two;
    two.push_back(Pack("Main", {1, 3}));
    two.push_back(Pack("Extra", {5}));
    CDataCell* cell = Cell(30, "Oct", std::move(two));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::OctLimits);
    LimitsStatDlg* page = Page(*dlg, CellPageKind::OctLimits);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMode(), 1);
    EXPECT_FALSE(Radio(page, LimitsStatDlg::IDC_ISO)->isEnabled());
    auto* detect = modaltest::Item<QComboBox>(page, LimitsStatDlg::IDC_DETECT);
    ASSERT_TRUE(detect->isVisible());
    EXPECT_TRUE(detect->isEnabled()); // kind User
    // findText gives -1 for a missing text, which would clear the choice; the stored value 3 below
    // proves that P-P was found.
    detect->setCurrentIndex(detect->findText("P-P"));
    PressOk(*dlg);
    dlg.reset();
    Reopen();
    const auto packs = Stored(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->name, "Main");
    EXPECT_EQ(packs[0]->detectTp, 3);
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({1, 3}));
}

// Pack builds in mm/s, but this page works in dB: the numbers 20 and 40 stay as they are and the
// unit is stored as undefined.
TEST_F(LimitsStatPage, UltrasoundLimitsAreInDecibelsWithoutIsoOrQuelm) {
    CDataCell* cell = Cell(26, "U", One(Pack("P", {20, 40})));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::UltrasoundLimits);
    LimitsStatDlg* page = Page(*dlg, CellPageKind::UltrasoundLimits);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMode(), 2);
    auto* unit = modaltest::Item<QComboBox>(page, LimitsStatDlg::IDC_UNIT);
    EXPECT_EQ(unit->count(), 1);
    EXPECT_EQ(unit->currentText(), "dB");
    EXPECT_FALSE(unit->isEnabled());
    // Controls carry their id as object name. They are fetched as plain QWidget because the list
    // mixes radio buttons with a combo box.
    for (int id : {LimitsStatDlg::IDC_ISO, LimitsStatDlg::IDC_QUELM, LimitsStatDlg::IDC_MULTIPLIER})
        EXPECT_FALSE(page->findChild<QWidget*>(QString::number(id))->isVisible()) << id;
    EXPECT_TRUE(Radio(page, LimitsStatDlg::IDC_USER)->isChecked());
    PressOk(*dlg);
    dlg.reset();
    Reopen();
    const auto packs = Stored(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_TRUE(k220::IsUnitUndefined(packs[0]->unit));
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({20, 40}));
}

TEST_F(LimitsStatPage, MachinesWithoutAnIsoGroupAreListedInDetails) {
    CDataCell* a = Cell(1, "A", One(Pack("P", {2, 4})));
    CDataCell* b = Cell(1, "B", One(Pack("P", {2, 4})));
    auto dlg = ShowOn({a, b}, CellPageKind::StatLimits);
    LimitsStatDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // Must exist before the click, so that the request to open the details file is recorded in its
    // calls.
    testsupport::RecordingShellLauncher launcher;
    QString mainText;
    // Set up before ChooseKind, because the click doesn't return while the warning is open; this
    // callback is what closes it.
    modaltest::WhenModal([&](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (label->text().startsWith("The Machine Group"))
                mainText = label->text();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text().startsWith("Details")) {
                // Leaves the loop at once, as the click may close the warning and destroy the
                // buttons still in the list.
                button->click();
                return;
            }
    });
    ChooseKind(page, LimitsStatDlg::IDC_ISO);
    EXPECT_EQ(mainText, "The Machine Group is not defined (2 item/s).");
    // The warning doesn't take the choice back.
    EXPECT_EQ(page->GetKind(), LimitsStatDlg::KindIso);
    const QString path = GetDataFolder() + "/details.txt";
    std::vector<QString> lines;
    ASSERT_TRUE(ReadUnicodeTextLines(path, lines));
    // A carriage return may be left at a line's end; it is cut off so that whole lines can be
    // compared.
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Following machines needs ISO machine groups definition.");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(lines[3].endsWith("Pump")) << lines[3].toStdString();
    // One line is written for each cell, not for each machine: both cells hang on the same point,
    // so the same text appears twice.
    EXPECT_EQ(lines[3], lines[4]);
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls.front().arguments.contains(path));
}

} // namespace
