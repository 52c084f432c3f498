// The settings files of the OPC UA units: every key read and defaulted, the per-unit step with
// its dump, and "ostrel.cfg" read at construction by a probe run from a copy in a temporary
// installation root.
#include "online/opcua/OpcUaUnitSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <map>

using namespace uaunit;

namespace {

// Truncating lets a test reuse one file name with new content. The file is closed, and so flushed,
// when f goes out of scope, before the caller hands the path to Load.
QString WriteTemp(QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

// A record with every field away from its default, to see that Load replaces them all.
OPCUASettings Scrambled() {
    OPCUASettings s;
    s.requestedPublishingInterval = 7;
    s.requestedLifetimeCount = 7;
    s.requestedMaxKeepAliveCount = 7;
    s.maxNotificationsPerPublish = 7;
    // The flags come out of Load as 0 or 1, so this one and IgnoreQuality take the other valid
    // value instead of 7. A new setting needs a line here and in SameAsDefaults, or a Load that
    // forgets it goes unnoticed.
    s.publishingEnabled = 0;
    s.priority = 7;
    s.timeout = 7;
    s.secureChannelLifeTime = 7;
    s.PoolingIntervalmSec = 7;
    s.QueueLimitMB = 7;
    s.LogLevel = 7;
    s.IgnoreQuality = 1;
    s.RecvDataToutSec = 7;
    s.LogUARead = 7;
    s.TotalIterateTimeoutMs = 7;
    s.IterToutMs = 7;
    s.BadReadsSkip = 7;
    s.MaxBatchSize = 7;
    return s;
}

// Compares each field with a default-constructed record, leaving out the key named by except.
// Every field that differs is reported by name, not just the first.
bool SameAsDefaults(const OPCUASettings& s, const char* except) {
    const OPCUASettings d;
    const std::map<QString, bool> same{
        {"requestedPublishingInterval", s.requestedPublishingInterval == d.requestedPublishingInterval},
        {"requestedLifetimeCount", s.requestedLifetimeCount == d.requestedLifetimeCount},
        {"requestedMaxKeepAliveCount", s.requestedMaxKeepAliveCount == d.requestedMaxKeepAliveCount},
        {"maxNotificationsPerPublish", s.maxNotificationsPerPublish == d.maxNotificationsPerPublish},
        {"publishingEnabled", s.publishingEnabled == d.publishingEnabled},
        {"priority", s.priority == d.priority},
        {"timeout", s.timeout == d.timeout},
        {"secureChannelLifeTime", s.secureChannelLifeTime == d.secureChannelLifeTime},
        {"PoolingIntervalmSec", s.PoolingIntervalmSec == d.PoolingIntervalmSec},
        {"QueueLimitMB", s.QueueLimitMB == d.QueueLimitMB},
        {"LogLevel", s.LogLevel == d.LogLevel},
        {"IgnoreQuality", s.IgnoreQuality == d.IgnoreQuality},
        {"RecvDataToutSec", s.RecvDataToutSec == d.RecvDataToutSec},
        {"LogUARead", s.LogUARead == d.LogUARead},
        {"TotalIterateTimeoutMs", s.TotalIterateTimeoutMs == d.TotalIterateTimeoutMs},
        {"IterToutMs", s.IterToutMs == d.IterToutMs},
        {"BadReadsSkip", s.BadReadsSkip == d.BadReadsSkip},
        {"MaxBatchSize", s.MaxBatchSize == d.MaxBatchSize},
    };
    bool ok = true;
    for (const auto& [key, equal] : same) {
        if (key != QLatin1String(except) && !equal) {
            ADD_FAILURE() << key.toStdString() << " is not its default";
            ok = false;
        }
    }
    return ok;
}

} // namespace

TEST(OpcUaConfig, EveryKeyReadAndEveryMissingKeyDefaulted) {
    QTemporaryDir dir;
    OPCUASettings s = Scrambled();
    // A file that does not exist must still overwrite all fields with defaults, not leave the
    // record as it was.
    OPCUASettings::Load(s, dir.path() + "/missing.cfg");
    EXPECT_TRUE(SameAsDefaults(s, ""));

    // The record is scrambled again so that the values checked below can only have come from the
    // file.
    s = Scrambled();
    // Apart from the interval and the two flags, the values run from 11 to 25 without a repeat, so
    // a key read into the wrong field shows up as a wrong number.
    s.Load(WriteTemp(dir, "all.cfg",
                     "[OPC_subscription]\nrequestedPublishingInterval=250\nrequestedLifetimeCount=11\n"
                     "requestedMaxKeepAliveCount=12\nmaxNotificationsPerPublish=13\npublishingEnabled=0\n"
                     "priority=14\n[OPC_connection]\ntimeout=15\nsecureChannelLifeTime=16\n"
                     "[OPC_param]\nPoolingIntervalmSec=17\nQueueLimitMB=18\nLogLevel=19\nIgnoreQuality=1\n"
                     "RecvDataToutSec=20\nLogUARead=21\nTotalIterateTimeoutMs=22\nIterToutMs=23\n"
                     "BadReadsSkip=24\nMaxBatchSize=25\n"));
    EXPECT_EQ(s.requestedPublishingInterval, 250.0);
    EXPECT_EQ(s.requestedLifetimeCount, 11u);
    EXPECT_EQ(s.requestedMaxKeepAliveCount, 12u);
    EXPECT_EQ(s.maxNotificationsPerPublish, 13u);
    EXPECT_EQ(s.publishingEnabled, 0);
    EXPECT_EQ(s.priority, 14);
    EXPECT_EQ(s.timeout, 15u);
    EXPECT_EQ(s.secureChannelLifeTime, 16u);
    EXPECT_EQ(s.PoolingIntervalmSec, 17);
    EXPECT_EQ(s.QueueLimitMB, 18);
    EXPECT_EQ(s.LogLevel, 19);
    EXPECT_EQ(s.IgnoreQuality, 1);
    EXPECT_EQ(s.RecvDataToutSec, 20);
    EXPECT_EQ(s.LogUARead, 21);
    EXPECT_EQ(s.TotalIterateTimeoutMs, 22u);
    EXPECT_EQ(s.IterToutMs, 23u);
    EXPECT_EQ(s.BadReadsSkip, 24u);
    EXPECT_EQ(s.MaxBatchSize, 25u);

    // One key only: everything else goes back to the table's defaults.
    s.Load(WriteTemp(dir, "one.cfg", "[OPC_param]\nMaxBatchSize=500\n"));
    EXPECT_EQ(s.MaxBatchSize, 500u);
    // The record came in with the values of all.cfg, so a Load that only touched the keys present
    // would leave, for example, timeout at 15 and be reported here.
    EXPECT_TRUE(SameAsDefaults(s, "MaxBatchSize"));
}

TEST(OpcUaConfig, ValuesAreTakenAsTheProfileReaderTakesThem) {
    struct Case {
        const char* line;
        const char* section;
        // The fields have different types; returning each as a double lets one comparison serve
        // all cases, and the numbers used here are exact in a double.
        std::function<double(const OPCUASettings&)> field;
        double expected;
    };
    // A flag takes any non-zero number as 1. The priority keeps one byte, so 300 becomes 300 - 256
    // = 44. A number is read up to the first character that does not fit, so 12abc gives 12, while
    // text with no leading digit gives the default. A written 0 is a value and stays 0 instead of
    // turning into the default.
    const Case cases[] = {
        {"publishingEnabled=0", "OPC_subscription", [](auto& s) { return s.publishingEnabled; }, 0},
        {"publishingEnabled=7", "OPC_subscription", [](auto& s) { return s.publishingEnabled; }, 1},
        {"IgnoreQuality=2", "OPC_param", [](auto& s) { return s.IgnoreQuality; }, 1},
        {"priority=300", "OPC_subscription", [](auto& s) { return s.priority; }, 44},
        {"requestedPublishingInterval=250", "OPC_subscription",
         [](auto& s) { return s.requestedPublishingInterval; }, 250.0},
        {"requestedPublishingInterval=abc", "OPC_subscription",
         [](auto& s) { return s.requestedPublishingInterval; }, 1000.0},
        {"timeout=12abc", "OPC_connection", [](auto& s) { return double(s.timeout); }, 12},
        {"timeout=abc", "OPC_connection", [](auto& s) { return double(s.timeout); }, 5000},
        {"MaxBatchSize=0", "OPC_param", [](auto& s) { return double(s.MaxBatchSize); }, 0},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OPCUASettings s;
        // Each case rewrites the same path, so this also relies on Load reading the file afresh
        // each time.
        s.Load(WriteTemp(dir, "case.cfg", QByteArray("[") + c.section + "]\n" + c.line + "\n"));
        EXPECT_EQ(c.field(s), c.expected);
    }
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class OpcUaUnitConfig : public UaUnitTest {};

TEST_F(OpcUaUnitConfig, PerUnitFileIsReadOnceAndDumpedLineForLine) {
    // The name has spaces and a hyphen, and must appear unchanged in the file name, here "ua_Line
    // A cfg-dump.cfg".
    const QString name = "Line A cfg-dump";
    WriteUnitConfig(name, "[OPC_subscription]\nrequestedPublishingInterval=250.5\npriority=300\n"
                          "[OPC_param]\nMaxBatchSize=500\nQueueLimitMB=50\nIgnoreQuality=2\n");
    COPCUA_Unit* unit = MakeUnit(name, "opc.tcp://127.0.0.1:1/none");
    // Taken before the load, to compare with the limit afterwards.
    const int32_t limitBefore = unit->QueueLimit.load();
    EXPECT_FALSE(unit->IsConfigLoaded());
    unit->LoadUnitConfig();
    EXPECT_TRUE(unit->IsConfigLoaded());
    // The dump shows the stored values, not the file's text: priority=300 appears as 44 and
    // IgnoreQuality=2 as 1. Keys missing from the file appear with their defaults.
    // publishingEnabled and LogUARead are settings too but have no line in the dump.
    const QStringList expected{
        "Loading config from " + GetProgramFolder() + "ua_" + name + ".cfg",
        "Opc Config:",
        "=================",
        "OPC_subscription:",
        "requestedPublishingInterval=250.5",
        "requestedLifetimeCount=10000",
        "requestedMaxKeepAliveCount=10",
        "maxNotificationsPerPublish=0",
        "priority=44",
        "OPC_connection:",
        "timeout=5000",
        "secureChannelLifeTime=86400000",
        "OPC_param:",
        "PoolingIntervalmSec=1000",
        "QueueLimitMB=50",
        "LogLevel=0",
        "IgnoreQuality=1",
        "RecvDataToutSec=30",
        "MaxBatchSize=500",
        "IterToutMs=200",
        "TotalIterateTimeoutMs=10000",
        "BadReadsSkip=5",
    };
    EXPECT_EQ(Messages(name), expected);
    // The per-unit QueueLimitMB is dumped only; the limit stays the one of construction.
    EXPECT_EQ(unit->QueueLimit.load(), limitBefore);

    // A second call neither reads nor dumps, even with the file changed.
    WriteUnitConfig(name, "[OPC_param]\nMaxBatchSize=7\n");
    // Without this the messages of the first load would still be in the sink and hide whether the
    // second call wrote any.
    m_Sink.Clear();
    unit->LoadUnitConfig();
    EXPECT_TRUE(Messages(name).isEmpty());
    EXPECT_EQ(unit->Settings.MaxBatchSize, 500u);
}

TEST_F(OpcUaUnitConfig, WithoutItsOwnFileTheUnitKeepsItsValues) {
    // No file, and a name with "/" that would reach outside the program folder: a file that
    // such a name would name exists, and is not read.
    const QString outside = "cfg-outside";
    WriteUnitConfig(outside, "[OPC_param]\nMaxBatchSize=3\n");
    for (const QString& name : {QString("cfg no such unit"), QString("../tests/") + outside}) {
        SCOPED_TRACE(name.toStdString());
        m_Sink.Clear();
        COPCUA_Unit* unit = MakeUnit(name, "opc.tcp://127.0.0.1:1/none");
        unit->LoadUnitConfig();
        const QStringList messages = Messages(name);
        // front() on an empty list is undefined, so the test must stop here if nothing was
        // written.
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.front(), "Using default cfg file");
        EXPECT_TRUE(messages.contains("MaxBatchSize=10000"));
        // A 3 here would mean that the file written above had been read.
        EXPECT_EQ(unit->Settings.MaxBatchSize, 10000u);
    }
}

namespace {

// Runs the probe from a copy in a temporary installation root holding the given files.
std::map<QString, QString> RunProbe(const QString& root, const QString& unitName, QStringList* messages) {
    std::map<QString, QString> out;
    // The probe takes the folder of its own executable as the installation root, so copying it
    // beside the settings files makes it read those and not the ones of the build.
    const QString exe = root + "/opcua_config_probe";
    // QFile::copy does not overwrite, so a second run in the same root would fail with the first
    // copy still there.
    QFile::remove(exe);
    EXPECT_TRUE(QFile::copy(ORVEX_OPCUA_CONFIG_PROBE, exe));
    QProcess probe;
    probe.start(exe, {unitName});
    EXPECT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // Matches a prefix such as "2030/01/02-03:04:05(678) - ". It changes with every run, so it is
    // cut off before messages are compared.
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - "));
    for (const QByteArray& raw : probe.readAllStandardOutput().split('\n')) {
        QString line = QString::fromUtf8(raw);
        // Tested before the split at "=", because a message such as "QueueLimitMB=5" has that sign
        // as well and would otherwise land among the values.
        if (line.startsWith("MSG:")) {
            if (messages)
                *messages << line.mid(4).remove(stamp).remove(unitName + " - ");
            continue;
        }
        // Splitting at the first "=" leaves any later one in the value. Lines without the sign, or
        // with nothing before it, are dropped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

} // namespace

TEST(OpcUaOstrelConfig, SharedFileSetsTheQueueLimitAndAPerUnitFileDefaultsTheRest) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/inst";
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(testsupport::WriteBytes(root + "/ostrel.cfg",
                                        "[OPC_connection]\ntimeout=1234\n[OPC_param]\nQueueLimitMB=50\n"
                                        "BadReadsSkip=9\nMaxBatchSize=77\n"));

    // Without its own file the unit keeps the shared values.
    QStringList messages;
    // Asking the map for a key that the probe did not print gives an empty string, so a missing
    // value fails its comparison like a wrong one.
    auto values = RunProbe(root, "Turbine 1", &messages);
    // The limit is held in bytes: 50 * 1024 * 1024 = 52428800.
    EXPECT_EQ(values["QueueLimit"], "52428800");
    EXPECT_EQ(values["timeout"], "1234");
    EXPECT_EQ(values["BadReadsSkip"], "9");
    EXPECT_EQ(values["MaxBatchSize"], "77");
    EXPECT_TRUE(messages.contains("Using default cfg file"));

    // Its own file with one key: the table's defaults elsewhere, not the shared values; its
    // QueueLimitMB changes only what is dumped.
    ASSERT_TRUE(testsupport::WriteBytes(root + "/ua_Turbine 1.cfg",
                                        "[OPC_param]\nMaxBatchSize=500\nQueueLimitMB=5\n"));
    // RunProbe appends to the list, so the messages of the first run must go first.
    messages.clear();
    values = RunProbe(root, "Turbine 1", &messages);
    EXPECT_EQ(values["MaxBatchSize"], "500");
    // 5000 and, below, 5 are the defaults; 1234 and 9 would mean that values of the shared file
    // had survived the load of the unit's own file.
    EXPECT_EQ(values["timeout"], "5000");
    EXPECT_EQ(values["BadReadsSkip"], "5");
    EXPECT_EQ(values["QueueLimitMB"], "5");
    // Both figures stay at the shared 50 MB; a limit taken from the unit's file would be 5 * 1024
    // * 1024 = 5242880.
    EXPECT_EQ(values["QueueLimit"], "52428800");
    EXPECT_EQ(values["QueueLimitAfter"], "52428800");
    EXPECT_TRUE(messages.contains("Loading config from " + root + "/ua_Turbine 1.cfg"));
    EXPECT_TRUE(messages.contains("QueueLimitMB=5"));
}
