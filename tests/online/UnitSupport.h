/*
 * Lets a test run a real CT516_Unit against a simulated unit and a fresh database file. MakeUnit
 * turns DefinitionFields into the definition text, fills in the simulator's address and hands over
 * the open database; the simulator then records the requests, which CountRequests filters by
 * command. Units belong to the test body, so they are gone before TearDown closes the database
 * they point to.
 */
#pragma once

// A simulated unit, a database file and T516 unit objects that reach the simulated unit.
#include "online/ClientSupport.h"
#include "tests/database/CellDataFileSupport.h"

#include "analyser/MeasSetup.h"
#include "core/ProgramKind.h"
#include "core/TickSource.h"
#include "core/k220/Stream.h"
#include "database/OnlineStruct.h"
#include "online/t516/T516Unit.h"
#include "settings/UserGlobalSettings.h"

#include <atomic>
#include <cstring>

namespace unittest {

struct DefinitionFields {
    int type = 1;
    QString netId{};
    QString typeParams{};
    QString name = QStringLiteral("Unit A");
    QString guid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");
    QString comment{};
    int enable = 1;
};

inline QString Definition(const DefinitionFields& f) {
    OnlineStruct d;
    d.Type = f.type;
    d.NetId = f.netId;
    d.TypeParams = f.typeParams;
    d.Name = f.name;
    d.GUID = f.guid;
    d.Comment = f.comment;
    d.Enable = f.enable;
    return d.ToText();
}

// The replaceable tick source of the throttled reads.
inline std::atomic<uint64_t> g_Tick{1000000};
inline uint64_t TestTick() {
    return g_Tick.load();
}

class UnitTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        ASSERT_TRUE(sim.IsListening());
        // The unit's paths come from the settings, as the programs load them at their start.
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        MakeFile(m_File, QStringLiteral("plant"));
    }
    void TearDown() override {
        // The tick source and the collector flag are global, so they are put back here for the
        // next test.
        SetTickSource(nullptr);
        SetRunningInCollector(false);
        // The database pointer is empty when SetUp stopped at an assertion before MakeFile, and
        // TearDown still runs then.
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        dbtest::CellDataFileTest::TearDown();
    }
    I_Db* Db() { return m_File.db.get(); }

    // An address given by the test is kept; only an empty one becomes that of the fixture's
    // simulator.
    std::unique_ptr<CT516_Unit> MakeUnit(DefinitionFields f = {}) {
        if (f.netId.isEmpty())
            f.netId = sim.Address();
        return std::make_unique<CT516_Unit>(Definition(f), Db());
    }
    int CountRequests(int32_t command) {
        int n = 0;
        for (const auto& r : sim.Requests())
            n += r.command == command ? 1 : 0;
        return n;
    }

    dbtest::PlantFile m_File;
    sim::SimUnit sim;
};

} // namespace unittest
