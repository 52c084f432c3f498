// The main frame: the data-cell presets, the start-up preview flags, the walks over its
// children, the Route tab's hook, the arrangement of database and instrument windows and the
// settings saved when it goes.
#include "app/MainFrame.h"
#include "FrameTestSupport.h"
#include "MainWindowPixels.h"
#include "app/DbChild.h"
#include "core/MemoryLimiter.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace platform::ui;

namespace {

using frametest::CInstrumentFrame;

// A database window that counts the services the frame calls.
class MainFrameCountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void ShowRouteWnd() override { ++routeShown; }
    void UpdateAllGraphs(int a, int b) override {
        ++graphsUpdated;
        lastGraphFlags = {a, b};
    }
    int routeShown = 0;
    int graphsUpdated = 0;
    std::pair<int, int> lastGraphFlags{-1, -1};
};

using frametest::ScopedSetting;

// A built frame, shown, with its Tree tab active.
struct MainFrameFrameFixture {
    CMainFrame frame;
    MainFrameFrameFixture() {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        FrameRibbonPointers& p = frame.GetRibbonPointers();
        EXPECT_TRUE(p.tree && p.route && p.online);
        frame.GetRibbonBar()->SetActiveCategory(p.tree);
        frame.resize(1000, 800);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    template <class T> T* Add(T* child, const QRect& rect) {
        frame.AddChild(child);
        child->setWidget(new QWidget);
        child->show();
        child->setGeometry(rect);
        return child;
    }
};

// The table of the presets: type and the 32-bit fields after it (f: float).
struct PresetCase {
    int command;
    const char* name;
    uint32_t type;
    std::vector<std::pair<int, double>> ints;
    std::vector<std::pair<int, float>> floats;
};

std::array<uint8_t, 2052> BlockOf(const PresetCase& c) {
    std::array<uint8_t, 2052> block{};
    auto put = [&block](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            block[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, c.type);
    for (auto [offset, value] : c.ints)
        put(4 + size_t(offset), uint32_t(value));
    for (auto [offset, value] : c.floats)
        put(4 + size_t(offset), std::bit_cast<uint32_t>(value));
    return block;
}

// A child frame of the fixture's frame filled with one colour, so that a pixel of the frame's
// picture tells whose area it is.
CMyChildFrame* AddFilledMainFrameChild(MainFrameFrameFixture& f, const QColor& colour, const QRect& rect) {
    auto* child = f.Add(new CMyChildFrame, rect);
    QWidget* content = child->widget();
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, colour);
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    return child;
}

} // namespace

TEST(MainFrameTest, NineteenPresetsMatchTheTableByteForByte) {
    using V = std::vector<std::pair<int, double>>;
    using W = std::vector<std::pair<int, float>>;
    const V lbInts{{4, 2}, {12, 1}, {16, 1}, {32, 36}, {36, 8}, {40, 4}, {68, 1}, {72, 4}};
    const W lbFloats{{20, 500.f}, {24, 16000.f}, {28, 1.f}};
    const V demodInts{{4, 2}, {12, 1}, {16, 1}, {32, 36}, {36, 8}, {40, 4}, {72, 4}};
    const V dispInts{{4, 2}, {12, 1}, {16, 1}, {32, 36}, {36, 2}, {40, 6}, {68, 1}, {72, 4}};
    const W dispFloats{{20, 2.f}, {24, 100.f}, {28, 1.f}};
    const V isoInts{{4, 2}, {12, 1}, {16, 1}, {32, 36}, {36, 5}, {40, 5}, {68, 1}, {72, 4}};
    const W isoFloats{{20, 10.f}, {24, 1000.f}, {28, 1.f}};
    auto with = [](V v, int offset, double value) {
        for (auto& [o, x] : v)
            if (o == offset)
                x = value;
        return v;
    };
    const V otInts{{8, 1}, {24, 36}, {28, 8}, {32, 4}, {60, 1}, {64, 4}, {72, 4}};
    const W otFloats{{16, 16000.f}, {20, 0.05f}};
    const std::vector<PresetCase> table{
        {34088, "Delvan", 23, {}, {}},
        {34074, "LBEARING 0-P", 1, lbInts, lbFloats},
        {34072, "LBEARING RMS", 1, with(lbInts, 4, 1), lbFloats},
        {34086, "DC", 4, {{8, 1}, {12, 1}, {68, 1}, {72, 4}}, {}},
        {34080, "DEMOD 0-P", 2, demodInts, lbFloats},
        {34082,
         "DEMOD FFT",
         8,
         {{8, 1}, {12, 1}, {20, 800}, {36, 36}, {40, 8}, {44, 4}, {72, 2}},
         {{24, 400.f}, {28, 500.f}, {32, 16000.f}}},
        {34079, "DEMOD RMS", 2, with(with(demodInts, 4, 1), 72, 2), lbFloats},
        {34081,
         "DEMOD TIME",
         10,
         {{20, 36}, {24, 8}, {28, 4}, {72, 2}},
         {{8, 500.f}, {12, 16000.f}, {16, 2.f}}},
        {34084, "DISP 0-P", 1, dispInts, dispFloats},
        {34085, "DISP P-P", 1, with(dispInts, 4, 3), dispFloats},
        {34083, "DISP RMS", 1, with(dispInts, 4, 1), dispFloats},
        {34089, "IMAGE", 19, with(dispInts, 4, 1), dispFloats},
        {34073, "ISO 0-P", 1, isoInts, isoFloats},
        {34071, "ISO RMS", 1, with(isoInts, 4, 1), isoFloats},
        {34076,
         "ISO SPEC",
         7,
         {{8, 1}, {12, 1}, {20, 800}, {32, 36}, {36, 5}, {40, 5}, {68, 2}, {72, 4}},
         {{24, 10.f}, {28, 1000.f}}},
        {34075,
         "ISO TIME",
         9,
         {{8, 1}, {24, 36}, {28, 5}, {32, 5}, {60, 1}, {64, 4}, {72, 4}},
         {{12, 10.f}, {16, 1000.f}, {20, 0.8f}}},
        {34078,
         "OVERALL SPEC",
         7,
         {{8, 1}, {12, 1}, {20, 800}, {32, 36}, {36, 8}, {40, 4}, {68, 2}, {72, 4}},
         {{28, 16000.f}}},
        {34077, "OVERALL TIME", 9, otInts, otFloats},
        {34087, "TEMPERATURE", 24, otInts, otFloats},
    };
    const std::vector<CellPreset> presets = BuildCellPresets();
    ASSERT_EQ(presets.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].command);
        EXPECT_EQ(presets[i].command, table[i].command);
        EXPECT_EQ(presets[i].name, QString::fromLatin1(table[i].name));
        EXPECT_EQ(presets[i].GetTypeCode(), table[i].type);
        EXPECT_TRUE(presets[i].block == BlockOf(table[i]));
    }

    // The frame builds them when its window is created.
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    ASSERT_EQ(frame.GetCellPresets().size(), 19u);
    ASSERT_NE(FindCellPreset(frame.GetCellPresets(), 34087), nullptr);
    EXPECT_EQ(FindCellPreset(frame.GetCellPresets(), 34087)->GetTypeCode(), 24u);
    EXPECT_EQ(FindCellPreset(frame.GetCellPresets(), 34070), nullptr);
}

TEST(MainFrameTest, StartupPreviewFlagsFollowPevTypeOnStartup) {
    const std::map<int, std::array<int, 2>> cases{{0, {0, 0}}, {1, {0, 0}}, {2, {1, 0}}, {3, {0, 1}}};
    for (const auto& [value, flags] : cases) {
        ScopedSetting setting(g_UserGlobalSettings.PevTypeOnStartup, value);
        CMainFrame frame;
        EXPECT_EQ(frame.GetStartupPreviewFlags(), flags) << value;
        // The frame starts in the mode they give.
        EXPECT_EQ(frame.GetViewModes(), (std::array<bool, 2>{flags[0] != 0, flags[1] != 0})) << value;
    }
}

TEST(MainFrameTest, ChildWalksFollowTheZOrderAndKinds) {
    MainFrameFrameFixture f;
    EXPECT_EQ(f.frame.GetTopMdiChild(), nullptr);
    EXPECT_EQ(f.frame.CountMdiChildren(), 0);
    EXPECT_EQ(f.frame.GetTopDbChild(), nullptr);
    EXPECT_FALSE(f.frame.IsActiveDatabaseOnline());

    auto* db = f.Add(new CDBChild, QRect(0, 0, 300, 200));
    auto* instrument = f.Add(new CInstrumentFrame, QRect(20, 20, 300, 200));
    auto* plain = f.Add(new CMyChildFrame, QRect(40, 40, 300, 200));
    f.frame.MDIActivate(plain);
    EXPECT_EQ(f.frame.CountMdiChildren(), 3);
    EXPECT_EQ(f.frame.GetTopMdiChild(), plain);
    EXPECT_EQ(f.frame.GetNextMdiChild(plain), instrument);
    EXPECT_EQ(f.frame.GetNextMdiChild(instrument), db);
    EXPECT_EQ(f.frame.GetNextMdiChild(db), nullptr);
    EXPECT_EQ(f.frame.FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow), instrument);
    EXPECT_EQ(f.frame.GetTopDbChild(), db);
    EXPECT_EQ(f.frame.FindDbChild(nullptr), db) << "the window made without a database holds none";
    EXPECT_FALSE(f.frame.IsActiveDatabaseOnline());
    f.frame.MDIActivate(db);
    EXPECT_EQ(f.frame.GetTopMdiChild(), db);
    EXPECT_FALSE(f.frame.IsActiveDatabaseOnline()) << "no database, so not online";
}

TEST(MainFrameTest, ArrangeWindowsPutsDatabaseWindowsAboveInstrumentWindows) {
    ScopedSetting on(g_UserGlobalSettings.SetInstrumentWindowPos, 1);
    MainFrameFrameFixture f;
    const QSize area = f.frame.GetMdiArea()->viewport()->size();

    // Two database windows and no instrument window: nothing moves.
    auto* db1 = f.Add(new CDBChild, QRect(10, 10, 200, 150));
    auto* db2 = f.Add(new CDBChild, QRect(30, 30, 200, 150));
    f.frame.ArrangeWindows();
    EXPECT_EQ(db1->geometry(), QRect(10, 10, 200, 150));
    EXPECT_EQ(db2->geometry(), QRect(30, 30, 200, 150));
    delete db2;

    // One database window and two instrument windows.
    db1->showMaximized();
    auto* i1 = f.Add(new CInstrumentFrame, QRect(50, 50, 200, 150));
    auto* i2 = f.Add(new CInstrumentFrame, QRect(70, 70, 200, 150));
    f.frame.MDIActivate(i2);
    f.frame.ArrangeWindows();
    const int half = area.height() / 2;
    EXPECT_FALSE(db1->isMaximized());
    EXPECT_EQ(db1->geometry(), QRect(0, 0, area.width(), half));
    // The instruments side by side below, in z-order from the top.
    EXPECT_EQ(i2->geometry(), QRect(0, half, area.width() / 2, half));
    EXPECT_EQ(i1->geometry(), QRect(area.width() / 2, half, area.width() / 2, half));

    // Without a database window the instruments take the whole height.
    db1->showMinimized();
    f.frame.ArrangeWindows();
    EXPECT_EQ(i2->geometry(), QRect(0, 0, area.width() / 2, area.height()));

    // Switched off: nothing moves.
    ScopedSetting off(g_UserGlobalSettings.SetInstrumentWindowPos, 0);
    i1->setGeometry(5, 5, 100, 100);
    f.frame.ArrangeWindows();
    EXPECT_EQ(i1->geometry(), QRect(5, 5, 100, 100));
}

TEST(MainFrameTest, RouteTabSavesAndRestoresOnlyTheWindowsNotMinimised) {
    ScopedSetting on(g_UserGlobalSettings.SetInstrumentWindowPos, 1);
    MainFrameFrameFixture f;
    auto* db1 = f.Add(new MainFrameCountingDbChild, QRect(10, 10, 300, 200));
    auto* db2 = f.Add(new MainFrameCountingDbChild, QRect(40, 40, 300, 200));
    db2->showMinimized();
    f.frame.MDIActivate(db1);
    const QRect db2Minimised = db2->geometry();

    FrameRibbonPointers& p = f.frame.GetRibbonPointers();
    RibbonBar* bar = f.frame.GetRibbonBar();
    ASSERT_TRUE(bar->SetActiveCategory(p.route));
    EXPECT_EQ(db1->routeShown, 1);
    EXPECT_EQ(db2->routeShown, 1);
    EXPECT_TRUE(f.frame.IsRouteCategoryActive());

    // Route stays in front while the user works in the tree.
    f.frame.ActivateTreeCategory();
    EXPECT_EQ(bar->GetActiveCategory(), p.route);

    // While on the Route tab the windows are moved and another one becomes active.
    db1->setGeometry(200, 200, 100, 100);
    auto* other = f.Add(new CMyChildFrame, QRect(0, 0, 100, 100));
    f.frame.MDIActivate(other);
    delete other;

    ASSERT_TRUE(bar->SetActiveCategory(p.tree));
    EXPECT_EQ(db1->geometry(), QRect(10, 10, 300, 200)) << "its saved placement is put back";
    EXPECT_TRUE(db2->isMinimized());
    EXPECT_EQ(db2->geometry(), db2Minimised);
    EXPECT_EQ(f.frame.MDIGetActive(), db1) << "the child active before the Route tab comes back";
    EXPECT_EQ(db1->graphsUpdated + db2->graphsUpdated, 1);
    EXPECT_FALSE(f.frame.IsRouteCategoryActive());
    EXPECT_TRUE(f.frame.IsRouteCategoryInactive());
}

TEST(MainFrameTest, OnlineTabHidesToTheTreeTab) {
    MainFrameFrameFixture f;
    FrameRibbonPointers& p = f.frame.GetRibbonPointers();
    RibbonBar* bar = f.frame.GetRibbonBar();
    EXPECT_FALSE(p.online->IsVisible()) << "hidden right after the build";
    ASSERT_TRUE(f.frame.ShowOnlineCategory(true));
    ASSERT_TRUE(bar->SetActiveCategory(p.online));
    EXPECT_TRUE(f.frame.ShowOnlineCategory(false));
    EXPECT_FALSE(p.online->IsVisible());
    EXPECT_EQ(bar->GetActiveCategory(), p.tree);
    EXPECT_TRUE(f.frame.ShowOnlineCategory(true));
    EXPECT_TRUE(p.online->IsVisible());
    EXPECT_EQ(bar->GetActiveCategory(), p.tree);

    // Hiding it while another tab is active leaves that tab.
    ASSERT_TRUE(bar->SetActiveCategory(p.route));
    EXPECT_TRUE(f.frame.ShowOnlineCategory(false));
    EXPECT_EQ(bar->GetActiveCategory(), p.route);

    // Without an Online tab there is nothing to show.
    RibbonCategory* online = p.online;
    p.online = nullptr;
    EXPECT_FALSE(f.frame.ShowOnlineCategory(true));

    // No database window holds an online database: the tab goes.
    p.online = online;
    bar->ShowCategory(bar->GetCategoryIndex(online), true);
    f.frame.HideOnlineCategoryIfIdle(nullptr);
    EXPECT_FALSE(p.online->IsVisible());
}

// Threads of this process that carry the release thread's name.
int ReleaseThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kDelayedReleaseThreadName)
            ++count;
    }
    return count;
}

TEST(MainFrameTest, TheMemoryLimiterRunsWhileTheWindowExists) {
    ASSERT_FALSE(IsMemoryLimiterStarted());
    ASSERT_FALSE(IsDelayedMemoryReleaseStarted());
    {
        CMainFrame frame;
        EXPECT_FALSE(IsMemoryLimiterStarted()); // the window creates them
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        EXPECT_TRUE(IsMemoryLimiterStarted());
        EXPECT_TRUE(IsDelayedMemoryReleaseStarted());
        EXPECT_EQ(ReleaseThreads(), 1);
    }
    EXPECT_FALSE(IsMemoryLimiterStarted());
    EXPECT_FALSE(IsDelayedMemoryReleaseStarted());
    EXPECT_EQ(ReleaseThreads(), 0);
}

TEST(MainFrameTest, DestructorSavesTheSettings) {
    const QString path = g_UserGlobalSettings.GetFilePath();
    QDir().mkpath(QFileInfo(path).path());
    // The settings and the file that the destructor writes go back as found.
    const cUserGlobalSettings keptSettings = g_UserGlobalSettings;
    const testsupport::ScopedFileRestore keptFile(path);
    const auto restore = qScopeGuard([&] { g_UserGlobalSettings = keptSettings; });
    QFile::remove(path);
    ScopedSetting route(g_UserGlobalSettings.RouteShowAltName, 1);
    { CMainFrame frame; }
    QFile file(g_UserGlobalSettings.GetFilePath());
    ASSERT_TRUE(file.exists());
    cUserGlobalSettings readBack;
    readBack.Load();
    EXPECT_EQ(readBack.RouteShowAltName, 1);
}

TEST(MainFrameTest, BuiltFrameShowsTheTreeTabsImagesAndTheActiveTab) {
    MainFrameFrameFixture f;
    QApplication::processEvents();
    // The start-up case keeps the artefact; this frame is only looked at.
    ExpectTreePanelImagesAndActiveTab(f.frame, f.frame.grab().toImage());
}

// A resize of the frame, growing or shrinking: the maximised child fills the new area at once,
// in its geometry and in the picture up to the area's bottom-right corner; the normal child
// keeps its rectangle and the minimised one stays minimised.
TEST(MainFrameTest, AMaximisedChildFollowsAResizeOfTheFrameAndTheOthersStay) {
    MainFrameFrameFixture f;
    QMdiArea* area = f.frame.GetMdiArea();
    const QColor maximisedColour(200, 40, 40);
    CMyChildFrame* normal = AddFilledMainFrameChild(f, QColor(40, 40, 200), QRect(30, 40, 260, 180));
    CMyChildFrame* minimised = AddFilledMainFrameChild(f, QColor(40, 160, 40), QRect(60, 70, 260, 180));
    CMyChildFrame* maximised = AddFilledMainFrameChild(f, maximisedColour, QRect(90, 100, 260, 180));
    minimised->showMinimized();
    maximised->showMaximized();
    f.frame.MDIActivate(maximised);
    ASSERT_TRUE(maximised->isMaximized());
    const QRect normalRect = normal->geometry();
    const QSize minimisedSize = minimised->size();
    ASSERT_NE(area->background().color(), maximisedColour);

    for (const QSize size : {QSize(1400, 900), QSize(800, 600), QSize(1300, 950)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QSize before = area->viewport()->size();
        f.frame.resize(size);
        QWidget* viewport = area->viewport();
        ASSERT_WITHIN_MS(2000, viewport->size() != before && maximised->geometry() == viewport->rect());
        EXPECT_TRUE(maximised->isMaximized());
        EXPECT_EQ(normal->geometry(), normalRect) << "a normal child keeps its size";
        EXPECT_TRUE(minimised->isMinimized());
        EXPECT_EQ(minimised->size(), minimisedSize);

        // The area's last pixels, where the grown area begins or the shrunk one ends, show the
        // maximised child's content.
        QCoreApplication::processEvents();
        const QImage shot = f.frame.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QPoint corner = viewport->mapTo(&f.frame, viewport->rect().bottomRight() - QPoint(6, 6));
        ASSERT_TRUE(maximised->widget()->rect().contains(maximised->widget()->mapFrom(&f.frame, corner)));
        EXPECT_EQ(shot.pixelColor(QPoint(int(corner.x() * ratio), int(corner.y() * ratio))), maximisedColour);
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/main-frame-maximised-child-%1x%2.png")
                      .arg(size.width())
                      .arg(size.height()));
    }

    // Back to normal, the child has the rectangle it had before it was maximised.
    maximised->showNormal();
    EXPECT_EQ(maximised->geometry(), QRect(90, 100, 260, 180));
}
