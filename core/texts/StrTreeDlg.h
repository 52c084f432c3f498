/*
 * Holds the texts of the properties dialog in a single list that yields both the members and the
 * code that fills the section. Captions, questions and error messages share the section, so a
 * caller picks by member and supplies the values where a text has a placeholder.
 */
#pragma once

#include "core/StrSection.h"

// "TreeDlg": texts of the tree item properties dialog, in the order of the language file.
// clang-format off
#define STR_TREE_DLG_TEXTS(X) \
    X(Title, "Tree Item Properties") \
    X(TreeName, "Name") \
    X(TreeNameEmpty, "Enter the name of the tree item!") \
    X(TreeType, "Type") \
    X(Machine, "Machine") \
    X(MachineName, "Machine Name") \
    X(MeasPoint, "Meas. Point") \
    X(Speed, "Speed") \
    X(Notes, "Notes") \
    X(Bearings, "Bearings") \
    X(RemoveBearings, "Remove bearings?") \
    X(ExistBearings, "Bearing '%s' already exists") \
    X(Bands, "Bands") \
    X(Marks, "Labels") \
    X(PointGroups, "Point Groups") \
    X(ItemImage, "Item Image") \
    X(Gears, "Gears") \
    X(Added, "%d bearings was added.") \
    X(DefName, "---") \
    X(Running, "Running") \
    X(Other, "Other") \
    X(Advisor, "Advisor") \
    X(DisplaySettings2D, "2D Settings") \
    X(ShortName, "Route Alt. Name") \
    X(UseInRoutePath, "Use In Route Path") \
    X(UserID, "User Id") \
    X(DelayAfterNoise, "Online Delay [s]") \
    X(MsgErrMachine, "The Machine was already defined : %s\n\nOnly one machine label and one point label are enabled in one tree branch.") \
    X(MsgErrMeasPt, "The Point was already defined : %s\n\nOnly one machine label and one point label are enabled in one tree branch.") \
    X(MsgBearingsAlreadyExist, "Following bearings already exist in list: \n\n%s") \
    X(MsgUsrBearingsIsEmpty, "Bearings library is empty. Go to main menu Tools/Bearings and add some bearings.")
// clang-format on

class strTreeDlg : public CStrSection {
public:
    strTreeDlg();

    // Check the text itself for placeholders, since the names do not mark them. Added takes a
    // number, so 3 gives "3 bearings was added.", while ExistBearings, MsgErrMachine, MsgErrMeasPt
    // and MsgBearingsAlreadyExist each take one string. DefName is the literal "---", so a test
    // for an empty text does not detect it.
    STR_TREE_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeDlg g_strTreeDlg;
