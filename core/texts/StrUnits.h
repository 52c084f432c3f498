/*
 * Declares the section from one macro list, which supplies both the class members and the entries
 * that AddTexts adds, so the two cannot drift apart.
 */
#pragma once

#include "core/StrSection.h"

// Section "Units": the names of quantities and units for unit choices and axis titles.
// clang-format off
#define STR_UNITS_TEXTS(X)                       \
    X(Order, "Order")                            \
    X(Time, "Time")                              \
    X(Speed, "Speed")                            \
    X(SpeedShort, "Speed")                       \
    X(Frequency, "Frequency")                    \
    X(Acceleration, "Acceleration")              \
    X(Velocity, "Velocity")                      \
    X(Displacem, "Displacement")                 \
    X(Current, "Current")                        \
    X(Voltage, "Voltage")                        \
    X(Power, "Power")                            \
    X(Press, "Pressure")                         \
    X(Temp, "Temperature")                       \
    X(LinearSpeed, "Linear Speed")               \
    X(LinearSpeedShort, "LS")                    \
    X(Percent, "Percent")                        \
    X(xOrd, "x Speed")                           \
    X(UserUnit, "User Unit")                     \
    X(useFromGlobal, "< Use from global - %s >") \
    X(UserUnitCpt, "Enter User Unit")
// clang-format on

class strUnits : public CStrSection {
public:
    strUnits();

    // Speed and SpeedShort have the same English text but stay separate entries, as LinearSpeed
    // and LinearSpeedShort do with different ones. The text of useFromGlobal holds a %s, so it has
    // to be formatted with one argument before it is shown.
    STR_UNITS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strUnits g_strUnits;
