#pragma once

#include "core/StrSection.h"

// Section "PageItems": the context menu of graph windows and of the boxes on report pages.
// clang-format off
#define STR_PAGE_ITEMS_TEXTS(X)      \
    X(Edit, "Edit")                  \
    X(Close, "Close")                \
    X(ActualTime, "Set Actual Time") \
    X(SetTime, "Set Time")           \
    X(Position, "Position")          \
    X(MoveToBack, "Move To Back")    \
    X(MoveBackward, "Move Backward") \
    X(MoveForward, "Move Forward")   \
    X(MoveToFront, "Move To Front")
// clang-format on

class strPageItems : public CStrSection {
public:
    strPageItems();

    STR_PAGE_ITEMS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strPageItems g_strPageItems;
