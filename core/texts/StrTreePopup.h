/*
 * Keeps the context menu wording in one list, which gives the class its members and AddTexts the
 * entries to add. Besides whole commands, the list holds pieces shaped to follow other text and a
 * message with a placeholder, so not every entry can be shown as it stands.
 */
#pragma once

#include "core/StrSection.h"

// "TreePopup": texts of the context menu of the database tree, in the order of the language file.
// clang-format off
#define STR_TREE_POPUP_TEXTS(X) \
    X(View, "View") \
    X(Delete, "Delete") \
    X(AddTreeItem, "Add Item") \
    X(AddTreeItemBumpTest, "Add Bump Test") \
    X(AddDataCell, "Add Data Cell") \
    X(Properties, "Properties") \
    X(EditData, "Edit Data") \
    X(GenerateTabs, "Item Summary") \
    X(Select, "Select") \
    X(TabAcc, " - ACC") \
    X(TabVel, " - VEL") \
    X(TabDisp, " - DISP") \
    X(MultiGraph, "Create Multigraph") \
    X(ForceEval, "Force Evaluation") \
    X(ChangeInstrument, "Change Instrument") \
    X(AddTxtCell, "Add Text Cell") \
    X(DeleteDataByTime, "Delete Data by Time") \
    X(AdvancedFeatures, "Advanced Features") \
    X(CreatePointGroup, "Create Group of Points") \
    X(GroupAlreadyExFmt, "Group of Points '%s' exists already!") \
    X(PointGroup, "Group of Points") \
    X(SetMeasInterval, "Set meas. interval") \
    X(SetNewDatSavSys, "Set New Data Saving System") \
    X(SetChnlFrom, "Set Channel from..") \
    X(ExportFrespToSpectrum, "Export FRF to Spectrum") \
    X(SetSpeedAccordingToATree, "Insert speed defined in a tree") \
    X(Multiply_Speeds, "Multiply speeds in data") \
    X(SetSpeed, "Set speed by tree in readings") \
    X(SetSpeed_AllReadings, "all") \
    X(SetSpeed_WithUndefinedSpeedOnly, "without already defined speed") \
    X(FindDatacellId, "Find data cell by id")
// clang-format on

class strTreePopup : public CStrSection {
public:
    strTreePopup();

    // TabAcc, TabVel and TabDisp begin with a space and a dash, so they can be appended directly
    // to a name: "Pump" with TabAcc gives "Pump - ACC". GroupAlreadyExFmt takes the group name
    // without quotation marks, because they are already in the text.
    STR_TREE_POPUP_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreePopup g_strTreePopup;
