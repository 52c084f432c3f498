// A collector's T516 save: opens the file as the collector does, keeps a transaction open as the
// collector keeps one, prints "ready" and empties the unit's queue with SaveData, printing
// "saved <0|1>" after each call; the open transaction is committed at the end. The tests kill it
// somewhere in between. Arguments: file, unit address, calls, then <measurement>=<cell id>...
#include "analyser/MeasSetup.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "online/t516/T516Unit.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// The unit's lines on standard error, for a failing test to show.
class ErrorSink : public IDbError {
public:
    void OutputText(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: t516_save_probe <file> <address> <calls> <name>=<cell id>...\n");
        return 2;
    }
    SetRunningInCollector(true);
    if (!g_UserGlobalSettings.Load())
        return 1;
    ErrorSink sink;
    DB_SQLite db(QStringLiteral("Probe"), &sink);
    int code = 1;
    if (!db.SetDatabaseFile(QString::fromLocal8Bit(argv[1])) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return 1;
    OnlineStruct d;
    d.Type = 1;
    d.NetId = QString::fromLatin1(argv[2]);
    d.Name = QStringLiteral("Unit A");
    d.GUID = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");
    d.Enable = 1;
    CT516_Unit unit(d.ToText(), &db);
    for (int i = 4; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        CDataCell* cell = eq > 0 ? db.FindCell(arg.mid(eq + 1).toInt()) : nullptr;
        if (!cell)
            return 1;
        auto entry = std::make_unique<T516Assignment>();
        k220::InitMeasurementNode(entry->setup);
        std::strncpy(entry->setup.name, arg.left(eq).constData(), sizeof entry->setup.name - 1);
        entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
        entry->valueCell = cell;
        entry->sourceCell = cell;
        unit.Assignments().push_back(std::move(entry));
    }
    if (!db.BeginTransaction())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const int calls = std::atoi(argv[3]);
    for (int call = 0; call < calls; ++call) {
        const bool saved = unit.SaveData(nullptr, nullptr);
        std::printf("saved %d\n", saved ? 1 : 0);
        std::fflush(stdout);
    }
    return db.CommitTransaction() ? 0 : 1;
}
