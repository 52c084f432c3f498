#include "core/texts/StrGraphViewType.h"

strGraphViewType g_strGraphViewType;

strGraphViewType::strGraphViewType() : CStrSection(QStringLiteral("GraphViewType")) {
    AddTexts();
}

void strGraphViewType::AddTexts() {
    STR_GRAPH_VIEW_TYPE_TEXTS(ORVEX_STR_ADD)
}
