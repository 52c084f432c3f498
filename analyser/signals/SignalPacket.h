#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

// The values of one data set of a signal, and the summary of those values (the largest absolute
// value, cached, and its maximum hold). The class of the summary also marks the kind of signal.
namespace k220 {

// The caller's identifier of a data set; 0 is the template packet.
using PacketKey = uint64_t;

struct SignalPacket;
class SignalCharacteristics;
using SignalCharacteristicsPtr = std::shared_ptr<SignalCharacteristics>;

class SignalCharacteristics {
public:
    virtual ~SignalCharacteristics() = default;

    // A fresh object of the same class: no owner, nothing computed.
    virtual SignalCharacteristicsPtr Clone() const;
    virtual void ResetAbsMax() {}
    virtual void ResetAbsMaxHold() {}
    virtual double GetAbsMax() { return 0.0; }
    virtual double GetAbsMaxHold() { return 0.0; }

    // The packet whose values this describes; not owned.
    SignalPacket* owner = nullptr;
};

class SignalCharacteristicsCommon : public SignalCharacteristics {
public:
    // Marks absMax as not computed and absMaxHold as none.
    static constexpr double NotComputed = -DBL_MAX;

    SignalCharacteristicsPtr Clone() const override;
    void ResetAbsMax() override { absMax = NotComputed; }
    void ResetAbsMaxHold() override { absMaxHold = NotComputed; }
    // The larger of |min| and |max| of the owner's values, cached until ResetAbsMax; 0 without values.
    double GetAbsMax() override;
    double GetAbsMaxHold() override;

    double absMax = NotComputed;
    double absMaxHold = NotComputed;
};

// Marks a time signal.
class SignalCharacteristicsTime : public SignalCharacteristicsCommon {
public:
    SignalCharacteristicsPtr Clone() const override;
};

// Marks an amplitude spectrum.
class SignalCharacteristicsAmpl : public SignalCharacteristicsCommon {
public:
    SignalCharacteristicsPtr Clone() const override;
};

SignalCharacteristicsPtr MakeSignalCharacteristics();
SignalCharacteristicsPtr MakeSignalCharacteristicsCommon();
SignalCharacteristicsPtr MakeSignalCharacteristicsTime();
SignalCharacteristicsPtr MakeSignalCharacteristicsAmpl();

struct SignalPacket {
    SignalPacket(PacketKey key, SignalCharacteristicsPtr characteristics);
    ~SignalPacket();
    SignalPacket(const SignalPacket&) = delete;
    SignalPacket& operator=(const SignalPacket&) = delete;

    const PacketKey key;
    std::vector<double> values;
    // Its owner is this packet.
    SignalCharacteristicsPtr characteristics;
};
using SignalPacketPtr = std::shared_ptr<SignalPacket>;

// A packet with the key, no values and the characteristics, which it becomes the owner of.
SignalPacketPtr MakeSignalPacket(PacketKey key, SignalCharacteristicsPtr characteristics);
// Makes the packet the owner of the characteristics, then replaces its characteristics.
void AttachCharacteristics(SignalPacket& packet, SignalCharacteristicsPtr characteristics);

// The program-wide objects, made on first use and kept to the end.
// Shared by the packets made without a template. It describes no values, so it keeps no owner
// (many packets share it).
const SignalCharacteristicsPtr& BaseSignalCharacteristics();
// Key 0, no values, the base characteristics: what a look-up of a missing key reads.
const std::shared_ptr<const SignalPacket>& EmptySignalPacket();

} // namespace k220
