#include "core/texts/StrReference.h"

strReference g_strReference;

strReference::strReference() : CStrSection(QStringLiteral("Reference")) {
    AddTexts();
}

void strReference::AddTexts() {
    STR_REFERENCE_TEXTS(ORVEX_STR_ADD)
}
