/*
 * Exercises a packet of values together with the characteristics object attached to it, which
 * works out the largest absolute value on request and keeps it until it is reset. Attaching sets
 * the back pointer owner, through which the object reaches the values; it is cleared when the
 * object is replaced or its packet goes away. In the classes that compute a maximum, -DBL_MAX
 * marks one not yet computed, so some tests read the raw fields beside the getters. The last test
 * covers the shared objects.
 */
#include "analyser/signals/SignalPacket.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

using namespace k220;

TEST(SignalPacket, AbsMaxAndHold) {
    const SignalPacketPtr packet = MakeSignalPacket(3, MakeSignalCharacteristicsAmpl());
    SignalCharacteristics& c = *packet->characteristics;
    EXPECT_EQ(c.owner, packet.get());
    // The sign is dropped, so |-5| wins over 3.
    packet->values = {-5.0, 3.0};
    EXPECT_EQ(c.GetAbsMax(), 5.0);
    // Cached until reset, even when the values change.
    packet->values = {1.0, 2.0};
    EXPECT_EQ(c.GetAbsMax(), 5.0);
    c.ResetAbsMax();
    EXPECT_EQ(c.GetAbsMax(), 2.0);
    // The hold keeps the largest absMax since its own reset: 5 and then 2 leave it at 5, and
    // ResetAbsMax does not touch it.
    EXPECT_EQ(c.GetAbsMaxHold(), 5.0);
    c.ResetAbsMaxHold();
    EXPECT_EQ(c.GetAbsMaxHold(), -DBL_MAX); // absMax is still computed, so the hold stays none
    c.ResetAbsMax();
    // With absMax cleared, asking for the hold computes it again and takes the 2 over.
    EXPECT_EQ(c.GetAbsMaxHold(), 2.0);

    // A fresh object computes absMax for its hold.
    const SignalPacketPtr fresh = MakeSignalPacket(4, MakeSignalCharacteristicsCommon());
    fresh->values = {-7.5, 7.5, 1.0};
    EXPECT_EQ(fresh->characteristics->GetAbsMaxHold(), 7.5);
    EXPECT_EQ(static_cast<SignalCharacteristicsCommon&>(*fresh->characteristics).absMax, 7.5);

    // No values: 0.
    const SignalPacketPtr empty = MakeSignalPacket(5, MakeSignalCharacteristicsTime());
    EXPECT_EQ(empty->characteristics->GetAbsMax(), 0.0);
    EXPECT_EQ(empty->characteristics->GetAbsMaxHold(), 0.0);

    // The base class describes nothing.
    const SignalPacketPtr base = MakeSignalPacket(6, MakeSignalCharacteristics());
    base->values = {9.0};
    EXPECT_EQ(base->characteristics->GetAbsMax(), 0.0);
    EXPECT_EQ(base->characteristics->GetAbsMaxHold(), 0.0);
}

TEST(SignalPacket, CloneKeepsClassAndComputesNothing) {
    const SignalPacketPtr packet = MakeSignalPacket(1, MakeSignalCharacteristicsAmpl());
    packet->values = {4.0};
    // Fills the cache first; otherwise -DBL_MAX in the clone would not show that computed results
    // are left behind.
    packet->characteristics->GetAbsMax();
    const SignalCharacteristicsPtr clone = packet->characteristics->Clone();
    const auto* ampl = dynamic_cast<SignalCharacteristicsAmpl*>(clone.get());
    ASSERT_NE(ampl, nullptr);
    EXPECT_EQ(ampl->owner, nullptr);
    EXPECT_EQ(ampl->absMax, -DBL_MAX);
    EXPECT_EQ(ampl->absMaxHold, -DBL_MAX);

    const SignalCharacteristicsPtr time = MakeSignalCharacteristicsTime()->Clone();
    EXPECT_NE(dynamic_cast<SignalCharacteristicsTime*>(time.get()), nullptr);
    const SignalCharacteristicsPtr common = MakeSignalCharacteristicsCommon()->Clone();
    EXPECT_NE(dynamic_cast<SignalCharacteristicsCommon*>(common.get()), nullptr);
    // The cast above would also accept a derived class, so these two rule out Ampl and Time.
    EXPECT_EQ(dynamic_cast<SignalCharacteristicsAmpl*>(common.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SignalCharacteristicsTime*>(common.get()), nullptr);
    const SignalCharacteristicsPtr base = MakeSignalCharacteristics()->Clone();
    EXPECT_EQ(dynamic_cast<SignalCharacteristicsCommon*>(base.get()), nullptr);
}

TEST(SignalPacket, AttachAndRelease) {
    const SignalPacketPtr packet = MakeSignalPacket(2, MakeSignalCharacteristicsCommon());
    // This reference keeps the object alive after the packet lets go of it, so that its owner can
    // still be read.
    const SignalCharacteristicsPtr first = packet->characteristics;
    const SignalCharacteristicsPtr second = MakeSignalCharacteristicsAmpl();
    AttachCharacteristics(*packet, second);
    EXPECT_EQ(packet->characteristics, second);
    EXPECT_EQ(second->owner, packet.get());
    // The released object no longer points at the packet.
    EXPECT_EQ(first->owner, nullptr);

    // Characteristics that outlive their packet keep no dangling owner.
    SignalCharacteristicsPtr kept;
    {
        const SignalPacketPtr shortLived = MakeSignalPacket(9, MakeSignalCharacteristicsCommon());
        shortLived->values = {1.0};
        kept = shortLived->characteristics;
    }
    EXPECT_EQ(kept->owner, nullptr);
    // The maximum was not asked for while the packet lived, so without an owner there are no
    // values to reach and the result is 0, not 1.
    EXPECT_EQ(kept->GetAbsMax(), 0.0);
}

TEST(SignalPacket, ProgramWideObjects) {
    const auto& empty = EmptySignalPacket();
    EXPECT_EQ(empty->key, 0u);
    EXPECT_TRUE(empty->values.empty());
    EXPECT_EQ(empty->characteristics, BaseSignalCharacteristics());
    // typeid compares the exact dynamic type; a derived class would fail here.
    EXPECT_EQ(typeid(*BaseSignalCharacteristics()), typeid(SignalCharacteristics));
    // Shared by many packets, it is owned by none of them.
    const SignalPacketPtr a = MakeSignalPacket(1, BaseSignalCharacteristics());
    EXPECT_EQ(BaseSignalCharacteristics()->owner, nullptr);
    EXPECT_EQ(EmptySignalPacket().get(), empty.get());
}
