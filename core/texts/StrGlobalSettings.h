#pragma once

#include "core/StrSection.h"

// "GlobalSettings": the texts of the program settings dialog and the few windows that share its texts, in the
// order of the language file.
// clang-format off
#define STRGLOBALSETTINGS_TEXTS(X)                                                                           \
    X(WaterfallMaxSigCnt, "Maximum Number of Readings")                                                      \
    X(WaterfallAngle, "Angle [°]")                                                                           \
    X(WatrefallOverlap, "Graph Height [%]")                                                                  \
    X(DrawStyle, "Draw Style")                                                                               \
    X(StackedMaxGrphCnt, "Graph Count in Stacked")                                                           \
    X(StackedColGrphCnt, "Number of Columns in Stacked")                                                     \
    X(AlignTime, "Align Time")                                                                               \
    X(KeepCursor, "Keep Spec Cursor Type")                                                                   \
    X(ResetCursorPos, "Reset Spec Cursor Pos.")                                                              \
    X(HarmonicLine, "Harmonic Lines")                                                                        \
    X(SidebandLine, "Sideband Lines")                                                                        \
    X(PeriodicLine, "Periodic Lines")                                                                        \
    X(DefaultSpecCursor, "Default Spectrum Cursor")                                                          \
    X(DefaultTimeCursor, "Default Time Cursor")                                                              \
    X(SpecCursorLocatePeak, "Auto. Locate Peak in Spectrum")                                                 \
    X(SpecCursorLocatePeak_FirstTime, "First Time")                                                          \
    X(SpecCursorLocatePeak_EveryTime, "Every Time")                                                          \
    X(SpecCursorLocatePeak_Disabled, "Disabled")                                                             \
    X(Language, "Language")                                                                                  \
    X(AntiAliasing, "Anti-aliasing")                                                                         \
    X(AutoSwitchRibbonTab, "Auto Switch Ribbon Panel")                                                       \
    X(SmallNumber, "Display Small Numbers")                                                                  \
    X(PrevGrphLIm, "Maximum Count of Preview Graphs")                                                        \
    X(DispAllDbDrivers, "Allow MS SQL Server")                                                               \
    X(DefragByClose, "Defragmentation")                                                                      \
    X(PowerLineFreqHz, "Power Line Frequency [Hz]")                                                          \
    X(LockCursor, "Lock")                                                                                    \
    X(HasmAltStyle, "Alt. style for harmonic/sideband")                                                      \
    X(LimitViewType, "Display Limits")                                                                       \
    X(HideTrendSign, "Hide Meas. Circles")                                                                   \
    X(ShowTrendLegendUnits, "Show Units in Legend")                                                          \
    X(ViewType, "View Type")                                                                                 \
    X(DisplayUnitX, "Display X-axis Unit")                                                                   \
    X(BandViewType, "Band View Type")                                                                        \
    X(UnitsSys, "Unit System")                                                                               \
    X(GlobalSettings, "Global Settings")                                                                     \
    X(DispRecInt, "Load into memory only last")                                                              \
    X(DefTrendTimeScale, "Default Time Scale")                                                               \
    X(DefDisplayCLBearingShape, "Display Centerline Bearing Shape")                                          \
    X(DefDisplayOrbitBearingShape, "Display Orbit Bearing Shape")                                            \
    X(AlarmEvalFrom, "Alarm Evaluation from")                                                                \
    X(AlEvalLastMeas, "Last Reading Only")                                                                   \
    X(AlEvalFromConfirm, "Last Confirmation Time")                                                           \
    X(Skin, "Skin")                                                                                          \
    X(GraphBackground, "Background")                                                                         \
    X(GraphAxis, "Axis")                                                                                     \
    X(GraphSignal, "Signal")                                                                                 \
    X(GraphSignalMinMax, "Signal MinMax")                                                                    \
    X(GraphSignalMinMax_Fill, "Signal MinMax Fill")                                                          \
    X(GraphSignalSec, "Selected Signal")                                                                     \
    X(GraphGrid, "Grid")                                                                                     \
    X(GraphCursor, "Cursor")                                                                                 \
    X(GraphSecCursor, "Subcursors")                                                                          \
    X(GraphCursDrawMod, "Cursor Drawing Mod")                                                                \
    X(GraphBandContour, "Band Border")                                                                       \
    X(GraphLabelBorder, "Label Border")                                                                      \
    X(GraphLabelFont, "Label")                                                                               \
    X(GraphZoomContour, "Zoom Border")                                                                       \
    X(Font, "Fonts")                                                                                         \
    X(Color, "Graph Colors")                                                                                 \
    X(TreeItem, "Tree Item")                                                                                 \
    X(MultGrpClr, "Multigraphs")                                                                             \
    X(SpecCursorsClr, "Spec. cursors")                                                                       \
    X(DispUserLabel, "Display User Labels")                                                                  \
    X(DispGenLabel, "Display Generate Labels")                                                               \
    X(SpectrumDetectType, "Detect Type")                                                                     \
    X(DetectTypeAcc, "Acc. Detect Type")                                                                     \
    X(DetectTypeVel, "Vel. Detect Type")                                                                     \
    X(DetectTypeDisp, "Disp. Detect Type")                                                                   \
    X(ReportFormat, "Page Format")                                                                           \
    X(ReportFmt_A4, "A4")                                                                                    \
    X(ReportFmt_A5, "A5")                                                                                    \
    X(ReportFmt_Legal, "Legal")                                                                              \
    X(ReportFmt_Letter, "Letter")                                                                            \
    X(ReportFmt_Graph, "Graph")                                                                              \
    X(ReportBasicColSel, "Basic - Select Columns Window")                                                    \
    X(ReportAlarmColSel, "Alarm - Select Columns Window")                                                    \
    X(ReportReducePath, "Reduce Paths")                                                                      \
    X(ReportCopyToClpbrd, "Copy to Clipboard")                                                               \
    X(Zemo4ProPath, "Virtual Unit Path")                                                                     \
    X(Zemo4ProDataFolder, "Virtual Unit Data Folder")                                                        \
    X(Route_DataCellProps, "Data Cells")                                                                     \
    X(AllGraphs, "All Graphs")                                                                               \
    X(StatGraphs, "Static Graphs")                                                                           \
    X(DynGraphs, "Dynamic Graphs")                                                                           \
    X(SpecAxisXType, "Spec. X-axis Type")                                                                    \
    X(SpecAxisYType, "Spec. Y-axis Type")                                                                    \
    X(DensityAxisXType, "Density X-axis Type")                                                               \
    X(DensityAxisYType, "Density Y-axis Type")                                                               \
    X(AutoRefresh, "Auto Refresh")                                                                           \
    X(AutoRefreshInt, "Auto Refresh Interval [s]")                                                           \
    X(DataTransferInt, "Data Transfer [s]")                                                                  \
    X(TimeSynchroInt, "Time Synchronization [s]")                                                            \
    X(TxxxTrigCompat, "Trig. compatibility for older Txxx FW")                                               \
    X(FixedScale, "Fixed Scale")                                                                             \
    X(FixedScaleEnable, "Enable Fixed Scale")                                                                \
    X(DemodAcc, "Demod Acceleration")                                                                        \
    X(DemodVolt, "Demod Voltage")                                                                            \
    X(Outline, "Outline")                                                                                    \
    X(Gradient, "Gradient")                                                                                  \
    X(TopPeakCnt, "Top Peaks Count")                                                                         \
    X(TopPeakDispLbl, "Display Top Peaks Labels")                                                            \
    X(DbRange, "Range [dB]")                                                                                 \
    X(DispRefer, "Display References")                                                                       \
    X(DispGrphReszDlg, "Display Graph Resize Dlg.")                                                          \
    X(KeepViewType, "Keep Spec View Type")                                                                   \
    X(KeepLabelType, "Keep Spec Label Type")                                                                 \
    X(EditLimitsByMouse, "Edit Limits by Mouse")                                                             \
    X(AutoFindFreqFam, "Auto Find Freq Families")                                                            \
    X(Reference, "Reference")                                                                                \
    X(DispTachoMarks, "Display Tacho Marks")                                                                 \
    X(DisplayRouteReport, "Display Route Report")                                                            \
    X(Route_SendLastValuesZirer, "Send Last Values to Zirer")                                                \
    X(SendRouteLimits, "Send Limits to Route")                                                               \
    X(Route_StoreJustSelectedItems, "Store Just Selected Items")                                             \
    X(HelpInBrowser, "Open Help in")                                                                         \
    X(CheckUpdate, "Check Updates")                                                                          \
    X(SkipLastVer, "Skip Last Version")                                                                      \
    X(LimBarAlfa, "Limit Bars Alpha")                                                                        \
    X(PrecOfNum, "Precision of Numbers")                                                                     \
    X(PrecOfReportNum, "Fixed Number of Decimal Places in Reports")                                          \
    X(PrevType, "Display Preview on")                                                                        \
    X(SelFirstGraphInFw, "Select First Graph in Fastview")                                                   \
    X(SignPenSize, "Signal Width")                                                                           \
    X(ActSignPenSize, "Selected Signal Width")                                                               \
    X(AlwDispWfZInf, "Always Display Z Info.")                                                               \
    X(MiMaDateFmt, "X Range")                                                                                \
    X(PrevTypeOnStartup, "Preview/Summary on Startup")                                                       \
    X(OpenPreview, "Open Preview")                                                                           \
    X(OpenSummary, "Open Summary")                                                                           \
    X(SummaryGeneration, "Generate Summary")                                                                 \
    X(SummaryByType, "By Type")                                                                              \
    X(SummaryByName, "By Name")                                                                              \
    X(SummaryLimit, "Summary Cell Limit")                                                                    \
    X(DegLimByStatTp, "Limits by Statistics (Default Type)")                                                 \
    X(DispMenuTooLTip, "Disp. Tooltips in the Main Menu")                                                    \
    X(DispSpeedInExtended, "Disp. speed info in Extended")                                                   \
    X(SndEmlByLim, "Send Email if limits exceed")                                                            \
    X(Test, "Test")                                                                                          \
    X(SndTstMail, "Email")                                                                                   \
    X(ClckForSndTstMail, "Click to send the check email")                                                    \
    X(EmailWasSend, "Email was sent :)")                                                                     \
    X(TstEmlWBSnd, "The test email will be sent to the following addresses:\n %s.\n\n Do you wish to continue?") \
    X(EmailTest, "Email Test")                                                                               \
    X(Msg_EmailTest, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h3>Orvex Software</h3><p>This message was sent by Orvex software to validate email notification settings. Do not reply to this email.</p><img src=\"https://www.example.com/orvex/email-banner.png\"></body></html>") \
    X(SndEmalOnStartKx, "Send Email when data collection started")                                           \
    X(NtfMinTmInt, "Min. Time Betwean Emails [min]")                                                         \
    X(SndMailFailedMsg, "Email sending failed. Check that the mail server address is set correctly (e.g. smtp://smtp.example.com:25 or smtps://smtp.example.com:465). And also check the username and password.") \
    X(SpecMultiGraph, "Spectrum Multigraph")                                                                 \
    X(ShowExtendedInfoInBearings, "Show Extended Info in Bearing Labels")                                    \
    X(IgnoreChnlPt2Pt, "Ignore channel for point/point copy")                                                \
    X(ShowSaveRecordsToggle, "Show the save record toggle")                                                  \
    X(ShowDcDemodSpec, "Show DC in demod spec.")                                                             \
    X(FavTabShow, "Show Fav Tab")                                                                            \
    X(FavTabName, "Custom Fav Tab Name")                                                                     \
    X(FavTabPos, "Fav Tab Position")                                                                         \
    X(TabNotesLoad, "User Notes Tab")                                                                        \
    X(TabNotesLoadSelIt, "Show notes of selected item")                                                      \
    X(TabNotesLoadAllUnder, "Show all notes under selected item")                                            \
    X(DrwMdNormal, "Normal")                                                                                 \
    X(DrwMdXor, "XOR")                                                                                       \
    X(DrwMdNotXor, "Not XOR")                                                                                \
    X(DrwMdMask, "Masked")                                                                                   \
    X(DrwMdNotMask, "Not Masked")                                                                            \
    X(Msg_LngReqRestart, "Language will be changed after restarting Orvex.<LF>Restart now?")                 \
    X(Msg_PreChangeUnitSys, "Changing the Unit system will affect following quantities:")                    \
    X(Msg_ConfirmChange, "Do you really want to make this change?")                                          \
    X(Msg_NoVirtualUExe, "File .\\bin\\VirtualUnit.exe was not found in selected folder. Please check Zemo4 Pro VirtualUnit root directory.") \
    X(Msg_PswdEncrFld, "Password encryption failed!")                                                        \
    X(Msg_InvalidEmail, "Email address \"%s\" is not valid!")                                                \
    X(Msg_ShortSubject, "The subject is too short. Please use longer text.")                                 \
    X(Msg_ShortSndrNam, "The sender name is too short. Please use longer text.")                             \
    X(Msg_ShortSrvUrl, "SMTP URL is too short. Please use longer text.")                                     \
    X(Msg_ShortUsrNam, "SMTP user name is too short. Please use longer text.")                               \
    X(QuelmLim_VelCoef, "Vel. Limit Multiplier")                                                             \
    X(QuelmLim_AccCoef, "Acc. Limit Multiplier")                                                             \
    X(QuelmLimLevel_LOW, "Low(1)")                                                                           \
    X(QuelmLimLevel_MEDIUM, "Medium(√2)")                                                                    \
    X(QuelmLimLevel_HIGH, "High(2)")                                                                         \
    X(QuelmLimMultiplier, "Lim. multiplier")                                                                 \
    X(Pellan, "Pellan")                                                                                      \
    X(Pellan_Enabled, "Enabled(admin)")                                                                      \
    X(Pellan_UserCanChangeContext, "Allow user to change context(admin)")                                    \
    X(Pellan_Context, "Context")                                                                             \
    X(Pellan_ContextNone, "None")                                                                            \
    X(Pellan_ContextFull, "Full")                                                                            \
    X(Pellan_UserCantChangeContextErr, "Current user can't change Pellan context")                           \
    /* Online pages */                                                                                       \
    X(SetRouteWndPositions, "Set the positions of the route window")
// clang-format on

class strGlobalSettings : public CStrSection {
public:
    strGlobalSettings();

    STRGLOBALSETTINGS_TEXTS(ORVEX_STR_MEMBER)
};

extern strGlobalSettings g_strGlobalSettings;
