#pragma once

#include "core/XmlItemVect.h"
#include "core/XmlNode.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>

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
