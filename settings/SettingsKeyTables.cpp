// The sections and keys of cfg.ini: one table per section, each row naming the key, its
// kind, its default and the field it fills, in the order Load reads them. Save walks the
// same rows, with the few moves it makes noted on the rows, so a key, its field and its
// place cannot drift apart.

#include "settings/UserGlobalSettings.h"

#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramSecrets.h"
#include "core/ShellUtils.h"
#include "platform/SecretStore.h"
#include "settings/PaneShares.h"
#include "settings/SettingsInternal.h"
#include "settings/SettingsSaveText.h"

#include <algorithm>
#include <cerrno>
#include <variant>
#include <vector>

namespace {

// Says how a row's text in cfg.ini maps to its field. LoadKey and SaveKey switch on it and take
// the pointer and the default out of their variants by the type the kind implies, so a row whose
// kind, field type and default type disagree throws std::bad_variant_access when it is loaded or
// saved. A new kind needs a case in both switches. The enum is scoped because row builders such as
// Int(), Flag() and Text() share the enumerators' names in this namespace; unscoped ones would
// collide with them.
enum class Kind : uint8_t {
    Int,
    Flag,
    Real,
    Double,
    Text,
    Colour,
    Colours,
    Ints,
    Unit,
    Range,
    Hex,
    Hex8,
    Pair,
    Rule,
    SensorPowering, // text "ICP" held as a flag
    TriggerEdge,    // int, only 0 or 1 taken
    BoundFrom,      // double with an "active" flag, -MAX when open
    BoundTo,        // double with an "active" flag, MAX when open
    KeptInt,        // written from the kept value of its on-demand getter, never read
    Secret,         // text held in clear, stored only in the secret store's protected form
};

// Single bits that are or-ed into KeyDef::flags, so a further one must be the next free power of
// two (16) and fit a uint8_t. KeyStateDefaultFlag matters to LoadKey only; the others are looked
// at while saving.
enum Flags : uint8_t {
    NotWrittenFlag = 1,
    KeyStateDefaultFlag = 2, // the default is the Shift+Ctrl state when the key is read
    WriteIfShowOptionsFlag = 4,
    SaveLastFlag = 8, // written at the end of its section
};

using Field = std::variant<int32_t*, float*, double*, QString*, ColorList*, IntList*, k220::PhysicalUnit*,
                           DateRange*, uint32_t*, TextPair*, ReductionRule*, int32_t (*)()>;
using Default = std::variant<std::monostate, int32_t, float, double, QString, ColorList, IntList,
                             k220::PhysicalUnit, DateRange, uint32_t, TextPair>;

// One row of a section's table. It holds pointers into the settings object, not values: LoadKey
// writes through them, and SaveKey reads through them when the key is written, so a table built
// before a change still saves the changed value. A row must not outlive the settings object it was
// built for.
struct KeyDef {
    KeyDef(QString k, Kind kd, Field f, Default d)
        : key(std::move(k)), kind(kd), field(f), def(std::move(d)) {}

    QString key;
    Kind kind;
    // The alternative is picked by the pointer's type, so colours and hex numbers share uint32_t*,
    // and flags share int32_t* with plain numbers; the kind is what tells these apart.
    Field field;
    // Passed to the Read call as the value to fall back on. Saving ignores it except for the two
    // bound kinds, where it is the number written for an open bound. It stays std::monostate for
    // kinds that take no default, such as Rule and KeptInt.
    Default def;
    uint8_t flags = 0;
    // Must name a key of the same section, because SaveOrder searches only there; a name it
    // doesn't find puts the row behind the ones placed so far. Empty means the row keeps its place
    // in the table.
    QString saveAfter;                             // Save writes the key right after this one
    // Set by Bound() alone. LoadKey and SaveKey dereference it unchecked for the bound kinds, so a
    // bound row built by hand must fill it too.
    int32_t* active = nullptr;                     // the flag of a bound
    // Set by Secret() alone and dereferenced unchecked for that kind. It points to a field of the
    // settings object, so the stored form survives from Load, whose table is gone by then, to the
    // next Save.
    QString* unread = nullptr;                     // a secret's stored form that did not decrypt
    // Gets the whole settings object, so it may also correct fields of earlier rows. It must sit
    // on the last row whose field it touches, or a later read would overwrite the correction.
    void (*after)(cUserGlobalSettings&) = nullptr; // a correction right after the key is read

    // The row is still read, so a value put in the file by hand takes effect, but Save passes it
    // over and a change made during the run isn't stored. Like the other modifiers it works on a
    // temporary and hands it on by value, which lets them be chained behind a row builder.
    KeyDef NotWritten() && {
        flags |= NotWrittenFlag;
        return std::move(*this);
    }
    // Changes only the place in Save's order; Load still reads the key where its row stands.
    KeyDef SavedAfter(const char16_t* other) && {
        saveAfter = QString::fromUtf16(other);
        return std::move(*this);
    }
    // Several rows marked so keep their table order among themselves at the end of the section.
    // SaveOrder tests saveAfter first, so on a row that also has SavedAfter this mark has no
    // effect.
    KeyDef SavedLast() && {
        flags |= SaveLastFlag;
        return std::move(*this);
    }
    // Takes a plain function pointer, so the correction can't capture anything and has to work
    // from the settings object it is given.
    KeyDef Then(void (*fn)(cUserGlobalSettings&)) && {
        after = fn;
        return std::move(*this);
    }
};

// The section's name without brackets. The order of the keys is the order of reading, which the
// corrections rely on. SaveOrder and SectionSaveOrder return pointers into these vectors, so the
// tables must stay alive and unchanged while such an order is in use.
struct SectionDef {
    QString name;
    std::vector<KeyDef> keys;
};

// Copies a zero-terminated UTF-16 literal into a QString, so rows can be written with u"..." text.
QString K(const char16_t* key) {
    return QString::fromUtf16(key);
}

// This and the builders below tie a kind to the one field type it works with: passing a field of
// another type fails to compile instead of throwing later in std::get. Rows that call the KeyDef
// constructor directly lack that check.
KeyDef Int(const char16_t* key, int32_t& f, int32_t def) {
    return KeyDef(K(key), Kind::Int, &f, def);
}
// Flags live in int32_t fields, not bool, so the compiler can't tell a flag from a number;
// choosing Flag or Int here decides whether ReadBool and WriteBool or ReadInt and WriteInt handle
// the key.
KeyDef Flag(const char16_t* key, int32_t& f, int32_t def) {
    return KeyDef(K(key), Kind::Flag, &f, def);
}
// The 0 given as default is never used: with KeyStateDefaultFlag set, LoadKey asks for the state
// of Shift+Ctrl instead. The keyboard is thus looked at while the key is being loaded, not when
// the table is built.
KeyDef KeyStateFlag(const char16_t* key, int32_t& f) {
    KeyDef d{K(key), Kind::Flag, &f, int32_t(0)};
    d.flags |= KeyStateDefaultFlag;
    return d;
}
KeyDef Real(const char16_t* key, float& f, float def) {
    return KeyDef(K(key), Kind::Real, &f, def);
}
KeyDef Dbl(const char16_t* key, double& f, double def) {
    return KeyDef(K(key), Kind::Double, &f, def);
}
// Without a third argument the fallback is an empty text.
KeyDef Text(const char16_t* key, QString& f, const QString& def = QString()) {
    return KeyDef(K(key), Kind::Text, &f, def);
}
// Needs two fields: f for the clear text the program works with and unread for a stored form that
// could not be decrypted. Both must belong to the settings object, since SaveKey decides from the
// pair what goes into the file.
KeyDef Secret(const char16_t* key, QString& f, QString& unread) {
    KeyDef d(K(key), Kind::Secret, &f, QString());
    d.unread = &unread;
    return d;
}
// Packs the channels as a Windows COLORREF, with red in the lowest byte and blue in the third:
// Rgb(0, 110, 185) gives 0x00B96E00. The parts are not masked, so a value above 255 would spill
// into the next channel.
constexpr COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}
KeyDef Colour(const char16_t* key, COLORREF& f, COLORREF def) {
    return KeyDef(K(key), Kind::Colour, &f, def);
}
KeyDef Colours(const char16_t* key, ColorList& f, ColorList def) {
    return KeyDef(K(key), Kind::Colours, &f, std::move(def));
}
KeyDef Ints(const char16_t* key, IntList& f, IntList def) {
    return KeyDef(K(key), Kind::Ints, &f, std::move(def));
}
// Only the unit and the prefix differ between rows; the other members of the PhysicalUnit default
// are the same for all of them.
KeyDef Unit(const char16_t* key, k220::PhysicalUnit& f, int32_t unit, int32_t prefix) {
    return KeyDef(K(key), Kind::Unit, &f, k220::PhysicalUnit{36, unit, prefix, {}, 0});
}
KeyDef Range(const char16_t* key, DateRange& f) {
    return KeyDef(K(key), Kind::Range, &f, DateRange{});
}
KeyDef Hex(const char16_t* key, uint32_t& f, uint32_t def) {
    return KeyDef(K(key), Kind::Hex, &f, def);
}
KeyDef Hex8(const char16_t* key, double& f, double def) {
    return KeyDef(K(key), Kind::Hex8, &f, def);
}
KeyDef Pair(const char16_t* key, TextPair& f, TextPair def) {
    return KeyDef(K(key), Kind::Pair, &f, std::move(def));
}
// There is no default to pass: ReadReductionRule is called with the field alone.
KeyDef Rule(const char16_t* key, ReductionRule& f) {
    return KeyDef(K(key), Kind::Rule, &f, std::monostate{});
}
// The default doubles as the mark for "no bound": the lowest double for a lower bound, the highest
// for an upper one, so an open bound excludes no finite number. The kind must be BoundFrom or
// BoundTo, as any other would silently get DBL_MAX and be handled by another case.
KeyDef Bound(const char16_t* key, Kind kind, double& f, int32_t& active) {
    KeyDef d{K(key), kind, &f, kind == Kind::BoundFrom ? -DBL_MAX : DBL_MAX};
    d.active = &active;
    return d;
}
// Stores the function itself, not its result. SaveKey calls it at the moment of writing, so a
// value first read after the table was built is still seen.
KeyDef Kept(const char16_t* key, int32_t (*kept)()) {
    return KeyDef(K(key), Kind::KeptInt, kept, std::monostate{});
}

// Load corrections.
void FixLegendHideCoefs(cUserGlobalSettings& s) {
    if (s.LegendHideCoefH == 0)
        s.LegendHideCoefH = 0.9f;
    if (s.LegendHideCoefV == 0)
        s.LegendHideCoefV = 0.9f;
}

// Accepts 0 to 1e7 with both ends and resets the rest to 1.0: a level of -3 or 2e7 becomes 1.0,
// while 0 and 1e7 stay. It runs after the QrCodeSizeMm row, which stands below the rows of both
// levels.
void FixLimitLevels(cUserGlobalSettings& s) {
    // The negated test also catches a NaN, which would make every standard limit NaN.
    for (double* level : {&s.QuelmLimitLvl, &s.QuelmLimitLvl_acc})
        if (!(*level >= 0 && *level <= 1e7))
            *level = 1.0;
}

// The default of BaseColors and the source of the cursor colours below. SpecCursorDefault counts
// from the end of this list, so adding, removing or reordering entries changes those defaults as
// well, and at least 8 entries must remain.
const ColorList kBaseColors = {Rgb(0, 110, 185),  Rgb(242, 108, 82),  Rgb(0, 48, 70),   Rgb(0, 125, 137),
                               Rgb(255, 205, 52), Rgb(63, 191, 176),  Rgb(162, 38, 21), Rgb(171, 127, 25),
                               Rgb(236, 233, 36), Rgb(115, 184, 101), Rgb(95, 100, 106)};

// Red followed by the last 8 of the 11 base colours, 9 in all. The first one taken over is Rgb(0,
// 125, 137), so the first three base colours are left out.
ColorList SpecCursorDefault() {
    ColorList colors = {Rgb(255, 0, 0)};
    colors.insert(colors.end(), kBaseColors.end() - 8, kBaseColors.end());
    return colors;
}

// The tables over the fields of one settings object.
std::vector<SectionDef> BuildTables(cUserGlobalSettings& s) {
    std::vector<SectionDef> t;
    // A row gives the key's name in the file, the field and the fallback: without a stored
    // HarmonicCount, s.HarmonicCount becomes 8. The field's name mostly equals the key's, but only
    // the text in quotes reaches the file, so renaming a field is harmless while renaming a key
    // loses sight of the stored values.
    t.push_back({K(u"Cursor_v2"),
                 {
                     Int(u"HarmonicCount", s.HarmonicCount, 8),
                     Int(u"SidebandCount", s.SidebandCount, 8),
                     Int(u"PeriodicCount", s.PeriodicCount, 8),
                     Flag(u"LockCursor", s.LockCursor, 0),
                     Flag(u"SkipToSpd", s.SkipToSpd, 0),
                     Int(u"DrawMod", s.DrawMod, 11),
                     Int(u"DefSpecCursor", s.DefSpecCursor, 4),
                     Int(u"DefFrespCursor", s.DefFrespCursor, 1),
                     Int(u"DefTimeCursor", s.DefTimeCursor, 1),
                     Int(u"SpecLocatePeak", s.SpecLocatePeak, 0),
                     Flag(u"HarmAltStyle", s.HarmAltStyle, 0),
                     Flag(u"KeepCursor", s.KeepCursor, 0),
                 }});
    // The gradient rows GradYClrs, GradZClrs, GradBarDispl and GradLogarithm are read but not
    // saved. MinGraphWidth and MinGraphHeight are the reverse: Load leaves them alone, and Save
    // writes them from the kept values of their getters.
    t.push_back(
        {K(u"All_Graph_v2"),
         {
             Flag(u"AlignTime", s.AlignTime, 0),
             Int(u"Grid", s.Grid, 4),
             Int(u"WaterfallAngle", s.WaterfallAngle, 35),
             Int(u"WaterfallOverlap", s.WaterfallOverlap, 80),
             Int(u"WaterfallMaxGraphCnt", s.WaterfallMaxGraphCnt, 512),
             Int(u"WaterfallDrawType", s.WaterfallDrawType, 2),
             Flag(u"WfAlwDispZDesc", s.WfAlwDispZDesc, 0),
             Int(u"SortMeasBy", s.SortMeasBy, 1),
             Int(u"OrderType", s.OrderType, 2),
             Int(u"DetectType", s.DetectType, 1),
             Int(u"DetectType_Acc", s.DetectType_Acc, 1),
             Int(u"DetectType_Vel", s.DetectType_Vel, 1),
             Int(u"DetectType_Disp", s.DetectType_Disp, 1),
             Int(u"LegendAlign", s.LegendAlign, 4),
             Real(u"LegendHideCoefH", s.LegendHideCoefH, 0.9f),
             Real(u"LegendHideCoefV", s.LegendHideCoefV, 0.9f).Then(FixLegendHideCoefs),
             Int(u"StackedGraphCnt", s.StackedGraphCnt, 8),
             Int(u"StackedGraphColumnCnt", s.StackedGraphColumnCnt, 1),
             Int(u"DispTimeIntType", s.DispTimeIntType, 0),
             Int(u"DispTimeIntSize", s.DispTimeIntSize, -1),
             Int(u"PhaseType", s.PhaseType, 1),
             Flag(u"DisplayUserLabel", s.DisplayUserLabel, 0),
             Flag(u"DisplayBranchLabel", s.DisplayBranchLabel, 0),
             Int(u"SpecTpAxeTypeX", s.SpecTpAxeTypeX, 1),
             Int(u"SpecTpAxeTypeY", s.SpecTpAxeTypeY, 1),
             Int(u"DensityAxeTypeX", s.DensityAxeTypeX, 4),
             Int(u"DensityAxeTypeY", s.DensityAxeTypeY, 2),
             Flag(u"FixScaleYEnable", s.FixScaleYEnable, 0),
             Real(u"FixScaleYAcc", s.FixScaleYAcc, 3.0f),
             Real(u"FixScaleYVel", s.FixScaleYVel, 10.0f),
             Real(u"FixScaleYDisp", s.FixScaleYDisp, 1000.0f),
             Real(u"FixScaleYDmdAcc", s.FixScaleYDmdAcc, 3.0f),
             Real(u"FixScaleYDmdVolt", s.FixScaleYDmdVolt, 300.0f),
             Colours(u"BaseColors", s.BaseColors, kBaseColors),
             Colours(u"SpecCursorColors", s.SpecCursorColors, SpecCursorDefault()),
             Colours(u"GradYClrs", s.GradYClrs,
                     {Rgb(250, 250, 250), Rgb(251, 255, 204), Rgb(255, 138, 0), Rgb(255, 0, 0),
                      Rgb(0, 0, 255), Rgb(18, 4, 102), Rgb(0, 0, 0)})
                 .NotWritten(),
             Colours(u"GradZClrs", s.GradZClrs,
                     {Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 0)})
                 .NotWritten(),
             Flag(u"GradBarDispl", s.GradBarDispl, 0).NotWritten(),
             Flag(u"GradLogarithm", s.GradLogarithm, 1).NotWritten(),
             Int(u"LabelLinkSymb", s.LabelLinkSymb, 1),
             Int(u"DecibelRange", s.DecibelRange, 100),
             Flag(u"DispRefer", s.DispRefer, 1),
             Flag(u"DispExpTrnd", s.DispExpTrnd, 0).NotWritten(),
             Flag(u"EditLimByMouse", s.EditLimByMouse, 1),
             Flag(u"CmbiDrawAA", s.CmbiDrawAA, 1),
             Colours(u"CmbiTimeGrad", s.CmbiTimeGrad,
                     {Rgb(255, 255, 184), Rgb(70, 238, 250), Rgb(40, 120, 250), Rgb(0, 10, 150)}),
             Int(u"CmbiCircSize", s.CmbiCircSize, 7),
             Int(u"CmbiJoinType", s.CmbiJoinType, 2),
             Int(u"CmbiDrawType", s.CmbiDrawType, 2),
             Flag(u"KeepViewType", s.KeepViewType, 0),
             Flag(u"KeepLabelType", s.KeepLabelType, 0),
             Flag(u"AutoFindFamilies", s.AutoFindFamilies, 0),
             Flag(u"DispConfirm", s.DispConfirm, 1),
             Kept(u"MinGraphWidth", KeptMinGraphWidth),
             Kept(u"MinGraphHeight", KeptMinGraphHeight),
         }});
    // Read before "Trend_Graph_v2" but written after it. SectionSaveOrder looks this section up by
    // name, so renaming or removing it here must be matched there.
    t.push_back({K(u"Dyn_Graph_v2"), {Flag(u"DispTachoMarks", s.DispTachoMarks, 1)}});
    // The key "ViewType" occurs in many of the graph sections, each time with a field of its own,
    // here TrendViewType. The section name is what keeps them apart in the file, so a new graph
    // section must not reuse a neighbour's field.
    t.push_back({K(u"Trend_Graph_v2"),
                 {
                     Int(u"LimitView", s.LimitView, 3),
                     Int(u"ViewType", s.TrendViewType, 1),
                     Int(u"MultiAxeYMaxCount", s.MultiAxeYMaxCount, 3),
                     Flag(u"DisplayUnitX", s.DisplayUnitX, 0),
                     Flag(u"HideMeasSign", s.HideMeasSign, 0),
                     Flag(u"ShowLegendUnits", s.ShowLegendUnits, 0),
                     Flag(u"StatRefDispDlg", s.StatRefDispDlg, 1),
                     Int(u"StatMiMaDtFmt", s.StatMiMaDtFmt, 2),
                     Int(u"DefScaleTyp", s.DefScaleTyp, 0),
                     Int(u"DefScaleSize", s.DefScaleSize, -1),
                     Flag(u"ShowGrpReszWndDlg", s.ShowGrpReszWndDlg, 1),
                     Int(u"GrpReszWndWidth", s.GrpReszWndWidth, 800),
                     Int(u"GrpReszWndHeight", s.GrpReszWndHeight, 600),
                 }});
    // Saving puts "Timed_Graph_v2" before this section, though it is read after it.
    // SectionSaveOrder emits the other one when it meets this name; without this section,
    // "Timed_Graph_v2" would not be written at all.
    t.push_back({K(u"Orbit_Graph_v2"), {Int(u"ViewType", s.OrbitViewType, 4)}});
    t.push_back({K(u"Timed_Graph_v2"), {Int(u"ViewType", s.TimedViewType, 1)}});
    t.push_back(
        {K(u"Vornic_Graph_v2"), {Int(u"ViewType", s.VornicViewType, 1), Int(u"DrawStyle", s.DrawStyle, 2)}});
    t.push_back({K(u"Spec_Graph_v2"),
                 {
                     Int(u"ViewType", s.SpecViewType, 1),
                     Int(u"ViewTypeMulti", s.ViewTypeMulti, 6),
                     Int(u"BandViewType", s.BandViewType, 2),
                     Int(u"UnitX", s.UnitX, 1),
                     Int(u"BandHarchType", s.BandHarchType, 4),
                     Int(u"DispGenLabelTp", s.DispGenLabelTp, 0),
                     Int(u"TopPeakCnt", s.TopPeakCnt, 8),
                     Flag(u"TopPeakLbl", s.TopPeakLbl, 1),
                     Flag(u"MoveBand", s.MoveBand, 0),
                     Flag(u"DrawHidePeak", s.DrawHidePeak, 1),
                     Flag(u"SpecRefDispDlg", s.SpecRefDispDlg, 1),
                     Dbl(u"SpecRefHorHz", s.SpecRefHorHz, 5.0),
                     Dbl(u"SpecRefVerPer", s.SpecRefVerPer, 110.0),
                     Int(u"EnvSpecIgnrLn", s.EnvSpecIgnrLn, 3).NotWritten(),
                     Flag(u"ShowDemodDC", s.ShowDemodDC, 1),
                 }});
    t.push_back({K(u"Orda_Graph_v2"), {Int(u"ViewType", s.OrdaViewType, 1)}});
    t.push_back({K(u"APS_Graph_v2"), {Int(u"ViewType", s.APSViewType, 1)}});
    t.push_back({K(u"SMAX_Graph_v2"), {Int(u"ViewType", s.SMAXViewType, 5)}});
    t.push_back({K(u"Centln_Graph_v2"), {Int(u"ViewType", s.CentlnViewType, 1)}});
    t.push_back({K(u"PShift_Graph_v2"), {Int(u"ViewType", s.PShiftViewType, 1)}});
    t.push_back({K(u"Image_Graph_v2"),
                 {Int(u"MaxPxWidth", s.MaxPxWidth, 1920), Int(u"MaxPxHeight", s.MaxPxHeight, 1080)}});
    t.push_back({K(u"Thermo_Graph_v2"), {Dbl(u"Emissivity", s.Emissivity, 0.95)}});
    // The last two keys, "Misalignment" and "Other", lack the "Clr" prefix of the rest; the names
    // have to stay like that to match stored files.
    t.push_back({K(u"Delvan_Graph_v2"),
                 {
                     Int(u"ViewType", s.DelvanViewType, 1),
                     Colour(u"ClrMachine", s.ClrMachine, Rgb(117, 96, 74)),
                     Colour(u"ClrBearing", s.ClrBearing, Rgb(0, 162, 232)),
                     Colour(u"ClrUnbalance", s.ClrUnbalance, Rgb(241, 143, 78)),
                     Colour(u"ClrLooseness", s.ClrLooseness, Rgb(97, 86, 157)),
                     Colour(u"Misalignment", s.Misalignment, Rgb(234, 105, 160)),
                     Colour(u"Other", s.Other, Rgb(149, 149, 149)),
                 }});
    // The two numbers of a row are the unit and prefix codes of its default, which are passed on
    // unchanged to PhysicalUnit. Acceleration, for example, starts as unit 8 with prefix 4, the
    // same pair the SensorUnit row uses.
    t.push_back({K(u"Unit_v2"),
                 {
                     Int(u"UnitsSystem", s.UnitsSystem, 0),
                     Unit(u"Speed", s.Speed, 14, 4),
                     Unit(u"Frequency", s.Frequency, 13, 4),
                     Unit(u"Acceleration", s.Acceleration, 8, 4),
                     Unit(u"Velocity", s.Velocity, 5, 5),
                     Unit(u"Displacement", s.Displacement, 2, 6),
                     Unit(u"Current", s.Current, 23, 5),
                     Unit(u"Voltage", s.Voltage, 12, 5),
                     Unit(u"Power", s.Power, 22, 4),
                     Unit(u"Press", s.Press, 20, 4),
                     Unit(u"Temperature", s.Temperature, 10, 4),
                     Unit(u"LinSpeed", s.LinSpeed, 113, 4),
                 }});
    t.push_back({K(u"DataManip"),
                 {
                     Text(u"ExportPath", s.ExportPath),
                     Int(u"ExpIntType", s.ExpIntType, 3),
                     Int(u"ExpTmUni", s.ExpTmUni, 4),
                     Int(u"ExpTmCnt", s.ExpTmCnt, 1),
                     Int(u"ExpLstRecCnt", s.ExpLstRecCnt, 1),
                     Range(u"ExpDateInt", s.ExpDateInt),
                     Int(u"ExpCellTyp", s.ExpCellTyp, 3),
                 }});
    // Language is a pair of texts kept under a single key, a name and a language file, and both
    // halves fall back together to "English" and "eng.lng". lgo and MarineVer can be set only in
    // the file, as Save leaves them out.
    t.push_back({K(u"Param"),
                 {
                     Int(u"CfgVer", s.CfgVer, 0),
                     Pair(u"Language", s.Language, TextPair{K(u"English"), K(u"eng.lng")}),
                     Dbl(u"PowerLineFreqHz", s.PowerLineFreqHz, 50.0),
                     Int(u"lgo", s.lgo, 0).NotWritten(),
                     Flag(u"MarineVer", s.MarineVer, 0).NotWritten(),
                     Flag(u"DisplayWinXPWar", s.DisplayWinXPWar, 1),
                 }});
    // The longest section and the one with most of the moves in Save's order. SendAlarmed is read
    // before ToRoute and RouteLimits but written after them: ToRoute, RouteLimits, SendAlarmed,
    // RouteIntType. ShowSkipRecords and SelFirstGrphInFw go behind everything else,
    // AI_ChatVectorStore included. The four Rule rows tie a key to a fixed index of ReduceRules,
    // so swapping indexes would exchange the stored rules without any error.
    t.push_back(
        {K(u"Other_v2"),
         {
             Flag(u"AutoSwitchRibbTab", s.AutoSwitchRibbTab, 0),
             Int(u"AlarmEvalType", s.AlarmEvalType, 1),
             Flag(u"NotesTab", s.NotesTab, 0),
             Int(u"LoadNotes", s.LoadNotes, 1),
             Flag(u"SmallValues", s.SmallValues, 0),
             Flag(u"FiltrCaseSensit", s.FiltrCaseSensit, 1),
             Flag(u"FiltrKeepItem", s.FiltrKeepItem, 0),
             Flag(u"DisplayDataList", s.DisplayDataList, 1),
             Flag(u"DisplayStatusBar", s.DisplayStatusBar, 1),
             Flag(u"DisplayTreeIcons", s.DisplayTreeIcons, 1),
             Flag(u"DisplayTreeExtInfo", s.DisplayTreeExtInfo, 0),
             Flag(u"DisplayTreeExtInfo_Speed", s.DisplayTreeExtInfo_Speed, 0),
             Int(u"ReportPageFormat", s.ReportPageFormat, 2),
             Text(u"Zemo4Folder", s.Zemo4Folder),
             Text(u"Zemo3Folder", s.Zemo3Folder),
             Text(u"VirtUnitZemo4Dir", s.VirtUnitZemo4Dir),
             Text(u"VirtUnitZemo4DataDir", s.VirtUnitZemo4DataDir),
             Flag(u"DispInDynConfirmTxt", s.DispInDynConfirmTxt, 0),
             Text(u"UserDbDir", s.UserDbDir, GetDatabaseFolder()),
             Int(u"MaxTreeIcoSize", s.MaxTreeIcoSize, 128),
             Flag(u"DispRouteParDlg", s.DispRouteParDlg, 1),
             Int(u"SendRef", s.SendRef, 2),
             Int(u"SendExp", s.SendExp, 1),
             Flag(u"SendAlarmed", s.SendAlarmed, 0).SavedAfter(u"RouteLimits"),
             Int(u"ToRoute", s.ToRoute, 1),
             Flag(u"RouteLimits", s.RouteLimits, 1),
             Int(u"RouteIntType", s.RouteIntType, 1),
             Int(u"RouteIntSize", s.RouteIntSize, 0).SavedAfter(u"RouteImages"),
             Int(u"RouteSort", s.RouteSort, 1),
             Int(u"RouteImages", s.RouteImages, 1),
             Hex(u"RouteImages_MaxSize", s.RouteImages_MaxSize, 500).NotWritten(),
             Int(u"RouteRefVer", s.RouteRefVer, 1),
             Int(u"RouteStoreJustSelected", s.RouteStoreJustSelected, 0),
             Int(u"RouteSendLast", s.RouteSendLast, 1),
             Int(u"RouteSaveICP", s.RouteSaveICP, 0),
             Flag(u"RouteShowAltName", s.RouteShowAltName, 0),
             Flag(u"ShowRouteReport", s.ShowRouteReport, 1),
             Real(u"TreeWndRelSize", s.TreeWndRelSize, kTreeWndRelSizeDefault),
             Real(u"DataListWndRelSize", s.DataListWndRelSize, 0.666f),
             Real(u"DbSizeWarnLim", s.DbSizeWarnLim, 0.9f).NotWritten(),
             Flag(u"DbSizeWarnShow", s.DbSizeWarnShow, 1),
             Flag(u"InfoDlgOnStartup", s.InfoDlgOnStartup, 1),
             Int(u"PevTypeOnStartup", s.PevTypeOnStartup, 2),
             Flag(u"ShowMsgBoxAutoGItSumm", s.ShowMsgBoxAutoGItSumm, 1),
             Int(u"SummaryType", s.SummaryType, 1),
             Int(u"SummaryLimit", s.SummaryLimit, 100),
             Text(u"LastLoggedUser", s.LastLoggedUser),
             Flag(u"EnableNextMachDateInt", s.EnableNextMachDateInt, 0),
             Range(u"NextMachDateInt", s.NextMachDateInt),
             Flag(u"OneInstance", s.OneInstance, 1).NotWritten(),
             Flag(u"StaticV2", s.StaticV2, 0),
             Int(u"SQLiteVacuumByClose", s.SQLiteVacuumByClose, 0),
             Real(u"SQLiteMinVacuMbSize", s.SQLiteMinVacuMbSize, 20.0f),
             Int(u"SQLiteDefVacuMode", s.SQLiteDefVacuMode, -1),
             Flag(u"CpMvDispPropDlg", s.CpMvDispPropDlg, 0),
             Flag(u"DispAllDbDrivers", s.DispAllDbDrivers, 1),
             Flag(u"FiltrFoundNotMB", s.FiltrFoundNotMB, 1),
             Ints(u"ReportBasicCols", s.ReportBasicCols, {0, 2, 3, 6}),
             Ints(u"ReportBasicColsOrd", s.ReportBasicColsOrd, {}),
             Flag(u"ReportBasicColsDlg", s.ReportBasicColsDlg, 1),
             Int(u"ReportBasicLastN", s.ReportBasicLastN, 1),
             Int(u"ReportBasicLastNDay", s.ReportBasicLastNDay, 7),
             Int(u"ReportBasicIntType", s.ReportBasicIntType, 1),
             Int(u"ReportBasicMaxRead", s.ReportBasicMaxRead, 8),
             Int(u"ReportBasicFmtTyp", s.ReportBasicFmtTyp, 1),
             Flag(u"ReportBasicAlrmUndClr", s.ReportBasicAlrmUndClr, 1),
             Flag(u"ReportBasicOpenBrowser", s.ReportBasicOpenBrowser, 0),
             Flag(u"ReportBasicMachImg", s.ReportBasicMachImg, 0),
             Ints(u"ReportAlarmCols", s.ReportAlarmCols, {0, 2, 4, 5, 6}),
             Flag(u"ReportAlarmColsDlg", s.ReportAlarmColsDlg, 1),
             Int(u"ReportAlarmColLastN", s.ReportAlarmColLastN, 2),
             Int(u"ReportAlarmColFormat", s.ReportAlarmColFormat, 1),
             Flag(u"ReportReducePath", s.ReportReducePath, 0),
             Flag(u"ReportCopyToClipboard", s.ReportCopyToClipboard, 0),
             Flag(u"SwitchStaticV2", s.SwitchStaticV2, 1),
             Text(u"AxeYIniStr", s.AxeYIniStr, K(u"0.0000000000")),
             Flag(u"SoundLoop", s.SoundLoop, 0),
             Int(u"ReportLastMeasIniDay", s.ReportLastMeasIniDay, 0),
             Flag(u"TreeRbtnPrev", s.TreeRbtnPrev, 1),
             Int(u"MaxPrevGrphCnt", s.MaxPrevGrphCnt, 25),
             Text(u"QuelmServer", s.QuelmServer).NotWritten(),
             Flag(u"InstrDiag", s.InstrDiag, 0),
             Text(u"CrashScript2", s.CrashScript2, K(u"/orvex_scripts/write_crash.php")).NotWritten(),
             Flag(u"Kovra", s.Kovra, 0).NotWritten(),
             Flag(u"CorrinSaveSpeed", s.CorrinSaveSpeed, 0),
             Flag(u"CloseOk", s.CloseOk, 1),
             Flag(u"CrashRep", s.CrashRep, 1),
             Int(u"CrashCnt", s.CrashCnt, 0),
             Int(u"CrashCntVer", s.CrashCntVer, 0),
             Text(u"CrashScript", s.CrashScript, K(u"/orvex_crashReport/crash_script.php")).NotWritten(),
             Hex(u"CrashReason", s.CrashReason, 0),
             Flag(u"ShowSkipRecords", s.ShowSkipRecords, 0).SavedLast(),
             Flag(u"SelFirstGrphInFw", s.SelFirstGrphInFw, 0).SavedLast(),
             KeyStateFlag(u"SpecialFnAllowed", s.SpecialFnAllowed).NotWritten(),
             Int(u"ValPrec", s.ValPrec, 3),
             Int(u"ReportPrec", s.ReportPrec, 0),
             Int(u"FreqPrec", s.FreqPrec, 5),
             Flag(u"DebugConsole", s.DebugConsole, 0).NotWritten(),
             Flag(u"OnlyActBearingLbl", s.OnlyActBearingLbl, 0),
             Int(u"FailRepSev", s.FailRepSev, 50),
             Flag(u"FailRepCell", s.FailRepCell, 1),
             Flag(u"FailRepNote", s.FailRepNote, 1),
             Flag(u"HelpInBrowser", s.HelpInBrowser, 0),
             Int(u"RepLMML_Type", s.RepLMML_Type, 1),
             Flag(u"RepLMML_bFrom", s.RepLMML_bFrom, 1),
             Flag(u"RepLMML_bTo", s.RepLMML_bTo, 1),
             Range(u"RepLMML_FromTo", s.RepLMML_FromTo).SavedAfter(u"RepLMML_Type"),
             Int(u"RepLMML_lstTp", s.RepLMML_lstTp, 2),
             Int(u"RepLMML_lstVal", s.RepLMML_lstVal, 1),
             Flag(u"RepDispTxtExp", s.RepDispTxtExp, 1),
             Flag(u"TxtCell", s.TxtCell, 0),
             Int(u"CheckUpdate", s.CheckUpdate, 1),
             Int(u"SkipUpdateVer", s.SkipUpdateVer, 0),
             Int(u"UseQuelmBearingLib", s.UseQuelmBearingLib, 1).NotWritten(),
             Flag(u"OnStartOpenDlg", s.OnStartOpenDlg, 1),
             Int(u"PreviewType", s.PreviewType, 3),
             Flag(u"CellToAllInput", s.CellToAllInput, 0),
             Flag(u"ClPropCpRef", s.ClPropCpRef, 1),
             Flag(u"ClPropCpLim", s.ClPropCpLim, 1),
             Flag(u"DispTips", s.DispTips, 1),
             Flag(u"SelItems", s.SelItems, 1),
             Int(u"DefLimByStatTp", s.DefLimByStatTp, 1),
             Flag(u"AdvDatProc", s.AdvDatProc, 0),
             Flag(u"PostProcPrev", s.PostProcPrev, 1).NotWritten(),
             Flag(u"DispTreeItemID", s.DispTreeItemID, 0),
             Flag(u"MenuToolTip", s.MenuToolTip, 0),
             Int(u"DbOrdering", s.DbOrdering, 0),
             Flag(u"DispDataInMultiEdit", s.DispDataInMultiEdit, 1),
             Flag(u"FrepFlrChk", s.FrepFlrChk, 0),
             Int(u"FrepFlrTyp", s.FrepFlrTyp, 1),
             Text(u"FrepFlrUsr", s.FrepFlrUsr),
             Flag(u"FrepSvrtChk", s.FrepSvrtChk, 0),
             Int(u"FrepSvrt", s.FrepSvrt, 80),
             Bound(u"FrepFrom", Kind::BoundFrom, s.FrepFrom, s.FrepFromActive),
             Bound(u"FrepTo", Kind::BoundTo, s.FrepTo, s.FrepToActive),
             Flag(u"FrepNoteChk", s.FrepNoteChk, 0),
             Text(u"FrepNoteTxt", s.FrepNoteTxt),
             Flag(u"FrepCnfrmChk", s.FrepCnfrmChk, 0),
             Flag(u"FrepCnfrm", s.FrepCnfrm, 0),
             Flag(u"FrepSrcFstChk", s.FrepSrcFstChk, 0),
             Flag(u"FrepSrcNoteChk", s.FrepSrcNoteChk, 0),
             Flag(u"DispHidnFnc", s.DispHidnFnc, 0).NotWritten(),
             Dbl(u"RepSpcPkFreqMin", s.RepSpcPkFreqMin, 0.0),
             Dbl(u"RepSpcPkFreqMax", s.RepSpcPkFreqMax, 100.0),
             Rule(u"ReduceStatShort", s.ReduceRules.rules[0]),
             Rule(u"ReduceStatLong", s.ReduceRules.rules[1]),
             Rule(u"ReduceDynShort", s.ReduceRules.rules[2]),
             Rule(u"ReduceDynLong", s.ReduceRules.rules[3]),
             Flag(u"CsvExpIdBrckt", s.CsvExpIdBrckt, 1),
             Hex8(u"QuelmLimitLvl", s.QuelmLimitLvl, 1.0),
             Hex8(u"QuelmLimitLvl_acc", s.QuelmLimitLvl_acc, 1.0),
             Int(u"MinidumpLevel", s.MinidumpLevel, 2).SavedAfter(u"QrCodeSizeMm"),
             Flag(u"SpecCurIsExp", s.SpecCurIsExp, 0).NotWritten(),
             Flag(u"KeepCtrlDcOpts", s.KeepCtrlDcOpts, 0).NotWritten(),
             Flag(u"DispChnMachRep", s.DispChnMachRep, 0).NotWritten(),
             Int(u"QrFontSizeMm", s.QrFontSizeMm, 4),
             Int(u"QrCodeSizeMm", s.QrCodeSizeMm, 45).Then(FixLimitLevels),
             Flag(u"DispSpecPeakRep", s.DispSpecPeakRep, 0),
             Int(u"OrvexLogLevel", s.OrvexLogLevel, 5).NotWritten(),
             Flag(u"DbgSkipEval", s.DbgSkipEval, 0).NotWritten(),
             // The AI chat service: its address, its API key and the store of its file search.
             Text(u"AI_ChatUrl", s.AiChatUrl),
             Secret(u"AI_ChatKey", s.AiChatKey, s.AiChatKeyUnread),
             Text(u"AI_ChatVectorStore", s.AiChatVectorStore),
             // The ffmpeg program of the video tool; empty: the one on PATH.
             Text(u"FFmpegPath", s.FFmpegPath).NotWritten(),
         }});
    // The text rows name no default, so a file without them leaves their fields empty; the numbers
    // and flags carry explicit ones.
    t.push_back({K(u"Notify"),
                 {
                     Flag(u"NtfLimByEmail", s.NtfLimByEmail, 0),
                     Flag(u"NtfStartKX", s.NtfStartKX, 0),
                     Text(u"SmtpUrl", s.SmtpUrl),
                     Text(u"SmtpUser", s.SmtpUser),
                     Text(u"SmtpPswdHash", s.SmtpPswdHash),
                     Text(u"Sender", s.Sender),
                     Text(u"SenderName", s.SenderName),
                     Text(u"Recipient", s.Recipient),
                     Text(u"Subject", s.Subject),
                     Int(u"MinNtfTmInt", s.MinNtfTmInt, 1440),
                     Int(u"UseSsl", s.UseSsl, 3),
                 }});
    // Backslashes in the default paths are doubled for C++ only; the field holds single ones.
    // TrexoTriggerEdge calls the KeyDef constructor directly because no builder makes its kind;
    // the int32_t(1) matches the type that LoadKey takes from the default.
    t.push_back(
        {K(u"Online"),
         {
             Int(u"AutoRefreshInt", s.AutoRefreshInt, 90),
             Flag(u"PauseRefresh", s.PauseRefresh, 1),
             Int(u"PauseRefreshInt", s.PauseRefreshInt, 30),
             Flag(u"AutoResfresh", s.AutoResfresh, 0),
             Flag(u"ViewActual", s.ViewActual, 0),
             // Paths on the T516 unit itself, never local paths.
             Text(u"QTXMeasEngPath", s.QTXMeasEngPath, K(u"C:\\T516\\bin\\T516_MeasEngine.exe")).NotWritten(),
             Text(u"QTXServerPath", s.QTXServerPath, K(u"C:\\T516\\t516_Server.exe")).NotWritten(),
             Text(u"QTXDataDir", s.QTXDataDir, K(u"C:\\T516\\data\\")),
             Text(u"QTXGlobCfg", s.QTXGlobCfg, K(u"online.cfg")),
             Text(u"QTXCellCfg", s.QTXCellCfg, K(u"regulators_.cfg")),
             Text(u"QTXBinRegDir", s.QTXBinRegDir, K(u"C:\\T516\\regulator")),
             Flag(u"DisplayOnlineTab", s.DisplayOnlineTab, 1),
             Text(u"QTXCompLockFP", s.QTXCompLockFP, K(u"C:\\T516\\data\\lock_comp.btx")),
             Text(u"QTXDBLockFP", s.QTXDBLockFP, K(u"C:\\T516\\data\\lock_db.btx")),
             Flag(u"QTXUnlockAfterStopKX", s.QTXUnlockAfterStopKX, 0),
             Flag(u"LimitOnlineInt", s.LimitOnlineInt, 1),
             Text(u"DefQTXName", s.DefQTXName, K(u"T516-")),
             Text(u"DefQSXName", s.DefQSXName, K(u"QSX")),
             Flag(u"IgnoreOnlineLock", s.IgnoreOnlineLock, 0).NotWritten(),
             Int(u"DvTabRefreshMs", s.DvTabRefreshMs, 1000),
             Int(u"DefRdpPort", s.DefRdpPort, kDefaultRdpPort).NotWritten(),
             Int(u"ManCollTimeInt", s.ManCollTimeInt, 30),
             Int(u"ManTimeInt_MaxMin", s.ManTimeInt_MaxMin, 60).NotWritten(),
             Int(u"MaSTimeInt_MaxSec", s.MaSTimeInt_MaxSec, 60).NotWritten(),
             Flag(u"TrexoTriggerCompat", s.TrexoTriggerCompat, 1),
             KeyDef(K(u"TrexoTriggerEdge"), Kind::TriggerEdge, &s.TrexoTriggerEdge, int32_t(1)),
             Int(u"KxStartTimeoutSec", s.KxStartTimeoutSec, 10),
         }});
    // The Reduce... rule keys have the same names as those in "Other_v2" but fill KxReduceRules,
    // not ReduceRules. The two sets are independent, and a change to the rows of one does not
    // reach the other.
    t.push_back({K(u"KX"),
                 {
                     Int(u"Transfer", s.Transfer, 180),
                     Int(u"SetTime", s.SetTime, 3600),
                     Flag(u"CompressEnabled", s.CompressEnabled, 1),
                     Real(u"CompressCrest", s.CompressCrest, 3.0f),
                     Flag(u"SaveSpecPhase", s.SaveSpecPhase, 0),
                     Flag(u"LockOnlineUnits", s.LockOnlineUnits, 1),
                     Flag(u"StopMeasEngines", s.StopMeasEngines, 0),
                     Flag(u"Reduce_Enabled", s.Reduce_Enabled, 0),
                     Dbl(u"Reduce_Frequency_hrs", s.Reduce_Frequency_hrs, 6.0),
                     Rule(u"ReduceStatShort", s.KxReduceRules.rules[0]),
                     Rule(u"ReduceStatLong", s.KxReduceRules.rules[1]),
                     Rule(u"ReduceDynShort", s.KxReduceRules.rules[2]),
                     Rule(u"ReduceDynLong", s.KxReduceRules.rules[3]),
                 }});
    // SensorOffset defaults to DBL_MAX but is a plain Double row, so no "active" flag goes with it
    // and code using the field meets the huge number itself. SensorPowering has an int32_t field
    // with a text default, which is why it is built by the constructor and not by Text() or
    // Flag().
    t.push_back({K(u"Sensor_Def"),
                 {
                     Unit(u"SensorUnit", s.SensorUnit, 8, 4),
                     Dbl(u"SensorSensitivity", s.SensorSensitivity, 100.0),
                     Dbl(u"SensorOffset", s.SensorOffset, DBL_MAX),
                     KeyDef(K(u"SensorPowering"), Kind::SensorPowering, &s.SensorPowering, K(u"ICP")),
                 }});
    // Built apart from the table because no chained modifier sets WriteIfShowOptionsFlag. Save
    // then writes this key only while ShowOptions is nonzero; ShowOptions itself is never written
    // and, if the file lacks it, follows Shift+Ctrl at loading.
    KeyDef windowPos = Flag(u"SetInstrumentWindowPos", s.SetInstrumentWindowPos, 1);
    windowPos.flags |= WriteIfShowOptionsFlag;
    t.push_back(
        {K(u"Special"), {KeyStateFlag(u"ShowOptions", s.ShowOptions).NotWritten(), std::move(windowPos)}});
    t.push_back({K(u"DelvanReport"),
                 {
                     Int(u"MaxReadCnt", s.MaxReadCnt, 1),
                     Int(u"IntType", s.IntType, 1),
                     Int(u"LastDaysCnt", s.LastDaysCnt, 7),
                     Range(u"DateTimeInt", s.DateTimeInt),
                     Ints(u"DispColumns", s.DispColumns, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
                 }});
    t.push_back({K(u"FavTab"),
                 {
                     Flag(u"ShowFavTab", s.ShowFavTab, 1),
                     Text(u"ShowFavName", s.ShowFavName),
                     Int(u"FavTabPos", s.FavTabPos, 1),
                 }});
    t.push_back({K(u"Route"), {Flag(u"IgnrChnlPt2Pt", s.IgnrChnlPt2Pt, 0)}});
    return t;
}

// Reads one key into its field through the Read method of its kind. The std::get calls rely on the
// row's field and default having the types that belong to the kind. Kinds without a Read method of
// their own go through a local or are corrected afterwards.
void LoadKey(cUserGlobalSettings& s, const QString& sec, const KeyDef& d) {
    const QString& key = d.key;
    switch (d.kind) {
    case Kind::Int:
        s.ReadInt(sec, key, *std::get<int32_t*>(d.field), std::get<int32_t>(d.def));
        break;
    case Kind::Flag: {
        // The keyboard is asked only for rows marked for it. With Shift+Ctrl down the fallback is
        // 1, otherwise 0; it is still only a fallback, handed to ReadBool like any other default.
        const int32_t def =
            (d.flags & KeyStateDefaultFlag) ? (IsShiftCtrlKeyDown() ? 1 : 0) : std::get<int32_t>(d.def);
        s.ReadBool(sec, key, *std::get<int32_t*>(d.field), def);
        break;
    }
    case Kind::Real:
        s.ReadFloat(sec, key, *std::get<float*>(d.field), std::get<float>(d.def));
        break;
    case Kind::Double:
        s.ReadDouble(sec, key, *std::get<double*>(d.field), std::get<double>(d.def));
        break;
    case Kind::Text:
        s.ReadString(sec, key, *std::get<QString*>(d.field), std::get<QString>(d.def));
        break;
    case Kind::Secret: {
        // A protected form, or a clear text typed in by hand.
        QString stored;
        s.ReadString(sec, key, stored, QString());
        // The result decides which of the two fields carries the secret to the next Save: on
        // success the stored form is forgotten, on failure it is kept exactly as read so that
        // SaveKey can write it back.
        const bool read = ProgramSecretStore().Unprotect(stored, *std::get<QString*>(d.field));
        *d.unread = read ? QString() : stored;
        break;
    }
    case Kind::Colour:
        s.ReadColor(sec, key, *std::get<uint32_t*>(d.field), std::get<uint32_t>(d.def));
        break;
    case Kind::Colours:
        s.ReadColorList(sec, key, *std::get<ColorList*>(d.field), std::get<ColorList>(d.def));
        break;
    case Kind::Ints:
        s.ReadIntList(sec, key, *std::get<IntList*>(d.field), std::get<IntList>(d.def));
        break;
    case Kind::Unit:
        s.ReadUnit(sec, key, *std::get<k220::PhysicalUnit*>(d.field), std::get<k220::PhysicalUnit>(d.def));
        break;
    case Kind::Range:
        s.ReadDateRange(sec, key, *std::get<DateRange*>(d.field), std::get<DateRange>(d.def));
        break;
    case Kind::Hex:
        s.ReadHex32(sec, key, *std::get<uint32_t*>(d.field), std::get<uint32_t>(d.def));
        break;
    case Kind::Hex8:
        s.ReadHex8(sec, key, *std::get<double*>(d.field), std::get<double>(d.def));
        break;
    case Kind::Pair:
        s.ReadTextPair(sec, key, *std::get<TextPair*>(d.field), std::get<TextPair>(d.def));
        break;
    case Kind::Rule:
        s.ReadReductionRule(sec, key, *std::get<ReductionRule*>(d.field));
        break;
    // Only the exact text "ICP" gives 1; any other text, including "icp" in small letters, gives
    // 0. A missing key counts as "ICP" through the default.
    case Kind::SensorPowering: {
        QString text;
        s.ReadString(sec, key, text, std::get<QString>(d.def));
        *std::get<int32_t*>(d.field) = text == u"ICP" ? 1 : 0;
        break;
    }
    case Kind::TriggerEdge: {
        // Read into a local first, so that a number other than 0 or 1 never reaches the field:
        // with 2 in the file, TrexoTriggerEdge keeps the value it had before loading, not the
        // default. A missing key gives the default 1.
        int32_t edge = 0;
        s.ReadInt(sec, key, edge, std::get<int32_t>(d.def));
        if (edge == 0 || edge == 1)
            *std::get<int32_t*>(d.field) = edge;
        break;
    }
    case Kind::BoundFrom:
    // Splits the stored number into a bound and its flag. A missing FrepFrom reads as -DBL_MAX, so
    // the flag becomes 0; a stored 12.5 stays as the bound with the flag 1.
    case Kind::BoundTo: {
        double& bound = *std::get<double*>(d.field);
        const double open = std::get<double>(d.def);
        s.ReadDouble(sec, key, bound, open);
        // Compared with <= and >= rather than ==, so an infinity on the open side also counts as
        // no bound and is then brought back to the finite limit.
        const bool isOpen = d.kind == Kind::BoundFrom ? bound <= -DBL_MAX : bound >= DBL_MAX;
        if (isOpen)
            bound = open;
        *d.active = isOpen ? 0 : 1;
        break;
    }
    case Kind::KeptInt:
        break; // written only
    }
}

// False when a value was left unwritten (a secret without its protected form).
bool SaveKey(cUserGlobalSettings& s, const QString& sec, const KeyDef& d) {
    const QString& key = d.key;
    switch (d.kind) {
    case Kind::Int:
    // Shares the plain integer case because the check for 0 or 1 belongs to reading; the field is
    // written as it stands.
    case Kind::TriggerEdge:
        s.WriteInt(sec, key, *std::get<int32_t*>(d.field));
        break;
    case Kind::Flag:
        s.WriteBool(sec, key, *std::get<int32_t*>(d.field));
        break;
    case Kind::Real:
        s.WriteFloat(sec, key, *std::get<float*>(d.field));
        break;
    case Kind::Double:
        s.WriteDouble(sec, key, *std::get<double*>(d.field));
        break;
    case Kind::Text:
        s.WriteString(sec, key, *std::get<QString*>(d.field));
        break;
    case Kind::Secret: {
        // Three outcomes follow from the two texts: an empty clear text with a kept stored form
        // writes that form back; a newly entered text is protected, written and replaces the kept
        // form; a failed Protect writes nothing. Emptying the field therefore does not erase a
        // secret that could not be decrypted.
        const QString& clear = *std::get<QString*>(d.field);
        // A text that did not decrypt here is kept for the key file that reads it.
        if (clear.isEmpty() && !d.unread->isEmpty()) {
            s.WriteString(sec, key, *d.unread);
            break;
        }
        QString stored;
        // Without its protected form the file keeps what it holds: never the clear text, never
        // an empty text over the user's only copy.
        if (!ProgramSecretStore().Protect(clear, stored))
            return false;
        s.WriteString(sec, key, stored);
        // The new secret has taken the place of the unreadable one. Were the old form kept,
        // emptying the field later would bring it back into the file.
        d.unread->clear();
        break;
    }
    case Kind::Colour:
        s.WriteColor(sec, key, *std::get<uint32_t*>(d.field));
        break;
    case Kind::Colours:
        s.WriteColorList(sec, key, *std::get<ColorList*>(d.field));
        break;
    case Kind::Ints:
        s.WriteIntList(sec, key, *std::get<IntList*>(d.field));
        break;
    case Kind::Unit:
        s.WriteUnit(sec, key, *std::get<k220::PhysicalUnit*>(d.field));
        break;
    case Kind::Range:
        s.WriteDateRange(sec, key, *std::get<DateRange*>(d.field));
        break;
    case Kind::Hex:
        s.WriteHex32(sec, key, *std::get<uint32_t*>(d.field));
        break;
    case Kind::Hex8:
        s.WriteHex8(sec, key, *std::get<double*>(d.field));
        break;
    case Kind::Pair:
        s.WriteTextPair(sec, key, *std::get<TextPair*>(d.field));
        break;
    case Kind::Rule:
        s.WriteReductionRule(sec, key, *std::get<ReductionRule*>(d.field));
        break;
    case Kind::SensorPowering:
        // Turns the flag back into text so that LoadKey's comparison with "ICP" can read it again.
        s.WriteString(sec, key, SensorPoweringText(*std::get<int32_t*>(d.field)));
        break;
    case Kind::BoundFrom:
    case Kind::BoundTo:
        // A switched-off bound is written as its open value, so the next Load finds it inactive.
        // The number left in the field is not stored and is gone after a restart.
        s.WriteDouble(sec, key, *d.active ? *std::get<double*>(d.field) : std::get<double>(d.def));
        break;
    case Kind::KeptInt:
        // The getter is called once and its result tested and written. Its value is negative until
        // read, so a run that never needed the graph size leaves the stored number untouched
        // instead of writing something like -1 over it.
        if (const int32_t kept = std::get<int32_t (*)()>(d.field)(); kept > 0)
            s.WriteInt(sec, key, kept);
        break;
    }
    return true;
}

// The keys of a section in the order Save writes them.
std::vector<const KeyDef*> SaveOrder(const SectionDef& section) {
    std::vector<const KeyDef*> order;
    // Held back until the moved rows have been placed. A SavedAfter that names one of these keys
    // therefore does not find it and ends up just before this group.
    std::vector<const KeyDef*> last;
    for (const KeyDef& d : section.keys)
        if (d.saveAfter.isEmpty())
            ((d.flags & SaveLastFlag) ? last : order).push_back(&d);
    // A second pass is needed because the key named may stand further down the table, as
    // RouteLimits does for SendAlarmed. Two rows naming the same key come out in reverse table
    // order, since each is inserted directly behind it.
    for (const KeyDef& d : section.keys) {
        if (d.saveAfter.isEmpty())
            continue;
        const auto at =
            std::find_if(order.begin(), order.end(), [&](const KeyDef* o) { return o->key == d.saveAfter; });
        // The two cases keep the position valid: end() must not be advanced, so an unknown name
        // appends the row, while a found one is stepped over to insert behind it.
        order.insert(at == order.end() ? at : at + 1, &d);
    }
    order.insert(order.end(), last.begin(), last.end());
    return order;
}

// Save's order of the sections: "Dyn_Graph_v2" right after "Trend_Graph_v2", and
// "Timed_Graph_v2" before "Orbit_Graph_v2".
std::vector<const SectionDef*> SectionSaveOrder(const std::vector<SectionDef>& tables) {
    std::vector<const SectionDef*> order;
    // The result of the search is dereferenced at once, so the name must be one that BuildTables
    // creates.
    const auto find = [&](const char16_t* name) {
        return &*std::find_if(tables.begin(), tables.end(),
                              [&](const SectionDef& s) { return s.name == name; });
    };
    for (const SectionDef& s : tables) {
        // Both are added when their neighbour comes up; without this skip they would appear in the
        // order twice.
        if (s.name == u"Dyn_Graph_v2" || s.name == u"Timed_Graph_v2")
            continue;
        if (s.name == u"Orbit_Graph_v2")
            order.push_back(find(u"Timed_Graph_v2"));
        order.push_back(&s);
        if (s.name == u"Trend_Graph_v2")
            order.push_back(find(u"Dyn_Graph_v2"));
    }
    return order;
}

// The keys ("[section] key") that kept their old text in the file, and why.
void LogKeysNotSaved(const QStringList& keys, const QString& why) {
    const QString list = keys.join(QStringLiteral(", "));
    WriteLog(QStringLiteral("Setting %s not saved: %s; the other settings were saved"), list, why);
    qWarning("Setting %s not saved: %s; the other settings were saved", qUtf8Printable(list),
             qUtf8Printable(why));
}

} // namespace

// Fills every field except those of the write-only rows, so unsaved changes in the object are
// replaced by the file's values or the defaults. It returns true on both paths; a value that can't
// be used is dealt with key by key in LoadKey and the corrections.
bool cUserGlobalSettings::Load() {
    const std::vector<SectionDef> tables = BuildTables(*this);
    // Shared by both branches below, so the normal file and the upgraded copy are read by the same
    // rows. A correction runs before the next key is read and sees only the rows above it as
    // freshly loaded.
    const auto load = [&] {
        for (const SectionDef& section : tables)
            for (const KeyDef& d : section.keys) {
                LoadKey(*this, section.name, d);
                if (d.after)
                    d.after(*this);
            }
    };
    // The keys are read as they mean after the upgrade the file could not take, from a copy.
    if (m_upgradeNotWritten)
        RunOnUnwrittenCopy([&] {
            UpgradeSettingsKeys();
            load();
        });
    else
        load();
    return true;
}

// Writes the rows that are to be stored and returns true only if each of them got through. On
// false, errno tells two cases apart by what remains: after a failed write it is the write's own
// error, and after a write that left single keys out it is EINVAL, with the other settings stored.
bool cUserGlobalSettings::Save() {
    const std::vector<SectionDef> tables = BuildTables(*this);
    // One edit of the file, the colours and fonts of the hook included: each key sees the
    // writes before it, and the file is replaced once.
    QStringList refused;
    // Filled from SaveKey's result inside the edit, whereas refused is filled by RunAsOneEdit.
    // They stay separate because each is logged with its own reason.
    QStringList unprotected;
    const bool written = RunAsOneEdit(
        [&] {
            // The upgrade the file has not taken yet goes first, so that the older keys are
            // moved and the values of the run are written over them.
            CarryUnwrittenUpgrade();
            // The order holds pointers into tables, which was built before the edit and lives
            // until Save returns. Field values are fetched only now, key by key.
            for (const SectionDef* section : SectionSaveOrder(tables))
                for (const KeyDef* d : SaveOrder(*section)) {
                    // Checked here and not in SaveOrder, so that a row that isn't written can
                    // still mark the place of another.
                    if (d->flags & NotWrittenFlag)
                        continue;
                    if ((d->flags & WriteIfShowOptionsFlag) && !ShowOptions)
                        continue;
                    // A secret that could not be protected does not stop the loop: its key is
                    // noted and the remaining rows are written as usual.
                    if (!SaveKey(*this, section->name, *d))
                        unprotected.push_back(u'[' + section->name + QStringLiteral("] ") + d->key);
                }
            RunColourFontSaveHook();
        },
        &refused);
    // Cleared as soon as the file is written, even if single keys were left out, since the upgrade
    // was part of that same edit. After a failed write it stays set, so the next Load or Save
    // deals with the upgrade again.
    if (written)
        m_upgradeNotWritten = false;
    // The program log lives in the data folder too, so the lines also go to the console. errno
    // stays the write's, for a caller that tells the user.
    if (!written) {
        // Taken before anything else is called, because building and logging the message may
        // change errno.
        const int error = errno;
        const QString text = SettingsNotSavedText(GetIniPath(), error);
        // The text is passed as an argument and not as the format, so a percent sign in the file's
        // path is printed and not read as a placeholder.
        WriteLog(QStringLiteral("%s"), text);
        qWarning("%s", qUtf8Printable(text));
        errno = error;
        return false;
    }
    // A line break would end the key's line in the file; a secret without its protected form
    // would lose the user's only copy: those keys keep their old text.
    if (!refused.isEmpty())
        LogKeysNotSaved(refused, QStringLiteral("its value holds a line break"));
    // The reason names the key file because a secret lands in this list only when Protect failed
    // for it.
    if (!unprotected.isEmpty())
        LogKeysNotSaved(unprotected, QStringLiteral("the secret key file %1 could not be read or made")
                                         .arg(ProgramSecretStore().GetKeyFilePath()));
    if (!refused.isEmpty() || !unprotected.isEmpty()) {
        // Set after the logging, which could overwrite it. The file has already been replaced at
        // this point, so false here means "saved, but not completely".
        errno = EINVAL;
        return false;
    }
    return true;
}
