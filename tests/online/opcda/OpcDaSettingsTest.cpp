// The settings of the OPC DA units: da.cfg with its defaults, the type parameters of a unit's
// definition, the start-up messages and the two variants in the unit table.
#include "OpcDaServerSupport.h"

#include "tests/database/DbTestSupport.h"
#include "tests/database/UnitBaseSupport.h"

#include "core/ProgramKind.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/units/OnlineUnitTypes.h"

#include <memory>

using namespace opcdatest;
using dbtest::RecordingSink;

namespace {

using OpcDaSettingsTest = ProgramFolderTest;

struct FieldCase {
    const char* key;
    const char* text;
    // A pointer to member lets one loop go over all fields and pick out the one that the row's key
    // should change.
    int32_t OpcDaSettings::*field;
    int32_t expected;
};

// Each key alone in the file: its field takes the value, every other field keeps its default.
TEST_F(OpcDaSettingsTest, EachKeyOfTheFileAndTheDefaultsOfTheOthers) {
    const OpcDaSettings defaults;
    // Paired by position with the list of fields below, so both must keep the same order: the -1
    // at index 6 belongs to WD_sec_timeout. A new setting needs an entry in both.
    const int32_t expectedDefaults[] = {500, 1000, 20, 0, 10, 1, -1, 10, 7, 0, 0, 500};
    const int32_t OpcDaSettings::*fields[] = {
        &OpcDaSettings::PoolingIntervalmSec,
        &OpcDaSettings::RequestedUpdateRate,
        &OpcDaSettings::QueueLimitMB,
        &OpcDaSettings::LogLevel,
        &OpcDaSettings::InitDelaySec,
        &OpcDaSettings::TimeFromOPC,
        &OpcDaSettings::WD_sec_timeout,
        &OpcDaSettings::ConnectionToutSec,
        &OpcDaSettings::ErrDisconnectToutSec,
        &OpcDaSettings::Browser,
        &OpcDaSettings::Diag,
        &OpcDaSettings::DiagMBMax,
    };
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(defaults.*fields[i], expectedDefaults[i]) << i;

    // No file: the defaults, whatever the record held.
    OpcDaSettings read;
    // Both values differ from the defaults (500 and 0), so the comparison below passes only if
    // reading a missing file resets the record.
    read.PoolingIntervalmSec = 3;
    read.Browser = 1;
    ReadOpcDaSettings(read, Root() + QStringLiteral("/missing.cfg"));
    for (const auto field : fields)
        EXPECT_EQ(read.*field, defaults.*field);

    // The texts also pin down the parsing: "12abc" gives its leading 12, blanks around a number
    // are ignored, a negative number is kept, and keys compare without case. "none" gives 0 and
    // not the default 1, so an unreadable value is not treated like a missing key.
    const FieldCase cases[] = {
        {"PoolingIntervalmSec", "0", &OpcDaSettings::PoolingIntervalmSec, 0},
        {"RequestedUpdateRate", "250", &OpcDaSettings::RequestedUpdateRate, 250},
        {"QueueLimitMB", "1", &OpcDaSettings::QueueLimitMB, 1},
        {"LogLevel", "12abc", &OpcDaSettings::LogLevel, 12},
        {"InitDelaySec", "-5", &OpcDaSettings::InitDelaySec, -5},
        {"TimeFromOPC", "none", &OpcDaSettings::TimeFromOPC, 0},
        {"WD_sec_timeout", "30", &OpcDaSettings::WD_sec_timeout, 30},
        {"connectiontoutsec", " 3 ", &OpcDaSettings::ConnectionToutSec, 3},
        {"ErrDisconnectToutSec", "250", &OpcDaSettings::ErrDisconnectToutSec, 250},
        {"Browser", "2", &OpcDaSettings::Browser, 2},
        {"DIAG", "1", &OpcDaSettings::Diag, 1},
        {"DiagMBMax", "1", &OpcDaSettings::DiagMBMax, 1},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The file is truncated on each write, so no key of an earlier row is left in it.
        WriteDaCfg(Root(), {{QString::fromLatin1(c.key), QString::fromLatin1(c.text)}});
        OpcDaSettings settings;
        ReadOpcDaSettings(settings, GetOpcDaSettingsPath());
        // For the "LogLevel" row this expects 12 in LogLevel and the default in the eleven others,
        // which catches a key that is stored in the wrong field.
        for (const auto field : fields)
            EXPECT_EQ(settings.*field, field == c.field ? c.expected : defaults.*field);
    }
    EXPECT_EQ(GetOpcDaSettingsPath(), Root() + QStringLiteral("/da.cfg"));
}

struct HookCase {
    // An empty list stands for no file at all, not for a file with an empty section.
    std::vector<std::pair<QString, QString>> keys;
    int browseMode;
    bool logEnabled;
    int connectDelay;
    int watchdog;
    int logLevel;
    // In bytes, whereas the key is in units of 1048576: the default 20 becomes 20971520.
    int32_t queueLimit;
};

// What a unit makes of its settings: the worker's hooks, the watchdog time-out, the log level
// and the queue limit in bytes.
TEST_F(OpcDaSettingsTest, TheUnitsHooksFollowTheSettings) {
    // Only the value 1 switches browsing or the log on. Browser=2 and Diag=2 give 0 and false,
    // although reading the file keeps a 2 as it is; the narrowing happens in the unit.
    const HookCase cases[] = {
        {{}, 0, false, 10, -1, 0, 20 * 1048576},
        {{{QStringLiteral("Browser"), QStringLiteral("1")}}, 1, false, 10, -1, 0, 20 * 1048576},
        {{{QStringLiteral("Browser"), QStringLiteral("2")}, {QStringLiteral("Diag"), QStringLiteral("2")}},
         0,
         false,
         10,
         -1,
         0,
         20 * 1048576},
        {{{QStringLiteral("Diag"), QStringLiteral("1")},
          {QStringLiteral("QueueLimitMB"), QStringLiteral("1")}},
         0,
         true,
         10,
         -1,
         0,
         1048576},
        {{{QStringLiteral("ConnectionToutSec"), QStringLiteral("0")},
          {QStringLiteral("WD_sec_timeout"), QStringLiteral("0")},
          {QStringLiteral("LogLevel"), QStringLiteral("4")}},
         0,
         false,
         0,
         0,
         4,
         20 * 1048576},
    };
    RecordingSink sink;
    // Declared before the units, which are given its address, so that it outlives each of them.
    DB_SQLite db(QStringLiteral("plant"), &sink);
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? std::string("no file") : c.keys[0].first.toStdString());
        // Takes away the file of the row before, so a row without keys holds wherever it stands in
        // the table.
        QFile::remove(Root() + QStringLiteral("/da.cfg"));
        if (!c.keys.empty())
            WriteDaCfg(Root(), c.keys);
        for (const int type : {5, 6}) {
            // The unit takes its settings while it is made, so the file must be in place by now; a
            // new unit is made for each row and type.
            std::unique_ptr<IOnlineUnit> made(
                CreateRegisteredOnlineUnit(dbtest::DefinitionXml(QStringLiteral("U"), type), &db));
            // The hooks are not reached through the general interface, hence the cast; a null
            // would mean that the unit table made some other kind of unit for this type.
            auto* unit = dynamic_cast<COpcDA_Unit*>(made.get());
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->GetBrowseMode(), c.browseMode);
            EXPECT_EQ(unit->IsLogEnabled(), c.logEnabled);
            EXPECT_EQ(unit->GetConnectDelaySec(), c.connectDelay);
            EXPECT_EQ(unit->GetWatchdogTimeout(), c.watchdog);
            EXPECT_EQ(unit->GetLogLevel(), c.logLevel);
            EXPECT_EQ(unit->QueueLimit.load(), c.queueLimit);
        }
    }
    EXPECT_TRUE(sink.Texts().isEmpty()); // the main program writes no unit messages
}

// In the collector a unit reports its twelve settings as it is made, in this order.
TEST_F(OpcDaSettingsTest, TheCollectorReportsTheTwelveSettingsInOrder) {
    // The keys are written in another order than they are reported in, and eight are left out: the
    // report follows its own order and includes the defaults.
    WriteDaCfg(Root(), {{QStringLiteral("Browser"), QStringLiteral("1")},
                        {QStringLiteral("PoolingIntervalmSec"), QStringLiteral("250")},
                        {QStringLiteral("WD_sec_timeout"), QStringLiteral("30")},
                        {QStringLiteral("QueueLimitMB"), QStringLiteral("2")}});
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("plant"), &sink);
    // Must be set before the unit is made, because the messages are written during its
    // construction.
    SetRunningInCollector(true);
    auto unit = std::make_unique<COpcDA_DAZ_Unit>(
        dbtest::DefinitionXml(QStringLiteral("D"), 5, QStringLiteral("Turbine")), &db);
    // Copied while the unit still lives, so anything written as it ends stays out of the
    // comparison.
    const QStringList messages = sink.Messages();
    unit.reset();
    // The flag outlives the unit, so it is set back before the check; tests that run later in this
    // process expect the main program, which writes no unit messages.
    SetRunningInCollector(false);
    // The labels are not always the keys of the file: RequestedUpdateRate is reported as
    // RequestedUpdateRatemSec. Browser comes last.
    const QStringList expected{
        QStringLiteral("Turbine - PoolingIntervalmSec=250"),
        QStringLiteral("Turbine - RequestedUpdateRatemSec=1000"),
        QStringLiteral("Turbine - QueueLimitMB=2"),
        QStringLiteral("Turbine - LogLevel=0"),
        QStringLiteral("Turbine - InitDelaySec=10"),
        QStringLiteral("Turbine - TimeFromOPC=1"),
        QStringLiteral("Turbine - WD_sec_timeout=30"),
        QStringLiteral("Turbine - ConnectionToutSec=10"),
        QStringLiteral("Turbine - ErrDisconnectToutSec=7"),
        QStringLiteral("Turbine - Diag=0"),
        QStringLiteral("Turbine - DiagMBMax=500"),
        QStringLiteral("Turbine - Browser=1"),
    };
    EXPECT_EQ(messages, expected);
}

// The type parameters come from the definition and go back into its text; the definition's
// type becomes the variant's; without "Instance" connecting fails at the ProgID look-up.
TEST_F(OpcDaSettingsTest, TypeParametersOfTheDefinition) {
    OPCDATypeParams params;
    EXPECT_TRUE(params.Instance.isEmpty());
    EXPECT_EQ(params.Type, 0);
    params.Instance = QStringLiteral("Orvex.SimulatedDA.1");
    params.Type = 1;
    const QString text = params.ToText();
    EXPECT_EQ(text,
              QStringLiteral("<OPCDATypeParams><Instance>Orvex.SimulatedDA.1</Instance>\n<Type>1</Type>\n"
                             "</OPCDATypeParams>\n"));
    // Declaring the items also puts them back to their defaults, so a filled record loses its
    // values here.
    params.DeclareItems();
    EXPECT_TRUE(params.Instance.isEmpty());
    EXPECT_EQ(params.Type, 0);

    OnlineStruct d;
    d.GUID = QStringLiteral("G");
    d.Name = QStringLiteral("Compressor");
    d.NetId = QStringLiteral("localhost");
    // Belongs to neither variant. The unit is constructed directly and not through the table, so
    // the 5 found below must have been put there by its constructor.
    d.Type = 99;
    // This is markup within a field of another marked-up text, so it has to survive being packed
    // by ToText() and unpacked again, line breaks included.
    d.TypeParams = text;
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("plant"), &sink);
    COpcDA_DAZ_Unit daz(d.ToText(), &db);
    EXPECT_EQ(daz.GetDefinition()->Type, 5);
    EXPECT_EQ(daz.GetTypeParams()->Instance, QStringLiteral("Orvex.SimulatedDA.1"));
    EXPECT_EQ(daz.GetTypeParams()->Type, 1);
    // Rebuilt from the parsed fields and not copied from the definition, so equality shows that
    // parsing lost nothing.
    EXPECT_EQ(daz.BuildTypeParams(), text);
    OnlineStruct back;
    back.FromText(daz.GetDefinitionXml());
    // The definition keeps the parameter text with its line breaks.
    EXPECT_EQ(back.TypeParams, text);
    EXPECT_EQ(back.Type, 5);
    EXPECT_EQ(daz.GetSourceText(), QStringLiteral("localhost - Orvex.SimulatedDA.1"));

    d.Type = 6;
    // The Instance element is left out while Type stays: a missing element leaves its field empty
    // and does not stop the others from being read.
    d.TypeParams = QStringLiteral("<OPCDATypeParams><Type>1</Type>\n</OPCDATypeParams>\n");
    COpcDA_GENERIC_Unit generic(d.ToText(), &db);
    EXPECT_TRUE(generic.GetTypeParams()->Instance.isEmpty());
    EXPECT_EQ(generic.GetTypeParams()->Type, 1);
    EXPECT_FALSE(generic.Connect());
    // The error text is the one for an empty ProgID, which the registry refuses as an unknown
    // class.
    EXPECT_EQ(generic.GetLastErrorText(), UnreachableOpcDaServerText(QString()));
    EXPECT_FALSE(generic.IsConnected());
}

// Types 5 and 6 make the two variants, with their instrument codes and the type tag.
TEST_F(OpcDaSettingsTest, TheUnitTableMakesBothVariants) {
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("plant"), &sink);
    struct {
        int type;
        int instrumentCode;
    } cases[] = {{5, 11}, {6, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<IOnlineUnit> unit(
            CreateRegisteredOnlineUnit(dbtest::DefinitionXml(QStringLiteral("A"), c.type), &db));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetUnitType(), c.type);
        EXPECT_EQ(unit->InstrumentCode(), c.instrumentCode);
        EXPECT_EQ(unit->GetTypeTag(), QStringLiteral("##OPC_DA"));
        // Comparing the cast with the type checks both directions at once: each type must make its
        // own class and must not make the other one.
        EXPECT_EQ(dynamic_cast<COpcDA_DAZ_Unit*>(unit.get()) != nullptr, c.type == 5);
        EXPECT_EQ(dynamic_cast<COpcDA_GENERIC_Unit*>(unit.get()) != nullptr, c.type == 6);
        QString message;
        EXPECT_TRUE(unit->CheckUnitLock(message));
        EXPECT_FALSE(unit->IsConnected());
        // A cast across to a second interface of the same object. It gives no ownership; the unit
        // is still deleted through the unique_ptr.
        auto* readable = dynamic_cast<IReadableOPCUnit*>(unit.get());
        ASSERT_NE(readable, nullptr);
        // A session can be opened and closed on a unit that is not connected, as the check above
        // has just shown it to be.
        EXPECT_TRUE(readable->OpenSession());
        EXPECT_TRUE(readable->CloseSession());
    }
}

} // namespace
