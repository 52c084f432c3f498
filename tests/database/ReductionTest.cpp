/*
 * Fills cells of a plant database with values or spectra, runs the reduction over them and checks
 * what was removed and what is left. Most tests reopen the file before the last checks, so these
 * read what was really stored. In a rule set the tests use slots 0 and 1 for single values and
 * slots 2 and 3 for spectra, while the calls for one cell take their two rules directly. Ages
 * count back from a reference time 31 days after the first value. One test adds a second database
 * object and a thread that writes while the reduction is under way.
 */
#include "CellDataFileSupport.h"
#include "support/TestSupport.h"

#include "core/DurationText.h"
#include "model/cells/DataCellBranches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace dbtest;

namespace {

// Durations in rules and the reference are milliseconds, whereas the times given to At,
// StoreValues and StoreSpectrum are seconds, as in m * 60.0.
constexpr double kMinuteMs = 60.0 * 1000;
constexpr double kHour = 60 * kMinuteMs;
constexpr double kDay = 24 * kHour;

// The threshold for change is in the unit of the values; the age and the least distance are in
// milliseconds.
ReductionRule Rule(bool enabled, double change, double olderThan, double minDistance) {
    ReductionRule r;
    r.enabled = enabled;
    r.change = change;
    r.olderThan = olderThan;
    r.minDistance = minDistance;
    return r;
}

// Calls back on every progress value.
class ValueHook : public RecordingInfoWnd {
public:
    // The callback runs inside the reduction, on the thread that reports progress, so it can hold
    // the reduction up at that point. The answer of the base class is passed on unchanged.
    int SetInfoValue(double percent) override {
        if (onValue)
            onValue();
        return RecordingInfoWnd::SetInfoValue(percent);
    }
    std::function<void()> onValue;
};

class Reduction : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_File, QStringLiteral("plant"));
    }
    // SQLite's total gives 0.0 and not NULL when no row matches, so a cell without stored values
    // reads as 0. The Count column is summed, since the number of rows is not the number of
    // values.
    int StoredValues(int32_t cellId) const {
        return m_File
            .Tool(QStringLiteral("SELECT total(Count) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(cellId))
            .toDouble();
    }
    // Spectra are counted by rows, one for each record.
    int StoredRecords(int32_t cellId) const {
        return m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cellId));
    }
    // Three hours of minute values, constant 1.0 but 1.5 at minute 30, then ten recent ones
    // two days later.
    CDataCellStatic* MinuteValuesCell() {
        auto* cell = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
        std::vector<std::pair<double, double>> values;
        // These 180 values and the 10 later ones make the 190 that the tests start from. The jump
        // of 0.5 lies well above the threshold of 0.1 used in the rules.
        for (int m = 0; m < 180; ++m)
            values.push_back({m * 60.0, m == 30 ? 1.5 : 1.0});
        for (int m = 0; m < 10; ++m)
            values.push_back({2 * 86400.0 + m * 60.0, 2.0});
        StoreValues(cell, values);
        return cell;
    }
    // 2024-03-01 plus 31 days: the minute values are older than 30 days, the recent ones not.
    static double Reference() { return At(0) + 31 * kDay; }

    PlantFile m_File;
};

} // namespace

TEST_F(Reduction, OldSingleValuesThinOutToOnePerIntervalUnlessTheyMove) {
    struct Case {
        const char* name;
        ReductionRuleSet rules;
    };
    ReductionRuleSet onlyA;
    onlyA.rules[0] = Rule(true, 0.1, 30 * kDay, kHour);
    onlyA.rules[1] = Rule(false, 0.5, 60 * kDay, 6 * kHour);
    ReductionRuleSet onlyB;
    // The rule in slot 1 works alone here, with an age of 30 days against 60 for the disabled one
    // in slot 0. That order is refused when both rules are on, but must be accepted when the first
    // is off.
    onlyB.rules[0] = Rule(false, 0.5, 60 * kDay, 6 * kHour);
    onlyB.rules[1] = Rule(true, 0.1, 30 * kDay, kHour);
    for (const Case& c : {Case{"rule A", onlyA}, Case{"rule B alone as both classes", onlyB}}) {
        SCOPED_TRACE(c.name);
        CDataCellStatic* cell = MinuteValuesCell();
        // The id is taken while the cell object is at hand; after the file is reopened the stored
        // data is looked up by id.
        const int32_t id = cell->GetId();
        int removed = -1;
        // The age limit of 30 days falls one day after the first value, between the minute values
        // and the recent ones. The hour is counted from the last value kept, so 31 leads to 91 and
        // 151, while 211 lies past the last minute 179. Five of 180 remain and 175 go.
        EXPECT_TRUE(m_File.db->ReduceCellData({cell}, nullptr, c.rules, Reference(), &removed));
        // Minute 0, the jump at 30 and the fall back at 31, then 91 and 151; the recent stay.
        EXPECT_EQ(removed, 175);
        Reopen(m_File);
        EXPECT_EQ(StoredValues(id), 15);
        const std::vector<double> kept = MainValues(m_File, id);
        ASSERT_EQ(kept.size(), 15u);
        EXPECT_EQ(std::vector<double>(kept.begin(), kept.begin() + 5),
                  (std::vector<double>{1.0, 1.5, 1.0, 1.0, 1.0}));
    }
}

TEST_F(Reduction, RulesThatCannotHoldAndNewDataChangeNothing) {
    CDataCellStatic* cell = MinuteValuesCell();
    const int32_t id = cell->GetId();
    // The four calls below share this counter, so the single check after them shows that neither a
    // refused call nor one with nothing to do removed a value.
    int removed = 0;
    // Rule B younger than rule A.
    EXPECT_FALSE(m_File.db->ReduceSingleValueCell(cell, Reference(), Rule(true, 0.1, 10 * kDay, kHour),
                                                  Rule(true, 0.1, 5 * kDay, kHour), nullptr, 0, 100,
                                                  removed));
    // A negative age, even of a rule that is off.
    EXPECT_FALSE(m_File.db->ReduceSingleValueCell(cell, Reference(), Rule(true, 0.1, 10 * kDay, kHour),
                                                  Rule(false, 0.1, -1, kHour), nullptr, 0, 100, removed));
    // The first value later than the reference: untouched, true.
    EXPECT_TRUE(m_File.db->ReduceSingleValueCell(cell, At(-60), Rule(true, 0.1, 0, kHour),
                                                 Rule(false, 0, 0, 0), nullptr, 0, 100, removed));
    // No rule on.
    EXPECT_TRUE(m_File.db->ReduceSingleValueCell(cell, Reference(), Rule(false, 0.1, 30 * kDay, kHour),
                                                 Rule(false, 0, 0, 0), nullptr, 0, 100, removed));
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(StoredValues(id), 190);
}

TEST_F(Reduction, StaticValuesCloserThanTheIntervalGoExceptCentreLineReferences) {
    auto* cell = AddCell<CDataCellStatic>(m_File, 17, QStringLiteral("Centre line"));
    // The exception for references concerns centre line cells, so the test stops here if the cell
    // is not one.
    ASSERT_TRUE(cell->IsCenterLine());
    std::vector<MeasValue> values;
    for (int m = 0; m < 6; ++m) {
        // The value is the minute plus one, so the remaining 1.0 and 4.0 can be read back as
        // minutes 0 and 3.
        MeasValue v = Value(At(m * 60.0), 1.0 + m);
        if (m == 3)
            v.flags |= MEAS_FLAG_GAP_REFERENCE;
        values.push_back(v);
    }
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    int removed = 0;
    // Neighbouring values differ by 1.0 and are removed all the same: in this reduction the
    // movement of a value does not keep it, only the distance in time and the reference flag are
    // at work.
    EXPECT_TRUE(m_File.db->ReduceStaticCell(cell, Reference(), Rule(true, 0, 30 * kDay, 3 * kMinuteMs),
                                            Rule(false, 0, 0, 0), nullptr, 0, 100, removed));
    // 0 kept; 1, 2 too close; 3 a reference; 4, 5 too close to 3.
    EXPECT_EQ(removed, 4);
    const int32_t id = cell->GetId();
    Reopen(m_File);
    EXPECT_EQ(MainValues(m_File, id), (std::vector<double>{1.0, 4.0}));
}

TEST_F(Reduction, OfCloseSpectraOnlyTheLargestStaysAndTheNewestAlways) {
    struct Case {
        const char* name;
        bool withRecent;
        int left;
    };
    // Both cases leave two records, but different ones, which is why the ids are compared as well
    // as the number.
    for (const Case& c : {Case{"three old and a recent one", true, 2}, Case{"three old alone", false, 2}}) {
        SCOPED_TRACE(c.name);
        auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
        const int32_t id = spec->GetId();
        const int32_t a = StoreSpectrum(spec, 0);
        const int32_t b = StoreSpectrum(spec, 60);
        const int32_t d = StoreSpectrum(spec, 120);
        // The largest value belongs to the middle spectrum, so a reduction that just kept the
        // first or the last of a group would be noticed.
        ASSERT_TRUE(spec->SetDynRecordRedval(a, 1.0));
        ASSERT_TRUE(spec->SetDynRecordRedval(b, 3.0));
        ASSERT_TRUE(spec->SetDynRecordRedval(d, 2.0));
        int32_t recent = 0;
        if (c.withRecent)
            recent = StoreSpectrum(spec, 2 * 86400.0);
        ReductionRuleSet rules;
        rules.rules[2] = Rule(true, 0, 30 * kDay, kHour);
        rules.rules[3] = Rule(false, 0, 0, 0);
        int removed = 0;
        EXPECT_TRUE(m_File.db->ReduceCellData({spec}, nullptr, rules, Reference(), &removed));
        // With the recent record the three old ones form one group and two of them go. Without it
        // the third is the newest and stands alone, so the first two form the group and one goes.
        EXPECT_EQ(removed, c.withRecent ? 2 : 1);
        Reopen(m_File);
        EXPECT_EQ(StoredRecords(id), c.left);
        // The inner SELECT is ordered, so that the ids come joined in ascending order and can be
        // compared as one text.
        const QString ids =
            m_File.Tool(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Tbl_Cell_Dyns WHERE "
                                       "CellId = %1 ORDER BY ID);")
                            .arg(id));
        // The newest record of the index forms a group of its own.
        EXPECT_EQ(ids, c.withRecent ? QStringLiteral("%1,%2").arg(b).arg(recent)
                                    : QStringLiteral("%1,%2").arg(b).arg(d));
    }
}

TEST_F(Reduction, AComputedReductionValueIsStoredAndNotComputedAgain) {
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    const int32_t id = spec->GetId();
    std::vector<int32_t> ids;
    for (int m = 0; m < 3; ++m) {
        ids.push_back(StoreSpectrum(spec, m * 60.0, 1.0, 1.f + m, 2.f));
        // A negative reduction value counts as not yet computed, so the first run has to read the
        // spectra to get it.
        ASSERT_TRUE(spec->SetDynRecordRedval(ids.back(), -1.0));
    }
    ReductionRuleSet rules;
    rules.rules[2] = Rule(true, 0, 30 * kDay, kHour);
    rules.rules[3] = Rule(false, 0, 0, 0);
    Reopen(m_File);
    int removed = 0;
    // The trace covers the reduction alone; reads made by opening the file or finding the cell
    // would spoil the count.
    m_File.db->StartTrace();
    EXPECT_TRUE(m_File.db->ReduceCellData({m_File.db->FindCell(id)}, nullptr, rules, Reference(), &removed));
    m_File.db->StopTrace();
    // Counts the traced statements that read the Data column, which tells whether spectra were
    // loaded. It looks at the current trace each time it is called, so it serves both runs.
    auto dataReads = [&] {
        int n = 0;
        for (const QString& s : m_File.db->statements)
            n += s.contains(QStringLiteral(" Data FROM"));
        return n;
    };
    EXPECT_GT(dataReads(), 0);
    // Spectra 1+4, 4+4 and 9+4 summed: the middle one (8) beats the first (5), the last stays.
    EXPECT_EQ(removed, 1);

    Reopen(m_File);
    auto* again = Find<CDataCellDynamic>(m_File, id);
    ASSERT_NE(again, nullptr);
    // The newest spectrum is in the list too: its value has to be stored although it is not
    // weighed against another one.
    for (int32_t rec : {ids[1], ids[2]}) {
        DynRecordHeader hdr{};
        ASSERT_TRUE(again->ReadDynRecordHeader(rec, hdr));
        EXPECT_GT(testsupport::Unpacked(hdr.RedVal), 0) << rec;
    }
    DynRecordHeader hdr{};
    ASSERT_TRUE(again->ReadDynRecordHeader(ids[1], hdr));
    // The middle spectrum has the amplitudes 2 and 2, and the sum of their squares is 8.
    EXPECT_DOUBLE_EQ(hdr.RedVal, 8.0);
    m_File.db->StartTrace();
    EXPECT_TRUE(m_File.db->ReduceCellData({again}, nullptr, rules, Reference(), &removed));
    m_File.db->StopTrace();
    // The stored values make reading spectra needless. Each remaining record now forms a group of
    // its own, so nothing goes, and the counter is set back from the 1 of the first run.
    EXPECT_EQ(dataReads(), 0);
    EXPECT_EQ(removed, 0);
}

TEST_F(Reduction, AValueTheCollectorAppendsDuringTheRewriteIsKept) {
    CDataCellStatic* cell = MinuteValuesCell();
    const int32_t id = cell->GetId();
    // The collector: a second object on the same file, appending in a write transaction.
    TracedSqliteDb collector(&m_Sink);
    ASSERT_TRUE(collector.SetDatabaseFile(m_File.path));
    int code = 1;
    ASSERT_TRUE(collector.OpenAndCheck(&code, nullptr, nullptr));
    CDataCell* theirs = collector.FindCell(id);
    ASSERT_NE(theirs, nullptr);

    std::thread append;
    std::promise<void> appended;
    // The hook waits for this with a time limit. The reduction stands still inside the hook, so if
    // it holds the write lock, the collector gets through only after the hook has returned, and a
    // wait without end would block both.
    std::future<void> appendedFuture = appended.get_future();
    // The appending thread writes this and the test reads it after the join, so it needs no lock.
    int attempts = 0;
    ValueHook hook;
    hook.onValue = [&] {
        // Progress is reported more than once, but the collector must start just one time; a
        // thread that exists already is joinable until the end of the test.
        if (append.joinable())
            return;
        // Between the read and the write-back: the collector appends, repeating a refused try.
        append = std::thread([&] {
            std::vector<MeasValue> v{Value(At(3 * 86400.0), 7.0)};
            while (attempts < 50) {
                ++attempts;
                // Every try begins with a fresh copy, so a refused append cannot hand changed
                // values to the next one.
                std::vector<MeasValue> copy = v;
                if (collector.BeginWriteTransaction()) {
                    if (collector.AppendStatValues(theirs, copy) && collector.CommitTransaction())
                        break;
                    // Reached when the append or the commit failed; the transaction has to be
                    // ended before the pause, or the next try could not begin one.
                    collector.RollbackTransaction();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            appended.set_value();
        });
        // Give an unguarded rewrite every chance to lose the value.
        appendedFuture.wait_for(std::chrono::milliseconds(1500));
    };
    int removed = 0;
    EXPECT_TRUE(m_File.db->ReduceSingleValueCell(cell, Reference(), Rule(true, 0.1, 30 * kDay, kHour),
                                                 Rule(false, 0, 0, 0), &hook, 0, 100, removed));
    // Without a single progress value the thread would never have started and the test would prove
    // nothing.
    ASSERT_TRUE(append.joinable());
    append.join();
    EXPECT_LT(attempts, 50);
    EXPECT_EQ(removed, 175);
    Reopen(m_File);
    const std::vector<double> kept = MainValues(m_File, id);
    // The 5 thinned and 10 recent values are joined by the appended one, which is the last in time
    // at day 3.
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.back(), 7.0);
}

// Only the fixture's value maker; no file.
class RangeValues : public CellDataFileTest {};

TEST_F(RangeValues, RangesBecomeTheirTwoEndPointsInTimeOrder) {
    auto point = [](double ms, double v) { return Value(ms, v); };
    MeasValue range = point(1000, 9);
    // A second time different from 0 makes the value a range, here from 1000 to 5000 ms with the
    // values 4 to 9.
    range.secondTime = MsToFileTime(5000);
    SetMeasValueRangeMax(range, 9);
    SetMeasValueRangeMin(range, 4);
    ASSERT_TRUE(HasMeasValueRange(range));
    std::vector<MeasValue> one{range};
    EXPECT_TRUE(I_Db::ExpandRangeValues(one));
    EXPECT_EQ(one.size(), 1u) << "fewer than two values stay as they are";

    // The plain value lies inside the range in time, so the end point at 5000 has to be sorted
    // behind the 3000 and cannot simply follow its start.
    std::vector<MeasValue> values{range, point(3000, 1)};
    EXPECT_TRUE(I_Db::ExpandRangeValues(values));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(GetRecordTimeMs(values[0]), 1000);
    EXPECT_EQ(GetRecordTimeMs(values[1]), 3000);
    EXPECT_EQ(GetRecordTimeMs(values[2]), 5000);
    // Both end points must be plain values again; a second time left in place would let them be
    // taken for ranges once more.
    EXPECT_EQ(values[0].secondTime, 0u);
    EXPECT_EQ(values[2].secondTime, 0u);
    EXPECT_FALSE(HasMeasValueRange(values[0]));
    // The start carries the minimum, the end the maximum.
    EXPECT_EQ(values[0].value1, 4);
    EXPECT_EQ(values[2].value1, 9);
}
