/*
 * Collects the wording for opening, converting, copying, moving and backing up databases in one
 * list, expanded once into members and once, in the constructor, into section entries. Messages
 * about failed work often come in variants for one event: a Busy form when another workstation
 * uses the data, a Lost form when the server connection broke, and a form without suffix for other
 * causes. The code that detects the failure has to choose, since this class only stores texts.
 * Some variants do not exist: ReadingsNotRead has only Busy and Lost, and ChangesNotSaved has no
 * Busy form.
 */
#pragma once

#include "core/StrSection.h"

// "Database": the texts of database back-ends and database dialogs: messages, progress titles, sub type and
// alarm state names, in the order of the language file.
// clang-format off
#define STRDB_TEXTS(X)                                                                                       \
    X(DatabaseName, "Database name")                                                                         \
    X(EnterDatabaseName, "Enter database name!!")                                                            \
    X(CannotConnect, "Cannot connect")                                                                       \
    X(CannotConnectToServer, "Cannot connect to the server %s:\n\n%s")                                       \
    X(FailToConnect, "Connecting failed...")                                                                 \
    X(NotConnected, "Database not connected!")                                                               \
    X(CannotCreate, "Failed to create database")                                                             \
    X(FailToInitilize, "Fail to initilize database")                                                         \
    X(Attached, "Database successfully attached")                                                            \
    X(Created, "Database successfully created")                                                              \
    X(Deleted, "Database successfully deleted")                                                              \
    X(CannotDrop, "Delete database failure!")                                                                \
    X(AlreadyExists, "Database with this name already exists!")                                              \
    X(DriverFail, "No supported driver found!")                                                              \
    X(SelectDatabase, "Select database!")                                                                    \
    X(FileAlreadyExists, "File already exists!")                                                             \
    X(FileDoesNotExists, "Database file does not exist!")                                                    \
    X(DeleteFromListQuery, "Delete database failed. Delete from list anyway?")                               \
    X(ConvertBandToNewForm, "Convert Bands to new format")                                                   \
    X(ConvUsrLblToNewForm, "Convert User Labels to new format")                                              \
    X(CantOpenHighVer, "The database created in higher version of Orvex cannot be opened!")                  \
    X(TryOpenInOrvexVer, "Try open this file in Orvex %s or higher.")                                        \
    X(BackUpDbInfo, "Back up original database (it may take a few minutes)..")                               \
    X(MaximumRecordSizeFmt, "Maximum record size exceeded(%d MB), limit is %d MB")                           \
    X(ProgramFilesWarning, "You are trying to use a file located in Program Files. This location is usually protected by system(write protection) and can cause problems. Are you sure?") \
    X(LocalFile, "Local File (Route Only)")                                                                  \
    X(AddDb, "Add Database")                                                                                 \
    X(NewDb, "New Database")                                                                                 \
    X(DriverMysqlNotInstalled, "MySQL database driver is not installed.\r\nTo use MySQL please download and install 'mysql-connector-c++-8.0.XX-win32.msi' from following URL and restart Orvex") \
    X(DriverDownload, "Download")                                                                            \
    X(DriverMysqlUrl, "https://dev.mysql.com/downloads/connector/odbc/")                                     \
    X(Backup, "Backup")                                                                                      \
    X(Restore, "Restore")                                                                                    \
    X(OpenLast, "Open Last")                                                                                 \
    X(Tree, "Tree")                                                                                          \
    X(TreeReading, "Opening")                                                                                \
    X(OpenReadingTree, "Reading the machine tree")                                                           \
    X(OpenBuildingTree, "Building the machine tree")                                                         \
    X(OpenReadingCells, "Reading the data cells")                                                            \
    X(OpenBuildingCells, "Preparing the data cells")                                                         \
    X(Conversion, "Updating database")                                                                       \
    X(Shrinking, "Defragment database file")                                                                 \
    X(ConvertVerDiff, "Converting data to new format")                                                       \
    X(Subtype_Speed, "SPEED")                                                                                \
    X(Subtype_ISO_RMS, "ISO RMS")                                                                            \
    X(Subtype_BEARING_RMS, "BEARING RMS")                                                                    \
    X(Subtype_LBEARING_RMS, "LBEARING RMS")                                                                  \
    X(Subtype_OVERALL_RMS, "OVERALL RMS")                                                                    \
    X(Subtype_ISO_0P, "ISO 0-P")                                                                             \
    X(Subtype_BEARING_0P, "BEARING 0-P")                                                                     \
    X(Subtype_LBEARING_0P, "LBEARING 0-P")                                                                   \
    X(Subtype_OVERALL_0P, "OVERALL 0-P")                                                                     \
    X(Subtype_ISO_TIME, "ISO TIME")                                                                          \
    X(Subtype_BEARING, "BEARING")                                                                            \
    X(Subtype_LBEARING, "LBEARING")                                                                          \
    X(Subtype_BEARING_TIME, "BEARING TIME")                                                                  \
    X(Subtype_LBEARING_TIME, "LBEARING TIME")                                                                \
    X(Subtype_OVERALL_TIME, "OVERALL TIME")                                                                  \
    X(Subtype_ISO_SPEC, "ISO SPEC")                                                                          \
    X(Subtype_OVERALL_SPEC, "OVERALL SPEC")                                                                  \
    X(Subtype_IMAGE, "IMAGE")                                                                                \
    X(Subtype_DC, "DC")                                                                                      \
    X(Subtype_DEMOD_RMS, "DEMOD RMS")                                                                        \
    X(Subtype_DEMOD_0P, "DEMOD 0-P")                                                                         \
    X(Subtype_DEMOD_TIME, "DEMOD TIME")                                                                      \
    X(Subtype_DEMOD_FFT, "DEMOD FFT")                                                                        \
    X(Subtype_DISP_RMS, "DISP RMS")                                                                          \
    X(Subtype_DISP_0P, "DISP 0-P")                                                                           \
    X(Subtype_DISP_PP, "DISP P-P")                                                                           \
    X(Subtype_TEMPER, "TEMPERATURE")                                                                         \
    X(Subtype_Delvan, "Delvan")                                                                              \
    X(Alert_def_Ok, "Ok")                                                                                    \
    X(Alert_def_Warning, "Warning")                                                                          \
    X(Alert_def_Alert, "Alert")                                                                              \
    X(Alert_def_Danger, "Danger")                                                                            \
    X(Msg_ConvToNewVer, "Database %s will be converted to new version. Backup original version(it may take a few minutes)?") \
    X(Msg_ConvToNewVerNoBckp, "The database '%s' will be upgraded to a new version. We strongly recommend backing up the database before proceeding. This process may take some time. Are you sure you want to open and upgrade the database to the new version?") \
    X(Msg_OpnRunOnlnOldOrvex, "Data collection is running (database is locked), therefore you can open this database only in Orvex v%s.") \
    X(DbType_Route, "Route")                                                                                 \
    X(DbType_Online, "Online")                                                                               \
    /* Support exchange, ODBC errors and the route format conversion */                                      \
    X(Support_ErrorCaption, "Error")                                                                         \
    X(Support_ConnectFailed, "Error initializing the connection")                                            \
    X(Support_ListFailed, "Error: cannot run the MLSD command")                                              \
    X(Support_SelectDatabase, "Please select a database")                                                    \
    X(Support_CannotChangeFolder, "Cannot change the folder")                                                \
    X(Support_CannotReadFile, "Cannot read the file")                                                        \
    X(Support_CannotDeleteContent, "Cannot delete the folder content")                                       \
    X(Support_CannotDeleteFolder, "Cannot delete the folder")                                                \
    X(Support_FolderDeleted, "The folder was deleted")                                                       \
    X(OdbcErrorFmt, "ODBC error: %s (SQLSTATE: %s)")                                                                       \
    X(ConvertToRouteFormatQ, "Sets the route format of the database.\nIt may take a long time!!!!")        \
    X(InfoNotSavedBusy, "The settings were not saved: another workstation is saving this database. Try again.") \
    X(InfoNotSaved, "The settings were not saved: the database could not be written.")                  \
    X(OpenNotReadBusy, "The database was not opened: another workstation is using it. Try again.")       \
    X(OpenNotRead, "The database was not opened: it could not be read.")                                 \
    X(OpenNotConverted, "The database was not opened: its conversion to the new version failed.")         \
    X(OpenNotReadLost, "The database was not opened: the connection to the server was lost.")            \
    X(ChangesNotSavedLost, "The changes were not saved: the connection to the server was lost.")       \
    X(ChangesNotSaved, "The changes were not saved: the database could not be written.")                \
    X(InfoNotSavedLost, "The settings were not saved: the connection to the server was lost.") \
    X(LostConnectionClosed, "The database was closed: open it again.")                                   \
    X(LongWorkUndone, "Nothing was changed: the work was undone.")                                        \
    X(LongWorkCellsDone, "The work stopped after %d of %d cells: those stay done, the others were not done.") \
    X(LongWorkBusy, "The work stopped: another workstation is using the data. Try again.")                \
    X(CopyNotWholeBusy, "The copy is incomplete: another workstation is using the data. Try again.")   \
    X(CopyNotWhole, "The copy is incomplete: some of the data could not be read or written.")             \
    X(CopyStoppedLost, "The copy stopped: the connection to the server was lost. What was copied before it stays.") \
    X(CopyCellsNotWhole, "The readings of these cells were not copied, or not all of them:")            \
    X(ReadingsNotReadBusy, "The times of the readings were not read: another workstation is using the data.") \
    X(ReadingsNotReadLost, "The times of the readings were not read: the connection to the server was lost.") \
    X(RouteFormatNotConvertible, "The route format of this database cannot be changed on its server: nothing was changed.") \
    X(DataBusy, "Another workstation is using the data. Try again.")                                     \
    X(LongWorkItemsDeletedWhole, "The deletion stopped after %d of %d items: those stay deleted, the others were kept.") \
    X(RestoreBackupDamaged, "The file %s is damaged (%s): it is not a whole backup and was not restored.") \
    X(RestoreBackupUnmarked, "The file %s lacks the mark of a finished backup: it was made by an older version, or its backup ended part way and some of its tables may be empty.\r\nRestore it anyway?") \
    X(LongWorkItemsNoneDeleted, "Nothing was deleted: the deletion was undone.")                        \
    X(LongWorkItemsAllDeleted, "The deletion is complete: every item was deleted.")                     \
    X(LongWorkItemsDeleted, "The deletion stopped after %d of %d items: those stay deleted, the others were kept, though the one it was deleting may have lost some of its cells.") \
    X(MoveNotWholeBusy, "The move is incomplete: another workstation is using the data. The items that hold the cells below were not moved: they stay in the source database, and their copies lack those readings. Try again.") \
    X(MoveNotWhole, "The move is incomplete: some of the data could not be read or written. The items that hold the cells below were not moved: they stay in the source database, and their copies lack those readings.") \
    X(RouteFormatAlready, "This database has the route format already: nothing was changed.") \
    X(BackupNotMade, "No backup was made: a file already at that path stays as it was.") \
    X(MoveDataNotWhole, "Move Data is incomplete: these cells still hold some or all of the data to be moved, and their destination cells may hold a copy of it already:")
// clang-format on

class strDb : public CStrSection {
public:
    // The section is named Database, unlike the class, so a search for the class name does not
    // find it. The body expands STRDB_TEXTS directly, once the base section and the members are
    // constructed. The list has no separators between its entries, so ORVEX_STR_ADD has to produce
    // complete statements by itself, just as ORVEX_STR_MEMBER has to produce complete
    // declarations. The remark inside the list must remain a block remark, because a line remark
    // with a trailing backslash would swallow the entries after it.
    strDb();

    // Texts with %s or %d are filled in by the code that shows them, in the order written: 3 and
    // 10 make LongWorkCellsDone report 3 of 10 cells. OdbcErrorFmt takes the message and then the
    // SQLSTATE, CannotConnectToServer the server and then the text below it. A swap of two strings
    // still compiles and shows them reversed, and a translation that reorders placeholders has the
    // same effect. CopyCellsNotWhole, MoveDataNotWhole, MoveNotWhole and MoveNotWholeBusy speak of
    // cells listed with them, so the caller has to add that list.
    STRDB_TEXTS(ORVEX_STR_MEMBER)
};

// Callers pick a text by outcome, and similar ones promise different things. When a deletion stops
// after 3 of 10 items, LongWorkItemsDeletedWhole says that the other 7 were kept, while
// LongWorkItemsDeleted adds that the item in progress may have lost cells.
// LongWorkItemsNoneDeleted fits only a deletion that was undone. The meaning of a yes varies too:
// for Msg_ConvToNewVer it asks for a backup, for Msg_ConvToNewVerNoBckp it agrees to open and
// upgrade the database, so the answers cannot be handled alike.
extern strDb g_strDb;
