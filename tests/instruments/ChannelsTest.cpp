// The instrument input of a cell's sensor, resolved from the point's channel sensors.
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/DataCellTypes.h"
#include "tests/instruments/MappingPlant.h"

#include <gtest/gtest.h>

using namespace mappingtest;

namespace {

// One call of GetCellInputChannel. The index picks the sensor of a cell with two inputs: 2D-T12
// with index 1 resolves to input 1.
struct ChannelCase {
    const char* cell;
    int32_t index;
    int32_t instrument;
    bool ok;
    // Counted from 0, and 255 in every refused row.
    int channel;                    // the output byte
    std::vector<std::string> lines; // level|text|cell
};

} // namespace

// Messages count inputs from 1, so input 3 of C3-Spec is refused on instrument 6 as channel 4, yet
// accepted on instrument 2. Input 256 would become 0 when cut to a byte, so the range has to be
// tested before the conversion. A level 0 line, as for P1-A, goes with success.
TEST(Channels, ResolvedFromThePointSensors) {
    const ChannelCase cases[] = {
        {"P1-A", 0, 2, true, 0, {"0|channel A modified to 1D|P1-A"}},
        {"P2-X", 0, 2, false, 255, {"2|2D Input : X|P2-X"}},
        {"P3-0", 0, 2, false, 255, {"2|3D Input : Undefined|P3-0"}},
        {"P3-Z", 0, 2, true, 2, {}},
        {"2D-T12", 1, 2, true, 1, {}},
        {"C3-Spec", 0, 6, false, 255, {"2|Channel 4?|C3-Spec"}},
        {"C3-Spec", 0, 2, true, 3, {}},
        {"C5-Spec", 0, 7, true, 5, {}},
        {"C5-Spec", 0, 2, false, 255, {"2|Channel 6?|C5-Spec"}},
        // 256 must not pass as input 0.
        {"C256-Spec", 0, 7, false, 255, {"2|Channel 257?|C256-Spec"}},
        {"C256-Spec", 0, 16, false, 255, {"2|Channel 257?|C256-Spec"}},
        {"T7", 0, 9, false, 255, {"2|unknown instrument - 9|T7"}},
        {"MachineCell", 0, 7, true, 2, {}},
        {"Sound-2D", 0, 2, true, 1, {}},
    };
    Plant& plant = Plant::Get();
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell << " on " << c.instrument);
        CDataCell* cell = plant.Cell(QString::fromLatin1(c.cell));
        ASSERT_NE(cell, nullptr);
        // No row expects 77, so a call that leaves the output byte alone is caught, for refusals
        // too.
        uint8_t channel = 77;
        TransferMessageList messages;
        EXPECT_EQ(GetCellInputChannel(cell, channel, c.index, c.instrument, messages), c.ok);
        EXPECT_EQ(int(channel), c.channel);
        EXPECT_EQ(Lines(messages), c.lines);
    }
}

TEST(Channels, InputRangeOfEachInstrument) {
    // A spectrum cell whose point sensor is moved over the inputs; the sensors are restored.
    Plant& plant = Plant::Get();
    CBranch* point = plant.Branch(QStringLiteral("C5"));
    CDataCell* cell = plant.Cell(QStringLiteral("C5-Spec"));
    ASSERT_NE(point, nullptr);
    // The plant is shared between the tests, and ResolvedFromThePointSensors expects C5 with its
    // own input.
    ChannelSensorRec saved[6];
    ASSERT_TRUE(point->GetChannelSensors(saved, false));
    struct Range {
        int32_t instrument, last;
    };
    // The last input counts from 0, and the loop goes one past it: on instrument 6 inputs 0, 1 and
    // 2 must pass and 3 must fail.
    for (const Range& r :
         {Range{2, 3}, Range{6, 2}, Range{7, 63}, Range{10, 15}, Range{15, 3}, Range{16, 15}}) {
        for (int32_t input = 0; input <= r.last + 1; ++input) {
            ChannelSensorRec block[6];
            // Each round starts from the saved sensors and changes just the channel of the first
            // one.
            std::copy(saved, saved + 6, block);
            block[0].Channel = input;
            ASSERT_TRUE(point->SetChannelSensors(block, true));
            uint8_t channel = 0;
            TransferMessageList messages;
            EXPECT_EQ(GetCellInputChannel(cell, channel, 0, r.instrument, messages), input <= r.last)
                << r.instrument << " " << input;
        }
    }
    // Puts back the input that other tests expect of this point.
    ASSERT_TRUE(point->SetChannelSensors(saved, true));
}

TEST(Channels, NullCellAndCellWithoutParent) {
    uint8_t channel = 9;
    TransferMessageList messages;
    EXPECT_FALSE(GetCellInputChannel(nullptr, channel, 0, 2, messages));
    // Without a cell there is no name to report, and the message carries "-" in its place.
    EXPECT_EQ(Lines(messages), std::vector<std::string>{"2|cell = NULL ?|-"});

    Plant& plant = Plant::Get();
    // The cell has no parent that could own it, so the test holds it itself.
    std::unique_ptr<CDataCell> orphan(CreateNewDataCell(7, &plant.Db(), nullptr));
    ASSERT_NE(orphan, nullptr);
    orphan->SetName(QStringLiteral("Orphan"));
    // The list collects over calls; without this the message of the first call would still be in
    // it.
    messages.clear();
    EXPECT_FALSE(GetCellInputChannel(orphan.get(), channel, 0, 2, messages));
    EXPECT_EQ(Lines(messages), std::vector<std::string>{"2|cell parent = NULL ?|Orphan"});
}

// Whether a cell may use one input twice is decided by the builder, which sees both channels, so
// the test goes through BuildMeasDefinition. Six types refuse with their own text; types 27 and 50
// accept equal inputs.
TEST(Channels, EqualInputsOfTwoChannelKinds) {
    struct Case {
        int32_t type;
        bool accepted;
        // Null where the pair is accepted, and then no message at all may appear.
        const char* refusal;
    };
    const Case cases[] = {
        {12, false, "Orbit err ch1 = ch2 ??"},
        {22, false, "Fresp err ch1 = ch2 ??"},
        {5, false, "SMax err ch1 = ch2 ??"},
        {34, false, "SMax cplx err ch1 = ch2 ??"},
        {17, false, "CL err ch1 = ch2 ??"},
        {18, false, "PShift err ch1 = ch2 ??"},
        {27, true, nullptr},
        {50, true, nullptr},
    };
    Plant& plant = Plant::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Type 12 looks up the cell "Same-T12", so a new row also needs a cell of that name in the
        // plant.
        CDataCell* cell = plant.Cell(QStringLiteral("Same-T%1").arg(c.type));
        ASSERT_NE(cell, nullptr);
        k220::MeasSetupSection2 settings = Plant::FreshSettings();
        TransferMessageList messages;
        EXPECT_EQ(BuildMeasDefinition(cell, settings, 2, messages), c.accepted);
        if (c.refusal)
            EXPECT_EQ(Lines(messages), std::vector<std::string>{"2|" + std::string(c.refusal) + "|" +
                                                                cell->GetName().toStdString()});
        else
            EXPECT_TRUE(messages.empty());
    }
}
