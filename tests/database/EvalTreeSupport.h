#pragma once

// A plant of a new database file with its default content (four levels of Severity 1 to 4):
// Plant \ Fan (machine) \ Bearing (point) \ the cells a test adds, for the alarm evaluation.
#include "TracedSqliteDb.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>

#include <memory>
#include <vector>

namespace dbtest {

class EvalTree : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        ASSERT_TRUE(m_Db.InitNewDatabase());
        m_Levels = m_Db.GetSeverityLevels();
        ASSERT_EQ(m_Levels.size(), 4u);
        for (size_t i = 0; i < m_Levels.size(); ++i)
            ASSERT_EQ(m_Levels[i].Severity, int32_t(i + 1));
        m_OwnRoot = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
        m_Root = m_OwnRoot.get();
        m_Root->SetName(QStringLiteral("Plant"));
        ASSERT_TRUE(m_Root->InsertIntoDb());
        if (m_Db.GetTreeRoot() == m_Root)
            m_OwnRoot.release(); // the database's tree from now on
        m_Machine = AddBranch(m_Root, QStringLiteral("Fan"), BRANCH_MACHINE);
        m_Point = AddBranch(m_Machine, QStringLiteral("Bearing"), BRANCH_POINT_1D);
        m_SavedEvalType = g_UserGlobalSettings.AlarmEvalType;
        SetAlarmEvalType(1);
    }
    void TearDown() override {
        g_UserGlobalSettings.AlarmEvalType = m_SavedEvalType;
        SchemaFileTest::TearDown();
    }

    CBranch* AddBranch(CBranch* parent, const QString& name, int32_t type) {
        auto* branch = new CBranch(&m_Db, parent, type);
        branch->SetName(name);
        parent->InsertChildSorted(branch);
        EXPECT_TRUE(branch->InsertIntoDb());
        return branch;
    }
    template <class Cell> Cell* AddCell(const QString& name, CBranch* parent = nullptr) {
        CBranch* owner = parent ? parent : m_Point;
        auto* cell = new Cell(&m_Db, owner);
        cell->SetName(name);
        owner->InsertChildSorted(cell);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // The setting as the program reads it from cfg.ini of the data folder.
    void SetAlarmEvalType(int value) {
        QDir().mkpath(GetDataFolder());
        ASSERT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("Other_v2"), QStringLiteral("AlarmEvalType"), QString::number(value),
            GetCfgIniPath(), platform::ProfileEncoding::Utf16LE));
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ASSERT_EQ(g_UserGlobalSettings.AlarmEvalType, value);
    }
    // The id of the level of that Severity (1 to 4).
    int32_t Level(int severity) const { return m_Levels[size_t(severity - 1)].Id; }

    // Values of type 1 a minute apart from 2024-03-01, at the speed.
    static std::vector<MeasValue> Values(const std::vector<double>& mains, double speedHz = DBL_MAX) {
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 3;
        st.wDay = 1;
        const double start = SystemTimeToMs(st);
        std::vector<MeasValue> values;
        for (size_t i = 0; i < mains.size(); ++i) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            SetRecordTimeMs(v, start + double(i) * 60000.0);
            SetMeasValueMain(v, mains[i]);
            v.speed = speedHz;
            v.severity = 0;
            values.push_back(v);
        }
        return values;
    }
    static double ValueTimeMs(size_t i) {
        return FileTimeToMs(Values({0}).front().time) + double(i) * 60000.0;
    }

    // What the sqlite3 tool finds after the file was closed.
    QString ToolAfterClose(const QString& sql) {
        m_Db.Close();
        return Tool(sql);
    }
    // A fresh object on the same file.
    std::unique_ptr<TracedSqliteDb> Reopen() {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        EXPECT_TRUE(db->CSqliteDb::Open(m_Path, 30000));
        db->SetRouteFormat(m_Db.GetRouteFormat());
        return db;
    }

    std::vector<SeverityRec> m_Levels;
    std::unique_ptr<CBranch> m_OwnRoot;
    CBranch* m_Root = nullptr;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    int32_t m_SavedEvalType = 0;
};

using celltest::MakeLimitsPack;

inline void SetPacks(CDataCell* cell, std::vector<std::unique_ptr<LimitsPack>> packs) {
    LimPackVect list;
    for (auto& p : packs)
        list.limVect.Add(p.release());
    cell->SetLimitPacks(list);
}

} // namespace dbtest
