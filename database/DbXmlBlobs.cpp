/*
 * Ties the fields of the settings nodes to the element names and defaults of their stored XML.
 * Each constructor gives its node a class name and then runs its own DeclareItems, since the
 * fields declared there have no initialisers in the header. Protocol nests tabs and tabs nest
 * items through lists. Names are the stored format: renaming one leaves the value in texts already
 * saved unread.
 */
#include "database/DbXmlBlobs.h"

ProtocolItem::ProtocolItem() : XML_Node(QStringLiteral("ProtocolItem")) {
    ProtocolItem::DeclareItems();
}

void ProtocolItem::DeclareItems() {
    XmlAddDouble(*this, "x", x, 0.0);
    XmlAddDouble(*this, "y", y, 0.0);
    XmlAddDouble(*this, "w", w, 10.0);
    XmlAddDouble(*this, "h", h, 5.0);
    XmlAddInt(*this, "Type", Type, 0);
    XmlAddInt(*this, "Flags", Flags, 0);
    XmlAddText(*this, "text", text);
}

ProtocolTab::ProtocolTab() : XML_Node(QStringLiteral("ProtocolTab")) {
    ProtocolTab::DeclareItems();
}

void ProtocolTab::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddList(*this, "Items", Items);
    XmlAddInt(*this, "TabType", TabType, 2);
    XmlAddInt(*this, "ProtocolType", ProtocolType, 1);
    XmlAddInt(*this, "PagesNo", PagesNo, 1);
    XmlAddText(*this, "FilePath", FilePath);
}

Protocol::Protocol() : XML_Node(QStringLiteral("Protocol")) {
    Protocol::DeclareItems();
}

// m_Id and m_Name are left out on purpose: they come from the row.
void Protocol::DeclareItems() {
    XmlAddInt(*this, "bOpenOnStart", bOpenOnStart, 0);
    XmlAddList(*this, "Tabs", Tabs);
}

TreeFilterParams::TreeFilterParams() : XML_Node(QStringLiteral("TreeFilterParams")) {
    TreeFilterParams::DeclareItems();
}

void TreeFilterParams::DeclareItems() {
    XmlAddInt(*this, "bCaseSensitive", bCaseSensitive, 0);
    XmlAddInt(*this, "bKeepItem", bKeepItem, 0);
    XmlAddText(*this, "csFindNote", csFindNote);
    XmlAddText(*this, "csTreeItemText", csTreeItemText);
    XmlAddInt(*this, "nTreeRadio", nTreeRadio, 0);
    XmlAddText(*this, "csDataCellText", csDataCellText);
    XmlAddText(*this, "csDataCellType", csDataCellType);
    XmlAddInt(*this, "nDatacellSeveritySeverity", nDatacellSeveritySeverity, 0);
    XmlAddText(*this, "csRoute", csRoute);
}

XmlTItemId::XmlTItemId() : XML_Node(QStringLiteral("XmlTItemId")) {
    XmlTItemId::DeclareItems();
}

void XmlTItemId::DeclareItems() {
    XmlAddInt(*this, "IsBranch", IsBranch, 0);
    XmlAddInt(*this, "Id", Id, 0);
}

XmlItIdVec::XmlItIdVec() : XML_Node(QStringLiteral("XmlItIdVec")) {
    XmlItIdVec::DeclareItems();
}

void XmlItIdVec::DeclareItems() {
    XmlAddList(*this, "ItIdVec", ItIdVec);
    // A text without this element reads as -1, not as 0.
    XmlAddInt(*this, "_sort", _sort, -1);
}

DynParamXml::DynParamXml() : XML_Node(QStringLiteral("DynParamXml")) {
    DynParamXml::DeclareItems();
}

// WriteParamText and ReadWrittenParamText spell out these names in this order, and DynParams
// repeats the defaults, so a change here has to be made there too.
void DynParamXml::DeclareItems() {
    XmlAddDouble(*this, "zoom", zoom, 0.0);
    XmlAddDouble(*this, "redval", redval, -1.0);
    // Bit k is header flag k: flags 0 and 2 set give 1 + 4 = 5.
    XmlAddInt(*this, "flags", flags, 0);
}
