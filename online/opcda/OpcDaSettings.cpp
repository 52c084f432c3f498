/*
 * Loads the shared OPC DA settings from an INI file, reports them as unit messages and declares
 * the XML items of one unit's type parameters. Reading and reporting are driven by two tables that
 * pair a text with a pointer to a settings field, so a new setting needs a row in both.
 */
#include "online/opcda/OpcDaSettings.h"

#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/XmlItemVect.h"
#include "database/IOnlineUnit.h"

namespace {

const QString kSection = QStringLiteral("OPC_param");

// In the read table the text is the INI key; in the report table it is a format with one %d for
// the field's value.
struct SettingKey {
    const char* key;
    int32_t OpcDaSettings::*field;
};

// The file's keys in reading order: "Browser" is read last.
constexpr SettingKey kReadOrder[] = {
    {"PoolingIntervalmSec", &OpcDaSettings::PoolingIntervalmSec},
    {"RequestedUpdateRate", &OpcDaSettings::RequestedUpdateRate},
    {"QueueLimitMB", &OpcDaSettings::QueueLimitMB},
    {"LogLevel", &OpcDaSettings::LogLevel},
    {"InitDelaySec", &OpcDaSettings::InitDelaySec},
    {"TimeFromOPC", &OpcDaSettings::TimeFromOPC},
    {"WD_sec_timeout", &OpcDaSettings::WD_sec_timeout},
    {"ConnectionToutSec", &OpcDaSettings::ConnectionToutSec},
    {"ErrDisconnectToutSec", &OpcDaSettings::ErrDisconnectToutSec},
    {"Diag", &OpcDaSettings::Diag},
    {"DiagMBMax", &OpcDaSettings::DiagMBMax},
    {"Browser", &OpcDaSettings::Browser},
};

// The start-up messages, in the order the units report them.
constexpr SettingKey kReportOrder[] = {
    {"PoolingIntervalmSec=%d", &OpcDaSettings::PoolingIntervalmSec},
    {"RequestedUpdateRatemSec=%d", &OpcDaSettings::RequestedUpdateRate},
    {"QueueLimitMB=%d", &OpcDaSettings::QueueLimitMB},
    {"LogLevel=%d", &OpcDaSettings::LogLevel},
    {"InitDelaySec=%d", &OpcDaSettings::InitDelaySec},
    {"TimeFromOPC=%d", &OpcDaSettings::TimeFromOPC},
    {"WD_sec_timeout=%d", &OpcDaSettings::WD_sec_timeout},
    {"ConnectionToutSec=%d", &OpcDaSettings::ConnectionToutSec},
    {"ErrDisconnectToutSec=%d", &OpcDaSettings::ErrDisconnectToutSec},
    {"Diag=%d", &OpcDaSettings::Diag},
    {"DiagMBMax=%d", &OpcDaSettings::DiagMBMax},
    {"Browser=%d", &OpcDaSettings::Browser},
};

} // namespace

QString GetOpcDaSettingsPath() {
    // The name is appended directly, so the folder text has to end with a separator.
    return GetProgramFolder() + QStringLiteral("da.cfg");
}

void ReadOpcDaSettings(OpcDaSettings& settings, const QString& path) {
    // Fresh defaults are used, not the caller's present values: a file with just LogLevel=2 gives
    // LogLevel 2 and PoolingIntervalmSec 500, whatever the settings held before.
    const OpcDaSettings defaults;
    for (const SettingKey& k : kReadOrder) {
        int value = defaults.*k.field;
        ReadIniInt(path, kSection, QString::fromLatin1(k.key), defaults.*k.field, value);
        settings.*k.field = value;
    }
}

void ReportOpcDaSettings(const IOnlineUnit* unit, const OpcDaSettings& settings) {
    for (const SettingKey& k : kReportOrder)
        LogUnitMessage(unit, QString::fromLatin1(k.key), settings.*k.field);
}

OPCDATypeParams::OPCDATypeParams() : XML_Node(QStringLiteral("OPCDATypeParams")) {
    // A constructor does not dispatch to a derived override; the qualified name makes that plain.
    OPCDATypeParams::DeclareItems();
}

void OPCDATypeParams::DeclareItems() {
    // XmlAddText is given no default, unlike XmlAddInt with its 0, so the text is emptied here.
    Instance.clear();
    XmlAddText(*this, "Instance", Instance);
    XmlAddInt(*this, "Type", Type, 0);
}
