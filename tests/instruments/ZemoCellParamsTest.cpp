// Parameters of new data cells from analyser measurement definitions, each on a fresh cell of a
// real database, checked through the cell's accessors after storing and reopening the file.
#include "instruments/analysers/cellparams/CellParamBuilders.h"

#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/ParamBlockAccess.h"
#include "model/tree/SensorSettings.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using routetest::RoutePlant;

namespace {

using Builder = bool (*)(const k220::MeasDefinition&, CDataCell*, MeasParamBlock*);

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
        CDataCell* cell = plant.AddCell(parent ? parent : point, cellType, QStringLiteral("C%1").arg(++m_cells));
        MeasParamBlock block{};
        if (!cell || !cell->GetMeasParamBlock(block))
            return nullptr;
        m_refused = !build(def, cell, &block);
        if (m_refused)
            return nullptr;
        if (!cell->SetMeasParamBlock(block) || !cell->InsertIntoDb())
            return nullptr;
        m_again = plant.OpenAgain();
        return m_again ? m_again->FindCell(cell->GetId()) : nullptr;
    }
    bool Refused() const { return m_refused; }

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
        int32_t code = -1;
        if (!MapCellDetectCode(cellType, code))
            continue;
        int32_t back = -1;
        ASSERT_TRUE(MapDetectCode(code, back)) << cellType;
        EXPECT_EQ(back, cellType);
    }
    for (int32_t code = -2; code <= 10; ++code) {
        int32_t type = 77;
        if (MapDetectCode(code, type)) {
            int32_t back = -1;
            ASSERT_TRUE(MapCellDetectCode(type, back)) << code;
            EXPECT_EQ(back, code);
        } else {
            EXPECT_EQ(type, 77) << code;
            EXPECT_TRUE(code < 0 || code > 7) << code;
        }
    }
    const int32_t averages[][3] = {{0, 1, 1}, {1, 4, 1}, {2, 3, 1}, {3, 5, 1}, {9, 1, 0}, {-1, 1, 0}};
    for (const auto& a : averages) {
        int32_t type = -1;
        EXPECT_EQ(MapAverageCode(a[0], type), a[2] == 1) << a[0];
        EXPECT_EQ(type, a[1]) << a[0];
    }
    const int32_t windows[][2] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {7, 0}, {-1, 0}};
    for (const auto& w : windows)
        EXPECT_EQ(WindowCodeToCellWindow(w[0]), w[1]) << w[0];
    const double rates[][3] = {{1000, 0, 4096},     {120000, 0, 65536}, {0, 0, 64},     {25, 0, 64},
                               {26, 0, 128},        {102400, 0, 262144}, {102401, 0, 65536},
                               {120000, 5000, 5000}, {10, -3, 64}};
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(SampleRateForBand(r[0], r[1]), r[2]) << r[0] << " " << r[1];
}

TEST_F(CellParams, SensorPositionsOfThePointsKinds) {
    const auto withChannels = [&](int32_t type, std::vector<int32_t> channels) {
        CBranch* branch = plant.AddBranch(machine, type, QStringLiteral("B%1").arg(type * 10 + int(channels.size())));
        ChannelSensorRec block[kChannelSensorCount];
        branch->GetChannelSensors(block, false);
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
    EXPECT_EQ(GetParamSensorPosition(block, 0), 1);

    CDataCell* byTrigger = Build(BuildWidebandParams, 1, wideband(1, -5, 2, 1));
    ASSERT_NE(byTrigger, nullptr);
    EXPECT_EQ(byTrigger->GetAveragesCount(), 1);
    EXPECT_EQ(byTrigger->GetValueAverageType(), 3);
    EXPECT_EQ(byTrigger->GetTrigControl(), 2);
    EXPECT_EQ(byTrigger->GetTrigCount(), 4096);
    EXPECT_FLOAT_EQ(byTrigger->GetDuration(), 1.0f); // the default stays

    EXPECT_EQ(Build(BuildWidebandParams, 1, wideband(8, 1, 0, 0)), nullptr);
    EXPECT_TRUE(Refused());
    EXPECT_EQ(Build(BuildWidebandParams, 1, Definition(4)), nullptr); // another data type
    EXPECT_TRUE(Refused());
    k220::MeasDefinition density = wideband(0, 3, 0, 0);
    density.SetDataType(k220::DataTypeDensity);
    density.SetInnerType(1);
    CDataCell* overDensity = Build(BuildWidebandParams, 1, density);
    ASSERT_NE(overDensity, nullptr);
    EXPECT_EQ(overDensity->GetAveragesCount(), 3);
}

TEST_F(CellParams, LowSpeedBearingDurationsAndBadRates) {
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
        EXPECT_FLOAT_EQ(cell->GetDuration(), 4.0f);
        EXPECT_EQ(cell->GetVornicFs(), 1024.0f);
        CDataCell* odd = Build(b.build, b.cellType, vornic(b.dataType, 3000.0f, 1000));
        ASSERT_NE(odd, nullptr);
        EXPECT_EQ(odd->GetDuration(), 1000.0f / 3000.0f);
        // A rate that would give an infinite duration refuses the cell.
        for (float rate : {0.0f, -1024.0f, NAN, INFINITY}) {
            EXPECT_EQ(Build(b.build, b.cellType, vornic(b.dataType, rate, 4096)), nullptr) << rate;
            EXPECT_TRUE(Refused()) << rate;
        }
        EXPECT_EQ(Build(b.build, b.cellType, vornic(b.dataType + 1, 1024.0f, 4096)), nullptr);
    }
    CDataCell* time = Build(BuildVornicParams, 15, vornic(7, 1024.0f, 4096));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(time->GetUnit(), k220::UnitMPerS2));
    CDataCell* envelope = Build(BuildEnvVornicTimeParams, 44, vornic(47, 1024.0f, 4096));
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetEnvFreqMin(), 250.0f);
}

} // namespace
