#pragma once

#include "core/XmlItemVect.h"
#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <vector>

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

    // The reference in the wanted unit with its lower and upper tolerance curves, each line
    // widened over the horizontal tolerance; largest is the largest value or upper value.
    // False, with the lists empty, when the cell unit does not convert into the wanted one.
    bool GetToleranceBands(const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& wanted,
                           std::vector<float>& values, std::vector<float>& lower, std::vector<float>& upper,
                           float& largest) const;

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
