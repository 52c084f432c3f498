#pragma once

#include "core/StrSection.h"

// "InstrumentType": the names of the instruments and online systems a reading comes from.
#define STR_INSTR_TYPE_TEXTS(X, FIXED)                                                                       \
    X(K350_M, "K350 M")                                                                                      \
    X(K360, "K360")                                                                                          \
    X(K220, "K220 Zemo4 Pro")                                                                                \
    X(K210_OLD, "K210_OLD")                                                                                  \
    X(K120, "K120")                                                                                          \
    X(T400, "T400")                                                                                          \
    X(K210_NEW, "K210 Zemo3 Pro")                                                                            \
    X(T500, "T516")                                                                                          \
    X(T600, "T600")                                                                                          \
    X(OPCUA_Ostrel, "OPCUA_Ostrel")                                                                          \
    X(OPCDA_DAZ6000, "OPCDA_DAZ6000")                                                                        \
    X(OPCDA_GENERIC, "OPCDA_GENERIC")                                                                        \
    X(OPCUA_GENERIC, "OPCUA_GENERIC")                                                                        \
    X(Zemo5, "Zemo5")                                                                                        \
    FIXED(DIF, "DIF")                                                                                        \
    X(VirtualUnit, "Virtual Unit")                                                                           \
    X(CTC, "CTC")                                                                                            \
    X(Nimbet, "Nimbet")

// Code 12's name is fixed: it is set as its member is built and is no entry, so no
// language file lists or replaces it.
#define STR_INSTR_TYPE_FIXED_MEMBER(key, text) QString key = QStringLiteral(text);
#define STR_INSTR_TYPE_NO_ADD(key, text)

class strInstrType : public CStrSection {
public:
    strInstrType();

    STR_INSTR_TYPE_TEXTS(ORVEX_STR_MEMBER, STR_INSTR_TYPE_FIXED_MEMBER)

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

extern strInstrType g_strInstrType;
