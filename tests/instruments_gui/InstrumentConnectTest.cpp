// Connect on the real instruments: the collector opens its link and reads nothing, the
// analyser finds its drive and reads the projects on it.
#include "instruments/gui/AnalyserInstrumentWnds.h"
#include "instruments/gui/K350InstrumentWnd.h"
#include "instruments/gui/ProjectList.h"

#include "database/DbList.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Route.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tests/instruments/support/ZemoScriptFile.h"

#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace instrument_connect_test {

// Two parts run one after the other in one body: first the collector, over a simulated device on a
// pseudo-terminal, then the analyser, over a folder mounted as a drive. The serial backend is put
// in place before the simulator and the window that use it.
TEST(InstrumentConnect, TheCollectorReadsNothingAndTheAnalyserReadsItsDrive) {
    k350test::ScriptedInstrumentUi ui;
    k350test::RecordedPauses pauses;
    platform::SetUsbEventSourceForTesting(-2);
    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    CK350Instrument::ResetAvailabilityProbe();
    {
        // The collector holds a route of its own.
        testsupport::TempFolder folder;
        routetest::RoutePlant plant(folder.path());
        CDbList dbs(nullptr);
        plant.GiveTo(dbs);
        // The program's list points at a local here, so it is set back to null before the block
        // ends and dbs goes.
        SetProgramDbList(&dbs);
        CBranch* machine = plant.AddMachine(QStringLiteral("Fan"));
        plant.AddCell(plant.AddPoint(machine, QStringLiteral("NDE")), 1, QStringLiteral("Velocity"),
                      [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
        CK350Instrument builder;
        std::unique_ptr<CInstrumentRoute> made(
            builder.CreateRouteWithParams(QStringLiteral("Held"), RouteParams{1, 0, 2}));
        made->AddTreeItems({machine});
        // The route is built as a memory image by a second instrument object and loaded into the
        // simulator. The device must hold something to read, or the empty list after Connect would
        // prove nothing.
        std::vector<uint8_t> image;
        uint32_t estimate = 0;
        static_cast<CK350Route*>(made.get())->BuildImage(image, estimate);
        k350test::SimK350 sim(pty, "K350-III");
        sim.SetRouteMemory(image);

        CK350InstrumentWnd wnd;
        ASSERT_TRUE(wnd.CreateFrame());
        wnd.show();
        // Commands sent while the window was created and shown are left out: the check below
        // starts at this index and sees what came after it.
        const size_t commandsBefore = sim.Commands().size();
        ASSERT_TRUE(wnd.RunCommand(ID_INSTR_CONNECT));
        EXPECT_TRUE(wnd.GetInstrument()->IsConnected());
        EXPECT_EQ(wnd.GetProjectList()->GetModel()->rowCount(), 0);
        // No download was asked for.
        const std::vector<std::string> commands = sim.Commands();
        EXPECT_TRUE(std::none_of(commands.begin() + std::ptrdiff_t(commandsBefore), commands.end(),
                                 [](const std::string& c) { return c.rfind("TXR", 0) == 0 || c.rfind("TXD", 0) == 0; }))
            << "the link only";
        // Receive does read it.
        ASSERT_TRUE(wnd.RunCommand(ID_INSTR_RECEIVE));
        // The same image gives a row now, so the zero after Connect came from not asking and not
        // from an unreadable route.
        EXPECT_EQ(wnd.GetProjectList()->GetModel()->rowCount(), 1);
        SetProgramDbList(nullptr);
    }
    // The backend is given back while pty, a local of the whole test, is still alive.
    platform::SetSerialBackend(nullptr);
    platform::SetUsbEventSourceForTesting(-1);

    testsupport::TempFolder drive;
    testsupport::ScopedMountedVolumes volumes;
    volumes.Add(drive.path(), QStringLiteral("Zemo4_C"), true);
    ASSERT_TRUE(zemotest::WriteScriptFile(drive.path() + QStringLiteral("/Zemo4route/Weekly"),
                                          {zemotest::Record(k220::Root, 0, 0, "Weekly")}));
    CZemo4ProInstrumentWnd analyser;
    ASSERT_TRUE(analyser.CreateFrame());
    analyser.show();
    // Creating and showing the window reads nothing although the drive is already there, so the
    // row that follows comes from Connect.
    EXPECT_EQ(analyser.GetProjectList()->GetModel()->rowCount(), 0);
    ASSERT_TRUE(analyser.RunCommand(ID_INSTR_CONNECT));
    EXPECT_TRUE(analyser.GetInstrument()->IsAvailable());
    // Fatal if it fails, because the next line takes row 0 and goes through its pointer.
    ASSERT_EQ(analyser.GetProjectList()->GetModel()->rowCount(), 1);
    EXPECT_EQ(analyser.GetProjectList()->GetModel()->ProjectAt(0)->GetName(), QStringLiteral("Weekly"));
}

} // namespace instrument_connect_test
