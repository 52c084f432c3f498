// The common values and tests the properties dialog's pages ask of the selected cells: the
// common rule with each member's blank value, the members with rules of their own, and the
// data cell model's names of the selection queries checked against the rule they promise.
#include "model/cells/CellSelection.h"

#include "core/k220/PhysicalUnit.h"
#include "model/cells/DataCellTypes.h"
#include "tests/model/PlantTreeSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Owns new cells of the types (without a database); a type of 0 stands for a null entry.
struct Cells {
    // The raw pointers in cells borrow from this list. When the vector grows it moves the
    // unique_ptrs and not the cells, so pointers taken earlier stay valid.
    std::vector<std::unique_ptr<CDataCell>> owned;
    CellSelection cells;

    explicit Cells(std::initializer_list<int32_t> types, I_Db* db = nullptr, I_TreeItem* parent = nullptr) {
        for (int32_t type : types) {
            // A null entry takes a place in both lists, so positions match the types: {14, 0, 14}
            // has its cells at 0 and 2.
            owned.emplace_back(type ? CreateNewDataCell(type, db, parent) : nullptr);
            cells.push_back(owned.back().get());
        }
    }
    // Dereferences without a check, so it must not be asked for the place of a null entry.
    CDataCell& operator[](size_t i) { return *cells[i]; }
};

using Prepare = std::function<void(Cells&)>;
using Query = std::function<bool(const CellSelection&, double&)>;

// A member of any value type as one that answers a double.
template <class T> Query Q(bool (*member)(const CellSelection&, T&)) {
    // The answer is converted even when the member returns false, because the blank value of a
    // failed query is checked as well. A double holds the int and float values of the table
    // exactly, so one table serves both.
    return [member](const CellSelection& cells, double& out) {
        T value{};
        const bool ok = member(cells, value);
        out = double(value);
        return ok;
    };
}

// Each cell in turn gets the next value.
template <class T> Prepare Each(void (CDataCell::*set)(T), std::vector<T> values) {
    // The list may be shorter than the selection: {400, 800} on three cells leaves the third as it
    // was created. It must not be longer, nor reach a null entry, since the setter is called on
    // the dereferenced cell.
    return [set, values](Cells& s) {
        for (size_t i = 0; i < values.size(); ++i)
            (s[i].*set)(values[i]);
    };
}

struct Case {
    const char* what;
    Query query;
    // The list does not own its elements; they live as long as the table that is initialised in
    // place with them, so a Case must not be kept beyond it.
    std::initializer_list<int32_t> types;
    Prepare prepare;
    bool ok;
    double value;
};

// Once cells disagree the answer has to stay blank: 5, 7, 5 gives -1 although the last equals the
// first. A cell that lacks the setting wins over a disagreement: 400, 800 and an overall give
// false, not true.
TEST(CellSelectionCommon, MembersOverSelections) {
    // Rows with this one rest on the values of newly created cells, such as the Fmin of 10 shared
    // by types 7 and 9.
    const Prepare none = [](Cells&) {};
    // CommonManualEntry answers with codes of its own: 3 and 3 give 3, 0 and 0 give 2, 3 and 2
    // give 1. With a spectrum in the selection it returns false and the value is 1 again, so the
    // return value has to be looked at first.
    const auto route = [](std::vector<int32_t> entries) {
        return [entries](Cells& s) {
            for (size_t i = 0; i < entries.size(); ++i)
                s[i].SetRouteEntry(entries[i]);
        };
    };
    // This member takes an additional argument, which Q cannot pass on, so it is fixed to 1 here.
    // The row that expects a type sets it for the same 1.
    const Query window1 = [](const CellSelection& c, double& out) {
        int32_t v = 0;
        const bool ok = CommonWindowType(c, 1, v);
        out = v;
        return ok;
    };
    // NaN is not equal to itself, so two cells that both hold it count as different: true with the
    // blank -1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three outcomes of the common rule: a cell lacks the setting, false with the blank; the cells
    // have it but differ, true with the blank; they agree, true with the value. For the lines, {7,
    // 9} gives false and -1, 400 and 800 give true and -1, 800 twice gives true and 800. The blank
    // belongs to the member: -1 for the lines, 0 for the trigger control.
    const Case cases[] = {
        // The common rule on one member, then every member on a selection of its kind.
        {"one cell", Q(CommonLines), {7}, Each(&CDataCell::SetLines, {400}), true, 400},
        {"400 and 800 lines", Q(CommonLines), {7, 7}, Each(&CDataCell::SetLines, {400, 800}), true, -1},
        {"800 and 800 lines", Q(CommonLines), {7, 7}, Each(&CDataCell::SetLines, {800, 800}), true, 800},
        {"spectrum and time waveform", Q(CommonLines), {7, 9}, none, false, -1},
        {"spectrum and time waveform, Fmin", Q(CommonFreqMin), {7, 9}, none, true, 10},
        {"empty", Q(CommonLines), {}, none, false, -1},
        {"null entry", Q(CommonLines), {7, 0}, none, false, -1},
        {"5, 7, 5 stays blank", Q(CommonLines), {7, 7, 7}, Each(&CDataCell::SetLines, {5, 7, 5}), true, -1},
        {"differ, then one lacks it",
         Q(CommonLines),
         {7, 7, 1},
         Each(&CDataCell::SetLines, {400, 800}),
         false,
         -1},
        {"Fmin 5, 7, 5",
         Q(CommonFreqMin),
         {7, 7, 7},
         Each(&CDataCell::SetFreqMin, {5.f, 7.f, 5.f}),
         true,
         -1},
        {"Fmin not a number",
         Q(CommonFreqMin),
         {7, 7},
         Each(&CDataCell::SetFreqMin, {float(nan), float(nan)}),
         true,
         -1},
        {"Fmax", Q(CommonFreqMax), {1, 9}, Each(&CDataCell::SetFreqMax, {1000.f, 1000.f}), true, 1000},
        {"duration", Q(CommonDuration), {9, 9}, Each(&CDataCell::SetDuration, {2.f, 3.f}), true, -1},
        {"band range", Q(CommonBandRange), {7, 8}, Each(&CDataCell::SetBandRange, {500.f, 500.f}), true, 500},
        {"band range of an overall", Q(CommonBandRange), {7, 1}, none, false, -1},
        {"overlap", Q(CommonOverlap), {7, 7}, Each(&CDataCell::SetOverlap, {50.f, 50.f}), true, 50},
        {"order counts", Q(CommonOrderCount), {29, 29}, Each(&CDataCell::SetOrders, {20, 20}), true, 20},
        {"order counts differ",
         Q(CommonOrderCount),
         {29, 29},
         Each(&CDataCell::SetOrders, {20, 40}),
         true,
         -1},
        {"order range", Q(CommonOrders), {13, 27}, Each(&CDataCell::SetOrderSet, {3, 3}), true, 3},
        {"sampling 0 and 1000",
         Q(CommonSamplingFreq),
         {16, 16},
         Each(&CDataCell::SetRecordFs, {0, 1000}),
         true,
         -1},
        {"sampling of a spectrum", Q(CommonSamplingFreq), {7}, none, false, -1},
        {"tracking Fmax",
         Q(CommonTrackFreqMax),
         {14, 14},
         Each(&CDataCell::SetTrackFreqMax, {200.f, 200.f}),
         true,
         200},
        {"frf result", Q(CommonFrfResultType), {22, 22}, Each(&CDataCell::SetFrfResultType, {2, 3}), true, 0},
        {"octave range", Q(CommonOctaveRange), {30, 30}, Each(&CDataCell::SetOctaveRange, {4, 4}), true, 4},
        {"octave resolution",
         Q(CommonOctaveResolution),
         {30, 30},
         Each(&CDataCell::SetOctaveResolution, {3, 12}),
         true,
         0},
        {"weighting", Q(CommonFreqWeighting), {30, 33}, Each(&CDataCell::SetFreqWeighting, {1, 2}), true, -1},
        {"weighting of a spectrum", Q(CommonFreqWeighting), {7}, none, false, -1},
        {"level averaging",
         Q(CommonLevelAveraging),
         {30, 33},
         Each(&CDataCell::SetOctaveAverageType, {2, 2}),
         true,
         2},
        {"speed channel", Q(CommonSpeedChannel), {6, 6}, Each(&CDataCell::SetSpeedChannel, {2, 2}), true, 2},
        {"trigger control", Q(CommonTrigControl), {1, 9}, Each(&CDataCell::SetTrigControl, {2, 1}), true, 0},
        {"trigger count", Q(CommonTrigCount), {1, 12}, Each(&CDataCell::SetTrigCount, {4, 4}), true, 4},
        {"VFD Fmin", Q(CommonVfdFreqMin), {48, 48}, Each(&CDataCell::SetVfdFreqMin, {30.f, 30.f}), true, 30},
        {"VFD Fmax of an overall", Q(CommonVfdFreqMax), {48, 1}, none, false, -1},
        {"frequency type", Q(CommonFrequencyType), {14, 14}, none, true, 2},
        {"order value, null skipped",
         Q(CommonOrderFrequencyValue),
         {14, 0, 14},
         [](Cells& s) {
             // Position 1 is null and is left out. This query passes over a null entry, while
             // CommonLines turns false on {7, 0}.
             s[0].SetFrequencyValue(50.0);
             s[2].SetFrequencyValue(50.0);
         },
         true,
         50},
        {"order value differs",
         Q(CommonOrderFrequencyValue),
         {14, 18},
         Each(&CDataCell::SetFrequencyValue, {50.0, -2.0}),
         true,
         0},
        {"window 1 of frf",
         window1,
         {22, 22},
         [](Cells& s) {
             // The type comes first and the number of the window second; 3 is the value expected
             // back.
             s[0].SetWindowType(3, 1);
             s[1].SetWindowType(3, 1);
         },
         true,
         3},
        {"window 1 of a spectrum", window1, {7}, none, false, 0},
        {"stat export of statics",
         Q(CommonStatExport),
         {1, 4},
         Each(&CDataCell::SetStatExport, {2, 2}),
         true,
         2},
        {"stat export of a spectrum", Q(CommonStatExport), {1, 7}, none, false, 0},
        {"csv export of every cell",
         Q(CommonCsvExport),
         {7, 19},
         Each(&CDataCell::SetCsvExport, {2, 2}),
         true,
         2},
        {"csv export differs", Q(CommonCsvExport), {7, 19}, Each(&CDataCell::SetCsvExport, {2, 0}), true, 0},
        // Detection and resolution keep rules of their own.
        {"detection RMS and P-P",
         Q(CommonDetectType),
         {1, 1},
         Each(&CDataCell::SetDetectType, {1, 3}),
         true,
         -1},
        {"detection 0, 3, 0",
         Q(CommonDetectType),
         {1, 1, 1},
         Each(&CDataCell::SetDetectType, {0, 3, 0}),
         true,
         -1},
        {"detection agrees", Q(CommonDetectType), {1, 3}, Each(&CDataCell::SetDetectType, {3, 3}), true, 3},
        {"detection of a spectrum", Q(CommonDetectType), {1, 7}, none, false, 0},
        {"resolution factors 2 and 4",
         Q(CommonResolutionFactor),
         {14, 14},
         Each(&CDataCell::SetResolutionFactor, {2, 4}),
         false,
         0},
        {"resolution factors agree, null skipped",
         Q(CommonResolutionFactor),
         {14, 0, 18},
         [](Cells& s) {
             // The resolution factor follows another rule: 2 and 4 give false and 0, not true with
             // a blank. A null entry is passed over, so 4, null, 4 agree.
             s[0].SetResolutionFactor(4);
             s[2].SetResolutionFactor(4);
         },
         true,
         4},
        // The route settings.
        {"manual entry 3/3", Q(CommonManualEntry), {1, 1}, route({3, 3}), true, 3},
        {"manual entry 0/0", Q(CommonManualEntry), {1, 1}, route({0, 0}), true, 2},
        {"manual entry 3/2", Q(CommonManualEntry), {1, 1}, route({3, 2}), true, 1},
        {"manual entry of a spectrum", Q(CommonManualEntry), {1, 7}, route({3, 3}), false, 1},
        {"interval 7, 7, 14",
         Q(CommonRouteIntervalSize),
         {1, 7, 1},
         Each(&CDataCell::SetInterval, {7, 7, 14}),
         true,
         -1},
        {"interval of a balancing cell", Q(CommonRouteIntervalSize), {1, 21}, none, false, -1},
        {"interval type",
         Q(CommonRouteIntervalType),
         {1, 7},
         Each(&CDataCell::SetIntervalType, {2, 2}),
         true,
         2},
        {"to route differs", Q(CommonTransferToRoute), {1, 7}, Each(&CDataCell::SetToRoute, {1, 2}), true, 0},
        {"to route of a file cell", Q(CommonTransferToRoute), {32}, none, false, 0},
    };
    for (const Case& c : cases) {
        // New cells for each row, so settings made by one row cannot reach the next.
        Cells s(c.types);
        c.prepare(s);
        double value = 12345;
        EXPECT_EQ(c.query(s.cells, value), c.ok) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST(CellSelectionCommon, UnitsCompareByIndexAndPrefixOrFreeText) {
    Cells s({1, 1, 7});
    for (CDataCell* c : s.cells)
        c->SetUnit(k220::UnitMmPerS);
    k220::PhysicalUnit unit;
    EXPECT_TRUE(CommonUnit(s.cells, unit));
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitMmPerS));
    EXPECT_TRUE(SameUnitQuantity(s.cells));
    EXPECT_TRUE(AllUnitsEqual(s.cells));
    EXPECT_FALSE(AllUnitsFreeText(s.cells));

    s[1].SetUnit(k220::UnitMPerS); // same quantity, other prefix
    // The prefixes differ, so there is no common unit, yet the answer is true: an undefined unit
    // serves as the blank here.
    EXPECT_TRUE(CommonUnit(s.cells, unit));
    EXPECT_TRUE(k220::IsUnitUndefined(unit));
    EXPECT_TRUE(SameUnitQuantity(s.cells));
    EXPECT_FALSE(AllUnitsEqual(s.cells));

    s[2].SetUnit(k220::UnitG); // acceleration
    EXPECT_FALSE(SameUnitQuantity(s.cells));

    // One null entry turns the four queries false, even the two that are true for an empty
    // selection further down.
    Cells withNull({1, 0});
    EXPECT_FALSE(CommonUnit(withNull.cells, unit));
    EXPECT_FALSE(AllUnitsEqual(withNull.cells));
    EXPECT_FALSE(AllUnitsFreeText(withNull.cells));
    EXPECT_FALSE(SameUnitQuantity(withNull.cells));

    // Without cells there is nothing to contradict AllUnitsFreeText() and AllUnitsEqual(), so they
    // hold, whereas SameUnitQuantity() needs at least one cell.
    const CellSelection empty;
    EXPECT_FALSE(SameUnitQuantity(empty));
    EXPECT_TRUE(AllUnitsFreeText(empty));
    EXPECT_TRUE(AllUnitsEqual(empty));
}

TEST(CellSelectionCommon, FreeTextUnits) {
    Cells s({1, 3});
    k220::PhysicalUnit user = k220::UnitUser;
    user.text[0] = 'x';
    s[0].SetUnit(user);
    s[1].SetUnit(user);
    EXPECT_TRUE(AllUnitsFreeText(s.cells));
    EXPECT_TRUE(AllUnitsEqual(s.cells));
    // Index and prefix stay the same and only the text changes, so free-text units are told apart
    // by their text.
    user.text[0] = 'y';
    s[1].SetUnit(user);
    EXPECT_TRUE(AllUnitsFreeText(s.cells));
    EXPECT_FALSE(AllUnitsEqual(s.cells));
    k220::PhysicalUnit unit;
    EXPECT_TRUE(CommonUnit(s.cells, unit));
    EXPECT_TRUE(k220::IsUnitUndefined(unit));
}

struct TestCase {
    const char* what;
    std::function<bool(const CellSelection&)> test;
    std::initializer_list<int32_t> types;
    bool expected;
};

TEST(CellSelectionCommon, Tests) {
    const auto ofType7 = [](const CellSelection& c) { return AnyOfType(c, 7); };
    // Empty selections give false throughout this table, also for the members that begin with All.
    // A null entry makes the All members tested with one false, while AnyOfType passes over it:
    // {1, 0, 7} still finds type 7. AllUnitsEditable is not AllUnitEditable, which is spelled with
    // one letter less and is true for an empty selection.
    const TestCase cases[] = {
        {"value limits empty", AllSupportValueLimits, {}, false},
        {"value limits of overall, DC, speed, manual", AllSupportValueLimits, {1, 4, 6, 3, 11, 48}, true},
        {"value limits of amplitude-phase", AllSupportValueLimits, {1, 14}, false},
        {"value limits of a spectrum", AllSupportValueLimits, {7}, false},
        {"value limits with null", AllSupportValueLimits, {1, 0}, false},
        {"balancing", AnyBalancing, {7, 21}, true},
        {"no balancing", AnyBalancing, {7, 0}, false},
        {"image", AnyImage, {19, 7}, true},
        {"thermal image is no image", AnyImage, {31}, false},
        {"type 7", ofType7, {1, 0, 7}, true},
        {"no type 7", ofType7, {1, 8}, false},
        {"no type 7 when empty", ofType7, {}, false},
        // The data cell model's names promise the rule of the landed queries.
        {"AllHaveInput empty", AllHaveInput, {}, false},
        {"AllHaveInput", AllHaveInput, {1, 7}, true},
        {"AllHaveInput manual", AllHaveInput, {1, 3}, false},
        {"AllHaveInputPair", AllHaveInputPair, {12, 22}, true},
        {"AllHaveInputPair one channel", AllHaveInputPair, {12, 7}, false},
        {"AllUnitsEditable empty", AllUnitsEditable, {}, false},
        {"AllUnitsEditable", AllUnitsEditable, {1, 7}, true},
        {"AllUnitsEditable fixed unit", AllUnitsEditable, {1, 24}, false},
        {"AllUnitsEditable with null", AllUnitsEditable, {1, 0}, false},
    };
    for (const TestCase& c : cases) {
        Cells s(c.types);
        EXPECT_EQ(c.test(s.cells), c.expected) << c.what;
    }
}

// The template and the input: false without cells or with different types; else the common id,
// -1 (template) or 0 (input) when the cells differ. The point type: false and 0 when it differs.
TEST(CellSelectionCommon, TemplateInputAndPointTypeFollowTheModelRule) {
    // 99 is not an expected answer, so the -1 below must have been written by the call that
    // returned false.
    int32_t value = 99;
    EXPECT_FALSE(CommonTemplate({}, value));
    EXPECT_EQ(value, -1);
    Cells mixed({7, 1});
    EXPECT_FALSE(CommonTemplate(mixed.cells, value));
    Cells spectra({7, 7});
    spectra[0].SetSubType(15);
    spectra[1].SetSubType(15);
    EXPECT_TRUE(CommonTemplate(spectra.cells, value));
    EXPECT_EQ(value, 15);
    // Same type but different templates: still true, and -1 stands for the difference. False is
    // kept for an empty or mixed selection.
    spectra[1].SetSubType(16);
    EXPECT_TRUE(CommonTemplate(spectra.cells, value));
    EXPECT_EQ(value, -1);

    // The 0 picks the same input that SetInput() names in its second argument. A difference is
    // shown as 0 here and not as -1.
    EXPECT_FALSE(CommonInput({}, 0, value));
    spectra[0].SetInput(2, 0);
    spectra[1].SetInput(2, 0);
    EXPECT_TRUE(CommonInput(spectra.cells, 0, value));
    EXPECT_EQ(value, 2);
    spectra[1].SetInput(3, 0);
    EXPECT_TRUE(CommonInput(spectra.cells, 0, value));
    EXPECT_EQ(value, 0);

    // The point type: false and 0 when the points differ.
    CBranch machine(nullptr, nullptr, BRANCH_MACHINE);
    CBranch p2(nullptr, &machine, BRANCH_POINT_2D);
    CBranch p3(nullptr, &machine, BRANCH_POINT_3D);
    spectra[0].SetParent(&p2);
    spectra[1].SetParent(&p2);
    EXPECT_TRUE(CommonPointType(spectra.cells, value));
    EXPECT_EQ(value, BRANCH_POINT_2D);
    // Another kind of point makes this query false, unlike the template and the input, which stay
    // true with a blank.
    spectra[1].SetParent(&p3);
    EXPECT_FALSE(CommonPointType(spectra.cells, value));
    EXPECT_EQ(value, 0);
}

class CellSelectionOnline : public planttest::PlantFile {};

// Pulses and the tacho level are offered only for cells of an online database.
TEST_F(CellSelectionOnline, SpeedSettingsNeedAnOnlineDatabase) {
    Cells s({6, 6}, m_Db.get(), m_Root);
    s[0].SetPulsesPerRev(2.0);
    s[1].SetPulsesPerRev(2.0);
    s[0].SetTachoTrigLevel(1.5f);
    s[1].SetTachoTrigLevel(1.5f);
    double pulses = 0;
    float level = 0;
    // Both cells hold equal values, so the false can only come from the database not being online;
    // the output still gets its blank, -1.
    EXPECT_FALSE(CommonPulsesPerRotation(s.cells, pulses));
    EXPECT_EQ(pulses, -1.0);
    EXPECT_FALSE(CommonTachoTrigLevel(s.cells, level));
    EXPECT_EQ(level, -1.0f);

    ASSERT_TRUE(m_Db->SetOnlineDatabase(1));
    Reopen();
    // New cells after Reopen(), built on the current m_Db and m_Root; s was made for the database
    // as it was before and is not asked again.
    Cells online({6, 6}, m_Db.get(), m_Root);
    online[0].SetPulsesPerRev(2.0);
    online[1].SetPulsesPerRev(2.0);
    online[0].SetTachoTrigLevel(1.5f);
    online[1].SetTachoTrigLevel(1.5f);
    EXPECT_TRUE(CommonPulsesPerRotation(online.cells, pulses));
    EXPECT_EQ(pulses, 2.0);
    EXPECT_TRUE(CommonTachoTrigLevel(online.cells, level));
    EXPECT_EQ(level, 1.5f);
    // On an online database a difference is the usual true with -1; false is for cells that do not
    // offer the setting.
    online[1].SetPulsesPerRev(3.0);
    EXPECT_TRUE(CommonPulsesPerRotation(online.cells, pulses));
    EXPECT_EQ(pulses, -1.0);
}

} // namespace
