// The single-column operations of the SQLite back-end on real files, checked with the
// sqlite3 tool.
#include "DynRecordTestSupport.h"
#include "model/cells/Labels.h"

#include <cfloat>
#include <cstdlib>

using namespace dbtest;

namespace {

class CellProps : public DynRecordFileTest {
protected:
    // Route format 1 keeps the records of all cells in Tbl_Cell_Dyns, while 0 gives each cell a
    // table of its own such as Tbl_Cell_Dyn_8. The tests start in the shared layout with cell 5,
    // the id their SQL names.
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Cell = AddCell(5);
    }
    // A record of the cell at that time and speed; in the per-cell layout the count makes the
    // cell's table first.
    int SaveRecord(TestDataCell* cell, double ms, double speed = 25.0) {
        uint64_t count = 0;
        EXPECT_TRUE(m_Db.CountDynRecords(cell, count));
        int id = -1;
        // The header announces two items and the call passes two bytes, so header and data agree.
        DynRecordHeader h = Header(ms, 2);
        h.Speed = speed;
        const uint8_t bytes[2] = {1, 2};
        EXPECT_TRUE(m_Db.SaveDynRecord(cell, id, h, bytes, 2, 0));
        return id;
    }
    TestDataCell* m_Cell = nullptr;
};

TEST_F(CellProps, ReferenceBlobNullEmptyAndBytes) {
    // The pointer starts as a made-up address and the length as 9, so the checks show that the
    // read resets both. This address must never be read or freed.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    int length = 9;
    EXPECT_TRUE(m_Db.ReadCellReference(m_Cell, buffer, length));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0);

    // An empty blob reads just like NULL: the call succeeds and gives a null buffer with length 0.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Ref = X'' WHERE ID = 5;"));
    EXPECT_TRUE(m_Db.ReadCellReference(m_Cell, buffer, length));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0);

    // The bytes include 0 at the start and 255 at the end, so a path that treats the blob as text
    // would be noticed.
    const uint8_t data[5] = {0, 1, 2, 254, 255};
    ASSERT_TRUE(m_Db.WriteCellReference(m_Cell, data, 5));
    EXPECT_EQ(Tool(QStringLiteral("SELECT hex(Ref) FROM Tbl_Cell WHERE ID = 5;")),
              QStringLiteral("000102FEFF"));
    ASSERT_TRUE(m_Db.ReadCellReference(m_Cell, buffer, length));
    ASSERT_EQ(length, 5);
    EXPECT_EQ(memcmp(buffer, data, 5), 0);
    // After a read that returns bytes the buffer belongs to the caller, who releases it with free
    // and not with delete.
    free(buffer);

    // Cell 77 exists as an object without a row. The read fails, but it still sets the buffer to
    // null so that no old address is left in it.
    TestDataCell missing(&m_Db, 77);
    buffer = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(m_Db.ReadCellReference(&missing, buffer, length));
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(CellProps, LabelsAndFamiliesOfOneRecord) {
    const int id = SaveRecord(m_Cell, 1000.0);
    Labels labels;
    labels.vLabels.Add(new Label());
    labels.vLabels[0]->text = QStringLiteral("bearing peak");
    // The text form is kept so that the whole object can be compared after a read that must not
    // touch it.
    const QString before = labels.ToText();

    // A record id without a row: reads leave the object, writes write nothing.
    EXPECT_TRUE(m_Db.ReadLabels(m_Cell, id + 10, &labels));
    EXPECT_EQ(labels.ToText(), before);
    EXPECT_FALSE(m_Db.WriteLabels(m_Cell, id + 10, &labels));
    EXPECT_FALSE(m_Db.WriteDynFamilies(m_Cell, id + 10, QStringLiteral("x")));
    // The text is filled beforehand, because a read without a row returns true and leaves it; the
    // return value does not tell a caller that the record is missing.
    QString families = QStringLiteral("kept");
    EXPECT_TRUE(m_Db.ReadDynFamilies(m_Cell, id + 10, families));
    EXPECT_EQ(families, QStringLiteral("kept"));
    // Shows in the file that the refused write did not land on the one record that exists.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE Labels IS NOT NULL AND Labels <> '';")),
        QStringLiteral("0"));

    ASSERT_TRUE(m_Db.WriteLabels(m_Cell, id, &labels));
    ASSERT_TRUE(m_Db.WriteDynFamilies(m_Cell, id, QStringLiteral("gear;fan")));
    EXPECT_TRUE(Tool(QStringLiteral("SELECT Labels FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(id))
                    .contains(QStringLiteral("bearing peak")));
    // A fresh object is used, so the label found in it must come from the file and not from the
    // object that was written.
    Labels read;
    ASSERT_TRUE(m_Db.ReadLabels(m_Cell, id, &read));
    ASSERT_EQ(read.vLabels.GetCount(), 1);
    EXPECT_EQ(read.vLabels[0]->text, QStringLiteral("bearing peak"));
    ASSERT_TRUE(m_Db.ReadDynFamilies(m_Cell, id, families));
    EXPECT_EQ(families, QStringLiteral("gear;fan"));

    // Null arguments and ids below 1 are refused before any statement.
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.RowExists(m_Cell, 0));
    EXPECT_FALSE(m_Db.ReadLabels(m_Cell, id, nullptr));
    EXPECT_FALSE(m_Db.ReadDynFamilies(nullptr, id, families));
    // The trace collects the statements the database runs; an empty list shows that the refusals
    // came from checking the arguments and not from a failed query.
    EXPECT_TRUE(m_Db.statements.isEmpty());
    m_Db.StopTrace();
    EXPECT_TRUE(m_Db.RowExists(m_Cell, id));
    EXPECT_FALSE(m_Db.RowExists(m_Cell, id + 1));
}

// Of a list of records, the filter keeps those with stored labels, in the order given; a
// neighbour's labelled record inside the id range, an empty text and NULL add nothing.
TEST_F(CellProps, LabelledRecordsOfAListInBothLayouts) {
    for (int layout : {1, 0}) {
        SCOPED_TRACE(layout);
        // The layout is set before the cells are added and the table name is asked for, because
        // both depend on it.
        m_Db.SetRouteFormat(layout);
        // Adding the layout to the id gives cells 11 and 21 in the first pass and 10 and 20 in the
        // second, so the passes share no cell.
        TestDataCell* cell = AddCell(10 + layout);
        TestDataCell* other = AddCell(20 + layout);
        const QString table = m_Db.GetDynTableName(cell);
        std::vector<int> ids;
        // Saving in turns makes the ids of the two cells alternate in the shared table, so the
        // neighbour's records lie between those of the cell under test.
        for (int i = 0; i < 5; ++i) {
            ids.push_back(SaveRecord(cell, 1000.0 * (i + 1)));
            SaveRecord(other, 1000.0 * (i + 1));
        }
        Labels labels;
        labels.vLabels.Add(new Label());
        labels.vLabels[0]->text = QStringLiteral("peak");
        ASSERT_TRUE(m_Db.WriteLabels(cell, ids[1], &labels));
        ASSERT_TRUE(m_Db.WriteLabels(cell, ids[4], &labels));
        // In the shared table this is the neighbour's record saved right after ids[2]. It has
        // labels and lies inside the id range of the list, so a filter by range alone would let it
        // in.
        ASSERT_TRUE(m_Db.WriteLabels(other, ids[2] + 1, &labels));
        Tool(QStringLiteral("UPDATE %1 SET Labels = '' WHERE ID = %2;").arg(table).arg(ids[3]));

        // The list is deliberately out of order. Only ids[4] and ids[1] have labels, and they must
        // come back in that order and not sorted by id.
        std::vector<int> list = {ids[4], ids[0], ids[1], ids[2], ids[3]};
        ASSERT_TRUE(m_Db.KeepLabelledRecords(cell, list));
        EXPECT_EQ(list, (std::vector<int>{ids[4], ids[1]}));
        std::vector<int> none = {ids[0], ids[2]};
        // A list without any labelled record becomes empty and the call still succeeds.
        ASSERT_TRUE(m_Db.KeepLabelledRecords(cell, none));
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(CellProps, SeveritiesOfTheCellRow) {
    int severity = 5;
    // For a cell without a row the two reads differ: the greatest severity is set to -1, while the
    // severity of the last value keeps what the caller had.
    TestDataCell missing(&m_Db, 77);
    EXPECT_FALSE(m_Db.ReadCellMaxSeverity(&missing, severity));
    EXPECT_EQ(severity, -1);
    severity = 5;
    EXPECT_FALSE(m_Db.ReadCellLastValueSeverity(&missing, severity));
    EXPECT_EQ(severity, 5);

    // Modified is zeroed first, so a value above 0 afterwards proves that writing the severity
    // also renews the modification time.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = 0 WHERE ID = 5;"));
    ASSERT_TRUE(m_Db.UpdateCellSeverity(m_Cell, 3));
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId, Modified > 0 FROM Tbl_Cell WHERE ID = 5;")),
              QStringLiteral("3|1"));
    ASSERT_TRUE(m_Db.ReadCellMaxSeverity(m_Cell, severity));
    EXPECT_EQ(severity, 3);
    ASSERT_TRUE(m_Db.WriteCellLastValueSeverity(m_Cell, 2));
    ASSERT_TRUE(m_Db.ReadCellLastValueSeverity(m_Cell, severity));
    EXPECT_EQ(severity, 2);

    // The modification times as written by the record saves.
    SYSTEMTIME t = MsToSystemTime(1.6e12);
    // The time is a whole number of milliseconds, so it must survive the way through SYSTEMTIME
    // and the file exactly.
    ASSERT_TRUE(m_Db.WriteCellModified(m_Cell, t));
    SYSTEMTIME back{};
    ASSERT_TRUE(m_Db.ReadCellModified(m_Cell, back));
    EXPECT_EQ(SystemTimeToMs(back), 1.6e12);
    EXPECT_FALSE(m_Db.ReadCellModified(&missing, back));
    // The cell asks its own database, in program time.
    double ms = 7;
    ASSERT_TRUE(m_Cell->ReadModifiedTime(ms));
    EXPECT_EQ(ms, 1.6e12);
    ms = 7;
    EXPECT_FALSE(missing.ReadModifiedTime(ms));
    // On failure the caller's value stays, here the 7.
    EXPECT_EQ(ms, 7);

    ASSERT_TRUE(m_Db.WriteCellGraphView(m_Cell));
    EXPECT_FALSE(Tool(QStringLiteral("SELECT GraphView FROM Tbl_Cell WHERE ID = 5;")).isEmpty());
    // The sink is emptied so that the message looked for below can only come from the refused
    // write.
    m_Sink.Clear();
    Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF GraphView ON Tbl_Cell "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(m_Db.WriteCellGraphView(m_Cell));
    EXPECT_TRUE(
        m_Sink.Texts().join(QLatin1Char('\n')).contains(QStringLiteral("Error while saving CellViewParam!")));
}

TEST_F(CellProps, TreeItemModified) {
    Tool(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name, Modified) VALUES(3, 'Pump', 1600000000000);"));
    // The object is given nothing but an id: 3 has a row in the file and 4 has none, so the second
    // read must fail.
    I_DB_TreeItem item(&m_Db);
    item.SetId(3);
    SQL_TIMESTAMP_STRUCT ts{};
    ASSERT_TRUE(m_Db.ReadTreeItemModified(&item, ts));
    EXPECT_EQ(SqlTimestampToMs(ts), 1600000000000.0);
    item.SetId(4);
    EXPECT_FALSE(m_Db.ReadTreeItemModified(&item, ts));
}

TEST_F(CellProps, MaxSeverityForIdsInBothLayouts) {
    TestDataCell* other = AddCell(6);
    TestDataCell* untouched = AddCell(7);
    SaveRecord(m_Cell, 1000.0);
    SaveRecord(other, 2000.0);
    SaveRecord(untouched, 3000.0);
    // An empty list is a success that changes nothing.
    ASSERT_TRUE(m_Db.SetMaxSeverityForIds({}, 3));
    ASSERT_TRUE(m_Db.SetMaxSeverityForIds({m_Cell, other}, 3));
    // Cell 7 was not in the list, so its severity is still NULL, which the tool prints as nothing
    // after the bar.
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID, MaxSeverityId FROM Tbl_Cell ORDER BY ID;")),
              QStringLiteral("5|3\n6|3\n7|"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId, MaxSeverityId FROM Tbl_Cell_Dyns ORDER BY CellId;")),
              QStringLiteral("5|3\n6|3\n7|0"));

    // Per-cell layout: the own tables are marked -1, whatever the severity.
    m_Db.SetRouteFormat(0);
    TestDataCell* a = AddCell(8);
    TestDataCell* b = AddCell(9);
    // Cell 8 gets two records and cell 9 one, which makes the three rows of -1 expected below.
    SaveRecord(a, 1000.0);
    SaveRecord(a, 2000.0);
    SaveRecord(b, 1000.0);
    ASSERT_TRUE(m_Db.SetMaxSeverityForIds({a, b}, 3));
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID, MaxSeverityId FROM Tbl_Cell WHERE ID >= 8 ORDER BY ID;")),
              QStringLiteral("8|3\n9|3"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell_Dyn_8 UNION ALL "
                                  "SELECT MaxSeverityId FROM Tbl_Cell_Dyn_9;")),
              QStringLiteral("-1\n-1\n-1"));
    // A null entry is skipped and makes the result false.
    EXPECT_FALSE(m_Db.SetMaxSeverityForIds({a, nullptr}, 2));
    // The valid cell beside the null entry is still updated, from 3 to 2, so a false result does
    // not mean that nothing was written.
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = 8;")), QStringLiteral("2"));

    // The reset reaches both records in the cell's own table.
    ASSERT_TRUE(m_Db.ResetDynSeverities(a));
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell_Dyn_8;")), QStringLiteral("0\n0"));
    m_Db.SetRouteFormat(1);
    ASSERT_TRUE(m_Db.ResetDynSeverities(m_Cell));
    // In the shared table the reset must stay with cell 5; the record of cell 6 keeps its 3.
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId, MaxSeverityId FROM Tbl_Cell_Dyns ORDER BY CellId;")),
              QStringLiteral("5|0\n6|3\n7|0"));
}

TEST_F(CellProps, SpeedScalingTouchesOnlyRealSpeeds) {
    struct Layout {
        int routeFormat;
        int cellId;
        QString table;
    };
    const Layout layouts[] = {{1, 5, QStringLiteral("Tbl_Cell_Dyns")},
                              {0, 11, QStringLiteral("Tbl_Cell_Dyn_11")}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.table.toStdString());
        m_Db.SetRouteFormat(layout.routeFormat);
        // Cell 5 was added by SetUp in the shared layout; cell 11 is added only now, after the
        // switch to tables per cell.
        TestDataCell* cell = layout.cellId == 5 ? m_Cell : AddCell(layout.cellId);
        // The three records hold an ordinary speed, DBL_MAX as the mark for no speed, and
        // 10000000, which scaling has to leave as it is.
        SaveRecord(cell, 1000.0, 25.0);
        SaveRecord(cell, 2000.0, DBL_MAX);
        SaveRecord(cell, 3000.0, 10000000.0);
        const QString query = QStringLiteral("SELECT CASE WHEN Speed_Hz = 1.7976931348623157e308 THEN 'none' "
                                             "ELSE printf('%!.17g', Speed_Hz) END FROM %1 ORDER BY Time;")
                                  .arg(layout.table);
        // The second argument is the factor and the third the speed given to records without one.
        // Passing DBL_MAX leaves those without a speed, while 25 becomes 50.
        ASSERT_TRUE(m_Db.ScaleDynSpeeds(cell, 2.0, DBL_MAX));
        EXPECT_EQ(Tool(query), QStringLiteral("50.0\nnone\n10000000.0"));
        // Factor 1 keeps the 50, and the record without a speed now gets 30.
        ASSERT_TRUE(m_Db.ScaleDynSpeeds(cell, 1.0, 30.0));
        EXPECT_EQ(Tool(query), QStringLiteral("50.0\n30.0\n10000000.0"));
        // Setting, unlike scaling, replaces the speed of every record, also the 10000000 that
        // scaling left alone.
        ASSERT_TRUE(m_Db.SetDynSpeeds(cell, 12.5, false));
        EXPECT_EQ(Tool(query), QStringLiteral("12.5\n12.5\n12.5"));
    }

    // A per-cell cell without its dynamic table changes nothing.
    m_Db.SetRouteFormat(0);
    // The cell was never added and has no table. Scaling must fail without creating one, which the
    // table list then confirms.
    TestDataCell lonely(&m_Db, 12);
    EXPECT_FALSE(m_Db.ScaleDynSpeeds(&lonely, 2.0, 30.0));
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Dyn_12")));
}

} // namespace
