// The failure list on the tree fixture's plant file: names refused as too short or taken, the
// button states, where added and renamed names go, a delete and re-add before OK, and Cancel;
// what OK stores is read back after reopening and counted with the sqlite3 tool.
#include "app/tree/UserFailureDlg.h"

#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/TreeTestSupport.h"

#include <QDir>
#include <QLineEdit>

using modaltest::BoxSeen;
using modaltest::Item;
using modaltest::ModalSteps;
using modaltest::WhenModal;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using namespace treetest;

namespace {

// Id under which the steps find the name prompt's line edit, for Add and for Edit alike.
constexpr int kPromptEdit = 1384;

using Step = std::function<void(QWidget*)>;

// Builds a step that runs later, inside the prompt's own modal loop. The text is therefore
// captured by value: the caller's temporary may be gone by then.
Step UserFailureDlgTypeAndOk(const QString& text) {
    return [text](QWidget* prompt) {
        auto* edit = Item<QLineEdit>(prompt, kPromptEdit);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        modaltest::PressOk(prompt);
    };
}

// The box is read before its button is pressed, since the press ends it. The step keeps a
// reference, so the BoxSeen must outlive the click that opens the box.
Step RecordBox(BoxSeen& seen) {
    return [&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen.shown = true;
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        // The first button, whichever it is, ends the box and lets the blocked click go on.
        box->buttons().front()->click();
    };
}

// The prompt opened again: its text recorded, then Cancel.
Step CancelPrompt(QString* text) {
    // A null pointer skips the recording and only cancels. The pointer itself is copied, so the
    // string it names must live until the step has run.
    return [text](QWidget* prompt) {
        if (text)
            *text = Item<QLineEdit>(prompt, kPromptEdit)->text();
        QTest::mouseClick(Item<QPushButton>(prompt, IDCANCEL), Qt::LeftButton);
    };
}

// The click is synchronous: if the button opens a modal window, this returns only when that window
// has ended. The ASSERT leaves this helper alone, so a missing button fails the test without
// stopping its caller.
void UserFailureDlgClick(QWidget* dialog, int id) {
    auto* button = Item<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The button with the modal windows it opens answered in turn.
void ClickThrough(QWidget* dialog, int id, std::vector<Step> steps) {
    // Counted before the move, after which the vector's size can no longer be relied on.
    const size_t count = steps.size();
    // The driver has to exist before the click, because the click blocks in the first modal window
    // and only the steps can end it.
    ModalSteps driver(std::move(steps));
    UserFailureDlgClick(dialog, id);
    // A window that never opened leaves its step undone, and the count falls short.
    EXPECT_EQ(driver.done, count);
}

// False for a missing button as well as for a disabled one; only a true result proves that the
// button exists.
bool Enabled(QWidget* dialog, int id) {
    auto* button = Item<QPushButton>(dialog, id);
    return button && button->isEnabled();
}

QStringList UserFailureDlgColumn(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Rows are zero-based positions in the list as sorted at that moment, so the same number can mean
// another failure after an add, a delete or a rename. Clearing first keeps an earlier selection
// from adding to the new one.
void Select(QAbstractItemView* list, const std::vector<int>& rows) {
    ClearListSelection(list);
    SelectListItems(list, rows);
}

class UserFailureDlgTest : public ::testing::Test {
protected:
    // The names go in out of order, so the sorted rows expected later can't simply be the order of
    // saving. The ids are the database's to give, which is why the tests look them up with IdOf.
    void SetUp() override {
        ASSERT_NE(m_Plant.db, nullptr);
        std::vector<UserFailureRec> start;
        for (const char* name : {"Misalignment", "Bearing wear", "Cavitation"})
            start.push_back({0, QString::fromUtf8(name), QStringLiteral("<x/>")});
        ASSERT_TRUE(m_Plant.db->SaveUserFailures(start));
        m_Before = Stored();
    }

    // The body is registered before DoModal, which blocks, and runs within it. It must finish by
    // clicking OK or Cancel, or DoModal would not return. Since it has run by the time Run
    // returns, it may capture the test's locals by reference.
    int Run(const std::function<void(UserFailureDlg&)>& body) {
        UserFailureDlg dlg(m_Plant.db.get(), nullptr);
        WhenModal([&](QWidget*) { body(dlg); });
        return dlg.DoModal();
    }
    // "id:name:xml" of every stored failure, in the catalogue's order, after reopening.
    QStringList Stored() {
        // Released first, so that the old connection is gone before the file is opened again; the
        // assignment alone would open the second while the first still lived. Any raw pointer to
        // the old database dangles from here, so no dialog may be open on it.
        m_Plant.db.reset();
        m_Plant.db = TreePlant::Open(m_Plant.path);
        std::vector<UserFailureRec> list;
        // A failed open is reported here and gives an empty list instead of a null dereference.
        EXPECT_TRUE(m_Plant.db && m_Plant.db->GetUserFailures(list, true));
        QStringList out;
        for (const UserFailureRec& f : list)
            out << QStringLiteral("%1:%2:%3").arg(f.Id).arg(f.Name, f.XmlInfo);
        return out;
    }
    // Looks in the snapshot taken before the dialog, so a renamed or deleted failure is found by
    // its old name. For a row "7:Cavitation:<x/>" section 1 is the name and section 0 the id "7".
    // The match is exact in case, and an unknown name gives an empty string.
    QString IdOf(const QString& name) const {
        for (const QString& row : m_Before)
            if (row.section(QLatin1Char(':'), 1, 1) == name)
                return row.section(QLatin1Char(':'), 0, 0);
        return QString();
    }

    TreePlant m_Plant;
    QStringList m_Before;
};

} // namespace

TEST_F(UserFailureDlgTest, OpensSortedWithNumberedRowsAndNothingSelected) {
    QStringList numbers, names;
    // Both start as the opposite of what is expected, so a body that never ran fails the test.
    bool edit = true, del = true;
    QString caption;
    Run([&](UserFailureDlg& dlg) {
        numbers = UserFailureDlgColumn(dlg.GetList(), 0);
        names = UserFailureDlgColumn(dlg.GetList(), 1);
        edit = Enabled(&dlg, UserFailureDlg::IDC_EDIT);
        del = Enabled(&dlg, UserFailureDlg::IDC_DELETE);
        caption = dlg.windowTitle();
        EXPECT_EQ(dlg.GetList()->objectName(), QStringLiteral("1037"));
        EXPECT_EQ(dlg.GetList()->headerItem()->text(1), QStringLiteral("Name"));
        UserFailureDlgClick(&dlg, IDCANCEL);
    });
    EXPECT_EQ(caption, QStringLiteral("Failures"));
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(names, (QStringList{"Bearing wear", "Cavitation", "Misalignment"}));
    EXPECT_FALSE(edit);
    EXPECT_FALSE(del);
}

TEST_F(UserFailureDlgTest, ShortAndTakenNamesAreAskedAgainWhileOneDifferingInCaseIsTaken) {
    BoxSeen tooShort, taken, unchanged;
    QString shortAgain, takenAgain, unchangedAgain;
    QStringList names, numbers;
    std::vector<int> selected;
    EXPECT_EQ(Run([&](UserFailureDlg& dlg) {
                  // Three windows in turn: the prompt, the warning, then the prompt again, which
                  // still holds the refused text.
                  ClickThrough(&dlg, UserFailureDlg::IDC_ADD,
                               {UserFailureDlgTypeAndOk("Gap"), RecordBox(tooShort), CancelPrompt(&shortAgain)});
                  ClickThrough(&dlg, UserFailureDlg::IDC_ADD,
                               {UserFailureDlgTypeAndOk("Cavitation"), RecordBox(taken), CancelPrompt(&takenAgain)});
                  // Refused names have not reached the working list.
                  EXPECT_EQ(dlg.GetWorkingList().size(), 3u);
                  // Four characters, and a name sorting between two others.
                  ClickThrough(&dlg, UserFailureDlg::IDC_ADD, {UserFailureDlgTypeAndOk("Drip")});
                  // The added row is selected where it was sorted in: Bearing wear, Cavitation,
                  // Drip, Misalignment makes it row 2.
                  GetSelectedItems(dlg.GetList(), selected);
                  ClickThrough(&dlg, UserFailureDlg::IDC_ADD, {UserFailureDlgTypeAndOk("cavitation")});
                  // Edit and OK without a change: the own name counts as taken.
                  Select(dlg.GetList(), {0});
                  ClickThrough(&dlg, UserFailureDlg::IDC_EDIT,
                               {modaltest::PressOk, RecordBox(unchanged), CancelPrompt(&unchangedAgain)});
                  names = UserFailureDlgColumn(dlg.GetList(), 1);
                  numbers = UserFailureDlgColumn(dlg.GetList(), 0);
                  UserFailureDlgClick(&dlg, IDOK);
              }),
              IDOK);
    EXPECT_EQ(tooShort.text, QStringLiteral("Name is too short"));
    EXPECT_EQ(tooShort.caption, QStringLiteral("Warning"));
    EXPECT_EQ(tooShort.icon, QMessageBox::Warning);
    EXPECT_EQ(shortAgain, QStringLiteral("Gap"));
    EXPECT_EQ(taken.text, QStringLiteral("Name already exists"));
    EXPECT_EQ(takenAgain, QStringLiteral("Cavitation"));
    EXPECT_EQ(unchanged.text, QStringLiteral("Name already exists"));
    EXPECT_EQ(unchangedAgain, QStringLiteral("Bearing wear"));
    EXPECT_EQ(selected, (std::vector<int>{2}));
    EXPECT_EQ(names.size(), 5);
    // Rows 1 and 2 hold the two spellings of cavitation, whose order between themselves is left
    // open. An added name thus sorts beside its other spelling, unlike a renamed one, which goes
    // by code units.
    EXPECT_EQ(names.mid(0, 1), QStringList{"Bearing wear"});
    EXPECT_EQ(names.mid(3), (QStringList{"Drip", "Misalignment"}));
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5"}));
    const QStringList stored = Stored();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(CountRows(m_Plant.path, QStringLiteral("Tbl_User_Failure")), 5);
    // The stored rows keep their ids and XML; the new ones have none.
    EXPECT_TRUE(stored.contains(QStringLiteral("%1:Cavitation:<x/>").arg(IdOf("Cavitation"))));
    // The new ids aren't known beforehand, so only the end is compared; the closing colon with
    // nothing after it is the empty XML.
    EXPECT_TRUE(
        std::any_of(stored.begin(), stored.end(), [](const QString& r) { return r.endsWith(":Drip:"); }));
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [](const QString& r) { return r.endsWith(":cavitation:"); }));
}

TEST_F(UserFailureDlgTest, TwoRowsEnableDeleteOnlyAndDeleteRemovesBoth) {
    bool edit1 = false, del1 = false, edit2 = true, del2 = false;
    QStringList left;
    Run([&](UserFailureDlg& dlg) {
        Select(dlg.GetList(), {1});
        edit1 = Enabled(&dlg, UserFailureDlg::IDC_EDIT);
        del1 = Enabled(&dlg, UserFailureDlg::IDC_DELETE);
        // Two rows that don't touch: once row 0 is gone the other moves from 2 to 1, so a delete
        // working through stale positions would be caught.
        Select(dlg.GetList(), {0, 2});
        edit2 = Enabled(&dlg, UserFailureDlg::IDC_EDIT);
        del2 = Enabled(&dlg, UserFailureDlg::IDC_DELETE);
        UserFailureDlgClick(&dlg, UserFailureDlg::IDC_DELETE);
        left = UserFailureDlgColumn(dlg.GetList(), 1);
        // The deleted rows leave no selection behind.
        EXPECT_FALSE(Enabled(&dlg, UserFailureDlg::IDC_DELETE));
        UserFailureDlgClick(&dlg, IDOK);
    });
    EXPECT_TRUE(edit1);
    EXPECT_TRUE(del1);
    EXPECT_FALSE(edit2);
    EXPECT_TRUE(del2);
    EXPECT_EQ(left, QStringList{"Cavitation"});
    EXPECT_EQ(Stored(), QStringList{QStringLiteral("%1:Cavitation:<x/>").arg(IdOf("Cavitation"))});
}

TEST_F(UserFailureDlgTest, ARenameGoesByCodeUnitsAndKeepsItsIdAndXml) {
    QStringList names;
    std::vector<int> selected;
    Run([&](UserFailureDlg& dlg) {
        Select(dlg.GetList(), {0});
        // Small b (0x62) comes after capital M (0x4D), so the row moves from 0 to 2, and the
        // selection is expected to move with it.
        ClickThrough(&dlg, UserFailureDlg::IDC_EDIT, {UserFailureDlgTypeAndOk("bearing wear")});
        names = UserFailureDlgColumn(dlg.GetList(), 1);
        GetSelectedItems(dlg.GetList(), selected);
        UserFailureDlgClick(&dlg, IDOK);
    });
    // A lower-case letter follows every capital by code unit.
    EXPECT_EQ(names, (QStringList{"Cavitation", "Misalignment", "bearing wear"}));
    EXPECT_EQ(selected, (std::vector<int>{2}));
    EXPECT_TRUE(Stored().contains(QStringLiteral("%1:bearing wear:<x/>").arg(IdOf("Bearing wear"))));
}

TEST_F(UserFailureDlgTest, DeletingAndAddingTheSameNameBeforeOkStoresANewRow) {
    Run([&](UserFailureDlg& dlg) {
        Select(dlg.GetList(), {0});
        UserFailureDlgClick(&dlg, UserFailureDlg::IDC_DELETE);
        // The name is free again as soon as its row is deleted in the dialog, before OK has stored
        // anything, so no warning step is needed.
        ClickThrough(&dlg, UserFailureDlg::IDC_ADD, {UserFailureDlgTypeAndOk("Bearing wear")});
        EXPECT_EQ(UserFailureDlgColumn(dlg.GetList(), 1), (QStringList{"Bearing wear", "Cavitation", "Misalignment"}));
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens"));
        dlg.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens/failure-list.png"));
        SaveArtefact(&dlg, QStringLiteral("failure-list"));
        // Unselected rows in the list colours: even rows the stripe, odd ones the window colour.
        MFCListCtrlZebra* list = dlg.GetList();
        // Grabbed from the viewport because visualRect gives viewport coordinates.
        const QImage rows = list->viewport()->grab().toImage();
        // Samples four pixels in from the cell's right edge, away from the short names. The image
        // is in device pixels, so at a ratio of 2 the logical x of 100 is read at 200.
        const auto background = [&](int row) {
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            const qreal dpr = rows.devicePixelRatio();
            return rows.pixelColor(int((cell.right() - 4) * dpr), int(cell.center().y() * dpr));
        };
        // Row 0 is left out: it is the name just added, and an added row is selected.
        EXPECT_EQ(background(1), GetListColourSet().clrRowOdd);
        EXPECT_EQ(background(2), GetListColourSet().clrRowEven);
        UserFailureDlgClick(&dlg, IDOK);
    });
    const QStringList stored = Stored();
    ASSERT_EQ(stored.size(), 3);
    // First by name although its id is the highest. Its empty XML shows that the deleted record
    // was not revived.
    const QString again = stored[0];
    EXPECT_TRUE(again.endsWith(QStringLiteral(":Bearing wear:"))) << again.toStdString();
    // A row of its own: an id above every earlier one.
    for (const char* name : {"Bearing wear", "Cavitation", "Misalignment"})
        EXPECT_GT(again.section(QLatin1Char(':'), 0, 0).toInt(), IdOf(name).toInt());
    EXPECT_EQ(CountRows(m_Plant.path, QStringLiteral("Tbl_User_Failure")), 3);
}

TEST_F(UserFailureDlgTest, CancelAfterEditsLeavesTheCatalogueAsItWas) {
    // One change of each kind: Looseness is added, row 0 (Bearing wear) is deleted, and the new
    // row 0 (Cavitation) is renamed.
    EXPECT_EQ(Run([&](UserFailureDlg& dlg) {
                  ClickThrough(&dlg, UserFailureDlg::IDC_ADD, {UserFailureDlgTypeAndOk("Looseness")});
                  Select(dlg.GetList(), {0});
                  UserFailureDlgClick(&dlg, UserFailureDlg::IDC_DELETE);
                  Select(dlg.GetList(), {0});
                  ClickThrough(&dlg, UserFailureDlg::IDC_EDIT, {UserFailureDlgTypeAndOk("Renamed one")});
                  UserFailureDlgClick(&dlg, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Stored(), m_Before);
}

TEST_F(UserFailureDlgTest, WithoutADatabaseOnlyTheButtonsShowAndOkWritesNothing) {
    // Built by hand because Run passes the plant's database. The plant stays open beside it, so
    // Stored can show that OK changed nothing there.
    UserFailureDlg dlg(nullptr, nullptr);
    QString add;
    WhenModal([&](QWidget*) {
        add = Item<QPushButton>(&dlg, UserFailureDlg::IDC_ADD)->text();
        EXPECT_EQ(dlg.GetList(), nullptr);
        UserFailureDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(add, QStringLiteral("Add"));
    EXPECT_EQ(Stored(), m_Before);
}
