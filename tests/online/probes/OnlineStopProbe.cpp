// Stops a database's online collection as the database window does: opens the file under the
// given name, starts the link to the service (service.ini beside this program) and runs the
// stop sequence. Each line of the log is printed as "line: <text>", the close button's enabling
// as "close", the done notice as "done" and the outcome as "result: 0|1". With "wait" after the
// names it runs the sequence only once a line comes on its standard input; with "linked" it waits
// for the link's connection alone, not for the database to run; with "alone" it waits for neither.
#include "database/sqlite/DB_SQLite.h"
#include "online/servicelink/ServiceLink.h"
#include "online/servicestop/OnlineStopUnits.h"
#include "online/units/OnlineUnitTypes.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

class QuietSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

std::mutex g_printLock;

void Print(const QByteArray& text) {
    std::lock_guard held(g_printLock);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PrintingHost final : public IOnlineStopHost {
public:
    explicit PrintingHost(I_Db& db) : m_db(db) {}
    bool HasDatabase() const override { return true; }
    QString DatabaseName() const override { return m_db.GetName(); }
    QString DatabaseDisplayName() const override { return m_db.GetDisplayName(); }
    bool CanControlOnline() const override { return true; }
    void SetStopping() override { Print("stopping"); }
    bool ClearOnlineLock() override { return m_db.SetOnlineLockText(QString()) != 0; }
    bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) override {
        return GetOnlineStopUnits(&m_db, units);
    }
    void AppendLine(const QString& line) override { Print("line: " + line.toUtf8()); }
    void EnableClose() override { Print("close"); }
    void NotifyDone() override { Print("done"); }

private:
    I_Db& m_db;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: online_stop_probe <file> <db name> [wait|linked]\n");
        return 2;
    }
    const char* mode = argc > 3 ? argv[3] : "";
    if (!g_UserGlobalSettings.Load())
        return 2;
    RegisterOnlineUnitTypes();
    QuietSink sink;
    DB_SQLite db(QString::fromLocal8Bit(argv[2]), &sink);
    int code = 1;
    if (!db.SetDatabaseFile(QString::fromLocal8Bit(argv[1])) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return 2;
    // The window stops a database that it saw running: the link has connected by then.
    StartServiceLink();
    QElapsedTimer waited;
    waited.start();
    const bool linkedOnly = std::strcmp(mode, "linked") == 0;
    const bool alone = std::strcmp(mode, "alone") == 0;
    while (!alone && !(linkedOnly ? IsServiceLinkConnected() : IsDbRunning(db.GetName())) &&
           waited.elapsed() < 20000)
        QThread::msleep(20);
    Print(IsDbRunning(db.GetName()) ? "running" : "not running");
    if (std::strcmp(mode, "wait") == 0) {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    PrintingHost host(db);
    const bool ok = RunOnlineStopSequence(host);
    StopServiceLink();
    db.CloseDatabase();
    Print(ok ? "result: 1" : "result: 0");
    return 0;
}
