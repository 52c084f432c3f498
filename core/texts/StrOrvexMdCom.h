/*
 * Carries the step-by-step messages for starting and stopping online collection through a service:
 * what is being done, what failed and how it ended. The macro list is expanded into members here
 * and registered by the constructor in the same order. Many steps have a progress text and a
 * matching error text, such as StartService and ErrStartSrvc, so a new step usually needs an entry
 * of both kinds. The error texts often expect an argument, while the progress texts are complete.
 */
#pragma once

#include "core/StrSection.h"

// "OrvexKxCom": the texts of the service link: starting and stopping online collection, in the order of the
// language file.
// clang-format off
#define STRORVEXMDCOM_TEXTS(X)                                                                               \
    X(StartOnline, "Starting data collection")                                                               \
    X(ContinueOnline, "Continuing data collection")                                                          \
    X(StopOnline, "Stopping data collection")                                                                \
    X(PleaseWait, "Please wait")                                                                             \
    X(CheckDb, "Checking DB")                                                                                \
    X(CheckUsrRights, "Checking user rights")                                                                \
    X(CheckKxExeFile, "Checking if exist Stornet.exe")                                                       \
    X(CheckServiceRights, "Checking service rights")                                                         \
    X(LockDB, "Lock DB")                                                                                     \
    X(UnlockDB, "Unlock DB")                                                                                 \
    X(CreateService, "Create service")                                                                       \
    X(DeleteService, "Delete service")                                                                       \
    X(StartService, "Start service")                                                                         \
    X(StopService, "Stop service")                                                                           \
    X(ErrSrvcAccesDnd, "Windows account allowed to create or run service. Run Orvex as Administrator or contact your network administrator.") \
    X(ErrQuelmKxServceNotRunning, "QuelmKx service is not running")                                          \
    X(ErrQuelmKxServceCantConnect, "Can't connect to QuelmKx service")                                       \
    X(ErrSrvcRight, "Check service rights: error 0x%x")                                                      \
    X(ErrLockDb, "Lock DB error")                                                                            \
    X(ErrCreatSrvc, "Create service: error 0x%x")                                                            \
    X(ErrDeletSrvc, "Delete service: error 0x%x")                                                            \
    X(ErrStartSrvc, "Start service: error 0x%x")                                                             \
    X(ErrStopSrvc, "Stop service: error 0x%x")                                                               \
    X(ErrStartSrvcTimeout, "Timeout Kx service start")                                                       \
    X(ErrUnlockDB, "Unlock DB error")                                                                        \
    X(BeginOrvexKxCom, "Communication Orvex <-> Kx began")                                                   \
    X(EndOrvexKxCom, "Communications Orvex <-> Kx has been finished")                                        \
    X(TryConctKx, "Trying connect to Kx")                                                                    \
    X(KxMessage, "Kx: %s")                                                                                   \
    X(ErrKxOrvexCom, "Communication Orvex <-> Kx error: %s")                                                 \
    X(OnlineStartDone, "Data collection has been started")                                                   \
    X(OnlineStartError, "Error appeared while starting data collection !!!")                                 \
    X(OnlineStopDone, "Data collection has been stopped")                                                    \
    X(UnlockOnlineUnits, "Unlock online unit(s)")                                                            \
    X(ErrUnlockOnlineUnits, "Unlock online error")                                                           \
    X(OnlineStopNotDone, "Data collection has not been stopped: the service did not confirm the stop command. The DB and its online units stay locked while the collector may still run.") \
    X(ErrQuelmKxServicePortHeld, "QuelmKx service is not running: another program holds its port %d")
// clang-format on

class strOrvexMdCom : public CStrSection {
public:
    // The section name passed to the base is "OrvexKxCom", which does not follow the class name.
    // Anything that looks the section up by name needs that string, and renaming the class does
    // not change it.
    strOrvexMdCom();

    // The service errors print their code in hexadecimal after a fixed "0x": code 1053 makes
    // ErrCreatSrvc read "Create service: error 0x41d". The argument must therefore be an integer,
    // and a replacement text that used %d would put a decimal number behind the hexadecimal
    // prefix. ErrStartSrvcTimeout has no placeholder and is used as it is. KxMessage and
    // ErrKxOrvexCom take a string, and ErrQuelmKxServicePortHeld takes the port as a decimal
    // integer.
    STRORVEXMDCOM_TEXTS(ORVEX_STR_MEMBER)
};

// OnlineStopDone and OnlineStopNotDone stand for opposite outcomes. The second tells the user that
// the locks remain, so it fits only when the stop was not confirmed.
extern strOrvexMdCom g_strOrvexMdCom;
