// The collector's cloud start in the test process on real files: the worker's opening of a
// cloud-enabled database starts its hub link and one without the cloud starts none, and the
// upload queue takes its settings from the collector's own.
#include "WorkerSupport.h"

#include "collector/CollectorMain.h"
#include "core/ProgramFolders.h"
#include "database/cloud/CloudUpload.h"
#include "platform/PrivateProfile.h"

#include <QDir>

using namespace collectortest;

namespace {

class CloudStart : public WorkerFileTest {
protected:
    void TearDown() override {
        WorkerFileTest::TearDown();
        SetCloudUploadSettings({});
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
    }
    // The unit file, with the cloud on when asked.
    void MakeFileWithCloud(bool cloud, const QString& name) {
        MakeUnitFile({{1}}, name);
        if (!cloud)
            return;
        m_Other = NewObject();
        int code = 1;
        ASSERT_TRUE(m_Other->OpenAndCheck(&code, nullptr, nullptr));
        ASSERT_TRUE(EnableCloud(*m_Other));
        ASSERT_TRUE(m_Other->CloseDatabase());
        m_Other.reset();
    }
};

TEST_F(CloudStart, TheWorkersOpeningStartsTheHubLinkOnlyWithTheCloudOn) {
    for (const bool cloud : {true, false}) {
        SCOPED_TRACE(cloud);
        MakeFileWithCloud(cloud, cloud ? QStringLiteral("cloud") : QStringLiteral("plain"));
        StartWorker();
        ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
        EXPECT_EQ(LogCount(QStringLiteral("Cloud : enabled")), cloud ? 1 : 0);
        EXPECT_EQ(LogCount(QStringLiteral("Cloud : not enabled")), cloud ? 0 : 1);
        EXPECT_EQ(m_Db->IsCloudHubRunning(), cloud);
        ASSERT_TRUE(StopWorker());
        m_Worker = {};
        CollectorDb.store(nullptr);
        m_Db.reset();
        UnitScripts::Get().Clear();
    }
}

// "QueueMax" and "DeleteDataVer" of the collector's "Cloud" settings: with the sending thread
// held (it looks its cells up under the tree's lock, which the test holds), the queue is cut
// once it holds more than the collector's maximum.
TEST_F(CloudStart, TheUploadQueueTakesTheCollectorsSettings) {
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    for (const auto& [key, value] : {std::pair{"QueueMax", 4}, std::pair{"DeleteDataVer", 1}})
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Cloud"), QString::fromLatin1(key),
                                                        QString::number(value), GetCfgIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    g_UserGlobalSettings.Load();
    UseCollectorCloudUploadSettings();
    EXPECT_EQ(GetCloudDeleteDataVer(), 1);

    MakeFileWithCloud(true, QStringLiteral("plant"));
    int code = 1;
    ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    auto* cell = dynamic_cast<CDataCellStatic*>(m_Db->FindCell(m_Cells.at(1)));
    ASSERT_NE(cell, nullptr);
    cell->SetCloudExport(2);
    cell->GetParams()->Regulator->saveIntervalSec = 0;
    {
        auto tree = m_Db->LockTree();
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(m_Db->QueueCellValuesForCloud(cell, {StaticValue(At(i), i)}));
        EXPECT_LE(m_Db->GetCloudQueueLength(), 5u);
    }
    EXPECT_GE(LogCount(QStringLiteral("Cloud : !! cloudQueue size : 5 !! reducing it")), 1);
    EXPECT_GE(LogCount(QStringLiteral("Cloud : !! cloudQueue reduced to 1 ")), 1);
}

} // namespace
