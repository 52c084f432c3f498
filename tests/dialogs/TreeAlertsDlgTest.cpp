// The alarm list on a real plant file: the editor's names, the button states by row, deleting
// with alarms in use by enabled and disabled packs, moving with the re-evaluation after OK, the
// swatch in the Color cell, and Cancel; what OK stores is read back after reopening and with the
// sqlite3 tool.
#include "dialogs/tree/TreeAlertsDlg.h"

#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "core/ProgramTime.h"
#include "graphs/data/ColorButtonPicker.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "tests/dialogs/TreeDlgTestSupport.h"
#include "tests/model/PlantTreeSupport.h"

#include <QLineEdit>
#include <QPushButton>

#include <thread>

using modaltest::AnswerNextBox;
using modaltest::BoxSeen;
using modaltest::Item;
using modaltest::WhenModal;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

struct AlarmDef {
    const char* name;
    COLORREF colour;
};

// The colours are COLORREF values with red in the low byte, so 0x00A0FF for Alert is red 255,
// green 160, blue 0. SetUp stores the entries in this order, so the index here is also the alarm's
// row in the dialog and the index into m_Ids.
constexpr AlarmDef kAlarms[] = {{"Normal", 0x00C000},
                                {"Notice", 0xC0C000},
                                {"Alert", 0x00A0FF},
                                {"Danger", 0x0000FF},
                                {"Trip", 0x800080}};

// The ASSERT ends just this helper, not the test that called it. A click on a disabled button does
// nothing, which the moving test relies on.
void TreeAlertsDlgClick(QWidget* dialog, int id) {
    auto* button = Item<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A button that cannot be found reads as disabled.
bool TreeAlertsDlgEnabled(QWidget* dialog, int id) {
    auto* button = Item<QPushButton>(dialog, id);
    return button && button->isEnabled();
}

// The old selection is cleared first, so the given rows are the whole selection afterwards.
void SelectRows(QAbstractItemView* list, const std::vector<int>& rows) {
    ClearListSelection(list);
    SelectListItems(list, rows);
}

// Plant > Fan (machine) > Bearing > "Vibration" (an enabled pack "Main" of alarms 0 and 2),
// "Temperature" (a disabled pack "Off" of alarms 0 and 4), "Speed" (no packs). The limit-group
// table holds two rows of the vibration cell, one of the temperature cell and one of a cell
// that is not there.
class AlarmListTest : public planttest::PlantFile {
protected:
    // Replaces the alarms a new plant file comes with by the five of kAlarms, builds the tree and
    // the limit groups, and reopens the file so that the tests start from what was stored.
    void SetUp() override {
        planttest::PlantFile::SetUp();
        for (const SeverityRec& old : m_Db->GetSeverityLevels())
            ASSERT_TRUE(m_Db->RemoveSeverity(old.Id));
        std::vector<SeverityRec> levels;
        for (const AlarmDef& def : kAlarms) {
            SeverityRec level;
            // -1 marks an alarm that has no database id yet; the ids it is given are read back
            // below.
            level.Id = -1;
            level.Name = QString::fromUtf8(def.name);
            level.Color = int32_t(def.colour);
            // The size is taken before the push, so severities run from 1 for Normal to 5 for
            // Trip.
            level.Severity = int32_t(levels.size()) + 1;
            levels.push_back(level);
        }
        ASSERT_TRUE(m_Db->StoreSeverities(levels));
        // The tests use m_Ids[i] as the id of kAlarms[i], so the levels have to come back in
        // severity order.
        for (const SeverityRec& level : m_Db->GetSeverityLevels())
            m_Ids.push_back(level.Id);
        ASSERT_EQ(m_Ids.size(), 5u);
        CBranch* fan = AddBranch(m_Root, BRANCH_MACHINE, "Fan");
        CBranch* bearing = AddBranch(fan, BRANCH_POINT_1D, "Bearing");
        std::vector<std::unique_ptr<LimitsPack>> main;
        // Makes Alert an alarm in use. Notice and Danger are in neither pack, so they are the ones
        // the tests can delete.
        main.push_back(planttest::MakePack("Main", {m_Ids[0], m_Ids[2]}));
        m_Vibration = AddCell<CDataCellWideband>(bearing, "Vibration", k220::UnitMmPerS, std::move(main));
        std::vector<std::unique_ptr<LimitsPack>> off;
        // Trip is used by this disabled pack alone, so the refusal to delete it shows that
        // disabled packs count as well.
        off.push_back(planttest::MakePack("Off", {m_Ids[0], m_Ids[4]}, QString(), 1));
        m_Temperature = AddCell<CDataCellWideband>(bearing, "Temperature", k220::UnitCelsius, std::move(off));
        AddCell<CDataCellWideband>(bearing, "Speed", k220::UnitHz);
        // The repeated cell and the id without a cell make the four groups come to two evaluated
        // cells, the number the tests expect in m_Evaluated.
        for (const int32_t cell : {m_Vibration, m_Temperature, m_Vibration, 99999}) {
            LimitGroupRec group;
            group.DataCellId = cell;
            group.Name = QStringLiteral("G");
            ASSERT_TRUE(m_Db->SaveLimitGroup(group));
        }
        Reopen();
    }
    // The chooser and the runner are set outside the fixture and would outlive it. Some of the
    // lambdas capture a test's locals by reference, so they have to be taken out before the next
    // test.
    void TearDown() override {
        CColorButtonPicker::SetColorChooser(nullptr);
        SetProgressRunner(nullptr);
        planttest::PlantFile::TearDown();
    }

    // Runs the dialog with the body once it is up; the body ends it.
    int Run(const std::function<void(CTreeAlertsDlg&)>& body) {
        CTreeAlertsDlg dlg(nullptr, m_Db.get());
        // Armed before DoModal, which does not return until the dialog has ended. A body that does
        // not end the dialog leaves the test hanging there.
        WhenModal([&](QWidget*) { body(dlg); });
        const int result = dlg.DoModal();
        // Read after DoModal because the re-evaluation runs on OK. Both values are kept in the
        // fixture, since the dialog is gone when Run returns.
        m_Evaluated = dlg.GetEvaluatedCellCount();
        m_Recomputed = dlg.GetTreeRecomputed();
        return result;
    }
    // Opens the editor with the button, types the name and presses OK; a box it shows is
    // answered into `box`, and an editor still open afterwards is cancelled; true when it was.
    static bool UseEditor(CTreeAlertsDlg& dlg, int button, const QString& name, BoxSeen* box = nullptr,
                          QString* nameAfter = nullptr) {
        // Written by the handler below while the click on the button is still running; the click
        // returns once the editor is closed, so the value is final at the return.
        bool stayedOpen = false;
        WhenModal(
            [&](QWidget* editor) {
                auto* edit = Item<QLineEdit>(editor, CTreeAlertAdd::IDC_NAME);
                ASSERT_NE(edit, nullptr);
                edit->setText(name);
                // The box opens inside PressOk and blocks it, so its answer has to be arranged
                // beforehand.
                if (box)
                    AnswerNextBox(*box, editor);
                modaltest::PressOk(editor);
                // Read after OK and before any Cancel, because OK can rewrite the field: a name of
                // 33 characters is cut to 32 there.
                if (nameAfter)
                    *nameAfter = edit->text();
                stayedOpen = editor->isVisible();
                // An editor left open would keep the click that opened it from returning.
                if (stayedOpen)
                    TreeAlertsDlgClick(editor, IDCANCEL);
            },
            &dlg);
        TreeAlertsDlgClick(&dlg, button);
        return stayedOpen;
    }
    // Reads the file with the sqlite3 tool instead of through m_Db, so it shows what was really
    // written. Each row is "ID|Name|Color|Severity", and the order by severity puts the alarm of
    // severity 3 in rows[2].
    QStringList StoredRows() {
        return treetest::SqliteTool(m_Path,
                                    QStringLiteral("SELECT ID, Name, Color, Severity FROM Tbl_Severity "
                                                   "ORDER BY Severity;"))
            .split(QLatin1Char('\n'));
    }

    // Ids of the five alarms in severity order, as SetUp stored them; later moves in a test do not
    // reorder this list.
    std::vector<int32_t> m_Ids;
    int32_t m_Vibration = 0;
    int32_t m_Temperature = 0;
    // -1 until a Run has finished, so it cannot be mistaken for the 0 of a dialog that evaluated
    // nothing.
    int m_Evaluated = -1;
    bool m_Recomputed = false;
};

} // namespace

TEST_F(AlarmListTest, AnEmptyListTakesRowZeroWhichThenCannotBeDeletedOrMoved) {
    for (const int32_t id : m_Ids)
        ASSERT_TRUE(m_Db->RemoveSeverity(id));
    // These start at the opposite of the expected values, so the test fails if the body does not
    // run.
    bool deleteOn = true, upOn = true, downOn = true;
    size_t rowsAfterDelete = 0;
    std::vector<int> selected;
    EXPECT_EQ(Run([&](CTreeAlertsDlg& dlg) {
                  UseEditor(dlg, CTreeAlertsDlg::IDC_ADD, QStringLiteral("Only"));
                  GetSelectedItems(dlg.GetList(), selected);
                  deleteOn = TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DELETE);
                  upOn = TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_UP);
                  downOn = TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DOWN);
                  // The Delete key runs Delete, which leaves the first alarm alone.
                  QTest::keyClick(dlg.GetList(), Qt::Key_Delete);
                  rowsAfterDelete = dlg.GetWorkingList().size();
                  TreeAlertsDlgClick(&dlg, IDOK);
              }),
              IDOK);
    EXPECT_EQ(selected, (std::vector<int>{0}));
    EXPECT_FALSE(deleteOn);
    EXPECT_FALSE(upOn);
    EXPECT_FALSE(downOn);
    EXPECT_EQ(rowsAfterDelete, 1u);
    // The colour is stored as a decimal COLORREF: 255 + 166 * 256 = 42751. The comparison leaves
    // out the leading id, which the database chooses.
    const QStringList rows = StoredRows();
    ASSERT_EQ(rows.size(), 1);
    // The new alarm's colour: red 255, green 166, blue 0.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|Only|42751|1"))) << rows[0].toStdString();
}

// Row 0 is fixed: it can be edited but not deleted or moved, and no other alarm may take its
// place. That is why Up is off for row 1 too, while Down is off for the last row.
TEST_F(AlarmListTest, ButtonsFollowTheFirstSelectedRow) {
    struct Case {
        int row;
        bool edit, del, up, down;
    };
    const Case cases[] = {{0, true, false, false, false},
                          {1, true, true, false, true},
                          {2, true, true, true, true},
                          {4, true, true, true, false}};
    bool atOpening[4] = {true, true, true, true};
    std::vector<int> openingSelection;
    Run([&](CTreeAlertsDlg& dlg) {
        // Row 0 is already selected on opening, yet all four buttons are off, Edit included. The
        // first case below selects the same row by hand, and then Edit is on.
        GetSelectedItems(dlg.GetList(), openingSelection);
        int k = 0;
        for (const int id : {CTreeAlertsDlg::IDC_EDIT, CTreeAlertsDlg::IDC_DELETE, CTreeAlertsDlg::IDC_UP,
                             CTreeAlertsDlg::IDC_DOWN})
            atOpening[k++] = TreeAlertsDlgEnabled(&dlg, id);
        for (const Case& c : cases) {
            SelectRows(dlg.GetList(), {c.row});
            EXPECT_EQ(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_EDIT), c.edit) << c.row;
            EXPECT_EQ(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DELETE), c.del) << c.row;
            EXPECT_EQ(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_UP), c.up) << c.row;
            EXPECT_EQ(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DOWN), c.down) << c.row;
        }
        // No selection keeps the states.
        ClearListSelection(dlg.GetList());
        // The last case selected row 4, which turned Down off and Up on; both stay that way when
        // the selection is cleared.
        EXPECT_FALSE(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DOWN));
        EXPECT_TRUE(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_UP));
        TreeAlertsDlgClick(&dlg, IDCANCEL);
    });
    EXPECT_EQ(openingSelection, (std::vector<int>{0}));
    for (const bool on : atOpening)
        EXPECT_FALSE(on);
}

TEST_F(AlarmListTest, DeletingRowsZeroAndThreeDeletesThreeWithoutAMessage) {
    BoxSeen box;
    std::vector<int> selected;
    Run([&](CTreeAlertsDlg& dlg) {
        // Row 0 first leaves the button off; the Delete key runs Delete all the same.
        SelectRows(dlg.GetList(), {0, 3});
        EXPECT_FALSE(TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_DELETE));
        // Closes a box if one appears, so an unexpected message fails the test instead of blocking
        // it. The timer is deleted after the key press so that it cannot act on a later window;
        // the QPointer is null if it has already gone, and deleting null does nothing.
        QPointer<QTimer> watch = WhenModal([&box](QWidget* modal) {
            box.shown = true;
            modal->close();
        });
        QTest::keyClick(dlg.GetList(), Qt::Key_Delete);
        delete watch.data();
        GetSelectedItems(dlg.GetList(), selected);
        // Row 0 is passed over in silence and Danger, which no pack uses, is deleted. The id is
        // only noted in the list here; the table changes on OK.
        EXPECT_EQ(dlg.GetDeletedList(), (std::vector<int32_t>{m_Ids[3]}));
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_FALSE(box.shown);
    // The row at the deleted one's index.
    EXPECT_EQ(selected, (std::vector<int>{3}));
    // OK numbers the remaining alarms without a gap, so Trip goes from 5 to 4. A changed severity
    // of a stored alarm is what sets off the re-evaluation of both cells.
    Reopen();
    QStringList names;
    for (const SeverityRec& level : m_Db->GetSeverityLevels())
        names << QStringLiteral("%1:%2").arg(level.Name).arg(level.Severity);
    EXPECT_EQ(names, (QStringList{"Normal:1", "Notice:2", "Alert:3", "Trip:4"}));
    // Trip moved up a place.
    EXPECT_EQ(m_Evaluated, 2);
}

TEST_F(AlarmListTest, AlarmsUsedByEnabledAndDisabledPacksStayAndAreNamed) {
    BoxSeen box;
    size_t rows = 0;
    Run([&](CTreeAlertsDlg& dlg) {
        // A mix of free and used alarms: Notice is free and goes, while Alert is held by "Main"
        // and Trip by "Off". One refusal does not stop the others, so 5 - 1 = 4 rows remain, and
        // both refusals share one box.
        SelectRows(dlg.GetList(), {1, 2, 4});
        AnswerNextBox(box, &dlg);
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_DELETE);
        rows = dlg.GetWorkingList().size();
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(rows, 4u);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    const QString path = GetTreeItemPath(Cell(m_Vibration), true);
    const QString tempPath = GetTreeItemPath(Cell(m_Temperature), true);
    // From the last row to the first.
    EXPECT_EQ(box.text, "Alarm \"Trip\" can't be deleted, because it is used in following Limits Packs:\n\n" +
                            tempPath +
                            "\nLimits Pack - \"Off\"\n\n\n\nAlarm \"Alert\" can't be deleted, because "
                            "it is used in following Limits Packs:\n\n" +
                            path + "\nLimits Pack - \"Main\"");
    Reopen();
    QStringList names;
    for (const SeverityRec& level : m_Db->GetSeverityLevels())
        names << level.Name;
    EXPECT_EQ(names, (QStringList{"Normal", "Alert", "Danger", "Trip"}));
}

TEST_F(AlarmListTest, LongWarningsShowTwentyFiveLinesThenDots) {
    QString text;
    for (int i = 1; i <= 30; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    // The 30 lines still hold 29 line feeds after the trailing ones are cut, which is over the
    // limit, so the first 25 lines are kept and two lines of dots follow.
    const QString shown = CTreeAlertsDlg::TrimUsageWarning(text + QStringLiteral("\n\n"));
    QStringList expected;
    for (int i = 1; i <= 25; ++i)
        expected << QStringLiteral("line %1").arg(i);
    EXPECT_EQ(shown, expected.join(QLatin1Char('\n')) + QStringLiteral("\n....\n..\n"));
    // 25 lines hold 24 line feeds once the trailing ones are cut: shown whole.
    const QString twentyFive = expected.join(QLatin1Char('\n'));
    EXPECT_EQ(CTreeAlertsDlg::TrimUsageWarning(twentyFive + QStringLiteral("\n\n")), twentyFive);
}

TEST_F(AlarmListTest, AMovedAlarmReevaluatesTheCellsWithLimitGroupsUnderEvaluating) {
    QString title;
    // Stands in for the progress window. It records the title, so a title that stays empty later
    // in the test shows that no job was started.
    SetProgressRunner([&title](CProgress& owner, ProgressJob& job) {
        title = job.title;
        (void)owner;
        // The worker runs on a thread of its own, and the join makes sure it has finished before
        // the runner returns to the dialog.
        std::thread worker([&job] { job.worker(&job); });
        worker.join();
    });
    std::vector<int> afterUp, afterTopUp, afterDown;
    Run([&](CTreeAlertsDlg& dlg) {
        // Danger moves from row 3 to row 2 and the selection goes with it, so a second press would
        // move the same alarm.
        SelectRows(dlg.GetList(), {3});
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_UP);
        GetSelectedItems(dlg.GetList(), afterUp);
        // Row 1 cannot go above the first.
        SelectRows(dlg.GetList(), {1});
        // Up is disabled for row 1, so this click changes nothing; the same holds for Down on row
        // 4 below.
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_UP);
        GetSelectedItems(dlg.GetList(), afterTopUp);
        SelectRows(dlg.GetList(), {4});
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_DOWN);
        GetSelectedItems(dlg.GetList(), afterDown);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(afterUp, (std::vector<int>{2}));
    EXPECT_EQ(afterTopUp, (std::vector<int>{1}));
    EXPECT_EQ(afterDown, (std::vector<int>{4}));
    EXPECT_EQ(title, QStringLiteral("Evaluating"));
    // Two distinct cells; the id without a cell is skipped.
    EXPECT_EQ(m_Evaluated, 2);
    EXPECT_TRUE(m_Recomputed);
    // Danger and Alert have exchanged severities 3 and 4 but kept their ids, so the packs that
    // refer to them by id still hold. Alert's colour is 255 + 160 * 256 = 41215.
    const QStringList rows = StoredRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2], QStringLiteral("%1|Danger|255|3").arg(m_Ids[3]));
    EXPECT_EQ(rows[3], QStringLiteral("%1|Alert|41215|4").arg(m_Ids[2]));

    // Adding at the end changes no stored alarm's place.
    title.clear();
    Run([&](CTreeAlertsDlg& dlg) {
        // A new alarm goes in after the selected row. After the last row it gets severity 6 and
        // the five stored ones keep theirs; further up it would push the later ones down.
        SelectRows(dlg.GetList(), {4});
        UseEditor(dlg, CTreeAlertsDlg::IDC_ADD, QStringLiteral("Stop"));
        EXPECT_EQ(dlg.GetWorkingList().back().Id, -1);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(m_Evaluated, 0);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(StoredRows().size(), 6);

    // Nor does deleting the last.
    Run([&](CTreeAlertsDlg& dlg) {
        // Row 5 is the "Stop" just added, which no pack uses, so no warning box comes up.
        SelectRows(dlg.GetList(), {5});
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_DELETE);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(m_Evaluated, 0);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(StoredRows().size(), 5);
}

TEST_F(AlarmListTest, AMovedAlarmWhoseNewCellStateTheFileRefusesLeavesTheStoredStateAndNamesTheCell) {
    // A value above the vibration pack's limit: its evaluation by the last value gives the cell
    // the alert.
    const treetest::LastValueStates lastValue;
    MeasValue value{};
    InitMeasValue(value);
    SetMeasValueType(value, 1);
    // 400 days in milliseconds.
    value.time = MsToFileTime(3600000.0 * 24 * 400);
    SetMeasValueMain(value, 3.0);
    std::vector<MeasValue> values{value};
    ASSERT_TRUE(Cell(m_Vibration)->AppendStaticValues(values));
    Reopen();
    const QString cellPath = GetTreeItemPath(Cell(m_Vibration), true);
    // Taken from the file before the dialog evaluates anything; the refused case has to leave
    // exactly this value.
    const QString before = treetest::StoredCellState(m_Path, m_Vibration);
    SetProgressRunner([](CProgress&, ProgressJob& job) { job.worker(&job); });
    // The refused case comes first, while the file still holds the old state. Each pass moves
    // whatever is in row 3 up by one, so severities change and both cells are evaluated both
    // times.
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"refused", true}, {"stored", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            ASSERT_TRUE(treetest::SqliteTool(m_Path, testdb::RefuseCellStatesSql()).isEmpty());
        }
        BoxSeen box;
        QPointer<QTimer> poll;
        Run([&](CTreeAlertsDlg& dlg) {
            SelectRows(dlg.GetList(), {3});
            TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_UP);
            // The box comes up while OK is being handled, so the answer is arranged before the
            // click. The timer is kept because no box is expected in the stored case: it is
            // deleted after Run, before `box` goes out of scope.
            poll = AnswerNextBox(box, &dlg, QMessageBox::NoButton, [](QWidget* shown) {
                treetest::SavePicture(shown, QStringLiteral("alarm-list-refused-state-box"));
            });
            TreeAlertsDlgClick(&dlg, IDOK);
        });
        delete poll.data();
        EXPECT_EQ(m_Evaluated, 2);
        // Taken before the reopening, so it is the state in memory. It must equal the file's value
        // even when the write was refused.
        const int32_t shown = Cell(m_Vibration)->GetSeverityId();
        treetest::ExpectStatesNotStoredBox(box, c.refused, cellPath);
        Reopen();
        const QString stored = treetest::StoredCellState(m_Path, m_Vibration);
        EXPECT_EQ(QString::number(shown), stored) << "the cell shows what its file holds";
        EXPECT_EQ(Cell(m_Vibration)->GetSeverityId(), shown);
        if (c.refused) {
            EXPECT_EQ(stored, before);
            // Lifts the refusal so that the next pass can store its state.
            treetest::SqliteTool(m_Path, testdb::AllowCellStatesSql());
        } else {
            // The cell stores the alarm's id, not its severity, so the expected value is Alert's
            // id wherever the moves have put it.
            EXPECT_EQ(stored, QString::number(m_Ids[2]));
        }
    }
}

// The limit is inclusive: 32 characters are accepted as they are, and with 33 a warning is shown
// and the last character, the 'y', is dropped.
TEST_F(AlarmListTest, TheEditorRefusesAnEmptyNameAndCutsOneOverThirtyTwo) {
    const QString n32(32, QLatin1Char('x'));
    const QString n33 = n32 + QLatin1Char('y');
    BoxSeen empty, over;
    QString cut;
    bool emptyStayed = false, exactStayed = true;
    Run([&](CTreeAlertsDlg& dlg) {
        emptyStayed = UseEditor(dlg, CTreeAlertsDlg::IDC_ADD, QString(), &empty);
        EXPECT_EQ(dlg.GetWorkingList().size(), 5u);
        SelectRows(dlg.GetList(), {1});
        exactStayed = UseEditor(dlg, CTreeAlertsDlg::IDC_ADD, n32);
        SelectRows(dlg.GetList(), {2});
        // Edits the alarm added just before, which went in after row 1 and so is row 2. `cut`
        // receives the text left in the field, which shows that the editor itself shortened it.
        UseEditor(dlg, CTreeAlertsDlg::IDC_EDIT, n33, &over, &cut);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(empty.text, QStringLiteral("You must specify the name of alarm!"));
    EXPECT_TRUE(emptyStayed);
    EXPECT_FALSE(exactStayed);
    EXPECT_EQ(over.text, QStringLiteral("Maximum length is 32 characters"));
    EXPECT_EQ(over.icon, QMessageBox::Warning);
    EXPECT_EQ(cut, n32);
    Reopen();
    QStringList names;
    for (const SeverityRec& level : m_Db->GetSeverityLevels())
        names << level.Name;
    // The new alarm after row 1; the edited row 2 is the new one, now 32 characters.
    EXPECT_EQ(names, (QStringList{"Normal", "Notice", n32, "Alert", "Danger", "Trip"}));
}

TEST_F(AlarmListTest, CancelAfterEditsLeavesTheTableAsItWas) {
    // The whole table is compared as text, so a change in any column or an added or missing row
    // shows up.
    const QString before = treetest::SqliteTool(m_Path, QStringLiteral("SELECT * FROM Tbl_Severity;"));
    EXPECT_EQ(Run([&](CTreeAlertsDlg& dlg) {
                  // Row 0 is selected on opening, so Extra becomes row 1 and the list is Normal,
                  // Extra, Notice, Alert, Danger, Trip. Danger is then deleted, Notice moves from
                  // row 2 to row 1, and there it is renamed.
                  UseEditor(dlg, CTreeAlertsDlg::IDC_ADD, QStringLiteral("Extra"));
                  // Danger, after the new row.
                  SelectRows(dlg.GetList(), {4});
                  TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_DELETE);
                  SelectRows(dlg.GetList(), {2});
                  TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_UP);
                  SelectRows(dlg.GetList(), {1});
                  UseEditor(dlg, CTreeAlertsDlg::IDC_EDIT, QStringLiteral("Renamed"));
                  TreeAlertsDlgClick(&dlg, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(treetest::SqliteTool(m_Path, QStringLiteral("SELECT * FROM Tbl_Severity;")), before);
    // The move alone evaluates nothing; that happens on OK.
    EXPECT_EQ(m_Evaluated, 0);
}

TEST_F(AlarmListTest, TheColorCellShowsTheAlarmsColourAsACircle) {
    // Answers the colour choice with pure blue at once, so no colour dialog opens.
    CColorButtonPicker::SetColorChooser([](const QColor&, QWidget*) { return QColor(0, 0, 255); });
    QImage picture;
    QRect cell, nameCell;
    Run([&](CTreeAlertsDlg& dlg) {
        // A new colour for Notice through the editor's colour button.
        SelectRows(dlg.GetList(), {1});
        // UseEditor is not used here because it would type a name; this handler changes the colour
        // alone.
        WhenModal(
            [&](QWidget* editor) {
                auto* button = editor->findChild<CColorButtonPicker*>();
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->GetColor(), kAlarms[1].colour);
                QTest::mouseClick(button, Qt::LeftButton);
                modaltest::PressOk(editor);
            },
            &dlg);
        TreeAlertsDlgClick(&dlg, CTreeAlertsDlg::IDC_EDIT);
        // Takes the selection off rows 1 and 3, whose pixels are read below, so that its highlight
        // is not in the picture. The short wait lets the list repaint.
        SelectRows(dlg.GetList(), {0});
        QTest::qWait(20);
        CListColourSetCtrl* list = dlg.GetList();
        // Column 2 is Color. Both rectangles lie in that column: `cell` in Danger's row and
        // `nameCell` in Notice's.
        cell = list->visualRect(list->model()->index(3, 2));
        nameCell = list->visualRect(list->model()->index(1, 2));
        // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole list
        // with its header.
        picture = list->viewport()->grab().toImage();
        treetest::SavePicture(&dlg, QStringLiteral("alarm-list"), true);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    ASSERT_FALSE(cell.isEmpty());
    // The picture is in device pixels and the rectangles are in logical ones: at a ratio of 2, the
    // point (10, 5) is read at (20, 10).
    const qreal dpr = picture.devicePixelRatio();
    const auto at = [&](QPoint p) { return picture.pixelColor(int(p.x() * dpr), int(p.y() * dpr)); };
    // Row 3, Danger: pure red in the middle; the cell's corner keeps the stripe.
    EXPECT_EQ(at(cell.center()), QColor(255, 0, 0));
    EXPECT_NE(at(cell.topLeft() + QPoint(2, 1)), QColor(255, 0, 0));
    EXPECT_EQ(at(nameCell.center()), QColor(0, 0, 255));
    Reopen();
    // Blue is the high byte of a COLORREF, so QColor(0, 0, 255) is stored as 0xFF0000.
    EXPECT_EQ(m_Db->GetSeverityLevels()[1].Color, 0xFF0000);
}

TEST_F(AlarmListTest, WithoutADatabaseTheListIsEmptyAndOkWritesNothing) {
    const QStringList before = StoredRows();
    // Built here and not through Run, which passes the fixture's database.
    CTreeAlertsDlg dlg(nullptr, nullptr);
    int rows = -1;
    bool editOn = true;
    WhenModal([&](QWidget*) {
        // `rows` starts at -1, so the 0 expected below can only come from the dialog's list.
        rows = dlg.GetList()->topLevelItemCount();
        editOn = TreeAlertsDlgEnabled(&dlg, CTreeAlertsDlg::IDC_EDIT);
        TreeAlertsDlgClick(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(editOn);
    EXPECT_EQ(StoredRows(), before);
}
