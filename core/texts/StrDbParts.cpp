/*
 * Defines the shared section object and registers its texts while constructing it.
 */
#include "core/texts/StrDbParts.h"

strDbParts g_strDbParts;

strDbParts::strDbParts() : CStrSection(QStringLiteral("DbPartitioningDlg")) {
    STRDBPARTS_TEXTS(ORVEX_STR_ADD)
}
