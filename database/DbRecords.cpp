/*
 * Defines the record members that need TreeFilterParams as a complete type, which the header only
 * declares, and a sensor's default direction.
 */
#include "database/DbRecords.h"

#include "database/DbXmlBlobs.h"

SensorRec::SensorRec() : JParams(Json::objectValue) {
    JParams["direction"] = "undef";
}

TreeFilterRec::TreeFilterRec() : Params(std::make_unique<TreeFilterParams>()) {}
TreeFilterRec::~TreeFilterRec() = default;
TreeFilterRec::TreeFilterRec(TreeFilterRec&&) noexcept = default;
TreeFilterRec& TreeFilterRec::operator=(TreeFilterRec&&) noexcept = default;
