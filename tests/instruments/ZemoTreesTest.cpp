// The items of analyser projects and the trees read from project folders of a drive that is a
// folder of the test: insertion order, names, the measured-data answers and the data buffers;
// the route, run-up, balancing and recorder trees with their errors.
#include "instruments/analysers/project/ZemoProjects.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "core/texts/StrInstr.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/ChildTestRun.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/ZemoDrive.h"
#include "tests/instruments/support/ZemoScriptFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using zemotest::Record;

namespace {

using zemotest::Touch;

// Projects here are plain folders under the test's temporary folder, so a test shapes a tree by
// writing script records and data files before it calls ReadTree. Items built directly need a
// project object too, because the project's status takes part in their answers about measured
// data.
class ZemoTrees : public zemotest::ZemoDriveTest {
protected:
    // Only composes the path and creates nothing; a test that needs an empty project folder makes
    // it with mkpath.
    QString RouteFolder(const QString& name) const {
        return m_temp.path() + QStringLiteral("/Zemo4route/") + name;
    }
    // Names in child order.
    static QStringList ChildNames(const I_TreeItem* item) {
        QStringList names;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            names << item->GetChild(i)->GetName();
        return names;
    }
    // The flags land in measOption, and their two low bits steer HasMeasuredData: with 3 the
    // project status decides, with 1 a data file must exist, and with 0 the bits give no yes, so
    // only a stored data file can.
    static k220::MeasSetup Measured(uint32_t number, uint32_t parent, uint8_t flags) {
        k220::MeasSetup setup = Record(k220::Measurement, number, parent, "m");
        setup.body.measurement.measOption = flags;
        return setup;
    }
};

TEST_F(ZemoTrees, ChildrenGoInByTreePositionOrSortPosition) {
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), false);
    // Each item gets number 1 and parent 0, so only the sort id and the link can set the order
    // that the test sees.
    auto make = [&](const char* name, int32_t sort, I_TreeItem* link) {
        auto* item = new CZemo4RouteItem(Record(k220::Machine, 1, 0, name), nullptr, &route, ZEMO_ITEM_READ);
        item->SetSortId(sort);
        item->SetLink(link);
        return item;
    };
    // Sort positions alone: an equal one goes after.
    CZemo4RouteItem byPosition(QStringLiteral("root"), nullptr, &route, ZEMO_ITEM_ROOT);
    // Traced: b (2) stands alone, a (1) goes in front of it, and b2 (2) meets the equal b and
    // lands behind it.
    byPosition.AddChild(make("b", 2, nullptr), true);
    byPosition.AddChild(make("a", 1, nullptr), true);
    byPosition.AddChild(make("b2", 2, nullptr), true);
    EXPECT_EQ(ChildNames(&byPosition), QStringList({"a", "b", "b2"}));
    EXPECT_EQ(byPosition.GetChild(0)->GetAuxIntA(), 0); // built without a parent
    // A linked child among children that cannot be compared by tree position: before the
    // first whose sort position is not lower.
    I_TreeItem link;
    CZemo4RouteItem linked(QStringLiteral("root"), nullptr, &route, ZEMO_ITEM_ROOT);
    linked.AddChild(make("a", 1, nullptr), true);
    linked.AddChild(make("b", 2, nullptr), true);
    // The new item's 2 equals the 2 of b, and it lands in front of b. This is the reverse of the
    // equal case above, where the second argument is true and the later item goes behind.
    linked.AddChild(make("new", 2, &link), false);
    EXPECT_EQ(ChildNames(&linked), QStringList({"a", "new", "b"}));

    // Three children have indexes 0 to 2, so index 3 is the first one past the end and gives null.
    EXPECT_EQ(linked.GetChild(3), nullptr);
    // Removing an item that is no child must report false and leave the list as it was; the count
    // check after it would show a wrong child being dropped.
    CZemo4RouteItem stranger(QStringLiteral("x"), nullptr, &route, ZEMO_ITEM_ROOT);
    EXPECT_FALSE(linked.RemoveChild(&stranger));
    EXPECT_EQ(linked.GetChildCount(), 3u);
    EXPECT_TRUE(linked.RemoveChild(linked.GetChild(1)));
    EXPECT_EQ(ChildNames(&linked), QStringList({"a", "b"}));
}

// The limit counts encoded bytes, not characters. Sixty one-byte letters keep 49 bytes, while
// thirty two-byte characters keep 48, because a 49th byte would be half a character.
TEST_F(ZemoTrees, NamesAreCutToWholeCharactersOf49Bytes) {
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), false);
    const struct {
        QString name;
        QString kept;
    } cases[] = {
        {QString(60, u'x'), QString(49, u'x')},
        // 30 two-byte characters: 24 whole ones fit, the 25th would be cut apart.
        {QString(30, QChar(0x010D)), QString(24, QChar(0x010D))},
        {QStringLiteral("Pump 1"), QStringLiteral("Pump 1")},
    };
    for (const auto& c : cases) {
        CZemo4RouteItem item(c.name, nullptr, &route, ZEMO_ITEM_ROOT);
        EXPECT_EQ(item.GetName(), c.kept);
        // Code page 65001 is UTF-8, the encoding in which the byte limit is counted.
        EXPECT_EQ(item.Setup().codePage, 65001u);
        // strlen runs to the terminator, so this also depends on the stored name being closed
        // within its field.
        EXPECT_LE(std::strlen(item.Setup().name), 49u);
    }
}

TEST_F(ZemoTrees, MeasuredDataOfMeasurementsAndGroups) {
    QDir().mkpath(RouteFolder(QStringLiteral("r")));
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), false);
    // A new route: no answer is kept.
    CZemo4RouteItem measured(Measured(1, 0, 3), nullptr, &route, ZEMO_ITEM_READ);
    // Asked twice on purpose: a no given while the project is new must not be remembered, or the
    // yes after the status change below could never come.
    EXPECT_FALSE(measured.HasMeasuredData());
    EXPECT_FALSE(measured.HasMeasuredData());
    route.SetStatus(5);
    EXPECT_TRUE(measured.HasMeasuredData());
    route.SetStatus(PROJECT_STATUS_NEW);
    EXPECT_TRUE(measured.HasMeasuredData()); // kept once known

    // A group asks its children again until one has data.
    route.SetStatus(5);
    // The group itself has no measurement flags, so its answer can come only from its children.
    // The first child has flags 0 and gives no; the second has flags 3 and turns the same group
    // object to yes, which shows that the earlier no was not kept.
    CZemo4RouteItem group(Record(k220::MeasPoint, 2, 0, "p"), nullptr, &route, ZEMO_ITEM_READ);
    group.AddChild(new CZemo4RouteItem(Measured(3, 2, 0), &group, &route, ZEMO_ITEM_READ), true);
    EXPECT_FALSE(group.HasMeasuredData());
    group.AddChild(new CZemo4RouteItem(Measured(4, 2, 3), &group, &route, ZEMO_ITEM_READ), true);
    EXPECT_TRUE(group.HasMeasuredData());

    // Bit 0 without bit 1: the data files the last tree read listed, not the drive of now.
    ASSERT_TRUE(
        zemotest::WriteScriptFile(RouteFolder(QStringLiteral("r")),
                                  {Record(k220::Root, 0, 0, "r"), Measured(5, 0, 1), Measured(6, 0, 1)}));
    // The file belongs to measurement 5 by its name: the number is padded to five digits.
    Touch(RouteFolder(QStringLiteral("r/data/Data_00005.bin")));
    ASSERT_TRUE(route.ReadTree());
    // Created after ReadTree, so the list taken by that read holds file 5 alone. Measurement 6
    // therefore still answers no, although its file is on the drive by now.
    Touch(RouteFolder(QStringLiteral("r/data/Data_00006.bin")));
    CZemo4RouteItem* root = route.GetRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 2u);
    EXPECT_TRUE(root->ChildItem(0)->HasMeasuredData());
    EXPECT_FALSE(root->ChildItem(1)->HasMeasuredData());

    // A run-up item lists no data files.
    CZemo4InstrumentRunup runup(&m_zemo4, QStringLiteral("u"));
    runup.SetStatus(5);
    // The same record, number 5 with flags 1, answered yes in the route above. Here it answers no
    // even with status 5, so the project type makes the difference.
    CZemo4RunupItem runupItem(Measured(5, 0, 1), nullptr, &runup, QStringLiteral("s"), Measured(5, 0, 1));
    EXPECT_FALSE(runupItem.HasMeasuredData());
}

// "RouteFixFlags" is read once in a run, so its on state is seen in a child process of this
// program, with its own settings file.
constexpr char kRouteFixChild[] = "ORVEX_TEST_ROUTE_FIX_CHILD";

// The parent half only starts the child and looks at how it ended. The environment variable tells
// the two processes apart, and each half skips itself in the wrong one.
TEST(ZemoRouteFix, OnItLooksAtTheDataFolderOfNow) {
    if (qEnvironmentVariableIsSet(kRouteFixChild))
        GTEST_SKIP() << "this is the child";
    // Starts as a crash, so a status that the helper never fills in cannot pass for a normal end.
    QProcess::ExitStatus status = QProcess::CrashExit;
    // A fatal failure inside a helper function only leaves that helper; this wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(testsupport::RunTestInChild(QStringLiteral("ZemoRouteFixChild.*"), kRouteFixChild,
                                                        {}, 120000, &status));
    EXPECT_EQ(status, QProcess::NormalExit);
}

class ZemoRouteFixChild : public ZemoTrees {
protected:
    // The order matters: the setting has to be in the file and loaded before any route item asks
    // for it, since it is read once per run. A skip in SetUp also keeps the test body from
    // running, so the parent process never writes the setting.
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kRouteFixChild))
            GTEST_SKIP() << "runs in the child process";
        const QString ini = g_UserGlobalSettings.GetFilePath();
        // WritePrivateProfileString needs a folder to write into, and the settings file of the
        // child may not have one yet.
        QDir().mkpath(QFileInfo(ini).path());
        ASSERT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("Other_v2"), QStringLiteral("RouteFixFlags"), QStringLiteral("1"), ini));
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ZemoTrees::SetUp();
    }
};

// Counterpart of the flags 1 case in the ordinary fixture: file 6 again appears after ReadTree,
// but now it counts. Measurement 7 never gets a file and shows that the setting does not simply
// turn each answer into yes.
TEST_F(ZemoRouteFixChild, ADataFileAddedAfterTheTreeWasReadCounts) {
    QDir().mkpath(RouteFolder(QStringLiteral("r")));
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), false);
    route.SetStatus(5);
    ASSERT_TRUE(zemotest::WriteScriptFile(
        RouteFolder(QStringLiteral("r")),
        {Record(k220::Root, 0, 0, "r"), Measured(5, 0, 1), Measured(6, 0, 1), Measured(7, 0, 1)}));
    Touch(RouteFolder(QStringLiteral("r/Data/Data_00005.bin")));
    ASSERT_TRUE(route.ReadTree());
    Touch(RouteFolder(QStringLiteral("r/Data/Data_00006.bin")));
    CZemo4RouteItem* root = route.GetRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 3u);
    EXPECT_TRUE(root->ChildItem(0)->HasMeasuredData());
    EXPECT_TRUE(root->ChildItem(1)->HasMeasuredData());
    EXPECT_FALSE(root->ChildItem(2)->HasMeasuredData());
    // The stored 1 is a one-time repair: cleared in the file at its read, kept for the run.
    EXPECT_EQ(platform::GetPrivateProfileInt(QStringLiteral("Other_v2"), QStringLiteral("RouteFixFlags"), -1,
                                             g_UserGlobalSettings.GetFilePath()),
              0);
    EXPECT_TRUE(g_UserGlobalSettings.TakeRouteFixFlags());
}

TEST_F(ZemoTrees, DataBuffersOfMeasurements) {
    const QString folder = RouteFolder(QStringLiteral("r"));
    const QString data = folder + QStringLiteral("/Data");
    QDir().mkpath(data);
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), false);
    route.SetStatus(5);
    // Flags 0 keep the option bits out of the answer, so a yes further down must come from the
    // data file.
    k220::MeasSetup setup = Measured(7, 0, 0);
    {
        // The writer lives in its own block and is gone before the item opens the file, so the
        // item reads what was stored and shares no buffer with the writer.
        std::unique_ptr<k220::DataBuffer> writer(k220::CreateDataBufferForSetup(&setup, nullptr));
        ASSERT_NE(writer, nullptr);
        k220::DataHeader header;
        k220::InitDataHeader(header);
        // The file number repeats the number of the measurement; the item below is built from the
        // same setup and finds its file by it.
        header.fileNumber = 7;
        header.sampleCount = 1;
        header.speed = 25.0;
        ASSERT_TRUE(writer->AddRecord(header, true, true));
        ASSERT_TRUE(writer->SaveToFolder(data, FILETIME{1000, 30000000}, folder));
    }
    CZemo4RouteItem item(setup, nullptr, &route, ZEMO_ITEM_READ);
    // LoadDataBuffer hands over a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<k220::DataBuffer> buffer(item.LoadDataBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->RecordCount(), 1u);
    EXPECT_TRUE(item.HasMeasuredData());

    // With the data folder present but no file for number 8, the result is an empty buffer and not
    // null. Callers have to tell three cases apart: records, no records, and no buffer.
    CZemo4RouteItem missing(Measured(8, 0, 0), nullptr, &route, ZEMO_ITEM_READ);
    buffer.reset(missing.LoadDataBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->RecordCount(), 0u);
    EXPECT_FALSE(missing.HasMeasuredData());
    // A machine is not a measurement, so it has no buffer of its own and gives null even while the
    // data folder exists.
    CZemo4RouteItem machine(Record(k220::Machine, 9, 0, "m"), nullptr, &route, ZEMO_ITEM_READ);
    EXPECT_EQ(machine.LoadDataBuffer(), nullptr);

    // The data folder gone (the drive pulled during a read): no buffer at all, whether the file
    // was there or not.
    ASSERT_TRUE(QDir(data).removeRecursively());
    EXPECT_EQ(item.LoadDataBuffer(), nullptr);
    EXPECT_EQ(missing.LoadDataBuffer(), nullptr);
    // A fresh item is needed because the first one has already answered yes, and a yes is kept.
    // Only an item that was never asked can show the state after the folder is gone.
    CZemo4RouteItem again(setup, nullptr, &route, ZEMO_ITEM_READ);
    EXPECT_FALSE(again.HasMeasuredData());
}

TEST_F(ZemoTrees, RouteTreesBreadthFirstWithTheirErrors) {
    const QString folder = RouteFolder(QStringLiteral("r"));
    // Stored depth-first; the tree takes its records breadth-first, each under its parent.
    ASSERT_TRUE(zemotest::WriteScriptFile(
        folder,
        {Record(k220::Root, 0, 0, ""), Record(k220::Machine, 1, 0, "M1"), Record(k220::MeasPoint, 2, 1, "P1"),
         Measured(3, 2, 0), Record(k220::Machine, 4, 0, ""), Record(k220::MeasPoint, 9, 4, "P2")}));
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), true);
    ASSERT_TRUE(route.ReadTree());
    EXPECT_EQ(route.GetErrorText(), QStringLiteral("noerr"));
    // The next id is one above the highest number in the script, here 9, and not the count of
    // records, which is 6. Gaps in the numbering are not filled.
    EXPECT_EQ(route.GetNextItemId(), 10);
    CZemo4RouteItem* root = route.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), QStringLiteral("r")); // only the first record takes the project's name
    EXPECT_EQ(ChildNames(root), QStringList({"M1", ""}));
    EXPECT_EQ(ChildNames(root->GetChild(0)), QStringList({"P1"}));
    EXPECT_EQ(root->GetChild(0)->GetChild(0)->GetChild(0)->GetAuxIntA(), 3);
    EXPECT_EQ(ChildNames(root->GetChild(1)), QStringList({"P2"}));

    // Two points of one number: the walk lists the measurement under each, and both items of it
    // are whole.
    ASSERT_TRUE(zemotest::WriteScriptFile(RouteFolder(QStringLiteral("twice")),
                                          {Record(k220::Root, 0, 0, ""), Record(k220::Machine, 1, 0, "M1"),
                                           Record(k220::MeasPoint, 2, 1, "P1"),
                                           Record(k220::MeasPoint, 2, 1, "P2"), Measured(3, 2, 0)}));
    CZemo4InstrumentRoute twice(&m_zemo4, QStringLiteral("twice"), true);
    ASSERT_TRUE(twice.ReadTree());
    ASSERT_NE(twice.GetRootItem(), nullptr);
    const CZemo4RouteItem* machine = twice.GetRootItem()->ChildItem(0);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(ChildNames(machine), QStringList({"P1", "P2"}));
    size_t measurements = 0;
    for (uint64_t p = 0; p < machine->GetChildCount(); ++p) {
        for (uint64_t m = 0; m < machine->GetChild(p)->GetChildCount(); ++m) {
            // GetChild returns the general tree item, while Setup belongs to the route item, so
            // the cast is needed to look at the record itself.
            const auto* item = static_cast<const CZemo4RouteItem*>(machine->GetChild(p)->GetChild(m));
            EXPECT_EQ(item->Setup().number, 3u);
            EXPECT_EQ(item->Setup().body.kind, uint32_t(k220::Measurement));
            ++measurements;
        }
    }
    EXPECT_EQ(measurements, 2u);

    // An empty project: success without a root, next id 1.
    ASSERT_TRUE(zemotest::WriteScriptFile(RouteFolder(QStringLiteral("empty")), {}));
    CZemo4InstrumentRoute empty(&m_zemo4, QStringLiteral("empty"), true);
    EXPECT_TRUE(empty.ReadTree());
    EXPECT_EQ(empty.GetRootItem(), nullptr);
    EXPECT_EQ(empty.GetNextItemId(), 1);

    // Each case is a project folder with the listed files, the error text and the status that
    // ReadTree must leave. In the first, script.error decides although script.zemo4 is there too.
    const struct {
        const char* name;
        std::vector<const char*> files;
        QString error;
        int state;
    } failures[] = {
        {"damaged",
         {"script.error", "script.zemo4"},
         QStringLiteral("err-script : '%1/script.error'").arg(RouteFolder(QStringLiteral("damaged"))),
         3},
        {"exported", {"script.zemo4"}, QStringLiteral("Not exported"), 2},
        {"no script",
         {"other"},
         QStringLiteral("err-open : 26 - '%1/Zemo4route-no script'").arg(m_temp.path()),
         3},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        // The files are only touched, not written by WriteScriptFile. That is why script.zemo4
        // gives an error here, while the script with an empty record list above reads as success.
        for (const char* file : c.files)
            Touch(RouteFolder(QString::fromUtf8(c.name)) + u'/' + QString::fromUtf8(file));
        CZemo4InstrumentRoute failing(&m_zemo4, QString::fromUtf8(c.name), false);
        EXPECT_FALSE(failing.ReadTree());
        EXPECT_EQ(failing.GetErrorText(), c.error);
        EXPECT_EQ(failing.GetStatus(), c.state);
    }
    // Detached: the kind folder is missing.
    CZemo4ProInstrument detached;
    CZemo4InstrumentRoute lost(&detached, QStringLiteral("r"), false);
    EXPECT_FALSE(lost.ReadTree());
    EXPECT_EQ(lost.GetErrorText(), QStringLiteral("err-gps : ''"));
    EXPECT_EQ(lost.GetStatus(), 3);
}

TEST_F(ZemoTrees, RunupBalancingAndRecorderTrees) {
    const QString runup = m_temp.path() + QStringLiteral("/Zemo4runup/u");
    // This folder differs from the next one only in case, so the test needs a file system that
    // keeps the two apart. Its root is called skip, and that name must not turn up among the
    // children below.
    ASSERT_TRUE(
        zemotest::WriteScriptFile(runup + QStringLiteral("/records"), {Record(k220::Root, 0, 0, "skip")}));
    // The root record has no name, so the child takes the name of its folder, Records; the root in
    // the folder named second brings its own name, S.
    ASSERT_TRUE(zemotest::WriteScriptFile(runup + QStringLiteral("/Records"),
                                          {Record(k220::Root, 0, 0, ""), Record(k220::Machine, 1, 0, "M"),
                                           Record(k220::MeasPoint, 2, 1, "P")}));
    // A point whose parent is not among the records read before hangs under the run-up root.
    ASSERT_TRUE(zemotest::WriteScriptFile(runup + QStringLiteral("/second"),
                                          {Record(k220::Root, 5, 77, "S"), Record(k220::Machine, 6, 5, "")}));
    // A subfolder without a script is passed over and does not make the read fail.
    QDir().mkpath(runup + QStringLiteral("/not a project"));
    CZemo4InstrumentRunup project(&m_zemo4, QStringLiteral("u"));
    ASSERT_TRUE(project.ReadTree());
    CZemo4RouteItem* root = project.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), QStringLiteral("u"));
    QStringList top = ChildNames(root);
    // Sorted first, so the check does not depend on the order in which the subfolders were listed.
    top.sort();
    EXPECT_EQ(top, QStringList({"Records", "S"}));
    for (uint64_t i = 0; i < root->GetChildCount(); ++i) {
        auto* sub = static_cast<CZemo4RunupItem*>(root->GetChild(i));
        if (sub->GetName() == QStringLiteral("Records")) {
            EXPECT_EQ(sub->GetSubFolder(), QStringLiteral("Records"));
            EXPECT_EQ(ChildNames(sub), QStringList({"M"}));
        } else {
            EXPECT_EQ(ChildNames(sub), QStringList({""})); // later records keep empty names
        }
    }

    Touch(m_temp.path() + QStringLiteral("/Zemo4balancer/rotor.bal"));
    // Both project types share one tree base, so one loop can check them. Their trees have a fixed
    // shape, a root with a set title and a single item named after the project, and come from no
    // script.
    const struct {
        std::unique_ptr<CZemo4InstrumentTreeProject<CInstrumentProject>> project;
        QString rootName;
        int32_t role;
    } fixed[] = {
        {std::make_unique<CZemo4InstrumentBalancing>(&m_zemo4, QStringLiteral("rotor.bal")),
         g_strInstr.Balancer, ZEMO_ITEM_BALANCING},
        {std::make_unique<CZemo4InstrumentRecord>(&m_zemo4, QStringLiteral("rec")), g_strInstr.Recorder,
         ZEMO_ITEM_RECORDING},
    };
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.rootName.toStdString());
        ASSERT_TRUE(c.project->ReadTree());
        CZemo4RouteItem* fixedRoot = c.project->GetRootItem();
        ASSERT_NE(fixedRoot, nullptr);
        EXPECT_EQ(fixedRoot->GetName(), c.rootName);
        EXPECT_EQ(fixedRoot->GetAuxIntB(), 1);
        ASSERT_EQ(fixedRoot->GetChildCount(), 1u);
        CZemo4RouteItem* item = fixedRoot->ChildItem(0);
        EXPECT_EQ(item->GetName(), c.project->GetName());
        EXPECT_EQ(item->GetRole(), c.role);
        // True without any measurement record or flags behind it, unlike the route items.
        EXPECT_TRUE(item->HasMeasuredData());
    }
    // The balancing file is no folder: no data folder, no buffer, yet data.
    CZemo4RouteItem* balancing = fixed[0].project->GetRootItem()->ChildItem(0);
    QString dataFolder;
    EXPECT_FALSE(balancing->GetItemDataFolder(dataFolder));
    EXPECT_EQ(balancing->LoadDataBuffer(), nullptr);
}

// A content window that records the rows it is given.
class ZemoTreesRecordingTreeWindow : public IProjectContentWindow {
public:
    explicit ZemoTreesRecordingTreeWindow(QStringList& rows) : m_rows(rows) {}
    void AddTopRow(I_TreeItem* item) override { m_rows << QStringLiteral("row ") + item->GetName(); }
    void AddItemSubtree(I_TreeItem* item) override { m_rows << QStringLiteral("subtree ") + item->GetName(); }
    bool StoreItemsToTree(ITreeWindowSink*, I_DB_TreeItem*, int) override { return false; }

private:
    QStringList& m_rows;
};

TEST_F(ZemoTrees, TheContentWindowShowsTheTreeReadOnce) {
    QStringList rows;
    int made = 0;
    // The factory is registered globally under the window class name and captures locals of this
    // test by reference, so it has to be replaced before they go out of scope.
    SetProjectContentWindowFactory(QString::fromLatin1(kZemoContentWindowClass),
                                   [&](CInstrumentProject&, QObject*) {
                                       ++made;
                                       return std::make_unique<ZemoTreesRecordingTreeWindow>(rows);
                                   });
    ASSERT_TRUE(
        zemotest::WriteScriptFile(RouteFolder(QStringLiteral("r")),
                                  {Record(k220::Root, 0, 0, "R"), Record(k220::Machine, 1, 0, "M1"),
                                   Record(k220::Machine, 2, 0, "M2"), Record(k220::MeasPoint, 3, 1, "P")}));
    CZemo4InstrumentRoute route(&m_zemo4, QStringLiteral("r"), true);
    // ReadTree is not called in this test: with status 4, CreateContentWindow reads the tree
    // itself.
    ASSERT_EQ(route.GetStatus(), 4);
    EXPECT_TRUE(route.CreateContentWindow(nullptr));
    // The second call must reuse the window: made stays 1, and the rows are not added again.
    EXPECT_TRUE(route.CreateContentWindow(nullptr));
    EXPECT_EQ(made, 1);
    // Only the root and its direct children are handed over. P sits below M1 and gets no entry of
    // its own, as it belongs to that subtree.
    EXPECT_EQ(rows, QStringList({"row R", "subtree M1", "subtree M2"}));
    EXPECT_EQ(route.GetRootItem()->GetAuxIntB(), 1);

    // New or in error: the tree the project has, nothing read.
    for (int state : {int(PROJECT_STATUS_NEW), 3}) {
        // The list is shared by the windows of all rounds, so it is emptied before each check that
        // nothing was added.
        rows.clear();
        CZemo4InstrumentRoute other(&m_zemo4, QStringLiteral("r"), false);
        other.SetStatus(state);
        EXPECT_TRUE(other.CreateContentWindow(nullptr));
        EXPECT_EQ(other.GetRootItem(), nullptr);
        EXPECT_TRUE(rows.isEmpty());
    }
    // An empty factory takes the registration back, which also sets up the last check: without a
    // factory there is no window, and the call reports false.
    SetProjectContentWindowFactory(QString::fromLatin1(kZemoContentWindowClass), {});
    CZemo4InstrumentRoute without(&m_zemo4, QStringLiteral("r"), true);
    EXPECT_FALSE(without.CreateContentWindow(nullptr));
}

} // namespace
