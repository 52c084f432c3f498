// The cloud commands of a database on a real SQLite file, against the fake workspace service:
// what the service holds afterwards, the requests it received and what the progress window
// was shown.
#include "cloud/CloudPictures.h"
#include "cloud/FakeWorkspace.h"
#include "database/JsonTestSupport.h"

#include "core/I_InfoWnd.h"
#include "core/StringUtils.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrCommon.h"
#include "database/DbInfoXml.h"
#include "database/Progress.h"
#include "database/cloud/TirmonSync.h"
#include "database/gui/PictureCodecQt.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>

#include <map>
#include <mutex>
#include <thread>

using namespace cloudtest;
using dbtest::ExpectSameJson;
using Workspace = CTirmonClient::Workspace;

namespace {

// A progress window that keeps what it is shown; it may cancel the job as it starts.
class RecordingWindow : public I_InfoWnd {
public:
    // One message box call with its arguments as they came, so a test can check the caption and
    // the style as well as the text.
    struct Box {
        QString text;
        QString caption;
        uint32_t style;
    };
    int SetInfoText(const QString& text) override {
        std::lock_guard lock(m_Lock);
        texts << text;
        return 0;
    }
    int SetInfoValue(double percent) override {
        std::lock_guard lock(m_Lock);
        values << percent;
        return 0;
    }
    // Answers 1 at once and waits for nobody, so a job that reports an error here runs on to its
    // own end.
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override {
        std::lock_guard lock(m_Lock);
        boxes.push_back({text, caption, style});
        return 1;
    }
    // The runner calls this before each job, so the three lists describe the latest job only.
    void Clear() {
        std::lock_guard lock(m_Lock);
        texts.clear();
        values.clear();
        boxes.clear();
    }
    QStringList texts;
    QList<double> values;
    std::vector<Box> boxes;

private:
    // Guards the lists while a job runs, since its worker has a thread of its own. The tests read
    // the lists without the lock, which works because the runner joins the worker before it
    // returns.
    std::mutex m_Lock;
};

// What the sqlite3 tool prints for the statement, trimmed.
QString Sqlite(const QString& path, const QString& sql) {
    // Neither the exit code nor the error output is looked at. A caller that has to know whether
    // the statement ran must compare the returned text, as AddPicture does with its closing
    // SELECT.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {path, sql});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A reading of type 1, the given number of minutes after 08:00 local time on 1 May 2024. A minute
// is 600000000 ticks, so Reading(10, 2.5) lies 6000000000 ticks after Reading(0, 1.5).
MeasValue Reading(int minute, double value) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    m.time = dbtest::LocalTicks(2024, 5, 1, 8, 0) + uint64_t(minute) * 600000000ull;
    SetMeasValueMain(m, value);
    return m;
}

// Most tests build a file with MakePlantFile, open it with Open, send a command through Run and
// compare the service's State and Log with the file. m_Path names the file that Open, Sqlite and
// StoredId work on; cloud holds the login data that each Run hands over by pointer, so a change to
// it counts from the next Run on.
class CloudSyncTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the service is used below.
        if (IsSkipped())
            return;
        // The database keeps its pictures as PNG while the uploads are expected as JPEG; this is
        // the function that converts them.
        SetTirmonJpegEncoder(EncodeJpegQt);
        // Replaces the way a job is run: the worker gets a real thread, but the runner waits for
        // it, so a test can look at the results as soon as Run is back.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            window.Clear();
            owner.SetProgressWindow(&window);
            // The flag is set before the thread starts, so a cancelled run does not depend on
            // timing. A job may come without a flag, hence the test of the pointer.
            if (cancelAtStart && job.cancelFlag)
                job.cancelFlag->store(1);
            std::thread worker(job.worker, &job);
            worker.join();
            // Withdrawn only after the join, because the worker may use the window until its last
            // step.
            owner.SetProgressWindow(nullptr);
        });
        cloud.Srvr = QString::fromStdString(fake->Api());
        cloud.Usr = QStringLiteral("inspector");
        cloud.Pwd = QStringLiteral("s3cret-Pw");
        // At this level a successful run shows no message box, which several tests check, while
        // errors still show one. Level 0 shows the requests as well.
        cloud.LogLvl = 2;
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
    }
    void TearDown() override {
        // The runner captured this fixture, so it must be gone before the fixture is destroyed; a
        // later job would otherwise call into a dead object.
        SetProgressRunner(nullptr);
        CloudTest::TearDown();
    }

    // The default content, then under the root a machine with picture 7 holding a point with two
    // cloud cells that have readings and one other cell, and a folder with one non-cloud cell.
    // The file is closed; pictures 7 and 8 are added to it by the sqlite3 tool.
    void MakePlantFile() {
        // The prototype has no file of its own; it only serves to call CreateAndOpenDatabase,
        // which returns a separate object that the caller owns.
        DB_SQLite prototype(QString(), nullptr);
        std::unique_ptr<DB_SQLite> db(prototype.CreateAndOpenDatabase(m_Path, QStringLiteral("Plant")));
        ASSERT_NE(db, nullptr);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        // Only the picture's id is stored here. The picture itself follows at the end, once the
        // file is closed.
        CBranch* machine = AddBranch(*db, root, BRANCH_MACHINE, "Fan", 7);
        CBranch* point = AddBranch(*db, machine, BRANCH_POINT_1D, "P1", 0);
        // The last argument is the cloud switch: a cell with 2 is mirrored to the service, a cell
        // with 1 is not.
        CDataCell* overall = AddCell(*db, point, 1, "Overall", 2);
        CDataCell* speed = AddCell(*db, point, 6, "Speed", 2);
        AddCell(*db, point, 1, "Local", 1);
        CBranch* folder = AddBranch(*db, root, BRANCH_GENERAL, "Store", 0);
        AddCell(*db, folder, 1, "Shelf", 1);
        // AddBranch and AddCell report a failure without ending this function, so the check stops
        // it before readings are appended to cells that were not stored.
        ASSERT_FALSE(HasFailure());
        std::vector<MeasValue> values{Reading(0, 1.5), Reading(10, 2.5), Reading(20, 3.5)};
        ASSERT_TRUE(db->AppendStatValues(overall, values));
        values = {Reading(0, 1480), Reading(30, 1490)};
        ASSERT_TRUE(db->AppendStatValues(speed, values));
        // The tool is another process, and a lock still held by this connection could make its
        // INSERT fail.
        db.reset();
        // The two pictures differ in size, so a test can tell from a decoded upload which of them
        // was sent: 40 x 30 is picture 7 and 52 x 20 is picture 8.
        AddPicture(7, Png(40, 30));
        AddPicture(8, Png(52, 20));
    }
    // Stores the branch before it enters the tree. If storing fails, nothing else refers to the
    // branch yet, so it is deleted here and null is returned. A picture of 0 means none.
    CBranch* AddBranch(I_Db& db, CBranch* parent, int32_t type, const char* name, int32_t picture) {
        auto* branch = new CBranch(&db, parent, type);
        branch->SetName(QString::fromUtf8(name));
        if (picture)
            branch->SetMachTypeImageId(picture);
        if (!db.StoreBranch(branch)) {
            ADD_FAILURE() << "StoreBranch " << name;
            delete branch;
            return nullptr;
        }
        parent->InsertChildSorted(branch);
        return branch;
    }
    // Works in the other order than AddBranch: the cell joins its parent first and is stored
    // afterwards. After a failed store the tree still holds it, so it must not be deleted here and
    // is returned all the same.
    CDataCell* AddCell(I_Db& db, CBranch* parent, int32_t type, const char* name, int32_t cloudSwitch) {
        CDataCell* cell = CreateNewDataCell(type, &db, parent);
        cell->SetName(QString::fromUtf8(name));
        cell->SetCloudExport(cloudSwitch);
        parent->InsertChildSorted(cell);
        if (!db.AddCell(cell))
            ADD_FAILURE() << "AddCell " << name;
        return cell;
    }
    void AddPicture(int id, const QByteArray& png) {
        // The picture goes in as a hexadecimal blob literal. An INSERT prints nothing, so the
        // SELECT behind it gives the caller a text to compare. Both places of %1 take the id:
        // picture 7 is named 'machine 7'.
        const QString sql = QStringLiteral("INSERT INTO Tbl_Images(ID, Name, Type, SubType, Note, ImgData) "
                                           "VALUES(%1, 'machine %1', 1, 0, '', X'%2'); SELECT 'ok';")
                                .arg(id)
                                .arg(QString::fromLatin1(png.toHex()));
        ASSERT_EQ(Sqlite(m_Path, sql), QStringLiteral("ok"));
    }
    // The file opened afresh, as the program opens it.
    std::unique_ptr<I_Db> Open(const QString& name = QStringLiteral("Plant")) {
        // Each call reads the file into new objects, so a test sees what was really stored and not
        // what an earlier object had in memory. The check is an EXPECT because a function that
        // returns a value cannot use ASSERT; after a failure the pointer is still returned and may
        // be null.
        DB_SQLite prototype(QString(), nullptr);
        std::unique_ptr<I_Db> db(prototype.CreateFromFile(nullptr, name, m_Path));
        int code = 1;
        EXPECT_TRUE(db && db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
        return db;
    }
    // The id the file gives a tree item or a cell of that name.
    int32_t StoredId(const char* table, const char* name) {
        // Gives 0 when there is no such row, since the empty output is no number. Two rows of the
        // same name also give 0, as "3" and "4" on two lines do not convert, so the name has to be
        // unique in its table.
        return Sqlite(m_Path, QStringLiteral("SELECT ID FROM %1 WHERE Name = '%2';")
                                  .arg(QLatin1String(table), QLatin1String(name)))
            .toInt();
    }

    // The result travels both ways: the caller may fill in the cells for RunEraseSelected, and the
    // worker writes its outcome into the same object. The worker gets pointers to the context and
    // the result on this stack frame, which stay valid because the runner joins the thread first.
    SyncResult Run(I_Db& db, ProgressWorkerFn worker, SyncResult result = {}, bool cancellable = true) {
        TirmonSyncContext context{&progress, &cloud, &db};
        progress.Run(worker, &context, QStringLiteral("job"), &result, cancellable);
        return result;
    }
    SyncResult Synchronize(I_Db& db) { return Run(db, &CTirmonSync::RunSynchronize); }
    // One successful run on the file as it is.
    void SynchronizeOnce() {
        // The database is closed again on return, so the test can change the file or open it
        // afresh.
        std::unique_ptr<I_Db> db = Open();
        ASSERT_NE(db, nullptr);
        const SyncResult result = Synchronize(*db);
        ASSERT_TRUE(result.ok) << result.text.toStdString();
    }
    // The project of that id as the test's own client addresses it.
    Workspace::Project& ServiceProject(const std::string& projectId) {
        // The project gets a pointer to the workspace, so the workspace is made first and both are
        // kept in members. The returned reference holds until the next call, which replaces them.
        m_Workspace = std::make_unique<Workspace>(&client, cloudtest::ParseJson(R"({"id": "ws-1"})"));
        m_Project = std::make_unique<Workspace::Project>(
            &client, cloudtest::ParseJson("{\"id\": \"" + projectId + "\"}"), m_Workspace.get());
        return *m_Project;
    }

    // The service's copy of the project of that name.
    std::string ProjectId(const std::string& name = "Plant") {
        // An empty string means that the service has no project of that name; the deletion test
        // relies on this. The loop's references point into the local copy of the state, which
        // therefore has to be a named variable.
        const Json::Value state = fake->State();
        for (const Json::Value& project : state["projects"]["ws-1"])
            if (project["name"].asString() == name)
                return project["id"].asString();
        return {};
    }
    // The project's nodes by orvexId (the root is 0); cells and branches count their ids apart,
    // so a measurement's key is Cell(orvexId).
    static int32_t Cell(int32_t id) { return 1000000 + id; }
    // A measurement with orvexId 3 is found under 1000003 and a branch with orvexId 3 under 3,
    // which keeps them apart as long as branch ids stay below 1000000. Nodes with equal keys would
    // collapse into one entry, so the size counts keys.
    std::map<int32_t, Json::Value> Nodes(const std::string& projectId) {
        std::map<int32_t, Json::Value> nodes;
        const Json::Value state = fake->State();
        for (const Json::Value& node : state["nodes"][projectId])
            nodes[node["type"].asString() == "measurement" ? Cell(node["orvexId"].asInt())
                                                           : node["orvexId"].asInt()] = node;
        return nodes;
    }
    // Without the server's address, because the service's log records paths in this form.
    std::string NodesPath(const std::string& projectId) {
        return "/api/workspaces/ws-1/projects/" + projectId + "/tree/nodes";
    }
    // The requests of the log whose path contains the text, as "METHOD path".
    static std::vector<std::string> Requests(const Json::Value& log, const std::string& part = {}) {
        // The order of the log is kept, so tests can compare sequences. The empty default matches
        // every request, and a part such as ".../images" also matches the longer paths below it,
        // for instance the deletion of a single picture.
        std::vector<std::string> out;
        for (const Json::Value& e : log)
            if (e["path"].asString().find(part) != std::string::npos)
                out.push_back(e["method"].asString() + " " + e["path"].asString());
        return out;
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    XmlCloud cloud;
    CProgress progress;
    RecordingWindow window;
    // Read by the runner at the start of each job, so it has to be set before Run is called.
    bool cancelAtStart = false;
    // Declared before the project that points to it, so that it is destroyed after the project.
    std::unique_ptr<Workspace> m_Workspace;
    std::unique_ptr<Workspace::Project> m_Project;
};

// The node as the service keeps it: what the local item describes, its parent and its id.
Json::Value Expected(Json::Value local, const Json::Value& stored, int32_t parentId) {
    // The id is taken from the stored node itself, so comparing with the result checks the content
    // and the parent but says nothing about the id. The local description is passed by value, and
    // the caller's own stays as it was.
    local["parentId"] = parentId;
    local["id"] = stored["id"];
    return local;
}

} // namespace

TEST_F(CloudSyncTest, AFirstRunMirrorsTheCloudPartOfTheTree) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<I_Db> db = Open();
    ASSERT_NE(db, nullptr);
    const SyncResult result = Synchronize(*db);
    EXPECT_TRUE(result.ok) << result.text.toStdString();
    // The root, Fan, P1, Overall and Speed. The cell Local has its switch off, and the folder
    // Store holds no cloud cell, so neither they nor Shelf get a node. The project itself is not
    // counted.
    EXPECT_EQ(result.added, 5);
    EXPECT_EQ(result.removed, 0);
    EXPECT_TRUE(window.boxes.empty());

    const Json::Value state = fake->State();
    const std::string pid = ProjectId();
    ASSERT_FALSE(pid.empty());
    const Json::Value& project = state["projects"]["ws-1"][pid];
    EXPECT_EQ(project["alias"].asString(), "Plant");
    EXPECT_EQ(project["description"].asString(), "Orvex database");

    // The ids the file gave its items are the nodes' orvexIds.
    const int32_t fan = StoredId("Tbl_Tree", "Fan"), p1 = StoredId("Tbl_Tree", "P1");
    const int32_t overall = StoredId("Tbl_Cell", "Overall"), speed = StoredId("Tbl_Cell", "Speed");
    ASSERT_GT(fan, 0);
    ASSERT_GT(overall, 0);
    std::map<int32_t, Json::Value> nodes = Nodes(pid);
    ASSERT_EQ(nodes.size(), 5u);
    // Checked before the map is read with [], which would quietly insert a null node for a missing
    // key.
    for (int32_t id : {0, fan, p1, Cell(overall), Cell(speed)})
        ASSERT_EQ(nodes.count(id), 1u) << id;
    const int32_t rootId = nodes[0]["id"].asInt();
    ExpectSameJson(nodes[0], cloudtest::ParseJson(R"({"name": "Plant", "type": "general", "orvexId": 0,
        "sortOrder": 0, "description": "", "parameters": {}, "id": )" +
                                                  std::to_string(rootId) + "}"));
    auto* machine = db->FindTreeItem(fan);
    auto* point = db->FindTreeItem(p1);
    ASSERT_TRUE(machine && point);
    ExpectSameJson(nodes[fan], Expected(*machine->ToMachineJson(), nodes[fan], rootId));
    ExpectSameJson(nodes[p1], Expected(*point->ToMachineJson(), nodes[p1], nodes[fan]["id"].asInt()));
    EXPECT_EQ(nodes[fan]["type"].asString(), "machine");
    EXPECT_EQ(nodes[p1]["type"].asString(), "point");
    EXPECT_EQ(nodes[p1]["sensorType"].asString(), "wired");
    // The numbers of readings MakePlantFile appended: three to Overall and two to Speed.
    const std::pair<int32_t, size_t> cells[] = {{overall, 3u}, {speed, 2u}};
    for (const auto& [id, count] : cells) {
        SCOPED_TRACE(id);
        CDataCell* cell = db->FindCell(id);
        ASSERT_NE(cell, nullptr);
        const Json::Value& node = nodes[Cell(id)];
        Json::Value measurement;
        cell->GetMeasurementJson(measurement);
        ExpectSameJson(node, Expected(measurement, node, nodes[p1]["id"].asInt()));
        EXPECT_EQ(node["type"].asString(), "measurement");
        // One post of the readings, as the cell gives them.
        const Json::Value& posted = state["readings"][std::to_string(node["id"].asInt())];
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].size(), count);
        Json::Value readings;
        ASSERT_TRUE(cell->GetValuesJson(1000, readings));
        ExpectSameJson(posted[0], readings);
    }
    EXPECT_EQ(nodes[Cell(overall)]["measureType"].asString(), "overall");

    // The machine's picture: one upload named for picture 7, a JPEG of its size.
    const std::string images = NodesPath(pid) + "/" + std::to_string(nodes[fan]["id"].asInt()) + "/images";
    const Json::Value log = fake->Log();
    // Points into log, so log must stay alive as long as the upload is examined.
    const Json::Value* upload = nullptr;
    for (const Json::Value& e : log)
        if (e["method"].asString() == "POST" && e["path"].asString() == images)
            upload = &e;
    ASSERT_NE(upload, nullptr);
    const Json::Value& parts = (*upload)["parts"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["name"].asString(), "file");
    EXPECT_EQ(parts[0]["filename"].asString(), "orvexImg7.jpg");
    EXPECT_EQ(parts[0]["type"].asString(), "image/jpeg");
    // The log holds the parts' data in base64. The decoded size has to be that of picture 7 and
    // would be 52 x 20 for picture 8.
    const QImage decoded =
        QImage::fromData(QByteArray::fromBase64(parts[0]["data"].asString().c_str()), "JPEG");
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    EXPECT_EQ(parts[1]["name"].asString(), "caption");
    EXPECT_EQ(QByteArray::fromBase64(parts[1]["data"].asString().c_str()), "orvexImg7.jpg");
    ASSERT_EQ(state["images"][std::to_string(nodes[fan]["id"].asInt())].size(), 1u);
    // Nothing went to the point's pictures, which it has none of.
    EXPECT_EQ(Requests(log, "/images").size(), 3u); // two lists and the upload
    // Progress from 0 to 100 with the steps of the commands.
    ASSERT_FALSE(window.values.isEmpty());
    EXPECT_EQ(window.values.first(), 0);
    EXPECT_EQ(window.values.last(), 100);
    for (double step : {10.0, 20.0, 30.0})
        EXPECT_TRUE(window.values.contains(step)) << step;
    EXPECT_TRUE(window.texts.contains(g_strCloud.CreatingDatabase + QStringLiteral(": Plant")));
    EXPECT_TRUE(window.texts.contains(QStringLiteral("Plant\\Fan\\P1")));
}

// Three runs against the same service: the first fills it, the second finds nothing changed, and
// the third meets a renamed machine with another picture and a node the file does not know.
TEST_F(CloudSyncTest, LaterRunsUpdateRenameReplacePicturesAndDeleteStrayNodes) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    SynchronizeOnce();
    ASSERT_FALSE(HasFailure());
    const std::string pid = ProjectId();
    std::map<int32_t, Json::Value> before = Nodes(pid);
    const int32_t fan = StoredId("Tbl_Tree", "Fan");
    const std::string fanNode = NodesPath(pid) + "/" + std::to_string(before[fan]["id"].asInt());

    // Right after the first run: nothing made, nothing deleted, every mirrored node rewritten.
    fake->ClearLog();
    {
        std::unique_ptr<I_Db> db = Open();
        const SyncResult again = Synchronize(*db);
        EXPECT_TRUE(again.ok);
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.removed, 0);
    }
    Json::Value log = fake->Log();
    std::vector<std::string> puts;
    for (const std::string& r : Requests(log))
        if (r.rfind("PUT ", 0) == 0)
            puts.push_back(r);
    // One for each of the five nodes except the root, which is not rewritten. The loop then checks
    // that each of the four nodes has its own request.
    EXPECT_EQ(puts.size(), 4u);
    for (const auto& [orvexId, node] : before) {
        if (orvexId == 0)
            continue;
        EXPECT_NE(std::find(puts.begin(), puts.end(), "PUT " + NodesPath(pid) + "/" + node["id"].asString()),
                  puts.end())
            << orvexId;
    }
    EXPECT_EQ(CountRequests(log, "POST", NodesPath(pid)), 0);
    EXPECT_EQ(CountRequests(log, "POST", NodesPath(pid) + "/readings/trim"), 0);
    // Picture 7 is there already: its list is the last request about pictures.
    EXPECT_EQ(
        Requests(log, "/images"),
        std::vector<std::string>({"GET " + fanNode + "/images",
                                  "GET " + NodesPath(pid) + "/" +
                                      before[StoredId("Tbl_Tree", "P1")]["id"].asString() + "/images"}));
    // Equal in every field, including the service's ids, so rewriting unchanged items leaves no
    // trace in the tree.
    EXPECT_EQ(Nodes(pid), before);

    // A renamed machine with picture 8, and a node of the service's own under the root.
    {
        std::unique_ptr<I_Db> db = Open();
        CBranch* machine = db->FindTreeItem(fan);
        ASSERT_NE(machine, nullptr);
        machine->SetName(QStringLiteral("Fan 2"));
        machine->SetMachTypeImageId(8);
        ASSERT_TRUE(db->StoreBranch(machine));
    }
    // Asks the file through the tool, independently of the database classes, so that a rename that
    // never reached the file is not mistaken later for a fault of the synchronization.
    EXPECT_EQ(Sqlite(m_Path, QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1;").arg(fan)),
              QStringLiteral("Fan 2"));
    {
        Workspace* active = nullptr;
        std::vector<std::unique_ptr<Workspace>> workspaces;
        std::string id, name;
        ASSERT_TRUE(client.GetUserMe(id, name, workspaces, active));
        std::vector<std::unique_ptr<Workspace::Project>> projects;
        ASSERT_TRUE(active->GetProjects(projects));
        ASSERT_EQ(projects.size(), 1u);
        std::unique_ptr<Workspace::Project::CRootItem> root;
        ASSERT_TRUE(projects[0]->GetRoot(root));
        Workspace::Project::CGeneralItem* stray = nullptr;
        // No item of the file has the id 99999, and that makes the node a stray one. The next run
        // has to delete it and count it as removed.
        ASSERT_TRUE(projects[0]->CreateGeneralItem(
            cloudtest::ParseJson(R"({"name": "Stray", "type": "general", "orvexId": 99999, "sortOrder": 0})"),
            root.get(), stray));
    }
    fake->ClearLog();
    {
        std::unique_ptr<I_Db> db = Open();
        const SyncResult third = Synchronize(*db);
        EXPECT_TRUE(third.ok) << third.text.toStdString();
        EXPECT_EQ(third.added, 0);
        EXPECT_EQ(third.removed, 1);
        EXPECT_TRUE(window.texts.contains(g_strCommon.Delete + QStringLiteral(" Plant")));
    }
    std::map<int32_t, Json::Value> after = Nodes(pid);
    EXPECT_EQ(after.count(99999), 0u);
    ASSERT_EQ(after.size(), 5u);
    // The same service id under a new name shows that the node was updated in place, not deleted
    // and made again: nodes are matched by orvexId and not by name.
    EXPECT_EQ(after[fan]["id"], before[fan]["id"]);
    EXPECT_EQ(after[fan]["name"].asString(), "Fan 2");
    log = fake->Log();
    const std::vector<std::string> pictures = Requests(log, fanNode + "/images");
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0], "GET " + fanNode + "/images");
    // A search for the text at position 0 only, which means "starts with". The picture's id at the
    // end of the path is not fixed by the test.
    EXPECT_EQ(pictures[1].rfind("DELETE " + fanNode + "/images/", 0), 0u);
    EXPECT_EQ(pictures[2], "POST " + fanNode + "/images");
    const Json::Value held = fake->State()["images"][before[fan]["id"].asString()];
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["originalFileName"].asString(), "orvexImg8.jpg");
    for (const Json::Value& e : log)
        if (e["method"].asString() == "POST" && e["path"].asString() == fanNode + "/images") {
            const QImage decoded =
                QImage::fromData(QByteArray::fromBase64(e["parts"][0]["data"].asString().c_str()), "JPEG");
            // The size of picture 8, so the new picture was sent and not the old one under a new
            // file name.
            EXPECT_EQ(decoded.size(), QSize(52, 20));
        }
}

// Starts from a machine node with two pictures, our orvexImg7.jpg and a foreign photo.jpg, and
// then takes the picture away from the local machine.
TEST_F(CloudSyncTest, PicturesOfOtherNamesStayWhenTheBranchHasNone) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    SynchronizeOnce();
    ASSERT_FALSE(HasFailure());
    const std::string pid = ProjectId();
    const int32_t fan = StoredId("Tbl_Tree", "Fan");
    const std::string fanNode = NodesPath(pid) + "/" + Nodes(pid)[fan]["id"].asString();
    // The service holds a picture a user uploaded beside ours.
    {
        // Made from the stored node without a parent, only to ask it for the address of its
        // pictures.
        Workspace::Project::CMachineItem node(&ServiceProject(pid), nullptr, Nodes(pid)[fan]);
        // The first part keeps its default kind and carries the file: value is the file name and
        // data the content. The second is a text part, whose value is the caption itself.
        std::vector<CTirmonClient::MultipartPart> parts(2);
        parts[0].name = "file";
        parts[0].value = "photo.jpg";
        parts[0].data = "not really a jpeg";
        parts[1].kind = CTirmonClient::MultipartPart::Text;
        parts[1].name = "caption";
        parts[1].value = "photo.jpg";
        Json::Value answer;
        ASSERT_TRUE(client.PostMultipart(node.GetImagesUrl(), parts, answer));
    }
    {
        std::unique_ptr<I_Db> db = Open();
        CBranch* machine = db->FindTreeItem(fan);
        machine->SetMachTypeImageId(0);
        ASSERT_TRUE(db->StoreBranch(machine));
        // Cleared right before the run, so that the requests of the setup above are not counted.
        fake->ClearLog();
        ASSERT_TRUE(Synchronize(*db).ok);
    }
    const Json::Value held = fake->State()["images"][Nodes(pid)[fan]["id"].asString()];
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["originalFileName"].asString(), "photo.jpg");
    const std::vector<std::string> pictures = Requests(fake->Log(), fanNode + "/images");
    // The list and a single deletion. No upload follows, as the machine has no picture any more,
    // and no deletion is sent for photo.jpg.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].rfind("DELETE " + fanNode + "/images/", 0), 0u);
}

TEST_F(CloudSyncTest, ADatabaseWithoutCloudCellsGetsOnlyItsProjectAndRoot) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    SynchronizeOnce();
    ASSERT_FALSE(HasFailure());
    // Every cell's cloud switch off: the machine node goes, with what the service held below it.
    {
        std::unique_ptr<I_Db> db = Open();
        for (const char* name : {"Overall", "Speed"}) {
            CDataCell* cell = db->FindCell(StoredId("Tbl_Cell", name));
            ASSERT_NE(cell, nullptr);
            cell->SetCloudExport(1);
            // Storing a cell that the file already has updates its row. The count below makes sure
            // that no second row of the same name appeared.
            ASSERT_TRUE(db->AddCell(cell));
        }
    }
    EXPECT_EQ(Sqlite(m_Path, QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Name = 'Overall';")),
              QStringLiteral("1"));
    {
        std::unique_ptr<I_Db> db = Open();
        const SyncResult result = Synchronize(*db);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.added, 0);
        // Only the deletion of the machine node counts. The point and the two measurements go with
        // it on the service, so one removal takes the tree from five nodes to the root alone.
        EXPECT_EQ(result.removed, 1);
    }
    std::map<int32_t, Json::Value> nodes = Nodes(ProjectId());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.count(0), 1u);

    // A new database of the default content only: project and root.
    m_Path = m_Dir.file(QStringLiteral("bare.vxb"));
    {
        DB_SQLite prototype(QString(), nullptr);
        std::unique_ptr<DB_SQLite> made(prototype.CreateAndOpenDatabase(m_Path, QStringLiteral("Bare")));
        ASSERT_NE(made, nullptr);
    }
    std::unique_ptr<I_Db> bare = Open(QStringLiteral("Bare"));
    const SyncResult result = Synchronize(*bare);
    EXPECT_TRUE(result.ok);
    // The root node; as in the first run of the plant file, the new project is not part of the
    // number.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.removed, 0);
    ASSERT_FALSE(ProjectId("Bare").empty());
    nodes = Nodes(ProjectId("Bare"));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["name"].asString(), "Bare");
}

TEST_F(CloudSyncTest, ACancelledRunEndsWithCanceled) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<I_Db> db = Open();
    // The worker finds the flag set from its very first step, and yet the project and its root are
    // made, because the job takes notice of it only after them.
    cancelAtStart = true;
    const SyncResult result = Synchronize(*db);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, g_strCloud.Canceled);
    // What was done until then stays: the project and its root.
    EXPECT_EQ(Nodes(ProjectId()).size(), 1u);
}

TEST_F(CloudSyncTest, ErasingAndDeletingTheProject) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<I_Db> db = Open();
    // Without a project there is nothing to delete.
    SyncResult result = Run(*db, &CTirmonSync::RunDeleteDatabase, {}, false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("Database does not exist: Plant"));
    ASSERT_TRUE(Synchronize(*db).ok);
    const std::string pid = ProjectId();
    std::map<int32_t, Json::Value> nodes = Nodes(pid);
    const int32_t overall = StoredId("Tbl_Cell", "Overall"), speed = StoredId("Tbl_Cell", "Speed");

    // Three cells, one of them without a measurement node.
    fake->ClearLog();
    result = {};
    // The cells belong to the open database, so db has to stay open until the run is over. Local
    // has no node on the service and stands between the two others, which shows that the job goes
    // on after it.
    result.cells = {db->FindCell(overall), db->FindCell(StoredId("Tbl_Cell", "Local")), db->FindCell(speed)};
    ASSERT_TRUE(result.cells[0] && result.cells[1] && result.cells[2]);
    result = Run(*db, &CTirmonSync::RunEraseSelected, result);
    EXPECT_TRUE(result.ok) << result.text.toStdString();
    // Overall and Speed. Local is passed over without making the run fail, though its path is
    // still shown in the progress window.
    EXPECT_EQ(result.erased, 2);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.texts.contains(QStringLiteral("Plant\\Fan\\P1\\Local")));
    Json::Value log = fake->Log();
    for (int32_t id : {overall, speed})
        EXPECT_EQ(CountRequests(log, "DELETE",
                                NodesPath(pid) + "/" + nodes[Cell(id)]["id"].asString() + "/readings"),
                  1);
    EXPECT_TRUE(fake->State()["readings"].empty());
    // An empty list does nothing at all.
    fake->ClearLog();
    result = Run(*db, &CTirmonSync::RunEraseSelected);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.erased, 0);
    // An empty log means that the job did not even log in.
    EXPECT_TRUE(fake->Log().empty());

    fake->ClearLog();
    result = Run(*db, &CTirmonSync::RunEraseAll, {}, false);
    EXPECT_TRUE(result.ok);
    // A single request for the whole project, not one for each cell as when cells are selected.
    EXPECT_EQ(CountRequests(fake->Log(), "DELETE", NodesPath(pid) + "/readings"), 1);
    EXPECT_EQ(window.values.last(), 100);

    result = Run(*db, &CTirmonSync::RunDeleteDatabase, {}, false);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(ProjectId().empty());
    // The complete list, so each step is shown exactly once and in this order. It can be compared
    // as a whole because the runner emptied the window before the job.
    EXPECT_EQ(window.values, QList<double>({0, 30, 50, 100}));
}

TEST_F(CloudSyncTest, FailuresOfTheFirstStepsEndEachCommandWithItsText) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<I_Db> db = Open();
    // Needed by the cases that erase selected cells: with an empty list that command succeeds
    // without any request, and the prepared failure would never be met.
    CDataCell* cell = db->FindCell(StoredId("Tbl_Cell", "Overall"));
    const std::string down = R"({"success": false, "error": {"code": "E7", "message": "down"}})";
    const std::string projects = "/api/workspaces/ws-1/projects";
    // One row of the table: arrange prepares the service's failing answer, worker is the command
    // to run and text is the message it has to end with. Most of the lambdas refer to down and
    // projects above, which must outlive the table.
    struct Case {
        const char* what;
        ProgressWorkerFn worker;
        std::function<void()> arrange;
        QString text;
    } cases[] = {
        {"sync, me refused", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("GET", "/api/users/me", 500, down); }, g_strCloud.CantConnect},
        {"erase all, me refused", &CTirmonSync::RunEraseAll,
         [&] { fake->Script("GET", "/api/users/me", 500, down); }, QStringLiteral("Can't connect?")},
        {"erase selected, me refused", &CTirmonSync::RunEraseSelected,
         [&] { fake->Script("GET", "/api/users/me", 500, down); }, QStringLiteral("Can't connect?")},
        {"delete, me refused", &CTirmonSync::RunDeleteDatabase,
         [&] { fake->Script("GET", "/api/users/me", 500, down); }, g_strCloud.CantConnect},
        {"sync, no active workspace", &CTirmonSync::RunSynchronize,
         [&] { fake->SetMe(R"({"activeWorkspaceId": "ws-9"})"); },
         QStringLiteral("Default workspace was not found?")},
        {"delete, no active workspace", &CTirmonSync::RunDeleteDatabase,
         [&] { fake->SetMe(R"({"activeWorkspaceId": "ws-9"})"); },
         QStringLiteral("Default workspace was not found?")},
        {"sync, projects refused", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("GET", projects, 500, down); }, QStringLiteral("Cant read databases?")},
        {"erase all, projects refused", &CTirmonSync::RunEraseAll,
         [&] { fake->Script("GET", projects, 500, down); }, QStringLiteral("Can't read databases?")},
        {"erase all, no project", &CTirmonSync::RunEraseAll, [] {}, g_strCloud.DatabaseDoesNotExist},
        {"erase selected, no project", &CTirmonSync::RunEraseSelected, [] {},
         g_strCloud.DatabaseDoesNotExist},
        {"an envelope without an error", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("GET", projects, 200, R"({"success": false})"); },
         QStringLiteral("Unknown error")},
        // A reset service numbers from 101: the project prj-101, its root 102.
        {"the root cannot be made", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("POST", projects + "/prj-101/tree/nodes", 200, down); },
         QStringLiteral("Err creating database root?")},
        {"the root's children cannot be read", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("GET", projects + "/prj-101/tree/nodes/102", 200, down); },
         QStringLiteral("Err reading Plant")},
        {"the project cannot be made", &CTirmonSync::RunSynchronize,
         [&] { fake->Script("POST", "/api/workspaces/ws-1/projects", 200, down); },
         QStringLiteral("Err creating database?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the answers and projects of the case before and restarts the numbering, on which
        // the paths with prj-101 and 102 depend.
        fake->Reset();
        c.arrange();
        SyncResult result;
        result.cells = {cell};
        result = Run(*db, c.worker, result);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, c.text);
        // At most the root was made before the failure, as in the case where its children cannot
        // be read.
        EXPECT_LE(result.added, 1);
    }
    // The client's error lines reach the progress window's boxes.
    fake->Reset();
    fake->Script("GET", "/api/users/me", 500, down);
    Run(*db, &CTirmonSync::RunSynchronize);
    // Exactly one, as the window was emptied when this job began and the log level of 2 keeps the
    // requests themselves out.
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, QStringLiteral("user_me err - code: E7, message: down"));
    EXPECT_EQ(window.boxes[0].caption, QStringLiteral("DBG Err"));
    EXPECT_EQ(window.boxes[0].style, 0u);
    // With the debug level every request is shown, never the password or a token.
    cloud.LogLvl = 0;
    fake->Reset();
    Run(*db, &CTirmonSync::RunEraseAll, {}, false);
    // More than three boxes make sure that the loop below has real request lines to search; with
    // no boxes it would pass without checking anything.
    EXPECT_GT(window.boxes.size(), 3u);
    for (const auto& box : window.boxes)
        for (const char* secret : {"s3cret-Pw", "acc-", "ref-"})
            EXPECT_FALSE(box.text.contains(QLatin1String(secret))) << box.text.toStdString();
}

TEST_F(CloudSyncTest, ABranchOfAnotherTypeIsNeverCreatedButAnExistingNodeIsUpdated) {
    MakePlantFile();
    ASSERT_FALSE(HasFailure());
    int32_t odd = 0, inside = 0;
    {
        std::unique_ptr<I_Db> db = Open();
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        CBranch* branch = AddBranch(*db, root, 6, "Odd", 0);
        ASSERT_NE(branch, nullptr);
        // The ids are copied while the database is open, since the branch and the cell are gone
        // when it closes.
        odd = branch->GetId();
        inside = AddCell(*db, branch, 1, "Inside", 2)->GetId();
    }
    {
        std::unique_ptr<I_Db> db = Open();
        const SyncResult result = Synchronize(*db);
        EXPECT_TRUE(result.ok);
        // The same number as without the branch Odd: neither it nor the cloud cell inside it gets
        // a node.
        EXPECT_EQ(result.added, 5);
    }
    const std::string pid = ProjectId();
    std::map<int32_t, Json::Value> nodes = Nodes(pid);
    EXPECT_EQ(nodes.count(odd), 0u);
    EXPECT_EQ(nodes.count(Cell(inside)), 0u);

    // A node of the service that carries the branch's id is taken for it.
    Workspace::Project& project = ServiceProject(pid);
    Workspace::Project::CRootItem root(&project, nullptr, nodes[0]);
    Workspace::Project::CGeneralItem* made = nullptr;
    // The name "Old" differs from the branch's name on purpose, so only the orvexId can connect
    // the two.
    ASSERT_TRUE(project.CreateGeneralItem(
        cloudtest::ParseJson(R"({"name": "Old", "type": "general", "orvexId": )" + std::to_string(odd) + "}"),
        &root, made));
    {
        std::unique_ptr<I_Db> db = Open();
        const SyncResult result = Synchronize(*db);
        EXPECT_TRUE(result.ok) << result.text.toStdString();
        EXPECT_EQ(result.added, 1); // the measurement below it
        EXPECT_EQ(result.removed, 0);
    }
    nodes = Nodes(pid);
    ASSERT_EQ(nodes.count(odd), 1u);
    // Still the node made above, now with the branch's name in place of "Old": it was updated and
    // not replaced.
    EXPECT_EQ(nodes[odd]["id"].asInt(), made->GetNodeId());
    EXPECT_EQ(nodes[odd]["name"].asString(), "Odd");
    EXPECT_EQ(nodes[odd]["type"].asString(), "general");
    ASSERT_EQ(nodes.count(Cell(inside)), 1u);
    EXPECT_EQ(nodes[Cell(inside)]["parentId"].asInt(), made->GetNodeId());
}
