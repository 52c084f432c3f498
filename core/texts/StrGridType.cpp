#include "core/texts/StrGridType.h"

strGridType g_strGridType;

strGridType::strGridType() : CStrSection(QStringLiteral("GridType")) {
    AddTexts();
}

void strGridType::AddTexts() {
    STR_GRID_TYPE_TEXTS(ORVEX_STR_ADD)
}
