#pragma once

#include "core/XmlItemVect.h"

#include <cstdint>

// The double element of the parameter lists: "SDS_DOUBLE" with its value in "dVal".
class SDS_DOUBLE : public XML_Node {
public:
    SDS_DOUBLE();
    explicit SDS_DOUBLE(double value);
    void DeclareItems() override;

    double dVal; // DBL_MAX
};

// The saving regulator of a cell's online readings: which readings are kept.
class XmlRegulator : public XML_Node {
public:
    XmlRegulator();
    void DeclareItems() override;

    int32_t allReadings;
    int32_t intervalOnly;
    int32_t saveIntervalSec; // 21600
    XML_ItemVect<SDS_DOUBLE> abs;
    XML_ItemVect<SDS_DOUBLE> rel;
    XML_ItemVect<SDS_DOUBLE> min;
    int32_t saveMinIntervalSec;
    int32_t QuantifierType;
    int32_t loglvl;
    int32_t logSummaryIntervalSec; // 3600
    int32_t specHipass;            // 1
};
