#pragma once

#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

// Settings the database keeps as XML texts in its own tables: tab templates, tree filters,
// named tree selections and the display parameters of dynamic records. A missing element
// keeps the item's default; a list stops reading at the first element of another class.

// One entry of a tab.
class ProtocolItem : public XML_Node {
public:
    ProtocolItem();
    void DeclareItems() override;

    double x;
    double y;
    double w; // 10.0
    double h; // 5.0
    int32_t Type;
    int32_t Flags;
    QString text;
};

// One tab of a template.
class ProtocolTab : public XML_Node {
public:
    ProtocolTab();
    void DeclareItems() override;

    QString Name;
    XML_ItemVect<ProtocolItem> Items;
    int32_t TabType;      // 2
    int32_t ProtocolType; // 1
    int32_t PagesNo;      // 1
    QString FilePath;
};

// A graph-tab template (column Params of Tbl_TabTempl). Id and name come from the row and
// are not part of the XML.
class Protocol : public XML_Node {
public:
    Protocol();
    void DeclareItems() override;

    int32_t bOpenOnStart;
    XML_ItemVect<ProtocolTab> Tabs;

    int32_t m_Id = 0; // 0 until stored
    QString m_Name;
};

// A saved filter of the database tree (column Params of Tbl_TreeFilter).
class TreeFilterParams : public XML_Node {
public:
    TreeFilterParams();
    void DeclareItems() override;

    int32_t bCaseSensitive;
    int32_t bKeepItem;
    QString csFindNote;
    QString csTreeItemText;
    int32_t nTreeRadio;
    QString csDataCellText;
    QString csDataCellType;
    int32_t nDatacellSeveritySeverity;
    QString csRoute;
};

// One tree item of a selection: a branch or a data cell by id.
class XmlTItemId : public XML_Node {
public:
    XmlTItemId();
    void DeclareItems() override;

    int32_t IsBranch;
    int32_t Id;
};

// A named selection of tree items (column XmlData of Tbl_TreeSel).
class XmlItIdVec : public XML_Node {
public:
    XmlItIdVec();
    void DeclareItems() override;

    XML_ItemVect<XmlTItemId> ItIdVec;
    int32_t _sort; // -1: none
};

// Display parameters of one dynamic record (column XmlParams of the dynamic tables).
class DynParamXml : public XML_Node {
public:
    DynParamXml();
    void DeclareItems() override;

    double zoom;
    double redval; // -1.0
    int32_t flags;
};
