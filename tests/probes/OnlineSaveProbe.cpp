// Opens a database file as the collector does, queues values for every data cell that the
// measuring points of the test unit hold (200 single values per static cell, 10 spectra per
// spectrum cell), prints "ready" and saves them all; the tests kill it somewhere in between.
#include "../online/TestQueueUnit.h"

#include "core/BlobList.h"
#include "core/ProgramKind.h"
#include "database/OnlineUnitList.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "online/units/OdqCell.h"
#include "platform/WinTime.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Drops every text handed to it, so whatever the database reports through this sink never mixes
// with the "ready" and "saved" lines on standard output.
class QuietSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

// Packs a header and its samples into one blob, as a single queued value stamped with the given
// second. The amplitudes repeat every 17 lines, from 0 up to 16 * 0.25 = 4.0, so the content is
// predictable.
QueuedValue Spectrum(int seconds, int lines) {
    DynRecordHeader h{};
    h.ItemCount = lines;
    h.DataStep = 1.0;
    h.MaxSeverityId = -1;
    std::vector<DynSample> samples;
    samples.resize(size_t(lines));
    for (int i = 0; i < lines; ++i)
        samples[size_t(i)] = {float(i % 17) * 0.25f, 0};
    QueuedValue q;
    q.time = onlinetest::UtcAt(seconds);
    q.points.push_back({1, 0});
    // The two spans only point at h and samples, so both must stay alive and unresized until
    // WriteBlobList has run. The header goes first and its ItemCount equals the number of samples
    // in the second item.
    const std::span<const uint8_t> items[2] = {
        {reinterpret_cast<const uint8_t*>(&h), sizeof h},
        {reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(DynSample)}};
    WriteBlobList(items, q.blob);
    return q;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: online_save_probe <file> <unit guid>\n");
        return 2;
    }
    // The mode and the unit types are set up before the database is opened and before a unit of
    // kQueueUnitType is added.
    SetRunningInCollector(true);
    RegisterOnlineUnitTypes();
    onlinetest::RegisterTestQueueUnits();
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Probe"), &sink);
    int code = 1;
    if (!db.SetDatabaseFile(QString::fromLocal8Bit(argv[1])) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return 1;
    const QString guid = QString::fromLocal8Bit(argv[2]);
    COnlineUnitList* list = db.GetOnlineUnitManager();
    if (!list || !list->AddOrUpdateUnit(guid, QStringLiteral("Probe unit"), onlinetest::kQueueUnitType,
                                        QString(), 1, 0, QString(), 0, QString()))
        return 1;
    // The cast gives null both for a missing unit and for one that is no ODQ_Unit; either way the
    // probe ends with 1 before anything is queued.
    auto* unit = dynamic_cast<ODQ_Unit*>(list->FindUnit(guid));
    std::vector<CDataCell*> cells;
    if (!unit || !unit->GetAssignedCells(cells))
        return 1;
    std::vector<ODQ_Cell*> queues;
    for (CDataCell* cell : cells) {
        if (cell->IsSpecType()) {
            auto* q = new ODQ_Cell_SpecType(unit, cell);
            // The ten spectra are a minute apart, at seconds 0, 60 and so on up to 540.
            for (int i = 0; i < 10; ++i)
                q->PushValue(Spectrum(i * 60, 800), QStringLiteral("A"));
            queues.push_back(q);
        } else {
            auto* q = new ODQ_Cell_Static(unit, cell);
            // Each value is the cell's id plus a hundredth per step, so a cell with id 5 gets 5.00
            // to 6.99 and the order of its values can be read from the numbers.
            for (int i = 0; i < 200; ++i)
                q->PushValue(onlinetest::StaticValue(i, cell->GetId() + i * 0.01), QStringLiteral("A"));
            queues.push_back(q);
        }
    }
    unit->ReplaceCells(queues);
    // The number is the count of queues, one per assigned cell. The flush is needed because output
    // to a pipe is buffered, and a waiting test would otherwise see nothing until the save was
    // over.
    std::printf("ready %d\n", int(queues.size()));
    std::fflush(stdout);
    if (!unit->SaveData(nullptr, nullptr))
        return 1;
    // Reached only when SaveData succeeded; the number is what the unit still counts as queued
    // afterwards.
    std::printf("saved %d\n", unit->GetQueuedBytes());
    std::fflush(stdout);
    return 0;
}
