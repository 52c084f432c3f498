/*
 * Checks how the Mca buffer turns a line frequency and a speed into fault frequencies, markers and
 * view limits, and how it loads, carries and saves its 56-byte result block. Several tests call
 * Analyse directly on a buffer made without a file; the record test shows that selecting a record
 * runs the same analysis with the values of its header. Analyse also writes to the sub-buffers: it
 * sets the main spectrum's range and line count and places the markers on the spectra. The
 * definitions the sub-buffers start with are therefore compared without an Analyse call.
 */
#include "BufferTestSupport.h"
#include "RecordBytes.h"

#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBufferMca.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace k220;
using namespace recordbytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;

namespace {

// Phases on channels 1 to 3, the pole pairs and rotor bars given.
MeasDefinition MotorDefinition(uint16_t polePairs, uint16_t rotorBars) {
    // Pole pairs and rotor bars are 16-bit fields that lie side by side at 24 and 26. Both may be
    // 0, and the tests use that for a motor whose data is not known.
    MeasDefinition definition = DefaultMeasDefinition();
    definition.SetDataType(32);
    definition.Set(21, uint8_t{1});
    definition.Set(22, uint8_t{2});
    definition.Set(23, uint8_t{3});
    definition.Set(24, polePairs);
    definition.Set(26, rotorBars);
    return definition;
}

// The setup lives only for this call, while the buffer goes on after it. The result is null if the
// factory makes another class, which is why callers check it first.
std::unique_ptr<DataBufferMca> MakeBuffer(uint16_t polePairs, uint16_t rotorBars) {
    MeasSetup setup;
    MakeSetup(setup, MotorDefinition(polePairs, rotorBars));
    return std::unique_ptr<DataBufferMca>(
        dynamic_cast<DataBufferMca*>(CreateDataBufferForSetup(&setup, nullptr)));
}

// Meant for spectrum definitions only. The same offset 24 holds the pole pairs in the motor's
// definition.
float Upper(DataBuffer& spectrum) {
    return spectrum.OwnDefinition().Get<float>(24);
}
int32_t Lines(DataBuffer& spectrum) {
    return spectrum.OwnDefinition().Get<int32_t>(32);
}

// Keeps the order of the list, so a comparison checks the positions that the pairs refer to as
// well.
std::vector<std::pair<double, int32_t>> Placed(const FrequencyMarkerList& list) {
    std::vector<std::pair<double, int32_t>> out;
    for (const Marker& m : list.markers)
        out.emplace_back(m.from, m.kind);
    return out;
}
using Placements = std::vector<std::pair<double, int32_t>>;

// One row: the two inputs, the motor, then what Analyse must leave behind. View B has only an
// upper limit here. rotorMarkers and harmonics are counts for every phase spectrum, mainMarkers
// for the main one.
struct Case {
    const char* name;
    double fL, speed;
    uint16_t p, b;
    uint8_t lineInvalid, speedInvalid, noSlip;
    float upper;
    int32_t lines;
    double viewA[2], viewB, viewC[2];
    size_t rotorMarkers, harmonics, mainMarkers;
};

} // namespace

TEST(McaBuffer, FaultFrequenciesMarkersAndViews) {
    // The first row traced: 50 Hz over 2 pole pairs is a synchronous speed of 25, so 24.5 leaves a
    // slip of 0.5 and fPP = 2 * 2 * 0.5 = 2. View A is fL ± 5 fPP, 40 to 60. View B ends at 15 fL
    // = 750. View C is the rotor bar frequency ± 4 fL: 28 * 24.5 = 686, so 486 to 886. Where a
    // value these need is missing or out of range, the view keeps its full span and the markers
    // are left out.
    const Case cases[] = {
        {"slip", 50, 24.5, 2, 28, 0, 0, 0, 100, 800, {40, 60}, 750, {486, 886}, 5, 15, 3},
        {"line too low", 0.5, 24.5, 2, 28, 1, 0, 0, 100, 100, {0, 100}, 25600, {0, 25600}, 0, 0, 0},
        {"line too high", 1200, 24.5, 2, 28, 1, 0, 0, 100, 100, {0, 100}, 25600, {0, 25600}, 0, 0, 0},
        {"no speed", 50, 0, 2, 28, 0, 1, 0, 100, 100, {0, 100}, 750, {0, 25600}, 0, 15, 1},
        {"above synchronous", 50, 26, 2, 28, 0, 0, 1, 100, 100, {0, 100}, 750, {528, 928}, 5, 15, 1},
        {"no rotor bars", 50, 24.5, 2, 0, 0, 0, 0, 100, 800, {40, 60}, 750, {0, 25600}, 0, 15, 3},
        // Without pole pairs the synchronous speed is 0: no slip, and no NaN anywhere.
        {"no pole pairs", 50, 24.5, 0, 28, 0, 0, 1, 100, 100, {0, 100}, 750, {486, 886}, 5, 15, 1},
        // The widest span the line-frequency limit allows: fPP near 2 fL.
        {"widest", 1000, 0.001, 1, 0, 0, 0, 0, 3200, 50, {-8999.99, 10999.99}, 15000, {0, 25600}, 0, 15, 3},
        // A NaN line frequency or speed from a damaged header counts as out of range.
        {"NaN line", NAN, 24.5, 2, 28, 1, 0, 0, 100, 100, {0, 100}, 25600, {0, 25600}, 0, 0, 0},
        {"NaN speed", 50, NAN, 2, 28, 0, 1, 0, 100, 100, {0, 100}, 750, {0, 25600}, 0, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DataBufferMca> mca = MakeBuffer(c.p, c.b);
        ASSERT_NE(mca, nullptr);
        ASSERT_TRUE(mca->mainSpectrum && mca->phaseSpectra[2] && mca->phaseShifts[2]);
        // An invalid line frequency switches off all that depends on it, harmonics included. An
        // invalid speed still leaves the harmonics and the fL marker, and so does a speed above
        // the synchronous one, which only sets noSlip.
        mca->Analyse(c.fL, c.speed);
        EXPECT_EQ(mca->lineFrequencyInvalid, c.lineInvalid);
        EXPECT_EQ(mca->speedInvalid, c.speedInvalid);
        EXPECT_EQ(mca->noSlip, c.noSlip);
        DataBuffer& main = *mca->mainSpectrum;
        EXPECT_EQ(Upper(main), c.upper);
        EXPECT_EQ(Lines(main), c.lines);
        // One more sample than lines, as both ends of the range count: 800 lines need 801.
        EXPECT_EQ(uint32_t{main.header.sampleCount}, static_cast<uint32_t>(c.lines + 1)); // packed: by value
        EXPECT_NEAR(mca->viewAMinimum, c.viewA[0], 0.01);
        EXPECT_NEAR(mca->viewAMaximum, c.viewA[1], 0.01);
        EXPECT_DOUBLE_EQ(mca->viewBMaximum, c.viewB);
        EXPECT_DOUBLE_EQ(mca->viewCMinimum, c.viewC[0]);
        EXPECT_DOUBLE_EQ(mca->viewCMaximum, c.viewC[1]);
        // A NaN result fails only if both inputs were numbers. This is aimed at divisions by zero,
        // such as a synchronous speed from 0 pole pairs; the rows that pass NaN in are exempt.
        for (double v : {mca->slipFrequency, mca->fPP, mca->fLMinusFpp, mca->fLPlusFpp, mca->fRBPF,
                         mca->viewAMinimum, mca->viewAMaximum})
            EXPECT_FALSE(std::isnan(v) && !std::isnan(c.fL) && !std::isnan(c.speed));
        for (auto& spectrum : mca->phaseSpectra) {
            EXPECT_EQ(spectrum->frequencyMarkers[1].markers.size(), c.rotorMarkers);
            EXPECT_EQ(spectrum->frequencyMarkers[2].markers.size(), c.harmonics);
        }
        // Three markers are fL and its two neighbours at fPP distance. Without a slip only fL
        // itself is marked.
        EXPECT_EQ(main.frequencyMarkers[0].markers.size(), c.mainMarkers);
        // The level lines are set whatever the flags.
        ASSERT_EQ(main.levelLines.size(), 1u);
        ASSERT_EQ(main.levelLines[0].lines.size(), 2u);
        EXPECT_EQ(main.levelLines[0].lines[0].level, -50.0);
        EXPECT_EQ(main.levelLines[0].lines[0].kind, 1);
        EXPECT_EQ(main.levelLines[0].lines[1].level, -40.0);
        EXPECT_EQ(main.levelLines[0].lines[1].kind, 2);
    }
}

TEST(McaBuffer, TheSlipCaseInDetail) {
    std::unique_ptr<DataBufferMca> mca = MakeBuffer(2, 28);
    ASSERT_NE(mca, nullptr);
    mca->Analyse(50, 24.5);
    EXPECT_DOUBLE_EQ(mca->synchronousSpeed, 25.0);
    EXPECT_DOUBLE_EQ(mca->slipFrequency, 0.5);
    EXPECT_DOUBLE_EQ(mca->fPP, 2.0);
    EXPECT_DOUBLE_EQ(mca->fRBPF, 28 * 24.5);
    // The sidebands lie one and three line frequencies from 686: 50 and 150 Hz to either side.
    EXPECT_DOUBLE_EQ(mca->fRBPFMinusFL, 636);
    EXPECT_DOUBLE_EQ(mca->fRBPFMinus3FL, 536);
    EXPECT_DOUBLE_EQ(mca->fRBPFPlusFL, 736);
    EXPECT_DOUBLE_EQ(mca->fRBPFPlus3FL, 836);

    const FrequencyMarkerList& rotor = mca->phaseSpectra[1]->frequencyMarkers[1];
    // The list is not sorted by frequency: the centre comes first, then the outer sidebands, then
    // the inner ones. The pairs below are positions in this list, 1 with 2 and 3 with 4, so a new
    // order of markers needs new pairs.
    EXPECT_EQ(Placed(rotor), (Placements{{686, 6}, {536, 4}, {836, 8}, {636, 5}, {736, 7}}));
    EXPECT_EQ(rotor.pairs, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(rotor.markers[0].shown, 1);
    EXPECT_EQ(rotor.markers[0].height, 1.0);
    const FrequencyMarkerList& harmonics = mca->phaseSpectra[0]->frequencyMarkers[2];
    ASSERT_EQ(harmonics.markers.size(), 15u);
    // Position i holds the harmonic i + 1, so position 2 is 3 * 50 Hz. Unlike the rotor marker
    // above, the harmonics start hidden.
    EXPECT_EQ(harmonics.markers[2].from, 150.0);
    EXPECT_EQ(harmonics.markers[2].label, "3*fL");
    EXPECT_EQ(harmonics.markers[14].label, "15*fL");
    EXPECT_EQ(harmonics.markers[2].shown, 0);
    EXPECT_DOUBLE_EQ(harmonics.markers[2].height, 25600.0 / 25600); // the phase spectrum's step

    DataBuffer& main = *mca->mainSpectrum;
    const FrequencyMarkerList& line = main.frequencyMarkers[0];
    // 48 and 52 are fL - fPP and fL + fPP. They would merge with fL in a spectrum of 1 Hz steps
    // and a wide range, but 100 Hz over 800 lines sets them 16 lines apart from it.
    EXPECT_EQ(Placed(line), (Placements{{50, 1}, {48, 2}, {52, 3}}));
    EXPECT_EQ(line.markers[1].height, 1.0); // fPP / 2
    // The visible part of the main spectrum is view A: lines 320 to 480 of 0.125 Hz.
    EXPECT_EQ(main.sampleWindow.count, 801);
    EXPECT_EQ(main.sampleWindow.firstVisible, 320);
    EXPECT_EQ(main.sampleWindow.lastVisible, 480);

    // Channels of the phases: the spectra by phase, the shifts by pairs of phases.
    EXPECT_EQ(main.OwnDefinition().Get<uint8_t>(28), 1);
    // Phase i is measured on the channel given for it, so position 2 has channel 3.
    EXPECT_EQ(mca->phaseSpectra[2]->OwnDefinition().Get<uint8_t>(28), 3);
    EXPECT_EQ(mca->phaseShifts[1]->OwnDefinition().Get<uint8_t>(20), 2);
    EXPECT_EQ(mca->phaseShifts[1]->OwnDefinition().Get<uint8_t>(21), 3);
    // The last pair wraps round, from phase 3 back to phase 1.
    EXPECT_EQ(mca->phaseShifts[2]->OwnDefinition().Get<uint8_t>(21), 1);
}

TEST(McaBuffer, SubBufferDefinitions) {
    std::unique_ptr<DataBufferMca> mca = MakeBuffer(2, 28);
    ASSERT_NE(mca, nullptr);
    // The library's default definition with the spectrum block: 0 to 25600 Hz, 25600 lines, "A".
    MeasDefinition spectrum = DefaultMeasDefinition();
    const uint8_t spectrumBlock[] = {
        0x04, 0x00, 0x00, 0x00,                                                 // code 4 at 4
        0x7C, 0x00, 0x00, 0x00,                                                 // block size 124 at 16
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x46, 0x00, 0x00, 0x00, 0x00, // 0 Hz, 25600 Hz, channel
        0x00, 0x64, 0x00, 0x00, 0x01,                                           // 25600 lines, byte 1 at 36
    };
    std::memcpy(spectrum.bytes + 4, spectrumBlock, 4);
    // The block from 16 to 139 has to be cleared before its parts are copied in. The array above
    // holds these parts without the gaps between them, so its offsets differ from those in the
    // definition.
    std::memset(spectrum.bytes + 16, 0, 124);
    std::memcpy(spectrum.bytes + 16, spectrumBlock + 4, 4);
    std::memcpy(spectrum.bytes + 20, spectrumBlock + 8, 12);
    std::memcpy(spectrum.bytes + 32, spectrumBlock + 20, 5);
    // The first member is the size of the window record itself, 20 bytes. The same record goes in
    // twice, at 40 and at 112.
    const WindowDefinition hanning{20, 0, 0.0f, 0.0f, 100.0f};
    std::memcpy(spectrum.bytes + 40, &hanning, 20);
    const int32_t amps[3] = {36, 23, 4}; // the unit record: size, "A", no prefix
    std::memcpy(spectrum.bytes + 60, amps, 12);
    spectrum.Set(104, 6400.0f);
    spectrum.Set(109, uint8_t{1});
    std::memcpy(spectrum.bytes + 112, &hanning, 20);
    spectrum.Set(132, int32_t{1});
    // Analyse has not run, so the main spectrum still has the full range here and matches the
    // phase spectra.
    for (DataBuffer* buffer :
         {mca->mainSpectrum.get(), mca->phaseSpectra[0].get(), mca->phaseSpectra[2].get()})
        EXPECT_TRUE(MeasParamsEqual(buffer->OwnDefinition(), spectrum));
    EXPECT_TRUE(MeasParamsEqual(McaSpectrumDefinition(), spectrum));

    // The phase-shift block of 40 bytes with 16 at block offset 24; the default definition's
    // bytes after it stay.
    MeasDefinition shift = DefaultMeasDefinition();
    // Clears 16 to 55 only. Offsets below are counted from the start of the definition, so block
    // offset 24 is 40.
    std::memset(shift.bytes + 16, 0, 40);
    shift.Set(4, int32_t{24});
    shift.Set(16, int32_t{40});
    shift.Set(21, uint8_t{1});
    shift.Set(32, int32_t{1});
    shift.Set(36, 1.0f);
    shift.Set(40, int32_t{16});
    shift.Set(48, 3200.0f);
    EXPECT_TRUE(MeasParamsEqual(McaPhaseShiftDefinition(), shift));
    EXPECT_TRUE(MeasParamsEqual(mca->phaseShifts[1]->OwnDefinition(), shift));
}

TEST(McaBuffer, RecordsAnalyseTheirHeadersValues) {
    TempFolder dir;
    MeasSetup setup;
    const MeasDefinition definition = MotorDefinition(2, 28);
    MakeSetup(setup, definition);
    const QByteArray block = Pattern(56, 1);
    Fields f;
    f.ticks = 1000;
    f.speed = 24.5;
    f.lineFrequency = 50.0f;
    // The eight extra 0x77 bytes occur nowhere in the block, so they would show up if the cut came
    // too late.
    QByteArray file = Record(f, block + QByteArray(8, '\x77'), &definition);
    f.ticks = 2000;
    // The line frequency stays at 50 from the first record, so only the speed is out of range in
    // the second.
    f.speed = 0.0;
    file += Record(f, block.left(30));
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, file);
    auto* mca = dynamic_cast<DataBufferMca*>(buffer.get());
    ASSERT_NE(mca, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 2u);
    ASSERT_EQ(mca->blocks.size(), 1u);
    EXPECT_EQ(mca->blocks[0], mca->resultBlock);
    // The count passed in does not scale the size: 7 still gives 56.
    EXPECT_EQ(buffer->GetDataSize(7), 56u);

    // A longer block is cut to 56 bytes.
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mca->resultBlock), 56), block);
    // Selecting the record has run the analysis: 28 bars * 24.5 = 686.
    EXPECT_DOUBLE_EQ(mca->fRBPF, 686);
    EXPECT_EQ(mca->viewAMinimum, 40);
    // A shorter one leaves the rest zero.
    ASSERT_TRUE(buffer->SelectRecord(1));
    // The first record filled all 56 bytes, so the 26 zeros show that the block is cleared before
    // the shorter data goes in.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mca->resultBlock), 56),
              block.left(30) + QByteArray(26, '\0'));
    EXPECT_EQ(mca->speedInvalid, 1);

    DataBufferOld carrier;
    buffer->GetValues(carrier);
    // The carrier gets the whole block with its zeros, not just the 30 bytes that the record had.
    EXPECT_EQ(carrier.payload.size(), 56u);
    buffer->ClearValues();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mca->resultBlock), 56), QByteArray(56, '\0'));
    buffer->SetValues(carrier);
    // The pattern counts up from 1, so the last byte of the short record, at position 29, is 30.
    EXPECT_EQ(mca->resultBlock[29], 30);

    const QString path = FormatDataFileName(dir.path(), 7);
    const int64_t before = ReadBytes(path).size();
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(9000, 0, 1), true, false));
    buffer->Close();
    const QByteArray bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), before + 131 + 408 + 56);
    // Saving writes the full 56 bytes too, so a short block read from one record comes out padded
    // with zeros in the next.
    EXPECT_EQ(bytes.right(56), block.left(30) + QByteArray(26, '\0'));
}

TEST(McaBuffer, UnitsByValueIndex) {
    // The units depend on the index alone; a buffer without a setup can answer.
    DataBufferMca mca;
    PhysicalUnit unit;
    for (int32_t index : {4, 5, 6}) {
        ASSERT_TRUE(mca.GetUnits(index, unit)) << index;
        EXPECT_EQ(unit.unit, 23);
        EXPECT_EQ(unit.prefix, 4);
    }
    for (int32_t index : {7, 8, 9}) {
        ASSERT_TRUE(mca.GetUnits(index, unit)) << index;
        EXPECT_EQ(unit.unit, 31);
    }
    // 3 and 10 are the neighbours of the range 4 to 9 that has units. The result has to be
    // checked, since false means that there is no unit for the index.
    for (int32_t index : {0, 3, 10, -1})
        EXPECT_FALSE(mca.GetUnits(index, unit)) << index;
}
