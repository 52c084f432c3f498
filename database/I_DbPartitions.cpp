// Partitioned server databases: the settings in the information XML, the partition list found
// from the server's database names, and the open that needs at least one of them.
#include "core/ProgramTime.h"
#include "database/DbInfoXml.h"
#include "database/I_Db.h"

namespace {

const QString kPartMarker = QStringLiteral("_part_");

// The stamp's characters from..from+length as a number; 0 when they are not one.
int StampField(const QString& text, int from, int length) {
    return text.mid(from, length).toInt();
}

} // namespace

bool I_Db::ParsePartitionTime(const QString& text, double& time) {
    time = 0;
    if (text.size() != 15)
        return false;
    SYSTEMTIME st{};
    st.wYear = WORD(StampField(text, 0, 4));
    st.wMonth = WORD(StampField(text, 4, 2));
    st.wDay = WORD(StampField(text, 6, 2));
    st.wHour = WORD(StampField(text, 9, 2));
    st.wMinute = WORD(StampField(text, 11, 2));
    st.wSecond = WORD(StampField(text, 13, 2));
    time = SystemTimeToMs(st);
    return true;
}

bool I_Db::IsPartitioned() {
    XmlDbInfoParams* params = GetInfoParams();
    return IsInfoParamsRead() && params->Partitioned == 1;
}

bool I_Db::SetPartitioned(int flag) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return false;
    return SaveInfoParams(params, [&](XmlDbInfoParams& p) { p.Partitioned = flag; }) == 1;
}

bool I_Db::GetPartitionSizeMB(int& mb) {
    mb = 0;
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return false;
    mb = params->PartitionMBSize;
    return true;
}

bool I_Db::SetPartitionSizeMB(int mb) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return false;
    return SaveInfoParams(params, [&](XmlDbInfoParams& p) { p.PartitionMBSize = mb; }) == 1;
}

bool I_Db::ListPartitionDatabases(std::vector<PartitionEntry>& list) {
    list.clear();
    QStringList names;
    if (!ListServerDatabases(names))
        return false;
    // A partition database finds its siblings through the base part of its own name.
    QString base = GetServerDatabaseName();
    const int cut = int(base.indexOf(kPartMarker));
    if (cut > 0)
        base = base.left(cut);
    base = base.toLower();
    for (const QString& serverName : names) {
        const QString name = serverName.toLower();
        if (!name.startsWith(base))
            continue;
        const int marker = int(name.indexOf(kPartMarker));
        if (marker < 0) {
            list.push_back({name, name == base ? 0.0 : -1.0});
            continue;
        }
        double time = 0;
        if (!ParsePartitionTime(name.mid(marker + kPartMarker.size()), time))
            time = 0;
        list.push_back({name, time});
    }
    return true;
}

bool I_Db::OpenWithPartitions(int* code, HostWindow* connectArg, I_InfoWnd*,
                              std::vector<PartitionEntry>& list) {
    list.clear();
    if (!IsConnected() && !Connect(code, connectArg))
        return false;
    if (!SupportsDatabaseList() || !IsPartitioned() || !ListPartitionDatabases(list))
        return true;
    if (list.empty()) {
        // Partitioned, but no database of its name on the server.
        if (code)
            *code = 9;
        CloseDatabase();
        return false;
    }
    return true;
}
