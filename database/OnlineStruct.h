#pragma once

#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

// The stored definition of one online unit (a Params text of Tbl_OnlineUnits). Items missing
// from a text keep their defaults; a text that is no definition leaves Type 0.
class OnlineStruct : public XML_Node {
public:
    OnlineStruct();
    void DeclareItems() override;

    QString GUID; // without braces
    QString Name;
    QString NetId; // empty: the unit uses its Name
    QString Comment;
    int32_t Type;       // one of OnlineUnitType; 0 and 3 make no unit
    QString TypeParams; // the unit's own parameter text
    int32_t Enable;
    int32_t CurrentValuesAvailable;
    int32_t RdpPort;
};

// The Type of a definition text, 0 for a text that is none.
int ReadOnlineUnitType(const QString& definitionXml);
