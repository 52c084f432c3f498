#pragma once

// Shared pieces of the speed and limits dialogs' tests: a real database file with a machine,
// its points and cells, static values written through the data layer, spectrum records, the
// sqlite3 tool, a stand-in database window registered with the finder, and the pictures.
#include "controls/GraphHost.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/DbHelpers.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/support/DbFileSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QProcess>
#include <QWidget>

#include <cfloat>
#include <map>
#include <memory>
#include <vector>

namespace speedtest {

inline QImage SaveArtefact(QWidget* widget, const QString& name) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
}

inline QString SqliteTool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// 2024-03-01 at the time of day, in program time.
inline double At(int hour, int minute, int second, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    return SystemTimeToMs(st);
}

// The database window as the dialogs reach it: it counts what it was asked to do.
class HostStandIn : public QObject, public IGraphHost {
public:
    std::map<QString, int> calls;
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override { ++calls["RefreshDataList"]; }
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++calls[QStringLiteral("UpdateAllGraphs %1 %2").arg(reload).arg(keepCursor)];
    }
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return nullptr; }
    void InvalidateTree(bool force) override { ++calls[force ? "InvalidateTree forced" : "InvalidateTree"]; }
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}
};

class NullDbSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

// A plant: machine "Fan" with point "P1" (cells "Overall", "Bearing", the spectrum "Spec"
// and the fault source "Faults") and point "P2" (cell "Shaft").
class PlantFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path);
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Fan"));
        m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        m_Point2 = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P2"));
        m_Ids = {m_Machine->GetId(), m_Point->GetId(), m_Point2->GetId()};
        m_BranchKind = m_Machine->GetItemKind();
        SetDbWindowFinder([this](I_Db* db) -> QObject* { return db == m_Db.get() ? &m_Host : nullptr; });
    }
    void TearDown() override {
        SetDbWindowFinder(nullptr);
        Close();
        SetSchemaPauseFunction(nullptr);
    }
    void Open() {
        testdb::OpenFile(m_Db, std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_Sink), m_Path);
    }
    void Close() { testdb::CloseFile(m_Db); }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    // Static values at the times, each with the speed.
    CDataCell* AddStaticCell(CBranch* parent, const QString& name, const std::vector<double>& times,
                             double speed = 25) {
        CDataCell* cell = AddCell(parent, CDataCellWideband::kDataType, name);
        std::vector<MeasValue> values;
        for (double ms : times) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            v.time = MsToFileTime(ms);
            SetMeasValueMain(v, 1.5);
            v.speed = speed;
            values.push_back(v);
        }
        EXPECT_TRUE(cell->AppendStaticValues(values));
        return cell;
    }
    // One two-line record at each time with the speed; their ids.
    std::vector<int32_t> StoreRecords(CDataCell* cell, const std::vector<double>& times, double speed = 25) {
        auto* dyn = dynamic_cast<CDataCellDynamic*>(cell);
        EXPECT_NE(dyn, nullptr);
        std::vector<int32_t> ids;
        for (double ms : times) {
            int32_t id = 0;
            DynSample s[2] = {{1.f, 0}, {2.f, 1}};
            EXPECT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(ms), 2, 1.0, speed, 0, 0, s, 0.f, 3, 0));
            ids.push_back(id);
        }
        return ids;
    }
    // The stored speeds of a static cell's values, in time order, read from the reopened file.
    std::vector<double> StoredSpeeds(int32_t cellId) {
        Close();
        Open();
        std::vector<MeasValue> values;
        Reattach();
        EXPECT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(cellId), values));
        std::vector<double> speeds;
        for (const MeasValue& v : values)
            speeds.push_back(v.speed);
        return speeds;
    }
    // The fixture's branches in the reopened tree.
    void Reattach() {
        auto* root = m_Db->GetTreeRoot();
        const int32_t kind = m_BranchKind;
        m_Machine = dynamic_cast<CBranch*>(root->FindItem(m_Ids[0], kind));
        m_Point = dynamic_cast<CBranch*>(root->FindItem(m_Ids[1], kind));
        m_Point2 = dynamic_cast<CBranch*>(root->FindItem(m_Ids[2], kind));
        ASSERT_TRUE(m_Machine && m_Point && m_Point2);
    }
    // The speeds of the cell's records in id order, by the sqlite3 tool.
    QString RecordSpeeds(int32_t cellId) {
        return SqliteTool(
            m_Path, QStringLiteral("SELECT group_concat(Speed_Hz, ' ') FROM "
                                   "(SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE CellID = %1 ORDER BY ID);")
                        .arg(cellId));
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    CBranch* m_Point2 = nullptr;
    std::vector<int32_t> m_Ids;
    int32_t m_BranchKind = 0;
    HostStandIn m_Host;
};

} // namespace speedtest
