/*
 * Constructs the global service-link section and registers its texts in place.
 */
#include "core/texts/StrOrvexMdCom.h"

strOrvexMdCom g_strOrvexMdCom;

strOrvexMdCom::strOrvexMdCom() : CStrSection(QStringLiteral("OrvexKxCom")) {
    STRORVEXMDCOM_TEXTS(ORVEX_STR_ADD)
}
