/*
 * Runs the cloud client's user, workspace, project, tree node and picture calls against the fake
 * workspace service and checks both ends: what the client returns and logs, and what the service
 * stored or received. The fixture builds one project with a root node through the client itself,
 * and the tests go on from there. Where an unusual answer is needed, the test scripts it for one
 * method and path before making the call. Other items are built straight from JSON, which gives
 * them any id or parent without a request.
 */
#include "cloud/CloudPictures.h"
#include "cloud/FakeWorkspace.h"

#include "database/gui/PictureCodecQt.h"

#include <QImage>

using namespace cloudtest;
using Workspace = CTirmonClient::Workspace;
using Project = Workspace::Project;

namespace {

class CloudItemsTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // again here before the client is used.
        if (IsSkipped())
            return;
        client.logLevel = 1;
        Workspace* active = nullptr;
        std::string id, name;
        ASSERT_TRUE(client.GetUserMe(id, name, workspaces, active));
        ASSERT_NE(active, nullptr);
        workspace = active;
        ASSERT_TRUE(workspace->CreateProject("Plant", "plant", "", project));
        ASSERT_TRUE(project->CreateRoot("Plant root", root));
        // Drops the requests made above, so tests that count log entries or expect none start from
        // zero.
        fake->ClearLog();
    }

    // The path of the newest request, or an empty text when there was none. The empty case needs
    // its own branch because size() is unsigned and size() - 1 would wrap.
    std::string LastPath() {
        const Json::Value log = fake->Log();
        return log.empty() ? std::string() : log[log.size() - 1]["path"].asString();
    }

    // The order of these members matters: they are destroyed last to first, so the root goes
    // before its project and the project before the workspaces. Items are built with a pointer to
    // their project and a project with one to its workspace.
    std::vector<std::unique_ptr<Workspace>> workspaces;
    Workspace* workspace = nullptr;
    std::unique_ptr<Project> project;
    std::unique_ptr<Project::CRootItem> root;
};

// The node as a caller hands it to the Create calls. It carries no parentId: the call adds that
// from the parent item it is given.
Json::Value Node(const std::string& name, const std::string& type, int orvexId) {
    Json::Value node(Json::objectValue);
    node["name"] = name;
    node["type"] = type;
    node["orvexId"] = orvexId;
    node["sortOrder"] = 0;
    node["description"] = "";
    return node;
}

} // namespace

TEST_F(CloudItemsTest, UserWorkspacesAndProjects) {
    EXPECT_EQ(workspaces.size(), 2u);
    EXPECT_EQ(workspace->GetId(), "ws-1");
    EXPECT_EQ(client.GetLogLevel(), 1);
    // The project and its root as the service keeps them.
    const Json::Value state = fake->State();
    // A reference into the local copy of the state, which has to outlive it. Because the copy is
    // const, a lookup of a missing member gives null instead of adding the member, and the
    // comparisons below then fail.
    const Json::Value& stored = state["projects"]["ws-1"][project->GetId()];
    EXPECT_EQ(stored["name"].asString(), "Plant");
    EXPECT_EQ(stored["alias"].asString(), "plant");
    EXPECT_EQ(stored["workspaceId"].asString(), "ws-1");
    const Json::Value& rootNode = state["nodes"][project->GetId()][0];
    EXPECT_EQ(rootNode["name"].asString(), "Plant root");
    EXPECT_EQ(rootNode["type"].asString(), "general");
    EXPECT_EQ(rootNode["orvexId"].asInt(), 0);
    EXPECT_TRUE(rootNode["parameters"].isObject() && rootNode["parameters"].empty());
    EXPECT_FALSE(rootNode.isMember("parentId"));

    std::vector<std::unique_ptr<Project>> projects;
    ASSERT_TRUE(workspace->GetProjects(projects));
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->GetWorkspace(), workspace);
    // The data is an object where a list belongs. The call still succeeds, and the project left in
    // the vector by the call before is cleared out.
    fake->Script("GET", "/api/workspaces/ws-1/projects", 200, R"({"success":true,"data":{"id":"x"}})");
    EXPECT_TRUE(workspace->GetProjects(projects));
    EXPECT_TRUE(projects.empty());

    // An active id that matches no workspace.
    fake->SetMe(R"({"activeWorkspaceId":"ws-9"})");
    std::vector<std::unique_ptr<Workspace>> list;
    // Starts as a valid pointer, so the null found afterwards must have been written by the call.
    Workspace* active = workspace;
    std::string id, name;
    ASSERT_TRUE(client.GetUserMe(id, name, list, active));
    EXPECT_EQ(id, "u-1");
    EXPECT_EQ(name, "inspector");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(active, nullptr);

    fake->Script("GET", "/api/users/me", 500, R"({"success":false,"error":{"code":"E","message":"down"}})");
    EXPECT_FALSE(client.GetUserMe(id, name, list, active));
    EXPECT_TRUE(client.HasLine("user_me err - code: E, message: down"));

    ASSERT_TRUE(workspace->DeleteProject(*project));
    EXPECT_TRUE(fake->State()["projects"]["ws-1"].empty());
    // The one line is the user_me error above; neither the set-up, the unfitting project list nor
    // the unmatched active id logged anything.
    EXPECT_TRUE(client.lines.size() == 1u);
}

TEST_F(CloudItemsTest, IdsInUrls) {
    // Left as they are, "?" and "#" would end the path and "/" would split a segment, so each id
    // is percent-encoded by itself: "w?1#" becomes "w%3F1%23".
    Workspace odd(&client, ParseJson(R"({"id":"w?1#"})"));
    Project strange(&client, ParseJson(R"({"id":"a/b"})"), &odd);
    EXPECT_EQ(strange.GetNodeUrl(-5), fake->Api() + "/workspaces/w%3F1%23/projects/a%2Fb/tree/nodes/-5");
    Project::CMeasItem item(&strange, nullptr, ParseJson(R"({"id":-5,"type":"measurement","orvexId":3})"));
    // The delete fails, but the request did go out, and its path reached the service still
    // encoded.
    EXPECT_FALSE(strange.DeleteItem(item));
    EXPECT_EQ(LastPath(), "/api/workspaces/w%3F1%23/projects/a%2Fb/tree/nodes/-5");
    // Ordinary ids are unchanged.
    EXPECT_EQ(project->GetNodesUrl(),
              fake->Api() + "/workspaces/ws-1/projects/" + project->GetId() + "/tree/nodes");
}

// The service's nodes with ids of another kind, as the upload queue meets them: the item reads
// them as missing and the readings go out, where the library would have thrown.
TEST_F(CloudItemsTest, IdsOfAnotherKindReadAsMissing) {
    const std::string nodes = "/api/workspaces/ws-1/projects/" + project->GetId() + "/tree/nodes";
    // In turn: a text that is no number and an array; an object and a numeric text; an integer
    // beyond the 32-bit maximum of 2147483647 and a real far beyond it.
    const char* answers[] = {
        R"({"success":true,"data":{"id":"41x","orvexId":[17],"type":"measurement"}})",
        R"({"success":true,"data":{"id":{"n":41},"orvexId":"17","type":"measurement"}})",
        R"({"success":true,"data":{"id":99999999999,"orvexId":1.5e300,"type":"measurement"}})",
    };
    for (const char* answer : answers) {
        fake->Script("GET", nodes + "/orvexmeas/17", 200, answer);
        std::unique_ptr<Project::CMeasItem> item;
        ASSERT_TRUE(project->GetMeasItem(17, item)) << answer;
        ASSERT_NE(item, nullptr);
        // Zero stands for a missing id. Even the text "17" is not converted, and the 17 that was
        // asked for is not filled in.
        EXPECT_EQ(item->GetNodeId(), 0) << answer;
        EXPECT_EQ(item->GetOrvexId(), 0) << answer;
        fake->Script("POST", nodes + "/readings", 200, R"({"success":true})");
        fake->ClearLog();
        // The readings path holds no node id, so a node id of 0 does not stop the request.
        EXPECT_TRUE(item->AppendReadings(Json::Value(Json::arrayValue))) << answer;
        EXPECT_EQ(LastPath(), nodes + "/readings");
    }
    // A "success" that is no truth value is no success.
    fake->Script("GET", nodes + "/orvexmeas/19", 200, R"({"success":"yes","data":{"id":41}})");
    std::unique_ptr<Project::CMeasItem> unsure;
    EXPECT_FALSE(project->GetMeasItem(19, unsure));
    EXPECT_EQ(unsure, nullptr);
    // An answer nested deeper than the JSON reader allows is one that does not parse.
    fake->Script("GET", nodes + "/orvexmeas/18", 200, std::string(1001, '[') + std::string(1001, ']'));
    // JsonCpp's reader allows 1000 levels by default and throws beyond that; 1001 is the first
    // depth to fail. The call has to return false without letting the exception through.
    std::unique_ptr<Project::CMeasItem> deep;
    EXPECT_FALSE(project->GetMeasItem(18, deep));
    EXPECT_EQ(deep, nullptr);
    // Numbers and texts keep converting as before.
    Workspace numbered(&client, ParseJson(R"({"id":7})"));
    // Workspace ids are texts, so the number 7 turns into "7", while the array below has no text
    // form and gives an empty id.
    EXPECT_EQ(numbered.GetId(), "7");
    Workspace listed(&client, ParseJson(R"({"id":["ws-1"]})"));
    EXPECT_EQ(listed.GetId(), "");
    // A real with a whole value and a truth value still count as numbers: 3.0 gives 3 and true
    // gives 1.
    Project::CMeasItem counted(project.get(), nullptr, ParseJson(R"({"id":3.0,"orvexId":true})"));
    EXPECT_EQ(counted.GetNodeId(), 3);
    EXPECT_EQ(counted.GetOrvexId(), 1);
}

TEST_F(CloudItemsTest, TreeOfNodes) {
    Project::CGeneralItem* folder = nullptr;
    Project::CMachineItem* machine = nullptr;
    Project::CPointItem* point = nullptr;
    Project::CMeasItem* meas = nullptr;
    // Each new item is the parent of the next, which makes a chain of five nodes with the root.
    // The items come back as plain pointers that the test does not free.
    ASSERT_TRUE(project->CreateGeneralItem(Node("Hall", "general", 4), root.get(), folder));
    ASSERT_TRUE(project->CreateMachineItem(Node("Pump", "machine", 5), folder, machine));
    ASSERT_TRUE(project->CreatePointItem(Node("Bearing", "point", 6), machine, point));
    ASSERT_TRUE(project->CreateMeasItem(Node("Velocity", "measurement", 77), point, meas));
    EXPECT_EQ(meas->GetParent(), point);
    EXPECT_EQ(meas->GetJson()["parentId"].asInt(), point->GetNodeId());
    EXPECT_EQ(folder->GetJson()["parentId"].asInt(), root->GetNodeId());
    Project::CMeasItem* orphan = nullptr;
    // Without a parent the creation is refused.
    EXPECT_FALSE(project->CreateMeasItem(Node("x", "measurement", 1), nullptr, orphan));

    // A fresh view of the tree reads each level once.
    std::unique_ptr<Project::CRootItem> read;
    ASSERT_TRUE(project->GetRoot(read));
    EXPECT_EQ(read->GetNodeId(), root->GetNodeId());
    fake->ClearLog();
    std::vector<Project::ProjectItem*> children;
    ASSERT_TRUE(read->GetChildren(children));
    // Answered from the children the item already holds, hence the single request in the log.
    ASSERT_TRUE(read->GetChildren(children));
    EXPECT_EQ(fake->Log().size(), 1u);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetType(), "general");
    auto* hall = dynamic_cast<Project::CTreeItem*>(children[0]);
    ASSERT_NE(hall, nullptr);
    // Reusing the vector that held hall is fine, as it stores plain pointers and owns nothing. The
    // call replaces the contents, so the size is 1 and not 2.
    ASSERT_TRUE(hall->GetChildren(children));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetType(), "machine");
    EXPECT_EQ(children[0]->GetOrvexId(), 5);

    // Rename through the node as held, members the client does not read included.
    machine->GetJson()["name"] = "Pump 2";
    machine->GetJson()["extra"] = "kept";
    ASSERT_TRUE(machine->UpdateParam());
    std::unique_ptr<Project::CMeasItem> found;
    // Looks the node up by its orvexId, not its node id. The item is fetched by itself and owned
    // by the caller, so it has no parent.
    ASSERT_TRUE(project->GetMeasItem(77, found));
    EXPECT_EQ(found->GetNodeId(), meas->GetNodeId());
    EXPECT_EQ(found->GetParent(), nullptr);
    client.lines.clear();
    // An unknown measurement is an ordinary outcome: the call returns false and logs nothing, but
    // it does reset the item found before.
    EXPECT_FALSE(project->GetMeasItem(78, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(client.lines.empty());

    Json::Value readings(Json::arrayValue);
    readings.append(1.5);
    ASSERT_TRUE(meas->AppendData(readings));
    Json::Value state = fake->State();
    // The service keeps a list of batches under each node id, so entry 0 is the whole array that
    // was sent.
    EXPECT_EQ(state["readings"][std::to_string(meas->GetNodeId())][0], readings);
    for (const Json::Value& n : state["nodes"][project->GetId()]) {
        if (n["id"].asInt() == machine->GetNodeId()) {
            EXPECT_EQ(n["name"].asString() + n["extra"].asString(), "Pump 2kept");
        }
    }
    ASSERT_TRUE(meas->CleanData());
    EXPECT_TRUE(fake->State()["readings"].empty());
    fake->ClearLog();
    // Addresses the readings of the whole project, so the path names no node.
    ASSERT_TRUE(project->DeleteAllReadings());
    EXPECT_EQ(LastPath(), "/api/workspaces/ws-1/projects/" + project->GetId() + "/tree/nodes/readings");
    ASSERT_TRUE(project->DeleteItem(*folder));
    // Deleting the folder took the machine, point and measurement below it along; of the five
    // nodes only the root is left.
    EXPECT_EQ(fake->State()["nodes"][project->GetId()].size(), 1u);
    // The local item outlives its node and keeps the id, so a second delete reaches the service
    // and is logged with its error.
    EXPECT_FALSE(project->DeleteItem(*folder));
    EXPECT_TRUE(client.HasLine("deleteItem err - code: NOT_FOUND, message: node " +
                               std::to_string(folder->GetNodeId()) + " not found"));
}

TEST_F(CloudItemsTest, ChildrenAnswersThatDoNotFit) {
    const std::string url = "/api/workspaces/ws-1/projects/" + project->GetId() + "/tree/nodes/";
    // Each answer gets one step further than the last: no data, data without children, then
    // children that are no array. The log texts are compared exactly, getMeasItem included.
    const struct {
        const char* data;
        const char* line;
    } cases[] = {
        {R"({"success":true})", "getMeasItem ret does not have data"},
        {R"({"success":true,"data":{"id":1}})", "getMeasItem ret does not have children"},
        {R"({"success":true,"data":{"children":{}}})", "getMeasItem ret is not an array"},
    };
    int nodeId = 900;
    for (const auto& c : cases) {
        // A new item with its own id for each case, 901 to 903, because an item asks for its
        // children only once.
        Project::CRootItem item(project.get(), nullptr,
                                ParseJson("{\"id\":" + std::to_string(++nodeId) + "}"));
        fake->Script("GET", url + std::to_string(nodeId) + "?childrenDepth=1", 200, c.data);
        client.lines.clear();
        std::vector<Project::ProjectItem*> children;
        EXPECT_FALSE(item.GetChildren(children));
        EXPECT_EQ(client.lines, std::vector<std::string>{c.line});
        fake->ClearLog();
        // The failed read counts as done: the second call succeeds with an empty list and sends
        // nothing, so a caller sees the failure only the first time.
        EXPECT_TRUE(item.GetChildren(children));
        EXPECT_TRUE(children.empty());
        EXPECT_TRUE(fake->Log().empty());
    }
    // Types other than the four are skipped.
    fake->Script("GET", url + std::to_string(root->GetNodeId()) + "?childrenDepth=1", 200,
                 R"({"success":true,"data":{"children":[{"id":1,"type":"root"},{"id":2,"type":"point"},)"
                 R"({"id":3,"type":"Machine"},{"id":4,"type":"measurement"}]}})");
    std::vector<Project::ProjectItem*> children;
    // The fixture's root has not read its children yet, so this call does fetch the scripted
    // answer. Of its four nodes "root" is dropped, and so is "Machine", since the type is matched
    // by case; the other two keep their order.
    ASSERT_TRUE(root->GetChildren(children));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetType() + children[1]->GetType(), "pointmeasurement");
    EXPECT_EQ(children[1]->GetParent(), root.get());
}

TEST_F(CloudItemsTest, EnvelopeWithoutErrorThrows) {
    EXPECT_THROW(client.CheckResult(u"x", ParseJson(R"({"success":false})")), Json::LogicError);
    // An error object does not make up for a missing "success": this throws as well.
    EXPECT_THROW(client.CheckResult(u"x", ParseJson(R"({"error":{"code":1,"message":"m"}})")),
                 Json::LogicError);
    EXPECT_TRUE(client.CheckResult(u"x", ParseJson(R"({"success":true})")));
    fake->Script("DELETE", "/api/workspaces/ws-1/projects/" + project->GetId(), 200, R"({"success":false})");
    // DeleteProject lets the exception through, so here a caller gets neither true nor false.
    EXPECT_THROW(workspace->DeleteProject(*project), Json::LogicError);
}

TEST_F(CloudItemsTest, Pictures) {
    const QByteArray png = Png(64, 48);
    // The encoder is a global setting. Without one the upload fails before any request is made, so
    // it has to be set again for the uploads below.
    SetTirmonJpegEncoder(nullptr);
    EXPECT_FALSE(root->UploadImage("orvexImg7.jpg", png));
    EXPECT_TRUE(fake->Log().empty());
    SetTirmonJpegEncoder(EncodeJpegQt);
    // Bytes that are no picture also fail before sending; the log read further down holds only the
    // one good upload.
    EXPECT_FALSE(root->UploadImage("orvexImg7.jpg", QByteArray("not a picture")));
    ASSERT_TRUE(root->UploadImage("orvexImg7.jpg", png));

    const Json::Value log = fake->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["path"].asString(), "/api/workspaces/ws-1/projects/" + project->GetId() +
                                             "/tree/nodes/" + std::to_string(root->GetNodeId()) + "/images");
    // Only the start is compared, because the multipart boundary follows it.
    EXPECT_EQ(log[0]["headers"]["Content-Type"].asString().rfind("multipart/form-data", 0), 0u);
    const Json::Value& parts = log[0]["parts"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["name"].asString(), "file");
    EXPECT_EQ(parts[0]["filename"].asString(), "orvexImg7.jpg");
    EXPECT_EQ(parts[0]["type"].asString(), "image/jpeg");
    // The service logs part data as base64. Only the size is compared, as JPEG does not keep
    // pixels exactly.
    const QImage sent = QImage::fromData(
        QByteArray::fromBase64(QByteArray::fromStdString(parts[0]["data"].asString())), "JPEG");
    EXPECT_EQ(sent.size(), QSize(64, 48));
    EXPECT_EQ(parts[1]["name"].asString(), "caption");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(parts[1]["data"].asString())),
              "orvexImg7.jpg");

    std::vector<std::pair<int32_t, std::string>> images;
    ASSERT_TRUE(root->GetImageList(images));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].second, "orvexImg7.jpg");
    // The first of each pair is the image id, which the delete needs.
    ASSERT_TRUE(root->DeleteImage(images[0].first));
    ASSERT_TRUE(root->GetImageList(images));
    EXPECT_TRUE(images.empty());
}
