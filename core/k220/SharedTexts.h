#pragma once

#include <QString>

#include <atomic>

// Translatable texts of the analyser library that a text section of the catalogue relinks to its
// own members, so that a loaded language file reaches the library's evaluation code although the
// library does not know the section. Each is constant-initialised: the section may relink it
// during static construction, whatever the order.
namespace k220 {

class SharedText {
public:
    constexpr SharedText(const char16_t* defaultText, const char16_t* note)
        : m_default(defaultText), m_note(note) {}
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    // The text in force: the linked member, else the default.
    QString Text() const;
    const char16_t* DefaultText() const { return m_default; }
    // The translator's note; nothing reads it.
    const char16_t* Note() const { return m_note; }
    // From now on the text in force is *text; null goes back to the default.
    void Relink(const QString* text) { m_current.store(text, std::memory_order_release); }
    // Back to the default when *text is the text in force.
    void Unlink(const QString* text) {
        m_current.compare_exchange_strong(text, nullptr, std::memory_order_acq_rel);
    }

private:
    const char16_t* m_default;
    const char16_t* m_note;
    std::atomic<const QString*> m_current{nullptr};
};

} // namespace k220

// The advisor's conclusions and repairs, X(Key, "Default text") in the order of the "Pellan"
// section of the language files.
// clang-format off
#define K220_SHARED_TEXTS(X) \
    X(MachineName, "Machine Name") \
    X(MechanicalConditionOfMachine, "Mechanical condition of the machine") \
    X(DetectedFaults, "Detected faults and recommended repairs") \
    X(ConditionsOfBearings, "Conditions of the bearings") \
    X(machineMissingInfo, "Some information is missing. The machine condition cannot be determined.") \
    X(machineInGoodCondition, "Regarding mechanical faults, the machine is in good condition. No defects have been detected. It can be operated without time restrictions.") \
    X(machineNoDefectsInVelocitySpectra, "Regarding mechanical faults, no defects have been detected in the velocity spectra.") \
    X(pointsInAlarm, "The readings of point(s) {pointlist} are in alarm.") \
    X(machineAproachingWarning, "Regarding mechanical faults, the machine's condition is approaching the warning limit.") \
    X(machineSlightlyAboveWarning, "Regarding mechanical faults, the machine's condition has slightly exceeded the warning limit.") \
    X(machineAboveWarning, "Regarding mechanical faults, the machine's condition is above the warning limit.") \
    X(machineAproachingDanger, "Regarding mechanical faults, the machine's condition is approaching the danger limit.") \
    X(machineSlightlyAboveDanger, "Regarding mechanical faults, the machine's condition has slightly exceeded the danger limit.") \
    X(machineAboveDanger, "Regarding mechanical faults, the machine's condition is above the danger limit.") \
    X(machineExtremeDanger, "Regarding mechanical faults, the machine's condition has exceeded the danger limit more than twice. Extremely dangerous state!") \
    X(allBearingsInGoodCondition, "All bearings are in good condition.") \
    X(bearingsNotAssessed, "The bearings at point(s) {pointlist} were not assessed: no acceleration spectrum was found.") \
    X(bearingInGoodCondition, "The bearing is in good condition.") \
    X(bearingAproachingWarning, "The bearing's condition is approaching the warning limit.") \
    X(bearingSlightlyAboveWarning, "The bearing's condition has slightly exceeded the warning limit.") \
    X(bearingAboveWarning, "The bearing's condition is above the warning limit.") \
    X(bearingAproachingDanger, "The bearing's condition is approaching the danger limit.") \
    X(bearingSlightlyAboveDanger, "The bearing's condition has slightly exceeded the danger limit.") \
    X(bearingAboveDanger, "The bearing's condition is above the danger limit.") \
    X(bearingExtremeDanger, "The bearing's condition has exceeded the danger limit more than twice. Extremely dangerous state!") \
    X(severityAproachingWarning, "The severity is approaching the warning limit.") \
    X(severitySlightlyAboveWarning, "The severity has slightly exceeded the warning limit.") \
    X(severityAboveWarning, "The severity is above the warning limit.") \
    X(severityAproachingDanger, "The severity is approaching the danger limit.") \
    X(severitySlightlyAboveDanger, "The severity has slightly exceeded the danger limit.") \
    X(severityAboveDanger, "The severity is above the danger limit.") \
    X(severityExtremeDanger, "The severity has exceeded the danger limit more than twice. Extremely dangerous state!") \
    X(warningAdvice, "The machine should be operated only for a limited time. Vibration measurements should be carried out more frequently. We recommend to schedule a repair for the next shutdown.") \
    X(dangerAdvice, "The machine should not be operated any further.") \
    X(speedNotDefined, "The machine speed is not defined. Therefore, the cause of the fault cannot be determined.") \
    X(reasonMissingInfo, "Some information is missing. The reason for the fault cannot be determined.") \
    X(Unbalance, "Unbalance") \
    X(Looseness, "Looseness") \
    X(Misalignment, "Misalignment") \
    X(OtherFault, "Other fault (e.g., gear teeth, cavitation, etc.)") \
    X(OtherFaultNotDescribed, "Other fault") \
    X(MisalignmentOrLooseness, "Misalignment or looseness") \
    X(MisalignmentAndLooseness, "Misalignment and looseness") \
    X(UnbalanceAndLooseness, "Unbalance and looseness") \
    X(UnbalanceAndMisalignment, "Unbalance and misalignment") \
    X(UnbalanceAndMisalignmentOrLooseness, "Unbalance and misalignment or looseness") \
    X(UnbalanceMisalignmentAndLooseness, "Unbalance, misalignment and looseness") \
    X(DirectionNotDefined, "measurement direction not defined") \
    X(UnbalanceAdvice, "We recommend trying to balance the rotor at point {name}.") \
    X(LoosenessAdvice, "We recommend measuring vibrations at velocity on the mounting bolts. If any value is significantly higher, the bolt may be loose - we recommend tightening it.") \
    X(MisalignmentAdvice, "We recommend trying to align the machine axis at point {name} and then performing a new measurement.") \
    X(OtherFaultAdvice, "We recommend performing further spectrum analysis or a consultation with a specialist.") \
    X(MisalignmentAndLoosenessAdvice, "First, measure the vibrations at velocity on the mounting bolts. If any value is significantly higher, the bolt is loose - tighten it. If all values are similar, We recommend trying to align the machine axis at point {name} and then performing a new measurement.") \
    X(UnbalanceAndLoosenessAdvice, "First, we recommend measuring the vibrations at velocity on the mounting bolts. If any value is significantly higher, the bolt may be loose - we recommend tightening it. If all values are similar, we recommend trying to balance the rotor at point {name}.") \
    X(UnbalanceAndMisalignmentAdvice, "We recommend trying to align the machine axis at point {name} and then performing a new measurement.") \
    X(UnbalanceMisalignmentAndLoosenessAdvice, "First, we recommend measuring the vibrations at velocity on the mounting bolts. If any value is significantly higher, the bolt may loose - we recommend tightening it. If all values are similar, we recommend trying to align the machine axis at point {name} and then performing a new measurement.") \
    X(DirectionNotDefinedAdvice, "Missing direction definition(radial, axial) at measurement points. We advise defining it.") \
    X(ManyBearings, "A worsened condition is found on many bearings. This may not be true. It is possible that you have set the Warning and Danger limits too low. We recommend checking the bearing conditions using demodulated spectra. If you do not find any higher amplitudes at the fault frequencies, it is possible that the limits for these bearings are set too low.") \
    X(MachineConditionPercentChangeRef, "The machine's condition has changed by {percent}% compared to the reference measurement {days} days ago.") \
    X(MachineConditionPercentChangeLast, "The machine's condition has changed by {percent}% compared to the measurement {days} days ago.") \
    X(MachineConditionExtremeChangeRef, "The machine's condition has extremely changed compared to the reference measurement {days} days ago.") \
    X(MachineConditionExtremeChangeLast, "The machine's condition has extremely changed compared to the measurement {days} days ago.") \
    X(BearingConditionPercentChangeRef, "The bearing's condition at point {name} has changed by {percent}% compared to the reference measurement {days} days ago.") \
    X(BearingConditionPercentChangeLast, "The bearing's condition at point {name} has changed by {percent}% compared to the measurement {days} days ago.") \
    X(BearingConditionExtremeChangeRef, "The bearing's condition at point {name} has extremely changed compared to the reference measurement {days} days ago.") \
    X(BearingConditionExtremeChangeLast, "The bearing's condition at point {name} has extremely changed compared to the measurement {days} days ago.") \
    X(FaultSeverityPercentChangeRef, "The fault severity {name} has changed by {percent}% compared to the reference measurement {days} days ago.") \
    X(FaultSeverityPercentChangeLast, "The fault severity {name} has changed by {percent}% compared to the measurement {days} days ago.") \
    X(FaultSeverityExtremeChangeRef, "The fault severity {name} has extremely changed compared to the reference measurement {days} days ago.") \
    X(FaultSeverityExtremeChangeLast, "The fault severity {name} has extremely changed compared to the measurement {days} days ago.")
// clang-format on

namespace k220::shared {
#define K220_SHARED_TEXT_DECLARE(key, text) extern SharedText key;
K220_SHARED_TEXTS(K220_SHARED_TEXT_DECLARE)
#undef K220_SHARED_TEXT_DECLARE
} // namespace k220::shared
