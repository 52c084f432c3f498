// Collecting the cells of a large tree and looking severity levels up in the cached list,
// each against the plain form measured in the same iterations: a recursive walk that
// appends the cells without the duplicate test, and a copy out of a vector without the lock.
#include "BenchTiming.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchtime::Seconds;

// 10 machines x 100 points x 10 cells below one root.
struct BigTree {
    // Declared before root, so the tree is destroyed while the database object its items were
    // given still exists.
    I_Db db{QStringLiteral("Bench"), nullptr};
    std::unique_ptr<CBranch> root;
    BigTree() {
        root = std::make_unique<CBranch>(&db, nullptr, 1);
        // Counts on through all levels, so machines, points and cells get distinct ids from 2 to
        // 11,011.
        int32_t id = 1;
        for (int m = 0; m < 10; ++m) {
            auto* machine = new CBranch(&db, root.get(), 2);
            machine->SetId(++id);
            root->InsertChildSorted(machine);
            for (int p = 0; p < 100; ++p) {
                auto* point = new CBranch(&db, machine, 3);
                point->SetId(++id);
                machine->InsertChildSorted(point);
                for (int c = 0; c < 10; ++c) {
                    auto* cell = new CDataCell(&db, nullptr);
                    cell->SetId(++id);
                    point->InsertChildSorted(cell);
                }
            }
        }
    }
};

// Walks depth first and treats a cell as a leaf. The first cast requires that each item is an
// I_DB_TreeItem, and the kind is tested before the cast to a cell.
void PlainWalk(I_TreeItem* item, std::vector<CDataCell*>& list) {
    auto* db = static_cast<I_DB_TreeItem*>(item);
    if (db->GetItemKind() == TREE_ITEM_DATA_CELL) {
        list.push_back(static_cast<CDataCell*>(db));
        return;
    }
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        PlainWalk(item->GetChild(i), list);
}

void BM_CollectCells(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count; the static
    // tree is built just once.
    static BigTree tree;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        // New vectors in each iteration, so both sides grow theirs from empty.
        std::vector<CDataCell*> a, b;
        auto t0 = Clock::now();
        tree.root->CollectCells(a);
        auto t1 = Clock::now();
        PlainWalk(tree.root.get(), b);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        if (a.size() != 10000 || b.size() != 10000)
            state.SkipWithError("wrong cell count");
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        // Only the CollectCells time is reported; the plain walk enters through the ratio counter
        // alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_plain_walk"] = ours / plain;
}
BENCHMARK(BM_CollectCells)->UseManualTime()->Unit(benchmark::kMicrosecond);

class LevelsDb : public I_Db {
public:
    LevelsDb() : I_Db(QStringLiteral("Levels"), nullptr) {}
    // Fills the list in memory with ids 1 to 4, holding the catalogue lock while it changes.
    // Clearing first keeps a repeated call from doubling the levels.
    bool ReadSeverities() override {
        auto lock = LockCatalogues();
        m_Severities.clear();
        for (int i = 1; i <= 4; ++i) {
            SeverityRec s;
            s.Id = i;
            s.Name = QStringLiteral("level %1").arg(i);
            s.Color = i * 100;
            s.Severity = i;
            m_Severities.push_back(s);
        }
        return true;
    }
};

void BM_FindSeverityLevel(benchmark::State& state) {
    LevelsDb db;
    db.ReadSeverities();
    const std::vector<SeverityRec> plainList = db.GetSeverityLevels();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        SeverityRec out;
        int64_t sum = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < 1000000; ++i) {
            // The id cycles through 1, 2, 3, 4, so each lookup finds a level, and the plain loop
            // below needs 2.5 comparisons on average.
            db.FindSeverityLevel(1 + (i & 3), out);
            // Using the colour keeps the lookups from being optimised away. Each side adds 250,000
            // * (100 + 200 + 300 + 400) = 250,000,000.
            sum += out.Color;
        }
        auto t1 = Clock::now();
        for (int i = 0; i < 1000000; ++i) {
            const int32_t id = 1 + (i & 3);
            for (const SeverityRec& s : plainList)
                if (s.Id == id) {
                    // Copies the whole record, so that the plain side also delivers a full
                    // SeverityRec.
                    out = s;
                    break;
                }
            sum += out.Color;
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_plain_vector"] = ours / plain;
}
BENCHMARK(BM_FindSeverityLevel)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
