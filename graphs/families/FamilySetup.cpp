/*
 * Builds the global set in two steps: first from the literals in SetDefaults, then by a full
 * construction that reads the ini file and is assigned over it. Load goes through the keys one by
 * one, and ReadInt or ReadFloat writes either the parsed number or the default handed in, so no
 * field is left unset. The defaults therefore stand both in SetDefaults and in Load, and the two
 * have to be changed together.
 */
#include "graphs/families/FamilySetup.h"

#include "core/CLocaleNumbers.h"
#include "core/IniProfile.h"
#include "core/NumericUtils.h"
#include "core/ProgramFolders.h"

CFamilySetup g_FamilySetup{CFamilySetup::DefaultsOnly{}};

void InitFamilySetup() {
    // The temporary has finished reading when it is assigned, so the global object goes from the
    // plain defaults to the complete set in one step.
    g_FamilySetup = CFamilySetup();
}

CFamilySetup::CFamilySetup(DefaultsOnly) {
    SetDefaults();
}

CFamilySetup::CFamilySetup() : CFamilySetup(GetProgramFolder()) {}

CFamilySetup::CFamilySetup(const QString& folder) {
    SetDefaults();
    path = folder;
    // An empty folder gets no slash, which leaves the relative name family.ini instead of a file
    // in the root.
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    path += QStringLiteral("family.ini");
    Load();
}

CFamilySetup::~CFamilySetup() = default;

void CFamilySetup::SetDefaults() {
    acc_g_rms = DoubleToFloatSafe(0.1);
    vel_daz_rms = DoubleToFloatSafe(0.1);
    disp_um_rms = DoubleToFloatSafe(10.0);
    volt_mV_rms = DoubleToFloatSafe(10.0);
    min_rel_pct = 1.0f;
    min_statistic_thold = 0.0f;
    max_dx_Hz = 100.0f;
    schemanmb = 5;
    DisplaySidebandSpd = 0;
    DisplaySidebandGMF = 0;
    SkipPeakJump = 0;
}

bool CFamilySetup::Load() {
    const QString noise = QStringLiteral("noise");
    // The older key fills the same field only when the newer one gives nothing.
    if (!ReadFloat(noise, QStringLiteral("acc_g_rms"), acc_g_rms, DoubleToFloatSafe(0.1)))
        ReadFloat(noise, QStringLiteral("acc_min_g_rms"), acc_g_rms, DoubleToFloatSafe(0.1));
    ReadFloat(noise, QStringLiteral("vel_daz_rms"), vel_daz_rms, DoubleToFloatSafe(0.1));
    ReadFloat(noise, QStringLiteral("disp_um_rms"), disp_um_rms, DoubleToFloatSafe(10.0));
    ReadFloat(noise, QStringLiteral("volt_mV_rms"), volt_mV_rms, DoubleToFloatSafe(10.0));
    ReadFloat(noise, QStringLiteral("min_rel_pct"), min_rel_pct, 1.0f);
    ReadFloat(noise, QStringLiteral("min_statistic_thold"), min_statistic_thold, 0.0f);
    ReadFloat(QStringLiteral("sideband"), QStringLiteral("max_dx_Hz"), max_dx_Hz, 100.0f);
    ReadInt(QStringLiteral("peak"), QStringLiteral("schemanmb"), schemanmb, 5);
    const QString options = QStringLiteral("options");
    ReadInt(options, QStringLiteral("DisplaySidebandSpd"), DisplaySidebandSpd, 0);
    ReadInt(options, QStringLiteral("DisplaySidebandGMF"), DisplaySidebandGMF, 0);
    ReadInt(options, QStringLiteral("SkipPeakJump"), SkipPeakJump, 0);
    return true;
}

bool CFamilySetup::ReadInt(const QString& section, const QString& key, int32_t& out,
                           int32_t defaultValue) const {
    QString text;
    if (ReadIniStringTo(section, key, path, text)) {
        qsizetype used = 0;
        const int32_t value = CLocaleStrtol32(text, &used);
        // The count of scanned characters tells a written 0 from a text that holds no number.
        if (used > 0) {
            out = value;
            return true;
        }
    }
    // The default is stored on failure too, so another Load resets a field whose key has gone from
    // the file.
    out = defaultValue;
    return false;
}

bool CFamilySetup::ReadFloat(const QString& section, const QString& key, float& out,
                             float defaultValue) const {
    QString text;
    if (ReadIniStringTo(section, key, path, text)) {
        const CNumberRead read = CLocaleStrtod(text);
        if (read.used > 0) {
            out = static_cast<float>(read.value);
            return true;
        }
    }
    out = defaultValue;
    return false;
}
