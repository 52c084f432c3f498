#pragma once

#include "core/StrSection.h"

// "T516InstrDlg": the texts of the T516 online unit dialogs, in the order of the language file.
// clang-format off
#define STRT516INSTRDLG_TEXTS(X)                                                                             \
    X(RestartUnit, "Unit Restart")                                                                           \
    X(ShutdownUnit, "Unit Shutdown")                                                                         \
    X(DwldGlobCfg, "Download Online cfg.")                                                                   \
    X(UpldGlobCfg, "Upload Online cfg.")                                                                     \
    X(DwldCellCfg, "Download Cell cfg.")                                                                     \
    X(UpldCellCfg, "Upload Cell cfg.")                                                                       \
    X(OpenRDP, "Remote Desktop")                                                                             \
    X(DispBinReg, "Display Bin. Status")                                                                     \
    X(ResetBinReg, "Reset Bin. Status")                                                                      \
    X(MeasEngine, "Meas. Engine")                                                                            \
    X(UnitServer, "Unit Server")                                                                             \
    X(FoundUnit, "Online units in network")                                                                  \
    X(StartMeasEngine, "Start Engine")                                                                       \
    X(StopMeasEngine, "Stop Engine")                                                                         \
    X(PCLock, "PC Lock")                                                                                     \
    X(OnlineVerInfo, "Version Info")                                                                         \
    X(NetID, "Net. ID")                                                                                      \
    X(RdpPort, "Port RDP")                                                                                   \
    X(BtnCreateTree, "Create tree")                                                                          \
    X(BtnReadOPCSetup, "Read OPC Setup")                                                                     \
    X(Msg_NoSelOnlnInstr, "No online instrument is selected!")                                               \
    X(Msg_SelOnlyOneInstr, "Please, select only one instrument.")                                            \
    X(Msg_NoPingInstr, "Connection with %s unit failed!")                                                    \
    X(Msg_ErrDwnldFile, "File %s failed to download from instrument %s. Please check if instrument is connected and file really exists.") \
    X(Msg_UploadOk, "File upload was successful.")                                                           \
    X(Msg_RestartQst, "Do you really want to restart the unit?")                                             \
    X(Msg_ShutdownQst, "Do you really want to shutdown unit?")                                               \
    X(Msg_DispBinStatQst, "This action may take a long time (depending on the number of data cells). Do you want to continue anyway?") \
    X(Msg_ResetRegulQst, "Do you really want to  reset regulators?")                                         \
    X(Msg_InstrumentUsedInTree, "Following instruments are used in tree(can't be deleted).\n")               \
    X(Msg_InstrumentMustBeUpdatedFmt, "Can't send configuration to online unit(%s). Firmware is too old, it must be updated!") \
    X(Msg_OrvexMustBeUpdatedFmt, "On unit(%s) is newer version. Please update Orvex.")                       \
    X(Msg_RestartFailedOnUnits, "Restart failed on folowing units :")                                        \
    X(Msg_ShutdownFailedOnUnits, "Shutdown failed on folowing units :")                                      \
    X(Msg_LockedAlreadyByOtherUser, "Unit is locked already by other user!")                                 \
    X(Msg_ConfirmUnlockOtherUserDB, "This device is locked by other PC/DB!\nPlease make sure that this device is not used on other PC.\nAre you sure you want to remove the LOCK?") \
    X(Msg_LockFailed, "Lock Failed!")                                                                        \
    X(Msg_UnlockFailed, "Unlock Failed!")                                                                    \
    X(Msg_StartMeasEngineFailed, "Failed to start Meas. Engine")                                             \
    X(Msg_StopMeasEngineFailed, "Failed to stop Meas. Engine")                                               \
    X(Msg_MeasEngStart, "Meas. Engine was started")                                                          \
    X(Msg_MeasEngStop, "Meas. Engine was stopped")                                                           \
    X(Msg_EnterUnitName, "Please enter Name")                                                                \
    X(Msg_EnterNetID, "Please enter Net ID")                                                                 \
    X(Msg_UnitNameExistsAlready, "Unit with same name exists already")                                       \
    X(Msg_UnitNetIDExistsAlready, "Unit with same NetID exists already")                                     \
    X(Msg_NetIDIdentifiesDaUnit, "The Net ID identifies an OPC DA unit, whatever server it names: each unit needs a Net ID of its own (another name or address of the same computer serves).") \
    X(Err_NoUnitsWereDefined, "No online units were defined")                                                \
    X(Msg_ProgramNotStartedFmt, "%s could not be started: %s.")                                              \
    X(Msg_ProgramNotInstalled, "it is not installed (not found on the PATH)")                                \
    X(Msg_UnitsNotSavedBusy, "The units were not saved: another workstation is saving this database. Try again.") \
    X(Msg_UnitsNotSaved, "The units were not saved: the database could not be written.") \
    X(Msg_UnitsNotSavedLost, "The units were not saved: the connection to the server was lost.")
// clang-format on

class strT516InstrDlg : public CStrSection {
public:
    strT516InstrDlg();

    STRT516INSTRDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strT516InstrDlg g_strT516InstrDlg;
