/*
 * Supplies the wording for the bearing library from a single X-macro list. Each entry passes a key
 * and a built-in text to the macro given as X: ORVEX_STR_MEMBER inside the class, ORVEX_STR_ADD
 * inside AddTexts(). Since both expansions read the same list, members and added texts can't drift
 * apart when an entry is added or removed. Control runs once per object, from the constructor
 * through CStrSection to AddTexts(), and users then go through the shared global. The list macro
 * stays defined after this header, because the source file needs it for the second expansion.
 */
#pragma once

#include "core/StrSection.h"

// Texts of the section "strBearings": key and built-in text, in the order of the language file.
#define STR_BEARINGS_TEXTS(X)                                                                                \
    /* Bearing dialog */                                                                                     \
    X(BrgsDlgCpt, "Bearings Setting")                                                                        \
    X(BrgsDlgSaveToDB, "Insert bearings into the database?")                                                 \
    X(BrgsDlgFillTable, "Filling table ...")                                                                 \
    X(BrgsDlgImporting, "Importing ...")                                                                     \
    X(BrgsDlgDeleting, "Deleting ...")                                                                       \
    X(BrgsDlgSearch, "Find")                                                                                 \
    X(BrgsDlgSelIt, "Selected item")                                                                         \
    X(BrgsDlgName, "Name:")                                                                                  \
    X(BrgsDlgBearing, "Bearing :")                                                                           \
    X(BrgsDlgSize, "Sizes")                                                                                  \
    X(BrgsDlgNB, "NB [-]:")                                                                                  \
    X(BrgsDlgBD, "BD [mm]:")                                                                                 \
    X(BrgsDlgPD, "PD [mm]:")                                                                                 \
    X(BrgsDlgCA, "CA [°]:")                                                                                  \
    X(BrgsDlgFTF, "FTF :")                                                                                   \
    X(BrgsDlgBSF, "BSF :")                                                                                   \
    X(BrgsDlgBPFO, "BPFO :")                                                                                 \
    X(BrgsDlgBPFI, "BPFI :")                                                                                 \
    X(BrgsDlgCoef, "Coefficients for defect frequencies")                                                    \
    /* Export and import */                                                                                  \
    X(Export, "Export")                                                                                      \
    X(Export_SelectedOnly, "Export only selected bearings(%d)?")                                             \
    X(Export_CantCreateFile, "Can't create file %s.Err: %d")                                                 \
    X(Export_BearingsWereExported, "Bearing database was exported.")                                         \
    X(Import, "Import")                                                                                      \
    /* Defect-frequency captions */                                                                          \
    X(FTF, "FTF  ( %s %s )")                                                                                 \
    X(BSF, "BSF  ( %s %s )")                                                                                 \
    X(BPFO, "BPFO  ( %s %s )")                                                                               \
    X(BPFI, "BPFI  ( %s %s )")                                                                               \
    /* Buttons */                                                                                            \
    X(Find, "Find")                                                                                          \
    X(Add, "Add")                                                                                            \
    X(Remove, "Remove")                                                                                      \
    X(Delete, "Delete")                                                                                      \
    X(Ok, "Ok")                                                                                              \
    X(Cancel, "Cancel")                                                                                      \
    X(Close, "Close")                                                                                        \
    /* Library, messages and captions */                                                                     \
    X(DeleteBearings, "Do you want to delete selected bearings?")                                            \
    X(BearingLib, "Bearing Library")                                                                         \
    X(Msg_NoName, "Please enter name")                                                                       \
    X(Msg_MissParams, "Please enter all parameters")                                                         \
    X(WndCptAddBrngs, "Add Bearings")                                                                        \
    X(Msg_DeleteBearings, "Do you want to delete selected bearings?")                                        \
    X(Msg_BearingsNotFound, "No bearing found!")                                                             \
    X(Msg_shortText, "Text must be longer than two characters")                                              \
    X(WndCptBSett, "User Bearing Database")                                                                  \
    X(SelectBearing, "Select one bearing")                                                                   \
    X(ImportFromMDB, "Import from service MDB")                                                              \
    /* Errors of bearing files */                                                                            \
    X(ErrMsg_FileNotFound, "File not found")                                                                 \
    X(ErrMsg_FileCorrupted, "File corrupted")                                                                \
    X(ErrMsg_FileCanNotWrite, "Cannot write")                                                                \
    X(ErrMsg_FileCanNotRead, "Cannot read")                                                                  \
    X(ErrMsg_ZipError, "Zip Error")                                                                          \
    X(ErrMsg_VersionError, "Version Error")                                                                  \
    X(ErrMsg_UndefinedError, "Unknown Error")

// "strBearings": the bearing library dialogs, their export and import and the errors of bearing files.
class strBearings : public CStrSection {
public:
    // Passes the section name "strBearings", which unlike the names of the other sections here
    // keeps the str prefix. It must not be shortened to match them, and it is separate from
    // "BearingsDlg", the section of strBearingsDlg. The name is a literal, so renaming the class
    // leaves it unchanged.
    strBearings();

    // Export_CantCreateFile takes a string and then an integer: "a.txt" and 5 give "Can't create
    // file a.txt.Err: 5". In printf-style formatting the reverse order is undefined behaviour.
    // FTF, BSF, BPFO and BPFI each need two strings, while the BrgsDlg entries for the same
    // frequencies are plain captions without placeholders. Msg_shortText excludes two characters,
    // so three is the shortest length that its wording accepts. Some texts occur under two keys,
    // such as BrgsDlgSearch and Find, or DeleteBearings and Msg_DeleteBearings; editing one leaves
    // the other as it was, so check which key a dialog uses.
    STR_BEARINGS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

// One instance is shared by the files that include this header. The degree sign in BrgsDlgCA is
// not ASCII, so the bytes of that literal depend on the encoding in which the compiler reads and
// stores it; saving the header in another encoding can change the caption.
extern strBearings g_strBearings;
