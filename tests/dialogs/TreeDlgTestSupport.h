#pragma once

// Shared pieces of the tree-item dialog's tests: a real database file with a plant (machines,
// points of one, two and three axes, plain branches), a sensor library, item pictures of type
// 1 and subtypes 1 to 4, the default severity levels and, in an online variant, a T516 unit;
// a tree host that records what it was asked; the modal driver and the pictures.
#include "controls/IconTreeWindow.h"
#include "controls/TreeHost.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "database/IDbError.h"
#include "database/OnlineStruct.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "online/t516/T516Unit.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/app/ModalDriver.h"
#include "tests/support/DbFileSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#ifndef ORVEX_SCREENS_DIR
#define ORVEX_SCREENS_DIR ORVEX_ARTEFACT_DIR "/../screens"
#endif

namespace treetest {

// The picture in the artefacts, and with a screen name also among the screens.
inline QImage SavePicture(QWidget* widget, const QString& name, bool screen = false) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    if (screen) {
        QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
        picture.save(QStringLiteral(ORVEX_SCREENS_DIR "/%1.png").arg(name));
    }
    return picture;
}

// Cells take the state of their last value while it lives.
class LastValueStates {
public:
    LastValueStates() : m_before(g_UserGlobalSettings.AlarmEvalType) {
        g_UserGlobalSettings.AlarmEvalType = 2;
    }
    ~LastValueStates() { g_UserGlobalSettings.AlarmEvalType = m_before; }
    LastValueStates(const LastValueStates&) = delete;
    LastValueStates& operator=(const LastValueStates&) = delete;

private:
    int32_t m_before;
};

inline QString SqliteTool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A cell row's alarm state as the file holds it.
inline QString StoredCellState(const QString& path, int32_t cellId) {
    return SqliteTool(path, QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cellId));
}

// The warning box of the cells whose new alarm state the file refused, naming the cell's path;
// none when expected is false.
inline void ExpectStatesNotStoredBox(const modaltest::BoxSeen& box, bool expected, const QString& cellPath) {
    EXPECT_EQ(box.shown, expected);
    if (!expected)
        return;
    EXPECT_EQ(box.caption, g_strCommon.Warning);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(box.text.startsWith(g_strTreeAction.CellsKeepAlarmState)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(cellPath)) << box.text.toStdString();
}

// The tree as the picture dialog sees it: counts its calls.
class IconWindowStandIn : public IIconTreeWindow {
public:
    CMyTree* GetTreeControl() override { return nullptr; }
    void DropIconCache() override { ++drops; }
    void UpdateAllRowHeights() override { ++heights; }
    int drops = 0;
    int heights = 0;
};

// The database tree as the dialog reaches it: each call recorded by name, in order.
class RecordingTreeHost : public ITreeHost {
public:
    void UpdateTabSeverityIcons() override { calls.push_back(QStringLiteral("UpdateTabSeverityIcons")); }
    void RepaintPanes() override { calls.push_back(QStringLiteral("RepaintPanes")); }
    IIconTreeWindow* GetIconTreeWindow() override { return &iconWindow; }
    QWidget* GetHostWidget() override { return widget; }
    CMyTree* GetTreeControl() override { return nullptr; }
    void SelectItems(const std::vector<I_DB_TreeItem*>&) override {
        calls.push_back(QStringLiteral("SelectItems"));
    }
    int Count(const QString& name) const { return int(std::count(calls.begin(), calls.end(), name)); }

    std::vector<QString> calls;
    IconWindowStandIn iconWindow;
    QWidget* widget = nullptr;
};

class NullDbSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

// A T516 unit whose multiplexer option is the test's to set; it never connects.
class T516StandIn : public CT516_Unit {
public:
    T516StandIn(const QString& definitionXml, I_Db* db, bool mpx)
        : CT516_Unit(definitionXml, db), m_Mpx(mpx) {}
    bool HasOptionalMpx() const override { return true; }
    bool IsMpxEnabled() const override { return m_Mpx; }

private:
    bool m_Mpx;
};

// The plant's back-end: a local file that can pose as a collector's database (its online lock
// read from `lock`) and that lists the test's online units.
class PlantDb : public DB_SQLite {
public:
    explicit PlantDb(IDbError* sink) : DB_SQLite(QStringLiteral("Plant"), sink) {}
    int GetTypeId() override { return poseAsServer ? DB_SQLite::kTypeId + 1000 : DB_SQLite::kTypeId; }
    bool ReadOnlineLock(QString& text) override {
        text = lock;
        return true;
    }
    void GetOnlineUnits(std::vector<IOnlineUnit*>& units) override {
        units.clear();
        for (const auto& unit : onlineUnits)
            units.push_back(unit.get());
    }
    bool poseAsServer = false;
    QString lock;
    std::vector<std::unique_ptr<IOnlineUnit>> onlineUnits;
};

// A small PNG of one colour.
inline QByteArray PngBytes(QColor colour) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The plant, by name:
//   Site (plain)
//     Fan (machine, 25 Hz, running): P1 (1-D), P2 (2-D), P3 (3-D), Side (plain) > Deep (plain)
//     Pump (machine, stopped): Q1 (1-D)
//   Hall (plain)
// The sensor library holds twelve sensors "S1" to "S12" (ids in m_SensorIds): sensors 4 and 8
// wireless, S12 wired of one axis (Dimension 0), S3, S6 and S9 of Dimension 3, the rest
// wired of Dimension 1 (two axes); K = 10 x n,
// K2 = K + 1, K3 = K + 2. Pictures of type 1: one per subtype 4, 3, 2, 1 (in this order, ids
// in m_ImageIds by subtype) and a second of subtype 1 stored after them.
class TreeDlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        CTreeDlg::SetLastPageTitle(QString());
        m_Path = m_Dir.filePath(QStringLiteral("plant.vxb"));
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path);
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        CBranch* site = Add(root, BRANCH_GENERAL, "Site");
        CBranch* fan = Add(site, BRANCH_MACHINE, "Fan", [](CBranch* b) {
            b->SetSpeedHz(25);
            b->SetRunning(true);
        });
        Add(fan, BRANCH_POINT_1D, "P1");
        Add(fan, BRANCH_POINT_2D, "P2");
        Add(fan, BRANCH_POINT_3D, "P3");
        CBranch* side = Add(fan, BRANCH_GENERAL, "Side");
        Add(side, BRANCH_GENERAL, "Deep");
        CBranch* pump = Add(site, BRANCH_MACHINE, "Pump", [](CBranch* b) { b->SetRunning(false); });
        Add(pump, BRANCH_POINT_1D, "Q1");
        Add(root, BRANCH_GENERAL, "Hall");
        for (int n = 1; n <= 12; ++n) {
            SensorRec s;
            s.Name = QStringLiteral("S%1").arg(n);
            s.Type = (n == 4 || n == 8) ? 1 : 0;
            s.Dimension = n == 12 ? 0 : n % 3 == 0 ? 3 : 1;
            s.K = 10.0 * n;
            s.K2 = s.K + 1;
            s.K3 = s.K + 2;
            ASSERT_TRUE(m_Db->StoreSensor(s));
            m_SensorIds.push_back(s.Id);
        }
        // The new file's own item pictures give way to the fixture's.
        ASSERT_TRUE(m_Db->DeleteImagesOfType(1));
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::darkYellow};
        for (int subType = 4; subType >= 1; --subType)
            m_ImageIds[subType] = StoreImage(subType, colours[subType - 1]);
        m_SecondSubType1Image = StoreImage(1, Qt::magenta);
        m_Host.widget = nullptr;
    }
    void TearDown() override {
        Close();
        SetSchemaPauseFunction(nullptr);
    }

    void Open() { testdb::OpenFile(m_Db, std::make_unique<PlantDb>(&m_Sink), m_Path); }
    void Close() { testdb::CloseFile(m_Db); }
    // Closed and opened again: the fixture's branches are then those of the reopened tree.
    void Reopen() {
        Close();
        Open();
    }

    CBranch* Add(CBranch* parent, int32_t type, const char* name,
                 const std::function<void(CBranch*)>& set = {}) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(QString::fromUtf8(name));
        if (set)
            set(b);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        m_BranchIds[QString::fromUtf8(name)] = b->GetId();
        return b;
    }
    // A branch of the plant by name, in the tree that is open now.
    CBranch* B(const char* name) {
        const auto it = m_BranchIds.find(QString::fromUtf8(name));
        if (it == m_BranchIds.end())
            return nullptr;
        auto* root = m_Db->GetTreeRoot();
        return dynamic_cast<CBranch*>(root->FindItem(it->second, TREE_ITEM_BRANCH));
    }
    int32_t StoreImage(int subType, QColor colour) {
        tImage image;
        image.Name = QStringLiteral("Image %1").arg(subType);
        image.Type = 1;
        image.SubType = subType;
        image.Bytes = PngBytes(colour);
        image.ByteSize = int32_t(image.Bytes.size());
        EXPECT_TRUE(m_Db->SaveImage(&image));
        return image.Id;
    }
    // Poses as a collector's online database with the lock text and one T516 unit.
    void MakeOnline(const QString& lockText, bool mpx = true) {
        m_Db->poseAsServer = true;
        m_Db->SetOnlineDatabase(1);
        m_Db->lock = lockText;
        OnlineStruct d;
        d.Type = 1;
        d.Name = QStringLiteral("Unit A");
        d.GUID = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");
        d.NetId = QStringLiteral("127.0.0.1:1");
        d.Enable = 1;
        m_Db->onlineUnits.push_back(std::make_unique<T516StandIn>(d.ToText(), m_Db.get(), mpx));
    }

    // Runs the dialog modally on the items; each step gets the dialog once it is up, the
    // last one as a rule pressing OK or Cancel. The dialog's result.
    int Run(std::vector<CBranch*> items, int32_t selector, std::function<void(CTreeDlg&)> drive) {
        CTreeDlg dialog(&m_Host, items, selector);
        bool ran = false;
        QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
            ran = true;
            if (modal == &dialog) {
                drive(dialog);
                // A drive that stopped early (a failed assertion) leaves the dialog open.
                if (dialog.isVisible())
                    dialog.reject();
            }
        });
        const int result = dialog.DoModal();
        if (poll)
            delete poll;
        EXPECT_TRUE(ran);
        return result;
    }

    QTemporaryDir m_Dir;
    QString m_Path;
    NullDbSink m_Sink;
    std::unique_ptr<PlantDb> m_Db;
    RecordingTreeHost m_Host;
    std::map<QString, int32_t> m_BranchIds;
    std::vector<int32_t> m_SensorIds;
    std::map<int, int32_t> m_ImageIds;
    int32_t m_SecondSubType1Image = 0;

    // --- Helpers of the sibling pages' tests go below ---
};

} // namespace treetest
