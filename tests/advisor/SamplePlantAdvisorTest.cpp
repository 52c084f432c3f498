// The advisor on a copy of the sample database: Fan F1 and Gearbox G1 checked, continued at the
// decision and analysed; the report is grabbed for a look.
#include "AdvisorDlgSupport.h"

#include "core/texts/StrPellan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <map>

namespace advisortest {
namespace {

class SamplePlantAdvisorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Copy = m_Dir.filePath(QStringLiteral("sample.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), m_Copy));
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Copy));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        AdvisorPending::Clear(m_Db->GetName());
    }
    void TearDown() override {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        SetSchemaPauseFunction(nullptr);
    }
    CBranch* Machine(const QString& name) {
        std::vector<CBranch*> machines;
        m_Db->GetTreeRoot()->AsDbItem()->CollectMachines(machines);
        for (CBranch* m : machines)
            if (m->GetName() == name)
                return m;
        return nullptr;
    }
    // The run on the machines as a user drives it: Continue at a decision, a speed dialog
    // cancelled; the texts of the check (before Continue) and of the report, and the picture.
    struct Run {
        QString check;
        QString report;
        QImage shot;
        QRect box; // the report box in the picture
    };
    Run RunOn(const std::vector<I_DB_TreeItem*>& machines, const QString& picture) {
        Run run;
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        CAdvisorDlg dlg(m_Db.get(), machines, {}, &owner);
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (!dlg.isVisible())
                return;
            if (CPellan_Speed* speed = dlg.GetSpeedDialog(); speed && speed->isVisible()) {
                speed->reject();
            } else if (dlg.IsWaitingForDecision() && Button(&dlg, kAdvisorContinue)->isVisible()) {
                run.check = dlg.GetReportText();
                QTest::mouseClick(Button(&dlg, kAdvisorContinue), Qt::LeftButton);
            } else if (Button(&dlg, kAdvisorClose)->text() == g_strPellan.Close &&
                       Button(&dlg, kAdvisorClose)->isEnabled() && !dlg.IsBusy() &&
                       !Button(&dlg, kAdvisorContinue)->isVisible()) {
                // The end: Close is free at the decisions too, but Continue is gone only after the run.
                drive.stop();
                QTest::qWait(50);
                run.report = dlg.GetReportText();
                QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
                run.shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
                run.shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + picture);
                run.box = Report(&dlg)->geometry();
                dlg.reject();
            }
        });
        drive.start(20);
        dlg.Run();
        return run;
    }
    // The first line of the text that holds the part.
    static QString LineWith(const QString& text, const QString& part) {
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.contains(part))
                return line;
        return QString();
    }
    // The report's lines of the machine, from its name line to the next machine's.
    static QString MachineReport(const QString& report, const QString& machine) {
        const int at = report.indexOf(k220::shared::MachineName.Text() + QStringLiteral(": ") + machine);
        if (at < 0)
            return QString();
        const int next = report.indexOf(k220::shared::MachineName.Text() + QStringLiteral(": "), at + 1);
        return report.mid(at, next < 0 ? -1 : next - at);
    }

    QTemporaryDir m_Dir;
    QString m_Copy;
    QuietSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
};

TEST_F(SamplePlantAdvisorTest, FanAndGearboxAreAnalysed) {
    CBranch* fan = Machine(QStringLiteral("Fan F1"));
    CBranch* gearbox = Machine(QStringLiteral("Gearbox G1"));
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(gearbox, nullptr);
    const Run run = RunOn({fan, gearbox}, QStringLiteral("advisor-report.png"));
    ASSERT_FALSE(run.shot.isNull());
    const QString& report = run.report;
    EXPECT_TRUE(report.startsWith(g_strPellan.Advisor_Analysis + QStringLiteral("\r\n")))
        << report.toStdString();
    EXPECT_GT(report.size(), 200) << report.toStdString();
    EXPECT_FALSE(report.contains(g_strPellan.NoDataWereFoundMachineWontBeAnalysed)) << report.toStdString();
    EXPECT_TRUE(AdvisorPending::Get(m_Db->GetName()).empty());
    // The fan's limits are its ISO group's and the plant's: nothing is missing, the unbalance is
    // found.
    EXPECT_FALSE(run.check.contains(g_strPellan.NoLimitsWereDefined2)) << run.check.toStdString();
    const QString fanReport = MachineReport(report, QStringLiteral("Air handling\\Fan F1"));
    EXPECT_TRUE(fanReport.contains(k220::shared::Unbalance.Text())) << report.toStdString();
    // The report box shows dark text on its white field.
    const QRect r = run.box.adjusted(4, 4, -20, -4);
    int dark = 0;
    for (int y = r.top(); y < r.top() + 60; ++y)
        for (int x = r.left(); x < r.right(); ++x)
            dark += qGray(run.shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 50);
}

// Pump P2: the outer race defect of Pump DE H shows in its acceleration spectrum, which the
// bearing analysis reads; the machine with a point in danger is not cleared.
TEST_F(SamplePlantAdvisorTest, PumpP2sBearingFaultIsNamedAtPumpDeH) {
    CBranch* pump = Machine(QStringLiteral("Pump P2"));
    ASSERT_NE(pump, nullptr);
    const Run run = RunOn({pump}, QStringLiteral("advisor-report-p2.png"));
    ASSERT_FALSE(run.shot.isNull());
    EXPECT_FALSE(run.check.contains(g_strPellan.NoLimitsWereDefined2)) << run.check.toStdString();
    EXPECT_FALSE(run.check.contains(g_strPellan.NoAccSpecFoundBearingAnalysisNotAvailable2.left(30)))
        << run.check.toStdString();
    const QString report = MachineReport(run.report, QStringLiteral("Pump station\\Pump P2"));
    ASSERT_FALSE(report.isEmpty()) << run.report.toStdString();
    EXPECT_FALSE(report.contains(k220::shared::machineInGoodCondition.Text())) << report.toStdString();
    EXPECT_TRUE(
        report.contains(QStringLiteral("Pump DE H - ") + k220::shared::bearingAboveDanger.Text()) ||
        report.contains(QStringLiteral("Pump DE H - ") + k220::shared::bearingSlightlyAboveDanger.Text()) ||
        report.contains(QStringLiteral("Pump DE H - ") + k220::shared::bearingExtremeDanger.Text()))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Pump NDE H - "))) << report.toStdString();
    EXPECT_TRUE(
        LineWith(report, k220::shared::pointsInAlarm.Text().section(QStringLiteral("{pointlist}"), 0, 0))
            .contains(QStringLiteral("Pump DE H")))
        << report.toStdString();
}

// The advisor's sentence on a machine's vibration names the level that the reports give its
// overall velocities (the level of their last readings), from the same ISO zone limits: Warning
// on F1, whose fan is in zone B, a level below the warning on P2, whose fault is in its bearing.
TEST_F(SamplePlantAdvisorTest, TheMachineConditionNamesTheLevelTheReportsShow) {
    namespace sh = k220::shared;
    const std::map<int32_t, std::vector<const k220::SharedText*>> sentences{
        {1,
         {&sh::machineInGoodCondition, &sh::machineNoDefectsInVelocitySpectra,
          &sh::machineAproachingWarning}},
        {2, {&sh::machineSlightlyAboveWarning, &sh::machineAboveWarning}},
        {3, {&sh::machineAboveWarning, &sh::machineAproachingDanger}},
        {4, {&sh::machineSlightlyAboveDanger, &sh::machineAboveDanger, &sh::machineExtremeDanger}}};
    const struct {
        const char* machine;
        const char* path;
        int32_t rank;
    } cases[] = {{"Fan F1", "Air handling\\Fan F1", 2}, {"Pump P2", "Pump station\\Pump P2", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        CBranch* machine = Machine(QString::fromLatin1(c.machine));
        ASSERT_NE(machine, nullptr);
        // The level the Basic report shows: the highest of the last overall velocities.
        std::vector<CDataCell*> cells;
        machine->CollectCells(cells);
        int32_t rank = 0;
        for (CDataCell* cell : cells) {
            if (cell->GetName() != QLatin1String("Overall velocity"))
                continue;
            std::vector<MeasValue> values;
            ASSERT_TRUE(m_Db->ReadAllStatValues(cell, values));
            ASSERT_FALSE(values.empty());
            SeverityRec level;
            ASSERT_TRUE(m_Db->FindSeverityLevel(values.back().severity, level));
            rank = std::max(rank, level.Severity);
        }
        ASSERT_EQ(rank, c.rank);
        const Run run = RunOn({machine}, QStringLiteral("advisor-report-level-%1.png").arg(c.machine[0]));
        const QString report = MachineReport(run.report, QString::fromLatin1(c.path));
        ASSERT_FALSE(report.isEmpty()) << run.report.toStdString();
        const auto& named = sentences.at(rank);
        EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const k220::SharedText* text) {
            return report.contains(text->Text());
        })) << report.toStdString();
    }
}

// A copy without acceleration spectra: the bearings are reported as not assessed, and the machine
// is not cleared.
TEST_F(SamplePlantAdvisorTest, WithoutAccelerationSpectraTheBearingsAreNotAssessed) {
    m_Db->CloseDatabase();
    m_Db.reset();
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"),
               {m_Copy, QStringLiteral("DELETE FROM Tbl_Cell WHERE Name = 'Acceleration spectrum';")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_Sink);
    int code = 1;
    ASSERT_TRUE(m_Db->SetDatabaseFile(m_Copy));
    ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    CBranch* pump = Machine(QStringLiteral("Pump P1"));
    ASSERT_NE(pump, nullptr);
    const Run run = RunOn({pump}, QStringLiteral("advisor-report-no-acceleration.png"));
    const QString report = MachineReport(run.report, QStringLiteral("Pump station\\Pump P1"));
    ASSERT_FALSE(report.isEmpty()) << run.report.toStdString();
    EXPECT_FALSE(report.contains(k220::shared::machineInGoodCondition.Text())) << report.toStdString();
    EXPECT_FALSE(report.contains(k220::shared::allBearingsInGoodCondition.Text())) << report.toStdString();
    const QString line = LineWith(
        report, k220::shared::bearingsNotAssessed.Text().section(QStringLiteral("{pointlist}"), 0, 0));
    ASSERT_FALSE(line.isEmpty()) << report.toStdString();
    for (const char* point : {"Motor NDE H", "Motor DE H", "Pump DE H", "Pump NDE H"})
        EXPECT_TRUE(line.contains(QLatin1String(point))) << line.toStdString();
}

// The advisor's check on the sample plant as shipped: every point's sensors say which way they
// measure and every spectrum has its reference, so neither remark comes for the sample's own
// set-up.
TEST_F(SamplePlantAdvisorTest, TheCheckFindsThePlantsPointsSetUp) {
    for (const char* name : {"Pump P2", "Fan F1"}) {
        SCOPED_TRACE(name);
        CBranch* machine = Machine(QString::fromLatin1(name));
        ASSERT_NE(machine, nullptr);
        RecordingContext ctx;
        ctx.db = m_Db.get();
        ctx.settings.loglevel = 0;
        ctx.machines = {machine};
        AdvisorMachine checked;
        checked.machine = machine;
        AdvisorCheckResult result;
        const int code = CheckMachine(checked, ctx, result);
        const QString report = ctx.Report();
        EXPECT_TRUE(result.directionUndefined.empty()) << report.toStdString();
        EXPECT_TRUE(result.referenceMissing.empty()) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("Missing direction definition"))) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("Reference measurements definitions are missing")))
            << report.toStdString();
        EXPECT_EQ(code, kCheckReady) << report.toStdString();
        // The spectra are filed under the radial direction of their horizontal points.
        size_t radial = 0;
        for (const AdvisorPoint& point : checked.points)
            for (const auto& [direction, cells] : point.directions) {
                EXPECT_NE(direction, kAdvisorUndefined) << point.point->GetName().toStdString();
                radial += direction == kAdvisorRadial ? cells.velocity.size() : 0;
            }
        EXPECT_GT(radial, 0u);
    }
}

} // namespace
} // namespace advisortest
