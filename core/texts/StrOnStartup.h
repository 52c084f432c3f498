/*
 * Holds the wording for the start-up choices and their two messages. One macro list serves twice:
 * the class expands it into members, and AddTexts() expands it again to register them, so a new
 * entry needs just one new X line.
 */
#pragma once

#include "core/StrSection.h"

// "OnStartup": putting the tray status program into the desktop start-up.
#define STR_ON_STARTUP_TEXTS(X)                                                                              \
    X(RunVgOnStp, "Run Vigilo on Startup")                                                                   \
    X(AddVgOnStp, "Add Program Vigilo into on Startup")                                                      \
    X(ForCurrUser, "For Current User")                                                                       \
    X(ForAllUser, "For All User")                                                                            \
    X(ReqAdminRights, "Administrator Rights Are Required")                                                   \
    X(RunNow, "Run Now")                                                                                     \
    X(Msg_CantCreateLink, "Cann't add shortuct into %s. \n\nMake sure you have the necessary permissions.")  \
    X(Msg_RemVgFromOnStp, "Vigilo is set in on Startup. You want to remove it?")

class strOnStartup : public CStrSection {
public:
    strOnStartup();

    // Msg_CantCreateLink has a single %s. A replacement text must keep that one placeholder, or it
    // no longer fits the argument supplied for it.
    STR_ON_STARTUP_TEXTS(ORVEX_STR_MEMBER)

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

extern strOnStartup g_strOnStartup;
