// The two cursor helpers: a cursor's spacing read as a frequency through the unit table, and
// the jump onto a spectrum peak with the cursor's jump state, sideband spacing and owner.
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/CursorOwner.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpectrumConversions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a cursor's sideband spacing turns into a frequency, and how a cursor is moved onto a
// spectrum peak. The frequency tests use a plain cursor built by CursorWithSpacing. The peak tests
// use ProbedCursor, which opens up the stored jump value and registers a CountingOwner, so the
// number of notifications can be checked as well. SnapCursorToPeak, LocatePeakNearCursor and
// LocateCursorPeak take the same arguments, and each is exercised by one test. Expected peaks come
// from LocateSpectrumPeak, so these tests cover what is done with a peak more than the peak
// formula.
class CountingOwner : public ICursorOwner {
public:
    void RefreshCursorBar() override { ++refreshes; }
    int refreshes = 0;
};

// The cursor with its jump state readable.
class ProbedCursor : public CCursorDynamic {
public:
    // Members are built before the constructor's body runs, so owner already exists when its
    // address is handed over.
    ProbedCursor() { SetOwner(&owner); }
    double JumpValue() const { return m_JumpValue; }
    CountingOwner owner;
};

CCursorDynamic CursorWithSpacing(double spacing) {
    CCursorDynamic cursor;
    cursor.SetMode(kCursorSideband);
    cursor.SetSidebandSpacing(spacing, false);
    return cursor;
}

TEST(SpacingToFrequencyTest, SpacingInTimeGivesItsFrequencyInTheTargetUnit) {
    // The frequency is 1 / spacing in seconds: 20 ms is 0.02 s, so 50 Hz, or 50 * 60 = 3000 RPM.
    // 0.5 ms gives 2000 Hz, or 120000 CPM.
    struct Case {
        const char* name;
        double spacing;
        k220::PhysicalUnit xUnit, target;
        double expected;
    } cases[] = {
        {"20 ms in Hz", 20, k220::UnitMillisecond, k220::UnitHz, 50},
        {"20 ms in RPM", 20, k220::UnitMillisecond, k220::UnitRpm, 3000},
        {"0.02 s in Hz", 0.02, k220::UnitSecond, k220::UnitHz, 50},
        {"0.5 ms in CPM", 0.5, k220::UnitMillisecond, k220::UnitCpm, 120000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCursorDynamic cursor = CursorWithSpacing(c.spacing);
        double frequency = -1;
        ASSERT_TRUE(SpacingToFrequency(&cursor, c.xUnit, c.target, frequency));
        // The tolerance is relative, so 50 and 120000 are held to the same precision.
        EXPECT_NEAR(frequency, c.expected, 1e-9 * c.expected);
        double forwarded = -1;
        ASSERT_TRUE(CursorRangeFrequency(&cursor, c.xUnit, c.target, forwarded));
        // Compared exactly: both functions must give the very same number, not just a close one.
        EXPECT_EQ(forwarded, frequency);
    }
}

TEST(SpacingToFrequencyTest, RefusesWithoutCursorSpacingOrConvertibleUnits) {
    // Each row spoils one condition and keeps the others usable, so a refusal points to that
    // condition.
    struct Case {
        const char* name;
        bool withCursor;
        double spacing;
        k220::PhysicalUnit xUnit, target;
    } cases[] = {
        {"no cursor", false, 20, k220::UnitMillisecond, k220::UnitHz},
        {"spacing 0", true, 0, k220::UnitMillisecond, k220::UnitHz},
        {"x unit is no time", true, 20, k220::UnitG, k220::UnitHz},
        {"x unit undefined", true, 20, k220::UnitNone, k220::UnitHz},
        {"target is no frequency", true, 20, k220::UnitMillisecond, k220::UnitKilogram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCursorDynamic cursor = CursorWithSpacing(c.spacing);
        // A value no conversion here would give: a refused call must leave the output as it was.
        double frequency = -7;
        EXPECT_FALSE(SpacingToFrequency(c.withCursor ? &cursor : nullptr, c.xUnit, c.target, frequency));
        EXPECT_EQ(frequency, -7);
    }
}

// An uneven peak at line 4 (so its position is interpolated) and a symmetric one at line 11.
const std::vector<float> kLines = {0, 0.5f, 1, 2, 5, 3, 1, 0.5f, 0.2f, 1, 2, 6, 2, 1, 0.5f, 0.1f};
constexpr double kDx = 2;
constexpr double kX0 = 10;
constexpr double kEnergy = 1.5;
IProviderLine kLine; // a line that does not estimate: the cursor reads the value found

TEST(SnapCursorToPeakTest, TheCursorLandsOnTheInterpolatedPeakWithItsJumpState) {
    ProbedCursor cursor;
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(kX0 + 3.2 * kDx, false);
    // Serves as input and output: it goes in as the cursor's position and comes back as the
    // peak's.
    double expected = cursor.GetPosition();
    double amplitude = 0;
    ASSERT_EQ(
        LocateSpectrumPeak(kLines.data(), int32_t(kLines.size()), kDx, kX0, kEnergy, expected, amplitude), 1);
    ASSERT_NE(expected, kX0 + 4 * kDx); // interpolated, not the line itself

    ASSERT_EQ(SnapCursorToPeak(kLines.data(), int32_t(kLines.size()), kDx, kX0, &cursor, kEnergy, &kLine), 1);
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), expected);
    EXPECT_TRUE(cursor.IsPeakJumpValid());
    EXPECT_TRUE(cursor.ReadsPeakEstimateOn(&kLine));
    EXPECT_DOUBLE_EQ(cursor.ValueOn(&kLine), amplitude);
    // The amplitude found is kept as the jump value, which is also what the cursor reads on this
    // provider.
    EXPECT_DOUBLE_EQ(cursor.JumpValue(), amplitude);
    EXPECT_EQ(cursor.owner.refreshes, 1);
    EXPECT_EQ(cursor.GetSpacing(), 0); // outside sideband mode the spacing stays
}

TEST(SnapCursorToPeakTest, InSidebandModeTheSpacingReachesTheSecondPeak) {
    ProbedCursor cursor;
    cursor.SetMode(kCursorSideband);
    cursor.SetSidebandSpacing(5 * kDx, false);
    cursor.SetPosition(kX0 + 4 * kDx, false);
    ASSERT_EQ(LocatePeakNearCursor(kLines.data(), int32_t(kLines.size()), kDx, kX0, &cursor, kEnergy, &kLine),
              1);
    // The same start as the cursor's position, so this separate search ends on the same first
    // peak.
    double first = kX0 + 4 * kDx;
    double unused = 0;
    LocateSpectrumPeak(kLines.data(), int32_t(kLines.size()), kDx, kX0, kEnergy, first, unused);
    // From first + 10 the climb reaches the symmetric peak at line 11.
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), kX0 + 11 * kDx - first);
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), first);
    EXPECT_TRUE(cursor.IsPeakJumpValid());
    // The spacing is set with its own notification, then the jump notifies.
    EXPECT_EQ(cursor.owner.refreshes, 2);
}

TEST(SnapCursorToPeakTest, UnusableInputLeavesTheCursor) {
    // The values climb to the last line without falling again, so there is no top to find.
    const std::vector<float> rising = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* name;
        const std::vector<float>* values;
        // Separate from the vector's size, so the first row can offer just two of the sixteen
        // lines.
        int32_t count;
        bool withCursor;
        double energy;
        IProviderLine* provider;
    } cases[] = {
        {"two lines", &kLines, 2, true, kEnergy, &kLine},
        {"no cursor", &kLines, int32_t(kLines.size()), false, kEnergy, &kLine},
        {"energy factor 0", &kLines, int32_t(kLines.size()), true, 0, &kLine},
        {"no provider", &kLines, int32_t(kLines.size()), true, kEnergy, nullptr},
        {"no peak", &rising, int32_t(rising.size()), true, kEnergy, &kLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbedCursor cursor;
        cursor.SetMode(kCursorSideband);
        cursor.SetSidebandSpacing(3, false);
        // Position, spacing and mode are set to usable values first, so that any change made by a
        // refused call would show in the checks below.
        cursor.SetPosition(kX0 + 3.2 * kDx, false);
        EXPECT_EQ(LocateCursorPeak(c.values->data(), c.count, kDx, kX0, c.withCursor ? &cursor : nullptr,
                                   c.energy, c.provider),
                  0);
        EXPECT_DOUBLE_EQ(cursor.GetPosition(), kX0 + 3.2 * kDx);
        EXPECT_EQ(cursor.GetSpacing(), 3);
        EXPECT_FALSE(cursor.IsPeakJumpValid());
        // A refusal must be silent too: neither the set-up nor the failed call may reach the
        // owner.
        EXPECT_EQ(cursor.owner.refreshes, 0);
    }
}

} // namespace
