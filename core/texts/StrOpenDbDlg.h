/*
 * Gathers the captions, confirmations and results for managing the list of databases: opening,
 * adding, removing, deleting, defragmenting and importing. One macro list defines both the members
 * and their registration in the constructor, so keys, defaults and order are edited in a single
 * place. Some texts are complete as they stand, while others are format strings that need
 * arguments first.
 */
#pragma once

#include "core/StrSection.h"

// "OpenDbDlg": the texts of the open database dialog, in the order of the language file.
// clang-format off
#define STROPENDBDLG_TEXTS(X)                                                                                \
    X(Title, "Open Tree")                                                                                    \
    X(Open, "Open")                                                                                          \
    X(Add, "Add to List")                                                                                    \
    X(Remove, "Remove from List")                                                                            \
    X(Delete, "Delete DB File")                                                                              \
    X(Close, "Close")                                                                                        \
    X(Shrink, "Defragmentation")                                                                             \
    X(DbName, "Name")                                                                                        \
    X(DbDriver, "Driver")                                                                                    \
    X(DbSize, "Size [MB]")                                                                                   \
    X(RemoveConfirm, "Do you really want to remove following tree(s)?")                                      \
    X(DeleteConfirm, "Do you really want to delete following tree(s)?")                                      \
    X(ShrinkConfirm, "Database defragmentation may take some time(several minutes depending on database size).\n Do you really want to continue?") \
    X(ShrinkInfoFmt, "Database shrinked from %2.2f MB to %2.2f MB")                                          \
    X(ShrinkNoFreeSpace, "The compression is not needed. The SQLite database cannot be compressed anymore.") \
    X(DeleteFailed, "Failed to delete tree(s):")                                                             \
    X(TreesDeleted, "Tree(s) deleted:")                                                                      \
    X(SetAsDefault, "Set as default")                                                                        \
    X(OpenFolder, "Open folder with database")                                                               \
    X(Import_MDB, "Import Orvex2011 MDB")                                                                    \
    X(Import_SQL, "Import Orvex2011 SQL")                                                                    \
    X(ImportWarning, "%s and Orvex2011 are not fully compatible.\nPrograms differs in data types(fresp, image...), instrument types, limit values, 1D/2D/3D meas. points...\nAfter import please check all tree items and data cells!!!") \
    X(Error_CantDeleteRunningOnline, "Can't delete tree, online data collection is running.")
// clang-format on

class strOpenDbDlg : public CStrSection {
public:
    // Registration happens in the constructor body, after the members have been constructed, so
    // the expanded list works on live objects.
    strOpenDbDlg();

    // ShrinkInfoFmt takes two floating-point sizes, the old one first: 12.5 and 8 give "from 12.50
    // MB to 8.00 MB". The width of 2 never pads, because two decimals already need at least four
    // characters. ImportWarning takes one string at its very beginning. Remove and Delete are
    // different actions, one for the list entry and one for the file, so their confirmations must
    // not be interchanged.
    STROPENDBDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strOpenDbDlg g_strOpenDbDlg;
