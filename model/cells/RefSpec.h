#pragma once

#include "core/XmlItemVect.h"

#include <cstdint>

// One float of a list: "SDS_FLOAT" with its value in "fVal".
class SDS_FLOAT : public XML_Node {
public:
    SDS_FLOAT();
    explicit SDS_FLOAT(float value);
    void DeclareItems() override;

    float fVal; // FLT_MAX
};

// The reference spectrum of a spectrum cell with its tolerances; line i lies at
// FirstLineHz + i x StepHz.
class RefSpec : public XML_Node {
public:
    RefSpec();
    void DeclareItems() override;

    int32_t Ver;
    int32_t Defined;
    double Tol_Hor_Hz;
    double TolVer_Minus; // percent of the reference
    double TolVer_Plus;  // percent of the reference; 150
    double SpeedHz;      // DBL_MAX: no speed
    uint64_t Time;       // FILETIME ticks
    double StepHz;
    double FirstLineHz;
    XML_ItemVect<SDS_FLOAT> lines;
};
