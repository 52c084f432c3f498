#pragma once

// Texts 552 to 729 of the section "Common", registered after those of StrCommon2.h: showing and hiding,
// time units, messages on the database, the tree, user accounts and online collection, e-mail,
// playback, OPC tags, the assistant and the workspace.
#define STR_COMMON_TEXTS_3(X)                                                                                \
    /* Showing and hiding, harmonic energy, tabs, legend positions, time units, amplitude and phase */       \
    X(HideAll, "Hide All")                                                                                   \
    X(Hide, "Hide")                                                                                          \
    X(Show, "Show")                                                                                          \
    X(DispAll, "Show All")                                                                                   \
    X(Source, "Source")                                                                                      \
    X(Destination, "Destination")                                                                            \
    X(HarmCnt, "Harmonic count")                                                                             \
    X(EnergyAbs, "RMS")                                                                                      \
    X(EnergyRel, "[% of TOT]")                                                                               \
    X(Tab, "Tab")                                                                                            \
    X(Previous, "Previous")                                                                                  \
    X(Next, "Next")                                                                                          \
    X(Screenshot, "Screenshot")                                                                              \
    X(LegendPos, "Legend Position")                                                                          \
    X(LeftTop, "Left Top")                                                                                   \
    X(CenterTop, "Center Top")                                                                               \
    X(RightTop, "Right Top")                                                                                 \
    X(RightMiddle, "Right Middle")                                                                           \
    X(seconds, "seconds")                                                                                    \
    X(minutes, "minutes")                                                                                    \
    X(hours2, "hours")                                                                                       \
    X(Day, "Day")                                                                                            \
    X(dayss, "days")                                                                                         \
    X(Week, "Week")                                                                                          \
    X(weeks, "weeks")                                                                                        \
    X(Month, "Month")                                                                                        \
    X(months, "months")                                                                                      \
    X(Year, "Year")                                                                                          \
    X(All, "All")                                                                                            \
    X(Amplitude, "Amplitude")                                                                                \
    X(Ampl, "Ampl.")                                                                                         \
    X(Phase, "Phase")                                                                                        \
    /* Defragmentation, unsafe names and tree backup */                                                      \
    X(msgCompressInfo, "Database was defragmented from %2.2fMB to %2.2fMB")                                  \
    X(msgBeforeCompressInfo, "Defragmentation can release %2.1fMB. Actual size of database is %2.1fMB. Do "  \
                             "you want defragment the database?")                                            \
    X(msgNoFreeSpace, "No defragmentation is needed. Database has smallest possible size (%2.1fMB).")        \
    X(msgRemUnsfChar, "Name include unsafe characters, like: %s. \nPlease replace this characters.")         \
    X(msgTreeBackuped, "Tree %s was backed up into %s")                                                      \
    X(msgTreeBackupFailed, "Can't create %s tree backup(%s)")                                                \
    X(msgTreeRestored, "Tree %s was restored from %s")                                                       \
    X(msgTreeRestoreFailed, "Can't restore tree '%s' from %s")                                               \
    X(msgTreeRestoreWillOverwrite, "Restore will overwrite '%s' tree!\r\nContinue?")                         \
    X(qryBackupWithData, "Backup with data?")                                                                \
    /* Axis types, online unit types, database parts and manual collection */                                \
    X(AxisYType, "Y-axis Type")                                                                              \
    X(AxisXType, "X-axis Type")                                                                              \
    X(Linear, "Linear")                                                                                      \
    X(Logarithmic, "Logarithmic")                                                                            \
    X(Decibel, "Decibel")                                                                                    \
    X(T516, "T516")                                                                                          \
    X(T516Units, "T516 Units")                                                                               \
    X(OPCUA_Ostrel, "OPC_UA Ostrel")                                                                         \
    X(OPCDA_DAZ, "OPC_DA DAZ")                                                                               \
    X(OPCDA_GENERIC, "OPC_DA GENERIC")                                                                       \
    X(OPCUA_GENERIC, "OPC_UA GENERIC")                                                                       \
    X(T600, "T600")                                                                                          \
    X(OPCDAInstance, "Instance")                                                                             \
    X(DBPartitioning, "Part Setup")                                                                          \
    X(DBPartOpen, "Part Open")                                                                               \
    X(DBPartCreateFollowing, "Create Following DB")                                                          \
    X(DBPartOnlineWillOpenLastDb, "Warning online data collection will use last DB from list!")              \
    X(StartManColl, "Start data collection (manual)")                                                        \
    X(SetManCollTimeInt, "Set required interval:")                                                           \
    X(ManCollUnit_minutes, "minutes")                                                                        \
    X(ManCollUnit_seconds, "seconds")                                                                        \
    X(StartAllDataColl, "Start all data collection")                                                         \
    /* Tree and online-collection messages, names, user accounts, routes and the virtual unit */             \
    X(msgNoSelTreeItem, "Tree item not selected")                                                            \
    X(msgSelOnlyOneTIt, "Select one tree item")                                                              \
    X(msgNoPremision, "Access denied! Insufficient access rights.")                                          \
    X(msgNoDelTreeRunKx,                                                                                     \
      "You can not delete or move tree item when online data collection is running (database is locked).")   \
    X(msgNoModifyTreeRunKx,                                                                                  \
      "Tree can't be modified when online data collection is running (database is locked).")                 \
    X(msgRunningDCWithTrustedConnectionWillFail,                                                             \
      "Running data collection with 'Windows Authentication' for current tree will probably fail on SQL "    \
      "server credentials(Kx is running as user SYSTEM). Preferred is SQL server "                           \
      "authentication.\nContinue?")                                                                          \
    X(msgCantStartDataCollectionOnFollowingUnits,                                                            \
      "Following online unit(s) can't collect data right now. Would you like to continue anyway?")           \
    X(msgChnageOnlnAsAdmin, "To start or stop data collection, you need to log in as administrator. Do you " \
                            "want restart Orvex and run as administrator?")                                  \
    X(msgBitCompress,                                                                                        \
      "Bit compression is a lossy compresion and reduces the database size to 25%. It is applied only to "   \
      "dynamic data cell and it irreversible. \n\nWould you like to continue?")                              \
    X(msgSelCellNoSameUnit, "The same quantity is required. Selected data cells don't have the same unit.")  \
    X(msgWanrestartOnline, "Do you restart Data Collection? All changes will be applied.")                   \
    X(msgWlBeDltNVal, "%s values will be deleted. Do you want to continue?")                                 \
    X(MsgActionDone, "Action Done")                                                                          \
    X(MsgActionFailed, "Action Failed!")                                                                     \
    X(msgEnterNewName, "Enter new name")                                                                     \
    X(msgEditName, "Edit name")                                                                              \
    X(msgNameIsTooShort, "Name is too short")                                                                \
    X(msgNameAlrdExist, "Name already exists")                                                               \
    X(msgCopyDateTime, "The date and time (%s) was copied to clipboard. This date and time will be "         \
                       "automatically pre-filled into date/time field in case of manual static data entry.") \
    X(LogIn, "Log in")                                                                                       \
    X(LogOut, "Log out")                                                                                     \
    X(UserAccnts, "User Permissions")                                                                        \
    X(EnableUserAccnts, "User Permissions On")                                                               \
    X(UsrGrpAdmin, "Admin")                                                                                  \
    X(UsrGrpPwrUsr, "Power")                                                                                 \
    X(UsrGrpRoute, "Route")                                                                                  \
    X(UsrGrpView, "View")                                                                                    \
    X(MsgCheckPsswdMan,                                                                                      \
      "All accounts must have a password. The password must be at least 4 characters long.")                 \
    X(MsgYouAreLogg, "You are logged as")                                                                    \
    X(MsgWrongPasswd, "Incorrect password")                                                                  \
    X(MsgLogOutQuest, "Do you want to log out?")                                                             \
    X(MsgDbShrinkMain, "Defragment database file %s?")                                                       \
    X(DontAskMeAgain, "Don't ask me again")                                                                  \
    X(DontShowAgain, "Don't show again")                                                                     \
    X(DontShowMsgAgain, "Don't show me this message again")                                                  \
    X(NoDefRoute, "No route is defined")                                                                     \
    X(RouteIsEmpty, "Route is empty")                                                                        \
    X(msgVirtualUnitPathNotSet,                                                                              \
      "Virtual Unit path is not set or is not available(Tools/Globals/Virtual Unit Path)")                   \
    X(msgZemo4VirtualUnitDiscNotPresent,                                                                     \
      "Virtual Unit data folder is not set or is not available (Tools/Globals/Virtual Unit Data Folder)")    \
    /* Spectrum families, value checks, periods, tray program, file size, e-mail sending and playback */     \
    X(specfamily_Peak, "Peak")                                                                               \
    X(specfamily_Harmonic, "Harm")                                                                           \
    X(specfamily_Sideband, "Sideband")                                                                       \
    X(SpecFamily_New, "New Family")                                                                          \
    X(SpecFamily_Edit, "Edit Family")                                                                        \
    X(Various, "Various")                                                                                    \
    X(InvalidValue_Fmt, "Invalid value '%s'")                                                                \
    X(InvalidPropertyValue_Fmt, "Invalid value '%s' in '%s'.")                                               \
    X(ValidValueRange_Fmt, "Value should be in a range <%s,%s>")                                             \
    X(InvalidValue, "Invalid value")                                                                         \
    X(UserValue, "User")                                                                                     \
    X(UnknownValue, "Unknown")                                                                               \
    X(UserValueM, "User")                                                                                    \
    X(UnknownValueM, "Unknown")                                                                              \
    X(OlderThan, "Older than")                                                                               \
    X(Days, "Day(s)")                                                                                        \
    X(Hours, "Hour(s)")                                                                                      \
    X(Full, "Full")                                                                                          \
    X(Short, "Short")                                                                                        \
    X(Vigilo, "Vigilo")                                                                                      \
    X(AutoRefresh, "Auto refresh")                                                                           \
    X(PauseRefresh, "Pause refresh")                                                                         \
    X(fmtToBigFileMaxSizeIsxxxMB, "File '%s' is too big maximum size is %d MB")                              \
    X(ReadSel, "Readings Selection")                                                                         \
    X(SmtpServer, "SMTP Server")                                                                             \
    X(URL, "URL")                                                                                            \
    X(Address, "Address")                                                                                    \
    X(UserName, "User Name")                                                                                 \
    X(Password, "Password")                                                                                  \
    X(NoPassword, "No Password")                                                                             \
    X(PasswordOfOtherKey, "stored on another workstation; import its key")                                   \
    X(Sender, "Sender")                                                                                      \
    X(SenderName, "Sender Name")                                                                             \
    X(Recipient, "Recipient")                                                                                \
    X(Subject, "Subject")                                                                                    \
    X(Play, "Play")                                                                                          \
    X(PlaySpeed, "Speed")                                                                                    \
    X(Repeat, "Repeat")                                                                                      \
    X(FavTab, "- Favorites -")                                                                               \
    /* Harmonics, OPC tags, emissivity, window and QR-code settings, speed definition, data cell id, the     \
     * assistant, workspace and certificate */                                                               \
    X(msgHarmFreqInSpecNotDetected, "Harmonic frequencies were not detected")                                \
    X(btnReadFromOPC, "Read from OPC")                                                                       \
    X(btnLoadFromFile, "Load from file")                                                                     \
    X(btnSaveToFile, "Save to file")                                                                         \
    X(btnAddOPCTag, "Add tag")                                                                               \
    X(filterOpcRegex, "Filter(regex)")                                                                       \
    X(Emissivity, "Emissivity")                                                                              \
    X(Err_NotAValidInputFmt, "'%s' is not a valid input")                                                    \
    X(Err_SidebandsWereNotFound, "Sibebands were not found")                                                 \
    X(WindowCaption, "Window Caption")                                                                       \
    X(WindowSize, "Window Size")                                                                             \
    X(GenQrCode, "Gen. Route QR Code")                                                                       \
    X(QrCodeSize, "QR Code Size")                                                                            \
    X(QrFontSize, "Font Size")                                                                               \
    X(Err_NoMachInSelect, "No machine tree item was found in the selection.")                                \
    X(SelectOnlyOneStaticDataCell, "Please select only one static data cell!")                               \
    X(OverrideCurrentRunningThreshold, "Do you really want to override current running threshold?")          \
    X(SetSpeed, "Set speed")                                                                                 \
    X(MultiplySpeed, "Multiply speed")                                                                       \
    X(SpeedDefinition, "Speed Definition")                                                                   \
    X(EnterDatacellId, "Enter data cell id")                                                                 \
    X(DatacellIdWasNotFound, "Data cell id was not found")                                                   \
    X(Msg_MinMustBeLowMax, "%s parameter must be lower than %s.")                                            \
    X(Msg_MaxMustBeHighMax, "%s parameter must be higher than %s.")                                          \
    X(Setup_PELLAN_ToChangeParamMustBeAdmin,                                                                 \
      "To change PELLAN parameters you you must temporary elevate Orvex rights")                             \
    X(Msg_Pellan_SelectMachines, "Select at least one machine")                                              \
    X(Msg_Pellan_SelectJustMachines, "Select just machine(s)")                                               \
    X(Pellan_LastValue, "Actual reading")                                                                    \
    X(Pellan_RefValue, "Reference reading")                                                                  \
    X(Pellan_CreateMachines, "Create Machine(s)")                                                            \
    X(Pellan_CreateMachines_MachineNo, "Number of machines")                                                 \
    X(Pellan_CreateMachines_Mach, "M")                                                                       \
    X(Pellan_CreateMachines_PointNo, "Number of points in machine")                                          \
    X(Pellan_CreateMachines_Point, "P")                                                                      \
    X(Workspace, "Workspace")                                                                                \
    X(GenerateCert, "Gen. Cert.")                                                                            \
    X(OverwriteCertQ, "Overwrite certificate?")                                                              \
    /* Wav player and the test waveform dialog */                                                            \
    X(Wav_SpeedChangeFailed, "Changing the speed failed (invalid format or speed).")                         \
    X(Wav_PlayFailed, "Playback could not be started.")                                                      \
    X(Wav_PositionFmt, "Position: %u ms / %u ms")                                                            \
    X(TestTwf_Caption, "Edit Parameters")                                                                    \
    X(TestTwf_Sensitivity, "Sensitivity mV / unit")                                                          \
    X(TestTwf_Range, "Range [V]")                                                                            \
    X(TestTwf_Converter, "Converter [bit]")                                                                  \
    X(TestTwf_Run, "Run")                                                                                    \
    X(TestTwf_CannotStore, "Cannot save the record")                                                         \
    X(PlaySound_NoOutputFmt, "The sound cannot be played: %s.")
