/*
 * Holds the table of measurement types and the ways to look them up. A row joins a class name, a
 * display text, kind and support, numeric codes, units, a function that sets up a data cell and a
 * preparation. FindK350MeasType searches the rows by class name, AllK350MeasTypes lists them in
 * table order, and K350PoolTypes picks those of one instrument type through Rows. The results are
 * pointers into the constant table, so they stay valid and two of them can be compared to tell
 * whether they mean the same type.
 */
#include "instruments/k350/K350MeasTypes.h"

#include "model/cells/DataCell.h"

#include <cstring>

using namespace k220;

namespace {

using S = strK350Text;
// Stands where a row has no unit. The second unit is filled only in the five spectrum rows, and
// the Delvan row has neither.
constexpr PhysicalUnit kNoUnit = PhysicalUnit{};
constexpr K350Kind St = K350Kind::Static;
constexpr K350Kind Sp = K350Kind::Spectrum;
constexpr K350Kind Ti = K350Kind::Time;
constexpr K350Kind De = K350Kind::Delvan;
constexpr K350Support All = K350Support::All;
constexpr K350Support T1 = K350Support::K350Only;
// Used by the two speed rows, which are still in the table and in the pool of type 1.
constexpr K350Support Never = K350Support::Never;
constexpr K350Preparation Plain = K350Preparation::None;

// The cell set-ups, in the order the settings are applied.
void Wideband(CDataCell* c, float min, float max, int32_t detect) {
    // The rows pass detect 1 for RMS, 2 for PEAK and 0P, and 3 for PP. The bands are 10 to 1000
    // for velocity, 500 to 16000 for acceleration and 2 to 100 for displacement and Prox.
    c->SetFreqMin(min);
    c->SetFreqMax(max);
    c->SetDetectType(detect);
}
void EnvWideband(CDataCell* c, int32_t detect) {
    // The Demod time and spectrum rows set this same envelope band in their own functions, so a
    // change here has to be repeated there to keep the four Demod rows alike.
    c->SetEnvFreqMin(500);
    c->SetEnvFreqMax(16000);
    c->SetEnvDetectType(detect);
}
void Spectrum(CDataCell* c, float range) {
    // With 800 lines the range fixes the line spacing: 16000 gives 20, 2500 gives 3.125 and 200
    // gives 0.25.
    c->SetBandRange(range);
    c->SetLines(800);
    c->SetFreqMin(0);
}
void TimeSignal(CDataCell* c, float max, float seconds) {
    // The highest frequency times the duration gives the periods covered: 16000 for 0.05 s and
    // 1000 for 0.8 s both make 800, while the Prox row's 1000 for 4 s makes 4000.
    c->SetFreqMin(0);
    c->SetFreqMax(max);
    c->SetDuration(seconds);
}

// The first flag is true in the four Demod rows, the second in the eight Prox rows. The number
// after the support value does not identify a row: Disp_RMS and Prox_RMS both have 4, and both
// Prox spectra have 19. The last three rows repeat the first three with another class name and 7
// in place of 0 as the fourth number. Five rows have a null set-up function, so it must be tested
// before a call.
const K350MeasType kTypes[] = {
    {"CK350StatMeas_Vel_RMS", &S::Vel_RMS, St, false, false, All, 0, 0, 1, 0, 1, 255, 1, UnitMmPerS, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 10, 1000, 1); }, Plain},
    {"CK350StatMeas_Vel_PEAK", &S::Vel_PEAK, St, false, false, All, 1, 0, 2, 0, 2, 255, 1, UnitMmPerS, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 10, 1000, 2); }, Plain},
    {"CK350StatMeas_Acc_RMS", &S::Acc_RMS, St, false, false, All, 2, 1, 1, 0, 1, 255, 3, UnitG, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 500, 16000, 1); }, Plain},
    {"CK350StatMeas_Acc_PEAK", &S::Acc_PEAK, St, false, false, T1, 3, 1, 2, 0, 2, 255, 3, UnitG, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 500, 16000, 2); }, Plain},
    {"CK350StatMeas_Disp_RMS", &S::Disp_RMS, St, false, false, T1, 4, 6, 1, 5, 1, 255, 7, UnitMicrometre, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 2, 100, 1); }, Plain},
    {"CK350StatMeas_Disp_0P", &S::Disp_0P, St, false, false, T1, 5, 6, 2, 5, 2, 255, 7, UnitMicrometre, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 2, 100, 2); }, Plain},
    {"CK350StatMeas_Disp_PP", &S::Disp_PP, St, false, false, T1, 6, 6, 4, 5, 3, 255, 7, UnitMicrometre, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 2, 100, 3); }, Plain},
    {"CK350StatMeas_Demod_RMS", &S::Demod_RMS, St, true, false, T1, 7, 5, 1, 3, 1, 3, 3, UnitG, kNoUnit, 2,
     [](CDataCell* c) { EnvWideband(c, 1); }, Plain},
    {"CK350StatMeas_Demod_PEAK", &S::Demod_PEAK, St, true, false, T1, 8, 5, 2, 3, 2, 3, 3, UnitG, kNoUnit, 2,
     [](CDataCell* c) { EnvWideband(c, 2); }, Plain},
    {"CK350TimeMeas_Acc_Time", &S::Acc_Time, Ti, false, false, T1, 13, 3, 0, 4, 0, 2, 3, UnitG, kNoUnit, 9,
     [](CDataCell* c) { TimeSignal(c, 16000, 0.05f); }, Plain},
    {"CK350SpecMeas_Vel_FFT", &S::Vel_FFT, Sp, false, false, T1, 11, 2, 0, 2, 0, 0, 1, UnitMmPerS, UnitG, 7,
     [](CDataCell* c) {
         // The same values as Spectrum with 1000, but the lower frequency is applied first instead
         // of last; calling Spectrum here would change that order. The line spacing is 1000 / 800
         // = 1.25.
         c->SetFreqMin(0);
         c->SetBandRange(1000);
         c->SetLines(800);
     },
     Plain},
    {"CK350SpecMeas_Acc_FFT", &S::Acc_FFT, Sp, false, false, T1, 14, 3, 0, 4, 0, 2, 3, UnitG, UnitG, 7,
     [](CDataCell* c) { Spectrum(c, 16000); }, Plain},
    {"CK350TimeMeas_Vel_Time", &S::Vel_Time, Ti, false, false, T1, 12, 2, 0, 2, 0, 0, 1, UnitMmPerS, kNoUnit, 9,
     [](CDataCell* c) { TimeSignal(c, 1000, 0.8f); }, K350Preparation::VelTime},
    {"CK350TimeMeas_Demod_Time", &S::Demod_Time, Ti, true, false, T1, 16, 4, 0, 3, 0, 3, 3, UnitG, kNoUnit, 10,
     [](CDataCell* c) {
         // Sets no ordinary frequency limits, unlike TimeSignal; only the envelope band and a
         // duration of 2 are given.
         c->SetEnvFreqMin(500);
         c->SetEnvFreqMax(16000);
         c->SetDuration(2);
     },
     Plain},
    {"CK350SpecMeas_Demod_FFT", &S::Demod_FFT, Sp, true, false, T1, 15, 4, 0, 3, 0, 3, 3, UnitG, UnitG, 8,
     [](CDataCell* c) {
         // A range of 400 over 800 lines gives a spacing of 0.5. Unlike Spectrum, this leaves the
         // lower frequency as the cell has it.
         c->SetBandRange(400);
         c->SetLines(800);
         c->SetEnvFreqMin(500);
         c->SetEnvFreqMax(16000);
     },
     Plain},
    {"CK350StatMeas_Temp", &S::Temp, St, false, false, All, 9, 7, 1, 7, 1, 7, 4, UnitCelsius, kNoUnit, 24, nullptr,
     Plain},
    {"CK350StatMeas_Speed", &S::Speed, St, false, false, Never, 10, 8, 1, 0, 1, 255, 6, UnitHz, kNoUnit, 6, nullptr,
     Plain},
    {"CK350DelvanMeas", &S::Delvan, De, false, false, T1, 20, 9, 0, 6, 0, 12, 0, kNoUnit, kNoUnit, 23, nullptr,
     Plain},
    {"CK350StatMeas_Prox_RMS", &S::Prox_RMS, St, false, true, T1, 4, 11, 1, 10, 1, 255, 7, UnitMicrometre, kNoUnit,
     1, [](CDataCell* c) { Wideband(c, 2, 100, 1); }, Plain},
    {"CK350StatMeas_Prox_0P", &S::Prox_0P, St, false, true, T1, 5, 11, 2, 10, 2, 255, 7, UnitMicrometre, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 2, 100, 2); }, Plain},
    {"CK350StatMeas_Prox_PP", &S::Prox_PP, St, false, true, T1, 6, 11, 4, 10, 3, 255, 7, UnitMicrometre, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 2, 100, 3); }, Plain},
    {"CK350StatMeas_Prox_VDC", &S::Prox_VDC, St, false, true, All, 17, 10, 1, 9, 1, 255, 17, UnitVolt, kNoUnit, 4,
     nullptr, Plain},
    {"CK350StatMeas_Prox_Speed", &S::Prox_Speed, St, false, true, Never, 10, 8, 1, 13, 1, 255, 6, UnitHz, kNoUnit,
     6, nullptr, Plain},
    {"CK350TimeMeas_Prox_Time_REV", &S::Prox_Time_REV, Ti, false, true, T1, 18, 13, 0, 13, 0, 4, 7,
     UnitMicrometre, kNoUnit, 9, [](CDataCell* c) { TimeSignal(c, 1000, 4); }, Plain},
    {"CK350SpecMeas_Prox_FFT_200", &S::Prox_FFT_200, Sp, false, true, T1, 19, 12, 0, 12, 0, 4, 7, UnitMicrometre,
     UnitMicrometre, 7, [](CDataCell* c) { Spectrum(c, 200); }, K350Preparation::ProxFft200},
    {"CK350SpecMeas_Prox_FFT_2k5", &S::Prox_FFT_2k5, Sp, false, true, T1, 19, 12, 0, 11, 0, 4, 7, UnitMicrometre,
     UnitMicrometre, 7, [](CDataCell* c) { Spectrum(c, 2500); }, K350Preparation::ProxFft2k5},
    {"CK350StatMeas_Vel_RMS_Sloam", &S::Vel_RMS, St, false, false, All, 0, 0, 1, 7, 1, 255, 1, UnitMmPerS, kNoUnit,
     1, [](CDataCell* c) { Wideband(c, 10, 1000, 1); }, Plain},
    {"CK350StatMeas_Vel_PEAK_Sloam", &S::Vel_PEAK, St, false, false, All, 1, 0, 2, 7, 2, 255, 1, UnitMmPerS,
     kNoUnit, 1, [](CDataCell* c) { Wideband(c, 10, 1000, 2); }, Plain},
    {"CK350StatMeas_Acc_RMS_Sloam", &S::Acc_RMS, St, false, false, All, 2, 1, 1, 7, 1, 255, 3, UnitG, kNoUnit, 1,
     [](CDataCell* c) { Wideband(c, 500, 16000, 1); }, Plain},
};

// Keeps the order of the names. Each must match a class name in kTypes exactly, because an unknown
// one enters the list as a null pointer; renaming a row means renaming it in K350PoolTypes too.
std::vector<const K350MeasType*> Rows(std::initializer_list<const char*> names) {
    std::vector<const K350MeasType*> rows;
    for (const char* name : names)
        rows.push_back(FindK350MeasType(name));
    return rows;
}

} // namespace

// Compares the characters, including their case, and returns the first match, so class names must
// be unique. An unknown name gives null, which callers have to expect; className itself must not
// be null.
const K350MeasType* FindK350MeasType(const char* className) {
    for (const K350MeasType& type : kTypes)
        if (std::strcmp(type.className, className) == 0)
            return &type;
    return nullptr;
}

const std::vector<const K350MeasType*>& AllK350MeasTypes() {
    // Built once at the first call and then shared, so the reference handed out stays valid for
    // later callers.
    static const std::vector<const K350MeasType*> all = [] {
        std::vector<const K350MeasType*> rows;
        for (const K350MeasType& type : kTypes)
            rows.push_back(&type);
        return rows;
    }();
    return all;
}

// Only types 1 and 8 have a pool: 26 rows and 3 rows, together the 29 of the table. A new row in
// kTypes shows up in AllK350MeasTypes by itself, but in a pool only when its name is added here.
const std::vector<const K350MeasType*>& K350PoolTypes(int instrumentType) {
    static const std::vector<const K350MeasType*> k350 = Rows(
        {"CK350StatMeas_Vel_RMS", "CK350StatMeas_Vel_PEAK", "CK350StatMeas_Acc_RMS", "CK350StatMeas_Acc_PEAK",
         "CK350StatMeas_Disp_RMS", "CK350StatMeas_Disp_0P", "CK350StatMeas_Disp_PP", "CK350StatMeas_Demod_RMS",
         "CK350StatMeas_Demod_PEAK", "CK350TimeMeas_Acc_Time", "CK350SpecMeas_Vel_FFT", "CK350SpecMeas_Acc_FFT",
         "CK350TimeMeas_Vel_Time", "CK350TimeMeas_Demod_Time", "CK350SpecMeas_Demod_FFT", "CK350StatMeas_Temp",
         "CK350StatMeas_Speed", "CK350DelvanMeas", "CK350StatMeas_Prox_RMS", "CK350StatMeas_Prox_0P",
         "CK350StatMeas_Prox_PP", "CK350StatMeas_Prox_VDC", "CK350StatMeas_Prox_Speed", "CK350TimeMeas_Prox_Time_REV",
         "CK350SpecMeas_Prox_FFT_200", "CK350SpecMeas_Prox_FFT_2k5"});
    static const std::vector<const K350MeasType*> k360 =
        Rows({"CK350StatMeas_Vel_RMS_Sloam", "CK350StatMeas_Vel_PEAK_Sloam", "CK350StatMeas_Acc_RMS_Sloam"});
    // Static because the function returns a reference; for other instrument types callers get this
    // empty list and need no null test.
    static const std::vector<const K350MeasType*> none;
    return instrumentType == 1 ? k350 : instrumentType == 8 ? k360 : none;
}
