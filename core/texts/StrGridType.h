#pragma once

#include "core/StrSection.h"

// Section "GridType": the grid lines a graph draws.
// clang-format off
#define STR_GRID_TYPE_TEXTS(X)          \
    X(Comlete, "Horizontal + Vertical") \
    X(Horizontal, "Horizontal")         \
    X(Vertical, "Vertical")             \
    X(None, "None")
// clang-format on

class strGridType : public CStrSection {
public:
    strGridType();

    STR_GRID_TYPE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strGridType g_strGridType;
