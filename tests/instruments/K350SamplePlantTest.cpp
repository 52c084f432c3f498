// The sample plant's database route through the K350: filled, sent, measured, read back and
// stored, on a copy of the database the build made.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Route.h"

#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/tree/MeasValue.h"
#include "tests/instruments/support/K350Images.h"
#include "tests/instruments/support/SamplePlant.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

// Takes one weekly route from the database to a simulated collector and back again. The cells
// become measurements grouped by machine and point, a data memory image is built from those same
// measurements, and the route read from it is stored to the tree. The raw route pointer stays in
// use after its owner moves into the instrument's project list, so that list has to keep the
// object alive.
TEST(K350SamplePlant, TheWeeklyPumpRouteGoesThroughTheCollector) {
    testsupport::TempFolder folder;
    sampletest::SamplePlant sample(folder.path());
    DB_SQLite* db = sample.Db();
    ASSERT_NE(db, nullptr);
    CRoute* weekly = sample.Weekly();
    ASSERT_NE(weekly, nullptr);

    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    CK350Instrument::ResetAvailabilityProbe();
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    k350test::SimK350 sim(pty, "K350-III");
    {
        // The inner block ends the instrument's life while the serial backend, the simulator and
        // the scripted user interface still exist.
        CK350Instrument k350;
        std::unique_ptr<CInstrumentRoute> made(k350.CreateRouteProject(QStringLiteral("Pump station weekly")));
        auto* route = static_cast<CK350Route*>(made.get());
        route->AddRoute(weekly);
        EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
        // The machines and points of the route's cells; one result per refused cell.
        std::set<QString> machines;
        size_t taken = 0;
        for (const auto& m : route->machines) {
            machines.insert(m->name);
            for (const auto& p : m->points)
                taken += p->active.size();
        }
        EXPECT_GE(machines.size(), 1u);
        EXPECT_GT(taken, 0u);
        // Each weekly item must end up either as an active measurement or as a result: with 10
        // items and 2 refusals, 8 measurements have to be active.
        EXPECT_EQ(taken + route->GetResults().size(), weekly->GetItems().size());
        for (const TransferMessage& result : route->GetResults()) {
            EXPECT_NE(result.cell, nullptr);
            EXPECT_FALSE(result.text.isEmpty());
        }
        ASSERT_TRUE(k350.TransferRoute(route, nullptr, 0, 100)) << ui.InfoTexts().join('\n').toStdString();
        // Moving the unique_ptr leaves the object where it is, so route stays valid for the loop
        // below.
        k350.GetProjects()->push_back(std::move(made));
        k350.Disconnect();

        // The collector measured every point of P2 with an overall value per measurement code.
        k350test::DataImageWriter writer;
        std::vector<int32_t> measuredCells;
        for (const auto& m : route->machines) {
            if (!m->name.contains(QStringLiteral("P2")))
                continue;
            for (const auto& p : m->points)
                for (const auto& meas : p->active)
                    if (meas->IsStaticType()) {
                        // The unit code sits in the low five bits and the detection above it, with
                        // detection 2 sent as 1 and 3 as 4. Unit code 3 with detection 2 gives 3 +
                        // 32 = 35, with detection 3 it gives 3 + 128 = 131.
                        const uint8_t unitByte = uint8_t(meas->GetUnitCode() | ((meas->GetDetectionCode() == 2 ? 1 : meas->GetDetectionCode() == 3 ? 4 : 0) << 5));
                        // A signal type of 255 is sent as 0. The 123 written here is expected back
                        // as 12.3 in the database.
                        writer.Value(0, meas->GetSignalType() == 255 ? 0 : meas->GetSignalType(), unitByte,
                                     meas->GetMeasCode(), 0x8000 | 123, {}, p->dbItemId);
                        measuredCells.push_back(meas->dbCellId);
                    }
        }
        // Without this check the final loop could pass without looking at a single cell.
        ASSERT_FALSE(measuredCells.empty());
        sim.SetDataMemory(writer.Image());
        ASSERT_TRUE(k350.ReadProjects());
        auto* back = dynamic_cast<CK350Route*>(k350.GetProjects()->back().get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetStatus(), PROJECT_STATUS_MEASURED);
        std::set<I_Db*> written;
        ASSERT_TRUE(back->StoreToTree(nullptr, 0, 100, written, nullptr));
        EXPECT_EQ(written.count(db), 1u);

        auto reopened = sample.OpenAgain();
        ASSERT_TRUE(reopened);
        for (int32_t id : measuredCells) {
            std::vector<MeasValue> values;
            ASSERT_TRUE(reopened->ReadAllStatValues(reopened->FindCell(id), values));
            // One matching record is enough, so other values in the cell do not disturb the
            // result.
            bool found = false;
            for (const MeasValue& v : values)
                found = found || (std::abs(v.value1 - 12.3) < 1e-6 && v.instrType == 1);
            EXPECT_TRUE(found) << id;
        }
    }
    // The backend is a local of this test, so the global pointer to it must be cleared before it
    // goes away.
    platform::SetSerialBackend(nullptr);
}
