// The record operations of the leaf branches on real files reopened by a fresh object: the
// two-channel records of the Vornic cell, density records and their joining, the trend of one
// order and the scaling of orbit records.
#include "CellDataFileSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace dbtest;

namespace {

class CellRecordOps : public CellDataFileTest {
protected:
    // Returns the record ids in time order, so a test can match them with the times it stored. A
    // failed index read is reported and gives an empty list.
    static std::vector<int32_t> Ids(CDataCellDynamic* cell) {
        std::vector<int32_t> ids;
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        EXPECT_TRUE(cell->GetRecordIndexByTime(entries, count));
        for (uint64_t i = 0; i < count; ++i)
            ids.push_back(entries[i].Id);
        return ids;
    }
    // A density of the scale 2, 1 with the bins (negative bins as -k).
    static k220::DensityHistogram Density(std::map<int32_t, uint32_t> positive, uint32_t zeros = 0,
                                          std::map<int32_t, uint32_t> negative = {}) {
        // With interval 2 and one band per interval, bin k runs from 2 to the power k up to the
        // next power, so bin 3 is 8 to 16. A negative bin mirrors this below zero: key 2 reaches
        // down to -8.
        k220::DensityHistogram d;
        d.interval = 2;
        d.bandsPerInterval = 1;
        d.positiveBands = std::move(positive);
        d.negativeBands = std::move(negative);
        d.zeroCount = zeros;
        return d;
    }
};

TEST_F(CellRecordOps, AVornicRecordOfTwoChannelsReadsAsOneInterleavedSeries) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* vornic = AddCell<CDataCellTimeType>(file, 15, QStringLiteral("Vornic"));
    // Two records of two channels as the collector stores them, and one written as a time record.
    std::vector<OrbitSample> first{{0.1f, -0.5f, 0}, {1.f, 2.f, 0}, {3.f, 4.f, 0}};
    // Here the first x and the first y have the same size, which is the case where the choice of
    // the starting channel is not obvious.
    std::vector<OrbitSample> tie{{-0.5f, 0.5f, 0}, {5.f, 6.f, 0}};
    int32_t a = 0, b = 0, c = 0;
    DynRecordHeader h;
    h.Time = MsToFileTime(At(0));
    // ItemCount is the number of x and y pairs, not of single values; the same header is used
    // again for the second record with 2.
    h.ItemCount = 3;
    ASSERT_TRUE(file.db->SaveOrbitRecord(vornic, a, h, first.data()));
    h.Time = MsToFileTime(At(1));
    h.ItemCount = 2;
    ASSERT_TRUE(file.db->SaveOrbitRecord(vornic, b, h, tie.data()));
    std::vector<DynSample> plain{{7.f, 0}, {8.f, 1}};
    // This record goes through the time record call of the same cell, so the cell holds both kinds
    // and must tell them apart when reading.
    ASSERT_TRUE(vornic->StoreTimeRecordValues(c, MsToFileTime(At(2)), 2, 0.25, 12.5, 3, plain.data(), 0.5f, 4,
                                              1.5, 99, 1));
    // The stored row shows where the arguments went: the average count 3, the instrument 4, and 1
    // as the type.
    EXPECT_EQ(
        file.Tool(QStringLiteral("SELECT Type || ':' || Instrument || ':' || Avg FROM Tbl_Cell_Dyns WHERE "
                                 "ID = %1;")
                      .arg(c)),
        QStringLiteral("1:4:3"));

    const int32_t id = vornic->GetId();
    Reopen(file);
    auto* reread = Find<CDataCellTimeType>(file, id);
    ASSERT_NE(reread, nullptr);
    DynRecordHeader hdr;
    std::vector<DynSample> series;
    // The series takes one channel per point in turn and starts with the one whose first value is
    // larger in size. As 0.5 is more than 0.1 it starts with y, giving y0, x1, y2: three values
    // for three pairs.
    ASSERT_TRUE(reread->ReadTimeRecord(a, hdr, series));
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].value, -0.5f);                      // y0: |x0| < |y0|
    EXPECT_EQ(testsupport::Unpacked(series[1].value), 1.f); // x1
    EXPECT_EQ(testsupport::Unpacked(series[2].value), 4.f); // y2
    ASSERT_TRUE(reread->ReadTimeRecord(b, hdr, series));
    EXPECT_EQ(series[0].value, 0.5f); // a tie begins with y
    EXPECT_EQ(testsupport::Unpacked(series[1].value), 5.f);
    // The record written as a time record must come back unchanged and not be interleaved.
    ASSERT_TRUE(reread->ReadTimeRecord(c, hdr, series));
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(testsupport::Unpacked(series[1].value), 8.f);
    EXPECT_EQ(hdr.Zoom, 1.5f);
    EXPECT_EQ(hdr.DC_A, 0.5f);
    EXPECT_EQ(hdr.Flags[0], 1);
    EXPECT_EQ(testsupport::Unpacked(hdr.DataStep), 0.25);
    // An id without a record makes the read fail.
    EXPECT_FALSE(reread->ReadTimeRecord(c + 100, hdr, series));

    // An ordinary time cell reads its records as stored.
    auto* time = AddCell<CDataCellTimeType>(file, 9, QStringLiteral("Time"));
    int32_t t = 0;
    ASSERT_TRUE(
        time->StoreTimeRecordValues(t, MsToFileTime(At(0)), 2, 0.25, 12.5, 1, plain.data(), 0.f, 0, 0, 0, 0));
    // The same two values stored in a cell of type 9 come back in order, with DataKind 0.
    ASSERT_TRUE(time->ReadTimeRecord(t, hdr, series));
    EXPECT_EQ(hdr.DataKind, 0);
    EXPECT_EQ(series[0].value, 7.f);
}

TEST_F(CellRecordOps, DensityHeadersTakeTheOuterBinEdgesAndTheLargestCount) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* cell = AddCell<CDataCellDensity>(file, 35, QStringLiteral("Density"));
    struct Case {
        k220::DensityHistogram density;
        float min1, max1, max2;
    };
    // Without bins the limits stay at their reversed extremes. Bin 3 gives 8 to 16 with the count
    // 5; seven zeros pull the minimum to 0 and beat the 5 as the largest count. With negative bin
    // 2 the range is -8 to 4 and the largest count is 9.
    const Case cases[] = {
        {Density({}), FLT_MAX, -FLT_MAX, 0},
        {Density({{3, 5}}), 8, 16, 5},
        {Density({{3, 5}}, 7), 0, 16, 7},
        {Density({{1, 2}}, 0, {{2, 9}}), -8, 4, 9},
    };
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        int32_t id = 0;
        // The number of ids so far serves as the time, so each record gets its own second.
        ASSERT_TRUE(cell->WriteDensityRecord(id, MsToFileTime(At(double(ids.size()))), 2, c.density, 1));
        ids.push_back(id);
    }
    const int32_t cellId = cell->GetId();
    Reopen(file);
    auto* reread = Find<CDataCellDensity>(file, cellId);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        DynRecordHeader hdr;
        ASSERT_TRUE(reread->ReadDynRecordHeader(ids[i], hdr));
        EXPECT_EQ(hdr.Min1, cases[i].min1);
        EXPECT_EQ(hdr.Max1, cases[i].max1);
        EXPECT_EQ(hdr.Max2, cases[i].max2);
        EXPECT_EQ(hdr.Instrument, 2);
        // DBL_MAX is the mark for no speed, as density records are written without one.
        EXPECT_EQ(testsupport::Unpacked(hdr.Speed), DBL_MAX);
        k220::DensityHistogram read;
        // The bins and the zero count must come back as written; the header limits are only
        // derived from them.
        ASSERT_TRUE(reread->ReadDensityRecord(ids[i], hdr, read));
        EXPECT_EQ(read.positiveBands, cases[i].density.positiveBands);
        EXPECT_EQ(read.zeroCount, cases[i].density.zeroCount);
    }
}

TEST_F(CellRecordOps, JoiningByThreeSumsEachGroupAtItsFirstTimeAddingTheZeroCounts) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* cell = AddCell<CDataCellDensity>(file, 35, QStringLiteral("Density"));
    // Record i has one count in bin i, two in bin 0 and i zeros, so each sum below tells which
    // records went into it.
    for (int i = 1; i <= 7; ++i) {
        int32_t id = 0;
        ASSERT_TRUE(cell->WriteDensityRecord(id, MsToFileTime(At(i * 10)), 3,
                                             Density({{i, 1}, {0, 2}}, uint32_t(i)), 1));
    }
    // A record of another scale is not added into its group.
    k220::DensityHistogram decades = Density({{0, 100}});
    // The same bin number means another range of values at interval 10, so these counts cannot
    // simply be added. The record at 80 seconds falls into the last group, after the one at 70.
    decades.interval = 10;
    int32_t odd = 0;
    ASSERT_TRUE(cell->WriteDensityRecord(odd, MsToFileTime(At(80)), 3, decades, 1));

    ASSERT_TRUE(cell->JoinRecordsByCount(3));
    const int32_t cellId = cell->GetId();
    Reopen(file);
    // Eight records in groups of three make 3, 3 and 2, so three rows remain; the record of the
    // other scale no longer has a row of its own.
    EXPECT_EQ(file.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cellId)), 3);
    auto* reread = Find<CDataCellDensity>(file, cellId);
    const std::vector<int32_t> ids = Ids(reread);
    ASSERT_EQ(ids.size(), 3u);
    const double firstSeconds[] = {10, 40, 70};
    // Bin 0 holds 2 from each record, so 6 for a full group. The last group shows 2, without the
    // 100 of the record with the other scale.
    const std::map<int32_t, uint32_t> bins[] = {
        {{0, 6}, {1, 1}, {2, 1}, {3, 1}}, {{0, 6}, {4, 1}, {5, 1}, {6, 1}}, {{0, 2}, {7, 1}}};
    const uint32_t zeros[] = {1 + 2 + 3, 4 + 5 + 6, 7};
    for (size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        DynRecordHeader hdr;
        k220::DensityHistogram d;
        ASSERT_TRUE(reread->ReadDensityRecord(ids[g], hdr, d));
        EXPECT_EQ(hdr.Time, MsToFileTime(At(firstSeconds[g])));
        EXPECT_EQ(d.positiveBands, bins[g]);
        EXPECT_EQ(d.zeroCount, zeros[g]);
        // The source records were stored with instrument 3; the joined record does not take it
        // over.
        EXPECT_EQ(hdr.Instrument, 0);
        EXPECT_EQ(hdr.Flags[0], 0);
    }
}

TEST_F(CellRecordOps, AJoinThatCannotStoreOrDeleteLeavesTheGroupsAsTheyWere) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* cell = AddCell<CDataCellDensity>(file, 35, QStringLiteral("Density"));
    std::vector<int32_t> ids;
    // Four records joined by two make two groups, and each failure below hits the first of them.
    for (int i = 1; i <= 4; ++i) {
        int32_t id = 0;
        ASSERT_TRUE(cell->WriteDensityRecord(id, MsToFileTime(At(i)), 1, Density({{i, 1}}), 1));
        ids.push_back(id);
    }
    const int32_t cellId = cell->GetId();
    // Puts the cell's record ids into one text, so a lost, added or renumbered record changes it.
    const QString rows =
        QStringLiteral("SELECT group_concat(ID) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(cellId);
    const QString before = file.Tool(rows);
    // Another program refuses new records of the file: nothing of the group may go.
    file.Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell_Dyns BEGIN SELECT RAISE(ABORT, "
                             "'full'); END;"));
    EXPECT_FALSE(cell->JoinRecordsByCount(2));
    EXPECT_EQ(file.Tool(rows), before);
    // Now it refuses to delete the second record: the first must come back, the sum go.
    file.Tool(
        QStringLiteral("DROP TRIGGER refuse; CREATE TRIGGER keep BEFORE DELETE ON Tbl_Cell_Dyns WHEN old.ID "
                       "= %1 BEGIN SELECT RAISE(ABORT, 'kept'); END;")
            .arg(ids[1]));
    EXPECT_FALSE(cell->JoinRecordsByCount(2));
    // The cell object must agree with the file without being reopened, so its record index has to
    // be restored as well.
    EXPECT_EQ(Ids(cell), ids);
    file.Tool(QStringLiteral("DROP TRIGGER keep;"));
    Reopen(file);
    EXPECT_EQ(file.Tool(rows), before);
    EXPECT_EQ(Ids(Find<CDataCellDensity>(file, cellId)), ids);

    auto* single = AddCell<CDataCellDensity>(file, 35, QStringLiteral("Single"));
    int32_t only = 0;
    ASSERT_TRUE(single->WriteDensityRecord(only, MsToFileTime(At(5)), 1, Density({{1, 1}}), 1));
    // The trace starts after the record is stored, so an INSERT found in it could only come from
    // the join.
    file.db->StartTrace();
    // With a single record there is nothing to sum: the join succeeds and neither writes nor
    // deletes.
    EXPECT_TRUE(single->JoinRecordsByCount(3));
    EXPECT_TRUE(file.db->StatementsStartingWith(QStringLiteral("INSERT")).isEmpty());
    EXPECT_TRUE(file.db->StatementsStartingWith(QStringLiteral("DELETE")).isEmpty());
    // The peak-value density cell does not join.
    auto* smax = AddCell<CDataCellDensity>(file, 42, QStringLiteral("SMAX"));
    // This cell has the same class as the others, so the refusal depends on its type number 42.
    EXPECT_FALSE(smax->JoinRecordsByCount(3));
}

TEST_F(CellRecordOps, TheOrderTrendTakesTheLastItemOfExactlyThatOrderConverted) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* order = AddCell<CDataCellOrderType>(file, 13, QStringLiteral("Orders"));
    // The unit is set and stored before the file is reopened, since the trend of the reread cell
    // is converted from it.
    order->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(order->InsertIntoDb());
    // The fifth field is the order. Two items have order 2, with the amplitudes 2.54 and 25.4, and
    // the item of order 2.5 is there to show that a near order is not taken.
    const OrderLineSample items[] = {{5.f, 10.f, 0, 0, 1.f, 0},
                                     {2.54f, 20.f, 0, 0, 2.f, 0},
                                     {25.4f, 30.f, 0, 0, 2.f, 0},
                                     {9.f, 40.f, 0, 0, 2.5f, 0}};
    int32_t a = 0, b = 0;
    ASSERT_TRUE(order->StoreOrderRecordValues(a, MsToFileTime(At(0)), 4, 24.5, 1, items, 0, 0, 0, 0));
    // Only the first item is passed on here, so the second record holds order 1 alone.
    ASSERT_TRUE(order->StoreOrderRecordValues(b, MsToFileTime(At(60)), 1, 30.0, 1, items, 0, 0, 0, 0));
    const int32_t id = order->GetId();
    Reopen(file);
    auto* reread = Find<CDataCellOrderType>(file, id);
    std::vector<MeasValue> trend;
    ASSERT_TRUE(reread->CollectOrderTrend(2.0, trend, k220::UnitIps, 2));
    ASSERT_EQ(trend.size(), 1u); // the second record holds no order 2
    EXPECT_EQ(GetMeasValueType(trend[0]), 2);
    // The later item of order 2 wins: 25.4 mm/s is 1 in/s, and the peak value is that times the
    // root of 2, about 1.414.
    EXPECT_NEAR(trend[0].value1, 25.4 / 25.4 * std::sqrt(2.0), 1e-5); // in/s, peak
    // The second value is the 30 from the chosen item, not the 20 of the earlier one with the same
    // order, while the speed comes from the record.
    EXPECT_EQ(trend[0].value2, 30.0);
    EXPECT_EQ(trend[0].speed, 24.5);
    EXPECT_EQ(trend[0].time, MsToFileTime(At(0)));
    // The list is emptied so that the size checked next belongs to the second call alone.
    trend.clear();
    ASSERT_TRUE(reread->CollectOrderTrend(1.0, trend, k220::UnitMmPerS, 1));
    // Order 1 is in both records, and with the cell's own unit and type 1 the 5 comes back without
    // conversion.
    ASSERT_EQ(trend.size(), 2u);
    EXPECT_FLOAT_EQ(float(trend[1].value1), 5.f);
}

TEST_F(CellRecordOps, ScalingOrbitRecordsMultipliesBothAxesAndKeepsTheFlags) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* orbit = AddCell<CDataCellOrbit>(file, 12, QStringLiteral("Orbit"));
    // The signs and the flag 3 differ between the fields, so a mixed-up axis or a scaled flag
    // would show.
    const OrbitSample points[] = {{1.f, -2.f, 3}, {0.5f, 4.f, 0}};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(orbit->StoreOrbitRecordValues(0, MsToFileTime(At(i)), 2, 1.0, 25.0, 1, points, 0, 90, 0,
                                                  0, 0, 0, 0));
    // If the factor 0 in the next call were applied, it would wipe every point; the doubled values
    // read back later show that it was not.
    orbit->ScaleRecords(2.0);
    orbit->ScaleRecords(0.0); // not applied
    const int32_t id = orbit->GetId();
    Reopen(file);
    auto* reread = Find<CDataCellOrbit>(file, id);
    const std::vector<int32_t> ids = Ids(reread);
    ASSERT_EQ(ids.size(), 2u);
    // Both records are checked, since scaling has to reach every record of the cell and not just
    // the first.
    for (int32_t rec : ids) {
        DynRecordHeader hdr;
        std::vector<OrbitSample> read;
        ASSERT_TRUE(file.db->ReadOrbitRecord(reread, rec, hdr, read));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].x, 2.f);
        EXPECT_EQ(read[0].y, -4.f);
        EXPECT_EQ(read[0].flag, 3);
        EXPECT_EQ(testsupport::Unpacked(read[1].x), 1.f);
        EXPECT_EQ(testsupport::Unpacked(read[1].y), 8.f);
    }
}

TEST_F(CellRecordOps, AScaleTheFileRefusesPartWayScalesNoRecord) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* orbit = AddCell<CDataCellOrbit>(file, 12, QStringLiteral("Orbit"));
    const OrbitSample points[] = {{1.f, -2.f, 3}, {0.5f, 4.f, 0}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(orbit->StoreOrbitRecordValues(0, MsToFileTime(At(i)), 2, 1.0, 25.0, 1, points, 0, 90, 0,
                                                  0, 0, 0, 0));
    const int32_t id = orbit->GetId();
    const std::vector<int32_t> ids = Ids(orbit);
    ASSERT_EQ(ids.size(), 3u);
    // The first x of each record and the greatest x its indexed header holds, as the cell reads them.
    const auto firstX = [](CDataCellOrbit* cell, I_Db* db) {
        QStringList out;
        // A record that cannot be read is left out of the text, so a damaged or missing one makes
        // the comparison fail by its length.
        for (int32_t rec : Ids(cell)) {
            DynRecordHeader hdr;
            DynRecordHeader indexed;
            std::vector<OrbitSample> read;
            // Data and indexed header are read separately, because both must change together:
            // doubled points under an old maximum would read 2/1.
            if (db->ReadOrbitRecord(cell, rec, hdr, read) && !read.empty() &&
                cell->ReadDynRecordHeader(rec, indexed))
                out << QStringLiteral("%1/%2").arg(read[0].x).arg(testsupport::Unpacked(indexed.Max1));
        }
        return out.join(u',');
    };
    // Another program's rule refuses the rewrite of the last record.
    file.Tool(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON Tbl_Cell_Dyns WHEN old.ID = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                  .arg(ids.back()));
    EXPECT_FALSE(orbit->MultiplyData(2.0));
    // The open cell must show the old values as well, not just the file; the reopened one is
    // checked after it.
    EXPECT_EQ(firstX(orbit, file.db.get()), QStringLiteral("1/1,1/1,1/1"));
    Reopen(file);
    EXPECT_EQ(firstX(Find<CDataCellOrbit>(file, id), file.db.get()), QStringLiteral("1/1,1/1,1/1"));

    // The trigger is part of the file and outlives the reopening, so it has to be dropped before
    // the scaling can succeed.
    file.Tool(QStringLiteral("DROP TRIGGER keep;"));
    EXPECT_TRUE(Find<CDataCellOrbit>(file, id)->MultiplyData(2.0));
    Reopen(file);
    // The first x goes from 1 to 2, and the greatest x in the header follows it in all three
    // records.
    EXPECT_EQ(firstX(Find<CDataCellOrbit>(file, id), file.db.get()), QStringLiteral("2/2,2/2,2/2"));
}

} // namespace
