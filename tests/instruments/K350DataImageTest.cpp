// The collector's data image read into the route and the off-route analyser; the images are
// written by the tests' own writer.
#include "instruments/k350/K350DataImage.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Route.h"

#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "tests/instruments/support/K350Images.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

using k350test::DataImageWriter;

namespace {

// Builds a value word: the low 14 bits hold the number without its decimal point, the top two bits
// hold 3 minus the decimals. Word(45, 1) is (2 << 14) | 45 = 0x802D and reads as 4.5. The mantissa
// must stay below 16384, or it would run into the decimals.
constexpr uint16_t Word(int mantissa, int decimals) {
    return static_cast<uint16_t>(((3 - decimals) << 14) | mantissa);
}

// Finds the point's active measurement of that type, or null. Types are compared by address, so
// this relies on one shared object for each type.
CK350Meas* Active(CK350MeasPoint& point, const char* className) {
    for (const auto& m : point.active)
        if (&m->Type() == FindK350MeasType(className))
            return m.get();
    return nullptr;
}

// Joins the two halves of a file time into one 64-bit number that can be compared.
uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The instrument stands first because the analyser and the route are built with a pointer to it.
// The route stays empty, so the values read go to points of the analyser.
struct Reading {
    CK350Instrument instrument;
    CK350Analyser analyser{&instrument};
    CK350Route route{&instrument, true, QStringLiteral("R")};
    bool Read(const DataImageWriter& writer) {
        const std::vector<uint8_t> image = writer.Image();
        return ReadDataImage(&route, analyser, image.data(), image.size());
    }
    // Looks among the analyser's points only; null means that the image gave nothing for this
    // index.
    CK350MeasPoint* Point(int index) {
        for (const auto& p : analyser.points)
            if (p->dbItemId == index)
                return p.get();
        return nullptr;
    }
};

} // namespace

TEST(K350DataImage, OverallValuesLandInTheirPoints) {
    DataImageWriter writer;
    writer.Value(3, 0, 0x01, 0, Word(45, 1), {});
    writer.Value(3, 0, 0x01, 0, Word(50, 1), {2026, 3, 14, 10, 21, 0});
    writer.Value(3, 0, 0x01, 0, Word(99, 0), {}, -1, true); // wrong checksum
    writer.Value(0, 7, 0x04, 42, Word(655, 1), {});       // temperature, any code
    // The word 0x0FFF is expected to read as 0.0 further down and not as a number made from its
    // mantissa, 4095.
    writer.Value(0, 0, 0x01, 0, 0x0FFF, {2026, 1, 2, 3, 4, 5});
    writer.Value(0, 0, 0x01, 0, Word(10, 0), {}, 0x1F); // an id no route point has
    Reading r;
    ASSERT_TRUE(r.Read(writer));
    CK350MeasPoint* three = r.Point(3);
    ASSERT_NE(three, nullptr);
    // Names count from 1, so index 3 becomes "Point_4". A point found by its route id keeps the id
    // in decimal instead: 0x1F becomes "route_point_31".
    EXPECT_EQ(three->GetName(), QStringLiteral("Point_4"));
    CK350Meas* vel = Active(*three, "CK350StatMeas_Vel_RMS");
    ASSERT_NE(vel, nullptr);
    // Two of the three records for this point are kept, in the order of the image; the one with
    // the wrong checksum leaves no trace.
    ASSERT_EQ(vel->values.size(), 2u);
    const auto& first = static_cast<const CK350StaticValue&>(*vel->values[0]);
    EXPECT_NEAR(first.value, 4.5, 1e-6);
    // DBL_MAX stands for no speed, since no speed record came with this value.
    EXPECT_EQ(first.speed, DBL_MAX);
    EXPECT_TRUE(k220::UnitsEqual(first.unit, k220::UnitMmPerS));
    SYSTEMTIME st;
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 14;
    st.wHour = 10;
    st.wMinute = 20;
    st.wSecond = 30;
    // The first value was written with the default stamp, which is 10:20:30 of the same day as the
    // second value.
    EXPECT_EQ(Ticks(first.time), SystemTimeToFileTimeValue(st));
    CK350MeasPoint* zero = r.Point(0);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(Active(*zero, "CK350StatMeas_Temp"), nullptr);
    EXPECT_NEAR(static_cast<const CK350StaticValue&>(*Active(*zero, "CK350StatMeas_Temp")->values[0]).value, 65.5,
                1e-5);
    EXPECT_EQ(static_cast<const CK350StaticValue&>(*Active(*zero, "CK350StatMeas_Vel_RMS")->values[0]).value, 0.0);
    CK350MeasPoint* lost = r.Point(0x1F);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetName(), QStringLiteral("route_point_31"));
}

TEST(K350DataImage, SpeedRecordsSetTheSpeedOfValuesOfTheSameMillisecond) {
    DataImageWriter writer;
    const DataImageWriter::Stamp at{}, other{2026, 3, 14, 10, 20, 31};
    CK350Instrument instrument;
    CK350Route route(&instrument, true, QStringLiteral("R"));
    auto machine = std::make_unique<CK350Machine>(&instrument);
    // The machine takes ownership in points. The raw pointer stays usable after the machine moves
    // into the route, because the point itself does not move.
    auto* point = new CK350MeasPoint(QStringLiteral("P"), machine.get(), INSTRUMENT_K350);
    point->dbItemId = 0x42;
    machine->points.emplace_back(point);
    route.machines.push_back(std::move(machine));
    writer.Value(0, 0, 0x01, 0, Word(45, 1), at, 0x42);
    // Same point, but stamped one second later than the speed records.
    writer.Value(0, 0, 0x01, 0, Word(46, 1), other, 0x42);
    // Three speeds with one stamp: 0, then 500, then 250 with one decimal. The last one wins, so
    // the value of that moment gets 25.0.
    writer.Value(0, 6, 0x06, 0, Word(0, 0), at, 0x42);
    writer.Value(0, 6, 0x06, 0, Word(500, 0), at, 0x42);
    writer.Value(0, 6, 0x06, 0, Word(250, 1), at, 0x42);
    CK350Analyser analyser(&instrument);
    const std::vector<uint8_t> image = writer.Image();
    ASSERT_TRUE(ReadDataImage(&route, analyser, image.data(), image.size()));
    CK350Meas* vel = Active(*point, "CK350StatMeas_Vel_RMS");
    ASSERT_NE(vel, nullptr);
    ASSERT_EQ(vel->values.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<const CK350StaticValue&>(*vel->values[0]).speed, 25.0);
    EXPECT_EQ(static_cast<const CK350StaticValue&>(*vel->values[1]).speed, DBL_MAX);
    EXPECT_EQ(Active(*point, "CK350StatMeas_Speed"), nullptr); // speed records give no values
    // The id 0x42 belongs to a point of the route, so nothing is left for the analyser.
    EXPECT_TRUE(analyser.points.empty());
}

TEST(K350DataImage, ATimeSignalGivesItsSpectrumToo) {
    std::vector<int16_t> samples(1024);
    // A sine of 50 Hz sampled 2560 times a second: 1024 samples hold exactly 1024 * 50 / 2560 = 20
    // periods.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(1000.0 * std::sin(2 * M_PI * 50.0 * double(i) / 2560.0));
    // The spacing in milliseconds, 0.390625.
    const float dt = 1000.0f / 2560.0f;
    DataImageWriter writer;
    // Acceleration in g (unit 3), signal 2, code 4: Acc_Time and Acc_FFT.
    writer.Dynamic(1, 2, 0x03, 4, {}, 8, 0.001f, samples, dt);
    Reading r;
    ASSERT_TRUE(r.Read(writer));
    CK350MeasPoint* point = r.Point(1);
    ASSERT_NE(point, nullptr);
    CK350Meas* time = Active(*point, "CK350TimeMeas_Acc_Time");
    CK350Meas* fft = Active(*point, "CK350SpecMeas_Acc_FFT");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(fft, nullptr);
    const auto& signal = static_cast<const CK350TimeValue&>(*time->values[0]);
    ASSERT_EQ(signal.samples.size(), 1024u);
    EXPECT_FLOAT_EQ(signal.samples[100].value, float(samples[100]) * 0.001f);
    // A dynamic value marks a missing speed with FLT_MAX, where a static value uses DBL_MAX.
    EXPECT_EQ(signal.speed, FLT_MAX);
    const auto& spectrum = static_cast<const CK350SpecValue&>(*fft->values[0]);
    // Scaled in float just as the samples checked above, so the spectrum can be compared for exact
    // equality and not only within a tolerance.
    std::vector<float> scaled(1024);
    for (size_t i = 0; i < scaled.size(); ++i)
        scaled[i] = float(samples[i]) * 0.001f;
    float* lines = nullptr;
    int count = 0;
    double spacing = 0;
    // 1000 / 0.390625 gives 2560 samples a second, and 2560 / 1024 a line spacing of 2.5 Hz.
    const double fs = std::floor(1000.0 / dt);
    ASSERT_TRUE(ComputeAmplitudeSpectrum(scaled.data(), 1024, fs, true, 1, lines, count, spacing));
    // The lines run from 0 to 400 * 2.5 = 1000 Hz, both ends included.
    EXPECT_EQ(count, 401);
    ASSERT_EQ(spectrum.lines.size(), 401u);
    EXPECT_FLOAT_EQ(spectrum.df, float(fs / 1024.0));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(spectrum.lines[i].amplitude, lines[i]);
    // The function allocates the lines and leaves them to the caller, who releases them with free.
    std::free(lines);
}

TEST(K350DataImage, DamagedAndIncompleteMeasurementsAreSkipped) {
    // A second first header before the samples are complete: the first one stays.
    DataImageWriter interleaved;
    std::vector<uint8_t> image;
    {
        // Build by hand: 0x81 (point 2), 0x81 (point 5), second header, 2 sample records.
        DataImageWriter a;
        // The 32 words fill 64 bytes, that is two sample records. In this image the records are 32
        // bytes long and the first one is the page header, so the first header lies at byte 32,
        // the second at 64 and the samples from 96.
        a.Dynamic(2, 2, 0x03, 4, {}, 9, 1.0f, std::vector<int16_t>(32, 100), 2.5f);
        DataImageWriter b;
        b.Dynamic(5, 2, 0x03, 4, {}, 9, 1.0f, {}, 2.5f);
        const std::vector<uint8_t> ai = a.Image(), bi = b.Image();
        interleaved.Raw(0x81, std::vector<uint8_t>(ai.begin() + 32, ai.begin() + 64));
        // The header of point 5 arrives while point 2 still waits for its samples. It must be
        // dropped without disturbing the open measurement.
        interleaved.Raw(0x81, std::vector<uint8_t>(bi.begin() + 32, bi.begin() + 64));
        for (int rec = 2; rec <= 4; ++rec)
            interleaved.Raw(0xC1, std::vector<uint8_t>(ai.begin() + 32 * rec, ai.begin() + 32 * rec + 32));
    }
    Reading r;
    ASSERT_TRUE(r.Read(interleaved));
    ASSERT_NE(r.Point(2), nullptr);
    EXPECT_EQ(r.Point(5), nullptr);
    CK350Meas* fft = Active(*r.Point(2), "CK350SpecMeas_Acc_FFT");
    ASSERT_NE(fft, nullptr);
    const auto& spectrum = static_cast<const CK350SpecValue&>(*fft->values[0]);
    ASSERT_EQ(spectrum.lines.size(), 32u);
    // The amplitudes are stored divided by the square root of 2: the raw 100 with factor 1 gives
    // about 70.71.
    EXPECT_FLOAT_EQ(spectrum.lines[0].amplitude, float(100.0 / std::sqrt(2.0)));

    // A page header that claims 255 records is read as 16, and a signal without spacing keeps
    // its samples but gives no spectrum.
    DataImageWriter flat;
    flat.Dynamic(7, 2, 0x03, 4, {}, 8, 1.0f, std::vector<int16_t>(16, 5), 0.0f);
    std::vector<uint8_t> bad = flat.Image();
    bad[6] = 255;
    Reading s;
    ASSERT_TRUE(ReadDataImage(&s.route, s.analyser, bad.data(), bad.size()));
    ASSERT_NE(s.Point(7), nullptr);
    ASSERT_NE(Active(*s.Point(7), "CK350TimeMeas_Acc_Time"), nullptr);
    CK350Meas* derived = Active(*s.Point(7), "CK350SpecMeas_Acc_FFT");
    // Both outcomes are accepted: no spectrum measurement at all, or one without values.
    EXPECT_TRUE(!derived || !derived->HasValues());
    // An empty image is a failure, not a reading without values.
    EXPECT_FALSE(ReadDataImage(&s.route, s.analyser, nullptr, 0));
}

TEST(K350DataImage, TheFaultSourceBlockKeepsItsMinimums) {
    std::vector<uint8_t> w(48, 0);
    auto put = [&](size_t at, float v) { k350test::PutBe32Float(w.data() + at, v); };
    put(8, -300.0f);
    put(12, 1.5f);  // unbalance
    put(16, 2.5f);  // looseness
    put(20, 3.5f);  // misalignment
    put(24, 4.5f);  // other
    put(32, 7.0f);  // machine
    put(36, 8.0f);  // bearing
    put(40, 0.01f); // first reference
    put(44, 0.2f);  // bearing reference
    std::vector<int16_t> words(24);
    // The writer takes 16-bit words, so the bytes are joined in pairs, high byte first: 1.5f
    // begins with 3F C0 and gives the word 0x3FC0.
    for (size_t i = 0; i < 24; ++i)
        words[i] = static_cast<int16_t>((w[2 * i] << 8) | w[2 * i + 1]);
    DataImageWriter writer;
    writer.Dynamic(0, 12, 0x00, 6, {}, 11, 1.0f, words, 0.0f, Word(300, 1), 1);
    Reading r;
    ASSERT_TRUE(r.Read(writer));
    CK350Meas* delvan = Active(*r.Point(0), "CK350DelvanMeas");
    ASSERT_NE(delvan, nullptr);
    const auto& v = static_cast<const CK350DelvanValue&>(*delvan->values[0]);
    EXPECT_EQ(v.result.machine, 7.0);
    EXPECT_EQ(v.result.bearing, 8.0);
    // The block holds 0.01 for this reference, which is raised to the minimum of 0.15. The bearing
    // reference of 0.2 is kept as it is.
    EXPECT_EQ(v.result.secondRef, 0.15);
    EXPECT_FLOAT_EQ(float(v.result.bearingRef), 0.2f);
    EXPECT_EQ(v.result.unbalance, 1.5);
    EXPECT_EQ(v.result.looseness, 2.5);
    EXPECT_EQ(v.result.misalignment, 3.5);
    EXPECT_EQ(v.result.other, 4.5);
    EXPECT_EQ(v.auxiliary, DBL_MAX);
    // The speed comes from the value word handed to the writer, Word(300, 1), and not from the
    // block.
    EXPECT_NEAR(v.speed, 30.0, 1e-6);
    EXPECT_DOUBLE_EQ(v.limitLevel, std::sqrt(2.0));
}
