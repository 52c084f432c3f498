// Keys of cfg.ini that are no fields of the settings object: each read by a getter of
// its own when first needed, most kept for the rest of the run, and the setters that
// write such a key and its kept value together.

#include "settings/UserGlobalSettings.h"

#include "core/IniProfile.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "platform/PrivateProfile.h"
#include "settings/SettingsInternal.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Kept values: -1 until read. Collector threads read them too, hence atomic.
using Kept = std::atomic<int32_t>;
// Holds a value already clamped to 4..64, whether it came from the getter or the setter, so it can
// never equal the -1 marker once set.
Kept g_virtualUnitMaxChannel{-1};
// 0 can mark "unread" because GetQTXStatusRefreshMsec turns a read 0 into 1000 before keeping it.
Kept g_qtxStatusRefresh{0}; // 0 until read
Kept g_trexManualMaSCompat{-1};
Kept g_showQTXMPX{-1};
Kept g_showDataLogger{-1};
Kept g_trexoShowExtLog{-1};
Kept g_advisorCsv{-1};
Kept g_advisorDbg{-1};
Kept g_nimbetTimeout{-1};
Kept g_cloudDeleteMaxCount{-1};
Kept g_getDataTimeout{-1};
Kept g_opcPeakRemoveOnUa{-1};
Kept g_opcPeakRemoveTimeout{-1};
Kept g_applyGearRatioState{-1};
Kept g_dispBearExtInfo{-1};
Kept g_saveIcpValues{-1};
Kept g_logTrexo{-1};
Kept g_logTrexoMaxSize{-1};
Kept g_logQueueMsec{-1};
// The getters for this and the width replace negative keys by a default, so every negative value
// can mean "unread" and a key of 0 is still kept.
Kept g_minGraphHeight{-1}; // negative until read
Kept g_minGraphWidth{-1};
Kept g_onlineRefreshMsec{-1};
Kept g_routeFixFlags{-1};
Kept g_repTxtNew{-1};
Kept g_showRelayDeEnerg{-1};
Kept g_extendedLogSummary{-1};
Kept g_saveBelowThOnTimeInterval{-1};
Kept g_corrinDiagnostics{-1};

// Guards g_curlAuth, a QString that cannot be held in an atomic as the numbers above are. Hold it
// for each access, the first read from the ini included.
std::mutex g_curlAuthMutex;
QString g_curlAuth; // empty until read

const QString kOther = QStringLiteral("Other_v2");
const QString kOnline = QStringLiteral("Online");
const QString kKx = QStringLiteral("KX");

// The kept value, or the key read now (with its correction) and kept.
template <class Read> int32_t KeptValue(Kept& kept, bool (*isRead)(int32_t), Read read) {
    // The load and the store are separate steps with no lock between them, so threads that arrive
    // together on an unread value may each run read. The returned number is the caller's own copy,
    // not a second load.
    const int32_t held = kept.load();
    // isRead decides what counts as kept. If read returns the marker itself, that result still
    // goes back to the caller, but the next call reads the ini again.
    if (isRead(held))
        return held;
    const int32_t value = read();
    kept.store(value);
    return value;
}

// The test for values with -1 as the marker. A key that really holds -1 is returned as -1 each
// time and read anew on each call.
bool ReadOnce(int32_t v) {
    return v != -1;
}

// Joins KeptValue and ReadInt for the common case: a whole number with no correction. Use
// KeptValue directly when the value needs a clamp or a replacement, or when its marker is not -1.
// The key is a zero-terminated UTF-16 literal, and def is handed on to ReadInt.
int32_t KeptInt(cUserGlobalSettings& s, Kept& kept, const QString& section, const char16_t* key,
                int32_t def) {
    return KeptValue(kept, ReadOnce, [&] {
        int32_t v = 0;
        s.ReadInt(section, QString::fromUtf16(key), v, def);
        return v;
    });
}

// Nothing is kept here: every call goes back to ReadInt. A getter built on this needs no entry in
// ForgetKeptSettingsForTesting and no kept value to update in a setter.
int32_t PlainInt(cUserGlobalSettings& s, const QString& section, const char16_t* key, int32_t def) {
    int32_t v = 0;
    s.ReadInt(section, QString::fromUtf16(key), v, def);
    return v;
}

// Like PlainInt but through ReadBool. The int32_t it fills is passed on as it is, so callers
// should test it against 0.
int32_t PlainBool(cUserGlobalSettings& s, const QString& section, const char16_t* key, int32_t def) {
    int32_t v = 0;
    s.ReadBool(section, QString::fromUtf16(key), v, def);
    return v;
}

// One default amount together with the unit it is stated in; the regulator tables at the end are
// lists of these.
struct UnitAmount {
    k220::PhysicalUnit unit;
    double value;
};

// The first amount that converts to the unit, converted; 0 when none does.
double FirstConvertible(const std::vector<UnitAmount>& amounts, const k220::PhysicalUnit& unit) {
    // The order of the list matters: the search stops at the first entry that converts, and later
    // entries are not looked at.
    for (const UnitAmount& a : amounts) {
        // A copy, because ConvertUnitValue changes its argument in place and the tables are static
        // and shared by all calls.
        double v = a.value;
        // An undefined unit is never offered for conversion, so it ends in the 0.0 below.
        if (!k220::IsUnitUndefined(unit) && ConvertUnitValue(v, a.unit, unit))
            return v;
    }
    return 0.0;
}

} // namespace

// Looks at the kept value without reading the ini. The result is negative until GetMinGraphWidth
// has run, and again after ForgetKeptSettingsForTesting, so the caller must be ready for that.
int32_t KeptMinGraphWidth() {
    return g_minGraphWidth.load();
}

// The height's counterpart: negative until GetMinGraphHeight has run, with no read started from
// here.
int32_t KeptMinGraphHeight() {
    return g_minGraphHeight.load();
}

int32_t cUserGlobalSettings::GetVirtualUnitMaxChannels() {
    // The clamp runs before the value is kept, so later calls need no check: a key of 2 gives 4,
    // 10 stays 10, and 100 gives 64.
    return KeptValue(g_virtualUnitMaxChannel, ReadOnce, [&] {
        int32_t v = 0;
        ReadInt(kOther, QStringLiteral("VirtualUnitMaxChannel"), v, 4);
        return std::clamp(v, 4, 64);
    });
}

// The ini gets the count as passed, while the kept value is clamped. With 100 the file holds 100
// and this run uses 64; a later run reads 100 and clamps it to 64 as well, so both agree.
void cUserGlobalSettings::SetVirtualUnitMaxChannels(int32_t count) {
    WriteInt(kOther, QStringLiteral("VirtualUnitMaxChannel"), count);
    g_virtualUnitMaxChannel.store(std::clamp(count, 4, 64));
}

int32_t cUserGlobalSettings::GetQTXStatusRefreshMsec() {
    // Needs its own marker test, since 0 and not -1 stands for "unread" here. The default passed
    // for the key is 5000, but an explicit 0 becomes 1000, which also keeps the marker value out
    // of the kept value.
    return KeptValue(
        g_qtxStatusRefresh, [](int32_t v) { return v != 0; },
        [&] {
            uint32_t v = 0;
            ReadHex32(kOnline, QStringLiteral("QTXStatusRefreshTime"), v, 5000);
            return v == 0 ? 1000 : static_cast<int32_t>(v);
        });
}

// Any value other than 0 counts as on, as in the other getters that compare with 0; a key of 2
// gives true. The getters that compare with 1 behave differently.
bool cUserGlobalSettings::IsTrexManualMaSCompat() {
    return KeptInt(*this, g_trexManualMaSCompat, kOther, u"TrexManualMaSCompat", 0) != 0;
}

bool cUserGlobalSettings::IsShowQTXMPX() {
    return KeptInt(*this, g_showQTXMPX, kOnline, u"ShowQTXMPX", 0) != 0;
}

bool cUserGlobalSettings::IsShowDataLogger() {
    return KeptInt(*this, g_showDataLogger, kOnline, u"ShowDataLogger", 0) != 0;
}

bool cUserGlobalSettings::IsTrexoShowExtLog() {
    return KeptInt(*this, g_trexoShowExtLog, kOnline, u"Trexo_ShowExtLog", 0) != 0;
}

// Read on each call, not kept, unlike the switches just above.
bool cUserGlobalSettings::IsOstrelEnabled() {
    return PlainInt(*this, kOnline, u"OSTREL", 0) != 0;
}

// Only exactly 1 counts as on: a key of 2 gives false here, but would give true in a getter such
// as IsShowQTXMPX. The default is 1, so the switch is on unless the ini says otherwise.
bool cUserGlobalSettings::IsAdvisorCsv() {
    return KeptInt(*this, g_advisorCsv, kOther, u"AdvisorCSV", 1) == 1;
}

bool cUserGlobalSettings::IsAdvisorDebug() {
    return KeptInt(*this, g_advisorDbg, kOther, u"AdvisorDBG", 0) == 1;
}

bool cUserGlobalSettings::IsNimbetEnabled() {
    return PlainInt(*this, kOnline, u"Nimbet", 0) != 0;
}

int32_t cUserGlobalSettings::GetNimbetTimeoutSec() {
    return KeptInt(*this, g_nimbetTimeout, kOther, u"NimbetToutSec", 120);
}

bool cUserGlobalSettings::IsCtcEnabled() {
    return PlainInt(*this, kOnline, u"CTC", 0) != 0;
}

QString cUserGlobalSettings::GetDefaultAccountPassword() {
    // Set by the installation's defusercfg.ini; never written by the program.
    QString password;
    ReadString(kOther, QStringLiteral("DefaultAccountPassword"), password, QStringLiteral("8906"));
    return password;
}

bool cUserGlobalSettings::GetCloudDefPath(QString& path) {
    // No maker's server is built in: the default address is empty.
    return ReadString(QStringLiteral("Cloud"), QStringLiteral("DefPath"), path, QString());
}

// Drops the bool of the other overload; call that one when the result of ReadString matters.
QString cUserGlobalSettings::GetCloudDefPath() {
    QString path;
    GetCloudDefPath(path);
    return path;
}

int32_t cUserGlobalSettings::GetCloudDeleteMaxCount() {
    return KeptInt(*this, g_cloudDeleteMaxCount, QStringLiteral("Cloud"), u"DeleteDataOlderThanMaxCount",
                   1000);
}

int32_t cUserGlobalSettings::IsKxExportEnabled() {
    return PlainBool(*this, kKx, u"Exp_Enabled", 0);
}

int32_t cUserGlobalSettings::GetOnlineGetDataTimeoutSec() {
    return KeptInt(*this, g_getDataTimeout, kOnline, u"GetDataToutSec", 120);
}

bool cUserGlobalSettings::IsOpcPeakRemoveOnUa() {
    return KeptInt(*this, g_opcPeakRemoveOnUa, kOther, u"OPCPeakRemoveOnUA", 0) != 0;
}

int32_t cUserGlobalSettings::GetOpcPeakRemoveTimeoutSec() {
    return KeptInt(*this, g_opcPeakRemoveTimeout, kOther, u"OPCPeakRemoveToutSec", 10);
}

bool cUserGlobalSettings::GetApplyGearRatioState() {
    return KeptInt(*this, g_applyGearRatioState, kOther, u"ApplyGearRatioState", 1) == 1;
}

bool cUserGlobalSettings::GetDispBearExtInfo() {
    return KeptInt(*this, g_dispBearExtInfo, QStringLiteral("Dyn_Graph_v2"), u"DispBear_ExtInfo", 1) == 1;
}

bool cUserGlobalSettings::IsSaveIcpValues() {
    return KeptInt(*this, g_saveIcpValues, kKx, u"SaveICPValues", 0) == 1;
}

int32_t cUserGlobalSettings::GetReduceMaxTimeMinutes() {
    return PlainInt(*this, kKx, u"ReduceMaxTime_Minutes", 30);
}

int32_t cUserGlobalSettings::IsReduceShrink() {
    return PlainBool(*this, kKx, u"ReduceShrink", 0);
}

bool cUserGlobalSettings::IsLogTrexo() {
    return KeptInt(*this, g_logTrexo, kKx, u"LogTrexo", 0) != 0;
}

int32_t cUserGlobalSettings::GetLogTrexoMaxSizeMb() {
    return KeptInt(*this, g_logTrexoMaxSize, kKx, u"LogTrexo_MaxSizeMB", 10);
}

int32_t cUserGlobalSettings::IsLogDa() {
    return PlainBool(*this, kOnline, u"Log_DA", 0);
}

int32_t cUserGlobalSettings::GetLogQueueMsec() {
    return KeptInt(*this, g_logQueueMsec, kOnline, u"LogQueuemSec", 60000);
}

int32_t cUserGlobalSettings::GetOnlineQueueMaxValues() {
    const int32_t v = PlainInt(*this, kOnline, u"QueueMaxValues", 100000);
    // Values below 1 go back to the default and are not raised to 1: 0 or -5 gives 100000, while 1
    // stays 1. The result is therefore at least 1.
    return v < 1 ? 100000 : v;
}

int32_t cUserGlobalSettings::GetOnlineQueueMaxMb() {
    const int32_t v = PlainInt(*this, kOnline, u"QueueMaxMB", 64);
    // Same rule as for the number of values: 0 gives 64, 1 stays 1.
    return v < 1 ? 64 : v;
}

int32_t cUserGlobalSettings::GetMinGraphHeight() {
    // A negative key is replaced by 100 before it is kept; otherwise it would look unread and be
    // read again on each call. 0 passes the v >= 0 test and is kept as a valid height.
    return KeptValue(
        g_minGraphHeight, [](int32_t v) { return v >= 0; },
        [&] {
            int32_t v = 0;
            ReadInt(QStringLiteral("All_Graph_v2"), QStringLiteral("MinGraphHeight"), v, 100);
            return v < 0 ? 100 : v;
        });
}

int32_t cUserGlobalSettings::GetMinGraphWidth() {
    // Works like the height, with 200 in place of a negative key.
    return KeptValue(
        g_minGraphWidth, [](int32_t v) { return v >= 0; },
        [&] {
            int32_t v = 0;
            ReadInt(QStringLiteral("All_Graph_v2"), QStringLiteral("MinGraphWidth"), v, 200);
            return v < 0 ? 200 : v;
        });
}

bool cUserGlobalSettings::GetNtfCurlAuth(QString& auth) {
    // The lock is held through the read, so threads arriving together on the first call cause one
    // read and the rest wait for its result.
    std::lock_guard lock(g_curlAuthMutex);
    if (g_curlAuth.isEmpty())
        ReadString(QStringLiteral("Notify"), QStringLiteral("NtfCurlAuth"), g_curlAuth, QStringLiteral(" "));
    // auth is filled in both cases. With no key set it receives the single space used as default,
    // and the return value is false, so look at the result before using the text. The space also
    // makes "read, but not set" differ from the empty "not read yet".
    auth = g_curlAuth;
    return g_curlAuth != u" ";
}

int32_t cUserGlobalSettings::GetOnlineRefreshMsec() {
    return KeptInt(*this, g_onlineRefreshMsec, kOnline, u"OnlineRefreshMsec", 2000);
}

bool cUserGlobalSettings::TakeRouteFixFlags() {
    // Every call in a run gives the same answer, not just the first. With a stored 1, the ini goes
    // to 0 but 1 is kept, so this run sees true and the next one reads 0. Another non-zero value,
    // such as 2, is not cleared and gives true in later runs too.
    return KeptValue(g_routeFixFlags, ReadOnce, [&] {
               int32_t v = 0;
               ReadInt(kOther, QStringLiteral("RouteFixFlags"), v, 0);
               // A one-time repair: the stored 1 is cleared at once, the run keeps it.
               if (v == 1)
                   WriteInt(kOther, QStringLiteral("RouteFixFlags"), 0);
               // Returns the value from before the clearing; returning what is now in the ini
               // would hide the repair from this run.
               return v;
           }) != 0;
}

bool cUserGlobalSettings::IsPartitioningEnabled() {
    return PlainInt(*this, kOnline, u"Part", 0) != 0;
}

bool cUserGlobalSettings::GetPartDbRefresh(int32_t& seconds) {
    // The key is passed on without a range check, and the result is true whatever it holds, so
    // true does not say that the key exists.
    seconds = PlainInt(*this, kOnline, u"Get_PartDBRefresh", 30);
    return true;
}

int32_t cUserGlobalSettings::IsRegulatorDisplayAllReadings() {
    return PlainBool(*this, kOnline, u"Regulator_DisplayAllReadings", 0);
}

bool cUserGlobalSettings::IsRepTxtNew() {
    return KeptInt(*this, g_repTxtNew, kOther, u"RepTxtNew", 1) == 1;
}

int32_t cUserGlobalSettings::GetBearingShape(const QString& section, const QString& name) {
    int32_t v = 0;
    // The key is built from the name: "X1" is read from BearingShape_X1 in the given section.
    // Since section and name vary by call, there is no single value to keep and each call reads
    // the ini. The default shape is 1.
    ReadInt(section, QStringLiteral("BearingShape_") + name, v, 1);
    return v;
}

bool cUserGlobalSettings::IsShowRelayDeEnerg() {
    return KeptInt(*this, g_showRelayDeEnerg, kOnline, u"ShowRelayDeEnerg", 0) != 0;
}

bool cUserGlobalSettings::IsExtendedLogSummary() {
    return KeptInt(*this, g_extendedLogSummary, kOnline, u"extendedLogSummary", 0) != 0;
}

bool cUserGlobalSettings::IsSaveBelowThOnTimeInterval() {
    return KeptInt(*this, g_saveBelowThOnTimeInterval, kOnline, u"saveBelowThOnTimeInterval", 0) != 0;
}

// --- collector settings ---

namespace {

// These kept values are declared apart from the first group but follow the same rules, and
// ForgetKeptSettingsForTesting resets them too.
Kept g_kxStopTout{-1};
Kept g_cloudQueueMax{-1};
Kept g_cloudDeleteDataVer{0}; // 0 until a non-zero value was read

const QString kCloud = QStringLiteral("Cloud");

// The text counterpart of PlainInt: read on each call, with def handed on to ReadString.
QString PlainText(cUserGlobalSettings& s, const QString& section, const char16_t* key, const QString& def) {
    QString text;
    s.ReadString(section, QString::fromUtf16(key), text, def);
    return text;
}

} // namespace

// Picks the port in three steps without touching the ini: the unit's own port, then DefRdpPort,
// then the built-in constant. 0 and negative numbers mean "not set" at both levels. With unitPort
// 0 and DefRdpPort 4000 the result is 4000; with both 0 it is kDefaultRdpPort.
int32_t cUserGlobalSettings::GetRdpPortOf(int32_t unitPort) const {
    if (unitPort > 0)
        return unitPort;
    return DefRdpPort > 0 ? DefRdpPort : kDefaultRdpPort;
}

int32_t cUserGlobalSettings::GetKxStopToutSec() {
    return KeptInt(*this, g_kxStopTout, kKx, u"StopToutSec", 60);
}

int32_t cUserGlobalSettings::GetKxExportHour() {
    return PlainInt(*this, kKx, u"Exp_Hr_24", 0);
}

QString cUserGlobalSettings::GetKxExportPath() {
    // GetExportFolder() runs on each call, even when the key is set, because the default is worked
    // out before the read.
    return PlainText(*this, kKx, u"Exp_Path", GetExportFolder());
}

int32_t cUserGlobalSettings::IsKxExportAll() {
    return PlainBool(*this, kKx, u"Exp_All", 0);
}

int32_t cUserGlobalSettings::IsKxExportFullDirPath() {
    return PlainBool(*this, kKx, u"Exp_FullDirPath", 0);
}

int32_t cUserGlobalSettings::IsKxExportBkpDirContent() {
    return PlainBool(*this, kKx, u"Exp_BkpDirContent", 0);
}

int32_t cUserGlobalSettings::IsKxNtfDUnitsEnabled() {
    return PlainBool(*this, kKx, u"NtfDUnits_Enabled", 0);
}

int32_t cUserGlobalSettings::GetKxNtfDUnitsHrSendInfo() {
    return PlainInt(*this, kKx, u"NtfDUnits_HrSendInfo_24", 0);
}

int32_t cUserGlobalSettings::GetKxNtfDUnitsHrMaxTime() {
    return PlainInt(*this, kKx, u"NtfDUnits_HrMaxTime", 1);
}

int32_t cUserGlobalSettings::GetKxNtfDUnitsType() {
    return PlainInt(*this, kKx, u"NtfDUnits_Type", 0);
}

int32_t cUserGlobalSettings::GetKxNtfMaxDbSizeMB() {
    return PlainInt(*this, kKx, u"NtfMaxDbSizeMB", 0);
}

QString cUserGlobalSettings::GetKxNtfMaxDbSizeCaption() {
    // The text is returned with its %s still unfilled; putting a value in is left to the caller.
    return PlainText(*this, kKx, u"NtfMaxDbSizeCaption", QStringLiteral("QuelmOnline DB Notification (%s)"));
}

QString cUserGlobalSettings::GetKxNtfMaxDbSizeMsg() {
    // The default expects a string and then two numbers, the size reached and the limit, in that
    // order. A text from the ini is returned as it stands, so code that fills the placeholders has
    // to fit both.
    return PlainText(*this, kKx, u"NtfMaxDbSizeMsg",
                     QStringLiteral("Database %s(%d MB) reached maximal defined size %d MB"));
}

int32_t cUserGlobalSettings::GetCloudQueueMax() {
    return KeptInt(*this, g_cloudQueueMax, kCloud, u"QueueMax", 2000);
}

int32_t cUserGlobalSettings::GetCloudDeleteDataVer() {
    return KeptValue(
        g_cloudDeleteDataVer, [](int32_t v) { return v != 0; },
        [&] {
            const int32_t v = PlainInt(*this, kCloud, u"DeleteDataVer", 2);
            // Only 0 and 1 pass unchanged; anything else becomes 2, so 5 and -1 both give 2. A 0
            // is returned but equals the marker, so it is read again on the next call, while 1 and
            // 2 stay for the run.
            return v == 1 || v == 0 ? v : 2;
        });
}

int32_t cUserGlobalSettings::GetKxLogQtxLevel() {
    return PlainInt(*this, kKx, u"LogQtxxx", 0);
}

int32_t cUserGlobalSettings::GetKxLogQtxMaxSizeMB() {
    return PlainInt(*this, kKx, u"LogQtxxx_MaxSizeMB", 10);
}

// --- end collector settings ---

// --- setters that write at once ------------------------------------------------------------

void cUserGlobalSettings::ShowQTXMPXOn() {
    // Both steps are needed: the ini carries the setting to the next run, and the kept value makes
    // IsShowQTXMPX answer true at once even if it had already read 0. The two setters below work
    // the same way.
    WriteInt(kOnline, QStringLiteral("ShowQTXMPX"), 1);
    g_showQTXMPX.store(1);
}

void cUserGlobalSettings::ShowDataLoggerOn() {
    WriteInt(kOnline, QStringLiteral("ShowDataLogger"), 1);
    g_showDataLogger.store(1);
}

void cUserGlobalSettings::ShowRelayDeEnergOn() {
    WriteInt(kOnline, QStringLiteral("ShowRelayDeEnerg"), 1);
    g_showRelayDeEnerg.store(1);
}

void cUserGlobalSettings::SetApplyGearRatioState(int32_t state) {
    // Skips the ini write when the value is unchanged. If the key has not been read yet, the kept
    // value is -1, so a state of 0 or 1 differs from it and is written, even if the ini already
    // holds it.
    if (g_applyGearRatioState.load() == state)
        return;
    WriteInt(kOther, QStringLiteral("ApplyGearRatioState"), state);
    // Kept as passed, and GetApplyGearRatioState is true only for 1, so a state of 2 would read
    // back as false.
    g_applyGearRatioState.store(state);
}

void cUserGlobalSettings::SetDispBearExtInfo(int32_t show) {
    // Brought down to 0 or 1 because GetDispBearExtInfo tests for exactly 1. A show of 5 is stored
    // as 1 and reads back as true; stored unchanged it would read back as false.
    const int32_t v = show != 0 ? 1 : 0;
    WriteInt(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("DispBear_ExtInfo"), v);
    g_dispBearExtInfo.store(v);
}

void cUserGlobalSettings::SetBearingShape(const QString& section, const QString& name, int32_t shape) {
    // The section and the key must be built just as in GetBearingShape, or the shape is not found
    // again. There is no kept value to update, as that getter reads the ini each time.
    WriteInt(section, QStringLiteral("BearingShape_") + name, shape);
}

// --- regulator defaults --------------------------------------------------------------------

int32_t cUserGlobalSettings::GetRegulatorSaveIntervalDefault() const {
    return 21600;
}

// The unit has no influence on the result, hence the unnamed parameter.
double cUserGlobalSettings::GetRegulatorRelDefault(const k220::PhysicalUnit&) const {
    return 0.3;
}

double cUserGlobalSettings::GetRegulatorAbsDefault(const k220::PhysicalUnit& unit) const {
    // Built once, on the first call, and shared afterwards. Each amount is stated in its own unit
    // and converted to the one asked for, so a unit without an entry of its own still gets a
    // default if it converts from one of these.
    static const std::vector<UnitAmount> amounts = {{k220::UnitMicrometre, 10.0}, {k220::UnitMmPerS, 0.5},
                                                    {k220::UnitG, 0.3},           {k220::UnitMillivolt, 5.0},
                                                    {k220::UnitHz, 0.5},          {k220::UnitCelsius, 1.0}};
    return FirstConvertible(amounts, unit);
}

double cUserGlobalSettings::GetRegulatorUnitDefault(const k220::PhysicalUnit& unit) const {
    // Separate from the table for the absolute default: the micrometre and Hz amounts are smaller,
    // and there is no Celsius entry, so a temperature unit gets 0.0 here but 1.0 for UnitCelsius
    // there.
    static const std::vector<UnitAmount> amounts = {{k220::UnitMicrometre, 1.0},
                                                    {k220::UnitMmPerS, 0.5},
                                                    {k220::UnitG, 0.3},
                                                    {k220::UnitMillivolt, 5.0},
                                                    {k220::UnitHz, 0.01}};
    return FirstConvertible(amounts, unit);
}

// --- route collectors ---

int32_t cUserGlobalSettings::GetCorrinBaudRate(const QString& key, int32_t def) {
    int32_t v = 0;
    // The caller chooses both the key and the default; the number is returned without checking
    // that it is a usable baud rate.
    ReadInt(QStringLiteral("Corrin"), key, v, def);
    return v;
}

bool cUserGlobalSettings::IsCorrinDiagnostics() {
    // Goes to KeptValue directly because KeptInt reads with ReadInt, and this key is read with
    // ReadBool.
    return KeptValue(g_corrinDiagnostics, ReadOnce, [&] {
               int32_t v = 0;
               ReadBool(QStringLiteral("Corrin"), QStringLiteral("Diagnostics"), v, 0);
               return v;
           }) != 0;
}

// --- small ini operations ------------------------------------------------------------------

bool cUserGlobalSettings::KeyExistsInSection(const QString& section, const QString& key) {
    std::vector<QString> keys;
    // Tests for the key's name and not its value, so a key with nothing after the equals sign can
    // be told from a missing one. Names are compared without regard to case, as ini files treat
    // them.
    GetIniSectionKeys(section, keys, GetIniPath());
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool cUserGlobalSettings::ReadIniString256(const QString& section, const QString& key, const QString& def,
                                           const QString& file, QString& text) {
    // Read whole: a cut value would name another path.
    text = platform::GetPrivateProfileString(section, key, def, file);
    // The result says only whether the file can be opened for reading, not whether the key was
    // found. text is already set by then, so it may hold def when the result is false, and also
    // when the file opens but lacks the key.
    QFile f(file);
    return f.open(QIODevice::ReadOnly);
}

void ForgetKeptSettingsForTesting() {
    // A new kept value with the -1 marker must be added to this list, or it carries over from one
    // test to the next. Those marked by 0 are reset separately below; storing -1 in them would
    // pass for a value already read.
    Kept* const unreadAtMinusOne[] = {&g_virtualUnitMaxChannel,
                                      &g_trexManualMaSCompat,
                                      &g_showQTXMPX,
                                      &g_showDataLogger,
                                      &g_trexoShowExtLog,
                                      &g_advisorCsv,
                                      &g_advisorDbg,
                                      &g_nimbetTimeout,
                                      &g_cloudDeleteMaxCount,
                                      &g_getDataTimeout,
                                      &g_opcPeakRemoveOnUa,
                                      &g_opcPeakRemoveTimeout,
                                      &g_applyGearRatioState,
                                      &g_dispBearExtInfo,
                                      &g_saveIcpValues,
                                      &g_logTrexo,
                                      &g_logTrexoMaxSize,
                                      &g_logQueueMsec,
                                      &g_minGraphHeight,
                                      &g_minGraphWidth,
                                      &g_onlineRefreshMsec,
                                      &g_routeFixFlags,
                                      &g_repTxtNew,
                                      &g_showRelayDeEnerg,
                                      &g_extendedLogSummary,
                                      &g_saveBelowThOnTimeInterval,
                                      &g_corrinDiagnostics,
                                      &g_kxStopTout,
                                      &g_cloudQueueMax};
    for (Kept* kept : unreadAtMinusOne)
        kept->store(-1);
    g_qtxStatusRefresh.store(0);
    g_cloudDeleteDataVer.store(0);
    // Taken only for the text, since the atomics above need no lock. They are reset one by one, so
    // a getter running at the same time may see some values forgotten and others still kept.
    std::lock_guard lock(g_curlAuthMutex);
    g_curlAuth.clear();
}
