// The acquisition parameters of the cell types: who has which parameter, the values of a new
// cell, the rules of the getters and setters, and the parameter block of a cell.
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/MeasParamBlock.h"

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace k220;

namespace {

// A cell answering a code that names no leaf: the base's own answers.
class CodeCell : public CDataCell {
public:
    explicit CodeCell(int32_t type) : CDataCell(nullptr, nullptr), m_Type(type) {}
    // The base asks for the type through this override, so the stored code alone decides which
    // parameters a CodeCell claims to have. The tables expect it to answer like a cell that has
    // none.
    int32_t GetDataType() const override { return m_Type; }
    // The base keeps no record of its own; its block member stays as it was made.
    MeasParamBlock& Raw() { return m_MeasParams; }
    const MeasParamBlock& Raw() const { return m_MeasParams; }

private:
    // Set once by the constructor and kept for the life of the cell. The codes used in these tests
    // are -1, 0 and 51.
    int32_t m_Type;
};

// A new cell of the type: the leaf for 1 to 50, else a cell of the base.
std::unique_ptr<CDataCell> NewCell(int32_t type) {
    // The factory is called only with codes that name a leaf. The limits must match AllCodes(),
    // which feeds both sides: 1 and 50 go to the factory, 0 and 51 to the base.
    if (type >= 1 && type <= 50)
        return std::unique_ptr<CDataCell>(CreateNewDataCell(type, nullptr, nullptr));
    return std::make_unique<CodeCell>(type);
}

// The cell's block as it stores it (the base: its block member).
MeasParamBlock BlockOf(const CDataCell& cell) {
    // This case has to come first. GetMeasParamBlock answers false for a base cell, so the
    // expectation below would fail for the codes that name no leaf.
    if (const auto* code = dynamic_cast<const CodeCell*>(&cell))
        return code->Raw();
    // Zeroed so that a refused Get leaves defined bytes to compare. The check below is an EXPECT
    // because the ASSERT macros return without a value, which a function returning a block can't
    // do.
    MeasParamBlock block{};
    EXPECT_TRUE(cell.GetMeasParamBlock(block));
    return block;
}

// Reads a value at a byte offset counted from the start of the block, so the 4 bytes of the type
// code are included and the record begins at 4. The bytes are copied out because some fields are
// unaligned, such as the float at 61. The offset isn't checked, so at + sizeof(T) must stay within
// the block.
template <class T> T Peek(const CDataCell& cell, size_t at) {
    const MeasParamBlock block = BlockOf(cell);
    T value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

// Stores a value into the cell's record, as a stored block holding it would.
template <class T> void Put(CDataCell& cell, size_t at, T value) {
    // The whole block is read, patched and written back, so the other fields keep their values.
    // This goes past the rules of the single setters and can store what they would refuse. It
    // needs a leaf type, as a base cell refuses the block.
    MeasParamBlock block = BlockOf(cell);
    std::memcpy(block.data() + at, &value, sizeof value);
    EXPECT_TRUE(cell.SetMeasParamBlock(block));
}

// The codes a table runs over: the 50 types and some that name none.
std::vector<int32_t> AllCodes() {
    // Three codes outside the range cover both edges: -1 and 0 below it, 51 just above it. With
    // the 50 types a table runs over 53 codes.
    std::vector<int32_t> codes{-1, 0, 51};
    for (int32_t t = 1; t <= 50; ++t)
        codes.push_back(t);
    return codes;
}

// Types whose new cells share one value of a parameter. A type belongs in one group of a parameter
// at most, since the lookup lets the last match win.
struct Group {
    std::vector<int32_t> types;
    double value; // of a new cell
};

// One row of the table. A code listed in none of the groups must answer false from has and absent
// from get, so leaving a type out of a row is a checked statement too.
struct ParamCase {
    const char* name;
    std::function<bool(const CDataCell&)> has;
    // Takes a cell that isn't const because a getter may write: GetFrequencyType stores an order
    // when no frequency is set. The double holds int32_t, float and bool values exactly, so the
    // results can be compared with ==.
    std::function<double(CDataCell&)> get;
    double absent; // the getter of a cell without the parameter
    std::vector<Group> present;
};

// Expands to the first three members of a ParamCase: the name of the predicate as text, the
// predicate and the getter. The absent value and the groups follow in the row. It fits getters
// without arguments; those that take an index or a channel are written out as lambdas in the
// table.
#define PARAM(Has, Get)                                                                                      \
#Has, [](const CDataCell& c) { return c.Has(); }, [](CDataCell & c) { return double(c.Get()); }

// The table is built on the first call and shared by later ones. Two rows may use one predicate,
// as HasResolution does for the code and the factor. An empty group list, as for HasAuxDetectType,
// states that no code has the parameter.
const std::vector<ParamCase>& ParamTable() {
    static const std::vector<ParamCase> table = {
        {PARAM(HasTrigger, GetTrigControl), 0, {{{1, 5, 9, 12, 34, 35, 42}, 1}}},
        {PARAM(HasTrigCount, GetTrigCount), 1, {{{1, 5, 9, 12, 34, 35, 42}, 4}}},
        {PARAM(HasDuration, GetDuration),
         0,
         {{{1, 2, 5, 9, 10, 12, 34, 35, 40, 42}, 1}, {{15, 44}, 4}, {{16}, 20}}},
        {PARAM(HasOrders, GetOrders), 0, {{{29, 38}, 25}}},
        {PARAM(HasFreqMin, GetFreqMin), 0, {{{1, 7, 9, 35, 36, 47, 49, 50}, 10}, {{15}, 500}}},
        {PARAM(HasFreqMax, GetFreqMax), 0, {{{1, 9, 35}, 1000}, {{5, 12, 34, 42}, 25600}, {{29, 38}, 3200}}},
        {PARAM(HasTrackFreqMax, GetTrackFreqMax), 0, {{{13, 14, 18, 27, 39}, 3200}}},
        {PARAM(HasSamplingFreq, GetSamplingFreq), 0, {{{5, 9, 12, 34}, 0}}},
        {PARAM(HasDelvanVelFmin, GetDelvanVelFmin), 0, {{{23}, 10}}},
        {PARAM(HasDelvanAccFmin, GetDelvanAccFmin), 0, {{{23}, 500}}},
        {PARAM(HasLines, GetLines), 0, {{{7, 8, 22, 36, 37, 45, 47, 49, 50}, 1600}, {{29, 38}, 400}}},
        {PARAM(HasBandRange, GetBandRange), 0, {{{7, 8, 36, 37, 47, 49, 50}, 1600}, {{22}, 800}}},
        {PARAM(HasSpeedChannel, GetSpeedChannel), -1, {{{6, 41}, 0}}},
        {PARAM(HasPulsesPerRev, GetPulsesPerRev), -1, {{{6, 41}, 1}}},
        {PARAM(HasTachoTrigLevel, GetTachoTrigLevel), -1, {{{6, 41}, 1}}},
        {PARAM(HasBinaryInput, GetBinaryInput), -1, {{{20}, 0}}},
        {PARAM(HasAuxDetectType, GetAuxDetectType), 0, {}},
        {PARAM(HasDetectType, GetDetectType), 0, {{{1, 35}, 1}, {{3}, 0}}},
        {PARAM(HasEnvDetectType, GetEnvDetectType), 0, {{{2, 40}, 1}}},
        {PARAM(HasSignalComponent, GetSignalComponent), 0, {{{2, 40}, 0}}},
        {"HasWindowType(0)",
         [](const CDataCell& c) { return c.HasWindowType(0); },
         [](CDataCell& c) { return double(c.GetWindowType(0)); },
         0,
         {{{7, 8, 22, 36, 37, 45, 47, 49, 50}, 2}}},
        {PARAM(HasAveraging, GetAveragesCount),
         0,
         {{{1,  2,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 17, 18, 27,
            29, 30, 33, 34, 35, 40, 41, 42, 43, 45, 47, 48, 49, 50},
           1},
          {{22}, 2}}},
        {PARAM(HasValueAverageType, GetValueAverageType), 0, {{{1, 2, 4, 5, 6, 35, 40, 41, 42, 43, 48}, 1}}},
        {PARAM(HasSpecAverageType, GetSpecAverageType), 0, {{{7, 8, 13, 14, 27, 29, 34, 45, 49, 50}, 1}}},
        {PARAM(HasOverlap, GetOverlap), 0, {{{7, 8, 22, 45, 47, 49, 50}, 0}}},
        {PARAM(HasEnvFreqMax, GetEnvFreqMax), 0, {{{2, 8, 10, 37, 40}, 25600}}},
        {PARAM(HasEnvFreqMin, GetEnvFreqMin), 0, {{{2, 8, 10, 37, 40, 44, 45}, 500}}},
        {PARAM(HasVfdFreqMin, GetVfdFreqMin), 0, {{{48}, 500}}},
        {PARAM(HasVfdFreqMax, GetVfdFreqMax), 0, {{{48}, 25600}}},
        {"HasInput",
         [](const CDataCell& c) { return c.HasInput(); },
         [](CDataCell& c) { return double(c.GetInput(0)); },
         0,
         {{{1, 2, 4, 7, 8, 9, 10, 13, 14, 15, 23, 29, 33, 35, 36, 37, 38, 39, 40, 43, 44, 45, 47, 48, 49},
           0}}},
        {"HasInputPair",
         [](const CDataCell& c) { return c.HasInputPair(); },
         [](CDataCell& c) { return double(c.GetInput(1)); },
         0,
         {{{5, 12, 17, 18, 22, 27, 28, 34, 42, 50}, 0}}},
        {PARAM(HasFrequencyValue, GetFrequencyValue), 0, {{{14, 18}, -1}}},
        {PARAM(HasFrequencyType, GetFrequencyType), 0, {{{14, 18}, 2}}},
        {PARAM(HasResolution, GetResolutionCode), 0, {{{13, 14, 18, 39}, 1}}},
        {PARAM(HasResolution, GetResolutionFactor), 4, {{{13, 14, 18, 39}, 4}}},
        {PARAM(HasOrderSet, GetOrderSet), 0, {{{13, 39}, 4}, {{27}, 1}}},
        {PARAM(HasVornicFs, GetVornicFs), 0, {{{15, 44, 45}, 1024}}},
        {PARAM(HasRecordFs, GetRecordFs), 0, {{{16}, 65536}}},
        {PARAM(HasFrfResultType, GetFrfResultType), 0, {{{22}, 1}}},
        {PARAM(HasFreqWeighting, GetFreqWeighting), -1, {{{30, 33}, 0}}},
        {PARAM(HasOctaveRange, GetOctaveRange), 0, {{{30}, 2}}},
        {PARAM(HasOctaveResolution, GetOctaveResolution), 0, {{{30}, 1}}},
        {PARAM(HasOctaveAverageType, GetOctaveAverageType), 0, {{{30, 33}, 1}}},
        // Predicates without a value: the getter repeats the answer.
        {PARAM(IsDensityCell, IsDensityCell), 0, {{{35, 40, 41, 42, 43}, 1}}},
        // Kept in the parameter XML, with its defaults.
        {PARAM(HasAccumDuration, GetAccumDuration), -1, {{{35, 36, 37, 38, 39, 40, 41, 42, 43}, 21600}}},
        {PARAM(HasDensBands, GetDensBandsPerInterval), 5, {{{35, 40, 41, 42, 43}, 5}}},
        {PARAM(HasDensInterval, GetDensInterval), 2, {{{35, 40, 41, 42, 43}, 2}}},
        {PARAM(HasSpectrumOptions, HasSpectrumOptions), 0, {{{7, 8, 29, 36, 37, 38, 49, 50}, 1}}},
        {PARAM(HasMeasurementOptions, HasMeasurementOptions),
         0,
         {{{1, 2, 3, 4, 5, 6, 7, 8, 11, 24, 26, 28, 29, 33, 34, 36, 37, 38, 45, 46, 47, 48, 49, 50}, 1}}},
    };
    return table;
}

} // namespace

TEST(CellParams, EachParameterOverAllTypes) {
    for (const ParamCase& p : ParamTable()) {
        for (int32_t type : AllCodes()) {
            SCOPED_TRACE(std::string(p.name) + " of type " + std::to_string(type));
            // Absence is the starting assumption and a match in a group overrides it. For
            // GetDuration, type 16 ends with true and 20, while type 3 keeps false and 0.
            bool expectedHas = false;
            double expected = p.absent;
            for (const Group& g : p.present)
                for (int32_t t : g.types)
                    if (t == type) {
                        expectedHas = true;
                        expected = g.value;
                    }
            // A fresh cell for each pair of parameter and code, so that a getter that stores
            // something can't change the result of the next row.
            auto cellp = NewCell(type);
            CDataCell& cell = *cellp;
            EXPECT_EQ(p.has(cell), expectedHas);
            EXPECT_EQ(p.get(cell), expected);
        }
    }
}

TEST(CellParams, UnitsOverAllTypes) {
    // The leaf types without a unit. These 11 and the 39 types listed below make up the 50, so a
    // new type has to go into one of the two lists.
    const std::set<int32_t> without{16, 18, 19, 20, 21, 22, 23, 25, 26, 31, 32};
    const std::vector<std::pair<std::vector<int32_t>, PhysicalUnit>> units = {
        {{1, 7, 13, 30, 35, 36, 39, 47, 49, 50}, UnitMmPerS},
        {{2, 8, 9, 10, 14, 15, 29, 37, 38, 40, 44, 45, 48}, UnitG},
        {{5, 12, 17, 27, 34, 42, 28, 46}, UnitMicrometre},
        {{3, 24}, UnitCelsius},
        {{4, 43}, UnitVolt},
        {{6, 11, 41}, UnitRpm},
        {{33}, UnitPascal},
    };
    for (int32_t type : AllCodes()) {
        SCOPED_TRACE(type);
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        const bool has = type >= 1 && type <= 50 && !without.count(type);
        EXPECT_EQ(cell.HasUnit(), has);
        // Of the types with a unit, 24 alone answers that it can't be edited.
        EXPECT_EQ(cell.IsUnitEditable(), has && type != 24);
        const PhysicalUnit unit = cell.GetUnit();
        // Even an undefined unit is a filled-in record, with its size and prefix set. The continue
        // skips the search below, which would find no entry for these codes.
        if (!has) {
            EXPECT_TRUE(IsUnitUndefined(unit));
            EXPECT_EQ(unit.recordSize, 36);
            EXPECT_EQ(unit.prefix, 4);
            continue;
        }
        // Without this flag a type missing from both lists would pass unnoticed, because the loops
        // would compare nothing for it.
        bool found = false;
        for (const auto& [types, expected] : units)
            for (int32_t t : types)
                if (t == type) {
                    found = true;
                    EXPECT_TRUE(UnitsEqual(unit, expected)) << GetUnitDisplayTextA(unit);
                    EXPECT_EQ(unit.recordSize, 36);
                }
        EXPECT_TRUE(found);
    }
}

TEST(CellParams, FixedUnitsIgnoreSetUnit) {
    // Types 28, 44 and 46 answer true to IsUnitEditable in the test above, yet SetUnit leaves them
    // as they are. The predicate alone therefore doesn't tell whether a unit gets stored.
    for (int32_t type : {24, 28, 44, 46}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        const PhysicalUnit before = cell.GetUnit();
        const MeasParamBlock block = BlockOf(cell);
        cell.SetUnit(UnitIps);
        EXPECT_TRUE(UnitsEqual(cell.GetUnit(), before)) << type;
        // The unit could stay the same because the getter hides a stored one. Comparing the whole
        // block shows that nothing was written.
        EXPECT_EQ(BlockOf(cell), block) << type;
    }
    // An editable one takes the unit into its record.
    auto spectrump = NewCell(7);
    CDataCell& spectrum = *spectrump;
    spectrum.SetUnit(UnitIps);
    EXPECT_TRUE(UnitsEqual(spectrum.GetUnit(), UnitIps));
    // Reads the record itself, to show that the unit went into the block and not just into the
    // object.
    EXPECT_EQ(Peek<int32_t>(spectrum, 36), 6);
    // A cell without a unit changes nothing.
    auto recordingp = NewCell(16);
    CDataCell& recording = *recordingp;
    const MeasParamBlock block = BlockOf(recording);
    recording.SetUnit(UnitIps);
    EXPECT_EQ(BlockOf(recording), block);
}

TEST(CellParams, SettersOfAbsentParametersChangeNothing) {
    for (int32_t type : AllCodes()) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        const MeasParamBlock block = BlockOf(cell);
        // Each guard skips a setter the type does have, so one list of calls serves all codes. The
        // block is compared once, after all the calls, so a failure names the type but not the
        // setter.
        if (!cell.HasLines())
            cell.SetLines(77);
        if (!cell.HasFreqMin())
            cell.SetFreqMin(77);
        if (!cell.HasAveraging())
            cell.SetAveragesCount(77);
        // Both predicates are needed here, since types with one input and types with two share the
        // same setter.
        if (!cell.HasInput() && !cell.HasInputPair())
            cell.SetInput(77, 0);
        if (!cell.HasWindowType(0))
            cell.SetWindowType(3, 0);
        if (!cell.HasPulsesPerRev())
            cell.SetPulsesPerRev(7);
        if (!cell.HasFrequencyValue())
            cell.SetFrequencyValue(7);
        // Needs no guard, because the table lists no type with this parameter.
        cell.SetAuxDetectType(3);
        EXPECT_EQ(BlockOf(cell), block) << type;
    }
}

TEST(CellParams, StoredTriggerZeroReadsOff) {
    for (int32_t type : {1, 5, 9, 12, 34, 35, 42}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        // A stored 0 reads as 1, the value of a new cell, while 2 comes back as stored.
        cell.SetTrigControl(0);
        EXPECT_EQ(cell.GetTrigControl(), 1) << type;
        cell.SetTrigControl(2);
        EXPECT_EQ(cell.GetTrigControl(), 2) << type;
    }
}

TEST(CellParams, TriggeredTimeWaveformMeasuresOneBlock) {
    auto timep = NewCell(9);
    CDataCell& time = *timep;
    time.SetAveragesCount(8);
    EXPECT_EQ(time.GetAveragesCount(), 8);
    // With trigger control 2 the getter answers 1 whatever the record holds. The count of 8 stays
    // at byte 8, so switching the trigger doesn't lose the user's setting.
    time.SetTrigControl(2);
    EXPECT_EQ(time.GetAveragesCount(), 1);
    EXPECT_EQ(Peek<int32_t>(time, 8), 8) << "the stored count stays";
    // The setter still stores while the trigger is on: 6 replaces 8 in the record, reads as 1 for
    // now, and shows once the control goes back to 1.
    time.SetAveragesCount(6);
    EXPECT_EQ(time.GetAveragesCount(), 1);
    time.SetTrigControl(1);
    EXPECT_EQ(time.GetAveragesCount(), 6);
    // Other triggered types count their averages as stored.
    auto overallp = NewCell(1);
    // Type 1 has a trigger as well but keeps its count of 8 under control 2, so the rule above
    // must not be applied to all triggered types.
    CDataCell& overall = *overallp;
    overall.SetAveragesCount(8);
    overall.SetTrigControl(2);
    EXPECT_EQ(overall.GetAveragesCount(), 8);
}

TEST(CellParams, WindowsByIndex) {
    struct Case {
        int32_t type;
        // Types that read a stored 0 as 2 give the same answer as a new cell. Types 8 and 45 start
        // at 2 as well but return the 0.
        int32_t storedZeroReads; // the reading of a stored 0
    };
    // The one-window types ignore the index; the demodulated ones keep a stored 0.
    for (const Case c :
         {Case{7, 2}, Case{36, 2}, Case{37, 2}, Case{47, 2}, Case{49, 2}, Case{8, 0}, Case{45, 0}}) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<CDataCell> cellp = NewCell(c.type);
        CDataCell& cell = *cellp;
        EXPECT_TRUE(cell.HasWindowType(0));
        EXPECT_FALSE(cell.HasWindowType(1));
        if (c.type != 37) {
            // Index 1 writes the only window although HasWindowType(1) is false, and both indexes
            // then read 5. Callers can't rely on the index being refused.
            cell.SetWindowType(5, 1);
            EXPECT_EQ(cell.GetWindowType(0), 5);
            EXPECT_EQ(cell.GetWindowType(1), 5);
            cell.SetWindowType(0, 0);
        } else {
            // The min/max demodulated spectrum has no window setter.
            cell.SetWindowType(5, 0);
            // The setter left the 2 of a new cell in place. The 0 for the check below therefore
            // has to be put into the record, at byte 60.
            EXPECT_EQ(cell.GetWindowType(0), 2);
            Put<int32_t>(cell, 60, 0);
        }
        EXPECT_EQ(cell.GetWindowType(0), c.storedZeroReads);
        EXPECT_EQ(cell.GetWindowType(1), c.storedZeroReads);
    }

    // Type 22 has two separate windows. Index 2 is dropped on writing and reads 0, unlike in the
    // one-window types, where any index used here reaches the same field.
    auto frfp = NewCell(22);
    CDataCell& frf = *frfp;
    EXPECT_TRUE(frf.HasWindowType(1));
    EXPECT_FALSE(frf.HasWindowType(2));
    frf.SetWindowType(3, 0);
    frf.SetWindowType(4, 1);
    frf.SetWindowType(5, 2);
    EXPECT_EQ(frf.GetWindowType(0), 3);
    EXPECT_EQ(frf.GetWindowType(1), 4);
    EXPECT_EQ(frf.GetWindowType(2), 0);
    // A stored 0 stays 0 here, though a new cell of this type reads 2.
    frf.SetWindowType(0, 0);
    EXPECT_EQ(frf.GetWindowType(0), 0);

    auto fullp = NewCell(50);
    CDataCell& full = *fullp;
    EXPECT_TRUE(full.HasWindowType(1));
    EXPECT_FALSE(full.HasWindowType(2));
    full.SetWindowType(3, 0);
    // In type 50 an index other than 0 means the second window: 7 writes it, and 1 and 2 both read
    // it. Byte 76 shows where the value landed.
    full.SetWindowType(4, 7);
    EXPECT_EQ(full.GetWindowType(0), 3);
    EXPECT_EQ(full.GetWindowType(1), 4);
    EXPECT_EQ(full.GetWindowType(2), 4);
    EXPECT_EQ(Peek<int32_t>(full, 76), 4);
}

TEST(CellParams, InputsByChannel) {
    // One input: channel 0 reads it, other channels 0; the setter ignores the channel.
    for (int32_t type : {1, 9, 33, 48}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        // Channel 1 is ignored on writing, so the 5 lands in the single input. Reading is
        // stricter: channel 0 gives 5 and channel 1 gives 0.
        cell.SetInput(5, 1);
        EXPECT_EQ(cell.GetInput(0), 5) << type;
        EXPECT_EQ(cell.GetInput(1), 0) << type;
        cell.SetInput(9, 0); // a plain channel number
        EXPECT_EQ(cell.GetInput(0), 9) << type;
    }
    // Two inputs: A on 0, B on 1; the setters write B for any other channel.
    for (int32_t type : {5, 12, 17, 18, 22, 28, 34, 42}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        cell.SetInput(2, 0);
        cell.SetInput(3, 1);
        EXPECT_EQ(cell.GetInput(0), 2) << type;
        EXPECT_EQ(cell.GetInput(1), 3) << type;
        EXPECT_EQ(cell.GetInput(2), 0) << type;
        // Writing and reading treat channel 2 differently. The 6 replaces the 3 of input B at byte
        // 8, while GetInput(2) still answers 0.
        cell.SetInput(6, 2);
        EXPECT_EQ(cell.GetInput(1), 6) << type;
        EXPECT_EQ(Peek<int32_t>(cell, 8), 6) << type;
    }
    // Type 27 drops a write to channel 2, so input B keeps its 3 where the types above would have
    // taken the 5.
    auto filteredp = NewCell(27);
    CDataCell& filtered = *filteredp;
    filtered.SetInput(2, 0);
    filtered.SetInput(3, 1);
    filtered.SetInput(5, 2);
    EXPECT_EQ(filtered.GetInput(0), 2);
    EXPECT_EQ(filtered.GetInput(1), 3);
    EXPECT_EQ(filtered.GetInput(2), 0);

    auto fullp = NewCell(50);
    CDataCell& full = *fullp;
    full.SetInput(4, 0);
    // Type 50 maps other channels to B both ways: the 5 written to channel 3 reads back on 1 and
    // on 2.
    full.SetInput(5, 3);
    EXPECT_EQ(full.GetInput(0), 4);
    EXPECT_EQ(full.GetInput(1), 5);
    EXPECT_EQ(full.GetInput(2), 5);
}

TEST(CellParams, SpeedPickUp) {
    for (int32_t type : {6, 41}) {
        SCOPED_TRACE(type);
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        // The level is kept as a flag byte at 60 and a float at 61. The getter needs both, a set
        // flag and a usable level, and answers 1 otherwise.
        cell.SetTachoTrigLevel(2.5f);
        EXPECT_EQ(cell.GetTachoTrigLevel(), 2.5f);
        // A level of 0 or less clears the flag and keeps the level.
        cell.SetTachoTrigLevel(0.0f);
        // The reading is 1, although 2.5 is still in the record, because the cleared flag hides
        // it. A positive level sets the flag again, as the 3.0 below shows.
        EXPECT_EQ(cell.GetTachoTrigLevel(), 1.0f);
        EXPECT_EQ(Peek<uint8_t>(cell, 60), 0);
        EXPECT_EQ(Peek<float>(cell, 61), 2.5f);
        cell.SetTachoTrigLevel(-1.0f);
        EXPECT_EQ(cell.GetTachoTrigLevel(), 1.0f);
        cell.SetTachoTrigLevel(3.0f);
        EXPECT_EQ(cell.GetTachoTrigLevel(), 3.0f);
        EXPECT_EQ(Peek<uint8_t>(cell, 60), 1);
        // A set flag with a negative stored level reads 1.
        Put<float>(cell, 61, -2.0f);
        EXPECT_EQ(cell.GetTachoTrigLevel(), 1.0f);

        cell.SetPulsesPerRev(2.0);
        EXPECT_EQ(cell.GetPulsesPerRev(), 2.0);
        // A negative count is stored as 0, and a 0 reads as 1. Fractions are kept, so 0.5 isn't
        // raised to 1.
        cell.SetPulsesPerRev(-3.0);
        EXPECT_EQ(Peek<double>(cell, 52), 0.0);
        EXPECT_EQ(cell.GetPulsesPerRev(), 1.0);
        cell.SetPulsesPerRev(0.5);
        EXPECT_EQ(cell.GetPulsesPerRev(), 0.5);

        cell.SetSpeedChannel(8);
        EXPECT_EQ(cell.GetSpeedChannel(), 8);
    }
}

TEST(CellParams, FaultSourceBandLimits) {
    auto cellp = NewCell(23);
    CDataCell& cell = *cellp;
    struct Step {
        bool velocity;
        float set;
        float reads;
    };
    // The steps run in order on one cell, so a reading can depend on the steps before it. The
    // velocity limit takes 1 to 10 with both ends included; 20, 12 and 0.5 read 5. The
    // acceleration limit takes 0 and 12800, while 20000 reads 500. A refused acceleration value
    // doesn't keep the last one: after 800, setting -1 reads 500.
    const Step steps[] = {
        {true, 5.0f, 5.0f},     {true, 20.0f, 5.0f},  {true, 12.0f, 5.0f},         {true, 0.5f, 5.0f},
        {true, 1.0f, 1.0f},     {true, 10.0f, 10.0f}, {false, 20000.0f, 500.0f},   {false, 800.0f, 800.0f},
        {false, -1.0f, 500.0f}, {false, 0.0f, 0.0f},  {false, 12800.0f, 12800.0f},
    };
    for (const Step& s : steps) {
        if (s.velocity) {
            cell.SetDelvanVelFmin(s.set);
            EXPECT_EQ(cell.GetDelvanVelFmin(), s.reads) << s.set;
        } else {
            cell.SetDelvanAccFmin(s.set);
            EXPECT_EQ(cell.GetDelvanAccFmin(), s.reads) << s.set;
        }
    }
    // Put gets past the setters, which shows that the getters have rules of their own. A stored
    // velocity limit of 0 reads 10, and a stored acceleration limit of -3 reads 0, not the 500
    // that the setter falls back to.
    Put<float>(cell, 8, 0.0f);
    EXPECT_EQ(cell.GetDelvanVelFmin(), 10.0f);
    Put<float>(cell, 16, -3.0f);
    EXPECT_EQ(cell.GetDelvanAccFmin(), 0.0f);
    // The reserved floats travel untouched.
    EXPECT_EQ(Peek<float>(cell, 12), 1.0f);
    EXPECT_EQ(Peek<float>(cell, 20), 1.0f);
}

TEST(CellParams, FrequencySelectorOfAmplitudePhaseAndPhaseShift) {
    for (int32_t type : {14, 18}) {
        SCOPED_TRACE(type);
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        // The sign selects the meaning: a positive value is a frequency (type 1), a negative one
        // an order (type 2), and 0 means unset. Unset reads as -1, which is order 1.
        cell.SetFrequencyValue(0.0); // unset
        EXPECT_EQ(cell.GetFrequencyValue(), -1.0);
        // Has to be taken before GetFrequencyType, which writes to the record of a cell whose
        // selector is unset.
        const MeasParamBlock unset = BlockOf(cell);
        EXPECT_EQ(cell.GetFrequencyType(), 2);
        // The getter stored order 1.
        EXPECT_NE(BlockOf(cell), unset);
        // The same order 1 is stored in two forms: type 14 holds it negated, as the float +1 at
        // byte 56, and type 18 holds it as the double -1 at byte 16.
        if (type == 14)
            EXPECT_EQ(Peek<float>(cell, 56), 1.0f);
        else
            EXPECT_EQ(Peek<double>(cell, 16), -1.0);
        cell.SetFrequencyValue(50.0);
        EXPECT_EQ(cell.GetFrequencyType(), 1);
        EXPECT_EQ(cell.GetFrequencyValue(), 50.0);
        cell.SetFrequencyValue(-2.0);
        EXPECT_EQ(cell.GetFrequencyType(), 2);
        EXPECT_EQ(cell.GetFrequencyValue(), -2.0);
    }
    // Type 14 keeps the selector negated as a float, narrowed safely.
    auto apsp = NewCell(14);
    CDataCell& aps = *apsp;
    // Negated, this is DBL_MAX, far beyond the range of a float. Converting such a value directly
    // is undefined in C++, so the cell stores FLT_MAX.
    aps.SetFrequencyValue(-DBL_MAX);
    EXPECT_EQ(Peek<float>(aps, 56), FLT_MAX);
    // A new phase-shift cell stores nothing until asked for its type.
    auto shiftp = NewCell(18);
    CDataCell& shift = *shiftp;
    EXPECT_EQ(Peek<double>(shift, 16), 0.0);
    EXPECT_EQ(shift.GetFrequencyValue(), -1.0);
    EXPECT_EQ(Peek<double>(shift, 16), 0.0);
}

TEST(CellParams, OrderResolution) {
    // Types 13 and 39 derive the code from the order set.
    for (int32_t type : {13, 39}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        // Order sets 1 and 3 give code 2, sets 2 and 4 give code 1, and 0 gives 2. Only the first
        // entry names std::pair; the others take their type from it.
        for (const auto& [orderSet, code] : {std::pair{1, 2}, {2, 1}, {3, 2}, {4, 1}, {0, 2}}) {
            cell.SetOrderSet(orderSet);
            EXPECT_EQ(cell.GetResolutionCode(), code) << type << " set " << orderSet;
        }
    }
    // A factor of 0 or less reads through the code.
    auto apsp = NewCell(14);
    CDataCell& aps = *apsp;
    // Codes 1 to 5 give 2 to the power of code + 1: code 1 gives 4, code 3 gives 16 and code 5
    // gives 64. The codes 0 and 6 lie outside that range and give a factor of 0, so a caller that
    // divides by the factor must expect it.
    for (const auto& [code, factor] : {std::pair{1, 4}, {2, 8}, {3, 16}, {4, 32}, {5, 64}, {6, 0}, {0, 0}}) {
        Put<int32_t>(aps, 52, code);
        aps.SetResolutionFactor(0);
        EXPECT_EQ(aps.GetResolutionFactor(), factor) << code;
        aps.SetResolutionFactor(-1);
        EXPECT_EQ(aps.GetResolutionFactor(), factor) << code;
    }
    // A positive factor is returned as it is. The code left in the record is 0 by now and plays no
    // part.
    aps.SetResolutionFactor(12);
    EXPECT_EQ(aps.GetResolutionFactor(), 12);
    auto orderp = NewCell(13);
    CDataCell& order = *orderp;
    // Here the two rules chain: order set 3 gives code 2, and with no factor of its own the cell
    // reads 8 from that code.
    order.SetOrderSet(3);
    order.SetResolutionFactor(0);
    EXPECT_EQ(order.GetResolutionFactor(), 8);
}

TEST(CellParams, OctaveAveragingTakesOnlyLinearOrPeakHold) {
    for (int32_t type : {30, 33}) {
        auto cellp = NewCell(type);
        CDataCell& cell = *cellp;
        cell.SetOctaveAverageType(2);
        EXPECT_EQ(cell.GetOctaveAverageType(), 2);
        // Neither 3 nor 0 is taken, and neither falls back to a default: the 2 set before stays.
        cell.SetOctaveAverageType(3);
        cell.SetOctaveAverageType(0);
        EXPECT_EQ(cell.GetOctaveAverageType(), 2) << type;
        cell.SetOctaveAverageType(1);
        EXPECT_EQ(cell.GetOctaveAverageType(), 1);
    }
}

TEST(CellParams, RecordingChannelSwitches) {
    auto recordingp = NewCell(16);
    CDataCell& recording = *recordingp;
    // Each channel has two bytes, the one for the third argument 1 first. Channel 3 with 0 lands
    // at 2 * 3 + 1 = 7, channel 1 with 1 at 2 * 1 = 2, and channel 0 with 1 clears index 0.
    // Channels 4 and -1 are refused, so the valid ones end at 3.
    EXPECT_TRUE(CDataCellRecord::SetChannelFlag(&recording, 3, 0, true));
    EXPECT_TRUE(CDataCellRecord::SetChannelFlag(&recording, 0, 1, false));
    EXPECT_TRUE(CDataCellRecord::SetChannelFlag(&recording, 1, 1, true));
    EXPECT_FALSE(CDataCellRecord::SetChannelFlag(&recording, 4, 1, true));
    EXPECT_FALSE(CDataCellRecord::SetChannelFlag(&recording, -1, 1, true));
    const uint8_t expected[8] = {0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(BlockOf(recording).data() + 4, expected, 8), 0);
    // The duration and the sampling rate still read as in a new cell, so the switches didn't spill
    // into other fields.
    EXPECT_EQ(recording.GetDuration(), 20.0f);
    EXPECT_EQ(recording.GetRecordFs(), 65536);

    auto spectrump = NewCell(7);
    CDataCell& spectrum = *spectrump;
    const MeasParamBlock block = BlockOf(spectrum);
    // A cell that isn't a recording and a null pointer both get false, and the spectrum's block
    // stays as it was.
    EXPECT_FALSE(CDataCell::SetChannelFlag(&spectrum, 0, 1, true));
    EXPECT_FALSE(CDataCell::SetChannelFlag(nullptr, 0, 1, true));
    EXPECT_EQ(BlockOf(spectrum), block);
}

TEST(CellParams, NextPowerOfTwoSize) {
    // The result is the smallest power of two not below x, and at least 8: 8.5 goes up to 16 and
    // 2560 to 4096. The largest size is 2 to the power of 24, 16777216; anything above it, here
    // one more, gives -1.
    const std::pair<double, int32_t> cases[] = {
        {0, 8}, {-5, 8}, {8, 8}, {8.5, 16}, {9, 16}, {2560, 4096}, {16777216, 16777216}, {16777217, -1},
    };
    for (const auto& [x, size] : cases)
        EXPECT_EQ(NextPowerOfTwoSize(x), size) << x;
}

TEST(CellParams, OtherNamesAnswerAsTheirParameters) {
    for (int32_t type : AllCodes()) {
        SCOPED_TRACE(type);
        // Two cells of one type get the same values in the same order, one through each set of
        // names. The codes that name no leaf run too, where both sides must refuse alike.
        auto ap = NewCell(type);
        CDataCell& a = *ap;
        auto bp = NewCell(type);
        CDataCell& b = *bp;
        EXPECT_EQ(a.HasOrderCount(), a.HasOrders());
        EXPECT_EQ(a.HasExtraFreq(), a.HasSamplingFreq());
        EXPECT_EQ(a.HasDelvanFreqLow(), a.HasDelvanVelFmin());
        EXPECT_EQ(a.HasDelvanFreqHigh(), a.HasDelvanAccFmin());
        EXPECT_EQ(a.HasTrigThreshold(), a.HasTachoTrigLevel());
        EXPECT_EQ(a.HasInputChannel(), a.HasBinaryInput());
        EXPECT_EQ(a.HasDetectType2(), a.HasAuxDetectType());
        EXPECT_EQ(a.HasBearingFreqMin(), a.HasVfdFreqMin());
        EXPECT_EQ(a.HasBearingFreqMax(), a.HasVfdFreqMax());
        EXPECT_EQ(a.HasOneSensorPosition(), a.HasInput());
        EXPECT_EQ(a.HasTwoSensorPositions(), a.HasInputPair());
        EXPECT_EQ(a.HasResolutionMode(), a.HasResolution());
        EXPECT_EQ(a.HasOrderSetting(), a.HasOrderSet());
        EXPECT_EQ(a.HasVornicFreq(), a.HasVornicFs());
        EXPECT_EQ(a.HasSampleRate(), a.HasRecordFs());
        EXPECT_EQ(a.HasFRespSetting(), a.HasFrfResultType());
        EXPECT_EQ(a.HasLevelSettingA(), a.HasFreqWeighting());
        EXPECT_EQ(a.HasLevelSettingB(), a.HasOctaveRange());
        EXPECT_EQ(a.HasLevelSettingC(), a.HasOctaveResolution());
        EXPECT_EQ(a.HasLevelSettingD(), a.HasOctaveAverageType());

        // The same values through either name leave the same blocks and readings.
        a.SetOrderCount(31);
        b.SetOrders(31);
        a.SetExtraFreq(2048);
        b.SetSamplingFreq(2048);
        a.SetDelvanFreqLow(4);
        b.SetDelvanVelFmin(4);
        a.SetDelvanFreqHigh(20000);
        b.SetDelvanAccFmin(20000);
        a.SetTrigThreshold(0);
        b.SetTachoTrigLevel(0);
        a.SetInputChannel(3);
        b.SetBinaryInput(3);
        a.SetDetectType2(2);
        b.SetAuxDetectType(2);
        a.SetBearingFreqMin(40);
        b.SetVfdFreqMin(40);
        a.SetBearingFreqMax(4000);
        b.SetVfdFreqMax(4000);
        a.SetSensorPosition(3, 1);
        b.SetInput(3, 1);
        a.SetOrderSetting(2);
        b.SetOrderSet(2);
        a.SetVornicFreq(512);
        b.SetVornicFs(512);
        a.SetSampleRate(32768);
        b.SetRecordFs(32768);
        a.SetFRespSetting(4);
        b.SetFrfResultType(4);
        a.SetLevelSettingA(3);
        b.SetFreqWeighting(3);
        a.SetLevelSettingB(5);
        b.SetOctaveRange(5);
        a.SetLevelSettingC(4);
        b.SetOctaveResolution(4);
        a.SetLevelSettingD(3);
        b.SetOctaveAverageType(3);
        // Equal blocks show that both names write the same bytes. The readings below then show
        // that the getters apply the same rules to them.
        EXPECT_EQ(BlockOf(a), BlockOf(b));
        EXPECT_EQ(a.GetOrderCount(), b.GetOrders());
        EXPECT_EQ(a.GetExtraFreq(), b.GetSamplingFreq());
        EXPECT_EQ(a.GetDelvanFreqLow(), b.GetDelvanVelFmin());
        EXPECT_EQ(a.GetDelvanFreqHigh(), b.GetDelvanAccFmin());
        EXPECT_EQ(a.GetTrigThreshold(), b.GetTachoTrigLevel());
        EXPECT_EQ(a.GetInputChannel(), b.GetBinaryInput());
        EXPECT_EQ(a.GetDetectType2(), b.GetAuxDetectType());
        EXPECT_EQ(a.GetBearingFreqMin(), b.GetVfdFreqMin());
        EXPECT_EQ(a.GetBearingFreqMax(), b.GetVfdFreqMax());
        EXPECT_EQ(a.GetSensorPosition(0), b.GetInput(0));
        EXPECT_EQ(a.GetSensorPosition(1), b.GetInput(1));
        // No setter is called for this one. In types 13 and 39 it follows from the order set of 2
        // given above.
        EXPECT_EQ(a.GetResolutionMode(), b.GetResolutionCode());
        EXPECT_EQ(a.GetOrderSetting(), b.GetOrderSet());
        EXPECT_EQ(a.GetVornicFreq(), b.GetVornicFs());
        EXPECT_EQ(a.GetSampleRate(), b.GetRecordFs());
        EXPECT_EQ(a.GetFRespSetting(), b.GetFrfResultType());
        EXPECT_EQ(a.GetLevelSettingA(), b.GetFreqWeighting());
        EXPECT_EQ(a.GetLevelSettingB(), b.GetOctaveRange());
        EXPECT_EQ(a.GetLevelSettingC(), b.GetOctaveResolution());
        EXPECT_EQ(a.GetLevelSettingD(), b.GetOctaveAverageType());
    }
}

TEST(CellParams, BlockOfACell) {
    for (int32_t type = 1; type <= 50; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<CDataCell> cell = NewCell(type);
        MeasParamBlock block;
        // The filler shows that Get writes the whole block: a byte left alone after the end of the
        // record would still be 0xEE and differ from the default block.
        block.fill(0xEE);
        ASSERT_TRUE(cell->GetMeasParamBlock(block));
        EXPECT_EQ(block, GetDefaultMeasParamBlock(type));

        // Every byte of the record, reserved ones too, survives Get and then Set on a fresh cell.
        const int32_t n = GetMeasParamRecordSize(type);
        MeasParamBlock patterned = GetDefaultMeasParamBlock(type);
        for (int32_t i = 0; i < n; ++i)
            patterned[4 + i] = uint8_t(0x11 + 7 * i);
        ASSERT_TRUE(cell->SetMeasParamBlock(patterned));
        EXPECT_EQ(BlockOf(*cell), patterned);
        const std::unique_ptr<CDataCell> fresh = NewCell(type);
        ASSERT_TRUE(fresh->SetMeasParamBlock(BlockOf(*cell)));
        EXPECT_EQ(BlockOf(*fresh), patterned);

        // Bytes after the record, and the block's own type code, change nothing.
        MeasParamBlock junk = patterned;
        for (size_t i = 4 + size_t(n); i < junk.size(); ++i)
            junk[i] = 0xA5;
        // No type has the code 99. The cell still takes the block and returns its own code, so the
        // code in a block isn't checked on Set.
        junk[0] = 99;
        const std::unique_ptr<CDataCell> other = NewCell(type);
        ASSERT_TRUE(other->SetMeasParamBlock(junk));
        EXPECT_EQ(BlockOf(*other), patterned);
    }
}

TEST(CellParams, ForeignBlockCopiesTheRecordLength) {
    // A time-waveform block given to an overall-value cell: 76 bytes of its layout.
    auto overallp = NewCell(1);
    CDataCell& overall = *overallp;
    auto timep = NewCell(9);
    CDataCell& time = *timep;
    // Set takes as many bytes as the receiving type's record holds, whatever type the block came
    // from, and translates nothing. The caller has to match block and cell.
    time.SetSamplingFreq(4096);
    MeasParamBlock block;
    ASSERT_TRUE(time.GetMeasParamBlock(block));
    ASSERT_TRUE(overall.SetMeasParamBlock(block));
    EXPECT_EQ(std::memcmp(BlockOf(overall).data() + 4, block.data() + 4, 76), 0);
    MeasParamBlock out;
    ASSERT_TRUE(overall.GetMeasParamBlock(out));
    // The code comes from the receiving cell, not from the waveform block that was stored.
    EXPECT_EQ(out[0], 1);
    // Read in the overall layout: the waveform's duration sits where the band starts, and
    // nothing of it reaches the trigger count at 72.
    EXPECT_EQ(overall.GetFreqMin(), 1.0f);
    EXPECT_EQ(overall.GetTrigCount(), 0);
    // The record ends at 4 + 76 = 80. What follows must be zero and not the rest of the waveform's
    // bytes.
    for (size_t i = 80; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST(CellParams, BaseAndBranchesHaveNoBlock) {
    for (int32_t type : {0, -1, 51}) {
        CodeCell cell(type);
        MeasParamBlock block;
        block.fill(0x33);
        // A refused Get must leave the caller's buffer alone, so the filler has to survive.
        const MeasParamBlock before = block;
        EXPECT_FALSE(cell.GetMeasParamBlock(block));
        EXPECT_EQ(block, before);
        const MeasParamBlock own = cell.Raw();
        // The block offered is a valid one for type 1, so the refusal comes from the cell having
        // no record. Its block member has to stay unchanged as well.
        EXPECT_FALSE(cell.SetMeasParamBlock(GetDefaultMeasParamBlock(1)));
        EXPECT_EQ(cell.Raw(), own);
    }
}

TEST(CellParams, DensitySettingsLiveInTheParameterXml) {
    const std::unique_ptr<CDataCell> density = NewCell(35);
    density->SetAccumDuration(3600);
    density->SetDensBandsPerInterval(8);
    density->SetDensInterval(10);
    EXPECT_EQ(density->GetAccumDuration(), 3600);
    EXPECT_EQ(density->GetDensBandsPerInterval(), 8);
    EXPECT_EQ(density->GetDensInterval(), 10);
    ASSERT_NE(density->GetParams(), nullptr);
    // The setters wrote into the parameter object itself, so the values are there for whatever
    // reads it directly.
    EXPECT_EQ(density->GetParams()->DurationSec, 3600);
    EXPECT_EQ(density->GetParams()->Dens_BandsPerInt, 8);
    EXPECT_EQ(density->GetParams()->Dens_Int, 10);

    // A min/max cell accumulates but has no density bands or interval.
    for (int32_t type : {36, 37, 38, 39}) {
        const std::unique_ptr<CDataCell> minMax = NewCell(type);
        // Written directly into the parameters, which shows that the getter reads them on each
        // call and holds no copy of its own.
        minMax->GetParams()->DurationSec = 7200;
        EXPECT_EQ(minMax->GetAccumDuration(), 7200) << type;
        minMax->SetAccumDuration(600);
        EXPECT_EQ(minMax->GetParams()->DurationSec, 600) << type;
        // Both setters are ignored for these types, so the parameters keep the defaults 2 and 5.
        minMax->SetDensInterval(10);
        minMax->SetDensBandsPerInterval(9);
        EXPECT_EQ(minMax->GetParams()->Dens_Int, 2) << type;
        EXPECT_EQ(minMax->GetParams()->Dens_BandsPerInt, 5) << type;
        EXPECT_EQ(minMax->GetDensInterval(), 2) << type;
    }

    // A plain spectrum has none of them, whatever its XML holds.
    const std::unique_ptr<CDataCell> spectrum = NewCell(7);
    // A spectrum has the same parameter object, but the type decides first: the getters give their
    // absent values, -1 and 2, and the setter leaves the 7200 in place.
    spectrum->GetParams()->DurationSec = 7200;
    spectrum->GetParams()->Dens_Int = 10;
    EXPECT_EQ(spectrum->GetAccumDuration(), -1);
    EXPECT_EQ(spectrum->GetDensInterval(), 2);
    spectrum->SetAccumDuration(60);
    EXPECT_EQ(spectrum->GetParams()->DurationSec, 7200);
}

TEST(CellParams, ExportSwitchesAndDestinationCell) {
    for (int32_t type : {1, 7, 16, 25}) {
        SCOPED_TRACE(type);
        const std::unique_ptr<CDataCell> cell = NewCell(type);
        XmlCellParams* params = cell->GetParams();
        ASSERT_NE(params, nullptr);
        cell->SetStatExport(2);
        cell->SetCsvExport(0);
        cell->SetCloudExport(2);
        EXPECT_EQ(params->StatExport, 2);
        EXPECT_EQ(params->CSVExport, 0);
        EXPECT_EQ(params->Cloud, 2);
        // Now the other direction. Each value differs from the one set above, so a getter
        // returning an old copy would fail.
        params->StatExport = 1;
        params->CSVExport = 2;
        params->Cloud = 1;
        EXPECT_EQ(cell->GetStatExport(), 1);
        EXPECT_EQ(cell->GetCsvExport(), 2);
        EXPECT_EQ(cell->GetCloudExport(), 1);

        // Starts at 0 so that the -1 of a new cell must come from the call. The return value only
        // tells that the id was read; -1 still counts as success.
        int32_t id = 0;
        ASSERT_TRUE(cell->GetDstCellId(id));
        EXPECT_EQ(id, -1);
        params->DstCellId = 42;
        ASSERT_TRUE(cell->GetDstCellId(id));
        EXPECT_EQ(id, 42);
    }
}

TEST(CellParams, ViewUnitPresetsTheGraphDisplay) {
    const std::unique_ptr<CDataCell> spectrum = NewCell(7);
    // Stops the test before the pointer is used below. A new view has no unit of its own until one
    // is set.
    ASSERT_NE(spectrum->GetGraphView(), nullptr);
    EXPECT_TRUE(IsUnitUndefined(spectrum->GetGraphView()->ViewUnit));
    spectrum->SetViewUnit(UnitIps);
    EXPECT_TRUE(UnitsEqual(spectrum->GetGraphView()->ViewUnit, UnitIps));
    // The measured unit stays the cell's own.
    EXPECT_TRUE(UnitsEqual(spectrum->GetUnit(), UnitMmPerS));
}
