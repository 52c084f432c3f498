#pragma once

#include "database/cloud/TirmonItems.h"

#include <QString>

#include <vector>

class CBranch;
class CDataCell;
class CProgress;
class I_Db;
class XmlCloud;
struct ProgressJob;

// What a cloud command works with: the progress window's owner that runs the worker, the cloud
// settings in force and the local database (none owned). The cloud dialog provides it.
struct TirmonSyncContext {
    CProgress* progress = nullptr;
    XmlCloud* settings = nullptr;
    I_Db* database = nullptr;
};

// The outcome of one cloud command, made by the caller and filled by the worker.
struct SyncResult {
    bool ok = true;
    QString text;
    // Synchronisation: the nodes created and deleted.
    int added = 0;
    int removed = 0;
    // Erasing selected readings: the chosen cells and the measurements whose readings went.
    std::vector<CDataCell*> cells;
    int erased = 0;
};

// The cloud commands of one database: each worker runs under CProgress::Run with a
// TirmonSyncContext as job->arg and a SyncResult as job->userData, logs in with a client of its
// own and releases every service object when it ends.
class CTirmonSync : public CTirmonClient {
public:
    using Workspace = CTirmonClient::Workspace;
    using Project = Workspace::Project;

    explicit CTirmonSync(const TirmonSyncContext& context);

    // Shown in a box captioned "DBG Err" by the progress window the worker runs under.
    void LogMessage(const QString& text) override;
    int GetLogLevel() override;
    bool IsEnabled() override { return true; }
    std::string GetServer() override;
    std::string GetUser() override;
    std::string GetCredential() override;
    std::string GetDatabaseName() override;

    // Mirrors the database's tree, cloud measurements and machine pictures into its project;
    // cancellable.
    static void RunSynchronize(ProgressJob* job);
    static void RunEraseAll(ProgressJob* job);
    // Erases the readings of the record's cells; cancel requests are not looked at.
    static void RunEraseSelected(ProgressJob* job);
    static void RunDeleteDatabase(ProgressJob* job);

    // Mirrors the children of the local branch into the cloud node, progress from a to b.
    void SyncNode(Project& project, Project::CTreeItem& node, CBranch& branch, double from, double to,
                  SyncResult& result);
    // The branch's machine picture as the node's only picture of ours.
    void SyncImage(Project::CTreeItem& node, CBranch& branch);

private:
    // What every worker does first: logs in, finds the active workspace and reads its projects;
    // the project of the database is null when there is none.
    struct Start {
        std::vector<std::unique_ptr<Workspace>> workspaces;
        Workspace* workspace = nullptr;
        std::vector<std::unique_ptr<Project>> projects;
        Project* project = nullptr;
    };
    enum class Command { Synchronize, EraseAll, EraseSelected, Delete };
    void Begin(Command command, Start& start);
    void Synchronize(SyncResult& result);
    void EraseAll();
    void EraseSelected(SyncResult& result);
    void DeleteDatabase();
    // Runs one command on a client of its own and turns what it raised into the record.
    static void RunCommand(ProgressJob* job, void (*command)(CTirmonSync& sync, SyncResult& result));

    TirmonSyncContext m_Context;
};
