/*
 * Registers the protocol page texts under a section name that ends with a space.
 */
#include "core/texts/StrTreeProtocol.h"

strTreeProtocol g_strTreeProtocol;

strTreeProtocol::strTreeProtocol() : CStrSection(QStringLiteral("strTreePage ")) {
    AddTexts();
}

void strTreeProtocol::AddTexts() {
    STR_TREE_PROTOCOL_TEXTS(ORVEX_STR_ADD)
}
