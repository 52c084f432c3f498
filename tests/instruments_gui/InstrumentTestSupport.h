/*
 * Lets a test drive the real instrument window with no device behind it. The window creates the
 * fake instrument itself; a test reaches it through the window, sets the fields that decide its
 * answers, runs commands and then looks at the counters and lists it kept. Jobs with progress go
 * to a worker thread once the scoped runner is installed, so the fake's methods may be called from
 * a thread other than the GUI one. The runner and the records switch are global to the program, so
 * a test has to set them before the code that reads them and put them back afterwards.
 */
#pragma once

// An instrument of the tests' own behind the instrument window: its projects are what the test
// puts in, its answers are fields, and every question the window asks it is counted.
#include "instruments/framework/Instrument.h"
#include "instruments/gui/InstrumentWnd.h"

#include "core/I_InfoWnd.h"
#include "core/texts/StrInstr.h"
#include "database/Progress.h"
#include "platform/ui/MessageBox.h"

#include "support/WaitFor.h"

#include <atomic>
#include <functional>
#include <thread>

namespace instrtest {

// The progress window of the program as the jobs reach it: the boxes a worker asks come up on
// the GUI thread; the job's worker runs on a thread while the GUI thread serves its events.
class BoxingProgress : public I_InfoWnd {
public:
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override {
        return platform::ui::ShowMessageBox(nullptr, text, caption, style);
    }
};

// The destructor sets the runner to null and does not bring back an earlier one, so two of these
// must not be nested: the end of the inner would take the outer's runner away. A copy would do the
// same, hence no copying.
class ScopedProgressRunner {
public:
    ScopedProgressRunner() {
        SetProgressRunner([](CProgress& owner, ProgressJob& job) {
            BoxingProgress window;
            owner.SetProgressWindow(&window);
            std::atomic<bool> done{false};
            // The worker is handed the copy, so what it writes into its ProgressJob does not reach
            // the caller's job.
            ProgressJob copy = job;
            std::thread worker([&] {
                if (copy.worker)
                    copy.worker(&copy);
                done = true;
            });
            // The wait serves GUI events, which a worker blocked on a message box or a blocking
            // queued call needs in order to go on. It is an EXPECT so that a timeout still reaches
            // the join: destroying a joinable std::thread ends the program.
            EXPECT_WITHIN_MS(60000, done.load());
            worker.join();
            // The window is a local of this call, so the owner must let go of its address before
            // returning.
            owner.SetProgressWindow(nullptr);
        });
    }
    ~ScopedProgressRunner() { SetProgressRunner(nullptr); }
    ScopedProgressRunner(const ScopedProgressRunner&) = delete;
    ScopedProgressRunner& operator=(const ScopedProgressRunner&) = delete;
};

// Its answers are public fields a test may change at any time. With PROJECT_ANALYSER as type the
// same class serves as an analyser project.
class FakeRoute : public CInstrumentRoute {
public:
    FakeRoute(CInstrument* instrument, const QString& name, int type = PROJECT_ROUTE)
        : CInstrumentRoute(instrument, name), type(type) {}
    double GetTime() const override { return time; }
    int GetProjectType() const override { return type; }
    bool HasMeasuredData() const override { return measured; }

    double time = 0;
    int type;
    bool measured = false;
};

class FakeInstrument : public CInstrument {
public:
    // The new route is not put into projects; Add does that.
    CInstrumentRoute* CreateRouteProject(const QString& name) override { return new FakeRoute(this, name); }
    bool Connect() override {
        ++calls;
        connected = connectOk;
        return connectOk;
    }
    // The link counts as dropped even when the answer is a refusal, so a test that tries again has
    // to set connected first.
    bool Disconnect() override {
        ++calls;
        ++disconnects;
        connected = false;
        return disconnectOk;
    }
    bool IsConnected() override {
        ++calls;
        return connected;
    }
    bool IsAvailable() override {
        ++calls;
        return available;
    }
    bool CanOpenExternal() override {
        ++calls;
        return canRun;
    }
    QString GetModelName() override { return QStringLiteral("Test Unit"); }
    int GetInstrumentType() override { return 99; }
    // Leaves projects as it is, whatever the answer. A test of a failed read empties the list
    // itself.
    bool ReadProjects() override {
        ++reads;
        return readOk;
    }
    bool ReadsProjectsOnConnect() override { return readsOnConnect; }
    bool SendsSingleRoute() override { return single; }
    bool SupportsReferenceValues() override { return true; }
    // Always refuses, and the project stays in the list.
    bool RemoveProject(CInstrumentProject*) override {
        ++removeCalls;
        return false;
    }
    bool RouteExistsOnInstrument(CInstrumentRoute* route) override {
        return onInstrument.contains(route->GetName());
    }
    // The name is recorded before the hook runs and even when sendOk is false, so sent lists
    // attempts. The hook runs on the thread that called, which is the worker during a job.
    bool TransferRoute(CInstrumentRoute* route, I_InfoWnd*, double, double) override {
        sent << route->GetName();
        if (duringSend)
            duringSend();
        return sendOk;
    }
    InstrumentProjectList* GetProjects() override { return &projects; }
    bool ImportRouteExchange() override { return Exchange(); }
    bool ExportRouteExchange(const std::vector<CInstrumentProject*>&) override { return Exchange(); }
    // The reasons it leaves, then its answer.
    bool Exchange() {
        for (const QString& reason : exchangeReasons)
            AddMessage(reason);
        return exchangeOk;
    }

    // The list keeps ownership; the returned pointer is good until its entry is removed or
    // projects is cleared.
    FakeRoute* Add(const QString& name, int type = PROJECT_ROUTE) {
        projects.push_back(std::make_unique<FakeRoute>(this, name, type));
        return static_cast<FakeRoute*>(projects.back().get());
    }

    InstrumentProjectList projects;
    // Raised by Connect, Disconnect, IsConnected, IsAvailable and CanOpenExternal. Atomic because
    // a job's worker and the GUI thread may both reach them.
    std::atomic<int> calls{0};
    int disconnects = 0;
    int reads = 0;
    int removeCalls = 0;
    bool connectOk = true;
    bool connected = false;
    bool disconnectOk = true;
    bool available = true;
    bool canRun = false;
    bool readOk = true;
    bool readsOnConnect = true;
    bool single = false;
    bool sendOk = true;
    QStringList onInstrument;
    QStringList exchangeReasons;
    bool exchangeOk = true;
    QStringList sent;
    std::function<void()> duringSend;
};

// The instrument window over the fake instrument, with every command's button.
class TestInstrumentWnd : public CInstrumentWnd {
public:
    CInstrument* CreateInstrument() override { return new FakeInstrument; }
    // The buttons look as in the real windows: the analyser's strip, the collector's Delete, the
    // virtual unit's Run, "Diag" in text alone.
    void BuildToolbar() override {
        struct Button {
            uint32_t id;
            int strip, image;
            const QString& text;
        };
        static const QString diag = QStringLiteral("Diag");
        const Button buttons[] = {
            {ID_INSTR_CONNECT, 364, 0, g_strInstr.Connect},     {ID_INSTR_RECEIVE, 364, 3, g_strInstr.Receive},
            {ID_INSTR_FIND, 364, 2, g_strInstr.Find},           {ID_INSTR_SEND, 364, 4, g_strInstr.Send},
            {ID_INSTR_STORE, 364, 5, g_strInstr.Store},         {ID_INSTR_DELETE, 474, 4, g_strInstr.Delete},
            {ID_INSTR_DIAGNOSE, -1, -1, diag},                  {ID_INSTR_RUN, 628, 3, g_strInstr.Run},
            {ID_INSTR_SAFE_REMOVE, 364, 1, g_strInstr.SafelyRemove},
            {ID_INSTR_BDL_IMPORT, 364, 7, g_strInstr.BDLImport}, {ID_INSTR_BDL_EXPORT, 364, 8, g_strInstr.BDLExport},
        };
        for (const Button& b : buttons)
            AddToolbarButton(b.id, b.strip, b.image, b.text);
        if (withRecords)
            AddRecordsToggle(364);
    }
    // The cast rests on CreateInstrument, which makes nothing but a FakeInstrument.
    FakeInstrument& Fake() const { return *static_cast<FakeInstrument*>(GetInstrument()); }
    // One switch for all windows of this class, read when a toolbar is built. Changing it does
    // nothing to a toolbar that already exists.
    static inline bool withRecords = false;
};

} // namespace instrtest
