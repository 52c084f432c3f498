// Graph labels stored with a record: the label nodes and their list, element removal from a
// locked list, and the shared load and save of a line's labels, each save read back through
// the database after the file was reopened.
#include "graphs/data/RecordLabels.h"
#include "graphs/overlays/LabelOwner.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <algorithm>

namespace {

using spectest::SpecRecordTest;

// Stands in as owner of the labels on the screen. It only counts the requests to save, so the
// database changes solely through the calls the tests make.
class RecordLabelsCountingOwner : public ILabelOwner {
public:
    int SaveLabels() override { return ++saves; }
    int saves = 0;
};

// A database whose record label reads fail, as a damaged column or a locked file would.
class FailingLabelsDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // Only the reading of record labels fails; opening, finding cells and writing stay those of
    // DB_SQLite.
    bool ReadLabels(CDataCell*, int, Labels*) override { return false; }
};

// Holds one record of one cell and the labels on the screen. Cell and record are kept by id,
// because Reopen replaces the database and with it the cell objects.
class RecordLabelsTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        // A fatal failure in the base ends only the base's SetUp, so it has to be asked for here
        // before the database is used.
        if (HasFatalFailure())
            return;
        m_Cell = AddSpec(QStringLiteral("Spec"));
        m_CellId = m_Cell->GetId();
        m_RecordId = StoreSpectrum(m_Cell, 1, At(0), spectest::RampLines(8));
    }
    void TearDown() override {
        // The labels point to m_Owner and are deleted first, while the fixture is still complete.
        ClearMovable();
        SpecRecordTest::TearDown();
    }
    // The vector holds plain pointers that it doesn't delete itself. A test that takes a label out
    // must delete it too.
    void ClearMovable() {
        for (CMovableLabel* l : m_Movable)
            delete l;
        m_Movable.clear();
    }
    // Adds a label to the screen only; nothing is stored until SaveRecordLabels is called.
    CMovableLabelDyn* AddMovable(const QString& guid, int type = CMovableLabel::kUserLabel, int graphType = 1,
                                 double x = 5.0) {
        auto* label = new CMovableLabelDyn(&m_Owner);
        label->Setup(guid, QStringLiteral("text ") + guid, x, 2.0, x, 1.0, CMovableLabel::kShowAll, type,
                     graphType);
        m_Movable.push_back(label);
        return label;
    }
    // Describes the record's line for the shared load and save. Database and cell are looked up on
    // each call, so a line must be made anew after Reopen and not kept across it.
    RecordLabelLine Line(int lineType = 1) {
        RecordLabelLine line;
        line.Db = m_Db.get();
        line.Cell = m_Db->FindCell(m_CellId);
        line.RecordId = m_RecordId;
        line.LineType = lineType;
        line.MovableLabels = &m_Movable;
        line.Owner = &m_Owner;
        line.DisplayYUnit = k220::UnitMmPerS;
        line.DisplayXCode = 1;
        line.YAxisType = 1;
        line.SpeedHz = 25.0;
        return line;
    }
    // The stored labels as (guid, graphType), read after reopening the file.
    std::vector<std::pair<QString, int>> StoredAfterReopen() {
        Reopen();
        // Reads through the new database object, so the result comes from the file and not from
        // anything cached before. The pairs keep the stored order, which some tests depend on.
        Labels labels;
        EXPECT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &labels));
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < labels.vLabels.GetCount(); ++i)
            out.emplace_back(labels.vLabels[i]->guid, labels.vLabels[i]->graphType);
        return out;
    }
    // Stores the labels (guid, graphType, type) as the record's labels directly.
    void StoreDirect(const std::vector<std::tuple<QString, int, int>>& labels) {
        // Goes past SaveRecordLabels, so a test can begin with labels of several lines. The list
        // takes over the labels made here and deletes them at the end.
        Labels list;
        for (const auto& [guid, graphType, type] : labels) {
            auto* l = new Label;
            l->guid = guid;
            l->graphType = graphType;
            l->type = type;
            l->itemId = m_CellId;
            l->recordId = m_RecordId;
            l->axeXUnit = 1;
            l->unitY = k220::UnitMmPerS;
            l->link_posX = 3.0;
            l->text_posX = 3.0;
            l->link_posY = 1.0;
            l->text_posY = 1.0;
            list.vLabels.Add(l);
        }
        ASSERT_TRUE(m_Db->WriteLabels(m_Db->FindCell(m_CellId), m_RecordId, &list));
    }

    // Valid only until the first Reopen; after that the cell is found through m_CellId.
    CDataCellSpec* m_Cell = nullptr;
    int32_t m_CellId = 0;
    int32_t m_RecordId = 0;
    RecordLabelsCountingOwner m_Owner;
    std::vector<CMovableLabel*> m_Movable;
};

using RecordLabelsStored = std::vector<std::pair<QString, int>>;

TEST_F(RecordLabelsTest, NewLabelKeepsItsDefaultsThroughTheRecord) {
    Labels list;
    list.vLabels.Add(new Label);
    ASSERT_TRUE(m_Db->WriteLabels(m_Cell, m_RecordId, &list));
    Reopen();
    Labels read;
    ASSERT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &read));
    ASSERT_EQ(read.vLabels.GetCount(), 1);
    const Label* l = read.vLabels[0];
    // WriteLabels stores the ids as they are, and -1 for "not set" comes back unchanged. Filling
    // in cell and record is left to SaveRecordLabels.
    EXPECT_EQ(l->itemId, -1);
    EXPECT_EQ(l->recordId, -1);
    EXPECT_TRUE(k220::IsUnitUndefined(l->unitY));
    EXPECT_TRUE(k220::IsUnitUndefined(l->_unitX));
    // The undefined unit has to return in exactly this form, unit 0 with prefix 4.
    EXPECT_EQ(l->unitY.unit, 0);
    EXPECT_EQ(l->unitY.prefix, 4);
    // A record id below 1 is refused both ways.
    EXPECT_FALSE(m_Db->WriteLabels(m_Db->FindCell(m_CellId), 0, &list));
    EXPECT_FALSE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), 0, &read));
}

TEST_F(RecordLabelsTest, ForeignElementEndsTheLabelList) {
    Label a, b;
    a.guid = QStringLiteral("a");
    b.guid = QStringLiteral("b");
    // The foreign element stands between two valid labels, so the outcome shows that reading stops
    // there: b is lost although it is well formed, and a is kept.
    const QString text = QStringLiteral("<Labels><vLabels>") + a.ToText() +
                         QStringLiteral("<Other>x</Other>") + b.ToText() +
                         QStringLiteral("</vLabels></Labels>");
    Labels list;
    list.FromText(text);
    ASSERT_EQ(list.vLabels.GetCount(), 1);
    EXPECT_EQ(list.vLabels[0]->guid, QStringLiteral("a"));
}

TEST_F(RecordLabelsTest, RemoveTakesEveryOccurrenceAndLeavesMissingAlone) {
    Labels list;
    auto* a = new Label;
    auto* b = new Label;
    list.vLabels.Add(a);
    list.vLabels.Add(b);
    // The same pointer a second time; Remove has to take out both, or the list would keep a
    // pointer to the label deleted below.
    list.vLabels.Add(a);
    EXPECT_TRUE(LockedPtrArray::Remove(list.vLabels, a));
    ASSERT_EQ(list.vLabels.GetCount(), 1);
    EXPECT_EQ(list.vLabels[0], b);
    Label missing;
    // A label that isn't in the list gives false and changes nothing.
    EXPECT_FALSE(list.vLabels.Remove(&missing));
    EXPECT_EQ(list.vLabels.GetCount(), 1);
    delete a; // taken out, so no longer owned by the list
}

TEST_F(RecordLabelsTest, SaveAddsUpdatesAndWritesThePressedLabelLast) {
    AddMovable(QStringLiteral("u1"));
    AddMovable(QStringLiteral("u2"));
    // Only user labels are stored with the record, so this placed one must be missing from the
    // result.
    AddMovable(QStringLiteral("machine"), CMovableLabel::kPlacedLabel);
    ASSERT_TRUE(SaveRecordLabels(Line(), true));
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"u1", 1}, {"u2", 1}}));

    // u1 moves and is being dragged: it is refilled and written last.
    m_Movable[0]->m_LinkX = 7.5;
    // Marks u1 as the one being dragged. Without this it would keep its place before u2; pressed,
    // it is taken out and added at the end.
    m_Movable[0]->SetPressed();
    ASSERT_TRUE(SaveRecordLabels(Line(), true));
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"u2", 1}, {"u1", 1}}));
    // StoredAfterReopen returns only guid and graph type, so the labels are read again for the
    // other fields.
    Labels read;
    ASSERT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &read));
    const Label* u1 = read.vLabels[1];
    EXPECT_EQ(u1->link_posX, 7.5);
    // AddMovable set neither id; they come from the line during the save, as do the axis codes and
    // the unit.
    EXPECT_EQ(u1->itemId, m_CellId);
    EXPECT_EQ(u1->recordId, m_RecordId);
    EXPECT_EQ(u1->axeXUnit, 1);
    EXPECT_TRUE(k220::UnitsEqual(u1->unitY, k220::UnitMmPerS));
    EXPECT_EQ(u1->type, 1);
    EXPECT_EQ(u1->isBranch, 0);
}

TEST_F(RecordLabelsTest, DeletedLabelGoesAndOtherLinesKeepTheirs) {
    StoreDirect({{"amp1", 1, 1}, {"phase1", 2, 1}, {"amp2", 1, 1}});
    bool loaded = false;
    // Line type 1 gets the labels with graph type 1; phase1 has type 2 and stays in the database
    // only.
    ASSERT_TRUE(LoadRecordLabels(Line(1), true, loaded));
    EXPECT_TRUE(loaded);
    ASSERT_EQ(m_Movable.size(), 2u); // the amplitude line's two
    auto it = std::find_if(m_Movable.begin(), m_Movable.end(),
                           [](CMovableLabel* l) { return l->m_Identity == QStringLiteral("amp1"); });
    ASSERT_NE(it, m_Movable.end());
    // Removes the label as a user would: it is missing from the screen list, and the save takes a
    // stored label of its own line that is missing there as deleted.
    delete *it;
    m_Movable.erase(it);
    ASSERT_TRUE(SaveRecordLabels(Line(1), loaded));
    // phase1 is missing from the screen list as well but belongs to another line, so it must be
    // kept.
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"phase1", 2}, {"amp2", 1}}));
}

// Labels hidden from the line ("DisplayUserLabel" off) were never loaded: adding one must not
// delete them; once they were shown, a deletion removes as usual.
TEST_F(RecordLabelsTest, HiddenLabelsSurviveASaveOfALineThatNeverLoadedThem) {
    StoreDirect({{"hidden1", 1, 1}, {"hidden2", 1, 1}, {"phase", 2, 1}});
    // Starts as true to show that a load with labels hidden sets it to false.
    bool loaded = true;
    ASSERT_TRUE(LoadRecordLabels(Line(1), false, loaded));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(m_Movable.empty());
    AddMovable(QStringLiteral("new"));
    // With loaded false, a label missing from the screen doesn't count as deleted: the save adds
    // "new" behind the three stored ones and removes nothing.
    ASSERT_TRUE(SaveRecordLabels(Line(1), loaded));
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"hidden1", 1}, {"hidden2", 1}, {"phase", 2}, {"new", 1}}));

    ASSERT_TRUE(LoadRecordLabels(Line(1), true, loaded));
    ASSERT_TRUE(loaded);
    // The load replaces the screen list with the stored labels: hidden1, hidden2 and new. The
    // "new" that was on the screen doesn't appear twice.
    ASSERT_EQ(m_Movable.size(), 3u);
    auto it = std::find_if(m_Movable.begin(), m_Movable.end(),
                           [](CMovableLabel* l) { return l->m_Identity == QStringLiteral("hidden1"); });
    ASSERT_NE(it, m_Movable.end());
    delete *it;
    m_Movable.erase(it);
    // Now loaded is true, so the missing hidden1 is a real deletion and is removed from the
    // record.
    ASSERT_TRUE(SaveRecordLabels(Line(1), loaded));
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"hidden2", 1}, {"phase", 2}, {"new", 1}}));
}

TEST_F(RecordLabelsTest, FailedLabelReadWritesNothing) {
    StoreDirect({{"kept", 1, 1}, {"phase", 2, 1}});
    // The file is closed here before the failing back end opens the same path.
    m_Db->StopCloudWorker();
    m_Db->CloseDatabase();
    m_Db = std::make_unique<FailingLabelsDb>(QStringLiteral("Test"), &m_Sink);
    ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));

    AddMovable(QStringLiteral("new"));
    // The save needs the stored list to merge into. When it can't be read, writing only "new"
    // would wipe out "kept" and "phase", so the save gives up.
    EXPECT_FALSE(SaveRecordLabels(Line(1), true));
    EXPECT_EQ(m_Movable.size(), 1u); // the labels stay on the screen
    bool loaded = true;
    // A failed load leaves no labels on the line and sets loaded to false, so a later save
    // wouldn't take the empty screen for deletions.
    EXPECT_FALSE(LoadRecordLabels(Line(1), true, loaded));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(m_Movable.empty());

    // The plain back end still finds both stored labels, and nothing else.
    EXPECT_EQ(StoredAfterReopen(), (RecordLabelsStored{{"kept", 1}, {"phase", 2}}));
}

TEST_F(RecordLabelsTest, LoadKeepsTheLinesOwnAndSharedLabels) {
    // Graph type 0 belongs to every line, so line type 2 gets "phase" and "any", in stored order,
    // but not "amp".
    StoreDirect({{"amp", 1, 1}, {"phase", 2, 1}, {"any", 0, 1}});
    bool loaded = false;
    ASSERT_TRUE(LoadRecordLabels(Line(2), true, loaded));
    std::vector<QString> ids;
    for (CMovableLabel* l : m_Movable)
        ids.push_back(l->m_Identity);
    EXPECT_EQ(ids, (std::vector<QString>{"phase", "any"}));
    EXPECT_EQ(m_Movable[0]->m_LinkX, 3.0);
    EXPECT_EQ(m_Movable[0]->m_LabelType, 1);
    // Without a record nothing is read and the line holds no labels.
    RecordLabelLine none = Line(2);
    // Record ids start at 1, so 0 means the line has no record. The labels of the load before must
    // go as well, not just stay unread.
    none.RecordId = 0;
    EXPECT_FALSE(LoadRecordLabels(none, true, loaded));
    EXPECT_TRUE(m_Movable.empty());
}

} // namespace
