#pragma once

// The stored form of a cell subtype (a reading template, column XmlParams of Tbl_SubTypes)
// and the renewal of its guids. Applying one to a cell is CDataCell::ApplySubtype.
#include "core/XmlItemVect.h"

#include <cstdint>

class BandsXml;
class LimPackVect;
class XmlLoop;
class XmlRelay;

// The route and interval settings of a subtype; each item is a column of the cell's row.
class XmlRoutePar : public XML_Node {
public:
    XmlRoutePar();
    void DeclareItems() override;

    int32_t ToRoute;
    int32_t IntType; // the interval type
    int32_t IntSize; // the interval
    int32_t Entry;   // the route entry
};

class XmlSubtypePar : public XML_Node {
public:
    XmlSubtypePar();
    void DeclareItems() override;

    LimPackVect* LimitPacks = nullptr; // owned, never null
    BandsXml* Bands = nullptr;         // owned, never null
    XmlRoutePar* Route = nullptr;      // owned, never null
    int32_t UseInOnline;
    XmlLoop* Loops = nullptr;   // owned, never null
    XmlRelay* Relays = nullptr; // owned, never null
};

// New guids on every pack and band of the set; a pack bound to a band of the set follows its
// band's new guid, one bound elsewhere keeps its bandGuid. False only for a null set.
bool RenewSubtypeGuids(XmlSubtypePar* set);
