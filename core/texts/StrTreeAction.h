/*
 * Keeps the tree command texts in one X-macro list, so that the members and the code that adds
 * them cannot drift apart. The class body expands the list with one macro to declare the members,
 * and AddTexts expands the same list with another to fill the section. A new text therefore needs
 * just one new X entry, placed where the language file has it. The list macro stays defined after
 * the header because the .cpp file expands it again.
 */
#pragma once

#include "core/StrSection.h"

// "TreeAction": texts of the tree commands (delete, data storage), in the order of the language file.
// clang-format off
#define STR_TREE_ACTION_TEXTS(X) \
    X(msgNoCellInSel, "Tree selection not contain the data cells.") \
    X(msgNoCellTypInSel, "Tree selection not contain the data cells of the selected types.") \
    X(msgReallyDelete, "Are you sure you want to delete data?") \
    X(msgDeltAbort, "Deleting was aborted.") \
    X(msgDeltScfll, "Deleting was successful.") \
    X(msgNewDatSavInfo, "Orvex introduces a new data storage system. \n\nUser setup is much simpler and you can easily modify it for each data cell separately. You can find the settings in the Properties dialog (data cell), Online tab, Saving section. Simultaneously with this change, all data saving parameters (storage interval, significant change) will be set to the default value. \n\nDo you want to continue?") \
    X(msgSetNewDatSav, "Before turning on the new data saving system, make sure that you have stopped data collection and that all onlie units connected to this database have firmware v2.79 or later installed. Otherwise, saving will not work as expected. \n\nTurn on the new data saving system?") \
    X(msgStopDatCollBfrCont, "Stop data collection before continuing.") \
    X(msgSetNewDatSavDone, "The activation of the new data saving system was successful. \n\nView the new settings in the data cell Properties dialog, Online tab, Saving section. If you want to make a change in more than one data cell at a time, select multiple data cells at once and continue as for a single data cell.") \
    /* Selection lists, test commands and value deletion */                                                  \
    X(SelectionItemsGone, "The items of the selection no longer exist. The selection was deleted.")          \
    X(SelectionHasGoneItems, "The selection contains items that no longer exist.")                           \
    X(EnterMultiple, "Enter the multiple")                                                                   \
    X(UnsupportedFunction, "Unsupported function")                                                           \
    X(SelectOneCell, "Select 1 cell")                                                                        \
    X(SelectSpecRecordCell, "Select a cell with spectrum records")                                           \
    X(TreeItemIdNotFoundFmt, "Tree item with ID %s was not found.")                                          \
    X(TreeItemIdNotStaticFmt, "Tree item with ID %s is not a static data cell.")                             \
    X(NoValuesToDelete, "No values to delete were found")                                                    \
    X(GeneratingSpectra, "Generating")                                                                       \
    X(CellsNotChanged, "These cells were not changed: they could not be saved.")                             \
    X(CellsKeepAlarmState, "These cells keep their alarm state from before: the new one could not be saved.") \
    X(CellsKeepReference, "These cells keep their reference from before: the source cell's unit does not convert into theirs.") \
    X(CellsAlarmStateNotRead, "The new alarm state of these cells could not be saved, and the state the database holds could not be read.") \
    X(CellsSourceNotRead, "These cells were not changed: what they were to get from the source cell could not be read.") \
    X(CellsValuesNotRead, "These cells were not changed: their values could not be read.") \
    X(CellsAlarmStateUnread, "These cells show their new alarm state: the state the database holds could not be read after the evaluation.")
// clang-format on

class strTreeAction : public CStrSection {
public:
    // The base receives the section name first, then the members are constructed, and the body
    // calls AddTexts last. That order lets the adding code work with members that already exist.
    strTreeAction();

    // The two ID texts take the tree item ID through %s, so it goes in as text: "42" gives "Tree
    // item with ID 42 was not found." The group heading inside the list has to be a block comment,
    // because the backslashes join the list into one logical line and a // comment would swallow
    // the entries after it.
    STR_TREE_ACTION_TEXTS(ORVEX_STR_MEMBER)

private:
    // Called from the constructor; a second call would run the adding code for every entry again.
    void AddTexts();
};

// Constructed during static initialization. C++ sets no order between globals of different source
// files, so the constructor of another global must not read these texts.
extern strTreeAction g_strTreeAction;
