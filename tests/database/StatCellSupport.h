#pragma once

#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <cfloat>
#include <memory>
#include <vector>

namespace dbtest {

// A static cell of the tests: it answers the kind queries and accessors it is given, sets
// the severity it is given, and records the row saves it is asked for; with writeRow they go
// to the file as any cell's do.
class TestStatCell : public CDataCell {
public:
    explicit TestStatCell(I_Db* db) : CDataCell(db, nullptr) {}
    bool IsStatic() const override { return isStatic; }
    k220::PhysicalUnit GetUnit() const override { return unit; }
    int32_t GetStatExport() const override { return statExport; }
    int AssignValueSeverities(std::vector<MeasValue>& values) override {
        for (MeasValue& v : values)
            v.severity = assignedSeverity;
        return 1;
    }
    bool InsertIntoDb() override {
        ++rowSaves;
        return !writeRow || CDataCell::InsertIntoDb();
    }

    bool isStatic = true;
    k220::PhysicalUnit unit{};
    int32_t statExport = 0;
    int32_t assignedSeverity = 3;
    int rowSaves = 0;
    bool writeRow = false;
};

// A small tree: the root "Plant", the branch "Pump 1" and below it the cells made by AddCell.
class StatTree {
public:
    explicit StatTree(I_Db* db) : m_pDb(db), m_Root(std::make_unique<I_DB_TreeItem>(db)) {
        m_Root->SetName(QStringLiteral("Plant"));
        m_pBranch = new CBranch(db, m_Root.get(), 1);
        m_pBranch->SetName(QStringLiteral("Pump 1"));
        m_pBranch->SetId(1);
        m_Root->InsertChildSorted(m_pBranch);
    }
    TestStatCell* AddCell(int32_t id, const QString& name) {
        auto* cell = new TestStatCell(m_pDb);
        cell->SetId(id);
        cell->SetName(name);
        m_pBranch->InsertChildSorted(cell);
        return cell;
    }

private:
    I_Db* m_pDb;
    std::unique_ptr<I_DB_TreeItem> m_Root;
    CBranch* m_pBranch = nullptr;
};

inline double TestBaseMs() {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st);
}

// A single value of type 1 at the program time, with its own main value.
inline MeasValue MakeValue(double ms, double value) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    SetRecordTimeMs(v, ms);
    SetMeasValueMain(v, value);
    return v;
}

// n values stepMs apart from startMs, value i at index i.
inline std::vector<MeasValue> MakeValues(size_t n, double startMs, double stepMs) {
    std::vector<MeasValue> values;
    values.reserve(n);
    for (size_t i = 0; i < n; ++i)
        values.push_back(MakeValue(startMs + double(i) * stepMs, double(i)));
    return values;
}

} // namespace dbtest
