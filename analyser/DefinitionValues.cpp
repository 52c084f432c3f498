/*
 * Derives sample counts, axes and times from the raw fields of a measurement definition. The axis
 * functions first settle the type whose fields apply, then sort it into time or spectral kinds and
 * read the offsets of that type. The results build on each other: the rate gives the sample
 * interval, the interval or line spacing gives the duration, and the duration with overlap and
 * averages gives the acquisition time. Nothing is cached, so a changed definition shows in the
 * next call.
 */
#include "analyser/DefinitionValues.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace k220 {

namespace {

// The type whose fields lie in the definition: 35 takes its inner type, one level only.
int32_t AxisType(const MeasDefinition& definition) {
    // Type 34 passes through unchanged and then finds no layout row, unlike in
    // GetEffectiveDataType, which resolves 34 to its inner type as well.
    const int32_t type = definition.DataType();
    if (type != DataTypeMinMax)
        return type;
    const int32_t inner = definition.InnerType();
    return inner == DataTypeMinMax || inner == DataTypeDensity ? 0 : inner;
}

bool IsTimeKind(int32_t type) {
    switch (type) {
    case 2:
    case 3:
    case 7:
    case 8:
    case 14:
    case 47:
    case 55:
        return true;
    default:
        return false;
    }
}

bool IsSpectralKind(int32_t type) {
    switch (type) {
    case 4:
    case 5:
    case 11:
    case 13:
    case 22:
    case 29:
    case 48:
    case 49:
    case 54:
        return true;
    default:
        return false;
    }
}

double FieldOf(const MeasDefinition& definition, int32_t type, DefField MeasDefinitionLayout::*field) {
    const MeasDefinitionLayout* layout = GetMeasDefinitionLayout(type);
    return layout ? GetDefFieldValue(definition, layout->*field) : 0.0;
}

double Float(const MeasDefinition& definition, uint32_t offset) {
    return definition.Get<float>(offset);
}

double SampleRateOf(const MeasDefinition& definition, int32_t type) {
    switch (type) {
    case 7:
    case 8:
    case 47:
    case 50:
    case 51:
        return Float(definition, 24);
    case 2:
    case 3:
    case 55:
        return SampleRateForBand(Float(definition, 88), Float(definition, 84));
    case 14:
        return SampleRateForBand(Float(definition, 24), 0.0);
    default:
        return 0.0;
    }
}

// Lines / span of the spectral kinds; 0 when the definition gives none.
double ResolutionOf(const MeasDefinition& definition, int32_t type) {
    // The step is span over lines: 1600 Hz over 800 lines gives 2 Hz. Types 48 and 49 store a
    // sampling rate, which 2.56 turns into a span first, so 4096 counts as 1600.
    const double lines = FieldOf(definition, type, &MeasDefinitionLayout::lines);
    if (lines <= 0.0)
        return 0.0;
    switch (type) {
    case 13:
        return Float(definition, 32) / lines;
    case 29:
        return Float(definition, 68) / lines;
    case 48:
    case 49:
        return Float(definition, 24) / 2.56 / lines;
    default:
        return Float(definition, 24) / lines;
    }
}

} // namespace

double SampleRateForBand(double frequencyMaximum, double givenRate) {
    if (givenRate > 0.0)
        return givenRate;
    // The limit lies between 102400 and 204800, so 102400 is the last step tried. A maximum of
    // 1000 stops at 1600 and gives 4096; a NaN matches no step and ends at 65536.
    for (double c = 25.0; c < 197000.0; c *= 2.0)
        if (c >= frequencyMaximum)
            return 2.56 * c;
    return 65536.0;
}

uint32_t GetDefinitionSampleCount(const MeasDefinition& definition) {
    const int32_t type = definition.DataType();
    if (type == DataTypeDensity)
        return 1;
    const int32_t axisType = AxisType(definition);
    // Type 55 must leave before the time kinds are handled: it is one of them, and its layout,
    // copied from type 2, does have a count field.
    if (axisType == 55)
        return 0;
    // Counts are taken as the unsigned words the arrays are sized by, so a damaged negative
    // count shows as the huge count it would allocate.
    const MeasDefinitionLayout* layout = GetMeasDefinitionLayout(axisType);
    if (IsTimeKind(axisType) && layout != nullptr && layout->count.present())
        return definition.Get<uint32_t>(layout->count.offset);
    if (IsSpectralKind(axisType) && layout != nullptr && layout->lines.present()) {
        // A spectrum holds both end points, so 1600 lines make 1601 values. Adding in 64 bits
        // keeps a count of 4294967295 from wrapping to 0; it stays at that maximum.
        const uint64_t lines = definition.Get<uint32_t>(layout->lines.offset);
        return static_cast<uint32_t>(std::min<uint64_t>(lines + 1, UINT32_MAX));
    }
    if (axisType == 9 || axisType == 28)
        return 11;
    return 1;
}

int32_t GetFftSize(int32_t lines) {
    int32_t size = 64;
    // Both numbers double together, so 1600 lines, six doublings from 25, give 64 x 64 = 4096.
    // Zero and negative counts take the first entry.
    for (int32_t entry = 25; entry <= 819200; entry *= 2, size *= 2)
        if (entry >= lines)
            return size;
    return 8388608;
}

double GetSampleIntervalOf(const MeasDefinition& definition) {
    const int32_t type = AxisType(definition);
    double rate = 0.0;
    // Types 50 and 51 have a rate but are not time kinds, so they get a real interval here while
    // their axis stays (1, 0).
    if (IsTimeKind(type) || type == 50 || type == 51)
        rate = SampleRateOf(definition, type);
    else if (type == 13)
        rate = 2.56 * Float(definition, 32);
    else if (type == 29)
        rate = 2.56 * Float(definition, 72);
    else if (type == 48 || type == 49)
        rate = Float(definition, 24);
    else if (IsSpectralKind(type))
        rate = 2.56 * Float(definition, 24); // 4, 5, 11, 22, 54
    else
        return 1.0;
    // A damaged definition without a rate must not give an infinite axis.
    return rate > 0.0 ? 1.0 / rate : 1.0;
}

std::pair<double, double> GetAbscissaStepOf(const MeasDefinition& definition) {
    const int32_t type = AxisType(definition);
    if (IsTimeKind(type))
        return {GetSampleIntervalOf(definition), 0.0};
    if (IsSpectralKind(type)) {
        const bool zoom = type == 4 || type == 5 || type == 54;
        return {ResolutionOf(definition, type), zoom ? Float(definition, 20) : 0.0};
    }
    return {1.0, 0.0};
}

double GetAbscissaStartOf(const MeasDefinition& definition) {
    return GetAbscissaStepOf(definition).second;
}

std::pair<double, double> GetMeasurementDurationOf(const MeasDefinition& definition) {
    const int32_t type = AxisType(definition);
    if (IsTimeKind(type))
        return {GetDefinitionSampleCount(definition) * GetSampleIntervalOf(definition), 0.0};
    if (IsSpectralKind(type)) {
        const double step = GetAbscissaStepOf(definition).first;
        return {step > 0.0 ? 1.0 / step : 0.0, 0.0};
    }
    return {0.0, 0.0};
}

bool GetDefinitionAverages(const MeasDefinition& definition, int32_t& averages) {
    return GetSetupAverages(definition, averages);
}

bool DefinitionAllowsOverlap(const MeasDefinition& definition) {
    switch (AxisType(definition)) {
    case 4:
    case 5:
    case 11:
    case 13:
    case 22:
    case 49:
    case 54:
        return true;
    default:
        return false;
    }
}

double GetAverageStepOf(const MeasDefinition& definition, int32_t averagingMode) {
    const double duration = GetMeasurementDurationOf(definition).first;
    double overlap = 0.0;
    // Type 22 may overlap but has no overlap field, so FieldOf yields 0 and the step stays a full
    // duration. With 50 percent, a duration of 1 s advances by 0.5 s.
    if (averagingMode >= 0 && averagingMode <= 2 && DefinitionAllowsOverlap(definition))
        overlap = FieldOf(definition, AxisType(definition), &MeasDefinitionLayout::overlap);
    return duration * (100.0 - overlap) / 100.0;
}

double GetAcquisitionTimeOf(const MeasDefinition& definition, int32_t averagingMode) {
    int32_t averages = 1;
    if (!GetDefinitionAverages(definition, averages) || averages < 1)
        averages = 1;
    // The first record takes its full duration and each later one adds a step: four averages of 1
    // s at 50 percent overlap need 3 x 0.5 + 1 = 2.5 s.
    return GetAverageStepOf(definition, averagingMode) * (averages - 1) +
           GetMeasurementDurationOf(definition).first;
}

bool GetDefinitionUnit(const MeasDefinition& definition, PhysicalUnit& unit) {
    return GetSetupUnit(definition, unit);
}

} // namespace k220
