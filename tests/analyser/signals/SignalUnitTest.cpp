/*
 * Covers the unit objects of signals and the axis object that gives each value its abscissa. Units
 * are equal only when class and fields agree, while two axes are the same when start and step
 * agree. Getters for a property that a unit class lacks answer with neutral values, so callers can
 * ask without knowing the class. The default objects are created once and handed out by reference.
 */
#include "analyser/signals/SignalUnit.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace k220;

namespace {

const double SignalUnitNan = std::numeric_limits<double>::quiet_NaN();

// Compares the unit code and the prefix only; the other members of PhysicalUnit play no part.
bool SameUnit(const PhysicalUnit& a, const PhysicalUnit& b) {
    return a.unit == b.unit && a.prefix == b.prefix;
}

} // namespace

TEST(SignalUnit, IsEqualTable) {
    const SignalUnitPtr common = std::make_shared<SignalUnitCommon>(UnitMPerS2);
    const SignalUnitPtr ampl = std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 0, 1.0, 0);
    const SignalUnitPtr frf = std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0);
    // The text in what is printed on failure and tells which row broke.
    struct Case {
        const char* what;
        SignalUnitPtr a;
        SignalUnitPtr b;
        bool equal;
    };
    // IsEqual is called on a, so common and ampl are paired in both orders to catch a check that
    // holds only one way. The reference counts even though the scale kind is 0 in both units, and
    // swapping the two units of a response makes it a different one.
    const Case cases[] = {
        {"common same", common, std::make_shared<SignalUnitCommon>(UnitMPerS2), true},
        {"common other prefix", common, std::make_shared<SignalUnitCommon>(PhysicalUnit{36, 7, 5, {}, 0}),
         false},
        {"common vs ampl", common, ampl, false},
        {"ampl vs common", ampl, common, false},
        {"common vs frf", common, frf, false},
        {"frf vs ampl", frf, ampl, false},
        {"ampl same", ampl, std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 0, 1.0, 0), true},
        {"ampl unit", ampl, std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 0, 1.0, 0), false},
        {"ampl characteristic", ampl, std::make_shared<SignalUnitAmpl>(UnitMPerS2, 1, 0, 1.0, 0), false},
        {"ampl scale", ampl, std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 2, 1.0, 0), false},
        {"ampl reference", ampl, std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 0, 1e-6, 0), false},
        {"ampl option", ampl, std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 0, 1.0, 1), false},
        {"ampl NaN references", std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 2, SignalUnitNan, 0),
         std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 2, SignalUnitNan, 0), false},
        {"frf same", frf, std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0), true},
        {"frf swapped", frf, std::make_shared<SignalUnitFrf>(UnitMPerS2, UnitNewton, 0), false},
        {"frf input", frf, std::make_shared<SignalUnitFrf>(UnitVolt, UnitMPerS2, 0), false},
        {"frf scale", frf, std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->IsEqual(*c.b), c.equal) << c.what;
    // A unit with a NaN reference is not even equal to itself.
    const auto nanRef = std::make_shared<SignalUnitAmpl>(UnitMPerS2, 3, 2, SignalUnitNan, 0);
    // Equality therefore cannot be taken for granted when both sides are the same object.
    EXPECT_FALSE(nanRef->IsEqual(*nanRef));
}

TEST(SignalUnit, Getters) {
    const SignalUnitCommon common(UnitMmPerS);
    EXPECT_TRUE(SameUnit(common.GetUnit(), UnitMmPerS));
    // A common unit has neither an input nor an output side, and the neutral answers are UnitNone,
    // 0 for the codes and 1 for the reference, by which a value can be divided without changing.
    EXPECT_TRUE(SameUnit(common.GetInputUnit(), UnitNone));
    EXPECT_TRUE(SameUnit(common.GetOutputUnit(), UnitNone));
    EXPECT_EQ(common.GetAmplitudeCharacteristic(), 0);
    EXPECT_EQ(common.GetScaleKind(), 0);
    EXPECT_EQ(common.GetReference(), 1.0);
    EXPECT_EQ(common.GetOption(), 0);

    // The arguments after the unit all differ from each other and from the neutral answers, so a
    // getter that returns the wrong member shows up.
    const SignalUnitAmpl ampl(UnitMmPerS, 1, 2, 1e-9, 7);
    EXPECT_TRUE(SameUnit(ampl.GetUnit(), UnitMmPerS));
    EXPECT_TRUE(SameUnit(ampl.GetInputUnit(), UnitNone));
    EXPECT_TRUE(SameUnit(ampl.GetOutputUnit(), UnitNone));
    EXPECT_EQ(ampl.GetAmplitudeCharacteristic(), 1);
    EXPECT_EQ(ampl.GetScaleKind(), 2);
    EXPECT_EQ(ampl.GetReference(), 1e-9);
    EXPECT_EQ(ampl.GetOption(), 7);

    const SignalUnitFrf frf(UnitNewton, UnitMPerS2, 2);
    // For a response GetUnit gives the output unit, here m/s² and not N.
    EXPECT_TRUE(SameUnit(frf.GetUnit(), UnitMPerS2));
    EXPECT_TRUE(SameUnit(frf.GetInputUnit(), UnitNewton));
    EXPECT_TRUE(SameUnit(frf.GetOutputUnit(), UnitMPerS2));
    EXPECT_EQ(frf.GetAmplitudeCharacteristic(), 0);
    EXPECT_EQ(frf.GetScaleKind(), 2);
    // A response stores no reference of its own and reports the neutral 1, even with a scale kind
    // other than 0.
    EXPECT_EQ(frf.GetReference(), 1.0);
    EXPECT_EQ(frf.GetOption(), 0);
}

TEST(SignalUnit, ProgramWideObjects) {
    const SignalUnitPtr& unit = DefaultSignalUnit();
    ASSERT_NE(dynamic_cast<const SignalUnitCommon*>(unit.get()), nullptr);
    EXPECT_EQ(unit->GetUnit().unit, 0);
    EXPECT_EQ(unit->GetUnit().prefix, 4);
    // Repeated calls hand out the same object, so default units can be recognised by pointer.
    EXPECT_EQ(DefaultSignalUnit().get(), unit.get());

    const SignalUnitPtr& degree = DegreeSignalUnit();
    ASSERT_NE(dynamic_cast<const SignalUnitCommon*>(degree.get()), nullptr);
    EXPECT_EQ(degree->GetUnit().unit, 31);
    EXPECT_EQ(degree->GetUnit().prefix, 4);
    // Both have prefix 4; the unit code alone makes them different.
    EXPECT_FALSE(degree->IsEqual(*unit));

    const SignalAbscissaPtr& axis = DefaultSignalAbscissa();
    EXPECT_EQ(axis->start, 0.0);
    // With start 0 and step 1 the abscissa of a value is simply its index.
    EXPECT_EQ(axis->step, 1.0);
    EXPECT_TRUE(axis->name.isEmpty());
    EXPECT_EQ(axis->unit.unit, 0);
    EXPECT_EQ(DefaultSignalAbscissa().get(), axis.get());
}

TEST(SignalAbscissa, KeepsFractionalStartAndStep) {
    // Line spacings and time steps of real measurements are not whole numbers.
    const SignalAbscissaPtr lines = MakeSignalAbscissa(0.125, 0.125, QStringLiteral("f"), UnitHz);
    EXPECT_EQ(lines->start, 0.125);
    EXPECT_EQ(lines->step, 0.125);
    EXPECT_EQ(lines->name, QStringLiteral("f"));
    EXPECT_EQ(lines->unit.unit, UnitHz.unit);
    const SignalAbscissaPtr time = MakeSignalAbscissa(0.0, 0.015, QStringLiteral("t"), UnitMillisecond);
    // 0.015 has no exact binary form, so this holds only while the step stays a double; a detour
    // through float would change it.
    EXPECT_EQ(time->step, 0.015);

    // Only start and step decide whether two axes are the same.
    EXPECT_TRUE(lines->HasSameAxis(*MakeSignalAbscissa(0.125, 0.125)));
    EXPECT_FALSE(lines->HasSameAxis(*MakeSignalAbscissa(0.0, 0.125, QStringLiteral("f"), UnitHz)));
    EXPECT_FALSE(lines->HasSameAxis(*MakeSignalAbscissa(0.125, 0.25, QStringLiteral("f"), UnitHz)));
}
