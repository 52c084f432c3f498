/*
 * Checks which buffer class the factory makes for a data-type code. A table pairs each code and
 * response mode with a cast test, and one loop builds a definition, creates the buffer and runs
 * the test. Since a cast also succeeds for derived classes, two further checks make sure that
 * related classes are not mistaken for each other.
 */
#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "analyser/buffers/DataBufferMca.h"
#include "analyser/buffers/DataBufferRecordImage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace k220;

namespace {

// A null buffer gives false, so a code the factory doesn't know fails the row instead of crashing.
// Each instance is a plain function and fits the table's pointer.
template <typename T> bool IsA(DataBuffer* buffer) {
    return dynamic_cast<T*>(buffer) != nullptr;
}

} // namespace

TEST(ResultClassesFactory, CodesGiveTheirClasses) {
    struct Row {
        uint32_t code;
        int32_t responseMode;
        bool (*check)(DataBuffer*);
    };
    // In these rows the mode matters only for code 11, where 3 alone leaves the Frf class. Codes
    // 30 and 31 share one class.
    const Row rows[] = {
        {11, 0, IsA<DataBufferFrf>},    {11, 1, IsA<DataBufferFrf>},     {11, 2, IsA<DataBufferFrf>},
        {11, 3, IsA<DataBufferPas>},    {11, 4, IsA<DataBufferFrf>},     {23, 0, IsA<DataBufferDelvan>},
        {25, 0, IsA<DataBufferRecord>}, {30, 0, IsA<DataBufferImage>},   {31, 0, IsA<DataBufferImage>},
        {32, 0, IsA<DataBufferMca>},    {34, 0, IsA<DataBufferDensity>}, {52, 0, IsA<DataBufferRyvel>},
    };
    for (const Row& row : rows) {
        MeasDefinition definition = DefaultMeasDefinition();
        definition.SetDataType(static_cast<int32_t>(row.code));
        definition.Set(36, row.responseMode);
        std::unique_ptr<DataBuffer> buffer(CreateDataBuffer(row.code, definition.InnerType(), definition));
        EXPECT_TRUE(row.check(buffer.get())) << row.code << " " << row.responseMode;
    }
    // The Pas buffer is not an Frf one, nor the Ryvel buffer a fault-source one.
    MeasDefinition pas = DefaultMeasDefinition();
    pas.SetDataType(11);
    pas.Set(36, int32_t{3});
    std::unique_ptr<DataBuffer> made(CreateDataBuffer(11, 0, pas));
    EXPECT_EQ(dynamic_cast<DataBufferFrf*>(made.get()), nullptr);
    // The reset destroys the Pas buffer, so its check has to come first.
    made.reset(CreateDataBuffer(52, 0, DefaultMeasDefinition()));
    EXPECT_EQ(dynamic_cast<DataBufferDelvan*>(made.get()), nullptr);
    EXPECT_NE(dynamic_cast<DataBufferDelvanVal*>(made.get()), nullptr);
}
