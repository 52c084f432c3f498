#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <vector>

class CDataCell;
class I_Db;

// What the data-saving configuration command hands to the report.
struct OnlineConfigSource {
    uint64_t creationTime = 0;     // FILETIME, local
    QString databaseName;          // the database's display name
    std::vector<CDataCell*> cells; // not owned, in the order of the rows
    I_Db* db = nullptr;            // not owned
};

// One table row: what a cell measures and how its saving regulator is set.
struct ConfigRow {
    CDataCell* cell = nullptr;
    QString path; // with the root's name
    QString name;
    int64_t dataCount = 0;
    bool allReadings = false;
    bool intervalOnly = false;
    int32_t saveIntervalSec = 0;
    k220::PhysicalUnit unit{};
    double minFirst = 0;
    double absFirst = 0;
    double relFirst = 0;
    int32_t saveMinIntervalSec = 0;
    double freqMin = DBL_MAX; // Hz; DBL_MAX unknown
    double freqMax = DBL_MAX;
    int32_t averages = 0;
    double duration = 0;
    int32_t trigCount = 0;
    int32_t lines = 0;
    QString detectText;
    QString paramsText;
};
