#include "online/opcua/OpcUaConfig.h"

#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ValueText.h"
#include "database/IOnlineUnit.h"

namespace {

const QString kSubscription = QStringLiteral("OPC_subscription");
const QString kConnection = QStringLiteral("OPC_connection");
const QString kParam = QStringLiteral("OPC_param");

// The leading digits of the value; the default for a missing key and for a value without any.
int ReadInt(const QString& path, const QString& section, const char* key, int64_t defaultValue) {
    const QString text = GetIniString(path, section, QLatin1String(key), QString()).trimmed();
    const qsizetype digit = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() <= digit || !text.at(digit).isDigit())
        return int(defaultValue);
    int value = 0;
    ReadIniInt(path, section, QLatin1String(key), int(defaultValue), value);
    return value;
}

} // namespace

void OPCUASettings::Load(OPCUASettings& s, const QString& path) {
    const OPCUASettings d;
    double interval = d.requestedPublishingInterval;
    if (!ReadIniDouble(path, kSubscription, QStringLiteral("requestedPublishingInterval"),
                       d.requestedPublishingInterval, interval))
        interval = d.requestedPublishingInterval;
    s.requestedPublishingInterval = interval;
    s.requestedLifetimeCount =
        uint32_t(ReadInt(path, kSubscription, "requestedLifetimeCount", d.requestedLifetimeCount));
    s.requestedMaxKeepAliveCount =
        uint32_t(ReadInt(path, kSubscription, "requestedMaxKeepAliveCount", d.requestedMaxKeepAliveCount));
    s.maxNotificationsPerPublish =
        uint32_t(ReadInt(path, kSubscription, "maxNotificationsPerPublish", d.maxNotificationsPerPublish));
    s.publishingEnabled =
        uint32_t(ReadInt(path, kSubscription, "publishingEnabled", d.publishingEnabled)) > 0;
    s.priority = uint8_t(ReadInt(path, kSubscription, "priority", d.priority) & 0xFF);
    s.timeout = uint32_t(ReadInt(path, kConnection, "timeout", d.timeout));
    s.secureChannelLifeTime =
        uint32_t(ReadInt(path, kConnection, "secureChannelLifeTime", d.secureChannelLifeTime));
    s.PoolingIntervalmSec = ReadInt(path, kParam, "PoolingIntervalmSec", d.PoolingIntervalmSec);
    s.QueueLimitMB = ReadInt(path, kParam, "QueueLimitMB", d.QueueLimitMB);
    s.LogLevel = ReadInt(path, kParam, "LogLevel", d.LogLevel);
    s.LogUARead = ReadInt(path, kParam, "LogUARead", d.LogUARead);
    s.IgnoreQuality = ReadInt(path, kParam, "IgnoreQuality", d.IgnoreQuality) != 0;
    s.RecvDataToutSec = ReadInt(path, kParam, "RecvDataToutSec", d.RecvDataToutSec);
    s.MaxBatchSize = uint32_t(ReadInt(path, kParam, "MaxBatchSize", d.MaxBatchSize));
    s.TotalIterateTimeoutMs =
        uint32_t(ReadInt(path, kParam, "TotalIterateTimeoutMs", d.TotalIterateTimeoutMs));
    s.IterToutMs = uint32_t(ReadInt(path, kParam, "IterToutMs", d.IterToutMs));
    s.BadReadsSkip = uint32_t(ReadInt(path, kParam, "BadReadsSkip", d.BadReadsSkip));
}

void OPCUASettings::Dump(const IOnlineUnit* unit) const {
    const auto line = [unit](const QString& text) { LogUnitMessage(unit, QStringLiteral("%s"), text); };
    const auto number = [&line](const char* key, int64_t value) {
        line(QLatin1String(key) + QLatin1Char('=') + QString::number(value));
    };
    line(QStringLiteral("Opc Config:"));
    line(QStringLiteral("================="));
    line(QStringLiteral("OPC_subscription:"));
    line(QStringLiteral("requestedPublishingInterval=") + FormatValueText(requestedPublishingInterval, 10));
    number("requestedLifetimeCount", int32_t(requestedLifetimeCount));
    number("requestedMaxKeepAliveCount", int32_t(requestedMaxKeepAliveCount));
    number("maxNotificationsPerPublish", int32_t(maxNotificationsPerPublish));
    number("priority", priority);
    line(QStringLiteral("OPC_connection:"));
    number("timeout", int32_t(timeout));
    number("secureChannelLifeTime", int32_t(secureChannelLifeTime));
    line(QStringLiteral("OPC_param:"));
    number("PoolingIntervalmSec", PoolingIntervalmSec);
    number("QueueLimitMB", QueueLimitMB);
    number("LogLevel", LogLevel);
    number("IgnoreQuality", IgnoreQuality);
    number("RecvDataToutSec", RecvDataToutSec);
    number("MaxBatchSize", int32_t(MaxBatchSize));
    number("IterToutMs", int32_t(IterToutMs));
    number("TotalIterateTimeoutMs", int32_t(TotalIterateTimeoutMs));
    number("BadReadsSkip", int32_t(BadReadsSkip));
}

QString GetOstrelConfigPath() {
    return GetProgramFolder() + QStringLiteral("ostrel.cfg");
}

QString GetUnitConfigPath(const QString& unitName) {
    if (unitName.contains(QLatin1Char('/')))
        return QString();
    return GetProgramFolder() + QStringLiteral("ua_") + unitName + QStringLiteral(".cfg");
}
