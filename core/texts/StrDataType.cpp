/*
 * Creates the one DataType section object and fills it from the header's list.
 */
#include "core/texts/StrDataType.h"

strDataType g_strDataType;

strDataType::strDataType() : CStrSection(QStringLiteral("DataType")) {
    AddTexts();
}

void strDataType::AddTexts() {
    STR_DATA_TYPE_TEXTS(ORVEX_STR_ADD)
}
