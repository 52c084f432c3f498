/*
 * Builds the global section by expanding the header's text list in its constructor.
 */
#include "core/texts/StrCloud.h"

strCloud g_strCloud;

strCloud::strCloud() : CStrSection(QStringLiteral("Cloud")) {
    STRCLOUD_TEXTS(ORVEX_STR_ADD)
}
