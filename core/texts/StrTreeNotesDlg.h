/*
 * Feeds the notes page from one list, expanded as members in the class and as filling code in
 * AddTexts.
 */
#pragma once

#include "core/StrSection.h"

// "TreeNotesDlg": texts of the notes page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_NOTES_DLG_TEXTS(X) \
    X(Date, "Date") \
    X(Time, "Time") \
    X(Note, "Note") \
    X(Text, "Text") \
    X(StatusType, "Status") \
    X(ConfirmDelete, "Do you really want to delete selected note(s)?") \
    X(EmptyNote, "Cannot add empty note!") \
    X(New, "New") \
    X(Edit, "Edit") \
    X(Delete, "Delete") \
    X(VerClmnText, "Confirmation") \
    X(VerValueVU, "Not Confirmed") \
    X(VerValueVC, "Confirmed") \
    X(VerValueNVU, " --- ") \
    X(VerValueVCF, "Confirmation") \
    X(Verifiable, "Confirmation Required") \
    X(Confirm, "Confirm Note") \
    X(VerNo, "Yes") \
    X(VerYes, "No") \
    X(MaxLength, "Text exceeds the maximum length") \
    X(WndCaption, "Confirm Alert") \
    X(Msg_EnterFailure, "Please enter/select Failure") \
    X(Msg_EnterSeverity, "Please enter/select Severity") \
    X(Msg_MultiInsert, "You have selected several tree items. Are you sure you want to insert a new note into all tree elements?")
// clang-format on

class strTreeNotesDlg : public CStrSection {
public:
    strTreeNotesDlg();

    // A shown text does not identify its entry: VerClmnText and VerValueVCF both read
    // "Confirmation". Decide by the state of the note, not by comparing texts. VerValueNVU keeps a
    // space on each side of its dashes, which a comparison with a trimmed string would miss.
    STR_TREE_NOTES_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeNotesDlg g_strTreeNotesDlg;
