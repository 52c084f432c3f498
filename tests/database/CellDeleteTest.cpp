// Deleting and thinning the stored data of cells on real files, checked after reopening.
#include "CellDataFileSupport.h"

#include "core/k220/PhysicalUnit.h"

#include <cfloat>
#include <functional>

using namespace dbtest;

namespace {

// Each test changes cells through one database object, then reopens the file, so that its checks
// see what was stored and not what the old object still remembers. Reopen destroys the cells with
// their object: cell pointers taken before it must not be used afterwards, and the fixture
// therefore keeps ids.
class CellDelete : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_File, QStringLiteral("Plant"));
    }
    // Seven values 0..6 one second apart, seven spectra and seven binary items, in three cells.
    void StoreSeven() {
        // Entry i of each kind lies at second i and carries i as its mark: as main value, as line
        // step of the spectrum, and as the single byte of the item. The remaining marks thus tell
        // which entries were deleted.
        auto* stat = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
        auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
        auto* image = AddCell(m_File, 19, QStringLiteral("Image"));
        std::vector<std::pair<double, double>> values;
        for (int i = 0; i < 7; ++i) {
            values.emplace_back(i, i);
            m_SpecIds.push_back(StoreSpectrum(spec, i, i));
            CellBinaryRec item;
            item.DateTime = MsToSqlTimestamp(At(i));
            // The item owns its buffer, and Size has to match the array's length.
            item.Data.reset(new uint8_t[1]{uint8_t(i)});
            item.Size = 1;
            ASSERT_TRUE(m_File.db->SaveCellBinaryItem(image->GetId(), item));
            // The save has filled in the new id; index i in both id lists belongs to second i.
            m_ItemIds.push_back(item.Id);
        }
        StoreValues(stat, values);
        // Taken before the reopen below, which ends the life of the three pointers.
        m_Stat = stat->GetId();
        m_Spec = spec->GetId();
        m_Image = image->GetId();
        Reopen(m_File);
    }
    // Reads the rows straight from the file, past the open database object, and joins one column
    // in the order of ID, which is the order of storing. With no rows left group_concat gives
    // NULL.
    QString Left(int32_t cellId, const char* table, const char* column) const {
        return m_File.Tool(
            QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT %1 AS v FROM %2 WHERE CellId = %3 "
                           "ORDER BY ID);")
                .arg(QLatin1String(column), QLatin1String(table))
                .arg(cellId));
    }
    // Unlike the other two, this reads through the open object, so call Reopen first to see the
    // file's state. Numbers print without decimals here ("1"), while the SQL column prints "1.0".
    QString LeftValues() {
        QStringList out;
        for (double v : MainValues(m_File, m_Stat))
            out << QString::number(v);
        return out.join(QLatin1Char(','));
    }
    QString LeftSpectra() const { return Left(m_Spec, "Tbl_Cell_Dyns", "DataStep"); }
    // Two hex digits for each item, such as 03 for the one at second 3.
    QString LeftItems() const { return Left(m_Image, "Tbl_Cell_Bin", "hex(Data)"); }

    PlantFile m_File;
    int32_t m_Stat = 0;
    int32_t m_Spec = 0;
    int32_t m_Image = 0;
    std::vector<int32_t> m_SpecIds;
    std::vector<int32_t> m_ItemIds;
};

TEST_F(CellDelete, DecimatingDeletesEveryNthEntryFromTheFirst) {
    StoreSeven();
    // With a step of 3 the entries at index 0, 3 and 6 go, which leaves 1, 2, 4 and 5.
    for (CDataCell* cell : {Find(m_File, m_Stat), Find(m_File, m_Spec), Find(m_File, m_Image)})
        ASSERT_EQ(cell->DecimateData(3), 1) << cell->GetName().toStdString();
    // A step of 0 is refused with 0 and deletes nothing, as the four remaining values show.
    EXPECT_EQ(Find(m_File, m_Stat)->DecimateData(0), 0);
    Reopen(m_File);
    EXPECT_EQ(LeftValues(), QStringLiteral("1,2,4,5"));
    EXPECT_EQ(LeftSpectra(), QStringLiteral("1.0,2.0,4.0,5.0"));
    EXPECT_EQ(LeftItems(), QStringLiteral("01,02,04,05"));

    // A step of 1 hits every entry and so empties the cells.
    for (CDataCell* cell : {Find(m_File, m_Stat), Find(m_File, m_Spec), Find(m_File, m_Image)})
        ASSERT_EQ(cell->DecimateData(1), 1) << cell->GetName().toStdString();
    Reopen(m_File);
    EXPECT_EQ(LeftValues(), QString());
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(m_Spec)), 0);
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Bin"), QStringLiteral("CellId = %1").arg(m_Image)), 0);
    // Nothing is left: the has-data flags are off.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID IN (%1, %2) ORDER BY ID;")
                              .arg(m_Spec)
                              .arg(m_Image)),
              QStringLiteral("0\n0"));
}

TEST_F(CellDelete, RangesIncludeBothEnds) {
    StoreSeven();
    for (CDataCell* cell : {Find(m_File, m_Stat), Find(m_File, m_Spec), Find(m_File, m_Image)}) {
        // A range with equal ends still takes the entry at exactly that time. Together with 5 to 6
        // the entries 3, 5 and 6 go.
        ASSERT_EQ(cell->DeleteDataInRange(At(3), At(3)), 1) << cell->GetName().toStdString();
        ASSERT_EQ(cell->DeleteDataInRange(At(5), At(6)), 1);
    }
    Reopen(m_File);
    EXPECT_EQ(LeftValues(), QStringLiteral("0,1,2,4"));
    EXPECT_EQ(LeftSpectra(), QStringLiteral("0.0,1.0,2.0,4.0"));
    EXPECT_EQ(LeftItems(), QStringLiteral("00,01,02,04"));
    // The loaded index forgot the deleted records.
    auto* spec = Find<CDataCellDynamic>(m_File, m_Spec);
    // The index is loaded on purpose before the deletion, so that the records have to vanish from
    // memory as well as from the file.
    ASSERT_TRUE(spec->LoadDataIndex(nullptr, 0, 0));
    ASSERT_EQ(spec->DeleteDataInRange(At(0), At(1)), 1);
    // The record index is read under its lock, held across both calls of the check below.
    std::lock_guard<std::recursive_mutex> lock(spec->GetRecordLock());
    // Either outcome is fine: the index was dropped as a whole, or it is still loaded without the
    // record of second 0.
    EXPECT_FALSE(spec->IsDataIndexLoaded() && spec->GetRecordIndex().count(m_SpecIds[0]));
}

TEST_F(CellDelete, TheWholeTimeAxisOnAnEmptyIndexClearsAStaleDataFlag) {
    const int32_t id = AddCell(m_File, 7, QStringLiteral("Spectrum"))->GetId();
    // 5 is the has-data bit 1 plus another bit, 4, on a cell that has no records at all. The row
    // is changed behind the open object, so the file is reopened to load the flag.
    m_File.Tool(QStringLiteral("UPDATE Tbl_Cell SET DbFlags = 5 WHERE ID = %1;").arg(id));
    Reopen(m_File);
    // A limited range that finds nothing says nothing about data at other times, so the flag must
    // stay.
    EXPECT_EQ(Find(m_File, id)->DeleteDataInRange(At(0), At(10)), 1);
    Reopen(m_File);
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1;").arg(id)),
              QStringLiteral("5"));
    // The full range of double covers every possible time; an empty result now proves that there
    // is no data. Bit 1 goes and bit 4 survives: 5 becomes 4.
    EXPECT_EQ(Find(m_File, id)->DeleteDataInRange(-DBL_MAX, DBL_MAX), 1);
    Reopen(m_File);
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1;").arg(id)),
              QStringLiteral("4"));
}

TEST_F(CellDelete, DeletingAllDataOfEveryBranch) {
    StoreSeven();
    auto* stat = Find(m_File, m_Stat);
    // One reference value takes 64 bytes in the Ref column. It is stored in the cell's row, apart
    // from the measured values, and DeleteAllData has to clear it too.
    ASSERT_TRUE(stat->SaveRefValues({Value(At(1), 7.0)}));
    ASSERT_EQ(m_File.Tool(QStringLiteral("SELECT length(Ref) FROM Tbl_Cell WHERE ID = %1;").arg(m_Stat)),
              QStringLiteral("64"));
    for (CDataCell* cell : {stat, Find(m_File, m_Spec), Find(m_File, m_Image)})
        ASSERT_EQ(cell->DeleteAllData(), 1) << cell->GetName().toStdString();
    Reopen(m_File);
    EXPECT_EQ(LeftValues(), QString());
    // ifnull lets a NULL column and an empty blob both count as cleared.
    EXPECT_EQ(
        m_File.Tool(QStringLiteral("SELECT ifnull(length(Ref), 0) FROM Tbl_Cell WHERE ID = %1;").arg(m_Stat)),
        QStringLiteral("0"));
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(m_Spec)), 0);
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Bin"), QStringLiteral("CellId = %1").arg(m_Image)), 0);
}

TEST_F(CellDelete, ABinaryDeletionStopsAtTheFirstFailure) {
    StoreSeven();
    // Another program's rule refuses the deletion of the fourth item.
    m_File.Tool(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Tbl_Cell_Bin WHEN old.ID = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                    .arg(m_ItemIds[3]));
    // The range covers the items 2 to 5. Item 2 is deleted, item 3 is refused, and 4 and 5 are no
    // longer tried. The call returns 0, yet the deletion of item 2 is not taken back.
    EXPECT_EQ(Find(m_File, m_Image)->DeleteDataInRange(At(2), At(5)), 0);
    Reopen(m_File);
    EXPECT_EQ(LeftItems(), QStringLiteral("00,01,03,04,05,06"));
    EXPECT_EQ(Find(m_File, m_Image)->DeleteBinaryItem(&m_ItemIds[3]), 0);
    EXPECT_EQ(Find(m_File, m_Image)->DeleteBinaryItem(m_ItemIds[4]), 1);
    Reopen(m_File);
    // The trigger is part of the file and outlasts the reopen, but it names just the fourth item;
    // the fifth, byte 04, can go.
    EXPECT_EQ(LeftItems(), QStringLiteral("00,01,03,05,06"));
}

TEST_F(CellDelete, AHasDataFlagTheFileRefusedIsWrittenByTheNextCall) {
    StoreSeven();
    // This cell starts without data, so its flag has to go on, the opposite direction to the image
    // cell.
    const int32_t textId = AddCell(m_File, 25, QStringLiteral("Note"))->GetId();
    // The items were stored behind the cell's back: its row says so.
    m_File.Tool(QStringLiteral("UPDATE Tbl_Cell SET DbFlags = 1 WHERE ID = %1;").arg(m_Image));
    Reopen(m_File);
    struct Case {
        int32_t cell;
        std::function<int(CDataCell*)> act;
        const char* flag; // the file's has-data flag once the call went through
    };
    // One case turns the flag off and one turns it on; the boolean result of the save is brought
    // to the same 1 and 0 as the deletion's.
    const Case cases[] = {
        {m_Image, [](CDataCell* cell) { return cell->DeleteAllData(); }, "0"},
        {textId, [this](CDataCell* cell) { return cell->SaveTextItem(QStringLiteral("oil"), At(0)) ? 1 : 0; },
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Another program's rule refuses a change of the flags for a while.
        m_File.Tool(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE OF DbFlags ON Tbl_Cell WHEN "
                                   "new.DbFlags <> old.DbFlags BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        // The trigger fires on a real change of DbFlags and lets other updates of the row pass.
        // The call must report the refused flag as a failure.
        EXPECT_EQ(c.act(Find(m_File, c.cell)), 0);
        m_File.Tool(QStringLiteral("DROP TRIGGER keep;"));
        // The file is not reopened in between, so this is the same cell object as before. Had it
        // kept the new flag in memory after the refusal, it would see no change now and the row
        // would stay wrong.
        EXPECT_EQ(c.act(Find(m_File, c.cell)), 1);
        Reopen(m_File);
        EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = %1;").arg(c.cell)),
                  QLatin1String(c.flag));
    }
}

TEST_F(CellDelete, ValuesInBoundsConvertTheBoundsIntoTheCellsUnit) {
    auto* cell = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    cell->SetUnit(k220::UnitIps);
    // AddCell stored the row before the unit was set, so the row is written again; the reopened
    // cell needs the unit from the file.
    ASSERT_TRUE(cell->InsertIntoDb());
    // Pairs of second and value in in/s. The last one, 1.0 at second 5, lies within the value
    // bounds but outside the times.
    StoreValues(cell, {{0, 0.5}, {1, 1.0}, {2, 1.5}, {3, 2.0}, {4, 2.5}, {5, 1.0}});
    const int32_t id = cell->GetId();
    Reopen(m_File);
    auto* again = Find<CDataCellStatic>(m_File, id);
    // Starts at a value no count can have, so that an untouched variable is noticed.
    int64_t count = -1;
    // 25.4 to 50.8 mm/s is 1 to 2 in/s, both bounds and both times included.
    ASSERT_EQ(again->DeleteStaticValuesInBounds(At(1), At(4), 25.4, 50.81, k220::UnitMmPerS, count, true), 1);
    EXPECT_EQ(count, 3);
    Reopen(m_File);
    // With true as the last argument the call counts the three matches, 1.0, 1.5 and 2.0, and
    // deletes nothing.
    EXPECT_EQ(MainValues(m_File, id).size(), 6u);
    again = Find<CDataCellStatic>(m_File, id);
    // The same call with false deletes them. The upper bound 50.81 is about 2.0004 in/s, so
    // rounding in the conversion cannot push 2.0 out, while 2.5 at second 4 stays.
    ASSERT_EQ(again->DeleteStaticValuesInBounds(At(1), At(4), 25.4, 50.81, k220::UnitMmPerS, count, false),
              1);
    EXPECT_EQ(count, 3);
    Reopen(m_File);
    EXPECT_EQ(MainValues(m_File, id), (std::vector<double>{0.5, 2.5, 1.0}));

    // Bounds of another quantity: nothing deleted, code 1 and the text naming both units and the cell.
    again = Find<CDataCellStatic>(m_File, id);
    // Changed in memory alone, which is enough for the text below to name mm/s. A temperature
    // cannot be converted to a velocity.
    again->SetUnit(k220::UnitMmPerS);
    try {
        again->DeleteStaticValuesInBounds(At(0), At(9), 0, 100, k220::UnitCelsius, count, false);
        // Reached when the call returns normally, which would otherwise let the test pass without
        // checking the exception.
        ADD_FAILURE() << "no exception";
    } catch (const OrvexException& e) {
        EXPECT_EQ(e.GetCode(), 1);
        EXPECT_EQ(e.GetText(),
                  QStringLiteral("Cannot convert unit °C to data cell (id: %1) unit mm/s.").arg(id));
    }
    Reopen(m_File);
    // The bounds 0 to 100 and the times 0 to 9 would have matched all three values if the units
    // had been ignored.
    EXPECT_EQ(MainValues(m_File, id).size(), 3u);
}

} // namespace
