#pragma once

#include "settings/IniRW.h"

#include <QString>

#include <cstdint>
#include <functional>

// The program's own settings: one field per key of cfg.ini (named after its key, with the
// section in front where a key name repeats), loaded and saved whole, plus the values
// that live only in memory. One global instance; the constructor touches no file.
class cUserGlobalSettings : public cIniRW {
public:
    cUserGlobalSettings();

    QString GetIniPath() override;
    // Every key of every section with its default, then the load corrections; true.
    bool Load() override;
    // Every written key in one edit of the file, then the colour-and-font hook; true.
    bool Save() override;

    // Brings an existing cfg.ini to settings version 3; false when it is newer.
    bool UpgradeSettingsVersion();
    // The version step of a program that leaves the upgrade to the main program: nothing is
    // written, an older file is read as upgraded by the loads, and the first write of the
    // settings carries the upgrade. False when the file is newer than version 3.
    bool UpgradeSettingsInMemory();
    // Creates cfg.ini (from defusercfg.ini when there is one); true when it was missing.
    bool CreateSettingsFileIfMissing();
    // "DpiAwareness" of "Other_v2" read now; 0 outside 0 to 5.
    int32_t GetDpiAwareness();
    void SetLanguage(const TextPair& language);
    QString GetLanguageBaseName() const;
    QString GetWebLanguagePath() const;
    QString GetFavTabName() const;
    void GetStartupPreviewSummary(int32_t& preview, int32_t& summary) const;
    int32_t GetTreeExtInfoSpeed() const;
    void GetBaseColors(ColorList& colors) const;
    // Append the column numbers 0 to 15 of the list.
    void GetReportBasicCols(IntList& cols) const;
    void GetReportBasicColsOrd(IntList& cols) const;
    void GetReportAlarmCols(IntList& cols) const;

    struct DelvanReportParams {
        int32_t IntType = 0;
        int32_t MaxReadCnt = 0;
        int32_t LastDaysCnt = 0;
        double From = -DBL_MAX;
        double To = DBL_MAX;
        IntList DispColumns;
    };
    void GetDelvanReportParams(DelvanReportParams& params) const;
    void GetRepLmmlParams(int32_t& type, int32_t& bFrom, int32_t& bTo, double& from, double& to,
                          int32_t& lstTp, int32_t& lstVal) const;

    // Setters of the object alone (saved with the next Save).
    void SetReportBasicCols(const IntList& cols);
    void SetReportBasicColsOrd(const IntList& cols);
    void SetReportAlarmCols(const IntList& cols);
    // Takes the record's column list over.
    void SetDelvanReportParams(DelvanReportParams& params);
    void SetRepLmmlParams(int32_t type, int32_t bFrom, int32_t bTo, double from, double to, int32_t lstTp,
                          int32_t lstVal);
    void SetMetricUnits();
    void SetImperialUnits();

    // Setters that write their key at once and update the kept value of its getter.
    void ShowQTXMPXOn();
    void ShowDataLoggerOn();
    void ShowRelayDeEnergOn();
    void SetApplyGearRatioState(int32_t state);
    void SetDispBearExtInfo(int32_t show);
    void SetBearingShape(const QString& section, const QString& name, int32_t shape);

    // Settings read on demand, most kept for the rest of the run.
    int32_t GetVirtualUnitMaxChannels();
    // Writes the key and keeps the value as the getter reads it.
    void SetVirtualUnitMaxChannels(int32_t count);
    int32_t GetQTXStatusRefreshMsec();
    bool IsTrexManualMaSCompat();
    bool IsShowQTXMPX();
    bool IsShowDataLogger();
    bool IsTrexoShowExtLog();
    bool IsOstrelEnabled();
    bool IsAdvisorCsv();
    bool IsAdvisorDebug();
    bool IsNimbetEnabled();
    int32_t GetNimbetTimeoutSec();
    // The route collectors' USB link: the baud rate of a device entry ("K350-III", "K350-IV",
    // "K350-EX" of section "Corrin"), read at each call, and the diagnostics switch
    // ("Diagnostics", off by default), read once per run.
    int32_t GetCorrinBaudRate(const QString& key, int32_t def);
    bool IsCorrinDiagnostics();
    bool IsCtcEnabled();
    QString GetCloudDefPath();
    // The initial password of the built-in user accounts ("8906" unless set).
    QString GetDefaultAccountPassword();
    bool GetCloudDefPath(QString& path);
    int32_t GetCloudDeleteMaxCount();
    int32_t IsKxExportEnabled();
    int32_t GetOnlineGetDataTimeoutSec();
    bool IsOpcPeakRemoveOnUa();
    int32_t GetOpcPeakRemoveTimeoutSec();
    bool GetApplyGearRatioState();
    bool GetDispBearExtInfo();
    bool IsSaveIcpValues();
    int32_t GetReduceMaxTimeMinutes();
    int32_t IsReduceShrink();
    bool IsLogTrexo();
    int32_t GetLogTrexoMaxSizeMb();
    int32_t IsLogDa();
    int32_t GetLogQueueMsec();
    // The bound of one online queue cell's queue: values (100000) and megabytes (64); a value
    // below 1 is the default.
    int32_t GetOnlineQueueMaxValues();
    int32_t GetOnlineQueueMaxMb();
    int32_t GetMinGraphHeight();
    int32_t GetMinGraphWidth();
    bool GetNtfCurlAuth(QString& auth);
    int32_t GetOnlineRefreshMsec();
    bool TakeRouteFixFlags();
    bool IsPartitioningEnabled();
    bool GetPartDbRefresh(int32_t& seconds);
    int32_t IsRegulatorDisplayAllReadings();
    bool IsRepTxtNew();
    int32_t GetBearingShape(const QString& section, const QString& name);
    bool IsShowRelayDeEnerg();
    bool IsExtendedLogSummary();
    bool IsSaveBelowThOnTimeInterval();

    // The remote desktop port of a unit: its own (above 0), else "DefRdpPort", else 3389.
    int32_t GetRdpPortOf(int32_t unitPort) const;

    // --- collector settings ---
    // Keys of the collector ("KX", "Cloud"); read at each call unless said otherwise.
    // "Exp_Enabled" is IsKxExportEnabled above.
    // "StopToutSec" (60), kept for the process.
    int32_t GetKxStopToutSec();
    // "Exp_Hr_24" (0): the hour of the daily export; -N every N minutes.
    int32_t GetKxExportHour();
    // "Exp_Path"; missing or empty: the export folder.
    QString GetKxExportPath();
    int32_t IsKxExportAll();
    int32_t IsKxExportFullDirPath();
    int32_t IsKxExportBkpDirContent();
    int32_t IsKxNtfDUnitsEnabled();
    // "NtfDUnits_HrSendInfo_24" (0), "NtfDUnits_HrMaxTime" (1), "NtfDUnits_Type" (0).
    int32_t GetKxNtfDUnitsHrSendInfo();
    int32_t GetKxNtfDUnitsHrMaxTime();
    int32_t GetKxNtfDUnitsType();
    // "NtfMaxDbSizeMB" (0: off) and the subject and body of its mail.
    int32_t GetKxNtfMaxDbSizeMB();
    QString GetKxNtfMaxDbSizeCaption();
    QString GetKxNtfMaxDbSizeMsg();
    // "QueueMax" of "Cloud" (2000), kept for the process.
    int32_t GetCloudQueueMax();
    // "DeleteDataVer" of "Cloud" (2): 1 or 2, above 2 and negative count as 2; 0 (send
    // nothing) is not kept, so it is read again at the next call.
    int32_t GetCloudDeleteDataVer();
    // "LogQtxxx" (0; 0 or less: off) and "LogQtxxx_MaxSizeMB" (10) of "KX": the communication
    // log of the T516 and T600 units.
    int32_t GetKxLogQtxLevel();
    int32_t GetKxLogQtxMaxSizeMB();
    // --- end collector settings ---

    // Built-in defaults of a cell's saving regulator.
    int32_t GetRegulatorSaveIntervalDefault() const;
    double GetRegulatorRelDefault(const k220::PhysicalUnit& unit) const;
    double GetRegulatorAbsDefault(const k220::PhysicalUnit& unit) const;
    double GetRegulatorUnitDefault(const k220::PhysicalUnit& unit) const;

    // Whether cfg.ini lists the key in the section.
    bool KeyExistsInSection(const QString& section, const QString& key);
    // The value whole, or the default; false exactly when the file cannot be read.
    static bool ReadIniString256(const QString& section, const QString& key, const QString& def,
                                 const QString& file, QString& text);

    // Names other parts of the program use.
    QString GetFilePath() { return GetIniPath(); }
    bool UpgradeSettingsFormat() { return UpgradeSettingsVersion(); }
    bool EnsureSettingsFile() { return CreateSettingsFileIfMissing(); }
    int32_t ReadDpiAwarenessSetting() { return GetDpiAwareness(); }
    bool GetNotifyCurlAuth(QString& auth) { return GetNtfCurlAuth(auth); }
    void SetMetricVibrationUnits() { SetMetricUnits(); }
    void SetImperialVibrationUnits() { SetImperialUnits(); }
    double GetDefaultAbsSaveThreshold(const k220::PhysicalUnit& unit) const {
        return GetRegulatorAbsDefault(unit);
    }
    double GetDefaultRelSaveThreshold(const k220::PhysicalUnit& unit) const {
        return GetRegulatorRelDefault(unit);
    }
    int32_t GetDataTimeoutSec() { return GetOnlineGetDataTimeoutSec(); }
    // The longest interval between stored readings that a new regulator starts with.
    static constexpr int32_t GetDefaultMaxIntervalSec() { return 21600; }
    int32_t ReadBearingShape(const QString& section, const QString& name) {
        return GetBearingShape(section, name);
    }
    void WriteBearingShape(const QString& section, const QString& name, uint32_t shape) {
        SetBearingShape(section, name, static_cast<int32_t>(shape));
    }
    bool GetBearingExtInfoShown() { return GetDispBearExtInfo(); }
    void SetBearingExtInfoShown(int32_t show) { SetDispBearExtInfo(show); }

    // --- "Cursor_v2" ---
    int32_t HarmonicCount = 0;
    int32_t SidebandCount = 0;
    int32_t PeriodicCount = 0;
    int32_t LockCursor = 0;
    int32_t SkipToSpd = 0;
    int32_t DrawMod = 0;
    int32_t DefSpecCursor = 0;
    int32_t DefFrespCursor = 0;
    int32_t DefTimeCursor = 0;
    int32_t SpecLocatePeak = 0;
    int32_t HarmAltStyle = 0;
    int32_t KeepCursor = 0;

    // --- "All_Graph_v2" ---
    int32_t AlignTime = 0;
    int32_t Grid = 0;
    int32_t WaterfallAngle = 0;
    int32_t WaterfallOverlap = 0;
    int32_t WaterfallMaxGraphCnt = 0;
    int32_t WaterfallDrawType = 0;
    int32_t WfAlwDispZDesc = 0;
    int32_t SortMeasBy = 0;
    int32_t OrderType = 0;
    int32_t DetectType = 0;
    int32_t DetectType_Acc = 0;
    int32_t DetectType_Vel = 0;
    int32_t DetectType_Disp = 0;
    int32_t LegendAlign = 0;
    float LegendHideCoefH = 0;
    float LegendHideCoefV = 0;
    int32_t StackedGraphCnt = 0;
    int32_t StackedGraphColumnCnt = 0;
    int32_t DispTimeIntType = 0;
    int32_t DispTimeIntSize = 0;
    int32_t PhaseType = 0;
    int32_t DisplayUserLabel = 0;
    int32_t DisplayBranchLabel = 0;
    int32_t SpecTpAxeTypeX = 0;
    int32_t SpecTpAxeTypeY = 0;
    int32_t DensityAxeTypeX = 0;
    int32_t DensityAxeTypeY = 0;
    int32_t FixScaleYEnable = 0;
    float FixScaleYAcc = 0;
    float FixScaleYVel = 0;
    float FixScaleYDisp = 0;
    float FixScaleYDmdAcc = 0;
    float FixScaleYDmdVolt = 0;
    ColorList BaseColors;
    ColorList SpecCursorColors;
    ColorList GradYClrs;
    ColorList GradZClrs;
    int32_t GradBarDispl = 0;
    int32_t GradLogarithm = 0;
    int32_t LabelLinkSymb = 0;
    int32_t DecibelRange = 0;
    int32_t DispRefer = 0;
    int32_t DispExpTrnd = 0;
    int32_t EditLimByMouse = 0;
    int32_t CmbiDrawAA = 0;
    ColorList CmbiTimeGrad;
    int32_t CmbiCircSize = 0;
    int32_t CmbiJoinType = 0;
    int32_t CmbiDrawType = 0;
    int32_t KeepViewType = 0;
    int32_t KeepLabelType = 0;
    int32_t AutoFindFamilies = 0;
    int32_t DispConfirm = 0;

    // --- "Dyn_Graph_v2" ---
    int32_t DispTachoMarks = 0;

    // --- "Trend_Graph_v2" ---
    int32_t LimitView = 0;
    int32_t TrendViewType = 0;
    int32_t MultiAxeYMaxCount = 0;
    int32_t DisplayUnitX = 0;
    int32_t HideMeasSign = 0;
    int32_t ShowLegendUnits = 0;
    int32_t StatRefDispDlg = 0;
    int32_t StatMiMaDtFmt = 0;
    int32_t DefScaleTyp = 0;
    int32_t DefScaleSize = 0;
    int32_t ShowGrpReszWndDlg = 0;
    int32_t GrpReszWndWidth = 0;
    int32_t GrpReszWndHeight = 0;

    // --- the view types of the other graph families ---
    int32_t OrbitViewType = 0;
    int32_t TimedViewType = 0;
    int32_t VornicViewType = 0;
    int32_t DrawStyle = 0;

    // --- "Spec_Graph_v2" ---
    int32_t SpecViewType = 0;
    int32_t ViewTypeMulti = 0;
    int32_t BandViewType = 0;
    int32_t UnitX = 0;
    int32_t BandHarchType = 0;
    int32_t DispGenLabelTp = 0;
    int32_t TopPeakCnt = 0;
    int32_t TopPeakLbl = 0;
    int32_t MoveBand = 0;
    int32_t DrawHidePeak = 0;
    int32_t SpecRefDispDlg = 0;
    double SpecRefHorHz = 0;
    double SpecRefVerPer = 0;
    int32_t EnvSpecIgnrLn = 0;
    int32_t ShowDemodDC = 0;

    int32_t OrdaViewType = 0;
    int32_t APSViewType = 0;
    int32_t SMAXViewType = 0;
    int32_t CentlnViewType = 0;
    int32_t PShiftViewType = 0;

    // --- "Image_Graph_v2", "Thermo_Graph_v2", "Delvan_Graph_v2" ---
    int32_t MaxPxWidth = 0;
    int32_t MaxPxHeight = 0;
    double Emissivity = 0;
    int32_t DelvanViewType = 0;
    COLORREF ClrMachine = 0;
    COLORREF ClrBearing = 0;
    COLORREF ClrUnbalance = 0;
    COLORREF ClrLooseness = 0;
    COLORREF Misalignment = 0;
    COLORREF Other = 0;

    // --- "Unit_v2" ---
    int32_t UnitsSystem = 0;
    k220::PhysicalUnit Speed;
    k220::PhysicalUnit Frequency;
    k220::PhysicalUnit Acceleration;
    k220::PhysicalUnit Velocity;
    k220::PhysicalUnit Displacement;
    k220::PhysicalUnit Current;
    k220::PhysicalUnit Voltage;
    k220::PhysicalUnit Power;
    k220::PhysicalUnit Press;
    k220::PhysicalUnit Temperature;
    k220::PhysicalUnit LinSpeed;

    // --- "DataManip" ---
    QString ExportPath;
    int32_t ExpIntType = 0;
    int32_t ExpTmUni = 0;
    int32_t ExpTmCnt = 0;
    int32_t ExpLstRecCnt = 0;
    DateRange ExpDateInt;
    int32_t ExpCellTyp = 0;

    // --- "Param" ---
    int32_t CfgVer = 0;
    TextPair Language;
    double PowerLineFreqHz = 0;
    int32_t lgo = 0;
    int32_t MarineVer = 0;
    int32_t DisplayWinXPWar = 0;

    // --- "Other_v2" ---
    int32_t AutoSwitchRibbTab = 0;
    int32_t AlarmEvalType = 0;
    int32_t NotesTab = 0;
    int32_t LoadNotes = 0;
    int32_t SmallValues = 0;
    int32_t FiltrCaseSensit = 0;
    int32_t FiltrKeepItem = 0;
    int32_t DisplayDataList = 0;
    int32_t DisplayStatusBar = 0;
    int32_t DisplayTreeIcons = 0;
    int32_t DisplayTreeExtInfo = 0;
    int32_t DisplayTreeExtInfo_Speed = 0;
    int32_t ReportPageFormat = 0;
    QString Zemo4Folder;
    QString Zemo3Folder;
    QString VirtUnitZemo4Dir;
    QString VirtUnitZemo4DataDir;
    int32_t DispInDynConfirmTxt = 0;
    QString UserDbDir;
    int32_t MaxTreeIcoSize = 0;
    int32_t DispRouteParDlg = 0;
    int32_t SendRef = 0;
    int32_t SendExp = 0;
    int32_t SendAlarmed = 0;
    int32_t ToRoute = 0;
    int32_t RouteLimits = 0;
    int32_t RouteIntType = 0;
    int32_t RouteIntSize = 0;
    int32_t RouteSort = 0;
    int32_t RouteImages = 0;
    uint32_t RouteImages_MaxSize = 0;
    int32_t RouteRefVer = 0;
    int32_t RouteStoreJustSelected = 0;
    int32_t RouteSendLast = 0;
    int32_t RouteSaveICP = 0;
    int32_t RouteShowAltName = 0;
    int32_t ShowRouteReport = 0;
    float TreeWndRelSize = 0;
    float DataListWndRelSize = 0;
    float DbSizeWarnLim = 0;
    int32_t DbSizeWarnShow = 0;
    int32_t InfoDlgOnStartup = 0;
    int32_t PevTypeOnStartup = 0;
    int32_t ShowMsgBoxAutoGItSumm = 0;
    int32_t SummaryType = 0;
    int32_t SummaryLimit = 0;
    QString LastLoggedUser;
    int32_t EnableNextMachDateInt = 0;
    DateRange NextMachDateInt;
    int32_t OneInstance = 0;
    int32_t StaticV2 = 0;
    int32_t SQLiteVacuumByClose = 0;
    float SQLiteMinVacuMbSize = 0;
    int32_t SQLiteDefVacuMode = 0;
    int32_t CpMvDispPropDlg = 0;
    int32_t DispAllDbDrivers = 0;
    int32_t FiltrFoundNotMB = 0;
    IntList ReportBasicCols;
    IntList ReportBasicColsOrd;
    int32_t ReportBasicColsDlg = 0;
    int32_t ReportBasicLastN = 0;
    int32_t ReportBasicLastNDay = 0;
    int32_t ReportBasicIntType = 0;
    int32_t ReportBasicMaxRead = 0;
    int32_t ReportBasicFmtTyp = 0;
    int32_t ReportBasicAlrmUndClr = 0;
    int32_t ReportBasicOpenBrowser = 0;
    int32_t ReportBasicMachImg = 0;
    IntList ReportAlarmCols;
    int32_t ReportAlarmColsDlg = 0;
    int32_t ReportAlarmColLastN = 0;
    int32_t ReportAlarmColFormat = 0;
    int32_t ReportReducePath = 0;
    int32_t ReportCopyToClipboard = 0;
    int32_t SwitchStaticV2 = 0;
    QString AxeYIniStr;
    int32_t SoundLoop = 0;
    int32_t ReportLastMeasIniDay = 0;
    int32_t TreeRbtnPrev = 0;
    int32_t MaxPrevGrphCnt = 0;
    QString QuelmServer;
    int32_t InstrDiag = 0;
    QString CrashScript2;
    int32_t Kovra = 0;
    int32_t CorrinSaveSpeed = 0;
    int32_t CloseOk = 0;
    int32_t CrashRep = 0;
    int32_t CrashCnt = 0;
    int32_t CrashCntVer = 0;
    QString CrashScript;
    uint32_t CrashReason = 0;
    int32_t ShowSkipRecords = 0;
    int32_t SelFirstGrphInFw = 0;
    int32_t SpecialFnAllowed = 0;
    int32_t ValPrec = 3; // the stored reals are written with it before the first Load
    int32_t ReportPrec = 0;
    int32_t FreqPrec = 0;
    int32_t DebugConsole = 0;
    int32_t OnlyActBearingLbl = 0;
    int32_t FailRepSev = 0;
    int32_t FailRepCell = 0;
    int32_t FailRepNote = 0;
    int32_t HelpInBrowser = 0;
    int32_t RepLMML_Type = 0;
    int32_t RepLMML_bFrom = 0;
    int32_t RepLMML_bTo = 0;
    DateRange RepLMML_FromTo;
    int32_t RepLMML_lstTp = 0;
    int32_t RepLMML_lstVal = 0;
    int32_t RepDispTxtExp = 0;
    int32_t TxtCell = 0;
    int32_t CheckUpdate = 0;
    int32_t SkipUpdateVer = 0;
    int32_t UseQuelmBearingLib = 0;
    int32_t OnStartOpenDlg = 0;
    int32_t PreviewType = 0;
    int32_t CellToAllInput = 0;
    int32_t ClPropCpRef = 0;
    int32_t ClPropCpLim = 0;
    int32_t DispTips = 0;
    int32_t SelItems = 0;
    int32_t DefLimByStatTp = 0;
    int32_t AdvDatProc = 0;
    int32_t PostProcPrev = 0;
    int32_t DispTreeItemID = 0;
    int32_t MenuToolTip = 0;
    int32_t DbOrdering = 0;
    int32_t DispDataInMultiEdit = 0;
    int32_t FrepFlrChk = 0;
    int32_t FrepFlrTyp = 0;
    QString FrepFlrUsr;
    int32_t FrepSvrtChk = 0;
    int32_t FrepSvrt = 0;
    double FrepFrom = -DBL_MAX;
    int32_t FrepFromActive = 0; // FrepFrom is a bound (not the open end)
    double FrepTo = DBL_MAX;
    int32_t FrepToActive = 0;
    int32_t FrepNoteChk = 0;
    QString FrepNoteTxt;
    int32_t FrepCnfrmChk = 0;
    int32_t FrepCnfrm = 0;
    int32_t FrepSrcFstChk = 0;
    int32_t FrepSrcNoteChk = 0;
    int32_t DispHidnFnc = 0;
    double RepSpcPkFreqMin = 0;
    double RepSpcPkFreqMax = 0;
    // "ReduceStatShort", "ReduceStatLong", "ReduceDynShort", "ReduceDynLong" of the
    // database window.
    ReductionRuleSet ReduceRules;
    int32_t CsvExpIdBrckt = 0;
    double QuelmLimitLvl = 0;
    double QuelmLimitLvl_acc = 0;
    int32_t MinidumpLevel = 0;
    int32_t SpecCurIsExp = 0;
    int32_t KeepCtrlDcOpts = 0;
    int32_t DispChnMachRep = 0;
    int32_t QrFontSizeMm = 0;
    int32_t QrCodeSizeMm = 0;
    int32_t DispSpecPeakRep = 0;
    int32_t OrvexLogLevel = 0;
    int32_t DbgSkipEval = 0;

    // --- "Notify" ---
    int32_t NtfLimByEmail = 0;
    int32_t NtfStartKX = 0;
    QString SmtpUrl;
    QString SmtpUser;
    QString SmtpPswdHash; // the scrambled form, never the clear password
    QString Sender;
    QString SenderName;
    QString Recipient;
    QString Subject;
    int32_t MinNtfTmInt = 0;
    int32_t UseSsl = 0;

    // --- "Online" ---
    int32_t AutoRefreshInt = 0;
    int32_t PauseRefresh = 0;
    int32_t PauseRefreshInt = 0;
    int32_t AutoResfresh = 0;
    int32_t ViewActual = 0;
    QString QTXMeasEngPath;
    QString QTXServerPath;
    QString QTXDataDir;
    QString QTXGlobCfg;
    QString QTXCellCfg;
    QString QTXBinRegDir;
    int32_t DisplayOnlineTab = 0;
    QString QTXCompLockFP;
    QString QTXDBLockFP;
    int32_t QTXUnlockAfterStopKX = 0;
    int32_t LimitOnlineInt = 0;
    QString DefQTXName;
    QString DefQSXName;
    int32_t IgnoreOnlineLock = 0;
    int32_t DvTabRefreshMs = 0;
    int32_t DefRdpPort = 0;
    int32_t ManCollTimeInt = 0;
    int32_t ManTimeInt_MaxMin = 0;
    int32_t MaSTimeInt_MaxSec = 0;
    int32_t TrexoTriggerCompat = 0;
    int32_t TrexoTriggerEdge = 1; // only a stored 0 or 1 replaces it
    int32_t KxStartTimeoutSec = 0;

    // --- "KX" ---
    int32_t Transfer = 0;
    int32_t SetTime = 0;
    int32_t CompressEnabled = 0;
    float CompressCrest = 0;
    int32_t SaveSpecPhase = 0;
    int32_t LockOnlineUnits = 0;
    int32_t StopMeasEngines = 0;
    int32_t Reduce_Enabled = 0;
    double Reduce_Frequency_hrs = 0;
    // The collector's "ReduceStatShort", "ReduceStatLong", "ReduceDynShort", "ReduceDynLong".
    ReductionRuleSet KxReduceRules;

    // --- "Sensor_Def" ---
    k220::PhysicalUnit SensorUnit;
    double SensorSensitivity = 0;
    double SensorOffset = 0;
    int32_t SensorPowering = 0; // 1 when the stored text is "ICP"

    // --- "Special" ---
    int32_t ShowOptions = 0;
    int32_t SetInstrumentWindowPos = 0;

    // --- "DelvanReport" ---
    int32_t MaxReadCnt = 0;
    int32_t IntType = 0;
    int32_t LastDaysCnt = 0;
    DateRange DateTimeInt;
    IntList DispColumns;

    // --- "FavTab" ---
    int32_t ShowFavTab = 0;
    QString ShowFavName;
    int32_t FavTabPos = 0;

    // --- "Route" ---
    int32_t IgnrChnlPt2Pt = 0;

    // The AI chat service ("Other_v2"): the base address of its version-1 interface, the API
    // key (clear here, protected in cfg.ini) and the vector store of the file search.
    QString AiChatUrl;
    QString AiChatKey;
    // The file's form of the API key when it did not decrypt here (another or a lost key file):
    // written back as it is while the key stays empty, so that the right key file still reads it.
    QString AiChatKeyUnread;
    QString AiChatVectorStore;
    // The ffmpeg program the video tool converts with ("Other_v2"); empty: the one on PATH.
    QString FFmpegPath;

    // --- memory only ---
    // The AI service addresses of "Other_v2", read at their first use (empty until then).
    QString AiUrlFree;
    QString AiUrlPro;
    int32_t SettingsDlgPage = 0;
    QString TreeDlgTab;
    DateRange ReportBasicInterval;
    uint8_t ReduceRefTimeOn = 0;
    double ReduceRefTime = 0;
    struct MoveDataParamSet {
        int32_t mode = 1;
        int32_t count = 1;
        DateRange interval{DBL_MAX, DBL_MAX};
        int32_t makeCopy = 0;
    } MoveDataParams;
    DateRange DeleteByTimeInterval;
    int32_t StackedGraphCntOverride = -1;
    // Limit lines of N-trends may be dragged; set at run time only, off at start.
    bool ChangeLimitsByMouse = false;
    int32_t ViewReference = 1;

protected:
    bool WriteKeyOutsideEdit(const std::function<void()>& inEdit,
                             const std::function<bool()>& alone) override;

private:
    // The steps of UpgradeSettingsVersion on an existing file.
    bool UpgradeSettingsKeys();
    // Inside an edit that writes: the upgrade the file has not taken, the run's value precision kept.
    void CarryUnwrittenUpgrade();
    // The file's upgrade is not written (it could not be, or is left to the main program): the
    // file keeps its older version until a save or a write of one key carries it.
    bool m_upgradeNotWritten = false;
};

extern cUserGlobalSettings g_UserGlobalSettings;

// The Shift+Ctrl state that the defaults of "SpecialFnAllowed" and "ShowOptions" ask;
// the GUI installs it (false without one).
using KeyStateQuery = std::function<bool()>;
void SetShiftCtrlKeyStateQuery(KeyStateQuery query);
bool IsShiftCtrlKeyDown();

// Called at the end of cUserGlobalSettings::Save, inside its one edit of cfg.ini, to store the
// graph colours and fonts (nothing without one); the shell registers SaveGraphColourFontSet.
using ColourFontSaveHook = std::function<void()>;
void SetColourFontSaveHook(ColourFontSaveHook hook);

// The values that the getters of settings read on demand keep for the run, forgotten: each
// getter reads cfg.ini again at its next call, as at a program start. For test programs that
// run many cases in one process.
void ForgetKeptSettingsForTesting();
