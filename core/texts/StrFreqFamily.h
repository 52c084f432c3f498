#pragma once

#include "core/StrSection.h"

// Section "FreqFamily": the results of adding a peak to a harmonic frequency family.
// The text of each result code of the family check: 0 Msg_FamErr_Undef, 1 Msg_FamErr_OK,
// 2 Msg_FamErr_NoPeak, 3 Msg_FamErr_UNoisTh, 4 Msg_FamErr_AlrdExs.
// clang-format off
#define STR_FREQ_FAMILY_TEXTS(X)                                        \
    X(Msg_FamErr_OK, "Everything is alright")                           \
    X(Msg_FamErr_Undef, "Undefined error")                              \
    X(Msg_FamErr_NoPeak, "Peak is not on specified frequency")          \
    X(Msg_FamErr_UNoisTh, "Peak amplitude is under noise threshold")    \
    X(Msg_FamErr_AlrdExs, "Peak is already included in another family")
// clang-format on

class strFreqFamily : public CStrSection {
public:
    strFreqFamily();

    STR_FREQ_FAMILY_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strFreqFamily g_strFreqFamily;
