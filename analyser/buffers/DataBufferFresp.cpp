/*
 * Serves frequency-response records: stored real, imaginary and coherence arrays, plus time
 * signals, spectra and views derived through a chain of transforms. The base class does the record
 * and carrier work against a table of signals called answers, which the constructors of the two
 * concrete classes fill through SetAnswers. BuildSignalUnits must run before BuildDisplayUnits,
 * since the display units are worked out from the units set on the measured signals. Transforms
 * take raw pointers to their inputs, so construction runs from the signals outward and destruction
 * runs the other way.
 */
#include "analyser/buffers/DataBufferFresp.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/DefinitionValues.h"
#include "analyser/signals/SignalValueOps.h"

#include <algorithm>
#include <cstring>

namespace k220 {

namespace {

constexpr int32_t ForceQuantity = 11;

using SignalPtr = DataBufferFresp::SignalPtr;

// A signal owned by a transform, kept alive with it.
template <typename T> SignalPtr Part(const std::shared_ptr<T>& owner, Signal& signal) {
    // The result shares ownership of the transform but points at a signal inside it, so holding
    // the signal keeps the transform alive. It does not keep the transform's own inputs alive, as
    // those are raw pointers, so it must not be used once the buffer is gone.
    return owner ? SignalPtr(owner, &signal) : nullptr;
}

SignalPtr NamedSignal(const char16_t* name, SignalCharacteristicsPtr characteristics) {
    return std::make_shared<Signal>(QString::fromUtf16(name), std::move(characteristics));
}

// Motion is recognised by compatibility with the unit g, force by the unit's quantity number.
bool IsMotionUnit(const PhysicalUnit& unit) {
    return AreUnitsCompatible(&unit, &UnitG, true, true);
}

bool IsForceUnit(const PhysicalUnit& unit) {
    return GetUnitQuantity(unit) == ForceQuantity;
}

SignalAbscissaPtr FrequencyAbscissa(const MeasDefinition& definition) {
    // The step helper returns a pair, of which only the first part is the step.
    return MakeSignalAbscissa(GetAbscissaStartOf(definition), GetAbscissaStepOf(definition).first,
                              QString::fromUtf16(AxisNameFrequency), UnitHz);
}

SignalAbscissaPtr TimeAbscissa(const MeasDefinition& definition) {
    // The interval is scaled by 1000 to match the millisecond unit of the axis: 0.0005 becomes 0.5
    // ms.
    return MakeSignalAbscissa(0.0, GetSampleIntervalOf(definition) * 1000.0, QString::fromUtf16(AxisNameTime),
                              UnitMillisecond);
}

SignalUnitPtr AmplitudeUnit(const PhysicalUnit& unit, int32_t kind, int32_t display, double reference) {
    return std::make_shared<SignalUnitAmpl>(unit, kind, display, reference, 0);
}

// The view-mode, response-kind and display values of the setup.
const MeasSettingsBlock& Settings(const DataBuffer& buffer) {
    return buffer.setup.body.measurement.settings;
}

} // namespace

std::pair<PhysicalUnit, PhysicalUnit> SelectFrfViewUnits(int32_t responseKind, const PhysicalUnit& inputUnit,
                                                         const PhysicalUnit& outputUnit,
                                                         const FrfDisplaySettings& settings) {
    // Kind 0 keeps the measured pair as it is, without consulting the display settings.
    if (responseKind == 0)
        return {inputUnit, outputUnit};
    return SelectFrequencyResponseUnits(responseKind, inputUnit, outputUnit, settings);
}

// ---- the family's base ----

DataBufferFresp::DataBufferFresp() {
    allocatesSamples = true;
}

DataBufferFresp::~DataBufferFresp() = default;

bool DataBufferFresp::IsFrequencyResponse() const {
    return true;
}

std::vector<SignalPtr> DataBufferFresp::GetSignals() {
    return {GetReSignal(), GetImSignal(), GetAmplitudeSignal(), GetPhaseSignal(), GetCohSignal()};
}

std::vector<SignalPtr> DataBufferFresp::GetDisplaySignals() {
    // The setup's s1 picks the group on show: 6 the two time signals, 7 the two spectra, any other
    // value the response views with the coherence. Apart from the coherence, the default group
    // holds converted views, unlike GetSignals, which returns the measured values.
    switch (Settings(*this).s1) {
    case 6:
        return {GetTinSignal(), GetToutSignal()};
    case 7:
        return {GetAinDisplaySignal(), GetAoutDisplaySignal()};
    default:
        return {GetRealViewSignal(), GetImagViewSignal(), GetFrfDisplaySignal(), GetPhaseViewSignal(),
                GetCohSignal()};
    }
}

// The order is real, imaginary, coherence, with null for a signal that is missing or empty, so
// there are three entries in any case. The pointers go straight into the signals' vectors and
// become invalid when those are resized.
std::vector<double*> DataBufferFresp::GetValueArrays() {
    std::vector<double*> arrays;
    for (const SignalPtr& signal : {GetReSignal(), GetImSignal(), GetCohSignal()}) {
        double* data = nullptr;
        if (signal) {
            std::vector<double>& values = signal->GetValuesForWrite(0);
            data = values.empty() ? nullptr : values.data();
        }
        arrays.push_back(data);
    }
    return arrays;
}

uint32_t DataBufferFresp::GetDataSize(uint32_t count) {
    // Three doubles per line: 801 lines take 19224 bytes.
    return 24 * count;
}

void DataBufferFresp::GetValues(DataBufferOld& out) {
    const uint32_t n = GetSampleCount();
    out.itemCount = n;
    out.payload.assign(size_t{n} * 24, 0);
    const SignalPtr stored[3] = {GetReSignal(), GetImSignal(), GetCohSignal()};
    const double* arrays[3] = {};
    // The three arrays are checked before the first copy, so the payload is either complete or
    // zero throughout.
    for (int k = 0; k < 3; ++k) {
        if (!stored[k])
            return;
        const std::vector<double>& values = stored[k]->FindValues(0);
        // An array without the current count of values gives items of zeros.
        if (values.size() < n || values.empty())
            return;
        arrays[k] = values.data();
    }
    for (uint32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            std::memcpy(out.payload.data() + (size_t{i} * 3 + k) * 8, arrays[k] + i, 8);
}

void DataBufferFresp::SetValues(const DataBufferOld& in) {
    // The count is limited to whole items really present: an item count of 10 with a 100-byte
    // payload gives 4 lines.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(in.itemCount, in.payload.size() / 24));
    const SignalPtr stored[3] = {GetReSignal(), GetImSignal(), GetCohSignal()};
    for (int k = 0; k < 3; ++k) {
        if (!stored[k])
            continue;
        double* data = stored[k]->GetData(n);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(data + i, in.payload.data() + (size_t{i} * 3 + k) * 8, 8);
    }
}

uint32_t DataBufferFresp::WriteData(Stream& out) {
    // The saved header's count, which its data size was taken from; missing values are zeros.
    const uint32_t n = header.sampleCount;
    // Arrays are written one after another in this order, which ReadRecordData repeats. With 801
    // lines the imaginary part starts at byte 6408 and the coherence at 12816.
    for (const SignalPtr& signal : {GetReSignal(), GetImSignal(), GetCohSignal()}) {
        std::vector<double> values(n, 0.0);
        if (signal) {
            const std::vector<double>& have = signal->FindValues(0);
            // A longer array is cut to n values and a shorter one is padded with zeros, so the
            // record has its announced length in both cases.
            std::copy_n(have.begin(), std::min<size_t>(have.size(), n), values.begin());
        }
        if (n != 0 && !out.Write(values.data(), n * 8))
            return 0;
    }
    return 24 * n;
}

bool DataBufferFresp::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    if (!stream.Seek(static_cast<int64_t>(entry.dataOffset)))
        return true;
    // The phase sign flag belongs to the single record, so units and axes are rebuilt for each one
    // read. The call reaches the concrete class's version.
    BuildSignalUnits(GetPhaseSignFlag(entry.header));
    const uint32_t n = entry.header.sampleCount; // packed: by value
    for (const SignalPtr& signal : {GetReSignal(), GetImSignal(), GetCohSignal()}) {
        if (!signal)
            continue;
        double* data = signal->GetData(n);
        // A failed read keeps what was read.
        if (n != 0)
            stream.Read(data, n * 8);
    }
    const SignalPtr reSignal = GetReSignal();
    const size_t c = reSignal ? reSignal->FindValues(0).size() : 0;
    uint32_t lines = 0;
    uint32_t fftSamples = 0;
    // One less than the number of stored values is passed, so 801 values ask for the sizes that
    // belong to 800.
    LinesAndFftSizeFor(static_cast<double>(c) - 1.0, lines, fftSamples);
    // Time signals and spectra are not part of the record data. They get zeroed arrays of matching
    // length so that no values of the record read before remain beside the new response.
    for (const SignalPtr& signal : {GetTinSignal(), GetToutSignal()})
        if (signal)
            signal->GetZeroedData(fftSamples);
    for (const SignalPtr& signal : {GetAinSignal(), GetAoutSignal()})
        if (signal)
            signal->GetZeroedData(c);
    return true;
}

void DataBufferFresp::CopySettingsFrom(const DataBuffer* other) {
    // Settings pass only between buffers of the same data type. The second window needs the cast
    // as well, since it belongs to this class and not to the common base.
    if (other == nullptr || other->CurrentDefinition().DataType() != currentDefinition->DataType())
        return;
    sampleWindow = other->sampleWindow;
    if (const auto* response = dynamic_cast<const DataBufferFresp*>(other))
        sampleWindow2 = response->sampleWindow2;
}

SignalPtr DataBufferFresp::GetMainSignal() {
    return GetAmplitudeSignal();
}

// Reports success without loading anything.
bool DataBufferFresp::LoadReference(const QString&) {
    return true;
}

bool DataBufferFresp::IsDynamic() const {
    return true;
}

uint32_t DataBufferFresp::GetSampleCount() {
    return currentHeader->sampleCount;
}

// The signal getters answer from the table filled in the constructor, so both response classes
// share them even where one signal stands in for another.
SignalPtr DataBufferFresp::GetTinSignal() {
    return answers.tin;
}
SignalPtr DataBufferFresp::GetToutSignal() {
    return answers.tout;
}
SignalPtr DataBufferFresp::GetAinSignal() {
    return answers.ain;
}
SignalPtr DataBufferFresp::GetAoutSignal() {
    return answers.aout;
}
// The data getters go through DataOf, which gives null for a signal that is not there.
double* DataBufferFresp::GetReData() {
    return DataOf(GetReSignal());
}
double* DataBufferFresp::GetImData() {
    return DataOf(GetImSignal());
}
double* DataBufferFresp::GetCohData() {
    return DataOf(GetCohSignal());
}
double* DataBufferFresp::GetAmplitudeData() {
    return DataOf(GetAmplitudeSignal());
}
double* DataBufferFresp::GetPhaseData() {
    return DataOf(GetPhaseSignal());
}
double* DataBufferFresp::GetTinData() {
    return DataOf(GetTinSignal());
}
double* DataBufferFresp::GetToutData() {
    return DataOf(GetToutSignal());
}
double* DataBufferFresp::GetAinData() {
    return DataOf(GetAinSignal());
}
double* DataBufferFresp::GetAoutData() {
    return DataOf(GetAoutSignal());
}
SignalPtr DataBufferFresp::GetReSignal() {
    return answers.re;
}
SignalPtr DataBufferFresp::GetImSignal() {
    return answers.im;
}
SignalPtr DataBufferFresp::GetAmplitudeSignal() {
    return answers.amplitude;
}
SignalPtr DataBufferFresp::GetPhaseSignal() {
    return answers.phase;
}
SignalPtr DataBufferFresp::GetCohSignal() {
    return answers.coh;
}
SignalPtr DataBufferFresp::GetRealViewSignal() {
    return answers.realView;
}
SignalPtr DataBufferFresp::GetImagViewSignal() {
    return answers.imagView;
}
SignalPtr DataBufferFresp::GetFrfDisplaySignal() {
    return answers.frfDisplay;
}
SignalPtr DataBufferFresp::GetPhaseViewSignal() {
    return answers.phaseView;
}
SignalPtr DataBufferFresp::GetAinDisplaySignal() {
    return answers.ainDisplay;
}
SignalPtr DataBufferFresp::GetAoutDisplaySignal() {
    return answers.aoutDisplay;
}
SignalPtr DataBufferFresp::UpdateFrfDisplay() {
    // The display signal is updated before it is handed out, so the caller gets values that follow
    // the present inputs.
    if (answers.frfDisplay)
        answers.frfDisplay->Update(0);
    return answers.frfDisplay;
}
// These do nothing at this level; the two classes below supply them, because the units depend on
// which signals are measured.
void DataBufferFresp::BuildSignalUnits(bool) {}
void DataBufferFresp::BuildDisplayUnits(const FrfDisplaySettings&) {}

void DataBufferFresp::SetAnswers(const StoredSignals& stored,
                                 const std::shared_ptr<TransformAmplPhase>& amplitudePhase,
                                 const std::shared_ptr<TransformRealImag>& realImag,
                                 const std::shared_ptr<TransformPhaseViewUnit>& phaseView,
                                 const std::shared_ptr<TransformAmplDisplayUnit>& frfDisplay,
                                 const std::shared_ptr<TransformAmplDisplayUnit>& ainDisplay,
                                 const std::shared_ptr<TransformAmplDisplayUnit>& aoutDisplay) {
    // The order must follow the fields of answers, as this is a positional list. The transforms
    // must not be null: their outputs are fetched before Part tests the owner. Entries taken from
    // a transform share its ownership, which is why the destructors empty this table first.
    answers = {stored.tin,
               stored.tout,
               stored.ain,
               stored.aout,
               stored.re,
               stored.im,
               Part(amplitudePhase, amplitudePhase->GetFirstOutput()),
               Part(amplitudePhase, amplitudePhase->GetSecondOutput()),
               stored.coh,
               Part(realImag, realImag->GetFirstOutput()),
               Part(realImag, realImag->GetSecondOutput()),
               Part(frfDisplay, frfDisplay->GetOutput()),
               Part(phaseView, phaseView->GetOutput()),
               Part(ainDisplay, ainDisplay->GetOutput()),
               Part(aoutDisplay, aoutDisplay->GetOutput())};
}

PhysicalUnit DataBufferFresp::ChannelUnit(size_t channel) const {
    const std::vector<ChannelSetup>& channels = *currentChannelSetups;
    // A setup with fewer channels yields no unit for the missing ones and is not an error.
    return channel < channels.size() ? channels[channel].unit : UnitNone;
}

double* DataBufferFresp::DataOf(const SignalPtr& signal) {
    // Asks for an array of the current record's sample count, so the pointer belongs to that count
    // and should be fetched again after another record is read.
    return signal ? signal->GetData(GetSampleCount()) : nullptr;
}

// ---- every response mode but 3 ----

DataBufferFrf::DataBufferFrf()
    : re(NamedSignal(u"Re", MakeSignalCharacteristicsCommon())),
      im(NamedSignal(u"Im", MakeSignalCharacteristicsCommon())),
      coh(NamedSignal(u"Coh", MakeSignalCharacteristicsCommon())),
      tin(NamedSignal(u"Tin", MakeSignalCharacteristicsTime())),
      tout(NamedSignal(u"Tout", MakeSignalCharacteristicsTime())),
      ain(NamedSignal(u"Ain", MakeSignalCharacteristicsAmpl())),
      aout(NamedSignal(u"Aout", MakeSignalCharacteristicsAmpl())),
      amplitudePhase(std::make_shared<TransformAmplPhase>(re.get(), im.get())),
      frfView(std::make_shared<TransformFrfViewUnit>(&amplitudePhase->GetFirstOutput())),
      ainView(std::make_shared<TransformAmplViewUnit>(ain.get())),
      aoutView(std::make_shared<TransformAmplViewUnit>(aout.get())),
      phaseView(std::make_shared<TransformPhaseViewUnit>(&amplitudePhase->GetSecondOutput(), frfView.get())),
      frfDisplay(std::make_shared<TransformAmplDisplayUnit>(&frfView->GetOutput())),
      ainDisplay(std::make_shared<TransformAmplDisplayUnit>(&ainView->GetOutput())),
      aoutDisplay(std::make_shared<TransformAmplDisplayUnit>(&aoutView->GetOutput())),
      realImag(std::make_shared<TransformRealImag>(&frfView->GetOutput(), &phaseView->GetOutput())) {
    // Amplitude and phase come from the real and imaginary parts, pass through a view stage that
    // converts units, and the amplitude then goes on to a display stage. realImag recombines the
    // view amplitude and view phase, so those parts follow the view unit but not the display
    // scaling. The initialisers above use members made before them, so the declaration order in
    // the class has to keep to this sequence.
    SetAnswers({tin, tout, ain, aout, re, im, coh}, amplitudePhase, realImag, phaseView, frfDisplay,
               ainDisplay, aoutDisplay);
}

DataBufferFrf::~DataBufferFrf() {
    Close();
    // The table belongs to the base class and co-owns the transforms. If it were not emptied here,
    // the resets below would only drop one reference each, and the transforms would outlive the
    // signals they point to.
    answers = {};
    // The dependants go before the signals they are computed from.
    realImag.reset();
    aoutDisplay.reset();
    ainDisplay.reset();
    frfDisplay.reset();
    phaseView.reset();
    aoutView.reset();
    ainView.reset();
    frfView.reset();
    amplitudePhase.reset();
}

// The first channel is taken as the input and the second as the output. Units and axes are set on
// one signal and borrowed by the others, so a change at the source reaches its dependants.
void DataBufferFrf::BuildSignalUnits(bool phaseSignInverted) {
    const PhysicalUnit input = ChannelUnit(0);
    const PhysicalUnit output = ChannelUnit(1);
    re->SetSignalUnit(std::make_shared<SignalUnitFrf>(input, output, 0));
    // The imaginary part takes its unit from the real part, so the two cannot differ.
    im->SetUnitSource(re.get());
    tin->SetSignalUnit(std::make_shared<SignalUnitCommon>(input));
    tout->SetSignalUnit(std::make_shared<SignalUnitCommon>(output));
    // Spectra take the units of their own time signals but, further down, the frequency axis of
    // the real part.
    ain->SetUnitSource(tin.get());
    aout->SetUnitSource(tout.get());
    re->SetAbscissa(FrequencyAbscissa(*currentDefinition));
    im->SetAbscissaSource(re.get());
    ain->SetAbscissaSource(re.get());
    aout->SetAbscissaSource(re.get());
    tin->SetAbscissa(TimeAbscissa(*currentDefinition));
    tout->SetAbscissaSource(tin.get());
    phaseView->SetSignInverted(phaseSignInverted);
}

void DataBufferFrf::BuildDisplayUnits(const FrfDisplaySettings& settings) {
    const std::vector<ChannelSetup>& channels = *currentChannelSetups;
    // Stands in for a missing channel. It is a local of the whole function because the references
    // below may point to it.
    const ChannelSetup defaultChannel;
    const ChannelSetup& inputChannel = channels.size() >= 1 ? channels[0] : defaultChannel;
    const ChannelSetup& outputChannel = channels.size() >= 2 ? channels[1] : defaultChannel;
    const MeasSettingsBlock& values = Settings(*this);
    // Only a response between a force and a motion can be shown as another kind.
    int32_t kind = 0;
    // The pair counts in either order: force in and g out lets s2 choose the kind, whereas g on
    // both channels stays at kind 0 and shows the measured units.
    if (channels.size() >= 2 && ((IsMotionUnit(inputChannel.unit) && IsForceUnit(outputChannel.unit)) ||
                                 (IsForceUnit(inputChannel.unit) && IsMotionUnit(outputChannel.unit))))
        kind = static_cast<int32_t>(values.s2);
    // The units are read back from the real part, so BuildSignalUnits must have run before this.
    const SignalUnitPtr measured = re->GetSignalUnit();
    const auto [viewInput, viewOutput] =
        SelectFrfViewUnits(kind, measured->GetInputUnit(), measured->GetOutputUnit(), settings);
    const auto display = static_cast<int32_t>(values.s3);
    const auto amplitudeKind = static_cast<int32_t>(
        GetAmplitudeKindFor(values.s12, static_cast<uint32_t>(settings.GetAmplitudeKind())));

    // The view targets convert units only, with fixed kind 3, display 0 and reference 1.0. The
    // display targets further down add the chosen amplitude kind, the s3 display form and the
    // unit's reference value.
    frfView->SetTargetUnit(std::make_shared<SignalUnitFrf>(viewInput, viewOutput, 0));
    ainView->SetTargetUnit(AmplitudeUnit(viewInput, 3, 0, 1.0));
    aoutView->SetTargetUnit(AmplitudeUnit(viewOutput, 3, 0, 1.0));
    phaseView->SetDisplayMode(settings.GetPhaseDisplayMode());
    frfDisplay->SetTargetUnit(std::make_shared<SignalUnitFrf>(viewInput, viewOutput, display));
    // Input and output may have different view units, so each spectrum gets the reference value of
    // its own unit.
    ainDisplay->SetTargetUnit(
        AmplitudeUnit(viewInput, amplitudeKind, display, GetUnitReferenceValue(viewInput)));
    aoutDisplay->SetTargetUnit(
        AmplitudeUnit(viewOutput, amplitudeKind, display, GetUnitReferenceValue(viewOutput)));
}

// ---- response mode 3 ----

DataBufferPas::DataBufferPas()
    : re(NamedSignal(u"Re", MakeSignalCharacteristicsCommon())),
      im(NamedSignal(u"Im", MakeSignalCharacteristicsCommon())),
      coh(NamedSignal(u"Coh", MakeSignalCharacteristicsCommon())),
      tin(NamedSignal(u"Tin", MakeSignalCharacteristicsTime())),
      tout(NamedSignal(u"Tout", MakeSignalCharacteristicsTime())),
      ain(NamedSignal(u"Ain", MakeSignalCharacteristicsAmpl())),
      amplitudePhase(std::make_shared<TransformAmplPhase>(re.get(), im.get())),
      amplitudeView(std::make_shared<TransformAmplViewUnit>(&amplitudePhase->GetFirstOutput())),
      ainView(std::make_shared<TransformAmplViewUnit>(ain.get())),
      phaseView(
          std::make_shared<TransformPhaseViewUnit>(&amplitudePhase->GetSecondOutput(), amplitudeView.get())),
      amplitudeDisplay(std::make_shared<TransformAmplDisplayUnit>(&amplitudeView->GetOutput())),
      ainDisplay(std::make_shared<TransformAmplDisplayUnit>(&ainView->GetOutput())),
      realImag(std::make_shared<TransformRealImag>(&amplitudeView->GetOutput(), &phaseView->GetOutput())) {
    // In this mode the amplitude computed from the real and imaginary parts plays the part of the
    // output spectrum, so it takes that name.
    amplitudePhase->GetFirstOutput().SetName(QStringLiteral("Aout"));
    // No measured output autospectrum: the input's stands in, and the amplitude display shows
    // the response's amplitude.
    SetAnswers({tin, tout, ain, ain, re, im, coh}, amplitudePhase, realImag, phaseView, amplitudeDisplay,
               ainDisplay, amplitudeDisplay);
}

DataBufferPas::~DataBufferPas() {
    Close();
    // Emptied first for the same reason as in the other class: the entries co-own the transforms
    // that are released next.
    answers = {};
    realImag.reset();
    ainDisplay.reset();
    amplitudeDisplay.reset();
    phaseView.reset();
    ainView.reset();
    amplitudeView.reset();
    amplitudePhase.reset();
}

// No measured output autospectrum.
double* DataBufferPas::GetAoutData() {
    // GetAoutSignal answers with the input spectrum in this mode, so going through DataOf would
    // hand out input values as output data.
    return nullptr;
}

void DataBufferPas::BuildSignalUnits(bool phaseSignInverted) {
    // The real and imaginary parts get no unit of their own here; the units that matter sit on the
    // time signals and are borrowed from there.
    tin->SetSignalUnit(std::make_shared<SignalUnitCommon>(ChannelUnit(0)));
    tout->SetSignalUnit(std::make_shared<SignalUnitCommon>(ChannelUnit(1)));
    ain->SetUnitSource(tin.get());
    // The response's amplitude is the output autospectrum here, in the output's unit.
    amplitudePhase->GetFirstOutput().SetUnitSource(tout.get());
    // The frequency axis still starts at the real part, which the imaginary part and the input
    // spectrum share.
    re->SetAbscissa(FrequencyAbscissa(*currentDefinition));
    im->SetAbscissaSource(re.get());
    ain->SetAbscissaSource(re.get());
    tin->SetAbscissa(TimeAbscissa(*currentDefinition));
    tout->SetAbscissaSource(tin.get());
    phaseView->SetSignInverted(phaseSignInverted);
}

void DataBufferPas::BuildDisplayUnits(const FrfDisplaySettings& settings) {
    // Both units are read from the time signals, so BuildSignalUnits has to come first. No choice
    // of response kind is made: s2 is not used and the channels' units are shown directly.
    const PhysicalUnit inputUnit = tin->GetSignalUnit()->GetUnit();
    const PhysicalUnit outputUnit = tout->GetSignalUnit()->GetUnit();
    const MeasSettingsBlock& values = Settings(*this);
    const auto display = static_cast<int32_t>(values.s3);
    const auto amplitudeKind = static_cast<int32_t>(
        GetAmplitudeKindFor(values.s12, static_cast<uint32_t>(settings.GetAmplitudeKind())));
    ainView->SetTargetUnit(AmplitudeUnit(inputUnit, 3, 0, 1.0));
    // As in the other class, the view stage converts units with neutral values and leaves scaling
    // to the display stage.
    amplitudeView->SetTargetUnit(AmplitudeUnit(outputUnit, 3, 0, 1.0));
    phaseView->SetDisplayMode(settings.GetPhaseDisplayMode());
    ainDisplay->SetTargetUnit(
        AmplitudeUnit(inputUnit, amplitudeKind, display, GetUnitReferenceValue(inputUnit)));
    // This one transform serves as both the response display and the output spectrum display, so
    // its target applies to both view modes.
    amplitudeDisplay->SetTargetUnit(
        AmplitudeUnit(outputUnit, amplitudeKind, display, GetUnitReferenceValue(outputUnit)));
}

} // namespace k220
