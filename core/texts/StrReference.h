#pragma once

#include "core/StrSection.h"

// Section "Reference": the dialogs that set a reference spectrum or reference statistics.
// clang-format off
#define STR_REFERENCE_TEXTS(X)                                    \
    X(Tolerance, "Tolerance")                                     \
    X(Horizontal, "Horizontal")                                   \
    X(Vertical, "Vertical")                                       \
    X(SetRefer, "Set Reference")                                  \
    X(NoAgainSv, "Don't show again (next time use this setting)")
// clang-format on

class strReference : public CStrSection {
public:
    strReference();

    STR_REFERENCE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strReference g_strReference;
