#pragma once

// A real SQLite plant for the advisor: machines, measuring points with channel sensors and
// advisor limits, spectrum cells in mm/s and g whose records and reference spectra are stored
// through the data layer, and a run context that records what the run shows and answers its
// requests from a script.
#include "advisor/run/AdvisorRun.h"

#include "controls/PellanSpeedDlg.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace advisortest {

class QuietSink : public IDbError {
public:
    void OutputText(const QString& text) override { (void)text; }
};

// What the run shows, in order, and the answers it gets.
class RecordingContext : public AdvisorRunContext {
public:
    QStringList texts;         // every queued text
    QStringList requests;      // "show 6 0", "text 2 Cancel", "enable 1 1", "busy 1", "clear", "end"
    std::deque<int> decisions; // answers of WaitForDecision; Close when none is left
    std::deque<double> speeds; // results of the speed requests; -1 (cancelled) when none is left
    std::vector<PellanSpeedRequest> speedRequests;
    std::function<void()> onDecision; // runs before a decision is answered

    QString Report() const { return texts.join(QString()); }
    void StartClosing() { m_bClosing = true; }

    void ShowControl(int id, bool show) override {
        requests << QStringLiteral("show %1 %2").arg(id).arg(int(show));
    }
    void ClearReport() override {
        requests << QStringLiteral("clear");
        cleared = texts.size();
    }
    void SetControlText(int id, const QString& text) override {
        requests << QStringLiteral("text %1 %2").arg(id).arg(text);
    }
    void EnableControl(int id, bool enable) override {
        requests << QStringLiteral("enable %1 %2").arg(id).arg(int(enable));
    }
    void SetBusy(bool busy) override { requests << QStringLiteral("busy %1").arg(int(busy)); }
    int WaitForDecision() override {
        requests << QStringLiteral("wait");
        if (onDecision)
            onDecision();
        if (IsClosing() || decisions.empty())
            return kDecisionClose;
        const int d = decisions.front();
        decisions.pop_front();
        return d;
    }
    void RequestSpeed(PellanSpeedRequest& request) override {
        request.result = speeds.empty() ? -1 : speeds.front();
        if (!speeds.empty())
            speeds.pop_front();
        speedRequests.push_back(request);
    }
    void RequestClose() override { requests << QStringLiteral("end"); }

    // The texts queued after the last clearing of the report.
    QString ReportAfterClear() const { return texts.mid(cleared).join(QString()); }
    qsizetype cleared = 0;

protected:
    void OnTextQueued() override {
        QString text;
        while (TakeAdvisorText(text))
            texts << text;
    }
};

// 2024-05-10 plus hours, in program time.
inline double At(double hours, int day = 10) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = uint16_t(day);
    return SystemTimeToMs(st) + hours * 3600000.0;
}

// n lines of amplitude a, or a ramp when ramp is set.
inline std::vector<float> Lines(int n, float a = 1.f) {
    return std::vector<float>(size_t(n), a);
}

class AdvisorPlantTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.filePath(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        made.reset();
        Open();
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(m_Root, nullptr);
        ctx.db = m_Db.get();
        ctx.settings.loglevel = 0;
    }
    void TearDown() override {
        Close();
        SetSchemaPauseFunction(nullptr);
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void Close() {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        m_Db.reset();
    }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CBranch* AddMachine(const QString& name) { return AddBranch(m_Root, BRANCH_MACHINE, name); }
    // A point with its sensor at position 1 in the direction ("radial", "axial", other text, or
    // empty for no "direction" setting with the direction text dirText).
    CBranch* AddPoint(CBranch* machine, const QString& name, const char* direction = "radial",
                      const QString& dirText = QString(), int32_t type = BRANCH_POINT_1D) {
        CBranch* p = AddBranch(machine, type, name);
        std::array<ChannelSensorRec, kChannelSensorCount> block;
        EXPECT_TRUE(p->GetChannelSensors(block.data(), false));
        for (ChannelSensorRec& s : block) {
            if (direction)
                s.Sensor.JParams["direction"] = direction;
            else
                s.Sensor.JParams.removeMember("direction");
            s.Pos = dirText;
        }
        EXPECT_TRUE(p->SetChannelSensors(block.data(), false));
        return p;
    }
    static void SetLimits(CBranch* point, double velW, double velD, double accW, double accD) {
        point->SetAdvVelLimits(velW > 0 || velD > 0 ? 1 : 0, velW, velD);
        point->SetAdvAccLimits(accW > 0 || accD > 0 ? 1 : 0, accW, accD);
    }
    CDataCellSpec* AddSpec(CBranch* point, const QString& name, const k220::PhysicalUnit& unit, float rangeHz,
                           int32_t position = 1) {
        CDataCell* made = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), point);
        auto* cell = dynamic_cast<CDataCellSpec*>(made);
        EXPECT_NE(cell, nullptr);
        cell->SetName(name);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->SetUnit(unit);
        cell->SetBandRange(rangeHz);
        cell->SetSensorPosition(position, 0);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    CDataCellSpec* Vel(CBranch* point, const QString& name = QStringLiteral("Vel"), float range = 1000) {
        return AddSpec(point, name, k220::UnitMmPerS, range);
    }
    CDataCellSpec* Acc(CBranch* point, const QString& name = QStringLiteral("Acc"), float range = 8000) {
        return AddSpec(point, name, k220::UnitG, range);
    }
    // A stored spectrum; its id. The store computes the overall value from the lines.
    static int32_t Store(CDataCellSpec* cell, double ms, const std::vector<float>& lines, double step = 1.0,
                         double speed = DBL_MAX) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(lines.size());
        h.DataStep = step;
        h.Speed = speed;
        std::vector<DynSample> samples;
        for (float v : lines)
            samples.push_back({v, 0});
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreDynRecord(id, h, samples.data()));
        return id;
    }
    static void StoreReference(CDataCellSpec* cell, double ms, const std::vector<float>& lines,
                               double speed = DBL_MAX, double step = 1.0) {
        RefSpec ref;
        ref.Defined = 1;
        ref.Time = MsToFileTime(ms);
        ref.StepHz = step;
        ref.FirstLineHz = 0;
        ref.SpeedHz = speed;
        for (float v : lines)
            ref.lines.Add(new SDS_FLOAT(v));
        EXPECT_TRUE(cell->SaveRefXml(ref));
    }
    // The cell found again in the tree of a fresh database object on the file.
    CDataCellSpec* Reopened(const CDataCellSpec* cell) {
        const int32_t id = cell->GetId();
        Close();
        Open();
        m_Root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ctx.db = m_Db.get();
        I_DB_TreeItem* found = m_Root ? m_Root->FindById(id, 2) : nullptr;
        return dynamic_cast<CDataCellSpec*>(found);
    }
    static double RecordOverall(CDataCellSpec* cell, int32_t id) {
        DynRecordHeader h;
        return cell->ReadDynRecordHeader(id, h) ? h.RedVal : -7;
    }
    static double RecordSpeed(CDataCellSpec* cell, int32_t id) {
        DynRecordHeader h;
        std::vector<DynSample> s;
        return cell->LoadDynRecord(id, h, s) ? h.Speed : -7;
    }

    // The machine as the check leaves it.
    std::unique_ptr<AdvisorMachine> Checked(CBranch* machine, int* code = nullptr) {
        auto m = std::make_unique<AdvisorMachine>();
        m->machine = machine;
        AdvisorCheckResult result;
        const int r = CheckMachine(*m, ctx, result);
        if (code)
            *code = r;
        return m;
    }
    // A folder between machine and points with a speed factor.
    CBranch* AddGear(CBranch* machine, const QString& name, double factor) {
        CBranch* gear = AddBranch(machine, BRANCH_GENERAL, name);
        gear->SetSpeedFactor(factor);
        return gear;
    }

    QTemporaryDir m_Dir;
    QString m_Path;
    QuietSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Root = nullptr;
    RecordingContext ctx;
};

} // namespace advisortest
