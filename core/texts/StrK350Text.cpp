#include "core/texts/StrK350Text.h"

strK350Text g_strK350Text;

strK350Text::strK350Text() : CStrSection(QStringLiteral("K350")) {
    STRK350TEXT_TEXTS(ORVEX_STR_ADD)
}
