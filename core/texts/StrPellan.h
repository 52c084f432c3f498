#pragma once

#include "core/StrSection.h"

// "Pellan": texts of the advisor and AI chat, in the order of the language file.
// clang-format off
// The advisor's own texts.
#define STR_PELLAN_OWN_TEXTS(X) \
    X(Advisor, "Advisor") \
    X(Advisor_CheckingParameters, "Advisor - Checking Parameters...") \
    X(Advisor_Analysis, "Advisor - Data Analysis") \
    X(NoDataWereFoundMachineWontBeAnalysed, "No data stored. Machine condition cannot be evaluated.") \
    X(NoLimitsWereDefined2, "Missing some limits. Please set limits via 'Edit' at the bottom and run Advisor again. If you press 'Continue' Advisor will use default ISO 20816-3 Group2/Rigid for velocity measurements and 1 g warning, 2 g danger for acceleration.") \
    X(LimitsWarning, "Danger level is too high compared to a warning.") \
    X(DirectionNotDefinedAdvise2, "Missing direction definition(radial, axial) at measurement points {pointlist}.\r\nWe advise defining it(Edit measurement point properties).") \
    X(NoAccSpecFoundBearingAnalysisNotAvailable2, "Acceleration spectrum was not found at point(s) {pointlist}.") \
    X(AccSpecRequirementsWereNotMet2, "Acceleration spectra at point(s) {pointlist} have a small frequency range.") \
    X(VelSpecRequirementsWereNotMet2, "Velocity spectra at point(s) {pointlist} have a small frequency range.") \
    X(VelSpecCalculatedFromAcc2, "Velocity spectrum is calculated from acceleration at point(s) {pointlist}.") \
    X(SpeedWasNotDefined, "Speed was not defined.") \
    X(ReferenceSpectrumWasNotDefinedUsingOldOne2, "Reference measurements definitions are missing at point(s) {pointlist}.\r\nPast measurements will be used for the trend, if they exist.") \
    X(DateDlgCaption, "Set actual date") \
    X(DateDlg_LastReading, "Last reading") \
    X(DateDlg_LastBefore, "Last reading before") \
    X(DateDlg_ExactDate, "Exact date") \
    X(Close, "Close") \
    X(Continue, "Continue") \
    X(Edit, "Edit") \
    X(Chat, "AI Chat") \
    X(CopyToClipboard, "Copy to clipboard") \
    X(ContinueQuestion, "Continue?") \
    X(ContinueInteruptedAnalysis, "Continue an interupted analysis?") \
    X(UsePellanAIAdvise, "If you are not sure what repair or adjustment you should make, then ask Pellan AI.") \
    X(AI_SendDataOnQuelmWebInfo, "Notice & Consent\r\n----\r\nBy launching PELLAN, you acknowledge that outputs are AI recommendations (not a binding decision).\r\n\r\nPrivacy & Data Use\r\n----\r\nPELLAN uses OpenAI’s API. API data is not used to train OpenAI models, OpenAI maintains SOC 2 Type II and ISO/IEC 27001/27017/27018/27701 certifications.\r\nSelected Orvex data may be sent to PELLAN to support faster and better analysis.\r\n\r\nSend data?") \
    X(AI_ChooseOption, "Choose how you want to continue") \
    X(AI_SendData, "Yes, send data") \
    X(AI_JustOpenChatWindow, "No, just open the chat window") \
    X(AI_DontAskAgain, "Don't ask me again")

// Conclusions and repairs of the advisor's report.
#define STR_PELLAN_SHARED_TEXTS(X) \
    X(MachineName, "Machine Name") \
    X(MechanicalConditionOfMachine, "Mechanical condition of the machine") \
    X(DetectedFaults, "Detected faults and recommended repairs") \
    X(ConditionsOfBearings, "Conditions of the bearings") \
    X(machineMissingInfo, "Some information is missing. The machine condition cannot be determined.") \
    X(machineInGoodCondition, "Regarding mechanical faults, the machine is in good condition. No defects have been detected. It can be operated without time restrictions.") \
    X(machineAproachingWarning, "Regarding mechanical faults, the machine's condition is approaching the warning limit.") \
    X(machineSlightlyAboveWarning, "Regarding mechanical faults, the machine's condition has slightly exceeded the warning limit.") \
    X(machineAboveWarning, "Regarding mechanical faults, the machine's condition is above the warning limit.") \
    X(machineAproachingDanger, "Regarding mechanical faults, the machine's condition is approaching the danger limit.") \
    X(machineSlightlyAboveDanger, "Regarding mechanical faults, the machine's condition has slightly exceeded the danger limit.") \
    X(machineAboveDanger, "Regarding mechanical faults, the machine's condition is above the danger limit.") \
    X(machineExtremeDanger, "Regarding mechanical faults, the machine's condition has exceeded the danger limit more than twice. Extremely dangerous state!") \
    X(allBearingsInGoodCondition, "All bearings are in good condition.") \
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

class strPellan : public CStrSection {
public:
    strPellan();

    STR_PELLAN_OWN_TEXTS(ORVEX_STR_MEMBER)
    STR_PELLAN_SHARED_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strPellan g_strPellan;
