// Makes one OPC UA unit in a fresh process, so that "ostrel.cfg" and the unit's own settings
// file are read from the folder the probe was copied to, and prints what the unit took:
//
//     opcua_config_probe NAME
//
// "QueueLimit=", then the unit messages of its first connect's settings step as "MSG:" lines,
// then "key=value" lines of the settings afterwards.
#include "core/ProgramKind.h"
#include "database/IDbError.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/opcua/OpcUaUnit.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class PrintingSink : public IDbError {
public:
    void OutputText(const QString& text) override { std::printf("MSG:%s\n", text.toUtf8().constData()); }
};

void Print(const char* key, long long value) {
    std::printf("%s=%lld\n", key, value);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetRunningInCollector(true);
    PrintingSink sink;
    DB_SQLite db(QStringLiteral("m"), &sink);
    OnlineStruct d;
    d.Name = QString::fromUtf8(argv[1]);
    d.Type = 7;
    COPCUA_Unit_GENERIC unit(d.ToText(), &db);
    Print("QueueLimit", unit.QueueLimit.load());
    unit.LoadUnitConfig();
    const OPCUASettings& s = unit.Settings;
    Print("MaxBatchSize", s.MaxBatchSize);
    Print("timeout", s.timeout);
    Print("QueueLimitMB", s.QueueLimitMB);
    Print("BadReadsSkip", s.BadReadsSkip);
    Print("QueueLimitAfter", unit.QueueLimit.load());
    std::fflush(stdout);
    return 0;
}
