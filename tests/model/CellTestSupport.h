/*
 * Supplies the shared pieces for tests of cells and their limits. TestCell answers the virtual
 * questions of CDataCell from its constructor arguments, and MakeLimitsPack builds packs in memory
 * without a database. SeverityFile creates a new database for each test and fills in the levels,
 * whose ids 1 to 4 are what the level ids of a pack can refer to. The database reports its
 * messages to a SinkLines, which a test can read back.
 */
#pragma once

// A cell of a chosen unit and kind over a real SQLite file whose severity table the test
// fills, for the XML records and limit packs of cells.
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

namespace celltest {

class SinkLines : public IDbError {
public:
    void OutputText(const QString& text) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        lines << text;
    }
    QStringList Lines() const {
        // The lock covers the copy being returned, so a reader on another thread does not see the
        // list while OutputText is appending to it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return lines;
    }

private:
    mutable std::mutex m_Mutex;
    QStringList lines;
};

class TestCell : public CDataCell {
public:
    TestCell(I_Db* db, int32_t id, k220::PhysicalUnit unit = k220::UnitMmPerS, bool isStatic = true,
             int32_t type = 1)
        : CDataCell(db, nullptr), m_Unit(unit), m_Static(isStatic), m_Type(type) {
        SetId(id);
    }
    k220::PhysicalUnit GetUnit() const override { return m_Unit; }
    bool IsStatic() const override { return m_Static; }
    int32_t GetDataType() const override { return m_Type; }
    bool InsertIntoDb() override {
        // Nothing is written: the call is counted, and a test sets saveResult to false to play a
        // failed save.
        ++saves;
        return saveResult;
    }

    int saves = 0;
    bool saveResult = true;

private:
    k220::PhysicalUnit m_Unit;
    bool m_Static;
    int32_t m_Type;
};

// A pack of the kind with its thresholds and level ids.
inline std::unique_ptr<LimitsPack> MakeLimitsPack(int32_t type, const std::vector<double>& limits,
                                                  const std::vector<int32_t>& ids,
                                                  k220::PhysicalUnit unit = k220::UnitMmPerS,
                                                  int32_t detectTp = 1, const QString& band = QString(),
                                                  int32_t ignore = 0) {
    auto pack = std::make_unique<LimitsPack>();
    pack->type = type;
    pack->unit = unit;
    pack->detectTp = detectTp;
    pack->bandGuid = band;
    pack->ignore = ignore;
    for (double t : limits)
        pack->limits.Add(new SDS_DOUBLE(t));
    for (int32_t id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

// Levels 1 ok (0), 2 warn (5), 3 alarm (9), 4 also ok (0).
class SeverityFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The empty function takes the place of the pause during schema work. It is set outside
        // the fixture, so TearDown has to take it out again for later tests.
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        // Four rows go in but 1 is expected, so the result is not a row count.
        ASSERT_EQ(m_Db.Execute(
                      QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                     "(1,'ok',10,0),(2,'warn',20,5),(3,'alarm',30,9),(4,'also ok',40,0);")),
                  1);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    testsupport::TempFolder m_Dir;
    // Declared before m_Db, which keeps a pointer to it. Members are destroyed in reverse order,
    // so the database goes first, then the sink, then the folder.
    SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
};

} // namespace celltest
