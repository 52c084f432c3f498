/*
 * Computes the largest absolute value of a packet on demand and keeps packet and characteristics
 * linked both ways. The packet shares ownership of its characteristics, which point back through a
 * plain owner pointer, so attaching, replacing and destroying must each update that pointer.
 * Cached results stay until they are reset; filling the values does not refresh them.
 */
#include "analyser/signals/SignalPacket.h"

#include "analyser/signals/SignalValueOps.h"

#include <cmath>
#include <utility>

namespace k220 {

SignalCharacteristicsPtr SignalCharacteristics::Clone() const {
    return MakeSignalCharacteristics();
}

SignalCharacteristicsPtr SignalCharacteristicsCommon::Clone() const {
    return MakeSignalCharacteristicsCommon();
}

double SignalCharacteristicsCommon::GetAbsMax() {
    if (absMax != NotComputed)
        return absMax;
    // A missing owner or empty values give 0, and that 0 is cached like any other result.
    double result = 0.0;
    if (owner != nullptr && !owner->values.empty()) {
        double minimum = 0.0;
        double maximum = 0.0;
        // Values from -5 to 3 give 5 and 3 here, so the result is 5.
        MinMax(owner->values.data(), owner->values.size(), minimum, maximum);
        const double absMin = std::fabs(minimum);
        const double absMaxValue = std::fabs(maximum);
        result = absMin > absMaxValue ? absMin : absMaxValue;
    }
    absMax = result;
    if (result > absMaxHold)
        absMaxHold = result;
    return result;
}

// The hold is raised only inside GetAbsMax, so a pending maximum is computed first. With a hold of
// 5 and new values reaching 3, absMax becomes 3 and the hold stays 5.
double SignalCharacteristicsCommon::GetAbsMaxHold() {
    if (absMax == NotComputed)
        GetAbsMax();
    return absMaxHold;
}

// Without its own override a class would clone into its base class and lose the kind it marks.
SignalCharacteristicsPtr SignalCharacteristicsTime::Clone() const {
    return MakeSignalCharacteristicsTime();
}

SignalCharacteristicsPtr SignalCharacteristicsAmpl::Clone() const {
    return MakeSignalCharacteristicsAmpl();
}

SignalCharacteristicsPtr MakeSignalCharacteristics() {
    return std::make_shared<SignalCharacteristics>();
}

SignalCharacteristicsPtr MakeSignalCharacteristicsCommon() {
    return std::make_shared<SignalCharacteristicsCommon>();
}

SignalCharacteristicsPtr MakeSignalCharacteristicsTime() {
    return std::make_shared<SignalCharacteristicsTime>();
}

SignalCharacteristicsPtr MakeSignalCharacteristicsAmpl() {
    return std::make_shared<SignalCharacteristicsAmpl>();
}

namespace {

void SetOwner(SignalCharacteristics* characteristics, SignalPacket* packet) {
    // The program-wide base object is shared by many packets and read by none.
    if (characteristics != nullptr && characteristics != BaseSignalCharacteristics().get())
        characteristics->owner = packet;
}

} // namespace

SignalPacket::SignalPacket(PacketKey key, SignalCharacteristicsPtr characteristics)
    : key(key), characteristics(std::move(characteristics)) {
    // The parameter of the same name has been moved from and is empty by now, so the member is
    // named through this.
    SetOwner(this->characteristics.get(), this);
}

SignalPacket::~SignalPacket() {
    // Someone may still hold the characteristics; they must not read a freed packet.
    if (characteristics != nullptr && characteristics->owner == this)
        characteristics->owner = nullptr;
}

SignalPacketPtr MakeSignalPacket(PacketKey key, SignalCharacteristicsPtr characteristics) {
    return std::make_shared<SignalPacket>(key, std::move(characteristics));
}

void AttachCharacteristics(SignalPacket& packet, SignalCharacteristicsPtr characteristics) {
    // This must come before the move below, which empties the parameter.
    SetOwner(characteristics.get(), &packet);
    SignalCharacteristicsPtr previous = std::exchange(packet.characteristics, std::move(characteristics));
    // Attaching the object the packet already has must not clear the owner just set, and an object
    // that now belongs to another packet keeps that owner.
    if (previous != nullptr && previous != packet.characteristics && previous->owner == &packet)
        previous->owner = nullptr;
}

const SignalCharacteristicsPtr& BaseSignalCharacteristics() {
    static const SignalCharacteristicsPtr base = MakeSignalCharacteristics();
    return base;
}

const std::shared_ptr<const SignalPacket>& EmptySignalPacket() {
    static const std::shared_ptr<const SignalPacket> packet =
        MakeSignalPacket(0, BaseSignalCharacteristics());
    return packet;
}

} // namespace k220
