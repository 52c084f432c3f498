/*
 * Declares a section whose members and registration both come from one macro list, so a new text
 * is one new entry. The constructor names the section, then AddTexts() registers the members.
 */
#pragma once

#include "core/StrSection.h"

// Section "Delvan": the categories, result columns and cells of the fault-source analysis.
// clang-format off
#define STR_DELVAN_TEXTS(X)                  \
    X(Machine, "Machine")                    \
    X(Bearing, "Bearing")                    \
    X(Unbalance, "Unbalance")                \
    X(Looseness, "Looseness")                \
    X(Misalignment, "Misalignment")          \
    X(Other, "Other")                        \
    X(FaultType, "Failure")                  \
    X(FaultValue, "Severity")                \
    X(FaultValOver, "Severity limit")        \
    X(FaultColor, "Color")                   \
    X(DelvanCells, "Delvan Data Cells")      \
    X(DelvanCell, "Delvan Data Cell")        \
    X(DelvanSeverities, "Delvan Severities")
// clang-format on

class strDelvan : public CStrSection {
public:
    strDelvan();

    // Names and texts can differ: FaultType reads "Failure" and FaultValue reads "Severity". Code
    // goes by the name.
    STR_DELVAN_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strDelvan g_strDelvan;
