/*
 * Finds each part of a signal by walking source pointers to the signal that holds it, and passes
 * changes the other way, through the dependants. The two directions are kept separately: the
 * source setters do not register this signal with its new source, only the constructors and
 * AddDependant fill the lists. The prepared flag and computed keys on the transform steer
 * invalidation: ResizeValues sets them, and the Invalidate methods clear them and stop where
 * nothing was marked. Signals without a transform always pass a change on.
 */
#include "analyser/signals/Signal.h"

#include "analyser/signals/SignalTransforms.h"

#include <algorithm>
#include <utility>

namespace k220 {

namespace {

// Follows one kind of source to the signal that holds that part itself.
template <typename SignalType> SignalType* Follow(SignalType* signal, Signal* Signal::*source) {
    // A chain ends at a null source or at a signal that names itself; a loop through two or more
    // signals would never end.
    while (signal->*source != nullptr && signal->*source != signal)
        signal = signal->*source;
    return signal;
}

} // namespace

Signal::Signal(Signal* firstInput, Signal* secondInput, SignalTransform* transform)
    : nameSource(firstInput), dataSource(firstInput), unitSource(firstInput), abscissaSource(firstInput),
      transform(transform) {
    // Both inputs list this signal, so a change in either reaches it, although name, data, unit
    // and abscissa come from the first alone.
    if (firstInput != nullptr)
        firstInput->AddDependant(this);
    if (secondInput != nullptr)
        secondInput->AddDependant(this);
}

Signal::Signal(Signal* input, SignalTransform* transform) : Signal(input, nullptr, transform) {}

Signal::Signal(const QString& name, SignalCharacteristicsPtr characteristics, SignalTransform* transform)
    : name(name), unit(DefaultSignalUnit()), abscissa(DefaultSignalAbscissa()), transform(transform) {
    // This packet is also the template from which GetPacket clones the characteristics of every
    // other key.
    packets.emplace(0, MakeSignalPacket(0, std::move(characteristics)));
}

void Signal::AddDependant(Signal* signal) {
    // Duplicates are kept: a signal built with the same input twice is listed twice and visited
    // twice.
    dependants.push_back(signal);
}

const Signal* Signal::DataHolder() const {
    return Follow(this, &Signal::dataSource);
}

Signal* Signal::DataHolder() {
    return Follow(this, &Signal::dataSource);
}

const SignalUnitPtr& Signal::GetSignalUnit() const {
    const Signal* holder = Follow(this, &Signal::unitSource);
    return holder->unit != nullptr ? holder->unit : DefaultSignalUnit();
}

const SignalAbscissaPtr& Signal::GetAbscissa() const {
    const Signal* holder = Follow(this, &Signal::abscissaSource);
    return holder->abscissa != nullptr ? holder->abscissa : DefaultSignalAbscissa();
}

SignalPacket& Signal::GetPacket(PacketKey key) {
    const auto found = packets.find(key);
    if (found != packets.end())
        return *found->second;
    SignalCharacteristicsPtr characteristics;
    // Key 0 is the template itself, so a missing key-0 packet starts from the base characteristics
    // instead. Other keys get a clone, which keeps their maximum resets apart from the template's.
    const auto templatePacket = key != 0 ? packets.find(0) : packets.end();
    if (templatePacket != packets.end() && templatePacket->second->characteristics != nullptr)
        characteristics = templatePacket->second->characteristics->Clone();
    else
        characteristics = BaseSignalCharacteristics();
    SignalPacketPtr& packet = packets[key];
    packet = MakeSignalPacket(key, std::move(characteristics));
    return *packet;
}

const std::vector<double>& Signal::FindValues(PacketKey key) const {
    const Signal* holder = DataHolder();
    const auto found = holder->packets.find(key);
    return found != holder->packets.end() ? found->second->values : EmptySignalPacket()->values;
}

const double* Signal::GetValuesData(PacketKey key) const {
    const std::vector<double>& values = FindValues(key);
    return values.empty() ? nullptr : values.data();
}

SignalCharacteristicsPtr Signal::GetCharacteristics(PacketKey key) {
    return DataHolder()->GetPacket(key).characteristics;
}

std::vector<double>& Signal::GetValuesForWrite(PacketKey key) {
    // Unlike ResizeValues, this neither invalidates dependants nor marks the key computed; a
    // caller that changes values has to do that itself.
    dataSource = nullptr;
    return GetPacket(key).values;
}

double* Signal::ResizeValues(size_t count, PacketKey key) {
    // Must come before the marking below: Invalidate clears the key's mark, and passes the change
    // on only if the mark was set. With key 0 computed earlier, dependants drop key 0 here and the
    // mark is then set again.
    Invalidate(key);
    if (transform != nullptr) {
        transform->prepared = true;
        transform->computedKeys[key] = true;
    }
    dataSource = nullptr;
    std::vector<double>& values = GetPacket(key).values;
    values.resize(count);
    return values.empty() ? nullptr : values.data();
}

double* Signal::ResizeValuesZeroed(size_t count, PacketKey key) {
    double* first = ResizeValues(count, key);
    std::vector<double>& values = GetPacket(key).values;
    // Needed because resizing zeroes only added elements: going from 3 to 5 values keeps the first
    // 3.
    std::fill(values.begin(), values.end(), 0.0);
    return first;
}

void Signal::SetName(const QString& text) {
    nameSource = nullptr;
    name = text;
}

void Signal::SetSignalUnit(SignalUnitPtr newUnit) {
    // An equal unit borrowed from another signal is still stored, since the source's unit may
    // change later. A null unit is stored too, and GetSignalUnit then answers with the default.
    const bool ownUnit = unitSource == nullptr || unitSource == this;
    if (ownUnit && unit != nullptr && newUnit != nullptr && newUnit->IsEqual(*unit))
        return;
    unitSource = nullptr;
    unit = std::move(newUnit);
    InvalidateAll();
    ResetAbsMaxHoldAll();
}

void Signal::SetAbscissa(SignalAbscissaPtr newAbscissa) {
    const bool ownAbscissa = abscissaSource == nullptr || abscissaSource == this;
    if (ownAbscissa && abscissa != nullptr && newAbscissa != nullptr && newAbscissa->HasSameAxis(*abscissa))
        return;
    abscissaSource = nullptr;
    abscissa = std::move(newAbscissa);
    // The held maxima stay as they are here; only a change of unit resets them.
    InvalidateAll();
}

void Signal::SetSources(Signal* signal) {
    nameSource = signal;
    // A new name source alone invalidates nothing. If both unit and abscissa sources change, the
    // second InvalidateAll ends at once on a signal with a transform, as the first cleared its
    // prepared flag.
    if (dataSource != signal) {
        dataSource = signal;
        InvalidateData();
    }
    if (unitSource != signal) {
        unitSource = signal;
        InvalidateAll();
        ResetAbsMaxHoldAll();
    }
    if (abscissaSource != signal) {
        abscissaSource = signal;
        InvalidateAll();
    }
}

void Signal::SetDataSource(Signal* signal) {
    if (dataSource == signal)
        return;
    dataSource = signal;
    InvalidateData();
}

void Signal::SetUnitSource(Signal* signal) {
    if (unitSource == signal)
        return;
    unitSource = signal;
    InvalidateAll();
    ResetAbsMaxHoldAll();
}

void Signal::SetAbscissaSource(Signal* signal) {
    if (abscissaSource == signal)
        return;
    abscissaSource = signal;
    InvalidateAll();
}

void Signal::SetCharacteristicsTemplate(SignalCharacteristicsPtr characteristics) {
    if (HoldsOwnData())
        return;
    // dataSource is not null past the check above, and it must stay set until the clone is taken.
    if (characteristics == nullptr)
        characteristics = dataSource->GetCharacteristics(0)->Clone();
    // Key 0 shares the given object, while each other packet gets its own clone.
    for (auto& [key, packet] : packets)
        AttachCharacteristics(*packet, key != 0 ? characteristics->Clone() : characteristics);
    if (packets.find(0) == packets.end())
        packets.emplace(0, MakeSignalPacket(0, characteristics));
    dataSource = nullptr;
    InvalidateData();
}

void Signal::ResetAbsMaxOwnPackets() {
    for (auto& entry : packets) {
        if (entry.second->characteristics != nullptr)
            entry.second->characteristics->ResetAbsMax();
    }
}

void Signal::InvalidateAll() {
    if (transform != nullptr) {
        if (!transform->prepared)
            return;
        // Cleared before the dependants are visited, so a signal with a transform that is reached
        // by two paths does the work once; the second visit returns above.
        transform->prepared = false;
        transform->computedKeys.clear();
    }
    for (Signal* dependant : dependants)
        dependant->InvalidateAll();
    ResetAbsMaxOwnPackets();
}

void Signal::InvalidateData() {
    if (transform != nullptr) {
        // Entries can be present but false, as Invalidate leaves them, so a non-empty map is not
        // enough. The prepared flag is left alone: new data discards results, not the preparation.
        const bool anyComputed = std::any_of(transform->computedKeys.begin(), transform->computedKeys.end(),
                                             [](const auto& entry) { return entry.second; });
        if (!anyComputed)
            return;
        transform->computedKeys.clear();
    }
    for (Signal* dependant : dependants)
        dependant->InvalidateData();
    ResetAbsMaxOwnPackets();
}

void Signal::Invalidate(PacketKey key) {
    if (transform != nullptr) {
        // Only this key is affected: with keys 0 and 1 computed, invalidating 1 leaves 0 valid
        // here and in the dependants.
        const auto found = transform->computedKeys.find(key);
        if (found == transform->computedKeys.end() || !found->second)
            return;
        found->second = false;
    }
    for (Signal* dependant : dependants)
        dependant->Invalidate(key);
    const auto packet = packets.find(key);
    if (packet != packets.end() && packet->second->characteristics != nullptr)
        packet->second->characteristics->ResetAbsMax();
}

void Signal::ResetAbsMaxHoldAll() {
    for (auto& entry : packets) {
        if (entry.second->characteristics != nullptr)
            entry.second->characteristics->ResetAbsMaxHold();
    }
    // No flag stops this walk, so it reaches every dependant, computed or not, and relies on the
    // dependants forming no loop.
    for (Signal* dependant : dependants)
        dependant->ResetAbsMaxHoldAll();
}

void Signal::Prepare() {
    if (transform != nullptr)
        transform->Prepare();
}

void Signal::Update(PacketKey key) {
    if (transform == nullptr)
        return;
    // Preparation comes before the computation of any key. A signal without a transform has
    // nothing to compute and keeps the values written to it.
    transform->Prepare();
    transform->Compute(key);
}

} // namespace k220
