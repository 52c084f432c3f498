/*
 * Creates the global "TreeAdditInfo" object, whose constructor adds the whole text list.
 */
#include "core/texts/StrAdditionalInfo.h"

strAdditionalInfo g_strAdditionalInfo;

strAdditionalInfo::strAdditionalInfo() : CStrSection(QStringLiteral("TreeAdditInfo")) {
    AddTexts();
}

void strAdditionalInfo::AddTexts() {
    STR_ADDITIONAL_INFO_TEXTS(ORVEX_STR_ADD)
}
