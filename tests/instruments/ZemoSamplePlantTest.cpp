// The sample plant's weekly pump route written for the Zemo4 Pro, on a copy of the database
// the build made, and read back as the analyser reads it.
#include "instruments/analysers/project/ZemoProjects.h"

#include "analyser/project/ProjectAnalyser.h"
#include "core/JsonUtils.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/SamplePlant.h"
#include "tests/instruments/support/ZemoDrive.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// Transfers the weekly route to the analyser's drive and checks what arrived there against the
// route object and the database. The tree comes back through ProjectAnalyser and is walked in step
// with the items of the route in memory, so that route has to stay alive until the comparison
// ends. The same pass gathers measurement numbers, which later serve as keys into the limits of
// the scriptex file. Bearings, limits and alarm levels are then checked in that JSON. The transfer
// has to succeed before either the project or the JSON is opened.
QString NameOf(const k220::MeasSetup& setup) {
    return QString::fromUtf8(setup.name);
}

class ZemoSamplePlant : public zemotest::ZemoDriveTest {};

TEST_F(ZemoSamplePlant, TheWeeklyPumpRouteReadsBackAsThePumpsTree) {
    sampletest::SamplePlant sample(m_temp.path());
    CRoute* weekly = sample.Weekly();
    ASSERT_NE(weekly, nullptr);

    // The setting is global to the process, so the old value goes back straight after AddRoute. No
    // assertion stands in between, since a failing one would return early and leave 1 behind for
    // later tests.
    const int32_t limitsBefore = g_UserGlobalSettings.RouteLimits;
    g_UserGlobalSettings.RouteLimits = 1;
    std::unique_ptr<CInstrumentRoute> made(m_zemo4.CreateRouteProject(QStringLiteral("Pump station weekly")));
    made->referenceKind = 1;
    made->AddRoute(weekly);
    g_UserGlobalSettings.RouteLimits = limitsBefore;
    ASSERT_TRUE(m_zemo4.TransferRoute(made.get(), nullptr, 0, 100)) << m_zemo4.GetMessageLines().toStdString();

    k220::ProjectAnalyser project;
    ASSERT_EQ(project.Open(m_temp.path() + QStringLiteral("/Zemo4route"), QStringLiteral("Pump station weekly"), false),
              0);
    // The analyser's tree is the route's, item by item.
    std::function<void(const CZemo4RouteItem*, const k220::MeasSetup*)> same = [&](const CZemo4RouteItem* item,
                                                                                   const k220::MeasSetup* node) {
        // A fatal failure inside the lambda returns from this call alone, so the siblings of a bad
        // node are still compared.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(NameOf(*node), item->GetName());
        EXPECT_EQ(node->body.kind, item->Setup().body.kind);
        const std::vector<k220::MeasSetup*> children = project.GetChildren(node->number);
        // The equal counts also guard the loop below, which uses one index for both child lists.
        ASSERT_EQ(children.size(), item->GetChildCount()) << item->GetName().toStdString();
        for (size_t i = 0; i < children.size(); ++i)
            same(item->ChildItem(i), children[i]);
    };
    auto* route = static_cast<CZemo4InstrumentRoute*>(made.get());
    same(route->GetRootItem(), project.GetRoot());
    EXPECT_EQ(NameOf(*project.GetRoot()), QStringLiteral("Pump station weekly 'Sample'"));
    QStringList machines;
    std::map<uint32_t, QString> measurementNames;
    for (const k220::MeasSetup* machine : project.GetChildren(project.GetRoot()->number)) {
        // Keeps the part after the last slash: "Hall/Pump P1" would give "Pump P1", and a name
        // without a slash stays whole.
        machines << NameOf(*machine).section(u'/', -1);
        for (const k220::MeasSetup* point : project.GetChildren(machine->number)) {
            EXPECT_EQ(point->body.kind, uint32_t(k220::MeasPoint));
            for (const k220::MeasSetup* measurement : project.GetChildren(point->number))
                measurementNames[measurement->number] = NameOf(*measurement);
        }
    }
    EXPECT_EQ(machines, QStringList({"Pump P1", "Pump P2"}));
    project.Close();

    Json::Value side;
    ASSERT_TRUE(ReadJsonFile(m_temp.path() + QStringLiteral("/Zemo4route/Pump station weekly/scriptex"), side));
    // A missing library reads as a null value without members, which leaves this set empty and
    // fails the comparison below.
    std::set<std::string> bearingNames;
    for (const std::string& key : side["bearings"]["library"].getMemberNames())
        bearingNames.insert(side["bearings"]["library"][key]["name"].asString());
    EXPECT_EQ(bearingNames, std::set<std::string>({"Motor bearing 62-series", "Pump bearing 63-series"}));
    // The relations hold library keys as numbers while the library's members are named by text,
    // hence the conversion before the lookup.
    for (const std::string& id : side["bearings"]["relations"].getMemberNames())
        for (const Json::Value& key : side["bearings"]["relations"][id])
            EXPECT_TRUE(side["bearings"]["library"].isMember(std::to_string(key.asUInt())));
    int isoRecords = 0;
    for (const auto& [id, name] : measurementNames) {
        if (name != QStringLiteral("Overall velocity"))
            continue;
        // An id without limits gives a null record whose type reads as an empty string, so the
        // next test passes over it.
        const Json::Value& record = side["limits"][std::to_string(id)];
        if (record["type"].asString() != "iso10816")
            continue;
        ++isoRecords;
        // The pumps' group, Group 3: pumps with a separate driver.
        EXPECT_EQ(record["mach_grp"].asInt(), 3);
        EXPECT_EQ(record["mach_fnd"].asString(), "rigid");
        EXPECT_FALSE(record["lim_vals"].empty());
    }
    // The loop skips whatever is not an ISO record, so without this count it would also pass with
    // no such record at all.
    EXPECT_GT(isoRecords, 0);
    // The database's levels, their colours as "#RRGGBB".
    const std::vector<SeverityRec> levels = sample.Db()->GetSeverityLevels();
    const Json::Value& alarms = side["limits"]["alarms"];
    // The loop indexes both lists together, so the sizes must agree first. The alarms have to keep
    // the order in which the database returns its levels.
    ASSERT_EQ(alarms.size(), levels.size());
    for (Json::ArrayIndex i = 0; i < alarms.size(); ++i) {
        EXPECT_EQ(alarms[i]["id"].asInt(), levels[i].Id);
        EXPECT_EQ(alarms[i]["name"].asString(), levels[i].Name.toStdString());
        // Six digits with leading zeros: a colour value of 0xFF00 is expected as "#00FF00".
        EXPECT_EQ(alarms[i]["color"].asString(), QString::asprintf("#%06X", unsigned(levels[i].Color)).toStdString());
        EXPECT_EQ(alarms[i]["severity"].asInt(), levels[i].Severity);
    }
}

} // namespace
