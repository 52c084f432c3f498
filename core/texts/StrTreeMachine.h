#pragma once

#include "core/StrSection.h"

// "TreeMachine": texts of the machine page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_MACHINE_TEXTS(X) \
    X(Manufacturer, "Manufacturer") \
    X(Description, "Description") \
    X(Model, "Model") \
    X(SerialNumber, "Serial Number") \
    X(IsoFoundation, "Foundation") \
    X(RatedPower, "Power") \
    X(RatedSpeed, "Speed") \
    X(Frequency, "Frequency") \
    X(PoweredByVFD, "Powered by VFD")
// clang-format on

class strTreeMachine : public CStrSection {
public:
    strTreeMachine();

    STR_TREE_MACHINE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeMachine g_strTreeMachine;
