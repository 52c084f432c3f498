#pragma once

#include "core/StrSection.h"

// Texts of the section "ActReference": key and built-in text, in the order of the language file.
#define STR_ACT_REFERENCE_TEXTS(X)                                                                           \
    X(NoDeleteRef,                                                                                           \
      "Following tree item(s) have reference to deleting item(s). Therefore cannot be deleted.")             \
    X(ItAHasRefToItB, "%s has reference to %s")

// "ActReference": tree items that cannot be deleted because others refer to them.
class strActReference : public CStrSection {
public:
    strActReference();

    STR_ACT_REFERENCE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strActReference g_strActReference;
