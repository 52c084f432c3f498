#pragma once

#include "TracedSqliteDb.h"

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

    // The server's database list: unset means the list cannot be read.
    bool SupportsDatabaseList() override { return supportsDatabaseList; }
    bool ListServerDatabases(QStringList& names) override {
        ++listCalls;
        if (!serverDatabases)
            return false;
        names = *serverDatabases;
        return true;
    }
    QString GetServerDatabaseName() override { return serverDatabaseName; }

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
    std::optional<QStringList> serverDatabases;
    QString serverDatabaseName;
    std::optional<QString> onlineLock;
    bool failOnlineLockRead = false;
    bool failCollectionStateRead = false;
    int listCalls = 0;
    int collectionStateReads = 0;
};

} // namespace dbtest
