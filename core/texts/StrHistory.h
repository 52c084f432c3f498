#pragma once

#include "core/StrSection.h"

// Section "History": the list of stored values and the question before deleting its entries.
// clang-format off
#define STR_HISTORY_TEXTS(X)                                 \
    X(DateTime, "Date/Time")                                 \
    X(Speed, "Speed")                                        \
    X(Alert, "Alarm")                                        \
    X(Value, "Value")                                        \
    X(Unit, "Unit")                                          \
    X(DeleteMsgCpt, "Delete item(s)")                        \
    X(DeleteMsgTxt, "Do you really want to delete item(s)?")
// clang-format on

class strHistory : public CStrSection {
public:
    strHistory();

    STR_HISTORY_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strHistory g_strHistory;
