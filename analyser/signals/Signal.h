#pragma once

#include "analyser/signals/SignalPacket.h"
#include "analyser/signals/SignalUnit.h"

#include <QString>

#include <cstddef>
#include <map>
#include <vector>

// A signal of the analyser library: values per packet key, computed lazily by the transform that
// produces it from other signals. Signals form a graph: each names the signals it takes its name,
// data, unit and abscissa from, and knows the signals computed from it, so that a change
// invalidates exactly what depends on it. The pointers between signals are not owned; owners
// build signals in dependency order and destroy dependants first.
namespace k220 {

class SignalTransform;

class Signal {
public:
    // A derived signal on two inputs: every source is the first input; registered as a dependant of
    // the first, then of the second input.
    Signal(Signal* firstInput, Signal* secondInput, SignalTransform* transform);
    Signal(Signal* input, SignalTransform* transform);
    // A root signal: the default unit and abscissa, and one key-0 packet with the characteristics.
    Signal(const QString& name, SignalCharacteristicsPtr characteristics,
           SignalTransform* transform = nullptr);
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void AddDependant(Signal* signal);

    // ---- reading ----
    // Of the signal reached through unitSource; the default unit when that signal holds none.
    const SignalUnitPtr& GetSignalUnit() const;
    // Of the signal reached through abscissaSource; the default abscissa when that holds none.
    const SignalAbscissaPtr& GetAbscissa() const;
    // This signal's own packet for the key, made on first use from the key-0 template.
    SignalPacket& GetPacket(PacketKey key);
    // The values of the data holder's packet for the key; the empty packet's when it has none.
    // Never makes a packet.
    const std::vector<double>& FindValues(PacketKey key) const;
    // The first of FindValues, or nullptr.
    const double* GetValuesData(PacketKey key) const;
    // The data holder's packet's characteristics, making the packet when missing.
    SignalCharacteristicsPtr GetCharacteristics(PacketKey key);

    // ---- writing values ----
    // The signal then holds its own data.
    std::vector<double>& GetValuesForWrite(PacketKey key);
    // Invalidates the key, marks it computed on this signal's transform, then resizes (new values
    // 0) and returns the first value (nullptr for 0 values).
    double* ResizeValues(size_t count, PacketKey key);
    // As ResizeValues, with every value 0.
    double* ResizeValuesZeroed(size_t count, PacketKey key);
    double* GetData(size_t count) { return ResizeValues(count, 0); }
    double* GetZeroedData(size_t count) { return ResizeValuesZeroed(count, 0); }

    // ---- changing the graph ----
    void SetName(const QString& text);
    // Nothing happens for an equal unit held by the signal itself.
    void SetSignalUnit(SignalUnitPtr newUnit);
    void SetUnit(SignalUnitPtr newUnit) { SetSignalUnit(std::move(newUnit)); }
    // Nothing happens for the same start and step held by the signal itself.
    void SetAbscissa(SignalAbscissaPtr newAbscissa);
    void SetSources(Signal* signal);
    void SetDataSource(Signal* signal);
    void SetUnitSource(Signal* signal);
    void SetAbscissaSource(Signal* signal);
    // While the signal shows another signal's data: gives every own packet the template (key 0) or
    // a clone of it, then holds its own data. Without a template, a clone of the data source's.
    void SetCharacteristicsTemplate(SignalCharacteristicsPtr characteristics);

    // ---- invalidation ----
    void InvalidateAll();
    void InvalidateData();
    void Invalidate(PacketKey key);
    void ResetAbsMaxHoldAll();

    // ---- computing ----
    void Prepare();
    void Update(PacketKey key);

    // True when dataSource is empty or this signal.
    bool HoldsOwnData() const { return dataSource == nullptr || dataSource == this; }

    QString name;
    SignalUnitPtr unit;
    SignalAbscissaPtr abscissa;
    std::map<PacketKey, SignalPacketPtr> packets;
    Signal* nameSource = nullptr;
    Signal* dataSource = nullptr;
    Signal* unitSource = nullptr;
    Signal* abscissaSource = nullptr;
    SignalTransform* transform = nullptr;
    std::vector<Signal*> dependants;

private:
    const Signal* DataHolder() const;
    Signal* DataHolder();
    void ResetAbsMaxOwnPackets();
};

} // namespace k220
