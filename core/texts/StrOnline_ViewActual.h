/*
 * Supplies the words shown in place of a value when a measurement has none to show, for example
 * while it is starting, waiting or in error. The macro list yields the members here and is
 * expanded again in the constructor, which registers them in list order.
 */
#pragma once

#include "core/StrSection.h"

// "Online_ViewActual": the texts of the actual-value view, in the order of the language file.
// clang-format off
#define STRONLINE_VIEWACTUAL_TEXTS(X)                                                                        \
    X(Initialization, "Initialization...")                                                                   \
    X(IcpError, "ICP Error")                                                                                 \
    X(Overload, "Overload")                                                                                  \
    X(HiSpeed, "Tacho")                                                                                      \
    X(Lospeed, "Tacho")                                                                                      \
    X(UnitNotConnected, "Unit not connected")                                                                \
    X(InvalidValue, "Invalid value")                                                                         \
    X(NoSpeedAPS, "No speed")                                                                                \
    X(NotAvailable, "Not measured yet")                                                                      \
    X(MemAllocError, "Memory allocation error")                                                              \
    X(ConditionNotMet, "Condition not met")                                                                  \
    X(MachineNotRunning, "Machine not running")                                                              \
    X(WaitingForTacho, "No trigger")                                                                         \
    X(WaitingForManualStart, "Waiting for manual start")                                                     \
    X(ControlCellError, "Control cell error")                                                                \
    X(InvalidSetup, "Invalid setup")                                                                         \
    X(MachineSpeedOutOfBounds, "Machine speed out of bounds")
// clang-format on

class strOnline_ViewActual : public CStrSection {
public:
    // The constructor expands the list itself, without a separate AddTexts() step.
    strOnline_ViewActual();

    // Several states also exist in the "Online" section under an Err_ prefix, with wording of
    // their own: "Condition not met" here is "ConditionNotMet" there. The members are independent,
    // so a change to one section has to be repeated in the other if both should agree.
    STRONLINE_VIEWACTUAL_TEXTS(ORVEX_STR_MEMBER)
};

extern strOnline_ViewActual g_strOnline_ViewActual;
