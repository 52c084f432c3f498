/*
 * Keeps one list of names and texts that is expanded twice: with ORVEX_STR_MEMBER in the class
 * body and with ORVEX_STR_ADD in the constructor. A row added to or removed from the list
 * therefore changes both places together. The macro passed as X decides what a row turns into, and
 * code elsewhere reaches the result through the one global object.
 */
#pragma once

#include "core/StrSection.h"

// "Cloud": the texts of the cloud workspace commands and dialog, in the order of the language file.
// clang-format off
#define STRCLOUD_TEXTS(X)                                                                                    \
    X(Title, "Quelm Cloud")                                                                                  \
    X(SynchronizeDatabase, "Synchronize Database")                                                           \
    X(DeleteDatabase, "Delete Database")                                                                     \
    X(EraseSelectedReadings, "Erase Selected Readings")                                                      \
    X(EraseAllReadings, "Erase All Readings")                                                                \
    X(Canceled, "Canceled")                                                                                  \
    X(Connecting, "Connecting")                                                                              \
    X(CantConnect, "Can't connect")                                                                          \
    X(ReadingDatabases, "Reading Databases")                                                                 \
    X(CreatingDatabase, "Creating Database")                                                                 \
    X(DeletingDatabase, "Deleting Database")                                                                 \
    X(DatabaseDoesNotExist, "Database does not exist")                                                       \
    X(DatabaseWasDeleted, "Database was deleted")                                                            \
    X(CreatingItem, "Creating Item")                                                                         \
    X(Completed, "Completed")                                                                                \
    X(NotCompleted, "Not Completed")                                                                         \
    X(AddedItems, "Added")                                                                                   \
    X(RemovedItems, "Removed")                                                                               \
    X(AllReadingsWereErased, "All readings were erased")                                                     \
    X(SelectedReadingsWereErased, "Selected readings were erased")                                           \
    X(NoCellsFromCloudDatabaseWereSelected, "No datacells from cloud were selected")
// clang-format on

class strCloud : public CStrSection {
public:
    // Passes the section name "Cloud" to the base class first, then runs the list's rows in order.
    strCloud();

    // The first row becomes ORVEX_STR_MEMBER(Title, "Quelm Cloud"). Rows have no separators
    // between them, so the macro itself has to supply any punctuation a declaration needs.
    STRCLOUD_TEXTS(ORVEX_STR_MEMBER)
};

// Defined in one source file and constructed during static initialization, whose order across
// source files is not fixed, so constructors of other globals must not rely on its texts.
extern strCloud g_strCloud;
