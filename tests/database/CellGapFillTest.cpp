// Filling the gaps of stored values and records with generated data, on real files reopened by
// a fresh object: the gap rule, the fixed seed of static cells, the varied copies of records
// and the answer when a write fails because another program holds the file.
#include "CellDataFileSupport.h"
#include "support/TestSupport.h"

#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <set>

using namespace dbtest;

namespace {

// In milliseconds, the unit of At() and of the interval passed to FillDataGaps.
constexpr double kMinute = 60000.0;

// The helpers put records into a cell at minutes counted from At(0) and read the stored times back
// on the same scale, so a test can compare plain lists of minutes. They take a file and a cell id
// instead of a cell pointer, which lets the same check run before and after a reopening.
class CellGapFill : public CellDataFileTest {
protected:
    // A spectrum record of the lines at the minute.
    static int32_t StoreLines(CDataCellDynamic* cell, double minute, const std::vector<float>& lines) {
        std::vector<DynSample> samples;
        for (float v : lines)
            samples.push_back({v, 0});
        // The id goes in as 0 for a new record and comes back filled by the store call.
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreDynRecordValues(id, MsToFileTime(At(0) + minute * kMinute),
                                               int32_t(samples.size()), 1.0, 25.0, 1, 1, samples.data(), 0.f,
                                               0, 0));
        return id;
    }
    // The minutes of the stored records, in time order, and their lines.
    static std::vector<double> RecordMinutes(PlantFile& file, int32_t cellId,
                                             std::vector<std::vector<float>>* lines = nullptr) {
        std::vector<double> minutes;
        auto* cell = Find<CDataCellDynamic>(file, cellId);
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        // A missing cell or index gives an empty list, so the caller's comparison fails with a
        // readable message instead of a null access.
        if (!cell || !cell->GetRecordIndexByTime(entries, count))
            return minutes;
        for (uint64_t i = 0; i < count; ++i) {
            // The inverse of the conversion in StoreLines: back to milliseconds, then to minutes
            // since At(0).
            minutes.push_back((FileTimeToMs(entries[i].Header.Time) - At(0)) / kMinute);
            if (lines) {
                DynRecordHeader hdr;
                std::vector<DynSample> samples;
                EXPECT_TRUE(cell->LoadDynRecord(entries[i].Id, hdr, samples));
                std::vector<float> v;
                for (const DynSample& s : samples)
                    v.push_back(testsupport::Unpacked(s.value));
                lines->push_back(v);
            }
        }
        return minutes;
    }
    // Gives the minutes of a static cell's values in the order they are read, and their main
    // values too if mains is given.
    static std::vector<double> ValueMinutes(PlantFile& file, int32_t cellId,
                                            std::vector<double>* mains = nullptr) {
        std::vector<double> minutes;
        std::vector<MeasValue> values;
        EXPECT_TRUE(file.db->ReadAllStatValues(file.db->FindCell(cellId), values));
        for (const MeasValue& v : values) {
            minutes.push_back((GetRecordTimeMs(v) - At(0)) / kMinute);
            if (mains)
                mains->push_back(v.value1);
        }
        return minutes;
    }
};

// The gap from minute 0 to 10 is no longer than the interval and stays as it is. The one from 10
// to 60 gets values at 20, 30, 40 and 50, and none at 60, where a stored value already stands.
TEST_F(CellGapFill, StaticGapsGetReadingsAtEachIntervalAndTheSameValuesEveryTime) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* first = AddCell<CDataCellStatic>(file, 1, QStringLiteral("Overall"));
    auto* second = AddCell<CDataCellStatic>(file, 4, QStringLiteral("DC"));
    // The offsets are in seconds: 600 and 3600 are the minutes 10 and 60. Both cells get the same
    // values, so a difference after filling could come only from the generator.
    for (CDataCellStatic* cell : {first, second})
        StoreValues(cell, {{0, 2.0}, {600, 3.0}, {3600, 4.0}});

    ASSERT_TRUE(first->FillDataGaps(10 * kMinute, 0.2, 0));
    ASSERT_TRUE(second->FillDataGaps(10 * kMinute, 0.2, 0));
    const int32_t a = first->GetId();
    const int32_t b = second->GetId();
    Reopen(file);
    std::vector<double> valuesA, valuesB;
    EXPECT_EQ(ValueMinutes(file, a, &valuesA), (std::vector<double>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(ValueMinutes(file, b, &valuesB), (std::vector<double>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(valuesA, valuesB); // the fixed seed
    // Positions 2 to 5 are the generated values; 0, 1 and 6 were stored by the test.
    for (size_t i = 2; i < 6; ++i)
        EXPECT_GE(valuesA[i], 0) << i;
    EXPECT_EQ(valuesA[0], 2.0);
    EXPECT_EQ(valuesA[6], 4.0);
    // A set drops duplicates, so a size of 4 means that the generated values all differ.
    std::set<double> generated(valuesA.begin() + 2, valuesA.begin() + 6);
    EXPECT_EQ(generated.size(), 4u);
}

TEST_F(CellGapFill, CellsWithoutEnoughDataOrOfAnotherTypeAnswerFalseAndKeepTheirData) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    // This cell has two values an hour apart, enough to form a gap, so the refusal comes from its
    // type and not from a lack of data.
    auto* manual = AddCell<CDataCellStatic>(file, 3, QStringLiteral("Manual"));
    StoreValues(manual, {{0, 1.0}, {3600, 2.0}});
    // One record has no second one to form a gap with; the same holds for the single value of the
    // overall cell below.
    auto* single = AddCell<CDataCellSpec>(file, 7, QStringLiteral("Spec"));
    StoreLines(single, 0, {1.f, 2.f});
    auto* empty = AddCell<CDataCellSpec>(file, 7, QStringLiteral("Empty"));
    auto* overall = AddCell<CDataCellStatic>(file, 1, QStringLiteral("Overall"));
    StoreValues(overall, {{0, 1.0}});
    auto* orbit = AddCell(file, 12, QStringLiteral("Orbit"));

    // The trace begins after the data is stored, so an INSERT or UPDATE found in it could come
    // only from the refused calls.
    file.db->StartTrace();
    EXPECT_FALSE(manual->FillDataGaps(kMinute, 0, 0));
    EXPECT_FALSE(single->FillDataGaps(kMinute, 0, 0));
    EXPECT_FALSE(empty->FillDataGaps(kMinute, 0, 0));
    EXPECT_FALSE(overall->FillDataGaps(kMinute, 0, 0));
    EXPECT_FALSE(orbit->FillDataGaps(kMinute, 0, 0));
    EXPECT_TRUE(file.db->StatementsStartingWith(QStringLiteral("INSERT")).isEmpty());
    EXPECT_TRUE(file.db->StatementsStartingWith(QStringLiteral("UPDATE")).isEmpty());
    const int32_t manualId = manual->GetId();
    const int32_t singleId = single->GetId();
    Reopen(file);
    EXPECT_EQ(ValueMinutes(file, manualId), (std::vector<double>{0, 60}));
    EXPECT_EQ(RecordMinutes(file, singleId), (std::vector<double>{0}));
}

TEST_F(CellGapFill, RecordsAreVariedCopiesThatDifferFromEachOtherAndKeepZeroLines) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* spec = AddCell<CDataCellSpec>(file, 7, QStringLiteral("Spec"));
    // Lines of 0 and below have to come through unchanged, which is why a -1 stands among them.
    const std::vector<float> lines{0.f, 10.f, 20.f, 0.f, 40.f, -1.f};
    StoreLines(spec, 0, lines);
    StoreLines(spec, 60, lines);
    ASSERT_TRUE(spec->FillDataGaps(10 * kMinute, 0.2, 0));
    const int32_t id = spec->GetId();
    Reopen(file);
    std::vector<std::vector<float>> stored;
    EXPECT_EQ(RecordMinutes(file, id, &stored), (std::vector<double>{0, 10, 20, 30, 40, 50, 60}));
    // Counts the rows themselves, so a record missing from the index or present twice would show.
    EXPECT_EQ(file.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(id)), 7);
    ASSERT_EQ(stored.size(), 7u);
    // Records 1 to 5 are generated; 0 and 6 are the stored originals. A positive line may vary
    // between 0.3 and 1.7 times its size, so 10 ends up between 3 and 17. The factors 0.9999 and
    // 1.0001 leave room for rounding.
    for (size_t r = 1; r < 6; ++r) {
        ASSERT_EQ(stored[r].size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] <= 0) {
                EXPECT_EQ(stored[r][i], lines[i]) << r << " " << i;
            } else {
                EXPECT_GE(stored[r][i], lines[i] * 0.3f * 0.9999f) << r << " " << i;
                EXPECT_LE(stored[r][i], lines[i] * 1.7f * 1.0001f) << r << " " << i;
            }
        }
        // One generator for the whole call: no two generated records are alike.
        for (size_t other = 1; other < r; ++other)
            EXPECT_NE(stored[r], stored[other]) << r << " " << other;
    }
}

// Time signals are not varied copies: a sample may change its sign, so just its size is limited by
// the original sample.
TEST_F(CellGapFill, TimeRecordsBecomeNoiseWithinTheirScaledSize) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* time = AddCell<CDataCellTimeType>(file, 9, QStringLiteral("Time"));
    std::vector<DynSample> samples{{1.f, 0}, {-2.f, 0}, {0.f, 0}, {4.f, 0}};
    // The gap of 25 minutes is no multiple of the interval. It gets records at 10 and 20, and the
    // remaining 5 minutes stay open.
    for (double minute : {0.0, 25.0}) {
        int32_t rec = 0;
        ASSERT_TRUE(time->StoreTimeRecordValues(rec, MsToFileTime(At(0) + minute * kMinute), 4, 0.5, 25.0, 1,
                                                samples.data(), 0.f, 0, 0.0, 0, 1));
    }
    ASSERT_TRUE(time->FillDataGaps(10 * kMinute, 0, 0));
    const int32_t id = time->GetId();
    Reopen(file);
    EXPECT_EQ(RecordMinutes(file, id), (std::vector<double>{0, 10, 20, 25}));
    auto* reread = Find<CDataCellTimeType>(file, id);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    ASSERT_TRUE(reread->GetRecordIndexByTime(entries, count));
    // Records 1 and 2 are the generated ones. A sample of 4 may reach 6.8 in either direction, and
    // one of -2 may reach 3.4.
    for (uint64_t r = 1; r < 3; ++r) {
        DynRecordHeader hdr;
        std::vector<DynSample> read;
        ASSERT_TRUE(reread->ReadTimeRecord(entries[r].Id, hdr, read));
        ASSERT_EQ(read.size(), samples.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_LE(std::fabs(read[i].value), std::fabs(samples[i].value) * 1.7f * 1.0001f) << i;
        // The limit for a sample of 0 is 0 itself, so silence in the original stays silence in the
        // noise.
        EXPECT_EQ(testsupport::Unpacked(read[2].value), 0.f);
    }
}

// Both cells have an hour's gap that needs five new entries. The calls must report the failed
// write, and neither the open object nor the file may show a part of the new data.
TEST_F(CellGapFill, AFailedWriteAnswersFalseAndKeepsWhatWasStored) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* spec = AddCell<CDataCellSpec>(file, 7, QStringLiteral("Spec"));
    StoreLines(spec, 0, {1.f, 2.f, 3.f});
    StoreLines(spec, 60, {1.f, 2.f, 3.f});
    auto* overall = AddCell<CDataCellStatic>(file, 1, QStringLiteral("Overall"));
    StoreValues(overall, {{0, 1.0}, {3600, 2.0}});
    // The ids are taken now because the cell pointers are of no use after Reopen().
    const int32_t specId = spec->GetId();
    const int32_t overallId = overall->GetId();
    {
        // Every write beyond the first kilobyte of a file fails, as on a full disk.
        testsupport::ScopedFileSizeLimit full(1024);
        EXPECT_FALSE(spec->FillDataGaps(10 * kMinute, 0.2, 0));
        EXPECT_FALSE(overall->FillDataGaps(10 * kMinute, 0.2, 0));
    }
    // Checked before the reopening as well, since the index held in memory could list records that
    // never reached the file.
    EXPECT_EQ(RecordMinutes(file, specId), (std::vector<double>{0, 60})); // the index shows no ghost
    Reopen(file);
    EXPECT_EQ(RecordMinutes(file, specId), (std::vector<double>{0, 60}));
    EXPECT_EQ(ValueMinutes(file, overallId), (std::vector<double>{0, 60}));
    // With room again the same calls succeed.
    EXPECT_TRUE(Find<CDataCellSpec>(file, specId)->FillDataGaps(10 * kMinute, 0.2, 0));
    // The repeated calls show that the failure left the cells usable, with their gaps still there
    // to be filled.
    EXPECT_TRUE(Find<CDataCellStatic>(file, overallId)->FillDataGaps(10 * kMinute, 0.2, 0));
}

} // namespace
