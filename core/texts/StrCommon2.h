#pragma once

// Texts 253 to 551 of the section "Common", registered after those of StrCommon1.h: messages on
// values, files and commands, orders, averaging, octaves, statistics, dates, graphs, export, trend,
// network and online collection, alarms, units and colours.
#define STR_COMMON_TEXTS_2(X)                                                                                \
    /* Messages on values, files, paths, dates, commands and deleting */                                     \
    X(msgPlsSetVal, "Please enter value.")                                                                   \
    X(msgCptInfo, "Info")                                                                                    \
    X(msgFileNotFound, "File %s not found!")                                                                 \
    X(msgReallyDelete, "Do you really want to delete it?")                                                   \
    X(msgFilePathNoExist, "File path does not exist")                                                        \
    X(msgPathNoExist, "Path does not exist")                                                                 \
    X(msgOldWinVersion, "%s can run on MS Windows XP, but we do not fully guarantee its functionality.")     \
    X(msgValMustBeBetweanInt, "Value must be between <%d, %d>")                                              \
    X(msgValMustBeBetweanDbl, "Value must be between <%s, %s>")                                              \
    X(msgValMustBeHigherThanDbl, "Value must higher than %s")                                                \
    X(msgValMustBeLowerThanDbl, "Value must be lower than %s")                                               \
    X(msgValMustBeBetweanStr, "Value must be between <%s, %s>")                                              \
    X(msgParNoInInt, "Parameter %s must be between [%s; %s]")                                                \
    X(msgNoValidDateInt, "Invalid date/time interval")                                                       \
    X(msgMinGreaterMax, "Minimum is greater than maximum!")                                                  \
    X(msgNoSave, "Not saved")                                                                                \
    X(msgSparseRecords, "Filtered")                                                                          \
    X(msgInvalidVal, "Invalid value")                                                                        \
    X(msgNFoundDCellWithData, "No Data Cells containing data found!")                                        \
    X(msgDtFromMstSmallerTo, "Date from, must be lower than date to.")                                       \
    X(msgCloseInstrWnd, "The instrument window will be closed. Do you want to continue?")                    \
    X(msgNewrDbIniVer, "Format version of db.ini is newer than suported this Orvex version. Therefore the "  \
                       "list of databases is empty. Try install last version of Orvex.")                     \
    X(msgLoadCompl, "Loading has beeen completed :)")                                                        \
    X(msgCommandSentToFmt, "Command '%s' was successfully sent to following units\r\n%s")                    \
    X(msgErrSendinCommandToFmt, "Sending command '%s' to following units failed\r\n%s")                      \
    X(msgDoYouWantToSendCrashReportToQuelm,                                                                  \
      "Orvex detected application crash. Do you want to send crash report for analysis to Quelm?\r\nThis "   \
      "may help to improve the program.\r\nTo disable it go to Tools/Globals/Crash Report.")                 \
    X(msgDltDatLess, "Are you sure you want to delete values less than %s?")                                 \
    X(msgDltDatGreat, "Are you sure you want to delete values greater than %s?")                             \
    X(msgSummaryLimitExc,                                                                                    \
      "Summary will not be created. The limit of data cells in the selection has been exceeded. \n\nYou "    \
      "can increase this limit in the Global Settings / Other / Summary Cell Limit.")                        \
    X(msgOneAlrmNeed, "At least one alarm must be shown.")                                                   \
    X(msgPleaseEnterName, "Please enter name")                                                               \
    /* Orders, averaging types, octave analysis, progress words, names and connection states */              \
    X(Order, "Order")                                                                                        \
    X(Orders, "Orders")                                                                                      \
    X(Settings, "Settings")                                                                                  \
    X(AddActual, "Add Actual")                                                                               \
    X(SaveActual, "Save Actual")                                                                             \
    X(Rename, "Rename")                                                                                      \
    X(SetLimByStats, "Set Limits by Statistics")                                                             \
    X(WebBrowser, "Web Browser")                                                                             \
    X(AveragingType, "Averaging Type")                                                                       \
    X(AverLin, "Linear")                                                                                     \
    X(AverPH, "Peak hold")                                                                                   \
    X(AverMin, "Min")                                                                                        \
    X(AverMax, "Max")                                                                                        \
    X(AverMedian, "Median")                                                                                  \
    X(AverTimeSynchro, "Time Synchro")                                                                       \
    X(OctWeighting, "Frequency Weighting")                                                                   \
    X(OctWeighting_None, "None")                                                                             \
    X(OctWeighting_A, "A")                                                                                   \
    X(OctWeighting_B, "B")                                                                                   \
    X(OctWeighting_C, "C")                                                                                   \
    X(OctWeighting_D, "D")                                                                                   \
    X(OctRange, "Freq. Range")                                                                               \
    X(OctRange_Low, "Low")                                                                                   \
    X(OctRange_High, "High")                                                                                 \
    X(OctResolution, "Resolution")                                                                           \
    X(OctResolution_1, "1/1")                                                                                \
    X(OctResolution_3, "1/3")                                                                                \
    X(OctResolution_12, "1/12")                                                                              \
    X(OctResolution_24, "1/24")                                                                              \
    X(Details, "Details")                                                                                    \
    X(EstimDdtaCaptTm, "Estimated Measurement Time")                                                         \
    X(Initialization, "Initialization")                                                                      \
    X(None, "< None >")                                                                                      \
    X(NoneM, "< None >")                                                                                     \
    X(Detected, "Detected")                                                                                  \
    X(Loading, "Loading..")                                                                                  \
    X(LoadingData, "Loading Data..")                                                                         \
    X(Drawing, "Drawing..")                                                                                  \
    X(Search, "Search..")                                                                                    \
    X(Search_, "Search")                                                                                     \
    X(ManuallyEntered, "Manually Entered")                                                                   \
    X(Name, "Name")                                                                                          \
    X(Size, "Size")                                                                                          \
    X(Interval, "Interval")                                                                                  \
    X(Print, "Print")                                                                                        \
    X(Templates, "Templates")                                                                                \
    X(MinMax, "MinMax")                                                                                      \
    X(Density, "Density")                                                                                    \
    X(Help, "Help")                                                                                          \
    X(About, "About")                                                                                        \
    X(Header, "Header")                                                                                      \
    X(CaseSensitive, "Case sensitive")                                                                       \
    X(Instrument, "Instrument")                                                                              \
    X(Undefined, "Undefined")                                                                                \
    X(UndefErr, "Undefined error")                                                                           \
    X(Defined, "Defined")                                                                                    \
    X(DefinedInCellId, "Defined in data cell id")                                                            \
    X(Online, "Online")                                                                                      \
    X(Connection, "Connection")                                                                              \
    X(Connected, "Connected")                                                                                \
    X(Disconnected, "Disconnected")                                                                          \
    X(UnitEngine, "Unit Engine")                                                                             \
    /* Minutes, short quantity names, data cells, points and date-time words */                              \
    X(Minute, "Minute")                                                                                      \
    X(Acc_short, "Acc")                                                                                      \
    X(Vel_short, "Vel")                                                                                      \
    X(Disp_short, "Disp")                                                                                    \
    X(NotShowAgain, "Do not show this message again")                                                        \
    X(DataCellID, "Data Cell ID")                                                                            \
    X(Data, "Data")                                                                                          \
    X(Used, "Used")                                                                                          \
    X(Use, "Use")                                                                                            \
    X(DataCell, "Data Cell")                                                                                 \
    X(MeasPoint, "Measurement Point")                                                                        \
    X(MeasPoints, "Measurement Point(s)")                                                                    \
    X(DateTime, "Date/Time")                                                                                 \
    X(MeasDateTime, "Measurement Date/Time Interval")                                                        \
    X(DateInt, "Date interval")                                                                              \
    X(TimeInt, "Time interval")                                                                              \
    X(Tolerance, "Tolerance")                                                                                \
    X(DispConfirm, "Show Confirmation")                                                                      \
    /* Statistics, names, dates and times, graph and axis words, export and import, labels */                \
    X(Min, "Min")                                                                                            \
    X(Max, "Max")                                                                                            \
    X(Peak, "Peak")                                                                                          \
    X(Count, "Count")                                                                                        \
    X(CountShort, "CNT")                                                                                     \
    X(Sum, "Sum")                                                                                            \
    X(Median, "Median")                                                                                      \
    X(Inherited, "Inherited")                                                                                \
    X(InheritedFroml, "Inherited From")                                                                      \
    X(NewName, "New Name")                                                                                   \
    X(ChangeName, "Change Name")                                                                             \
    X(Default, "Default")                                                                                    \
    X(Id, "Id")                                                                                              \
    X(Date, "Date")                                                                                          \
    X(DateFrom, "Date From")                                                                                 \
    X(DateTo, "Date To")                                                                                     \
    X(LastMeasDate, "Last Meas. Date")                                                                       \
    X(LastDate, "Last Date")                                                                                 \
    X(TreeItem, "Tree Item")                                                                                 \
    X(ItemID, "Item ID")                                                                                     \
    X(ItemType, "Item Type")                                                                                 \
    X(TreeLevel, "Tree Level")                                                                               \
    X(Time, "Time")                                                                                          \
    X(TimeFtom, "Time From")                                                                                 \
    X(TimeTo, "Time To")                                                                                     \
    X(TimeShort, "t")                                                                                        \
    X(QuefrencyShort, "q")                                                                                   \
    X(TimeWaveform, "Time Waveform")                                                                         \
    X(OrderAnalyses, "Order Analysis")                                                                       \
    X(Grid, "Grid")                                                                                          \
    X(Waterfall, "Waterfall")                                                                                \
    X(Angle, "Angle")                                                                                        \
    X(SortBy, "Sort By")                                                                                     \
    X(OrderType, "Order Type")                                                                               \
    X(Graph, "Graph")                                                                                        \
    X(Graphs, "Graphs")                                                                                      \
    X(Cursor, "Cursor")                                                                                      \
    X(Other, "Other")                                                                                        \
    X(Asc, "Ascending")                                                                                      \
    X(Desc, "Descending")                                                                                    \
    X(Auto, "Auto")                                                                                          \
    X(On, "On")                                                                                              \
    X(Off, "Off")                                                                                            \
    X(LimTpLines, "Lines")                                                                                   \
    X(LimTpBars, "Bars")                                                                                     \
    X(ChangeByMouse, "Change by mouse")                                                                      \
    X(Both, "Both")                                                                                          \
    X(Imperial, "Imperial")                                                                                  \
    X(Metric, "Metric")                                                                                      \
    X(General, "General")                                                                                    \
    X(User_adj, "User")                                                                                      \
    X(Found, "Found")                                                                                        \
    X(Unknown, "Unknown")                                                                                    \
    X(Running, "Running")                                                                                    \
    X(Stopped, "Stopped")                                                                                    \
    X(Trend, "Trend")                                                                                        \
    X(TOT, "TOT")                                                                                            \
    X(ZOOMTOT, "ZOOM TOT")                                                                                   \
    X(TOTZeroP, "0P")                                                                                        \
    X(ZOOMZeroP, "ZOOM 0P")                                                                                  \
    X(EnterSpeed, "Enter Speed")                                                                             \
    X(CopyToClipbrd, "Copy to Clipboard")                                                                    \
    X(AutoScale, "Auto Scale")                                                                               \
    X(Fixed, "Fixed")                                                                                        \
    X(DisplayWithOffset, "Display Offset")                                                                   \
    X(DisplayOffset_ON, "On")                                                                                \
    X(DisplayOffset_OFF, "Off")                                                                              \
    X(Display_Autocorrelation, "Autocorrelation")                                                            \
    X(DisplayBearingShape, "Display Bearing clearance")                                                      \
    X(GraphType, "Graph Type")                                                                               \
    X(PlaySound, "Play Sound")                                                                               \
    X(XAxisUnit, "X-axis Unit")                                                                              \
    X(YAxisUnit, "Y-axis Unit")                                                                              \
    X(ExportPrint, "Export / Print")                                                                         \
    X(Export, "Export")                                                                                      \
    X(Export_Online_CSV, "Export Online CSV")                                                                \
    X(ExportToAP, "Export to AP")                                                                            \
    X(Import, "Import")                                                                                      \
    X(ScaleX, "X Scale")                                                                                     \
    X(ScaleY, "Y Scale")                                                                                     \
    X(Scale, "Scale")                                                                                        \
    X(Zoom, "Zoom")                                                                                          \
    X(DataSelect, "Data selection")                                                                          \
    X(SelByDate, "Select by Date")                                                                           \
    X(Label, "Label")                                                                                        \
    X(Labels, "Labels")                                                                                      \
    X(FreqShort, "f")                                                                                        \
    X(FreqShort2, "Freq")                                                                                    \
    X(XShort, "X")                                                                                           \
    X(YShort, "Y")                                                                                           \
    X(XYShort, "XY")                                                                                         \
    X(TrendAmplitude, "Trend Amplitude")                                                                     \
    /* Amplitude and speed units, trend intervals, peaks, network and online-collection words, locking,      \
     * enabling, limits and data editing */                                                                  \
    X(AmplMin, "Ampl. Min")                                                                                  \
    X(AmplMax, "Ampl. Max")                                                                                  \
    X(AmplitudeUnit, "Amplitude Unit")                                                                       \
    X(SpeedUnit, "Speed Unit")                                                                               \
    X(NoSpeed, "No Speed")                                                                                   \
    X(Distance, "Distance")                                                                                  \
    X(TrendTimeInt, "Trend Time Interval")                                                                   \
    X(TrendXInt, "Trend X")                                                                                  \
    X(LocatePeak, "Locate Peak")                                                                             \
    X(dBRange, "Range [dB]")                                                                                 \
    X(HarmFamily, "Families")                                                                                \
    X(Delta, "Delta")                                                                                        \
    X(DeltaShort, "Δ")                                                                                       \
    X(ChangeUnitX, "Change Unit X")                                                                          \
    X(ChangeUnitY, "Change Unit Y")                                                                          \
    X(NetworkId, "Network ID (IP/Computer Name)")                                                            \
    X(BackupNetId, "Backup Network ID")                                                                      \
    X(Multiplexer, "MPX")                                                                                    \
    X(DataLoggerMode, "DataLogger")                                                                          \
    X(MPXInterval, "MPX Interval(sec)")                                                                      \
    X(MPXTriggerTimeout, "MPX Trigger Timeout(sec)")                                                         \
    X(Comment, "Comment")                                                                                    \
    X(LockOnlPC, "PC Lock")                                                                                  \
    X(LockOnlDB, "DB Lock")                                                                                  \
    X(NewOnlineFoundFmt, "New online database %s was created.\r\n Open?")                                    \
    X(Lock, "Lock")                                                                                          \
    X(Unlock, "Unlock")                                                                                      \
    X(Enable, "Enable")                                                                                      \
    X(Enabled, "Enabled")                                                                                    \
    X(Disable, "Disable")                                                                                    \
    X(Disabled, "Disabled")                                                                                  \
    X(Limits, "Limits")                                                                                      \
    X(From, "From")                                                                                          \
    X(To, "To")                                                                                              \
    X(in, "in")                                                                                              \
    X(State, "State")                                                                                        \
    X(EditData, "Edit Data")                                                                                 \
    X(DltLrgThn, "Delete greater than..")                                                                    \
    X(DltLssThn, "Delete less than..")                                                                       \
    X(AddData, "Add Data")                                                                                   \
    /* Machine parts, alarms, defragmentation, cross-channel values, units, manual and online collection,    \
     * colours */                                                                                            \
    X(Blades, "Vanes")                                                                                       \
    X(Gear, "Gear")                                                                                          \
    X(Gears, "Gears")                                                                                        \
    X(Bearings, "Bearings")                                                                                  \
    X(TopPeaks, "Top Peaks")                                                                                 \
    X(Text, "Text")                                                                                          \
    X(Open, "Open")                                                                                          \
    X(Alarm, "Alarm")                                                                                        \
    X(OpenDirAfExp, "Open folder after export")                                                              \
    X(ShowAlarms, "Show Alarm Limits")                                                                       \
    X(OverAlarm, "Over Alarm")                                                                               \
    X(AlarmLimits, "Alarm Limits")                                                                           \
    X(Route, "Route")                                                                                        \
    X(Compress, "Defragmentation")                                                                           \
    X(Common, "Common")                                                                                      \
    X(Individual, "Individual")                                                                              \
    X(Resolution, "Resolution")                                                                              \
    X(PhaseDiff, "ΦB-ΦA")                                                                                    \
    X(AmplFrac, "B/A")                                                                                       \
    X(CoherShort, "Coh.")                                                                                    \
    X(Coherence, "Coherence")                                                                                \
    X(Real, "Real.")                                                                                         \
    X(Imag, "Imag.")                                                                                         \
    X(Application, "Application")                                                                            \
    X(OnlieUnit, "Online Unit")                                                                              \
    X(InstrUnit, "Unit")                                                                                     \
    X(InstrUnits, "Units")                                                                                   \
    X(Restart, "Restart")                                                                                    \
    X(Start, "Start")                                                                                        \
    X(Manual_OneValue, "One Reading")                                                                        \
    X(Manual_Interval, "Interval")                                                                           \
    X(Manual_Stop, "Stop")                                                                                   \
    X(MeasureAndSave, "Measure&Save")                                                                        \
    X(MeasureAndSave_OneValue, "One Reading")                                                                \
    X(MeasureAndSave_Interval, "Interval")                                                                   \
    X(MeasureAndSave_Stop, "Stop")                                                                           \
    X(OnlineSettings, "Settings advisor")                                                                    \
    X(OnlineSettings_TestRun, "Test run")                                                                    \
    X(OnlineSettings_Evaluate, "Evaluate")                                                                   \
    X(OnlineSettings_NoCellsToEvaluate, "No valid data cells were found in a selection")                     \
    X(Continue, "Continue")                                                                                  \
    X(Stop, "Stop")                                                                                          \
    X(Shutdown, "Shutdown")                                                                                  \
    X(Manage, "Manage")                                                                                      \
    X(Project, "Project")                                                                                    \
    X(StartDatColl, "Start Data Collection")                                                                 \
    X(StopDatColl, "Stop Data Collection")                                                                   \
    X(FilePath, "File Path")                                                                                 \
    X(AssgnOnlUnit, "Assign Online Unit")                                                                    \
    X(SetGapRef, "Set GAP Ref.")                                                                             \
    X(FrstCnl, "First Channel")                                                                              \
    X(Color, "Color")                                                                                        \
    X(NoColor, "No Color")                                                                                   \
    X(ColorList, "Color List")                                                                               \
    /* Serial number and e-mail */                                                                           \
    X(SerialNum, "Serial Number")                                                                            \
    X(EMail, "Email")
