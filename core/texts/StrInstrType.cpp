#include "core/texts/StrInstrType.h"

strInstrType g_strInstrType;

strInstrType::strInstrType() : CStrSection(QStringLiteral("InstrumentType")) {
    AddTexts();
}

void strInstrType::AddTexts() {
    STR_INSTR_TYPE_TEXTS(ORVEX_STR_ADD, STR_INSTR_TYPE_NO_ADD)
}
