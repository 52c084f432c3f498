#pragma once

#include "analyser/buffers/DataBuffer.h"
#include "analyser/project/FrequencyRanges.h"
#include "analyser/signals/Signal.h"
#include "analyser/signals/SignalTransforms.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The frequency-response measurement: each record stores the complex response and the coherence
// over the lines; the buffers present them as named signals, with the signals derived from them
// for the views and the displays, and time signals and autospectra of the right length.
namespace k220 {

// What the display side chooses for a frequency response: the channel units (for the response
// kinds that swap the force and the motion), how phases are shown and the amplitude kind.
class FrfDisplaySettings : public ChannelUnitProvider {
public:
    // 1: phases in [0, 360); any other value (-180, 180].
    virtual int32_t GetPhaseDisplayMode() const = 0;
    // 0: not set.
    virtual int32_t GetAmplitudeKind() const = 0;
};

// Kind 0 keeps the measured units; kinds 1 to 6 take the display settings' channel units.
std::pair<PhysicalUnit, PhysicalUnit> SelectFrfViewUnits(int32_t responseKind, const PhysicalUnit& inputUnit,
                                                         const PhysicalUnit& outputUnit,
                                                         const FrfDisplaySettings& settings);
// The setup's amplitude kind when not 0, else the settings' when not 0, else RMS (3).
inline uint32_t GetAmplitudeKindFor(uint32_t setupKind, uint32_t settingsKind) {
    return ChooseCharacteristic(setupKind, settingsKind);
}

class DataBufferFresp : public DataBuffer {
public:
    using SignalPtr = std::shared_ptr<Signal>;

    DataBufferFresp();
    ~DataBufferFresp() override;

    bool IsFrequencyResponse() const override;
    std::vector<SignalPtr> GetSignals() override;
    std::vector<SignalPtr> GetDisplaySignals() override;
    std::vector<double*> GetValueArrays() override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    void CopySettingsFrom(const DataBuffer* other) override;
    SignalPtr GetMainSignal() override;
    bool LoadReference(const QString& folder) override;
    bool IsDynamic() const override;
    uint32_t GetSampleCount() override;

    // ---- the signal accessors; each name once, where the family's table repeats it ----
    virtual SignalPtr GetTinSignal();
    virtual SignalPtr GetToutSignal();
    virtual SignalPtr GetAinSignal();
    virtual SignalPtr GetAoutSignal();
    // The signal's data resized to the current sample count; null without the signal.
    virtual double* GetReData();
    virtual double* GetImData();
    virtual double* GetCohData();
    virtual double* GetAmplitudeData();
    virtual double* GetPhaseData();
    virtual double* GetTinData();
    virtual double* GetToutData();
    virtual double* GetAinData();
    virtual double* GetAoutData();
    virtual SignalPtr GetReSignal();
    virtual SignalPtr GetImSignal();
    virtual SignalPtr GetAmplitudeSignal();
    virtual SignalPtr GetPhaseSignal();
    virtual SignalPtr GetCohSignal();
    virtual SignalPtr GetRealViewSignal();
    virtual SignalPtr GetImagViewSignal();
    virtual SignalPtr GetFrfDisplaySignal();
    virtual SignalPtr GetPhaseViewSignal();
    virtual SignalPtr GetAinDisplaySignal();
    virtual SignalPtr GetAoutDisplaySignal();
    // Brings the response's display signal up to date and answers it.
    virtual SignalPtr UpdateFrfDisplay();

    // Units and abscissas of the stored and the zero-filled signals, from the current definition
    // and channel records.
    using DataBuffer::BuildSignalUnits;
    virtual void BuildSignalUnits(bool phaseSignInverted);
    // The units the view and display transforms convert into.
    using DataBuffer::BuildDisplayUnits;
    virtual void BuildDisplayUnits(const FrfDisplaySettings& settings);

    SampleWindow sampleWindow2;

protected:
    // The signals the accessors answer, filled by the classes as they build them; all null in
    // the family's base.
    struct Answers {
        SignalPtr tin, tout, ain, aout, re, im, amplitude, phase, coh, realView, imagView, frfDisplay,
            phaseView, ainDisplay, aoutDisplay;
    };
    Answers answers;
    // The signals a class stores and zero-fills, in the accessors' order.
    struct StoredSignals {
        SignalPtr tin, tout, ain, aout, re, im, coh;
    };
    void SetAnswers(const StoredSignals& stored, const std::shared_ptr<TransformAmplPhase>& amplitudePhase,
                    const std::shared_ptr<TransformRealImag>& realImag,
                    const std::shared_ptr<TransformPhaseViewUnit>& phaseView,
                    const std::shared_ptr<TransformAmplDisplayUnit>& frfDisplay,
                    const std::shared_ptr<TransformAmplDisplayUnit>& ainDisplay,
                    const std::shared_ptr<TransformAmplDisplayUnit>& aoutDisplay);

    // The unit of channel 0 or 1 of the current channel records, the undefined unit without it.
    PhysicalUnit ChannelUnit(size_t channel) const;
    // The data of a signal resized to the current sample count, or null without the signal.
    double* DataOf(const SignalPtr& signal);
};

// Every response mode but 3.
class DataBufferFrf : public DataBufferFresp {
public:
    DataBufferFrf();
    ~DataBufferFrf() override;

    void BuildSignalUnits(bool phaseSignInverted) override;
    void BuildDisplayUnits(const FrfDisplaySettings& settings) override;

    // Declared in the order they are built; they go in reverse.
    SignalPtr re, im, coh, tin, tout, ain, aout;
    std::shared_ptr<TransformAmplPhase> amplitudePhase;
    std::shared_ptr<TransformFrfViewUnit> frfView;
    std::shared_ptr<TransformAmplViewUnit> ainView;
    std::shared_ptr<TransformAmplViewUnit> aoutView;
    std::shared_ptr<TransformPhaseViewUnit> phaseView;
    std::shared_ptr<TransformAmplDisplayUnit> frfDisplay;
    std::shared_ptr<TransformAmplDisplayUnit> ainDisplay;
    std::shared_ptr<TransformAmplDisplayUnit> aoutDisplay;
    std::shared_ptr<TransformRealImag> realImag;
};

// Response mode 3: no measured output autospectrum; the response's amplitude is "Aout".
class DataBufferPas : public DataBufferFresp {
public:
    DataBufferPas();
    ~DataBufferPas() override;

    double* GetAoutData() override;
    void BuildSignalUnits(bool phaseSignInverted) override;
    void BuildDisplayUnits(const FrfDisplaySettings& settings) override;

    SignalPtr re, im, coh, tin, tout, ain;
    std::shared_ptr<TransformAmplPhase> amplitudePhase;
    std::shared_ptr<TransformAmplViewUnit> amplitudeView;
    std::shared_ptr<TransformAmplViewUnit> ainView;
    std::shared_ptr<TransformPhaseViewUnit> phaseView;
    std::shared_ptr<TransformAmplDisplayUnit> amplitudeDisplay;
    std::shared_ptr<TransformAmplDisplayUnit> ainDisplay;
    std::shared_ptr<TransformRealImag> realImag;
};

} // namespace k220
