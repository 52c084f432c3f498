#pragma once

#include "analyser/signals/Signal.h"

#include <cstdint>
#include <map>
#include <vector>

// The steps that show frequency-response and spectrum data in the unit, detection and phase
// convention the user chose: amplitude and phase of a complex response, unit and detection
// conversions, the phase that follows them, and back to real and imaginary parts. Each transform
// owns its outputs, names its inputs, prepares itself when its inputs or units change and
// computes one packet key at a time.
namespace k220 {

class SignalTransform {
public:
    virtual ~SignalTransform() = default;
    virtual void Prepare() {}
    virtual void Compute(PacketKey) {}

    bool IsComputed(PacketKey key) const;
    void MarkComputed(PacketKey key) { computedKeys[key] = true; }

    // Set once Prepare has run since the last invalidation.
    bool prepared = false;
    std::map<PacketKey, bool> computedKeys;
};

// Magnitude "A" and phase "P" (degrees) of a real and an imaginary part.
class TransformAmplPhase : public SignalTransform {
public:
    TransformAmplPhase(Signal* real, Signal* imaginary);

    void Prepare() override;
    void Compute(PacketKey key) override;

    Signal& GetFirstOutput() { return amplitude; }
    Signal& GetSecondOutput() { return phase; }

    Signal* real;
    Signal* imaginary;
    Signal amplitude;
    Signal phase;
};

// Real "Re" and imaginary "Im" parts of a magnitude and a phase in degrees.
class TransformRealImag : public SignalTransform {
public:
    TransformRealImag(Signal* magnitude, Signal* phase);

    void Prepare() override;
    void Compute(PacketKey key) override;

    Signal& GetFirstOutput() { return real; }
    Signal& GetSecondOutput() { return imaginary; }

    Signal* magnitude;
    Signal* phase;
    Signal real;
    Signal imaginary;
    std::vector<double> phaseRadians;
};

// Shows its input in the unit of its output. When the units need no conversion the output shows
// the input's data itself.
class TransformUnit : public SignalTransform {
public:
    explicit TransformUnit(Signal* input);

    void Prepare() override;
    void Compute(PacketKey key) override;
    virtual int32_t GetOrder() { return 0; }
    virtual bool IsReciprocal() { return false; }
    virtual bool IsIdentity() const { return false; }
    virtual void Reset() {}
    virtual void Configure(const SignalUnit& /*inputUnit*/, const SignalUnit& /*outputUnit*/) {}
    virtual void ComputeKey(PacketKey /*key*/) {}
    // Empty: the output copies its source's template.
    virtual SignalCharacteristicsPtr CreateCharacteristics() { return nullptr; }

    Signal& GetOutput() { return output; }
    // The unit the output is shown in; a different unit makes the next Update reconfigure.
    void SetOutputUnit(SignalUnitPtr unit) { output.SetSignalUnit(std::move(unit)); }
    void SetTargetUnit(SignalUnitPtr unit) { SetOutputUnit(std::move(unit)); }

    Signal* input;
    Signal output;
};

// A spectrum in another unit of the same quantity: x factor + offset.
class TransformAmplViewUnit : public TransformUnit {
public:
    using TransformUnit::TransformUnit;

    bool IsIdentity() const override;
    void Reset() override;
    void Configure(const SignalUnit& inputUnit, const SignalUnit& outputUnit) override;
    void ComputeKey(PacketKey key) override;

    double factor = 1.0;
    double offset = 0.0;
};

// A frequency response in other units: scaled, integrated or differentiated by ω, and inverted when
// the force moves between numerator and denominator.
class TransformFrfViewUnit : public TransformUnit {
public:
    using TransformUnit::TransformUnit;

    int32_t GetOrder() override;
    bool IsReciprocal() override;
    bool IsIdentity() const override;
    void Reset() override;
    void Configure(const SignalUnit& inputUnit, const SignalUnit& outputUnit) override;
    void ComputeKey(PacketKey key) override;

    double factor = 1.0;
    int32_t order = 0;
    bool reciprocal = false;
};

// RMS amplitudes shown in the output unit's detection, linear or in decibels.
class TransformAmplDisplayUnit : public TransformUnit {
public:
    // Takes its maxima from the input's characteristics, converted as the values are.
    class SignalCharacteristicsAmplInDisplayUnit : public SignalCharacteristicsAmpl {
    public:
        explicit SignalCharacteristicsAmplInDisplayUnit(TransformAmplDisplayUnit* display)
            : display(display) {}

        SignalCharacteristicsPtr Clone() const override;
        double GetAbsMax() override;
        double GetAbsMaxHold() override;

        TransformAmplDisplayUnit* display;

    private:
        double Converted(double inputValue) const;
    };

    using TransformUnit::TransformUnit;

    bool IsIdentity() const override;
    void Reset() override;
    void Configure(const SignalUnit& inputUnit, const SignalUnit& outputUnit) override;
    void ComputeKey(PacketKey key) override;
    SignalCharacteristicsPtr CreateCharacteristics() override;

    double factor = 1.0;
    bool decibels = false;
};

// The phase that belongs to an FRF view: shifted by the view's order, sign-inverted with it, and
// wrapped into (-180, 180] or [0, 360). The view may be any unit transform: one that neither
// integrates nor inverts (an amplitude view) leaves the phase as it is.
class TransformPhaseViewUnit : public SignalTransform {
public:
    TransformPhaseViewUnit(Signal* input, TransformUnit* frfView);

    void Prepare() override;
    void Compute(PacketKey key) override;

    Signal& GetOutput() { return output; }
    void SetRange360(bool value);
    void SetPhaseLags(bool value);
    // Mode 1 shows [0, 360).
    void SetDisplayMode(int32_t mode) { SetRange360(mode == 1); }
    void SetSignInverted(bool flag) { SetPhaseLags(flag); }

    Signal* input;
    Signal output;
    TransformUnit* frfView;
    double offset = 0.0;
    bool reciprocal = false;
    bool range360 = false;
    bool phaseLags = false;
};

} // namespace k220
