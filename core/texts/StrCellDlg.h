/*
 * Holds the wording of the data cell dialog in one X-macro list with two uses: the class body
 * expands it through ORVEX_STR_MEMBER and AddTexts() through ORVEX_STR_ADD. Constructing the
 * global object hands the section name to CStrSection and then runs AddTexts(), after which other
 * code reads the shared instance. Prefixes such as Subtype, Interval_, Loop_, Relay_ and Online_
 * keep the keys of different dialog areas apart within one class scope. Many online texts state
 * rules, such as interval limits and conditions for saving, so a change to such a rule in the code
 * has to be followed here.
 */
#pragma once

#include "core/StrSection.h"

// Texts of the section "CellDlg": key and built-in text, in the order of the language file.
#define STR_CELL_DLG_TEXTS(X)                                                                                \
    /* Caption, name and pages */                                                                            \
    X(CaptionFmt, "%s Data Cell")                                                                            \
    X(CellName, "Name")                                                                                      \
    X(CellNameEmpty, "The name of the data cell is missing!")                                                \
    X(MeasCond, "Properties")                                                                                \
    X(Notes, "Notes")                                                                                        \
    /* Reading templates */                                                                                  \
    X(SubtypeEnterName, "Enter template name")                                                               \
    X(SubtypeExists, "Template with this name exists already! Enter different name.")                        \
    X(SubtypeSaved, "Data Cell template was saved")                                                          \
    X(SubtypeSaveFailed, "Failed to save template")                                                          \
    X(SubtypeDeleteFailed, "Failed to delete template")                                                      \
    X(SubtypeDeleteDeflt, "You can not delete the default template")                                         \
    X(SubtypeDeleteUsed, "You can delete only unused template. \nTemplate is used in following data cells:") \
    /* Route settings */                                                                                     \
    X(TransferToRoute, "Transfer to Route")                                                                  \
    X(Interval, "Interval")                                                                                  \
    X(IntervalType, "Interval Type")                                                                         \
    X(Interval_Day, "Day")                                                                                   \
    X(Interval_Week, "Week")                                                                                 \
    X(Interval_Month, "Month")                                                                               \
    X(Interval_Everytime, "Everytime")                                                                       \
    X(Interval_Never, "Never")                                                                               \
    X(RouteOn, "On")                                                                                         \
    X(RouteOff, "Off")                                                                                       \
    X(LastMeasTime, "Last Reading Time")                                                                     \
    X(NoMeas, "No reading")                                                                                  \
    X(ManualEntry, "Manual Entry")                                                                           \
    X(EnableInOnln, "Use for Online")                                                                        \
    /* Several cells and templates */                                                                        \
    X(VariousVal, "< Various >")                                                                             \
    X(WarChangeSubTpMsg, "Rewrite current settings?")                                                        \
    X(InfDeleteSubtype, "Do you really want to delete \"%s\" reading template?")                             \
    X(CopyToAllChnl, "Copy to all inputs of meas. point")                                                    \
    /* Current loop */                                                                                       \
    X(Loop_Txt, "Current Loop")                                                                              \
    X(Loop_Txt2, "Loop")                                                                                     \
    X(Loop_NotAssigned, "Not Assigned")                                                                      \
    X(Loop_Loop, "Loop :")                                                                                   \
    X(Loop_Higher, "Higher Value")                                                                           \
    X(Loop_Lower, "Lower Value")                                                                             \
    X(Loop_OverLoad, "Signal Overload")                                                                      \
    X(Loop_ICP, "ICP Error")                                                                                 \
    /* Relays */                                                                                             \
    X(Relay_Txt, "Relay")                                                                                    \
    X(Relay_Relay, "Relay :")                                                                                \
    X(Relay_NotAssigned, "Not Assigned")                                                                     \
    X(Relay_Value, "Activation Value")                                                                       \
    X(Relay_Energized, "Energized")                                                                          \
    X(Relay_Deenergized, "Deenergized")                                                                      \
    X(Relay_ValueState, "Activation State")                                                                  \
    X(Relay_ActDelay, "Activation Delay")                                                                    \
    X(Relay_DeActDelay, "Deactivation Delay")                                                                \
    X(Relay_Latch, "Latch")                                                                                  \
    X(Relay_LogicalFunction, "Logical Function")                                                             \
    X(Relay_LogicalAND, "AND")                                                                               \
    X(Relay_LogicalOR, "OR")                                                                                 \
    /* Controlling cell and measuring conditions */                                                          \
    X(Online_CtrlCell, "Controlling Data Cell")                                                              \
    X(Online_CtrlCellId, "Control Cell ID")                                                                  \
    X(Online_CtrlCellId_NotExist, "The data cell with ID %s does not exist.")                                \
    X(Online_CtrlCellId_IsNotStatic, "Data Cell is not static")                                              \
    X(Online_CtrlCellId_IsNotOnSameOnlineDevice,                                                             \
      "Ctrl. cell must be on a same online device as this data cell")                                        \
    X(Online_DestCell_IsNotOnSameDataType, "Destination Data Cell does not have same data type")             \
    X(Online_MeasIf, "Measure if..")                                                                         \
    X(Online_ValInInt, "Value is in Interval")                                                               \
    X(Online_ValInAlrm, "Value is in Alarm")                                                                 \
    X(Online_IntMin, "Int. Min")                                                                             \
    X(Online_IntMax, "Int. Max")                                                                             \
    X(Online_Alarm, "Alarm")                                                                                 \
    X(Online_DestCellId, "Dst. Cell ID")                                                                     \
    X(Online_Manual, "Manual Cell")                                                                          \
    /* Scaling, tags and OPC filtering */                                                                    \
    X(Online_K, "K")                                                                                         \
    X(Online_Q, "Q")                                                                                         \
    X(Online_Tag, "Tag")                                                                                     \
    X(Online_CustomOPCTag, "Custom OPC Tag")                                                                 \
    X(Online_OpcDAFilter, "OPCDA Data Filtering")                                                            \
    X(Online_OpcDAFilter_RemovePeak, "Remove Peak")                                                          \
    X(Online_OpcDAFilter_ToutSec, "Filter timeout(s)")                                                       \
    /* Online saving, mode and intervals */                                                                  \
    X(Online_Saving, "Saving")                                                                               \
    X(Online_Saving_AllReadings, "All Readings")                                                             \
    X(Online_Saving_Mode, "Mode")                                                                            \
    X(Online_Saving_Mode_InInterval, "time interval only")                                                   \
    X(Online_Saving_Mode_IntervalAndChanges, "time interval and changes")                                    \
    X(Online_Saving_IntervalHH, "Max. Interval(HH)")                                                         \
    X(Online_Saving_IntervalHH_WrongFormat, "Wrong interval format 'HH'")                                    \
    X(Online_Saving_IntervalHHMM, "Max. Interval(HH:MM)")                                                    \
    X(Online_Saving_IntervalHHMM_WrongFormat, "Wrong interval format 'HH:MM'")                               \
    X(Online_Saving_MinInterval, "Min. Interval(HH:MM)")                                                     \
    X(Online_Saving_MinInterval_WrongFormat, "Wrong interval format 'HH:MM' or '%s'")                        \
    /* Online saving, thresholds and limits of the intervals */                                              \
    X(Online_Saving_InterestThld, "Threshold of Interest")                                                   \
    X(Online_Saving_InterestThld_ToolTip, "I am not interested in saving values lower than threshold")       \
    X(Online_Saving_MaxHHIntMsg, "Max. interval must be lower than 24 h")                                    \
    X(Online_Saving_MinHHIntMsg, "Min. interval must be lower than 24 h")                                    \
    X(Online_Saving_MinHHIntLowMsg, "Min. interval must be lower than Max. interval")                        \
    X(Online_Saving_MaxHHIntHigMsg, "Max. interval must be higher than Min. interval")                       \
    X(Online_Saving_MachineThreshold, "Machine Threshold")                                                   \
    X(Online_Saving_MachineThreshold_ToolTip, "Determine if machine is running, if value is lower than "     \
                                              "threshold all data cells in machine won't be measured")       \
    /* Online saving, significant changes, quantifier and high pass */                                       \
    X(Online_Saving_Abs, "Absolute Significant Change")                                                      \
    X(Online_Saving_Abs_ToolTip,                                                                             \
      "new value is saved if the absolute change against last saved value is greater than Absolute Change "  \
      "and also the relative change is greater than Relative Change")                                        \
    X(Online_Saving_Rel, "Relative Significant Change")                                                      \
    X(Online_Saving_Rel_ToolTip,                                                                             \
      "new value is saved if the relative change is greater than Relative Change and also the Absolute "     \
      "Change against last saved value is greater than Absolute Change")                                     \
    X(Online_Saving_QuantifierType, "Quantifier type")                                                       \
    X(Online_Saving_QuantifierType_Tooltip,                                                                  \
      "quantifier is a value calculated from reading used for min. thold and abs+rel changes")               \
    X(Online_Saving_SpecHiPass, "Spec. 10 Hz High Pass")                                                     \
    X(Online_Saving_SpecHiPass_Tooltip, "")                                                                  \
    /* Online saving, summary */                                                                             \
    X(Online_Saving_Summary, "Summary")                                                                      \
    X(Online_Saving_Summary_None, "None")                                                                    \
    X(Online_Saving_Summary_Generate, "Generate")                                                            \
    X(Online_Saving_Summary_ToolTip, "None = device won't generate info about data saving, Generate = "      \
                                     "device will generate summary about data saving in Summary Interval")   \
    X(Online_Saving_SummaryInterval, "Summary Interval (HH:MM)")                                             \
    X(Online_Saving_SummaryInterval_ToolTip, "how often will device generate summary about data saving")     \
    /* Machine threshold and cloud export */                                                                 \
    X(Online_MachRunCtrl, "Machine Threshold")                                                               \
    X(Online_MachRunCtrl_Info,                                                                               \
      "This data cell will be set as a threshold and will determine if the machine is running. If reading "  \
      "is below machine threshold all data cells under same machine won't be measured.\n\n")                 \
    X(Online_MachRunCtrl_OverideExisting,                                                                    \
      "Setting this data cell as a threshold will override previous one! Do you wish to continue?")          \
    X(Online_CloudExport, "Export to Cloud")

// "CellDlg": the data cell properties dialog and the online settings of a cell.
class strCellDlg : public CStrSection {
public:
    // Takes no argument, because the section name "CellDlg" is a literal in the definition. It
    // lacks the str prefix of the class, and renaming the class does not change it, so the name of
    // the section has to be kept in step with the language file by hand. The base is constructed
    // with this name before the body calls AddTexts(); the texts thus reach a section that already
    // has its name. Constructing a second object would run the whole list again for the same
    // section name, so use the global instead.
    strCellDlg();

    // Keys are case-sensitive: the help texts of QuantifierType and SpecHiPass end in Tooltip, the
    // others in ToolTip. Interval limits are worded as strict: 24 h is excluded, so 23:59 is the
    // largest HH:MM value, and a minimum of 01:00 needs a maximum above 01:00. The Abs and Rel
    // help texts both require both changes to be exceeded. With limits of 2 and 10 %, measured
    // against the last saved value, a step from 10 to 13 is saved (3 and 30 %), but 100 to 103 is
    // not, since 3 % is too small.
    STR_CELL_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    // Adds the entries in list order. CaptionFmt, InfDeleteSubtype, Online_CtrlCellId_NotExist and
    // Online_Saving_MinInterval_WrongFormat each hold one %s, so even the cell ID has to be passed
    // as a string; a number there is undefined behaviour in printf-style formatting. Line breaks
    // are real \n characters here, not the <LF> marker used in the band texts.
    // Online_MachRunCtrl_Info ends in two of them, so text appended to it starts after an empty
    // line. Commas belong inside the quotes: one between two adjacent literals would give X a
    // third argument.
    void AddTexts();
};

// Filled during static initialization, in no fixed order relative to globals of other source
// files, so read it from code that runs after startup. Keep its threshold texts apart:
// Online_Saving_InterestThld concerns values too low to be worth saving, while
// Online_Saving_MachineThreshold and Online_MachRunCtrl concern a machine that is not running,
// whose data cells are then not measured at all. The last two share the caption "Machine
// Threshold" but have different explanations. Online_MachRunCtrl_OverideExisting asks a question
// and announces that the previous threshold cell is replaced, so it fits only where one is already
// set.
extern strCellDlg g_strCellDlg;
