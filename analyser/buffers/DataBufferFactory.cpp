/*
 * Turns a data-type code into a new buffer object and, where a setup is given, binds the buffer to
 * its own copy of that setup. A table maps codes to maker functions; CreateDataBuffer checks the
 * definition's size and looks up the maker, and CreateDataBufferForSetup adds the binding step.
 * The two sub-buffer functions wrap a template in a temporary default setup and go the same way.
 * Running out of memory while making or binding a buffer ends in null and not in an exception.
 */
#include "analyser/buffers/DataBufferFactory.h"

#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "analyser/buffers/DataBufferMca.h"
#include "analyser/buffers/DataBufferOrder.h"
#include "analyser/buffers/DataBufferRecordImage.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"

#include <new>

namespace k220 {

namespace {

using Maker = DataBuffer* (*)(const MeasDefinition& definition);

// Gives every class the same function signature, so that the table can hold plain pointers. The
// definition is not used here, only by makers that choose between classes.
template <typename T> DataBuffer* Make(const MeasDefinition&) {
    return new T();
}

// One row per data-type code; a null maker makes no buffer. Codes 5, 8, 36 to 46 and those
// above 55 have no class.
struct FactoryRow {
    uint32_t code;
    Maker make;
};

// Response mode 3 has no measured output autospectrum.
DataBuffer* MakeFrequencyResponse(const MeasDefinition& definition) {
    if (definition.Get<int32_t>(36) == 3)
        return new DataBufferPas();
    return new DataBufferFrf();
}

// Lookup goes by the code field and takes the first match, so row order is free but a second row
// with the same code would have no effect.
constexpr FactoryRow Rows[] = {
    {1, Make<DataBufferStatic>},      {2, Make<DataBufferTime>},     {3, Make<DataBufferOrbit>},
    {4, Make<DataBufferSpec>},        {6, Make<DataBufferStatic>},   {7, Make<DataBufferVornicNew>},
    {9, Make<DataBufferOrda>},        {10, Make<DataBufferAps>},     {11, MakeFrequencyResponse},
    {12, Make<DataBufferStatic>},     {13, Make<DataBufferSpec>},    {14, Make<DataBufferTime>},
    {15, Make<DataBufferStatic>},     {16, Make<DataBufferGaps>},    {17, Make<DataBufferStatic>},
    {18, Make<DataBufferBinary>},     {19, Make<DataBufferOctave>},  {20, Make<DataBufferStatic>},
    {21, Make<DataBufferStatic>},     {22, Make<DataBufferCeps>},    {23, Make<DataBufferDelvan>},
    {24, Make<DataBufferPhaseShift>}, {25, Make<DataBufferRecord>},  {26, Make<DataBufferStatic>},
    {27, Make<DataBufferUltrasound>}, {28, Make<DataBufferFOrbit>},  {29, Make<DataBufferSpec>},
    {30, Make<DataBufferImage>},      {31, Make<DataBufferImage>},   {32, Make<DataBufferMca>},
    {33, Make<DataBufferSmax>},       {34, Make<DataBufferDensity>}, {47, Make<DataBufferTime>},
    {48, Make<DataBufferSpec>},       {49, Make<DataBufferSpec>},    {50, Make<DataBufferStatic>},
    {51, Make<DataBufferStatic>},     {52, Make<DataBufferRyvel>},   {53, Make<DataBufferStatic>},
    {54, Make<DataBufferSpec>},       {55, Make<DataBufferTime>},
};

Maker FindMaker(uint32_t code) {
    for (const FactoryRow& row : Rows)
        if (row.code == code)
            return row.make;
    return nullptr;
}

// May throw bad_alloc part-way, so both callers catch it and delete the buffer. The setup is
// copied first, so the record and unit-list steps run on a buffer that already has it.
void FinishForSetup(DataBuffer& buffer, const MeasSetup& setup, ProjectAnalyser* project) {
    // A buffer whose copy fails is deleted: the copy needs no copy aside.
    CopyMeasSetupInPlace(buffer.setup, setup);
    buffer.project = project;
    buffer.UseOwnRecord();
    buffer.ResetRecordState();
    buffer.ResetSignalUnitLists();
}

} // namespace

DataBuffer* CreateDataBuffer(uint32_t typeCode, int32_t secondCode, const MeasDefinition& definition) {
    // The second code replaces the first once: (35, 2) becomes (2, 2) and makes a time buffer,
    // while (35, 35) gives null instead of recursing without end.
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
    // Only lack of memory becomes null; other exceptions from a constructor pass through to the
    // caller.
    try {
        return make(definition);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DataBuffer* CreateDataBufferForSetup(const MeasSetup* setup, ProjectAnalyser* project) {
    // The kind is tested before body.measurement is used, as other kinds do not hold a measurement
    // there.
    if (setup == nullptr || setup->body.kind != Measurement)
        return nullptr;
    const MeasDefinition& definition = setup->body.measurement.params;
    DataBuffer* buffer =
        CreateDataBuffer(static_cast<uint32_t>(definition.DataType()), definition.InnerType(), definition);
    if (buffer == nullptr)
        return nullptr;
    // The buffer is still a raw pointer here, so a failed binding has to delete it by hand. On
    // success the caller becomes its owner.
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
    // The old buffer is released before the new one is made, so the two do not occupy memory
    // together.
    slot.reset();
    MeasSetup local;
    InitMeasSetup(local);
    InitDefaultMeasSetup(local);
    // The template replaces the default's definition, and the settings are blanked so that none of
    // the default setup's values reach the sub-buffer.
    local.body.measurement.params = definitionTemplate;
    local.body.measurement.settings = MeasSettingsBlock{};
    if (local.body.kind == Measurement) {
        const MeasDefinition& definition = local.body.measurement.params;
        DataBuffer* buffer = CreateDataBuffer(static_cast<uint32_t>(definition.DataType()),
                                              definition.InnerType(), definition);
        if (buffer != nullptr) {
            // The exception is handled inside this function so that FreeMeasSetup below still
            // runs.
            try {
                FinishForSetup(*buffer, local, nullptr);
            } catch (const std::bad_alloc&) {
                delete buffer;
                buffer = nullptr;
            }
        }
        slot.reset(buffer);
    }
    // The temporary setup can go now because the buffer was bound to a copy of it.
    FreeMeasSetup(local);
}

void CreateSubBufferFromSection(std::unique_ptr<DataBuffer>& slot, const MeasSetupSection2& sectionTemplate) {
    slot.reset();
    MeasSetup local;
    InitMeasSetup(local);
    InitDefaultMeasSetup(local);
    // The template here is a whole section, so it brings settings of its own, such as the s5 that
    // DelvanSubSection sets, where the definition variant starts from blank ones.
    CopyMeasSetupSection2(local.body.measurement, sectionTemplate);
    slot.reset(CreateDataBufferForSetup(&local, nullptr));
    FreeMeasSetup(local);
}

} // namespace k220
