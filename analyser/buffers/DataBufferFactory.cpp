#include "analyser/buffers/DataBufferFactory.h"

#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "analyser/buffers/DataBufferMca.h"
#include "analyser/buffers/DataBufferRecordImage.h"

#include <new>

namespace k220 {

namespace {

using Maker = DataBuffer* (*)(const MeasDefinition& definition);

// One row per data-type code; a null maker makes no buffer. Codes 5, 8, 36 to 46 and those
// above 55 have no class; the rows of the classes still to come are null as well.
struct FactoryRow {
    uint32_t code;
    Maker make;
};

template <typename T> DataBuffer* Make(const MeasDefinition&) {
    return new T();
}

// Response mode 3 has no measured output autospectrum.
DataBuffer* MakeFrequencyResponse(const MeasDefinition& definition) {
    if (definition.Get<int32_t>(36) == 3)
        return new DataBufferPas();
    return new DataBufferFrf();
}

constexpr FactoryRow Rows[] = {
    {1, nullptr},
    {2, nullptr},
    {3, nullptr},
    {4, nullptr},
    {6, nullptr},
    {7, nullptr},
    {9, nullptr},
    {10, nullptr},
    {11, MakeFrequencyResponse},
    {12, nullptr},
    {13, nullptr},
    {14, nullptr},
    {15, nullptr},
    {16, nullptr},
    {17, nullptr},
    {18, nullptr},
    {19, nullptr},
    {20, nullptr},
    {21, nullptr},
    {22, nullptr},
    {23, Make<DataBufferDelvan>},
    {24, nullptr},
    {25, Make<DataBufferRecord>},
    {26, nullptr},
    {27, nullptr},
    {28, nullptr},
    {29, nullptr},
    {30, Make<DataBufferImage>},
    {31, Make<DataBufferImage>},
    {32, Make<DataBufferMca>},
    {33, nullptr},
    {34, Make<DataBufferDensity>},
    {47, nullptr},
    {48, nullptr},
    {49, nullptr},
    {50, nullptr},
    {51, nullptr},
    {52, Make<DataBufferRyvel>},
    {53, nullptr},
    {54, nullptr},
    {55, nullptr},
};

Maker FindMaker(uint32_t code) {
    for (const FactoryRow& row : Rows)
        if (row.code == code)
            return row.make;
    return nullptr;
}

void FinishForSetup(DataBuffer& buffer, const MeasSetup& setup, ProjectAnalyser* project) {
    CopyMeasSetup(buffer.setup, setup);
    buffer.project = project;
    buffer.UseOwnRecord();
    buffer.ResetRecordState();
    buffer.ResetSignalUnitLists();
}

} // namespace

DataBuffer* CreateDataBuffer(uint32_t typeCode, int32_t secondCode, const MeasDefinition& definition) {
    if (typeCode == static_cast<uint32_t>(DataTypeMinMax)) {
        if (secondCode == DataTypeMinMax)
            return nullptr;
        return CreateDataBuffer(static_cast<uint32_t>(secondCode), secondCode, definition);
    }
    // Lines or samples of a damaged definition would size the arrays.
    if (GetDefinitionSampleCount(definition) > MaxDefinitionSampleCount)
        return nullptr;
    const Maker make = FindMaker(typeCode);
    if (make == nullptr)
        return nullptr;
    try {
        return make(definition);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DataBuffer* CreateDataBufferForSetup(const MeasSetup* setup, ProjectAnalyser* project) {
    if (setup == nullptr || setup->body.kind != Measurement)
        return nullptr;
    const MeasDefinition& definition = setup->body.measurement.params;
    DataBuffer* buffer =
        CreateDataBuffer(static_cast<uint32_t>(definition.DataType()), definition.InnerType(), definition);
    if (buffer == nullptr)
        return nullptr;
    try {
        FinishForSetup(*buffer, *setup, project);
    } catch (const std::bad_alloc&) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void CreateSubBufferFromDefinition(std::unique_ptr<DataBuffer>& slot,
                                   const MeasDefinition& definitionTemplate) {
    slot.reset();
    MeasSetup local;
    InitMeasSetup(local);
    InitDefaultMeasSetup(local);
    local.body.measurement.params = definitionTemplate;
    local.body.measurement.settings = MeasSettingsBlock{};
    if (local.body.kind == Measurement) {
        const MeasDefinition& definition = local.body.measurement.params;
        DataBuffer* buffer = CreateDataBuffer(static_cast<uint32_t>(definition.DataType()),
                                              definition.InnerType(), definition);
        if (buffer != nullptr) {
            try {
                FinishForSetup(*buffer, local, nullptr);
            } catch (const std::bad_alloc&) {
                delete buffer;
                buffer = nullptr;
            }
        }
        slot.reset(buffer);
    }
    FreeMeasSetup(local);
}

void CreateSubBufferFromSection(std::unique_ptr<DataBuffer>& slot, const MeasSetupSection2& sectionTemplate) {
    slot.reset();
    MeasSetup local;
    InitMeasSetup(local);
    InitDefaultMeasSetup(local);
    CopyMeasSetupSection2(local.body.measurement, sectionTemplate);
    slot.reset(CreateDataBufferForSetup(&local, nullptr));
    FreeMeasSetup(local);
}

} // namespace k220
