// Settings read on demand, each run in a fresh probe process as at a program start, and
// the setters that write a key and its kept value together.
#include "SettingsTestSupport.h"

#include <QProcess>

#include <map>

namespace {

// Starts the program named by ORVEX_SETTINGS_PROBE with one command word and turns its standard
// output, one name=value per line, into a map. The object under test keeps some values after their
// first reading, so only a new process shows what a first reading gives. The child has to work on
// the same cfg.ini as the fixture, otherwise the expectations on changed values could not hold.
std::map<QString, QString> OnDemandSettingsRunProbe(const char* command) {
    QProcess p;
    p.start(QStringLiteral(ORVEX_SETTINGS_PROBE), {QString::fromLatin1(command)});
    // The wait comes before the exit code and the output are used, since both are complete only
    // once the child has ended. EXPECT lets the function go on after a failure, so it still
    // returns a map, and names absent from it are then reported by ExpectOnDemandValues.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    std::map<QString, QString> values;
    // SkipEmptyParts drops the empty piece behind the last newline, which would otherwise become
    // an entry with an empty name.
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // The cut is at the first equals sign, so a value may itself contain more of them.
        // "CloudDefPath=" gives an empty value, which differs from the name being absent. A line
        // without the sign gives -1, and the whole line then becomes both name and value.
        const qsizetype eq = line.indexOf(u'=');
        // A name printed twice keeps its last value.
        values[line.left(eq)] = line.mid(eq + 1);
    }
    return values;
}

using Expect = std::map<QString, QString>;

// Checks only the names listed in expected; further names in got are ignored, so a test can list
// just the values it is about.
void ExpectOnDemandValues(const std::map<QString, QString>& got, const Expect& expected) {
    for (const auto& [name, value] : expected) {
        const auto it = got.find(name);
        // The stop is needed because the next line dereferences the iterator. ASSERT leaves only
        // this helper, so the calling test continues with its next statement.
        ASSERT_NE(it, got.end()) << name.toStdString();
        EXPECT_EQ(it->second, value) << name.toStdString();
    }
}

// SetUp has removed cfg.ini, so these values come from the getters alone. They are compared as
// text, which is why flags appear as "0" and "1".
TEST_F(CfgIniTest, OnDemandGettersWithoutAFileGiveTheirDefaults) {
    ExpectOnDemandValues(OnDemandSettingsRunProbe("getters"), {{"VirtualUnitMaxChannels", "4"},
                                       {"QTXStatusRefreshMsec", "5000"},
                                       {"TrexManualMaSCompat", "0"},
                                       {"ShowQTXMPX", "0"},
                                       {"ShowDataLogger", "0"},
                                       {"TrexoShowExtLog", "0"},
                                       {"Ostrel", "0"},
                                       {"AdvisorCsv", "1"},
                                       {"AdvisorDebug", "0"},
                                       {"Nimbet", "0"},
                                       {"NimbetTimeoutSec", "120"},
                                       {"Ctc", "0"},
                                       {"CloudDefPath", ""},
                                       {"CloudDeleteMaxCount", "1000"},
                                       {"KxExport", "0"},
                                       {"GetDataTimeoutSec", "120"},
                                       {"OpcPeakRemoveOnUa", "0"},
                                       {"OpcPeakRemoveTimeoutSec", "10"},
                                       {"ApplyGearRatioState", "1"},
                                       {"DispBearExtInfo", "1"},
                                       {"SaveIcpValues", "0"},
                                       {"ReduceMaxTimeMinutes", "30"},
                                       {"ReduceShrink", "0"},
                                       {"LogTrexo", "0"},
                                       {"LogTrexoMaxSizeMb", "10"},
                                       {"LogDa", "0"},
                                       {"LogQueueMsec", "60000"},
                                       {"MinGraphHeight", "100"},
                                       {"MinGraphWidth", "200"},
                                       {"NtfCurlAuth", "0"},
                                       {"NtfCurlAuthText", "[ ]"},
                                       {"OnlineRefreshMsec", "2000"},
                                       {"Partitioning", "0"},
                                       {"PartDbRefreshOk", "1"},
                                       {"PartDbRefresh", "30"},
                                       {"RegulatorDisplayAllReadings", "0"},
                                       {"RepTxtNew", "1"},
                                       {"BearingShapeCL", "1"},
                                       {"ShowRelayDeEnerg", "0"},
                                       {"ExtendedLogSummary", "0"},
                                       {"SaveBelowThOnTimeInterval", "0"}});
}

TEST_F(CfgIniTest, OnDemandGettersApplyTheirCorrections) {
    // Flags do not share one rule: AdvisorCSV=2 and Exp_Enabled=2 read as 0, while ShowQTXMPX=2
    // and OPCPeakRemoveOnUA=3 read as 1. Nor do bad numbers: the text x gives 0 for
    // GetDataTimeoutSec instead of its default 120, a height of -5 gives the default 100, and a
    // width of 0 stays 0. The refresh time 3E8 is 1000 in hexadecimal notation.
    WriteCfg(
        QStringLiteral("[Other_v2]\nVirtualUnitMaxChannel=2\nAdvisorCSV=2\nAdvisorDBG=1\n"
                       "ApplyGearRatioState=1\nOPCPeakRemoveOnUA=3\n"
                       "[Online]\nQTXStatusRefreshTime=3E8\nShowQTXMPX=2\nGetDataToutSec=x\n"
                       "[All_Graph_v2]\nMinGraphHeight=-5\nMinGraphWidth=0\n[Notify]\nNtfCurlAuth=PLAIN\n"
                       "[KX]\nExp_Enabled=2\nReduceShrink=1\n[Cloud]\nDefPath=https://cloud.example/api\n"
                       "DeleteDataOlderThanMaxCount=50\n[Trend_Graph_v2]\nBearingShape_CL=3\n"));
    ExpectOnDemandValues(OnDemandSettingsRunProbe("getters"), {{"VirtualUnitMaxChannels", "4"},
                                       {"AdvisorCsv", "0"},
                                       {"AdvisorDebug", "1"},
                                       {"ApplyGearRatioState", "1"},
                                       {"OpcPeakRemoveOnUa", "1"},
                                       {"QTXStatusRefreshMsec", "1000"},
                                       {"ShowQTXMPX", "1"},
                                       {"GetDataTimeoutSec", "0"},
                                       {"MinGraphHeight", "100"},
                                       {"MinGraphWidth", "0"},
                                       {"NtfCurlAuth", "1"},
                                       {"NtfCurlAuthText", "[PLAIN]"},
                                       {"KxExport", "0"},
                                       {"ReduceShrink", "1"},
                                       {"CloudDefPath", "https://cloud.example/api"},
                                       {"CloudDeleteMaxCount", "50"},
                                       {"BearingShapeCL", "3"}});
    // The other end of the channel range: 100 comes down to 64, as 2 went up to 4 above. A stored
    // refresh time of 0 gives 1000, not the 5000 that a missing key gives.
    WriteCfg(QStringLiteral("[Other_v2]\nVirtualUnitMaxChannel=100\n[Online]\nQTXStatusRefreshTime=0\n"));
    ExpectOnDemandValues(OnDemandSettingsRunProbe("getters"), {{"VirtualUnitMaxChannels", "64"}, {"QTXStatusRefreshMsec", "1000"}});
}

// The names with the prefix "again." carry the second reading within one probe run, after the file
// has changed. Most entries must repeat their first value, whereas ReduceMaxTimeMinutes goes from
// 45 to 7 and Ostrel from 0 to 1 because they follow the file.
TEST_F(CfgIniTest, KeptValuesStayWhenTheFileChangesAndOthersFollowIt) {
    WriteCfg(QStringLiteral("[Online]\nQTXStatusRefreshTime=0\nOSTREL=0\n[KX]\nReduceMaxTime_Minutes=45\n"));
    const auto v = OnDemandSettingsRunProbe("keep");
    // Except for the refresh time, the values expected to stay have no key in the file written
    // here. A default taken for a missing key is therefore kept just like a stored value.
    ExpectOnDemandValues(v, {{"again.VirtualUnitMaxChannels", "4"},
                     {"again.QTXStatusRefreshMsec", "1000"}, // 0 gave 1000 and is not read again
                     {"again.AdvisorCsv", "1"},
                     {"again.NimbetTimeoutSec", "120"},
                     {"again.NtfCurlAuthText", "[ ]"},
                     {"again.OnlineRefreshMsec", "2000"},
                     {"again.MinGraphHeight", "100"},
                     {"ReduceMaxTimeMinutes", "45"},
                     {"again.ReduceMaxTimeMinutes", "7"},
                     {"Ostrel", "0"},
                     {"again.Ostrel", "1"}});
}

// The stored 1 is replaced by 0 in the file during the first run, yet both readings of that run
// still report 1. The change shows only at the next start.
TEST_F(CfgIniTest, RouteFixFlagsRepairOncePerStoredOne) {
    WriteCfg(QStringLiteral("[Other_v2]\nRouteFixFlags=1\n"));
    ExpectOnDemandValues(OnDemandSettingsRunProbe("routefix"), {{"first", "1"}, {"second", "1"}});
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("RouteFixFlags")), QStringLiteral("0"));
    // The file is deliberately not written again before this run: it must find the 0 that the
    // first run left behind.
    ExpectOnDemandValues(OnDemandSettingsRunProbe("routefix"), {{"first", "0"}, {"second", "0"}});
}

TEST_F(CfgIniTest, LeastGraphSizesAreSavedOnlyOnceAsked) {
    // No cfg.ini exists at the start, and writtenBeforeAsked=0 says that the defaults were not
    // stored until they were requested. Afterwards the file must hold the same 200 and 100 that
    // the probe reported.
    ExpectOnDemandValues(OnDemandSettingsRunProbe("mingraph"), {{"writtenBeforeAsked", "0"}, {"width", "200"}, {"height", "100"}});
    EXPECT_EQ(Value(QStringLiteral("All_Graph_v2"), QStringLiteral("MinGraphWidth")), QStringLiteral("200"));
    EXPECT_EQ(Value(QStringLiteral("All_Graph_v2"), QStringLiteral("MinGraphHeight")), QStringLiteral("100"));
}

// In this process: each kept value is touched by this one test only.
TEST_F(CfgIniTest, DirectSettersWriteTheKeyAndTheKeptValue) {
    // This is the global object of the test process, so its kept values outlive the test. Another
    // test in this process that used the same getters could get values left from here.
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const QString online = QStringLiteral("Online");
    s.ShowDataLoggerOn();
    EXPECT_EQ(Value(online, QStringLiteral("ShowDataLogger")), QStringLiteral("1"));
    // With the file gone, a fresh reading would give the default 0. A true answer can thus come
    // only from the value the setter kept.
    QFile::remove(CfgPath());
    EXPECT_TRUE(s.IsShowDataLogger()); // not read again
    s.ShowQTXMPXOn();
    // Both setters run before the file is checked, so the second write must also leave the first
    // key of the [Online] section intact.
    s.ShowRelayDeEnergOn();
    EXPECT_EQ(Value(online, QStringLiteral("ShowQTXMPX")), QStringLiteral("1"));
    EXPECT_EQ(Value(online, QStringLiteral("ShowRelayDeEnerg")), QStringLiteral("1"));
    QFile::remove(CfgPath());
    EXPECT_TRUE(s.IsShowQTXMPX());
    EXPECT_TRUE(s.IsShowRelayDeEnerg());

    // The gear-ratio state is written only when it differs from the kept value.
    EXPECT_TRUE(s.GetApplyGearRatioState());
    // The kept value is already 1 and the file was removed above, so a key appearing now would
    // mean that an unchanged value had been written.
    s.SetApplyGearRatioState(1);
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("ApplyGearRatioState")),
              QStringLiteral("<missing>"));
    // 0 differs from the kept 1, so this call must write the key and also change what the getter
    // returns.
    s.SetApplyGearRatioState(0);
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("ApplyGearRatioState")), QStringLiteral("0"));
    EXPECT_FALSE(s.GetApplyGearRatioState());

    // Any other value than 0 and 1 must not reach the file as it is: 5 is stored as 1.
    s.SetDispBearExtInfo(5);
    EXPECT_EQ(Value(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("DispBear_ExtInfo")), QStringLiteral("1"));
    s.SetDispBearExtInfo(0);
    EXPECT_EQ(Value(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("DispBear_ExtInfo")), QStringLiteral("0"));
    EXPECT_FALSE(s.GetDispBearExtInfo());

    // The last part of the key comes from the second argument: "Ball" gives BearingShape_Ball in
    // the section passed first.
    s.SetBearingShape(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("Ball"), 4);
    EXPECT_EQ(Value(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("BearingShape_Ball")),
              QStringLiteral("4"));
    EXPECT_EQ(s.GetBearingShape(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("Ball")), 4);

    // KeyExistsInSection lists the section's keys, without regard to case.
    EXPECT_TRUE(s.KeyExistsInSection(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("bearingshape_ball")));
    EXPECT_FALSE(s.KeyExistsInSection(QStringLiteral("Other_v2"), QStringLiteral("VirtUnitZemo4Dir")));
    // A key with nothing behind its equals sign counts as existing, so the answer depends on the
    // name and not on the value.
    WriteCfg(QStringLiteral("[Other_v2]\nVirtUnitZemo4Dir=\n"));
    EXPECT_TRUE(s.KeyExistsInSection(QStringLiteral("Other_v2"), QStringLiteral("VirtUnitZemo4Dir")));
}

// These defaults need neither cfg.ini nor the fixture, hence the plain TEST.
TEST(RegulatorDefaults, ByUnit) {
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    EXPECT_EQ(s.GetRegulatorSaveIntervalDefault(), 21600);
    EXPECT_EQ(s.GetRegulatorRelDefault(k220::UnitIps), 0.3);
    // The micrometre and millimetre defaults describe the same length, 10 micrometres being 0.01
    // millimetre.
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitMicrometre), 10.0);
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitMillimetre), 0.01);
    // Dividing by 25.4 turns millimetres into inches, so 0.5 becomes about 0.0197.
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitIps), 0.5 / 25.4);
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitG), 0.3);
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitVolt), 0.005);
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitHz), 0.5);
    EXPECT_DOUBLE_EQ(s.GetRegulatorAbsDefault(k220::UnitCelsius), 1.0);
    // Units without a default of their own give exactly 0.0, so the comparison needs no tolerance.
    EXPECT_EQ(s.GetRegulatorAbsDefault(k220::UnitAmpere), 0.0);
    EXPECT_EQ(s.GetRegulatorAbsDefault(k220::UnitNone), 0.0);
    EXPECT_EQ(s.GetRegulatorAbsDefault(k220::UnitUser), 0.0);
    EXPECT_DOUBLE_EQ(s.GetRegulatorUnitDefault(k220::UnitMicrometre), 1.0);
    EXPECT_DOUBLE_EQ(s.GetRegulatorUnitDefault(k220::UnitHz), 0.01);
    // The two default tables are independent: Celsius has an absolute default of 1.0 but a unit
    // default of 0.0.
    EXPECT_EQ(s.GetRegulatorUnitDefault(k220::UnitCelsius), 0.0);
    EXPECT_DOUBLE_EQ(s.GetDefaultAbsSaveThreshold(k220::UnitG), 0.3);
}

} // namespace
