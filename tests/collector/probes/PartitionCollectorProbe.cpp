// The collector program with one more back-end, "PartitionFile": a database file that counts as
// a partition of a server database. Its server size is the file's size in whole MB, and its
// next partition is a new file "<name>_2.vxb" beside it, named "<name>_2", with the same
// partition settings. Its db.ini sections hold the keys of a SQLite section. Its connection is
// lost as a server's at its restart when the file "<file>.drop" is there: the next commit closes
// it once it has committed (and takes the file away), so that the next pass reconnects.
//
//     partition_collector_probe -DB:<name> -MODE:<mode>     (as the collector program)
#include "collector/CollectorMain.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/sqlite/DB_SQLite.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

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
        mb = int(size);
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
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
        if (made)
            made->CloseDatabase();
        made.reset();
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
        next = db;
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    RegisterDbPrototype(DbPrototypeGroup::Always, [](const QString& name, IDbError* sink) -> I_Db* {
        return new PartitionFileDb(name, sink);
    });
    return RunCollectorProgram(argc, argv);
}
