#include "database/DbXmlBlobs.h"

namespace {

void AddInt(XML_Node& node, const char* name, int32_t& member, int32_t value) {
    member = value;
    node.AddItem(QString::fromLatin1(name), &member, 4, XmlIntToText, XmlTextToInt);
}

void AddDouble(XML_Node& node, const char* name, double& member, double value) {
    member = value;
    node.AddItem(QString::fromLatin1(name), &member, 8, XmlDoubleToText, XmlTextToDouble);
}

void AddText(XML_Node& node, const char* name, QString& member) {
    member.clear();
    node.AddItem(QString::fromLatin1(name), &member, 0, XmlStringToText, XmlTextToString);
}

template <class T> void AddList(XML_Node& node, const char* name, XML_ItemVect<T>& member) {
    member.RemoveAll();
    node.AddItem(QString::fromLatin1(name), &member, 0, XmlItemVectToText, XmlItemVectFromText<T>);
}

} // namespace

ProtocolItem::ProtocolItem() : XML_Node(QStringLiteral("ProtocolItem")) {
    ProtocolItem::DeclareItems();
}

void ProtocolItem::DeclareItems() {
    AddDouble(*this, "x", x, 0.0);
    AddDouble(*this, "y", y, 0.0);
    AddDouble(*this, "w", w, 10.0);
    AddDouble(*this, "h", h, 5.0);
    AddInt(*this, "Type", Type, 0);
    AddInt(*this, "Flags", Flags, 0);
    AddText(*this, "text", text);
}

ProtocolTab::ProtocolTab() : XML_Node(QStringLiteral("ProtocolTab")) {
    ProtocolTab::DeclareItems();
}

void ProtocolTab::DeclareItems() {
    AddText(*this, "Name", Name);
    AddList(*this, "Items", Items);
    AddInt(*this, "TabType", TabType, 2);
    AddInt(*this, "ProtocolType", ProtocolType, 1);
    AddInt(*this, "PagesNo", PagesNo, 1);
    AddText(*this, "FilePath", FilePath);
}

Protocol::Protocol() : XML_Node(QStringLiteral("Protocol")) {
    Protocol::DeclareItems();
}

void Protocol::DeclareItems() {
    AddInt(*this, "bOpenOnStart", bOpenOnStart, 0);
    AddList(*this, "Tabs", Tabs);
}

TreeFilterParams::TreeFilterParams() : XML_Node(QStringLiteral("TreeFilterParams")) {
    TreeFilterParams::DeclareItems();
}

void TreeFilterParams::DeclareItems() {
    AddInt(*this, "bCaseSensitive", bCaseSensitive, 0);
    AddInt(*this, "bKeepItem", bKeepItem, 0);
    AddText(*this, "csFindNote", csFindNote);
    AddText(*this, "csTreeItemText", csTreeItemText);
    AddInt(*this, "nTreeRadio", nTreeRadio, 0);
    AddText(*this, "csDataCellText", csDataCellText);
    AddText(*this, "csDataCellType", csDataCellType);
    AddInt(*this, "nDatacellSeveritySeverity", nDatacellSeveritySeverity, 0);
    AddText(*this, "csRoute", csRoute);
}

XmlTItemId::XmlTItemId() : XML_Node(QStringLiteral("XmlTItemId")) {
    XmlTItemId::DeclareItems();
}

void XmlTItemId::DeclareItems() {
    AddInt(*this, "IsBranch", IsBranch, 0);
    AddInt(*this, "Id", Id, 0);
}

XmlItIdVec::XmlItIdVec() : XML_Node(QStringLiteral("XmlItIdVec")) {
    XmlItIdVec::DeclareItems();
}

void XmlItIdVec::DeclareItems() {
    AddList(*this, "ItIdVec", ItIdVec);
    AddInt(*this, "_sort", _sort, -1);
}

DynParamXml::DynParamXml() : XML_Node(QStringLiteral("DynParamXml")) {
    DynParamXml::DeclareItems();
}

void DynParamXml::DeclareItems() {
    AddDouble(*this, "zoom", zoom, 0.0);
    AddDouble(*this, "redval", redval, -1.0);
    AddInt(*this, "flags", flags, 0);
}
