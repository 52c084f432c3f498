#pragma once

// A database file with its default content (the four severity levels of Severity 1 to 4), a
// machine "Fan" with the measuring point "Bearing", and cells whose data go in through their own
// store operations. Each check reopens the file with a fresh database object.
#include "TracedSqliteDb.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dbtest {

class EvaluationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        made.reset();
        m_Db = Open();
        ASSERT_NE(m_Db, nullptr);
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(m_Root, nullptr);
        m_Machine = AddBranch(m_Root, 2, QStringLiteral("Fan"));
        m_Point = AddBranch(m_Machine, 3, QStringLiteral("Bearing"));
        ASSERT_NE(m_Point, nullptr);
        SetEvalType(1);
    }
    void TearDown() override {
        m_Db.reset();
        SetSchemaPauseFunction(nullptr);
    }

    // A fresh object on the file, opened and loaded as the program opens a database.
    std::unique_ptr<TracedSqliteDb> Open() {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        int code = 1;
        if (!db->SetDatabaseFile(m_Path) || !db->OpenAndCheck(&code, nullptr, nullptr)) {
            ADD_FAILURE() << "open " << m_Path.toStdString();
            return nullptr;
        }
        return db;
    }
    // Closes the working object and opens the file again; cells are found again by id.
    void Reopen() {
        m_Db.reset();
        m_Db = Open();
        ASSERT_NE(m_Db, nullptr);
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    }
    CDataCell* Cell(int32_t id) const { return m_Db->FindCell(id); }

    // "AlarmEvalType" written to cfg.ini of the data folder and read back from it.
    void SetEvalType(int32_t type) {
        g_UserGlobalSettings.AlarmEvalType = type;
        ASSERT_TRUE(g_UserGlobalSettings.Save());
        g_UserGlobalSettings.AlarmEvalType = -77;
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ASSERT_EQ(g_UserGlobalSettings.AlarmEvalType, type);
    }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(m_Db.get(), parent, type);
        branch->SetName(name);
        if (!m_Db->StoreBranch(branch)) {
            ADD_FAILURE() << "StoreBranch " << name.toStdString();
            delete branch;
            return nullptr;
        }
        parent->InsertChildSorted(branch);
        return branch;
    }
    template <class Cell> Cell* AddCell(const QString& name, CBranch* parent = nullptr) {
        parent = parent ? parent : m_Point;
        auto* cell = new Cell(m_Db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        if (!m_Db->AddCell(cell))
            ADD_FAILURE() << "AddCell " << name.toStdString();
        return cell;
    }

    // What the sqlite3 tool prints, and single numbers of the file.
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }
    QString CellSeverity(const CDataCell* cell) const {
        return Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId()));
    }
    // The record severities of the cell in record id order, joined by ",".
    QString RecordSeverities(const CDataCell* cell) const {
        return Tool(QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT MaxSeverityId FROM "
                                   "Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                        .arg(cell->GetId()));
    }

    // A threshold pack: ascending limits and one level id more than limits.
    static std::unique_ptr<LimitsPack> ThresholdPack(const std::vector<double>& limits,
                                                     const std::vector<int32_t>& ids, k220::PhysicalUnit unit,
                                                     int32_t detectTp = 1, const QString& band = QString()) {
        return celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, ids, unit, detectTp, band);
    }
    static void GivePacks(CDataCell* cell, std::vector<std::unique_ptr<LimitsPack>> packs) {
        cell->AdoptLimitPacks(packs);
        ASSERT_TRUE(cell->InsertIntoDb());
    }

    // Stored records and values; each answers the new record's id (0 on failure).
    static int32_t StoreUltrasound(CDataCellDynamic* cell, double ms, double value, int32_t severity = 0) {
        const float samples[2] = {1, 2};
        if (!cell->StoreUltrasoundRecordValues(0, MsToFileTime(ms), severity, value, 0, 2, samples, 0.1, 0, 0,
                                               0))
            return 0;
        int id = 0;
        cell->ResetDataCache(-1);
        return cell->GetLastDynRecordId(id) ? id : 0;
    }
    static int32_t StoreOrder(CDataCellDynamic* cell, double ms, const std::vector<OrderLineSample>& lines,
                              int32_t severity = 0, double speed = 25) {
        int32_t id = 0;
        if (!cell->StoreOrderRecordValues(id, MsToFileTime(ms), int32_t(lines.size()), speed, 1, lines.data(),
                                          0, severity, 0, 0))
            return 0;
        return id;
    }
    // A spectrum record of sample type kind (0, 1 or 2) with the lines as amplitudes; the third
    // amplitude of the 17-byte lines is third when given, else the line; the second is second
    // when given, else 0.
    static int32_t StoreSpectrum(CDataCellDynamic* cell, double ms, const std::vector<float>& lines,
                                 double df, double speed, int32_t severity = 0, int32_t kind = 0,
                                 const std::vector<float>& third = {},
                                 const std::vector<float>& second = {}) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(lines.size());
        h.DataStep = df;
        h.Speed = speed;
        h.MaxSeverityId = severity;
        int32_t id = 0;
        bool ok = false;
        if (kind == 0) {
            std::vector<DynSample> samples;
            for (float v : lines)
                samples.push_back({v, 0});
            ok = cell->StoreDynRecord(id, h, samples.data());
        } else if (kind == 1) {
            std::vector<PhaseSample> samples;
            for (float v : lines)
                samples.push_back({v, 45, 0});
            ok = cell->StoreSpecPhaseRecord(id, h, samples.data());
        } else {
            std::vector<SpecTripleSample> samples;
            for (size_t i = 0; i < lines.size(); ++i)
                samples.push_back(
                    {lines[i], second.empty() ? 0 : second[i], third.empty() ? lines[i] : third[i], 30, 0});
            ok = cell->StoreSpecTripleRecord(id, h, samples.data());
        }
        return ok ? id : 0;
    }
    // A band of the cell's own from low to high in the unit code (1 Hz, 5 orders), r.m.s. sum.
    static std::unique_ptr<BandXml> Band(const QString& guid, double low, double high, int32_t unit = 1) {
        auto band = std::make_unique<BandXml>();
        band->guid = guid;
        band->name = guid;
        band->min = low;
        band->max = high;
        band->unit = unit;
        band->detectTp = 1;
        return band;
    }
    static MeasValue Value(double ms, double main, int32_t severity) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        v.time = MsToFileTime(ms);
        SetMeasValueMain(v, main);
        SetMeasValueSeverity(v, severity);
        return v;
    }
    // Program times one hour apart from 2024-03-01.
    static double Hour(int n) {
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 3;
        st.wDay = 1;
        return SystemTimeToMs(st) + n * 3600000.0;
    }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    QString m_Path;
    std::unique_ptr<TracedSqliteDb> m_Db;
    CBranch* m_Root = nullptr;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
};

} // namespace dbtest
