/*
 * Constructs the global properties section and registers its texts through AddTexts().
 */
#include "core/texts/StrProperties.h"

strProperties g_strProperties;

strProperties::strProperties() : CStrSection(QStringLiteral("Properties")) {
    AddTexts();
}

void strProperties::AddTexts() {
    STR_PROPERTIES_TEXTS(ORVEX_STR_ADD)
}
