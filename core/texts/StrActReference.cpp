/*
 * Builds the global text object of the section "ActReference", filling it during construction.
 */
#include "core/texts/StrActReference.h"

strActReference g_strActReference;

strActReference::strActReference() : CStrSection(QStringLiteral("ActReference")) {
    AddTexts();
}

void strActReference::AddTexts() {
    STR_ACT_REFERENCE_TEXTS(ORVEX_STR_ADD)
}
