#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <memory>

// The shared, immutable descriptions a signal carries besides its values: the unit with its
// amplitude conventions, and the layout of the x axis.
namespace k220 {

class SignalUnit {
public:
    virtual ~SignalUnit() = default;

    virtual const PhysicalUnit& GetUnit() const = 0;
    // The first unit of a two-unit (frequency-response) signal; otherwise the undefined unit.
    virtual const PhysicalUnit& GetInputUnit() const = 0;
    // The second unit of a two-unit signal (also its GetUnit); otherwise the undefined unit.
    virtual const PhysicalUnit& GetOutputUnit() const = 0;
    // 0 none, 1 peak, 2 peak-to-peak, 3 RMS.
    virtual int32_t GetAmplitudeCharacteristic() const = 0;
    // 2: a decibel scale.
    virtual int32_t GetScaleKind() const = 0;
    virtual double GetReference() const = 0;
    virtual int32_t GetOption() const = 0;
    // Only a unit of the same class can be equal.
    virtual bool IsEqual(const SignalUnit& other) const = 0;
};

using SignalUnitPtr = std::shared_ptr<const SignalUnit>;

class SignalUnitCommon final : public SignalUnit {
public:
    explicit SignalUnitCommon(const PhysicalUnit& unit) : unit(unit) {}

    const PhysicalUnit& GetUnit() const override { return unit; }
    const PhysicalUnit& GetInputUnit() const override { return UnitNone; }
    const PhysicalUnit& GetOutputUnit() const override { return UnitNone; }
    int32_t GetAmplitudeCharacteristic() const override { return 0; }
    int32_t GetScaleKind() const override { return 0; }
    double GetReference() const override { return 1.0; }
    int32_t GetOption() const override { return 0; }
    bool IsEqual(const SignalUnit& other) const override;

    const PhysicalUnit unit;
};

class SignalUnitAmpl final : public SignalUnit {
public:
    SignalUnitAmpl(const PhysicalUnit& unit, int32_t amplitudeCharacteristic, int32_t scaleKind,
                   double reference, int32_t option)
        : unit(unit), amplitudeCharacteristic(amplitudeCharacteristic), scaleKind(scaleKind),
          reference(reference), option(option) {}

    const PhysicalUnit& GetUnit() const override { return unit; }
    const PhysicalUnit& GetInputUnit() const override { return UnitNone; }
    const PhysicalUnit& GetOutputUnit() const override { return UnitNone; }
    int32_t GetAmplitudeCharacteristic() const override { return amplitudeCharacteristic; }
    int32_t GetScaleKind() const override { return scaleKind; }
    double GetReference() const override { return reference; }
    int32_t GetOption() const override { return option; }
    bool IsEqual(const SignalUnit& other) const override;

    const PhysicalUnit unit;
    const int32_t amplitudeCharacteristic;
    const int32_t scaleKind;
    const double reference;
    const int32_t option;
};

class SignalUnitFrf final : public SignalUnit {
public:
    SignalUnitFrf(const PhysicalUnit& inputUnit, const PhysicalUnit& outputUnit, int32_t scaleKind)
        : inputUnit(inputUnit), outputUnit(outputUnit), scaleKind(scaleKind) {}

    const PhysicalUnit& GetUnit() const override { return outputUnit; }
    const PhysicalUnit& GetInputUnit() const override { return inputUnit; }
    const PhysicalUnit& GetOutputUnit() const override { return outputUnit; }
    int32_t GetAmplitudeCharacteristic() const override { return 0; }
    int32_t GetScaleKind() const override { return scaleKind; }
    double GetReference() const override { return 1.0; }
    int32_t GetOption() const override { return 0; }
    bool IsEqual(const SignalUnit& other) const override;

    // The excitation (first channel) and the response (second channel).
    const PhysicalUnit inputUnit;
    const PhysicalUnit outputUnit;
    // The response kind.
    const int32_t scaleKind;
};

// The x axis: value i lies at start + i * step. Start and step are doubles, since line spacings
// and time steps are rarely whole numbers.
struct SignalAbscissa {
    SignalAbscissa(double start, double step, const QString& name = {}, const PhysicalUnit& unit = UnitNone)
        : start(start), step(step), name(name), unit(unit) {}

    // Name and unit do not take part: a signal only cares where its values lie.
    bool HasSameAxis(const SignalAbscissa& other) const { return start == other.start && step == other.step; }

    const double start;
    const double step;
    const QString name;
    const PhysicalUnit unit;
};

using SignalAbscissaPtr = std::shared_ptr<const SignalAbscissa>;

inline SignalAbscissaPtr MakeSignalAbscissa(double start, double step, const QString& name = {},
                                            const PhysicalUnit& unit = UnitNone) {
    return std::make_shared<const SignalAbscissa>(start, step, name, unit);
}

// The program-wide objects, made on first use and kept to the end.
// The common unit with the undefined unit; every new root signal starts with it.
const SignalUnitPtr& DefaultSignalUnit();
// The common unit in degrees, for phase signals.
const SignalUnitPtr& DegreeSignalUnit();
// Start 0, step 1, no name, the undefined unit.
const SignalAbscissaPtr& DefaultSignalAbscissa();

} // namespace k220
