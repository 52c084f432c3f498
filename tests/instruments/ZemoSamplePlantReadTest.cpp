// The sample plant's weekly pump route written for the Zemo4 Pro with the spectra and waveforms
// of the points it visits, walked a week after the sample's last reading with one new overall
// value, spectrum and waveform per measurement, and read back into a copy of the database the
// build made.
#include "instruments/analysers/project/ZemoProjects.h"

#include "analyser/MeasDefinition.h"
#include "analyser/buffers/DataBufferWave.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/SamplePlant.h"
#include "tests/instruments/support/WalkedRoute.h"
#include "tests/instruments/support/ZemoDrive.h"
#include "tests/instruments/support/ZemoInfoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr uint64_t kWeek = 7ull * 24 * 3600 * 10000000ull;

struct Stored {
    size_t count = 0;
    uint64_t newest = 0;
    double newestValue = 0;
};

// What a cell holds after reopening: values of static cells, records of the others.
Stored StoredIn(I_Db& db, int32_t cellId) {
    Stored out;
    CDataCell* cell = db.FindCell(cellId);
    if (!cell)
        return out;
    if (cell->IsStatic()) {
        std::vector<MeasValue> values;
        db.ReadAllStatValues(cell, values);
        out.count = values.size();
        for (const MeasValue& v : values)
            if (v.time >= out.newest) {
                out.newest = v.time;
                out.newestValue = v.value1;
            }
        return out;
    }
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (cell->AsDynamic() && cell->AsDynamic()->GetRecordIndexByTime(index, count)) {
        out.count = size_t(count);
        for (uint64_t i = 0; i < count; ++i)
            out.newest = std::max(out.newest, index[i].Header.Time);
    }
    return out;
}

// The display units the program's settings give, which the route's definitions take for cells
// without a view unit of their own.
class ZemoSamplePlantRead : public zemotest::ZemoDriveTest {
protected:
    void SetUp() override {
        zemotest::ZemoDriveTest::SetUp();
        m_saved = g_UserGlobalSettings;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
    }
    void TearDown() override {
        g_UserGlobalSettings.Velocity = m_saved.Velocity;
        g_UserGlobalSettings.Acceleration = m_saved.Acceleration;
        g_UserGlobalSettings.Displacement = m_saved.Displacement;
        g_UserGlobalSettings.Temperature = m_saved.Temperature;
        g_UserGlobalSettings.Speed = m_saved.Speed;
        g_UserGlobalSettings.Frequency = m_saved.Frequency;
    }

private:
    struct Units {
        k220::PhysicalUnit Velocity, Acceleration, Displacement, Temperature, Speed, Frequency;
        Units& operator=(const cUserGlobalSettings& s) {
            Velocity = s.Velocity;
            Acceleration = s.Acceleration;
            Displacement = s.Displacement;
            Temperature = s.Temperature;
            Speed = s.Speed;
            Frequency = s.Frequency;
            return *this;
        }
    } m_saved;
};

TEST_F(ZemoSamplePlantRead, AWeekLaterEveryCellHoldsTheWalkAndTheDangerShows) {
    sampletest::SamplePlant sample(m_temp.path());
    ASSERT_NE(sample.Weekly(), nullptr);
    I_Db& db = *sample.Db();
    std::unique_ptr<CInstrumentRoute> made(m_zemo4.CreateRouteProject(QStringLiteral("Pump station weekly")));
    made->referenceKind = 1;
    // The stored route holds the overall values; the walk also takes the velocity spectra and
    // acceleration waveforms of the points it visits (cell types 7 and 9), added to the route in
    // memory only.
    std::set<I_TreeItem*> visited;
    for (CDataCell* cell : sample.Weekly()->GetItems())
        visited.insert(cell->GetParent());
    int added = 0;
    for (I_TreeItem* point : visited)
        for (uint64_t i = 0; point && i < point->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(point->GetChild(i));
            if (cell && (cell->GetDataType() == 7 || cell->GetDataType() == 9) && sample.Weekly()->AddItem(cell))
                ++added;
        }
    ASSERT_GT(added, 0);
    made->AddRoute(sample.Weekly());
    ASSERT_TRUE(m_zemo4.TransferRoute(made.get(), nullptr, 0, 100)) << m_zemo4.GetMessageLines().toStdString();
    auto* route = static_cast<CZemo4InstrumentRoute*>(made.get());
    QString folder;
    ASSERT_TRUE(m_zemo4.BuildRouteProjectPath(route, folder));

    // The measurements and what their cells held before.
    std::vector<CZemo4RouteItem*> pending{route->GetRootItem()}, measurements;
    while (!pending.empty()) {
        CZemo4RouteItem* item = pending.back();
        pending.pop_back();
        if (item->Setup().body.kind == k220::Measurement)
            measurements.push_back(item);
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            pending.push_back(item->ChildItem(size_t(i)));
    }
    ASSERT_FALSE(measurements.empty());
    std::map<int32_t, Stored> before;
    uint64_t last = 0;
    for (CZemo4RouteItem* item : measurements) {
        before[item->Setup().treeItemId] = StoredIn(db, item->Setup().treeItemId);
        last = std::max(last, before[item->Setup().treeItemId].newest);
    }
    ASSERT_GT(last, 0u);
    const uint64_t walked = last + kWeek;

    // Pump P2's overall values lie in the danger range; everything else is quiet.
    std::map<int32_t, double> written;
    std::map<int32_t, size_t> samples;
    ASSERT_TRUE(zemotest::WriteInfoFile(folder + QStringLiteral("/info"), walked));
    for (CZemo4RouteItem* item : measurements) {
        CDataCell* cell = db.FindCell(item->Setup().treeItemId);
        ASSERT_NE(cell, nullptr);
        const bool danger = GetTreeItemPath(cell, false).contains(QStringLiteral("Pump P2"));
        walkedtest::WalkedEntry entry;
        entry.ticks = walked;
        entry.value = danger ? 45.0 : 0.5;
        int32_t lines = 0;
        k220::GetSetupLines(item->Setup().body.measurement.params, lines);
        entry.amplitudes.assign(size_t(lines > 0 ? lines : 1024), 0.01);
        entry.phases.assign(entry.amplitudes.size(), 0.0);
        ASSERT_TRUE(walkedtest::WriteMeasurement(folder, item->Setup(), {entry})) << cell->GetName().toStdString();
        written[cell->GetId()] = entry.value;
        samples[cell->GetId()] = entry.amplitudes.size();
    }

    CZemo4InstrumentRoute project(&m_zemo4, QStringLiteral("Pump station weekly"), true);
    std::set<I_Db*> touched;
    EXPECT_NE(project.ReadMeasuredRoute(nullptr, 0, 100, touched, nullptr), 0);
    EXPECT_EQ(touched, std::set<I_Db*>({&db}));
    QStringList unexpected;
    for (const TransferMessage& m : project.GetResults())
        unexpected << m.text;
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();

    std::unique_ptr<DB_SQLite> again = sample.OpenAgain();
    ASSERT_NE(again, nullptr);
    int stored = 0;
    int waveforms = 0;
    int spectra = 0;
    for (CZemo4RouteItem* item : measurements) {
        const int32_t id = item->Setup().treeItemId;
        CDataCell* cell = again->FindCell(id);
        SCOPED_TRACE(GetTreeItemPath(cell, true).toStdString());
        const Stored now = StoredIn(*again, id);
        const Stored& old = before[id];
        ++stored;
        waveforms += cell->IsTimeType() ? 1 : 0;
        spectra += cell->IsSpecType() ? 1 : 0;
        // The sample's own readings are kept; the walk's is the newest.
        EXPECT_EQ(now.count, old.count + 1);
        EXPECT_EQ(now.newest, walked);
        if (cell->IsStatic()) {
            EXPECT_NEAR(now.newestValue, written[id], 1e-9);
        }
        if (cell->IsTimeType()) {
            // The walked waveform: as many samples as written, all of the written level.
            const auto records = walkedtest::StoredWaveforms(*again, id);
            ASSERT_FALSE(records.empty());
            const auto& newest = *std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
                return a.first.Time < b.first.Time;
            });
            EXPECT_EQ(newest.first.Time, walked);
            ASSERT_EQ(newest.second.size(), samples[id]);
            for (const DynSample& sample : newest.second)
                EXPECT_FLOAT_EQ(sample.value, newest.second[0].value);
            EXPECT_GT(newest.second[0].value, 0.0f);
        }
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(waveforms, 0);
    EXPECT_GT(spectra, 0);

    // The danger level: the highest severity of the database's levels.
    const std::vector<SeverityRec> levels = again->GetSeverityLevels();
    ASSERT_FALSE(levels.empty());
    const SeverityRec worst =
        *std::max_element(levels.begin(), levels.end(), [](const SeverityRec& a, const SeverityRec& b) {
            return a.Severity < b.Severity;
        });
    // Pump P2's walked values with limits are rated at that level, Pump P1's quiet ones are not.
    int dangerCells = 0;
    for (CZemo4RouteItem* item : measurements) {
        CDataCell* cell = again->FindCell(item->Setup().treeItemId);
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacks(packs, true);
        // The motor current's limits lie about its running current, far from the levels written.
        if (!cell->IsStatic() || packs.empty() || cell->GetName() == QStringLiteral("Motor current"))
            continue;
        const bool danger = GetTreeItemPath(cell, false).contains(QStringLiteral("Pump P2"));
        std::vector<MeasValue> values;
        ASSERT_TRUE(again->ReadAllStatValues(cell, values));
        ASSERT_FALSE(values.empty());
        const MeasValue& newest = *std::max_element(values.begin(), values.end(),
                                                    [](const MeasValue& a, const MeasValue& b) { return a.time < b.time; });
        EXPECT_EQ(newest.time, walked);
        if (danger) {
            EXPECT_EQ(newest.severity, worst.Id) << cell->GetName().toStdString();
            ++dangerCells;
        } else {
            EXPECT_NE(newest.severity, worst.Id) << cell->GetName().toStdString();
        }
    }
    EXPECT_GT(dangerCells, 0);
}

} // namespace
