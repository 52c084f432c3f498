/*
 * Constructs the global start-up section and registers its texts through AddTexts().
 */
#include "core/texts/StrOnStartup.h"

strOnStartup g_strOnStartup;

strOnStartup::strOnStartup() : CStrSection(QStringLiteral("OnStartup")) {
    AddTexts();
}

void strOnStartup::AddTexts() {
    STR_ON_STARTUP_TEXTS(ORVEX_STR_ADD)
}
