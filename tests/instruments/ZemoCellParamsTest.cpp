// Parameters of new data cells from analyser measurement definitions, each on a fresh cell of a
// real database, checked through the cell's accessors after storing and reopening the file.
#include "instruments/analysers/cellparams/CellParamBuilders.h"

#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/MeasParamRecords.h"
#include "model/cells/ParamBlockAccess.h"
#include "model/tree/SensorSettings.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using routetest::RoutePlant;

namespace {

using Builder = bool (*)(const k220::MeasDefinition&, CDataCell*, MeasParamBlock*);

// Fixture that runs one builder on a new cell and reads the outcome from a second opening of the
// file. A test states a definition by byte offsets, calls Build, and checks the returned cell, or
// checks for null together with Refused().
class CellParams : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plant.IsOpen());
        machine = plant.AddMachine(QStringLiteral("M"));
        point = plant.AddPoint(machine, QStringLiteral("P"));
    }
    static k220::MeasDefinition Definition(int32_t type) {
        k220::MeasDefinition def;
        k220::InitMeasDefinition(def);
        def.SetDataType(type);
        return def;
    }
    // Builds the cell's block, stores the cell and answers the cell as a fresh reader of the
    // file finds it (null when the builder refused).
    CDataCell* Build(Builder build, int32_t cellType, const k220::MeasDefinition& def, CBranch* parent = nullptr) {
        // The running number gives each cell of a test its own name.
        CDataCell* cell = plant.AddCell(parent ? parent : point, cellType, QStringLiteral("C%1").arg(++m_cells));
        MeasParamBlock block{};
        if (!cell || !cell->GetMeasParamBlock(block))
            return nullptr;
        // Set once the builder has run. A failure to store afterwards also makes Build answer null
        // but leaves this false, so tests check Refused() as well as the null pointer.
        m_refused = !build(def, cell, &block);
        if (m_refused)
            return nullptr;
        if (!cell->SetMeasParamBlock(block) || !cell->InsertIntoDb())
            return nullptr;
        // Replaces the database opened by the previous successful Build, in which that call's cell
        // was found. A returned cell must therefore be checked before the next Build that
        // succeeds.
        m_again = plant.OpenAgain();
        return m_again ? m_again->FindCell(cell->GetId()) : nullptr;
    }
    bool Refused() const { return m_refused; }
    // The class's parameter record as stored.
    template <class Record> static Record RecordOf(const CDataCell* cell) {
        // Both start zeroed, so a null cell or one without a block gives a zeroed record instead
        // of leftover memory.
        MeasParamBlock block{};
        Record record{};
        if (cell && cell->GetMeasParamBlock(block))
            std::memcpy(&record, block.data() + 4, sizeof record);
        return record;
    }

    // Must stay declared before the plant: the plant is built from its path, and members are
    // destroyed in reverse order, so the plant goes first.
    testsupport::TempFolder folder;
    RoutePlant plant{folder.path()};
    CBranch* machine = nullptr;
    CBranch* point = nullptr;

private:
    int m_cells = 0;
    bool m_refused = false;
    std::unique_ptr<DB_SQLite> m_again;
};

TEST(CellParamCodes, DetectAverageWindowAndBandRates) {
    // The detect mapping is the inverse of the cell-to-analyser one over every code.
    for (int32_t cellType = -1; cellType <= 12; ++cellType) {
        // Runs past both ends of the known types; a type without an analyser code is passed over,
        // and the second loop checks the other direction.
        int32_t code = -1;
        if (!MapCellDetectCode(cellType, code))
            continue;
        int32_t back = -1;
        ASSERT_TRUE(MapDetectCode(code, back)) << cellType;
        EXPECT_EQ(back, cellType);
    }
    for (int32_t code = -2; code <= 10; ++code) {
        // 77 is a marker: an unknown code must answer false and leave the output as it was.
        int32_t type = 77;
        if (MapDetectCode(code, type)) {
            int32_t back = -1;
            ASSERT_TRUE(MapCellDetectCode(type, back)) << code;
            EXPECT_EQ(back, code);
        } else {
            EXPECT_EQ(type, 77) << code;
            // Also fails when a code from 0 to 7 is not mapped, so the whole range must be known.
            EXPECT_TRUE(code < 0 || code > 7) << code;
        }
    }
    // Rows are the code, the expected type and whether the code is known. Unlike the detect
    // mapping, an unknown code still writes an output, namely 1.
    const int32_t averages[][3] = {{0, 1, 1}, {1, 4, 1}, {2, 3, 1}, {3, 5, 1}, {9, 1, 0}, {-1, 1, 0}};
    for (const auto& a : averages) {
        int32_t type = -1;
        EXPECT_EQ(MapAverageCode(a[0], type), a[2] == 1) << a[0];
        EXPECT_EQ(type, a[1]) << a[0];
    }
    // A window code that is not known, such as 7 or -1, gives 0 and no error.
    const int32_t windows[][2] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {7, 0}, {-1, 0}};
    for (const auto& w : windows)
        EXPECT_EQ(WindowCodeToCellWindow(w[0]), w[1]) << w[0];
    // Rows are the band, a given rate and the expected rate. A positive given rate is taken as it
    // is; otherwise 2.56 times the band goes up to a power of two, at least 64. So 25 gives
    // exactly 64, 26 gives 66.56 and thus 128, and 102400 gives exactly 262144. Above that band
    // the answer drops to 65536.
    const double rates[][3] = {{1000, 0, 4096},     {120000, 0, 65536}, {0, 0, 64},     {25, 0, 64},
                               {26, 0, 128},        {102400, 0, 262144}, {102401, 0, 65536},
                               {120000, 5000, 5000}, {10, -3, 64}};
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(SampleRateForBand(r[0], r[1]), r[2]) << r[0] << " " << r[1];
}

TEST_F(CellParams, SensorPositionsOfThePointsKinds) {
    // Makes a branch of the given kind, assigns its channels and hangs a cell below it, so that
    // each case differs only in kind and channels.
    const auto withChannels = [&](int32_t type, std::vector<int32_t> channels) {
        CBranch* branch = plant.AddBranch(machine, type, QStringLiteral("B%1").arg(type * 10 + int(channels.size())));
        ChannelSensorRec block[kChannelSensorCount];
        // Read first so that writing the block back changes nothing but the channels set here.
        branch->GetChannelSensors(block, false);
        // The block is shared by the three kinds: slot 0 for one direction, slots 1 and 2 for two,
        // slots 3 to 5 for three. The expected position is the slot plus one.
        const int first = type == BRANCH_POINT_2D ? 1 : type == BRANCH_POINT_3D ? 3 : 0;
        for (size_t i = 0; i < channels.size(); ++i)
            block[first + int(i)].Channel = channels[i];
        branch->SetChannelSensors(block, false);
        return plant.AddCell(branch, 1, QStringLiteral("S%1").arg(type * 10 + int(channels.size())));
    };
    CDataCell* one = withChannels(BRANCH_POINT_1D, {2});
    CDataCell* two = withChannels(BRANCH_POINT_2D, {1, 1});
    CDataCell* twoApart = withChannels(BRANCH_POINT_2D, {0, 3});
    CDataCell* three = withChannels(BRANCH_POINT_3D, {0, 1, 2});
    CDataCell* underMachine = plant.AddCell(machine, 1, QStringLiteral("OnMachine"));
    // A one-direction point answers 1 for whatever channel is asked, even 0 or 3 when its slot
    // holds 2. The others look for the channel: with {1, 1} the first match in slot 1 gives 2, and
    // with {0, 3} channel 3 in slot 2 gives 3. A channel that is not found, a cell outside a point
    // and a null cell give 0.
    const struct {
        CDataCell* cell;
        int32_t channel;
        int32_t position;
    } cases[] = {{one, 0, 1},      {one, 3, 1},      {two, 1, 2},   {two, 0, 0},          {twoApart, 3, 3},
                 {twoApart, 0, 2}, {three, 0, 4},    {three, 1, 5}, {three, 2, 6},        {three, 3, 0},
                 {underMachine, 0, 0}, {nullptr, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSensorPositionForChannel(c.cell, c.channel), c.position)
            << (c.cell ? c.cell->GetName().toStdString() : "none") << " channel " << c.channel;
}

TEST_F(CellParams, WidebandLengthAveragesAndDetect) {
    // Fills a wideband definition by offset. The parameters are the fields whose odd values matter
    // here; the 4096 at offset 36 becomes a duration or a trigger count depending on flag.
    const auto wideband = [](int32_t detect, int32_t averages, int32_t averaging, uint8_t flag) {
        k220::MeasDefinition def = Definition(1);
        def.Set<int32_t>(20, detect);
        def.Set<float>(24, 2.5f);
        def.Set<uint8_t>(32, 0);
        def.Set<int32_t>(36, 4096);
        def.Set(44, k220::UnitMmPerS);
        def.Set<uint8_t>(80, flag);
        def.Set<int32_t>(88, averaging);
        def.Set<int32_t>(92, averages);
        def.Set<float>(100, 1000.0f);
        return def;
    };
    CDataCell* byDuration = Build(BuildWidebandParams, 1, wideband(6, 0, 9, 0));
    ASSERT_NE(byDuration, nullptr);
    EXPECT_EQ(byDuration->GetDetectType(), 8);
    EXPECT_EQ(byDuration->GetAveragesCount(), 1);
    EXPECT_EQ(byDuration->GetValueAverageType(), 1);
    EXPECT_EQ(byDuration->GetTrigControl(), 1);
    EXPECT_FLOAT_EQ(byDuration->GetDuration(), 1.0f); // 4096 samples at 2.56 x 1600 Hz
    EXPECT_EQ(byDuration->GetFreqMin(), 2.5f);
    EXPECT_EQ(byDuration->GetFreqMax(), 1000.0f);
    EXPECT_TRUE(k220::UnitsEqual(byDuration->GetUnit(), k220::UnitMmPerS));
    MeasParamBlock block{};
    ASSERT_TRUE(byDuration->GetMeasParamBlock(block));
    // The new cell's point has one direction, so its sensor position is 1.
    EXPECT_EQ(GetParamSensorPosition(block, 0), 1);

    CDataCell* byTrigger = Build(BuildWidebandParams, 1, wideband(1, -5, 2, 1));
    ASSERT_NE(byTrigger, nullptr);
    EXPECT_EQ(byTrigger->GetAveragesCount(), 1);
    EXPECT_EQ(byTrigger->GetValueAverageType(), 3);
    EXPECT_EQ(byTrigger->GetTrigControl(), 2);
    // With the flag set the 4096 samples are kept as a count, and the duration is not worked out
    // from them.
    EXPECT_EQ(byTrigger->GetTrigCount(), 4096);
    EXPECT_FLOAT_EQ(byTrigger->GetDuration(), 1.0f); // the default stays

    // Detect code 8 lies just past the known range 0 to 7, and the builder refuses it where it
    // merely corrects bad averages.
    EXPECT_EQ(Build(BuildWidebandParams, 1, wideband(8, 1, 0, 0)), nullptr);
    EXPECT_TRUE(Refused());
    EXPECT_EQ(Build(BuildWidebandParams, 1, Definition(4)), nullptr); // another data type
    EXPECT_TRUE(Refused());
    k220::MeasDefinition density = wideband(0, 3, 0, 0);
    density.SetDataType(k220::DataTypeDensity);
    // The outer type is now density, and the builder accepts it because the inner type is the 1 it
    // expects.
    density.SetInnerType(1);
    CDataCell* overDensity = Build(BuildWidebandParams, 1, density);
    ASSERT_NE(overDensity, nullptr);
    EXPECT_EQ(overDensity->GetAveragesCount(), 3);
}

TEST_F(CellParams, LowSpeedBearingDurationsAndBadRates) {
    // Both low speed bearing builders read the same offsets: the rate at 24 and the sample count
    // at 32. One lambda therefore serves both, and only the data type differs.
    const auto vornic = [](int32_t type, float rate, int32_t count) {
        k220::MeasDefinition def = Definition(type);
        def.Set<float>(20, 250.0f);
        def.Set<float>(24, rate);
        def.Set<uint8_t>(28, 0);
        def.Set<int32_t>(32, count);
        def.Set(36, k220::UnitMPerS2);
        return def;
    };
    const struct {
        const char* name;
        Builder build;
        int32_t dataType;
        int32_t cellType;
    } builders[] = {{"time", BuildVornicParams, 7, 15}, {"envelope time", BuildEnvVornicTimeParams, 47, 44}};
    for (const auto& b : builders) {
        SCOPED_TRACE(b.name);
        CDataCell* cell = Build(b.build, b.cellType, vornic(b.dataType, 1024.0f, 4096));
        ASSERT_NE(cell, nullptr);
        // 4096 samples at a rate of 1024 last 4 s.
        EXPECT_FLOAT_EQ(cell->GetDuration(), 4.0f);
        EXPECT_EQ(cell->GetVornicFs(), 1024.0f);
        CDataCell* odd = Build(b.build, b.cellType, vornic(b.dataType, 3000.0f, 1000));
        ASSERT_NE(odd, nullptr);
        // Compared exactly, so the division has to be done in float, as it is written here.
        EXPECT_EQ(odd->GetDuration(), 1000.0f / 3000.0f);
        // A rate that would give an infinite duration refuses the cell.
        for (float rate : {0.0f, -1024.0f, NAN, INFINITY}) {
            // NaN passes no comparison and infinity would give a duration of 0, so the check must
            // be more than a test for zero.
            EXPECT_EQ(Build(b.build, b.cellType, vornic(b.dataType, rate, 4096)), nullptr) << rate;
            EXPECT_TRUE(Refused()) << rate;
        }
        // Types 8 and 48, one above each builder's own, are refused although all the other fields
        // are good.
        EXPECT_EQ(Build(b.build, b.cellType, vornic(b.dataType + 1, 1024.0f, 4096)), nullptr);
    }
    CDataCell* time = Build(BuildVornicParams, 15, vornic(7, 1024.0f, 4096));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(time->GetUnit(), k220::UnitMPerS2));
    CDataCell* envelope = Build(BuildEnvVornicTimeParams, 44, vornic(47, 1024.0f, 4096));
    ASSERT_NE(envelope, nullptr);
    // Offset 20, filled with 250 for both builders, is the lower envelope frequency here.
    EXPECT_EQ(envelope->GetEnvFreqMin(), 250.0f);
}

TEST_F(CellParams, SpectralAndOrderBuilders) {
    k220::MeasDefinition time = Definition(2);
    time.Set<float>(20, 5.0f);
    time.Set<int32_t>(32, 10000);
    time.Set(40, k220::UnitMmPerS);
    time.Set<int32_t>(80, 4);
    time.Set<float>(84, 5000.0f);
    time.Set<float>(88, 2000.0f);
    CDataCell* timeCell = Build(BuildTimeParams, 9, time);
    ASSERT_NE(timeCell, nullptr);
    EXPECT_EQ(timeCell->GetAveragesCount(), 4);
    EXPECT_EQ(timeCell->GetSamplingFreq(), 5000.0f);
    // 10000 samples at the given 5000 last 2 s. Derived from the band of 2000, the rate would be
    // 8192 and the duration about 1.22 s.
    EXPECT_FLOAT_EQ(timeCell->GetDuration(), 2.0f); // the given rate decides
    EXPECT_EQ(timeCell->GetFreqMax(), 2000.0f);

    k220::MeasDefinition spec = Definition(4);
    spec.Set<float>(20, 2.0f);
    spec.Set<float>(24, 800.0f);
    spec.Set<int32_t>(32, 3200);
    spec.Set<uint8_t>(37, 50);
    spec.Set<int32_t>(44, 7);
    spec.Set(60, k220::UnitG);
    spec.Set<int32_t>(96, 3);
    spec.Set<int32_t>(132, 8);
    CDataCell* specCell = Build(BuildSpecParams, 7, spec);
    ASSERT_NE(specCell, nullptr);
    EXPECT_EQ(specCell->GetLines(), 3200);
    EXPECT_EQ(specCell->GetBandRange(), 800.0f);
    EXPECT_EQ(specCell->GetOverlap(), 50.0f);
    // The 7 set at offset 44 is no known window code, so the record holds 0.
    EXPECT_EQ(RecordOf<SpecParams>(specCell).windowType, 0);
    EXPECT_EQ(specCell->GetSpecAverageType(), 6);
    EXPECT_EQ(specCell->GetAveragesCount(), 8);
    EXPECT_TRUE(k220::UnitsEqual(specCell->GetUnit(), k220::UnitG));

    // The stored number of orders is whole. 6.25 and 12.5 become 5 and 10, which cutting off the
    // fraction would not give (6 and 12), while 3.9 is simply cut to 3.
    for (const auto& [given, stored] : std::vector<std::pair<float, int32_t>>{{6.25f, 5}, {12.5f, 10}, {25.0f, 25}, {3.9f, 3}}) {
        k220::MeasDefinition orders = Definition(29);
        orders.Set<float>(68, given);
        orders.Set<int32_t>(64, 800);
        CDataCell* cell = Build(BuildOrderSpecParams, 29, orders);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetOrders(), stored) << given;
        EXPECT_EQ(cell->GetLines(), 800);
    }
    // Factors 0 and 2 are both stored as 4, while 8 and even -3 pass unchanged. The order set
    // comes from the two bytes together: half with highest 5 gives 1, without half 2, half with
    // highest 10 gives 3, without half 4.
    const struct {
        int32_t factor;
        int32_t stored;
        uint8_t half, highest;
        int32_t orderSet;
    } orderCases[] = {{2, 4, 1, 5, 1}, {8, 8, 1, 10, 3}, {0, 4, 0, 5, 2}, {-3, -3, 0, 10, 4}};
    for (const auto& c : orderCases) {
        k220::MeasDefinition order = Definition(9);
        order.Set<int32_t>(80, c.factor);
        order.Set<uint8_t>(32, c.half);
        order.Set<uint8_t>(33, c.highest);
        CDataCell* cell = Build(BuildOrderParams, 13, order);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(RecordOf<OrderParams>(cell).resolutionFactor, c.stored) << c.factor;
        EXPECT_EQ(cell->GetOrderSet(), c.orderSet) << c.factor;
    }
}

TEST_F(CellParams, OrderOrFrequencyRecordsAndLevels) {
    // Sets order and frequency side by side, as both go into one stored number. A positive number
    // is an order and a negative one a frequency.
    const auto phaseShift = [](double order, float frequency) {
        k220::MeasDefinition def = Definition(24);
        def.Set<double>(24, order);
        def.Set<float>(36, frequency);
        def.Set<uint8_t>(23, 3);
        return def;
    };
    CDataCell* byFrequency = Build(BuildPhaseShiftParams, 18, phaseShift(0.0, 50.0f));
    ASSERT_NE(byFrequency, nullptr);
    // Order 0 means that no order is given, so 50 Hz is stored as -50. With order 2 below, the
    // frequency is ignored.
    EXPECT_EQ(RecordOf<PhaseShiftParams>(byFrequency).frequencySelector, -50.0);
    // The code 3 set at offset 23 is stored as 4.
    EXPECT_EQ(RecordOf<PhaseShiftParams>(byFrequency).resolutionCode, 4);
    CDataCell* byOrder = Build(BuildPhaseShiftParams, 18, phaseShift(2.0, 50.0f));
    ASSERT_NE(byOrder, nullptr);
    EXPECT_EQ(RecordOf<PhaseShiftParams>(byOrder).frequencySelector, 2.0);

    // Same idea of one signed number, but with the opposite priority: a frequency other than 0
    // wins over the order, so 50 beside order 3 stores -50.
    const auto aps = [](double frequency, float order) {
        k220::MeasDefinition def = Definition(10);
        def.Set<double>(88, frequency);
        def.Set<float>(76, order);
        return def;
    };
    CDataCell* apsFrequency = Build(BuildApsParams, 14, aps(50.0, 3.0f));
    ASSERT_NE(apsFrequency, nullptr);
    EXPECT_EQ(RecordOf<ApsParams>(apsFrequency).negFrequencySelector, -50.0f);
    EXPECT_EQ(RecordOf<ApsParams>(apsFrequency).resolutionCode, 1);
    CDataCell* apsOrder = Build(BuildApsParams, 14, aps(0.0, 3.0f));
    ASSERT_NE(apsOrder, nullptr);
    EXPECT_EQ(RecordOf<ApsParams>(apsOrder).negFrequencySelector, 3.0f);

    k220::MeasDefinition record = Definition(25);
    record.Set<float>(64, 2.5f);
    record.Set<int32_t>(24, 32768);
    // The definition keeps two runs of four bytes, here 0 1 0 1 and 1 0 1 0. The record
    // interleaves them channel by channel, which gives 0 1, 1 0, 0 1, 1 0.
    for (int channel = 0; channel < 4; ++channel) {
        record.Set<uint8_t>(44 + channel, uint8_t(channel % 2));
        record.Set<uint8_t>(48 + channel, uint8_t(1 - channel % 2));
    }
    CDataCell* recorder = Build(BuildRecordParams, 16, record);
    ASSERT_NE(recorder, nullptr);
    // 2.5 in the definition arrives as 150, sixty times as much.
    EXPECT_FLOAT_EQ(recorder->GetDuration(), 150.0f);
    EXPECT_EQ(recorder->GetRecordFs(), 32768);
    const RecordParams stored = RecordOf<RecordParams>(recorder);
    const uint8_t interleaved[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    EXPECT_EQ(std::memcmp(stored.channelSwitches, interleaved, 8), 0);

    const auto octave = [](int32_t range, int32_t weighting) {
        k220::MeasDefinition def = Definition(19);
        def.Set<int32_t>(24, 2);
        def.Set<int32_t>(28, range);
        def.Set<int32_t>(32, weighting);
        def.Set<int32_t>(36, 1);
        return def;
    };
    CDataCell* octaves = Build(BuildOctaveParams, 30, octave(8, 3));
    ASSERT_NE(octaves, nullptr);
    // Range code 8 is stored as 9.
    EXPECT_EQ(octaves->GetOctaveRange(), 9);
    EXPECT_EQ(octaves->GetOctaveResolution(), 3);
    EXPECT_EQ(octaves->GetFreqWeighting(), 3);
    EXPECT_EQ(octaves->GetOctaveAverageType(), 2);
    // Range 9 is refused here, and below weighting 5 is refused with a range of 2. Each call has
    // one bad field, so each check is tested by itself.
    EXPECT_EQ(Build(BuildOctaveParams, 30, octave(9, 3)), nullptr);
    EXPECT_TRUE(Refused());
    EXPECT_EQ(Build(BuildOctaveParams, 30, octave(2, 5)), nullptr);

    k220::MeasDefinition sound = Definition(20);
    sound.Set<int32_t>(32, 7);
    CDataCell* level = Build(BuildSoundLevelParams, 33, sound);
    ASSERT_NE(level, nullptr);
    // The sound level builder treats an unknown weighting, here 7, more mildly than the octave
    // builder: the record keeps its default.
    EXPECT_EQ(level->GetFreqWeighting(), SoundLevelParams{}.freqWeighting);
}

// Every builder on a fresh cell of its class, with a definition whose fields hold distinct
// values: what it copies arrives, and a definition of another type is refused.
TEST_F(CellParams, EveryBuilderFillsItsClass) {
    // Gives each field a value that tells its offset: ints hold the offset, floats ten times the
    // offset. A builder reading the wrong place is then caught by the value.
    const auto filled = [](int32_t type) {
        k220::MeasDefinition def = Definition(type);
        for (uint32_t at = 20; at < 380; at += 4)
            def.Set<int32_t>(at, int32_t(at)); // ints hold their offset
        for (uint32_t at : {20u, 24u, 28u, 32u, 76u, 84u, 88u, 92u, 96u, 100u, 104u})
            def.Set<float>(at, float(at) * 10.0f);
        // Runs last on purpose and overwrites one byte inside a larger field: 21 lies in the float
        // at 20, and 25 in the float at 24. The checks therefore read the expected value back from
        // the definition instead of assuming 200 or 240.
        for (uint32_t at : {21u, 25u, 109u})
            def.Set<uint8_t>(at, 1);
        return def;
    };
    using Def = const k220::MeasDefinition&;
    // One row for each builder: a trace name, the data type it accepts, the class of cell it fills
    // and what to look at afterwards. A new builder needs just a new row.
    const struct {
        const char* name;
        Builder build;
        int32_t dataType;
        int32_t cellType;
        // Literals in these checks such as 68, 60 and 72 are the offsets of int fields, since
        // filled() stores the offset there.
        std::function<void(const CDataCell*, Def)> check;
    } builders[] = {
        {"orbit", BuildOrbitParams, 3, 12,
         [](const CDataCell* c, Def d) {
             EXPECT_EQ(c->GetFreqMax(), d.Get<float>(88));
             EXPECT_EQ(RecordOf<OrbitParams>(c).inputB, 1);
         }},
        {"full spectrum", BuildFullSpecParams, 4, 50,
         [](const CDataCell* c, Def) {
             EXPECT_EQ(RecordOf<FullSpecParams>(c).windowTypeB, 0);
             EXPECT_EQ(RecordOf<FullSpecParams>(c).inputB, 1);
         }},
        {"speed", BuildSpeedParams, 6, 6,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<SpeedParams>(c).speedChannel, d.Get<uint8_t>(20)); }},
        {"frequency response", BuildFRespParams, 11, 22,
         [](const CDataCell* c, Def d) {
             EXPECT_EQ(RecordOf<FRespParams>(c).frfResultType, 1);
             EXPECT_EQ(RecordOf<FRespParams>(c).lines, d.Get<int32_t>(28));
         }},
        {"envelope time", BuildEnvTimeParams, 14, 10,
         [](const CDataCell* c, Def d) { EXPECT_EQ(c->GetEnvFreqMin(), d.Get<float>(20)); }},
        {"dc", BuildDcParams, 15, 4, [](const CDataCell* c, Def) { EXPECT_EQ(c->GetAveragesCount(), 68); }},
        {"centre line", BuildCenterLineParams, 16, 17,
         [](const CDataCell* c, Def) {
             EXPECT_EQ(RecordOf<CenterLineParams>(c).averages, 60);
             EXPECT_EQ(RecordOf<CenterLineParams>(c).reserved, 1);
         }},
        {"smax", BuildSmaxParams, 17, 5,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<SmaxParams>(c).samplingFreq, d.Get<float>(92)); }},
        {"complex smax", BuildSmaxComplexParams, 33, 34,
         [](const CDataCell* c, Def) { EXPECT_EQ(RecordOf<SmaxParams>(c).samplingFreq, SmaxParams{}.samplingFreq); }},
        {"cepstrum", BuildCepstrumParams, 22, 47,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<SpecParams>(c).averages, d.Get<int32_t>(96)); }},
        {"filtered orbit", BuildFilteredOrbitParams, 28, 27,
         [](const CDataCell* c, Def d) {
             EXPECT_EQ(RecordOf<FilteredOrbitParams>(c).trackFreqMax, d.Get<float>(80));
             EXPECT_EQ(RecordOf<FilteredOrbitParams>(c).averages, 72);
         }},
        {"envelope vornic spectrum", BuildEnvVornicSpecParams, 49, 45,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<EnvVornicSpecParams>(c).vornicFs, d.Get<float>(24)); }},
        {"vfd bearing", BuildVfdBearingParams, 53, 48,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<VfdBearingParams>(c).vfdFreqMax, d.Get<float>(24)); }},
        {"vfd spectrum", BuildSpecVfdParams, 54, 49,
         [](const CDataCell* c, Def d) { EXPECT_EQ(RecordOf<SpecParams>(c).bandRange, d.Get<float>(24)); }},
        {"ultrasound", CheckUltrasoundSetup, 27, 26, {}},
        {"infrared", CheckIrTempSetup, 26, 24, {}},
    };
    for (const auto& b : builders) {
        SCOPED_TRACE(b.name);
        const k220::MeasDefinition def = filled(b.dataType);
        CDataCell* cell = Build(b.build, b.cellType, def);
        ASSERT_NE(cell, nullptr);
        // The last two rows have no check, and calling an empty std::function would throw.
        if (b.check)
            b.check(cell, def);
        // Type 2 serves as the foreign type; a row whose own type is 2 would get 3.
        EXPECT_EQ(Build(b.build, b.cellType, filled(b.dataType == 2 ? 3 : 2)), nullptr);
        EXPECT_TRUE(Refused());
    }
}

TEST_F(CellParams, EnvelopeWidebandDetectAndComponentAndFaultSourceLevels) {
    k220::MeasDefinition envelope = Definition(12);
    envelope.Set<int32_t>(20, 7);
    envelope.Set<float>(28, 1000.0f);
    envelope.Set<int32_t>(36, 4096);
    envelope.Set<int32_t>(92, 5);
    CDataCell* cell = Build(BuildEnvWidebandParams, 2, envelope);
    ASSERT_NE(cell, nullptr);
    // Envelope detect code 7 is stored as 9, and code 8 is refused below on the otherwise
    // unchanged definition.
    EXPECT_EQ(RecordOf<EnvWidebandParams>(cell).envDetectType, 9);
    EXPECT_EQ(cell->GetSignalComponent(), 0);
    EXPECT_FLOAT_EQ(cell->GetDuration(), 1.0f);
    envelope.Set<int32_t>(20, 8);
    EXPECT_EQ(Build(BuildEnvWidebandParams, 2, envelope), nullptr);

    // The two levels are limited differently: 0.5 is replaced by 10 while 4 is kept, and 300 is
    // kept while 20000 is cut to 500.
    const auto delvan = [](float level, float levelAcc) {
        k220::MeasDefinition def = Definition(23);
        def.Set<float>(32, level);
        def.Set<float>(40, levelAcc);
        def.Set<int32_t>(28, 0x7fc00001); // a word copied as stored
        return def;
    };
    CDataCell* low = Build(BuildDelvanParams, 23, delvan(0.5f, 300.0f));
    ASSERT_NE(low, nullptr);
    EXPECT_DOUBLE_EQ(low->GetLimitLevel(), 10.0);
    EXPECT_DOUBLE_EQ(low->ReadPackLevelFactor(true), 300.0);
    uint32_t word = 0;
    const DelvanParams stored = RecordOf<DelvanParams>(low);
    // Compared as a word, because a float with this bit pattern is NaN and equals nothing, not
    // even itself.
    std::memcpy(&word, &stored.velFmin, sizeof word);
    EXPECT_EQ(word, 0x7fc00001u);
    CDataCell* high = Build(BuildDelvanParams, 23, delvan(4.0f, 20000.0f));
    ASSERT_NE(high, nullptr);
    EXPECT_DOUBLE_EQ(high->GetLimitLevel(), 4.0);
    EXPECT_DOUBLE_EQ(high->ReadPackLevelFactor(true), 500.0);

    k220::MeasDefinition manual = Definition(1);
    manual.SetEntryMode(k220::EntryModeManual);
    manual.Set(44, k220::UnitVolt);
    CDataCell* entered = Build(BuildManualParams, 3, manual);
    ASSERT_NE(entered, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(entered->GetUnit(), k220::UnitVolt));
    // The same data type without the manual entry mode is refused.
    EXPECT_EQ(Build(BuildManualParams, 3, Definition(1)), nullptr);
}

TEST_F(CellParams, DensityAndMinMaxCells) {
    // Takes the interval as its parameter because that field decides: 5 is refused and 10
    // accepted, with everything else equal.
    const auto density = [](int32_t interval) {
        k220::MeasDefinition def = Definition(k220::DataTypeDensity);
        def.SetInnerType(1);
        def.Set<int32_t>(20, 0);
        def.Set<int32_t>(92, 2);
        def.SetAccumulationDuration(600);
        def.SetDensityInterval(uint32_t(interval));
        def.SetDensityBands(12);
        return def;
    };
    EXPECT_EQ(Build(BuildDensityWidebandParams, 35, density(5)), nullptr);
    EXPECT_TRUE(Refused());
    CDataCell* cell = Build(BuildDensityWidebandParams, 35, density(10));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetDensInterval(), 10);
    EXPECT_EQ(cell->GetAccumDuration(), 600);
    EXPECT_EQ(cell->GetDensBandsPerInterval(), 12);
    EXPECT_EQ(cell->GetAveragesCount(), 2);
    // Only a density definition over the base type; not a plain one, and not on another class.
    EXPECT_EQ(Build(BuildDensityWidebandParams, 35, Definition(1)), nullptr);
    // The definition accepted above is refused for a cell of type 1, so the builder checks the
    // cell's class as well.
    EXPECT_EQ(Build(BuildDensityWidebandParams, 1, density(10)), nullptr);

    k220::MeasDefinition orders = Definition(k220::DataTypeMinMax);
    orders.SetInnerType(29);
    orders.Set<float>(68, 12.5f);
    orders.SetAccumulationDuration(300);
    CDataCell* minMax = Build(BuildMinMaxOrderSpecParams, 38, orders);
    ASSERT_NE(minMax, nullptr);
    // 12.5 orders become 10, by the same rule as in the plain order spectrum.
    EXPECT_EQ(RecordOf<MinMaxOrderSpecParams>(minMax).orders, 10);
    EXPECT_EQ(minMax->GetAccumDuration(), 300);
    // The inner type alone decides which of the two builders takes a min/max definition: with 4
    // the order builder refuses it and the spectrum builder accepts it.
    orders.SetInnerType(4);
    EXPECT_EQ(Build(BuildMinMaxOrderSpecParams, 38, orders), nullptr);
    CDataCell* spectrum = Build(BuildMinMaxSpecParams, 36, orders);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetAccumDuration(), 300);
}

} // namespace
