// The validation of a measuring point's spectrum cells: which readings are last and previous,
// where the reference spectrum takes over, the direction from the sensor, the frequency ranges
// and the fall-backs, on records stored in a real SQLite plant.
#include "AdvisorPlant.h"

#include <cmath>

namespace advisortest {
namespace {

// Checks how ValidatePoint turns the records stored for a point's cells into directions and
// entries. The tests add points under one machine, store spectra at hours of day 10 and call
// Validate, which passes the end of that day as the upper bound for readings; EndOfDay10 gets it
// by moving hour 0 to the end of its day in place. The outcome is read from the returned point,
// the sets in result and the texts in ctx. Both ctx and result outlive a single call, so result is
// cleared before a run whose sets are to be judged alone.
double EndOfDay10() {
    double t = At(0);
    EndOfDayMs(t);
    return t;
}

class PointValidationTest : public AdvisorPlantTest {
protected:
    void SetUp() override {
        AdvisorPlantTest::SetUp();
        m_Machine = AddMachine(QStringLiteral("Fan"));
    }
    AdvisorPoint Validate(CBranch* point) {
        AdvisorPoint p;
        p.point = point;
        ValidatePoint(p, ctx, result, EndOfDay10());
        return p;
    }
    CBranch* m_Machine = nullptr;
    AdvisorCheckResult result;
};

// Readings by record layout: times in hours of day 10 (negative: days before), the reference's
// offset in ms before the last reading (0: none), prevolderthan; the expected previous reading.
struct Layout {
    const char* name;
    std::vector<double> hours;
    double referenceBeforeLastMs;
    bool referenceEmpty;
    int prevolderthan;
    int expectPrevious; // index into hours, -1 the reference, -2 none
    int expectLast;     // index into hours, -2 none (cell left out)
};

TEST_F(PointValidationTest, RecordLayoutsChooseLastAndPreviousReadings) {
    // The reference is measured against the last reading, not the oldest: 1001 ms before 10:00 it
    // is younger than the 8:00 reading and is still taken, while at 1000 ms the 8:00 reading
    // stays. In the row with three days the reading of 20 days before is taken and the one of 3
    // days before passed over. Hour 30 is 6:00 on the next day, past the bound, so the 8:00
    // reading is the last and has no previous one.
    const std::vector<Layout> layouts = {
        {"day only: the oldest is previous", {8, 10, 12}, 0, false, 14, 0, 2},
        {"single reading: no previous", {9}, 0, false, 14, -2, 0},
        {"an older day beyond the age limit", {-20 * 24, -3 * 24, 10}, 0, false, 14, 0, 2},
        {"reference older than the oldest reading wins", {8, 10}, 5 * 3600000.0, false, 14, -1, 1},
        {"reference exactly 1000 ms older is not used", {8, 10}, 1000, false, 14, 0, 1},
        {"reference 1001 ms older is used", {8, 10}, 1001, false, 14, -1, 1},
        {"reference without lines is released", {8, 10}, 3600000.0, true, 14, 0, 1},
        {"prevolderthan 0 drops the previous reading", {8, 10}, 0, false, 0, -2, 1},
        {"no reading on the analysis day", {-2 * 24}, 0, false, 14, -2, -2},
        {"a later day is neither last nor previous", {8, 30}, 0, false, 14, -2, 0},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        CBranch* point = AddPoint(m_Machine, QString::fromLatin1(l.name));
        CDataCellSpec* cell = Vel(point);
        std::vector<int32_t> ids;
        // Each reading gets its own level and speed, so the checks can tell which record was
        // picked: the first has level 1, and one at 8:00 has speed 28.
        for (double h : l.hours)
            ids.push_back(Store(cell, At(h), Lines(8, float(1 + ids.size())), 1.0, 20.0 + h));
        if (l.referenceBeforeLastMs > 0) {
            // A row with a reference needs a real expectLast, as -2 would index far outside the
            // hours.
            const double last = At(l.hours[size_t(l.expectLast)]);
            StoreReference(cell, last - l.referenceBeforeLastMs,
                           l.referenceEmpty ? std::vector<float>{} : std::vector<float>{3, 4}, 12.5);
        }
        ctx.settings.prevolderthan = l.prevolderthan;
        result = {};
        AdvisorPoint p = Validate(point);
        if (l.expectLast == -2) {
            EXPECT_TRUE(p.directions.empty());
            EXPECT_TRUE(ctx.Report().contains(QStringLiteral(" no valid data were found")));
            continue;
        }
        // Asserted before operator[] is used below, which would add an empty entry for a missing
        // direction.
        ASSERT_EQ(p.directions.count(kAdvisorRadial), 1u);
        const std::vector<AdvisorCellEntry>& vel = p.directions[kAdvisorRadial].velocity;
        ASSERT_EQ(vel.size(), 1u);
        const AdvisorCellEntry& e = vel.front();
        const double lastHour = l.hours[size_t(l.expectLast)];
        EXPECT_EQ(e.lastId, ids[size_t(l.expectLast)]);
        EXPECT_DOUBLE_EQ(e.lastSpeed, 20.0 + lastHour);
        EXPECT_DOUBLE_EQ(e.lastOverall, RecordOverall(cell, e.lastId));
        EXPECT_EQ(ctx.analysedCells[cell], ids[size_t(l.expectLast)]);
        // previousId has three kinds of value: -1 for the reference, 0 for none, otherwise a
        // record id. The point is named as lacking a reference in both other cases, even if an
        // older reading serves as the previous one.
        if (l.expectPrevious == -1) {
            EXPECT_EQ(e.previousId, -1);
            EXPECT_DOUBLE_EQ(e.previousOverall, 5.0);
            EXPECT_DOUBLE_EQ(e.previousSpeed, 12.5);
            EXPECT_NE(e.reference, nullptr);
            EXPECT_EQ(result.referenceMissing.count(point), 0u);
        } else if (l.expectPrevious == -2) {
            EXPECT_EQ(e.previousId, 0);
            EXPECT_EQ(e.previousOverall, DBL_MAX);
            EXPECT_EQ(result.referenceMissing.count(point), 1u);
        } else {
            const double h = l.hours[size_t(l.expectPrevious)];
            EXPECT_EQ(e.previousId, ids[size_t(l.expectPrevious)]);
            EXPECT_DOUBLE_EQ(e.previousOverall, RecordOverall(cell, e.previousId));
            EXPECT_DOUBLE_EQ(e.previousSpeed, 20.0 + h);
            EXPECT_EQ(e.reference, nullptr);
            EXPECT_EQ(result.referenceMissing.count(point), 1u);
        }
    }
}

TEST_F(PointValidationTest, FrequencyRangesFileTheCellsAndTheFallBacksFillTheGaps) {
    struct Case {
        const char* name;
        bool acc;
        float range;
        bool valid;
    };
    // Both limits are inclusive: 8000 and 1000 pass, and one less is short.
    for (const Case& c : std::vector<Case>{{"acc 8000", true, 8000, true},
                                           {"acc 7999", true, 7999, false},
                                           {"vel 1000", false, 1000, true},
                                           {"vel 999", false, 999, false}}) {
        SCOPED_TRACE(c.name);
        CBranch* point = AddPoint(m_Machine, QString::fromLatin1(c.name));
        CDataCellSpec* cell =
            c.acc ? Acc(point, QStringLiteral("A"), c.range) : Vel(point, QStringLiteral("V"), c.range);
        Store(cell, At(9), Lines(4));
        result = {};
        AdvisorPoint p = Validate(point);
        const AdvisorDirectionCells& d = p.directions[kAdvisorRadial];
        if (c.acc) {
            EXPECT_EQ(d.acceleration.size(), 1u);
            // A short spectrum is not left out: it stays in the main list and is listed a second
            // time as short.
            EXPECT_EQ(d.accelerationShort.size(), c.valid ? 0u : 1u);
            EXPECT_EQ(result.accSpectrumShort.count(point), c.valid ? 0u : 1u);
            // Velocity from the acceleration spectrum, short or not.
            ASSERT_EQ(d.velocity.size(), 1u);
            // The velocity entry names the acceleration cell itself; nothing is converted here,
            // that happens when ReadCellSpectrum is asked for mm/s.
            EXPECT_EQ(d.velocity.front().cell, cell);
            EXPECT_EQ(result.velFromAcc.count(point), 1u);
            EXPECT_TRUE(ctx.Report().contains(
                QStringLiteral("is %1valid acc dir:0").arg(c.valid ? QString() : QStringLiteral("not "))));
        } else {
            EXPECT_EQ(d.velocity.size(), 1u);
            EXPECT_EQ(d.velocityShort.size(), c.valid ? 0u : 1u);
            EXPECT_EQ(result.velSpectrumShort.count(point), c.valid ? 0u : 1u);
            // The fall-back goes one way: a velocity cell does not stand in for acceleration, and
            // the point is named instead.
            EXPECT_TRUE(d.acceleration.empty());
            EXPECT_EQ(result.noAccSpectrum.count(point), 1u);
            EXPECT_EQ(result.velFromAcc.count(point), 0u);
        }
    }
}

TEST_F(PointValidationTest, SensorsGiveTheDirectionOrSkipTheCell) {
    struct Case {
        const char* name;
        const char* direction;
        QString dirText;
        int32_t type;
        int32_t position;
        int expect; // advisor direction, -1 the cell is skipped
    };
    // The direction text steps in where the setting is null, and "Axial" matches despite its
    // capital. A setting that names neither direction keeps the cell, filed as undefined. Position
    // 0 finds a sensor on a 1D point but not on a 2D one.
    const std::vector<Case> cases = {
        {"radial", "radial", {}, BRANCH_POINT_1D, 1, kAdvisorRadial},
        {"axial", "axial", {}, BRANCH_POINT_1D, 1, kAdvisorAxial},
        {"other text", "tangential", {}, BRANCH_POINT_1D, 1, kAdvisorUndefined},
        {"no setting, axial text", nullptr, QStringLiteral("Axial"), BRANCH_POINT_1D, 1, kAdvisorAxial},
        {"no setting, radial text", nullptr, QStringLiteral("radial"), BRANCH_POINT_1D, 1, kAdvisorRadial},
        {"position 0 on a 1D point", "axial", {}, BRANCH_POINT_1D, 0, kAdvisorAxial},
        {"position 0 on a 2D point", "axial", {}, BRANCH_POINT_2D, 0, -1},
        {"no sensor at the position", "radial", {}, BRANCH_POINT_1D, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBranch* point = AddPoint(m_Machine, QString::fromLatin1(c.name), c.direction, c.dirText, c.type);
        CDataCellSpec* cell = AddSpec(point, QStringLiteral("V"), k220::UnitMmPerS, 1000, c.position);
        Store(cell, At(9), Lines(4));
        result = {};
        // Two rows expect the same error text, so a message left from the first would let the
        // second pass without an error of its own.
        ctx.texts.clear();
        AdvisorPoint p = Validate(point);
        if (c.expect < 0) {
            EXPECT_TRUE(p.directions.empty());
            EXPECT_TRUE(ctx.Report().contains(QStringLiteral(" err get sensor")));
            continue;
        }
        ASSERT_EQ(p.directions.size(), 1u);
        EXPECT_EQ(p.directions.begin()->first, c.expect);
        EXPECT_EQ(result.directionUndefined.count(point), c.expect == kAdvisorUndefined ? 1u : 0u);
    }
}

TEST_F(PointValidationTest, OneEntryWithoutReferenceNamesThePoint) {
    CBranch* point = AddPoint(m_Machine, QStringLiteral("P"));
    CDataCellSpec* withRef = Vel(point, QStringLiteral("V1"));
    CDataCellSpec* without = Acc(point, QStringLiteral("A1"));
    Store(withRef, At(9), Lines(4));
    StoreReference(withRef, At(1), {1, 1});
    Store(without, At(9), Lines(4));
    Validate(point);
    // The acceleration cell alone lacks a reference; the velocity cell's does not make up for it.
    EXPECT_EQ(result.referenceMissing.count(point), 1u);

    // Without this the point would still be in the set from the first run, and the check for an
    // empty set would fail.
    result = {};
    StoreReference(without, At(1), {1, 1});
    Validate(point);
    EXPECT_TRUE(result.referenceMissing.empty());
}

} // namespace
} // namespace advisortest
