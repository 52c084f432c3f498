// The test run of spectrum saving: the record and the regulators it writes (read back from the
// file), its start through the real service with a test collector, and its evaluation.
#include "OnlineCommandsTestSupport.h"

#include "controls/OneParamDlg.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "database/DbInfoXml.h"
#include "model/cells/CellXml.h"
#include "online/gui/TrayAutostart.h"
#include "online/servicelink/ServiceLink.h"
#include "service/ServiceHarness.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

using namespace onlinecmdtest;
using namespace treetest;

namespace {

// The questions of the commands answered with their default text, or Cancel after `okCount`
// questions; the titles asked are recorded.
class Questions {
public:
    explicit Questions(int okCount = 100) {
        answerer.onOther = [this, okCount](QWidget* modal) {
            auto* dlg = dynamic_cast<OneParamDlg*>(modal);
            if (!dlg)
                return;
            titles << dlg->windowTitle();
            if (auto* edit = dlg->findChild<QLineEdit*>())
                texts << edit->text();
            if (titles.size() > okCount)
                dlg->reject();
            else
                modaltest::PressOk(dlg);
        };
    }
    onlinecmdtest::Answerer answerer{QMessageBox::Ok};
    QStringList titles, texts;
};

using DbTestRunTest = OnlineWindowTest;

TEST_F(DbTestRunTest, CellsThatCannotTestGiveTheNoticeAndCancelWritesNothing) {
    ExpandAll();
    tree->SelectItemList({plant.overall, plant.env}, true);
    {
        Questions q;
        child->RunCmdHandler(34530, 0);
        EXPECT_EQ(q.answerer.Texts(), QStringList{QString(g_strCommon.OnlineSettings_NoCellsToEvaluate)});
        EXPECT_TRUE(q.titles.isEmpty());
    }
    tree->SelectItemList({plant.spec1H}, true);
    Questions q(1);
    child->RunCmdHandler(34530, 0);
    EXPECT_EQ(q.titles, (QStringList{"Interval [sec]?", "How long [sec]?"}));
    std::vector<CDataCell*> cells;
    double start = 0, length = 0;
    plant.db->ReadTestRun(cells, start, length);
    EXPECT_TRUE(cells.empty());
}

TEST_F(DbTestRunTest, WithoutTheServiceLinkTheStartIsRefusedWithItsReason) {
    ExpandAll();
    tree->SelectItemList({plant.spec1H}, true);
    Questions q;
    child->RunCmdHandler(34530, 0);
    ASSERT_EQ(q.answerer.boxes.size(), 1u);
    EXPECT_TRUE(q.answerer.boxes[0].text.startsWith(QStringLiteral("Can't start because ")))
        << q.answerer.boxes[0].text.toStdString();
    EXPECT_EQ(q.answerer.boxes[0].caption, QString(g_strCommon.Error));
}

TEST_F(DbTestRunTest, EvaluatingWithoutAStoredRunEvaluatesNoCell) {
    const uint64_t before = plant.p1H->GetChildCount();
    Questions q;
    child->RunCmdHandler(34531, 0);
    EXPECT_EQ(q.titles, QStringList{"Keep percent?"});
    EXPECT_EQ(q.texts, QStringList{"3"});
    EXPECT_EQ(plant.p1H->GetChildCount(), before);
}

TEST_F(DbTestRunTest, EvaluatingAStoredRunAddsTheAveragedCells) {
    auto* spectra = plant.spec1H->AsDynamic();
    ASSERT_NE(spectra, nullptr);
    for (int i = 1; i < 12; ++i) {
        std::vector<DynSample> lines(64);
        for (size_t j = 0; j < lines.size(); ++j)
            lines[j] = {float(1 + (i * 7 + int(j)) % 5), 0};
        int32_t id = 0;
        ASSERT_TRUE(spectra->StoreDynRecordValues(id, MsToFileTime(At(i * 600)), int32_t(lines.size()), 1.0,
                                                  DBL_MAX, 0, 0, lines.data(), 1.f, 0, 0));
    }
    std::vector<CDataCell*> run{plant.spec1H};
    ASSERT_TRUE(plant.db->WriteTestRun(run, At(0), 7200));
    Questions q;
    child->RunCmdHandler(34531, 0);
    QStringList names;
    for (uint64_t i = 0; i < plant.p1H->GetChildCount(); ++i)
        names << plant.p1H->GetChild(i)->GetName();
    // The test run's cell was evaluated: its reduction cell is there.
    EXPECT_EQ(names.filter(QStringLiteral("[RED]_Spectrum")).size(), 1) << names.join('|').toStdString();
}

// The start goes straight to the real service, which runs the test collector.
class DbTestRunServiceTest : public OnlineWindowTest {
protected:
    void SetUp() override {
        OnlineWindowTest::SetUp();
        root = std::make_unique<servicetest::ServiceRoot>();
        root->WriteIni();
        // The plant in the database list: the service starts only listed databases.
        servicetest::WriteDbIni("[" + plant.db->GetName().toUtf8() + "]\nMode=stopped\n");
        ini = GetModuleFolder() + QStringLiteral("service.ini");
        ASSERT_TRUE(testsupport::WriteBytes(ini, "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                     QByteArray::number(root->port()) + "\n"));
        ASSERT_TRUE(root->StartAndListen());
        ASSERT_TRUE(StartServiceLink());
        ASSERT_TRUE(servicetest::WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
        // The tray program is a file of the test, started through the recording launcher.
        // A name of this process alone: the start looks for running tray programs by name, and
        // the tray tests run real ones beside this test.
        tray = plant.folder.file(QStringLiteral("Vigilo-%1").arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(testsupport::WriteBytes(tray, "#!/bin/sh\n"));
        trayPath = std::make_unique<ScopedTrayProgramPath>(tray);
        ExpandAll();
        tree->SelectItemList({plant.spec1H, plant.spec2V, plant.overall}, true);
    }
    void TearDown() override {
        StopServiceLink();
        QFile::remove(ini);
        trayPath.reset();
        OnlineWindowTest::TearDown();
        root.reset();
    }
    const testsupport::ScopedProgramFolder programFolder; // service.ini of this test alone
    std::unique_ptr<servicetest::ServiceRoot> root;
    QString ini, tray;
    std::unique_ptr<ScopedTrayProgramPath> trayPath;
    testsupport::RecordingShellLauncher shell;
};

TEST_F(DbTestRunServiceTest, TheStartWritesTheRecordAndTheRegulatorsAndGoesToTheService) {
    const QString name = plant.db->GetName();
    servicetest::SetBehaviour(name, "");
    const int32_t formerInterval = plant.spec1H->GetParams()->Regulator->saveIntervalSec;
    const double before = GetLocalTimeMs();
    Questions q;
    child->RunCmdHandler(34530, 0);
    EXPECT_EQ(q.texts, (QStringList{"120", "120"}));
    EXPECT_TRUE(q.answerer.boxes.empty()) << q.answerer.Texts().join('|').toStdString();
    EXPECT_TRUE(IsCollectorRunning(name));
    // The service started the collector in the start mode. The service lists it as running
    // once it is started; the collector records its arguments on its own time after that.
    const auto startedInStartMode = [&] {
        for (const QByteArray& line : servicetest::CollectorRecords(name))
            if (line.startsWith("args") && line.contains("start"))
                return true;
        return false;
    };
    EXPECT_TRUE(servicetest::WaitUntil(startedInStartMode, 5000));
    // Read back: the record with the former regulators, the cells saving every 120 s.
    std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
    ASSERT_NE(again, nullptr);
    XmlDbInfoParams* info = again->GetDbInfoParams();
    ASSERT_TRUE(info && info->TestRun);
    ASSERT_EQ(info->TestRun->Cells.GetCount(), 2);
    EXPECT_EQ(info->TestRun->Cells.GetAt(0)->id, plant.spec1H->GetId());
    EXPECT_EQ(info->TestRun->Cells.GetAt(1)->id, plant.spec2V->GetId());
    ASSERT_NE(info->TestRun->Cells.GetAt(0)->par, nullptr);
    EXPECT_EQ(info->TestRun->Cells.GetAt(0)->par->saveIntervalSec, formerInterval);
    EXPECT_EQ(info->TestRun->Cells.GetAt(0)->par->intervalOnly, 0);
    EXPECT_GE(info->TestRun->start, before);
    EXPECT_LE(info->TestRun->start, GetLocalTimeMs());
    EXPECT_EQ(info->TestRun->lensec, 120);
    EXPECT_EQ(info->TestRun->Finished, 0);
    for (CDataCell* cell : {plant.spec1H, plant.spec2V}) {
        CDataCell* stored = again->FindCell(cell->GetId());
        ASSERT_TRUE(stored && stored->GetParams());
        EXPECT_EQ(stored->GetParams()->Regulator->saveIntervalSec, 120);
        EXPECT_EQ(stored->GetParams()->Regulator->intervalOnly, 1);
    }
    // No online lock; the tray program ensured.
    QString lock = QStringLiteral("?");
    ASSERT_TRUE(plant.db->ReadOnlineLock(lock));
    EXPECT_TRUE(lock.isEmpty());
    EXPECT_TRUE(QFile::exists(GetTrayShortcutPath(false)));
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls.back().program, tray);

    // A collector that never comes up: no message after the wait, and the tray is ensured again.
    QString error;
    ASSERT_TRUE(SendStopDb(name, error)) << error.toStdString();
    ASSERT_TRUE(servicetest::WaitUntil(
        [&] { return !IsCollectorRunning(name) && !IsCollectorStopping(name); }, 10000));
    shell.calls.clear();

    // The service cannot run the collector program, so it never lists this database as running.
    // (One that came up under another name would be listed as running for this database until
    // it registered.)
    ASSERT_TRUE(QFile::setPermissions(root->collector(), QFile::ReadOwner | QFile::WriteOwner));
    Questions q2;
    QElapsedTimer timer;
    timer.start();
    child->RunCmdHandler(34530, 0);
    EXPECT_GE(timer.elapsed(), 9900);
    EXPECT_TRUE(q2.answerer.boxes.empty()) << q2.answerer.Texts().join('|').toStdString();
    EXPECT_FALSE(IsCollectorRunning(name));
    EXPECT_TRUE(QFile::exists(GetTrayShortcutPath(false)));
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls.back().program, tray);
}

} // namespace
