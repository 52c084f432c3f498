// The parameter blocks of new cells, byte for byte, and the rules of copying a record.
#include "model/cells/MeasParamBlock.h"
#include "model/cells/CellUnits.h"
#include "model/cells/DataCellTypes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Unit fields as stored: size 36, unit index, prefix index, 24 zero bytes.
#define UNIT_TAIL " 00000000 00000000 00000000 00000000 00000000 00000000 "
// The unit macros are string literals that join with their neighbours: three fields of 4 bytes and
// the 24 zero bytes make up the 36 that the first field states.
#define MMS " 24000000 05000000 05000000" UNIT_TAIL
#define G " 24000000 08000000 04000000" UNIT_TAIL
#define UM " 24000000 02000000 06000000" UNIT_TAIL
#define CEL " 24000000 0A000000 04000000" UNIT_TAIL
#define VOLT " 24000000 0C000000 04000000" UNIT_TAIL
#define RPM " 24000000 0E000000 04000000" UNIT_TAIL
#define PA " 24000000 14000000 04000000" UNIT_TAIL

// The records of new cells, after the type code: detection, input, averages, ...
#define WIDEBAND                                                                                             \
    "01000000 00000000 01000000 01000000 00002041 00007A44 0000803F" MMS "01000000 04000000 00000000"
#define ENV_WIDEBAND "01000000 00000000 01000000 01000000 0000FA43 0000C846 0000803F" G "00000000"
// These bodies leave out the type code, so one body can serve several types: DC(VOLT) stands for
// types 4 and 43, and DC(RPM) for 11.
#define DC(unit) "00000000 01000000 01000000" unit
#define SMAX "00000000 00000000 01000000 01000000 0000C846 0000803F" UM "01000000 04000000 00000000"
#define SPEED "01000000 01000000" RPM "00000000 000000000000F03F 01 0000803F"
#define SPEC "00000000 01000000 01000000 00000000 40060000 00002041 0000C844" MMS "02000000"

struct BlockCase {
    int32_t type;
    const char* image; // the bytes from offset 0; zeros follow
};

// Each image starts with its type code in little-endian order, so type 10 begins with 0A000000.
// The length matters as well as the bytes, because it is checked against the record size: leaving
// out a trailing zero would fail the test even though the block stays the same.
const BlockCase kNewBlocks[] = {
    {1, "01000000 " WIDEBAND},
    {2, "02000000 " ENV_WIDEBAND},
    {3, "03000000 " CEL "00000000"},
    {4, "04000000 " DC(VOLT)},
    {5, "05000000 " SMAX},
    {6, "06000000 01000000 01000000 24000000 0E000000 04000000" UNIT_TAIL
        "00000000 000000000000F03F 01 0000803F"},
    {7, "07000000 " SPEC},
    {8, "08000000 00000000 01000000 01000000 00000000 40060000 0000C844 0000FA43 0000C846" G "02000000"},
    {9, "09000000 00000000 01000000 00002041 00007A44 0000803F" G "01000000 04000000 00000000"},
    {10, "0A000000 00000000 0000FA43 0000C846 0000803F" G},
    {11, "0B000000 " DC(RPM)},
    {12, "0C000000 00000000 00000000 01000000 0000C846 0000803F" UM "01000000 04000000 00000000"},
    {13, "0D000000 00000000 01000000 01000000 04000000" MMS "04000000 00004845"},
    {14, "0E000000 00000000" G "01000000 01000000 01000000 0000803F 04000000 00004845"},
    {15, "0F000000 00000000" G "0000FA43 00008044 00008040 01000000"},
    {16, "10000000 01 00 00 00 00 00 00 00 0000A041 00000100"},
    {17, "11000000 00000000 00000000 01000000 01000000" UM},
    {18, "12000000 00000000 00000000 01000000 0000000000000000 01000000 04000000 00004845"},
    {19, "13000000 00"},
    {20, "14000000 00000000"},
    {21, "15000000 00000000"},
    {22, "16000000 00000000 00000000 02000000 02000000 01000000 00004844 40060000 02000000 00000000"},
    {23, "17000000 00000000 00002041 0000803F 0000FA43 0000803F"},
    {24, "18000000 00"},
    {25, "19000000 00000000"},
    {26, "1A000000 00"},
    {27, "1B000000 00000000 00000000 01000000 01000000 01000000" UM "00004845"},
    {28, "1C000000 00000000 00000000"},
    {29, "1D000000 00000000" G "00004845 90010000 19000000 01000000 01000000"},
    {30, "1E000000 00000000" MMS "01000000 02000000 00000000 01000000 01000000"},
    {31, "1F000000 00"},
    {32, "20000000 00"},
    {33, "21000000" PA "00000000 00000000 01000000 01000000"},
    {34, "22000000 " SMAX},
    {35, "23000000 " WIDEBAND},
    {36, "24000000 00000000 40060000 00002041 0000C844" MMS "02000000"},
    {37, "25000000 00000000 40060000 0000C844 0000FA43 0000C846" G "02000000"},
    {38, "26000000 00000000" G "00004845 90010000 19000000"},
    {39, "27000000 00000000 04000000" MMS "04000000 00004845"},
    {40, "28000000 " ENV_WIDEBAND},
    {41, "29000000 " SPEED},
    {42, "2A000000 " SMAX},
    {43, "2B000000 " DC(VOLT)},
    {44, "2C000000 00000000" G "0000FA43 00008044 00008040"},
    {45, "2D000000 00000000 00008044" G "0000FA43 40060000 00000000 02000000 01000000 01000000"},
    {46, "2E000000 00000000"},
    {47, "2F000000 " SPEC},
    {48, "30000000 00000000 0000FA43 0000C846" G "01000000 01000000"},
    {49, "31000000 " SPEC},
    {50, "32000000 00000000 00000000 01000000 01000000 00000000 40060000 00002041 0000C844" MMS
         "02000000 02000000"},
};

// Drops the spaces and reads two digits a byte, so images can be grouped freely. The block starts
// zeroed to supply what an image leaves out, at() throws if an image outgrows the block, and used
// returns the image length in bytes.
MeasParamBlock BlockFromHex(const char* hex, size_t* used = nullptr) {
    MeasParamBlock block{};
    size_t n = 0;
    std::string digits;
    for (const char* p = hex; *p; ++p)
        if (*p != ' ')
            digits += *p;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        block.at(n++) = uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16));
    if (used)
        *used = n;
    return block;
}

// The byte at index to is not included. Comparing text instead of raw bytes makes a failed check
// print something readable.
std::string Hex(const MeasParamBlock& b, size_t from, size_t to) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = from; i < to; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

} // namespace

TEST(MeasParamBlock, NewBlocksMatchTheirImagesAndSizes) {
    for (const BlockCase& c : kNewBlocks) {
        SCOPED_TRACE(c.type);
        size_t used = 0;
        const MeasParamBlock expected = BlockFromHex(c.image, &used);
        const MeasParamBlock& actual = GetDefaultMeasParamBlock(c.type);
        // The record alone is compared first, since its short hex text shows where a difference
        // lies; the comparison of whole blocks then covers the zeros behind it.
        EXPECT_EQ(Hex(actual, 0, used), Hex(expected, 0, used));
        EXPECT_EQ(actual, expected) << "bytes after 4 + N must be zero";
        // The 4 are the bytes of the type code, which the record size leaves out: the image of
        // type 28 has 12 bytes and its size is 8.
        EXPECT_EQ(size_t(GetMeasParamRecordSize(c.type)) + 4, used);

        // A new leaf of the type stores the same block.
        const std::unique_ptr<CDataCell> cell(CreateNewDataCell(c.type, nullptr, nullptr));
        ASSERT_NE(cell, nullptr);
        MeasParamBlock stored;
        // Filled with 0xEE, so a byte that GetMeasParamBlock leaves unwritten shows up, be it in
        // the record or in the zeros after it.
        stored.fill(0xEE);
        ASSERT_TRUE(cell->GetMeasParamBlock(stored));
        EXPECT_EQ(Hex(stored, 0, used), Hex(expected, 0, used));
        EXPECT_EQ(stored, expected);
    }
}

TEST(MeasParamBlock, RecordSizesByCode) {
    // The sizes N after the type field, as the stored rows hold them.
    const std::pair<int32_t, std::vector<int32_t>> sizes[] = {
        {1, {19, 24, 26, 31, 32}},
        {4, {20, 21, 25, 46}},
        {8, {28}},
        {16, {16}},
        {20, {23}},
        {32, {18}},
        {36, {22}},
        {40, {3}},
        {48, {4, 11, 43}},
        {52, {10, 17, 33, 38, 39, 44}},
        {56, {15, 36, 48}},
        {60, {13, 27, 29, 30, 37}},
        {61, {6, 41}},
        {64, {14}},
        {68, {2, 7, 9, 12, 40, 45, 47, 49}},
        {72, {5, 8, 34, 42}},
        {76, {1, 35, 50}},
    };
    int counted = 0;
    for (const auto& [n, types] : sizes)
        for (int32_t type : types) {
            EXPECT_EQ(GetMeasParamRecordSize(type), n) << type;
            ++counted;
        }
    // Guards the table itself: a type lost from a row would otherwise go unchecked without a
    // failure.
    EXPECT_EQ(counted, 50);
    // Outside 1 to 50 the block is all zeros, without even the requested code in its first bytes.
    for (int32_t type : {0, -1, 51, 1000}) {
        EXPECT_EQ(GetMeasParamRecordSize(type), 0) << type;
        EXPECT_EQ(GetDefaultMeasParamBlock(type), MeasParamBlock{}) << type;
    }
}

TEST(MeasParamBlock, CopyTakesExactlyTheRecordOfTheType) {
    // A time-waveform block given to the overall-value layout: 76 bytes after the code, nothing
    // past them, and the target's own type code.
    MeasParamBlock source = GetDefaultMeasParamBlock(9);
    // The record of type 9 ends at 4 + 68 = 72, that of type 1 at 4 + 76 = 80. The filler makes
    // the 8 bytes in between visible: the copy must take them too, because the target type sets
    // the length.
    for (size_t i = 72; i < source.size(); ++i)
        source[i] = 0xA5;
    MeasParamBlock target;
    // The filler shows that the bytes from 80 on are cleared by the copy, not left as they were.
    target.fill(0x5A);
    CopyMeasParamRecord(target, source, 1);
    EXPECT_EQ(Hex(target, 0, 4), "01000000");
    EXPECT_EQ(Hex(target, 4, 80), Hex(source, 4, 80));
    for (size_t i = 80; i < target.size(); ++i)
        ASSERT_EQ(target[i], 0) << i;

    // Copying onto itself keeps the record and clears the junk after it.
    CopyMeasParamRecord(source, source, 28);
    EXPECT_EQ(Hex(source, 0, 12), "1C000000"
                                  "00000000"
                                  "01000000");
    for (size_t i = 12; i < source.size(); ++i)
        ASSERT_EQ(source[i], 0) << i;

    // An unknown type has no record, so the target is cleared completely and keeps nothing of the
    // record copied before.
    CopyMeasParamRecord(target, GetDefaultMeasParamBlock(1), 51);
    EXPECT_EQ(target, MeasParamBlock{});
}

TEST(CellUnits, DefaultUnitsByType) {
    using namespace k220;
    EXPECT_TRUE(UnitsEqual(GetDefaultCellUnit(44), UnitG));
    EXPECT_TRUE(UnitsEqual(GetDefaultCellUnit(11), UnitRpm));
    EXPECT_TRUE(UnitsEqual(GetDefaultCellUnit(33), UnitPascal));
    // Types 16, 24, 28 and 46 have no unit fields in their records, and 0 and 51 lie outside the
    // known types, so all of them give the undefined unit.
    for (int32_t type : {0, 16, 24, 28, 46, 51})
        EXPECT_TRUE(IsUnitUndefined(GetDefaultCellUnit(type))) << type;
}

TEST(CellUnits, CloudNames) {
    using namespace k220;
    // These names are spelled in plain ASCII, such as um, deg C and m/s^2.
    const std::pair<PhysicalUnit, const char*> cases[] = {
        {UnitG, "g-force"}, {UnitMPerS2, "m/s^2"},  {UnitMmPerS, "mm/s"},      {UnitMicrometre, "um"},
        {UnitInch, "in"},   {UnitCelsius, "deg C"}, {UnitFahrenheit, "deg F"}, {UnitRpm, "rpm"},
        {UnitIps, "ips"},   {UnitHz, "Hz"},
    };
    for (const auto& [unit, name] : cases)
        EXPECT_EQ(GetCloudUnitName(unit), name);
    // Metre per second has no cloud name of its own: its symbol goes out.
    EXPECT_EQ(GetCloudUnitName(UnitMPerS), GetUnitDisplayTextA(UnitMPerS));
    EXPECT_NE(GetCloudUnitName(UnitMPerS), "mm/s");
}
