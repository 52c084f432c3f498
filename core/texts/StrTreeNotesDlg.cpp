/*
 * Turns the notes page list into a filled section as the global is constructed.
 */
#include "core/texts/StrTreeNotesDlg.h"

strTreeNotesDlg g_strTreeNotesDlg;

strTreeNotesDlg::strTreeNotesDlg() : CStrSection(QStringLiteral("TreeNotesDlg")) {
    AddTexts();
}

void strTreeNotesDlg::AddTexts() {
    STR_TREE_NOTES_DLG_TEXTS(ORVEX_STR_ADD)
}
