#pragma once

#include "core/StrSection.h"

// Section "ConfirmVal": the notes written when a value of a tree item or a data cell is confirmed or
// unconfirmed.
// clang-format off
#define STR_CONFIRM_VAL_TEXTS(X)                                          \
    X(InfoCpt, "Info")                                                    \
    X(NotesConfirmText, "Confirmed value %s")                             \
    X(NotesUnconfirmText, "Confirmation was removed")                     \
    X(DcNotesConfirmText, "Confirmed value %s in Data Cell %s")           \
    X(DcNotesUnconfirmText, "Confirmation was removed from Data Cell %s")
// clang-format on

class strConfirmVal : public CStrSection {
public:
    strConfirmVal();

    STR_CONFIRM_VAL_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strConfirmVal g_strConfirmVal;
