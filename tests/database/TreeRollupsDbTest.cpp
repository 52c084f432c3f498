// Severity roll-ups, notes texts, marks and confirmation notes, and the branch copy into a
// second file, on small trees over real SQLite files.
#include "TracedSqliteDb.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeCopy.h"
#include "model/tree/TreeSeverity.h"
#include "model/tree/TreeXml.h"

#include <memory>

using namespace dbtest;

namespace {

// A cell that records the slices it is asked to evaluate.
class SliceCell : public CDataCell {
public:
    // Starts without a parent, like the cells of the other fixtures, and keeps a borrowed pointer
    // to the slice list.
    SliceCell(I_Db* db, QList<QPair<double, double>>* log) : CDataCell(db, nullptr), m_pLog(log) {}
    int32_t GetDataType() const override { return 1; }
    // Logs the range before it returns the preset result, so a cell told to fail still shows which
    // slice it was given. The info window is ignored, and reports seen in a test come from the
    // code that walks the tree.
    bool EvaluateStoredData(I_InfoWnd*, double from, double to) override {
        m_pLog->append({from, to});
        return ok;
    }
    // A test sets this to false to make the cell's evaluation fail.
    bool ok = true;

private:
    QList<QPair<double, double>>* m_pLog;
};

// Root \ Machine (7) \ Point A (12): cells 20, 21; Point B (13): cell 22; Machine \ Folder (14).
class TreeRollups : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        // Ids and Severity values differ on purpose: ids 5 and 6 share Severity 5 and id 7 has 0,
        // so a mix-up of id and level would show. The tool prints nothing for a successful INSERT,
        // hence the empty string.
        ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                      "(1, 'Good', 0, 1), (2, 'Warning', 0, 2), (5, 'Alarm', 0, 5),"
                                      "(6, 'Alarm 2', 0, 5), (7, 'Zero', 0, 0);")),
                  QString());
        m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
        m_Root->SetId(1);
        m_Root->SetName(QStringLiteral("Root"));
        m_Machine = AddBranch(m_Root.get(), QStringLiteral("Machine"), 7, BRANCH_MACHINE);
        m_PointA = AddBranch(m_Machine, QStringLiteral("Point A"), 12, BRANCH_POINT_1D);
        m_PointB = AddBranch(m_Machine, QStringLiteral("Point B"), 13, BRANCH_POINT_1D);
        m_Folder = AddBranch(m_Machine, QStringLiteral("Folder"), 14, BRANCH_GENERAL);
        m_A1 = AddCell(m_PointA, 20);
        m_A2 = AddCell(m_PointA, 21);
        m_B1 = AddCell(m_PointB, 22);
    }
    CBranch* AddBranch(CBranch* parent, const QString& name, int32_t id, int32_t type) {
        auto* branch = new CBranch(&m_Db, parent, type);
        branch->SetName(name);
        branch->SetId(id);
        branch->SetSortId(id);
        parent->InsertChildSorted(branch);
        return branch;
    }
    SliceCell* AddCell(CBranch* parent, int32_t id) {
        auto* cell = new SliceCell(&m_Db, &m_Slices);
        cell->SetName(QStringLiteral("Cell %1").arg(id));
        cell->SetId(id);
        cell->SetSortId(id);
        parent->InsertChildSorted(cell);
        return cell;
    }
    // Converts the time from milliseconds to a file time and saves through the cached path, which
    // the note readers of the tests share.
    void AddNote(CBranch* item, const QString& text, double ms) {
        TreeNoteRec note;
        note.treeId = item->GetId();
        note.text = text;
        note.time = MsToFileTime(ms);
        ASSERT_TRUE(m_Db.SaveTreeNoteCached(item, note));
    }
    // SaveTreeMark fills in the new row's id, which is handed out only when the caller passes a
    // pointer for it.
    void AddMark(CBranch* item, const QString& name, int32_t group, int32_t* id = nullptr) {
        TreeMarkRec mark;
        mark.Name = name;
        mark.IdGroup = group;
        ASSERT_TRUE(m_Db.SaveTreeMark(item, mark));
        if (id)
            *id = mark.Id;
    }

    // Stands before m_Root so that it is destroyed after the cells that write to it.
    QList<QPair<double, double>> m_Slices;
    std::unique_ptr<CBranch> m_Root;
    CBranch *m_Machine = nullptr, *m_PointA = nullptr, *m_PointB = nullptr, *m_Folder = nullptr;
    SliceCell *m_A1 = nullptr, *m_A2 = nullptr, *m_B1 = nullptr;
};

} // namespace

TEST_F(TreeRollups, SubtreeSeverityTakesTheWorstLevelAndTheFirstOfEqualOnes) {
    m_A1->SetSeverityId(2);
    m_A2->SetSeverityId(5);
    m_B1->SetSeverityId(6); // also Severity 5, later in tree order
    // Point A gets 5 from its cells, Point B gets 6, and both mean Severity 5. At the machine the
    // later one would have to be greater to win, so the first, id 5, stays.
    EXPECT_EQ(RecomputeSubtreeSeverity(m_Root.get()), 5);
    EXPECT_EQ(m_Machine->GetSeverityId(), 5);
    EXPECT_EQ(m_PointB->GetSeverityId(), 6);
    EXPECT_EQ(m_Folder->GetSeverityId(), -1); // no children

    // An unknown id counts as Severity 0; a level of Severity 0 never wins.
    m_A1->SetSeverityId(99);
    m_A2->SetSeverityId(7);
    m_B1->SetSeverityId(-1);
    // The three cells have the levels 0, 0 and none, so nothing beats the start value. The -1 also
    // replaces the 5 and 6 left by the run before.
    EXPECT_EQ(RecomputeSubtreeSeverity(m_Machine), -1);
    EXPECT_EQ(m_PointA->GetSeverityId(), -1);
    EXPECT_EQ(m_PointB->GetSeverityId(), -1);

    // The upward refresh takes the children as they stand and walks to the root.
    m_A1->SetSeverityId(2);
    m_A2->SetSeverityId(1);
    // Set on the branch itself, not on its cell. The upward refresh doesn't recompute siblings
    // from their cells, so this value is met as it stands.
    m_PointB->SetSeverityId(99);
    // Cleared first, so that the 2 expected at the root can only come from the walk.
    m_Root->SetSeverityId(-1);
    EXPECT_EQ(m_PointA->RefreshSeverityUpward(), 2);
    EXPECT_EQ(m_Machine->GetSeverityId(), 2); // Point B's unknown id is passed over
    EXPECT_EQ(m_Root->GetSeverityId(), 2);
}

TEST_F(TreeRollups, NotesTextShowsTheLastTenAndCutsLongNotes) {
    EXPECT_TRUE(m_PointA->GetNotesText().isEmpty());
    const double day = 86400000.0;
    // SYSTEMTIME holds the day of the week between month and day, so this is 1 March 2024, 10:00.
    const double first = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 1, 10, 0, 0, 0});
    for (int i = 0; i < 12; ++i)
        AddNote(m_PointA, QStringLiteral("note %1").arg(i), first + i * day);
    const QString text = m_PointA->GetNotesText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Twelve notes less the two oldest leave ten, with a heading and a text line for each, so 20
    // lines. The first shown is note 2 and the last line is note 11, without a closing line break.
    ASSERT_EQ(lines.size(), 20) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("=== %1 ===").arg(FormatMsDate(first + 2 * day)));
    EXPECT_EQ(lines[1], QStringLiteral("note 2"));
    EXPECT_EQ(lines[19], QStringLiteral("note 11"));

    // One character above the limit: 300 are kept and a line with the remark follows.
    AddNote(m_PointB, QString(301, QLatin1Char('x')), first);
    EXPECT_EQ(m_PointB->GetNotesText(), QStringLiteral("=== %1 ===\n").arg(FormatMsDate(first)) +
                                            QString(300, QLatin1Char('x')) +
                                            QStringLiteral("\n[note is too long]"));

    CBranch unstored(nullptr, nullptr, BRANCH_GENERAL);
    EXPECT_TRUE(unstored.GetNotesText().isEmpty());
    std::vector<TreeNoteRec> records;
    EXPECT_FALSE(unstored.AppendOwnNoteRecords(&records));
    // A null target gives false even though the branch has notes.
    EXPECT_FALSE(m_PointA->AppendOwnNoteRecords(nullptr));
    EXPECT_TRUE(m_PointA->AppendOwnNoteRecords(&records));
    // All twelve records come back, as the limit of ten belongs to the text alone.
    EXPECT_EQ(records.size(), 12u);

    AddNote(m_Machine, QStringLiteral("machine"), first);
    std::vector<TreeNoteEntry> up;
    EXPECT_TRUE(m_PointB->CollectNotesUpward(up));
    ASSERT_EQ(up.size(), 2u); // the root has no database row but an empty list
    EXPECT_EQ(up[0].item, m_PointB);
    EXPECT_EQ(up[1].item, m_Machine);
    EXPECT_EQ(up[1].note.text, QStringLiteral("machine"));
    std::vector<TreeNoteEntry> below;
    EXPECT_TRUE(m_Machine->CollectNotesOfSubtree(below));
    // One note of the machine, twelve of Point A and one of Point B make 14, in tree order: index
    // 0, indexes 1 to 12 and index 13.
    ASSERT_EQ(below.size(), 14u);
    EXPECT_EQ(below[0].item, m_Machine);
    EXPECT_EQ(below[1].item, m_PointA);
    EXPECT_EQ(below[13].item, m_PointB);
}

TEST_F(TreeRollups, NearerMarksHideAncestorsMarksOfTheSameNameOrId) {
    int32_t pointMark = 0;
    AddMark(m_PointA, QStringLiteral("1x"), 3, &pointMark);
    AddMark(m_PointA, QStringLiteral("2x"), 4);
    AddMark(m_Machine, QStringLiteral("1x"), 3);
    AddMark(m_Machine, QStringLiteral("BPFO"), 3);
    // Starts with an empty entry to show that the call replaces the content; if it appended, the
    // size would be 4.
    std::vector<TreeMarkEntry> marks = {TreeMarkEntry{}};
    EXPECT_TRUE(m_PointA->CollectMarksUpward(marks));
    // The point's own two marks come first. The machine's "1x" is a row of its own but is hidden
    // by its name, while "BPFO" stays although it shares group 3 with "1x", so the group plays no
    // part.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].mark.Id, pointMark);
    EXPECT_EQ(marks[0].item, m_PointA);
    EXPECT_EQ(marks[1].mark.Name, QStringLiteral("2x"));
    EXPECT_EQ(marks[2].mark.Name, QStringLiteral("BPFO"));
    EXPECT_EQ(marks[2].item, m_Machine);

    std::vector<TreeMarkRec> group;
    EXPECT_TRUE(m_PointA->ReadMarksOfGroup(4, group));
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].Name, QStringLiteral("2x"));
    CBranch unstored(nullptr, nullptr, BRANCH_GENERAL);
    EXPECT_FALSE(unstored.ReadMarksOfGroup(4, group));
    EXPECT_FALSE(unstored.ReadOwnMarks(group));
}

TEST_F(TreeRollups, ConfirmationNotesAreTypeThreeRowsInTheCache) {
    const double confirmed = SystemTimeToMs(SYSTEMTIME{2024, 5, 0, 6, 7, 8, 9, 10});
    ASSERT_TRUE(m_PointA->AddConfirmationNote(confirmed));
    // A time of 0 stands for a confirmation taken back, so the note gets the removal text instead
    // of a time.
    ASSERT_TRUE(m_PointA->AddConfirmationNote(0));
    ASSERT_TRUE(m_PointA->AddConfirmationRemovedNote());
    // Reads the rows from the file by path rather than through the cache. Ordering by ID gives the
    // order in which the notes were added.
    const QStringList rows = RawDb(m_Path).Rows(
        QStringLiteral("SELECT TreeId, Text, Type, Confirm FROM Tbl_TreeNotes ORDER BY ID;"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("12|Confirmed value %1|3|0").arg(FormatMsTime(confirmed, true)));
    EXPECT_EQ(rows[1], QStringLiteral("12|Confirmation was removed|3|0"));
    EXPECT_EQ(rows[2], QStringLiteral("12|Remove Confirmation|3|0"));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_PointA->ReadOwnNotes(notes));
    ASSERT_EQ(notes.size(), 3u);
    // The time survives the way through the file time down to its 10 milliseconds.
    EXPECT_EQ(FileTimeToMs(notes[0].confirmTime), confirmed);
    EXPECT_EQ(notes[0].editable, 0);
    // With no confirmed time to keep, the note's own time fills the field.
    EXPECT_EQ(notes[1].confirmTime, notes[1].time);
    CBranch unstored(nullptr, nullptr, BRANCH_GENERAL);
    EXPECT_FALSE(unstored.AddConfirmationNote(confirmed));
    EXPECT_FALSE(unstored.AddConfirmationRemovedNote());
}

TEST_F(TreeRollups, StoredDataIsEvaluatedInEqualSlices) {
    // The fourth cell below the machine, which makes the slices (100 - 50) / 4 = 12.5 wide.
    auto* extra = AddCell(m_PointB, 23);
    RecordingInfoWnd window;
    EXPECT_TRUE(EvaluateStoredDataOfSubtree(m_Machine, &window, 50, 100));
    const QList<QPair<double, double>> expected = {{50, 62.5}, {62.5, 75}, {75, 87.5}, {87.5, 100}};
    EXPECT_EQ(m_Slices, expected);
    // The window is told the start of a slice before its cell runs, so 100 is not reported.
    EXPECT_EQ(window.texts, (QStringList{"50.0%", "62.5%", "75.0%", "87.5%"}));
    EXPECT_EQ(window.values, (QList<double>{50, 62.5, 75, 87.5}));
    extra->ok = false;
    // One failing cell makes the whole result false; a null window just means no reports.
    EXPECT_FALSE(EvaluateStoredDataOfSubtree(m_Machine, nullptr, 0, 100));
    // A branch without cells has nothing to evaluate and counts as success.
    EXPECT_TRUE(EvaluateStoredDataOfSubtree(m_Folder, nullptr, 0, 100));
}

TEST_F(TreeRollups, ReevaluationTakesConfirmationTimesFromTheNotesAndSavesInOneTransaction) {
    const double confirmed = SystemTimeToMs(SYSTEMTIME{2024, 5, 0, 6, 7, 8, 9, 0});
    TreeNoteRec note;
    note.treeId = m_PointA->GetId();
    note.type = 2; // the confirmed form that the latest note time reads
    note.confirmTime = MsToFileTime(confirmed);
    ASSERT_TRUE(m_Db.SaveTreeNoteCached(m_PointA, note));
    // Gives the three cells a time of 1000 that differs from the note, so that the later checks
    // can tell the old value from the new one.
    ASSERT_TRUE(SetConfirmTimeOfSubtree(m_Machine, 1000.0));
    m_A2->SetSeverityId(5);

    RecordingInfoWnd window;
    m_Db.StartTrace();
    EXPECT_TRUE(ReevaluateSubtree(m_Machine, &window, 0, 100));
    m_Db.StopTrace();
    EXPECT_EQ(m_A1->GetConfirmTime(), confirmed);
    EXPECT_EQ(m_A2->GetConfirmTime(), confirmed);
    // No confirmed note stands at Point B or above it, so the old 1000 is replaced by 0 and not
    // kept.
    EXPECT_EQ(m_B1->GetConfirmTime(), 0.0);
    // The replaced time goes to the backup, from which the restore below takes it.
    EXPECT_EQ(m_A1->GetConfirmTimeBackup(), 1000.0);
    EXPECT_EQ(m_Machine->GetSeverityId(), 5);
    // The confirmation half, then the evaluation slices of the other half.
    EXPECT_EQ(window.values,
              (QList<double>{0, 0, 50.0 / 3, 100.0 / 3, 50, 50, 50 + 50.0 / 3, 50 + 100.0 / 3}));
    // The cells share the second half, 50 to 100, in three slices; the confirmation half evaluates
    // nothing.
    EXPECT_EQ(m_Slices.size(), 3);
    EXPECT_EQ(m_Slices.front().first, 50.0);
    // The saves of all items must join one outer transaction; a BEGIN of their own would raise
    // this count.
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1)
        << m_Db.statements.join(u'\n').toStdString();
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);

    // Restoring gives each cell its backup back.
    EXPECT_TRUE(RestoreConfirmTimesOfSubtree(m_PointA));
    EXPECT_EQ(m_A1->GetConfirmTime(), 1000.0);
    // The restore ran on Point A alone, so the cell of Point B keeps its 0.
    EXPECT_EQ(m_B1->GetConfirmTime(), 0.0);
    m_A1->ok = false;
    EXPECT_FALSE(ReevaluateSubtree(m_Machine, nullptr, 0, 100));
    EXPECT_FALSE(ReevaluateSubtree(nullptr, nullptr, 0, 100));
}
