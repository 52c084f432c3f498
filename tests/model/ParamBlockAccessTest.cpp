// The block accessors of stored set-ups: for every parameter and every type code, where the
// getter reads and exactly which bytes the setter writes, on the blocks of new cells.
#include "model/cells/ParamBlockAccess.h"

#include "model/cells/MeasParamBlock.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the object's raw bytes, so integers, floats and PhysicalUnit can share one table and one
// comparison. Floats are therefore compared by bit pattern, not with a tolerance, and T must be
// trivially copyable.
template <class T> Bytes ToBytes(const T& value) {
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

// Needs at least sizeof(T) bytes in b, since nothing here checks the length. In this test the
// bytes come from Param::written, which Make fills from the same T.
template <class T> T FromBytes(const Bytes& b) {
    T value;
    std::memcpy(&value, b.data(), sizeof value);
    return value;
}

// A group of type codes that keep the parameter at the same byte offset. The offset counts from
// the start of the block, so it includes the four bytes of the type code.
struct Place {
    std::vector<int32_t> types;
    int32_t at;
};

// One accessor pair over raw bytes; get is empty for the setter-only parameters.
struct Param {
    std::string name;
    size_t size;
    std::function<Bytes(const MeasParamBlock&)> get;
    std::function<void(MeasParamBlock&, const Bytes&)> set;
    // What the getter must return for a type that has no such parameter.
    Bytes absent;
    Bytes written;
    // A type found in none of these places does not have the parameter: its getter must give the
    // absent value and its setter must change nothing.
    std::vector<Place> places;

    // The first place that lists the type wins. For AverageType, type 14 gives 48, while type 3 is
    // listed nowhere and gives -1, which the test takes as "no such parameter".
    int32_t OffsetFor(int32_t type) const {
        for (const Place& p : places)
            for (int32_t t : p.types)
                if (t == type)
                    return p.at;
        return -1;
    }
};

// Hides the value type T behind byte vectors, so accessors of different types fit in one vector of
// Param and run through the same loop.
template <class T>
Param Make(std::string name, std::function<T(const MeasParamBlock&)> get,
           std::function<void(MeasParamBlock&, T)> set, T absent, T written, std::vector<Place> places) {
    Param p{std::move(name), sizeof(T), {}, {}, ToBytes(absent), ToBytes(written), std::move(places)};
    // An empty function must stay empty here. Wrapped in the lambda it would look callable, and
    // the test's check of p.get would no longer skip it.
    if (get)
        p.get = [get](const MeasParamBlock& b) { return ToBytes(get(b)); };
    p.set = [set](MeasParamBlock& b, const Bytes& v) { set(b, FromBytes<T>(v)); };
    return p;
}

using IntGet = std::function<int32_t(const MeasParamBlock&)>;
using IntSet = std::function<void(MeasParamBlock&, int32_t)>;
using FltGet = std::function<float(const MeasParamBlock&)>;
using FltSet = std::function<void(MeasParamBlock&, float)>;

// These types keep a single position at offset 4 and give it for whichever selector is asked.
const std::vector<int32_t> kOneChannelAt4 = {4,  7,  8,  9,  10, 13, 14, 15, 23, 29,
                                             36, 37, 38, 39, 43, 44, 45, 47, 48, 49};
// These types keep two positions, selector 0 at offset 4 and selector 1 at offset 8. Other
// selectors find nothing.
const std::vector<int32_t> kTwoChannel = {5, 12, 17, 18, 22, 27, 34, 42, 50};

std::vector<Param> AllParams() {
    // None of the four bytes is zero, so a setter that stored only part of the word would show up
    // wherever the block held zeros.
    const int32_t kInt = 0x5A5A1234;
    const float kFlt = 4321.5f;
    k220::PhysicalUnit unit = k220::UnitIps2;
    // Makes the text differ from the stock unit, so the comparison also covers the text bytes and
    // not only the numeric members.
    std::strcpy(unit.text, "x");
    std::vector<Param> params;
    params.push_back(Make<int32_t>("AverageType", IntGet(GetParamAverageType), IntSet(SetParamAverageType), 1,
                                   kInt,
                                   {{{1, 2, 5, 17, 27, 34, 35, 40, 42}, 16},
                                    {{4, 7, 8, 13, 43, 47}, 12},
                                    {{6, 41}, 8},
                                    {{14}, 48},
                                    {{45}, 68}}));
    params.push_back(Make<int32_t>("AveragesCount", IntGet(GetParamAveragesCount),
                                   IntSet(SetParamAveragesCount), 0, kInt,
                                   {{{1, 2, 5, 12, 17, 18, 27, 34, 35, 40, 42}, 12},
                                    {{4, 7, 8, 9, 11, 13, 43, 47}, 8},
                                    {{6, 41}, 4},
                                    {{22}, 32},
                                    {{45}, 64}}));
    // Selectors 2 and -1 lie outside the two channels. For type 5, selector 0 expects offset 4,
    // selector 1 offset 8, and the other two expect the absent value 0 and an untouched block.
    for (int32_t selector : {0, 1, 2, -1}) {
        std::vector<Place> places = {{{1, 2, 35, 40}, 8}, {kOneChannelAt4, 4}};
        if (selector == 0)
            places.push_back({kTwoChannel, 4});
        if (selector == 1)
            places.push_back({kTwoChannel, 8});
        params.push_back(Make<int32_t>(
            "SensorPosition/" + std::to_string(selector),
            [selector](const MeasParamBlock& b) { return GetParamSensorPosition(b, selector); },
            [selector](MeasParamBlock& b, int32_t v) { SetParamSensorPosition(b, v, selector); }, 0, kInt,
            places));
    }
    params.push_back(Make<int32_t>("DetectType", IntGet(GetParamDetectType), IntSet(SetParamDetectType), 0,
                                   kInt, {{{1, 2, 35, 40}, 4}}));
    params.push_back(Make<float>("EnvFreqMin", FltGet(GetParamEnvFreqMin), FltSet(SetParamEnvFreqMin), 0.0f,
                                 kFlt,
                                 {{{2, 40}, 20}, {{8}, 28}, {{10}, 8}, {{44}, 44}, {{45}, 48}, {{37}, 16}}));
    params.push_back(Make<float>("EnvFreqMax", FltGet(GetParamEnvFreqMax), FltSet(SetParamEnvFreqMax), 0.0f,
                                 kFlt, {{{2, 40}, 24}, {{8}, 32}, {{10}, 12}, {{37}, 20}}));
    params.push_back(Make<float>("FreqMin", FltGet(GetParamFreqMin), FltSet(SetParamFreqMin), 0.0f, kFlt,
                                 {{{1, 35}, 20}, {{7}, 24}, {{9}, 12}, {{36}, 12}}));
    // A type may have an upper frequency without a lower one: 12, 29 and 38 appear here but not
    // under FreqMin.
    params.push_back(Make<float>("FreqMax", FltGet(GetParamFreqMax), FltSet(SetParamFreqMax), 0.0f, kFlt,
                                 {{{1, 35}, 24}, {{7}, 28}, {{9, 12}, 16}, {{29, 38}, 44}, {{36}, 16}}));
    // For types 7 and 36 this is the very word that FreqMax uses (offsets 28 and 16), so setting
    // either parameter changes both.
    params.push_back(Make<float>("BandRange", FltGet(GetParamBandRange), FltSet(SetParamBandRange), 0.0f,
                                 kFlt, {{{7}, 28}, {{8, 22}, 24}, {{36}, 16}, {{37}, 12}}));
    params.push_back(Make<int32_t>("Lines", IntGet(GetParamLines), IntSet(SetParamLines), 0, kInt,
                                   {{{7, 8}, 20}, {{22}, 28}, {{45}, 52}, {{36, 37}, 8}}));
    params.push_back(Make<float>("Overlap", FltGet(GetParamOverlap), FltSet(SetParamOverlap), 0.0f, kFlt,
                                 {{{7, 8}, 16}, {{22}, 36}, {{45}, 56}}));
    // Only type 22 depends on the selector: 0 uses offset 12, while 1 and 5 both use 16. The 5
    // shows that a selector beyond 1 is treated like 1 and not as absent.
    for (int32_t selector : {0, 1, 5}) {
        params.push_back(Make<int32_t>(
            "WindowType/" + std::to_string(selector),
            [selector](const MeasParamBlock& b) { return GetParamWindowType(b, selector); },
            [selector](MeasParamBlock& b, int32_t v) { SetParamWindowType(b, v, selector); }, 1, kInt,
            {{{7}, 68}, {{8}, 72}, {{22}, selector == 0 ? 12 : 16}, {{45, 37}, 60}, {{36}, 56}}));
    }
    params.push_back(Make<int32_t>("OrderSetting", IntGet(GetParamOrderSetting), IntSet(SetParamOrderSetting),
                                   4, kInt, {{{13}, 16}, {{27}, 20}, {{39}, 8}}));
    params.push_back(Make<int32_t>("FRespResultType", IntGet(GetParamFRespResultType),
                                   IntSet(SetParamFRespResultType), 0, kInt, {{{22}, 20}}));
    // The absent value is a value-initialised unit, which is not all zero bytes: the last test
    // expects its recordSize to be 36 and its prefix 4.
    params.push_back(Make<k220::PhysicalUnit>(
        "Unit", GetParamUnit, [](MeasParamBlock& b, k220::PhysicalUnit u) { SetParamUnit(b, u); },
        k220::PhysicalUnit{}, unit,
        {{{1, 2, 7, 35, 40, 47}, 32},
         {{3, 33}, 4},
         {{4, 11, 43}, 16},
         {{5, 34, 42}, 28},
         {{6}, 12},
         {{8, 50}, 36},
         {{9, 12, 27}, 24},
         {{10, 13, 17}, 20},
         {{14, 15}, 8}}));
    // With an empty getter, the test checks this parameter only through the bytes that the setter
    // leaves in the block. TrigControl and TrigCount work the same way.
    params.push_back(
        Make<float>("Duration", {}, FltSet(SetParamDuration), 0.0f, kFlt,
                    {{{1, 2, 35, 40}, 28}, {{5, 34, 42}, 24}, {{9, 12}, 20}, {{10}, 16}, {{15, 44}, 52}}));
    params.push_back(Make<int32_t>("TrigControl", {}, IntSet(SetParamTrigControl), 0, kInt,
                                   {{{1, 35}, 68}, {{5, 34, 42}, 64}, {{9, 12}, 60}}));
    params.push_back(Make<int32_t>("TrigCount", {}, IntSet(SetParamTrigCount), 0, kInt,
                                   {{{1, 35}, 72}, {{5, 34, 42}, 68}, {{9, 12}, 64}}));
    return params;
}

// The iterators are not range-checked, so at must not be negative and the range must end inside
// the block. The test settles both before its first call.
Bytes ParamBlockAccessAt(const MeasParamBlock& block, int32_t at, size_t size) {
    return Bytes(block.begin() + at, block.begin() + at + size);
}

// Codes 1 to 50 get the default block of a new cell. The others used here (0, 51 and 52) get zeros
// behind the type code, so the accessors meet a code they do not know.
MeasParamBlock BlockOfType(int32_t type) {
    if (type >= 1 && type <= 50)
        return GetDefaultMeasParamBlock(type);
    MeasParamBlock block{};
    std::memcpy(block.data(), &type, sizeof type);
    return block;
}

TEST(ParamBlockAccess, EachAccessorReadsAndWritesExactlyItsWordPerType) {
    for (const Param& p : AllParams()) {
        for (int32_t type = 0; type <= 52; ++type) {
            SCOPED_TRACE(p.name + " type " + std::to_string(type));
            // Stays unchanged as the reference, both for the value the getter should find and for
            // the bytes the setter must leave alone.
            const MeasParamBlock original = BlockOfType(type);
            const int32_t at = p.OffsetFor(type);
            MeasParamBlock block = original;
            if (at < 0) {
                if (p.get) {
                    EXPECT_EQ(p.get(block), p.absent);
                }
                p.set(block, p.written);
                EXPECT_EQ(block, original);
                // The rest must not run with -1. As size_t, -1 plus 4 wraps round to 3, which
                // would pass the length assertion, and the read would then start before the block.
                continue;
            }
            // The record follows the four-byte type code, hence the 4. Lines of type 22 sit at 28
            // and end at 32, so that record must be at least 28 bytes long.
            ASSERT_LE(size_t(at) + p.size, size_t(4 + GetMeasParamRecordSize(type)));
            if (p.get) {
                // Runs before the setter, so the getter is tested against the default bytes and
                // not merely against what its own setter wrote.
                EXPECT_EQ(p.get(block), ParamBlockAccessAt(original, at, p.size));
            }
            p.set(block, p.written);
            EXPECT_EQ(ParamBlockAccessAt(block, at, p.size), p.written);
            if (p.get) {
                EXPECT_EQ(p.get(block), p.written);
            }
            // Covers everything outside the parameter's own bytes, the type code included, so a
            // setter that writes too much or at a second place fails here.
            for (size_t i = 0; i < block.size(); ++i) {
                if (i < size_t(at) || i >= size_t(at) + p.size) {
                    ASSERT_EQ(block[i], original[i]) << "byte " << i;
                }
            }
        }
    }
}

TEST(ParamBlockAccess, DemodulatedLowSpeedSpectrumKeepsItsOwnOffsets) {
    MeasParamBlock block = GetDefaultMeasParamBlock(45);
    SetParamLines(block, 800);
    SetParamAveragesCount(block, 4);
    // The setter takes the value before the selector: this stores window type 2 for selector 0.
    SetParamWindowType(block, 2, 0);
    int32_t lines = 0, averages = 0, window = 0;
    // The offsets are written out and read with memcpy, so a getter and setter that agreed on a
    // wrong place would still fail.
    std::memcpy(&lines, block.data() + 52, 4);
    std::memcpy(&averages, block.data() + 64, 4);
    std::memcpy(&window, block.data() + 60, 4);
    EXPECT_EQ(lines, 800);
    EXPECT_EQ(averages, 4);
    EXPECT_EQ(window, 2);
    EXPECT_EQ(GetParamLines(block), 800);
    EXPECT_EQ(GetParamAveragesCount(block), 4);
    EXPECT_EQ(GetParamWindowType(block, 0), 2);
}

// The min/max spectrum keeps lines at 8 and its unit from 20; the words of the plain spectrum's
// averaging and overlap are not its own.
TEST(ParamBlockAccess, MinMaxSpectrumAnswersFromItsRecord) {
    MeasParamBlock block = GetDefaultMeasParamBlock(36);
    EXPECT_EQ(GetParamLines(block), 1600);
    EXPECT_EQ(GetParamFreqMin(block), 10.0f);
    EXPECT_EQ(GetParamFreqMax(block), 1600.0f);
    // Equal to the upper frequency because both getters read the word at offset 16 for this type.
    EXPECT_EQ(GetParamBandRange(block), 1600.0f);
    EXPECT_EQ(GetParamWindowType(block, 0), 2);
    EXPECT_EQ(GetParamSensorPosition(block, 0), 0);
    // From here to the unit the answers are the absent values, since type 36 has no place for
    // these parameters in the table above.
    EXPECT_EQ(GetParamAverageType(block), 1);
    EXPECT_EQ(GetParamAveragesCount(block), 0);
    EXPECT_EQ(GetParamOverlap(block), 0.0f);
    EXPECT_TRUE(k220::IsUnitUndefined(GetParamUnit(block)));
    // The next three setters address parameters that this type lacks, so the whole block must come
    // out equal to this copy.
    const MeasParamBlock before = block;
    SetParamAverageType(block, 3);
    SetParamAveragesCount(block, 8);
    SetParamOverlap(block, 50.0f);
    EXPECT_EQ(block, before);
    SetParamLines(block, 400);
    int32_t lines = 0;
    std::memcpy(&lines, block.data() + 8, 4);
    EXPECT_EQ(lines, 400);
    k220::PhysicalUnit stored;
    // The bytes are copied directly because GetParamUnit reports an undefined unit for this type
    // even though the record holds one.
    std::memcpy(&stored, block.data() + 20, sizeof stored);
    EXPECT_TRUE(k220::UnitsEqual(stored, k220::UnitMmPerS));
}

TEST(ParamBlockAccess, SelectorsAndDefaultsOfOtherTypes) {
    MeasParamBlock orbit = GetDefaultMeasParamBlock(12);
    SetParamSensorPosition(orbit, 3, 1);
    int32_t second = 0;
    std::memcpy(&second, orbit.data() + 8, 4);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(GetParamSensorPosition(orbit, 1), 3);
    // Type 12 has two positions, so selector 2 gets the absent value 0 and not the 3 just stored.
    EXPECT_EQ(GetParamSensorPosition(orbit, 2), 0);

    // None of these three types has the parameter asked for, so 1, 4 and 1 are fallback answers,
    // not values read from the blocks.
    EXPECT_EQ(GetParamAverageType(GetDefaultMeasParamBlock(3)), 1);
    EXPECT_EQ(GetParamOrderSetting(GetDefaultMeasParamBlock(7)), 4);
    EXPECT_EQ(GetParamWindowType(GetDefaultMeasParamBlock(9), 0), 1);

    const k220::PhysicalUnit undefined = GetParamUnit(GetDefaultMeasParamBlock(16));
    const k220::PhysicalUnit expected{};
    // Compares every byte. The member checks after it pin the actual numbers, which would
    // otherwise go unnoticed if the type's own defaults changed.
    EXPECT_EQ(std::memcmp(&undefined, &expected, sizeof expected), 0);
    EXPECT_EQ(undefined.recordSize, 36);
    EXPECT_EQ(undefined.unit, 0);
    EXPECT_EQ(undefined.prefix, 4);
    EXPECT_EQ(undefined.codePage, 0);
}

} // namespace
