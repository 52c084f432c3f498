// Point-state notes on a real file: one note per measuring point and calendar day, its text
// counting each state, and a note the database refused stored by a later save.
#include "tests/database/UnitBaseSupport.h"

using namespace dbtest;

namespace {

const QString kHeading = QStringLiteral("On meas. point appeared following state(s) during measurement :");

class PointStateNoteTest : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_File, QStringLiteral("notes"));
        m_Cell = AddCell(m_File, 1, QStringLiteral("Velocity"));
        m_Other = AddCell(m_File, 1, QStringLiteral("Temperature"));
        m_Unit =
            std::make_unique<TracedUnit>(DefinitionXml(QStringLiteral("U"), 95), m_File.db.get(), 95, 13);
    }
    void TearDown() override {
        m_Unit.reset();
        if (m_File.db)
            m_File.db->CloseDatabase();
        CellDataFileTest::TearDown();
    }
    // FILETIME ticks of 2024-03-01 00:00 plus seconds.
    static uint64_t Ticks(double seconds) { return MsToFileTime(At(seconds)); }
    // The point's notes as the sqlite3 tool shows them, one row a note in id order.
    QString Notes() const {
        return m_File.Tool(
            QStringLiteral("SELECT Type, Confirm, replace(Text, char(13) || char(10), '|') FROM "
                           "Tbl_TreeNotes WHERE TreeId = %1 ORDER BY ID;")
                .arg(m_File.point->GetId()));
    }

    PlantFile m_File;
    CDataCell* m_Cell = nullptr;
    CDataCell* m_Other = nullptr;
    std::unique_ptr<TracedUnit> m_Unit;
};

TEST_F(PointStateNoteTest, OneNoteAPointAndDayCountingEachState) {
    const double lastMinute = 23 * 3600 + 59 * 60;
    m_Unit->AddPointState(m_Cell, Ticks(lastMinute), QStringLiteral("Tacho"));
    m_Unit->AddPointState(m_Other, Ticks(lastMinute + 10), QStringLiteral("ICP"));
    m_Unit->AddPointState(m_Cell, Ticks(lastMinute + 20), QStringLiteral("Tacho"));
    m_Unit->AddPointState(m_Cell, Ticks(lastMinute + 30), QStringLiteral("Tacho"));
    // Two minutes later it is the next day: the first day's note is stored at once.
    m_Unit->AddPointState(m_Cell, Ticks(lastMinute + 120), QStringLiteral("Overload"));
    EXPECT_EQ(Notes(), QStringLiteral("3|0|") + kHeading + QStringLiteral("| ICP 1x| Tacho 3x"));
    m_Unit->AddPointState(nullptr, Ticks(lastMinute + 130), QStringLiteral("ignored"));
    m_Unit->SavePointStateNotes();
    m_Unit->SavePointStateNotes(); // nothing changed since: no second row
    const QString both = QStringLiteral("3|0|") + kHeading + QStringLiteral("| ICP 1x| Tacho 3x\n3|0|") +
                         kHeading + QStringLiteral("| Overload 1x");
    EXPECT_EQ(Notes(), both);

    // The exact texts, the failure data and the times, read back after reopening.
    EXPECT_EQ(
        m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes WHERE TreeId = %1 AND XmlData LIKE "
                                   "'%<editable>0</editable>%<failure>6</failure>%';")
                        .arg(m_File.point->GetId())),
        QStringLiteral("2"));
    const int32_t point = m_File.point->GetId();
    m_Unit.reset();
    Reopen(m_File);
    ASSERT_NE(m_File.point, nullptr);
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_File.db->ReadTreeNotes(m_File.point, notes));
    ASSERT_EQ(notes.size(), 2u);
    std::sort(notes.begin(), notes.end(),
              [](const TreeNoteRec& a, const TreeNoteRec& b) { return a.id < b.id; });
    EXPECT_EQ(notes[0].text, kHeading + QStringLiteral("\r\n ICP 1x\r\n Tacho 3x"));
    EXPECT_EQ(notes[1].text, kHeading + QStringLiteral("\r\n Overload 1x"));
    EXPECT_EQ(notes[0].time, Ticks(lastMinute));
    EXPECT_EQ(notes[1].time, Ticks(lastMinute + 120));
    for (const TreeNoteRec& n : notes) {
        EXPECT_EQ(n.editable, 0);
        EXPECT_EQ(n.failureType, 6);
        EXPECT_EQ(n.confirm, 0);
        EXPECT_EQ(n.type, 3);
    }
    EXPECT_EQ(point, m_File.point->GetId());
}

TEST_F(PointStateNoteTest, ANoteTheDatabaseRefusedIsStoredByTheNextSave) {
    m_File.Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_TreeNotes BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END;"));
    m_Unit->AddPointState(m_Cell, Ticks(3600), QStringLiteral("ICP"));
    m_Unit->SavePointStateNotes();
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes;")), QStringLiteral("0"));

    m_File.Tool(QStringLiteral("DROP TRIGGER refuse;"));
    m_Unit->SavePointStateNotes();
    EXPECT_EQ(Notes(), QStringLiteral("3|0|") + kHeading + QStringLiteral("| ICP 1x"));
    // Stored now: a further state updates that row.
    m_Unit->AddPointState(m_Cell, Ticks(3700), QStringLiteral("ICP"));
    m_Unit->SavePointStateNotes();
    EXPECT_EQ(Notes(), QStringLiteral("3|0|") + kHeading + QStringLiteral("| ICP 2x"));
}

} // namespace
