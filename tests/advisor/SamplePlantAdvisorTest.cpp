// The advisor on a copy of the sample database: Fan F1 and Gearbox G1 checked, continued at the
// decision and analysed; the report is grabbed for a look.
#include "AdvisorDlgSupport.h"

#include "core/texts/StrPellan.h"

#include <QDir>
#include <QFile>
#include <QImage>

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
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    CAdvisorDlg dlg(m_Db.get(), {fan, gearbox}, {}, &owner);
    // Continue at a decision, a speed dialog cancelled, the grab once the analysis is done.
    QImage shot;
    QString report;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (!dlg.isVisible())
            return;
        if (CPellan_Speed* speed = dlg.GetSpeedDialog(); speed && speed->isVisible()) {
            speed->reject();
        } else if (dlg.IsWaitingForDecision() && Button(&dlg, kAdvisorContinue)->isVisible()) {
            QTest::mouseClick(Button(&dlg, kAdvisorContinue), Qt::LeftButton);
        } else if (Button(&dlg, kAdvisorClose)->text() == g_strPellan.Close &&
                   Button(&dlg, kAdvisorClose)->isEnabled() && !dlg.IsBusy() &&
                   !Button(&dlg, kAdvisorContinue)->isVisible()) {
            // The end: Close is free at the decisions too, but Continue is gone only after the run.
            drive.stop();
            QTest::qWait(50);
            report = dlg.GetReportText();
            QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
            shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
            shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/advisor-report.png"));
            dlg.reject();
        }
    });
    drive.start(20);
    dlg.Run();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(report.startsWith(g_strPellan.Advisor_Analysis + QStringLiteral("\r\n")))
        << report.toStdString();
    EXPECT_GT(report.size(), 200) << report.toStdString();
    EXPECT_FALSE(report.contains(g_strPellan.NoDataWereFoundMachineWontBeAnalysed)) << report.toStdString();
    EXPECT_TRUE(AdvisorPending::Get(m_Db->GetName()).empty());
    // The report box shows dark text on its white field.
    QPlainTextEdit* box = Report(&dlg);
    const QRect r = box->geometry().adjusted(4, 4, -20, -4);
    int dark = 0;
    for (int y = r.top(); y < r.top() + 60; ++y)
        for (int x = r.left(); x < r.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 50);
}

} // namespace
} // namespace advisortest
