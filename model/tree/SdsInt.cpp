/*
 * Registers one integer as an XML item; a given value is stored after that registration.
 */
#include "model/tree/SdsInt.h"

#include "core/XmlItemVect.h"

#include <climits>

SDS_INT::SDS_INT() : XML_Node(QStringLiteral("SDS_INT")) {
    SDS_INT::DeclareItems();
}

SDS_INT::SDS_INT(int32_t value) : SDS_INT() {
    iVal = value;
}

void SDS_INT::DeclareItems() {
    XmlAddInt(*this, "iVal", iVal, INT_MAX);
}
