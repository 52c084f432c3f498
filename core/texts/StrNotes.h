#pragma once

#include "core/StrSection.h"

// Section "strNotes": the notes list of tree items and cells.
// clang-format off
#define STR_NOTES_TEXTS(X)                \
    X(NotesDelete, "Delete the note?")    \
    X(PopUPDelete, "Delete")              \
    X(NotesColDate, "Date")               \
    X(NotesColBranch, "Tree Item")        \
    X(NotesColNote, "Note")               \
    X(NoteText, "Note text")              \
    X(PopUPEdit, "Edit")                  \
    X(PopUPPrint, "Print notes")          \
    X(msgTooLongNote, "note is too long")
// clang-format on

class strNotes : public CStrSection {
public:
    strNotes();

    STR_NOTES_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strNotes g_strNotes;
