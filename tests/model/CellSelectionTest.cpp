// Queries over a selection of cells: kind tests, common values with their sentinels, and the
// rules of their own (type and subtype, parent kind, sensor position, name, recording flags).
#include "model/cells/CellSelection.h"

#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Owns new cells of the types; a type of 0 stands for a null entry.
struct Selection {
    std::vector<std::unique_ptr<CDataCell>> owned;
    CellSelection cells;

    Selection(std::initializer_list<int32_t> types, I_TreeItem* parent = nullptr) {
        for (int32_t type : types) {
            owned.emplace_back(type ? CreateNewDataCell(type, nullptr, parent) : nullptr);
            cells.push_back(owned.back().get());
        }
    }
    CDataCell& operator[](size_t i) { return *cells[i]; }
};

using CellSelectionPrepare = std::function<void(Selection&)>;

struct KindCase {
    const char* what;
    std::function<bool(const CellSelection&)> query;
    std::initializer_list<int32_t> types;
    bool expected;
};

TEST(CellSelection, KindTests) {
    auto ofType16 = [](const CellSelection& c) { return AllOfType(c, 16); };
    // The empty selection splits the members: AllBalancing, AllFreqResponse, AllOfType,
    // AllUnitEditable and AllSupportOnline give true, the other All members of the table false. A
    // caller that needs at least one cell has to check that itself for the first group. Null
    // entries differ too: AllOfType and AllSupportOnline pass over them, so {16, 0, 16} is true,
    // while AllStatic gives false on {1, 0}.
    const KindCase cases[] = {
        {"AllBalancing empty", AllBalancing, {}, true},
        {"AllFreqResponse empty", AllFreqResponse, {}, true},
        {"AllOfType empty", ofType16, {}, true},
        {"AllUnitEditable empty", AllUnitEditable, {}, true},
        {"AllSupportOnline empty", AllSupportOnline, {}, true},
        {"AllCenterLine empty", AllCenterLine, {}, false},
        {"AllDynamic empty", AllDynamic, {}, false},
        {"AllImage empty", AllImage, {}, false},
        {"AllThermalImage empty", AllThermalImage, {}, false},
        {"AllOctaveSpec empty", AllOctaveSpec, {}, false},
        {"AllSingleValue empty", AllSingleValue, {}, false},
        {"AllSpecType empty", AllSpecType, {}, false},
        {"AllStatic empty", AllStatic, {}, false},
        {"AllHaveOneSensorPosition empty", AllHaveOneSensorPosition, {}, false},
        {"AllHaveTwoSensorPositions empty", AllHaveTwoSensorPositions, {}, false},
        {"AnyCepstrum empty", AnyCepstrum, {}, false},
        {"AnyHasData empty", AnyHasData, {}, false},
        {"AllBalancing", AllBalancing, {21, 21}, true},
        {"AllBalancing mixed", AllBalancing, {21, 7}, false},
        {"AllFreqResponse", AllFreqResponse, {22}, true},
        {"AllOfType skips null", ofType16, {16, 0, 16}, true},
        {"AllOfType mixed", ofType16, {16, 7}, false},
        {"AllUnitEditable fixed unit", AllUnitEditable, {1, 24}, false},
        {"AllSupportOnline skips null", AllSupportOnline, {7, 0, 1}, true},
        {"AllSupportOnline cepstrum", AllSupportOnline, {7, 47}, false},
        {"AllSupportOnline recording", AllSupportOnline, {16}, false},
        {"AllCenterLine", AllCenterLine, {17, 17}, true},
        {"AllDynamic", AllDynamic, {7, 9, 12}, true},
        {"AllDynamic with static", AllDynamic, {7, 1}, false},
        {"AllImage", AllImage, {19}, true},
        {"AllThermalImage", AllThermalImage, {31, 19}, false},
        {"AllOctaveSpec", AllOctaveSpec, {30}, true},
        {"AllSingleValue", AllSingleValue, {1, 3, 6}, true},
        {"AllSpecType", AllSpecType, {7, 8, 45}, true},
        {"AllStatic", AllStatic, {1, 2}, true},
        {"AllStatic with null", AllStatic, {1, 0}, false},
        {"AllHaveOneSensorPosition", AllHaveOneSensorPosition, {1, 7}, true},
        {"AllHaveOneSensorPosition manual", AllHaveOneSensorPosition, {1, 3}, false},
        {"AllHaveTwoSensorPositions", AllHaveTwoSensorPositions, {12, 22}, true},
        {"AllHaveTwoSensorPositions one channel", AllHaveTwoSensorPositions, {12, 7}, false},
        {"AnyCepstrum", AnyCepstrum, {7, 47}, true},
        {"AnyCepstrum none", AnyCepstrum, {7, 0}, false},
    };
    for (const KindCase& c : cases) {
        Selection s(c.types);
        EXPECT_EQ(c.query(s.cells), c.expected) << c.what;
    }
}

// Stored data counts only for a stored cell.
TEST(CellSelection, AnyHasDataAsksTheStoredFlag) {
    Selection s({7, 1});
    // The flag alone is not enough: the cell has no id yet, so it counts as not stored. With id 12
    // the same flag is accepted.
    s[0].SetDbFlags(1);
    EXPECT_FALSE(AnyHasData(s.cells));
    s[0].SetId(12);
    EXPECT_TRUE(AnyHasData(s.cells));
    // Another flag value, 2, does not count as data although the cell still has its id.
    s[0].SetDbFlags(2);
    EXPECT_FALSE(AnyHasData(s.cells));
}

// The value type is a parameter so that the queries are called with their own output type, without
// a conversion in between; integer and float members therefore need separate tables.
template <class T> struct ValueCase {
    const char* what;
    std::function<bool(const CellSelection&, T&)> query;
    std::initializer_list<int32_t> types;
    CellSelectionPrepare prepare;
    bool ok;
    T value;
};

TEST(CellSelection, CommonIntegerValues) {
    const auto none = [](Selection&) {};
    // One count per cell from the first on: {4} for two cells sets the first and leaves the second
    // alone, which suits a second cell that lacks the setting. The list is copied into the inner
    // function, because the argument is gone when that is called.
    const auto averages = [](std::vector<int32_t> counts) {
        return [counts](Selection& s) {
            size_t i = 0;
            for (int32_t n : counts)
                s[i++].SetAveragesCount(n);
        };
    };
    // The return value tells whether the cells have the setting, the value whether they agree.
    // Averages 4 and 8 give true and -1; with a cell of type 19 added they give false and -1. The
    // blank differs by member: -1 for the averages, 0 for the detection types.
    const ValueCase<int32_t> cases[] = {
        {"empty", CommonAveragesCount, {}, none, false, -1},
        {"agree", CommonAveragesCount, {7, 7}, averages({4, 4}), true, 4},
        {"differ", CommonAveragesCount, {7, 7}, averages({4, 8}), true, -1},
        {"one lacks it", CommonAveragesCount, {7, 19}, averages({4}), false, -1},
        {"first lacks it", CommonAveragesCount, {19, 7}, none, false, -1},
        {"differ, then one lacks it", CommonAveragesCount, {7, 7, 19}, averages({4, 8}), false, -1},
        {"null entry", CommonAveragesCount, {7, 0}, none, false, -1},
        {"spectrum averaging", CommonSpecAverageType, {7, 8}, none, true, 1},
        {"spectrum averaging of an overall", CommonSpecAverageType, {7, 1}, none, false, 0},
        {"value averaging differs",
         CommonValueAverageType,
         {1, 4},
         [](Selection& s) { s[1].SetValueAverageType(3); },
         true,
         0},
        {"binary input",
         CommonInputChannel,
         {20, 20},
         [](Selection& s) {
             // SetBinaryInput() is the setting that CommonInputChannel() reads for type 20; with a
             // cell of type 7 in the selection the query gives false.
             s[0].SetBinaryInput(3);
             s[1].SetBinaryInput(3);
         },
         true,
         3},
        {"binary input of a spectrum", CommonInputChannel, {20, 7}, none, false, -1},
        {"second detection type", CommonDetectType2, {1}, none, false, 0},
        {"demodulation detection",
         CommonEnvDetectType,
         {2, 2},
         [](Selection& s) { s[1].SetEnvDetectType(3); },
         true,
         0},
        {"signal components of densities",
         CommonSignalComponent,
         {40, 40},
         [](Selection& s) {
             s[0].SetSignalComponent(1);
             s[1].SetSignalComponent(2);
         },
         true,
         -1},
        {"signal component agrees",
         CommonSignalComponent,
         {2, 40},
         [](Selection& s) {
             // Types 2 and 40 both have the setting, so cells of different types can still agree;
             // the type itself is not compared.
             s[0].SetSignalComponent(2);
             s[1].SetSignalComponent(2);
         },
         true,
         2},
        {"density interval",
         CommonDensInterval,
         {35, 43},
         [](Selection& s) {
             s[0].SetDensInterval(10);
             s[1].SetDensInterval(10);
         },
         true,
         10},
        {"density interval of a spectrum", CommonDensInterval, {35, 7}, none, false, -1},
        {"density bands",
         CommonDensBands,
         {35, 35},
         [](Selection& s) {
             s[0].SetDensBandsPerInterval(5);
             s[1].SetDensBandsPerInterval(10);
         },
         true,
         -1},
        {"accumulation",
         CommonAccumDuration,
         {36, 35},
         [](Selection& s) {
             s[0].SetAccumDuration(60);
             s[1].SetAccumDuration(60);
         },
         true,
         60},
        {"accumulation of a spectrum", CommonAccumDuration, {36, 7}, none, false, -1},
    };
    for (const ValueCase<int32_t>& c : cases) {
        Selection s(c.types);
        c.prepare(s);
        // The query gets this variable directly and no row expects 12345, so a member that leaves
        // its output alone on failure is caught.
        int32_t value = 12345;
        EXPECT_EQ(c.query(s.cells, value), c.ok) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST(CellSelection, CommonFloatValuesNeverAgreeOnNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto none = [](Selection&) {};
    // Rows without preparation rest on the values of new cells, such as 500 for types 2 and 8. One
    // NaN or two count as a difference and give true with -1, since NaN does not compare equal
    // even to NaN.
    const ValueCase<float> cases[] = {
        {"empty", CommonEnvFreqMin, {}, none, false, -1.0f},
        {"agree", CommonEnvFreqMin, {2, 8}, none, true, 500.0f},
        {"one NaN", CommonEnvFreqMin, {2, 2}, [nan](Selection& s) { s[1].SetEnvFreqMin(nan); }, true, -1.0f},
        {"both NaN",
         CommonEnvFreqMax,
         {2, 2},
         [nan](Selection& s) {
             s[0].SetEnvFreqMax(nan);
             s[1].SetEnvFreqMax(nan);
         },
         true,
         -1.0f},
        {"lacks it", CommonEnvFreqMax, {2, 1}, none, false, -1.0f},
        {"low-speed sampling", CommonVornicFreq, {15, 45}, none, true, 1024.0f},
        {"low-speed sampling of a spectrum", CommonVornicFreq, {15, 7}, none, false, -1.0f},
        {"sampling frequency",
         CommonExtraFreq,
         {9, 12},
         [](Selection& s) {
             s[0].SetSamplingFreq(2048.0f);
             s[1].SetSamplingFreq(2048.0f);
         },
         true,
         2048.0f},
        {"sampling frequency of a density", CommonExtraFreq, {9, 42}, none, false, -1.0f},
        {"velocity band", CommonDelvanFreqLow, {23, 23}, none, true, 10.0f},
        {"acceleration band differs",
         CommonDelvanFreqHigh,
         {23, 23},
         [](Selection& s) { s[1].SetDelvanAccFmin(1000.0f); },
         true,
         -1.0f},
    };
    for (const ValueCase<float>& c : cases) {
        Selection s(c.types);
        c.prepare(s);
        float value = 12345.0f;
        EXPECT_EQ(c.query(s.cells, value), c.ok) << c.what;
        // Exact comparison works because the numbers are stored as they are and not calculated. A
        // NaN could not be an expected value here, as it would fail the comparison, hence the
        // separate check after the loop.
        EXPECT_EQ(value, c.value) << c.what;
    }
    // A single cell has nothing to disagree with.
    Selection one({2});
    one[0].SetEnvFreqMin(nan);
    float value = 0;
    EXPECT_TRUE(CommonEnvFreqMin(one.cells, value));
    EXPECT_TRUE(std::isnan(value));
}

TEST(CellSelection, TypeSubtypeAndParent) {
    // The temporary selection lives to the end of the statement, so its pointers are valid during
    // the query. 0 stands for no cells and -1 for mixed types.
    EXPECT_EQ(CommonDataType(Selection({}).cells), 0);
    EXPECT_EQ(CommonDataType(Selection({7, 7}).cells), 7);
    EXPECT_EQ(CommonDataType(Selection({7, 8}).cells), -1);

    int32_t subtype = 0;
    EXPECT_FALSE(CommonTypeAndSubtype(Selection({}).cells, subtype));
    EXPECT_EQ(subtype, -1);
    // Set back to 0 so that the -1 of the second call is not left over from the first.
    subtype = 0;
    EXPECT_FALSE(CommonTypeAndSubtype(Selection({7, 8}).cells, subtype));
    EXPECT_EQ(subtype, -1);
    Selection same({7, 7});
    same[0].SetSubType(5);
    same[1].SetSubType(5);
    EXPECT_TRUE(CommonTypeAndSubtype(same.cells, subtype));
    EXPECT_EQ(subtype, 5);
    // Equal types with different subtypes stay true; the -1 is the same as in the failed calls, so
    // only the return value separates the two.
    same[1].SetSubType(6);
    EXPECT_TRUE(CommonTypeAndSubtype(same.cells, subtype));
    EXPECT_EQ(subtype, -1);

    CBranch machine(nullptr, nullptr, BRANCH_MACHINE);
    CBranch point(nullptr, &machine, BRANCH_POINT_1D);
    CBranch otherPoint(nullptr, &machine, BRANCH_POINT_1D);
    // The two cells sit under different branches of the same kind; the kind is compared and not
    // the parent, so they agree.
    Selection onPoints({7, 1});
    onPoints[0].SetParent(&point);
    onPoints[1].SetParent(&otherPoint);
    int32_t kind = -1;
    EXPECT_TRUE(CommonParentKind(onPoints.cells, kind));
    EXPECT_EQ(kind, BRANCH_POINT_1D);
    onPoints[1].SetParent(&machine);
    EXPECT_FALSE(CommonParentKind(onPoints.cells, kind));
    EXPECT_EQ(kind, 0);
    kind = -1;
    EXPECT_FALSE(CommonParentKind(Selection({}).cells, kind));
    EXPECT_EQ(kind, 0);
}

TEST(CellSelection, SensorPositionAndName) {
    int32_t position = -1;
    EXPECT_FALSE(CommonSensorPosition(Selection({}).cells, 0, position));
    EXPECT_EQ(position, 0);
    Selection s({12, 5});
    // The second argument names the position that is set: both cells get 3 at position 1, but 1
    // and 2 at position 0. The queries then find 3 for position 1 and the blank 0 for position 0,
    // both with true.
    s[0].SetInput(3, 1);
    s[1].SetInput(3, 1);
    s[0].SetInput(1, 0);
    s[1].SetInput(2, 0);
    EXPECT_TRUE(CommonSensorPosition(s.cells, 1, position));
    EXPECT_EQ(position, 3);
    position = -1;
    EXPECT_TRUE(CommonSensorPosition(s.cells, 0, position));
    EXPECT_EQ(position, 0);

    QString name;
    EXPECT_FALSE(CommonName(Selection({}).cells, name));
    EXPECT_EQ(name, QStringLiteral("---"));
    Selection one({7});
    one[0].SetName(QStringLiteral("P1"));
    EXPECT_TRUE(CommonName(one.cells, name));
    EXPECT_EQ(name, QStringLiteral("P1"));
    Selection two({7, 1});
    two[0].SetName(QStringLiteral("P1"));
    // The names differ in case alone, and that is enough for a difference. Unlike the averages
    // count, the name query returns false when the cells differ, with "---" as the text.
    two[1].SetName(QStringLiteral("p1"));
    EXPECT_FALSE(CommonName(two.cells, name));
    EXPECT_EQ(name, QStringLiteral("---"));
}

TEST(CellSelection, RecordingChannelFlags) {
    Selection s({16, 16, 16});
    for (CDataCell* c : s.cells)
        ASSERT_TRUE(CDataCell::SetChannelFlag(c, 1, 1, true));
    // Three answers: 1 when the flag is on in the cells, 2 when it is off in them, 0 when they
    // differ. Flag 0 of channel 1 was not switched on, hence the 2.
    int32_t state = -1;
    EXPECT_TRUE(CommonRecordChannelFlag(s.cells, 1, 1, state));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(CommonRecordChannelFlag(s.cells, 1, 0, state));
    EXPECT_EQ(state, 2);
    // On, on and off now, so the answer becomes 0.
    ASSERT_TRUE(CDataCell::SetChannelFlag(s.cells[2], 1, 1, false));
    EXPECT_TRUE(CommonRecordChannelFlag(s.cells, 1, 1, state));
    EXPECT_EQ(state, 0);
    // New recordings switch AC of channel 0 on.
    EXPECT_TRUE(CommonRecordChannelFlag(s.cells, 0, 1, state));
    EXPECT_EQ(state, 1);

    state = -1;
    // Channels 4 and -1 are refused. The 0 is also the answer for a difference, so the return
    // value has to be checked; state is set to -1 before the call to show that the 0 is written.
    EXPECT_FALSE(CommonRecordChannelFlag(s.cells, 4, 1, state));
    EXPECT_EQ(state, 0);
    state = -1;
    EXPECT_FALSE(CommonRecordChannelFlag(s.cells, -1, 1, state));
    EXPECT_EQ(state, 0);
    // One cell that is no recording makes the query false, though the first cell has channel
    // flags.
    Selection mixed({16, 7});
    state = -1;
    EXPECT_FALSE(CommonRecordChannelFlag(mixed.cells, 0, 1, state));
    EXPECT_EQ(state, 0);
}

} // namespace
