#include "core/texts/StrHistory.h"

strHistory g_strHistory;

strHistory::strHistory() : CStrSection(QStringLiteral("History")) {
    AddTexts();
}

void strHistory::AddTexts() {
    STR_HISTORY_TEXTS(ORVEX_STR_ADD)
}
