/*
 * Compares the text MakeMeasurementName writes for a node with names worked out by hand. Def fills
 * in a definition at the byte offsets of its data type, Name passes it through the function with a
 * zeroed buffer, and the tests check the resulting string. One table goes through the data types
 * at full capacity; the other tests take a type that wraps another, a name without its number,
 * nodes that are not measurements, and buffers that are too small. Static is the shared example,
 * so its 36-character name comes back in several tests.
 */
#include "analyser/MeasurementNames.h"

#include "analyser/MeasSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace k220;

namespace {

// A measurement definition written field by field at the offsets of its data type, over an
// image that is otherwise zero.
struct Def {
    // An offset has a meaning only together with the data type: offset 24 is the lower band limit
    // for type 1 but the first channel for type 3. Read each chain of calls beside the type given
    // to the constructor.
    MeasDefinition definition;

    // Fields that a case leaves out stay zero and can still show in the name: the case with the
    // unknown octave code sets no channel and is named ch:1.
    explicit Def(int32_t type) {
        definition.SetSizeStamp(MeasDefinitionSize);
        definition.SetDataType(type);
    }
    // The chain yields an lvalue reference even when it starts from a temporary. The table copies
    // it into its entry within the same full expression, before the temporary ends; a reference
    // kept beyond that would dangle.
    template <typename T> Def& Set(uint32_t offset, T value) {
        definition.Set(offset, value);
        return *this;
    }
    Def& U8(uint32_t o, uint8_t v) { return Set(o, v); }
    Def& I32(uint32_t o, int32_t v) { return Set(o, v); }
    Def& U32(uint32_t o, uint32_t v) { return Set(o, v); }
    Def& F32(uint32_t o, float v) { return Set(o, v); }
    Def& F64(uint32_t o, double v) { return Set(o, v); }
    Def& Unit(uint32_t o, const PhysicalUnit& u) { return Set(o, u); }
};

// The capacity is what the function is told, not the size of the array, so small limits can be
// tried without smaller buffers; it must stay at or below 256. Because the buffer starts zeroed, a
// call that writes nothing comes back as an empty string.
std::string Name(const Def& d, uint32_t number = 12, bool withNumber = true, uint32_t capacity = 256) {
    char buffer[256] = {};
    MakeMeasurementName(Measurement, number, d.definition, buffer, capacity, withNumber);
    return buffer;
}

// The static measurement of the worked names.
Def Static() {
    // Channel 0 at offset 32 becomes ch:1, the floats at 24 and 100 become B:10-1000 and the count
    // at 36 becomes NS:4096. The chain ends in a Def&, so without std::move the return value would
    // be copied.
    return std::move(Def(1).U8(32, 0).F32(24, 10).F32(100, 1000).I32(36, 4096).Unit(44, UnitMmPerS));
}

} // namespace

TEST(MeasurementNames, EveryDataType) {
    struct Case {
        const char* what;
        Def def;
        const char* name;
    };
    // mm stands for the velocity unit mm/s here, not for a length; um is the length.
    const PhysicalUnit mm = UnitMmPerS, um = UnitMicrometre, g = UnitG;
    // Channels are stored from zero and named from one, so a 2 at offset 28 gives ch:3. A 1 in the
    // revolutions byte (offset 80, 76 or 72, by type) turns NS into R, with the count read from
    // the same field. Type 10 shows its unit when the frequency at 88 is zero, but f:24.5 in its
    // place otherwise. Types 34 and 35 take an inner type from offset 384 and read that type's
    // fields from the same definition, so 34 over 4 ends in a spectrum name. Types without a text
    // keep just the number.
    const Case cases[] = {
        {"static", Static(), "012_stat_ch:1_B:10-1000_NS:4096_mm/s"},
        {"static by revolutions", Static().U8(80, 1).I32(36, 16), "012_stat_ch:1_B:10-1000_R:16_mm/s"},
        {"time", Def(2).U8(28, 1).F32(20, 2).F32(88, 500).I32(32, 1024).Unit(40, g),
         "012_time_ch:2_B:2-500_NS:1024_g"},
        {"time by revolutions", Def(2).U8(28, 1).F32(20, 2).F32(88, 500).I32(32, 8).U8(76, 1).Unit(40, g),
         "012_time_ch:2_B:2-500_R:8_g"},
        {"orbit", Def(3).U8(24, 0).U8(25, 1).F32(88, 1000).I32(28, 2048).Unit(36, um),
         "012_orbit_ch:1;2_B:1000_NS:2048_um"},
        {"orbit by revolutions", Def(3).U8(24, 0).U8(25, 1).F32(88, 1000).I32(28, 4).U8(72, 1).Unit(36, um),
         "012_orbit_ch:1;2_B:1000_R:4_um"},
        {"spectrum in micrometres", Def(4).U8(28, 2).F32(20, 0).F32(24, 1000).I32(32, 800).Unit(60, um),
         "012_spec_ch:3_B:0-1000_L:800_um"},
        {"two-channel spectrum",
         Def(5).U8(28, 0).U8(109, 3).F32(20, 5).F32(24, 200).I32(32, 400).Unit(60, mm),
         "012_spec2_ch:1;4_B:5-200_L:400_mm/s"},
        {"speed", Def(6).U8(20, 4).Unit(24, UnitRpm), "012_speed_ch:5_RPM"},
        {"sampled time", Def(7).U8(28, 0).F32(24, 25600).I32(32, 65536).Unit(36, g),
         "012_vornic_ch:1_FS:25600_NS:65536_g"},
        {"two-channel sampled time",
         Def(8).U8(28, 0).U8(29, 1).F32(24, 51200).I32(32, 1024).Unit(36, UnitVolt),
         "012_vornic2_ch:1;2_FS:51200_NS:1024_V"},
        {"order analysis", Def(9).U8(24, 1).Unit(36, mm), "012_orda_ch:2_mm/s"},
        {"amplitude and phase at speed", Def(10).U8(24, 0).F64(88, 0).Unit(28, mm), "012_aps_ch:1_mm/s"},
        {"amplitude and phase at a frequency", Def(10).U8(24, 0).F64(88, 24.5).Unit(28, mm),
         "012_aps_ch:1_f:24.5"},
        {"frequency response", Def(11).U8(20, 0).U8(21, 1).F32(24, 1600).I32(28, 3200),
         "012_fresp_ch:1;2_B:1600_L:3200"},
        {"envelope static", Def(12).U8(32, 1).F32(24, 500).F32(28, 10000).I32(36, 8192).Unit(40, g),
         "012_estat_ch:2_B:500-10000_NS:8192_g"},
        {"envelope spectrum", Def(13).U8(36, 0).F32(20, 500).F32(24, 2000).I32(40, 1600).Unit(64, g),
         "012_espec_ch:1_B:500-2000_L:1600_g"},
        {"envelope time", Def(14).U8(28, 0).F32(20, 1000).F32(24, 4000).I32(32, 4096).Unit(36, g),
         "012_etime_ch:1_B:1000-4000_NS:4096_g"},
        {"dc in degrees Celsius", Def(15).U8(20, 2).Unit(24, UnitCelsius), "012_dc_ch:3_oC"},
        {"centerline", Def(16).U8(20, 0).U8(21, 1).Unit(24, um), "012_centerline_ch:1;2_um"},
        {"smax", Def(17).U8(24, 0).U8(25, 1).F32(96, 1000).I32(28, 1024).Unit(36, um),
         "012_smax_ch:1;2_B:1000_NS:1024_um"},
        {"smax by revolutions", Def(17).U8(24, 0).U8(25, 1).F32(96, 1000).I32(28, 8).U8(72, 1).Unit(36, um),
         "012_smax_ch:1;2_B:1000_R:8_um"},
        {"binary", Def(18).U8(20, 7), "012_binary_ch:8"},
        {"octave", Def(19).U8(20, 0).I32(24, 1).Unit(44, UnitPascal), "012_octave_1/3_ch:1_Pa"},
        {"level", Def(20).U8(20, 0).I32(24, 3).Unit(44, UnitPascal), "012_L_1/24_ch:1_Pa"},
        {"level 21", Def(21).U8(20, 1).I32(24, 2).Unit(44, UnitPascal), "012_L_1/12_ch:2_Pa"},
        {"level of an unknown octave code", Def(20).I32(24, 9).Unit(44, UnitPascal), "012_L_1/1_ch:1_Pa"},
        {"cepstrum", Def(22).U8(28, 0).F32(20, 0).F32(24, 500).I32(32, 400).Unit(60, mm),
         "012_ceps_ch:1_B:0-500_L:400_mm/s"},
        {"delvan", Def(23).U8(20, 0), "012_delvan_ch:1"},
        {"phase shift at a frequency", Def(24).U8(20, 0).U8(21, 1).F32(36, 50), "012_phaseshift_ch:1;2_f:50"},
        {"phase shift at speed", Def(24).U8(20, 0).U8(21, 1), "012_phaseshift_ch:1;2_f:speed"},
        {"record", Def(25), "012_record"},
        {"26", Def(26).U8(20, 1), "012_"},
        {"ultrasound", Def(27), "012_ultrasound"},
        {"filtered orbit", Def(28).U8(20, 0).U8(21, 1).Unit(32, um), "012_forbit_ch:1,2_um"},
        {"order spectrum", Def(29).U8(20, 0).Unit(24, mm), "012_ordspec_ch:1_mm/s"},
        {"30", Def(30), "012_"},
        {"31", Def(31), "012_"},
        {"motor current", Def(32).U8(21, 1), "012_"},
        {"complex smax", Def(33).U8(24, 0).U8(25, 1).F32(96, 1000).I32(28, 1024).Unit(36, um),
         "012_complex_smax_ch:1;2_B:1000_NS:1024_um"},
        {"density over a spectrum",
         Def(34).I32(384, 4).U32(392, 60).U32(396, 10).U32(400, 3).U8(28, 0).F32(24, 1000).I32(32, 800).Unit(
             60, mm),
         "012_density_d:60sec_i:10_bpi:3_spec_ch:1_B:0-1000_L:800_mm/s"},
        {"min/max over a static value",
         Def(35).I32(384, 1).U32(392, 3600).U8(32, 0).F32(24, 10).F32(100, 1000).I32(36, 4096).Unit(44, um),
         "012_minmax_d:3600sec_stat_ch:1_B:10-1000_NS:4096_um"},
        {"36", Def(36), "012_"},
        {"46", Def(46), "012_"},
        {"sampled envelope time", Def(47).U8(28, 0).F32(20, 2).F32(24, 25600).I32(32, 16384).Unit(36, g),
         "012_vornic_etime_ch:1_Bmin:2_FS:25600_NS:16384_g"},
        {"sampled spectrum", Def(48).U8(28, 0).F32(20, 2).F32(24, 25600).I32(68, 3200).Unit(32, g),
         "012_vornic_spec_ch:1_Bmin:2_FS:25600_L:3200_g"},
        {"sampled envelope spectrum", Def(49).U8(28, 1).F32(20, 2).F32(24, 25600).I32(68, 3200).Unit(32, g),
         "012_vornic_espec_ch:2_Bmin:2_FS:25600_L:3200_g"},
        {"sampled static", Def(50).U8(28, 0).F32(20, 2).F32(24, 25600).I32(32, 16384).Unit(36, g),
         "012_vornic_stat_ch:1_Bmin:2_FS:25600_NS:16384_g"},
        {"sampled envelope static", Def(51).U8(28, 0).F32(20, 2).F32(24, 25600).I32(32, 16384).Unit(36, g),
         "012_vornic_estat_ch:1_Bmin:2_FS:25600_NS:16384_g"},
        {"ryvel point", Def(52).U8(20, 1), "012_ryvelpoint_ch:2"},
        {"vfd bearing", Def(53).U8(28, 0).F32(20, 500).F32(24, 10000).Unit(32, g),
         "012_vfd_bearing_ch:1_B:500-10000_g"},
        {"vfd bearing spectrum", Def(54).U8(28, 0).F32(20, 0).F32(24, 1000).I32(32, 800).Unit(60, mm),
         "012_vfd_bearing_spec_ch:1_B:0-1000_L:800_mm/s"},
        {"55", Def(55).U8(28, 1), "012_"},
        {"0", Def(0), "012_"},
        {"negative", Def(-1), "012_"},
        {"beyond", Def(1000), "012_"},
    };
    // All entries share one assertion, so the label is what tells a failing data type from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.def), c.name) << c.what;
    // Three digits are a minimum width, not a limit: 5 is padded to 005, while 123456 is written
    // whole.
    EXPECT_EQ(Name(Def(30), 5), "005_");
    EXPECT_EQ(Name(Static(), 123456), "123456_stat_ch:1_B:10-1000_NS:4096_mm/s");
}

// An inner type that is itself 34 or 35 is not followed, whether it repeats the outer type or is
// the other of the two. The name then stops after the outer prefix.
TEST(MeasurementNames, DensityOrMinMaxOverItselfWritesOnlyItsPrefix) {
    // Each once recursed without end.
    EXPECT_EQ(Name(Def(34).I32(384, 34).U32(392, 60).U32(396, 10).U32(400, 3)),
              "012_density_d:60sec_i:10_bpi:3_");
    EXPECT_EQ(Name(Def(34).I32(384, 35).U32(392, 60).U32(396, 10).U32(400, 3)),
              "012_density_d:60sec_i:10_bpi:3_");
    EXPECT_EQ(Name(Def(35).I32(384, 35).U32(392, 60)), "012_minmax_d:60sec_");
    // After the four characters of the number, 12 of the 16 bytes remain. The prefix
    // minmax_d:60sec_ has 15 characters, so it is dropped whole rather than cut.
    EXPECT_EQ(Name(Def(35).I32(384, 34).U32(392, 60), 12, true, 16), "012_") << "and with no room left";
    // Leaving out the number leaves out the density prefix too, and the inner type is not
    // followed, so no text remains.
    EXPECT_EQ(Name(Def(34).I32(384, 34), 12, false), "");
}

// Without the number, the density prefix goes as well and the inner measurement's name is all that
// is left. A type that wraps nothing therefore gives an empty name, not its own name without
// digits.
TEST(MeasurementNames, WithoutTheNumberTheInnerTypeIsNamed) {
    const Def density = std::move(
        Def(34).I32(384, 4).U32(392, 60).U32(396, 10).U32(400, 3).U8(28, 0).F32(24, 1000).I32(32, 800).Unit(
            60, UnitMmPerS));
    EXPECT_EQ(Name(density, 12, false), "spec_ch:1_B:0-1000_L:800_mm/s");
    EXPECT_EQ(Name(Static(), 12, false), "") << "a plain measurement has no inner type";
}

// For these kinds the name is the padded number and a fixed word, and the definition plays no
// part. A kind the function does not know must leave the buffer as it was.
TEST(MeasurementNames, OtherNodeKinds) {
    const Def none(0);
    struct Case {
        uint32_t kind;
        uint32_t number;
        const char* name;
    };
    const Case cases[] = {
        {Root, 1, "001_root"}, {Machine, 7, "007_machine"}, {MeasPoint, 4321, "4321_measplace"},
        {5, 7, "unchanged"},   {4, 7, "unchanged"},         {0xFFFFFFFF, 7, "unchanged"},
    };
    for (const Case& c : cases) {
        // The buffer holds text beforehand so that an untouched buffer can be told from one set to
        // an empty string.
        char buffer[256] = "unchanged";
        MakeMeasurementName(c.kind, c.number, none.definition, buffer, sizeof buffer, true);
        EXPECT_STREQ(buffer, c.name) << c.kind;
    }
}

// This overload takes the kind, the number and the definition from the node itself. One buffer
// serves all three calls, so the last and shorter name also shows that the text is terminated
// anew.
TEST(MeasurementNames, OfASetupNode) {
    MeasSetup setup;
    InitMeasurementNode(setup);
    setup.number = 12;
    setup.body.measurement.params = Static().definition;
    char buffer[256] = {};
    MakeMeasurementName(setup, buffer, sizeof buffer, true);
    EXPECT_STREQ(buffer, "012_stat_ch:1_B:10-1000_NS:4096_mm/s");

    // The default definition is the overall value of 10 to 1000 Hz over 4096 samples in mm/s.
    InitMeasurementNode(setup);
    setup.number = 3;
    MakeMeasurementName(setup, buffer, sizeof buffer, true);
    EXPECT_STREQ(buffer, "003_stat_ch:1_B:10-1000_NS:4096_mm/s");

    // The measurement definition is still in the node, yet the kind alone decides that the name is
    // 007_machine.
    setup.body.kind = Machine;
    setup.number = 7;
    MakeMeasurementName(setup, buffer, sizeof buffer, true);
    EXPECT_STREQ(buffer, "007_machine");
}

// The number and the rest of the name are fitted separately, and each needs its length plus two
// bytes. The number 012_ has 4 characters and needs 6, so 5 is too few and 8 is enough. The rest
// has 32 characters and needs 34 after those 4: a capacity of 38 holds the whole name, while 37
// keeps just the number.
TEST(MeasurementNames, APieceThatDoesNotFitIsLeftEmpty) {
    EXPECT_EQ(Name(Static(), 12, true, 8), "012_");
    EXPECT_EQ(Name(Static(), 12, true, 5), "") << "the number needs six bytes";
    EXPECT_EQ(Name(Static(), 12, true, 38), "012_stat_ch:1_B:10-1000_NS:4096_mm/s");
    EXPECT_EQ(Name(Static(), 12, true, 37), "012_");
    // With a capacity of 0 not even a terminator may be written, so the old text has to survive.
    char buffer[4] = "abc";
    MakeMeasurementName(Measurement, 12, Static().definition, buffer, 0, true);
    EXPECT_STREQ(buffer, "abc") << "no capacity, nothing written";
}

// Codes 0 to 3 select 1, 3, 12 and 24 as the denominator of the octave fraction. Codes on either
// side of that range, such as -1 and 4, fall back to 1, a whole octave.
TEST(MeasurementNames, OctaveFractions) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 3}, {2, 12}, {3, 24}, {4, 1}, {-1, 1}};
    for (const auto& [code, fraction] : cases)
        EXPECT_EQ(OctaveFraction(code), fraction) << code;
}
