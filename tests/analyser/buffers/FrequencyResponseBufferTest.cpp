/*
 * Checks the frequency response buffers: how stored real, imaginary and coherence values become
 * signals, which signals are offered for display, and in which units they are shown. The fixture
 * writes a file of two records, opens it and leaves selecting a record to the test. Values then
 * run from the record into the signals, and from there through the display units to amplitude and
 * phase. Display units follow the settings only when BuildDisplayUnits runs, so a test that
 * changes a setting calls it again before it reads the result.
 */
#include "BufferTestSupport.h"
#include "RecordBytes.h"

#include "analyser/buffers/DataBufferFresp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace k220;
using namespace recordbytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;

namespace {

const PhysicalUnit Newton = Unit(21);
const PhysicalUnit MPerS2 = Unit(7);

// Channel units 1 to 4 for the response kinds that take them, a phase mode and an amplitude kind.
class Settings : public FrfDisplaySettings {
public:
    PhysicalUnit GetChannel1Unit() const override { return Newton; }
    PhysicalUnit GetChannel2Unit() const override { return MPerS2; }
    PhysicalUnit GetChannel3Unit() const override { return UnitMPerS; }
    PhysicalUnit GetChannel4Unit() const override { return UnitMetre; }
    int32_t GetPhaseDisplayMode() const override { return phaseMode; }
    int32_t GetAmplitudeKind() const override { return amplitudeKind; }

    // Both are plain fields so that a test can change them between two calls of BuildDisplayUnits.
    int32_t phaseMode = 0;
    int32_t amplitudeKind = 0;
};

// Channels 1 and 2, 800 lines over 1000 Hz, the response mode at 36.
MeasDefinition ResponseDefinition(int32_t mode) {
    // The mode also decides the class the factory makes: 3 gives the DataBufferPas, while 0, 1, 2
    // and 4 give the DataBufferFrf. 800 lines over 1000 Hz are 1.25 Hz apart and need 801 values,
    // since both ends count.
    MeasDefinition definition = DefaultMeasDefinition();
    definition.SetDataType(11);
    definition.Set(20, uint8_t{1});
    definition.Set(21, uint8_t{2});
    definition.Set(24, 1000.0f);
    definition.Set(28, int32_t{800});
    definition.Set(36, mode);
    return definition;
}

struct Response {
    std::vector<double> re, im, coh;
};

Response FrequencyResponseBufferValues(uint32_t n) {
    Response r;
    for (uint32_t i = 0; i < n; ++i) {
        r.re.push_back(0.5 * i - 3.0);
        r.im.push_back(2.0 - 0.25 * i);
        r.coh.push_back(0.9);
    }
    return r;
}

QByteArray Data(const Response& r) {
    // A record stores the three arrays one after the other, not line by line: all real parts, then
    // all imaginary parts, then the coherence.
    return Doubles(r.re) + Doubles(r.im) + Doubles(r.coh);
}

// Two records: 801 lines with the definition and both channels, then a single line.
class ResponseBuffer : public ::testing::Test {
protected:
    // Builds the setup and the file and opens them. Flags go to the first record only. A test may
    // call it a second time once it has let go of the first buffer.
    void Open(int32_t mode, const PhysicalUnit& input, const PhysicalUnit& output, uint8_t flags = 0) {
        definition = ResponseDefinition(mode);
        MakeSetup(setup, definition);
        setup.body.measurement.settings.s2 = 1; // response kind
        Fields f;
        f.ticks = 1000;
        f.samples = 801;
        f.flags = flags;
        QByteArray file = Record(f, Data(FrequencyResponseBufferValues(801)), &definition, {input, output});
        f.ticks = 2000;
        f.samples = 1;
        // The fields are used again for the second record, so the flags must be taken back or that
        // record would carry the phase sign too.
        f.flags = 0;
        file += Record(f, Data(FrequencyResponseBufferValues(1)));
        buffer = OpenOver(dir, setup, file);
        ASSERT_NE(buffer, nullptr);
        response = dynamic_cast<DataBufferFresp*>(buffer.get());
        ASSERT_NE(response, nullptr);
        ASSERT_EQ(buffer->RecordCount(), 2u);
    }

    // Members are destroyed in reverse order, so the buffer goes before the folder that its file
    // lies in.
    TempFolder dir;
    MeasSetup setup;
    MeasDefinition definition;
    std::unique_ptr<DataBuffer> buffer;
    // The same object as buffer, seen as its class; it owns nothing and is valid only as long as
    // buffer is.
    DataBufferFresp* response = nullptr;
};

bool AllZero(const std::vector<double>& values) {
    // An empty vector also counts as all zero, so callers check the size as well.
    return std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
}

} // namespace

TEST_F(ResponseBuffer, RecordsFillTheStoredAndTheZeroSignals) {
    Open(0, Newton, UnitG, 1);
    auto& frf = dynamic_cast<DataBufferFrf&>(*buffer);
    EXPECT_TRUE(buffer->IsFrequencyResponse());
    EXPECT_TRUE(buffer->IsDynamic());
    // 801 lines of three doubles: 801 * 24 bytes.
    EXPECT_EQ(buffer->GetDataSize(801), 19224u);

    ASSERT_TRUE(buffer->SelectRecord(0));
    const Response expected = FrequencyResponseBufferValues(801);
    EXPECT_EQ(frf.re->FindValues(0), expected.re);
    EXPECT_EQ(frf.im->FindValues(0), expected.im);
    EXPECT_EQ(frf.coh->FindValues(0), expected.coh);
    EXPECT_EQ(buffer->GetSampleCount(), 801u);
    // 800 lines: 2048 time samples; the autospectra have the response's length.
    for (const auto& signal : {frf.tin, frf.tout}) {
        // 2048 is 800 * 2.56. These signals are not in the file; they get their length from the
        // line count and are filled with zeros.
        EXPECT_EQ(signal->FindValues(0).size(), 2048u);
        EXPECT_TRUE(AllZero(signal->FindValues(0)));
    }
    for (const auto& signal : {frf.ain, frf.aout}) {
        EXPECT_EQ(signal->FindValues(0).size(), 801u);
        EXPECT_TRUE(AllZero(signal->FindValues(0)));
    }

    // Units and abscissas from the channels and the definition.
    EXPECT_TRUE(UnitsEqual(frf.re->GetSignalUnit()->GetInputUnit(), Newton));
    EXPECT_TRUE(UnitsEqual(frf.re->GetSignalUnit()->GetOutputUnit(), UnitG));
    // One unit object is shared by both parts, so a change made through one shows in the other.
    EXPECT_EQ(frf.im->GetSignalUnit(), frf.re->GetSignalUnit());
    EXPECT_TRUE(UnitsEqual(frf.ain->GetSignalUnit()->GetUnit(), Newton));
    EXPECT_TRUE(UnitsEqual(frf.aout->GetSignalUnit()->GetUnit(), UnitG));
    EXPECT_DOUBLE_EQ(frf.re->GetAbscissa()->step, 1000.0 / 800);
    EXPECT_EQ(frf.re->GetAbscissa()->name, "f");
    EXPECT_EQ(frf.aout->GetAbscissa(), frf.re->GetAbscissa());
    // In milliseconds: 1000 / 2560 = 0.390625. The 2048 samples then cover 800 ms, which is 800
    // lines divided by 1000 Hz.
    EXPECT_DOUBLE_EQ(frf.tout->GetAbscissa()->step, 1000.0 / (2.56 * 1000));
    EXPECT_TRUE(UnitsEqual(frf.tin->GetAbscissa()->unit, UnitMillisecond));
    EXPECT_TRUE(frf.phaseView->phaseLags); // the record's phase sign

    // One line: 0 lines go up to 25, 64 time samples.
    ASSERT_TRUE(buffer->SelectRecord(1));
    // The lowest line count of 25 times 2.56 gives the 64 samples. Signals sized for the 801 lines
    // before must shrink again here.
    EXPECT_EQ(frf.tin->FindValues(0).size(), 64u);
    EXPECT_EQ(frf.aout->FindValues(0).size(), 1u);
    EXPECT_EQ(buffer->GetDataSize(1), 24u);
    // The phase sign belongs to the record: the first one had set it and this one takes it back.
    EXPECT_FALSE(frf.phaseView->phaseLags);
}

TEST_F(ResponseBuffer, DisplaySignalsByTheViewMode) {
    Open(0, Newton, UnitG);
    auto& frf = dynamic_cast<DataBufferFrf&>(*buffer);
    using Ptrs = std::vector<Signal*>;
    // Asks for the list anew on each call, so it follows s1. Addresses are compared, which means
    // that the buffer must hand out its own signals and not equal copies.
    const auto listed = [&] {
        Ptrs out;
        for (const auto& s : buffer->GetDisplaySignals())
            out.push_back(s.get());
        return out;
    };
    // View mode 6 lists the two time signals, 7 the two autospectra, and 0 the five signals of the
    // response.
    buffer->setup.body.measurement.settings.s1 = 6;
    EXPECT_EQ(listed(), (Ptrs{frf.tin.get(), frf.tout.get()}));
    buffer->setup.body.measurement.settings.s1 = 7;
    EXPECT_EQ(listed(), (Ptrs{&frf.ainDisplay->GetOutput(), &frf.aoutDisplay->GetOutput()}));
    buffer->setup.body.measurement.settings.s1 = 0;
    EXPECT_EQ(listed(), (Ptrs{&frf.realImag->GetFirstOutput(), &frf.realImag->GetSecondOutput(),
                              &frf.frfDisplay->GetOutput(), &frf.phaseView->GetOutput(), frf.coh.get()}));
    Ptrs stored;
    for (const auto& s : buffer->GetSignals())
        stored.push_back(s.get());
    EXPECT_EQ(stored, (Ptrs{frf.re.get(), frf.im.get(), &frf.amplitudePhase->GetFirstOutput(),
                            &frf.amplitudePhase->GetSecondOutput(), frf.coh.get()}));
    // The main signal is the amplitude worked out from the stored parts, not one of the stored
    // parts.
    EXPECT_EQ(buffer->GetMainSignal().get(), &frf.amplitudePhase->GetFirstOutput());
}

TEST_F(ResponseBuffer, ThePasBufferAnswersForTheMissingOutputSpectrum) {
    Open(3, Newton, UnitG);
    auto* pas = dynamic_cast<DataBufferPas*>(buffer.get());
    ASSERT_NE(pas, nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // Only the signal getter falls back to the input spectrum. The data getter returns null, so
    // code that uses the raw values has to check for it.
    EXPECT_EQ(pas->GetAoutData(), nullptr);
    EXPECT_EQ(pas->GetAoutSignal(), pas->GetAinSignal());
    EXPECT_EQ(pas->GetAmplitudeSignal()->name, "Aout");
    EXPECT_EQ(pas->GetAoutDisplaySignal(), pas->GetFrfDisplaySignal());
    EXPECT_EQ(pas->GetAinSignal()->FindValues(0).size(), 801u);
    EXPECT_EQ(pas->GetToutSignal()->FindValues(0).size(), 2048u);
    // The amplitude is the output autospectrum, in the output channel's unit.
    EXPECT_TRUE(UnitsEqual(pas->GetAmplitudeSignal()->GetSignalUnit()->GetUnit(), UnitG));
    EXPECT_TRUE(UnitsEqual(pas->GetAinSignal()->GetSignalUnit()->GetUnit(), Newton));
    ASSERT_NE(pas->GetAinData(), nullptr);
    // Index 800 is the last of the 801 lines; its value is 397.
    EXPECT_EQ(pas->GetReData()[800], FrequencyResponseBufferValues(801).re[800]);

    // Every other mode gives the full buffer; the family's base answers nothing.
    for (int32_t mode : {0, 1, 2, 4}) {
        MeasSetup other;
        MakeSetup(other, ResponseDefinition(mode));
        std::unique_ptr<DataBuffer> made(CreateDataBufferForSetup(&other, nullptr));
        EXPECT_NE(dynamic_cast<DataBufferFrf*>(made.get()), nullptr) << mode;
    }
    // A plain DataBufferFresp has no signals of its own, so these calls return null and a caller
    // must be ready for that.
    DataBufferFresp base;
    EXPECT_EQ(base.GetAoutSignal(), nullptr);
    EXPECT_EQ(base.GetReData(), nullptr);
    EXPECT_EQ(base.UpdateFrfDisplay(), nullptr);
}

TEST_F(ResponseBuffer, ViewUnitsByTheMeasuredQuantities) {
    Settings settings;
    settings.amplitudeKind = 1;
    // A force input with an acceleration output: the setup's response kind (1: channels 1 and 2).
    Open(0, Newton, UnitG);
    auto* frf = dynamic_cast<DataBufferFrf*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The scale kind reaches only the display signals: the view's unit below keeps kind 0 while
    // the display's has 2.
    buffer->setup.body.measurement.settings.s3 = 2;
    frf->BuildDisplayUnits(settings);
    // Fetched after the units are built. The input keeps N, while the measured g of the output
    // gives way to the m/s² that the settings name for channel 2.
    const SignalUnitPtr view = frf->frfView->GetOutput().GetSignalUnit();
    EXPECT_TRUE(UnitsEqual(view->GetInputUnit(), Newton));
    EXPECT_TRUE(UnitsEqual(view->GetOutputUnit(), MPerS2));
    EXPECT_EQ(view->GetScaleKind(), 0);
    const SignalUnitPtr display = frf->frfDisplay->GetOutput().GetSignalUnit();
    EXPECT_EQ(display->GetScaleKind(), 2);
    const SignalUnitPtr ain = frf->ainDisplay->GetOutput().GetSignalUnit();
    EXPECT_TRUE(UnitsEqual(ain->GetUnit(), Newton));
    EXPECT_EQ(ain->GetAmplitudeCharacteristic(), 1); // the settings' kind, the setup has none
    EXPECT_EQ(ain->GetScaleKind(), 2);
    EXPECT_DOUBLE_EQ(ain->GetReference(), GetUnitReferenceValue(Newton));
    // The view signals keep characteristic 3 although the settings ask for kind 1.
    EXPECT_EQ(frf->aoutView->GetOutput().GetSignalUnit()->GetAmplitudeCharacteristic(), 3);
    // The setup's own amplitude kind wins.
    buffer->setup.body.measurement.settings.s12 = 2;
    frf->BuildDisplayUnits(settings);
    EXPECT_EQ(frf->aoutDisplay->GetOutput().GetSignalUnit()->GetAmplitudeCharacteristic(), 2);

    // Velocity over velocity: kind 0, the measured units.
    buffer.reset();
    Open(0, UnitMPerS, UnitMPerS);
    frf = dynamic_cast<DataBufferFrf*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0));
    frf->BuildDisplayUnits(settings);
    const SignalUnitPtr same = frf->frfView->GetOutput().GetSignalUnit();
    EXPECT_TRUE(UnitsEqual(same->GetInputUnit(), UnitMPerS));
    EXPECT_TRUE(UnitsEqual(same->GetOutputUnit(), UnitMPerS));
}

TEST_F(ResponseBuffer, DisplayedAmplitudeAndPhaseThroughTheTransforms) {
    Settings settings;
    Open(0, Newton, UnitG);
    auto& frf = dynamic_cast<DataBufferFrf&>(*buffer);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // Kind 1 shows g as m/s²: the amplitude grows by the standard gravity.
    frf.BuildDisplayUnits(settings);
    const Response r = FrequencyResponseBufferValues(801);
    const std::vector<double>& shown = frf.UpdateFrfDisplay()->FindValues(0);
    auto phase = frf.GetPhaseViewSignal();
    // A signal got through a getter has to be updated before its values are read; UpdateFrfDisplay
    // above does this itself.
    phase->Update(0);
    const std::vector<double>& phases = phase->FindValues(0);
    ASSERT_EQ(shown.size(), 801u);
    ASSERT_EQ(phases.size(), 801u);
    // Every 40th line, 21 in all, with both ends included.
    for (size_t i = 0; i < shown.size(); i += 40) {
        const std::complex<double> z(r.re[i], r.im[i]);
        EXPECT_NEAR(shown[i], std::abs(z) * 9.80665, 1e-9 * (1 + shown[i])) << i;
        EXPECT_NEAR(phases[i], std::arg(z) * 180.0 / M_PI, 1e-9) << i;
    }
    // Back to real and imaginary parts in the view unit.
    auto real = frf.GetRealViewSignal();
    real->Update(0);
    EXPECT_NEAR(real->FindValues(0)[7], r.re[7] * 9.80665, 1e-9);

    // Phase mode 1 shows [0, 360).
    settings.phaseMode = 1;
    frf.BuildDisplayUnits(settings);
    phase->Update(0);
    for (size_t i = 0; i < phases.size(); i += 40) {
        double expected = std::arg(std::complex<double>(r.re[i], r.im[i])) * 180.0 / M_PI;
        if (expected < 0)
            expected += 360.0;
        EXPECT_NEAR(phase->FindValues(0)[i], expected, 1e-9) << i;
    }
}

TEST_F(ResponseBuffer, ValuesThroughCarriersAndSavedRecords) {
    Open(0, Newton, UnitG);
    auto& frf = dynamic_cast<DataBufferFrf&>(*buffer);
    ASSERT_TRUE(buffer->SelectRecord(1));
    DataBufferOld carrier;
    buffer->GetValues(carrier);
    ASSERT_EQ(carrier.itemCount, 1u);
    // A carrier item holds the three values of one line: real, imaginary, coherence.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(carrier.payload.data()), 24),
              Doubles({-3.0, 2.0, 0.9}));
    // An empty coherence gives items of zeros.
    frf.coh->GetData(0);
    // Without a coherence the whole item is zero, even though the real and imaginary parts still
    // hold -3 and 2. The item count stays 1.
    buffer->GetValues(carrier);
    EXPECT_EQ(carrier.itemCount, 1u);
    EXPECT_EQ(carrier.payload, std::vector<uint8_t>(24, 0));

    // Three items in: three values each; saved as Re, Im, Coh.
    DataBufferOld three;
    three.itemCount = 3;
    const QByteArray items = Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9});
    three.payload.assign(items.begin(), items.end());
    // The buffer held one line and takes three now. The second value of each item goes to the
    // imaginary part: 2, 5, 8.
    buffer->SetValues(three);
    EXPECT_EQ(frf.im->FindValues(0), (std::vector<double>{2, 5, 8}));
    const QString path = FormatDataFileName(dir.path(), 7);
    const int64_t before = ReadBytes(path).size();
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(5000, 0, 3), true, false));
    buffer->Close();
    const QByteArray bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), before + 131 + 408 + 2 * 78 + 72);
    // The file keeps whole arrays where the carrier keeps lines, so the same nine values come out
    // in another order.
    EXPECT_EQ(bytes.right(72), Doubles({1, 4, 7, 2, 5, 8, 3, 6, 9}));
}
