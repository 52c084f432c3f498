/*
 * Ties a picture's name, width and height to XML items, with -1 as the default size.
 */
#include "model/cells/ImgInfoXml.h"

#include "core/XmlItemVect.h"

ImgInfoXml::ImgInfoXml() : XML_Node(QStringLiteral("ImgInfoXml")) {
    ImgInfoXml::DeclareItems();
}

void ImgInfoXml::DeclareItems() {
    XmlAddText(*this, "name", name);
    XmlAddInt(*this, "width", width, -1);
    XmlAddInt(*this, "height", height, -1);
}
