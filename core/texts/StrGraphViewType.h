#pragma once

#include "core/StrSection.h"

// Section "GraphViewType": the view types that graph windows offer.
// clang-format off
#define STR_GRAPH_VIEW_TYPE_TEXTS(X)                              \
    X(Amplitude, "Amplitude")                                     \
    X(Phase, "Phase")                                             \
    X(AmplitudePhase, "Amplitude + Phase")                        \
    X(AmplitudeTrend, "Amplitude + Trend")                        \
    X(AmplitudePhaseTrend, "Amplitude + Phase Trend")             \
    X(AmplitudeTrendAmplSpd, "Amplitude + Trend (Ampl. / Speed)") \
    X(AmplitudeStacked, "Amplitude Stacked")                      \
    X(AmplitudeSpectrum, "Amplitude + Spectrum")                  \
    X(AmplitudeCircular, "Amplitude + Circular")                  \
    X(Waterfall, "Waterfall")                                     \
    X(Circular, "Circular")                                       \
    X(Spectrograph, "Spectrograph")                               \
    X(SignalA, "Time A")                                          \
    X(SignalB, "Time B")                                          \
    X(SignalAB, "A B")                                            \
    X(SignalX, "Time X")                                          \
    X(SignalY, "Time Y")                                          \
    X(Orbit, "Orbit")                                             \
    X(OrbitAB, "Orbit A B")                                       \
    X(AmpPhsSpd_Time, "Amplitude Phase Speed / Time")             \
    X(AmpPhs_Time, "Amplitude Phase / Time")                      \
    X(AmpPhs_Speed, "Amplitude Phase / Speed")                    \
    X(Amp_Speed, "Amplitude / Speed")                             \
    X(Polar, "Polar")                                             \
    X(Nyquist, "Nyquist")                                         \
    X(Ampl_Polar, "Amplitude + Polar")                            \
    X(PhsDiffAmplFracCoher, "ΦB-ΦA; B/A; Coherence")              \
    X(FrespAmplPhaseCoh, "Amplitude Phase Coherence")             \
    X(Delvan, "Delvan")                                           \
    X(Delvan_Trend, "Delvan + Trend")                             \
    X(Dependency, "Y Unit Relation")                              \
    X(Trend, "Trend")                                             \
    X(FilteredOrbit, "Filtered Orbit")                            \
    X(LevelShock, "Level + Shock Factor")                         \
    X(Overlay, "Overlay")                                         \
    X(Thermo, "Thermo")                                           \
    X(Photo, "Photo")                                             \
    X(ThermoPlusPhoto, "Thermo + Photo")
// clang-format on

class strGraphViewType : public CStrSection {
public:
    strGraphViewType();

    STR_GRAPH_VIEW_TYPE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strGraphViewType g_strGraphViewType;
