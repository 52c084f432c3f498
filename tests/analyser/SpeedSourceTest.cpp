/*
 * Checks the stored and JSON forms of the speed source classes, which share a base class and are
 * told apart by a type code. AllClasses supplies a factory and an expected image for each case,
 * and the block and JSON tests run through the same table. Blocks are read through ReadInRecord,
 * because a source is read as a field of an enclosing record. The other tests cover unknown types,
 * short blocks, equality between sources and the limit on how deeply sources may be nested.
 */
#include "AnalyserTestSupport.h"

#include "analyser/SpeedSource.h"
#include "core/JsonUtils.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

using namespace k220;
using namespace analysertest;

namespace {

// The source's block inside an enclosing record block, as the sections hold it.
bool ReadInRecord(const QByteArray& sourceBlock, std::unique_ptr<SpeedSourceParam>& source,
                  int32_t* error = nullptr) {
    // The enclosing block adds a length word of its own: a 12-byte source gives an outer block of
    // 16. An empty sourceBlock gives an outer block of just 4 bytes.
    return ReadAll(
        Bytes().block(sourceBlock).b,
        [&](Stream& s) {
            BlockReader outer;
            // The calls must run in this order, and the && stops at the first failure, so End is
            // not reached after a field that could not be read.
            return outer.Begin(s) && ReadSpeedSourceField(source, outer) && outer.End();
        },
        error);
}

// The factory returns a new object on each call, so a test that changes or moves its source does
// not affect another one. The what text names the case in failure messages.
struct SourceCase {
    const char* what;
    std::function<std::unique_ptr<SpeedSourceParam>()> make;
    QByteArray image;
};

// Type codes 0 to 8 appear in order. Code 6 appears twice, because its block changes length with
// the source nested in it. An image starts with the length, which counts itself, and the type
// code; the fields of the class follow.
std::vector<SourceCase> AllClasses() {
    std::vector<SourceCase> cases;
    cases.push_back({"common", [] { return CreateSpeedSource(0); }, Bytes().u32(8).i32(0).b});
    cases.push_back({"no speed", [] { return CreateSpeedSource(1); }, Bytes().u32(8).i32(1).b});
    cases.push_back({"dc",
                     [] {
                         auto s = std::make_unique<SpeedSourceDcParam>();
                         s->channel = 3;
                         return s;
                     },
                     Bytes().u32(12).i32(2).i32(3).b});
    cases.push_back({"value",
                     [] {
                         auto s = std::make_unique<SpeedSourceValueParam>();
                         s->value = 24.75;
                         return s;
                     },
                     Bytes().u32(16).i32(3).f64(24.75).b});
    cases.push_back({"ac signal",
                     [] {
                         auto s = std::make_unique<SpeedSourceAcSignalParam>();
                         s->channel = 1;
                         return s;
                     },
                     Bytes().u32(12).i32(4).i32(1).b});
    cases.push_back({"spectrum",
                     [] {
                         // maximumSpeed is left alone, so the DBL_MAX in the image checks its
                         // default. The length is 4 + 4 + 4 + 3 x 8 = 36.
                         auto s = std::make_unique<SpeedSourceSpectrumParam>();
                         s->channel = 2;
                         s->minimumSpeed = 5.0;
                         s->minimumPeakRms = 0.125;
                         return s;
                     },
                     Bytes().u32(36).i32(5).i32(2).f64(5.0).f64(DBL_MAX).f64(0.125).b});
    cases.push_back({"line frequency without nested source",
                     [] {
                         // An absent nested source still takes a 4-byte empty block in front of
                         // the coefficient, which gives 4 + 4 + 4 + 8 + 4 + 8 = 32.
                         auto s = std::make_unique<SpeedSourceSpectrumWithLineFreqParam>();
                         s->channel = 1;
                         s->minimumPeakRms = 0.5;
                         s->lineFreqCoef = 2.0;
                         return s;
                     },
                     Bytes().u32(32).i32(6).i32(1).f64(0.5).u32(4).f64(2.0).b});
    cases.push_back({"line frequency with a dc source",
                     [] {
                         auto s = std::make_unique<SpeedSourceSpectrumWithLineFreqParam>();
                         s->channel = 1;
                         s->minimumPeakRms = 0.5;
                         // The nested dc block of 12 bytes stands where the empty block of 4 was,
                         // so the length grows from 32 to 40. The outer source owns the nested
                         // one, hence the move.
                         auto dc = std::make_unique<SpeedSourceDcParam>();
                         dc->channel = 7;
                         s->lineFreqSource = std::move(dc);
                         s->lineFreqCoef = 2.0;
                         return s;
                     },
                     Bytes().u32(40).i32(6).i32(1).f64(0.5).u32(12).i32(2).i32(7).f64(2.0).b});
    cases.push_back({"tacho",
                     [] {
                         auto s = std::make_unique<SpeedSourceTachoParam>();
                         s->board = 3;
                         return s;
                     },
                     Bytes().u32(12).i32(7).i32(3).b});
    cases.push_back({"server",
                     [] {
                         auto s = std::make_unique<SpeedSourceServerParam>();
                         s->id = 42;
                         return s;
                     },
                     Bytes().u32(12).i32(8).i32(42).b});
    return cases;
}

// A chain of line-frequency sources, `levels` sources deep counting the innermost dc source.
QByteArray NestedImage(int levels) {
    QByteArray inner = Bytes().u32(12).i32(2).i32(1).b;
    // The dc source counts as the first level, so the loop starts at 1. Each turn wraps the chain
    // in 28 more bytes: 4 + 4 + 4 + 8 before the inner block and 8 after it. Three levels give 12,
    // then 40, then 68 bytes.
    for (int i = 1; i < levels; ++i)
        inner =
            Bytes().u32(static_cast<uint32_t>(28 + inner.size())).i32(6).i32(0).f64(0).raw(inner).f64(1.0).b;
    return inner;
}

} // namespace

TEST(SpeedSource, BlockOfEveryClass) {
    for (const SourceCase& c : AllClasses()) {
        const std::unique_ptr<SpeedSourceParam> source = c.make();
        // The payload leaves out the length word and the type code, 8 bytes in all; the dc case
        // has a payload of 4 and an image of 12.
        EXPECT_EQ(source->GetPayloadSize() + 8, static_cast<uint32_t>(c.image.size())) << c.what;
        EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteSpeedSourceField(source.get(), s); }), c.image)
            << c.what;
        // The variable starts out with a value source, so the read has to replace what was there
        // and cannot pass by leaving it alone.
        std::unique_ptr<SpeedSourceParam> back = CreateSpeedSource(3);
        ASSERT_TRUE(ReadInRecord(c.image, back)) << c.what;
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->GetType(), source->GetType()) << c.what;
        EXPECT_TRUE(back->Equals(*source)) << c.what;
        // Equals compares content, so this holds for a clone that is a separate object with its
        // own nested source.
        EXPECT_TRUE(source->Clone()->Equals(*source)) << c.what;
    }
    // A null source is written as an empty block, and reading that block must drop the dc source
    // held below and leave null.
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteSpeedSourceField(nullptr, s); }), Bytes().u32(4).b);
    std::unique_ptr<SpeedSourceParam> none = CreateSpeedSource(2);
    ASSERT_TRUE(ReadInRecord(Bytes().u32(4).b, none));
    EXPECT_FALSE(none);
    // An enclosing block that has ended holds no source.
    none = CreateSpeedSource(2);
    ASSERT_TRUE(ReadInRecord(QByteArray(), none));
    EXPECT_FALSE(none);
}

TEST(SpeedSource, UnknownCodesShortBlocksAndEquality) {
    // The codes 9 and -1 lie just outside the known range of 0 to 8 on either side; both give the
    // common source, which is then stored with type 0 and not with the code asked for.
    for (const int32_t code : {9, -1}) {
        const std::unique_ptr<SpeedSourceParam> s = CreateSpeedSource(code);
        EXPECT_EQ(s->GetType(), 0) << code;
        EXPECT_EQ(WriteToBytes([&](Stream& st) { return WriteSpeedSourceField(s.get(), st); }),
                  Bytes().u32(8).i32(0).b);
    }
    // An unknown stored type gives the common source; unknown trailing bytes are skipped.
    std::unique_ptr<SpeedSourceParam> back;
    ASSERT_TRUE(ReadInRecord(Bytes().u32(12).i32(77).i32(5).b, back));
    EXPECT_EQ(back->GetType(), 0);
    // A block too short for the type code gives the common source too.
    ASSERT_TRUE(ReadInRecord(Bytes().u32(6).u16(0).b, back));
    EXPECT_EQ(back->GetType(), 0);

    // A spectrum block that ends after the channel keeps the other defaults.
    ASSERT_TRUE(ReadInRecord(Bytes().u32(12).i32(5).i32(4).b, back));
    // The pointer refers to the object owned by back, so its fields have to be checked before the
    // next read replaces that object.
    const auto* spectrum = dynamic_cast<SpeedSourceSpectrumParam*>(back.get());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->channel, 4);
    EXPECT_EQ(spectrum->minimumSpeed, 0.0);
    EXPECT_EQ(spectrum->maximumSpeed, DBL_MAX);
    EXPECT_EQ(spectrum->minimumPeakRms, 0.0);

    // A line-frequency block that ends before the nested source keeps the coefficient.
    ASSERT_TRUE(ReadInRecord(Bytes().u32(20).i32(6).i32(1).f64(0.5).b, back));
    const auto* line = dynamic_cast<SpeedSourceSpectrumWithLineFreqParam*>(back.get());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->lineFreqSource);
    EXPECT_EQ(line->lineFreqCoef, 0.0);

    // Equality: the same class; NaN equals NaN; nested sources both absent or both equal.
    SpeedSourceDcParam dc;
    SpeedSourceAcSignalParam ac;
    EXPECT_FALSE(dc.Equals(ac));
    // These two classes have no stored fields beyond the type, yet they differ, because the class
    // itself is part of the comparison.
    EXPECT_FALSE(SpeedSourceCommonParam().Equals(SpeedSourceNoSpeedParam()));
    EXPECT_TRUE(SpeedSourceNoSpeedParam().Equals(SpeedSourceNoSpeedParam()));
    SpeedSourceValueParam v1, v2;
    v1.value = v2.value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(v1.Equals(v2));
    SpeedSourceSpectrumWithLineFreqParam a, b;
    a.lineFreqCoef = b.lineFreqCoef = 3.0;
    EXPECT_TRUE(a.Equals(b));
    b.minimumPeakRms = 1.0;
    EXPECT_FALSE(a.Equals(b));
    // This puts the earlier difference back, so that the nested source is the only thing left that
    // can make the two unequal.
    b.minimumPeakRms = 0.0;
    b.lineFreqSource = std::make_unique<SpeedSourceTachoParam>();
    EXPECT_FALSE(a.Equals(b));
    // The comparison is made from both sides, as the null nested source is once in the object that
    // compares and once in its argument.
    EXPECT_FALSE(b.Equals(a));
    // The two tacho sources are separate objects with the same defaults, so equality must look at
    // their content and not at the pointers.
    a.lineFreqSource = std::make_unique<SpeedSourceTachoParam>();
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(SpeedSourcesEqual(nullptr, nullptr));
    EXPECT_FALSE(SpeedSourcesEqual(&a, nullptr));
}

TEST(SpeedSource, NestingIsLimited) {
    std::unique_ptr<SpeedSourceParam> back;
    // A chain of exactly MaxRecordNesting sources is the deepest one accepted; the next read, with
    // one more level, must fail.
    ASSERT_TRUE(ReadInRecord(NestedImage(MaxRecordNesting), back));
    int depth = 0;
    // The walk counts each source on the chain. The cast fails at the innermost dc source, which
    // is still counted before the null pointer ends the loop.
    for (const SpeedSourceParam* s = back.get(); s != nullptr; ++depth) {
        const auto* line = dynamic_cast<const SpeedSourceSpectrumWithLineFreqParam*>(s);
        s = line ? line->lineFreqSource.get() : nullptr;
    }
    EXPECT_EQ(depth, MaxRecordNesting);
    EXPECT_TRUE(CloneSpeedSource(back.get())->Equals(*back));
    int32_t error = 0;
    // The failure is reported as a broken block, so a chain that is too deep is refused as a whole
    // and not cut off at the limit.
    EXPECT_FALSE(ReadInRecord(NestedImage(MaxRecordNesting + 1), back, &error));
    EXPECT_EQ(error, StreamErrorBlockBroken);
}

TEST(SpeedSource, JsonFormOfEveryClass) {
    for (const SourceCase& c : AllClasses()) {
        const std::unique_ptr<SpeedSourceParam> source = c.make();
        Json::Value value;
        WriteSpeedSourceJson(value, source.get());
        // The type is stored as a text and not as the number used in the stream form.
        EXPECT_EQ(value["type"].asString(), SpeedSourceTypeName(source->GetType())) << c.what;
        // Through the text form, as the files hold it.
        Json::Value parsed;
        // Going through text also covers what the in-memory value would hide, such as how DBL_MAX
        // is printed and parsed again.
        ASSERT_TRUE(JsonParseUtf8(JsonValueToUtf8(value, false), &parsed)) << c.what;
        std::unique_ptr<SpeedSourceParam> back;
        ASSERT_TRUE(ReadSpeedSourceJson(parsed, back)) << c.what;
        ASSERT_TRUE(back) << c.what;
        EXPECT_TRUE(back->Equals(*source)) << c.what << " " << JsonValueToUtf8(value, false);
    }
    // The value starts as an object, so a null result shows that the writer replaced it and did
    // not just leave an untouched value.
    Json::Value none(Json::objectValue);
    WriteSpeedSourceJson(none, nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_STREQ(SpeedSourceTypeName(12), "???");

    Json::Value tacho;
    ASSERT_TRUE(JsonParseUtf8(R"({"type": "tacho", "board": 3})", &tacho));
    std::unique_ptr<SpeedSourceParam> source;
    ASSERT_TRUE(ReadSpeedSourceJson(tacho, source));
    ASSERT_EQ(source->GetType(), SpeedSourceTacho);
    EXPECT_EQ(static_cast<SpeedSourceTachoParam&>(*source).board, 3);
    Json::Value wrongCase;
    // Type names are compared with their case, so this one is unknown. Unlike an unknown code in a
    // stream, it makes the read fail and leaves no source.
    ASSERT_TRUE(JsonParseUtf8(R"({"type": "Tacho", "board": 3})", &wrongCase));
    EXPECT_FALSE(ReadSpeedSourceJson(wrongCase, source));
    EXPECT_FALSE(source);
    // A source is put back first, so that the check after the two failing reads shows it has been
    // dropped and was not null from before.
    source = CreateSpeedSource(2);
    EXPECT_FALSE(ReadSpeedSourceJson(Json::Value(3), source));
    Json::Value noType;
    ASSERT_TRUE(JsonParseUtf8(R"({"board": 3})", &noType));
    EXPECT_FALSE(ReadSpeedSourceJson(noType, source));
    EXPECT_FALSE(source);

    // Infinity texts for the doubles; a signed or fractional number is no int32 field.
    Json::Value spectrum;
    ASSERT_TRUE(JsonParseUtf8(
        R"({"type": "spectrum", "channel": -2, "minimum_speed": "-Infinity", "maximum_speed": "Infinity", "minimum_peak_rms": 2})",
        &spectrum));
    // The read succeeds although the channel cannot be used: -2 is passed over and the channel
    // stays at its default 0. The whole number 2 is accepted for a double field.
    ASSERT_TRUE(ReadSpeedSourceJson(spectrum, source));
    const auto& s = static_cast<SpeedSourceSpectrumParam&>(*source);
    EXPECT_EQ(s.channel, 0);
    EXPECT_EQ(s.minimumSpeed, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.maximumSpeed, std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.minimumPeakRms, 2.0);

    Json::Value nested;
    ASSERT_TRUE(JsonParseUtf8(
        R"({"type": "spectrum with line freq", "channel": 1, "line_freq_speed_source": {"type": "dc", "channel": 2}, "line_freq_coef": 0.5})",
        &nested));
    // The nested object is read as a source in its own right, with its own type text. The
    // minimum_peak_rms field is absent here, and the read still succeeds.
    ASSERT_TRUE(ReadSpeedSourceJson(nested, source));
    const auto& line = static_cast<SpeedSourceSpectrumWithLineFreqParam&>(*source);
    ASSERT_TRUE(line.lineFreqSource);
    EXPECT_EQ(line.lineFreqSource->GetType(), SpeedSourceDc);
    EXPECT_EQ(line.lineFreqCoef, 0.5);
}
