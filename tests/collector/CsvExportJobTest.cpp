// The worker's scheduled CSV export on a real .vxb file with the collector's clocks replaced:
// the window and the next time, the backup or clearing of the folder, the selection of cells,
// the result line, the stop and the tree folders.
#include "WorkerSupport.h"

#include "collector/CsvExport.h"
#include "core/DateTimeText.h"
#include "core/ProgramFolders.h"
#include "model/cells/csv/CsvExportNames.h"
#include "platform/PrivateProfile.h"

#include <QDirIterator>

#include <cerrno>

using namespace collectortest;

namespace {

class CsvExportJob : public WorkerFileTest {
protected:
    void SetUp() override {
        WorkerFileTest::SetUp();
        m_Export = m_Dir.file(QStringLiteral("export"));
        ASSERT_TRUE(QDir().mkpath(m_Export));
        Setting("Exp_Path", m_Export);
    }
    void TearDown() override {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
        g_Worker.NextExportTime = DBL_MAX;
        WorkerFileTest::TearDown();
    }
    void Setting(const char* key, const QString& value) {
        QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("KX"), QString::fromLatin1(key), value,
                                                        GetCfgIniPath(), platform::ProfileEncoding::Utf16LE));
        g_UserGlobalSettings.Load();
    }
    void Setting(const char* key, int value) { Setting(key, QString::number(value)); }

    // A static cell with the export setting and values at the given seconds, below parent.
    int32_t Cell(CBranch* parent, const QString& name, int exportSetting, const std::vector<double>& seconds,
                 int32_t type = CDataCellWideband::kDataType) {
        CDataCell* cell = CreateNewDataCell(type, m_File.db.get(), parent);
        cell->SetName(name);
        cell->SetCsvExport(exportSetting);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_File.db->AddCell(cell));
        std::vector<MeasValue> values;
        for (double s : seconds)
            values.push_back(StaticValue(At(s), s));
        if (!values.empty()) {
            EXPECT_TRUE(m_File.db->AppendStatValues(dynamic_cast<CDataCellStatic*>(cell), values));
        }
        return cell->GetId();
    }
    // The file is closed and a fresh object opened on it, as the worker has it after a transfer.
    void OpenForWorker() {
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_Db = NewObject();
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
    }
    // The relative paths and contents of every file below the folder.
    static std::map<QString, QByteArray> Files(const QString& folder) {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            files[QDir(folder).relativeFilePath(path)] = f.readAll();
        }
        return files;
    }
    QString Line(const QString& start) const {
        for (const QString& line : LogLines())
            if (line.startsWith(start))
                return line;
        return QString();
    }

    QString m_Export;
};

// The window ends at the scheduled time and starts a day (or N minutes) earlier; the next time
// follows the hour, and the files are what the cell's own export writes for that window.
TEST_F(CsvExportJob, ExportsTheWindowBeforeTheScheduledTimeAndSchedulesTheNext) {
    struct Case {
        int hour;
        double scheduled, now; // seconds from 2024-03-01 00:00
        std::vector<double> values;
        uint32_t inWindow;
        double next;
    };
    const Case cases[] = {
        {2, 7200, 7201, {-79260, -79140, 7140, 7260}, 2, 7200 + 86400},
        {-15, 900, 901, {-10, 10, 890, 910}, 2, 901 + 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        Setting("Exp_Hr_24", c.hour);
        MakeFile(m_File, QStringLiteral("plant%1").arg(c.hour + 100 + int(c.now)));
        const int32_t exported = Cell(m_File.machine, QStringLiteral("Out"), 2, c.values);
        const int32_t skipped = Cell(m_File.machine, QStringLiteral("Kept"), 1, c.values);
        OpenForWorker();
        QFile stale(m_Export + QStringLiteral("/stale.csv"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        g_Worker.NextExportTime = At(c.scheduled);
        TestClock::Local().store(At(c.now));
        exportCsv(m_Db->GetErrorSink());

        EXPECT_EQ(Line(QStringLiteral("DbThread : Export results")),
                  QStringLiteral("DbThread : Export results : %1:%2,").arg(exported).arg(c.inWindow));
        EXPECT_EQ(g_Worker.NextExportTime, At(c.next));
        EXPECT_EQ(Line(QStringLiteral("DbThread : Next CSV Export")),
                  QStringLiteral("DbThread : Next CSV Export - Time :  ") + FormatMsTime(At(c.next), false));
        EXPECT_GE(LogCount(QStringLiteral("Export 1 of 2 cells")), 1);
        EXPECT_GE(LogCount(QStringLiteral("Export : Deleting directory content...")), 1);

        const QString reference = m_Dir.file(QStringLiteral("reference%1").arg(c.hour + 100 + int(c.now)));
        ASSERT_TRUE(QDir().mkpath(reference));
        CsvExportRange range;
        range.kind = 3;
        range.to = At(c.scheduled);
        range.from = range.to - (c.hour < 0 ? -c.hour * 60000.0 : 86400000.0);
        uint32_t count = 0;
        ASSERT_EQ(m_Db->FindCell(exported)->ExportCsv(reference, range, &fooObj, 0, 100, count), 1);
        EXPECT_EQ(count, c.inWindow);
        const auto files = Files(m_Export);
        EXPECT_EQ(files, Files(reference));
        EXPECT_FALSE(files.empty());
        EXPECT_EQ(files.count(QStringLiteral("stale.csv")), 0u);
        (void)skipped;
        EXPECT_EQ(StatusMember("state"), QStringLiteral("exporting"));
        EXPECT_EQ(StatusMember("export_progress"), QString());
        ASSERT_TRUE(m_Db->CloseDatabase());
        CollectorDb.store(nullptr);
        m_Db.reset();
        DeleteFolderContents(m_Export);
    }
}

TEST_F(CsvExportJob, BackupMovesTheContentButNotEarlierBackups) {
    Setting("Exp_BkpDirContent", 1);
    Setting("Exp_All", 1);
    MakeFile(m_File, QStringLiteral("plant"));
    const int32_t id = Cell(m_File.machine, QStringLiteral("Out"), 2, {-100000, 10});
    // A cell that has no CSV form of its own is marked as failed.
    const int32_t record = Cell(m_File.machine, QStringLiteral("Rec"), 2, {}, CDataCellRecord::kDataType);
    OpenForWorker();
    const QString earlier = m_Export + QStringLiteral("/CSVBKP_20240229_020000");
    ASSERT_TRUE(QDir().mkpath(earlier + QStringLiteral("/inner")));
    ASSERT_TRUE(QDir().mkpath(m_Export + QStringLiteral("/sub")));
    QFile old(m_Export + QStringLiteral("/old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    g_Worker.NextExportTime = At(7200);
    exportCsv(m_Db->GetErrorSink());

    const QString backup = m_Export + QStringLiteral("/CSVBKP_20240301_020000");
    EXPECT_TRUE(QFile::exists(backup + QStringLiteral("/old.csv")));
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/sub")).isDir());
    EXPECT_FALSE(QFile::exists(m_Export + QStringLiteral("/old.csv")));
    EXPECT_TRUE(QFileInfo(earlier + QStringLiteral("/inner")).isDir());
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("/CSVBKP_20240229_020000")));
    EXPECT_EQ(Line(QStringLiteral("DbThread : Export results")),
              QStringLiteral("DbThread : Export results : %1:2,x%2:0,").arg(id).arg(record));
    EXPECT_EQ(LogCount(QStringLiteral("Export: Nothing to backup...")), 0);

    // A folder that holds only backups has nothing to back up, and the same time's backup
    // can't be made twice: the content stays.
    for (const QString& name : QDir(m_Export).entryList(QDir::Files))
        QFile::remove(m_Export + QLatin1Char('/') + name);
    exportCsv(m_Db->GetErrorSink());
    EXPECT_EQ(LogCount(QStringLiteral("Export: Nothing to backup...")), 1);
    QFile again(m_Export + QStringLiteral("/again.csv"));
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    g_Worker.NextExportTime = At(7200);
    exportCsv(m_Db->GetErrorSink());
    EXPECT_EQ(LogCount(QStringLiteral("Export: Cant create backup directory?\?(17)")), 1);
    EXPECT_TRUE(QFile::exists(m_Export + QStringLiteral("/again.csv")));
}

// An entry that fits in the export folder but whose place in the backup folder would exceed
// the longest path the system takes can't be moved: its line gives both paths and errno, and
// the other entries are still moved.
TEST_F(CsvExportJob, AFailedMoveIsLoggedWithItsErrorAndTheOthersGoOn) {
    const QString longName = QString(250, QLatin1Char('n'));
    // The backup folder's name adds 23 characters; the entry's own path stays below 4095.
    const qsizetype wanted = 4080 - 1 - longName.size();
    QString deep = m_Export;
    while (wanted - deep.size() > 201)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    if (wanted - deep.size() >= 2)
        deep += QLatin1Char('/') + QString(wanted - deep.size() - 1, QLatin1Char('e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    Setting("Exp_Path", deep);
    Setting("Exp_BkpDirContent", 1);
    MakeFile(m_File, QStringLiteral("plant"));
    OpenForWorker();
    const QString source = deep + QLatin1Char('/') + longName;
    for (const QString& path : {source, deep + QStringLiteral("/short.csv")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.size();
        f.write("x");
    }
    g_Worker.NextExportTime = At(7200);
    exportCsv(m_Db->GetErrorSink());

    const QString backup = deep + QStringLiteral("/CSVBKP_20240301_020000");
    const QString target = backup + QLatin1Char('/') + longName;
    ASSERT_GT(target.size(), 4095);
    EXPECT_EQ(
        LogCount(QStringLiteral("Export: Cant move %1 to %2?\?(%3)").arg(source, target).arg(ENAMETOOLONG)),
        1);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(backup + QStringLiteral("/short.csv")));
    EXPECT_FALSE(QFile::exists(deep + QStringLiteral("/short.csv")));
    EXPECT_EQ(LogCount(QStringLiteral("-- CSV EXPORT OVER --")), 1);
}

// Seen from another thread while the export runs: the folder step, then "<done> - <selected>"
// counting up, then nothing once it is over; the state stays "exporting" throughout.
TEST_F(CsvExportJob, TheProgressCountsTheCellsWhileTheExportRuns) {
    Setting("Exp_All", 1);
    MakeFile(m_File, QStringLiteral("plant"));
    constexpr int kCells = 30;
    std::vector<double> seconds;
    for (int i = 0; i < 3000; ++i)
        seconds.push_back(i);
    for (int i = 0; i < kCells; ++i)
        Cell(m_File.machine, QStringLiteral("C%1").arg(i), 2, seconds);
    OpenForWorker();
    g_Worker.NextExportTime = At(7200);

    std::atomic<bool> over{false};
    std::vector<std::pair<QString, QString>> seen; // progress, state
    std::thread watcher([&] {
        while (!over.load()) {
            std::pair<QString, QString> now;
            {
                StatusRootLock status;
                now = {QString::fromStdString(status.Root()["export_progress"].asString()),
                       QString::fromStdString(status.Root()["state"].asString())};
            }
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
            std::this_thread::yield();
        }
    });
    exportCsv(m_Db->GetErrorSink());
    over.store(true);
    watcher.join();

    QStringList expected{QString(), QStringLiteral("Clear folder")};
    for (int i = 0; i < kCells; ++i)
        expected << QStringLiteral("%1 - %2").arg(i).arg(kCells);
    expected << QString();
    qsizetype at = 0;
    int middle = 0;
    for (const auto& [progress, state] : seen) {
        if (progress.isEmpty() && state != QLatin1String("exporting"))
            continue; // before the run set its state
        EXPECT_EQ(state, QStringLiteral("exporting")) << progress.toStdString();
        const qsizetype found = expected.indexOf(progress, at);
        ASSERT_GE(found, at) << "out of order: " << progress.toStdString();
        at = found;
        middle += found >= 3 && found <= kCells ? 1 : 0;
    }
    EXPECT_GT(middle, 0);
    EXPECT_EQ(StatusMember("export_progress"), QString());
    EXPECT_TRUE(Line(QStringLiteral("DbThread : Export results")).endsWith(QStringLiteral(":3000,")));
}

TEST_F(CsvExportJob, AStopEndsTheRunAndStillSchedulesTheNext) {
    Setting("Exp_Hr_24", -5);
    MakeFile(m_File, QStringLiteral("plant"));
    Cell(m_File.machine, QStringLiteral("Out"), 2, {10});
    OpenForWorker();
    g_Worker.NextExportTime = At(300);
    TestClock::Local().store(At(301));
    StopRequest.store(1);
    exportCsv(m_Db->GetErrorSink());
    StopRequest.store(0);
    EXPECT_EQ(LogCount(QStringLiteral("Export : Export was interrupted by end RQ")), 1);
    EXPECT_EQ(Line(QStringLiteral("DbThread : Export results")),
              QStringLiteral("DbThread : Export results :"));
    EXPECT_EQ(g_Worker.NextExportTime, At(601));
    EXPECT_EQ(LogCount(QStringLiteral("-- CSV EXPORT OVER --")), 1);
    EXPECT_EQ(StatusMember("export_progress"), QString());
    EXPECT_TRUE(Files(m_Export).empty());
}

// A folder that can't be made skips the cell without an entry; the run still ends in order.
TEST_F(CsvExportJob, ACellWhoseFolderCantBeMadeIsSkipped) {
    QFile blocker(m_Dir.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Setting("Exp_Path", blocker.fileName() + QStringLiteral("/export"));
    Setting("Exp_Hr_24", 3);
    MakeFile(m_File, QStringLiteral("plant"));
    Cell(m_File.machine, QStringLiteral("Out"), 2, {10});
    OpenForWorker();
    g_Worker.NextExportTime = At(10800);
    TestClock::Local().store(At(10801));
    exportCsv(m_Db->GetErrorSink());
    EXPECT_EQ(Line(QStringLiteral("DbThread : Export results")),
              QStringLiteral("DbThread : Export results :"));
    EXPECT_EQ(g_Worker.NextExportTime, At(10800 + 86400));
    EXPECT_EQ(LogCount(QStringLiteral("-- CSV EXPORT OVER --")), 1);
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// The tree's names become folders, and a branch named to climb out stays inside the folder.
TEST_F(CsvExportJob, TreeFoldersStayInsideTheExportFolder) {
    Setting("Exp_FullDirPath", 1);
    Setting("Exp_All", 1);
    MakeFile(m_File, QStringLiteral("plant"));
    CBranch* climber = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("../../x"));
    CBranch* slash = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("/tmp"));
    const int32_t a = Cell(climber, QStringLiteral("A"), 2, {10});
    const int32_t b = Cell(slash, QStringLiteral("B"), 2, {10});
    const int32_t machine = m_File.machine->GetId();
    const QString rootName = m_File.db->GetTreeRoot()->GetName();
    const int32_t rootId = m_File.db->GetTreeRoot()->GetId();
    const int32_t climberId = climber->GetId();
    OpenForWorker();
    const QString outside = QFileInfo(m_Export).absolutePath();
    const auto before = Files(outside).size();
    g_Worker.NextExportTime = At(100);
    exportCsv(m_Db->GetErrorSink());
    EXPECT_EQ(Line(QStringLiteral("DbThread : Export results")),
              QStringLiteral("DbThread : Export results : %1:1, %2:1,").arg(a).arg(b));
    const auto files = Files(m_Export);
    ASSERT_EQ(files.size(), 2u);
    // Both cells are in their branch's folder below the machine's, and no name climbs.
    const QString machineFolder = QStringLiteral("%1 [%2]/Pump [%3]/").arg(rootName).arg(rootId).arg(machine);
    for (const auto& [path, bytes] : files) {
        (void)bytes;
        EXPECT_TRUE(path.startsWith(machineFolder)) << path.toStdString();
        EXPECT_FALSE(path.contains(QStringLiteral(".."))) << path.toStdString();
        EXPECT_EQ(path.count(QLatin1Char('/')), 3) << path.toStdString();
    }
    EXPECT_TRUE(files.begin()->first.contains(QStringLiteral("x [%1]/A").arg(climberId)));
    // Nothing was written beside the export folder.
    size_t beside = 0;
    for (const auto& [path, bytes] : Files(outside)) {
        (void)bytes;
        beside += path.startsWith(QStringLiteral("export/")) ? 0 : 1;
    }
    EXPECT_EQ(beside, before);
}

// The loop runs the export once the program time has passed the scheduled time.
TEST_F(CsvExportJob, TheWorkerExportsWhenTheTimeHasPassed) {
    Setting("Exp_Enabled", 1);
    Setting("Exp_Hr_24", 2);
    MakeUnitFile({{1}});
    StartWorker();
    ASSERT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 10000));
    EXPECT_EQ(LogCount(QStringLiteral("-- CSV EXPORT --")), 0);
    TestClock::Advance(7201000);
    ASSERT_TRUE(WaitForLog(QStringLiteral("-- CSV EXPORT OVER --")));
    EXPECT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 5000));
    ASSERT_TRUE(StopWorker());
    EXPECT_EQ(LogCount(QStringLiteral("-- CSV EXPORT --")), 1);
    EXPECT_TRUE(Line(QStringLiteral("Export 0 of ")).endsWith(QStringLiteral(" cells")));
    EXPECT_EQ(g_Worker.NextExportTime, At(7200 + 86400));
}

} // namespace
