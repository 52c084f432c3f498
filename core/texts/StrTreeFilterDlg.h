/*
 * Supplies the wording for filtering, selecting and searching in the tree from one list of
 * identifier and text pairs. The member macro turns the list into the members of the class, and
 * the add macro in AddTexts fills the section when the global object is constructed. Both
 * expansions walk the same entries, so a text is added, removed or renamed in the list alone,
 * together with the code that uses its member. Every line of the list except the last must end in
 * a backslash, or the macro ends early and the remaining entries are left outside it.
 */
#pragma once

#include "core/StrSection.h"

// "TreeFilterDlg": the tree filter, saved filters, named tree selections and item searches.
#define STR_TREE_FILTER_DLG_TEXTS(X)                                                                         \
    X(WndCaption, "Tree Filter")                                                                             \
    X(SecText, "Text")                                                                                       \
    X(TItemTypeAll, "All")                                                                                   \
    X(TItemTypeNode, "Tree Item")                                                                            \
    X(TItemTypeDCell, "Data Cell")                                                                           \
    X(TNodeTypeAll, "All")                                                                                   \
    X(TNodeTypeMachine, "Machine")                                                                           \
    X(TNodeTypeMeasPoint, "Point")                                                                           \
    X(FindTextCaption, "Find text:")                                                                         \
    X(FindNoteCaption, "Find note:")                                                                         \
    X(SecDCellType, "Data Cell")                                                                             \
    X(FindDCellTypeCaption, "Find type:")                                                                    \
    X(DoFilterBtn, "Filter")                                                                                 \
    X(CancelFilterBtn, "Turn Off Filter")                                                                    \
    X(DoSelectBtn, "Select")                                                                                 \
    X(KeepFiltrItem, "Keep Original Selection")                                                              \
    X(MangTreeSel, "Manage Tree Selection")                                                                  \
    X(NewSelName, "Name of New Selection")                                                                   \
    X(UseSaveSel, "Use Saved Selection")                                                                     \
    X(SaveSel, "Save Selection")                                                                             \
    X(UseSel, "Use Selection")                                                                               \
    X(EqOrGreatAlert, "Find equal or higher alert then:")                                                    \
    X(NoneAler, "< None >")                                                                                  \
    X(DCellType_wb, "oa")                                                                                    \
    X(DCellType_wb_dmd, "dmd_oa")                                                                            \
    X(DCellType_vfd, "vfd")                                                                                  \
    X(DCellType_time, "time")                                                                                \
    X(DCellType_time_dmd, "dmd_time")                                                                        \
    X(DCellType_spec, "spec")                                                                                \
    X(DCellType_spec_dmd, "dmd_spec")                                                                        \
    X(DCellType_spec_oct, "oct_spec")                                                                        \
    X(DCellType_spec_full, "full_spec")                                                                      \
    X(DCellType_speed, "speed")                                                                              \
    X(DCellType_dc, "dc")                                                                                    \
    X(DCellType_orbit, "orbit")                                                                              \
    X(DCellType_order, "order")                                                                              \
    X(DCellType_vornic, "vornic")                                                                            \
    X(DCellType_ap, "ap")                                                                                    \
    X(DCellType_smax, "smax")                                                                                \
    X(DCellType_smaxcplx, "cplxsmax")                                                                        \
    X(DCellType_all, "all")                                                                                  \
    X(DCellType_cl, "cl")                                                                                    \
    X(DCellType_ps, "ps")                                                                                    \
    X(DCellType_fresp, "frf")                                                                                \
    X(DCellType_image, "img")                                                                                \
    X(DCellType_record, "rec")                                                                               \
    X(DCellType_balancing, "bal")                                                                            \
    X(DCellType_delvan, "delvan")                                                                            \
    X(DCellType_man, "man")                                                                                  \
    X(DCellType_soundlevel, "slvl")                                                                          \
    X(OperatornOr, "+")                                                                                      \
    X(ParentSeparator, "/")                                                                                  \
    X(MsgNotFound, "Not found!")                                                                             \
    X(MsgForMBNotFound, "Nothing was found!")                                                                \
    X(InfoFilterOn, "Filtered")                                                                              \
    X(MsgSelExist, "Selection with this name already exist. Can you rewrite it?")                            \
    X(MsgWasSel, "%d tree item(s) was selected.")                                                            \
    X(SavedFilters, "Saved filters")                                                                         \
    X(BtnSave, "Save")                                                                                       \
    X(BtnDelete, "Delete")                                                                                   \
    X(Filter, "Filter")                                                                                      \
    X(Name, "Name")                                                                                          \
    X(OverwritePromptFmt, "Overwrite filter '%s'")                                                           \
    X(WarningSelectFilterFirst, "At least one filter must be selected")                                      \
    X(DeleteFilterFmt, "Do you really want to delete '%s'?")                                                 \
    X(DeleteFiltersFmt, "Do you really want to delete %d items?")                                            \
    X(FindItemById, "Find Item by ID")                                                                       \
    X(FindItemByOnlInstr, "Find Item by Online Unit")                                                        \
    X(SelectByCell, "Select By Cell")                                                                        \
    /* Find by reading count and select by ID */                                                             \
    X(EndOfTreeFromStart, "You are at the end of the tree, starting again from the beginning")               \
    X(StartOfTreeFromEnd, "You are at the beginning of the tree, starting again from the end")               \
    X(FoundCellsByReadCntFmt,                                                                                \
      "%s data cells of the given type with the min. reading count were found in the database.")             \
    X(IdNotValid, "The ID is not valid. Check that the number is greater than zero.")

// TItemTypeAll and TNodeTypeAll both read "All", and TItemTypeDCell and SecDCellType both read
// "Data Cell", yet they are separate entries, so one can be reworded without changing the other.
// Use the member that belongs to the control at hand, not one that happens to have the same text.
// An identifier may also occur in another section, as Name does in the tree copy texts, since each
// class has its own scope.
class strTreeFilterDlg : public CStrSection {
public:
    // Passes the section name to the base and then calls AddTexts, so the section is filled as
    // soon as construction ends and no separate setup call is needed. The name given to the base
    // is a string of its own, without the str prefix of the class, so renaming the class does not
    // change it.
    strTreeFilterDlg();

    // The DCellType_ texts are short tags that the identifier does not always predict:
    // DCellType_wb reads "oa", DCellType_fresp reads "frf", and DCellType_spec_dmd reads
    // "dmd_spec" with the parts reversed. Placeholders differ too. DeleteFilterFmt takes one name
    // through %s, while DeleteFiltersFmt takes a number through %d, so 3 gives "Do you really want
    // to delete 3 items?" FoundCellsByReadCntFmt shows its count through %s, so the number must be
    // turned into text first. MsgWasSel needs a number for its %d although its name lacks the Fmt
    // ending.
    STR_TREE_FILTER_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

// Declared here and defined once in the .cpp file, so the files that include this header share the
// same object. It is filled during static initialization. A global in another source file may be
// constructed earlier, so its constructor must not read these texts; read them from code that runs
// after main has started.
extern strTreeFilterDlg g_strTreeFilterDlg;
