// The mapping changes nothing stored, and runs on several threads over one loaded tree.
#include "instruments/analysers/mapping/ChannelSensorSetup.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "tests/instruments/MappingPlant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace mappingtest;

namespace {

// One cell's outcome: the result, the definition bytes, the amplitude detection and the lines.
std::string MapCell(CDataCell* cell, int32_t instrument) {
    // Settings and messages are local to the call, so calls on several threads meet only in the
    // cell and the tree behind it.
    k220::MeasSetupSection2 settings = Plant::FreshSettings();
    TransferMessageList messages;
    const bool ok = BuildMeasDefinition(cell, settings, instrument, messages);
    std::string out = ok ? "ok " : "no ";
    // The definition goes in as raw bytes with an explicit length, since a zero byte inside it
    // would end a plain C string and hide later differences.
    out.append(reinterpret_cast<const char*>(settings.params.bytes), k220::MeasDefinitionSize);
    out += std::to_string(settings.settings.s12);
    for (const std::string& line : Lines(messages))
        out += "\n" + line;
    return out;
}

std::vector<CDataCell*> CellsOf(DB_SQLite& db) {
    std::vector<CDataCell*> cells;
    for (const auto& [id, cell] : db.GetCellMap())
        cells.push_back(cell);
    return cells;
}

} // namespace

TEST(NothingStored, TheRowsStayAsTheyWere) {
    Plant& plant = Plant::Get();
    // An empty snapshot would let the last comparison pass without proving anything.
    ASSERT_FALSE(plant.RowsBeforeMapping().isEmpty());
    for (CDataCell* cell : CellsOf(plant.Db()))
        for (int32_t instrument : {2, 6, 7, 10, 15, 16, 9})
            MapCell(cell, instrument);
    std::vector<I_DB_TreeItem*> branches;
    plant.Db().GetTreeRoot()->CollectDbDescendants(branches, TREE_ITEM_BRANCH);
    for (I_DB_TreeItem* item : branches) {
        auto* branch = dynamic_cast<CBranch*>(item);
        ChannelSensorRec block[6];
        if (!branch || !branch->GetChannelSensors(block, false))
            continue;
        k220::MeasSetupSection1 settings;
        k220::InitMeasSetupSection1(settings);
        // Keys run from 1 to 6 while the block is indexed from 0.
        for (int32_t key = 1; key <= 6; ++key) {
            QString message;
            ApplyChannelSensor(block[key - 1], key, branch, settings, 2, 16, message);
        }
    }
    EXPECT_EQ(plant.StoredRows(), plant.RowsBeforeMapping());
}

TEST(Threads, FourThreadsMapAFreshlyLoadedTree) {
    Plant& plant = Plant::Get();
    // Keyed by name, because the cells of this first tree are gone by the time the second tree is
    // compared with it.
    std::map<QString, std::string> single;
    {
        // The single-threaded reference uses its own database, closed at the end of the block, so
        // the threads below start on a newly opened tree.
        std::unique_ptr<DB_SQLite> db = Plant::OpenFile(plant.Path());
        ASSERT_NE(db, nullptr);
        for (CDataCell* cell : CellsOf(*db))
            single[cell->GetName()] = MapCell(cell, 7);
    }
    std::unique_ptr<DB_SQLite> db = Plant::OpenFile(plant.Path());
    ASSERT_NE(db, nullptr);
    const std::vector<CDataCell*> cells = CellsOf(*db);
    // Sized before the threads start, one vector for each, so a thread appends to its own and
    // needs no lock.
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread walks the cells from a different start, so the first reads of the
            // channel sensors meet.
            for (size_t i = 0; i < cells.size(); ++i)
                results[size_t(t)].push_back(
                    MapCell(cells[(i + size_t(t) * cells.size() / 4) % cells.size()], 7));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(results[size_t(t)].size(), cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            // The same index as in the thread: with 8 cells thread 1 starts at cell 2 and wraps,
            // so its result 6 belongs to cell 0.
            CDataCell* cell = cells[(i + size_t(t) * cells.size() / 4) % cells.size()];
            EXPECT_EQ(results[size_t(t)][i], single[cell->GetName()]) << cell->GetName().toStdString();
        }
    }
}
