#pragma once

#include "app/dbwindow/DataListModel.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class CDataCell;

// The loaders of the record list: one per cell kind, each reads the cell's stored items into
// rows in ascending time. They append to the rows; false when the items cannot be read.

// What the loaders found, which decides the optional columns.
struct DataListFound {
    bool hasSpeed = false;
    bool hasAlarm = false;
    bool hasInstrument = false;
};

// From the cell's unit to the value display unit (x * factor + offset), and from Hz to the
// speed display unit.
struct DataListUnits {
    double valueFactor = 1.0;
    double valueOffset = 0.0;
    double speedFactor = 1.0;
};

// shownTimes: the times the graph window shows, null when it shows all.
bool LoadStaticRows(CDataCell* cell, const DataListUnits& units, const std::vector<double>* shownTimes,
                    std::vector<DataListRow>& rows, DataListFound& found);
// shownIds: the record ids the graph window shows, null when it shows all.
bool LoadDynamicRows(CDataCell* cell, const DataListUnits& units, const std::unordered_set<int32_t>* shownIds,
                     std::vector<DataListRow>& rows, DataListFound& found);
bool LoadRecordRows(CDataCell* cell, std::vector<DataListRow>& rows, DataListFound& found);
// The binary items' names are appended to names, which the rows index.
bool LoadImageRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names);
bool LoadThermalImageRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names);
bool LoadFileRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names);
