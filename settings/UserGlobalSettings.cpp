/*
 * Gives the settings object its start values, brings cfg.ini to version 3, creates a missing file
 * and serves groups of fields to callers. An upgrade is either written at once by
 * UpgradeSettingsVersion or left pending in m_upgradeNotWritten; a pending one goes into the file
 * in the same edit as the next key written through WriteKeyOutsideEdit. The conversion itself is
 * in UpgradeSettingsKeys, which both ways share. The getters and setters at the end work on the
 * object's fields alone. The two hooks are kept in locked slots, apart from the settings object.
 */
#include "settings/UserGlobalSettings.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "platform/ReplaceFile.h"
#include "platform/Utf16Le.h"
#include "settings/PaneShares.h"
#include "settings/SettingsInternal.h"

#include <QFile>

#include <mutex>

cUserGlobalSettings g_UserGlobalSettings;

namespace {

// The number texts shown to users follow the loaded "SmallValues".
const bool g_smallValuesProviderInstalled = [] {
    // The field is read at each call, so a later change of SmallValues counts without installing
    // the provider again.
    SetSmallValuesProvider([] { return g_UserGlobalSettings.SmallValues != 0; });
    return true;
}();

// A hook that the shell or the GUI installs, copied out under its lock before it runs.
template <class Fn> class HookSlot {
public:
    void Set(Fn fn) {
        std::lock_guard lock(m_mutex);
        m_fn = std::move(fn);
    }
    // Returning a copy lets the hook run with the mutex free: one that calls Set on its own slot
    // would otherwise block on itself.
    Fn Get() {
        std::lock_guard lock(m_mutex);
        return m_fn;
    }

private:
    std::mutex m_mutex;
    Fn m_fn;
};

HookSlot<KeyStateQuery>& KeyStateSlot() {
    // Built at the first call, so a hook can be installed even while other files' globals are
    // still being constructed.
    static HookSlot<KeyStateQuery> slot;
    return slot;
}

HookSlot<ColourFontSaveHook>& ColourFontSlot() {
    static HookSlot<ColourFontSaveHook> slot;
    return slot;
}

// 24 * 60 * 60 * 1000 milliseconds. As a double, the 30 days below (2,592,000,000 ms) do not
// overflow a 32-bit integer.
constexpr double kDayMs = 86400000.0;
constexpr double kDeleteByTimeAgeMs = 30 * kDayMs;

const QString kParam = QStringLiteral("Param");
// Shared data: everyone reads, the owner writes.
constexpr mode_t kCfgIniMode = 0644;
const QString kOther = QStringLiteral("Other_v2");

// The column numbers 0 to 15 of the list, appended.
void AppendColumns(const IntList& from, IntList& to) {
    // Order and duplicates are kept, and so is what the target already holds: {3, 16, -1, 3}
    // appends 3, 3.
    for (int32_t c : from)
        if (c >= 0 && c <= 15)
            to.push_back(c);
}

} // namespace

void SetShiftCtrlKeyStateQuery(KeyStateQuery query) {
    KeyStateSlot().Set(std::move(query));
}

bool IsShiftCtrlKeyDown() {
    const KeyStateQuery query = KeyStateSlot().Get();
    // Without an installed query the test ends at the empty function; calling that would throw.
    return query && query();
}

void SetColourFontSaveHook(ColourFontSaveHook hook) {
    ColourFontSlot().Set(std::move(hook));
}

void RunColourFontSaveHook() {
    if (const ColourFontSaveHook hook = ColourFontSlot().Get())
        hook();
}

cUserGlobalSettings::cUserGlobalSettings() {
    SetDefaultReductionRules(ReduceRules);
    SetDefaultReductionRules(KxReduceRules);
    const double now = GetLocalTimeMs();
    // StartOfDayMs and EndOfDayMs change their argument in place, so each works on a copy and now
    // stays the exact moment that ReduceRefTime and the delete interval need.
    double dayBefore = now - kDayMs;
    StartOfDayMs(dayBefore);
    double today = now;
    EndOfDayMs(today);
    ReportBasicInterval = DateRange{dayBefore, today};
    ReduceRefTime = now;
    // Open at the start: everything up to 30 days before the program start.
    DeleteByTimeInterval = DateRange{-DBL_MAX, now - kDeleteByTimeAgeMs};
}

QString cUserGlobalSettings::GetIniPath() {
    return GetCfgIniPath();
}

// False has two causes: the file is newer than version 3, or the edit could not be written. Only
// the second leaves the upgrade pending. A missing file counts as success.
bool cUserGlobalSettings::UpgradeSettingsVersion() {
    if (!FileExists(GetIniPath()))
        return true;
    // The steps rewrite many keys: one edit of the file, not a replace of it for each.
    const int32_t versionBefore = CfgVer;
    bool upgraded = true;
    if (!RunAsOneEdit([&] { upgraded = UpgradeSettingsKeys(); })) {
        // The file keeps its version and keys for the next start to upgrade.
        const int error = errno;
        const QString text = QStringLiteral("Settings version not upgraded: %1 can't be written (%2)")
                                 .arg(GetIniPath(), qt_error_string(error));
        // UpgradeSettingsKeys may already have set CfgVer to 3 in memory, while the file still has
        // its older version.
        CfgVer = versionBefore;
        m_upgradeNotWritten = true;
        WriteLog(QStringLiteral("%s"), text);
        // Passed as an argument, the text may contain a percent sign from the path without being
        // read as a format.
        qWarning("%s", qUtf8Printable(text));
        return false;
    }
    m_upgradeNotWritten = false;
    return upgraded;
}

bool cUserGlobalSettings::UpgradeSettingsInMemory() {
    // A missing file counts as version 3 and a file without "CfgVer" as version 1. So 1 or 2
    // leaves the upgrade pending and returns true, 3 leaves nothing pending, and 4 returns false
    // with nothing pending. The CfgVer field is not touched.
    int32_t version = 3;
    if (FileExists(GetIniPath()))
        ReadInt(kParam, QStringLiteral("CfgVer"), version, 1);
    m_upgradeNotWritten = version < 3;
    return version <= 3;
}

// The pending flag stays set here, because the surrounding edit can still fail;
// WriteKeyOutsideEdit clears it once its edit is written.
void cUserGlobalSettings::CarryUnwrittenUpgrade() {
    if (!m_upgradeNotWritten)
        return;
    // The keys it moves and converts are written in the file's precision, as the upgrade at
    // start would have written them.
    const int32_t precision = ValPrec;
    UpgradeSettingsKeys();
    // UpgradeSettingsKeys has replaced ValPrec with the file's value; the run's own, which may not
    // be saved yet, comes back.
    ValPrec = precision;
}

bool cUserGlobalSettings::WriteKeyOutsideEdit(const std::function<void()>& inEdit,
                                              const std::function<bool()>& alone) {
    // A file gone since holds nothing to upgrade.
    if (!m_upgradeNotWritten || !FileExists(GetIniPath()))
        return alone();
    // The key alone would go in its new form into a file of the older version: the file takes
    // the upgrade with it, or neither.
    QStringList refused;
    const bool written = RunAsOneEdit(
        [&] {
            // The upgrade must go first: run after inEdit, it could convert or replace the value
            // just written.
            CarryUnwrittenUpgrade();
            inEdit();
        },
        &refused);
    if (written)
        m_upgradeNotWritten = false;
    // The edit can be written while refused still has entries: the upgrade then counts as done,
    // but the caller gets false.
    return written && refused.isEmpty();
}

// Must run inside an edit, so that the keys and the version number reach the file together. The
// steps build on each other: version 1 passes through both blocks, version 2 through the second
// only. A newer file returns false before anything is written.
bool cUserGlobalSettings::UpgradeSettingsKeys() {
    ReadInt(kParam, QStringLiteral("CfgVer"), CfgVer, 1);
    if (CfgVer > 3)
        return false;
    if (CfgVer == 3)
        return true;
    // Read before the first write, since the reals below are written with this precision.
    ReadInt(kOther, QStringLiteral("ValPrec"), ValPrec, 3);
    if (CfgVer <= 1) {
        // Version 1 kept these numbers in the user's form. The values go from key to key only,
        // so that a save that carries the upgrade keeps the run's own.
        struct FloatKey {
            const char16_t* section;
            const char16_t* key;
            float def;
        };
        const FloatKey floats[] = {
            {u"All_Graph_v2", u"LegendHideCoefH", 0.9f},
            {u"All_Graph_v2", u"LegendHideCoefV", 0.9f},
            {u"All_Graph_v2", u"FixScaleYAcc", 3.0f},
            {u"All_Graph_v2", u"FixScaleYVel", 10.0f},
            {u"All_Graph_v2", u"FixScaleYDisp", 1000.0f},
            {u"All_Graph_v2", u"FixScaleYDmdAcc", 3.0f},
            {u"All_Graph_v2", u"FixScaleYDmdVolt", 300.0f},
            {u"Other_v2", u"TreeWndRelSize", kTreeWndRelSizeDefault},
            {u"Other_v2", u"DataListWndRelSize", 0.666f},
            {u"Other_v2", u"DbSizeWarnLim", 0.9f},
            {u"Other_v2", u"SQLiteMinVacuMbSize", 20.0f},
            {u"KX", u"CompressCrest", 3.0f},
        };
        // Each number is read in the user's form and written in the file's: with a decimal comma,
        // "0,9" becomes "0.9". The write is unconditional, so a key the file lacks gets its
        // default.
        for (const FloatKey& f : floats) {
            const QString section = QString::fromUtf16(f.section);
            const QString key = QString::fromUtf16(f.key);
            float value = f.def;
            ReadFloatLocale(section, key, value, f.def);
            WriteFloat(section, key, value);
        }
        const QString sensor = QStringLiteral("Sensor_Def");
        double sensitivity = 100.0;
        ReadDoubleLocale(sensor, QStringLiteral("SensorSensitivity"), sensitivity, 100.0);
        WriteDouble(sensor, QStringLiteral("SensorSensitivity"), sensitivity);
        double offset = DBL_MAX;
        ReadDoubleLocale(sensor, QStringLiteral("SensorOffset"), offset, DBL_MAX);
        WriteDouble(sensor, QStringLiteral("SensorOffset"), offset);

        // Five keys moved from "Other_v2" to "Param".
        TextPair language;
        ReadTextPair(kOther, QStringLiteral("Language"), language,
                     TextPair{QStringLiteral("English"), QStringLiteral("eng.lng")});
        int32_t frequency = 50, logo = 0, marine = 0, winXpWarning = 1;
        ReadInt(kOther, QStringLiteral("PowerLineFreqHz"), frequency, 50);
        ReadInt(kOther, QStringLiteral("lgo"), logo, 0);
        ReadBool(kOther, QStringLiteral("MarineVer"), marine, 0);
        ReadBool(kOther, QStringLiteral("DisplayWinXPWar"), winXpWarning, 1);
        WriteTextPair(kParam, QStringLiteral("Language"), language);
        // Read as a whole number above, but written as a real, the type of the PowerLineFreqHz
        // field.
        WriteDouble(kParam, QStringLiteral("PowerLineFreqHz"), frequency);
        WriteInt(kParam, QStringLiteral("lgo"), logo);
        WriteBool(kParam, QStringLiteral("MarineVer"), marine);
        WriteBool(kParam, QStringLiteral("DisplayWinXPWar"), winXpWarning);
        // The old keys go only after all five values have been read and written under "Param".
        for (const char16_t* key :
             {u"Language", u"PowerLineFreqHz", u"lgo", u"MarineVer", u"DisplayWinXPWar"})
            DeleteKey(kOther, QString::fromUtf16(key));
    }
    if (CfgVer <= 2) {
        float sizeWarning = 0.9f;
        // For a version 1 file the block above has already rewritten this key in the file's form,
        // hence ReadFloat and not ReadFloatLocale. A limit of 0.05 becomes 0.9, while 0.2 stays.
        ReadFloat(kOther, QStringLiteral("DbSizeWarnLim"), sizeWarning, 0.9f);
        if (sizeWarning <= 0.1f)
            WriteFloat(kOther, QStringLiteral("DbSizeWarnLim"), 0.9f);
    }
    // The version marks the conversion as done; without it a later upgrade would read the
    // converted numbers in the user's form again.
    CfgVer = 3;
    WriteInt(kParam, QStringLiteral("CfgVer"), CfgVer);
    return true;
}

// True says only that the file was missing, not that it exists now: a failed folder, read or write
// returns true as well.
bool cUserGlobalSettings::CreateSettingsFileIfMissing() {
    const QString path = GetIniPath();
    if (FileExists(path))
        return false;
    const QString folder = GetDataFolder();
    if (!PathExists(folder) && !CreateFolderPath(folder))
        return true;
    const QString defaults = GetDefaultUserCfgIniPath();
    // A new file is UTF-16LE, so that language names and folders of any script survive.
    QByteArray bytes = platform::kUtf16LeBom.toByteArray();
    // The defaults file is copied byte for byte and so keeps its own encoding; the byte order mark
    // alone is the content only without one.
    if (FileExists(defaults)) {
        QFile in(defaults);
        if (!in.open(QIODevice::ReadOnly))
            return true;
        bytes = in.readAll();
        // readAll returns what it got without reporting a failure, so the error state is what
        // tells a partial copy from a whole one.
        if (in.error() != QFileDevice::NoError)
            return true;
    }
    // Written beside and renamed: a copy cut by a full disk is never taken as present.
    if (!platform::ReplaceFileContents(path, bytes, kCfgIniMode))
        return true;
    // Without "CfgVer" the next start would take the file for version 1 and read its "."
    // numbers again in the user's form: a file that cannot take it is not left.
    QString version;
    // A version that came with the defaults file is kept, so an older defaults file still goes
    // through the upgrade.
    if (!ReadString(kParam, QStringLiteral("CfgVer"), version, QString()) &&
        !WriteInt(kParam, QStringLiteral("CfgVer"), 3))
        QFile::remove(path);
    return true;
}

int32_t cUserGlobalSettings::GetDpiAwareness() {
    int32_t value = 0;
    ReadInt(kOther, QStringLiteral("DpiAwareness"), value, 0);
    return value >= 0 && value <= 5 ? value : 0;
}

void cUserGlobalSettings::SetLanguage(const TextPair& language) {
    Language = language;
}

QString cUserGlobalSettings::GetLanguageBaseName() const {
    QString name = Language.second;
    // Works on a copy and is case-sensitive: "eng.lng" gives "eng", while "ENG.LNG" stays as it
    // is.
    name.remove(QStringLiteral(".lng"));
    return name;
}

QString cUserGlobalSettings::GetWebLanguagePath() const {
    const QString name = GetLanguageBaseName();
    // The folder can differ from the file's name: "cz.lng" gives "cs/". A language not listed
    // here, such as "eng.lng", gives an empty path.
    if (name == u"cz")
        return QStringLiteral("cs/");
    if (name == u"esp")
        return QStringLiteral("es/");
    if (name == u"de")
        return QStringLiteral("de/");
    return QString();
}

QString cUserGlobalSettings::GetFavTabName() const {
    return ShowFavName.isEmpty() ? g_strCommon.FavTab : ShowFavName;
}

void cUserGlobalSettings::GetStartupPreviewSummary(int32_t& preview, int32_t& summary) const {
    // The two are never both 1: 2 selects the preview, 3 the summary, and any other value neither.
    preview = PevTypeOnStartup == 2 ? 1 : 0;
    summary = PevTypeOnStartup == 3 ? 1 : 0;
}

int32_t cUserGlobalSettings::GetTreeExtInfoSpeed() const {
    return DisplayTreeExtInfo_Speed;
}

void cUserGlobalSettings::GetBaseColors(ColorList& colors) const {
    colors = BaseColors;
}

void cUserGlobalSettings::GetReportBasicCols(IntList& cols) const {
    // The caller's list is not cleared first, so passing the same list twice doubles the columns.
    AppendColumns(ReportBasicCols, cols);
}

void cUserGlobalSettings::GetReportBasicColsOrd(IntList& cols) const {
    AppendColumns(ReportBasicColsOrd, cols);
}

void cUserGlobalSettings::GetReportAlarmCols(IntList& cols) const {
    AppendColumns(ReportAlarmCols, cols);
}

void cUserGlobalSettings::GetDelvanReportParams(DelvanReportParams& params) const {
    params.IntType = IntType;
    params.MaxReadCnt = MaxReadCnt;
    params.LastDaysCnt = LastDaysCnt;
    params.From = DateTimeInt.start;
    params.To = DateTimeInt.end;
    // A copy, so the settings keep their list; SetDelvanReportParams moves it instead.
    params.DispColumns = DispColumns;
}

void cUserGlobalSettings::GetRepLmmlParams(int32_t& type, int32_t& bFrom, int32_t& bTo, double& from,
                                           double& to, int32_t& lstTp, int32_t& lstVal) const {
    type = RepLMML_Type;
    bFrom = RepLMML_bFrom;
    bTo = RepLMML_bTo;
    from = RepLMML_FromTo.start;
    to = RepLMML_FromTo.end;
    lstTp = RepLMML_lstTp;
    lstVal = RepLMML_lstVal;
}

void cUserGlobalSettings::SetReportBasicCols(const IntList& cols) {
    // Filtering into a separate list replaces the old columns instead of adding to them, and still
    // works when cols is the field itself. {2, 20, 5} is stored as 2, 5.
    IntList kept;
    AppendColumns(cols, kept);
    ReportBasicCols = std::move(kept);
}

void cUserGlobalSettings::SetReportBasicColsOrd(const IntList& cols) {
    IntList kept;
    AppendColumns(cols, kept);
    ReportBasicColsOrd = std::move(kept);
}

void cUserGlobalSettings::SetReportAlarmCols(const IntList& cols) {
    IntList kept;
    AppendColumns(cols, kept);
    ReportAlarmCols = std::move(kept);
}

void cUserGlobalSettings::SetDelvanReportParams(DelvanReportParams& params) {
    IntType = params.IntType;
    MaxReadCnt = params.MaxReadCnt;
    LastDaysCnt = params.LastDaysCnt;
    DateTimeInt = DateRange{params.From, params.To};
    DispColumns = std::move(params.DispColumns);
    // A moved-from list has no guaranteed content, so the caller's is emptied explicitly.
    params.DispColumns = IntList();
}

void cUserGlobalSettings::SetRepLmmlParams(int32_t type, int32_t bFrom, int32_t bTo, double from, double to,
                                           int32_t lstTp, int32_t lstVal) {
    RepLMML_Type = type;
    RepLMML_bFrom = bFrom;
    RepLMML_bTo = bTo;
    RepLMML_FromTo = DateRange{from, to};
    RepLMML_lstTp = lstTp;
    RepLMML_lstVal = lstVal;
}

void cUserGlobalSettings::SetMetricUnits() {
    // Only these three units change; UnitsSystem, temperature and the others keep their values.
    Acceleration = k220::UnitG;
    Velocity = k220::UnitMmPerS;
    Displacement = k220::UnitMicrometre;
}

void cUserGlobalSettings::SetImperialUnits() {
    // Acceleration is g in both systems, so a different unit chosen before is replaced here too.
    Acceleration = k220::UnitG;
    Velocity = k220::UnitIps;
    Displacement = k220::UnitMil;
}
