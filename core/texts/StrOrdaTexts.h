#pragma once

#include "core/StrSection.h"

// Section "strOrdaTexts": the order-range choices.
// clang-format off
#define STR_ORDA_TEXTS_TEXTS(X) \
    X(OrderOr12110, "1/2 1-10") \
    X(OrderOr110, "1-10")       \
    X(OrderOr1215, "1/2 1-5")   \
    X(OrderOr15, "1-5")
// clang-format on

class strOrdaTexts : public CStrSection {
public:
    strOrdaTexts();

    STR_ORDA_TEXTS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strOrdaTexts g_strOrdaTexts;
