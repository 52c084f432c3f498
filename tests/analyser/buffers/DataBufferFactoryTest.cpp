/*
 * Checks when the buffer factory yields a buffer and when it must answer null. Type codes without
 * a class, setups that are null or no measurement, and definitions with too many samples all give
 * nothing. The functions that fill a sub-buffer slot destroy its old content even when no new
 * buffer follows.
 */
#include "BufferTestSupport.h"

#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBufferFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace k220;

namespace {

// Counts destructions in a variable of the test, which has to outlive the buffer.
struct Counted : buffertest::ArrayBuffer {
    explicit Counted(int& destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++destroyed; }
    int& destroyed;
};

} // namespace

TEST(DataBufferFactory, CodesWithoutAClassMakeNothing) {
    const MeasDefinition definition = DefaultMeasDefinition();
    std::vector<uint32_t> codes = {0, 5, 8};
    for (uint32_t code = 36; code <= 46; ++code)
        codes.push_back(code);
    for (uint32_t code = 56; code <= 60; ++code)
        codes.push_back(code);
    codes.push_back(0xFFFFFFFFu);
    for (uint32_t code : codes) {
        // The factory returns a raw pointer that the caller owns, so a buffer made by mistake is
        // still freed here.
        std::unique_ptr<DataBuffer> buffer(CreateDataBuffer(code, 4, definition));
        EXPECT_EQ(buffer, nullptr) << code;
    }
    // 35 over a code without class, and over 35 itself (no recursion).
    for (int32_t second : {0, 36, 35, -1}) {
        // For code 35 the second argument names the class to make, so 35 given again must end in
        // null and not in endless recursion.
        std::unique_ptr<DataBuffer> buffer(CreateDataBuffer(35, second, definition));
        EXPECT_EQ(buffer, nullptr) << second;
    }
}

TEST(DataBufferFactory, SetupsThatMakeNoBuffer) {
    EXPECT_EQ(CreateDataBufferForSetup(nullptr, nullptr), nullptr);
    MeasSetup setup;
    InitMeasSetup(setup);
    InitDefaultMeasSetup(setup);
    setup.body.kind = MeasPoint;
    EXPECT_EQ(CreateDataBufferForSetup(&setup, nullptr), nullptr);
    // A damaged definition of 2^31 lines would size the arrays.
    buffertest::SpectrumSetup(setup, INT32_MIN);
    // Confirms that the count really exceeds the maximum, so the null answers below are due to
    // size.
    EXPECT_GT(GetDefinitionSampleCount(setup.body.measurement.params), MaxDefinitionSampleCount);
    EXPECT_EQ(CreateDataBufferForSetup(&setup, nullptr), nullptr);
    EXPECT_EQ(CreateDataBuffer(4, 4, setup.body.measurement.params), nullptr);
}

TEST(DataBufferFactory, SubBufferSlotIsEmptiedFirst) {
    int destroyed = 0;
    std::unique_ptr<DataBuffer> slot = std::make_unique<Counted>(destroyed);
    MeasDefinition definition = DefaultMeasDefinition();
    definition.SetDataType(5); // no class
    // A slot left filled would keep a buffer that no longer matches its definition.
    CreateSubBufferFromDefinition(slot, definition);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(slot, nullptr);

    slot = std::make_unique<Counted>(destroyed);
    MeasSetupSection2 section;
    section.params = definition;
    CreateSubBufferFromSection(slot, section);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(slot, nullptr);
}
