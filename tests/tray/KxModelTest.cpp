// The status model: status documents, states and classes, and the list as the real service
// fills it from its test collectors.
#include "TrayTestSupport.h"

#include "tray/TrayUtils.h"

#include <json/reader.h>

#include <QRegularExpression>

#include <functional>

#include <sstream>

using traytest::Device;
using traytest::RunningService;
using traytest::Status;
using traytest::TrayProgramFolder;

TEST(KxDataTest, StatesTextsAndClasses) {
    struct Case {
        const char* value;
        const char* text;
        int severity;
    };
    const Case collector[] = {
        {"init", "Initialize", 2},           {"db_opening", "Opening Database", 2},
        {"db_error", "Database Error", 4},   {"db_connected", "Connected", 1},
        {"storing_data", "Storing Data", 1}, {"waiting", "Waiting for the next data transfer", 1},
        {"reducing_db", "Reducing Data", 1}, {"exporting", "Exporting Data", 1},
        {"Waiting", "Undefined", 4},         {"", "Undefined", 4},
    };
    for (const Case& c : collector) {
        CKxData data;
        ASSERT_TRUE(data.FromJson(QString::fromUtf8(Status("Plant", c.value))));
        EXPECT_EQ(StateText(data.m_state), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(StateSeverity(data.m_state), c.severity) << c.value;
    }
    const Case device[] = {
        {"unknown", "Unknown", 4},
        {"init", "Initialize", 2},
        {"disabled", "Disabled", 1},
        {"running", "Running", 1},
        {"no_response", "No Response", 4},
        {"storing_data", "Storing Data", 1},
        {"storing_failed", "Storing Failed", 4},
        {"gone", "Undefined", 4},
    };
    for (const Case& c : device) {
        CKxData data;
        ASSERT_TRUE(data.FromJson(
            QString::fromUtf8(Status("Plant", "waiting", {}, Device("U", "1.2.3.4", c.value)))));
        ASSERT_EQ(data.m_devices.size(), 1u);
        EXPECT_EQ(DeviceStateText(data.m_devices[0].state), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(DeviceStateSeverity(data.m_devices[0].state), c.severity) << c.value;
        // A record takes its worst class: the waiting collector alone is class 1.
        EXPECT_EQ(RecordSeverity({QStringLiteral("Plant"), 1, data}), std::max(1, c.severity)) << c.value;
    }
    // The image of a class, for the icon and the list rows.
    const std::pair<int, int> images[] = {{1, kIconGreen}, {2, kIconBlue}, {3, kIconOrange},
                                          {4, kIconRed},   {0, kIconRed},  {7, kIconRed}};
    for (const auto& [severity, image] : images)
        EXPECT_EQ(SeverityImageIndex(severity), image) << severity;
    // The four icons: every size in one icon, a disc of its colour beside the white pulse.
    const QList<QSize> sizes = {{16, 16}, {20, 20}, {24, 24},   {32, 32},
                                {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    const auto blue = [](QRgb c) { return qBlue(c) > qRed(c) && qBlue(c) > qGreen(c); };
    const auto green = [](QRgb c) { return qGreen(c) > qRed(c) && qGreen(c) > qBlue(c); };
    const auto orange = [](QRgb c) { return qRed(c) > qGreen(c) && qGreen(c) > 2 * qBlue(c) + 60; };
    const auto red = [](QRgb c) { return qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c); };
    const std::function<bool(QRgb)> discs[] = {blue, green, orange, red};
    for (int index = kIconBlue; index <= kIconRed; ++index) {
        const QIcon icon = StatusIcon(index);
        EXPECT_EQ(icon.availableSizes(), sizes) << index;
        const QImage image = icon.pixmap(64).toImage();
        EXPECT_TRUE(discs[index](image.pixel(19, 51))) << index;
        EXPECT_EQ(QColor(image.pixel(16, 35)), QColor(Qt::white)) << "the pulse, " << index;
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "round, " << index;
    }
}

TEST(KxDataTest, MembersAreReadAsTheListsShowThem) {
    CKxData data;
    ASSERT_TRUE(data.FromJson(QString::fromUtf8(Status(
        "A/B", "waiting", "\"deadline_sec\": \"12\", \"export_progress\": \"50%\", \"log_file\": \"/x\"",
        Device("Pump/1", "opc.tcp://10.0.0.1/u", "storing_data",
               "\"saving_progress\": \"1/2\", \"last_download\": \"2026/12/27 10:11:12\"") +
            ", 7, " + Device("Fan", "n2", "running", "\"last_download\": \"\"")))));
    EXPECT_EQ(data.m_dbName, QStringLiteral("A//B"));
    EXPECT_EQ(data.m_deadlineSec, 12);
    EXPECT_TRUE(data.m_exportProgress.isEmpty()) << "read only in state exporting";
    ASSERT_EQ(data.m_devices.size(), 2u) << "an element that is no object is skipped";
    const KxDevice& pump = data.m_devices[0];
    EXPECT_EQ(pump.name, QStringLiteral("Pump//1"));
    EXPECT_EQ(pump.netId, QStringLiteral("opc.tcp://10.0.0.1/u"));
    EXPECT_EQ(pump.savingProgress, QStringLiteral("1//2"));
    // The collector's own time form is read (the date reader alone wants "-").
    EXPECT_EQ(FormatDateTimeText(pump.lastDownload), QStringLiteral("2026/12/27 10:11:12"));
    EXPECT_EQ(FormatDateTimeText(data.m_devices[1].lastDownload), QString());
    EXPECT_EQ(data.m_document["log_file"].asString(), "/x");

    CKxData exporting;
    ASSERT_TRUE(exporting.FromJson(QString::fromUtf8(
        Status("E", "exporting", "\"deadline_sec\": \"12\", \"export_progress\": \"3/4\""))));
    EXPECT_EQ(exporting.m_exportProgress, QStringLiteral("3//4"));
    EXPECT_EQ(exporting.m_deadlineSec, 0) << "read only in state waiting";
    EXPECT_TRUE(exporting.m_devices.empty());
    // A later document without "devices" leaves none of the earlier ones.
    ASSERT_TRUE(data.FromJson(QString::fromUtf8(Status("A", "db_connected"))));
    EXPECT_TRUE(data.m_devices.empty());

    // Nested deeper than the JSON reader's limit: it throws, and the document is refused.
    const std::string deepArray = std::string(1001, '[') + std::string(1001, ']');
    std::string deepObject;
    for (int i = 0; i < 1001; ++i)
        deepObject += "{\"state\": ";
    deepObject += "1" + std::string(1001, '}');
    for (const std::string& broken : {std::string("not running"), std::string("[1, 2]"), std::string(),
                                      std::string("{\"state\": "), deepArray, deepObject}) {
        CKxData kept;
        kept.m_dbName = QStringLiteral("kept");
        EXPECT_FALSE(kept.FromJson(QString::fromStdString(broken))) << broken.substr(0, 20);
        EXPECT_EQ(kept.m_dbName, QStringLiteral("kept"));
    }
    CKxProcessList empty;
    EXPECT_EQ(empty.OverallSeverity(), 2);
}

TEST(KxProcessListTest, FillsFromTheServiceAndExports) {
    RunningService service(
        "[Alpha]\nMode=continue\n[Beta]\nMode=continue\n[Idle]\nMode=stopped\n[Ghost]\nMode=continue\n",
        {{QStringLiteral("Alpha"),
          Status("Alpha", "waiting", "\"deadline_sec\": \"5\"", Device("U1", "n1", "running"))},
         {QStringLiteral("Beta"), Status("Beta", "db_error", "\"log_file\": \"b.log\"")},
         // Ghost's collector runs and answers "not running" for its status.
         {QStringLiteral("Ghost"), "not running"}});
    ASSERT_TRUE(service.WaitForCollectors(
        {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Ghost")}));
    TrayProgramFolder program(service.port());

    CKxProcessList list;
    QStringList names, listed;
    const auto refresh = [&] {
        list.RefreshProcessList();
        listed.clear();
        for (const KxRecord& record : list.Records())
            listed.append(record.name);
        list.RefreshAllRecords(false);
        names.clear();
        for (const KxRecord& record : list.Records())
            names.append(record.name);
        return names.contains(QStringLiteral("Alpha")) && names.contains(QStringLiteral("Beta"));
    };
    ASSERT_TRUE(traytest::WaitUntil(refresh, 10000)) << names.join(u' ').toStdString();
    for (const KxRecord& record : list.Records())
        EXPECT_GT(record.pid, 0);
    // Idle (pid 0) makes no record; Ghost is listed and left out in the same cycle.
    // The service does list Idle, with pid 0.
    servicetest::Console console(service.port());
    ASSERT_TRUE(console.ok());
    const ServiceMessage dblist = console.Send(QStringLiteral("dblist"));
    int64_t idlePid = -1;
    for (const DbListEntry& entry : ParseDbListDocument(dblist.GetResultInfoUtf8()))
        if (entry.name == "Idle")
            idlePid = entry.pid;
    EXPECT_EQ(idlePid, 0);
    EXPECT_FALSE(listed.contains(QStringLiteral("Idle")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Ghost"))) << listed.join(u' ').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("Ghost")));
    CKxData alpha;
    ASSERT_TRUE(list.FindRecordData(QStringLiteral("Alpha"), alpha));
    EXPECT_EQ(alpha.m_deadlineSec, 5);
    EXPECT_EQ(list.OverallSeverity(), 4) << "Beta's database error";

    // The status texts of one record's refresh.
    QString text;
    KxRecord ghost{QStringLiteral("Ghost"), 1, {}};
    EXPECT_FALSE(list.RefreshRecord(ghost, text));
    EXPECT_EQ(text, QStringLiteral("-ERR. Deserialize"));
    KxRecord again{QStringLiteral("Alpha"), 1, {}};
    text.clear();
    EXPECT_TRUE(list.RefreshRecord(again, text));
    EXPECT_EQ(text, QStringLiteral("-OK"));
    EXPECT_EQ(again.status.m_deadlineSec, 5);

    // The export document: the time form and the documents whole, in list order.
    Json::Value root;
    std::istringstream in(list.BuildExportDocument().toStdString());
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)"))
                    .match(QString::fromStdString(root["created"].asString()))
                    .hasMatch());
    ASSERT_EQ(int(root["db_list"].size()), list.Count());
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(root["db_list"][i], list.GetRecord(i)->status.m_document) << i;
    EXPECT_EQ(root["db_list"][int(names.indexOf(QStringLiteral("Beta")))]["log_file"].asString(), "b.log");
    EXPECT_TRUE(list.BuildExportDocument().startsWith(QStringLiteral("{\n\t\"created\"")));

    // A restart of the service breaks the link; the list fills again once it is back.
    ASSERT_EQ(service.root().Stop(), 0);
    text.clear();
    EXPECT_FALSE(list.RefreshRecord(again, text));
    EXPECT_TRUE(text.startsWith(QStringLiteral("-ERR. cmd "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nresult"))) << "the message's text form";
    list.RefreshProcessList();
    EXPECT_EQ(list.Count(), 0);
    ASSERT_TRUE(service.root().StartAndListen());
    EXPECT_TRUE(traytest::WaitUntil(refresh, 10000));
}
