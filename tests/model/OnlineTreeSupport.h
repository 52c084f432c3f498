#pragma once

// A real SQLite file whose online units are units of the test: plant → machine → points, each
// point collected by a unit of its own, found by the point's unit guid.
#include "database/IOnlineUnit.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace onlinetest {

class TestUnit : public IOnlineUnit {
public:
    TestUnit(int type, QString guid) : m_Type(type), m_Guid(std::move(guid)) {}
    int GetUnitType() const override { return m_Type; }
    int IsEnabled() const override { return enabled; }
    bool IsConnected() const override { return connected; }
    QString GetName() const override { return QStringLiteral("Unit ") + m_Guid; }
    QString GetGuid() const override { return m_Guid; }

    std::atomic<bool> enabled{true};
    std::atomic<bool> connected{true};

private:
    int m_Type;
    QString m_Guid;
};

// The units of the file, until the unit manager reads them from its table.
class UnitSqliteDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    IOnlineUnit* FindOnlineUnit(const QString& guid) override {
        const auto it = units.find(guid);
        return it == units.end() ? nullptr : it->second.get();
    }
    std::map<QString, std::unique_ptr<TestUnit>> units;
};

class OnlineTree : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Machine = new CBranch(&m_Db, m_Root.get(), BRANCH_MACHINE);
        m_Root->InsertChildSorted(m_Machine);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // A point collected by a new unit of the type; type 0 gives a point without a unit.
    CBranch* AddPoint(int unitType) {
        auto* point = new CBranch(&m_Db, m_Machine, BRANCH_POINT_1D);
        m_Machine->InsertChildSorted(point);
        if (unitType != 0) {
            const QString guid = QStringLiteral("unit-%1").arg(m_Db.units.size() + 1);
            m_Db.units[guid] = std::make_unique<TestUnit>(unitType, guid);
            point->SetOnlineInstrumentGuid(guid);
        }
        return point;
    }
    TestUnit* UnitOf(const CBranch* point) {
        const auto it = m_Db.units.find(point->GetOnlineInstrumentGuid());
        return it == m_Db.units.end() ? nullptr : it->second.get();
    }
    // A cell of the class below the point, owned by the tree.
    template <class Cell> Cell* AddCell(CBranch* point, int32_t id) {
        auto* cell = new Cell(&m_Db, point);
        cell->SetId(id);
        point->InsertChildSorted(cell);
        return cell;
    }

    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    UnitSqliteDb m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
    CBranch* m_Machine = nullptr;
};

} // namespace onlinetest
