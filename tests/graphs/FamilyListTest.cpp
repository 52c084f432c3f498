// The family list window with a stand-in spectrum window built on a real amplitude line of a
// stored record: New at the cursor, edit, delete, hide and show, stepping through the
// families, the sort headers, the keys and mouse rules, the highlight timer, the titles and the
// colour disc.
#include "FamilyTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "../app/ModalDriver.h"
#include "controls/ColourContrast.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListSelection.h"
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/data/ColorButtonPicker.h"
#include "graphs/families/FamilyList.h"
#include "graphs/families/FamilyListCtrl.h"
#include "graphs/families/HarmFamilyDlg.h"
#include "graphs/families/IFamilyListOwner.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using familytest::MakeFamily;
using modaltest::BoxSeen;
using modaltest::WhenModal;

// The spectrum window as the list sees it: its families over the line's spectrum and a cursor.
class StandInOwner : public QWidget, public IFamilyListOwner {
public:
    bool CopyFamiliesTo(Family::CHarmFamilies& set) override {
        set.CopyFrom(families);
        return true;
    }
    // A null set is refused and not counted. handOvers counts the sets the list passes back, which
    // is how the tests observe the highlight timer and the edits.
    bool SetFamilies(Family::CHarmFamilies* set) override {
        if (!set)
            return false;
        families = *set;
        ++handOvers;
        return true;
    }
    // The return value says that the check was carried out; the outcome at the cursor is in
    // result.
    bool CheckFamilyAtCursor(int& result) override {
        result = families.CheckFrequency(cursorHz);
        return true;
    }
    // The work is done on a copy, so a cursor off any peak leaves the owner's families and the
    // caller's set as they were. On success both receive the same new set. This path does not
    // count as a hand-over.
    bool AddFamilyAtCursor(const QString& name, COLORREF colour, Family::CHarmFamilies& set) override {
        Family::CHarmFamilies copy(families);
        int32_t index = -1;
        if (copy.AddFamilyAt(cursorHz, &index) != Family::FamErr_OK || index < 0)
            return false;
        // The old highlights are cleared before the new family gets its own, which makes it the
        // one highlighted family and so the row the list selects.
        copy.ClearHighlights();
        FamilyRecord& added = copy.At(index);
        added.name = name;
        added.colour = int32_t(colour);
        added.visible = 1;
        added.highlighted = 1;
        copy.Renumber();
        families = copy;
        set.CopyFrom(families);
        return true;
    }
    void FindFamilies() override { ++searches; }
    void FindMachineFamilies() override { ++machineSearches; }
    int GetCursorMode() override { return cursorMode; }

    // The owner's set is separate from the one inside the list. Tests change this one and call
    // LoadFamilies to bring it over, or read it to see what the list has handed back.
    Family::CHarmFamilies families;
    double cursorHz = 0.0;
    int cursorMode = 1;
    int handOvers = 0;
    int searches = 0;
    int machineSearches = 0;
};

// SetUp stores one spectrum and takes its amplitude line; Load then builds a fresh list over
// chosen families. A test works the list through clicks, keys or Command and compares three views
// of the result: the owner's set, the check boxes and the selected rows.
class FamilyListTest : public spectest::SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        g_FixedGdiSet.Init();
        g_UserGlobalSettings.ValPrec = 3;
        // A stored spectrum of 400 lines of 1.25 Hz with peaks on lines 40 and 100 (50 and 125 Hz).
        familytest::TestSpectrum s(400, 1.25);
        s.AddPeak(40, 2.0);
        s.AddPeak(100, 1.5);
        m_Spectrum = s.lines;
        PlainView();
        // RampLines supplies a complete set of line arrays; the amplitudes are then replaced by
        // the peak spectrum. Flags are set to the same 400 entries so that all arrays agree in
        // length.
        spectest::SpecLines l = spectest::RampLines(400);
        l.a = s.lines;
        l.flags.assign(400, 0);
        auto* cell = AddSpec(QStringLiteral("Spec"));
        StoreSpectrum(cell, 0, At(0), l);
        m_pLine = CurrentAmplitudeLine(cell);
        ASSERT_NE(m_pLine, nullptr);
        m_Owner.resize(760, 300);
        // The owner is shown because a child widget is visible only when its parent is, and the
        // clicks, focus and grabbed pictures need a visible list.
        m_Owner.show();
    }
    void TearDown() override {
        // The list goes first: it holds a pointer to the owner and works on families taken from
        // the stored record.
        m_List.reset();
        SpecRecordTest::TearDown();
    }

    // The owner's families: exactly the records, over the stored line's spectrum.
    void Load(const std::vector<FamilyRecord>& records) {
        // The old list is destroyed before the families under it are replaced. The spectrum is
        // then read back from the stored line, and the list is created last so that its first load
        // finds both.
        m_List.reset();
        m_Owner.families = Family::CHarmFamilies();
        familytest::FillSet(m_Owner.families, records);
        std::vector<float> values;
        double step = 0.0;
        ASSERT_TRUE(m_pLine->GetValues(values) && m_pLine->GetXSpacing(step));
        m_Owner.families.SetSpectrum(values.data(), int32_t(values.size()), step, 0.0,
                                     familytest::kHanningFactor);
        m_List = std::make_unique<CFamilyList>();
        // The same object is passed twice, as the parent widget and as the owner interface.
        ASSERT_TRUE(m_List->Create(&m_Owner, &m_Owner, platform::ui::RECT{0, 0, 760, 300}));
        m_List->LoadFamilies();
        QCoreApplication::processEvents();
        // Loading selects a row, which starts the highlight timer. Waiting here keeps that late
        // hand-over out of the counts a test makes.
        Settle();
    }
    // The highlight timer has run.
    void Settle() {
        QTest::qWait(150);
        // The counter is cleared after the wait; cleared before it, the hand-over of the timer
        // would still be counted.
        m_Owner.handOvers = 0;
    }
    CFamilyListCtrl* List() { return m_List->GetList(); }
    std::vector<int> Selected() {
        std::vector<int> rows;
        GetSelectedRows(List(), rows);
        return rows;
    }
    // This reads the owner's set while Checks reads the boxes on screen. Comparing both with the
    // same expectation shows that a change reached the owner as well as the display.
    std::vector<int> Visible() {
        std::vector<int> v;
        for (const FamilyRecord& f : m_Owner.families.GetFamilies())
            v.push_back(f.visible);
        return v;
    }
    std::vector<int> Checks() {
        std::vector<int> v;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            v.push_back(List()->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0);
        return v;
    }
    // Columns are addressed by kind and translated by ColumnOfKind, so the tests do not depend on
    // where a column stands.
    QString Cell(int row, int kind) { return List()->topLevelItem(row)->text(List()->ColumnOfKind(kind)); }
    QPoint CellCentre(int row, int kind) {
        return List()->GetListCellRect(row, List()->ColumnOfKind(kind)).center();
    }
    // This sends the command message straight to the list window and returns when it has been
    // handled, without needing the button.
    void Command(int id) {
        m_List->SendMessage(platform::ui::WM_COMMAND, platform::ui::MAKEWPARAM(id, 0), 0);
    }
    QPushButton* Button(int id) { return m_List->GetButton(id); }

    std::vector<float> m_Spectrum;
    CProviderSpecAmplitude* m_pLine = nullptr;
    StandInOwner m_Owner;
    // Declared after m_Owner, so the list would be destroyed before the owner even without the
    // reset in TearDown.
    std::unique_ptr<CFamilyList> m_List;
};

FamilyRecord Kind(const QString& name, double hz, int32_t kind) {
    return MakeFamily(name, hz, 1.0, kind);
}

TEST_F(FamilyListTest, NewNamesTheFamilyAfterTheUserFamiliesAndAddsItAtTheCursorPeak) {
    struct Case {
        std::vector<FamilyRecord> records;
        const char* name;
    };
    // Only user families count for the proposed name: a found and a speed family leave it at F1,
    // while two user families beside a bearing one give F3.
    const Case cases[] = {
        {{Kind("Found", 300, FamilyKindFound), Kind("Speed", 25, FamilyKindSpeed)}, "F1"},
        {{Kind("U1", 300, FamilyKindUser), Kind("Bear", 320, FamilyKindBearing),
          Kind("U2", 340, FamilyKindUser)},
         "F3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.records);
        m_Owner.cursorHz = 50.0;
        QString title, name;
        COLORREF colour = 0;
        // The handler is set up before the click, because the click does not return until the
        // dialog is closed.
        WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            auto* edit = modaltest::Item<QLineEdit>(modal, HarmFamilyDlg::IDC_NAME);
            name = edit->text();
            // The whole proposal is selected, so typing replaces it.
            EXPECT_EQ(edit->selectedText(), name);
            colour = modaltest::Item<CColorButtonPicker>(modal, HarmFamilyDlg::IDC_COLOR)->GetColor();
            modaltest::PressOk(modal);
        });
        QTest::mouseClick(Button(CFamilyList::ID_NEW), Qt::LeftButton);
        EXPECT_EQ(title, QStringLiteral("New Family"));
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        // The colour follows from how many families there are of any kind: index 2 in the first
        // case and 3 in the second.
        EXPECT_EQ(colour, DistinctColorList().GetColor(int(c.records.size())));
        ASSERT_EQ(m_List->GetFamilies().GetCount(), c.records.size() + 1);
        // The new family is the highlighted one and its row the selected one.
        int added = -1;
        // The new family is searched by name, so the test makes no assumption about its place in
        // the set.
        for (uint64_t i = 0; i < m_List->GetFamilies().GetCount(); ++i)
            if (m_List->GetFamilies().At(int32_t(i)).name == QString::fromLatin1(c.name))
                added = int(i);
        ASSERT_GE(added, 0);
        // The tolerance is one line width, since the frequency is taken from the peak and need not
        // equal the cursor position.
        EXPECT_NEAR(m_List->GetFamilies().At(added).frequency, 50.0, 1.25);
        EXPECT_EQ(m_List->GetFamilies().At(added).kind, FamilyKindUser);
        EXPECT_EQ(Selected(), std::vector<int>{added});
        EXPECT_EQ(m_List->GetFamilies().At(added).colour, int32_t(colour));
    }

    // Off any peak: the family error text in a warning, nothing added.
    m_Owner.cursorHz = 200.0;
    const uint64_t before = m_List->GetFamilies().GetCount();
    BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    Command(CFamilyList::ID_NEW);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Peak is not on specified frequency"));
    EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(m_List->GetFamilies().GetCount(), before);
    EXPECT_EQ(m_Owner.families.GetCount(), before);

    // New only while the cursor is on.
    for (const auto& [mode, enabled] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {10, true}, {11, false}}) {
        // Modes 1 and 10 allow New, 0 and 11 do not. The buttons take the mode from the owner when
        // UpdateButtons runs, so changing the member alone has no effect.
        m_Owner.cursorMode = mode;
        m_List->UpdateButtons();
        EXPECT_EQ(Button(CFamilyList::ID_NEW)->isEnabled(), enabled) << mode;
    }
}

TEST_F(FamilyListTest, NextAndPreviousShowOneFamilyAtATimeWrappingAtTheEnds) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320), MakeFamily("C", 340)});
    ClearListSelection(List());
    // After each step one family is visible in the owner's set, one box is ticked and one row is
    // selected, and all three are the same row.
    const auto step = [&](int id, int row) {
        Command(id);
        std::vector<int> alone(3, 0);
        alone[size_t(row)] = 1;
        EXPECT_EQ(Visible(), alone) << row;
        EXPECT_EQ(Checks(), alone) << row;
        EXPECT_EQ(Selected(), std::vector<int>{row});
    };
    // With nothing selected, stepping forward starts at the first row.
    step(CFamilyList::ID_NEXT_ALONE, 0);
    // A new list whose first row is selected: the first press shows it alone again.
    Load({MakeFamily("A", 300), MakeFamily("B", 320), MakeFamily("C", 340)});
    // Row 0 is selected but all three families are visible, so the first press isolates row 0
    // instead of moving on. The presses after it go to 1, 2 and round to 0; stepping back from 0
    // lands on 2.
    ASSERT_EQ(Selected(), std::vector<int>{0});
    step(CFamilyList::ID_NEXT_ALONE, 0);
    step(CFamilyList::ID_NEXT_ALONE, 1);
    step(CFamilyList::ID_NEXT_ALONE, 2);
    step(CFamilyList::ID_NEXT_ALONE, 0);
    step(CFamilyList::ID_PREVIOUS_ALONE, 2);
    // The keys run the same commands.
    QTest::keyClick(List(), Qt::Key_X);
    // X steps forward and Z back: the selection stood on row 2, wraps to 0 and returns to 2.
    EXPECT_EQ(Selected(), std::vector<int>{0});
    QTest::keyClick(List(), Qt::Key_Z);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(FamilyListTest, DeleteSelectsTheLastRemainingAndAnEmptyListDisablesItsButtons) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320), MakeFamily("C", 340), MakeFamily("D", 360),
          MakeFamily("E", 380)});
    // The graph picks a family by its number.
    m_List->GetFamilies().Renumber();
    // Family numbers count from 1 and rows from 0, so number 4 is row 3. Renumber gives the
    // families these numbers first.
    EXPECT_TRUE(m_List->SelectFamily(4));
    EXPECT_EQ(Selected(), std::vector<int>{3});
    ClearListSelection(List());
    // B and D go, which leaves A, C and E. The selection moves to row 2, the last one left, so
    // that Edit stays available.
    SelectListItems(List(), {1, 3});
    Command(CFamilyList::ID_DELETE);
    ASSERT_EQ(m_Owner.families.GetCount(), 3u);
    EXPECT_EQ(m_Owner.families.At(0).name, QStringLiteral("A"));
    EXPECT_EQ(m_Owner.families.At(1).name, QStringLiteral("C"));
    EXPECT_EQ(m_Owner.families.At(2).name, QStringLiteral("E"));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_TRUE(Button(CFamilyList::ID_EDIT)->isEnabled());
    // Row -1 stands for all rows, as the empty list after the Delete key shows.
    SelectListRow(List(), -1);
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(m_Owner.families.GetCount(), 0u);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    for (int id :
         {CFamilyList::ID_EDIT, CFamilyList::ID_DELETE, CFamilyList::ID_HIDE_ALL, CFamilyList::ID_SHOW_ALL})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    // Searching needs no existing family, so Find stays enabled on an empty list. Picking a number
    // there finds nothing and returns false.
    EXPECT_TRUE(Button(CFamilyList::ID_FIND)->isEnabled());
    EXPECT_FALSE(m_List->SelectFamily(1));
}

TEST_F(FamilyListTest, ShowAllWithoutSelectionSelectsEveryRowAndHideAllDoesNot) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320), MakeFamily("C", 340)});
    ClearListSelection(List());
    QTest::mouseClick(Button(CFamilyList::ID_HIDE_ALL), Qt::LeftButton);
    EXPECT_EQ(Visible(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0}));
    // Only the highlighted family's row comes back, not every row.
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // The selection is cleared again because Show all fills it only when no row is selected. Hide
    // all, pressed last with row 1 selected, leaves that selection alone.
    ClearListSelection(List());
    QTest::mouseClick(Button(CFamilyList::ID_SHOW_ALL), Qt::LeftButton);
    EXPECT_EQ(Visible(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    SelectListRow(List(), 1);
    QTest::mouseClick(Button(CFamilyList::ID_HIDE_ALL), Qt::LeftButton);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(FamilyListTest, HeadersSortDescendingThenAscendingAndNumberAndColourDoNothing) {
    Load({MakeFamily("B", 320, -1.0), MakeFamily("A", 340, 2.0), MakeFamily("C", 300, 1.0)});
    // The share is changed in the owner's set, so LoadFamilies is needed to bring it into the
    // list. A negative amplitude or share appears as a dash.
    m_Owner.families.At(0).share = -2.0;
    m_List->LoadFamilies();
    EXPECT_EQ(Cell(0, CFamilyListCtrl::kColumnAmplitude), QStringLiteral("-"));
    EXPECT_EQ(Cell(0, CFamilyListCtrl::kColumnShare), QStringLiteral("-"));
    EXPECT_EQ(Cell(1, CFamilyListCtrl::kColumnAmplitude), QStringLiteral("2"));
    EXPECT_EQ(Cell(2, CFamilyListCtrl::kColumnNumber), QStringLiteral("3"));
    EXPECT_EQ(Cell(2, CFamilyListCtrl::kColumnSource), QStringLiteral("User"));
    QHeaderView* header = List()->header();
    // The names are single letters joined from top to bottom, so one string comparison checks the
    // whole row order.
    const auto names = [&] {
        QString s;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            s += Cell(i, CFamilyListCtrl::kColumnName);
        return s;
    };
    // The click goes to the middle of the title, clear of the section edges where a header takes a
    // press as a resize.
    const auto click = [&](int kind) {
        const int column = List()->ColumnOfKind(kind);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    const int frequency = List()->ColumnOfKind(CFamilyListCtrl::kColumnFrequency);
    // The frequencies are B 320, A 340 and C 300. The first click sorts downwards to A, B, C and
    // the second upwards to C, B, A.
    click(CFamilyListCtrl::kColumnFrequency);
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    EXPECT_EQ(header->sortIndicatorSection(), frequency);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(CFamilyListCtrl::kColumnFrequency);
    EXPECT_EQ(names(), QStringLiteral("CBA"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Clicks on the number and colour titles change neither the order nor the column that carries
    // the sort arrow.
    click(CFamilyListCtrl::kColumnNumber);
    click(CFamilyListCtrl::kColumnColour);
    EXPECT_EQ(names(), QStringLiteral("CBA"));
    EXPECT_EQ(header->sortIndicatorSection(), frequency);
    // The sorted set stays the list's.
    EXPECT_EQ(m_Owner.families.At(0).name, QStringLiteral("B"));
}

TEST_F(FamilyListTest, CtrlAHighlightsEveryFamilyOnceThroughTheTimer) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320), MakeFamily("C", 340)});
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    // Directly after the key the rows are selected but nothing has been handed over: the highlight
    // waits for the timer.
    EXPECT_EQ(m_Owner.handOvers, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Owner.handOvers > 0; }, 2000));
    // The further wait gives a second hand-over time to happen. Three rows were selected by one
    // key, and the owner must hear of it once.
    QTest::qWait(200);
    EXPECT_EQ(m_Owner.handOvers, 1);
    for (const FamilyRecord& f : m_Owner.families.GetFamilies())
        EXPECT_EQ(f.highlighted, 1);
    EXPECT_EQ(Visible(), (std::vector<int>{1, 1, 1}));
}

TEST_F(FamilyListTest, MouseDoubleClicksEditOnlyOffTheCheckBoxAndRightClicksInvert) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320)});
    // The check box of row 1: the first point of its cell where a click toggles it.
    const QRect first = List()->GetListCellRect(1, 0);
    QPoint box(-1, -1);
    // The position of the box depends on the style, so the first 30 pixels of the cell are probed
    // one by one. The click point lies 3 pixels further in, off the edge; -1 means that no box was
    // found.
    for (int x = first.left(); x < first.left() + 30 && box.x() < 0; ++x)
        if (List()->IsOnCheckBox(QPoint(x, first.center().y())))
            box = QPoint(x + 3, first.center().y());
    ASSERT_GE(box.x(), 0);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(Visible(), (std::vector<int>{1, 0}));
    EXPECT_GE(m_Owner.handOvers, 1);

    QString opened;
    // No dialog is expected here. If one opened all the same, the handler would note its title and
    // reject it, so the test fails instead of hanging.
    QPointer<QTimer> poll = WhenModal([&](QWidget* modal) {
        opened = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, box);
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());
    // The unused handler has to go, or it would reject the editor opened below. The QPointer is
    // null if the timer has already been deleted, and deleting null does nothing.
    delete poll.data();

    // On the name the editor opens; its OK renames the family and hands the set over.
    WhenModal([&](QWidget* modal) {
        opened = modal->windowTitle();
        auto* edit = modaltest::Item<QLineEdit>(modal, HarmFamilyDlg::IDC_NAME);
        edit->setText(QStringLiteral("Renamed"));
        modaltest::PressOk(modal);
    });
    // The count starts anew so that the hand-over checked below belongs to the edit and not to the
    // earlier click on the box.
    m_Owner.handOvers = 0;
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, CellCentre(0, CFamilyListCtrl::kColumnName));
    EXPECT_EQ(opened, QStringLiteral("Edit Family"));
    EXPECT_EQ(m_Owner.families.At(0).name, QStringLiteral("Renamed"));
    EXPECT_EQ(Cell(0, CFamilyListCtrl::kColumnName), QStringLiteral("Renamed"));
    EXPECT_GE(m_Owner.handOvers, 1);

    // A right click selects the row and inverts its visibility.
    Settle();
    // Row 1 was hidden by the click on its box and is still hidden after the double click, so the
    // first right click shows it and the second hides it again.
    QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, CellCentre(1, CFamilyListCtrl::kColumnName));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(Visible(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1}));
    QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, CellCentre(1, CFamilyListCtrl::kColumnName));
    EXPECT_EQ(Visible(), (std::vector<int>{1, 0}));
}

TEST_F(FamilyListTest, TitlesFollowTheUnitsAndTheDiscShowsTheFamilyColour) {
    Load({MakeFamily("A", 300), MakeFamily("B", 320)});
    QTreeWidgetItem* titles = List()->headerItem();
    const int frequency = List()->ColumnOfKind(CFamilyListCtrl::kColumnFrequency);
    const int amplitude = List()->ColumnOfKind(CFamilyListCtrl::kColumnAmplitude);
    EXPECT_EQ(titles->text(frequency),
              QStringLiteral("Frequency [") + UnitToText(m_Owner.families.GetXUnit()) + u']');
    EXPECT_EQ(titles->text(amplitude), GetDetectionText(1) + QStringLiteral(" [") +
                                           UnitToText(m_Owner.families.GetAmplitudeUnit()) + u']');
    EXPECT_EQ(titles->text(List()->ColumnOfKind(CFamilyListCtrl::kColumnShare)),
              QStringLiteral("[% of TOT]"));
    // With unit code 5 the frequencies are multiples of the speed and the title says so. The
    // change is made in the owner's set and shows after the reload.
    m_Owner.families.SetUnitsNoConvert(5, k220::UnitG, 1, 25.0);
    m_List->LoadFamilies();
    EXPECT_EQ(titles->text(frequency), QStringLiteral("Frequency [x Speed]"));

    m_Owner.families.At(1).colour = int32_t(MakeColorRef(0, 160, 0));
    m_List->LoadFamilies();
    m_List->resize(760, 300);
    QCoreApplication::processEvents();
    const QImage image = List()->viewport()->grab().toImage();
    const QRect cell = List()->GetListCellRect(1, List()->ColumnOfKind(CFamilyListCtrl::kColumnColour));
    const int top = cell.top(), bottom = cell.top() + cell.height();
    // The disc is inset by 3 pixels at the top and 4 at the bottom and centred across the cell. In
    // a row 20 pixels high it is 13 across, and its centre lies 9 below the top. This arithmetic
    // has to match how the list paints it.
    const int d = (bottom - 4) - (top + 3);
    const QPoint centre(cell.left() + (cell.width() - d) / 2 + d / 2, (top + 3 + bottom - 4) / 2);
    EXPECT_EQ(image.pixelColor(centre), QColor(0, 160, 0));
    // Outside the disc the row's colours: row 1 is odd, the list background; row 0, selected,
    // the highlight of a list without the focus.
    EXPECT_EQ(image.pixelColor(cell.left() + 2, centre.y()), g_FixedGdiSet.clrListBk);
    const QRect zero = List()->GetListCellRect(0, List()->ColumnOfKind(CFamilyListCtrl::kColumnSource));
    // The sample is taken near the right edge of the Source cell, away from its text. The three
    // colour channels together may differ by up to 6 from the palette's highlight.
    const QColor seen = image.pixelColor(zero.right() - 2, zero.center().y());
    const QColor highlight = QGuiApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
    EXPECT_LE(std::abs(seen.red() - highlight.red()) + std::abs(seen.green() - highlight.green()) +
                  std::abs(seen.blue() - highlight.blue()),
              6);

    // The searches go to the owner.
    QTest::keyClick(List(), Qt::Key_F);
    Command(CFamilyList::ID_FIND_MACHINE);
    QTest::mouseClick(Button(CFamilyList::ID_FIND), Qt::LeftButton);
    // The F key and the Find button each count once, which makes two; the machine search was sent
    // as a command and has its own counter.
    EXPECT_EQ(m_Owner.searches, 2);
    EXPECT_EQ(m_Owner.machineSearches, 1);
    // Saving does not create folders, so the path is made first. The result of the save is not
    // checked: the picture is for looking at and does not decide the test.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    m_List->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-family-list.png"));
}

// The pane as wide as a 1024 x 768 screen leaves it, the list sorted by the amplitude: every title
// whole (the sorted one with its arrow) and every text but the long name, which alone is
// shortened; with room the name is whole too.
TEST_F(FamilyListTest, TitlesAreWholeInANarrowPaneAndOnlyTheNameIsShortened) {
    const QString longName = QStringLiteral("BPFO[Pump bearing 63-series]");
    Load({MakeFamily(longName, 88.3, 0.43), MakeFamily("B", 320, 0.1)});
    m_Owner.families.SetUnitsNoConvert(1, k220::UnitG, 1, 25.0);
    QHeaderView* header = List()->header();
    const int amplitude = List()->ColumnOfKind(CFamilyListCtrl::kColumnAmplitude);
    // The click makes the amplitude the sorted column, whose title then needs room for the arrow
    // as well. Sorting downwards also puts the long name, with 0.43 against 0.1, into row 0, whose
    // texts are measured below.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amplitude) + header->sectionSize(amplitude) / 2,
                             header->height() / 2));
    ASSERT_EQ(header->sortIndicatorSection(), amplitude);
    const int name = List()->ColumnOfKind(CFamilyListCtrl::kColumnName);
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics texts(List()->font());
    const int margins = 2 * List()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int arrow = List()->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (const int width : {565, 900}) {
        SCOPED_TRACE(width);
        m_List->resize(width, 170);
        // The scroll bars follow the columns through a queued call.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        int total = 0;
        for (int c = 0; c < List()->columnCount(); ++c) {
            const QString title = List()->headerItem()->text(c);
            total += header->sectionSize(c);
            EXPECT_GE(header->sectionSize(c),
                      titles.horizontalAdvance(title) + margins + (c == amplitude ? arrow : 0))
                << title.toStdString();
            // The name may be shortened and the colour column shows a disc, so neither is held to
            // the width of its text.
            if (c != name && c != List()->ColumnOfKind(CFamilyListCtrl::kColumnColour)) {
                EXPECT_GE(List()->columnWidth(c), texts.horizontalAdvance(List()->topLevelItem(0)->text(c)))
                    << title.toStdString();
            }
        }
        // The sections together fit the viewport, so no sideways scrolling is needed at either
        // width.
        EXPECT_LE(total, List()->viewport()->width());
        const bool nameWhole = List()->columnWidth(name) >= texts.horizontalAdvance(longName) + 6;
        // The check works in both directions: at 900 the name must be whole, and at 565 it must be
        // shortened. The 6 pixels are room beyond the bare text.
        EXPECT_EQ(nameWhole, width == 900);
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        m_List->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-family-list-%1.png").arg(width));
    }
}

// A selected row reads on a pale highlight, the list's focus or not; a long name is shown whole
// while the other columns have room to spare.
TEST_F(FamilyListTest, ASelectedRowReadsAndALongNameTakesTheRoomOthersSpare) {
    // The palette belongs to the whole application, so it is saved here and put back before the
    // last check. It is changed before Load so that the list is built under it.
    const QPalette saved = QGuiApplication::palette();
    QPalette pale = saved;
    pale.setColor(QPalette::Inactive, QPalette::Highlight, QColor(205, 232, 255));
    QGuiApplication::setPalette(pale);
    const QString longName = QStringLiteral("Outer race of the drive-end bearing");
    Load({MakeFamily(longName, 300), MakeFamily("B", 320)});
    const int name = List()->ColumnOfKind(CFamilyListCtrl::kColumnName);
    const QFontMetrics metrics(List()->font());
    // The long name must fit whole without pushing another column below its own text or the total
    // beyond the viewport, as the loop and the sum after it check.
    EXPECT_GE(List()->columnWidth(name), metrics.horizontalAdvance(longName) + 6);
    int total = 0;
    for (int c = 0; c < List()->columnCount(); ++c) {
        total += List()->columnWidth(c);
        EXPECT_GE(List()->columnWidth(c), metrics.horizontalAdvance(List()->topLevelItem(0)->text(c))) << c;
    }
    EXPECT_LE(total, List()->viewport()->width());

    // Row 0 selected, the list without the focus: its text's darkest pixel against the highlight.
    List()->clearFocus();
    List()->setCurrentItem(List()->topLevelItem(0));
    QCoreApplication::processEvents();
    const QImage image = List()->viewport()->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    m_List->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-family-list-selected-long-name.png"));
    const QRect cell = List()->GetListCellRect(0, name);
    // The background is sampled 2 pixels inside the right edge of the name cell, where the text
    // does not reach because the column is wider than the name.
    const QColor back = image.pixelColor(cell.right() - 2, cell.center().y());
    const auto contrast = [](const QColor& a, const QColor& b) {
        return ColourContrast(platform::ui::RefFromColor(a), platform::ui::RefFromColor(b));
    };
    // 1 is the contrast of two equal colours, the lowest possible. Smoothed glyph edges blend into
    // the background, so the strongest contrast in the cell is taken as that of the text.
    double best = 1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), back));
    QGuiApplication::setPalette(saved);
    EXPECT_GE(best, 4.5);
}

} // namespace
