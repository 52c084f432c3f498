// The family set as a value: unit conversion (a failed one changes nothing), the frequency factor,
// sorting and the stored key, bounds, the result texts and copies with their own threshold cache.
#include "FamilyTestSupport.h"

#include <cfloat>
#include <stdexcept>
#include <utility>

namespace {

using Family::CHarmFamilies;
using familytest::FillSet;
using familytest::MakeFamily;

// Three families with lines, in Hz, g RMS, at 25 Hz.
void FillThree(CHarmFamilies& set) {
    // MakeFamily takes the name, the frequency and the amplitude. B is left without lines, so
    // loops over a record's lines also meet an empty list.
    std::vector<FamilyRecord> records = {MakeFamily(QStringLiteral("A"), 25.0, 2.0),
                                         MakeFamily(QStringLiteral("B"), 50.0, 1.0),
                                         MakeFamily(QStringLiteral("C"), 100.0, 3.0)};
    // The x2 line lies at 50.5, not at exactly twice 25: a line keeps its own frequency, so a
    // conversion has to change it along with the fundamental.
    records[0].lines = {{QStringLiteral("x2"), 50.5}, {QStringLiteral("x3"), 75.0}};
    records[2].lines = {{QStringLiteral("-1"), 90.0}};
    FillSet(set, records);
}

// Every record is handed the same vector, so the result is one flat list in record order. Two such
// lists can be compared position by position only while the set is not re-sorted in between.
std::vector<double> AllFrequencies(const CHarmFamilies& set) {
    std::vector<double> out;
    for (const FamilyRecord& r : set.GetFamilies())
        r.CollectFrequencies(out);
    return out;
}

std::vector<double> Amplitudes(const CHarmFamilies& set) {
    std::vector<double> out;
    for (const FamilyRecord& r : set.GetFamilies())
        out.push_back(r.amplitude);
    return out;
}

std::vector<QString> Names(const CHarmFamilies& set) {
    std::vector<QString> out;
    for (const FamilyRecord& r : set.GetFamilies())
        out.push_back(r.name);
    return out;
}

TEST(HarmFamilies, SetUnitsConvertsAllOrNothing) {
    familytest::ScopedFamilySetup setup;
    CHarmFamilies set;
    FillThree(set);
    // Both lists are copies by value and stay in Hz and g RMS. Every later expectation is worked
    // out from them, not from the state the previous conversion left.
    const std::vector<double> hz = AllFrequencies(set);
    const std::vector<double> g = Amplitudes(set);

    // The same units at another speed: nothing is touched and the speed is not stored.
    EXPECT_TRUE(set.SetUnits(1, k220::UnitG, 1, 30.0));
    EXPECT_DOUBLE_EQ(set.GetSpeed(), 25.0);
    EXPECT_EQ(AllFrequencies(set), hz);

    // No speed for orders: false, and every record stays in Hz.
    EXPECT_FALSE(set.SetUnits(5, k220::UnitG, 1, DBL_MAX));
    EXPECT_EQ(set.GetXUnitCode(), 1);
    EXPECT_EQ(AllFrequencies(set), hz);

    // The frequencies would convert to RPM, the unknown detection does not: still nothing changes.
    EXPECT_FALSE(set.SetUnits(2, k220::UnitG, 9, 25.0));
    // Units, frequencies and amplitudes are all checked, because a conversion that wrote the
    // frequencies before finding the bad detection would leave 1500 where 25 was.
    EXPECT_EQ(set.GetXUnitCode(), 1);
    EXPECT_EQ(set.GetDetectionType(), 1);
    EXPECT_EQ(AllFrequencies(set), hz);
    EXPECT_EQ(Amplitudes(set), g);

    // Another quantity: refused.
    EXPECT_FALSE(set.SetUnits(1, k220::UnitMmPerS, 1, 25.0));
    EXPECT_TRUE(k220::UnitsEqual(set.GetAmplitudeUnit(), k220::UnitG));

    // RMS to peak alone multiplies the amplitudes by the root of 2.
    ASSERT_TRUE(set.SetUnits(1, k220::UnitG, 2, 25.0));
    EXPECT_EQ(set.GetDetectionType(), 2);
    for (size_t i = 0; i < g.size(); ++i)
        EXPECT_DOUBLE_EQ(Amplitudes(set)[i], g[i] * std::sqrt(2.0));
    // Peak to peak-to-peak doubles.
    ASSERT_TRUE(set.SetUnits(1, k220::UnitG, 3, 25.0));
    // The factors add up over the two steps: 2.0 g RMS became about 2.828 peak and is now about
    // 5.657 peak-to-peak.
    EXPECT_DOUBLE_EQ(Amplitudes(set)[0], g[0] * 2.0 * std::sqrt(2.0));

    // Orders at 25 Hz and RPM with the unit: every frequency of every record converts.
    ASSERT_TRUE(set.SetUnits(5, k220::UnitMPerS2, 1, 25.0));
    // This single call changes the x unit, the amplitude unit and the detection, the last from
    // peak-to-peak back to RMS. The line at 50.5 Hz becomes order 2.02, and C's amplitude returns
    // to 3 g RMS and then becomes about 29.42 m/s2.
    EXPECT_EQ(set.GetXUnitCode(), 5);
    EXPECT_DOUBLE_EQ(set.GetSpeed(), 25.0);
    std::vector<double> orders = AllFrequencies(set);
    for (size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR(orders[i], hz[i] / 25.0, 1e-12);
    EXPECT_NEAR(Amplitudes(set)[2], 3.0 * 9.80665, 1e-9);
    // Going from orders to RPM needs the speed again: order 1 at 25 Hz is 25 Hz, which is 1500
    // RPM.
    ASSERT_TRUE(set.SetUnits(2, k220::UnitMPerS2, 1, 25.0));
    for (size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR(AllFrequencies(set)[i], hz[i] * 60.0, 1e-9);
}

TEST(HarmFamilies, SetUnitsFromTheUndefinedUnitFails) {
    CHarmFamilies set;
    // SetUnitsNoConvert takes even the undefined unit as the set's own. The later SetUnits then
    // fails although x unit, detection and speed are unchanged and the set holds no records, so an
    // empty set does not convert just because there is nothing to do.
    set.SetUnitsNoConvert(1, k220::UnitNone, 1, 25.0);
    EXPECT_FALSE(set.SetUnits(1, k220::UnitG, 1, 25.0));
    EXPECT_TRUE(k220::IsUnitUndefined(set.GetAmplitudeUnit()));
}

TEST(HarmFamilies, UnitsPerHzOfEveryCode) {
    // The factor multiplies a frequency in Hz to give the set's x unit. Code 5 is run at two
    // speeds because its factor is one over the speed: 1/25 = 0.04 and 1/50 = 0.02.
    struct Case {
        int32_t code;
        double speed;
        double factor;
    } cases[] = {{1, 25, 1.0}, {2, 25, 60.0}, {3, 25, 1.0}, {4, 25, 60.0}, {5, 25, 0.04}, {5, 50, 0.02}};
    for (const Case& c : cases) {
        CHarmFamilies set;
        set.SetUnitsNoConvert(c.code, k220::UnitG, 1, c.speed);
        EXPECT_NEAR(set.GetXUnitsPerHz(), c.factor, 1e-12) << c.code;
    }
    CHarmFamilies set;
    set.SetUnitsNoConvert(2, k220::UnitG, 1, 25);
    EXPECT_TRUE(k220::UnitsEqual(set.GetXUnit(), k220::UnitRpm));
}

TEST(HarmFamilies, SortingByKeyAndTheStoredKey) {
    familytest::ScopedFamilySetup setup;
    CHarmFamilies set;
    // The last argument is the kind. Frequency, amplitude, kind and name each give a different
    // order, so sorting by the wrong field shows in the names.
    std::vector<FamilyRecord> records = {
        MakeFamily(QStringLiteral("Harm 2"), 30, 0.5, 7), MakeFamily(QStringLiteral("Harm 10"), 10, 2.0, 1),
        MakeFamily(QStringLiteral("harm"), 20, 1.0, 5), MakeFamily(QStringLiteral("Harm"), 40, 3.0, 6)};
    // The shares are 10, 9, 8 and 7 in the order of insertion, so an ascending sort by share gives
    // the reverse of that order.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].share = 10.0 - double(i);
    FillSet(set, records);
    const std::vector<QString> original = Names(set);
    const auto names = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* s : list)
            out.push_back(QString::fromLatin1(s));
        return out;
    };

    // Keys outside the table: neither order nor key change.
    set.SortBy(2, 0);
    const std::vector<QString> byFrequencyDown = Names(set);
    EXPECT_EQ(byFrequencyDown, names({"Harm", "Harm 2", "harm", "Harm 10"}));
    // The refused calls ask for ascending while descending is stored, so a call that kept the
    // direction before checking the key would be noticed.
    for (int key : {0, 3, 7, -1}) {
        set.SortBy(key, 1);
        EXPECT_EQ(Names(set), byFrequencyDown) << key;
        EXPECT_EQ(set.GetSortKey(), 2) << key;
        EXPECT_EQ(set.IsSortAscending(), 0) << key;
    }

    // Code units, a prefix first: "Harm 10" before "Harm 2", upper case before lower.
    set.SortByName(1);
    EXPECT_EQ(Names(set), names({"Harm", "Harm 10", "Harm 2", "harm"}));
    set.SortByName(0);
    EXPECT_EQ(Names(set), names({"harm", "Harm 2", "Harm 10", "Harm"}));
    set.SortByKind(1);
    EXPECT_EQ(Names(set), names({"Harm 10", "harm", "Harm", "Harm 2"}));
    set.SortByShare(1);
    EXPECT_EQ(Names(set), names({"Harm", "harm", "Harm 10", "Harm 2"}));
    set.SortByFrequency(1);
    EXPECT_EQ(Names(set), names({"Harm 10", "harm", "Harm 2", "Harm"}));

    // Resort repeats amplitude descending after the records changed.
    set.SortByAmplitude(0);
    EXPECT_EQ(Names(set), names({"Harm", "Harm 10", "harm", "Harm 2"}));
    // The record at index 3 is "Harm 2" with 0.5. Writing through At does not move it; only Resort
    // brings it to the front with 9.0.
    set.At(3).amplitude = 9.0;
    set.Resort();
    EXPECT_EQ(Names(set), names({"Harm 2", "Harm", "Harm 10", "harm"}));
    EXPECT_EQ(set.GetSortKey(), 5);

    // Numbers count from 1 in the current order, so "Harm 2", now at index 0, gets number 1.
    set.Renumber();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set.At(i).number, i + 1);
}

TEST(HarmFamilies, IndexBoundsRemovalAndHighlights) {
    familytest::ScopedFamilySetup setup;
    CHarmFamilies set;
    FillThree(set);
    // With three records, 3 is the first index past the end. The access through a const set is
    // checked in the same way.
    EXPECT_THROW(set.At(3), std::out_of_range);
    EXPECT_THROW(set.At(-1), std::out_of_range);
    EXPECT_THROW(std::as_const(set).At(3), std::out_of_range);
    set.At(0).highlighted = 1;
    set.At(2).highlighted = 1;
    set.ClearHighlights();
    for (const FamilyRecord& r : set.GetFamilies())
        EXPECT_EQ(r.highlighted, 0);
    // Removing from the back leaves the lower indices as they were: after C is gone, index 0 is
    // still A, and removing it leaves B.
    set.RemoveAt(2);
    ASSERT_EQ(set.GetCount(), 2u);
    set.RemoveAt(0);
    ASSERT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.At(0).name, QStringLiteral("B"));
    // Clear drops the families only. The peaks belong to the spectrum and stay, as do the units.
    const size_t peaks = set.GetPeaks().size();
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_EQ(set.GetPeaks().size(), peaks);
    EXPECT_EQ(set.GetXUnitCode(), 1);
}

TEST(HarmFamilies, ErrorTexts) {
    EXPECT_EQ(GetFamilyErrorText(Family::FamErr_Undef), QStringLiteral("Undefined error"));
    EXPECT_EQ(GetFamilyErrorText(Family::FamErr_OK), QStringLiteral("Everything is alright"));
    EXPECT_EQ(GetFamilyErrorText(Family::FamErr_NoPeak),
              QStringLiteral("Peak is not on specified frequency"));
    EXPECT_EQ(GetFamilyErrorText(Family::FamErr_UNoisTh),
              QStringLiteral("Peak amplitude is under noise threshold"));
    EXPECT_EQ(GetFamilyErrorText(Family::FamErr_AlrdExs),
              QStringLiteral("Peak is already included in another family"));
    // Values on either side of the enum still give a text, so a caller can show the result for any
    // number.
    for (int value : {5, -1})
        EXPECT_EQ(GetFamilyErrorText(value), QStringLiteral("Value out of enum Family::eFamilyErrorVal"));
}

TEST(HarmFamilies, CopiesAreDeepAndKeepTheirOwnThreshold) {
    familytest::ScopedFamilySetup setup;
    CHarmFamilies set;
    FillThree(set);
    set.SortByAmplitude(0);
    // 0.75 differs from the computed floor of 0.1, so the checks below can tell a kept threshold
    // from a computed one.
    set.SetNoiseThreshold(0.75);

    // Into itself: unchanged.
    set.CopyFrom(set);
    ASSERT_EQ(set.GetCount(), 3u);
    EXPECT_EQ(set.GetLineCount(), 400);
    double threshold = 0;
    ASSERT_TRUE(set.GetNoiseThreshold(&threshold));
    EXPECT_EQ(threshold, 0.75);

    // A new copy computes its own threshold from the floors.
    CHarmFamilies copy(set);
    EXPECT_EQ(Names(copy), Names(set));
    EXPECT_EQ(AllFrequencies(copy), AllFrequencies(set));
    EXPECT_EQ(copy.GetSpectrum(), set.GetSpectrum());
    EXPECT_EQ(copy.GetPeaks().size(), set.GetPeaks().size());
    EXPECT_EQ(copy.GetSortKey(), 5);
    EXPECT_EQ(copy.IsSortAscending(), 0);
    EXPECT_FLOAT_EQ(copy.GetTotalRms(), set.GetTotalRms());
    ASSERT_TRUE(copy.GetNoiseThreshold(&threshold));
    // The floor is a float widened to double, about 0.1000000015. The literal 0.1 would be too far
    // off for this comparison.
    EXPECT_DOUBLE_EQ(threshold, double(0.1f));

    // An assigned-to set keeps its cache; the records are its own.
    CHarmFamilies other;
    other.SetNoiseThreshold(0.3);
    other = set;
    ASSERT_TRUE(other.GetNoiseThreshold(&threshold));
    // Assignment differs from copy construction here: the result is neither the source's 0.75 nor
    // the computed 0.1.
    EXPECT_EQ(threshold, 0.3);
    // Sorted by amplitude, index 0 is C with its line at 90 Hz. If the lists were shared, set
    // would lose that line as well and no longer match copy.
    other.At(0).lines.clear();
    other.At(0).name = QStringLiteral("changed");
    EXPECT_NE(set.At(0).name, QStringLiteral("changed"));
    EXPECT_EQ(AllFrequencies(copy), AllFrequencies(set));
}

} // namespace
