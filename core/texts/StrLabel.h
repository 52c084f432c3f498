#pragma once

#include "core/StrSection.h"

// Section "Labels": the label commands of graphs and the questions about user labels.
// clang-format off
#define STR_LABEL_TEXTS(X)                                                                               \
    X(AddLabel, "Add Label")                                                                             \
    X(AddLabelToCur, "Add to Cursor")                                                                    \
    X(EditLabel, "Edit Label")                                                                           \
    X(DeleteAllLbl, "Delete All User")                                                                   \
    X(DisplayUser, "Display User")                                                                       \
    X(DisplayTreeNotes, "Display Tree Notes")                                                            \
    X(DisplayGeneral, "Display General")                                                                 \
    X(DisplayGear, "Display Gear")                                                                       \
    X(DisplayBlade, "Display Vanes")                                                                     \
    X(DisplayBearing, "Display Bearings")                                                                \
    X(DisplaySpeed, "Display Speed")                                                                     \
    X(DisplayTopPeak, "Display Top Peak")                                                                \
    X(DisplayElm, "Induction Motor")                                                                     \
    X(DisplayMachine, "Display Machine")                                                                 \
    X(SaveAsUser, "Save as User")                                                                        \
    X(LinkToVal, "Link to value")                                                                        \
    X(LineBreakHlp, "Next line Ctrl+Enter")                                                              \
    X(DispOnlyActBear, "Display Only Selected Bearing")                                                  \
    X(Label_LineFreq, "fL")                                                                              \
    X(Label_PolePassFreq, "fP")                                                                          \
    X(Msg_ReallyDelUsrLbl, "Do you really want to delete all user labels?")                              \
    X(Msg_UsrLblNoDisp_DispAndAdd, "User labels are not displayed. Do you want view and add new label?") \
    X(Msg_AddUSerLabelQ, "Add User Label?")                                                              \
    X(Msg_NoDefCycleLabels, "No exist labels between would be to switch.")
// clang-format on

class strLabel : public CStrSection {
public:
    strLabel();

    STR_LABEL_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strLabel g_strLabel;
