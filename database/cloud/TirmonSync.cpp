#include "database/cloud/TirmonSync.h"

#include "core/I_InfoWnd.h"
#include "core/StringUtils.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrCommon.h"
#include "database/DbInfoXml.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/Progress.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>

using Project = CTirmonSync::Project;
using ProjectItem = Project::ProjectItem;
using CTreeItem = Project::CTreeItem;

namespace {

// The OK button of a message box.
constexpr uint32_t kStyleOk = 0;

// A failing step ends its worker with this text.
struct SyncFailure {
    QString text;
};

[[noreturn]] void Fail(const QString& text) {
    throw SyncFailure{text};
}

QString PathOf(const CBranch& branch) {
    return GetTreeItemPath(&branch, true);
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

CTirmonSync::CTirmonSync(const TirmonSyncContext& context) : m_Context(context) {}

void CTirmonSync::LogMessage(const QString& text) {
    if (!m_Context.progress)
        return;
    if (I_InfoWnd* wnd = m_Context.progress->GetProgressWindow())
        wnd->ShowMessageBox(text, QStringLiteral("DBG Err"), kStyleOk);
}

int CTirmonSync::GetLogLevel() {
    return m_Context.settings ? m_Context.settings->LogLvl : 2;
}

std::string CTirmonSync::GetServer() {
    return m_Context.settings ? CStringToUtf8(m_Context.settings->Srvr) : std::string();
}

std::string CTirmonSync::GetUser() {
    return m_Context.settings ? CStringToUtf8(m_Context.settings->Usr) : std::string();
}

std::string CTirmonSync::GetCredential() {
    return m_Context.settings ? CStringToUtf8(m_Context.settings->Pwd) : std::string();
}

std::string CTirmonSync::GetDatabaseName() {
    return m_Context.database ? CStringToUtf8(m_Context.database->GetName()) : std::string();
}

void CTirmonSync::RunCommand(ProgressJob* job, void (*command)(CTirmonSync& sync, SyncResult& result)) {
    if (!job || !job->userData || !job->arg)
        return;
    auto& result = *static_cast<SyncResult*>(job->userData);
    const auto& context = *static_cast<TirmonSyncContext*>(job->arg);
    if (!context.progress || !context.database) {
        result.ok = false;
        result.text = QStringLiteral("Unknown error");
        return;
    }
    // Logged out at the start; the client and every service object go with this frame.
    CTirmonSync sync(context);
    try {
        command(sync, result);
    } catch (const SyncFailure& failure) {
        result.ok = false;
        result.text = failure.text;
    } catch (...) {
        result.ok = false;
        result.text = QStringLiteral("Unknown error");
    }
}

void CTirmonSync::RunSynchronize(ProgressJob* job) {
    RunCommand(job, [](CTirmonSync& sync, SyncResult& result) { sync.Synchronize(result); });
}

void CTirmonSync::RunEraseAll(ProgressJob* job) {
    RunCommand(job, [](CTirmonSync& sync, SyncResult&) { sync.EraseAll(); });
}

void CTirmonSync::RunEraseSelected(ProgressJob* job) {
    RunCommand(job, [](CTirmonSync& sync, SyncResult& result) { sync.EraseSelected(result); });
}

void CTirmonSync::RunDeleteDatabase(ProgressJob* job) {
    RunCommand(job, [](CTirmonSync& sync, SyncResult&) { sync.DeleteDatabase(); });
}

void CTirmonSync::Begin(Command command, Start& start) {
    CProgress& progress = *m_Context.progress;
    const bool deleting = command == Command::Delete;
    progress.SetProgress(0);
    progress.SetInfoTextF(g_strCloud.Connecting);
    std::string userId, userName;
    if (!GetUserMe(userId, userName, start.workspaces, start.workspace))
        Fail(command == Command::Synchronize || deleting ? g_strCloud.CantConnect
                                                         : QStringLiteral("Can't connect?"));
    if (!start.workspace)
        Fail(QStringLiteral("Default workspace was not found?"));
    progress.SetProgress(deleting ? 30 : 10);
    progress.SetInfoTextF(g_strCloud.ReadingDatabases);
    if (!start.workspace->GetProjects(start.projects))
        Fail(command == Command::EraseAll ? QStringLiteral("Can't read databases?")
                                          : QStringLiteral("Cant read databases?"));
    const std::string name = GetDatabaseName();
    for (const auto& project : start.projects) {
        const Json::Value& json = project->GetJson();
        if (json.isObject() && json["name"].isString() && json["name"].asString() == name) {
            start.project = project.get();
            break;
        }
    }
    if (!deleting)
        progress.SetProgress(20);
    if (start.project || command == Command::Synchronize)
        return;
    if (deleting)
        Fail(g_strCloud.DatabaseDoesNotExist + QStringLiteral(": ") + m_Context.database->GetName());
    Fail(g_strCloud.DatabaseDoesNotExist);
}

void CTirmonSync::Synchronize(SyncResult& result) {
    Start start;
    Begin(Command::Synchronize, start);
    CProgress& progress = *m_Context.progress;
    std::unique_ptr<Project> created;
    if (!start.project) {
        progress.SetInfoText(g_strCloud.CreatingDatabase + QStringLiteral(": ") +
                             m_Context.database->GetName());
        const std::string name = GetDatabaseName();
        if (!start.workspace->CreateProject(name, name, "Orvex database", created) || !created)
            Fail(QStringLiteral("Err creating database?"));
        start.project = created.get();
    }
    progress.SetProgress(30);
    // Nothing to mirror, and no name for the root, without the database's own root.
    auto* local = dynamic_cast<CBranch*>(m_Context.database->GetTreeRoot());
    if (!local)
        Fail(QStringLiteral("Err creating database root?"));
    std::unique_ptr<Project::CRootItem> root;
    if (!start.project->GetRoot(root) || !root) {
        progress.SetInfoText(g_strCloud.CreatingItem + QStringLiteral(": ") + local->GetName());
        if (!start.project->CreateRoot(CStringToUtf8(local->GetName()), root) || !root)
            Fail(QStringLiteral("Err creating database root?"));
        ++result.added;
    }
    SyncNode(*start.project, *root, *local, 0, 100, result);
}

void CTirmonSync::SyncNode(Project& project, CTreeItem& node, CBranch& branch, double from, double to,
                           SyncResult& result) {
    CProgress& progress = *m_Context.progress;
    if (progress.IsCancelled())
        Fail(g_strCloud.Canceled);
    const QString path = PathOf(branch);
    std::vector<I_DB_TreeItem*> local;
    for (uint64_t i = 0; i < branch.GetChildCount(); ++i)
        if (I_TreeItem* child = branch.GetChild(i))
            if (I_DB_TreeItem* item = child->AsDbItem())
                local.push_back(item);
    std::vector<ProjectItem*> remote;
    if (!node.GetChildren(remote))
        Fail(QStringLiteral("Err reading ") + path);
    const auto take = [&remote](auto* item) { remote.erase(std::find(remote.begin(), remote.end(), item)); };
    const auto find = [&remote](auto typeTag, int32_t orvexId) {
        using T = std::remove_pointer_t<decltype(typeTag)>;
        for (ProjectItem* item : remote)
            if (auto* typed = dynamic_cast<T*>(item); typed && typed->GetOrvexId() == orvexId)
                return typed;
        return static_cast<T*>(nullptr);
    };
    const double step = local.empty() ? 0 : (to - from) / double(local.size());
    double at = from;
    for (I_DB_TreeItem* child : local) {
        progress.SetProgress(at);
        progress.SetInfoText(path);
        const int32_t kind = child->GetItemKind();
        if (kind == TREE_ITEM_DATA_CELL) {
            auto* cell = dynamic_cast<CDataCell*>(child);
            if (!cell || !cell->IsCloudMeasurement())
                continue;
            if (Project::CMeasItem* item = find(static_cast<Project::CMeasItem*>(nullptr), cell->GetId())) {
                cell->WriteMeasurementNodeJson(item->GetJson());
                item->UpdateParam();
                take(item);
                continue;
            }
            Json::Value measurement;
            cell->GetMeasurementJson(measurement);
            Project::CMeasItem* created = nullptr;
            if (!project.CreateMeasItem(measurement, &node, created) || !created)
                Fail(QStringLiteral("Err creating ") + path);
            Json::Value readings;
            if (cell->GetValuesJson(g_UserGlobalSettings.GetCloudDeleteMaxCount(), readings))
                created->AppendData(readings);
            ++result.added;
            continue;
        }
        if (kind != TREE_ITEM_BRANCH)
            continue;
        auto* sub = dynamic_cast<CBranch*>(child);
        if (!sub || !sub->HasCloudMeasurement())
            continue;
        CTreeItem* item = find(static_cast<CTreeItem*>(nullptr), sub->GetId());
        if (item) {
            sub->FillCloudJson(item->GetJson());
            item->UpdateParam();
            SyncImage(*item, *sub);
            take(item);
        } else {
            const std::unique_ptr<Json::Value> body = sub->ToMachineJson();
            bool made = false;
            switch (sub->GetType()) {
            case BRANCH_GENERAL: {
                Project::CGeneralItem* general = nullptr;
                made = project.CreateGeneralItem(*body, &node, general) && general;
                item = general;
                break;
            }
            case BRANCH_MACHINE: {
                Project::CMachineItem* machine = nullptr;
                made = project.CreateMachineItem(*body, &node, machine) && machine;
                item = machine;
                break;
            }
            case BRANCH_POINT_1D:
            case BRANCH_POINT_2D:
            case BRANCH_POINT_3D: {
                Project::CPointItem* point = nullptr;
                made = project.CreatePointItem(*body, &node, point) && point;
                item = point;
                break;
            }
            default:
                // Not a kind of node the service knows.
                continue;
            }
            if (!made)
                Fail(QStringLiteral("Err creating ") + path);
            SyncImage(*item, *sub);
            ++result.added;
        }
        SyncNode(project, *item, *sub, at, at + step, result);
        at += step;
    }
    // What is left has no local counterpart any more.
    for (ProjectItem* item : remote) {
        progress.SetInfoText(g_strCommon.Delete + QLatin1Char(' ') + path);
        if (!project.DeleteItem(*item))
            Fail(FormatString("Err delete %s", path));
        ++result.removed;
        node.RemoveChild(item);
    }
    progress.SetProgress(to);
}

void CTirmonSync::SyncImage(CTreeItem& node, CBranch& branch) {
    std::vector<std::pair<int32_t, std::string>> images;
    if (!node.GetImageList(images))
        return;
    const auto deleteStartingWith = [&](const char* prefix) {
        for (const auto& [id, name] : images)
            if (name.rfind(prefix, 0) == 0)
                node.DeleteImage(id);
    };
    int32_t id = 0;
    if (!branch.GetMachTypeImageId(id) || id <= 0) {
        deleteStartingWith("orvexImg");
        return;
    }
    const std::string name = FormatStdString("orvexImg%d.jpg", id);
    for (const auto& image : images)
        if (image.second == name)
            return;
    deleteStartingWith("orvex");
    tImage picture;
    if (m_Context.database->ReadImage(id, &picture))
        node.UploadImage(name, picture.Bytes);
}

void CTirmonSync::EraseAll() {
    Start start;
    Begin(Command::EraseAll, start);
    CProgress& progress = *m_Context.progress;
    progress.SetProgress(30);
    if (!start.project->DeleteAllReadings())
        Fail(QStringLiteral("Err - Can't erase all readings?"));
    progress.SetProgress(100);
    Pause();
}

void CTirmonSync::EraseSelected(SyncResult& result) {
    if (result.cells.empty())
        return;
    Start start;
    Begin(Command::EraseSelected, start);
    CProgress& progress = *m_Context.progress;
    progress.SetProgress(30);
    const double step = 70.0 / double(result.cells.size());
    for (size_t i = 0; i < result.cells.size(); ++i) {
        CDataCell* cell = result.cells[i];
        progress.SetProgress(30 + double(i) * step);
        if (!cell)
            continue;
        progress.SetInfoText(GetTreeItemPath(cell, true));
        std::unique_ptr<Project::CMeasItem> item;
        if (start.project->GetMeasItem(cell->GetId(), item) && item && item->CleanData())
            ++result.erased;
    }
}

void CTirmonSync::DeleteDatabase() {
    Start start;
    Begin(Command::Delete, start);
    CProgress& progress = *m_Context.progress;
    progress.SetProgress(50);
    if (!start.workspace->DeleteProject(*start.project))
        Fail(QStringLiteral("Can't delete database?"));
    progress.SetProgress(100);
    Pause();
}
