#pragma once

#include "TracedSqliteDb.h"

#include "database/DbList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

namespace dbtest {

// A server back-end as far as the shared bodies can tell: the SQLite back-end over a real
// file under a type id of its own, whose server questions are answered as the test scripts
// them. Everything not scripted reads and writes the file.
class ScriptedServerDb : public TracedSqliteDb {
public:
    // Not the SQLite back-end's id, so the shared bodies take their server branches.
    static constexpr int kScriptedTypeId = 4712;

    using TracedSqliteDb::TracedSqliteDb;

    int GetTypeId() override { return kScriptedTypeId; }

    // The server's database list: unset means the list cannot be read, unless a server
    // folder is set, whose .vxb files are then the server's databases (by base name, sorted).
    bool SupportsDatabaseList() override { return supportsDatabaseList; }
    bool ListServerDatabases(QStringList& names) override {
        ++listCalls;
        if (failDatabaseList)
            return false;
        if (!serverDatabases && !serverFolder.isEmpty()) {
            names.clear();
            for (const QFileInfo& file :
                 QDir(serverFolder).entryInfoList({QStringLiteral("*.vxb")}, QDir::Files, QDir::Name))
                names << file.completeBaseName();
            return true;
        }
        if (!serverDatabases)
            return false;
        names = *serverDatabases;
        return true;
    }
    QString GetServerDatabaseName() override { return serverDatabaseName; }

    // Partitioned when scripted so; otherwise as the file's information says.
    bool IsPartitioned() override { return partitioned ? *partitioned : TracedSqliteDb::IsPartitioned(); }

    // A database of the server folder: an object of this back-end over its file, scripted as
    // this one, added to the configured databases. False when the folder has no such file.
    bool CloneForDatabase(const QString& dbName, I_Db*& newDb) override {
        newDb = nullptr;
        ++cloneCalls;
        const QString path = ServerFile(dbName);
        if (failClone || serverFolder.isEmpty() || !QFileInfo::exists(path))
            return false;
        newDb = MakeSibling(dbName, path);
        return true;
    }

    // The next partition of the series: a new file "<base>_part_<yyyyMMdd_HHmmss>" in the
    // server folder, with its object added to the configured databases.
    bool CreateServerDatabase(I_Db*& newDb) override {
        newDb = nullptr;
        if (failCreate || serverFolder.isEmpty())
            return false;
        QString base = serverDatabaseName;
        const int cut = int(base.indexOf(QStringLiteral("_part_")));
        if (cut > 0)
            base = base.left(cut);
        QDateTime stamp = QDateTime::currentDateTime();
        QString name;
        do {
            name = base + QStringLiteral("_part_") + stamp.toString(QStringLiteral("yyyyMMdd_HHmmss"));
            stamp = stamp.addSecs(1);
        } while (QFileInfo::exists(ServerFile(name)));
        DB_SQLite* made = DB_SQLite::CreateDatabaseAt(name, ServerFile(name));
        if (!made)
            return false;
        delete made;
        newDb = MakeSibling(name, ServerFile(name));
        ++createCalls;
        return true;
    }

    QString ServerFile(const QString& dbName) const {
        return QDir(serverFolder).filePath(dbName + QStringLiteral(".vxb"));
    }

    // The online lock text: unset reads the file; failOnlineLockRead makes the row unreadable.
    bool ReadOnlineLock(QString& text) override {
        if (failOnlineLockRead)
            return false;
        if (onlineLock) {
            text = *onlineLock;
            return true;
        }
        return TracedSqliteDb::ReadOnlineLock(text);
    }

    // The collection state: failCollectionStateRead makes the row unreadable.
    bool ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS) override {
        ++collectionStateReads;
        if (failCollectionStateRead)
            return false;
        return TracedSqliteDb::ReadCollectionState(viewOnly, statIntervalS, dynIntervalS);
    }

    bool supportsDatabaseList = true;
    // The folder whose .vxb files are the server's databases; empty for none.
    QString serverFolder;
    std::optional<bool> partitioned;
    bool failDatabaseList = false;
    bool failClone = false;
    bool failCreate = false;
    int cloneCalls = 0;
    int createCalls = 0;
    std::optional<QStringList> serverDatabases;
    QString serverDatabaseName;
    std::optional<QString> onlineLock;
    bool failOnlineLockRead = false;
    bool failCollectionStateRead = false;
    int listCalls = 0;
    int collectionStateReads = 0;

private:
    ScriptedServerDb* MakeSibling(const QString& dbName, const QString& path) {
        auto* db = new ScriptedServerDb(GetErrorSink());
        db->SetName(dbName);
        db->SetFilePath(path);
        db->serverDatabaseName = dbName;
        db->serverFolder = serverFolder;
        db->partitioned = partitioned;
        db->supportsDatabaseList = supportsDatabaseList;
        if (CDbList* list = GetOwnerList())
            list->Add(db);
        return db;
    }
};

} // namespace dbtest
