// One poll of an OPC DA unit over 500 cells (300 single values, 100 time waveforms of 8192
// samples, 100 orbits of 2 x 4096 samples) against the simulated server in the process:
// ReadAllLeafs and the per-cell decode tasks on the parallel loop, as the collection loop runs
// them. Against the server's own read of the same handles followed by a plain loop that turns
// the same arrays into floats with their minima, maxima and r.m.s., in the same iterations.
// Reports the median ratio.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/NumericUtils.h"
#include "core/ParallelFor.h"
#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/opcda/OpcDaCell.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "platform/ProgramPath.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// Measures one poll of a COpcDA_GENERIC_Unit and divides it by a direct group read followed by
// Convert. One SimulatedOpcDaServer feeds both sides: the unit reaches it through the registered
// kProgId, the baseline through a server object and group of its own. The cells and server items
// come first, then the unit, which is tied to the database point by kGuid, and then the baseline's
// group over the same items. An iteration gives the items a new time stamp before either side
// reads. At the end the interfaces are released and the unit is gone before the server stops.
const QString kProgId = QStringLiteral("Bench.SimulatedDA.1");
const QString kGuid = QStringLiteral("be0c0000-0000-4000-8000-0000000000da");

// The new line is handed to the cell's own list. It changes the cell in memory only and stores
// nothing.
void AddLine(CDataCell* cell, int type, const QString& item) {
    auto* line = new XmlOpcLine;
    line->Type = type;
    line->Line = item;
    cell->GetParams()->OpcLines.Add(line);
}

// Returns the concrete type after the cell is in the tree and the database. Callers add the OPC
// lines afterwards without storing the cell again, so the unit is built over this same database
// object and not over a reopened file.
template <class Cell> Cell* NewCell(I_Db* db, CBranch* point, const QString& name) {
    auto* cell = new Cell(db, point);
    cell->SetName(name);
    point->InsertChildSorted(cell);
    db->AddCell(cell);
    return cell;
}

// A sine of amplitude 1 with 0.01 rad per sample: 8192 samples cover about 13 periods. The phase
// gives the items different contents.
std::vector<double> Wave(int n, double phase) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::sin(i * 0.01 + phase);
    return v;
}

// What the plain loop computes of one array.
struct Stats {
    // The start values are the far ends of the float range, so the first sample replaces both. An
    // empty array leaves them as they are, with an r.m.s. of 0.
    float min = FLT_MAX;
    float max = -FLT_MAX;
    double rms = 0;
};
// Minimum and maximum come from the converted floats, the r.m.s. from the original doubles: {3, 4}
// gives 3, 4 and sqrt(25 / 2), about 3.54. The caller passes the same vector each time, so its
// memory is reused once it has grown to the longest array.
Stats Convert(const std::vector<double>& values, std::vector<float>& out) {
    Stats s;
    out.resize(values.size());
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float f = DoubleToFloatSafe(values[i]);
        out[i] = f;
        s.min = std::min(s.min, f);
        s.max = std::max(s.max, f);
        sum += values[i] * values[i];
    }
    // The test for an empty array avoids a division of 0 by 0.
    s.rms = values.empty() ? 0 : std::sqrt(sum / double(values.size()));
    return s;
}

void BM_OpcDaPoll(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("b.vxb")));
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    {
        // The scope closes the file, so its text is on disk before the unit is constructed with
        // this directory as its program folder.
        QFile cfg(dir.filePath(QStringLiteral("da.cfg")));
        if (!cfg.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no da.cfg");
            return;
        }
        cfg.write("[OPC_param]\r\nConnectionToutSec=0\r\nInitDelaySec=0\r\n");
    }
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, 2, QStringLiteral("M"));
    // Built by hand because the GUID has to be set before StoreBranch writes the point.
    auto* point = new CBranch(db.get(), machine, 3);
    point->SetName(QStringLiteral("P"));
    point->SetOnlineInstrumentGuid(kGuid);
    db->StoreBranch(point);
    machine->InsertChildSorted(point);

    SimulatedOpcDaServer server;
    server.RegisterAs(kProgId);
    server.SetItem(QStringLiteral("Params"), OpcVariant::Array(VT_R8, {0, 0, 0, 0, 0, 0, 8192}));
    std::vector<QString> items;
    for (int i = 0; i < 300; ++i) {
        const QString item = QStringLiteral("S.%1").arg(i);
        server.SetItem(item, OpcVariant::Real(VT_R8, i * 0.5));
        AddLine(NewCell<CDataCellManual>(db.get(), point, item), 1, item);
        items.push_back(item);
    }
    for (int i = 0; i < 100; ++i) {
        const QString item = QStringLiteral("W.%1").arg(i);
        server.SetItem(item, OpcVariant::Array(VT_R4, Wave(8192, i)));
        auto* cell = NewCell<CDataCellTime>(db.get(), point, item);
        AddLine(cell, 1, item);
        // A waveform cell has two lines: its own array and the Params item, which it shares with
        // the other array cells.
        AddLine(cell, 29, QStringLiteral("Params"));
        items.push_back(item);
    }
    for (int i = 0; i < 100; ++i) {
        const QString x = QStringLiteral("X.%1").arg(i);
        const QString y = QStringLiteral("Y.%1").arg(i);
        server.SetItem(x, OpcVariant::Array(VT_R4, Wave(4096, i)));
        server.SetItem(y, OpcVariant::Array(VT_R4, Wave(4096, i + 0.5)));
        auto* cell = NewCell<CDataCellOrbit>(db.get(), point, x);
        // An orbit cell has four lines: 15 and 16 name its two arrays, 29 and 30 both name the
        // shared Params item. It therefore adds two items to the list but one cell to the unit.
        AddLine(cell, 15, x);
        AddLine(cell, 16, y);
        AddLine(cell, 29, QStringLiteral("Params"));
        AddLine(cell, 30, QStringLiteral("Params"));
        items.push_back(x);
        items.push_back(y);
    }
    // Listed once although 200 cells refer to it, which makes 300 + 100 + 200 + 1 = 601 items for
    // the baseline.
    items.push_back(QStringLiteral("Params"));
    server.StartGenerators(1000);

    OPCDATypeParams params;
    params.Instance = kProgId;
    OnlineStruct definition;
    definition.Type = OnlineUnitType::GenericOpcDa;
    definition.NetId = QStringLiteral("localhost");
    definition.TypeParams = params.ToText();
    definition.Name = QStringLiteral("Bench");
    definition.GUID = kGuid;
    definition.Enable = 1;
    // The changed program folder covers just the construction of the unit and is reset before
    // Connect.
    platform::SetProgramFolderForTesting(dir.path());
    auto unit = std::make_unique<COpcDA_GENERIC_Unit>(definition.ToText(), db.get());
    platform::SetProgramFolderForTesting(QString());
    // 300 single values, 100 waveforms and 100 orbits make 500; another count would mean that the
    // unit did not take up every cell.
    if (!unit->Connect() || unit->GetCellCount() != 500) {
        state.SkipWithError("no connection");
        return;
    }

    // The baseline's own group on a server object of its own.
    IOpcUnknown* object = server.CreateServerObject();
    IOPCServer* opc = nullptr;
    // Each successful QueryInterface adds a reference, which is why every pointer obtained here
    // has its own Release at the end.
    object->QueryInterface(OpcIid::OPCServer, reinterpret_cast<void**>(&opc));
    uint32_t group = 0;
    uint32_t rate = 0;
    IOpcUnknown* groupObject = nullptr;
    opc->AddGroup(QStringLiteral("plain"), true, 1000, 0, 0, 0.0f, 1033, group, rate, OpcIid::GroupStateMgt,
                  groupObject);
    IOPCItemMgt* itemMgt = nullptr;
    IOPCSyncIO* syncIo = nullptr;
    groupObject->QueryInterface(OpcIid::ItemMgt, reinterpret_cast<void**>(&itemMgt));
    groupObject->QueryInterface(OpcIid::SyncIO, reinterpret_cast<void**>(&syncIo));
    std::vector<uint32_t> handles;
    for (size_t i = 0; i < items.size(); ++i) {
        OPCITEMDEF def;
        def.szItemID = items[i];
        // Client handles start at 1, one above the index in items.
        def.hClient = uint32_t(i + 1);
        std::vector<OPCITEMRESULT> results;
        std::vector<HRESULT> errors;
        // Added one at a time, so each call yields at most the one handle that is kept below.
        itemMgt->AddItems(1, &def, results, errors);
        if (!results.empty())
            handles.push_back(results[0].hServer);
    }

    std::vector<double> ratios;
    // Kept outside the loop so that Convert does not allocate for each array.
    std::vector<float> floats;
    uint64_t stamp = 134000000000000000ull;
    for (auto _ : state) {
        // Every item new for this poll (outside the measured time).
        stamp += 10000000;
        for (const QString& item : items)
            server.SetTimestamp(item, stamp);

        const auto a = Clock::now();
        QString text;
        unit->ReadAllLeafs(text);
        // Atomic because the parallel tasks share this one counter.
        std::atomic<uint32_t> report{0};
        {
            // Held over the copy of the cell list and the whole parallel loop, and released before
            // the end time is taken.
            std::lock_guard lock(unit->UnitLock);
            const std::vector<ODQ_Cell*> cells = unit->Cells;
            ParallelFor(qsizetype(cells.size()),
                        [&](qsizetype i) { unit->CollectCellValue(cells[size_t(i)], stamp, report); });
        }
        const auto b = Clock::now();

        // The baseline runs on one thread while the unit decodes on several, so the ratio depends
        // on the number of cores.
        const auto c = Clock::now();
        std::vector<OPCITEMSTATE> states;
        std::vector<HRESULT> errors;
        // Asks for the device values instead of the group's cache, for all handles in one call.
        syncIo->Read(OPC_DS_DEVICE, uint32_t(handles.size()), handles.data(), states, errors);
        // Collects a little of each result so that the conversion cannot be optimized away.
        double sink = 0;
        for (const OPCITEMSTATE& s : states) {
            if (s.vDataValue.IsArray()) {
                const Stats st = Convert(s.vDataValue.array, floats);
                sink += st.rms + st.min + st.max;
            } else {
                sink += s.vDataValue.realVal;
            }
        }
        benchmark::DoNotOptimize(sink);
        const auto d = Clock::now();
        ratios.push_back(Seconds(a, b) / Seconds(c, d));
        state.SetIterationTime(Seconds(a, b));
    }
    state.counters["ratio_to_server_read_and_plain_loop"] = Median(ratios);
    state.counters["cells"] = double(unit->GetCellCount());
    // Every cell's items decode: the poll measured the decoding of all of them.
    int decodable = 0;
    {
        std::lock_guard lock(unit->UnitLock);
        for (ODQ_Cell* cell : unit->Cells) {
            QString reason;
            auto* opc = dynamic_cast<COpcDaCell*>(cell);
            // The && binds tighter than the ?:, so a cell of another class or a failed decode adds
            // 0. A complete run reports 500.
            decodable += opc && opc->Decode(reason) ? 1 : 0;
        }
    }
    state.counters["decodable_cells"] = decodable;

    syncIo->Release();
    itemMgt->Release();
    groupObject->Release();
    // Removing the group needs the server interface, so this comes before that interface is
    // released.
    opc->RemoveGroup(group, true);
    opc->Release();
    object->Release();
    // The unit is disconnected and destroyed while the server is still registered and the database
    // still open.
    unit->Disconnect();
    unit.reset();
    server.StopGenerators();
    server.Unregister();
}

BENCHMARK(BM_OpcDaPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
