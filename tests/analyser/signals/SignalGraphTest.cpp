/*
 * Checks how signals and transforms form a graph in which values are computed on request and
 * changes flow to the dependants. The fixture links a root to a unit view and then to a display
 * stage. Update on the last output pulls values down from the root, while new values, units, axes
 * or data sources at one end mark later stages as stale. Two states are kept apart throughout:
 * whether a transform is prepared, and which packet keys it has computed. The remaining tests
 * cover packets, characteristics templates, names and the registration of dependants.
 */
#include "analyser/signals/Signal.h"
#include "analyser/signals/SignalTransforms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

using namespace k220;

namespace {

// Each call makes a new object, which lets the tests tell units with equal contents from units
// that are the same object.
SignalUnitPtr Ampl(const PhysicalUnit& unit, int32_t characteristic = 3) {
    return std::make_shared<SignalUnitAmpl>(unit, characteristic, 0, 1.0, 0);
}

// Reads the stored hold directly, because GetAbsMaxHold may update it and so hide a reset. The key
// must exist, or at() throws.
double Hold(Signal& signal, PacketKey key) {
    return static_cast<SignalCharacteristicsCommon&>(*signal.packets.at(key)->characteristics).absMaxHold;
}

// A root spectrum in mm/s, viewed in m/s, displayed as peak values.
struct Chain : ::testing::Test {
    Chain() {
        root.SetSignalUnit(Ampl(UnitMmPerS));
        view.SetOutputUnit(Ampl(UnitMPerS));
        display.SetOutputUnit(Ampl(UnitMPerS, 1));
    }

    // ResizeValues comes before the copy: it gives the memory to write to and marks the key as
    // stale in the dependants.
    void Fill(PacketKey key, std::vector<double> values) {
        double* first = root.ResizeValues(values.size(), key);
        std::copy(values.begin(), values.end(), first);
    }

    // The order of these three members matters: they are built from top to bottom, and each
    // transform takes the address of the signal before it.
    Signal root{QStringLiteral("root"), MakeSignalCharacteristicsAmpl()};
    TransformAmplViewUnit view{&root};
    TransformAmplDisplayUnit display{&view.GetOutput()};
};

} // namespace

TEST_F(Chain, ComputesThroughTheChain) {
    Fill(1, {1000.0, -2000.0, 500.0});
    // Only the last stage is updated, yet view is computed as well, since display needs its
    // output. 1000 mm/s becomes 1 m/s and then, as a peak value, 1.414.
    display.GetOutput().Update(1);
    const std::vector<double>& shown = display.GetOutput().FindValues(1);
    ASSERT_EQ(shown.size(), 3u);
    const double peak = std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(shown[0], 1.0 * peak);
    EXPECT_DOUBLE_EQ(shown[1], -2.0 * peak);
    EXPECT_DOUBLE_EQ(shown[2], 0.5 * peak);
    EXPECT_TRUE(view.IsComputed(1));
    EXPECT_TRUE(display.IsComputed(1));
    // The largest magnitude belongs to the negative value: -2000 mm/s gives 2 times the root of 2.
    EXPECT_EQ(display.GetOutput().GetCharacteristics(1)->GetAbsMax(), 2.0 * peak);
}

TEST_F(Chain, GetPacketCreatesFromTheTemplateOnce) {
    SignalPacket& packet = root.GetPacket(5);
    EXPECT_EQ(packet.key, 5u);
    EXPECT_TRUE(packet.values.empty());
    ASSERT_NE(dynamic_cast<SignalCharacteristicsAmpl*>(packet.characteristics.get()), nullptr);
    // The new packet gets its own clone of the key-0 characteristics, with the owner set to
    // itself. Sharing one object would mix up the maxima of different keys.
    EXPECT_NE(packet.characteristics, root.packets.at(0)->characteristics);
    EXPECT_EQ(packet.characteristics->owner, &packet);
    EXPECT_EQ(&root.GetPacket(5), &packet);
    // Two packets: key 0, present from construction, and key 5, which the repeated call didn't add
    // again.
    EXPECT_EQ(root.packets.size(), 2u);

    // Without a template a packet shares the program-wide base characteristics.
    Signal derived(&root, nullptr);
    EXPECT_EQ(derived.GetPacket(8).characteristics, BaseSignalCharacteristics());
}

TEST_F(Chain, FindValuesOfAMissingKeyCreatesNothing) {
    const size_t before = root.packets.size();
    const std::vector<double>& values = view.GetOutput().FindValues(77);
    EXPECT_TRUE(values.empty());
    // The result is a reference to one shared empty packet, so a lookup can return a reference
    // without adding a key. Callers that want a pointer get null instead.
    EXPECT_EQ(&values, &EmptySignalPacket()->values);
    EXPECT_EQ(view.GetOutput().GetValuesData(77), nullptr);
    EXPECT_EQ(root.packets.size(), before);
    EXPECT_TRUE(view.GetOutput().packets.empty());
}

TEST_F(Chain, SetSignalUnitKeepsOrInvalidates) {
    Fill(1, {1000.0, -3000.0});
    display.GetOutput().Update(1);
    // The holds must be raised on all three signals first, or the resets checked further down
    // would prove nothing.
    for (Signal* s : {&root, &view.GetOutput(), &display.GetOutput()})
        s->GetCharacteristics(1)->GetAbsMaxHold();
    EXPECT_EQ(Hold(root, 1), 3000.0);

    // An equal unit (another object) changes nothing.
    display.SetOutputUnit(Ampl(UnitMPerS, 1));
    // Units are compared by content, so this new object doesn't count as a change and costs no
    // recomputation.
    root.SetSignalUnit(Ampl(UnitMmPerS));
    EXPECT_TRUE(view.prepared);
    EXPECT_TRUE(display.prepared);
    EXPECT_TRUE(view.IsComputed(1));
    EXPECT_TRUE(display.IsComputed(1));
    EXPECT_EQ(Hold(root, 1), 3000.0);

    // Another unit: every dependant unprepared, every hold reset.
    root.SetSignalUnit(Ampl(UnitMicrometre));
    EXPECT_FALSE(view.prepared);
    EXPECT_FALSE(display.prepared);
    EXPECT_TRUE(view.computedKeys.empty());
    EXPECT_TRUE(display.computedKeys.empty());
    // -DBL_MAX is the hold's empty state: it lies below every magnitude, so the next value
    // replaces it.
    EXPECT_EQ(Hold(root, 1), -DBL_MAX);
    EXPECT_EQ(Hold(view.GetOutput(), 1), -DBL_MAX);
    EXPECT_EQ(Hold(display.GetOutput(), 1), -DBL_MAX);
}

TEST_F(Chain, InvalidateAllStopsAtAnUnpreparedTransform) {
    Fill(1, {1.0});
    display.GetOutput().Update(1);
    // Cleared by hand while display stays prepared, a mix that reveals whether the call goes past
    // view. It doesn't: even view's computed key is left alone.
    view.prepared = false;
    view.GetOutput().InvalidateAll();
    EXPECT_TRUE(display.prepared);
    EXPECT_TRUE(display.IsComputed(1));
    EXPECT_TRUE(view.IsComputed(1));

    view.prepared = true;
    view.GetOutput().InvalidateAll();
    EXPECT_FALSE(view.prepared);
    EXPECT_FALSE(display.prepared);
    EXPECT_TRUE(display.computedKeys.empty());
}

TEST_F(Chain, ResizeValuesMarksItsOwnKeyAndInvalidatesDependants) {
    Fill(4, {1.0, 2.0});
    Fill(6, {1.0, 2.0});
    display.GetOutput().Update(4);
    display.GetOutput().Update(6);
    // Writing straight into a transform's output makes it hold its own data. Key 4 then counts as
    // computed in view, so the written values aren't replaced, and display must compute that key
    // again.
    double* first = view.GetOutput().ResizeValues(100, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view.GetOutput().FindValues(4).size(), 100u);
    // Elements added by growing from 2 to 100 start at zero.
    EXPECT_EQ(view.GetOutput().FindValues(4)[99], 0.0);
    EXPECT_TRUE(view.GetOutput().HoldsOwnData());
    EXPECT_TRUE(view.IsComputed(4));
    EXPECT_FALSE(display.IsComputed(4));
    EXPECT_TRUE(display.IsComputed(6));

    // Zeroed: earlier values are cleared too.
    view.GetOutput().ResizeValuesZeroed(3, 6);
    EXPECT_EQ(view.GetOutput().FindValues(6), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_FALSE(display.IsComputed(6));
    // Only keys 4 and 6 were filled, so the root's key 0 has no values to point to.
    EXPECT_EQ(root.GetData(0), nullptr);
}

TEST_F(Chain, InvalidateDataAndOneKey) {
    Fill(1, {1.0});
    Fill(2, {2.0});
    display.GetOutput().Update(1);
    display.GetOutput().Update(2);
    // New values of one key: that key only.
    Fill(2, {5.0, 6.0});
    EXPECT_TRUE(display.IsComputed(1));
    EXPECT_FALSE(display.IsComputed(2));
    display.GetOutput().Update(2);
    // 6 mm/s is 0.006 m/s, shown as a peak value.
    EXPECT_DOUBLE_EQ(display.GetOutput().FindValues(2)[1], 0.006 * std::sqrt(2.0));
    // Another data source: every key, preparation kept.
    Signal other(QStringLiteral("other"), MakeSignalCharacteristicsAmpl());
    // A new source makes the values stale but not the units, so the computed keys go and display
    // stays prepared, unlike after a change of unit.
    view.GetOutput().SetDataSource(&other);
    EXPECT_TRUE(view.computedKeys.empty());
    EXPECT_TRUE(display.computedKeys.empty());
    EXPECT_TRUE(display.prepared);
}

TEST_F(Chain, SetCharacteristicsTemplateClonesForEveryKey) {
    Signal derived(&root, nullptr);
    derived.GetPacket(3);
    derived.GetPacket(7);
    const SignalCharacteristicsPtr time = MakeSignalCharacteristicsTime();
    // Key 0 takes the given object itself and keys 3 and 7 get clones, because characteristics
    // have a single owner and each packet needs its own.
    derived.SetCharacteristicsTemplate(time);
    EXPECT_TRUE(derived.HoldsOwnData());
    ASSERT_EQ(derived.packets.size(), 3u);
    EXPECT_EQ(derived.packets.at(0)->characteristics, time);
    EXPECT_EQ(time->owner, derived.packets.at(0).get());
    for (PacketKey key : {3u, 7u}) {
        const SignalCharacteristicsPtr& c = derived.packets.at(key)->characteristics;
        EXPECT_NE(c, time);
        EXPECT_NE(dynamic_cast<SignalCharacteristicsTime*>(c.get()), nullptr);
        EXPECT_EQ(c->owner, derived.packets.at(key).get());
    }
    // Holding its own data, the signal ignores another template.
    derived.SetCharacteristicsTemplate(MakeSignalCharacteristicsAmpl());
    EXPECT_EQ(derived.packets.at(0)->characteristics, time);

    // Without a template: a clone of the data source's key-0 characteristics.
    Signal plain(&root, nullptr);
    // A null template on a signal with a source is not an error: the root's amplitude
    // characteristics are cloned, never shared.
    plain.SetCharacteristicsTemplate(nullptr);
    const SignalCharacteristicsPtr& c = plain.packets.at(0)->characteristics;
    EXPECT_NE(dynamic_cast<SignalCharacteristicsAmpl*>(c.get()), nullptr);
    EXPECT_NE(c, root.packets.at(0)->characteristics);
}

TEST(SignalGraph, SourcesAndAbscissa) {
    Signal root(QStringLiteral("root"), MakeSignalCharacteristicsCommon());
    EXPECT_EQ(root.GetSignalUnit(), DefaultSignalUnit());
    EXPECT_EQ(root.GetAbscissa(), DefaultSignalAbscissa());
    EXPECT_EQ(root.name, QStringLiteral("root"));
    TransformAmplViewUnit view(&root);
    Signal& out = view.GetOutput();
    EXPECT_EQ(out.dataSource, &root);
    // The transform's constructor enters its output here. Changes at the root reach later signals
    // through this list.
    EXPECT_EQ(root.dependants, (std::vector<Signal*>{&out}));

    const SignalAbscissaPtr lines = MakeSignalAbscissa(0.0, 0.125);
    root.SetAbscissa(lines);
    // The output has no axis of its own and returns its source's, the very same object.
    EXPECT_EQ(out.GetAbscissa(), lines);
    EXPECT_EQ(out.GetAbscissa()->step, 0.125);

    out.GetPacket(0).values = {1.0};
    // The computed state is set by hand, so no real calculation is needed to see whether an axis
    // change clears it.
    view.prepared = true;
    view.MarkComputed(0);
    // The same axis held by the signal itself changes nothing.
    root.SetAbscissa(MakeSignalAbscissa(0.0, 0.125, QStringLiteral("f")));
    EXPECT_TRUE(view.prepared);
    root.SetAbscissa(MakeSignalAbscissa(0.0, 0.25));
    EXPECT_FALSE(view.prepared);

    // Two-input construction registers with both inputs.
    Signal second(QStringLiteral("second"), MakeSignalCharacteristicsCommon());
    TransformAmplPhase both(&root, &second);
    // One entry from view and two from the new transform, whose two outputs each register. The
    // second input has just those two.
    EXPECT_EQ(root.dependants.size(), 3u);
    EXPECT_EQ(second.dependants.size(), 2u);
    EXPECT_EQ(both.GetFirstOutput().name, QStringLiteral("A"));
    EXPECT_EQ(both.GetSecondOutput().name, QStringLiteral("P"));

    out.SetName(QStringLiteral("own"));
    // A name of its own cuts the link to the signal the name was taken from.
    EXPECT_EQ(out.nameSource, nullptr);
    EXPECT_EQ(out.name, QStringLiteral("own"));
}
