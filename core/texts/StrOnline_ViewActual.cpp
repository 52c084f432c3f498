/*
 * Constructs the global actual-value section and registers its list in the constructor body.
 */
#include "core/texts/StrOnline_ViewActual.h"

strOnline_ViewActual g_strOnline_ViewActual;

strOnline_ViewActual::strOnline_ViewActual() : CStrSection(QStringLiteral("Online_ViewActual")) {
    STRONLINE_VIEWACTUAL_TEXTS(ORVEX_STR_ADD)
}
