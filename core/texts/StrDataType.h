/*
 * Supplies the wording under which data-cell types are shown, taken from one list that the class
 * body expands into members and AddTexts into section entries. Two further names bypass the list
 * and are plain members with a text of their own, so they are read like the others but are not
 * added to the section. A language file can therefore reach the listed names and not those two.
 * The list carries no type numbers, so the position of a row must not be used as one.
 */
#pragma once

#include "core/StrSection.h"

// "DataType": the long and the short display names of the data-cell types, row by row
// (a type's long name, then its short name; type 25 has one name for both).
#define STR_DATA_TYPE_TEXTS(X)                                                                               \
    X(Undef, "<Undefined>")                                                                                  \
    X(ShortUndef, "<Undef>")                                                                                 \
    X(Unknown, "<Unknown>")                                                                                  \
    X(Wideband, "Overall")                                                                                   \
    X(ShortWideband, "Ovr")                                                                                  \
    X(Env_Wideband, "Demod-Overall")                                                                         \
    X(ShortEnv_Wideband, "Dmd-Ovr")                                                                          \
    X(Manual, "Manual")                                                                                      \
    X(ShortManual, "Man")                                                                                    \
    X(DC, "DC")                                                                                              \
    X(ShortDC, "DC")                                                                                         \
    X(Speed, "Speed")                                                                                        \
    X(ShortSpeed, "Speed")                                                                                   \
    X(SpeedProc, "Speed Proc")                                                                               \
    X(ShortSpeedProc, "Speed Proc")                                                                          \
    X(Spec, "Spectrum")                                                                                      \
    X(ShortSpec, "Spec")                                                                                     \
    X(Full_Spec, "Full Spectrum")                                                                            \
    X(ShortFull_Spec, "Full Spec")                                                                           \
    X(Env_Spec, "Demod-Spectrum")                                                                            \
    X(ShortEnv_Spec, "Dmd-Spec")                                                                             \
    X(Time, "Time")                                                                                          \
    X(ShortTime, "Time")                                                                                     \
    X(Env_Time, "Demod-Time")                                                                                \
    X(ShortEnv_Time, "Dmd-Time")                                                                             \
    X(Orbit, "Orbit")                                                                                        \
    X(ShortOrbit, "Orbit")                                                                                   \
    X(Order, "Orders")                                                                                       \
    X(ShortOrder, "Ord")                                                                                     \
    X(Centerline, "Center Line")                                                                             \
    X(ShortCenterline, "CL")                                                                                 \
    X(APS, "Amplitude+Phase")                                                                                \
    X(ShortAPS, "A+P")                                                                                       \
    X(Vornic, "Vornic")                                                                                      \
    X(ShortVornic, "Vornic")                                                                                 \
    X(SMAX, "Smax")                                                                                          \
    X(ShortSMAX, "Smax")                                                                                     \
    X(SMAXComplex, "Complex Smax")                                                                           \
    X(ShortSMAXComplex, "Cplx Smax")                                                                         \
    X(Record, "Record")                                                                                      \
    X(ShortRecord, "Rec")                                                                                    \
    X(PhaseShift, "Phase Shift")                                                                             \
    X(ShortPhaseShift, "PShift")                                                                             \
    X(Image, "Image")                                                                                        \
    X(ShortImage, "Img")                                                                                     \
    X(IRImage, "IRImage")                                                                                    \
    X(ShortIRImage, "IRImg")                                                                                 \
    X(BinaryInput, "Binary Input")                                                                           \
    X(ShortBinaryInput, "BInput")                                                                            \
    X(Balancing, "Balancing")                                                                                \
    X(ShortBalancing, "Bal")                                                                                 \
    X(FResp, "FRF")                                                                                          \
    X(ShortFResp, "FRF")                                                                                     \
    X(Delvan, "Delvan")                                                                                      \
    X(ShortDelvan, "Delvan")                                                                                 \
    X(IRTemp, "IRTemperature")                                                                               \
    X(ShortIRTemp, "IRTemp")                                                                                 \
    X(Txt, "Txt")                                                                                            \
    X(Ultrasound, "Ultrasound")                                                                              \
    X(ShortUltrasound, "US")                                                                                 \
    X(FO, "Filtered Orbit")                                                                                  \
    X(ShortFO, "FO")                                                                                         \
    X(Eccentricity, "Eccentricity")                                                                          \
    X(ShortEccentricity, "Ecc")                                                                              \
    X(Eccentricity_Ostrel, "Eccentricity_Ostrel")                                                            \
    X(ShortEccentricity_Ostrel, "Ecc_Ostrel")                                                                \
    X(OrderSpec, "Order Spectrum")                                                                           \
    X(ShortOrderSpec, "OrdSpec")                                                                             \
    X(OctaveSpec, "Octave Spectrum")                                                                         \
    X(ShortOctaveSpec, "OctSpec")                                                                            \
    X(File, "File")                                                                                          \
    X(ShortFile, "File")                                                                                     \
    X(SoundLevel, "Sound Level")                                                                             \
    X(ShortSoundLevel, "SndLvl")                                                                             \
    X(Density_Wideband, "Density Overall")                                                                   \
    X(ShortDensity_Wideband, "Dens Ovr")                                                                     \
    X(Density_EnvWideband, "Density Demod-Overall")                                                          \
    X(ShortDensity_EnvWideband, "Dens DmdOvr")                                                               \
    X(Density_Speed, "Density Speed")                                                                        \
    X(ShortDensity_Speed, "Dens Spd")                                                                        \
    X(Density_SMAX, "Density Smax")                                                                          \
    X(ShortDensity_SMAX, "Dens Smax")                                                                        \
    X(Density_DC, "Density DC")                                                                              \
    X(ShortDensity_DC, "Dens DC")                                                                            \
    X(MinMax_Spec, "MinMax Spectrum")                                                                        \
    X(ShortMinMax_Spec, "MMSpec")                                                                            \
    X(MinMax_DemodSpec, "MinMax Demod Spectrum")                                                             \
    X(ShortMinMax_DemodSpec, "MMDSpec")                                                                      \
    X(MinMax_OrderSpec, "MinMax Order Spectrum")                                                             \
    X(ShortMinMax_OrderSpec, "MMOSpec")                                                                      \
    X(MinMax_Orders, "MinMax Orders")                                                                        \
    X(ShortMinMax_Orders, "MMOrd")                                                                           \
    X(VornicESpec, "Vornic Demod Spectrum")                                                                  \
    X(ShortVornicESpec, "VornicDSpec")                                                                       \
    X(VornicETime, "Vornic Demod Time")                                                                      \
    X(ShortVornicETime, "VornicDTime")                                                                       \
    X(Cepstrum, "Cepstrum")                                                                                  \
    X(ShortCepstrum, "Ceps")                                                                                 \
    X(VFDBearing, "VFD Bearing")                                                                             \
    X(ShortVFDBearing, "VFDB")

// A member name is not the text on screen. Wideband shows Overall with the short form Ovr, and the
// Env_ names show Demod: Env_Spec gives Demod-Spectrum and Dmd-Spec. Texts also repeat, since DC,
// Speed, Time and Orbit read the same in both forms, and a language file can replace them. Code
// should therefore choose the member from the type and not work back from a shown text to a type.
class strDataType : public CStrSection {
public:
    // The base section receives its name first, then the members are constructed, including the
    // two with initialisers below, and only then does the body call AddTexts. The add step depends
    // on this order, because it works on members that must already exist. AddTexts is meant to run
    // once per object; a second call would run every add again.
    strDataType();

    // The short form is the long form's member name with Short in front, so Cepstrum goes with
    // ShortCepstrum. Unknown and Txt are the exceptions: each has a single entry, so there is no
    // ShortUnknown or ShortTxt to refer to. A new type needs its lines next to each other in the
    // list, under names not used before, since a repeated name would declare the same member
    // twice. The list shapes the class layout, so after a change every source file that includes
    // this header has to be recompiled.
    STR_DATA_TYPE_TEXTS(ORVEX_STR_MEMBER)

    // The names of type 49 are fixed: no entries, so no language file lists or replaces them.
    QString VFDBearing_Spec = QStringLiteral("VFDBearing_Spec");
    // The initialiser sets this text during construction, without help from AddTexts. If the name
    // is ever moved into the list, this line has to go, or the member would be declared twice.
    // Both strings are public and not const, so their wording stays fixed only as long as no other
    // code assigns to them.
    QString ShortVFDBearing_Spec = QStringLiteral("VFDBS");

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

// Defined in StrDataType.cpp and built during static initialisation, at a moment that the language
// leaves open relative to globals of other source files. Ordinary code that runs from main onwards
// can read the names, but the constructor of another global object cannot count on them being
// there yet. Use this object instead of creating a second strDataType, which would hold its own
// separate set of names.
extern strDataType g_strDataType;
