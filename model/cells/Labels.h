#pragma once

#include "core/XmlItemVect.h"
#include "core/k220/PhysicalUnit.h"

#include <cstdint>

// One label the user placed on a graph: a text box and a link to a point of one line.
class Label : public XML_Node {
public:
    Label();
    void DeclareItems() override;

    QString guid;
    int32_t graphType;
    int32_t isBranch;
    int32_t itemId;   // -1 none
    int32_t recordId; // -1 none
    int32_t type;     // 1: placed by the user
    int32_t displayPart;
    QString text;
    double text_posX;
    double text_posY;
    double link_posX;
    double link_posY;
    int32_t axeXUnit;
    k220::PhysicalUnit _unitX;
    k220::PhysicalUnit unitY;
    double value;
};

// The labels of a record or a cell; the list owns them.
class Labels : public XML_Node {
public:
    Labels();
    ~Labels() override;
    void DeclareItems() override;

    XML_ItemVect<Label> vLabels;
};

// Reads "vLabels" under the list's lock: a foreign element ends the list.
void ReadLabelList(QStringView text, void* member, uint32_t size);
