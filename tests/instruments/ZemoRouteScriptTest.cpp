// Routes written onto an analyser drive that is a folder of the test: the route folder's
// name, the refused names, the script read back byte by byte and as the analyser's project,
// the side file's tables and the write errors of a full drive.
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"

#include "analyser/project/ProjectAnalyser.h"
#include "core/JsonUtils.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/ZemoDrive.h"
#include "tests/instruments/support/ZemoScriptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using zemotest::Record;

namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike here. Callers that care check the size or the folder's entries as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorting by name gives a fixed order whatever the file system returns, so tests can compare whole
// lists. An entry too many fails them just as a missing one does, and a folder that doesn't exist
// yields an empty list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

class ZemoRouteScript : public zemotest::ZemoDriveTest {
protected:
    QString RouteFolder() const { return m_temp.path() + QStringLiteral("/Zemo4route"); }
    // A route of the name with a root item, none of its records read from a drive.
    std::unique_ptr<CZemo4InstrumentRoute> NewRoute(const QString& name) {
        // CreateRouteProject hands back a base class pointer that the caller owns. The downcast
        // relies on m_zemo4 making routes of its own type.
        std::unique_ptr<CZemo4InstrumentRoute> route(
            static_cast<CZemo4InstrumentRoute*>(m_zemo4.CreateRouteProject(name)));
        route->referenceKind = 1;
        route->SetRootItem(std::make_unique<CZemo4RouteItem>(name, nullptr, route.get(), ZEMO_ITEM_ROOT));
        return route;
    }
    // Root, machine 1 with points 2 and 3, each with one measurement (4, 5).
    std::unique_ptr<CZemo4InstrumentRoute> PlantRoute(const QString& name) {
        auto route = NewRoute(name);
        CZemo4RouteItem* root = route->GetRootItem();
        // Record takes the item's number, then its parent's number, with the root as 0. Those
        // numbers must agree with the item tree built by AddChild, since the script and the side
        // file refer to items by number.
        auto* machine = new CZemo4RouteItem(Record(k220::Machine, 1, 0, "Pump P1"), root, route.get(), ZEMO_ITEM_MACHINE);
        root->AddChild(machine, true);
        for (uint32_t point : {2u, 3u}) {
            k220::MeasSetup pointRecord = Record(k220::MeasPoint, point, 1, point == 2 ? "DE" : "NDE");
            pointRecord.positionKey = static_cast<int32_t>(point);
            auto* item = new CZemo4RouteItem(pointRecord, machine, route.get(), ZEMO_ITEM_POINT);
            machine->AddChild(item, true);
            // Adding 2 keeps the numbers unique in the route: point 2 gets measurement 4 and point
            // 3 gets measurement 5.
            item->AddChild(new CZemo4RouteItem(Record(k220::Measurement, point + 2, point, "Velocity"), item,
                                               route.get(), ZEMO_ITEM_MEASUREMENT),
                           true);
        }
        return route;
    }
};

TEST_F(ZemoRouteScript, TheRouteGoesIntoAFolderOfItsNameMadeSafe) {
    auto route = PlantRoute(QStringLiteral("Pump: A/B?"));
    ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    // The colon, slash and question mark each become a blank and the trailing blank is dropped.
    // "Pump:" followed by its own blank therefore gives two blanks, and "A/B?" gives "A B".
    EXPECT_EQ(Entries(RouteFolder()), QStringList({"Pump  A B"}));
    EXPECT_TRUE(QFileInfo::exists(RouteFolder() + QStringLiteral("/Pump  A B/script.orvex")));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_SENT);
    // The project's own folder keeps the name unchanged; a second send asks first all the same,
    // since the folder it writes is there.
    QString projectFolder;
    ASSERT_TRUE(m_zemo4.BuildRouteProjectPath(route.get(), projectFolder));
    EXPECT_EQ(projectFolder, RouteFolder() + QStringLiteral("/Pump: A/B?"));
    EXPECT_TRUE(m_zemo4.RouteExistsOnInstrument(route.get()));
    EXPECT_TRUE(m_zemo4.GetMessages().isEmpty());
}

TEST_F(ZemoRouteScript, NamesThatMakeNoFolderOfTheirOwnAreRefused) {
    // A good route is written first as a witness. The writer empties its target folder, so a name
    // that resolved to the route folder or the drive itself would damage this one.
    auto other = PlantRoute(QStringLiteral("Other"));
    ASSERT_TRUE(m_zemo4.TransferRoute(other.get(), nullptr, 0, 100));
    const QStringList before = Entries(RouteFolder() + QStringLiteral("/Other"));
    // "." would mean the route folder itself and ".." the root of the drive, while the other two
    // leave no usable characters once cleaned.
    for (const QString& name : {QStringLiteral("?*!"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("  ")}) {
        SCOPED_TRACE(name.toStdString());
        m_zemo4.ClearMessages();
        auto route = PlantRoute(name);
        route->SetName(name); // as it came, blanks and all
        EXPECT_FALSE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
        // The message quotes the name as given, not its cleaned form, which could be blank.
        EXPECT_EQ(m_zemo4.GetMessages(), QStringList({QStringLiteral("route ! bad folder name '%1'").arg(name)}));
        EXPECT_EQ(Entries(RouteFolder()), QStringList({"Other"}));
        EXPECT_EQ(Entries(RouteFolder() + QStringLiteral("/Other")), before);
        EXPECT_EQ(Entries(m_temp.path()), QStringList({"Zemo4route"}));
    }
}

TEST_F(ZemoRouteScript, ARouteWithoutItemsIsReadFromTheDriveFirst) {
    m_zemo4.ClearMessages();
    EXPECT_FALSE(m_zemo4.TransferRoute(nullptr, nullptr, 0, 100));
    EXPECT_EQ(m_zemo4.GetMessages(), QStringList({"route == null"}));
    m_zemo4.ClearMessages();
    std::unique_ptr<CInstrumentRoute> route(m_zemo4.CreateRouteProject(QStringLiteral("nowhere")));
    EXPECT_FALSE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    // Two messages in order: the route has no root, so a read from the drive is tried, and that
    // fails because there is no folder "nowhere".
    EXPECT_EQ(m_zemo4.GetMessages(), QStringList({"route ! root (no data cells?)", "route ! readfrom instr"}));

    // Read from the drive, then written again in place.
    ASSERT_TRUE(zemotest::WriteScriptFile(RouteFolder() + QStringLiteral("/onboard"),
                                          {Record(k220::Root, 0, 0, "onboard"), Record(k220::Machine, 1, 0, "M")}));
    m_zemo4.ClearMessages();
    std::unique_ptr<CInstrumentRoute> onboard(m_zemo4.CreateRouteProject(QStringLiteral("onboard")));
    EXPECT_TRUE(m_zemo4.TransferRoute(onboard.get(), nullptr, 0, 100));
    // The missing root is reported even though the transfer succeeds. This message alone is a
    // notice, not a failure.
    EXPECT_EQ(m_zemo4.GetMessages(), QStringList({"route ! root (no data cells?)"}));
    EXPECT_TRUE(QFileInfo::exists(RouteFolder() + QStringLiteral("/onboard/script.orvex")));

    // Detached.
    CZemo4ProInstrument detached;
    // This route has a root, so the refusal comes from the missing connection and not from an
    // attempt to read the items.
    auto lost = NewRoute(QStringLiteral("r"));
    EXPECT_FALSE(detached.TransferRoute(lost.get(), nullptr, 0, 100));
    EXPECT_EQ(detached.GetMessages(), QStringList({"route ! check connection"}));
}

TEST_F(ZemoRouteScript, ARootOnlyRouteIsOneRecordAndTheMarker) {
    auto route = NewRoute(QStringLiteral("Empty"));
    const QString folder = m_temp.file(QStringLiteral("out"));
    // A leftover subfolder in the target must be gone afterwards, which the exact entry list below
    // checks.
    QDir().mkpath(folder + QStringLiteral("/stale"));
    // Calls the writer directly with a folder of its own, bypassing the name cleaning and the
    // status change of TransferRoute. Success is 1 here.
    ASSERT_EQ(WriteRouteScript(&m_zemo4, route.get(), folder, nullptr, 0, 100), 1);
    // With no bearings, paths or limits to store, this route gets no scriptex file.
    EXPECT_EQ(Entries(folder), QStringList({"script", "script.orvex"}));
    const QByteArray script = ReadAll(folder + QStringLiteral("/script"));
    // 8 bytes of header, then 91 bytes for the root's record.
    ASSERT_EQ(script.size(), 8 + 91);
    // The explicit length is needed: without it QByteArray would stop at the first zero and hold
    // one byte.
    EXPECT_EQ(script.left(8), QByteArray("\x05\0\0\0\0\0\0\0", 8));
    // QFileInfo also reports size 0 for a missing file, so it is the entry list above that proves
    // the marker exists.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/script.orvex")).size(), 0);
}

TEST_F(ZemoRouteScript, TheScriptReadsBackAsTheItemsWrittenAndTwiceTheSame) {
    auto route = PlantRoute(QStringLiteral("Plant"));
    ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    const QString folder = RouteFolder() + QStringLiteral("/Plant");
    const QByteArray first = ReadAll(folder + QStringLiteral("/script"));
    ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    // The second transfer replaces the first in the same folder. A time stamp or a leftover in the
    // script would break the byte comparison.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/script")), first);

    k220::ProjectAnalyser project;
    // Open returns 0 on success, unlike the writer's 1.
    ASSERT_EQ(project.Open(RouteFolder(), QStringLiteral("Plant"), false), 0);
    // Root, machine, two points and two measurements.
    ASSERT_EQ(project.nodes.size(), 6u);
    project.Close();
    CZemo4InstrumentRoute readBack(&m_zemo4, QStringLiteral("Plant"), true);
    ASSERT_TRUE(readBack.ReadTree());
    // Item by item, depth-first: the same records.
    std::function<void(const CZemo4RouteItem*, const CZemo4RouteItem*)> same = [&](const CZemo4RouteItem* a,
                                                                                   const CZemo4RouteItem* b) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->Setup().number, b->Setup().number);
        EXPECT_EQ(a->Setup().body.kind, b->Setup().body.kind);
        // Must be fatal, since the loop indexes b by a's child count. The assertion leaves just
        // the current call, so sibling items are still compared.
        ASSERT_EQ(a->GetChildCount(), b->GetChildCount());
        for (size_t i = 0; i < a->GetChildCount(); ++i)
            same(a->ChildItem(i), b->ChildItem(i));
    };
    same(route->GetRootItem(), readBack.GetRootItem());
}

TEST_F(ZemoRouteScript, TheSideFileHoldsBearingsPathsAndLimits) {
    auto route = PlantRoute(QStringLiteral("Side"));
    CZemo4RouteItem* machine = route->GetRootItem()->ChildItem(0);
    BearingRec bearing;
    bearing.Id = 12;
    bearing.Name = QStringLiteral("6205 ž");
    bearing.NB = 9;
    bearing.BD = 7.94;
    bearing.PD = 39.04;
    bearing.Fixed = 0;
    // The same bearing on both points must give one library entry under its id, 12, but a relation
    // for each point.
    for (size_t i = 0; i < 2; ++i)
        machine->ChildItem(i)->ScriptData().bearings[12] = bearing;
    // Given out of order on purpose, so that the sorting shows in the file. They are stored under
    // the machine's number, 1.
    machine->ScriptData().paths = {QStringLiteral("Plant\\Pump P1"), QStringLiteral("A")};
    ZemoRouteLimits& quelm = machine->ChildItem(0)->ChildItem(0)->ScriptData().limits;
    quelm.kind = 3;
    quelm.coefficient = 1.5;
    quelm.alarmIds = {1, 2, 3};
    // Set although this kind doesn't write it: the checks below expect the coefficient but neither
    // unit nor values.
    quelm.values = {9.0};
    ZemoRouteLimits& user = machine->ChildItem(1)->ChildItem(0)->ScriptData().limits;
    user.kind = 4;
    user.values = {1.0, 2.0, 3.0};
    user.alarmIds = {1, 2, 3, 4};
    user.unitId = 7;
    ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    Json::Value side;
    ASSERT_TRUE(ReadJsonFile(RouteFolder() + QStringLiteral("/Side/scriptex"), side));
    const Json::Value& library = side["bearings"]["library"];
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library["12"]["name"].asString(), "6205 ž");
    const double x = 7.94 / 39.04;
    // With 9 balls, x is about 0.2034, so BPFI is 4.5 * 1.2034, about 5.415, and FTF about 0.602.
    // Both are multiples of the shaft speed.
    EXPECT_NEAR(library["12"]["BPFI"].asDouble(), 4.5 * (1 + x), 1e-12);
    EXPECT_NEAR(library["12"]["FTF"].asDouble(), (1 + x) / 2, 1e-12);
    EXPECT_EQ(side["bearings"]["relations"]["2"][0].asUInt(), 12u);
    EXPECT_EQ(side["bearings"]["relations"]["3"][0].asUInt(), 12u);
    ASSERT_EQ(side["orvex_paths"]["1"].size(), 2u);
    EXPECT_EQ(side["orvex_paths"]["1"][0].asString(), "A"); // sorted by text
    const Json::Value& q = side["limits"]["4"];
    EXPECT_EQ(q["type"].asString(), "quelm");
    EXPECT_EQ(q["coef"].asDouble(), 1.5);
    EXPECT_FALSE(q.isMember("lim_unit"));
    EXPECT_FALSE(q.isMember("lim_vals"));
    const Json::Value& u = side["limits"]["5"];
    EXPECT_EQ(u["type"].asString(), "user");
    EXPECT_EQ(u["lim_unit"]["id"].asInt(), 7);
    EXPECT_EQ(u["alarm_ids"].size(), 4u);
    EXPECT_EQ(u["lim_vals"][2].asDouble(), 3.0);
    // This member sits among the measurement numbers, so code that walks the limits can't take
    // every key for a number.
    EXPECT_TRUE(side["limits"].isMember("alarms"));
}

TEST_F(ZemoRouteScript, AWriteErrorLeavesNoFinishedRoute) {
    auto route = PlantRoute(QStringLiteral("Full"));
    // Numbers 10 to 29 stay clear of the 1 to 5 in use. At the 91 bytes measured for a root
    // record, 26 records plus the header would come to 2374 bytes, above the 2000 allowed below.
    for (int i = 0; i < 20; ++i) {
        CZemo4RouteItem* machine = route->GetRootItem()->ChildItem(0);
        machine->AddChild(new CZemo4RouteItem(Record(k220::Measurement, 10 + i, 1, "v"), machine, route.get(),
                                              ZEMO_ITEM_MEASUREMENT),
                          true);
    }
    m_zemo4.ClearMessages();
    const QString folder = RouteFolder() + QStringLiteral("/Full");
    {
        // The limit applies per file, and the block lifts it before the checks run.
        testsupport::ScopedFileSizeLimit limit(2000);
        EXPECT_FALSE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    }
    EXPECT_EQ(m_zemo4.GetMessages(),
              QStringList({QStringLiteral("route ! write error\r\n%1/script").arg(folder)}));
    // The marker stands for a complete route, so it must not appear after a failed write.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
}

TEST_F(ZemoRouteScript, ASideFileTheDriveDoesNotTakeFailsTheRoute) {
    auto route = PlantRoute(QStringLiteral("Side"));
    // Paths long enough to make the side file the largest file of the route.
    route->GetRootItem()->ChildItem(0)->ScriptData().paths = {QString(6000, u'p')};
    route->SetStatus(PROJECT_STATUS_NEW);
    const QString folder = RouteFolder() + QStringLiteral("/Side");
    // An unrestricted transfer first, to measure both files and to leave a finished route in the
    // folder.
    ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    const qint64 script = QFileInfo(folder + QStringLiteral("/script")).size();
    const qint64 side = QFileInfo(folder + QStringLiteral("/scriptex")).size();
    // Leaves room for a limit between the two sizes: 256 bytes above the script and more than 256
    // below the side file.
    ASSERT_LT(script + 512, side);

    // The first transfer set the status to sent. Without this reset the check after the failure
    // could not show that it stays unchanged.
    route->SetStatus(PROJECT_STATUS_NEW);
    m_zemo4.ClearMessages();
    {
        testsupport::ScopedFileSizeLimit limit(static_cast<rlim_t>(script + 256));
        EXPECT_FALSE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    }
    // Naming scriptex shows that the script itself was written and the side file alone failed.
    EXPECT_EQ(m_zemo4.GetMessages(),
              QStringList({QStringLiteral("route ! write error\r\n%1/scriptex").arg(folder)}));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
    // The marker left by the first transfer must be gone too, or the folder would pass for a
    // finished route.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));

    m_zemo4.ClearMessages();
    // The same route object can be sent again after the failure, and the side file regains its
    // full size.
    EXPECT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_SENT);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/scriptex")).size(), side);
    EXPECT_TRUE(m_zemo4.GetMessages().isEmpty());
}

} // namespace
