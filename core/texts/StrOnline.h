/*
 * Keeps the wording that online collection shows before it starts, while points are searched and
 * when a point or unit reports a state. The class turns the macro list into members, and
 * AddTexts() walks the same list to register them under the "Online" section. Since both steps
 * read one list, an entry cannot be declared without also being registered. The constructor does
 * this for the global object, so the defaults are in place once that object is built.
 */
#pragma once

#include "core/StrSection.h"

// "Online": checks before online collection starts, compression and database size
// estimates, the search for online points, the states of points (Err_) and units (Unit_).
#define STR_ONLINE_TEXTS(X)                                                                                  \
    X(MsgErrNoOUDef, "The online units are not defined in database or all units are disabled.")              \
    X(MsgErrNoMp, "No valid meas. points were found in tree.")                                               \
    X(MsgErrNoAsgnOUMp, "Meas. points don't have assigned online units")                                     \
    X(MsgErrNoMpSens, "Meas. points don't have assigned sensor.")                                            \
    X(MsgErrNoCells, "No valid data cells were found in meas. points.")                                      \
    X(MsgWantContinue, "Do you wish to continue?")                                                           \
    X(MsgOnlCantStartBcs, "Data Collection could not be started for the following reasons")                  \
    X(MsgOnlStopFailed, "Stopped Data Collection failed. Stop and start Data Collection manually.")          \
    X(WithoutCompress, "Withour Compress")                                                                   \
    X(BitCompress, "Bit Compress")                                                                           \
    X(IntCompress, "Interval Compress")                                                                      \
    X(YearDbSize, "Database Size Per Year")                                                                  \
    X(SizeDbMpYear, "Database/Meas. Point Size Per Year")                                                    \
    X(DbSizeCalc, "DB Size Calc")                                                                            \
    X(NextOnlineMP, "Next Meas. Point")                                                                      \
    X(NextMPOfOnUni, "Next Meas. Point of Onl. Unit")                                                        \
    X(SrchTreeEnd, "Searching the tree was completed. Continue from the beginning of the tree?")             \
    X(PointStatesDuringOnlineMeasurement, "On meas. point appeared following state(s) during measurement :") \
    X(Err_ICP, "ICP")                                                                                        \
    X(Err_LoSpeed, "Tacho")                                                                                  \
    X(Err_HiSpeed, "Tacho")                                                                                  \
    X(Err_Overload, "Overload")                                                                              \
    X(Err_ConditionNotMet, "ConditionNotMet")                                                                \
    X(Err_MachineNotRunning, "NotRunning")                                                                   \
    X(Err_WaitingTrig, "WaitingTrigger")                                                                     \
    X(Err_WaitingStart, "WaitingForManualStart")                                                             \
    X(Err_CtrlCellError, "CtrlCellError")                                                                    \
    X(Err_InvalidSetup, "InvalidSetup")                                                                      \
    X(Err_InvalidTime, "InvalidTime")                                                                        \
    X(Err_MachineSpeedOutOufBounds, "SpeedOutOfBounds")                                                      \
    X(Unit_NotConnected, "Not connected")                                                                    \
    X(Unit_OldVer, "Old fw version(update is required)")                                                     \
    X(Unit_UnsupportedFunction, "Function is nor supported")                                                 \
    X(Unit_LockedByOtherPC, "Unit is locked by other PC")                                                    \
    X(Unit_LockedByOtherDB, "Unit is locked by other database")                                              \
    X(Unit_PasswordOfOtherKey,                                                                               \
      "The password is stored under another workstation's key: import that workstation's key file")          \
    X(Unit_ErrSendingCommand, "Error sending command to unit")

// Each state has its own member even where the default wording coincides: Err_LoSpeed and
// Err_HiSpeed both start as "Tacho". Code that must tell such states apart has to look at the
// state itself, because the displayed text does not distinguish them.
class strOnline : public CStrSection {
public:
    // The string handed to CStrSection is separate from the class name. Renaming the class
    // therefore leaves the section name "Online" as it is, and the two have to be changed
    // independently.
    strOnline();

    // The list puts nothing between its entries, so ORVEX_STR_MEMBER has to complete each
    // declaration by itself. That is why no semicolon follows here. Two entries with the same key
    // would declare the same member twice and stop the build.
    STR_ONLINE_TEXTS(ORVEX_STR_MEMBER)

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

// Built during static initialisation. The order relative to globals in other source files is not
// fixed by the language, so the constructor of another global must not read texts from here.
extern strOnline g_strOnline;
