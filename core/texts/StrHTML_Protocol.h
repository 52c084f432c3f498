#pragma once

#include "core/StrSection.h"

// "HTML_Protocol": the texts of the HTML reports and their dialogs, in the order of the language file.
// clang-format off
#define STRHTML_PROTOCOL_TEXTS(X)                                                                            \
    X(SelectRepCols, "Select report columns")                                                                \
    X(TreeName, "Tree:")                                                                                     \
    X(Report_Structure, "Structure Report")                                                                  \
    X(Report_Alarm, "Alarm Report")                                                                          \
    X(Alarm_NoPoint, "Without point")                                                                        \
    X(Alarm_DataCellName, "Name")                                                                            \
    X(Alarm_DataCellType, "Type")                                                                            \
    X(Alarm_Unit, "Unit")                                                                                    \
    X(Alarm_LastValTime, "Date")                                                                             \
    X(Alarm_LastValue, "Last")                                                                               \
    X(Alarm_PrevValue, "Prev")                                                                               \
    X(Alarm_RefValue, "Ref")                                                                                 \
    X(Alarm_PctLastRef, "% Last/Ref")                                                                        \
    X(Alarm_PctLastPrev, "% Last/Prev")                                                                      \
    X(Alarm_LastNVal, "Last N Values")                                                                       \
    X(Alarm_LastPrevDesc, "Last and previous value")                                                         \
    X(Alarm_LastPrevChangeDesc, "% Change last and previous value")                                          \
    X(Alarm_UserId, "User Id")                                                                               \
    X(Report_Basic, "Basic Report")                                                                          \
    X(Basic_DateTime, "Date\\Time")                                                                          \
    X(Basic_Date, "Date")                                                                                    \
    X(Basic_Value, "Value")                                                                                  \
    X(Basic_Alarm, "Over Alarm")                                                                             \
    X(InfoMsg_NoAlarmFound, "No Alarm found")                                                                \
    X(InfoMsg_NoRecordFound, "No Reading found")                                                             \
    X(InfoMsg_NoMachineWithUserId, "No measured machine has a User Id: the report lists machines by their User Id.") \
    X(InfoMsg_ReportSavedTo, "The report was saved to %s")                                                  \
    X(Report_Balancing, "Balancing Report")                                                                  \
    X(Bal_Name, "Name")                                                                                      \
    X(Bal_DataTime, "Date")                                                                                  \
    X(Bal_DataCell, "DataCell")                                                                              \
    X(Bal_Speed, "Speed")                                                                                    \
    X(Bal_Num_Planes, "Planes")                                                                              \
    X(Bal_Num_Blades, "Blades")                                                                              \
    X(Bal_Angle, "Angle")                                                                                    \
    X(Bal_InitReading, "Initial reading")                                                                    \
    X(Bal_Plane, "Plane")                                                                                    \
    X(Bal_Point_A, "Plane A")                                                                                \
    X(Bal_Point_B, "Plane B")                                                                                \
    X(Bal_TrialReading, "Trial reading")                                                                     \
    X(Bal_TrialMass, "Trial mass")                                                                           \
    X(Bal_CorrectionMass, "Correction Mass")                                                                 \
    X(Bal_TrialRemoved, "Trial removed")                                                                     \
    X(Bal_Blade, "Blade")                                                                                    \
    X(Bal_TestRun, "Test run")                                                                               \
    X(Bal_TrimMass, "Trim mass")                                                                             \
    X(Bal_TrimRun, "Trim run")                                                                               \
    X(Report_LastMeas, "Last Measurements")                                                                  \
    X(MsgReport_FlrSelSrc, "Please select at least one source type: Delvan or Notes.")                       \
    X(Stat_Statistics, "Statistics")                                                                         \
    X(Stat_Avg, "Average")                                                                                   \
    X(Stat_Var, "Var.")                                                                                      \
    X(Stat_Median, "Median")                                                                                 \
    X(Stat_WAvg, "Weighted Average")                                                                         \
    X(Stat_RelVarAvg, "Rel. variation AVG")                                                                  \
    X(FailureReport, "Failures Report")                                                                      \
    X(LastMonMach, "Last Monitored Machines")                                                                \
    X(Fail_msg_nosel, "Please check one or both checkboxs.")                                                 \
    X(MachTemplateReport, "Report")                                                                          \
    X(MachTemplate_Customer, "Customer")                                                                     \
    X(MachTemplate_Company, "Company")                                                                       \
    X(MachTemplate_Signature, "Signed by")                                                                   \
    X(Mon_MachTot, "Monitored Machines Total")                                                               \
    X(Mon_MPTot, "Monitored Points Total")                                                                   \
    X(ReportDate, "Report Date")                                                                             \
    X(ReportIterval, "Report Interval")                                                                      \
    X(RepLastNVal, "Last %d values")                                                                         \
    X(Range, "Range")                                                                                        \
    X(ModRangeMinMax, "Mod. Range (min;max)")                                                                \
    X(ModMin, "Mod. Min")                                                                                    \
    X(ModMax, "Mod. Max")                                                                                    \
    X(MaxReadCnt, "Max. Number of Disp. Readings")                                                           \
    X(LastRead, "Last Readings")                                                                             \
    X(LastDays, "Last Days")                                                                                 \
    X(BaseRepSett, "Settings of Basic Report")                                                               \
    X(AlrmRepSett, "Settings of Alarm Report")                                                               \
    X(Report_SpecPeak, "Spec. Peaks")                                                                        \
    X(Report_Machine, "Machine")                                                                             \
    X(MaxPeak, "Max. Peak")                                                                                  \
    X(Report_OnlineConf, "Data Saving Conf.")                                                                \
    X(AllChanges, "All Changes")                                                                             \
    X(TimeIntOnly, "Time Int.")                                                                              \
    X(TimeIntAndChanges, "Time Int. and Changes")                                                            \
    X(Report_PureDelvan, "Delvan Report")                                                                    \
    X(RepDataSaveSys, "Data Saving System")                                                                  \
    X(RepDataSaveSysInCfg, "Old (in online.cfg)")                                                            \
    X(RepDataSaveSysInDb, "New (in database)")                                                               \
    X(RepMachPurpose, "Purpose")                                                                             \
    X(RepMachCondition, "Working condition")                                                                 \
    X(RepMachTester, "Tester")                                                                               \
    X(RepMachReviewer, "Reviewer")                                                                           \
    X(RepMachResult, "Result")                                                                               \
    X(RepMachIsOk, "Whether the result meet the requirements of the supervision outline")                    \
    X(RepMachIsOkCheck, "YES (&nbsp;) NO (&nbsp;) NA (&nbsp;)")                                              \
    X(RepCreationDate, "Created")                                                                            \
    X(RepDepartment, "Department")                                                                           \
    X(RepPoint, "Point")                                                                                     \
    X(RepDirection, "Direction")                                                                             \
    X(RepMeasure, "Measure")                                                                                 \
    X(RepValue, "Value")                                                                                     \
    X(RepUnit, "Unit")                                                                                       \
    X(RepDateTime, "Date/Time")                                                                              \
    X(Report_SpecBands, "Frequency Bands")                                                                   \
    X(SB_GeneratingReport, "Generating Report")                                                              \
    X(SB_GeneratingReport_Canceled, "Canceled")                                                              \
    X(SB_NoDataCellsWereFound, "No valid data cells were found")                                             \
    X(SB_Line, "Line")                                                                                       \
    X(SB_Name, "Name")                                                                                       \
    X(SB_ClosingParentheseWasNotFound, "Closing parenthese was not found")                                   \
    X(SB_CommaWasNotFoundInBand, "Comma was not found in a band definition")                                 \
    X(SB_ValueIsInvalid, "Value is invalid")                                                                 \
    X(SB_ValueOrUnitIsInvalid, "Value or unit is invalid")                                                   \
    X(SB_UnitIsInvalid, "Unit is invalid")                                                                   \
    X(SB_DetectTypeIsInvalid, "Detect type is invalid")                                                      \
    X(SB_NoSpeed, "-no speed-")                                                                              \
    X(SB_DT_RMS, "RMS")                                                                                      \
    X(SB_DT_0P, "0P")                                                                                        \
    X(SB_DT_PP, "PP")                                                                                        \
    X(SB_NoMachine, "-no machine-")                                                                          \
    X(SB_ContinueAnywayQuestion, "Continue anyway?")                                                         \
    X(SB_NoValidColumnsWereDefined, "No valid columns were defined")                                         \
    X(SB_DoYouReallyWantToDeleteReport, "Do you really want to remove following report?")                    \
    X(SB_ColumnsHint, "One column a line: name; 1X, 50Hz or a band (10, 1000)Hz; RMS, 0P or PP")             \
    X(SB_AddSetupHint, "No report setup yet: press Add to name one, then type its columns")                  \
    /* Report commands */                                                                                    \
    X(ProtocolFailed, "Generating the report failed..")
// clang-format on

class strHTML_Protocol : public CStrSection {
public:
    strHTML_Protocol();

    STRHTML_PROTOCOL_TEXTS(ORVEX_STR_MEMBER)
};

extern strHTML_Protocol g_strHTML_Protocol;
