/*
 * Declares the texts of copying and moving from one list, which the class expands into members and
 * the .cpp file expands into the filling code.
 */
#pragma once

#include "core/StrSection.h"

// "TreeCopy": texts of the copying of tree parts, in the order of the language file.
// clang-format off
#define STR_TREE_COPY_TEXTS(X) \
    X(CopyTree, "Copy Tree") \
    X(Name, "Name") \
    X(CopyWithData, "Copy With Readings") \
    X(LimGrpStateErrTxt, "Limit group(s): \n%s \nincludes reference on satus(es), that is defined outside the copied part of tree. Limit group(s) therefore not contain references to state(s).") \
    X(LimGrpStateErrCpt, "Warning") \
    X(LimGrpStateBranch, "Status") \
    X(CopyMove_cpt, "Copy / Move Tree Item(s)") \
    X(Paste_cpt, "Paste Tree Item(s)") \
    X(CopyMove_action, "Action") \
    X(CopyMove_copy, "Copy") \
    X(CopyMove_move, "Move") \
    X(CopyMove_paste, "Paste") \
    X(CopyMove_with_data, "With Readings") \
    X(CopyMove_itemName, "New Name") \
    X(CopyMove_OpenProp, "Display item(s) properties") \
    X(Msg_cmdUnaval, "Command unavailable")
// clang-format on

class strTreeCopy : public CStrSection {
public:
    strTreeCopy();

    // LimGrpStateErrTxt puts its %s on a line of its own, so several group names can be passed as
    // one string joined with line breaks.
    STR_TREE_COPY_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeCopy g_strTreeCopy;
