/*
 * Declares the label page texts once and uses that list both for the members and for filling the
 * section.
 */
#pragma once

#include "core/StrSection.h"

// "TreeMarksDlg": texts of the marks page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_MARKS_DLG_TEXTS(X) \
    X(Id, "Id") \
    X(Name, "Name") \
    X(Value, "Value") \
    X(New, "New") \
    X(Delete, "Delete") \
    X(SimpleGB, "Simple Gearbox") \
    X(PlanetaryGB, "Planetary Gearbox") \
    X(Unit, "Unit") \
    X(Group, "Labels Group") \
    X(CPM, "CPM") \
    X(CPS, "CPS") \
    X(HZ, "Hz") \
    X(RPM, "RPM") \
    X(MultipleSpeed, "Orders") \
    X(RemoveMark, "Remove label?") \
    X(RemoveMarks, "Remove label?") \
    X(Gear, "Gear") \
    X(General, "General") \
    X(Blades, "Vanes") \
    X(MBError, "Error") \
    X(MBWrongValue, "Wrong value") \
    X(MBMaxLength, "Max Length 128") \
    X(AddLabel, "Add Label") \
    X(EditByDblClk, "Change the name of the label by double clicking") \
    X(Calculator, "Calculator:") \
    X(DeletePrevGearLabelPrompt, "Delete previous gear labels?")
// clang-format on

class strTreeMarksDlg : public CStrSection {
public:
    strTreeMarksDlg();

    // MBMaxLength carries the limit 128 as fixed text with no placeholder, so it must be edited by
    // hand if the permitted length changes. Several entries say "label" where the identifier says
    // Mark, as in RemoveMark, so search for both words.
    STR_TREE_MARKS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeMarksDlg g_strTreeMarksDlg;
