#include "core/texts/StrHTML_Protocol.h"

strHTML_Protocol g_strHTML_Protocol;

strHTML_Protocol::strHTML_Protocol() : CStrSection(QStringLiteral("HTML_Protocol")) {
    STRHTML_PROTOCOL_TEXTS(ORVEX_STR_ADD)
}
