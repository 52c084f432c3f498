#pragma once

#include "core/StrSection.h"

// "K350": the texts of the K350 route collector and the names of its measurement types, in the order of the
// language file.
// clang-format off
#define STRK350TEXT_TEXTS(X)                                                                                 \
    X(K350, "K350-M")                                                                                        \
    X(PointFmt, "Point_%d")                                                                                  \
    X(SelectMem, "Select mem file")                                                                          \
    X(Reading_Route, "Reading Route Info")                                                                   \
    X(Reading_Data, "Reading data")                                                                          \
    X(Deletingdata, "Deleting data")                                                                         \
    X(Deletingroute, "Deleting route")                                                                       \
    X(Sendingroute, "Sending route")                                                                         \
    X(Connecting, "Connecting...")                                                                           \
    X(StartingCommunication, "Starting communication...")                                                    \
    X(ReadingVersion, "Reading version...")                                                                  \
    X(Connected, "Connected")                                                                                \
    X(NotConnected, "..not found on USB")                                                                    \
    X(NotRunning, "..not running")                                                                           \
    X(EmptyRoute, "Route is empty")                                                                          \
    X(FullRouteMemFmt, "Route exceeds Corrin memory reserved for route (%d/%d bytes)")                       \
    X(FullDataMemFmt, "Measuring all data in this route will probably exceed Corrin memory size (%s%%)\r\nContinue?") \
    X(RouteFileCreatedFmt, "Tessaly file '%s' was created")                                                  \
    X(Vel_RMS, "Vel_RMS")                                                                                    \
    X(Vel_PEAK, "Vel_PEAK")                                                                                  \
    X(Acc_RMS, "Acc_RMS")                                                                                    \
    X(Acc_PEAK, "Acc_PEAK")                                                                                  \
    X(Temp, "Temp")                                                                                          \
    X(Disp_RMS, "Disp_RMS")                                                                                  \
    X(Disp_0P, "Disp_0P")                                                                                    \
    X(Disp_PP, "Disp_PP")                                                                                    \
    X(Demod_RMS, "Demod_RMS")                                                                                \
    X(Demod_PEAK, "Demod_PEAK")                                                                              \
    X(Acc_FFT, "Acc_FFT")                                                                                    \
    X(Vel_FFT, "Vel_FFT")                                                                                    \
    X(Acc_Time, "Acc_Time")                                                                                  \
    X(Vel_Time, "Vel_Time")                                                                                  \
    X(Demod_Time, "Demod_Time")                                                                              \
    X(Demod_FFT, "Demod_FFT")                                                                                \
    X(Speed, "Speed")                                                                                        \
    X(Delvan, "Delvan")                                                                                      \
    X(Prox_RMS, "Prox_RMS")                                                                                  \
    X(Prox_0P, "Prox_0P")                                                                                    \
    X(Prox_PP, "Prox_PP")                                                                                    \
    X(Prox_VDC, "Gap_VDC")                                                                                   \
    X(Prox_Speed, "Prox_Speed")                                                                              \
    X(Prox_Time_200, "Prox_Time_200")                                                                        \
    X(Prox_Time_2k5, "Prox_Time_2k5")                                                                        \
    X(Prox_Time_REV, "Prox_Time_REV")                                                                        \
    X(Prox_FFT_200, "Prox_FFT_200")                                                                          \
    X(Prox_FFT_2k5, "Prox_FFT_2k5")                                                                          \
    X(Prox_FFT_REV, "Prox_FFT_REV")                                                                          \
    X(FoundOnUsb, "..found on USB")
// clang-format on

class strK350Text : public CStrSection {
public:
    strK350Text();

    STRK350TEXT_TEXTS(ORVEX_STR_MEMBER)
};

extern strK350Text g_strK350Text;
