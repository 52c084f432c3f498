/*
 * Provides a gtest fixture that creates a plant database in a temporary folder, and helpers that
 * fill it with branches, cells, bands and limit packs. SetUp creates the file, closes it and opens
 * it through Open, which sets m_Db and m_Root. AddBranch and AddCell put items both into the tree
 * in memory and into the file, so a test can query at once or call Reopen first to work on what
 * was really stored. After Reopen, fetch items again by id or name instead of keeping old
 * pointers.
 */
#pragma once

// A real plant file with a small machine tree that the band and cell queries run on after
// the file has been reopened: Fan (machine) → Bearing (point) → cells, and Pump with cells
// that have no packs.
#include "core/ProgramFolders.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace planttest {

inline std::unique_ptr<BandXml> MakeBand(const QString& guid, const QString& name, double min, double max,
                                         int32_t unit = 1) {
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = name;
    band->min = min;
    band->max = max;
    band->unit = unit;
    band->detectTp = 1;
    return band;
}

// Builds one limit fewer than there are alarms: three alarms give the limits 2.0 and 4.0. One
// alarm, or none, gives an empty list of limits.
inline std::unique_ptr<LimitsPack> MakePack(const QString& name, const std::vector<int32_t>& alarms,
                                            const QString& bandGuid = QString(), int32_t ignore = 0) {
    std::vector<double> limits;
    for (size_t i = 1; i < alarms.size(); ++i)
        limits.push_back(double(i) * 2.0);
    auto pack =
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, alarms, k220::UnitMmPerS, 1, bandGuid, ignore);
    pack->name = name;
    return pack;
}

class PlantFile : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        // Closes the creating connection before Open connects to the same file.
        made.reset();
        Open();
    }
    void TearDown() override {
        m_Db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(m_Root, nullptr);
    }
    // Closes the file and reads the tree back from it.
    void Reopen() {
        m_Db.reset();
        m_Root = nullptr;
        Open();
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name,
                       std::vector<std::unique_ptr<BandXml>> bands = {}) {
        // The name and bands are set before StoreBranch so that they are part of what is stored.
        auto* branch = new CBranch(m_Db.get(), parent, type);
        branch->SetName(name);
        branch->SetBands(bands);
        EXPECT_TRUE(m_Db->StoreBranch(branch));
        parent->InsertChildSorted(branch);
        return branch;
    }
    template <class Cell>
    int32_t AddCell(CBranch* parent, const QString& name, const k220::PhysicalUnit& unit,
                    std::vector<std::unique_ptr<LimitsPack>> packs = {},
                    std::vector<std::unique_ptr<BandXml>> bands = {},
                    const QString& ignoredBands = QString()) {
        // The order matters: the cell is placed in the tree and registered with the database
        // first, then gets its packs and bands, and InsertIntoDb comes last so that it finds them
        // set.
        auto* cell = new Cell(m_Db.get(), parent);
        cell->SetName(name);
        cell->SetUnit(unit);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->AdoptLimitPacks(packs);
        cell->SetBands(bands);
        cell->SetIgnoredInheritedBands(ignoredBands);
        EXPECT_TRUE(cell->InsertIntoDb());
        // An id stays usable after Reopen, when Cell can look up the newly read object.
        return cell->GetId();
    }
    CDataCell* Cell(int32_t id) const { return m_Db->FindCell(id); }
    CBranch* Branch(const QString& name) const {
        return dynamic_cast<CBranch*>(m_Root->FindChildBranchByName(name));
    }

    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    QString m_Path;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Root = nullptr;
};

} // namespace planttest
