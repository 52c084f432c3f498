#pragma once

#include "core/StrSection.h"

// Section "Ribbon": the ribbon's context menu, quick access toolbar, customisation and keyboard-shortcut
// dialogs.
// An "&" marks the access key of a menu or button text.
// clang-format off
#define STR_RIBBON_TEXTS(X)                                                           \
    X(RIB_CUSTOMIZE, "Customize Quick Access Toolbar...")                             \
    X(RIB_REMOVE, "Remove from Quick Access Toolbar")                                 \
    X(RIB_ADD, "Add to Quick Access Toolbar")                                         \
    X(RIB_MORE_COMANDS, "More Commands...")                                           \
    X(RIB_PLACE_BELOW, "Place below Ribbon")                                          \
    X(RIB_PLACE_ABOVE, "Place above Ribbon")                                          \
    X(RIB_PLACE_QAT_BELOW, "Place QAT below Ribbon")                                  \
    X(RIB_PLACE_QAT_ABOVE, "Place QAT above Ribbon")                                  \
    X(RIB_MINIMIZE, "Minimize the Ribbon")                                            \
    X(RIB_PRINT_PREVIEW, "Print Preview")                                             \
    X(RIB_PRINT, "Print")                                                             \
    X(RIB_ZOOM, "Zoom")                                                               \
    X(RIB_ONEPAGE, "One Page")                                                        \
    X(RIB_TWOPAGE, "Two Pages")                                                       \
    X(RIB_PREVIEW, "Preview")                                                         \
    X(RIB_SHORTCUTS, "Shortcuts Setting")                                             \
    X(RIB_FAVTAB_ADD, "Add to Fav Tab")                                               \
    X(RIB_FAVTAB_REMOVE, "Remove from Fav Tab")                                       \
    X(CD_TITLE, "Customize")                                                          \
    X(CD_CHOOSE_COMMAND, "Choose commands from:")                                     \
    X(CD_COMMANDS, "Commands:")                                                       \
    X(CD_BTN_ADD, "Add >>")                                                           \
    X(CD_BTN_REMOVE, "<< Remove")                                                     \
    X(CD_BTN_RESET, "Reset")                                                          \
    X(CD_BTN_SHOW_QAT, "S&how Quick Access Toolbar below the Ribbon")                 \
    X(CD_BTN_KBSHORTCUTS, "Keyboard shortcuts:")                                      \
    X(CD_BTN_CUSTOMIZE, "Customize...")                                               \
    X(CD_MSG_RESET, "All changes will be lost! Do you really want to reset toolbar?") \
    X(KB_TITLE, "Keyboard Shortcuts")                                                 \
    X(KB_CATEGORIES, "Categories:")                                                   \
    X(KB_COMMANDS, "Commands:")                                                       \
    X(KB_CURRKEYS, "Current Keys:")                                                   \
    X(KB_PRESSNEWKEY, "Press new shortcut key (Escape to clear):")                    \
    X(KB_SETACCELERATOR, "Set Accelerator for:")                                      \
    X(KB_ASSIGNEDTO, "Assigned to:")                                                  \
    X(KB_DESCRIPTION, "Description:")                                                 \
    X(KB_BTN_ASSIGN, "Assign")                                                        \
    X(KB_BTN_REMOVE, "Remove")                                                        \
    X(KB_BTN_RESETALL, "Use Defaults")                                                \
    X(KB_BTN_CLOSE, "Close")                                                          \
    X(KB_MSG_RESETKEYB, "Use default shortcuts?")                                     \
    X(KB_MSG_DEFAULTVIEW, "Default view")
// clang-format on

class strRibbon : public CStrSection {
public:
    strRibbon();

    STR_RIBBON_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strRibbon g_strRibbon;
