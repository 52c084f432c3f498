#include "core/texts/StrInstr.h"

strInstr g_strInstr;

strInstr::strInstr() : CStrSection(QStringLiteral("Instr")) {
    STRINSTR_TEXTS(ORVEX_STR_ADD)
}
