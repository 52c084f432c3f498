// The tree's double click on a recording cell: a cell with one record is analysed in the
// virtual unit, others go on to the graphs.
#include "TreeTestSupport.h"
#include "platform/Registry.h"
#include "support/RecordingShellLauncher.h"
#include "tools/ToolMessages.h"

#include <QSettings>
#include <QTest>

namespace {

class FocusChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Notes the cell without calling the base class, so no graph is touched and the list keeps the
    // cells in the order the tree passed them on.
    void FocusGraphsOfCell(CDataCell* cell) override { focused.push_back(cell); }
    std::vector<CDataCell*> focused;
};

class DbTreeRecordTest : public treetest::TreeWindowTest<FocusChild> {
protected:
    void SetUp() override {
        TreeWindowTest::SetUp();
        auto reg = platform::OpenRegistry();
        reg->remove(QStringLiteral("Software"));
        reg->sync();
        // An installation in the settings, with its recorder folder.
        g_UserGlobalSettings.VirtUnitZemo4Dir = plant.folder.file(QStringLiteral("vu"));
        g_UserGlobalSettings.VirtUnitZemo4DataDir = plant.folder.file(QStringLiteral("vudata"));
        QDir().mkpath(g_UserGlobalSettings.VirtUnitZemo4Dir + QStringLiteral("/bin"));
        QDir().mkpath(g_UserGlobalSettings.VirtUnitZemo4DataDir + QStringLiteral("/Zemo4recorder"));
        // The hook takes the place of the message boxes: it keeps the text and answers 1, so a
        // refusal cannot block the test and can be read from boxes afterwards. It captures this,
        // so TearDown has to put the previous hook back before the fixture goes.
        m_previousHook = SetToolMessageHook([this](const QString& text, const QString&, uint32_t) {
            boxes.push_back(text);
            return 1;
        });
    }
    void TearDown() override {
        SetToolMessageHook(m_previousHook);
        g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
        g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
        TreeWindowTest::TearDown();
    }
    // Gives plant.record one more record from a folder named by the seconds: 0 makes rec0, 60
    // makes rec60. A failed ASSERT ends this helper alone; the calling test runs on.
    void StoreRecord(double seconds) {
        const QString dir = plant.folder.file(QStringLiteral("rec%1").arg(seconds));
        QDir().mkpath(dir);
        ASSERT_TRUE(testsupport::WriteBytes(dir + QStringLiteral("/data"), QByteArray(32, 'd')));
        ASSERT_TRUE(testsupport::WriteBytes(dir + QStringLiteral("/header"), QByteArray(8, 'h')));
        RecordingRec rec;
        rec.Time = MsToSqlTimestamp(treetest::At(seconds));
        ASSERT_TRUE(plant.db->SaveRecordAndMark(plant.record, rec, dir, nullptr, 0, 0));
    }
    // Selecting comes first because it also reveals a hidden row; after that RowRect has a
    // rectangle to click in.
    void DoubleClick(CDataCell* cell) {
        ASSERT_TRUE(tree->SelectItem(cell));
        const QRect row = RowRect(cell);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
    }

    testsupport::RecordingShellLauncher launcher;
    std::vector<QString> boxes;
    ToolMessageHook m_previousHook;
};

TEST_F(DbTreeRecordTest, OneRecordIsAnalysedTwoGoOnToTheGraphs) {
    ExpandAll();
    StoreRecord(0);
    DoubleClick(plant.record);
    ASSERT_EQ(launcher.calls.size(), 1u) << (boxes.empty() ? "" : boxes[0].toStdString());
    // The argument carries the record's time, here second 0, down to the millisecond. The folder
    // checked below has the same name.
    EXPECT_EQ(launcher.calls[0].arguments,
              QStringList{QStringLiteral("-record:1H_Record__2024_03_01__00_00_00_000")});
    EXPECT_TRUE(QFile::exists(g_UserGlobalSettings.VirtUnitZemo4DataDir +
                              QStringLiteral("/Zemo4recorder/1H_Record__2024_03_01__00_00_00_000/data")));
    EXPECT_TRUE(child->focused.empty());

    // With a second record, at 60 s, the same double click must start nothing: the launch count
    // stays at 1 and the cell lands in focused instead.
    StoreRecord(60);
    DoubleClick(plant.record);
    EXPECT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(child->focused, std::vector<CDataCell*>{plant.record});

    // A cell of another kind goes on to the graphs at once.
    DoubleClick(plant.wave);
    EXPECT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(child->focused.back(), plant.wave);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
