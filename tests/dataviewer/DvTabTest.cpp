// The Data Viewer tab on a real pane and tab control: making it from a file, the version
// check, the refresh timer with hot reload, the context menu (a reload from inside a widget's
// own handler included), the alarm marker, keys, the clipboard, styles and paths.
#include "tests/dataviewer/DvTabSupport.h"

#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbXmlBlobs.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "model/tree/MeasValue.h"
#include "support/RecordingShellLauncher.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
#include <QPointer>
#include <QTabBar>

#include <functional>
#include <thread>

using namespace dvtab;

namespace {

constexpr QRgb kWhite = 0xFFFFFF;

std::string Layout(const std::string& version, const std::string& content, const std::string& extra = "") {
    return R"({"type": "layout", "name": "Board", "version": ")" + version + R"(", )" + extra +
           R"( "content": )" + content + "}";
}

const std::string kOneCounter = R"([{"class": "test_counter", "tag": "a"}])";

// The dark pixels of the picture (the contrast colour of a white page) and their bounds.
QRect DarkBounds(const QImage& image, int* count = nullptr) {
    QRect bounds;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                bounds |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count)
        *count = n;
    return bounds;
}

class DvTab : public TabFixture {};

// A widget that runs the test's step at its refresh, inside the tab's.
class RefreshProbe : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    bool ReadJson(const Json::Value& element) override {
        if (!BeginReadJson(element))
            return false;
        SetReadState(kReady);
        return true;
    }
    void Refresh() override {
        if (step)
            step();
        DVIGraph::Refresh();
    }
    static inline std::function<void()> step;
};

// A widget that notes which of its data reads each paint shows, and whether its page was
// marked whole for repainting while it read.
class PaintProbe : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    bool ReadJson(const Json::Value& element) override { return BeginReadJson(element); }
    int UpdateData(bool) override {
        SetReadState(kReady);
        ++reads;
        pageMarked = GetRoot()->IsPageRepaintPending();
        return 1;
    }
    int reads = 0;
    int paintedRead = -1;
    bool pageMarked = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        paintedRead = reads;
        DVIGraph::paintEvent(event);
    }
};

// A new stored value of the cell, a second after the last one.
bool StoreValue(CDataCell* cell, double value, double& timeMs) {
    timeMs += 1000;
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    SetRecordTimeMs(m, timeMs);
    SetMeasValueMain(m, value);
    std::vector<MeasValue> values{m};
    auto* stat = dynamic_cast<CDataCellStatic*>(cell);
    return stat && stat->StoreStaticValues(values, nullptr, 0, 100);
}

TEST_F(DvTab, TheVersionDecidesBetweenTheDashboardAndAMessage) {
    struct Case {
        std::string version;
        int expected;
        bool dashboard;
        const char* picture;
    };
    const Case cases[] = {{"0.2", 2, true, "version-current"},
                          {"0.1", 1, false, "version-obsolete"},
                          {"0.3", 3, false, "version-newer"},
                          {"1.0", 100, false, "version-newer-major"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DvLayoutTab* tab = Open(Write(QStringLiteral("v.json"), Layout(c.version, kOneCounter)));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->GetFileVersion(), c.expected);
        EXPECT_EQ(tab->GetRootElement() != nullptr, c.dashboard);
        const QImage image = Grab(tab);
        dvtest::SaveArtefact(tab, QString::fromLatin1(c.picture));
        int dark = 0;
        const QRect text = DarkBounds(image, &dark);
        if (c.dashboard) {
            EXPECT_EQ(dark, 0); // the white counter over the white page
        } else {
            // The message in black on the white page, centred both ways.
            EXPECT_GT(dark, 50);
            EXPECT_NEAR(text.center().x(), (tab->width() - 1) / 2, 4);
            EXPECT_NEAR(text.center().y(), tab->height() / 2, 4);
        }
        CTab* page = tab;
        m_Pane->GetTabCtrl()->ClosePage(page);
    }
    // The newer-version text is the longer one.
    DvLayoutTab* obsolete = Open(Write(QStringLiteral("o.json"), Layout("0.1", "[]")));
    DvLayoutTab* newer = Open(Write(QStringLiteral("n.json"), Layout("0.3", "[]")));
    EXPECT_GT(DarkBounds(Grab(newer)).width() * DarkBounds(Grab(newer)).height(),
              DarkBounds(Grab(obsolete)).width() * DarkBounds(Grab(obsolete)).height());
}

TEST_F(DvTab, AVersionThatDoesNotParseKeepsThePreviousOne) {
    const QString path = Write(QStringLiteral("v.json"), Layout("0.2", kOneCounter));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetFileVersion(), 2);
    for (const std::string& text : {std::string(R"("2")"), std::string("null")}) {
        Write(QStringLiteral("v.json"),
              R"({"type": "layout", "version": )" + text + R"(, "content": )" + kOneCounter + "}");
        tab->Reload();
        EXPECT_EQ(tab->GetFileVersion(), 2) << text;
        EXPECT_NE(tab->GetRootElement(), nullptr) << text;
    }
    // On a new tab the version stays 0: the obsolete message.
    DvLayoutTab* fresh = Open(Write(QStringLiteral("none.json"), R"({"type": "layout", "content": []})"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetFileVersion(), 0);
    EXPECT_GT(DarkBounds(Grab(fresh)).width(), 50);
}

TEST_F(DvTab, MakingATabFromAFile) {
    QString error = QStringLiteral("untouched");
    EXPECT_EQ(CreateDvTab(m_Dir.file(QStringLiteral("missing.json")), m_Pane, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("untouched"));

    const QString broken = Write(QStringLiteral("broken board.json"), R"({"type": "layout", )");
    EXPECT_EQ(CreateDvTab(broken, m_Pane, error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Syntax error in json file broken board:\r\n\r\n")))
        << error.toStdString();
    EXPECT_GT(error.size(), QStringLiteral("Syntax error in json file broken board:\r\n\r\n").size());

    error.clear();
    EXPECT_EQ(CreateDvTab(Write(QStringLiteral("other.json"), R"({"type": "Layout", "version": "0.2"})"),
                          m_Pane, error),
              nullptr);
    EXPECT_EQ(error, QStringLiteral("Unknown Data Viewer tab"));

    // An empty name: "Layout" at creation, the empty caption once the header was read.
    const QString unnamed =
        Write(QStringLiteral("unnamed.json"), R"({"type": "layout", "name": "", "version": "0.2"})");
    error.clear();
    std::unique_ptr<CTab> made(CreateDvTab(unnamed, m_Pane, error));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTitle(), QStringLiteral("Layout"));
    EXPECT_TRUE(error.isEmpty());
    made.reset();
    DvLayoutTab* tab = Open(unnamed);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetTitle(), QString());
    EXPECT_TRUE(tab->IsLayoutPage());
    EXPECT_EQ(tab->GetLayoutPath(), unnamed);
    EXPECT_FALSE(tab->KeepsFocusOnOpen());
    EXPECT_EQ(CreateDvTab(unnamed, nullptr, error), nullptr);
}

TEST_F(DvTab, TheFirstLoadReadsAFileRewrittenAfterTheTabWasMade) {
    const QString path = Write(QStringLiteral("board.json"), Layout("0.2", "[]"));
    for (const char* name : {"Rewritten board", "Board"}) {
        SCOPED_TRACE(name);
        QString error;
        std::unique_ptr<CTab> made(CreateDvTab(path, m_Pane, error));
        auto* tab = dynamic_cast<DvLayoutTab*>(made.get());
        ASSERT_NE(tab, nullptr);
        Write(QStringLiteral("board.json"),
              std::string(R"({"type": "layout", "version": "0.2", "content": [], "name": ")") + name + "\"}");
        tab->LoadFile(path);
        EXPECT_EQ(tab->GetTabName(), QString::fromLatin1(name));
    }
    // Unchanged since it was made, the tab shows the file as it was read.
    QString error;
    std::unique_ptr<CTab> made(CreateDvTab(path, m_Pane, error));
    auto* tab = dynamic_cast<DvLayoutTab*>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->LoadFile(path);
    EXPECT_EQ(tab->GetTabName(), QStringLiteral("Board"));
    EXPECT_EQ(tab->GetFileVersion(), 2);
}

// Every node's window, as an element is made in it: the node itself for the tab, the layouts and
// the widgets, the nearest window up the chain for a node that is no window, none without one.
TEST_F(DvTab, EachNodesWindowIsTheOneACastFinds) {
    const QString path =
        Write(QStringLiteral("windows.json"), Layout("0.2", R"([{"class": "layout_vertical", "content": [
                                   {"class": "layout_horizontal", "content": [{"class": "graph_text", "text": "P"},
                                       {"class": "graph_empty", "text": "E"}]},
                                   {"class": "graph_date_time", "title": "T"}]}])"));
    QString error;
    std::unique_ptr<CTab> made(CreateDvTab(path, m_Pane, error));
    auto* tab = dynamic_cast<DvLayoutTab*>(made.get());
    ASSERT_NE(tab, nullptr) << error.toStdString();
    tab->LoadFile(path);
    ASSERT_NE(tab->GetRootElement(), nullptr);
    std::vector<DVObject*> nodes{tab};
    tab->GetRootElement()->CollectDescendants(nodes);
    nodes.push_back(tab->GetRootElement());
    EXPECT_GE(nodes.size(), size_t(6));
    for (DVObject* node : nodes) {
        ASSERT_NE(dynamic_cast<QWidget*>(node), nullptr);
        EXPECT_EQ(DvWindowOf(node), dynamic_cast<QWidget*>(node));
        EXPECT_EQ(node->GetParentWnd(),
                  node->GetParent() ? dynamic_cast<QWidget*>(node->GetParent()) : nullptr);
    }
    DVObject plain(tab, DvPlacement{});
    EXPECT_EQ(DvWindowOf(&plain), static_cast<QWidget*>(tab));
    DVObject orphan(nullptr, DvPlacement{});
    EXPECT_EQ(DvWindowOf(&orphan), nullptr);
}

TEST_F(DvTab, HotReloadRebuildsOnceTheFileIsNewer) {
    SetRefreshPeriodInCfgIni(30);
    const QString path =
        WriteAt(QStringLiteral("hot.json"), Layout("0.2", kOneCounter, R"("hot_reload": true,)"),
                QDateTime::currentDateTime().addSecs(-60));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->IsHotReload());
    QPointer<CountingGraph> first = Counter(tab->GetRootElement());
    ASSERT_NE(first, nullptr);
    // Untouched: the ticks only refresh.
    ASSERT_WITHIN_MS(5000, first && first->refreshes >= 4);
    EXPECT_EQ(tab->GetRootElement(), first.data());

    // Written with an older time: no reload.
    WriteAt(QStringLiteral("hot.json"),
            Layout("0.2", R"([{"class": "test_counter", "tag": "older"}])", R"("hot_reload": true,)"),
            QDateTime::currentDateTime().addSecs(-120));
    const int seen = first->refreshes;
    ASSERT_WITHIN_MS(5000, first && first->refreshes >= seen + 3)
        << first.isNull() << " "
        << (Counter(tab->GetRootElement()) ? Counter(tab->GetRootElement())->tag.toStdString() : "-") << " "
        << (first ? first->refreshes : -1) << " " << seen;
    EXPECT_EQ(tab->GetRootElement(), first.data());

    // Saved now: rebuilt within a tick or two.
    Write(QStringLiteral("hot.json"),
          Layout("0.2", R"([{"class": "test_counter", "tag": "new"}])", R"("hot_reload": true,)"));
    ASSERT_WITHIN_MS(5000, Counter(tab->GetRootElement()) &&
                               Counter(tab->GetRootElement())->tag == QStringLiteral("new"));
    EXPECT_WITHIN_MS(5000, first.isNull()); // the old tree was freed once the loop came back
}

TEST(DvTabReads, ARefreshReadsInOneTransactionThatEndsWithItAndHoldsNoWriterBack) {
    dvtest::RegisterTestClass<RefreshProbe>("test_refresh_probe");
    SamplePlant plant;
    plant.Open({}, 600, 400);
    CDataCell* cell = plant.db.FindCell(12); // the plant's P1 velocity
    ASSERT_NE(cell, nullptr);
    double time = GetLocalTimeMs() - 60000;
    ASSERT_TRUE(StoreValue(cell, 1.5, time));
    QFile file(plant.folder.file(QStringLiteral("values.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        Layout("0.2",
               R"([{"class": "layout_vertical", "content": [{"class": "graph_one_value", "cell_id": 12},)"
               R"( {"class": "test_refresh_probe"}]}])")
            .c_str());
    file.close();
    DvLayoutTab* tab = plant.OpenTab("values.json");
    ASSERT_NE(tab, nullptr);
    const std::vector<DVGraphOneValue*> values = WidgetsOf<DVGraphOneValue>(tab->GetRootElement());
    ASSERT_EQ(values.size(), 1u);
    const auto shown = [&] { return values[0]->GetItems().at(0).value; };
    ASSERT_EQ(plant.db.GetJournalMode(), QStringLiteral("wal"));

    // The collector's connection on the same file.
    celltest::SinkLines otherSink;
    DB_SQLite collector(QStringLiteral("Collector"), &otherSink);
    int code = 1;
    ASSERT_TRUE(collector.SetDatabaseFile(plant.db.GetFilePath()));
    ASSERT_TRUE(collector.OpenAndCheck(&code, nullptr, nullptr));
    CDataCell* written = collector.FindCell(12);
    ASSERT_NE(written, nullptr);
    double otherTime = time;

    bool scoped = false;
    bool stored = false;
    RefreshProbe::step = [&] {
        // Inside the tick's read transaction the collector still stores at once.
        scoped = plant.db.IsInReadScope();
        stored = StoreValue(written, 3.5, otherTime);
    };
    tab->RefreshData();
    RefreshProbe::step = nullptr;
    EXPECT_EQ(shown(), 1.5);
    EXPECT_TRUE(scoped);
    EXPECT_TRUE(stored);
    // The transaction ended with the tick: nothing is held open between ticks.
    EXPECT_FALSE(plant.db.IsInReadScope());
    EXPECT_FALSE(plant.db.IsInTransaction());
    EXPECT_TRUE(collector.Checkpoint());
    // The next tick sees what the collector wrote meanwhile, and so does every later one.
    tab->RefreshData();
    EXPECT_EQ(shown(), 3.5);
    // A tick reloads on a newer Modified time, kept to the millisecond: the next store comes
    // in a later one, as any real store after a tick does.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_TRUE(StoreValue(written, 4.5, otherTime));
    tab->RefreshData();
    EXPECT_EQ(shown(), 4.5);
    EXPECT_TRUE(collector.Checkpoint());
    collector.StopCloudWorker();
    collector.CloseDatabase();
}

TEST_F(DvTab, WithoutHotReloadEveryTickRefreshes) {
    g_UserGlobalSettings.DvTabRefreshMs = 30;
    const QString path = Write(QStringLiteral("cold.json"), Layout("0.2", kOneCounter));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    CountingGraph* counter = Counter(tab->GetRootElement());
    ASSERT_NE(counter, nullptr);
    Write(QStringLiteral("cold.json"), Layout("0.2", R"([{"class": "test_counter", "tag": "new"}])"));
    ASSERT_WITHIN_MS(5000, counter->refreshes >= 5);
    EXPECT_EQ(tab->GetRootElement(), counter); // the new file is not read
}

// The load repaints the whole page, so its refresh leaves the widgets' own repaints out; every
// later refresh asks for its widget's repaint itself. Each paint is waited for on the screen.
TEST_F(DvTab, EveryRefreshIsPaintedAfterTheLoadAndAfterATick) {
    g_UserGlobalSettings.DvTabRefreshMs = 3600000; // no tick but the test's own
    dvtest::RegisterTestClass<PaintProbe>("test_paint_probe");
    const QString path =
        Write(QStringLiteral("paint.json"),
              Layout("0.2", R"([{"class": "layout_horizontal", "content": [)"
                            R"({"class": "test_paint_probe"}, {"class": "test_paint_probe"}]}])"));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        const std::vector<PaintProbe*> probes = WidgetsOf<PaintProbe>(tab->GetRootElement());
        ASSERT_EQ(probes.size(), 2u);
        for (PaintProbe* probe : probes) {
            EXPECT_EQ(probe->reads, 1);
            EXPECT_TRUE(probe->pageMarked);
            EXPECT_WITHIN_MS(5000, probe->paintedRead == 1);
        }
        EXPECT_FALSE(tab->IsPageRepaintPending());
        // A tick outside a load: each widget is repainted with its new read.
        tab->RefreshData();
        for (PaintProbe* probe : probes) {
            EXPECT_EQ(probe->reads, 2);
            EXPECT_FALSE(probe->pageMarked);
            EXPECT_WITHIN_MS(5000, probe->paintedRead == 2);
        }
        tab->Reload();
    }
}

TEST_F(DvTab, ReloadChosenInTheMenuOfAWidget) {
    g_UserGlobalSettings.DvTabRefreshMs = 20;
    const QString path =
        Write(QStringLiteral("menu.json"), Layout("0.2", kOneCounter, R"("hot_reload": true,)"));
    DvLayoutTab* tab = Open(path);
    const QString otherPath = Write(QStringLiteral("other.json"), Layout("0.2", kOneCounter));
    DvLayoutTab* other = Open(otherPath);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(other, nullptr);
    m_Pane->GetTabCtrl()->ActivatePage(tab);
    QApplication::processEvents();
    QPointer<CountingGraph> clicked = Counter(tab->GetRootElement());
    ASSERT_NE(clicked, nullptr);
    CountingGraph* otherCounter = Counter(other->GetRootElement());
    // While the menu is open: the file changes (a hot-reload tick would rebuild), the other
    // tab goes on refreshing, this tab holds its ticks.
    int otherBefore = 0;
    int otherDuring = 0;
    bool heldOpen = false;
    ChooseInMenu(2, [&] {
        WriteAt(QStringLiteral("menu.json"),
                Layout("0.2", R"([{"class": "test_counter", "tag": "reloaded"}])", R"("hot_reload": true,)"),
                QDateTime::currentDateTime().addSecs(5));
        otherBefore = otherCounter->refreshes;
        (void)QTest::qWaitFor([&] { return otherCounter->refreshes >= otherBefore + 3; }, 5000);
        otherDuring = otherCounter->refreshes;
        heldOpen = tab->IsMenuOpen() && tab->GetRootElement() == clicked.data();
    });
    QTest::mouseClick(clicked.data(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(heldOpen);
    EXPECT_GE(otherDuring, otherBefore + 3);
    EXPECT_FALSE(tab->IsMenuOpen());
    // The new tree shows; the clicked widget outlived its handler and went afterwards.
    ASSERT_NE(Counter(tab->GetRootElement()), nullptr);
    EXPECT_EQ(Counter(tab->GetRootElement())->tag, QStringLiteral("reloaded"));
    EXPECT_WITHIN_MS(5000, clicked.isNull());
    dvtest::SaveArtefact(tab, QStringLiteral("tab-reloaded"));
}

// A reload of a file that no longer reads, from the menu or a hot reload's tick: the dashboard
// stays as it was, drawn, and a box says why with the text the opening of that file shows. A
// hot reload goes on once the box is closed, and reads no write made while it is up.
TEST_F(DvTab, AReloadOfAFileThatNoLongerReadsKeepsTheDashboardAndSaysWhy) {
    g_UserGlobalSettings.DvTabRefreshMs = 20;
    const std::string board =
        R"js([{"class": "layout_horizontal", "content": [{"class": "graph_empty", "background_color": "RGB(0,160,0)"},)js"
        R"js( {"class": "test_counter", "tag": "old"}]}])js";
    const std::string fixed = R"([{"class": "test_counter", "tag": "fixed"}])";
    struct Case {
        const char* name;
        bool removed; // else written over with a file that does not parse
        bool hot;     // the layout's hot reload on
        bool tick;    // reached by the hot reload's tick, else by the menu's Reload
    };
    const Case cases[] = {{"reload-broken", false, false, false},
                          {"reload-removed", true, false, false},
                          {"reload-hot-tick", false, true, true},
                          {"reload-hot-menu", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromLatin1(c.name) + QStringLiteral(".json");
        const std::string extra = c.hot ? R"("hot_reload": true,)" : "";
        const QDateTime now = QDateTime::currentDateTime();
        const QString path = WriteAt(file, Layout("0.2", board, extra), now.addSecs(-60));
        DvLayoutTab* tab = Open(path);
        ASSERT_NE(tab, nullptr);
        DVObject* root = tab->GetRootElement();
        ASSERT_NE(root, nullptr);
        QPointer<QWidget> green(dynamic_cast<QWidget*>(root->GetChild(0)));
        QPointer<CountingGraph> counter(Counter(root->GetChild(1)));
        ASSERT_TRUE(green && counter);
        const auto kept = [&] {
            return tab->GetRootElement() == root && green && green->isVisible() && counter &&
                   tab->GetTabName() == QStringLiteral("Board") && tab->GetFileVersion() == 2;
        };
        const auto greenShown = [&] {
            return green ? Grab(tab).pixelColor(green->mapTo(tab, green->rect().center())) : QColor();
        };

        QString expected;
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(path));
            expected = FormatString(g_strCommon.msgFileNotFound, path);
        } else {
            // Older than the time the tab read for the menu's cases: no tick gets to it first.
            WriteAt(file, R"({"type": "layout", )", now.addSecs(c.tick ? 5 : -120));
            ASSERT_EQ(CreateDvTab(path, m_Pane, expected), nullptr);
            ASSERT_TRUE(
                expected.startsWith(QStringLiteral("Syntax error in json file ") + QLatin1String(c.name)));
        }

        modaltest::BoxSeen seen;
        bool keptDuringBox = false;
        bool heldDuringBox = false;
        QColor drawn;
        QPointer<QTimer> poll = modaltest::WhenModalOf<QMessageBox>([&](QMessageBox* box) {
            seen = {true, box->text(), box->windowTitle(), box->icon()};
            keptDuringBox = kept();
            drawn = greenShown();
            dvtest::SaveArtefact(tab, QString::fromLatin1(c.name));
            if (c.hot && !c.tick) {
                // The ticks go on refreshing under the menu's box, but read no newer file.
                WriteAt(file, Layout("0.2", fixed, extra), now.addSecs(10));
                const int before = counter ? counter->refreshes : 0;
                (void)QTest::qWaitFor([&] { return !counter || counter->refreshes >= before + 3; }, 10000);
                heldDuringBox = kept() && counter->refreshes >= before + 3;
            }
            box->buttons().front()->click();
        });
        if (c.tick) {
            EXPECT_WITHIN_MS(10000, seen.shown);
        } else {
            ChooseInMenu(2);
            QTest::mouseClick(green.data(), Qt::RightButton, {}, QPoint(10, 10));
        }
        delete poll.data();
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, expected);
        EXPECT_EQ(seen.caption, c.removed ? g_strCommon.Warning : g_strCommon.Error);
        EXPECT_EQ(seen.icon, c.removed ? QMessageBox::Warning : QMessageBox::Critical);
        EXPECT_TRUE(keptDuringBox);
        EXPECT_EQ(drawn, QColor(0, 160, 0));
        if (c.hot && !c.tick) {
            EXPECT_TRUE(heldDuringBox);
        } else {
            QApplication::processEvents();
            EXPECT_TRUE(kept());
            EXPECT_EQ(greenShown(), QColor(0, 160, 0));
            if (c.hot)
                WriteAt(file, Layout("0.2", fixed, extra), now.addSecs(10));
        }
        if (c.hot) {
            EXPECT_WITHIN_MS(10000, Counter(tab->GetRootElement()) &&
                                        Counter(tab->GetRootElement())->tag == QStringLiteral("fixed"));
        }
        CTab* page = tab;
        m_Pane->GetTabCtrl()->ClosePage(page);
    }
}

TEST_F(DvTab, TheMenuOpensTheFilesInTheirEditor) {
    Write(QStringLiteral("styles/dark.json"), R"js({"layout_prop": {"background_color": "RGB(0,0,0)"}})js");
    const QString path =
        Write(QStringLiteral("board.json"), Layout("0.2", kOneCounter, R"("style": "./styles\\dark.json",)"));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    testsupport::RecordingShellLauncher launcher;
    auto lastArgument = [&] {
        return launcher.calls.empty() || launcher.calls.back().arguments.isEmpty()
                   ? QString()
                   : launcher.calls.back().arguments.last();
    };
    ChooseInMenu(0);
    tab->OnRButtonDown(platform::ui::POINT{20, 20});
    EXPECT_EQ(lastArgument(), path);
    ChooseInMenu(1);
    tab->OnRButtonDown(platform::ui::POINT{20, 20});
    EXPECT_EQ(QFileInfo(lastArgument()).canonicalFilePath(),
              QFileInfo(m_Dir.file(QStringLiteral("styles/dark.json"))).canonicalFilePath());

    // No program to open them: each command says so instead of doing nothing.
    launcher.startResult = false;
    for (int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        const QString opened =
            entry == 0 ? path : QFileInfo(m_Dir.file(QStringLiteral("styles/dark.json"))).absoluteFilePath();
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr);
        ChooseInMenu(entry);
        tab->OnRButtonDown(platform::ui::POINT{20, 20});
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text.toStdString(), "No program could be started to open " +
                                               QDir::toNativeSeparators(opened).toStdString() + ".");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
    }
    launcher.startResult = true;

    // The warnings: no style file, a layout that no longer parses, a missing layout.
    struct Case {
        std::string file; // empty: the file removed
        int entry;
        QString text;
    };
    const Case cases[] = {
        {Layout("0.2", "[]", R"("style": "none.json",)"), 1, QStringLiteral("Not found style file..")},
        {R"({"type": )", 1, QStringLiteral("Json parsing failed..")},
        {"", 0, FormatString(g_strCommon.msgFileNotFound, path)},
        {"", 1, FormatString(g_strCommon.msgFileNotFound, path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.file.empty())
            QFile::remove(path);
        else
            Write(QStringLiteral("board.json"), c.file);
        const size_t calls = launcher.calls.size();
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr);
        ChooseInMenu(c.entry);
        tab->OnRButtonDown(platform::ui::POINT{20, 20});
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.caption, g_strCommon.Warning);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(launcher.calls.size(), calls);
    }
}

TEST_F(DvTab, TheAlarmMarkerFollowsTheMostSevereWidget) {
    g_UserGlobalSettings.DvTabRefreshMs = 20;
    auto board = [](bool alarmInTab, int rankA, int rankB) {
        return Layout("0.2",
                      R"([{"class": "layout_horizontal", "content": [{"class": "test_counter", "rank": )" +
                          std::to_string(rankA) + R"(, "alarm": 255}, {"class": "test_counter", "rank": )" +
                          std::to_string(rankB) + R"(, "alarm": 65280}]}])",
                      std::string(R"("alarm_in_tab": )") + (alarmInTab ? "true" : "false") + ",");
    };
    DvLayoutTab* tab = Open(Write(QStringLiteral("alarm.json"), board(true, 2, 1)));
    ASSERT_NE(tab, nullptr);
    QTabBar* bar = m_Pane->GetTabCtrl()->GetTabBar();
    auto markerColor = [&] {
        const QIcon icon = bar->tabIcon(m_Pane->GetTabCtrl()->GetPageIndex(tab));
        if (icon.isNull())
            return QRgb(0);
        const QImage image = icon.pixmap(bar->iconSize()).toImage();
        return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    };
    EXPECT_EQ_WITHIN_MS(3000, markerColor(), QRgb(0xFF0000)); // red, rank 2
    // The other widget becomes the more severe one: the marker follows at the next tick.
    auto* layout = tab->GetRootElement();
    ASSERT_NE(layout, nullptr);
    DVAlarmState green;
    green.rank = 5;
    green.color = 0x00FF00;
    Counter(layout->GetChild(1))->SetAlarmState(green);
    EXPECT_EQ_WITHIN_MS(3000, markerColor(), QRgb(0x00FF00));

    Write(QStringLiteral("alarm.json"), board(false, 2, 1));
    tab->Reload();
    const int refreshes = Counter(tab->GetRootElement()->GetChild(0))->refreshes;
    ASSERT_WITHIN_MS(3000, Counter(tab->GetRootElement()->GetChild(0))->refreshes >= refreshes + 3);
    EXPECT_TRUE(bar->tabIcon(m_Pane->GetTabCtrl()->GetPageIndex(tab)).isNull());
}

TEST_F(DvTab, KeysReachEveryWidgetInTreeOrder) {
    std::vector<std::pair<QString, uint32_t>> keys;
    CountingGraph::keyLog = &keys;
    DvLayoutTab* tab = Open(Write(
        QStringLiteral("keys.json"),
        Layout("0.2", R"([{"class": "layout_vertical", "content": [{"class": "test_counter", "tag": "a"},
            {"class": "layout_horizontal", "content": [{"class": "test_counter", "tag": "b"}, {"class": "nothing"},
            {"class": "test_counter", "tag": "c"}]}]}])")));
    ASSERT_NE(tab, nullptr);
    QTest::keyClick(tab, Qt::Key_Plus);
    QTest::keyClick(tab, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(tab, Qt::Key_Minus);
    CountingGraph::keyLog = nullptr;
    const std::vector<std::pair<QString, uint32_t>> expected = {{"a", 187},  {"b", 187},  {"c", 187},
                                                                {"a", 0x6B}, {"b", 0x6B}, {"c", 0x6B},
                                                                {"a", 189},  {"b", 189},  {"c", 189}};
    EXPECT_EQ(keys, expected);
}

TEST_F(DvTab, CtrlCCopiesThePage) {
    DvLayoutTab* tab = Open(Write(
        QStringLiteral("copy.json"),
        Layout("0.2",
               R"js([{"class": "test_counter", "background_color": "RGB(0,0,255)", "margin": 20}])js")));
    ASSERT_NE(tab, nullptr);
    QApplication::clipboard()->clear();
    QTest::keyClick(tab, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    const QImage page = Grab(tab);
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), page.size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), page.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(page.pixel(tab->width() / 2, tab->height() / 2) & 0xFFFFFF, 0x0000FFu); // the blue widget
}

TEST_F(DvTab, StylesPathsBordersAndTheOneRoot) {
    // The style file beside the layout colours the page; the root's graph values reach the widget.
    Write(QStringLiteral("styles/dark.json"),
          R"js({"layout_prop": {"background_color": "RGB(0,0,0)", "border_size": 3,
        "border_color": "RGB(255,0,0)"}, "graph_prop": {"background_color": "RGB(0,255,0)"}})js");
    DvLayoutTab* tab = Open(Write(
        QStringLiteral("styled.json"),
        Layout("0.2", R"([{"class": "test_counter", "margin": 30}])",
               R"js("style": "./styles/dark.json", "graph_prop": {"background_color": "RGB(0,0,255)"},)js")));
    ASSERT_NE(tab, nullptr);
    QImage image = Grab(tab);
    dvtest::SaveArtefact(tab, QStringLiteral("tab-style"));
    const int w = tab->width() - 1; // the page leaves the last column
    const int h = tab->height();
    EXPECT_EQ(tab->GetBackgroundColor(), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image.pixel(w / 2, i) & 0xFFFFFF, 0xFF0000u) << i;
        EXPECT_EQ(image.pixel(i, h / 2) & 0xFFFFFF, 0xFF0000u) << i;
        EXPECT_EQ(image.pixel(w - 1 - i, h / 2) & 0xFFFFFF, 0xFF0000u) << i;
    }
    EXPECT_EQ(image.pixel(w / 2, 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(w / 2, h / 2) & 0xFFFFFF, 0x0000FFu); // the root's colour over the style's
    // The widget lies in the page less the border, less its margin.
    auto* widget = dynamic_cast<QWidget*>(tab->GetRootElement());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(33, 33, tab->width() - 66, tab->height() - 66));

    // A path without a leading dot is taken from the current folder; one character stays.
    const QString saved = QDir::currentPath();
    testsupport::TempFolder current;
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    QDir().mkpath(QStringLiteral("styles"));
    QFile::copy(m_Dir.file(QStringLiteral("styles/dark.json")), QStringLiteral("styles/dark.json"));
    QString relative = QStringLiteral("styles\\dark.json");
    tab->ResolvePath(relative);
    EXPECT_EQ(relative, QStringLiteral("styles/dark.json"));
    Write(QStringLiteral("styled.json"),
          Layout("0.2", R"([{"class": "test_counter"}])", R"("style": "styles/dark.json",)"));
    tab->Reload();
    EXPECT_EQ(tab->GetBackgroundColor(), 0u);
    QDir::setCurrent(saved);
    for (const QString& one : {QStringLiteral("."), QStringLiteral("\\")}) {
        QString path = one;
        tab->ResolvePath(path);
        EXPECT_EQ(path, one);
    }

    // Two roots: the message, no dashboard.
    Write(QStringLiteral("styled.json"),
          Layout("0.2", R"([{"class": "test_counter"}, {"class": "test_counter"}])"));
    tab->Reload();
    EXPECT_TRUE(tab->HasTooManyRoots());
    EXPECT_EQ(tab->GetRootElement(), nullptr);
    EXPECT_EQ(tab->GetBackgroundColor(), 0xFFFFFFu);
    image = Grab(tab);
    dvtest::SaveArtefact(tab, QStringLiteral("tab-two-roots"));
    int dark = 0;
    const QRect text = DarkBounds(image, &dark);
    EXPECT_GT(dark, 50);
    EXPECT_NEAR(text.center().x(), w / 2, 4);
    EXPECT_NEAR(text.center().y(), h / 2, 4);
}

TEST_F(DvTab, CellsAreFoundInThePanesTree) {
    DvLayoutTab* tab = Open(Write(QStringLiteral("cells.json"), Layout("0.2", kOneCounter)));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetCellById(m_Cell->GetId()), m_Cell);
    EXPECT_EQ(tab->GetCell(m_Cell->GetId() + 100), nullptr);
    EXPECT_EQ(tab->GetDbTree(), &m_Host);
    m_Pane->SetTreeHost(nullptr);
    EXPECT_EQ(tab->GetCellById(m_Cell->GetId()), nullptr);
}

// The tree deletes a cell as it does: the graphs of the cell go first, then the cell. The
// dashboard holds it no more from then on; once the deletion is done it is built again from the
// tree as it is, the other widgets reading their cells as before.
TEST_F(DvTab, ACellDeletedFromTheTreeIsLetGoByTheDashboard) {
    auto* gone = new CDataCellWideband(&m_Db, m_Point);
    m_Point->InsertChildSorted(gone);
    ASSERT_TRUE(m_Db.AddCell(gone));
    double time = GetLocalTimeMs() - 3600000;
    ASSERT_TRUE(StoreValue(gone, 2.5, time));
    ASSERT_TRUE(StoreValue(m_Cell, 1.5, time));
    const auto widget = [](CDataCell* cell) {
        return R"({"class": "graph_one_value", "cell_id": )" + std::to_string(cell->GetId()) + "}";
    };
    const std::string content =
        R"([{"class": "layout_vertical", "content": [)" + widget(gone) + "," + widget(m_Cell) + "]}]";
    DvLayoutTab* tab = Open(Write(QStringLiteral("gone.json"), Layout("0.2", content)));
    ASSERT_NE(tab, nullptr);
    tab->RefreshData();
    const auto values = [&] { return WidgetsOf<DVGraphOneValue>(tab->GetRootElement()); };
    ASSERT_EQ(values().size(), 2u);
    ASSERT_EQ(values()[0]->GetItems().at(0).cell, gone);
    // The ink of each widget's own part of the page.
    const auto ink = [&](int i) {
        const auto* w = dynamic_cast<QWidget*>(values()[size_t(i)]);
        const QImage page = Grab(tab);
        return DarkBounds(page.copy(QRect(w->mapTo(tab, QPoint(0, 0)), w->size()))).width();
    };
    const int goneInk = ink(0);
    const int keptInk = ink(1);
    EXPECT_GT(goneInk, 20);

    // A dashboard that does not name the cell is left as it is.
    auto* other = new CDataCellWideband(&m_Db, m_Point);
    m_Point->InsertChildSorted(other);
    ASSERT_TRUE(m_Db.AddCell(other));
    const DVObject* before = tab->GetRootElement();
    m_Pane->GetTabCtrl()->RemoveWindowsOfCell(other, false);
    EXPECT_EQ(tab->GetRootElement(), before);

    m_Pane->GetTabCtrl()->RemoveWindowsOfCell(gone, false);
    for (DVGraphOneValue* value : values())
        for (const DVValueItem& item : value->GetItems())
            ASSERT_NE(item.cell, gone) << "a widget still holds the cell the tree is deleting";
    ASSERT_TRUE(m_Db.DeleteCell(gone));

    EXPECT_WITHIN_MS(10000, values().size() == 2u && values()[0]->GetDataState() == DV_STATE_SOURCE_ERROR &&
                                values()[1]->GetDataState() == DV_STATE_OK);
    ASSERT_EQ(values().size(), 2u);
    EXPECT_EQ(values()[0]->GetItems().at(0).cell, nullptr);
    EXPECT_EQ(values()[1]->GetItems().at(0).cell, m_Cell);
    EXPECT_DOUBLE_EQ(values()[1]->GetItems().at(0).value, 1.5);
    dvtest::SaveArtefact(tab, QStringLiteral("tab-cell-deleted"));
    // The value of the cell that went is drawn no more; the other's stays as wide.
    EXPECT_LT(ink(0), goneInk / 2);
    EXPECT_EQ(ink(1), keptInk);

    // A cell that stays (a move between branches lets go of it alike) is shown again at the
    // first tick after.
    m_Pane->GetTabCtrl()->RemoveWindowsOfCell(m_Cell, true);
    ASSERT_EQ(values().size(), 2u);
    EXPECT_EQ(values()[1]->GetItems().at(0).cell, nullptr);
    EXPECT_WITHIN_MS(10000, values().size() == 2u && values()[1]->GetItems().at(0).cell == m_Cell &&
                                values()[1]->GetDataState() == DV_STATE_OK);
    EXPECT_EQ(values()[0]->GetItems().at(0).cell, nullptr);
}

TEST_F(DvTab, TheSavedPageReopensByItsPath) {
    const QString path = Write(QStringLiteral("saved.json"), Layout("0.2", kOneCounter));
    DvLayoutTab* tab = Open(path);
    ASSERT_NE(tab, nullptr);
    Protocol* protocol = nullptr;
    m_Pane->GetTabCtrl()->BuildProtocol(protocol, 0, false);
    ASSERT_NE(protocol, nullptr);
    std::unique_ptr<Protocol> saved(protocol);
    CTab* page = tab;
    m_Pane->GetTabCtrl()->ClosePage(page);
    ProtocolTab* stored = nullptr;
    for (int i = 0; i < saved->Tabs.GetCount(); ++i)
        if (saved->Tabs[i]->ProtocolType == 3)
            stored = saved->Tabs[i];
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->FilePath, path);
    auto* reopened =
        dynamic_cast<DvLayoutTab*>(m_Pane->GetTabCtrl()->CreatePageFromTemplate(stored->Name, -1, stored));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetLayoutPath(), path);
    EXPECT_NE(Counter(reopened->GetRootElement()), nullptr);
}

} // namespace

namespace {

TEST_F(DvTab, TheMinimalFileFillsTheTabAndTheFontEndsWithArial) {
    DvLayoutTab* tab = Open(Write(
        QStringLiteral("minimal.json"),
        R"({"type": "layout", "version": "0.2", "content": [{"class": "graph_text", "text": "Pumps"}]})"));
    ASSERT_NE(tab, nullptr);
    auto* text = dynamic_cast<QWidget*>(tab->GetRootElement());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->geometry(), tab->rect());
    dvtest::SaveArtefact(tab, QStringLiteral("tab-minimal"));
    // No "font" anywhere: the tab's own Arial of 12 pixels.
    LOGFONTW font{};
    ASSERT_NE(tab->GetRootElement()->GetFont(), nullptr);
    ASSERT_TRUE(tab->GetRootElement()->GetFont()->GetLogFont(font));
    EXPECT_EQ(QString::fromUtf16(font.lfFaceName), QStringLiteral("Arial"));
    EXPECT_EQ(std::abs(font.lfHeight), 12);
    EXPECT_EQ(tab->GetFont(), tab->GetDefaultFont());
}

TEST_F(DvTab, ANestedDashboardShowsWholeAfterEveryLoad) {
    const std::string nested =
        R"js([{"class": "layout_vertical", "content": [
            {"class": "layout_horizontal", "spacing": 4, "content": [
                {"class": "graph_empty", "background_color": "RGB(255,0,0)"},
                {"class": "layout_vertical", "content": [{"class": "graph_empty", "background_color": "RGB(0,0,255)"}]}]},
            {"class": "graph_empty", "background_color": "RGB(0,160,0)"}]}])js";
    DvLayoutTab* tab = Open(Write(QStringLiteral("nested.json"), Layout("0.2", nested)));
    ASSERT_NE(tab, nullptr);
    for (int load = 0; load < 2; ++load) {
        ASSERT_NE(tab->GetRootElement(), nullptr);
        std::vector<DVObject*> nodes{tab->GetRootElement()};
        tab->GetRootElement()->CollectDescendants(nodes);
        EXPECT_EQ(nodes.size(), 6u);
        for (DVObject* node : nodes)
            EXPECT_TRUE(dynamic_cast<QWidget*>(node)->isVisible()) << load;
        QApplication::processEvents();
        // Red at the upper left, blue at the upper right, green below.
        const QImage shot = Grab(tab);
        const int w = shot.width();
        const int h = shot.height();
        EXPECT_EQ(shot.pixelColor(w / 4, h / 4), QColor(255, 0, 0)) << load;
        EXPECT_EQ(shot.pixelColor(3 * w / 4, h / 4), QColor(0, 0, 255)) << load;
        EXPECT_EQ(shot.pixelColor(w / 2, 3 * h / 4), QColor(0, 160, 0)) << load;
        dvtest::SaveArtefact(tab, QStringLiteral("tab-nested"));
        tab->Reload();
    }
}

TEST_F(DvTab, KeysOfTheWrongTypeAreAbsent) {
    const std::string wrong = R"({"type": "layout", "version": "0.2", "hot_reload": "yes", "name": 5,
        "alarm_in_tab": "no", "style": 7, "all_graph_settings": "x", "graph_prop": [1], "layout_prop": "x",
        "content": )";
    for (const std::string& content :
         {std::string("{}"), std::string("5"), std::string(R"([{"class": 5}])"),
          std::string(
              R"([{"class": "layout_vertical", "content": {"a": 1}, "margin": "x", "border_size": []}])"),
          std::string(
              R"([{"class": "graph_text", "text": 5, "margin": "x", "width": "wide", "font": 3}])")}) {
        SCOPED_TRACE(content);
        QString error;
        const QString path = Write(QStringLiteral("wrong.json"), wrong + content + "}");
        std::unique_ptr<CTab> made(CreateDvTab(path, m_Pane, error));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTitle(), QStringLiteral("Layout"));
        made.reset();
        DvLayoutTab* tab = Open(path);
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(tab->IsHotReload());
        EXPECT_TRUE(tab->IsAlarmInTab());
        EXPECT_EQ(tab->GetTitle(), QString());
        EXPECT_EQ(tab->GetBackgroundColor(), 0xFFFFFFu);
        tab->grab();
        CTab* page = tab;
        m_Pane->GetTabCtrl()->ClosePage(page);
    }
}

} // namespace

// Values that change every tick: a widget whose line grows past its width gets the room from
// its own row, and nothing in the other rows moves; a line that comes back narrower moves
// nothing either, so the row keeps the width its widest value needed.
TEST_F(DvTab, AGrowingValuePlacesOnlyItsOwnRow) {
    std::vector<CDataCellWideband*> cells{m_Cell};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new CDataCellWideband(&m_Db, m_Point);
        m_Point->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db.AddCell(cell));
        cells.push_back(cell);
    }
    const auto widget = [&](int i) {
        return R"({"class": "graph_one_value", "cell_id": )" + std::to_string(cells[size_t(i)]->GetId()) +
               "}";
    };
    const std::string rows =
        R"([{"class": "layout_vertical", "content": [{"class": "layout_horizontal", "content": [)" +
        widget(0) + "," + widget(1) + R"(]}, {"class": "layout_horizontal", "content": [)" + widget(2) + "," +
        widget(3) + "]}]}]";
    m_Window->resize(240, 200);
    m_Pane->setGeometry(m_Window->rect());
    double time = GetLocalTimeMs() - 3600000;
    // Each store a few milliseconds after the last tick, so that the next tick sees it newer.
    const auto store = [&](std::initializer_list<double> values) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        size_t i = 0;
        for (double value : values)
            ASSERT_TRUE(StoreValue(cells[i++], value, time));
    };
    store({1, 1, 1, 1});
    DvLayoutTab* tab = Open(Write(QStringLiteral("rows.json"), Layout("0.2", rows)));
    ASSERT_NE(tab, nullptr);
    tab->RefreshData();
    const std::vector<DVGraphOneValue*> values = WidgetsOf<DVGraphOneValue>(tab->GetRootElement());
    ASSERT_EQ(values.size(), 4u);
    const auto geometry = [&](int i) { return dynamic_cast<QWidget*>(values[size_t(i)])->geometry(); };
    const int even = geometry(0).width();

    // The upper row's first value grows past its half: its row gives it the room.
    store({123456789.5, 1, 1, 1});
    tab->RefreshData();
    const QRect grown = geometry(0);
    ASSERT_GT(grown.width(), even) << "the wide value got no room";
    EXPECT_GE(grown.width(), values[0]->GetMinimumWidth());
    const QRect lower = geometry(2);

    // Now it is narrow again while the lower row's first value grows.
    store({1, 1, 123456789.5, 1});
    tab->RefreshData();
    dvtest::SaveArtefact(tab, QStringLiteral("tab-growing-value"));
    EXPECT_GT(geometry(2).width(), lower.width()) << "the lower wide value got no room";
    EXPECT_GE(geometry(2).width(), values[2]->GetMinimumWidth());
    EXPECT_EQ(geometry(0), grown) << "the upper row was placed again";

    // The lower row's two values grow in one tick, the first past its own last width: the row
    // has each of them measured anew and gives both their room.
    const QRect lowerGrown = geometry(2);
    store({1, 1, -123456789.5, 2.5});
    tab->RefreshData();
    dvtest::SaveArtefact(tab, QStringLiteral("tab-growing-twice"));
    EXPECT_GT(geometry(2).width(), lowerGrown.width()) << "the value that grew again got no room";
    EXPECT_GE(geometry(2).width(), values[2]->GetMinimumWidth());
    EXPECT_GE(geometry(3).width(), values[3]->GetMinimumWidth());
    EXPECT_EQ(geometry(0), grown) << "the upper row was placed again";
}
