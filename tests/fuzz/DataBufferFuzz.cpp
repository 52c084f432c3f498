// A measurement's data file from outside, opened by the buffer of each data-type code the
// factory knows: every record is selected, the trend table filled and the values handed out.
// The first byte picks the code, the second the variant (the second code of 35, the response
// kind of 11); the rest is the data file. Codes whose class does not exist make no buffer and
// are skipped, so a class joins by its row in the factory alone.
#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBufferFactory.h"

#include "FuzzSupport.h"

#include <memory>

using namespace k220;

namespace {

constexpr uint32_t HighestCode = 60;

MeasDefinition DefinitionOf(uint32_t code, uint8_t variant) {
    MeasDefinition definition = code == 4    ? DefaultSpectrumDefinition()
                                : code == 24 ? DefaultPhaseShiftDefinition()
                                             : DefaultMeasDefinition();
    definition.SetDataType(static_cast<int32_t>(code));
    if (code == DataTypeMinMax || code == DataTypeDensity)
        definition.SetInnerType(variant % (HighestCode + 1));
    if (code == 11)
        definition.Set(36, int32_t{variant % 5});
    return definition;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint32_t code = data[0] % (HighestCode + 1);
    MeasSetup setup;
    InitMeasSetup(setup);
    InitDefaultMeasSetup(setup);
    setup.number = 1;
    setup.body.measurement.params = DefinitionOf(code, data[1]);
    std::unique_ptr<DataBuffer> buffer(CreateDataBufferForSetup(&setup, nullptr));
    FreeMeasSetup(setup);
    if (!buffer)
        return 0;
    const QString path = fuzz::WriteInput(QStringLiteral("Data_00001.bin"), data + 2, size - 2);
    const QString folder = fuzz::Scratch() + "/work";
    if (FormatDataFileName(folder, 1) != path)
        fuzz::Fail("the input is not the measurement's data file");
    buffer->Open(folder, folder);
    for (uint32_t i = 0; i <= buffer->RecordCount(); ++i) {
        if (!buffer->SelectRecord(i))
            continue;
        DataBufferOld values;
        buffer->GetValues(values);
        StaticValueRecord last;
        buffer->GetCurrentStaticValue(last);
    }
    auto trend = std::make_unique<TrendTable>();
    AllocateTrendStore(*trend, 8, buffer->GetCharacteristicCount(), 4, false);
    buffer->SetTrendTable(std::move(trend));
    buffer->FillTrendCharacteristics();
    buffer->Close();
    return 0;
}
