#pragma once

// The Data Viewer tabs on a real graph pane and tab control, over a database file of the
// test's own reached through a test tree host; layout files written into the test's folder;
// a widget that counts its refreshes, records its keys and reports the alarm it is given.
#include "dataviewer/layout/DvElementFactory.h"
#include "dataviewer/layout/DvTab.h"
#include "dataviewer/widgets/DVIGraph.h"

#include "controls/MyTree.h"
#include "controls/TreeHost.h"
#include "core/ProgramFolders.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dvtab {

using platform::ui::RECT;

// A widget whose refreshes are counted, whose keys are recorded into a log the test shares,
// and whose alarm state is the "rank" and "alarm" colour of its entry.
class CountingGraph : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    bool ReadJson(const Json::Value& element) override {
        if (!BeginReadJson(element))
            return false;
        ReadScaleModeStyle();
        tag = QString::fromStdString(element.get("tag", "").asString());
        drawSwitch = element.get("switch", false).asBool();
        DVAlarmState state;
        state.rank = element.get("rank", -1).asInt();
        state.color = COLORREF(element.get("alarm", -1).asInt64());
        SetAlarmState(state);
        SetReadState(kReady);
        return true;
    }
    void Refresh() override {
        ++refreshes;
        DVIGraph::Refresh();
    }
    void OnKeyDown(uint32_t key, uint32_t, uint32_t) override {
        if (keyLog)
            keyLog->push_back({tag, key});
    }
    int DrawContent(platform::ui::Dc* dc, const RECT* area) override {
        if (drawSwitch)
            DrawAutoScaleButton(dc, GetFont(), GetStyleColor(), *area);
        return 1;
    }
    int refreshes = 0;
    QString tag;
    bool drawSwitch = false;
    static inline std::vector<std::pair<QString, uint32_t>>* keyLog = nullptr;
};

class TestTree : public CMyTree {
public:
    I_DB_TreeItem* root = nullptr;
    I_DB_TreeItem* GetRootItem() const override { return root; }
};

class TestTreeHost : public ITreeHost {
public:
    void UpdateTabSeverityIcons() override {}
    void RepaintPanes() override {}
    IIconTreeWindow* GetIconTreeWindow() override { return nullptr; }
    QWidget* GetHostWidget() override { return nullptr; }
    CMyTree* GetTreeControl() override { return &tree; }
    void SelectItems(const std::vector<I_DB_TreeItem*>&) override {}
    bool SelectItem(I_DB_TreeItem* item) override {
        selected.push_back(item);
        return true;
    }
    void ShowItemsInPreview(const std::vector<I_DB_TreeItem*>& items) override { previewed.push_back(items); }
    TestTree tree;
    std::vector<I_DB_TreeItem*> selected;
    std::vector<std::vector<I_DB_TreeItem*>> previewed;
};

// A shown window with a pane whose tree is the database's; layouts go into the test's folder.
class TabFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dvtest::RegisterTestClass<CountingGraph>("test_counter"); }
    void SetUp() override {
        m_SavedRefresh = g_UserGlobalSettings.DvTabRefreshMs;
        g_UserGlobalSettings.DvTabRefreshMs = 1000;
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Point = new CBranch(&m_Db, m_Root.get(), BRANCH_POINT_1D);
        m_Root->InsertChildSorted(m_Point);
        ASSERT_TRUE(m_Db.StoreBranch(m_Point));
        m_Cell = new CDataCellWideband(&m_Db, m_Point);
        m_Point->InsertChildSorted(m_Cell);
        ASSERT_TRUE(m_Db.AddCell(m_Cell));
        m_Host.tree.root = m_Root.get();
        RegisterDataViewerPages();
        m_Window = std::make_unique<QWidget>();
        m_Window->resize(600, 400);
        m_Pane = new CGraphPane(m_Window.get(), &m_Db, nullptr);
        m_Pane->SetTreeHost(&m_Host);
        m_Pane->setGeometry(m_Window->rect());
        m_Window->show();
        QApplication::processEvents();
    }
    // The refresh period as the program reads it: from cfg.ini, written here and restored after.
    void SetRefreshPeriodInCfgIni(int ms) {
        m_KeptCfg = std::make_unique<testsupport::ScopedFileRestore>(GetCfgIniPath());
        m_KeptSettings = std::make_unique<cUserGlobalSettings>(g_UserGlobalSettings);
        QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
        QFile ini(GetCfgIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Online]\r\nDvTabRefreshMs=" + QByteArray::number(ms) + "\r\n");
        ini.close();
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ASSERT_EQ(g_UserGlobalSettings.DvTabRefreshMs, ms);
    }
    void TearDown() override {
        m_Window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetLayoutPageFactory({});
        SetSchemaPauseFunction(nullptr);
        if (m_KeptSettings)
            g_UserGlobalSettings = *m_KeptSettings;
        m_KeptCfg.reset();
        g_UserGlobalSettings.DvTabRefreshMs = m_SavedRefresh;
    }

    QString Write(const QString& name, const std::string& text) {
        const QString path = m_Dir.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
        return path;
    }
    // The file written whole with the modification time given, so that no tick sees it between.
    QString WriteAt(const QString& name, const std::string& text, const QDateTime& time) {
        const QString temp = Write(name + QStringLiteral(".part"), text);
        QFile file(temp);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        const QString path = m_Dir.file(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::rename(temp, path));
        return path;
    }
    // The tab the tab control opens from the file, shown and painted.
    DvLayoutTab* Open(const QString& path) {
        CTab* page = m_Pane->GetTabCtrl()->CreateLayoutPage(path, -1, false);
        auto* tab = dynamic_cast<DvLayoutTab*>(page);
        if (tab) {
            m_Pane->GetTabCtrl()->ActivatePage(tab);
            QApplication::processEvents();
        }
        return tab;
    }
    static CountingGraph* Counter(DVObject* node) { return dynamic_cast<CountingGraph*>(node); }
    static QImage Grab(QWidget* w) { return w->grab().toImage(); }

    // Chooses the entry (0 open, 1 style, 2 reload; -1 closes it) of the menu once it is up;
    // the poll then ends itself.
    static void ChooseInMenu(int entry, std::function<void()> whileOpen = {}) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, entry, whileOpen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (whileOpen)
                whileOpen();
            if (entry < 0) {
                menu->close();
                return;
            }
            std::vector<QAction*> commands;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    commands.push_back(action);
            menu->setActiveAction(commands.at(size_t(entry)));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll->start(10);
    }

    int m_SavedRefresh = 0;
    std::unique_ptr<testsupport::ScopedFileRestore> m_KeptCfg;
    std::unique_ptr<cUserGlobalSettings> m_KeptSettings;
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    CDataCellWideband* m_Cell = nullptr;
    TestTreeHost m_Host;
    std::unique_ptr<QWidget> m_Window;
    CGraphPane* m_Pane = nullptr;
};

// The number of pixels of the colour within the rectangle.
inline int CountColor(const QImage& image, const QRect& rect, QRgb color) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++n;
    return n;
}

// Every widget below the node, in tree order.
template <class T> std::vector<T*> WidgetsOf(DVObject* root) {
    std::vector<DVObject*> nodes;
    root->CollectDescendants(nodes);
    std::vector<T*> out;
    for (DVObject* node : nodes)
        if (auto* w = dynamic_cast<T*>(node))
            out.push_back(w);
    return out;
}

// The sample plant the build installs, copied into a folder of the test's with layout files of
// ours, open in a shown window whose pane's tree is the plant's.
// The tab's own scroll bar along the orientation while it is shown; null otherwise.
inline QScrollBar* ShownTabScrollBar(QWidget* tab, Qt::Orientation orientation) {
    for (QScrollBar* shown : tab->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible() && shown->orientation() == orientation)
            return shown;
    return nullptr;
}

class SamplePlant {
public:
    // The plant and the files of tests/data/dataviewer, then the window of the size.
    void Open(std::initializer_list<const char*> files, int width, int height) {
        const QString path = folder.file(QStringLiteral("plant.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        for (const char* name : files)
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_DV_DATA_DIR "/") + QLatin1String(name),
                                    folder.file(QLatin1String(name))));
        SetSchemaPauseFunction([](int) {});
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(path));
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        ASSERT_NE(db.GetTreeRoot(), nullptr);
        host.tree.root = db.GetTreeRoot();
        RegisterDataViewerPages();
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        pane = new CGraphPane(window.get(), &db, nullptr);
        pane->SetTreeHost(&host);
        pane->setGeometry(window->rect());
        window->show();
        QApplication::processEvents();
    }
    // The layout page of the folder's file, activated; null when none opens.
    DvLayoutTab* OpenTab(const char* layout) {
        auto* tab = dynamic_cast<DvLayoutTab*>(
            pane->GetTabCtrl()->CreateLayoutPage(folder.file(QLatin1String(layout)), -1, true));
        if (tab) {
            pane->GetTabCtrl()->ActivatePage(tab);
            QApplication::processEvents();
        }
        return tab;
    }
    ~SamplePlant() {
        window.reset();
        SetLayoutPageFactory({});
        db.StopCloudWorker();
        db.CloseDatabase();
        SetSchemaPauseFunction(nullptr);
    }

    testsupport::TempFolder folder;
    celltest::SinkLines sink;
    DB_SQLite db{QStringLiteral("Plant"), &sink};
    TestTreeHost host;
    std::unique_ptr<QWidget> window;
    CGraphPane* pane = nullptr;
};

} // namespace dvtab
