/*
 * Builds the one "ExpImp" object, registering its texts during static initialization.
 */
#include "core/texts/StrExpImp.h"

strExpImp g_strExpImp;

strExpImp::strExpImp() : CStrSection(QStringLiteral("ExpImp")) {
    AddTexts();
}

void strExpImp::AddTexts() {
    STR_EXP_IMP_TEXTS(ORVEX_STR_ADD)
}
