#pragma once

#include "core/XmlItemVect.h"
#include "core/XmlNode.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>

class CDataCell;
class GraphView;

// One cell of a graph window's parameters.
class SDSDCRec : public XML_Node {
public:
    SDSDCRec();
    void DeclareItems() override;

    int32_t DataCellId; // 0: no cell assigned
    int32_t DCType;
    double ActiveRecZ;
    QString DCName;
};

// The parameters of one graph window: its cells, the active one, copies of the cell's
// acquisition parameters, its display parameters and an alternative caption.
class GraphParams : public XML_Node {
public:
    GraphParams();
    ~GraphParams() override;
    void DeclareItems() override;

    // Appends a record of the cell under the list's lock, its other items at their defaults.
    void AddDataCellRecord(int32_t cellId, const QString& cellName, int32_t cellType);
    void AddCell(int32_t cellId, const QString& cellName, int32_t cellType) {
        AddDataCellRecord(cellId, cellName, cellType);
    }

    // The cell is the one the slot at the index names: with a single slot, of the graph's data
    // type and with the slot's name and a unit of the graph's quantity; else the slot's name
    // and type exactly. False for a missing slot or cell.
    bool IsSameCell(int slot, const CDataCell* cell) const;
    // The same cell, or one of the graph's data type whose acquisition parameters match the
    // graph's (duration, lines, limits, detection, unit quantity, by kind).
    bool IsCompatibleCell(int slot, const CDataCell* cell) const;

    int32_t ActiveCell;
    XML_ItemVect<SDSDCRec> Cells;
    int32_t dataType;
    float dataLen; // written as the float's bit pattern through the integer item kind
    double hipass;
    double lopass;
    double EnvFmax;
    double EnvFmin;
    int32_t lines;
    int32_t detect;
    double range;
    k220::PhysicalUnit unit;
    GraphView* ViewParams = nullptr; // owned
    QString altcaption;
};
