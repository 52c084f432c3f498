// The collector's settings: each case in a fresh probe process, as at a collector start, so
// that the values kept for the process start afresh.
#include "SettingsTestSupport.h"

#include <QProcess>

#include <map>

namespace {

using Values = std::map<QString, QString>;

Values RunProbe(const char* command) {
    QProcess p;
    p.start(QStringLiteral(ORVEX_SETTINGS_PROBE), {QString::fromLatin1(command)});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    Values values;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        values[line.left(eq)] = line.mid(eq + 1);
    }
    return values;
}

void ExpectValues(const Values& got, const Values& expected, const QString& context) {
    for (const auto& [name, value] : expected) {
        const auto it = got.find(name);
        ASSERT_NE(it, got.end()) << name.toStdString();
        EXPECT_EQ(it->second, value) << context.toStdString() << ": " << name.toStdString();
    }
}

TEST_F(CfgIniTest, CollectorRunsOnItsDefaultsWithoutASettingsFile) {
    ExpectValues(RunProbe("getters"),
                 {{"KxStopToutSec", "60"},
                  {"KxExport", "0"},
                  {"KxExportHour", "0"},
                  {"KxExportPath", GetExportFolder()},
                  {"KxExportAll", "0"},
                  {"KxExportFullDirPath", "0"},
                  {"KxExportBkpDirContent", "0"},
                  {"KxNtfDUnits", "0"},
                  {"KxNtfDUnitsHrSendInfo", "0"},
                  {"KxNtfDUnitsHrMaxTime", "1"},
                  {"KxNtfDUnitsType", "0"},
                  {"KxNtfMaxDbSizeMB", "0"},
                  {"KxNtfMaxDbSizeCaption", "QuelmOnline DB Notification (%s)"},
                  {"KxNtfMaxDbSizeMsg", "Database %s(%d MB) reached maximal defined size %d MB"},
                  {"CloudQueueMax", "2000"},
                  {"CloudDeleteDataVer", "2"},
                  {"GetDataTimeoutSec", "120"},
                  {"KxLogQtxLevel", "0"},
                  {"KxLogQtxMaxSizeMB", "10"},
                  {"ReduceMaxTimeMinutes", "30"},
                  {"ReduceShrink", "0"}},
                 QStringLiteral("no cfg.ini"));

    // The keys the whole load takes, as the worker reads them at its start.
    cUserGlobalSettings& s = g_UserGlobalSettings;
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.Transfer, 180);
    EXPECT_EQ(s.SetTime, 3600);
    EXPECT_EQ(s.CompressEnabled, 1);
    EXPECT_FLOAT_EQ(s.CompressCrest, 3.0f);
    EXPECT_EQ(s.SaveSpecPhase, 0);
    EXPECT_EQ(s.Reduce_Enabled, 0);
    EXPECT_DOUBLE_EQ(s.Reduce_Frequency_hrs, 6.0);
    EXPECT_EQ(s.NtfLimByEmail, 0);
    EXPECT_EQ(s.NtfStartKX, 0);
}

TEST_F(CfgIniTest, CollectorSettingsReadTheirValuesWithTheirCorrections) {
    struct Case {
        const char* cfg;
        Values expected;
    };
    const QString exportFolder = GetExportFolder();
    const Case cases[] = {
        {"[KX]\nExp_Enabled=2\n", {{"KxExport", "0"}}},
        {"[KX]\nExp_Enabled=1\nExp_All=1\nExp_FullDirPath=3\nExp_BkpDirContent=1\n",
         {{"KxExport", "1"},
          {"KxExportAll", "1"},
          {"KxExportFullDirPath", "0"},
          {"KxExportBkpDirContent", "1"}}},
        {"[KX]\nExp_Path=\n", {{"KxExportPath", exportFolder}}},
        {"[KX]\nExp_Path=/srv/csv out\nExp_Hr_24=-15\n",
         {{"KxExportPath", "/srv/csv out"}, {"KxExportHour", "-15"}}},
        {"[Cloud]\nDeleteDataVer=7\n", {{"CloudDeleteDataVer", "2"}}},
        {"[Cloud]\nDeleteDataVer=-1\n", {{"CloudDeleteDataVer", "2"}}},
        {"[Cloud]\nDeleteDataVer=1\nQueueMax=50\n", {{"CloudDeleteDataVer", "1"}, {"CloudQueueMax", "50"}}},
        {"[Cloud]\nDeleteDataVer=0\n", {{"CloudDeleteDataVer", "0"}}},
        {"[KX]\nStopToutSec=0\nNtfDUnits_Enabled=1\nNtfDUnits_HrSendInfo_24=7\nNtfDUnits_HrMaxTime=-30\n"
         "NtfDUnits_Type=2\nNtfMaxDbSizeMB=500\nNtfMaxDbSizeCaption=Full %s\nLogQtxxx=3\n"
         "LogQtxxx_MaxSizeMB=0\n",
         {{"KxStopToutSec", "0"},
          {"KxNtfDUnits", "1"},
          {"KxNtfDUnitsHrSendInfo", "7"},
          {"KxNtfDUnitsHrMaxTime", "-30"},
          {"KxNtfDUnitsType", "2"},
          {"KxNtfMaxDbSizeMB", "500"},
          {"KxNtfMaxDbSizeCaption", "Full %s"},
          {"KxLogQtxLevel", "3"},
          {"KxLogQtxMaxSizeMB", "0"}}},
        {"[KX]\nStopToutSec=x\n", {{"KxStopToutSec", "0"}}},
    };
    for (const Case& c : cases) {
        WriteCfg(QString::fromUtf8(c.cfg));
        ExpectValues(RunProbe("getters"), c.expected, QString::fromUtf8(c.cfg));
    }
}

TEST_F(CfgIniTest, CollectorKeepsItsStopTimeoutButReadsAZeroUploadVersionAgain) {
    // The probe reads everything, writes 7 into the keys, then reads again.
    WriteCfg(QStringLiteral("[KX]\nStopToutSec=45\nExp_Hr_24=3\n[Cloud]\nQueueMax=100\nDeleteDataVer=0\n"));
    ExpectValues(RunProbe("keep"),
                 {{"KxStopToutSec", "45"},
                  {"again.KxStopToutSec", "45"},
                  {"CloudQueueMax", "100"},
                  {"again.CloudQueueMax", "100"},
                  {"KxExportHour", "3"},
                  {"again.KxExportHour", "7"},
                  {"CloudDeleteDataVer", "0"},
                  {"again.CloudDeleteDataVer", "2"}},
                 QStringLiteral("keep"));
    // A non-zero value is kept like the others.
    WriteCfg(QStringLiteral("[Cloud]\nDeleteDataVer=1\n"));
    ExpectValues(RunProbe("keep"), {{"CloudDeleteDataVer", "1"}, {"again.CloudDeleteDataVer", "1"}},
                 QStringLiteral("keep 1"));
}

} // namespace
