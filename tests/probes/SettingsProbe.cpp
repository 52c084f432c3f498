// Runs the settings read on demand in a process of its own, so that tests see their kept
// values start afresh as at a new program start. The process inherits the test's HOME
// and XDG folders, so it finds the same cfg.ini.
//
//     settings_probe getters   prints "Name=value" for every on-demand getter
//     settings_probe keep      the getters, then every key changed in the file, then the
//                              getters again (names prefixed "again.")
//     settings_probe routefix  TakeRouteFixFlags twice
//     settings_probe mingraph  Save, the two least graph sizes asked, Save again
//     settings_probe loadsave  Load, then Save; prints "saved=" and Save's result
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <cstdio>
#include <cstring>

namespace {

// Flags and integers of different widths all widen to long long here, so one format serves them
// and a flag prints as 0 or 1.
void Print(const char* prefix, const char* name, long long value) {
    std::printf("%s%s=%lld\n", prefix, name, value);
}

// Asks the one global settings object, so a second call in the same process meets whatever the
// first call left kept in it. The printed names are labels of the probe and can differ from the
// keys in the file: QTXStatusRefreshMsec, for example, goes with the key QTXStatusRefreshTime.
void PrintGetters(const char* prefix) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    Print(prefix, "VirtualUnitMaxChannels", s.GetVirtualUnitMaxChannels());
    Print(prefix, "QTXStatusRefreshMsec", s.GetQTXStatusRefreshMsec());
    Print(prefix, "TrexManualMaSCompat", s.IsTrexManualMaSCompat());
    Print(prefix, "ShowQTXMPX", s.IsShowQTXMPX());
    Print(prefix, "ShowDataLogger", s.IsShowDataLogger());
    Print(prefix, "TrexoShowExtLog", s.IsTrexoShowExtLog());
    Print(prefix, "Ostrel", s.IsOstrelEnabled());
    Print(prefix, "AdvisorCsv", s.IsAdvisorCsv());
    Print(prefix, "AdvisorDebug", s.IsAdvisorDebug());
    Print(prefix, "Nimbet", s.IsNimbetEnabled());
    Print(prefix, "NimbetTimeoutSec", s.GetNimbetTimeoutSec());
    Print(prefix, "Ctc", s.IsCtcEnabled());
    // Text values bypass Print, which takes numbers only. The temporary UTF-8 array lives until
    // the end of the whole statement, so its pointer stays valid during printf.
    std::printf("%sCloudDefPath=%s\n", prefix, s.GetCloudDefPath().toUtf8().constData());
    Print(prefix, "CloudDeleteMaxCount", s.GetCloudDeleteMaxCount());
    Print(prefix, "KxExport", s.IsKxExportEnabled());
    Print(prefix, "GetDataTimeoutSec", s.GetOnlineGetDataTimeoutSec());
    Print(prefix, "OpcPeakRemoveOnUa", s.IsOpcPeakRemoveOnUa());
    Print(prefix, "OpcPeakRemoveTimeoutSec", s.GetOpcPeakRemoveTimeoutSec());
    Print(prefix, "ApplyGearRatioState", s.GetApplyGearRatioState());
    Print(prefix, "DispBearExtInfo", s.GetDispBearExtInfo());
    Print(prefix, "SaveIcpValues", s.IsSaveIcpValues());
    Print(prefix, "ReduceMaxTimeMinutes", s.GetReduceMaxTimeMinutes());
    Print(prefix, "ReduceShrink", s.IsReduceShrink());
    Print(prefix, "LogTrexo", s.IsLogTrexo());
    Print(prefix, "LogTrexoMaxSizeMb", s.GetLogTrexoMaxSizeMb());
    Print(prefix, "LogDa", s.IsLogDa());
    Print(prefix, "LogQueueMsec", s.GetLogQueueMsec());
    Print(prefix, "MinGraphHeight", s.GetMinGraphHeight());
    Print(prefix, "MinGraphWidth", s.GetMinGraphWidth());
    QString auth;
    // One call gives both the number and the text, so the text has to be printed in a later
    // statement, after the getter has had its chance to fill it. The brackets make an empty text
    // visible as "[]".
    Print(prefix, "NtfCurlAuth", s.GetNtfCurlAuth(auth));
    std::printf("%sNtfCurlAuthText=[%s]\n", prefix, auth.toUtf8().constData());
    Print(prefix, "OnlineRefreshMsec", s.GetOnlineRefreshMsec());
    Print(prefix, "Partitioning", s.IsPartitioningEnabled());
    // Starts at 0, so the second line prints 0 if the getter leaves the variable alone. The result
    // and the value are printed in separate statements, which makes sure that the getter has run
    // before refresh is read.
    int32_t refresh = 0;
    Print(prefix, "PartDbRefreshOk", s.GetPartDbRefresh(refresh));
    Print(prefix, "PartDbRefresh", refresh);
    Print(prefix, "RegulatorDisplayAllReadings", s.IsRegulatorDisplayAllReadings());
    Print(prefix, "RepTxtNew", s.IsRepTxtNew());
    // This getter is asked for a particular section and key, so the line covers just that pair and
    // no other graph or shape.
    Print(prefix, "BearingShapeCL",
          s.GetBearingShape(QStringLiteral("Trend_Graph_v2"), QStringLiteral("CL")));
    Print(prefix, "ShowRelayDeEnerg", s.IsShowRelayDeEnerg());
    Print(prefix, "ExtendedLogSummary", s.IsExtendedLogSummary());
    Print(prefix, "SaveBelowThOnTimeInterval", s.IsSaveBelowThOnTimeInterval());
    // --- collector settings ---
    Print(prefix, "KxStopToutSec", s.GetKxStopToutSec());
    Print(prefix, "KxExportHour", s.GetKxExportHour());
    std::printf("%sKxExportPath=%s\n", prefix, s.GetKxExportPath().toUtf8().constData());
    Print(prefix, "KxExportAll", s.IsKxExportAll());
    Print(prefix, "KxExportFullDirPath", s.IsKxExportFullDirPath());
    Print(prefix, "KxExportBkpDirContent", s.IsKxExportBkpDirContent());
    Print(prefix, "KxNtfDUnits", s.IsKxNtfDUnitsEnabled());
    Print(prefix, "KxNtfDUnitsHrSendInfo", s.GetKxNtfDUnitsHrSendInfo());
    Print(prefix, "KxNtfDUnitsHrMaxTime", s.GetKxNtfDUnitsHrMaxTime());
    Print(prefix, "KxNtfDUnitsType", s.GetKxNtfDUnitsType());
    Print(prefix, "KxNtfMaxDbSizeMB", s.GetKxNtfMaxDbSizeMB());
    std::printf("%sKxNtfMaxDbSizeCaption=%s\n", prefix, s.GetKxNtfMaxDbSizeCaption().toUtf8().constData());
    std::printf("%sKxNtfMaxDbSizeMsg=%s\n", prefix, s.GetKxNtfMaxDbSizeMsg().toUtf8().constData());
    Print(prefix, "CloudQueueMax", s.GetCloudQueueMax());
    Print(prefix, "CloudDeleteDataVer", s.GetCloudDeleteDataVer());
    Print(prefix, "KxLogQtxLevel", s.GetKxLogQtxLevel());
    Print(prefix, "KxLogQtxMaxSizeMB", s.GetKxLogQtxMaxSizeMB());
    // --- end collector settings ---
}

} // namespace

// The first argument picks the mode and further arguments are ignored. A missing or unknown mode
// ends with 2; the other modes end with 0 whatever their calls return, so a test has to judge by
// the printed lines and the file.
int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (std::strcmp(argv[1], "getters") == 0) {
        PrintGetters("");
    } else if (std::strcmp(argv[1], "keep") == 0) {
        // This first pass is what makes the getters read their values; without it the later pass
        // would be their first read and would show the changed file.
        PrintGetters("");
        const QString file = g_UserGlobalSettings.GetIniPath();
        // Pairs of section and key as they are spelled in the file. Only the keys listed here
        // change, so the getters of other keys face the same file content in both passes and say
        // nothing about keeping. A getter to be tested for it needs its pair added here.
        const char* keys[][2] = {{"Other_v2", "VirtualUnitMaxChannel"},
                                 {"Online", "QTXStatusRefreshTime"},
                                 {"Online", "OSTREL"},
                                 {"Other_v2", "AdvisorCSV"},
                                 {"Other_v2", "NimbetToutSec"},
                                 {"KX", "ReduceMaxTime_Minutes"},
                                 {"Notify", "NtfCurlAuth"},
                                 {"Online", "OnlineRefreshMsec"},
                                 {"All_Graph_v2", "MinGraphHeight"},
                                 // --- collector settings ---
                                 {"KX", "StopToutSec"},
                                 {"KX", "Exp_Hr_24"},
                                 {"Cloud", "QueueMax"},
                                 {"Cloud", "DeleteDataVer"}};
        // Writes to the file directly, past the settings object, so the object is not told of the
        // change. A getter that keeps its value repeats its first answer, say 500 and again 500,
        // while one that reads the file anew would now come upon 7. The starting value should
        // therefore not be 7 already, or the two cases look alike.
        for (const auto& k : keys)
            platform::WritePrivateProfileString(QString::fromLatin1(k[0]), QString::fromLatin1(k[1]),
                                                QStringLiteral("7"), file);
        PrintGetters("again.");
    } else if (std::strcmp(argv[1], "routefix") == 0) {
        // Both calls run in one process on the same object, so the second line shows what is left
        // of the flags once the first call has taken them.
        Print("", "first", g_UserGlobalSettings.TakeRouteFixFlags());
        Print("", "second", g_UserGlobalSettings.TakeRouteFixFlags());
    } else if (std::strcmp(argv[1], "mingraph") == 0) {
        // Load and Save run before either graph size has been asked for, so the check that follows
        // sees what Save does with a size that nobody has read yet.
        g_UserGlobalSettings.Load();
        g_UserGlobalSettings.Save();
        // The default is an empty string, so a missing key and a key with an empty value both
        // count as not written. A width that stood in the file before the start can also give 1,
        // so the test's own cfg.ini decides what the answer means.
        const bool hadWidth = !platform::GetPrivateProfileString(QStringLiteral("All_Graph_v2"),
                                                                 QStringLiteral("MinGraphWidth"), QString(),
                                                                 g_UserGlobalSettings.GetIniPath())
                                   .isEmpty();
        Print("", "writtenBeforeAsked", hadWidth);
        // Both sizes are asked only after the check above, and the second Save must come after
        // them: the file left behind then shows what is saved once the sizes are known. Moving a
        // getter ahead of the first Save would spoil the comparison.
        Print("", "width", g_UserGlobalSettings.GetMinGraphWidth());
        Print("", "height", g_UserGlobalSettings.GetMinGraphHeight());
        g_UserGlobalSettings.Save();
    } else if (std::strcmp(argv[1], "loadsave") == 0) {
        g_UserGlobalSettings.Load();
        // The result of Save goes only into the printed line; the process still ends with 0 when
        // saving fails.
        Print("", "saved", g_UserGlobalSettings.Save());
    } else {
        return 2;
    }
    return 0;
}
