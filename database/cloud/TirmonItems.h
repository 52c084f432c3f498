#pragma once

#include "database/cloud/TirmonClient.h"

#include <json/value.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The service's objects: each keeps the JSON the service gave for it and issues its requests
// through the client that made it.
class CTirmonClient::TirmonServerItem {
public:
    TirmonServerItem(CTirmonClient* client, Json::Value json) : m_pClient(client), m_Json(std::move(json)) {}
    virtual ~TirmonServerItem() = default;
    TirmonServerItem(const TirmonServerItem&) = delete;
    TirmonServerItem& operator=(const TirmonServerItem&) = delete;

    CTirmonClient* GetClient() const { return m_pClient; }
    // The service's object as last read, or as rewritten by the caller.
    Json::Value& GetJson() { return m_Json; }
    const Json::Value& GetJson() const { return m_Json; }

protected:
    CTirmonClient* m_pClient;
    Json::Value m_Json;
};

class CTirmonClient::Workspace : public CTirmonClient::TirmonServerItem {
public:
    class Project;

    using TirmonServerItem::TirmonServerItem;
    // The "id" read as text.
    std::string GetId() const;
    std::string GetProjectsUrl() const;
    // The list is emptied first; an answer without an array in "data" gives an empty list.
    bool GetProjects(std::vector<std::unique_ptr<Project>>& projects);
    bool CreateProject(const std::string& name, const std::string& alias, const std::string& description,
                       std::unique_ptr<Project>& project);
    bool DeleteProject(Project& project);
};

class CTirmonClient::Workspace::Project : public CTirmonClient::TirmonServerItem {
public:
    class ProjectItem;
    class CTreeItem;
    class CRootItem;
    class CGeneralItem;
    class CMachineItem;
    class CPointItem;
    class CMeasItem;

    Project(CTirmonClient* client, Json::Value json, Workspace* workspace)
        : TirmonServerItem(client, std::move(json)), m_pWorkspace(workspace) {}

    Workspace* GetWorkspace() const { return m_pWorkspace; }
    std::string GetId() const;
    std::string GetBaseUrl() const;
    std::string GetNodesUrl() const;
    std::string GetNodeUrl(int32_t nodeId) const;

    // out is cleared first; an answer without success gives false without a line.
    bool GetRoot(std::unique_ptr<CRootItem>& root);
    // Posts the root form of a node; parentId only when a parent is given.
    bool CreateNode(const std::string& name, const std::string& type, int32_t orvexId, int32_t sortOrder,
                    CTreeItem* parent, Json::Value& answer);
    bool CreateRoot(const std::string& name, std::unique_ptr<CRootItem>& root);
    // The new item is owned by the parent, which is required.
    bool CreateGeneralItem(Json::Value body, CTreeItem* parent, CGeneralItem*& item);
    bool CreateMachineItem(Json::Value body, CTreeItem* parent, CMachineItem*& item);
    bool CreatePointItem(Json::Value body, CTreeItem* parent, CPointItem*& item);
    bool CreateMeasItem(Json::Value body, CTreeItem* parent, CMeasItem*& item);
    // out is cleared first; the item has no parent.
    bool GetMeasItem(int32_t orvexId, std::unique_ptr<CMeasItem>& item);
    bool DeleteItem(ProjectItem& item);
    bool DeleteAllReadings();

private:
    template <class T> bool CreateItem(Json::Value& body, CTreeItem* parent, T*& item);

    Workspace* m_pWorkspace;
};

class CTirmonClient::Workspace::Project::ProjectItem : public CTirmonClient::TirmonServerItem {
public:
    ProjectItem(Project* project, CTreeItem* parent, Json::Value json)
        : TirmonServerItem(project->GetClient(), std::move(json)), m_pProject(project), m_pParent(parent) {}

    // Sends the node JSON as held.
    virtual bool UpdateParam();
    virtual std::string GetType() const = 0;

    Project* GetProject() const { return m_pProject; }
    CTreeItem* GetParent() const { return m_pParent; }
    int32_t GetNodeId() const;
    int32_t GetOrvexId() const;
    std::string GetNodeUrl() const { return m_pProject->GetNodeUrl(GetNodeId()); }

protected:
    Project* m_pProject;
    CTreeItem* m_pParent;
};

class CTirmonClient::Workspace::Project::CTreeItem : public ProjectItem {
public:
    using ProjectItem::ProjectItem;

    // Read once in the item's life; the list handed out does not own.
    bool GetChildren(std::vector<ProjectItem*>& children);
    std::string GetImagesUrl() const { return GetNodeUrl() + "/images"; }
    bool GetImageList(std::vector<std::pair<int32_t, std::string>>& images);
    bool DeleteImage(int32_t imageId);
    // picture: the stored bytes of the picture (PNG), sent as JPEG.
    bool UploadImage(const std::string& name, const QByteArray& picture);

    void AddChild(std::unique_ptr<ProjectItem> child) { m_Children.push_back(std::move(child)); }
    // Takes the child out of the list and destroys it; false when it is not a child.
    bool RemoveChild(ProjectItem* child);
    bool AreChildrenLoaded() const { return m_bChildrenLoaded; }

private:
    bool m_bChildrenLoaded = false;
    std::vector<std::unique_ptr<ProjectItem>> m_Children;
};

class CTirmonClient::Workspace::Project::CRootItem : public CTreeItem {
public:
    using CTreeItem::CTreeItem;
    std::string GetType() const override { return "root"; }
};

class CTirmonClient::Workspace::Project::CGeneralItem : public CTreeItem {
public:
    using CTreeItem::CTreeItem;
    std::string GetType() const override { return "general"; }
};

class CTirmonClient::Workspace::Project::CMachineItem : public CTreeItem {
public:
    using CTreeItem::CTreeItem;
    std::string GetType() const override { return "machine"; }
};

class CTirmonClient::Workspace::Project::CPointItem : public CTreeItem {
public:
    using CTreeItem::CTreeItem;
    std::string GetType() const override { return "point"; }
};

class CTirmonClient::Workspace::Project::CMeasItem : public ProjectItem {
public:
    using ProjectItem::ProjectItem;
    std::string GetType() const override { return "measurement"; }
    bool AppendData(const Json::Value& readings);
    bool CleanData();
    // --- readings of the upload queue ---
    // {"treeNodeId": id, "data": readings} to the project's ".../tree/nodes/readings"; false
    // (logged) when the call fails.
    bool AppendReadings(const Json::Value& readings);
    // The same to ".../tree/nodes/readings/trim".
    bool AppendReadingsTrim(const Json::Value& readings);

private:
    bool PostReadings(const std::string& suffix, const Json::Value& readings);
    // --- end readings of the upload queue ---
};

// --- workspace and project of the database ---
inline auto CTirmonClient::GetProject() {
    return static_cast<Workspace::Project*>(LookUpProject());
}
// --- end workspace and project ---

// Makes the JPEG form of a stored picture; the GUI library registers the encoder. Without one
// (the collector) every encoding fails.
using TirmonJpegEncoder = bool (*)(const QByteArray& picture, QByteArray& jpeg);
void SetTirmonJpegEncoder(TirmonJpegEncoder encoder);
bool EncodeTirmonJpeg(const QByteArray& picture, QByteArray& jpeg);
