/*
 * Ties each field of a unit definition to a named XML item, so that the inherited text conversion
 * can fill and write them. The constructor declares the items, which must happen before a text is
 * read.
 */
#include "database/OnlineStruct.h"

#include "core/XmlItemVect.h"

OnlineStruct::OnlineStruct() : XML_Node(QStringLiteral("OnlineStruct")) {
    OnlineStruct::DeclareItems();
}

void OnlineStruct::DeclareItems() {
    XmlAddText(*this, "GUID", GUID);
    XmlAddText(*this, "Name", Name);
    XmlAddText(*this, "NetId", NetId);
    XmlAddText(*this, "Comment", Comment);
    XmlAddInt(*this, "Type", Type, 0);
    // The settings text of a unit type may span lines.
    TypeParams.clear();
    AddItem(QStringLiteral("TypeParams"), &TypeParams, 0, XmlStringToText, XmlTextToStringKeepingLineFeeds);
    XmlAddInt(*this, "Enable", Enable, 1);
    XmlAddInt(*this, "CurrentValuesAvailable", CurrentValuesAvailable, 1);
    XmlAddInt(*this, "RdpPort", RdpPort, 0);
}

int ReadOnlineUnitType(const QString& definitionXml) {
    OnlineStruct definition;
    // The result of the parsing is not needed: without a Type item the declared default 0 remains.
    definition.FromText(definitionXml);
    return definition.Type;
}
