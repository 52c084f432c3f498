// The collector program with one more back-end, "PartitionFile": a database file that counts as
// a partition of a server database. Its server size is the file's size in whole MB, and its
// next partition is a new file "<name>_2.vxb" beside it, named "<name>_2", with the same
// partition settings. Its db.ini sections hold the keys of a SQLite section. Its connection is
// lost as a server's at its restart when the file "<file>.drop" is there: the next commit closes
// it once it has committed (and takes the file away), so that the next pass reconnects. With
// PARTITION_PROBE_SAME_TREE set, the next partition is a copy of the full one (its tree, units
// and cells under the same ids), as a server that makes its partitions with the tree; its size
// is then what it has grown since. PARTITION_PROBE_MAKE_MS: how long making it takes.
//
//     partition_collector_probe -DB:<name> -MODE:<mode>     (as the collector program)
#include "collector/CollectorMain.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/sqlite/DB_SQLite.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class PartitionFileDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;

    QString GetDriverName() override { return QStringLiteral("PartitionFile"); }
    I_Db* NewInstance(const QString& name, IDbError* sink) override {
        return new PartitionFileDb(name, sink);
    }
    bool GetServerDatabaseSizeMB(int& mb) override {
        double size = 0;
        if (!GetDatabaseSizeMB(size))
            return false;
        mb = int(size - m_copiedMB);
        return true;
    }
    bool CommitTransaction() override {
        const bool committed = DB_SQLite::CommitTransaction();
        if (QFile::remove(GetFilePath() + QStringLiteral(".drop")))
            Disconnect();
        return committed;
    }
    bool CreateServerDatabase(I_Db*& next) override {
        next = nullptr;
        int limit = 0;
        if (!GetPartitionSizeMB(limit))
            return false;
        const QFileInfo file(GetFilePath());
        const QString name = GetName() + QStringLiteral("_2");
        const QString path = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() +
                             QStringLiteral("_2.") + file.suffix();
        const bool sameTree = qEnvironmentVariableIsSet("PARTITION_PROBE_SAME_TREE");
        double copiedMB = 0;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(qEnvironmentVariableIntValue("PARTITION_PROBE_MAKE_MS")));
        if (sameTree) {
            QFile::remove(path);
            if (Execute(QStringLiteral("VACUUM INTO '%1';").arg(path)) != 1)
                return false;
            DB_SQLite copy(name, nullptr);
            int code = 1;
            if (!copy.SetDatabaseFile(path) || !copy.OpenAndCheck(&code, nullptr, nullptr) ||
                !copy.GetDatabaseSizeMB(copiedMB))
                return false;
            copy.CloseDatabase();
        } else {
            std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
            if (made)
                made->CloseDatabase();
        }
        // The partition settings go into the new file as the server gives them to its partitions.
        DB_SQLite opened(name, nullptr);
        int code = 1;
        const bool set = opened.SetDatabaseFile(path) && opened.OpenAndCheck(&code, nullptr, nullptr) &&
                         opened.SetPartitioned(1) && opened.SetPartitionSizeMB(limit);
        opened.CloseDatabase();
        if (!set) {
            if (IDbError* log = GetErrorSink())
                log->ReportFormat(QStringLiteral("Probe : the next partition %s was not made"), path);
            return false;
        }
        auto* db = new PartitionFileDb(name, GetErrorSink());
        db->SetDatabaseFile(path);
        db->m_copiedMB = copiedMB;
        next = db;
        return true;
    }

private:
    double m_copiedMB = 0; // the size it was made with
};

} // namespace

int main(int argc, char** argv) {
    RegisterDbPrototype(DbPrototypeGroup::Always, [](const QString& name, IDbError* sink) -> I_Db* {
        return new PartitionFileDb(name, sink);
    });
    return RunCollectorProgram(argc, argv);
}
