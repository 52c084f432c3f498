/*
 * Creates the one DataViewer section object and fills it from the header's list.
 */
#include "core/texts/StrDataViewer.h"

strDataViewer g_strDataViewer;

strDataViewer::strDataViewer() : CStrSection(QStringLiteral("DataViewer")) {
    AddTexts();
}

void strDataViewer::AddTexts() {
    STR_DATA_VIEWER_TEXTS(ORVEX_STR_ADD)
}
