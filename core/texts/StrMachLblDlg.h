#pragma once

#include "core/StrSection.h"

// "MachLblDlg": texts of the machine labels dialog, in the order of the language file.
// clang-format off
#define STR_MACH_LBL_DLG_TEXTS(X) \
    X(DlgTitle, "Labels Selection") \
    X(Col_Tree, "Tree") \
    X(Col_Speed, "Speed") \
    X(Col_ISpeed, "Input Speed") \
    X(Col_OSpeed, "Output Speed") \
    X(Col_GMF, "GMF") \
    X(Col_Bearing, "Bearing") \
    X(Col_General, "General") \
    X(Col_Gear, "Gear") \
    X(Col_Blades, "Blades") \
    X(Col_All, "All") \
    X(Col_FTF, "FTF") \
    X(Col_BSF2, "BSF2") \
    X(Col_BPFI, "BPFI") \
    X(Col_BPFO, "BPFO") \
    X(BrgFreq, "Bearing Freq.") \
    X(Lbl_Speed, "Speed") \
    X(Lbl_ISpeed, "Input Speed") \
    X(Lbl_OSpeed, "Output Speed") \
    X(Lbl_GearStage, "Stage") \
    X(Lbl_GMF, "GMF") \
    X(Lbl_Bearing, "Bearing") \
    X(Lbl_IBearing, "Input Bearing") \
    X(Lbl_OBearing, "Output Bearing") \
    X(Lbl_BearFTF, "FTF") \
    X(Lbl_BearBSF, "BSF") \
    X(Lbl_BearBSF2, "BSF2") \
    X(Lbl_BearBPFI, "BPFI") \
    X(Lbl_BearBPFO, "BPFO")
// clang-format on

class strMachLblDlg : public CStrSection {
public:
    strMachLblDlg();

    STR_MACH_LBL_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strMachLblDlg g_strMachLblDlg;
