#include "core/texts/StrLabel.h"

strLabel g_strLabel;

strLabel::strLabel() : CStrSection(QStringLiteral("Labels")) {
    AddTexts();
}

void strLabel::AddTexts() {
    STR_LABEL_TEXTS(ORVEX_STR_ADD)
}
