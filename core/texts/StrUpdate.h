/*
 * Declares the section from one macro list, expanded here into the members and in AddTexts into
 * the added entries. The constructor passes the section name to its base before it calls AddTexts.
 */
#pragma once

#include "core/StrSection.h"

// Section "Update": the program update dialogs and messages.
// clang-format off
#define STR_UPDATE_TEXTS(X)                                                                                  \
    X(OrvexUpdate, "Orvex Update")                                                                           \
    X(IsNewVer, "A new version of Orvex is available")                                                       \
    X(NewVerInfo, "Orvex %s is now available - you have version %s.\r\n Would you like to update it now?")   \
    X(NoThaks, "No, thank you")                                                                              \
    X(RemMeLater, "Remind me later")                                                                         \
    X(InstallUpdt, "Install update")                                                                         \
    X(DownlProg, "Downloading.. %s%%")                                                                       \
    X(SkipThisVer, "Skip this version")                                                                      \
    X(Msg_CanUpdtNow, "Orvex update has been successfully downloaded (%s).\r\n\r\nDo you want to install the update now?\r\nThe Orvex will be closed automatically!") \
    X(Msg_DwldFailed, "Downloading the update failed with error %s")                                         \
    X(Msg_HaveActVer, "You already have the latest version of Orvex installed")                              \
    X(Msg_CnConUpdtServ, "Failed to connect to the update server")                                           \
    X(Msg_RlsNtsUnAval, "Release notes are unavailable")                                                     \
    X(Msg_RunOnlProj, "Data collection in these projects is running: \n%s\n\nBefore starting the update, first stop all running data collection.")
// clang-format on

class strUpdate : public CStrSection {
public:
    strUpdate();

    // Several texts are printf-style formats, so a changed wording must keep the number and order
    // of the placeholders. NewVerInfo takes the offered version first and the installed one
    // second. In DownlProg the doubled percent sign prints a single one: with "45" the text
    // becomes "Downloading.. 45%".
    STR_UPDATE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strUpdate g_strUpdate;
