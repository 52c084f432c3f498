// The Nimbet queue cells on the cells of a real file: which data cells bind to which kind and
// axis, and what each kind decodes from a reading of known sines.
#include "online/QueueUnitSupport.h"

#include "database/OnlineStruct.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/wireless/NimbetCells.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kNimbetCellsPi = 3.14159265358979323846;
constexpr k220::PhysicalUnit kMilliVolt{36, 12, 5, {}, 0};

Json::Value NimbetReading(int rate, int count, double hz, double amp) {
    Json::Value r(Json::objectValue);
    r["time"] = "2024-03-01T10:00:00Z";
    r["rate"] = rate;
    r["trace"] = count;
    r["battery"] = 3.5;
    r["temperature"] = 21.5;
    for (const char* axis : {"value", "value_y", "value_z"}) {
        Json::Value values(Json::arrayValue);
        for (int i = 0; i < count; ++i)
            values.append(int(std::lround(amp * std::sin(2 * kNimbetCellsPi * hz * i / rate) / 1e-4)));
        r[axis] = values;
    }
    for (const char* c : {"calibration", "calibration_y", "calibration_z"})
        r[c] = 1e-4;
    return r;
}

class NimbetCellsTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        OnlineStruct d;
        d.Type = OnlineUnitType::Nimbet;
        d.Name = QStringLiteral("Gateway");
        m_Unit = std::make_unique<Nimbet_Unit>(d.ToText(), m_Db.get());
        m_Tri = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("Tri"));
        ASSERT_NE(m_Tri, nullptr);
        m_Tri->SetWirelessIdOfAll(7);
        ASSERT_TRUE(m_Db->StoreBranch(m_Tri));
    }
    void TearDown() override {
        m_Unit.reset();
        dbtest::EvaluationFileTest::TearDown();
    }
    template <class Cell> Cell* Make(CBranch* point, const std::function<void(Cell*)>& set) {
        auto* cell = new Cell(m_Db.get(), point);
        cell->SetName(QStringLiteral("c%1").arg(++m_Count));
        set(cell);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    std::unique_ptr<CNimbet_Cell> Bind(CDataCell* cell) {
        return std::unique_ptr<CNimbet_Cell>(BindNimbetCell(m_Unit.get(), cell));
    }
    static double Value(CNimbet_Cell* cell) {
        const QueuedValue& v = cell->AsQueueCell()->GetCurrentValue();
        return v.points.empty() ? -1 : v.points[0].x;
    }

    std::unique_ptr<Nimbet_Unit> m_Unit;
    CBranch* m_Tri = nullptr;
    int m_Count = 0;
};

TEST_F(NimbetCellsTest, DataCellsBindByTypeUnitPointAndPosition) {
    struct Case {
        const char* what;
        std::function<CDataCell*()> make;
        const char* kind; // "" for none
        int channel;
    };
    auto wideband = [this](k220::PhysicalUnit unit, int position, int averages, CBranch* point) {
        return Make<CDataCellWideband>(point, [=](CDataCellWideband* c) {
            c->SetUnit(unit);
            c->SetInput(position, 0);
            c->SetAveragesCount(averages);
        });
    };
    CBranch* single = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("Single"));
    const Case cases[] = {
        {"wideband g at 4", [&] { return wideband(k220::UnitG, 4, 1, m_Tri); }, "wideband", 1},
        {"wideband mm/s at 5", [&] { return wideband(k220::UnitMmPerS, 5, 1, m_Tri); }, "wideband", 2},
        {"wideband um at 6",
         [&] {
             return wideband(k220::PhysicalUnit{36, 2, 6, {}, 0}, 6, 1, m_Tri);
         },
         "wideband", 3},
        {"wideband in V", [&] { return wideband(k220::UnitVolt, 4, 1, m_Tri); }, "", 0},
        {"averages 2", [&] { return wideband(k220::UnitG, 4, 2, m_Tri); }, "", 0},
        {"position 3", [&] { return wideband(k220::UnitG, 3, 1, m_Tri); }, "", 0},
        {"position 7", [&] { return wideband(k220::UnitG, 7, 1, m_Tri); }, "", 0},
        {"no three-axis point", [&] { return wideband(k220::UnitG, 4, 1, single); }, "", 0},
        {"DC in V",
         [&] { return Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(k220::UnitVolt); }); },
         "battery", 0},
        {"DC in mV", [&] { return Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(kMilliVolt); }); },
         "battery", 0},
        {"DC in degC",
         [&] { return Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(k220::UnitCelsius); }); },
         "temperature", 0},
        {"DC in g", [&] { return Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(k220::UnitG); }); },
         "", 0},
        {"spectrum g at 5",
         [&] {
             return Make<CDataCellSpec>(m_Tri, [](CDataCellSpec* c) {
                 c->SetUnit(k220::UnitG);
                 c->SetInput(5, 0);
             });
         },
         "spectrum", 2},
        {"time mm/s at 6",
         [&] {
             return Make<CDataCellTime>(m_Tri, [](CDataCellTime* c) {
                 c->SetUnit(k220::UnitMmPerS);
                 c->SetInput(6, 0);
             });
         },
         "time", 3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CNimbet_Cell> bound = Bind(c.make());
        const char* kind = !bound                                                 ? ""
                           : dynamic_cast<CNimbet_Cell_Wideband*>(bound.get())    ? "wideband"
                           : dynamic_cast<CNimbet_Cell_Battery*>(bound.get())     ? "battery"
                           : dynamic_cast<CNimbet_Cell_Temperature*>(bound.get()) ? "temperature"
                           : dynamic_cast<CNimbet_Cell_Spec*>(bound.get())        ? "spectrum"
                           : dynamic_cast<CNimbet_Cell_Time*>(bound.get())        ? "time"
                                                                                  : "other";
        EXPECT_STREQ(kind, c.kind) << c.what;
        if (bound) {
            EXPECT_EQ(bound->Channel, c.channel) << c.what;
        }
    }
}

TEST_F(NimbetCellsTest, SingleValuesAreConvertedToTheCellUnit) {
    const Json::Value reading = NimbetReading(256, 256, 10, 1.0);
    auto* mv = Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(kMilliVolt); });
    auto* hz = Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(k220::UnitHz); });
    auto* celsius = Make<CDataCellDC>(m_Tri, [](CDataCellDC* c) { c->SetUnit(k220::UnitCelsius); });
    CNimbet_Cell_Battery battery(m_Unit.get(), 0, mv);
    CNimbet_Cell_Battery unconvertible(m_Unit.get(), 0, hz);
    CNimbet_Cell_Temperature temperature(m_Unit.get(), 0, celsius);
    for (CNimbet_Cell* cell : std::initializer_list<CNimbet_Cell*>{&battery, &unconvertible, &temperature})
        ASSERT_TRUE(cell->Decode(reading));
    EXPECT_NEAR(Value(&battery), 3500.0, 1e-9);
    EXPECT_EQ(Value(&unconvertible), DBL_MAX);
    EXPECT_NEAR(Value(&temperature), 21.5, 1e-9);
    // The value record: 64 bytes with the instrument code of the unit.
    const QueuedValue& v = battery.GetCurrentValue();
    ASSERT_EQ(v.blob.size(), 64u);
    EXPECT_EQ(reinterpret_cast<const MeasValue*>(v.blob.data())->instrType, 18);

    Json::Value text = reading;
    text["battery"] = "3.5";
    EXPECT_FALSE(battery.Decode(text));
}

TEST_F(NimbetCellsTest, WidebandAndTimeCellsDecodeKnownSines) {
    // A band of one line: that line's RMS divided by sqrt 1.5.
    auto* line = Make<CDataCellWideband>(m_Tri, [](CDataCellWideband* c) {
        c->SetUnit(k220::UnitG);
        c->SetFreqMin(200);
        c->SetFreqMax(200);
        c->SetDuration(1);
        c->SetDetectType(1);
        c->SetInput(4, 0);
    });
    CNimbet_Cell_Wideband wideband(m_Unit.get(), 1, line);
    ASSERT_TRUE(wideband.Decode(NimbetReading(25600, 25600, 200, 1.0)));
    EXPECT_NEAR(Value(&wideband), 0.70710677 / std::sqrt(1.5), 1e-3);
    // Too few samples for the cell's duration, or no rate.
    EXPECT_FALSE(wideband.Decode(NimbetReading(25600, 256, 200, 1.0)));
    Json::Value noRate = NimbetReading(25600, 25600, 200, 1.0);
    noRate.removeMember("rate");
    EXPECT_FALSE(wideband.Decode(noRate));

    auto* waveform = Make<CDataCellTime>(m_Tri, [](CDataCellTime* c) {
        c->SetUnit(k220::UnitG);
        c->SetFreqMax(10000);
        c->SetDuration(0.5f);
        c->SetInput(6, 0);
    });
    CNimbet_Cell_Time time(m_Unit.get(), 3, waveform);
    EXPECT_FALSE(time.Decode(NimbetReading(12800, 12800, 200, 1.0))) << "10000 Hz is not within 5 % of 5000";
    ASSERT_TRUE(time.Decode(NimbetReading(25600, 25600, 200, 1.0)));
    EXPECT_NEAR(Value(&time), 0.70710677, 1e-3); // the RMS of the samples
    std::vector<std::vector<uint8_t>> blocks;
    const QueuedValue& v = time.GetCurrentValue();
    ASSERT_TRUE(ParseBlobList(v.blob.data(), v.blob.size(), blocks));
    ASSERT_EQ(blocks.size(), 2u);
    DynRecordHeader hdr;
    ASSERT_EQ(blocks[0].size(), sizeof hdr);
    std::memcpy(&hdr, blocks[0].data(), sizeof hdr);
    EXPECT_EQ(int32_t{hdr.ItemCount}, 12800);
    EXPECT_DOUBLE_EQ(double{hdr.DataStep}, 1000.0 / 25600);
    EXPECT_EQ(int32_t{hdr.Instrument}, 18);
    EXPECT_EQ(blocks[1].size(), 5u * 12800);

    auto* velocity = Make<CDataCellTime>(m_Tri, [](CDataCellTime* c) {
        c->SetUnit(k220::UnitMmPerS);
        c->SetFreqMax(10000);
        c->SetDuration(0.5f);
    });
    CNimbet_Cell_Time notAcceleration(m_Unit.get(), 3, velocity);
    EXPECT_FALSE(notAcceleration.Decode(NimbetReading(25600, 25600, 200, 1.0)));
}

} // namespace
