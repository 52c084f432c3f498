/*
 * Gathers the headings, menu entries and position names of the bearing lists in one X-macro list,
 * used once for the class members and once to add the built-in texts. The constructor selects the
 * section and then calls AddTexts(), so the global object is filled as soon as it exists. An entry
 * removed from the list disappears from both uses, and code that still names its key no longer has
 * a text to refer to.
 */
#pragma once

#include "core/StrSection.h"

// Texts of the section "BearingsDlg": key and built-in text, in the order of the language file.
#define STR_BEARINGS_DLG_TEXTS(X)                                                                            \
    /* Column headings */                                                                                    \
    X(name, "Name")                                                                                          \
    X(NB, "NB")                                                                                              \
    X(BD, "BD")                                                                                              \
    X(PD, "PD")                                                                                              \
    X(CA, "CA")                                                                                              \
    X(FTF, "FTF")                                                                                            \
    X(BSF, "BSF")                                                                                            \
    X(BPFO, "BPFO")                                                                                          \
    X(BPFI, "BPFI")                                                                                          \
    /* Fixed ring */                                                                                         \
    X(Fixed, "Fixed ring")                                                                                   \
    X(Inner, "Inner")                                                                                        \
    X(Outer, "Outer")                                                                                        \
    /* How a library bearing is given */                                                                     \
    X(GivenBy, "Given by")                                                                                   \
    X(GivenBySizes, "Sizes")                                                                                 \
    X(GivenByCoefficients, "Coefficients")                                                                   \
    /* Pop-up menu */                                                                                        \
    X(PopUpDiameter, "Select fixed ring")                                                                    \
    X(PopUpInner, "Inner")                                                                                   \
    X(PopUpOuter, "Outer")                                                                                   \
    X(PopUpDelete, "Delete Bearings")                                                                        \
    /* Position and gear */                                                                                  \
    X(Position, "Position")                                                                                  \
    X(Pos_Output, "Output")                                                                                  \
    X(Pos_Input, "Input")                                                                                    \
    X(GearStage, "Stage")

// "BearingsDlg": column headings of the bearing lists, the fixed ring, the pop-up menu of the bearing
// pages, the bearing position and the gear stage.
class strBearingsDlg : public CStrSection {
public:
    strBearingsDlg();

    // FTF, BSF, BPFO and BPFI are also keys of strBearings, but with different texts. Here they
    // are bare headings; there "FTF  ( %s %s )" expects two strings. Taking the key from the wrong
    // global therefore shows raw placeholders in a column or drops the values from a caption.
    // Inner and PopUpInner, like Outer and PopUpOuter, have equal texts under separate keys, so
    // the menu can be worded differently from the list.
    STR_BEARINGS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    // Called from the constructor body, after the base and the members have been constructed, so
    // the expanded statements may use both.
    void AddTexts();
};

// Defined in the matching source file; a second definition elsewhere would break the link.
extern strBearingsDlg g_strBearingsDlg;
