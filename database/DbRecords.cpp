#include "database/DbRecords.h"

SensorRec::SensorRec() : JParams(Json::objectValue) {
    JParams["direction"] = "undef";
}
