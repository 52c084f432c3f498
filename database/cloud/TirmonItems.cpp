/*
 * Turns operations on workspaces, projects and tree nodes into JSON requests through the client,
 * and the answers back into objects. A workspace lists or creates projects, a project fetches or
 * creates its root and nodes, a tree node loads its children on demand, and a measurement node
 * posts readings. URLs are built downwards from the ids in each object's own JSON, so an object
 * must come from a service answer before it can be addressed. Objects are handed plain pointers to
 * the client, workspace, project or parent above them, which must therefore outlive them. Children
 * belong to their parent's list; roots, projects and looked-up measurement nodes belong to the
 * caller.
 */
#include "database/cloud/TirmonItems.h"

#include <json/writer.h>

#include <atomic>

using Workspace = CTirmonClient::Workspace;
using Project = CTirmonClient::Workspace::Project;
using ProjectItem = Project::ProjectItem;
using CTreeItem = Project::CTreeItem;

namespace {

// Null until an encoder is set, and then EncodeTirmonJpeg fails. Atomic, so it can be replaced
// while another thread encodes.
std::atomic<TirmonJpegEncoder> g_jpegEncoder{nullptr};

// A member of a kind that does not convert reads as missing: the library would throw, and the
// upload thread that reads the service's nodes has no one to catch it.
std::string TextOf(const Json::Value& json, const char* key) {
    // A value that is not an object can't be indexed by a key without a throw, so it is read as
    // null. Null and a missing member both give an empty text; the number 42 gives "42", an array
    // gives an empty text.
    const Json::Value& member = json.isObject() ? json[key] : Json::Value::nullSingleton();
    return member.isConvertibleTo(Json::stringValue) ? member.asString() : std::string();
}

int32_t IntOf(const Json::Value& json, const char* key) {
    const Json::Value& member = json.isObject() ? json[key] : Json::Value::nullSingleton();
    // A text does not convert, so "12" gives 0, and so does a number outside the int range such as
    // 3000000000. A caller can't tell a missing id from a real 0.
    return member.isConvertibleTo(Json::intValue) ? member.asInt() : 0;
}

} // namespace

void SetTirmonJpegEncoder(TirmonJpegEncoder encoder) {
    g_jpegEncoder.store(encoder);
}

bool EncodeTirmonJpeg(const QByteArray& picture, QByteArray& jpeg) {
    // Loaded once, so that the null test and the call use the same function even if another thread
    // sets a new one in between.
    const TirmonJpegEncoder encoder = g_jpegEncoder.load();
    return encoder && encoder(picture, jpeg);
}

std::string Workspace::GetId() const {
    return TextOf(m_Json, "id");
}

std::string Workspace::GetProjectsUrl() const {
    return m_pClient->GetProjectsUrl(GetId());
}

// The list is emptied first, so a failure leaves it empty. An accepted answer whose "data" is not
// an array still counts as success, with no projects.
bool Workspace::GetProjects(std::vector<std::unique_ptr<Project>>& projects) {
    projects.clear();
    Json::Value answer;
    if (!m_pClient->Get(GetProjectsUrl(), answer)) {
        m_pClient->LogF(2, u"getProjects err");
        return false;
    }
    if (!m_pClient->CheckResult(u"getProjects", answer))
        return false;
    const Json::Value& data = answer["data"];
    if (data.isArray())
        for (const Json::Value& item : data)
            projects.push_back(std::make_unique<Project>(m_pClient, item, this));
    return true;
}

// The caller's project is replaced only on success; on a failure it keeps what it held.
bool Workspace::CreateProject(const std::string& name, const std::string& alias,
                              const std::string& description, std::unique_ptr<Project>& project) {
    Json::Value body(Json::objectValue);
    body["workspaceId"] = GetId();
    body["name"] = name;
    body["alias"] = alias;
    body["description"] = description;
    Json::Value answer;
    if (!m_pClient->Post(GetProjectsUrl(), body, answer)) {
        m_pClient->LogF(2, u"createProject err");
        return false;
    }
    if (!m_pClient->CheckResult(u"createProject", answer))
        return false;
    project = std::make_unique<Project>(m_pClient, answer["data"], this);
    return true;
}

// Only the service's project is deleted: the local object stays with its owner, and its URLs then
// point to a project that is gone.
bool Workspace::DeleteProject(Project& project) {
    Json::Value answer;
    if (!m_pClient->Delete(project.GetBaseUrl(), answer)) {
        m_pClient->LogF(2, u"deleteProject err");
        return false;
    }
    return m_pClient->CheckResult(u"deleteProject", answer);
}

std::string Project::GetId() const {
    return TextOf(m_Json, "id");
}

std::string Project::GetBaseUrl() const {
    // The id is text from the service, so it is escaped to stay one path segment: "a/b" becomes
    // "a%2Fb" instead of adding a level.
    return m_pWorkspace->GetProjectsUrl() + "/" + EscapeUrlSegment(GetId());
}

std::string Project::GetNodesUrl() const {
    return GetBaseUrl() + "/tree/nodes";
}

std::string Project::GetNodeUrl(int32_t nodeId) const {
    return GetNodesUrl() + "/" + std::to_string(nodeId);
}

// The old root is dropped before the request, so after a failure the caller holds null and never
// an outdated tree.
bool Project::GetRoot(std::unique_ptr<CRootItem>& root) {
    root.reset();
    Json::Value answer;
    if (!m_pClient->Get(GetNodesUrl(), answer)) {
        m_pClient->LogF(2, u"getRoot err");
        return false;
    }
    if (!answer.isObject() || !answer["success"].asBool())
        return false;
    root = std::make_unique<CRootItem>(this, nullptr, answer["data"]);
    return true;
}

bool Project::CreateNode(const std::string& name, const std::string& type, int32_t orvexId, int32_t sortOrder,
                         CTreeItem* parent, Json::Value& answer) {
    Json::Value body(Json::objectValue);
    body["name"] = name;
    body["type"] = type;
    body["orvexId"] = orvexId;
    body["sortOrder"] = sortOrder;
    body["description"] = "";
    body["parameters"] = Json::Value(Json::objectValue);
    // A node without a parent is sent with no "parentId" at all; this is how CreateRoot makes the
    // top node.
    if (parent)
        body["parentId"] = parent->GetNodeId();
    if (!m_pClient->Post(GetNodesUrl(), body, answer)) {
        m_pClient->LogF(2, u"createProject err");
        return false;
    }
    return m_pClient->CheckResult(u"createProject", answer);
}

bool Project::CreateRoot(const std::string& name, std::unique_ptr<CRootItem>& root) {
    Json::Value answer;
    if (!CreateNode(name, "general", 0, 0, nullptr, answer))
        return false;
    root = std::make_unique<CRootItem>(this, nullptr, answer["data"]);
    return true;
}

// T follows from the pointer type passed by the four wrappers below. The caller must put the
// matching "type" into the body: it is not set or compared here, while GetChildren later picks the
// class by that text. Any "parentId" already in the body is overwritten.
template <class T> bool Project::CreateItem(Json::Value& body, CTreeItem* parent, T*& item) {
    item = nullptr;
    // The new item belongs to its parent's child list: without a parent nobody would own it.
    if (!parent) {
        m_pClient->LogF(2, u"createItem err");
        return false;
    }
    body["parentId"] = parent->GetNodeId();
    Json::Value answer;
    if (!m_pClient->Post(GetNodesUrl(), body, answer)) {
        m_pClient->LogF(2, u"createItem err");
        return false;
    }
    if (!m_pClient->CheckResult(u"createItem", answer))
        return false;
    auto created = std::make_unique<T>(this, parent, answer["data"]);
    // The pointer is taken before the move, which leaves created empty. The caller gets it without
    // ownership: it is valid only while the parent keeps the child.
    item = created.get();
    parent->AddChild(std::move(created));
    return true;
}

bool Project::CreateGeneralItem(Json::Value body, CTreeItem* parent, CGeneralItem*& item) {
    return CreateItem(body, parent, item);
}

bool Project::CreateMachineItem(Json::Value body, CTreeItem* parent, CMachineItem*& item) {
    return CreateItem(body, parent, item);
}

bool Project::CreatePointItem(Json::Value body, CTreeItem* parent, CPointItem*& item) {
    return CreateItem(body, parent, item);
}

bool Project::CreateMeasItem(Json::Value body, CTreeItem* parent, CMeasItem*& item) {
    return CreateItem(body, parent, item);
}

// Finds a node by its orvexId instead of its node id: 7 asks for "/orvexmeas/7" below the nodes
// URL. The item has no parent and belongs to the caller.
bool Project::GetMeasItem(int32_t orvexId, std::unique_ptr<CMeasItem>& item) {
    item.reset();
    Json::Value answer;
    if (!m_pClient->Get(GetNodesUrl() + FormatStdString("/orvexmeas/%d", orvexId), answer)) {
        m_pClient->LogF(2, u"getMeasItem err");
        return false;
    }
    // Looked up by the upload thread, where a throw of the library would end the program.
    const Json::Value& success = answer.isObject() ? answer["success"] : Json::Value::nullSingleton();
    // A missing success reads as null, which converts to false; a text does not convert and also
    // ends here. Past this line the answer is surely an object, so indexing "data" can't throw.
    if (!success.isConvertibleTo(Json::booleanValue) || !success.asBool())
        return false;
    item = std::make_unique<CMeasItem>(this, nullptr, answer["data"]);
    return true;
}

// The local item is not touched. When it sits in a parent's list, RemoveChild is the separate step
// that drops it.
bool Project::DeleteItem(ProjectItem& item) {
    Json::Value answer;
    if (!m_pClient->Delete(item.GetNodeUrl(), answer)) {
        m_pClient->LogF(2, u"deleteItem err");
        return false;
    }
    return m_pClient->CheckResult(u"deleteItem", answer);
}

bool Project::DeleteAllReadings() {
    Json::Value answer;
    // There is no node id in this URL, so it addresses the readings of the whole project;
    // CleanData addresses those of one node.
    if (!m_pClient->Delete(GetNodesUrl() + "/readings", answer)) {
        m_pClient->LogF(2, u"deleteItem err");
        return false;
    }
    return m_pClient->CheckResult(u"deleteItem", answer);
}

int32_t ProjectItem::GetNodeId() const {
    return IntOf(m_Json, "id");
}

int32_t ProjectItem::GetOrvexId() const {
    return IntOf(m_Json, "orvexId");
}

bool ProjectItem::UpdateParam() {
    Json::Value answer;
    // The whole JSON of the item is sent, so changes must be in m_Json before the call. The answer
    // is only checked and not merged back.
    if (!m_pClient->Put(GetNodeUrl(), m_Json, answer)) {
        m_pClient->LogF(2, u"updateParam err");
        return false;
    }
    return m_pClient->CheckResult(u"updateParam", answer);
}

// Gives pointers to children that this node goes on owning. On a failure the caller's list is left
// as it was passed in.
bool CTreeItem::GetChildren(std::vector<ProjectItem*>& children) {
    const auto copyOut = [this, &children] {
        children.clear();
        for (const auto& child : m_Children)
            children.push_back(child.get());
    };
    // Once loaded, the list is answered from memory: changes made in the service by others are not
    // seen, while AddChild and RemoveChild work on the local list.
    if (m_bChildrenLoaded) {
        copyOut();
        return true;
    }
    Json::Value answer;
    if (!m_pClient->Get(GetNodeUrl() + "?childrenDepth=1", answer)) {
        m_pClient->LogF(2, u"getMeasItem err");
        return false;
    }
    if (!m_pClient->CheckResult(u"getMeasItem", answer))
        return false;
    m_bChildrenLoaded = true;
    if (!answer.isMember("data")) {
        m_pClient->LogF(2, u"getMeasItem ret does not have data");
        return false;
    }
    const Json::Value& data = answer["data"];
    // The kind is tested first because isMember throws on a value that is neither an object nor
    // null.
    if (!data.isObject() || !data.isMember("children")) {
        m_pClient->LogF(2, u"getMeasItem ret does not have children");
        return false;
    }
    const Json::Value& list = data["children"];
    if (!list.isArray()) {
        m_pClient->LogF(2, u"getMeasItem ret is not an array");
        return false;
    }
    for (const Json::Value& element : list) {
        const std::string type =
            element.isObject() && element["type"].isString() ? element["type"].asString() : "";
        std::unique_ptr<ProjectItem> item;
        if (type == "general")
            item = std::make_unique<CGeneralItem>(m_pProject, this, element);
        else if (type == "machine")
            item = std::make_unique<CMachineItem>(m_pProject, this, element);
        else if (type == "point")
            item = std::make_unique<CPointItem>(m_pProject, this, element);
        else if (type == "measurement")
            item = std::make_unique<CMeasItem>(m_pProject, this, element);
        // An element of an unknown type, or without a text type, is skipped silently: "machine",
        // "folder", "point" gives two children, in the order of the answer.
        if (item)
            m_Children.push_back(std::move(item));
    }
    copyOut();
    return true;
}

// Compares addresses among the direct children only, not deeper. The erase destroys the child, so
// pointers to it from GetChildren or CreateItem must not be used afterwards.
bool CTreeItem::RemoveChild(ProjectItem* child) {
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it)
        if (it->get() == child) {
            m_Children.erase(it);
            // Returns at once, since the erase has made the iterator invalid.
            return true;
        }
    return false;
}

bool CTreeItem::GetImageList(std::vector<std::pair<int32_t, std::string>>& images) {
    images.clear();
    Json::Value answer;
    if (!m_pClient->Get(GetImagesUrl(), answer))
        return false;
    if (!m_pClient->CheckResult(u"getImageList", answer))
        return false;
    const Json::Value& data = answer["data"];
    // An element without a usable id or file name is still listed, with 0 or an empty text.
    if (data.isArray())
        for (const Json::Value& element : data)
            images.emplace_back(IntOf(element, "id"), TextOf(element, "originalFileName"));
    return true;
}

bool CTreeItem::DeleteImage(int32_t imageId) {
    Json::Value answer;
    return m_pClient->Delete(GetImagesUrl() + "/" + std::to_string(imageId), answer);
}

bool CTreeItem::UploadImage(const std::string& name, const QByteArray& picture) {
    QByteArray jpeg;
    // Encoding comes before any request: with no encoder set, or a picture it refuses, nothing is
    // sent.
    if (!EncodeTirmonJpeg(picture, jpeg))
        return false;
    std::vector<MultipartPart> parts(2);
    parts[0].kind = MultipartPart::File;
    parts[0].name = "file";
    parts[0].value = name;
    parts[0].data = jpeg;
    parts[1].kind = MultipartPart::Text;
    parts[1].name = "caption";
    parts[1].value = name;
    Json::Value answer;
    return m_pClient->PostMultipart(GetImagesUrl(), parts, answer);
}

// Posts to the same URL as AppendReadingsTrim, but the answer goes through CheckResult: a refusal
// by the service gives false, and a malformed envelope can throw Json::LogicError.
bool Project::CMeasItem::AppendData(const Json::Value& readings) {
    Json::Value body(Json::objectValue);
    body["treeNodeId"] = GetNodeId();
    body["data"] = readings;
    Json::Value answer;
    if (!m_pClient->Post(m_pProject->GetNodesUrl() + "/readings/trim", body, answer)) {
        m_pClient->LogF(2, u"appendData err");
        return false;
    }
    return m_pClient->CheckResult(u"appendData", answer);
}

bool Project::CMeasItem::CleanData() {
    Json::Value answer;
    if (!m_pClient->Delete(GetNodeUrl() + "/readings", answer)) {
        m_pClient->LogF(2, u"cleanData err");
        return false;
    }
    return m_pClient->CheckResult(u"cleanData", answer);
}

// --- readings of the upload queue ---

bool Project::CMeasItem::PostReadings(const std::string& suffix, const Json::Value& readings) {
    // Shared by the two calls below, which differ only in the URL's suffix. True means that Post
    // succeeded; what the service answered is written to the log and does not change the result.
    Json::Value body(Json::objectValue);
    body["treeNodeId"] = GetNodeId();
    body["data"] = readings;
    Json::Value answer;
    if (!m_pClient->Post(m_pProject->GetNodesUrl() + suffix, body, answer)) {
        m_pClient->LogF(2, u"appendData err");
        return false;
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation puts the answer on a single line, so it stays one log message. The text
    // is built even when level 0 is not written.
    writer["indentation"] = "";
    m_pClient->LogF(0, u"appendData %s", QString::fromStdString(Json::writeString(writer, answer)));
    return true;
}

bool Project::CMeasItem::AppendReadings(const Json::Value& readings) {
    return PostReadings("/readings", readings);
}

bool Project::CMeasItem::AppendReadingsTrim(const Json::Value& readings) {
    return PostReadings("/readings/trim", readings);
}

// --- end readings of the upload queue ---
