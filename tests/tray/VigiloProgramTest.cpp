// The program Vigilo in processes of its own, offscreen, beside the real service and two test
// collectors: the export file, one instance a user, and the end by SIGTERM.
#include "TrayTestSupport.h"

#include <set>

using namespace traytest;

TEST(VigiloProgramTest, ExportsAndRunsOncePerUser) {
    RunningService service("[Alpha]\nMode=continue\n[Beta]\nMode=continue\n",
                           {{QStringLiteral("Alpha"), Status("Alpha", "waiting", "\"deadline_sec\": \"30\"",
                                                             Device("Pump", "10.0.0.7", "running"))},
                            {QStringLiteral("Beta"), Status("Beta", "waiting", "\"deadline_sec\": \"9\"",
                                                            Device("Fan", "10.0.0.8", "running"))}});
    ASSERT_TRUE(service.WaitForCollectors({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    VigiloRoot root(service.port());
    std::unique_ptr<QProcess> first = root.Start();

    // Both documents in the export file, with their devices.
    Json::Value document;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ParseExport(testsupport::ReadBytes(root.exportFile()), document) &&
                   document["db_list"].size() == 2;
        },
        15000));
    std::set<std::string> names;
    for (const Json::Value& db : document["db_list"]) {
        names.insert(db["db_name"].asString());
        EXPECT_EQ(db["state"].asString(), "waiting");
        EXPECT_EQ(db["devices"].size(), 1u);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta"}));
    // Rewritten at the interval.
    const QByteArray created = QByteArray::fromStdString(document["created"].asString());
    EXPECT_TRUE(WaitUntil(
        [&] {
            Json::Value later;
            return ParseExport(testsupport::ReadBytes(root.exportFile()), later) &&
                   QByteArray::fromStdString(later["created"].asString()) != created;
        },
        10000));

    // A second start without "-mi" ends at once; with it, it runs beside the first.
    ExpectOneInstancePerUser(root, *first);
    ExpectRunLog(root);
}
